/*
 * Shows each question as a modal Qt box or file dialog over the active window and returns the
 * answer once it closes. A message box gets its title, texts and buttons first, then passes
 * through prepareBox, which measures the title and widens the layout, and only then runs. hint
 * with Cancel and confirm share one helper and differ only in the default button.
 */
#include "shell/QtPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Null when no window of the program is active; the box then stands on its own.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// Filters come in the "caption|pattern" form; Qt wants "caption (pattern)".
QString qtFilter(const QString &filter)
{
    // "Text|*.txt" becomes "Text (*.txt)". Only the first bar splits, and a filter without one is
    // passed on unchanged.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

// Room a window manager takes beside the title for the system menu, the close box and borders.
constexpr int TitleBarExtras = 120;

void prepareBox(QMessageBox &box)
{
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // A message box sizes itself to its text; a short text would leave the title cut to "…".
    const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + TitleBarExtras;
    // The spacer has no height and spans all columns in a new last row, so it sets a minimum width
    // without moving the text or buttons. It relies on the box using a grid layout; with another
    // layout the box keeps its own width.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
}

bool askOkCancel(const QString &text, QMessageBox::StandardButton byDefault)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok | QMessageBox::Cancel,
                    dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(byDefault);
    // Esc and the close box answer Cancel, whichever button is the default.
    box.setEscapeButton(QMessageBox::Cancel);
    prepareBox(box);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void QtPrompt::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    prepareBox(box);
    box.exec();
}

bool QtPrompt::hint(const QString &text, bool withCancel)
{
    if (withCancel)
        return askOkCancel(text, QMessageBox::Ok);
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    prepareBox(box);
    // With a single button, Esc and the close box count as pressing it, so this returns true then
    // as well.
    return box.exec() == QMessageBox::Ok;
}

bool QtPrompt::confirm(const QString &text)
{
    return askOkCancel(text, QMessageBox::Cancel);
}

bool QtPrompt::choose(const PromptChoice &choice)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"), choice.text, QMessageBox::NoButton, dialogParent());
    QPushButton *accept = box.addButton(choice.accept, QMessageBox::AcceptRole);
    QPushButton *decline = box.addButton(choice.decline, QMessageBox::RejectRole);
    box.setDefaultButton(decline);
    box.setEscapeButton(decline);
    // Folded away, the details can be as long as they are: the box keeps its size.
    box.setDetailedText(choice.details);
    prepareBox(box);
    box.exec();
    // Buttons added by caption and role have no standard code for exec to return, so the clicked
    // pointer is compared instead.
    return box.clickedButton() == accept;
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
