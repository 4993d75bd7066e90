#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 4: 国有企业高层次经营管理人才. Education goes into XL and XW; WHCD and ZGXW stay empty.
const CategoryLayout &gyqyrcLayout()
{
    static const CategoryLayout layout = [] {
        const QString qsrq = QStringLiteral("起始日期");
        const QString zzrq = QStringLiteral("终止日期");
        const QStringList biye = {QStringLiteral("毕业"), QStringLiteral("结业"), QStringLiteral("肄业")};
        const QStringList sexes = {QStringLiteral("男"), QStringLiteral("女")};
        const QString residence = QStringLiteral("取得中国\"永久居留权\"日期及国籍");

        CategoryLayout l;
        l.code = 4;
        l.photoMaxLength = 100;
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
            pickerWithTextField(QStringLiteral("政治面貌"), QStringLiteral("ComboBox_ZZMM"), 0,
                                QStringLiteral("Edit_ZZMM"), 40, QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
            dateField(QStringLiteral("参加党派日期"), QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"),
                      QStringLiteral("CJDPRQ"), QStringLiteral("参加党派日期格式不正确！")),
            dictionaryField(QStringLiteral("政治面貌注释"), QStringLiteral("ComboBox_ZZMMZS"), QStringLiteral("ZZMMZS"),
                            100, QStringLiteral("政治面貌注释")),
            dateField(QStringLiteral("参加工作日期"), QStringLiteral("DT_CJGZRQ"), QStringLiteral("Edit_TopCJGZRQ"),
                      QStringLiteral("CJGZRQ"), QStringLiteral("参加工作日期格式不正确！")),
            textField(QStringLiteral("掌握语种"), QStringLiteral("Edit_ZWYZ"), QStringLiteral("ZWYZ"), 80),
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
            textField(QStringLiteral("户籍所在地"), QStringLiteral("Edit_HJSZZ"), QStringLiteral("HJSZZ"), 40),
            dictionaryField(QStringLiteral("港澳台侨情况说明"), QStringLiteral("ComboBox_GHTQQK"),
                            QStringLiteral("GHTQQK"), 20, QStringLiteral("港澳台侨情况说明")),
            textField(QStringLiteral("企业全称"), QStringLiteral("Edit_QYQC"), QStringLiteral("QYQC"), 60),
            textField(QStringLiteral("现任行政职务"), QStringLiteral("Edit_XRXZZW"), QStringLiteral("XRXZZW"), 100),
            textField(QStringLiteral("现任党内职务"), QStringLiteral("Edit_XRDNZW"), QStringLiteral("XRDNZW"), 100),
            textField(QStringLiteral("现任社会职务"), QStringLiteral("Edit_XRSHZW"), QStringLiteral("XRSHZW"), 100),
            textField(QStringLiteral("专业技术职务"), QStringLiteral("Edit_ZYJSZW"), QStringLiteral("ZYJSZW"), 100),
            dictionaryField(QStringLiteral("执业资格"), QStringLiteral("ComboBox_ZYZG"), QStringLiteral("ZYZG"), 40,
                            QStringLiteral("执业资格")),
            textField(QStringLiteral("专长及业余爱好"), QStringLiteral("Edit_ZCYYAH"), QStringLiteral("ZCYYAH"), 200),
            textField(QStringLiteral("家庭住址及邮政编码"), QStringLiteral("Edit_JTZZ"), QStringLiteral("JTZZ"), 100),
            textField(QStringLiteral("家庭住址及邮政编码"), QStringLiteral("Edit_JTYZBM"), QStringLiteral("JTYZBM"), 6)
                .beside(),
            textField(QStringLiteral("单位住址及邮政编码"), QStringLiteral("Edit_QYZZ"), QStringLiteral("QYZZ"), 100),
            textField(QStringLiteral("单位住址及邮政编码"), QStringLiteral("Edit_QYYZBM"), QStringLiteral("QYYZBM"), 6)
                .beside(),
            textField(QStringLiteral("办公电话"), QStringLiteral("Edit_BGDH"), QStringLiteral("BGDH"), 20),
            textField(QStringLiteral("住宅电话"), QStringLiteral("Edit_ZZDH"), QStringLiteral("ZZDH"), 20),
            textField(QStringLiteral("手机号码"), QStringLiteral("Edit_SJHM"), QStringLiteral("SJHM"), 15),
            textField(QStringLiteral("E-mail地址"), QStringLiteral("Edit_EMAIL"), QStringLiteral("EMAIL"), 50),
            dateField(residence, QStringLiteral("DT_JLQRQ"), QStringLiteral("Edit_TopJLQRQ"), QStringLiteral("JLQRQ"),
                      QStringLiteral("取得中国永久居留权日期格式不正确！")),
            textField(residence, QStringLiteral("Edit_GJ"), QStringLiteral("GJ"), 20).beside(),
        };
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("JLQRQ"), QStringLiteral("CJGZRQ")};

        l.pages = {
            gridPage(
                QStringLiteral("t_qrzjy"), QStringLiteral("DBGridEhB"),
                {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                 gridColumn(QStringLiteral("YXXZY"), QStringLiteral("院校系及专业")),
                 gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).pickFrom(QStringLiteral("专业类别")),
                 gridColumn(QStringLiteral("XL"), QStringLiteral("学历")).pickFrom(QStringLiteral("文化程度")),
                 gridColumn(QStringLiteral("XW"), QStringLiteral("学位")).pickFrom(QStringLiteral("最高学位")),
                 gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕（结、肄）业")).pick(biye),
                 gridColumn(QStringLiteral("XY"), QStringLiteral("学院")).hide(),
                 gridColumn(QStringLiteral("XB"), QStringLiteral("系别")).hide(),
                 gridColumn(QStringLiteral("ZY"), QStringLiteral("专业")).hide()}),
            gridPage(
                QStringLiteral("t_zzjy"), QStringLiteral("DBGridEhC"),
                {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                 gridColumn(QStringLiteral("YXXJZY"), QStringLiteral("院校系及专业")),
                 gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).pickFrom(QStringLiteral("专业类别")),
                 gridColumn(QStringLiteral("XL"), QStringLiteral("学历")).pickFrom(QStringLiteral("文化程度")),
                 gridColumn(QStringLiteral("XW"), QStringLiteral("学位")).pickFrom(QStringLiteral("最高学位")),
                 gridColumn(QStringLiteral("BIYE"), QStringLiteral("毕（结、肄）业")).pick(biye),
                 gridColumn(QStringLiteral("XY"), QStringLiteral("学院")).hide(),
                 gridColumn(QStringLiteral("XB"), QStringLiteral("系别")).hide(),
                 gridColumn(QStringLiteral("ZY"), QStringLiteral("专业")).hide()}),
            gridPage(QStringLiteral("t_pxjxqk"), QStringLiteral("DBGridEhD"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("PXBMC"), QStringLiteral("培训班（进修）名称")),
                      gridColumn(QStringLiteral("ZBDW"), QStringLiteral("主办单位")),
                      gridColumn(QStringLiteral("PXBLB"), QStringLiteral("培训班类别"))
                          .pickFrom(QStringLiteral("培训班类别")),
                      gridColumn(QStringLiteral("PXNR"), QStringLiteral("主要培训进修内容"))}),
            gridPage(QStringLiteral("t_gzjl"), QStringLiteral("DBGridEhE"),
                     {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("SZDWBM"), QStringLiteral("所在单位及部门")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("ZZFG"), QStringLiteral("主要职责分工")),
                      gridColumn(QStringLiteral("SZBM"), QStringLiteral("所在部门")).hide(),
                      gridColumn(QStringLiteral("GZGW"), QStringLiteral("工作岗位")).hide()}),
            gridPage(QStringLiteral("t_zzrzqk"), QStringLiteral("DBGridEhF"),
                     {gridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("届别")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))}),
            gridPage(QStringLiteral("t_xszzshttqk"), QStringLiteral("DBGridEhG"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("ZZName"), QStringLiteral("任职学术组织和社会团体名称")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("担任职务"))}),
            gridPage(QStringLiteral("t_kycghjqk"), QStringLiteral("DBGridEhH"),
                     {gridColumn(QStringLiteral("XMMC"), QStringLiteral("课题或项目名称")),
                      gridColumn(QStringLiteral("JLMC"), QStringLiteral("奖励名称"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("PM"), QStringLiteral("排名")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位"))}),
            gridPage(QStringLiteral("t_rychqk"), QStringLiteral("DBGridEhI"),
                     {gridColumn(QStringLiteral("RYCH"), QStringLiteral("荣誉称号（奖励或荣誉名称）"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期（表彰日期）")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("级别")).pickFrom(QStringLiteral("级别")).hide(),
                      gridColumn(QStringLiteral("MC"), QStringLiteral("名次")).hide()}),
            gridPage(QStringLiteral("t_zyjsrzqk"), QStringLiteral("DBGridEhJ"),
                     {gridColumn(QStringLiteral("ZYJSZW"), QStringLiteral("专业技术职务")),
                      gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("PRDW"), QStringLiteral("聘任单位"))}),
            // The table has no RCLXBH, so its hidden column has nothing to show.
            gridPage(QStringLiteral("t_jtjlrychqk"), QStringLiteral("DBGridEhK"),
                     {gridColumn(QStringLiteral("JLRYCH"), QStringLiteral("奖励或荣誉称号"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位"))}),
            gridPage(QStringLiteral("t_jtcyqk"), QStringLiteral("DBGridEhL"),
                     {gridColumn(QStringLiteral("GX"), QStringLiteral("与本人关系")),
                      gridColumn(QStringLiteral("XM"), QStringLiteral("姓名")),
                      gridColumn(QStringLiteral("CSRQ"), QStringLiteral("出生日期")),
                      gridColumn(QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
                      gridColumn(QStringLiteral("GZDW"), QStringLiteral("工作单位及职务")),
                      gridColumn(QStringLiteral("GZZW"), QStringLiteral("工作职务")).hide()}),
            memoPage(QStringLiteral("t_yjjs"), QStringLiteral("Memo_yjjs"), 1000),
            memoPage(QStringLiteral("t_bsyjb"), QStringLiteral("Memo_bsyjb"), 400),
        };
        return l;
    }();
    return layout;
}
