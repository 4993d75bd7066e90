/*
 * Opens four dialogs, one per table row, and compares their window flags and size with what the
 * row demands. A row holds a factory, the flags that must be set, the flags that must be absent
 * and whether the size is fixed. Qt Test runs the data function before init, so the rows store
 * factories and the dialog is made later, once the fixture's context is ready.
 */
#include "admin/AccountEditor.h"
#include "app/LoginDialog.h"
#include "entry/PersonSearchDialog.h"
#include "export/ExportSelectionDialog.h"
#include "tests/support/StoreFixture.h"

#include <QDialog>
#include <QTest>

#include <functional>
#include <memory>

using MakeDialog = std::function<QDialog *(AppContext &)>;
// Lets the std::function travel through the test table, which needs a registered metatype for each
// column.
Q_DECLARE_METATYPE(MakeDialog)

// The title bars the dialogs are meant to have: what a window manager may draw follows from
// these flags, so each dialog asks for exactly its own.
class TestWindowFrames : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openFixture()); }
    void cleanup() { closeFixture(); }

    void dialogsCarryTheirTitleBars_data()
    {
        using Make = MakeDialog;
        QTest::addColumn<Make>("make");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("fixedSize");
        const int noButtons = Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint;
        // Fixed border with only the system menu.
        QTest::newRow("用户登录") << Make([](AppContext &ctx) { return new LoginDialog(ctx); })
                              << int(Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
                              << int(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint) << true;
        // Without title-bar buttons.
        QTest::newRow("用户管理") << Make([](AppContext &ctx) { return new AccountEditor(ctx); })
                              << int(Qt::WindowTitleHint) << noButtons << false;
        QTest::newRow("导出数据选择") << Make([](AppContext &ctx) { return new ExportSelectionDialog(ctx); })
                                << int(Qt::WindowTitleHint) << noButtons << false;
        // System menu and minimise button only.
        QTest::newRow("查找信息") << Make([](AppContext &ctx) { return new PersonSearchDialog(ctx, 1); })
                              << int(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
                              << int(Qt::WindowMaximizeButtonHint) << false;
    }

    void dialogsCarryTheirTitleBars()
    {
        using Make = MakeDialog;
        QFETCH(Make, make);
        QFETCH(int, wanted);
        QFETCH(int, refused);
        QFETCH(bool, fixedSize);
        // Owned by this scope, so the dialog is gone before cleanup closes the fixture whose
        // context it was given.
        std::unique_ptr<QDialog> dialog(make(m_ctx));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const Qt::WindowFlags flags = dialog->windowFlags();
        // The window type is a group of bits, not one flag. It is masked and compared whole
        // because Qt::Tool, for example, also contains the bits of Qt::Dialog.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        // Without this hint Qt adds its default title-bar buttons to those asked for.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QCOMPARE(int(flags & Qt::WindowFlags(wanted)), wanted);
        // Any single bit left over from the refused set fails the row.
        QCOMPARE(int(flags & Qt::WindowFlags(refused)), 0);
        // A fixed size shows as equal minimum and maximum sizes; the other rows make no claim
        // about resizing.
        if (fixedSize)
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        // Every dialog has to fit a 1366 by 768 screen.
        QVERIFY(dialog->width() <= 1366 && dialog->height() <= 768);
    }
};

QTEST_MAIN(TestWindowFrames)
#include "tst_windowframes.moc"
