#include "review/Statistics.h"

#include "entry/CategoryCatalogue.h"
#include "review/CheckPlan.h"
#include "store/Schema.h"
#include "store/SpreadsheetCsv.h"
#include "store/Store.h"

#include <QByteArray>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

const QString Unset = QStringLiteral("未填");
const QString Other = QStringLiteral("其他");
constexpr qsizetype MostValues = 20;

struct Band {
    QString caption;
    int fromAge; // inclusive
};

// From the youngest; a person falls into the last band whose lower age they have reached.
const QList<Band> &ageBands()
{
    static const QList<Band> bands{{QStringLiteral("30岁及以下"), 0},
                                   {QStringLiteral("31-40岁"), 31},
                                   {QStringLiteral("41-50岁"), 41},
                                   {QStringLiteral("51-60岁"), 51},
                                   {QStringLiteral("61岁及以上"), 61}};
    return bands;
}

QString categoryCaption(int rclx)
{
    const CategoryDef *def = findCategory(rclx);
    return def ? def->menuCaption : QString::number(rclx);
}

using Count = std::function<void(int rclx, const QString &value, int n)>;

// One category at a time through the person list index, which holds every column a breakdown
// asks for but the education's: a count reads the index, not the wide rows.
bool countByCategory(Store &store, const QList<int> &codes, const QString &value, const QVariantList &params,
                     const Count &count)
{
    for (int rclx : codes) {
        Statement rows = store.prepare(
            QStringLiteral("select %1, count(*) from t_jbqk where %2 group by 1").arg(value, categoryListCondition()),
            params + QVariantList{rclx});
        Statement::Step step;
        while ((step = rows.step()) == Statement::Step::Row)
            count(rclx, rows.text(0), int(rows.integer(1)));
        if (step == Statement::Step::Error)
            return false;
    }
    return true;
}

// Persons per category and value of one stretch of t_jbqk's rows.
using StretchCounts = QHash<int, QHash<QString, int>>;

bool countStretch(Store &store, const QString &value, const QHash<qint64, int> &categoryOf, qint64 first, qint64 last,
                  StretchCounts *out)
{
    Statement rows = store.prepare(
        QStringLiteral("select rowid, %1 from t_jbqk where rowid between ? and ?").arg(value), {first, last});
    Statement::Step step;
    while ((step = rows.step()) == Statement::Step::Row) {
        const auto rclx = categoryOf.constFind(rows.integer(0));
        if (rclx != categoryOf.cend())
            ++(*out)[rclx.value()][rows.text(1)];
    }
    return step != Statement::Step::Error;
}

// The education stands in the wide rows. Finding each person's row from the index reads its
// pages at random; when the categories hold most of the persons, passes over the table in
// rowid order read fewer, each row's category taken from the index, and with the store's key
// the passes over stretches of the table run side by side on connections of their own.
bool countEducation(Store &store, const FigureReading &reading, const QList<int> &codes, const QString &value,
                    const Count &count)
{
    QHash<qint64, int> categoryOf;
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (int rclx : codes) {
        Statement rows =
            store.prepare(QStringLiteral("select rowid from t_jbqk where ") + categoryListCondition(), {rclx});
        Statement::Step step;
        while ((step = rows.step()) == Statement::Step::Row) {
            const qint64 rowid = rows.integer(0);
            categoryOf.insert(rowid, rclx);
            first = std::min(first, rowid);
            last = std::max(last, rowid);
        }
        if (step == Statement::Step::Error)
            return false;
    }
    if (categoryOf.isEmpty())
        return true;
    if (!readsWholeTables(store, categoryOf.size()))
        return countByCategory(store, codes, value, {}, count);
    const int passes = reading.key.isEmpty() ? 1 : std::max(1, reading.threads);
    const std::vector<std::pair<qint64, qint64>> bounds =
        rowidStretches(first, last, (quint64(last) - quint64(first)) / quint64(passes) + 1);
    std::vector<StretchCounts> stretches(bounds.size());
    std::vector<char> done(bounds.size(), 0);
    const auto pass = [&](Store *own, size_t i) {
        std::unique_ptr<Store> opened;
        if (!own) {
            opened = Store::open(store.path(), reading.key, Store::Mode::ReadOnly);
            own = opened.get();
        }
        done[i] = own && countStretch(*own, value, categoryOf, bounds[i].first, bounds[i].second, &stretches[i]);
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < bounds.size(); ++i)
        helpers.emplace_back(pass, nullptr, i);
    pass(&store, 0);
    for (std::thread &t : helpers)
        t.join();
    if (std::find(done.cbegin(), done.cend(), 0) != done.cend())
        return false;
    for (const StretchCounts &stretch : stretches) {
        for (auto category = stretch.cbegin(); category != stretch.cend(); ++category) {
            for (auto v = category->cbegin(); v != category->cend(); ++v)
                count(category.key(), v.key(), v.value());
        }
    }
    return true;
}

} // namespace

int FigureTable::total(int row) const
{
    return std::accumulate(counts.at(row).begin(), counts.at(row).end(), 0);
}

int FigureTable::columnTotal(int column) const
{
    // Relies on every row having one count per entry of values; readFigures() fills absent pairs
    // with 0 to keep it so.
    int sum = 0;
    for (const QList<int> &row : counts)
        sum += row.at(column);
    return sum;
}

int FigureTable::grandTotal() const
{
    int sum = 0;
    for (int r = 0; r < counts.size(); ++r)
        sum += total(r);
    return sum;
}

QString breakdownCaption(Breakdown by)
{
    switch (by) {
    case Breakdown::Sex:
        return QStringLiteral("性别");
    case Breakdown::Education:
        return QStringLiteral("文化程度");
    case Breakdown::AgeBand:
        return QStringLiteral("年龄段");
    case Breakdown::Exported:
        return QStringLiteral("导出情况");
    }
    return {};
}

std::optional<FigureTable> readFigures(Store &store, const QString &categoryScope, Breakdown by, const QDate &today,
                                       const FigureReading &reading)
{
    QString value;
    QVariantList params;
    QStringList fixedValues;
    switch (by) {
    case Breakdown::Sex:
        value = QStringLiteral("case when trim(coalesce(XB,''))='' then '未填' else trim(XB) end");
        fixedValues = {QStringLiteral("男"), QStringLiteral("女")};
        break;
    case Breakdown::Education:
        // Most categories keep it in WHCD; those that ask for 学历 on page A keep it in XL.
        value = QStringLiteral("case when trim(coalesce(WHCD,''))<>'' then trim(WHCD) "
                               "when trim(coalesce(XL,''))<>'' then trim(XL) else '未填' end");
        break;
    case Breakdown::AgeBand: {
        // Born after the day someone of the band's lower age was born: younger than that.
        value = QStringLiteral("case when CSRQ is null or CSRQ<='1899-12-30' then '未填'");
        for (qsizetype i = ageBands().size() - 1; i > 0; --i) {
            value += QStringLiteral(" when CSRQ<=? then ?");
            params << today.addYears(-ageBands().at(i).fromAge).toString(QStringLiteral("yyyy-MM-dd"))
                   << ageBands().at(i).caption;
        }
        value += QStringLiteral(" else ? end");
        params << ageBands().first().caption;
        for (const Band &b : ageBands())
            fixedValues << b.caption;
        break;
    }
    case Breakdown::Exported:
        value = QStringLiteral("case when RYID in (select KeyV from chgrecord) then '未导出' else '已导出' end");
        fixedValues = {QStringLiteral("已导出"), QStringLiteral("未导出")};
        break;
    }
    QList<int> codes;
    for (const QString &code : categoryScope.mid(1, categoryScope.size() - 2).split(QLatin1Char(','))) {
        const int rclx = code.trimmed().toInt();
        if (findCategory(rclx))
            codes << rclx;
    }
    QMap<int, QHash<QString, int>> byCategory;
    QHash<QString, int> valueTotals;
    const auto count = [&](int rclx, const QString &v, int n) {
        byCategory[rclx][v] += n;
        valueTotals[v] += n;
    };
    if (!(by == Breakdown::Education ? countEducation(store, reading, codes, value, count)
                                     : countByCategory(store, codes, value, params, count)))
        return std::nullopt;

    FigureTable table;
    table.values = fixedValues;
    // Values beyond the fixed ones: the most frequent first. A store of typed-in values can hold
    // thousands of them, one column and one series of bars each, which no table or chart shows;
    // past the first MostValues the rest are counted together as 其他.
    QList<std::pair<int, QString>> others;
    for (auto it = valueTotals.cbegin(); it != valueTotals.cend(); ++it) {
        if (!fixedValues.contains(it.key()) && it.key() != Unset)
            others.append({-it.value(), it.key()});
    }
    std::sort(others.begin(), others.end());
    const bool fold = others.size() > MostValues;
    QHash<QString, qsizetype> column;
    for (const QString &v : std::as_const(fixedValues))
        column.insert(v, column.size());
    for (const auto &[n, v] : std::as_const(others)) {
        if (fold && (v == Other || table.values.size() == fixedValues.size() + MostValues))
            continue;
        column.insert(v, table.values.size());
        table.values << v;
    }
    if (fold) {
        for (const auto &[n, v] : std::as_const(others))
            column.insert(v, column.value(v, table.values.size()));
        table.values << Other;
    }
    if (valueTotals.contains(Unset)) {
        column.insert(Unset, table.values.size());
        table.values << Unset;
    }
    // Every category of the scope has its row, also one without persons.
    for (int rclx : std::as_const(codes)) {
        table.categories << rclx;
        QList<int> counts(table.values.size(), 0);
        const QHash<QString, int> found = byCategory.value(rclx);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            counts[column.value(it.key())] += it.value();
        table.counts << counts;
    }
    return table;
}

QByteArray figuresCsv(const FigureTable &table, Breakdown by)
{
    QByteArray out(SpreadsheetBom);
    // Only texts go through spreadsheetField(); the counts are written bare, without quotes.
    QByteArrayList fields{spreadsheetField(QStringLiteral("类别／") + breakdownCaption(by))};
    for (const QString &v : table.values)
        fields << spreadsheetField(v);
    fields << spreadsheetField(QStringLiteral("合计"));
    out += fields.join(',');
    for (int r = 0; r < table.categories.size(); ++r) {
        fields = {spreadsheetField(categoryCaption(table.categories.at(r)))};
        for (int n : table.counts.at(r))
            fields << QByteArray::number(n);
        fields << QByteArray::number(table.total(r));
        out += "\r\n" + fields.join(',');
    }
    fields = {spreadsheetField(QStringLiteral("合计"))};
    // The last row holds the column totals and ends with the grand total, under the 合计 heading.
    for (int c = 0; c < table.values.size(); ++c)
        fields << QByteArray::number(table.columnTotal(c));
    fields << QByteArray::number(table.grandTotal());
    out += "\r\n" + fields.join(',');
    return out;
}
