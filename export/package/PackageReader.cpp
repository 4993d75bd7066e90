#include "export/package/PackageReader.h"

#include "export/package/DesCipher.h"
#include "export/package/PositionedIo.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>

#include <zip.h>

namespace {

constexpr qint64 kBlock = DesCipher::BlockSize;
constexpr qint64 kEndRecord = 22;
constexpr qint64 kMaxComment = 0xFFFF;
// Random reads (directory, local headers) decrypt a little; reading on grows the window.
constexpr qint64 kMinWindow = 512;
constexpr qint64 kMaxWindow = 1 << 20;
// A large entry is decrypted ahead of libzip in chunks on several cores: decryption costs
// more than inflating, and one big entry would otherwise keep one core busy long after the
// others are done. Chunks ahead per reader bound the memory.
constexpr qint64 kAheadChunk = 1 << 20;
constexpr int kChunksAhead = 6;
constexpr qint64 kAheadFrom = 2 * kAheadChunk;

quint16 le16(const char *p)
{
    return quint16(uchar(p[0]) | (uchar(p[1]) << 8));
}

quint32 le32(const char *p)
{
    return quint32(le16(p)) | (quint32(le16(p + 2)) << 16);
}

// Shared by every reader of the process: the decryption ahead never takes more threads
// than there are cores, however many entries are read at once.
QThreadPool &decryptionPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        pool.setObjectName(QStringLiteral("PackageDecryption"));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

QString zipProblem(const zip_error_t *error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC:
        return QStringLiteral("CRC-32 校验不符");
    case ZIP_ER_INCONS:
        return QStringLiteral("大小或结构与目录不一致");
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
        return QStringLiteral("压缩数据已损坏");
    case ZIP_ER_NOZIP:
        return QStringLiteral("不是 ZIP 归档");
    default:
        return QString::fromUtf8(zip_error_strerror(const_cast<zip_error_t *>(error)));
    }
}

} // namespace

// The decrypting byte source libzip reads the archive through.
struct PackageReader::Source {
    QFile file;
    DesCipher cipher;
    bool plain = false; // the compressor's archive itself: nothing to decrypt, no padding
    qint64 packageSize = 0;
    qint64 length = 0; // of the archive, padding excluded
    qint64 position = 0;
    QByteArray window;
    qint64 windowStart = -1;
    qint64 windowLength = 0;
    qint64 nextWindow = kMinWindow;
    // While an entry is read: how far it can reach from its first read, and where it ends;
    // the window decrypts nothing beyond (the next entry may be another thread's).
    qint64 span = 0;
    qint64 spanEnd = -1;
    struct Chunk {
        qint64 start = 0;
        qint64 size = 0;
        std::future<QByteArray> plain; // empty when the chunk could not be read
    };
    std::deque<Chunk> ahead;
    zip_error_t error;

    Source(const QString &path, const QByteArray &key, bool plainArchive)
        : file(path)
        , cipher(key)
        , plain(plainArchive)
    {
        zip_error_init(&error);
    }
    ~Source()
    {
        dropAhead();
        zip_error_fini(&error);
    }

    // Decrypts [start, start + size) of the package, start and size multiples of 8.
    bool decryptAt(qint64 start, qint64 size, char *into)
    {
        if (!readFullAt(file.handle(), start, size, into))
            return false;
        if (!plain)
            cipher.decrypt(into, into, size);
        return true;
    }

    // The tasks read through this file: none may outlive it.
    void dropAhead()
    {
        for (Chunk &chunk : ahead)
            chunk.plain.wait();
        ahead.clear();
    }

    void queueChunk(qint64 start, qint64 size)
    {
        auto promise = std::make_shared<std::promise<QByteArray>>();
        ahead.push_back({start, size, promise->get_future()});
        decryptionPool().start([promise, fd = file.handle(), decrypter = cipher, start, size] {
            QByteArray plain(size, Qt::Uninitialized);
            if (readFullAt(fd, start, size, plain.data()))
                decrypter.decrypt(plain.data(), plain.data(), size);
            else
                plain.clear();
            promise->set_value(std::move(plain));
        });
    }

    // Keeps kChunksAhead chunks under way up to the end of the entry being read, from the
    // last one queued or, when none is, from from.
    void fillAhead(qint64 from)
    {
        qint64 next = ahead.empty() ? from : ahead.back().start + ahead.back().size;
        const qint64 end = std::min(packageSize, DesCipher::paddedLength(spanEnd));
        while (int(ahead.size()) < kChunksAhead && next < end) {
            const qint64 size = std::min(kAheadChunk, end - next);
            queueChunk(next, size);
            next += size;
        }
    }

    enum class Ahead { NotUsed, Ready, Failed };

    // Makes the window the chunk holding position from the decryption ahead. NotUsed when
    // the rest of the entry is small or it is not read onward: the caller decrypts in place.
    Ahead windowFromAhead()
    {
        const bool queued =
            !ahead.empty() && position >= ahead.front().start && position < ahead.front().start + ahead.front().size;
        if (!queued) {
            dropAhead();
            if (plain || spanEnd < 0 || spanEnd - position < kAheadFrom)
                return Ahead::NotUsed;
            fillAhead(position / kBlock * kBlock);
        }
        Chunk chunk = std::move(ahead.front());
        ahead.pop_front();
        fillAhead(chunk.start + chunk.size);
        window = chunk.plain.get();
        if (window.size() != chunk.size) {
            windowStart = -1;
            return Ahead::Failed;
        }
        windowStart = chunk.start;
        windowLength = chunk.size;
        return Ahead::Ready;
    }

    qint64 readAt(char *into, qint64 wanted)
    {
        qint64 done = 0;
        wanted = std::min(wanted, length - position);
        while (done < wanted) {
            if (position < windowStart || position >= windowStart + windowLength) {
                const bool onward = position == windowStart + windowLength;
                nextWindow = onward ? std::min(nextWindow * 2, kMaxWindow) : kMinWindow;
                const qint64 start = position / kBlock * kBlock;
                const qint64 needed = DesCipher::paddedLength(position - start + wanted - done);
                if (span > 0 && spanEnd < 0)
                    spanEnd = position + span;
                const Ahead fromAhead = windowFromAhead();
                if (fromAhead == Ahead::Ready)
                    continue;
                if (fromAhead == Ahead::Failed) {
                    zip_error_set(&error, ZIP_ER_READ, EIO);
                    return -1;
                }
                qint64 size = std::max(nextWindow, needed);
                if (spanEnd >= 0)
                    size = std::min(size, std::max(needed, DesCipher::paddedLength(spanEnd - start)));
                size = std::min(size, packageSize - start);
                window.resize(size);
                if (!decryptAt(start, size, window.data())) {
                    windowStart = -1;
                    zip_error_set(&error, ZIP_ER_READ, EIO);
                    return -1;
                }
                windowStart = start;
                windowLength = size;
            }
            const qint64 n = std::min(wanted - done, windowStart + windowLength - position);
            std::memcpy(into + done, window.constData() + (position - windowStart), size_t(n));
            done += n;
            position += n;
        }
        return done;
    }

    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *self = static_cast<Source *>(userdata);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return self->readAt(static_cast<char *>(data), qint64(std::min<zip_uint64_t>(len, 1u << 30)));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(self->length);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(self->position),
                                                                  zip_uint64_t(self->length), data, len, &self->error);
            if (at < 0)
                return -1;
            self->position = at;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return self->position;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Why a package without its end record is what it is: a first block that is no ZIP local
    // header means the key does not fit; otherwise the file was cut short, and the headers it
    // still holds tell at least how long it must be.
    QString incomplete()
    {
        const qint64 readable = packageSize / kBlock * kBlock;
        QByteArray first(kBlock, Qt::Uninitialized);
        if (readable < kBlock || !decryptAt(0, kBlock, first.data()) || !first.startsWith("PK\x03\x04")) {
            if (readable >= kBlock)
                return QStringLiteral("解密后不是 ZIP 归档：密钥不对（与发送方的 PackageKey 不同），或这不是导出的数据包");
            return QStringLiteral("数据包不完整（应至少 %1 字节，只有 %2 字节）").arg(kEndRecord + 30).arg(packageSize);
        }
        // Bytes at [at, at + size) of the archive, when the file holds them.
        auto bytesAt = [&](qint64 at, qint64 size, QByteArray *out) {
            const qint64 start = at / kBlock * kBlock;
            const qint64 length = DesCipher::paddedLength(at + size - start);
            if (start + length > readable)
                return false;
            QByteArray plainBytes(length, Qt::Uninitialized);
            if (!decryptAt(start, length, plainBytes.data()))
                return false;
            *out = plainBytes.mid(at - start, size);
            return true;
        };
        qint64 at = 0;
        QByteArray header;
        for (;;) {
            if (!bytesAt(at, 46, &header))
                break;
            if (header.startsWith("PK\x03\x04")) {
                at += 30 + le16(header.constData() + 26) + le16(header.constData() + 28) + le32(header.constData() + 18);
                if (le16(header.constData() + 6) & 8)
                    at += 16;
            } else if (header.startsWith("PK\x01\x02")) {
                at += 46 + le16(header.constData() + 28) + le16(header.constData() + 30) + le16(header.constData() + 32);
            } else {
                break;
            }
            if (at > readable)
                break;
        }
        const qint64 needed = DesCipher::paddedLength(at + kEndRecord);
        if (needed <= packageSize && packageSize % kBlock != 0)
            return QStringLiteral("数据包长度 %1 字节，不是 8 的倍数：数据包已损坏或末尾有多余数据").arg(packageSize);
        if (needed <= packageSize)
            return QStringLiteral("ZIP 结束记录不在数据包末尾的填充之内：数据包已损坏或末尾有多余数据");
        return QStringLiteral("数据包不完整（应至少 %1 字节，只有 %2 字节）").arg(needed).arg(packageSize);
    }

    // The archive's length: its end record must finish within the last block, with only
    // zero bytes after it (at the file's end for a plain archive). 0 when there is no such record.
    qint64 findArchiveEnd(QString *problem)
    {
        const qint64 tail = std::min(packageSize, (kEndRecord + kMaxComment + kBlock * 2) / kBlock * kBlock);
        const qint64 padding = plain ? 0 : kBlock - 1;
        QByteArray bytes(tail, Qt::Uninitialized);
        if (!decryptAt(packageSize - tail, tail, bytes.data())) {
            *problem = plain ? QStringLiteral("压缩文件无法读取：") + file.errorString()
                             : QStringLiteral("数据包无法读取：") + file.errorString();
            return 0;
        }
        qint64 zeros = 0;
        while (zeros < std::min<qint64>(tail, padding) && bytes.at(tail - 1 - zeros) == '\0')
            ++zeros;
        bool elsewhere = false;
        for (qint64 at = tail - kEndRecord; at >= 0; --at) {
            if (std::memcmp(bytes.constData() + at, "PK\x05\x06", 4) != 0)
                continue;
            const qint64 end = at + kEndRecord + le16(bytes.constData() + at + 20);
            if (end <= tail && tail - end <= zeros)
                return packageSize - (tail - end);
            elsewhere = true;
        }
        if (plain)
            *problem = elsewhere ? QStringLiteral("ZIP 结束记录不在压缩文件末尾：压缩文件不完整或末尾有多余数据")
                                 : QStringLiteral("压缩程序生成的文件不是 ZIP 归档");
        else
            *problem = incomplete();
        return 0;
    }
};

PackageReader::PackageReader() = default;

PackageReader::~PackageReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

std::unique_ptr<PackageReader> PackageReader::open(const QString &hePath, const QByteArray &key, QString *problem,
                                                   bool thorough)
{
    return openSource(hePath, key, false, problem, thorough);
}

std::unique_ptr<PackageReader> PackageReader::openArchive(const QString &zipPath, QString *problem, bool thorough)
{
    return openSource(zipPath, QByteArray(), true, problem, thorough);
}

std::unique_ptr<PackageReader> PackageReader::openSource(const QString &path, const QByteArray &key, bool plain,
                                                         QString *problem, bool thorough)
{
    QString scratch;
    if (!problem)
        problem = &scratch;
    std::unique_ptr<PackageReader> reader(new PackageReader);
    reader->m_source = std::make_unique<Source>(path, key, plain);
    Source &source = *reader->m_source;
    const QString noun = plain ? QStringLiteral("压缩文件") : QStringLiteral("数据包");
    if (!source.file.open(QIODevice::ReadOnly)) {
        *problem = noun + QStringLiteral("无法打开：") + source.file.errorString();
        return nullptr;
    }
    source.packageSize = source.file.size();
    if (source.packageSize == 0) {
        *problem = noun + QStringLiteral("是空文件");
        return nullptr;
    }
    if (!plain && source.packageSize % kBlock != 0) {
        *problem = source.incomplete();
        return nullptr;
    }
    source.length = source.findArchiveEnd(problem);
    if (source.length == 0)
        return nullptr;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *zs = zip_source_function_create(&Source::callback, &source, &error);
    if (zs)
        reader->m_zip = zip_open_from_source(zs, ZIP_RDONLY | (thorough ? ZIP_CHECKCONS : 0), &error);
    if (!reader->m_zip) {
        *problem = QStringLiteral("ZIP 结构有误：") + zipProblem(&error);
        if (zs)
            zip_source_free(zs);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(reader->m_zip, 0);
    reader->m_entries.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(reader->m_zip, zip_uint64_t(i), 0, &st) != 0) {
            *problem =
                QStringLiteral("ZIP 结构有误：第 %1 个条目：").arg(i + 1) + zipProblem(zip_get_error(reader->m_zip));
            return nullptr;
        }
        reader->m_entries.append({QString::fromUtf8(st.name), qint64(st.size), qint64(st.comp_size), st.crc});
    }
    return reader;
}

qint64 PackageReader::packageSize() const
{
    return m_source->packageSize;
}

qint64 PackageReader::archiveSize() const
{
    return m_source->length;
}

const QList<PackageReader::Entry> &PackageReader::entries() const
{
    return m_entries;
}

bool PackageReader::read(int index, const std::function<bool(QByteArrayView)> &sink, QString *problem)
{
    const Entry &entry = m_entries.at(index);
    // Its local header (name and extra fields well below the slack) and its data.
    constexpr qint64 headerSlack = 1024;
    m_source->span = entry.compressedSize + headerSlack;
    m_source->spanEnd = -1;
    struct SpanReset {
        Source &source;
        ~SpanReset()
        {
            source.dropAhead();
            source.span = 0;
            source.spanEnd = -1;
        }
    } spanReset{*m_source};
    // A damaged entry is named for the operator, who asks the sender for a new export.
    auto damaged = [&](const zip_error_t *error) {
        const int code = zip_error_code_zip(error);
        const bool broken = code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_ZLIB;
        if (broken && entry.name.startsWith(QLatin1String("PIC/")))
            return QStringLiteral("照片 %1 已损坏，请发送方重新导出").arg(entry.name);
        if (broken)
            return entry.name + QStringLiteral("：") + zipProblem(error) + QStringLiteral("，文件已损坏，请发送方重新导出");
        return entry.name + QStringLiteral("：") + zipProblem(error);
    };
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        *problem = damaged(zip_get_error(m_zip));
        return false;
    }
    QByteArray buffer(qsizetype(256) << 10, Qt::Uninitialized);
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            *problem = damaged(zip_file_get_error(file));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        if (!sink(QByteArrayView(buffer.constData(), n))) {
            zip_fclose(file);
            return false;
        }
    }
    zip_fclose(file);
    if (ok && total != entry.size) {
        *problem = entry.name + QStringLiteral("：读出 %1 字节，目录记为 %2 字节").arg(total).arg(entry.size);
        ok = false;
    }
    return ok;
}

QByteArray PackageReader::readAll(int index, QString *problem)
{
    QByteArray all;
    all.reserve(qsizetype(std::min<qint64>(m_entries.at(index).size, qint64(1) << 30)));
    if (!read(
            index,
            [&](QByteArrayView chunk) {
                all.append(chunk.data(), chunk.size());
                return true;
            },
            problem))
        return {};
    return all;
}
