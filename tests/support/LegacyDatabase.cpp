/*
 * Builds the rows and the file of an old-format Access database for tests. Row values are given by
 * column name and laid out in schema order, so code that names a column keeps working when columns
 * move. The fixture groups these rows by table and returns them in schema order. The writer then
 * declares the schema's tables in a JetWriter, finds each fixture table's number by its name, adds
 * the rows and finishes the file. The first failure stops the remaining steps and its text reaches
 * the caller.
 */
#include "tests/support/LegacyDatabase.h"

#include "store/Scrambler.h"

#include <QDateTime>
#include <QHash>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kAccessTextLength = 255;

// One row of a schema table from the values it names; the other columns are NULL.
QVariantList row(const QString &tableName, const QList<std::pair<QString, QVariant>> &values)
{
    // An unknown table or column name ends the test program through qFatal, so a misspelt name
    // cannot pass as a NULL in the data.
    const TableDef *table = schemaTable(tableName);
    if (!table)
        qFatal("legacy fixture: no table %s", qPrintable(tableName));
    // The list starts with one invalid QVariant for each column, which stands for NULL. Whatever
    // the pairs leave out stays that way.
    QVariantList out(table->columns.size());
    for (const auto &[column, value] : values) {
        // Pairs may come in any order because each one is placed by name. If a column is named
        // twice, the later value wins.
        const qsizetype at = table->columnNames().indexOf(column);
        if (at < 0)
            qFatal("legacy fixture: no column %s.%s", qPrintable(tableName), qPrintable(column));
        out[at] = value;
    }
    return out;
}

// Cuts at an exact count of UTF-16 units, even inside a piece. The six characters of "书法、围棋，"
// brought to 100 take 17 pieces, 102 characters, and lose the last two. The piece must not be
// empty when length is positive, or the loop never ends.
QString repeatedTo(const QString &piece, int length)
{
    QString text;
    while (text.size() < length)
        text += piece;
    return text.left(length);
}

} // namespace

QList<JetWriter::Column> legacyColumns(const TableDef &table)
{
    QList<JetWriter::Column> columns;
    for (const ColumnDef &column : table.columns) {
        JetWriter::Column jet{column.name};
        switch (column.kind) {
        case ColumnKind::Integer:
            jet.type = JetWriter::Type::Long;
            // Both conditions are needed: other integers, such as RYID, stay plain Long columns,
            // and so does a SerialID in a table that is not marked as having a serial number.
            jet.autoIncrement = table.hasSerialId && column.name == u"SerialID"_s;
            break;
        case ColumnKind::Boolean:
            jet.type = JetWriter::Type::Boolean;
            break;
        // Jet has one date type, so a pure date and a date with a time are declared alike; a pure
        // date is simply one whose time is midnight.
        case ColumnKind::Date:
        case ColumnKind::DateTime:
            jet.type = JetWriter::Type::DateTime;
            break;
        case ColumnKind::Real:
            jet.type = JetWriter::Type::Double;
            break;
        case ColumnKind::Blob:
            jet.type = JetWriter::Type::Ole;
            break;
        default:
            // The remaining kinds are all treated as text, and isMemo() alone decides between the
            // two text types. The length below is set for both: a declared 20 stays 20, while zero
            // or less becomes 255.
            jet.type = column.isMemo() ? JetWriter::Type::Memo : JetWriter::Type::Text;
            jet.length = column.length > 0 ? column.length : kAccessTextLength;
            break;
        }
        columns.append(jet);
    }
    return columns;
}

bool addLegacyTables(JetWriter &jet)
{
    // The order must stay that of schemaTables(), because writeLegacyDatabase uses a table's
    // position there as its number. After a failure the tables already added remain in jet, so the
    // caller has to give up that writer.
    for (const TableDef &table : schemaTables()) {
        if (jet.addTable(table.name, legacyColumns(table)) < 0)
            return false;
    }
    return true;
}

QList<std::pair<QString, QVariant>> legacyAccount(const QString &login, const QString &storedPassword,
                                                  const QString &userName, const QString &role, bool everything)
{
    QList<std::pair<QString, QVariant>> values{
        {u"LoginCode"_s, login}, {u"Passwd"_s, storedPassword}, {u"UserName"_s, userName}, {u"ClassType"_s, role}};
    // Permission columns are recognised by their leading underscore, so a permission added to the
    // schema gets a value here without further change. Each one is set to true or false, not left
    // NULL; with everything false, only _用户管理 is true.
    for (const QString &column : schemaColumnNames(u"yhxx"_s)) {
        if (column.startsWith(u'_'))
            values.append({column, everything || column == u"_用户管理"_s});
    }
    return values;
}

QString legacyPassword(const QString &password, OffsetPair pair)
{
    // Scrambling gives raw bytes, which need not form valid GBK. Decoding such bytes can lose
    // information, so the text is encoded again and accepted only if it gives exactly the same
    // bytes.
    const QByteArray scrambled = ScrambleText(password, pair);
    const QString text = fromGbk(scrambled);
    return toGbk(text) == scrambled ? text : QString();
}

QList<LegacyTable> legacyFixture(const DeploymentSettings &settings)
{
    // Keyed by table name, so the order in which tables are first mentioned below does not matter,
    // while rows of one table keep their order. The name field is still empty here and is filled
    // in at the end.
    QHash<QString, LegacyTable> tables;
    // The first row for a table creates its entry. row() checks the name against the schema, which
    // matters because the closing loop looks up schema names only and would silently drop anything
    // else.
    auto add = [&](const QString &table, const QList<std::pair<QString, QVariant>> &values) {
        tables[table].rows.append(row(table, values));
    };
    // Deleted rows are kept in their own list, so their place among the calls below is not
    // recorded; writeLegacyDatabase decides where they lie in the file.
    auto addDeleted = [&](const QString &table, const QList<std::pair<QString, QVariant>> &values) {
        tables[table].deleted.append(row(table, values));
    };
    // Naming a column with this value gives the same result as leaving the column out. Empty text,
    // u""_s, is a different value and must survive as such.
    const QVariant null;
    // The three numbers belong to RYID 1, 2 and 7 throughout, so a child row must pair them the
    // same way. In the first and third, characters 7 to 14 repeat the CSRQ of the person: 19800101
    // and 19900228.
    const QString id1 = u"110101198001010015"_s;
    const QString id2 = u"H01234567"_s;
    const QString id3 = u"44030119900228002X"_s;

    add(u"config"_s, {{u"ConfigName"_s, u"人员编号"_s}, {u"ConfigValue"_s, u"7"_s}});
    add(u"config"_s, {{u"ConfigName"_s, u"导出目录"_s}, {u"ConfigValue"_s, u"D:\\xxcj\\数据导出文件夹\\"_s}});
    add(u"config"_s, {{u"ConfigName"_s, u"压缩程序"_s}, {u"ConfigValue"_s, u""_s}});
    // The same ConfigName occurs twice, once with a NULL value, so code that reads this table by
    // name must cope with several rows and with no value.
    add(u"config"_s, {{u"ConfigName"_s, u"数据字典"_s}, {u"ConfigValue"_s, u"企业性质"_s}});
    add(u"config"_s, {{u"ConfigName"_s, u"数据字典"_s}, {u"ConfigValue"_s, null}});

    // legacyPassword returns empty text when the offset pair does not allow a GBK form. The row is
    // then still added, with an empty Passwd, so such settings do not stop the fixture.
    add(u"yhxx"_s, legacyAccount(u"admin"_s, legacyPassword(settings.AdminInitialPassword, settings.AccountOffsetPair),
                                 u"管理员"_s, u"管理员"_s, false));
    add(u"yhxx"_s, legacyAccount(u"wang.li"_s, legacyPassword(u"wl2009pass"_s, settings.AccountOffsetPair), u"王丽"_s,
                                 u"人事劳动保障部"_s, true));

    // ID starts again at 1 for each Type, so a row is identified by the two together: ID 1 stands
    // for 汉族, 中共党员 and a kind of enterprise.
    add(u"jcxx"_s, {{u"ID"_s, 1}, {u"NAME"_s, u"汉族"_s}, {u"Type"_s, u"民族"_s}});
    add(u"jcxx"_s, {{u"ID"_s, 2}, {u"NAME"_s, u"回族"_s}, {u"Type"_s, u"民族"_s}});
    add(u"jcxx"_s, {{u"ID"_s, 1}, {u"NAME"_s, u"中共党员"_s}, {u"Type"_s, u"政治面貌"_s}});
    add(u"jcxx"_s, {{u"ID"_s, 1}, {u"NAME"_s, u"Sino-foreign JV 中外合资"_s}, {u"Type"_s, u"企业性质"_s}});
    add(u"city"_s, {{u"ProvinceName"_s, u"北京"_s}, {u"CityName"_s, u"东城区"_s}});
    add(u"city"_s, {{u"ProvinceName"_s, u"广东"_s}, {u"CityName"_s, u"深圳市"_s}});

    add(u"chgrecord"_s, {{u"TableName"_s, u"RYXX"_s}, {u"KeyV"_s, 1}});
    add(u"chgrecord"_s, {{u"TableName"_s, u"RYXX"_s}, {u"KeyV"_s, 7}});

    add(u"t_logs"_s, {{u"RYID"_s, 1},
                      {u"IDCARD"_s, id1},
                      {u"RCLX"_s, 3},
                      {u"LOGINNAME"_s, u"wang.li"_s},
                      {u"UserName"_s, u"王丽"_s},
                      {u"PART"_s, u"人事劳动保障部"_s},
                      {u"DO"_s, u"录入"_s},
                      {u"TIME"_s, QDateTime(QDate(2013, 5, 6), QTime(14, 23, 59))}});
    // One second before midnight on the last day of a year: Jet stores times as fractions of a
    // day, so rounding up by a single second would change the day, the month and the year.
    add(u"t_logs"_s, {{u"RYID"_s, 7},
                      {u"IDCARD"_s, id3},
                      {u"RCLX"_s, 11},
                      {u"LOGINNAME"_s, u"wang.li"_s},
                      {u"UserName"_s, u"王丽"_s},
                      {u"PART"_s, u"人事劳动保障部"_s},
                      {u"DO"_s, u"修改"_s},
                      {u"TIME"_s, QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59))}});
    // UserName and PART are not named and so are NULL, unlike in the two rows before. The time is
    // one second past midnight, about 0.0000116 of a day, which must not be lost as if this were a
    // pure date.
    add(u"t_logs"_s, {{u"RYID"_s, 2},
                      {u"IDCARD"_s, id2},
                      {u"RCLX"_s, 6},
                      {u"LOGINNAME"_s, u"admin"_s},
                      {u"DO"_s, u"录入"_s},
                      {u"TIME"_s, QDateTime(QDate(2010, 1, 1), QTime(0, 0, 1))}});

    // A full person: mixed text in both of Jet's forms, text at full length, a photo path of the
    // old installation, and a text no compressed form can hold ("一" is U+4E00).
    add(u"t_jbqk"_s, {{u"RYID"_s, 1},
                      {u"IDCARD"_s, id1},
                      {u"XM"_s, u"欧阳明月"_s},
                      {u"XB"_s, u"男"_s},
                      {u"ZPWJ"_s, u"D:\\xxcj\\Photo\\110101198001010015_欧阳明月_3.jpg"_s},
                      {u"CSRQ"_s, QDate(1980, 1, 1)},
                      {u"JG"_s, u"北京 东城区"_s},
                      {u"MZ"_s, u"汉族"_s},
                      {u"ZZMM"_s, u"中共党员"_s},
                      {u"CJDPRQ"_s, QDate(2001, 7, 1)},
                      {u"CJGZRQ"_s, QDate(1900, 3, 1)},
                      {u"XL"_s, u"研究生"_s},
                      {u"GZDW"_s, u"Beijing ABC Technology Co., Ltd. 北京ABC科技有限公司"_s},
                      {u"QYQC"_s, u"第一中学 No.1 Middle School"_s},
                      {u"EMAIL"_s, u"ouyang.mingyue@example.com"_s},
                      {u"SJHM"_s, u"13800138000"_s},
                      {u"ZCYYAH"_s, repeatedTo(u"书法、围棋，"_s, 100)},
                      {u"BZ"_s, repeatedTo(u"备注 remark，"_s, kAccessTextLength)},
                      {u"YWHWXXGZJL"_s, u"他说\"你好\"，然后走了, then left"_s},
                      {u"RCLX"_s, 3},
                      {u"ZT"_s, true}});
    // Empty text next to NULL, the zero birth date, a passport number.
    add(u"t_jbqk"_s, {{u"RYID"_s, 2},
                      {u"IDCARD"_s, id2},
                      {u"XM"_s, u"John Smith"_s},
                      {u"ZYM"_s, u""_s},
                      {u"XB"_s, u"男"_s},
                      {u"ZPWJ"_s, u""_s},
                      {u"CSRQ"_s, QDate(1899, 12, 30)},
                      {u"GJ"_s, u"英国"_s},
                      {u"GZDW"_s, u""_s},
                      {u"RCLX"_s, 6},
                      {u"ZT"_s, false}});
    // Its RYID lies in the gap between the live persons 2 and 7. All its values are plausible, so
    // a reader that ignores the deletion mark returns a fourth person.
    addDeleted(u"t_jbqk"_s, {{u"RYID"_s, 5},
                             {u"IDCARD"_s, u"110101197001010011"_s},
                             {u"XM"_s, u"已删除"_s},
                             {u"CSRQ"_s, QDate(1970, 1, 1)},
                             {u"RCLX"_s, 3},
                             {u"ZT"_s, false}});
    add(u"t_jbqk"_s, {{u"RYID"_s, 7},
                      {u"IDCARD"_s, id3},
                      {u"XM"_s, u"李娜"_s},
                      {u"XB"_s, u"女"_s},
                      {u"ZPWJ"_s, u"C:\\Program Files\\信息采集\\Photo\\44030119900228002X_李娜_11.jpg"_s},
                      {u"CSRQ"_s, QDate(1990, 2, 28)},
                      {u"LSZGZH"_s, u"14403201010123456"_s},
                      {u"QDZGSJ"_s, QDate(2012, 2, 29)},
                      {u"RCLX"_s, 11},
                      {u"ZT"_s, false}});

    // The summary of person 1 is more than 4 KB of Chinese: a chain of long-value pages. Person 2
    // has one that fits one long-value page, person 7 one kept in the row, with a line break.
    const QString longMemo = repeatedTo(u"主持国家重点研发计划项目，取得多项发明专利。"_s, 2500);
    // 2500 characters at two bytes each are 5000 bytes, more than one 4096-byte Jet 4 page can
    // hold. Shortening the text below about 2048 characters would lose the case of a chain.
    add(u"t_yjjs"_s,
        {{u"SerialID"_s, 1}, {u"RYID"_s, 1}, {u"IDCARD"_s, id1}, {u"RCLX"_s, 3}, {u"CONTENT"_s, longMemo}});
    // 900 characters take at most 1800 bytes, so one page is enough even without compression.
    add(u"t_yjjs"_s, {{u"SerialID"_s, 2},
                      {u"RYID"_s, 2},
                      {u"IDCARD"_s, id2},
                      {u"RCLX"_s, 6},
                      {u"CONTENT"_s, repeatedTo(u"Research on materials 材料研究; "_s, 900)}});
    add(u"t_yjjs"_s, {{u"SerialID"_s, 4},
                      {u"RYID"_s, 7},
                      {u"IDCARD"_s, id3},
                      {u"RCLX"_s, 11},
                      {u"CONTENT"_s, u"执业十年。\r\n代理案件200余件。"_s}});
    // Pure Latin text can be compressed to one byte per character: 1500 characters are about 1500
    // bytes compressed and 3000 not, within one page either way.
    add(u"t_kjzgdwshyj"_s, {{u"SerialID"_s, 1},
                            {u"RYID"_s, 1},
                            {u"IDCARD"_s, id1},
                            {u"RCLX"_s, 3},
                            {u"CONTENT"_s, repeatedTo(u"Approved. "_s, 1500)}});
    add(u"t_bsyjb"_s, {{u"SerialID"_s, 1},
                       {u"RYID"_s, 1},
                       {u"IDCARD"_s, id1},
                       {u"RCLX"_s, 3},
                       {u"CONTENT"_s, repeatedTo(u"同意推荐。"_s, 200)}});
    add(u"t_bsyjb"_s, {{u"SerialID"_s, 2}, {u"RYID"_s, 2}, {u"IDCARD"_s, id2}, {u"RCLX"_s, 6}, {u"CONTENT"_s, u""_s}});

    add(u"t_xxjl"_s, {{u"SerialID"_s, 1},
                      {u"RYID"_s, 1},
                      {u"IDCARD"_s, id1},
                      {u"RCLX"_s, 3},
                      {u"QSRQ"_s, QDate(1998, 9, 1)},
                      {u"ZZRQ"_s, QDate(2002, 7, 1)},
                      {u"YX"_s, u"清华大学"_s},
                      {u"ZYLB"_s, u"计算机科学与技术"_s},
                      {u"XL"_s, u"大学本科"_s},
                      {u"XW"_s, u"学士"_s},
                      {u"BIYE"_s, u"毕业"_s}});
    // The parent, person 1, is live, so this row can be left out only by its own deletion mark and
    // not because its person is gone. It also makes the live SerialID values jump from 1 to 3.
    addDeleted(u"t_xxjl"_s,
               {{u"SerialID"_s, 2}, {u"RYID"_s, 1}, {u"IDCARD"_s, id1}, {u"RCLX"_s, 3}, {u"YX"_s, u"已删除的学校"_s}});
    add(u"t_xxjl"_s, {{u"SerialID"_s, 3},
                      {u"RYID"_s, 1},
                      {u"IDCARD"_s, id1},
                      {u"RCLX"_s, 3},
                      {u"QSRQ"_s, QDate(2002, 9, 1)},
                      {u"ZZRQ"_s, null},
                      {u"YX"_s, u"MIT"_s},
                      {u"ZYLB"_s, u"EECS"_s},
                      {u"XL"_s, u"研究生"_s},
                      {u"XW"_s, u""_s},
                      {u"BIYE"_s, u"肄业"_s}});
    // QSRQ holds Jet's day zero, a stored value, whereas ZZRQ is not named and is NULL. A reader
    // that takes zero for a missing date makes the two look alike.
    add(u"t_xxjl"_s, {{u"SerialID"_s, 9},
                      {u"RYID"_s, 2},
                      {u"IDCARD"_s, id2},
                      {u"RCLX"_s, 6},
                      {u"QSRQ"_s, QDate(1899, 12, 30)},
                      {u"YX"_s, u"Oxford"_s}});

    constexpr qint32 kLow = std::numeric_limits<qint32>::min();
    constexpr qint32 kHigh = std::numeric_limits<qint32>::max();
    // YGRS runs through 2147483647, -2147483648 and 0 in these three rows. ZZC is text with a
    // comma in it, so it must not be parsed as a number or split in a comma-separated export. RCLX
    // is 1 here although person 1 has 3 in t_jbqk.
    add(u"t_qyjjzb"_s, {{u"SerialID"_s, 1},
                        {u"RYID"_s, 1},
                        {u"IDCARD"_s, id1},
                        {u"RCLX"_s, 1},
                        {u"NF"_s, u"2012"_s},
                        {u"ZZC"_s, u"12,000.5"_s},
                        {u"YGRS"_s, kHigh}});
    add(u"t_qyjjzb"_s, {{u"SerialID"_s, 2},
                        {u"RYID"_s, 1},
                        {u"IDCARD"_s, id1},
                        {u"RCLX"_s, 1},
                        {u"NF"_s, u"2013"_s},
                        {u"YGRS"_s, kLow}});
    add(u"t_qyjjzb"_s,
        {{u"SerialID"_s, 3}, {u"RYID"_s, 1}, {u"IDCARD"_s, id1}, {u"RCLX"_s, 1}, {u"NF"_s, u"2014"_s}, {u"YGRS"_s, 0}});
    // The highest 32-bit value as a SerialID: adding one to it for the next number no longer fits
    // 32 bits.
    add(u"t_scjyqk"_s, {{u"SerialID"_s, kHigh},
                        {u"RYID"_s, 2},
                        {u"IDCARD"_s, id2},
                        {u"RCLX"_s, 2},
                        {u"JYFX1"_s, u"种植业"_s},
                        {u"SCJYRS"_s, -1},
                        {u"GGRS"_s, 0},
                        {u"NHRS"_s, kHigh},
                        {u"RJSLZJE"_s, kLow}});

    add(u"t_jtcyqk"_s, {{u"SerialID"_s, 1},
                        {u"RYID"_s, 7},
                        {u"IDCARD"_s, id3},
                        {u"RCLX"_s, 11},
                        {u"GX"_s, u"母亲"_s},
                        {u"XM"_s, u"王秀英"_s},
                        {u"CSRQ"_s, QDate(1962, 10, 3)},
                        {u"ZZMM"_s, u"群众"_s},
                        {u"GZDW"_s, u"退休"_s}});
    add(u"t_zyzg"_s, {{u"SerialID"_s, 1},
                      {u"RYID"_s, 7},
                      {u"IDCARD"_s, id3},
                      {u"RCLX"_s, 11},
                      {u"ZYZG"_s, u"律师执业资格"_s},
                      {u"HDSJ"_s, QDate(2012, 2, 29)}});

    // Walking the schema instead of the hash gives a fixed order and includes tables that got no
    // rows, for which value() returns an empty LegacyTable.
    QList<LegacyTable> out;
    for (const TableDef &table : schemaTables()) {
        LegacyTable legacy = tables.value(table.name);
        legacy.name = table.name;
        out.append(legacy);
    }
    return out;
}

bool writeLegacyDatabase(const QString &path, const QString &password, const QList<LegacyTable> &tables, QString *error)
{
    JetWriter jet;
    jet.setPassword(password);
    bool ok = jet.open(path) && addLegacyTables(jet);
    const QList<TableDef> &schema = schemaTables();
    for (const LegacyTable &table : tables) {
        // The position in the schema is the table number, because addLegacyTables added the tables
        // in that order. The third schema table, for example, has number 2.
        int number = 0;
        while (number < schema.size() && schema.at(number).name != table.name)
            ++number;
        // Checked only while ok holds, so an earlier failure of the writer is not hidden behind
        // this message. This return comes before finish().
        if (ok && number == schema.size()) {
            if (error)
                *error = QStringLiteral("no schema table %1").arg(table.name);
            return false;
        }
        // Deleted rows lie between live ones, as they do after a clerk deleted a record.
        for (qsizetype k = 0; ok && k < table.rows.size(); ++k) {
            ok = jet.addRow(number, table.rows.at(k));
            // The deleted rows all follow the first live one: t_jbqk is written as 1, deleted 5,
            // 2, 7. They are written only if the table has at least one live row.
            for (qsizetype j = 0; ok && k == 0 && j < table.deleted.size(); ++j)
                ok = jet.addDeletedRow(number, table.deleted.at(j));
        }
    }
    ok = ok && jet.finish();
    // Set only on failure; after a success the caller's string is left as it was.
    if (error && !ok)
        *error = jet.errorString();
    return ok;
}
