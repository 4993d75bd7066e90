/*
 * Checks that gbkLeft() cuts a text to a number of GBK bytes without splitting a character, and
 * that gbkLength() agrees with the limit.
 */
#include "shell/GbkText.h"

#include <QTest>

class TestGbkText : public QObject {
    Q_OBJECT

private slots:
    void leftNeverExceedsTheLimit_data();
    void leftNeverExceedsTheLimit();
};

void TestGbkText::leftNeverExceedsTheLimit_data()
{
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");
    // The letters take one byte each and 中 takes two, so the text fits into 4 exactly, while 3
    // leaves only "ab".
    QTest::newRow("fits") << QStringLiteral("ab中") << 4 << QStringLiteral("ab中");
    QTest::newRow("no half of a Chinese character") << QStringLiteral("ab中") << 3 << QStringLiteral("ab");
    QTest::newRow("lone high surrogate at the end") << (QStringLiteral("ab") + high) << 2 << QStringLiteral("ab");
    // The lone surrogate counts as one byte: it is dropped at a limit of 2 and kept at 3.
    QTest::newRow("lone high surrogate kept when it fits")
        << (QStringLiteral("ab") + high) << 3 << (QStringLiteral("ab") + high);
    QTest::newRow("pair is never split") << (QStringLiteral("a") + high + low) << 1 << QStringLiteral("a");
}

void TestGbkText::leftNeverExceedsTheLimit()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    const QString left = gbkLeft(text, maxBytes);
    QCOMPARE(left, expected);
    QVERIFY(gbkLength(left) <= maxBytes);
}

QTEST_APPLESS_MAIN(TestGbkText)
#include "tst_gbktext.moc"
