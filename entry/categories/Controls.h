#pragma once

#include "entry/CategoryLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// The words a category file is written in. A control is named kind + "_" + column (Edit_XM,
// ComboBox_MZ, DT_CJDPRQ over Edit_TopCJDPRQ), a grid DBGridEh + its tab letter and a memo
// Memo_ + its table less "t_"; where a form breaks that rule, named() and its kin say so.

FieldDef text(const QString &label, const QString &column, int maxLength);
FieldDef choice(const QString &label, const QString &column, int maxLength, const QStringList &items);
FieldDef dictionary(const QString &label, const QString &column, int maxLength, const QString &type);
FieldDef fixedList(const QString &label, const QString &column, const QStringList &items);
FieldDef provinceCity(const QString &label, const QString &column, int provinceMaxLength, int cityMaxLength);
FieldDef date(const QString &label, const QString &column, const QString &message);

// The exceptions to the naming rule.
FieldDef named(FieldDef field, const QString &objectName);
FieldDef withTextBox(FieldDef field, const QString &textName);

// A page after A; caption is the tab's ("B.学习简历"), its letter names the grid.
PageDef grid(const QString &caption, const QString &table, const QList<GridColumn> &columns);
PageDef boxes(const QString &caption, const QString &table, const QList<FieldDef> &fields);
PageDef memo(const QString &caption, const QString &table, int maxLength);
PageDef named(PageDef page, const QString &widgetName);

// The runs of a list one after the other.
QList<FieldDef> fieldRuns(std::initializer_list<QList<FieldDef>> runs);
QList<PageDef> pageRuns(std::initializer_list<QList<PageDef>> runs);
// "RYID IDCARD XM" as a list.
QStringList columnList(const QString &spaced);
