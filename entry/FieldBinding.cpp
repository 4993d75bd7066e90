/*
 * Turns a field definition into live controls: FieldBinding::create picks a subclass by the
 * field's kind, and that subclass builds its widgets, applies limits and filters and wraps them.
 * load pushes a stored value into the controls, text and value read it back, and differsFrom
 * compares the controls with the row. Widgets belong to their Qt parent; a binding only points at
 * them, so it must not be used after they are gone. Some handlers passed to onEdited hang on
 * signals that load raises too, so a call does not prove that the operator typed something.
 */
#include "entry/FieldBinding.h"

#include "entry/DateField.h"
#include "entry/DictionaryLists.h"
#include "entry/ProvinceCity.h"
#include "shell/GbkText.h"
#include "shell/KeyFilters.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// A byte limit of the field's own, or else the column's declared length in characters.
void limitBox(QLineEdit *edit, int maxBytes, int declaredLength)
{
    // The byte limit wins over the declared length: 20 and 50 give a 20-byte box, 0 and 50 a
    // 50-character one, and 0 and 0 leave the box as Qt made it.
    if (maxBytes > 0)
        applyGbkLimit(edit, maxBytes);
    else if (declaredLength > 0)
        edit->setMaxLength(declaredLength);
}

// Builds a list with nothing chosen. The two limits reach editable lists only, since a fixed one
// has no line edit to put them on.
QComboBox *makeCombo(QWidget *parent, const QString &name, bool editable, const QStringList &items, int maxBytes,
                     FieldPlace place, int declaredLength = 0)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    box->addItems(items);
    // Adding items to the empty box selects the first one, which would show a value nobody chose.
    box->setCurrentIndex(-1);
    if (editable) {
        // Under Qt's default policy, pressing Enter would add the typed text to the items.
        box->setInsertPolicy(QComboBox::NoInsert);
        // Qt gives an editable box a completer by itself, so it has to be taken away here.
        if (place == FieldPlace::BasicPanel)
            box->setCompleter(nullptr);
        limitBox(box->lineEdit(), maxBytes, declaredLength);
        if (place == FieldPlace::BasicPanel)
            box->setEditText(QString());
    }
    if (place == FieldPlace::BasicPanel)
        box->setMinimumWidth(80);
    return box;
}

// Selects the matching item, then sets the edit text as well, because findText gives -1 for a
// value outside the list. An editable box still shows such a value, while a fixed list shows
// nothing. The index must come first, since changing it replaces the edit text.
void setComboText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
    if (box->isEditable())
        box->setEditText(text);
}

// activated reports a chosen item and textEdited typed text. Neither is raised when setComboText
// fills the box, so loading a record does not call the handler. The connections end when context
// is destroyed.
void onComboEdited(QComboBox *box, QObject *context, const std::function<void()> &handler)
{
    QObject::connect(box, &QComboBox::activated, context, handler);
    if (box->lineEdit())
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, context, handler);
}

// A strip without margins for a field of two controls.
QHBoxLayout *makeStrip(QWidget *cell)
{
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// A plain text box whose text is also the value written, so the base class's value and differsFrom
// serve unchanged.
class TextBinding : public FieldBinding {
public:
    TextBinding(const FieldDef &def, QLineEdit *edit) : FieldBinding(def, edit, edit), m_edit(edit) {}

    static std::unique_ptr<FieldBinding> create(const FieldDef &def, int declaredLength, QWidget *parent)
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(def.objectName);
        limitBox(edit, def.maxLength, declaredLength);
        applyKeyFilter(edit, def.keyFilter);
        applyExitRule(edit, def.exitRule);
        return std::make_unique<TextBinding>(def, edit);
    }

    void load(const QVariant &stored) override { m_edit->setText(storedText(stored)); }
    QString text() const override { return m_edit->text(); }
    // textEdited stays silent for the setText in load. With an exit rule the handler can also run
    // without a change, since pressing Enter raises editingFinished as well.
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        QObject::connect(m_edit, &QLineEdit::textEdited, context, handler);
        // An exit rule rewrites the text when the box is left.
        if (def().exitRule != ExitRule::None)
            QObject::connect(m_edit, &QLineEdit::editingFinished, context, handler);
    }

private:
    QLineEdit *m_edit;
};

// Choice and FixedList: a drop-down, editable or not, whose text is the value.
class ListBinding : public FieldBinding {
public:
    ListBinding(const FieldDef &def, QComboBox *box) : FieldBinding(def, box, box), m_box(box) {}

    static std::unique_ptr<FieldBinding> create(const FieldDef &def, FieldPlace place, int declaredLength,
                                                QWidget *parent)
    {
        // Choice accepts typing and so carries the byte limit; FixedList passes 0.
        const bool editable = def.kind == FieldKind::Choice;
        QComboBox *box =
            makeCombo(parent, def.objectName, editable, def.items, editable ? def.maxLength : 0, place, declaredLength);
        return std::make_unique<ListBinding>(def, box);
    }

    void load(const QVariant &stored) override { setComboText(m_box, storedText(stored)); }
    QString text() const override { return m_box->currentText(); }
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        onComboEdited(m_box, context, handler);
    }

private:
    QComboBox *m_box;
};

// A list beside the text box that holds the value; choosing an item copies it into the box.
class PickerWithTextBinding : public FieldBinding {
public:
    // The list is handed over as the editor although the value lives in the text box, because
    // refillDictionary looks for its combo box there. A refill therefore blanks the list and
    // leaves the text alone.
    PickerWithTextBinding(const FieldDef &def, QWidget *cell, QComboBox *list, QLineEdit *text)
        : FieldBinding(def, cell, list), m_list(list), m_text(text)
    {
    }

    static std::unique_ptr<FieldBinding> create(const FieldDef &def, FieldPlace place, QWidget *parent)
    {
        auto *cell = new QWidget(parent);
        QHBoxLayout *row = makeStrip(cell);
        auto *text = new QLineEdit(cell);
        text->setObjectName(def.textName);
        applyGbkLimit(text, def.maxLength2);
        QComboBox *list = makeCombo(cell, def.objectName, false, def.items, 0, place);
        row->addWidget(text, 1);
        row->addWidget(list, 1);
        // ComboBox_ZZMMClick: the chosen item goes into the text box, which holds the value.
        QObject::connect(list, &QComboBox::activated, text, [list, text](int) { text->setText(list->currentText()); });
        return std::make_unique<PickerWithTextBinding>(def, cell, list, text);
    }

    QList<QWidget *> tabOrder() const override { return {m_text, m_list}; }
    // The text box takes the stored text even when the list has no such item, so an unlisted value
    // is still shown and read back.
    void load(const QVariant &stored) override
    {
        const QString text = storedText(stored);
        setComboText(m_list, text);
        m_text->setText(text);
    }
    QString text() const override { return m_text->text(); }
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        // Choosing an item fills the box through setText, which textEdited would not report, hence
        // textChanged. The price is that load calls the handler too whenever it changes the text.
        QObject::connect(m_text, &QLineEdit::textChanged, context, handler);
    }

private:
    QComboBox *m_list;
    QLineEdit *m_text;
};

// Two editable lists, province and city, stored as one value.
class ProvinceCityBinding : public FieldBinding {
public:
    ProvinceCityBinding(const FieldDef &def, QWidget *cell, QComboBox *province, QComboBox *city)
        : FieldBinding(def, cell, province), m_province(province), m_city(city)
    {
    }

    static std::unique_ptr<FieldBinding> create(const FieldDef &def, FieldPlace place, Store &store, QWidget *parent)
    {
        auto *cell = new QWidget(parent);
        QHBoxLayout *row = makeStrip(cell);
        // The two boxes are told apart by a digit after the field's object name: X gives X1 for
        // the province and X2 for the city.
        QComboBox *province =
            makeCombo(cell, def.objectName + QLatin1Char('1'), true, provinceList(), def.maxLength, place);
        QComboBox *city = makeCombo(cell, def.objectName + QLatin1Char('2'), true, {}, def.maxLength2, place);
        row->addWidget(province, 2);
        row->addWidget(city, 3);
        connectCityCascade(store, province, city);
        return std::make_unique<ProvinceCityBinding>(def, cell, province, city);
    }

    QList<QWidget *> tabOrder() const override { return {m_province, m_city}; }
    void load(const QVariant &stored) override
    {
        const ProvinceCity pair = splitProvinceCity(storedText(stored));
        // The city goes in last, so the stored city is what stands in its box at the end, whatever
        // setting the province did to it.
        setComboText(m_province, pair.province);
        setComboText(m_city, pair.city);
    }
    QString text() const override { return joinProvinceCity(m_province->currentText(), m_city->currentText()); }
    // Compares the two halves rather than the joined text, so a stored value that splits into what
    // the boxes show counts as unchanged even if joining them would spell it differently.
    bool differsFrom(const QVariant &stored) const override
    {
        const ProvinceCity pair = splitProvinceCity(storedText(stored));
        return m_province->currentText() != pair.province || m_city->currentText() != pair.city;
    }
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        onComboEdited(m_province, context, handler);
        onComboEdited(m_city, context, handler);
    }

private:
    QComboBox *m_province;
    QComboBox *m_city;
};

// The birth date picker: never NULL, the zero date when never set.
class BirthDateBinding : public FieldBinding {
public:
    BirthDateBinding(const FieldDef &def, QDateEdit *picker) : FieldBinding(def, picker, picker), m_picker(picker) {}

    static std::unique_ptr<FieldBinding> create(const FieldDef &def, QWidget *parent)
    {
        auto *picker = new QDateEdit(parent);
        picker->setObjectName(def.objectName);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The empty value is also the lower bound, so no date the operator picks can lie before
        // it.
        picker->setMinimumDate(zeroDate());
        picker->setCalendarPopup(true);
        picker->setDate(zeroDate());
        return std::make_unique<BirthDateBinding>(def, picker);
    }

    void load(const QVariant &stored) override { m_picker->setDate(dateOf(stored)); }
    QVariant value() const override { return m_picker->date(); }
    QString text() const override { return formatDate(m_picker->date()); }
    bool differsFrom(const QVariant &stored) const override { return m_picker->date() != dateOf(stored); }
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        // dateChanged is raised by any change of date, including those made by load and
        // resetPicker.
        QObject::connect(m_picker, &QDateEdit::dateChanged, context, handler);
    }
    void resetPicker() override { m_picker->setDate(zeroDate()); }

private:
    // Replaces a stored value without a valid date by the zero date. load and differsFrom both go
    // through it, so a row without a birth date shows 1899-12-30 and does not count as changed.
    static QDate dateOf(const QVariant &stored)
    {
        const QDate date = storedDate(stored);
        return date.isValid() ? date : zeroDate();
    }

    QDateEdit *m_picker;
};

// A date text box with its calendar; empty is NULL. Its text is not compared with the row.
class DateBinding : public FieldBinding {
public:
    DateBinding(const FieldDef &def, DateField *field) : FieldBinding(def, field, field), m_field(field) {}

    static std::unique_ptr<FieldBinding> create(const FieldDef &def, QWidget *parent)
    {
        // Without a text name of its own the text box takes one from the object name: X becomes
        // X_Text.
        const QString textName = def.textName.isEmpty() ? def.objectName + QStringLiteral("_Text") : def.textName;
        return std::make_unique<DateBinding>(def, new DateField(def.objectName, textName, parent));
    }

    void load(const QVariant &stored) override { m_field->setValue(stored); }
    QVariant value() const override { return m_field->value(); }
    QString text() const override { return m_field->text(); }
    // Says no whatever the row holds, so an edited date is reported through onEdited and not by
    // comparison.
    bool differsFrom(const QVariant &) const override { return false; }
    bool isValid() const override { return m_field->isValid(); }
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        QObject::connect(m_field, &DateField::edited, context, handler);
    }
    void resetPicker() override { m_field->setPickerDate(zeroDate()); }

private:
    DateField *m_field;
};

// A multi-line text box. No FieldKind leads here; createMemo is the way to get one.
class MemoBinding : public FieldBinding {
public:
    MemoBinding(const FieldDef &def, GbkMemo *memo) : FieldBinding(def, memo, memo), m_memo(memo) {}

    void load(const QVariant &stored) override { m_memo->setPlainText(storedText(stored)); }
    QString text() const override { return m_memo->toPlainText(); }
    void onEdited(QObject *context, const std::function<void()> &handler) override
    {
        // setPlainText raises textChanged as well, so load calls the handler once this is
        // connected.
        QObject::connect(m_memo, &QPlainTextEdit::textChanged, context, handler);
    }

private:
    GbkMemo *m_memo;
};

} // namespace

// Keeps its own copy of def, so the definition passed in need not outlive the binding.
FieldBinding::FieldBinding(const FieldDef &def, QWidget *cell, QWidget *editor)
    : m_def(def), m_cell(cell), m_editor(editor)
{
}

std::unique_ptr<FieldBinding> FieldBinding::create(const FieldDef &def, FieldPlace place, Store &store,
                                                   int declaredLength, QWidget *parent)
{
    // A new FieldKind needs a case here, or it ends in nullptr like a heading. declaredLength goes
    // only to the kinds built on a single text box or list.
    switch (def.kind) {
    case FieldKind::Text:
        return TextBinding::create(def, declaredLength, parent);
    case FieldKind::Choice:
    case FieldKind::FixedList:
        return ListBinding::create(def, place, declaredLength, parent);
    case FieldKind::PickerWithText:
        return PickerWithTextBinding::create(def, place, parent);
    case FieldKind::ProvinceCity:
        return ProvinceCityBinding::create(def, place, store, parent);
    case FieldKind::BirthDate:
        return BirthDateBinding::create(def, parent);
    case FieldKind::Date:
        return DateBinding::create(def, parent);
    case FieldKind::Heading:
        break;
    }
    return nullptr;
}

std::unique_ptr<FieldBinding> FieldBinding::createMemo(const QString &name, int maxLength, QWidget *parent)
{
    auto *memo = new GbkMemo(maxLength, parent);
    memo->setObjectName(name);
    // Tab moves on to the next control, as in the other fields, instead of entering a tab
    // character.
    memo->setTabChangesFocus(true);
    // A definition is made up here so that def() answers for a memo as for any other field.
    return std::make_unique<MemoBinding>(textField(QString(), name, QStringLiteral("CONTENT"), maxLength), memo);
}

// Compares as text, so NULL equals an empty box and a stored number 5 equals a box showing 5.
// Bindings whose controls hold a date or two parts override this.
bool FieldBinding::differsFrom(const QVariant &stored) const
{
    return text() != storedText(stored);
}

// Does nothing for a field without a dictionary or one whose editor is no combo box. The refill
// empties the list along with its current text, so a value to be shown must be loaded afterwards.
void FieldBinding::refillDictionary(Store &store)
{
    if (def().dictionary.isEmpty())
        return;
    if (auto *box = qobject_cast<QComboBox *>(m_editor))
        FillDictionaryChoices(store, def().dictionary, box);
}

// load and differsFrom have to share this conversion: if they turned NULL into different texts, a
// freshly loaded field would count as changed.
QString FieldBinding::storedText(const QVariant &stored)
{
    return stored.isNull() ? QString() : stored.toString();
}
