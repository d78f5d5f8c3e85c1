// The roster, setup, team and meet-entry reports built from the club fixture, compared
// byte for byte with their golden HTML fragments and CSV. Set
// QVL_UPDATE_GOLDENS=1 to rewrite the goldens (and the fixture file), then
// read the diff before committing.

#include "reports/report_club_fixture.h"

#include "common/test_support.h"
#include "reports/report_goldens_support.h"
#include "reports/catalog/report_catalog.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "tools/report_command.h"

#include "analysis/meet_scoring_engine.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

using namespace qvl;
using namespace qvl::test;

namespace report_goldens_test {
namespace {

// One report to build and the golden files to hold it against. The name becomes the file stem, so
// it has to be unique among the cases, and renaming a case means renaming its two files.
struct GoldenCase {
    const char* name;
    const char* report;
    // Filter settings as pairs of field name and text value, handed to the report request as they
    // are.
    std::vector<std::pair<QString, QString>> fields;
    // Columns switched on or off by their title; only those that differ from the wanted default
    // need an entry.
    std::map<QString, bool> columns;
    // Edits the case's own copy of the database before the report is built. Left empty, the
    // fixture is used as it stands.
    std::function<void(TeamDatabase&)> change;
    // Marks a report whose dates follow the user's locale, which keeps it out of the German run.
    bool showsMediumDates = false;
    const char* meet = ""; // the meet's name; "" for none
    // What the builder says when the page's Run button would be off.
    bool pageWouldNotRun = false;
};

// The winter meet scored by its own 16-place setup.
void scoreWinterMeet(TeamDatabase& db)
{
    for (Meet& meet : db.meets)
        if (meet.id == fixtureId(club::winterMeet)) {
            // Only the setup is stored. No places or points are worked out here, unlike in the
            // two-team meet below, which calls the scoring engine itself.
            MeetScoringSettings settings;
            settings.format = ScoringFormat::usaSwimming16;
            meet.scoring = settings;
        }
}

// Points stored with the winter meet's placed swims, a half point among them.
void storeWinterPoints(TeamDatabase& db)
{
    // First gets 20, second 17 and third 16.5. Swims with no place, or a lower one, keep the
    // points they have, and the meet's scoring setup is left alone.
    for (SwimResult& r : db.results)
        if (r.meetID == fixtureId(club::winterMeet) && r.place >= 1 && r.place <= 3)
            r.points = r.place == 1 ? 20 : r.place == 2 ? 17 : 16.5;
}

// The winter meet as a scored two-team meet: every swim filed under its
// result event (two events added for the lead-off 50 and the 25), Otters
// swimmers and an Otters relay racing the Lions (an Otter wins the
// backstroke), then placed and scored by the default setup.
void scoreWinterAsTwoTeamMeet(TeamDatabase& db)
{
    for (Team& team : db.teams)
        if (team.id == fixtureId(club::otters))
            team.code = QStringLiteral("OTTR");
    // This points into the list of meets, so nothing below may add or remove a meet while it is in
    // use. The code only appends to the results and to this meet's events.
    Meet* winter = nullptr;
    for (Meet& meet : db.meets)
        if (meet.id == fixtureId(club::winterMeet))
            winter = &meet;
    if (!winter)
        return;
    // Builds an individual women's event. The filing loop further down compares kind, gender,
    // stroke, distance and the relay flag, so these are the fields that decide which swims land in
    // it.
    const auto resultEvent = [](int id, qint64 number, Stroke stroke, qint64 distance) {
        MeetEvent e;
        e.id = fixtureId(id);
        e.kind = EventKind::result;
        e.number = number;
        e.gender = Gender::female;
        e.stroke = stroke;
        e.distance = distance;
        return e;
    };
    winter->events.push_back(resultEvent(216, 7, Stroke::free, 50));
    winter->events.push_back(resultEvent(217, 8, Stroke::free, 25));

    // Makes an unplaced swim with no event: the event is filled in by the filing loop and the
    // place and points are left to the scoring engine. Relay swims start from it too and then
    // change what differs.
    const auto otterSwim = [&](int id, int athlete, Stroke stroke, qint64 distance, double time) {
        SwimResult r;
        r.id = fixtureId(id);
        r.meetID = winter->id;
        r.athleteID = fixtureId(athlete);
        r.teamID = fixtureId(club::otters);
        r.gender = Gender::female;
        r.stroke = stroke;
        r.distance = distance;
        r.course = Course::scy;
        r.time = time;
        return r;
    };
    db.results.append(otterSwim(360, 25, Stroke::free, 100, 66.40));
    db.results.append(otterSwim(361, 18, Stroke::back, 50, 30.95));
    db.results.append(otterSwim(362, 31, Stroke::free, 25, 14.90));
    db.results.append(otterSwim(363, 11, Stroke::free, 50, 27.10));
    // The athlete number 0 is only a filler for the helper, and the id is cleared on the next line
    // because a relay belongs to a team and not to one swimmer. Its legs are the four Otters who
    // also swim alone above.
    SwimResult otterRelay = otterSwim(364, 0, Stroke::free, 200, 110.00);
    otterRelay.athleteID.reset();
    otterRelay.isRelay = true;
    otterRelay.relayLetter = QStringLiteral("A");
    otterRelay.relayLegs = {fixtureId(25), fixtureId(18), fixtureId(31), fixtureId(11)};
    db.results.append(otterRelay);

    // This has to come after the new events and swims are added, or they would be passed over. It
    // covers all swims of the meet, those of the fixture as well as the Otters'.
    for (SwimResult& swim : db.results) {
        if (swim.meetID != winter->id)
            continue;
        // The course is not compared. The loop does not stop at a match, so the last fitting event
        // wins, and a swim that fits none keeps the event it had. Swim 363, a 50 free, ends up
        // with event 216 and number 7.
        for (const MeetEvent& event : winter->events)
            if (event.kind == EventKind::result && event.gender == swim.gender && event.stroke == swim.stroke
                && event.distance == swim.distance && event.isRelay == swim.isRelay) {
                swim.eventID = event.id;
                swim.eventNumber = event.number;
            }
    }
    // The order matters: the setup is stored first, then places are assigned, then points are
    // worked out, because the points of a swim go by its place.
    winter->scoring = MeetScoringSettings{};
    MeetScoringEngine::assignPlaces(winter->id, std::nullopt, db);
    MeetScoringEngine::rescoreMeet(winter->id, db);
}

std::vector<GoldenCase> goldenCases()
{
    // The value is read as UTF-8, so it may hold any text, while field names are plain Latin-1.
    const auto set = [](const char* field, const char* value) {
        return std::pair(QString::fromLatin1(field), QString::fromUtf8(value));
    };
    // The values are matched to the members of GoldenCase by position, and trailing ones may be
    // left out. A case that names a meet therefore has to spell out the false for medium dates
    // before it: {..., {}, false, "Future Invite"}. A new case fails until its goldens have been
    // written by a rewriting run. A member added to the middle of the struct would shift the
    // values in these rows.
    return {
        {"athletes", "athletes", {}, {}, {}},
        {"athletes_inactive_by_team", "athletes", {set("includeInactive", "1"), set("athleteSort", "team")}, {}, {}},
        {"athletes_none", "athletes", {set("group", "ZZZ")}, {}, {}},
        {"athletes_no_birth_dates", "athletes", {set("team", "LION"), set("gender", "F")}, {},
         [](TeamDatabase& db) { db.preferences.showBirthDate = false; }},
        {"athletes_status_hidden", "athletes", {set("includeInactive", "1"), set("group", "B")},
         {{QStringLiteral("Status"), false}, {QStringLiteral("Parent / Guardian"), true}}, {}},
        {"registration", "registration", {set("includeInactive", "1")}, {}, {}},
        {"medical", "medical", {set("team", "LION"), set("group", "A")}, {}, {}},
        {"teams", "teams", {set("team", "LION")}, {}, {}},
        {"teams_without_athletes", "teams", {}, {},
         [](TeamDatabase& db) {
             // Only the team is added and no athlete is assigned to it, so the report has to cope
             // with a team that has nobody to list.
             Team empty;
             empty.id = fixtureId(3);
             empty.code = QStringLiteral("EMPTY");
             empty.name = QStringLiteral("No Swimmers Yet");
             db.teams.append(empty);
         }},
        {"codes", "codes", {}, {}, {}},
        {"meets", "meets", {set("since", "3/7/2024"), set("until", "6/1/2024")}, {}, {}},
        {"meets_all", "meets", {}, {}, {}},
        {"splashes", "splashes", {}, {}, {}},
        {"splashes_since_2024", "splashes", {set("since", "1/1/2024")}, {}, {}},
        {"attendance", "attendance", {set("team", "LION"), set("group", "A")}, {}, {}},
        {"attendance_one_day", "attendance", {set("since", "1/8/2024"), set("until", "1/8/2024"), set("group", "A")},
         {}, {}},
        {"attendance_no_practices", "attendance", {set("since", "1/1/2030"), set("group", "A")}, {}, {}},
        {"journal", "journal", {}, {}, {}, true},
        {"journal_march", "journal", {set("since", "3/1/2024")}, {}, {}, true},
        {"labels", "labels", {set("includeInactive", "1")}, {}, {}},
        {"import_log", "importLog", {set("team", "LION")}, {}, {}, true},
        {"import_log_empty", "importLog", {}, {}, [](TeamDatabase& db) { db.importLog.clear(); }},
        {"psych_sheet", "zp.psychSheet", {}, {}, {}, false, "Future Invite"},
        {"psych_sheet_lions_women", "zp.psychSheet", {set("team", "LION"), set("gender", "F")},
         {{QStringLiteral("Proof of time"), true}, {QStringLiteral("Flags"), false}}, {}, false, "Future Invite"},
        {"psych_sheet_no_meet", "zp.psychSheet", {}, {}, {}, false, "", true},
        {"scratch_list", "md.scratchList", {}, {}, {}, false, "Future Invite"},
        {"scratch_list_none", "md.scratchList", {set("team", "LION")}, {}, {}, false, "Winter Invite"},
        {"entries_heat_lane", "zp.entriesHeatLane", {}, {}, {}, false, "Future Invite"},
        {"entries_heat_lane_plain", "zp.entriesHeatLane", {set("team", "LION")},
         {{QStringLiteral("Heat"), false}, {QStringLiteral("Medley strokes"), false}, {QStringLiteral("Flags"), false}},
         {}, false, "Future Invite"},
        {"entry_summary", "zp.entrySummary", {}, {}, {}, false, "Future Invite"},
        {"entry_summary_group_b", "zp.entrySummary", {set("group", "B")}, {{QStringLiteral("Medley strokes"), false}},
         {}, false, "Future Invite"},
        {"entry_totals", "zp.entryTotals", {}, {}, {}, false, "Future Invite"},
        {"entry_totals_over_only", "zp.entryTotals", {set("team", "LION")},
         {{QStringLiteral("Over only"), true}, {QStringLiteral("Open"), false}}, {}, false, "Future Invite"},
        {"results_scored_no_setup", "zp.resultsScored", {}, {}, {}, false, "Winter Invite"},
        {"results_scored_setup", "zp.resultsScored", {set("includeSplits", "1")}, {}, scoreWinterMeet, false,
         "Winter Invite"},
        {"results_scored_dual_women", "zp.resultsScored", {set("scoringFormat", "NCAA Dual Meet"), set("gender", "F")},
         {{QStringLiteral("Running score"), false}}, {}, false, "Winter Invite"},
        {"results_scored_stored", "zp.resultsScored", {}, {}, storeWinterPoints, false, "Winter Invite"},
        {"medal_count", "md.medalCount", {}, {}, {}, false, "Winter Invite"},
        {"meet_summary", "md.meetSummary", {}, {}, storeWinterPoints, false, "Winter Invite"},
        {"meet_summary_lions", "md.meetSummary", {set("team", "LION")}, {}, storeWinterPoints, false,
         "Winter Invite"},
        {"season_points", "zp.seasonPoints", {}, {}, storeWinterPoints},
        {"season_points_scored", "zp.seasonPoints", {set("since", "3/1/2024"), set("until", "6/30/2024")}, {},
         scoreWinterMeet},
        {"season_results", "zp.seasonResults", {}, {}, storeWinterPoints},
        {"season_results_lions_women", "zp.seasonResults", {set("team", "LION"), set("gender", "F")},
         {{QStringLiteral("Medley strokes"), false}}, scoreWinterMeet},
        {"season_summary", "zp.seasonSummary", {}, {}, storeWinterPoints},
        {"season_summary_summer", "zp.seasonSummary", {set("since", "5/1/2024")}, {}, {}},
        {"results_event", "resultsEvent", {}, {}, {}, false, "Winter Invite"},
        {"results_event_lions_all_columns", "resultsEvent", {set("team", "LION"), set("includeSplits", "1")},
         {{QStringLiteral("Seed"), true}, {QStringLiteral("Reaction"), true}, {QStringLiteral("\u0394 prev"), true},
          {QStringLiteral("Relay swimmers"), false}, {QStringLiteral("Best mark"), false}},
         {}, false, "Winter Invite"},
        {"results_event_no_meet", "resultsEvent", {}, {}, {}, false, "", true},
        {"results_name", "resultsName", {}, {}, {}, false, "Winter Invite"},
        {"results_name_lions_no_relays", "resultsName", {set("team", "LION"), set("includeSplits", "1")},
         {{QStringLiteral("Relay swims"), false}, {QStringLiteral("H/L"), true}}, {}, false, "Winter Invite"},
        {"no_shows", "noShows", {}, {}, {}, false, "Winter Invite"},
        {"no_shows_none", "noShows", {}, {}, {}, false, "Future Invite"},
        {"award_labels", "awardLabels", {}, {}, {}, false, "Winter Invite"},
        {"award_labels_top3_lions", "awardLabels", {set("topN", "3"), set("team", "LION")}, {}, {}, false,
         "Winter Invite"},
        {"team_scores", "teamScores", {}, {},
         [](TeamDatabase& db) {
             // Scores the meet with the default setup in the same order as the two-team version:
             // setup, places, points. Here the swims keep the events that the fixture gave them
             // and no opponent is added.
             for (Meet& meet : db.meets)
                 if (meet.name == QStringLiteral("Winter Invite")) {
                     meet.scoring = MeetScoringSettings{};
                     MeetScoringEngine::assignPlaces(meet.id, std::nullopt, db);
                     MeetScoringEngine::rescoreMeet(meet.id, db);
                 }
         },
         false, "Winter Invite"},
        {"running_score", "runningScore", {}, {}, scoreWinterAsTwoTeamMeet, false, "Winter Invite"},
        {"team_scores_unscored", "teamScores", {}, {}, {}, false, "Winter Invite"},
        {"bonus_check", "bonusCheck", {}, {},
         [](TeamDatabase& db) {
             // The rule is switched on with its other values at their defaults, and every meet
             // gets it, so the case does not depend on which meet the report is asked for.
             BonusEntryRule rule;
             rule.isOn = true;
             for (Meet& meet : db.meets)
                 meet.bonusRule = rule;
         },
         false, "Future Invite"},
        {"meet_age_groups", "meetAgeGroups", {}, {}, {}, true, "Future Invite"},
        // An unnamed plan is named by its dates in the user's locale.
        {"season_plan", "seasonPlan", {}, {}, {}, true},
        {"season_plan_lions", "seasonPlan", {set("team", "LION")}, {}, {}},
        {"season_plan_none", "seasonPlan", {}, {}, [](TeamDatabase& db) { db.seasonPlans.clear(); }},
        {"practice_groups", "practiceGroups", {}, {}, {}},
        {"practice_groups_otters", "practiceGroups", {set("team", "Otters & Friends")}, {}, {}},
        {"practice_groups_none", "practiceGroups", {}, {},
         [](TeamDatabase& db) {
             // Both the groups and the facility setup are removed, so the report has neither to
             // draw on.
             db.practiceGroups.clear();
             db.facilitySetup.reset();
         }},
        {"lane_timer", "md.laneTimer", {}, {}, {}, false, "Future Invite"},
        {"lane_timer_by_lane", "md.laneTimer", {}, {{QStringLiteral("By lane"), true}}, {}, false, "Future Invite"},
        {"entry_cards", "md.entryCards", {}, {}, {}, false, "Future Invite"},
        {"relay_legs", "zp.relayLegs", {}, {}, {}, false, "Future Invite"},
        {"check_in", "md.checkIn", {}, {}, {}, false, "Future Invite"},
        {"distance_splits_1650", "zp.distanceSplits", {set("splitDistance", "1650")}, {}, {}},
    };
}

// Fixes the locale around each test and holds the steps the golden tests share: loading the club
// database from its file, and building one case from it.
class ReportGoldens : public ::testing::Test {
protected:
    // Medium dates and the name of an unnamed plan follow the default locale, so it is fixed here
    // to keep the goldens the same on every machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // GoogleTest runs this after a failed or skipped test too, so the German locale set below does
    // not reach the next test. It sets the C locale and does not bring back the one from before.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The reports are built from the file on disk and not from the builder in memory, so loading a
    // stored database is covered as well. The first test below ties that file to the builder.
    static TeamDatabase club() { return tools::openReportDatabase(fixturePath(QStringLiteral("reports/club.rurozu"))); }

    static HTMLReport build(const TeamDatabase& base, const GoldenCase& c)
    {
        // Each case works on a copy, so what one change does to the database cannot show up in the
        // next case.
        TeamDatabase db = base;
        if (c.change)
            c.change(db);
        tools::ReportRequest request;
        request.reportID = QString::fromLatin1(c.report);
        request.fields = c.fields;
        request.columns = c.columns;
        request.meetName = QString::fromUtf8(c.meet);
        // Lets a case reach the builder's own message, such as the one for a missing meet, which
        // the check before running would otherwise stop.
        request.skipRunCheck = c.pageWouldNotRun;
        auto built = tools::buildCatalogReport(db, request);
        // The result is either a message or a report. A message is recorded as a failure and an
        // empty report is returned, so the loop goes on and the remaining cases are still tried.
        if (const QString* message = std::get_if<QString>(&built)) {
            ADD_FAILURE() << message->toStdString();
            return HTMLReport(QString(), QString());
        }
        return std::get<HTMLReport>(std::move(built));
    }
};

// GoogleTest runs the tests of a suite in the order they are written unless told to shuffle. Being
// first, this one renews the fixture file in a rewriting run before the next test builds its
// reports from it.
TEST_F(ReportGoldens, FixtureFileIsWhatTheBuilderWrites)
{
    const QString path = fixturePath(QStringLiteral("reports/club.rurozu"));
    // The comparison is byte for byte, so encoding the same database twice has to give the same
    // bytes, ids included.
    const QByteArray written = qvl::encodeDatabase(makeReportClubDatabase());
    if (updatingGoldens())
        writeGoldenFile(path, written);
    // This runs in a rewriting run too, where it reads back what was just written.
    EXPECT_EQ(readGoldenFile(path), written);
}

TEST_F(ReportGoldens, ReportsMatchTheirGoldens)
{
    // Loaded once for all cases, which works because build changes only its own copy.
    const TeamDatabase db = club();
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        // One build feeds both files, so the HTML and the CSV of a case describe the same report.
        const HTMLReport report = build(db, c);
        const QString stem = fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(c.name);
        compareWithGolden(stem + QStringLiteral(".html"), reportBodyText(report));
        compareWithGolden(stem + QStringLiteral(".csv"), report.csvText().toUtf8());
    }
}

// Numbers and dates in slashes never follow the user's locale; only the
// medium dates of the journal and the import log do.
TEST_F(ReportGoldens, GermanLocaleChangesNoNumber)
{
    // This test only reads goldens, and they have to come from the US English run. Comparing while
    // they are being replaced would say nothing about the locale.
    if (updatingGoldens())
        GTEST_SKIP() << "goldens are being written";
    // Set before the database is loaded, so that reading the file is covered along with building
    // the reports. German writes 16.5 as 16,5, so a number formatted by the default locale would
    // differ from its golden.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TeamDatabase db = club();
    for (const GoldenCase& c : goldenCases()) {
        if (c.showsMediumDates)
            continue;
        SCOPED_TRACE(c.name);
        const HTMLReport report = build(db, c);
        const QString stem = fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(c.name);
        // Compared directly and not through compareWithGolden, which could also write: text made
        // under this locale must not become a golden.
        EXPECT_EQ(reportBodyText(report), readGoldenFile(stem + QStringLiteral(".html")));
        EXPECT_EQ(report.csvText().toUtf8(), readGoldenFile(stem + QStringLiteral(".csv")));
    }
}

} // namespace
} // namespace report_goldens_test
