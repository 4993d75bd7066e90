/*
 * Searches the displayed cells of a table view and makes the first match its current cell. Typing
 * tests the current row first, so a longer text can stay on the row already found, while Enter
 * begins one row further on. Both go through find(), which asks the grid for its model on each
 * call, so the grid must have a model by then.
 */
#include "admin/GridFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>

GridFindBar::GridFindBar(QTableView *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_edit(new QLineEdit(this))
{
    setObjectName(grid->objectName() + QStringLiteral("Find"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(QStringLiteral("查找"), this);
    label->setBuddy(m_edit);
    layout->addWidget(label);
    layout->addWidget(m_edit, 1);
    m_edit->setObjectName(objectName() + QStringLiteral("Edit"));
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { find(text, false); });
    // WidgetShortcut fires only while the grid itself has the focus, so several grids in one
    // window can each have their own Ctrl+F.
    auto *shortcut = new QShortcut(QKeySequence::Find, grid, nullptr, nullptr, Qt::WidgetShortcut);
    shortcut->setWhatsThis(QStringLiteral("在表格中查找"));
    connect(shortcut, &QShortcut::activated, this, &GridFindBar::open);
    hide();
}

void GridFindBar::open()
{
    show();
    m_edit->setFocus();
    m_edit->selectAll();
}

bool GridFindBar::find(const QString &text, bool skipCurrent)
{
    const QAbstractItemModel *model = m_grid->model();
    const int rows = model->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    // Without a current cell row() is -1, and the search runs as if row 0 were current.
    const int current = qMax(0, m_grid->currentIndex().row());
    // With 5 rows, current row 3 and skipCurrent, steps 1 to 5 visit rows 4, 0, 1, 2 and 3. The
    // current row comes last, so a sole match there still counts as found.
    for (int step = skipCurrent ? 1 : 0; step <= rows; ++step) {
        const int row = (current + step) % rows;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (m_grid->isColumnHidden(column))
                continue;
            if (model->index(row, column).data().toString().contains(text, Qt::CaseInsensitive)) {
                m_grid->setCurrentIndex(model->index(row, column));
                return true;
            }
        }
    }
    return false;
}

bool GridFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            find(m_edit->text(), true);
            // Consumed here, because a line edit lets Enter pass on to its parent, where a dialog
            // could press its default button.
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            m_grid->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
