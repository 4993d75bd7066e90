#include "admin/ReferenceDocuments.h"
#include "admin/ReferenceDownloads.h"
#include "admin/WorkflowChart.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the save dialog was asked to propose.
class SaveDialogPrompt final : public Prompt {
public:
    // Messages, hints and choices all land here, so an empty list proves that no text of any kind
    // was shown.
    QStringList hints;
    QStringList proposed;
    QString filter;
    // Answers are used first in, first out. Once the queue is empty, saveFile returns a null
    // string, which stands for a cancelled dialog.
    QQueue<QString> answers;

    void message(const QString &text) override { hints << text; }
    bool hint(const QString &text, bool) override
    {
        hints << text;
        return true;
    }
    bool choose(const PromptChoice &choice) override
    {
        hints << choice.text;
        return false;
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &f, const QString &proposedPath) override
    {
        filter = f;
        // Recorded before the answer is looked up, so cancelled dialogs are counted as well.
        proposed << proposedPath;
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

// Since 31 is odd, i * 31 % 256 runs through all 256 byte values before repeating (0, 31, 62 and
// so on; i = 9 gives 23). The data therefore holds zero bytes and line ends that a text-mode copy
// would damage.
QByteArray documentBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 31 % 256));
    return bytes;
}

} // namespace

class TestReferenceDocs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowButtonNamesItsDocument_data();
    void rowButtonNamesItsDocument();
    void copiesByteForByteAndReplaces();
    void missingSourceAsksNothing();
    void failedCopyLeavesNoFile();
    void windowRowsAndDisabledButtons();
    void workFlowPictureIsBuiltIn();

private:
    // Needs the docs folder made by init. The file is flushed and closed when it goes out of
    // scope, before the code under test reads it.
    void deliver(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir->path() + QStringLiteral("/docs/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a missing copy fails the comparison with
        // the expected bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    SaveDialogPrompt m_prompt;
    AppContext m_ctx;
};

void TestReferenceDocs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/docs")));
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/saved")));
    // Assigning keeps the object at the same address, while its lists and any answers left in the
    // queue are cleared.
    m_prompt = SaveDialogPrompt();
    m_ctx = AppContext();
    m_ctx.AppDir = m_dir->path();
    // Must follow the reset of m_ctx above, which would otherwise wipe the pointer.
    m_ctx.prompt = &m_prompt;
}

void TestReferenceDocs::cleanup()
{
    m_dir.reset();
}

void TestReferenceDocs::rowButtonNamesItsDocument_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("proposedName");

    // The button's prefix picks the kind of document and its number the row: DownLoad_ reads
    // n.table, ActionDOC_ reads n.info and ActionDOC2_ reads n.info2.
    QTest::newRow("row 1, 信息表") << QStringLiteral("DownLoad_1") << QStringLiteral("1.table")
                                   << QStringLiteral("1.非公有制经济组织高层次经营管理人才信息表.doc");
    // The window's label for row 2 includes （优秀）, but the proposed file name leaves it out.
    QTest::newRow("row 2 without （优秀）")
        << QStringLiteral("DownLoad_2") << QStringLiteral("2.table") << QStringLiteral("2.农村实用人才信息表.doc");
    QTest::newRow("row 9, 入库条件") << QStringLiteral("ActionDOC_9") << QStringLiteral("9.info")
                                     << QStringLiteral("9.高层次宣传文化人才入库条件.doc");
    QTest::newRow("row 10, 填表说明") << QStringLiteral("ActionDOC2_10") << QStringLiteral("10.info2")
                                      << QStringLiteral("10.高层次旅游人才填表说明.doc");
}

void TestReferenceDocs::rowButtonNamesItsDocument()
{
    QFETCH(QString, button);
    QFETCH(QString, source);
    QFETCH(QString, proposedName);
    // Starting with the source's own name makes each content different, so copying the wrong
    // document cannot pass.
    const QByteArray bytes = source.toUtf8() + QByteArray(1, '\0') + documentBytes();
    deliver(source, bytes);
    const QString target = m_dir->path() + QStringLiteral("/saved/copy.doc");
    m_prompt.answers.enqueue(target);

    ReferenceDownloads window(m_ctx);
    window.findChild<QPushButton *>(button)->click();

    QCOMPARE(m_prompt.hints, QStringList{});
    QCOMPARE(m_prompt.proposed.size(), 1);
    // Only the last part of the path is compared; the proposed folder is left open.
    QCOMPARE(m_prompt.proposed.first().section(QLatin1Char('/'), -1), proposedName);
    QCOMPARE(m_prompt.filter, QStringLiteral("Word文档|*.doc"));
    QCOMPARE(read(target), bytes);
}

void TestReferenceDocs::copiesByteForByteAndReplaces()
{
    const QByteArray bytes = documentBytes();
    deliver(QStringLiteral("Worker.info"), bytes);
    const QString target = m_dir->path() + QStringLiteral("/saved/工作分工.doc");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is 100000 bytes longer than the new one, so a copy that overwrote it without
    // truncating would leave a tail of x.
    old.write(QByteArray(300000, 'x'));
    old.close();

    m_prompt.answers.enqueue(target);
    System_WorkerExecute(m_ctx);
    QCOMPARE(m_prompt.proposed.first().section(QLatin1Char('/'), -1), QStringLiteral("工作分工.doc"));
    QCOMPARE(read(target), bytes);
    // The target must be the only file left, with no temporary or backup file beside it.
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/saved")).entryList(QDir::Files),
             QStringList{QStringLiteral("工作分工.doc")});

    // Cancelling the dialog writes nothing.
    deliver(QStringLiteral("WorkFlow.info"), "flow");
    // The only queued answer was used above, so this dialog counts as cancelled.
    System_WorkFlowExecute(m_ctx);
    QCOMPARE(m_prompt.proposed.last().section(QLatin1Char('/'), -1), QStringLiteral("工作流程.doc"));
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/saved")).entryList(QDir::Files).size(), 1);
}

void TestReferenceDocs::missingSourceAsksNothing()
{
    // No document was delivered, so the hint has to come before any save dialog opens.
    System_WorkerExecute(m_ctx);
    QCOMPARE(m_prompt.hints, QStringList{QStringLiteral("源文件丢失！")});
    QVERIFY(m_prompt.proposed.isEmpty());

    ReferenceDownloads window(m_ctx);
    window.ActionDOC2Execute(3);
    QCOMPARE(m_prompt.hints.size(), 2);
    QVERIFY(m_prompt.proposed.isEmpty());

    // A source name that leaves the docs folder is no document.
    QFile outside(m_dir->path() + QStringLiteral("/secret"));
    // The file has to exist: otherwise SourceMissing would come from its absence and prove nothing
    // about the name.
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    QCOMPARE(SaveReferenceDocument(m_ctx, QStringLiteral("../secret"), QStringLiteral("x")),
             ReferenceSaveResult::SourceMissing);
}

void TestReferenceDocs::failedCopyLeavesNoFile()
{
    deliver(QStringLiteral("5.table"), documentBytes());
    // This folder is never created, so the dialog is answered normally and the copy itself fails.
    const QString target = m_dir->path() + QStringLiteral("/no such folder/5.doc");
    m_prompt.answers.enqueue(target);
    QCOMPARE(SaveReferenceDocument(m_ctx, QStringLiteral("5.table"), QStringLiteral("5.高技能人才信息表")),
             ReferenceSaveResult::CopyFailed);
    QVERIFY(!QFile::exists(target));
    // The failure is reported through the return value alone, without a message.
    QVERIFY(m_prompt.hints.isEmpty());
}

void TestReferenceDocs::windowRowsAndDisabledButtons()
{
    ReferenceDownloads window(m_ctx);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("2.农村（优秀）实用人才"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label8"))->pos(), QPoint(512, 85));
    // Rows 1 to 7 fill the left column at 66 pixels each, so row 7 sits at 85 + 396 = 481, and row
    // 8 starts the right column at the top.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label7"))->pos(), QPoint(106, 85 + 6 * 66));
    for (int row = 1; row <= 14; ++row) {
        for (const char *kind : {"DownLoad_", "ActionDOC2_", "ActionDOC_"}) {
            auto *button = window.findChild<QPushButton *>(QLatin1String(kind) + QString::number(row));
            QVERIFY(button);
            // All 14 rows have their three buttons, but only rows 1 to 11 are enabled.
            QCOMPARE(button->isEnabled(), row <= 11);
        }
    }
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("ActionDOC2_3"))->text(), QStringLiteral("[填表说明]"));
    // Works out as x 282 and y 241: row 3 is two steps of 66 below 85, and its buttons lie 24
    // below the label.
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("ActionDOC_3"))->geometry(),
             QRect(106 + 16 + 160, 85 + 2 * 66 + 24, 73, 22));
    // Calling the action directly bypasses the disabled button, so the row itself must be refused
    // without a prompt.
    window.DownLoadExecute(12);
    QVERIFY(m_prompt.hints.isEmpty() && m_prompt.proposed.isEmpty());

    // Docked in a pane larger than its rows, the blue area fills the pane and the rows stay put.
    window.resize(1140, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Tab goes from button to button and from the last one round to the first, never onto the frame.
    auto *last = window.findChild<QPushButton *>(QStringLiteral("ActionDOC_11"));
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    QVERIFY(qobject_cast<QPushButton *>(QApplication::focusWidget()));
    auto *content = window.findChild<QWidget *>(QStringLiteral("PanelContent"));
    QCOMPARE(content->size(), QSize(1140, 700));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label8"))->pos(), QPoint(512, 85));
    const QImage shown = window.grab().toImage();
    // This point is close to the bottom right corner, away from the rows, so it shows the bare
    // background.
    QCOMPARE(shown.pixelColor(1100, 650), content->palette().color(QPalette::Window));
}

void TestReferenceDocs::workFlowPictureIsBuiltIn()
{
    WorkflowChart window(m_ctx);
    // No picture file was put under AppDir, so the image must come from the program itself.
    QCOMPARE(window.picture().size(), QSize(960, 720));
    QCOMPARE(window.picture().format(), QImage::Format_RGB888);
    window.resize(400, 300);
    const QImage shown = window.grab().toImage();
    // The window may be smaller than its picture. grab() gives device pixels, so these numbers
    // hold at a scale factor of 1.
    QCOMPARE(shown.size(), QSize(400, 300));
}

QTEST_MAIN(TestReferenceDocs)
#include "tst_referencedocs.moc"
