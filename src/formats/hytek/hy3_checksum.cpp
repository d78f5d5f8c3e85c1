#include "formats/hytek/hy3_checksum.h"

#include "formats/hytek/hytek_latin.h"
#include "formats/hytek/internal/fixed_line.h"

namespace qvl {

QString hy3LineChecksum(const QString& body)
{
    const hytek::FixedLine line(body);
    qint64 total = 0;
    for (int i = 0; i < line.length(); ++i) {
        // The file's byte: a letter Windows-1252 keeps above 0x7F (š is 0x9A)
        // counts as the byte it is written as, not as its code point.
        const char32_t cp = line.firstCodePoint(i);
        const unsigned char byte = windows1252Byte(cp);
        const qint64 value = byte != 0 ? qint64(byte) : qint64(cp);
        total += (i % 2 == 0) ? value : 2 * value;
    }
    const qint64 number = total / 21 + 205;
    QString out;
    out += QChar(u'0' + char16_t(number % 10));
    out += QChar(u'0' + char16_t((number / 10) % 10));
    return out;
}

} // namespace qvl
