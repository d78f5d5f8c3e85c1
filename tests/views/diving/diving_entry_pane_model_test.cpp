/*
 * Tests the pane where a team's divers are entered in a diving event, using the shared fixture and
 * a real store. A test makes a model for one event, fetches a diver's row with rowFor and passes
 * it to setEntered, then looks in the store for the entry and the undo name. Questions the model
 * would put to the user go to a callback that logs them in asked and replies with answer. The
 * remaining tests cover filters, texts and the grid built from the rows.
 */
#include "views/diving/diving_entry_pane_model.h"

#include "diving_fixture.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

class DivingEntryPaneModelTest : public ::testing::Test {
protected:
    // The store gets a copy of the fixture's database. Later edits to f do not reach it, so a test
    // that changes data has to mutate the store as well.
    void SetUp() override { EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db = f.db; })); }

    // The callback reads answer when the question is put, so a test can switch between cancel and
    // confirm on the same model.
    DivingEntryPaneModel model(const MeetEvent& event)
    {
        DivingEntryPaneModel m(store);
        m.setContext(f.meet.id, f.sharks.id, event.id);
        m.setConfirm([this](const QString& message, const QString& info, const QString& confirm) {
            asked << message + QLatin1Char('|') + info + QLatin1Char('|') + confirm;
            return answer;
        });
        return m;
    }
    static QStringList names(const std::vector<DivingEntryRow>& rows)
    {
        QStringList out;
        for (const DivingEntryRow& row : rows)
            out << row.athlete.lastName;
        return out;
    }
    // The pointer leads into the store's own entry list. Look the entry up again after any change
    // to the store instead of holding on to it.
    const MeetEntry* stored(const Athlete& athlete, const MeetEvent& event) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.athleteID == athlete.id && e.eventID == event.id)
                return &e;
        }
        return nullptr;
    }

    test::DivingFixture f = test::makeDivingFixture();
    qvl::test::OwnedStore ownedStore;
    // Bound to ownedStore, so it has to be declared after it: members are initialized in the order
    // they are declared.
    qvl::StoreFace& store = ownedStore.face();
    QStringList asked;
    bool answer = true;
};

TEST_F(DivingEntryPaneModelTest, ListsTheTeamsEligibleDiversAndKeepsEnteredOnesWhateverTheFilter)
{
    DivingEntryPaneModel m = model(f.six);
    // Smith sorts before Smithson: a last name that begins a longer one
    // comes first. The inactive diver is listed only for her entry, the
    // team-2 diver through her second team; the Rays-only diver not.
    EXPECT_EQ(names(m.rows()), (QStringList{"Ortiz", "Quill", "Smith", "Smithson"}));

    // Smithson is the one who drops out: she is not certified and has no entry in this event.
    m.setCertifiedOnly(true);
    EXPECT_EQ(names(m.rows()), (QStringList{"Ortiz", "Quill", "Smith"}));
    f.inactive.isDiveCertified = false;
    // Index 3 is Quill in the fixture's athlete order. The line above changes just the test's
    // copy, while the model reads the store.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db.athletes[3].isDiveCertified = false; }));
    EXPECT_EQ(names(m.rows()), (QStringList{"Ortiz", "Quill", "Smith"})) << "entered stays listed";

    m.setCertifiedOnly(false);
    m.setSearch(QStringLiteral("  smith\t"));
    EXPECT_EQ(names(m.rows()), (QStringList{"Smith", "Smithson"}));
    m.setSearch(QStringLiteral("QUI"));
    EXPECT_EQ(names(m.rows()), (QStringList{"Quill"}));
    m.setSearch(QStringLiteral("nobody"));
    EXPECT_TRUE(m.rows().empty()) << "the search hides entered divers too";
}

TEST_F(DivingEntryPaneModelTest, EnteringMakesAPaddedSheetUnderThePrimaryTeam)
{
    struct Case {
        const MeetEvent* event;
        qsizetype rows;
    };
    // The number of dives picks the sheet length: 6 and 11 stand as they are, 0 gives 6 rows and
    // 2147483647 gives 11, so a huge number never sizes the list.
    const Case cases[] = {{&f.six, 6}, {&f.eleven, 11}, {&f.noNumber, 6}, {&f.huge, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event->number);
        DivingEntryPaneModel m = model(*c.event);
        const auto row = m.rowFor(f.smith.id);
        ASSERT_TRUE(row);
        EXPECT_TRUE(m.setEntered(*row, true));
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
        const MeetEntry* e = stored(f.smith, *c.event);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->diveList);
        EXPECT_EQ(e->diveList->size(), c.rows);
        // With the size checked above, an empty join shows that all the rows are blank.
        EXPECT_EQ(e->diveList->join(QString()), QString());
        EXPECT_EQ(e->relayLetter, QStringLiteral("A"));
        EXPECT_FALSE(m.setEntered(*m.rowFor(f.smith.id), true)) << "already entered";
    }

    // The team-2 diver is entered under her primary team, so she does not
    // count among this team's entries.
    DivingEntryPaneModel m = model(f.eleven);
    m.setEntered(*m.rowFor(f.ortiz.id), true);
    EXPECT_EQ(stored(f.ortiz, f.eleven)->teamID, std::optional<QUuid>(f.rays.id));
    // The loop left Smith entered here for the Sharks and Ortiz now counts for the Rays, which
    // makes 1 for this team and 2 in all.
    EXPECT_EQ(m.entryCountText(), QStringLiteral("1 entered (2 in all)"));
}

TEST_F(DivingEntryPaneModelTest, RemovingAsksOnlyWhenACodeIsKeyedAndCancelKeepsTheEntry)
{
    DivingEntryPaneModel m = model(f.six);
    m.setEntered(*m.rowFor(f.smith.id), true);
    EXPECT_TRUE(m.setEntered(*m.rowFor(f.smith.id), false));
    EXPECT_TRUE(asked.isEmpty()) << "a blank sheet goes without a question";
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(stored(f.smith, f.six), nullptr);

    answer = false;
    const auto quill = m.rowFor(f.inactive.id);
    ASSERT_TRUE(quill && quill->entry);
    EXPECT_FALSE(m.setEntered(*quill, false));
    EXPECT_EQ(asked, QStringList{"Remove Quill, Dee?|Their dive list for this event will be deleted.|Remove"});
    EXPECT_NE(stored(f.inactive, f.six), nullptr);

    answer = true;
    // The row fetched before the cancel can be used again, because the refused removal left the
    // entry in place.
    EXPECT_TRUE(m.setEntered(*quill, false));
    EXPECT_EQ(stored(f.inactive, f.six), nullptr);
    store.undo();
    ASSERT_NE(stored(f.inactive, f.six), nullptr);
    EXPECT_EQ(stored(f.inactive, f.six)->diveList, (QStringList{"101A", ""})) << "undo brings the list back";
    EXPECT_FALSE(m.setEntered(*m.rowFor(f.smithson.id), false)) << "nothing to remove";
}

TEST_F(DivingEntryPaneModelTest, HeaderFooterAndRowTexts)
{
    DivingEntryPaneModel six = model(f.six);
    EXPECT_EQ(six.entryCountText(), QStringLiteral("1 entered (2 in all)"));
    // Ray's entry was the second of the two. Once it is gone the team's count equals the total,
    // and the part in brackets disappears.
    EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) {
        db.entries.removeIf([this](const MeetEntry& e) { return e.athleteID == f.ray.id; });
    }));
    EXPECT_EQ(six.entryCountText(), QStringLiteral("1 entered"));
    EXPECT_EQ(six.teamCode(), QStringLiteral("SHK"));

    struct Case {
        const MeetEvent* event;
        const char* line;
    };
    // The board decides the column: 3 gives 3 Meter and 7 gives the 7.5 Meter Platform. Board 1
    // and no board at all both end at the high-school column here.
    const Case cases[] = {
        {&f.six, "6 dives \u00B7 High School (1M) DDs"}, // a high-school database defaults to that column
        {&f.threeMeter, "6 dives \u00B7 3 Meter DDs"},
        {&f.platform, "6 dives \u00B7 7.5 Meter Platform DDs"},
        {&f.noNumber, "6 dives \u00B7 High School (1M) DDs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model(*c.event).boardLine(), QString::fromUtf8(c.line));

    const auto quill = six.rowFor(f.inactive.id);
    ASSERT_TRUE(quill);
    // Born on 1 March 2010, she has not reached her sixteenth birthday when the meet starts on 10
    // January 2026.
    EXPECT_EQ(six.rowDetail(*quill), QStringLiteral("SHK \u00B7 age 15"));
    EXPECT_FALSE(six.rowSummary(*quill).isEmpty());
    EXPECT_TRUE(six.rowSummary(*six.rowFor(f.smith.id)).isEmpty());
    const auto ortiz = six.rowFor(f.ortiz.id);
    // The row shows the code of the diver's primary team, even though the pane is set to the
    // Sharks.
    EXPECT_EQ(six.rowDetail(*ortiz), QStringLiteral("RAYS \u00B7 age 15"));
}

TEST_F(DivingEntryPaneModelTest, GridHasOneToggleCellPerDiver)
{
    DivingEntryPaneModel m = model(f.six);
    const auto rows = m.rows();
    const FlowGrid grid = DivingEntryPaneModel::grid(rows);
    ASSERT_EQ(grid.rows.size(), rows.size());
    EXPECT_FALSE(grid.wrapsInRow);
    EXPECT_EQ(grid.rows.front().id, rows.front().id);
    EXPECT_EQ(grid.cellKind({rows.back().id, 0}), FlowCellKind::toggle);
    // Column 0 is the only cell of a row, so asking for column 1 gives no kind.
    EXPECT_FALSE(grid.cellKind({rows.back().id, 1}));
}

} // namespace
