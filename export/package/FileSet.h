#pragma once

#include <QList>
#include <QString>

// One CSV file of an export package: the importer on the other side recognises it by its
// name and its columns by the header names, so every text here is fixed.
struct ExportFile {
    int number = 0;    // 1..30, also the order of writing
    QString fileName;  // "XX<number>.csv"
    QString title;     // the content's name in the pane messages
    QString header;    // first line of the file, without line end
    QString statement; // the select, in the store's dialect, before the person filter
};

// The thirty files in the order they are written.
const QList<ExportFile> &exportFileSet();

// true for a category scope as our own code builds it: "(" digits {"," digits} ")".
bool isCategoryScope(const QString &scope);

// The candidate filter of an export before the selection dialog:
// " Where RYID in (select KeyV from chgrecord) " (incremental) or " Where 1=1 " (full),
// then "and rclx in " + scope. Empty when scope is not a category scope.
QString exportFilter(bool incremental, const QString &categoryScope);

// The filter every statement of the set carries once the selection is confirmed:
// candidateFilter + " and RYID in (select RYID from t_jbqk where ZT=1)".
QString PersonFilter(const QString &candidateFilter);

// The statement of a file followed directly by the person filter; empty without a filter.
QString exportStatement(const ExportFile &file, const QString &personFilter);
