/*
 * Turns a label or caption plus a database name into a finished field or page description, so the
 * category files never spell out a control name that follows the pattern. Each builder derives the
 * name and passes it on to the longer builder of the layout header. The modifiers take their
 * argument by value, overwrite one member and return the result, which lets calls nest inside one
 * initializer list.
 */
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

FieldDef text(const QString &label, const QString &column, int maxLength)
{
    return textField(label, u"Edit_"_s + column, column, maxLength);
}

FieldDef choice(const QString &label, const QString &column, int maxLength, const QStringList &items)
{
    return choiceField(label, u"ComboBox_"_s + column, column, maxLength, items);
}

FieldDef dictionary(const QString &label, const QString &column, int maxLength, const QString &type)
{
    return dictionaryField(label, u"ComboBox_"_s + column, column, maxLength, type);
}

FieldDef fixedList(const QString &label, const QString &column, const QStringList &items)
{
    return fixedListField(label, u"ComboBox_"_s + column, column, items);
}

FieldDef provinceCity(const QString &label, const QString &column, int provinceMaxLength, int cityMaxLength)
{
    return provinceCityField(label, u"ComboBox_"_s + column, column, provinceMaxLength, cityMaxLength);
}

FieldDef date(const QString &label, const QString &column, const QString &message)
{
    return dateField(label, u"DT_"_s + column, u"Edit_Top"_s + column, column, message);
}

FieldDef named(FieldDef field, const QString &objectName)
{
    // Replaces the derived name after the fact; the column stays as it was, so the data binding
    // does not move with the name.
    field.objectName = objectName;
    return field;
}

FieldDef withTextBox(FieldDef field, const QString &textName)
{
    field.textName = textName;
    return field;
}

PageDef grid(const QString &caption, const QString &table, const QList<GridColumn> &columns)
{
    // Just the first character of the caption counts: "C.从业简历" gives DBGridEhC, so relettering a
    // tab renames its grid.
    PageDef page = gridPage(table, u"DBGridEh"_s + caption.left(1), columns);
    page.caption = caption;
    return page;
}

PageDef boxes(const QString &caption, const QString &table, const QList<FieldDef> &fields)
{
    PageDef page = boxesPage(table, fields);
    page.caption = caption;
    return page;
}

PageDef memo(const QString &caption, const QString &table, int maxLength)
{
    // mid(2) drops two characters unchecked: t_yjjs gives Memo_yjjs, whatever the tab letter.
    PageDef page = memoPage(table, u"Memo_"_s + table.mid(2), maxLength);
    page.caption = caption;
    return page;
}

PageDef named(PageDef page, const QString &widgetName)
{
    page.widgetName = widgetName;
    return page;
}

QList<FieldDef> fieldRuns(std::initializer_list<QList<FieldDef>> runs)
{
    QList<FieldDef> fields;
    for (const QList<FieldDef> &run : runs)
        fields += run;
    return fields;
}

QList<PageDef> pageRuns(std::initializer_list<QList<PageDef>> runs)
{
    QList<PageDef> pages;
    for (const QList<PageDef> &run : runs)
        pages += run;
    return pages;
}

QStringList columnList(const QString &spaced)
{
    // SkipEmptyParts keeps doubled or trailing spaces from producing empty column names.
    return spaced.split(u' ', Qt::SkipEmptyParts);
}
