#include "app/GroupBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

GroupBarItem::GroupBarItem(QAction *action, QWidget *parent)
    : QPushButton(parent)
    , m_action(action)
{
    setFlat(true);
    setCheckable(true);
    setAutoDefault(false);
    setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 4px 8px 4px 16px; border: none; }"
                       "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); }"
                       "QPushButton:focus { border: 1px dotted palette(text); }"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setObjectName(action->objectName().isEmpty() ? QString() : action->objectName() + QStringLiteral("Item"));
    syncFromAction();
    connect(action, &QAction::changed, this, &GroupBarItem::syncFromAction);
    connect(this, &QPushButton::clicked, action, [action] { action->trigger(); });
}

void GroupBarItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void GroupBarItem::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect label = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, label.width());
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void GroupBarItem::syncFromAction()
{
    setText(m_action->text());
    // The action's status tip is its hint; actions without a hint show no tooltip.
    setToolTip(m_action->statusTip());
    setStatusTip(m_action->statusTip());
    setEnabled(m_action->isEnabled());
}

GroupBar::GroupBar(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
    , m_selection(new QButtonGroup(this))
{
    m_selection->setExclusive(true);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QWidget *GroupBar::addGroup(const QString &objectName, const QString &caption)
{
    auto *group = new QWidget(m_content);
    group->setObjectName(objectName);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QLabel(caption, group);
    title->setObjectName(objectName + QStringLiteral("Caption"));
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; padding: 4px; background: palette(mid); }"));
    layout->addWidget(title);
    group->setAccessibleName(caption);
    m_layout->insertWidget(m_layout->count() - 1, group);
    return group;
}

GroupBarItem *GroupBar::addAction(QWidget *group, QAction *action)
{
    auto *item = new GroupBarItem(action, group);
    group->layout()->addWidget(item);
    m_selection->addButton(item);
    return item;
}

QLabel *GroupBar::addLabel(QWidget *group, const QString &text)
{
    auto *label = new QLabel(text, group);
    label->setStyleSheet(QStringLiteral("QLabel { padding: 4px 8px 4px 16px; }"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    group->layout()->addWidget(label);
    return label;
}
