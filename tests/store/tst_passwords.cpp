/*
 * Checks both stored forms of a password: the salted hash beginning with $S$ and the older
 * scrambled text. initTestCase makes one hash, m_stored, which the later slots compare with,
 * verify against and damage. legacyForm produces the older form with the same scrambler functions
 * and kPair, so VerifyPassword must tell the two apart from the stored text alone.
 */
#include "store/Passwords.h"

#include "store/Scrambler.h"

#include <QTest>

namespace {

const OffsetPair kPair{3, 7};

// Scrambling works on GBK bytes, not on characters, and the result is turned back into text
// because stored passwords are passed as QString. Verifying has to undo the steps in reverse.
QString legacyForm(const QString &password, OffsetPair pair = kPair)
{
    return fromGbk(scrambleBytes(toGbk(password), pair));
}

} // namespace

class TestPasswords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hashForm();
    void verify_data();
    void verify();
    void legacyNeverTakenForHash();
    void storedCostReadsBack();
    void forgedHashFormsFail_data();
    void forgedHashFormsFail();

private:
    QString m_stored; // the hash of "xxcjadmin01"
};

void TestPasswords::initTestCase()
{
    m_stored = PasswordHash(QStringLiteral("xxcjadmin01"));
    QVERIFY(!m_stored.isEmpty());
}

void TestPasswords::hashForm()
{
    // The Passwd column of yhxx is declared with 50 characters, so a longer hash would not fit it.
    QVERIFY(m_stored.size() <= 50);
    QVERIFY(m_stored.startsWith(QLatin1String("$S$17$8$1$")));
    QVERIFY(isPasswordHash(m_stored));
    QVERIFY(!isLegacyPassword(m_stored));
    QVERIFY(!m_stored.contains(QLatin1String("xxcjadmin01")));
    // A fresh salt every time.
    QVERIFY(PasswordHash(QStringLiteral("xxcjadmin01")) != m_stored);
}

void TestPasswords::verify_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    const QString chinese = QStringLiteral("密码abc");
    const QString chineseHash = PasswordHash(chinese);
    QTest::newRow("hash, right") << QStringLiteral("xxcjadmin01") << m_stored << true;
    QTest::newRow("hash, wrong") << QStringLiteral("xxcjadmin02") << m_stored << false;
    QTest::newRow("hash, other case") << QStringLiteral("XXCJADMIN01") << m_stored << false;
    QTest::newRow("hash, empty entry") << QString() << m_stored << false;
    QTest::newRow("hash, chinese") << chinese << chineseHash << true;
    QTest::newRow("legacy, right") << QStringLiteral("secret") << legacyForm(QStringLiteral("secret")) << true;
    QTest::newRow("legacy, wrong") << QStringLiteral("secreT") << legacyForm(QStringLiteral("secret")) << false;
    // Scrambled with 4 where kPair has 3: the right password must fail if the deployment's pair is
    // not the one used for storing.
    QTest::newRow("legacy, other pair") << QStringLiteral("secret") << legacyForm(QStringLiteral("secret"), {4, 7})
                                        << false;
    QTest::newRow("legacy, chinese") << QStringLiteral("管理员") << legacyForm(QStringLiteral("管理员")) << true;
    // An account without a stored password must not open to an empty entry, although the two
    // strings are equal.
    QTest::newRow("empty stored, empty entry") << QString() << QString() << false;
}

void TestPasswords::verify()
{
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    // Both overloads are run on every row; the one taking settings must use their
    // AccountOffsetPair and give the same answer.
    QCOMPARE(VerifyPassword(entered, stored, kPair), expected);
    DeploymentSettings settings;
    settings.AccountOffsetPair = kPair;
    QCOMPARE(VerifyPassword(entered, stored, settings), expected);
}

void TestPasswords::legacyNeverTakenForHash()
{
    // The longest legacy value: 20 double-byte characters, 40 bytes.
    const QString longest = legacyForm(QString(20, QChar(0x4E2D)));
    // Scrambled bytes may pair up differently when read as GBK, but 40 bytes can never give more
    // than 40 characters.
    QVERIFY(longest.size() <= 40);
    QVERIFY(isLegacyPassword(longest));

    // A legacy value that happens to begin with the marker is still read with the scrambler.
    const QByteArray scrambled("$S$17$8$1$abcdefghij");
    const QString password = fromGbk(unscrambleBytes(scrambled, kPair));
    // Makes sure the password survives the trip through GBK text unchanged; otherwise the
    // verification below would be tried with other bytes than those scrambled.
    QCOMPARE(toGbk(password), unscrambleBytes(scrambled, kPair));
    const QString stored = fromGbk(scrambled);
    QVERIFY(isLegacyPassword(stored));
    QVERIFY(VerifyPassword(password, stored, kPair));
}

// The hash names its own cost, so a hash made at another cost verifies without being told it.
void TestPasswords::storedCostReadsBack()
{
    // The three cost numbers appear in the prefix in the order given here. Together with the last
    // check this fixes the lower limit of the first number: 10 is accepted, 9 gives an empty
    // string.
    const QString quick = PasswordHash(QStringLiteral("xxcjadmin01"), PasswordCost{10, 1, 1});
    QVERIFY(quick.startsWith(QLatin1String("$S$10$1$1$")));
    QVERIFY(isPasswordHash(quick));
    QVERIFY(VerifyPassword(QStringLiteral("xxcjadmin01"), quick, kPair));
    QVERIFY(!VerifyPassword(QStringLiteral("xxcjadmin02"), quick, kPair));
    // A cost the reader would refuse is never written.
    QVERIFY(PasswordHash(QStringLiteral("xxcjadmin01"), PasswordCost{9, 1, 1}).isEmpty());
}

void TestPasswords::forgedHashFormsFail_data()
{
    QTest::addColumn<QString>("stored");
    QString flipped = m_stored;
    // Index 49 is the last of 50 characters, and index 10 the first behind the ten-character
    // prefix $S$17$8$1$. Swapping between A and B always changes the character and keeps it a
    // valid Base64 letter.
    flipped[49] = flipped.at(49) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QString saltChanged = m_stored;
    saltChanged[10] = saltChanged.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QTest::newRow("hash changed") << flipped;
    QTest::newRow("salt changed") << saltChanged;
    // Replaces the 17 at positions 3 and 4. This and the next two edits keep the length at 50,
    // which forgedHashFormsFail relies on.
    QTest::newRow("huge cost") << QString(m_stored).replace(3, 2, QStringLiteral("40"));
    QTest::newRow("bad base64") << QString(m_stored).replace(20, 2, QStringLiteral("!!"));
    QTest::newRow("missing separator") << QString(m_stored).replace(5, 1, QStringLiteral("x"));
}

void TestPasswords::forgedHashFormsFail()
{
    QFETCH(QString, stored);
    QCOMPARE(stored.size(), 50);
    // Every damaged value must still be taken for a hash, so that it is refused by the hash check
    // and does not fall through to the scrambler.
    QVERIFY(isPasswordHash(stored));
    QVERIFY(!VerifyPassword(QStringLiteral("xxcjadmin01"), stored, kPair));
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
