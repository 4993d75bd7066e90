#include "export/package/PackageProof.h"
#include "receive/PackageLines.h"
#include "receive/PackageLoader.h"
#include "tools/package/PackageCommands.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

// Category codes in numeric order, "?" (lines the load keeps aside) last.
QString categories(const QMap<QString, qint64> &rows)
{
    QStringList codes = rows.keys();
    // Numbers compare by value and come before other text: "10", "2", "?" are put in the order
    // "2", "10", "?", where plain text order would start with "10". Codes of equal value, such as
    // "02" and "2", fall back to text order, so the sorting stays well defined.
    std::sort(codes.begin(), codes.end(), [](const QString &a, const QString &b) {
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong x = a.toLongLong(&aNumber);
        const qlonglong y = b.toLongLong(&bNumber);
        if (aNumber != bNumber)
            return aNumber;
        return aNumber && x != y ? x < y : a < b;
    });
    QStringList parts;
    for (const QString &code : codes)
        parts << QStringLiteral("%1：%2").arg(code).arg(rows.value(code));
    return parts.join(QStringLiteral("，"));
}

} // namespace

int verifyCommand(const CommandContext &context)
{
    const QString path = context.arguments.first();
    PackageProofOptions options;
    options.threads = QThread::idealThreadCount();
    PackageReport report = provePackage(path, context.packageKey, options);
    QTextStream &out = context.out;
    // What the load would refuse or keep aside, decided by the load's own code. A package the
    // proof refuses is refused by the load for the proof's problems alone, yet it is still read
    // as far as it can be for its categories and lines.
    const QString nameProblem = packageNameProblem(QFileInfo(path).fileName());
    PackageLines lines;
    if (!report.files.isEmpty()) {
        QMap<QString, qint64> photos;
        for (const PackagePhotoReport &photo : report.photos)
            photos.insert(QStringLiteral("PIC/") + photo.fileName, photo.size);
        lines = readPackageLines(path, context.packageKey, photos, options.threads);
        if (report.ok())
            report.problems << lines.problems;
    }
    if (!nameProblem.isEmpty())
        report.problems << nameProblem;

    out << QStringLiteral("数据包 %1：%2 字节").arg(path).arg(report.packageSize);
    if (report.archiveSize > 0)
        out << QStringLiteral("，ZIP 归档 %1 字节").arg(report.archiveSize);
    out << '\n';
    qint64 rows = 0;
    for (const PackageFileReport &file : report.files)
        rows += file.rows;
    out << QStringLiteral("文件 %1 个，共 %2 行").arg(report.files.size()).arg(rows) << '\n';
    for (const PackageFileReport &file : report.files) {
        out << QStringLiteral("DATA/%1\t%2\t%3 行").arg(file.fileName, file.title).arg(file.rows);
        const QMap<QString, qint64> perCategory = lines.rowsPerCategory.value(file.fileName);
        if (!perCategory.isEmpty())
            out << QStringLiteral("\t按类别（RCLX）：") << categories(perCategory);
        out << '\n';
    }
    qint64 photoBytes = 0;
    for (const PackagePhotoReport &photo : report.photos)
        photoBytes += photo.size;
    out << QStringLiteral("照片 %1 张，共 %2 字节").arg(report.photos.size()).arg(photoBytes) << '\n';
    if (context.has(QStringLiteral("verbose")))
        for (const PackagePhotoReport &photo : report.photos)
            out << QStringLiteral("PIC/%1\t%2 字节").arg(photo.fileName).arg(photo.size) << '\n';
    for (const QString &warning : lines.warnings)
        out << QStringLiteral("警告：") << warning << '\n';
    for (const QString &problem : report.problems)
        out << QStringLiteral("问题：") << problem << '\n';
    if (report.ok())
        out << QStringLiteral("校验通过") << Qt::endl;
    else
        out << QStringLiteral("校验未通过：%1 个问题").arg(report.problems.size()) << Qt::endl;
    return report.ok() ? Done : ProblemsFound;
}
