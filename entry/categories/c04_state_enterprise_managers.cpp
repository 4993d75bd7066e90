/*
 * Describes category 4, which differs from its neighbours mainly in schooling: full-time and
 * in-service education have a page and a table each, both built by one local helper. The remaining
 * pages start from the shared builders, and modifiers wrapped around a call unhide a column or
 * attach a pick list. Page A likewise combines shared runs with the company and post fields of
 * this category. Everything is returned as one value, with no state left behind.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Full-time and in-service schooling: the same columns, but the start date and the school
// column are named differently in the two tables.
PageDef schoolingPage(const QString &caption, const QString &table, const QString &startField,
                      const QString &schoolField)
{
    // The two callers differ by little: t_qrzjy uses QZRQ and YXXZY, t_zzjy uses QSRQ and YXXJZY,
    // so swapping the arguments would name columns of the other table. Dictionary names need not
    // equal the column titles: XL picks from 文化程度 and XW from 最高学位. BIYE takes a fixed list
    // through pick() rather than a dictionary through pickFrom(). The three hidden columns come
    // last.
    return grid(
        caption, table,
        {startDateColumn(startField), endDateColumn(), gridColumn(schoolField, u"院校系及专业"_s),
         gridColumn(u"ZYLB"_s, u"专业类别"_s).pickFrom(u"专业类别"_s),
         gridColumn(u"XL"_s, u"学历"_s).pickFrom(u"文化程度"_s), gridColumn(u"XW"_s, u"学位"_s).pickFrom(u"最高学位"_s),
         gridColumn(u"BIYE"_s, u"毕（结、肄）业"_s).pick(graduationItems()), gridColumn(u"XY"_s, u"学院"_s).hide(),
         gridColumn(u"XB"_s, u"系别"_s).hide(), gridColumn(u"ZY"_s, u"专业"_s).hide()});
}

} // namespace

// Category 4: 国有企业高层次经营管理人才. Education goes into XL and XW; WHCD and ZGXW stay empty.
CategoryDescription stateEnterpriseManagers()
{
    // XL and XW are written as plain dictionary() calls because the shared education and degree
    // fields belong to other columns. workHistoryPage receives ZW and ZZFG, so those two follow
    // the dates and unit, while SZBM and GZGW are hidden. showing() brings back PXNR on the
    // training page, and picking() gives JLMC on page H the dictionary 奖励或荣誉名称. Modifiers change
    // the page after its builder has run, so the shared definition stays the same for other
    // categories.
    return {
        .row = {.code = 4,
                .key = u"gyqyrc"_s,
                .menuAction = u"ManageInfo_gyqyrc"_s,
                .menuCaption = u"4.国有企业高层次经营管理人才"_s,
                .menuHint = u"国有企业高层次经营管理人才信息表"_s,
                .formCaption = u"国有企业高层次经营管理人才"_s,
                .permissionColumn = u"_4_国有企业高级经营管理人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout =
            {
                .photoMaxLength = 100,
                .basicFields = fieldRuns({
                    personalFields(NameOrder::FormerNameThenSex),
                    politicalFields(0),
                    {workStartField(u"参加工作日期格式不正确！"_s), languagesField(),
                     dictionary(u"学历"_s, u"XL"_s, 40, u"文化程度"_s),
                     dictionary(u"学位"_s, u"XW"_s, 40, u"最高学位"_s),
                     dictionary(u"企业性质"_s, u"QYXZ"_s, 40, u"企业性质"_s),
                     provinceCity(u"企业所在政区"_s, u"QYSZQZ"_s, 10, 20), text(u"企业所属部门"_s, u"QYSSBM"_s, 30),
                     dictionary(u"企业类别"_s, u"QYLB"_s, 40, u"企业类别"_s), householdField(), overseasTiesField(20),
                     text(u"企业全称"_s, u"QYQC"_s, 60), text(u"现任行政职务"_s, u"XRXZZW"_s, 100),
                     text(u"现任党内职务"_s, u"XRDNZW"_s, 100), text(u"现任社会职务"_s, u"XRSHZW"_s, 100),
                     text(u"专业技术职务"_s, u"ZYJSZW"_s, 100), dictionary(u"执业资格"_s, u"ZYZG"_s, 40, u"执业资格"_s),
                     hobbiesField()},
                    contactFields(u"单位住址及邮政编码"_s),
                    residenceFields(u"取得中国\"永久居留权\"日期及国籍"_s, u"Edit_TopJLQRQ"_s,
                                    u"取得中国永久居留权日期格式不正确！"_s),
                }),
                .dateChecks = {u"CJDPRQ"_s, u"JLQRQ"_s, u"CJGZRQ"_s},
                .pages =
                    {
                        schoolingPage(u"B.全日制教育"_s, u"t_qrzjy"_s, u"QZRQ"_s, u"YXXZY"_s),
                        schoolingPage(u"C.在职教育"_s, u"t_zzjy"_s, u"QSRQ"_s, u"YXXJZY"_s),
                        showing(trainingPage(u"D.近五年培训进修情况"_s), {u"PXNR"_s}),
                        workHistoryPage(u"E.工作简历"_s, {u"ZW"_s, u"ZZFG"_s}),
                        organisationPostsPage(u"F.参加党代会、人大、政协以及在民主党派组织任职情况"_s),
                        societiesPage(u"G.参加学术组织和社会团体情况"_s),
                        picking(researchAwardsPage(u"H.科研成果获奖情况"_s, u"课题或项目名称"_s), u"JLMC"_s,
                                u"奖励或荣誉名称"_s),
                        honoursPage(u"I.获得奖励或荣誉称号情况"_s, u"荣誉称号（奖励或荣誉名称）"_s,
                                    u"获奖日期（表彰日期）"_s),
                        professionalPostsPage(u"J.专业技术职务任职情况（从中级职称填起）"_s),
                        // The table has no RCLXBH, so its hidden column has nothing to show.
                        grid(u"K.分工负责的集体获得奖励或荣誉称号情况"_s, u"t_jtjlrychqk"_s,
                             {gridColumn(u"JLRYCH"_s, u"奖励或荣誉称号"_s).pickFrom(u"奖励或荣誉名称"_s),
                              gridColumn(u"HJRQ"_s, u"获奖日期"_s), gridColumn(u"SYDW"_s, u"授予单位"_s)}),
                        familyPage(u"L.家庭成员情况"_s),
                        memo(u"M.主要业绩简述"_s, u"t_yjjs"_s, 1000),
                        memo(u"N.报送意见"_s, u"t_bsyjb"_s, 400),
                    },
            },
    };
}
