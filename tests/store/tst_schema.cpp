/*
 * Compares the table definitions in Schema and the database built from them with kExpected, a list
 * written out by hand. expectedColumns turns each entry's short notation into columns, which are
 * checked against the definitions and against what a prepared select reports. The slots share one
 * store, opened in initTestCase, so a slot that inserts rows there deletes them again. Behaviour
 * that definitions cannot show, such as case-blind comparison, defaults and indexes, is tested
 * through SQL.
 */
#include "store/Schema.h"

#include "store/Store.h"
#include "tests/support/TestStore.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Columns as the record layouts require them: T<n> text(n), T text of unstated size, M memo,
// I integer, B boolean, D date, DT date/time. Sub-record tables get their four key columns first.
struct Expected {
    const char *table;
    bool subRecord;
    const char *columns;
};

// The order counts: tableList compares it with the order of schemaTables(). Columns must be parted
// by exactly a comma and one space, also where a string continues on the next line, because
// expectedColumns splits on that pair.
const Expected kExpected[] = {
    {"config", false, "ConfigName T, ConfigValue T"},
    {"yhxx", false,
     "LoginCode T32, Passwd T50, UserName T32, ClassType T50, _增量导出 B, _全量导出 B, _数据字典 B, "
     "_参数设置 B, _用户管理 B, _修改密码 B, _1_非公有制经济组织高级经营管理人才 B, _2_农村实用人才 B, "
     "_3_高级专业技术人才 B, _4_国有企业高级经营管理人才 B, _5_高技能人才 B, _6_海外高层次人才 B, "
     "_7_高层次创新创业人才 B, _8_高层次社会工作人才 B, _9_高层次宣传文化人才 B, _10_高层次旅游服务人才 B, "
     "_11_律师人才 B"},
    {"jcxx", false, "ID I, NAME T50, Type T32"},
    {"city", false, "ProvinceName T, CityName T"},
    {"chgrecord", false, "TableName T, KeyV I"},
    {"t_logs", false, "RYID I, IDCARD T, RCLX I, LOGINNAME T, UserName T, PART T, DO T, TIME DT"},
    {"t_jbqk", false,
     "RYID I, IDCARD T20, XM T10, ZYM T10, XB T1, ZPWJ T100, CSRQ D, JG T50, CSD T50, MZ T10, HYZK T5, "
     "JKZK T5, ZZMM T20, CJDPRQ D, ZZMMZS T50, CJGZRQ D, ZWYZ T40, XL T20, XW T20, QYXZ T20, QYSZQZ T20, "
     "QYSSBM T15, QYLB T20, HJSZZ T30, GHTQQK T20, QYQC T30, XRXZZW T50, XRDNZW T50, XRSHZW T50, "
     "ZYJSZW T50, ZYZG T20, ZCYYAH T100, JTZZ T50, JTYZBM T6, QYZZ T50, QYYZBM T6, BGDH T20, ZZDH T20, "
     "SJHM T15, EMAIL T50, JLQRQ D, GJ T20, ZGZT T10, WHCD T10, ZGXW T10, GZDW T50, DWXZ T10, DWSSBM T20, "
     "DWLSGX T10, DWSSHY T20, DWSZZQ T20, CSGZ T20, JNDJ T10, DJRQ D, JNZW T10, PYRQ D, JNZC T20, YJRQ D, "
     "YJYGZDW T50, RCLB T20, DQLX T10, JJQYLX T10, RCPYQD T10, NMJSZC T10, ZW T20, JTCYS T5, ZYLY T10, "
     "CSZY T20, DXRQ1 D, DRZW1 T50, DXRQ2 D, DRZW2 T50, LXGGRQ D, CSZYLB T10, SZQYMC T50, DQYQSF T10, "
     "RCLX I, ZWJB T10, DWDJLX T10, DWLB T10, GKHY T10, BYXX T, ZY T, JSZC T, CBSJ D, YWHWXXGZJL T, NGJN T, "
     "SFCDKJXM T, KJXMSL T, BZ T, ZYZGZC T, XXJN T, ZCLY T, LSZGZH T, QDZGFS T, QDZGSJ D, LSZYZH T, ZYZLB T, "
     "HWLXGGRYSZGJ T, ZGWHGATQDZYXLD T, JYWGLSSHDBCZYJLD T, QDGWLSZGD T, ZT B, SSDQ T20"},
    {"t_xxjl", true, "QSRQ D, ZZRQ D, YX T30, ZYLB T30, XL T10, XW T10, BIYE T10"},
    {"t_pxjxqk", true, "QZRQ D, ZZRQ D, PXBMC T50, ZBDW T30, PXBLB T10, PXNR T100, SZDWJBM T50"},
    {"t_gzjl", true, "QSRQ D, ZZRQ D, SZDWBM T30, SZBM T20, GZGW T50, ZW T50, ZZFG T50"},
    {"t_zzrzqk", true, "Name T100, JB T50, ZW T50, BZ T100, QSRQ D, ZZRQ D"},
    {"t_xszzshttqk", true, "QZRQ D, ZZRQ D, ZZName T50, ZW T50, BZ T50"},
    {"t_rychqk", true, "RYCH T50, HJRQ D, SYDW T50, JB T10, MC T10"},
    {"t_jtcyqk", true, "GX T10, XM T10, CSRQ D, ZZMM T20, GZDW T30, GZZW T30"},
    {"t_yjjs", true, "CONTENT M"},
    {"t_bsyjb", true, "CONTENT T200"},
    {"t_kycghjqk", true, "XMMC T50, JLMC T50, PM T10, HJRQ D, SYDW T50"},
    {"t_zyjsrzqk", true, "ZYJSZW T30, QSRQ D, ZZRQ D, PRDW T30"},
    {"t_xzrzqk", true, "ZWMC T50, QSRQ D, ZZRQ D, RZDW T50"},
    {"t_lzlw", true, "RZMC T50, CBSJ D, SMXS T100, CBSHKWMC T100, HDJX T50"},
    {"t_zjqk", true, "RXNF T10, ZJLB T20"},
    {"t_zyjscg", true, "QSRQ D, ZZRQ D, KTHXMMC T100, CGMC T100, WCRPX T100"},
    {"t_jtjlrychqk", true, "JLRYCH T50, HJRQ D, SYDW T50"},
    {"t_qrzjy", true, "QZRQ D, ZZRQ D, YXXZY T20, XY T20, XB T20, ZY T30, ZYLB T30, XL T20, XW T20, BIYE T10"},
    {"t_zzjy", true, "QSRQ D, ZZRQ D, YXXJZY T20, XY T20, XB T20, ZY T30, ZYLB T20, XL T10, XW T10, BIYE T10"},
    {"t_qyjbqk", true, "QYCLRQ D, ZCZJ T15, ZZJGDM T30, QYDJLX T20, JYFW T200, ZYYW T100, SSHY T50"},
    {"t_qyjjzb", true, "NF T15, ZZC T20, JZC T20, ZCFZL T10, YYSL T20, LRZE T20, SJSJ T20, YGRS I"},
    {"t_cyjl", true, "QSRQ D, ZZRQ D, CSJYHD T100, SCJYGM T50"},
    {"t_scjyqk", true,
     "JYFX1 T50, JYFX2 T50, ZZGM1 T50, ZZGM2 T50, XMYZGM1 T50, XMYZGM2 T50, SCYZGM1 T50, SCYZGM2 T50, "
     "GDZCZE T15, LDZJZE T15, ZSL T15, CSL T15, SCJYRS I, GGRS I, NHRS I, RJSLZJE I"},
    {"t_shrzqk", true, "Name T100, JB T50, ZW T50, BZ T100"},
    {"t_cdkyxmqk", true, "XMMC T50, QSRQ D, ZZRQ D, JB T50"},
    {"t_yyzzzscqqk", true, "MC T50, ZLHRJZZCH T50, BRQY T50"},
    {"t_kjzgdwshyj", true, "CONTENT M"},
    {"t_lspxjxqk", true, "CJPXNF T50, PXSJ T20, PXCC T40, PXJXBMC T100, PXJXNR T100, PXJXLX T40, PXQD T40"},
    {"t_zyzg", true, "ZYZG T100, HDSJ D"},
};

// A length of 0 means text of unstated size, a memo, or a column that is not text.
struct ExpectedColumn {
    QString name;
    ColumnKind kind;
    int length;
    bool memo;
};

QList<ExpectedColumn> expectedColumns(const Expected &table)
{
    QString text = QString::fromUtf8(table.columns);
    // Sub-record entries leave out their four key columns, which must come first because the tests
    // compare columns by position.
    if (table.subRecord)
        text.prepend(QStringLiteral("SerialID I, RYID I, IDCARD T20, RCLX I, "));
    QList<ExpectedColumn> columns;
    for (const QString &item : text.split(QStringLiteral(", "))) {
        const QString name = item.section(QLatin1Char(' '), 0, 0);
        const QString type = item.section(QLatin1Char(' '), 1, 1);
        // A type code that no branch knows leaves the kind Unknown, so a slip in kExpected shows
        // up as a mismatch instead of being skipped.
        ExpectedColumn column{name, ColumnKind::Unknown, 0, false};
        // "XM T10" becomes text of length 10. A bare "T" also reaches the last branch, where the
        // missing number converts to 0. "M" gives the same kind and length as "T" and differs only
        // in the memo flag.
        if (type == QLatin1String("I"))
            column.kind = ColumnKind::Integer;
        else if (type == QLatin1String("B"))
            column.kind = ColumnKind::Boolean;
        else if (type == QLatin1String("D"))
            column.kind = ColumnKind::Date;
        else if (type == QLatin1String("DT"))
            column.kind = ColumnKind::DateTime;
        else if (type == QLatin1String("M"))
            column = {name, ColumnKind::Text, 0, true};
        else if (type.startsWith(QLatin1Char('T')))
            column = {name, ColumnKind::Text, type.mid(1).toInt(), false};
        columns.append(column);
    }
    return columns;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tableList();
    void tables_data();
    void tables();
    void textColumnsIgnoreCase();
    void defaultsAndAutoNumber();
    void indexes();
    void lookups();

private:
    // A pointer, so that cleanupTestCase can decide when the folder goes: the store is closed
    // first, then the folder with its file is removed.
    QTemporaryDir *m_dir = nullptr;
    std::unique_ptr<Store> m_store;
};

void TestSchema::initTestCase()
{
    m_dir = new QTemporaryDir;
    m_store = makeTestStore(m_dir->path());
    QVERIFY(m_store);
}

void TestSchema::cleanupTestCase()
{
    m_store.reset();
    delete m_dir;
}

void TestSchema::tableList()
{
    QStringList expected;
    for (const Expected &table : kExpected)
        expected.append(QString::fromUtf8(table.table));
    QStringList actual;
    for (const TableDef &table : schemaTables())
        actual.append(table.name);
    QCOMPARE(actual, expected);
    QCOMPARE(subRecordTableNames().size(), 28);

    // sqlite_sequence is left out because SQLite creates it by itself for AUTOINCREMENT columns.
    // The query sorts by name, so the expected list is sorted too before the comparison.
    const auto stored = m_store->query(
        QStringLiteral("select name from sqlite_master where type='table' and name<>'sqlite_sequence' order by name"));
    QVERIFY(stored);
    QStringList storedNames;
    for (const QVariantList &row : stored->rows)
        storedNames.append(row.first().toString());
    expected.sort();
    QCOMPARE(storedNames, expected);
}

void TestSchema::tables_data()
{
    QTest::addColumn<int>("index");
    // Passes an index rather than the entry, so Expected need not be a metatype. The table's name
    // labels the row in the test report.
    for (int i = 0; i < int(std::size(kExpected)); ++i)
        QTest::newRow(kExpected[i].table) << i;
}

void TestSchema::tables()
{
    QFETCH(int, index);
    const Expected &expected = kExpected[index];
    const QString name = QString::fromUtf8(expected.table);
    const QList<ExpectedColumn> columns = expectedColumns(expected);

    const TableDef *def = schemaTable(name);
    QVERIFY(def);
    QCOMPARE(def->hasSerialId, expected.subRecord);
    // Must come before the loop, which indexes both lists by the same number.
    QCOMPARE(def->columns.size(), columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnDef &column = def->columns.at(i);
        QCOMPARE(column.name, columns.at(i).name);
        QCOMPARE(column.kind, columns.at(i).kind);
        QCOMPARE(column.length, columns.at(i).length);
        QCOMPARE(column.isMemo(), columns.at(i).memo);
    }

    // The database reports the same names, order and kinds through a plain select.
    Statement stmt = m_store->prepare(QStringLiteral("select * from \"%1\"").arg(name));
    // The statement is prepared but never stepped, so names and kinds have to come from the
    // declared columns and not from stored values. The table may be empty.
    QVERIFY(stmt.isValid());
    QCOMPARE(stmt.columnCount(), columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        QCOMPARE(stmt.columnName(i), columns.at(i).name);
        QCOMPARE(stmt.columnKind(i), columns.at(i).kind);
    }
}

// Puts 'abc' into every text column of a table, memos included, and looks each one up as 'ABC'.
// SQLite compares text byte by byte unless a column has another collation, so a column declared
// without one fails here by name.
void TestSchema::textColumnsIgnoreCase()
{
    for (const TableDef &table : schemaTables()) {
        QStringList names;
        QStringList marks;
        for (const ColumnDef &column : table.columns) {
            if (column.kind == ColumnKind::Text) {
                // The quotes are needed because some columns are named after SQL keywords, such as
                // DO. A table without any text column would give an invalid insert; each table has
                // at least one.
                names.append(QLatin1Char('"') + column.name + QLatin1Char('"'));
                marks.append(QStringLiteral("'abc'"));
            }
        }
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into \"%1\" (%2) values (%3)")
                                     .arg(table.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
        for (const QString &column : names) {
            QVERIFY2(m_store->SqlExists(QStringLiteral("select 1 from \"%1\" where %2=?").arg(table.name, column),
                                        {QStringLiteral("ABC")}),
                     qPrintable(table.name + QLatin1Char('.') + column));
        }
        // Leaves the table empty for defaultsAndAutoNumber, which expects to find only its own
        // rows.
        QVERIFY(m_store->ExecSql(QStringLiteral("delete from \"%1\"").arg(table.name)));
    }
}

void TestSchema::defaultsAndAutoNumber()
{
    // Numeric-looking text in a memo stays the text that was typed.
    QVERIFY(
        m_store->ExecSql(QStringLiteral("insert into t_yjjs (RYID, CONTENT) values (1, ?)"), {QStringLiteral("1e5")}));
    QVERIFY(
        m_store->ExecSql(QStringLiteral("insert into t_yjjs (RYID, CONTENT) values (1, ?)"), {QStringLiteral("007")}));
    const auto memo = m_store->query(QStringLiteral("select SerialID, CONTENT from t_yjjs"));
    QVERIFY(memo && memo->rows.size() == 2);
    // In a column with numeric affinity SQLite would store these two texts as the numbers 100000
    // and 7.
    QCOMPARE(memo->rows.at(0).at(1), QVariant(QStringLiteral("1e5")));
    QCOMPARE(memo->rows.at(1).at(1), QVariant(QStringLiteral("007")));
    // SerialID was not named in either insert, so the database assigned it, and the later row must
    // have the higher number.
    QVERIFY(memo->rows.at(1).at(0).toLongLong() > memo->rows.at(0).at(0).toLongLong());

    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, RCLX) values (1, 6)")));
    // ZT was not named in the insert, so the 0 is the column's default and not a NULL.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ZT from t_jbqk")), QStringLiteral("0"));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into yhxx (LoginCode, \"_用户管理\") values ('admin', 1)")));
    const auto account = m_store->query(QStringLiteral("select * from yhxx"));
    QVERIFY(account && account->rows.size() == 1);
    // The first four columns of yhxx are login, password, name and class; all behind them are
    // flags. Only the one set in the insert may be 1, and the others must have taken their default
    // of 0.
    for (int i = 4; i < account->columns.size(); ++i)
        QCOMPARE(account->rows.first().at(i).toInt(), account->columns.at(i) == QStringLiteral("_用户管理") ? 1 : 0);

    // The log insert names no TIME: the row takes the local moment of insertion, to the second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(
        m_store->ExecSql(QStringLiteral("insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, \"DO\") "
                                        "values (1, 'x', 6, 'admin', 'a', 'b', 'c')")));
    const QString time = m_store->SqlScalar(QStringLiteral("select TIME from t_logs"));
    const QDateTime logged = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(logged.isValid(), qPrintable(time));
    // TIME drops the fraction of a second: a row inserted at 12:00:05.9 is logged as 12:00:05,
    // which can lie before the moment taken just ahead of the insert. The second of slack on each
    // side absorbs this.
    QVERIFY(logged >= before && logged <= QDateTime::currentDateTime().addSecs(1));

    QVERIFY(m_store->ExecSql(QStringLiteral("delete from t_yjjs")));
    QVERIFY(m_store->ExecSql(QStringLiteral("delete from t_jbqk")));
    QVERIFY(m_store->ExecSql(QStringLiteral("delete from yhxx")));
    QVERIFY(m_store->ExecSql(QStringLiteral("delete from t_logs")));
}

void TestSchema::indexes()
{
    // Lists a table's indexes by their columns, such as "IDCARD+RCLX", so the tests do not depend
    // on index names. The order of columns within an index is kept, because it decides which
    // queries can use it; the list itself is sorted, so expected lists must be written in sorted
    // order. It reads m_store at each call, which the swap further down makes use of.
    auto indexedColumns = [&](const QString &table) {
        QStringList found;
        const auto list = m_store->query(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table));
        if (!list)
            return found;
        for (const QVariantList &row : list->rows) {
            const QString index = row.at(list->indexOf(QStringLiteral("name"))).toString();
            const auto info = m_store->query(QStringLiteral("PRAGMA index_info(\"%1\")").arg(index));
            QStringList columns;
            for (const QVariantList &col : info->rows)
                columns.append(col.at(info->indexOf(QStringLiteral("name"))).toString());
            found.append(columns.join(QLatin1Char('+')));
        }
        found.sort();
        return found;
    };
    const QStringList personIndexes{QStringLiteral("IDCARD+RCLX"), QStringLiteral("RYID")};
    for (const QString &table : subRecordTableNames())
        QCOMPARE(indexedColumns(table), personIndexes);
    const QStringList basicIndexes{QStringLiteral("IDCARD+RCLX"), QStringLiteral("RCLX+RYID+IDCARD+XM+ZYM+XB+CSRQ+JG+CSD"),
                                   QStringLiteral("RYID"), QStringLiteral("ZT+RYID")};
    QCOMPARE(indexedColumns(QStringLiteral("t_jbqk")), basicIndexes);
    QCOMPARE(indexedColumns(QStringLiteral("t_logs")), QStringList{QStringLiteral("IDCARD+RCLX")});
    QCOMPARE(indexedColumns(QStringLiteral("chgrecord")), QStringList{QStringLiteral("KeyV")});

    // A store of an older version gets the indexes it lacks, its rows untouched; a table it
    // lacks altogether does not stop the others.
    QTemporaryDir dir;
    // Starts from a complete store and takes away what an older one would lack. It is declared
    // after dir, so it is closed before the folder is removed.
    std::unique_ptr<Store> old = makeTestStore(dir.path());
    QVERIFY(old);
    QVERIFY(old->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (7, 'A1', ?, 3)"),
                         {QStringLiteral("张三")}));
    // The name filter matters: indexes that SQLite makes by itself for constraints begin with
    // sqlite_autoindex_ and cannot be dropped. The check for at least one row shows that the
    // schema's own indexes do match the pattern.
    const auto names = old->query(QStringLiteral("select name from sqlite_master where type='index' and name like 'idx_%'"));
    QVERIFY(names && !names->rows.isEmpty());
    for (const QVariantList &row : names->rows)
        QVERIFY(old->ExecSql(QStringLiteral("drop index \"%1\"").arg(row.at(0).toString())));
    QVERIFY(old->ExecSql(QStringLiteral("drop table t_zyzg")));
    QVERIFY(ensureIndexes(*old));
    // Puts the older store where indexedColumns looks for it. The second swap gives the shared
    // store back to the slots that follow.
    std::swap(old, m_store);
    QCOMPARE(indexedColumns(QStringLiteral("t_jbqk")), basicIndexes);
    QCOMPARE(indexedColumns(QStringLiteral("t_xxjl")), personIndexes);
    QCOMPARE(indexedColumns(QStringLiteral("chgrecord")), QStringList{QStringLiteral("KeyV")});
    std::swap(old, m_store);
    QCOMPARE(old->SqlScalar(QStringLiteral("select XM from t_jbqk where RYID=7")), QStringLiteral("张三"));
    // Run again, nothing is left to do and nothing fails.
    QVERIFY(ensureIndexes(*old));
    // A transaction left open would keep its lock and make the caller's next one fail.
    QVERIFY(!old->inTransaction());
}

void TestSchema::lookups()
{
    // Table names are found in any letter case, and so are column names below. An unknown table
    // gives a null pointer or an empty list, so callers must check before using the result.
    QVERIFY(schemaTable(QStringLiteral("T_JBQK")));
    QVERIFY(!schemaTable(QStringLiteral("t_nothing")));
    QCOMPARE(schemaColumnNames(QStringLiteral("jcxx")),
             (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("Type")}));
    QVERIFY(schemaColumnNames(QStringLiteral("t_nothing")).isEmpty());
    const TableDef *jbqk = schemaTable(QStringLiteral("t_jbqk"));
    QVERIFY(jbqk->column(QStringLiteral("csrq")));
    QCOMPARE(jbqk->column(QStringLiteral("csrq"))->kind, ColumnKind::Date);
    // SerialID belongs to sub-record tables only; t_jbqk is declared without it.
    QVERIFY(!jbqk->column(QStringLiteral("SerialID")));
    // A second build on the same file is refused, not merged.
    QVERIFY(!createSchema(*m_store));
    // The refused build must have closed its transaction as well, or the shared store would be
    // left in the middle of one.
    QVERIFY(!m_store->inTransaction());
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
