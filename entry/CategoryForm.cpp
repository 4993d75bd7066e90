/*
 * Runs the entry window of one category: page A edits the person's main row, and each later page
 * edits sub-records through a model of its own. Showing a person sets the record, number and id
 * that the later checks compare with, and OpenSubRecords then moves the page models to the same
 * person. Saving commits open cell editors, validates, writes the person with the pending
 * sub-records in one call, and reads page A back. The edit mode decides whether a number has to be
 * looked up as new and when the clerk is asked about unsaved input.
 */
#include "entry/CategoryForm.h"

#include "entry/BasicPanel.h"
#include "entry/DateField.h"
#include "entry/DictionaryLists.h"
#include "entry/IdentityNumber.h"
#include "entry/PersonSearchDialog.h"
#include "entry/Photo.h"
#include "entry/RecordPage.h"
#include "entry/SubRecordGrid.h"
#include "entry/print/SheetPreviewDialog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "shell/ReplacedStore.h"
#include "shell/ShortcutToolButton.h"
#include "shell/WaitCursor.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// No person has this RYID, so every sub-record page opens on no rows.
constexpr qint64 NoPersonId = -9999;

} // namespace

// The order of the build calls matters: buildToolBar adds to the layout installed here, and
// buildShortcuts counts the tabs that buildPages has made.
CategoryForm::CategoryForm(AppContext &ctx, const CategoryDef &def, const CategoryLayout &layout, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_def(def), m_layout(layout), m_records(*ctx.store, def, ctx.Session)
{
    setObjectName(def.formClass);
    setWindowTitle(def.formCaption);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    buildToolBar();
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layoutBox->addWidget(m_pages, 1);
    buildPages();
    buildShortcuts();

    // FormCreate
    ResetForm();
    // ResetForm leaves the mode at None, so New has to be set after it.
    m_editMode = Mode::New;
}

// The hint only goes into the tooltip; the working shortcut is set by buildToolBar, so a changed
// key has to be changed in both places. The button starts as a child of the form and moves to the
// tool bar when the row layout takes it.
QToolButton *CategoryForm::makeButton(const QString &name, const QString &caption, const QString &shortcutHint)
{
    auto *button = new ShortcutToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFixedSize(80, 40);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(caption + QStringLiteral(" (") + shortcutHint + QLatin1Char(')'));
    // Raised buttons draw no focus frame of their own; without one Tab seems to lose the focus.
    button->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; color: #808000; }"
                                         "QToolButton:focus { border: 1px dotted #808000; }"));
    return button;
}

void CategoryForm::buildToolBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("RzPanelTool"));
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QToolButton *btnNew = makeButton(QStringLiteral("BtnNew"), QStringLiteral("新增"), QStringLiteral("Ctrl+N"));
    QToolButton *btnDel = makeButton(QStringLiteral("BtnDel"), QStringLiteral("删除"), QStringLiteral("Ctrl+Delete"));
    QToolButton *btnSave = makeButton(QStringLiteral("BtnSave"), QStringLiteral("保存"), QStringLiteral("Ctrl+S"));
    QToolButton *btnSel = makeButton(QStringLiteral("BtnSel"), QStringLiteral("查找"), QStringLiteral("Ctrl+Shift+F"));
    QToolButton *btnPrint = makeButton(QStringLiteral("BtnPrint"), QStringLiteral("打印登记表"), QStringLiteral("Ctrl+P"));
    btnPrint->setFixedSize(100, 40);
    QToolButton *btnClose = makeButton(QStringLiteral("BtnClose"), QStringLiteral("关闭"), QStringLiteral("Ctrl+W"));
    btnNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    btnDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    btnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    btnSel->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    btnPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    btnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    for (QToolButton *button : {btnNew, btnDel, btnSave, btnSel, btnPrint, btnClose})
        row->addWidget(button);
    m_title = new QLabel(m_def.title, bar);
    m_title->setObjectName(QStringLiteral("LabelTitle"));
    m_title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: blue; font-size: 14pt; }"));
    row->addSpacing(20);
    row->addWidget(m_title, 1);
    // The cast relies on the constructor having installed a QVBoxLayout before this call.
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);

    connect(btnNew, &QToolButton::clicked, this, &CategoryForm::BtnNewClick);
    connect(btnDel, &QToolButton::clicked, this, &CategoryForm::BtnDelClick);
    connect(btnSave, &QToolButton::clicked, this, &CategoryForm::BtnSaveClick);
    connect(btnSel, &QToolButton::clicked, this, &CategoryForm::BtnSelClick);
    connect(btnPrint, &QToolButton::clicked, this, &CategoryForm::BtnPrintClick);
    connect(btnClose, &QToolButton::clicked, this, &CategoryForm::BtnCloseClick);
}

// Turns a page description into model columns: the grid columns first, then the fields, in layout
// order. A column found in the schema takes its name, kind and length from there; otherwise the
// layout's name stands and the other two keep their defaults.
SubRecordModel *CategoryForm::makeModel(const PageDef &page)
{
    const TableDef *table = schemaTable(page.table);
    auto describe = [table](const QString &field, const QString &title) {
        SubRecordModel::Column column;
        column.name = field;
        column.title = title;
        if (const ColumnDef *def = table ? table->column(field) : nullptr) {
            column.name = def->name;
            column.kind = def->kind;
            column.maxLength = def->length;
        }
        return column;
    };
    QList<SubRecordModel::Column> columns;
    for (const GridColumn &grid : page.columns) {
        SubRecordModel::Column column = describe(grid.field, grid.title);
        column.hidden = grid.hidden;
        column.normaliseNumber = grid.normaliseNumber;
        column.pickList = grid.pickList;
        columns.append(column);
    }
    for (const FieldDef &field : page.fields)
        columns.append(describe(field.column, field.label));
    // A page with neither columns nor fields is the one pageKind calls a Memo, and its model needs
    // this single column.
    if (page.columns.isEmpty() && page.fields.isEmpty())
        columns.append(describe(QStringLiteral("CONTENT"), QStringLiteral("CONTENT")));
    auto *model = new SubRecordModel(*m_ctx.store, page.table, columns, this);
    // The keys are worked out when the handler is called, so a new row belongs to the person
    // loaded at that moment and not to the one present when the model was built.
    model->setNewRowHandler([this] { return newRecordKeys(); });
    return model;
}

// Tabs and layout pages are matched by position. Page A is tab 0 and has no entry in m_subPages,
// so tab n is m_subPages.at(n - 1); tab 2, for example, is entry 1.
void CategoryForm::buildPages()
{
    m_basic = new BasicPanel(m_ctx, m_layout, m_def.code, m_pages);
    m_pages->addTab(m_basic, QStringLiteral("A.基本情况"));
    // The filter lets the form see the focus leave the number box, which is when the number is
    // checked.
    m_basic->idCardBox()->installEventFilter(this);
    // differsFrom does not compare the date text boxes, so typing in them is remembered in this
    // flag for IsModified.
    connect(m_basic, &BasicPanel::dateTyped, this, [this] { m_dateTyped = true; });

    for (int i = 0; i < m_def.tabs.size(); ++i) {
        const CategoryTab &tab = m_def.tabs.at(i);
        // value() gives an empty page when the layout has fewer pages than the catalogue has tabs;
        // the table name then comes from the tab.
        PageDef page = m_layout.pages.value(i);
        if (page.table.isEmpty())
            page.table = tab.table;
        Page entry;
        entry.kind = tab.kind;
        entry.model = makeModel(page);
        QWidget *widget = nullptr;
        if (tab.kind == TabKind::Grid) {
            entry.grid = new SubRecordGrid(m_ctx, entry.model, page.widgetName, m_pages);
            widget = entry.grid;
        } else {
            entry.record = new RecordPage(m_ctx, entry.model, page, m_pages);
            // A record page has to be told when its model is reset or loses rows, or its boxes
            // could go on showing the former record.
            connect(entry.model, &QAbstractItemModel::modelReset, entry.record, &RecordPage::refresh);
            connect(entry.model, &QAbstractItemModel::rowsRemoved, entry.record, &RecordPage::refresh);
            widget = entry.record;
        }
        widget->setObjectName(QStringLiteral("TabSheet") + tab.letter);
        m_pages->addTab(widget, tab.caption);
        m_subPages.append(entry);
    }
}

// An index outside the tabs is ignored. Page A passes the focus straight to the number box, the
// other pages take it themselves.
void CategoryForm::focusPage(int index)
{
    if (index < 0 || index >= m_pages->count())
        return;
    m_pages->setCurrentIndex(index);
    if (index == 0)
        m_basic->idCardBox()->setFocus();
    else
        m_pages->widget(index)->setFocus();
}

void CategoryForm::buildShortcuts()
{
    auto focusPage = [this](int index) { this->focusPage(index); };
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this, [this, focusPage] {
        focusPage((m_pages->currentIndex() + 1) % m_pages->count());
    });
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this, [this, focusPage] {
        // The count is added before the subtraction so that the first tab wraps to the last: with
        // 4 tabs, index 0 gives (0 + 4 - 1) % 4 = 3.
        focusPage((m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count());
    });
    // In this context the keys work only while the focus is inside this form, which leaves them
    // free for other widgets of the same window.
    next->setContext(Qt::WidgetWithChildrenShortcut);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    next->setWhatsThis(QStringLiteral("下一页"));
    previous->setWhatsThis(QStringLiteral("上一页"));
    // Alt+A opens tab 0, Alt+B tab 1 and so on; the limit of 26 stops at Alt+Z.
    for (int i = 0; i < m_pages->count() && i < 26; ++i) {
        auto *jump = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_A + i)), this,
                                   [focusPage, i] { focusPage(i); });
        jump->setContext(Qt::WidgetWithChildrenShortcut);
        jump->setWhatsThis(QStringLiteral("转到 ") + m_pages->tabText(i));
    }
}

// The page number is the tab index. Page A (0) and numbers past the last tab give nullptr, so
// callers have to test the result.
SubRecordModel *CategoryForm::subRecords(int page) const
{
    return page >= 1 && page <= m_subPages.size() ? m_subPages.at(page - 1).model : nullptr;
}

// Also nullptr for a page shown through bound boxes; BtnDelClick and showPersonAt use that to tell
// the two kinds apart.
SubRecordGrid *CategoryForm::grid(int page) const
{
    return page >= 1 && page <= m_subPages.size() ? m_subPages.at(page - 1).grid : nullptr;
}

RecordPage *CategoryForm::recordPage(int page) const
{
    return page >= 1 && page <= m_subPages.size() ? m_subPages.at(page - 1).record : nullptr;
}

// Refreshes the dictionary lists and forgets which person is loaded. It does not touch
// m_currentRecord or the rows in the page models; BtnNewClick blanks those.
void CategoryForm::ResetForm()
{
    m_pages->setCurrentIndex(0);
    m_basic->resetPickers();
    m_basic->refillDictionaries();
    for (int i = 0; i < m_subPages.size(); ++i) {
        const Page &page = m_subPages.at(i);
        if (page.record) {
            page.record->refillDictionaries();
            continue;
        }
        // Only columns that name a dictionary are refilled; a pick list fixed in the layout stays
        // as makeModel set it.
        for (const GridColumn &column : m_layout.pages.value(i).columns)
            if (!column.pickDictionary.isEmpty())
                FillPickList(*m_ctx.store, column.pickDictionary, page.model, column.field);
    }
    m_editMode = Mode::None;
    m_loadedIdCard.clear();
    m_personId = 0;
}

// An empty number blanks page A without asking the store. The sub-record pages and the edit mode
// are left alone, so the caller has to bring them into line.
void CategoryForm::LoadPerson(const QString &number)
{
    WaitCursor wait;
    std::optional<QVariantMap> record = number.isEmpty() ? std::nullopt : m_records.find(number);
    const qint64 personId = record ? record->value(QStringLiteral("RYID")).toLongLong() : 0;
    showPerson(std::move(record), number, personId);
}

// The one place where the record, the number and the id change together. They are the baseline for
// IsModified, for the duplicate check and for the keys of new sub-records, so setting one without
// the others would mix two persons.
void CategoryForm::showPerson(std::optional<QVariantMap> record, const QString &number, qint64 personId)
{
    m_currentRecord = std::move(record);
    m_loadedIdCard = number;
    m_personId = personId;
    m_basic->load(m_currentRecord ? &*m_currentRecord : nullptr);
    // Cleared after the load, so that a dateTyped sent while the boxes are being filled does not
    // count as an edit by the clerk.
    m_dateTyped = false;
}

// showPerson does not reach these models, so a change of person needs this call as well.
void CategoryForm::OpenSubRecords(qint64 personId)
{
    for (const Page &page : m_subPages)
        page.model->open(personId);
}

// Page A is brought forward first, because the box cannot hold the focus while its page is hidden.
// Selecting the text lets the next keystroke replace a refused number.
void CategoryForm::focusIdCard(bool selectText)
{
    m_pages->setCurrentIndex(0);
    QLineEdit *box = m_basic->idCardBox();
    if (selectText)
        box->selectAll();
    box->setFocus();
}

// Stops at the first check that fails and tells the clerk itself, so callers simply return on
// false. It writes nothing to the store, though it may trim the number box.
bool CategoryForm::ValidateForSave()
{
    QLineEdit *box = m_basic->idCardBox();
    // The trimmed number goes back into the box because saveClicked reads the box again and saves
    // exactly that text.
    const QString number = box->text().trimmed();
    if (number != box->text())
        box->setText(number);
    if (number.isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请先输入居民身份证号码！"));
        focusIdCard(false);
        return false;
    }
    if (!CheckIdentityNumber(number).acceptable) {
        m_ctx.prompt->message(QStringLiteral("居民身份证号码输入无效！"));
        focusIdCard(true);
        return false;
    }
    bool nameBound = false;
    if (m_basic->columnValue(QStringLiteral("XM"), &nameBound).toString().isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("姓名不允许为空！"));
        return false;
    }
    // A loaded person saved under an unchanged number is not looked up, since the search would
    // find the person's own row and refuse the save.
    if (m_editMode == Mode::New || number != m_loadedIdCard) {
        // No answer at all means the store could not be asked, and that stops the save just as a
        // taken number does.
        const std::optional<bool> taken = m_records.numberTaken(number);
        if (!taken) {
            m_ctx.prompt->message(storeFailure(m_ctx.store->lastError()));
            return false;
        }
        if (*taken) {
            m_ctx.prompt->message(QStringLiteral("此居民身份证号码已经存在，请重新输入！"));
            focusIdCard(true);
            return false;
        }
    }
    // A listed column that has no date field or no definition on page A is passed over, so one
    // list can name columns the page does not show.
    for (const QString &column : m_layout.dateChecks) {
        DateField *field = m_basic->dateFieldFor(column);
        const FieldDef *def = m_basic->fieldFor(column);
        if (!field || !def || field->isValid())
            continue;
        m_ctx.prompt->hint(def->dateMessage);
        m_pages->setCurrentIndex(0);
        field->textBox()->setFocus();
        return false;
    }
    // A date box of a record page that holds no date would fail its posting; say so before writing.
    for (int i = 0; i < m_subPages.size(); ++i) {
        const Page &page = m_subPages.at(i);
        if (!page.record)
            continue;
        const QString message = page.record->invalidEntry();
        if (message.isEmpty())
            continue;
        m_ctx.prompt->hint(message);
        m_pages->setCurrentIndex(i + 1);
        return false;
    }
    return true;
}

// A listed column without a control is left out of the map instead of being entered as empty,
// which keeps it distinct from a control the clerk has blanked.
QVariantMap CategoryForm::basicValues() const
{
    QVariantMap values;
    for (const QString &column : m_def.writeList) {
        bool bound = false;
        const QVariant value = m_basic->columnValue(column, &bound);
        if (bound)
            values.insert(column, value);
    }
    return values;
}

// Gathers page A and at most one pending row from each sub-record page into one PersonSave, so
// that they are written by a single call. On failure the reason goes to *error, if given, and
// neither the models nor m_personId are changed here.
bool CategoryForm::SavePerson(const QString &number, QString *error)
{
    PersonSave person;
    person.mode = m_editMode;
    person.personId = m_personId;
    person.number = number;
    person.loadedNumber = m_loadedIdCard;
    person.values = basicValues();
    QList<SubRecordModel *> writing;
    for (const Page &page : m_subPages) {
        // writing and person.subRecords grow together, so an index means the same page in both: if
        // only tabs 1 and 3 have a pending row, index 1 is tab 3.
        if (std::optional<SubRecordRow> row = page.model->pendingWrite()) {
            person.subRecords.append(*row);
            writing.append(page.model);
        }
    }
    const PersonSaveResult result = m_records.save(person);
    if (!result.saved) {
        QString reason = result.error;
        if (result.storeReplaced)
            reason += QLatin1Char('\n') + keepReplacedStore(m_ctx);
        if (error)
            *error = reason;
        return false;
    }
    // The ids come back in the order the rows were gathered. The models hear of the write only
    // after the whole save has succeeded, so none takes a row as stored when the save failed.
    for (qsizetype i = 0; i < writing.size(); ++i)
        writing.at(i)->acceptWritten(result.subRecordIds.at(i));
    m_personId = result.personId;
    return true;
}

// Has to run while m_personId still names the person; BtnNewClick clears it and therefore comes
// afterwards.
void CategoryForm::DeletePerson(const QString &number)
{
    // A store failure is not shown here: the form is blanked either way, as for any deletion.
    m_records.remove(number, m_personId);
    m_basic->photoBox()->deletePhotoFile();
}

// Compares the form with what showPerson last loaded. The number is compared untrimmed, so a
// trailing space already counts as a change, and without a record the controls are compared with
// an empty row. Callers commit the open cell editors first, so that a cell still being typed in is
// taken into account.
bool CategoryForm::IsModified() const
{
    if (m_basic->idCardBox()->text() != m_loadedIdCard)
        return true;
    if (m_basic->differsFrom(m_currentRecord ? *m_currentRecord : QVariantMap()))
        return true;
    for (const Page &page : m_subPages)
        if (page.model->hasPending())
            return true;
    return m_dateTyped;
}

// Gives a new sub-record the keys of the loaded person. The number comes from the last load and
// not from the box, so a number typed but not yet saved is not used. With no number loaded there
// is no person to attach the row to, and the clerk is asked to save first.
std::optional<SubRecordKeys> CategoryForm::newRecordKeys()
{
    if (m_loadedIdCard.isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请先[保存]居民身份证号码！"));
        focusIdCard(false);
        return std::nullopt;
    }
    SubRecordKeys keys;
    keys.RYID = m_personId;
    keys.IDCARD = m_loadedIdCard;
    keys.RCLX = m_def.code;
    return keys;
}

// Goes through every grid even after one has refused, so the others still get their edits in.
// Record pages have no cell editor and are passed over.
bool CategoryForm::commitOpenEditors()
{
    bool committed = true;
    for (const Page &page : m_subPages)
        if (page.grid && !page.grid->commitEdit())
            committed = false;
    return committed;
}

// True only when the person has been stored and read back. BtnNewClick, showPersonAt and
// BtnPrintClick depend on this: on false they stop and leave the input on the form.
bool CategoryForm::saveClicked()
{
    if (!commitOpenEditors())
        return false;
    QLineEdit *box = m_basic->idCardBox();
    if (box->text().trimmed().isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请先输入居民身份证号码！"));
        focusIdCard(false);
        return false;
    }
    // The birth date comes second, so the question is put only for an entry that has passed the
    // other checks and whose number is already trimmed.
    if (!ValidateForSave() || !birthDateAccepted())
        return false;
    const QString number = box->text();
    QString error;
    if (!SavePerson(number, &error)) {
        m_ctx.prompt->message(QStringLiteral("信息保存失败，本次保存的内容均未写入：\n") + error);
        return false;
    }
    // Reading the row back makes the stored values the new baseline for IsModified. The sub-record
    // models are not reopened, as SavePerson has already handed them their ids.
    LoadPerson(number);
    m_loadedIdCard = number;
    // From now on the number counts as this person's own and is not looked up again while it stays
    // the same.
    m_editMode = Mode::Existing;
    m_ctx.prompt->message(QStringLiteral("信息保存成功！"));
    return true;
}

// Asks only when both dates are set and differ: a number carrying 1 May 1980 against a picker at 2
// May 1980 brings the question, while a page without a picker or a number without a valid date
// passes silently. A refusal puts the focus on the picker and stops the save.
bool CategoryForm::birthDateAccepted()
{
    QDateEdit *picker = m_basic->birthDatePicker();
    if (!picker)
        return true;
    // The picker changes with a stray arrow key or wheel turn; a date the number contradicts is
    // saved only when the clerk says so. A picker never set (the zero date) holds no choice.
    const QDate carried = CheckIdentityNumber(m_basic->idCardBox()->text()).birthDate;
    if (!carried.isValid() || carried == zeroDate() || picker->date() == zeroDate() || picker->date() == carried)
        return true;
    // A stored date the clerk has already kept is not asked about at every later save.
    if (m_editMode == Mode::Existing && m_currentRecord
        && m_currentRecord->value(QStringLiteral("CSRQ")).toDate() == picker->date())
        return true;
    if (m_ctx.prompt->confirm(QStringLiteral("出生日期与身份证号码不符，是否继续保存？")))
        return true;
    m_pages->setCurrentIndex(0);
    picker->setFocus();
    return false;
}

void CategoryForm::BtnSaveClick()
{
    saveClicked();
}

// Leads to a blank person, from the button, after a deletion and at a first display. All the
// saving questions hang on a filled number box, so a caller that wants no question empties the box
// first.
void CategoryForm::BtnNewClick()
{
    if (!commitOpenEditors())
        return;
    QLineEdit *box = m_basic->idCardBox();
    if (!box->text().isEmpty()) {
        if (!ValidateForSave())
            return;
        // A new person is always asked about, a loaded one only when something has changed.
        // Answering no goes on and blanks the form without saving.
        if (m_editMode == Mode::New || (m_editMode == Mode::Existing && IsModified())) {
            const QString question = QStringLiteral("保存居民身份证号码[") + box->text()
                + QStringLiteral("]基本信息以及相关信息，是否确定？");
            // A save that fails keeps the form as it is rather than dropping the input.
            if (m_ctx.prompt->hint(question, true) && !saveClicked())
                return;
        }
    }
    m_editMode = Mode::New;
    m_loadedIdCard.clear();
    m_personId = 0;
    // The empty number makes LoadPerson blank page A; the sub-record pages have to be emptied
    // separately by the next call.
    LoadPerson(QString());
    OpenSubRecords(NoPersonId);
    // A blank person starts at its number, so the next one can be typed straight away.
    if (isVisible())
        focusIdCard(false);
}

// The page on show decides what is deleted: page A removes the whole person, any other page one
// row of its own table. With no number loaded it does nothing.
void CategoryForm::BtnDelClick()
{
    if (m_loadedIdCard.isEmpty())
        return;
    const int page = m_pages->currentIndex();
    if (page == 0) {
        const QString question = QStringLiteral("删除居民身份证号码[") + m_loadedIdCard
            + QStringLiteral("]基本信息以及相关信息，是否确定？");
        if (!m_ctx.prompt->hint(question, true))
            return;
        // With the number still in the box, BtnNewClick would validate the person just deleted and
        // could offer to save it again.
        m_basic->idCardBox()->clear();
        DeletePerson(m_loadedIdCard);
        BtnNewClick();
        return;
    }
    SubRecordModel *model = subRecords(page);
    if (!model || model->rowCount() == 0)
        return;
    if (!m_ctx.prompt->hint(QStringLiteral("删除当前页面信息，是否确定？"), true))
        return;
    const SubRecordGrid *pageGrid = grid(page);
    // A record page has no grid, and a grid may have no current row. Both cases fall back to row
    // 0, which exists because an empty model has already been turned away.
    const int row = pageGrid && pageGrid->currentRow() >= 0 ? pageGrid->currentRow() : 0;
    QString error;
    if (!model->deleteRow(row, &error))
        m_ctx.prompt->message(error);
}

// Shows a person found by RYID and opens all pages on it. It asks nothing about unsaved input;
// showPersonAt does that before calling it.
void CategoryForm::showChosenPerson(qint64 personId)
{
    {
        WaitCursor wait;
        std::optional<QVariantMap> record = m_records.find(personId);
        // The number has to be read out first, because the next line moves the record away.
        const QString number = record ? record->value(QStringLiteral("IDCARD")).toString() : QString();
        showPerson(std::move(record), number, personId);
    }
    OpenSubRecords(personId);
    m_editMode = Mode::Existing;
}

// Brings the form to a given person and place. A grid page uses column and serialId to pick the
// cell, other pages use focus as the object name of a widget. False means that an open editor or
// unsaved input kept the form where it was.
bool CategoryForm::showPersonAt(qint64 personId, int page, const QString &focus, const QString &column,
                                qint64 serialId)
{
    if (!commitOpenEditors())
        return false;
    if (personId != m_personId) {
        // In New mode a typed number is enough to count as unsaved, in Existing mode IsModified
        // decides, and in None there is nothing to save.
        const bool unsaved = m_editMode == Mode::New ? !m_basic->idCardBox()->text().trimmed().isEmpty()
                                                     : m_editMode == Mode::Existing && IsModified();
        if (unsaved) {
            // Declining keeps the present person just as a failed save does, unlike in
            // BtnNewClick, where declining drops the input.
            if (!m_ctx.prompt->hint(QStringLiteral("当前人员的修改尚未保存，是否先保存？"), true) || !saveClicked())
                return false;
        }
        showChosenPerson(personId);
    }
    // The form may be filled before its first display; with the flag still set, showEvent would
    // call BtnNewClick and blank the person again.
    m_blankOnShow = false;
    if (page < 0 || page >= m_pages->count())
        page = 0;
    m_pages->setCurrentIndex(page);
    if (page > 0) {
        if (SubRecordGrid *g = grid(page)) {
            SubRecordModel *model = g->model();
            const int col = qMax(0, model->columnIndex(column));
            for (int row = 0; row < model->rowCount(); ++row) {
                // With serialId 0, or when no row carries the id, the current cell stays as it is
                // and the grid merely takes the focus.
                if (serialId != 0 && model->value(row, QStringLiteral("SerialID")).toLongLong() == serialId) {
                    g->view()->setCurrentIndex(model->index(row, col));
                    break;
                }
            }
            g->view()->setFocus();
            return true;
        }
    }
    // The page on show is searched first and then the whole form, which also reaches the tool bar
    // buttons. If nothing is found, only page A has a fallback, its number box.
    QWidget *target = focus.isEmpty() ? nullptr : m_pages->widget(page)->findChild<QWidget *>(focus);
    if (!target && !focus.isEmpty())
        target = findChild<QWidget *>(focus);
    if (target)
        target->setFocus();
    else if (page == 0)
        focusIdCard(false);
    return true;
}

void CategoryForm::BtnSelClick()
{
    const auto choice = PersonSearchDialog::choose(m_ctx, m_def.code, this);
    if (choice)
        showChosenPerson(*choice);
}

void CategoryForm::BtnPrintClick()
{
    if (!commitOpenEditors())
        return;
    const bool stored = m_editMode == Mode::Existing && m_personId != 0;
    // With neither a stored person nor a typed number there is nothing to save or print. A typed
    // number alone is let through, since the save below can turn it into a stored person.
    if (!stored && m_basic->idCardBox()->text().trimmed().isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请先查找或保存一位人员，再打印登记表。"));
        return;
    }
    // The paper shows what the store holds: the changes are saved first or nothing is printed.
    if (!stored || IsModified()) {
        if (!m_ctx.prompt->hint(QStringLiteral("打印登记表前须先保存当前人员的信息，是否保存？"), true))
            return;
        if (!saveClicked())
            return;
    }
    // m_personId is read only here because the save above may just have given a new person its id.
    SheetPreviewDialog preview(m_ctx, {m_personId}, m_basic->nameText(), this);
    preview.exec();
}

// Emptying the number box lets the BtnNewClick of the next display pass without questions. A
// focus-out caused by hiding the form likewise finds no number to check.
void CategoryForm::BtnCloseClick()
{
    m_basic->idCardBox()->clear();
    ResetForm();
    m_blankOnShow = true;
    hide();
    emit formClosed();
}

// Checks the number as soon as the clerk leaves the box. It reports but cannot block anything;
// ValidateForSave repeats the same tests before a save.
void CategoryForm::Edit_IDCARDExit()
{
    // A message shown below can move the focus and bring a second focus-out while this call is
    // still running; the flag keeps that one from repeating the check.
    if (m_inIdCardExit)
        return;
    m_inIdCardExit = true;
    QLineEdit *box = m_basic->idCardBox();
    const QString number = box->text().trimmed();
    if (number != box->text())
        box->setText(number);
    if (!number.isEmpty()) {
        const IdentityCheck check = CheckIdentityNumber(number);
        if (!check.acceptable) {
            m_ctx.prompt->message(QStringLiteral("居民身份证号码输入无效！"));
            focusIdCard(true);
        } else if (m_editMode == Mode::New || number != m_loadedIdCard) {
            const std::optional<bool> taken = m_records.numberTaken(number);
            if (!taken) {
                m_ctx.prompt->message(storeFailure(m_ctx.store->lastError()));
            } else if (*taken) {
                m_ctx.prompt->message(QStringLiteral("此居民身份证号码已经存在，请重新输入！"));
                focusIdCard(true);
            } else if ((m_editMode == Mode::New || m_layout.refillBirthDateOnExisting) && m_basic->birthDatePicker()) {
                // The picker follows the number for a new person, and for a loaded one whose
                // number was changed only if the layout asks for it. A number without a valid date
                // sets the zero date, which birthDateAccepted treats as no choice made.
                m_basic->birthDatePicker()->setDate(check.birthDate.isValid() ? check.birthDate : zeroDate());
            }
        }
    }
    m_inIdCardExit = false;
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored, and does not start a blank person.
void CategoryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow: a first display, or one after BtnClose, starts a blank person; showing the form
    // again from another work window keeps what it holds.
    if (!event->spontaneous() && m_blankOnShow) {
        m_blankOnShow = false;
        BtnNewClick();
    }
}

void CategoryForm::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The form is given the keyboard when it is brought forward: it goes on to the first box of
    // the page on show.
    focusPage(m_pages->currentIndex());
}

// The event is only observed and then passed on, so the number box still does its own focus
// handling.
bool CategoryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_basic->idCardBox() && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a pop-up is not leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit_IDCARDExit();
    }
    return QWidget::eventFilter(watched, event);
}
