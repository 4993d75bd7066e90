#include "export/Des.h"

#include "export/package/DesCipher.h"
#include "store/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr qsizetype kBlock = 8;
// Below this a second thread costs more than it saves.
constexpr qsizetype kMinSlice = qsizetype(256) << 10;
// Archive bytes read and encrypted per round: memory stays flat whatever the package size.
constexpr qsizetype kChunk = qsizetype(16) << 20;

// Encrypts whole blocks of in into out (same length), spread over the machine's cores.
void encryptParallel(const DesCipher &cipher, const char *in, char *out, qsizetype length)
{
    const qsizetype blocks = length / kBlock;
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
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
    cipher.encrypt(in, out, std::min(perSlice, blocks) * kBlock);
    for (std::thread &worker : workers)
        worker.join();
}

// Reads up to max bytes, retrying short reads; -1 on a read error.
qsizetype readFull(QFile &file, char *into, qsizetype max)
{
    qsizetype got = 0;
    while (got < max) {
        const qint64 n = file.read(into + got, max - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

bool writeChunk(QFileDevice &out, const char *data, qsizetype length)
{
    return out.write(data, length) == length && out.flush();
}

// Streams the archive through DES into a temporary file beside the package, then renames it.
// While one chunk is encrypted the previous one is written and the next one read.
bool encryptFile(const QByteArray &key, const QString &archivePath, const QString &packagePath)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(packagePath);
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;

    const DesCipher cipher(key);
    QByteArray plain[2] = {QByteArray(kChunk, Qt::Uninitialized), QByteArray(kChunk, Qt::Uninitialized)};
    QByteArray sealed[2] = {QByteArray(kChunk, Qt::Uninitialized), QByteArray(kChunk, Qt::Uninitialized)};
    qsizetype got = readFull(archive, plain[0].data(), kChunk);
    if (got < 0)
        return false;
    int current = 0;
    qsizetype waiting = 0; // ciphertext bytes in sealed[1 - current] not yet written
    while (got > 0) {
        const qsizetype padded = (got + kBlock - 1) / kBlock * kBlock;
        std::memset(plain[current].data() + got, 0, size_t(padded - got));
        const bool more = got == kChunk;
        std::thread encryptor(encryptParallel, std::cref(cipher), plain[current].constData(), sealed[current].data(),
                              padded);
        bool io = waiting == 0 || writeChunk(out, sealed[1 - current].constData(), waiting);
        qsizetype next = 0;
        if (io && more) {
            next = readFull(archive, plain[1 - current].data(), kChunk);
            io = next >= 0;
        }
        encryptor.join();
        if (!io)
            return false;
        waiting = padded;
        got = next;
        current = 1 - current;
    }
    if (waiting > 0 && !writeChunk(out, sealed[1 - current].constData(), waiting))
        return false;
    if (::fsync(out.handle()) != 0)
        return false;
    const QString temporary = out.fileName();
    out.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(packagePath).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    syncFolder(target.absolutePath());
    return true;
}

} // namespace

QByteArray DesEncryptText(const QByteArray &key, const QByteArray &data)
{
    const qsizetype padded = (data.size() + kBlock - 1) / kBlock * kBlock;
    QByteArray plain = data;
    plain.append(QByteArray(padded - data.size(), '\0'));
    QByteArray sealed(padded, Qt::Uninitialized);
    encryptParallel(DesCipher(key), plain.constData(), sealed.data(), padded);
    return sealed;
}

bool WriteTextFile(const QString &path, const QByteArray &bytes)
{
    return writeFileAtomically(path, bytes, true);
}

bool EncryptArchive(const QByteArray &key, const QString &archivePath, const QString &packagePath)
{
    return encryptFile(key, archivePath, packagePath);
}
