/*
 * Covers date text in both directions and then the widget built on it: parseDateText(),
 * storedDate() and formatDate() are called directly, DateField through its inner text box and its
 * calendar. The data-driven tests take their rows from the _data() method of the same name. Each
 * widget test makes a new field, so no state carries over. Keys, insert() and setText() are used
 * separately because they enter a QLineEdit by different ways.
 */
#include "entry/DateField.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// keyClicks takes ASCII only; Chinese text is typed one character event at a time.
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as a press and release under Key_unknown, so the box can judge it
    // only by the text in the event.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestDateField : public QObject {
    Q_OBJECT
private slots:
    void parsesDates_data();
    void parsesDates();
    void storedValues();
    void typingIsLimited_data();
    void typingIsLimited();
    void pasteIsLimited();
    void calendarFillsText();
    void emptyTextIsNull();
};

void TestDateField::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: refused

    QTest::newRow("full") << QStringLiteral("2008-08-08") << QDate(2008, 8, 8);
    QTest::newRow("one-digit month and day") << QStringLiteral("2008-1-2") << QDate(2008, 1, 2);
    QTest::newRow("blanks around") << QStringLiteral(" 1984-02-29 ") << QDate(1984, 2, 29);
    QTest::newRow("zero date") << QStringLiteral("1899-12-30") << QDate(1899, 12, 30);
    QTest::newRow("month 13") << QStringLiteral("2008-13-01") << QDate();
    QTest::newRow("not a leap year") << QStringLiteral("1985-02-29") << QDate();
    QTest::newRow("day 0") << QStringLiteral("2008-01-00") << QDate();
    QTest::newRow("two-digit year") << QStringLiteral("08-01-01") << QDate();
    QTest::newRow("slashes") << QStringLiteral("2008/01/01") << QDate();
    QTest::newRow("missing day") << QStringLiteral("2008-01") << QDate();
    QTest::newRow("trailing dash") << QStringLiteral("2008-01-01-") << QDate();
    QTest::newRow("three-digit day") << QStringLiteral("2008-01-001") << QDate();
    QTest::newRow("empty") << QString() << QDate();
    // QDate has no year 0, so this text has the right shape and still names no date.
    QTest::newRow("year zero") << QStringLiteral("0000-01-01") << QDate();
}

void TestDateField::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const auto parsed = parseDateText(text);
    // Compared both ways: a text wrongly accepted fails here just like one wrongly refused.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestDateField::storedValues()
{
    QCOMPARE(storedDate(QVariant()), QDate());
    QCOMPARE(storedDate(QStringLiteral("2005-06-01")), QDate(2005, 6, 1));
    QCOMPARE(storedDate(QStringLiteral("2005-06-01 00:00:00")), QDate(2005, 6, 1));
    QCOMPARE(storedDate(QStringLiteral("garbage")), QDate());
    QCOMPARE(formatDate(QDate(2005, 6, 1)), QStringLiteral("2005-06-01"));

    DateField field(QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"));
    field.setValue(QStringLiteral("2005-06-01"));
    QCOMPARE(field.text(), QStringLiteral("2005-06-01"));
    QCOMPARE(field.pickerDate(), QDate(2005, 6, 1));
    field.setValue(QVariant());
    QVERIFY(field.text().isEmpty());
    // Without a value the picker stands on zeroDate() while the text is empty, so the picker's
    // date alone does not show that a field is empty.
    QCOMPARE(field.pickerDate(), zeroDate());
}

void TestDateField::typingIsLimited_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // True if typed() must fire at least once; rows whose keys are all discarded expect silence.
    QTest::addColumn<bool>("typed");

    QTest::newRow("digits and dash") << QStringLiteral("2008-1-2") << QStringLiteral("2008-1-2") << true;
    QTest::newRow("letters discarded") << QStringLiteral("ab") << QString() << false;
    QTest::newRow("mixed") << QStringLiteral("20x08") << QStringLiteral("2008") << true;
    QTest::newRow("slash and blank discarded") << QStringLiteral("/ .") << QString() << false;
    // QChar::isDigit() would accept this character, so the filter has to go by the ASCII digits.
    QTest::newRow("full-width digit discarded") << QStringLiteral("２") << QString() << false;
}

void TestDateField::typingIsLimited()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(bool, typed);
    DateField field(QStringLiteral("DT_CJGZRQ"), QStringLiteral("Edit_TopCJGZRQ"));
    QSignalSpy typedSpy(&field, &DateField::typed);
    QLineEdit *box = field.findChild<QLineEdit *>(QStringLiteral("Edit_TopCJGZRQ"));
    QVERIFY(box);
    typeText(box, keys);
    QCOMPARE(box->text(), expected);
    QCOMPARE(!typedSpy.isEmpty(), typed);

    typedSpy.clear();
    QTest::keyClick(box, Qt::Key_Backspace);
    // Rows that leave the box empty expect the signal too: Backspace counts as typing even when it
    // deletes nothing.
    QCOMPARE(typedSpy.size(), 1);
}

void TestDateField::pasteIsLimited()
{
    DateField field(QStringLiteral("DT_X"), QStringLiteral("Edit_TopX"));
    QLineEdit *box = field.textBox();
    // insert() validates its result as a paste does; setText() would go past a validator.
    box->insert(QStringLiteral("abc"));
    QVERIFY(box->text().isEmpty());
    box->insert(QStringLiteral("2001-02-03"));
    QCOMPARE(box->text(), QStringLiteral("2001-02-03"));
}

void TestDateField::calendarFillsText()
{
    DateField field(QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"));
    QSignalSpy edited(&field, &DateField::edited);
    field.show();
    QTest::keyClick(field.textBox(), Qt::Key_F4);
    QVERIFY(field.isCalendarVisible());
    // Emitted by hand in place of a choice in the calendar. No event loop runs before the checks,
    // so closing and filling must happen within the signal.
    emit field.calendar()->activated(QDate(2001, 7, 1));
    QVERIFY(!field.isCalendarVisible());
    QCOMPARE(field.text(), QStringLiteral("2001-07-01"));
    QCOMPARE(field.value().toDate(), QDate(2001, 7, 1));
    // One choice gives one edited(), not one for the text and another for the date.
    QCOMPARE(edited.size(), 1);
}

void TestDateField::emptyTextIsNull()
{
    DateField field(QStringLiteral("DT_X"), QStringLiteral("Edit_TopX"));
    QVERIFY(field.isValid());
    QVERIFY(field.value().isNull());
    field.setText(QStringLiteral("2008-13-01"));
    QVERIFY(!field.isValid());
    // Empty and unreadable text both give a null value, so isValid() has to be asked to tell them
    // apart.
    QVERIFY(field.value().isNull());
}

QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"
