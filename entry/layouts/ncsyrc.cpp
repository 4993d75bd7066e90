/*
 * Builds the description of one category's form the first time it is asked for and hands the same
 * constant object to each caller. The basic fields are listed as runs, the pages as a list that
 * starts with training, goes on with two grids and a page of boxes, and gets the memo pages at its
 * end. Fields and pages that come from the shared helpers are only called here with this
 * category's arguments, so a change to a helper's result shows in this form too. Fields refer to
 * each other and to checks by name strings, which the compiler cannot match.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 2: 农村（优秀）实用人才. No former name and no date of starting work on page A.
const CategoryLayout &ncsyrcLayout()
{
    // The lambda is called on the spot, and the language runs a local static's initialiser once,
    // even when several threads make the first call together. The object can be filled step by
    // step and is still const afterwards, and the returned reference stays good until the
    // program's statics are destroyed.
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 2;
        // Runs let whole groups returned by a helper, such as politicalFields and
        // homeAddressFields, stand between lists of single fields. Keep a new field in the run
        // where it belongs in the sequence, since its place is given by this order and by nothing
        // else.
        l.basicFields = fieldRuns({
            {nameField(), sexField(), nationField(), birthPlaceField(), birthDateField(QStringLiteral("出生日期")),
             nativePlaceField(), maritalStatusField(), healthField()},
            politicalFields(0),
            {dictionaryField(QStringLiteral("人才类别"), QStringLiteral("ComboBox_RCLB"), QStringLiteral("RCLB"), 40,
                             QStringLiteral("人才类别")),
             educationField(),
             dictionaryField(QStringLiteral("地区类型"), QStringLiteral("ComboBox_DQLX"), QStringLiteral("DQLX"), 20,
                             QStringLiteral("地区类型")),
             dictionaryField(QStringLiteral("经济区域类型"), QStringLiteral("ComboBox_JJQYLX"),
                             QStringLiteral("JJQYLX"), 20, QStringLiteral("经济区域类型")),
             highestDegreeField(),
             dictionaryField(QStringLiteral("人才培养渠道"), QStringLiteral("ComboBox_RCPYQD"),
                             QStringLiteral("RCPYQD"), 20, QStringLiteral("人才培养渠道")),
             dictionaryField(QStringLiteral("农民技术职称"), QStringLiteral("ComboBox_NMJSZC"),
                             QStringLiteral("NMJSZC"), 20, QStringLiteral("农民技术职称")),
             textField(QStringLiteral("职务"), QStringLiteral("Edit_ZW"), QStringLiteral("ZW"), 40),
             // Edit_JTCYSKeyPress and Edit_JTCYSExit: a count, kept without leading zeros.
             textField(QStringLiteral("家庭成员数"), QStringLiteral("Edit_JTCYS"), QStringLiteral("JTCYS"), 10)
                 .withFilter(KeyFilter::Digits)
                 .withExit(ExitRule::IntegerText),
             hobbiesField()},
            homeAddressFields(),
            {homePhoneField(), overseasTiesField(40), mobileField(), emailField()},
        });
        // The check finds its column by this string alone. None of the fields written out in this
        // function has that column, so renaming it elsewhere gives no compile error here.
        l.dateChecks = {QStringLiteral("CJDPRQ")};

        // Edit_GDZCZEKeyPress serves the four amount boxes of page E.
        auto amount = [](const QString &label, const QString &name, const QString &column) {
            // Label, box name and column are what differs between the callers; the filter and the
            // last argument are fixed here so that GDZCZE, LDZJZE, ZSL and CSL stay alike.
            return textField(label, name, column, 0).withFilter(KeyFilter::Decimal);
        };
        // Order matters inside the pages as well. On the boxes page, ComboBox_JYFX1 names
        // ComboBox_JYFX2 as its second level, so that string must equal the box name given to the
        // JYFX2 field, whose own choice list is empty because its entries depend on the first
        // level. Boxes with an empty label, such as Edit_XMYZGM2, have no caption of their own and
        // are understood from their neighbours, so moving one alone loses its meaning.
        l.pages = {
            trainingPage(QStringLiteral("DBGridEhB")),
            gridPage(QStringLiteral("t_cyjl"), QStringLiteral("DBGridEhC"),
                     {startDateColumn(QStringLiteral("QSRQ")), endDateColumn(),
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
        };
        // This has to follow the assignment above, which replaces the whole list and would drop
        // memo pages added earlier.
        l.pages += memoPages(1000);
        return l;
    }();
    return layout;
}
