/*
 * Connects an editable table to a SubRecordModel. Typed text passes from the delegate's
 * setModelData to SubRecordModel::enterText, which buffers it in the model's single pending row;
 * that row is written when the current row changes or a new one is started. A refused cell, or a
 * row that could not be written on leaving it, is made current again from a zero timer, once the
 * event in progress is over. m_reverting keeps the grid's own moves from posting, and m_refused
 * carries a refusal back to commitEdit.
 */
#include "entry/SubRecordGrid.h"

#include "entry/SubRecordModel.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pale green of the fixed cells and of every other row.
const QColor MoneyGreen(192, 220, 192);

} // namespace

QString gridHintText()
{
    return QStringLiteral("提示：1.年月日之间用\"-\"分隔，如：年-月-日。     2.使用向下的方向键可添加一条记录。");
}

SubRecordDelegate::SubRecordDelegate(SubRecordModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

// NoInsert keeps typed text out of the pick list; it still reaches the model like a picked item.
// In the line edit the length limit applies to text columns alone; dates and numbers are checked
// by enterText.
QWidget *SubRecordDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const SubRecordModel::Column &column = m_model->columns().at(index.column());
    if (!column.pickList.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(column.pickList);
        if (column.maxLength > 0)
            box->lineEdit()->setMaxLength(column.maxLength);
        return box;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (column.kind == ColumnKind::Text && column.maxLength > 0)
        edit->setMaxLength(column.maxLength);
    return edit;
}

// A text left by retryWith replaces the cell's value once: it is erased as it is read, so the next
// editor on that cell starts from the model again.
void SubRecordDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QString text = index.data(Qt::EditRole).toString();
    const auto retry = m_retry.find(QPersistentModelIndex(index));
    if (retry != m_retry.end()) {
        text = retry.value();
        m_retry.erase(retry);
    }
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // findText gives -1 for a value outside the list. The text is set afterwards, because
        // changing the current item rewrites the edit line.
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(text);
    }
}

void SubRecordDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    QString text;
    if (auto *box = qobject_cast<QComboBox *>(editor))
        text = box->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    // Leaving an editor unchanged must not reach enterText, which would make this row pending and
    // could first post another one.
    if (text == index.data(Qt::EditRole).toString())
        return;
    QString error;
    // A failed post concerns the other row that was pending, so it carries a message but no cell
    // to reopen.
    switch (m_model->enterText(index.row(), index.column(), text, &error)) {
    case SubRecordModel::Entry::NotADate:
    case SubRecordModel::Entry::NotAnInteger:
        emit refused(index, text, error);
        break;
    case SubRecordModel::Entry::PostFailed:
        emit postFailed(error);
        break;
    default:
        break;
    }
}

// Call this before edit() on the same index, since setEditorData takes the text as the editor
// opens.
void SubRecordDelegate::retryWith(const QModelIndex &index, const QString &text)
{
    m_retry.insert(QPersistentModelIndex(index), text);
}

// setUpView has to run before the connections, because setModel gives the view the selection model
// whose signal is used here.
SubRecordGrid::SubRecordGrid(AppContext &ctx, SubRecordModel *model, const QString &gridName, QWidget *parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_model(model),
      m_delegate(new SubRecordDelegate(model, this)),
      m_hint(new QLabel(gridHintText(), this)),
      m_findBar(new QWidget(this)),
      m_findText(new QLineEdit(m_findBar)),
      m_view(new SubRecordView(this))
{
    m_hint->setObjectName(QStringLiteral("Label_Hint_") + gridName);
    buildFindBar(gridName);
    setUpView(gridName);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_hint);
    layout->addWidget(m_findBar);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    auto *find = new QShortcut(QKeySequence::Find, this, this, &SubRecordGrid::showFindBar);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    find->setWhatsThis(QStringLiteral("在表格中查找"));
    auto *again = new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { findNext(m_findText->text()); });
    again->setContext(Qt::WidgetWithChildrenShortcut);
    again->setWhatsThis(QStringLiteral("查找下一个"));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SubRecordGrid::currentRowChanged);
    connect(m_delegate, &SubRecordDelegate::refused, this, &SubRecordGrid::cellRefused);
    connect(m_delegate, &SubRecordDelegate::postFailed, this, [this](const QString &message) {
        m_ctx.prompt->message(message);
    });
}

void SubRecordGrid::buildFindBar(const QString &gridName)
{
    m_findBar->setObjectName(QStringLiteral("FindBar_") + gridName);
    m_findText->setObjectName(QStringLiteral("Edit_Find_") + gridName);
    m_findText->setPlaceholderText(QStringLiteral("查找内容，回车查找下一个，Esc 关闭"));
    auto *findNextButton = new QPushButton(QStringLiteral("查找下一个(F3)"), m_findBar);
    auto *findCloseButton = new QPushButton(QStringLiteral("关闭"), m_findBar);
    auto *findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(new QLabel(QStringLiteral("查找："), m_findBar));
    findRow->addWidget(m_findText, 1);
    findRow->addWidget(findNextButton);
    findRow->addWidget(findCloseButton);
    m_findBar->hide();
    m_findText->installEventFilter(this);
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findNext(m_findText->text()); });
    connect(findNextButton, &QPushButton::clicked, this, [this] { findNext(m_findText->text()); });
    connect(findCloseButton, &QPushButton::clicked, this, [this] {
        m_findBar->hide();
        m_view->setFocus();
    });
}

void SubRecordGrid::setUpView(const QString &gridName)
{
    m_view->setObjectName(gridName);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A mere change of the current cell opens no editor, so the arrow keys move through the grid
    // and reach eventFilter.
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->setAlternatingRowColors(true);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::AlternateBase, MoneyGreen);
    m_view->setPalette(palette);
    m_view->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #C0DCC0; padding: 2px; "
                                         "border: 1px solid #A0BCA0; }"
                                         "QTableView::item:focus { background-color: #316AC5; color: white; }"));
    m_view->horizontalHeader()->setDefaultSectionSize(120);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->setTabKeyNavigation(true);
    // Every column at least as wide as its title, so no title is cut off.
    QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < m_model->columns().size(); ++i) {
        m_view->setColumnHidden(i, m_model->columns().at(i).hidden);
        // With the default of 120, a size hint of 100 gives max(120, 108) = 120 and a hint of 130
        // gives 138.
        if (!m_model->columns().at(i).hidden)
            header->resizeSection(i, qMax(header->defaultSectionSize(), header->sectionSizeHint(i) + 8));
    }
    m_view->installEventFilter(this);
}

SubRecordGrid::~SubRecordGrid()
{
    // Closing the window while a cell editor is open commits it once more from ~QWidget, when
    // this object is only a QWidget: none of its own slots may answer then.
    m_delegate->disconnect(this);
    m_view->selectionModel()->disconnect(this);
}

int SubRecordGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int SubRecordGrid::firstVisibleColumn() const
{
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!m_view->isColumnHidden(i))
            return i;
    return 0;
}

// Puts the open editor's text into the model without writing the row to the store. The signals run
// directly, so cellRefused has already set m_refused, if it is going to, when the last line reads
// it.
bool SubRecordGrid::commitEdit()
{
    if (!m_view->isEditing())
        return true;
    m_refused = false;
    if (QWidget *editor = m_view->indexWidget(m_view->currentIndex())) {
        // Commit comes before close, because closing releases the editor and its text with it.
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    } else {
        // The editor is not reachable by index: taking the focus away commits it.
        m_view->setFocus();
    }
    return !m_refused;
}

// A new row still blank is dropped by postPending and replaced, so pressing Insert twice leaves
// one blank row, not two. startNewRow posts as well, but by then nothing is pending.
bool SubRecordGrid::appendRow()
{
    QString error;
    if (!m_model->postPending(&error)) {
        m_ctx.prompt->message(error);
        return false;
    }
    const int column = firstVisibleColumn();
    m_reverting = true;
    const int row = m_model->startNewRow(&error);
    m_reverting = false;
    // An empty error means that there is no new-row handler or that it declined; no message is
    // shown here.
    if (row < 0) {
        if (!error.isEmpty())
            m_ctx.prompt->message(error);
        return false;
    }
    m_reverting = true;
    m_view->setCurrentIndex(m_model->index(row, column));
    m_reverting = false;
    return true;
}

// Posts the row being left if it is the pending one. With row 4 pending, moving from 4 to 5 posts
// it, while moving from 2 to 3 does nothing.
void SubRecordGrid::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_reverting || !previous.isValid() || previous.row() != m_model->pendingRow())
        return;
    if (current.isValid() && current.row() == previous.row())
        return;
    QString error;
    if (m_model->postPending(&error))
        return;
    m_ctx.prompt->message(error);
    // The row that could not be written stays current and in edit.
    const QPersistentModelIndex back(previous);
    // Moving back at once would nest one selection change inside another, so it waits for the
    // event loop. The persistent index turns invalid if the row has gone by then. The row is still
    // pending, so its values can be corrected or dropped with Esc.
    QTimer::singleShot(0, this, [this, back] {
        if (!back.isValid())
            return;
        m_reverting = true;
        m_view->setCurrentIndex(back);
        m_reverting = false;
    });
}

// Runs while the editor is being committed, so reopening waits for the event loop. The refused
// text is not in the model; it travels through the lambda and retryWith to the new editor.
void SubRecordGrid::cellRefused(const QModelIndex &index, const QString &text, const QString &message)
{
    m_refused = true;
    m_ctx.prompt->message(message);
    const QPersistentModelIndex at(index);
    QTimer::singleShot(0, this, [this, at, text] {
        if (!at.isValid())
            return;
        m_view->setCurrentIndex(at);
        m_delegate->retryWith(at, text);
        m_view->edit(at);
    });
}

void SubRecordGrid::showFindBar()
{
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

// Numbers the cells row by row and walks them in a circle. With 3 rows of 5 columns and the
// current cell at row 1, column 2, start is 7: step 1 looks at cell 8, step 8 wraps to cell 0, and
// step 15 ends on the current cell itself. Without a current cell start is -1 and the search
// begins at cell 0.
bool SubRecordGrid::findNext(const QString &text)
{
    if (text.isEmpty()) {
        showFindBar();
        return false;
    }
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows == 0 || columns == 0) {
        m_ctx.prompt->message(QStringLiteral("没有找到“%1”。").arg(text));
        return false;
    }
    const QModelIndex current = m_view->currentIndex();
    const int start = current.isValid() ? current.row() * columns + current.column() : -1;
    const int total = rows * columns;
    for (int step = 1; step <= total; ++step) {
        const int cell = (start + step + total) % total;
        const int row = cell / columns;
        const int column = cell % columns;
        if (m_view->isColumnHidden(column))
            continue;
        if (m_model->index(row, column).data().toString().contains(text, Qt::CaseInsensitive)) {
            // Landing on another row goes through currentRowChanged, so a pending row is posted as
            // in a move by hand.
            m_view->setCurrentIndex(m_model->index(row, column));
            m_view->setFocus();
            return true;
        }
    }
    m_ctx.prompt->message(QStringLiteral("没有找到“%1”。").arg(text));
    return false;
}

// True swallows the key, false lets the widget handle it. While a cell editor is open the table's
// keys are left alone, so Esc then does not drop the pending row.
bool SubRecordGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_findText) {
        if (key->key() == Qt::Key_Escape) {
            m_findBar->hide();
            m_view->setFocus();
            return true;
        }
        return false;
    }
    if (watched != m_view || m_view->isEditing())
        return false;
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (plain && key->key() == Qt::Key_Down) {
        const int row = currentRow();
        if (m_model->rowCount() == 0 || row == m_model->rowCount() - 1) {
            // Below the last row: a new row, unless the last row is a new one still blank.
            if (row >= 0 && row == m_model->pendingRow() && !m_model->hasPending())
                return true;
            appendRow();
            return true;
        }
    }
    if (plain && key->key() == Qt::Key_Insert) {
        appendRow();
        return true;
    }
    if (plain && key->key() == Qt::Key_Escape && m_model->pendingRow() >= 0) {
        m_model->cancelPending();
        return true;
    }
    return false;
}
