// Lays out an installation folder the program opens as its own, with N persons across the
// eleven categories, their sub-records (about 30 rows per person), a photograph for one
// person in ten and a change record for everyone, as if the clerks had entered them:
//
//   xxcj_bench_export_gen --app <installation folder> [persons]
//
// The store is keyed with DatabasePassword of the folder's deployment.ini (the repository's
// default one is copied in when the folder has none) and holds the delivered dictionary and
// city lists, the account "admin" as the first login makes it, a clerk "bench" with every
// right (password AdminInitialPassword), the person counter at N and the export folder
// <folder>/数据导出文件夹/. An existing LocalRes.dll is never replaced.

#include "bench/BenchRandom.h"
#include "bench/export/BenchData.h"
#include "store/DeliveredStore.h"
#include "store/Passwords.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using bench::Random;
using bench::words;

QString isoDate(Random &random)
{
    return bench::someDay(random).toString(Qt::ISODate);
}

// About one value in five is null, whatever the column's kind. Every draw advances the caller's
// sequence, so a change to the number or order of draws here changes all values generated after
// it.
QVariant valueFor(const ColumnDef &column, Random &random)
{
    if (random.below(5) == 0)
        return {};
    switch (column.kind) {
    case ColumnKind::Date:
        return isoDate(random);
    case ColumnKind::DateTime:
        return isoDate(random) + QStringLiteral(" %1:%2:%3")
                                     .arg(random.below(24), 2, 10, QLatin1Char('0'))
                                     .arg(random.below(60), 2, 10, QLatin1Char('0'))
                                     .arg(random.below(60), 2, 10, QLatin1Char('0'));
    case ColumnKind::Integer:
        return random.below(100000);
    case ColumnKind::Boolean:
        return random.below(2);
    default: {
        // A declared length counts characters; long free texts stay moderate.
        const int limit = column.length > 0 ? std::min(column.length, 24) : 40;
        return words(random, limit);
    }
    }
}

// Multi-row inserts through the store's bound statements: a prepare per batch, not per row.
class Inserter {
public:
    // Binds at most 999 values per statement: the two columns of chgrecord give 499 rows, or 998
    // values, at a time. A table wider than that still gets one row per statement. The column list
    // must not be empty, since its size is the divisor.
    Inserter(Store &store, const QString &table, const QStringList &columns)
        : m_store(store)
        , m_columns(int(columns.size()))
    {
        m_perStatement = std::max(1, 999 / m_columns);
        QStringList quoted;
        for (const QString &c : columns)
            quoted << QLatin1Char('"') + c + QLatin1Char('"');
        // Names cannot be bound as parameters, so the table and columns are quoted into the text;
        // only the values travel as question marks.
        m_head = QStringLiteral("insert into \"%1\" (%2) values ").arg(table, quoted.join(QLatin1Char(',')));
        QStringList marks(m_columns, QStringLiteral("?"));
        m_group = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    // The row must hold one value per column, in the order given to the constructor; the values
    // are queued as one flat list and matched by position alone. True may only mean that the row
    // is waiting; false comes from the flush that a full batch sets off.
    bool add(const QVariantList &row)
    {
        m_pending += row;
        ++m_rows;
        return m_rows < m_perStatement || flush();
    }

    // Must be called once after the last add, because nothing else writes a partly filled batch.
    // The batch is dropped even when the insert fails, and a further call would then return true
    // with nothing to write, so callers stop at the first false.
    bool flush()
    {
        if (m_rows == 0)
            return true;
        QStringList groups(m_rows, m_group);
        // Full batches of one table share the same statement text; only the last, shorter one
        // differs.
        const bool ok = m_store.ExecSql(m_head + groups.join(QLatin1Char(',')), m_pending);
        if (!ok)
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(m_store.lastError()));
        m_pending.clear();
        m_rows = 0;
        return ok;
    }

private:
    // Held by reference, so the store must outlive the inserter.
    Store &m_store;
    int m_columns;
    int m_perStatement = 1;
    QString m_head;
    QString m_group;
    QVariantList m_pending;
    int m_rows = 0;
};

// Draws count gradients that differ by k, so the sources do not look alike. The random noise keeps
// the JPEG files from shrinking as far as smooth gradients would.
bool writeSourcePhotos(const QString &folder, int count)
{
    Random random(7);
    for (int k = 0; k < count; ++k) {
        QImage image(320, 400, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = random.below(40);
                // The mask wraps each channel into 0 to 255: x 319, k 15 and noise 39 add up to
                // 658, which becomes 146.
                line[x] = qRgb((x + k * 20 + noise) & 255, (y / 2 + noise) & 255, (x + y + k * 50) & 255);
            }
        }
        if (!image.save(folder + QStringLiteral("/source_%1.jpg").arg(k), "JPG", 90))
            return false;
    }
    return true;
}

// "admin" with account management only, as the first login creates it, and a clerk who may
// do everything, so the installation can be used and exported at once.
bool addAccounts(Store &store, const DeploymentSettings &settings)
{
    // The rights are the columns of yhxx whose names begin with an underscore, so one added to the
    // schema is granted to the clerk without a change here. They are kept quoted, which is why the
    // comparison further down includes the quotation marks.
    QStringList rights;
    for (const QString &column : schemaColumnNames(QStringLiteral("yhxx"))) {
        if (column.startsWith(QLatin1Char('_')))
            rights << QLatin1Char('"') + column + QLatin1Char('"');
    }
    // Both accounts share this one hash. An empty one ends the work before either account is
    // written.
    const QString hash = PasswordHash(settings.AdminInitialPassword);
    if (hash.isEmpty())
        return false;
    // The four fixed columns are followed by one mark per right, so three rights make seven marks.
    // The loop below appends its values in the same order as the column names.
    const QString insert = QStringLiteral("insert into yhxx (LoginCode, Passwd, UserName, ClassType, %1) "
                                          "values (?, ?, ?, ?%2)")
                               .arg(rights.join(QLatin1Char(',')), QStringLiteral(", ?").repeated(rights.size()));
    QVariantList admin{QStringLiteral("admin"), hash, QStringLiteral("管理员"), QStringLiteral("管理员")};
    QVariantList clerk{bench::clerkLogin(), hash, QStringLiteral("录入员"), QStringLiteral("录入员")};
    for (const QString &right : rights) {
        admin << (right == QStringLiteral("\"_用户管理\"") ? 1 : 0);
        clerk << 1;
    }
    return store.ExecSql(insert, admin) && store.ExecSql(insert, clerk);
}

// Deletes first so that a name the delivered store already holds ends with a single row. Not for a
// name that keeps several rows, as 数据字典 can in the legacy generator: all of them would be replaced
// by one.
bool setConfig(Store &store, const QString &name, const QString &value)
{
    return store.ExecSql(QStringLiteral("delete from config where ConfigName=?"), {name}) &&
           store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values (?, ?)"), {name, value});
}

// The repository's default settings, owner-only, when the folder brings none of its own.
bool ensureSettingsFile(const QString &appDir)
{
    const QString ini = bench::iniPath(appDir);
    if (QFileInfo::exists(ini))
        return true;
    // QFile::copy carries over the permissions of the source file, so they are narrowed in a
    // second step.
    return QFile::copy(QStringLiteral(XXCJ_SOURCE_DIR "/deploy/deployment.ini"), ini) &&
           QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.at(1) != QLatin1String("--app")) {
        std::fprintf(stderr, "usage: %s --app <installation folder> [persons]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(2)).absolutePath();
    const int persons = args.size() > 3 ? args.at(3).toInt() : 100000;
    // Also catches text that is no number and numbers too large for an int, since toInt returns 0
    // for both.
    if (persons <= 0) {
        std::fprintf(stderr, "persons must be a positive number\n");
        return 2;
    }
    const QString photos = bench::photoFolder(folder);
    // The order matters: creating Photo also creates the installation folder, which the settings
    // file is then copied into.
    if (!QDir().mkpath(photos) || !QDir().mkpath(bench::exportFolder(folder)) || !ensureSettingsFile(folder)) {
        std::fprintf(stderr, "cannot lay out %s\n", qPrintable(folder));
        return 1;
    }
    QString error;
    const auto settings = bench::settings(folder, &error);
    std::unique_ptr<Store> store;
    // When the settings cannot be loaded the store stays null and error keeps the reason, so the
    // check below covers both failures.
    if (settings)
        store = createDeliveredStore(bench::databasePath(folder), *settings,
                                     QStringLiteral(XXCJ_SOURCE_DIR "/data"), &error);
    if (!store) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
        return 1;
    }
    // Persons are numbered from 1 to persons, so the counter is left at the last number used. The
    // export folder is stored as an absolute path, as the photo paths are later, so these entries
    // do not follow an installation folder that is moved.
    if (!addAccounts(*store, *settings) ||
        !setConfig(*store, QStringLiteral("导出目录"), bench::exportFolder(folder)) ||
        !setConfig(*store, QStringLiteral("人员编号"), QString::number(persons))) {
        std::fprintf(stderr, "cannot write the accounts and settings: %s\n", qPrintable(store->lastError()));
        return 1;
    }

    // A scratch database: no durability needed while filling, and a cache that never spills.
    for (const char *pragma : {"PRAGMA synchronous=OFF", "PRAGMA cache_size=-262144"}) {
        // Has to run before the transaction below, because SQLite does not change synchronous
        // inside one. The negative cache size counts KiB, here 256 MiB. A failure is only
        // reported, as it costs speed and not content.
        if (!store->ExecSql(QString::fromLatin1(pragma)))
            std::fprintf(stderr, "%s: %s\n", pragma, qPrintable(store->lastError()));
    }
    QElapsedTimer timer;
    timer.start();
    constexpr int kSourcePhotos = 16;
    // The sources must exist before the loop links to them. Their names begin with a letter, so
    // the pattern [0-9]*.jpg that bench_export.cpp gives to mogrify passes over them and takes
    // only the persons' photos.
    if (!writeSourcePhotos(photos, kSourcePhotos)) {
        std::fprintf(stderr, "cannot write the source photos\n");
        return 1;
    }

    Random random(20260305);
    const TableDef *basic = schemaTable(QStringLiteral("t_jbqk"));
    const TableDef *logs = schemaTable(QStringLiteral("t_logs"));
    Inserter basicRows(*store, basic->name, basic->columnNames());
    Inserter logRows(*store, logs->name, logs->columnNames());
    Inserter changes(*store, QStringLiteral("chgrecord"), {QStringLiteral("TableName"), QStringLiteral("KeyV")});
    // Parallel lists: index t means the same table in both.
    QList<const TableDef *> subTables;
    QList<std::shared_ptr<Inserter>> subRows;
    for (const QString &name : subRecordTableNames()) {
        const TableDef *table = schemaTable(name);
        QStringList columns = table->columnNames();
        // SerialID gets no value from here. The remaining columns must begin with the person's
        // number, ID card and category, because the rows below are filled by position.
        columns.removeAll(QStringLiteral("SerialID"));
        subTables << table;
        subRows << std::make_shared<Inserter>(*store, table->name, columns);
    }

    // One transaction spans all person rows, sparing a commit per batch. The accounts, the
    // configuration and the photo files are written outside it.
    Transaction transaction(*store);
    qint64 subRecordCount = 0;
    int photoCount = 0;
    bool ok = transaction.isActive();
    for (int id = 1; ok && id <= persons; ++id) {
        // A plain sum, unique for each person: id 12345 gives 110101195001022345. Above 9999 the
        // carry runs into the digits further left.
        const QString idCard = QStringLiteral("%1").arg(110101195001010000LL + id, 18, 10, QLatin1Char('0'));
        // Runs from 1 to 11: id 10 falls in category 11 and id 11 in category 1.
        const int category = 1 + (id % bench::kCategories);
        const QString name = words(random, 3);
        QString photo;
        if (id % 10 == 0) {
            photo = photos + QStringLiteral("/%1_%2_%3.jpg").arg(idCard, name).arg(category);
            // Hard links: the export reads them as separate files, the disk holds one copy.
            std::error_code linkError;
            // The sources are used in turn: id 10 links to source_1, id 150 to source_15 and id
            // 160 to source_0. An existing file of the same name is an error, not replaced. With
            // 100000 persons each source gets 625 links; file systems limit how many one file may
            // have.
            std::filesystem::create_hard_link(
                QFile::encodeName(photos + QStringLiteral("/source_%1.jpg").arg(id / 10 % kSourcePhotos)).toStdString(),
                QFile::encodeName(photo).toStdString(), linkError);
            ok = !linkError;
            ++photoCount;
        }
        QVariantList row;
        for (const ColumnDef &column : basic->columns) {
            if (column.name == QLatin1String("RYID"))
                row << id;
            else if (column.name == QLatin1String("IDCARD"))
                row << idCard;
            else if (column.name == QLatin1String("RCLX"))
                row << category;
            else if (column.name == QLatin1String("ZT"))
                row << 0; // as every save leaves it
            else if (column.name == QLatin1String("ZPWJ"))
                row << (photo.isEmpty() ? QVariant() : QVariant(photo));
            else if (column.name == QLatin1String("XM"))
                row << name;
            else
                row << valueFor(column, random);
        }
        // Testing ok first keeps a person whose photo link failed out of both tables.
        ok = ok && basicRows.add(row) && changes.add({QStringLiteral("RYXX"), id});
        // 28 tables with 0 to 2 rows each and two log rows: about 30 rows per person.
        for (int t = 0; ok && t < subTables.size(); ++t) {
            const int rows = random.below(3);
            for (int r = 0; ok && r < rows; ++r) {
                QVariantList sub{id, idCard, category};
                // Skips SerialID and the three values already in the list, so these four must be
                // the first columns of every sub-record table.
                for (const ColumnDef &column : subTables.at(t)->columns.mid(4))
                    sub << valueFor(column, random);
                ok = subRows.at(t)->add(sub);
                ++subRecordCount;
            }
        }
        for (int r = 0; ok && r < 2; ++r) {
            QVariantList log{id,
                             idCard,
                             category,
                             QStringLiteral("user%1").arg(category),
                             words(random, 3),
                             words(random, 6),
                             words(random, 10)};
            // Seven values precede this one, so it lands in the eighth column, index 7; like other
            // generated values it may be null.
            log << valueFor(logs->columns.at(7), random);
            ok = logRows.add(log);
            ++subRecordCount;
        }
    }
    // The last partial batches have to be written before the commit, or their rows would be
    // missing.
    ok = ok && basicRows.flush() && logRows.flush() && changes.flush();
    for (const auto &inserter : subRows)
        ok = ok && inserter->flush();
    ok = ok && transaction.commit();
    if (!ok) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(store->lastError()));
        return 1;
    }
    // The time covers the source photos and the filling, not the creation of the store.
    std::printf("persons %d, sub-record and log rows %lld (%.1f per person), photos %d, %.1f s\n"
                "installation %s: log in as \"%s\" with AdminInitialPassword\n",
                persons, static_cast<long long>(subRecordCount), double(subRecordCount) / persons, photoCount,
                timer.elapsed() / 1000.0, qPrintable(folder), qPrintable(bench::clerkLogin()));
    return 0;
}
