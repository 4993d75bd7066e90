#pragma once

#include "entry/CategoryLayout.h"

#include <QList>

#include <optional>

// Where the fields of page A go in its grid: two captioned controls to a strip, the photo in
// the column after them, and headed strips that put one control under each heading.
// Row 0 holds the identity number; the fields start on row 1.

// Controls side by side in a plain strip, each with its caption column before it.
inline constexpr int BasicFieldsPerRow = 2;
// The grid column of the photo, right of the last control column.
inline constexpr int BasicPhotoColumn = BasicFieldsPerRow * 2;

struct GridCell {
    int row = 0;
    int column = 0;
    int columnSpan = 1;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// The place of one field. A heading has its captions; a control has its cell and, when it
// opens a strip position of its own, its caption; a control with neither joins the cell
// of the control before it.
struct FieldPlacement {
    QList<GridCell> headings;
    std::optional<GridCell> caption;
    std::optional<GridCell> cell;
};

struct BasicPanelGrid {
    QList<FieldPlacement> fields; // one per field, in order
    int lastRow = 0;              // the last strip in use
};

BasicPanelGrid placeBasicFields(const QList<FieldDef> &fields);
