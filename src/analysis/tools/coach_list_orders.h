#pragma once

// The fixed orders of the coach tools' lists. Every one is a stable sort, so
// elements that compare equal keep the order they came in; texts compare by
// `plainOrderLess` (canonically composed code points, no locale) and dates as
// instants. The team pickers' order is `sortTeamsByCode` (model/team.h).

#include "model/meet.h"
#include "model/shared_list.h"
#include "model/stopwatch_swim.h"

#include <QList>
#include <QString>

#include <vector>

namespace qvl {

// The saved swims newest first (by `date`).
QList<StopwatchSwim> sortedPastSwims(const QList<StopwatchSwim>& swims);

// The swims by race number, ascending. Given the newest-first list, swims of
// one race number come out newest first.
QList<StopwatchSwim> swimsByRaceNumber(QList<StopwatchSwim> swims);

// The meets newest start first, read in place: the addresses hold while
// the list is unchanged.
std::vector<const Meet*> meetsNewestFirst(const SharedList<Meet>& meets);

// The splits by split number, ascending.
std::vector<StopwatchSplit> splitsByNumber(std::vector<StopwatchSplit> splits);

// Whether a qualifier row (athlete name, event text) comes before another:
// by name, and by event only when the names are equal.
bool ncaaQualifierBefore(const QString& nameA, const QString& eventA, const QString& nameB,
                         const QString& eventB);

} // namespace qvl
