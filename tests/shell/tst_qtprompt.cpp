/*
 * Opens real message boxes through QtPrompt and checks their title, buttons, size and default
 * answer. Each prompt call blocks until its box is closed, so the test first queues a zero timer,
 * which fires inside the box's own event loop, reads the box and answers it. The values it
 * collects are compared after the call has returned.
 */
#include "shell/QtPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Stays empty when no message box was open as the timer fired, so the comparisons in the test then
// fail.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
};

// Reads the box that the prompt opened and answers it with the button captioned `answer`.
void answerNextBox(SeenBox *seen, const QString &answer)
{
    // Has to be called before the prompt, as nothing after the blocking call would run in time.
    // The pointer stays valid because the caller's SeenBox outlives that call.
    QTimer::singleShot(0, [seen, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton *button : box->buttons())
            seen->buttons << button->text();
        // The order of buttons differs between platforms, so they are sorted before being
        // compared; 取消 then comes before 确定.
        seen->buttons.sort();
        // The answer must equal a caption exactly; otherwise nothing is clicked and the box stays
        // open.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == answer)
                button->click();
    });
}

} // namespace

class TestQtPrompt : public QObject {
    Q_OBJECT

private slots:
    // message() shows the application name as its title, so the name has to be set before the
    // first box.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("信息采集")); }
    void boxesCarryTheirTitleAndChineseButtons();
    void boxesShowTheirWholeTitleWithinTheScreen();
    void confirmDefaultsToCancel();
    void choiceFitsASmallScreenAndDeclinesByDefault_data();
    void choiceFitsASmallScreenAndDeclinesByDefault();
};

void TestQtPrompt::boxesCarryTheirTitleAndChineseButtons()
{
    QtPrompt prompt;

    SeenBox plain;
    answerNextBox(&plain, QStringLiteral("确定"));
    prompt.message(QStringLiteral("保存成功！"));
    QCOMPARE(plain.title, QStringLiteral("信息采集"));
    QCOMPARE(plain.text, QStringLiteral("保存成功！"));
    QCOMPARE(plain.buttons, QStringList{QStringLiteral("确定")});

    SeenBox question;
    answerNextBox(&question, QStringLiteral("取消"));
    // With true as second argument hint() is a question with two buttons, and cancelling gives
    // false. Without it there is only 确定, and the result is true.
    QVERIFY(!prompt.hint(QStringLiteral("是否确定？"), true));
    QCOMPARE(question.title, QStringLiteral("提示"));
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));

    SeenBox confirmed;
    answerNextBox(&confirmed, QStringLiteral("确定"));
    QVERIFY(prompt.hint(QStringLiteral("源文件丢失！")));
    QCOMPARE(confirmed.buttons, QStringList{QStringLiteral("确定")});
}

// A short text would make a box narrower than its title ("信…"); a long one must stay on a
// 1366 x 768 screen. Each box has a fixed border with only the system menu.
void TestQtPrompt::boxesShowTheirWholeTitleWithinTheScreen()
{
    QtPrompt prompt;
    for (const QString &text : {QStringLiteral("好"), QStringLiteral("信息保存成功！"), QString(QStringLiteral("很长的一行说明"))
                                                                                        .repeated(8)}) {
        QSize size;
        int titleWidth = 0;
        Qt::WindowFlags flags;
        // The locals are captured by reference, which works because message() does not return
        // before the lambda has filled them and closed the box.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            size = box->size();
            flags = box->windowFlags();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->accept();
        });
        prompt.message(text);
        // The 100 pixels are room beside the title text, which for a text such as 好 is wider than
        // the message itself.
        QVERIFY2(size.width() >= titleWidth + 100, qPrintable(text));
        QVERIFY(size.width() <= 1366 && size.height() <= 768);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }
}

// A question whose OK cannot be taken back: Enter alone answers Cancel.
void TestQtPrompt::confirmDefaultsToCancel()
{
    QtPrompt prompt;
    QString defaultButton;
    QTimer::singleShot(0, [&defaultButton] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        defaultButton = box->defaultButton()->text();
        // Sent to the box and not to a button, so the default button is the one that answers.
        QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!prompt.confirm(QStringLiteral("是否确定？")));
    QCOMPARE(defaultButton, QStringLiteral("取消"));

    // The ordinary question keeps OK as its default.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    QVERIFY(prompt.hint(QStringLiteral("是否确定？"), true));
}

void TestQtPrompt::choiceFitsASmallScreenAndDeclinesByDefault_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    // Return and Esc name keys and match no caption, while 恢复 is the caption of the accepting
    // button. The lambda in the test tells them apart by this text.
    QTest::newRow("Return") << QStringLiteral("Return") << false;
    QTest::newRow("Esc") << QStringLiteral("Esc") << false;
    QTest::newRow("恢复") << QStringLiteral("恢复") << true;
}

// However many findings the details hold, the box and its buttons stay on a 1366 × 768 screen,
// folded or unfolded, and a stray Return or Esc never restores.
void TestQtPrompt::choiceFitsASmallScreenAndDeclinesByDefault()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    PromptChoice choice;
    choice.text = QStringLiteral("本地数据库检查发现数据已损坏，请停止录入。\n最新的可用备份：2026-12-21 08:00:00。是否用它恢复？");
    QStringList findings;
    // Each finding takes two lines, so the details grow to 800 lines, far more than the screen
    // could show at once.
    for (int page = 1; page <= 400; ++page)
        findings << QStringLiteral("*** in database main ***\nPage %1: btreeInitPage() returns error code 11").arg(page);
    choice.details = findings.join(QLatin1Char('\n'));
    choice.accept = QStringLiteral("恢复");
    choice.decline = QStringLiteral("以后再说");

    const QSize screen(1366, 768);
    QSize folded;
    QSize unfolded;
    QString defaultButton;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // frameGeometry() includes the window frame, which also has to fit on the screen.
        folded = box->frameGeometry().size();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The button that unfolds the details has the action role, so it is found without relying
        // on its caption.
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                button->click(); // the details
        }
        // Lets the box take the size it wants with the details open before it is measured again.
        box->adjustSize();
        unfolded = box->frameGeometry().size();
        if (answer == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == QLatin1String("Esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        // For Return and Esc no caption matches and nothing is clicked here. The box still exists
        // even if the key has closed it, since choose() has not returned yet.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
    });
    QtPrompt prompt;
    QCOMPARE(prompt.choose(choice), accepted);
    QCOMPARE(defaultButton, QStringLiteral("以后再说"));
    // The sizes start out invalid, so isEmpty() also catches the case that the lambda found no
    // box.
    QVERIFY2(!folded.isEmpty() && folded.width() <= screen.width() && folded.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(folded.width()).arg(folded.height())));
    // Being taller than before proves that the details were really opened; otherwise the limits
    // would say nothing about the unfolded box.
    QVERIFY2(unfolded.height() > folded.height() && unfolded.width() <= screen.width() &&
                 unfolded.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(unfolded.width()).arg(unfolded.height())));
}

QTEST_MAIN(TestQtPrompt)
#include "tst_qtprompt.moc"
