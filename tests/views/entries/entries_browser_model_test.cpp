/*
 * Covers the entries table from building rows to deleting them. Rows, seed texts and the team
 * filter are worked out from a TeamDatabase and a DatabaseIndex over it, so those tests edit the
 * fixture's database first and build the index afterwards. Flag changes and deletion go through a
 * DatabaseStore loaded with a copy of the fixture, and its undo stack shows how many steps a
 * command made. Selection and shown team live in EntriesBrowserState between commands.
 */
#include "entries_fixture.h"

#include "analysis/entry_time.h"
#include "model/database_index.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/list_commands.h"
#include "views/entries/entries_browser_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The result points into rows, so the vector must outlive it and can't be a temporary. Null means
// that no row has the id, which is how a dropped entry shows.
const EntriesBrowserRow* rowFor(const std::vector<EntriesBrowserRow>& rows, const QUuid& id)
{
    for (const EntriesBrowserRow& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// GoogleTest makes a new object for each test, so f is rebuilt every time and a test may edit it
// freely.
class EntriesBrowserModelTest : public ::testing::Test {
protected:
    // The separator is a shared setting and most expected texts are written with a point, so the
    // tests can't rely on whatever value is stored.
    void SetUp() override { UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point")); }
    void TearDown() override { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }

    test::EntriesFixture f = test::makeEntriesFixture();
};

TEST_F(EntriesBrowserModelTest, RowsComeByEventNumberThenNameWithRelayOnlyEntriesFirstAndOrphansDropped)
{
    // Filled in by hand because makeEntry always sets an eventID, and this entry must have none.
    MeetEntry relayOnly;
    relayOnly.meetID = f.meet.id;
    relayOnly.athleteID = f.athletes[6].id;
    relayOnly.teamID = f.abc.id;
    relayOnly.isRelayOnly = true;
    MeetEntry orphan = test::makeEntry(f.meet, test::makeEvent(9, Gender::male, Stroke::fly, 50), f.athletes[5].id);
    f.db.entries << relayOnly << orphan;
    const DatabaseIndex index(f.db);
    const auto rows = entriesBrowserRows(f.meet.id, std::nullopt, f.db, index);

    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (EntriesBrowserRow{relayOnly.id, QStringLiteral("(relay only)"), 0,
                                               QStringLiteral("Moreau, Luc"), QStringLiteral("ABC"), QString(),
                                               QStringLiteral("RO"), QString(), QString(), QString()}));
    EXPECT_EQ(rowFor(rows, orphan.id), nullptr);
    // The 12 fixture entries and the 2 added above make 14; only the orphan is missing, which
    // leaves 13 rows.
    EXPECT_EQ(rows.size(), size_t(f.db.entries.size() - 1));

    QStringList order;
    for (const EntriesBrowserRow& row : rows)
        order << row.event + QLatin1Char('|') + row.name;
    // Skips the relay-only row and takes the five rows of event 1. The database holds them as Roe,
    // Doe, Okafor, Alvarez, Brennan, so this order comes from sorting by name across both teams,
    // with the scratched Okafor in place.
    EXPECT_EQ(order.mid(1, 5),
              (QStringList{QStringLiteral("#1 100 Free|Alvarez, Sofia"), QStringLiteral("#1 100 Free|Brennan, Kate"),
                           QStringLiteral("#1 100 Free|Doe, Jane"), QStringLiteral("#1 100 Free|Okafor, Ada"),
                           QStringLiteral("#1 100 Free|Roe, Ann")}));

    const MeetEntry& custom = f.db.entries[1];
    const EntriesBrowserRow* doe = rowFor(rows, custom.id);
    ASSERT_TRUE(doe);
    EXPECT_EQ(doe->hl, QStringLiteral("2/4"));
    EXPECT_EQ(doe->team, QStringLiteral("ABC")) << "the athlete's primary team";
    const EntriesBrowserRow* lindqvist = rowFor(rows, f.db.entries[4].id);
    ASSERT_TRUE(lindqvist);
    EXPECT_EQ(lindqvist->flags, QStringLiteral("Exh"));
    EXPECT_EQ(lindqvist->bonus, QStringLiteral("Bonus"));
    EXPECT_EQ(rowFor(rows, f.db.entries[2].id)->scratch, QStringLiteral("SCR"));
}

TEST_F(EntriesBrowserModelTest, RelayRowsNameTheTeamLetterAndTheFirstFourFilledLegs)
{
    MeetEntry relay = test::makeEntry(f.meet, f.girlsFreeRelay, std::nullopt, f.abc.id);
    // The second slot is empty and the fourth holds an id no athlete has. The empty one vanishes
    // from the name, the unknown one shows as a dash, and Nakamura in the fifth isn't shown: the
    // limit is four slots, not four names.
    relay.relayLegs = {f.athletes[0].id, std::nullopt, f.athletes[1].id, QUuid::createUuid(), f.athletes[2].id};
    MeetEntry empty = test::makeEntry(f.meet, f.girlsFreeRelay, std::nullopt, f.abc.id);
    empty.relayLetter = QStringLiteral("B");
    f.db.entries = {relay, empty};
    const DatabaseIndex index(f.db);
    const auto rows = entriesBrowserRows(f.meet.id, std::nullopt, f.db, index);
    EXPECT_EQ(rowFor(rows, relay.id)->name, QStringLiteral("ABC 'A' — Roe, Ann, Doe, Jane, —"));
    EXPECT_EQ(rowFor(rows, empty.id)->name, QStringLiteral("ABC 'B' — "));
    EXPECT_EQ(rowFor(rows, empty.id)->seed, QString()) << "a relay without a custom time has no seed here";
    EXPECT_EQ(rowFor(rows, relay.id)->event, QStringLiteral("#5 200 Free Relay"));
}

TEST_F(EntriesBrowserModelTest, SeedTextsShowCustomTimesConversionsFudgeAndMissedCuts)
{
    struct Case {
        const char* what;
        double time;
        bool converted;
        bool usedFudge;
        bool meetsCut;
        Course course;
        const char* expected;
    };
    // The marks have fixed places: a star for a missed cut, a percent sign for a fudged time, the
    // time, the course letter, then an apostrophe for a converted time. 62.34 seconds becomes
    // 1:02.34, and 30.5 is padded to 30.50. A time of 0 gives NT without star or letter, although
    // meetsCut is false there.
    const Case cases[] = {
        {"a plain time", 62.34, false, false, true, Course::scy, "1:02.34Y"},
        {"converted, fudged and short of the cut", 62.34, true, true, false, Course::scy, "*%1:02.34Y'"},
        {"missing the cut", 30.5, false, false, false, Course::lcm, "*30.50L"},
        {"no time", 0, false, false, false, Course::scm, "NT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryTime t;
        t.time = c.time;
        t.converted = c.converted;
        t.usedFudge = c.usedFudge;
        t.meetsCut = c.meetsCut;
        t.course = c.course;
        EXPECT_EQ(entrySeedText(t), QString::fromUtf8(c.expected));
    }

    MeetEntry customInMeters = test::makeEntry(f.meet, f.girls100Free, f.athletes[7].id);
    customInMeters.customTime = 62.34;
    customInMeters.customCourse = Course::lcm;
    MeetEntry customZero = test::makeEntry(f.meet, f.girls100Free, f.athletes[8].id);
    // Zero counts as a custom time that is set, so the text is NT with the custom mark and not a
    // seed looked up from swims.
    customZero.customTime = 0;
    MeetEntry noSwims = test::makeEntry(f.meet, f.boys100Free, f.athletes[5].id);
    MeetEntry converted = test::makeEntry(f.meet, f.girls100Free, f.athletes[0].id);
    // The list on the right is built before the assignment, so entries[1] is still Doe's fixture
    // entry with 59.87, and it lands at index 4.
    f.db.entries = {customInMeters, customZero, noSwims, converted, f.db.entries[1]};
    // Tightens the cut from the fixture's 58.00. The meet in the database and f.meet are separate
    // values, so f.meet is copied again; otherwise the seed function would get a meet and an
    // indexed event with different cuts.
    f.db.meets[1].events[0].qualifying.fasterY = 50.0;
    f.meet = f.db.meets[1];
    const DatabaseIndex index(f.db);
    // Dereferences eventID and the lookup result directly, so it fits only entries whose event is
    // set and present in the index.
    const auto seedOf = [&](const MeetEntry& e) {
        return entriesBrowserSeed(e, *index.events.constFind(*e.eventID), f.meet, f.db, index);
    };
    EXPECT_EQ(seedOf(customInMeters), QStringLiteral("1:02.34L (custom)"));
    EXPECT_EQ(seedOf(customZero), QStringLiteral("NT (custom)"));
    EXPECT_EQ(seedOf(f.db.entries[4]), QStringLiteral("59.87Y (custom)")) << "the meet's course without one";
    EXPECT_EQ(seedOf(noSwims), QStringLiteral("NT"));
    // A long-course swim seeded into a yards meet: converted, and slower than
    // a 50.00 cut.
    const QString seed = seedOf(converted);
    EXPECT_TRUE(seed.startsWith(QLatin1Char('*')) && seed.endsWith(QStringLiteral("Y'"))) << seed.toStdString();

    // Nothing is rebuilt after the switch. The same entry and index now give a comma, so the
    // separator has to be read at each call and not cached.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(seedOf(customInMeters), QStringLiteral("1:02,34L (custom)"));
    EntryTime t;
    t.time = 62.34;
    t.meetsCut = true;
    EXPECT_EQ(entrySeedText(t), QStringLiteral("1:02,34Y"));
}

TEST_F(EntriesBrowserModelTest, TheTeamFilterUsesTheEntrysTeamElseTheAthletesPrimaryTeam)
{
    // Garcia's primary team is RAYS and her entry names no team, so the second team, ABC, must not
    // bring her into the ABC list.
    Athlete twoTeams = test::makeAthlete("Garcia", "Paz", Gender::female, 15, f.rays);
    twoTeams.team2ID = f.abc.id;
    f.db.athletes.append(twoTeams);
    f.db.entries << test::makeEntry(f.meet, f.girls100Free, twoTeams.id)
                 << test::makeEntry(f.meet, f.girls100Free, QUuid::createUuid());
    const DatabaseIndex index(f.db);
    QStringList abc;
    for (const EntriesBrowserRow& row : entriesBrowserRows(f.meet.id, f.abc.id, f.db, index))
        abc << row.name;
    EXPECT_FALSE(abc.contains(QStringLiteral("Garcia, Paz")));
    EXPECT_EQ(abc.size(), 8);
    // Four RAYS entries from the fixture plus Garcia's. The unfiltered 14 are these 5, the 8 of
    // ABC and the entry whose athlete is unknown, which matches neither team.
    EXPECT_EQ(entriesBrowserRows(f.meet.id, f.rays.id, f.db, index).size(), 5u);
    EXPECT_EQ(entriesBrowserRows(f.meet.id, std::nullopt, f.db, index).size(), 14u) << "all teams, and none";
}

TEST(EntriesBrowserFooter, CountsRowsAlwaysInThePluralAndTheSelectionWhileThereIsOne)
{
    EXPECT_EQ(entriesBrowserFooter(1, 0), QStringLiteral("1 entries"));
    EXPECT_EQ(entriesBrowserFooter(12, 2), QStringLiteral("12 entries · 2 selected"));
    EXPECT_EQ(entriesBrowserFooter(0, 3), QStringLiteral("0 entries · 3 selected"));
}

TEST(EntriesBrowserState, TheListFollowsANewPageTeamEvenAfterAManualChoice)
{
    const QUuid abc = QUuid::createUuid();
    const QUuid rays = QUuid::createUuid();
    EntriesBrowserState state;
    // What counts is a change of the page team, not a difference from shownTeam. The last page
    // team has to be remembered: ABC a second time leaves the manual choice alone, while RAYS
    // after ABC replaces it.
    state.followPageTeam(std::nullopt);
    EXPECT_EQ(state.shownTeam, std::nullopt);
    state.followPageTeam(abc);
    EXPECT_EQ(state.shownTeam, abc);
    state.shownTeam = std::nullopt; // "All teams" under Show
    state.followPageTeam(abc);
    EXPECT_EQ(state.shownTeam, std::nullopt) << "the same page team changes nothing";
    state.shownTeam = abc;
    state.followPageTeam(rays);
    EXPECT_EQ(state.shownTeam, rays);
}

TEST_F(EntriesBrowserModelTest, AFlagCommandIsOneUndoStepAndDeleteAsksFirst)
{
    DatabaseStore store;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
    QSet<QUuid> five;
    for (int i = 0; i < 5; ++i)
        five.insert(f.db.entries[i].id);
    five.insert(QUuid::createUuid()); // an entry deleted meanwhile is passed over

    const auto& actions = entriesBrowserFlagActions();
    QStringList titles;
    for (const auto& a : actions)
        titles << a.title;
    // The steps below pick actions by position (0 scratch, 1 unscratch, 2 mark exhibition), so
    // this check also pins the indices they rely on.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Scratch"), QStringLiteral("Unscratch"),
                                   QStringLiteral("Mark Exhibition"), QStringLiteral("Clear Exhibition"),
                                   QStringLiteral("Mark Bonus"), QStringLiteral("Clear Bonus"),
                                   QStringLiteral("Mark Alternate"), QStringLiteral("Clear Alternate")}));

    const qsizetype depth = store.undoStack().size();
    EntriesBrowserState::setFlag(store, five, actions[2].actionName, actions[2].change);
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(store.db().entries[i].isExhibition);
    EXPECT_FALSE(store.db().entries[4].isAlternate) << "only the one flag changes";
    store.undo();
    EXPECT_EQ(store.db().entries, f.db.entries);

    EntriesBrowserState::setFlag(store, {}, actions[0].actionName, actions[0].change);
    EXPECT_EQ(store.undoStack().size(), depth) << "nothing for no entries";

    // Unscratching leaves no scratch value at all.
    EntriesBrowserState::setFlag(store, {f.db.entries[2].id}, actions[1].actionName, actions[1].change);
    // The fixture set this flag to true; it goes back to unset, not to false.
    EXPECT_EQ(store.db().entries[2].isScratched, std::nullopt);

    EntriesBrowserState state;
    // The ids to delete are passed apart from the selection, which holds one more. That extra id
    // shows that a confirmed delete takes only the deleted ids out of the selection.
    const QSet<QUuid> three{f.db.entries[0].id, f.db.entries[1].id, f.db.entries[3].id};
    state.selection = three;
    state.selection.insert(f.db.entries[5].id);
    QStringList asked;
    // Makes a confirm callback that logs its question and gives a fixed reply. It holds asked by
    // reference so that the calls share one log, and yes by value because that parameter is gone
    // once answer returns.
    const auto answer = [&](bool yes) {
        return [&asked, yes](qint64 count) {
            const auto texts = deleteConfirmationTexts(count, QStringLiteral("entry"), QStringLiteral("entries"), {});
            asked << texts->first;
            return yes;
        };
    };
    const qsizetype before = store.db().entries.size();
    state.confirmAndDelete(store, three, answer(false));
    EXPECT_EQ(store.db().entries.size(), before) << "Cancel changes nothing";
    EXPECT_EQ(state.selection.size(), 4);
    state.confirmAndDelete(store, three, answer(true));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Delete 3 entries?"), QStringLiteral("Delete 3 entries?")}));
    EXPECT_EQ(store.db().entries.size(), before - 3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entries"));
    EXPECT_EQ(state.selection, (QSet<QUuid>{f.db.entries[5].id}));

    // The id is taken from f.db, which the store doesn't change; positions in the store's own list
    // shifted with the deletion.
    state.confirmAndDelete(store, {f.db.entries[5].id}, answer(true));
    EXPECT_EQ(asked.last(), QStringLiteral("Delete 1 entry?"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    state.confirmAndDelete(store, {}, answer(true));
    EXPECT_EQ(asked.size(), 3) << "no question for no entries";
}

// Entries added, selected, then taken away by Undo: the question counts only
// the selected entries that still exist, and the edit is named for them.
TEST_F(EntriesBrowserModelTest, DeleteAsksAboutAndDeletesOnlyTheSelectedEntriesThatStillExist)
{
    DatabaseStore store;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
    QList<MeetEntry> added{f.db.entries[0], f.db.entries[1]};
    // New ids make the copies separate entries, so undoing the addition leaves the fixture's own
    // two in place.
    for (MeetEntry& entry : added)
        entry.id = QUuid::createUuid();
    ASSERT_TRUE(store.mutate(QStringLiteral("Add Entries"), [&](TeamDatabase& db) { db.entries.append(added); }));
    EntriesBrowserState state;
    state.selection = {added[0].id, added[1].id, f.db.entries[2].id};
    store.undo();
    ASSERT_EQ(store.db().entries.size(), f.db.entries.size());

    QList<qint64> asked;
    // Three ids go in but only one entry exists, so the callback gets 1, and the singular action
    // name follows that count and not the size of the set.
    state.confirmAndDelete(store, state.selection, [&asked](qint64 count) {
        asked << count;
        return true;
    });
    EXPECT_EQ(asked, QList<qint64>{1});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(store.db().entries.size(), f.db.entries.size() - 1);
    // The two stale ids leave the selection as well, though there was no entry to delete for them.
    EXPECT_TRUE(state.selection.isEmpty());

    // Nothing left that exists: no question at all.
    state.selection = {added[0].id};
    state.confirmAndDelete(store, state.selection, [&asked](qint64 count) {
        asked << count;
        return true;
    });
    EXPECT_EQ(asked.size(), 1);
}

} // namespace
} // namespace qvl
