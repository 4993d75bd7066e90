#pragma once

#include <QList>
#include <QPushButton>
#include <QScrollArea>

class QAction;
class QButtonGroup;
class QLabel;
class QVBoxLayout;

// One item of the group bar: a flat, left-aligned button that mirrors its action
// (caption, hint, enabled state) and triggers it by click, Space or Enter. A caption wider
// than the bar is drawn cut short with an ellipsis.
class GroupBarItem : public QPushButton {
    Q_OBJECT
public:
    GroupBarItem(QAction *action, QWidget *parent = nullptr);
    QAction *action() const { return m_action; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void syncFromAction();

    QAction *m_action;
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

private:
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QButtonGroup *m_selection;
};
