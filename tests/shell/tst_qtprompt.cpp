#include "shell/QtPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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

QTEST_MAIN(TestQtPrompt)
#include "tst_qtprompt.moc"
