#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 1: 非公有制经济组织高层次经营管理人才.
const CategoryLayout &fgyzrcLayout()
{
    static const CategoryLayout layout = [] {
        const QString qsrq = QStringLiteral("起始日期");
        const QString zzrq = QStringLiteral("终止日期");
        const QStringList biye = {QStringLiteral("毕业"), QStringLiteral("结业"), QStringLiteral("肄业")};
        const QStringList sexes = {QStringLiteral("男"), QStringLiteral("女")};

        CategoryLayout l;
        l.code = 1;
        l.refillBirthDateOnExisting = true;
        l.basicFields = {
            textField(QStringLiteral("姓名"), QStringLiteral("Edit_XM"), QStringLiteral("XM"), 20)
                .withFilter(KeyFilter::NoDigits),
            textField(QStringLiteral("曾用名"), QStringLiteral("Edit_ZYM"), QStringLiteral("ZYM"), 20)
                .withFilter(KeyFilter::NoDigits),
            choiceField(QStringLiteral("性别"), QStringLiteral("ComboBox_XB"), QStringLiteral("XB"), 1, sexes),
            birthDateField(QStringLiteral("出生日期")),
            provinceCityField(QStringLiteral("籍贯"), QStringLiteral("ComboBox_JG"), QStringLiteral("JG"), 10, 35),
            provinceCityField(QStringLiteral("出生地"), QStringLiteral("ComboBox_CSD"), QStringLiteral("CSD"), 10, 35),
            dictionaryField(QStringLiteral("民族"), QStringLiteral("ComboBox_MZ"), QStringLiteral("MZ"), 20,
                            QStringLiteral("民族")),
            dictionaryField(QStringLiteral("婚姻状况"), QStringLiteral("ComboBox_HYZK"), QStringLiteral("HYZK"), 10,
                            QStringLiteral("婚姻状况")),
            dictionaryField(QStringLiteral("健康状况"), QStringLiteral("ComboBox_JKZK"), QStringLiteral("JKZK"), 10,
                            QStringLiteral("健康状况")),
            pickerWithTextField(QStringLiteral("政治面貌"), QStringLiteral("ComboBox_ZZMM"), 20,
                                QStringLiteral("Edit_ZZMM"), 40, QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
            dateField(QStringLiteral("参加党派日期"), QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"),
                      QStringLiteral("CJDPRQ"), QStringLiteral("参加党派日期格式不正确！")),
            dictionaryField(QStringLiteral("政治面貌注释"), QStringLiteral("ComboBox_ZZMMZS"), QStringLiteral("ZZMMZS"),
                            100, QStringLiteral("政治面貌注释")),
            textField(QStringLiteral("掌握语种"), QStringLiteral("Edit_ZWYZ"), QStringLiteral("ZWYZ"), 80),
            dictionaryField(QStringLiteral("文化程度"), QStringLiteral("ComboBox_WHCD"), QStringLiteral("WHCD"), 20,
                            QStringLiteral("文化程度")),
            dictionaryField(QStringLiteral("最高学位"), QStringLiteral("ComboBox_ZGXW"), QStringLiteral("ZGXW"), 20,
                            QStringLiteral("最高学位")),
            dateField(QStringLiteral("参加工作日期"), QStringLiteral("DT_CJGZRQ"), QStringLiteral("Edit_TopCJGZRQ"),
                      QStringLiteral("CJGZRQ"), QStringLiteral("参加工作日期格式不正确！")),
            dictionaryField(QStringLiteral("从事专业类别"), QStringLiteral("ComboBox_CSZYLB"), QStringLiteral("CSZYLB"),
                            20, QStringLiteral("从事专业类别")),
            dictionaryField(QStringLiteral("执业资格"), QStringLiteral("ComboBox_ZYZG"), QStringLiteral("ZYZG"), 40,
                            QStringLiteral("执业资格")),
            textField(QStringLiteral("专业技术职务"), QStringLiteral("Edit_ZYJSZW"), QStringLiteral("ZYJSZW"), 100),
            textField(QStringLiteral("所在企业名称"), QStringLiteral("Edit_SZQYMC"), QStringLiteral("SZQYMC"), 100),
            textField(QStringLiteral("职务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
            choiceField(QStringLiteral("到企业前身份"), QStringLiteral("ComboBox_DQYQSF"), QStringLiteral("DQYQSF"), 20,
                        {QStringLiteral("干部"), QStringLiteral("聘用制干部"), QStringLiteral("工人"),
                         QStringLiteral("学生"), QStringLiteral("军人"), QStringLiteral("武警"),
                         QStringLiteral("城市其他人员"), QStringLiteral("乡镇农村人员"), QStringLiteral("其他人员"),
                         QStringLiteral("境外人员")}),
            provinceCityField(QStringLiteral("企业所在政区"), QStringLiteral("ComboBox_QYSZQZ"),
                              QStringLiteral("QYSZQZ"), 10, 20),
            textField(QStringLiteral("专长及业余爱好"), QStringLiteral("Edit_ZCYYAH"), QStringLiteral("ZCYYAH"), 200),
            dictionaryField(QStringLiteral("港澳台侨情况说明"), QStringLiteral("ComboBox_GHTQQK"),
                            QStringLiteral("GHTQQK"), 40, QStringLiteral("港澳台侨情况说明")),
            textField(QStringLiteral("家庭住址及邮政编码"), QStringLiteral("Edit_JTZZ"), QStringLiteral("JTZZ"), 100),
            textField(QStringLiteral("家庭住址及邮政编码"), QStringLiteral("Edit_JTYZBM"), QStringLiteral("JTYZBM"), 6)
                .beside(),
            textField(QStringLiteral("企业住址及邮政编码"), QStringLiteral("Edit_QYZZ"), QStringLiteral("QYZZ"), 100),
            textField(QStringLiteral("企业住址及邮政编码"), QStringLiteral("Edit_QYYZBM"), QStringLiteral("QYYZBM"), 6)
                .beside(),
            textField(QStringLiteral("办公电话"), QStringLiteral("Edit_BGDH"), QStringLiteral("BGDH"), 20),
            textField(QStringLiteral("住宅电话"), QStringLiteral("Edit_ZZDH"), QStringLiteral("ZZDH"), 20),
            textField(QStringLiteral("手机号码"), QStringLiteral("Edit_SJHM"), QStringLiteral("SJHM"), 15),
            textField(QStringLiteral("E-mail地址"), QStringLiteral("Edit_EMAIL"), QStringLiteral("EMAIL"), 50),
        };
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("CJGZRQ")};

        l.pages = {
            gridPage(QStringLiteral("t_xxjl"), QStringLiteral("DBGridEhB"),
                     {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("YX"), QStringLiteral("院校")),
                      gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).pickFrom(QStringLiteral("专业类别")),
                      gridColumn(QStringLiteral("XL"), QStringLiteral("学历")).pickFrom(QStringLiteral("文化程度")),
                      gridColumn(QStringLiteral("XW"), QStringLiteral("学位")).pickFrom(QStringLiteral("最高学位")),
                      gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕（结、肄）业")).pick(biye)}),
            gridPage(QStringLiteral("t_pxjxqk"), QStringLiteral("DBGridEhC"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("PXBMC"), QStringLiteral("培训班（进修）名称")),
                      gridColumn(QStringLiteral("ZBDW"), QStringLiteral("主办单位")),
                      gridColumn(QStringLiteral("PXBLB"), QStringLiteral("培训班类别"))
                          .pickFrom(QStringLiteral("培训班类别")),
                      gridColumn(QStringLiteral("PXNR"), QStringLiteral("主要培训进修内容")).hide()}),
            gridPage(QStringLiteral("t_gzjl"), QStringLiteral("DBGridEhD"),
                     {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("SZDWBM"), QStringLiteral("所在单位及部门")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("SZBM"), QStringLiteral("所在部门")).hide(),
                      gridColumn(QStringLiteral("GZGW"), QStringLiteral("工作岗位")).hide(),
                      gridColumn(QStringLiteral("ZZFG"), QStringLiteral("主要职责分工")).hide()}),
            gridPage(QStringLiteral("t_zzrzqk"), QStringLiteral("DBGridEhE"),
                     {gridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("届别")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))}),
            gridPage(QStringLiteral("t_xszzshttqk"), QStringLiteral("DBGridEhF"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("ZZName"), QStringLiteral("任职学术组织和社会团体名称")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("担任职务"))}),
            gridPage(QStringLiteral("t_rychqk"), QStringLiteral("DBGridEG"),
                     {gridColumn(QStringLiteral("RYCH"), QStringLiteral("荣誉称号"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖（表彰）日期")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("级别")).pickFrom(QStringLiteral("级别")).hide(),
                      gridColumn(QStringLiteral("MC"), QStringLiteral("名次")).hide()}),
            gridPage(QStringLiteral("t_jtcyqk"), QStringLiteral("DBGridEhH"),
                     {gridColumn(QStringLiteral("GX"), QStringLiteral("与本人关系")),
                      gridColumn(QStringLiteral("XM"), QStringLiteral("姓名")),
                      gridColumn(QStringLiteral("CSRQ"), QStringLiteral("出生日期")),
                      gridColumn(QStringLiteral("ZZMM"), QStringLiteral("政治面貌")).pickFrom(QStringLiteral("政治面貌")),
                      gridColumn(QStringLiteral("GZDW"), QStringLiteral("工作单位及职务")),
                      gridColumn(QStringLiteral("GZZW"), QStringLiteral("工作职务")).hide()}),
            boxesPage(QStringLiteral("t_qyjbqk"),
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
            memoPage(QStringLiteral("t_yjjs"), QStringLiteral("Memo_yjjs"), 1000),
            memoPage(QStringLiteral("t_bsyjb"), QStringLiteral("Memo_bsyjb"), 400),
        };
        return l;
    }();
    return layout;
}
