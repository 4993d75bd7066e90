#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// How a sub-record tab shows its table: an editable grid, one record through bound boxes,
// or one memo bound to CONTENT.
enum class TabKind { Grid, SingleRow, Memo };

struct CategoryTab {
    QChar letter;    // 'B', 'C', ... in page order; the dataset is ADOQuery<letter>
    QString caption; // as shown on the tab, letter included ("B.学习简历")
    QString table;   // the sub-record table behind the tab
    TabKind kind = TabKind::Grid;
};

// One row of the category catalogue, made from the category's file under entry/categories/.
// Codes 12-14 are menu entries only: no form, no permission column, no tabs and no lists.
struct CategoryDef {
    int code = 0;                  // RCLX
    QString key;                   // "fgyzrc"; empty for 12-14
    QString formClass;             // "TFormManageInfo_" + key; empty for 12-14
    QString menuAction;            // objectName of the menu QAction ("ManageInfo_fgyz"); empty for 12 and 13
    QString menuCaption;           // "1.非公有制经济组织高层次经营管理人才"
    QString menuHint;              // tooltip of the menu entry
    QString formCaption;           // window caption; empty for 12-14
    QString title;                 // the blue title label of the tool bar; empty for 12-14
    QString permissionColumn;      // boolean column of yhxx granting the category; empty for 12-14
    QList<CategoryTab> tabs;       // tabs B onwards, from the pages; tab A ("A.基本情况", t_jbqk) is implied
    QStringList deleteList;        // tables cleared (by IDCARD and RCLX) when the person is deleted
    QStringList idCardList;        // tables whose IDCARD follows a change of the person's number
    QStringList writeList;         // t_jbqk columns of the insert, in order, RYID first
    bool updateWritesRclx = false; // the update sets RCLX again (1-10) or leaves it (11)
    bool writesZt = false;         // ZT is in the write list and written 0 (1-5, 8-10)

    bool hasForm() const { return !key.isEmpty(); }
    // The columns of the update: the write list less RYID, and less RCLX where the update keeps it.
    QStringList updateList() const;
};

// All fourteen rows, codes 1 to 14 in menu order.
const QList<CategoryDef> &categoryCatalogue();
// nullptr for a code outside 1-14.
const CategoryDef *findCategory(int rclx);
// The 83 columns that categories 1-5 and 8-10 insert.
const QStringList &sharedWriteList();
