/*
 * Works out the time an athlete is entered with and renders it as seed text. entryTime takes a
 * typed time first; without one it either walks the courses of a three-letter course mode or asks
 * bestTime, and it does not fall back from the walk to bestTime. Verdicts on cuts go through
 * isMet, which looks at the cuts of a single course, so a time must be passed with the course it
 * is expressed in. Nothing here changes the meet or the database.
 */
#include "analysis/entry_time.h"

#include "analysis/best_time.h"
#include "model/dates.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/swim_time.h"
#include "model/team_database.h"

namespace qvl {

namespace {

// The bounds of one course in seconds; 0 stands for a bound that is not set, so each is checked
// for being above 0 before it is compared.
struct Cuts {
    double faster = 0;
    double slower = 0;
};

Cuts cutsOf(const QualifyingTimes& q, Course course)
{
    switch (course) {
    case Course::scy: return {q.fasterY, q.slowerY};
    case Course::scm: return {q.fasterS, q.slowerS};
    case Course::lcm: return {q.fasterL, q.slowerL};
    }
    return {};
}

QString dayText(const std::optional<QDateTime>& date)
{
    return date ? sharedSlashDateFormatter().string(*date) : QString();
}

} // namespace

BestTimeOptions entrySearchOptions(const Meet& meet, const TeamDatabase& database)
{
    BestTimeOptions options;
    options.since = meet.eligibility.useTimesSince;
    options.meetTypeCode = meet.eligibility.restrictBestTimesToMeetType ? meet.meetTypeCode : QString();
    options.includeRelayLeadOff = database.preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    options.lowAge = 0;
    options.highAge = 109;
    return options;
}

bool isMet(const QualifyingTimes& qualifying, double time, Course course)
{
    const Cuts cuts = cutsOf(qualifying, course);
    // This comes before the check of the time itself, so without cuts even a time of 0 passes.
    if (cuts.faster == 0 && cuts.slower == 0)
        return true;
    // The negated comparison also turns away a NaN, which `time <= 0` would let through.
    if (!(time > 0))
        return false;
    // The faster-than cut is the upper bound and the slower-than cut the lower one: with 60.00 and
    // 55.00, 57.50 passes, 60.01 fails here and 54.99 fails below.
    if (cuts.faster > 0 && time > cuts.faster)
        return false;
    if (cuts.slower > 0 && time < cuts.slower)
        return false;
    return true;
}

bool hasQualifyingTimes(const QualifyingTimes& q)
{
    // Dive points count here but isMet ignores them, so an event with dive points alone has cuts,
    // yet any swim time meets them.
    return q.fasterY + q.slowerY + q.fasterS + q.slowerS + q.fasterL + q.slowerL + q.divePoints > 0;
}

EntryTime entryTime(const Athlete& athlete, const MeetEvent& event, const Meet& meet, const MeetEntry* entry,
                    const TeamDatabase& database, const DatabaseIndex& index)
{
    const bool hasCuts = hasQualifyingTimes(event.qualifying);
    EntryTime result;

    if (entry && entry->customTime) {
        result.time = *entry->customTime;
        result.course = entry->customCourse.value_or(meet.course());
        // A typed time is taken as it stands: no fudge factor.
        result.meetsCut = hasCuts ? isMet(event.qualifying, result.time, result.course) : true;
        result.isCustom = true;
        result.proof = QStringLiteral("Custom time");
        return result;
    }

    const BestTimeOptions options = entrySearchOptions(meet, database);
    const QString& courseMode = meet.courseMode.raw;
    std::optional<BestTime> pick;
    if (courseMode.size() == 3 && hasCuts) {
        // Enter the first course's swim that meets its own cut; failing that,
        // the swim of the first course that has one.
        const std::vector<Course> courses = courseListFromCodes(courseMode);
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, index);
        for (const Course course : courses) {
            const SwimResult* swim =
                detail::fastestAcceptedSwim(swims, event.stroke, event.distance, course, index, options);
            if (!swim)
                continue;
            if (isMet(event.qualifying, swim->time, course)) {
                pick = detail::unconvertedBestTime(*swim, index);
                break;
            }
            // Kept only as a fallback: a later course whose swim meets its cut still replaces it,
            // while later misses do not.
            if (!pick)
                pick = detail::unconvertedBestTime(*swim, index);
        }
        const Course firstCourse = courses.front();
        const double firstCut = cutsOf(event.qualifying, firstCourse).faster;
        // A swim on record is required. With a first cut of 60.00 and a best of 61.20, the entry
        // becomes 60.00 and the proof still shows the 61.20.
        if (pick && !isMet(event.qualifying, pick->time, pick->course) && meet.eligibility.enterAtMinimumQualifyingTime
            && firstCut > 0) {
            result.time = firstCut;
            result.course = firstCourse;
            result.meetsCut = true;
            result.proof = pick->meetName + QLatin1Char(' ') + dayText(pick->date) + QStringLiteral(" (")
                + displaySwimTime(pick->time) + rawValue(pick->course) + QLatin1Char(')');
            return result;
        }
    } else {
        pick = bestTime(athlete.id, event.stroke, event.distance, event.isRelay, courseMode, athlete.gender, database,
                        index, options);
    }

    if (!pick) {
        result.course = meet.course();
        result.meetsCut = !hasCuts;
        return result;
    }

    result.time = pick->time;
    // The course the time is expressed in; for a converted swim, pick->course is the one it was
    // swum in and becomes sourceCourse below.
    result.course = pick->displayCourse;
    result.meetsCut = isMet(event.qualifying, result.time, result.course);
    if (!result.meetsCut) {
        const double fudge = meet.eligibility.fudgeFactorPercent;
        // The factor eases the test only: with a cut of 60.00, 2 percent and a time of 61.00,
        // 59.78 is tested and passes, but the entry keeps 61.00.
        if (fudge > 0 && isMet(event.qualifying, result.time * (1 - fudge / 100), result.course)) {
            result.meetsCut = true;
            result.usedFudge = true;
        } else {
            result.meetsCut = !hasCuts;
        }
    }
    result.converted = pick->converted;
    result.proof = pick->meetName + QLatin1Char(' ') + dayText(pick->date);
    if (pick->converted && pick->sourceTime) {
        result.sourceTime = pick->sourceTime;
        result.sourceCourse = pick->course;
    }
    return result;
}

QString entryTimeSeedText(const EntryTime& time, bool decimalComma)
{
    // Returning here keeps all marks off, so a missing time never shows an asterisk, even when the
    // event has cuts.
    if (!(time.time > 0))
        return QStringLiteral("NT");
    QString text = formatSwimTime(time.time) + rawValue(time.course);
    if (decimalComma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (time.converted)
        text += QLatin1Char('\'');
    if (time.usedFudge)
        text.prepend(QLatin1Char('%'));
    if (!time.meetsCut)
        text.prepend(QLatin1Char('*'));
    return text;
}

} // namespace qvl
