/*
 * Builds a vertical bar of captioned groups whose buttons stand in for QActions, and wraps the
 * captions by hand. Caption, hint and enabled state flow from the action into its button through
 * syncFromAction; clicks flow back through trigger(). Measuring and painting share captionLines
 * and captionRect, so the height a layout reserves matches the lines paintEvent draws. The items
 * also share one exclusive button group, which itemFor searches.
 */
#include "app/GroupBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// 9 pt, the size Chinese desktops use for menus: every caption of the bar then fits its width
// of 225 pixels in at most two lines, and the whole bar fits a 768-pixel screen unscrolled.
constexpr int BarFontPixels = 12;
// A line of the bar, caption or item: tighter than the CJK fonts' own spacing, which would
// add a third of a line to every row.
constexpr int LineStep = BarFontPixels + 4;
// Added above and below the text: with a LineStep of 16, one line makes a row of 18 pixels and two
// lines make 34.
constexpr int RowPadding = 1;
constexpr int ItemIndent = 12;
constexpr int ItemRightPadding = 6;
constexpr int MaxCaptionLines = 2;

// Splits text into the lines that fit width, breaking anywhere (Chinese has no spaces);
// the last allowed line carries the rest.
QStringList captionLines(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString rest = text;
    // Stops one line short of the limit, so the remainder is appended after the loop even when it
    // is too wide; fittedCaption then elides it.
    while (!rest.isEmpty() && lines.size() < MaxCaptionLines - 1 && metrics.horizontalAdvance(rest) > width) {
        // Starts at one character, not zero: a width narrower than a single glyph must still
        // shorten rest.
        qsizetype fit = 1;
        while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= width)
            ++fit;
        lines.append(rest.left(fit));
        rest = rest.mid(fit);
    }
    // An empty caption still gives one empty line, because callers use lines.last() and derive the
    // row height from the count.
    if (!rest.isEmpty() || lines.isEmpty())
        lines.append(rest);
    return lines;
}

QFont barFont(QFont font)
{
    font.setPixelSize(BarFontPixels);
    return font;
}

} // namespace

// The item keeps a plain pointer and does not own the action, so the action has to stay alive
// while the item is in use.
GroupBarItem::GroupBarItem(QAction *action, QWidget *parent)
    : QPushButton(parent)
    , m_action(action)
{
    setFlat(true);
    // Checkable, so that the bar's exclusive button group can keep the item used last highlighted.
    setCheckable(true);
    setAutoDefault(false);
    setFont(barFont(font()));
    setStyleSheet(
        QStringLiteral("QPushButton { border: none; }"
                       "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); }"
                       "QPushButton:focus { border: 1px dotted palette(text); }"));
    // Preferred, not Fixed: a fixed height would hold a wrapped caption to one line.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // Ignored horizontally, so a long caption asks for no extra width and wraps instead.
    setSizePolicy(policy);
    setObjectName(action->objectName().isEmpty() ? QString() : action->objectName() + QStringLiteral("Item"));
    syncFromAction();
    connect(action, &QAction::changed, this, &GroupBarItem::syncFromAction);
    // The keys end here too, since keyReleaseEvent calls click(), which emits clicked.
    connect(this, &QPushButton::clicked, action, [action] { action->trigger(); });
}

bool GroupBarItem::captionFits() const
{
    bool whole = false;
    fittedCaption(captionRect(width()), &whole);
    return whole;
}

QRect GroupBarItem::captionRect(int width) const
{
    // An item 200 pixels wide leaves 200 - 12 - 6 = 182 for text. qMax covers widths below 19,
    // where the difference would be zero or negative.
    return QRect(ItemIndent, RowPadding, qMax(1, width - ItemIndent - ItemRightPadding),
                 MaxCaptionLines * LineStep);
}

QString GroupBarItem::fittedCaption(const QRect &room, bool *whole) const
{
    QStringList lines = captionLines(text(), fontMetrics(), room.width());
    // elidedText returns a fitting text unchanged, so a difference means the caption was cut. The
    // comparison must come before the last line is overwritten.
    const QString last = fontMetrics().elidedText(lines.last(), Qt::ElideRight, room.width());
    if (whole)
        *whole = last == lines.last();
    lines.last() = last;
    return lines.join(QLatin1Char('\n'));
}

int GroupBarItem::heightForWidth(int width) const
{
    const int lines = int(captionLines(text(), fontMetrics(), captionRect(width).width()).size());
    return lines * LineStep + 2 * RowPadding;
}

QSize GroupBarItem::sizeHint() const
{
    // The caption on one line; a narrower bar asks heightForWidth for the wrapped height.
    const int width = fontMetrics().horizontalAdvance(text()) + ItemIndent + ItemRightPadding;
    // captionRect takes off the same paddings added here, so the room equals the text's advance
    // and the height comes out as one line.
    return {width, heightForWidth(width)};
}

QSize GroupBarItem::minimumSizeHint() const
{
    return {ItemIndent + ItemRightPadding, LineStep + 2 * RowPadding};
}

void GroupBarItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A repeat does not arm the item: Enter may have been held down since before the focus
        // arrived here.
        if (!event->isAutoRepeat())
            m_enterDown = true;
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void GroupBarItem::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // A release counts only if this item saw the press. Enter pressed in a dialog that then
        // closed leaves the flag false, so its release triggers nothing here.
        if (event->isAutoRepeat() || !m_enterDown)
            return;
        // Cleared before click(), because the action may run a modal dialog and return only when
        // that closes.
        m_enterDown = false;
        click();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void GroupBarItem::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style paints background and border only; with the text left in, the caption would be
    // drawn twice.
    option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect room = captionRect(width());
    const QStringList lines = fittedCaption(room).split(QLatin1Char('\n'));
    // Centres the block of lines: one line in a row 34 pixels high starts at (34 - 16) / 2 = 9.
    const int top = (height() - int(lines.size()) * LineStep) / 2;
    const QPalette::ColorRole role = isChecked() ? QPalette::HighlightedText : QPalette::ButtonText;
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(room.left(), top + i * LineStep, room.width(), LineStep);
        style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                              lines.at(i), role);
    }
}

void GroupBarItem::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Whether the caption fits depends on the width, so a resize decides the tooltip anew.
    updateToolTip();
}

void GroupBarItem::syncFromAction()
{
    setText(m_action->text());
    setStatusTip(m_action->statusTip());
    setEnabled(m_action->isEnabled());
    updateGeometry();
    updateToolTip();
}

void GroupBarItem::updateToolTip()
{
    // The hint is the tooltip; a caption that had to be cut is shown whole in front of it.
    const QString hint = m_action->statusTip();
    if (captionFits() || width() <= 0)
        setToolTip(hint);
    else
        setToolTip(hint.isEmpty() ? text() : text() + QLatin1Char('\n') + hint);
}

GroupBar::GroupBar(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
    , m_selection(new QButtonGroup(this))
{
    m_selection->setExclusive(true);
    // Tight: the whole bar, 当前用户信息 included, must fit a 1366 × 768 screen without scrolling.
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(1);
    // The stretch pushes the groups to the top and must stay the last entry, as addGroup counts on
    // it.
    m_layout->addStretch(1);
    setWidget(m_content);
    // The content follows the viewport's width, which makes long captions wrap instead of running
    // out of sight on the right.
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
    QFont bold = barFont(title->font());
    bold.setBold(true);
    title->setFont(bold);
    title->setFixedHeight(LineStep + 2 * RowPadding);
    title->setStyleSheet(QStringLiteral("QLabel { padding: 0px 4px; background: palette(mid); }"));
    layout->addWidget(title);
    group->setAccessibleName(caption);
    // Inserts ahead of the stretch: with two groups present count() is 3, and the new group goes
    // to index 2.
    m_layout->insertWidget(m_layout->count() - 1, group);
    return group;
}

// group must come from addGroup, because its layout is used without a check.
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
    label->setFont(barFont(label->font()));
    label->setFixedHeight(LineStep + 2 * RowPadding);
    label->setStyleSheet(QStringLiteral("QLabel { padding: 0px %1px 0px %2px; }").arg(ItemRightPadding).arg(ItemIndent));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    group->layout()->addWidget(label);
    return label;
}

GroupBarItem *GroupBar::itemFor(const QAction *action) const
{
    for (QAbstractButton *button : m_selection->buttons()) {
        // The cast holds because addAction alone fills m_selection, and only with GroupBarItems. A
        // null action matches none of them.
        auto *item = static_cast<GroupBarItem *>(button);
        if (item->action() == action)
            return item;
    }
    return nullptr;
}
