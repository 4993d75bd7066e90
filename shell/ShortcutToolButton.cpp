/*
 * Paints a tool button with its shortcut in small type under the caption; without a shortcut the
 * stock painting is used.
 */
#include "shell/ShortcutToolButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

constexpr int ShortcutPixels = 10;

} // namespace

ShortcutToolButton::ShortcutToolButton(QWidget *parent)
    : QToolButton(parent)
{
}

void ShortcutToolButton::paintEvent(QPaintEvent *event)
{
    const QString keys = shortcut().toString(QKeySequence::NativeText);
    if (keys.isEmpty()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style then draws only the button itself; the caption follows below in a shortened area
    // that leaves room for the keys.
    option.text.clear();
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    QFont small = font();
    small.setBold(false);
    small.setPixelSize(ShortcutPixels);
    const int keysHeight = QFontMetrics(small).height();
    // With a height of 40 and keysHeight 12, the caption gets rows 0 to 29 and the keys rows 27 to
    // 38.
    const QRect captionRoom = rect().adjusted(0, 0, 0, -keysHeight + 2);
    const QRect keysRoom(0, captionRoom.bottom() - 2, width(), keysHeight);
    style()->drawItemText(&painter, captionRoom, Qt::AlignCenter, palette(), isEnabled(), text(), QPalette::ButtonText);
    painter.setFont(small);
    style()->drawItemText(&painter, keysRoom, Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(), keys,
                          QPalette::ButtonText);
}
