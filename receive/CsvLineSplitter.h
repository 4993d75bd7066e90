#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// What the package writer can put into a field of a column of a given kind. Text is written
// quoted with its inner quotes and commas unchanged, so a line may hold more commas than
// fields; the forms below are what keeps a split honest.
enum class FieldForm {
    Text,    // empty, or '"' + text + '"' where the text neither starts nor ends with a byte <= 32
    Date,    // empty, or "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" in quotes
    Integer, // empty, or [-]digits
    Real,    // empty, or a number as %g writes it
    Any      // any of the above
};

// A column as the sender's schema describes it. The form is certain; the width and the list of
// values only decide between splits that the forms leave open, since a sender's data may
// exceed them (a value typed before a dictionary entry was renamed).
struct FieldRule {
    FieldForm form = FieldForm::Any;
    int maxGbkBytes = 0;                            // of a text; 0 for no limit
    std::shared_ptr<const QSet<QByteArray>> values; // UTF-8 texts the column takes; null for any
};

// One field of a split line: null for an empty field, else the text without its quotes.
struct CsvField {
    QByteArrayView value;
    bool isNull = true;
};

struct CsvSplit {
    enum class Status {
        Ok,        // exactly one split; fields holds one entry per form
        Ambiguous, // more than one split fits the writer's rules
        NoSplit,   // no split fits (too few or too many fields, a field of the wrong form)
        BadBytes   // not UTF-8, or a NUL or a bare line feed inside the line
    };
    Status status = Status::NoSplit;
    QList<CsvField> fields;
    QString reason; // for the rejected line, empty when Ok
};

// Splits one line (without its CR LF) into rules.size() fields by the writer's rules. Where
// the forms allow several splits, the widths and then the value lists choose, when they
// leave exactly one. Never guesses: a line that admits no split or more than one is refused
// with the reason. The fields point into line. Time is linear in the line's length.
CsvSplit splitCsvLine(QByteArrayView line, const QList<FieldRule> &rules);
CsvSplit splitCsvLine(QByteArrayView line, const QList<FieldForm> &forms);

// The value that field takes in every split of line that the forms (and the widths, where they
// leave any) allow; std::nullopt when the line admits none or the splits disagree. Lets a
// refused line still name its person.
std::optional<QByteArray> settledField(QByteArrayView line, const QList<FieldRule> &rules, int field);
