#include "shell/QtPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
};

// Reads the box that the prompt opened and answers it with the button captioned `answer`.
void answerNextBox(SeenBox *seen, const QString &answer)
{
    QTimer::singleShot(0, [seen, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton *button : box->buttons())
            seen->buttons << button->text();
        seen->buttons.sort();
        for (QAbstractButton *button : box->buttons())
            if (button->text() == answer)
                button->click();
    });
}

} // namespace

class TestQtPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("信息采集")); }
    void boxesCarryTheirTitleAndChineseButtons();
    void boxesShowTheirWholeTitleWithinTheScreen();
    void confirmDefaultsToCancel();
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
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            size = box->size();
            flags = box->windowFlags();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->accept();
        });
        prompt.message(text);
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
        QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!prompt.confirm(QStringLiteral("是否确定？")));
    QCOMPARE(defaultButton, QStringLiteral("取消"));

    // The ordinary question keeps OK as its default.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    QVERIFY(prompt.hint(QStringLiteral("是否确定？"), true));
}

QTEST_MAIN(TestQtPrompt)
#include "tst_qtprompt.moc"
