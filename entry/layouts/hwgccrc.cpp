/*
 * Describes a form close to that of category 3, with the same academician, registered unit,
 * overseas return and residence blocks, but with its own subject and qualification fields and
 * plainer pages. Study history, training and honours use free-text or shortened variants of the
 * shared pages. The object is built on the first call and kept for the rest of the run.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 6: 海外高层次人才.
const CategoryLayout &hwgccrcLayout()
{
    static const CategoryLayout layout = [] {
        CategoryLayout l;
        l.code = 6;
        // 所学专业 is a free-text field although its control is named ComboBox_SXZY, and it is stored
        // in ZY. The field kind follows from textField, not from the control name.
        l.basicFields = fieldRuns({
            personalFields(NameOrder::SexThenFormerName),
            politicalFields(20),
            {educationField(), highestDegreeField(), languagesField(),
             workStartField(QStringLiteral("参加工作日期格式不正确！")),
             textField(QStringLiteral("所学专业"), QStringLiteral("ComboBox_SXZY"), QStringLiteral("ZY"), 100),
             onDutyField(20),
             dictionaryField(QStringLiteral("从事专业"), QStringLiteral("ComboBox_CSZY"), QStringLiteral("CSZY"), 40,
                             QStringLiteral("从事专业")),
             textField(QStringLiteral("职业资格、职称"), QStringLiteral("Edit_ZYZGZC"), QStringLiteral("ZYZGZC"), 100),
             textField(QStringLiteral("工作单位\n（全称）"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"), 100)},
            registeredUnitFields(QStringLiteral("Edit_DWLSBM")),
            {householdField(), overseasTiesField(40)},
            academicianFields(),
            {hobbiesField()},
            contactFields(QStringLiteral("单位住址及邮政编码")),
            flexibleIntroductionFields(QStringLiteral("Edit_TopYJRQ"), QStringLiteral("引进日期格式不正确！")),
            {overseasReturnField()},
            residenceFields(QStringLiteral("取得中国\"永久居留权\"日期及国籍"), QStringLiteral("Edit_TopJLQRQ"),
                            QStringLiteral("取得中国\"永久居留权\"日期 格式不正确！")),
        });
        // The names are columns of date fields from the shared blocks, the same seven as in
        // category 3 in another order.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("CJGZRQ"), QStringLiteral("DXRQ1"),
                        QStringLiteral("DXRQ2"),  QStringLiteral("YJRQ"),   QStringLiteral("LXGGRQ"),
                        QStringLiteral("JLQRQ")};

        // Nested modifiers work from the inside out: familyPage gives the grid, retitled() renames
        // GZDW to 工作单位, and showing() then reveals the post column GZZW. Both address a column by
        // its field name, so the new title does not affect the second step. The work history comes
        // before training here, unlike in category 3, and the grid names follow that order.
        l.pages = {
            plainStudyHistoryPage(QStringLiteral("DBGridEhB")),
            workHistoryPage(QStringLiteral("DBGridEhC"), {QStringLiteral("ZW")}),
            unitTrainingPage(QStringLiteral("DBGridEhD")),
            organisationPostsPage(QStringLiteral("DBGridEhE")),
            societiesPage(QStringLiteral("DBGridEhF")),
            professionalPostsPage(QStringLiteral("DBGridEhG")),
            administrativePostsPage(QStringLiteral("DBGridEhH")),
            withoutPickLists(
                honoursPage(QStringLiteral("DBGridEhI"), QStringLiteral("荣誉称号"), QStringLiteral("表彰日期"))),
            researchAwardsPage(QStringLiteral("DBGridEhJ"), QStringLiteral("项目名称")),
            publicationsPage(QStringLiteral("DBGridEhK")),
            showing(
                retitled(familyPage(QStringLiteral("DBGridEhL")), QStringLiteral("GZDW"), QStringLiteral("工作单位")),
                {QStringLiteral("GZZW")}),
        };
        // Must stay below the assignment to pages, since that replaces what the list held before.
        l.pages += memoPages(2000);
        return l;
    }();
    return layout;
}
