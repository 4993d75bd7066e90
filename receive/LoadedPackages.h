#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class ReceivingTarget;

// A package as the receiving database holds it.
struct LoadedPackage {
    qint64 id = 0;
    QString fileName;
    QString sender;
    QString stamp;
    qint64 persons = 0;
    qint64 rows = 0;
    qint64 photos = 0;
    qint64 rejected = 0;
    QString loadedAt;
};

// A sender with its newest package and its persons per category in the current data.
struct SenderSummary {
    QString sender;
    qint64 newestId = 0;
    QString newestFile;
    QString newestStamp;
    qint64 packages = 0;
    QMap<int, qint64> personsPerCategory; // category code -> persons
};

// Every loaded package in the order of loading; std::nullopt when the database failed.
std::optional<QList<LoadedPackage>> loadedPackages(ReceivingTarget &target);
// Every sender in name order; std::nullopt when the database failed.
std::optional<QList<SenderSummary>> senderSummaries(ReceivingTarget &target);

struct RemoveOutcome {
    enum class Status { Removed, NotFound, Ambiguous, Failed };
    Status status = Status::Failed;
    LoadedPackage package;    // Removed: what it was
    QList<qint64> candidates; // Ambiguous: the packages of that file name
    QString error;            // Failed
};

// Takes one load back in one transaction: its rows of every table, its photos, persons,
// rejected lines, file counts and its packages row, so the current data falls back to the
// sender's previous packages. which is a package id, or a file name (with or without its
// folder) that names exactly one package.
RemoveOutcome removePackage(ReceivingTarget &target, const QString &which);
