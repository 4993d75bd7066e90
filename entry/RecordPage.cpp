/*
 * Builds an entry page for a sub-record from its definition and keeps its boxes in step with row 0
 * of the model. Each box is held in m_bound together with its model column; refresh() carries
 * values from the model to the boxes, and edited() carries them back. m_loading blocks the way
 * back while boxes are filled by code. Text that is not valid stays in its box only, and
 * invalidEntry() finds the message for it.
 */
#include "entry/RecordPage.h"

#include "entry/DateField.h"
#include "entry/DictionaryLists.h"
#include "entry/SubRecordModel.h"
#include "shell/AppContext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

RecordPage::RecordPage(AppContext &ctx, SubRecordModel *model, const PageDef &page, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_model(model)
{
    build(page);
}

void RecordPage::build(const PageDef &page)
{
    if (page.fields.isEmpty())
        buildMemo(page);
    else
        buildBoxes(page);
    // Focus given to the page passes to its first box.
    if (!m_bound.empty())
        setFocusProxy(m_bound.front().binding->editor());
}

void RecordPage::buildMemo(const PageDef &page)
{
    // A memo page: one memo bound to CONTENT, filling the page.
    std::unique_ptr<FieldBinding> memo = FieldBinding::createMemo(page.widgetName, page.memoMaxLength, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo->cell());
    // The column is looked up before the binding is moved into m_bound, after which memo is empty.
    const int column = m_model->columnIndex(memo->def().column);
    m_bound.push_back({std::move(memo), column});
    connectBox(0);
}

void RecordPage::buildBoxes(const PageDef &page)
{
    // The boxes keep a readable width on a wide window and scroll on a low one.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
    auto *holder = new QWidget(scroll);
    auto *outer = new QVBoxLayout(holder);
    auto *boxes = new QWidget(holder);
    boxes->setMinimumWidth(600);
    boxes->setMaximumWidth(720);
    outer->addWidget(boxes, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);
    scroll->setWidget(holder);
    auto *form = new QFormLayout(boxes);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QHBoxLayout *lastRow = nullptr;
    for (const FieldDef &def : page.fields) {
        const int column = m_model->columnIndex(def.column);
        // A field whose column the model lacks gets a declared length of 0 and keeps column -1,
        // which the later methods test for.
        const int declared = column >= 0 ? m_model->columns().at(column).maxLength : 0;
        std::unique_ptr<FieldBinding> binding =
            FieldBinding::create(def, FieldPlace::RecordPage, *m_ctx.store, declared, boxes);
        QWidget *widget = binding->cell();
        // A field marked besidePrevious joins the row of the one before it; the first field has no
        // such row and starts one with its own label.
        if (def.besidePrevious && lastRow) {
            lastRow->addWidget(widget, 1);
        } else {
            auto *label = new QLabel(def.label, boxes);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setBuddy(binding->editor());
            lastRow = new QHBoxLayout;
            lastRow->addWidget(widget, 1);
            form->addRow(label, lastRow);
        }
        m_bound.push_back({std::move(binding), column});
    }
    for (size_t i = 0; i < m_bound.size(); ++i)
        connectBox(i);
}

// The handlers keep the index and look the entry up when they run, so they do not depend on where
// m_bound holds it. The entry must be in m_bound before this call.
void RecordPage::connectBox(size_t i)
{
    FieldBinding &binding = *m_bound.at(i).binding;
    binding.onEdited(this, [this, i] { edited(m_bound.at(i)); });
    if (binding.def().cascadeTarget.isEmpty())
        return;
    if (auto *box = qobject_cast<QComboBox *>(binding.editor()))
        connect(box, &QComboBox::activated, this, [this, i](int) { cascadeFrom(m_bound.at(i)); });
}

void RecordPage::cascadeFrom(const Bound &source)
{
    const FieldDef &from = source.binding->def();
    for (const Bound &target : m_bound) {
        auto *targetBox = qobject_cast<QComboBox *>(target.binding->editor());
        if (!targetBox || target.binding->def().objectName != from.cascadeTarget)
            continue;
        // The dictionary key is the prefix followed by the chosen text: prefix "X" and text "A"
        // look up "XA".
        FillDictionaryChoices(*m_ctx.store, from.cascadePrefix + source.binding->text(), targetBox);
        // The emptied box must not leave the old second level in the row.
        if (m_model->rowCount() > 0 && target.column >= 0)
            m_model->enterText(0, target.column, QString());
    }
}

QWidget *RecordPage::firstBox() const
{
    return m_bound.empty() ? nullptr : m_bound.front().binding->editor();
}

// Without a row each box is loaded with a null value. Text that edited() held back as invalid is
// replaced by the model's value.
void RecordPage::refresh()
{
    m_loading = true;
    const bool hasRow = m_model->rowCount() > 0;
    for (const Bound &bound : m_bound)
        bound.binding->load(hasRow ? m_model->value(0, bound.column) : QVariant());
    m_loading = false;
}

void RecordPage::refillDictionaries()
{
    m_loading = true;
    for (const Bound &bound : m_bound)
        bound.binding->refillDictionary(*m_ctx.store);
    m_loading = false;
    // refresh() comes last because it sets and clears m_loading itself; it puts the model's values
    // back after the choices were renewed.
    refresh();
}

// Returns the message for the first wrong box, or an empty text when none is found. It reads the
// boxes, not the model, because edited() never passes invalid text on. Empty boxes are accepted.
QString RecordPage::invalidEntry() const
{
    for (const Bound &bound : m_bound) {
        if (bound.column < 0)
            continue;
        const FieldDef &def = bound.binding->def();
        const QString text = bound.binding->text().trimmed();
        if (text.isEmpty())
            continue;
        const QString caption = QString(def.label).remove(QLatin1Char('\n'));
        const ColumnKind kind = m_model->columns().at(bound.column).kind;
        if ((kind == ColumnKind::Date || kind == ColumnKind::DateTime) && !parseDateText(text)) {
            return def.dateMessage.isEmpty()
                ? QStringLiteral("“%1”格式不正确，日期请按“年-月-日”输入！").arg(caption)
                : def.dateMessage;
        }
        bool isInteger = false;
        // "12" passes; "1.5" fails, and so does "3000000000", which is beyond the range of int.
        text.toInt(&isInteger);
        if (kind == ColumnKind::Integer && !isInteger)
            return QStringLiteral("“%1”只能填写整数！").arg(caption);
    }
    return {};
}

void RecordPage::edited(const Bound &bound)
{
    if (m_loading || bound.column < 0)
        return;
    // The first edit on an empty page starts the row; a negative result means the model refused
    // it.
    if (m_model->rowCount() == 0 && m_model->startNewRow() < 0) {
        // The person is not stored yet: what was typed goes away with the refused row.
        refresh();
        return;
    }
    // The model keeps its former value while the text is incomplete or wrong. A row started just
    // above remains.
    if (!bound.binding->isValid())
        return;
    m_model->enterText(0, bound.column, bound.binding->text());
}
