/*
 * Checks that LogToPane() adds a stamped line to the file of the day and, when a pane is given, to
 * that pane too. The tests create the Log folder themselves in a temporary directory, because
 * without it a call writes nothing at all. They cover the file's encoding and line ends, the line
 * limit of the pane, and a folder that disappears between two calls.
 */
#include "shell/ActivityLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

class TestActivityLog : public QObject {
    Q_OBJECT

private:
    // On 2026-12-21 this gives Log/Sys20261221.Txt below the given folder; the capital T counts
    // where file names are case-sensitive.
    QString logFile(const QString &appDir) const
    {
        return appDir + QStringLiteral("/Log/Sys") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral(".Txt");
    }

private slots:
    void firstCallCreatesTheDayFileLaterCallsAppend()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Log")));

        // With a null pane the line goes to the file alone.
        LogToPane(dir.path(), QStringLiteral("导出完毕!"), nullptr);
        LogToPane(dir.path(), QStringLiteral("信息已存为：/tmp/x.he"), nullptr);

        QFile file(logFile(dir.path()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // GBK, not UTF-8: "导" is B5 BC in GBK.
        QVERIFY(bytes.contains(QByteArray("\xB5\xBC\xB3\xF6\xCD\xEA\xB1\xCF!\r\n")));
        const QString text = QStringDecoder("GBK").decode(bytes);
        // Anchored at both ends, so the file must hold exactly these two lines, in the order of
        // the calls.
        static const QRegularExpression line(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} 导出完毕!\\r\\n"
                           "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} 信息已存为：/tmp/x.he\\r\\n$"));
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    }

    void paneHoldsAtMostTenThousandLines_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // An empty pane already has one block, which the first line fills, so the count is 1 and
        // not 2.
        QTest::newRow("empty pane") << 0 << 1;
        QTest::newRow("9999 lines get a 10000th") << 9999 << 10000;
        // The full pane is emptied as a whole instead of losing its oldest line, so only the new
        // line remains.
        QTest::newRow("10000 lines are cleared first") << 10000 << 1;
    }

    void paneHoldsAtMostTenThousandLines()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Log")));
        QPlainTextEdit pane;
        QStringList lines;
        for (int i = 0; i < before; ++i)
            lines << QString::number(i);
        pane.setPlainText(lines.join(QLatin1Char('\n')));

        LogToPane(dir.path(), QStringLiteral("开始导出"), &pane);

        QCOMPARE(pane.blockCount(), after);
        const QString last = pane.document()->lastBlock().text();
        // The stamp takes 19 characters and a space follows it, which makes 20; the message has 4.
        QVERIFY2(last.endsWith(QStringLiteral(" 开始导出")) && last.size() == 20 + 4, qPrintable(last));
        // Below the limit the old lines must stay, so the first is still "0".
        if (before < 10000 && before > 0)
            QCOMPARE(pane.document()->firstBlock().text(), QStringLiteral("0"));
    }

    void removedLogFolderMakesCallsSilent()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Log")));
        QPlainTextEdit pane;
        LogToPane(dir.path(), QStringLiteral("一"), &pane);
        QVERIFY(QDir(dir.path() + QStringLiteral("/Log")).removeRecursively());

        LogToPane(dir.path(), QStringLiteral("二"), &pane);

        // The second call leaves the pane alone too, not just the file, and it must not create the
        // folder again.
        QCOMPARE(pane.blockCount(), 1);
        QVERIFY(pane.toPlainText().endsWith(QStringLiteral("一")));
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/Log")));
    }
};

QTEST_MAIN(TestActivityLog)
#include "tst_activitylog.moc"
