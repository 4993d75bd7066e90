/*
 * Lists the stored persons of one category in a grid and lets the operator pick one for the caller
 * or several for printing. Both search commands go through list(), which builds the SQL, reads the
 * rows and replaces the model's content; a hidden last column carries the RYID that choosing and
 * printing read back. Keys arrive through the event filter on the search box, buttons and grid, or
 * through keyPressEvent, and both ask FormKeyDown first. choose() runs the dialog modally and
 * hands out m_choice only after accept().
 */
#include "entry/PersonSearchDialog.h"

#include "entry/print/SaveSheets.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "shell/Prompt.h"
#include "shell/TextRows.h"
#include "store/Schema.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct VisibleColumn {
    const char *name;
    const char *title;
    int width; // 0: the grid's default
};

// The order is shared with the SELECT in list(): entry n titles and sizes result column n, and
// RYID follows the last one. btnPrintSelClick also reads the name from column 1, so an entry
// cannot be moved here alone.
constexpr VisibleColumn kVisible[] = {
    {"IDCARD", "身份证号", 185}, {"XM", "姓名", 0},   {"ZYM", "曾用名", 0},   {"XB", "性别", 45},
    {"CSRQ", "出生日期", 117},   {"JG", "籍贯", 114}, {"CSD", "出生地", 129},
};
constexpr int kVisibleCount = int(std::size(kVisible));

// The operator's text matches itself: the pattern's own wildcards are escaped.
QString containsPattern(const QString &text)
{
    // "50%_a" becomes "%50\%\_a%", so a typed "%" finds only texts that hold a percent sign. The
    // backslash is escaped too, because the ESCAPE clause in btnQueryClick makes it the escape
    // sign.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it
// however list() is left.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// The listing, read-only: the seven shown columns, then the key the choice is loaded by.
class SelRyxxModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The shown columns are 0 to 6, so the key is column 7 and columnCount() gives 8.
    static constexpr int KeyColumn = kVisibleCount;

    // The rows are swapped inside a model reset, so the view drops a selection and current index
    // that belonged to the old rows. list() has to set the current row again afterwards.
    void reset(TextRows rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // A valid parent asks for the children of a cell; a table has none, so both counts are 0
    // there.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : KeyColumn + 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return m_rows.text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        if (section < kVisibleCount)
            return QString::fromUtf8(kVisible[section].title);
        return section == KeyColumn ? QVariant(QStringLiteral("RYID")) : QVariant();
    }

    QString text(int row, int column) const { return m_rows.text(row, column); }

private:
    TextRows m_rows;
};

PersonSearchDialog::PersonSearchDialog(AppContext &ctx, int rclx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_rclx(rclx)
{
    setObjectName(QStringLiteral("FormSelRyxx"));
    setWindowTitle(QStringLiteral("查找信息"));
    resize(645, 670);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit_IDCARD"));
    applyGbkLimit(m_search, 20);

    const auto makeButton = [this](const char *name, const char *caption, const char *hint) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        // Enter belongs to the search box and the grid, not to a default button.
        button->setAutoDefault(false);
        // A flat button shows no focus by itself; mark it so Tab visibly lands on it.
        button->setStyleSheet(QStringLiteral("QPushButton:focus { border: 1px dotted #000000; }"));
        if (hint)
            button->setToolTip(QString::fromUtf8(hint));
        // The filter sits on the buttons as well, so the dialog's keys are handled before a
        // focused button sees them.
        button->installEventFilter(this);
        return button;
    };
    m_query = makeButton("btnQuery", "查找", "快捷键F3");
    m_sel = makeButton("BtnSel", "选中", "快捷键F5");
    m_all = makeButton("BtnAll", "全部记录", nullptr);
    m_close = makeButton("BtnClose", "关闭", nullptr);
    m_print = makeButton("BtnPrintSel", "打印所选", "所选人员的登记表存为一个 PDF 文件（Ctrl+P）");
    connect(m_query, &QPushButton::clicked, this, &PersonSearchDialog::btnQueryClick);
    connect(m_sel, &QPushButton::clicked, this, &PersonSearchDialog::BtnSelClick);
    connect(m_all, &QPushButton::clicked, this, &PersonSearchDialog::btnAllClick);
    connect(m_close, &QPushButton::clicked, this, &PersonSearchDialog::BtnCloseClick);
    connect(m_print, &QPushButton::clicked, this, &PersonSearchDialog::btnPrintSelClick);

    m_model = new SelRyxxModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setToolTip(QStringLiteral("双击选中"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several persons can be chosen for printing (Ctrl or Shift with a click, Ctrl+A for all).
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setAlternatingRowColors(true);
    // The pale green of the category grids, on the fixed cells and every other row.
    QPalette gridPalette = m_grid->palette();
    gridPalette.setColor(QPalette::AlternateBase, QColor(192, 220, 192));
    m_grid->setPalette(gridPalette);
    m_grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #C0DCC0; padding: 2px; }"));
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // The signal's index is dropped: the mouse press has already made the clicked row current, and
    // BtnSelClick reads the current row.
    connect(m_grid, &QTableView::doubleClicked, this, &PersonSearchDialog::BtnSelClick);

    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);

    auto *strip = new QHBoxLayout;
    strip->addWidget(m_search);
    strip->addWidget(m_query);
    strip->addWidget(m_sel);
    strip->addWidget(m_all);
    strip->addWidget(m_print);
    strip->addWidget(m_close);
    strip->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addWidget(m_grid, 1);

    // The grid is empty until the operator asks: a condition no row meets.
    list(QStringLiteral("1 = 0"), {});
}

PersonSearchDialog::~PersonSearchDialog() = default;

// The result of exec() decides, so closing the window by its title bar also gives nothing.
std::optional<qint64> PersonSearchDialog::choose(AppContext &ctx, int rclx, QWidget *parent)
{
    PersonSearchDialog dialog(ctx, rclx, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

int PersonSearchDialog::rowCount() const
{
    return m_model->rowCount();
}

int PersonSearchDialog::currentRow() const
{
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
}

void PersonSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With an available area of 1920 x 1040 at 0,0 and the dialog at 645 x 670, the centre 959,519
    // minus 322,334 puts the corner at 637,185.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    m_search->setFocus();
    m_search->selectAll();
}

// An empty box leaves the present listing as it is. The text is not trimmed, so typed blanks are
// part of the search.
void PersonSearchDialog::btnQueryClick()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    // The text stays selected so that the next number typed replaces it.
    m_search->selectAll();
    const QString pattern = containsPattern(text);
    // The brackets are needed: AND binds tighter than OR, so without them a match on XM or ZYM
    // would be listed from other categories too. The pattern is passed once for each placeholder.
    list(QStringLiteral("(IDCARD LIKE ? ESCAPE '\\' OR XM LIKE ? ESCAPE '\\' OR ZYM LIKE ? ESCAPE '\\')"),
         {pattern, pattern, pattern});
}

void PersonSearchDialog::btnAllClick()
{
    // A condition every row meets, which leaves the category as the only limit.
    list(QStringLiteral("1 = 1"), {});
}

void PersonSearchDialog::BtnSelClick()
{
    if (m_model->rowCount() == 0)
        return;
    // Without a current row the first listed person is taken.
    const int row = currentRow() < 0 ? 0 : currentRow();
    // The choice is set before accept(), because choose() reads it as soon as exec() returns.
    m_choice = m_model->text(row, SelRyxxModel::KeyColumn).toLongLong();
    accept();
}

QList<int> PersonSearchDialog::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty() && currentRow() >= 0)
        rows.append(currentRow());
    // The selection model promises no order, so the rows are sorted into grid order. The model is
    // attached to the grid without a sorting proxy, so grid rows and model rows are the same
    // numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<qint64> PersonSearchDialog::selectedPersonIds() const
{
    QList<qint64> ids;
    for (int row : selectedRows())
        ids.append(m_model->text(row, SelRyxxModel::KeyColumn).toLongLong());
    return ids;
}

void PersonSearchDialog::btnPrintSelClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请先查找并选择要打印的人员。"));
        return;
    }
    // Column 1 is XM. The name is passed on only for a single person; for several it stays empty
    // and the count is passed with it.
    const QString name = rows.size() == 1 ? m_model->text(rows.first(), 1) : QString();
    saveSheetsAsPdf(m_ctx, selectedPersonIds(), proposedSheetFileName(name, int(rows.size())), this);
}

void PersonSearchDialog::BtnCloseClick()
{
    // choice() is public, so it must not keep a value once the dialog is refused.
    m_choice.reset();
    reject();
}

// The condition goes into the SQL as it stands, so callers pass fixed text and hand typed values
// over in params, in the order of their placeholders.
void PersonSearchDialog::list(const QString &condition, const QVariantList &params)
{
    const WaitCursor wait;
    QVariantList bound = params;
    // The category condition stands first in the SQL, so its value must be bound first: a search
    // for "a" binds the category, then "%a%" three times.
    bound.prepend(m_rclx);
    // Only what the grid shows and the key: the form loads the chosen person itself.
    const QString sql = QStringLiteral("SELECT IDCARD, XM, ZYM, XB, CSRQ, JG, CSD, RYID FROM t_jbqk WHERE ") +
                        categoryListCondition() + QStringLiteral(" AND ") + condition;
    TextRows rows;
    // Without a store the rows stay empty, and the reset below still clears the grid.
    if (m_ctx.store) {
        Statement statement = m_ctx.store->prepare(sql, bound);
        rows.read(statement);
    }
    m_model->reset(std::move(rows));

    m_grid->setColumnHidden(SelRyxxModel::KeyColumn, true);
    for (int c = 0; c < kVisibleCount; ++c)
        if (kVisible[c].width > 0)
            m_grid->setColumnWidth(c, kVisible[c].width);
    // The first hit becomes current, so Enter in the grid or F5 can take it at once.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void PersonSearchDialog::moveCurrent(int delta)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    // With 5 rows, row 4 plus 1 stays at 4; with no current row, -1 - 1 = -2 becomes 0. The return
    // on an empty list keeps the upper bound from falling below the lower one.
    const int row = std::clamp(currentRow() + delta, 0, count - 1);
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    m_grid->setCurrentIndex(m_model->index(row, column));
}

// True means the key is used up; both callers pass on only what returns false.
bool PersonSearchDialog::FormKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F3:
        btnQueryClick();
        return true;
    case Qt::Key_F5:
        BtnSelClick();
        return true;
    case Qt::Key_Escape:
        BtnCloseClick();
        return true;
    case Qt::Key_P:
        // The modifiers must be exactly Ctrl, so a plain "p" still reaches the search box as text.
        if (event->modifiers() != Qt::ControlModifier)
            return false;
        btnPrintSelClick();
        return true;
    default:
        return false;
    }
}

bool PersonSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (FormKeyDown(key))
        return true;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_search) {
        if (enter) {
            btnQueryClick();
            return true;
        }
        // The arrows move the grid's current row while the focus stays in the search box, so
        // typing can go on.
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
    } else if (watched == m_grid && enter) {
        BtnSelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PersonSearchDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken here before QDialog's own handling, so it runs through BtnCloseClick and
    // clears the choice.
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}
