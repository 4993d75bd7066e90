/*
 * Checks what start-up recovery does with an export that was cut off. init() opens a fresh store,
 * captures the log in m_pane and fills chgrecord with four rows; each test then sets up files, a
 * package record or a lock and calls finishInterruptedExport(). The outcome is read from three
 * places: the export folder through entries(), the change records through changeRows(), and the
 * log lines in m_pane.
 */
#include "export/ExportJob.h"
#include "export/ExportRecovery.h"
#include "export/package/PackageProof.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/export/PackageFixture.h"
#include "tests/support/StoreFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Base name shared by the work folder, the .zip and the .he package; the leftovers test uses the
// neighbouring stamps ending in 06 and 08 beside it.
const QString Stamp = QStringLiteral("20260305143007");

QStringList entries(const QString &dir)
{
    // Hidden is needed because a partly written package has a name starting with a dot; sorting by
    // name gives the comparisons a fixed order.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

PackageManifest sampleManifest()
{
    PackageManifest manifest;
    // File name and row count for each CSV. They have to agree with
    // packagefixture::sampleContents(), or the proven case would not pass the check.
    manifest.csvRows = {{QStringLiteral("XX8.csv"), 3}, {QStringLiteral("XX16.csv"), 1}};
    manifest.photos = {QStringLiteral("3_110101198001010011.jpg")};
    return manifest;
}

} // namespace

// QObject has to be the first base, because moc requires it when a class inherits from several.
class TestExportRecovery : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void interruptedPackage_data();
    void interruptedPackage();
    void leftoversAreRemoved();
    void anotherProgramsExportIsLeftAlone();

private:
    QList<QPair<QString, qint64>> changeRows();

    std::unique_ptr<ActivityLog> m_log;
    QStringList m_pane;
};

void TestExportRecovery::init()
{
    QVERIFY(openFixture(StoreKind::Fresh, Folder::Installation));
    m_log = std::make_unique<ActivityLog>(m_ctx.AppDir);
    m_pane.clear();
    // The first 20 characters of each logged line are dropped, so expected texts start at the
    // message itself.
    connect(m_log.get(), &ActivityLog::lineLogged, this, [this](const QString &line) { m_pane << line.mid(20); });
    m_ctx.deployment.DatabasePassword = QStringLiteral("Test_Key_1234");
    // Must be the key the fixture builds its packages with, as recovery judges those packages
    // through this context.
    m_ctx.deployment.PackageKey = QString::fromLatin1(packagefixture::Key);
    m_ctx.activityLog = m_log.get();

    // Persons 1 and 2 went with the package; person 2 was saved again meanwhile; person 3 was
    // changed and not exported.
    const QString mark = exportrecovery::pendingChangeMark();
    // The mark stands in the TableName column in place of the real table name, so person 2 has two
    // rows: one marked, one plain.
    for (const auto &[table, key] :
         QList<QPair<QString, int>>{{mark, 1}, {mark, 2}, {QStringLiteral("RYXX"), 2}, {QStringLiteral("RYXX"), 3}})
        QVERIFY(
            m_store->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values (?, ?)"), {table, key}));
}

void TestExportRecovery::cleanup()
{
    // The log was built on the fixture's AppDir, so it goes before the fixture is closed.
    m_log.reset();
    closeFixture();
}

QList<QPair<QString, qint64>> TestExportRecovery::changeRows()
{
    QList<QPair<QString, qint64>> rows;
    // A failed query gives an empty list, which no expectation in these tests accepts, so it
    // cannot pass unnoticed.
    if (const auto set =
            m_store->query(QStringLiteral("select TableName, KeyV from chgrecord order by KeyV, TableName")))
        for (const QVariantList &row : set->rows)
            rows.append({row.value(0).toString(), row.value(1).toLongLong()});
    return rows;
}

void TestExportRecovery::interruptedPackage_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("finished"); // the package stays and its records go
    QTest::addColumn<QString>("pane");  // the start of the pane line; empty: none

    QTest::newRow("package in place and proven") << "proven" << true << "上次导出的数据包已完成：";
    QTest::newRow("cut off while encrypting") << "noPackage" << false << "上次导出未完成（加密未完成）";
    QTest::newRow("package damaged") << "damaged" << false << "上次导出的数据包未通过校验，已删除：";
    QTest::newRow("package lacks a file it was written with")
        << "lacksFile" << false << "上次导出的数据包未通过校验，已删除：";
    QTest::newRow("cut off before encryption: marks only") << "marksOnly" << false << "";
}

// At the next start exactly one of two things holds: a proven package with its change
// records gone, or no package with every change record a plain one again.
void TestExportRecovery::interruptedPackage()
{
    QFETCH(QString, situation);
    QFETCH(bool, finished);
    QFETCH(QString, pane);

    // The package is always built whole first; each situation then spoils the file, the manifest
    // or the record.
    const QString he = packagefixture::build(m_ctx.ExportDir + Stamp, packagefixture::sampleContents());
    QVERIFY(!he.isEmpty());
    PackageManifest manifest = sampleManifest();
    // The manifest now promises a file the intact package does not hold, so only a comparison of
    // contents can reject it.
    if (situation == QLatin1String("lacksFile"))
        manifest.csvRows.insert(QStringLiteral("XX30.csv"), 5);
    if (situation == QLatin1String("damaged")) {
        QFile file(he);
        // Cutting the last 8 bytes leaves a file that exists under the right name but is
        // incomplete.
        QVERIFY(file.resize(file.size() - 8));
    }
    if (situation == QLatin1String("noPackage") || situation == QLatin1String("marksOnly"))
        QVERIFY(QFile::remove(he));
    // With marksOnly neither record nor package exists, so the marks in chgrecord are the only
    // trace of the export.
    if (situation != QLatin1String("marksOnly"))
        QVERIFY(exportrecovery::recordPackage(*m_store, he, manifest));

    exportrecovery::finishInterruptedExport(m_ctx);

    QCOMPARE(m_pane.size(), pane.isEmpty() ? 0 : 1);
    if (!pane.isEmpty())
        QVERIFY2(m_pane.first().startsWith(pane), qPrintable(m_pane.first()));
    if (situation == QLatin1String("proven"))
        QCOMPARE(m_pane.first(), pane + he);
    // The record is gone after every outcome; otherwise the next start would judge the same
    // package again.
    QVERIFY(!exportrecovery::recordedPackage(*m_store));
    if (finished) {
        QCOMPARE(entries(m_ctx.ExportDir), QStringList({Stamp + QStringLiteral(".he")}));
        // The marked rows of persons 1 and 2 are gone. Person 2 keeps the plain row from the later
        // save, so that change still goes out next time.
        QCOMPARE(changeRows(),
                 (QList<QPair<QString, qint64>>{{QStringLiteral("RYXX"), 2}, {QStringLiteral("RYXX"), 3}}));
    } else {
        QCOMPARE(entries(m_ctx.ExportDir), QStringList());
        // Person 1's mark turns plain again, and person 2's mark merges with the plain row already
        // there: four rows become three, without a duplicate.
        QCOMPARE(changeRows(),
                 (QList<QPair<QString, qint64>>{
                     {QStringLiteral("RYXX"), 1}, {QStringLiteral("RYXX"), 2}, {QStringLiteral("RYXX"), 3}}));
    }

    // Done once is done: the next start finds nothing to do.
    m_pane.clear();
    exportrecovery::finishInterruptedExport(m_ctx);
    QCOMPARE(m_pane, QStringList());
}

void TestExportRecovery::leftoversAreRemoved()
{
    const QString out = m_ctx.ExportDir;
    QVERIFY(QDir().mkpath(out + Stamp + QStringLiteral("/DATA")));
    QFile csv(out + Stamp + QStringLiteral("/DATA/XX8.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.close();
    // Names that come close but must survive: a finished package without a record, a 4-digit and a
    // 15-digit .zip where the stamp has 14 digits, and an unrelated file.
    QStringList kept{QStringLiteral("20260305143006.he"), QStringLiteral("2026.zip"), QStringLiteral("notes.txt"),
                     QStringLiteral("202603051430071.zip")};
    QVERIFY(QDir().mkpath(out + QStringLiteral("20260305")));
    kept << QStringLiteral("20260305");
    for (const QString &name :
         kept + QStringList{Stamp + QStringLiteral(".zip"), QStringLiteral(".20260305143008.he.Ab12Cd")}) {
        QFile file(out + name);
        // The 8-digit folder made above is also in the list and cannot be opened as a file, so it
        // is skipped.
        if (!QFileInfo(file).isDir())
            QVERIFY(file.open(QIODevice::WriteOnly));
    }

    exportrecovery::finishInterruptedExport(m_ctx);
    // entries() returns sorted names, so the expected list needs the same order.
    kept.sort();
    QCOMPARE(entries(out), kept);
    // One line names everything removed, in name order with the dot file first. The marks from
    // init() are restored without a line of their own.
    QCOMPARE(m_pane, QStringList({QStringLiteral("已清除中断的导出留下的文件：.20260305143008.he.Ab12Cd、") + Stamp +
                                  QStringLiteral("、") + Stamp + QStringLiteral(".zip")}));
}

// A second copy of the program on the same database is exporting: its marks and its work
// folder are not this program's to undo, and this program does not export meanwhile.
void TestExportRecovery::anotherProgramsExportIsLeftAlone()
{
    QLockFile other(m_store->path() + QStringLiteral(".export-lock"));
    // The lock file lies beside the database, so programs sharing that database meet at the same
    // lock. Holding it here plays the other copy; a timeout of 0 means no waiting.
    QVERIFY(other.tryLock(0));
    QVERIFY(QDir().mkpath(m_ctx.ExportDir + Stamp));

    exportrecovery::finishInterruptedExport(m_ctx);
    QCOMPARE(entries(m_ctx.ExportDir), QStringList({Stamp}));
    // All four rows from init() are still there, marks included; a recovery would have left three.
    QCOMPARE(changeRows().size(), 4);

    ExportJob job(m_ctx, [] { return QStringLiteral("(3)"); });
    QSignalSpy finished(&job, &ExportJob::finished);
    job.run(ExportKind::All);
    // No event loop runs in between, so finished must be emitted before run() returns, even when
    // the export is refused.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_pane, QStringList({QStringLiteral("另一个程序正在导出，请稍候再试！")}));
    QCOMPARE(changeRows().size(), 4);

    // Once it has ended, this program clears up after it.
    other.unlock();
    exportrecovery::finishInterruptedExport(m_ctx);
    QCOMPARE(entries(m_ctx.ExportDir), QStringList());
    // Three rows, because person 2's mark merges into the existing plain row.
    QCOMPARE(changeRows().size(), 3);
}

// Q_OBJECT is used in a .cpp here, so the generated .moc has to be included after the class.
QTEST_MAIN(TestExportRecovery)
#include "tst_exportrecovery.moc"
