#include "export/PackageSealer.h"

#include "export/package/DesCipher.h"
#include "export/package/PositionedIo.h"
#include "store/FileHelpers.h"

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Archive bytes one worker reads and encrypts at a time: memory stays flat whatever the
// package size.
constexpr qint64 kPiece = qint64(1) << 20;
// Early pieces keep this far behind the archive's end, where the compressor is still writing.
constexpr qint64 kEarlyMargin = kPiece;
constexpr auto kPoll = std::chrono::milliseconds(10);

using Digest = std::array<unsigned char, 32>;

Digest digestOf(const char *data, qint64 length)
{
    Digest digest{};
    unsigned int size = 0;
    EVP_Digest(data, size_t(length), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

qint64 fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

int cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// A worker's two buffers, and what it does with one piece of plain archive.
struct PieceBuffers {
    QByteArray plain{kPiece, Qt::Uninitialized};
    QByteArray sealed{kPiece, Qt::Uninitialized};

    // Reads [at, at + length) of the archive into plain, zero-padded to whole blocks.
    bool read(int archive, qint64 at, qint64 length)
    {
        if (!readFullAt(archive, at, length, plain.data()))
            return false;
        DesCipher::zeroPad(plain.data(), length);
        return true;
    }

    // Encrypts plain (padded bytes) and writes it at at; with ReadBack::Verify reads it back
    // and decrypts it, which must give plain again (*problem says where when it does not).
    bool seal(const DesCipher &cipher, int package, qint64 at, qint64 padded, ReadBack readBack, QString *problem)
    {
        cipher.encrypt(plain.constData(), sealed.data(), padded);
        if (!writeFullAt(package, at, padded, sealed.constData()))
            return false;
        if (readBack == ReadBack::Skip)
            return true;
        if (!readFullAt(package, at, padded, sealed.data())) {
            *problem = QStringLiteral("数据包读回失败（第 %1 字节起）").arg(at);
            return false;
        }
        cipher.decrypt(sealed.constData(), sealed.data(), padded);
        if (std::memcmp(sealed.constData(), plain.constData(), size_t(padded)) != 0) {
            *problem = QStringLiteral("数据包读回解密后与压缩文件不符（第 %1 字节起）").arg(at);
            return false;
        }
        return true;
    }
};

} // namespace

struct PackageSealer::State {
    DesCipher cipher;
    QString archivePath;
    QString packagePath;
    ReadBack readBack;
    SafeFileWriter out;

    // Pieces sealed early, with the digest of the plain bytes they were made from.
    struct Early {
        bool sealed = false;
        Digest digest{};
    };
    mutable std::mutex lock; // the early workers' shared part below
    std::vector<Early> early;
    qint64 nextEarly = 0;
    int earlyArchive = -1;
    std::atomic<bool> stopEarly{false};
    std::vector<std::thread> earlyWorkers;
    QString writeFailure; // the system's reason, once finish() has failed

    State(const QByteArray &key, const QString &archive, const QString &package, ReadBack check)
        : cipher(key)
        , archivePath(archive)
        , packagePath(package)
        , readBack(check)
        , out(package)
    {
        // A temporary file that cannot be made is told by finish().
        out.open();
    }

    ~State() { endEarly(); }

    void endEarly()
    {
        stopEarly = true;
        for (std::thread &worker : earlyWorkers)
            worker.join();
        earlyWorkers.clear();
        if (earlyArchive >= 0)
            ::close(earlyArchive);
        earlyArchive = -1;
    }

    // The next whole piece the compressor has written and moved past, or -1 for none yet.
    qint64 claimEarly()
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (earlyArchive < 0)
            earlyArchive = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC);
        if (earlyArchive < 0 || (nextEarly + 1) * kPiece + kEarlyMargin > fileSize(earlyArchive))
            return -1;
        return nextEarly++;
    }

    // A piece that cannot be sealed early is simply left for finish().
    void earlyWork()
    {
        PieceBuffers buffers;
        while (!stopEarly) {
            const qint64 piece = claimEarly();
            if (piece < 0) {
                std::this_thread::sleep_for(kPoll);
                continue;
            }
            const qint64 at = piece * kPiece;
            QString ignored;
            if (!buffers.read(earlyArchive, at, kPiece) ||
                !buffers.seal(cipher, out.handle(), at, kPiece, readBack, &ignored))
                continue;
            const Digest digest = digestOf(buffers.plain.constData(), kPiece);
            const std::lock_guard<std::mutex> guard(lock);
            if (early.size() <= size_t(piece))
                early.resize(size_t(piece) + 1);
            early[size_t(piece)] = {true, digest};
        }
    }

    // Every piece of the archive as it is now, on every core: an early piece whose bytes are
    // unchanged stands, every other one is sealed now.
    bool sealAll(QString *problem)
    {
        const int archive = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC);
        if (archive < 0) {
            writeFailure = QStringLiteral("%1：%2").arg(archivePath, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        const qint64 size = fileSize(archive);
        const qint64 pieces = size < 0 ? 0 : (size + kPiece - 1) / kPiece;
        std::atomic<qint64> next{0};
        std::atomic<bool> failed{size < 0};
        std::mutex problemLock;
        const auto work = [&] {
            PieceBuffers buffers;
            for (qint64 piece = next++; piece < pieces && !failed; piece = next++) {
                const qint64 at = piece * kPiece;
                const qint64 length = std::min(kPiece, size - at);
                QString pieceProblem;
                bool ok = buffers.read(archive, at, length);
                const bool standing = ok && size_t(piece) < early.size() && early[size_t(piece)].sealed &&
                                      length == kPiece &&
                                      digestOf(buffers.plain.constData(), kPiece) == early[size_t(piece)].digest;
                if (ok && !standing)
                    ok = buffers.seal(cipher, out.handle(), at, DesCipher::paddedLength(length), readBack, &pieceProblem);
                if (!ok) {
                    const QString reason = QString::fromLocal8Bit(strerror(errno));
                    const std::lock_guard<std::mutex> guard(problemLock);
                    if (!failed.exchange(true)) {
                        *problem = pieceProblem;
                        if (pieceProblem.isEmpty())
                            writeFailure = reason;
                    }
                }
            }
        };
        std::vector<std::thread> workers;
        const qint64 threads = std::clamp<qint64>(cores(), 1, std::max<qint64>(pieces, 1));
        for (qint64 i = 1; i < threads; ++i)
            workers.emplace_back(work);
        work();
        for (std::thread &worker : workers)
            worker.join();
        ::close(archive);
        if (failed)
            return false;
        // Whatever an early piece wrote beyond the archive's final end goes.
        if (::ftruncate(out.handle(), off_t(DesCipher::paddedLength(size))) != 0) {
            writeFailure = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        return true;
    }
};

PackageSealer::PackageSealer(const QByteArray &key, const QString &archivePath, const QString &packagePath,
                             ReadBack readBack)
    : m_state(std::make_unique<State>(key, archivePath, packagePath, readBack))
{
}

PackageSealer::~PackageSealer() = default;

void PackageSealer::startEarly()
{
    State &state = *m_state;
    if (!state.out.isOk() || !state.earlyWorkers.empty())
        return;
    // Half the cores: the compressor is still at work on the others.
    for (int i = 0; i < std::max(1, cores() / 2); ++i)
        state.earlyWorkers.emplace_back([&state] { state.earlyWork(); });
}

int PackageSealer::earlyPieces() const
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    return int(std::count_if(m_state->early.cbegin(), m_state->early.cend(),
                             [](const State::Early &piece) { return piece.sealed; }));
}

bool PackageSealer::finish(QString *problem)
{
    QString scratch;
    if (!problem)
        problem = &scratch;
    State &state = *m_state;
    state.endEarly();
    if (!state.out.isOk()) {
        state.writeFailure = state.out.error();
        return false;
    }
    if (!state.sealAll(problem))
        return false;
    if (!state.out.commit()) {
        state.writeFailure = state.out.error();
        return false;
    }
    return true;
}

QString PackageSealer::writeFailure() const
{
    return m_state->writeFailure;
}

bool encryptArchive(const QByteArray &key, const QString &archivePath, const QString &packagePath, ReadBack readBack,
                    QString *problem)
{
    return PackageSealer(key, archivePath, packagePath, readBack).finish(problem);
}
