/*
 * Tests the reading of the seed text files for the dictionary and the cities, then the two files
 * in the source tree themselves. Parser rows are written to temporary files and compared either as
 * flattened entries or by the line number in the error. The delivered files are held against lists
 * written out here: type names and provinces in order, and value lengths in characters and GBK
 * bytes. An edit to a seed file may thus need a matching edit here.
 */
#include "entry/CategoryLayout.h"
#include "store/SeedData.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The folder comes from the environment; when the variable is unset, the path is relative to the
// current directory.
QString seedPath(const QString &name)
{
    return QDir(qEnvironmentVariable("XXCJ_SOURCE_DIR")).filePath(QStringLiteral("data/") + name);
}

// Gives -1 when a character has no GBK form. A new encoder is made per call, so an earlier error
// cannot carry over. Callers ask for more than 0, which turns away both that case and an empty
// text.
qsizetype gbkBytes(const QString &text)
{
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(text);
    return gbk.hasError() ? -1 : bytes.size();
}

// Widest value each type may hold: characters of its narrowest column, GBK bytes of its
// narrowest entry box, as the forms and tables that read the type allow.
struct Limit {
    // Counted as QString::size does, in UTF-16 units.
    int chars;
    int bytes;
};

// The order matters: the first 39 names must equal the built-in list and the 4 after them the
// extra types, so a built-in type added here also moves the split at 39. Each byte limit is twice
// the character limit, so a value of two-byte Chinese characters reaches both at once.
QList<std::pair<QString, Limit>> expectedTypes()
{
    const auto t = [](const char *name, int chars, int bytes) {
        return std::pair<QString, Limit>(QString::fromUtf8(name), Limit{chars, bytes});
    };
    return {
        // built in, in the dictionary editor's order
        t("民族", 10, 20), t("婚姻状况", 5, 10), t("健康状况", 5, 10), t("政治面貌", 20, 40),
        t("政治面貌注释", 50, 100), t("文化程度", 10, 20), t("最高学位", 10, 20), t("从事专业类别", 10, 20),
        t("执业资格", 20, 40), t("到企业前身份", 10, 20), t("港澳台侨情况说明", 10, 20), t("专业类别", 20, 40),
        t("培训班类别", 10, 20), t("企业登记注册类型", 20, 40), t("企业所属行业", 50, 100), t("人才类别", 20, 40),
        t("地区类型", 10, 20), t("经济区域类型", 10, 20), t("人才培养渠道", 10, 20), t("农民技术职称", 10, 20),
        t("经营方向_种植业", 50, 100), t("经营方向_养殖业", 50, 100), t("经营方向_工业", 50, 100),
        t("经营方向_建筑业", 50, 100), t("经营方向_运输业", 50, 100), t("经营方向_商饮服务业", 50, 100),
        t("专业领域", 10, 20), t("在岗状态", 5, 10), t("从事专业", 20, 40), t("单位隶属关系", 10, 20),
        t("单位登记类型", 10, 20), t("单位所属行业", 20, 40), t("单位类别", 10, 20), t("归口行业", 10, 20),
        t("专家类别", 20, 40), t("奖励或荣誉名称", 50, 100), t("级别", 10, 20), t("单位性质", 10, 20),
        t("技能职务", 10, 20),
        // read by the entry forms beyond the built-in list
        t("企业性质", 20, 40), t("企业类别", 20, 40), t("从事职业（工种）", 20, 40), t("技能等级", 10, 20),
    };
}

// Compared in order with the provinces as they first appear in the city file.
const QStringList kProvinces = QStringLiteral(
    "北京,天津,河北,山西,内蒙古,辽宁,吉林,黑龙江,上海,江苏,浙江,安徽,福建,江西,山东,河南,湖北,"
    "湖南,广东,广西,海南,重庆,四川,贵州,云南,西藏,陕西,甘肃,青海,宁夏,新疆,台湾,香港,澳门")
                                   .split(QLatin1Char(','));

} // namespace

class TestSeedData : public QObject {
    Q_OBJECT

private slots:
    void parser_data();
    void parser();
    void missingFileFails();
    void deliveredDictionary();
    void deliveredCities();

private:
    // Shared by all rows and removed with the test object.
    QTemporaryDir m_dir;
    QString write(const QByteArray &bytes);
};

// Writes the bytes to a new file and gives its path, or an empty string when opening or writing
// fails. The counter gives each call its own name (seed1.txt, seed2.txt), so no row can read the
// file of another. The file is closed on return, before the parser opens it.
QString TestSeedData::write(const QByteArray &bytes)
{
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("seed%1.txt").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestSeedData::parser_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // "type:id:name|..." or empty when it must fail
    // Counted from 1, with comments and blank lines included; 0 in rows that succeed, where it is
    // not looked at.
    QTest::addColumn<int>("errorLine");

    // IDs start again at 1 in each section: 女 is 性别 2, not entry 4.
    QTest::newRow("good") << QByteArray("[民族]\n汉族\n蒙古族\n[性别]\n男\n女\n")
                          << QStringLiteral("民族:1:汉族|民族:2:蒙古族|性别:1:男|性别:2:女") << 0;
    QTest::newRow("comments, blanks, CRLF, padding")
        << QByteArray("# head\r\n\r\n  [ 学位 ]  \r\n  博士 \r\n# note\r\n\r\n硕士\r\n")
        << QStringLiteral("学位:1:博士|学位:2:硕士") << 0;
    // A section without values yields no entry and is no error.
    QTest::newRow("empty section kept out") << QByteArray("[a]\n[b]\nx\n") << QStringLiteral("b:1:x") << 0;
    QTest::newRow("value before section") << QByteArray("# c\n汉族\n[民族]\n") << QString() << 2;
    // The name is trimmed before it is judged, so two blanks count as no name.
    QTest::newRow("empty section name") << QByteArray("[民族]\n汉族\n[  ]\nx\n") << QString() << 3;
    QTest::newRow("unclosed section") << QByteArray("[民族\n汉族\n") << QString() << 1;
    QTest::newRow("duplicate section") << QByteArray("[民族]\n汉族\n\n[民族]\n回族\n") << QString() << 4;
    // Section names are compared without regard to case.
    QTest::newRow("duplicate section, other case") << QByteArray("[Abc]\nx\n[aBC]\ny\n") << QString() << 3;
    QTest::newRow("duplicate value") << QByteArray("[民族]\n汉族\n回族\n汉族\n") << QString() << 4;
    // The longest value accepted; the next row is one character longer and fails.
    QTest::newRow("value of 50 fits") << QByteArray("[t]\n" + QByteArray(50, 'x') + "\n")
                                      << QStringLiteral("t:1:") + QString(50, QLatin1Char('x')) << 0;
    QTest::newRow("value of 51 chars") << QByteArray("[t]\n" + QStringLiteral("字").repeated(51).toUtf8() + "\n")
                                       << QString() << 2;
    QTest::newRow("type of 33 chars") << QByteArray("[" + QByteArray(33, 't') + "]\nx\n") << QString() << 1;
    // A byte order mark is not skipped, so the first line is already refused.
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[t]\nx\n") << QString() << 1;
}

void TestSeedData::parser()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(int, errorLine);

    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    QString error;
    const auto entries = loadDictionarySeed(path, &error);
    // An empty expectation stands for a failure, so a row cannot expect a successful load of
    // nothing.
    if (expected.isEmpty()) {
        QVERIFY(!entries);
        // The characters around the number make the match exact: 第4行 does not occur in 第14行.
        QVERIFY2(error.contains(QStringLiteral("第%1行").arg(errorLine)), qPrintable(error));
        return;
    }
    QVERIFY2(entries, qPrintable(error));
    QStringList got;
    for (const DictionaryEntry &e : *entries)
        got << QStringLiteral("%1:%2:%3").arg(e.Type).arg(e.ID).arg(e.NAME);
    QCOMPARE(got.join(QLatin1Char('|')), expected);
}

void TestSeedData::missingFileFails()
{
    QString error;
    QVERIFY(!loadCitySeed(m_dir.filePath(QStringLiteral("absent.txt")), &error));
    QVERIFY(!error.isEmpty());
}

void TestSeedData::deliveredDictionary()
{
    QString error;
    const auto entries = loadDictionarySeed(seedPath(QStringLiteral("dictionary.txt")), &error);
    QVERIFY2(entries, qPrintable(error));

    // QHash keeps no order, so the types are also listed as they first appear.
    QStringList types;
    QHash<QString, QStringList> names;
    for (const DictionaryEntry &e : *entries) {
        // Has to come before names[e.Type], because operator[] inserts an empty list for a new
        // type and contains would then be true.
        if (!names.contains(e.Type))
            types << e.Type;
        // IDs run without gaps from 1 within a type: with two names collected so far, the next
        // must be 3.
        QCOMPARE(e.ID, names[e.Type].size() + 1);
        names[e.Type] << e.NAME;
        QVERIFY2(!e.NAME.isEmpty(), qPrintable(e.Type));
    }

    // Exactly the looked-up types: a misspelt name would leave a form's list empty.
    const auto expected = expectedTypes();
    QStringList expectedNames;
    for (const auto &[type, limit] : expected)
        expectedNames << type;
    QCOMPARE(types, expectedNames);
    QCOMPARE(builtInDictionaryTypes(), expectedNames.mid(0, 39));
    QCOMPARE(extraDictionaryTypes(*entries), expectedNames.mid(39));

    for (const auto &[type, limit] : expected) {
        const QStringList &values = names.value(type);
        QVERIFY2(!values.isEmpty(), qPrintable(type));
        // A set drops repeats, so equal sizes mean that no value occurs twice.
        QCOMPARE(QSet<QString>(values.begin(), values.end()).size(), values.size());
        for (const QString &value : values) {
            const qsizetype bytes = gbkBytes(value);
            QVERIFY2(bytes > 0, qPrintable(type + QLatin1Char(' ') + value));
            // Both limits are needed: 11 Latin letters take just 11 of 20 bytes but overrun a
            // column of 10 characters.
            QVERIFY2(value.size() <= limit.chars && bytes <= limit.bytes,
                     qPrintable(QStringLiteral("%1: %2 (%3 bytes)").arg(type, value).arg(bytes)));
        }
    }

    const QStringList &nations = names.value(QStringLiteral("民族"));
    QCOMPARE(nations.size(), 58);
    QCOMPARE(nations.first(), QStringLiteral("汉族"));
    // With 58 entries, mid(55) is the last three.
    QCOMPARE(nations.mid(55), QStringLiteral("基诺族,其他,外国血统中国籍人士").split(QLatin1Char(',')));
    const QStringList &parties = names.value(QStringLiteral("政治面貌"));
    QCOMPARE(parties.value(11), QStringLiteral("无党派民主人士")); // code 12
    QCOMPARE(parties.last(), QStringLiteral("群众"));
    QCOMPARE(names.value(QStringLiteral("健康状况")).last(), QStringLiteral("其他残疾"));
    QCOMPARE(names.value(QStringLiteral("文化程度")).last(), QStringLiteral("其他"));
    const QStringList &occupations = names.value(QStringLiteral("从事职业（工种）"));
    QVERIFY(occupations.contains(QStringLiteral("军人")));
    QVERIFY(occupations.contains(QStringLiteral("不便分类的其他从业人员")));
    // The form of category 1 carries these as its own items; the dictionary keeps them alike.
    QCOMPARE(names.value(QStringLiteral("到企业前身份")),
             QStringLiteral("干部,聘用制干部,工人,学生,军人,武警,城市其他人员,乡镇农村人员,其他人员,境外人员")
                 .split(QLatin1Char(',')));
}

void TestSeedData::deliveredCities()
{
    QString error;
    const auto rows = loadCitySeed(seedPath(QStringLiteral("city.txt")), &error);
    QVERIFY2(rows, qPrintable(error));

    // Any city can be chosen into every province-city pair: each must fit the narrowest city box.
    int narrowest = INT_MAX;
    QString narrowestBox;
    for (const CategoryLayout *layout : categoryLayouts()) {
        for (const FieldDef &field : layout->basicFields) {
            if (field.kind == FieldKind::ProvinceCity && field.maxLength2 < narrowest) {
                narrowest = field.maxLength2;
                narrowestBox = field.objectName + QLatin1Char('2');
            }
        }
    }
    // Fixes the limit itself, so a layout with a narrower city box fails here first rather than at
    // some city name.
    QCOMPARE(narrowest, 20);

    QStringList provinces;
    QHash<QString, QStringList> cities;
    // Provinces are noted at first sight, as the types are above, before operator[] creates the
    // entry.
    for (const CityRow &row : *rows) {
        if (!cities.contains(row.ProvinceName))
            provinces << row.ProvinceName;
        cities[row.ProvinceName] << row.CityName;
        // The city half of a stored pair must load back whole: it may hold no blank.
        QVERIFY2(!row.CityName.contains(QLatin1Char(' ')), qPrintable(row.CityName));
        const qsizetype bytes = gbkBytes(row.CityName);
        QVERIFY2(bytes > 0 && bytes <= narrowest,
                 qPrintable(QStringLiteral("%1: %2 bytes, %3 holds %4").arg(row.CityName).arg(bytes).arg(narrowestBox).arg(narrowest)));
    }
    QCOMPARE(provinces, kProvinces);
    for (const QString &province : kProvinces) {
        const QStringList &list = cities.value(province);
        QVERIFY2(!list.isEmpty(), qPrintable(province));
        QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
    }
    QCOMPARE(cities.value(QStringLiteral("北京")).size(), 16);
    QCOMPARE(cities.value(QStringLiteral("江苏")).first(), QStringLiteral("南京市"));
    QCOMPARE(cities.value(QStringLiteral("香港")).size(), 18);
    // The long-named prefectures stay choosable under their short names.
    QVERIFY(cities.value(QStringLiteral("贵州")).contains(QStringLiteral("黔西南州")));
    // The full names of these two prefectures have 11 characters, or 22 GBK bytes, and would not
    // fit the 20 of the narrowest box. The short form here takes 10.
    QVERIFY(cities.value(QStringLiteral("新疆")).contains(QStringLiteral("克孜勒苏州")));
}

QTEST_GUILESS_MAIN(TestSeedData)
#include "tst_seeddata.moc"
