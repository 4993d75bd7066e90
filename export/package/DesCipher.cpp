/*
 * Turns bytes into DES ciphertext and back, one 8-byte block at a time. The constructor builds the
 * key schedule once and run walks the blocks with a copy of it, so one cipher can serve several
 * threads. DesEncryptText pads first, then hands whole blocks to encryptParallel, which cuts them
 * into slices that share nothing but the cipher. Callers of encrypt and decrypt must pad
 * beforehand, since a tail shorter than a block is left unprocessed.
 */
#include "export/package/DesCipher.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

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
// Below this a second thread costs more than it saves.
constexpr qsizetype kMinSlice = qsizetype(256) << 10;

void run(const DES_key_schedule &schedule, const char *in, char *out, qsizetype length, int direction)
{
    // The OpenSSL call takes a non-const schedule, so each run works on its own copy and the
    // shared one is only read.
    DES_key_schedule ks = schedule;
    for (qsizetype at = 0; at + kBlock <= length; at += kBlock) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock *>(const_cast<char *>(in + at)),
                        reinterpret_cast<DES_cblock *>(out + at), &ks, direction);
    }
}

// Encrypts whole blocks of in into out (same length), spread over the machine's cores.
void encryptParallel(const DesCipher &cipher, const char *in, char *out, qsizetype length)
{
    const qsizetype blocks = length / kBlock;
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    // 800,000 bytes on four cores give 3 slices of 33,334 blocks, the last one cut to the
    // remaining 33,332.
    const qsizetype slices = std::clamp<qsizetype>(length / kMinSlice, 1, cores);
    if (slices == 1) {
        cipher.encrypt(in, out, length);
        return;
    }
    const qsizetype perSlice = (blocks + slices - 1) / slices;
    std::vector<std::thread> workers;
    for (qsizetype first = perSlice; first < blocks; first += perSlice) {
        const qsizetype n = std::min(perSlice, blocks - first);
        workers.emplace_back(
            [&cipher, in, out, first, n] { cipher.encrypt(in + first * kBlock, out + first * kBlock, n * kBlock); });
    }
    // The calling thread takes the first slice; joining before the return keeps cipher and both
    // buffers alive for the workers.
    cipher.encrypt(in, out, std::min(perSlice, blocks) * kBlock);
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace

void DesCipher::zeroPad(char *data, qint64 length)
{
    // 13 bytes get three zeros, 16 bytes get none, so the padding does not record the original
    // length.
    std::memset(data + length, 0, size_t(paddedLength(length) - length));
}

DesCipher::DesCipher(const QByteArray &key)
    : m_schedule(std::make_unique<Schedule>())
{
    DES_cblock block;
    std::memset(block, 0, sizeof block);
    std::memcpy(block, key.constData(), size_t(std::min<qsizetype>(key.size(), kBlock)));
    // Parity bits play no part, as in the standard.
    DES_set_key_unchecked(&block, &m_schedule->ks);
}

// Defined here, where Schedule is complete, because unique_ptr needs the full type to delete it.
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

QByteArray DesEncryptText(const QByteArray &key, const QByteArray &data)
{
    const qsizetype padded = DesCipher::paddedLength(data.size());
    QByteArray plain(padded, Qt::Uninitialized);
    std::memcpy(plain.data(), data.constData(), size_t(data.size()));
    DesCipher::zeroPad(plain.data(), data.size());
    QByteArray sealed(padded, Qt::Uninitialized);
    encryptParallel(DesCipher(key), plain.constData(), sealed.data(), padded);
    return sealed;
}

#pragma GCC diagnostic pop
