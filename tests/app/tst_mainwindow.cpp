#include "app/DockPane.h"
#include "app/GroupBar.h"
#include "app/MainWindow.h"

#include "admin/BackupService.h"
#include "store/Backups.h"
#include "store/InstallationLock.h"

#include "entry/CategoryCatalogue.h"
#include "export/ExportJob.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

// A main window started over a fresh database, logged in as "Clerk" with the given permissions.
class TestMainWindow : public QObject, protected StoreFixture {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_main;

    void start(const QStringList &granted, const std::function<void(Store &)> &prepare = {})
    {
        {
            auto store = makeTestStore(m_dir->path(), QStringLiteral("Test_Key_1234"));
            if (prepare)
                prepare(*store);
            QVERIFY(store->ExecSql(QStringLiteral(
                "insert into yhxx (LoginCode, UserName, ClassType) values ('Clerk', '张三', '统战部')")));
            for (const QString &column : granted)
                QVERIFY(store->ExecSql(QStringLiteral("update yhxx set %1=1").arg(column)));
        }
        QFile ini(m_dir->path() + QStringLiteral("/deployment.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[deployment]\nDatabasePassword=Test_Key_1234\nAdminInitialPassword=abc123def45\n"
                  "AccountOffsetPair=3,7\nZipOffsetPair=5,2\nPackageKey=0123456789abcdef_.wxyz\n");
        ini.close();

        m_main = std::make_unique<MainWindow>(m_ctx);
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
        QTimer::singleShot(0, this, [] {
            auto *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("数据备份与恢复"));
            QMetaObject::invokeMethod(dialog, "btnRestoreClick");
            if (dialog->isVisible())
                QMetaObject::invokeMethod(dialog, "reject");
        });
    }

    QStringList enabledActions() const
    {
        QStringList out;
        for (QAction *a : m_main->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            if (a->isEnabled())
                out << a->objectName();
        out.sort();
        return out;
    }

    // A stand-in docked form with one edit box, counting how often it was made.
    static QWidget *makeForm(QWidget *parent, int *made)
    {
        ++*made;
        auto *form = new QWidget(parent);
        auto *edit = new QLineEdit(form);
        edit->setObjectName(QStringLiteral("Edit_XM"));
        auto *close = new QPushButton(QStringLiteral("关闭"), form);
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
        QVERIFY(openFixture(StoreKind::None));
    }

    void cleanup()
    {
        m_main.reset();
        closeFixture();
    }

    void dayStartsWithABackupOnceTheWindowShows()
    {
        start({});
        QTRY_VERIFY_WITH_TIMEOUT(m_main->memoTishi()->toPlainText().contains(QStringLiteral("数据已备份：")), 20000);
        const QList<BackupInfo> backups = listBackups(m_dir->path());
        QCOMPARE(backups.size(), 1);
        QVERIFY(m_main->memoTishi()->toPlainText().contains(backups.first().path));
        QVERIFY(m_prompt.texts().isEmpty());
    }

    void restoreEndsTheSessionWithTheChosenCopy()
    {
        start({QStringLiteral("_用户管理")});
        QSignalSpy idle(m_main->backupService(), &BackupService::idle);
        QVERIFY(idle.wait(20000));
        const QString chosen = listBackups(m_dir->path()).first().path;
        QAction *restore = m_main->action(QStringLiteral("System_Backup"));
        QVERIFY(restore->isEnabled());

        // Another running copy of the program: refused before anything is done.
        {
            const auto other = InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared);
            QVERIFY(other);
            pressRestoreInTheModalWindow();
            restore->trigger();
            QVERIFY(m_prompt.lastText().contains(QStringLiteral("另一个程序正在使用本地数据库")));
            QVERIFY(m_main->pendingRestore().isEmpty());
            QCOMPARE(listBackups(m_dir->path()).size(), 1);
        }

        pressRestoreInTheModalWindow();
        restore->trigger();
        QCOMPARE(m_main->pendingRestore(), chosen);
        QTRY_VERIFY(!m_main->isVisible());
        // The store as it was is kept as the newest copy.
        QCOMPARE(listBackups(m_dir->path()).size(), 2);
    }

    void damageFoundNamesTheNewestSoundCopy_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("advice");
        QTest::newRow("may restore") << QStringList{QStringLiteral("_用户管理")} << QStringLiteral("是否现在用它恢复？");
        QTest::newRow("may not") << QStringList{} << QStringLiteral("用户管理");
    }

    void damageFoundNamesTheNewestSoundCopy()
    {
        QFETCH(QStringList, granted);
        QFETCH(QString, advice);
        start(granted);
        QSignalSpy idle(m_main->backupService(), &BackupService::idle);
        QVERIFY(idle.wait(20000));
        m_prompt.hintAnswers.append(false);
        emit m_main->backupService()->damageFound(QStringLiteral("btreeInitPage() returns error code 11"),
                                                  QStringLiteral("/x/Backup/LocalRes-20261221080000.dll"));
        const QString told = m_prompt.lastText();
        QVERIFY(told.contains(QStringLiteral("本地数据库已损坏（btreeInitPage() returns error code 11）")));
        QVERIFY(told.contains(QStringLiteral("LocalRes-20261221080000.dll")));
        QVERIFY2(told.contains(advice), qPrintable(told));
        QVERIFY(m_main->pendingRestore().isEmpty());
    }

    void groupBarListsEveryGroupAndAction()
    {
        start({});
        QCOMPARE(m_main->windowTitle(), QStringLiteral("信息采集"));
        const QStringList groups{QStringLiteral("RzGroupManage"), QStringLiteral("RzGroupExport"),
                                 QStringLiteral("RzGroupInfoDownLoad"), QStringLiteral("RzGroupQuery"),
                                 QStringLiteral("RzGroupInfo")};
        const QStringList captions{QStringLiteral("信息管理"), QStringLiteral("信息导出"), QStringLiteral("信息下载区"),
                                   QStringLiteral("系统设置"), QStringLiteral("当前用户信息")};
        const QList<int> items{14, 2, 4, 6, 0};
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
        QVERIFY(m_main->memoTishi()->toPlainText().endsWith(QStringLiteral(" 开始导出...")));
    }

    void categoriesTwelveToFourteenStayDisabledForEveryPermission()
    {
        QStringList all;
        for (const CategoryDef &def : categoryCatalogue())
            if (!def.permissionColumn.isEmpty())
                all << def.permissionColumn;
        all << QStringLiteral("_增量导出") << QStringLiteral("_全量导出") << QStringLiteral("_数据字典")
            << QStringLiteral("_参数设置") << QStringLiteral("_用户管理") << QStringLiteral("_修改密码");
        start(all);
        const auto items = m_main->findChild<QWidget *>(QStringLiteral("RzGroupManage"))->findChildren<QPushButton *>();
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->isEnabled(), i < 11);
        QCOMPARE(enabledActions().size(), 11 + 2 + 4 + 6);
        QWidget *front = m_main->panelGround()->frontPage();
        QTest::mouseClick(items.at(13), Qt::LeftButton);
        QCOMPARE(m_main->panelGround()->frontPage(), front);
    }

    void dockedFormIsMadeOnceAndKeepsItsInput()
    {
        start({});
        int made = 0;
        auto create = [&made](QWidget *parent) { return makeForm(parent, &made); };
        QWidget *first = m_main->dockForm(QStringLiteral("a"), create);
        QVERIFY(first);
        QCOMPARE(m_main->panelGround()->frontPage(), first);
        QVERIFY(!m_main->memoTishi()->isVisible());
        QTest::keyClicks(first->findChild<QLineEdit *>(), QStringLiteral("Li Si"));

        QWidget *other = m_main->dockForm(QStringLiteral("b"), create);
        QCOMPARE(m_main->panelGround()->frontPage(), other);
        // The form behind stays alive but out of the keyboard's reach.
        QVERIFY(!first->isEnabled());

        QCOMPARE(m_main->dockForm(QStringLiteral("a"), create), first);
        QCOMPARE(made, 2);
        QCOMPARE(m_main->panelGround()->frontPage(), first);
        QVERIFY(first->isEnabled());
        QVERIFY(!other->isEnabled());
        QCOMPARE(first->findChild<QLineEdit *>()->text(), QStringLiteral("Li Si"));
        QCOMPARE(first->geometry(), m_main->panelGround()->rect());

        // A form that hides itself uncovers the one behind, which takes the keyboard again.
        first->findChild<QPushButton *>()->click();
        QCOMPARE(m_main->panelGround()->frontPage(), other);
        QVERIFY(other->isEnabled());
        QCOMPARE(m_main->dockForm(QStringLiteral("a"), create), first);
        QVERIFY(first->isVisible());
    }

    void categoryActionBringsBackTheSameFormWithItsInput()
    {
        start({findCategory(1)->permissionColumn});
        QAction *category = m_main->action(QStringLiteral("ManageInfo_fgyz"));
        QVERIFY(category->isEnabled());
        category->trigger();
        QWidget *form = m_main->panelGround()->frontPage();
        QVERIFY(form && form != m_main->memoTishi());
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("Edit_XM"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Wang"));

        int made = 0;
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
        QCOMPARE(m_main->dockForm(QStringLiteral("none"), [](QWidget *) { return nullptr; }), nullptr);
        QCOMPARE(m_main->panelGround()->frontPage(), m_main->memoTishi());
    }

    void exportActionBringsTheMessagePaneInFront()
    {
        start({QStringLiteral("_增量导出")});
        int made = 0;
        QWidget *form = m_main->dockForm(QStringLiteral("a"), [&made](QWidget *p) { return makeForm(p, &made); });
        m_main->action(QStringLiteral("ExportInfo_ZL"))->trigger();
        QCOMPARE(m_main->panelGround()->frontPage(), m_main->memoTishi());
        QVERIFY(!form->isEnabled());
        QVERIFY(m_main->memoTishi()->toPlainText().endsWith(QStringLiteral("没有更新数据导出!")));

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
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("System_WorkFlowPicItem"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("System_WorkerItem"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_main->memoTishi());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(qobject_cast<GroupBarItem *>(QApplication::focusWidget()));

        auto *download = m_main->findChild<GroupBarItem *>(QStringLiteral("System_DownLoadItem"));
        QVERIFY(download);
        download->setFocus();
        QTest::keyClick(download, Qt::Key_Return);
        QWidget *front = m_main->panelGround()->frontPage();
        QVERIFY(front && front != m_main->memoTishi());
        QVERIFY(download->isChecked());

        auto *quit = m_main->findChild<GroupBarItem *>(QStringLiteral("System_CloseItem"));
        quit->setFocus();
        QTest::keyClick(quit, Qt::Key_Space);
        QVERIFY(!m_main->isVisible());
    }

    void closeIsRefusedWhileThePackageIsEncrypted()
    {
        start({});
        auto tag = ExportJob::TimerJiamiState::Encrypting;
        m_main->setTimerJiamiTagSource([&tag] { return tag; });
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        tag = ExportJob::TimerJiamiState::Encrypted;
        m_main->action(QStringLiteral("System_Close"))->trigger();
        QVERIFY(!m_main->isVisible());
    }

    // While the worker takes the change records and writes the files, closing is refused too;
    // once the export is through, the window closes.
    void closeIsRefusedWhileTheExportWorks()
    {
        start({QStringLiteral("_全量导出"), QStringLiteral("_3_高级专业技术人才")}, [](Store &store) {
            QVERIFY(store.ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) "
                                                 "values (1, '110101198001010011', '张三', 3, 0)")));
            QVERIFY(store.MarkChanged(QStringLiteral("RYXX"), 1));
        });
        ExportJob *job = m_main->exportJob();
        job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
        QSignalSpy finished(job, &ExportJob::finished);
        m_main->action(QStringLiteral("ExportInfo_QL"))->trigger();
        // The worker's end reaches this thread only through its event loop: it is still working.
        QVERIFY(job->isWorking());
        QCOMPARE(m_main->timerJiamiTag(), ExportJob::TimerJiamiState::NoPackage);
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QVERIFY(finished.wait(60000));
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(m_main->close());
    }

    void progressBarFollowsTheExport()
    {
        start({});
        QVERIFY(!m_main->exportProgress()->isVisible());
        emit m_main->exportJob()->progress(3, 30, 1200);
        QVERIFY(m_main->exportProgress()->isVisible());
        QCOMPARE(m_main->exportProgress()->value(), 3);
        QCOMPARE(m_main->exportProgress()->maximum(), 30);
        emit m_main->exportJob()->finished(true);
        QVERIFY(!m_main->exportProgress()->isVisible());
    }

    // What an export cut off in the last run left is cleared away as the window first shows.
    void startClearsAfterAnInterruptedExport()
    {
        const QString out = m_dir->path() + QStringLiteral("/out/");
        const QString leftover = out + QStringLiteral("20260305143007/DATA");
        QVERIFY(QDir().mkpath(leftover));
        QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/数据导出文件夹")));
        start({}, [&](Store &store) {
            store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"), {out});
        });
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(m_main->memoTishi()->toPlainText().contains(
            QStringLiteral("已清除中断的导出留下的文件：20260305143007")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
