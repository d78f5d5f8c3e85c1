/*
 * Drives a ScoringPageModel over the fixture's store, navigation and defaults, and checks what the
 * page derives from them: its pane, texts, tiles, suggested format and print request. Preparation
 * goes straight into the database through tell(), while the page's own actions go through the
 * store and leave a named undo step that the tests then inspect or undo. The page object is built
 * once per test and is expected to follow later changes to the chosen meet, the meet's settings,
 * its results and the preferences. The printer hook is shared state outside the fixture, so the
 * test that sets it also clears it.
 */
#include "scoring_fixture.h"

#include "views/meets/meet_editor_model.h"
#include "views/scoring/scoring_page_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace {

// Starts each test with the database loaded and the fixture's meet chosen but not yet scored, so
// the page begins in the unscored pane. Tests that want a scored meet store settings through
// tell() or call scoreMeet().
class ScoringPageModelTest : public test::ScoringFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because load(), the meet and the defaults object dereferenced
        // below belong to it.
        ScoringFixture::SetUp();
        load();
        // The meet is chosen before the page is built, so no test has to begin from the no-meet
        // pane; the tests that change nav later rely on the same page following it.
        nav.setMeetID(meet.id);
        page = std::make_unique<ScoringPageModel>(store, nav, *defaults);
    }

    // Goes round the undo history on purpose: the checks on undoActionName() and undo() then
    // concern just the page's own actions and not a test's preparation.
    void tell(const std::function<void(TeamDatabase&)>& change) { EXPECT_TRUE(store.mutateWithoutUndo(change)); }

    // Adds up the points of every result in the database, whatever its meet or event. The exact
    // comparisons with 0 and 9 hold because small whole numbers are exact in a double.
    double totalPoints() const
    {
        double sum = 0;
        for (const SwimResult& r : store.db().results)
            sum += r.points;
        return sum;
    }

    // As a member of the derived class it is destroyed before the base's members, so the page does
    // not outlive the store and nav it works on.
    std::unique_ptr<ScoringPageModel> page;
};

TEST_F(ScoringPageModelTest, PaneFollowsTheMeetItsSettingsAndItsPoints)
{
    // Neither settings nor points exist yet, and that pair of conditions is what gives the
    // unscored pane.
    EXPECT_EQ(page->pane(), ScoringPane::unscored);
    EXPECT_FALSE(page->formatCaption().has_value());

    // Points typed on one swim: the scored pane, with the note and without
    // recalculating.
    tell([](TeamDatabase& d) { d.results[3].points = 4; });
    EXPECT_EQ(page->pane(), ScoringPane::scored);
    EXPECT_TRUE(page->showsNote());
    EXPECT_FALSE(page->canRecalculate());

    // Storing settings leaves the typed 4 points alone but changes what the page makes of them:
    // the note goes and recalculating becomes possible. The caption below also shows that
    // default-constructed settings mean the NFHS dual format.
    tell([](TeamDatabase& d) { d.meets[0].scoring = MeetScoringSettings{}; });
    EXPECT_EQ(page->pane(), ScoringPane::scored);
    EXPECT_FALSE(page->showsNote());
    EXPECT_TRUE(page->canRecalculate());
    EXPECT_EQ(page->formatCaption(), QStringLiteral("NFHS Dual Meet"));

    // An ID that matches no meet and no ID at all must end in the same pane, and the caption must
    // cope with a meet that can't be found.
    nav.setMeetID(QUuid::createUuid());
    EXPECT_EQ(page->pane(), ScoringPane::noMeet);
    EXPECT_FALSE(page->formatCaption().has_value());
    nav.setMeetID(std::nullopt);
    EXPECT_EQ(page->pane(), ScoringPane::noMeet);
    EXPECT_EQ(ScoringPageModel::Texts::noMeet().title, QStringLiteral("Scoring"));
    EXPECT_EQ(ScoringPageModel::Texts::noMeet().message,
              QStringLiteral("Pick a meet to see team scores and the event-by-event running score."));
}

// Checks the order of precedence: a recognised template name wins, then the preferred default
// format, then NFHS Dual Meet.
TEST_F(ScoringPageModelTest, SuggestedFormatFromTheTemplateElseTheDefault)
{
    // One row of the table: the two inputs, the format expected from them and the button text in
    // UTF-8.
    struct Case {
        std::optional<QString> templateName;
        std::optional<ScoringFormat> defaultFormat;
        ScoringFormat expected;
        const char* button;
    };
    // In the second row the template gives ncaaDual although the default is usaSwimming8, so the
    // template wins. "Masters" names no format, so the default decides, and without one the result
    // is nfhsDual. In the last row the trailing space stops the name from matching, so
    // usaSwimming8 comes from the default.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ScoringFormat::nfhsDual, "Score with NFHS Dual Meet"},
        {QStringLiteral("NCAA Dual Meet (Long Order)"), ScoringFormat::usaSwimming8, ScoringFormat::ncaaDual,
         "Score with NCAA Dual Meet"},
        {QStringLiteral("NFHS Championship"), std::nullopt, ScoringFormat::nfhsChampionship16,
         "Score with NFHS Championship \u2013 16 Place"},
        {QStringLiteral("USA Swimming Age Group"), std::nullopt, ScoringFormat::usaSwimming16,
         "Score with USA Swimming \u2013 16 Place"},
        {QStringLiteral("Masters"), ScoringFormat::usaSwimming8, ScoringFormat::usaSwimming8,
         "Score with USA Swimming \u2013 8 Place"},
        {QStringLiteral("Masters"), std::nullopt, ScoringFormat::nfhsDual, "Score with NFHS Dual Meet"},
        {QStringLiteral("Summer League"), ScoringFormat::custom, ScoringFormat::custom, "Score with Custom"},
        // Exact text only.
        {QStringLiteral("nfhs dual meet"), std::nullopt, ScoringFormat::nfhsDual, "Score with NFHS Dual Meet"},
        {QStringLiteral("NCAA Championship "), ScoringFormat::usaSwimming8, ScoringFormat::usaSwimming8,
         "Score with USA Swimming \u2013 8 Place"},
    };
    for (const Case& c : cases) {
        // Names the template in any failure message; rows that share a name, such as the two for
        // "Masters", are then told apart by their expected values.
        SCOPED_TRACE(c.templateName.value_or(QStringLiteral("(none)")).toStdString());
        // Both inputs are written for each row, the empty ones too, so nothing carries over from
        // the row before.
        tell([&](TeamDatabase& d) {
            d.meets[0].templateName = c.templateName;
            d.preferences.defaultScoringFormat = c.defaultFormat;
        });
        EXPECT_EQ(page->suggestedFormat(), c.expected);
        // The texts hold an en dash, which is outside Latin-1, so they have to be read as UTF-8.
        EXPECT_EQ(page->scoreButtonText(), QString::fromUtf8(c.button));
    }
}

TEST_F(ScoringPageModelTest, ScoreMeetStoresSettingsAndPointsInOneStep)
{
    // This template name leads to ncaaDual, the format expected in the stored settings below.
    tell([](TeamDatabase& d) { d.meets[0].templateName = QStringLiteral("NCAA Dual Meet (Short Order)"); });
    tell([](TeamDatabase& d) {
        // Places as the results page would have them.
        MeetScoringEngine::assignPlaces(d.meets[0].id, std::nullopt, d);
    });
    // Assigning places by itself gives no points, so any points found later come from scoreMeet().
    ASSERT_EQ(totalPoints(), 0);
    page->scoreMeet();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Score Meet"));
    ASSERT_TRUE(storedMeet().scoring.has_value());
    // The fields are written out instead of being left at their defaults, so a changed default in
    // the stored settings shows up as a failed comparison.
    MeetScoringSettings expected;
    expected.format = ScoringFormat::ncaaDual;
    // Sixteen places are listed here and in the relay table, where each value is twice the
    // individual one: 20 becomes 40, 17 becomes 34, and the last place goes from 1 to 2.
    expected.customIndividual = {20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
    expected.customRelay = {40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2};
    expected.customMaxIndividualScorers = 0;
    expected.customMaxRelayScorers = 0;
    expected.scoreDiving = true;
    expected.scoreExhibition = false;
    expected.combineGenders = false;
    expected.teamIDs.clear();
    EXPECT_EQ(*storedMeet().scoring, expected);
    EXPECT_GT(totalPoints(), 0);
    EXPECT_EQ(page->pane(), ScoringPane::scored);

    // A single undo has to take back the settings and the points together; if they were two steps,
    // one of the checks below would still see the scored state.
    store.undo();
    EXPECT_FALSE(storedMeet().scoring.has_value());
    EXPECT_EQ(totalPoints(), 0);
    EXPECT_EQ(page->pane(), ScoringPane::unscored);
}

TEST_F(ScoringPageModelTest, AssignPlacesPostsTheCountAndRescoresOnlyAScoredMeet)
{
    // Unscored, but with typed points: places only, "." at the end.
    tell([](TeamDatabase& d) { d.results[1].points = 9; });
    // The count is of places that really changed. No place has been assigned before this call, and
    // twelve results receive one.
    EXPECT_EQ(page->assignPlaces(), QStringLiteral("12 places changed."));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Assign Places"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Places assigned"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("12 places changed."));
    EXPECT_FALSE(store.lastMessage()->isError);
    // Without settings there is nothing to work points out from, so the typed 9 must survive.
    EXPECT_EQ(totalPoints(), 9);

    // Scored: one place changes, and the points are worked out again.
    tell([](TeamDatabase& d) {
        d.meets[0].scoring = MeetScoringSettings{};
        // Clearing one place makes exactly one result differ from what assigning gives, hence the
        // count of 1 and the singular "place".
        d.results[0].place = 0;
    });
    EXPECT_EQ(page->assignPlaces(), QStringLiteral("1 place changed; points recalculated."));
    // The total moves away from 9 because recalculating replaces the typed points instead of
    // adding to them.
    EXPECT_NE(totalPoints(), 9);
    EXPECT_GT(totalPoints(), 0);
    // A scored meet is recalculated even when no place changed, so the message still says so after
    // a count of 0.
    EXPECT_EQ(page->assignPlaces(), QStringLiteral("0 places changed; points recalculated."));
}

// The text depends on the two arguments alone: the singular is used just for 1, so 0 takes the
// plural, and the flag chooses between the full stop and the recalculation ending.
TEST_F(ScoringPageModelTest, PlacesDetailTexts)
{
    EXPECT_EQ(ScoringPageModel::placesDetail(1, false), QStringLiteral("1 place changed."));
    EXPECT_EQ(ScoringPageModel::placesDetail(0, false), QStringLiteral("0 places changed."));
    EXPECT_EQ(ScoringPageModel::placesDetail(14, true), QStringLiteral("14 places changed; points recalculated."));
}

// The message here keeps "results" for a count of 1, unlike the places message, which has a
// singular.
TEST_F(ScoringPageModelTest, RecalculatePointsCountsWithoutASingular)
{
    tell([this](TeamDatabase& d) {
        d.meets[0].scoring = MeetScoringSettings{};
        // Replaces the whole list so that the count is known to be 1.
        d.results = {swim(girls50, girls[0], 26.1)};
        // The swim is placed by hand because a new result needs a place before recalculating can
        // give it points.
        d.results[0].place = 1;
    });
    EXPECT_EQ(page->recalculatePoints(), QStringLiteral("1 results"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Recalculate Points"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Points recalculated"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("1 results"));
    EXPECT_GT(store.db().results[0].points, 0);
}

// The score is filled in by hand, so the test covers the wording and number format of a tile and
// not the scoring engine.
TEST_F(ScoringPageModelTest, TileTexts)
{
    TeamScore score;
    score.teamID = sharks.id;
    score.code = QStringLiteral("SHK");
    score.name = QStringLiteral("Sharks");
    score.womenPoints = 12;
    score.menPoints = 7.5;
    score.points = 19.5;
    score.firsts = 1;

    // The index is zero-based and the shown rank is one higher, so 0 gives "1."; index 0 is also
    // what earns the trophy and the standout look.
    ScoreTileText first = page->tile(0, score);
    EXPECT_EQ(first.title, QStringLiteral("1. Sharks (SHK) \u2014 Women 12 \u00b7 Men 7.5"));
    EXPECT_EQ(first.value, QStringLiteral("19.5"));
    EXPECT_EQ(first.icon, QStringLiteral("trophy.fill"));
    EXPECT_TRUE(first.standout);
    // The same score at index 1 changes just the rank, icon and standout flag, so these follow the
    // position and not the points.
    const ScoreTileText second = page->tile(1, score);
    EXPECT_EQ(second.icon, QStringLiteral("person.3"));
    EXPECT_FALSE(second.standout);
    EXPECT_TRUE(second.title.startsWith(QStringLiteral("2. ")));

    // The page reads the designation at each call: the same 12 and 7.5 points turn from Women and
    // Men into Girls and Boys.
    tell([](TeamDatabase& d) { d.preferences.genderDesignation = GenderDesignation::boysGirls; });
    EXPECT_EQ(page->tile(0, score).title, QStringLiteral("1. Sharks (SHK) \u2014 Girls 12 \u00b7 Boys 7.5"));

    tell([](TeamDatabase& d) {
        MeetScoringSettings settings;
        // With genders combined the title shows the number of firsts in place of the split by
        // gender.
        settings.combineGenders = true;
        d.meets[0].scoring = settings;
    });
    struct Case {
        qint64 firsts;
        double points;
        const char* detail;
        const char* value;
    };
    // Covers the singular for 1 first, the plural for 2 and 0, and points written without a
    // needless decimal: 8 gives "8" while 7.5 keeps its fraction.
    const Case cases[] = {{1, 7.5, "1 first", "7.5"}, {2, 8, "2 firsts", "8"}, {0, 0, "0 firsts", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        score.firsts = c.firsts;
        // The women's and men's points stay at 12 and 7.5 and no longer add up to this total, so
        // the tile must take its value from points.
        score.points = c.points;
        const ScoreTileText tile = page->tile(0, score);
        EXPECT_EQ(tile.title, QStringLiteral("1. Sharks (SHK) \u2014 ") + QString::fromLatin1(c.detail));
        EXPECT_EQ(tile.value, QString::fromLatin1(c.value));
    }
}

TEST_F(ScoringPageModelTest, TilesOfAScoredTriMeetAndNoResultsYet)
{
    // Scoring comes first so that assignPlaces() finds a scored meet and works the points out
    // again from the places it has just set.
    page->scoreMeet();
    page->assignPlaces();
    const std::vector<ScoreTileText> tiles = page->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_TRUE(tiles[0].standout);
    EXPECT_FALSE(tiles[1].standout || tiles[2].standout);
    EXPECT_EQ(page->scoreLines().size(), 3u); // finals only: the prelim never scores
    EXPECT_EQ(page->scoringTeamIDs().size(), 3u);

    // The settings stay when the results go, so the pane is still the scored one and merely has no
    // tiles to show.
    tell([](TeamDatabase& d) { d.results.clear(); });
    EXPECT_EQ(page->pane(), ScoringPane::scored);
    EXPECT_TRUE(page->tiles().empty());
    EXPECT_EQ(ScoringPageModel::Texts::noResults().title, QStringLiteral("No results yet"));
}

TEST_F(ScoringPageModelTest, SettingsButtonsOpenTheMeetEditorsScoringTab)
{
    for (bool fromPrompt : {true, false}) {
        SCOPED_TRACE(fromPrompt);
        // Tab and sidebar are put back to other values in each pass; otherwise the second pass
        // would succeed on what the first one left behind.
        defaults->setValue(MeetEditorModel::tabKey(), 2);
        nav.setSelection(SidebarItem::scoring);
        page->openScoringSettings(fromPrompt);
        // The key is spelled out instead of calling tabKey(), so renaming the stored setting is
        // noticed. The fallback of 0 differs from 5, so a missing value can't pass.
        EXPECT_EQ(defaults->integerValue(QStringLiteral("qvl.meetEditor.tab"), 0), 5);
        EXPECT_EQ(nav.selection(), SidebarItem::meets);
        EXPECT_EQ(nav.meetID(), meet.id);
    }
}

// Pins each report option that the page hands over, since a changed default in the context would
// otherwise alter printed reports unnoticed.
TEST_F(ScoringPageModelTest, PrintRequestFixesEveryContextValue)
{
    const ScorePrintRequest request = page->printRequest(ScoreReport::runningScore);
    EXPECT_EQ(request.report, ScoreReport::runningScore);
    const ReportContext& c = request.context;
    EXPECT_EQ(c.db.meets, store.db().meets);
    EXPECT_EQ(c.db.name, store.db().name);
    // The index inside the context must already know the meet, as reports can look it up there as
    // well as in the database.
    EXPECT_NE(c.index.meet(meet.id), nullptr);
    EXPECT_EQ(c.meetID, meet.id);
    EXPECT_FALSE(c.teamID.has_value());
    EXPECT_TRUE(c.meetIDs.empty());
    EXPECT_FALSE(c.course.has_value());
    EXPECT_FALSE(c.since.has_value());
    EXPECT_FALSE(c.until.has_value());
    EXPECT_FALSE(c.gender.has_value());
    // Ages 0 to 109 are the full span, so no athlete is filtered out by age.
    EXPECT_EQ(c.lowAge, 0);
    EXPECT_EQ(c.highAge, 109);
    EXPECT_TRUE(c.group.isEmpty());
    EXPECT_TRUE(c.subgroup.isEmpty());
    EXPECT_TRUE(c.schoolYear.isEmpty());
    EXPECT_FALSE(c.standardSetID.has_value());
    EXPECT_FALSE(c.recordSetID.has_value());
    EXPECT_EQ(c.topN, 10);
    EXPECT_FALSE(c.eventKey.has_value());
    EXPECT_TRUE(c.includeRelays);
    EXPECT_FALSE(c.includeSplits);
    EXPECT_EQ(c.splitStyle, ReportSplitStyle::cumulative);
    EXPECT_FALSE(c.includeInactive);
    EXPECT_TRUE(c.includeExhibition);
    EXPECT_TRUE(c.showConverted);
    EXPECT_EQ(c.pointsTable, PowerPointsTable::ambrel);
    EXPECT_EQ(c.perTeam, 3);
    EXPECT_TRUE(c.opponentTeamIDs.empty());
    EXPECT_TRUE(c.byEvent);
    EXPECT_FALSE(c.landscape);
    EXPECT_FALSE(c.scoringFormat.has_value());
    EXPECT_FALSE(c.designatorIndex.has_value());
    EXPECT_EQ(c.splitDistance, 500);
    EXPECT_EQ(c.athleteSort, ReportAthleteSort::lastName);
    EXPECT_EQ(c.relayFilter, ReportRelayMode::both);
    EXPECT_TRUE(c.strokeFilter.empty());
    EXPECT_TRUE(c.distanceFilter.empty());
    EXPECT_TRUE(c.extraFilterLabels.isEmpty());
    EXPECT_TRUE(c.columnState.empty());
}

TEST_F(ScoringPageModelTest, PrintHandsEachPressToTheHook)
{
    // Printing is offered only while a hook is set, and print() must tolerate there being none.
    EXPECT_FALSE(page->canPrint());
    page->print(ScoreReport::teamScores); // no hook: nothing happens

    std::vector<ScoreReport> printed;
    // The hook keeps a reference to the local vector, so it must not stay set once this test
    // returns.
    setScoreReportHooks({[&](const ScorePrintRequest& request) {
        EXPECT_EQ(request.context.meetID, meet.id);
        printed.push_back(request.report);
    }});
    EXPECT_TRUE(page->canPrint());
    page->print(ScoreReport::teamScores);
    page->print(ScoreReport::runningScore);
    page->print(ScoreReport::teamScores);
    // The hooks are global. Clearing them drops the reference to the local vector and lets the
    // next test start without a printer.
    setScoreReportHooks({});
    // Two presses for the same report stay two entries, in the order pressed.
    EXPECT_EQ(printed,
              (std::vector<ScoreReport>{ScoreReport::teamScores, ScoreReport::runningScore, ScoreReport::teamScores}));
    EXPECT_EQ(store.undoActionName(), std::nullopt); // printing changes nothing
}

} // namespace
} // namespace qvl
