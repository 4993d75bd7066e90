#include "entry/BasicPanelGrid.h"

namespace {

// Walks the fields strip by strip. A headed strip is a strip to itself whose controls stand
// in the heading's columns, the last one reaching to the photo.
class Placer {
public:
    FieldPlacement place(const FieldDef &def)
    {
        if (def.kind == FieldKind::Heading)
            return heading(def);
        if (def.besidePrevious && m_headedColumn > 0 && m_headedColumn < m_headingColumns)
            return underNextHeading();
        if (def.besidePrevious && m_cellOpen)
            return {};
        return captioned();
    }
    int lastRow() const { return m_row; }

private:
    int headedSpan(int column) const { return column == m_headingColumns - 1 ? BasicPhotoColumn - column : 1; }

    FieldPlacement heading(const FieldDef &def)
    {
        FieldPlacement placement;
        if (m_slot > 0)
            ++m_row;
        m_headingColumns = int(qMin<qsizetype>(def.items.size(), BasicPhotoColumn));
        for (int i = 0; i < m_headingColumns; ++i)
            placement.headings.append({m_row, i, headedSpan(i)});
        ++m_row;
        m_slot = 0;
        m_cellOpen = false;
        m_headedLeft = def.headedRows;
        m_headedColumn = 0;
        return placement;
    }

    FieldPlacement underNextHeading()
    {
        FieldPlacement placement;
        placement.cell = GridCell{m_row, m_headedColumn, headedSpan(m_headedColumn)};
        ++m_headedColumn;
        m_cellOpen = true;
        return placement;
    }

    FieldPlacement captioned()
    {
        FieldPlacement placement;
        m_headedColumn = 0;
        if (m_slot == BasicFieldsPerRow || (m_headedLeft > 0 && m_slot > 0)) {
            m_slot = 0;
            ++m_row;
        }
        placement.caption = GridCell{m_row, m_slot * 2, 1};
        if (m_headedLeft > 0) {
            --m_headedLeft;
            placement.cell = GridCell{m_row, 1, headedSpan(1)};
            m_headedColumn = 2;
            m_slot = BasicFieldsPerRow;
        } else {
            placement.cell = GridCell{m_row, m_slot * 2 + 1, 1};
            ++m_slot;
        }
        m_cellOpen = true;
        return placement;
    }

    int m_row = 1;
    int m_slot = 0;           // captioned controls already in the current plain strip
    bool m_cellOpen = false;  // a control's cell that the next one may join
    int m_headedLeft = 0;     // headed strips still to come under the last heading
    int m_headingColumns = 0; // columns of the last heading
    int m_headedColumn = 0;   // next column of the headed strip being filled; 0 outside one
};

} // namespace

BasicPanelGrid placeBasicFields(const QList<FieldDef> &fields)
{
    Placer placer;
    BasicPanelGrid grid;
    for (const FieldDef &def : fields)
        grid.fields.append(placer.place(def));
    grid.lastRow = placer.lastRow();
    return grid;
}
