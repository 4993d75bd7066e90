/*
 * Builds the category rows and the form layouts once, on first use, from categoryDescriptions(),
 * and finds either by code with a linear scan. Both lookups hand out pointers to shared data, so
 * callers own nothing.
 */
#include "entry/CategoryCatalogue.h"

#include "entry/CategoryLayout.h"
#include "entry/categories/Categories.h"

using namespace Qt::Literals::StringLiterals;

QStringList CategoryDef::updateList() const
{
    QStringList out = writeList;
    out.removeAll(u"RYID"_s);
    if (!updateWritesRclx)
        out.removeAll(u"RCLX"_s);
    return out;
}

const QList<CategoryDef> &categoryCatalogue()
{
    static const QList<CategoryDef> catalogue = [] {
        QList<CategoryDef> rows;
        for (const CategoryDescription &category : categoryDescriptions())
            rows << category.row;
        return rows;
    }();
    return catalogue;
}

const CategoryDef *findCategory(int rclx)
{
    for (const CategoryDef &d : categoryCatalogue())
        if (d.code == rclx)
            return &d;
    return nullptr;
}

// Fields win over columns: a page that has both is a SingleRow, and one with neither is a Memo.
TabKind pageKind(const PageDef &page)
{
    if (!page.fields.isEmpty())
        return TabKind::SingleRow;
    if (!page.columns.isEmpty())
        return TabKind::Grid;
    return TabKind::Memo;
}

const QList<const CategoryLayout *> &categoryLayouts()
{
    static const QList<const CategoryLayout *> layouts = [] {
        QList<const CategoryLayout *> out;
        // Categories without a form are skipped, so findLayout answers nullptr for them. The
        // address taken here stays good only while the descriptions stay in place.
        for (const CategoryDescription &category : categoryDescriptions())
            if (category.row.hasForm())
                out << &category.layout;
        return out;
    }();
    return layouts;
}

const CategoryLayout *findLayout(int code)
{
    for (const CategoryLayout *layout : categoryLayouts())
        if (layout->code == code)
            return layout;
    return nullptr;
}
