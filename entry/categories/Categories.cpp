/*
 * Assembles the category list on first use and serves that one list from then on. Categories with
 * a form come from their describing functions and pass through completed(), which derives the form
 * class, tabs and table lists; the menu-only rows follow unchanged. The position in the list
 * counts, since categoryProblems() expects code 1 first and no gaps.
 */
#include "entry/categories/Categories.h"

#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Fills in what a category file leaves to the rest of its description.
CategoryDescription completed(CategoryDescription category)
{
    CategoryDef &row = category.row;
    row.formClass = u"TFormManageInfo_"_s + row.key;
    if (row.title.isEmpty())
        row.title = row.formCaption;
    // The loop appends, so a description may pass through here only once; a second pass would
    // double its tabs and tables.
    for (const PageDef &page : std::as_const(category.layout.pages)) {
        // The tab letter is the caption's first character, so "B.学习简历" gives B; an empty caption
        // gives a null QChar because at(0) needs at least one character.
        row.tabs.append(
            {page.caption.isEmpty() ? QChar() : page.caption.at(0), page.caption, page.table, pageKind(page)});
        // Both lists are the tables of the pages, in page order.
        row.deleteList << page.table;
    }
    row.idCardList = row.deleteList;
    category.layout.code = row.code;
    return category;
}

QList<CategoryDescription> allCategories()
{
    QList<CategoryDescription> all;
    for (CategoryDescription (*describe)() :
         {privateSectorManagers, ruralPracticalTalents, professionalTechnicalTalents, stateEnterpriseManagers,
          highlySkilledTalents, overseasTalents, innovationEntrepreneurs, socialWorkTalents, culturePublicityTalents,
          tourismTalents, lawyers})
        all << completed(describe());
    for (const CategoryDef &row : menuOnlyCategories())
        all << CategoryDescription{.row = row};
    return all;
}

} // namespace

const QStringList &sharedWriteList()
{
    static const QStringList list =
        columnList(u"RYID IDCARD XM ZYM XB ZPWJ CSRQ JG CSD MZ HYZK JKZK ZZMM CJDPRQ ZZMMZS CJGZRQ ZWYZ XL XW "
                   u"QYXZ QYSZQZ QYSSBM QYLB HJSZZ GHTQQK QYQC XRXZZW XRDNZW XRSHZW ZYJSZW ZYZG ZCYYAH JTZZ "
                   u"JTYZBM QYZZ QYYZBM BGDH ZZDH SJHM EMAIL JLQRQ GJ ZGZT WHCD ZGXW GZDW DWXZ DWSSBM DWLSGX "
                   u"DWSSHY DWSZZQ CSGZ JNDJ DJRQ JNZW PYRQ JNZC YJRQ YJYGZDW RCLX RCLB DQLX JJQYLX RCPYQD "
                   u"NMJSZC ZW JTCYS ZYLY CSZY DXRQ1 DRZW1 DXRQ2 DRZW2 LXGGRQ CSZYLB SZQYMC DQYQSF ZT SSDQ "
                   u"ZWJB DWDJLX DWLB GKHY"_s);
    return list;
}

const QList<CategoryDescription> &categoryDescriptions()
{
    static const QList<CategoryDescription> all = allCategories();
    return all;
}
