/*
 * Describes the form of a category that adds academician, registered unit, overseas return and
 * residence blocks to the common personal and contact fields. The basic fields, the date columns
 * to check and the pages are filled into one object on the first call, which then serves all later
 * calls. Most blocks come from helpers that take a caption, control name or message where the
 * forms differ.
 */
#include "entry/CategoryLayout.h"

#include "entry/layouts/CommonFields.h"
#include "entry/layouts/CommonPages.h"
#include "entry/layouts/Layouts.h"

// Category 3: 高层次专业技术人才.
const CategoryLayout &gjzyjsrcLayout()
{
    static const CategoryLayout layout = [] {
        // The line break inside the quoted words only shapes the caption. The error message passed
        // to residenceFields is a separate text without the break.
        const QString residence = QStringLiteral("取得中国\"永久居留\n权\"日期及国籍");

        CategoryLayout l;
        l.code = 3;
        // Helpers take the control name as an argument because it varies by form: the introduction
        // date uses Edit_TopRXYJRQ here but Edit_TopYJRQ in categories 5, 6 and 8. The name has to
        // be the one this form uses, so a call copied from another category needs its arguments
        // checked.
        l.basicFields = fieldRuns({
            personalFields(NameOrder::FormerNameThenSex),
            politicalFields(0),
            {educationField(), highestDegreeField(), languagesField(),
             workStartField(QStringLiteral("参加工作日期格式不正确！")),
             dictionaryField(QStringLiteral("专业领域"), QStringLiteral("ComboBox_ZYLY"), QStringLiteral("ZYLY"), 20,
                             QStringLiteral("专业领域")),
             onDutyField(20),
             dictionaryField(QStringLiteral("从事专业"), QStringLiteral("ComboBox_CSZY"), QStringLiteral("CSZY"), 40,
                             QStringLiteral("从事专业")),
             textField(QStringLiteral("专业技术职务"), QStringLiteral("Edit_ZYJSZW"), QStringLiteral("ZYJSZW"), 100),
             textField(QStringLiteral("工作单位及\n部门（全称）"), QStringLiteral("Edit_GZDW"), QStringLiteral("GZDW"),
                       100)},
            registeredUnitFields(QStringLiteral("Edit_DWSSBM")),
            {householdField(), overseasTiesField(40)},
            academicianFields(),
            {hobbiesField()},
            contactFields(QStringLiteral("单位住址及邮政编码")),
            flexibleIntroductionFields(QStringLiteral("Edit_TopRXYJRQ"), QStringLiteral("引进日期格式不正确！")),
            {overseasReturnField()},
            residenceFields(residence, QStringLiteral("Edit_TopGJRQ"),
                            QStringLiteral("取得中国\"永久居留权\"日期 格式不正确！")),
        });
        // Listed by column. The dates belong to fields made inside shared helpers, so their names
        // do not appear in the list above and have to be kept in step with those helpers.
        l.dateChecks = {QStringLiteral("CJDPRQ"), QStringLiteral("DXRQ1"),  QStringLiteral("DXRQ2"),
                        QStringLiteral("YJRQ"),   QStringLiteral("LXGGRQ"), QStringLiteral("JLQRQ"),
                        QStringLiteral("CJGZRQ")};

        // researchAwardsPage and honoursPage receive their titles here because the wording differs
        // between categories, while the columns stay the same. In t_zjqk the year is typed freely
        // and the expert class is chosen from the dictionary 专家类别.
        l.pages = {
            studyHistoryPage(QStringLiteral("DBGridEhB")),
            trainingPage(QStringLiteral("DBGridEhC")),
            workHistoryPage(QStringLiteral("DBGridEhD"), {QStringLiteral("ZW")}),
            organisationPostsPage(QStringLiteral("DBGridEhE")),
            societiesPage(QStringLiteral("DBGridEhF")),
            researchAwardsPage(QStringLiteral("DBGridEhG"), QStringLiteral("课题或项目名称")),
            honoursPage(QStringLiteral("DBGridEhH"), QStringLiteral("荣誉称号（奖励或荣誉名称）"),
                        QStringLiteral("获奖日期（表彰日期）")),
            professionalPostsPage(QStringLiteral("DBGridEhI")),
            administrativePostsPage(QStringLiteral("DBGridEhJ")),
            gridPage(
                QStringLiteral("t_zjqk"), QStringLiteral("DBGridEhK"),
                {gridColumn(QStringLiteral("RXNF"), QStringLiteral("入选年份")),
                 gridColumn(QStringLiteral("ZJLB"), QStringLiteral("专家类别")).pickFrom(QStringLiteral("专家类别"))}),
            publicationsPage(QStringLiteral("DBGridEhL")),
            familyPage(QStringLiteral("DBGridEhM")),
        };
        // Added after the assignment, which would otherwise discard the memo pages; they end up
        // behind the family page.
        l.pages += memoPages(1000);
        return l;
    }();
    return layout;
}
