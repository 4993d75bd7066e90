/*
 * Saves a document from the installation's docs folder under a name the operator picks. The source
 * is checked before the save dialog opens, so nobody is asked for a target that cannot be filled.
 * The copy then goes through a SafeFileWriter, and the outcome comes back as a
 * ReferenceSaveResult.
 */
#include "admin/ReferenceDocuments.h"

#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Streams the source into a temporary file beside the target and renames it into place,
// so the chosen name holds the whole document or nothing new.
bool copyFileAtomically(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    SafeFileWriter out(target, SafeFileWriter::Access::Shared);
    if (!out.open())
        return false;
    QByteArray chunk;
    // Copies in pieces of 65536 bytes, so memory use does not grow with the document. An empty
    // piece means either the end of the file or a read error.
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (!out.write(chunk))
            return false;
    }
    // The read error is tested before commit(); otherwise a source that broke off halfway would be
    // put in place as a complete document.
    return in.error() == QFileDevice::NoError && out.commit();
}

} // namespace

ReferenceSaveResult SaveReferenceDocument(AppContext &ctx, const QString &sourceFileName, const QString &title)
{
    const QString source = ctx.AppDir + QStringLiteral("/docs/") + sourceFileName;
    // The name is checked as well as the file, since it is appended to the docs path unchanged.
    // isFile() is also false for a folder of that name.
    if (!isPlainFileName(sourceFileName) || !QFileInfo(source).isFile()) {
        ctx.prompt->hint(QStringLiteral("源文件丢失！"));
        return ReferenceSaveResult::SourceMissing;
    }
    const QString proposed = QDir::homePath() + QLatin1Char('/') + title + QStringLiteral(".doc");
    const QString target = ctx.prompt->saveFile(title, QStringLiteral("Word文档|*.doc"), proposed);
    if (target.isEmpty())
        return ReferenceSaveResult::Cancelled;
    return copyFileAtomically(source, target) ? ReferenceSaveResult::Saved : ReferenceSaveResult::CopyFailed;
}

void System_WorkerExecute(AppContext &ctx)
{
    SaveReferenceDocument(ctx, QStringLiteral("Worker.info"), QStringLiteral("工作分工"));
}

void System_WorkFlowExecute(AppContext &ctx)
{
    SaveReferenceDocument(ctx, QStringLiteral("WorkFlow.info"), QStringLiteral("工作流程"));
}
