/*
 * Describes the form of a category centred on the enterprise and the posts a person holds in it.
 * Its education fields are defined here instead of taken from the shared helpers, and its
 * schooling is split over two tables that one local lambda turns into two pages of the same shape.
 * Fields, date columns and pages are filled in on the first call, and the finished object is
 * returned by reference from then on.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 4: 国有企业高层次经营管理人才. Education goes into XL and XW; WHCD and ZGXW stay empty.
const CategoryLayout &gyqyrcLayout()
{
    // The lambda is called on the spot, so the static receives the finished layout and nobody can
    // see it half filled.
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 4;
        l.photoMaxLength = 100;
        // The education captions differ from the dictionaries behind them: 学历 offers the entries
        // of 文化程度, and 学位 those of 最高学位. Changing a caption must therefore leave the last argument
        // alone. The province and city field has two lengths, 10 and 20, where a plain field has
        // one.
        l.basicFields = fieldRuns({
            personalFields(NameOrder::FormerNameThenSex),
            politicalFields(0),
            {workStartField(QStringLiteral("参加工作日期格式不正确！")), languagesField(),
             dictionaryField(QStringLiteral("学历"), QStringLiteral("ComboBox_XL"), QStringLiteral("XL"), 40,
                             QStringLiteral("文化程度")),
             dictionaryField(QStringLiteral("学位"), QStringLiteral("ComboBox_XW"), QStringLiteral("XW"), 40,
                             QStringLiteral("最高学位")),
             dictionaryField(QStringLiteral("企业性质"), QStringLiteral("ComboBox_QYXZ"), QStringLiteral("QYXZ"), 40,
                             QStringLiteral("企业性质")),
             provinceCityField(QStringLiteral("企业所在政区"), QStringLiteral("ComboBox_QYSZQZ"),
                               QStringLiteral("QYSZQZ"), 10, 20),
             textField(QStringLiteral("企业所属部门"), QStringLiteral("Edit_QYSSBM"), QStringLiteral("QYSSBM"), 30),
             dictionaryField(QStringLiteral("企业类别"), QStringLiteral("ComboBox_QYLB"), QStringLiteral("QYLB"), 40,
                             QStringLiteral("企业类别")),
             householdField(), overseasTiesField(20),
             textField(QStringLiteral("企业全称"), QStringLiteral("Edit_QYQC"), QStringLiteral("QYQC"), 60),
             textField(QStringLiteral("现任行政职务"), QStringLiteral("Edit_XRXZZW"), QStringLiteral("XRXZZW"), 100),
             textField(QStringLiteral("现任党内职务"), QStringLiteral("Edit_XRDNZW"), QStringLiteral("XRDNZW"), 100),
             textField(QStringLiteral("现任社会职务"), QStringLiteral("Edit_XRSHZW"), QStringLiteral("XRSHZW"), 100),
             textField(QStringLiteral("专业技术职务"), QStringLiteral("Edit_ZYJSZW"), QStringLiteral("ZYJSZW"), 100),
             dictionaryField(QStringLiteral("执业资格"), QStringLiteral("ComboBox_ZYZG"), QStringLiteral("ZYZG"), 40,
                             QStringLiteral("执业资格")),
             hobbiesField()},
            contactFields(QStringLiteral("单位住址及邮政编码")),
            residenceFields(QStringLiteral("取得中国\"永久居留权\"日期及国籍"), QStringLiteral("Edit_TopJLQRQ"),
                            QStringLiteral("取得中国永久居留权日期格式不正确！")),
        });
        // JLQRQ is the column of the residence date, whose edit control is called Edit_TopJLQRQ;
        // the list takes the column name.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("JLQRQ"), QStringLiteral("CJGZRQ")};

        // Full-time and in-service schooling: the same columns, but the start date and the
        // school column are named differently in the two tables.
        auto schooling = [](const QString &table, const QString &grid, const QString &startField,
                            const QString &schoolField) {
            // The combined school and major column is visible, and the separate columns XY, XB and
            // ZY are kept at the end but hidden. pickFrom() names a dictionary, whereas pick()
            // receives the items themselves, here the fixed list from graduationItems(). The start
            // and school columns are the only ones that come from the arguments, so any other
            // change applies to both tables.
            return gridPage(
                table, grid,
                {startDateColumn(startField), endDateColumn(), gridColumn(schoolField, QStringLiteral("院校系及专业")),
                 gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).pickFrom(QStringLiteral("专业类别")),
                 gridColumn(QStringLiteral("XL"), QStringLiteral("学历")).pickFrom(QStringLiteral("文化程度")),
                 gridColumn(QStringLiteral("XW"), QStringLiteral("学位")).pickFrom(QStringLiteral("最高学位")),
                 gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕（结、肄）业")).pick(graduationItems()),
                 gridColumn(QStringLiteral("XY"), QStringLiteral("学院")).hide(),
                 gridColumn(QStringLiteral("XB"), QStringLiteral("系别")).hide(),
                 gridColumn(QStringLiteral("ZY"), QStringLiteral("专业")).hide()});
        };
        // The column names must go with their table: t_qrzjy has QZRQ and YXXZY, t_zzjy has QSRQ
        // and YXXJZY. showing() brings back the content column PXNR, which trainingPage hides. The
        // work history shows ZW and then ZZFG, in the fixed order of the helper, and leaves SZBM
        // and GZGW hidden. picking() gives the award name JLMC the dictionary 奖励或荣誉名称, the same
        // one that JLRYCH uses in the family awards grid.
        l.pages = {
            schooling(QStringLiteral("t_qrzjy"), QStringLiteral("DBGridEhB"), QStringLiteral("QZRQ"),
                      QStringLiteral("YXXZY")),
            schooling(QStringLiteral("t_zzjy"), QStringLiteral("DBGridEhC"), QStringLiteral("QSRQ"),
                      QStringLiteral("YXXJZY")),
            showing(trainingPage(QStringLiteral("DBGridEhD")), {QStringLiteral("PXNR")}),
            workHistoryPage(QStringLiteral("DBGridEhE"), {QStringLiteral("ZW"), QStringLiteral("ZZFG")}),
            organisationPostsPage(QStringLiteral("DBGridEhF")),
            societiesPage(QStringLiteral("DBGridEhG")),
            picking(researchAwardsPage(QStringLiteral("DBGridEhH"), QStringLiteral("课题或项目名称")),
                    QStringLiteral("JLMC"), QStringLiteral("奖励或荣誉名称")),
            honoursPage(QStringLiteral("DBGridEhI"), QStringLiteral("荣誉称号（奖励或荣誉名称）"),
                        QStringLiteral("获奖日期（表彰日期）")),
            professionalPostsPage(QStringLiteral("DBGridEhJ")),
            // The table has no RCLXBH, so its hidden column has nothing to show.
            gridPage(QStringLiteral("t_jtjlrychqk"), QStringLiteral("DBGridEhK"),
                     {gridColumn(QStringLiteral("JLRYCH"), QStringLiteral("奖励或荣誉称号"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位"))}),
            familyPage(QStringLiteral("DBGridEhL")),
        };
        // The two memo pages close the list, with 1000 as the limit for the achievements text.
        l.pages += memoPages(1000);
        return l;
    }();
    return layout;
}
