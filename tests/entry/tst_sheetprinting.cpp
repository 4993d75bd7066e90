/*
 * Drives printing from the category form and from the person search, and checks the stored rows,
 * the PDF files and the prompts that follow. The fixture's m_prompt takes the place of message and
 * file dialogs: it answers from queues and records what was shown, so a test clears it and queues
 * its answers before the action it is about. The preview is modal and blocks the action that opens
 * it, so withPreview looks at it and closes it from a timer.
 */
#include "entry/CategoryForm.h"
#include "entry/PersonSearchDialog.h"
#include "entry/print/SheetPreviewDialog.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/IdentityNumbers.h"
#include "tests/support/StoreFixture.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the form tests. unsavedChangeIsSavedOrNothingPrinted also needs it to be the same
// number twice, to have the second person refused.
const QString kNumber = validIdentityNumber(u"11010519491231002"_s);

// Blanks and line breaks are taken out, so a wrapped value is still found. A tool that fails gives
// empty text, in which the names looked for are missing.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression(u"\\s+"_s));
}

// Runs action; when it opens the sheet preview (within wait ms, for a shortcut's click comes a
// moment later), inspect looks at it and the preview is closed. true when it was opened.
bool withPreview(const std::function<void()> &action, const std::function<void(SheetPreviewDialog *)> &inspect = {},
                 int wait = 0)
{
    bool opened = false;
    // A modal dialog runs its own event loop inside action, so code after that call cannot reach
    // it. The timer keeps firing in that loop and finds the dialog as the active modal widget.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<SheetPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        // Stopped before inspect, which may run an event loop of its own, so that the timer does
        // not enter this handler again for the same preview.
        poll.stop();
        opened = true;
        // Has the pages laid out now, so that inspect finds the page count and the result.
        preview->preview()->updatePreview();
        if (inspect)
            inspect(preview);
        // Ends the dialog's loop, and with it the wait inside action; without this the test would
        // hang.
        preview->reject();
    });
    // Has to run before action, which does not return while the preview is open.
    poll.start();
    action();
    // With wait at 0 the preview must have come and gone within action. Otherwise events are run
    // until the timer has seen it or the time is up. The timer dies with this function, so its
    // handler cannot outlive the locals it refers to.
    return wait > 0 ? QTest::qWaitFor([&opened] { return opened; }, wait) : opened;
}

} // namespace

// 打印登记表 on the category form and 打印所选 in the person search.
class TestSheetPrinting : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedPersonGoesToThePreview();
    void unsavedChangeIsSavedOrNothingPrinted();
    void blankFormPrintsNothing();
    void searchPrintsTheChosenPersons();

private:
    CategoryForm *makeForm();
    // Looks the field up by object name in the current form, so makeForm has to come first.
    QLineEdit *edit(const char *name) const { return m_form->findChild<QLineEdit *>(QLatin1String(name)); }
    void storePerson(qint64 id, const QString &name);

    // Owns the form. The pointer makeForm returns is good until the next makeForm or until
    // cleanup.
    std::unique_ptr<CategoryForm> m_form;
};

void TestSheetPrinting::init()
{
    QVERIFY(openFixture());
    // Set before a test makes its form, which is handed m_ctx.
    m_ctx.Session = {u"lr01"_s, u"王五"_s, u"录入员"_s};
}

void TestSheetPrinting::cleanup()
{
    // The form is built on m_ctx, so it goes before the fixture behind it is closed.
    m_form.reset();
    closeFixture();
}

CategoryForm *TestSheetPrinting::makeForm()
{
    m_form = std::make_unique<CategoryForm>(m_ctx, *findCategory(1), *findLayout(1));
    m_form->show();
    // A key shortcut needs an active window. Activation takes a moment, so the test that sends one
    // waits for it.
    m_form->activateWindow();
    return m_form.get();
}

void TestSheetPrinting::storePerson(qint64 id, const QString &name)
{
    // The prefix has 16 digits and the helper is given 17, as for kNumber, so the id must be a
    // single digit: id 1 passes 11010519800101001.
    QVERIFY(m_store->ExecSql(u"insert into t_jbqk (RYID, IDCARD, RCLX, XM, CSRQ) values (?, ?, 1, ?, '1980-01-01')"_s,
                             {id, validIdentityNumber(u"1101051980010100"_s + QString::number(id)), name}));
}

void TestSheetPrinting::storedPersonGoesToThePreview()
{
    CategoryForm *form = makeForm();
    QVERIFY(QTest::qWaitForWindowActive(form));
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(u"张三"_s);
    form->BtnSaveClick();
    // Drops the messages from saving, so that the first prompt recorded below belongs to printing.
    m_prompt.clear();

    const QString pdf = m_dir->filePath(u"张三.pdf"_s);
    m_prompt.fileAnswers.enqueue(pdf);
    int pages = 0;
    edit("Edit_XM")->setFocus();
    // Print is triggered only where no printer is installed, so no sheet goes to a real one. A
    // failed check inside the lambda leaves the lambda alone, and withPreview still closes the
    // dialog.
    const bool opened = withPreview([this] { QTest::keyClick(edit("Edit_XM"), Qt::Key_P, Qt::ControlModifier); },
                                    [&](SheetPreviewDialog *preview) {
                                        pages = preview->preview()->pageCount();
                                        QVERIFY(preview->previewResult().done());
                                        preview->findChild<QAction *>(u"ActionSavePdf"_s)->trigger();
                                        if (QPrinterInfo::availablePrinters().isEmpty())
                                            preview->findChild<QAction *>(u"ActionPrint"_s)->trigger();
                                    },
                                    5000);
    QVERIFY(opened);
    QCOMPARE(pages, 1);
    // Nothing was unsaved, so nothing was asked before the preview.
    QCOMPARE(m_prompt.shown.first().kind, u"saveFile"_s);
    QVERIFY(m_prompt.texts().contains(u"登记表已存为：\n"_s + pdf));
    if (QPrinterInfo::availablePrinters().isEmpty())
        QCOMPARE(m_prompt.lastText(), u"没有可用的打印机，可以另存为 PDF 后再打印。"_s);
    QVERIFY(pdfText(pdf).contains(u"张三"_s));
    QVERIFY(pdfText(pdf).contains(kNumber));
}

void TestSheetPrinting::unsavedChangeIsSavedOrNothingPrinted()
{
    CategoryForm *form = makeForm();
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(u"张三"_s);
    form->BtnSaveClick();
    // Typed after the save, so the form now holds a change that the store does not.
    edit("Edit_XM")->setText(u"张三丰"_s);
    const QString question = u"打印登记表前须先保存当前人员的信息，是否保存？"_s;

    m_prompt.clear();
    // Saying no leaves both sides as they were: the store keeps the old name, the field keeps the
    // typed one, and no preview opens.
    m_prompt.hintAnswers.enqueue(false);
    QVERIFY(!withPreview([form] { form->BtnPrintClick(); }));
    QCOMPARE(m_prompt.texts(), QStringList{question});
    QCOMPARE(m_store->SqlScalar(u"select XM from t_jbqk where IDCARD = ?"_s, {kNumber}), u"张三"_s);
    QCOMPARE(edit("Edit_XM")->text(), u"张三丰"_s);

    m_prompt.clear();
    // Saying yes saves before the preview opens, which is why the message about the save follows
    // the question.
    m_prompt.hintAnswers.enqueue(true);
    QVERIFY(withPreview([form] { form->BtnPrintClick(); }));
    QCOMPARE(m_prompt.texts(), (QStringList{question, u"信息保存成功！"_s}));
    QCOMPARE(m_store->SqlScalar(u"select XM from t_jbqk where IDCARD = ?"_s, {kNumber}), u"张三丰"_s);

    // A new person is saved first as well; a save the checks refuse prints nothing.
    form->BtnNewClick();
    // This number was stored by the first save, so the new person is refused as a duplicate. No
    // answer is queued for the question; the refusal among the prompts shows that it then counts
    // as yes.
    edit("Edit_IDCARD")->setText(kNumber);
    edit("Edit_XM")->setText(u"李四"_s);
    m_prompt.clear();
    QVERIFY(!withPreview([form] { form->BtnPrintClick(); }));
    QCOMPARE(m_prompt.texts(), (QStringList{question, u"此居民身份证号码已经存在，请重新输入！"_s}));
}

void TestSheetPrinting::blankFormPrintsNothing()
{
    CategoryForm *form = makeForm();
    // Unlike the new person above, nothing has been typed here, so there is no offer to save, just
    // the request to find or save someone first.
    form->BtnNewClick();
    m_prompt.clear();
    QVERIFY(!withPreview([form] { form->BtnPrintClick(); }));
    QCOMPARE(m_prompt.texts(), QStringList{u"请先查找或保存一位人员，再打印登记表。"_s});
}

void TestSheetPrinting::searchPrintsTheChosenPersons()
{
    storePerson(1, u"赵一"_s);
    storePerson(2, u"钱二"_s);
    storePerson(3, u"孙三"_s);
    PersonSearchDialog dialog(m_ctx, 1);
    dialog.btnAllClick();
    QCOMPARE(dialog.rowCount(), 3);
    auto *grid = dialog.findChild<QTableView *>(u"DBGridEh1"_s);
    // The second call clears this selection, and the third adds row 2 again. That leaves rows 0
    // and 2, persons 1 and 3, with the row between them not chosen.
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(dialog.selectedPersonIds(), (QList<qint64>{1, 3}));

    // The file dialog cancelled: nothing is written or said.
    m_prompt.clear();
    // No file answer is queued, which the prompt treats as a cancelled dialog.
    dialog.btnPrintSelClick();
    QCOMPARE(m_prompt.texts(), QStringList());

    // Given without an ending: both the message and the file written must carry the added .pdf.
    const QString pdf = m_dir->filePath(u"所选"_s);
    m_prompt.fileAnswers.enqueue(pdf);
    dialog.btnPrintSelClick();
    QCOMPARE(m_prompt.lastText(), u"登记表已存为：\n"_s + pdf + u".pdf"_s);
    const QString text = pdfText(pdf + u".pdf"_s);
    QVERIFY(text.contains(u"赵一"_s));
    QVERIFY(text.contains(u"孙三"_s));
    QVERIFY(!text.contains(u"钱二"_s));
}

QTEST_MAIN(TestSheetPrinting)
#include "tst_sheetprinting.moc"
