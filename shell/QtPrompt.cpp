#include "shell/QtPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// Filters come in the "caption|pattern" form; Qt wants "caption (pattern)".
QString qtFilter(const QString &filter)
{
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

} // namespace

void QtPrompt::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool QtPrompt::hint(const QString &text, bool withCancel)
{
    const auto buttons = withCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok;
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, buttons, dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (withCancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompt::openFile(const QString &caption, const QString &filter, const QString &startDir)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, startDir, qtFilter(filter));
}

QString QtPrompt::saveFile(const QString &caption, const QString &filter, const QString &proposedPath)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, proposedPath, qtFilter(filter));
}

QString QtPrompt::chooseFolder(const QString &caption, const QString &startDir)
{
    return QFileDialog::getExistingDirectory(dialogParent(), caption, startDir, QFileDialog::ShowDirsOnly);
}
