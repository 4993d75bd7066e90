/*
 * Encrypts a byte array in memory by zero-padding a copy and sharing its blocks among threads,
 * while file writing and archive sealing are handed straight to their helpers.
 */
#include "export/Des.h"

#include "export/PackageSealer.h"
#include "export/package/DesCipher.h"
#include "store/FileHelpers.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kBlock = DesCipher::BlockSize;
// Below this a second thread costs more than it saves.
constexpr qsizetype kMinSlice = qsizetype(256) << 10;

// Encrypts whole blocks of in into out (same length), spread over the machine's cores.
void encryptParallel(const DesCipher &cipher, const char *in, char *out, qsizetype length)
{
    const qsizetype blocks = length / kBlock;
    // hardware_concurrency() may return 0 when the count is unknown; clamp needs an upper bound no
    // lower than 1.
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype slices = std::clamp<qsizetype>(length / kMinSlice, 1, cores);
    if (slices == 1) {
        cipher.encrypt(in, out, length);
        return;
    }
    // Rounded up so no tail block is left over: 800000 bytes on three or more cores make 100000
    // blocks in slices of 33334, 33334 and 33332.
    const qsizetype perSlice = (blocks + slices - 1) / slices;
    std::vector<std::thread> workers;
    for (qsizetype first = perSlice; first < blocks; first += perSlice) {
        const qsizetype n = std::min(perSlice, blocks - first);
        workers.emplace_back(
            [&cipher, in, out, first, n] { cipher.encrypt(in + first * kBlock, out + first * kBlock, n * kBlock); });
    }
    // The calling thread takes the first slice itself, so the loop above starts at the second.
    cipher.encrypt(in, out, std::min(perSlice, blocks) * kBlock);
    // The workers borrow cipher, in and out, so all must end before this returns.
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace

QByteArray DesEncryptText(const QByteArray &key, const QByteArray &data)
{
    const qsizetype padded = DesCipher::paddedLength(data.size());
    QByteArray plain = data;
    plain.append(QByteArray(padded - data.size(), '\0'));
    QByteArray sealed(padded, Qt::Uninitialized);
    // The temporary cipher lives until the call returns, by which time its threads are joined.
    encryptParallel(DesCipher(key), plain.constData(), sealed.data(), padded);
    return sealed;
}

bool WriteTextFile(const QString &path, const QByteArray &bytes)
{
    return writeFileAtomically(path, bytes, true);
}

bool encryptArchive(const QByteArray &key, const QString &archivePath, const QString &packagePath, ReadBack readBack,
                    QString *problem)
{
    return PackageSealer(key, archivePath, packagePath, readBack).finish(problem);
}
