#include "review/Statistics.h"

#include "review/StatisticsWindow.h"
#include "tests/support/StoreFixture.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QStandardItemModel>
#include <QTest>

// The figures per category: every breakdown over one small store, the window's table and
// chart, and what it saves.
class TestStatistics : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void breakdowns_data();
    void breakdowns();
    void educationAlikeWhateverShareTheCategoriesHold();
    void valuesPastTheMostFrequentAreCountedTogether();
    void windowShowsTableChartAndSaves();

private:
    const QDate m_today{2026, 12, 21};
};

void TestStatistics::init()
{
    QVERIFY(openFixture());
    const QString insert = QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, XB, CSRQ, RCLX, WHCD, XL) "
                                          "values (?, ?, 'x', ?, ?, ?, ?, ?)");
    struct Row {
        int ryid;
        const char *sex;
        const char *birth;
        int rclx;
        const char *whcd;
        const char *xl;
    };
    // Ages on 2026-12-21: 30 on the day, 31, 61, never set; one person outside the scope.
    for (const Row &r : {Row{1, "男", "1996-12-21", 3, "大学本科", ""}, Row{2, "女", "1995-12-21", 3, "", "研究生"},
                         Row{3, "男", "1965-12-21", 7, "大学本科", ""}, Row{4, "", "1899-12-30", 7, "", ""},
                         Row{5, "男", "1980-01-01", 5, "大学本科", ""}}) {
        // The texts are kept as narrow literals in Row and have to be decoded as UTF-8 before they
        // are bound.
        QVERIFY(m_store->ExecSql(insert, {r.ryid, QString::number(r.ryid), QString::fromUtf8(r.sex),
                                          QString::fromUtf8(r.birth), r.rclx, QString::fromUtf8(r.whcd),
                                          QString::fromUtf8(r.xl)}));
    }
    // Persons 2 and 3 are marked as changed and so count as not exported, while 1 and 4 count as
    // exported. That leaves one of each in both categories.
    QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 2));
    QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 3));
}

void TestStatistics::cleanup()
{
    closeFixture();
}

void TestStatistics::breakdowns_data()
{
    QTest::addColumn<Breakdown>("by");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("category3");
    QTest::addColumn<QList<int>>("category7");

    // Category 3 holds persons 1 and 2, a man and a woman; category 7 holds person 3, a man, and
    // person 4, whose sex is empty.
    QTest::newRow("sex") << Breakdown::Sex << QStringList{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未填")}
                         << QList<int>{1, 1, 0} << QList<int>{1, 0, 1};
    // Person 2 has no WHCD, so 研究生 comes from XL. Person 4 has neither and falls under 未填.
    QTest::newRow("education, from XL where WHCD is empty")
        << Breakdown::Education << QStringList{QStringLiteral("大学本科"), QStringLiteral("研究生"), QStringLiteral("未填")}
        << QList<int>{1, 1, 0} << QList<int>{1, 0, 1};
    // Person 1 turns 30 on the very day and still belongs to the first band, person 2 is 31 and
    // person 3 is 61. Bands without anybody stay in the list with zeros, and the date 1899-12-30
    // counts as not filled in.
    QTest::newRow("age band")
        << Breakdown::AgeBand
        << QStringList{QStringLiteral("30岁及以下"), QStringLiteral("31-40岁"), QStringLiteral("41-50岁"),
                       QStringLiteral("51-60岁"), QStringLiteral("61岁及以上"), QStringLiteral("未填")}
        << QList<int>{1, 1, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 1, 1};
    QTest::newRow("exported") << Breakdown::Exported << QStringList{QStringLiteral("已导出"), QStringLiteral("未导出")}
                              << QList<int>{1, 1} << QList<int>{1, 1};
}

void TestStatistics::breakdowns()
{
    QFETCH(Breakdown, by);
    QFETCH(QStringList, values);
    QFETCH(QList<int>, category3);
    QFETCH(QList<int>, category7);
    const std::optional<FigureTable> t = readFigures(*m_store, QStringLiteral("(3,7)"), by, m_today);
    // An empty optional means that reading failed, so this has to come before the accesses below.
    QVERIFY(t);
    QCOMPARE(t->values, values);
    QCOMPARE(t->categories, QList<int>({3, 7}));
    // The outer index follows categories and the inner one follows values.
    QCOMPARE(t->counts.at(0), category3);
    QCOMPARE(t->counts.at(1), category7);
    // Four and not five, because person 5 is in category 5, outside the scope.
    QCOMPARE(t->grandTotal(), 4);
}

// The education is counted over the whole table while the categories hold most persons (in
// stretches side by side when the key is given), through the index once they hold few: the same
// figures every way.
void TestStatistics::educationAlikeWhateverShareTheCategoriesHold()
{
    const auto figures = [&](const FigureReading &reading) {
        return readFigures(*m_store, QStringLiteral("(3,7)"), Breakdown::Education, m_today, reading);
    };
    const std::optional<FigureTable> most = figures({});
    QVERIFY(most);
    const auto sameAsMost = [&](const std::optional<FigureTable> &t) {
        return t && t->values == most->values && t->counts == most->counts;
    };
    QCOMPARE(most->grandTotal(), 4);
    QVERIFY(sameAsMost(figures({QStringLiteral("Test_Key_1234"), 3})));
    // A connection that cannot be opened is no figure.
    QVERIFY(!figures({QStringLiteral("Wrong_Key_123"), 2}));

    for (int ryid = 10; ryid < 20; ++ryid) {
        QVERIFY(m_store->ExecSql(
            QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, WHCD) values (?, ?, 'y', 5, '中专')"),
            {ryid, QString::number(ryid)}));
    }
    QVERIFY(sameAsMost(figures({QStringLiteral("Test_Key_1234"), 3})));
}

void TestStatistics::valuesPastTheMostFrequentAreCountedTogether()
{
    const QString insert = QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, WHCD) values (?, ?, 'y', 3, ?)");
    QStringList typed{QStringLiteral("其他"), QStringLiteral("其他")};
    for (int i = 1; i <= 24; ++i)
        typed << QStringLiteral("值%1").arg(i, 2, 10, QLatin1Char('0'));
    for (qsizetype i = 0; i < typed.size(); ++i)
        QVERIFY(m_store->ExecSql(insert, {100 + i, QString::number(100 + i), typed.at(i)}));

    const std::optional<FigureTable> t = readFigures(*m_store, QStringLiteral("(3,7)"), Breakdown::Education, m_today);
    QVERIFY(t);
    // 大学本科 twice, then those once in text order (值 before 研); 其他 holds the value itself,
    // 值20-值24 and 研究生.
    QStringList values{QStringLiteral("大学本科")};
    QList<int> category3{1};
    for (int i = 1; i <= 19; ++i) {
        values << QStringLiteral("值%1").arg(i, 2, 10, QLatin1Char('0'));
        category3 << 1;
    }
    values << QStringLiteral("其他") << QStringLiteral("未填");
    category3 << 8 << 0;
    QCOMPARE(t->values, values);
    QCOMPARE(t->counts.at(0), category3);
    QCOMPARE(t->total(1), 2);
    QCOMPARE(t->grandTotal(), 30);
}

void TestStatistics::windowShowsTableChartAndSaves()
{
    StatisticsWindow window(m_ctx, [] { return QStringLiteral("(3,7)"); });
    window.show();
    window.setBreakdown(Breakdown::Sex);
    QStandardItemModel *model = window.tableModel();
    QCOMPARE(model->rowCount(), 3); // two categories and the totals
    // Row 2 holds the totals, and column 3 comes after 男, 女 and 未填, so this cell is the grand
    // total.
    QCOMPARE(model->item(2, 3)->text(), QStringLiteral("4"));
    auto *series = qobject_cast<QBarSeries *>(window.chart()->series().value(0));
    // Catches both a chart without a series and a series of another kind, since the cast gives
    // null for either.
    QVERIFY(series);
    QCOMPARE(series->count(), 3);
    QCOMPARE(series->barSets().at(0)->label(), QStringLiteral("男"));
    // There is one bar set per sex and one bar per category: index 1 is category 7, with person 3
    // as its only man.
    QCOMPARE(series->barSets().at(0)->at(1), 1.0);

    const QString csvPath = m_dir->path() + QStringLiteral("/figures.csv");
    m_prompt.fileAnswers.enqueue(csvPath);
    window.saveCsv();
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"类别／性别\",\"男\",\"女\",\"未填\",\"合计\"\r\n\"3."));
    // Counts are written without quotes, unlike texts. The totals are 2 men (persons 1 and 3), 1
    // woman and 1 not filled in, 4 together.
    QVERIFY(bytes.endsWith("\r\n\"合计\",2,1,1,4"));

    const QString pdfPath = m_dir->path() + QStringLiteral("/figures.pdf");
    m_prompt.fileAnswers.enqueue(pdfPath);
    window.printPdf();
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF-"));
}

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
