#pragma once

// A deterministic synthetic team database for measurements: the same sizes
// and seed always give the same records, ids and dates, so the same bytes.

#include "model/team_database.h"

namespace qvl::bench {

struct SyntheticSizes {
    qint64 athletes = 450;
    qint64 meets = 180;
    qint64 results = 7650;
    quint64 seed = 1;
};

// Teams (one per 150 athletes, as many women as men), athletes with contact,
// medical and registration details, meets with sessions and 24 events in
// yards, short-course or long-course metres, an entry per result, results
// with splits (a sixth of them relays with four legs swum by athletes of the
// relay's team and gender), time standards, records, practices and
// attendance sessions. The counts asked for are the counts made.
TeamDatabase syntheticDatabase(const SyntheticSizes& sizes);

// The sizes that give a document of about `megabytes` MB.
SyntheticSizes sizesForMegabytes(double megabytes, quint64 seed = 1);

// The database of about `megabytes` MB, made once per process and size
// (main thread only).
const TeamDatabase& syntheticDatabaseOfMegabytes(int megabytes);

} // namespace qvl::bench
