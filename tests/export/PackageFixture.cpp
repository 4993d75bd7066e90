/*
 * Makes export packages for tests and takes them apart again. csv() supplies the text that
 * sampleContents() files under entry paths; build() writes such a map to disk, zips it with 7za
 * and passes the archive to encryptTo(), and decrypt() turns the result back. Failure shows only
 * as an empty result or false, so callers check before going on.
 */
#include "tests/export/PackageFixture.h"

#include "export/package/DesCipher.h"
#include "export/package/FileSet.h"
#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace packagefixture {

// A fileName that is not in exportFileSet() leaves the header empty, so the text then starts with
// CR LF. The join adds no line end after the last line.
QByteArray csv(const QString &fileName, const QList<QByteArray> &lines)
{
    QByteArray header;
    for (const ExportFile &file : exportFileSet())
        if (file.fileName == fileName)
            header = file.header.toUtf8();
    QByteArrayList all{header};
    all += lines;
    return all.join("\r\n");
}

QMap<QString, QByteArray> sampleContents()
{
    // Field count and category position are taken from the header, so the person lines follow a
    // change of columns. The betosys column must exist, since person() uses its index unchecked.
    const int fields = int(csv(QStringLiteral("XX8.csv"), {}).count(',')) + 1;
    const int category = int(csv(QStringLiteral("XX8.csv"), {}).split(',').indexOf("betosys"));
    auto person = [&](const QByteArray &id, const QByteArray &rclx) {
        QByteArrayList line(fields);
        line[0] = '"' + id + '"';
        line[1] = "\"张三\"";
        line[category] = rclx;
        return line.join(',');
    };
    // A fixed pattern: 7919 % 251 is 138, so the bytes run 0, 138, 25 and repeat only after 251 of
    // them.
    QByteArray photo(2000, '\0');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 7919) % 251);
    return {
        {QStringLiteral("DATA/XX8.csv"),
         csv(QStringLiteral("XX8.csv"),
             {person("110101198001010011", "3"), person("110101198002020022", "3"), person("G12345678", "7")})},
        {QStringLiteral("DATA/XX16.csv"),
         csv(QStringLiteral("XX16.csv"),
             {"\"110101198001010011\",\"1998-09-01\",\"2002-07-01\",\"北京大学\",,\"本科\",,,3"})},
        {QStringLiteral("PIC/3_110101198001010011.jpg"), photo},
    };
}

QString build(const QString &folder, const QMap<QString, QByteArray> &contents, const QStringList &zipArguments,
              bool withoutOther)
{
    QStringList folders{QStringLiteral("DATA"), QStringLiteral("PIC")};
    if (!withoutOther)
        folders << QStringLiteral("OTHER");
    for (const QString &sub : folders)
        if (!QDir().mkpath(folder + QLatin1Char('/') + sub))
            return {};
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return {};
    }
    // The archive lies beside the folder, so the wildcard cannot pick it up. No shell runs here;
    // 7za expands the * itself.
    const QString archive = folder + QStringLiteral(".zip");
    QProcess zip;
    zip.start(QStringLiteral("7za"), QStringList{QStringLiteral("a"), QStringLiteral("-tzip")} + zipArguments +
                                         QStringList{archive, folder + QStringLiteral("/*")});
    if (!zip.waitForFinished(60000) || zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0)
        return {};
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    DeleteFolderTree(folder);
    QFile::remove(archive);
    const QString he = folder + QStringLiteral(".he");
    return encryptTo(he, bytes) ? he : QString();
}

QByteArray decrypt(const QString &hePath, const QByteArray &key)
{
    QFile file(hePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Works in place on whole 8-byte blocks: of 21 bytes, 16 are deciphered and 5 stay as read.
    DesCipher(key).decrypt(bytes.constData(), bytes.data(), bytes.size() / 8 * 8);
    return bytes;
}

bool encryptTo(const QString &hePath, const QByteArray &archive, const QByteArray &key)
{
    QByteArray bytes = archive;
    // Zero bytes fill the last block: 13 bytes get 3 more, 16 get none. decrypt() does not strip
    // them.
    bytes.append(QByteArray((8 - bytes.size() % 8) % 8, '\0'));
    DesCipher(key).encrypt(bytes.constData(), bytes.data(), bytes.size());
    QFile file(hePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace packagefixture
