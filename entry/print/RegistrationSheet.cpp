/*
 * Turns one stored person into a RegistrationSheet of plain texts, ready for layout.
 * loadRegistrationSheet reads the person's main row, picks category and layout by the code in
 * RCLX, fills the basic table, then reads the page behind each tab and keeps the sections that
 * hold data. Most values pass through shownText into a ShownRow, which the builders ask by column
 * name; memo text goes around it. A store failure travels up as an empty optional and ends the
 * load, while a table or column unknown to the schema just yields blanks. Decoding the photo is a
 * separate, later step.
 */
#include "entry/print/RegistrationSheet.h"

#include "entry/BasicPanelGrid.h"
#include "entry/CategoryLayout.h"
#include "entry/DateField.h"
#include "store/InstallationPaths.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QFileInfo>
#include <QImageReader>

using namespace Qt::Literals::StringLiterals;

namespace {

// A stored value as the form shows it: dates as "yyyy-MM-dd", the zero date (never set) blank.
QString shownText(const QVariant &value, ColumnKind kind)
{
    if (value.isNull())
        return {};
    if (kind == ColumnKind::Date || kind == ColumnKind::DateTime) {
        const QDate date = storedDate(value);
        if (!date.isValid())
            return value.toString();
        return date == zeroDate() ? QString() : formatDate(date);
    }
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as 0.3, and 72.50 as
    // 72.5.
    if (kind == ColumnKind::Real)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString().trimmed();
}

// One stored row, column name (any letter case) to its shown text.
class ShownRow {
public:
    ShownRow() = default;
    // row must be a valid index into rows.rows. Upper-casing here and in text() makes the lookup
    // independent of letter case; a column that was not read gives an empty text.
    ShownRow(const RowSet &rows, int row)
    {
        for (int i = 0; i < rows.columns.size(); ++i)
            m_texts.insert(rows.columns.at(i).toUpper(), shownText(rows.rows.at(row).value(i), rows.kinds.value(i)));
    }
    QString text(const QString &column) const { return m_texts.value(column.toUpper()); }

private:
    QHash<QString, QString> m_texts;
};

QString captionText(const FieldDef &def)
{
    return def.note.isEmpty() ? def.label : def.label + QLatin1Char('\n') + def.note;
}

void addBasicCells(RegistrationSheet &sheet, const CategoryLayout &layout, const ShownRow &person)
{
    // Row 0 is laid by hand: the caption in column 0, the value across columns 1 to 3. These two
    // cells also guarantee that sheet.basic.last() below finds a cell.
    sheet.basic.append({SheetCell::Role::Caption, u"身份证号/护照号/回乡证号\n(按顺序择一填写)"_s, 0, 0, 1});
    sheet.basic.append({SheetCell::Role::Value, person.text(u"IDCARD"_s), 0, 1, 3});
    // placed.fields has to run parallel to layout.basicFields, since index i is used for both.
    const BasicPanelGrid placed = placeBasicFields(layout.basicFields);
    for (int i = 0; i < layout.basicFields.size(); ++i) {
        const FieldDef &def = layout.basicFields.at(i);
        const FieldPlacement &place = placed.fields.at(i);
        if (def.kind == FieldKind::Heading) {
            for (int h = 0; h < place.headings.size(); ++h) {
                const GridCell &cell = place.headings.at(h);
                sheet.basic.append(
                    {SheetCell::Role::Heading, def.items.value(h), cell.row, cell.column, cell.columnSpan});
            }
            continue;
        }
        const QString value = person.text(def.column);
        if (place.caption)
            sheet.basic.append(
                {SheetCell::Role::Caption, captionText(def), place.caption->row, place.caption->column, 1});
        if (place.cell) {
            sheet.basic.append(
                {SheetCell::Role::Value, value, place.cell->row, place.cell->column, place.cell->columnSpan});
        } else if (!value.isEmpty()) {
            // A control beside the previous one shares its box, as the postcode beside the address.
            QString &shared = sheet.basic.last().text;
            // Joined with one space: "A" followed by "B" becomes "A B", while an empty box takes
            // the value without a leading space.
            shared = shared.isEmpty() ? value : shared + QLatin1Char(' ') + value;
        }
    }
    sheet.basicRows = placed.lastRow + 1;
}

// The rows of the person in one table, the listed columns only (those the table has).
std::optional<RowSet> readPage(Store &store, const QString &table, const QStringList &columns, qint64 personId)
{
    // Table and column names cannot be bound as parameters, so they are taken from the schema and
    // quoted; the person's id is bound. An empty RowSet means there is nothing to show, nullopt
    // that the query failed, and readSection relies on that difference.
    const TableDef *def = schemaTable(table);
    if (!def)
        return RowSet{};
    QStringList names;
    for (const QString &column : columns)
        if (const ColumnDef *known = def->column(column))
            names.append(quotedIdentifier(known->name));
    if (names.isEmpty())
        return RowSet{};
    return store.query(u"select %1 from %2 where RYID = ?"_s.arg(names.join(u", "_s), quotedIdentifier(def->name)),
                       {personId});
}

bool hasText(const QStringList &texts)
{
    for (const QString &text : texts)
        if (!text.isEmpty())
            return true;
    return false;
}

// tab.kind decides which columns are read and how the rows are folded: a grid keeps every row with
// text, the other two kinds stop after the first row.
std::optional<SheetSection> readSection(Store &store, const CategoryTab &tab, const PageDef &page, qint64 personId)
{
    SheetSection section;
    section.caption = tab.caption;
    section.kind = tab.kind;
    QStringList columns;
    switch (tab.kind) {
    case TabKind::Grid:
        for (const GridColumn &column : page.columns)
            if (!column.hidden) {
                // Field and title are appended together, so the text at index i of a row belongs
                // under titles[i]; hidden columns get neither.
                columns.append(column.field);
                section.titles.append(column.title);
            }
        break;
    case TabKind::SingleRow:
        for (const FieldDef &field : page.fields)
            columns.append(field.column);
        break;
    case TabKind::Memo:
        columns.append(u"CONTENT"_s);
        break;
    }
    const auto rows = readPage(store, page.table.isEmpty() ? tab.table : page.table, columns, personId);
    if (!rows)
        return std::nullopt;
    for (int r = 0; r < rows->rows.size(); ++r) {
        const ShownRow row(*rows, r);
        if (tab.kind == TabKind::Grid) {
            QStringList texts;
            for (const QString &column : columns)
                texts.append(row.text(column));
            // A row whose visible columns are all blank would print as an empty line, so it is
            // dropped.
            if (hasText(texts))
                section.rows.append(texts);
        } else if (tab.kind == TabKind::Memo) {
            // The page shows one record; its text keeps the operator's line breaks.
            section.memo = rows->rows.at(r).value(0).toString().trimmed();
            break;
        } else {
            for (const FieldDef &field : page.fields) {
                const QString value = row.text(field.column);
                // The first field opens a pair even when marked besidePrevious, as there is no
                // earlier pair to join.
                if (field.besidePrevious && !section.pairs.isEmpty()) {
                    if (!value.isEmpty()) {
                        QString &shared = section.pairs.last()[1];
                        shared = shared.isEmpty() ? value : shared + QLatin1Char(' ') + value;
                    }
                    continue;
                }
                section.pairs.append({captionText(field), value});
            }
            break;
        }
    }
    return section;
}

bool isEmpty(const SheetSection &section)
{
    switch (section.kind) {
    case TabKind::Grid:
        return section.rows.isEmpty();
    case TabKind::Memo:
        return section.memo.isEmpty();
    case TabKind::SingleRow:
        // Captions are there even when nothing was entered, so the values alone decide.
        for (const QStringList &pair : section.pairs)
            if (!pair.value(1).isEmpty())
                return false;
        return true;
    }
    return true;
}

} // namespace

std::optional<RegistrationSheet> loadRegistrationSheet(Store &store, const QString &appDir, qint64 personId,
                                                       QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto found = store.query(u"select * from t_jbqk where RYID = ?"_s, {personId});
    if (!found)
        return fail(store.lastError());
    if (found->rows.isEmpty())
        return fail(u"人员编号 %1 不在数据库中。"_s.arg(personId));
    const ShownRow person(*found, 0);
    // A blank or non-numeric code becomes 0, which then has to pass both lookups like any other
    // code.
    const int code = person.text(u"RCLX"_s).toInt();
    const CategoryDef *def = findCategory(code);
    const CategoryLayout *layout = findLayout(code);
    if (!def || !layout)
        return fail(u"人员编号 %1 的人才类别 %2 没有登记表。"_s.arg(personId).arg(code));

    RegistrationSheet sheet;
    sheet.title = def->menuHint;
    addBasicCells(sheet, *layout, person);
    const QString photo = person.text(u"ZPWJ"_s);
    if (!photo.isEmpty())
        sheet.photoFile = resolvePhotoPath(appDir, photo);
    for (int i = 0; i < def->tabs.size(); ++i) {
        // Tabs and layout pages are matched by index; a tab without a page gets a default PageDef.
        const auto section = readSection(store, def->tabs.at(i), layout->pages.value(i), personId);
        if (!section)
            return fail(store.lastError());
        if (!isEmpty(*section))
            sheet.sections.append(*section);
    }
    return sheet;
}

void decodeSheetPhoto(RegistrationSheet &sheet)
{
    // A missing file is no error: photo then stays null on a freshly loaded sheet, and a file that
    // cannot be decoded gives a null image too.
    if (sheet.photoFile.isEmpty() || !QFileInfo(sheet.photoFile).isFile())
        return;
    QImageReader reader(sheet.photoFile);
    sheet.photo = reader.read();
}
