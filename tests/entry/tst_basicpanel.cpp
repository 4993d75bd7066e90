/*
 * Covers the basic-data panel of the entry forms and the text helpers it builds on. Helper tests
 * work on plain strings or single edit widgets. Panel tests use a small layout from makePanel or
 * the real category layouts, and reach the boxes by object name. For each test, init opens the
 * fixture store and inserts the few city and dictionary rows the lists are filled from; cleanup
 * destroys the panel before it closes that store. The last tests show real layouts at 1024 by 700
 * and measure where captions and boxes lie.
 */
#include "entry/BasicPanel.h"

#include "entry/CategoryLayout.h"
#include "entry/DateField.h"
#include "entry/ProvinceCity.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "shell/KeyFilters.h"
#include "tests/support/StoreFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QtTest>

namespace {

// keyClicks takes ASCII only; Chinese text is typed one character event at a time.
void typeText(QWidget *widget, const QString &text)
{
    // The character travels as the event's text, with no key code of its own. An empty string
    // sends nothing, so table rows can leave their typed text out.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestBasicPanel : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void provinceCitySplit_data();
    void provinceCitySplit();
    void provinceCityJoin_data();
    void provinceCityJoin();
    void gbkLengths_data();
    void gbkLengths();
    void gbkLimitOnTypingAndPaste_data();
    void gbkLimitOnTypingAndPaste();
    void gbkLimitLeavesLoadedText();
    void gbkMemoLimit();
    void keyFilters_data();
    void keyFilters();
    void integerExitRule_data();
    void integerExitRule();

    void provincesAndCascade();
    void politicalStatusPicker();
    void loadAndValues();
    void comparesWithRecord();
    void headingsStandOverTheirBoxes_data();
    void headingsStandOverTheirBoxes();
    void captionsAndBoxesReadable_data();
    void captionsAndBoxesReadable();

private:
    BasicPanel *makePanel();

    // Owns the panel from makePanel; the pointer handed to a test stays valid until cleanup or the
    // next makePanel.
    std::unique_ptr<BasicPanel> m_panel;
};

void TestBasicPanel::init()
{
    QVERIFY(openFixture());
    // 西城区 is stored with blanks around it on purpose: the cascade test expects it trimmed in the
    // list.
    for (const auto &[province, city] : {std::pair{"北京", "东城区"}, std::pair{"北京", " 西城区 "}, std::pair{"江苏", "南京"}})
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into city (ProvinceName, CityName) values (?, ?)"),
                                 {QString::fromUtf8(province), QString::fromUtf8(city)}));
    // The Type must be the dictionary name given to the picker field in makePanel, which is how
    // its list gets two items.
    for (const char *name : {"中共党员", "群众"})
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (1, ?, ?)"),
                                 {QString::fromUtf8(name), QStringLiteral("政治面貌")}));
}

void TestBasicPanel::cleanup()
{
    // The panel was built on the fixture's context, so it has to go first.
    m_panel.reset();
    closeFixture();
}

BasicPanel *TestBasicPanel::makePanel()
{
    // Static, so the layout is built once and outlives every panel that is given it.
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 1;
        l.basicFields = {
            textField(QStringLiteral("姓名"), QStringLiteral("Edit_XM"), QStringLiteral("XM"), 20)
                .withFilter(KeyFilter::NoDigits),
            choiceField(QStringLiteral("性别"), QStringLiteral("ComboBox_XB"), QStringLiteral("XB"), 1,
                        {QStringLiteral("男"), QStringLiteral("女")}),
            birthDateField(QStringLiteral("出生日期")),
            provinceCityField(QStringLiteral("籍贯"), QStringLiteral("ComboBox_JG"), QStringLiteral("JG"), 10, 35),
            pickerWithTextField(QStringLiteral("政治面貌"), QStringLiteral("ComboBox_ZZMM"), 20,
                                QStringLiteral("Edit_ZZMM"), 40, QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
            dateField(QStringLiteral("参加党派日期"), QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"),
                      QStringLiteral("CJDPRQ"), QStringLiteral("参加党派日期格式不正确！")),
        };
        return l;
    }();
    m_panel = std::make_unique<BasicPanel>(m_ctx, layout, 1);
    // The political status list is filled from the rows inserted in init, so this belongs after
    // openFixture and before a test counts items.
    m_panel->refillDictionaries();
    return m_panel.get();
}

void TestBasicPanel::provinceCitySplit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::newRow("pair") << QStringLiteral("江苏 南京") << QStringLiteral("江苏") << QStringLiteral("南京");
    // Without a blank the whole text is the city, and the province stays empty.
    QTest::newRow("city only") << QStringLiteral("南京") << QString() << QStringLiteral("南京");
    // The split is at the first blank; later ones belong to the city.
    QTest::newRow("city with blank") << QStringLiteral("江苏 南京 鼓楼") << QStringLiteral("江苏") << QStringLiteral("南京 鼓楼");
    // The trailing blank is what marks this as a province; without it the text would be read as a
    // city.
    QTest::newRow("province only") << QStringLiteral("江苏 ") << QStringLiteral("江苏") << QString();
    QTest::newRow("single blank") << QStringLiteral(" ") << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestBasicPanel::provinceCitySplit()
{
    QFETCH(QString, stored);
    QFETCH(QString, province);
    QFETCH(QString, city);
    const ProvinceCity pair = splitProvinceCity(stored);
    QCOMPARE(pair.province, province);
    QCOMPARE(pair.city, city);
}

void TestBasicPanel::provinceCityJoin_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("stored");
    QTest::newRow("both") << QStringLiteral("江苏") << QStringLiteral("南京") << QStringLiteral("江苏 南京");
    // The blank is written even when both halves are empty, so an unfilled pair is stored as one
    // blank and not as an empty text.
    QTest::newRow("both empty") << QString() << QString() << QStringLiteral(" ");
    QTest::newRow("province only") << QStringLiteral("北京") << QString() << QStringLiteral("北京 ");
}

void TestBasicPanel::provinceCityJoin()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, stored);
    QCOMPARE(joinProvinceCity(province, city), stored);
}

void TestBasicPanel::gbkLengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("left");
    QTest::newRow("latin") << QStringLiteral("abc") << 3 << 2 << QStringLiteral("ab");
    // A cut does not split a character: 张 takes 2 of the 3 bytes, and 三 would need bytes 3 and 4.
    QTest::newRow("chinese") << QStringLiteral("张三") << 4 << 3 << QStringLiteral("张");
    // The bytes are 1 + 2 + 1; with a limit of 3 the final b is dropped.
    QTest::newRow("mixed") << QStringLiteral("a张b") << 4 << 3 << QStringLiteral("a张");
    // One byte cannot hold a Chinese character, so nothing is left.
    QTest::newRow("one byte, chinese") << QStringLiteral("男") << 2 << 1 << QString();
    QTest::newRow("empty") << QString() << 0 << 0 << QString();
}

void TestBasicPanel::gbkLengths()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(int, limit);
    QFETCH(QString, left);
    QCOMPARE(gbkLength(text), bytes);
    QCOMPARE(gbkLeft(text, limit), left);
}

void TestBasicPanel::gbkLimitOnTypingAndPaste_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typed chinese stops at the limit") << 4 << QString() << QStringLiteral("张三李") << QString()
                                                       << QStringLiteral("张三");
    // 张三 uses 4 of 5 bytes, and 李 does not fit in the one left.
    QTest::newRow("odd byte left") << 5 << QString() << QStringLiteral("张三李") << QString() << QStringLiteral("张三");
    QTest::newRow("latin fills every byte") << 5 << QString() << QStringLiteral("abcdefg") << QString()
                                            << QStringLiteral("abcde");
    QTest::newRow("max 1 takes no chinese") << 1 << QString() << QStringLiteral("男") << QString() << QString();
    // ab takes 2 of 6 bytes, which leaves 4 for the paste: it is cut after two characters, not
    // refused as a whole.
    QTest::newRow("paste cut to fit") << 6 << QStringLiteral("ab") << QString() << QStringLiteral("张三李四")
                                      << QStringLiteral("ab张三");
}

void TestBasicPanel::gbkLimitOnTypingAndPaste()
{
    QFETCH(int, limit);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QLineEdit edit;
    applyGbkLimit(&edit, limit);
    edit.setText(before);
    // Puts the cursor at the end without selecting, so that typing and pasting add to the text
    // already there.
    edit.end(false);
    typeText(&edit, typed);
    // Rows without pasted text leave the clipboard alone.
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        edit.paste();
    }
    QCOMPARE(edit.text(), expected);
    // Holds whatever the row expects, so a wrong expectation in the table cannot hide an overrun.
    QVERIFY(gbkLength(edit.text()) <= limit);
}

void TestBasicPanel::gbkLimitLeavesLoadedText()
{
    QLineEdit edit;
    applyGbkLimit(&edit, 4);
    // 8 bytes against a limit of 4: text set by the program is kept whole, so that loading a
    // record does not shorten its data.
    edit.setText(QStringLiteral("张三李四"));
    QCOMPARE(edit.text(), QStringLiteral("张三李四"));
    edit.end(false);
    typeText(&edit, QStringLiteral("x"));
    // Already over the limit, so even one more byte is refused, while the loaded text stays as it
    // was.
    QCOMPARE(edit.text(), QStringLiteral("张三李四"));
}

void TestBasicPanel::gbkMemoLimit()
{
    GbkMemo memo(6);
    memo.setPlainText(QStringLiteral("ab"));
    // setPlainText leaves the cursor at the start; without this the typed text would go in front
    // of ab.
    memo.moveCursor(QTextCursor::End);
    typeText(&memo, QStringLiteral("张三李"));
    // 2 bytes for ab and 4 for 张三 make up the 6, so 李 is refused.
    QCOMPARE(memo.toPlainText(), QStringLiteral("ab张三"));

    memo.setPlainText(QString());
    QMimeData data;
    data.setText(QStringLiteral("一二三四"));
    QApplication::clipboard()->setMimeData(new QMimeData);
    QApplication::clipboard()->setText(QStringLiteral("一二三四"));
    memo.paste();
    // The pasted text has 8 bytes and is cut to the three characters that fit in 6.
    QCOMPARE(memo.toPlainText(), QStringLiteral("一二三"));

    memo.setPlainText(QStringLiteral("一二三四五"));
    // As with the line edit, text set by the program may exceed the limit: 10 bytes stay in a memo
    // of 6.
    QCOMPARE(memo.toPlainText(), QStringLiteral("一二三四五"));
}

void TestBasicPanel::keyFilters_data()
{
    // Carried as an int and cast back in the test, so the enum needs no metatype of its own.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name drops digits") << int(KeyFilter::NoDigits) << QStringLiteral("张3三0") << QStringLiteral("张三");
    // The point is dropped here but kept by the decimal filter in the next row.
    QTest::newRow("digits only") << int(KeyFilter::Digits) << QStringLiteral("1a2.3") << QStringLiteral("123");
    QTest::newRow("decimal") << int(KeyFilter::Decimal) << QStringLiteral("1a2.5x") << QStringLiteral("12.5");
}

void TestBasicPanel::keyFilters()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QLineEdit edit;
    applyKeyFilter(&edit, KeyFilter(filter));
    typeText(&edit, typed);
    QCOMPARE(edit.text(), expected);
    // Editing keys have to pass the filter too: after 123, Backspace must leave 12.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), expected.chopped(1));
}

void TestBasicPanel::integerExitRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading zeros") << QStringLiteral("007") << QStringLiteral("7");
    QTest::newRow("plain") << QStringLiteral("12") << QStringLiteral("12");
    // Text that is no integer becomes empty; it is neither rounded nor cut to 1.
    QTest::newRow("not an integer") << QStringLiteral("1.5") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestBasicPanel::integerExitRule()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // An empty text is answered here and does not reach integerText.
    QCOMPARE(text.isEmpty() ? QString() : integerText(text), expected);
}

void TestBasicPanel::provincesAndCascade()
{
    BasicPanel *panel = makePanel();
    auto *province = panel->findChild<QComboBox *>(QStringLiteral("ComboBox_JG1"));
    auto *city = panel->findChild<QComboBox *>(QStringLiteral("ComboBox_JG2"));
    QVERIFY(province && city);
    // The fixture's city table names just two provinces, so the 34 items do not come from it.
    QCOMPARE(province->count(), 34);
    QCOMPARE(province->itemText(0), QStringLiteral("北京"));
    QCOMPARE(province->itemText(33), QStringLiteral("澳门"));
    // No province is chosen yet, so there are no cities to offer.
    QCOMPARE(city->count(), 0);

    // Typing a province changes nothing else.
    city->setEditText(QStringLiteral("旧城"));
    typeText(province->lineEdit(), QStringLiteral("北京"));
    QCOMPARE(city->count(), 0);
    QCOMPARE(city->currentText(), QStringLiteral("旧城"));

    // Choosing one fills the city list and empties the city box.
    province->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test sends the signal itself.
    emit province->activated(0);
    // The two cities of 北京; 南京 belongs to 江苏 and stays out.
    QCOMPARE(city->count(), 2);
    QCOMPARE(city->itemText(1), QStringLiteral("西城区"));
    // The old text must go, or a city of the former province would be saved with the new one.
    QVERIFY(city->currentText().isEmpty());
}

void TestBasicPanel::politicalStatusPicker()
{
    BasicPanel *panel = makePanel();
    auto *list = panel->findChild<QComboBox *>(QStringLiteral("ComboBox_ZZMM"));
    auto *text = panel->findChild<QLineEdit *>(QStringLiteral("Edit_ZZMM"));
    QVERIFY(list && text);
    QVERIFY(!list->isEditable());
    QCOMPARE(list->count(), 2);
    list->setCurrentIndex(1);
    // Emitted by hand for the same reason as in the cascade test; it copies the chosen item into
    // the text box.
    emit list->activated(1);
    QCOMPARE(text->text(), QStringLiteral("群众"));

    // A status that is no item still loads into the text box and saves unchanged.
    QVariantMap record{{QStringLiteral("ZZMM"), QStringLiteral("无党派人士")}};
    panel->load(&record);
    QCOMPARE(text->text(), QStringLiteral("无党派人士"));
    // The list shows no choice, so the value read back below can come only from the text box.
    QCOMPARE(list->currentIndex(), -1);
    bool bound = false;
    QCOMPARE(panel->columnValue(QStringLiteral("ZZMM"), &bound).toString(), QStringLiteral("无党派人士"));
    QVERIFY(bound);
}

void TestBasicPanel::loadAndValues()
{
    BasicPanel *panel = makePanel();
    // IDCARD is no field of the layout; the panel shows it in its separate idCardBox.
    QVariantMap record{{QStringLiteral("IDCARD"), QStringLiteral("E50918273")},
                       {QStringLiteral("XM"), QStringLiteral("张三")},
                       {QStringLiteral("JG"), QStringLiteral("江苏 南京 鼓楼")},
                       {QStringLiteral("CSRQ"), QStringLiteral("1980-05-06")},
                       {QStringLiteral("CJDPRQ"), QVariant()}};
    panel->load(&record);
    QCOMPARE(panel->idCardBox()->text(), QStringLiteral("E50918273"));
    QCOMPARE(panel->findChild<QComboBox *>(QStringLiteral("ComboBox_JG1"))->currentText(), QStringLiteral("江苏"));
    QCOMPARE(panel->findChild<QComboBox *>(QStringLiteral("ComboBox_JG2"))->currentText(), QStringLiteral("南京 鼓楼"));
    QCOMPARE(panel->birthDatePicker()->date(), QDate(1980, 5, 6));
    QVERIFY(panel->dateFieldFor(QStringLiteral("CJDPRQ"))->text().isEmpty());

    bool bound = false;
    QCOMPARE(panel->columnValue(QStringLiteral("JG"), &bound).toString(), QStringLiteral("江苏 南京 鼓楼"));
    // A null date is shown as an empty box and must come back as null, not as an empty text or
    // some date.
    QVERIFY(panel->columnValue(QStringLiteral("CJDPRQ"), &bound).isNull());
    QCOMPARE(panel->columnValue(QStringLiteral("CSRQ"), &bound).toDate(), QDate(1980, 5, 6));
    // No field of this layout stands for QYQC, so the call has to report it as not bound.
    panel->columnValue(QStringLiteral("QYQC"), &bound);
    QVERIFY(!bound);

    // Loading no record resets every box checked here: the pair reads back as a single blank and
    // the birth date as zeroDate.
    panel->load(nullptr);
    QVERIFY(panel->idCardBox()->text().isEmpty());
    QCOMPARE(panel->birthDatePicker()->date(), zeroDate());
    QCOMPARE(panel->columnValue(QStringLiteral("JG"), &bound).toString(), QStringLiteral(" "));
    // QDateEdit forces dates into its range, so with a later minimum the picker could not hold
    // zeroDate.
    QCOMPARE(panel->birthDatePicker()->minimumDate(), zeroDate());
}

void TestBasicPanel::comparesWithRecord()
{
    BasicPanel *panel = makePanel();
    // Two values differ in form from what the boxes hold: the birthplace has no blank before its
    // city, and the birth date is null where the picker shows zeroDate. Neither may count as a
    // change.
    QVariantMap record{{QStringLiteral("XM"), QStringLiteral("张三")},
                       {QStringLiteral("JG"), QStringLiteral("南京")},
                       {QStringLiteral("CSRQ"), QVariant()},
                       {QStringLiteral("CJDPRQ"), QStringLiteral("2001-01-01")}};
    panel->load(&record);
    QVERIFY(!panel->differsFrom(record));
    // Date text boxes are not compared; their typing is tracked instead.
    panel->dateFieldFor(QStringLiteral("CJDPRQ"))->setText(QStringLiteral("2002-02-02"));
    QVERIFY(!panel->differsFrom(record));
    panel->birthDatePicker()->setDate(QDate(1990, 1, 1));
    QVERIFY(panel->differsFrom(record));
    // Takes back the change of date, so the last comparison can differ through the province alone.
    panel->birthDatePicker()->setDate(zeroDate());
    panel->findChild<QComboBox *>(QStringLiteral("ComboBox_JG1"))->setEditText(QStringLiteral("江苏"));
    QVERIFY(panel->differsFrom(record));
}

namespace {

// Where a widget lies inside the panel's scrolled content.
QRect placed(QWidget *widget, QWidget *content)
{
    // Coordinates are relative to the content widget, not to the screen or the direct parent.
    // Widgets in different containers can so be compared, and the scroll position has no effect.
    return QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
}

// Finds the label by its buddy link rather than by text or position; gives null when no label is
// tied to the box.
QLabel *captionOf(QWidget *box, QWidget *content)
{
    const auto labels = content->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->buddy() == box)
            return label;
    return nullptr;
}

} // namespace

void TestBasicPanel::headingsStandOverTheirBoxes_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("category 3") << 3;
    QTest::newRow("category 6") << 6;
}

void TestBasicPanel::headingsStandOverTheirBoxes()
{
    QFETCH(int, code);
    const CategoryLayout *layout = findLayout(code);
    QVERIFY(layout);
    BasicPanel panel(m_ctx, *layout, code);
    panel.resize(1024, 700);
    // Positions are settled once the panel is shown, so nothing is measured before the wait below
    // succeeds.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QWidget *content = panel.widget();

    QList<QLabel *> headings;
    // Searched in column order, because headings.at(i) is later paired with cells.at(i): name,
    // date, post.
    for (const char *text : {"院士名称", "当选日期", "所在学部及担任职务"}) {
        const auto labels = content->findChildren<QLabel *>();
        for (QLabel *label : labels)
            if (label->text() == QString::fromUtf8(text))
                headings.append(label);
    }
    QCOMPARE(headings.size(), 3);

    // The lower edge of what came before: the heading for row 1, then the date box of row 1 for
    // row 2. Cells must start below it, which keeps the strips in order.
    int above = placed(headings.first(), content).bottom();
    for (const char *row : {"1", "2"}) {
        QWidget *date = content->findChild<QWidget *>(QStringLiteral("DT_DXRQ") + QLatin1String(row));
        QWidget *post = content->findChild<QWidget *>(QStringLiteral("Edit_DRZW") + QLatin1String(row));
        QVERIFY(date && post);
        QLabel *caption = captionOf(date, content);
        QVERIFY(caption);
        // Each heading is centred over the cell of its own column, one strip per academician.
        const QList<QWidget *> cells = {caption, date, post};
        for (int i = 0; i < cells.size(); ++i) {
            const QRect cell = placed(cells.at(i), content);
            const int centre = placed(headings.at(i), content).center().x();
            // It is enough that the heading's middle falls within the width of the cell; the edges
            // need not line up.
            QVERIFY2(cell.left() <= centre && centre <= cell.right(), qPrintable(headings.at(i)->text()));
            QVERIFY2(cell.top() > above, qPrintable(cells.at(i)->objectName()));
        }
        // Equal vertical centres show that both boxes stand in the same strip, even if their
        // heights differ.
        QCOMPARE(placed(post, content).center().y(), placed(date, content).center().y());
        above = placed(date, content).bottom();
    }
}

void TestBasicPanel::captionsAndBoxesReadable_data()
{
    QTest::addColumn<int>("code");
    // The rows come from the layouts themselves, so a new category is measured without a change
    // here.
    for (const CategoryLayout *layout : categoryLayouts())
        QTest::newRow(qPrintable(QString::number(layout->code))) << layout->code;
}

void TestBasicPanel::captionsAndBoxesReadable()
{
    QFETCH(int, code);
    BasicPanel panel(m_ctx, *findLayout(code), code);
    panel.resize(1024, 700);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QWidget *content = panel.widget();
    // Nothing wider than the window: the panel scrolls down, never sideways.
    QVERIFY(content->width() <= panel.viewport()->width());
    // Goes through the boxes in the panel's focus order; those without a caption, or with an empty
    // one, are passed over.
    for (QWidget *box : panel.focusChain()) {
        QLabel *caption = captionOf(box, content);
        if (!caption || caption->text().isEmpty())
            continue;
        // A pair or a box with a neighbour shares one cell; the cell is what must stay usable.
        const QRect boxRect = placed(box->parentWidget() == content ? box : box->parentWidget(), content);
        const QRect captionRect = placed(caption, content);
        QVERIFY2(boxRect.width() >= 200, qPrintable(box->objectName()));
        // The caption must end before the cell begins, so the two cannot overlap.
        QVERIFY2(captionRect.right() < boxRect.left(), qPrintable(box->objectName()));
        // The whole caption shows: a long one wraps inside its strip instead of being cut.
        QVERIFY2(caption->heightForWidth(caption->width()) <= caption->height() || !caption->wordWrap(),
                 qPrintable(caption->text()));
        // A caption on one line has to fit by width. Wrapping ones are let through here, as the
        // height check above covers them.
        QVERIFY2(caption->sizeHint().width() <= caption->width() || caption->wordWrap(), qPrintable(caption->text()));
    }
}

// The widgets and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestBasicPanel)
#include "tst_basicpanel.moc"
