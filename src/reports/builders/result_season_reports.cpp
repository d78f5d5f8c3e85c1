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
#include "reports/catalog/report_catalog.h"
#include "reports/output/format_points_value.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace result_season_reports {
namespace {

const QString kDot = QStringLiteral(" \u00B7 ");
const QString kDash = QStringLiteral("\u2014");

// The meet's results in the index's order; none when it has no entry.
const SharedList<SwimResult>& meetResults(const ReportContext& context, const Meet& meet)
{
    return context.meetResults(meet.id);
}

bool passesGender(const SwimResult& r, const ReportContext& context)
{
    return !context.gender || r.gender == *context.gender || r.gender == Gender::mixed;
}

// "%.2f", with a decimal comma where times are shown with one.
QString twoDecimals(double value)
{
    QString text = QString::asprintf("%.2f", value);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// A swim time with its course letter, "NT" without a time.
QString timeWithCourse(const SwimResult& r)
{
    if (!(r.time > 0))
        return QStringLiteral("NT");
    return displaySwimTime(r.time) + rawValue(r.course);
}

// ---------------------------------------------------------------------------
// Results with points and team scores

QString resultMarkText(const SwimResult& r)
{
    if (r.isDiving())
        return r.status == ResultStatus::ok ? QString::asprintf("%.2f", r.divePointsTotal)
                                            : resultStatusWord(r.status);
    if (r.status == ResultStatus::ok)
        return timeWithCourse(r) + (r.isExhibition ? QStringLiteral(" X") : QString());
    QString text = resultStatusWord(r.status);
    if (!r.dqCode.isEmpty())
        text += QLatin1Char(' ') + r.dqCode;
    return text;
}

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
    if (va != vb)
        return va;
    const qint64 pa = shownPlace(a, scores);
    const qint64 pb = shownPlace(b, scores);
    if (pa > 0 && pb > 0 && pa != pb)
        return pa < pb;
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

QString resultEntrantKey(const SwimResult& r)
{
    if (r.isRelay)
        return (r.teamID ? r.teamID->toString() : QString()) + r.relayLetter;
    return r.athleteID ? r.athleteID->toString() : r.id.toString();
}

bool sameSwimmer(const SwimResult& a, const SwimResult& b)
{
    if (a.isRelay)
        return a.teamID == b.teamID && a.relayLetter == b.relayLetter;
    return a.athleteID == b.athleteID;
}

QString resultNameCell(const SwimResult& r, const ReportContext& context)
{
    if (!r.isRelay) {
        QString star;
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

std::vector<ReportCell> resultRow(const SwimResult& r, const QString& prelimText, const MeetScores& scores,
                                  const ReportContext& context)
{
    QString place;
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
    if (r.seedTime && *r.seedTime > 0)
        seed = r.isDiving() ? QString::asprintf("%.2f", *r.seedTime) : displaySwimTime(*r.seedTime);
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
    std::vector<ReportCell> row(10);
    row[1] = ReportCell::html(QStringLiteral("<i class=\"muted\">") + escapedHtml(text) + QStringLiteral("</i>"));
    return row;
}

// Number, then individual before relay by stroke and distance, then gender.
// 64 bits: distances are data and may be large.
bool resultGroupRanksBefore(const QList<SwimResult>& a, const QList<SwimResult>& b)
{
    const auto code = [](const QList<SwimResult>& g) -> qint64 {
        if (g.isEmpty())
            return 0;
        const SwimResult& r = g.first();
        return (r.isRelay ? 110000 : 10000) + qint64(r.stroke) * 10000 + r.distance;
    };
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
    return parts.join(kDot);
}

void addEventSection(HTMLReport& report, const ReportContext& context, const QList<SwimResult>& group,
                     const MeetScores& scores, const ResultGroups& groups, size_t groupIndex)
{
    const SwimResult& first = group.first();
    const QString title =
        eventOfSwim(first).title(context.db.preferences.genderDesignation, context.db.preferences.openDesignation);
    report.addHeading3(first.eventNumber >= 1 ? QStringLiteral("Event ") + QString::number(first.eventNumber)
                                                    + QStringLiteral("  ") + title
                                              : title);

    QList<SwimResult> finals, swimOffs, prelims;
    for (const SwimResult& r : group) {
        if (r.round == Round::final || r.round == Round::timeTrial)
            finals.append(r);
        else if (r.round == Round::swimOff)
            swimOffs.append(r);
        else
            prelims.append(r);
    }
    const bool bothRounds = !finals.isEmpty() && !prelims.isEmpty();

    std::vector<std::vector<ReportCell>> rows;
    sortResultRows(finals, scores);
    QSet<QString> finalists;
    for (const SwimResult& r : finals) {
        finalists.insert(resultEntrantKey(r));
        QString prelimText;
        if (bothRounds)
            for (const SwimResult& p : prelims)
                if (sameSwimmer(r, p)) {
                    prelimText = resultMarkText(p);
                    break;
                }
        rows.push_back(resultRow(r, prelimText, scores, context));
    }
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
    if (!swimOffs.isEmpty()) {
        sortResultRows(swimOffs, scores);
        rows.push_back(sectionLabelRow(QStringLiteral("Swim-off")));
        for (const SwimResult& r : swimOffs)
            rows.push_back(resultRow(r, QString(), scores, context));
    }
    const QString markHeader = first.isDiving() ? QStringLiteral("Points")
                               : bothRounds     ? QStringLiteral("Finals")
                                                : QStringLiteral("Time");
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

    if (!context.columnOn(QStringLiteral("Running score")))
        return;
    OrderedTotals<QString> running;
    for (size_t g = 0; g <= groupIndex; ++g)
        for (const SwimResult& r : groups[g].second) {
            const auto it = scores.constFind(r.id);
            running.add(resultTeamCode(r, context), it != scores.constEnd() ? it->points : 0.0);
        }
    std::vector<std::pair<QString, double>> positive;
    for (const auto& entry : running.entries)
        if (entry.second > 0)
            positive.push_back(entry);
    sortByValueDescending(positive);
    if (!positive.empty())
        report.addParagraph(QStringLiteral("Running score: ") + pointsList(positive), QStringLiteral("muted"));
}

struct TeamScoreRow {
    QString code;
    double women = 0;
    double men = 0;
    double mixed = 0;
    double total() const { return women + men + mixed; }
};

void addTeamScores(HTMLReport& report, const ReportContext& context, const SharedList<SwimResult>& all,
                   const MeetScoring& scoring)
{
    std::vector<TeamScoreRow> rows;
    QHash<QString, size_t> position;
    for (const SwimResult& r : all) {
        const auto it = scoring.scores.constFind(r.id);
        if (it == scoring.scores.constEnd() || !(it->points > 0))
            continue;
        const QString code = resultTeamCode(r, context);
        auto pos = position.constFind(code);
        if (pos == position.constEnd()) {
            pos = position.insert(code, rows.size());
            rows.push_back({code});
        }
        TeamScoreRow& row = rows[*pos];
        (r.gender == Gender::female ? row.women : r.gender == Gender::male ? row.men : row.mixed) += it->points;
    }
    report.addHeading2(QStringLiteral("Team Scores"));
    if (rows.empty()) {
        report.addParagraph(QStringLiteral("No points scored. ") + scoring.label + QLatin1Char('.'), QString());
        return;
    }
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
    double points = 0;
    qint64 total() const { return gold + silver + bronze; }
};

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
    return passesGender(r, context) && (!context.teamID || resultTeamID(r, context) == context.teamID);
}

} // namespace
} // namespace result_season_reports

HTMLReport resultsScoredReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Meet Results"), QStringLiteral("No meet selected"));
    const MeetScoring scoring = meetScores(*meet, context, context.scoringFormat);
    const QString courseCode = meet->courseMode.raw.left(1);
    HTMLReport report(QStringLiteral("Meet Results \u2014 ") + meet->name,
                      dateRangeText(meet->startDate, meet->endDate) + result_season_reports::kDot + meet->location +
                          QStringLiteral(" \u00B7 Course: ") + reportCourseWord(courseFromCode(courseCode)) +
                          result_season_reports::kDot + scoring.label);

    const SharedList<SwimResult>& all = result_season_reports::meetResults(context, *meet);
    ResultGroups groups = groupResultsByEvent(all, [&context](const SwimResult& r) {
        return result_season_reports::resultPassesFilters(r, context);
    });
    stableInsertionSort(groups, [](const auto& a, const auto& b) {
        return result_season_reports::resultGroupRanksBefore(a.second, b.second);
    });
    for (size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].second.isEmpty())
            result_season_reports::addEventSection(report, context, groups[g].second, scoring.scores, groups, g);

    if (context.columnOn(QStringLiteral("Team scores")))
        result_season_reports::addTeamScores(report, context, all, scoring);

    QString legend = QStringLiteral("\u2605 lifetime best \u00B7 X exhibition (scores only when the scoring setup "
                                    "allows it)");
    if (context.includeSplits)
        legend += result_season_reports::kDot + result_season_reports::splitStyleLegend(context.splitStyle);
    report.addNote(legend);
    return report;
}

HTMLReport medalCountReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Medal Count"), QStringLiteral("No meet selected"));
    QString subtitle = dateRangeText(meet->startDate, meet->endDate) + QStringLiteral(" \u00B7 finals");
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += result_season_reports::kDot + filters;
    HTMLReport report(QStringLiteral("Medal Count \u2014 ") + meet->name, subtitle);

    std::vector<result_season_reports::MedalRow> rows;
    QHash<QString, size_t> position;
    for (const SwimResult& r : result_season_reports::meetResults(context, *meet)) {
        if (r.status != ResultStatus::ok || (r.round != Round::final && r.round != Round::timeTrial))
            continue;
        if (r.place < 1 || r.place > 3 || (r.isRelay && !context.includeRelays) ||
            !result_season_reports::passesGender(r, context))
            continue;
        const QString code = resultTeamCode(r, context);
        auto pos = position.constFind(code);
        if (pos == position.constEnd()) {
            pos = position.insert(code, rows.size());
            rows.push_back({code});
        }
        result_season_reports::MedalRow& row = rows[*pos];
        (r.place == 1 ? row.gold : r.place == 2 ? row.silver : row.bronze) += 1;
        row.points += r.points;
    }
    stableInsertionSort(rows, result_season_reports::medalRowRanksBefore);

    std::vector<std::vector<ReportCell>> cells;
    qint64 gold = 0, silver = 0, bronze = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const result_season_reports::MedalRow& row = rows[i];
        gold += row.gold;
        silver += row.silver;
        bronze += row.bronze;
        cells.push_back(
            {QString::number(i + 1), row.code.isEmpty() ? result_season_reports::kDash : row.code,
             QString::number(row.gold), QString::number(row.silver), QString::number(row.bronze),
             ReportCell::html(QStringLiteral("<b>") + QString::number(row.total()) + QStringLiteral("</b>")),
             row.points > 0 ? formatPointsValue(row.points) : QString()});
    }
    const QStringList headers{QStringLiteral("#"),      QStringLiteral("Team"),   QStringLiteral("Gold"),
                              QStringLiteral("Silver"), QStringLiteral("Bronze"), QStringLiteral("Total"),
                              QStringLiteral("Points")};
    report.addTable(headers, std::move(cells),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"),
                    std::vector<ReportCell>{QString(), QStringLiteral("All teams"), QString::number(gold),
                                            QString::number(silver), QString::number(bronze),
                                            QString::number(gold + silver + bronze), QString()},
                    headers);
    if (rows.empty())
        report.addParagraph(QStringLiteral("No placed finals swims yet."), QString());
    report.addNote(QStringLiteral("Ranked by golds, then silvers, then bronzes. Ties share a medal; prelims and "
                                  "swim-offs are left out."));
    return report;
}

HTMLReport meetSummaryReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    if (!meet)
        return HTMLReport(QStringLiteral("Meet Summary"), QStringLiteral("No meet selected"));
    QString subtitle = dateRangeText(meet->startDate, meet->endDate) + result_season_reports::kDot + meet->location +
                       result_season_reports::kDot + courseOptionLabel(meet->courseMode.raw);
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        subtitle += result_season_reports::kDot + filters;
    HTMLReport report(QStringLiteral("Meet Summary \u2014 ") + meet->name, subtitle);

    QList<SwimResult> results;
    for (const SwimResult& r : result_season_reports::meetResults(context, *meet))
        if (result_season_reports::summaryPassesFilters(r, context))
            results.append(r);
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
        if (!(r.time > 0) || r.status != ResultStatus::ok || r.isDiving())
            continue;
        const std::optional<double> previous = previousBestTime(r, context.index);
        if (!previous) {
            ++firsts;
        } else if (*previous > r.time) {
            ++bests;
            dropped += *previous - r.time;
            drops.emplace_back(r, *previous - r.time);
        }
    }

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
         dropped > 0 ? result_season_reports::twoDecimals(dropped) + QStringLiteral(" s") : QString()},
        {QStringLiteral("DQs"), QString::number(dqs)},
        {QStringLiteral("No-shows / scratches"), QString::number(noShows)},
    });

    if (context.columnOn(QStringLiteral("Team scores"))) {
        OrderedTotals<QString> teams;
        for (const SwimResult& r : results)
            if (r.points > 0)
                teams.add(resultTeamCode(r, context), r.points);
        if (!teams.isEmpty()) {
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

    if (context.columnOn(QStringLiteral("Top scorers"))) {
        OrderedTotals<QUuid> scorers;
        for (const SwimResult& r : individual)
            if (r.athleteID && r.points > 0)
                scorers.add(*r.athleteID, r.points);
        auto rows = scorers.entries;
        sortByValueDescending(rows);
        if (rows.size() > 10)
            rows.resize(10);
        if (!rows.empty()) {
            std::vector<std::vector<ReportCell>> cells;
            for (size_t i = 0; i < rows.size(); ++i) {
                const Athlete* athlete = context.index.athlete(rows[i].first);
                cells.push_back(
                    {QString::number(i + 1), athlete ? athlete->displayName(context.db.preferences.nameCase) : result_season_reports::kDash,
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

    if (context.columnOn(QStringLiteral("Biggest drops")) && !drops.empty()) {
        sortByValueDescending(drops);
        if (drops.size() > 10)
            drops.resize(10);
        std::vector<std::vector<ReportCell>> cells;
        for (size_t i = 0; i < drops.size(); ++i) {
            const SwimResult& r = drops[i].first;
            cells.push_back({QString::number(i + 1), context.index.athleteName(r.athleteID),
                             eventShortName(r.stroke, r.distance, r.isRelay), result_season_reports::timeWithCourse(r),
                             QStringLiteral("-") + result_season_reports::twoDecimals(drops[i].second)});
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

// ---------------------------------------------------------------------------
// Season helpers

namespace qvl {

std::vector<Meet> seasonMeets(const ReportContext& context)
{
    std::vector<Meet> meets;
    const std::optional<QDateTime> from =
        context.since ? std::optional(sharedGregorianCalendar().startOfDay(*context.since)) : std::nullopt;
    for (const Meet& meet : context.db.meets) {
        if (from && meet.startDate < *from)
            continue;
        if (context.until && meet.startDate > *context.until)
            continue;
        meets.push_back(meet);
    }
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet& a, const Meet& b) { return a.startDate < b.startDate; });
    return meets;
}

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

double SeasonPoints::points(const SwimResult& swim)
{
    auto it = scoresByMeet.constFind(swim.meetID);
    if (it == scoresByMeet.constEnd()) {
        const Meet* meet = context.index.meet(swim.meetID);
        if (!meet)
            return 0;
        it = scoresByMeet.insert(swim.meetID, meetScores(*meet, context, std::nullopt).scores);
    }
    const auto score = it->constFind(swim.id);
    return score == it->constEnd() ? 0 : score->points;
}

SeasonSwimIndex::SeasonSwimIndex(const ReportContext& context, const std::vector<Meet>& meets) : context(context)
{
    for (const Meet& meet : meets)
        meetIDs.insert(meet.id);
    for (const SwimResult& r : context.db.results) {
        if (!r.isRelay || !meetIDs.contains(r.meetID))
            continue;
        QSet<QUuid> added;
        for (const std::optional<QUuid>& leg : r.relayLegs)
            if (leg && !added.contains(*leg)) {
                added.insert(*leg);
                relaysByAthlete[*leg].append(r);
            }
    }
}

SeasonSwims SeasonSwimIndex::swimsOf(const Athlete& athlete) const
{
    SeasonSwims swims;
    for (const SwimResult& r : context.index.resultsByAthlete.value(athlete.id))
        if (meetIDs.contains(r.meetID) && !r.isRelay && r.legType != LegType::nonLeadOff)
            swims.individual.append(r);
    swims.relays = relaysByAthlete.value(athlete.id);
    return swims;
}

namespace result_season_reports {
namespace {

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
        subtitle += kDot + filters;
    return subtitle;
}

// A whole number without a point, else one decimal.
QString wholeOrOneDecimal(double value)
{
    return value == std::round(value) ? QString::number(qint64(std::round(value))) : QString::asprintf("%.1f", value);
}

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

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
} // namespace result_season_reports

QString seasonMeetColumnTitle(const Meet& meet)
{
    QStringList kept;
    for (const QString& word : meet.name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (result_season_reports::graphemeCount(word) > 2 && kept.size() < 2)
            kept << result_season_reports::graphemePrefix(word, 6);
    QString title = kept.join(QLatin1Char(' '));
    if (title.isEmpty())
        title = meet.name;
    return title + QLatin1Char(' ') + sharedSlashDateFormatter().string(meet.startDate);
}

// ---------------------------------------------------------------------------
// Season points total

HTMLReport seasonPointsReport(const ReportContext& context)
{
    const QList<Athlete> athletes = context.athletes();
    QSet<QUuid> athleteIDs;
    for (const Athlete& a : athletes)
        athleteIDs.insert(a.id);
    const auto counted = [&athleteIDs](const SwimResult& r) {
        return !r.isRelay && r.athleteID && athleteIDs.contains(*r.athleteID);
    };

    std::vector<Meet> meets;
    for (const Meet& meet : seasonMeets(context)) {
        const auto results = context.index.resultsByMeet.value(meet.id);
        if (std::any_of(results.begin(), results.end(), counted))
            meets.push_back(meet);
    }
    HTMLReport report(result_season_reports::seasonTitle(QStringLiteral("Season Points Total"), context),
                      QStringLiteral("Season: ") + seasonRangeText(context, meets)
                          + QStringLiteral(" \u00B7 individual events only"));
    report.landscape = meets.size() > 6;

    QHash<QUuid, QHash<QUuid, double>> totals;
    QStringList withoutPoints;
    for (const Meet& meet : meets) {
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
        std::vector<Row> rows;
        for (const Athlete& a : athletes) {
            const auto it = totals.constFind(a.id);
            if (a.gender != gender || it == totals.constEnd())
                continue;
            Row row{&a, {}, 0};
            for (const Meet& meet : meets) {
                row.points.push_back(it->value(meet.id));
                row.total += row.points.back();
            }
            rows.push_back(std::move(row));
        }
        if (rows.empty())
            continue;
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
        std::vector<double> meetSums(meets.size(), 0.0);
        double grand = 0;
        for (const Row& row : rows) {
            std::vector<ReportCell> line{row.athlete->displayName(context.db.preferences.nameCase)};
            for (size_t m = 0; m < row.points.size(); ++m) {
                meetSums[m] += row.points[m];
                line.push_back(row.points[m] > 0 ? result_season_reports::wholeOrOneDecimal(row.points[m])
                                                 : result_season_reports::kDash);
            }
            line.push_back(ReportCell::html(QStringLiteral("<b class=\"best\">") + formatPointsValue(row.total)
                                            + QStringLiteral("</b>")));
            grand += row.total;
            cells.push_back(std::move(line));
        }
        std::vector<ReportCell> footer{word + QStringLiteral(" total \u2014 ") + QString::number(rows.size())
                                       + QStringLiteral(" athlete") + (rows.size() == 1 ? "" : "s")};
        for (double sum : meetSums)
            footer.push_back(result_season_reports::wholeOrOneDecimal(sum));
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

namespace result_season_reports {
namespace {

QString seasonMarkText(const SwimResult& r)
{
    if (r.status != ResultStatus::ok)
        return resultStatusWord(r.status);
    if (r.isDiving())
        return QString::asprintf("%.2f pts", r.divePointsTotal);
    return timeWithCourse(r);
}

QString eventPrefix(const SwimResult& r)
{
    return (r.eventNumber >= 1 ? QLatin1Char('#') + QString::number(r.eventNumber) + QLatin1Char(' ') : QString())
           + eventDisplayName(r.stroke, r.distance, r.isRelay);
}

struct SeasonRow {
    QDateTime date;
    qint64 eventNumber = 0;
    std::vector<ReportCell> cells;
};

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
        heading += QStringLiteral("  \u00B7  ") + facts.join(kDot);
    return heading;
}

QString plural(qint64 n, const QString& word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace
} // namespace result_season_reports

HTMLReport seasonResultsReport(const ReportContext& context)
{
    const std::vector<Meet> meets = seasonMeets(context);
    HTMLReport report(result_season_reports::seasonTitle(QStringLiteral("Season Results by Athlete"), context),
                      result_season_reports::seasonSubtitle(context, meets));
    const QList<Athlete> athletes = context.athletes();
    const SeasonSwimIndex swimIndex(context, meets);
    SeasonPoints points(context);
    const bool relaysShown = context.includeRelays && context.columnOn(QStringLiteral("Relay legs"));
    const bool medleyTags = context.columnOn(QStringLiteral("Medley strokes"));
    const QString legTags[] = {QStringLiteral("BK"), QStringLiteral("BR"), QStringLiteral("FLY"),
                               QStringLiteral("FR")};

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
            if (!relaysShown)
                swims.relays.clear();
            std::vector<result_season_reports::SeasonRow> rows;
            const auto meetCells = [&context](const SwimResult& r, result_season_reports::SeasonRow& row) {
                const Meet* meet = context.index.meet(r.meetID);
                row.date = meet ? meet->startDate : QDateTime();
                row.eventNumber = r.eventNumber;
                row.cells = {meet ? sharedSlashDateFormatter().string(meet->startDate) : QString(),
                             meet ? meet->name : QString()};
            };
            qint64 swimCount = 0;
            double pointSum = 0;
            for (const SwimResult& r : swims.individual) {
                result_season_reports::SeasonRow row;
                meetCells(r, row);
                const double p = points.points(r);
                pointSum += p;
                if (r.hasValidMark())
                    ++swimCount;
                row.cells.push_back(result_season_reports::eventPrefix(r)
                                    + (r.legType == LegType::leadOff ? QStringLiteral(" (lead-off)") : QString()));
                row.cells.push_back(roundPluralTitle(r.round));
                row.cells.push_back(result_season_reports::seasonMarkText(r));
                row.cells.push_back(r.place >= 1 ? QString::number(r.place) : QString());
                row.cells.push_back(p > 0 ? result_season_reports::wholeOrOneDecimal(p) : QString());
                row.cells.push_back(!r.isDiving() && isAthleteBest(r, context.index)
                                        ? ReportCell::html(QStringLiteral("<span class=\"best\">BEST</span>"))
                                        : ReportCell());
                rows.push_back(std::move(row));
            }
            qint64 legCount = 0;
            for (const SwimResult& r : swims.relays) {
                result_season_reports::SeasonRow row;
                meetCells(r, row);
                if (r.status == ResultStatus::ok)
                    ++legCount;
                const qsizetype leg = qsizetype(std::find(r.relayLegs.begin(), r.relayLegs.end(),
                                                          std::optional<QUuid>(athlete.id))
                                                - r.relayLegs.begin());
                QString tag;
                if (r.stroke == Stroke::im && medleyTags && leg < 4)
                    tag = result_season_reports::kDot + legTags[leg];
                const double split = r.relayLegSplits && leg < qsizetype(r.relayLegSplits->size())
                                         ? (*r.relayLegSplits)[size_t(leg)]
                                         : 0.0;
                row.cells.push_back(result_season_reports::eventPrefix(r) + QStringLiteral(" ('") + r.relayLetter +
                                    QStringLiteral("' leg ") + QString::number(leg + 1) + tag + QLatin1Char(')'));
                row.cells.push_back(roundPluralTitle(r.round));
                QString mark;
                if (r.status != ResultStatus::ok)
                    mark = resultStatusWord(r.status);
                else if (split > 0)
                    mark = displaySwimTime(split);
                else
                    mark = result_season_reports::timeWithCourse(r);
                row.cells.push_back(mark);
                row.cells.push_back(r.place >= 1 ? QString::number(r.place) : QString());
                row.cells.push_back(QString());
                row.cells.push_back(ReportCell::html(split > 0 ? QStringLiteral("<span class=\"muted\">split</span>")
                                                               : QStringLiteral("<span class=\"muted\">(team)</span>")));
                rows.push_back(std::move(row));
            }
            if (rows.empty())
                continue;
            std::stable_sort(rows.begin(), rows.end(),
                             [](const result_season_reports::SeasonRow& a, const result_season_reports::SeasonRow& b) {
                                 const bool aKnown = a.date.isValid();
                                 const bool bKnown = b.date.isValid();
                                 if (aKnown != bKnown)
                                     return !aKnown;
                                 if (a.date != b.date)
                                     return a.date < b.date;
                                 return a.eventNumber < b.eventNumber;
                             });
            report.addHeading3(result_season_reports::athleteHeading(athlete, gender, context));
            std::vector<std::vector<ReportCell>> cells;
            for (result_season_reports::SeasonRow& row : rows)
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
            if (context.columnOn(QStringLiteral("Summary"))) {
                QStringList parts{result_season_reports::plural(swimCount, QStringLiteral("individual swim"))};
                if (legCount != 0)
                    parts << result_season_reports::plural(legCount, QStringLiteral("relay leg"));
                if (pointSum > 0)
                    parts << formatPointsValue(pointSum) + QStringLiteral(" pts");
                report.addParagraph(parts.join(result_season_reports::kDot), QStringLiteral("muted"));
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
    HTMLReport report(result_season_reports::seasonTitle(QStringLiteral("Season Summary"), context),
                      result_season_reports::seasonSubtitle(context, meets));
    const SeasonSwimIndex swimIndex(context, meets);
    SeasonPoints points(context);

    std::vector<std::vector<ReportCell>> cells;
    qint64 meetSum = 0, swimSum = 0, legSum = 0, pbSum = 0, firstSum = 0, dqSum = 0;
    double dropSum = 0, pointSum = 0;
    for (const Athlete& athlete : context.athletes()) {
        const SeasonSwims swims = swimIndex.swimsOf(athlete);
        if (swims.individual.isEmpty() && swims.relays.isEmpty())
            continue;
        QSet<QUuid> meetIDs;
        qint64 swimCount = 0, legs = 0, pbs = 0, firsts = 0, dqs = 0;
        double dropped = 0, pts = 0, relayPts = 0;
        for (const SwimResult& r : swims.individual) {
            meetIDs.insert(r.meetID);
            if (r.hasValidMark())
                ++swimCount;
            if (r.status == ResultStatus::dq)
                ++dqs;
            pts += points.points(r);
            if (!(r.time > 0) || r.status != ResultStatus::ok || r.isDiving())
                continue;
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
        pts += 0.25 * relayPts;
        cells.push_back({athlete.displayName(context.db.preferences.nameCase), knownAgeText(context.age(athlete)),
                         QString::number(meetIDs.size()), QString::number(swimCount), QString::number(legs),
                         ReportCell::html(pbs == 0 ? QStringLiteral("<span>0</span>")
                                                   : QStringLiteral("<span class=\"best\">") + QString::number(pbs)
                                                         + QStringLiteral("</span>")),
                         QString::number(firsts), dropped > 0 ? result_season_reports::twoDecimals(dropped) : QString(),
                         ReportCell::html(dqs == 0 ? QStringLiteral("<span></span>")
                                                   : QStringLiteral("<span class=\"warn\">") + QString::number(dqs)
                                                         + QStringLiteral("</span>")),
                         pts > 0 ? formatPointsValue(pts) : QString()});
        meetSum += meetIDs.size();
        swimSum += swimCount;
        legSum += legs;
        pbSum += pbs;
        firstSum += firsts;
        dropSum += dropped;
        dqSum += dqs;
        pointSum += pts;
    }
    std::vector<ReportCell> footer{QString::number(cells.size()) + QStringLiteral(" athletes \u00B7 ")
                                       + QString::number(meets.size()) + QStringLiteral(" meets"),
                                   QString(),
                                   QString::number(meetSum),
                                   QString::number(swimSum),
                                   QString::number(legSum),
                                   QString::number(pbSum),
                                   QString::number(firstSum),
                                   result_season_reports::twoDecimals(dropSum),
                                   QString::number(dqSum),
                                   formatPointsValue(pointSum)};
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
