#include "store/SeedData.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestSeedData : public QObject {
    Q_OBJECT

private slots:
    void parser_data();
    void parser();
    void missingFileFails();

private:
    QTemporaryDir m_dir;
    QString write(const QByteArray &bytes);
};

QString TestSeedData::write(const QByteArray &bytes)
{
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("seed%1.txt").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestSeedData::parser_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // "type:id:name|..." or empty when it must fail
    QTest::addColumn<int>("errorLine");

    QTest::newRow("good") << QByteArray("[民族]\n汉族\n蒙古族\n[性别]\n男\n女\n")
                          << QStringLiteral("民族:1:汉族|民族:2:蒙古族|性别:1:男|性别:2:女") << 0;
    QTest::newRow("comments, blanks, CRLF, padding")
        << QByteArray("# head\r\n\r\n  [ 学位 ]  \r\n  博士 \r\n# note\r\n\r\n硕士\r\n")
        << QStringLiteral("学位:1:博士|学位:2:硕士") << 0;
    QTest::newRow("empty section kept out") << QByteArray("[a]\n[b]\nx\n") << QStringLiteral("b:1:x") << 0;
    QTest::newRow("value before section") << QByteArray("# c\n汉族\n[民族]\n") << QString() << 2;
    QTest::newRow("empty section name") << QByteArray("[民族]\n汉族\n[  ]\nx\n") << QString() << 3;
    QTest::newRow("unclosed section") << QByteArray("[民族\n汉族\n") << QString() << 1;
    QTest::newRow("duplicate section") << QByteArray("[民族]\n汉族\n\n[民族]\n回族\n") << QString() << 4;
    QTest::newRow("duplicate section, other case") << QByteArray("[Abc]\nx\n[aBC]\ny\n") << QString() << 3;
    QTest::newRow("duplicate value") << QByteArray("[民族]\n汉族\n回族\n汉族\n") << QString() << 4;
    QTest::newRow("value of 50 fits") << QByteArray("[t]\n" + QByteArray(50, 'x') + "\n")
                                      << QStringLiteral("t:1:") + QString(50, QLatin1Char('x')) << 0;
    QTest::newRow("value of 51 chars") << QByteArray("[t]\n" + QStringLiteral("字").repeated(51).toUtf8() + "\n")
                                       << QString() << 2;
    QTest::newRow("type of 33 chars") << QByteArray("[" + QByteArray(33, 't') + "]\nx\n") << QString() << 1;
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[t]\nx\n") << QString() << 1;
}

void TestSeedData::parser()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(int, errorLine);

    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    QString error;
    const auto entries = loadDictionarySeed(path, &error);
    if (expected.isEmpty()) {
        QVERIFY(!entries);
        QVERIFY2(error.contains(QStringLiteral("第%1行").arg(errorLine)), qPrintable(error));
        return;
    }
    QVERIFY2(entries, qPrintable(error));
    QStringList got;
    for (const DictionaryEntry &e : *entries)
        got << QStringLiteral("%1:%2:%3").arg(e.Type).arg(e.ID).arg(e.NAME);
    QCOMPARE(got.join(QLatin1Char('|')), expected);
}

void TestSeedData::missingFileFails()
{
    QString error;
    QVERIFY(!loadCitySeed(m_dir.filePath(QStringLiteral("absent.txt")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestSeedData)
#include "tst_seeddata.moc"
