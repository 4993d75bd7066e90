/*
 * Drives DialogKeys with simulated key presses on a small dialog and checks where the focus goes,
 * when the finishing callback runs and when the dialog closes. Every test builds its own Form,
 * opens it and sends keys to one widget at a time. The callback only counts its calls, so a test
 * can tell finishing from closing. Rules for Enter and the watched buttons are set before the
 * dialog is opened.
 */
#include "shell/DialogKeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A dialog of three boxes and two buttons, the keys driven the way an operator presses them.
class TestDialogKeys : public QObject {
    Q_OBJECT

private:
    // The dialog is the parent of the boxes and buttons and deletes them, so the pointers here own
    // nothing. The callback captures this, so a Form has to stay where it was built.
    struct Form {
        QDialog dialog;
        QList<QLineEdit *> boxes;
        QPushButton *ok = nullptr;
        QPushButton *cancel = nullptr;
        DialogKeys *keys = nullptr;
        int finished = 0;

        Form()
        {
            auto *layout = new QVBoxLayout(&dialog);
            for (int i = 0; i < 3; ++i) {
                boxes << new QLineEdit(&dialog);
                layout->addWidget(boxes.last());
            }
            ok = new QPushButton(QStringLiteral("确定"), &dialog);
            cancel = new QPushButton(QStringLiteral("取消"), &dialog);
            for (QPushButton *b : {ok, cancel}) {
                // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in
                // a box could then click one. Turning this off leaves Enter to DialogKeys.
                b->setAutoDefault(false);
                layout->addWidget(b);
            }
            keys = new DialogKeys(&dialog, {boxes.at(0), boxes.at(1), boxes.at(2)}, [this] { ++finished; });
        }
        bool open()
        {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            // Without an active window hasFocus() stays false, so every test checks this result
            // before it sends keys.
            return QTest::qWaitForWindowActive(&dialog);
        }
    };

private slots:
    void enterWalksTheChainAndFinishesInTheLastBox()
    {
        Form form;
        QVERIFY(form.open());
        form.boxes.at(0)->setFocus();
        QTest::keyClick(form.boxes.at(0), Qt::Key_Return);
        QVERIFY(form.boxes.at(1)->hasFocus());
        // Key_Enter is the key on the number pad and Key_Return the main one; both must move on.
        QTest::keyClick(form.boxes.at(1), Qt::Key_Enter);
        QVERIFY(form.boxes.at(2)->hasFocus());
        QCOMPARE(form.finished, 0);
        QTest::keyClick(form.boxes.at(2), Qt::Key_Return);
        QCOMPARE(form.finished, 1);
        // Finishing only runs the callback; closing the dialog is not part of it.
        QVERIFY(form.dialog.isVisible());
    }

    void refusedBoxKeepsTheFocus()
    {
        Form form;
        // The rule returns true to let Enter go on. An empty box is refused, and the single "x"
        // typed later is enough to pass.
        form.keys->setEnterRule([](QWidget *box) { return !static_cast<QLineEdit *>(box)->text().isEmpty(); });
        QVERIFY(form.open());
        form.boxes.at(2)->setFocus();
        QTest::keyClick(form.boxes.at(2), Qt::Key_Return);
        QVERIFY(form.boxes.at(2)->hasFocus());
        QCOMPARE(form.finished, 0);
        QTest::keyClicks(form.boxes.at(2), QStringLiteral("x"));
        QTest::keyClick(form.boxes.at(2), Qt::Key_Return);
        QCOMPARE(form.finished, 1);
    }

    void escapeCloses_data()
    {
        QTest::addColumn<int>("widget");
        QTest::newRow("first box") << 0;
        QTest::newRow("last box") << 2;
        // 3 is no index into the boxes; escapeCloses() takes it as the cancel button.
        QTest::newRow("button") << 3;
    }

    void escapeCloses()
    {
        QFETCH(int, widget);
        Form form;
        // The buttons are not in the chain given to the constructor, so they have to be handed
        // over separately.
        form.keys->watchButtons({form.ok, form.cancel}, false);
        QVERIFY(form.open());
        QWidget *target = widget < 3 ? static_cast<QWidget *>(form.boxes.at(widget)) : form.cancel;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!form.dialog.isVisible());
        QCOMPARE(form.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(form.finished, 0);
    }

    void enterOnAButton_data()
    {
        QTest::addColumn<bool>("clickOnEnter");
        QTest::newRow("presses it") << true;
        QTest::newRow("is left to it") << false;
    }

    void enterOnAButton()
    {
        QFETCH(bool, clickOnEnter);
        Form form;
        form.keys->watchButtons({form.ok, form.cancel}, clickOnEnter);
        QSignalSpy clicked(form.ok, &QPushButton::clicked);
        QVERIFY(form.open());
        form.ok->setFocus();
        QTest::keyClick(form.ok, Qt::Key_Return);
        // With false the key is left to the button, and one that is not auto-default ignores
        // Return, so there is no click. In neither case does the chain's callback run.
        QCOMPARE(clicked.count(), clickOnEnter ? 1 : 0);
        QCOMPARE(form.finished, 0);
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
