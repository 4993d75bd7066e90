/*
 * Turns one text table of column declarations into all that depends on the store's layout: the
 * CREATE statements, the indexes, the lookups by name and the check of an existing store.
 * buildTables() parses the text once and schemaTables() keeps the result for the life of the
 * program, so the other functions walk the same list in the same order. createSchema() fills a new
 * store, ensureIndexes() adds indexes to an existing one and schemaProblem() only reads. None of
 * them alters an existing table, so a column added to the text reaches only stores created
 * afterwards.
 */
#include "store/Schema.h"

namespace {

// Columns as "NAME TYPE [DEFAULT expr]", comma separated; booleans default to 0.
// A memo is declared "MEMO TEXT": a bare MEMO would get numeric affinity and turn "1e5" into 100000.
struct TableText {
    const char *name;
    // When true, buildTables() puts SerialID, RYID, IDCARD and RCLX before the listed columns, so
    // those four must not be repeated in the text. It also exempts the table from schemaProblem().
    bool subRecord;
    const char *columns;
};

// The order here is the order in which tables are created and listed, and the order of columns
// within each. A table marked false is required with all its columns: adding one makes
// schemaProblem() report every existing store that lacks it.
constexpr TableText kTables[] = {
    {"config", false, "ConfigName TEXT, ConfigValue TEXT"},
    {"yhxx", false,
     "LoginCode TEXT(32), Passwd TEXT(50), UserName TEXT(32), ClassType TEXT(50), "
     "_增量导出 BOOLEAN, _全量导出 BOOLEAN, _数据字典 BOOLEAN, _参数设置 BOOLEAN, _用户管理 BOOLEAN, "
     "_修改密码 BOOLEAN, _1_非公有制经济组织高级经营管理人才 BOOLEAN, _2_农村实用人才 BOOLEAN, "
     "_3_高级专业技术人才 BOOLEAN, _4_国有企业高级经营管理人才 BOOLEAN, _5_高技能人才 BOOLEAN, "
     "_6_海外高层次人才 BOOLEAN, _7_高层次创新创业人才 BOOLEAN, _8_高层次社会工作人才 BOOLEAN, "
     "_9_高层次宣传文化人才 BOOLEAN, _10_高层次旅游服务人才 BOOLEAN, _11_律师人才 BOOLEAN"},
    {"jcxx", false, "ID INTEGER, NAME TEXT(50), Type TEXT(32)"},
    {"city", false, "ProvinceName TEXT, CityName TEXT"},
    {"chgrecord", false, "TableName TEXT, KeyV INTEGER"},
    {"t_logs", false,
     "RYID INTEGER, IDCARD TEXT, RCLX INTEGER, LOGINNAME TEXT, UserName TEXT, PART TEXT, DO TEXT, "
     "TIME DATETIME DEFAULT (datetime('now','localtime'))"},
    {"t_jbqk", false,
     "RYID INTEGER, IDCARD TEXT(20), XM TEXT(10), ZYM TEXT(10), XB TEXT(1), ZPWJ TEXT(100), CSRQ DATE, "
     "JG TEXT(50), CSD TEXT(50), MZ TEXT(10), HYZK TEXT(5), JKZK TEXT(5), ZZMM TEXT(20), CJDPRQ DATE, "
     "ZZMMZS TEXT(50), CJGZRQ DATE, ZWYZ TEXT(40), XL TEXT(20), XW TEXT(20), QYXZ TEXT(20), "
     "QYSZQZ TEXT(20), QYSSBM TEXT(15), QYLB TEXT(20), HJSZZ TEXT(30), GHTQQK TEXT(20), QYQC TEXT(30), "
     "XRXZZW TEXT(50), XRDNZW TEXT(50), XRSHZW TEXT(50), ZYJSZW TEXT(50), ZYZG TEXT(20), "
     "ZCYYAH TEXT(100), JTZZ TEXT(50), JTYZBM TEXT(6), QYZZ TEXT(50), QYYZBM TEXT(6), BGDH TEXT(20), "
     "ZZDH TEXT(20), SJHM TEXT(15), EMAIL TEXT(50), JLQRQ DATE, GJ TEXT(20), ZGZT TEXT(10), "
     "WHCD TEXT(10), ZGXW TEXT(10), GZDW TEXT(50), DWXZ TEXT(10), DWSSBM TEXT(20), DWLSGX TEXT(10), "
     "DWSSHY TEXT(20), DWSZZQ TEXT(20), CSGZ TEXT(20), JNDJ TEXT(10), DJRQ DATE, JNZW TEXT(10), "
     "PYRQ DATE, JNZC TEXT(20), YJRQ DATE, YJYGZDW TEXT(50), RCLB TEXT(20), DQLX TEXT(10), "
     "JJQYLX TEXT(10), RCPYQD TEXT(10), NMJSZC TEXT(10), ZW TEXT(20), JTCYS TEXT(5), ZYLY TEXT(10), "
     "CSZY TEXT(20), DXRQ1 DATE, DRZW1 TEXT(50), DXRQ2 DATE, DRZW2 TEXT(50), LXGGRQ DATE, "
     "CSZYLB TEXT(10), SZQYMC TEXT(50), DQYQSF TEXT(10), RCLX INTEGER, ZWJB TEXT(10), DWDJLX TEXT(10), "
     "DWLB TEXT(10), GKHY TEXT(10), BYXX TEXT, ZY TEXT, JSZC TEXT, CBSJ DATE, YWHWXXGZJL TEXT, "
     "NGJN TEXT, SFCDKJXM TEXT, KJXMSL TEXT, BZ TEXT, ZYZGZC TEXT, XXJN TEXT, ZCLY TEXT, LSZGZH TEXT, "
     "QDZGFS TEXT, QDZGSJ DATE, LSZYZH TEXT, ZYZLB TEXT, HWLXGGRYSZGJ TEXT, ZGWHGATQDZYXLD TEXT, "
     "JYWGLSSHDBCZYJLD TEXT, QDGWLSZGD TEXT, ZT BOOLEAN, SSDQ TEXT(20)"},
    {"t_xxjl", true, "QSRQ DATE, ZZRQ DATE, YX TEXT(30), ZYLB TEXT(30), XL TEXT(10), XW TEXT(10), BIYE TEXT(10)"},
    {"t_pxjxqk", true,
     "QZRQ DATE, ZZRQ DATE, PXBMC TEXT(50), ZBDW TEXT(30), PXBLB TEXT(10), PXNR TEXT(100), "
     "SZDWJBM TEXT(50)"},
    {"t_gzjl", true, "QSRQ DATE, ZZRQ DATE, SZDWBM TEXT(30), SZBM TEXT(20), GZGW TEXT(50), ZW TEXT(50), ZZFG TEXT(50)"},
    {"t_zzrzqk", true, "Name TEXT(100), JB TEXT(50), ZW TEXT(50), BZ TEXT(100), QSRQ DATE, ZZRQ DATE"},
    {"t_xszzshttqk", true, "QZRQ DATE, ZZRQ DATE, ZZName TEXT(50), ZW TEXT(50), BZ TEXT(50)"},
    {"t_rychqk", true, "RYCH TEXT(50), HJRQ DATE, SYDW TEXT(50), JB TEXT(10), MC TEXT(10)"},
    {"t_jtcyqk", true, "GX TEXT(10), XM TEXT(10), CSRQ DATE, ZZMM TEXT(20), GZDW TEXT(30), GZZW TEXT(30)"},
    {"t_yjjs", true, "CONTENT MEMO TEXT"},
    {"t_bsyjb", true, "CONTENT TEXT(200)"},
    {"t_kycghjqk", true, "XMMC TEXT(50), JLMC TEXT(50), PM TEXT(10), HJRQ DATE, SYDW TEXT(50)"},
    {"t_zyjsrzqk", true, "ZYJSZW TEXT(30), QSRQ DATE, ZZRQ DATE, PRDW TEXT(30)"},
    {"t_xzrzqk", true, "ZWMC TEXT(50), QSRQ DATE, ZZRQ DATE, RZDW TEXT(50)"},
    {"t_lzlw", true, "RZMC TEXT(50), CBSJ DATE, SMXS TEXT(100), CBSHKWMC TEXT(100), HDJX TEXT(50)"},
    {"t_zjqk", true, "RXNF TEXT(10), ZJLB TEXT(20)"},
    {"t_zyjscg", true, "QSRQ DATE, ZZRQ DATE, KTHXMMC TEXT(100), CGMC TEXT(100), WCRPX TEXT(100)"},
    {"t_jtjlrychqk", true, "JLRYCH TEXT(50), HJRQ DATE, SYDW TEXT(50)"},
    {"t_qrzjy", true,
     "QZRQ DATE, ZZRQ DATE, YXXZY TEXT(20), XY TEXT(20), XB TEXT(20), ZY TEXT(30), ZYLB TEXT(30), "
     "XL TEXT(20), XW TEXT(20), BIYE TEXT(10)"},
    {"t_zzjy", true,
     "QSRQ DATE, ZZRQ DATE, YXXJZY TEXT(20), XY TEXT(20), XB TEXT(20), ZY TEXT(30), ZYLB TEXT(20), "
     "XL TEXT(10), XW TEXT(10), BIYE TEXT(10)"},
    {"t_qyjbqk", true,
     "QYCLRQ DATE, ZCZJ TEXT(15), ZZJGDM TEXT(30), QYDJLX TEXT(20), JYFW TEXT(200), ZYYW TEXT(100), "
     "SSHY TEXT(50)"},
    {"t_qyjjzb", true,
     "NF TEXT(15), ZZC TEXT(20), JZC TEXT(20), ZCFZL TEXT(10), YYSL TEXT(20), LRZE TEXT(20), "
     "SJSJ TEXT(20), YGRS INTEGER"},
    {"t_cyjl", true, "QSRQ DATE, ZZRQ DATE, CSJYHD TEXT(100), SCJYGM TEXT(50)"},
    {"t_scjyqk", true,
     "JYFX1 TEXT(50), JYFX2 TEXT(50), ZZGM1 TEXT(50), ZZGM2 TEXT(50), XMYZGM1 TEXT(50), "
     "XMYZGM2 TEXT(50), SCYZGM1 TEXT(50), SCYZGM2 TEXT(50), GDZCZE TEXT(15), LDZJZE TEXT(15), "
     "ZSL TEXT(15), CSL TEXT(15), SCJYRS INTEGER, GGRS INTEGER, NHRS INTEGER, RJSLZJE INTEGER"},
    {"t_shrzqk", true, "Name TEXT(100), JB TEXT(50), ZW TEXT(50), BZ TEXT(100)"},
    {"t_cdkyxmqk", true, "XMMC TEXT(50), QSRQ DATE, ZZRQ DATE, JB TEXT(50)"},
    {"t_yyzzzscqqk", true, "MC TEXT(50), ZLHRJZZCH TEXT(50), BRQY TEXT(50)"},
    {"t_kjzgdwshyj", true, "CONTENT MEMO TEXT"},
    {"t_lspxjxqk", true,
     "CJPXNF TEXT(50), PXSJ TEXT(20), PXCC TEXT(40), PXJXBMC TEXT(100), PXJXNR TEXT(100), "
     "PXJXLX TEXT(40), PXQD TEXT(40)"},
    {"t_zyzg", true, "ZYZG TEXT(100), HDSJ DATE"},
};

// Splits at commas outside parentheses, so a default expression may hold its own commas.
QStringList splitColumns(const QString &text)
{
    QStringList parts;
    // In "DEFAULT (datetime('now','localtime'))" the comma is met at depth 2 and stays in its
    // column. Only parentheses are tracked, so a quoted text holding a comma must stand inside
    // them.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(text.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    // No comma follows the last column, so it is added after the loop.
    parts.append(text.mid(start).trimmed());
    return parts;
}

// Takes one declaration apart from left to right. "Passwd TEXT(50)" gives the name "Passwd", the
// type "TEXT(50)" and the length 50. The first space ends the name, so a column name cannot
// contain one.
ColumnDef parseColumn(const QString &text)
{
    ColumnDef column;
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    column.name = text.left(space);
    QString rest = text.mid(space + 1).trimmed();
    // The default has to come off before the type is read, or the parentheses of its expression
    // could be taken for a length. The 9 skipped below is the length of " DEFAULT " with both
    // spaces.
    const qsizetype defaultAt = rest.indexOf(QLatin1String(" DEFAULT "));
    if (defaultAt >= 0) {
        column.defaultValue = rest.mid(defaultAt + 9).trimmed();
        rest = rest.left(defaultAt).trimmed();
    }
    column.declType = rest;
    column.kind = columnKindFromDeclType(rest);
    const qsizetype open = rest.indexOf(QLatin1Char('('));
    // For "TEXT(50)" the parenthesis is at 4 and the size is 8, so 8 - 4 - 2 = 2 characters are
    // read from position 5. This relies on the closing parenthesis being the last character of the
    // type.
    if (open >= 0)
        column.length = rest.mid(open + 1, rest.size() - open - 2).toInt();
    // Comes after both the kind and any written default are known, so an explicit default in the
    // text wins over the 0.
    if (column.kind == ColumnKind::Boolean && column.defaultValue.isEmpty())
        column.defaultValue = QStringLiteral("0");
    return column;
}

// Goes through parseColumn() so that the added key columns get their kind and length by the same
// rules as the listed ones.
ColumnDef keyColumn(const char *name, const char *declType)
{
    return parseColumn(QString::fromLatin1(name) + QLatin1Char(' ') + QString::fromLatin1(declType));
}

QList<TableDef> buildTables()
{
    QList<TableDef> tables;
    for (const TableText &text : kTables) {
        TableDef table;
        // Read as UTF-8, as are the columns below, because some column names hold Chinese
        // characters.
        table.name = QString::fromUtf8(text.name);
        table.hasSerialId = text.subRecord;
        if (text.subRecord) {
            table.columns.append(keyColumn("SerialID", "INTEGER"));
            table.columns.append(keyColumn("RYID", "INTEGER"));
            table.columns.append(keyColumn("IDCARD", "TEXT(20)"));
            table.columns.append(keyColumn("RCLX", "INTEGER"));
        }
        for (const QString &column : splitColumns(QString::fromUtf8(text.columns)))
            table.columns.append(parseColumn(column));
        tables.append(table);
    }
    return tables;
}

QString createTableSql(const TableDef &table)
{
    QStringList columns;
    for (const ColumnDef &column : table.columns) {
        QString sql = quotedIdentifier(column.name) + QLatin1Char(' ') + column.declType;
        // SQLite accepts AUTOINCREMENT only right after INTEGER PRIMARY KEY, so this must directly
        // follow the type and come before any other clause.
        if (table.hasSerialId && column.name == QLatin1String("SerialID"))
            sql += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
        // Makes comparisons and sorting on text columns ignore the case of ASCII letters, also in
        // indexes that name the column without a collation of their own.
        if (column.kind == ColumnKind::Text)
            sql += QLatin1String(" COLLATE NOCASE");
        // The default is pasted in as written, and SQLite wants an expression in parentheses; that
        // is why the text in kTables carries them.
        if (!column.defaultValue.isEmpty())
            sql += QLatin1String(" DEFAULT ") + column.defaultValue;
        columns.append(sql);
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedIdentifier(table.name), columns.join(QLatin1String(", ")));
}

// The forms load by RYID and delete by IDCARD and RCLX; the export reads chgrecord by KeyV,
// and every export statement selects the ticked persons by ZT.
QStringList indexSql(const TableDef &table)
{
    QStringList statements;
    // Names follow idx_table_suffix, such as idx_t_jbqk_ryid. IF NOT EXISTS looks only at the
    // name, so changing the columns under an old suffix leaves existing stores with the old index;
    // a new column list needs a new suffix.
    auto index = [&](const QString &suffix, const QString &columns) {
        statements.append(
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                .arg(quotedIdentifier(QStringLiteral("idx_%1_%2").arg(table.name, suffix)), quotedIdentifier(table.name), columns));
    };
    // t_jbqk is named separately because it has its own RYID column without being a sub-record
    // table.
    if (table.hasSerialId || table.name == QLatin1String("t_jbqk"))
        index(QStringLiteral("ryid"), QStringLiteral("\"RYID\""));
    if (table.hasSerialId || table.name == QLatin1String("t_jbqk") || table.name == QLatin1String("t_logs"))
        index(QStringLiteral("idcard_rclx"), QStringLiteral("\"IDCARD\", \"RCLX\""));
    if (table.name == QLatin1String("t_jbqk")) {
        index(QStringLiteral("zt_ryid"), QStringLiteral("\"ZT\", \"RYID\""));
        // The person lists (search, export selection) read a category in RYID order from this
        // index alone. Its RCLX is NOCASE so that only a condition naming that collation
        // (categoryListCondition) reaches it: the export's own statements keep their plans,
        // and with them the row order of the package's files.
        index(QStringLiteral("rclx_list"),
              QStringLiteral("\"RCLX\" COLLATE NOCASE, \"RYID\", \"IDCARD\", \"XM\", \"ZYM\", \"XB\", "
                             "\"CSRQ\", \"JG\", \"CSD\""));
    }
    if (table.name == QLatin1String("chgrecord"))
        index(QStringLiteral("keyv"), QStringLiteral("\"KeyV\""));
    return statements;
}

} // namespace

QString quotedIdentifier(const QString &identifier)
{
    // Doubling an inner quote keeps it part of the name: a"b becomes "a""b". The quotes also let a
    // keyword serve as a name, such as the column DO of t_logs.
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    names.reserve(columns.size());
    for (const ColumnDef &column : columns)
        names.append(column.name);
    return names;
}

// Ignores case, as SQLite does for column names. The pointer leads into this object's own list, so
// it lasts only while the TableDef exists and its columns are unchanged; nullptr means no such
// column.
const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const QList<TableDef> &schemaTables()
{
    // Built on the first call and constant afterwards, so pointers handed out by schemaTable()
    // stay valid until the program ends.
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef *schemaTable(const QString &tableName)
{
    for (const TableDef &table : schemaTables()) {
        if (table.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QStringList schemaColumnNames(const QString &tableName)
{
    const TableDef *table = schemaTable(tableName);
    // An unknown table gives an empty list and no error, so a caller that builds SQL from the
    // names has to allow for none.
    return table ? table->columnNames() : QStringList();
}

QStringList subRecordTableNames()
{
    QStringList names;
    for (const TableDef &table : schemaTables()) {
        if (table.hasSerialId)
            names.append(table.name);
    }
    return names;
}

QString categoryListCondition()
{
    // RCLX is declared INTEGER and gets no collation in createTableSql(), so a plain comparison
    // would use BINARY and could not use the rclx_list index. For numbers the collation changes
    // which index fits, not which rows match. The value is left to the caller to bind.
    return QStringLiteral("RCLX = ? COLLATE NOCASE");
}

// Stops at the first problem and returns its text; an empty string means that none was found. Only
// the presence of tables and columns is compared, not their types, defaults or collations.
QString schemaProblem(Store &store)
{
    // The program cannot work without these; sub-record tables are left out, as an old store may lack some.
    for (const TableDef &table : schemaTables()) {
        if (table.hasSerialId)
            continue;
        const auto info = store.query(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table.name)));
        if (!info)
            return QStringLiteral("数据表 %1 无法读取：%2").arg(table.name, store.lastError());
        if (info->rows.isEmpty())
            return QStringLiteral("缺少数据表 %1").arg(table.name);
        const int nameColumn = info->indexOf(QStringLiteral("name"));
        QStringList present;
        for (const QVariantList &row : info->rows)
            present.append(row.value(nameColumn).toString());
        for (const ColumnDef &column : table.columns) {
            // Case is ignored because SQLite treats names differing only in ASCII case as the same
            // column.
            if (!present.contains(column.name, Qt::CaseInsensitive))
                return QStringLiteral("数据表 %1 缺少列 %2").arg(table.name, column.name);
        }
    }
    return {};
}

bool ensureIndexes(Store &store, QString *error)
{
    // One transaction for all the indexes saves a commit for each statement.
    Transaction transaction(store);
    if (!transaction.isActive()) {
        if (error)
            *error = store.lastError();
        return false;
    }
    bool ok = true;
    for (const TableDef &table : schemaTables()) {
        // A table an old store lacks gets no index; the others still get theirs.
        if (!store.SqlExists(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {table.name}))
            continue;
        for (const QString &sql : indexSql(table)) {
            // A failure, such as an indexed column that an old table lacks, does not end the loop.
            // The remaining indexes are still tried and committed, and the function then returns
            // false.
            if (!store.ExecSql(sql)) {
                // Testing ok before it is cleared keeps the first failure's message; later ones do
                // not overwrite it.
                if (error && ok)
                    *error = QStringLiteral("%1: %2").arg(table.name, store.lastError());
                ok = false;
            }
        }
    }
    if (!transaction.commit()) {
        if (error)
            *error = store.lastError();
        return false;
    }
    return ok;
}

bool createSchema(Store &store, QString *error)
{
    Transaction transaction(store);
    if (!transaction.isActive()) {
        if (error)
            *error = store.lastError();
        return false;
    }
    for (const TableDef &table : schemaTables()) {
        // The table comes first because its indexes refer to it. CREATE TABLE has no IF NOT
        // EXISTS, so running this on a store that already has one of the tables fails.
        QStringList statements{createTableSql(table)};
        statements += indexSql(table);
        for (const QString &sql : statements) {
            // Unlike ensureIndexes(), the first failure returns before commit() is reached,
            // because a store with only some of its tables is of no use.
            if (!store.ExecSql(sql)) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(table.name, store.lastError());
                return false;
            }
        }
    }
    if (!transaction.commit()) {
        if (error)
            *error = store.lastError();
        return false;
    }
    return true;
}
