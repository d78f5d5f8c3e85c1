// Pasted lists of times through the course converter's batch: parsing never
// fails, every row holds a usable time and conversion, and the tab-separated
// text keeps one line of seven columns per row whatever the input holds.

#include "analysis/tools/converter_batch.h"
#include "fuzz/fuzz_target.h"
#include "model/preferences.h"

#include <QSet>

#include <algorithm>
#include <cmath>

QVL_FUZZ_TARGET(converter_batch)
{
    using namespace qvl;
    // The first byte picks the page's fields, the rest is the pasted text.
    const std::uint8_t pick = size > 0 ? data[0] : 0;
    const QString text = size > 1 ? QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1)) : QString();

    ConverterBatchDefaults page;
    page.stroke = allCases<Stroke>()[pick % 6];
    page.distance = converterBatchDistances()[(pick / 6) % converterBatchDistances().size()];
    page.from = allCases<Course>()[pick % 3];
    page.to = allCases<Course>()[(pick / 3) % 3];
    page.gender = pick & 0x40 ? Gender::female : Gender::male;
    page.method = pick & 0x80 ? ConverterMethod::database : ConverterMethod::coachFactors;
    Preferences preferences;
    preferences.conversionSet = allCases<ConversionSet>()[(pick / 2) % 4];

    static const QSet<QString> notes{
        QString(),
        QStringLiteral("No time found"),
        QStringLiteral("Same course"),
        QStringLiteral("Conversion not available"),
        QStringLiteral("400M/500Y conversion applied."),
        QStringLiteral("800M/1000Y conversion applied."),
        QStringLiteral("1500M/1650Y conversion applied."),
    };
    const std::vector<ConverterBatchRow> rows = parseConverterBatch(text, page, preferences);
    QVL_FUZZ_CHECK(qsizetype(rows.size()) <= text.size());
    for (const ConverterBatchRow& row : rows) {
        QVL_FUZZ_CHECK(!row.input.isEmpty());
        QVL_FUZZ_CHECK(row.input.front() != QLatin1Char(' ') && row.input.front() != QLatin1Char('\t'));
        QVL_FUZZ_CHECK(row.input.back() != QLatin1Char(' ') && row.input.back() != QLatin1Char('\t'));
        QVL_FUZZ_CHECK(!row.key.isRelay);
        QVL_FUZZ_CHECK(row.to == page.to);
        QVL_FUZZ_CHECK(std::isfinite(row.time) && row.time >= 0);
        QVL_FUZZ_CHECK(row.time == std::round(row.time * 100) / 100);
        QVL_FUZZ_CHECK(notes.contains(row.note));
        if (row.note == QLatin1String("No time found"))
            QVL_FUZZ_CHECK(row.time == 0 && !row.converted);
        // Finite only: the database's age-group set takes turn values off a
        // long course time, which leaves a tiny time below 0.
        if (row.converted)
            QVL_FUZZ_CHECK(std::isfinite(*row.converted));
        if (row.converted && page.method == ConverterMethod::coachFactors)
            QVL_FUZZ_CHECK(*row.converted >= 0);
        QVL_FUZZ_CHECK(row.key.distance == page.distance ||
                       std::count(converterBatchDistances().begin(), converterBatchDistances().end(),
                                  row.key.distance) == 1);
    }

    const QString out = converterBatchText(rows);
    QVL_FUZZ_CHECK(out.endsWith(QLatin1Char('\n')));
    const QStringList lines = out.chopped(1).split(QLatin1Char('\n'));
    QVL_FUZZ_CHECK(lines.size() == qsizetype(rows.size()) + 1);
    for (const QString& line : lines) {
        QVL_FUZZ_CHECK(line.count(QLatin1Char('\t')) == 6);
        QVL_FUZZ_CHECK(!line.contains(QLatin1Char('\r')));
    }
    return 0;
}
