/*
 * Builds the scrolling panel of a person's basic fields and carries values between its editors and
 * a record. Construction places the number row, the layout's fields and the photo box in one grid;
 * each step appends its editors to m_chain, so the order of the steps is also the Tab order. The
 * bindings gathered in m_bound then serve loading, reading and comparing, matched to the record by
 * column name. The number and the photo are members of their own outside that list, so load() and
 * columnValue() treat them separately. A record may be absent, which blanks the panel.
 */
#include "entry/BasicPanel.h"

#include "entry/BasicPanelGrid.h"
#include "entry/DateField.h"
#include "entry/Photo.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A column missing from the record and one holding null both give an empty string.
QString textOf(const QVariantMap &record, const QString &column)
{
    const QVariant value = record.value(column);
    return value.isNull() ? QString() : value.toString();
}

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

BasicPanel::BasicPanel(AppContext &ctx, const CategoryLayout &layout, int categoryCode, QWidget *parent)
    : QScrollArea(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ScrollBoxA"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    build(layout, categoryCode);
    // The scroll area follows Tab by itself, but not a box the form focuses (Alt+A, a refused
    // save): bring whatever takes the focus into view so the operator sees where typing goes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // now is null when the focus leaves the application, and the signal reports widgets of
        // every window, hence both tests.
        if (now && m_content->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
}

// Creates the editor under m_content and joins its signals before the caller places it. The caller
// owns the binding and must keep it in m_bound, since the later lookups go through that list.
std::unique_ptr<FieldBinding> BasicPanel::bind(const FieldDef &def)
{
    std::unique_ptr<FieldBinding> binding =
        FieldBinding::create(def, FieldPlace::BasicPanel, *m_ctx.store, 0, m_content);
    if (auto *field = qobject_cast<DateField *>(binding->editor())) {
        connect(field, &DateField::typed, this, &BasicPanel::dateTyped);
        // A date chosen from the calendar is a change as much as a typed one.
        connect(field, &DateField::edited, this, &BasicPanel::dateTyped);
    }
    // Stays null if the birth date's editor is not a QDateEdit.
    if (def.kind == FieldKind::BirthDate)
        m_birthDate = qobject_cast<QDateEdit *>(binding->editor());
    return binding;
}

// Returns the natural width of the long caption, which addFields() uses as the limit at which
// other captions wrap. It must run first, because it also creates m_idCard and starts the Tab
// chain.
int BasicPanel::addNumberRow(QGridLayout *grid, int maxLength)
{
    auto *idLabel = new QWidget(m_content);
    auto *idLabelLayout = new QVBoxLayout(idLabel);
    idLabelLayout->setContentsMargins(0, 0, 0, 0);
    idLabelLayout->setSpacing(0);
    auto *idCaption = makeLabel(QStringLiteral("身份证号/护照号/回乡证号"), idLabel);
    auto *idNote = makeLabel(QStringLiteral("(按顺序择一填写)"), idLabel);
    idLabelLayout->addWidget(idCaption);
    idLabelLayout->addWidget(idNote);
    m_idCard = new QLineEdit(m_content);
    m_idCard->setObjectName(QStringLiteral("Edit_IDCARD"));
    applyGbkLimit(m_idCard, maxLength);
    idCaption->setBuddy(m_idCard);
    grid->addWidget(idLabel, 0, 0);
    grid->addWidget(m_idCard, 0, 1, 1, 3);
    m_chain.append(m_idCard);
    return idCaption->sizeHint().width();
}

void BasicPanel::addHeadings(QGridLayout *grid, const FieldDef &def, const QList<GridCell> &cells)
{
    // A strip of its own, in the grid's columns so each heading stands over its boxes.
    for (int i = 0; i < cells.size(); ++i) {
        // Heading i takes item i of the definition, so there must be at least as many items as
        // cells.
        auto *label = new QLabel(def.items.at(i), m_content);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        grid->addWidget(label, cells.at(i).row, cells.at(i).column, 1, cells.at(i).columnSpan);
    }
}

int BasicPanel::addFields(QGridLayout *grid, const QList<FieldDef> &fields, int captionWidth)
{
    // The placements are index for index with the fields.
    const BasicPanelGrid placed = placeBasicFields(fields);
    // The layout of the most recent cell, which a field without a cell of its own joins. A heading
    // resets it, so the first field, and the first one after a heading, must be placed in its own
    // cell.
    QHBoxLayout *lastCell = nullptr;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &def = fields.at(i);
        const FieldPlacement &place = placed.fields.at(i);
        if (def.kind == FieldKind::Heading) {
            addHeadings(grid, def, place.headings);
            lastCell = nullptr;
            continue;
        }
        std::unique_ptr<FieldBinding> binding = bind(def);
        QWidget *controls = binding->cell();
        QWidget *cell = nullptr;
        if (place.cell) {
            cell = new QWidget(m_content);
            lastCell = new QHBoxLayout(cell);
            lastCell->setContentsMargins(0, 0, 0, 0);
            // The first control in a cell has stretch 2 and each one joining it has 1, so a pair
            // shares the spare width two to one.
            lastCell->addWidget(controls, 2);
        } else {
            lastCell->addWidget(controls, 1);
        }
        if (place.caption) {
            QString caption = def.label;
            if (!def.note.isEmpty())
                caption += QLatin1Char('\n') + def.note;
            auto *label = makeLabel(caption, m_content);
            // A longer caption wraps at the width of the number's rather than squeezing every box.
            if (label->sizeHint().width() > captionWidth) {
                label->setWordWrap(true);
                label->setMaximumWidth(captionWidth);
            }
            label->setBuddy(binding->editor());
            grid->addWidget(label, place.caption->row, place.caption->column);
        }
        if (cell)
            grid->addWidget(cell, place.cell->row, place.cell->column, 1, place.cell->columnSpan);
        // Read before the move on the next line, which leaves binding empty.
        m_chain.append(binding->tabOrder());
        m_bound.push_back(std::move(binding));
    }
    return placed.lastRow;
}

void BasicPanel::addPhoto(QGridLayout *grid, const CategoryLayout &layout, int categoryCode)
{
    m_photo = new PhotoBox(m_ctx, m_content);
    m_photo->setObjectName(QStringLiteral("PanelPhoto"));
    m_photo->setCategoryCode(QString::number(categoryCode));
    m_photo->setMaxLength(layout.photoMaxLength);
    // Passed as functions so the photo box reads the number and name as they stand when it asks,
    // not as they were at construction.
    m_photo->setPersonSource([this] { return m_idCard->text(); }, [this] { return nameText(); });
    // Spans rows 1 to 6, just under the number row.
    grid->addWidget(m_photo, 1, BasicPhotoColumn, 6, 1, Qt::AlignTop);
    m_chain.append(m_photo->editZPWJ());
    m_chain.append(m_photo->btnPic());
}

void BasicPanel::build(const CategoryLayout &layout, int categoryCode)
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("PanelBasic"));
    auto *grid = new QGridLayout(m_content);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    const int captionWidth = addNumberRow(grid, layout.idCardMaxLength);
    const int row = addFields(grid, layout.basicFields, captionWidth);
    addPhoto(grid, layout, categoryCode);
    // Strips of equal height, as many under the photo as beside it.
    for (int r = 0; r <= qMax(row, 7); ++r)
        grid->setRowMinimumHeight(r, 36);
    // The row after the last strip takes all spare height, so the strips stay at the top: with
    // fields down to row 5 that is row 8, with row 10 it is row 11.
    grid->setRowStretch(qMax(row, 7) + 1, 1);
    // Only the two box columns grow with the window; the captions keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setWidget(m_content);

    // setTabOrder() links two widgets at a time, so the chain is walked in pairs once everything
    // has been placed.
    for (int i = 1; i < m_chain.size(); ++i)
        QWidget::setTabOrder(m_chain.at(i - 1), m_chain.at(i));
}

DateField *BasicPanel::dateFieldFor(const QString &column) const
{
    // Matches fields of kind Date only; the birth date has its own kind and is not found here.
    for (const auto &binding : m_bound)
        if (binding->def().kind == FieldKind::Date && binding->def().column == column)
            return qobject_cast<DateField *>(binding->editor());
    return nullptr;
}

const FieldDef *BasicPanel::fieldFor(const QString &column) const
{
    for (const auto &binding : m_bound)
        if (binding->def().column == column)
            return &binding->def();
    return nullptr;
}

QString BasicPanel::nameText() const
{
    // Found by object name because the name is an ordinary layout field. A layout without it gives
    // an empty string.
    auto *name = m_content->findChild<QLineEdit *>(QStringLiteral("Edit_XM"));
    return name ? name->text() : QString();
}

void BasicPanel::resetPickers()
{
    for (const auto &binding : m_bound)
        binding->resetPicker();
}

void BasicPanel::refillDictionaries()
{
    for (const auto &binding : m_bound)
        binding->refillDictionary(*m_ctx.store);
}

void BasicPanel::load(const QVariantMap *record)
{
    // Stands in for a null record: each lookup then yields an invalid value, which the bindings
    // receive as an empty field.
    const QVariantMap empty;
    const QVariantMap &row = record ? *record : empty;
    m_idCard->setText(textOf(row, QStringLiteral("IDCARD")));
    for (const auto &binding : m_bound)
        binding->load(row.value(binding->def().column));
    if (record)
        m_photo->loadZPWJ(textOf(row, QStringLiteral("ZPWJ")));
    else
        m_photo->clear();
}

// bound must not be null. It tells a column this panel does not hold from one whose value is
// empty, as both can return a null value.
QVariant BasicPanel::columnValue(const QString &column, bool *bound) const
{
    *bound = true;
    if (column == QLatin1String("IDCARD"))
        return m_idCard->text().trimmed();
    if (column == QLatin1String("ZPWJ"))
        return m_photo->ZPWJ();
    for (const auto &binding : m_bound)
        if (binding->def().column == column)
            return binding->value();
    *bound = false;
    return {};
}

// Stops at the first difference. The record's photo name is trimmed before comparing, so padding
// stored in the column does not count as a change.
bool BasicPanel::differsFrom(const QVariantMap &record) const
{
    for (const auto &binding : m_bound)
        if (binding->differsFrom(record.value(binding->def().column)))
            return true;
    return m_photo->ZPWJ() != textOf(record, QStringLiteral("ZPWJ")).trimmed();
}
