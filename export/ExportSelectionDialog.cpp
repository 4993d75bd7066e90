/*
 * Shows the export candidates in eleven captioned grids and keeps the operator's choice in memory.
 * LoadCandidates runs one query per category and gives the rows to that grid's CandidateModel,
 * which starts with every row ticked. A click on a check box reaches setData, which flips a flag;
 * untickedPersons and listedPersons later collect the RYIDs from the models. Category n sits at
 * index n - 1 in categories, m_labels and m_grids alike, so the three must keep the same order.
 * The dialog refuses to close until a button handler has set m_closingByButton.
 */
#include "export/ExportSelectionDialog.h"

#include "shell/AppContext.h"
#include "shell/TextRows.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Category {
    const char16_t *caption;
    const char *labelName;
};

// Captions and label names of the categories 1 to 11, in order.
const Category categories[ExportSelectionDialog::CategoryCount] = {
    {u"非公有制经济组织高层次经营管理人才", "RzLabel40"},
    {u"农村实用人才", "RzLabel1"},
    {u"高层次专业技术人才", "RzLabel2"},
    {u"国有企业高层次经营管理人才", "RzLabel3"},
    {u"高技能人才", "RzLabel4"},
    {u"海外高层次人才", "RzLabel6"},
    {u"高层次创新创业人才", "RzLabel7"},
    {u"高层次社会工作人才", "RzLabel8"},
    {u"高层次宣传文化人才", "RzLabel9"},
    {u"高层次旅游人才", "RzLabel10"},
    {u"律师人才", "RzLabel11"},
};

// The families are tried in order, so the first one installed is used. The size is in pixels and
// does not grow with the screen's DPI setting.
QFont kaiTi(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("KaiTi"),
                      QStringLiteral("楷体"), QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QLabel *captionLabel(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(kaiTi(pixelSize));
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

// The candidates of one category, every one ticked to begin with; the operator's changes stay
// here for the export to store, so a long list opens without per-row work.
class CandidateModel final : public QAbstractTableModel {
public:
    // The tick column has no counterpart in m_rows, so view column c shows text c - 1: ColIDCARD
    // (1) reads text 0 and ColJG (4) reads text 3. RYID, at index 4, is therefore out of the
    // view's reach.
    enum Column { ColZT, ColIDCARD, ColXM, ColXB, ColJG, ColumnCount };
    static constexpr int KeyColumn = ColumnCount - 1; // RYID, after the four texts

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(TextRows rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        // One flag per row, replaced together with the rows inside the reset, so the indexes
        // always agree. Loading again ticks everything afresh.
        m_unticked.assign(size_t(m_rows.rowCount()), false);
        endResetModel();
    }

    QList<qint64> keys() const
    {
        QList<qint64> all;
        all.reserve(m_rows.rowCount());
        for (int row = 0; row < m_rows.rowCount(); ++row)
            all << m_rows.integer(row, KeyColumn);
        return all;
    }

    // RYIDs of the rows the operator unticked, in row order.
    QList<qint64> untickedKeys() const
    {
        QList<qint64> keys;
        for (size_t row = 0; row < m_unticked.size(); ++row) {
            if (m_unticked[row])
                keys << m_rows.integer(int(row), KeyColumn);
        }
        return keys;
    }

    // A valid parent gets 0 because the rows of a table have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows.rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // The tick column answers the check state only; an empty value for the other roles leaves
        // the box without text beside it.
        if (index.column() == ColZT)
            return role == Qt::CheckStateRole ? QVariant(m_unticked[size_t(index.row())] ? Qt::Unchecked : Qt::Checked)
                                              : QVariant();
        if (role == Qt::DisplayRole)
            return m_rows.text(index.row(), index.column() - 1);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Without this flag the view's delegate would draw the box but ignore clicks on it.
        if (index.column() == ColZT)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != ColZT || role != Qt::CheckStateRole)
            return false;
        // The flag holds the opposite of the tick, and anything but Qt::Checked (2) counts as
        // unticked, a partial check (1) included.
        m_unticked[size_t(index.row())] = value.toInt() != Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case ColZT:
            return QStringLiteral("状态");
        case ColIDCARD:
            return QStringLiteral("身份证号码");
        case ColXM:
            return QStringLiteral("姓名");
        case ColXB:
            return QStringLiteral("性别");
        case ColJG:
            return QStringLiteral("籍贯");
        default:
            return {};
        }
    }

private:
    TextRows m_rows; // IDCARD, XM, XB, JG, RYID
    std::vector<bool> m_unticked;
};

} // namespace

// The window hints ask for a title bar but no close button, which leaves closing to the two
// buttons.
ExportSelectionDialog::ExportSelectionDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    buildUi();
}

void ExportSelectionDialog::buildUi()
{
    setObjectName(QStringLiteral("FormOutputSel"));
    setWindowTitle(QStringLiteral("导出数据选择"));
    resize(645, 583);
    // The selector limits the white background to the dialog itself; a bare rule would pass down
    // to the grids and buttons as well.
    setStyleSheet(QStringLiteral("ExportSelectionDialog { background: white; }"));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    content->setStyleSheet(QStringLiteral("#ScrollContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);

    QLabel *heading = captionLabel(
        QStringLiteral("以下人才信息将被导出，请在此确认。（通过状态列的单选按钮可选择是否导出）\n\u3000\n\u3000"), 15,
        content);
    heading->setObjectName(QStringLiteral("RzLabelHeading"));
    heading->setWordWrap(true);
    heading->setMinimumHeight(45);
    column->addWidget(heading);

    QFont cellFont = font();
    cellFont.setPixelSize(16);
    for (int n = 1; n <= CategoryCount; ++n) {
        const Category &cat = categories[n - 1];
        QLabel *label = captionLabel(QString::fromUtf16(cat.caption), 21, content);
        label->setObjectName(QLatin1String(cat.labelName));
        column->addWidget(label);

        auto *grid = new QTableView(content);
        grid->setObjectName(QStringLiteral("DBGridEh%1").arg(n));
        // The grid is the model's parent and deletes it; setModel alone would not take ownership.
        grid->setModel(new CandidateModel(grid));
        grid->setFixedHeight(140);
        grid->setFont(cellFont);
        grid->horizontalHeader()->setFont(cellFont);
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Ticking still works: the delegate toggles check boxes itself, without opening an editor.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setAlternatingRowColors(true);
        // Tab moves on to the next widget instead of walking through the cells.
        grid->setTabKeyNavigation(false);
        // Needs one width for each CandidateModel column, since the loop below runs to
        // ColumnCount.
        const int widths[] = {63, 204, 109, 75, 126};
        for (int c = 0; c < CandidateModel::ColumnCount; ++c)
            grid->setColumnWidth(c, widths[c]);
        column->addWidget(grid);

        m_labels.append(label);
        m_grids.append(grid);
    }
    // Takes up the spare height when categories are hidden, so the remaining grids stay together
    // at the top.
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setWidget(content);
    // The content follows the width of the viewport, which is why the horizontal scroll bar can be
    // switched off. setWidget above has made the scroll area its owner.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_ok = new QPushButton(QStringLiteral("确  认"), this);
    m_ok->setObjectName(QStringLiteral("RzBitBtn_OK"));
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("RzBitBtn_Cancel"));
    connect(m_ok, &QPushButton::clicked, this, &ExportSelectionDialog::RzBitBtn_OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &ExportSelectionDialog::RzBitBtn_CancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
}

bool ExportSelectionDialog::LoadCandidates(const QString &filter, QString *error)
{
    // Every candidate arrives marked, so the mark itself is not read: the list index alone
    // serves each grid.
    for (int n = 1; n <= CategoryCount; ++n) {
        // The filter is pasted in as text and must begin with its own "where", because the
        // category condition is joined on with "and". An "or" at its top level needs brackets, as
        // "and" binds tighter. The category number n is bound as a value.
        Statement statement = m_ctx.store->prepare(QStringLiteral("select IDCARD,XM,XB,JG,RYID from t_jbqk ") + filter +
                                                       QStringLiteral(" and ") + categoryListCondition(),
                                                   {n});
        TextRows rows;
        QString failure;
        if (!statement.isValid() || !rows.read(statement, &failure)) {
            // A statement that could not be prepared has its text in the store, a failed read in
            // failure. Grids filled before the failing one keep their new rows, so the caller
            // should not show the dialog after false.
            if (error)
                *error = statement.isValid() ? failure : m_ctx.store->lastError();
            return false;
        }
        // Taken before the rows are moved into the model, as rows must not be relied on after
        // that.
        const bool hasRows = rows.rowCount() > 0;
        QTableView *grid = m_grids.at(n - 1);
        static_cast<CandidateModel *>(grid->model())->setRows(std::move(rows));
        m_labels.at(n - 1)->setVisible(hasRows);
        grid->setVisible(hasRows);
    }
    for (QTableView *grid : std::as_const(m_grids)) {
        // isHidden() tells whether this grid was hidden explicitly. isVisible() would be false for
        // all of them while the dialog itself is not shown yet.
        if (!grid->isHidden()) {
            grid->setFocus();
            // Starting in the tick column lets the space bar toggle the first candidate at once.
            grid->setCurrentIndex(grid->model()->index(0, CandidateModel::ColZT));
            break;
        }
    }
    return true;
}

QList<qint64> ExportSelectionDialog::untickedPersons() const
{
    QList<qint64> ryids;
    for (const QTableView *grid : m_grids)
        ryids += static_cast<const CandidateModel *>(grid->model())->untickedKeys();
    return ryids;
}

QList<qint64> ExportSelectionDialog::listedPersons() const
{
    QList<qint64> ryids;
    for (const QTableView *grid : m_grids)
        ryids += static_cast<const CandidateModel *>(grid->model())->keys();
    // The grids deliver their RYIDs category by category, so the joined list is in no numeric
    // order until it is sorted.
    std::sort(ryids.begin(), ryids.end());
    return ryids;
}

void ExportSelectionDialog::RzBitBtn_OKClick()
{
    // Set before accept(), because closeEvent turns down any close that arrives while the flag is
    // false. Nothing clears it again, so the guard serves one showing of the dialog.
    m_closingByButton = true;
    accept();
}

void ExportSelectionDialog::RzBitBtn_CancelClick()
{
    m_closingByButton = true;
    reject();
}

void ExportSelectionDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc would leave the dialog without either button; only the buttons decide.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event ends it here; QDialog's own handler would call reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportSelectionDialog::closeEvent(QCloseEvent *event)
{
    // Catches close requests from the window system, such as Alt+F4, which do not pass through
    // keyPressEvent's Esc check.
    if (!m_closingByButton)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
