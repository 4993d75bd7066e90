/*
 * Reads two databases written by Access with AccessFile and compares table names and row counts
 * with what mdbtools reports for the same files. The same two files are then offered to
 * importLegacyStore as if they were an installation's database, which has to turn them down
 * without changing anything. Both tests take their files from one shared fixture folder and are
 * skipped together if it is absent.
 */
#include "store/Backups.h"
#include "store/legacy/AccessFile.h"
#include "store/legacy/LegacyImport.h"
#include "tests/support/FileDigest.h"
#include "tests/support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Databases written by Access itself: the reader must read them as the independent tools do,
// and the conversion must refuse them, since neither is one of this system's databases.
class TestAccessFixtures : public QObject {
    Q_OBJECT

private:
    static QString fixtureFolder()
    {
        return QDir::cleanPath(qEnvironmentVariable("XXCJ_SOURCE_DIR") + QStringLiteral("/../shared/fixtures/access"));
    }
    // A program that can't start, runs over a minute or exits with an error gives an empty string,
    // which then fails the comparison. Trimming drops the last line break, so "A\nB\n" splits into
    // A and B without an empty third name.
    static QString tool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all tests of the class, not just this function.
        if (!QFileInfo(fixtureFolder()).isDir())
            QSKIP(qPrintable(
                QStringLiteral("%1 is absent: the Access-written fixtures are skipped").arg(fixtureFolder())));
    }

    void readsEveryTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::newRow("Jet 3") << QStringLiteral("nwind.mdb") << int(AccessFormat::Jet3);
        QTest::newRow("ACE") << QStringLiteral("ASampleDatabase.accdb") << int(AccessFormat::Ace);
    }
    void readsEveryTable()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        const QString path = fixtureFolder() + QLatin1Char('/') + file;
        QString error;
        const auto access = AccessFile::open(path, &error);
        QVERIFY2(access, qPrintable(error));
        QCOMPARE(int(access->format()), format);
        const QStringList expected =
            tool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).split(QLatin1Char('\n'));
        QCOMPARE(access->tableNames(), expected);
        for (const QString &table : access->tableNames()) {
            const auto columns = access->columns(table, &error);
            QVERIFY2(columns, qPrintable(error));
            // Binary columns are left out of the reading. The callback counts by position in this
            // list, not by column number: with wanted {0, 2}, value 1 of a row belongs to column
            // 2.
            QList<int> wanted;
            for (qsizetype i = 0; i < columns->size(); ++i) {
                if (columns->at(i).type != AccessType::Binary)
                    wanted.append(int(i));
            }
            qint64 rows = 0;
            qint64 values = 0;
            QVERIFY2(access->readRows(
                         table, wanted,
                         [&](const AccessRow &row) {
                             for (int i = 0; i < wanted.size(); ++i)
                                 values += row.isNull(i) ? 0 : 1;
                             return true;
                         },
                         &rows, &error),
                     qPrintable(error));
            QCOMPARE(QString::number(rows), tool(QStringLiteral("mdb-count"), {path, table}));
            // Catches a reader that counts the rows but finds nothing but nulls in them. Empty
            // tables and tables with only Binary columns have no values to show.
            QVERIFY(rows == 0 || wanted.isEmpty() || values > 0);
        }
    }

    void conversionRefusesThem_data() { readsEveryTable_data(); }
    void conversionRefusesThem()
    {
        QFETCH(QString, file);
        QTemporaryDir appDir;
        // The copy lies where the installation's own store belongs, so source and target of the
        // import are the same path.
        const QString copy = storeFilePath(appDir.path());
        QVERIFY(QFile::copy(fixtureFolder() + QLatin1Char('/') + file, copy));
        const QByteArray before = fileDigest(copy);
        DeploymentSettings settings;
        settings.DatabasePassword = QStringLiteral("Test_Key_1234");
        settings.passwordCost = QuickPasswordCost;
        // Missing tables must be found before anyone is asked for a login, so the callback may not
        // run at all.
        bool asked = false;
        const LegacyImportResult result = importLegacyStore(appDir.path(), copy, settings, [&](const QString &) {
            asked = true;
            return std::nullopt;
        });
        QVERIFY(!result.ok);
        QVERIFY2(result.error.startsWith(QStringLiteral("不是本系统的数据库，缺少数据表：")), qPrintable(result.error));
        for (const QString &table : {QStringLiteral("yhxx"), QStringLiteral("t_jbqk"), QStringLiteral("t_zyzg")})
            QVERIFY2(result.error.contains(table), qPrintable(result.error));
        QVERIFY(!asked);
        // Same bytes and no second entry in the folder: the refusal came before a backup or a new
        // store was left there.
        QCOMPARE(fileDigest(copy), before);
        QCOMPARE(QDir(appDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("LocalRes.dll")});
    }
};

QTEST_GUILESS_MAIN(TestAccessFixtures)
#include "tst_accessfixtures.moc"
