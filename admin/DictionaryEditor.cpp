/*
 * Edits the dictionary entries of one type at a time. Choosing a type in the combo or in the list
 * below it leads to ComboBoxTypeClick, which saves the row being edited and loads the new type
 * into the model behind the grid. Edits stay in the model until post() writes them, which happens
 * when the current row changes, on save, before a new row and before a type switch. Each of these
 * first commits the open cell editor where its text could still be missing from the model.
 * m_restoringRow mutes the row-change handler while the code itself moves or removes rows.
 */
#include "admin/DictionaryEditor.h"

#include "admin/DictionaryGrid.h"
#include "admin/DictionaryModel.h"
#include "admin/GridFindBar.h"
#include "shell/AppContext.h"
#include "shell/FormWidgets.h"
#include "store/Store.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

// The names double as keys: the chosen text is compared with the Type column of jcxx, so renaming
// one here cuts it off from its stored entries. Their order is the order of the type list.
const QStringList &DictionaryEditor::builtInTypes()
{
    static const QStringList types = {
        QStringLiteral("民族"),
        QStringLiteral("婚姻状况"),
        QStringLiteral("健康状况"),
        QStringLiteral("政治面貌"),
        QStringLiteral("政治面貌注释"),
        QStringLiteral("文化程度"),
        QStringLiteral("最高学位"),
        QStringLiteral("从事专业类别"),
        QStringLiteral("执业资格"),
        QStringLiteral("到企业前身份"),
        QStringLiteral("港澳台侨情况说明"),
        QStringLiteral("专业类别"),
        QStringLiteral("培训班类别"),
        QStringLiteral("企业登记注册类型"),
        QStringLiteral("企业所属行业"),
        QStringLiteral("人才类别"),
        QStringLiteral("地区类型"),
        QStringLiteral("经济区域类型"),
        QStringLiteral("人才培养渠道"),
        QStringLiteral("农民技术职称"),
        QStringLiteral("经营方向_种植业"),
        QStringLiteral("经营方向_养殖业"),
        QStringLiteral("经营方向_工业"),
        QStringLiteral("经营方向_建筑业"),
        QStringLiteral("经营方向_运输业"),
        QStringLiteral("经营方向_商饮服务业"),
        QStringLiteral("专业领域"),
        QStringLiteral("在岗状态"),
        QStringLiteral("从事专业"),
        QStringLiteral("单位隶属关系"),
        QStringLiteral("单位登记类型"),
        QStringLiteral("单位所属行业"),
        QStringLiteral("单位类别"),
        QStringLiteral("归口行业"),
        QStringLiteral("专家类别"),
        QStringLiteral("奖励或荣誉名称"),
        QStringLiteral("级别"),
        QStringLiteral("单位性质"),
        QStringLiteral("技能职务"),
    };
    return types;
}

DictionaryEditor::DictionaryEditor(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormSystem_jcxx"));
    setWindowTitle(QStringLiteral("数据字典"));
    paintWhite(this);
    resize(490, 582);

    m_tools = recordToolBar(this);

    // A simple-style combo: its edit line above a list of the same entries that is always open.
    auto *typeBox = new QWidget(this);
    auto *typeLayout = new QVBoxLayout(typeBox);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(0);
    m_typeCombo = new QComboBox(typeBox);
    m_typeCombo->setObjectName(QStringLiteral("ComboBoxType"));
    m_typeCombo->setEditable(true);
    // Text typed into the edit line and confirmed with Enter must not become a new type.
    m_typeCombo->setInsertPolicy(QComboBox::NoInsert);
    m_typeList = new QListView(typeBox);
    m_typeList->setObjectName(QStringLiteral("ComboBoxTypeList"));
    // Both widgets show one model, so entries are filled in once and a row number means the same
    // type in each.
    m_typeList->setModel(m_typeCombo->model());
    m_typeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    typeLayout->addWidget(m_typeCombo);
    typeLayout->addWidget(m_typeList, 1);

    m_model = new DictionaryModel(*ctx.store, this);
    m_grid = new DictionaryGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new DictionaryDelegate(m_grid));
    m_grid->setColumnHidden(DictionaryModel::ColumnType, true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing stays off until ComboBoxTypeClick has loaded a type, because a row needs a type to
    // belong to.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);

    auto *gridBox = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(new GridFindBar(m_grid, gridBox));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(typeBox);
    splitter->addWidget(gridBox);
    splitter->setStretchFactor(1, 1);
    // The type list is as wide as its longest built-in name, so no name needs scrolling sideways.
    int typeWidth = 0;
    for (const QString &name : builtInTypes())
        typeWidth = qMax(typeWidth, m_typeList->fontMetrics().horizontalAdvance(name));
    // The text width alone is not enough: the vertical scroll bar and the frame on both sides take
    // their share of the list's width.
    typeWidth += m_typeList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_typeList->frameWidth() + 12;
    splitter->setSizes({typeWidth, width() - typeWidth});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tools.bar);
    layout->addWidget(splitter, 1);

    connect(m_tools.btnNew, &QPushButton::clicked, this, &DictionaryEditor::BtnNewClick);
    connect(m_tools.btnDel, &QPushButton::clicked, this, &DictionaryEditor::BtnDelClick);
    connect(m_tools.btnSave, &QPushButton::clicked, this, &DictionaryEditor::BtnSaveClick);
    connect(m_tools.btnClose, &QPushButton::clicked, this, &DictionaryEditor::BtnCloseClick);
    // Combo and list drive each other without looping. A click in the list sets the combo's index,
    // whose signal runs ComboBoxTypeClick; by then the list is already on that row, so it is not
    // set again. A choice in the combo moves the list, whose handler sees equal rows and stops.
    // Index -1, no selection, loads nothing.
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ComboBoxTypeClick(index);
    });
    connect(m_typeList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_typeCombo->currentIndex())
                    m_typeCombo->setCurrentIndex(current.row());
            });
    // setModel() gives the view a new selection model, so this connection has to come after it and
    // be made again if the model is ever replaced.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DictionaryEditor::onCurrentRowChanged);

    const QList<QWidget *> chain = {m_typeCombo, m_typeList, m_grid, m_tools.btnNew, m_tools.btnDel, m_tools.btnSave, m_tools.btnClose};
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));

    for (QWidget *w : std::initializer_list<QWidget *>{m_typeCombo, m_typeCombo->lineEdit(), m_typeList, m_grid})
        w->installEventFilter(this);
}

DictionaryEditor::~DictionaryEditor() = default;

// Only the first show fills the form; hiding and showing it again keeps the chosen type and its
// rows.
void DictionaryEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void DictionaryEditor::FormShow()
{
    m_shown = true;
    m_model->clear();
    QStringList types = builtInTypes();
    if (const auto extra =
            m_ctx.store->query(QStringLiteral("select ConfigValue from config where ConfigName='数据字典'"))) {
        for (const QVariantList &row : extra->rows) {
            const QString name = row.value(0).toString().trimmed();
            // Configured types come after the built-in ones. The list being built is searched, so
            // a name that repeats a built-in type or an earlier configured one is skipped,
            // whatever its letter case.
            if (!name.isEmpty() && !types.contains(name, Qt::CaseInsensitive))
                types.append(name);
        }
    }
    // Filling an empty combo makes its first entry current. With signals blocked this loads no
    // type, and index -1 afterwards leaves the form with none chosen.
    const QSignalBlocker block(m_typeCombo);
    m_typeCombo->clear();
    m_typeCombo->addItems(types);
    m_typeCombo->setCurrentIndex(-1);
    m_typeCombo->setEditText(QString());
    m_typeCombo->setFocus();
}

QStringList DictionaryEditor::typeNames() const
{
    QStringList names;
    for (int i = 0; i < m_typeCombo->count(); ++i)
        names.append(m_typeCombo->itemText(i));
    return names;
}

void DictionaryEditor::ComboBoxTypeClick(int index)
{
    if (index < 0 || index >= m_typeCombo->count())
        return;
    // Needed when the method is called directly; the blocked signal keeps the combo from calling
    // it a second time.
    if (m_typeCombo->currentIndex() != index) {
        const QSignalBlocker block(m_typeCombo);
        m_typeCombo->setCurrentIndex(index);
    }
    if (m_typeList->currentIndex().row() != index)
        m_typeList->setCurrentIndex(m_typeCombo->model()->index(index, 0));
    const QString type = m_typeCombo->itemText(index);
    // Switching types would otherwise drop the row still being edited.
    m_grid->commitOpenEditor();
    m_model->post(m_grid->currentIndex().row());
    if (!m_model->isEditable()) {
        m_model->setEditable(true);
        m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    }
    m_model->load(type);
    // The reset in load() leaves the grid without a current cell, and saving and deleting work on
    // the current row.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, DictionaryModel::ColumnNAME));
}

// Saves the row being left. Moves within one row are ignored, as is the first selection after a
// load, which has no previous row.
void DictionaryEditor::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_restoringRow || !previous.isValid() || current.row() == previous.row())
        return;
    if (m_model->isBlankNew(previous.row())) {
        // Leaving a new row that never got a name drops it.
        const int row = current.row() > previous.row() ? current.row() - 1 : current.row();
        // Rows below the removed one move up by one: going from blank row 3 to row 5 must end on
        // row 4, while going from 3 to 1 stays 1. The flag keeps the selection changes caused by
        // the removal from entering this handler again.
        m_restoringRow = true;
        m_model->removeAt(previous.row());
        m_grid->setCurrentIndex(m_model->index(row, current.column()));
        m_restoringRow = false;
        return;
    }
    if (!m_model->post(previous.row())) {
        // The grid stays on a row that could not be stored.
        m_restoringRow = true;
        m_grid->setCurrentIndex(previous);
        m_restoringRow = false;
    }
}

void DictionaryEditor::BtnNewClick()
{
    if (m_typeCombo->currentIndex() < 0 || m_model->type().isEmpty())
        return;
    m_grid->commitOpenEditor();
    const int current = m_grid->currentIndex().row();
    // A new row still without a name is reused rather than left behind.
    int row = current;
    if (!m_model->isBlankNew(current)) {
        // A row that cannot be stored stops the new one. Posting first also lets appendNew() count
        // that row's ID when it picks the next.
        if (!m_model->post(current))
            return;
        row = m_model->appendNew();
    }
    const QModelIndex name = m_model->index(row, DictionaryModel::ColumnNAME);
    m_restoringRow = true;
    m_grid->setCurrentIndex(name);
    m_restoringRow = false;
    // The operator types the name at once; the type list keeps no focus behind the new row.
    m_grid->setFocus();
    m_grid->edit(name);
}

void DictionaryEditor::BtnDelClick()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0)
        return;
    m_grid->commitOpenEditor();
    // Removing the current row makes the grid choose another, which would run the row-change
    // handler and post the very row being deleted.
    m_restoringRow = true;
    m_model->removeAt(row);
    m_restoringRow = false;
}

// Only the current row needs saving here, since other rows were posted when the grid left them.
// With no current row the index is -1, which post() accepts as nothing to do.
void DictionaryEditor::BtnSaveClick()
{
    m_grid->commitOpenEditor();
    m_model->post(m_grid->currentIndex().row());
}

void DictionaryEditor::BtnCloseClick()
{
    reject();
}

// Esc closes the dialog from the widgets watched here. An open cell editor is not among them, so
// Esc there reaches its delegate and only abandons the edit.
bool DictionaryEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        BtnCloseClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
