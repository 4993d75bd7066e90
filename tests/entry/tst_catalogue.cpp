/*
 * Checks the category catalogue in three ways: against values written out here, against its own
 * rules of order and naming, and against the store's schema. Data functions feed one row per
 * category to their test, so a failure names the category's code. The remaining tests walk the
 * whole catalogue themselves, skipping categories without a form where form data is examined. All
 * the tests only read, and they share no state, so their order does not matter.
 */
#include "entry/CategoryCatalogue.h"

#include "store/Schema.h"

#include <QSet>
#include <QtTest>

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void orderAndLookup();
    void tabsAndLists();
    void writeLists_data();
    void writeLists();
    void namesExistInSchema();
};

// Spells out the expected row for the codes 1 to 14. The captions are separate columns because
// they differ: code 10 says 旅游人才 in the menu and the title but 旅游服务人才 on the form, and code 2 has
// （优秀） in the menu alone.
void TestCatalogue::rows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QString>("formCaption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("permission");
    QTest::addColumn<int>("tabCount");

    // The row is named after its code. Keys and actions are plain ASCII, so fromLatin1 is enough;
    // the captions and the permission column hold Chinese and would be garbled without fromUtf8.
    const auto row = [](int code, const char *key, const char *action, const char *menu, const char *form,
                        const char *title, const char *permission, int tabs) {
        QTest::addRow("%d", code) << code << QString::fromLatin1(key) << QString::fromLatin1(action)
                                  << QString::fromUtf8(menu) << QString::fromUtf8(form) << QString::fromUtf8(title)
                                  << QString::fromUtf8(permission) << tabs;
    };
    // The action lacks the key's "rc" here, while the form class takes the key whole, so the
    // action cannot be derived from the key.
    row(1, "fgyzrc", "ManageInfo_fgyz", "1.非公有制经济组织高层次经营管理人才", "非公有制经济组织高层次经营管理人才",
        "非公有制经济组织高层次经营管理人才", "_1_非公有制经济组织高级经营管理人才", 11);
    row(2, "ncsyrc", "ManageInfo_ncsyrc", "2.农村（优秀）实用人才", "农村实用人才", "农村实用人才", "_2_农村实用人才",
        6);
    row(3, "gjzyjsrc", "ManageInfo_gjzyjsrc", "3.高层次专业技术人才", "高层次专业技术人才", "高层次专业技术人才",
        "_3_高级专业技术人才", 14);
    row(4, "gyqyrc", "ManageInfo_gyqyrc", "4.国有企业高层次经营管理人才", "国有企业高层次经营管理人才",
        "国有企业高层次经营管理人才", "_4_国有企业高级经营管理人才", 13);
    row(5, "gjnrc", "ManageInfo_gjnrc", "5.高技能人才", "高技能人才", "高技能人才", "_5_高技能人才", 11);
    row(6, "hwgccrc", "ManageInfo_hwgccrc", "6.海外高层次人才", "海外高层次人才", "海外高层次人才", "_6_海外高层次人才",
        13);
    row(7, "gcccxcyrc", "ManageInfo_gcccxcyrc", "7.高层次创新创业人才", "高层次创新创业人才", "高层次创新创业人才",
        "_7_高层次创新创业人才", 15);
    row(8, "gccshgzrc", "ManageInfo_gccshgzrc", "8.高层次社会工作人才", "高层次社会工作人才", "高层次社会工作人才",
        "_8_高层次社会工作人才", 11);
    row(9, "gccxcwhrc", "ManageInfo_gccxcwhrc", "9.高层次宣传文化人才", "高层次宣传文化人才", "高层次宣传文化人才",
        "_9_高层次宣传文化人才", 11);
    row(10, "gcclyfwrc", "ManageInfo_gcclyfwrc", "10.高层次旅游人才", "高层次旅游服务人才", "高层次旅游人才",
        "_10_高层次旅游服务人才", 11);
    row(11, "lsrc", "ManageInfo_lsrc", "11.律师人才", "律师人才", "律师人才", "_11_律师人才", 13);
    // An empty key stands for a category without a form: no tabs, no permission column. Codes 12
    // and 13 have no menu action either, but 14 has one, so an action does not imply a form.
    row(12, "", "", "12.海外Quorve属华人华侨优秀人才", "", "", "", 0);
    row(13, "", "", "13.省外Quorve籍高层次人才", "", "", "", 0);
    row(14, "", "ManageInfo_mjtsrc", "14.民间特殊人才", "", "", "", 0);
}

// Compares one catalogue entry with its row. What follows from other columns is computed here: key
// "lsrc" gives the form class "TFormManageInfo_lsrc", and the menu caption "11.律师人才", cut after
// its first dot, gives the hint "律师人才信息表".
void TestCatalogue::rows()
{
    QFETCH(int, code);
    QFETCH(QString, key);
    QFETCH(QString, action);
    QFETCH(QString, menuCaption);
    QFETCH(QString, formCaption);
    QFETCH(QString, title);
    QFETCH(QString, permission);
    QFETCH(int, tabCount);

    const CategoryDef *d = findCategory(code);
    // The pointer is used from here on, so a missing code has to end the test now.
    QVERIFY(d);
    QCOMPARE(d->code, code);
    QCOMPARE(d->key, key);
    QCOMPARE(d->hasForm(), !key.isEmpty());
    QCOMPARE(d->formClass, key.isEmpty() ? QString() : QStringLiteral("TFormManageInfo_") + key);
    QCOMPARE(d->menuAction, action);
    QCOMPARE(d->menuCaption, menuCaption);
    // Every hint is the menu caption's name followed by "信息表".
    QCOMPARE(d->menuHint, menuCaption.section(QLatin1Char('.'), 1) + QStringLiteral("信息表"));
    QCOMPARE(d->formCaption, formCaption);
    QCOMPARE(d->title, title);
    QCOMPARE(d->permissionColumn, permission);
    QCOMPARE(d->tabs.size(), tabCount);
    // Without a form there is nothing to write or delete, so the three lists have to be empty.
    if (!d->hasForm()) {
        QVERIFY(d->deleteList.isEmpty());
        QVERIFY(d->idCardList.isEmpty());
        QVERIFY(d->writeList.isEmpty());
    }
}

void TestCatalogue::orderAndLookup()
{
    const QList<CategoryDef> &all = categoryCatalogue();
    QCOMPARE(all.size(), 14);
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all.at(i).code, i + 1);
        // Compares addresses, not contents: the lookup has to return the entry in the catalogue's
        // own list, with code i + 1 at index i.
        QCOMPARE(findCategory(i + 1), &all.at(i));
    }
    // 0 and 15 lie just outside the range of codes; both must give null, not a neighbour.
    QVERIFY(!findCategory(0));
    QVERIFY(!findCategory(15));
    QVERIFY(!findCategory(9999));
}

// Ties the tabs of a form to its table lists, then pins a few single tabs by index.
void TestCatalogue::tabsAndLists()
{
    for (const CategoryDef &d : categoryCatalogue()) {
        if (!d.hasForm())
            continue;
        QStringList tables;
        for (int i = 0; i < d.tabs.size(); ++i) {
            const CategoryTab &t = d.tabs.at(i);
            // Letters start at B because A is the basic page, which is not among the tabs. Index 0
            // gives B and index 10 gives L.
            const QChar letter(char16_t(u'B' + i));
            QCOMPARE(t.letter, letter);
            QVERIFY2(t.caption.startsWith(QString(letter) + QLatin1Char('.')), qPrintable(t.caption));
            tables << t.table;
        }
        // Both lists are exactly the tables of tabs B onwards, in order.
        QCOMPARE(d.deleteList, tables);
        QCOMPARE(d.idCardList, tables);
        // A table used by two tabs would make the set smaller than the list.
        QCOMPARE(QSet<QString>(tables.begin(), tables.end()).size(), tables.size());

        // The free-text tabs close every form, in this order; category 7 has a third.
        QStringList memoTables = {QStringLiteral("t_yjjs"), QStringLiteral("t_bsyjb")};
        if (d.code == 7)
            memoTables << QStringLiteral("t_kjzgdwshyj");
        // Gathers the memo tabs wherever they stand. The first comparison below proves there are
        // no others and that their order is right, the second that no tab follows them.
        QStringList trailing;
        for (const CategoryTab &t : d.tabs)
            if (t.kind == TabKind::Memo)
                trailing << t.table;
        QCOMPARE(trailing, memoTables);
        QCOMPARE(tables.mid(tables.size() - memoTables.size()), memoTables);
    }
    QCOMPARE(findCategory(7)->tabs.last().table, QStringLiteral("t_kjzgdwshyj"));
    QCOMPARE(findCategory(1)->tabs.at(7).kind, TabKind::SingleRow); // I.企业基本情况
    QCOMPARE(findCategory(2)->tabs.at(3).kind, TabKind::SingleRow); // E.生产经营主要情况
    QCOMPARE(findCategory(11)->tabs.at(2).table, QStringLiteral("t_lspxjxqk"));
    QCOMPARE(findCategory(5)->tabs.at(5).caption, QStringLiteral("G.主要专业技术成果"));
}

// Covers the codes that have a form. Eight of them share one list of 83 columns; 6, 7 and 11 have
// lists of their own, which leave out ZT.
void TestCatalogue::writeLists_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("zt");
    QTest::addColumn<bool>("updateRclx");
    QTest::addColumn<QString>("last");

    for (int code : {1, 2, 3, 4, 5, 8, 9, 10})
        QTest::addRow("%d", code) << code << 83 << true << true << true << QStringLiteral("GKHY");
    QTest::newRow("6") << 6 << 54 << false << false << true << QStringLiteral("RCLX");
    QTest::newRow("7") << 7 << 48 << false << false << true << QStringLiteral("GKHY");
    QTest::newRow("11") << 11 << 42 << false << false << false << QStringLiteral("RCLX");
}

void TestCatalogue::writeLists()
{
    QFETCH(int, code);
    QFETCH(int, length);
    QFETCH(bool, shared);
    QFETCH(bool, zt);
    QFETCH(bool, updateRclx);
    QFETCH(QString, last);

    const CategoryDef &d = *findCategory(code);
    QCOMPARE(d.writeList.size(), length);
    // Equality is by content, so a private list with the same columns in the same order would
    // count as shared.
    QCOMPARE(d.writeList == sharedWriteList(), shared);
    QCOMPARE(d.writeList.first(), QStringLiteral("RYID"));
    QCOMPARE(d.writeList.at(1), QStringLiteral("IDCARD"));
    QCOMPARE(d.writeList.last(), last);
    // A column named twice would make the set smaller than the list.
    QCOMPARE(QSet<QString>(d.writeList.begin(), d.writeList.end()).size(), d.writeList.size());
    QCOMPARE(d.writeList.contains(QStringLiteral("ZT")), zt);
    QCOMPARE(d.writesZt, zt);
    QVERIFY(d.writeList.contains(QStringLiteral("RCLX")));
    QVERIFY(d.writeList.contains(QStringLiteral("ZPWJ")));

    // The update list is the write list without RYID and, where updateRclx is false, without RCLX.
    // Category 6 goes from 54 columns to 53, category 11 from 42 to 40.
    const QStringList update = d.updateList();
    QVERIFY(!update.contains(QStringLiteral("RYID")));
    QCOMPARE(update.contains(QStringLiteral("RCLX")), updateRclx);
    QCOMPARE(d.updateWritesRclx, updateRclx);
    QCOMPARE(update.size(), length - (updateRclx ? 1 : 2));
}

// Catches a misspelt table or column name here, before it reaches an SQL statement. The failure
// messages carry the name that was not found.
void TestCatalogue::namesExistInSchema()
{
    const TableDef *jbqk = schemaTable(QStringLiteral("t_jbqk"));
    const TableDef *yhxx = schemaTable(QStringLiteral("yhxx"));
    QVERIFY(jbqk);
    QVERIFY(yhxx);
    for (const CategoryDef &d : categoryCatalogue()) {
        // Categories without a form have no permission column to look up.
        if (!d.permissionColumn.isEmpty()) {
            const ColumnDef *c = yhxx->column(d.permissionColumn);
            QVERIFY2(c, qPrintable(d.permissionColumn));
            QCOMPARE(c->kind, ColumnKind::Boolean);
        }
        for (const CategoryTab &t : d.tabs) {
            const TableDef *table = schemaTable(t.table);
            QVERIFY2(table, qPrintable(t.table));
            // These three columns tie a sub-record to its person and category, so a tab's table
            // needs them whatever else it holds.
            for (const char *key : {"RYID", "IDCARD", "RCLX"})
                QVERIFY2(table->column(QLatin1String(key)), qPrintable(t.table));
            if (t.kind == TabKind::Memo)
                QVERIFY2(table->column(QStringLiteral("CONTENT")), qPrintable(t.table));
        }
        // The write list names columns of t_jbqk, the person's main row, not of the tabs' tables.
        for (const QString &column : d.writeList)
            QVERIFY2(jbqk->column(column), qPrintable(QString::number(d.code) + QLatin1Char(' ') + column));
    }
}

// Runs without a GUI application, which suffices because no widget is created here.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
