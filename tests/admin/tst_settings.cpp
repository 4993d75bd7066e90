/*
 * Tests the settings dialog, which edits the export folder, the compressor program and the ZIP
 * password kept as rows of the config table. Tests seed config, queue the folder chooser's answer,
 * call the click handlers, and then compare the table, the prompts shown and the live values in
 * m_ctx. Saving runs in steps, folder first and compressor next, and a refused step stops the
 * rest. m_ctx changes only when the whole save succeeds, so table and context are checked apart.
 */
#include "admin/SettingsDialog.h"
#include "shell/AppContext.h"
#include "store/Scrambler.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderComesOnlyFromTheChooser_data();
    void folderComesOnlyFromTheChooser();
    void saveStepsInOrder_data();
    void saveStepsInOrder();
    void unchangedSaveWritesTheSameValuesBack();
    void escapeClosesExceptInTheCompressorBox();

private:
    QString config(const QString &name)
    {
        // QCOMPARE treats null and empty strings as equal, so the expected value for a setting
        // that was not stored can be written as QString().
        return m_store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName=?"), {name});
    }
    int configRows(const QString &name)
    {
        // Counting rows shows whether a save replaced a setting or added a second row under the
        // same name.
        return m_store->SqlScalar(QStringLiteral("select count(*) from config where ConfigName=?"), {name}).toInt();
    }
    void setConfig(const QString &name, const QVariant &value)
    {
        // This always inserts, so calling it twice for one name would leave two rows.
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values (?, ?)"),
                                 {name, value}));
    }
    QLineEdit *pathBox(SettingsDialog &form) { return form.findChild<QLineEdit *>(QStringLiteral("Edit_ExportPath")); }
    QComboBox *zipBox(SettingsDialog &form) { return form.findChild<QComboBox *>(QStringLiteral("ComboBox_ZipPath")); }

};

void TestSettings::init()
{
    QVERIFY(openFixture());
    // This folder is not created. It only marks the starting value, so that a changed context can
    // be told from an untouched one.
    m_ctx.ExportDir = m_dir->path() + QStringLiteral("/old/");
    m_ctx.CompressorProgram = QStringLiteral("7za");
    // Scrambling and unscrambling must use the same pair, so the tests take it from the context
    // both times.
    m_ctx.deployment.ZipOffsetPair = {7, 11};
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/out")));
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/with blank")));
}

void TestSettings::cleanup()
{
    closeFixture();
}

void TestSettings::folderComesOnlyFromTheChooser_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("messages");
    const QString warning = QStringLiteral("您所指定的导出目录可能会使程序不能正确运行，请重新指定导出目录！");
    // A null answer stands for a cancelled chooser, and the box keeps the stored folder.
    QTest::newRow("cancelled") << QString() << QStringLiteral("/stored") << QStringList{};
    // The test does not create this folder: choosing checks the path for blanks, and whether it
    // exists matters only on saving.
    QTest::newRow("plain folder") << QStringLiteral("/data/export") << QStringLiteral("/data/export") << QStringList{};
    QTest::newRow("blank in path") << QStringLiteral("/data/my export") << QString() << QStringList{warning};
}

void TestSettings::folderComesOnlyFromTheChooser()
{
    QFETCH(QString, chosen);
    QFETCH(QString, box);
    QFETCH(QStringList, messages);
    setConfig(QStringLiteral("导出目录"), QStringLiteral("/stored"));
    SettingsDialog form(m_ctx);
    form.FormShow();
    // The box cannot be typed in, so the chooser is the only way for a user to change the folder.
    QVERIFY(pathBox(form)->isReadOnly());
    m_prompt.fileAnswers.enqueue(chosen);
    form.btnOpenClick();
    QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("chooseFolder"));
    QCOMPARE(m_prompt.shown.first().text, QStringLiteral("请指定导出目录"));
    QCOMPARE(pathBox(form)->text(), box);
    // The chooser is recorded in shown but is not among texts(), which is why a cancelled choice
    // expects an empty list.
    QCOMPARE(m_prompt.texts(), messages);
    if (!messages.isEmpty())
        QCOMPARE(m_prompt.shown.last().kind, QStringLiteral("hint"));
}

void TestSettings::saveStepsInOrder_data()
{
    QTest::addColumn<QString>("folder"); // under the temporary AppDir; empty for none
    QTest::addColumn<QString>("compressor");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedFolder");
    QTest::addColumn<QString>("storedCompressor");
    QTest::addColumn<bool>("applied");

    QTest::newRow("no folder") << QString() << QStringLiteral("7za") << QStringLiteral("指定导出目录不存在！")
                               << QString() << QString() << false;
    QTest::newRow("missing folder") << QStringLiteral("/gone") << QStringLiteral("7za")
                                    << QStringLiteral("指定导出目录不存在！") << QString() << QString() << false;
    // The folder is stored before the compressor is checked, so it stays in config although the
    // save as a whole is refused.
    QTest::newRow("empty compressor keeps the folder saved")
        << QStringLiteral("/out") << QStringLiteral("   ") << QStringLiteral("请指定压缩程序！")
        << QStringLiteral("/out") << QString() << false;
    // The blanks around the program path are removed before it is stored and applied.
    QTest::newRow("complete, blanks trimmed")
        << QStringLiteral("/out") << QStringLiteral("  /opt/7z/7za  ") << QString() << QStringLiteral("/out")
        << QStringLiteral("/opt/7z/7za") << true;
}

void TestSettings::saveStepsInOrder()
{
    QFETCH(QString, folder);
    QFETCH(QString, compressor);
    QFETCH(QString, message);
    QFETCH(QString, storedFolder);
    QFETCH(QString, storedCompressor);
    QFETCH(bool, applied);
    const QString base = m_dir->path();

    SettingsDialog form(m_ctx);
    form.FormShow();
    // Without a folder the chooser is not opened, and the box stays empty because config has no
    // row for it.
    if (!folder.isEmpty()) {
        m_prompt.fileAnswers.enqueue(base + folder);
        form.btnOpenClick();
    }
    zipBox(form)->setEditText(compressor);
    form.BtnOKClick();

    QCOMPARE(m_prompt.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(config(QStringLiteral("导出目录")), storedFolder.isEmpty() ? QString() : base + storedFolder);
    QCOMPARE(config(QStringLiteral("压缩程序")), storedCompressor);
    // A refused save leaves the result at 0, the value the dialog started with.
    QCOMPARE(form.result(), applied ? int(QDialog::Accepted) : 0);
    if (applied) {
        // The table keeps the folder as chosen, while the context gets a closing slash: "/out" is
        // stored and "/out/" is used.
        QCOMPARE(m_ctx.ExportDir, base + folder + QLatin1Char('/'));
        QCOMPARE(m_ctx.CompressorProgram, storedCompressor);
        // Nothing was stored for the password beforehand, so a complete save writes this row even
        // when it was never set.
        QCOMPARE(configRows(QStringLiteral("ZIP加密密码")), 1);
    } else {
        // Holds for the empty compressor case too, where the new folder is already in the table.
        QCOMPARE(m_ctx.ExportDir, base + QStringLiteral("/old/"));
        QCOMPARE(m_ctx.CompressorProgram, QStringLiteral("7za"));
        QCOMPARE(configRows(QStringLiteral("ZIP加密密码")), 0);
        // The refused box is emptied.
        QVERIFY(message.startsWith(QStringLiteral("指定")) ? pathBox(form)->text().isEmpty()
                                                           : zipBox(form)->currentText().isEmpty());
    }
}

void TestSettings::unchangedSaveWritesTheSameValuesBack()
{
    // The folder already ends in a slash, and saving must not add a second one.
    const QString folder = m_dir->path() + QStringLiteral("/out/");
    const QByteArray scrambled = ScrambleText(QStringLiteral("Zip 密码"), m_ctx.deployment.ZipOffsetPair);
    setConfig(QStringLiteral("导出目录"), folder);
    setConfig(QStringLiteral("压缩程序"), QStringLiteral("7za"));
    setConfig(QStringLiteral("ZIP加密密码"), scrambled);

    SettingsDialog form(m_ctx);
    form.FormShow();
    QCOMPARE(pathBox(form)->text(), folder);
    QCOMPARE(zipBox(form)->currentText(), QStringLiteral("7za"));
    // The form is never shown in this test, so isVisible would be false for any widget.
    // isVisibleTo tells whether the box would appear along with the form.
    QVERIFY(!form.findChild<QLineEdit *>(QStringLiteral("Edit_ZipPasswd"))->isVisibleTo(&form));
    form.BtnOKClick();

    QVERIFY(m_prompt.texts().isEmpty());
    QCOMPARE(config(QStringLiteral("导出目录")), folder);
    QCOMPARE(config(QStringLiteral("压缩程序")), QStringLiteral("7za"));
    const auto rows = m_store->query(QStringLiteral("select ConfigValue from config where ConfigName='ZIP加密密码'"));
    QVERIFY(rows && rows->rows.size() == 1);
    // Compared after unscrambling, so what counts is that the password survives, not that the
    // stored bytes are the same.
    QCOMPARE(UnscrambleText(rows->rows.first().value(0), m_ctx.deployment.ZipOffsetPair), QStringLiteral("Zip 密码"));
    QCOMPARE(configRows(QStringLiteral("导出目录")), 1);
    QCOMPARE(m_ctx.ExportDir, folder);
}

void TestSettings::escapeClosesExceptInTheCompressorBox()
{
    SettingsDialog form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The key goes to the editor inside the combo box, where Escape must not close the dialog and
    // lose the other entries.
    QTest::keyClick(zipBox(form)->lineEdit(), Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QTest::keyClick(pathBox(form), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Closing with Escape counts as cancelling, so nothing may be written.
    QCOMPARE(configRows(QStringLiteral("导出目录")), 0);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
