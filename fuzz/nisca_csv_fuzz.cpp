// The NISCA power-point table reader takes any text: it never fails, every
// row it gives is a usable cut, and a line is either a row, passed over, or
// reported, so reported line numbers rise and stay within the text.

#include "analysis/nisca_table.h"
#include "fuzz/fuzz_target.h"

#include <cmath>

QVL_FUZZ_TARGET(nisca_csv)
{
    // Through the decoding a table file gets: UTF-8, else Latin-1.
    const QByteArray bytes = qvl::fuzz::bytesOf(data, size);
    const QString text = qvl::decodeNISCATableText(bytes);
    QVL_FUZZ_CHECK(text.size() <= bytes.size());
    const qvl::NISCATable::ParseResult parsed = qvl::parseNISCACSV(text);
    for (const qvl::NISCATable::Row& row : parsed.rows) {
        QVL_FUZZ_CHECK(row.time > 0 && std::isfinite(row.time));
        QVL_FUZZ_CHECK(row.points >= 0);
        QVL_FUZZ_CHECK(row.key.distance >= 1);
        QVL_FUZZ_CHECK(row.gender != qvl::Gender::mixed);
    }
    qint64 previous = 0;
    for (qint64 line : parsed.unreadableLines) {
        QVL_FUZZ_CHECK(line > previous);
        QVL_FUZZ_CHECK(line <= text.size() + 1);
        previous = line;
    }
    QVL_FUZZ_CHECK(qint64(parsed.rows.size() + parsed.unreadableLines.size()) <= text.size() + 1);
    return 0;
}
