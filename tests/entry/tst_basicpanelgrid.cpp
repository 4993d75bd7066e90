#include "entry/BasicPanelGrid.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fields in a short notation, one token each: "f" a control with its caption, "b" a control
// beside the previous one, "h<columns>x<rows>" a heading of that many columns over that many
// strips.
QList<FieldDef> fieldsOf(const QString &tokens)
{
    QList<FieldDef> fields;
    for (const QString &token : tokens.split(u' ', Qt::SkipEmptyParts)) {
        FieldDef def = textField(u"标题"_s, u"Edit_"_s + token, token, 0);
        if (token == u"b"_s) {
            def = def.beside();
        } else if (token.startsWith(u'h')) {
            const QStringList size = token.mid(1).split(u'x');
            QStringList captions;
            for (int i = 0; i < size.at(0).toInt(); ++i)
                captions.append(QString::number(i));
            def = headingRow(captions, size.at(1).toInt());
        }
        fields.append(def);
    }
    return fields;
}

// "row,column" with "+span" when wider than one column.
QString cellText(const GridCell &cell)
{
    QString text = u"%1,%2"_s.arg(cell.row).arg(cell.column);
    if (cell.columnSpan != 1)
        text += u"+%1"_s.arg(cell.columnSpan);
    return text;
}

// Per field: "[c c …]" for a heading's captions, "caption>cell", ">cell" for a cell without a
// caption, "=" for a control that joins the cell before it.
QString placementText(const BasicPanelGrid &grid)
{
    QStringList out;
    for (const FieldPlacement &field : grid.fields) {
        if (!field.headings.isEmpty()) {
            QStringList cells;
            for (const GridCell &cell : field.headings)
                cells.append(cellText(cell));
            out.append(u"["_s + cells.join(u' ') + u"]"_s);
        } else if (!field.cell) {
            out.append(u"="_s);
        } else {
            out.append((field.caption ? cellText(*field.caption) : QString()) + u">"_s + cellText(*field.cell));
        }
    }
    return out.join(u' ');
}

} // namespace

class TestBasicPanelGrid : public QObject {
    Q_OBJECT
private slots:
    void placesFields_data();
    void placesFields();
};

void TestBasicPanelGrid::placesFields_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("placed");
    QTest::addColumn<int>("lastRow");

    QTest::newRow("two to a strip") << u"f f f"_s << u"1,0>1,1 1,2>1,3 2,0>2,1"_s << 2;
    QTest::newRow("beside joins the cell") << u"f b f b b"_s << u"1,0>1,1 = 1,2>1,3 = ="_s << 1;
    QTest::newRow("beside with nothing before") << u"b f"_s << u"1,0>1,1 1,2>1,3"_s << 1;
    // A heading opens a strip of its own; each headed strip holds one control per heading
    // column, the last reaching to the photo.
    QTest::newRow("headed strips") << u"f h3x2 f b b f b f f"_s
                                   << u"1,0>1,1 [2,0 2,1 2,2+2] 3,0>3,1 >3,2+2 = 4,0>4,1 >4,2+2 5,0>5,1 5,2>5,3"_s << 5;
    QTest::newRow("heading after a full strip")
        << u"f f h2x1 f b"_s << u"1,0>1,1 1,2>1,3 [2,0 2,1+3] 3,0>3,1+3 ="_s << 3;
    QTest::newRow("heading at the start") << u"h2x1 f f"_s << u"[1,0 1,1+3] 2,0>2,1+3 3,0>3,1"_s << 3;
    QTest::newRow("wide heading clipped") << u"h6x1 f b b b"_s << u"[1,0 1,1 1,2 1,3] 2,0>2,1 >2,2 >2,3 ="_s << 2;
    QTest::newRow("heading after heading") << u"h3x1 h2x1 f b"_s << u"[1,0 1,1 1,2+2] [2,0 2,1+3] 3,0>3,1+3 ="_s << 3;
    QTest::newRow("nothing") << QString() << QString() << 1;
}

void TestBasicPanelGrid::placesFields()
{
    QFETCH(QString, fields);
    QFETCH(QString, placed);
    QFETCH(int, lastRow);
    const BasicPanelGrid grid = placeBasicFields(fieldsOf(fields));
    QCOMPARE(placementText(grid), placed);
    QCOMPARE(grid.lastRow, lastRow);
}

QTEST_APPLESS_MAIN(TestBasicPanelGrid)
#include "tst_basicpanelgrid.moc"
