/*
 * Drives the category form as an operator would and checks what reaches the store, what is asked
 * and what stays on screen. The tests build a form over a fresh fixture store, fill boxes or send
 * keys, call the button handlers, and then compare recorded prompts and SQL results with literal
 * values. Prompts are answered from queues in the fixture's prompt object, so an answer has to be
 * queued before the click that asks. Page 0 is the basic page and page i shows tab i - 1 of the
 * category. Tests that read the focus widget first wait for the window to become active.
 */
#include "entry/CategoryForm.h"

#include "entry/BasicPanel.h"
#include "entry/CategoryForms.h"
#include "entry/DateField.h"
#include "entry/Photo.h"
#include "entry/RecordPage.h"
#include "entry/SubRecordGrid.h"
#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/Schema.h"
#include "tests/support/IdentityNumbers.h"
#include "tests/support/StoreFixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include <list>

namespace {

// The argument has 17 digits and the result 18 characters, the last being the check character.
// Digits 7 to 14 are the birth date, here 1949-12-31, which several tests expect in the date
// picker.
const QString kNumber = validIdentityNumber(QStringLiteral("11010519491231002"));
// Carries the birth date 1980-05-06, so a date taken from the wrong number shows up.
const QString kOtherNumber = validIdentityNumber(QStringLiteral("32010219800506123"));

// Sends one key event per character straight to the widget, which needs no focus for it. The
// character travels as the event's text with an unknown key code, so Chinese text can be typed
// too. Unlike setText, this runs the widget's own key handling, and with it filters and refusals.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// The context, store, prompt and temporary folder come from StoreFixture. A question asked while
// hintAnswers is empty counts as accepted; several tests rely on that and queue an answer only to
// refuse or to make the acceptance explicit.
class TestCategoryForm : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshForm();
    void factory();
    void subRecordRefusedBeforeSave();
    void saveChecks_data();
    void saveChecks();
    void savesOnlyWhatTheFormHas();
    void sameNumberPerCategory();
    void changedNumberReachesEverySubRecord();
    void logsThenChangeRecord();
    void newAsksOnlyWhenChanged();
    void deletePerson();
    void deleteOnSubRecordPage();
    void failedSaveLeavesNothing();
    void failedNewSaveLeavesNothing();
    void storeChangedUnderTheForm_data();
    void storeChangedUnderTheForm();
    void identityExit_data();
    void identityExit();
    void identityExitOfStoredPerson();
    void closeDropsInput();
    void boxesPageDateChecked();
    void keyboardOnly();
    void strayBirthDateIsAskedAtSave();
    void photoHasItsKeyAndSaysWhenItIsKept();
    void focusedNumberBoxShown_data();
    void focusedNumberBoxShown();
    void keyboardTour_data();
    void keyboardTour();

private:
    CategoryForm *makeForm(const CategoryDef *def = nullptr);
    QLineEdit *edit(const char *name) const;
    QString scalar(const QString &sql, const QVariantList &params = {});
    void fillAndSave(const QString &number, const QString &name);

    std::list<CategoryDef> m_defs; // categories made up for the tests; must outlive their forms
    // Takes the first form a test makes; edit() looks only in this one.
    std::unique_ptr<CategoryForm> m_form;
    // Takes the second form, for tests that need two categories side by side.
    std::unique_ptr<CategoryForm> m_other;
};

// Qt Test runs this before each test and each data row, so no row sees what another one stored.
void TestCategoryForm::init()
{
    QVERIFY(openFixture());
    // Login name, user name and role; logsThenChangeRecord finds the three again in the LOGINNAME,
    // UserName and PART columns of t_logs.
    m_ctx.Session = {QStringLiteral("lr01"), QStringLiteral("王五"), QStringLiteral("录入员")};
    m_prompt.clear();
    // An answer left over from one test would silently answer a question in the next.
    m_prompt.hintAnswers.clear();
    // Words for the drop-down lists, sorted into lists by type alone, since the rows share one ID.
    // The blanks around 回族 are deliberate: freshForm expects the list to show the word without
    // them.
    const QList<std::pair<const char *, const char *>> dictionary = {
        {"民族", "汉族"}, {"民族", " 回族 "}, {"专业类别", "工学"}, {"政治面貌", "中共党员"}, {"企业所属行业", "制造业"}};
    for (const auto &[type, name] : dictionary)
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (1, ?, ?)"),
                                 {QString::fromUtf8(name), QString::fromUtf8(type)}));
}

// The forms go first because they work with the category definitions and the open store, both
// released after them. Qt Test calls this after a failed test as well, so the next one starts
// without old forms.
void TestCategoryForm::cleanup()
{
    m_form.reset();
    m_other.reset();
    m_defs.clear();
    closeFixture();
}

// Builds a form, shows it and keeps ownership; the caller gets a plain pointer that is valid until
// cleanup. The first form goes to m_form, a second to m_other.
CategoryForm *TestCategoryForm::makeForm(const CategoryDef *def)
{
    // The layout is that of category 1 even for a definition passed in. Both arms of the
    // conditional are lvalues, so the form receives the definition itself and not a temporary
    // copy.
    auto form = std::make_unique<CategoryForm>(m_ctx, def ? *def : *findCategory(1), *findLayout(1));
    // Showing the form is what starts a blank person: closeDropsInput sees the mode go from None
    // to New at this call.
    form->show();
    CategoryForm *raw = form.get();
    if (m_form)
        m_other = std::move(form);
    else
        m_form = std::move(form);
    return raw;
}

// Gives null for an unknown name, and most callers use the result at once, so a renamed box
// crashes the test instead of failing a comparison.
QLineEdit *TestCategoryForm::edit(const char *name) const
{
    return m_form->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// The value comes back as text, which is why counts are compared with strings such as "0".
QString TestCategoryForm::scalar(const QString &sql, const QVariantList &params)
{
    return m_store->SqlScalar(sql, params);
}

// Saves through the button's handler with the two boxes a save insists on. Only the last prompt is
// compared, so a question asked earlier does not fail it. A failed comparison leaves this helper,
// not the calling test, which then runs on and fails later too.
void TestCategoryForm::fillAndSave(const QString &number, const QString &name)
{
    edit("Edit_IDCARD")->setText(number);
    edit("Edit_XM")->setText(name);
    m_prompt.clear();
    m_form->BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
}

// Checks the form before anything is typed: titles, pages, control names and the contents of the
// drop-down lists.
void TestCategoryForm::freshForm()
{
    CategoryForm *form = makeForm();
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);
    QCOMPARE(form->objectName(), QStringLiteral("TFormManageInfo_fgyzrc"));
    QCOMPARE(form->windowTitle(), QStringLiteral("非公有制经济组织高层次经营管理人才"));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("LabelTitle"))->text(),
             QStringLiteral("非公有制经济组织高层次经营管理人才"));
    QTabWidget *pages = form->pageControl();
    // Page A plus the 11 tabs of category 1.
    QCOMPARE(pages->count(), 12);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0), QStringLiteral("A.基本情况"));
    QCOMPARE(pages->tabText(1), QStringLiteral("B.学习简历"));
    QCOMPARE(pages->tabText(11), QStringLiteral("L.报送意见"));
    // The layout's pages follow the catalogue's tabs.
    for (int i = 0; i < findCategory(1)->tabs.size(); ++i)
        QCOMPARE(findLayout(1)->pages.at(i).table, findCategory(1)->tabs.at(i).table);
    // 1899-12-30 is the picker's value for a birth date not given. savesOnlyWhatTheFormHas finds
    // the same date stored for a person saved without one.
    QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("DT_CSRQ"))->date(), QDate(1899, 12, 30));
    // Starts at 1 because page 0 holds the person and not sub-records.
    for (int page = 1; page < pages->count(); ++page)
        QCOMPARE(form->subRecords(page)->rowCount(), 0);
    for (const char *name : {"BtnNew", "BtnDel", "BtnSave", "BtnSel", "BtnClose", "DBGridEhB", "DBGridEG", "DBGridEhJ",
                             "Memo_yjjs", "Memo_bsyjb", "Edit_TopCJDPRQ", "DT_CJGZRQ", "ComboBox_QYSZQZ2",
                             "DBDateTimeEditEh1", "Edit_ZCZJ", "ComboBox_SSHY", "Edit_ZPWJ", "btnPic"})
        QVERIFY2(form->findChild<QWidget *>(QString::fromLatin1(name)), name);

    auto *mz = form->findChild<QComboBox *>(QStringLiteral("ComboBox_MZ"));
    // The two words of this type that init stored; words of the other types must not appear.
    QCOMPARE(mz->count(), 2);
    QCOMPARE(mz->itemText(1), QStringLiteral("回族"));
    QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("ComboBox_XB"))->count(), 2);
    QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("ComboBox_DQYQSF"))->count(), 10);
    QCOMPARE(form->findChild<QComboBox *>(QStringLiteral("ComboBox_SSHY"))->itemText(0), QStringLiteral("制造业"));
    SubRecordModel *study = form->subRecords(1);
    // Grid columns offer dictionary words as well, so the single word of type 专业类别 has to be the
    // whole pick list of ZYLB.
    QCOMPARE(study->columns().at(study->columnIndex(QStringLiteral("ZYLB"))).pickList, QStringList{QStringLiteral("工学")});
    QCOMPARE(study->columns().at(study->columnIndex(QStringLiteral("BIYE"))).pickList.size(), 3);
    // The column exists in the model but is hidden in the view, so it still counts when a column
    // index is worked out.
    QVERIFY(form->grid(2)->view()->isColumnHidden(form->subRecords(2)->columnIndex(QStringLiteral("PXNR"))));

    // A dictionary edited while the form is open arrives with the next reset.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (3, '满族', '民族')")));
    QCOMPARE(mz->count(), 2);
    // Closing is itself the reset: the new word is there right after this call, without showing
    // the form again.
    form->BtnCloseClick();
    QCOMPARE(mz->count(), 3);
}

// Both refusals give null for different reasons: 12 is in the catalogue but has no form, 99 is not
// in the catalogue at all.
void TestCategoryForm::factory()
{
    std::unique_ptr<QWidget> form(createCategoryForm(m_ctx, 1));
    QVERIFY(qobject_cast<CategoryForm *>(form.get()));
    QVERIFY(!createCategoryForm(m_ctx, 12));
    QVERIFY(!createCategoryForm(m_ctx, 99));
}

// A sub-record needs the number of a saved person. The three kinds of page are tried in turn, a
// grid, a memo and a page of boxes, and on each the first key must bring one message and leave
// nothing behind.
void TestCategoryForm::subRecordRefusedBeforeSave()
{
    CategoryForm *form = makeForm();
    const QString refused = QStringLiteral("请先[保存]居民身份证号码！");

    form->pageControl()->setCurrentIndex(1);
    // On an empty grid the down arrow starts a new row, which is the edit to be refused.
    QTest::keyClick(form->grid(1)->view(), Qt::Key_Down);
    QCOMPARE(m_prompt.texts(), QStringList{refused});
    QCOMPARE(form->pageControl()->currentIndex(), 0);
    QCOMPARE(form->subRecords(1)->rowCount(), 0);

    m_prompt.clear();
    form->pageControl()->setCurrentIndex(10);
    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("Memo_yjjs"));
    // Typed and not set, since setting the text would go past the key handling. The refused
    // character must not stay in the memo or create a row in its model.
    typeText(memo, QStringLiteral("业"));
    QCOMPARE(m_prompt.texts(), QStringList{refused});
    QVERIFY(memo->toPlainText().isEmpty());
    QCOMPARE(form->subRecords(10)->rowCount(), 0);
    QCOMPARE(form->pageControl()->currentIndex(), 0);

    // Page 8 holds a single record in plain boxes, so it has its own path to the same refusal.
    m_prompt.clear();
    form->pageControl()->setCurrentIndex(8);
    typeText(edit("Edit_ZZJGDM"), QStringLiteral("A"));
    QCOMPARE(m_prompt.texts(), QStringList{refused});
    QVERIFY(edit("Edit_ZZJGDM")->text().isEmpty());

    // The delete button does nothing for a person not saved, on any page.
    m_prompt.clear();
    for (int page : {0, 1, 8}) {
        form->pageControl()->setCurrentIndex(page);
        form->BtnDelClick();
    }
    // No question either: asking would suggest that there is something to delete.
    QVERIFY(m_prompt.shown.isEmpty());
}

// The rows also fix the order of the checks: number, name, party date, work date. "no name"
// carries a bad party date and "both dates bad" a bad work date, yet only the earlier finding is
// reported. Number and name give a plain message, the dates a hint.
void TestCategoryForm::saveChecks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("partyDate");
    QTest::addColumn<QString>("workDate");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString noNumber = QStringLiteral("请先输入居民身份证号码！");
    QTest::newRow("no number") << QString() << QStringLiteral("张三") << QString() << QString()
                               << QStringLiteral("message") << noNumber;
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("张三") << QString() << QString()
                                 << QStringLiteral("message") << noNumber;
    QString badCheck = kNumber;
    // Swaps the check character at index 17 for a wrong one. Choosing 2 when it is 1, and 1
    // otherwise, works for X as well.
    badCheck[17] = kNumber.at(17) == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    QTest::newRow("bad number") << badCheck << QStringLiteral("张三") << QString() << QString()
                                << QStringLiteral("message") << QStringLiteral("居民身份证号码输入无效！");
    QTest::newRow("no name") << kNumber << QString() << QStringLiteral("2008-13-01") << QString()
                             << QStringLiteral("message") << QStringLiteral("姓名不允许为空！");
    // Month 13 has the right shape but is no date, so a check of the pattern alone would let it
    // through.
    QTest::newRow("bad party date") << kNumber << QStringLiteral("张三") << QStringLiteral("2008-13-01") << QString()
                                    << QStringLiteral("hint") << QStringLiteral("参加党派日期格式不正确！");
    QTest::newRow("both dates bad") << kNumber << QStringLiteral("张三") << QStringLiteral("2008-02-30")
                                    << QStringLiteral("2008-") << QStringLiteral("hint")
                                    << QStringLiteral("参加党派日期格式不正确！");
    // The party date 2008-2-3 has to pass for the work date to be reported, so single-digit months
    // and days are accepted while 20080101, without its hyphens, is not.
    QTest::newRow("bad work date") << kNumber << QStringLiteral("张三") << QStringLiteral("2008-2-3")
                                   << QStringLiteral("20080101") << QStringLiteral("hint")
                                   << QStringLiteral("参加工作日期格式不正确！");
}

// A refused save shows one prompt, stores nothing and leaves the form as it was, still in New mode
// with the typed name.
void TestCategoryForm::saveChecks()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, partyDate);
    QFETCH(QString, workDate);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    CategoryForm *form = makeForm();
    edit("Edit_IDCARD")->setText(number);
    edit("Edit_XM")->setText(name);
    edit("Edit_TopCJDPRQ")->setText(partyDate);
    edit("Edit_TopCJGZRQ")->setText(workDate);
    form->BtnSaveClick();
    // Also guards the calls of first() below, which need a prompt to be there.
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().kind, kind);
    QCOMPARE(m_prompt.shown.first().text, message);
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);
    QCOMPARE(edit("Edit_XM")->text(), name);
}

// Saves a person with only number and name, then looks at what went into the columns left blank,
// whether or not the form has a box for them.
void TestCategoryForm::savesOnlyWhatTheFormHas()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    QCOMPARE(form->EditMode(), CategoryForm::Mode::Existing);
    QCOMPARE(form->LoadedIdCard(), kNumber);
    // The store is fresh, so the first person gets id 1.
    QCOMPARE(form->PersonId(), 1);

    const auto rows = m_store->query(QStringLiteral("select * from t_jbqk"));
    QVERIFY(rows && rows->rows.size() == 1);
    const QVariantList &row = rows->rows.first();
    const TableDef *table = schemaTable(QStringLiteral("t_jbqk"));
    // Columns that hold a value after such a save: id, number, name, category and state, and the
    // birth date and place columns, which take a default. They are left out of the test for
    // emptiness.
    const QStringList set = {QStringLiteral("RYID"), QStringLiteral("IDCARD"), QStringLiteral("XM"), QStringLiteral("CSRQ"),
                             QStringLiteral("RCLX"), QStringLiteral("ZT"), QStringLiteral("JG"), QStringLiteral("CSD"),
                             QStringLiteral("QYSZQZ")};
    for (const QString &column : findCategory(1)->writeList) {
        const QVariant value = row.at(rows->indexOf(column));
        if (set.contains(column))
            continue;
        // A blank date is stored as null, a blank text as an empty string and not as null. Queries
        // that look for missing values have to allow for both.
        if (table->column(column)->kind == ColumnKind::Date)
            QVERIFY2(value.isNull(), qPrintable(column));
        else
            QVERIFY2(!value.isNull() && value.toString().isEmpty(), qPrintable(column));
    }
    // Looks the value up by column name, since "select *" gives the columns in the table's order
    // and not the write list's.
    auto at = [&](const char *column) { return row.at(rows->indexOf(QString::fromLatin1(column))); };
    QCOMPARE(at("XM").toString(), QStringLiteral("张三"));
    QCOMPARE(at("CSRQ").toString(), QStringLiteral("1899-12-30"));
    // A single blank, not an empty string.
    QCOMPARE(at("JG").toString(), QStringLiteral(" "));
    QCOMPARE(at("RCLX").toLongLong(), 1);
    QCOMPARE(at("ZT").toLongLong(), 0);
    // Columns outside the write list keep the table's default.
    QVERIFY(at("BYXX").isNull());
}

// The same number may occur once per category. A second person under category 1 is refused and
// nothing is added; under category 5 the number is accepted.
void TestCategoryForm::sameNumberPerCategory()
{
    makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));

    // The form holds no change after the save, so this clears it without a question.
    m_form->BtnNewClick();
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(QStringLiteral("李四"));
    m_prompt.clear();
    m_form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("此居民身份证号码已经存在，请重新输入！")});
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("1"));

    // A copy of category 1 with another code gives a second category that still fits the layout
    // used by makeForm. It is kept in a list, whose elements do not move when more are added, so
    // the pointer passed on stays valid.
    CategoryDef other = *findCategory(1);
    other.code = 5;
    m_defs.push_back(other);
    CategoryForm *second = makeForm(&m_defs.back());
    // Searched in the second form directly, because edit() would find the first form's box.
    second->findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD"))->setText(kNumber);
    second->findChild<QLineEdit *>(QStringLiteral("Edit_XM"))->setText(QStringLiteral("李四"));
    m_prompt.clear();
    second->BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
    // Counting distinct ids shows that the second save made a person of its own and did not reuse
    // the first one's id.
    QCOMPARE(scalar(QStringLiteral("select count(distinct RYID) from t_jbqk where IDCARD = ?"), {kNumber}),
             QStringLiteral("2"));
}

// Gives the person one row in each sub-record table, saves, then changes the number and saves
// again. The rows are found by RYID, which stays the same, so the second save has to rewrite
// IDCARD in every table of the category's list or a row would keep the old number.
void TestCategoryForm::changedNumberReachesEverySubRecord()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    const qint64 ryid = form->PersonId();

    // One row on every page, through the pages' own editing paths.
    for (int page = 1; page <= findCategory(1)->tabs.size(); ++page) {
        SubRecordModel *model = form->subRecords(page);
        form->pageControl()->setCurrentIndex(page);
        // Pages without a record page are grids, so this decides how the row is entered.
        if (RecordPage *record = form->recordPage(page)) {
            // A memo page has the memo as its first box. The other kind of record page here is the
            // one with Edit_ZZJGDM.
            if (auto *memo = qobject_cast<QPlainTextEdit *>(record->firstBox()))
                typeText(memo, QStringLiteral("内容"));
            else
                typeText(form->findChild<QLineEdit *>(QStringLiteral("Edit_ZZJGDM")), QStringLiteral("X1"));
        } else {
            QVERIFY(form->grid(page)->appendRow());
            // The key columns come first and are not the user's to type, so the search for a text
            // column starts behind them. Text is chosen because it takes "1" without any date or
            // number rule.
            int text = SubRecordModel::KeyColumnCount;
            while (model->columns().at(text).kind != ColumnKind::Text)
                ++text;
            model->enterText(0, text, QStringLiteral("1"));
        }
        // The row is still only in the model; the pages post it with the next save.
        QVERIFY2(model->hasPending(), qPrintable(model->table()));
    }
    QVERIFY(form->IsModified());
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
    // RYID, IDCARD and RCLX are filled in by the form, not typed, so a matching count of 1 proves
    // that all three reached the table.
    for (const QString &table : findCategory(1)->idCardList)
        QCOMPARE(scalar(QStringLiteral("select count(*) from \"%1\" where RYID = ? and IDCARD = ? and RCLX = 1").arg(table),
                        {ryid, kNumber}),
                 QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select CONTENT from t_yjjs")), QStringLiteral("内容"));
    // Each page's row now holds as stored, under the SerialID the store gave it.
    for (int page = 1; page <= findCategory(1)->tabs.size(); ++page) {
        const SubRecordModel *model = form->subRecords(page);
        QVERIFY2(!model->hasPending(), qPrintable(model->table()));
        // A row added on screen has no SerialID until it is stored. The model has to take over the
        // one the store gave.
        QCOMPARE(model->value(0, QStringLiteral("SerialID")).toString(),
                 scalar(QStringLiteral("select SerialID from \"%1\"").arg(model->table())));
    }

    // From here on the person is an existing one whose number differs from LoadedIdCard.
    edit("Edit_IDCARD")->setText(kOtherNumber);
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
    for (const QString &table : findCategory(1)->idCardList) {
        QCOMPARE(scalar(QStringLiteral("select count(*) from \"%1\" where RYID = ? and IDCARD = ?").arg(table),
                        {ryid, kOtherNumber}),
                 QStringLiteral("1"));
        // No row may keep the old number; the count above alone would not notice an extra one.
        QCOMPARE(scalar(QStringLiteral("select count(*) from \"%1\" where IDCARD = ?").arg(table), {kNumber}),
                 QStringLiteral("0"));
    }
    QCOMPARE(scalar(QStringLiteral("select IDCARD from t_jbqk where RYID = ?"), {ryid}), kOtherNumber);
    // The rows on screen keep the old number until the person is loaded again.
    QCOMPARE(form->subRecords(1)->value(0, QStringLiteral("IDCARD")).toString(), kNumber);
    // After the save the form has to treat the new number as the stored one, although the rows on
    // screen still show the old.
    QCOMPARE(form->LoadedIdCard(), kOtherNumber);
}

// Saves the same person twice. The log gets a line for each save, 录入 for the first and 修改 for the
// second, while chgrecord keeps a single entry for the person.
void TestCategoryForm::logsThenChangeRecord()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    const qlonglong ryid = form->PersonId();
    // An unchanged number is not checked again: a stray second row does not block the save.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (99, ?, '重复', 1)"),
                             {kNumber}));
    edit("Edit_XM")->setText(QStringLiteral("张三丰"));
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});

    // Ordered by rowid, which follows the order of insertion here, so index 0 is the first save.
    // DO is quoted in the SQL because it is a keyword.
    const auto logs = m_store->query(
        QStringLiteral("select RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, \"DO\" from t_logs order by rowid"));
    QVERIFY(logs && logs->rows.size() == 2);
    const QVariantList first{ryid, kNumber, qlonglong(1), QStringLiteral("lr01"), QStringLiteral("王五"),
                             QStringLiteral("录入员"), QStringLiteral("录入")};
    QCOMPARE(logs->rows.at(0), first);
    QCOMPARE(logs->rows.at(1).last().toString(), QStringLiteral("修改"));
    // One string checks count, table name and key together. With RYID 1 the expected value is
    // "1:RYXX:1"; a second entry would turn the leading 1 into 2.
    QCOMPARE(scalar(QStringLiteral("select count(*) || ':' || TableName || ':' || KeyV from chgrecord")),
             QStringLiteral("1:RYXX:%1").arg(ryid));
    QCOMPARE(scalar(QStringLiteral("select XM from t_jbqk where RYID = ?"), {ryid}), QStringLiteral("张三丰"));
}

// Goes through what counts as a change for BtnNew: a number on a new person, a typed date, a
// chosen date and an edited box. An unchanged stored person is left without a question.
void TestCategoryForm::newAsksOnlyWhenChanged()
{
    CategoryForm *form = makeForm();
    const QString question = QStringLiteral("保存居民身份证号码[%1]基本信息以及相关信息，是否确定？").arg(kNumber);

    // A new person with a number always asks; Cancel drops it.
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(QStringLiteral("张三"));
    // Refusing means "do not save", not "stay here": the form is cleared all the same.
    m_prompt.hintAnswers.enqueue(false);
    form->BtnNewClick();
    QCOMPARE(m_prompt.texts(), QStringList{question});
    QVERIFY(edit("Edit_IDCARD")->text().isEmpty());
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));

    fillAndSave(kNumber, QStringLiteral("张三"));
    const qint64 ryid = form->PersonId();
    m_prompt.clear();
    // The save has to reset the change mark, or the next click would ask for nothing.
    QVERIFY(!form->IsModified());
    form->BtnNewClick();
    QVERIFY(m_prompt.shown.isEmpty());
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);

    // A digit typed into a date text box counts as a change.
    form->showChosenPerson(ryid);
    // Loading a person fills the same boxes a user does, and must not be taken for typing.
    QVERIFY(!form->IsModified());
    QTest::keyClicks(edit("Edit_TopCJDPRQ"), QStringLiteral("2001-1-1"));
    QVERIFY(form->DateTyped());
    m_prompt.hintAnswers.enqueue(false);
    form->BtnNewClick();
    QCOMPARE(m_prompt.texts(), QStringList{question});
    // The one entry is from the first save, so refusing the question saved nothing.
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_logs")), QStringLiteral("1"));

    // So does a date chosen from a calendar.
    form->showChosenPerson(ryid);
    // Emits the signal the calendar sends when a day is chosen, which saves opening the popup. The
    // field then has to fill its text box and mark the form as changed.
    emit form->findChild<DateField *>(QStringLiteral("DT_CJGZRQ"))->calendar()->activated(QDate(2001, 7, 1));
    QCOMPARE(edit("Edit_TopCJGZRQ")->text(), QStringLiteral("2001-07-01"));
    QVERIFY(form->IsModified());

    // A changed box asks too, and OK saves before the reset.
    form->showChosenPerson(ryid);
    edit("Edit_ZW")->setText(QStringLiteral("经理"));
    m_prompt.clear();
    form->BtnNewClick();
    // No answer is queued, so the question is accepted and the save runs before the form is
    // cleared.
    QCOMPARE(m_prompt.texts(), (QStringList{question, QStringLiteral("信息保存成功！")}));
    QCOMPARE(scalar(QStringLiteral("select ZW from t_jbqk")), QStringLiteral("经理"));
    QVERIFY(edit("Edit_ZW")->text().isEmpty());
}

// Deleting from page A removes the person's row, sub-records, log, change record and photo file. A
// second person with the same number in category 5 is there to show that the number alone does not
// select what goes.
void TestCategoryForm::deletePerson()
{
    CategoryForm *form = makeForm();
    // The folder has to exist before QImage can write into it.
    QDir().mkpath(photoFolder(m_ctx.AppDir));
    const QString photo = photoFolder(m_ctx.AppDir) + QStringLiteral("/") + kNumber + QStringLiteral("_张三_1.jpg");
    QImage image(32, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(photo, "JPG"));
    form->basicPanel()->photoBox()->loadZPWJ(photo);
    fillAndSave(kNumber, QStringLiteral("张三"));
    const qlonglong ryid = form->PersonId();
    // The save records the path of the file that was loaded, and the delete later has to find the
    // file by it.
    QCOMPARE(scalar(QStringLiteral("select ZPWJ from t_jbqk")), photo);

    form->pageControl()->setCurrentIndex(1);
    QVERIFY(form->grid(1)->appendRow());
    form->subRecords(1)->enterText(0, form->subRecords(1)->columnIndex(QStringLiteral("YX")), QStringLiteral("北大"));
    // Rows on page 1, a grid, and page 11, a memo, so that both kinds are seen to go with the
    // person.
    form->pageControl()->setCurrentIndex(11);
    typeText(form->findChild<QPlainTextEdit *>(QStringLiteral("Memo_bsyjb")), QStringLiteral("同意"));
    fillAndSave(kNumber, QStringLiteral("张三"));

    // The same number in another category, with rows of its own.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (50, ?, '别人', 5)"), {kNumber}));
    // Same number, but RYID 50 and RCLX 5. A delete that matched on IDCARD alone would take this
    // row too.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_xxjl (RYID, IDCARD, RCLX, YX) values (50, ?, 5, '清华')"), {kNumber}));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_logs (RYID, IDCARD, RCLX, \"DO\") values (50, ?, 5, '录入')"), {kNumber}));
    // Has no number and no category, so only KeyV can tell the two persons apart here.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', 50)")));

    // The current page decides what the delete button means: on page 0 the whole person, on a
    // sub-record page one row.
    form->pageControl()->setCurrentIndex(0);
    m_prompt.clear();
    form->BtnDelClick();
    // Only the first prompt is compared; with no answer queued the question is accepted.
    QCOMPARE(m_prompt.texts().first(),
             QStringLiteral("删除居民身份证号码[%1]基本信息以及相关信息，是否确定？").arg(kNumber));
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk where RCLX = 1")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_xxjl where RCLX = 1")), QStringLiteral("0"));
    // Counted without a condition because only this person has a row in the table.
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_bsyjb")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_logs where RCLX = 1")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from chgrecord where KeyV = ?"), {ryid}), QStringLiteral("0"));
    // The photo lies outside the database, so its removal has to be checked on disk.
    QVERIFY(!QFile::exists(photo));
    // This and the next three checks cover the other category's four rows, which have to survive.
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk where RCLX = 5")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select YX from t_xxjl")), QStringLiteral("清华"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_logs")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from chgrecord")), QStringLiteral("1"));
    // The person on screen no longer exists, so the form has to fall back to a blank one.
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);
    QVERIFY(edit("Edit_XM")->text().isEmpty());
    QCOMPARE(form->subRecords(1)->rowCount(), 0);
}

// On a sub-record page the delete button removes the current row only and leaves the person alone.
void TestCategoryForm::deleteOnSubRecordPage()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    form->pageControl()->setCurrentIndex(1);
    m_prompt.clear();
    form->BtnDelClick();
    QVERIFY(m_prompt.shown.isEmpty()); // no row, no question

    SubRecordModel *model = form->subRecords(1);
    // The second row is started while the first is still unsaved, so both go through the same
    // editing path.
    for (const char *school : {"北大", "清华"}) {
        QVERIFY(form->grid(1)->appendRow());
        model->enterText(model->rowCount() - 1, model->columnIndex(QStringLiteral("YX")), QString::fromUtf8(school));
    }
    // Posts the rows without a save of the person, so both are in the table before the delete is
    // tried.
    QVERIFY(model->postPending());
    // The delete works on the current row, so 北大 is made current and 清华 has to be the one that
    // stays.
    form->grid(1)->view()->setCurrentIndex(model->index(0, model->columnIndex(QStringLiteral("YX"))));
    // Only the first of the two clicks is refused; the second finds the queue empty and is
    // accepted.
    m_prompt.hintAnswers.enqueue(false);
    form->BtnDelClick();
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_xxjl")), QStringLiteral("2"));
    form->BtnDelClick();
    QCOMPARE(m_prompt.texts(), (QStringList{QStringLiteral("删除当前页面信息，是否确定？"),
                                            QStringLiteral("删除当前页面信息，是否确定？")}));
    // group_concat would list both schools if nothing had been deleted, and swap them if the wrong
    // row had gone.
    QCOMPARE(scalar(QStringLiteral("select group_concat(YX) from t_xxjl")), QStringLiteral("清华"));
    QCOMPARE(model->rowCount(), 1);
    // Still the entry of the first save: neither posting rows nor deleting one writes to the log.
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_logs")), QStringLiteral("1"));
}

// A save touches the person, the sub-records and the log, and has to happen as a whole. The
// trigger makes one insert fail after name and number have been changed too, and the store must
// then look as before the click.
void TestCategoryForm::failedSaveLeavesNothing()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    form->pageControl()->setCurrentIndex(1);
    QVERIFY(form->grid(1)->appendRow());
    SubRecordModel *model = form->subRecords(1);
    model->enterText(0, model->columnIndex(QStringLiteral("YX")), QStringLiteral("北大"));
    edit("Edit_XM")->setText(QStringLiteral("张三丰"));
    edit("Edit_IDCARD")->setText(kOtherNumber);
    // Refuses any insert into the table behind page 1, with a text of its own so that the prompt
    // can be recognised.
    QVERIFY(m_store->ExecSql(QStringLiteral("create trigger refuse before insert on t_xxjl "
                                            "begin select raise(abort, 'x-refused'); end")));
    m_prompt.clear();
    form->BtnSaveClick();
    // Only the failure is shown, with the store's own reason in it and no success message before
    // or after.
    QCOMPARE(m_prompt.shown.size(), 1);
    QVERIFY(m_prompt.lastText().contains(QStringLiteral("x-refused")));
    QVERIFY(!m_prompt.texts().contains(QStringLiteral("信息保存成功！")));
    // Name and number are still the old pair, so the update of the person was undone along with
    // the row that failed.
    QCOMPARE(scalar(QStringLiteral("select XM || '/' || IDCARD from t_jbqk")), QStringLiteral("张三/") + kNumber);
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_logs")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_xxjl")), QStringLiteral("0"));
    // The form keeps what was typed, the row included, and a later save stores it all.
    QCOMPARE(edit("Edit_XM")->text(), QStringLiteral("张三丰"));
    QCOMPARE(form->LoadedIdCard(), kNumber);
    // The row has to stay pending, or the next save would pass over it and it would be lost
    // without a word.
    QVERIFY(model->hasPending());

    // A save chosen from BtnNew that fails keeps the form too.
    m_prompt.clear();
    // The question is accepted because nothing is queued, the save fails again, and the form must
    // then not be cleared.
    form->BtnNewClick();
    QVERIFY(m_prompt.lastText().contains(QStringLiteral("x-refused")));
    QCOMPARE(edit("Edit_XM")->text(), QStringLiteral("张三丰"));

    QVERIFY(m_store->ExecSql(QStringLiteral("drop trigger refuse")));
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
    // The row was typed under the old number but is stored with the new one, so the key is set
    // when the save succeeds.
    QCOMPARE(scalar(QStringLiteral("select IDCARD || '/' || YX from t_xxjl")), kOtherNumber + QStringLiteral("/北大"));
    QCOMPARE(scalar(QStringLiteral("select XM from t_jbqk")), QStringLiteral("张三丰"));
}

// The same for a person not stored before. The trigger sits on the log table, so the rest of the
// save has to be undone because its log entry was refused.
void TestCategoryForm::failedNewSaveLeavesNothing()
{
    CategoryForm *form = makeForm();
    QVERIFY(m_store->ExecSql(QStringLiteral("create trigger refuse before insert on t_logs "
                                            "begin select raise(abort, 'log-refused'); end")));
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(QStringLiteral("张三"));
    form->BtnSaveClick();
    QVERIFY(m_prompt.lastText().contains(QStringLiteral("log-refused")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from chgrecord")), QStringLiteral("0"));
    // Values the save puts into config are undone too: none but null or '0' may remain there.
    QCOMPARE(scalar(QStringLiteral("select count(*) from config where ConfigValue is not null and ConfigValue <> '0'")),
             QStringLiteral("0"));
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);
    // 0 is the id of a person not stored. The id given during the failed save must not stay in the
    // form, or the next try would pass for an update.
    QCOMPARE(form->PersonId(), 0);
    QVERIFY(form->LoadedIdCard().isEmpty());
}

void TestCategoryForm::storeChangedUnderTheForm_data()
{
    QTest::addColumn<QString>("change");
    // Tells whether a backup is expected. With the file removed or replaced the session's data can
    // still be kept; with the file cut to nothing it cannot.
    QTest::addColumn<bool>("keptInBackup");
    QTest::newRow("removed") << QStringLiteral("removed") << true;
    QTest::newRow("replaced") << QStringLiteral("replaced") << true;
    QTest::newRow("truncated") << QStringLiteral("truncated") << false;
}

// A store that changes under the program fails the save as the store's failure, never as a
// finding about the number, and what the session saved is not lost with a removed file.
void TestCategoryForm::storeChangedUnderTheForm()
{
    QFETCH(QString, change);
    QFETCH(bool, keptInBackup);
    // The backup is opened with the same password further down, to count the persons in it.
    m_ctx.deployment.DatabasePassword = QStringLiteral("Test_Key_1234");
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));

    const QString path = m_store->path();
    if (change == QLatin1String("removed")) {
        // Relies on a system that lets an open file be removed, with the store still holding it
        // open.
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("replaced")) {
        // Copy, remove and rename leave a file with the same contents at the same path, but it is
        // no longer the one the store has open.
        const QString other = path + QStringLiteral(".other");
        QVERIFY(QFile::copy(path, other));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else {
        QFile file(path);
        // Here the file stays the same one and loses its contents, the first person included.
        QVERIFY(file.resize(0));
    }

    // Nothing has changed since the save, so the form clears without touching the failing store
    // through a save.
    form->BtnNewClick();
    edit("Edit_IDCARD")->setText(kOtherNumber);
    edit("Edit_XM")->setText(QStringLiteral("李四"));
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.shown.size(), 1);
    const QString shown = m_prompt.lastText();
    QVERIFY2(shown.contains(QStringLiteral("本地数据库无法写入：")), qPrintable(shown));
    // The check for a used number needs the store as well. Its failure must not be read as "number
    // found", which would send the operator after the wrong problem.
    QVERIFY2(!shown.contains(QStringLiteral("已经存在")), qPrintable(shown));
    QCOMPARE(edit("Edit_XM")->text(), QStringLiteral("李四"));

    const QList<BackupInfo> backups = listBackups(m_ctx.AppDir);
    // One backup for the first two cases, none for the truncated file.
    QCOMPARE(backups.size(), keptInBackup ? 1 : 0);
    if (keptInBackup) {
        // The message has to name the backup, since the operator has no other hint where the data
        // went.
        QVERIFY2(shown.contains(backups.first().path), qPrintable(shown));
        QMap<QString, qint64> persons;
        QVERIFY(countPersonsPerCategory(backups.first().path, m_ctx.deployment.DatabasePassword, &persons));
        // Category 1 with one person: the first one, saved before the file changed. The second was
        // refused and is not in it.
        QCOMPARE(persons, (QMap<QString, qint64>{{QStringLiteral("1"), 1}}));
    }
}

// A birth of 1970-01-01 means the picker is left alone, since the test sets that date beforehand.
void TestCategoryForm::identityExit_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("message");
    QTest::newRow("18 digits") << QStringLiteral("  ") + kNumber << QDate(1949, 12, 31) << QString();
    // Older numbers have a two-digit year and no check character: 840229 is read as 1984-02-29, a
    // valid leap day.
    QTest::newRow("15 digits") << QStringLiteral("110105840229123") << QDate(1984, 2, 29) << QString();
    // Accepted without a message although it is no identity number. It carries no birth date, so
    // the picker goes back to its blank value.
    QTest::newRow("passport") << QStringLiteral("E50918273") << QDate(1899, 12, 30) << QString();
    // 850229 would be 1985-02-29, which does not exist. With no check character the date is what
    // gives the number away.
    QTest::newRow("invalid") << QStringLiteral("110105850229123") << QDate(1970, 1, 1)
                             << QStringLiteral("居民身份证号码输入无效！");
    // The number itself is valid and carries 1980-05-06, but a number already in use must not fill
    // the picker.
    QTest::newRow("stored already") << kOtherNumber << QDate(1970, 1, 1)
                                    << QStringLiteral("此居民身份证号码已经存在，请重新输入！");
}

void TestCategoryForm::identityExit()
{
    QFETCH(QString, number);
    QFETCH(QDate, birth);
    QFETCH(QString, message);
    // Same category as the form's, because a number in another category would not be a duplicate.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (9, ?, '甲', 1)"),
                             {kOtherNumber}));
    CategoryForm *form = makeForm();
    auto *picker = form->findChild<QDateEdit *>(QStringLiteral("DT_CSRQ"));
    // A date that none of the numbers gives, so that "refilled", "blanked" and "untouched" can be
    // told apart.
    picker->setDate(QDate(1970, 1, 1));
    edit("Edit_IDCARD")->setText(number);
    form->Edit_IDCARDExit();
    // The trimmed number is written back into the box, for refused numbers too.
    QCOMPARE(edit("Edit_IDCARD")->text(), number.trimmed());
    QCOMPARE(picker->date(), birth);
    QCOMPARE(m_prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// For a stored person, leaving the box acts only if the number differs from the loaded one.
// Otherwise merely tabbing through would overwrite a birth date the operator had corrected.
void TestCategoryForm::identityExitOfStoredPerson()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    auto *picker = form->findChild<QDateEdit *>(QStringLiteral("DT_CSRQ"));
    picker->setDate(QDate(1970, 1, 1));
    form->Edit_IDCARDExit(); // unchanged number: nothing happens
    QCOMPARE(picker->date(), QDate(1970, 1, 1));
    edit("Edit_IDCARD")->setText(kOtherNumber);
    form->Edit_IDCARDExit(); // this category refills the birth date of a stored person
    QCOMPARE(picker->date(), QDate(1980, 5, 6));
}

// Closing throws input away without a question, unlike BtnNew. Showing the form again starts a
// blank person only after such a close; a plain hide leaves mode and contents alone.
void TestCategoryForm::closeDropsInput()
{
    CategoryForm *form = makeForm();
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(QStringLiteral("张三"));
    form->BtnCloseClick();
    QVERIFY(m_prompt.shown.isEmpty());
    QVERIFY(!form->isVisible());
    QCOMPARE(form->EditMode(), CategoryForm::Mode::None);
    form->show();
    QCOMPARE(form->EditMode(), CategoryForm::Mode::New);
    QVERIFY(edit("Edit_IDCARD")->text().isEmpty());
    QVERIFY(edit("Edit_XM")->text().isEmpty());

    // Shown again without a close, it keeps what it holds.
    edit("Edit_XM")->setText(QStringLiteral("李四"));
    form->hide();
    form->show();
    QCOMPARE(edit("Edit_XM")->text(), QStringLiteral("李四"));
}

void TestCategoryForm::boxesPageDateChecked()
{
    CategoryForm *form = makeForm();
    fillAndSave(kNumber, QStringLiteral("张三"));
    form->pageControl()->setCurrentIndex(8);
    // The letter is dropped as it is typed, so "12a.5" ends up as 12.5.
    typeText(edit("Edit_ZCZJ"), QStringLiteral("12a.5"));
    QCOMPARE(edit("Edit_ZCZJ")->text(), QStringLiteral("12.5"));
    // A date field keeps its text in an inner box named after the field with "_Text" added.
    QLineEdit *founded = form->findChild<QLineEdit *>(QStringLiteral("DBDateTimeEditEh1_Text"));
    QVERIFY(founded);
    // The shape is right but the day does not exist, so the mistake can only be found by reading
    // it as a date.
    typeText(founded, QStringLiteral("2001-02-30"));
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("企业成立时间格式不正确！")});
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_qyjbqk")), QStringLiteral("0"));
    // The form stays on the page with the mistake, where the operator can correct it.
    QCOMPARE(form->pageControl()->currentIndex(), 8);

    founded->setText(QStringLiteral("2001-02-28"));
    // setText does not count as typing for a line edit, so the field's signal is sent by hand to
    // make the form take over the new date.
    emit form->findChild<DateField *>(QStringLiteral("DBDateTimeEditEh1"))->edited();
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
    QCOMPARE(scalar(QStringLiteral("select ZCZJ || '/' || QYCLRQ from t_qyjbqk")), QStringLiteral("12.5/2001-02-28"));
}

// An arrow key on the picker silently moves a birth date the number gave; the save asks first.
void TestCategoryForm::strayBirthDateIsAskedAtSave()
{
    // Uses real focus and keys up to the picker, since leaving the number box is what fills in the
    // date.
    CategoryForm *form = makeForm();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    edit("Edit_IDCARD")->setFocus();
    QTest::keyClicks(edit("Edit_IDCARD"), kNumber);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    edit("Edit_XM")->setText(QStringLiteral("张三"));
    QDateEdit *picker = form->basicPanel()->birthDatePicker();
    QCOMPARE(picker->date(), QDate(1949, 12, 31));
    picker->setFocus();
    // Steps one section of the date by one. Which section is current is left open, so the test
    // only asks that the date has changed.
    QTest::keyClick(picker, Qt::Key_Down);
    const QDate stray = picker->date();
    QVERIFY(stray != QDate(1949, 12, 31));

    const QString question = QStringLiteral("出生日期与身份证号码不符，是否继续保存？");
    m_prompt.clear();
    // Refuses the question, so the save has to stop before anything is written.
    m_prompt.hintAnswers.enqueue(false);
    form->BtnSaveClick();
    QCOMPARE(m_prompt.shown.size(), 1);
    // A kind of its own, "confirm", although the answer comes from the same queue as for hints.
    QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("confirm"));
    QCOMPARE(m_prompt.shown.first().text, question);
    QCOMPARE(scalar(QStringLiteral("select count(*) from t_jbqk")), QStringLiteral("0"));
    // After a refusal the focus goes to the date in question.
    QCOMPARE(QApplication::focusWidget(), picker);

    // The date stays the clerk's to choose.
    m_prompt.clear();
    m_prompt.hintAnswers.enqueue(true);
    form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), (QStringList{question, QStringLiteral("信息保存成功！")}));
    QCOMPARE(scalar(QStringLiteral("select CSRQ from t_jbqk")), stray.toString(QStringLiteral("yyyy-MM-dd")));
    // Kept once, it is not asked about again.
    m_prompt.clear();
    // Neither date nor number has changed since the operator agreed, so asking again would only be
    // a nuisance.
    form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});

    // A date that agrees with the number, or a number that carries none, asks nothing.
    picker->setDate(QDate(1949, 12, 31));
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
    // A passport number has no birth date to disagree with, so any date goes with it.
    edit("Edit_IDCARD")->setText(QStringLiteral("G12345678"));
    picker->setDate(QDate(1980, 1, 2));
    m_prompt.clear();
    form->BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("信息保存成功！")});
}

// "浏览..." is the last of many Tab stops: Ctrl+O reaches it, and the box says the photo is
// kept at the next save, which the form counts as a change.
void TestCategoryForm::photoHasItsKeyAndSaysWhenItIsKept()
{
    // The person is saved first so that the form counts as unchanged and the photo is the only
    // thing that can alter that.
    CategoryForm *form = makeForm();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    fillAndSave(kNumber, QStringLiteral("张三"));
    PhotoBox *photo = form->basicPanel()->photoBox();
    QVERIFY(photo->btnPic()->text().contains(QStringLiteral("Ctrl+O")));
    QVERIFY(!photo->note()->isVisible());
    QVERIFY(!form->IsModified());

    // Lies outside the photo folder, as a file picked by an operator would.
    const QString source = m_dir->path() + QStringLiteral("/chosen.jpg");
    QImage picture(64, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(source, "JPG"));
    m_prompt.clear();
    // Answers the file dialog, which is asked through the prompt and not opened.
    m_prompt.fileAnswers.enqueue(source);
    edit("Edit_XM")->setFocus();
    // Sent to the box that has the focus, to show that the shortcut works from anywhere on the
    // page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    // The shortcut clicks the button with a short delay, so the picture is waited for.
    QTRY_VERIFY(photo->hasPicture());
    QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("openFile"));
    QVERIFY(photo->note()->isVisible());
    QVERIFY(photo->note()->text().contains(QStringLiteral("保存后")));
    QVERIFY(form->IsModified());

    // Leaving asks as for any change; saving keeps the photo and the note goes.
    m_prompt.hintAnswers.enqueue(true);
    form->BtnNewClick();
    QVERIFY(m_prompt.texts().contains(QStringLiteral("信息保存成功！")));
    // Read from the store, because the form has already been cleared for the next person.
    QVERIFY(!scalar(QStringLiteral("select ZPWJ from t_jbqk")).isEmpty());
    QVERIFY(!photo->note()->isVisible());
}

// Enters, saves and extends a person without the mouse. The keys go to whatever has the focus, so
// a step that leaves it in the wrong place makes the following ones fail.
void TestCategoryForm::keyboardOnly()
{
    CategoryForm *form = makeForm();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Each key goes where the focus is at that moment, as a keyboard's would.
    auto typeFocused = [](const QString &text) {
        // The focus widget is asked for again at each character, because the first key typed into
        // a grid opens a cell editor and the rest have to go there.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    };

    edit("Edit_IDCARD")->setFocus();
    QTest::keyClicks(edit("Edit_IDCARD"), kNumber);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit("Edit_XM"));
    // Leaving the number box filled the birth date.
    QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("DT_CSRQ"))->date(), QDate(1949, 12, 31));
    typeFocused(QStringLiteral("张三"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit("Edit_ZYM"));
    // Pressed in a text box, so the shortcut has to work while the focus is in a field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // A button's shortcut clicks it the way a mouse would, released a moment later.
    QTRY_COMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));

    // Alt+B opens page B; the down arrow starts a row; typing edits its first cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    QCOMPARE(form->pageControl()->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), form->grid(1)->view());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(form->subRecords(1)->rowCount(), 1);
    // The first cell is QSRQ, a date. It takes 2001-9-1 without leading zeros, and the store later
    // holds 2001-09-01.
    typeFocused(QStringLiteral("2001-9-1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(form->subRecords(1)->value(0, QStringLiteral("QSRQ")).toDate(), QDate(2001, 9, 1));

    // One page forward from B to C, then two back, which ends on page A.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(form->pageControl()->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(form->pageControl()->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(scalar(QStringLiteral("select QSRQ from t_xxjl")), QStringLiteral("2001-09-01"));

    // Ctrl+N: nothing changed since the save, so a blank person at once, the number box focused.
    m_prompt.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(form->EditMode(), CategoryForm::Mode::New);
    QVERIFY(m_prompt.shown.isEmpty());
    // The focus moves to the number box, so the next person can be typed without another key.
    QCOMPARE(QApplication::focusWidget(), edit("Edit_IDCARD"));
}

void TestCategoryForm::focusedNumberBoxShown_data()
{
    QTest::addColumn<bool>("refusedSave");
    QTest::newRow("Alt+A from another page") << false;
    QTest::newRow("save without a number") << true;
}

// Focusing a box is not enough if it has been scrolled out of sight. Both ways of being sent back
// to the number box have to bring it into view again.
void TestCategoryForm::focusedNumberBoxShown()
{
    QFETCH(bool, refusedSave);
    CategoryForm *form = makeForm();
    // Low enough that page A cannot fit, so there is something to scroll; the check of maximum()
    // makes sure of it.
    form->resize(1024, 400);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    BasicPanel *panel = form->basicPanel();
    QScrollBar *scroll = panel->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // The operator has tabbed down to the bottom of page A.
    edit("Edit_EMAIL")->setFocus();
    // Pushes the number box out of the viewport, the state both cases start from.
    scroll->setValue(scroll->maximum());

    if (refusedSave) {
        // The number is missing, so the refused save puts the focus into the number box.
        form->BtnSaveClick();
        QCOMPARE(m_prompt.lastText(), QStringLiteral("请先输入居民身份证号码！"));
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(form->pageControl()->currentIndex(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(form->pageControl()->currentIndex(), 0);
    }
    QLineEdit *box = edit("Edit_IDCARD");
    QCOMPARE(QApplication::focusWidget(), box);
    // The box's rectangle in viewport coordinates; contains() wants all of it inside, not just an
    // edge.
    const QRect shown(box->mapTo(panel->viewport(), QPoint(0, 0)), box->size());
    QVERIFY(panel->viewport()->rect().contains(shown));
}

// Two categories with layouts other than the one used by makeForm.
void TestCategoryForm::keyboardTour_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("category 3") << 3;
    QTest::newRow("category 5") << 5;
}

void TestCategoryForm::keyboardTour()
{
    QFETCH(int, code);
    // Made by the factory, so that category and layout belong together. It is stored in m_form
    // because edit() searches there.
    m_form.reset(qobject_cast<CategoryForm *>(createCategoryForm(m_ctx, code)));
    QVERIFY(m_form);
    CategoryForm *form = m_form.get();
    form->resize(1024, 700);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    BasicPanel *panel = form->basicPanel();
    // A form just shown has to start in the number box, with no click needed.
    QCOMPARE(QApplication::focusWidget(), edit("Edit_IDCARD"));
    QTest::keyClicks(edit("Edit_IDCARD"), kNumber);

    // Tab walks every control of page A in order, each scrolled into view, then the tool bar.
    QList<QWidget *> visited;
    // Stops at the save button. The bound of 200 ends the loop if the focus goes round in a circle
    // without reaching it.
    for (int i = 0; i < 200 && QApplication::focusWidget()->objectName() != QStringLiteral("BtnSave"); ++i) {
        QWidget *focused = QApplication::focusWidget();
        // The birth-date picker keeps the focus while Tab moves through its sections, so a widget
        // is noted once for several presses in a row.
        if (visited.isEmpty() || visited.last() != focused) {
            visited.append(focused);
            if (panel->isAncestorOf(focused)) {
                const QRect shown(focused->mapTo(panel->viewport(), QPoint(0, 0)), focused->size());
                QVERIFY2(panel->viewport()->rect().contains(shown), qPrintable(focused->objectName()));
            }
        }
        // The name is needed for the save at the end of the tour, and has to be typed as the focus
        // passes.
        if (focused == edit("Edit_XM"))
            typeText(focused, QStringLiteral("张三"));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The loop ends before it notes the save button, so this adds it.
    visited.append(QApplication::focusWidget());
    QList<QWidget *> expected = panel->focusChain();
    for (const char *name : {"BtnNew", "BtnDel", "BtnSave"})
        expected.append(form->findChild<QWidget *>(QString::fromLatin1(name)));
    // A date field takes the focus in its text box; the birth-date picker keeps it for its sections.
    qsizetype at = -1;
    for (QWidget *box : expected) {
        // A box with a focus proxy does not take the focus itself, so the proxy is what was
        // visited.
        QWidget *taker = box->focusProxy() ? box->focusProxy() : box;
        const qsizetype next = visited.indexOf(taker);
        // A box that was not reached has index -1, and one reached too early has an index below
        // the last, so this catches both. The first box, at index 0, passes because the count
        // starts at -1.
        QVERIFY2(next > at, qPrintable(box->objectName()));
        at = next;
    }
    QCOMPARE(visited.first(), edit("Edit_IDCARD"));
    QCOMPARE(visited.last()->objectName(), QStringLiteral("BtnSave"));

    // Space on the focused button saves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(m_prompt.lastText(), QStringLiteral("信息保存成功！"));
    QCOMPARE(form->EditMode(), CategoryForm::Mode::Existing);

    // From the tool bar Ctrl+PgDn reaches page B (study history); the down arrow adds a row there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(form->pageControl()->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), form->grid(1)->view());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(form->subRecords(1)->rowCount(), 1);
    // As in keyboardOnly, the focus is read again for each character because the first one opens
    // the cell editor.
    for (const QChar c : QStringLiteral("2003-7-1"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(scalar(QStringLiteral("select QSRQ from t_xxjl where RYID = ?"), {form->PersonId()}),
                 QStringLiteral("2003-07-01"));
    // Selecting by the category's code shows that the person was stored under the category the
    // factory was asked for.
    QCOMPARE(scalar(QStringLiteral("select XM from t_jbqk where RCLX = ?"), {code}), QStringLiteral("张三"));
}

// Widgets need a full QApplication, which this macro sets up.
QTEST_MAIN(TestCategoryForm)
#include "tst_categoryform.moc"
