/*
 * Describes a form whose basic fields are mostly listed one by one, because their order and
 * captions differ from the runs that other categories share. Only the contact block comes in as a
 * ready run, between this category's own fields and the closing group of introduction date, return
 * date and remarks. The pages combine shared definitions, some of them adjusted by modifiers, with
 * grids defined on the spot. Everything is assembled on the first call and then handed out by
 * reference.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 7: 高层次创新创业人才. ZWJB, DWDJLX, DWLB and GKHY are in its write list without a
// control, so they are always written empty.
const CategoryLayout &gcccxcyrcLayout()
{
    // Initialising a static local happens once, even if several threads make the first call
    // together. Later calls return the same object, so a pointer to it stays valid while the
    // program runs.
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 7;
        // A caption, its dictionary and its column may all have different names: 最高学历 is stored in
        // XL and offers the entries of the dictionary 文化程度. NGJN and XXJN carry the same caption
        // because they are two halves of one question, country and number of years; the second is
        // marked beside() and must stay directly after the first.
        l.basicFields = fieldRuns({
            {nameField(),
             formerNameField(),
             birthDateField(QStringLiteral("出生日期")),
             sexField(),
             birthPlaceField(),
             nationField(),
             maritalStatusField(),
             healthField(),
             politicalStatusField(20),
             partyDateField(),
             dictionaryField(QStringLiteral("最高学历"), QStringLiteral("ComboBox_XL"), QStringLiteral("XL"), 40,
                             QStringLiteral("文化程度")),
             textField(QStringLiteral("最后毕业学校"), QStringLiteral("Edit_BYXX"), QStringLiteral("BYXX"), 80),
             highestDegreeField(),
             workStartField(QStringLiteral("参加工作日期格式不正确！")),
             languagesField(),
             textField(QStringLiteral("专    业"), QStringLiteral("Edit_ZY"), QStringLiteral("ZY"), 100),
             onDutyField(10),
             textField(QStringLiteral("职    务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
             textField(QStringLiteral("技术职称"), QStringLiteral("Edit_JSZC"), QStringLiteral("JSZC"), 100),
             householdField(),
             textField(QStringLiteral("所在单位名称"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"), 100),
             dictionaryField(QStringLiteral("单位性质"), QStringLiteral("ComboBox_DWXZ"), QStringLiteral("DWXZ"), 20,
                             QStringLiteral("单位性质")),
             dictionaryField(QStringLiteral("单位所属行业"), QStringLiteral("ComboBox_DWSSHY"),
                             QStringLiteral("DWSSHY"), 40, QStringLiteral("单位所属行业")),
             dateField(QStringLiteral("创办时间"), QStringLiteral("DT_CBSJ"), QStringLiteral("Edit_TopCBSJ"),
                       QStringLiteral("CBSJ"), QStringLiteral("创办时间格式不正确！")),
             textField(QStringLiteral("有无海外学习或工作经历"), QStringLiteral("Edit_YWHWXXGZJL"),
                       QStringLiteral("YWHWXXGZJL"), 2),
             textField(QStringLiteral("在哪个国家、学习几年"), QStringLiteral("Edit_NGJN"), QStringLiteral("NGJN"), 80),
             textField(QStringLiteral("在哪个国家、学习几年"), QStringLiteral("Edit_XXJN"), QStringLiteral("XXJN"), 20)
                 .beside(),
             textField(QStringLiteral("是否承担科技项目"), QStringLiteral("Edit_SFCDKJXM"), QStringLiteral("SFCDKJXM"),
                       2),
             textField(QStringLiteral("承担过几项科技项目"), QStringLiteral("Edit_KJXMSL"), QStringLiteral("KJXMSL"),
                       10)},
            contactFields(QStringLiteral("单位住址及邮政编码")),
            {dateField(QStringLiteral("引进日期"), QStringLiteral("DT_YJRQ"), QStringLiteral("Edit_TopYJRQ"),
                       QStringLiteral("YJRQ"), QStringLiteral("引进日期格式不正确！")),
             dateField(QStringLiteral("归国日期"), QStringLiteral("DT_GGRQ"), QStringLiteral("Edit_TopGGRQ"),
                       QStringLiteral("LXGGRQ"), QStringLiteral("归国日期格式不正确！")),
             textField(QStringLiteral("备注"), QStringLiteral("Edit_BZ"), QStringLiteral("BZ"), 150)},
        });
        // The entries must match the column argument of dateField, not the names of the controls.
        // For example, 归国日期 has the controls DT_GGRQ and Edit_TopGGRQ but the column LXGGRQ, so
        // LXGGRQ is what stands here. CBSJ, YJRQ and LXGGRQ come from the date fields above, the
        // other two from shared helpers.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("CJGZRQ"), QStringLiteral("CBSJ"),
                        QStringLiteral("YJRQ"), QStringLiteral("LXGGRQ")};

        // Modifiers take a finished page and return a changed one, so the shared definition stays
        // as it is for other categories. Here hiding() drops XW and BIYE from view in the study
        // history, and withoutPickLists() turns the honours columns into free text. The family
        // grid on t_jtcyqk is written out instead of using familyPage because it shows the post
        // column GZZW, which familyPage hides, and hides ZZMM. The project grid on t_cdkyxmqk
        // passes QSRQ to startDateColumn, since the name of the start column depends on the table.
        l.pages = {
            hiding(plainStudyHistoryPage(QStringLiteral("DBGridEhB")), {QStringLiteral("XW"), QStringLiteral("BIYE")}),
            unitTrainingPage(QStringLiteral("DBGridEhC")),
            workHistoryPage(QStringLiteral("DBGridEhD"), {QStringLiteral("ZW")}),
            gridPage(QStringLiteral("t_shrzqk"), QStringLiteral("DBGridEhE"),
                     {gridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("届别")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))}),
            societiesPage(QStringLiteral("DBGridEhF")),
            professionalPostsPage(QStringLiteral("DBGridEhG")),
            administrativePostsPage(QStringLiteral("DBGridEhH")),
            gridPage(QStringLiteral("t_cdkyxmqk"), QStringLiteral("DBGridEhI"),
                     {gridColumn(QStringLiteral("XMMC"), QStringLiteral("项目名称")),
                      startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("级别"))}),
            publicationsPage(QStringLiteral("DBGridEhJ")),
            withoutPickLists(
                honoursPage(QStringLiteral("DBGridEhK"), QStringLiteral("奖励名称"), QStringLiteral("获奖日期"))),
            gridPage(QStringLiteral("t_yyzzzscqqk"), QStringLiteral("DBGridEhL"),
                     {gridColumn(QStringLiteral("MC"), QStringLiteral("名称")),
                      gridColumn(QStringLiteral("ZLHRJZZCH"), QStringLiteral("专利或软件著作权号")),
                      gridColumn(QStringLiteral("BRQY"), QStringLiteral("本人权益"))}),
            gridPage(QStringLiteral("t_jtcyqk"), QStringLiteral("DBGridEhM"),
                     {gridColumn(QStringLiteral("XM"), QStringLiteral("姓名")),
                      gridColumn(QStringLiteral("GX"), QStringLiteral("与本人关系")),
                      gridColumn(QStringLiteral("CSRQ"), QStringLiteral("出生日期")),
                      gridColumn(QStringLiteral("GZDW"), QStringLiteral("工作单位")),
                      gridColumn(QStringLiteral("GZZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("ZZMM"), QStringLiteral("政治面貌")).hide()}),
        };
        // The achievements text may be 2000 long here, twice the limit that categories 1, 3, 4 and
        // 11 pass.
        l.pages += memoPages(2000);
        // One more memo page, with a limit of 400, goes behind the two shared ones. It is added
        // separately because memoPages supplies only t_yjjs and t_bsyjb.
        l.pages << memoPage(QStringLiteral("t_kjzgdwshyj"), QStringLiteral("DBMemo_kydwshyj"), 400);
        return l;
    }();
    return layout;
}
