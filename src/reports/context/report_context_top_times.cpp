/*
 * Finds one athlete's best time for an event and turns it into the pieces a report prints. The
 * option builders turn the report's settings into a search filter, topTime runs the search, and
 * the remaining functions read the resulting BestTime. Missing data ends as nullopt, an empty cell
 * or empty text, except that a missing time prints as NT.
 */
#include "reports/context/report_context.h"

#include "analysis/personal_bests.h"
#include "model/dates.h"
#include "model/swim_time.h"

namespace qvl {

BestTimeOptions ReportContext::topTimesOptions() const
{
    BestTimeOptions options;
    options.since = since;
    options.until = until;
    options.includeRelayLeadOff = db.preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = false;
    options.includeExhibition = includeExhibition;
    // Wide bounds: the report's own lowAge and highAge come in only through swimAgeOptions.
    options.lowAge = 0;
    options.highAge = 109;
    return options;
}

BestTimeOptions ReportContext::swimAgeOptions() const
{
    // Starting from topTimesOptions keeps the date window and the relay and exhibition choices the
    // same in both.
    BestTimeOptions options = topTimesOptions();
    options.lowAge = lowAge;
    options.highAge = highAge;
    options.agesAtSwim = true;
    return options;
}

std::optional<BestTime> ReportContext::topTime(const Athlete& athlete, Stroke stroke, qint64 distance,
                                               const BestTimeOptions& options) const
{
    // topTimeStandardCode uses the same fallback; if the two differed, a time would be judged by
    // another course's standards.
    const Course reportCourse = course.value_or(Course::scy);
    if (showConverted)
        return bestTime(athlete.id, stroke, distance, false, reportCourse, athlete.gender, db, index, options);
    const SwimResult* swim = detail::fastestAcceptedSwim(detail::athleteSwims(athlete.id, index), stroke, distance,
                                                         reportCourse, index, options);
    if (!swim)
        return std::nullopt;
    return detail::unconvertedBestTime(*swim, index);
}

QString ReportContext::topTimeStandardCode(double time, Gender gender, Stroke stroke, qint64 distance,
                                           qint64 age) const
{
    if (!standardSetID)
        return {};
    for (const TimeStandardSet& set : db.standards) {
        if (set.id != *standardSetID)
            continue;
        return achievedDesignator(set, time, course.value_or(Course::scy), gender, stroke, distance, false, age)
            .value_or(QString());
    }
    return {};
}

ReportCell ReportContext::topTimeSplitsCell(const BestTime& best) const
{
    if (!includeSplits || !best.resultID)
        return {};
    for (const SwimResult& result : db.results) {
        if (result.id != *best.resultID)
            continue;
        if (result.splits.empty())
            return {};
        return splitsCell(result.splits, result.time, splitStyle);
    }
    return {};
}

QString topTimeText(const BestTime& best)
{
    // The negated comparison also catches NaN, so zero, negative and NaN times print as NT.
    if (!(best.time > 0))
        return QStringLiteral("NT");
    QString text = displaySwimTime(best.time) + rawValue(best.displayCourse);
    if (best.converted)
        text += QLatin1Char('\'');
    return text;
}

QString topTimeDateText(const BestTime& best)
{
    return best.date ? sharedSlashDateFormatter().string(*best.date) : QString();
}

} // namespace qvl
