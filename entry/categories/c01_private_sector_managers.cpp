#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

// Category 1: 非公有制经济组织高层次经营管理人才. A stored person's new identity number refills
// the birth date here alone.
CategoryDescription privateSectorManagers()
{
    return {
        .row = {.code = 1,
                .key = u"fgyzrc"_s,
                .menuAction = u"ManageInfo_fgyz"_s,
                .menuCaption = u"1.非公有制经济组织高层次经营管理人才"_s,
                .menuHint = u"非公有制经济组织高层次经营管理人才信息表"_s,
                .formCaption = u"非公有制经济组织高层次经营管理人才"_s,
                .permissionColumn = u"_1_非公有制经济组织高级经营管理人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout =
            {
                .basicFields = fieldRuns({
                    personalFields(NameOrder::FormerNameThenSex),
                    politicalFields(20),
                    {languagesField(), educationField(), highestDegreeField(),
                     workStartField(u"参加工作日期格式不正确！"_s),
                     dictionary(u"从事专业类别"_s, u"CSZYLB"_s, 20, u"从事专业类别"_s),
                     dictionary(u"执业资格"_s, u"ZYZG"_s, 40, u"执业资格"_s), text(u"专业技术职务"_s, u"ZYJSZW"_s, 100),
                     text(u"所在企业名称"_s, u"SZQYMC"_s, 100), text(u"职务"_s, u"ZW"_s, 40),
                     choice(u"到企业前身份"_s, u"DQYQSF"_s, 20,
                            {u"干部"_s, u"聘用制干部"_s, u"工人"_s, u"学生"_s, u"军人"_s, u"武警"_s, u"城市其他人员"_s,
                             u"乡镇农村人员"_s, u"其他人员"_s, u"境外人员"_s}),
                     provinceCity(u"企业所在政区"_s, u"QYSZQZ"_s, 10, 20), hobbiesField(), overseasTiesField(40)},
                    contactFields(u"企业住址及邮政编码"_s),
                }),
                .dateChecks = {u"CJDPRQ"_s, u"CJGZRQ"_s},
                .refillBirthDateOnExisting = true,
                .pages =
                    {
                        studyHistoryPage(u"B.学习简历"_s),
                        trainingPage(u"C.近五年培训进修情况"_s),
                        workHistoryPage(u"D.工作简历"_s, {u"ZW"_s}),
                        organisationPostsPage(u"E.参加党代会、人大、政协以及在民主党派组织任职情况"_s),
                        societiesPage(u"F.参加学术组织和社会团体情况"_s),
                        named(honoursPage(u"G.获得奖励或荣誉称号情况"_s, u"荣誉称号"_s, u"获奖（表彰）日期"_s),
                              u"DBGridEG"_s),
                        picking(familyPage(u"H.家庭成员情况"_s), u"ZZMM"_s, u"政治面貌"_s),
                        boxes(u"I.企业基本情况"_s, u"t_qyjbqk"_s,
                              {// A bare picker: no text box over it.
                               dateField(u"企业成立时间"_s, u"DBDateTimeEditEh1"_s, QString(), u"QYCLRQ"_s,
                                         u"企业成立时间格式不正确！"_s),
                               text(u"注册资金（万元）"_s, u"ZCZJ"_s, 0).withFilter(KeyFilter::Decimal),
                               text(u"组织机构代码"_s, u"ZZJGDM"_s, 0),
                               dictionary(u"企业登记注册类型"_s, u"QYDJLX"_s, 0, u"企业登记注册类型"_s),
                               text(u"经营范围"_s, u"JYFW"_s, 0), text(u"主营业务"_s, u"ZYYW"_s, 0),
                               dictionary(u"企业所属行业"_s, u"SSHY"_s, 0, u"企业所属行业"_s)}),
                        grid(u"J.企业主要经济指标"_s, u"t_qyjjzb"_s,
                             {gridColumn(u"NF"_s, u"年份"_s), gridColumn(u"ZZC"_s, u"总资产（万元）"_s).number(),
                              gridColumn(u"JZC"_s, u"净资产（万元）"_s).number(),
                              gridColumn(u"ZCFZL"_s, u"资产负债率（%）"_s).number(),
                              gridColumn(u"YYSL"_s, u"营业收入（万元）"_s).number(),
                              gridColumn(u"LRZE"_s, u"利润总额（万元）"_s).number(),
                              gridColumn(u"SJSJ"_s, u"上缴税金（万元）"_s).number(),
                              gridColumn(u"YGRS"_s, u"员工人数（人）"_s)}),
                        memo(u"K.主要业绩简述"_s, u"t_yjjs"_s, 1000),
                        memo(u"L.报送意见"_s, u"t_bsyjb"_s, 400),
                    },
            },
    };
}
