#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ReceivingTarget;

struct CurrentDataExport {
    bool ok = false;
    QString error; // why nothing was written
    int files = 0; // sheets or CSV files, one per file of the file set
    qint64 rows = 0;
    QStringList warnings; // values a spreadsheet cannot hold whole
};

// The current data (the latest_ views) of every sender, or of sender alone when it is not
// empty, as a spreadsheet for the office: to ending in ".xlsx" is one workbook with a sheet
// per file of the file set, anything else a folder with one CSV file per file (UTF-8 with a
// byte-order mark; a text that starts like a formula gets a leading '). Each is named by its
// file's title, its first row holds the columns' Chinese titles after the sender's column,
// dates are dates. The workbook, and each CSV file, is complete or absent: written under a
// temporary name, owner-only, and renamed into place.
CurrentDataExport exportCurrentData(ReceivingTarget &target, const QString &to, const QString &sender,
                                    const std::function<void(const QString &)> &progress = {});
