// Practice text comes from coaches, pasted sheets and recognized photos: the
// yard count, the single-swim rewrite and the send-off scaling must take any
// line without overflow, and their results must be stable.

#include "fuzz/fuzz_target.h"

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_text.h"

QVL_FUZZ_TARGET(practice_text)
{
    if (size == 0)
        return 0;
    // The first byte picks the level, the rounding and the offset; the rest is
    // the practice text.
    const std::uint8_t control = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QVL_FUZZ_CHECK(qvl::practiceTextYards(text) >= 0);

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString normalized = qvl::normalizeSingleSwimLine(line);
        QVL_FUZZ_CHECK(qvl::normalizeSingleSwimLine(normalized) == normalized);
    }

    const auto level = qvl::TrainingLevel(control % 6);
    const bool round = (control & 0x40) != 0;
    const qint64 offset = (control & 0x80) ? std::numeric_limits<qint64>::max() - 3 : qint64(control % 61) - 30;
    const QStringList adjusted = qvl::PracticeGenerator::adjustIntervals(lines, level, offset, round);
    QVL_FUZZ_CHECK(adjusted.size() == lines.size());

    // At the collegiate base with no offset a second pass changes nothing.
    const QStringList college = qvl::PracticeGenerator::adjustIntervals(lines, qvl::TrainingLevel::college, 0, false);
    QVL_FUZZ_CHECK(qvl::PracticeGenerator::adjustIntervals(college, qvl::TrainingLevel::college, 0, false) == college);
    return 0;
}
