#include "receive/PackageLines.h"

#include "receive/PackageLoader.h"
#include "receive/PrefetchedContents.h"
#include "receive/ReceivingTables.h"
#include "receive/TableParser.h"

#include <memory>

QString photoSizeProblem(const QString &entry, qint64 size)
{
    if (size <= kMaxPhotoBytes)
        return {};
    // A photo of exactly kMaxPhotoBytes still passes; the shift by 20 turns the limit into MB for
    // the message.
    return QStringLiteral("照片 %1 超过 %2 MB，数据包不予导入").arg(entry).arg(kMaxPhotoBytes >> 20);
}

PackageLines readPackageLines(const QString &hePath, const QByteArray &key, const QMap<QString, qint64> &photos,
                              int threads)
{
    PackageLines lines;
    for (auto photo = photos.cbegin(); photo != photos.cend(); ++photo) {
        const QString problem = photoSizeProblem(photo.key(), photo.value());
        if (!problem.isEmpty())
            lines.problems << problem;
    }
    QString error;
    const auto plan = [](const QStringList &names) { return QList<QStringList>{loadEntries(names).tables}; };
    std::unique_ptr<PrefetchedContents> contents = PrefetchedContents::open(hePath, key, plan, threads, &error);
    if (!contents) {
        lines.problems << error;
        return lines;
    }
    PersonKeys persons;
    for (const QString &entry : loadEntries(contents->entryNames()).tables) {
        const ReceivingTable &table = *receivingTable(entry.mid(5));
        TableParser parser(*contents, entry, table, &persons);
        RowBatch batch;
        qint64 rows = 0;
        QMap<QString, qint64> &categories = lines.rowsPerCategory[table.fileName];
        const qsizetype columns = table.columns.size();
        while (parser.next(&batch)) {
            rows += batch.rows;
            for (qint64 row = 0; table.categoryColumn >= 0 && row < batch.rows; ++row)
                ++categories[QString::fromUtf8(batch.fields.at(row * columns + table.categoryColumn).value)];
        }
        if (!parser.problem().isEmpty()) {
            lines.problems << parser.problem();
            break;
        }
        lines.rows.insert(table.fileName, rows);
        const QList<RejectedLine> rejected = parser.rejected();
        if (!rejected.isEmpty())
            categories[QStringLiteral("?")] += rejected.size();
        for (const RejectedLine &line : rejected) {
            lines.warnings << QStringLiteral("%1 第 %2 行导入时存入 rejected_lines：%3")
                                  .arg(table.fileName)
                                  .arg(line.lineNo)
                                  .arg(line.reason);
        }
    }
    return lines;
}
