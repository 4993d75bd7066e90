#include "review/DataCheck.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryLayout.h"
#include "entry/ProvinceCity.h"
#include "export/SelectedPersons.h"
#include "review/CheckPlan.h"
#include "review/CheckRules.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Where a column of a table is shown in a category's form.
struct Place {
    // Numbered like Finding::page, which takes it over unchanged: 0 is page A, k the k-th page
    // after it.
    int page = -1;
    QString pageCaption;
    QString fieldCaption;
    QString control;
    QString dictionary;  // the jcxx Type its list comes from; empty when none
    bool provinceCity = false;
    bool grid = false;
};

// Both parts get a fixed case, so the layout and the database may spell a name differently:
// "T_JBQK" with "xm" gives "t_jbqk.XM". An empty column gives "t_jbqk.", the key under which a
// page as a whole is stored.
QString placeKey(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('.') + column.toUpper();
}

// A label may be broken over two lines to fit the form; a finding needs it in one piece.
QString caption(const QString &label)
{
    return QString(label).remove(QLatin1Char('\n'));
}

// The control that takes the focus for a field: the text box of a date or picker, the
// province box of a province-city pair.
QString focusName(const FieldDef &f)
{
    switch (f.kind) {
    case FieldKind::Date:
    case FieldKind::PickerWithText:
        return f.textName;
    case FieldKind::ProvinceCity:
        return f.objectName + QLatin1Char('1');
    default:
        return f.objectName;
    }
}

// Used for the fields of page A and of the later pages alike. grid stays false, so add() leaves
// the serial id of such a finding at 0.
Place fieldPlace(int page, const QString &pageCaption, const FieldDef &f)
{
    Place p;
    p.page = page;
    p.pageCaption = pageCaption;
    p.fieldCaption = caption(f.label);
    p.control = focusName(f);
    p.dictionary = f.dictionary;
    p.provinceCity = f.kind == FieldKind::ProvinceCity;
    return p;
}

using Places = QHash<QString, Place>;

// Builds the map from a table's column to its place in one category's form. A later insert under
// the same key replaces the earlier one, so the order below decides which place wins.
Places categoryPlaces(const CategoryLayout &layout)
{
    Places places;
    const QString pageA = QStringLiteral("A.基本情况");
    // The identity number and the photo get their places by hand, before the layout's basic
    // fields; a basic field on the same column would replace them.
    Place idCard;
    idCard.page = 0;
    idCard.pageCaption = pageA;
    idCard.fieldCaption = QStringLiteral("身份证号/护照号/回乡证号");
    idCard.control = QStringLiteral("Edit_IDCARD");
    places.insert(placeKey(QStringLiteral("t_jbqk"), QStringLiteral("IDCARD")), idCard);
    Place photo = idCard;
    photo.fieldCaption = QStringLiteral("照片");
    photo.control = QStringLiteral("Edit_ZPWJ");
    places.insert(placeKey(QStringLiteral("t_jbqk"), QStringLiteral("ZPWJ")), photo);
    for (const FieldDef &f : layout.basicFields) {
        if (!f.column.isEmpty())
            places.insert(placeKey(QStringLiteral("t_jbqk"), f.column), fieldPlace(0, pageA, f));
    }
    for (qsizetype k = 0; k < layout.pages.size(); ++k) {
        const PageDef &page = layout.pages.at(k);
        // Page A is 0, so the layout's first page, k = 0, becomes page 1.
        const int index = int(k) + 1;
        for (const FieldDef &f : page.fields) {
            if (!f.column.isEmpty())
                places.insert(placeKey(page.table, f.column), fieldPlace(index, page.caption, f));
        }
        for (const GridColumn &c : page.columns) {
            Place p;
            p.page = index;
            p.pageCaption = page.caption;
            p.fieldCaption = c.title.isEmpty() ? c.field : c.title;
            // The cells of a grid have no control of their own, so the focus goes to the whole
            // grid; the serial id in the finding then tells the row.
            p.control = page.widgetName;
            p.dictionary = c.pickDictionary;
            p.grid = true;
            places.insert(placeKey(page.table, c.field), p);
        }
        if (pageKind(page) == TabKind::Memo) {
            Place p;
            p.page = index;
            p.pageCaption = page.caption;
            // Cuts the letter and the dot in front of the page title: "B.学习简历" becomes "学习简历".
            p.fieldCaption = caption(page.caption.mid(2));
            p.control = page.widgetName;
            places.insert(placeKey(page.table, QStringLiteral("CONTENT")), p);
        }
        // A column the page does not show still belongs to it.
        places.insert(placeKey(page.table, QString()), [&] {
            // fieldCaption stays empty here on purpose: add() then shows the column's own name.
            // The key ends in the dot, so it can't meet the key of a named column.
            Place p;
            p.page = index;
            p.pageCaption = page.caption;
            p.control = page.widgetName;
            p.grid = pageKind(page) == TabKind::Grid;
            return p;
        }());
    }
    return places;
}

// Built on the first call and not changed afterwards. C++ lets one thread do the building while
// others wait, so the connections can share it without a lock, and pointers to its places stay
// valid to the end of the program.
const QHash<int, Places> &allPlaces()
{
    static const QHash<int, Places> places = [] {
        QHash<int, Places> byCode;
        for (const CategoryLayout *layout : categoryLayouts())
            byCode.insert(layout->code, categoryPlaces(*layout));
        return byCode;
    }();
    return places;
}

// A category without a form has no places; its findings stand on page A or none.
const Places &placesOf(int rclx)
{
    // Static, because callers keep the address of what is returned; a local empty map would be
    // gone by then.
    static const Places none;
    const auto it = allPlaces().constFind(rclx);
    return it == allPlaces().cend() ? none : it.value();
}

// The part of a person's t_jbqk row that findings and rules need again in other tables. It is read
// once before the threads start and then only looked up, so no table check has to join back to
// t_jbqk.
struct Person {
    int rclx = 0;
    QString idCard;
    QString name;
    QDate birth;
};

// The lists a chosen value must still be in, read once per check.
struct Lists {
    QHash<QString, QStringList> dictionary; // Type -> sorted NAMEs
    QHash<QString, QStringList> cities;     // province -> sorted cities
    QStringList provinces;                  // sorted
};

// Names are trimmed before they are sorted, so that stray spaces neither break a match nor the
// order notListedProblem() relies on. The result is const in runDataCheck and read by all
// connections at once.
Lists readLists(Store &store)
{
    Lists lists;
    Statement names = store.prepare(QStringLiteral("select Type, NAME from jcxx"));
    while (names.step() == Statement::Step::Row)
        lists.dictionary[names.text(0).trimmed()].append(names.text(1).trimmed());
    Statement cities = store.prepare(QStringLiteral("select ProvinceName, CityName from city"));
    while (cities.step() == Statement::Step::Row)
        lists.cities[cities.text(0).trimmed()].append(cities.text(1).trimmed());
    for (QStringList &l : lists.dictionary)
        std::sort(l.begin(), l.end());
    for (QStringList &l : lists.cities)
        std::sort(l.begin(), l.end());
    lists.provinces = provinceList();
    std::sort(lists.provinces.begin(), lists.provinces.end());
    return lists;
}

// The column names that hold the start of a period. run() pairs the one it finds with ZZRQ, the
// end of the period.
bool isStartColumn(const QString &column)
{
    return column.compare(QLatin1String("QSRQ"), Qt::CaseInsensitive) == 0 ||
           column.compare(QLatin1String("QZRQ"), Qt::CaseInsensitive) == 0;
}

// These columns are left out of the column by column rules in run(). The identity number is still
// examined, by checkBasics() with its own rules.
bool isKeyColumn(const QString &column)
{
    for (const char *key : {"RYID", "IDCARD", "RCLX", "SerialID", "ZT"}) {
        if (column.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What one connection found: every finding counted, as many kept as the shared budget allows.
// They are kept by the read that found them, so the list comes out in one order however the
// reads fell to the threads.
struct Tally {
    explicit Tally(std::atomic<int> &budget) : budget(budget) {}
    std::atomic<int> &budget;
    QList<Finding> *kept = nullptr;
    QSet<qint64> persons;
    qint64 lastPerson = 0; // a person's findings come one after another
    qint64 errors = 0;
    qint64 reminders = 0;

    // Counts a finding; true when the list still has room for it. Once the list is full the
    // budget is only read, so the threads do not fight over it for every finding counted.
    bool count(qint64 ryid, Severity severity)
    {
        if (persons.isEmpty() || ryid != lastPerson)
            persons.insert(ryid);
        lastPerson = ryid;
        ++(severity == Severity::Error ? errors : reminders);
        return budget.load(std::memory_order_relaxed) > 0 && budget.fetch_sub(1) > 0;
    }

    void add(Finding &&f)
    {
        if (count(f.ryid, f.severity))
            kept->append(std::move(f));
    }
};

// The checked persons found by RYID for every row read. While the numbers lie close together,
// as the person counter gives them, by their offset in a table small enough for the processor's
// cache; else by hash.
class PersonIndex {
public:
    explicit PersonIndex(const QHash<qint64, Person> &persons)
        : m_persons(persons)
    {
        if (persons.isEmpty())
            return;
        const auto [low, high] = std::minmax_element(persons.keyBegin(), persons.keyEnd());
        // Unsigned: the numbers may be the whole range of 64 bits apart.
        if (quint64(*high) - quint64(*low) >= quint64(persons.size()) * 4 + 1024)
            return;
        m_first = *low;
        m_byOffset.assign(size_t(*high - *low) + 1, nullptr);
        for (auto it = persons.cbegin(); it != persons.cend(); ++it)
            m_byOffset[size_t(it.key() - m_first)] = &it.value();
    }

    const Person *find(qint64 ryid) const
    {
        if (m_byOffset.empty()) {
            const auto it = m_persons.constFind(ryid);
            return it == m_persons.cend() ? nullptr : &it.value();
        }
        const quint64 offset = quint64(ryid) - quint64(m_first);
        return offset < m_byOffset.size() ? m_byOffset[size_t(offset)] : nullptr;
    }

private:
    const QHash<qint64, Person> &m_persons;
    qint64 m_first = 0;
    std::vector<const Person *> m_byOffset;
};

// What one connection needs to check one table.
class TableCheck {
public:
    TableCheck(const PersonIndex &persons, const Lists &lists, const QDate &today, Tally &tally)
        : m_persons(persons)
        , m_lists(lists)
        , m_today(today)
        , m_tally(tally)
    {
    }

    bool run(Store &store, const CheckRead &read, DataCheckControl *control, QString *error)
    {
        const QString &table = read.table;
        m_table = table;
        m_basic = table.compare(QLatin1String("t_jbqk"), Qt::CaseInsensitive) == 0;
        m_byCategory.clear();
        Statement rows = store.prepare(read.sql(), read.values());
        if (!rows.isValid()) {
            *error = store.lastError();
            return false;
        }
        m_columns.clear();
        int ryidColumn = -1;
        int serialColumn = -1;
        int startColumn = -1;
        int endColumn = -1;
        for (int i = 0; i < rows.columnCount(); ++i) {
            const QString name = rows.columnName(i);
            const ColumnKind kind = rows.columnKind(i);
            m_columns.push_back({name, kind, isKeyColumn(name), placeKey(table, name)});
            if (name.compare(QLatin1String("RYID"), Qt::CaseInsensitive) == 0)
                ryidColumn = i;
            else if (name.compare(QLatin1String("SerialID"), Qt::CaseInsensitive) == 0)
                serialColumn = i;
            else if (kind == ColumnKind::Date && name.compare(QLatin1String("ZZRQ"), Qt::CaseInsensitive) == 0)
                endColumn = i;
            else if (kind == ColumnKind::Date && isStartColumn(name))
                startColumn = i;
        }
        if (m_basic) {
            m_basics = {columnIndex("XM"), columnIndex("XB"), columnIndex("IDCARD"), columnIndex("CSRQ"),
                        columnIndex("ZPWJ")};
        }
        const QByteArray today = m_today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const int columns = int(m_columns.size());
        qint64 seen = 0;
        Statement::Step step;
        while ((step = rows.step()) == Statement::Step::Row) {
            if ((++seen & 4095) == 0 && control && control->cancel)
                return true;
            m_ryid = rows.integer(ryidColumn);
            m_person = m_persons.find(m_ryid);
            if (!m_person)
                continue;
            m_serial = serialColumn >= 0 ? rows.integer(serialColumn) : 0;
            m_places = &placesOf(m_person->rclx);
            m_placed = &placedColumns(m_person->rclx);
            if (m_basic)
                checkBasics(rows);
            for (int i = 0; i < columns; ++i) {
                const Column &c = m_columns.at(size_t(i));
                if (c.key || rows.isNull(i))
                    continue;
                const QByteArrayView value = rows.utf8(i);
                if (c.kind == ColumnKind::Text) {
                    if (makesLineAmbiguous(value))
                        add(i, ambiguousTextProblem(), Severity::Error);
                    if (const Place *place = m_placed->at(size_t(i)))
                        checkListed(i, *place, value);
                } else if (c.kind == ColumnKind::Date || c.kind == ColumnKind::DateTime) {
                    if (value.size() >= 10 && value.first(10) > QByteArrayView(today))
                        add(i, futureDateProblem(value, m_today), Severity::Reminder);
                    if (i == startColumn) {
                        add(i, beforeBirthProblem(value, m_person->birth), Severity::Error);
                        if (endColumn >= 0 && !rows.isNull(endColumn))
                            add(i, dateOrderProblem(value, rows.utf8(endColumn)), Severity::Error);
                    }
                }
            }
        }
        if (step == Statement::Step::Error) {
            *error = rows.errorMessage();
            return false;
        }
        return true;
    }

private:
    struct Column {
        QString name;
        ColumnKind kind;
        bool key;
        QString placeKey;
    };

    // Where page A's own questions find their columns, -1 when missing.
    struct BasicColumns {
        int name = -1;
        int sex = -1;
        int idCard = -1;
        int birth = -1;
        int photo = -1;
    };

    // The place of each column of the table in the category's form, looked up once per table.
    const std::vector<const Place *> &placedColumns(int rclx)
    {
        std::vector<const Place *> &placed = m_byCategory[rclx];
        // Empty means not looked up yet: a filled vector has one entry per column, with nullptr
        // for a column the form doesn't show.
        if (placed.empty()) {
            const Places &places = placesOf(rclx);
            for (const Column &c : m_columns) {
                const auto it = places.constFind(c.placeKey);
                placed.push_back(it == places.cend() ? nullptr : &it.value());
            }
        }
        return placed;
    }

    int columnIndex(const char *name) const
    {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    void checkBasics(Statement &rows)
    {
        const auto text = [&](int i) { return i >= 0 && !rows.isNull(i) ? rows.text(i).trimmed() : QString(); };
        for (const auto &[i, label] : {std::pair{m_basics.name, "姓名"}, std::pair{m_basics.sex, "性别"},
                                       std::pair{m_basics.idCard, "身份证号码"}}) {
            if (text(i).isEmpty())
                add(i, QStringLiteral("%1未填").arg(QString::fromUtf8(label)), Severity::Error);
        }
        if (isUnsetBirthDate(m_person->birth))
            add(m_basics.birth, QStringLiteral("出生日期未填"), Severity::Error);
        if (text(m_basics.photo).isEmpty())
            add(m_basics.photo, QStringLiteral("没有照片"), Severity::Reminder);
        add(m_basics.idCard, identityProblem(m_person->idCard, m_person->birth, text(m_basics.sex)), Severity::Error);
        add(m_basics.birth, ageProblem(m_person->birth, m_today), Severity::Reminder);
    }

    void checkListed(int column, const Place &place, QByteArrayView value)
    {
        if (place.provinceCity) {
            const ProvinceCity pc = splitProvinceCity(QString::fromUtf8(value));
            const QString province = pc.province.trimmed();
            QString problem = notListedProblem(province, m_lists.provinces, QStringLiteral("省份列表"));
            // The city is only looked up under a province that is itself in the list. Otherwise
            // one wrong province would bring a second finding, as no city list exists for it.
            if (problem.isEmpty() && !province.isEmpty()) {
                problem = notListedProblem(pc.city, m_lists.cities.value(province),
                                           QStringLiteral("%1的城市列表").arg(province));
            }
            add(column, problem, Severity::Reminder);
        } else if (!place.dictionary.isEmpty()) {
            add(column,
                notListedProblem(QString::fromUtf8(value), m_lists.dictionary.value(place.dictionary),
                                 QStringLiteral("数据字典“%1”").arg(place.dictionary)),
                Severity::Reminder);
        }
    }

    void add(int column, const QString &problem, Severity severity)
    {
        if (problem.isEmpty() || column < 0 || !m_tally.count(m_ryid, severity))
            return;
        Finding f;
        f.rclx = m_person->rclx;
        f.ryid = m_ryid;
        f.name = m_person->name;
        f.idCard = m_person->idCard;
        f.column = m_columns.at(size_t(column)).name;
        f.fieldCaption = f.column;
        const Place *place = m_placed->at(size_t(column));
        if (!place) {
            const auto page = m_places->constFind(placeKey(m_table, QString()));
            place = page == m_places->cend() ? nullptr : &page.value();
        }
        if (place) {
            f.page = place->page;
            f.pageCaption = place->pageCaption;
            if (!place->fieldCaption.isEmpty())
                f.fieldCaption = place->fieldCaption;
            f.control = place->control;
            if (place->grid)
                f.serialId = m_serial;
        } else if (m_basic) {
            f.page = 0;
            f.pageCaption = QStringLiteral("A.基本情况");
        } else {
            f.page = -1;
            f.pageCaption = m_table;
        }
        f.problem = problem;
        f.severity = severity;
        m_tally.kept->append(std::move(f));
    }

    const PersonIndex &m_persons;
    const Lists &m_lists;
    QDate m_today;
    Tally &m_tally;
    QString m_table;
    bool m_basic = false;
    std::vector<Column> m_columns;
    BasicColumns m_basics;
    QHash<int, std::vector<const Place *>> m_byCategory;
    const Places *m_places = nullptr;
    const std::vector<const Place *> *m_placed = nullptr;
    const Person *m_person = nullptr;
    qint64 m_ryid = 0;
    qint64 m_serial = 0;
};

QString categoryName(int rclx)
{
    const CategoryDef *def = findCategory(rclx);
    return def ? def->menuCaption : QString::number(rclx);
}

Finding duplicateFinding(const ScopePerson &first, const Person &person, const QString &problem)
{
    Finding f;
    f.rclx = first.rclx;
    f.ryid = first.ryid;
    f.name = person.name;
    f.idCard = person.idCard;
    f.page = 0;
    f.pageCaption = QStringLiteral("A.基本情况");
    f.column = QStringLiteral("IDCARD");
    f.fieldCaption = QStringLiteral("身份证号/护照号/回乡证号");
    f.control = QStringLiteral("Edit_IDCARD");
    f.problem = problem;
    f.severity = Severity::Reminder;
    return f;
}

QString othersText(const QList<ScopePerson> &group)
{
    QStringList others;
    for (qsizetype i = 1; i < group.size(); ++i) {
        const ScopePerson &e = group.at(i);
        others
            << QStringLiteral("“%1”中的 %2（RYID %3，%4）").arg(categoryName(e.rclx), e.name).arg(e.ryid).arg(e.idCard);
    }
    return others.join(QStringLiteral("、"));
}

// Every group of two or more records that look like one person, listed once at its first
// record in the checked set, with the others named in the problem.
void findDuplicates(const QList<ScopePerson> &all, const QHash<qint64, Person> &checked, Tally *out)
{
    QHash<QString, QList<qsizetype>> byNumber;
    QHash<QPair<QString, QDate>, QList<qsizetype>> byNameAndBirth;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const ScopePerson &e = all.at(i);
        if (!e.idCard.isEmpty())
            byNumber[e.idCard.toUpper()].append(i);
        if (!e.name.isEmpty() && !isUnsetBirthDate(e.birth))
            byNameAndBirth[{e.name, e.birth}].append(i);
    }
    const auto report = [&](const QList<qsizetype> &records, const QString &what) {
        QList<ScopePerson> group;
        for (qsizetype i : records)
            group.append(all.at(i));
        const auto first =
            std::find_if(group.begin(), group.end(), [&](const ScopePerson &e) { return checked.contains(e.ryid); });
        if (first == group.end())
            return;
        std::rotate(group.begin(), first, first + 1);
        out->add(duplicateFinding(group.first(), checked.value(group.first().ryid), what.arg(othersText(group))));
    };
    // Only groups of two or more records can be duplicates; they are taken in the order of their
    // keys, so the same store gives the same list every time.
    const auto groups = [](const auto &byKey) {
        auto keys = byKey.keys();
        keys.removeIf([&](const auto &key) { return byKey.value(key).size() < 2; });
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    for (const QString &number : groups(byNumber)) {
        const QList<qsizetype> &records = byNumber.value(number);
        QSet<int> categories;
        for (qsizetype i : records)
            categories.insert(all.at(i).rclx);
        if (categories.size() > 1)
            report(records, QStringLiteral("可能重复：身份证号码与%1相同"));
    }
    for (const QPair<QString, QDate> &nameAndBirth : groups(byNameAndBirth)) {
        const QList<qsizetype> &records = byNameAndBirth.value(nameAndBirth);
        QSet<QString> numbers;
        for (qsizetype i : records)
            numbers.insert(all.at(i).idCard.toUpper());
        if (numbers.size() > 1)
            report(records, QStringLiteral("可能重复：姓名和出生日期与%1相同，身份证号码不同"));
    }
}

std::optional<QHash<qint64, Person>> checkedPersons(Store &store, const DataCheckRequest &request,
                                                    const QList<ScopePerson> &scope, QString *error)
{
    using Persons = DataCheckRequest::Persons;
    const QSet<qint64> listed(request.listed.cbegin(), request.listed.cend());
    QHash<qint64, Person> persons;
    const auto take = [&](const ScopePerson &p) { persons.insert(p.ryid, {p.rclx, p.idCard, p.name, p.birth}); };
    for (const ScopePerson &p : scope) {
        if (request.persons == Persons::All || (request.persons == Persons::Changed && p.changed) ||
            (request.persons == Persons::Listed && listed.contains(p.ryid)))
            take(p);
    }
    if (request.persons != Persons::Listed)
        return persons;
    // A listed person outside the account's categories is checked all the same.
    QList<qint64> outside;
    for (qint64 ryid : listed) {
        if (!persons.contains(ryid))
            outside.append(ryid);
    }
    const std::optional<QList<ScopePerson>> others = readPersonsByRyid(store, outside, error);
    if (!others)
        return std::nullopt;
    for (const ScopePerson &p : *others)
        take(p);
    return persons;
}

} // namespace

int readerThreads()
{
    return qBound(1, QThread::idealThreadCount() / 2, 4);
}

QString severityText(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("错误") : QStringLiteral("提醒");
}

QString findingsSummary(const DataCheckResult &result)
{
    return QStringLiteral("有 %1 人的数据有待核对（错误 %2，提醒 %3）")
        .arg(result.persons)
        .arg(result.errors)
        .arg(result.reminders);
}

DataCheckResult runDataCheck(const DataCheckRequest &request, DataCheckControl *control)
{
    DataCheckResult result;
    std::unique_ptr<Store> store = Store::open(request.dbPath, request.key, Store::Mode::ReadOnly, &result.error);
    if (!store)
        return result;
    const std::optional<QList<ScopePerson>> scope = readScopePersons(
        *store, request.categoryScope, request.persons == DataCheckRequest::Persons::Changed, &result.error);
    const std::optional<QHash<qint64, Person>> checked =
        scope ? checkedPersons(*store, request, *scope, &result.error) : std::nullopt;
    const std::optional<std::vector<CheckRead>> planned =
        checked ? plannedReads(*store, checked->size(), &result.error) : std::nullopt;
    if (!planned)
        return result;
    const QHash<qint64, Person> &persons = *checked;
    const std::vector<CheckRead> &reads = *planned;
    const bool probe = std::any_of(reads.cbegin(), reads.cend(), [](const CheckRead &r) { return !r.scan; });
    const QList<qint64> ids = probe ? persons.keys() : QList<qint64>();
    if (probe && !storeSelectedPersons(*store, ids)) {
        result.error = store->lastError();
        return result;
    }
    result.checkedPersons = int(persons.size());
    const Lists lists = readLists(*store);
    const PersonIndex index(persons);

    if (control) {
        control->total = int(reads.size()) + 1;
        control->done = 0;
    }
    std::atomic<int> budget = std::max(0, request.listLimit);
    std::vector<std::unique_ptr<Tally>> tallies;
    for (int t = 0; t < std::max(1, request.threads) + 1; ++t)
        tallies.push_back(std::make_unique<Tally>(budget));
    // The last list takes the duplicates.
    std::vector<QList<Finding>> kept(reads.size() + 1);
    std::atomic<int> next = 0;
    std::mutex failureMutex;
    QString failure;
    const auto work = [&](Store *own, Tally *tally) {
        std::unique_ptr<Store> opened;
        if (!own) {
            QString error;
            opened = Store::open(request.dbPath, request.key, Store::Mode::ReadOnly, &error);
            if (!opened || (probe && !storeSelectedPersons(*opened, ids))) {
                const std::lock_guard lock(failureMutex);
                failure = opened ? opened->lastError() : error;
                return;
            }
            own = opened.get();
        }
        TableCheck check(index, lists, request.today, *tally);
        for (int i; (i = next++) < int(reads.size());) {
            if (control && control->cancel)
                return;
            tally->kept = &kept.at(size_t(i));
            QString error;
            if (!check.run(*own, reads.at(size_t(i)), control, &error)) {
                const std::lock_guard lock(failureMutex);
                failure = error;
                return;
            }
            if (control)
                ++control->done;
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::max(1, request.threads); ++t)
        helpers.emplace_back(work, nullptr, tallies.at(size_t(t)).get());
    // The duplicates come first on this thread while the helpers open their connections and read.
    tallies.back()->kept = &kept.back();
    findDuplicates(*scope, persons, tallies.back().get());
    work(store.get(), tallies.front().get());
    for (std::thread &t : helpers)
        t.join();
    if (!failure.isEmpty()) {
        result.error = failure;
        return result;
    }
    if (control && control->cancel) {
        result.cancelled = true;
        return result;
    }
    for (QList<Finding> &list : kept)
        result.findings += std::exchange(list, {});
    QSet<qint64> withFindings;
    for (const std::unique_ptr<Tally> &tally : tallies) {
        withFindings.unite(tally->persons);
        result.errors += tally->errors;
        result.reminders += tally->reminders;
    }
    result.persons = int(withFindings.size());
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const Finding &a, const Finding &b) {
        return std::tie(a.rclx, a.ryid, a.page) < std::tie(b.rclx, b.ryid, b.page);
    });
    if (control)
        ++control->done;
    result.ok = true;
    return result;
}
