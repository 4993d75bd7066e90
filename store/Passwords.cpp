/*
 * Creates and checks stored passwords in two forms, told apart by length and marker alone.
 * PasswordHash() draws a salt, runs scrypt and joins the parts as text; VerifyPassword() parses
 * that text, repeats scrypt with the stored salt and cost, and compares the results. A value in
 * the other form is unscrambled with the account's offset pair and compared as text.
 */
#include "store/Passwords.h"

#include "store/Scrambler.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// The sum is fixed: 3 for the marker, 7 for a two-digit log2N, one-digit r and p and their
// separators, 16 for the salt and 24 for the hash. Changing a byte count or letting a cost gain a
// digit breaks it. Both byte counts divide by 3, so base64 adds no padding.
constexpr int kStoredLength = 50;
constexpr int kSaltBytes = 12;
constexpr int kHashBytes = 18;
// scrypt needs about 128 * r * 2^log2N bytes: log2N 17 with r 8 takes 128 MiB and runs, while
// log2N 20 with r 8 takes 1 GiB and fails even though withinBounds() accepts it.
constexpr quint64 kMaxMem = 256ull * 1024 * 1024;

const QLatin1String kMarker("$S$");

struct HashParams {
    int log2N = 0;
    int r = 0;
    int p = 0;
    QByteArray salt;
    QByteArray hash;
};

bool scrypt(const QString &password, const HashParams &params, QByteArray *out)
{
    const QByteArray secret = password.toUtf8();
    out->resize(kHashBytes);
    const int ok = EVP_PBE_scrypt(
        secret.constData(), size_t(secret.size()), reinterpret_cast<const unsigned char *>(params.salt.constData()),
        size_t(params.salt.size()), quint64(1) << params.log2N, quint64(params.r), quint64(params.p), kMaxMem,
        reinterpret_cast<unsigned char *>(out->data()), size_t(out->size()));
    return ok == 1;
}

QByteArray decodeBase64(const QString &text, int expectedBytes)
{
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.size() != expectedBytes)
        return {};
    return result.decoded;
}

// Bounds keep a forged value from asking for unbounded work; maxmem bounds the memory.
bool withinBounds(int log2N, int r, int p)
{
    return log2N >= 10 && log2N <= 20 && r >= 1 && r <= 9 && p >= 1 && p <= 9;
}

// Reads a stored hash; false for anything that is not exactly the form PasswordHash writes.
bool parse(const QString &stored, HashParams *params)
{
    if (!isPasswordHash(stored))
        return false;
    const QStringList parts = stored.mid(kMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    params->log2N = parts.at(0).toInt(&ok1);
    params->r = parts.at(1).toInt(&ok2);
    params->p = parts.at(2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || !withinBounds(params->log2N, params->r, params->p))
        return false;
    const QString encoded = parts.at(3);
    // Rounds up to whole base64 groups: (12 + 2) / 3 * 4 is 16 characters, and the rest of the
    // part is the hash.
    const int saltChars = (kSaltBytes + 2) / 3 * 4;
    params->salt = decodeBase64(encoded.left(saltChars), kSaltBytes);
    params->hash = decodeBase64(encoded.mid(saltChars), kHashBytes);
    return !params->salt.isEmpty() && !params->hash.isEmpty();
}

} // namespace

bool isPasswordHash(const QString &stored)
{
    return stored.size() == kStoredLength && stored.startsWith(kMarker);
}

bool isLegacyPassword(const QString &stored)
{
    return !isPasswordHash(stored);
}

QString PasswordHash(const QString &password, const PasswordCost &cost)
{
    if (!withinBounds(cost.log2N, cost.r, cost.p))
        return QString();
    HashParams params{cost.log2N, cost.r, cost.p, QByteArray(kSaltBytes, '\0'), {}};
    if (RAND_bytes(reinterpret_cast<unsigned char *>(params.salt.data()), kSaltBytes) != 1)
        return QString();
    if (!scrypt(password, params, &params.hash))
        return QString();
    const QString stored = kMarker + QStringLiteral("%1$%2$%3$").arg(cost.log2N).arg(cost.r).arg(cost.p) +
                           QString::fromLatin1(params.salt.toBase64()) + QString::fromLatin1(params.hash.toBase64());
    return isPasswordHash(stored) ? stored : QString();
}

bool VerifyPassword(const QString &entered, const QString &stored, OffsetPair accountPair)
{
    // Without this test, a legacy value that unscrambles to empty text would match an empty entry.
    if (entered.isEmpty())
        return false;
    // A value with the hash form that fails to parse is refused here and never tried as a legacy
    // password.
    if (isPasswordHash(stored)) {
        HashParams params;
        QByteArray computed;
        if (!parse(stored, &params) || !scrypt(entered, params, &computed))
            return false;
        // Takes the same time wherever the bytes differ. Both arrays hold kHashBytes, set by
        // scrypt() and checked by parse().
        return CRYPTO_memcmp(computed.constData(), params.hash.constData(), size_t(kHashBytes)) == 0;
    }
    return UnscrambleText(stored, accountPair) == entered;
}

bool VerifyPassword(const QString &entered, const QString &stored, const DeploymentSettings &settings)
{
    return VerifyPassword(entered, stored, settings.AccountOffsetPair);
}
