// Writes an Access (Jet 4) database as the program this one replaces left it in an office, for
// the conversion benchmark and for an office that wants to rehearse a conversion:
//
//   xxcj_bench_legacy_gen <file.mdb> <persons> [--settings deployment.ini]
//
// The file's Jet password is DatabasePassword of the settings (the repository's default
// deployment.ini when none is named). It holds every table of the schema: the delivered
// dictionary and city lists, the accounts "admin" (account management) and "bench" (every
// right), both with AdminInitialPassword scrambled with AccountOffsetPair as the old program
// stored it, the persons across the eleven categories with about 30 sub-record and log rows
// and a change record each, a Windows photo path for one person in ten, and the person
// counter at the last number. An existing file is never replaced.

#include "bench/BenchRandom.h"
#include "store/DeploymentSettings.h"
#include "store/Schema.h"
#include "store/Scrambler.h"
#include "store/SeedData.h"
#include "tests/support/JetWriter.h"
#include "tests/support/LegacyDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

using bench::Random;

constexpr int kCategories = 11;
const QString kOldAppDir = QStringLiteral("D:\\xxcj");

// Text of the old forms: Chinese, now and then with Latin letters and digits as clerks type
// company names, so both of Jet's text forms occur. Short enough that the widest person row
// stays well inside a 4 KB page, as Access required.
QString text(Random &random, int length)
{
    const int limit = std::min(length, 12);
    QString value = bench::words(random, limit);
    if (random.below(4) == 0)
        value = QStringLiteral("ABC%1 ").arg(random.below(1000)) + value;
    return value.left(length);
}

QVariant valueFor(const ColumnDef &column, Random &random)
{
    if (random.below(5) == 0)
        return {};
    switch (column.kind) {
    case ColumnKind::Date:
        return bench::someDay(random);
    case ColumnKind::DateTime:
        return QDateTime(bench::someDay(random), QTime(random.below(24), random.below(60), random.below(60)));
    case ColumnKind::Integer:
        return random.below(100000);
    case ColumnKind::Boolean:
        return random.below(2) == 1;
    default:
        if (column.isMemo()) // now and then a long one, kept on long-value pages
            return random.below(50) == 0 ? QString(1500, bench::words(random, 1).at(0)) : bench::words(random, 40);
        return text(random, column.length > 0 ? column.length : 40);
    }
}

class Generator {
public:
    Generator(JetWriter &jet, const DeploymentSettings &settings)
        : m_jet(jet)
        , m_settings(settings)
    {
        for (const TableDef &table : schemaTables()) {
            m_numbers.append(table.name);
            m_columns.append(table.columnNames());
        }
    }

    bool addRow(const QString &table, const QList<std::pair<QString, QVariant>> &values)
    {
        const int number = int(m_numbers.indexOf(table));
        const QStringList &columns = m_columns.at(number);
        QVariantList row(columns.size());
        for (const auto &[column, value] : values)
            row[columns.indexOf(column)] = value;
        ++m_rows;
        return m_jet.addRow(number, row);
    }

    bool addSeeds(const QString &dataDir, int persons, QString *error)
    {
        const auto dictionary = loadDictionarySeed(dataDir + QStringLiteral("/dictionary.txt"), error);
        const auto cities = loadCitySeed(dataDir + QStringLiteral("/city.txt"), error);
        if (!dictionary || !cities)
            return false;
        bool ok = true;
        for (const DictionaryEntry &entry : *dictionary)
            ok = ok && addRow(QStringLiteral("jcxx"), {{QStringLiteral("ID"), entry.ID},
                                                       {QStringLiteral("NAME"), entry.NAME},
                                                       {QStringLiteral("Type"), entry.Type}});
        for (const CityRow &city : *cities)
            ok = ok && addRow(QStringLiteral("city"), {{QStringLiteral("ProvinceName"), city.ProvinceName},
                                                       {QStringLiteral("CityName"), city.CityName}});
        auto config = [&](const QString &name, const QString &value) {
            return addRow(QStringLiteral("config"),
                          {{QStringLiteral("ConfigName"), name}, {QStringLiteral("ConfigValue"), value}});
        };
        ok = ok && config(QStringLiteral("人员编号"), QString::number(persons)) &&
             config(QStringLiteral("导出目录"), kOldAppDir + QStringLiteral("\\数据导出文件夹\\")) &&
             config(QStringLiteral("压缩程序"), QStringLiteral("7za"));
        for (const QString &type : extraDictionaryTypes(*dictionary))
            ok = ok && config(QStringLiteral("数据字典"), type);
        if (!ok && error)
            *error = m_jet.errorString();
        return ok;
    }

    bool addAccounts(QString *error)
    {
        const QString stored = legacyPassword(m_settings.AdminInitialPassword, m_settings.AccountOffsetPair);
        if (stored.isEmpty()) {
            if (error)
                *error = QStringLiteral("AdminInitialPassword scrambled with AccountOffsetPair is no text the old "
                                        "program could have stored");
            return false;
        }
        auto account = [&](const QString &login, const QString &name, bool everything) {
            return addRow(QStringLiteral("yhxx"), legacyAccount(login, stored, name, name, everything));
        };
        const bool ok = account(QStringLiteral("admin"), QStringLiteral("管理员"), false) &&
                        account(QStringLiteral("bench"), QStringLiteral("录入员"), true);
        if (!ok && error)
            *error = m_jet.errorString();
        return ok;
    }

    bool addPerson(int id, Random &random)
    {
        const QString idCard = QStringLiteral("%1").arg(110101195001010000LL + id, 18, 10, QLatin1Char('0'));
        const int category = 1 + id % kCategories;
        const QString name = bench::words(random, 3);
        const TableDef *basic = schemaTable(QStringLiteral("t_jbqk"));
        QList<std::pair<QString, QVariant>> values;
        for (const ColumnDef &column : basic->columns)
            values.append({column.name, valueFor(column, random)});
        auto set = [&](const QString &column, const QVariant &value) {
            values[basic->columnNames().indexOf(column)].second = value;
        };
        set(QStringLiteral("RYID"), id);
        set(QStringLiteral("IDCARD"), idCard);
        set(QStringLiteral("RCLX"), category);
        set(QStringLiteral("XM"), name);
        set(QStringLiteral("ZT"), false);
        set(QStringLiteral("ZPWJ"),
            id % 10 == 0
                ? QVariant(QStringLiteral("%1\\Photo\\%2_%3_%4.jpg").arg(kOldAppDir, idCard, name).arg(category))
                : QVariant());
        bool ok = addRow(QStringLiteral("t_jbqk"), values) &&
                  addRow(QStringLiteral("chgrecord"),
                         {{QStringLiteral("TableName"), QStringLiteral("RYXX")}, {QStringLiteral("KeyV"), id}});
        // 28 tables with 0 to 2 rows each and two log rows: about 30 rows per person.
        for (const QString &table : subRecordTableNames()) {
            const int rows = random.below(3);
            for (int r = 0; ok && r < rows; ++r) {
                QList<std::pair<QString, QVariant>> sub{{QStringLiteral("RYID"), id},
                                                        {QStringLiteral("IDCARD"), idCard},
                                                        {QStringLiteral("RCLX"), category}};
                for (const ColumnDef &column : schemaTable(table)->columns.mid(4))
                    sub.append({column.name, valueFor(column, random)});
                ok = addRow(table, sub);
            }
        }
        for (int r = 0; ok && r < 2; ++r) {
            ok = addRow(
                QStringLiteral("t_logs"),
                {{QStringLiteral("RYID"), id},
                 {QStringLiteral("IDCARD"), idCard},
                 {QStringLiteral("RCLX"), category},
                 {QStringLiteral("LOGINNAME"), QStringLiteral("user%1").arg(category)},
                 {QStringLiteral("UserName"), bench::words(random, 3)},
                 {QStringLiteral("PART"), bench::words(random, 6)},
                 {QStringLiteral("DO"), r == 0 ? QStringLiteral("录入") : QStringLiteral("修改")},
                 {QStringLiteral("TIME"), valueFor(schemaTable(QStringLiteral("t_logs"))->columns.at(7), random)}});
        }
        return ok;
    }

    qint64 rows() const { return m_rows; }

private:
    JetWriter &m_jet;
    const DeploymentSettings &m_settings;
    QStringList m_numbers;        // table names in schema order, which numbers them
    QList<QStringList> m_columns; // their columns
    qint64 m_rows = 0;
};

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s <file.mdb> <persons> [--settings deployment.ini]\n", program);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString ini = QStringLiteral(XXCJ_SOURCE_DIR "/deploy/deployment.ini");
    const qsizetype settingsAt = args.indexOf(QStringLiteral("--settings"));
    if (settingsAt > 0) {
        if (settingsAt + 1 >= args.size())
            return usage(argv[0]);
        ini = args.at(settingsAt + 1);
        args.remove(settingsAt, 2);
    }
    if (args.size() != 3)
        return usage(argv[0]);
    const QString file = args.at(1);
    bool numeric = false;
    const int persons = args.at(2).toInt(&numeric);
    if (!numeric || persons <= 0) {
        std::fprintf(stderr, "persons must be a positive number\n");
        return 2;
    }
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "%s exists; it is never replaced\n", qPrintable(file));
        return 1;
    }
    QString error;
    const auto settings = DeploymentSettings::load(ini, &error);
    if (!settings) {
        std::fprintf(stderr, "cannot read the settings %s: %s\n", qPrintable(ini), qPrintable(error));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    JetWriter jet;
    jet.setPassword(settings->DatabasePassword);
    Generator generator(jet, *settings);
    bool ok = jet.open(file) && addLegacyTables(jet);
    ok = ok && generator.addSeeds(QStringLiteral(XXCJ_SOURCE_DIR "/data"), persons, &error) &&
         generator.addAccounts(&error);
    Random random(20090615);
    for (int id = 1; ok && id <= persons; ++id)
        ok = generator.addPerson(id, random);
    ok = ok && jet.finish();
    if (!ok) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file),
                     qPrintable(error.isEmpty() ? jet.errorString() : error));
        return 1;
    }
    std::printf("%s: %d persons, %lld rows, %.1f MB, %.1f s\n", qPrintable(file), persons,
                static_cast<long long>(generator.rows()), double(QFileInfo(file).size()) / 1e6,
                double(timer.elapsed()) / 1000.0);
    return 0;
}
