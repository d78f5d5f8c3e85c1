/*
 * Tests the model behind the entries grid page: which empty state or grid it shows, its rows and
 * relay lists, the legend and the context it hands to the entries report. The model works on two
 * shared objects, the store's database and the navigation state with the chosen meet, while team,
 * filter and switches are set on the model. A test loads a database, sets a meet, chooses a team
 * and asks the model again. The model follows changes to the store and the navigation without a
 * refresh call from the test.
 */
#include "grid_fixture.h"

#include "app/navigation_state.h"
#include "app/scripted_presenter.h"
#include "views/entries/grid/entries_grid_page_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace entries_grid_page_model_test {

using test::GridFixture;

class EntriesGridPageModelTest : public ::testing::Test {
protected:
    void SetUp() override { ownedStore.setPresenter(&presenter); }
    void TearDown() override
    {
        ownedStore.setPresenter(nullptr);
        // The opener is set through a free function, not on a fixture member, and the print test
        // installs a lambda that captures its own locals by reference. Clearing it keeps later
        // tests from calling into a finished one.
        setEntriesReportOpener({});
    }
    EntriesGridPageModel model()
    {
        // Models made in one test share the fixture's store and navigation, so a second one sees
        // the meet that the first chose.
        return EntriesGridPageModel(store, navigation);
    }

    GridFixture f = test::makeGridFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState navigation;
    test::ScriptedPresenter presenter;
};

// One model is kept while the database changes under it, and the questions come in the order meet,
// events, team, until the grid can be shown.
TEST_F(EntriesGridPageModelTest, EmptyStatesInOrder)
{
    EntriesGridPageModel page = model();
    // No meets: nothing to choose, the meet buttons are off.
    page.appear();
    EXPECT_FALSE(navigation.meetID());
    EXPECT_EQ(page.content(), EntriesGridContent::chooseMeet);
    EXPECT_EQ(page.emptyText(page.content()).title, QStringLiteral("Entries Grid"));
    EXPECT_FALSE(page.meetButtonsEnabled());

    // A meet without entry events.
    Meet bare;
    bare.name = QStringLiteral("Bare");
    TeamDatabase db;
    db.meets = {bare};
    test::loadGrid(store, db);
    navigation.setMeetID(bare.id);
    EXPECT_TRUE(page.meetButtonsEnabled());
    // This database has no teams either, so the result shows that missing events are reported
    // before a missing team.
    EXPECT_EQ(page.content(), EntriesGridContent::noEntryEvents);
    EXPECT_EQ(page.emptyText(page.content()).title, QStringLiteral("No entry events"));

    // A meet, no team in the database.
    db.meets = {f.meet};
    test::loadGrid(store, db);
    navigation.setMeetID(f.meet.id);
    // chooseTeam covers two situations with different texts: here no team exists, so the text says
    // where to add one; below there are teams, and it asks for a choice.
    EXPECT_EQ(page.content(), EntriesGridContent::chooseTeam);
    EXPECT_EQ(page.emptyText(page.content()).message, QStringLiteral("Add your team under Roster \u25B8 Teams first."));

    // Teams, none chosen; then chosen; then deleted.
    test::loadGrid(store, f.db);
    EXPECT_EQ(page.emptyText(page.content()),
              (EntriesGridEmptyText{QStringLiteral("person.3"), QStringLiteral("Pick the team you're entering"),
                                    QStringLiteral("The grid shows one team's athletes against the meet's events: "
                                                   "choose the team above.")}));
    page.setTeamID(f.abc.id);
    EXPECT_EQ(page.content(), EntriesGridContent::grid);
    EXPECT_EQ(page.filter().teamID, f.abc.id);
    (void)store.mutate(QStringLiteral("Delete Team"), [&](TeamDatabase& d) { d.teams.removeFirst(); });
    // The removed first team is ABC, the one chosen above. A chosen ID is therefore not enough:
    // the team must still exist in the database.
    EXPECT_EQ(page.content(), EntriesGridContent::chooseTeam);
}

TEST_F(EntriesGridPageModelTest, AppearChoosesTheLatestMeetOnlyWhenNoneIsSelected)
{
    Meet a, b, c;
    a.startDate = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    b.startDate = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    c.startDate = b.startDate; // a tie: b comes first in the database
    TeamDatabase db;
    db.meets = {a, b, c};
    test::loadGrid(store, db);
    EntriesGridPageModel page = model();
    page.appear();
    // b and c both start on 1 May, after a's 1 January. b wins the tie, so a meet has to be
    // strictly later to replace the one already found.
    EXPECT_EQ(navigation.meetID(), b.id);

    navigation.setMeetID(a.id); // chosen on another page
    EntriesGridPageModel again = model();
    again.appear();
    // a is the oldest meet and still stays selected; otherwise opening the page would undo a
    // choice made elsewhere.
    EXPECT_EQ(navigation.meetID(), a.id);
}

TEST_F(EntriesGridPageModelTest, AllRelayMeetShowsTheStripAndNoAthletes)
{
    Meet& meet = f.dbMeet();
    meet.events = {f.girlsRelay, f.boysRelay};
    // Relay entries carry no athlete. The second one belongs to RAYS and has to be left out of the
    // team's list.
    MeetEntry relay = f.entry(f.girlsRelay, std::nullopt, f.abc.id);
    MeetEntry other = f.entry(f.girlsRelay, std::nullopt, f.rays.id);
    f.db.entries = {relay, other};
    test::loadGrid(store, f.db);
    navigation.setMeetID(f.meet.id);
    EntriesGridPageModel page = model();
    page.setTeamID(f.abc.id);
    EXPECT_EQ(page.content(), EntriesGridContent::grid);
    EXPECT_TRUE(page.columns().empty());
    EXPECT_EQ(page.relayEvents().size(), 2u);
    ASSERT_EQ(page.teamRelayEntries().size(), 1u);
    EXPECT_EQ(page.teamRelayEntries()[0].id, relay.id);
    // The eligible filter is on from the start, and without individual events no athlete passes
    // it. Once it is switched off below, the athletes come back with empty cell lists.
    EXPECT_TRUE(page.rows().empty());
    EXPECT_EQ(page.noAthletesText().message,
              QStringLiteral("No athletes match the filter and are eligible for this meet's events."));
    page.setOnlyEligible(false);
    EXPECT_EQ(page.noAthletesText().message, QStringLiteral("No athletes match the filter."));
    // Rows without event cells.
    ASSERT_FALSE(page.rows().empty());
    EXPECT_TRUE(page.rows()[0].cells.empty());
}

TEST_F(EntriesGridPageModelTest, RowsAreKeptUntilSomethingChanges)
{
    test::loadGrid(store, f.db);
    navigation.setMeetID(f.meet.id);
    EntriesGridPageModel page = model();
    page.setTeamID(f.abc.id);
    const size_t before = page.rows().size();
    ASSERT_GT(before, 0u);
    // The rows() call above built the list and kept it, so it is valid until a setting or the data
    // changes.
    EXPECT_TRUE(page.rowsValid());
    AthleteFilter filter = page.filter();
    filter.search = QStringLiteral("lee");
    page.setFilter(filter);
    // setFilter marks the kept rows as out of date but doesn't rebuild them; the next rows() call
    // does. The lower-case search still finds the one Lee.
    EXPECT_FALSE(page.rowsValid());
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(page.filter().teamID, f.abc.id) << "the bar never takes the page's team away";
}

TEST_F(EntriesGridPageModelTest, LegendAndHint)
{
    const auto& legend = EntriesGridPageModel::legend();
    // Stops the test if the size differs, as the loop below indexes four items.
    ASSERT_EQ(legend.size(), 4u);
    const struct {
        const char* label;
        GridColor color;
        double opacity;
    } expected[] = {{"Entered", GridColor::green, 0.24},
                    {"Entered, below cut", GridColor::red, 0.25},
                    {"Over entry limit", GridColor::amber, 0.28},
                    {"Not eligible", GridColor::gray, 0.18}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(legend[i].label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(legend[i].color, expected[i].color);
        EXPECT_DOUBLE_EQ(legend[i].opacity, expected[i].opacity);
    }
    EXPECT_EQ(EntriesGridPageModel::legendHint(),
              QStringLiteral("Click a cell to enter / remove \u00B7 Shift-click to type a custom time \u00B7 "
                             "right-click for flags"));
}

TEST_F(EntriesGridPageModelTest, PrintHandsTheEntriesReportItsContext)
{
    test::loadGrid(store, f.db);
    EntriesGridPageModel page = model();
    // This attempt comes before an opener is installed, so it plays no part in the count checked
    // at the end.
    EXPECT_FALSE(page.print()) << "nothing without a meet";
    navigation.setMeetID(f.meet.id);

    int opened = 0;
    QString title;
    setEntriesReportOpener([&](const HTMLReport& report, const TeamDatabase& db) {
        ++opened;
        title = report.title;
        EXPECT_EQ(db.meets.size(), f.db.meets.size());
    });
    // No team chosen: the report covers every team.
    ASSERT_TRUE(page.printContext());
    // An unset team is a valid context: printing needs a meet but not a team.
    EXPECT_FALSE(page.printContext()->teamID);
    EXPECT_TRUE(page.print());

    page.setTeamID(f.abc.id);
    AthleteFilter filter = page.filter();
    filter.gender = Gender::female;
    filter.lowAge = 11;
    filter.highAge = 12;
    filter.group = QStringLiteral("Age");
    filter.search = QStringLiteral("lee");
    // The report context has a switch for inactive athletes in place of the status; choosing all
    // turns it on.
    filter.status = AthleteStatusFilter::all;
    page.setFilter(filter);
    page.setSwimUp(true);
    const ReportContext c = *page.printContext();
    EXPECT_EQ(c.meetID, f.meet.id);
    EXPECT_EQ(c.teamID, f.abc.id);
    EXPECT_EQ(c.gender, Gender::female);
    EXPECT_EQ(c.lowAge, 11);
    EXPECT_EQ(c.highAge, 12);
    EXPECT_EQ(c.group, QStringLiteral("Age"));
    EXPECT_TRUE(c.includeInactive);
    // Nothing in the test sets topN, perTeam, splitDistance or the switches checked from here on,
    // so these are values the model supplies by itself.
    EXPECT_EQ(c.topN, 10);
    EXPECT_TRUE(c.includeRelays && c.includeExhibition && c.showConverted && c.byEvent);
    EXPECT_EQ(c.perTeam, 3);
    EXPECT_EQ(c.splitDistance, 500);
    EXPECT_FALSE(c.includeSplits || c.landscape);
    EXPECT_TRUE(c.subgroup.isEmpty() && c.schoolYear.isEmpty());
    EXPECT_TRUE(page.print());
    // One print without a team and one with a team and filter; title holds the text of the second.
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Entries Spreadsheet"))) << title.toStdString();
}

} // namespace entries_grid_page_model_test
} // namespace qvl
