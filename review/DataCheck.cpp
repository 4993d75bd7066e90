/*
 * Checks the stored persons of a request for missing, wrong or doubtful values and tells for each
 * finding where in the form the value stands. runDataCheck puts the chosen persons into a temp
 * table, reads them and the allowed lists once, then lets several read-only connections draw
 * tables from one shared counter. Each connection runs a TableCheck over its tables and counts
 * into its own Tally; the tallies share only the atomic budget for listed findings. Once the
 * threads are joined, the search for duplicates runs on the first connection, and the tallies are
 * merged and sorted.
 */
#include "review/DataCheck.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryLayout.h"
#include "entry/ProvinceCity.h"
#include "export/SelectedPersons.h"
#include "review/CheckRules.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QHash>
#include <QMap>
#include <QSet>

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
struct Tally {
    explicit Tally(std::atomic<int> &budget) : budget(budget) {}
    // Shared by the tallies of all connections, hence atomic. The other members belong to one
    // thread at a time and need no lock.
    std::atomic<int> &budget;
    QList<Finding> kept;
    QSet<qint64> persons;
    qint64 errors = 0;
    qint64 reminders = 0;

    // Counts first and lists second, so the totals and the set of persons stay complete when the
    // list is full.
    void add(Finding &&f)
    {
        persons.insert(f.ryid);
        ++(f.severity == Severity::Error ? errors : reminders);
        // fetch_sub returns the value before the subtraction. With a limit of 2 the calls see 2,
        // 1, 0, -1: the first two findings are kept, later ones only counted. With several
        // threads, which findings get in depends on who comes first.
        if (budget.fetch_sub(1) > 0)
            kept.append(std::move(f));
    }
};

// What one connection needs to check one table.
class TableCheck {
public:
    // Keeps references, so the persons, the lists and the tally must outlive the object. The
    // members below change with each table and row; one object therefore serves one thread.
    TableCheck(const QHash<qint64, Person> &persons, const Lists &lists, const QDate &today, Tally &tally)
        : m_persons(persons)
        , m_lists(lists)
        , m_today(today)
        , m_tally(tally)
    {
    }

    // Reads the selected persons' rows of one table and applies the rules to each value. Returns
    // false with a text in error when the statement can't be prepared or a read fails. A stop also
    // returns true: the caller learns of it from control->cancel.
    bool run(Store &store, const QString &table, DataCheckControl *control, QString *error)
    {
        m_table = table;
        m_basic = table.compare(QLatin1String("t_jbqk"), Qt::CaseInsensitive) == 0;
        // The cached places are matched to column numbers, which mean something else in the next
        // table.
        m_byCategory.clear();
        Statement rows = store.prepare(QStringLiteral("select * from %1 where RYID in (select RYID from "
                                                      "temp.export_persons)")
                                           .arg(quotedIdentifier(table)));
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
            // The key is made once per column here, not once per row, since building strings for
            // each value would cost far more than the lookup.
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
        const QByteArray today = m_today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const int columns = int(m_columns.size());
        qint64 seen = 0;
        Statement::Step step;
        while ((step = rows.step()) == Statement::Step::Row) {
            // Looks at the stop flag once in 4096 rows: the low twelve bits of seen are zero at
            // 4096, 8192 and so on.
            if ((++seen & 4095) == 0 && control && control->cancel)
                return true;
            const auto person = m_persons.constFind(rows.integer(ryidColumn));
            // The temp table may name a person for whom t_jbqk gave no row; without one there is
            // neither a category nor a name to report.
            if (person == m_persons.cend())
                continue;
            // From here to the end of the row the members describe the current person. add() reads
            // them, so they must be set before the first rule runs, checkBasics() included.
            m_ryid = person.key();
            m_person = &person.value();
            m_serial = serialColumn >= 0 ? rows.integer(serialColumn) : 0;
            m_places = &placesOf(m_person->rclx);
            // Fetched anew for each row: a category met for the first time adds to m_byCategory,
            // which may move its entries and leave an older pointer dangling.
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
                    // Year, month and day stand in falling weight with fixed width, so comparing
                    // the first ten bytes compares the days. This cheap test spares most values
                    // the parsing in futureDateProblem(), which still has the last word: add()
                    // drops an empty answer.
                    if (value.size() >= 10 && value.first(10) > QByteArrayView(today))
                        add(i, futureDateProblem(value, m_today), Severity::Reminder);
                    // Both rules about a period are asked at its start column, so a wrong order is
                    // reported once, at the start, not again at the end. An open period, with NULL
                    // as its end, is only held against the birth date.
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
        // A column the table lacks, a NULL and mere blanks all come back as empty text. For a
        // lacking column add() then gets -1 and reports nothing.
        const auto text = [&](int i) { return i >= 0 && !rows.isNull(i) ? rows.text(i).trimmed() : QString(); };
        const int sex = columnIndex("XB");
        for (const auto &[column, label] : {std::pair{"XM", "姓名"}, std::pair{"XB", "性别"},
                                            std::pair{"IDCARD", "身份证号码"}}) {
            const int i = columnIndex(column);
            if (text(i).isEmpty())
                add(i, QStringLiteral("%1未填").arg(QString::fromUtf8(label)), Severity::Error);
        }
        const int birth = columnIndex("CSRQ");
        if (isUnsetBirthDate(m_person->birth))
            add(birth, QStringLiteral("出生日期未填"), Severity::Error);
        const int photo = columnIndex("ZPWJ");
        if (text(photo).isEmpty())
            add(photo, QStringLiteral("没有照片"), Severity::Reminder);
        // Called for an empty number too: identityProblem() leaves that case to the rule above, so
        // it isn't reported twice.
        add(columnIndex("IDCARD"), identityProblem(m_person->idCard, m_person->birth, text(sex)), Severity::Error);
        add(birth, ageProblem(m_person->birth, m_today), Severity::Reminder);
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

    // The one way from a rule to the tally. Rules hand over their answer unseen: an empty problem
    // or a column of -1 ends here. The place is sought in three steps: the column's own field,
    // then the page that shows the table, then page A for t_jbqk or page -1 with the table's name
    // as caption.
    void add(int column, const QString &problem, Severity severity)
    {
        if (problem.isEmpty() || column < 0)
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
            // Only a grid has several rows to tell apart; elsewhere the page and the person are
            // enough.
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
        m_tally.add(std::move(f));
    }

    const QHash<qint64, Person> &m_persons;
    const Lists &m_lists;
    QDate m_today;
    Tally &m_tally;
    QString m_table;
    bool m_basic = false;
    std::vector<Column> m_columns;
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

struct Entry {
    qint64 ryid;
    int rclx;
    QString idCard;
    QString name;
    QDate birth;
};

// first names the record the finding stands at, person the same record as read for the check. The
// place is written out because no TableCheck is at work here.
Finding duplicateFinding(const Entry &first, const Person &person, const QString &problem)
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

// Starts at 1: the record at the front is the one the finding stands at, so report() must have
// moved it there.
QString othersText(const QList<Entry> &group)
{
    QStringList others;
    for (qsizetype i = 1; i < group.size(); ++i) {
        const Entry &e = group.at(i);
        others << QStringLiteral("“%1”中的 %2（RYID %3，%4）").arg(categoryName(e.rclx), e.name).arg(e.ryid).arg(e.idCard);
    }
    return others.join(QStringLiteral("、"));
}

// Every group of two or more records that look like one person, listed once at its first
// record in the checked set, with the others named in the problem.
void findDuplicates(Store &store, const QString &scope, const QHash<qint64, Person> &checked, Tally *out)
{
    QList<Entry> all;
    // Takes off the brackets and splits the rest: "(1,3)" gives "1,3" and then the categories 1
    // and 3. All persons of the scope are read, not just the checked ones, so a changed person is
    // also compared with unchanged ones.
    for (const QString &code : scope.mid(1, scope.size() - 2).split(QLatin1Char(','))) {
        // The person list index holds these columns: the wide rows are not read.
        const int rclx = code.trimmed().toInt();
        Statement rows = store.prepare(QStringLiteral("select RYID, IDCARD, XM, CSRQ from t_jbqk where ") +
                                           categoryListCondition(),
                                       {rclx});
        while (rows.step() == Statement::Step::Row) {
            all.append({rows.integer(0), rclx, rows.text(1).trimmed(), rows.text(2).trimmed(),
                        storedDate(rows.utf8(3))});
        }
    }
    QMap<QString, QList<Entry>> byNumber;
    QMap<QPair<QString, QDate>, QList<Entry>> byNameAndBirth;
    for (const Entry &e : std::as_const(all)) {
        if (!e.idCard.isEmpty())
            byNumber[e.idCard.toUpper()].append(e);
        if (!e.name.isEmpty() && !isUnsetBirthDate(e.birth))
            byNameAndBirth[{e.name, e.birth}].append(e);
    }
    // Takes the group by value because it reorders it. The rotation brings the first checked
    // record to the front and keeps the others in order: with only c checked, a b c becomes c a b.
    // A group without a checked record is passed over.
    const auto report = [&](QList<Entry> group, const QString &what) {
        const auto first = std::find_if(group.begin(), group.end(), [&](const Entry &e) { return checked.contains(e.ryid); });
        if (first == group.end())
            return;
        std::rotate(group.begin(), first, first + 1);
        out->add(duplicateFinding(group.first(), checked.value(group.first().ryid), what.arg(othersText(group))));
    };
    for (const QList<Entry> &group : std::as_const(byNumber)) {
        QSet<int> categories;
        for (const Entry &e : group)
            categories.insert(e.rclx);
        // Only a number found in more than one category is reported here.
        if (categories.size() > 1)
            report(group, QStringLiteral("可能重复：身份证号码与%1相同"));
    }
    for (const QList<Entry> &group : std::as_const(byNameAndBirth)) {
        QSet<QString> numbers;
        for (const Entry &e : group)
            numbers.insert(e.idCard.toUpper());
        // Two records with the same number make one entry in the set and are left to the rule
        // above. Upper case keeps a final x and X from counting as two numbers.
        if (numbers.size() > 1)
            report(group, QStringLiteral("可能重复：姓名和出生日期与%1相同，身份证号码不同"));
    }
}

// Gives the ids to check, or nullopt when the query fails, whose text the caller then takes from
// the store. The category scope goes into the SQL as it stands, so it must be a bracketed list of
// numbers.
std::optional<QList<qint64>> checkedPersons(Store &store, const DataCheckRequest &request)
{
    if (request.persons == DataCheckRequest::Persons::Listed)
        return request.listed;
    QString sql = QStringLiteral("select RYID from t_jbqk where rclx in ") + request.categoryScope;
    if (request.persons == DataCheckRequest::Persons::Changed)
        sql += QStringLiteral(" and RYID in (select KeyV from chgrecord)");
    Statement rows = store.prepare(sql + QStringLiteral(" order by RYID"));
    if (!rows.isValid())
        return std::nullopt;
    QList<qint64> ids;
    Statement::Step step;
    while ((step = rows.step()) == Statement::Step::Row)
        ids.append(rows.integer(0));
    if (step == Statement::Step::Error)
        return std::nullopt;
    return ids;
}

} // namespace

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
    const std::optional<QList<qint64>> ids = checkedPersons(*store, request);
    if (!ids || !storeSelectedPersons(*store, *ids)) {
        result.error = store->lastError();
        return result;
    }
    QHash<qint64, Person> persons;
    persons.reserve(ids->size());
    Statement rows = store->prepare(QStringLiteral("select RYID, RCLX, IDCARD, XM, CSRQ from t_jbqk where RYID in "
                                                   "(select RYID from temp.export_persons)"));
    while (rows.step() == Statement::Step::Row) {
        persons.insert(rows.integer(0), {int(rows.integer(1)), rows.text(2).trimmed(), rows.text(3).trimmed(),
                                         storedDate(rows.utf8(4))});
    }
    // Counts the rows found, not the ids asked for, so a listed id without a record isn't counted.
    result.checkedPersons = int(persons.size());
    const Lists lists = readLists(*store);

    QStringList tables{QStringLiteral("t_jbqk")};
    tables += subRecordTableNames();
    if (control) {
        // One step per table and one more for the search for duplicates, which is ticked off at
        // the very end.
        control->total = int(tables.size()) + 1;
        control->done = 0;
    }
    std::atomic<int> budget = std::max(0, request.listLimit);
    std::vector<std::unique_ptr<Tally>> tallies;
    // One tally per connection and one for the duplicates. With 4 threads there are 5: 0 for the
    // calling thread, 1 to 3 for the helpers, 4 for the duplicates.
    for (int t = 0; t < std::max(1, request.threads) + 1; ++t)
        tallies.push_back(std::make_unique<Tally>(budget));
    std::atomic<int> next = 0;
    std::mutex failureMutex;
    QString failure;
    // The body of each connection. The calling thread passes the store it already has; a helper
    // passes nullptr and opens its own, then fills the temp table again, as a temp table is seen
    // only by the connection that made it.
    const auto work = [&](Store *own, Tally *tally) {
        std::unique_ptr<Store> opened;
        if (!own) {
            QString error;
            opened = Store::open(request.dbPath, request.key, Store::Mode::ReadOnly, &error);
            if (!opened || !storeSelectedPersons(*opened, *ids)) {
                const std::lock_guard lock(failureMutex);
                failure = opened ? opened->lastError() : error;
                return;
            }
            own = opened.get();
        }
        TableCheck check(persons, lists, request.today, *tally);
        // The atomic counter hands each table to exactly one connection; whoever is done early
        // takes the next, so one large table doesn't hold up the rest.
        for (int i; (i = next++) < int(tables.size());) {
            if (control && control->cancel)
                return;
            QString error;
            if (!check.run(*own, tables.at(i), control, &error)) {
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
    // The calling thread works too, so 4 threads means 3 helpers. The joins must come before
    // anything reads failure or the tallies, which the helpers write.
    work(store.get(), tallies.front().get());
    for (std::thread &t : helpers)
        t.join();
    if (!failure.isEmpty()) {
        result.error = failure;
        return result;
    }
    // The last look at the stop flag: a stop asked for during the search for duplicates no longer
    // changes the result.
    if (control && control->cancel) {
        result.cancelled = true;
        return result;
    }
    findDuplicates(*store, request.categoryScope, persons, tallies.back().get());
    QSet<qint64> withFindings;
    for (const std::unique_ptr<Tally> &tally : tallies) {
        result.findings += std::exchange(tally->kept, {});
        withFindings.unite(tally->persons);
        result.errors += tally->errors;
        result.reminders += tally->reminders;
    }
    result.persons = int(withFindings.size());
    // Stable, so findings on one page of one person keep the order of the rules, with duplicates
    // after the other findings of page A, as their tally is merged last.
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const Finding &a, const Finding &b) {
        return std::tie(a.rclx, a.ryid, a.page) < std::tie(b.rclx, b.ryid, b.page);
    });
    if (control)
        ++control->done;
    result.ok = true;
    return result;
}
