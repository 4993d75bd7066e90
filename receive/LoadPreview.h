#pragma once

#include <QMap>
#include <QString>

#include <optional>

class ReceivingTarget;

// What a package would do to the current data of one category.
struct CategoryPreview {
    qint64 added = 0;     // persons the sender's data did not hold
    qint64 replaced = 0;  // persons whose current rows the package changes
    qint64 unchanged = 0; // persons it carries with the same rows, or whose newer data stays current
};

// Compares the rows of the package packageId (written in the open transaction, not yet
// committed) with the current data of its sender from before it: per category code, how many
// of the persons it carries it adds, replaces or leaves as they are. std::nullopt with the
// target's error when the database failed.
std::optional<QMap<QString, CategoryPreview>> previewLoad(ReceivingTarget &target, qint64 packageId);
