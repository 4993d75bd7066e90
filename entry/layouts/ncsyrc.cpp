#include "entry/CategoryLayout.h"

#include "entry/layouts/Layouts.h"

// Category 2: 农村（优秀）实用人才. No former name and no date of starting work on page A.
const CategoryLayout &ncsyrcLayout()
{
    static const CategoryLayout layout = [] {
        const QString qsrq = QStringLiteral("起始日期");
        const QString zzrq = QStringLiteral("终止日期");
        const QStringList sexes = {QStringLiteral("男"), QStringLiteral("女")};

        CategoryLayout l;
        l.code = 2;
        l.basicFields = {
            textField(QStringLiteral("姓名"), QStringLiteral("Edit_XM"), QStringLiteral("XM"), 20)
                .withFilter(KeyFilter::NoDigits),
            choiceField(QStringLiteral("性别"), QStringLiteral("ComboBox_XB"), QStringLiteral("XB"), 1, sexes),
            dictionaryField(QStringLiteral("民族"), QStringLiteral("ComboBox_MZ"), QStringLiteral("MZ"), 20,
                            QStringLiteral("民族")),
            provinceCityField(QStringLiteral("出生地"), QStringLiteral("ComboBox_CSD"), QStringLiteral("CSD"), 10, 35),
            birthDateField(QStringLiteral("出生日期")),
            provinceCityField(QStringLiteral("籍贯"), QStringLiteral("ComboBox_JG"), QStringLiteral("JG"), 10, 35),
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
            dictionaryField(QStringLiteral("人才类别"), QStringLiteral("ComboBox_RCLB"), QStringLiteral("RCLB"), 40,
                            QStringLiteral("人才类别")),
            dictionaryField(QStringLiteral("文化程度"), QStringLiteral("ComboBox_WHCD"), QStringLiteral("WHCD"), 20,
                            QStringLiteral("文化程度")),
            dictionaryField(QStringLiteral("地区类型"), QStringLiteral("ComboBox_DQLX"), QStringLiteral("DQLX"), 20,
                            QStringLiteral("地区类型")),
            dictionaryField(QStringLiteral("经济区域类型"), QStringLiteral("ComboBox_JJQYLX"), QStringLiteral("JJQYLX"),
                            20, QStringLiteral("经济区域类型")),
            dictionaryField(QStringLiteral("最高学位"), QStringLiteral("ComboBox_ZGXW"), QStringLiteral("ZGXW"), 20,
                            QStringLiteral("最高学位")),
            dictionaryField(QStringLiteral("人才培养渠道"), QStringLiteral("ComboBox_RCPYQD"), QStringLiteral("RCPYQD"),
                            20, QStringLiteral("人才培养渠道")),
            dictionaryField(QStringLiteral("农民技术职称"), QStringLiteral("ComboBox_NMJSZC"), QStringLiteral("NMJSZC"),
                            20, QStringLiteral("农民技术职称")),
            textField(QStringLiteral("职务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
            // Edit_JTCYSKeyPress and Edit_JTCYSExit: a count, kept without leading zeros.
            textField(QStringLiteral("家庭成员数"), QStringLiteral("Edit_JTCYS"), QStringLiteral("JTCYS"), 10)
                .withFilter(KeyFilter::Digits)
                .withExit(ExitRule::IntegerText),
            textField(QStringLiteral("专长及业余爱好"), QStringLiteral("Edit_ZCYYAH"), QStringLiteral("ZCYYAH"), 200),
            textField(QStringLiteral("家庭住址及邮政编码"), QStringLiteral("Edit_JTZZ"), QStringLiteral("JTZZ"), 100),
            textField(QStringLiteral("家庭住址及邮政编码"), QStringLiteral("Edit_JTYZBM"), QStringLiteral("JTYZBM"), 6)
                .beside(),
            textField(QStringLiteral("住宅电话"), QStringLiteral("Edit_ZZDH"), QStringLiteral("ZZDH"), 20),
            dictionaryField(QStringLiteral("港澳台侨情况说明"), QStringLiteral("ComboBox_GHTQQK"),
                            QStringLiteral("GHTQQK"), 40, QStringLiteral("港澳台侨情况说明")),
            textField(QStringLiteral("手机号码"), QStringLiteral("Edit_SJHM"), QStringLiteral("SJHM"), 15),
            textField(QStringLiteral("E-mail地址"), QStringLiteral("Edit_EMAIL"), QStringLiteral("EMAIL"), 50),
        };
        l.dateChecks = {QStringLiteral("CJDPRQ")};

        // Edit_GDZCZEKeyPress serves the four amount boxes of page E.
        auto amount = [](const QString &label, const QString &name, const QString &column) {
            return textField(label, name, column, 0).withFilter(KeyFilter::Decimal);
        };
        l.pages = {
            gridPage(QStringLiteral("t_pxjxqk"), QStringLiteral("DBGridEhB"),
                     {gridColumn(QStringLiteral("QZRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("PXBMC"), QStringLiteral("培训班（进修）名称")),
                      gridColumn(QStringLiteral("ZBDW"), QStringLiteral("主办单位")),
                      gridColumn(QStringLiteral("PXBLB"), QStringLiteral("培训班类别"))
                          .pickFrom(QStringLiteral("培训班类别")),
                      gridColumn(QStringLiteral("PXNR"), QStringLiteral("主要培训进修内容")).hide()}),
            gridPage(QStringLiteral("t_cyjl"), QStringLiteral("DBGridEhC"),
                     {gridColumn(QStringLiteral("QSRQ"), qsrq), gridColumn(QStringLiteral("ZZRQ"), zzrq),
                      gridColumn(QStringLiteral("CSJYHD"), QStringLiteral("从事经营活动")),
                      gridColumn(QStringLiteral("SCJYGM"), QStringLiteral("生产经营规模"))}),
            gridPage(QStringLiteral("t_rychqk"), QStringLiteral("DBGridEhD"),
                     {gridColumn(QStringLiteral("RYCH"), QStringLiteral("奖励或荣誉名称"))
                          .pickFrom(QStringLiteral("奖励或荣誉名称")),
                      gridColumn(QStringLiteral("JB"), QStringLiteral("级别")),
                      gridColumn(QStringLiteral("HJRQ"), QStringLiteral("获奖日期")),
                      gridColumn(QStringLiteral("SYDW"), QStringLiteral("授予单位")),
                      gridColumn(QStringLiteral("MC"), QStringLiteral("名次")).hide()}),
            boxesPage(
                QStringLiteral("t_scjyqk"),
                {// ComboBox_JYFX1Click: the second level lists the dictionary of the chosen first level.
                 choiceField(QStringLiteral("主要经营方向\n一级"), QStringLiteral("ComboBox_JYFX1"),
                             QStringLiteral("JYFX1"), 0,
                             {QStringLiteral("种植业"), QStringLiteral("养殖业"), QStringLiteral("工业"),
                              QStringLiteral("建筑业"), QStringLiteral("运输业"), QStringLiteral("商饮服务业"),
                              QStringLiteral("其他")})
                     .cascading(QStringLiteral("ComboBox_JYFX2"), QStringLiteral("经营方向_")),
                 textField(QStringLiteral("种植规模"), QStringLiteral("Edit_ZZGM1"), QStringLiteral("ZZGM1"), 0),
                 choiceField(QStringLiteral("二级"), QStringLiteral("ComboBox_JYFX2"), QStringLiteral("JYFX2"), 0, {}),
                 textField(QString(), QStringLiteral("Edit_ZZGM2"), QStringLiteral("ZZGM2"), 0),
                 textField(QStringLiteral("畜牧养殖规模"), QStringLiteral("Edit_XMYZGM1"), QStringLiteral("XMYZGM1"),
                           0),
                 textField(QString(), QStringLiteral("Edit_XMYZGM2"), QStringLiteral("XMYZGM2"), 0),
                 textField(QStringLiteral("水产养殖规模"), QStringLiteral("Edit_SCYZGM1"), QStringLiteral("SCYZGM1"),
                           0),
                 textField(QString(), QStringLiteral("Edit_SCYZGM2"), QStringLiteral("SCYZGM2"), 0),
                 amount(QStringLiteral("固定资产总额（元）"), QStringLiteral("Edit_GDZCZE"), QStringLiteral("GDZCZE")),
                 amount(QStringLiteral("流动资金总额（元）"), QStringLiteral("Edit_LDZJZE"), QStringLiteral("LDZJZE")),
                 amount(QStringLiteral("总收入（元）"), QStringLiteral("Edit_ZSL"), QStringLiteral("ZSL")),
                 amount(QStringLiteral("纯收入（元）"), QStringLiteral("Edit_CSL"), QStringLiteral("CSL")),
                 textField(QStringLiteral("从事生产经营\n活动的人数"), QStringLiteral("Edit_SCJYRS"),
                           QStringLiteral("SCJYRS"), 10),
                 textField(QStringLiteral("其中：雇工人数"), QStringLiteral("Edit_GGRS"), QStringLiteral("GGRS"), 10),
                 textField(QStringLiteral("带动农户数"), QStringLiteral("Edit_NHRS"), QStringLiteral("NHRS"), 10),
                 textField(QStringLiteral("带动农民人均收入\n增加额（元）"), QStringLiteral("Edit_RJSLZJE"),
                           QStringLiteral("RJSLZJE"), 10)}),
            memoPage(QStringLiteral("t_yjjs"), QStringLiteral("Memo_yjjs"), 1000),
            memoPage(QStringLiteral("t_bsyjb"), QStringLiteral("Memo_bsyjb"), 400),
        };
        return l;
    }();
    return layout;
}
