#include "entry/print/PrintSheets.h"

#include "entry/DateField.h"
#include "entry/print/PdfTextMap.h"
#include "entry/print/RegistrationSheet.h"
#include "store/FileHelpers.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>

#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent>

#include <array>
#include <climits>
#include <deque>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Song-style first, as the forms' 宋体; the package brings the Noto fonts.
const QStringList &sheetFamilies()
{
    static const QStringList families = {u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s, u"SimSun"_s, u"宋体"_s};
    return families;
}

enum FontRole { Body, Strong, Title, SectionCaption, Footer, FontRoleCount };

QFont sheetFont(FontRole role)
{
    QFont font;
    font.setFamilies(sheetFamilies());
    font.setStyleHint(QFont::Serif);
    // Shaped Latin runs take the font's proportional digits, glyphs with no character behind
    // them: in the file "2002X" would read "X". Plain glyphs keep every character findable.
    font.setStyleStrategy(QFont::PreferNoShaping);
    static constexpr std::array<qreal, FontRoleCount> sizes = {9.5, 9.5, 16, 11, 8.5};
    font.setPointSizeF(sizes[role]);
    font.setBold(role == Strong || role == Title || role == SectionCaption);
    return font;
}

// Widths of the basic table in hundredths of the text width: caption, value, caption, value,
// then the photo column.
constexpr std::array<int, 5> BasicColumnShares = {17, 23, 17, 23, 20};
// Single-row pages: caption, value, caption, value.
constexpr std::array<int, 4> PairColumnShares = {17, 33, 17, 33};

constexpr qreal MarginMm = 15;
constexpr qreal RowMinMm = 7;
constexpr qreal PaddingMm = 1.2;
constexpr qreal PhotoWidthMm = 32;
constexpr qreal PhotoHeightMm = 40;
constexpr qreal FooterMm = 8;
constexpr qreal GridColumnMinMm = 14;

struct TextBox {
    QRectF rect; // inside the cell's padding
    QStringList lines;
    FontRole font = Body;
    bool centred = false;
    bool middle = true; // vertically centred; a piece of a split row starts at the top
};

struct Page {
    QList<QRectF> frames;
    QList<QRectF> shaded;
    QList<TextBox> texts;
    QRectF photoFrame;
    QRectF photo;
    bool hasPhoto = false;
};

struct Cell {
    qreal x = 0;
    qreal width = 0;
    QStringList lines;
    FontRole font = Body;
    bool centred = false;
    bool shaded = false;
};

struct Row {
    QList<Cell> cells;
    qreal minHeight = 0;
};

class SheetComposer {
public:
    explicit SheetComposer(QPaintDevice &device)
        : m_device(device)
    {
        m_mm = device.logicalDpiY() / 25.4;
        m_width = device.width();
        m_bodyBottom = device.height() - FooterMm * m_mm;
        for (int role = 0; role < FontRoleCount; ++role) {
            m_fonts[role] = sheetFont(FontRole(role));
            // The CJK fonts leave a wide gap above and below their ideographs; lines of 1.3 em
            // with the baseline one em down keep the tables compact and the glyphs clear.
            const qreal em = m_fonts[role].pointSizeF() * device.logicalDpiY() / 72.0;
            m_ascent[role] = em;
            m_lineHeight[role] = 1.3 * em;
        }
    }

    const QFont &font(FontRole role) const { return m_fonts[role]; }
    qreal mm(qreal value) const { return value * m_mm; }
    qreal width() const { return m_width; }
    qreal ascent(FontRole role) const { return m_ascent[role]; }
    qreal lineHeight(FontRole role) const { return m_lineHeight[role]; }

    QList<Page> compose(const RegistrationSheet &sheet)
    {
        m_pages.clear();
        startPage();
        addTitle(sheet.title);
        addBasicTable(sheet);
        for (const SheetSection &section : sheet.sections)
            addSection(section);
        return m_pages;
    }

    qreal advance(const QString &text, FontRole role)
    {
        QFontMetricsF metrics(m_fonts[role], &m_device);
        return metrics.horizontalAdvance(text);
    }

    // The lines text takes in width: at the operator's line breaks, then wherever the words (or,
    // for a run without blanks, the characters) no longer fit. The same captions and values
    // come back on every sheet, so the answers are kept.
    QStringList wrap(const QString &text, FontRole role, qreal width)
    {
        if (text.isEmpty())
            return {};
        const QString key =
            QString::number(int(role)) + QLatin1Char('|') + QString::number(qRound(width)) + QLatin1Char('|') + text;
        const auto known = m_wrapped.constFind(key);
        if (known != m_wrapped.constEnd())
            return *known;
        QStringList lines;
        const QFontMetricsF metrics(m_fonts[role], &m_device);
        QString normalised = text;
        normalised.replace(u"\r\n"_s, u"\n"_s).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
            if (metrics.horizontalAdvance(paragraph) <= width) {
                lines.append(paragraph);
                continue;
            }
            QTextLayout layout(paragraph, m_fonts[role], &m_device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            }
            layout.endLayout();
        }
        // Values vary from person to person: keep the cache to what many sheets share.
        if (m_wrapped.size() > 50000)
            m_wrapped.clear();
        m_wrapped.insert(key, lines);
        return lines;
    }

private:
    Page &page() { return m_pages.last(); }

    void startPage()
    {
        m_pages.append(Page());
        m_y = 0;
    }

    qreal rowHeight(const Row &row) const
    {
        qreal height = row.minHeight;
        for (const Cell &cell : row.cells)
            height = qMax(height, cell.lines.size() * m_lineHeight[cell.font] + 2 * mm(PaddingMm));
        return height;
    }

    Cell cell(qreal x, qreal width, const QString &text, FontRole role, bool centred = false, bool shaded = false)
    {
        Cell c;
        c.x = x;
        c.width = width;
        c.lines = wrap(text, role, width - 2 * mm(PaddingMm));
        c.font = role;
        c.centred = centred;
        c.shaded = shaded;
        return c;
    }

    void placeRow(const Row &row, qreal height, bool middle)
    {
        for (const Cell &c : row.cells) {
            const QRectF frame(c.x, m_y, c.width, height);
            if (c.shaded)
                page().shaded.append(frame);
            page().frames.append(frame);
            if (!c.lines.isEmpty())
                page().texts.append({frame.adjusted(mm(PaddingMm), mm(PaddingMm), -mm(PaddingMm), -mm(PaddingMm)),
                                     c.lines, c.font, c.centred, middle});
        }
        m_y += height;
    }

    // Places a row below the last, on a new page when it does not fit on this one. A row taller
    // than a whole page is cut between lines and goes on over the pages. On every new page a
    // section's caption comes back marked as continued, and a grid's column titles with it.
    void addRow(Row row, const Row *header = nullptr, const QString &continued = {})
    {
        qreal height = rowHeight(row);
        const qreal fresh = m_bodyBottom - headerHeight(header, continued);
        if (m_y + height > m_bodyBottom && height <= fresh)
            continueOnNewPage(header, continued);
        while (m_y + height > m_bodyBottom) {
            const bool atTop = m_y <= headerHeight(header, continued) + 1;
            const Row piece = cutRow(row, m_bodyBottom - m_y);
            if (piece.cells.isEmpty()) {
                // Not one line fits even on a fresh page: let it run over rather than loop.
                if (atTop)
                    break;
                continueOnNewPage(header, continued);
                continue;
            }
            placeRow(piece, m_bodyBottom - m_y, false);
            continueOnNewPage(header, continued);
            if (!hasLines(row))
                return;
            height = rowHeight(row);
        }
        placeRow(row, height, true);
    }

    void continueOnNewPage(const Row *header, const QString &continued)
    {
        startPage();
        if (!continued.isEmpty())
            addCaption(continued);
        if (header)
            placeRow(*header, rowHeight(*header), true);
    }

    qreal headerHeight(const Row *header, const QString &continued) const
    {
        qreal height = header ? rowHeight(*header) : 0;
        if (!continued.isEmpty())
            height += captionHeight();
        return height;
    }

    static bool hasLines(const Row &row)
    {
        for (const Cell &c : row.cells)
            if (!c.lines.isEmpty())
                return true;
        return false;
    }

    // Takes the lines that fit into space off the front of row; an empty row when none does.
    Row cutRow(Row &row, qreal space)
    {
        Row piece;
        bool any = false;
        for (Cell &c : row.cells) {
            const int fit = int((space - 2 * mm(PaddingMm)) / m_lineHeight[c.font]);
            if (fit <= 0)
                return {};
            Cell front = c;
            front.lines = c.lines.mid(0, fit);
            c.lines = c.lines.mid(fit);
            any = any || !front.lines.isEmpty();
            piece.cells.append(front);
        }
        row.minHeight = 0;
        return any ? piece : Row();
    }

    qreal captionHeight() const { return m_lineHeight[SectionCaption] + mm(3); }

    void addCaption(const QString &caption)
    {
        page().texts.append(
            {QRectF(0, m_y + mm(2), m_width, m_lineHeight[SectionCaption]), {caption}, SectionCaption, false, false});
        m_y += captionHeight();
    }

    void addTitle(const QString &title)
    {
        const QStringList lines = wrap(title, Title, m_width);
        const qreal height = lines.size() * m_lineHeight[Title];
        page().texts.append({QRectF(0, 0, m_width, height), lines, Title, true, false});
        m_y = height + mm(4);
    }

    QList<qreal> columnEdges(const int *shares, int count) const
    {
        QList<qreal> edges = {0};
        int total = 0;
        for (int i = 0; i < count; ++i) {
            total += shares[i];
            edges.append(m_width * total / 100.0);
        }
        return edges;
    }

    Row basicRow(const RegistrationSheet &sheet, int r, const QList<qreal> &edges, int lastColumn)
    {
        Row row;
        row.minHeight = mm(RowMinMm);
        std::array<bool, 5> used = {};
        for (const SheetCell &c : sheet.basic) {
            if (c.row != r)
                continue;
            int last = qMin(c.column + c.columnSpan, 4);
            if (last == 4)
                last = lastColumn; // below the photo a cell reaching its column takes it
            for (int i = c.column; i < last; ++i)
                used[i] = true;
            const qreal x = edges.at(c.column);
            const qreal width = edges.at(last) - x;
            switch (c.role) {
            case SheetCell::Role::Caption:
                row.cells.append(cell(x, width, c.text, Body, true, true));
                break;
            case SheetCell::Role::Heading:
                row.cells.append(cell(x, width, c.text, Strong, true, true));
                break;
            case SheetCell::Role::Value:
                row.cells.append(cell(x, width, c.text, Body));
                break;
            }
        }
        // The boxes a strip leaves free are ruled all the same, as on a printed form.
        for (int i = 0; i < lastColumn; ++i) {
            if (used[i])
                continue;
            int j = i;
            while (j < lastColumn && !used[j])
                ++j;
            row.cells.append(cell(edges.at(i), edges.at(j) - edges.at(i), QString(), Body));
            i = j;
        }
        return row;
    }

    void addBasicTable(const RegistrationSheet &sheet)
    {
        const QList<qreal> edges = columnEdges(BasicColumnShares.data(), int(BasicColumnShares.size()));
        const qreal photoSpace = mm(PhotoHeightMm + 2 * PaddingMm * 2);
        // The strips beside the photo keep clear of its column; the first strips that together
        // are as tall as the photo stand beside it, the last of them stretched when need be.
        QList<Row> rows;
        qreal besideHeight = 0;
        int beside = 0;
        for (int r = 0; r < sheet.basicRows; ++r) {
            const bool nextToPhoto = besideHeight < photoSpace;
            rows.append(basicRow(sheet, r, edges, nextToPhoto ? 4 : 5));
            if (nextToPhoto) {
                besideHeight += rowHeight(rows.last());
                beside = r + 1;
            }
        }
        if (besideHeight < photoSpace && !rows.isEmpty())
            rows.last().minHeight = rowHeight(rows.last()) + photoSpace - besideHeight;
        const int top = int(m_pages.size()) - 1;
        const qreal photoTop = m_y;
        for (int r = 0; r < rows.size(); ++r) {
            addRow(rows.at(r));
            if (r + 1 == beside)
                placePhoto(sheet, top, QRectF(edges.at(4), photoTop, edges.at(5) - edges.at(4), 0), m_y);
        }
    }

    void placePhoto(const RegistrationSheet &sheet, int pageIndex, QRectF column, qreal bottom)
    {
        Page &target = m_pages[pageIndex];
        // Strips that ran onto a later page leave the photo the rest of the first one.
        if (pageIndex != int(m_pages.size()) - 1)
            bottom = m_bodyBottom;
        column.setBottom(bottom);
        target.photoFrame = column;
        const QSizeF size(mm(PhotoWidthMm), mm(PhotoHeightMm));
        target.photo = QRectF(column.center() - QPointF(size.width() / 2, size.height() / 2), size);
        target.hasPhoto = !sheet.photo.isNull();
    }

    void addSection(const SheetSection &section)
    {
        const QString continued = section.caption + u"（续）"_s;
        QList<Row> rows;
        Row header;
        bool hasHeader = false;
        switch (section.kind) {
        case TabKind::Grid: {
            const QList<qreal> edges = gridEdges(section);
            header.minHeight = mm(RowMinMm);
            for (int c = 0; c < section.titles.size(); ++c)
                header.cells.append(
                    cell(edges.at(c), edges.at(c + 1) - edges.at(c), section.titles.at(c), Strong, true, true));
            hasHeader = true;
            for (const QStringList &values : section.rows) {
                Row row;
                row.minHeight = mm(RowMinMm);
                for (int c = 0; c < section.titles.size(); ++c)
                    row.cells.append(cell(edges.at(c), edges.at(c + 1) - edges.at(c), values.value(c), Body));
                rows.append(row);
            }
            break;
        }
        case TabKind::SingleRow: {
            const QList<qreal> edges = columnEdges(PairColumnShares.data(), int(PairColumnShares.size()));
            for (int i = 0; i < section.pairs.size(); i += 2) {
                Row row;
                row.minHeight = mm(RowMinMm);
                for (int k = 0; k < 2; ++k) {
                    const QStringList pair = section.pairs.value(i + k);
                    const int c = k * 2;
                    row.cells.append(cell(edges.at(c), edges.at(c + 1) - edges.at(c), pair.value(0), Body, true, true));
                    row.cells.append(cell(edges.at(c + 1), edges.at(c + 2) - edges.at(c + 1), pair.value(1), Body));
                }
                rows.append(row);
            }
            break;
        }
        case TabKind::Memo: {
            Row row;
            row.minHeight = mm(RowMinMm * 2);
            row.cells.append(cell(0, m_width, section.memo, Body));
            rows.append(row);
            break;
        }
        }
        if (rows.isEmpty())
            return;
        // The caption stays with at least the first row (and the titles) of its page.
        const qreal lead =
            captionHeight() + (hasHeader ? rowHeight(header) : 0) + qMin(rowHeight(rows.first()), mm(RowMinMm * 2));
        if (m_y + lead > m_bodyBottom)
            startPage();
        addCaption(section.caption);
        if (hasHeader)
            placeRow(header, rowHeight(header), true);
        for (const Row &row : rows)
            addRow(row, hasHeader ? &header : nullptr, continued);
    }

    // Each column as wide as its widest text on one line, at least GridColumnMinMm; when
    // that is wider than the page, the columns give up their width above the least in
    // proportion, so a long text wraps in a column that stays readable.
    QList<qreal> gridEdges(const SheetSection &section)
    {
        const int count = int(section.titles.size());
        const qreal padding = 2 * mm(PaddingMm) + 1;
        const qreal least = qMin(mm(GridColumnMinMm), m_width / qMax(count, 1));
        QList<qreal> widths;
        for (int c = 0; c < count; ++c) {
            qreal natural = advance(section.titles.at(c), Strong) + padding;
            for (const QStringList &row : section.rows)
                natural = qMax(natural, advance(row.value(c), Body) + padding);
            widths.append(qMax(natural, least));
        }
        qreal total = 0;
        for (qreal w : widths)
            total += w;
        const qreal above = total - count * least;
        for (qreal &w : widths) {
            if (total > m_width)
                w = least + (w - least) * (m_width - count * least) / above;
            else
                w = w * m_width / total;
        }
        QList<qreal> edges = {0};
        for (qreal w : widths)
            edges.append(edges.last() + w);
        edges.last() = m_width;
        return edges;
    }

    QPaintDevice &m_device;
    qreal m_mm = 1;
    qreal m_width = 0;
    qreal m_bodyBottom = 0;
    qreal m_y = 0;
    std::array<QFont, FontRoleCount> m_fonts;
    std::array<qreal, FontRoleCount> m_ascent = {};
    std::array<qreal, FontRoleCount> m_lineHeight = {};
    QList<Page> m_pages;
    QHash<QString, QStringList> m_wrapped;
};

// Answers the measures of a device without painting on it, so that sheets can be laid out on
// other threads than the one that paints.
class MeasureDevice : public QPaintDevice {
public:
    explicit MeasureDevice(const QPaintDevice &device)
        : m_width(device.width())
        , m_height(device.height())
        , m_widthMm(device.widthMM())
        , m_heightMm(device.heightMM())
        , m_dpiX(device.logicalDpiX())
        , m_dpiY(device.logicalDpiY())
        , m_physicalDpiX(device.physicalDpiX())
        , m_physicalDpiY(device.physicalDpiY())
        , m_depth(device.depth())
    {
    }
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            return m_widthMm;
        case PdmHeightMM:
            return m_heightMm;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return m_depth;
        case PdmDpiX:
            return m_dpiX;
        case PdmDpiY:
            return m_dpiY;
        case PdmPhysicalDpiX:
            return m_physicalDpiX;
        case PdmPhysicalDpiY:
            return m_physicalDpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int m_width, m_height, m_widthMm, m_heightMm, m_dpiX, m_dpiY, m_physicalDpiX, m_physicalDpiY, m_depth;
};

// Composers for the laying-out threads, each with its cache of wrapped texts, handed out one
// at a time.
class ComposerPool {
public:
    explicit ComposerPool(MeasureDevice &device)
        : m_device(device)
    {
    }
    std::unique_ptr<SheetComposer> take()
    {
        const QMutexLocker lock(&m_mutex);
        if (m_free.empty())
            return std::make_unique<SheetComposer>(m_device);
        std::unique_ptr<SheetComposer> composer = std::move(m_free.back());
        m_free.pop_back();
        return composer;
    }
    void give(std::unique_ptr<SheetComposer> composer)
    {
        const QMutexLocker lock(&m_mutex);
        m_free.push_back(std::move(composer));
    }

private:
    MeasureDevice &m_device;
    QMutex m_mutex;
    std::vector<std::unique_ptr<SheetComposer>> m_free;
};

struct LaidOutSheet {
    RegistrationSheet sheet;
    QList<Page> pages;
};

void paintText(QPainter &painter, SheetComposer &composer, const TextBox &box)
{
    // Changing the font is dear on a PDF device; most boxes keep the one before.
    if (painter.font() != composer.font(box.font))
        painter.setFont(composer.font(box.font));
    const qreal line = composer.lineHeight(box.font);
    qreal y = box.rect.top();
    if (box.middle)
        y += qMax<qreal>(0, (box.rect.height() - box.lines.size() * line) / 2);
    for (const QString &text : box.lines) {
        qreal x = box.rect.left();
        if (box.centred)
            x += qMax<qreal>(0, (box.rect.width() - composer.advance(text, box.font)) / 2);
        painter.drawText(QPointF(x, y + composer.ascent(box.font)), text);
        y += line;
    }
}

void paintPage(QPainter &painter, SheetComposer &composer, const Page &page, const RegistrationSheet &sheet, int number,
               int count, const QDate &date)
{
    // All boxes of a page in one call each: the device takes them as one path.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
    painter.drawRects(page.shaded);
    QPen rule(Qt::black);
    rule.setWidthF(composer.mm(0.25));
    painter.setPen(rule);
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(page.frames);
    if (!page.photoFrame.isNull()) {
        painter.drawRect(page.photoFrame);
        if (page.hasPhoto)
            painter.drawImage(page.photo, sheet.photo);
        painter.drawRect(page.photo);
    }
    for (const TextBox &box : page.texts)
        paintText(painter, composer, box);

    const qreal footerTop = painter.device()->height() - composer.lineHeight(Footer);
    const QRectF footer(0, footerTop, composer.width(), composer.lineHeight(Footer));
    paintText(painter, composer, {footer, {u"第 %1 页 共 %2 页"_s.arg(number).arg(count)}, Footer, true, false});
    const QString printed = u"打印日期：%1"_s.arg(formatDate(date));
    const qreal right = composer.width() - composer.advance(printed, Footer);
    paintText(painter, composer,
              {QRectF(right, footerTop, composer.width() - right, footer.height()), {printed}, Footer, false, false});
}

} // namespace

SheetRunResult paintRegistrationSheets(Store &store, const QString &appDir, const QList<qint64> &personIds,
                                       QPagedPaintDevice &device, const SheetProgress &progress,
                                       const SheetPrintOptions &options)
{
    SheetRunResult result;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MarginMm, MarginMm * 0.8, MarginMm, MarginMm * 0.8),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        result.outcome = SheetRunResult::Outcome::Failed;
        result.error = u"无法开始打印。"_s;
        return result;
    }
    // The store is read here, in order; decoding the photos and laying out the sheets run on
    // a few threads ahead of the painting, which the device allows on this thread alone.
    MeasureDevice measures(device);
    SheetComposer composer(measures);
    ComposerPool composers(measures);
    QThreadPool threads;
    // Each thread keeps its own glyph caches of the large CJK font: a few are enough to keep
    // ahead of the painting.
    threads.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 3));
    const qsizetype window = 2 * threads.maxThreadCount() + 1;
    std::deque<QFuture<LaidOutSheet>> ahead;
    qsizetype next = 0;
    while (next < personIds.size() || !ahead.empty()) {
        while (next < personIds.size() && qsizetype(ahead.size()) < window) {
            QString error;
            auto sheet = loadRegistrationSheet(store, appDir, personIds.at(next), &error);
            if (!sheet) {
                result.outcome = SheetRunResult::Outcome::Failed;
                result.error = error;
                break;
            }
            ++next;
            ahead.push_back(QtConcurrent::run(&threads, [&composers, sheet = std::move(*sheet)]() mutable {
                decodeSheetPhoto(sheet);
                std::unique_ptr<SheetComposer> own = composers.take();
                LaidOutSheet laid{std::move(sheet), {}};
                laid.pages = own->compose(laid.sheet);
                composers.give(std::move(own));
                return laid;
            }));
        }
        if (!result.done())
            break;
        const LaidOutSheet laid = ahead.front().result();
        ahead.pop_front();
        for (int i = 0; i < laid.pages.size(); ++i) {
            if (result.pages > 0)
                device.newPage();
            paintPage(painter, composer, laid.pages.at(i), laid.sheet, i + 1, int(laid.pages.size()),
                      options.printDate);
            ++result.pages;
        }
        ++result.persons;
        if (progress && !progress(result.persons, int(personIds.size()))) {
            result.outcome = SheetRunResult::Outcome::Cancelled;
            break;
        }
    }
    for (QFuture<LaidOutSheet> &pending : ahead)
        pending.waitForFinished();
    painter.end();
    return result;
}

SheetRunResult writeRegistrationSheetsPdf(Store &store, const QString &appDir, const QList<qint64> &personIds,
                                          const QString &path, const SheetProgress &progress,
                                          const SheetPrintOptions &options)
{
    QByteArray bytes;
    SheetRunResult result;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setCreator(u"信息采集"_s);
        writer.setTitle(u"登记表"_s);
        result = paintRegistrationSheets(store, appDir, personIds, writer, progress, options);
    }
    if (!result.done())
        return result;
    if (result.pages == 0) {
        result.outcome = SheetRunResult::Outcome::Failed;
        result.error = u"没有可打印的人员。"_s;
        return result;
    }
    repairTextMapping(bytes, QRawFont::fromFont(sheetFont(Body)));
    QString error;
    if (!writeFileAtomically(path, bytes, true, &error)) {
        result.outcome = SheetRunResult::Outcome::Failed;
        result.error = error;
    }
    return result;
}
