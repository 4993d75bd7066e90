#pragma once

#include "export/CsvWriter.h"

#include <QList>
#include <QString>

// The thirty files of a package as the jobs exportCsvFiles writes into dataFolder, on
// connections that hold the selected persons (storeSelectedPersons). 基本情况, by far the widest
// file and one row per person in RYID order, is written in up to `parts` parts, each over a
// range of the persons (ascending) held in temp.export_part of the connection that writes it,
// so that the other files need not wait for it.
QList<CsvJob> packageFileJobs(const QString &candidateFilter, const QList<qint64> &persons, const QString &dataFolder,
                              int parts);
