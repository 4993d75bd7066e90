/*
 * Tests an editable table of one person's detail rows, first as a model on its own and then
 * through the grid that shows it. The path is the same in most tests: open the model for a person
 * id, start a row whose keys come from the new-row handler, enter text that the column's kind
 * converts or refuses, and post or cancel it. The store is then queried to see what was really
 * written. A row with typed text stays pending until it is posted or cancelled, and the grid posts
 * it when the current row changes. Messages from the grid are recorded by the fixture's m_prompt.
 */
#include "entry/SubRecordModel.h"

#include "entry/SubRecordGrid.h"
#include "shell/AppContext.h"
#include "tests/support/StoreFixture.h"

#include <QLineEdit>
#include <QtTest>

class TestSubRecordModel : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void normalisesNumbers_data();
    void normalisesNumbers();
    void opensRowsOfOnePerson();
    void newRowNeedsKeys();
    void refusesCellsThatDoNotConvert();
    void normalisedColumnKeepsValueOnBadEntry();
    void postsAndDeletes();
    void failedPostKeepsTheEdit();
    void rolledBackWriteStaysPending();
    void gridDownArrowAndRowChange();
    void gridRefusesBadDate();
    void gridClosedWithRefusedDate();
    void gridFind();

private:
    SubRecordModel *makeModel();

    // Replaced by each makeModel, and destroyed in cleanup before the fixture closes, because the
    // model works on m_store.
    std::unique_ptr<SubRecordModel> m_model;
    // Read by the handler at each call, so a test can switch it after the model has been made.
    bool m_allowNewRows = true;
    int m_handlerCalls = 0;
};

void TestSubRecordModel::init()
{
    QVERIFY(openFixture());
    // Qt Test runs all the tests on one object, so a value left by one test would carry over to
    // the next.
    m_allowNewRows = true;
    m_handlerCalls = 0;
}

void TestSubRecordModel::cleanup()
{
    m_model.reset();
    closeFixture();
}

SubRecordModel *TestSubRecordModel::makeModel()
{
    // The title is set to the name, so that a header can be checked against the column's own name.
    auto column = [](const char *name, ColumnKind kind, bool normalise = false) {
        SubRecordModel::Column c;
        c.name = QString::fromLatin1(name);
        c.title = c.name;
        c.kind = kind;
        c.normaliseNumber = normalise;
        return c;
    };
    // The model puts its key columns in front of these, which makes NF column 4. Of the three, ZZC
    // is the one that rewrites numbers.
    m_model = std::make_unique<SubRecordModel>(
        *m_store, QStringLiteral("t_qyjjzb"),
        QList<SubRecordModel::Column>{column("NF", ColumnKind::Text), column("ZZC", ColumnKind::Text, true),
                                      column("YGRS", ColumnKind::Integer)});
    // Asked for the keys of a new row. Returning nothing refuses the row, and startNewRow then
    // gives -1; otherwise the keys fill RYID, IDCARD and RCLX. RYID 7 is also the person that most
    // tests open.
    m_model->setNewRowHandler([this]() -> std::optional<SubRecordKeys> {
        ++m_handlerCalls;
        if (!m_allowNewRows)
            return std::nullopt;
        return SubRecordKeys{7, QStringLiteral("E50918273"), 1};
    });
    return m_model.get();
}

void TestSubRecordModel::normalisesNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty: left unchanged
    QTest::newRow("leading zeros") << QStringLiteral("001.50") << QStringLiteral("1.5");
    QTest::newRow("trailing zero") << QStringLiteral("12.50") << QStringLiteral("12.5");
    QTest::newRow("whole") << QStringLiteral("1000.0") << QStringLiteral("1000");
    QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("1000");
    QTest::newRow("negative") << QStringLiteral("-3.25") << QStringLiteral("-3.25");
    // Fifteen significant digits are kept, so this number of eighteen comes out rounded and with
    // an exponent: 1.23456789012345678 becomes 1.23456789012346.
    QTest::newRow("fifteen digits") << QStringLiteral("123456789012345678") << QStringLiteral("1.23456789012346e+17");
    QTest::newRow("thousands separator") << QStringLiteral("1,000") << QString();
    QTest::newRow("letters") << QStringLiteral("abc") << QString();
    QTest::newRow("empty") << QString() << QString();
    // Too large for a double, so it counts as no number, just like letters.
    QTest::newRow("infinite") << QStringLiteral("1e999") << QString();
}

void TestSubRecordModel::normalisesNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto normalised = normalisedNumberText(text);
    // An empty expected text stands for no result, so a value must be there exactly when the
    // expected text is not empty.
    QCOMPARE(normalised.has_value(), !expected.isEmpty());
    if (normalised)
        QCOMPARE(*normalised, expected);
}

void TestSubRecordModel::opensRowsOfOnePerson()
{
    // Person 7 has 2001 and then 2000, with a row of person 8 stored between them. The rows must
    // come back as stored, not sorted by NF, and without 1999.
    for (const auto &[ryid, nf] : {std::pair{7, "2001"}, std::pair{8, "1999"}, std::pair{7, "2000"}})
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_qyjjzb (RYID, IDCARD, RCLX, NF, YGRS) values (?, 'x', 1, ?, 5)"),
                                 {ryid, QString::fromLatin1(nf)}));
    SubRecordModel *model = makeModel();
    QVERIFY(model->open(7));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->value(0, QStringLiteral("NF")).toString(), QStringLiteral("2001"));
    QCOMPARE(model->value(1, QStringLiteral("NF")).toString(), QStringLiteral("2000"));
    QCOMPARE(model->value(1, QStringLiteral("YGRS")).toLongLong(), 5);
    QCOMPARE(model->headerData(model->columnIndex(QStringLiteral("ZZC")), Qt::Horizontal).toString(), QStringLiteral("ZZC"));
    // Column 1 is one of the key columns in front of the data, which cannot be edited.
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    // No row has this id. Opening still succeeds, and the two rows shown before are gone.
    QVERIFY(model->open(-9999));
    QCOMPARE(model->rowCount(), 0);
}

void TestSubRecordModel::newRowNeedsKeys()
{
    SubRecordModel *model = makeModel();
    model->open(-9999);
    m_allowNewRows = false;
    // A refusal adds no row, and the handler is asked just once for it.
    QCOMPARE(model->startNewRow(), -1);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(m_handlerCalls, 1);

    m_allowNewRows = true;
    // The keys are those of the handler, not of the id opened: the model was opened for -9999, yet
    // the row gets RYID 7.
    QCOMPARE(model->startNewRow(), 0);
    QCOMPARE(model->value(0, QStringLiteral("RYID")).toLongLong(), 7);
    QCOMPARE(model->value(0, QStringLiteral("IDCARD")).toString(), QStringLiteral("E50918273"));
    QCOMPARE(model->value(0, QStringLiteral("RCLX")).toLongLong(), 1);
    // A new row with nothing typed is no pending change, and leaving it drops it.
    QVERIFY(!model->hasPending());
    QVERIFY(model->postPending());
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_qyjjzb")), QStringLiteral("0"));
}

void TestSubRecordModel::refusesCellsThatDoNotConvert()
{
    // Built here because makeModel has no date column. The single column is number 4, after the
    // keys.
    SubRecordModel dates(*m_store, QStringLiteral("t_xxjl"),
                         {{QStringLiteral("QSRQ"), QStringLiteral("起始日期"), ColumnKind::Date, false, false, 0, {}}});
    dates.setNewRowHandler([] { return SubRecordKeys{7, QStringLiteral("x"), 1}; });
    dates.open(7);
    QCOMPARE(dates.startNewRow(), 0);
    QString error;
    // There is no month 13, so the entry is refused, the error quotes the text, and the cell stays
    // null instead of taking a neighbouring date.
    QCOMPARE(dates.enterText(0, 4, QStringLiteral("2008-13-01"), &error), SubRecordModel::Entry::NotADate);
    QVERIFY(error.contains(QStringLiteral("2008-13-01")));
    QVERIFY(dates.value(0, 4).isNull());
    // One digit for month or day is accepted, and the value is shown and stored in full as
    // 2008-01-02.
    QCOMPARE(dates.enterText(0, 4, QStringLiteral("2008-1-2")), SubRecordModel::Entry::Stored);
    QCOMPARE(dates.data(dates.index(0, 4)).toString(), QStringLiteral("2008-01-02"));
    QVERIFY(dates.postPending());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select QSRQ from t_xxjl")), QStringLiteral("2008-01-02"));

    SubRecordModel *model = makeModel();
    model->open(7);
    model->startNewRow();
    const int ygrs = model->columnIndex(QStringLiteral("YGRS"));
    // The whole text has to be a number: the leading 12 is not taken out of it, and the cell stays
    // null.
    QCOMPARE(model->enterText(0, ygrs, QStringLiteral("12人"), &error), SubRecordModel::Entry::NotAnInteger);
    QVERIFY(model->value(0, ygrs).isNull());
    QCOMPARE(model->enterText(0, ygrs, QStringLiteral("12")), SubRecordModel::Entry::Stored);
    QCOMPARE(model->value(0, ygrs).toLongLong(), 12);
}

void TestSubRecordModel::normalisedColumnKeepsValueOnBadEntry()
{
    SubRecordModel *model = makeModel();
    model->open(7);
    model->startNewRow();
    const int zzc = model->columnIndex(QStringLiteral("ZZC"));
    QCOMPARE(model->enterText(0, zzc, QStringLiteral("12.50")), SubRecordModel::Entry::Stored);
    QCOMPARE(model->value(0, zzc).toString(), QStringLiteral("12.5"));
    // In a column that rewrites numbers, a text that is none is passed over as unchanged rather
    // than reported as an error. That goes for an empty text too, so the 12.5 entered before
    // cannot be cleared this way.
    QCOMPARE(model->enterText(0, zzc, QStringLiteral("abc")), SubRecordModel::Entry::Unchanged);
    QCOMPARE(model->enterText(0, zzc, QString()), SubRecordModel::Entry::Unchanged);
    QCOMPARE(model->enterText(0, zzc, QStringLiteral("1,000")), SubRecordModel::Entry::Unchanged);
    QCOMPARE(model->value(0, zzc).toString(), QStringLiteral("12.5"));
    // The store gets the rewritten 12.5, not the 12.50 that was typed.
    QVERIFY(model->postPending());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ZZC from t_qyjjzb")), QStringLiteral("12.5"));
}

void TestSubRecordModel::postsAndDeletes()
{
    SubRecordModel *model = makeModel();
    model->open(7);
    model->startNewRow();
    model->enterText(0, model->columnIndex(QStringLiteral("NF")), QStringLiteral("2001"));
    QVERIFY(model->hasPending());
    // Starting the next row posts the first.
    QCOMPARE(model->startNewRow(), 1);
    // A new row has no SerialID until it has been inserted, so a value here shows that the first
    // row went into the store and that the model took over its number.
    QVERIFY(!model->value(0, QStringLiteral("SerialID")).isNull());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select IDCARD || '/' || RCLX || '/' || RYID from t_qyjjzb where NF = '2001'")),
             QStringLiteral("E50918273/1/7"));
    model->enterText(1, model->columnIndex(QStringLiteral("NF")), QStringLiteral("2002"));
    // A new row has no stored values to go back to, so cancelling takes it out altogether, leaving
    // the first row.
    model->cancelPending();
    QCOMPARE(model->rowCount(), 1);

    // An edit of a stored row is an update, and cancelling it restores the stored value.
    model->enterText(0, model->columnIndex(QStringLiteral("NF")), QStringLiteral("2003"));
    model->cancelPending();
    QCOMPARE(model->value(0, QStringLiteral("NF")).toString(), QStringLiteral("2001"));
    model->enterText(0, model->columnIndex(QStringLiteral("NF")), QStringLiteral("2004"));
    QVERIFY(model->postPending());
    // Joins NF over all rows, so a plain 2004 proves two things: the edit changed the stored row
    // instead of adding one, and neither 2002 nor 2003, both cancelled, was written.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select group_concat(NF) from t_qyjjzb")), QStringLiteral("2004"));

    // Deletes from the store at once; no post is needed before the count below is 0.
    QVERIFY(model->deleteRow(0));
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_qyjjzb")), QStringLiteral("0"));
}

void TestSubRecordModel::failedPostKeepsTheEdit()
{
    // Makes each insert into this table fail with a known text, which has to reach the caller's
    // error string.
    QVERIFY(m_store->ExecSql(QStringLiteral("create trigger refuse before insert on t_qyjjzb "
                                            "begin select raise(abort, 'no rows today'); end")));
    SubRecordModel *model = makeModel();
    model->open(7);
    model->startNewRow();
    model->enterText(0, model->columnIndex(QStringLiteral("NF")), QStringLiteral("2001"));
    QString error;
    QVERIFY(!model->postPending(&error));
    QVERIFY(error.contains(QStringLiteral("no rows today")));
    // After a refused post the row is still there, still pending and with its text, so the user
    // can correct it and try again.
    QVERIFY(model->hasPending());
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->value(0, QStringLiteral("NF")).toString(), QStringLiteral("2001"));
}

void TestSubRecordModel::rolledBackWriteStaysPending()
{
    SubRecordModel *model = makeModel();
    model->open(7);
    model->startNewRow();
    model->enterText(0, model->columnIndex(QStringLiteral("NF")), QStringLiteral("2001"));
    {
        // Written in a caller's transaction that never commits, so the model is not told.
        Transaction transaction(*m_store);
        // Gives the row to be written without marking it as written. It has no serialId, which
        // makes the write an insert. Leaving the block destroys the transaction without a commit,
        // and the insert is rolled back.
        const std::optional<SubRecordRow> row = model->pendingWrite();
        QVERIFY(row && !row->serialId);
        QVERIFY(writeSubRecordRow(*m_store, *row, nullptr));
    }
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_qyjjzb")), QStringLiteral("0"));
    // The model must still treat the row as new. If it had taken over a SerialID from the write,
    // the next post would try to update a row that the rollback had removed.
    QVERIFY(model->hasPending());
    QVERIFY(model->value(0, QStringLiteral("SerialID")).isNull());
    // Posting by the normal way inserts the row now, and once only.
    QVERIFY(model->postPending());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_qyjjzb")), QStringLiteral("1"));
}

void TestSubRecordModel::gridDownArrowAndRowChange()
{
    SubRecordModel *model = makeModel();
    model->open(7);
    SubRecordGrid grid(m_ctx, model, QStringLiteral("DBGridEhJ"));
    QCOMPARE(grid.view()->objectName(), QStringLiteral("DBGridEhJ"));
    // Columns 0 to 3 hold the keys and stay out of sight; the two ends are checked here. Column 4
    // is the first one the user sees.
    QVERIFY(grid.view()->isColumnHidden(0) && grid.view()->isColumnHidden(3));
    QVERIFY(!grid.view()->isColumnHidden(4));

    // Down on an empty grid asks for a new row, and a refusal by the handler must leave the grid
    // empty.
    m_allowNewRows = false;
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(model->rowCount(), 0);
    m_allowNewRows = true;
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(grid.currentRow(), 0);
    // Down again on a blank new row adds nothing.
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(model->rowCount(), 1);

    // With a value entered the row is pending, so this time Down posts it and starts a second one.
    // The store then holds 2001 alone, as the second row exists just in the model.
    model->setData(model->index(0, 4), QStringLiteral("2001"));
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select NF from t_qyjjzb")), QStringLiteral("2001"));
    model->setData(model->index(1, 4), QStringLiteral("2002"));
    // Moving up leaves the second row, which posts it as well: two rows are stored without any
    // message.
    QTest::keyClick(grid.view(), Qt::Key_Up);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_qyjjzb")), QStringLiteral("2"));
    QVERIFY(m_prompt.texts().isEmpty());
}

void TestSubRecordModel::gridRefusesBadDate()
{
    SubRecordModel dates(*m_store, QStringLiteral("t_xxjl"),
                         {{QStringLiteral("QSRQ"), QStringLiteral("起始日期"), ColumnKind::Date, false, false, 0, {}}});
    dates.setNewRowHandler([] { return SubRecordKeys{7, QStringLiteral("x"), 1}; });
    dates.open(7);
    SubRecordGrid grid(m_ctx, &dates, QStringLiteral("DBGridEhB"));
    grid.show();
    QVERIFY(grid.appendRow());
    const QModelIndex cell = dates.index(0, 4);
    // Opens the editor, which indexWidget then returns. Text set in it does not reach the model
    // until the edit is committed.
    grid.view()->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid.view()->indexWidget(cell));
    QVERIFY(editor);
    editor->setText(QStringLiteral("abc"));
    // The commit tries to convert abc to a date, fails, and tells the user once, quoting the text.
    QVERIFY(!grid.commitEdit());
    QCOMPARE(m_prompt.shown.size(), 1);
    QVERIFY(m_prompt.lastText().contains(QStringLiteral("abc")));
    // The editor comes back with the refused text; the row stays in edit.
    QTRY_VERIFY(grid.view()->isEditing());
    // Fetched again, because the editor that was reopened need not be the widget from before, and
    // the old pointer may no longer be valid.
    editor = qobject_cast<QLineEdit *>(grid.view()->indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    // Row 0 is still the pending one, so the refused entry neither posted nor dropped it.
    QCOMPARE(dates.pendingRow(), 0);
}

void TestSubRecordModel::gridClosedWithRefusedDate()
{
    SubRecordModel dates(*m_store, QStringLiteral("t_xxjl"),
                         {{QStringLiteral("QSRQ"), QStringLiteral("起始日期"), ColumnKind::Date, false, false, 0, {}}});
    dates.setNewRowHandler([] { return SubRecordKeys{7, QStringLiteral("x"), 1}; });
    dates.open(7);
    // Held by pointer so that the test can destroy the grid while the bad date is still in the
    // editor.
    auto grid = std::make_unique<SubRecordGrid>(m_ctx, &dates, QStringLiteral("DBGridEhB"));
    grid->show();
    grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    QVERIFY(grid->appendRow());
    const QModelIndex cell = dates.index(0, 4);
    grid->view()->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->view()->indexWidget(cell));
    QVERIFY(editor);
    // An item view commits an editor that loses the focus, so the editor must have it for the
    // closing window to set off that commit.
    editor->setFocus();
    editor->setText(QStringLiteral("2001-13-45"));
    // Closing the window commits the editor once more, and its text is refused again on the
    // way; the grid half gone must neither answer nor show anything.
    grid.reset();
    QVERIFY(m_prompt.shown.isEmpty());
    // Runs what the grid may have queued while it was going, such as reopening the editor; that
    // must not bring up a message either.
    QCoreApplication::processEvents();
    QVERIFY(m_prompt.shown.isEmpty());
    // The model outlives its grid and still has the row.
    QCOMPARE(dates.rowCount(), 1);
}

void TestSubRecordModel::gridFind()
{
    for (const char *nf : {"1999", "2000", "2001"})
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_qyjjzb (RYID, IDCARD, RCLX, NF) values (7, 'x', 1, ?)"),
                                 {QString::fromLatin1(nf)}));
    SubRecordModel *model = makeModel();
    model->open(7);
    SubRecordGrid grid(m_ctx, model, QStringLiteral("DBGridEhJ"));
    grid.show();
    // Matches part of a cell's text, so both 2000 and 2001 qualify. The first call stops at row 1,
    // and the second goes on from there to row 2 instead of finding row 1 again.
    QVERIFY(grid.findNext(QStringLiteral("200")));
    QCOMPARE(grid.currentRow(), 1);
    QVERIFY(grid.findNext(QStringLiteral("200")));
    QCOMPARE(grid.currentRow(), 2);
    // No row holds this text, so the result is false and the user is shown what was looked for.
    QVERIFY(!grid.findNext(QStringLiteral("1888")));
    QVERIFY(m_prompt.lastText().contains(QStringLiteral("1888")));
    // Ctrl+F reaches the grid only in an active window with the focus in the view, so both are
    // arranged before the key is sent.
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(grid.findChild<QLineEdit *>(QStringLiteral("Edit_Find_DBGridEhJ"))->isVisible());
}

QTEST_MAIN(TestSubRecordModel)
#include "tst_subrecordmodel.moc"
