/*
 * Describes category 5 almost wholly from shared parts. Page A strings together the runs for
 * person, work unit, skills and contacts, with a few fields of its own between them, and the later
 * pages come from a single call.
 */
#include "entry/categories/Categories.h"
#include "entry/categories/CommonFields.h"
#include "entry/categories/CommonPages.h"
#include "entry/categories/Controls.h"

using namespace Qt::Literals::StringLiterals;

// Category 5: 高技能人才.
CategoryDescription highlySkilledTalents()
{
    // skilledTalentPages() also serves categories 8, 9 and 10, so a change inside it reaches them
    // too. A page meant for this category alone belongs here, for example joined on with pageRuns.
    return {
        .row = {.code = 5,
                .key = u"gjnrc"_s,
                .menuAction = u"ManageInfo_gjnrc"_s,
                .menuCaption = u"5.高技能人才"_s,
                .menuHint = u"高技能人才信息表"_s,
                .formCaption = u"高技能人才"_s,
                .permissionColumn = u"_5_高技能人才"_s,
                .writeList = sharedWriteList(),
                .updateWritesRclx = true,
                .writesZt = true},
        .layout =
            {
                .basicFields = fieldRuns({
                    personalFields(NameOrder::FormerNameThenSex),
                    politicalFields(0),
                    {workStartField(u"参加工作时间格式不正确！"_s), onDutyField(20), educationField(),
                     highestDegreeField(), languagesField()},
                    workUnitFields(),
                    {occupationChoices()},
                    skillFields(),
                    {householdField(), overseasTiesField(20), text(u"技能专长"_s, u"JNZC"_s, 40)},
                    contactFields(u"单位住址及邮政编码"_s),
                    flexibleIntroductionFields(u"Edit_TopYJRQ"_s, u"柔性引进时间格式不正确！"_s),
                }),
                .dateChecks = {u"CJDPRQ"_s, u"DJRQ"_s, u"PYRQ"_s, u"YJRQ"_s, u"CJGZRQ"_s},
                .pages = skilledTalentPages(),
            },
    };
}
