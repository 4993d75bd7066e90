/*
 * Describes category 7, with a write list of its own and a first page spelled out field by field
 * up to the contact details. The shared personal run is not used, as the birth date comes before
 * the sex here and the highest education goes into XL. The later pages combine shared builders,
 * some trimmed by modifiers, with grids defined on the spot for public posts, science projects,
 * intellectual property and family. Three memo pages close the sequence, and the last has a table
 * and a widget name found in no other category here.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

// Category 7: 高层次创新创业人才. ZWJB, DWDJLX, DWLB and GKHY are in its write list without a
// control, so they are always written empty.
CategoryDescription innovationEntrepreneurs()
{
    // The return date shows how the wrappers stack: date() derives DT_LXGGRQ and Edit_TopLXGGRQ,
    // named() turns the first into DT_GGRQ, and withTextBox() turns the second into Edit_TopGGRQ.
    // The column remains LXGGRQ, which is why the write list and dateChecks use that name. named()
    // also wraps memo P, where the PageDef overload replaces Memo_kjzgdwshyj. NGJN and XXJN share
    // one label, and beside() marks the second. hiding() drops XW and BIYE from view on page B.
    // Page M lists its own family columns, with GZZW visible and ZZMM hidden.
    return {
        .row = {.code = 7,
                .key = u"gcccxcyrc"_s,
                .menuAction = u"ManageInfo_gcccxcyrc"_s,
                .menuCaption = u"7.高层次创新创业人才"_s,
                .menuHint = u"高层次创新创业人才信息表"_s,
                .formCaption = u"高层次创新创业人才"_s,
                .permissionColumn = u"_7_高层次创新创业人才"_s,
                .writeList = columnList(
                    u"RYID IDCARD XM ZYM XB ZPWJ CSRQ CSD MZ HYZK JKZK ZZMM CJDPRQ CJGZRQ ZWYZ ZGXW XL BYXX ZY "
                    u"ZGZT ZW JSZC HJSZZ GZDW DWXZ DWSSHY CBSJ YWHWXXGZJL SFCDKJXM NGJN XXJN KJXMSL JTZZ JTYZBM "
                    u"QYZZ QYYZBM BGDH ZZDH SJHM EMAIL YJRQ LXGGRQ BZ RCLX ZWJB DWDJLX DWLB GKHY"_s),
                .updateWritesRclx = true},
        .layout =
            {
                .basicFields = fieldRuns({
                    {nameField(),
                     formerNameField(),
                     birthDateField(u"出生日期"_s),
                     sexField(),
                     birthPlaceField(),
                     nationField(),
                     maritalStatusField(),
                     healthField(),
                     politicalStatusField(20),
                     partyDateField(),
                     dictionary(u"最高学历"_s, u"XL"_s, 40, u"文化程度"_s),
                     text(u"最后毕业学校"_s, u"BYXX"_s, 80),
                     highestDegreeField(),
                     workStartField(u"参加工作日期格式不正确！"_s),
                     languagesField(),
                     text(u"专    业"_s, u"ZY"_s, 100),
                     onDutyField(10),
                     text(u"职    务"_s, u"ZW"_s, 40),
                     text(u"技术职称"_s, u"JSZC"_s, 100),
                     householdField(),
                     text(u"所在单位名称"_s, u"GZDW"_s, 100),
                     dictionary(u"单位性质"_s, u"DWXZ"_s, 20, u"单位性质"_s),
                     dictionary(u"单位所属行业"_s, u"DWSSHY"_s, 40, u"单位所属行业"_s),
                     date(u"创办时间"_s, u"CBSJ"_s, u"创办时间格式不正确！"_s),
                     text(u"有无海外学习或工作经历"_s, u"YWHWXXGZJL"_s, 2),
                     text(u"在哪个国家、学习几年"_s, u"NGJN"_s, 80),
                     text(u"在哪个国家、学习几年"_s, u"XXJN"_s, 20).beside(),
                     text(u"是否承担科技项目"_s, u"SFCDKJXM"_s, 2),
                     text(u"承担过几项科技项目"_s, u"KJXMSL"_s, 10)},
                    contactFields(u"单位住址及邮政编码"_s),
                    {date(u"引进日期"_s, u"YJRQ"_s, u"引进日期格式不正确！"_s),
                     withTextBox(named(date(u"归国日期"_s, u"LXGGRQ"_s, u"归国日期格式不正确！"_s), u"DT_GGRQ"_s),
                                 u"Edit_TopGGRQ"_s),
                     text(u"备注"_s, u"BZ"_s, 150)},
                }),
                .dateChecks = {u"CJDPRQ"_s, u"CJGZRQ"_s, u"CBSJ"_s, u"YJRQ"_s, u"LXGGRQ"_s},
                .pages =
                    {
                        hiding(plainStudyHistoryPage(u"B.学习经历（从大学填起）"_s), {u"XW"_s, u"BIYE"_s}),
                        unitTrainingPage(u"C.近五年培训进修情况"_s),
                        workHistoryPage(u"D.工作经历"_s, {u"ZW"_s}),
                        grid(u"E.社会任职情况"_s, u"t_shrzqk"_s,
                             {gridColumn(u"Name"_s, u"名称"_s), gridColumn(u"JB"_s, u"届别"_s),
                              gridColumn(u"ZW"_s, u"职务"_s), gridColumn(u"BZ"_s, u"备注"_s)}),
                        societiesPage(u"F.参加学术组织和社会团体情况"_s),
                        professionalPostsPage(u"G.专业职务任职情况"_s),
                        administrativePostsPage(u"H.行政职务任职情况"_s),
                        grid(u"I.承担科技项目情况"_s, u"t_cdkyxmqk"_s,
                             {gridColumn(u"XMMC"_s, u"项目名称"_s), startDateColumn(u"QSRQ"_s), endDateColumn(),
                              gridColumn(u"JB"_s, u"级别"_s)}),
                        publicationsPage(u"J.主要著作"_s),
                        withoutPickLists(honoursPage(u"K.获得奖励情况"_s, u"奖励名称"_s, u"获奖日期"_s)),
                        grid(u"L.拥有的自主知识产权情况"_s, u"t_yyzzzscqqk"_s,
                             {gridColumn(u"MC"_s, u"名称"_s), gridColumn(u"ZLHRJZZCH"_s, u"专利或软件著作权号"_s),
                              gridColumn(u"BRQY"_s, u"本人权益"_s)}),
                        grid(u"M.家庭成员情况"_s, u"t_jtcyqk"_s,
                             {gridColumn(u"XM"_s, u"姓名"_s), gridColumn(u"GX"_s, u"与本人关系"_s),
                              gridColumn(u"CSRQ"_s, u"出生日期"_s), gridColumn(u"GZDW"_s, u"工作单位"_s),
                              gridColumn(u"GZZW"_s, u"职务"_s), gridColumn(u"ZZMM"_s, u"政治面貌"_s).hide()}),
                        memo(u"N.主要业绩简述（限1000字）"_s, u"t_yjjs"_s, 2000),
                        memo(u"O.主管单位审核意见"_s, u"t_bsyjb"_s, 400),
                        named(memo(u"P.科技主管单位审核意见"_s, u"t_kjzgdwshyj"_s, 400), u"DBMemo_kydwshyj"_s),
                    },
            },
    };
}
