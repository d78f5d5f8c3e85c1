// The meet-rules reports over small meets built here: team scores and the
// running score from stored points, the bonus entry check (also over a
// narrowed database), and the meet age groups report.

#include "reports/report_club_fixture.h"

#include "reports/builders/score_reports.h"
#include "reports/catalog/report_catalog.h"
#include "reports/settings/report_filter_set.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace score_reports_test {
namespace {

// Fragments are joined by a line break, so an expected text that spans two of them has to contain
// "\n", as the "0 problems" check does.
QString body(const HTMLReport& report) { return report.parts.join(QLatin1Char('\n')); }

// The database is copied first and the index is built from that copy. In the other order the index
// would cover an empty database.
ReportContext contextFor(const TeamDatabase& db, std::optional<QUuid> meetID)
{
    ReportContext context;
    context.db = db;
    context.index = DatabaseIndex(context.db);
    context.meetID = meetID;
    return context;
}

Team team(int n, const char* code, const char* name)
{
    Team t;
    t.id = fixtureId(n);
    t.code = QString::fromUtf8(code);
    t.name = QString::fromUtf8(name);
    return t;
}

// Makes result events; bonusMeet() changes the kind to entry afterwards.
MeetEvent resultEvent(int n, qint64 number, Gender gender)
{
    MeetEvent e;
    e.id = fixtureId(n);
    e.kind = EventKind::result;
    e.number = number;
    e.gender = gender;
    e.distance = 50;
    return e;
}

// Points are stored on the swim and not worked out from its time, so each swim can be given the
// total a test needs. The meet is fixed to id 10, the one scoredMeet() builds.
SwimResult swim(int event, int teamN, Gender gender, double points)
{
    SwimResult r;
    r.meetID = fixtureId(10);
    r.eventID = fixtureId(event);
    r.teamID = fixtureId(teamN);
    r.gender = gender;
    r.distance = 50;
    r.time = 30;
    r.points = points;
    r.round = Round::final;
    return r;
}

// Alpha and Beta tie on 6 points; a third scoring team is not in the
// database.
TeamDatabase scoredMeet()
{
    TeamDatabase db;
    // Beta is stored first, so Alpha coming first in the tie below cannot be an effect of storage
    // order.
    db.teams = {team(2, "BBB", "Beta"), team(1, "AAA", "Alpha")};
    Meet meet;
    meet.id = fixtureId(10);
    meet.name = QStringLiteral("Dual");
    meet.startDate = fixtureDay(2026, 1, 10);
    meet.endDate = meet.startDate;
    meet.events = {resultEvent(30, 1, Gender::female), resultEvent(31, 2, Gender::male)};
    MeetScoringSettings scoring;
    scoring.format = ScoringFormat::custom;
    // The individual table shows up as "6-4.5-1" in the report. The relay table is left empty,
    // which is why the first test expects no Relay row.
    scoring.customIndividual = {6, 4.5, 1};
    scoring.customRelay = {};
    // Id 3 has no Team record. It is listed all the same, as "Unknown team (?)" with 0 points.
    scoring.teamIDs = {fixtureId(1), fixtureId(2), fixtureId(3)};
    meet.scoring = scoring;
    db.meets = {meet};
    // Alpha has 6 from the women. Beta has 4.5 from the women and 1.5 from the men, which makes
    // the same 6.
    db.results = {swim(30, 1, Gender::female, 6), swim(30, 2, Gender::female, 4.5), swim(31, 2, Gender::male, 1.5)};
    // The only stored place. In the combined rows expected below, Alpha ends with 1 and Beta with
    // 0.
    db.results[0].place = 1;
    return db;
}

} // namespace

// Checks the rules block and the three tables of a meet scored by gender, then the single table
// left when the genders are combined.
TEST(TeamScoresReport, RulesTablesAndTies)
{
    const TeamDatabase db = scoredMeet();
    const HTMLReport report = teamScoresReport(contextFor(db, fixtureId(10)));
    EXPECT_EQ(report.subtitle, QStringLiteral("Dual"));
    EXPECT_FALSE(report.landscape);
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Individual</th><td>6-4.5-1</td>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<th>Relay</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Per-team cap</th><td>none</td>")));
    // An ASSERT and not an EXPECT, because the lines below index into the sections and would read
    // past the end if one were missing.
    ASSERT_EQ(report.csvSections.size(), 3u);
    // Women by women's points, men by men's, then the combined table with
    // the tie broken by team code and places counted on.
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{"1", "Alpha (AAA)", "6"}, {"2", "Beta (BBB)", "4.5"}, {"3", "Unknown team (?)", "0"}}));
    // Beta leads the men with 1.5 although Alpha leads the women, so each gender is ranked on its
    // own points.
    EXPECT_EQ(report.csvSections[1].rows[0], (QStringList{"1", "Beta (BBB)", "1.5"}));
    EXPECT_EQ(report.csvSections[2].rows,
              (std::vector<QStringList>{{"1", "Alpha (AAA)", "6", "1"}, {"2", "Beta (BBB)", "6", "0"},
                                        {"3", "Unknown team (?)", "0", "0"}}));

    // Changes a copy, so the only difference from the report above is the combined flag.
    TeamDatabase combined = db;
    combined.meets[0].scoring->combineGenders = true;
    const HTMLReport one = teamScoresReport(contextFor(combined, fixtureId(10)));
    EXPECT_EQ(one.csvSections.size(), 1u);
    EXPECT_FALSE(body(one).contains(QStringLiteral("<h2>Women</h2>")));
    EXPECT_TRUE(body(one).contains(QStringLiteral("<h2>Combined</h2>")));
}

TEST(TeamScoresReport, PointTablesAndCaps)
{
    struct Case {
        ScoringFormat format;
        qint64 individualCap, relayCap;
        const char* individual;
        const char* cap;
    };
    // The custom format shows its own caps, and once one of them is set the other is printed even
    // at 0. The built-in formats get zero custom caps, so the "3 individuals, 2 relays" expected
    // for the dual format has to come from the format itself.
    const Case cases[] = {
        {ScoringFormat::custom, 3, 0, "6-4.5-1", "3 individuals \u00B7 0 relays"},
        {ScoringFormat::usaSwimming16, 0, 0, nullptr, "none"},
        {ScoringFormat::usaSwimming8, 0, 0, nullptr, "none"},
        {ScoringFormat::nfhsDual, 0, 0, nullptr, "3 individuals \u00B7 2 relays"},
    };
    for (const Case& c : cases) {
        // A fresh database for each case keeps one format's settings out of the next.
        TeamDatabase db = scoredMeet();
        // Refers into db.meets, so the settings are changed in place. The writes are finished
        // before contextFor() copies the database, because copies of a QList share their elements
        // until one of them detaches.
        MeetScoringSettings& scoring = *db.meets[0].scoring;
        scoring.format = c.format;
        scoring.customMaxIndividualScorers = c.individualCap;
        scoring.customMaxRelayScorers = c.relayCap;
        const QString html = body(teamScoresReport(contextFor(db, fixtureId(10))));
        SCOPED_TRACE(rawValue(c.format).toStdString());
        EXPECT_TRUE(html.contains(QStringLiteral("<th>Per-team cap</th><td>") + QString::fromUtf8(c.cap) + "</td>"));
        // The same table the report prints in its Individual row, taken from the scoring settings
        // so that no points are spelled out here.
        const std::vector<double> table = scoring.pointsTable(false);
        if (c.format == ScoringFormat::usaSwimming16) {
            // The 16-place table is cut short with an ellipsis, while the 8-place table below has
            // to appear without one.
            EXPECT_TRUE(html.contains(QStringLiteral("\u2026</td>"))) << html.toStdString();
        }
        if (c.format == ScoringFormat::usaSwimming8) {
            EXPECT_FALSE(html.contains(QStringLiteral("\u2026")));
        }
        if (c.format == ScoringFormat::nfhsDual) { // the whole table, trailing zeros too
            EXPECT_TRUE(html.contains(QStringLiteral("<th>Individual</th><td>") + scoringPointsText(table, qint64(table.size()))));
        }
    }
}

// Walks through what the reports say as more and more is missing: no meet chosen, a meet without
// scoring, then scoring without results or teams.
TEST(TeamScoresReport, MissingMeetScoringAndResultsAndFilters)
{
    TeamDatabase db = scoredMeet();
    EXPECT_EQ(body(teamScoresReport(contextFor(db, std::nullopt))), QStringLiteral("<p class=\"\">Choose a meet.</p>"));
    TeamDatabase unscored = db;
    unscored.meets[0].scoring.reset();
    EXPECT_TRUE(body(runningScoreReport(contextFor(unscored, fixtureId(10)))).contains(QStringLiteral("This meet is not scored.")));

    TeamDatabase empty = db;
    empty.results.clear();
    // Clearing the results alone is not enough for an empty report, since a scoring team is listed
    // even when it has no points, as team 3 shows in the first test.
    empty.meets[0].scoring->teamIDs.clear();
    const HTMLReport scores = teamScoresReport(contextFor(empty, fixtureId(10)));
    // The rules table still leads the page, and only the score tables give way to the message.
    EXPECT_TRUE(scores.parts.first().startsWith(QStringLiteral("<table class=\"kv\">")));
    EXPECT_EQ(scores.parts.last(), QStringLiteral("<p class=\"\">No results with points yet.</p>"));
    EXPECT_EQ(body(runningScoreReport(contextFor(empty, fixtureId(10)))),
              QStringLiteral("<p class=\"\">No finals results yet.</p>"));

    // A total over part of the meet says so under the title.
    ReportContext filtered = contextFor(db, fixtureId(10));
    filtered.gender = Gender::female;
    EXPECT_EQ(teamScoresReport(filtered).subtitle, QStringLiteral("Dual \u00B7 Women"));
}

TEST(RunningScoreReport, ColumnsPerTeamAndZeros)
{
    const HTMLReport report = runningScoreReport(contextFor(scoredMeet(), fixtureId(10)));
    EXPECT_TRUE(report.landscape);
    ASSERT_EQ(report.csvSections.size(), 2u);
    // The third team has no record and so no code, which leaves its points column untitled and its
    // running column as " total".
    EXPECT_EQ(report.csvSections[0].headers,
              (QStringList{"Event", "Winner", "Mark", "AAA", "BBB", "", "AAA total", "BBB total", " total"}));
    ASSERT_EQ(report.csvSections[0].rows.size(), 2u);
    const QStringList second = report.csvSections[0].rows[1];
    EXPECT_TRUE(second[0].startsWith(QStringLiteral("#2 Men")));
    // Cells 3 to 5 are the points from this event and 6 to 8 the running totals: Beta adds 1.5 to
    // its 4.5 and draws level with Alpha at 6.
    EXPECT_EQ(second.mid(3), (QStringList{"0", "1.5", "0", "6", "6", "0"}));
    EXPECT_EQ(report.csvSections[1].rows[0], (QStringList{"Alpha (AAA)", "6"}));
}

namespace {

// The meet is fixed to id 40, the one bonusMeet() builds.
MeetEntry entryOf(int event, int athlete, bool bonus, bool relayOnly = false)
{
    MeetEntry e;
    e.meetID = fixtureId(40);
    e.eventID = fixtureId(event);
    e.athleteID = fixtureId(athlete);
    e.isBonus = bonus;
    e.isRelayOnly = relayOnly;
    return e;
}

// Ada swims two bonus events with no bonus allowed; Bo only swims relays;
// Cy's second team is Beta.
TeamDatabase bonusMeet()
{
    TeamDatabase db;
    db.teams = {team(1, "AAA", "Alpha"), team(2, "BBB", "Beta")};
    Athlete ada, bo, cy;
    ada.id = fixtureId(20);
    ada.lastName = QStringLiteral("Zane");
    ada.firstName = QStringLiteral("Ada");
    ada.teamID = fixtureId(1);
    // Bo and Cy start as copies of Ada and change only their id and last name, so all three keep
    // the first name Ada and the first team. That is why Cy is expected as "adams, Ada".
    bo = ada;
    bo.id = fixtureId(21);
    bo.lastName = QStringLiteral("Bly");
    cy = ada;
    cy.id = fixtureId(22);
    cy.lastName = QStringLiteral("adams");
    cy.team2ID = fixtureId(2);
    db.athletes = {ada, bo, cy};
    Meet meet;
    meet.id = fixtureId(40);
    meet.name = QStringLiteral("Bonus Invite");
    MeetEvent first = resultEvent(41, 1, Gender::female);
    // resultEvent() makes result events, while the entries here need events of the entry kind.
    first.kind = EventKind::entry;
    MeetEvent second = resultEvent(42, 2, Gender::female);
    second.kind = EventKind::entry;
    meet.events = {first, second};
    // Switched on but given no tiers, the rule allows no bonus entries at all, so a single one is
    // already over the limit.
    BonusEntryRule rule;
    rule.isOn = true;
    meet.bonusRule = rule;
    db.meets = {meet};
    // In order: Ada's two bonus entries, Bo's relay-only entry, and Cy's ordinary one.
    db.entries = {entryOf(41, 20, true), entryOf(42, 20, true), entryOf(41, 21, false, true), entryOf(42, 22, false)};
    return db;
}

} // namespace

TEST(BonusCheckReport, RuleProblemsAndStatus)
{
    TeamDatabase db = bonusMeet();
    const HTMLReport report = bonusCheckReport(contextFor(db, fixtureId(40)));
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Rule</th><td>On \u2014 no tiers set</td>"))) << html.toStdString();
    // Ada has two bonus entries but counts as one problem, so problems are counted by athlete and
    // not by entry.
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>1 problem</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"warn\">Over the bonus limit</span>")));
    ASSERT_EQ(report.csvSections.size(), 2u);
    // Bo swims only relays; names compare lower-cased.
    EXPECT_EQ(report.csvSections[1].rows,
              (std::vector<QStringList>{{"adams, Ada", "AAA", "0", "0", "0", "0", ""},
                                        {"Zane, Ada", "AAA", "0", "0", "2", "0", "over limit"}}));

    // The team filter narrows the standings only; a second team counts.
    ReportContext beta = contextFor(db, fixtureId(40));
    // Cy's first team is Alpha and only the second is Beta. The row still shows AAA, so the filter
    // matches either team while the column keeps the first one.
    beta.teamID = fixtureId(2);
    const HTMLReport betaReport = bonusCheckReport(beta);
    EXPECT_TRUE(body(betaReport).contains(QStringLiteral("<h2>1 problem</h2>")));
    EXPECT_EQ(betaReport.csvSections[1].rows, (std::vector<QStringList>{{"adams, Ada", "AAA", "0", "0", "0", "0", ""}}));

    // With bonus entries filtered out of the report, the rule is still
    // judged on the whole meet.
    ReportContext narrowed = contextFor(db, fixtureId(40));
    // Both shared copies must be made before the entries are removed. Taken later, they would hold
    // the narrowed data, and the check would have no bonus entries left to judge.
    narrowed.unfilteredDB = std::make_shared<const TeamDatabase>(narrowed.db);
    narrowed.unfilteredIndex = std::make_shared<const DatabaseIndex>(narrowed.index);
    narrowed.db.entries.removeIf([](const MeetEntry& e) { return e.isBonus; });
    // The index was built from the full list, so it has to be rebuilt once entries are gone.
    narrowed.index = DatabaseIndex(narrowed.db);
    const HTMLReport kept = bonusCheckReport(narrowed);
    EXPECT_TRUE(body(kept).contains(QStringLiteral("Over the bonus limit")));
    // Ada's only entries were bonus ones, so she drops out of the standings, yet her problem is
    // still reported above.
    EXPECT_EQ(kept.csvSections[1].rows, (std::vector<QStringList>{{"adams, Ada", "AAA", "0", "0", "0", "0", ""}}));

    // No problems, and a rule that is off.
    db.entries = {entryOf(42, 22, false)};
    EXPECT_TRUE(body(bonusCheckReport(contextFor(db, fixtureId(40)))).contains(
        QStringLiteral("<h2>0 problems</h2>\n<p class=\"\">No bonus problems.</p>")));
    // A rule that is off gives the same kind of page as no rule: one message and no tables.
    db.meets[0].bonusRule->isOn = false;
    EXPECT_EQ(body(bonusCheckReport(contextFor(db, fixtureId(40)))),
              QStringLiteral("<p class=\"\">This meet has no bonus-entry rule. Turn one on in the meet editor (Lanes &amp; "
                             "Bonus tab).</p>"));
}

// Narrowing a context keeps the whole database beside the narrowed one, so
// the bonus check run from the filters sees the bonus entries it hides.
TEST(BonusCheckReport, FiltersOnlyChooseWhoIsListed)
{
    ReportContext base = contextFor(bonusMeet(), fixtureId(40));
    ReportFilterSet filters;
    filters.includeBonus = false;
    // Only the entry flags group is passed, so that is the group of options this context is
    // narrowed by.
    const ReportContext context = filters.makeContext({ReportOptionGroups::entryFlags}, base);
    // Stops the test here if the pointer is null, since the next line dereferences it.
    ASSERT_TRUE(context.unfilteredDB);
    EXPECT_EQ(context.unfilteredDB->entries.size(), 4);
    // Ada's two bonus entries are gone, leaving Bo's relay-only entry and Cy's. The full database
    // beside it keeps all four.
    EXPECT_EQ(context.db.entries.size(), 2);
    EXPECT_TRUE(body(bonusCheckReport(context)).contains(QStringLiteral("Over the bonus limit")));
}
} // namespace score_reports_test
