#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class PackageContents;
class ReceivingTarget;

// What the loader knows of a package besides its contents.
struct PackageInfo {
    QString fileName; // the .he file's name, without its folder
    QString sha256;   // of the .he file, lower-case hex; empty while digest() still takes it
    // Waits for the SHA-256 left out above; empty with *error set when it could not be taken.
    std::function<QString(QString *error)> digest;
    QString sender;   // as the receiving office names it; "" when not named
    QString stamp;    // the 14-digit export stamp of the name
};

// A person whose line in a file of the package could not be split: the latest_ views keep
// their previous rows for that file, marked.
struct RejectedPerson {
    QString idcard;
    QString category;
    QString fileName;
    qint64 lineNo = 0;
};

// A photo larger than this is refused with its name: it would be held whole in memory.
inline constexpr qint64 kMaxPhotoBytes = qint64(20) << 20;

struct LoadOutcome {
    enum class Status {
        Loaded,       // committed
        AlreadyThere, // a package with the same SHA-256 was loaded before: nothing changed
        Refused,      // the package is not what the sender's program writes: nothing written
        Failed        // the database failed: nothing written
    };
    Status status = Status::Failed;
    QString reason;       // why refused or failed, one line
    QStringList problems; // refused by the proof: every problem it found
    QStringList warnings; // one per line kept in rejected_lines
    QList<RejectedPerson> rejectedPersons;
    qint64 rows = 0;
    qint64 rejected = 0;
    int photos = 0;
};

using LoadProgress = std::function<void(const QString &line)>;
// Asked just before the commit: no problem lets the package commit, any problem refuses it.
using CommitCheck = std::function<QStringList()>;

// The 14-digit export stamp a package name carries wherever it stands ("20260305143007.he",
// "某县-20260305143007.he", "20260305143007 (1).he"): a run of exactly fourteen digits that is
// a valid date and time, the last such run when there are several. Empty when there is none.
QString packageStamp(const QString &fileName);
// Why a package of this name cannot be loaded, or empty.
QString packageNameProblem(const QString &fileName);

// The entries a load reads: the CSV files in the order of the file set, the photos in archive order.
struct LoadEntries {
    QStringList tables;
    QStringList photos;
};
LoadEntries loadEntries(const QStringList &entryNames);

// Loads one package in one transaction: one table per CSV file, its persons, its photos, the
// lines that cannot be split honestly in rejected_lines, and the package row. Photos that
// contents has read ahead go in between the rows of the tables. Without info.sha256 the load
// starts at once and asks info.digest() before the commit; a package found there already by
// then is rolled back.
LoadOutcome loadPackageContents(ReceivingTarget &target, const PackageInfo &info, PackageContents &contents,
                                const LoadProgress &progress = {}, const CommitCheck &check = {});

// Loads the package at hePath under key, and commits only once the sender's own proof has
// passed it (the proof runs beside the load, on other threads). A package that fails the
// proof is refused whole with its problems, and nothing of it is written. The SHA-256 is taken
// beside the load too, unless a package of the same name is there already (most likely this
// one again): then it decides first, before anything is read or written.
LoadOutcome loadPackage(ReceivingTarget &target, const QString &hePath, const QByteArray &key, const QString &sender,
                        const LoadProgress &progress = {});
