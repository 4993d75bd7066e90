#pragma once

#include <QString>

struct AppContext;

enum class ReferenceSaveResult { Saved, SourceMissing, Cancelled, CopyFailed };

// Copies AppDir/docs/<sourceFileName>, byte for byte, to a file the operator chooses,
// proposing "<title>.doc". A missing source answers "源文件丢失！"; a failed copy leaves
// nothing under the chosen name.
ReferenceSaveResult SaveReferenceDocument(AppContext &ctx, const QString &sourceFileName, const QString &title);

// The main window's "工作分工" and "工作流程".
void System_WorkerExecute(AppContext &ctx);
void System_WorkFlowExecute(AppContext &ctx);
