#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class Store;

// After each person: how many are done of how many. Answering false stops the run.
using SheetProgress = std::function<bool(int done, int total)>;

struct SheetPrintOptions {
    QDate printDate = QDate::currentDate(); // the date at the foot of every page
};

struct SheetRunResult {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Done;
    int persons = 0; // sheets laid out completely
    int pages = 0;
    QString error; // why it failed
    bool done() const { return outcome == Outcome::Done; }
};

// The registration sheets of the stored persons (RYID), in the given order, each starting on a
// new A4 page and numbered on its own, painted onto a device nobody paints on at the moment (a
// printer, a preview or a PDF writer); its page layout is set here. A person that is not
// stored fails the run; what was painted before stays on the device.
SheetRunResult paintRegistrationSheets(Store &store, const QString &appDir, const QList<qint64> &personIds,
                                       QPagedPaintDevice &device, const SheetProgress &progress = {},
                                       const SheetPrintOptions &options = {});

// The same as one PDF file, with the font embedded; the file is written owner-only (it holds
// personal data), whole or not at all: nothing is left behind when the run fails or is stopped.
SheetRunResult writeRegistrationSheetsPdf(Store &store, const QString &appDir, const QList<qint64> &personIds,
                                          const QString &path, const SheetProgress &progress = {},
                                          const SheetPrintOptions &options = {});
