/*
 * Checks the category descriptions for contradictions and collects a line of text per finding
 * instead of stopping at the first. categoryProblems() walks the list and hands each category that
 * has a form to checkForm(), which looks at the write list, then the basic fields, then the pages
 * through checkPages(). Both helpers add to the same list of widget names, so the final uniqueness
 * test covers the whole form.
 */
#include "entry/categories/Categories.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// The names of the widgets a field makes.
QStringList widgetNames(const FieldDef &field)
{
    switch (field.kind) {
    case FieldKind::Heading:
        return {};
    case FieldKind::ProvinceCity:
        // One column is edited through two widgets, so a field named X yields X1 and X2.
        return {field.objectName + u'1', field.objectName + u'2'};
    case FieldKind::Date:
    case FieldKind::PickerWithText:
        return field.textName.isEmpty() ? QStringList{field.objectName} : QStringList{field.objectName, field.textName};
    default:
        return {field.objectName};
    }
}

void checkPages(const CategoryDescription &category, QStringList &names, QStringList &problems)
{
    const QString code = QString::number(category.row.code);
    QStringList tables;
    for (qsizetype i = 0; i < category.layout.pages.size(); ++i) {
        const PageDef &page = category.layout.pages.at(i);
        const QString where = code + u' ' + (page.caption.isEmpty() ? page.table : page.caption);
        // Pages are lettered from B, so page 0 must start with "B." and page 2 with "D.".
        const QChar letter(char16_t(u'B' + i));
        if (!page.caption.startsWith(QString(letter) + u'.'))
            problems << where + u": the caption does not start with "_s + letter + u'.';
        if (page.table.isEmpty() || tables.contains(page.table))
            problems << where + u": no table, or one shown twice"_s;
        tables << page.table;
        // Each test counts 0 or 1 and the sum must be exactly 1, so a page with nothing in it (0)
        // is reported as well as one with both columns and fields (2).
        const int shapes = int(!page.columns.isEmpty()) + int(!page.fields.isEmpty()) + int(page.memoMaxLength > 0);
        if (shapes != 1)
            problems << where + u": not one of grid, boxes or memo"_s;
        if (!page.unmatched.isEmpty())
            problems << where + u": a modifier names what the page lacks: "_s + page.unmatched.join(u' ');
        // A single-row page is entered through its fields' own widgets; the other kinds are
        // represented by one widget, whose name the page must supply.
        if (pageKind(page) == TabKind::SingleRow) {
            for (const FieldDef &field : page.fields)
                names += widgetNames(field);
        } else if (page.widgetName.isEmpty()) {
            problems << where + u": no widget name"_s;
        } else {
            names << page.widgetName;
        }
    }
}

void checkForm(const CategoryDescription &category, QStringList &problems)
{
    const CategoryDef &row = category.row;
    const QString code = QString::number(row.code);
    // value() answers an empty string past the end, so a short write list is reported rather than
    // read out of range.
    if (row.writeList.value(0) != u"RYID"_s || row.writeList.value(1) != u"IDCARD"_s ||
        !row.writeList.contains(u"RCLX"_s))
        problems << code + u": the write list must start with RYID, IDCARD and hold RCLX"_s;
    if (row.writesZt != row.writeList.contains(u"ZT"_s))
        problems << code + u": writesZt does not match the write list"_s;
    if (QSet<QString>(row.writeList.cbegin(), row.writeList.cend()).size() != row.writeList.size())
        problems << code + u": a column is written twice"_s;

    // These two names start out as taken, so a field that reuses one is reported.
    QStringList names = {u"Edit_IDCARD"_s, u"Edit_ZPWJ"_s};
    QStringList dates;
    for (const FieldDef &field : category.layout.basicFields) {
        names += widgetNames(field);
        // A heading makes no widget and enters no data, so the column and date checks do not apply
        // to it.
        if (field.kind == FieldKind::Heading)
            continue;
        if (!row.writeList.contains(field.column))
            problems << code + u": "_s + field.objectName + u" shows a column not written: "_s + field.column;
        if (field.kind == FieldKind::Date) {
            dates << field.column;
            if (field.dateMessage.isEmpty())
                problems << code + u": "_s + field.objectName + u" has no message"_s;
        }
    }
    // Sorted copies are compared, so the order is free, but a column listed twice on one side and
    // once on the other still counts as a difference.
    QStringList checked = category.layout.dateChecks;
    checked.sort();
    dates.sort();
    if (checked != dates)
        problems << code + u": the date checks are not the date fields"_s;

    checkPages(category, names, problems);
    QSet<QString> seen;
    for (const QString &name : std::as_const(names)) {
        if (name.isEmpty() || seen.contains(name))
            problems << code + u": a widget name is empty or used twice: "_s + name;
        seen.insert(name);
    }
}

} // namespace

QStringList categoryProblems(const QList<CategoryDescription> &all)
{
    QStringList problems;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const CategoryDescription &category = all.at(i);
        if (category.row.code != i + 1)
            problems << u"the category at "_s + QString::number(i + 1) + u" has code "_s +
                            QString::number(category.row.code);
        if (category.row.hasForm())
            checkForm(category, problems);
        else if (!category.layout.pages.isEmpty() || !category.layout.basicFields.isEmpty())
            problems << QString::number(category.row.code) + u": a form without a key"_s;
    }
    return problems;
}
