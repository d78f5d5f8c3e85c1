#pragma once

// The practice generator: a request becomes a whole practice of labelled
// segments (warm-up, pre-set, main set, optional sprint, starts and bonus
// work, warm-down) near a target yardage, with send-offs scaled to the level
// and the lane load, an estimate of the minutes, coaching notes and the
// equipment needed. Every operation is pure; the same request always gives
// the same practice, because every choice draws from one random state seeded
// from the request.

#include "analysis/practice/practice_pools.h"
#include "analysis/practice/practice_random.h"
#include "model/practice.h"
#include "model/practice_request.h"
#include "model/set_template.h"

#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace qvl {

// A send-off or rest token ("1:30", ":45") in whole seconds; none when it
// does not read. Only ASCII digits are read.
std::optional<qint64> parseIntervalSeconds(const QString& token);
// ":05" (colon form below a minute) or "1:05".
QString formatIntervalSeconds(qint64 seconds, bool colonForm);

// The lines of a set as written: an "N rounds of:" line and indented lines
// for two or more rounds, then the extras, then "— " and the notes.
QStringList displayLines(const SetTemplate& set);

namespace PracticeGenerator {

// The random state a request starts from.
PracticeRandomState seedState(const PracticeRequest& request);

// The request's focus, else one read from its special requests, else a random
// one (the only case that draws). Never auto.
PracticeFocus resolveFocus(const PracticeRequest& request, PracticeRandomState& state);

struct RequestTagsResult {
    RequestTags tags;
    bool startsRequested = false;
};
RequestTagsResult requestTags(const QString& specialRequests);

std::optional<QString> focusLabel(PracticeFocus focus);
// "Drill", "Kick", "Pull" or none, read from the words of the lines.
std::optional<QString> setKind(const QStringList& lines);
// "Main Set: V4" becomes "Main Set — Distance: V4"; a label whose head
// already holds an em dash comes back unchanged.
PracticeSegment labelMainSetSegment(const PracticeSegment& segment, PracticeFocus focus);
// In front of the last segment whose label names the warm-down, else at the
// end; the total yards are recomputed.
Practice insertSegmentBeforeWarmDown(Practice practice, const PracticeSegment& segment);

std::vector<MainSetTemplate> mainSetCandidates(PracticeFocus focus, const std::vector<MainSetTemplate>& custom);
MainSetTemplate pickMainSetTemplate(PracticeFocus focus, qint64 targetYards, PracticeRandomState& state,
                                    const std::set<EquipmentItem>& unavailable, std::optional<EnergyZone> zone,
                                    const std::vector<MainSetTemplate>& custom);

struct FittedSet {
    SetTemplate set;
    QStringList lines;
    qint64 yards = 0;
};
SetTemplate scaledSet(const SetTemplate& set, qint64 rounds, double repScale);
// The set with the rounds and repeats whose yards come nearest the target;
// the earliest of equally near trials wins.
FittedSet fitSetToYards(const SetTemplate& set, qint64 targetYards);

// Every send-off after "on" or "@" scaled by the level's factor, shifted by
// the offset, at least 5 seconds and, when `roundToFive`, on a multiple of 5
// from 11 seconds up; rests after "R.I." or "R:" lengthened for the three
// youngest levels. Nothing else in the lines changes.
QStringList adjustIntervals(const QStringList& lines, TrainingLevel level, qint64 offsetSeconds, bool roundToFive);

// Seconds added to every send-off for the swimmers sharing the busiest lane:
// 0 below 5, then 2 for each further pair, at most 20.
qint64 crowdSeconds(qint64 maxSwimmersPerLane);

struct SegmentBudget {
    qint64 warmUp = 0;
    qint64 preSet = 0;
    qint64 warmDown = 0;
};
SegmentBudget segmentBudget(qint64 targetYards, PracticeFocus focus);

PracticeSegment sprintBonusSegment(qint64 yards, PracticeRandomState& state);
PracticeSegment startsSegment(PracticeRandomState& state);
PracticeSegment bonusSegment(qint64 deficit, PracticeFocus focus);
qint64 estimatedMinutes(qint64 totalYards, TrainingLevel level, qint64 instructionalMinutes);
QString intervalNote(TrainingLevel level, qint64 offsetSeconds);

Practice generate(const PracticeRequest& request);

} // namespace PracticeGenerator

} // namespace qvl
