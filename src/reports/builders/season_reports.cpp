// Season reports: the season's meets and points, points per athlete and
// meet, each athlete's season swims and the season summary.

#include "reports/builders/result_season_reports.h"

#include "analysis/personal_bests.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/meet_event.h"
#include "model/round_titles.h"
#include "model/split_texts.h"
#include "model/swim_event.h"
#include "model/swim_time.h"
#include "reports/builders/report_scoring.h"
#include "reports/builders/result_report_texts.h"
#include "reports/catalog/report_catalog.h"
#include "reports/output/format_points_value.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

// Season helpers

namespace qvl {

// Copies the meets whose start date lies in the filter's range, earliest first. Both bounds are
// optional, and without them every meet in the database is kept. Callers rely on the ascending
// order: seasonRangeText takes the first and last elements as the ends of the season.
std::vector<Meet> seasonMeets(const ReportContext& context)
{
    std::vector<Meet> meets;
    // The lower bound is moved back to the start of its day, so a since value of 14:00 still
    // admits a meet stored at 00:00 on that same day.
    const std::optional<QDateTime> from =
        context.since ? std::optional(sharedGregorianCalendar().startOfDay(*context.since)) : std::nullopt;
    for (const Meet& meet : context.db.meets) {
        if (from && meet.startDate < *from)
            continue;
        // The upper bound is inclusive and is compared as given: a meet starting exactly at until
        // is kept.
        if (context.until && meet.startDate > *context.until)
            continue;
        meets.push_back(meet);
    }
    // The stable sort leaves meets with the same start date in database order, so report columns
    // do not swap between runs.
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet& a, const Meet& b) { return a.startDate < b.startDate; });
    return meets;
}

// Each end of the range comes from the filter if it is set there, else from the meets, which must
// already be sorted by start date. The closing date is then the start date of the last meet, not
// its end date. With no filter dates and no meets there is nothing to show but "All dates"; with
// only one end known, the other side of the dash stays blank.
QString seasonRangeText(const ReportContext& context, const std::vector<Meet>& meets)
{
    std::optional<QDateTime> from = context.since;
    if (!from && !meets.empty())
        from = meets.front().startDate;
    std::optional<QDateTime> to = context.until;
    if (!to && !meets.empty())
        to = meets.back().startDate;
    if (!from && !to)
        return QStringLiteral("All dates");
    const SlashDateFormatter& format = sharedSlashDateFormatter();
    return (from ? format.string(*from) : QString()) + QStringLiteral(" \u2013 ")
           + (to ? format.string(*to) : QString());
}

// Looks up the points of one swim and scores its meet on first use. Scoring covers a whole meet,
// so the result is kept in scoresByMeet and later swims of that meet cost only two hash lookups. A
// swim that has no entry in the scores is worth 0.
double SeasonPoints::points(const SwimResult& swim)
{
    auto it = scoresByMeet.constFind(swim.meetID);
    if (it == scoresByMeet.constEnd()) {
        // A meet the index does not know gives 0 and is not stored, so it is looked up again on
        // the next call.
        const Meet* meet = context.index.meet(swim.meetID);
        if (!meet)
            return 0;
        // The iterator must be taken from insert, because the earlier one was the end iterator and
        // insertion may rehash the table.
        it = scoresByMeet.insert(swim.meetID, meetScores(*meet, context, std::nullopt).scores);
    }
    const auto score = it->constFind(swim.id);
    return score == it->constEnd() ? 0 : score->points;
}

// Prepares the relay lookup in one pass over all results, so that swimsOf need not search every
// relay for each athlete. Only relays of the given meets are filed, under each athlete named on a
// leg.
SeasonSwimIndex::SeasonSwimIndex(const ReportContext& context, const std::vector<Meet>& meets) : context(context)
{
    for (const Meet& meet : meets)
        meetIDs.insert(meet.id);
    for (const SwimResult& r : context.db.results) {
        if (!r.isRelay || !meetIDs.contains(r.meetID))
            continue;
        // Remembers who has been handled for this relay. An athlete entered on two legs would
        // otherwise get the same relay twice, and its legs and points would count double. Legs
        // without an athlete are skipped.
        QSet<QUuid> added;
        for (const std::optional<QUuid>& leg : r.relayLegs)
            if (leg && !added.contains(*leg)) {
                added.insert(*leg);
                relaysByAthlete[*leg].append(r);
            }
    }
}

// Gathers one athlete's swims within the meets given to the constructor. The individual list is
// filtered here; the relay list was already limited to those meets. An athlete without swims gets
// two empty lists.
SeasonSwims SeasonSwimIndex::swimsOf(const Athlete& athlete) const
{
    SeasonSwims swims;
    // Relay lead-off swims stay in the individual list, while the other relay legs are dropped.
    for (const SwimResult& r : context.index.resultsByAthlete.value(athlete.id))
        if (meetIDs.contains(r.meetID) && !r.isRelay && r.legType != LegType::nonLeadOff)
            swims.individual.append(r);
    swims.relays = relaysByAthlete.value(athlete.id);
    return swims;
}

namespace season_reports {
namespace {

// Without a team in the context the title stands alone, so no dangling dash is printed.
QString seasonTitle(const QString& title, const ReportContext& context)
{
    const Team* team = context.team();
    return team ? title + QStringLiteral(" \u2014 ") + team->name : title;
}

QString seasonSubtitle(const ReportContext& context, const std::vector<Meet>& meets)
{
    QString subtitle = QStringLiteral("Season: ") + seasonRangeText(context, meets);
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += result_report_texts::kDot + filters;
    return subtitle;
}

// A whole number without a point, else one decimal.
QString wholeOrOneDecimal(double value)
{
    // The whole value goes through an integer because QString::number on a double switches to
    // exponent form for large numbers. A value is whole only if it equals its rounding exactly: 7
    // prints as "7", 6.5 as "6.5" and 12.04 as "12.0".
    return value == std::round(value) ? QString::number(qint64(std::round(value))) : QString::asprintf("%.1f", value);
}

// Counts characters as a reader sees them, so a letter followed by a combining accent is one. The
// finder starts at position 0 and returns -1 once it is past the end: "abc" gives the boundaries
// 1, 2 and 3, hence 3. Empty text gives 0.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Cuts only at grapheme boundaries, so an accent or a surrogate pair is never torn apart. Text
// shorter than count comes back whole, since end then rests on the last boundary found.
QString graphemePrefix(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace
} // namespace season_reports

// Builds a short column title from the first two words longer than two characters, each cut to
// six, plus the start date. "Winter Championship at Lakeside" becomes "Winter Champi" and the
// date: "at" is too short and "Lakeside" would be the third word.
QString seasonMeetColumnTitle(const Meet& meet)
{
    QStringList kept;
    for (const QString& word : meet.name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (season_reports::graphemeCount(word) > 2 && kept.size() < 2)
            kept << season_reports::graphemePrefix(word, 6);
    // A name made up only of short words, such as "A B", leaves nothing, so the full name is used
    // instead.
    QString title = kept.join(QLatin1Char(' '));
    if (title.isEmpty())
        title = meet.name;
    return title + QLatin1Char(' ') + sharedSlashDateFormatter().string(meet.startDate);
}

// ---------------------------------------------------------------------------
// Season points total

HTMLReport seasonPointsReport(const ReportContext& context)
{
    // The athletes that pass the filters decide which results count. The list must outlive the
    // rows built below, which hold pointers into it.
    const QList<Athlete> athletes = context.athletes();
    QSet<QUuid> athleteIDs;
    for (const Athlete& a : athletes)
        athleteIDs.insert(a.id);
    // This one test is used both to choose the meets and to add up the points, so a column appears
    // only for a meet that has at least one result able to feed it.
    const auto counted = [&athleteIDs](const SwimResult& r) {
        return !r.isRelay && r.athleteID && athleteIDs.contains(*r.athleteID);
    };

    // Meets without a counted result are dropped before the subtitle is built. Where the filter
    // leaves an end open, the range shown therefore runs over the meets that have a column.
    std::vector<Meet> meets;
    for (const Meet& meet : seasonMeets(context)) {
        const auto results = context.index.resultsByMeet.value(meet.id);
        if (std::any_of(results.begin(), results.end(), counted))
            meets.push_back(meet);
    }
    HTMLReport report(season_reports::seasonTitle(QStringLiteral("Season Points Total"), context),
                      QStringLiteral("Season: ") + seasonRangeText(context, meets)
                          + QStringLiteral(" \u00B7 individual events only"));
    // Seven or more meet columns turn the page to landscape.
    report.landscape = meets.size() > 6;

    // Points by athlete and then by meet. Indexing creates the entry even when 0 is added, so an
    // athlete who swam but did not score still gets a row, while one without counted results has
    // no entry and is left out.
    QHash<QUuid, QHash<QUuid, double>> totals;
    QStringList withoutPoints;
    for (const Meet& meet : meets) {
        // The whole meet is scored once here, outside the loop over its results.
        const MeetScores scores = meetScores(meet, context, std::nullopt).scores;
        bool anyPoints = false;
        for (const SwimResult& r : context.index.resultsByMeet.value(meet.id)) {
            if (!counted(r))
                continue;
            const auto it = scores.constFind(r.id);
            const double points = it == scores.constEnd() ? 0 : it->points;
            anyPoints = anyPoints || points > 0;
            totals[*r.athleteID][meet.id] += points;
        }
        // Reached when no counted result of this meet earned more than 0 points; the names end up
        // in the note below the tables.
        if (!anyPoints)
            withoutPoints << meet.name;
    }

    std::vector<Gender> genders;
    if (context.gender)
        genders = {*context.gender};
    else
        genders = {Gender::female, Gender::male};
    for (Gender gender : genders) {
        struct Row {
            const Athlete* athlete;
            std::vector<double> points;
            double total = 0;
        };
        // Rows are collected per gender first, so that a gender without any row gets neither
        // heading nor table.
        std::vector<Row> rows;
        for (const Athlete& a : athletes) {
            const auto it = totals.constFind(a.id);
            if (a.gender != gender || it == totals.constEnd())
                continue;
            Row row{&a, {}, 0};
            // Walks all meets in column order, and value() yields 0 for a meet the athlete missed.
            // points[m] therefore belongs to meets[m], which the table and the footer sums depend
            // on.
            for (const Meet& meet : meets) {
                row.points.push_back(it->value(meet.id));
                row.total += row.points.back();
            }
            rows.push_back(std::move(row));
        }
        if (rows.empty())
            continue;
        // Highest total first. The comparison is strict, so equal totals count as ties.
        stableInsertionSort(rows, [](const Row& a, const Row& b) { return a.total > b.total; });
        const QString word = genderWord(gender, context.db.preferences.genderDesignation);
        report.addHeading2(word);
        QStringList headers{QStringLiteral("Athlete")};
        QStringList align{QStringLiteral("l")};
        for (const Meet& meet : meets) {
            headers << seasonMeetColumnTitle(meet);
            align << QStringLiteral("r");
        }
        headers << QStringLiteral("Total");
        align << QStringLiteral("r");
        std::vector<std::vector<ReportCell>> cells;
        // One running sum per meet column, with the same index as row.points.
        std::vector<double> meetSums(meets.size(), 0.0);
        double grand = 0;
        for (const Row& row : rows) {
            std::vector<ReportCell> line{row.athlete->displayName(context.db.preferences.nameCase)};
            for (size_t m = 0; m < row.points.size(); ++m) {
                meetSums[m] += row.points[m];
                // A zero is shown as a dash in the athletes' rows, whereas the footer prints a
                // column sum of zero as "0".
                line.push_back(row.points[m] > 0 ? season_reports::wholeOrOneDecimal(row.points[m])
                                                 : result_report_texts::kDash);
            }
            line.push_back(ReportCell::html(QStringLiteral("<b class=\"best\">") + formatPointsValue(row.total)
                                            + QStringLiteral("</b>")));
            grand += row.total;
            cells.push_back(std::move(line));
        }
        std::vector<ReportCell> footer{word + QStringLiteral(" total \u2014 ") + QString::number(rows.size())
                                       + QStringLiteral(" athlete") + (rows.size() == 1 ? "" : "s")};
        for (double sum : meetSums)
            footer.push_back(season_reports::wholeOrOneDecimal(sum));
        footer.push_back(formatPointsValue(grand));
        report.addTable(headers, std::move(cells), align, QStringLiteral("compact"), footer);
    }
    if (meets.empty())
        report.addParagraph(QStringLiteral("No meets with results in this range."), QString());
    if (!withoutPoints.isEmpty())
        report.addNote(QStringLiteral("No points recorded for: ") + withoutPoints.join(QStringLiteral(", "))
                       + QStringLiteral(". Set the meet's scoring (or score the results) to include them."));
    return report;
}

// ---------------------------------------------------------------------------
// Season results by athlete

namespace season_reports {
namespace {

// The status comes first: a swim that is not ok shows its status word even if it has a time or a
// score. Dives show points with two decimals, so 245.5 reads "245.50 pts".
QString seasonMarkText(const SwimResult& r)
{
    if (r.status != ResultStatus::ok)
        return resultStatusWord(r.status);
    if (r.isDiving())
        return QString::asprintf("%.2f pts", r.divePointsTotal);
    return result_report_texts::timeWithCourse(r);
}

// Event numbers below 1 mean that there is none to show; number 12 puts "#12 " before the event
// name.
QString eventPrefix(const SwimResult& r)
{
    return (r.eventNumber >= 1 ? QLatin1Char('#') + QString::number(r.eventNumber) + QLatin1Char(' ') : QString())
           + eventDisplayName(r.stroke, r.distance, r.isRelay);
}

// One finished table line together with its sort keys. The cells hold formatted text, which would
// not sort by time or number, so the date and event number are carried beside them.
struct SeasonRow {
    QDateTime date;
    qint64 eventNumber = 0;
    std::vector<ReportCell> cells;
};

// Builds the athlete's heading from name, gender and age, followed by school year, registration ID
// and team code. Empty facts are not added to the list, and if none remains the separator is left
// out too.
QString athleteHeading(const Athlete& a, Gender gender, const ReportContext& context)
{
    QString heading = a.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + rawValue(gender) + knownAgeSuffix(a.age) + QLatin1Char(')');
    QStringList facts;
    if (!a.schoolYear.isEmpty())
        facts << a.schoolYear;
    if (!a.registrationID.isEmpty())
        facts << QStringLiteral("ID ") + a.registrationID;
    const QString team = context.index.teamCode(a.teamID);
    if (!team.isEmpty())
        facts << team;
    if (!facts.isEmpty())
        heading += QStringLiteral("  \u00B7  ") + facts.join(result_report_texts::kDot);
    return heading;
}

// Adds a plain "s" unless n is exactly 1: "0 relay legs", "1 relay leg", "2 relay legs". It suits
// only words with a regular plural.
QString plural(qint64 n, const QString& word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace
} // namespace season_reports

HTMLReport seasonResultsReport(const ReportContext& context)
{
    const std::vector<Meet> meets = seasonMeets(context);
    HTMLReport report(season_reports::seasonTitle(QStringLiteral("Season Results by Athlete"), context),
                      season_reports::seasonSubtitle(context, meets));
    const QList<Athlete> athletes = context.athletes();
    const SeasonSwimIndex swimIndex(context, meets);
    // Shared by all athletes of the report, so that each known meet is scored only once.
    SeasonPoints points(context);
    // Relay rows need both the relay filter option and the column switch.
    const bool relaysShown = context.includeRelays && context.columnOn(QStringLiteral("Relay legs"));
    const bool medleyTags = context.columnOn(QStringLiteral("Medley strokes"));
    // The four strokes in medley relay order: back, breast, fly, free. The array is indexed by leg
    // position, so its order matters.
    const QString legTags[] = {QStringLiteral("BK"), QStringLiteral("BR"), QStringLiteral("FLY"),
                               QStringLiteral("FR")};

    // Collects the genders that occur among the athletes. A gender heading is added only when
    // there are two or more.
    std::vector<Gender> present;
    for (Gender g : {Gender::female, Gender::male, Gender::mixed})
        if (std::any_of(athletes.begin(), athletes.end(), [g](const Athlete& a) { return a.gender == g; }))
            present.push_back(g);

    for (Gender gender : present) {
        if (present.size() > 1)
            report.addHeading2(genderWord(gender, context.db.preferences.genderDesignation));
        for (const Athlete& athlete : athletes) {
            if (athlete.gender != gender)
                continue;
            SeasonSwims swims = swimIndex.swimsOf(athlete);
            // With its relays cleared, an athlete who swam nothing else has no rows and is skipped
            // below.
            if (!relaysShown)
                swims.relays.clear();
            std::vector<season_reports::SeasonRow> rows;
            // Fills the sort keys and the first two cells. It assigns the cell list rather than
            // appending to it, so it must run before any other cell is pushed. A meet missing from
            // the index leaves an invalid date and two blank cells.
            const auto meetCells = [&context](const SwimResult& r, season_reports::SeasonRow& row) {
                const Meet* meet = context.index.meet(r.meetID);
                row.date = meet ? meet->startDate : QDateTime();
                row.eventNumber = r.eventNumber;
                row.cells = {meet ? sharedSlashDateFormatter().string(meet->startDate) : QString(),
                             meet ? meet->name : QString()};
            };
            qint64 swimCount = 0;
            double pointSum = 0;
            for (const SwimResult& r : swims.individual) {
                season_reports::SeasonRow row;
                meetCells(r, row);
                const double p = points.points(r);
                pointSum += p;
                // Only swims with a valid mark are counted, although each swim gets its row and
                // adds its points.
                if (r.hasValidMark())
                    ++swimCount;
                row.cells.push_back(season_reports::eventPrefix(r)
                                    + (r.legType == LegType::leadOff ? QStringLiteral(" (lead-off)") : QString()));
                row.cells.push_back(roundPluralTitle(r.round));
                row.cells.push_back(season_reports::seasonMarkText(r));
                row.cells.push_back(r.place >= 1 ? QString::number(r.place) : QString());
                row.cells.push_back(p > 0 ? season_reports::wholeOrOneDecimal(p) : QString());
                // Dives never get the BEST mark, whatever isAthleteBest would say.
                row.cells.push_back(!r.isDiving() && isAthleteBest(r, context.index)
                                        ? ReportCell::html(QStringLiteral("<span class=\"best\">BEST</span>"))
                                        : ReportCell());
                rows.push_back(std::move(row));
            }
            qint64 legCount = 0;
            for (const SwimResult& r : swims.relays) {
                season_reports::SeasonRow row;
                meetCells(r, row);
                if (r.status == ResultStatus::ok)
                    ++legCount;
                // The position of the athlete among the legs, counted from 0. swimsOf returned
                // this relay because the athlete is on one of its legs, so the search finds a
                // match; for someone on two legs it is the first.
                const qsizetype leg = qsizetype(std::find(r.relayLegs.begin(), r.relayLegs.end(),
                                                          std::optional<QUuid>(athlete.id))
                                                - r.relayLegs.begin());
                QString tag;
                // The check against 4 keeps the index inside legTags should a relay list more legs
                // than that.
                if (r.stroke == Stroke::im && medleyTags && leg < 4)
                    tag = result_report_texts::kDot + legTags[leg];
                // Splits are optional and the list may be shorter than the legs; 0 stands for "no
                // split" in the code below.
                const double split = r.relayLegSplits && leg < qsizetype(r.relayLegSplits->size())
                                         ? (*r.relayLegSplits)[size_t(leg)]
                                         : 0.0;
                row.cells.push_back(season_reports::eventPrefix(r) + QStringLiteral(" ('") + r.relayLetter +
                                    QStringLiteral("' leg ") + QString::number(leg + 1) + tag + QLatin1Char(')'));
                row.cells.push_back(roundPluralTitle(r.round));
                // Picks the best mark at hand: the status word if the relay is not ok, else the
                // swimmer's own split, else the time of the whole team.
                QString mark;
                if (r.status != ResultStatus::ok)
                    mark = resultStatusWord(r.status);
                else if (split > 0)
                    mark = displaySwimTime(split);
                else
                    mark = result_report_texts::timeWithCourse(r);
                row.cells.push_back(mark);
                row.cells.push_back(r.place >= 1 ? QString::number(r.place) : QString());
                // Relay points are not shown or added in this report; the blank cell keeps the
                // columns aligned with the eight headers.
                row.cells.push_back(QString());
                row.cells.push_back(ReportCell::html(split > 0 ? QStringLiteral("<span class=\"muted\">split</span>")
                                                               : QStringLiteral("<span class=\"muted\">(team)</span>")));
                rows.push_back(std::move(row));
            }
            if (rows.empty())
                continue;
            // Orders by meet date, then by event number. Rows were added with individual swims
            // first, and the stable sort keeps that order where both keys are equal.
            std::stable_sort(rows.begin(), rows.end(),
                             [](const season_reports::SeasonRow& a, const season_reports::SeasonRow& b) {
                                 // Validity is compared before the dates, which puts rows without
                                 // a known date at the top.
                                 const bool aKnown = a.date.isValid();
                                 const bool bKnown = b.date.isValid();
                                 if (aKnown != bKnown)
                                     return !aKnown;
                                 if (a.date != b.date)
                                     return a.date < b.date;
                                 return a.eventNumber < b.eventNumber;
                             });
            report.addHeading3(season_reports::athleteHeading(athlete, gender, context));
            std::vector<std::vector<ReportCell>> cells;
            for (season_reports::SeasonRow& row : rows)
                cells.push_back(std::move(row.cells));
            report.addTable({QStringLiteral("Date"), QStringLiteral("Meet"), QStringLiteral("Event"),
                             QStringLiteral("Round"), QStringLiteral("Time / Score"), QStringLiteral("Pl"),
                             QStringLiteral("Pts"), QString()},
                            std::move(cells),
                            {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                             QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("c")},
                            QStringLiteral("compact"), std::nullopt,
                            QStringList{QStringLiteral("Date"), QStringLiteral("Meet"), QStringLiteral("Event"),
                                        QStringLiteral("Round"), QStringLiteral("Time / Score"),
                                        QStringLiteral("Pl"), QStringLiteral("Pts"), QStringLiteral("Mark")});
            // The number of swims is always given, even when 0; relay legs and points are named
            // only when there are some. Three swims and one leg give "3 individual swims" and "1
            // relay leg".
            if (context.columnOn(QStringLiteral("Summary"))) {
                QStringList parts{season_reports::plural(swimCount, QStringLiteral("individual swim"))};
                if (legCount != 0)
                    parts << season_reports::plural(legCount, QStringLiteral("relay leg"));
                if (pointSum > 0)
                    parts << formatPointsValue(pointSum) + QStringLiteral(" pts");
                report.addParagraph(parts.join(result_report_texts::kDot), QStringLiteral("muted"));
            }
        }
    }
    if (athletes.isEmpty())
        report.addParagraph(QStringLiteral("No athletes match the filters."), QString());
    return report;
}

// ---------------------------------------------------------------------------
// Season summary

HTMLReport seasonSummaryReport(const ReportContext& context)
{
    const std::vector<Meet> meets = seasonMeets(context);
    HTMLReport report(season_reports::seasonTitle(QStringLiteral("Season Summary"), context),
                      season_reports::seasonSubtitle(context, meets));
    const SeasonSwimIndex swimIndex(context, meets);
    SeasonPoints points(context);

    std::vector<std::vector<ReportCell>> cells;
    qint64 meetSum = 0, swimSum = 0, legSum = 0, pbSum = 0, firstSum = 0, dqSum = 0;
    double dropSum = 0, pointSum = 0;
    for (const Athlete& athlete : context.athletes()) {
        // Both lists are used in full: unlike seasonResultsReport, this report does not check the
        // relay option or the relay column.
        const SeasonSwims swims = swimIndex.swimsOf(athlete);
        if (swims.individual.isEmpty() && swims.relays.isEmpty())
            continue;
        // A set, so several swims at one meet count as one meet attended. Individual swims and
        // relays feed the same set.
        QSet<QUuid> meetIDs;
        qint64 swimCount = 0, legs = 0, pbs = 0, firsts = 0, dqs = 0;
        double dropped = 0, pts = 0, relayPts = 0;
        for (const SwimResult& r : swims.individual) {
            meetIDs.insert(r.meetID);
            if (r.hasValidMark())
                ++swimCount;
            // Disqualifications and points are taken before the filter below, which skips swims
            // that cannot be compared by time.
            if (r.status == ResultStatus::dq)
                ++dqs;
            pts += points.points(r);
            // Only an ok swim with a positive time, and not a dive, can be a first swim or an
            // improvement.
            if (!(r.time > 0) || r.status != ResultStatus::ok || r.isDiving())
                continue;
            // With no earlier time the swim is a first one and not a PB. With an earlier best of
            // 60.00, a 59.25 adds one PB and 0.75 to the time dropped; another 60.00 adds nothing.
            const std::optional<double> previous = previousBestTime(r, context.index);
            if (!previous) {
                ++firsts;
            } else if (r.time < *previous) {
                ++pbs;
                dropped += *previous - r.time;
            }
        }
        for (const SwimResult& r : swims.relays) {
            meetIDs.insert(r.meetID);
            if (r.status == ResultStatus::ok)
                ++legs;
            if (r.status == ResultStatus::dq)
                ++dqs;
            relayPts += points.points(r);
        }
        // relayPts holds the full points of each relay, so a quarter of the sum is the athlete's
        // share: relays worth 32 points add 8.
        pts += 0.25 * relayPts;
        cells.push_back({athlete.displayName(context.db.preferences.nameCase), knownAgeText(context.age(athlete)),
                         QString::number(meetIDs.size()), QString::number(swimCount), QString::number(legs),
                         ReportCell::html(pbs == 0 ? QStringLiteral("<span>0</span>")
                                                   : QStringLiteral("<span class=\"best\">") + QString::number(pbs)
                                                         + QStringLiteral("</span>")),
                         QString::number(firsts), dropped > 0 ? result_report_texts::twoDecimals(dropped) : QString(),
                         ReportCell::html(dqs == 0 ? QStringLiteral("<span></span>")
                                                   : QStringLiteral("<span class=\"warn\">") + QString::number(dqs)
                                                         + QStringLiteral("</span>")),
                         pts > 0 ? formatPointsValue(pts) : QString()});
        // Adds up attendances, not distinct meets: three athletes at the same two meets make 6,
        // while the footer's first cell gives the number of meets in the season.
        meetSum += meetIDs.size();
        swimSum += swimCount;
        legSum += legs;
        pbSum += pbs;
        firstSum += firsts;
        dropSum += dropped;
        dqSum += dqs;
        pointSum += pts;
    }
    // The footer has to be built before the table is added, because it reads cells.size() and the
    // rows are moved away there.
    std::vector<ReportCell> footer{QString::number(cells.size()) + QStringLiteral(" athletes \u00B7 ")
                                       + QString::number(meets.size()) + QStringLiteral(" meets"),
                                   QString(),
                                   QString::number(meetSum),
                                   QString::number(swimSum),
                                   QString::number(legSum),
                                   QString::number(pbSum),
                                   QString::number(firstSum),
                                   result_report_texts::twoDecimals(dropSum),
                                   QString::number(dqSum),
                                   formatPointsValue(pointSum)};
    // Ten columns, all right-aligned except the name. The number must match the headers and the
    // cells of each row.
    QStringList align(10, QStringLiteral("r"));
    align[0] = QStringLiteral("l");
    report.addTable({QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Meets"),
                     QStringLiteral("Ind swims"), QStringLiteral("Relay legs"), QStringLiteral("PBs"),
                     QStringLiteral("First swims"), QStringLiteral("Time dropped"), QStringLiteral("DQ"),
                     QStringLiteral("Points")},
                    std::move(cells), align, QStringLiteral("compact"), footer);
    report.addNote(QStringLiteral("PB = faster than every earlier swim of the event in that course \u00B7 relay "
                                  "points are split evenly across the four legs."));
    return report;
}

} // namespace qvl
