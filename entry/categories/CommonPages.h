#pragma once

#include "entry/CategoryLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

// Sub-record pages that several categories show with the same columns, each under the caption
// the category gives it, and the modifiers a category applies to one of them where its page
// differs in a detail. A modifier naming a column the page lacks notes it in PageDef::unmatched.

GridColumn startDateColumn(const QString &field); // "起始日期"; the start column is QSRQ or QZRQ by table
GridColumn endDateColumn();                       // ZZRQ "终止日期"
QStringList graduationItems();                    // the fixed items of 毕（结、肄）业

// t_xxjl with the dictionary pick lists.
PageDef studyHistoryPage(const QString &caption);
// t_xxjl with free-text columns and the major in ZYLB.
PageDef plainStudyHistoryPage(const QString &caption);
// t_pxjxqk by course name; the content column hidden.
PageDef trainingPage(const QString &caption);
// t_pxjxqk by unit and department; course name and content hidden.
PageDef unitTrainingPage(const QString &caption);
// t_gzjl: dates and unit, then shownColumns of 所在部门 (SZBM), 职务 (ZW), 工作岗位 (GZGW) and
// 主要职责分工 (ZZFG) in that order, then the others hidden.
PageDef workHistoryPage(const QString &caption, const QStringList &shownColumns);
PageDef organisationPostsPage(const QString &caption); // t_zzrzqk
PageDef societiesPage(const QString &caption);         // t_xszzshttqk
// t_rychqk with pick lists; level and rank hidden.
PageDef honoursPage(const QString &caption, const QString &nameTitle, const QString &dateTitle);
// t_kycghjqk.
PageDef researchAwardsPage(const QString &caption, const QString &projectTitle);
PageDef achievementsPage(const QString &caption);        // t_zyjscg
PageDef professionalPostsPage(const QString &caption);   // t_zyjsrzqk
PageDef administrativePostsPage(const QString &caption); // t_xzrzqk
PageDef publicationsPage(const QString &caption);        // t_lzlw: name, order, publisher, date
PageDef familyPage(const QString &caption);              // t_jtcyqk; the post column hidden
// The sub-record pages shared by the skilled, social-work, culture and tourism talents (5, 8, 9, 10).
QList<PageDef> skilledTalentPages();

PageDef showing(PageDef page, const QStringList &fields);
PageDef hiding(PageDef page, const QStringList &fields);
PageDef retitled(PageDef page, const QString &field, const QString &title);
PageDef picking(PageDef page, const QString &field, const QString &dictionary);
PageDef withoutPickLists(PageDef page);
PageDef withColumn(PageDef page, const GridColumn &column);
// The same columns in the order of fields, which must name every one of them.
PageDef reordered(PageDef page, const QStringList &fields);
