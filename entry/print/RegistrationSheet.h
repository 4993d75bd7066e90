#pragma once

#include "entry/CategoryCatalogue.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;

// One cell of the basic table, in the grid of the form's page A: columns 0-3 hold captions and
// values, the photo stands right of them. Row 0 is the identity number.
struct SheetCell {
    enum class Role { Caption, Value, Heading };
    Role role = Role::Value;
    QString text;
    int row = 0;
    int column = 0;
    int columnSpan = 1;
};

// A page of the form after page A, with what it holds for the person.
struct SheetSection {
    QString caption; // the tab caption
    TabKind kind = TabKind::Grid;
    QStringList titles;       // grid: the visible column titles
    QList<QStringList> rows;  // grid: one list of texts per row, in the columns of titles
    QList<QStringList> pairs; // single-row page: caption and value of each box
    QString memo;
};

// What the paper shows of one stored person, as texts: laid out and painted elsewhere.
struct RegistrationSheet {
    QString title; // the catalogue's "...信息表"
    QList<SheetCell> basic;
    int basicRows = 0;            // rows 0 .. basicRows - 1 of the basic table
    QString photoFile;            // the stored photo's file; empty when the person has none
    QImage photo;                 // from photoFile by decodeSheetPhoto; null when missing or not a picture
    QList<SheetSection> sections; // pages with data, in tab order
};

// Reads the person of RYID personId with every page of its category, all but decoding the photo;
// nothing (and *error) when the person is not stored or the store cannot be read.
std::optional<RegistrationSheet> loadRegistrationSheet(Store &store, const QString &appDir, qint64 personId,
                                                       QString *error = nullptr);

// Decodes the photo file into photo; needs no store, so it can run on another thread.
void decodeSheetPhoto(RegistrationSheet &sheet);
