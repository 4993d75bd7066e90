/*
 * Builds one form for several categories from a code and a switch for the occupation field.
 * gccshgzrcLayout keeps the result for code 8, and the layout functions of categories 9 and 10
 * call the same builder with their own code, so a change here reaches all three.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

CategoryLayout gccshgzrcLayoutFor(int code, bool occupationChoices)
{
    // The caption holds a line break for display. The dictionary name below is spelled without it,
    // so the caption cannot double as the dictionary key.
    const QString occupation = QStringLiteral("从事职业\n（工种）");

    CategoryLayout l;
    l.code = code;
    // Both variants of the occupation field use the control ComboBox_CSGZ, the column CSGZ and the
    // length 40. The switch therefore changes how a value is entered, not where it is stored.
    l.basicFields = fieldRuns({
        personalFields(NameOrder::SexThenFormerName),
        politicalFields(20),
        {workStartField(QStringLiteral("参加工作时间格式不正确！")), onDutyField(20), educationField(),
         highestDegreeField(), languagesField()},
        workUnitFields(),
        {occupationChoices ? dictionaryField(occupation, QStringLiteral("ComboBox_CSGZ"), QStringLiteral("CSGZ"), 40,
                                             QStringLiteral("从事职业（工种）"))
                           : textField(occupation, QStringLiteral("ComboBox_CSGZ"), QStringLiteral("CSGZ"), 40)},
        skillFields(),
        {householdField(), overseasTiesField(20),
         textField(QStringLiteral("技能专长"), QStringLiteral("Edit_JNZC"), QStringLiteral("JNZC"), 40)},
        contactFields(QStringLiteral("单位住址及邮政编码")),
        flexibleIntroductionFields(QStringLiteral("Edit_TopYJRQ"), QStringLiteral("柔性引进时间格式不正确！")),
    });
    l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("DJRQ"), QStringLiteral("PYRQ"), QStringLiteral("YJRQ"),
                    QStringLiteral("CJGZRQ")};

    l.pages = skilledTalentPages();
    return l;
}

// Category 8: 高层次社会工作人才.
const CategoryLayout &gccshgzrcLayout()
{
    // The builder returns a new object by value; the static keeps one copy, so the returned
    // reference stays valid.
    static const CategoryLayout layout = gccshgzrcLayoutFor(8, false);
    return layout;
}
