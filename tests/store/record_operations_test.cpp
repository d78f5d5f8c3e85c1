/*
 * Checks how records are saved, removed, updated and read, by two routes. Functions such as
 * upsertTeam or removeCodes change a TeamDatabase directly, while those in edits, and mutate, work
 * on a store that also records a named undo step. Tests of the second route therefore check the
 * undo name as well as the data. Records are matched by ID, so a copy that keeps its ID counts as
 * the same record and a default-built one as new. Expected lists are often compared as IDs in
 * order, which catches a misplaced record as well as a lost one.
 */
#include "store/edits/database_operations.h"
#include "store/database_store.h"
#include "store/edits/store_edits.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test::records;

namespace record_operations_test {
namespace {

using Ids = std::vector<QUuid>;

// A fixed moment in the past, in UTC. A record given this time before a save must come out later,
// which shows that the save stamped it, without the test having to know the current time.
QDateTime longAgo()
{
    return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
}

} // namespace

TEST(DeleteActionName, SingularForOnePluralOtherwise)
{
    // The count is signed and may be zero or negative. Exactly 1 gives the singular; "Swim" with 0
    // and "Entry" with -1 both take the plural.
    struct Case {
        const char* noun;
        qint64 count;
        const char* name;
    };
    // Only the end of the noun changes, so "Journal Entry" becomes "Journal Entries" with its
    // first word intact. "Facility" ends in "y" after "t", so with 4 the "y" gives way to "ies".
    const Case cases[] = {
        {"Entry", 3, "Delete Entries"},
        {"Journal Entry", 2, "Delete Journal Entries"},
        {"Journal Entry", 1, "Delete Journal Entry"},
        {"Facility", 1, "Delete Facility"},
        {"Facility", 4, "Delete Facilities"},
        {"Swim", 0, "Delete Swims"},
        {"Workout", 2, "Delete Workouts"},
        {"Age Group", 3, "Delete Age Groups"},
        {"Time Standard", 2, "Delete Time Standards"},
        {"Record Set", 7, "Delete Record Sets"},
        {"Entry", -1, "Delete Entries"},
        // A "y" after a vowel only gains "s".
        {"Day", 2, "Delete Days"},
        {"Key", 2, "Delete Keys"},
        {"Toy", 2, "Delete Toys"},
        {"Guy", 0, "Delete Guys"},
        {"Play", 5, "Delete Plays"},
        // Only a lower-case final "y" changes, and only after a character.
        {"ENTRY", 2, "Delete ENTRYs"},
        {"y", 2, "Delete ys"},
        {"Y", 2, "Delete Ys"},
        // The character before must be one of the lower-case vowels to keep the "y".
        {"GAy", 2, "Delete GAies"},
    };
    for (const Case& k : cases) {
        // Nouns repeat in the table, so the trace needs the count too to tell which row failed.
        SCOPED_TRACE(std::string(k.noun) + " " + std::to_string(k.count));
        EXPECT_EQ(DatabaseStore::deleteActionName(QString::fromUtf8(k.noun), k.count), QString::fromUtf8(k.name));
    }
}

// ----- saving one record ------------------------------------------------------------------

TEST(SaveRecord, AddAppendsEditReplacesInPlace)
{
    // The braces matter: with TeamDatabase() in their place this line would declare a function
    // instead of a store.
    TestStore store(TeamDatabase{});
    Athlete first;
    first.lastName = QStringLiteral("Lee");
    Athlete second;
    second.lastName = QStringLiteral("Kim");
    // Set back on purpose, so that the check after the save proves an added record is stamped too.
    second.lastUpdated = longAgo();

    EXPECT_TRUE(edits::saveAthlete(store, first));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Athlete"));
    EXPECT_TRUE(edits::saveAthlete(store, second));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Athlete"));
    EXPECT_EQ(idsOf(store.db().athletes), (Ids{first.id, second.id}));
    EXPECT_GT(store.db().athletes[1].lastUpdated, longAgo());

    // The copy keeps the ID of the first athlete, and that alone makes the next save an edit. The
    // record must stay at index 0 rather than move behind the second athlete.
    Athlete edited = first;
    edited.lastName = QStringLiteral("Lee-Park");
    edited.lastUpdated = longAgo();
    EXPECT_TRUE(edits::saveAthlete(store, edited));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Athlete"));
    EXPECT_EQ(idsOf(store.db().athletes), (Ids{first.id, second.id}));
    EXPECT_EQ(store.db().athletes[0].lastName, QStringLiteral("Lee-Park"));
    EXPECT_GT(store.db().athletes[0].lastUpdated, longAgo());

    // One undo step per save: the edit goes, then the second athlete.
    store.undo();
    // The first undo brings back the old name only; the second athlete is still in the list until
    // the next undo.
    EXPECT_EQ(store.db().athletes[0].lastName, QStringLiteral("Lee"));
    store.undo();
    EXPECT_EQ(idsOf(store.db().athletes), (Ids{first.id}));
}

namespace {

// Saves a new record, a second one and the first again: the names are "Add",
// "Add", "Edit" followed by the noun, and the list holds the two records.
template <typename T, typename Save, typename List>
void checkSaveNames(const char* noun, Save save, List list)
{
    SCOPED_TRACE(noun);
    TestStore store(TeamDatabase{});
    QStringList names;
    // Each record gets its own ID when it is built. If the two shared one, the second save would
    // be named "Edit" and the list would hold a single record.
    const T a;
    const T b;
    save(store, a);
    // The name is optional. Falling back to an empty string makes a missing name fail the
    // comparison below instead of reading an empty optional.
    names << store.undoActionName().value_or(QString());
    save(store, b);
    names << store.undoActionName().value_or(QString());
    save(store, a);
    names << store.undoActionName().value_or(QString());
    const QString n = QString::fromUtf8(noun);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Add ") + n, QStringLiteral("Add ") + n, QStringLiteral("Edit ") + n}));
    EXPECT_EQ(idsOf(list(store.db())), (Ids{a.id, b.id}));
}

} // namespace

TEST(SaveRecord, EveryKindNamesItsNoun)
{
    // The record type is given explicitly, while the two lambda types are deduced. The noun is not
    // always the type's name: MeetEntry is shown as "Entry" and TimeStandardSet as "Time
    // Standard".
    checkSaveNames<Team>(
        "Team", [](DatabaseStore& s, const Team& r) { EXPECT_TRUE(edits::saveTeam(s, r)); }, [](const TeamDatabase& d) { return d.teams; });
    checkSaveNames<Meet>(
        "Meet", [](DatabaseStore& s, const Meet& r) { EXPECT_TRUE(edits::saveMeet(s, r)); }, [](const TeamDatabase& d) { return d.meets; });
    checkSaveNames<MeetEntry>(
        "Entry", [](DatabaseStore& s, const MeetEntry& r) { EXPECT_TRUE(edits::saveEntry(s, r)); },
        [](const TeamDatabase& d) { return d.entries; });
    checkSaveNames<TimeStandardSet>(
        "Time Standard", [](DatabaseStore& s, const TimeStandardSet& r) { EXPECT_TRUE(edits::saveStandardSet(s, r)); },
        [](const TeamDatabase& d) { return d.standards; });
    checkSaveNames<RecordSet>(
        "Record Set", [](DatabaseStore& s, const RecordSet& r) { EXPECT_TRUE(edits::saveRecordSet(s, r)); },
        [](const TeamDatabase& d) { return d.recordSets; });
    checkSaveNames<Facility>(
        "Facility", [](DatabaseStore& s, const Facility& r) { EXPECT_TRUE(edits::saveFacility(s, r)); },
        [](const TeamDatabase& d) { return d.facilities; });
}

TEST(SaveRecord, SavingAMeetReplacesTheStoredMeetWhole)
{
    Meet stored;
    stored.name = QStringLiteral("Dual");
    stored.notes = QStringLiteral("bring timers");
    stored.preEnteredAthleteIDs = {QUuid::createUuid()};
    TeamDatabase db;
    // The stored meet sits between two others, so a replacement that appends or hits the wrong
    // index shows up.
    db.meets = {Meet{}, stored, Meet{}};
    TestStore store(db);

    // Only the ID and the name are set. Notes and pre-entered athletes stay at their defaults, so
    // a save that merged fields would keep "bring timers" and fail the whole-record comparison.
    Meet fromPage;
    fromPage.id = stored.id;
    fromPage.name = QStringLiteral("Dual Meet");
    EXPECT_TRUE(edits::saveMeet(store, fromPage));

    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Meet"));
    // Stops the test here on a wrong size, since index 1 is read next.
    ASSERT_EQ(store.db().meets.size(), 3);
    EXPECT_EQ(store.db().meets[1], fromPage);
}

TEST(Upsert, OnlyTheFirstOfTwoRecordsWithTheSameIDIsReplaced)
{
    Team twin;
    // Copying a team copies its ID too, which gives the list two records that both match the
    // upsert.
    Team copy = twin;
    TeamDatabase db;
    db.teams = {twin, copy};
    Team changed = twin;
    changed.name = QStringLiteral("Changed");
    upsertTeam(db, changed);
    EXPECT_EQ(db.teams[0].name, QStringLiteral("Changed"));
    EXPECT_EQ(db.teams[1], copy);
}

// ----- removing by ID ---------------------------------------------------------------------

TEST(RemoveByID, RemovesTheIDsAndKeepsTheOrderOfTheRest)
{
    TeamDatabase db;
    for (int i = 0; i < 5; ++i) {
        JournalEntry j;
        db.journal.append(j);
    }
    // The IDs are taken from this copy because positions in the live list shift once records are
    // removed.
    const TeamDatabase before = db;
    // An ID that matches nothing is passed over and does not stop the other two from being
    // removed.
    removeJournalEntries(db, {before.journal[1].id, before.journal[3].id, QUuid::createUuid()});
    EXPECT_EQ(idsOf(db.journal), (Ids{before.journal[0].id, before.journal[2].id, before.journal[4].id}));

    removeJournalEntries(db, {});
    removeJournalEntries(db, {QUuid::createUuid()});
    EXPECT_EQ(db.journal.size(), 3);
}

TEST(RemoveByID, RemovingCodesLeavesTheTextsAthletesHold)
{
    // Athletes refer to a group by its text, not by the code's ID, so removing the code leaves
    // "SR" on the athlete.
    TeamDatabase db;
    Code group;
    group.type = CodeType::group;
    group.code = QStringLiteral("SR");
    Athlete a;
    a.groupCode = QStringLiteral("SR");
    db.codes = {group};
    db.athletes = {a};
    removeCodes(db, {group.id});
    EXPECT_TRUE(db.codes.isEmpty());
    EXPECT_EQ(db.athletes[0].groupCode, QStringLiteral("SR"));
}

TEST(RemoveByID, EmptySetStillRecordsTheStepWhenThePageRunsIt)
{
    TestStore store(TeamDatabase{});
    // The lambda removes nothing, yet mutate succeeds, records the step and marks the store dirty.
    // It does not compare the data before and after.
    EXPECT_TRUE(store.mutate(DatabaseStore::deleteActionName(QStringLiteral("Workout"), 0),
                 [](TeamDatabase& db) { removeWorkouts(db, {}); }));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Workouts"));
    EXPECT_TRUE(store.isDirty());
}

TEST(RemoveFacilities, ClearsTheLinksOfMeetsTeamsAndThePoolSetupAndNothingElse)
{
    Facility pool;
    Facility other;
    Meet meet;
    meet.facilityID = pool.id;
    // Text typed beside the link must survive: the location here, and the facility name and lane
    // count in the setup below.
    meet.location = QStringLiteral("North campus");
    Meet elsewhere;
    elsewhere.facilityID = other.id;
    Team team;
    team.facilityID = pool.id;
    FacilitySetup setup;
    setup.facilityID = pool.id;
    setup.facilityName = QStringLiteral("Aquatic Center");
    setup.totalLanes = 8;
    TeamDatabase db;
    db.facilities = {pool, other};
    db.meets = {meet, elsewhere};
    db.teams = {team};
    db.facilitySetup = setup;
    TestStore store(db);

    EXPECT_TRUE(edits::deleteFacilities(store, {pool.id}));

    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Facility"));
    EXPECT_EQ(idsOf(store.db().facilities), (Ids{other.id}));
    // The expected records are copies with just the link reset, so comparing them whole proves
    // that no other field was touched.
    Meet expectedMeet = meet;
    expectedMeet.facilityID.reset();
    Team expectedTeam = team;
    expectedTeam.facilityID.reset();
    FacilitySetup expectedSetup = setup;
    expectedSetup.facilityID.reset();
    EXPECT_EQ(store.db().meets, (QList<Meet>{expectedMeet, elsewhere}));
    EXPECT_EQ(store.db().teams, (QList<Team>{expectedTeam}));
    EXPECT_EQ(store.db().facilitySetup, expectedSetup);

    // Just one of these two IDs exists, yet the name is plural: it follows the number of IDs
    // passed in, not the number of facilities removed.
    EXPECT_TRUE(edits::deleteFacilities(store, {other.id, QUuid::createUuid()}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Facilities"));
    EXPECT_FALSE(store.db().meets[1].facilityID);

    // Without a pool setup there is nothing to clear and none is made.
    TeamDatabase bare;
    bare.facilities = {pool};
    removeFacilities(bare, {pool.id});
    EXPECT_FALSE(bare.facilitySetup);
}

// ----- changing in place ------------------------------------------------------------------

TEST(UpdateByID, ChangesOnlyTheNamedRecords)
{
    TeamDatabase db;
    db.entries = {MeetEntry{}, MeetEntry{}, MeetEntry{}};
    db.results = {SwimResult{}, SwimResult{}};
    QStringList order;
    // The IDs are given as third, then first, but the callback runs in list order, so the recorded
    // order is first, then third.
    updateEntries(db, {db.entries[2].id, db.entries[0].id}, [&](MeetEntry& e) {
        e.notes = QStringLiteral("changed");
        order << uuidText(e.id);
    });
    EXPECT_EQ(order, (QStringList{uuidText(db.entries[0].id), uuidText(db.entries[2].id)}));
    EXPECT_EQ(db.entries[1].notes, QString());
    updateResults(db, {db.results[1].id}, [](SwimResult& r) { r.isExhibition = true; });
    EXPECT_FALSE(db.results[0].isExhibition);
    EXPECT_TRUE(db.results[1].isExhibition);
}

// ----- reads ----------------------------------------------------------------------------------

TEST(CodeTables, SortedByCodeTextUpperCaseFirstStable)
{
    TeamDatabase db;
    const auto add = [&](CodeType type, const char* code, const char* description) {
        Code c;
        c.type = type;
        c.code = QString::fromUtf8(code);
        c.description = QString::fromUtf8(description);
        db.codes.append(c);
    };
    add(CodeType::group, "b", "1");
    add(CodeType::group, "B", "2");
    // Shares the text "A" with the group table. Without filtering by type, a third "A" would
    // appear in the values below.
    add(CodeType::schoolYear, "A", "other table");
    add(CodeType::group, "a", "3");
    add(CodeType::group, "A", "first A");
    add(CodeType::group, "A2", "4");
    add(CodeType::group, "A", "second A");
    TestStore store(db);

    // Comparison is by character code, so "B" comes before "a", and "A2" follows "A" as the longer
    // text.
    EXPECT_EQ(store.codeValues(CodeType::group),
              (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A2"), QStringLiteral("B"),
                           QStringLiteral("a"), QStringLiteral("b")}));
    const QList<Code> codes = store.codes(CodeType::group);
    // Both codes read "A", so only the descriptions can show that equal codes keep their stored
    // order.
    EXPECT_EQ(codes[0].description, QStringLiteral("first A"));
    EXPECT_EQ(codes[1].description, QStringLiteral("second A"));
    EXPECT_TRUE(store.codes(CodeType::meetDivision).isEmpty());
}

TEST(FavoriteFilters, TheDefaultIsTheFirstMarkedOne)
{
    TeamDatabase db;
    FavoriteFilter plain;
    FavoriteFilter first;
    first.isDefault = true;
    first.name = QStringLiteral("first");
    FavoriteFilter second = FavoriteFilter{};
    second.isDefault = true;
    db.favoriteFilters = {plain, first, second};
    EXPECT_EQ(TestStore(db).defaultFavoriteFilter(), first);
    db.favoriteFilters = {plain};
    // With no filter marked there is no default; the first in the list does not stand in for it.
    EXPECT_EQ(TestStore(db).defaultFavoriteFilter(), std::nullopt);
}
} // namespace record_operations_test
