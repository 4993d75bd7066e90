/*
 * Searches the bytes of a finished PDF for the sections that map glyph codes to characters, and
 * overwrites the four hex digits of a target that is a tab or a radical. Sections are split into
 * lines, lines into the positions of their codes, and each target is then decided by itself. Only
 * sections standing in the bytes as plain text are found. The table from radicals to ideographs is
 * built from the font when the first radical turns up.
 */
#include "entry/print/PdfTextMap.h"

#include <QHash>
#include <QRawFont>

namespace {

constexpr char32_t RadicalsFirst = 0x2E80;
constexpr char32_t RadicalsLast = 0x2FDF;

bool isRadical(char32_t c)
{
    return c >= RadicalsFirst && c <= RadicalsLast;
}

// Radical to the ideograph drawn with the same glyph, for the radicals the font has.
QHash<char32_t, char32_t> radicalIdeographs(const QRawFont &font)
{
    // Every character here fits one UTF-16 unit, so entry i of the glyph list belongs to
    // RadicalsFirst + i: entry 0x11D is U+2F9D. Glyph 0 means the font lacks the character and is
    // left out below.
    QString radicals;
    for (char32_t c = RadicalsFirst; c <= RadicalsLast; ++c)
        radicals.append(QChar(char16_t(c)));
    const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
    QHash<quint32, char32_t> byGlyph;
    for (int i = 0; i < radicalGlyphs.size(); ++i)
        if (radicalGlyphs.at(i) != 0)
            byGlyph.insert(radicalGlyphs.at(i), RadicalsFirst + char32_t(i));

    QHash<char32_t, char32_t> ideographs;
    // The common ideographs first, then extension A: the first one with the glyph wins.
    for (const auto &[first, last] : {std::pair<char32_t, char32_t>{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}}) {
        QString range;
        for (char32_t c = first; c <= last; ++c)
            range.append(QChar(char16_t(c)));
        const QList<quint32> glyphs = font.glyphIndexesForString(range);
        for (int i = 0; i < glyphs.size(); ++i) {
            // Since glyph 0 was never entered, ideographs the font lacks cannot match a radical.
            const auto radical = byGlyph.constFind(glyphs.at(i));
            if (radical != byGlyph.constEnd() && !ideographs.contains(*radical))
                ideographs.insert(*radical, first + char32_t(i));
        }
    }
    return ideographs;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class Rewriter {
public:
    Rewriter(QByteArray &pdf, const QRawFont &font)
        : m_pdf(pdf)
        , m_font(font)
    {
    }

    void run()
    {
        rewriteSections("beginbfrange", "endbfrange", true);
        rewriteSections("beginbfchar", "endbfchar", false);
    }

private:
    // The "<XXXX>" at pos, one UTF-16 unit; -1 when it is not one.
    int codeAt(qsizetype pos) const
    {
        // The closing bracket must stand exactly five bytes on, so a longer target such as a
        // surrogate pair "<D840DC00>" gives -1 and stays untouched.
        if (pos + 5 >= m_pdf.size() || m_pdf.at(pos) != '<' || m_pdf.at(pos + 5) != '>')
            return -1;
        int value = 0;
        for (int i = 1; i <= 4; ++i) {
            const int digit = hexValue(m_pdf.at(pos + i));
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    void replaceAt(qsizetype pos)
    {
        const int code = codeAt(pos);
        char32_t wanted = 0;
        if (code == '\t')
            wanted = ' ';
        else if (code >= 0 && isRadical(char32_t(code)))
            wanted = ideograph(char32_t(code));
        if (wanted == 0)
            return;
        // Padding keeps the length at four: a blank is "20" and becomes "0020". No ideograph in
        // the table exceeds 9FFF, so positions already collected by the callers stay valid.
        const QByteArray hex = QByteArray::number(uint(wanted), 16).toUpper().rightJustified(4, '0');
        m_pdf.replace(pos + 1, 4, hex);
    }

    char32_t ideograph(char32_t radical)
    {
        // The flag, not an empty table, tells that the font was read; otherwise a font without
        // matches would be searched again, some 27,000 characters, for each radical.
        if (!m_ideographsRead) {
            m_ideographs = radicalIdeographs(m_font);
            m_ideographsRead = true;
        }
        return m_ideographs.value(radical, 0);
    }

    // Each line of a section is "<src> <dst>" (bfchar), "<first> <last> <dst>" or
    // "<first> <last> [<dst> ...]" (bfrange). A range onto a run of characters is left alone:
    // its characters are not radicals one by one.
    void rewriteSections(const char *begin, const char *end, bool ranges)
    {
        qsizetype from = 0;
        while ((from = m_pdf.indexOf(begin, from)) >= 0) {
            const qsizetype stop = m_pdf.indexOf(end, from);
            if (stop < 0)
                return;
            // Without a line break indexOf gives -1, so line becomes 0 and the loop is skipped.
            qsizetype line = m_pdf.indexOf('\n', from) + 1;
            while (line > 0 && line < stop) {
                qsizetype next = m_pdf.indexOf('\n', line);
                if (next < 0 || next > stop)
                    next = stop;
                rewriteLine(line, next, ranges);
                line = next + 1;
            }
            from = stop;
        }
    }

    void rewriteLine(qsizetype from, qsizetype to, bool ranges)
    {
        QList<qsizetype> codes;
        // Holds how many codes precede the "[": in "<0003> <0004> [<2F9D> <0009>]" it is 2, the
        // index of the first target.
        qsizetype bracket = -1;
        for (qsizetype i = from; i < to; ++i) {
            if (m_pdf.at(i) == '[' && bracket < 0)
                bracket = codes.size();
            if (m_pdf.at(i) == '<')
                codes.append(i);
        }
        // Only the target is passed on; the source is a glyph code, which may happen to have the
        // value of a radical.
        if (!ranges) {
            if (codes.size() == 2)
                replaceAt(codes.at(1));
            return;
        }
        if (bracket >= 0) {
            for (qsizetype i = bracket; i < codes.size(); ++i)
                replaceAt(codes.at(i));
        } else if (codes.size() == 3 && codeAt(codes.at(0)) == codeAt(codes.at(1))) {
            replaceAt(codes.at(2));
        }
    }

    QByteArray &m_pdf;
    const QRawFont &m_font;
    QHash<char32_t, char32_t> m_ideographs;
    bool m_ideographsRead = false;
};

} // namespace

void repairTextMapping(QByteArray &pdf, const QRawFont &font)
{
    Rewriter(pdf, font).run();
}
