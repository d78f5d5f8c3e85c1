// Team scores and the running score lay out what the scoring engine reads
// from stored points; the bonus check lays out the bonus engine's problems
// and standings; the age groups report shows the meet's age rules and every
// event's band.

#include "reports/builders/score_reports.h"

#include "analysis/bonus_entry_engine.h"
#include "analysis/meet_scoring_engine.h"
#include "model/age_group_system.h"
#include "model/dates.h"
#include "model/meet_scoring_settings.h"
#include "reports/output/format_points_value.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace score_reports {
namespace {

// A middle dot with a space on each side, shared by the subtitle, the meet line and the band list
// so they separate their parts alike.
const QString kDot = QStringLiteral(" \u00B7 ");

QString chooseMeetText() { return QStringLiteral("Choose a meet."); }

// The meet's name, and, when the report's filters narrow what it covers,
// the filter line: a total over part of the meet must not pass for the
// whole meet's.
QString meetSubtitle(const Meet* meet, const ReportContext& context)
{
    // Accepts a null meet and returns an empty subtitle. The reports rely on this, because they
    // construct their HTMLReport before they check whether a meet was chosen.
    if (!meet)
        return {};
    const QString filters = context.filterDescription();
    return filters.isEmpty() ? meet->name : meet->name + kDot + filters;
}

QString meetLine(const Meet& meet)
{
    return meet.name + kDot + dateRangeText(meet.startDate, meet.endDate);
}

QString teamText(const TeamScore& score)
{
    return score.name + QStringLiteral(" (") + score.code + QLatin1Char(')');
}

QString pointsTableText(const MeetScoringSettings& scoring, bool relay)
{
    // A custom format lists its own stored values for relays or individuals, each formatted as
    // points and joined with hyphens. It returns here, so the limit used for the built-in formats
    // does not apply and a long custom list is shown in full.
    if (scoring.format == ScoringFormat::custom) {
        QStringList values;
        for (double value : relay ? scoring.customRelay : scoring.customIndividual)
            values.append(formatPointsValue(value));
        return values.join(QLatin1Char('-'));
    }
    const std::vector<double> table = scoring.pointsTable(relay);
    // A dual format passes the full length of its table as the limit, while other built-in formats
    // pass 8. A dual table with 5 places gives a limit of 5; a championship-style table with 16
    // places still gives 8.
    const qint64 limit = scoringFormatIsDual(scoring.format) ? qint64(table.size()) : 8;
    return scoringPointsText(table, limit);
}

QString capText(const MeetScoringSettings& scoring)
{
    // The caps come from the meet's own settings for a custom format and from the format itself
    // otherwise. Both branches fill the same two optionals, so the wording below does not need to
    // know the source.
    std::optional<qint64> individual;
    std::optional<qint64> relay;
    if (scoring.format == ScoringFormat::custom) {
        individual = scoring.customMaxIndividualScorers;
        relay = scoring.customMaxRelayScorers;
    } else {
        individual = scoringFormatMaxIndividualScorers(scoring.format);
        relay = scoringFormatMaxRelayScorers(scoring.format);
    }
    // A cap counts only when it is present and at least 1, so a missing value and a stored 0 both
    // mean no cap. The text is "none" only if neither kind is capped; caps of 4 and 2 read "4
    // individuals · 2 relays".
    const auto capped = [](const std::optional<qint64>& cap) { return cap && *cap >= 1; };
    if (!capped(individual) && !capped(relay))
        return QStringLiteral("none");
    return QString::number(individual.value_or(0)) + QStringLiteral(" individuals \u00B7 ")
        + QString::number(relay.value_or(0)) + QStringLiteral(" relays");
}

const QString& notScoredText()
{
    // The string is built on the first call and lives until the program ends, which is what allows
    // the function to return a reference to it.
    static const QString text =
        QStringLiteral("This meet is not scored. Turn scoring on in the meet editor (Scoring tab).");
    return text;
}

// Place is a row counter: equal points get consecutive places.
void addGenderTable(HTMLReport& report, std::vector<TeamScore> scores, double TeamScore::*points)
{
    // The scores are a copy, so sorting them leaves the caller's order alone. The member pointer
    // selects which points to sort and print, and the stable sort keeps tied teams in their
    // incoming order: points of 40, 55 and 40 become 55 in place 1, then the two 40s in places 2
    // and 3.
    std::stable_sort(scores.begin(), scores.end(),
                     [points](const TeamScore& a, const TeamScore& b) { return a.*points > b.*points; });
    std::vector<std::vector<ReportCell>> rows;
    qint64 place = 0;
    for (const TeamScore& score : scores)
        rows.push_back({QString::number(++place), teamText(score), formatPointsValue(score.*points)});
    report.addTable({QStringLiteral("Place"), QStringLiteral("Team"), QStringLiteral("Points")}, std::move(rows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r")});
}

// Does no sorting of its own: places are numbered in the order the scores arrive. The caller must
// pass them already ranked, as the scoring engine returned them.
void addCombinedTable(HTMLReport& report, const std::vector<TeamScore>& scores)
{
    std::vector<std::vector<ReportCell>> rows;
    qint64 place = 0;
    for (const TeamScore& score : scores)
        rows.push_back({QString::number(++place), teamText(score), formatPointsValue(score.points),
                        QString::number(score.firsts)});
    report.addTable({QStringLiteral("Place"), QStringLiteral("Team"), QStringLiteral("Points"),
                     QStringLiteral("Firsts")},
                    std::move(rows), {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r")});
}

QString womenHeading(GenderDesignation designation)
{
    switch (designation) {
    case GenderDesignation::maleFemale: return QStringLiteral("Female");
    case GenderDesignation::boysGirls: return QStringLiteral("Girls");
    case GenderDesignation::menWomen: break;
    }
    // Serves the men and women designation, which breaks out of the switch, and also any value
    // outside the enum. menHeading follows the same pattern, so the two headings stay a matching
    // pair.
    return QStringLiteral("Women");
}

QString menHeading(GenderDesignation designation)
{
    switch (designation) {
    case GenderDesignation::maleFemale: return QStringLiteral("Male");
    case GenderDesignation::boysGirls: return QStringLiteral("Boys");
    case GenderDesignation::menWomen: break;
    }
    return QStringLiteral("Men");
}

// A cell drawn in the warning style.
ReportCell warningCell(const QString& text)
{
    return ReportCell::html(QStringLiteral("<span class=\"warn\">") + escapedHtml(text) + QStringLiteral("</span>"));
}

// Only the over-limit kind uses the warning style; the two marking mismatches are plain text. A
// kind outside the enum yields an empty cell, so the problem's row is still listed.
ReportCell problemCell(BonusProblem::Kind kind)
{
    switch (kind) {
    case BonusProblem::Kind::slowerNotBonus: return QStringLiteral("Slower than the cut, not marked bonus");
    case BonusProblem::Kind::bonusButQualifies: return QStringLiteral("Marked bonus, but makes the cut");
    case BonusProblem::Kind::overLimit: return warningCell(QStringLiteral("Over the bonus limit"));
    }
    return QString();
}

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

// A band with neither end set reads "Open"; one with at least one end uses the range's own label.
QString bandLabel(const AgeRange& range)
{
    return !range.min && !range.max ? QStringLiteral("Open") : range.label();
}

QString bandLabels(const std::vector<AgeRange>& bands)
{
    QStringList labels;
    for (const AgeRange& band : bands)
        labels.append(bandLabel(band));
    return labels.join(kDot);
}

void addEventsTable(HTMLReport& report, std::vector<MeetEvent> events, const QString& heading,
                    GenderDesignation designation)
{
    // Returns before the heading is written, so a meet without events of this kind shows neither a
    // heading nor an empty table.
    if (events.empty())
        return;
    // Sorts the local copy that came in by value; the meet's own event list keeps its order.
    sortEventsByNumber(events);
    std::vector<std::vector<ReportCell>> rows;
    for (const MeetEvent& event : events) {
        const AgeRange range = AgeRange::forEvent(event.lowAge, event.highAge);
        // Open means that both ends are missing. Such an event shows "Open" as its age group and
        // leaves the ages cell blank.
        const bool open = !range.min && !range.max;
        // An open upper end reads "15 & Over", never a stored 109.
        QString ages;
        // An event that is not open and has no upper end must have a lower one, so the dereference
        // of min has a value. In the other branch max is set and a missing min prints as 0: ages
        // 11 to 12 read "11–12", and an upper end of 8 alone reads "0–8".
        if (!open && !range.max)
            ages = ageRangeLabel(*range.min, 109);
        else if (!open)
            ages = QString::number(range.min.value_or(0)) + QStringLiteral("\u2013") + QString::number(*range.max);
        // The six cells follow the header order below. Diving events take their own label, because
        // the usual name is built from stroke and distance.
        rows.push_back({QString::number(event.number) + event.letter,
                        event.isDiving() ? event.divingLabel() : eventDisplayName(event.stroke, event.distance, event.isRelay),
                        genderWord(event.gender, designation), bandLabel(range), ages, event.rounds});
    }
    report.addHeading2(heading);
    report.addTable({QStringLiteral("#"), QStringLiteral("Event"), QStringLiteral("Gender"), QStringLiteral("Age group"),
                     QStringLiteral("Ages"), QStringLiteral("Rounds")},
                    std::move(rows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                     QStringLiteral("c"), QStringLiteral("c")},
                    QStringLiteral("compact"));
}

} // namespace
} // namespace score_reports

HTMLReport teamScoresReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    HTMLReport report(QStringLiteral("Team Scores"), score_reports::meetSubtitle(meet, context));
    if (!meet) {
        report.addParagraph(score_reports::chooseMeetText(), {});
        return report;
    }
    // Scoring is optional on a meet. Without it there is no format to describe, so the report ends
    // with the hint on where to turn scoring on, and the reference taken below always has
    // something to refer to.
    if (!meet->scoring) {
        report.addParagraph(score_reports::notScoredText(), {});
        return report;
    }
    const MeetScoringSettings& scoring = *meet->scoring;
    report.addKeyValueTable({
        {QStringLiteral("Meet"), score_reports::meetLine(*meet)},
        {QStringLiteral("Scoring format"), rawValue(scoring.format)},
        {QStringLiteral("Individual"), score_reports::pointsTableText(scoring, false)},
        {QStringLiteral("Relay"), score_reports::pointsTableText(scoring, true)},
        {QStringLiteral("Per-team cap"), score_reports::capText(scoring)},
        {QStringLiteral("Diving"), scoring.scoreDiving ? QStringLiteral("scored") : QStringLiteral("not scored")},
        {QStringLiteral("Exhibition"), scoring.scoreExhibition ? QStringLiteral("scored") : QStringLiteral("not scored")},
    });

    const std::vector<TeamScore> scores = MeetScoringEngine::teamScores(meet->id, context.db, context.index);
    // The settings table has already been added at this point, so a meet without points still
    // shows how it would be scored.
    if (scores.empty()) {
        report.addParagraph(QStringLiteral("No results with points yet."), {});
        return report;
    }
    // The women's and men's tables appear only when the genders are scored apart; the combined
    // table follows in either case. Each gender table sorts its own copy, so the combined table
    // still gets the order the engine returned.
    if (!scoring.combineGenders) {
        const GenderDesignation designation = context.db.preferences.genderDesignation;
        report.addHeading2(score_reports::womenHeading(designation));
        score_reports::addGenderTable(report, scores, &TeamScore::womenPoints);
        report.addHeading2(score_reports::menHeading(designation));
        score_reports::addGenderTable(report, scores, &TeamScore::menPoints);
    }
    report.addHeading2(QStringLiteral("Combined"));
    score_reports::addCombinedTable(report, scores);
    report.addNote(QStringLiteral("Finals results only. Points come from each swim's stored points; use Recalculate "
                                  "Points on the Scoring page after changing places or the format."));
    return report;
}

HTMLReport runningScoreReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    HTMLReport report(QStringLiteral("Running Score by Event"), score_reports::meetSubtitle(meet, context));
    // The table has three fixed columns and two for each team, so its width grows quickly: 6 teams
    // already make 15 columns.
    report.landscape = true;
    if (!meet) {
        report.addParagraph(score_reports::chooseMeetText(), {});
        return report;
    }
    if (!meet->scoring) {
        report.addParagraph(score_reports::notScoredText(), {});
        return report;
    }
    // This list fixes the team order for the whole table. Headers, event points and running totals
    // all walk it in the same order, which is what keeps each number under its own team.
    const std::vector<QUuid> teamIDs = MeetScoringEngine::scoringTeamIDs(meet->id, context.index);
    const std::vector<EventScoreLine> lines = MeetScoringEngine::eventScoreLines(meet->id, context.db, context.index);
    if (lines.empty()) {
        report.addParagraph(QStringLiteral("No finals results yet."), {});
        return report;
    }

    QStringList labels;
    // A team that the index does not know still gets a label, an empty one. Skipping it would
    // leave the headers shorter than the rows and shift the later columns.
    for (const QUuid& teamID : teamIDs) {
        const Team* team = context.index.team(teamID);
        labels.append(team ? team->code : QString());
    }
    // Headers and alignments grow together, one alignment per header. The points columns of all
    // teams come first and the total columns follow as a second block, the same order in which the
    // cells are pushed below.
    QStringList headers{QStringLiteral("Event"), QStringLiteral("Winner"), QStringLiteral("Mark")};
    QStringList align{QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r")};
    for (const QString& label : labels) {
        headers.append(label);
        align.append(QStringLiteral("r"));
    }
    for (const QString& label : labels) {
        headers.append(label + QStringLiteral(" total"));
        align.append(QStringLiteral("r"));
    }

    const Preferences& preferences = context.db.preferences;
    // A team missing from a line's map counts as 0. The lookup uses find because the map is const
    // and its index operator would need to insert the missing key.
    const auto valueOf = [](const std::map<QUuid, double>& values, const QUuid& id) {
        const auto found = values.find(id);
        return found == values.end() ? 0.0 : found->second;
    };
    std::vector<std::vector<ReportCell>> rows;
    for (const EventScoreLine& line : lines) {
        std::vector<ReportCell> row{
            QLatin1Char('#') + QString::number(line.event.number) + line.event.letter + QLatin1Char(' ')
                + line.event.title(preferences.genderDesignation, preferences.openDesignation),
            line.winner, line.winnerMark};
        // The first pass writes what each team gained in this event, the second its total so far.
        // A team that gained 6 here after earlier points of 10 shows 6 in the first block and 16
        // in the second.
        for (const QUuid& teamID : teamIDs)
            row.push_back(formatPointsValue(valueOf(line.points, teamID)));
        for (const QUuid& teamID : teamIDs)
            row.push_back(formatPointsValue(valueOf(line.running, teamID)));
        rows.push_back(std::move(row));
    }
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"));

    std::vector<std::vector<ReportCell>> finals;
    // The closing table takes its totals from teamScores, not from the last running line, so it
    // uses the same figures as the team scores report.
    for (const TeamScore& score : MeetScoringEngine::teamScores(meet->id, context.db, context.index))
        finals.push_back({score_reports::teamText(score), formatPointsValue(score.points)});
    report.addHeading2(QStringLiteral("Final"));
    report.addTable({QStringLiteral("Team"), QStringLiteral("Points")}, std::move(finals),
                    {QStringLiteral("l"), QStringLiteral("r")});
    return report;
}

HTMLReport bonusCheckReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    HTMLReport report(QStringLiteral("Bonus Entry Check"), meet ? meet->name : QString());
    if (!meet) {
        report.addParagraph(score_reports::chooseMeetText(), {});
        return report;
    }
    // The rule must both exist and be switched on. The order matters, since the flag can be read
    // only once the optional is known to hold a rule.
    if (!meet->bonusRule || !meet->bonusRule->isOn) {
        report.addParagraph(QStringLiteral("This meet has no bonus-entry rule. Turn one on in the meet editor (Lanes "
                                           "& Bonus tab)."),
                            {});
        return report;
    }
    const BonusEntryRule& rule = *meet->bonusRule;

    // The rule is judged on the whole meet: the report's entry and event
    // filters must neither hide bonus entries nor change the cuts counted,
    // so the engine reads the unfiltered database when the context has it.
    const TeamDatabase& fullDB = context.unfilteredDB ? *context.unfilteredDB : context.db;
    // The index falls back to the context's own in the same way as the database above. The engine
    // calls below take the two as a pair, so whoever fills the context should set both or neither;
    // a filtered index beside a full database would mix two views of the meet.
    const DatabaseIndex& fullIndex = context.unfilteredIndex ? *context.unfilteredIndex : context.index;

    report.addKeyValueTable({
        {QStringLiteral("Rule"), rule.tiersSummary()},
        {QStringLiteral("Cut"), BonusEntryEngine::cutSourceName(*meet, fullDB)},
        {QStringLiteral("Bonus swims score"), score_reports::yesNo(rule.bonusCanScore)},
        {QStringLiteral("Count toward max events"), score_reports::yesNo(rule.countsTowardMax)},
    });

    const std::vector<BonusProblem> problems = BonusEntryEngine::problems(meet->id, fullDB, fullIndex);
    // Unlike the athlete count in the roster list, this heading has a singular form: 1 gives "1
    // problem", while 0 and 2 give "0 problems" and "2 problems".
    report.addHeading2(problems.size() == 1 ? QStringLiteral("1 problem")
                                            : QString::number(problems.size()) + QStringLiteral(" problems"));
    if (problems.empty()) {
        report.addParagraph(QStringLiteral("No bonus problems."), {});
    } else {
        std::vector<std::vector<ReportCell>> rows;
        for (const BonusProblem& problem : problems)
            rows.push_back({problem.athleteName, problem.teamName, score_reports::problemCell(problem.kind),
                            problem.eventLabel, problem.seedText, problem.cutText, problem.status.summary()});
        report.addTable({QStringLiteral("Athlete"), QStringLiteral("Team"), QStringLiteral("Problem"),
                         QStringLiteral("Event"), QStringLiteral("Seed"), QStringLiteral("Cut"),
                         QStringLiteral("Status")},
                        std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                         QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("l")});
    }

    report.addHeading2(QStringLiteral("Bonus status by athlete"));
    // The report's filters choose who is listed; the standing itself is
    // counted over the whole meet.
    std::vector<const Athlete*> athletes;
    // An athlete with several entries is listed once. The id is marked as seen before the athlete
    // is looked up, so an id without a record is also tried just once.
    QSet<QUuid> seen;
    for (const MeetEntry& entry : context.index.entriesByMeet.value(meet->id)) {
        // Relay entries and entries without an athlete are passed over, so someone entered only in
        // relays does not appear. The check for an id comes before the lookup in the set, which
        // dereferences it.
        if (entry.isRelay || entry.isRelayOnly || !entry.athleteID || seen.contains(*entry.athleteID))
            continue;
        seen.insert(*entry.athleteID);
        const auto found = context.index.athletes.constFind(*entry.athleteID);
        if (found == context.index.athletes.constEnd())
            continue;
        const Athlete& athlete = *found;
        // With a team filter set, an athlete stays if any of the three team fields matches it, so
        // a swimmer whose second team is the chosen one is listed. Without a filter nobody is
        // dropped here.
        if (context.teamID && athlete.teamID != context.teamID && athlete.team2ID != context.teamID
            && athlete.team3ID != context.teamID)
            continue;
        // Stores a pointer into the index, not a copy. The pointers are used until the last row is
        // built, so the index must not change during this function.
        athletes.push_back(&athlete);
    }
    std::stable_sort(athletes.begin(), athletes.end(),
                     [](const Athlete* a, const Athlete* b) { return rosterOrderLess(*a, *b); });
    if (athletes.empty()) {
        report.addParagraph(QStringLiteral("No individual entries."), {});
        return report;
    }
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete* athlete : athletes) {
        // The athlete came from the filtered index, but the status is computed from the full
        // database and index. Passing the context's own pair here could lower the counts of cuts
        // and bonus swims under an event filter.
        const BonusStatus status = BonusEntryEngine::bonusStatus(athlete->id, meet->id, fullDB, fullIndex);
        const Team* team = context.index.team(athlete->teamID);
        // The "Left" figure is held at 0 or above, and overuse is shown by the last column
        // instead. With 3 allowed and 1 used, 2 are left and the last cell is empty; with 2
        // allowed and 3 used, 0 are left and the cell warns "over limit".
        rows.push_back({athlete->displayName(context.db.preferences.nameCase), team ? team->code : QString(), QString::number(status.cutsMade),
                        QString::number(status.bonusAllowed), QString::number(status.bonusUsed),
                        QString::number(std::max<qint64>(0, status.bonusAllowed - status.bonusUsed)),
                        status.bonusUsed > status.bonusAllowed
                            ? score_reports::warningCell(QStringLiteral("over limit"))
                            : ReportCell()});
    }
    report.addTable({QStringLiteral("Athlete"), QStringLiteral("Team"), QStringLiteral("Cuts made"),
                     QStringLiteral("Bonus allowed"), QStringLiteral("Bonus used"), QStringLiteral("Left"), QString()},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("l")},
                    QStringLiteral("compact"));
    return report;
}

HTMLReport meetAgeGroupsReport(const ReportContext& context)
{
    const Meet* meet = context.meet();
    HTMLReport report(QStringLiteral("Meet Age Groups"), meet ? meet->name : QString());
    if (!meet) {
        report.addParagraph(score_reports::chooseMeetText(), {});
        return report;
    }
    // Works on a local copy, so the defaults filled in for a meet without age settings serve this
    // report only and are not written back to the meet.
    MeetAgeSettings settings;
    if (meet->ageSettings) {
        settings = *meet->ageSettings;
    } else {
        settings.systemID = QStringLiteral("school");
        settings.ageUpRule = AgeUpRule::meetStart;
        settings.filterEntries = true;
        settings.swimUpIndividual = false;
        settings.swimUpRelays = true;
    }
    const AgeGroupSystem& system = AgeGroupSystem::system(settings.systemID);
    // Ages everywhere else are counted to the meet's stored age-up date, else
    // its start date; the report shows that date so it agrees with them.
    const QDateTime ageUpDate = meet->ageUpDate.value_or(meet->startDate);

    QString systemText = system.name;
    // Marks the system as a default, so that a reader does not take it for a choice stored with
    // the meet.
    if (!meet->ageSettings)
        systemText += QStringLiteral(" (default \u2014 not set on the meet)");
    QString swimUp;
    // The swim-up text is filled only when entries are filtered by age. With filtering off it
    // stays empty, and the key-value table leaves the row out.
    if (settings.filterEntries)
        swimUp = QStringLiteral("individual: ") + score_reports::yesNo(settings.swimUpIndividual) +
                 QStringLiteral(" \u00B7 relays: ") + score_reports::yesNo(settings.swimUpRelays);
    report.addKeyValueTable({
        {QStringLiteral("Meet"), score_reports::meetLine(*meet)},
        {QStringLiteral("Age-group system"), systemText},
        {QStringLiteral("Age-up rule"), ageUpRuleLabel(settings.ageUpRule)},
        {QStringLiteral("Age-up date"), mediumDateText(ageUpDate)},
        {QStringLiteral("Entry filtering"), settings.filterEntries ? QStringLiteral("only athletes of the event's age")
                                                                   : QStringLiteral("all athletes")},
        {QStringLiteral("Swim up"), swimUp},
    });
    report.addParagraph(system.summary, QStringLiteral("note"));

    const GenderDesignation designation = context.db.preferences.genderDesignation;
    // Entry and result events are listed apart, as a meet can hold either or both. Each call skips
    // its heading and table when its list is empty.
    score_reports::addEventsTable(report, meet->entryEvents(), QStringLiteral("Entry Events"), designation);
    score_reports::addEventsTable(report, meet->resultEvents(), QStringLiteral("Result Events"), designation);

    // A system without bands gets no band section at all. Relay bands are checked inside this
    // block, so they appear only below the individual ones and only when the system has some of
    // its own.
    if (!system.bands.empty()) {
        report.addHeading3(system.name + QStringLiteral(" bands"));
        report.addParagraph(score_reports::bandLabels(system.bands), {});
        if (!system.relayBands.empty())
            report.addParagraph(QStringLiteral("Relays: ") + score_reports::bandLabels(system.relayBands), {});
    }
    return report;
}

} // namespace qvl
