/*
 * Describes category 2, whose first page is assembled from single fields because the shared
 * personal run would not fit it. Its later pages are largely its own: grids C and D and the
 * production page E are written out here, while the training page comes from the shared builders.
 * A small local helper supplies the amount boxes of page E, and the result is returned as one
 * value made of a row and a layout.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Edit_GDZCZEKeyPress serves the four amount boxes of page E.
FieldDef amount(const QString &label, const QString &column)
{
    // Goes through text(), so the name follows the usual rule: GDZCZE becomes Edit_GDZCZE. The
    // decimal filter is then chained onto the returned field, which keeps the four amounts alike.
    return text(label, column, 0).withFilter(KeyFilter::Decimal);
}

} // namespace

// Category 2: 农村（优秀）实用人才. No former name and no date of starting work on page A.
CategoryDescription ruralPracticalTalents()
{
    // On page E the first-level choice refers to its partner by the literal name ComboBox_JYFX2.
    // That has to equal the name choice() derives from the column JYFX2, so renaming the column
    // means changing both places. The second level starts with an empty item list because its
    // entries depend on the first. ZZGM2, XMYZGM2 and SCYZGM2 have an empty label, each being the
    // second box for the size named just before it or one field earlier. Page D spells out its
    // t_rychqk columns instead of using honoursPage, since here the level JB is visible and MC
    // alone is hidden.
    return {
        .row = {.code = 2,
                .key = u"ncsyrc"_s,
                .menuAction = u"ManageInfo_ncsyrc"_s,
                .menuCaption = u"2.农村（优秀）实用人才"_s,
                .menuHint = u"农村（优秀）实用人才信息表"_s,
                .formCaption = u"农村实用人才"_s,
                .permissionColumn = u"_2_农村实用人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout =
            {
                .basicFields = fieldRuns({
                    {nameField(), sexField(), nationField(), birthPlaceField(), birthDateField(u"出生日期"_s),
                     nativePlaceField(), maritalStatusField(), healthField()},
                    politicalFields(0),
                    {dictionary(u"人才类别"_s, u"RCLB"_s, 40, u"人才类别"_s), educationField(),
                     dictionary(u"地区类型"_s, u"DQLX"_s, 20, u"地区类型"_s),
                     dictionary(u"经济区域类型"_s, u"JJQYLX"_s, 20, u"经济区域类型"_s), highestDegreeField(),
                     dictionary(u"人才培养渠道"_s, u"RCPYQD"_s, 20, u"人才培养渠道"_s),
                     dictionary(u"农民技术职称"_s, u"NMJSZC"_s, 20, u"农民技术职称"_s), text(u"职务"_s, u"ZW"_s, 40),
                     // Edit_JTCYSKeyPress and Edit_JTCYSExit: a count, kept without leading zeros.
                     text(u"家庭成员数"_s, u"JTCYS"_s, 10)
                         .withFilter(KeyFilter::Digits)
                         .withExit(ExitRule::IntegerText),
                     hobbiesField()},
                    homeAddressFields(),
                    {homePhoneField(), overseasTiesField(40), mobileField(), emailField()},
                }),
                .dateChecks = {u"CJDPRQ"_s},
                .pages =
                    {
                        trainingPage(u"B.近五年培训进修情况"_s),
                        grid(u"C.从业简历"_s, u"t_cyjl"_s,
                             {startDateColumn(u"QSRQ"_s), endDateColumn(), gridColumn(u"CSJYHD"_s, u"从事经营活动"_s),
                              gridColumn(u"SCJYGM"_s, u"生产经营规模"_s)}),
                        grid(u"D.获得奖励或荣誉称号情况"_s, u"t_rychqk"_s,
                             {gridColumn(u"RYCH"_s, u"奖励或荣誉名称"_s).pickFrom(u"奖励或荣誉名称"_s),
                              gridColumn(u"JB"_s, u"级别"_s), gridColumn(u"HJRQ"_s, u"获奖日期"_s),
                              gridColumn(u"SYDW"_s, u"授予单位"_s), gridColumn(u"MC"_s, u"名次"_s).hide()}),
                        boxes(u"E.生产经营主要情况"_s, u"t_scjyqk"_s,
                              {// ComboBox_JYFX1Click: the second level lists the dictionary of the chosen first level.
                               choice(u"主要经营方向\n一级"_s, u"JYFX1"_s, 0,
                                      {u"种植业"_s, u"养殖业"_s, u"工业"_s, u"建筑业"_s, u"运输业"_s, u"商饮服务业"_s,
                                       u"其他"_s})
                                   .cascading(u"ComboBox_JYFX2"_s, u"经营方向_"_s),
                               text(u"种植规模"_s, u"ZZGM1"_s, 0), choice(u"二级"_s, u"JYFX2"_s, 0, {}),
                               text(QString(), u"ZZGM2"_s, 0), text(u"畜牧养殖规模"_s, u"XMYZGM1"_s, 0),
                               text(QString(), u"XMYZGM2"_s, 0), text(u"水产养殖规模"_s, u"SCYZGM1"_s, 0),
                               text(QString(), u"SCYZGM2"_s, 0), amount(u"固定资产总额（元）"_s, u"GDZCZE"_s),
                               amount(u"流动资金总额（元）"_s, u"LDZJZE"_s), amount(u"总收入（元）"_s, u"ZSL"_s),
                               amount(u"纯收入（元）"_s, u"CSL"_s),
                               text(u"从事生产经营\n活动的人数"_s, u"SCJYRS"_s, 10),
                               text(u"其中：雇工人数"_s, u"GGRS"_s, 10), text(u"带动农户数"_s, u"NHRS"_s, 10),
                               text(u"带动农民人均收入\n增加额（元）"_s, u"RJSLZJE"_s, 10)}),
                        memo(u"F.主要业绩简述"_s, u"t_yjjs"_s, 1000),
                        memo(u"G.报送意见"_s, u"t_bsyjb"_s, 400),
                    },
            },
    };
}
