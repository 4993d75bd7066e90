#pragma once

#include <QString>
#include <QTextStream>

#include <memory>

class ReceivingTarget;

// The receiving database of --into, or nullptr after its reason went to err. The target
// itself is never echoed: a server address may carry its password.
std::unique_ptr<ReceivingTarget> openTarget(const QString &into, QTextStream &err);
