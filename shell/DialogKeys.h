#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QDialog;
class QPushButton;
class QWidget;

// The keys of a small form dialog: Esc closes it, Enter moves down the chain of boxes
// and in the last box acts as OK.
class DialogKeys : public QObject {
public:
    DialogKeys(QDialog *dialog, const QList<QWidget *> &boxes, std::function<void()> finish);

    // Enter in a box the rule refuses (e.g. an empty one) does nothing.
    void setEnterRule(std::function<bool(QWidget *)> rule);
    // Esc closes from the buttons too; Enter either presses them or is left to them.
    void watchButtons(const QList<QPushButton *> &buttons, bool clickOnEnter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDialog *m_dialog;
    QList<QWidget *> m_boxes;
    QList<QPushButton *> m_buttons;
    std::function<void()> m_finish;
    std::function<bool(QWidget *)> m_enterRule;
    bool m_clickOnEnter = false;
};
