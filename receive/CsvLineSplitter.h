#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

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

// Splits one line (without its CR LF) into forms.size() fields by the writer's rules. Never
// guesses: a line that admits no split or more than one is refused with the reason.
// The fields point into line.
CsvSplit splitCsvLine(QByteArrayView line, const QList<FieldForm> &forms);
