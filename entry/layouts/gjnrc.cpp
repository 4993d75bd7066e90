/*
 * Describes a form that matches the one gccshgzrcLayoutFor builds with occupation choices, except
 * for the code, the order of former name and sex, and the argument of politicalFields, 0 here
 * instead of 20. The two are written out separately, so a change meant for both has to be made in
 * both places.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 5: 高技能人才.
const CategoryLayout &gjnrcLayout()
{
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 5;
        l.basicFields = fieldRuns({
            personalFields(NameOrder::FormerNameThenSex),
            politicalFields(0),
            {workStartField(QStringLiteral("参加工作时间格式不正确！")), onDutyField(20), educationField(),
             highestDegreeField(), languagesField()},
            workUnitFields(),
            {dictionaryField(QStringLiteral("从事职业\n（工种）"), QStringLiteral("ComboBox_CSGZ"),
                             QStringLiteral("CSGZ"), 40, QStringLiteral("从事职业（工种）"))},
            skillFields(),
            {householdField(), overseasTiesField(20),
             textField(QStringLiteral("技能专长"), QStringLiteral("Edit_JNZC"), QStringLiteral("JNZC"), 40)},
            contactFields(QStringLiteral("单位住址及邮政编码")),
            flexibleIntroductionFields(QStringLiteral("Edit_TopYJRQ"), QStringLiteral("柔性引进时间格式不正确！")),
        });
        // Column names of date fields that the shared helpers above create; removing one of those
        // helpers means removing its dates here.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("DJRQ"), QStringLiteral("PYRQ"),
                        QStringLiteral("YJRQ"), QStringLiteral("CJGZRQ")};

        // The whole page list is shared with categories 8, 9 and 10, memo pages included or not as
        // skilledTalentPages decides.
        l.pages = skilledTalentPages();
        return l;
    }();
    return layout;
}
