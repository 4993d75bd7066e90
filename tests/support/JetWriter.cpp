/*
 * Builds a Jet database by giving out page numbers from one counter and writing each finished page
 * at its own offset. Rows go through encodeRow into an open page per table, while long memo and
 * binary data goes to separate long-value pages that the row points to. Table definitions need
 * final row counts and usage map pointers, so finish() flushes the open pages, then writes the
 * catalogue, the definitions with their maps and at last the header before it commits. The first
 * error is kept in State and makes finish() discard the file, so earlier steps can stop halfway.
 */
#include "tests/support/JetWriter.h"

#include "export/package/PositionedIo.h"
#include "store/FileHelpers.h"

#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <openssl/rc4.h>

namespace {

constexpr int kPage = 4096;
constexpr int kDataHeader = 14;      // type, flag, free space, owner, 4 unknown, row count
constexpr int kMaxRowsPerPage = 255; // a long-value pointer holds the row in one byte
constexpr int kMapBytes = 64;        // a table's usage map row, as Jet sizes it
constexpr int kInlineMapPages = (kMapBytes - 5) * 8;
constexpr int kMapPagePages = (kPage - 4) * 8;      // pages one usage map page (type 0x05) covers
// 4096 - 14 - 2 - 4 = 4076: a chain row also needs its two-byte offset entry and the four-byte
// pointer to the next page, and a full chunk with both fills the page exactly.
constexpr int kChunk = kPage - kDataHeader - 2 - 4; // long-value bytes per page of a chain
constexpr int kInlineMemo = 64;                     // longer memos go to long-value pages
constexpr int kCompressibleMemo = 1024;
constexpr quint32 kCatalogPage = 2; // MSysObjects' definition, where readers look for it
constexpr quint32 kTablesContainer = 0x0F000001;

void put16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray &b, int at, quint32 v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}
void append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void append32(QByteArray &b, quint32 v)
{
    append16(b, v & 0xffff);
    append16(b, v >> 16);
}
void appendDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    append32(b, quint32(bits));
    append32(b, quint32(bits >> 32));
}

QByteArray ucs2(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text)
        append16(bytes, c.unicode());
    return bytes;
}

// Boolean counts as fixed although fixedSize gives it no bytes: its value is the null mask bit.
bool isFixed(JetWriter::Type type)
{
    return type != JetWriter::Type::Text && type != JetWriter::Type::Memo && type != JetWriter::Type::Ole;
}

int fixedSize(JetWriter::Type type)
{
    switch (type) {
    case JetWriter::Type::Short:
        return 2;
    case JetWriter::Type::Long:
        return 4;
    case JetWriter::Type::Double:
    case JetWriter::Type::DateTime:
        return 8;
    default:
        return 0;
    }
}

quint8 typeCode(JetWriter::Type type)
{
    switch (type) {
    case JetWriter::Type::Boolean:
        return 0x01;
    case JetWriter::Type::Short:
        return 0x03;
    case JetWriter::Type::Long:
        return 0x04;
    case JetWriter::Type::Double:
        return 0x07;
    case JetWriter::Type::DateTime:
        return 0x08;
    case JetWriter::Type::Text:
        return 0x0A;
    case JetWriter::Type::Ole:
        return 0x0B;
    case JetWriter::Type::Memo:
        return 0x0C;
    }
    return 0;
}

// A page whose rows are laid from its end towards its row offset table.
struct RowPage {
    QByteArray bytes;
    int rows = 0;
    int low = kPage; // first byte of the lowest row

    RowPage(quint8 type, QByteArrayView owner)
        : bytes(kPage, '\0')
    {
        bytes[0] = char(type);
        bytes[1] = 0x01;
        bytes.replace(4, 4, owner.toByteArray());
    }
    int freeSpace() const { return low - kDataHeader - 2 * rows; }
    // A row also costs a two-byte offset entry, so an empty page with 4082 free bytes takes a row
    // of 4080 at most. The row limit keeps row numbers within 0 to 254.
    bool fits(qsizetype size) const { return rows < kMaxRowsPerPage && size + 2 <= freeSpace(); }
    // Returns the row's index on this page, which pointers to long values and usage maps carry in
    // their low byte. It checks no space itself, so callers ask fits() first or know the size.
    int add(const QByteArray &row, bool deleted = false)
    {
        low -= int(row.size());
        bytes.replace(low, row.size(), row);
        // A deleted row keeps its bytes; readers test one or the other of its two flag bits.
        put16(bytes, kDataHeader + 2 * rows, quint32(low) | (deleted ? 0xc000 : 0));
        // rows is still the old count here, so the extra 2 stands for the offset entry just
        // written. After a 100-byte row on an empty page, low is 3996 and the field holds 3996 -
        // 14 - 2 = 3980.
        put16(bytes, 2, quint32(freeSpace() - 2));
        put16(bytes, 12, quint32(++rows));
        return rows - 1;
    }
};

QByteArray ownerOf(quint32 page)
{
    QByteArray owner;
    append32(owner, page);
    return owner;
}

struct ColumnLayout {
    JetWriter::Column column;
    int number = 0;
    int fixedOffset = 0; // within the fixed area, fixed columns
    int varIndex = 0;    // within the variable columns
};

struct Table {
    QString name;
    QList<ColumnLayout> columns;
    int fixedArea = 0;
    int varColumns = 0;
    quint32 definitionPage = 0;
    bool system = false;
    quint32 rowCount = 0;
    qint64 nextAuto = 1;
    // Ascending, because a page gets its number when it is flushed and the counter only grows;
    // usageMap relies on the first and last entries being the extremes.
    QList<quint32> dataPages;
    std::unique_ptr<RowPage> open; // the page rows go to until it is full

    // Fixed columns take their place in the fixed area, the others their slot among the
    // variable ones.
    void addColumn(const JetWriter::Column &column)
    {
        ColumnLayout layout{column, int(columns.size())};
        if (isFixed(column.type)) {
            layout.fixedOffset = fixedArea;
            fixedArea += fixedSize(column.type);
        } else {
            layout.varIndex = varColumns++;
        }
        columns.append(layout);
    }
};

} // namespace

struct JetWriter::State {
    QString password;
    QDateTime created{QDate(2009, 6, 15), QTime(9, 41, 27), QTimeZone::utc()};
    std::unique_ptr<SafeFileWriter> file;
    QString error;
    bool finished = false;
    quint32 nextPage = 3; // 0 header, 1 usage maps, 2 catalogue definition
    std::vector<std::unique_ptr<Table>> tables;
    std::unique_ptr<RowPage> longValues;
    // Taken when the page is opened, because rows hold pointers to it before it is written.
    quint32 longValuePage = 0;

    // Later messages are dropped, so errorString() names the first cause. Nothing clears error,
    // which is how one refused call makes finish() give up.
    bool fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }

    // page is widened before it is multiplied, as a 32-bit product would wrap at 4 GB. errno is
    // cleared so that a stale value is not reported; a failed write that sets none is reported as
    // a full disk.
    bool writePage(quint32 page, const QByteArray &bytes)
    {
        // Pages go where they belong: definitions and the header are written last, before them.
        errno = 0;
        if (!writeFullAt(file->handle(), qint64(page) * kPage, bytes.size(), bytes.constData()))
            return fail(QStringLiteral("cannot write page %1: %2")
                            .arg(page)
                            .arg(QString::fromLocal8Bit(std::strerror(errno ? errno : ENOSPC))));
        return true;
    }

    // The page gets its number here, not when it is opened, so tables filled in turn still collect
    // rising page numbers. With no page open there is nothing to do and the call succeeds; the
    // page is dropped even when the write fails.
    bool flushTablePage(Table &table)
    {
        if (!table.open)
            return true;
        const quint32 page = nextPage++;
        table.dataPages.append(page);
        const bool ok = writePage(page, table.open->bytes);
        table.open.reset();
        return ok;
    }

    bool flushLongValues()
    {
        if (!longValues)
            return true;
        const bool ok = writePage(longValuePage, longValues->bytes);
        longValues.reset();
        return ok;
    }

    // The pointer (page << 8 | row) to a long-value row that holds bytes.
    bool addLongValue(const QByteArray &bytes, quint32 *pointer)
    {
        // A value that does not fit closes the page, and the space left on it stays unused.
        // longField sends at most 4076 bytes here, so a new page has room for it.
        if (longValues && !longValues->fits(bytes.size()) && !flushLongValues())
            return false;
        if (!longValues) {
            longValues = std::make_unique<RowPage>(0x01, QByteArrayView("LVAL", 4));
            longValuePage = nextPage++;
        }
        *pointer = longValuePage << 8 | quint32(longValues->add(bytes));
        return true;
    }

    // The 12-byte memo field: the length with where the bytes are, and the bytes when inline.
    bool longField(const QByteArray &data, QByteArray *field)
    {
        QByteArray head;
        // The top two bits of the length word tell where the data is: 0x80000000 inline after the
        // head, 0x40000000 in a single row, neither in a chain. The length itself must therefore
        // fit in 30 bits.
        if (data.size() > 0x3fffffff)
            return fail(QStringLiteral("long value of %1 bytes").arg(data.size()));
        if (data.size() <= kInlineMemo) {
            append32(head, quint32(data.size()) | 0x80000000u);
            append32(head, 0);
            append32(head, 0);
            *field = head + data;
            return true;
        }
        quint32 pointer = 0;
        if (data.size() <= kChunk) {
            if (!addLongValue(data, &pointer))
                return false;
            append32(head, quint32(data.size()) | 0x40000000u);
        } else {
            // A chain of whole pages: each row starts with the pointer to the next one.
            const int chunks = int((data.size() + kChunk - 1) / kChunk);
            // The chain's numbers are taken in one block, so each row can name the next page
            // before that page exists. With 10000 bytes there are 3 chunks of 4076, 4076 and 1848
            // bytes on consecutive pages.
            const quint32 first = nextPage;
            nextPage += quint32(chunks);
            for (int k = 0; k < chunks; ++k) {
                RowPage page(0x01, QByteArrayView("LVAL", 4));
                QByteArray row;
                // The last row's pointer is 0, which ends the chain; in the others the low byte is
                // 0 because a chain page holds just row 0.
                append32(row, k + 1 < chunks ? (first + quint32(k) + 1) << 8 : 0);
                row += data.mid(qsizetype(k) * kChunk, kChunk);
                page.add(row);
                if (!writePage(first + quint32(k), page.bytes))
                    return false;
            }
            pointer = first << 8;
            append32(head, quint32(data.size()));
        }
        append32(head, pointer);
        append32(head, 0);
        *field = head;
        return true;
    }

    // Writes the value over the zeros at the column's place in fixed, which keeps its size. A
    // Boolean writes nothing there and instead turns notNull off for false, so false and null are
    // stored alike.
    bool fixedValue(const ColumnLayout &layout, const QVariant &value, QByteArray &fixed, bool *notNull)
    {
        const Column &column = layout.column;
        const QString where = QStringLiteral("column %1").arg(column.name);
        switch (column.type) {
        case Type::Boolean:
            *notNull = value.toBool();
            return true;
        case Type::Short:
        case Type::Long: {
            bool ok = false;
            const qint64 v = value.toLongLong(&ok);
            const qint64 low =
                column.type == Type::Short ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
            const qint64 high =
                column.type == Type::Short ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
            if (!ok || v < low || v > high)
                return fail(where + QStringLiteral(": %1 is no integer in range").arg(value.toString()));
            QByteArray bytes;
            // Little-endian order lets the first two bytes serve as the 16-bit value: -2 becomes
            // FE FF FF FF and a Short keeps FE FF.
            append32(bytes, quint32(v));
            fixed.replace(layout.fixedOffset, fixedSize(column.type), bytes.left(fixedSize(column.type)));
            return true;
        }
        case Type::Double: {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok)
                return fail(where + QStringLiteral(": %1 is no number").arg(value.toString()));
            QByteArray bytes;
            appendDouble(bytes, v);
            fixed.replace(layout.fixedOffset, 8, bytes);
            return true;
        }
        case Type::DateTime: {
            QDateTime when;
            // Date and time are taken as they read and merely labelled UTC: no zone conversion
            // shifts them, and no daylight-saving gap can make them invalid.
            if (value.typeId() == QMetaType::QDate)
                when = QDateTime(value.toDate(), QTime(0, 0), QTimeZone::utc());
            else if (value.typeId() == QMetaType::QDateTime)
                when = QDateTime(value.toDateTime().date(), value.toDateTime().time(), QTimeZone::utc());
            else {
                // Text of ten characters is a date at midnight; longer text needs a space at index
                // 10 and the time after it. A T there is refused.
                const QString text = value.toString();
                const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
                const QTime time = text.size() > 10 ? QTime::fromString(text.mid(11), Qt::ISODate) : QTime(0, 0);
                if (text.size() > 10 && text.at(10) != QLatin1Char(' '))
                    when = {};
                else
                    when = QDateTime(date, time, QTimeZone::utc());
            }
            if (!when.isValid())
                return fail(where + QStringLiteral(": %1 is no date").arg(value.toString()));
            QByteArray bytes;
            appendDouble(bytes, dateValue(when));
            fixed.replace(layout.fixedOffset, 8, bytes);
            return true;
        }
        default:
            return fail(where + QStringLiteral(": not a fixed column"));
        }
    }

    bool varValue(const ColumnLayout &layout, const QVariant &value, QByteArray *bytes)
    {
        const Column &column = layout.column;
        switch (column.type) {
        case Type::Text: {
            const QString text = value.toString();
            if (text.size() > column.length)
                return fail(QStringLiteral("column %1: %2 characters, %3 allowed")
                                .arg(column.name)
                                .arg(text.size())
                                .arg(column.length));
            *bytes = encodeText(text);
            return true;
        }
        case Type::Memo: {
            const QString text = value.toString();
            // Jet compresses no long value over 1024 characters.
            return longField(text.size() > kCompressibleMemo ? ucs2(text) : encodeText(text), bytes);
        }
        case Type::Ole:
            return longField(value.toByteArray(), bytes);
        default:
            return fail(QStringLiteral("column %1: not a variable column").arg(column.name));
        }
    }

    // Lays a row out as column count, fixed area, variable data, end offset, variable offsets in
    // reverse, variable count and null mask. A Long 1 and a Text "ab" give 02 00, 01 00 00 00, 61
    // 00 62 00, 0A 00, 06 00, 01 00, 03: the text starts at 6 and ends at 10, and mask bits 0 and
    // 1 are set because a set bit means not null. Long values may reach the file before the row
    // itself is accepted.
    bool encodeRow(Table &table, const QVariantList &values, QByteArray *row)
    {
        if (values.size() != table.columns.size())
            return fail(QStringLiteral("%1: %2 values for %3 columns")
                            .arg(table.name)
                            .arg(values.size())
                            .arg(table.columns.size()));
        const int columnCount = int(table.columns.size());
        QByteArray fixed(table.fixedArea, '\0');
        QByteArray nullMask((columnCount + 7) / 8, '\0');
        QList<QByteArray> var(table.varColumns);
        for (int i = 0; i < columnCount; ++i) {
            const ColumnLayout &layout = table.columns.at(i);
            QVariant value = values.at(i);
            // After an explicit 10 the next null takes 11; an explicit 4 then leaves the counter
            // as it is, so generated numbers do not repeat earlier ones.
            if (layout.column.autoIncrement) {
                if (value.isNull())
                    value = table.nextAuto;
                table.nextAuto = std::max(table.nextAuto, value.toLongLong() + 1);
            }
            bool notNull = !value.isNull();
            if (notNull) {
                const bool ok = isFixed(layout.column.type) ? fixedValue(layout, value, fixed, &notNull)
                                                            : varValue(layout, value, &var[layout.varIndex]);
                if (!ok)
                    return false;
            }
            if (notNull)
                nullMask[layout.number / 8] = char(nullMask[layout.number / 8] | (1 << (layout.number % 8)));
        }
        QByteArray bytes;
        append16(bytes, quint32(columnCount));
        bytes += fixed;
        QList<int> offsets;
        for (const QByteArray &v : var) {
            offsets.append(int(bytes.size()));
            bytes += v;
        }
        if (table.varColumns > 0) {
            append16(bytes, quint32(bytes.size())); // end of the variable data
            for (qsizetype k = offsets.size() - 1; k >= 0; --k)
                append16(bytes, quint32(offsets.at(k)));
            append16(bytes, quint32(table.varColumns));
        }
        bytes += nullMask;
        *row = bytes;
        return true;
    }

    bool addRow(int number, const QVariantList &values, bool deleted)
    {
        if (!file || finished || number < 0 || size_t(number) >= tables.size())
            return fail(QStringLiteral("no such table or file: %1").arg(number));
        Table &table = *tables.at(number);
        QByteArray row;
        if (!encodeRow(table, values, &row))
            return false;
        // Rows do not span pages, so 4080 bytes is the limit. Without this test a longer row would
        // be added to a fresh page regardless, as fits() is asked only about a page already open.
        if (row.size() + 2 > kPage - kDataHeader)
            return fail(QStringLiteral("%1: a row of %2 bytes does not fit a page").arg(table.name).arg(row.size()));
        if (table.open && !table.open->fits(row.size()) && !flushTablePage(table))
            return false;
        if (!table.open)
            table.open = std::make_unique<RowPage>(0x01, ownerOf(table.definitionPage));
        table.open->add(row, deleted);
        if (!deleted)
            ++table.rowCount;
        return true;
    }

    // A usage map row: the pages inline when they lie close together, else pointers to map
    // pages, which are written here.
    bool usageMap(const QList<quint32> &pages, QByteArray *map)
    {
        QByteArray row(kMapBytes, '\0');
        // pages must be ascending. An empty list gives start and last 0 and so the inline form
        // with no bit set, which is how finish() makes the free-pages map.
        const quint32 start = pages.isEmpty() ? 0 : pages.first();
        const quint32 last = pages.isEmpty() ? 0 : pages.last();
        // Pages 5, 7 and 14 start at 5 and set bits 0, 2 and 9, so bytes 5 and 6 of the row become
        // 05 and 02. Byte 0 stays 0 to mark the inline form.
        if (last - start < quint32(kInlineMapPages)) {
            put32(row, 1, start);
            for (quint32 page : pages)
                row[5 + int((page - start) / 8)] = char(row[5 + int((page - start) / 8)] | (1 << ((page - start) % 8)));
            *map = row;
            return true;
        }
        row[0] = 0x01;
        const int mapPages = int(last / kMapPagePages) + 1;
        // After the first byte there is room for 15 pointers, since 1 + 4 * 15 = 61 and a
        // sixteenth would need 65. That covers 15 * 32736 = 491040 pages, about 2 billion bytes.
        if (1 + 4 * mapPages > kMapBytes)
            return fail(QStringLiteral("file too large for a usage map"));
        for (int k = 0; k < mapPages; ++k) {
            QByteArray bits(kPage, '\0');
            bits[0] = 0x05;
            bits[1] = 0x01;
            bool any = false;
            for (quint32 page : pages) {
                if (page / kMapPagePages != quint32(k))
                    continue;
                const quint32 bit = page % kMapPagePages;
                bits[4 + int(bit / 8)] = char(bits[4 + int(bit / 8)] | (1 << (bit % 8)));
                any = true;
            }
            // A stretch without pages of this table gets no map page, and its pointer stays 0.
            if (!any)
                continue;
            const quint32 at = nextPage++;
            if (!writePage(at, bits))
                return false;
            put32(row, 1 + 4 * k, at);
        }
        *map = row;
        return true;
    }

    // Builds the whole definition as one byte string without page heads, which writeDefinition
    // then cuts up. The order of the appends is the format. Row count and auto number are read as
    // they stand, so it must run after the table's last row.
    QByteArray definition(const Table &table, quint32 usedMap, quint32 freeMap) const
    {
        QByteArray def;
        append32(def, 0); // length, set below
        append32(def, 0);
        append32(def, table.rowCount);
        const bool hasAuto = std::any_of(table.columns.begin(), table.columns.end(),
                                         [](const ColumnLayout &c) { return c.column.autoIncrement; });
        append32(def, hasAuto ? quint32(table.nextAuto) : 0);
        def.append(char(hasAuto ? 1 : 0));
        def.append(3 + 4 + 8, '\0');
        def.append(char(table.system ? 0x53 : 0x4e));
        append16(def, quint32(table.columns.size()));
        append16(def, quint32(table.varColumns));
        append16(def, quint32(table.columns.size()));
        append32(def, 0); // indexes
        append32(def, 0);
        append32(def, usedMap);
        append32(def, freeMap);
        for (const ColumnLayout &layout : table.columns) {
            const Column &column = layout.column;
            const bool text = column.type == Type::Text || column.type == Type::Memo;
            QByteArray entry(25, '\0');
            entry[0] = char(typeCode(column.type));
            put16(entry, 5, quint32(layout.number));
            put16(entry, 7, quint32(layout.varIndex));
            put16(entry, 9, quint32(layout.number));
            if (text)
                put16(entry, 11, 0x0409); // General sort order
            // Bit 0x01 means fixed, and auto-increment replaces 0x02 rather than adding to it. A
            // Long has 0x03, a Text 0x02 and an auto-increment Long 0x05.
            quint8 flags = 0x02;
            if (isFixed(column.type))
                flags |= 0x01;
            if (column.autoIncrement)
                flags = 0x01 | 0x04;
            entry[15] = char(flags);
            entry[16] = char(text ? 0x01 : 0x00); // Unicode compression
            put16(entry, 21, quint32(layout.fixedOffset));
            // Text lengths are stored in bytes, so 50 characters give 100. Memo and Ole get 0, and
            // Boolean gets 1 although fixedSize says 0.
            const int length = column.type == Type::Text ? 2 * column.length : fixedSize(column.type);
            put16(entry, 23, quint32(column.type == Type::Boolean ? 1 : length));
            def += entry;
        }
        for (const ColumnLayout &layout : table.columns) {
            const QByteArray name = ucs2(layout.column.name);
            append16(def, quint32(name.size()));
            def += name;
        }
        append16(def, 0xffff); // no column usage maps follow
        put32(def, 0, quint32(def.size()));
        return def;
    }

    // A definition continues on further pages, each with its own eight-byte head.
    bool writeDefinition(quint32 firstPage, const QByteArray &def)
    {
        // A 5000-byte definition fills 4088 bytes of firstPage and puts 912 on a page newly taken
        // from nextPage, with 4088 - 912 = 3176 noted as free. Each page must name its successor,
        // so that number is taken before the page is written.
        constexpr int perPage = kPage - 8;
        const int pages = int((def.size() + perPage - 1) / perPage);
        quint32 page = firstPage;
        for (int k = 0; k < pages; ++k) {
            const QByteArray chunk = def.mid(qsizetype(k) * perPage, perPage);
            const quint32 next = k + 1 < pages ? nextPage++ : 0;
            QByteArray bytes(kPage, '\0');
            bytes[0] = 0x02;
            bytes[1] = 0x01;
            put16(bytes, 2, quint32(perPage - chunk.size()));
            put32(bytes, 4, next);
            bytes.replace(8, chunk.size(), chunk);
            if (!writePage(page, bytes))
                return false;
            page = next;
        }
        return true;
    }

    // Fields are filled in plain and masked last: the key stream covers bytes 0x18 to 0x97, so the
    // signature and version before it stay readable, while code page, password and date are
    // masked. The password is thus masked twice.
    QByteArray header() const
    {
        QByteArray page(kPage, '\0');
        put32(page, 0, 0x00000100);
        page.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
        put32(page, 0x14, 1);   // Jet 4
        put16(page, 0x3c, 936); // the Chinese code page the old program ran under
        const double createdValue = dateValue(created);
        page.replace(0x42, 40, maskedPassword(password, createdValue));
        put32(page, 0x6e, 0x0409);
        QByteArray date;
        appendDouble(date, createdValue);
        page.replace(0x72, 8, date);
        const QByteArray mask = headerMask();
        for (int i = 0; i < mask.size(); ++i)
            page[0x18 + i] = char(page[0x18 + i] ^ mask[i]);
        return page;
    }
};

JetWriter::JetWriter()
    : d(std::make_unique<State>())
{
}

JetWriter::~JetWriter() = default;

void JetWriter::setPassword(const QString &password)
{
    d->password = password;
}

void JetWriter::setCreationDate(const QDateTime &created)
{
    d->created = created;
}

bool JetWriter::open(const QString &path)
{
    d->file = std::make_unique<SafeFileWriter>(path);
    if (!d->file->open())
        return d->fail(QStringLiteral("cannot create %1: %2").arg(path, d->file->error()));
    return true;
}

int JetWriter::addTable(const QString &name, const QList<Column> &columns)
{
    if (!d->file || d->finished || name.isEmpty() || name.size() > 64 || columns.isEmpty() || columns.size() > 255) {
        d->fail(QStringLiteral("cannot add table %1").arg(name));
        return -1;
    }
    auto table = std::make_unique<Table>();
    table->name = name;
    for (const Column &column : columns) {
        const bool badText = column.type == Type::Text && (column.length < 1 || column.length > 255);
        const bool badAuto = column.autoIncrement && column.type != Type::Long;
        if (column.name.isEmpty() || badText || badAuto) {
            d->fail(QStringLiteral("%1: bad column %2").arg(name, column.name));
            return -1;
        }
        table->addColumn(column);
    }
    // Reserved now so that data pages and the catalogue can carry the number; the page itself is
    // written in finish(), when the counts are known.
    table->definitionPage = d->nextPage++;
    d->tables.push_back(std::move(table));
    return int(d->tables.size() - 1);
}

bool JetWriter::addRow(int table, const QVariantList &values)
{
    return d->addRow(table, values, false);
}

bool JetWriter::addDeletedRow(int table, const QVariantList &values)
{
    return d->addRow(table, values, true);
}

bool JetWriter::finish()
{
    if (!d->file || d->finished)
        return d->fail(QStringLiteral("no file open"));
    // Set before the checks below, so a finish() that fails cannot be tried again.
    d->finished = true;
    // A row or table that was refused leaves no file that lacks it.
    if (d->password.size() > 20)
        d->fail(QStringLiteral("a database password has at most 20 characters"));
    if (!d->error.isEmpty()) {
        d->file.reset(); // takes its temporary file with it
        return false;
    }
    Table catalog;
    catalog.name = QStringLiteral("MSysObjects");
    catalog.system = true;
    catalog.definitionPage = kCatalogPage;
    const QList<Column> catalogColumns{
        {QStringLiteral("Id"), Type::Long},
        {QStringLiteral("ParentId"), Type::Long},
        {QStringLiteral("Name"), Type::Text, 128},
        {QStringLiteral("Type"), Type::Short},
        {QStringLiteral("DateCreate"), Type::DateTime},
        {QStringLiteral("DateUpdate"), Type::DateTime},
        {QStringLiteral("Flags"), Type::Long},
        {QStringLiteral("LvProp"), Type::Ole},
    };
    for (const Column &column : catalogColumns)
        catalog.addColumn(column);
    const QDateTime created = d->created;
    // The Id of a catalogue row is the table's definition page, which is how a reader gets from a
    // name to its columns. The cast to qint32 matters for 0x80000000, which as an unsigned number
    // would fail the range test of a Long.
    auto catalogRow = [&](quint32 page, const QString &name, quint32 flags) {
        return QVariantList{qint32(page), qint32(kTablesContainer), name, 1, created, created, qint32(flags),
                            QVariant()};
    };
    bool ok = true;
    QList<QByteArray> catalogRows;
    QByteArray row;
    ok = d->encodeRow(catalog, catalogRow(kCatalogPage, catalog.name, 0x80000000u), &row);
    catalogRows.append(row);
    for (const auto &table : d->tables) {
        // The table's last page goes out here, before its usage map is built from dataPages.
        ok = ok && d->flushTablePage(*table) &&
             d->encodeRow(catalog, catalogRow(table->definitionPage, table->name, 0), &row);
        catalogRows.append(row);
    }
    ok = ok && d->flushLongValues();
    for (const QByteArray &bytes : catalogRows) {
        if (!ok)
            break;
        if (!catalog.open || !catalog.open->fits(bytes.size()))
            ok = d->flushTablePage(catalog);
        if (!catalog.open)
            catalog.open = std::make_unique<RowPage>(0x01, ownerOf(kCatalogPage));
        catalog.open->add(bytes);
        ++catalog.rowCount;
    }
    ok = ok && d->flushTablePage(catalog);

    // Each table's used-pages and free-pages maps are rows of map pages, the first at page 1.
    QList<Table *> all{&catalog};
    for (const auto &table : d->tables)
        all.append(table.get());
    RowPage maps(0x01, ownerOf(0));
    quint32 mapPage = 1;
    for (Table *table : all) {
        QByteArray used;
        QByteArray none;
        ok = ok && d->usageMap(table->dataPages, &used) && d->usageMap({}, &none);
        if (!ok)
            break;
        // Both maps of a table go on one page: two 64-byte rows with their offset entries take 132
        // bytes, so a page serves 30 tables. The 2 is the second row's entry, as fits() adds the
        // first.
        if (!maps.fits(used.size() + none.size() + 2)) {
            ok = d->writePage(mapPage, maps.bytes);
            maps = RowPage(0x01, ownerOf(0));
            mapPage = d->nextPage++;
        }
        const quint32 usedRow = mapPage << 8 | quint32(maps.add(used));
        const quint32 freeRow = mapPage << 8 | quint32(maps.add(none));
        ok = ok && d->writeDefinition(table->definitionPage, d->definition(*table, usedRow, freeRow));
    }
    // The last map page is still unwritten at this point. The header goes out after it, and the
    // file is put in place only when every page was written.
    ok = ok && d->writePage(mapPage, maps.bytes) && d->writePage(0, d->header());
    if (ok && !d->file->commit())
        ok = d->fail(QStringLiteral("cannot put the file in place: %1").arg(d->file->error()));
    if (!ok)
        d->file.reset();
    return ok;
}

QString JetWriter::errorString() const
{
    return d->error;
}

// Splits the text into runs of narrow and wide characters and picks a mode per run. "abcdef中"
// becomes FF FE, six bytes, a switch byte and 2D 4E: 11 bytes against 14. Equal sizes stay wide,
// so "ab" is not compressed but "abc" is, with 5 against 6.
QByteArray JetWriter::encodeText(const QString &text)
{
    const QByteArray wide = ucs2(text);
    // In two-byte mode the low byte comes first, so a zero there, as in U+4E00, would read as the
    // switch back.
    for (const QChar c : text) {
        if ((c.unicode() & 0xff) == 0)
            return wide;
    }
    auto narrow = [](QChar c) { return c.unicode() < 0x100; };
    QByteArray out("\xff\xfe", 2);
    bool compressed = true;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        const bool runNarrow = narrow(text.at(i));
        while (end < text.size() && narrow(text.at(end)) == runNarrow)
            ++end;
        const qsizetype length = end - i;
        // Leaving two-byte mode costs a switch byte, and another when wide text follows.
        const bool wantCompressed = runNarrow && (compressed || length > (end < text.size() ? 2 : 1));
        // A narrow run inside wide text needs three characters to gain: two would save 2 bytes and
        // spend 2 on switching. At the end of the text two are enough.
        if (wantCompressed != compressed) {
            out.append('\0');
            compressed = wantCompressed;
        }
        for (qsizetype k = i; k < end; ++k) {
            if (compressed)
                out.append(char(text.at(k).unicode()));
            else
                append16(out, text.at(k).unicode());
        }
        i = end;
    }
    return out.size() < wide.size() ? out : wide;
}

double JetWriter::dateValue(const QDateTime &when)
{
    // 1899-12-29 06:00 is day -1 and gives -1.25, not -0.75; 2009-06-15 gives 39979 plus its time.
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(when.date());
    const double time = when.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + time : double(days) - time;
}

QByteArray JetWriter::maskedPassword(const QString &password, double creationDate)
{
    // 2009-06-15 is day 39979 or 0x9C2B, so the mask is 2B 9C 00 00 and a first character A, 41
    // 00, turns into 6A 9C.
    QByteArray bytes = ucs2(password.left(20));
    bytes.append(40 - bytes.size(), '\0');
    QByteArray mask;
    append32(mask, quint32(qint32(std::floor(creationDate))));
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ mask[i % 4]);
    return bytes;
}

// OpenSSL 3 marks the RC4 primitive deprecated; the header's mask is RC4 all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QByteArray JetWriter::headerMask()
{
    const unsigned char key[4] = {0xc7, 0xda, 0x39, 0x6b};
    RC4_KEY schedule;
    RC4_set_key(&schedule, 4, key);
    // RC4 XORs its key stream onto the input, so zeros come out as the key stream itself, ready
    // for header() to apply.
    const QByteArray zeros(128, '\0');
    QByteArray stream(128, '\0');
    RC4(&schedule, size_t(zeros.size()), reinterpret_cast<const unsigned char *>(zeros.constData()),
        reinterpret_cast<unsigned char *>(stream.data()));
    return stream;
}
#pragma GCC diagnostic pop
