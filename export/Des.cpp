#include "export/Des.h"

#include "export/package/DesCipher.h"
#include "export/package/FileReads.h"
#include "store/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr qsizetype kBlock = 8;
// Below this a second thread costs more than it saves.
constexpr qsizetype kMinSlice = qsizetype(256) << 10;
// Archive bytes one worker reads and encrypts at a time: memory stays flat whatever the
// package size.
constexpr qsizetype kChunk = qsizetype(1) << 20;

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

// Writes exactly length bytes at offset with pwrite, so workers may share one descriptor.
bool writeFullAt(int fd, qint64 at, const char *data, qsizetype length)
{
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(length - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// One piece of the package: read from the archive, encrypted, written in place and, when
// asked, read back and decrypted, which must give the archive's bytes again. ECB blocks are
// independent, so pieces go in any order on any thread.
class PieceSealer {
public:
    PieceSealer(const DesCipher &cipher, int archive, int package, qint64 archiveSize, ReadBack readBack)
        : m_cipher(cipher)
        , m_archive(archive)
        , m_package(package)
        , m_archiveSize(archiveSize)
        , m_readBack(readBack)
        , m_plain(kChunk, Qt::Uninitialized)
        , m_sealed(kChunk, Qt::Uninitialized)
    {
    }

    // False when the piece could not be put in place; *problem says why when it was written
    // but read back wrong.
    bool seal(qint64 at, QString *problem)
    {
        const qsizetype length = qsizetype(std::min<qint64>(kChunk, m_archiveSize - at));
        const qsizetype padded = (length + kBlock - 1) / kBlock * kBlock;
        if (!readFullAt(m_archive, at, length, m_plain.data()))
            return false;
        std::memset(m_plain.data() + length, 0, size_t(padded - length));
        m_cipher.encrypt(m_plain.constData(), m_sealed.data(), padded);
        if (!writeFullAt(m_package, at, m_sealed.constData(), padded))
            return false;
        if (m_readBack == ReadBack::Skip)
            return true;
        if (!readFullAt(m_package, at, padded, m_sealed.data())) {
            *problem = QStringLiteral("数据包读回失败（第 %1 字节起）").arg(at);
            return false;
        }
        m_cipher.decrypt(m_sealed.constData(), m_sealed.data(), padded);
        if (std::memcmp(m_sealed.constData(), m_plain.constData(), size_t(padded)) != 0) {
            *problem = QStringLiteral("数据包读回解密后与压缩文件不符（第 %1 字节起）").arg(at);
            return false;
        }
        return true;
    }

private:
    const DesCipher &m_cipher;
    int m_archive;
    int m_package;
    qint64 m_archiveSize;
    ReadBack m_readBack;
    QByteArray m_plain;
    QByteArray m_sealed;
};

// Encrypts the archive into a temporary file beside the package on every core, piece by
// piece, then syncs and renames it.
bool encryptFile(const QByteArray &key, const QString &archivePath, const QString &packagePath, ReadBack readBack,
                 QString *problem)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return false;
    const qint64 archiveSize = archive.size();
    const QFileInfo target(packagePath);
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;

    const DesCipher cipher(key);
    const qint64 pieces = (archiveSize + kChunk - 1) / kChunk;
    const int workers = int(std::clamp<qint64>(std::thread::hardware_concurrency(), 1, std::max<qint64>(pieces, 1)));
    std::atomic<qint64> next{0};
    std::atomic<bool> failed{false};
    std::mutex problemLock;
    const auto work = [&] {
        PieceSealer sealer(cipher, archive.handle(), out.handle(), archiveSize, readBack);
        for (qint64 piece = next++; piece < pieces && !failed; piece = next++) {
            QString pieceProblem;
            if (!sealer.seal(piece * kChunk, &pieceProblem)) {
                const std::lock_guard<std::mutex> lock(problemLock);
                if (!failed.exchange(true))
                    *problem = pieceProblem;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    if (failed)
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

bool EncryptArchive(const QByteArray &key, const QString &archivePath, const QString &packagePath, ReadBack readBack,
                    QString *problem)
{
    QString scratch;
    return encryptFile(key, archivePath, packagePath, readBack, problem ? problem : &scratch);
}
