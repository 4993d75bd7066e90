/*
 * Checks that the export folder, compressor and zip password are kept as single rows of the config
 * table, and when the default folder is made. Each test works on a new store in a temporary folder
 * and reads back through the same settings object. Row counts are taken straight from the table,
 * since the getters could hide a duplicate.
 */
#include "store/ExportSettings.h"
#include "store/Store.h"
#include "tests/support/TestStore.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestExportSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setInsertsThenUpdates();
    void defaultFolderIsMadeOnlyWhenMissing();

private:
    // A result of 1 after several writes shows that the setting was updated and not inserted
    // again.
    int rows(const QString &name) const
    {
        return m_store->SqlScalar(QStringLiteral("select count(*) from config where ConfigName=?"), {name}).toInt();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
};

void TestExportSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = makeTestStore(m_dir->path());
    QVERIFY(m_store);
}

void TestExportSettings::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

void TestExportSettings::setInsertsThenUpdates()
{
    ExportSettings settings(*m_store);
    QCOMPARE(settings.storedFolder(), QString());
    QCOMPARE(settings.storedCompressor(), QString());
    // An unset password reads as a null value, whereas the two text settings above read as empty
    // strings.
    QVERIFY(settings.storedZipPassword().isNull());

    // The length is given because the first byte is zero and would end a C string. The bytes 0xff
    // and 0x80 are not valid UTF-8, so the password survives only if it is stored as bytes, not as
    // text.
    const QByteArray scrambled("\0\xff\x80z", 4);
    // The first pass finds no rows and inserts them, the second has to replace their values.
    for (const QString &value : {QStringLiteral("/first/"), QStringLiteral("/second/")}) {
        QVERIFY(settings.setFolder(value));
        QVERIFY(settings.setCompressor(value + QStringLiteral("7za")));
        QVERIFY(settings.setZipPassword(scrambled + value.toUtf8()));
    }
    QCOMPARE(settings.storedFolder(), QStringLiteral("/second/"));
    QCOMPARE(settings.storedCompressor(), QStringLiteral("/second/7za"));
    QCOMPARE(settings.storedZipPassword().toByteArray(), scrambled + "/second/");
    for (const QString &name : {QStringLiteral("导出目录"), QStringLiteral("压缩程序"), QStringLiteral("ZIP加密密码")})
        QCOMPARE(rows(name), 1);
}

void TestExportSettings::defaultFolderIsMadeOnlyWhenMissing()
{
    ExportSettings settings(*m_store);
    const QString folder = ExportSettings::defaultFolder(m_dir->path());
    QCOMPARE(folder, m_dir->path() + QStringLiteral("/数据导出文件夹/"));

    QVERIFY(settings.setFolder(QStringLiteral("/elsewhere/")));
    // The folder does not exist yet, so it is made and the setting is pointed at it, even though
    // another folder was stored just before.
    settings.ensureDefaultFolder(m_dir->path());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(settings.storedFolder(), folder);
    QCOMPARE(rows(QStringLiteral("导出目录")), 1);

    // Once the folder is there, a setting that names another one stays.
    QVERIFY(settings.setFolder(QStringLiteral("/elsewhere/")));
    settings.ensureDefaultFolder(m_dir->path());
    QCOMPARE(settings.storedFolder(), QStringLiteral("/elsewhere/"));
}

QTEST_GUILESS_MAIN(TestExportSettings)
#include "tst_exportsettings.moc"
