/*
 * Tests the fixed set of thirty CSV files in an export package: their headers, their SQL, the rows
 * a selection of persons gives, and the bytes finally written. Expectations stand in one table
 * indexed like exportFileSet(), so place i in both is file XX(i+1). Statements are put together in
 * the same steps throughout: mode and category scope become a filter, the filter is joined to a
 * file's statement, and the result is prepared, queried or exported. Some tests read a small store
 * that initTestCase() fills once; those that need other rows build a store of their own in a
 * temporary directory.
 */
#include "export/package/FileSet.h"

#include "export/CsvWriter.h"
#include "export/PackageFiles.h"
#include "export/SelectedPersons.h"
#include "store/Schema.h"
#include "tests/support/TestStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows are looked up by place, so kExpected must stay in number order without gaps: XX8 is
// kExpected[7] and exportFileSet().at(7). Header names, statement columns and kinds run in
// parallel: in XX24, place 5 is uid, the literal 0 and kind 0. Header and statement are compared
// character for character, including the doubled blanks after some commas.
struct Expected {
    // Starts at 1 and also gives the file name, so 8 must come with XX8.csv.
    int number;
    const char *title;
    // Holds no blanks around the commas, because the tests split it there and look names up
    // without trimming.
    const char *header;
    // Ends with the table name and has no condition, so that a filter beginning with " Where" can
    // follow and fieldKinds() can cut the table name out of it.
    const char *statement;
    // Kind of each column as the importer receives it: t text, d date, s date and time,
    // i integer, 0 the constant 0.
    const char *kinds;
};

// The set as the receiving office's importer knows it.
const Expected kExpected[] = {
    {1, "报送意见表", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_bsyjb", "tti"},
    {2, "参加党代会、人大、政协以及在民主党派组织任职情况表", "idcard,mc,jb,zw,bz,qsrq,zzrq,betosys",
     "SELECT IDCARD, Name, JB, ZW, BZ, QSRQ, ZZRQ, RCLX FROM t_zzrzqk", "tttttddi"},
    {3, "参加学术组织和社会团体情况表", "idcard,qsrq,zzrq,xszzmc,drzw,bz,betosys",
     "SELECT IDCARD, QZRQ, ZZRQ, ZZName, ZW, BZ, RCLX FROM t_xszzshttqk", "tddttti"},
    {4, "从业简历", "idcard,qsrq,zzrq,csjyhd,scjygm,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, CSJYHD, SCJYGM, RCLX FROM t_cyjl", "tddtti"},
    {5, "分工负责的集体获得奖励或荣誉称号情况", "idcard,jlhrych,hjrq,sydw,betosys",
     "SELECT IDCARD, JLRYCH, HJRQ, SYDW, RCLX FROM t_jtjlrychqk", "ttdti"},
    {6, "工作简历", "idcard,qsrq,zzrq,szdw,szbm,gzgw,zw,zyzzfg,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, SZDWBM, SZBM, GZGW, ZW, ZZFG, RCLX FROM t_gzjl", "tddttttti"},
    {7, "获得荣誉称号情况", "idcard,rych,hjrq,sydw,jb,mc,betosys",
     "SELECT IDCARD, RYCH, HJRQ, SYDW, JB, MC, RCLX FROM t_rychqk", "ttdttti"},
    {8, "基本情况",
     "idcard,xm,zym,xb,zp,csrq,jg,csd,mz,hyzk,jkzk,zzmm,cjdprq,zzmmzs,cjgzrq,zwyz,xl"
     ",xw,qyxz,qyszzq,qyssbm,qylb,hjszd,gatqqksm,qyqc,xrxzzw,xrdnzw,xrshzw,zyjszw,zyzg"
     ",zcjyyah,jtzz,jtyzbm,dwzz,dwyzbm,bgdh,zzdh,sjhm,E_mail,qdyjjlqrq,gj,zgzt,whcd"
     ",zgxw,gzdwqc,dwxz,dwssbm,dwlsgx,dwsshy,dwszzq,cszygz,jndj,qdzgjndjsj,jnzw,pysj"
     ",jnzc,rxyjrq,rxyjygzdw,rclx,dqlx,jjqylx,rcpyqd,nmjszc,zw,jtcys,zyly,cszy,dxrq1"
     ",szxbjdrzw1,dxrq2,szxbjdrzw2,hwlxggnf,cszylb,szqymc,dqyqsf,betosys,zwjb,dwdjlx"
     ",dwlb,gkhy,zhbyxx,zy,jszc,cbsj,ywhwxxhgzjl,znggjxx,sfcdkjxm,cdgjxkjxm,bz,zyzgzc"
     ",xxjn,zcly,lszgzh,qdzgfs,qdzgsj,lszyzh,zyzlb,hwlxggryszgj,zgwhgatqdzyxld"
     ",jyzgwlsshzhdbczyjld,qdgwlszgd",
     "SELECT IDCARD, XM, ZYM, XB, ZPWJ, CSRQ, JG, CSD, MZ, HYZK, JKZK, ZZMM, CJDPRQ"
     ", ZZMMZS, CJGZRQ,  ZWYZ, XL, XW, QYXZ, QYSZQZ, QYSSBM, QYLB, HJSZZ, GHTQQK, QYQC"
     ",  XRXZZW, XRDNZW, XRSHZW, ZYJSZW, ZYZG, ZCYYAH, JTZZ, JTYZBM,  QYZZ, QYYZBM"
     ", BGDH, ZZDH, SJHM, EMAIL, JLQRQ, GJ,  ZGZT, WHCD, ZGXW, GZDW, DWXZ, DWSSBM"
     ", DWLSGX, DWSSHY, DWSZZQ, CSGZ,  JNDJ, DJRQ, JNZW, PYRQ, JNZC, YJRQ, YJYGZDW"
     ", RCLB, DQLX, JJQYLX,  RCPYQD, NMJSZC, ZW, JTCYS, ZYLY, CSZY, DXRQ1, DRZW1"
     ",  DXRQ2, DRZW2, LXGGRQ, CSZYLB, SZQYMC, DQYQSF, RCLX,  ZWJB, DWDJLX, DWLB, GKHY"
     ",  BYXX, ZY, JSZC, CBSJ, YWHWXXGZJL, NGJN, SFCDKJXM, KJXMSL, BZ, ZYZGZC, XXJN"
     ",  ZCLY, LSZGZH, QDZGFS, QDZGSJ, LSZYZH, ZYZLB, HWLXGGRYSZGJ, ZGWHGATQDZYXLD"
     ", JYWGLSSHDBCZYJLD, QDGWLSZGD FROM t_jbqk",
     "tttttdttttttdtdttttttttttttttttttttttttdttttttttttttdtdtdttttttttttdtdtdtttitttt"
     "tttdttttttttttdtttttt"},
    {9, "家庭成员情况", "idcard,ybrgx,xm,csrq,zzmm,gzdw,gzzw,betosys",
     "SELECT IDCARD, GX, XM, CSRQ, ZZMM, GZDW, GZZW, RCLX FROM t_jtcyqk", "tttdttti"},
    {10, "近五年培训进修情况", "idcard,qsrq,zzrq,pxbmc,zbdw,pxblb,zypxjxnr,betosys,szdwjbm",
     "SELECT IDCARD, QZRQ, ZZRQ, PXBMC, ZBDW, PXBLB, PXNR, RCLX, SZDWJBM FROM t_pxjxqk", "tddttttit"},
    {11, "科研成果获奖情况", "idcard,kthxmmc,jlmc,pm,hjrq,sydw,betosys",
     "SELECT IDCARD, XMMC, JLMC, PM, HJRQ, SYDW, RCLX FROM t_kycghjqk", "ttttdti"},
    {12, "全日制教育", "idcard,qsrq,zzrq,yxxjzy,xy,xb,zy,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QZRQ, ZZRQ, YXXZY, XY, XB, ZY, ZYLB, XL, XW, BIYE"
     ", RCLX FROM t_qrzjy",
     "tddtttttttti"},
    {13, "企业基本情况", "idcard,qyclsj,zczj,zzjgdm,qydjzclx,jyfw,zyyw,qysshy,betosys",
     "SELECT IDCARD, QYCLRQ, ZCZJ, ZZJGDM, QYDJLX, JYFW, ZYYW, SSHY"
     ", RCLX FROM t_qyjbqk",
     "tdtttttti"},
    {14, "企业主要经济指标", "idcard,nf,zzc,jzc,zcfzl,yysr,lrze,sjsj,ygrs,betosys",
     "SELECT IDCARD, NF, ZZC, JZC, ZCFZL, YYSL, LRZE, SJSJ, YGRS, RCLX FROM t_qyjjzb", "ttttttttii"},
    {15, "生产经营主要情况",
     "idcard,zyjyfx1,zyjyfx2,zzgm1,zzgm2,xmyzgm1,xmyzgm2,scyzgm1,scyzgm2,gdzcze,ldzjze"
     ",zsr,csr,csscrs,ggrs,ddnhs,ddnmrjzje,betosys",
     "SELECT IDCARD, JYFX1, JYFX2, ZZGM1, ZZGM2, XMYZGM1, XMYZGM2, SCYZGM1, SCYZGM2"
     ", GDZCZE, LDZJZE, ZSL, CSL, SCJYRS, GGRS, NHRS, RJSLZJE, RCLX FROM t_scjyqk",
     "tttttttttttttiiiii"},
    {16, "学习简历", "idcard,qsrq,zzrq,yx,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, YX, ZYLB, XL, XW, BIYE, RCLX FROM t_xxjl", "tddttttti"},
    {17, "行政职务任职情况", "idcard,zwmc,qsrq,zzrq,rzdw,betosys",
     "SELECT IDCARD, ZWMC, QSRQ, ZZRQ, RZDW, RCLX FROM t_xzrzqk", "ttddti"},
    {18, "专家情况", "idcard,rxnf,zjlb,betosys", "SELECT IDCARD, RXNF, ZJLB, RCLX FROM t_zjqk", "ttti"},
    {19, "专业技术职务任职情况", "idcard,zyjszw,qsrq,zzrq,prdw,betosys",
     "SELECT IDCARD, ZYJSZW, QSRQ, ZZRQ, PRDW, RCLX FROM t_zyjsrzqk", "ttddti"},
    {20, "主要论著论文", "idcard,rzmc,cbsj,smsx,cbshkwmc,hdjl,betosys",
     "SELECT IDCARD, RZMC, CBSJ, SMXS, CBSHKWMC, HDJX, RCLX FROM t_lzlw", "ttdttti"},
    {21, "主要业绩简述", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_yjjs", "tti"},
    {22, "主要专业技术成果", "idcard,qsrq,zzrq,kthxmmc,cgmc,wcrpx,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, KTHXMMC, CGMC, WCRPX, RCLX FROM t_zyjscg", "tddttti"},
    {23, "在职教育", "idcard,qsrq,zzrq,yxxjzy,xy,xb,zy,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, YXXJZY, XY, XB, ZY, ZYLB, XL, XW, BIYE"
     ", RCLX FROM t_zzjy",
     "tddtttttttti"},
    {24, "操作日志", "idcard,betosys,loginname,name,part,uid,time,do",
     "SELECT IDCARD, RCLX, LOGINNAME, UserName, PART, 0, TIME, DO FROM t_logs", "tittt0st"},
    {25, "承担科技项目情况", "idcard,xmmc,qsrq,zzrq,jb,betosys",
     "SELECT IDCARD, XMMC, QSRQ, ZZRQ, JB, RCLX FROM t_cdkyxmqk", "ttddti"},
    {26, "拥有的自主知识产权情况", "idcard,mc,zlhrjzzqh,brqy,betosys",
     "SELECT IDCARD, MC, ZLHRJZZCH, BRQY, RCLX FROM t_yyzzzscqqk", "tttti"},
    {27, "科技主管单位审核意见", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_kjzgdwshyj", "tti"},
    {28, "社会任职情况", "idcard,mc,jb,zw,bz,betosys", "SELECT IDCARD, Name, JB, ZW, BZ, RCLX FROM t_shrzqk", "ttttti"},
    {29, "<律师>近五年培训、进修情况", "idcard,cjpxnf,pxsj,pxcc,pxjxbmc,zypxjxnr,pxlx,pxqd,betosys",
     "SELECT IDCARD, CJPXNF, PXSJ, PXCC, PXJXBMC, PXJXNR, PXJXLX, PXQD"
     ", RCLX FROM t_lspxjxqk",
     "tttttttti"},
    {30, "职业资格", "idcard,zyzg,hdsj,betosys", "SELECT IDCARD, ZYZG, HDSJ, RCLX FROM t_zyzg", "ttdi"},
};

} // namespace

// QtTest runs the private slots as tests. Before a test it calls the slot of the same name ending
// in _data and then runs the test once per row, with QFETCH handing over that row's values.
class TestFileSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void basicInformationColumns();
    void filters_data();
    void filters();
    void rowsSelected_data();
    void rowsSelected();
    void fieldKinds_data();
    void fieldKinds();
    void rowsComeInPersonOrder_data();
    void rowsComeInPersonOrder();
    void basicInformationInPartsIsTheSameFile_data();
    void basicInformationInPartsIsTheSameFile();

private:
    // Declared before m_store on purpose of lifetime: members are destroyed in reverse order, so
    // the store is gone before its directory is removed.
    QTemporaryDir m_dir;
    // Filled once and afterwards only read. The counts in rowsSelected() and the two log rows in
    // basicInformationColumns() hold only while no test inserts here.
    std::unique_ptr<Store> m_store;
    int countRows(const QString &sql);
};

// Runs before the other slots. If a check fails here QtTest does not run the tests, so none of
// them has to test m_store for null.
void TestFileSet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_store = makeTestStore(m_dir.path());
    QVERIFY(m_store);
    // Persons: 1 changed in category 1, 2 unchanged in category 3, 3 in category 1 but unticked,
    // 4 changed in category 5 (outside the scope used below).
    const char *persons[] = {
        "insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (1, 'A1', '张三', 1, 1)",
        "insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (2, 'B2', '李四', 3, 1)",
        "insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (3, 'C3', '王五', 1, 0)",
        "insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (4, 'D4', '赵六', 5, 1)",
        "insert into chgrecord (TableName, KeyV) values ('t_jbqk', 1)",
        "insert into chgrecord (TableName, KeyV) values ('t_jbqk', 4)",
        "insert into t_xxjl (RYID, IDCARD, RCLX, YX) values (1, 'A1', 1, 'a')",
        "insert into t_xxjl (RYID, IDCARD, RCLX, YX) values (1, 'A1', 5, 'out of scope')",
        "insert into t_xxjl (RYID, IDCARD, RCLX, YX) values (2, 'B2', 3, 'b')",
        "insert into t_xxjl (RYID, IDCARD, RCLX, YX) values (3, 'C3', 1, 'c')",
        "insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, TIME) values (1, 'A1', 1, 'u', '2020-01-01 08:00:00')",
        "insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, TIME) values (1, 'A1', 1, 'u', '2026-01-01 09:30:00')",
    };
    // QVERIFY2 returns from the function, so the loop ends at the first statement that fails, with
    // the store's own error as the message.
    for (const char *sql : persons)
        QVERIFY2(m_store->ExecSql(QString::fromUtf8(sql)), qPrintable(m_store->lastError()));
}

// Gives -1 for a query that fails, so that a broken statement cannot pass for one that finds no
// rows.
int TestFileSet::countRows(const QString &sql)
{
    const auto rows = m_store->query(sql);
    return rows ? int(rows->rows.size()) : -1;
}

void TestFileSet::entries_data()
{
    QTest::addColumn<int>("index");
    // The tag shows the file number and the value is the place in the set: row XX8 carries index
    // 7.
    for (int i = 0; i < 30; ++i)
        QTest::addRow("XX%d", i + 1) << i;
}

void TestFileSet::entries()
{
    QFETCH(int, index);
    const QList<ExportFile> &set = exportFileSet();
    // Comes before at(), which needs an index within the list. It also notices a thirty-first
    // file, for which there would be no data row.
    QCOMPARE(set.size(), 30);
    const ExportFile &file = set.at(index);
    const Expected &expected = kExpected[index];
    QCOMPARE(file.number, expected.number);
    QCOMPARE(file.fileName, QStringLiteral("XX%1.csv").arg(expected.number));
    QCOMPARE(file.title, QString::fromUtf8(expected.title));
    QCOMPARE(file.header, QString::fromUtf8(expected.header));
    QCOMPARE(file.statement, QString::fromUtf8(expected.statement));

    // Every statement runs on the real schema with a filter, one header name per column,
    // and "betosys" always labels the category code.
    const QString sql = exportStatement(file, PersonFilter(exportFilter(false, QStringLiteral("(1,3)"))));
    // Preparing is enough to have the table and column names checked against the schema; no row is
    // fetched here.
    Statement statement = m_store->prepare(sql);
    QVERIFY2(statement.isValid(), qPrintable(m_store->lastError()));
    // The place of betosys is looked up because it varies: it is place 1 in XX24 and place 7 of 0
    // to 8 in XX10, while many files have it last.
    const QStringList names = file.header.split(QLatin1Char(','));
    QCOMPARE(statement.columnCount(), int(names.size()));
    QCOMPARE(statement.columnName(int(names.indexOf(QStringLiteral("betosys")))), QStringLiteral("RCLX"));
    QCOMPARE(statement.columnName(0), QStringLiteral("IDCARD"));
}

void TestFileSet::basicInformationColumns()
{
    // Place 7 is XX8. Its header is long and several names differ from the columns that feed them,
    // so a shifted name is hard to notice by eye.
    const ExportFile &basic = exportFileSet().at(7);
    const QStringList names = basic.header.split(QLatin1Char(','));
    QCOMPARE(names.size(), 101);
    Statement statement = m_store->prepare(basic.statement);
    QVERIFY(statement.isValid());
    QCOMPARE(statement.columnName(int(names.indexOf(QStringLiteral("zp")))), QStringLiteral("ZPWJ"));
    // The header name rclx is fed from RCLB, whereas RCLX goes out as betosys. Swapping the two
    // would leave the number of columns right and only exchange the values.
    QCOMPARE(statement.columnName(int(names.indexOf(QStringLiteral("rclx")))), QStringLiteral("RCLB"));

    // The log file's "uid" is a constant 0 in every row.
    const ExportFile &logs = exportFileSet().at(23);
    // Runs without a filter, so both log rows from initTestCase() come back.
    const auto rows = m_store->query(logs.statement);
    QVERIFY(rows && rows->rows.size() == 2);
    const int uid = int(logs.header.split(QLatin1Char(',')).indexOf(QStringLiteral("uid")));
    for (const QVariantList &row : rows->rows)
        QCOMPARE(row.at(uid).toLongLong(), 0);
}

void TestFileSet::filters_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("filter");
    // The tick ZT is looked up in t_jbqk whatever table the filter is applied to, and this
    // condition ends both forms of the filter.
    const QString selected = QStringLiteral(" and RYID in (select RYID from t_jbqk where ZT=1)");
    // The condition 1=1 stands where the incremental form has its list of changed persons, so the
    // category condition can begin with "and" in both.
    QTest::newRow("full") << false << QStringLiteral("(1,3)")
                          << QStringLiteral(" Where 1=1 and rclx in (1,3)") + selected;
    QTest::newRow("incremental") << true << QStringLiteral("(2)")
                                 << QStringLiteral(" Where RYID in (select KeyV from chgrecord) and rclx in (2)") +
                                        selected;
    // A well-formed scope that matches nobody still gives a full filter and finds no rows. That
    // differs from a malformed scope, which gives no filter at all.
    QTest::newRow("no category") << false << QStringLiteral("(9999)")
                                 << QStringLiteral(" Where 1=1 and rclx in (9999)") + selected;
    // Anything else than our own list shape never reaches statement text.
    QTest::newRow("empty") << false << QString() << QString();
    QTest::newRow("no parentheses") << false << QStringLiteral("1,3") << QString();
    QTest::newRow("empty list") << false << QStringLiteral("()") << QString();
    QTest::newRow("trailing comma") << false << QStringLiteral("(1,)") << QString();
    QTest::newRow("injected") << true << QStringLiteral("(1) or 1=1 --") << QString();
    // Refused although SQL would accept the blank: the expected shape is digits and commas in
    // parentheses and nothing else.
    QTest::newRow("blank") << false << QStringLiteral("(1, 3)") << QString();
}

void TestFileSet::filters()
{
    QFETCH(bool, incremental);
    QFETCH(QString, scope);
    QFETCH(QString, filter);
    QCOMPARE(PersonFilter(exportFilter(incremental, scope)), filter);
    const QString sql = exportStatement(exportFileSet().first(), PersonFilter(exportFilter(incremental, scope)));
    // Without a filter there must be no statement either. The bare statement would run as well,
    // but it would select the whole table.
    QCOMPARE(sql.isEmpty(), filter.isEmpty());
}

void TestFileSet::rowsSelected_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("basicRows");
    QTest::addColumn<int>("studyRows");
    QTest::addColumn<int>("logRows");
    // Full: persons 1 and 2; person 1's category-5 row and unticked person 3 stay out.
    QTest::newRow("full") << false << QStringLiteral("(1,3)") << 2 << 2 << 2;
    // Incremental: only changed person 1, with every one of its log rows.
    QTest::newRow("incremental") << true << QStringLiteral("(1,3)") << 1 << 1 << 2;
    // The changed persons are 1 and 4, in categories 1 and 5, so scope (3) leaves none. Person 2
    // is in category 3 but has no change record.
    QTest::newRow("changed outside scope") << true << QStringLiteral("(3)") << 0 << 0 << 0;
    QTest::newRow("no category") << false << QStringLiteral("(9999)") << 0 << 0 << 0;
}

void TestFileSet::rowsSelected()
{
    QFETCH(bool, incremental);
    QFETCH(QString, scope);
    const QString filter = PersonFilter(exportFilter(incremental, scope));
    const QList<ExportFile> &set = exportFileSet();
    // Places 7, 15 and 23 are XX8, XX16 and XX24. QTEST compares the count with the data column of
    // the given name.
    QTEST(countRows(exportStatement(set.at(7), filter)), "basicRows");
    // The category condition applies to the queried table's own RCLX. Person 1 passes in t_jbqk
    // with category 1, yet this person's t_xxjl row with category 5 is left out, so full mode
    // counts 2 of the 4 stored rows.
    QTEST(countRows(exportStatement(set.at(15), filter)), "studyRows");
    QTEST(countRows(exportStatement(set.at(23), filter)), "logRows");
    // Tables without a matching row give nothing, not an error.
    QCOMPARE(countRows(exportStatement(set.at(0), filter)), 0);
}

void TestFileSet::fieldKinds_data()
{
    // The same thirty rows as for entries(), so index means the same place in the set.
    entries_data();
}

// One row in each exported table, every column filled: the importer reads a field by its
// place, so each must be its own column's value in the form its kind prescribes.
void TestFileSet::fieldKinds()
{
    QFETCH(int, index);
    const ExportFile &file = exportFileSet().at(index);
    // Takes what follows " FROM ", which is the table name because the set's statements read one
    // table and have no condition.
    const QString table = file.statement.section(QStringLiteral(" FROM "), 1);
    const TableDef *def = schemaTable(table);
    QVERIFY(def);

    // A new store for each file: the test expects exactly one exported row, and the extra rows
    // would upset the counts made on m_store.
    QTemporaryDir dir;
    const auto store = makeTestStore(dir.path());
    QVERIFY(store);
    // Values tell their column: the year of a date and an integer give its place in the table.
    // Person and category are 7, so the scope below selects the row.
    auto dateOf = [](qsizetype place) { return QStringLiteral("%1-02-03").arg(1900 + place); };
    // With dateOf(), place 5 gives 1905-02-03 and here 105, so a value from a neighbouring column
    // is recognised. ZT has to be 1 for the person to count as ticked, and the 7 in RYID and RCLX
    // ties the row to its person and to scope (7).
    auto integerOf = [](const QString &name, qsizetype place) {
        if (name == QLatin1String("ZT"))
            return 1;
        if (name == QLatin1String("RYID") || name == QLatin1String("RCLX"))
            return 7;
        return 100 + int(place);
    };
    // Goes through the schema's column, so that the place is searched with the schema's spelling
    // even if the statement writes the name differently. The constant 0 in XX24 is no column and
    // gives -1, which its kind does not use.
    auto placeOf = [def](const QString &name) {
        const ColumnDef *column = def->column(name);
        return column ? def->columnNames().indexOf(column->name) : -1;
    };
    // Names, marks and values grow together, one of each per column, so they match in the insert.
    // Working from the schema means a column added there is filled without a change here.
    auto fill = [&](const TableDef &target) {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (qsizetype place = 0; place < target.columns.size(); ++place) {
            const ColumnDef &column = target.columns.at(place);
            names << column.name;
            marks << QStringLiteral("?");
            switch (column.kind) {
            case ColumnKind::Date:
                values << dateOf(place);
                break;
            case ColumnKind::DateTime:
                values << dateOf(place) + QStringLiteral(" 04:05:06");
                break;
            case ColumnKind::Integer:
            case ColumnKind::Boolean:
                values << integerOf(column.name, place);
                break;
            default:
                // The stored text has blanks and a line break around the column name, while the
                // field expected below is the bare name. So the test also shows that the export
                // strips them.
                values << QStringLiteral(" %1\n ").arg(column.name.toUpper());
            }
        }
        return store->ExecSql(QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(target.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                              values);
    };
    // The filter accepts a RYID only if t_jbqk has it with ZT 1. Without this row the single row
    // of another table would not be selected.
    QVERIFY2(fill(*schemaTable(QStringLiteral("t_jbqk"))), qPrintable(store->lastError()));
    // XX8 exports t_jbqk itself; filling it again would give two rows where one is expected.
    if (def->name != QLatin1String("t_jbqk"))
        QVERIFY2(fill(*def), qPrintable(store->lastError()));

    // 7 is the length of "SELECT ", so the text cut out runs from the first column to just before
    // " FROM ".
    const QStringList columns =
        file.statement.mid(7, file.statement.indexOf(QStringLiteral(" FROM ")) - 7).split(QLatin1Char(','));
    const QByteArray kinds(kExpected[index].kinds);
    // Must hold before the loop, which uses the same index for columns and kinds.
    QCOMPARE(kinds.size(), columns.size());
    QByteArrayList fields;
    for (int i = 0; i < columns.size(); ++i) {
        // Trimmed because some commas are followed by one blank and some by two.
        const QString name = columns.at(i).trimmed();
        const qsizetype place = placeOf(name);
        // Text and dates are expected in quotes, integers and the constant without. For XX1 the
        // row is "IDCARD","CONTENT",7.
        switch (kinds.at(i)) {
        case 't':
            fields << '"' + name.toUpper().toLatin1() + '"';
            break;
        case 'd':
            fields << '"' + dateOf(place).toLatin1() + '"';
            break;
        case 's':
            fields << '"' + dateOf(place).toLatin1() + " 04:05:06\"";
            break;
        case 'i':
            // The name is put in upper case because integerOf() compares exactly; only so does
            // RCLX get its 7 instead of 100 plus its place.
            fields << QByteArray::number(integerOf(name.toUpper(), place));
            break;
        default:
            fields << "0";
        }
    }
    const QString path = dir.filePath(file.fileName);
    const CsvResult result =
        ExportCsvFile(*store, file.title, file.header,
                      exportStatement(file, PersonFilter(exportFilter(false, QStringLiteral("(7)")))), path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, qint64(1));
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Compares the whole file: the header, one CR LF and the row, with no line break after the
    // last row.
    QCOMPARE(csv.readAll(), file.header.toLatin1() + "\r\n" + fields.join(','));
}

void TestFileSet::rowsComeInPersonOrder_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::newRow("full") << false;
    QTest::newRow("incremental") << true;
}

// The files list persons by RYID, whatever their categories and the order they were stored
// in; the indexes of the person lists must not change that.
void TestFileSet::rowsComeInPersonOrder()
{
    QFETCH(bool, incremental);
    QTemporaryDir dir;
    const auto store = makeTestStore(dir.path());
    QVERIFY(store);
    // Stored as 20, 10, 15 in categories 3, 7, 3. Order of storing would give P20 first and order
    // by category would put P10 last, so neither can pass for the expected P10, P15, P20.
    for (const auto &[ryid, rclx] : {std::pair{20, 3}, std::pair{10, 7}, std::pair{15, 3}}) {
        QVERIFY(store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (?, ?, ?, ?, 1)"),
                               {ryid, QStringLiteral("P%1").arg(ryid), QStringLiteral("名%1").arg(ryid), rclx}));
        QVERIFY(store->ExecSql(QStringLiteral("insert into t_xxjl (RYID, IDCARD, RCLX) values (?, ?, ?)"),
                               {ryid, QStringLiteral("P%1").arg(ryid), rclx}));
        // Done in both runs, but only the incremental filter reads the change records.
        store->MarkChanged(QStringLiteral("RYXX"), ryid);
    }
    const QString filter = PersonFilter(exportFilter(incremental, QStringLiteral("(3,7)")));
    for (int index : {7, 15}) {
        const auto rows = store->query(exportStatement(exportFileSet().at(index), filter));
        QVERIFY(rows);
        QStringList order;
        // Column 0 is IDCARD, which was made from the RYID and so shows the person's place in the
        // order.
        for (const QVariantList &row : rows->rows)
            order << row.at(0).toString();
        QCOMPARE(order, (QStringList{QStringLiteral("P10"), QStringLiteral("P15"), QStringLiteral("P20")}));
    }
}

void TestFileSet::basicInformationInPartsIsTheSameFile_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::newRow("full") << false;
    QTest::newRow("incremental") << true;
}

// 基本情况 written in parts over ranges of the persons, each on a connection of its own, is the
// very file one connection writes, with the same pane lines: on a store whose rows were entered
// out of RYID order, with persons outside the scope, unticked ones, a RYID stored twice and
// values that cannot be converted on both sides of the ranges' edges.
void TestFileSet::basicInformationInPartsIsTheSameFile()
{
    QFETCH(bool, incremental);
    QTemporaryDir dir;
    const auto store = makeTestStore(dir.path());
    QVERIFY(store);
    // Enough persons that the job is divided: at least three parts are demanded below.
    constexpr int persons = 8000;
    {
        // Has to be committed before the export in parts, which opens the store by its path on
        // other connections; these would not see uncommitted rows.
        Transaction transaction(*store);
        // The category is ryid % 4 + 1, so a quarter of the persons, those in category 4, lie
        // outside the scope used below. Multiples of 5 get a text with blanks and a line break.
        // Multiples of 997 get a date that is none: 997, 1994 and so on up to 7976, of which 2991
        // and 6979 are in category 4.
        auto add = [&](int ryid) {
            return store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, ZYM, CSRQ, RCLX, ZT) "
                                                 "values (?, ?, ?, ?, ?, ?, 0)"),
                                  {ryid, QStringLiteral("P%1").arg(ryid), QStringLiteral("名%1").arg(ryid),
                                   ryid % 5 == 0 ? QVariant(QStringLiteral(" a\nb ")) : QVariant(),
                                   ryid % 997 == 0 ? QStringLiteral("someday") : QStringLiteral("1980-01-02"),
                                   ryid % 4 + 1});
        };
        // 7919 is prime to 8000: every RYID once, in scattered order.
        for (int i = 0; i < persons; ++i) {
            // i = 0, 1, 2 gives RYID 1, 7920, 7839. The largest product is about 63 million and
            // fits an int.
            const int ryid = (i * 7919) % persons + 1;
            QVERIFY(add(ryid));
            // Leaves every third person unchanged, so the incremental run has fewer rows than the
            // full one.
            if (ryid % 3 != 0)
                QVERIFY(store->MarkChanged(QStringLiteral("RYXX"), ryid));
        }
        // The RYID stored twice: 3001 is in category 2 and no multiple of 3 or 11, so both of its
        // rows belong in the file in either run.
        QVERIFY(add(3001));
        QVERIFY(transaction.commit());
    }
    const QString scope = QStringLiteral("(1,2,3)");
    const QString filter = exportFilter(incremental, scope);
    const auto candidates = candidatePersons(*store, filter, scope);
    QVERIFY(candidates);
    QList<qint64> selected;
    // Drops the multiples of 11, so the selection is a real subset of the candidates and an export
    // that ignored it would show.
    for (qint64 ryid : *candidates)
        if (ryid % 11 != 0)
            selected << ryid;

    const ExportFile &file = exportFileSet().at(7);
    // Comes before the export because the statement built with selectedPersonFilter() depends on
    // the stored selection.
    QVERIFY(storeSelectedPersons(*store, selected));
    QStringList lines;
    CsvCallbacks callbacks;
    callbacks.log = [&lines](const QString &line) { lines << line; };
    const QString whole = dir.filePath(QStringLiteral("whole.csv"));
    const CsvResult one = ExportCsvFile(*store, file.title, file.header,
                                        exportStatement(file, selectedPersonFilter(filter)), whole, callbacks);
    QVERIFY2(one.ok(), qPrintable(one.error));
    // Incremental is the smaller run: 8000 × 3/4 in scope × 2/3 changed × 10/11 selected is about
    // 3636 rows.
    QVERIFY(one.rows > 3000);

    // The paths of the jobs lie in this folder, so it is made before anything is written.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("DATA"))));
    // Makes jobs for the whole set, in its order; only the one at place 7, XX8, is run.
    const QList<CsvJob> jobs = packageFileJobs(filter, selected, dir.filePath(QStringLiteral("DATA/")), 4);
    QCOMPARE(jobs.size(), exportFileSet().size());
    const CsvJob &basic = jobs.at(7);
    // With a single part the comparison below would show nothing about joining parts.
    QVERIFY(basic.parts.size() >= 3);
    // The last argument puts the same selection on the reader it is given, as was done above for
    // the single connection.
    const QList<CsvFileOutcome> outcomes =
        exportCsvFiles(store->path(), QStringLiteral("Test_Key_1234"), {basic}, 4, {}, {},
                       [&selected](Store &reader) { return storeSelectedPersons(reader, selected); });
    QCOMPARE(outcomes.size(), 1);
    QVERIFY2(outcomes.at(0).result.ok(), qPrintable(outcomes.at(0).result.error));
    QCOMPARE(outcomes.at(0).result.rows, one.rows);
    // Compared as a list, so the lines of the parts must also come in the order in which one
    // connection reports them.
    QCOMPARE(outcomes.at(0).logLines, lines);
    QFile parted(basic.path);
    QFile single(whole);
    QVERIFY(parted.open(QIODevice::ReadOnly) && single.open(QIODevice::ReadOnly));
    QVERIFY(parted.readAll() == single.readAll());
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestFileSet)
#include "tst_fileset.moc"
