#pragma once

#include "entry/CategoryLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

// Sub-record pages that several categories show with the same columns, and the modifiers a
// category applies to one of them where its page differs in a detail.

GridColumn startDateColumn(const QString &field); // "起始日期"; the start column is QSRQ or QZRQ by table
GridColumn endDateColumn();                       // ZZRQ "终止日期"
QStringList graduationItems();                    // the fixed items of 毕（结、肄）业

// t_xxjl with the dictionary pick lists.
PageDef studyHistoryPage(const QString &gridName);
// t_xxjl with free-text columns and the major in ZYLB.
PageDef plainStudyHistoryPage(const QString &gridName);
// t_pxjxqk by course name; the content column hidden.
PageDef trainingPage(const QString &gridName);
// t_pxjxqk by unit and department; course name and content hidden.
PageDef unitTrainingPage(const QString &gridName);
// t_gzjl: dates and unit, then shownColumns of 所在部门 (SZBM), 职务 (ZW), 工作岗位 (GZGW) and
// 主要职责分工 (ZZFG) in that order, then the others hidden.
PageDef workHistoryPage(const QString &gridName, const QStringList &shownColumns);
PageDef organisationPostsPage(const QString &gridName); // t_zzrzqk
PageDef societiesPage(const QString &gridName);         // t_xszzshttqk
// t_rychqk with pick lists; level and rank hidden.
PageDef honoursPage(const QString &gridName, const QString &nameTitle, const QString &dateTitle);
// t_kycghjqk.
PageDef researchAwardsPage(const QString &gridName, const QString &projectTitle);
PageDef achievementsPage(const QString &gridName);        // t_zyjscg
PageDef professionalPostsPage(const QString &gridName);   // t_zyjsrzqk
PageDef administrativePostsPage(const QString &gridName); // t_xzrzqk
PageDef publicationsPage(const QString &gridName);        // t_lzlw: name, order, publisher, date
PageDef familyPage(const QString &gridName);              // t_jtcyqk; the post column hidden
// t_yjjs and t_bsyjb (400).
QList<PageDef> memoPages(int achievementsMaxLength);
// The sub-record pages shared by the skilled, social-work, culture and tourism talents (5, 8, 9, 10).
QList<PageDef> skilledTalentPages();

PageDef showing(PageDef page, const QStringList &fields);
PageDef hiding(PageDef page, const QStringList &fields);
PageDef retitled(PageDef page, const QString &field, const QString &title);
PageDef picking(PageDef page, const QString &field, const QString &dictionary);
PageDef withoutPickLists(PageDef page);
PageDef withColumn(PageDef page, const GridColumn &column);
// The same columns in the order of fields, which names every one of them.
PageDef reordered(PageDef page, const QStringList &fields);
