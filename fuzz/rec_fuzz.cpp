// The REC reader takes any bytes: it reads only whole records, and what it
// reads writes back into a file it reads again.

#include "formats/hytek/hytek_records.h"
#include "fuzz/fuzz_target.h"


#include <cmath>

QVL_FUZZ_TARGET(rec)
{
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const std::optional<qvl::RecordSet> set = qvl::parseHytekRecords(bytes, QStringLiteral("seed.rec"));
    if (!set)
        return 0;
    QVL_FUZZ_CHECK(qsizetype(set->rows.size()) <= bytes.size() / 120 - 1);
    for (const qvl::RecordRow& row : set->rows)
        QVL_FUZZ_CHECK(std::isfinite(row.time));
    const QByteArray written = qvl::writeHytekRecords(*set, qvl::fuzz::fixedMoment());
    QVL_FUZZ_CHECK(written.size() == 120 * (qsizetype(set->rows.size()) + 1));
    if (!set->rows.empty()) {
        const auto again = qvl::parseHytekRecords(written, QStringLiteral("seed.rec"));
        QVL_FUZZ_CHECK(again && again->rows.size() <= set->rows.size());
    }
    return 0;
}
