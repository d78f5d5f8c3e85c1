// The STD reader takes any bytes: it reads only whole records, and what it
// reads writes back into a file it reads again.

#include "formats/hytek/hytek_standards.h"
#include "fuzz/fuzz_target.h"


#include <cmath>

// Parses the input under a fixed file name, bounds the result by the input's length, then writes
// the set at a fixed moment and parses that, so a run depends on the input alone.
QVL_FUZZ_TARGET(std)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const std::optional<qvl::TimeStandardSet> set = qvl::parseHytekStandards(bytes, QStringLiteral("seed.std"));
    if (!set)
        return 0;
    // Every row has to be covered by 260 bytes of input: 779 bytes allow two rows, not three.
    QVL_FUZZ_CHECK(qsizetype(set->rows.size()) <= bytes.size() / 260);
    QVL_FUZZ_CHECK(set->designators.size() <= 12);
    for (const qvl::StandardRow& row : set->rows) {
        for (const auto* lists : {&row.faster, &row.slower}) {
            for (const auto& list : *lists) {
                QVL_FUZZ_CHECK(list.size() <= set->designators.size());
                for (double t : list)
                    QVL_FUZZ_CHECK(std::isfinite(t) && t >= 0);
            }
        }
    }
    const QByteArray written = qvl::writeHytekStandards(*set, qvl::fuzz::fixedMoment());
    // One record per row and one more, so three rows write 1040 bytes.
    QVL_FUZZ_CHECK(written.size() == 260 * (qsizetype(set->rows.size()) + 1));
    if (!set->rows.empty()) {
        const auto again = qvl::parseHytekStandards(written, QStringLiteral("seed.std"));
        QVL_FUZZ_CHECK(again && again->rows.size() == set->rows.size());
    }
    return 0;
}
