// Top times reports: best times by name and by event, the top-times grid
// and the season spreadsheet.

#include "reports/builders/performance_reports.h"

#include "analysis/athlete_ages.h"
#include "analysis/meet_prediction.h"
#include "analysis/nisca_table.h"
#include "analysis/personal_bests.h"
#include "analysis/power_points.h"
#include "analysis/record_match.h"
#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/meet_event.h"
#include "model/round_titles.h"
#include "model/standard_events.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "reports/builders/performance_report_helpers.h"
#include "reports/catalog/report_catalog.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace top_times_reports {
namespace {

// Takes column `column` out of the headers, alignments, keys and rows.
void removeColumn(qsizetype column, QStringList& headers, QStringList& align, QStringList& keys,
                  std::vector<std::vector<ReportCell>>& rows)
{
    // The index must be valid in all three lists and in each row, since erasing past the end of a
    // row is undefined. Columns to the right move down by one, so a caller that removes several
    // must start with the rightmost.
    headers.removeAt(column);
    align.removeAt(column);
    keys.removeAt(column);
    for (auto& row : rows)
        row.erase(row.begin() + column);
}

// A count of entries per list: below 0 keeps none, like 0.
qsizetype listLimit(qint64 topN)
{
    // Callers compare a signed loop index with this value, so a limit of 0 ends their loop before
    // the first row.
    return topN > 0 ? qsizetype(topN) : 0;
}

// ---------------------------------------------------------------------------
// Top times by name

std::vector<ReportCell> topTimesNameRow(const ReportContext& context, const Athlete& athlete, const EventKey& key,
                                        const BestTime& best)
{
    // The cut of the age group the swim was swum in.
    const std::optional<qint64> age = ageAtBestTime(athlete, best.resultID, context.index);
    // When the age at the swim is unknown, the athlete's present age picks the age group instead,
    // so the cut is still looked up.
    const QString code
        = context.topTimeStandardCode(best.time, athlete.gender, key.stroke, key.distance, age.value_or(athlete.age));
    // Seven cells in the order of the headers in topTimesNameReport, which removes columns 2
    // (standard) and 6 (splits) by number. Moving a cell here means changing those numbers too.
    // Cells made with ReportCell::html carry markup, so the text inside them is escaped first.
    return {
        ReportCell::html(QStringLiteral("<b>") + escapedHtml(key.shortName()) + QStringLiteral("</b>")),
        topTimeText(best),
        code.isEmpty() ? ReportCell() : ReportCell::html(QStringLiteral("<span class=\"tag\">") + escapedHtml(code)
                                                         + QStringLiteral("</span>")),
        best.legType == LegType::leadOff ? QStringLiteral("Lead-Off") : QString(),
        best.meetName,
        topTimeDateText(best),
        context.topTimeSplitsCell(best),
    };
}

// ---------------------------------------------------------------------------
// Top times by event

struct RankedBest {
    // The athlete is held next to the time so that sorting by time keeps the two together.
    Athlete athlete;
    BestTime best;
};

// The position counts from 0 and the rank shown from 1. Ranks follow the position alone, so two
// equal times at positions 0 and 1 show as 1 and 2. An unknown age leaves the age cell empty,
// though the standard is then still looked up with the athlete's present age.
std::vector<ReportCell> topTimesEventRow(const ReportContext& context, qsizetype position, const RankedBest& line,
                                         Gender gender, const EventKey& key)
{
    const std::optional<qint64> age = ageAtBestTime(line.athlete, line.best.resultID, context.index);
    return {
        QString::number(position + 1),
        line.athlete.displayName(context.db.preferences.nameCase),
        age ? knownAgeText(*age) : QString(),
        performance_report_helpers::teamCodeOf(context, line.athlete.teamID),
        topTimeText(line.best),
        context.topTimeStandardCode(line.best.time, gender, key.stroke, key.distance, age.value_or(line.athlete.age)),
        line.best.meetName,
        topTimeDateText(line.best),
        context.topTimeSplitsCell(line.best),
    };
}

// The relay swims listed for the event in the section's gender and the age
// window.
QList<SwimResult> topRelaySwims(const ReportContext& context, Gender gender, const EventKey& key)
{
    // Unlike the individual lists, which hold one best time per athlete, this gathers every
    // matching swim, so the same relay team can appear several times.
    const Course course = performance_report_helpers::reportCourse(context);
    QList<SwimResult> swims;
    for (const SwimResult& r : context.db.results) {
        // Writing the test as !(time > 0) drops zero and negative times and also NaN, which "time
        // <= 0" would let through.
        if (!r.isRelay || r.gender != gender || r.stroke != key.stroke || r.distance != key.distance
            || r.course != course || !(r.time > 0) || r.status != ResultStatus::ok)
            continue;
        if (context.teamID && r.teamID != context.teamID)
            continue;
        if (!relaySwumInAges(r, context.lowAge, context.highAge, context.index))
            continue;
        // A swim whose meet is gone has no start date: it fails any bound.
        const Meet* meet = context.index.meet(r.meetID);
        if ((context.since || context.until) && !meet)
            continue;
        // Without any bound, a swim whose meet is gone gets past both tests and is listed, with
        // its meet cell empty.
        if (meet && !inReportWindow(meet->startDate, context))
            continue;
        swims.append(r);
    }
    // Swims with equal times keep the order they have in the database, so the ranking is the same
    // on each run.
    std::stable_sort(swims.begin(), swims.end(),
                     [](const SwimResult& a, const SwimResult& b) { return a.time < b.time; });
    return swims;
}

// The ages a spreadsheet row's times were swum at: "10" when they share one,
// "9-10" when they span several, empty when none is known.
struct SwumAges {
    // Both ends are set together by the first known age, so testing one of them is enough, and low
    // never exceeds high.
    std::optional<qint64> low;
    std::optional<qint64> high;

    void add(const std::optional<qint64>& age)
    {
        // An age below 1 is treated like a missing one and does not widen the span.
        if (!age || *age < 1)
            return;
        // Adding 10, 9 and 10 gives low 9 and high 10, shown as "9-10". Adding 10 twice leaves
        // both at 10, shown as "10".
        low = low ? std::min(*low, *age) : *age;
        high = high ? std::max(*high, *age) : *age;
    }
    QString text() const
    {
        if (!low)
            return {};
        if (*low == *high)
            return QString::number(*low);
        return QString::number(*low) + QLatin1Char('-') + QString::number(*high);
    }
};

} // namespace
} // namespace top_times_reports

// ---------------------------------------------------------------------------

HTMLReport topTimesNameReport(const ReportContext& context)
{
    // Goes athlete by athlete and event by event, and writes a heading and a table for each
    // athlete with at least one time.
    HTMLReport report = startReport(context, QStringLiteral("Top Times by Name \u2014 ") +
                                                 reportCourseWord(performance_report_helpers::reportCourse(context)));
    const std::vector<EventKey> events = performance_report_helpers::individualEventKeys(context);
    // An age window takes the swims swum at those ages.
    const BestTimeOptions options = context.swimAgeOptions();
    // Athletes are not filtered by their present age, because the options already pick swims by
    // the age at the swim. With a window of 9 to 10, someone who is 11 today still belongs here
    // for a swim at 10.
    for (const Athlete& athlete : context.athletesOfAnyAge()) {
        std::vector<std::vector<ReportCell>> rows;
        for (const EventKey& key : events)
            if (const std::optional<BestTime> best = context.topTime(athlete, key.stroke, key.distance, options))
                rows.push_back(top_times_reports::topTimesNameRow(context, athlete, key, *best));
        // The heading is written only after this test, so an athlete without times leaves no
        // heading over an empty table.
        if (rows.empty())
            continue;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + rawValue(athlete.gender)
                           + knownAgeSuffix(athlete.age) + QLatin1Char(')'));
        // The header over the lead-off column is blank, while its key below is "Leg". The three
        // lists must stay equally long and in the same order as the cells of topTimesNameRow.
        QStringList headers{QStringLiteral("Event"), QStringLiteral("Time"), QStringLiteral("Std"), QString(),
                            QStringLiteral("Meet"), QStringLiteral("Date"), QStringLiteral("Splits")};
        QStringList keys{QStringLiteral("Event"), QStringLiteral("Time"), QStringLiteral("Std"), QStringLiteral("Leg"),
                         QStringLiteral("Meet"), QStringLiteral("Date"), QStringLiteral("Splits")};
        QStringList align{QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("c"), QStringLiteral("l"),
                          QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")};
        // Splits, column 6, must go before the standard, column 2. The other way round, removing
        // column 2 would move the splits to column 5, and index 6 would then lie past the end.
        if (!context.includeSplits)
            top_times_reports::removeColumn(6, headers, align, keys, rows);
        if (!context.standardSetID)
            top_times_reports::removeColumn(2, headers, align, keys, rows);
        report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), std::nullopt, keys);
    }
    return report;
}

// Six cells in the order of the relay headers in topTimesEventReport. The date is the day of the
// swim when that is known, else the first day of the meet, else empty. Team code and relay letter
// are joined with quotes round the letter, as in "ABC 'A'".
std::vector<ReportCell> topTimesRelayRow(qsizetype position, const SwimResult& result, const ReportContext& context)
{
    const Meet* meet = context.index.meet(result.meetID);
    QString date;
    if (result.swimDate)
        date = sharedSlashDateFormatter().string(*result.swimDate);
    else if (meet)
        date = sharedSlashDateFormatter().string(meet->startDate);
    return {
        QString::number(position + 1),
        performance_report_helpers::teamCodeOf(context, result.teamID) + QStringLiteral(" '") + result.relayLetter +
            QLatin1Char('\''),
        displaySwimTime(result.time),
        context.resultRelayLegNames(result),
        meet ? meet->name : QString(),
        date,
    };
}

// Builds a section per gender. Within it the individual events come first, one ranked table each,
// then the relay events if they are asked for.
HTMLReport topTimesEventReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Top Times by Event \u2014 ") +
                                                 reportCourseWord(performance_report_helpers::reportCourse(context)));
    // Each swim is ranked in the age group it was swum in, and shows the
    // age it was swum at.
    const BestTimeOptions options = context.swimAgeOptions();
    const std::vector<EventKey> keys = context.resultEventKeys();
    const QList<Athlete> athletes = context.athletesOfAnyAge();
    const qsizetype limit = top_times_reports::listLimit(context.topN);
    // A chosen gender gives one section, otherwise there are two, women before men.
    std::vector<Gender> genders;
    if (context.gender)
        genders.push_back(*context.gender);
    else
        genders = {Gender::female, Gender::male};

    // These lists serve each table in the loops below, so they are passed as they are, while the
    // rows, built anew for each table, are moved.
    const QStringList individualHeaders{QStringLiteral("#"),    QStringLiteral("Athlete"), QStringLiteral("Age"),
                                        QStringLiteral("Team"), QStringLiteral("Time"),    QStringLiteral("Std"),
                                        QStringLiteral("Meet"), QStringLiteral("Date"),    QStringLiteral("Splits")};
    const QStringList individualAlign{QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"),
                                      QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("c"),
                                      QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")};
    const QStringList relayHeaders{QStringLiteral("#"),        QStringLiteral("Relay"), QStringLiteral("Time"),
                                   QStringLiteral("Swimmers"), QStringLiteral("Meet"),  QStringLiteral("Date")};
    const QStringList relayAlign{QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"),
                                 QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")};

    for (const Gender gender : genders) {
        QList<Athlete> section;
        for (const Athlete& a : athletes)
            if (a.gender == gender)
                section.append(a);
        // This leaves the whole section, so a gender without athletes in the report shows no
        // relays either.
        if (section.isEmpty())
            continue;
        report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        // The same keys are walked twice, here for individual events and below for relays. That
        // puts the relays after the individual events whatever the order of the keys.
        for (const EventKey& key : keys) {
            if (key.isRelay)
                continue;
            // Holds at most one entry per athlete, the best time in this event. Athletes without
            // one are absent and take up no rank.
            std::vector<top_times_reports::RankedBest> ranked;
            for (const Athlete& a : section)
                if (const std::optional<BestTime> best = context.topTime(a, key.stroke, key.distance, options))
                    ranked.push_back({a, *best});
            if (ranked.empty())
                continue;
            // The sort has to cover the full list before the limit is applied, or the first
            // athletes found would be shown instead of the fastest. Ties keep the order of the
            // athletes.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const top_times_reports::RankedBest& a, const top_times_reports::RankedBest& b) {
                                 return a.best.time < b.best.time;
                             });
            report.addHeading3(key.displayName());
            std::vector<std::vector<ReportCell>> rows;
            // Stops at whichever comes first, the end of the list or the limit: 30 ranked athletes
            // with a limit of 10 give 10 rows, and 4 athletes give 4.
            for (qsizetype i = 0; i < qsizetype(ranked.size()) && i < limit; ++i)
                rows.push_back(top_times_reports::topTimesEventRow(context, i, ranked[size_t(i)], gender, key));
            report.addTable(individualHeaders, std::move(rows), individualAlign, QStringLiteral("compact"));
        }
        if (!context.includeRelays)
            continue;
        for (const EventKey& key : keys) {
            if (!key.isRelay)
                continue;
            // The swims arrive already filtered and sorted by time, so the loop below only has to
            // cut them to the limit.
            const QList<SwimResult> swims = top_times_reports::topRelaySwims(context, gender, key);
            if (swims.isEmpty())
                continue;
            report.addHeading3(key.displayName());
            std::vector<std::vector<ReportCell>> rows;
            for (qsizetype i = 0; i < swims.size() && i < limit; ++i)
                rows.push_back(topTimesRelayRow(i, swims[i], context));
            report.addTable(relayHeaders, std::move(rows), relayAlign, QStringLiteral("compact"));
        }
    }
    return report;
}

// Makes one wide table: four fixed columns, then a column per individual event, and a row per
// athlete. Columns and cells both come from walking the same event list, which keeps them lined
// up.
HTMLReport topTimesSheetReport(const ReportContext& context)
{
    HTMLReport report = startReport(context,
                                    QStringLiteral("Top Times Spreadsheet \u2014 ") +
                                        reportCourseWord(performance_report_helpers::reportCourse(context)),
                                    true);
    const std::vector<EventKey> events = performance_report_helpers::individualEventKeys(context);
    const BestTimeOptions options = context.swimAgeOptions();
    QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Team"),
                        QStringLiteral("Group")};
    // The keys begin as a copy of the four fixed headers. Event columns then get the prefix
    // "event:", so an event's key differs from those four whatever its short name is.
    QStringList keys = headers;
    QStringList align{QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l")};
    for (const EventKey& key : events) {
        headers << key.shortName();
        keys << QStringLiteral("event:") + key.shortName();
        align << QStringLiteral("r");
    }
    std::vector<std::vector<ReportCell>> rows;
    // With an age window, an athlete is listed for the swims swum at those
    // ages, and only with one.
    const bool bySwimAge = context.hasAgeWindow();
    for (const Athlete& athlete : bySwimAge ? context.athletesOfAnyAge() : context.athletes()) {
        // The age cell starts out empty because the ages are known only after the events have been
        // gone through. It is filled in through row[1], so the age must stay the second column.
        std::vector<ReportCell> row{athlete.displayName(context.db.preferences.nameCase), QString(),
                                    performance_report_helpers::teamCodeOf(context, athlete.teamID), athlete.groupCode};
        bool anyTime = false;
        top_times_reports::SwumAges ages;
        for (const EventKey& key : events) {
            const std::optional<BestTime> best = context.topTime(athlete, key.stroke, key.distance, options);
            QString cell;
            if (best) {
                anyTime = true;
                // Ages are gathered only from times shown in the row, so the span describes
                // exactly those cells.
                ages.add(ageAtBestTime(athlete, best->resultID, context.index));
                cell = displaySwimTime(best->time);
                // A trailing apostrophe marks a time that was converted rather than swum in the
                // report's course.
                if (best->converted)
                    cell += QLatin1Char('\'');
            }
            // A missing time still adds an empty cell. Without it, the later times of the row
            // would slip under the wrong events.
            row.push_back(cell);
        }
        // Without an age window, athletes who have no times stay in the table with empty event
        // cells.
        if (bySwimAge && !anyTime)
            continue;
        // The row's times show the ages they were swum at, as the top-times
        // lists do; only a row without a time shows the athlete's age today.
        row[1] = anyTime ? ages.text() : knownAgeText(athlete.age);
        rows.push_back(std::move(row));
    }
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), std::nullopt, keys);
    return report;
}

// Shows one event over the season: a column per meet, a row per athlete and the athlete's best at
// the end. The meets are chosen and sorted first, since the headers, the gathered times and the
// cells all go by the position of a meet in that list.
HTMLReport seasonSheetReport(const ReportContext& context)
{
    // When no event is chosen, the sheet shows the individual 100 freestyle.
    const EventKey event = context.eventKey.value_or(EventKey{Stroke::free, 100, false});
    const Course course = performance_report_helpers::reportCourse(context);
    HTMLReport report = startReport(context,
                                    QStringLiteral("Seasonal Spreadsheet \u2014 ") + event.displayName()
                                        + QStringLiteral(" (") + reportCourseWord(course) + QLatin1Char(')'),
                                    true);
    // Used both to choose the meets and to gather the times, so the two steps agree on what counts
    // as the event. The relay flag has to match too, or a 100 free relay would mix with the
    // individual 100 free.
    const auto isEventSwim = [&](const SwimResult& r) {
        return r.course == course && r.stroke == event.stroke && r.distance == event.distance
            && r.isRelay == event.isRelay;
    };
    std::vector<Meet> meets;
    for (const Meet& meet : context.db.meets) {
        if (!inReportWindow(meet.startDate, context))
            continue;
        const SharedList<SwimResult>& swims = context.meetResults(meet.id);
        // One swim of the event is enough, whatever its time or status. A meet where nobody had a
        // valid time keeps its column, with empty cells.
        if (std::any_of(swims.begin(), swims.end(), isEventSwim))
            meets.push_back(meet);
    }
    // Oldest first, so that an athlete's row reads from left to right through the season.
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet& a, const Meet& b) { return a.startDate < b.startDate; });

    QStringList headers{QStringLiteral("Athlete")};
    QStringList align{QStringLiteral("l")};
    for (const Meet& meet : meets) {
        // The meet name is cut to 14 characters to keep the columns narrow, and the start date on
        // a second line helps tell apart meets whose shortened names are alike.
        headers << leadingCharacters(meet.name, 14) + QLatin1Char('\n')
                + sharedSlashDateFormatter().string(meet.startDate);
        align << QStringLiteral("r");
    }
    headers << QStringLiteral("Best");
    align << QStringLiteral("r");

    // The fastest valid swim per athlete and meet, gathered once.
    std::vector<QHash<QUuid, double>> fastest(meets.size());
    // Entry m of this list belongs to meet m, so the meets must not be reordered from here on.
    // Gathering in one pass spares a search through the meet's results for each athlete.
    for (size_t m = 0; m < meets.size(); ++m)
        for (const SwimResult& r : context.index.resultsByMeet.value(meets[m].id)) {
            // Swims without an athlete have no row to go to. Times of 0 or below, and swims with a
            // status other than ok, must not pass for a fastest time.
            if (!r.athleteID || !isEventSwim(r) || !(r.time > 0) || r.status != ResultStatus::ok)
                continue;
            const auto found = fastest[m].constFind(*r.athleteID);
            // A later swim replaces the stored one only if it is faster: 61.20, then 60.85, then
            // 61.00 leaves 60.85.
            if (found == fastest[m].constEnd() || r.time < *found)
                fastest[m].insert(*r.athleteID, r.time);
        }

    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : context.athletes()) {
        std::vector<ReportCell> row{athlete.displayName(context.db.preferences.nameCase)};
        // The best is taken over the meets shown, not over the athlete's whole history.
        std::optional<double> best;
        for (size_t m = 0; m < meets.size(); ++m) {
            const auto found = fastest[m].constFind(athlete.id);
            if (found == fastest[m].constEnd()) {
                // The empty cell keeps later meets and the best time under their own headers.
                row.push_back(QString());
                continue;
            }
            row.push_back(displaySwimTime(*found));
            if (!best || *found < *best)
                best = *found;
        }
        // An athlete without a valid time at any of these meets is left out, and the best can be
        // read below without a further test.
        if (!best)
            continue;
        row.push_back(displaySwimTime(*best, true));
        rows.push_back(std::move(row));
    }
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"));
    return report;
}

} // namespace qvl
