/*
 * Collects the shortcuts a window offers at this moment and shows them in a modal table on F1. The
 * event filter catches the key and picks the window, show builds the dialog, and shortcutsOf walks
 * the object tree for its rows. Nothing is cached, so each call reads the current state. The
 * filter has to be installed on the application object to see the keys of every window.
 */
#include "shell/ShortcutList.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Marks the list dialog, so that F1 pressed inside it does not open a list of the list.
const char *const ListName = "FormShortcuts";

// isVisibleTo looks at the widget's place within window, so a button on a hidden tab page is left
// out even though it is enabled.
bool inSight(const QWidget *widget, const QWidget *window)
{
    return widget && widget->isEnabled() && (widget == window || widget->isVisibleTo(window));
}

QString withoutMnemonic(QString text)
{
    // "保存(&S)" becomes "保存". The bracketed form goes first: removing the "&" alone would leave
    // "(S)" behind.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

} // namespace

QList<ShortcutEntry> shortcutsOf(QWidget *window)
{
    QList<ShortcutEntry> out;
    auto add = [&out](const QKeySequence &keys, const QString &what) {
        const QString text = keys.toString(QKeySequence::NativeText);
        if (text.isEmpty())
            return;
        // The first entry for a key text wins, so an action reached by more than one path is
        // listed once.
        for (const ShortcutEntry &seen : std::as_const(out))
            if (seen.keys == text)
                return;
        // A caption that shows its keys ("浏览...(Ctrl+O)") is listed without them.
        QString plain = withoutMnemonic(what);
        // The bracketed keys go before the bare ones, or "浏览...(Ctrl+O)" would end as "浏览...()".
        plain.remove(QLatin1Char('(') + text + QLatin1Char(')')).remove(text);
        out.append({text, plain.trimmed()});
    };
    if (!window)
        return out;
    // One walk over every object, so the list follows the order the window was built in.
    QList<QObject *> objects{window};
    // The list grows while it is walked, so the loop uses an index and reads the size anew each
    // time. Direct children come before grandchildren.
    for (qsizetype i = 0; i < objects.size(); ++i) {
        QObject *object = objects.at(i);
        if (auto *button = qobject_cast<QAbstractButton *>(object)) {
            if (inSight(button, window))
                add(button->shortcut(), button->text().isEmpty() ? button->toolTip() : button->text());
        } else if (auto *shortcut = qobject_cast<QShortcut *>(object)) {
            // A shortcut whose parent is not a widget gives null here and is left out.
            if (shortcut->isEnabled() && inSight(qobject_cast<QWidget *>(shortcut->parent()), window))
                add(shortcut->key(), shortcut->whatsThis());
        } else if (auto *action = qobject_cast<QAction *>(object)) {
            if (action->isEnabled() && action->isVisible())
                for (const QKeySequence &keys : action->shortcuts())
                    add(keys, action->text());
        }
        // A child that is a window of its own is skipped together with everything beneath it.
        for (QObject *child : object->children())
            if (!child->isWidgetType() || !static_cast<QWidget *>(child)->isWindow())
                objects.append(child);
    }
    // An action can be added to the window yet belong to an object outside its tree, where the
    // walk does not find it.
    for (QAction *action : window->actions())
        if (action->isEnabled() && action->isVisible())
            for (const QKeySequence &keys : action->shortcuts())
                add(keys, action->text());
    // Added last, so a window that uses F1 itself keeps its own entry.
    add(QKeySequence(Qt::Key_F1), QStringLiteral("快捷键"));
    return out;
}

ShortcutList::ShortcutList(QObject *parent)
    : QObject(parent)
{
}

void ShortcutList::show(QWidget *window)
{
    const QList<ShortcutEntry> entries = shortcutsOf(window);
    QDialog dialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QString::fromLatin1(ListName));
    dialog.setWindowTitle(QStringLiteral("快捷键"));
    auto *table = new QTableWidget(int(entries.size()), 2, &dialog);
    table->setObjectName(QStringLiteral("ShortcutTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("按键"), QStringLiteral("功能")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < entries.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(entries.at(row).keys));
        table->setItem(row, 1, new QTableWidgetItem(entries.at(row).what));
    }
    table->resizeColumnToContents(0);
    auto *close = new QPushButton(QStringLiteral("关闭"), &dialog);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Each row adds 26 pixels: 10 entries give a height of 380, and from 17 entries on the cap of
    // 560 holds and the table scrolls.
    dialog.resize(420, qMin(560, 120 + int(entries.size()) * 26));
    dialog.exec();
}

bool ShortcutList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            // An open modal dialog blocks the windows behind it, so its shortcuts are the ones
            // that work now.
            QWidget *window = QApplication::activeModalWidget();
            if (!window)
                window = QApplication::activeWindow();
            if (window && window->objectName() != QLatin1String(ListName)) {
                // Repeats from a held key are swallowed without opening another list.
                if (!key->isAutoRepeat())
                    show(window);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
