#pragma once

#include <QByteArray>

class QRawFont;

// Qt's PDF writer maps each embedded glyph back to the first character of the font that shows
// it. In the CJK fonts a radical (U+2E80-U+2FDF) shares its glyph with the ideograph, so a text
// copied or searched in the file reads "⾝份证" for 身份证, and a blank reads as a tab. This
// points those glyphs at the ideograph of the same glyph in font, and at the blank, in place:
// every replacement has the length of what it replaces, so the file's offsets stay right.
void repairTextMapping(QByteArray &pdf, const QRawFont &font);
