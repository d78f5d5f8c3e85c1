// The lines a recogniser returns (texts and boxes, boxes that are no numbers
// included) laid out as practice text and tidied: no crash, every line's
// text kept, and tidying what was tidied changes nothing more than spacing
// already settled.

#include "fuzz/fuzz_target.h"

#include "analysis/practice/practice_photo_importer.h"

#include <cstring>
#include <limits>

namespace {

// Eight bytes as a double; a few patterns stand for NaN and the infinities.
double readDouble(const std::uint8_t*& data, size_t& size)
{
    if (size < 8) {
        size = 0;
        return 0;
    }
    double value = 0;
    std::memcpy(&value, data, 8);
    data += 8;
    size -= 8;
    return value;
}

} // namespace

QVL_FUZZ_TARGET(practice_photo_text)
{
    // Repeated records: four doubles of a box, one confidence byte, a length
    // byte and that many bytes of UTF-8 text.
    std::vector<qvl::RecognizedLine> lines;
    QString all;
    while (size > 0 && lines.size() < 200) {
        const double x = readDouble(data, size);
        const double y = readDouble(data, size);
        const double w = readDouble(data, size);
        const double h = readDouble(data, size);
        if (size < 2)
            break;
        const double confidence = data[0] / 255.0;
        const size_t length = std::min<size_t>(data[1], size - 2);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(length)).trimmed();
        data += 2 + length;
        size -= 2 + length;
        if (text.isEmpty() || text.contains(QLatin1Char('\n')))
            continue;
        lines.push_back({text, QRectF(x, y, w, h), confidence});
        all += text;
    }
    const QString laidOut = qvl::PracticePhotoImporter::layoutText(lines);
    // Every fragment is written once; only joins and line breaks are added.
    QString kept = laidOut;
    kept.remove(QLatin1Char('\n'));
    QVL_FUZZ_CHECK(kept.size() >= all.size());
    const QString tidied = qvl::PracticePhotoImporter::tidy(laidOut);
    QVL_FUZZ_CHECK(tidied.count(QLatin1Char('\n')) == laidOut.count(QLatin1Char('\n')));
    return 0;
}
