#include "receive/CurrentDataExport.h"

#include "receive/ReceivingSchema.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"
#include "store/FileHelpers.h"
#include "store/Schema.h"
#include "store/SpreadsheetCsv.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>

#include <xlsxwriter.h>

namespace {

const QString kSenderTitle = QStringLiteral("报送单位");
constexpr int kSheetRows = 1048576; // the most a sheet holds, its header included
// Compared with QString::size(), so it counts UTF-16 units and not bytes: a Chinese character of
// three UTF-8 bytes usually counts as one.
constexpr int kCellChars = 32767;   // the most a cell holds
constexpr qint64 kProgressEvery = 100000;

// One sender's current rows of a table. The view is asked for one sender at a time and not
// joined: so the database streams it and sorts with bounded memory, where a join would first
// copy the whole view into memory.
QString currentRows(const ReceivingTable &table)
{
    QStringList columns;
    for (const QString &column : table.columns)
        columns << QStringLiteral("t.") + quotedIdentifier(column);
    for (const MarkColumn &mark : latestMarkColumns())
        columns << QStringLiteral("t.") + mark.name;
    return QStringLiteral("SELECT ") + columns.join(u',') + QStringLiteral(" FROM latest_") + table.name +
           QStringLiteral(" t WHERE t.package_id IN (SELECT id FROM packages WHERE sender = ?)"
                          " ORDER BY t.\"idcard\", t.\"betosys\"");
}

// Must give one title for each column of currentRows(), in the same order, or the values stand
// under the wrong headings.
QStringList headerOf(const ReceivingTable &table)
{
    QStringList header = QStringList{kSenderTitle} + table.titles;
    for (const MarkColumn &mark : latestMarkColumns())
        header << mark.title;
    return header;
}

// A sheet name as spreadsheets take it: none of []:*?/\, at most 31 characters, not used before.
QString sheetName(const QString &title, QStringList *used)
{
    QString name = title;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char('_'));
    name = name.left(31);
    // The comparison ignores case, since spreadsheets take names that differ only in case as the
    // same. The suffix must fit within the 31 characters too: a 31-character title used a second
    // time keeps its first 28 and gets the three of （2）.
    for (int n = 2; used->contains(name, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral("（%1）").arg(n);
        name = name.left(31 - suffix.size()) + suffix;
    }
    used->append(name);
    return name;
}

// Owns the library's workbook and the position in its current sheet. The order of calls is
// isOpen(), startSheet(), writeRow() for each row, then close(); after close() only destruction is
// left.
class Workbook {
public:
    Workbook(const QString &path, const QString &scratch)
        : m_scratch(QFile::encodeName(scratch))
    {
        lxw_workbook_options options{};
        // In this mode a row is flushed once a later one begins, so rows have to be written from
        // top to bottom and cannot be changed afterwards.
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        options.tmpdir = m_scratch.data();
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            return;
        m_header = workbook_add_format(m_book);
        format_set_bold(m_header);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    }
    ~Workbook()
    {
        // Reached with an open book only when the export returned early. Closing is what frees the
        // library's memory, even though the file it writes is then thrown away.
        if (m_book)
            workbook_close(m_book);
    }
    bool isOpen() const { return m_book != nullptr; }

    bool startSheet(const QString &name, const QStringList &header)
    {
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        // The header takes row 0, and writeRow() steps on before it writes, so the first data row
        // is row 1.
        m_row = 0;
        if (!m_sheet)
            return false;
        for (int column = 0; column < header.size(); ++column)
            worksheet_write_string(m_sheet, 0, lxw_col_t(column), header.at(column).toUtf8().constData(), m_header);
        worksheet_freeze_panes(m_sheet, 1, 0);
        return true;
    }
    // m_row is the zero-based index of the last row written. At 1048575 all 1048576 rows are
    // taken, which leaves 1048575 for data beside the header.
    bool isFull() const { return m_row + 1 >= kSheetRows; }

    // false when a value had to be cut to fit a cell.
    bool writeRow(const QStringList &values, const QList<FieldForm> &forms)
    {
        ++m_row;
        bool whole = true;
        for (int column = 0; column < values.size(); ++column) {
            const QString &value = values.at(column);
            // No cell is written, so a null and an empty text look the same in the sheet.
            if (value.isEmpty())
                continue;
            // The sender first, the marks of a refused newest line (numbers) last.
            const FieldForm form = column == 0 ? FieldForm::Text : forms.value(column - 1, FieldForm::Integer);
            // A date that does not parse falls through to the text branch below, so its characters
            // are kept instead of being lost.
            if (form == FieldForm::Date && writeDate(column, value))
                continue;
            if (form == FieldForm::Integer || form == FieldForm::Real) {
                bool number = false;
                const double x = value.toDouble(&number);
                if (number) {
                    worksheet_write_number(m_sheet, m_row, lxw_col_t(column), x, nullptr);
                    continue;
                }
            }
            // A string cell is never a formula, so a text starting with = needs no guard here.
            whole = whole && value.size() <= kCellChars;
            worksheet_write_string(m_sheet, m_row, lxw_col_t(column), value.left(kCellChars).toUtf8().constData(),
                                   nullptr);
        }
        return whole;
    }
    qint64 row() const { return m_row; }

    // The library's reason when the file could not be written.
    QString close()
    {
        const lxw_error result = workbook_close(m_book);
        // Closing frees the book even when it fails; the null keeps the destructor from closing it
        // a second time.
        m_book = nullptr;
        return result == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(result));
    }

private:
    bool writeDate(int column, const QString &value)
    {
        // The length tells the two forms apart: "2024-01-05" has 10 characters, "2024-01-05
        // 08:30:00" has 19. Each is then parsed strictly and shown in its own format.
        const bool withTime = value.size() > 10;
        const QDateTime when = QDateTime::fromString(value, withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                                     : QStringLiteral("yyyy-MM-dd"));
        if (!when.isValid())
            return false;
        lxw_datetime cell{when.date().year(), when.date().month(),  when.date().day(),
                          when.time().hour(), when.time().minute(), double(when.time().second())};
        worksheet_write_datetime(m_sheet, m_row, lxw_col_t(column), &cell, withTime ? m_dateTime : m_date);
        return true;
    }

    QByteArray m_scratch;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    lxw_row_t m_row = 0;
};

// A row of a CSV file, each value quoted only where it has to be, so the files stay as lean as
// the rows they hold.
QByteArray csvLine(const QStringList &values)
{
    QByteArray line;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += spreadsheetField(values.at(i), CsvQuoting::WhenNeeded);
    }
    return line + "\r\n";
}

class Export {
public:
    Export(ReceivingTarget &target, const QString &sender, const std::function<void(const QString &)> &progress)
        : m_target(target)
        , m_sender(sender)
        , m_progress(progress)
    {
    }

    CurrentDataExport toWorkbook(const QString &path);
    CurrentDataExport toFolder(const QString &folder);

private:
    // Every current row of the table, the sender first, by sender and person.
    bool eachCurrentRow(const ReceivingTable &table, const std::function<bool(const QStringList &)> &each)
    {
        qint64 rows = 0;
        for (const QString &sender : m_senders) {
            const bool ok = m_target.eachRow(currentRows(table), {sender}, [&](const QStringList &values) {
                if (++rows % kProgressEvery == 0 && m_progress)
                    m_progress(QStringLiteral("%1：%2 行").arg(table.title).arg(rows));
                return each(QStringList{sender} + values);
            });
            if (!ok)
                return false;
        }
        m_result.rows += rows;
        ++m_result.files;
        if (m_progress)
            m_progress(QStringLiteral("%1（%2）：%3 行").arg(table.title, table.fileName).arg(rows));
        return true;
    }

    // The senders whose rows are exported, in the database's order.
    bool readSenders()
    {
        if (!m_sender.isEmpty()) {
            m_senders = {m_sender};
            return true;
        }
        return m_target.eachRow(QStringLiteral("SELECT DISTINCT sender FROM packages ORDER BY sender"), {},
                                [&](const QStringList &values) {
                                    m_senders << values.first();
                                    return true;
                                });
    }

    CurrentDataExport failed(const QString &error)
    {
        CurrentDataExport result;
        result.error = error;
        return result;
    }

    ReceivingTarget &m_target;
    QString m_sender;
    QStringList m_senders;
    const std::function<void(const QString &)> &m_progress;
    CurrentDataExport m_result;
};

CurrentDataExport Export::toWorkbook(const QString &path)
{
    if (!readSenders())
        return failed(m_target.lastError());
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return failed(QStringLiteral("文件夹 %1 不存在").arg(folder));
    if (!isPlainFileName(info.fileName()))
        return failed(QStringLiteral("文件名 %1 不能使用").arg(info.fileName()));
    // The library writes a scratch file of its own, owner-only from the first byte (it reopens
    // it without changing that); the safe writer then puts it in place whole.
    QTemporaryFile scratch(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".work.XXXXXX"));
    if (!scratch.open())
        return failed(QStringLiteral("无法在 %1 中写文件：%2").arg(folder, scratch.errorString()));
    const QString scratchPath = scratch.fileName();
    scratch.close();

    QString closeError;
    {
        Workbook book(scratchPath, folder);
        if (!book.isOpen())
            return failed(QStringLiteral("无法创建工作簿 %1").arg(path));
        QStringList used;
        for (const ReceivingTable &table : receivingTables()) {
            const QStringList header = headerOf(table);
            if (!book.startSheet(sheetName(table.title, &used), header))
                return failed(QStringLiteral("无法添加工作表 %1").arg(table.title));
            bool sheetsLeft = true;
            const bool read = eachCurrentRow(table, [&](const QStringList &values) {
                // A sheet holds about a million rows: the rest go on to a sheet of the same title.
                if (book.isFull() && !book.startSheet(sheetName(table.title, &used), header))
                    return sheetsLeft = false;
                if (!book.writeRow(values, table.forms))
                    m_result.warnings << QStringLiteral("%1 第 %2 行（身份证号 %3）有超过 %4 个字符的值，表格中已截断")
                                             .arg(table.title)
                                             .arg(book.row() + 1)
                                             .arg(values.at(table.idcardColumn + 1))
                                             .arg(kCellChars);
                return true;
            });
            if (!read)
                return failed(m_target.lastError());
            if (!sheetsLeft)
                return failed(QStringLiteral("无法添加工作表 %1").arg(table.title));
        }
        closeError = book.close();
    }
    if (!closeError.isEmpty())
        return failed(QStringLiteral("无法写入 %1：%2").arg(path, closeError));
    QFile book(scratchPath);
    SafeFileWriter file(path);
    bool ok = book.open(QIODevice::ReadOnly) && file.open();
    QByteArray chunk;
    while (ok && !book.atEnd()) {
        chunk = book.read(qint64(1) << 20);
        ok = !chunk.isEmpty() && file.write(chunk);
    }
    if (!ok || !file.commit())
        return failed(
            QStringLiteral("无法写入 %1：%2").arg(path, file.error().isEmpty() ? book.errorString() : file.error()));
    m_result.ok = true;
    return m_result;
}

CurrentDataExport Export::toFolder(const QString &folder)
{
    if (!readSenders())
        return failed(m_target.lastError());
    if (!QFileInfo(folder).isDir()) {
        // Personal data: a folder made for it is the owner's alone.
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return failed(QStringLiteral("无法创建文件夹 %1").arg(folder));
    }
    for (const ReceivingTable &table : receivingTables()) {
        QString name = table.title + QStringLiteral(".csv");
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString path = QDir(folder).filePath(name);
        SafeFileWriter file(path);
        // A failure sticks to the writer: the rows stop and its commit tells why.
        if (file.open())
            file.write(SpreadsheetBom + csvLine(headerOf(table)));
        if (!eachCurrentRow(table, [&](const QStringList &values) { return file.write(csvLine(values)); }))
            return failed(m_target.lastError());
        if (!file.commit())
            return failed(QStringLiteral("无法写入 %1：%2").arg(path, file.error()));
    }
    m_result.ok = true;
    return m_result;
}

} // namespace

CurrentDataExport exportCurrentData(ReceivingTarget &target, const QString &to, const QString &sender,
                                    const std::function<void(const QString &)> &progress)
{
    Export job(target, sender, progress);
    // Only this ending, in any case, selects the workbook. Any other path is taken as a folder, so
    // "out.csv" would become a folder of that name.
    if (to.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return job.toWorkbook(to);
    return job.toFolder(to);
}
