#include "analysis/best_time.h"

#include "model/course_conversion.h"
#include "model/team_database.h"

#include <QHashFunctions>

#include <array>

namespace qvl {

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

} // namespace

bool BestTimeOptions::accepts(const SwimResult& swim, Stroke stroke, qint64 distance, const DatabaseIndex& index) const
{
    if (swim.isRelay || swim.stroke != stroke || swim.distance != distance || !(swim.time > 0)
        || swim.status != ResultStatus::ok)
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
    for (const SwimResult& swim : *swims) {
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

std::optional<BestTime> bestTime(const QUuid& athleteID, Stroke stroke, qint64 distance, bool isRelay,
                                 Course convertedTo, Gender gender, const TeamDatabase& database,
                                 const DatabaseIndex& index, const BestTimeOptions& options)
{
    const SharedList<SwimResult>* swims = detail::athleteSwims(athleteID, index);
    if (!swims)
        return std::nullopt;
    std::optional<BestTime> best;
    for (const Course course : kPoolCourses) {
        const qint64 lookFor = distanceInCourse(stroke, distance, isRelay, course, convertedTo);
        const SwimResult* swim = detail::fastestAcceptedSwim(swims, stroke, lookFor, course, index, options);
        if (!swim)
            continue;
        BestTime found = detail::unconvertedBestTime(*swim, index);
        if (course != convertedTo) {
            // The event's own distance: the converter knows both numberings.
            found.time = convertSwimTime(swim->time, course, convertedTo, stroke, distance, isRelay, gender,
                                         database.preferences)
                             .time;
            found.displayCourse = convertedTo;
            found.converted = true;
            found.sourceTime = swim->time;
        }
        // Courses are visited in order, so an equal time keeps the earlier.
        if (!best || found.time < best->time)
            best = std::move(found);
    }
    return best;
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
