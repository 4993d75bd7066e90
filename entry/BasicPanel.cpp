#include "entry/BasicPanel.h"

#include "entry/BasicPanelGrid.h"
#include "entry/DateField.h"
#include "entry/DictionaryLists.h"
#include "entry/Photo.h"
#include "entry/ProvinceCity.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "shell/KeyFilters.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString textOf(const QVariantMap &record, const QString &column)
{
    const QVariant value = record.value(column);
    return value.isNull() ? QString() : value.toString();
}

QComboBox *makeCombo(QWidget *parent, const QString &name, bool editable, const QStringList &items, int maxBytes)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        applyGbkLimit(box->lineEdit(), maxBytes);
        box->setEditText(QString());
    }
    box->setMinimumWidth(80);
    return box;
}

void setComboText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
    if (box->isEditable())
        box->setEditText(text);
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
        if (now && m_content->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
}

QWidget *BasicPanel::makeControls(const FieldDef &def, Bound &bound)
{
    switch (def.kind) {
    case FieldKind::Text: {
        auto *edit = new QLineEdit(m_content);
        edit->setObjectName(def.objectName);
        applyGbkLimit(edit, def.maxLength);
        applyKeyFilter(edit, def.keyFilter);
        applyExitRule(edit, def.exitRule);
        bound.first = edit;
        return edit;
    }
    case FieldKind::Choice:
        bound.first = makeCombo(m_content, def.objectName, true, def.items, def.maxLength);
        return bound.first;
    case FieldKind::FixedList:
        bound.first = makeCombo(m_content, def.objectName, false, def.items, 0);
        return bound.first;
    case FieldKind::PickerWithText: {
        auto *cell = new QWidget(m_content);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = new QLineEdit(cell);
        text->setObjectName(def.textName);
        applyGbkLimit(text, def.maxLength2);
        auto *list = makeCombo(cell, def.objectName, false, def.items, 0);
        row->addWidget(text, 1);
        row->addWidget(list, 1);
        // ComboBox_ZZMMClick: the chosen item goes into the text box, which holds the value.
        connect(list, &QComboBox::activated, text, [list, text](int) { text->setText(list->currentText()); });
        bound.first = list;
        bound.second = text;
        return cell;
    }
    case FieldKind::ProvinceCity: {
        auto *cell = new QWidget(m_content);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        QComboBox *province = makeCombo(cell, def.objectName + QLatin1Char('1'), true, provinceList(), def.maxLength);
        QComboBox *city = makeCombo(cell, def.objectName + QLatin1Char('2'), true, {}, def.maxLength2);
        row->addWidget(province, 2);
        row->addWidget(city, 3);
        connectCityCascade(*m_ctx.store, province, city);
        bound.first = province;
        bound.second = city;
        return cell;
    }
    case FieldKind::BirthDate: {
        auto *picker = new QDateEdit(m_content);
        picker->setObjectName(def.objectName);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setMinimumDate(zeroDate());
        picker->setCalendarPopup(true);
        picker->setDate(zeroDate());
        m_birthDate = picker;
        bound.first = picker;
        return picker;
    }
    case FieldKind::Date: {
        auto *field = new DateField(def.objectName, def.textName, m_content);
        connect(field, &DateField::typed, this, &BasicPanel::dateTyped);
        // A date chosen from the calendar is a change as much as a typed one.
        connect(field, &DateField::edited, this, &BasicPanel::dateTyped);
        bound.first = field;
        return field;
    }
    case FieldKind::Heading:
        break;
    }
    return nullptr;
}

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
        auto *label = new QLabel(def.items.at(i), m_content);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        grid->addWidget(label, cells.at(i).row, cells.at(i).column, 1, cells.at(i).columnSpan);
    }
}

int BasicPanel::addFields(QGridLayout *grid, const QList<FieldDef> &fields, int captionWidth)
{
    const BasicPanelGrid placed = placeBasicFields(fields);
    QHBoxLayout *lastCell = nullptr;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &def = fields.at(i);
        const FieldPlacement &place = placed.fields.at(i);
        if (def.kind == FieldKind::Heading) {
            addHeadings(grid, def, place.headings);
            lastCell = nullptr;
            continue;
        }
        Bound bound;
        bound.def = def;
        QWidget *controls = makeControls(def, bound);
        QWidget *cell = nullptr;
        if (place.cell) {
            cell = new QWidget(m_content);
            lastCell = new QHBoxLayout(cell);
            lastCell->setContentsMargins(0, 0, 0, 0);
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
            label->setBuddy(bound.first);
            grid->addWidget(label, place.caption->row, place.caption->column);
        }
        if (cell)
            grid->addWidget(cell, place.cell->row, place.cell->column, 1, place.cell->columnSpan);
        m_chain.append(bound.first);
        if (bound.second)
            m_chain.insert(m_chain.size() - (def.kind == FieldKind::PickerWithText ? 1 : 0), bound.second);
        m_bound.append(bound);
    }
    return placed.lastRow;
}

void BasicPanel::addPhoto(QGridLayout *grid, const CategoryLayout &layout, int categoryCode)
{
    m_photo = new PhotoBox(m_ctx, m_content);
    m_photo->setObjectName(QStringLiteral("PanelPhoto"));
    m_photo->setCategoryCode(QString::number(categoryCode));
    m_photo->setMaxLength(layout.photoMaxLength);
    m_photo->setPersonSource([this] { return m_idCard->text(); }, [this] { return nameText(); });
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
    grid->setRowStretch(qMax(row, 7) + 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setWidget(m_content);

    for (int i = 1; i < m_chain.size(); ++i)
        QWidget::setTabOrder(m_chain.at(i - 1), m_chain.at(i));
}

DateField *BasicPanel::dateFieldFor(const QString &column) const
{
    for (const Bound &bound : m_bound)
        if (bound.def.kind == FieldKind::Date && bound.def.column == column)
            return qobject_cast<DateField *>(bound.first);
    return nullptr;
}

const FieldDef *BasicPanel::fieldFor(const QString &column) const
{
    for (const Bound &bound : m_bound)
        if (bound.def.column == column)
            return &bound.def;
    return nullptr;
}

QString BasicPanel::nameText() const
{
    auto *name = m_content->findChild<QLineEdit *>(QStringLiteral("Edit_XM"));
    return name ? name->text() : QString();
}

void BasicPanel::resetPickers()
{
    for (const Bound &bound : m_bound) {
        if (auto *picker = qobject_cast<QDateEdit *>(bound.first))
            picker->setDate(zeroDate());
        else if (auto *field = qobject_cast<DateField *>(bound.first))
            field->setPickerDate(zeroDate());
    }
}

void BasicPanel::refillDictionaries()
{
    for (const Bound &bound : m_bound) {
        if (bound.def.dictionary.isEmpty())
            continue;
        if (auto *box = qobject_cast<QComboBox *>(bound.first))
            FillDictionaryChoices(*m_ctx.store, bound.def.dictionary, box);
    }
}

void BasicPanel::load(const QVariantMap *record)
{
    const QVariantMap empty;
    const QVariantMap &row = record ? *record : empty;
    m_idCard->setText(record ? textOf(row, QStringLiteral("IDCARD")) : QString());
    for (const Bound &bound : m_bound) {
        const QString text = textOf(row, bound.def.column);
        switch (bound.def.kind) {
        case FieldKind::Text:
            static_cast<QLineEdit *>(bound.first)->setText(text);
            break;
        case FieldKind::Choice:
        case FieldKind::FixedList:
            setComboText(static_cast<QComboBox *>(bound.first), text);
            break;
        case FieldKind::PickerWithText:
            setComboText(static_cast<QComboBox *>(bound.first), text);
            static_cast<QLineEdit *>(bound.second)->setText(text);
            break;
        case FieldKind::ProvinceCity: {
            const ProvinceCity pair = record ? splitProvinceCity(text) : ProvinceCity();
            setComboText(static_cast<QComboBox *>(bound.first), pair.province);
            setComboText(static_cast<QComboBox *>(bound.second), pair.city);
            break;
        }
        case FieldKind::BirthDate: {
            const QDate date = storedDate(row.value(bound.def.column));
            static_cast<QDateEdit *>(bound.first)->setDate(date.isValid() ? date : zeroDate());
            break;
        }
        case FieldKind::Date:
            static_cast<DateField *>(bound.first)->setValue(row.value(bound.def.column));
            break;
        case FieldKind::Heading:
            break;
        }
    }
    if (record)
        m_photo->loadZPWJ(textOf(row, QStringLiteral("ZPWJ")));
    else
        m_photo->clear();
}

QVariant BasicPanel::columnValue(const QString &column, bool *bound) const
{
    *bound = true;
    if (column == QLatin1String("IDCARD"))
        return m_idCard->text().trimmed();
    if (column == QLatin1String("ZPWJ"))
        return m_photo->ZPWJ();
    for (const Bound &b : m_bound) {
        if (b.def.column != column)
            continue;
        switch (b.def.kind) {
        case FieldKind::Text:
            return static_cast<QLineEdit *>(b.first)->text();
        case FieldKind::Choice:
        case FieldKind::FixedList:
            return static_cast<QComboBox *>(b.first)->currentText();
        case FieldKind::PickerWithText:
            return static_cast<QLineEdit *>(b.second)->text();
        case FieldKind::ProvinceCity:
            return joinProvinceCity(static_cast<QComboBox *>(b.first)->currentText(),
                                    static_cast<QComboBox *>(b.second)->currentText());
        case FieldKind::BirthDate:
            return static_cast<QDateEdit *>(b.first)->date();
        case FieldKind::Date:
            return static_cast<DateField *>(b.first)->value();
        case FieldKind::Heading:
            break;
        }
    }
    *bound = false;
    return {};
}

bool BasicPanel::differsFrom(const QVariantMap &record) const
{
    for (const Bound &b : m_bound) {
        const QString stored = textOf(record, b.def.column);
        switch (b.def.kind) {
        case FieldKind::Text:
            if (static_cast<QLineEdit *>(b.first)->text() != stored)
                return true;
            break;
        case FieldKind::Choice:
        case FieldKind::FixedList:
            if (static_cast<QComboBox *>(b.first)->currentText() != stored)
                return true;
            break;
        case FieldKind::PickerWithText:
            if (static_cast<QLineEdit *>(b.second)->text() != stored)
                return true;
            break;
        case FieldKind::ProvinceCity: {
            const ProvinceCity pair = splitProvinceCity(stored);
            if (static_cast<QComboBox *>(b.first)->currentText() != pair.province
                || static_cast<QComboBox *>(b.second)->currentText() != pair.city)
                return true;
            break;
        }
        case FieldKind::BirthDate: {
            QDate date = storedDate(record.value(b.def.column));
            if (!date.isValid())
                date = zeroDate();
            if (static_cast<QDateEdit *>(b.first)->date() != date)
                return true;
            break;
        }
        case FieldKind::Date:
        case FieldKind::Heading:
            break;
        }
    }
    return m_photo->ZPWJ() != textOf(record, QStringLiteral("ZPWJ")).trimmed();
}
