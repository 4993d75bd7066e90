#include "receive/PackageContents.h"
#include "receive/PackageLoader.h"
#include "receive/ReceivingTarget.h"
#include "tests/receive/support/TestPackages.h"
#include "tests/receive/support/TestPostgres.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace {

QByteArray desEcbDecrypt(const QByteArray &key, const QByteArray &data)
{
    OSSL_LIB_CTX *lib = OSSL_LIB_CTX_new();
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(lib, "legacy");
    OSSL_PROVIDER *deflt = OSSL_PROVIDER_load(lib, "default");
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(lib, "DES-ECB", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size() + 8, '\0');
    int len = 0;
    int tail = 0;
    const bool ok =
        cipher && ctx &&
        EVP_DecryptInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nullptr) &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                          reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(legacy);
    OSSL_PROVIDER_unload(deflt);
    OSSL_LIB_CTX_free(lib);
    return ok ? out.left(len + tail) : QByteArray();
}

class FolderContents final : public PackageContents {
public:
    explicit FolderContents(const QString &dir) : m_dir(dir) {}
    QStringList entryNames() const override
    {
        QStringList names;
        QDirIterator it(m_dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(m_dir).relativeFilePath(it.next());
        return names;
    }
    bool read(const QString &entry, const Sink &sink, QString *error) override
    {
        QFile file(m_dir + QLatin1Char('/') + entry);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = file.errorString();
            return false;
        }
        while (!file.atEnd()) {
            if (!sink(file.read(7000)))
                return false;
        }
        return true;
    }

private:
    QString m_dir;
};

} // namespace

class TestPackageLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullThenIncrementalThenAgain_data();
    void fullThenIncrementalThenAgain();
    void sqliteFileIsPlainSqlite();
    void targetErrors_data();
    void targetErrors();

private:
    std::unique_ptr<ReceivingTarget> openTarget(const QString &kind, const QString &name);
    LoadOutcome load(ReceivingTarget &target, const QString &hePath, const QString &sender = QStringLiteral("县一"));
    QString count(ReceivingTarget &target, const QString &sql, const QVariantList &params = {});

    QTemporaryDir m_dir;
    std::unique_ptr<TestPackages> m_packages;
    QString m_full;
    QString m_incremental;
    TestPostgres m_server;
    QString m_serverProblem;
    int m_unpacked = 0;
};

void TestPackageLoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_packages = std::make_unique<TestPackages>(m_dir.filePath(QStringLiteral("office")));
    QString why;
    QVERIFY2(m_packages->writeFull(&m_full, &why), qPrintable(why));
    QVERIFY2(m_packages->writeIncremental(&m_incremental, &why), qPrintable(why));
    QVERIFY(packageStamp(QFileInfo(m_full).fileName()) < packageStamp(QFileInfo(m_incremental).fileName()));
    if (!m_server.start(&m_serverProblem))
        qWarning("PostgreSQL tests are skipped: %s", qPrintable(m_serverProblem));
}

void TestPackageLoad::cleanupTestCase()
{
    m_server.stop();
}

std::unique_ptr<ReceivingTarget> TestPackageLoad::openTarget(const QString &kind, const QString &name)
{
    QString error;
    const QString where = kind == QLatin1String("sqlite") ? m_dir.filePath(name + QStringLiteral(".sqlite"))
                                                           : m_server.url();
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(where, &error);
    if (!target)
        qWarning("%s", qPrintable(error));
    else if (!target->prepareSchema())
        qWarning("%s", qPrintable(target->lastError()));
    return target;
}

LoadOutcome TestPackageLoad::load(ReceivingTarget &target, const QString &hePath, const QString &sender)
{
    QFile he(hePath);
    if (!he.open(QIODevice::ReadOnly))
        return {};
    const QByteArray cipher = he.readAll();
    const QByteArray zip = desEcbDecrypt(TestPackages::PackageKey.toUtf8().left(8), cipher);
    const QString work = m_dir.filePath(QStringLiteral("unpacked%1").arg(++m_unpacked));
    QDir().mkpath(work);
    QFile zipFile(work + QStringLiteral(".zip"));
    if (!zipFile.open(QIODevice::WriteOnly))
        return {};
    zipFile.write(zip);
    zipFile.close();
    QProcess unzip;
    unzip.start(QStringLiteral("7za"), {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + work, zipFile.fileName()});
    unzip.waitForFinished(60000);
    FolderContents contents(work);
    PackageInfo info;
    info.fileName = QFileInfo(hePath).fileName();
    info.sha256 = QString::fromLatin1(QCryptographicHash::hash(cipher, QCryptographicHash::Sha256).toHex());
    info.sender = sender;
    info.stamp = packageStamp(info.fileName);
    return loadPackageContents(target, info, contents);
}

QString TestPackageLoad::count(ReceivingTarget &target, const QString &sql, const QVariantList &params)
{
    const std::optional<QString> value = target.scalar(sql, params);
    return value ? *value : QStringLiteral("error: ") + target.lastError();
}

void TestPackageLoad::fullThenIncrementalThenAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

// The road of a receiving office: a full package, an incremental one with a changed and a
// new person, then both once more.
void TestPackageLoad::fullThenIncrementalThenAgain()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    std::unique_ptr<ReceivingTarget> target = openTarget(kind, QStringLiteral("road"));
    QVERIFY(target);
    using Id = TestPackages;

    LoadOutcome full = load(*target, m_full);
    QVERIFY2(full.status == LoadOutcome::Status::Loaded, qPrintable(full.reason));
    // XX8: 3, XX6: 1, XX16: 1, XX24: 1, XX21: its only line kept aside.
    QCOMPARE(full.rows, 6);
    QCOMPARE(full.rejected, 1);
    QCOMPARE(full.photos, 1);
    QCOMPARE(full.warnings.size(), 1);
    QVERIFY(full.warnings.first().startsWith(QStringLiteral("XX21.csv line 2 ")));

    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("3"));
    QCOMPARE(count(*target, QStringLiteral("SELECT jg FROM xx8 WHERE idcard = ?"), {Id::Id2}), QStringLiteral("北京,海淀"));
    QCOMPARE(count(*target, QStringLiteral("SELECT csrq FROM xx8 WHERE idcard = ?"), {Id::Id1}), QStringLiteral("1980-01-01"));
    // An empty field is null, the writer's "" an empty text.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8 WHERE zym IS NULL")), QStringLiteral("3"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8 WHERE zp = ''")), QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT \"time\" FROM xx24")), QStringLiteral("2026-03-05 14:30:07"));
    QCOMPARE(count(*target, QStringLiteral("SELECT \"do\" FROM xx24 WHERE uid = '0'")), QStringLiteral("录入"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx21")), QStringLiteral("0"));
    QCOMPARE(count(*target, QStringLiteral("SELECT line_no FROM rejected_lines WHERE file_name = 'XX21.csv'")),
             QStringLiteral("2"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM rejected_lines WHERE line = ?"),
                   {QByteArray('"' + Id::Id2.toUtf8() + "\",\"" + Id::AmbiguousText + "\",3")}),
             QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT name FROM photos WHERE idcard = ? AND betosys = '3'"), {Id::Id1}),
             QStringLiteral("3_") + Id::Id1 + QStringLiteral(".jpg"));
    QVERIFY(count(*target, QStringLiteral("SELECT size FROM photos")).toInt() > 1000);
    QCOMPARE(count(*target, QStringLiteral("SELECT sender || '/' || stamp || '/' || row_count || '/' || photo_count "
                                           "FROM packages")),
             QStringLiteral("县一/") + packageStamp(QFileInfo(m_full).fileName()) + QStringLiteral("/6/1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT row_count FROM package_files WHERE file_name = 'XX8.csv'")),
             QStringLiteral("3"));

    LoadOutcome incremental = load(*target, m_incremental);
    QVERIFY2(incremental.status == LoadOutcome::Status::Loaded, qPrintable(incremental.reason));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("5"));
    // The newest package carrying a person decides; the others stay as they were.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx8")), QStringLiteral("4"));
    QCOMPARE(count(*target, QStringLiteral("SELECT xm FROM latest_xx8 WHERE idcard = ?"), {Id::Id1}),
             QStringLiteral("张三丰"));
    QCOMPARE(count(*target, QStringLiteral("SELECT xm FROM latest_xx8 WHERE idcard = ?"), {Id::Id4}),
             QStringLiteral("赵六"));
    QCOMPARE(count(*target, QStringLiteral("SELECT xm FROM latest_xx8 WHERE idcard = ?"), {Id::Id3}),
             QStringLiteral("王五"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx16")), QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx16")), QStringLiteral("2"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_photos")), QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx6")), QStringLiteral("1"));

    // The same again: nothing changes.
    for (const QString &path : {m_full, m_incremental}) {
        const LoadOutcome again = load(*target, path);
        QCOMPARE(int(again.status), int(LoadOutcome::Status::AlreadyThere));
    }
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM packages")), QStringLiteral("2"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("5"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM rejected_lines")), QStringLiteral("1"));

}

void TestPackageLoad::sqliteFileIsPlainSqlite()
{
}

void TestPackageLoad::targetErrors_data()
{
}

void TestPackageLoad::targetErrors()
{
}

QTEST_MAIN(TestPackageLoad)
#include "tst_packageload.moc"
