#pragma once

#include <QList>
#include <QPushButton>
#include <QScrollArea>

class QAction;
class QButtonGroup;
class QLabel;
class QVBoxLayout;

// One item of the group bar: a flat, left-aligned button that mirrors its action
// (caption, hint, enabled state) and triggers it by click, Space or Enter. Like a click, the
// keys act when they are released, so no part of the key stroke that opened a window (its
// press, auto-repeat or release) reaches that window. A caption wider than the bar wraps onto
// a second line; one that still does not fit is cut short with an ellipsis and shown whole as
// the tooltip.
class GroupBarItem : public QPushButton {
    Q_OBJECT
public:
    GroupBarItem(QAction *action, QWidget *parent = nullptr);
    QAction *action() const { return m_action; }
    // Whether the caption is drawn whole at the item's width.
    bool captionFits() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFromAction();
    void updateToolTip();
    // The caption's room at the given item width, and the caption laid into it.
    QRect captionRect(int width) const;
    QString fittedCaption(const QRect &room, bool *whole = nullptr) const;

    QAction *m_action;
    bool m_enterDown = false;
};

// The vertical bar of always-open groups on the left of the main window.
class GroupBar : public QScrollArea {
    Q_OBJECT
public:
    explicit GroupBar(QWidget *parent = nullptr);

    // A new group at the bottom, named and captioned; its items follow with addAction/addLabel.
    QWidget *addGroup(const QString &objectName, const QString &caption);
    GroupBarItem *addAction(QWidget *group, QAction *action);
    QLabel *addLabel(QWidget *group, const QString &text);
    // The item that shows action, or nullptr.
    GroupBarItem *itemFor(const QAction *action) const;

private:
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QButtonGroup *m_selection;
};
