/*
 * Describes category 3, putting its menu row and its form layout into one returned value. Page A
 * alternates shared runs, such as those for the registered unit and the academician details, with
 * fields of its own, and the order of the runs is the order of the fields. Nearly all later pages
 * come from the shared builders, with titles passed in where the wording differs; the expert grid
 * K is the exception.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

// Category 3: 高层次专业技术人才.
CategoryDescription professionalTechnicalTalents()
{
    // fieldRuns joins lists, so even a lone field such as hobbiesField() needs its own braces.
    // Control names that vary between categories are passed to the shared runs: here the date text
    // boxes are Edit_TopRXYJRQ and Edit_TopGJRQ, where category 6 passes Edit_TopYJRQ and
    // Edit_TopJLQRQ. dateChecks is a list of columns kept by hand: CJGZRQ comes last although its
    // field stands early on the page, and adding a date field does not add its column there. Grid
    // K gets the name DBGridEhK from its caption.
    return {
        .row = {.code = 3,
                .key = u"gjzyjsrc"_s,
                .menuAction = u"ManageInfo_gjzyjsrc"_s,
                .menuCaption = u"3.高层次专业技术人才"_s,
                .menuHint = u"高层次专业技术人才信息表"_s,
                .formCaption = u"高层次专业技术人才"_s,
                .permissionColumn = u"_3_高级专业技术人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout =
            {
                .basicFields = fieldRuns({
                    personalFields(NameOrder::FormerNameThenSex),
                    politicalFields(0),
                    {educationField(), highestDegreeField(), languagesField(),
                     workStartField(u"参加工作日期格式不正确！"_s),
                     dictionary(u"专业领域"_s, u"ZYLY"_s, 20, u"专业领域"_s), onDutyField(20),
                     dictionary(u"从事专业"_s, u"CSZY"_s, 40, u"从事专业"_s), text(u"专业技术职务"_s, u"ZYJSZW"_s, 100),
                     text(u"工作单位及\n部门（全称）"_s, u"GZDW"_s, 100)},
                    registeredUnitFields(u"Edit_DWSSBM"_s),
                    {householdField(), overseasTiesField(40)},
                    academicianFields(),
                    {hobbiesField()},
                    contactFields(u"单位住址及邮政编码"_s),
                    flexibleIntroductionFields(u"Edit_TopRXYJRQ"_s, u"引进日期格式不正确！"_s),
                    {overseasReturnField()},
                    residenceFields(u"取得中国\"永久居留\n权\"日期及国籍"_s, u"Edit_TopGJRQ"_s,
                                    u"取得中国\"永久居留权\"日期 格式不正确！"_s),
                }),
                .dateChecks = {u"CJDPRQ"_s, u"DXRQ1"_s, u"DXRQ2"_s, u"YJRQ"_s, u"LXGGRQ"_s, u"JLQRQ"_s, u"CJGZRQ"_s},
                .pages =
                    {
                        studyHistoryPage(u"B.学习简历"_s),
                        trainingPage(u"C.近五年培训进修情况"_s),
                        workHistoryPage(u"D.工作简历"_s, {u"ZW"_s}),
                        organisationPostsPage(u"E.参加党代会、人大、政协以及在民主党派组织任职情况"_s),
                        societiesPage(u"F.参加学术组织和社会团体情况"_s),
                        researchAwardsPage(u"G.科研成果获奖情况"_s, u"课题或项目名称"_s),
                        honoursPage(u"H.获得荣誉称号情况"_s, u"荣誉称号（奖励或荣誉名称）"_s,
                                    u"获奖日期（表彰日期）"_s),
                        professionalPostsPage(u"I.专业技术职务任职情况（从中级职称填起）"_s),
                        administrativePostsPage(u"J.行政职务任职情况"_s),
                        grid(u"K.专家情况"_s, u"t_zjqk"_s,
                             {gridColumn(u"RXNF"_s, u"入选年份"_s),
                              gridColumn(u"ZJLB"_s, u"专家类别"_s).pickFrom(u"专家类别"_s)}),
                        publicationsPage(u"L.主要论著论文"_s),
                        familyPage(u"M.家庭成员情况"_s),
                        memo(u"N.主要业绩简述"_s, u"t_yjjs"_s, 1000),
                        memo(u"O.报送意见"_s, u"t_bsyjb"_s, 400),
                    },
            },
    };
}
