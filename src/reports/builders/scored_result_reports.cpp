// Result reports of one meet: places, points and team scores, the medal
// table and the one-page summary.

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

#include <algorithm>
#include <cmath>

namespace qvl {

namespace scored_result_reports {
namespace {

// The meet's results in the index's order; none when it has no entry.
const SharedList<SwimResult>& meetResults(const ReportContext& context, const Meet& meet)
{
    return context.meetResults(meet.id);
}

// With no gender filter every result passes. With one set, a mixed result still passes alongside
// the chosen gender, so a report filtered to women keeps mixed relays.
bool passesGender(const SwimResult& r, const ReportContext& context)
{
    return !context.gender || r.gender == *context.gender || r.gender == Gender::mixed;
}

// ---------------------------------------------------------------------------
// Results with points and team scores

QString resultMarkText(const SwimResult& r)
{
    // A dive returns here in both cases, as its two-decimal total or as its status word, so the
    // exhibition mark and the DQ code below apply to swims only.
    if (r.isDiving())
        return r.status == ResultStatus::ok ? QString::asprintf("%.2f", r.divePointsTotal)
                                            : resultStatusWord(r.status);
    if (r.status == ResultStatus::ok)
        return result_report_texts::timeWithCourse(r) + (r.isExhibition ? QStringLiteral(" X") : QString());
    QString text = resultStatusWord(r.status);
    // The code follows whatever status word is shown, since the test looks at the code itself and
    // not at the status being a disqualification.
    if (!r.dqCode.isEmpty())
        text += QLatin1Char(' ') + r.dqCode;
    return text;
}

// A place worked out by the scoring run wins over the place stored on the result, which is used
// only when the result has no entry in scores. Callers treat zero or less as "no place".
qint64 shownPlace(const SwimResult& r, const MeetScores& scores)
{
    const auto it = scores.constFind(r.id);
    return it != scores.constEnd() ? it->place : r.place;
}

// Valid swims first, then by place where both are placed differently, then by
// mark read by the first result's stroke.
bool resultRowRanksBefore(const SwimResult& a, const SwimResult& b, const MeetScores& scores)
{
    const bool va = a.hasValidMark();
    const bool vb = b.hasValidMark();
    // Marks and places are compared only between rows of the same validity, so a disqualified swim
    // cannot rise above a valid one through a leftover place or time.
    if (va != vb)
        return va;
    const qint64 pa = shownPlace(a, scores);
    const qint64 pb = shownPlace(b, scores);
    // Both places must be positive for this test to decide. A row with place 3 against one with
    // place 0 falls through to the marks, and so do two rows tied on the same place.
    if (pa > 0 && pb > 0 && pa != pb)
        return pa < pb;
    // Dive totals rank high to low, times low to high. Only the first row's stroke is looked at,
    // so both rows have to come from the same event, as the lists built in addEventSection do.
    if (a.isDiving())
        return resultMark(a) > resultMark(b);
    return resultMark(a) < resultMark(b);
}

void sortResultRows(QList<SwimResult>& rows, const MeetScores& scores)
{
    stableInsertionSort(rows, [&scores](const SwimResult& a, const SwimResult& b) {
        return resultRowRanksBefore(a, b, scores);
    });
}

// Identifies who swam, so that addEventSection can tell which prelim rows already have a finals
// row. A relay is its team plus letter, an individual its athlete id. A result without an athlete
// falls back to its own id, which keeps unnamed swimmers from being lumped together under one
// empty key.
QString resultEntrantKey(const SwimResult& r)
{
    if (r.isRelay)
        return (r.teamID ? r.teamID->toString() : QString()) + r.relayLetter;
    return r.athleteID ? r.athleteID->toString() : r.id.toString();
}

// Pairs a finals row with its prelims row. Only the first result's relay flag is read, so both
// arguments should belong to the same event group.
bool sameSwimmer(const SwimResult& a, const SwimResult& b)
{
    if (a.isRelay)
        return a.teamID == b.teamID && a.relayLetter == b.relayLetter;
    return a.athleteID == b.athleteID;
}

// Builds markup, because resultRow wraps the text with ReportCell::html. Names, team codes and
// relay letters therefore go through escapedHtml before the tags are put around them; any new data
// added here needs the same.
QString resultNameCell(const SwimResult& r, const ReportContext& context)
{
    if (!r.isRelay) {
        QString star;
        // The column switch is tested first, so the lookup for a lifetime best is skipped when the
        // star is turned off. Relays leave this branch untouched and never get a star.
        if (context.columnOn(QStringLiteral("Best mark")) && isAthleteBest(r, context.index))
            star = QStringLiteral(" <span class=\"best\">\u2605</span>");
        return QStringLiteral("<span>") + escapedHtml(context.index.athleteName(r.athleteID)) + star
               + QStringLiteral("</span>");
    }
    QString cell = QStringLiteral("<b>") + escapedHtml(context.index.teamCode(r.teamID)) + QStringLiteral(" '")
                   + escapedHtml(r.relayLetter) + QStringLiteral("'</b>");
    if (context.columnOn(QStringLiteral("Relay swimmers")))
        cell += QStringLiteral("<br><span class=\"muted\">") + escapedHtml(context.resultRelayLegNames(r))
                + QStringLiteral("</span>");
    return cell;
}

// Returns ten cells in the order of the headers, alignments and keys that addEventSection passes
// to addTable. Adding or moving a column means changing all of those together, and the cell count
// in sectionLabelRow too. Values that are absent, such as age 0, heat 0 or reaction time 0, become
// empty cells rather than zeros.
std::vector<ReportCell> resultRow(const SwimResult& r, const QString& prelimText, const MeetScores& scores,
                                  const ReportContext& context)
{
    QString place;
    // A finished swim shows its place, or nothing when the place is below 1. Any other status puts
    // its word in the place column, and resultMarkText repeats it in the mark column.
    if (r.status == ResultStatus::ok) {
        const qint64 p = shownPlace(r, scores);
        if (p >= 1)
            place = QString::number(p);
    } else {
        place = resultStatusWord(r.status);
    }
    QString name = resultNameCell(r, context);
    if (context.includeSplits) {
        const QString splits = splitsHTML(r.splits, r.time, context.splitStyle);
        if (!splits.isEmpty())
            name += QStringLiteral("<br><span class=\"muted\">") + splits + QStringLiteral("</span>");
    }
    QString seed;
    // A missing seed and a seed of zero both leave the cell blank. For dives the same field is
    // read as a score, so 245.5 prints as 245.50 instead of being formatted as a time.
    if (r.seedTime && *r.seedTime > 0)
        seed = r.isDiving() ? QString::asprintf("%.2f", *r.seedTime) : displaySwimTime(*r.seedTime);
    // Points come from the scoring run, not from the points stored on the result. An unscored row
    // and a row with zero points look the same: an empty last cell.
    const auto it = scores.constFind(r.id);
    return {place,
            ReportCell::html(name),
            !r.isRelay && r.ageAtMeet > 0 ? QString::number(r.ageAtMeet) : QString(),
            resultTeamCode(r, context),
            seed,
            prelimText,
            resultMarkText(r),
            r.heat >= 1 ? QString::number(r.heat) + QLatin1Char('/') + QString::number(r.lane) : QString(),
            r.reactionTime != 0 ? QString::asprintf("%.2f", r.reactionTime) : QString(),
            it != scores.constEnd() && it->points > 0 ? formatPointsValue(it->points) : QString()};
}

std::vector<ReportCell> sectionLabelRow(const QString& text)
{
    // Ten must match the number of cells resultRow returns, because label rows sit in the same
    // table as the swims. The label goes into index 1, the name column, and the other nine stay
    // empty.
    std::vector<ReportCell> row(10);
    row[1] = ReportCell::html(QStringLiteral("<i class=\"muted\">") + escapedHtml(text) + QStringLiteral("</i>"));
    return row;
}

// Number, then individual before relay by stroke and distance, then gender.
// 64 bits: distances are data and may be large.
bool resultGroupRanksBefore(const QList<SwimResult>& a, const QList<SwimResult>& b)
{
    // Packs relay flag, stroke and distance into one number. For a stroke whose numeric value is 1
    // over 100, an individual event gives 10000 + 10000 + 100 = 20100 and a relay 110000 + 10000 +
    // 100 = 120100. Strokes stay apart as long as distances are below 10000. The stroke is widened
    // before it is multiplied, so the product is 64-bit as well.
    const auto code = [](const QList<SwimResult>& g) -> qint64 {
        // Guards first(), which must not be called on an empty list. The code 0 is below that of
        // an ordinary event.
        if (g.isEmpty())
            return 0;
        const SwimResult& r = g.first();
        return (r.isRelay ? 110000 : 10000) + qint64(r.stroke) * 10000 + r.distance;
    };
    // Events without a number count as their stored value, so a group numbered 0 is listed ahead
    // of event 1.
    const qint64 na = a.isEmpty() ? 0 : a.first().eventNumber;
    const qint64 nb = b.isEmpty() ? 0 : b.first().eventNumber;
    if (na != nb)
        return na < nb;
    const qint64 ca = code(a);
    const qint64 cb = code(b);
    if (ca != cb)
        return ca < cb;
    const QString ga = a.isEmpty() ? QString() : rawValue(a.first().gender);
    const QString gb = b.isEmpty() ? QString() : rawValue(b.first().gender);
    return ga < gb;
}

// Decides which results enter the event sections and, through the same groups, the running score.
// The Team Scores table is built from the unfiltered results instead.
bool resultPassesFilters(const SwimResult& r, const ReportContext& context)
{
    if (!passesGender(r, context))
        return false;
    if (context.teamID && resultTeamID(r, context) != context.teamID)
        return false;
    return context.includeRelays || !r.isRelay;
}

QString pointsList(const std::vector<std::pair<QString, double>>& totals)
{
    QStringList parts;
    for (const auto& [code, points] : totals)
        parts << code + QLatin1Char(' ') + formatPointsValue(points);
    return parts.join(result_report_texts::kDot);
}

// Writes one event: finals first, then prelim swimmers without a finals row, then swim-offs, all
// in a single table. The group must not be empty, since its first result supplies the title and
// the kind of mark. The groups must already be in display order, with groupIndex the position of
// this group, because the running score adds up everything before it.
void addEventSection(HTMLReport& report, const ReportContext& context, const QList<SwimResult>& group,
                     const MeetScores& scores, const ResultGroups& groups, size_t groupIndex)
{
    const SwimResult& first = group.first();
    const QString title =
        eventOfSwim(first).title(context.db.preferences.genderDesignation, context.db.preferences.openDesignation);
    report.addHeading3(first.eventNumber >= 1 ? QStringLiteral("Event ") + QString::number(first.eventNumber)
                                                    + QStringLiteral("  ") + title
                                              : title);

    // Time trials are shown with the finals. The last branch takes every round that is not a
    // final, time trial or swim-off, so a new round value would be listed under preliminaries
    // until it gets a branch of its own.
    QList<SwimResult> finals, swimOffs, prelims;
    for (const SwimResult& r : group) {
        if (r.round == Round::final || r.round == Round::timeTrial)
            finals.append(r);
        else if (r.round == Round::swimOff)
            swimOffs.append(r);
        else
            prelims.append(r);
    }
    // Steers the layout below: the prelim time beside each finalist, the heading of the mark
    // column, and the wording of the label above the prelim rows.
    const bool bothRounds = !finals.isEmpty() && !prelims.isEmpty();

    std::vector<std::vector<ReportCell>> rows;
    sortResultRows(finals, scores);
    // Filled while the finals rows are written and read afterwards to leave those entrants out of
    // the prelim list. Finals therefore have to be handled first.
    QSet<QString> finalists;
    for (const SwimResult& r : finals) {
        finalists.insert(resultEntrantKey(r));
        QString prelimText;
        // The first matching prelim in the group's own order is used; the prelims have not been
        // sorted at this point.
        if (bothRounds)
            for (const SwimResult& p : prelims)
                if (sameSwimmer(r, p)) {
                    prelimText = resultMarkText(p);
                    break;
                }
        rows.push_back(resultRow(r, prelimText, scores, context));
    }
    // With ten prelim swims and eight of those swimmers in the final, two rows remain here. When
    // the event has no finals the set is empty, so all prelims remain and the label drops "did not
    // final".
    QList<SwimResult> didNotFinal;
    for (const SwimResult& p : prelims)
        if (!finalists.contains(resultEntrantKey(p)))
            didNotFinal.append(p);
    if (!didNotFinal.isEmpty()) {
        sortResultRows(didNotFinal, scores);
        rows.push_back(sectionLabelRow(bothRounds ? QStringLiteral("Preliminaries (did not final)")
                                                  : QStringLiteral("Preliminaries")));
        for (const SwimResult& r : didNotFinal)
            rows.push_back(resultRow(r, QString(), scores, context));
    }
    // Swim-offs do not affect the finalists set, so a swimmer listed here can also appear among
    // the finals or prelim rows above.
    if (!swimOffs.isEmpty()) {
        sortResultRows(swimOffs, scores);
        rows.push_back(sectionLabelRow(QStringLiteral("Swim-off")));
        for (const SwimResult& r : swimOffs)
            rows.push_back(resultRow(r, QString(), scores, context));
    }
    // Diving is tested first, so a diving event is headed "Points" even when it has both rounds.
    const QString markHeader = first.isDiving() ? QStringLiteral("Points")
                               : bothRounds     ? QStringLiteral("Finals")
                                                : QStringLiteral("Time");
    // Keys stay fixed by position while the visible headers vary: the sixth header is blank
    // without both rounds, and the seventh reads Points, Finals or Time, yet their keys remain
    // "Prelims" and "Time".
    const QStringList keys{QStringLiteral("Pl"),      QStringLiteral("Name"), QStringLiteral("Age"),
                           QStringLiteral("Team"),    QStringLiteral("Seed"), QStringLiteral("Prelims"),
                           QStringLiteral("Time"),    QStringLiteral("H/L"),  QStringLiteral("Reaction"),
                           QStringLiteral("Pts")};
    report.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Team"),
                     QStringLiteral("Seed"), bothRounds ? QStringLiteral("Prelims") : QString(), markHeader,
                     QStringLiteral("H/L"), QStringLiteral("Reaction"), QStringLiteral("Pts")},
                    std::move(rows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("c"),
                     QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"), std::nullopt, keys);

    // Everything after this return concerns the running score only; put any addition meant for
    // every section above it.
    if (!context.columnOn(QStringLiteral("Running score")))
        return;
    OrderedTotals<QString> running;
    // The total is rebuilt from the first group for each section, as nothing is carried over
    // between calls. For groupIndex 2 it sums groups 0, 1 and 2, including groups this section
    // does not show. Results without a score add 0.0.
    for (size_t g = 0; g <= groupIndex; ++g)
        for (const SwimResult& r : groups[g].second) {
            const auto it = scores.constFind(r.id);
            running.add(resultTeamCode(r, context), it != scores.constEnd() ? it->points : 0.0);
        }
    // Teams still on zero are dropped, and no line is written at all until some team has scored.
    std::vector<std::pair<QString, double>> positive;
    for (const auto& entry : running.entries)
        if (entry.second > 0)
            positive.push_back(entry);
    sortByValueDescending(positive);
    if (!positive.empty())
        report.addParagraph(QStringLiteral("Running score: ") + pointsList(positive), QStringLiteral("muted"));
}

// Points of one team split by gender. The total is computed on demand, so it cannot drift from its
// three parts. The default values let a row be created from the team code alone.
struct TeamScoreRow {
    QString code;
    double women = 0;
    double men = 0;
    double mixed = 0;
    double total() const { return women + men + mixed; }
};

// Sums the scoring run's points per team over all results of the meet, whatever gender, team or
// relay filter the event sections used. Rows are gathered in first-seen order and sorted once at
// the end.
void addTeamScores(HTMLReport& report, const ReportContext& context, const SharedList<SwimResult>& all,
                   const MeetScoring& scoring)
{
    std::vector<TeamScoreRow> rows;
    QHash<QString, size_t> position;
    for (const SwimResult& r : all) {
        const auto it = scoring.scores.constFind(r.id);
        // Written as a negated comparison so that a NaN would be skipped too, along with zero and
        // negative points. Teams that never score get no row.
        if (it == scoring.scores.constEnd() || !(it->points > 0))
            continue;
        const QString code = resultTeamCode(r, context);
        auto pos = position.constFind(code);
        if (pos == position.constEnd()) {
            // The size before the push is the index of the row about to be added: 0 for the first
            // team, 1 for the second. Indexes are stored rather than pointers because growing the
            // vector may move its rows. They stop being right once the rows are sorted below.
            pos = position.insert(code, rows.size());
            rows.push_back({code});
        }
        // Take the reference only after the push above, which could invalidate an earlier one. The
        // conditional picks the field to add to, and any gender other than female or male goes
        // into mixed.
        TeamScoreRow& row = rows[*pos];
        (r.gender == Gender::female ? row.women : r.gender == Gender::male ? row.men : row.mixed) += it->points;
    }
    report.addHeading2(QStringLiteral("Team Scores"));
    if (rows.empty()) {
        report.addParagraph(QStringLiteral("No points scored. ") + scoring.label + QLatin1Char('.'), QString());
        return;
    }
    // The place shown is the row number after this sort, so two teams level on 50 points at the
    // top are numbered 1 and 2.
    stableInsertionSort(rows, [](const TeamScoreRow& a, const TeamScoreRow& b) { return a.total() > b.total(); });
    std::vector<std::vector<ReportCell>> cells;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TeamScoreRow& row = rows[i];
        cells.push_back({QString::number(i + 1), row.code, formatPointsValue(row.women), formatPointsValue(row.men),
                         formatPointsValue(row.mixed),
                         ReportCell::html(QStringLiteral("<b>") + formatPointsValue(row.total())
                                          + QStringLiteral("</b>"))});
    }
    report.addTable({QStringLiteral("Pl"), QStringLiteral("Team"), QStringLiteral("Women"), QStringLiteral("Men"),
                     QStringLiteral("Mixed"), QStringLiteral("Total")},
                    std::move(cells),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("r")},
                    QString(), std::nullopt,
                    QStringList{QStringLiteral("Team place"), QStringLiteral("Team code"), QStringLiteral("Women"),
                                QStringLiteral("Men"), QStringLiteral("Mixed"), QStringLiteral("Total")});
}

QString splitStyleLegend(ReportSplitStyle style)
{
    switch (style) {
    case ReportSplitStyle::cumulative:
        return QStringLiteral("splits show the time at each split");
    case ReportSplitStyle::subtractive:
        return QStringLiteral("splits show each lap's own time");
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    // Without a default label, compilers that check enum switches can point out a newly added
    // style.
    case ReportSplitStyle::both:
        break;
    }
    return QStringLiteral("splits show cumulative time with the lap in brackets");
}

// ---------------------------------------------------------------------------
// Medal count

struct MedalRow {
    QString code;
    qint64 gold = 0;
    qint64 silver = 0;
    qint64 bronze = 0;
    // Shown in the last column only; medalRowRanksBefore does not look at it.
    double points = 0;
    qint64 total() const { return gold + silver + bronze; }
};

// A row of 2 golds, 0 silvers, 0 bronzes ranks above 1 gold, 5 silvers, 5 bronzes, whatever the
// totals. Teams level on all three are ordered by code, which makes the result independent of the
// order in which they were found.
bool medalRowRanksBefore(const MedalRow& a, const MedalRow& b)
{
    if (a.gold != b.gold)
        return a.gold > b.gold;
    if (a.silver != b.silver)
        return a.silver > b.silver;
    if (a.bronze != b.bronze)
        return a.bronze > b.bronze;
    return a.code < b.code;
}

// ---------------------------------------------------------------------------
// Meet summary

bool summaryPassesFilters(const SwimResult& r, const ReportContext& context)
{
    // Gender and team only. Unlike resultPassesFilters it does not consult includeRelays, so
    // relays are counted in the summary whichever way that option is set.
    return passesGender(r, context) && (!context.teamID || resultTeamID(r, context) == context.teamID);
}

} // namespace
} // namespace scored_result_reports

HTMLReport resultsScoredReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Meet Results"), QStringLiteral("No meet selected"));
    // Scoring is run once and shared by everything below, so places, row order, point cells,
    // running score and team totals all agree with each other.
    const MeetScoring scoring = meetScores(*meet, context, context.scoringFormat);
    const QString courseCode = meet->courseMode.raw.left(1);
    HTMLReport report(QStringLiteral("Meet Results \u2014 ") + meet->name,
                      dateRangeText(meet->startDate, meet->endDate) + result_report_texts::kDot + meet->location +
                          QStringLiteral(" \u00B7 Course: ") + reportCourseWord(courseFromCode(courseCode)) +
                          result_report_texts::kDot + scoring.label);

    const SharedList<SwimResult>& all = scored_result_reports::meetResults(context, *meet);
    // Filtering happens while grouping, so the sections and the running score see the same
    // results.
    ResultGroups groups = groupResultsByEvent(all, [&context](const SwimResult& r) {
        return scored_result_reports::resultPassesFilters(r, context);
    });
    // Has to come before the sections are written: each one treats the groups up to its own index
    // as the events already swum.
    stableInsertionSort(groups, [](const auto& a, const auto& b) {
        return scored_result_reports::resultGroupRanksBefore(a.second, b.second);
    });
    // Empty groups are skipped here rather than removed, which keeps g valid as an index into
    // groups for the running score.
    for (size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].second.isEmpty())
            scored_result_reports::addEventSection(report, context, groups[g].second, scoring.scores, groups, g);

    if (context.columnOn(QStringLiteral("Team scores")))
        scored_result_reports::addTeamScores(report, context, all, scoring);

    QString legend = QStringLiteral("\u2605 lifetime best \u00B7 X exhibition (scores only when the scoring setup "
                                    "allows it)");
    if (context.includeSplits)
        legend += result_report_texts::kDot + scored_result_reports::splitStyleLegend(context.splitStyle);
    report.addNote(legend);
    return report;
}

// Counts medals from the place and points stored on each result; no scoring run takes place here,
// unlike in resultsScoredReport. One pass fills a row per team, a second turns the ranked rows
// into cells and adds up the footer.
HTMLReport medalCountReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Medal Count"), QStringLiteral("No meet selected"));
    QString subtitle = dateRangeText(meet->startDate, meet->endDate) + QStringLiteral(" \u00B7 finals");
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += result_report_texts::kDot + filters;
    HTMLReport report(QStringLiteral("Medal Count \u2014 ") + meet->name, subtitle);

    std::vector<scored_result_reports::MedalRow> rows;
    QHash<QString, size_t> position;
    for (const SwimResult& r : scored_result_reports::meetResults(context, *meet)) {
        if (r.status != ResultStatus::ok || (r.round != Round::final && r.round != Round::timeTrial))
            continue;
        // Tied swimmers each count: two results with place 1 add two golds. The team filter is not
        // tested in this loop.
        if (r.place < 1 || r.place > 3 || (r.isRelay && !context.includeRelays) ||
            !scored_result_reports::passesGender(r, context))
            continue;
        const QString code = resultTeamCode(r, context);
        auto pos = position.constFind(code);
        if (pos == position.constEnd()) {
            pos = position.insert(code, rows.size());
            rows.push_back({code});
        }
        scored_result_reports::MedalRow& row = rows[*pos];
        (r.place == 1 ? row.gold : r.place == 2 ? row.silver : row.bronze) += 1;
        // Reached only for places 1 to 3, so the Points column is the sum from medal swims and not
        // the team's full score.
        row.points += r.points;
    }
    stableInsertionSort(rows, scored_result_reports::medalRowRanksBefore);

    std::vector<std::vector<ReportCell>> cells;
    qint64 gold = 0, silver = 0, bronze = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const scored_result_reports::MedalRow& row = rows[i];
        gold += row.gold;
        silver += row.silver;
        bronze += row.bronze;
        // A result without a team code still counts, under a row shown with a dash.
        cells.push_back(
            {QString::number(i + 1), row.code.isEmpty() ? result_report_texts::kDash : row.code,
             QString::number(row.gold), QString::number(row.silver), QString::number(row.bronze),
             ReportCell::html(QStringLiteral("<b>") + QString::number(row.total()) + QStringLiteral("</b>")),
             row.points > 0 ? formatPointsValue(row.points) : QString()});
    }
    const QStringList headers{QStringLiteral("#"),      QStringLiteral("Team"),   QStringLiteral("Gold"),
                              QStringLiteral("Silver"), QStringLiteral("Bronze"), QStringLiteral("Total"),
                              QStringLiteral("Points")};
    // The footer needs seven cells like the rows; its Points cell is left blank. The headers serve
    // a second time as column keys, so they are passed by copy and not moved.
    report.addTable(headers, std::move(cells),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"),
                    std::vector<ReportCell>{QString(), QStringLiteral("All teams"), QString::number(gold),
                                            QString::number(silver), QString::number(bronze),
                                            QString::number(gold + silver + bronze), QString()},
                    headers);
    // Tests rows because cells has been moved from by now and its contents can no longer be relied
    // on.
    if (rows.empty())
        report.addParagraph(QStringLiteral("No placed finals swims yet."), QString());
    report.addNote(QStringLiteral("Ranked by golds, then silvers, then bronzes. Ties share a medal; prelims and "
                                  "swim-offs are left out."));
    return report;
}

// Filters the results once, splits them into individual swims and relays, derives the counts, and
// then adds up to three optional tables. Points are those stored on the results, so no scoring run
// is involved.
HTMLReport meetSummaryReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Meet Summary"), QStringLiteral("No meet selected"));
    QString subtitle = dateRangeText(meet->startDate, meet->endDate) + result_report_texts::kDot + meet->location +
                       result_report_texts::kDot + courseOptionLabel(meet->courseMode.raw);
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += result_report_texts::kDot + filters;
    HTMLReport report(QStringLiteral("Meet Summary \u2014 ") + meet->name, subtitle);

    QList<SwimResult> results;
    for (const SwimResult& r : scored_result_reports::meetResults(context, *meet))
        if (scored_result_reports::summaryPassesFilters(r, context))
            results.append(r);
    // Relay legs other than the lead-off go into neither list, which keeps them out of swims,
    // bests and top scorers. They remain in results, so the event, DQ and no-show counts still
    // include them.
    QList<SwimResult> individual, relays;
    for (const SwimResult& r : results) {
        if (r.isRelay)
            relays.append(r);
        else if (r.legType != LegType::nonLeadOff)
            individual.append(r);
    }

    qint64 bests = 0, firsts = 0;
    double dropped = 0;
    std::vector<std::pair<SwimResult, double>> drops;
    for (const SwimResult& r : individual) {
        // Only finished swims with a real time can be compared. Dives are left out because their
        // mark is a score, where higher is better.
        if (!(r.time > 0) || r.status != ResultStatus::ok || r.isDiving())
            continue;
        // No earlier time makes this a first-time swim. With a previous best of 62.50, a swim of
        // 61.20 adds one best and 1.30 to the time dropped; an equal or slower swim changes
        // nothing.
        const std::optional<double> previous = previousBestTime(r, context.index);
        if (!previous) {
            ++firsts;
        } else if (*previous > r.time) {
            ++bests;
            dropped += *previous - r.time;
            drops.emplace_back(r, *previous - r.time);
        }
    }

    // Sets, so an athlete with five swims counts once, as does an event with many results.
    QSet<QString> events;
    QSet<QUuid> athletes;
    qint64 swims = 0, relayCount = 0, dqs = 0, noShows = 0;
    for (const SwimResult& r : results) {
        events.insert(resultEventKey(r));
        if (r.status == ResultStatus::dq)
            ++dqs;
        if (r.status == ResultStatus::ns || r.status == ResultStatus::scratch)
            ++noShows;
    }
    for (const SwimResult& r : individual) {
        if (r.athleteID)
            athletes.insert(*r.athleteID);
        if (r.status == ResultStatus::ok)
            ++swims;
    }
    // Swimmers named on a relay join the same set as the individual ones, so someone who swam only
    // a relay is counted, and someone who did both is not counted twice. Their names count even if
    // the relay was disqualified; the relay itself counts only when its status is ok.
    for (const SwimResult& r : relays) {
        for (const std::optional<QUuid>& leg : r.relayLegs)
            if (leg)
                athletes.insert(*leg);
        if (r.status == ResultStatus::ok)
            ++relayCount;
    }
    report.addKeyValueTable({
        {QStringLiteral("Events"), QString::number(events.size())},
        {QStringLiteral("Athletes"), QString::number(athletes.size())},
        {QStringLiteral("Individual swims"), QString::number(swims)},
        {QStringLiteral("Relays"), QString::number(relayCount)},
        {QStringLiteral("Lifetime bests"), QString::number(bests)},
        {QStringLiteral("First-time swims"), QString::number(firsts)},
        {QStringLiteral("Time dropped"),
         dropped > 0 ? result_report_texts::twoDecimals(dropped) + QStringLiteral(" s") : QString()},
        {QStringLiteral("DQs"), QString::number(dqs)},
        {QStringLiteral("No-shows / scratches"), QString::number(noShows)},
    });

    if (context.columnOn(QStringLiteral("Team scores"))) {
        OrderedTotals<QString> teams;
        for (const SwimResult& r : results)
            if (r.points > 0)
                teams.add(resultTeamCode(r, context), r.points);
        if (!teams.isEmpty()) {
            // Sorts a copy of the entries, so the accumulator keeps its own order.
            auto rows = teams.entries;
            sortByValueDescending(rows);
            std::vector<std::vector<ReportCell>> cells;
            for (size_t i = 0; i < rows.size(); ++i)
                cells.push_back({QString::number(i + 1), rows[i].first, formatPointsValue(rows[i].second)});
            report.addHeading2(QStringLiteral("Team scores"));
            report.addTable({QStringLiteral("#"), QStringLiteral("Team"), QStringLiteral("Points")},
                            std::move(cells), {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r")},
                            QStringLiteral("compact"), std::nullopt,
                            QStringList{QStringLiteral("Team rank"), QStringLiteral("Team code"),
                                        QStringLiteral("Team points")});
        }
    }

    // Built from the individual list, so relay points do not enter an athlete's total. Results
    // without an athlete are passed over, since there is nobody to credit.
    if (context.columnOn(QStringLiteral("Top scorers"))) {
        OrderedTotals<QUuid> scorers;
        for (const SwimResult& r : individual)
            if (r.athleteID && r.points > 0)
                scorers.add(*r.athleteID, r.points);
        auto rows = scorers.entries;
        sortByValueDescending(rows);
        // The cut must follow the sort, or it would keep the first ten athletes found instead of
        // the ten highest.
        if (rows.size() > 10)
            rows.resize(10);
        if (!rows.empty()) {
            std::vector<std::vector<ReportCell>> cells;
            for (size_t i = 0; i < rows.size(); ++i) {
                // May be null when the index does not know the id. The row is kept with its
                // points, showing a dash for the name and blanks for age and team.
                const Athlete* athlete = context.index.athlete(rows[i].first);
                cells.push_back(
                    {QString::number(i + 1), athlete ? athlete->displayName(context.db.preferences.nameCase) : result_report_texts::kDash,
                     athlete ? knownAgeText(context.age(*athlete)) : QString(),
                     athlete ? context.index.teamCode(athlete->teamID) : QString(), formatPointsValue(rows[i].second)});
            }
            const QStringList headers{QStringLiteral("#"), QStringLiteral("Athlete"), QStringLiteral("Age"),
                                      QStringLiteral("Team"), QStringLiteral("Points")};
            report.addHeading2(QStringLiteral("Top individual scorers"));
            report.addTable(headers, std::move(cells),
                            {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"),
                             QStringLiteral("r")},
                            QStringLiteral("compact"), std::nullopt, headers);
        }
    }

    // Each entry is one swim, so an athlete who improved in three events can take three rows. The
    // list is sorted and shortened in place, which is fine only because nothing after this block
    // reads it.
    if (context.columnOn(QStringLiteral("Biggest drops")) && !drops.empty()) {
        sortByValueDescending(drops);
        if (drops.size() > 10)
            drops.resize(10);
        std::vector<std::vector<ReportCell>> cells;
        for (size_t i = 0; i < drops.size(); ++i) {
            const SwimResult& r = drops[i].first;
            // The stored drop is positive, previous best minus new time, so the minus sign is
            // added as text: 1.30 seconds faster reads -1.30.
            cells.push_back({QString::number(i + 1), context.index.athleteName(r.athleteID),
                             eventShortName(r.stroke, r.distance, r.isRelay), result_report_texts::timeWithCourse(r),
                             QStringLiteral("-") + result_report_texts::twoDecimals(drops[i].second)});
        }
        report.addHeading2(QStringLiteral("Biggest time drops"));
        report.addTable({QStringLiteral("#"), QStringLiteral("Athlete"), QStringLiteral("Event"),
                         QStringLiteral("Time"), QStringLiteral("Dropped")},
                        std::move(cells),
                        {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                         QStringLiteral("r")},
                        QStringLiteral("compact"), std::nullopt,
                        QStringList{QStringLiteral("Drop rank"), QStringLiteral("Drop athlete"),
                                    QStringLiteral("Drop event"), QStringLiteral("Drop time"),
                                    QStringLiteral("Dropped")});
    }
    return report;
}

} // namespace qvl
