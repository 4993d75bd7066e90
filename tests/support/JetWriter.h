#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// Writes a Jet 4 (Access 2000) database file page by page, as far as a reader of the format
// needs it: the catalogue, table definitions (no indexes), data pages, long-value pages for
// memos, usage maps, and the header with its masked database password. Rows stream to the file
// as pages fill, so a large file needs little memory. Test and benchmark support only: the
// program reads such files through libmdb and never writes them.
//
//   JetWriter jet;
//   jet.setPassword(u"Secret_Key_01"_s);
//   jet.open(path);
//   const int t = jet.addTable(u"jcxx"_s, {{u"ID"_s, JetWriter::Type::Long}, {u"NAME"_s, JetWriter::Type::Text, 50}});
//   jet.addRow(t, {1, u"汉族"_s});
//   jet.finish(); // false with errorString() on any failure; the file is then absent
class JetWriter {
public:
    enum class Type {
        Boolean,  // Yes/No, kept in the row's null mask; a NULL reads as false
        Short,    // 16-bit integer
        Long,     // 32-bit integer
        Double,   // 64-bit float
        DateTime, // days since 1899-12-30, the time of day as the fraction
        Text,     // at most length characters, at most 255
        Memo,     // long text on long-value pages
        Ole,      // long binary
    };

    struct Column {
        QString name;
        Type type = Type::Text;
        int length = 255;           // characters, Text only
        bool autoIncrement = false; // Long only: a NULL takes the next number
    };

    JetWriter();
    ~JetWriter();
    JetWriter(const JetWriter &) = delete;
    JetWriter &operator=(const JetWriter &) = delete;

    // Set before finish(). The password has at most 20 characters; empty means none.
    void setPassword(const QString &password);
    // The creation date of the header, which also masks the password. Defaults to a fixed day
    // with a time of day, so files written alike are alike.
    void setCreationDate(const QDateTime &created);

    // Starts the file under an owner-only temporary name beside path; finish() syncs it and puts
    // it in place, and a writer that does not finish leaves nothing behind.
    bool open(const QString &path);
    // The table's number for addRow, or -1 (bad name, type or length, or after finish()).
    int addTable(const QString &name, const QList<Column> &columns);
    // One value per column, in order. A null QVariant is NULL. Booleans take bool or a number;
    // integers a number in range; DateTime a QDateTime, QDate, or text "yyyy-MM-dd" or
    // "yyyy-MM-dd HH:mm:ss"; Text and Memo a QString; Ole a QByteArray.
    bool addRow(int table, const QVariantList &values);
    // A row stored as the file's owner deleted it: its bytes stay on the page, flagged deleted,
    // and the table's row count leaves it out.
    bool addDeletedRow(int table, const QVariantList &values);
    // Writes the catalogue, the table definitions and the header and puts the file in place;
    // after any refused call before it, it writes nothing and gives false.
    bool finish();

    QString errorString() const;

    // Text as Jet 4 stores it: the compressed form (0xFF 0xFE, one byte per Latin character,
    // 0x00 switching to and from two-byte characters) when that is shorter than UCS-2 and
    // possible (no character ending in a 0x00 byte), otherwise UCS-2 little-endian.
    static QByteArray encodeText(const QString &text);
    // Days since 1899-12-30 with the time as the fraction; before that day the whole days are
    // negative and the time still counts forward, as Access stores them.
    static double dateValue(const QDateTime &when);
    // The 40 bytes at 0x42 of the header before the page's RC4 mask: the password in UCS-2,
    // padded with zeros, each byte XOR-ed with the little-endian 32-bit whole days of the
    // creation date (creationDate is the double stored at 0x72).
    static QByteArray maskedPassword(const QString &password, double creationDate);
    // The RC4 key stream that masks the header page from 0x18 for 128 bytes.
    static QByteArray headerMask();

private:
    struct State;
    std::unique_ptr<State> d;
};
