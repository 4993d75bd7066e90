/*
 * Describes the sub-record pages that categories share and the modifiers that adapt them. A page
 * function pairs a caption with a table and an ordered column list; a modifier such as showing()
 * or reordered() takes a page by value and hands back the changed one, so calls can be nested. A
 * modifier given a column name the page lacks records it in page.unmatched, which
 * categoryProblems() reports. That check also reports a table shown twice, so two page functions
 * on the same table are alternatives within one category.
 */
#include "entry/categories/CommonPages.h"

#include "entry/categories/Controls.h"

#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// The start date is QSRQ in some tables and QZRQ in others, so the caller names it; the end date
// is ZZRQ wherever endDateColumn() is used.
GridColumn startDateColumn(const QString &field)
{
    return gridColumn(field, u"起始日期"_s);
}

GridColumn endDateColumn()
{
    return gridColumn(u"ZZRQ"_s, u"终止日期"_s);
}

QStringList graduationItems()
{
    return {u"毕业"_s, u"结业"_s, u"肄业"_s};
}

PageDef studyHistoryPage(const QString &caption)
{
    // A dictionary's name need not match the title: XL is titled 学历 but picks from 文化程度, and XW is
    // titled 学位 but picks from 最高学位. BIYE has a fixed list instead.
    return grid(caption, u"t_xxjl"_s,
                {startDateColumn(u"QSRQ"_s), endDateColumn(), gridColumn(u"YX"_s, u"院校"_s),
                 gridColumn(u"ZYLB"_s, u"专业类别"_s).pickFrom(u"专业类别"_s),
                 gridColumn(u"XL"_s, u"学历"_s).pickFrom(u"文化程度"_s),
                 gridColumn(u"XW"_s, u"学位"_s).pickFrom(u"最高学位"_s),
                 gridColumn(u"BIYE"_s, u"毕（结、肄）业"_s).pick(graduationItems())});
}

PageDef plainStudyHistoryPage(const QString &caption)
{
    // These are the seven columns of studyHistoryPage() in the same order, but without pick lists
    // and with ZYLB titled 所学专业.
    return grid(caption, u"t_xxjl"_s,
                {startDateColumn(u"QSRQ"_s), endDateColumn(), gridColumn(u"YX"_s, u"院校"_s),
                 gridColumn(u"ZYLB"_s, u"所学专业"_s), gridColumn(u"XL"_s, u"学历"_s), gridColumn(u"XW"_s, u"学位"_s),
                 gridColumn(u"BIYE"_s, u"毕(结、肄)业"_s)});
}

PageDef trainingPage(const QString &caption)
{
    // PXNR stays in the page while hidden, so showing() can bring it back.
    return grid(caption, u"t_pxjxqk"_s,
                {startDateColumn(u"QZRQ"_s), endDateColumn(), gridColumn(u"PXBMC"_s, u"培训班（进修）名称"_s),
                 gridColumn(u"ZBDW"_s, u"主办单位"_s),
                 gridColumn(u"PXBLB"_s, u"培训班类别"_s).pickFrom(u"培训班类别"_s),
                 gridColumn(u"PXNR"_s, u"主要培训进修内容"_s).hide()});
}

PageDef unitTrainingPage(const QString &caption)
{
    // On the same table as trainingPage(), this page shows SZDWJBM and hides PXBMC.
    return grid(caption, u"t_pxjxqk"_s,
                {startDateColumn(u"QZRQ"_s), endDateColumn(), gridColumn(u"SZDWJBM"_s, u"所在单位及部门"_s),
                 gridColumn(u"ZBDW"_s, u"主办单位"_s), gridColumn(u"PXBLB"_s, u"培训类别"_s),
                 gridColumn(u"PXBMC"_s, u"培训班（进修）名称"_s).hide(),
                 gridColumn(u"PXNR"_s, u"主要培训进修内容"_s).hide()});
}

PageDef workHistoryPage(const QString &caption, const QStringList &shownColumns)
{
    const QList<GridColumn> optional = {gridColumn(u"SZBM"_s, u"所在部门"_s), gridColumn(u"ZW"_s, u"职务"_s),
                                        gridColumn(u"GZGW"_s, u"工作岗位"_s), gridColumn(u"ZZFG"_s, u"主要职责分工"_s)};
    QList<GridColumn> columns = {startDateColumn(u"QSRQ"_s), endDateColumn(),
                                 gridColumn(u"SZDWBM"_s, u"所在单位及部门"_s)};
    // The shown columns follow the order of optional, not of shownColumns: {"ZW", "SZBM"} still
    // gives SZBM before ZW.
    for (const GridColumn &column : optional)
        if (shownColumns.contains(column.field))
            columns << column;
    // The rest go hidden to the end, so the page holds all seven columns whatever is shown. With
    // {"GZGW"}, GZGW comes fourth, then SZBM, ZW and ZZFG hidden.
    for (const GridColumn &column : optional)
        if (!shownColumns.contains(column.field))
            columns << column.hide();
    return grid(caption, u"t_gzjl"_s, columns);
}

PageDef organisationPostsPage(const QString &caption)
{
    return grid(caption, u"t_zzrzqk"_s,
                {gridColumn(u"Name"_s, u"名称"_s), gridColumn(u"JB"_s, u"届别"_s), gridColumn(u"ZW"_s, u"职务"_s),
                 gridColumn(u"BZ"_s, u"备注"_s)});
}

PageDef societiesPage(const QString &caption)
{
    return grid(caption, u"t_xszzshttqk"_s,
                {startDateColumn(u"QZRQ"_s), endDateColumn(), gridColumn(u"ZZName"_s, u"任职学术组织和社会团体名称"_s),
                 gridColumn(u"ZW"_s, u"担任职务"_s)});
}

PageDef honoursPage(const QString &caption, const QString &nameTitle, const QString &dateTitle)
{
    return grid(caption, u"t_rychqk"_s,
                {gridColumn(u"RYCH"_s, nameTitle).pickFrom(u"奖励或荣誉名称"_s), gridColumn(u"HJRQ"_s, dateTitle),
                 gridColumn(u"SYDW"_s, u"授予单位"_s), gridColumn(u"JB"_s, u"级别"_s).pickFrom(u"级别"_s).hide(),
                 gridColumn(u"MC"_s, u"名次"_s).hide()});
}

PageDef researchAwardsPage(const QString &caption, const QString &projectTitle)
{
    return grid(caption, u"t_kycghjqk"_s,
                {gridColumn(u"XMMC"_s, projectTitle), gridColumn(u"JLMC"_s, u"奖励名称"_s),
                 gridColumn(u"PM"_s, u"排名"_s), gridColumn(u"HJRQ"_s, u"获奖日期"_s),
                 gridColumn(u"SYDW"_s, u"授予单位"_s)});
}

PageDef achievementsPage(const QString &caption)
{
    return grid(caption, u"t_zyjscg"_s,
                {startDateColumn(u"QSRQ"_s), endDateColumn(), gridColumn(u"KTHXMMC"_s, u"课题或项目名称"_s),
                 gridColumn(u"CGMC"_s, u"成果名称"_s), gridColumn(u"WCRPX"_s, u"完成人排序"_s)});
}

PageDef professionalPostsPage(const QString &caption)
{
    return grid(caption, u"t_zyjsrzqk"_s,
                {gridColumn(u"ZYJSZW"_s, u"专业技术职务"_s), startDateColumn(u"QSRQ"_s), endDateColumn(),
                 gridColumn(u"PRDW"_s, u"聘任单位"_s)});
}

PageDef administrativePostsPage(const QString &caption)
{
    return grid(caption, u"t_xzrzqk"_s,
                {gridColumn(u"ZWMC"_s, u"职务名称"_s), startDateColumn(u"QSRQ"_s), endDateColumn(),
                 gridColumn(u"RZDW"_s, u"任职单位"_s)});
}

PageDef publicationsPage(const QString &caption)
{
    return grid(caption, u"t_lzlw"_s,
                {gridColumn(u"RZMC"_s, u"论著（论文）名称"_s), gridColumn(u"SMXS"_s, u"署名顺序"_s),
                 gridColumn(u"CBSHKWMC"_s, u"出版社或刊物名称"_s), gridColumn(u"CBSJ"_s, u"出版（发表）时间"_s)});
}

PageDef familyPage(const QString &caption)
{
    return grid(caption, u"t_jtcyqk"_s,
                {gridColumn(u"GX"_s, u"与本人关系"_s), gridColumn(u"XM"_s, u"姓名"_s),
                 gridColumn(u"CSRQ"_s, u"出生日期"_s), gridColumn(u"ZZMM"_s, u"政治面貌"_s),
                 gridColumn(u"GZDW"_s, u"工作单位及职务"_s), gridColumn(u"GZZW"_s, u"工作职务"_s).hide()});
}

QList<PageDef> skilledTalentPages()
{
    // The letters run from B to L in page order, as checkPages() demands, so inserting a page
    // means relettering those after it. The reordered() call names all four columns of
    // publicationsPage(), since one left out would be dropped.
    return {
        studyHistoryPage(u"B.学习简历"_s),
        trainingPage(u"C.近五年培训进修情况"_s),
        workHistoryPage(u"D.工作简历"_s, {u"GZGW"_s}),
        organisationPostsPage(u"E.参加党代会、人大、政协以及在民主党派组织任职情况"_s),
        societiesPage(u"F.参加学术组织和社会团体情况"_s),
        achievementsPage(u"G.主要专业技术成果"_s),
        showing(honoursPage(u"H.获得奖励或荣誉称号情况"_s, u"荣誉称号"_s, u"获奖日期"_s), {u"JB"_s, u"MC"_s}),
        reordered(publicationsPage(u"I.主要论著论文"_s), {u"RZMC"_s, u"CBSJ"_s, u"SMXS"_s, u"CBSHKWMC"_s}),
        familyPage(u"J.家庭成员情况"_s),
        memo(u"K.主要业绩简述"_s, u"t_yjjs"_s, 1000),
        memo(u"L.报送意见"_s, u"t_bsyjb"_s, 400),
    };
}

namespace {

// Applies change to the columns of page named in fields; a name the page lacks is noted.
PageDef changed(PageDef page, const QStringList &fields, const std::function<void(GridColumn &)> &change)
{
    // The page is this function's own copy and is edited in place; a missing name does not keep
    // the other names from being applied.
    for (const QString &field : fields) {
        bool found = false;
        for (GridColumn &column : page.columns) {
            if (column.field == field) {
                change(column);
                found = true;
            }
        }
        if (!found)
            page.unmatched << field;
    }
    return page;
}

} // namespace

PageDef showing(PageDef page, const QStringList &fields)
{
    return changed(std::move(page), fields, [](GridColumn &column) { column.hidden = false; });
}

PageDef hiding(PageDef page, const QStringList &fields)
{
    return changed(std::move(page), fields, [](GridColumn &column) { column.hidden = true; });
}

PageDef retitled(PageDef page, const QString &field, const QString &title)
{
    // The title can be captured by reference because changed() runs the lambda before it returns.
    return changed(std::move(page), {field}, [&title](GridColumn &column) { column.title = title; });
}

PageDef picking(PageDef page, const QString &field, const QString &dictionary)
{
    return changed(std::move(page), {field}, [&dictionary](GridColumn &column) { column.pickDictionary = dictionary; });
}

PageDef withoutPickLists(PageDef page)
{
    // A column can draw its choices from a fixed list or from a dictionary, so both are emptied.
    for (GridColumn &column : page.columns) {
        column.pickList.clear();
        column.pickDictionary.clear();
    }
    return page;
}

PageDef withColumn(PageDef page, const GridColumn &column)
{
    // The new column lands last; wrapping the result in reordered() places it elsewhere.
    page.columns << column;
    return page;
}

PageDef reordered(PageDef page, const QStringList &fields)
{
    // The new order is built in a separate list. With columns a, b, c and fields {c, a} the page
    // ends up with c, a, while b is dropped and noted as unmatched, so fields should name every
    // column.
    QList<GridColumn> columns;
    for (const QString &field : fields) {
        // An unchanged size after the inner loop means that no column had this name.
        const qsizetype before = columns.size();
        for (const GridColumn &column : std::as_const(page.columns))
            if (column.field == field)
                columns << column;
        if (columns.size() == before)
            page.unmatched << field;
    }
    for (const GridColumn &column : std::as_const(page.columns))
        if (!fields.contains(column.field))
            page.unmatched << column.field;
    // The columns are replaced only now, because the loop above still needs the old ones to find
    // those left out.
    page.columns = columns;
    return page;
}
