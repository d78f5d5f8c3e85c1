// The report scorer (places, points, ties, caps and where the points come
// from) and the meet result reports built on it: results with points and team
// scores, the medal table and the meet summary, each run on a small meet.

#include "reports/report_club_fixture.h"

#include "reports/builders/report_scoring.h"
#include "reports/builders/result_season_reports.h"
#include "reports/output/format_points_value.h"

#include "platform/user_defaults.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace result_reports_test {
namespace {

namespace id {
// Small numbers that fixtureId turns into ids. Results start at 1000 and the extra athletes of the
// summary test at 200, so the ranges stay apart.
constexpr int lions = 1, otters = 2, meet = 10, earlier = 11, empty = 12;
constexpr int ann = 20, bo = 21, cal = 22, dot = 23, eli = 24;
} // namespace id

Athlete athlete(int n, const char* first, const char* last, Gender gender, int team)
{
    Athlete a;
    a.id = fixtureId(n);
    a.firstName = QString::fromUtf8(first);
    a.lastName = QString::fromUtf8(last);
    a.gender = gender;
    a.teamID = fixtureId(team);
    a.birthDate = fixtureDay(2010, 1, 1);
    return a;
}

Meet meet(int n, const char* name, QDateTime start)
{
    Meet m;
    m.id = fixtureId(n);
    m.name = QString::fromUtf8(name);
    m.startDate = start;
    m.endDate = start;
    m.location = QStringLiteral("Pool");
    return m;
}

// Counts on across all tests in the process, giving each swim a new id. Scores are looked up by
// result id, so two swims sharing one would share an entry.
int nextResult = 1000;

// Makes a finished swim in event 1, female, distance 100. Swims built with the defaults therefore
// compete in the same event, and a test changes only what it is about. Place 0 means no stored
// place, and no athlete gives a swim without a name or, unless set later, a team.
SwimResult swim(std::optional<int> athlete, double time, qint64 place = 0, int meetID = id::meet)
{
    SwimResult r;
    r.id = fixtureId(nextResult++);
    r.meetID = fixtureId(meetID);
    if (athlete)
        r.athleteID = fixtureId(*athlete);
    r.eventNumber = 1;
    r.gender = Gender::female;
    r.distance = 100;
    r.time = time;
    r.place = place;
    return r;
}

// Two teams, five athletes and three meets, but no results. Ann, Bo and Eli swim for LION, Cal and
// Dot for OTTR. Tests reach the meets by index, 0 for Spring Open and 2 for Empty Open, so the
// order matters.
TeamDatabase baseDatabase()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(id::lions);
    lions.code = QStringLiteral("LION");
    Team otters;
    otters.id = fixtureId(id::otters);
    otters.code = QStringLiteral("OTTR");
    db.teams = {lions, otters};
    db.athletes = {athlete(id::ann, "Ann", "Ames", Gender::female, id::lions),
                   athlete(id::bo, "Bo", "Bell", Gender::female, id::lions),
                   athlete(id::cal, "Cal", "Cole", Gender::female, id::otters),
                   athlete(id::dot, "Dot", "Dunn", Gender::female, id::otters),
                   athlete(id::eli, "Eli", "Eads", Gender::male, id::lions)};
    db.meets = {meet(id::meet, "Spring Open", fixtureDay(2025, 3, 1)),
                meet(id::earlier, "Winter Open", fixtureDay(2025, 1, 1)),
                meet(id::empty, "Empty Open", fixtureDay(2025, 4, 1))};
    return db;
}

ReportContext contextFor(const TeamDatabase& db, int meetID = id::meet)
{
    ReportContext c;
    // The context holds its own copy of the database, and the index is built from that copy. A
    // later change to the test's database is not seen until contextFor is called again.
    c.db = db;
    c.index = DatabaseIndex(c.db);
    c.meetID = fixtureId(meetID);
    return c;
}

MeetScoringSettings settingsFor(ScoringFormat format)
{
    // Everything but the format keeps its default, so the expected points below also depend on the
    // default caps and on diving being scored.
    MeetScoringSettings s;
    s.format = format;
    return s;
}

// Scores `results` alone under `format` and returns (place, points) in input
// order; results without an entry give (-1, -1).
std::vector<std::pair<qint64, double>> scored(const QList<SwimResult>& results, const MeetScoringSettings& s)
{
    TeamDatabase db = baseDatabase();
    // The results are passed to the scorer directly and are not in the database; the context is
    // there to find an athlete's team.
    const ReportContext c = contextFor(db);
    const MeetScores scores = scoreResults(results, s, c);
    std::vector<std::pair<qint64, double>> out;
    for (const SwimResult& r : results) {
        const auto it = scores.constFind(r.id);
        // -1 cannot be a real place or score here, so a swim the scorer left out stands apart from
        // one that scored 0.
        out.emplace_back(it == scores.constEnd() ? -1 : it->place, it == scores.constEnd() ? -1.0 : it->points);
    }
    return out;
}

using Scored = std::vector<std::pair<qint64, double>>;

} // namespace

TEST(ReportScoring, TiesShareTheAverageOfTheirPositions)
{
    const auto s16 = settingsFor(ScoringFormat::usaSwimming16);
    // The 16-place table starts 20, 17, 16. Two swims tied for first get (20 + 17) / 2 = 18.5
    // each, and the next is third with 16.
    EXPECT_EQ(scored({swim(id::ann, 58.10), swim(id::cal, 58.10), swim(id::bo, 59.00)}, s16),
              (Scored{{1, 18.5}, {1, 18.5}, {3, 16}}));

    // An exhibition swim shares first place but uses up no scoring position. Ann keeps the full
    // 20, and Bo is placed third yet earns the second value, 17.
    SwimResult exhibition = swim(id::cal, 58.10);
    exhibition.isExhibition = true;
    EXPECT_EQ(scored({swim(id::ann, 58.10), exhibition, swim(id::bo, 59.00)}, s16),
              (Scored{{1, 20}, {1, 0}, {3, 17}}));

    // Within a thousandth of a second ties; a thousandth apart does not.
    EXPECT_EQ(scored({swim(id::ann, 58.0), swim(id::cal, 58.0009)}, s16), (Scored{{1, 18.5}, {1, 18.5}}));
    EXPECT_EQ(scored({swim(id::ann, 58.0), swim(id::cal, 58.001)}, s16), (Scored{{1, 20}, {2, 17}}));

    // Equal times with different stored places keep their places.
    EXPECT_EQ(scored({swim(id::ann, 58.0, 2), swim(id::cal, 58.0, 1)}, s16), (Scored{{2, 17}, {1, 20}}));
}

TEST(ReportScoring, CapsAndShortTables)
{
    // Four Lions swims then an Otter: the fourth Lion is over the cap, scores
    // 0 and takes no position, so the Otter gets the fourth value (2).
    const auto dual = settingsFor(ScoringFormat::ncaaDual);
    // The dual table runs 9, 4, 3, 2. Places still count every swim, so Cal is fifth while her
    // points are those of the fourth position.
    EXPECT_EQ(scored({swim(id::ann, 50), swim(id::bo, 51), swim(id::eli, 52), swim(id::ann, 53), swim(id::cal, 54)},
                     dual),
              (Scored{{1, 9}, {2, 4}, {3, 3}, {4, 0}, {5, 2}}));

    // Relays have no athlete, so the team has to be set on the result itself for the cap to apply.
    auto relay = [](int team, double time) {
        SwimResult r = swim(std::nullopt, time);
        r.isRelay = true;
        r.teamID = fixtureId(team);
        return r;
    };
    // Relays have their own values, 11, 4, 2, and a cap of two per team: the third LION relay gets
    // 0 and OTTR, placed fourth, takes the third value.
    EXPECT_EQ(scored({relay(id::lions, 200), relay(id::lions, 201), relay(id::lions, 202), relay(id::otters, 203)},
                     dual),
              (Scored{{1, 11}, {2, 4}, {3, 0}, {4, 2}}));

    // A tie over positions 20 and 21 of the 24-place table shares (1 + 0) / 2.
    QList<SwimResult> field;
    // Nineteen different times, 50 to 68 seconds, fill positions 1 to 19, so the two equal swims
    // at 80 land on 20 and 21.
    for (int i = 0; i < 19; ++i)
        field.append(swim(std::nullopt, 50 + i));
    field.append(swim(std::nullopt, 80));
    field.append(swim(std::nullopt, 80));
    const Scored big = scored(field, settingsFor(ScoringFormat::ncaaChampionship24));
    EXPECT_EQ(big[19], (std::pair<qint64, double>{20, 0.5}));
    EXPECT_EQ(big[20], (std::pair<qint64, double>{20, 0.5}));
}

TEST(ReportScoring, DivingRoundsAndInvalidSwims)
{
    // The time stays 0, which for a swim would mean no entry at all; a dive is ranked by its
    // points instead.
    auto dive = [](int athlete, double points) {
        SwimResult r = swim(athlete, 0);
        r.stroke = Stroke::diving;
        r.distance = 1;
        r.divePointsTotal = points;
        return r;
    };
    auto s16 = settingsFor(ScoringFormat::usaSwimming16);
    // For dives the higher total wins, so 250.0 is first although it comes second in the list. The
    // output keeps input order.
    EXPECT_EQ(scored({dive(id::ann, 200.5), dive(id::cal, 250.0)}, s16), (Scored{{2, 17}, {1, 20}}));
    // Switching diving off removes the points but not the places.
    s16.scoreDiving = false;
    EXPECT_EQ(scored({dive(id::ann, 200.5), dive(id::cal, 250.0)}, s16), (Scored{{2, 0}, {1, 0}}));

    // Prelims and time trials keep their stored place with 0 points, here even with a DQ on the
    // prelim. In a final, a DQ or a time of 0 gets no entry.
    SwimResult prelim = swim(id::ann, 55, 3);
    prelim.round = Round::prelim;
    prelim.status = ResultStatus::dq;
    SwimResult trial = swim(id::bo, 56, 2);
    trial.round = Round::timeTrial;
    SwimResult dq = swim(id::cal, 57);
    dq.status = ResultStatus::dq;
    EXPECT_EQ(scored({prelim, trial, dq, swim(id::dot, 0)}, s16), (Scored{{3, 0}, {2, 0}, {-1, -1}, {-1, -1}}));
}

TEST(ReportScoring, MixedPlacedAndUnplacedSwimsStayInRange)
{
    // Placed swims compare by place, unplaced by time: no consistent order,
    // which must still give every swim an entry.
    QList<SwimResult> round;
    // A circle among these: swim 0 (place 1, 60 s) goes before swim 6 (place 2, 54 s) by place,
    // swim 6 before unplaced swim 1 (59 s) by time, and swim 1 before swim 0 by time. A sort that
    // relies on a consistent order could run past its range on such input.
    for (int i = 0; i < 40; ++i)
        round.append(swim(std::nullopt, 60 - (i % 7), i % 3 == 0 ? (i % 5) + 1 : 0));
    const Scored result = scored(round, settingsFor(ScoringFormat::usaSwimming16));
    for (const auto& [place, points] : result) {
        // A swim without an entry would show up as -1, so this also checks that none got lost.
        EXPECT_GE(place, 1);
        EXPECT_GE(points, 0);
    }
}

TEST(ReportScoring, PointsSourceLabels)
{
    TeamDatabase db = baseDatabase();
    SwimResult a = swim(id::ann, 58, 1);
    SwimResult b = swim(id::cal, 59, 2);
    // One result with points is enough for the stored points to be used for the whole meet, ahead
    // of the meet's own setup. Ann, who has none stored, then gets 0.
    b.points = 0.5;
    db.results = {a, b};
    db.meets[0].scoring = settingsFor(ScoringFormat::usaSwimming8);

    ReportContext c = contextFor(db);
    MeetScoring stored = meetScores(*c.meet(), c, std::nullopt);
    EXPECT_EQ(stored.label, QStringLiteral("Points as stored with the results"));
    EXPECT_EQ(stored.scores.value(b.id), (ZPScore{2, 0.5}));
    EXPECT_EQ(stored.scores.value(a.id), (ZPScore{1, 0}));

    // A format picked by the user outranks both the stored points and the setup.
    MeetScoring chosen = meetScores(*c.meet(), c, ScoringFormat::ncaaDual);
    EXPECT_EQ(chosen.label, QStringLiteral("Scored as NCAA Dual Meet"));
    EXPECT_EQ(chosen.scores.value(a.id).points, 9);

    // With no stored points left, the meet setup takes over, and its 8-place table gives 9 for
    // first.
    db.results[1].points = 0;
    c = contextFor(db);
    MeetScoring setup = meetScores(*c.meet(), c, std::nullopt);
    EXPECT_EQ(setup.label, QStringLiteral("Scored as USA Swimming \u2013 8 Place (meet setup)"));
    EXPECT_EQ(setup.scores.value(a.id).points, 9);

    // Without a setup either, places are still reported, with 0 points and a label that tells the
    // user what to do.
    db.meets[0].scoring.reset();
    c = contextFor(db);
    MeetScoring none = meetScores(*c.meet(), c, std::nullopt);
    EXPECT_EQ(none.label, QStringLiteral("No points \u2014 the meet has no scoring setup; pick a scoring format"));
    EXPECT_EQ(none.scores.value(a.id), (ZPScore{1, 0}));
    EXPECT_TRUE(meetScores(db.meets[2], c, std::nullopt).scores.isEmpty());
}

TEST(ReportScoring, KeysTeamsAndTotalsOrder)
{
    SwimResult r = swim(id::ann, 60);
    r.eventNumber = 12;
    r.lowAge = 11;
    r.highAge = 12;
    // The key starts with the event number and gender and ends with distance and age range. It
    // leaves out the round, so a prelim and its final share it; the round key adds the round at
    // the end to separate them.
    EXPECT_EQ(resultEventKey(r), QStringLiteral("12|F|A|100|false|11-12"));
    r.round = Round::prelim;
    EXPECT_EQ(resultEventRoundKey(r), QStringLiteral("12|F|A|100|false|11-12|P"));

    const ReportContext c = contextFor(baseDatabase());
    // The result has no team of its own yet, so it comes from the athlete. Once one is set on the
    // result, that one wins, and an athlete missing from the database gives none.
    EXPECT_EQ(resultTeamID(r, c), fixtureId(id::lions));
    r.teamID = fixtureId(id::otters);
    EXPECT_EQ(resultTeamID(r, c), fixtureId(id::otters));
    EXPECT_EQ(resultTeamID(swim(99, 1), c), std::nullopt);

    // Equal values keep their input order, B before D and A before C, so tied teams do not swap
    // between runs.
    std::vector<std::pair<QString, double>> totals{{"A", 3}, {"B", 5}, {"C", 3}, {"D", 5}};
    sortByValueDescending(totals);
    EXPECT_EQ(totals, (std::vector<std::pair<QString, double>>{{"B", 5}, {"D", 5}, {"A", 3}, {"C", 3}}));

    // Whole numbers lose the decimal, others are cut to one, so 6.3333 prints as 6.3.
    EXPECT_EQ(formatPointsValue(18.5), QStringLiteral("18.5"));
    EXPECT_EQ(formatPointsValue(16), QStringLiteral("16"));
    EXPECT_EQ(formatPointsValue(-3), QStringLiteral("-3"));
    EXPECT_EQ(formatPointsValue(6.3333), QStringLiteral("6.3"));
}

namespace {

QString csvText(const HTMLReport& report)
{
    // Flattens all sections into one text, header line first, so a test can look for several
    // neighbouring rows with a single string. Such a match also proves that the rows follow each
    // other in that order.
    QStringList lines;
    for (const ReportCSVSection& section : report.csvSections) {
        lines << section.headers.join(QLatin1Char('|'));
        for (const QStringList& row : section.rows)
            lines << row.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString bodyText(const HTMLReport& report)
{
    // The parts are joined by line breaks, so markup searched for as one string has to come from a
    // single part.
    return report.parts.join(QLatin1Char('\n'));
}

} // namespace

TEST(ResultsScoredReport, RoundsMarksAndRunningScores)
{
    TeamDatabase db = baseDatabase();
    db.meets[0].scoring = settingsFor(ScoringFormat::usaSwimming16);
    SwimResult annP = swim(id::ann, 61.00, 1);
    annP.round = Round::prelim;
    SwimResult calP = swim(id::cal, 62.00, 2);
    calP.round = Round::prelim;
    SwimResult dotP = swim(id::dot, 63.00, 3);
    dotP.round = Round::prelim;
    SwimResult annF = swim(id::ann, 60.00);
    SwimResult calF = swim(id::cal, 60.50);
    // Time 0 is fine for a DQ: its row shows the code where the finals time would be.
    SwimResult dq = swim(id::bo, 0);
    dq.status = ResultStatus::dq;
    dq.dqCode = QStringLiteral("4L");
    SwimResult trial = swim(id::dot, 70.00);
    trial.round = Round::timeTrial;
    // A prelims-only event: "Time" header and "Preliminaries".
    SwimResult other = swim(id::eli, 30.00, 1);
    other.eventNumber = 2;
    other.gender = Gender::male;
    other.distance = 50;
    other.round = Round::prelim;
    // Has a prelim but no final and no athlete, so it belongs under the heading for those who did
    // not final, with a dash as its name.
    SwimResult strayP = swim(std::nullopt, 64.00, 4);
    strayP.round = Round::prelim;
    // The order is mixed on purpose, with the DQ ahead of the finals, so the rows come out right
    // only if the report sorts them.
    db.results = {annP, calP, dotP, strayP, dq, annF, calF, trial, other};

    const HTMLReport report = resultsScoredReport(contextFor(db));
    EXPECT_EQ(report.title, QStringLiteral("Meet Results \u2014 Spring Open"));
    EXPECT_TRUE(report.subtitle.endsWith(QStringLiteral("Scored as USA Swimming \u2013 16 Place (meet setup)")))
        << report.subtitle.toStdString();
    const QString csv = csvText(report);
    // Event 1 has both rounds and so both time columns. Event 2 below has prelims alone, and its
    // marks stand in the Time column with the column before it left blank.
    EXPECT_TRUE(csv.contains(QStringLiteral("Pl|Name|Age|Team|Seed|Prelims|Finals|H/L|Reaction|Pts")));
    // Finals in place order with the prelim mark; the time trial is a final
    // and sorts before the DQ, which shows its code; the unnamed swimmer did
    // not final.
    EXPECT_TRUE(csv.contains(QStringLiteral("1|Ames, Ann \u2605||LION||1:01.00Y|1:00.00Y|||20\n"
                                            "2|Cole, Cal \u2605||OTTR||1:02.00Y|1:00.50Y|||17\n"
                                            "|Dunn, Dot||OTTR||1:03.00Y|1:10.00Y|||\n"
                                            "DQ|Bell, Bo||LION|||DQ 4L|||\n"
                                            "|Preliminaries (did not final)||||||||\n"
                                            "4|\u2014|||||1:04.00Y|||\n")))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("Pl|Name|Age|Team|Seed||Time|H/L|Reaction|Pts\n"
                                            "|Preliminaries||||||||\n"
                                            "1|Eads, Eli \u2605||LION|||30.00Y|||")))
        << csv.toStdString();
    const QString body = bodyText(report);
    // Only the two finals score, 20 and 17; the prelims, the time trial and the DQ add nothing.
    EXPECT_TRUE(body.contains(QStringLiteral("Running score: LION 20 \u00B7 OTTR 17")));
    EXPECT_TRUE(csv.contains(QStringLiteral("1|LION|20|0|0|20\n2|OTTR|17|0|0|17")));

    // Team scores count every result, whatever the gender filter; hidden, the
    // section goes entirely.
    ReportContext men = contextFor(db);
    // Ann's row disappears, but LION keeps the 20 points she earned.
    men.gender = Gender::male;
    const QString menCsv = csvText(resultsScoredReport(men));
    EXPECT_FALSE(menCsv.contains(QStringLiteral("Ames, Ann")));
    EXPECT_TRUE(menCsv.contains(QStringLiteral("1|LION|20|0|0|20")));
    men.columnState[QStringLiteral("Team scores")] = false;
    EXPECT_FALSE(bodyText(resultsScoredReport(men)).contains(QStringLiteral("Team Scores")));

    const HTMLReport empty = resultsScoredReport(contextFor(db, id::empty));
    EXPECT_TRUE(bodyText(empty).contains(QStringLiteral(
        "No points scored. No points \u2014 the meet has no scoring setup; pick a scoring format.")));
    // A default-built context has no meet id; the report still returns, with a note in place of
    // the meet name.
    EXPECT_EQ(resultsScoredReport(ReportContext{}).subtitle, QStringLiteral("No meet selected"));
}

TEST(MedalCountReport, CountsPlacedFinalsByTeam)
{
    TeamDatabase db = baseDatabase();
    SwimResult gold1 = swim(id::ann, 60, 1);
    // Stored points on the two winners make the report use stored points, so Bo's third place,
    // which has none, adds nothing to LION's 20.
    gold1.points = 20;
    SwimResult gold2 = swim(id::cal, 60, 1);
    gold2.points = 20;
    SwimResult bronze = swim(id::bo, 61, 3);
    SwimResult prelim = swim(id::dot, 59, 1);
    prelim.round = Round::prelim;
    // Counts as a final: its second place is the silver that puts OTTR ahead of LION, as both have
    // one gold and two medals in total.
    SwimResult trial = swim(id::dot, 62, 2);
    trial.round = Round::timeTrial;
    // Has first place stored, but the DQ keeps it out; LION would otherwise have two golds.
    SwimResult dq = swim(id::eli, 63, 1);
    dq.status = ResultStatus::dq;
    // A placed swim without a team is not dropped. It gets a row of its own under a dash, which is
    // why the bottom line counts 5 medals and not 4.
    SwimResult stray = swim(std::nullopt, 64, 3);
    db.results = {gold1, gold2, bronze, prelim, trial, dq, stray};

    const HTMLReport report = medalCountReport(contextFor(db));
    EXPECT_EQ(csvText(report).toStdString(), QStringLiteral("#|Team|Gold|Silver|Bronze|Total|Points\n"
                                              "1|OTTR|1|1|0|2|20\n"
                                              "2|LION|1|0|1|2|20\n"
                                              "3|\u2014|0|0|1|1|\n"
                                              "|All teams|2|1|2|5|").toStdString());

    // A first place from a prelim is no medal, so only the line for all teams is left, and the
    // body says why.
    db.results = {prelim};
    const HTMLReport none = medalCountReport(contextFor(db));
    EXPECT_EQ(csvText(none).toStdString(), "#|Team|Gold|Silver|Bronze|Total|Points\n|All teams|0|0|0|0|");
    EXPECT_TRUE(bodyText(none).contains(QStringLiteral("No placed finals swims yet.")));
}

TEST(MeetSummaryReport, FiguresBestsAndScorers)
{
    TeamDatabase db = baseDatabase();
    // Earlier bests: Ann 62.00, Cal 60.00.
    db.results = {swim(id::ann, 62.00, 0, id::earlier), swim(id::cal, 60.00, 0, id::earlier)};
    SwimResult annP = swim(id::ann, 61.00);
    // Both of Ann's swims are measured against 62.00 from the earlier meet, not against each
    // other. The prelim drops 1.00 and the final 1.50, which makes the 2.50 s in the summary.
    annP.round = Round::prelim;
    SwimResult annF = swim(id::ann, 60.50); // drop 1.50
    SwimResult calF = swim(id::cal, 60.00); // equal: neither best nor first
    SwimResult stray = swim(std::nullopt, 65.00); // first-time swim
    SwimResult dive = swim(id::dot, 0);
    dive.stroke = Stroke::diving;
    dive.divePointsTotal = 200;
    // A scratch is not counted as a swim, but Bo is still among the athletes: Ann, Bo, Cal, Dot
    // and the eleven below make 15.
    SwimResult scratch = swim(id::bo, 0);
    scratch.status = ResultStatus::scratch;
    db.results << annP << annF << calF << stray << dive << scratch;
    // Eleven athletes on equal points: the same ten every run.
    for (int i = 0; i < 11; ++i) {
        // All eleven go to OTTR with 4 points each, hence 44. They have no earlier swim, so with
        // the unnamed one they make 12 first-time swims.
        Athlete a = athlete(200 + i, "Tie", "Swimmer", Gender::female, id::otters);
        a.lastName += QString::number(i);
        db.athletes.append(a);
        SwimResult r = swim(200 + i, 70 + i);
        r.eventNumber = 3;
        r.points = 4;
        db.results.append(r);
    }

    const HTMLReport report = meetSummaryReport(contextFor(db));
    const QString body = bodyText(report);
    // Events 1 and 3 (prelim and final are one event) and the diving event;
    // Ann's prelim and final both beat her earlier best; the unnamed swim is
    // a first swim; the dive is a swim but never a best.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<tr><th>Events</th><td>3</td></tr><tr><th>Athletes</th><td>15</td></tr>"
        "<tr><th>Individual swims</th><td>16</td></tr><tr><th>Relays</th><td>0</td></tr>"
        "<tr><th>Lifetime bests</th><td>2</td></tr><tr><th>First-time swims</th><td>12</td></tr>"
        "<tr><th>Time dropped</th><td>2.50 s</td></tr><tr><th>DQs</th><td>0</td></tr>"
        "<tr><th>No-shows / scratches</th><td>1</td></tr>")))
        << body.toStdString();
    const QString csv = csvText(report);
    EXPECT_TRUE(csv.contains(QStringLiteral("1|OTTR|44"))) << csv.toStdString();
    // The list of scorers ends after ten. Plain text order would put Swimmer10 right after
    // Swimmer1, so Swimmer9 in tenth place shows that ties are not settled by name.
    EXPECT_TRUE(csv.contains(QStringLiteral("10|Swimmer9, Tie")));
    EXPECT_FALSE(csv.contains(QStringLiteral("Swimmer10, Tie")));
    // The biggest drop comes first, and the same athlete may appear more than once.
    EXPECT_TRUE(csv.contains(QStringLiteral("1|Ames, Ann|100 Free|1:00.50Y|-1.50"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("2|Ames, Ann|100 Free|1:01.00Y|-1.00")));

    // Times and drops follow the decimal-comma setting; points do not.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    const HTMLReport comma = meetSummaryReport(contextFor(db));
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
    EXPECT_TRUE(bodyText(comma).contains(QStringLiteral("<td>2,50 s</td>")));
    EXPECT_TRUE(bodyText(comma).contains(QStringLiteral("1:00,50Y")));
    EXPECT_TRUE(bodyText(comma).contains(QStringLiteral("-1,50")));

    // A meet without results still gets its table of figures, with zeros, but no line for time
    // dropped and no CSV section.
    const HTMLReport empty = meetSummaryReport(contextFor(db, id::empty));
    EXPECT_FALSE(bodyText(empty).contains(QStringLiteral("Time dropped")));
    EXPECT_TRUE(empty.csvSections.empty());
    EXPECT_TRUE(bodyText(empty).contains(QStringLiteral(
        "<tr><th>Events</th><td>0</td></tr><tr><th>Athletes</th><td>0</td></tr>")));
}
} // namespace result_reports_test
