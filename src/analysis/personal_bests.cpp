/*
 * Answers each question about a swim with one pass over the athlete's stored swims, or over the
 * rows of a standard set, and changes nothing in the index. isAthleteBest and previousBestTime
 * share the same validity test and event match, then keep the lowest time. bestTimesByCourse
 * leaves that choice to fastestAcceptedSwim, which applies the caller's options.
 * achievedDesignator works on plain values and needs no index.
 */
#include "analysis/personal_bests.h"

#include "model/database_index.h"
#include "model/time_standard_set.h"


namespace qvl {

namespace {

bool isSameEventAndCourse(const SwimResult& a, const SwimResult& b)
{
    return a.stroke == b.stroke && a.distance == b.distance && a.course == b.course;
}

// The course's list of a row; an empty one when the row has no such list.
const CutTimes& courseTimes(const std::vector<CutTimes>& table, Course course)
{
    // The returned reference may point here, so the empty list has to outlive the call.
    static const CutTimes none;
    const size_t courseIndex = size_t(course);
    return courseIndex < table.size() ? table[courseIndex] : none;
}

} // namespace

bool isValidIndividualSwim(const SwimResult& swim)
{
    // Written as time > 0, the test also turns away a NaN time.
    return swim.time > 0 && swim.status == ResultStatus::ok && !swim.isRelay && swim.legType != LegType::nonLeadOff;
}

bool isAthleteBest(const SwimResult& result, const DatabaseIndex& index)
{
    if (!result.athleteID || !(result.time > 0) || result.status != ResultStatus::ok || result.isRelay)
        return false;
    const SharedList<SwimResult>* swims = detail::athleteSwims(*result.athleteID, index);
    if (!swims)
        return false;
    const SwimResult* best = nullptr;
    for (const SwimResult& swim : *swims) {
        if (!isValidIndividualSwim(swim) || !isSameEventAndCourse(swim, result))
            continue;
        // Only a strictly faster swim replaces the pick: of equal times the
        // one stored first stays the best.
        if (!best || swim.time < best->time)
            best = &swim;
    }
    // Ids are compared, not addresses, because the caller may hold its own copy of the stored
    // swim.
    return best && best->id == result.id;
}

std::optional<double> previousBestTime(const SwimResult& result, const DatabaseIndex& index)
{
    if (!result.athleteID || index.meets.isEmpty())
        return std::nullopt;
    const Meet* ownMeet = index.meet(result.meetID);
    if (!ownMeet)
        return std::nullopt;
    const SharedList<SwimResult>* swims = detail::athleteSwims(*result.athleteID, index);
    if (!swims)
        return std::nullopt;
    std::optional<double> best;
    for (const SwimResult& swim : *swims) {
        if (swim.id == result.id || !isValidIndividualSwim(swim) || !isSameEventAndCourse(swim, result))
            continue;
        // A swim whose meet is unknown has no start to compare: it never
        // counts as earlier.
        const Meet* meet = index.meet(swim.meetID);
        // The comparison is strict, so an earlier round at the same meet, or a swim at another
        // meet with the same start, does not count as a previous best.
        if (!meet || !(meet->startDate < ownMeet->startDate))
            continue;
        if (!best || swim.time < *best)
            best = swim.time;
    }
    return best;
}

std::optional<QString> achievedDesignator(const TimeStandardSet& set, double time, Course course, Gender gender,
                                          Stroke stroke, qint64 distance, bool isRelay, qint64 age)
{
    if (!(time > 0))
        return std::nullopt;
    const StandardRow* row = nullptr;
    for (const StandardRow& candidate : set.rows) {
        if (candidate.gender != gender || candidate.stroke != stroke || candidate.distance != distance
            || candidate.isRelay != isRelay)
            continue;
        // Stretches open-ended bands: a row for 19 to 99 is searched as 19 to 999, so age 100
        // still matches. A negative age matches no row.
        const qint64 lowest = candidate.lowAge <= 0 ? 0 : candidate.lowAge;
        const qint64 highest = candidate.highAge >= 99 ? 999 : candidate.highAge;
        if (age >= lowest && age <= highest) {
            row = &candidate;
            // The first matching row decides alone; when it yields no code, later rows are not
            // tried.
            break;
        }
    }
    if (!row || set.designators.empty())
        return std::nullopt;

    // Both passes walk the times the row holds, in column order: a column
    // without a faster (or slower) time is passed over by its pass.
    const size_t columns = set.designators.size();
    const CutTimes& fasterTimes = courseTimes(row->faster, course);
    const CutTimes& slowerTimes = courseTimes(row->slower, course);
    for (const auto& [i, faster] : fasterTimes.times()) {
        // Stopping at the first index past the designators relies on times() running in ascending
        // column order.
        if (i >= columns)
            break;
        if (!(faster > 0) || time > faster)
            continue;
        // A slower bound of 0 means none. With a faster cut of 60.00 and a slower bound of 58.00,
        // 59.00 and 60.00 earn the code, while 57.50 moves on to the next column.
        const double slower = slowerTimes[i];
        if (slower != 0 && time < slower)
            continue;
        return set.designators[i].code;
    }
    for (const auto& [i, slower] : slowerTimes.times()) {
        if (i >= columns)
            break;
        // Columns with a faster cut were settled by the first pass. With no faster cut and a
        // slower bound of 70.00, a time of 71.50 earns the code.
        if (slower > 0 && time >= slower && fasterTimes[i] == 0)
            return set.designators[i].code;
    }
    return std::nullopt;
}

std::map<Course, BestTime> bestTimesByCourse(const QUuid& athleteID, Stroke stroke, qint64 distance,
                                             const DatabaseIndex& index, const BestTimeOptions& options)
{
    std::map<Course, BestTime> bests;
    const SharedList<SwimResult>* swims = detail::athleteSwims(athleteID, index);
    for (const Course course : {Course::scy, Course::scm, Course::lcm}) {
        if (const SwimResult* swim = detail::fastestAcceptedSwim(swims, stroke, distance, course, index, options))
            bests.emplace(course, detail::unconvertedBestTime(*swim, index));
    }
    return bests;
}

} // namespace qvl
