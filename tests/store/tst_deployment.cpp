/*
 * Checks which deployment.ini files DeploymentSettings accepts and what it says about those it
 * refuses. kGood is the valid text: one test loads it as it stands, and each data row replaces a
 * single piece of it, so a refusal can come only from that piece. Error texts are matched by the
 * key names and the path they must contain. The last tests cover a file with several faults and
 * one that holds nothing but the package key.
 */
#include "store/DeploymentSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The values lie close to the limits tested below: the password has 13 characters and the package
// key 22. The blank in "5, 2" matters too, since loadsGoodFile expects it to be read as 5 and 2.
const QByteArray kGood = "[deployment]\n"
                         "DatabasePassword=Xxcj_Local_26\n"
                         "AdminInitialPassword=xxcjadmin01\n"
                         "AccountOffsetPair=3,7\n"
                         "ZipOffsetPair=5, 2\n"
                         "PackageKey=xxcj.package_key.2026a\n";

// dir's deployment.ini holding text; its path.
QString writeIni(const QTemporaryDir &dir, const QByteArray &text)
{
    // Truncates, so a second call in the same folder replaces the first text. If the file cannot
    // be opened the path is still returned, and the load that follows shows the failure.
    const QString path = dir.filePath(QStringLiteral("deployment.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    return path;
}

} // namespace

class TestDeployment : public QObject {
    Q_OBJECT

private slots:
    void loadsGoodFile();
    void repositoryFileLoads();
    void refusesMissingFile();
    void refusesBadValues_data();
    void refusesBadValues();
    void namesEveryFaultAtOnce();
    void packageKeyAlone();
};

void TestDeployment::loadsGoodFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kGood);
    // Closing writes out the buffered text. Without it, load could find an empty file.
    file.close();
    QString error;
    const auto settings = DeploymentSettings::load(path, &error);
    QVERIFY2(settings, qPrintable(error));
    QCOMPARE(settings->DatabasePassword, QStringLiteral("Xxcj_Local_26"));
    QCOMPARE(settings->AdminInitialPassword, QStringLiteral("xxcjadmin01"));
    QCOMPARE(settings->AccountOffsetPair.a, 3);
    QCOMPARE(settings->AccountOffsetPair.b, 7);
    QCOMPARE(settings->ZipOffsetPair.a, 5);
    QCOMPARE(settings->ZipOffsetPair.b, 2);
    QCOMPARE(settings->PackageKey, QStringLiteral("xxcj.package_key.2026a"));
}

void TestDeployment::repositoryFileLoads()
{
    const QString path = qEnvironmentVariable("XXCJ_SOURCE_DIR") + QStringLiteral("/deploy/deployment.ini");
    // Only loading is tested here, not the values, so the file in the source tree may be changed
    // freely within the rules.
    if (!QFile::exists(path))
        QSKIP("no deployment.ini in the source tree");
    QString error;
    QVERIFY2(DeploymentSettings::load(path, &error), qPrintable(error));
}

void TestDeployment::refusesMissingFile()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!DeploymentSettings::load(dir.filePath(QStringLiteral("deployment.ini")), &error));
    QVERIFY(error.contains(QLatin1String("deployment.ini")));
    // A folder exists at this path but cannot be read as a settings file, so testing for existence
    // alone would not be enough to refuse it.
    QVERIFY(!DeploymentSettings::load(dir.path(), &error));
}

void TestDeployment::refusesBadValues_data()
{
    // Each row replaces from with to in kGood, and key is the name the error must contain.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("key");
    QTest::newRow("password missing") << QByteArray("DatabasePassword=Xxcj_Local_26\n") << QByteArray()
                                      << QStringLiteral("DatabasePassword");
    // One character less than the good value: 12 are refused where 13 are accepted.
    QTest::newRow("password too short") << QByteArray("Xxcj_Local_26") << QByteArray("Xxcj_Local_2")
                                        << QStringLiteral("DatabasePassword");
    // Keeps the length at 13, so only the hyphen can be the reason for the refusal.
    QTest::newRow("password bad char") << QByteArray("Xxcj_Local_26") << QByteArray("Xxcj-Local_26")
                                       << QStringLiteral("DatabasePassword");
    QTest::newRow("admin upper case") << QByteArray("xxcjadmin01") << QByteArray("Xxcjadmin01")
                                      << QStringLiteral("AdminInitialPassword");
    QTest::newRow("pair one value") << QByteArray("AccountOffsetPair=3,7") << QByteArray("AccountOffsetPair=3")
                                    << QStringLiteral("AccountOffsetPair");
    // The fault is in the second number here and in the first one in the next row, so both halves
    // of a pair are checked.
    QTest::newRow("pair too large") << QByteArray("ZipOffsetPair=5, 2") << QByteArray("ZipOffsetPair=5,256")
                                    << QStringLiteral("ZipOffsetPair");
    QTest::newRow("pair negative") << QByteArray("ZipOffsetPair=5, 2") << QByteArray("ZipOffsetPair=-1,2")
                                   << QStringLiteral("ZipOffsetPair");
    QTest::newRow("pair three values") << QByteArray("AccountOffsetPair=3,7") << QByteArray("AccountOffsetPair=3,7,1")
                                       << QStringLiteral("AccountOffsetPair");
    QTest::newRow("package key upper case")
        << QByteArray("xxcj.package_key.2026a") << QByteArray("XXCJ.package_key.2026a") << QStringLiteral("PackageKey");
    // 23 characters, one more than the accepted 22.
    QTest::newRow("package key too long") << QByteArray("xxcj.package_key.2026a")
                                          << QByteArray("xxcj.package_key.2026ab") << QStringLiteral("PackageKey");
    // All keys are still in the file, but under another group, so they count as missing. The row
    // looks for the first of them.
    QTest::newRow("outside the group") << QByteArray("[deployment]\n") << QByteArray("[other]\n")
                                       << QStringLiteral("DatabasePassword");
}

void TestDeployment::refusesBadValues()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, key);
    QByteArray text = kGood;
    // replace does nothing when the text is not found. This catches a row that no longer fits
    // kGood before the unchanged file loads and the failure points elsewhere.
    QVERIFY(text.contains(from));
    text.replace(from, to);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deployment.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QString error;
    QVERIFY(!DeploymentSettings::load(path, &error));
    QVERIFY2(error.contains(key), qPrintable(error));
}

// One message for a file with several faults, so it is put right in one go.
void TestDeployment::namesEveryFaultAtOnce()
{
    QTemporaryDir dir;
    // DatabasePassword and AccountOffsetPair are missing and AdminInitialPassword is malformed,
    // while the other two are good. That gives three faults of two kinds.
    const QString path =
        writeIni(dir, "[deployment]\nAdminInitialPassword=X\nZipOffsetPair=1,2\nPackageKey=xxcj.package_key.2026a\n");
    QString error;
    QVERIFY(!DeploymentSettings::load(path, &error));
    for (const char *key : {"缺少 DatabasePassword", "AdminInitialPassword 的值格式不对", "缺少 AccountOffsetPair"})
        QVERIFY2(error.contains(QString::fromUtf8(key)), qPrintable(error));
    // Keys with good values must stay out of the message, or the reader would go looking for
    // faults that are not there.
    QVERIFY(!error.contains(QLatin1String("ZipOffsetPair")) && !error.contains(QLatin1String("PackageKey")));
    QVERIFY(error.endsWith(path));
}

// The receiving office's file holds the package key alone; the package tool needs no more.
void TestDeployment::packageKeyAlone()
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[deployment]\nPackageKey=xxcj.package_key.2026a\n");
    QString error;
    QCOMPARE(DeploymentSettings::loadPackageKey(path, &error), QStringLiteral("xxcj.package_key.2026a"));
    // The same file is refused by the full load, which needs the other keys too.
    QVERIFY(!DeploymentSettings::load(path, &error));

    // Writes over the same file, so path now leads to the text with the short key.
    writeIni(dir, "[deployment]\nPackageKey=short\n");
    QVERIFY(!DeploymentSettings::loadPackageKey(path, &error));
    QVERIFY2(error.contains(QStringLiteral("PackageKey 的值格式不对")) && error.contains(path), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestDeployment)
#include "tst_deployment.moc"
