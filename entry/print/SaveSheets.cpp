/*
 * Asks where to save the registration sheets, has them written as a PDF under a progress window,
 * and reports the outcome through the prompt. Run and window are tied by a callback: the run
 * reports each finished person, and the callback's answer carries a press of the cancel button
 * back to it.
 */
#include "entry/print/SaveSheets.h"

#include "entry/print/PrintSheets.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "store/FileHelpers.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

using namespace Qt::Literals::StringLiterals;

QString proposedSheetFileName(const QString &personName, int personCount)
{
    const QString named = u"登记表_%1.pdf"_s.arg(personName.trimmed());
    // Several persons, a blank name or a name that makes no plain file name all fall through to
    // the dated form.
    if (personCount == 1 && !personName.trimmed().isEmpty() && isPlainFileName(named))
        return named;
    return u"登记表_%1.pdf"_s.arg(QDate::currentDate().toString(u"yyyyMMdd"_s));
}

bool saveSheetsAsPdf(AppContext &ctx, const QList<qint64> &personIds, const QString &proposedName, QWidget *parent)
{
    if (personIds.isEmpty() || !ctx.store)
        return false;
    QString path = ctx.prompt->saveFile(u"另存为 PDF"_s, u"PDF 文件 (*.pdf)"_s, QDir::home().filePath(proposedName));
    if (path.isEmpty())
        return false;
    // "list" becomes "list.pdf" and "a.b" becomes "a.b.pdf", while "list.PDF" is kept as typed.
    if (QFileInfo(path).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) != 0)
        path += u".pdf"_s;

    const int total = int(personIds.size());
    QProgressDialog progress(u"正在生成登记表……"_s, u"取消"_s, 0, total, parent);
    progress.setObjectName(u"ProgressSheets"_s);
    progress.setWindowTitle(u"打印登记表"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(total > 1 ? 0 : 1000);
    // Otherwise reaching total would reset and hide the window before the run has returned.
    progress.setAutoReset(false);
    const SheetRunResult result =
        writeRegistrationSheetsPdf(*ctx.store, ctx.AppDir, personIds, path, [&progress](int done, int) {
            progress.setLabelText(u"正在生成登记表……（%1 / %2）"_s.arg(done).arg(progress.maximum()));
            // On a modal dialog setValue also processes events, so a click on the cancel button
            // gets through before wasCanceled is asked.
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    progress.close();

    switch (result.outcome) {
    case SheetRunResult::Outcome::Done:
        LogToPane(ctx, u"登记表已存为：%1（%2 人，%3 页）"_s.arg(path).arg(result.persons).arg(result.pages));
        ctx.prompt->message(u"登记表已存为：\n%1"_s.arg(path));
        return true;
    case SheetRunResult::Outcome::Cancelled:
        ctx.prompt->message(u"已取消，登记表未保存。"_s);
        return false;
    case SheetRunResult::Outcome::Failed:
        ctx.prompt->message(u"登记表未能保存：%1"_s.arg(result.error));
        return false;
    }
    return false;
}
