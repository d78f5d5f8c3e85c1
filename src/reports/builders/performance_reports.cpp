// Performance reports: improvement at a meet, high point, power points,
// the predicted meet and goal times.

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

namespace performance_reports {
namespace {

// Turns the swims and athletes of a read-only ReportContext into finished HTML tables. The usual
// path is to start the report, gather lines from the indexed results, sort them stably and move
// their cells into addTable, with notes after. Sorting comes before numbering because a rank is
// just the line's position. The two reports about a single meet stop early when no meet is found.
// Scoring by points table sits in one local function, and the builders share no changing state, so
// they can run in any order.
const QString kEmDash = QStringLiteral("\u2014");

// "%.2f", with a decimal comma where times are shown with one.
QString twoDecimals(double value)
{
    // asprintf writes a dot whatever the system locale, so the replacement below is what decides
    // the decimal sign. The sign of the value is kept, which is why callers that print their own
    // plus or minus pass an absolute value.
    QString text = QString::asprintf("%.2f", value);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// ---------------------------------------------------------------------------
// Improvement

// ---------------------------------------------------------------------------
// Power points

QString pointsTableName(PowerPointsTable table)
{
    // There is no default case, so a compiler can warn when a new table is added without a name. A
    // value outside the enum falls through to an empty name.
    switch (table) {
    case PowerPointsTable::ambrel: return QStringLiteral("Ambrel Points");
    case PowerPointsTable::fina: return QStringLiteral("FINA / World Aquatics Points");
    case PowerPointsTable::nisca: return QStringLiteral("NISCA Power Points");
    }
    return {};
}

// Explains the scoring under the power points table. The formulas and figures are fixed text, not
// read from the scoring code, so a change to how powerPoints scores a table has to be carried over
// here by hand.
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
    // Expects a yards distance; powerPoints calls it in its yards branch alone. Other strokes keep
    // their number, so a 200 back is looked up as a 200, while a 500 free is looked up as a 400.
    if (stroke != Stroke::free)
        return distance;
    switch (distance) {
    case 500: return 400;
    case 1000: return 800;
    case 1650: return 1500;
    default: return distance;
    }
}

// `age` is the swimmer's age at the swim, which the age factor of the
// Ambrel table goes by.
double powerPoints(const ReportContext& context, const Athlete& athlete, const EventKey& key, double time,
                   Course course, qint64 age)
{
    // Kept next to `scored` because the two are used differently: ambrelPoints and the World
    // Aquatics base look-up receive the gender as stored, mixed included, while the conversions
    // and the NISCA look-up receive male in place of mixed.
    const Gender gender = athlete.gender;
    // The conversion factors and the NISCA table know men and women only.
    const Gender scored = gender == Gender::mixed ? Gender::male : gender;
    // The branches expect different input. Ambrel takes the swim in its own course, World Aquatics
    // needs a metre time, and NISCA needs a yards time. The `false` passed along in each call
    // marks the swim as an individual one, which fits the callers' relay-free event list.
    switch (context.pointsTable) {
    case PowerPointsTable::ambrel:
        return ambrelPoints(time, course, gender, key.stroke, key.distance, false, age);
    case PowerPointsTable::fina: {
        double swum = time;
        Course baseCourse = course;
        qint64 baseDistance = key.distance;
        if (course == Course::scy) {
            // The conversion is given the yards distance that was swum, and the base look-up the
            // metre distance. For a 500 free, the time is converted as a 500 and then set against
            // the short-course base of the 400. Metre swims skip this block and meet the base of
            // their own course.
            swum = convertSwimTime(time, Course::scy, Course::scm, key.stroke, key.distance, false, scored,
                                   context.db.preferences)
                       .time;
            baseCourse = Course::scm;
            baseDistance = metreDistance(key.stroke, key.distance);
        }
        const std::optional<double> base =
            worldAquaticsBaseTime(key.stroke, baseDistance, false, baseCourse, gender);
        // Guards the division below. Writing the tests as "not greater than 0" also catches a time
        // that is not a number. The 0 returned here makes the power points report leave the swim
        // out.
        if (!base || !(*base > 0) || !(swum > 0))
            return 0;
        // The ratio is cubed, so points fall quickly as times get slower: matching the base gives
        // 1000, and taking twice the base time gives 1000 × 0.5³ = 125. A swim faster than the
        // base scores above 1000.
        return std::round(1000.0 * std::pow(*base / swum, 3));
    }
    case PowerPointsTable::nisca: {
        double yards = time;
        // Yards swims are looked up with the exact time swum; just the metre courses go through
        // the conversion, so no rounding or factor touches a time that is already in yards.
        if (course != Course::scy)
            yards = convertSwimTime(time, course, Course::scy, key.stroke, key.distance, false, scored,
                                    context.db.preferences)
                        .time;
        return double(NISCATable::shared().points(yards, scored, key.stroke, key.distance, false));
    }
    }
    return 0;
}

} // namespace
} // namespace performance_reports

// ---------------------------------------------------------------------------

HTMLReport improvementReport(const ReportContext& context)
{
    // startMeetReport sets this pointer. When it stays null, the report it began is returned as it
    // is, and nothing below may use the meet.
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Improvement"), QStringLiteral("Improvement"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate);

    // The cells are already formatted, so the name is kept beside them as the sort key.
    struct Line {
        QString name;
        std::vector<ReportCell> cells;
    };
    std::vector<Line> lines;
    qint64 bests = 0;
    double dropped = 0;
    for (const SwimResult& r : context.index.resultsByMeet.value(meet->id)) {
        // Leaves out swims that can't be compared with an individual best: relays as a whole,
        // swims without a time, swims whose status is not ok, and relay legs after the first,
        // which begin with a takeover instead of a start signal.
        if (r.isRelay || !(r.time > 0) || r.status != ResultStatus::ok || r.legType == LegType::nonLeadOff)
            continue;
        const Athlete* athlete = context.athlete(r.athleteID);
        if (!athlete)
            continue;
        if (context.teamID && athlete->teamID != context.teamID)
            continue;
        // Two separate look-ups. The first gives the time to measure the change against and is
        // empty for a first swim; the second decides the BEST mark and the count in the note. The
        // mark is not worked out from the change.
        const std::optional<double> previous = previousBestTime(r, context.index);
        const bool lifetimeBest = isAthleteBest(r, context.index);
        // Positive means faster. A first swim gets 0 here and so adds nothing to the total
        // dropped.
        const double change = previous ? *previous - r.time : 0;
        if (lifetimeBest)
            ++bests;
        // Slower swims are not set off against the gains: one swim 0.50 faster and another 0.30
        // slower give a total of 0.50, not 0.20.
        if (change > 0)
            dropped += change;
        // The team stored with the swim wins, so an athlete who has changed teams is shown with
        // the team of that swim. The athlete's own first team fills in when the swim has none.
        const std::optional<QUuid> teamID = r.teamID ? r.teamID : athlete->teamID;
        QString delta = QStringLiteral("first swim");
        // The printed sign is that of the time difference, the reverse of `change`. From 25.30 to
        // 24.80, `change` is 0.50 and the cell reads "-0.50"; from 25.30 to 25.80 it reads
        // "+0.50".
        if (previous)
            delta = (change >= 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                    performance_reports::twoDecimals(std::abs(change));
        // The age stored with the swim is used when it is at least 1; otherwise the athlete's
        // present age stands in.
        lines.push_back({athlete->displayName(context.db.preferences.nameCase),
                         {
                             athlete->displayName(context.db.preferences.nameCase),
                             QString::number(r.ageAtMeet >= 1 ? r.ageAtMeet : athlete->age),
                             performance_report_helpers::teamCodeOf(context, teamID),
                             EventKey{r.stroke, r.distance, false}.shortName(),
                             roundPluralTitle(r.round),
                             displaySwimTime(r.time) + rawValue(r.course),
                             previous ? displaySwimTime(*previous) : performance_reports::kEmDash,
                             delta,
                             lifetimeBest ? ReportCell::html(QStringLiteral("<span class=\"best\">BEST</span>"))
                                          : ReportCell(),
                         }});
    }
    // Stable, so swims under the same name keep the order they had in the meet's list.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.name < b.name; });
    std::vector<std::vector<ReportCell>> rows;
    // Moves the cells out, so `lines` must not be read after this loop.
    for (Line& line : lines)
        rows.push_back(std::move(line.cells));
    const QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Age"),   QStringLiteral("Team"),
                              QStringLiteral("Event"),   QStringLiteral("Round"), QStringLiteral("Time"),
                              QStringLiteral("Prev Best"), QStringLiteral("\u0394"), QString()};
    // The last column has an empty heading, so the key list passed beside the headings names it
    // "Best". Both lists must keep the same length and order as the cells above.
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

// Works in two passes: first points are added up per athlete id over the whole database, then the
// totals are read back for the athletes the context selects. A swim is therefore tallied before it
// is known whether its athlete will be listed.
HTMLReport highPointReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("High Point"));
    const bool relayPoints = context.columnOn(QStringLiteral("Relay points"));
    // Starts at zero, which the hash relies on: the first access to an athlete's id creates an
    // empty tally to add to.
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
        // Comes on top of the date window: a chosen meet outside the window still adds nothing.
        if (context.meetID && r.meetID != *context.meetID)
            continue;
        // With relay points on, a relay worth 32 gives 8 to each recorded swimmer; if one leg is
        // empty, 24 are handed out and the rest goes to nobody. With them off the share is 0, but
        // the leg is still counted, so the last column stays filled. The `continue` keeps relays
        // out of the individual count.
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
        // Athletes without a counted swim or leg have no tally and are left out. Those who swam
        // without scoring do have one and are listed with 0.0.
        const auto found = tallies.constFind(a.id);
        if (found != tallies.constEnd())
            ranked.emplace_back(a, *found);
    }
    // Equal points keep the order of context.athletes(). The rank below is the position, so totals
    // of 40, 40 and 30 are numbered 1, 2 and 3 with no shared place.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second.points > b.second.points; });
    std::vector<std::vector<ReportCell>> rows;
    for (size_t i = 0; i < ranked.size(); ++i) {
        const auto& [athlete, tally] = ranked[i];
        rows.push_back({QString::number(i + 1), athlete.displayName(context.db.preferences.nameCase), knownAgeText(athlete.age),
                        performance_report_helpers::teamCodeOf(context, athlete.teamID),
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

// Scores one swim per athlete and individual event: the fastest accepted one in the report's
// course. An athlete can therefore appear several times, once for each event that earns points.
// Without a chosen course the report uses short-course yards.
HTMLReport powerPointsReport(const ReportContext& context)
{
    const Course course = performance_report_helpers::reportCourse(context);
    HTMLReport report = startReport(context, QStringLiteral("Points System \u2014 ") +
                                                 performance_reports::pointsTableName(context.pointsTable));
    report.subtitle = reportCourseWord(course) + performance_report_helpers::kDot + context.filterDescription();
    // An age window takes the swims swum at those ages, and each line shows
    // the age its swim was swum at.
    const BestTimeOptions options = context.swimAgeOptions();
    // An empty age means the age at the swim could not be found. The cell then stays blank,
    // although scoring falls back to the athlete's present age.
    struct Line {
        Athlete athlete;
        QString event;
        double points = 0;
        BestTime best;
        std::optional<qint64> age;
    };
    std::vector<Line> lines;
    const std::vector<EventKey> events = performance_report_helpers::individualEventKeys(context);
    // Takes athletes of any present age because the age window is applied to the swims through
    // `options`. With a window of 11–12, someone now 13 still belongs here for a swim made at 12.
    for (const Athlete& athlete : context.athletesOfAnyAge()) {
        // Fetched once per athlete and reused for the whole event list.
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, context.index);
        for (const EventKey& key : events) {
            const SwimResult* swim =
                detail::fastestAcceptedSwim(swims, key.stroke, key.distance, course, context.index, options);
            if (!swim)
                continue;
            const std::optional<qint64> age = ageAtSwim(&athlete, *swim, context.index.meet(swim->meetID));
            const double points
                = performance_reports::powerPoints(context, athlete, key, swim->time, course, age.value_or(athlete.age));
            // A score of 0 means the swim could not be rated or earned nothing, for instance a 25
            // under World Aquatics points, so it gets no line and takes no rank.
            if (!(points > 0))
                continue;
            lines.push_back(
                {athlete, key.shortName(), points, detail::unconvertedBestTime(*swim, context.index), age});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.points > b.points; });
    std::vector<std::vector<ReportCell>> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        rows.push_back({QString::number(i + 1), line.athlete.displayName(context.db.preferences.nameCase),
                        line.age ? knownAgeText(*line.age) : QString(),
                        performance_report_helpers::teamCodeOf(context, line.athlete.teamID), line.event,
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

    // The order matters: the chosen team comes first, then the opponents as listed, without
    // repeats. Team A with opponents B, A, B gives A, B. The first entry decides the scoring
    // below, and the subtitle follows the same order. With nothing chosen, the database's teams
    // are used.
    QList<QUuid> teamIDs;
    if (context.teamID)
        teamIDs.append(*context.teamID);
    for (const QUuid& id : context.opponentTeamIDs)
        if (id != context.teamID && !teamIDs.contains(id))
            teamIDs.append(id);
    if (teamIDs.isEmpty())
        for (const Team& team : context.db.teams)
            teamIDs.append(team.id);

    // One team's type sets the scoring for the whole meet. A college team puts 9 instead of 6 at
    // the head of the individual list and 11 instead of 8 at the head of the relay list. With no
    // team at all, the pointer is null and the non-college lists apply.
    const Team* first = teamIDs.isEmpty() ? nullptr : context.index.team(teamIDs.first());
    const bool college = first && first->teamType == TeamType::college;
    const std::vector<double> individualPoints =
        college ? std::vector<double>{9, 4, 3, 2, 1, 0} : std::vector<double>{6, 4, 3, 2, 1, 0};
    const std::vector<double> relayPoints = college ? std::vector<double>{11, 4, 2, 0} : std::vector<double>{8, 4, 2, 0};

    QStringList codes;
    for (const QUuid& id : teamIDs)
        codes << performance_report_helpers::teamCodeOf(context, id);
    report.subtitle = codes.join(QStringLiteral(" vs "));

    const std::vector<PredictedEvent> events = predictMeet(*meet, teamIDs, context.perTeam, individualPoints,
                                                           relayPoints, context.perTeam, 2, context.db, context.index);
    // Totals in the order teams first scored; equal totals keep that order.
    std::vector<std::pair<QString, double>> totals;
    // Sorts a copy so that `totals` keeps its first-seen order. Say A was seen first and trails B
    // 6 to 10, then gains 4: at 10 each, A is listed first again. Sorting `totals` in place would
    // leave B ahead.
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
            // A place below 1 and points of 0 are shown as blank cells, but such a swim still gets
            // its row.
            rows.push_back({swim.place >= 1 ? QString::number(swim.place) : QString(), swim.name, swim.teamCode,
                            displaySwimTime(swim.time),
                            swim.points > 0 ? QString::asprintf("%.0f", swim.points) : QString()});
            // Totals are kept by the printed team code, not by team id. A swim worth 0 also enters
            // its team, so a team that has swum without scoring appears in the running score.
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
        // Runs after the event's swims have been added, so the line under a table already includes
        // that event.
        for (const auto& [code, total] : ranking())
            items << code + QLatin1Char(' ') + QString::asprintf("%.0f", total);
        report.addParagraph(QStringLiteral("Running score: ") + items.join(performance_report_helpers::kDot),
                            QStringLiteral("muted"));
    }
    report.addHeading2(QStringLiteral("Predicted Final Score"));
    std::vector<std::vector<ReportCell>> rows;
    // Uses the same ranking as the running score, so the final table always agrees with the line
    // under the last event.
    for (const auto& [code, total] : ranking())
        rows.push_back({code, QString::asprintf("%.0f", total)});
    report.addTable({QStringLiteral("Team"), QStringLiteral("Points")}, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("r")});
    return report;
}

// Gives each selected athlete with goals a heading and a table of their own, with rows in the
// order the goals are stored. Athletes without goals are passed over before the heading, so no
// empty sections appear.
HTMLReport goalsReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Goal Times"));
    // Goals are measured against every swim the athlete has made.
    BestTimeOptions options;
    options.includeRelayLeadOff = true;
    // A relay lead-off begins from the start signal like an individual swim and may meet a goal;
    // the later legs begin with a takeover and may not.
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    for (const Athlete& athlete : context.athletes()) {
        if (athlete.goals.empty())
            continue;
        report.addHeading3(athlete.displayName(context.db.preferences.nameCase));
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, context.index);
        std::vector<std::vector<ReportCell>> rows;
        for (const GoalTime& goal : athlete.goals) {
            // Searches in the goal's own course, and nothing is converted here: a fast long-course
            // swim does not meet a yards goal.
            const SwimResult* best =
                detail::fastestAcceptedSwim(swims, goal.stroke, goal.distance, goal.course, context.index, options);
            // Stays blank when the athlete has no matching swim; the current best then shows a
            // dash.
            ReportCell gap;
            if (best) {
                // Positive while the athlete is still slower than the goal: a best of 62.50
                // against 61.00 shows "1.50". Equalling the goal gives 0 and counts as achieved.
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

} // namespace qvl
