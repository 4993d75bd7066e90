/*
 * Converts Access databases into stores with importLegacyStore and checks both outcomes: a
 * finished store with its report and the original kept, or a refusal that leaves the folder as it
 * was. The databases are written by the tests themselves, mostly from legacyFixture, and the main
 * case proves the source with mdbtools before converting it. All tests share one installation
 * folder and one set of settings, so each test empties and refills the folder before its import.
 * main prepares a private mount namespace before the test object exists, which only the disk-full
 * case needs.
 */
#include "store/Backups.h"
#include "store/Passwords.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/legacy/AccessFile.h"
#include "store/legacy/LegacyImport.h"
#include "tests/support/FileDigest.h"
#include "tests/support/LegacyDatabase.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set once by main before the tests run; while it is false, fullDisk is skipped rather than
// mounting where others could see it.
bool g_ownMounts = false;

// Sorted by name, so results can be compared with fixed lists. A folder that doesn't exist gives
// an empty list, which verifyUntouched relies on for the backup folder.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// mdb-export's CSV: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" becomes a"b. The extra step
            // over the second quote keeps it from being taken as the end of the field.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += text.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            // The break ends both the field and the row, and only here does a row enter the
            // result, so output ending in a line break adds no empty row.
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

// What the store should hold for a value the fixture wrote.
QVariant storedForm(const QVariant &value, const ColumnDef &column)
{
    // A Boolean column has no null in the store: a missing value becomes 0. Null stays null for
    // every other kind.
    if (value.isNull())
        return column.kind == ColumnKind::Boolean ? QVariant(qlonglong(0)) : QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return qlonglong(value.toLongLong());
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        // Only a Date column sheds a midnight time: 2009-05-01 00:00:00 becomes 2009-05-01, while
        // 08:30 on that day keeps its time. Other kinds keep the time even at midnight.
        if (column.kind == ColumnKind::Date && when.time() == QTime(0, 0))
            return when.date().toString(u"yyyy-MM-dd"_s);
        return when.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    default:
        return value.toString();
    }
}

// Turns a stored value back into the text mdb-export prints, which gives a time with every date;
// the ten characters of yyyy-MM-dd therefore get midnight appended. Null and empty text both
// become an empty field here, so nulls need a check of their own.
QString csvForm(const QVariant &stored, const ColumnDef &column)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    if (column.kind == ColumnKind::Date && text.size() == 10)
        return text + u" 00:00:00"_s;
    return text;
}

} // namespace

class TestLegacyImport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_appDir;
    DeploymentSettings m_settings;

    // The Access file and the store made from it share this path. After a successful import it
    // names the store, so whatever is needed from the Access file must be read before.
    QString accessPath() const { return storeFilePath(m_appDir); }

    // A fresh installation folder whose LocalRes.dll is the fixture, written with password.
    void writeFixture(const QString &password)
    {
        // Also succeeds when the folder doesn't exist yet, as for the first test that runs.
        QVERIFY(QDir(m_appDir).removeRecursively());
        QVERIFY(QDir().mkpath(m_appDir));
        QString error;
        QVERIFY2(writeLegacyDatabase(accessPath(), password, legacyFixture(m_settings), &error), qPrintable(error));
    }

    // The output is left untrimmed because spaces and line breaks can be part of exported values.
    // Failure, crash or timeout gives an empty string, which callers have to reject or compare.
    QString tool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Nothing of a failed conversion is left: the Access file as it was, no store, no copy.
    void verifyUntouched(const QByteArray &before)
    {
        QCOMPARE(fileDigest(accessPath()), before);
        QVERIFY(accessFileFormat(accessPath()).has_value());
        // A backup folder may have been created on the way, but then it must be empty, as the last
        // check asks. Anything else beside LocalRes.dll, such as a half-written store, fails here.
        QCOMPARE(entries(m_appDir),
                 QStringList{u"LocalRes.dll"_s} +
                     (QFileInfo::exists(backupFolder(m_appDir)) ? QStringList{u"Backup"_s} : QStringList{}));
        QCOMPARE(entries(backupFolder(m_appDir)), QStringList());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_appDir = m_dir.filePath(u"app"_s);
        // The tests run with the deployment's own settings, read from the source tree that
        // XXCJ_SOURCE_DIR names; only the password cost is replaced, to keep hashing quick.
        const auto settings =
            DeploymentSettings::load(qEnvironmentVariable("XXCJ_SOURCE_DIR") + u"/deploy/deployment.ini"_s);
        QVERIFY(settings);
        m_settings = *settings;
        m_settings.passwordCost = QuickPasswordCost;
    }

    // The fixture, proven with mdbtools first, converts row for row: every value as the
    // fixture wrote it and as mdb-export reads it, the passwords as hashes that still log in.
    void convertsEveryRow()
    {
        writeFixture(m_settings.DatabasePassword);
        // Taken before the import, since the kept original is compared with it once this path
        // holds the store.
        const QByteArray before = fileDigest(accessPath());
        QCOMPARE(tool(u"mdb-tables"_s, {u"-1"_s, accessPath()}).split(u'\n', Qt::SkipEmptyParts), QStringList([] {
                     QStringList names;
                     for (const TableDef &table : schemaTables())
                         names.append(table.name);
                     return names;
                 }()));
        QVERIFY(tool(u"mdb-schema"_s, {accessPath()}).contains(u"CREATE TABLE [t_jbqk]"_s));
        QCOMPARE(accessDatabasePassword(accessPath()), m_settings.DatabasePassword);
        QMap<QString, QString> exported;
        for (const TableDef &table : schemaTables()) {
            // Exported now, while the path still holds the Access file. The two format options
            // make dates with and without a time come out alike, as csvForm expects.
            exported[table.name] = tool(u"mdb-export"_s, {u"-D"_s, u"%Y-%m-%d %H:%M:%S"_s, u"-T"_s,
                                                          u"%Y-%m-%d %H:%M:%S"_s, accessPath(), table.name});
            QVERIFY2(!exported[table.name].isEmpty(), qPrintable(table.name));
        }

        const LegacyImportResult result = importLegacyStore(m_appDir, accessPath(), m_settings);
        QVERIFY2(result.ok, qPrintable(result.error));

        // The original, byte for byte and owner-only, with the report beside it.
        const LegacyImportReport &report = result.report;
        QVERIFY(report.keptAs.startsWith(backupFolder(m_appDir) + u"/LocalRes-access-"_s));
        QVERIFY(report.keptAs.endsWith(u".mdb"_s));
        QCOMPARE(fileDigest(report.keptAs), before);
        // Clears the owner's read and write bits and expects nothing to remain, so any right for
        // group or others, or to execute, fails. Qt reports the owner's rights under both Owner
        // and User, hence four flags.
        QCOMPARE(QFileInfo(report.keptAs).permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QFile reportFile(report.reportFile);
        QVERIFY(reportFile.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(reportFile.readAll()).split(u'\n', Qt::SkipEmptyParts), report.lines());
        QVERIFY(!QFileInfo::exists(legacyImportTemporary(m_appDir)));

        const auto store = Store::open(accessPath(), m_settings.DatabasePassword);
        QVERIFY(store);
        const QList<LegacyTable> fixture = legacyFixture(m_settings);
        // The login codes with the passwords the fixture gave them. The store holds only hashes,
        // so these are what the login check below needs.
        const QMap<QString, QString> plain = {{u"admin"_s, m_settings.AdminInitialPassword},
                                              {u"wang.li"_s, u"wl2009pass"_s}};
        for (const LegacyTable &expected : fixture) {
            const TableDef &table = *schemaTable(expected.name);
            // The rowid order is the order of writing, which lets row r be compared with row r of
            // the fixture and of the CSV.
            const auto rows = store->query(u"select * from \"%1\" order by rowid"_s.arg(table.name));
            QVERIFY(rows);
            QCOMPARE(rows->rows.size(), expected.rows.size());
            const QList<QStringList> csv = parseCsv(exported.value(table.name));
            // One more than the fixture's rows, for the header line that mdb-export puts first;
            // that is also why row r is compared with CSV row r + 1.
            QCOMPARE(csv.size(), expected.rows.size() + 1);
            QCOMPARE(csv.first(), rows->columns);
            const int passwd = rows->indexOf(u"Passwd"_s);
            for (qsizetype r = 0; r < rows->rows.size(); ++r) {
                const QVariantList &got = rows->rows.at(r);
                for (qsizetype c = 0; c < table.columns.size(); ++c) {
                    const QString where = u"%1 row %2 %3"_s.arg(table.name).arg(r + 1).arg(table.columns.at(c).name);
                    // A hash can't be compared with the fixture's text, so it has to be a hash and
                    // accept the account's password, found by the login code in column 0. The
                    // comparisons below are skipped, as both sides there hold the plain password.
                    if (c == passwd) {
                        const QString hash = got.at(c).toString();
                        QVERIFY2(isPasswordHash(hash), qPrintable(where));
                        QVERIFY2(VerifyPassword(plain.value(got.at(0).toString()), hash, m_settings),
                                 qPrintable(where));
                        continue;
                    }
                    const QVariant want = storedForm(expected.rows.at(r).at(c), table.columns.at(c));
                    // Null and empty text give the same string, so the text comparison that
                    // follows would not notice one turned into the other.
                    QVERIFY2(got.at(c).isNull() == want.isNull(), qPrintable(where));
                    QVERIFY2(got.at(c).toString() == want.toString(),
                             qPrintable(where + u": "_s + got.at(c).toString().left(60) + u" != "_s +
                                        want.toString().left(60)));
                    QVERIFY2(csv.at(r + 1).at(c) == csvForm(got.at(c), table.columns.at(c)),
                             qPrintable(where + u" (mdb-export)"_s));
                }
            }
            const auto tableReport = std::find_if(report.tables.cbegin(), report.tables.cend(),
                                                  [&](const LegacyTableReport &t) { return t.name == table.name; });
            QVERIFY(tableReport != report.tables.cend());
            QCOMPARE(tableReport->read, qint64(expected.rows.size()));
            QCOMPARE(tableReport->written, qint64(expected.rows.size()));
        }
        QCOMPARE(report.accountsConverted, 2);
        // The counter goes on from the file's, so no new person takes an old number.
        QCOMPARE(store->NextPersonId(), 8);
        // The folder has no Photo folder in this case, so both photos the fixture refers to count
        // as missing; findsPhotosOfTheInstallation adds one of them and expects one of each.
        QCOMPARE(report.photosFound, 0);
        QCOMPARE(report.photosMissing.size(), 2);
        QVERIFY(report.lines().contains(u"数据表 t_jbqk：读出 3 行，写入 3 行"_s));
        QVERIFY(report.lines().contains(u"原Access文件保留为："_s + report.keptAs));
    }

    // A memo longer than Access lets anyone type (a program may write one) comes over whole.
    void keepsAVeryLongMemo()
    {
        QList<LegacyTable> tables = legacyFixture(m_settings);
        // 100004 characters, or about 200000 bytes in UTF-16, so the memo can't fit in one
        // 4096-byte page. The different ending shows up a text that was cut or lost its last
        // piece.
        const QString memo = QString(100000, QChar(0x7814)) + u"。end"_s;
        for (LegacyTable &table : tables) {
            if (table.name == u"t_yjjs"_s)
                table.rows.first()[4] = memo;
        }
        QVERIFY(QDir(m_appDir).removeRecursively());
        QVERIFY(QDir().mkpath(m_appDir));
        QString error;
        QVERIFY2(writeLegacyDatabase(accessPath(), m_settings.DatabasePassword, tables, &error), qPrintable(error));
        const LegacyImportResult result = importLegacyStore(m_appDir, accessPath(), m_settings);
        QVERIFY2(result.ok, qPrintable(result.error));
        const auto store = Store::open(accessPath(), m_settings.DatabasePassword);
        QVERIFY(store);
        QCOMPARE(store->SqlScalar(u"select CONTENT from t_yjjs where SerialID=1"_s), memo);
    }

    // A photo the moved-installation rule finds in this installation's Photo folder is found.
    void findsPhotosOfTheInstallation()
    {
        writeFixture(m_settings.DatabasePassword);
        QVERIFY(QDir().mkpath(m_appDir + u"/Photo"_s));
        QFile photo(m_appDir + u"/Photo/110101198001010015_欧阳明月_3.jpg"_s);
        QVERIFY(photo.open(QIODevice::WriteOnly));
        // An empty file is enough, since the import only has to find it, not to read a picture.
        photo.close();
        const LegacyImportResult result = importLegacyStore(m_appDir, accessPath(), m_settings);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.report.photosFound, 1);
        // The missing photo is reported with the person's number and name and the path as the old
        // database has it, not the place searched in this installation.
        QCOMPARE(result.report.photosMissing,
                 QStringList{u"7 李娜：C:\\Program Files\\信息采集\\Photo\\44030119900228002X_李娜_11.jpg"_s});
    }

    // Refusals leave the Access file as it was and nothing beside it.
    void refusesAndLeavesTheFile_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("loginCode");
        QTest::addColumn<QString>("loginPassword");
        // How the file is damaged after writing: -1 leaves it whole, a positive number is the new
        // size in bytes, and -2 takes off the last two pages.
        QTest::addColumn<qint64>("cutTo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password, no login") << u"Other_Key_001"_s << QString() << QString() << qint64(-1)
                                                  << u"数据库密码与本程序的设置（DatabasePassword）不符，未转换。"_s;
        QTest::newRow("wrong password, wrong login") << u"Other_Key_001"_s << u"admin"_s << u"guess"_s << qint64(-1)
                                                     << u"帐户、密码不对或该帐户没有用户管理权限"_s;
        // Both halves of this login are valid, but for different accounts, so the password must be
        // checked against the account named. The file has no password at all, and a login is asked
        // for all the same.
        QTest::newRow("no password, another account's password")
            << QString() << u"wang.li"_s << m_settings.AdminInitialPassword << qint64(-1)
            << u"帐户、密码不对或该帐户没有用户管理权限"_s;
        // 3 * 4096 + 100 is 12388 bytes, which ends 100 bytes into the fourth page.
        QTest::newRow("truncated mid-page")
            << QString() << QString() << QString() << qint64(3 * 4096 + 100) << u"文件不完整"_s;
        QTest::newRow("truncated at a page") << QString() << QString() << QString() << qint64(-2) << u"文件不完整"_s;
    }
    void refusesAndLeavesTheFile()
    {
        QFETCH(QString, password);
        QFETCH(QString, loginCode);
        QFETCH(QString, loginPassword);
        QFETCH(qint64, cutTo);
        QFETCH(QString, reason);
        // An empty password has two meanings in the table. For a file to be cut it stands for the
        // right password, so that only the missing pages can cause the refusal; for a whole file
        // it means written without one.
        writeFixture(password.isEmpty() && cutTo != -1 ? m_settings.DatabasePassword : password);
        if (cutTo != -1) {
            QFile file(accessPath());
            // At a page boundary: the last pages of the file are gone.
            QVERIFY(file.resize(cutTo > 0 ? cutTo : (file.size() / 4096 - 2) * 4096));
        }
        const QByteArray before = fileDigest(accessPath());
        int asked = 0;
        const LegacyImportResult result =
            importLegacyStore(m_appDir, accessPath(), m_settings, [&](const QString &) -> std::optional<LegacyLogin> {
                ++asked;
                if (loginCode.isEmpty())
                    return std::nullopt;
                return LegacyLogin{loginCode, loginPassword};
            });
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        // A whole file leads to exactly one question, with no second try after a wrong login. A
        // cut file is refused before anyone is asked.
        QCOMPARE(asked, cutTo == -1 ? 1 : 0);
        verifyUntouched(before);
    }

    // A file keyed otherwise converts when an account of it holding 用户管理 logs in.
    void ownerLoginConfirms()
    {
        writeFixture(u"Other_Key_001"_s);
        // The code is given in capitals although the fixture's account is admin, so the account is
        // found regardless of case.
        const LegacyImportResult result = importLegacyStore(m_appDir, accessPath(), m_settings, [&](const QString &) {
            return std::optional<LegacyLogin>(LegacyLogin{u"ADMIN"_s, m_settings.AdminInitialPassword});
        });
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.report.ownerByLogin);
        // The new store takes the password from the settings, not the one the Access file was
        // written with.
        QVERIFY(Store::open(accessPath(), m_settings.DatabasePassword));
    }

    // Columns and tables the schema does not know are reported and left out; a column the
    // file lacks takes the schema's default.
    void reportsWhatDoesNotFit()
    {
        QVERIFY(QDir(m_appDir).removeRecursively());
        QVERIFY(QDir().mkpath(m_appDir));
        JetWriter jet;
        jet.setPassword(m_settings.DatabasePassword);
        QVERIFY(jet.open(accessPath()));
        int persons = -1;
        for (const TableDef &table : schemaTables()) {
            QList<JetWriter::Column> columns = legacyColumns(table);
            if (table.name == u"t_jbqk"_s) {
                // The file's t_jbqk lacks two columns the schema has and gains one it doesn't
                // know, while t_zyzg is not written at all. One import thus meets every kind of
                // mismatch the report names.
                columns.removeIf([](const JetWriter::Column &c) { return c.name == u"ZT"_s || c.name == u"SSDQ"_s; });
                columns.append({u"OLDNOTE"_s, JetWriter::Type::Text, 20});
                persons = jet.addTable(table.name, columns);
                QVERIFY(persons >= 0);
            } else if (table.name != u"t_zyzg"_s) {
                QVERIFY(jet.addTable(table.name, columns) >= 0);
            }
        }
        QVERIFY(jet.addTable(u"t_oldstuff"_s, {{u"A"_s, JetWriter::Type::Long}}) >= 0);
        // Two columns fewer and one more make one less than the schema has. Values not set stay
        // null, and last() is OLDNOTE because it was appended at the end.
        QVariantList person(schemaTable(u"t_jbqk"_s)->columns.size() - 1);
        person[0] = 1;
        person[1] = u"110101198001010015"_s;
        person.last() = u"旧备注"_s;
        QVERIFY(jet.addRow(persons, person));
        QVERIFY2(jet.finish(), qPrintable(jet.errorString()));

        const LegacyImportResult result = importLegacyStore(m_appDir, accessPath(), m_settings);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.report.droppedTables, QStringList{u"t_oldstuff"_s});
        for (const LegacyTableReport &table : result.report.tables) {
            if (table.name == u"t_jbqk"_s) {
                QCOMPARE(table.defaultedColumns, (QStringList{u"ZT"_s, u"SSDQ"_s}));
                QCOMPARE(table.droppedColumns, QStringList{u"OLDNOTE"_s});
            }
            // A table absent from the file still has its entry in the report, and the flag must be
            // set for that table alone.
            QCOMPARE(table.missingInFile, table.name == u"t_zyzg"_s);
        }
        const auto store = Store::open(accessPath(), m_settings.DatabasePassword);
        QVERIFY(store);
        QCOMPARE(store->SqlScalar(u"select ZT from t_jbqk where RYID=1"_s), u"0"_s);
        // The table exists in the new store with no rows, though the file had nothing to make it
        // from.
        QCOMPARE(store->SqlScalar(u"select count(*) from t_zyzg"_s), u"0"_s);
    }

    // A file from elsewhere replaces an installation's empty store (kept as a backup first),
    // never one that holds persons; the file itself stays where it is.
    void replacesOnlyAnEmptyStore_data()
    {
        QTest::addColumn<bool>("withPerson");
        QTest::newRow("empty store") << false;
        QTest::newRow("store with a person") << true;
    }
    void replacesOnlyAnEmptyStore()
    {
        QFETCH(bool, withPerson);
        QVERIFY(QDir(m_appDir).removeRecursively());
        QVERIFY(QDir().mkpath(m_appDir));
        {
            // The inner scope ends the store's life before the digest is taken, so the bytes
            // compared later are those of a closed file.
            auto store = makeTestStore(m_appDir, m_settings.DatabasePassword);
            QVERIFY(store);
            if (withPerson)
                QVERIFY(store->ExecSql(u"insert into t_jbqk (RYID, XM, RCLX) values (1, '张三', 3)"_s));
        }
        const QByteArray storeBefore = fileDigest(accessPath());
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath(u"old.mdb"_s);
        QString error;
        QVERIFY2(writeLegacyDatabase(source, m_settings.DatabasePassword, legacyFixture(m_settings), &error),
                 qPrintable(error));
        const QByteArray sourceBefore = fileDigest(source);
        const LegacyImportResult result = importLegacyStore(m_appDir, source, m_settings);
        // Checked for both cases: unlike the file in the installation folder, a source from
        // elsewhere is only read, whether the import succeeds or not.
        QCOMPARE(fileDigest(source), sourceBefore);
        if (withPerson) {
            QVERIFY(!result.ok);
            QVERIFY2(result.error.contains(u"已有人员信息"_s), qPrintable(result.error));
            QCOMPARE(fileDigest(accessPath()), storeBefore);
            return;
        }
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(fileDigest(result.report.replacedStoreKeptAs).isEmpty(), false);
        // An empty text means no complaint, so the replaced store was kept as a backup that opens
        // with the current password.
        QCOMPARE(checkStoreFile(result.report.replacedStoreKeptAs, m_settings.DatabasePassword), QString());
        QCOMPARE(fileDigest(result.report.keptAs), sourceBefore);
        const auto store = Store::open(accessPath(), m_settings.DatabasePassword);
        QVERIFY(store);
        // The three persons of the fixture, so the store now in place is the converted one and not
        // the empty one.
        QCOMPARE(store->SqlScalar(u"select count(*) from t_jbqk"_s), u"3"_s);
    }

    // A full disk ends the conversion with the system's reason and nothing half-written.
    void fullDisk()
    {
        if (!g_ownMounts)
            QSKIP("no private mount namespace here, so no small file system to fill");
        // The source is written outside the installation folder because its size decides how large
        // the file system mounted there will be.
        QTemporaryDir scratch;
        QString error;
        const QString source = scratch.filePath(u"LocalRes.dll"_s);
        QVERIFY2(writeLegacyDatabase(source, m_settings.DatabasePassword, legacyFixture(m_settings), &error),
                 qPrintable(error));
        const qint64 size = QFileInfo(source).size();
        QVERIFY(QDir(m_appDir).removeRecursively());
        QVERIFY(QDir().mkpath(m_appDir));
        // Room for the Access file and a little more, not for the store beside it.
        const QByteArray options = "size=" + QByteArray::number(size + 64 * 1024) + ",mode=0700";
        QVERIFY(::mount("tmpfs", QFile::encodeName(m_appDir).constData(), "tmpfs", 0, options.constData()) == 0);
        // A failing check returns from the test at once, so the unmounting is left to a destructor
        // that runs on every way out. It is created only after the mount succeeded; left mounted,
        // the folder could not be removed by later tests.
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount(path.constData()); }
        } unmount{QFile::encodeName(m_appDir)};
        QVERIFY(QFile::copy(source, accessPath()));
        const QByteArray before = fileDigest(accessPath());
        const LegacyImportResult result = importLegacyStore(m_appDir, accessPath(), m_settings);
        QVERIFY(!result.ok);
        // The shortage may be reported by the database or by the system, depending on which write
        // hits it first, so either wording is accepted.
        QVERIFY2(result.error.contains(u"full"_s) || result.error.contains(u"No space"_s), qPrintable(result.error));
        verifyUntouched(before);
    }
};

// Written out instead of using a QTEST macro because the namespace has to come before
// QCoreApplication. Where the system refuses it, for want of privileges for instance, the flag
// stays false and the other tests still run. Making the mounts private as well keeps what fullDisk
// mounts from spreading to the namespace this process came from.
int main(int argc, char *argv[])
{
    // A mount namespace of our own, taken before any thread starts: the disk-full case mounts
    // a tiny file system there and nowhere else.
    g_ownMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication app(argc, argv);
    TestLegacyImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_legacyimport.moc"
