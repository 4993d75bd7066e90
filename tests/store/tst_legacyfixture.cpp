// The Access fixture as mdbtools' own programs and libmdb read it: they are the independent
// readers, so what they see is what a conversion may rely on.

#include "store/DeploymentSettings.h"
#include "store/Schema.h"
#include "store/Scrambler.h"
#include "store/SeedData.h"
#include "tests/support/JetWriter.h"
#include "tests/support/LegacyDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

extern "C" {
#include <mdbtools.h>
}

using namespace Qt::Literals::StringLiterals;

// QTest::addColumn and QFETCH carry a Column through Qt's metatype system;
// refusesWhatJetCannotHold and its data slot do both with this type.
Q_DECLARE_METATYPE(JetWriter::Column)

namespace {

// Passed to mdb-export as both -D and -T, so date and date/time columns come out in one layout.
// exported() builds the same layout with Qt's own pattern letters, so the two must change
// together.
const QString kDateFormat = u"%Y-%m-%d %H:%M:%S"_s;

// Gives the program's whole standard output, or an empty string and a warning if it cannot start,
// runs over 60 seconds, crashes or exits non-zero. Callers get no other sign of failure: their
// comparison or isEmpty() check has to fail on the empty string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// mdb-export's CSV: a quoted field is text (quotes doubled, line breaks kept), an unquoted
// empty field is NULL.
QList<QVariantList> parseCsv(const QString &text)
{
    QList<QVariantList> rows;
    QVariantList fields;
    qsizetype i = 0;
    while (i < text.size()) {
        QVariant field;
        if (text.at(i) == u'"') {
            QString value;
            // Starts behind the opening quote. Commas and newlines met here belong to the value;
            // only a quote not followed by another ends it, and i is then left on the delimiter
            // that the code below expects.
            for (++i; i < text.size(); ++i) {
                if (text.at(i) == u'"') {
                    if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                        value += u'"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    value += text.at(i);
                }
            }
            field = value;
        } else {
            const qsizetype start = i;
            while (i < text.size() && text.at(i) != u',' && text.at(i) != u'\n')
                ++i;
            // Nothing between two delimiters leaves the QVariant invalid. A quoted empty field
            // takes the other branch and holds an empty string, so isNull() can tell the two
            // apart.
            if (i > start)
                field = text.mid(start, i - start);
        }
        fields.append(field);
        // The end of the text closes a row just as a newline does, so a last line without one is
        // kept. A newline at the very end adds no extra empty row, because the loop stops there.
        if (i >= text.size() || text.at(i) == u'\n') {
            rows.append(fields);
            fields.clear();
        }
        ++i;
    }
    return rows;
}

// A stored value as mdb-export writes it with kDateFormat.
QVariant exported(JetWriter::Type type, const QVariant &value)
{
    // Must follow the column's type rather than the value's: a null value in a Boolean column is
    // expected as "0", while in the other types it is expected as NULL.
    switch (type) {
    case JetWriter::Type::Boolean:
        return value.toBool() ? u"1"_s : u"0"_s;
    case JetWriter::Type::Long:
        return value.isNull() ? QVariant() : QVariant(QString::number(value.toLongLong()));
    case JetWriter::Type::DateTime:
        if (value.isNull())
            return {};
        // A date-only value still gets a time part, because kDateFormat prints one for every date
        // column: 15 June 2009 is expected as "2009-06-15 00:00:00".
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(u"yyyy-MM-dd 00:00:00"_s);
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    default:
        // mdb-export writes empty text as it writes NULL; the row tells them apart (below).
        return value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
    }
}

// The wording mdb-schema prints behind a column's name. Text shows the column's own length, while
// a memo shows the same fixed words whatever its length field holds. A type without a case gives
// an empty string, which makes schemaDeclaresEveryColumn fail until the type is added here.
QString schemaType(const JetWriter::Column &column)
{
    switch (column.type) {
    case JetWriter::Type::Text:
        return u"Text (%1)"_s.arg(column.length);
    case JetWriter::Type::Memo:
        return u"Memo/Hyperlink (255)"_s;
    case JetWriter::Type::Long:
        return u"Long Integer"_s;
    case JetWriter::Type::DateTime:
        return u"DateTime"_s;
    case JetWriter::Type::Boolean:
        return u"Boolean NOT NULL"_s;
    default:
        return {};
    }
}

// Reads little-endian 16-bit units up to the first zero unit or the end; a single byte left over
// is ignored. The bytes 4F 00 66 00 00 00 give "Of".
QString ucs2Until0(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // Without the quint8 casts a byte of 0x80 or more would be sign-extended where char is
        // signed, and its one bits would overwrite the other half of the unit.
        const char16_t c = char16_t(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8);
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

} // namespace

// Qt Test runs initTestCase first and skips the other slots if it fails. It writes the fixture
// once, and m_tables, the data it was written from, is what the reading slots compare against. The
// last two tests write files of their own into m_dir instead.
class TestLegacyFixture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(u"LocalRes.dll"_s);
        m_settings.DatabasePassword = u"Office_Key_07"_s;
        m_settings.AdminInitialPassword = u"admin2009ab"_s;
        m_settings.AccountOffsetPair = {3, 7};
        m_tables = legacyFixture(m_settings);
        QString error;
        QVERIFY2(writeLegacyDatabase(m_file, m_settings.DatabasePassword, m_tables, &error), qPrintable(error));
        QCOMPARE(QFile::permissions(m_file) & 0077, QFileDevice::Permissions());
    }

    void readersListEveryTable()
    {
        QCOMPARE(run(u"mdb-ver"_s, {m_file}).trimmed(), u"JET4"_s);
        QStringList expected;
        for (const TableDef &table : schemaTables())
            expected << table.name;
        // With -1 each name stands on its own line. The lists are compared whole, so a table that
        // is missing, extra or out of the order of schemaTables() fails here.
        QCOMPARE(run(u"mdb-tables"_s, {u"-1"_s, m_file}).split(u'\n', Qt::SkipEmptyParts), expected);
    }

    // t_jbqk's definition spans two pages; every column must still come out in order.
    void schemaDeclaresEveryColumn()
    {
        const QString schema = run(u"mdb-schema"_s, {m_file});
        for (const TableDef &table : schemaTables()) {
            const qsizetype start = schema.indexOf(u"CREATE TABLE [%1]"_s.arg(table.name));
            QVERIFY2(start >= 0, qPrintable(table.name));
            // Cuts out a single CREATE TABLE statement, so that the global match below cannot pick
            // up columns of the next table.
            const QString body = schema.mid(start, schema.indexOf(u");"_s, start) - start);
            // Matches one column line: the name in brackets, then the type up to an optional
            // comma. The lazy second group leaves comma and padding outside, so "[XM]  Text (10),"
            // becomes "XM Text (10)". The CREATE TABLE line does not begin with a bracket and is
            // passed over.
            static const QRegularExpression line(u"^\\s*\\[([^\\]]+)\\]\\s+(.*?),?\\s*$"_s,
                                                 QRegularExpression::MultilineOption);
            QStringList declared;
            for (auto match = line.globalMatch(body); match.hasNext();) {
                const auto m = match.next();
                declared << m.captured(1) + u' ' + m.captured(2);
            }
            QStringList expected;
            for (const JetWriter::Column &column : legacyColumns(table))
                expected << column.name + u' ' + schemaType(column);
            QCOMPARE(declared, expected);
        }
    }

    void exportGivesEveryLiveRow()
    {
        int rowsSeen = 0;
        int deletedRows = 0;
        for (const LegacyTable &table : m_tables) {
            const QList<JetWriter::Column> columns = legacyColumns(*schemaTable(table.name));
            const QList<QVariantList> exportedRows =
                parseCsv(run(u"mdb-export"_s, {u"-D"_s, kDateFormat, u"-T"_s, kDateFormat, m_file, table.name}));
            // Even a table without rows exports its header line, so an empty result means that
            // mdb-export failed.
            QVERIFY2(!exportedRows.isEmpty(), qPrintable(table.name));
            // The first exported row holds the column names, hence the minus one here and the r +
            // 1 below. The sizes must agree before the loops index into both lists.
            QCOMPARE(exportedRows.size() - 1, table.rows.size());
            for (qsizetype r = 0; r < table.rows.size(); ++r) {
                for (qsizetype c = 0; c < columns.size(); ++c) {
                    const QVariant want = exported(columns.at(c).type, table.rows.at(r).at(c));
                    const QVariant got = exportedRows.at(r + 1).at(c);
                    // The null state is compared beside the value, so that a NULL and a present
                    // value can never pass as equal, whatever QVariant's comparison makes of them.
                    if (got != want || got.isNull() != want.isNull())
                        QFAIL(qPrintable(u"%1 row %2 %3: %4 instead of %5"_s.arg(
                            table.name, QString::number(r), columns.at(c).name,
                            got.isNull() ? u"NULL"_s : got.toString().left(80),
                            want.isNull() ? u"NULL"_s : want.toString().left(80))));
                }
            }
            QCOMPARE(run(u"mdb-count"_s, {m_file, table.name}).trimmed(), QString::number(table.rows.size()));
            rowsSeen += int(table.rows.size());
            // Deleted rows are listed apart from table.rows, so the row comparison above passes
            // only if the reader leaves them out.
            deletedRows += int(table.deleted.size());
        }
        // Guards the loops themselves: a fixture with few rows, or without the deleted ones, would
        // pass the comparisons while testing little.
        QVERIFY(rowsSeen > 30);
        QCOMPARE(deletedRows, 2);
    }

    // The rows must hold both of Jet's text forms and a memo on more than one long-value page,
    // or the comparison above proves less than it seems to.
    void fixtureHoldsWhatItPromises()
    {
        bool compressed = false;
        bool wideMixed = false;
        bool chainedMemo = false;
        for (const LegacyTable &table : m_tables) {
            const QList<JetWriter::Column> columns = legacyColumns(*schemaTable(table.name));
            for (const QVariantList &row : table.rows) {
                for (qsizetype c = 0; c < columns.size(); ++c) {
                    // Only values held as strings are looked at; numbers, dates and nulls have no
                    // text form to check.
                    if (row.at(c).typeId() != QMetaType::QString)
                        continue;
                    const QString text = row.at(c).toString();
                    const bool hasHan = text.contains(QRegularExpression(u"\\p{Han}"_s));
                    const bool hasLatin = text.contains(QRegularExpression(u"[A-Za-z]"_s));
                    const QByteArray stored = JetWriter::encodeText(text);
                    // At two bytes a character, 2048 characters make exactly 4096 bytes and do not
                    // count, while 2049 make 4098 and do.
                    if (columns.at(c).type == JetWriter::Type::Memo && text.size() * 2 > 4096)
                        chainedMemo = true;
                    // The prefix FF FE marks the compressed form. Only text mixing Han and Latin
                    // is counted, and it must turn up both with and without the prefix, so
                    // encodeText is seen to choose each form for such text.
                    if (hasHan && hasLatin) {
                        compressed = compressed || stored.startsWith("\xff\xfe");
                        wideMixed = wideMixed || !stored.startsWith("\xff\xfe");
                    }
                }
            }
        }
        QVERIFY(compressed);
        QVERIFY(wideMixed);
        QVERIFY(chainedMemo);
    }

    // libmdb takes off the header page's RC4 mask; the creation-date mask is the reader's.
    void passwordReadsBackThroughLibmdb()
    {
        MdbHandle *mdb = mdb_open(QFile::encodeName(m_file).constData(), MDB_NOFLAGS);
        QVERIFY(mdb);
        // Copies the header page's first bytes, which reach past the password field and the date
        // at 0x72. The copy and the key must be taken before mdb_close, which frees the handle
        // they are read from.
        const QByteArray page(reinterpret_cast<const char *>(mdb->pg_buf), 0x42 + 40 + 40);
        const quint32 key = mdb->f->db_key;
        mdb_close(mdb);
        QCOMPARE(key, 0u); // no page encryption
        double created = 0;
        // The offset 0x72 promises no alignment for a double, so the eight bytes are copied
        // instead of being read through a cast pointer.
        std::memcpy(&created, page.constData() + 0x72, sizeof created);
        QCOMPARE(created, JetWriter::dateValue(QDateTime(QDate(2009, 6, 15), QTime(9, 41, 27))));
        // The mask is the whole day number, without the time of day, its four bytes repeated along
        // the field. In Access's day count 15 June 2009 is 39979, or 0x9C2B, so the mask runs 2B
        // 9C 00 00 and every second character stays as it was.
        const qint32 days = qint32(std::floor(created));
        QByteArray password = page.mid(0x42, 40);
        for (int i = 0; i < password.size(); ++i)
            password[i] = char(password[i] ^ (days >> (8 * (i % 4))));
        // The 40 bytes hold up to 20 characters. The password has 13, and the zero unit behind
        // them ends the text.
        QCOMPARE(ucs2Until0(password), m_settings.DatabasePassword);

        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads the file directly, without libmdb, to show that the password is not stored in the
        // clear. The length 11 is given because the literal holds zero bytes, at which a plain C
        // string would end.
        const QByteArray raw = file.read(0x42 + 40);
        QVERIFY(!raw.contains(QByteArray("O\0f\0f\0i\0c\0e", 11)));
        // The raw field must differ from the one in libmdb's buffer; otherwise there was no page
        // mask, and the comparison above did not test it.
        QVERIFY(raw.mid(0x42, 40) != page.mid(0x42, 40));
    }

    // Empty text is a present value of no bytes, NULL a cleared bit of the row's null mask.
    void nullAndEmptyTextDifferInTheRow()
    {
        MdbHandle *mdb = mdb_open(QFile::encodeName(m_file).constData(), MDB_NOFLAGS);
        QVERIFY(mdb);
        QVERIFY(mdb_read_catalog(mdb, MDB_ANY));
        // A writable array, because the table name is passed as a non-const pointer.
        gchar name[] = "config";
        MdbTableDef *table = mdb_read_table_by_name(mdb, name, MDB_TABLE);
        QVERIFY(table);
        mdb_read_columns(table);
        mdb_rewind_table(table);
        QList<int> seen; // -1 NULL, else the byte length
        while (mdb_fetch_row(table)) {
            int start = 0;
            size_t length = 0;
            // mdb_fetch_row has already moved cur_row past the row it read, so the row just
            // fetched is one back.
            QCOMPARE(mdb_find_row(mdb, int(table->cur_row) - 1, &start, &length), 0);
            MdbField fields[2];
            // The upper bits of a row's offset are flags and are masked off to leave the position
            // in the page. The config table has two columns, which is why two fields suffice and 2
            // is the expected count.
            QCOMPARE(mdb_crack_row(table, start & 0x1fff, length, fields), 2);
            seen << (fields[1].is_null ? -1 : fields[1].siz);
        }
        mdb_free_tabledef(table);
        mdb_close(mdb);
        // Relies on config being the first table in m_tables. A length of 0 stands for empty text
        // and -1 for NULL, and the last check makes sure the fixture has both.
        QList<int> expected;
        for (const QVariantList &row : m_tables.at(0).rows)
            expected << (row.at(1).isNull() ? -1 : int(JetWriter::encodeText(row.at(1).toString()).size()));
        QCOMPARE(seen, expected);
        QVERIFY(expected.contains(-1) && expected.contains(0));
    }

    void refusesWhatJetCannotHold_data()
    {
        QTest::addColumn<JetWriter::Column>("column");
        QTest::addColumn<QVariant>("value");
        // Five characters for a column of four.
        QTest::newRow("text over its length")
            << JetWriter::Column{u"A"_s, JetWriter::Type::Text, 4} << QVariant(u"五个汉字啊"_s);
        // 2 to the power of 31 is 2147483648, one more than the largest signed 32-bit value.
        QTest::newRow("integer over 32 bits")
            << JetWriter::Column{u"A"_s, JetWriter::Type::Long} << QVariant(qint64(1) << 31);
        QTest::newRow("no integer") << JetWriter::Column{u"A"_s, JetWriter::Type::Long} << QVariant(u"12a"_s);
        QTest::newRow("no date") << JetWriter::Column{u"A"_s, JetWriter::Type::DateTime} << QVariant(u"2012-02-30"_s);
        // Each value fits its own column, so only the row as a whole is too large: 255 characters
        // at two bytes are 510 bytes, and nine such columns 4590, against a page of 4096.
        QTest::newRow("row over a page") << JetWriter::Column{u"A"_s, JetWriter::Type::Text, 255}
                                         << QVariant(QString(255, u'汉'));
    }

    void refusesWhatJetCannotHold()
    {
        QFETCH(JetWriter::Column, column);
        QFETCH(QVariant, value);
        const QString path = m_dir.filePath(u"refused.mdb"_s);
        JetWriter jet;
        QVERIFY(jet.open(path));
        // Nine wide text columns of 255 characters do not fit one 4 KB page.
        const QList<JetWriter::Column> columns(9, column);
        const int table = jet.addTable(u"t"_s, columns);
        QVERIFY(table >= 0);
        QVERIFY(!jet.addRow(table, QVariantList(columns.size(), value)));
        QVERIFY(!jet.errorString().isEmpty());
        // A refused row must fail the whole file: finish() may not succeed after it. The pattern
        // below has wildcards on both sides and takes in hidden files, so a leftover temporary
        // file with "refused" in its name would show as well.
        QVERIFY(!jet.finish());
        QCOMPARE(QDir(m_dir.path()).entryList({u"*refused*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Interleaved tables of a few hundred persons spread over more pages than an inline usage
    // map covers, so the readers go through the map pages as they will on an office's file.
    void generatorWritesWhatReadersCount()
    {
        const QString ini = m_dir.filePath(u"deployment.ini"_s);
        QFile settings(ini);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[deployment]\nDatabasePassword=Bench_Key_123\nAdminInitialPassword=bench2009ab\n"
                       "AccountOffsetPair=11,5\nZipOffsetPair=5,2\nPackageKey=xxcj.package_key.2026a\n");
        settings.close();
        // The environment variable must name the build folder. If it is unset the path is wrong,
        // run() returns an empty string and the check below fails.
        const QString generator = qEnvironmentVariable("XXCJ_BINARY_DIR") + u"/bench/legacy/xxcj_bench_legacy_gen"_s;
        const QString file = m_dir.filePath(u"bench.mdb"_s);
        constexpr int kPersons = 600;
        QVERIFY(!run(generator, {file, QString::number(kPersons), u"--settings"_s, ini}).isEmpty());

        // Started directly because run() turns every failure into an empty string, and here the
        // exit code itself matters: a second run on an existing file must end with 1.
        QProcess again;
        again.start(generator, {file, u"1"_s, u"--settings"_s, ini});
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitCode(), 1);

        QHash<QString, QList<QVariantList>> tables;
        for (const TableDef &table : schemaTables()) {
            const QList<QVariantList> rows = parseCsv(run(u"mdb-export"_s, {file, table.name}));
            QVERIFY2(!rows.isEmpty(), qPrintable(table.name));
            QCOMPARE(run(u"mdb-count"_s, {file, table.name}).trimmed(), QString::number(rows.size() - 1));
            // Drops the header line, so that sizes and positions below count data rows only.
            tables.insert(table.name, rows.mid(1));
        }
        QCOMPARE(tables.value(u"t_jbqk"_s).size(), kPersons);
        QCOMPARE(tables.value(u"chgrecord"_s).size(), kPersons);
        qsizetype subRows = 0;
        for (const QString &name : subRecordTableNames())
            subRows += tables.value(name).size();
        // For 600 persons the sum must lie between 15000 and 18600, both excluded. The total is
        // checked rather than each table, so how the rows spread over the tables is left open.
        QVERIFY(subRows > 25 * kPersons && subRows < 31 * kPersons);

        const int photo = int(schemaColumnNames(u"t_jbqk"_s).indexOf(u"ZPWJ"_s));
        int photos = 0;
        for (const QVariantList &person : tables.value(u"t_jbqk"_s)) {
            if (!person.at(photo).isNull()) {
                ++photos;
                QVERIFY2(person.at(photo).toString().startsWith(u"D:\\xxcj\\Photo\\"_s),
                         qPrintable(person.at(photo).toString()));
            }
        }
        // One person in ten has a photo path, which makes 60 here. The others must be NULL in that
        // column, since any present value is counted.
        QCOMPARE(photos, kPersons / 10);

        const auto deployment = DeploymentSettings::load(ini);
        QVERIFY(deployment);
        QStringList logins;
        for (const QVariantList &account : tables.value(u"yhxx"_s)) {
            logins << account.at(0).toString();
            // Column 1 is Passwd. Unscrambling it with the pair loaded from the same settings file
            // shows that the generator used those settings and not values of its own.
            QCOMPARE(UnscrambleText(account.at(1), deployment->AccountOffsetPair), deployment->AdminInitialPassword);
        }
        QCOMPARE(logins, (QStringList{u"admin"_s, u"bench"_s}));
        const auto dictionary = loadDictionarySeed(qEnvironmentVariable("XXCJ_SOURCE_DIR") + u"/data/dictionary.txt"_s);
        QVERIFY(dictionary);
        QCOMPARE(tables.value(u"jcxx"_s).size(), dictionary->size());
        QVERIFY(tables.value(u"config"_s).contains(QVariantList{u"人员编号"_s, QString::number(kPersons)}));
    }

private:
    // The folder and everything in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_file;
    DeploymentSettings m_settings;
    QList<LegacyTable> m_tables;
};

QTEST_GUILESS_MAIN(TestLegacyFixture)
#include "tst_legacyfixture.moc"
