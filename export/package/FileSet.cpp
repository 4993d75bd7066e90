/*
 * Holds the fixed table of CSV files and builds the SQL text that fills them. A filter grows in
 * steps: exportFilter starts it from the mode and the category scope, PersonFilter narrows it to
 * the marked persons, and exportStatement appends it to the select of one file. An empty string
 * means refusal and passes through the whole chain, so a bad scope ends in no statement rather
 * than in an unfiltered one. The table itself is converted to Qt strings once and then shared by
 * reference.
 */
#include "export/package/FileSet.h"

#include <QRegularExpression>

namespace {

// The texts as the importer expects them; statements in the store's dialect.
struct FileText {
    // The three texts are UTF-8 literals and become QStrings in buildFileSet.
    const char *title;
    const char *header;
    const char *statement;
};

// Position carries the meaning twice. A row's place gives the file number, so inserting or moving
// a row renames the files after it, and 基本情况 must stay eighth because PackageProof looks for it as
// XX8.csv. Within a row the select's columns must follow the header's order, since the names often
// differ: in 基本情况 the header's rclx is filled from RCLB, while betosys is filled from RCLX. The
// column betosys is not always last, so readers have to find it by name.
constexpr FileText kFiles[] = {
    {"报送意见表", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_bsyjb"},
    {"参加党代会、人大、政协以及在民主党派组织任职情况表", "idcard,mc,jb,zw,bz,qsrq,zzrq,betosys",
     "SELECT IDCARD, Name, JB, ZW, BZ, QSRQ, ZZRQ, RCLX FROM t_zzrzqk"},
    {"参加学术组织和社会团体情况表", "idcard,qsrq,zzrq,xszzmc,drzw,bz,betosys",
     "SELECT IDCARD, QZRQ, ZZRQ, ZZName, ZW, BZ, RCLX FROM t_xszzshttqk"},
    {"从业简历", "idcard,qsrq,zzrq,csjyhd,scjygm,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, CSJYHD, SCJYGM, RCLX FROM t_cyjl"},
    {"分工负责的集体获得奖励或荣誉称号情况", "idcard,jlhrych,hjrq,sydw,betosys",
     "SELECT IDCARD, JLRYCH, HJRQ, SYDW, RCLX FROM t_jtjlrychqk"},
    {"工作简历", "idcard,qsrq,zzrq,szdw,szbm,gzgw,zw,zyzzfg,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, SZDWBM, SZBM, GZGW, ZW, ZZFG, RCLX FROM t_gzjl"},
    {"获得荣誉称号情况", "idcard,rych,hjrq,sydw,jb,mc,betosys",
     "SELECT IDCARD, RYCH, HJRQ, SYDW, JB, MC, RCLX FROM t_rychqk"},
    {"基本情况",
     "idcard,xm,zym,xb,zp,csrq,jg,csd,mz,hyzk,jkzk,zzmm,cjdprq,zzmmzs,cjgzrq,zwyz,xl,xw,qyxz"
     ",qyszzq,qyssbm,qylb,hjszd,gatqqksm,qyqc,xrxzzw,xrdnzw,xrshzw,zyjszw,zyzg,zcjyyah,jtzz"
     ",jtyzbm,dwzz,dwyzbm,bgdh,zzdh,sjhm,E_mail,qdyjjlqrq,gj,zgzt,whcd,zgxw,gzdwqc,dwxz,dwssbm"
     ",dwlsgx,dwsshy,dwszzq,cszygz,jndj,qdzgjndjsj,jnzw,pysj,jnzc,rxyjrq,rxyjygzdw,rclx,dqlx"
     ",jjqylx,rcpyqd,nmjszc,zw,jtcys,zyly,cszy,dxrq1,szxbjdrzw1,dxrq2,szxbjdrzw2,hwlxggnf"
     ",cszylb,szqymc,dqyqsf,betosys,zwjb,dwdjlx,dwlb,gkhy,zhbyxx,zy,jszc,cbsj,ywhwxxhgzjl"
     ",znggjxx,sfcdkjxm,cdgjxkjxm,bz,zyzgzc,xxjn,zcly,lszgzh,qdzgfs,qdzgsj,lszyzh,zyzlb"
     ",hwlxggryszgj,zgwhgatqdzyxld,jyzgwlsshzhdbczyjld,qdgwlszgd",
     "SELECT IDCARD, XM, ZYM, XB, ZPWJ, CSRQ, JG, CSD, MZ, HYZK, JKZK, ZZMM, CJDPRQ, ZZMMZS"
     ", CJGZRQ,  ZWYZ, XL, XW, QYXZ, QYSZQZ, QYSSBM, QYLB, HJSZZ, GHTQQK, QYQC,  XRXZZW"
     ", XRDNZW, XRSHZW, ZYJSZW, ZYZG, ZCYYAH, JTZZ, JTYZBM,  QYZZ, QYYZBM, BGDH, ZZDH, SJHM"
     ", EMAIL, JLQRQ, GJ,  ZGZT, WHCD, ZGXW, GZDW, DWXZ, DWSSBM, DWLSGX, DWSSHY, DWSZZQ, CSGZ"
     ",  JNDJ, DJRQ, JNZW, PYRQ, JNZC, YJRQ, YJYGZDW, RCLB, DQLX, JJQYLX,  RCPYQD, NMJSZC, ZW"
     ", JTCYS, ZYLY, CSZY, DXRQ1, DRZW1,  DXRQ2, DRZW2, LXGGRQ, CSZYLB, SZQYMC, DQYQSF, RCLX"
     ",  ZWJB, DWDJLX, DWLB, GKHY,  BYXX, ZY, JSZC, CBSJ, YWHWXXGZJL, NGJN, SFCDKJXM, KJXMSL"
     ", BZ, ZYZGZC, XXJN,  ZCLY, LSZGZH, QDZGFS, QDZGSJ, LSZYZH, ZYZLB, HWLXGGRYSZGJ"
     ", ZGWHGATQDZYXLD, JYWGLSSHDBCZYJLD, QDGWLSZGD FROM t_jbqk"},
    {"家庭成员情况", "idcard,ybrgx,xm,csrq,zzmm,gzdw,gzzw,betosys",
     "SELECT IDCARD, GX, XM, CSRQ, ZZMM, GZDW, GZZW, RCLX FROM t_jtcyqk"},
    {"近五年培训进修情况", "idcard,qsrq,zzrq,pxbmc,zbdw,pxblb,zypxjxnr,betosys,szdwjbm",
     "SELECT IDCARD, QZRQ, ZZRQ, PXBMC, ZBDW, PXBLB, PXNR, RCLX, SZDWJBM FROM t_pxjxqk"},
    {"科研成果获奖情况", "idcard,kthxmmc,jlmc,pm,hjrq,sydw,betosys",
     "SELECT IDCARD, XMMC, JLMC, PM, HJRQ, SYDW, RCLX FROM t_kycghjqk"},
    {"全日制教育", "idcard,qsrq,zzrq,yxxjzy,xy,xb,zy,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QZRQ, ZZRQ, YXXZY, XY, XB, ZY, ZYLB, XL, XW, BIYE, RCLX FROM t_qrzjy"},
    {"企业基本情况", "idcard,qyclsj,zczj,zzjgdm,qydjzclx,jyfw,zyyw,qysshy,betosys",
     "SELECT IDCARD, QYCLRQ, ZCZJ, ZZJGDM, QYDJLX, JYFW, ZYYW, SSHY, RCLX FROM t_qyjbqk"},
    {"企业主要经济指标", "idcard,nf,zzc,jzc,zcfzl,yysr,lrze,sjsj,ygrs,betosys",
     "SELECT IDCARD, NF, ZZC, JZC, ZCFZL, YYSL, LRZE, SJSJ, YGRS, RCLX FROM t_qyjjzb"},
    {"生产经营主要情况",
     "idcard,zyjyfx1,zyjyfx2,zzgm1,zzgm2,xmyzgm1,xmyzgm2,scyzgm1,scyzgm2,gdzcze,ldzjze,zsr,csr"
     ",csscrs,ggrs,ddnhs,ddnmrjzje,betosys",
     "SELECT IDCARD, JYFX1, JYFX2, ZZGM1, ZZGM2, XMYZGM1, XMYZGM2, SCYZGM1, SCYZGM2, GDZCZE"
     ", LDZJZE, ZSL, CSL, SCJYRS, GGRS, NHRS, RJSLZJE, RCLX FROM t_scjyqk"},
    {"学习简历", "idcard,qsrq,zzrq,yx,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, YX, ZYLB, XL, XW, BIYE, RCLX FROM t_xxjl"},
    {"行政职务任职情况", "idcard,zwmc,qsrq,zzrq,rzdw,betosys",
     "SELECT IDCARD, ZWMC, QSRQ, ZZRQ, RZDW, RCLX FROM t_xzrzqk"},
    {"专家情况", "idcard,rxnf,zjlb,betosys", "SELECT IDCARD, RXNF, ZJLB, RCLX FROM t_zjqk"},
    {"专业技术职务任职情况", "idcard,zyjszw,qsrq,zzrq,prdw,betosys",
     "SELECT IDCARD, ZYJSZW, QSRQ, ZZRQ, PRDW, RCLX FROM t_zyjsrzqk"},
    {"主要论著论文", "idcard,rzmc,cbsj,smsx,cbshkwmc,hdjl,betosys",
     "SELECT IDCARD, RZMC, CBSJ, SMXS, CBSHKWMC, HDJX, RCLX FROM t_lzlw"},
    {"主要业绩简述", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_yjjs"},
    {"主要专业技术成果", "idcard,qsrq,zzrq,kthxmmc,cgmc,wcrpx,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, KTHXMMC, CGMC, WCRPX, RCLX FROM t_zyjscg"},
    {"在职教育", "idcard,qsrq,zzrq,yxxjzy,xy,xb,zy,zylb,xl,xw,by,betosys",
     "SELECT IDCARD, QSRQ, ZZRQ, YXXJZY, XY, XB, ZY, ZYLB, XL, XW, BIYE, RCLX FROM t_zzjy"},
    {"操作日志", "idcard,betosys,loginname,name,part,uid,time,do",
     "SELECT IDCARD, RCLX, LOGINNAME, UserName, PART, 0, TIME, DO FROM t_logs"},
    {"承担科技项目情况", "idcard,xmmc,qsrq,zzrq,jb,betosys",
     "SELECT IDCARD, XMMC, QSRQ, ZZRQ, JB, RCLX FROM t_cdkyxmqk"},
    {"拥有的自主知识产权情况", "idcard,mc,zlhrjzzqh,brqy,betosys",
     "SELECT IDCARD, MC, ZLHRJZZCH, BRQY, RCLX FROM t_yyzzzscqqk"},
    {"科技主管单位审核意见", "idcard,content,betosys", "SELECT IDCARD, CONTENT, RCLX FROM t_kjzgdwshyj"},
    {"社会任职情况", "idcard,mc,jb,zw,bz,betosys", "SELECT IDCARD, Name, JB, ZW, BZ, RCLX FROM t_shrzqk"},
    {"<律师>近五年培训、进修情况", "idcard,cjpxnf,pxsj,pxcc,pxjxbmc,zypxjxnr,pxlx,pxqd,betosys",
     "SELECT IDCARD, CJPXNF, PXSJ, PXCC, PXJXBMC, PXJXNR, PXJXLX, PXQD, RCLX FROM t_lspxjxqk"},
    {"职业资格", "idcard,zyzg,hdsj,betosys", "SELECT IDCARD, ZYZG, HDSJ, RCLX FROM t_zyzg"},
};
QList<ExportFile> buildFileSet()
{
    QList<ExportFile> files;
    int number = 0;
    for (const FileText &text : kFiles) {
        // Counts from 1, so the first row becomes XX1.csv and the thirtieth XX30.csv.
        ++number;
        files.append({number, QStringLiteral("XX%1.csv").arg(number), QString::fromUtf8(text.title),
                      QString::fromUtf8(text.header), QString::fromUtf8(text.statement)});
    }
    return files;
}

} // namespace

const QList<ExportFile> &exportFileSet()
{
    // Built on the first call, and C++ makes that initialisation thread-safe. The list lives until
    // the program ends, so references and pointers to its items stay valid.
    static const QList<ExportFile> files = buildFileSet();
    return files;
}

bool isCategoryScope(const QString &scope)
{
    // "(1,3,5)" matches, while "()", "(1, 3)" and "(1,,3)" do not. At most nine digits keep each
    // number within a 32-bit integer.
    static const QRegularExpression pattern(QStringLiteral("^\\([0-9]{1,9}(,[0-9]{1,9})*\\)$"));
    return pattern.match(scope).hasMatch();
}

QString exportFilter(bool incremental, const QString &categoryScope)
{
    // The scope is pasted into statement text, so only our own "(1,3,5)" shape gets through.
    if (!isCategoryScope(categoryScope))
        return {};
    // Both modes open the Where clause, the full one with a condition that is true for every row,
    // so everything added later can start with "and". Scope (1,3) in full mode gives " Where 1=1
    // and rclx in (1,3)".
    const QString mode =
        incremental ? QStringLiteral(" Where RYID in (select KeyV from chgrecord) ") : QStringLiteral(" Where 1=1 ");
    return mode + QStringLiteral("and rclx in ") + categoryScope;
}

QString PersonFilter(const QString &candidateFilter)
{
    // Adding the mark condition to an empty filter would produce a non-empty text, and
    // exportStatement could then no longer see that the scope was refused.
    if (candidateFilter.isEmpty())
        return {};
    return candidateFilter + QStringLiteral(" and RYID in (select RYID from t_jbqk where ZT=1)");
}

QString exportStatement(const ExportFile &file, const QString &personFilter)
{
    // Without a filter the statement would export every person: give nothing to run instead.
    if (personFilter.isEmpty())
        return {};
    // No separator is needed, because a filter from exportFilter begins with a space.
    return file.statement + personFilter;
}
