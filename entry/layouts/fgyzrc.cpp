/*
 * Describes the form of one category as data: the basic fields with their captions, control names,
 * columns and lengths, the date columns to check, and the sub-record pages in order. Helpers
 * shared with other categories supply the common parts, and the fields and pages spelled out here
 * are this category's own. The layout is put together on the first call and stays unchanged
 * afterwards, and Layouts.cpp takes its address for the lookup by code.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 1: 非公有制经济组织高层次经营管理人才.
const CategoryLayout &fgyzrcLayout()
{
    // The lambda runs once, on the first call, and its result becomes the static object. Building
    // in a local first lets the members be filled step by step although the finished layout is
    // const.
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 1;
        l.refillBirthDateOnExisting = true;
        // The outer list mixes runs that come ready from a helper, such as personalFields, with
        // runs in inner braces that list single fields. The order here is the order of the form,
        // so a new field belongs inside the run where it should appear.
        l.basicFields = fieldRuns({
            personalFields(NameOrder::FormerNameThenSex),
            politicalFields(20),
            {languagesField(), educationField(), highestDegreeField(),
             workStartField(QStringLiteral("参加工作日期格式不正确！")),
             dictionaryField(QStringLiteral("从事专业类别"), QStringLiteral("ComboBox_CSZYLB"),
                             QStringLiteral("CSZYLB"), 20, QStringLiteral("从事专业类别")),
             dictionaryField(QStringLiteral("执业资格"), QStringLiteral("ComboBox_ZYZG"), QStringLiteral("ZYZG"), 40,
                             QStringLiteral("执业资格")),
             textField(QStringLiteral("专业技术职务"), QStringLiteral("Edit_ZYJSZW"), QStringLiteral("ZYJSZW"), 100),
             textField(QStringLiteral("所在企业名称"), QStringLiteral("Edit_SZQYMC"), QStringLiteral("SZQYMC"), 100),
             textField(QStringLiteral("职务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
             choiceField(
                 QStringLiteral("到企业前身份"), QStringLiteral("ComboBox_DQYQSF"), QStringLiteral("DQYQSF"), 20,
                 {QStringLiteral("干部"), QStringLiteral("聘用制干部"), QStringLiteral("工人"), QStringLiteral("学生"),
                  QStringLiteral("军人"), QStringLiteral("武警"), QStringLiteral("城市其他人员"),
                  QStringLiteral("乡镇农村人员"), QStringLiteral("其他人员"), QStringLiteral("境外人员")}),
             provinceCityField(QStringLiteral("企业所在政区"), QStringLiteral("ComboBox_QYSZQZ"),
                               QStringLiteral("QYSZQZ"), 10, 20),
             hobbiesField(), overseasTiesField(40)},
            contactFields(QStringLiteral("企业住址及邮政编码")),
        });
        // These are column names, not control names. Both belong to fields that shared helpers
        // create, so renaming a column there means changing it here too.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("CJGZRQ")};

        // In the work history only ZW is shown beside the dates and unit; SZBM, GZGW and ZZFG
        // follow as hidden columns. The enterprise page t_qyjbqk uses single boxes and has no
        // grid, which is why the grid names go from DBGridEhH to DBGridEhJ. In t_qyjjzb the five
        // amounts and the debt ratio are marked as numbers, while the year NF and the headcount
        // YGRS are not.
        l.pages = {
            studyHistoryPage(QStringLiteral("DBGridEhB")),
            trainingPage(QStringLiteral("DBGridEhC")),
            workHistoryPage(QStringLiteral("DBGridEhD"), {QStringLiteral("ZW")}),
            organisationPostsPage(QStringLiteral("DBGridEhE")),
            societiesPage(QStringLiteral("DBGridEhF")),
            honoursPage(QStringLiteral("DBGridEG"), QStringLiteral("荣誉称号"), QStringLiteral("获奖（表彰）日期")),
            picking(familyPage(QStringLiteral("DBGridEhH")), QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
            boxesPage(
                QStringLiteral("t_qyjbqk"),
                {dateField(QStringLiteral("企业成立时间"), QStringLiteral("DBDateTimeEditEh1"), QString(),
                           QStringLiteral("QYCLRQ"), QStringLiteral("企业成立时间格式不正确！")),
                 textField(QStringLiteral("注册资金（万元）"), QStringLiteral("Edit_ZCZJ"), QStringLiteral("ZCZJ"), 0)
                     .withFilter(KeyFilter::Decimal),
                 textField(QStringLiteral("组织机构代码"), QStringLiteral("Edit_ZZJGDM"), QStringLiteral("ZZJGDM"), 0),
                 dictionaryField(QStringLiteral("企业登记注册类型"), QStringLiteral("ComboBox_QYDJLX"),
                                 QStringLiteral("QYDJLX"), 0, QStringLiteral("企业登记注册类型")),
                 textField(QStringLiteral("经营范围"), QStringLiteral("Edit_JYFW"), QStringLiteral("JYFW"), 0),
                 textField(QStringLiteral("主营业务"), QStringLiteral("Edit_ZYYW"), QStringLiteral("ZYYW"), 0),
                 dictionaryField(QStringLiteral("企业所属行业"), QStringLiteral("ComboBox_SSHY"),
                                 QStringLiteral("SSHY"), 0, QStringLiteral("企业所属行业"))}),
            gridPage(QStringLiteral("t_qyjjzb"), QStringLiteral("DBGridEhJ"),
                     {gridColumn(QStringLiteral("NF"), QStringLiteral("年份")),
                      gridColumn(QStringLiteral("ZZC"), QStringLiteral("总资产（万元）")).number(),
                      gridColumn(QStringLiteral("JZC"), QStringLiteral("净资产（万元）")).number(),
                      gridColumn(QStringLiteral("ZCFZL"), QStringLiteral("资产负债率（%）")).number(),
                      gridColumn(QStringLiteral("YYSL"), QStringLiteral("营业收入（万元）")).number(),
                      gridColumn(QStringLiteral("LRZE"), QStringLiteral("利润总额（万元）")).number(),
                      gridColumn(QStringLiteral("SJSJ"), QStringLiteral("上缴税金（万元）")).number(),
                      gridColumn(QStringLiteral("YGRS"), QStringLiteral("员工人数（人）"))}),
        };
        // This has to follow the assignment above, which replaces the whole list. The 1000 is the
        // length limit of the achievements text; the other memo page keeps its own 400.
        l.pages += memoPages(1000);
        return l;
    }();
    return layout;
}
