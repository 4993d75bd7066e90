#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 11: 律师人才.
const CategoryLayout &lsrcLayout()
{
    static const CategoryLayout layout = [] {
        const QString qsrq = QStringLiteral("起始日期");
        const QString zzrq = QStringLiteral("终止日期");
        const QString biyeTitle = QStringLiteral("毕（结、肄）业");
        const QStringList biye = {QStringLiteral("毕业"), QStringLiteral("结业"), QStringLiteral("肄业")};
        const QStringList sexes = {QStringLiteral("男"), QStringLiteral("女")};
        const QStringList yesNo = {QStringLiteral("是"), QStringLiteral("否")};
        const QString postcode = QStringLiteral("邮政编码");

        CategoryLayout l;
        l.code = 11;
        l.photoMaxLength = 100;
        l.basicFields = {
            textField(QStringLiteral("姓名"), QStringLiteral("Edit_XM"), QStringLiteral("XM"), 20)
                .withFilter(KeyFilter::NoDigits),
            textField(QStringLiteral("曾用名"), QStringLiteral("Edit_ZYM"), QStringLiteral("ZYM"), 20)
                .withFilter(KeyFilter::NoDigits),
            birthDateField(QStringLiteral("出生日期")),
            choiceField(QStringLiteral("性别"), QStringLiteral("ComboBox_XB"), QStringLiteral("XB"), 1, sexes),
            provinceCityField(QStringLiteral("籍贯"), QStringLiteral("ComboBox_JG"), QStringLiteral("JG"), 10, 35),
            dictionaryField(QStringLiteral("民族"), QStringLiteral("ComboBox_MZ"), QStringLiteral("MZ"), 20,
                            QStringLiteral("民族")),
            textField(QStringLiteral("户籍所在地"), QStringLiteral("Edit_HJSZZ"), QStringLiteral("HJSZZ"), 40),
            dictionaryField(QStringLiteral("婚姻状况"), QStringLiteral("ComboBox_HYZK"), QStringLiteral("HYZK"), 10,
                            QStringLiteral("婚姻状况")),
            pickerWithTextField(QStringLiteral("政治面貌"), QStringLiteral("ComboBox_ZZMM"), 20,
                                QStringLiteral("Edit_ZZMM"), 40, QStringLiteral("ZZMM"), QStringLiteral("政治面貌")),
            dateField(QStringLiteral("参加党派日期"), QStringLiteral("DT_CJDPRQ"), QStringLiteral("Edit_TopCJDPRQ"),
                      QStringLiteral("CJDPRQ"), QStringLiteral("参加党派日期格式不正确！")),
            dictionaryField(QStringLiteral("最高学历"), QStringLiteral("ComboBox_XL"), QStringLiteral("XL"), 20,
                            QStringLiteral("文化程度")),
            dictionaryField(QStringLiteral("最高学位"), QStringLiteral("ComboBox_XW"), QStringLiteral("ZGXW"), 20,
                            QStringLiteral("最高学位")),
            textField(QStringLiteral("专业"), QStringLiteral("Edit_ZY"), QStringLiteral("ZY"), 100),
            textField(QStringLiteral("掌握语种及程度"), QStringLiteral("Edit_ZWYZ"), QStringLiteral("ZWYZ"), 80),
            textField(QStringLiteral("最后毕业学校"), QStringLiteral("Edit_BYXX"), QStringLiteral("BYXX"), 80),
            textField(QStringLiteral("专长领域"), QStringLiteral("RzEdit_ZCLY"), QStringLiteral("ZCLY"), 100),
            dateField(QStringLiteral("参加工作日期"), QStringLiteral("DT_CJGZRQ"), QStringLiteral("Edit_TopCJGZRQ"),
                      QStringLiteral("CJGZRQ"), QStringLiteral("参加工作日期格式不正确！")),
            textField(QStringLiteral("律师资格证号"), QStringLiteral("RzEdit_LSZGZH"), QStringLiteral("LSZGZH"), 100),
            textField(QStringLiteral("取得资格方式"), QStringLiteral("RzEdit_QDZGFS"), QStringLiteral("QDZGFS"), 100),
            dateField(QStringLiteral("取得资格时间"), QStringLiteral("DT_QDZGSJ"), QStringLiteral("Edit_TopQDZGSJ"),
                      QStringLiteral("QDZGSJ"), QStringLiteral("取得资格时间格式不正确！")),
            textField(QStringLiteral("律师执业证号"), QStringLiteral("RzEdit_LSZYZH"), QStringLiteral("LSZYZH"), 100),
            textField(QStringLiteral("执业证类别"), QStringLiteral("Edit_ZYZLB"), QStringLiteral("ZYZLB"), 100),
            textField(QStringLiteral("工作单位"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"), 100),
            textField(QStringLiteral("职务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
            textField(QStringLiteral("所在单位地址"), QStringLiteral("Edit_QYZZ"), QStringLiteral("QYZZ"), 100),
            textField(postcode, QStringLiteral("Edit_QYYZBM"), QStringLiteral("QYYZBM"), 6),
            textField(QStringLiteral("家庭住址"), QStringLiteral("Edit_JTZZ"), QStringLiteral("JTZZ"), 100),
            textField(postcode, QStringLiteral("Edit_JTYZBM"), QStringLiteral("JTYZBM"), 6),
            textField(QStringLiteral("办公电话"), QStringLiteral("Edit_BGDH"), QStringLiteral("BGDH"), 20),
            textField(QStringLiteral("住宅电话"), QStringLiteral("Edit_ZZDH"), QStringLiteral("ZZDH"), 20),
            textField(QStringLiteral("手机号码"), QStringLiteral("Edit_SJHM"), QStringLiteral("SJHM"), 15),
            textField(QStringLiteral("E-mail地址"), QStringLiteral("Edit_EMAIL"), QStringLiteral("EMAIL"), 50),
            dictionaryField(QStringLiteral("港澳台侨情况说明"), QStringLiteral("ComboBox_GHTQQK"),
                            QStringLiteral("GHTQQK"), 20, QStringLiteral("港澳台侨情况说明")),
            textField(QStringLiteral("海外留学、归国人员所在国家"), QStringLiteral("Edit_HWLXGGRYSZGJ"),
                      QStringLiteral("HWLXGGRYSZGJ"), 40),
            // A full date, whatever the caption says.
            dateField(QStringLiteral("归国年份"), QStringLiteral("DT_LXGGRQ"), QStringLiteral("Edit_TopGGRQ"),
                      QStringLiteral("LXGGRQ"), QStringLiteral("归国时间格式不正确！")),
            fixedListField(QStringLiteral("在国外或港、澳、台取得专业学历的"),
                           QStringLiteral("ComboBox_ZGWHGATQDZYXLD"), QStringLiteral("ZGWHGATQDZYXLD"), yesNo),
            fixedListField(QStringLiteral("具有在外国律师所或驻华代表处执业经历的"),
                           QStringLiteral("ComboBox_JYWGLSSHDBCZYJLD"), QStringLiteral("JYWGLSSHDBCZYJLD"), yesNo),
            fixedListField(QStringLiteral("取得国外律师资格的"), QStringLiteral("ComboBox_QDGWLSZGD"),
                           QStringLiteral("QDGWLSZGD"), yesNo),
        };
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("CJGZRQ"), QStringLiteral("QDZGSJ"),
                        QStringLiteral("LXGGRQ")};

        l.pages = {
            gridPage(QStringLiteral("t_qrzjy"), QStringLiteral("DBGridEhB"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("XY"), QStringLiteral("院校")),
                      gridColumn(QStringLiteral("ZY"), QStringLiteral("专业")),
                      gridColumn(QStringLiteral("XL"), QStringLiteral("学历")),
                      gridColumn(QStringLiteral("XW"), QStringLiteral("学位")),
                      gridColumn(QStringLiteral("BIYE"), biyeTitle).pick(biye),
                      gridColumn(QStringLiteral("YXXZY"), QStringLiteral("院校系及专业")).hide(),
                      gridColumn(QStringLiteral("XB"), QStringLiteral("系别")).hide(),
                      gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).hide()}),
            gridPage(QStringLiteral("t_zzjy"), QStringLiteral("DBGridEhC"),
                     {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("XY"), QStringLiteral("院校")),
                      gridColumn(QStringLiteral("ZY"), QStringLiteral("专业")),
                      gridColumn(QStringLiteral("XL"), QStringLiteral("学历")),
                      gridColumn(QStringLiteral("XW"), QStringLiteral("学位")),
                      gridColumn(QStringLiteral("BIYE"), biyeTitle).pick(biye),
                      gridColumn(QStringLiteral("YXXJZY"), QStringLiteral("院校系及专业")).hide(),
                      gridColumn(QStringLiteral("XB"), QStringLiteral("系别")).hide(),
                      gridColumn(QStringLiteral("ZYLB"), QStringLiteral("专业类别")).hide()}),
            gridPage(QStringLiteral("t_lspxjxqk"), QStringLiteral("DBGridEhD"),
                     {gridColumn(QStringLiteral("CJPXNF"), QStringLiteral("参加培训年份")),
                      gridColumn(QStringLiteral("PXSJ"), QStringLiteral("培训时间")),
                      gridColumn(QStringLiteral("PXCC"), QStringLiteral("培训层次")),
                      gridColumn(QStringLiteral("PXJXBMC"), QStringLiteral("培训（进修）班名称")),
                      gridColumn(QStringLiteral("PXJXNR"), QStringLiteral("主要培训（进修）内容")),
                      gridColumn(QStringLiteral("PXJXLX"), QStringLiteral("培训类型")),
                      gridColumn(QStringLiteral("PXQD"), QStringLiteral("培训渠道"))}),
            gridPage(QStringLiteral("t_gzjl"), QStringLiteral("DBGridEhE"),
                     {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("SZDWBM"), QStringLiteral("所在单位及部门")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("SZBM"), QStringLiteral("所在部门")).hide(),
                      gridColumn(QStringLiteral("GZGW"), QStringLiteral("工作岗位")).hide(),
                      gridColumn(QStringLiteral("ZZFG"), QStringLiteral("主要职责分工")).hide()}),
            gridPage(QStringLiteral("t_zzrzqk"), QStringLiteral("DBGridEhF"),
                     {gridColumn(QStringLiteral("Name"), QStringLiteral("名称")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("届别")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("职务")),
                      gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))}),
            gridPage(QStringLiteral("t_xszzshttqk"), QStringLiteral("DBGridEhG"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("ZZName"), QStringLiteral("任职学术组织和社会团体名称")),
                      gridColumn(QStringLiteral("ZW"), QStringLiteral("担任职务")),
                      gridColumn(QStringLiteral("BZ"), QStringLiteral("备注"))}),
            gridPage(QStringLiteral("t_zyzg"), QStringLiteral("DBGridEhH"),
                     {gridColumn(QStringLiteral("ZYZG"), QStringLiteral("职业资格")),
                      gridColumn(QStringLiteral("HDSJ"), QStringLiteral("获得时间"))}),
            gridPage(QStringLiteral("t_rychqk"), QStringLiteral("DBGridEhI"),
                     {gridColumn(QStringLiteral("RYCH"), QStringLiteral("荣誉称号（奖励或荣誉名称）")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期（表彰日期）")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("级别")).hide(),
                      gridColumn(QStringLiteral("MC"), QStringLiteral("名次")).hide()}),
            gridPage(QStringLiteral("t_zyjsrzqk"), QStringLiteral("DBGridEhJ"),
                     {gridColumn(QStringLiteral("ZYJSZW"), QStringLiteral("专业技术职务")),
                      gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("PRDW"), QStringLiteral("聘任单位"))}),
            gridPage(QStringLiteral("t_lzlw"), QStringLiteral("DBGridEhK"),
                     {gridColumn(QStringLiteral("RZMC"), QStringLiteral("论著（论文）名称")),
                      gridColumn(QStringLiteral("CBSHKWMC"), QStringLiteral("出版社或刊物名称")),
                      gridColumn(QStringLiteral("CBSJ"), QStringLiteral("出版（发表）时间")),
                      gridColumn(QStringLiteral("HDJX"), QStringLiteral("获得奖项")),
                      gridColumn(QStringLiteral("SMXS"), QStringLiteral("署名顺序")).hide()}),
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
