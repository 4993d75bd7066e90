/*
 * Starts the real main window over a database prepared for each test and works it through actions,
 * keys and mouse. start() writes the store and the deployment file, replaces the login by a fixed
 * session and calls FormCreate() before showing the window, so everything a test needs in the
 * database goes into its prepare function. Backup, check and export report back through the event
 * loop, so tests wait on signals or poll. Modal windows block the call that opens them, so a test
 * queues a zero timer first, whose lambda answers the window from inside its event loop.
 */
#include "app/DockPane.h"
#include "app/GroupBar.h"
#include "app/MainWindow.h"

#include "admin/BackupService.h"
#include "store/Backups.h"
#include "store/InstallationLock.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForm.h"
#include "entry/SubRecordGrid.h"
#include "entry/SubRecordModel.h"
#include "export/ExportJob.h"
#include "review/DataCheckWindow.h"
#include "review/FindingListModel.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestStore.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QShortcut>
#include <QTableWidget>
#include <QKeyEvent>
#include <QAbstractButton>

#include <functional>

// A main window started over a fresh database, logged in as "Clerk" with the given permissions.
class TestMainWindow : public QObject, protected StoreFixture {
    Q_OBJECT

private:
    // Made by start() and destroyed in cleanup(); it works on m_ctx, so it must go before the
    // fixture is closed.
    std::unique_ptr<MainWindow> m_main;

    // Gives the logged-in clerk the named permission columns of yhxx. prepare runs on the open
    // store before the window exists, which makes it the place for rows that the start itself
    // should find.
    void start(const QStringList &granted, const std::function<void(Store &)> &prepare = {})
    {
        {
            // The inner block ends this store's life, and with it the connection, before the
            // window opens the database itself.
            auto store = makeTestStore(m_dir->path(), QStringLiteral("Test_Key_1234"));
            if (prepare)
                prepare(*store);
            QVERIFY(store->ExecSql(QStringLiteral(
                "insert into yhxx (LoginCode, UserName, ClassType) values ('Clerk', '张三', '统战部')")));
            // A column name cannot be bound as a value, so it is put into the text. The update has
            // no where clause and sets the column for every account in the table.
            for (const QString &column : granted)
                QVERIFY(store->ExecSql(QStringLiteral("update yhxx set %1=1").arg(column)));
        }
        QFile ini(m_dir->path() + QStringLiteral("/deployment.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // DatabasePassword has to equal the key given to makeTestStore() above, or the window
        // could not open the store.
        ini.write("[deployment]\nDatabasePassword=Test_Key_1234\nAdminInitialPassword=abc123def45\n"
                  "AccountOffsetPair=3,7\nZipOffsetPair=5,2\nPackageKey=0123456789abcdef_.wxyz\n");
        // Closing flushes the text to disk before FormCreate() needs the settings.
        ini.close();

        m_main = std::make_unique<MainWindow>(m_ctx);
        // Fills in the session as a successful login would; true lets the start go on. The account
        // needs no password, since none is checked here.
        m_main->setLoginStep([](AppContext &ctx) {
            ctx.Session = {QStringLiteral("Clerk"), QStringLiteral("张三"), QStringLiteral("统战部")};
            return true;
        });
        QCOMPARE(m_main->FormCreate(), MainWindow::StartResult::Ready);
        m_main->show();
    }

    // Answers the restore window that the next trigger opens: 恢复 on its current (newest) copy.
    void pressRestoreInTheModalWindow()
    {
        // Has to be queued before the action is triggered, as the trigger does not return while
        // the window is open.
        QTimer::singleShot(0, this, [] {
            auto *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("数据备份与恢复"));
            QMetaObject::invokeMethod(dialog, "btnRestoreClick");
            // A refused restore leaves the window open; it is closed here so that the waiting
            // trigger can return.
            if (dialog->isVisible())
                QMetaObject::invokeMethod(dialog, "reject");
        });
    }

    QStringList enabledActions() const
    {
        QStringList out;
        // Only direct children are looked at, so actions that belong to docked forms or other
        // widgets inside the window do not count.
        for (QAction *a : m_main->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            if (a->isEnabled())
                out << a->objectName();
        // Sorted, so that comparisons do not depend on the order in which the actions were made.
        out.sort();
        return out;
    }

    // A stand-in docked form with one edit box, counting how often it was made.
    static QWidget *makeForm(QWidget *parent, int *made)
    {
        // Counted through a pointer, so one counter can serve several forms of a test.
        ++*made;
        auto *form = new QWidget(parent);
        auto *edit = new QLineEdit(form);
        edit->setObjectName(QStringLiteral("Edit_XM"));
        auto *close = new QPushButton(QStringLiteral("关闭"), form);
        // The form hides itself and is not deleted, so the pane has to notice the hiding and keep
        // the form for later.
        QObject::connect(close, &QPushButton::clicked, form, &QWidget::hide);
        close->setObjectName(QStringLiteral("BtnClose"));
        auto *layout = new QVBoxLayout(form);
        layout->addWidget(edit);
        layout->addWidget(close);
        return form;
    }

private slots:
    void init()
    {
        // No store from the fixture: it supplies the folder and the context, and start() makes the
        // database with its own key.
        QVERIFY(openFixture(StoreKind::None));
    }

    void cleanup()
    {
        // The window goes first, while the context it refers to is still whole.
        m_main.reset();
        closeFixture();
    }

    void dayStartsWithABackupOnceTheWindowShows()
    {
        start({});
        // The backup runs after the window is up and is announced in the pane, so the text is
        // polled while events are handled.
        QTRY_VERIFY_WITH_TIMEOUT(m_main->memoTishi()->toPlainText().contains(QStringLiteral("数据已备份：")), 20000);
        const QList<BackupInfo> backups = listBackups(m_dir->path());
        // Exactly one copy, and the pane must name its full path.
        QCOMPARE(backups.size(), 1);
        QVERIFY(m_main->memoTishi()->toPlainText().contains(backups.first().path));
        QVERIFY(m_prompt.texts().isEmpty());
    }

    void restoreEndsTheSessionWithTheChosenCopy()
    {
        start({QStringLiteral("_用户管理")});
        // Waits for the day's own backup, so that there is a copy to choose and the count below
        // starts at one.
        QSignalSpy idle(m_main->backupService(), &BackupService::idle);
        QVERIFY(idle.wait(20000));
        // The list has the newest copy first, which is also the one the restore window starts on.
        const QString chosen = listBackups(m_dir->path()).first().path;
        QAction *restore = m_main->action(QStringLiteral("System_Backup"));
        QVERIFY(restore->isEnabled());

        // Another running copy of the program: refused before anything is done.
        {
            // The lock ends with this block; the second attempt below can succeed only because it
            // has been released.
            const auto other = InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared);
            QVERIFY(other);
            pressRestoreInTheModalWindow();
            restore->trigger();
            QVERIFY(m_prompt.lastText().contains(QStringLiteral("另一个程序正在使用本地数据库")));
            // The refusal comes before the safety copy is made: nothing is pending, and there is
            // still one backup.
            QVERIFY(m_main->pendingRestore().isEmpty());
            QCOMPARE(listBackups(m_dir->path()).size(), 1);
        }

        pressRestoreInTheModalWindow();
        restore->trigger();
        // The window only notes the chosen path and then closes; replacing the store is left for
        // after the session.
        QCOMPARE(m_main->pendingRestore(), chosen);
        QTRY_VERIFY(!m_main->isVisible());
        // The store as it was is kept as the newest copy.
        QCOMPARE(listBackups(m_dir->path()).size(), 2);
    }

    void damagedPageFoundAfterTheWindowShowsGetsOneShortBox_data()
    {
        // kind is the sort of box expected: one with a choice for an account that may restore, a
        // plain message for one that may not.
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("kind");
        QTest::newRow("may restore") << QStringList{QStringLiteral("_用户管理")} << QStringLiteral("choose");
        QTest::newRow("may not") << QStringList{} << QStringLiteral("message");
    }

    void damagedPageFoundAfterTheWindowShowsGetsOneShortBox()
    {
        QFETCH(QStringList, granted);
        QFETCH(QString, kind);
        start(granted, [](Store &store) {
            // Enough rows that the middle of the file is a table page.
            for (int i = 1; i <= 400; ++i)
                QVERIFY(store.ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (?, ?, ?, 3)"),
                                      {i, QStringLiteral("ID%1").arg(i), QStringLiteral("姓名%1").arg(i)}));
        });
        // The day's backup has to be finished before the file is damaged, so that it holds the
        // sound data and the box has a copy to name.
        QSignalSpy idle(m_main->backupService(), &BackupService::idle);
        QVERIFY(idle.wait(20000));
        const QList<BackupInfo> backups = listBackups(m_dir->path());
        QCOMPARE(backups.size(), 1);
        {
            QFile file(storeFilePath(m_dir->path()));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites 64 bytes a little past the middle of the file. Its length stays the same,
            // so the damage shows only when the content is checked.
            QVERIFY(file.seek(file.size() / 2 + 100));
            QVERIFY(file.write(QByteArray(64, '\x5a')) == 64);
        }
        // Remembered so that mid() below yields just what the check adds to the pane.
        const QString paneBefore = m_main->memoTishi()->toPlainText();
        // Runs the start-up check by hand on the damaged file, with the window already open.
        m_main->backupService()->startupCheck();
        QVERIFY(idle.wait(20000));

        // One box altogether, however many findings the check has.
        QCOMPARE(m_prompt.shown.size(), 1);
        const ScriptedPrompt::Shown box = m_prompt.shown.first();
        QCOMPARE(box.kind, kind);
        QVERIFY2(box.text.startsWith(QStringLiteral("本地数据库检查发现数据已损坏")), qPrintable(box.text));
        // The box names the time of the newest backup, so the user knows which state a restore
        // would bring back.
        QVERIFY(box.text.contains(backups.first().time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // Short: no finding of the check in the box's text, nor in the pane; the day's log has them.
        QVERIFY2(box.text.count(QLatin1Char('\n')) <= 2, qPrintable(box.text));
        const QString added = m_main->memoTishi()->toPlainText().mid(paneBefore.size());
        QVERIFY(added.contains(QStringLiteral("本地数据库检查发现损坏")));
        QFile log(m_dir->path() + QStringLiteral("/Log/Sys") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral(".Txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QStringDecoder("GBK").decode(log.readAll());
        // The last match is taken, so the entry is the one written by this check.
        const qsizetype at = logged.lastIndexOf(QStringLiteral("本地数据库检查发现损坏："));
        QVERIFY(at >= 0);
        // The searched text is 12 characters long, so at + 12 is where the findings start.
        // section() keeps the first line and trimmed() drops a carriage return at its end.
        const QString findings = logged.mid(at + 12).section(QLatin1Char('\n'), 0, 0).trimmed();
        QVERIFY(!findings.isEmpty());
        // The first 20 characters are enough to recognise the finding if it turned up in the pane
        // or the box.
        QVERIFY(!added.contains(findings.left(20)));
        QVERIFY(!box.text.contains(findings.left(20)));
        // The box with a choice keeps the findings in its separate details, outside the short
        // text.
        if (kind == QLatin1String("choose"))
            QVERIFY(box.details.contains(findings.left(20)));
        // 以后再说 leaves the session as it is.
        QVERIFY(m_main->pendingRestore().isEmpty());
        QVERIFY(m_main->isVisible());
    }

    void groupBarListsEveryGroupAndAction()
    {
        start({});
        QCOMPARE(m_main->windowTitle(), QStringLiteral("信息采集"));
        // groups, captions and items run in parallel: entry i of each describes the same group,
        // from top to bottom.
        const QStringList groups{QStringLiteral("RzGroupManage"), QStringLiteral("RzGroupExport"),
                                 QStringLiteral("RzGroupInfoDownLoad"), QStringLiteral("RzGroupQuery"),
                                 QStringLiteral("RzGroupInfo")};
        const QStringList captions{QStringLiteral("信息管理"), QStringLiteral("信息导出"), QStringLiteral("信息下载区"),
                                   QStringLiteral("系统设置"), QStringLiteral("当前用户信息")};
        // Numbers of buttons per group, 28 in all. The last group shows the account in labels,
        // hence 0.
        const QList<int> items{14, 4, 4, 6, 0};
        // Starts below zero so that a first group at y = 0 passes; after that each group must lie
        // lower than the one before.
        int previousY = -1;
        for (int i = 0; i < groups.size(); ++i) {
            auto *group = m_main->findChild<QWidget *>(groups.at(i));
            QVERIFY2(group, qPrintable(groups.at(i)));
            QCOMPARE(group->findChild<QLabel *>(groups.at(i) + QStringLiteral("Caption"))->text(), captions.at(i));
            QCOMPARE(group->findChildren<QPushButton *>().size(), items.at(i));
            QVERIFY(group->y() > previousY);
            previousY = group->y();
        }
        const auto categoryItems =
            m_main->findChild<QWidget *>(QStringLiteral("RzGroupManage"))->findChildren<QPushButton *>();
        // Buttons are found in the order they were made, which has to be the catalogue's order for
        // index i to mean the same category.
        for (int i = 0; i < categoryItems.size(); ++i) {
            QCOMPARE(categoryItems.at(i)->text(), categoryCatalogue().at(i).menuCaption);
            QCOMPARE(categoryItems.at(i)->toolTip(), categoryCatalogue().at(i).menuHint);
        }
        QAction *zl = m_main->action(QStringLiteral("ExportInfo_ZL"));
        QCOMPARE(zl->text(), QStringLiteral("增量导出"));
        QCOMPARE(zl->statusTip(), QStringLiteral("更新部分数据导出"));
        QCOMPARE(m_main->action(QStringLiteral("System_DownLoad"))->text(), QStringLiteral("十四个专业库资料下载"));
        QCOMPARE(m_main->action(QStringLiteral("System_Passwd"))->text(), QStringLiteral("更改密码"));
    }

    void startStateWithoutPermissionsAndTheAccountShown()
    {
        start({});
        // In alphabetical order, as enabledActions() returns them. These five are open to every
        // account.
        QCOMPARE(enabledActions(), (QStringList{QStringLiteral("System_Close"), QStringLiteral("System_DownLoad"),
                                                QStringLiteral("System_WorkFlow"), QStringLiteral("System_WorkFlowPic"),
                                                QStringLiteral("System_Worker")}));
        QCOMPARE(m_main->findChild<QLabel *>(QStringLiteral("RzGroupInfoItem1"))->text(),
                 QStringLiteral("用户名:Clerk"));
        QCOMPARE(m_main->findChild<QLabel *>(QStringLiteral("RzGroupInfoItem2"))->text(), QStringLiteral("姓名:张三"));
        QCOMPARE(m_main->findChild<QLabel *>(QStringLiteral("RzGroupInfoItem3"))->text(),
                 QStringLiteral("角色:统战部"));
        QVERIFY(m_main->memoTishi()->isVisible());
        QVERIFY(m_main->memoTishi()->isReadOnly());
        // The context's activity log writes into this pane.
        QVERIFY(m_ctx.activityLog);
        LogToPane(m_ctx, QStringLiteral("开始导出..."));
        // The text is matched at the end of the pane, since the log puts something of its own
        // before it.
        QVERIFY(m_main->memoTishi()->toPlainText().endsWith(QStringLiteral(" 开始导出...")));
    }

    void categoriesTwelveToFourteenStayDisabledForEveryPermission()
    {
        // Collects the permission columns of the catalogue, leaving out categories that have none.
        QStringList all;
        for (const CategoryDef &def : categoryCatalogue())
            if (!def.permissionColumn.isEmpty())
                all << def.permissionColumn;
        // The six permissions outside the catalogue complete the set, so whatever is still
        // disabled is not held back by a missing permission.
        all << QStringLiteral("_增量导出") << QStringLiteral("_全量导出") << QStringLiteral("_数据字典")
            << QStringLiteral("_参数设置") << QStringLiteral("_用户管理") << QStringLiteral("_修改密码");
        start(all);
        const auto items = m_main->findChild<QWidget *>(QStringLiteral("RzGroupManage"))->findChildren<QPushButton *>();
        // Indexes 0 to 10 are categories one to eleven; 11 to 13 must stay disabled.
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->isEnabled(), i < 11);
        // 11 categories and all of the other groups' items, 4 + 4 + 6, make 25 of the 28 actions.
        QCOMPARE(enabledActions().size(), 11 + 4 + 4 + 6);
        QWidget *front = m_main->panelGround()->frontPage();
        // Clicks the last, disabled item; the page in front must not change.
        QTest::mouseClick(items.at(13), Qt::LeftButton);
        QCOMPARE(m_main->panelGround()->frontPage(), front);
    }

    void dockedFormIsMadeOnceAndKeepsItsInput()
    {
        start({});
        // One counter for both keys, so at the end it shows how many forms were made in all.
        int made = 0;
        auto create = [&made](QWidget *parent) { return makeForm(parent, &made); };
        QWidget *first = m_main->dockForm(QStringLiteral("a"), create);
        QVERIFY(first);
        QCOMPARE(m_main->panelGround()->frontPage(), first);
        // The message pane gives way to the form and is hidden, not merely covered.
        QVERIFY(!m_main->memoTishi()->isVisible());
        QTest::keyClicks(first->findChild<QLineEdit *>(), QStringLiteral("Li Si"));

        QWidget *other = m_main->dockForm(QStringLiteral("b"), create);
        QCOMPARE(m_main->panelGround()->frontPage(), other);
        // The form behind stays alive but out of the keyboard's reach.
        QVERIFY(!first->isEnabled());

        // The key "a" is known already, so the same widget comes back and the creator is not
        // called. The count of 2 is one form for "a" and one for "b".
        QCOMPARE(m_main->dockForm(QStringLiteral("a"), create), first);
        QCOMPARE(made, 2);
        QCOMPARE(m_main->panelGround()->frontPage(), first);
        QVERIFY(first->isEnabled());
        QVERIFY(!other->isEnabled());
        QCOMPARE(first->findChild<QLineEdit *>()->text(), QStringLiteral("Li Si"));
        // A docked form fills the whole pane.
        QCOMPARE(first->geometry(), m_main->panelGround()->rect());

        // A form that hides itself uncovers the one behind, which takes the keyboard again.
        first->findChild<QPushButton *>()->click();
        QCOMPARE(m_main->panelGround()->frontPage(), other);
        QVERIFY(other->isEnabled());
        // A form that was closed by hiding is still kept under its key and is shown again instead
        // of being made anew.
        QCOMPARE(m_main->dockForm(QStringLiteral("a"), create), first);
        QVERIFY(first->isVisible());
    }

    void categoryActionBringsBackTheSameFormWithItsInput()
    {
        // With this permission the first category's action is enabled, so it can be triggered as
        // from the menu.
        start({findCategory(1)->permissionColumn});
        QAction *category = m_main->action(QStringLiteral("ManageInfo_fgyz"));
        QVERIFY(category->isEnabled());
        category->trigger();
        QWidget *form = m_main->panelGround()->frontPage();
        QVERIFY(form && form != m_main->memoTishi());
        // Looked up once and kept: reading the text through the same pointer at the end also
        // relies on the form not having been rebuilt.
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("Edit_XM"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Wang"));

        int made = 0;
        // Another form and then the message pane are put in front, so the action has to bring its
        // form back from behind both.
        QWidget *other = m_main->dockForm(QStringLiteral("other"), [&made](QWidget *p) { return makeForm(p, &made); });
        QCOMPARE(m_main->panelGround()->frontPage(), other);
        m_main->showMessagePane();
        category->trigger();

        QCOMPARE(m_main->panelGround()->frontPage(), form);
        QCOMPARE(name->text(), QStringLiteral("Wang"));
        QVERIFY(!m_main->memoTishi()->isVisible());
    }

    void nothingToDockLeavesThePaneAlone()
    {
        start({});
        // A creator may decline by returning null. dockForm() then passes the null on, and the
        // page in front stays where it was.
        QCOMPARE(m_main->dockForm(QStringLiteral("none"), [](QWidget *) { return nullptr; }), nullptr);
        QCOMPARE(m_main->panelGround()->frontPage(), m_main->memoTishi());
    }

    void exportActionBringsTheMessagePaneInFront()
    {
        // The permission enables the action, but no change records exist, so the export ends with
        // a message and opens no window.
        start({QStringLiteral("_增量导出")});
        int made = 0;
        QWidget *form = m_main->dockForm(QStringLiteral("a"), [&made](QWidget *p) { return makeForm(p, &made); });
        m_main->action(QStringLiteral("ExportInfo_ZL"))->trigger();
        QCOMPARE(m_main->panelGround()->frontPage(), m_main->memoTishi());
        QVERIFY(!form->isEnabled());
        // Read straight after trigger(): with nothing to export, the message is there without any
        // waiting.
        QVERIFY(m_main->memoTishi()->toPlainText().endsWith(QStringLiteral("没有更新数据导出!")));

        // Docking the form again hides the message pane once more.
        m_main->dockForm(QStringLiteral("a"), [&made](QWidget *p) { return makeForm(p, &made); });
        QVERIFY(!m_main->memoTishi()->isVisible());
        QCOMPARE(m_main->panelGround()->frontPage(), form);
    }

    void groupBarItemsWorkFromTheKeyboard()
    {
        start({});
        // The keyboard starts on the first usable item; the arrows go from item to item and Tab
        // goes between the bar and the pane, with no invisible stop on the way.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // An item's object name is its action's name with "Item" added. Without permissions the
        // items before this one are disabled and skipped.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("System_WorkFlowPicItem"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("System_WorkerItem"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_main->memoTishi());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab returns to the bar as a whole; which item gets the keyboard is left open.
        QVERIFY(qobject_cast<GroupBarItem *>(QApplication::focusWidget()));

        auto *download = m_main->findChild<GroupBarItem *>(QStringLiteral("System_DownLoadItem"));
        QVERIFY(download);
        download->setFocus();
        // A key click is a press and a release, and the item acts on the release.
        QTest::keyClick(download, Qt::Key_Return);
        QWidget *front = m_main->panelGround()->frontPage();
        QVERIFY(front && front != m_main->memoTishi());
        // The item of the page in front is shown as checked.
        QVERIFY(download->isChecked());

        auto *quit = m_main->findChild<GroupBarItem *>(QStringLiteral("System_CloseItem"));
        quit->setFocus();
        // Space works like Return, here on the item that closes the window.
        QTest::keyClick(quit, Qt::Key_Space);
        QVERIFY(!m_main->isVisible());
    }

    // The key that opens a window from the group bar never reaches it: the item acts when Return
    // is released, so neither the press nor its auto-repeat finds the window already open, and the
    // window stays open until the clerk answers it.
    void openingKeyNeverReachesTheWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("增量导出") << QStringLiteral("ExportInfo_ZLItem") << QStringLiteral("导出数据选择");
        QTest::newRow("数据备份与恢复") << QStringLiteral("System_BackupItem") << QStringLiteral("数据备份与恢复");
    }

    void openingKeyNeverReachesTheWindow()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        // Grants what both rows need: export and its category for the one, account management for
        // the backup item.
        start({QStringLiteral("_增量导出"), QStringLiteral("_用户管理"), QStringLiteral("_3_高级专业技术人才")},
              [](Store &store) {
                  // A person of category 3 and, below, a change record for that person give the
                  // export something to offer. Without them it would only write its message, and
                  // no window would open.
                  QVERIFY(store.ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) "
                                                       "values (1, '110101198001010011', '张三', 3, 0)")));
                  QVERIFY(store.MarkChanged(QStringLiteral("RYXX"), 1));
              });
        // Waits until the day's backup is over, so that it cannot mix with the windows opened
        // below.
        QSignalSpy idle(m_main->backupService(), &BackupService::idle);
        QVERIFY(idle.wait(20000));
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        auto *button = m_main->findChild<GroupBarItem *>(item);
        QVERIFY(button && button->isEnabled());
        button->setFocus();

        QString openedEarly;
        // Looks for a window that opened too early and closes it, so that a failure shows up in
        // the comparison below and the test does not hang.
        QTimer::singleShot(0, this, [&openedEarly] {
            if (QWidget *early = QApplication::activeModalWidget()) {
                openedEarly = early->windowTitle();
                QMetaObject::invokeMethod(early, "reject");
            }
        });
        // Press without release: nothing may happen yet.
        QTest::keyPress(button, Qt::Key_Return);
        // The last argument marks the event as auto-repeat, as when the key is held down; QTest's
        // key functions do not produce such events.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &repeat);
        // Lets the event loop run, so that the timer above has fired before its result is read.
        QTest::qWait(20);
        QCOMPARE(openedEarly, QString());

        QString seen;
        bool stayedOpen = false;
        // Must be queued before the release below, which opens the window and blocks until it is
        // closed.
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            seen = dialog->windowTitle();
            // Gives a stray key event 50 ms to reach the window and close it before its visibility
            // is noted.
            QTest::qWait(50);
            stayedOpen = dialog->isVisible();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        // Returns when the timer has closed the window, so seen and stayedOpen are set by the next
        // line.
        QTest::keyRelease(button, Qt::Key_Return);
        QCOMPARE(seen, title);
        QVERIFY(stayedOpen);
        // A key that slipped through might have started a restore in the backup window; none may
        // be pending.
        QVERIFY(m_main->pendingRestore().isEmpty());
    }

    // Opened from the group bar, a form takes the keyboard in its first box, also when it comes
    // back after other windows; closed with Ctrl+W, it hands the keyboard back to its item.
    void formsTakeTheKeyboardAndGiveItBack()
    {
        start({findCategory(1)->permissionColumn});
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        auto *category = m_main->findChild<GroupBarItem *>(QStringLiteral("ManageInfo_fgyzItem"));
        auto *download = m_main->findChild<GroupBarItem *>(QStringLiteral("System_DownLoadItem"));
        // The first round makes the forms, the second finds them already made; the keyboard has to
        // behave alike in both.
        for (int round = 0; round < 2; ++round) {
            category->setFocus();
            QTest::keyClick(category, Qt::Key_Return);
            QWidget *form = m_main->panelGround()->frontPage();
            QVERIFY(form && form != m_main->memoTishi());
            // The box that takes the keyboard is the one for the identity number, not the name.
            QCOMPARE(QApplication::focusWidget(), form->findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD")));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1101"));

            // Another window in between: the form comes back with the keyboard all the same.
            download->setFocus();
            QTest::keyClick(download, Qt::Key_Return);
            QVERIFY(m_main->panelGround()->frontPage() != form);
            category->setFocus();
            QTest::keyClick(category, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), form->findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD")));

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
            // Polled, because the form may close only after further events have been handled.
            QTRY_VERIFY(!form->isVisible());
            // The focus returns to the item that opened the form, although the download item was
            // used in between.
            QCOMPARE(QApplication::focusWidget(), category);
        }
    }

    // F1 lists every shortcut that works in the window in front, read from the window itself.
    void shortcutListShowsEveryShortcutOfTheWindow()
    {
        start({findCategory(1)->permissionColumn});
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        m_main->action(QStringLiteral("ManageInfo_fgyz"))->trigger();
        QWidget *form = m_main->panelGround()->frontPage();
        QVERIFY(form);

        // What works now: the form's buttons and shortcut objects that are enabled and in sight.
        QStringList expected;
        // Walks all objects below the window, since shortcuts can sit on buttons, on QShortcut
        // objects or on actions.
        for (QObject *object : m_main->findChildren<QObject *>()) {
            const auto *widget = qobject_cast<QWidget *>(object);
            if (auto *button = qobject_cast<QAbstractButton *>(object)) {
                // isVisibleTo() asks whether the button would show if the main window did, so
                // those on hidden pages are left out.
                if (!button->shortcut().isEmpty() && button->isEnabled() && button->isVisibleTo(m_main.get()))
                    expected << button->shortcut().toString(QKeySequence::NativeText);
            } else if (auto *shortcut = qobject_cast<QShortcut *>(object)) {
                // A QShortcut is not a widget and has no visibility of its own, so the state of
                // its parent widget decides.
                widget = qobject_cast<QWidget *>(shortcut->parent());
                if (shortcut->isEnabled() && widget->isEnabled() && widget->isVisibleTo(m_main.get()))
                    expected << shortcut->key().toString(QKeySequence::NativeText);
            } else if (auto *action = qobject_cast<QAction *>(object)) {
                // An action counts as soon as it is enabled, because it has no place on the screen
                // to test.
                if (!action->shortcut().isEmpty() && action->isEnabled())
                    expected << action->shortcut().toString(QKeySequence::NativeText);
            }
        }
        // Without these known keys an empty list of expectations would let the comparison below
        // pass.
        for (const char *keys : {"Ctrl+N", "Ctrl+S", "Ctrl+P", "Ctrl+W", "Ctrl+O", "Ctrl+PgDown", "Alt+B"})
            QVERIFY2(expected.contains(QString::fromLatin1(keys)), keys);

        QStringList listed;
        QString what;
        // F1 opens a modal list, so reading and closing it are queued before the key is pressed.
        QTimer::singleShot(0, this, [&] {
            QWidget *list = QApplication::activeModalWidget();
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), QStringLiteral("快捷键"));
            auto *table = list->findChild<QTableWidget *>(QStringLiteral("ShortcutTable"));
            // Column 0 holds the keys and column 1 what they do; both are copied out while the
            // list still exists.
            for (int row = 0; row < table->rowCount(); ++row) {
                listed << table->item(row, 0)->text();
                if (table->item(row, 0)->text() == QLatin1String("Ctrl+O"))
                    what = table->item(row, 1)->text();
            }
            // Escape ends the list; without it the F1 key click below would not return.
            QTest::keyClick(list, Qt::Key_Escape);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        // Each expected key must be listed, but further rows are allowed, such as the one for F1
        // itself.
        for (const QString &keys : std::as_const(expected))
            QVERIFY2(listed.contains(keys), qPrintable(keys));
        QVERIFY(listed.contains(QStringLiteral("F1")));
        // The description is taken from the button's caption, without the key in it.
        QCOMPARE(what, QStringLiteral("浏览..."));
        QVERIFY(form->isVisible());
    }

    // A maximised window on a 1366 x 768 screen, less a window manager's title bar: the whole
    // group bar shows without scrolling, and no caption is cut.
    void groupBarFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1280 x 1024") << QSize(1280, 1024);
    }

    void groupBarFitsTheScreen()
    {
        QFETCH(QSize, screen);
        start({});
        // The height allowed for the title bar leaves 728 of 768 pixels on the first screen and
        // 984 of 1024 on the second.
        constexpr int TitleBar = 40;
        m_main->resize(screen.width(), screen.height() - TitleBar);
        // Lets the resize and the layout that follows it take effect before anything is measured.
        QTest::qWait(20);
        auto *bar = m_main->findChild<QScrollArea *>(QStringLiteral("RzGroupBar1"));
        QCOMPARE(bar->width(), 225);
        QWidget *content = bar->widget();
        // Captions wrap, so the height needed depends on the width; it is asked for the viewport's
        // width, not the bar's.
        const int needed = content->layout()->totalHeightForWidth(bar->viewport()->width());
        QVERIFY2(needed <= bar->viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(bar->viewport()->height())));
        QVERIFY(!bar->verticalScrollBar()->isVisible());
        auto *info = m_main->findChild<QLabel *>(QStringLiteral("RzGroupInfoItem3"));
        // Maps the bottom edge of the last label into the viewport, which proves that the lowest
        // line of the bar is in sight.
        QVERIFY(info->mapTo(bar->viewport(), QPoint(0, info->height())).y() <= bar->viewport()->height());
        for (GroupBarItem *item : m_main->findChildren<GroupBarItem *>()) {
            QVERIFY2(item->captionFits(), qPrintable(item->text()));
            // A caption may fit in principle and still be squeezed by the layout, so the height
            // actually given is checked too.
            QVERIFY2(item->height() >= item->heightForWidth(item->width()), qPrintable(item->text()));
        }
        // A caption too long for two lines is cut, and its tooltip shows it whole.
        QAction *longer = m_main->action(QStringLiteral("ManageInfo_fgyz"));
        const QString caption = longer->text();
        // Doubling the text makes it too long for the item. The change goes through the action, so
        // the item has to follow it.
        longer->setText(caption + caption);
        GroupBarItem *item = m_main->findChild<GroupBarItem *>(QStringLiteral("ManageInfo_fgyzItem"));
        QVERIFY(!item->captionFits());
        // Only the beginning is compared, because the tooltip may go on after the caption.
        QVERIFY(item->toolTip().startsWith(caption + caption));
    }

    void closeIsRefusedWhileThePackageIsEncrypted()
    {
        start({});
        // Held by reference in the lambda below, so the test can change the state after the window
        // has been given its source.
        auto tag = ExportJob::TimerJiamiState::Encrypting;
        m_main->setTimerJiamiTagSource([&tag] { return tag; });
        // close() returns false when the window refuses the close event.
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        tag = ExportJob::TimerJiamiState::Encrypted;
        // Once the package is encrypted the way is free, here through the menu action instead of
        // close().
        m_main->action(QStringLiteral("System_Close"))->trigger();
        QVERIFY(!m_main->isVisible());
    }

    // While the worker takes the change records and writes the files, closing is refused too;
    // once the export is through, the window closes.
    void closeIsRefusedWhileTheExportWorks()
    {
        // One person with a change record, so that the full export has work to do and does not end
        // at once.
        start({QStringLiteral("_全量导出"), QStringLiteral("_3_高级专业技术人才")}, [](Store &store) {
            QVERIFY(store.ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) "
                                                 "values (1, '110101198001010011', '张三', 3, 0)")));
            QVERIFY(store.MarkChanged(QStringLiteral("RYXX"), 1));
        });
        ExportJob *job = m_main->exportJob();
        // Takes the place of the selection window and accepts at once, so nothing modal holds up
        // the trigger.
        job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
        // Set up before the trigger, so that the signal cannot be missed.
        QSignalSpy finished(job, &ExportJob::finished);
        m_main->action(QStringLiteral("ExportInfo_QL"))->trigger();
        // The worker's end reaches this thread only through its event loop: it is still working.
        QVERIFY(job->isWorking());
        // No package exists yet, so the refusal below comes from the running work and not from the
        // encryption state of the test before.
        QCOMPARE(m_main->timerJiamiTag(), ExportJob::TimerJiamiState::NoPackage);
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QVERIFY(finished.wait(60000));
        // The signal's first argument tells whether the export succeeded.
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(m_main->close());
    }

    void progressBarFollowsTheExport()
    {
        start({});
        QVERIFY(!m_main->exportProgress()->isVisible());
        // The signals are emitted by hand, so the display is tested without an export running: 3
        // of 30 becomes value and maximum.
        emit m_main->exportJob()->progress(3, 30, 1200);
        QVERIFY(m_main->exportProgress()->isVisible());
        QCOMPARE(m_main->exportProgress()->value(), 3);
        QCOMPARE(m_main->exportProgress()->maximum(), 30);
        // The compressor's archive against the files' total, then encryption and proof as busy steps.
        emit m_main->exportJob()->compressing(3 * 1024 * 1024, 12 * 1024 * 1024);
        // 3 MB of 12 MB is a quarter. Comparing the ratio leaves the bar free to use any scale for
        // large byte counts.
        QCOMPARE(m_main->exportProgress()->value() * 4, m_main->exportProgress()->maximum());
        QCOMPARE(m_main->exportProgress()->format(), QStringLiteral("正在压缩：3.0 MB / 12.0 MB"));
        emit m_main->exportJob()->stageStarted(ExportJob::Stage::Encrypting);
        // With minimum and maximum both 0, a QProgressBar shows a busy indicator, fitting for a
        // step whose length is unknown.
        QCOMPARE(m_main->exportProgress()->maximum(), 0);
        QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("正在加密数据包…"));
        emit m_main->exportJob()->stageStarted(ExportJob::Stage::Proving);
        QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("正在校验数据包…"));
        // The end of the export hides the bar again.
        emit m_main->exportJob()->finished(true);
        QVERIFY(!m_main->exportProgress()->isVisible());
    }

    // Enter on a finding of the check docks the person's category form at the finding's page,
    // row and field.
    void dataCheckOpensThePersonAtTheField()
    {
        const QString number = QStringLiteral("E50918273");
        start({findCategory(3)->permissionColumn, QStringLiteral("_增量导出")}, [&](Store &store) {
            store.ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, XB, CSRQ, ZPWJ, RCLX) "
                                         "values (7, ?, '张三', '男', '1980-01-01', 'p.jpg', 3)"),
                          {number});
            // Row 40 runs from 1998 to 2002 and is in order. Row 41 starts in 1998 but ends in
            // 1990, so the check has just this one thing to find.
            for (int serial : {40, 41}) {
                store.ExecSql(QStringLiteral("insert into t_xxjl (SerialID, RYID, IDCARD, RCLX, QSRQ, ZZRQ) "
                                             "values (?, 7, ?, 3, '1998-09-01', ?)"),
                              {serial, number, serial == 41 ? QStringLiteral("1990-01-01") : QStringLiteral("2002-01-01")});
            }
        });
        QAction *check = m_main->action(QStringLiteral("ExportInfo_Check"));
        QVERIFY(check->isEnabled());
        QVERIFY(m_main->action(QStringLiteral("ExportInfo_Stat"))->isEnabled());
        check->trigger();
        auto *window = m_main->panelGround()->findChild<DataCheckWindow *>();
        QVERIFY(window && window->isVisible());
        // The spy is in place before runCheck(), whose result arrives later through the signal.
        QSignalSpy done(window, &DataCheckWindow::checkFinished);
        window->runCheck();
        QVERIFY(done.wait(20000));
        auto *grid = window->findChild<QTableView *>(QStringLiteral("GridFindings"));
        QCOMPARE(grid->model()->rowCount(), 1);
        // The finding is placed at the start date, although the end date is the one that differs
        // between the two rows.
        QCOMPARE(window->findings()->finding(0).column, QStringLiteral("QSRQ"));

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        auto *form = m_main->panelGround()->findChild<CategoryForm *>();
        QVERIFY(form);
        QCOMPARE(m_main->panelGround()->frontPage(), form);
        QCOMPARE(form->categoryDef().code, 3);
        QCOMPARE(form->PersonId(), qint64(7));
        // Page 1 is the second one, since pages count from 0; it holds the grid with the rows
        // inserted above.
        QCOMPARE(form->pageControl()->currentIndex(), 1);
        SubRecordGrid *rows = form->grid(1);
        QCOMPARE(form->focusWidget(), rows->view());
        const QModelIndex at = rows->view()->currentIndex();
        // The row is recognised by its key, 41, so the test does not depend on how the grid sorts.
        QCOMPARE(rows->model()->value(at.row(), QStringLiteral("SerialID")).toLongLong(), qint64(41));
        QCOMPARE(at.column(), rows->model()->columnIndex(QStringLiteral("QSRQ")));

        // Back to the list: the same window, its findings kept.
        check->trigger();
        // The action brings back the window made before; the finding is still listed without a new
        // check.
        QCOMPARE(m_main->panelGround()->frontPage(), window);
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // What an export cut off in the last run left is cleared away at start.
    void startClearsAfterAnInterruptedExport()
    {
        const QString out = m_dir->path() + QStringLiteral("/out/");
        // Stands for the working folder of an export that never finished: a folder named with
        // digits only, with DATA inside.
        const QString leftover = out + QStringLiteral("20260305143007/DATA");
        QVERIFY(QDir().mkpath(leftover));
        QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/数据导出文件夹")));
        // The export folder is set in table config before the start, so the clearing has to look
        // where the setting points.
        start({}, [&](Store &store) {
            store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"), {out});
        });
        // Checked without waiting: the clearing is done by the time start() returns.
        QVERIFY(!QFileInfo::exists(leftover));
        // The pane names the whole folder that was removed, not the DATA folder inside it.
        QVERIFY(m_main->memoTishi()->toPlainText().contains(
            QStringLiteral("已清除上次中断的备份、恢复或导出留下的文件：") + out + QStringLiteral("20260305143007")));
    }
};

// The window and its dialogs need a QApplication, which this main creates.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
