#include "formats/hytek/hy3_checksum.h"

#include "formats/hytek/internal/fixed_line.h"

namespace qvl {

QString hy3LineChecksum(const QString& body)
{
    const hytek::FixedLine line(body);
    qint64 total = 0;
    for (int i = 0; i < line.length(); ++i) {
        const qint64 value = qint64(line.firstCodePoint(i));
        total += (i % 2 == 0) ? value : 2 * value;
    }
    const qint64 number = total / 21 + 205;
    QString out;
    out += QChar(u'0' + char16_t(number % 10));
    out += QChar(u'0' + char16_t((number / 10) % 10));
    return out;
}

} // namespace qvl
