/*
 * Plays the sending office for tests of the receiving side: fills a small store with persons,
 * their records and a photo, and makes real .he packages from it with ExportJob. The constructor
 * prepares the store and the job's context and writes a settings file with the same package key
 * for the receiver. Both write functions end in exportPackage, which waits for the job and finds
 * the file it made. writeIncremental changes the store for good, so a full package written after
 * it contains those changes; a test that needs both has to write the full one first.
 */
#include "tests/receive/support/TestPackages.h"

#include "export/ExportJob.h"
#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

// Goes into the sender's context and into the receiver's settings file, and has to be the same in
// both.
const QString TestPackages::PackageKey = QStringLiteral("pk_0123456789abcdef.xy");
const QString TestPackages::Id1 = QStringLiteral("110101198001010011");
const QString TestPackages::Id2 = QStringLiteral("110101198002020022");
const QString TestPackages::Id3 = QStringLiteral("G12345678");
const QString TestPackages::Id4 = QStringLiteral("110101198004040044");
// This text and the next contain quote, comma, quote, which is also what stands between two quoted
// fields of a comma-separated line. Unescaped, 某大学","某学院 reads as two fields, 某大学 and 某学院.
const QByteArray TestPackages::AmbiguousText = "获奖\",\"一等, 二等";
const QByteArray TestPackages::UnsplittableText = "某大学\",\"某学院";

TestPackages::TestPackages(const QString &dir)
    : m_dir(dir)
{
    const QString appDir = dir + QStringLiteral("/sender");
    QDir().mkpath(appDir + QStringLiteral("/Log"));
    QDir().mkpath(appDir + QStringLiteral("/Photo"));
    QDir().mkpath(dir + QStringLiteral("/out"));
    m_store = makeTestStore(appDir);

    m_ctx.AppDir = appDir;
    // The trailing slash is needed, because exportPackage appends the bare file name to this.
    m_ctx.ExportDir = dir + QStringLiteral("/out/");
    m_ctx.CompressorProgram = QStringLiteral("7za");
    m_ctx.Session = {QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("管理员")};
    m_ctx.deployment.DatabasePassword = QStringLiteral("Test_Key_1234");
    m_ctx.deployment.PackageKey = PackageKey;
    // Only borrowed: m_store stays the owner. The pointer is null if the store could not be made,
    // so the write functions check m_store before they start a job.
    m_ctx.store = m_store.get();
    m_ctx.prompt = &m_prompt;

    // The receiving office's settings: only the package key matters to it.
    m_ini = dir + QStringLiteral("/deployment.ini");
    QFile ini(m_ini);
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("[deployment]\nDatabasePassword=Test_Key_1234\nAdminInitialPassword=abc123def45\n"
                  "AccountOffsetPair=3,7\nZipOffsetPair=5,9\nPackageKey=" +
                  PackageKey.toUtf8() + "\n");
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A constructor cannot return an error; the write functions report the lacking store through
    // why. The settings file exists even then.
    if (!m_store)
        return;

    // The name repeats values of the person's row below, IDCARD, XM and RCLX:
    // 110101198001010011_张三_3.jpg.
    const QString photo = appDir + QStringLiteral("/Photo/") + Id1 + QStringLiteral("_张三_3.jpg");
    QImage image(320, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(photo, "JPEG", 90);

    // RYID is set explicitly so that the record rows further down can refer to persons 1 to 3 by
    // number.
    const QString person = QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, XB, ZPWJ, CSRQ, JG, RCLX, ZT) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, 0)");
    m_store->ExecSql(person, {1, Id1, QStringLiteral("张三"), QStringLiteral("男"), photo, QStringLiteral("1980-01-01"),
                              QStringLiteral("北京 东城"), 3});
    // JG has a comma here and a space in the other two rows, so both separators pass through the
    // export.
    m_store->ExecSql(person, {2, Id2, QStringLiteral("李四"), QStringLiteral("女"), QString(),
                              QStringLiteral("1980-02-02"), QStringLiteral("北京,海淀"), 3});
    m_store->ExecSql(person, {3, Id3, QStringLiteral("王五"), QStringLiteral("男"), QVariant(), QVariant(),
                              QStringLiteral("上海 浦东"), 7});
    m_store->ExecSql(QStringLiteral("insert into t_xxjl (RYID, IDCARD, RCLX, QSRQ, ZZRQ, YX, XL) "
                                    "values (1, ?, 3, '1998-09-01', '2002-07-01', ?, ?)"),
                     {Id1, QStringLiteral("北京大学"), QStringLiteral("本科")});
    m_store->ExecSql(QStringLiteral("insert into t_gzjl (RYID, IDCARD, RCLX, QSRQ, SZDWBM, ZW) "
                                    "values (3, ?, 7, '2010-01-01', ?, ?)"),
                     {Id3, QStringLiteral("某公司"), QStringLiteral("经理")});
    m_store->ExecSql(QStringLiteral("insert into t_yjjs (RYID, IDCARD, RCLX, CONTENT) values (2, ?, 3, ?)"),
                     {Id2, QString::fromUtf8(AmbiguousText)});
    m_store->ExecSql(QStringLiteral("insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, DO, TIME) "
                                    "values (1, ?, 3, 'admin', ?, ?, ?, '2026-03-05 14:30:07')"),
                     {Id1, QStringLiteral("管理员"), QStringLiteral("管理员"), QStringLiteral("录入")});
}

TestPackages::~TestPackages() = default;

// Recognises the new package by comparing the folder before and after. With a.he there before and
// a.he and b.he after, b.he is left and returned; an export that reused an existing name would
// count as no new package.
bool TestPackages::exportPackage(ExportKind kind, QString *path, QString *why)
{
    if (!m_store) {
        *why = QStringLiteral("no sender store");
        return false;
    }
    const QStringList before = QDir(m_ctx.ExportDir).entryList({QStringLiteral("*.he")});
    ExportJob job(m_ctx, [] { return QStringLiteral("(3,7)"); });
    // Agrees at once and leaves the list of ids untouched, so nobody has to choose.
    job.setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    // Connected before run, as the job may finish before run returns. The check for an empty spy
    // below then avoids waiting for a second signal that does not come.
    QSignalSpy finished(&job, &ExportJob::finished);
    job.run(kind);
    if ((finished.isEmpty() && !finished.wait(60000)) || !finished.first().first().toBool()) {
        *why = QStringLiteral("the export failed: %1").arg(m_prompt.texts().join(QLatin1Char(' ')));
        return false;
    }
    QStringList after = QDir(m_ctx.ExportDir).entryList({QStringLiteral("*.he")});
    for (const QString &name : before)
        after.removeAll(name);
    if (after.size() != 1) {
        *why = QStringLiteral("no new package");
        return false;
    }
    *path = m_ctx.ExportDir + after.first();
    return true;
}

bool TestPackages::writeFull(QString *path, QString *why)
{
    return exportPackage(ExportKind::All, path, why);
}

bool TestPackages::writeIncremental(QString *path, QString *why)
{
    if (!m_store) {
        *why = QStringLiteral("no sender store");
        return false;
    }
    // Person 1 is renamed, person 4 is new, and person 2 gets new values together with 4. RYID 4
    // is fixed, so this is meant to run once per object.
    m_store->ExecSql(QStringLiteral("update t_jbqk set XM=? where RYID=1"), {QStringLiteral("张三丰")});
    m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, XB, RCLX, ZT) values (4, ?, ?, ?, 7, 0)"),
                     {Id4, QStringLiteral("赵六"), QStringLiteral("男")});
    m_store->ExecSql(QStringLiteral("update t_jbqk set BYXX=?, ZY=? where RYID in (2, 4)"),
                     {QString::fromUtf8(UnsplittableText), QStringLiteral("某专业")});
    // Marks exactly the persons touched above. Person 3 is neither changed nor marked, which sets
    // this package apart from a full one.
    m_store->MarkChanged(QStringLiteral("RYXX"), 1);
    m_store->MarkChanged(QStringLiteral("RYXX"), 2);
    m_store->MarkChanged(QStringLiteral("RYXX"), 4);
    return exportPackage(ExportKind::Changed, path, why);
}
