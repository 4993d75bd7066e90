/*
 * Steers a dialog's keyboard through one event filter on its boxes and buttons. A key press is
 * tried as Esc first, then as Enter in a box, then as Enter on a watched button; whatever is left
 * takes its normal course. The dialog is the filter's parent, so it deletes the filter with
 * itself.
 */
#include "shell/DialogKeys.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <utility>

DialogKeys::DialogKeys(QDialog *dialog, const QList<QWidget *> &boxes, std::function<void()> finish)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_boxes(boxes)
    , m_finish(std::move(finish))
{
    for (QWidget *box : m_boxes)
        box->installEventFilter(this);
}

void DialogKeys::setEnterRule(std::function<bool(QWidget *)> rule)
{
    m_enterRule = std::move(rule);
}

void DialogKeys::watchButtons(const QList<QPushButton *> &buttons, bool clickOnEnter)
{
    m_buttons = buttons;
    m_clickOnEnter = clickOnEnter;
    for (QPushButton *button : m_buttons)
        button->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        m_dialog->reject();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);

    // Boxes and buttons share this filter; -1 means the key did not come from a box.
    const qsizetype at = m_boxes.indexOf(qobject_cast<QWidget *>(watched));
    if (at >= 0) {
        QWidget *box = m_boxes.at(at);
        // A refused Enter is still swallowed, so it cannot go on to press a default button.
        if (m_enterRule && !m_enterRule(box))
            return true;
        if (at + 1 < m_boxes.size())
            m_boxes.at(at + 1)->setFocus();
        else
            m_finish();
        return true;
    }
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!m_clickOnEnter || !m_buttons.contains(button))
        return QObject::eventFilter(watched, event);
    button->click();
    return true;
}
