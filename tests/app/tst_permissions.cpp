/*
 * Checks how permission columns on a yhxx row turn into a category scope string and into enabled
 * menu actions. The tests share one store, built once before the first of them runs, and each test
 * that reads an account first rewrites it through setAccount, so none depends on what an earlier
 * one left behind. The binding table serves both as a subject of the tests and as the list of
 * columns the helper writes.
 */
#include "app/Permissions.h"

#include "entry/CategoryCatalogue.h"
#include "store/Store.h"
#include "tests/support/TestStore.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots as tests, with initTestCase first; the helpers sit under plain
// private so that they are not run as tests.
class TestPermissions : public QObject {
    Q_OBJECT

private:
    // Declared before m_store so that it is destroyed after it: the store goes first, then the
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Store> m_store;

    // The account "clerk" with exactly the given permission columns true.
    void setAccount(const QStringList &granted)
    {
        // Emptying the table leaves exactly one row after the insert, which is why the updates
        // here and in the tests need no where clause.
        QVERIFY(m_store->ExecSql(QStringLiteral("delete from yhxx")));
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into yhxx (LoginCode, UserName) values ('Clerk', '甲')")));
        // A column name cannot be a bound parameter, so it is put into the text and only the value
        // is bound. A column with several bindings is simply written again with the same value.
        for (const PermissionBinding &b : permissionBindings())
            QVERIFY(m_store->ExecSql(QStringLiteral("update yhxx set %1=?").arg(b.column),
                                     {granted.contains(b.column) ? 1 : 0}));
    }

    static QStringList categoryColumns(const QList<int> &codes)
    {
        QStringList out;
        // Each code must exist in the catalogue, since the lookup result is dereferenced directly.
        for (int code : codes)
            out << findCategory(code)->permissionColumn;
        return out;
    }

private slots:
    void initTestCase()
    {
        m_store = makeTestStore(m_dir.path());
        QVERIFY(m_store);
    }

    void bindingsCoverEveryPermissionColumnOnce()
    {
        QStringList columns, actions;
        for (const PermissionBinding &b : permissionBindings()) {
            columns << b.column;
            actions << b.action;
        }
        // 用户管理 also grants 数据备份与恢复, either export right the data check and the figures;
        // every other column one action.
        QCOMPARE(columns.size(), 22);
        QCOMPARE(columns.last(), QStringLiteral("_用户管理"));
        QCOMPARE(actions.last(), QStringLiteral("System_Backup"));
        QCOMPARE(columns.first(), QStringLiteral("_1_非公有制经济组织高级经营管理人才"));
        QCOMPARE(actions.at(9), QStringLiteral("ManageInfo_gcclyfwrc"));
        QCOMPARE(columns.at(9), QStringLiteral("_10_高层次旅游服务人才"));
        QCOMPARE(actions.at(20), QStringLiteral("System_Passwd"));
        QCOMPARE(columns.at(20), QStringLiteral("_修改密码"));
        // 17 distinct columns plus one extra row for 用户管理 and two extra for each of the two export
        // columns make the 22 bindings.
        QCOMPARE(QSet<QString>(columns.begin(), columns.end()).size(), 17);
        QVERIFY(!actions.contains(QStringLiteral("ManageInfo_mjtsrc")));
    }

    void categoryScope_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("scope");
        QTest::newRow("none") << QStringList() << QStringLiteral("(9999)");
        // Rights that belong to no category must give the same scope as no rights at all.
        QTest::newRow("functions only") << QStringList{QStringLiteral("_增量导出"), QStringLiteral("_用户管理")}
                                        << QStringLiteral("(9999)");
        QTest::newRow("2 and 5") << categoryColumns({2, 5}) << QStringLiteral("(2,5)");
        QTest::newRow("1, 3 and 5") << categoryColumns({1, 3, 5}) << QStringLiteral("(1,3,5)");
        // Codes are expected in numeric order; sorted as text, 11 would come before 2.
        QTest::newRow("2 and 11") << categoryColumns({2, 11}) << QStringLiteral("(2,11)");
        QTest::newRow("all eleven") << categoryColumns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
                                    << QStringLiteral("(1,2,3,4,5,6,7,8,9,10,11)");
    }

    void categoryScope()
    {
        QFETCH(QStringList, granted);
        QFETCH(QString, scope);
        setAccount(granted);
        // The stored code is matched whatever the letter case of the session's.
        QCOMPARE(BuildCategoryScope(*m_store, QStringLiteral("clerk")), scope);
    }

    void categoryScopeIsReadAfreshAndEmptyForAMissingAccount()
    {
        setAccount(categoryColumns({4}));
        QCOMPARE(BuildCategoryScope(*m_store, QStringLiteral("Clerk")), QStringLiteral("(4)"));
        // Changes the row behind the same session code, so a scope remembered from the call before
        // would still read (4).
        QVERIFY(m_store->ExecSql(QStringLiteral("update yhxx set _6_海外高层次人才=1")));
        QCOMPARE(BuildCategoryScope(*m_store, QStringLiteral("Clerk")), QStringLiteral("(4,6)"));
        // The quotes must count as part of the login code. Spliced into the SQL text, the
        // condition would match the Clerk row and give (4,6).
        QCOMPARE(BuildCategoryScope(*m_store, QStringLiteral("Clerk' or '1'='1")), QStringLiteral("(9999)"));
        QCOMPARE(BuildCategoryScope(*m_store, QStringLiteral("nobody")), QStringLiteral("(9999)"));
    }

    void applyPermissionsOnlyEnables()
    {
        setAccount(categoryColumns({2, 5}) << QStringLiteral("_增量导出"));
        QObject owner;
        QHash<QString, QAction *> actions;
        for (const CategoryDef &def : categoryCatalogue())
            if (!def.menuAction.isEmpty())
                actions.insert(def.menuAction, new QAction(&owner));
        for (const PermissionBinding &b : permissionBindings())
            if (!actions.contains(b.action))
                actions.insert(b.action, new QAction(&owner));
        for (auto it = actions.begin(); it != actions.end(); ++it) {
            // ApplyPermissions receives only the owner, so the object name is what ties an action
            // to its binding.
            it.value()->setObjectName(it.key());
            it.value()->setEnabled(false);
        }
        // Enabled from the start: the permission step never takes it away.
        actions.value(QStringLiteral("System_Passwd"))->setEnabled(true);

        ApplyPermissions(*m_store, QStringLiteral("CLERK"), &owner);

        QStringList enabled;
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            if (it.value()->isEnabled())
                enabled << it.key();
        // QHash iterates in no fixed order, so the names are sorted before comparing. Two come
        // from the categories, three from _增量导出, and System_Passwd was already on.
        enabled.sort();
        QCOMPARE(enabled, (QStringList{QStringLiteral("ExportInfo_Check"), QStringLiteral("ExportInfo_Stat"),
                                       QStringLiteral("ExportInfo_ZL"), QStringLiteral("ManageInfo_gjnrc"),
                                       QStringLiteral("ManageInfo_ncsyrc"), QStringLiteral("System_Passwd")}));

        // Clears System_Passwd too, so anything enabled afterwards could only come from the call
        // for the unknown account.
        for (QAction *a : std::as_const(actions))
            a->setEnabled(false);
        ApplyPermissions(*m_store, QStringLiteral("nobody"), &owner);
        for (QAction *a : std::as_const(actions))
            QVERIFY(!a->isEnabled());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the definition.
QTEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
