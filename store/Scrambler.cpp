/*
 * Turns text into reversible scrambled bytes and back. Text is encoded to GBK first, then shifted
 * byte by byte and reversed; the way back undoes these steps in the opposite order. Both
 * directions need the same OffsetPair.
 */
#include "store/Scrambler.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
}

QString fromGbk(QByteArrayView bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString();
}

QByteArray scrambleBytes(QByteArrayView bytes, OffsetPair pair)
{
    QByteArray out = bytes.toByteArray();
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The cast keeps bytes from 0x80 up positive, and the mask wraps the result. With a=1 and
        // b=2, the bytes 10 20 30 become 8 21 28 and leave as 28 21 8.
        const int byte = static_cast<unsigned char>(out.at(i));
        // i counts from 0, so an even i is an odd position.
        out[i] = char((i % 2 == 0 ? byte - pair.b : byte + pair.a) & 0xFF);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

QByteArray unscrambleBytes(QByteArrayView bytes, OffsetPair pair)
{
    QByteArray out = bytes.toByteArray();
    // Reversing comes first, so each byte is back at its index before its parity picks the shift.
    std::reverse(out.begin(), out.end());
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int byte = static_cast<unsigned char>(out.at(i));
        out[i] = char((i % 2 == 0 ? byte + pair.b : byte - pair.a) & 0xFF);
    }
    return out;
}

QByteArray ScrambleText(const QString &text, OffsetPair pair)
{
    return scrambleBytes(toGbk(text), pair);
}

QString UnscrambleText(const QVariant &stored, OffsetPair pair)
{
    if (stored.metaType().id() == QMetaType::QByteArray)
        return fromGbk(unscrambleBytes(stored.toByteArray(), pair));
    return fromGbk(unscrambleBytes(toGbk(stored.toString()), pair));
}
