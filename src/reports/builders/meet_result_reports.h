#pragma once

// The pieces the meet result reports share: the team filter of a swim, the
// event sections a meet's swims fall into, the order of swims inside a round,
// the round words and the cells of one results-by-event row. Reports that list
// a meet's swims use these so their sections, order and cells never disagree.
// Read-only; never fail.

#include "model/report_cell.h"
#include "model/swim_result.h"
#include "reports/builders/report_scoring.h"
#include "reports/context/report_context.h"

#include <QList>
#include <QString>

#include <vector>

namespace qvl {

// Whether the swim passes the chosen team: no team chosen, the swim's own
// team is it, or else the swim's athlete has it as first team (the second
// and third teams never count).
bool resultMatchesTeam(const ReportContext& context, const SwimResult& result);

// Stroke index (free 0 … diving 5) × 10000 + distance + 10000, plus 100000
// for relays: a 100 back is 20100, a 200 free relay 110200.
qint64 resultEventOrderNumber(const SwimResult& result);

// The time text with "." as "," when shown times use a decimal comma and the
// course letter: "25.30Y".
QString resultTimeWithCourse(double time, Course course);

// Whether `a` comes before `b` inside one round: two different places (both
// 1 or more) by place; then a swim with a time and status ok before one that
// is not ok (or has no time); then the smaller time, or the smaller dive total
// for diving. Not a strict weak ordering once placed and unplaced swims meet,
// so sort with `stableInsertionSort`, never with std::sort.
bool resultsEventSwimPrecedes(const SwimResult& a, const SwimResult& b);

// The eleven cells of one results-by-event row, in column order: place,
// name (markup: the athlete with the best mark, or the relay with its
// swimmers), age, team, seed, time or dive points, points, heat/lane,
// reaction, change against the previous best (only with `showDelta`) and
// splits.
std::vector<ReportCell> resultsEventRow(const ReportContext& context, const SwimResult& result, bool showDelta);

} // namespace qvl
