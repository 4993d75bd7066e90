#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// Single DES in electronic-codebook mode under the package key rule: the first 8 bytes of the
// key text, zero-extended when shorter. Works on whole 8-byte blocks; blocks are independent,
// so any slice of a package can be encrypted or decrypted on its own and on any thread.
class DesCipher {
public:
    static constexpr qint64 BlockSize = 8;
    // bytes rounded up to whole blocks: the length of their zero-padded ciphertext.
    static constexpr qint64 paddedLength(qint64 bytes) { return (bytes + BlockSize - 1) / BlockSize * BlockSize; }

    // Zeroes data from length up to paddedLength(length); data has room for that.
    static void zeroPad(char *data, qint64 length);

    explicit DesCipher(const QByteArray &key);
    ~DesCipher();
    DesCipher(const DesCipher &other);
    DesCipher &operator=(const DesCipher &) = delete;

    // length is a multiple of 8; in and out may be the same buffer.
    void encrypt(const char *in, char *out, qsizetype length) const;
    void decrypt(const char *in, char *out, qsizetype length) const;

private:
    struct Schedule;
    std::unique_ptr<Schedule> m_schedule;
};

// DES-ECB under the first 8 bytes of key (zero-extended when shorter); data zero-padded to a
// multiple of 8; raw ciphertext, no IV, no header. Empty data gives empty output.
// Large inputs are split over several threads (ECB blocks are independent).
QByteArray DesEncryptText(const QByteArray &key, const QByteArray &data);
