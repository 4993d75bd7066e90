#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Builds packages the way the export does: a work folder with DATA/, PIC/ and OTHER/, the
// real 7za over "<folder>/*", DES under the package key. For the proof and tool tests.
namespace packagefixture {

const QByteArray Key = "pk_0123456789abcdef.xy";

// The file set's header of fileName, CR LF, then the lines separated by CR LF.
QByteArray csv(const QString &fileName, const QList<QByteArray> &lines);

// A small valid package: XX8.csv (3 persons, categories 3, 3 and 7), XX16.csv (1 row) and one
// photo, keyed by entry path ("DATA/XX8.csv", "PIC/3_x.jpg"); folders are implied.
QMap<QString, QByteArray> sampleContents();

// Lays out contents under folder (OTHER/ too unless withoutOther), runs 7za with extra
// arguments, encrypts the archive to folder + ".he" and removes folder and archive.
// Empty on failure.
QString build(const QString &folder, const QMap<QString, QByteArray> &contents, const QStringList &zipArguments = {},
              bool withoutOther = false);

// The plain archive of a package and back, for tests that damage it on purpose.
QByteArray decrypt(const QString &hePath, const QByteArray &key = Key);
bool encryptTo(const QString &hePath, const QByteArray &archive, const QByteArray &key = Key);

} // namespace packagefixture
