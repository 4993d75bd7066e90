#pragma once

#include "entry/CategoryCatalogue.h"
#include "shell/KeyFilters.h"

#include <QList>
#include <QString>
#include <QStringList>

// The per-category description of a category form, as plain data. The engine (CategoryForm)
// builds every control from it and loads, checks, saves and compares through it. Each category
// is described once, with its catalogue row, in its own file under entry/categories/.

// How a control shows its column, and so how it loads and saves.
enum class FieldKind {
    Text,           // line edit: its text
    Choice,         // editable drop-down: a chosen item or free text
    FixedList,      // drop-down that cannot be typed into: its text, empty when nothing is chosen
    PickerWithText, // drop-down list objectName beside the text box textName, which holds the value;
                    // choosing an item copies it into the text box (ComboBox_ZZMM + Edit_ZZMM)
    ProvinceCity,   // two editable drop-downs objectName + "1" (province) and objectName + "2" (city)
    BirthDate,      // date picker, never NULL: the zero date when never set (DT_CSRQ)
    Date,           // date text box textName with a calendar, objectName the picker; empty is NULL
    Heading,        // a strip of column headings (items) over the rows below it; no column
};

struct FieldDef {
    FieldKind kind = FieldKind::Text;
    QString label;       // caption; "\n" between the two lines of a two-line caption
    QString objectName;  // the control (for a pair the stem without 1/2, for a date field DT_...)
    QString column;      // t_jbqk column (or the sub-record column on a single-row page)
    int maxLength = 0;   // GBK bytes; a pair's province box; 0 = no limit
    int maxLength2 = 0;  // a pair's city box; the text box of PickerWithText
    QStringList items;   // fixed items
    QString dictionary;  // jcxx Type whose NAMEs replace the items at every reset
    QString textName;    // Date: the text box (Edit_Top...); PickerWithText: the text box (Edit_ZZMM)
    QString dateMessage; // Date: the "提示" text when the text box holds no date
    KeyFilter keyFilter = KeyFilter::None;
    ExitRule exitRule = ExitRule::None;
    bool besidePrevious = false; // shares the previous control's label and cell (postcode beside address)
    int headedRows = 0;          // Heading: how many strips below it stand in its columns
    QString note;                // small text under the label
    // Choosing an item refills the Choice field cascadeTarget (by objectName) from the
    // dictionary type cascadePrefix + the chosen item.
    QString cascadeTarget;
    QString cascadePrefix;

    FieldDef withFilter(KeyFilter filter) const { FieldDef f = *this; f.keyFilter = filter; return f; }
    FieldDef withExit(ExitRule rule) const { FieldDef f = *this; f.exitRule = rule; return f; }
    FieldDef beside() const { FieldDef f = *this; f.besidePrevious = true; return f; }
    FieldDef withNote(const QString &text) const { FieldDef f = *this; f.note = text; return f; }
    FieldDef cascading(const QString &target, const QString &prefix) const
    {
        FieldDef f = *this;
        f.cascadeTarget = target;
        f.cascadePrefix = prefix;
        return f;
    }
};

inline FieldDef textField(const QString &label, const QString &name, const QString &column, int max)
{
    FieldDef f;
    f.kind = FieldKind::Text;
    f.label = label;
    f.objectName = name;
    f.column = column;
    f.maxLength = max;
    return f;
}

inline FieldDef choiceField(const QString &label, const QString &name, const QString &column, int max,
                            const QStringList &items)
{
    FieldDef f = textField(label, name, column, max);
    f.kind = FieldKind::Choice;
    f.items = items;
    return f;
}

inline FieldDef dictionaryField(const QString &label, const QString &name, const QString &column, int max,
                                const QString &dictionary)
{
    FieldDef f = textField(label, name, column, max);
    f.kind = FieldKind::Choice;
    f.dictionary = dictionary;
    return f;
}

inline FieldDef fixedListField(const QString &label, const QString &name, const QString &column,
                               const QStringList &items)
{
    FieldDef f = textField(label, name, column, 0);
    f.kind = FieldKind::FixedList;
    f.items = items;
    return f;
}

inline FieldDef pickerWithTextField(const QString &label, const QString &listName, int listMax,
                                    const QString &textName, int textMax, const QString &column,
                                    const QString &dictionary)
{
    FieldDef f = textField(label, listName, column, listMax);
    f.kind = FieldKind::PickerWithText;
    f.textName = textName;
    f.maxLength2 = textMax;
    f.dictionary = dictionary;
    return f;
}

inline FieldDef provinceCityField(const QString &label, const QString &stem, const QString &column,
                                  int provinceMax, int cityMax)
{
    FieldDef f = textField(label, stem, column, provinceMax);
    f.kind = FieldKind::ProvinceCity;
    f.maxLength2 = cityMax;
    return f;
}

inline FieldDef birthDateField(const QString &label)
{
    FieldDef f = textField(label, QStringLiteral("DT_CSRQ"), QStringLiteral("CSRQ"), 0);
    f.kind = FieldKind::BirthDate;
    return f;
}

// The first heading stands over the captions, each further one over the next control of the
// rows it heads (a control and those beside it); those rows take one strip each.
inline FieldDef headingRow(const QStringList &headings, int rows)
{
    FieldDef f;
    f.kind = FieldKind::Heading;
    f.items = headings;
    f.headedRows = rows;
    return f;
}

inline FieldDef dateField(const QString &label, const QString &pickerName, const QString &textName,
                          const QString &column, const QString &message)
{
    FieldDef f = textField(label, pickerName, column, 0);
    f.kind = FieldKind::Date;
    f.textName = textName;
    f.dateMessage = message;
    return f;
}

// One column of a sub-record grid. Columns of the table the layout does not name are not read.
struct GridColumn {
    QString field;
    QString title;
    bool hidden = false;
    QStringList pickList;       // fixed pick list
    QString pickDictionary;     // jcxx Type that fills the pick list at every reset
    bool normaliseNumber = false; // a typed number is stored in its shortest form (001.50 -> 1.5)

    GridColumn hide() const { GridColumn c = *this; c.hidden = true; return c; }
    GridColumn pick(const QStringList &items) const { GridColumn c = *this; c.pickList = items; return c; }
    GridColumn pickFrom(const QString &type) const { GridColumn c = *this; c.pickDictionary = type; return c; }
    GridColumn number() const { GridColumn c = *this; c.normaliseNumber = true; return c; }
};

inline GridColumn gridColumn(const QString &field, const QString &title)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    return c;
}

// One page after the basic tab; the category's CategoryDef tabs are made from its pages. A page
// with fields is a single-row page, one with columns a grid, any other a memo.
struct PageDef {
    QString caption;           // as shown on the tab, letter included ("B.学习简历")
    QString table;
    QString widgetName;        // the grid (DBGridEhB) or the memo (Memo_yjjs); unused on a boxes page
    QList<GridColumn> columns; // grid pages: visible columns in order, then the hidden ones
    QList<FieldDef> fields;    // single-row pages: Text, Choice, FixedList and Date boxes, top to bottom;
                               // besidePrevious puts a box on the previous box's row
    int memoMaxLength = 0;     // memo pages: GBK bytes of CONTENT
    // Columns a page modifier (showing, hiding, ...) named that the page does not have;
    // categoryProblems() reports them.
    QStringList unmatched;
};

inline PageDef gridPage(const QString &table, const QString &gridName, const QList<GridColumn> &columns)
{
    PageDef p;
    p.table = table;
    p.widgetName = gridName;
    p.columns = columns;
    return p;
}

inline PageDef boxesPage(const QString &table, const QList<FieldDef> &fields)
{
    PageDef p;
    p.table = table;
    p.fields = fields;
    return p;
}

inline PageDef memoPage(const QString &table, const QString &memoName, int maxLength)
{
    PageDef p;
    p.table = table;
    p.widgetName = memoName;
    p.memoMaxLength = maxLength;
    return p;
}

struct CategoryLayout {
    int code = 0;                 // the CategoryDef it belongs to
    int idCardMaxLength = 20;     // Edit_IDCARD, always the first strip
    int photoMaxLength = 200;     // Edit_ZPWJ
    QList<FieldDef> basicFields;  // page A after the identity number, in tab order
    QStringList dateChecks;       // Date field columns, in the order ValidateForSave checks them
    // Leaving Edit_IDCARD of a stored person with a changed, unused number refills DT_CSRQ.
    bool refillBirthDateOnExisting = false;
    QList<PageDef> pages;         // pages B onwards, in tab order
};

// How a page shows its table, by its shape.
TabKind pageKind(const PageDef &page);

// Every category that has a form, codes 1 to 11.
const QList<const CategoryLayout *> &categoryLayouts();
// nullptr for a code without a layout.
const CategoryLayout *findLayout(int code);
