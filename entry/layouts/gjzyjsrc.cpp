#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 3: 高层次专业技术人才.
const CategoryLayout &gjzyjsrcLayout()
{
    static const CategoryLayout layout = [] {
        const QString qsrq = QStringLiteral("起始日期");
        const QString zzrq = QStringLiteral("终止日期");
        const QStringList biye = {QStringLiteral("毕业"), QStringLiteral("结业"), QStringLiteral("肄业")};
        const QStringList sexes = {QStringLiteral("男"), QStringLiteral("女")};

        CategoryLayout l;
        l.code = 3;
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
            dictionaryField(QStringLiteral("文化程度"), QStringLiteral("ComboBox_WHCD"), QStringLiteral("WHCD"), 20,
                            QStringLiteral("文化程度")),
            dictionaryField(QStringLiteral("最高学位"), QStringLiteral("ComboBox_ZGXW"), QStringLiteral("ZGXW"), 20,
                            QStringLiteral("最高学位")),
            textField(QStringLiteral("掌握语种"), QStringLiteral("Edit_ZWYZ"), QStringLiteral("ZWYZ"), 80),
            dateField(QStringLiteral("参加工作日期"), QStringLiteral("DT_CJGZRQ"), QStringLiteral("Edit_TopCJGZRQ"),
                      QStringLiteral("CJGZRQ"), QStringLiteral("参加工作日期格式不正确！")),
            dictionaryField(QStringLiteral("专业领域"), QStringLiteral("ComboBox_ZYLY"), QStringLiteral("ZYLY"), 20,
                            QStringLiteral("专业领域")),
            dictionaryField(QStringLiteral("在岗状态"), QStringLiteral("ComboBox_ZGZT"), QStringLiteral("ZGZT"), 20,
                            QStringLiteral("在岗状态")),
            dictionaryField(QStringLiteral("从事专业"), QStringLiteral("ComboBox_CSZY"), QStringLiteral("CSZY"), 40,
                            QStringLiteral("从事专业")),
            textField(QStringLiteral("专业技术职务"), QStringLiteral("Edit_ZYJSZW"), QStringLiteral("ZYJSZW"), 100),
            textField(QStringLiteral("工作单位及\n部门（全称）"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"),
                      100),
            provinceCityField(QStringLiteral("单位所在政区"), QStringLiteral("ComboBox_DWSZZQ"),
                              QStringLiteral("DWSZZQ"), 10, 20),
            textField(QStringLiteral("现任行政职务"), QStringLiteral("Edit_XRXZZW"), QStringLiteral("XRXZZW"), 100),
            textField(QStringLiteral("职务级别"), QStringLiteral("Edit_ZWJB"), QStringLiteral("ZWJB"), 20),
            textField(QStringLiteral("单位隶属部门"), QStringLiteral("Edit_DWSSBM"), QStringLiteral("DWSSBM"), 40),
            dictionaryField(QStringLiteral("单位隶属关系"), QStringLiteral("ComboBox_DWLSGX"), QStringLiteral("DWLSGX"),
                            20, QStringLiteral("单位隶属关系")),
            dictionaryField(QStringLiteral("单位登记类型"), QStringLiteral("ComboBox_DWDJLX"), QStringLiteral("DWDJLX"),
                            20, QStringLiteral("单位登记类型")),
            dictionaryField(QStringLiteral("单位所属行业"), QStringLiteral("ComboBox_DWSSHY"), QStringLiteral("DWSSHY"),
                            40, QStringLiteral("单位所属行业")),
            dictionaryField(QStringLiteral("单位类别"), QStringLiteral("ComboBox_DWLB"), QStringLiteral("DWLB"), 20,
                            QStringLiteral("单位类别")),
            dictionaryField(QStringLiteral("归口行业"), QStringLiteral("ComboBox_GKHY"), QStringLiteral("GKHY"), 20,
                            QStringLiteral("归口行业")),
            textField(QStringLiteral("户籍所在地"), QStringLiteral("Edit_HJSZZ"), QStringLiteral("HJSZZ"), 40),
            dictionaryField(QStringLiteral("港澳台侨情况说明"), QStringLiteral("ComboBox_GHTQQK"),
                            QStringLiteral("GHTQQK"), 40, QStringLiteral("港澳台侨情况说明")),
            // The two academician rows: election date, then division and post beside it.
            headingRow({QStringLiteral("院士名称"), QStringLiteral("当选日期"), QStringLiteral("所在学部及担任职务")},
                       2),
            dateField(QStringLiteral("中科院院士"), QStringLiteral("DT_DXRQ1"), QStringLiteral("Edit_TopZKYYS1"),
                      QStringLiteral("DXRQ1"), QStringLiteral("中科院院士当选日期格式不正确！")),
            textField(QStringLiteral("中科院院士"), QStringLiteral("Edit_DRZW1"), QStringLiteral("DRZW1"), 100)
                .beside(),
            dateField(QStringLiteral("工程院院士"), QStringLiteral("DT_DXRQ2"), QStringLiteral("Edit_TopZKYYS2"),
                      QStringLiteral("DXRQ2"), QStringLiteral("工程院院士当选日期格式不正确！")),
            textField(QStringLiteral("工程院院士"), QStringLiteral("Edit_DRZW2"), QStringLiteral("DRZW2"), 100)
                .beside(),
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
            dateField(QStringLiteral("柔性引进日期"), QStringLiteral("DT_YJRQ"), QStringLiteral("Edit_TopRXYJRQ"),
                      QStringLiteral("YJRQ"), QStringLiteral("引进日期格式不正确！")),
            textField(QStringLiteral("柔性引进原工作单位"), QStringLiteral("Edit_YJYGZDW"), QStringLiteral("YJYGZDW"),
                      100),
            dateField(QStringLiteral("海外留学、归国人员归国年份"), QStringLiteral("DT_LXGGRQ"),
                      QStringLiteral("Edit_TopGGRQ"), QStringLiteral("LXGGRQ"),
                      QStringLiteral("海外留学、归国人员归国日期格式不正确！")),
            dateField(QStringLiteral("取得中国\"永久居留\n权\"日期及国籍"), QStringLiteral("DT_JLQRQ"),
                      QStringLiteral("Edit_TopGJRQ"), QStringLiteral("JLQRQ"),
                      QStringLiteral("取得中国\"永久居留权\"日期 格式不正确！")),
            textField(QStringLiteral("取得中国\"永久居留\n权\"日期及国籍"), QStringLiteral("Edit_GJ"),
                      QStringLiteral("GJ"), 20)
                .beside(),
        };
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("DXRQ1"),  QStringLiteral("DXRQ2"),
                        QStringLiteral("YJRQ"),   QStringLiteral("LXGGRQ"), QStringLiteral("JLQRQ"),
                        QStringLiteral("CJGZRQ")};

        l.pages = {
            gridPage(
                QStringLiteral("t_xxjl"), QStringLiteral("DBGridEhB"),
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
            gridPage(QStringLiteral("t_kycghjqk"), QStringLiteral("DBGridEhG"),
                     {gridColumn(QStringLiteral("XMMC"), QStringLiteral("课题或项目名称")),
                      gridColumn(QStringLiteral("JLMC"), QStringLiteral("奖励名称")),
                      gridColumn(QStringLiteral("PM"), QStringLiteral("排名")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位"))}),
            gridPage(QStringLiteral("t_rychqk"), QStringLiteral("DBGridEhH"),
                     {gridColumn(QStringLiteral("RYCH"), QStringLiteral("荣誉称号（奖励或荣誉名称）"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期（表彰日期）")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("级别")).pickFrom(QStringLiteral("级别")).hide(),
                      gridColumn(QStringLiteral("MC"), QStringLiteral("名次")).hide()}),
            gridPage(QStringLiteral("t_zyjsrzqk"), QStringLiteral("DBGridEhI"),
                     {gridColumn(QStringLiteral("ZYJSZW"), QStringLiteral("专业技术职务")),
                      gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("PRDW"), QStringLiteral("聘任单位"))}),
            gridPage(QStringLiteral("t_xzrzqk"), QStringLiteral("DBGridEhJ"),
                     {gridColumn(QStringLiteral("ZWMC"), QStringLiteral("职务名称")),
                      gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("RZDW"), QStringLiteral("任职单位"))}),
            gridPage(
                QStringLiteral("t_zjqk"), QStringLiteral("DBGridEhK"),
                {gridColumn(QStringLiteral("RXNF"), QStringLiteral("入选年份")),
                 gridColumn(QStringLiteral("ZJLB"), QStringLiteral("专家类别")).pickFrom(QStringLiteral("专家类别"))}),
            gridPage(QStringLiteral("t_lzlw"), QStringLiteral("DBGridEhL"),
                     {gridColumn(QStringLiteral("RZMC"), QStringLiteral("论著（论文）名称")),
                      gridColumn(QStringLiteral("SMXS"), QStringLiteral("署名顺序")),
                      gridColumn(QStringLiteral("CBSHKWMC"), QStringLiteral("出版社或刊物名称")),
                      gridColumn(QStringLiteral("CBSJ"), QStringLiteral("出版（发表）时间"))}),
            gridPage(QStringLiteral("t_jtcyqk"), QStringLiteral("DBGridEhM"),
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
