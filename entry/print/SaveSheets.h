#pragma once

#include <QList>
#include <QString>

struct AppContext;
class QWidget;

// "另存为 PDF" of one or many persons' registration sheets: asks for the file through the
// prompt, writes it with a progress window that can stop it, and tells the outcome. proposedName
// is the file name offered (without folder). true when the file was written.
bool saveSheetsAsPdf(AppContext &ctx, const QList<qint64> &personIds, const QString &proposedName,
                     QWidget *parent = nullptr);

// The file name offered for the sheets of persons: "登记表_<name>.pdf" for one named person,
// otherwise "登记表_<yyyyMMdd>.pdf".
QString proposedSheetFileName(const QString &personName, int personCount);
