/*
 * Feeds argument lists to parseCommandLine() and namesFileCommand() and checks what comes back: a
 * parsed result, a refusal with an error text, or a plain yes or no. initTestCase() builds one
 * temporary folder for the whole run, and the tests name paths in it with a placeholder that
 * arguments() fills in. Where a slot has a partner ending in _data, Qt Test runs it once for each
 * row of that partner, and QFETCH reads the row's columns by name.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // "@" in an argument stands for the temporary folder.
    QStringList arguments(const QStringList &args) const
    {
        // The list starts with a program name, as QCoreApplication::arguments() does, so the
        // options under test begin at index 1.
        QStringList result{QStringLiteral("xxcj")};
        // Taken by value, because QString::replace() changes the string in place and args is
        // const. "--app-dir=@/user/" shows that the placeholder may stand in the middle of an
        // argument.
        for (QString arg : args)
            result << arg.replace(QLatin1Char('@'), m_dir.path());
        return result;
    }

private slots:
    void initTestCase()
    {
        // When a check fails in initTestCase(), Qt Test runs none of the test slots, so they can
        // rely on the folders made here.
        QVERIFY(m_dir.isValid());
        // mkpath() makes the parent folder own as well, which the row with '..' passes through.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("own/app")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("user")));
        // An empty file is enough: the row that names it needs a path that exists without being a
        // folder.
        QFile file(m_dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("appDir"); // empty: the arguments are refused
        QTest::addColumn<bool>("checkStart");

        // The expected folders carry the placeholder too, because the rows are written without the
        // temporary path; options() fills it in before it compares.
        QTest::newRow("none: the program's own folder") << QStringList() << QStringLiteral("@/own/app") << false;
        QTest::newRow("installation folder given")
            << QStringList{QStringLiteral("--app-dir"), QStringLiteral("@/user")} << QStringLiteral("@/user") << false;
        // Folders are compared as strings, so "@/user/" has to come back as "@/user", and
        // "@/own/../user" in the next row likewise.
        QTest::newRow("given with '=' and a trailing separator")
            << QStringList{QStringLiteral("--app-dir=@/user/")} << QStringLiteral("@/user") << false;
        QTest::newRow("given as a path with '..'")
            << QStringList{QStringLiteral("--app-dir"), QStringLiteral("@/own/../user")} << QStringLiteral("@/user")
            << false;
        QTest::newRow("start-up check") << QStringList{QStringLiteral("--check-start"), QStringLiteral("--app-dir"),
                                                       QStringLiteral("@/user")}
                                        << QStringLiteral("@/user") << true;
        // Nothing creates "nowhere". In the refused rows the last column is a filler, since
        // options() returns before it looks at checkStart.
        QTest::newRow("missing folder") << QStringList{QStringLiteral("--app-dir"), QStringLiteral("@/nowhere")}
                                        << QString() << false;
        QTest::newRow("a file, not a folder")
            << QStringList{QStringLiteral("--app-dir"), QStringLiteral("@/plain-file")} << QString() << false;
        // An empty value and, in the next row, no value at all are both refused; neither may fall
        // back to the program's own folder, which exists here.
        QTest::newRow("empty folder name") << QStringList{QStringLiteral("--app-dir=")} << QString() << false;
        QTest::newRow("folder option without its value")
            << QStringList{QStringLiteral("--app-dir")} << QString() << false;
        // This is the beginning of --restore-backup, so the row also shows that a shortened option
        // name is not accepted.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--restore")} << QString() << false;
        // The folder exists, so the refusal is due to the argument standing there without an
        // option.
        QTest::newRow("stray argument") << QStringList{QStringLiteral("@/user")} << QString() << false;
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, appDir);
        QFETCH(bool, checkStart);
        QString error;
        // The second argument is the folder used when --app-dir is not given, which is what the
        // first row expects back.
        const auto parsed = parseCommandLine(arguments(args), m_dir.path() + QStringLiteral("/own/app"), &error);
        if (appDir.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY(!error.isEmpty());
            // There is no result to look into after a refusal, so the checks below must not be
            // reached.
            return;
        }
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->appDir, QString(appDir).replace(QLatin1Char('@'), m_dir.path()));
        QCOMPARE(parsed->checkStart, checkStart);
        QVERIFY(!parsed->helpRequested);
    }

    void helpNamesEveryOption()
    {
        QString error;
        // The default folder "/nowhere" does not keep the help from being answered.
        const auto parsed = parseCommandLine(arguments({QStringLiteral("--help")}), QStringLiteral("/nowhere"), &error);
        QVERIFY(parsed);
        QVERIFY(parsed->helpRequested);
        QVERIFY(parsed->helpText.contains(QLatin1String("--app-dir <folder>")));
        QVERIFY(parsed->helpText.contains(QLatin1String("--check-start")));
        QVERIFY(parsed->helpText.contains(QLatin1String("--restore-backup <file>")));
        QVERIFY(parsed->helpText.contains(QLatin1String("--import-legacy <file>")));
    }

    void restoreBackupTakesItsFile()
    {
        QString error;
        // With "/nowhere" as the default, the folder has to come from --app-dir. Nobody creates
        // copy.dll, so the parser takes the file's path without asking whether it exists.
        auto parsed = parseCommandLine(arguments({QStringLiteral("--restore-backup"), QStringLiteral("@/user/copy.dll"),
                                                  QStringLiteral("--app-dir"), QStringLiteral("@/user")}),
                                       QStringLiteral("/nowhere"), &error);
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->restoreBackup, m_dir.path() + QStringLiteral("/user/copy.dll"));
        QCOMPARE(parsed->appDir, m_dir.path() + QStringLiteral("/user"));
        // Without the option the field stays empty, so an empty path means that no restore was
        // asked for.
        parsed = parseCommandLine(arguments({}), m_dir.path() + QStringLiteral("/own/app"), &error);
        QVERIFY(parsed && parsed->restoreBackup.isEmpty());
        // The option stands last with no file after it; the default folder exists, so that cannot
        // be the reason for the refusal.
        QVERIFY(!parseCommandLine(arguments({QStringLiteral("--restore-backup")}), m_dir.path(), &error));
        parsed = parseCommandLine(arguments({QStringLiteral("--import-legacy=@/user/old.mdb"), QStringLiteral("--app-dir"),
                                             QStringLiteral("@/user")}),
                                  QStringLiteral("/nowhere"), &error);
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->importLegacy, m_dir.path() + QStringLiteral("/user/old.mdb"));
    }

    // The commands on files are told before Qt starts, so that they run without a display.
    void fileCommandsAreToldBeforeParsing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("fileCommand");
        QTest::newRow("none") << QStringList{QStringLiteral("--check-start")} << false;
        // The name a.dll leads nowhere: the answer depends on the arguments alone, not on the
        // disk.
        QTest::newRow("restore") << QStringList{QStringLiteral("--restore-backup"), QStringLiteral("a.dll")} << true;
        QTest::newRow("import, joined") << QStringList{QStringLiteral("--import-legacy=a.mdb")} << true;
        // Here the second string is the value of --app-dir, so merely searching the list for the
        // option's name would give the wrong answer.
        QTest::newRow("a folder named like one")
            << QStringList{QStringLiteral("--app-dir"), QStringLiteral("--import-legacy")} << false;
        // A bare "--" ends the options, so what follows it is an ordinary argument even if it
        // looks like one.
        QTest::newRow("after --") << QStringList{QStringLiteral("--"), QStringLiteral("--import-legacy")} << false;
    }
    void fileCommandsAreToldBeforeParsing()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, fileCommand);
        QCOMPARE(namesFileCommand(QStringList{QStringLiteral("xxcj")} + args), fileCommand);
    }

    // The launcher's failed first start, handed over whole (lines, a path with blanks) for its box.
    void reportFailureTakesTheText()
    {
        QString error;
        // Line break and blank sit inside one list entry, and the text has to come back character
        // for character.
        const QString text = QStringLiteral("首次启动失败，未能建立安装文件夹。\n部署设置 [deployment] 缺少 PackageKey：/etc/xxcj/my settings.ini");
        const auto parsed = parseCommandLine(arguments({QStringLiteral("--report-failure"), text}),
                                             m_dir.path() + QStringLiteral("/own/app"), &error);
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(parsed->reportFailure, text);
        QVERIFY(!parseCommandLine(arguments({QStringLiteral("--report-failure")}), m_dir.path(), &error));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display. The moc
// include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
