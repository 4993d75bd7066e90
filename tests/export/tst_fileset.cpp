#include "export/FileSet.h"

#include "tests/support/TestStore.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

struct Expected {
    int number;
    const char *title;
    const char *header;
    const char *statement;
};

// The set as the receiving office's importer knows it.
const Expected kExpected[] = {
    {1, "报送意见表", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_bsyjb"},
    {2, "参加党代会、人大、政协以及在民主党派组织任职情况表", "idcard,mc,jb,zw,bz,qsrq,zzrq,betosys",
     "SELECT IDCARD, Name, JB, ZW, BZ, QSRQ, ZZRQ, RCLX FROM t_zzrzqk"},
    {3, "参加学术组织和社会团体情况表", "idcard,qsrq,zzrq,xszzmc,drzw,bz,betosys",
     "SELECT IDCARD, QZRQ, ZZRQ, ZZName, ZW, BZ, RCLX FROM t_xszzshttqk"},
    {4, "从业简历", "idcard,qsrq,zzrq,csjyhd,scjygm,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, CSJYHD, SCJYGM, RCLX FROM t_cyjl"},
    {5, "分工负责的集体获得奖励或荣誉称号情况", "idcard,jlhrych,hjrq,sydw,betosys",
     "SELECT IDCARD, JLRYCH, HJRQ, SYDW, RCLX FROM t_jtjlrychqk"},
    {6, "工作简历", "idcard,qsrq,zzrq,szdw,szbm,gzgw,zw,zyzzfg,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, SZDWBM, SZBM, GZGW, ZW, ZZFG, RCLX FROM t_gzjl"},
    {7, "获得荣誉称号情况", "idcard,rych,hjrq,sydw,jb,mc,betosys",
     "SELECT IDCARD, RYCH, HJRQ, SYDW, JB, MC, RCLX FROM t_rychqk"},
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
     ", JYWGLSSHDBCZYJLD, QDGWLSZGD FROM t_jbqk"},
    {9, "家庭成员情况", "idcard,ybrgx,xm,csrq,zzmm,gzdw,gzzw,betosys",
     "SELECT IDCARD, GX, XM, CSRQ, ZZMM, GZDW, GZZW, RCLX FROM t_jtcyqk"},
    {10, "近五年培训进修情况", "idcard,qsrq,zzrq,pxbmc,zbdw,pxblb,zypxjxnr,betosys,szdwjbm",
     "SELECT IDCARD, QZRQ, ZZRQ, PXBMC, ZBDW, PXBLB, PXNR, RCLX, SZDWJBM FROM t_pxjxqk"},
    {11, "科研成果获奖情况", "idcard,kthxmmc,jlmc,pm,hjrq,sydw,betosys",
     "SELECT IDCARD, XMMC, JLMC, PM, HJRQ, SYDW, RCLX FROM t_kycghjqk"},
    {12, "全日制教育", "idcard,qsrq,zzrq,yxxjzy,xy,xb,zy,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QZRQ, ZZRQ, YXXZY, XY, XB, ZY, ZYLB, XL, XW, BIYE"
     ", RCLX FROM t_qrzjy"},
    {13, "企业基本情况", "idcard,qyclsj,zczj,zzjgdm,qydjzclx,jyfw,zyyw,qysshy,betosys",
     "SELECT IDCARD, QYCLRQ, ZCZJ, ZZJGDM, QYDJLX, JYFW, ZYYW, SSHY"
     ", RCLX FROM t_qyjbqk"},
    {14, "企业主要经济指标", "idcard,nf,zzc,jzc,zcfzl,yysr,lrze,sjsj,ygrs,betosys",
     "SELECT IDCARD, NF, ZZC, JZC, ZCFZL, YYSL, LRZE, SJSJ, YGRS, RCLX FROM t_qyjjzb"},
    {15, "生产经营主要情况",
     "idcard,zyjyfx1,zyjyfx2,zzgm1,zzgm2,xmyzgm1,xmyzgm2,scyzgm1,scyzgm2,gdzcze,ldzjze"
     ",zsr,csr,csscrs,ggrs,ddnhs,ddnmrjzje,betosys",
     "SELECT IDCARD, JYFX1, JYFX2, ZZGM1, ZZGM2, XMYZGM1, XMYZGM2, SCYZGM1, SCYZGM2"
     ", GDZCZE, LDZJZE, ZSL, CSL, SCJYRS, GGRS, NHRS, RJSLZJE, RCLX FROM t_scjyqk"},
    {16, "学习简历", "idcard,qsrq,zzrq,yx,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, YX, ZYLB, XL, XW, BIYE, RCLX FROM t_xxjl"},
    {17, "行政职务任职情况", "idcard,zwmc,qsrq,zzrq,rzdw,betosys",
     "SELECT IDCARD, ZWMC, QSRQ, ZZRQ, RZDW, RCLX FROM t_xzrzqk"},
    {18, "专家情况", "idcard,rxnf,zjlb,betosys", "SELECT IDCARD, RXNF, ZJLB, RCLX FROM t_zjqk"},
    {19, "专业技术职务任职情况", "idcard,zyjszw,qsrq,zzrq,prdw,betosys",
     "SELECT IDCARD, ZYJSZW, QSRQ, ZZRQ, PRDW, RCLX FROM t_zyjsrzqk"},
    {20, "主要论著论文", "idcard,rzmc,cbsj,smsx,cbshkwmc,hdjl,betosys",
     "SELECT IDCARD, RZMC, CBSJ, SMXS, CBSHKWMC, HDJX, RCLX FROM t_lzlw"},
    {21, "主要业绩简述", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_yjjs"},
    {22, "主要专业技术成果", "idcard,qsrq,zzrq,kthxmmc,cgmc,wcrpx,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, KTHXMMC, CGMC, WCRPX, RCLX FROM t_zyjscg"},
    {23, "在职教育", "idcard,qsrq,zzrq,yxxjzy,xy,xb,zy,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, YXXJZY, XY, XB, ZY, ZYLB, XL, XW, BIYE"
     ", RCLX FROM t_zzjy"},
    {24, "操作日志", "idcard,betosys,loginname,name,part,uid,time,do",
     "SELECT IDCARD, RCLX, LOGINNAME, UserName, PART, 0, TIME, DO FROM t_logs"},
    {25, "承担科技项目情况", "idcard,xmmc,qsrq,zzrq,jb,betosys",
     "SELECT IDCARD, XMMC, QSRQ, ZZRQ, JB, RCLX FROM t_cdkyxmqk"},
    {26, "拥有的自主知识产权情况", "idcard,mc,zlhrjzzqh,brqy,betosys",
     "SELECT IDCARD, MC, ZLHRJZZCH, BRQY, RCLX FROM t_yyzzzscqqk"},
    {27, "科技主管单位审核意见", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_kjzgdwshyj"},
    {28, "社会任职情况", "idcard,mc,jb,zw,bz,betosys", "SELECT IDCARD, Name, JB, ZW, BZ, RCLX FROM t_shrzqk"},
    {29, "<律师>近五年培训、进修情况", "idcard,cjpxnf,pxsj,pxcc,pxjxbmc,zypxjxnr,pxlx,pxqd,betosys",
     "SELECT IDCARD, CJPXNF, PXSJ, PXCC, PXJXBMC, PXJXNR, PXJXLX, PXQD"
     ", RCLX FROM t_lspxjxqk"},
    {30, "职业资格", "idcard,zyzg,hdsj,betosys", "SELECT IDCARD, ZYZG, HDSJ, RCLX FROM t_zyzg"},
};

} // namespace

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

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Store> m_store;
    int countRows(const QString &sql);
};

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
    for (const char *sql : persons)
        QVERIFY2(m_store->ExecSql(QString::fromUtf8(sql)), qPrintable(m_store->lastError()));
}

int TestFileSet::countRows(const QString &sql)
{
    const auto rows = m_store->query(sql);
    return rows ? int(rows->rows.size()) : -1;
}

void TestFileSet::entries_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < 30; ++i)
        QTest::addRow("XX%d", i + 1) << i;
}

void TestFileSet::entries()
{
    QFETCH(int, index);
    const QList<ExportFile> &set = ExportFileSet();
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
    const QString sql = exportStatement(file, PersonFilter(ExportFilter(false, QStringLiteral("(1,3)"))));
    Statement statement = m_store->prepare(sql);
    QVERIFY2(statement.isValid(), qPrintable(m_store->lastError()));
    const QStringList names = file.header.split(QLatin1Char(','));
    QCOMPARE(statement.columnCount(), int(names.size()));
    QCOMPARE(statement.columnName(int(names.indexOf(QStringLiteral("betosys")))), QStringLiteral("RCLX"));
    QCOMPARE(statement.columnName(0), QStringLiteral("IDCARD"));
}

void TestFileSet::basicInformationColumns()
{
    const ExportFile &basic = ExportFileSet().at(7);
    const QStringList names = basic.header.split(QLatin1Char(','));
    QCOMPARE(names.size(), 101);
    Statement statement = m_store->prepare(basic.statement);
    QVERIFY(statement.isValid());
    QCOMPARE(statement.columnName(int(names.indexOf(QStringLiteral("zp")))), QStringLiteral("ZPWJ"));
    QCOMPARE(statement.columnName(int(names.indexOf(QStringLiteral("rclx")))), QStringLiteral("RCLB"));

    // The log file's "uid" is a constant 0 in every row.
    const ExportFile &logs = ExportFileSet().at(23);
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
    const QString selected = QStringLiteral(" and RYID in (select RYID from t_jbqk where ZT=1)");
    QTest::newRow("full") << false << QStringLiteral("(1,3)")
                          << QStringLiteral(" Where 1=1 and rclx in (1,3)") + selected;
    QTest::newRow("incremental") << true << QStringLiteral("(2)")
                                 << QStringLiteral(" Where RYID in (select KeyV from chgrecord) and rclx in (2)") +
                                        selected;
    QTest::newRow("no category") << false << QStringLiteral("(9999)")
                                 << QStringLiteral(" Where 1=1 and rclx in (9999)") + selected;
    // Anything else than our own list shape never reaches statement text.
    QTest::newRow("empty") << false << QString() << QString();
    QTest::newRow("no parentheses") << false << QStringLiteral("1,3") << QString();
    QTest::newRow("empty list") << false << QStringLiteral("()") << QString();
    QTest::newRow("trailing comma") << false << QStringLiteral("(1,)") << QString();
    QTest::newRow("injected") << true << QStringLiteral("(1) or 1=1 --") << QString();
    QTest::newRow("blank") << false << QStringLiteral("(1, 3)") << QString();
}

void TestFileSet::filters()
{
    QFETCH(bool, incremental);
    QFETCH(QString, scope);
    QFETCH(QString, filter);
    QCOMPARE(PersonFilter(ExportFilter(incremental, scope)), filter);
    const QString sql = exportStatement(ExportFileSet().first(), PersonFilter(ExportFilter(incremental, scope)));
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
    QTest::newRow("changed outside scope") << true << QStringLiteral("(3)") << 0 << 0 << 0;
    QTest::newRow("no category") << false << QStringLiteral("(9999)") << 0 << 0 << 0;
}

void TestFileSet::rowsSelected()
{
    QFETCH(bool, incremental);
    QFETCH(QString, scope);
    const QString filter = PersonFilter(ExportFilter(incremental, scope));
    const QList<ExportFile> &set = ExportFileSet();
    QTEST(countRows(exportStatement(set.at(7), filter)), "basicRows");
    QTEST(countRows(exportStatement(set.at(15), filter)), "studyRows");
    QTEST(countRows(exportStatement(set.at(23), filter)), "logRows");
    // Tables without a matching row give nothing, not an error.
    QCOMPARE(countRows(exportStatement(set.at(0), filter)), 0);
}

QTEST_GUILESS_MAIN(TestFileSet)
#include "tst_fileset.moc"
