/*
 * Describes category 6, which brings its own list of written columns instead of the shared one.
 * The list is one spaced string split into names, while the fields of page A are assembled
 * separately from shared runs and single fields. The later pages use the plainer variants of the
 * shared builders, with free-text columns in place of some pick lists. Row and layout are returned
 * together as one value.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

// Category 6: 海外高层次人才.
CategoryDescription overseasTalents()
{
    // The adjacent literals of the write list are joined before the split, so each piece but the
    // last must end in a space: without it WHCD and ZGXW would fuse into WHCDZGXW. The list and
    // the fields are independent, and a new field does not enter its column in the list. The box
    // for ZY is renamed because text() would call it Edit_ZY, not ComboBox_SXZY. On page L,
    // retitled() changes the heading of GZDW and showing() then reveals GZZW, the post column
    // familyPage hides. writesZt is left out here and keeps its default.
    return {
        .row = {.code = 6,
                .key = u"hwgccrc"_s,
                .menuAction = u"ManageInfo_hwgccrc"_s,
                .menuCaption = u"6.海外高层次人才"_s,
                .menuHint = u"海外高层次人才信息表"_s,
                .formCaption = u"海外高层次人才"_s,
                .permissionColumn = u"_6_海外高层次人才"_s,
                .writeList = columnList(
                    u"RYID IDCARD XM ZYM XB ZPWJ CSRQ JG CSD MZ HYZK JKZK ZZMM CJDPRQ ZZMMZS CJGZRQ ZWYZ WHCD "
                    u"ZGXW CSZY ZY ZGZT ZYZGZC GZDW DWSZZQ XRXZZW ZWJB DWSSBM DWLSGX DWDJLX DWSSHY DWLB GKHY "
                    u"HJSZZ GHTQQK DXRQ1 DXRQ2 DRZW1 DRZW2 ZCYYAH JTZZ JTYZBM QYZZ QYYZBM BGDH ZZDH SJHM EMAIL "
                    u"YJYGZDW YJRQ LXGGRQ JLQRQ GJ RCLX"_s),
                .updateWritesRclx = true},
        .layout =
            {
                .basicFields = fieldRuns({
                    personalFields(NameOrder::SexThenFormerName),
                    politicalFields(20),
                    {educationField(), highestDegreeField(), languagesField(),
                     workStartField(u"参加工作日期格式不正确！"_s),
                     named(text(u"所学专业"_s, u"ZY"_s, 100), u"ComboBox_SXZY"_s), onDutyField(20),
                     dictionary(u"从事专业"_s, u"CSZY"_s, 40, u"从事专业"_s),
                     text(u"职业资格、职称"_s, u"ZYZGZC"_s, 100), text(u"工作单位\n（全称）"_s, u"GZDW"_s, 100)},
                    registeredUnitFields(u"Edit_DWLSBM"_s),
                    {householdField(), overseasTiesField(40)},
                    academicianFields(),
                    {hobbiesField()},
                    contactFields(u"单位住址及邮政编码"_s),
                    flexibleIntroductionFields(u"Edit_TopYJRQ"_s, u"引进日期格式不正确！"_s),
                    {overseasReturnField()},
                    residenceFields(u"取得中国\"永久居留权\"日期及国籍"_s, u"Edit_TopJLQRQ"_s,
                                    u"取得中国\"永久居留权\"日期 格式不正确！"_s),
                }),
                .dateChecks = {u"CJDPRQ"_s, u"CJGZRQ"_s, u"DXRQ1"_s, u"DXRQ2"_s, u"YJRQ"_s, u"LXGGRQ"_s, u"JLQRQ"_s},
                .pages =
                    {
                        plainStudyHistoryPage(u"B.学习简历"_s),
                        workHistoryPage(u"C.工作简历"_s, {u"ZW"_s}),
                        unitTrainingPage(u"D.近五年培训进修情况"_s),
                        organisationPostsPage(u"E.参加党代会、人大、政协以及在民主党派组织任职情况"_s),
                        societiesPage(u"F.参加学术组织和社会团体情况"_s),
                        professionalPostsPage(u"G.专业技术职务任职情况（从中级职称填起）"_s),
                        administrativePostsPage(u"H.行政职务任职情况"_s),
                        withoutPickLists(honoursPage(u"I.获得荣誉称号情况"_s, u"荣誉称号"_s, u"表彰日期"_s)),
                        researchAwardsPage(u"J.科研成果获奖情况（厅级以上）"_s, u"项目名称"_s),
                        publicationsPage(u"K.主要论著论文"_s),
                        showing(retitled(familyPage(u"L.家庭成员情况"_s), u"GZDW"_s, u"工作单位"_s), {u"GZZW"_s}),
                        memo(u"M.主要业绩简述"_s, u"t_yjjs"_s, 2000),
                        memo(u"N.报送意见"_s, u"t_bsyjb"_s, 400),
                    },
            },
    };
}
