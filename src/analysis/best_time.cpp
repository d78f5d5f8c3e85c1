#include "analysis/best_time.h"

#include "analysis/athlete_ages.h"

#include "model/course_conversion.h"
#include "model/team_database.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>

namespace qvl {

namespace best_time {
namespace {

constexpr std::array<Course, 3> kPoolCourses{Course::scy, Course::scm, Course::lcm};

bool isYards(Course course)
{
    return course == Course::scy;
}

// The distance of an individual freestyle swum in `course` that stands for the
// event's distance in `target`: the yards and metre distance swims are the
// same races under another pool length.
qint64 distanceInCourse(Stroke stroke, qint64 distance, bool isRelay, Course course, Course target)
{
    if (stroke != Stroke::free || isRelay || course == target || isYards(course) == isYards(target))
        return distance;
    if (isYards(target)) {
        switch (distance) {
        case 500: return 400;
        case 1000: return 800;
        case 1650: return 1500;
        default: return distance;
        }
    }
    switch (distance) {
    case 400: return 500;
    case 800: return 1000;
    case 1500: return 1650;
    default: return distance;
    }
}

// Each swim of an athlete's group lives in a block of its own, so a search
// through a long history waits on memory far more than it computes. Asking
// for the swims a few places ahead lets those waits overlap; reading the
// swim's address touches only the group's table of pointers.
constexpr qsizetype kPrefetchAhead = 16;

// (Always inlined: a function that only prefetches counts as free of effects,
// and a call to it is dropped as dead.)
[[gnu::always_inline]] inline void prefetchSwim(const SharedList<SwimResult>& swims, qsizetype at)
{
    if (at < swims.size()) {
        const SwimResult& swim = swims.at(at);
        // The fields every search reads first (course, stroke, distance,
        // time, status), which may straddle two cache lines.
        __builtin_prefetch(&swim.stroke);
        __builtin_prefetch(&swim.status);
    }
}

} // namespace
} // namespace best_time

bool BestTimeOptions::accepts(const SwimResult& swim, Stroke stroke, qint64 distance, const DatabaseIndex& index) const
{
    // The event and the mark first: they sit together in the record and turn
    // away most swims without reading the rest of it.
    if (swim.stroke != stroke || swim.distance != distance || !(swim.time > 0) || swim.status != ResultStatus::ok
        || swim.isRelay)
        return false;
    if (swim.isExhibition && !includeExhibition)
        return false;
    if (swim.legType == LegType::nonLeadOff && !includeNonLeadOff)
        return false;
    if (swim.legType == LegType::leadOff && !includeRelayLeadOff)
        return false;
    if (roundFilter && swim.round != *roundFilter)
        return false;
    if (meetID && swim.meetID != *meetID)
        return false;
    // A swim counts for the age group it was swum in, not the one its
    // swimmer is in today.
    if (agesAtSwim && (lowAge >= 1 || highAge < 99)) {
        const std::optional<qint64> age = ageAtSwim(index.athlete(swim.athleteID), swim, index.meet(swim.meetID));
        if (!age || (lowAge >= 1 && *age < lowAge) || (highAge < 99 && *age > highAge))
            return false;
    }
    // The meet is looked up only for a filter that needs it: a search over a
    // long history asks this of every swim of the event.
    if (!since && !until && meetTypeCode.isEmpty())
        return true;
    const Meet* meet = index.meet(swim.meetID);
    if (!meet)
        return true;
    if (since && meet->startDate < *since)
        return false;
    if (until && meet->startDate > *until)
        return false;
    if (!meetTypeCode.isEmpty() && meet->meetTypeCode != meetTypeCode)
        return false;
    return true;
}

size_t qHash(const BestTime& best, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, best.time);
    seed = combine(seed, int(best.course));
    seed = combine(seed, int(best.displayCourse));
    seed = combine(seed, best.converted);
    seed = combine(seed, best.meetID.value_or(QUuid()));
    seed = combine(seed, best.meetID.has_value());
    seed = combine(seed, best.meetName);
    seed = combine(seed, best.date.value_or(QDateTime()));
    seed = combine(seed, best.date.has_value());
    seed = combine(seed, best.resultID.value_or(QUuid()));
    seed = combine(seed, best.resultID.has_value());
    seed = combine(seed, int(best.legType));
    seed = combine(seed, best.sourceTime.value_or(0.0));
    seed = combine(seed, best.sourceTime.has_value());
    return seed;
}

namespace detail {

const SharedList<SwimResult>* athleteSwims(const QUuid& athleteID, const DatabaseIndex& index)
{
    const auto it = index.resultsByAthlete.constFind(athleteID);
    return it == index.resultsByAthlete.cend() ? nullptr : &it.value();
}

const SwimResult* fastestAcceptedSwim(const SharedList<SwimResult>* swims, Stroke stroke, qint64 distance, Course course,
                                      const DatabaseIndex& index, const BestTimeOptions& options)
{
    if (!swims)
        return nullptr;
    const SwimResult* fastest = nullptr;
    const qsizetype count = swims->size();
    for (qsizetype i = 0; i < count; ++i) {
        best_time::prefetchSwim(*swims, i + best_time::kPrefetchAhead);
        const SwimResult& swim = swims->at(i);
        // The course test first: it is the cheapest and rejects most swims.
        if (swim.course != course || !options.accepts(swim, stroke, distance, index))
            continue;
        // Only a strictly faster swim replaces the pick, so of equal times
        // the one stored first wins.
        if (!fastest || swim.time < fastest->time)
            fastest = &swim;
    }
    return fastest;
}

void prefetchSwims(const SharedList<SwimResult>* swims)
{
    if (!swims)
        return;
    for (qsizetype i = 0; i < best_time::kPrefetchAhead; ++i)
        best_time::prefetchSwim(*swims, i);
}

BestTime unconvertedBestTime(const SwimResult& swim, const DatabaseIndex& index)
{
    BestTime best;
    best.time = swim.time;
    best.course = swim.course;
    best.displayCourse = swim.course;
    best.converted = false;
    best.meetID = swim.meetID;
    if (const Meet* meet = index.meet(swim.meetID)) {
        best.meetName = meet->name;
        best.date = meet->startDate;
    }
    best.resultID = swim.id;
    best.legType = swim.legType;
    return best;
}

} // namespace detail

std::optional<BestTime> detail::bestTimeInSwims(const SharedList<SwimResult>* swims, Stroke stroke, qint64 distance,
                                                bool isRelay, Course convertedTo, Gender gender,
                                                const TeamDatabase& database, const DatabaseIndex& index,
                                                const BestTimeOptions& options)
{
    using best_time::kPoolCourses;
    if (!swims)
        return std::nullopt;
    // One walk through the athlete's swims finds the fastest of every
    // course at once.
    std::array<qint64, kPoolCourses.size()> lookFor{};
    for (size_t c = 0; c < kPoolCourses.size(); ++c)
        lookFor[c] = best_time::distanceInCourse(stroke, distance, isRelay, kPoolCourses[c], convertedTo);
    std::array<const SwimResult*, kPoolCourses.size()> fastest{};
    const qsizetype count = swims->size();
    for (qsizetype i = 0; i < count; ++i) {
        best_time::prefetchSwim(*swims, i + best_time::kPrefetchAhead);
        const SwimResult& swim = swims->at(i);
        const auto c = size_t(std::find(kPoolCourses.cbegin(), kPoolCourses.cend(), swim.course) - kPoolCourses.cbegin());
        if (c == kPoolCourses.size() || !options.accepts(swim, stroke, lookFor[c], index))
            continue;
        // Only a strictly faster swim replaces the pick, so of equal times
        // the one stored first wins.
        if (!fastest[c] || swim.time < fastest[c]->time)
            fastest[c] = &swim;
    }

    // Each course's pick in the course asked for; the result is made only
    // for the fastest of them.
    const SwimResult* winner = nullptr;
    double winnerTime = 0;
    for (size_t c = 0; c < kPoolCourses.size(); ++c) {
        const SwimResult* swim = fastest[c];
        if (!swim)
            continue;
        // The event's own distance: the converter knows both numberings.
        const double time = kPoolCourses[c] == convertedTo
            ? swim->time
            : convertSwimTime(swim->time, kPoolCourses[c], convertedTo, stroke, distance, isRelay, gender,
                              database.preferences)
                  .time;
        // Courses are visited in order, so an equal time keeps the earlier.
        if (!winner || time < winnerTime) {
            winner = swim;
            winnerTime = time;
        }
    }
    if (!winner)
        return std::nullopt;
    BestTime best = detail::unconvertedBestTime(*winner, index);
    if (winner->course != convertedTo) {
        best.time = winnerTime;
        best.displayCourse = convertedTo;
        best.converted = true;
        best.sourceTime = winner->time;
    }
    return best;
}

std::optional<BestTime> bestTime(const QUuid& athleteID, Stroke stroke, qint64 distance, bool isRelay,
                                 Course convertedTo, Gender gender, const TeamDatabase& database,
                                 const DatabaseIndex& index, const BestTimeOptions& options)
{
    return detail::bestTimeInSwims(detail::athleteSwims(athleteID, index), stroke, distance, isRelay, convertedTo,
                                   gender, database, index, options);
}

std::optional<BestTime> bestTime(const QUuid& athleteID, Stroke stroke, qint64 distance, bool isRelay,
                                 const QString& courseMode, Gender gender, const TeamDatabase& database,
                                 const DatabaseIndex& index, const BestTimeOptions& options)
{
    const bool onlyOneCourse = courseMode.size() == 2 && courseMode.at(1) == QLatin1Char('O');
    if (onlyOneCourse || courseMode.size() == 3) {
        const SharedList<SwimResult>* swims = detail::athleteSwims(athleteID, index);
        for (const Course course : courseListFromCodes(onlyOneCourse ? courseMode.left(1) : courseMode)) {
            if (const SwimResult* swim = detail::fastestAcceptedSwim(swims, stroke, distance, course, index, options))
                return detail::unconvertedBestTime(*swim, index);
        }
        return std::nullopt;
    }
    return bestTime(athleteID, stroke, distance, isRelay, courseFromCode(courseMode.left(1)), gender, database, index,
                    options);
}

std::optional<BestTime> bestRelayTime(const std::optional<QUuid>& teamID, Stroke stroke, qint64 distance,
                                      Gender gender, Course course, const TeamDatabase& database,
                                      const DatabaseIndex& index, const QString& letter)
{
    const QString wantedLetter = letter.toUpper();
    const SwimResult* fastest = nullptr;
    for (const SwimResult& swim : database.results) {
        if (!swim.isRelay || swim.stroke != stroke || swim.distance != distance || swim.course != course
            || swim.gender != gender || !(swim.time > 0) || swim.status != ResultStatus::ok)
            continue;
        if (teamID && swim.teamID != teamID)
            continue;
        if (!wantedLetter.isEmpty() && swim.relayLetter.toUpper() != wantedLetter)
            continue;
        if (!fastest || swim.time < fastest->time)
            fastest = &swim;
    }
    if (!fastest)
        return std::nullopt;
    BestTime best = detail::unconvertedBestTime(*fastest, index);
    best.legType = LegType::actual;
    return best;
}

} // namespace qvl
