/*
 * Builds the grid and memo pages that category forms share, and adjusts them for forms that need a
 * variation. The page functions tie a table to a grid name and an ordered list of columns, some of
 * them hidden. The adjusting functions further down take a page by value and return the changed
 * copy, so calls can be nested around a page function without affecting other forms. They find
 * columns by field name, which must match the names the page function used. skilledTalentPages()
 * shows both kinds at work.
 */
#include "entry/layouts/CommonPages.h"

#include <functional>
#include <utility>

// The field is a parameter because tables name their start date differently, QSRQ in t_xxjl but
// QZRQ in t_pxjxqk. The end date is ZZRQ throughout, so endDateColumn() takes nothing.
GridColumn startDateColumn(const QString &field)
{
    return gridColumn(field, QStringLiteral("起始日期"));
}

GridColumn endDateColumn()
{
    return gridColumn(QStringLiteral("ZZRQ"), QStringLiteral("终止日期"));
}

// A fixed list passed to pick(), in contrast to pickFrom(), which takes the name of a dictionary.
QStringList graduationItems()
{
    return {QStringLiteral("毕业"), QStringLiteral("结业"), QStringLiteral("肄业")};
}

// Shows the same seven fields of t_xxjl as plainStudyHistoryPage(), but offers dictionary or fixed
// choices for ZYLB, XL, XW and BIYE.
PageDef studyHistoryPage(const QString &gridName)
{
    return gridPage(
        QStringLiteral("t_xxjl"), gridName,
        {startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
         gridColumn(QStringLiteral("YX"), QStringLiteral("院校")),
         gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).pickFrom(QStringLiteral("专业类别")),
         gridColumn(QStringLiteral("XL"), QStringLiteral("学历")).pickFrom(QStringLiteral("文化程度")),
         gridColumn(QStringLiteral("XW"), QStringLiteral("学位")).pickFrom(QStringLiteral("最高学位")),
         gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕（结、肄）业")).pick(graduationItems())});
}

// Every column is free of choices here, and ZYLB is titled 所学专业 instead of 专业类别, so one field
// appears under two titles depending on the form.
PageDef plainStudyHistoryPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_xxjl"), gridName,
                    {startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
                     gridColumn(QStringLiteral("YX"), QStringLiteral("院校")),
                     gridColumn(QStringLiteral("ZYLB"), QStringLiteral("所学专业")),
                     gridColumn(QStringLiteral("XL"), QStringLiteral("学历")),
                     gridColumn(QStringLiteral("XW"), QStringLiteral("学位")),
                     gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕(结、肄)业"))});
}

// PXNR belongs to the grid but is hidden, so showing() can reveal it for a form that wants it.
PageDef trainingPage(const QString &gridName)
{
    return gridPage(
        QStringLiteral("t_pxjxqk"), gridName,
        {startDateColumn(QStringLiteral("QZRQ")), endDateColumn(),
         gridColumn(QStringLiteral("PXBMC"), QStringLiteral("培训班（进修）名称")),
         gridColumn(QStringLiteral("ZBDW"), QStringLiteral("主办单位")),
         gridColumn(QStringLiteral("PXBLB"), QStringLiteral("培训班类别")).pickFrom(QStringLiteral("培训班类别")),
         gridColumn(QStringLiteral("PXNR"), QStringLiteral("主要培训进修内容")).hide()});
}

// A second view of t_pxjxqk. It adds SZDWJBM, hides the course name PXBMC that trainingPage()
// shows, and gives PXBLB no dictionary.
PageDef unitTrainingPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_pxjxqk"), gridName,
                    {startDateColumn(QStringLiteral("QZRQ")), endDateColumn(),
                     gridColumn(QStringLiteral("SZDWJBM"), QStringLiteral("所在单位及部门")),
                     gridColumn(QStringLiteral("ZBDW"), QStringLiteral("主办单位")),
                     gridColumn(QStringLiteral("PXBLB"), QStringLiteral("培训类别")),
                     gridColumn(QStringLiteral("PXBMC"), QStringLiteral("培训班（进修）名称")).hide(),
                     gridColumn(QStringLiteral("PXNR"), QStringLiteral("主要培训进修内容")).hide()});
}

// Three columns are fixed; shownColumns selects which of the four optional ones are visible. The
// others are still added, hidden, so the grid has seven columns in every case.
PageDef workHistoryPage(const QString &gridName, const QStringList &shownColumns)
{
    const QList<GridColumn> optional = {gridColumn(QStringLiteral("SZBM"), QStringLiteral("所在部门")),
                                        gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                                        gridColumn(QStringLiteral("GZGW"), QStringLiteral("工作岗位")),
                                        gridColumn(QStringLiteral("ZZFG"), QStringLiteral("主要职责分工"))};
    QList<GridColumn> columns = {startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
                                 gridColumn(QStringLiteral("SZDWBM"), QStringLiteral("所在单位及部门"))};
    // Two passes put the visible optional columns ahead of the hidden ones. For {GZGW} the result
    // is QSRQ, ZZRQ, SZDWBM, GZGW, then SZBM, ZW and ZZFG hidden. Order within each group follows
    // optional, not shownColumns, and a name that is not among the four has no effect.
    for (const GridColumn &column : optional)
        if (shownColumns.contains(column.field))
            columns << column;
    for (const GridColumn &column : optional)
        if (!shownColumns.contains(column.field))
            columns << column.hide();
    return gridPage(QStringLiteral("t_gzjl"), gridName, columns);
}

// Has no date columns, although the lawyers' form shows QSRQ and ZZRQ for the same table t_zzrzqk.
PageDef organisationPostsPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_zzrzqk"), gridName,
                    {gridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                     gridColumn(QStringLiteral("JB"), QStringLiteral("届别")),
                     gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                     gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))});
}

PageDef societiesPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_xszzshttqk"), gridName,
                    {startDateColumn(QStringLiteral("QZRQ")), endDateColumn(),
                     gridColumn(QStringLiteral("ZZName"), QStringLiteral("任职学术组织和社会团体名称")),
                     gridColumn(QStringLiteral("ZW"), QStringLiteral("担任职务"))});
}

// JB and MC start hidden and JB already has its dictionary, so a form that reveals it with
// showing() gets the choices as well. Both titles come from the caller because forms word them
// differently.
PageDef honoursPage(const QString &gridName, const QString &nameTitle, const QString &dateTitle)
{
    return gridPage(QStringLiteral("t_rychqk"), gridName,
                    {gridColumn(QStringLiteral("RYCH"), nameTitle).pickFrom(QStringLiteral("奖励或荣誉名称")),
                     gridColumn(QStringLiteral("HJRQ"), dateTitle),
                     gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位")),
                     gridColumn(QStringLiteral("JB"), QStringLiteral("级别")).pickFrom(QStringLiteral("级别")).hide(),
                     gridColumn(QStringLiteral("MC"), QStringLiteral("名次")).hide()});
}

// Only the title of XMMC varies between forms; the field names and the order of the five columns
// are fixed.
PageDef researchAwardsPage(const QString &gridName, const QString &projectTitle)
{
    return gridPage(QStringLiteral("t_kycghjqk"), gridName,
                    {gridColumn(QStringLiteral("XMMC"), projectTitle),
                     gridColumn(QStringLiteral("JLMC"), QStringLiteral("奖励名称")),
                     gridColumn(QStringLiteral("PM"), QStringLiteral("排名")),
                     gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期")),
                     gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位"))});
}

PageDef achievementsPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_zyjscg"), gridName,
                    {startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
                     gridColumn(QStringLiteral("KTHXMMC"), QStringLiteral("课题或项目名称")),
                     gridColumn(QStringLiteral("CGMC"), QStringLiteral("成果名称")),
                     gridColumn(QStringLiteral("WCRPX"), QStringLiteral("完成人排序"))});
}

PageDef professionalPostsPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_zyjsrzqk"), gridName,
                    {gridColumn(QStringLiteral("ZYJSZW"), QStringLiteral("专业技术职务")),
                     startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
                     gridColumn(QStringLiteral("PRDW"), QStringLiteral("聘任单位"))});
}

PageDef administrativePostsPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_xzrzqk"), gridName,
                    {gridColumn(QStringLiteral("ZWMC"), QStringLiteral("职务名称")),
                     startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
                     gridColumn(QStringLiteral("RZDW"), QStringLiteral("任职单位"))});
}

// This order is the default; skilledTalentPages() rearranges it and must name all four columns to
// do so.
PageDef publicationsPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_lzlw"), gridName,
                    {gridColumn(QStringLiteral("RZMC"), QStringLiteral("论著（论文）名称")),
                     gridColumn(QStringLiteral("SMXS"), QStringLiteral("署名顺序")),
                     gridColumn(QStringLiteral("CBSHKWMC"), QStringLiteral("出版社或刊物名称")),
                     gridColumn(QStringLiteral("CBSJ"), QStringLiteral("出版（发表）时间"))});
}

// GZDW is titled as both workplace and post, while the separate post column GZZW is kept hidden.
PageDef familyPage(const QString &gridName)
{
    return gridPage(QStringLiteral("t_jtcyqk"), gridName,
                    {gridColumn(QStringLiteral("GX"), QStringLiteral("与本人关系")),
                     gridColumn(QStringLiteral("XM"), QStringLiteral("姓名")),
                     gridColumn(QStringLiteral("CSRQ"), QStringLiteral("出生日期")),
                     gridColumn(QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
                     gridColumn(QStringLiteral("GZDW"), QStringLiteral("工作单位及职务")),
                     gridColumn(QStringLiteral("GZZW"), QStringLiteral("工作职务")).hide()});
}

// Only the limit of the first memo varies; the second is fixed at 400. Callers append the two
// pages together, first t_yjjs and then t_bsyjb.
QList<PageDef> memoPages(int achievementsMaxLength)
{
    return {memoPage(QStringLiteral("t_yjjs"), QStringLiteral("Memo_yjjs"), achievementsMaxLength),
            memoPage(QStringLiteral("t_bsyjb"), QStringLiteral("Memo_bsyjb"), 400)};
}

// Returns eleven pages: nine grids, named DBGridEhB to DBGridEhJ in sequence, followed by the two
// memos. An inserted grid would shift the letters of those after it if the sequence is to hold.
QList<PageDef> skilledTalentPages()
{
    QList<PageDef> pages = {
        studyHistoryPage(QStringLiteral("DBGridEhB")),
        trainingPage(QStringLiteral("DBGridEhC")),
        workHistoryPage(QStringLiteral("DBGridEhD"), {QStringLiteral("GZGW")}),
        organisationPostsPage(QStringLiteral("DBGridEhE")),
        societiesPage(QStringLiteral("DBGridEhF")),
        achievementsPage(QStringLiteral("DBGridEhG")),
        showing(honoursPage(QStringLiteral("DBGridEhH"), QStringLiteral("荣誉称号"), QStringLiteral("获奖日期")),
                {QStringLiteral("JB"), QStringLiteral("MC")}),
        reordered(publicationsPage(QStringLiteral("DBGridEhI")),
                  {QStringLiteral("RZMC"), QStringLiteral("CBSJ"), QStringLiteral("SMXS"), QStringLiteral("CBSHKWMC")}),
        familyPage(QStringLiteral("DBGridEhJ")),
    };
    pages += memoPages(1000);
    return pages;
}

namespace {

// Applies change to the columns of page named in fields, each of which the page must have.
PageDef changed(PageDef page, const QStringList &fields, const std::function<void(GridColumn &)> &change)
{
    // Counts the columns changed so that a misspelt field is noticed. Showing JB and MC must find
    // 2 columns for 2 names; an unknown or repeated name makes the count fall short and the
    // assertion fail. Q_ASSERT does nothing in builds that define QT_NO_DEBUG, where an unknown
    // name simply changes no column.
    qsizetype found = 0;
    for (GridColumn &column : page.columns) {
        if (fields.contains(column.field)) {
            change(column);
            ++found;
        }
    }
    Q_ASSERT(found == fields.size());
    return page;
}

} // namespace

// Clears only the hidden flag, so the column keeps its position, title and choices.
PageDef showing(PageDef page, const QStringList &fields)
{
    return changed(std::move(page), fields, [](GridColumn &column) { column.hidden = false; });
}

PageDef hiding(PageDef page, const QStringList &fields)
{
    return changed(std::move(page), fields, [](GridColumn &column) { column.hidden = true; });
}

// The single field is wrapped in a list for changed(), which therefore expects exactly one
// matching column. The title is captured by reference, which holds because changed() runs the
// function before it returns.
PageDef retitled(PageDef page, const QString &field, const QString &title)
{
    return changed(std::move(page), {field}, [&title](GridColumn &column) { column.title = title; });
}

// Sets the dictionary and leaves any fixed pickList of the column as it was.
PageDef picking(PageDef page, const QString &field, const QString &dictionary)
{
    return changed(std::move(page), {field}, [&dictionary](GridColumn &column) { column.pickDictionary = dictionary; });
}

// Clears both sources of choices, the fixed list and the dictionary name, on hidden columns as
// well. It needs no field names and so checks nothing.
PageDef withoutPickLists(PageDef page)
{
    for (GridColumn &column : page.columns) {
        column.pickList.clear();
        column.pickDictionary.clear();
    }
    return page;
}

// The new column goes to the very end, behind any hidden ones. No test is made for a column that
// already has the same field.
PageDef withColumn(PageDef page, const GridColumn &column)
{
    page.columns << column;
    return page;
}

// fields must name every column of the page, hidden ones included, because the new list is built
// only from the names given.
PageDef reordered(PageDef page, const QStringList &fields)
{
    QList<GridColumn> columns;
    // The outer loop runs over the wanted order and the inner one looks up each name. From RZMC,
    // SMXS, CBSHKWMC, CBSJ the skilled talent pages obtain RZMC, CBSJ, SMXS, CBSHKWMC.
    for (const QString &field : fields)
        for (const GridColumn &column : std::as_const(page.columns))
            if (column.field == field)
                columns << column;
    // A column left out of fields would vanish from the page; the shorter list is caught here in
    // builds with assertions enabled.
    Q_ASSERT(columns.size() == page.columns.size());
    page.columns = columns;
    return page;
}
