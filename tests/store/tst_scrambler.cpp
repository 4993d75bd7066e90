/*
 * Checks that the byte scrambling undoes itself and that scrambled text can be read back both from
 * a database blob and from older text values. Fixed vectors pin the exact output, so a change that
 * stays reversible but alters the format still fails. The text functions go through GBK, and for
 * that reason the codec is tested in its own right. Qt Test calls each private slot, feeding a
 * test from the function of the same name ending in _data.
 */
#include "store/Scrambler.h"

#include "tests/support/TestStore.h"

#include <QTemporaryDir>
#include <QTest>

class TestScrambler : public QObject {
    Q_OBJECT

private slots:
    void gbkIsAvailable();
    void knownVectors_data();
    void knownVectors();
    void everyByteRoundTrips_data();
    void everyByteRoundTrips();
    void storedBlobRoundTripsInvalidGbk();
    void legacyTextUnscrambles();
};

void TestScrambler::gbkIsAvailable()
{
    // The literal is split because a hex escape takes every hex digit after it: "\xD0a" would be
    // read as one escape.
    QCOMPARE(toGbk(QStringLiteral("中a")), QByteArray("\xD6\xD0"
                                                      "a"));
    QCOMPARE(fromGbk("\xD6\xD0"
                     "a"),
             QStringLiteral("中a"));
}

void TestScrambler::knownVectors_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QByteArray>("scrambled");
    // Counting input bytes from 0, even ones lose b and odd ones gain a, then the order is
    // reversed: 61-5=5C, 62+3=65, 63-5=5E, giving 5E 65 5C.
    QTest::newRow("ascii, odd length") << QByteArray("abc") << 3 << 5 << QByteArray("\x5E\x65\x5C");
    QTest::newRow("chinese, even length") << QByteArray("\xD6\xD0") << 3 << 5 << QByteArray("\xD3\xD1");
    // Arithmetic is modulo 256: 02-5 gives FD and FE+3 gives 01, reversed to 01 FD.
    QTest::newRow("wraps both ways") << QByteArray("\x02\xFE") << 3 << 5 << QByteArray("\x01\xFD");
    QTest::newRow("zero offsets only reverse") << QByteArray("1234") << 0 << 0 << QByteArray("4321");
    QTest::newRow("empty") << QByteArray() << 9 << 9 << QByteArray();
}

void TestScrambler::knownVectors()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QByteArray, scrambled);
    QCOMPARE(scrambleBytes(plain, {a, b}), scrambled);
    QCOMPARE(unscrambleBytes(scrambled, {a, b}), plain);
}

void TestScrambler::everyByteRoundTrips_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    for (int length : {1, 2, 255, 256}) {
        for (const auto &[a, b] : {std::pair{3, 7}, std::pair{255, 0}, std::pair{128, 201}}) {
            QTest::addRow("len %d (%d,%d)", length, a, b) << length << a << b;
        }
    }
}

void TestScrambler::everyByteRoundTrips()
{
    QFETCH(int, length);
    QFETCH(int, a);
    QFETCH(int, b);
    // Both parities of position see every byte value once the start is shifted.
    for (int shift = 0; shift < 256; shift += length == 1 ? 1 : 255) {
        // Length 1 tries all 256 values; longer lengths use shifts 0 and 255, and at length 256
        // the second swaps which values fall on even positions.
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i + shift) & 0xFF);
        const QByteArray scrambled = scrambleBytes(bytes, {a, b});
        QCOMPARE(scrambled.size(), bytes.size());
        QCOMPARE(unscrambleBytes(scrambled, {a, b}), bytes);
    }
}

void TestScrambler::storedBlobRoundTripsInvalidGbk()
{
    QTemporaryDir dir;
    auto store = makeTestStore(dir.path());
    QVERIFY(store);
    // With b = 224, "a" (0x61) becomes the lone lead byte 0x81, which GBK text cannot hold.
    const OffsetPair pair{5, 224};
    const QByteArray lone = ScrambleText(QStringLiteral("a"), pair);
    QCOMPARE(lone, QByteArray("\x81"));
    // Reading the byte as text loses it, so the value has to be stored as a blob.
    QVERIFY(toGbk(fromGbk(lone)) != lone);
    const QStringList passwords{QStringLiteral("a"), QStringLiteral("zip密码123"), QStringLiteral("中文"),
                                QStringLiteral("\x7f\x01 ~"), QString()};
    for (const QString &password : passwords) {
        const QByteArray scrambled = ScrambleText(password, pair);
        QCOMPARE(scrambled.size(), toGbk(password).size());
        // Emptying the table keeps the lookup below at exactly one row.
        QVERIFY(store->ExecSql(QStringLiteral("delete from config")));
        QVERIFY(store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('ZIP加密密码', ?)"),
                               {scrambled}));
        const auto rows = store->query(QStringLiteral("select ConfigValue from config where ConfigName='ZIP加密密码'"));
        QVERIFY(rows && rows->rows.size() == 1);
        QCOMPARE(UnscrambleText(rows->rows.first().first(), pair), password);
    }
}

void TestScrambler::legacyTextUnscrambles()
{
    // A legacy value is the scrambled bytes read back as GBK text.
    const OffsetPair pair{3, 7};
    // Here the scrambled bytes are 36 2B 34 5C 65 5A, all ASCII, so the trip through text loses
    // nothing.
    const QString legacy = fromGbk(scrambleBytes(toGbk(QStringLiteral("abc123")), pair));
    QCOMPARE(UnscrambleText(legacy, pair), QStringLiteral("abc123"));
    QCOMPARE(UnscrambleText(QVariant(), pair), QString());
    QCOMPARE(UnscrambleText(QString(), pair), QString());
}

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
