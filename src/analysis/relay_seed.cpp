/*
 * Finds a seed time for a relay entry by two separate routes. relayEntrySeed tries its sources in
 * turn, stops at the first that gives a time, and returns it with its course and a text on its
 * origin; the searches in stored times and results go through all three courses and convert before
 * comparing. relaySeedTime returns a bare number, stays within the meet's course and never adds up
 * legs. The two can therefore differ for one entry, and a change to one does not carry over to the
 * other.
 */
#include "analysis/relay_seed.h"

#include "analysis/relay_candidates.h"
#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <array>

namespace qvl {

namespace {

// The order settles ties: when two courses give equal times after conversion, the earlier one here
// supplies the source text.
constexpr std::array<Course, 3> kCourseOrder{Course::scy, Course::scm, Course::lcm};

// Empty parts are left out: the label "Results" with no meet name and no date, converted from long
// course, reads "Results (converted from LCM)".
QString foundSource(const QString& label, const QString& meetName, const std::optional<QDateTime>& date,
                    Course swumIn, bool converted)
{
    QString text = label;
    if (!meetName.isEmpty())
        text += QStringLiteral(" \u00B7 ") + meetName;
    if (date)
        text += u' ' + sharedSlashDateFormatter().string(*date);
    if (converted)
        text += QStringLiteral(" (converted from ") + relayCourseText(swumIn) + u')';
    return text;
}

// A time swum in `from` expressed in `to`.
ConvertedTime inCourse(double time, Course from, Course to, Stroke stroke, qint64 distance, bool isRelay,
                       Gender gender, const TeamDatabase& database)
{
    // A time already in the target course skips the conversion, so it stays exact and is not
    // marked as converted.
    if (from == to)
        return {time, false};
    return convertSwimTime(time, from, to, stroke, distance, isRelay, gender, database.preferences);
}

// The first candidate in course order, replaced only by a strictly faster one.
void keepFaster(std::optional<RelayEntrySeed>& kept, RelayEntrySeed candidate)
{
    // With 101.50 kept, another 101.50 is ignored and 101.49 replaces it.
    if (!kept || candidate.time < kept->time)
        kept = std::move(candidate);
}

} // namespace

QString relayCourseText(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    // Reached only by a value outside the three courses; the text is then empty.
    return {};
}

std::optional<RelayEntrySeed> teamRelayBestTime(const std::optional<QUuid>& teamID, Stroke stroke, qint64 distance,
                                                bool isRelay, Gender gender, const QString& letter, Course course,
                                                const TeamDatabase& database)
{
    std::optional<RelayEntrySeed> kept;
    for (const Course swumIn : kCourseOrder) {
        // The fastest record is picked within one course first, where times compare directly, so
        // at most one conversion per course is needed.
        const RelayBestTime* fastest = nullptr;
        for (const RelayBestTime& best : database.relayBestTimes) {
            if (best.teamID != teamID || best.stroke != stroke || best.distance != distance || best.gender != gender
                || best.letter != letter || !(best.time > 0) || best.course != swumIn)
                continue;
            if (!fastest || best.time < fastest->time)
                fastest = &best;
        }
        if (!fastest)
            continue;
        const ConvertedTime t = inCourse(fastest->time, swumIn, course, stroke, distance, isRelay, gender, database);
        keepFaster(kept, {t.time, course, t.converted,
                          foundSource(QStringLiteral("Hand-keyed"), fastest->meetName, fastest->date, swumIn,
                                      t.converted)});
    }
    return kept;
}

std::optional<BestTime> fastestRelaySwim(const std::optional<QUuid>& teamID, Stroke stroke, qint64 distance,
                                         Gender gender, const QString& letter, Course course,
                                         const TeamDatabase& database, const DatabaseIndex& index)
{
    return bestRelayTime(teamID, stroke, distance, gender, course, database, index, letter);
}

// Without the meet type restriction the type code keeps its default. The lead-off preference
// matters here because captured lead-off legs are stored as individual swims.
BestTimeOptions relayLegBestOptions(const Meet& meet, const TeamDatabase& database)
{
    BestTimeOptions options;
    options.since = meet.eligibility.useTimesSince;
    if (meet.eligibility.restrictBestTimesToMeetType)
        options.meetTypeCode = meet.meetTypeCode;
    options.includeRelayLeadOff = database.preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = true;
    options.includeExhibition = true;
    return options;
}

std::optional<BestTime> relayLegBest(const std::optional<QUuid>& athleteID, qsizetype legIndex, const MeetEvent& event,
                                     const Meet& meet, const TeamDatabase& database, const DatabaseIndex& index)
{
    const Athlete* athlete = index.athlete(athleteID);
    if (!athlete)
        return std::nullopt;
    // Searches under the athlete's own gender, not the event's, so a relay whose gender differs
    // from a swimmer's still finds that swimmer's times.
    return bestTime(athlete->id, relayLegStroke(event.stroke, legIndex), relayLegDistance(event.distance), false,
                    meet.courseMode.raw, athlete->gender, database, index, relayLegBestOptions(meet, database));
}

std::optional<RelayEntrySeed> relayEntrySeed(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                                             const TeamDatabase& database, const DatabaseIndex& index)
{
    const Course meetCourse = meet.course();
    // A custom time of 0 or less counts as not set. A typed course is kept as it is, so the
    // returned course can differ from the meet's.
    if (entry.customTime && *entry.customTime > 0)
        return RelayEntrySeed{*entry.customTime, entry.customCourse.value_or(meetCourse), false,
                              QStringLiteral("Custom time")};

    // A hand-keyed record ends the search even when the results hold something faster: 100.00
    // keyed wins over 99.00 swum.
    if (std::optional<RelayEntrySeed> handKeyed =
            teamRelayBestTime(entry.teamID, event.stroke, event.distance, event.isRelay, event.gender,
                              entry.relayLetter, meetCourse, database))
        return handKeyed;

    std::optional<RelayEntrySeed> fromResults;
    // Each course's best swim is compared after conversion, so a long course swim that converts to
    // 99.80 beats a yards swim of 100.10.
    for (const Course swumIn : kCourseOrder) {
        const std::optional<BestTime> swim = fastestRelaySwim(entry.teamID, event.stroke, event.distance, event.gender,
                                                              entry.relayLetter, swumIn, database, index);
        if (!swim)
            continue;
        const ConvertedTime t = inCourse(swim->time, swumIn, meetCourse, event.stroke, event.distance, event.isRelay,
                                         event.gender, database);
        keepFaster(fromResults, {t.time, meetCourse, t.converted,
                                 foundSource(QStringLiteral("Results"), swim->meetName, swim->date, swumIn,
                                             t.converted)});
    }
    if (fromResults)
        return fromResults;

    if (entry.relayLegs.size() < 4)
        return std::nullopt;
    double sum = 0;
    for (qsizetype leg = 0; leg < 4; ++leg) {
        const std::optional<BestTime> best = relayLegBest(entry.relayLegs[size_t(leg)], leg, event, meet, database,
                                                          index);
        // One leg without a time voids the whole sum, because a total of three legs would pass for
        // a very fast relay.
        if (!best)
            return std::nullopt;
        sum += best->time;
    }
    // Rounding removes the noise of adding doubles: 25.11, 26.20, 27.05 and 24.30 give 102.66.
    return RelayEntrySeed{roundedToHundredths(sum), meetCourse, false, QStringLiteral("Aggregate of leg bests")};
}

double relaySeedTime(const MeetEntry& entry, const MeetEvent& event, const Meet& meet, const TeamDatabase& database,
                     const DatabaseIndex& /*index*/)
{
    if (entry.customTime && *entry.customTime > 0)
        return *entry.customTime;

    const Course course = meet.course();
    // An entry without a team accepts every record, and an entry with one rejects records that
    // carry none. teamRelayBestTime differs: there a missing team matches only a missing team.
    const auto teamMatches = [&](const std::optional<QUuid>& teamID) {
        return !entry.teamID || (teamID && *teamID == *entry.teamID);
    };

    std::optional<double> fastest;
    for (const SwimResult& swim : database.results) {
        if (!swim.isRelay || swim.stroke != event.stroke || swim.distance != event.distance
            || swim.gender != event.gender || swim.course != course || !(swim.time > 0)
            || swim.status != ResultStatus::ok || !teamMatches(swim.teamID))
            continue;
        if (!fastest || swim.time < *fastest)
            fastest = swim.time;
    }
    // Any matching swim settles the seed, even if a stored best time is faster.
    if (fastest)
        return *fastest;

    std::optional<double> fastestStored;
    for (const RelayBestTime& stored : database.relayBestTimes) {
        if (stored.stroke != event.stroke || stored.distance != event.distance || stored.gender != event.gender
            || stored.course != course || !(stored.time > 0) || !teamMatches(stored.teamID))
            continue;
        // An exact letter returns at once, ahead of faster times: with A at 98.00 and B at 101.20
        // stored, entry B gets 101.20 and entry C gets 98.00.
        if (stored.letter == entry.relayLetter)
            return stored.time;
        if (!fastestStored || stored.time < *fastestStored)
            fastestStored = stored.time;
    }
    // 0 can only mean no seed, since each source above accepts only times greater than 0.
    return fastestStored.value_or(0);
}

} // namespace qvl

