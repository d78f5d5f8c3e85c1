#include "store/edits/database_operations.h"
#include "store_test_database.h"
#include "store_test_support.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test::records;

namespace {

using Ids = std::vector<QUuid>;

} // namespace

// ----- athletes -------------------------------------------------------------------------

TEST(RemoveAthletes, SettlesEveryReferenceToTheDeletedAthletes)
{
    CascadeDatabase c = makeCascadeDatabase();
    TeamDatabase& db = c.db;
    const TeamDatabase before = db;

    // ghost names no athlete but its references go all the same.
    removeAthletes(db, {c.ann, c.ghost});

    EXPECT_EQ(idsOf(db.athletes), (Ids{c.bo, c.cy}));

    // Individual results of ann and ghost go; relays stay with emptied legs.
    EXPECT_EQ(idsOf(db.results), (Ids{c.boSwim, c.sharksRelay, c.cySharksSwim, c.raysRelay, c.noAthleteSwim}));
    const SwimResult* sharksRelay = findByID(db.results, c.sharksRelay);
    ASSERT_NE(sharksRelay, nullptr);
    EXPECT_EQ(sharksRelay->relayLegs, (RelayLegs{std::nullopt, c.bo, std::nullopt, std::nullopt}));
    // Two names grew to four: ann's empty slot takes her name, ghost has none
    // to give, the untouched positions stay as they were.
    EXPECT_EQ(sharksRelay->relayLegNames,
              (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bo K."), QString(), QString()}));
    const SwimResult* raysRelay = findByID(db.results, c.raysRelay);
    ASSERT_NE(raysRelay, nullptr);
    EXPECT_EQ(raysRelay->relayLegs, (RelayLegs{c.cy, std::nullopt}));
    // A name that was there already stays.
    EXPECT_EQ(raysRelay->relayLegNames, (QStringList{QString(), QStringLiteral("Annie L.")}));

    // Entries: ann's individual entry goes; relay legs are emptied, without names.
    EXPECT_EQ(idsOf(db.entries), (Ids{c.sharksRelayEntry, c.boEntry, c.cySharksEntry, c.raysRelayEntry}));
    const MeetEntry* sharksRelayEntry = findByID(db.entries, c.sharksRelayEntry);
    ASSERT_NE(sharksRelayEntry, nullptr);
    EXPECT_EQ(sharksRelayEntry->relayLegs, (RelayLegs{c.bo, std::nullopt}));
    EXPECT_EQ(sharksRelayEntry->prelimRelayLegs, (RelayLegs{std::nullopt, std::nullopt}));
    EXPECT_EQ(findByID(db.entries, c.raysRelayEntry)->relayLegs, (RelayLegs{c.cy, std::nullopt, std::nullopt}));

    EXPECT_EQ(idsOf(db.attendance), (Ids{c.boRow}));
    ASSERT_EQ(db.attendanceSessions.size(), 2);
    ASSERT_EQ(db.attendanceSessions[0].records.size(), 1u);
    EXPECT_EQ(db.attendanceSessions[0].records[0].athleteID, c.bo);
    EXPECT_EQ(db.attendanceSessions[1], before.attendanceSessions[1]);

    EXPECT_EQ(findByID(db.practiceGroups, c.sharksGroup)->athleteIDs, (Ids{c.bo}));
    EXPECT_EQ(findByID(db.practiceGroups, c.openGroup)->athleteIDs, (Ids{c.cy}));
    EXPECT_EQ(findByID(db.practiceGroups, c.sharksGroup)->teamID, c.sharks);

    const RelayBestTime* sharksBest = findByID(db.relayBestTimes, c.sharksBest);
    EXPECT_EQ(sharksBest->legIDs, (RelayLegs{std::nullopt, c.bo, std::nullopt, std::nullopt}));
    EXPECT_EQ(sharksBest->legNames, QStringLiteral("Lee, Kim"));
    EXPECT_EQ(findByID(db.relayBestTimes, c.raysBest)->legIDs, (RelayLegs{c.cy, std::nullopt}));

    // Stopwatch swims stay: ann's loses athlete and result; the relay link and
    // the link to bo's swim are kept.
    ASSERT_EQ(db.pastSwims.size(), 3);
    EXPECT_EQ(db.pastSwims[0].athleteID, std::nullopt);
    EXPECT_EQ(db.pastSwims[0].savedResultID, std::nullopt);
    EXPECT_EQ(db.pastSwims[1], before.pastSwims[1]);
    EXPECT_EQ(db.pastSwims[2], before.pastSwims[2]);

    EXPECT_EQ(idsOf(db.journal), (Ids{c.annNote, c.cyNote}));
    EXPECT_EQ(db.journal[0].athleteID, std::nullopt);
    EXPECT_EQ(db.journal[1].athleteID, c.cy);

    const Meet* meet1 = findByID(db.meets, c.meet1);
    EXPECT_EQ(meet1->preEnteredAthleteIDs, (Ids{c.bo}));
    EXPECT_EQ(meet1->preEnteredSessions, (std::map<QString, std::vector<qint64>>{{uuidText(c.bo), {2}}}));
    EXPECT_EQ(meet1->scoring->teamIDs, (Ids{c.sharks, c.rays}));

    // Nothing else changed.
    EXPECT_EQ(db.teams, before.teams);
    EXPECT_EQ(db.coaches, before.coaches);
    EXPECT_EQ(db.practiceEntries, before.practiceEntries);
    EXPECT_EQ(db.seasonPlans, before.seasonPlans);
    EXPECT_EQ(db.facilities, before.facilities);
    EXPECT_EQ(db.favoriteFilters, before.favoriteFilters);
    EXPECT_EQ(db.facilitySetup, before.facilitySetup);
}

TEST(RemoveAthletes, EmptySetChangesNothing)
{
    CascadeDatabase c = makeCascadeDatabase();
    const QByteArray before = contentOf(c.db);
    removeAthletes(c.db, {});
    EXPECT_EQ(contentOf(c.db), before);
}

TEST(RemoveAthletes, LegNamesFollowThePreferredNameRule)
{
    struct Case {
        const char* preferred;
        const char* first;
        const char* last;
        const char* legName;
    };
    const Case cases[] = {
        {"", "Ann", "Lee", "Ann Lee"},
        {"Annie", "Ann", "Lee", "Annie Lee"},
        {"", "", "Lee", "Lee"},
        // One blank is not empty: it stands in for the first name and is trimmed.
        {" ", "Bo", "Kim", "Kim"},
        {"\tJo", "Jo", "Ray ", "Jo Ray"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legName);
        Athlete a;
        a.preferredName = QString::fromUtf8(k.preferred);
        a.firstName = QString::fromUtf8(k.first);
        a.lastName = QString::fromUtf8(k.last);
        EXPECT_EQ(deletedAthleteLegName(a), QString::fromUtf8(k.legName));
    }

    // The first of two records with the same id gives the name.
    TeamDatabase db;
    Athlete first;
    first.firstName = QStringLiteral("First");
    first.lastName = QStringLiteral("One");
    Athlete second = first;
    second.firstName = QStringLiteral("Second");
    SwimResult relay;
    relay.isRelay = true;
    relay.relayLegs = {first.id};
    db.athletes = {first, second};
    db.results = {relay};
    removeAthletes(db, {first.id});
    EXPECT_TRUE(db.athletes.isEmpty());
    EXPECT_EQ(db.results[0].relayLegNames, QStringList{QStringLiteral("First One")});
}

TEST(RemoveAthletes, LegsAreEmptiedInAnyResultThatHoldsThem)
{
    // A leg slot is emptied in any result that holds it, relay flag or not;
    // an individual result of the athlete is removed before that.
    TeamDatabase db;
    Athlete a;
    a.lastName = QStringLiteral("Lee");
    SwimResult odd; // not a relay, another athlete's, but carrying legs
    odd.athleteID = QUuid::createUuid();
    odd.relayLegs = {a.id};
    db.athletes = {a};
    db.results = {odd};
    removeAthletes(db, {a.id});
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results[0].relayLegs, (RelayLegs{std::nullopt}));
    EXPECT_EQ(db.results[0].relayLegNames, QStringList{QStringLiteral("Lee")});
}

// ----- teams ---------------------------------------------------------------------------

TEST(RemoveTeams, DeletesTheTeamsAthletesAndSettlesTheRest)
{
    CascadeDatabase c = makeCascadeDatabase();
    TeamDatabase& db = c.db;
    const TeamDatabase before = db;

    removeTeams(db, {c.sharks});

    // ann and bo had sharks as their primary team (bo despite his second
    // team); cy only as second team, which is cleared.
    EXPECT_EQ(idsOf(db.athletes), (Ids{c.cy}));
    EXPECT_EQ(db.athletes[0].teamID, c.rays);
    EXPECT_EQ(db.athletes[0].team2ID, std::nullopt);
    EXPECT_EQ(idsOf(db.teams), (Ids{c.rays}));
    EXPECT_EQ(idsOf(db.coaches), (Ids{c.raysCoach}));

    // Results: individual swims of ann and bo went with them, the sharks relay
    // went with its team; cy's swim moves to cy's primary team; the swim
    // without an athlete loses its team. ghost's swim was never the team's.
    EXPECT_EQ(idsOf(db.results), (Ids{c.cySharksSwim, c.raysRelay, c.noAthleteSwim, c.ghostSwim}));
    EXPECT_EQ(findByID(db.results, c.cySharksSwim)->teamID, c.rays);
    EXPECT_EQ(findByID(db.results, c.noAthleteSwim)->teamID, std::nullopt);
    // The rays relay loses ann's leg through the athlete delete.
    EXPECT_EQ(findByID(db.results, c.raysRelay)->relayLegs, (RelayLegs{c.cy, std::nullopt}));

    EXPECT_EQ(idsOf(db.entries), (Ids{c.cySharksEntry, c.raysRelayEntry}));
    EXPECT_EQ(findByID(db.entries, c.cySharksEntry)->teamID, c.rays);

    EXPECT_EQ(idsOf(db.attendanceSessions), (Ids{c.raysSession}));
    EXPECT_TRUE(db.attendance.isEmpty());
    EXPECT_EQ(idsOf(db.relayBestTimes), (Ids{c.raysBest}));
    EXPECT_EQ(idsOf(db.practiceEntries), (Ids{c.raysPractice}));
    EXPECT_EQ(idsOf(db.seasonPlans), (Ids{c.raysPlan}));

    // Practice groups stay, without the team.
    EXPECT_EQ(idsOf(db.practiceGroups), (Ids{c.sharksGroup, c.openGroup}));
    EXPECT_EQ(findByID(db.practiceGroups, c.sharksGroup)->teamID, std::nullopt);
    EXPECT_TRUE(findByID(db.practiceGroups, c.sharksGroup)->athleteIDs.empty());

    const Meet* meet1 = findByID(db.meets, c.meet1);
    EXPECT_EQ(meet1->scoring->teamIDs, (Ids{c.rays}));
    // ghost's pre-entry is not the team's and stays.
    EXPECT_EQ(meet1->preEnteredAthleteIDs, (Ids{c.ghost}));

    // A favourite filter keeps the deleted team.
    EXPECT_EQ(db.favoriteFilters, before.favoriteFilters);
    EXPECT_EQ(db.facilities, before.facilities);
    EXPECT_EQ(db.facilitySetup, before.facilitySetup);
    EXPECT_EQ(db.journal[1], before.journal[1]);
}

TEST(RemoveTeams, EmptySetChangesNothing)
{
    CascadeDatabase c = makeCascadeDatabase();
    const QByteArray before = contentOf(c.db);
    removeTeams(c.db, {});
    EXPECT_EQ(contentOf(c.db), before);
}

TEST(RemoveTeams, ResultMovesToThePrimaryTeamOfTheLaterOfTwoRecordsWithTheSameID)
{
    TeamDatabase db;
    Team gone;
    Team first;
    Team second;
    Athlete early;
    early.teamID = first.id;
    Athlete late = early;
    late.teamID = second.id;
    SwimResult swim;
    swim.athleteID = early.id;
    swim.teamID = gone.id;
    db.teams = {gone, first, second};
    db.athletes = {early, late};
    db.results = {swim};
    removeTeams(db, {gone.id});
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results[0].teamID, second.id);
}

// ----- meets and swims ---------------------------------------------------------------------

TEST(RemoveMeets, RemovesEntriesAndResultsAndUnlinksTheirStopwatchSwims)
{
    CascadeDatabase c = makeCascadeDatabase();
    TeamDatabase& db = c.db;
    const TeamDatabase before = db;

    removeMeets(db, {c.meet1});

    EXPECT_EQ(idsOf(db.meets), (Ids{c.meet2}));
    EXPECT_EQ(idsOf(db.entries), (Ids{c.boEntry, c.cySharksEntry, c.raysRelayEntry}));
    EXPECT_EQ(idsOf(db.results), (Ids{c.cySharksSwim, c.raysRelay, c.noAthleteSwim, c.ghostSwim}));
    // All three stopwatch swims pointed at results of meet 1; they stay,
    // with their athletes, but without the link.
    ASSERT_EQ(db.pastSwims.size(), 3);
    for (qsizetype i = 0; i < db.pastSwims.size(); ++i) {
        StopwatchSwim expected = before.pastSwims[i];
        expected.savedResultID.reset();
        EXPECT_EQ(db.pastSwims[i], expected);
    }
    EXPECT_EQ(db.athletes, before.athletes);
}

TEST(RemoveMeets, AnIDThatNamesNoMeetStillRemovesItsEntriesAndResults)
{
    TeamDatabase db;
    const QUuid lostMeet = QUuid::createUuid();
    MeetEntry entry;
    entry.meetID = lostMeet;
    SwimResult kept;
    kept.meetID = QUuid::createUuid();
    SwimResult swim;
    swim.meetID = lostMeet;
    StopwatchSwim watch;
    watch.savedResultID = swim.id;
    StopwatchSwim other;
    other.savedResultID = kept.id;
    db.entries = {entry};
    db.results = {kept, swim};
    db.pastSwims = {watch, other};
    removeMeets(db, {lostMeet});
    EXPECT_TRUE(db.entries.isEmpty());
    EXPECT_EQ(idsOf(db.results), (Ids{kept.id}));
    EXPECT_EQ(db.pastSwims[0].savedResultID, std::nullopt);
    EXPECT_EQ(db.pastSwims[1].savedResultID, kept.id);
}

TEST(RemoveResults, RemovesTheSwimAndClearsLinksEvenToIDsThatNameNoResult)
{
    CascadeDatabase c = makeCascadeDatabase();
    TeamDatabase& db = c.db;
    const QUuid vanished = QUuid::createUuid();
    db.pastSwims[2].savedResultID = vanished;

    removeResults(db, {c.annSwim, vanished});

    EXPECT_EQ(idsOf(db.results),
              (Ids{c.boSwim, c.sharksRelay, c.cySharksSwim, c.raysRelay, c.noAthleteSwim, c.ghostSwim}));
    EXPECT_EQ(db.pastSwims[0].savedResultID, std::nullopt);
    EXPECT_EQ(db.pastSwims[0].athleteID, c.ann);
    EXPECT_EQ(db.pastSwims[1].savedResultID, c.sharksRelay);
    EXPECT_EQ(db.pastSwims[2].savedResultID, std::nullopt);
}

TEST(RemoveMeetsAndResults, EmptySetsChangeNothing)
{
    CascadeDatabase c = makeCascadeDatabase();
    const QByteArray before = contentOf(c.db);
    removeMeets(c.db, {});
    removeResults(c.db, {});
    unlinkStopwatchSwims(c.db, {});
    EXPECT_EQ(contentOf(c.db), before);
}

// ----- through the store ----------------------------------------------------------------------

TEST(CascadingDeletesInTheStore, OneUndoGivesBackExactlyWhatWasThere)
{
    struct Case {
        const char* name;
        std::function<void(DatabaseStore&, const CascadeDatabase&)> run;
    };
    const Case cases[] = {
        {"athletes",
         [](DatabaseStore& s, const CascadeDatabase& c) {
             EXPECT_TRUE(
                 edits::deleteAthletes(s, DatabaseStore::deleteActionName(QStringLiteral("Athlete"), 2), {c.ann, c.bo}));
         }},
        {"team",
         [](DatabaseStore& s, const CascadeDatabase& c) {
             EXPECT_TRUE(edits::deleteTeams(s, DatabaseStore::deleteActionName(QStringLiteral("Team"), 1), {c.sharks}));
         }},
        {"meets",
         [](DatabaseStore& s, const CascadeDatabase& c) {
             EXPECT_TRUE(edits::deleteMeets(s, DatabaseStore::deleteActionName(QStringLiteral("Meet"), 2), {c.meet1, c.meet2}));
         }},
        {"swims",
         [](DatabaseStore& s, const CascadeDatabase& c) {
             EXPECT_TRUE(edits::deleteResults(s, DatabaseStore::deleteActionName(QStringLiteral("Swim"), 1), {c.annSwim}));
         }},
    };
    const char* expectedNames[] = {"Delete Athletes", "Delete Team", "Delete Meets", "Delete Swim"};
    int i = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CascadeDatabase c = makeCascadeDatabase();
        TestStore store(c.db);
        const QByteArray before = contentOf(store.db());

        k.run(store, c);
        EXPECT_EQ(store.undoActionName(), QString::fromLatin1(expectedNames[i++]));
        EXPECT_EQ(store.undoStack().size(), 1);
        const QByteArray after = contentOf(store.db());
        EXPECT_NE(after, before);

        store.undo();
        EXPECT_EQ(contentOf(store.db()), before);
        store.redo();
        EXPECT_EQ(contentOf(store.db()), after);
    }
}
