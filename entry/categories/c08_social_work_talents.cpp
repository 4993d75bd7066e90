/*
 * Builds the description of category 8 and the form that categories 9 and 10 reuse.
 * socialWorkForm() joins shared field runs with date checks and pages, and takes only the
 * occupation field from its caller. A change to the form therefore reaches all three categories.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

CategoryLayout socialWorkForm(const FieldDef &occupation)
{
    // dateChecks repeats column names that the field runs set, such as DJRQ and PYRQ from
    // skillFields(), so a renamed or removed date field has to be followed up there by hand.
    return {
        .basicFields = fieldRuns({
            personalFields(NameOrder::SexThenFormerName),
            politicalFields(20),
            {workStartField(u"参加工作时间格式不正确！"_s), onDutyField(20), educationField(), highestDegreeField(),
             languagesField()},
            workUnitFields(),
            {occupation},
            skillFields(),
            {householdField(), overseasTiesField(20), text(u"技能专长"_s, u"JNZC"_s, 40)},
            contactFields(u"单位住址及邮政编码"_s),
            flexibleIntroductionFields(u"Edit_TopYJRQ"_s, u"柔性引进时间格式不正确！"_s),
        }),
        .dateChecks = {u"CJDPRQ"_s, u"DJRQ"_s, u"PYRQ"_s, u"YJRQ"_s, u"CJGZRQ"_s},
        .pages = skilledTalentPages(),
    };
}

// Category 8: 高层次社会工作人才. Categories 9 and 10 show the same form.
CategoryDescription socialWorkTalents()
{
    // The free occupationText() field sets this form apart from category 10, which passes
    // occupationChoices().
    return {
        .row = {.code = 8,
                .key = u"gccshgzrc"_s,
                .menuAction = u"ManageInfo_gccshgzrc"_s,
                .menuCaption = u"8.高层次社会工作人才"_s,
                .menuHint = u"高层次社会工作人才信息表"_s,
                .formCaption = u"高层次社会工作人才"_s,
                .permissionColumn = u"_8_高层次社会工作人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout = socialWorkForm(occupationText()),
    };
}
