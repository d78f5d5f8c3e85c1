// Performance reports: top times, the two spreadsheets, improvement at a
// meet, high point, power points, the predicted meet, goal times, time
// standards, records and record matches.

#include "reports/builders/performance_reports.h"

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
#include "reports/catalog/report_catalog.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace performance_reports {
namespace {

const QString kDot = QStringLiteral(" \u00B7 ");
const QString kEmDash = QStringLiteral("\u2014");

Course reportCourse(const ReportContext& context)
{
    return context.course.value_or(Course::scy);
}

// "%.2f", with a decimal comma where times are shown with one.
QString twoDecimals(double value)
{
    QString text = QString::asprintf("%.2f", value);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

std::vector<EventKey> individualEventKeys(const ReportContext& context)
{
    std::vector<EventKey> keys;
    for (const EventKey& key : context.resultEventKeys())
        if (!key.isRelay)
            keys.push_back(key);
    return keys;
}

QString teamCodeOf(const ReportContext& context, const std::optional<QUuid>& teamID)
{
    const Team* team = context.index.team(teamID);
    return team ? team->code : QString();
}

QString meetNameOf(const ReportContext& context, const std::optional<QUuid>& meetID)
{
    const Meet* meet = context.index.meet(meetID);
    return meet ? meet->name : QString();
}

// Takes column `column` out of the headers, alignments, keys and rows.
void removeColumn(qsizetype column, QStringList& headers, QStringList& align, QStringList& keys,
                  std::vector<std::vector<ReportCell>>& rows)
{
    headers.removeAt(column);
    align.removeAt(column);
    keys.removeAt(column);
    for (auto& row : rows)
        row.erase(row.begin() + column);
}

// A count of entries per list: below 0 keeps none, like 0.
qsizetype listLimit(qint64 topN)
{
    return topN > 0 ? qsizetype(topN) : 0;
}

// ---------------------------------------------------------------------------
// Top times by name

std::vector<ReportCell> topTimesNameRow(const ReportContext& context, const Athlete& athlete, const EventKey& key,
                                        const BestTime& best)
{
    const QString code = context.topTimeStandardCode(best.time, athlete.gender, key.stroke, key.distance, athlete.age);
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
    Athlete athlete;
    BestTime best;
};

std::vector<ReportCell> topTimesEventRow(const ReportContext& context, qsizetype position, const RankedBest& line,
                                         Gender gender, const EventKey& key)
{
    return {
        QString::number(position + 1),
        line.athlete.displayName(context.db.preferences.nameCase),
        knownAgeText(line.athlete.age),
        teamCodeOf(context, line.athlete.teamID),
        topTimeText(line.best),
        context.topTimeStandardCode(line.best.time, gender, key.stroke, key.distance, line.athlete.age),
        line.best.meetName,
        topTimeDateText(line.best),
        context.topTimeSplitsCell(line.best),
    };
}

// The relay swims listed for the event in the section's gender.
QList<SwimResult> topRelaySwims(const ReportContext& context, Gender gender, const EventKey& key)
{
    const Course course = reportCourse(context);
    QList<SwimResult> swims;
    for (const SwimResult& r : context.db.results) {
        if (!r.isRelay || r.gender != gender || r.stroke != key.stroke || r.distance != key.distance
            || r.course != course || !(r.time > 0) || r.status != ResultStatus::ok)
            continue;
        if (context.teamID && r.teamID != context.teamID)
            continue;
        // A swim whose meet is gone has no start date: it fails any bound.
        const Meet* meet = context.index.meet(r.meetID);
        if ((context.since || context.until) && !meet)
            continue;
        if (meet && !inReportWindow(meet->startDate, context))
            continue;
        swims.append(r);
    }
    std::stable_sort(swims.begin(), swims.end(),
                     [](const SwimResult& a, const SwimResult& b) { return a.time < b.time; });
    return swims;
}

// ---------------------------------------------------------------------------
// Improvement

// ---------------------------------------------------------------------------
// Power points

QString pointsTableName(PowerPointsTable table)
{
    switch (table) {
    case PowerPointsTable::ambrel: return QStringLiteral("Ambrel Points");
    case PowerPointsTable::fina: return QStringLiteral("FINA / World Aquatics Points");
    case PowerPointsTable::nisca: return QStringLiteral("NISCA Power Points");
    }
    return {};
}

QString pointsTableNote(PowerPointsTable table)
{
    switch (table) {
    case PowerPointsTable::ambrel:
        return QStringLiteral(
            "Ambrel Points = 1000 \u00D7 (B \u00F7 T)\u00B3, rounded. T is the swim; yards swims, and events with no "
            "long-course base, are first converted to short-course meters with the Standard conversion. B is the "
            "World Aquatics points base time for the event (the world record: SCM 2025, LCM 2026) \u00D7 an age "
            "factor, the average gap between USA Swimming's 2024\u20132028 motivational AAAA times and those base "
            "times (boys / girls): 8 & under 1.746 / 1.569, 9\u201310 1.532 / 1.406, 11\u201312 1.343 / 1.261, "
            "13\u201314 1.216 / 1.182, 15\u201316 1.162 / 1.143, 17 & over (and age unknown) 1.133 / 1.133. About "
            "1000 = an AAAA swim for the age group. 25s use half the 50 base; mixed relays average the men's and "
            "women's bases. Diving isn't scored.");
    case PowerPointsTable::fina:
        return QStringLiteral(
            "World Aquatics points = 1000 \u00D7 (B \u00F7 T)\u00B3 against the World Aquatics points base time for "
            "the event (short course 2025, long course 2026, mixed relays included); yards swims are converted to "
            "short-course meters first. Events with no World Aquatics base time (25s, long-course 100 IM) score 0.");
    case PowerPointsTable::nisca:
        return QStringLiteral(
            "NISCA power points: the points of the slowest NISCA cut the time beats (yards; meters swims are "
            "converted to yards first). NISCA's table does not come with the program: until you import one, none is "
            "loaded and NISCA points are 0.");
    }
    return {};
}

// The metre distance a yards freestyle distance is scored on.
qint64 metreDistance(Stroke stroke, qint64 distance)
{
    if (stroke != Stroke::free)
        return distance;
    switch (distance) {
    case 500: return 400;
    case 1000: return 800;
    case 1650: return 1500;
    default: return distance;
    }
}

double powerPoints(const ReportContext& context, const Athlete& athlete, const EventKey& key, double time,
                   Course course)
{
    const Gender gender = athlete.gender;
    // The conversion factors and the NISCA table know men and women only.
    const Gender scored = gender == Gender::mixed ? Gender::male : gender;
    switch (context.pointsTable) {
    case PowerPointsTable::ambrel:
        return ambrelPoints(time, course, gender, key.stroke, key.distance, false, athlete.age);
    case PowerPointsTable::fina: {
        double swum = time;
        Course baseCourse = course;
        qint64 baseDistance = key.distance;
        if (course == Course::scy) {
            swum = convertSwimTime(time, Course::scy, Course::scm, key.stroke, key.distance, false, scored,
                                   context.db.preferences)
                       .time;
            baseCourse = Course::scm;
            baseDistance = metreDistance(key.stroke, key.distance);
        }
        const std::optional<double> base =
            worldAquaticsBaseTime(key.stroke, baseDistance, false, baseCourse, gender);
        if (!base || !(*base > 0) || !(swum > 0))
            return 0;
        return std::round(1000.0 * std::pow(*base / swum, 3));
    }
    case PowerPointsTable::nisca: {
        double yards = time;
        if (course != Course::scy)
            yards = convertSwimTime(time, course, Course::scy, key.stroke, key.distance, false, scored,
                                    context.db.preferences)
                        .time;
        return double(NISCATable::shared().points(yards, scored, key.stroke, key.distance, false));
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Records and standards

// The gender sections of a set, in their fixed order.
const Gender kSetGenders[] = {Gender::female, Gender::male, Gender::mixed};

// A record's or result's value: a dive score always with a point, a swim as
// shown times are; nothing for no value.
QString recordValueText(double value, Stroke stroke)
{
    if (!(value > 0))
        return {};
    if (stroke == Stroke::diving)
        return QString::asprintf("%.2f", value);
    return displaySwimTime(value);
}

// The cut at course list `course` and designator `designator`; 0 where the
// row holds no such list or position.
double standardCut(const std::vector<CutTimes>& lists, qsizetype course, qsizetype designator)
{
    if (course < 0 || course >= qsizetype(lists.size()) || designator < 0)
        return 0;
    return lists[size_t(course)][size_t(designator)];
}

QString standardCell(const StandardRow& row, qsizetype course, qsizetype designator)
{
    const double faster = standardCut(row.faster, course, designator);
    const double slower = standardCut(row.slower, course, designator);
    if (faster > 0 && slower > 0)
        return displaySwimTime(slower) + QStringLiteral("\u2013") + displaySwimTime(faster);
    if (faster > 0)
        return displaySwimTime(faster);
    if (slower > 0)
        return QStringLiteral("\u2265") + displaySwimTime(slower);
    return {};
}

QString recordLegText(LegType leg)
{
    switch (leg) {
    case LegType::actual: return {};
    case LegType::leadOff: return QStringLiteral("Lead-Off");
    case LegType::nonLeadOff: return QStringLiteral("Relay Split");
    }
    return {};
}

const RecordSet* chosenRecordSet(const ReportContext& context)
{
    if (!context.recordSetID)
        return nullptr;
    for (const RecordSet& set : context.db.recordSets)
        if (set.id == *context.recordSetID)
            return &set;
    return nullptr;
}

} // namespace
} // namespace performance_reports

// ---------------------------------------------------------------------------

HTMLReport topTimesNameReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Top Times by Name \u2014 ") +
                                                 reportCourseWord(performance_reports::reportCourse(context)));
    const std::vector<EventKey> events = performance_reports::individualEventKeys(context);
    const BestTimeOptions options = context.topTimesOptions();
    for (const Athlete& athlete : context.athletes()) {
        std::vector<std::vector<ReportCell>> rows;
        for (const EventKey& key : events)
            if (const std::optional<BestTime> best = context.topTime(athlete, key.stroke, key.distance, options))
                rows.push_back(performance_reports::topTimesNameRow(context, athlete, key, *best));
        if (rows.empty())
            continue;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + rawValue(athlete.gender)
                           + knownAgeSuffix(athlete.age) + QLatin1Char(')'));
        QStringList headers{QStringLiteral("Event"), QStringLiteral("Time"), QStringLiteral("Std"), QString(),
                            QStringLiteral("Meet"), QStringLiteral("Date"), QStringLiteral("Splits")};
        QStringList keys{QStringLiteral("Event"), QStringLiteral("Time"), QStringLiteral("Std"), QStringLiteral("Leg"),
                         QStringLiteral("Meet"), QStringLiteral("Date"), QStringLiteral("Splits")};
        QStringList align{QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("c"), QStringLiteral("l"),
                          QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")};
        if (!context.includeSplits)
            performance_reports::removeColumn(6, headers, align, keys, rows);
        if (!context.standardSetID)
            performance_reports::removeColumn(2, headers, align, keys, rows);
        report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), std::nullopt, keys);
    }
    return report;
}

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
        performance_reports::teamCodeOf(context, result.teamID) + QStringLiteral(" '") + result.relayLetter +
            QLatin1Char('\''),
        displaySwimTime(result.time),
        context.resultRelayLegNames(result),
        meet ? meet->name : QString(),
        date,
    };
}

HTMLReport topTimesEventReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Top Times by Event \u2014 ") +
                                                 reportCourseWord(performance_reports::reportCourse(context)));
    const BestTimeOptions options = context.topTimesOptions();
    const std::vector<EventKey> keys = context.resultEventKeys();
    const QList<Athlete> athletes = context.athletes();
    const qsizetype limit = performance_reports::listLimit(context.topN);
    std::vector<Gender> genders;
    if (context.gender)
        genders.push_back(*context.gender);
    else
        genders = {Gender::female, Gender::male};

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
        if (section.isEmpty())
            continue;
        report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        for (const EventKey& key : keys) {
            if (key.isRelay)
                continue;
            std::vector<performance_reports::RankedBest> ranked;
            for (const Athlete& a : section)
                if (const std::optional<BestTime> best = context.topTime(a, key.stroke, key.distance, options))
                    ranked.push_back({a, *best});
            if (ranked.empty())
                continue;
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const performance_reports::RankedBest& a, const performance_reports::RankedBest& b) {
                                 return a.best.time < b.best.time;
                             });
            report.addHeading3(key.displayName());
            std::vector<std::vector<ReportCell>> rows;
            for (qsizetype i = 0; i < qsizetype(ranked.size()) && i < limit; ++i)
                rows.push_back(performance_reports::topTimesEventRow(context, i, ranked[size_t(i)], gender, key));
            report.addTable(individualHeaders, std::move(rows), individualAlign, QStringLiteral("compact"));
        }
        if (!context.includeRelays)
            continue;
        for (const EventKey& key : keys) {
            if (!key.isRelay)
                continue;
            const QList<SwimResult> swims = performance_reports::topRelaySwims(context, gender, key);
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

HTMLReport topTimesSheetReport(const ReportContext& context)
{
    HTMLReport report = startReport(context,
                                    QStringLiteral("Top Times Spreadsheet \u2014 ") +
                                        reportCourseWord(performance_reports::reportCourse(context)),
                                    true);
    const std::vector<EventKey> events = performance_reports::individualEventKeys(context);
    const BestTimeOptions options = context.topTimesOptions();
    QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Team"),
                        QStringLiteral("Group")};
    QStringList keys = headers;
    QStringList align{QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l")};
    for (const EventKey& key : events) {
        headers << key.shortName();
        keys << QStringLiteral("event:") + key.shortName();
        align << QStringLiteral("r");
    }
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : context.athletes()) {
        std::vector<ReportCell> row{athlete.displayName(context.db.preferences.nameCase), knownAgeText(athlete.age),
                                    performance_reports::teamCodeOf(context, athlete.teamID), athlete.groupCode};
        for (const EventKey& key : events) {
            const std::optional<BestTime> best = context.topTime(athlete, key.stroke, key.distance, options);
            QString cell;
            if (best) {
                cell = displaySwimTime(best->time);
                if (best->converted)
                    cell += QLatin1Char('\'');
            }
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), std::nullopt, keys);
    return report;
}

HTMLReport seasonSheetReport(const ReportContext& context)
{
    const EventKey event = context.eventKey.value_or(EventKey{Stroke::free, 100, false});
    const Course course = performance_reports::reportCourse(context);
    HTMLReport report = startReport(context,
                                    QStringLiteral("Seasonal Spreadsheet \u2014 ") + event.displayName()
                                        + QStringLiteral(" (") + reportCourseWord(course) + QLatin1Char(')'),
                                    true);
    const auto isEventSwim = [&](const SwimResult& r) {
        return r.course == course && r.stroke == event.stroke && r.distance == event.distance
            && r.isRelay == event.isRelay;
    };
    std::vector<Meet> meets;
    for (const Meet& meet : context.db.meets) {
        if (!inReportWindow(meet.startDate, context))
            continue;
        const SharedList<SwimResult>& swims = context.meetResults(meet.id);
        if (std::any_of(swims.begin(), swims.end(), isEventSwim))
            meets.push_back(meet);
    }
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet& a, const Meet& b) { return a.startDate < b.startDate; });

    QStringList headers{QStringLiteral("Athlete")};
    QStringList align{QStringLiteral("l")};
    for (const Meet& meet : meets) {
        headers << leadingCharacters(meet.name, 14) + QLatin1Char('\n')
                + sharedSlashDateFormatter().string(meet.startDate);
        align << QStringLiteral("r");
    }
    headers << QStringLiteral("Best");
    align << QStringLiteral("r");

    // The fastest valid swim per athlete and meet, gathered once.
    std::vector<QHash<QUuid, double>> fastest(meets.size());
    for (size_t m = 0; m < meets.size(); ++m)
        for (const SwimResult& r : context.index.resultsByMeet.value(meets[m].id)) {
            if (!r.athleteID || !isEventSwim(r) || !(r.time > 0) || r.status != ResultStatus::ok)
                continue;
            const auto found = fastest[m].constFind(*r.athleteID);
            if (found == fastest[m].constEnd() || r.time < *found)
                fastest[m].insert(*r.athleteID, r.time);
        }

    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& athlete : context.athletes()) {
        std::vector<ReportCell> row{athlete.displayName(context.db.preferences.nameCase)};
        std::optional<double> best;
        for (size_t m = 0; m < meets.size(); ++m) {
            const auto found = fastest[m].constFind(athlete.id);
            if (found == fastest[m].constEnd()) {
                row.push_back(QString());
                continue;
            }
            row.push_back(displaySwimTime(*found));
            if (!best || *found < *best)
                best = *found;
        }
        if (!best)
            continue;
        row.push_back(displaySwimTime(*best, true));
        rows.push_back(std::move(row));
    }
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"));
    return report;
}

HTMLReport improvementReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Improvement"), QStringLiteral("Improvement"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate);

    struct Line {
        QString name;
        std::vector<ReportCell> cells;
    };
    std::vector<Line> lines;
    qint64 bests = 0;
    double dropped = 0;
    for (const SwimResult& r : context.index.resultsByMeet.value(meet->id)) {
        if (r.isRelay || !(r.time > 0) || r.status != ResultStatus::ok || r.legType == LegType::nonLeadOff)
            continue;
        const Athlete* athlete = context.athlete(r.athleteID);
        if (!athlete)
            continue;
        if (context.teamID && athlete->teamID != context.teamID)
            continue;
        const std::optional<double> previous = previousBestTime(r, context.index);
        const bool lifetimeBest = isAthleteBest(r, context.index);
        const double change = previous ? *previous - r.time : 0;
        if (lifetimeBest)
            ++bests;
        if (change > 0)
            dropped += change;
        const std::optional<QUuid> teamID = r.teamID ? r.teamID : athlete->teamID;
        QString delta = QStringLiteral("first swim");
        if (previous)
            delta = (change >= 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                    performance_reports::twoDecimals(std::abs(change));
        lines.push_back({athlete->displayName(context.db.preferences.nameCase),
                         {
                             athlete->displayName(context.db.preferences.nameCase),
                             QString::number(r.ageAtMeet >= 1 ? r.ageAtMeet : athlete->age),
                             performance_reports::teamCodeOf(context, teamID),
                             EventKey{r.stroke, r.distance, false}.shortName(),
                             roundPluralTitle(r.round),
                             displaySwimTime(r.time) + rawValue(r.course),
                             previous ? displaySwimTime(*previous) : performance_reports::kEmDash,
                             delta,
                             lifetimeBest ? ReportCell::html(QStringLiteral("<span class=\"best\">BEST</span>"))
                                          : ReportCell(),
                         }});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.name < b.name; });
    std::vector<std::vector<ReportCell>> rows;
    for (Line& line : lines)
        rows.push_back(std::move(line.cells));
    const QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Age"),   QStringLiteral("Team"),
                              QStringLiteral("Event"),   QStringLiteral("Round"), QStringLiteral("Time"),
                              QStringLiteral("Prev Best"), QStringLiteral("\u0394"), QString()};
    QStringList keys = headers;
    keys.last() = QStringLiteral("Best");
    report.addTable(headers, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"),
                     QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("c")},
                    QStringLiteral("compact"), std::nullopt, keys);
    report.addNote(QString::number(bests) + QStringLiteral(" lifetime bests \u00B7 total time dropped ")
                   + performance_reports::twoDecimals(dropped) + QLatin1Char('s'));
    return report;
}

HTMLReport highPointReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("High Point"));
    const bool relayPoints = context.columnOn(QStringLiteral("Relay points"));
    struct Tally {
        double points = 0;
        qint64 swims = 0;
        qint64 legs = 0;
    };
    QHash<QUuid, Tally> tallies;
    for (const SwimResult& r : context.db.results) {
        if (r.status != ResultStatus::ok)
            continue;
        const Meet* meet = context.index.meet(r.meetID);
        if (!meet || !inReportWindow(meet->startDate, context))
            continue;
        if (context.meetID && r.meetID != *context.meetID)
            continue;
        if (r.isRelay) {
            // A quarter each, however many legs were recorded.
            const double share = relayPoints ? r.points * 0.25 : 0;
            for (const std::optional<QUuid>& leg : r.relayLegs) {
                if (!leg)
                    continue;
                Tally& tally = tallies[*leg];
                tally.points += share;
                tally.legs += 1;
            }
            continue;
        }
        if (!r.athleteID)
            continue;
        Tally& tally = tallies[*r.athleteID];
        tally.points += r.points;
        tally.swims += 1;
    }
    std::vector<std::pair<Athlete, Tally>> ranked;
    for (const Athlete& a : context.athletes()) {
        const auto found = tallies.constFind(a.id);
        if (found != tallies.constEnd())
            ranked.emplace_back(a, *found);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second.points > b.second.points; });
    std::vector<std::vector<ReportCell>> rows;
    for (size_t i = 0; i < ranked.size(); ++i) {
        const auto& [athlete, tally] = ranked[i];
        rows.push_back({QString::number(i + 1), athlete.displayName(context.db.preferences.nameCase), knownAgeText(athlete.age),
                        performance_reports::teamCodeOf(context, athlete.teamID),
                        QString::asprintf("%.1f", tally.points), QString::number(tally.swims),
                        QString::number(tally.legs)});
    }
    report.addTable({QStringLiteral("#"), QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Team"),
                     QStringLiteral("Points"), QStringLiteral("Ind swims"), QStringLiteral("Relay legs")},
                    std::move(rows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"));
    report.addNote(relayPoints ? QStringLiteral("Relay points are split evenly across the four legs.")
                               : QStringLiteral("Individual points only (relay points left out)."));
    return report;
}

HTMLReport powerPointsReport(const ReportContext& context)
{
    const Course course = performance_reports::reportCourse(context);
    HTMLReport report = startReport(context, QStringLiteral("Points System \u2014 ") +
                                                 performance_reports::pointsTableName(context.pointsTable));
    report.subtitle = reportCourseWord(course) + performance_reports::kDot + context.filterDescription();
    const BestTimeOptions options = context.topTimesOptions();
    struct Line {
        Athlete athlete;
        QString event;
        double points = 0;
        BestTime best;
    };
    std::vector<Line> lines;
    const std::vector<EventKey> events = performance_reports::individualEventKeys(context);
    for (const Athlete& athlete : context.athletes()) {
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, context.index);
        for (const EventKey& key : events) {
            const SwimResult* swim =
                detail::fastestAcceptedSwim(swims, key.stroke, key.distance, course, context.index, options);
            if (!swim)
                continue;
            const double points = performance_reports::powerPoints(context, athlete, key, swim->time, course);
            if (!(points > 0))
                continue;
            lines.push_back({athlete, key.shortName(), points, detail::unconvertedBestTime(*swim, context.index)});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.points > b.points; });
    std::vector<std::vector<ReportCell>> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        rows.push_back({QString::number(i + 1), line.athlete.displayName(context.db.preferences.nameCase), knownAgeText(line.athlete.age),
                        performance_reports::teamCodeOf(context, line.athlete.teamID), line.event,
                        displaySwimTime(line.best.time) + rawValue(line.best.course),
                        QString::number(qint64(line.points)), line.best.meetName, topTimeDateText(line.best)});
    }
    report.addTable({QStringLiteral("#"), QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Team"),
                     QStringLiteral("Event"), QStringLiteral("Time"), QStringLiteral("Points"), QStringLiteral("Meet"),
                     QStringLiteral("Date")},
                    std::move(rows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("l")},
                    QStringLiteral("compact"));
    report.addNote(performance_reports::pointsTableNote(context.pointsTable));
    // No table ships with the program, so an empty ranking needs a reason.
    if (context.pointsTable == PowerPointsTable::nisca && NISCATable::shared().rowCount() == 0)
        report.addParagraph(QStringLiteral("No NISCA table is loaded; import one under Preferences."), QString());
    return report;
}

HTMLReport predictReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Predict Results"), QStringLiteral("Predict Results"), meet);
    if (!meet)
        return report;

    QList<QUuid> teamIDs;
    if (context.teamID)
        teamIDs.append(*context.teamID);
    for (const QUuid& id : context.opponentTeamIDs)
        if (id != context.teamID && !teamIDs.contains(id))
            teamIDs.append(id);
    if (teamIDs.isEmpty())
        for (const Team& team : context.db.teams)
            teamIDs.append(team.id);

    const Team* first = teamIDs.isEmpty() ? nullptr : context.index.team(teamIDs.first());
    const bool college = first && first->teamType == TeamType::college;
    const std::vector<double> individualPoints =
        college ? std::vector<double>{9, 4, 3, 2, 1, 0} : std::vector<double>{6, 4, 3, 2, 1, 0};
    const std::vector<double> relayPoints = college ? std::vector<double>{11, 4, 2, 0} : std::vector<double>{8, 4, 2, 0};

    QStringList codes;
    for (const QUuid& id : teamIDs)
        codes << performance_reports::teamCodeOf(context, id);
    report.subtitle = codes.join(QStringLiteral(" vs "));

    const std::vector<PredictedEvent> events = predictMeet(*meet, teamIDs, context.perTeam, individualPoints,
                                                           relayPoints, context.perTeam, 2, context.db, context.index);
    // Totals in the order teams first scored; equal totals keep that order.
    std::vector<std::pair<QString, double>> totals;
    const auto ranking = [&totals] {
        std::vector<std::pair<QString, double>> ordered = totals;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        return ordered;
    };
    for (const PredictedEvent& predicted : events) {
        report.addHeading3(reportEventLabel(predicted.event, context.db));
        std::vector<std::vector<ReportCell>> rows;
        for (const PredictedSwim& swim : predicted.swims) {
            rows.push_back({swim.place >= 1 ? QString::number(swim.place) : QString(), swim.name, swim.teamCode,
                            displaySwimTime(swim.time),
                            swim.points > 0 ? QString::asprintf("%.0f", swim.points) : QString()});
            auto found = std::find_if(totals.begin(), totals.end(),
                                      [&swim](const auto& total) { return total.first == swim.teamCode; });
            if (found == totals.end())
                totals.emplace_back(swim.teamCode, swim.points);
            else
                found->second += swim.points;
        }
        report.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Team"), QStringLiteral("Time"),
                         QStringLiteral("Pts")},
                        std::move(rows),
                        {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                         QStringLiteral("r")},
                        QStringLiteral("compact"));
        QStringList items;
        for (const auto& [code, total] : ranking())
            items << code + QLatin1Char(' ') + QString::asprintf("%.0f", total);
        report.addParagraph(QStringLiteral("Running score: ") + items.join(performance_reports::kDot),
                            QStringLiteral("muted"));
    }
    report.addHeading2(QStringLiteral("Predicted Final Score"));
    std::vector<std::vector<ReportCell>> rows;
    for (const auto& [code, total] : ranking())
        rows.push_back({code, QString::asprintf("%.0f", total)});
    report.addTable({QStringLiteral("Team"), QStringLiteral("Points")}, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("r")});
    return report;
}

HTMLReport goalsReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Goal Times"));
    // Goals are measured against every swim the athlete has made.
    BestTimeOptions options;
    options.includeRelayLeadOff = true;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    for (const Athlete& athlete : context.athletes()) {
        if (athlete.goals.empty())
            continue;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase));
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, context.index);
        std::vector<std::vector<ReportCell>> rows;
        for (const GoalTime& goal : athlete.goals) {
            const SwimResult* best =
                detail::fastestAcceptedSwim(swims, goal.stroke, goal.distance, goal.course, context.index, options);
            ReportCell gap;
            if (best) {
                const double behind = best->time - goal.time;
                gap = behind <= 0 ? ReportCell::html(QStringLiteral("<span class=\"best\">achieved</span>"))
                                  : ReportCell(performance_reports::twoDecimals(behind));
            }
            const QString courseText = goal.course == Course::scy   ? QStringLiteral("SCY")
                                       : goal.course == Course::scm ? QStringLiteral("SCM")
                                                                    : QStringLiteral("LCM");
            rows.push_back({EventKey{goal.stroke, goal.distance, false}.displayName(), courseText,
                            displaySwimTime(goal.time, true),
                            best ? displaySwimTime(best->time) : performance_reports::kEmDash, gap});
        }
        report.addTable({QStringLiteral("Event"), QStringLiteral("Course"), QStringLiteral("Goal"),
                         QStringLiteral("Current Best"), QStringLiteral("Gap")},
                        std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("r"),
                         QStringLiteral("r")},
                        QStringLiteral("compact"));
    }
    return report;
}

HTMLReport standardsReport(const ReportContext& context)
{
    const TimeStandardSet* set = nullptr;
    if (context.standardSetID)
        for (const TimeStandardSet& candidate : context.db.standards)
            if (candidate.id == *context.standardSetID) {
                set = &candidate;
                break;
            }
    if (!set)
        return HTMLReport(QStringLiteral("Time Standards"), QStringLiteral("No set selected"));

    HTMLReport report = startReport(context, QStringLiteral("Time Standards \u2014 ") + set->name,
                                    set->designators.size() > 4);
    QStringList subtitle;
    for (const QString& part : {set->year, set->description})
        if (!part.isEmpty())
            subtitle << part;
    report.subtitle = subtitle.join(performance_reports::kDot);

    std::vector<Course> courses;
    if (context.course)
        courses.push_back(*context.course);
    else
        courses = {Course::scy, Course::scm, Course::lcm};
    QStringList headers{QStringLiteral("Event")};
    QStringList align{QStringLiteral("l")};
    for (const Course course : courses)
        for (const Designator& designator : set->designators) {
            headers << rawValue(course) + QLatin1Char(' ') + designator.code;
            align << QStringLiteral("r");
        }

    for (const Gender gender : performance_reports::kSetGenders) {
        std::vector<StandardRow> rows;
        for (const StandardRow& row : set->rows)
            if (row.gender == gender)
                rows.push_back(row);
        if (rows.empty())
            continue;
        report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        // Bands by their ages as numbers: a text order would put "-1-8"
        // or "10-12" in the wrong place.
        std::vector<std::pair<qint64, qint64>> bands;
        for (const StandardRow& row : rows) {
            const std::pair<qint64, qint64> band{row.lowAge, row.highAge};
            if (std::find(bands.begin(), bands.end(), band) == bands.end())
                bands.push_back(band);
        }
        std::stable_sort(bands.begin(), bands.end());
        for (const auto& [low, high] : bands) {
            std::vector<StandardRow> bandRows;
            for (const StandardRow& row : rows)
                if (row.lowAge == low && row.highAge == high)
                    bandRows.push_back(row);
            std::stable_sort(bandRows.begin(), bandRows.end(), [](const StandardRow& a, const StandardRow& b) {
                return eventOrderKey(a.stroke, a.distance, a.isRelay) < eventOrderKey(b.stroke, b.distance, b.isRelay);
            });
            report.addHeading3(ageRangeLabel(low, high));
            std::vector<std::vector<ReportCell>> cells;
            for (const StandardRow& row : bandRows) {
                std::vector<ReportCell> line{EventKey{row.stroke, row.distance, row.isRelay}.shortName()};
                for (const Course course : courses)
                    for (qsizetype d = 0; d < qsizetype(set->designators.size()); ++d)
                        line.push_back(performance_reports::standardCell(row, qsizetype(course), d));
                cells.push_back(std::move(line));
            }
            report.addTable(headers, std::move(cells), align, QStringLiteral("compact"));
        }
    }
    return report;
}

HTMLReport recordsReport(const ReportContext& context)
{
    const RecordSet* set = performance_reports::chosenRecordSet(context);
    if (!set)
        return HTMLReport(QStringLiteral("Records"), QStringLiteral("No set selected"));
    HTMLReport report = startReport(context, QStringLiteral("Records \u2014 ") + set->name);
    report.subtitle = reportCourseWord(set->course) + performance_reports::kDot + set->year;
    const QStringList headers{QStringLiteral("Age"),  QStringLiteral("Event"), QStringLiteral("Time"),
                              QStringLiteral("Holder"), QStringLiteral("Team"), QStringLiteral("Date"),
                              QStringLiteral("Meet"), QString()};
    QStringList keys = headers;
    keys.last() = QStringLiteral("Leg");
    for (const Gender gender : performance_reports::kSetGenders) {
        std::vector<RecordRow> rows;
        for (const RecordRow& row : set->rows)
            if (row.gender == gender)
                rows.push_back(row);
        if (rows.empty())
            continue;
        std::stable_sort(rows.begin(), rows.end(), [](const RecordRow& a, const RecordRow& b) {
            if (a.lowAge != b.lowAge)
                return a.lowAge < b.lowAge;
            return eventOrderKey(a.stroke, a.distance, a.isRelay) < eventOrderKey(b.stroke, b.distance, b.isRelay);
        });
        report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        std::vector<std::vector<ReportCell>> cells;
        for (const RecordRow& row : rows) {
            QString holder = row.holder;
            if (!row.relayNames.isEmpty())
                holder += QStringLiteral(" (") + row.relayNames + QLatin1Char(')');
            cells.push_back({ageRangeLabel(row.lowAge, row.highAge), row.eventName(),
                             performance_reports::recordValueText(row.time, row.stroke), holder, row.team,
                             row.date ? sharedSlashDateFormatter().string(*row.date) : QString(), row.meetName,
                             performance_reports::recordLegText(row.legType)});
        }
        report.addTable(headers, std::move(cells),
                        {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                         QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")},
                        QStringLiteral("compact"), std::nullopt, keys);
    }
    return report;
}

HTMLReport recordMatchReport(const ReportContext& context)
{
    const RecordSet* set = performance_reports::chosenRecordSet(context);
    if (!set)
        return HTMLReport(QStringLiteral("Record Match"), QStringLiteral("No record set selected"));
    HTMLReport report = startReport(context, QStringLiteral("Record Match \u2014 ") + set->name);
    report.subtitle = reportCourseWord(set->course);
    if (const Meet* meet = context.meet())
        report.subtitle += performance_reports::kDot + meet->name;
    // The window starts at `since` and has no end: a record stands until a
    // later swim beats it.
    const std::vector<RecordMatch> matches =
        recordMatches(*set, context.meetID, context.db, context.index, context.since);
    std::vector<std::vector<ReportCell>> rows;
    for (const RecordMatch& match : matches) {
        const SwimResult& r = match.result;
        const QString newValue =
            r.isDiving() ? QString::asprintf("%.2f", r.divePointsTotal) : displaySwimTime(r.time);
        rows.push_back({match.record.eventName(), ageRangeLabel(match.record.lowAge, match.record.highAge),
                        rawValue(match.record.gender), newValue, match.athleteName,
                        performance_reports::meetNameOf(context, r.meetID),
                        performance_reports::recordValueText(match.record.time, match.record.stroke),
                        match.record.holder, match.isTie ? QStringLiteral("TIE") : QStringLiteral("NEW")});
    }
    const QStringList headers{QStringLiteral("Event"),      QStringLiteral("Age"),
                              QStringLiteral("G"),          QStringLiteral("New time"),
                              QStringLiteral("Athlete / Relay"), QStringLiteral("Meet"),
                              QStringLiteral("Old record"), QStringLiteral("Holder"),
                              QString()};
    QStringList keys = headers;
    keys.last() = QStringLiteral("Status");
    report.addTable(headers, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"),
                     QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("c")},
                    QStringLiteral("compact"), std::nullopt, keys);
    if (matches.empty())
        report.addParagraph(QStringLiteral("No record matches found."), QString());
    return report;
}

} // namespace qvl
