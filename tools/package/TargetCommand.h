#pragma once

#include <QString>
#include <QTextStream>

#include <memory>

class ReceivingTarget;
struct CommandContext;

// The receiving database of --into, or nullptr after its reason went to err. The target
// itself is never echoed: a server address may carry its password, and one that does is
// warned of on err, whatever the command.
std::unique_ptr<ReceivingTarget> openTarget(const QString &into, QTextStream &err);

// The receiving database of the context's --into, which must exist and hold the receiving
// tables: the commands that only read or take back never make one. nullptr after its reason
// went to the context's err.
std::unique_ptr<ReceivingTarget> openExisting(const CommandContext &context);
