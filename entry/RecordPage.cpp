#include "entry/RecordPage.h"

#include "entry/DateField.h"
#include "entry/DictionaryLists.h"
#include "entry/SubRecordModel.h"
#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "shell/KeyFilters.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    if (!m_bound.isEmpty())
        setFocusProxy(m_bound.first().widget);
}

void RecordPage::buildMemo(const PageDef &page)
{
    // A memo page: one memo bound to CONTENT, filling the page.
    auto *memo = new GbkMemo(page.memoMaxLength, this);
    memo->setObjectName(page.widgetName);
    memo->setTabChangesFocus(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    FieldDef def = textField(QString(), page.widgetName, QStringLiteral("CONTENT"), page.memoMaxLength);
    m_bound.append({def, memo, m_model->columnIndex(def.column)});
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { edited(m_bound.first()); });
}

QWidget *RecordPage::makeBox(const FieldDef &def, int declaredLength, QWidget *parent)
{
    switch (def.kind) {
    case FieldKind::Date: {
        const QString textName = def.textName.isEmpty() ? def.objectName + QStringLiteral("_Text") : def.textName;
        return new DateField(def.objectName, textName, parent);
    }
    case FieldKind::Choice:
    case FieldKind::FixedList: {
        auto *box = new QComboBox(parent);
        box->setObjectName(def.objectName);
        box->setEditable(def.kind == FieldKind::Choice);
        box->addItems(def.items);
        box->setCurrentIndex(-1);
        if (box->lineEdit()) {
            box->setInsertPolicy(QComboBox::NoInsert);
            if (def.maxLength > 0)
                applyGbkLimit(box->lineEdit(), def.maxLength);
            else if (declaredLength > 0)
                box->lineEdit()->setMaxLength(declaredLength);
        }
        return box;
    }
    default: {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(def.objectName);
        if (def.maxLength > 0)
            applyGbkLimit(edit, def.maxLength);
        else if (declaredLength > 0)
            edit->setMaxLength(declaredLength);
        applyKeyFilter(edit, def.keyFilter);
        applyExitRule(edit, def.exitRule);
        return edit;
    }
    }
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
        const int declared = column >= 0 ? m_model->columns().at(column).maxLength : 0;
        QWidget *widget = makeBox(def, declared, boxes);
        if (def.besidePrevious && lastRow) {
            lastRow->addWidget(widget, 1);
        } else {
            auto *label = new QLabel(def.label, boxes);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setBuddy(widget);
            lastRow = new QHBoxLayout;
            lastRow->addWidget(widget, 1);
            form->addRow(label, lastRow);
        }
        m_bound.append({def, widget, column});
    }
    for (int i = 0; i < m_bound.size(); ++i)
        connectBox(i);
}

void RecordPage::connectBox(int i)
{
    const Bound &bound = m_bound.at(i);
    auto changed = [this, i] { edited(m_bound.at(i)); };
    if (auto *date = qobject_cast<DateField *>(bound.widget)) {
        connect(date, &DateField::edited, this, changed);
    } else if (auto *box = qobject_cast<QComboBox *>(bound.widget)) {
        connect(box, &QComboBox::activated, this, changed);
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, changed);
        if (!bound.def.cascadeTarget.isEmpty())
            connect(box, &QComboBox::activated, this, [this, i](int) { cascadeFrom(m_bound.at(i)); });
    } else if (auto *edit = qobject_cast<QLineEdit *>(bound.widget)) {
        connect(edit, &QLineEdit::textEdited, this, changed);
        if (bound.def.exitRule != ExitRule::None)
            connect(edit, &QLineEdit::editingFinished, this, changed);
    }
}

void RecordPage::cascadeFrom(const Bound &source)
{
    for (const Bound &target : std::as_const(m_bound)) {
        auto *targetBox = qobject_cast<QComboBox *>(target.widget);
        if (!targetBox || target.def.objectName != source.def.cascadeTarget)
            continue;
        FillDictionaryChoices(*m_ctx.store, source.def.cascadePrefix + boxText(source), targetBox);
        // The emptied box must not leave the old second level in the row.
        if (m_model->rowCount() > 0 && target.column >= 0)
            m_model->enterText(0, target.column, QString());
    }
}

QWidget *RecordPage::firstBox() const
{
    return m_bound.isEmpty() ? nullptr : m_bound.first().widget;
}

QString RecordPage::boxText(const Bound &bound) const
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(bound.widget))
        return memo->toPlainText();
    if (auto *date = qobject_cast<DateField *>(bound.widget))
        return date->text();
    if (auto *box = qobject_cast<QComboBox *>(bound.widget))
        return box->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(bound.widget))
        return edit->text();
    return {};
}

void RecordPage::setBoxText(const Bound &bound, const QVariant &value)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(bound.widget)) {
        memo->setPlainText(value.toString());
    } else if (auto *date = qobject_cast<DateField *>(bound.widget)) {
        date->setValue(value);
    } else if (auto *box = qobject_cast<QComboBox *>(bound.widget)) {
        const QString text = value.toString();
        box->setCurrentIndex(box->findText(text));
        if (box->isEditable())
            box->setEditText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(bound.widget)) {
        edit->setText(value.toString());
    }
}

void RecordPage::refresh()
{
    m_loading = true;
    const bool hasRow = m_model->rowCount() > 0;
    for (const Bound &bound : m_bound)
        setBoxText(bound, hasRow ? m_model->value(0, bound.column) : QVariant());
    m_loading = false;
}

void RecordPage::refillDictionaries()
{
    m_loading = true;
    for (const Bound &bound : m_bound) {
        if (bound.def.dictionary.isEmpty())
            continue;
        if (auto *box = qobject_cast<QComboBox *>(bound.widget))
            FillDictionaryChoices(*m_ctx.store, bound.def.dictionary, box);
    }
    m_loading = false;
    refresh();
}

QString RecordPage::invalidEntry() const
{
    for (const Bound &bound : m_bound) {
        if (bound.column < 0)
            continue;
        const QString text = boxText(bound).trimmed();
        if (text.isEmpty())
            continue;
        const QString caption = QString(bound.def.label).remove(QLatin1Char('\n'));
        const ColumnKind kind = m_model->columns().at(bound.column).kind;
        if ((kind == ColumnKind::Date || kind == ColumnKind::DateTime) && !parseDateText(text)) {
            return bound.def.dateMessage.isEmpty()
                ? QStringLiteral("“%1”格式不正确，日期请按“年-月-日”输入！").arg(caption)
                : bound.def.dateMessage;
        }
        bool isInteger = false;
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
    if (m_model->rowCount() == 0 && m_model->startNewRow() < 0) {
        // The person is not stored yet: what was typed goes away with the refused row.
        refresh();
        return;
    }
    if (auto *date = qobject_cast<DateField *>(bound.widget)) {
        if (!date->isValid())
            return;
    }
    m_model->enterText(0, bound.column, boxText(bound));
}
