#include "export/package/DesCipher.h"

#include <algorithm>
#include <cstring>

#include <openssl/des.h>

// The legacy single-DES API is the plain FIPS 46-3 cipher the receiving side expects;
// OpenSSL 3 only marks it deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct DesCipher::Schedule {
    DES_key_schedule ks;
};

namespace {

constexpr qsizetype kBlock = DesCipher::BlockSize;

void run(const DES_key_schedule &schedule, const char *in, char *out, qsizetype length, int direction)
{
    DES_key_schedule ks = schedule;
    for (qsizetype at = 0; at + kBlock <= length; at += kBlock) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock *>(const_cast<char *>(in + at)),
                        reinterpret_cast<DES_cblock *>(out + at), &ks, direction);
    }
}

} // namespace

DesCipher::DesCipher(const QByteArray &key)
    : m_schedule(std::make_unique<Schedule>())
{
    DES_cblock block;
    std::memset(block, 0, sizeof block);
    std::memcpy(block, key.constData(), size_t(std::min<qsizetype>(key.size(), kBlock)));
    // Parity bits play no part, as in the standard.
    DES_set_key_unchecked(&block, &m_schedule->ks);
}

DesCipher::~DesCipher() = default;

DesCipher::DesCipher(const DesCipher &other)
    : m_schedule(std::make_unique<Schedule>(*other.m_schedule))
{
}

void DesCipher::encrypt(const char *in, char *out, qsizetype length) const
{
    run(m_schedule->ks, in, out, length, DES_ENCRYPT);
}

void DesCipher::decrypt(const char *in, char *out, qsizetype length) const
{
    run(m_schedule->ks, in, out, length, DES_DECRYPT);
}

#pragma GCC diagnostic pop
