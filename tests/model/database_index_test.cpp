// The lookup index: records by id (later duplicates win), results and entries
// grouped in database order, and the name and team lookups; an index brought
// up to date after edits holds what a new index would.

#include "model/database_index.h"
#include "model/index_checks.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace qvl {

namespace database_index_test {

// A club of a few hundred athletes, so that the athletes, results and
// entries each fill more than one chunk of their lists: results stored meet
// by meet, as imports store them, relays among them.
TeamDatabase club()
{
    // The fixed positions used by the edits below rest on this layout. Result k of meet m stands
    // at m * 100 + k, which makes 1200 results, and entry k of meet m at m * 60 + k, which makes
    // 720 entries. Changing a count here moves the records that those edits mean to hit.
    TeamDatabase db;
    for (int t = 0; t < 3; ++t) {
        Team team;
        team.code = QStringLiteral("T%1").arg(t);
        db.teams.append(team);
    }
    for (int a = 0; a < 300; ++a) {
        Athlete athlete;
        athlete.lastName = QStringLiteral("Swimmer %1").arg(a);
        athlete.firstName = QStringLiteral("A");
        athlete.teamID = db.teams.at(a % 3).id;
        db.athletes.append(athlete);
    }
    for (int m = 0; m < 12; ++m) {
        Meet meet;
        meet.name = QStringLiteral("Meet %1").arg(m);
        for (int e = 0; e < 4; ++e) {
            MeetEvent event;
            event.distance = 50 * (e + 1);
            meet.events.push_back(event);
        }
        db.meets.append(meet);
    }
    // A fixed seed gives the same draws in each run, so a failing edit fails again on the same
    // positions.
    std::mt19937 random(7);
    for (int m = 0; m < 12; ++m) {
        const Meet& meet = db.meets.at(m);
        for (int k = 0; k < 100; ++k) {
            SwimResult r;
            r.meetID = meet.id;
            // Every tenth result has no athlete and so belongs to a meet's group but to no
            // athlete's. Position 609 is one of them (609 % 10 is 9), which the edit that gives a
            // relay's result an athlete relies on.
            if (k % 10 != 9)
                r.athleteID = db.athletes.at(qsizetype(random() % 300)).id;
            r.eventID = meet.events.at(k % 4).id;
            r.time = 30.0 + k;
            db.results.append(r);
        }
        for (int k = 0; k < 60; ++k) {
            MeetEntry e;
            e.meetID = meet.id;
            e.athleteID = db.athletes.at(qsizetype(random() % 300)).id;
            e.eventID = meet.events.at(k % 4).id;
            db.entries.append(e);
        }
    }
    return db;
}

SwimResult resultAt(const TeamDatabase& db, const QUuid& meetID, std::optional<QUuid> athleteID)
{
    // Passing no athlete makes a result that is grouped by meet only. The event is left unset, as
    // the groups are formed by meet and athlete.
    SwimResult r;
    r.meetID = meetID;
    r.athleteID = athleteID;
    r.time = 99.0;
    return r;
}

// The edits a coach makes, and the bulk changes that follow other paths.
struct Edit {
    const char* name;
    // Changes the database in place. The callers hand it a copy, so the state before the edit
    // stays available for comparison or undo.
    std::function<void(TeamDatabase&)> apply;
};

std::vector<Edit> edits()
{
    using DB = TeamDatabase;
    // Some tests run these edits one after another on a single database, so the order matters:
    // each edit finds what the ones before it left. The positions named in the comments below are
    // those of a fresh club.
    return {
        {"a result's time", [](DB& db) { db.results[600].time += 1; }},
        {"a result given to another athlete", [](DB& db) { db.results[600].athleteID = db.athletes.at(5).id; }},
        {"a result moved to another meet", [](DB& db) { db.results[600].meetID = db.meets.at(0).id; }},
        {"a result made a relay's", [](DB& db) { db.results[600].athleteID.reset(); }},
        {"a relay's result given an athlete", [](DB& db) { db.results[609].athleteID = db.athletes.at(7).id; }},
        {"the first and the last result written", [](DB& db) {
             // The two ends of the list, where a search for the changed range has nothing
             // unchanged before or after it.
             db.results[0].time += 1;
             db.results[db.results.size() - 1].time += 1;
         }},
        {"results written far apart", [](DB& db) {
             // Hits positions 3, 214, 425, 636, 847 and 1058, so the changes fall into several
             // meets with long unchanged stretches between them.
             for (qsizetype i = 3; i < db.results.size(); i += 211)
                 db.results[i].time += 1;
         }},
        {"a result added", [](DB& db) { db.results.append(resultAt(db, db.meets.last().id, db.athletes.at(1).id)); }},
        {"a result added to a meet stored earlier", [](DB& db) {
             // Meet 2 has its results at 200 to 299, yet the new one goes to the end of the list.
             // In the meet's group it must therefore come last.
             db.results.append(resultAt(db, db.meets.at(2).id, db.athletes.at(1).id));
         }},
        {"a result inserted amid its meet's", [](DB& db) {
             // Position 450 lies within meet 4's results, 400 to 499. The new result belongs in
             // the middle of the group, so adding it at the group's end would break the database
             // order.
             db.results.insert(450, resultAt(db, db.meets.at(4).id, db.athletes.at(2).id));
         }},
        {"two results inserted together amid their meet's", [](DB& db) {
             db.results.insert(430, resultAt(db, db.meets.at(4).id, db.athletes.at(3).id));
             // The second goes in right behind the first, giving two new neighbours in the same
             // meet's group and the same athlete's group.
             db.results.insert(431, resultAt(db, db.meets.at(4).id, db.athletes.at(3).id));
         }},
        {"a result removed", [](DB& db) { db.results.removeAt(700); }},
        {"the first result removed", [](DB& db) { db.results.removeFirst(); }},
        {"the last result removed", [](DB& db) { db.results.removeLast(); }},
        {"results removed far apart", [](DB& db) {
             // Walks from the back, so that a removal does not shift the positions still to be
             // visited: 1195, then 1098, and so on down.
             for (qsizetype i = db.results.size() - 5; i >= 0; i -= 97)
                 db.results.removeAt(i);
         }},
        {"a meet's results removed", [](DB& db) {
             const QUuid meetID = db.meets.at(5).id;
             db.results.removeIf([&](const SwimResult& r) { return r.meetID == meetID; });
         }},
        {"two meets' results removed", [](DB& db) {
             // The two meets are not neighbours, so the removal leaves two separate gaps, at 200
             // to 299 and at 800 to 899.
             const QUuid a = db.meets.at(2).id;
             const QUuid b = db.meets.at(8).id;
             db.results.removeIf([&](const SwimResult& r) { return r.meetID == a || r.meetID == b; });
         }},
        {"one result removed and one added", [](DB& db) {
             // The list ends up as long as it was, so an update cannot tell from the length that
             // anything changed.
             db.results.removeAt(100);
             db.results.append(resultAt(db, db.meets.at(0).id, db.athletes.at(0).id));
         }},
        {"two results change places", [](DB& db) { db.results.swapItemsAt(120, db.results.size() - 100); }},
        {"a result moved up the list", [](DB& db) { db.results.move(db.results.size() - 150, 10); }},
        {"every result written", [](DB& db) {
             // Going through the list by non-const reference writes each record, so no result
             // keeps its old value.
             for (SwimResult& r : db.results)
                 r.time += 0.5;
         }},
        {"the results sorted by time", [](DB& db) {
             // Times are 30 + k within each meet, so sorting interleaves the twelve meets. The
             // stable sort leaves results with equal times in their stored order, which keeps the
             // outcome the same on each run.
             QList<SwimResult> sorted = db.results.toList();
             std::stable_sort(sorted.begin(), sorted.end(),
                              [](const SwimResult& a, const SwimResult& b) { return a.time < b.time; });
             db.results = sorted;
         }},
        {"a result held twice", [](DB& db) { db.results.appendShared(db.results, 5); }},
        {"the lists copied into storage of their own", [](DB& db) {
             // The values do not change, only where they are stored. The index must still equal a
             // new one, although the records can no longer be recognised by their place in memory.
             db.results.detach();
             db.athletes.detach();
             db.entries.detach();
             db.meets.detach();
         }},
        {"an athlete's name", [](DB& db) { db.athletes[150].lastName = QStringLiteral("Renamed"); }},
        {"an athlete's team", [](DB& db) { db.athletes[150].teamID = db.teams.at(2).id; }},
        {"an athlete with results removed", [](DB& db) {
             // The id is copied out first, because the record it comes from is removed on the next
             // line while the two removals after it still need the id.
             const QUuid gone = db.athletes.at(42).id;
             db.athletes.removeAt(42);
             db.results.removeIf([&](const SwimResult& r) { return r.athleteID == gone; });
             db.entries.removeIf([&](const MeetEntry& e) { return e.athleteID == gone; });
         }},
        {"an athlete added", [](DB& db) {
             // This athlete has no results or entries, so the athlete table gains a record while
             // no group changes.
             Athlete a;
             a.lastName = QStringLiteral("New");
             db.athletes.append(a);
         }},
        {"an athlete added first", [](DB& db) {
             Athlete a;
             a.lastName = QStringLiteral("First");
             db.athletes.prepend(a);
         }},
        {"an athlete added under another's id", [](DB& db) {
             // The copy keeps the id of athlete 10 and stands after it, so a lookup by that id
             // must now find Twin.
             Athlete twin = db.athletes.at(10);
             twin.lastName = QStringLiteral("Twin");
             db.athletes.append(twin);
         }},
        {"an athlete added first under another's id", [](DB& db) {
             // Here the copy stands ahead of the athlete whose id it shares. The later record
             // wins, so the lookup must go on finding the original and not Twin.
             Athlete twin = db.athletes.at(200);
             twin.lastName = QStringLiteral("Twin");
             db.athletes.prepend(twin);
         }},
        {"a meet added", [](DB& db) {
             Meet meet;
             meet.name = QStringLiteral("New Meet");
             meet.events.push_back(MeetEvent());
             db.meets.append(meet);
         }},
        {"a meet's name", [](DB& db) { db.meets[3].name = QStringLiteral("Renamed"); }},
        {"a meet's event added and one removed", [](DB& db) {
             // One event in and one out leaves the number of events as it was. The index must
             // still drop the id of the removed event and learn that of the new one.
             db.meets[3].events.push_back(MeetEvent());
             db.meets[3].events.erase(db.meets[3].events.begin());
         }},
        {"a meet added with an event id another meet has", [](DB& db) {
             Meet meet;
             // The copied event keeps its id but belongs to a later meet, so looking up that id
             // must now give the distance 1500.
             MeetEvent event = db.meets.at(0).events.at(0);
             event.distance = 1500;
             meet.events.push_back(event);
             db.meets.append(meet);
         }},
        {"a meet added first with an event id another meet has", [](DB& db) {
             Meet meet;
             // The new meet goes to the front, so the event of the meet behind it remains the
             // later one and wins. The 800 must not show up under this id.
             MeetEvent event = db.meets.at(4).events.at(1);
             event.distance = 800;
             meet.events.push_back(event);
             db.meets.prepend(meet);
         }},
        {"a meet removed with its results and entries", [](DB& db) {
             const QUuid gone = db.meets.at(6).id;
             db.meets.removeAt(6);
             // Removes the records that name the meet as well, so the groups under its id lose
             // their last member and their keys have to go.
             db.results.removeIf([&](const SwimResult& r) { return r.meetID == gone; });
             db.entries.removeIf([&](const MeetEntry& e) { return e.meetID == gone; });
         }},
        {"an entry scratched", [](DB& db) { db.entries[333].isScratched = true; }},
        {"an entry added", [](DB& db) {
             MeetEntry e;
             e.meetID = db.meets.last().id;
             db.entries.append(e);
         }},
        {"an entry inserted ahead of its meet's", [](DB& db) {
             MeetEntry e;
             // Entries of meet 9 stand at 540 to 599. Inserted at 3, this one must become the
             // first in that meet's group, although it lies among meet 0's entries.
             e.meetID = db.meets.at(9).id;
             db.entries.insert(3, e);
         }},
        {"an entry for a meet without entries", [](DB& db) {
             MeetEntry e;
             // No meet in the database has this id. The entry is still grouped under it, which
             // gives the entries a key that the meet table lacks.
             e.meetID = QUuid::createUuid();
             db.entries.insert(200, e);
         }},
        {"a team added and one renamed", [](DB& db) {
             Team team;
             team.code = QStringLiteral("NEW");
             db.teams.append(team);
             // The append comes first and the write second, so a single update has to bring in
             // both an added and a changed team.
             db.teams[0].code = QStringLiteral("OLD");
         }},
        {"a team renamed", [](DB& db) { db.teams[1].name = QStringLiteral("Renamed"); }},
        {"a team removed", [](DB& db) { db.teams.removeAt(1); }},
        {"a team added first", [](DB& db) {
             Team team;
             team.code = QStringLiteral("FST");
             db.teams.prepend(team);
         }},
        {"a team added under another's id", [](DB& db) {
             // The twin shares the first team's id and stands after it, so code lookups by that id
             // must switch to TWN.
             Team twin = db.teams.at(0);
             twin.code = QStringLiteral("TWN");
             db.teams.append(twin);
         }},
        {"a team given another's id", [](DB& db) { db.teams[2].id = db.teams.at(0).id; }},
        {"two teams change places", [](DB& db) { db.teams.swapItemsAt(0, 2); }},
        {"everything emptied", [](DB& db) { db = TeamDatabase(); }},
        {"another database read in its place", [](DB& db) {
             // Replaces every list at once. It follows the edit that empties the database and
             // needs nothing from it, whereas the earlier edits use fixed positions that an empty
             // database does not have.
             TeamDatabase other = club();
             db = other;
         }},
    };
}

// The reference keys an index keeps, against keys made anew from the
// database; an index that dropped them has nothing to compare.
::testing::AssertionResult keysOf(const DatabaseIndex& index, const TeamDatabase& db)
{
    // A null pointer means that the index holds no keys at present, which passes here. A test that
    // needs the keys to be present has to check the pointer itself.
    const AthleteReferenceKeys* kept = index.keptReferenceKeys();
    if (!kept)
        return ::testing::AssertionSuccess() << "none kept";
    // Compares the whole set of keys, built from five lists. The attendance sessions are covered
    // only by this comparison, as the position checks below look at athletes, results and entries.
    if (!(*kept == AthleteReferenceKeys::of(db.athletes, db.meets, db.results, db.entries, db.attendanceSessions)))
        return ::testing::AssertionFailure() << "the kept reference keys are not those of the database";
    // The places a delete asks for are those of the records naming the
    // athlete, found here by reading every record.
    const auto where = [](const auto& list, auto names, const QUuid& id) {
        // Gives the positions in rising order and lists a record once even if it names the athlete
        // several times. The comparisons below are between whole vectors, so positionsOf has to
        // keep to the same order without repeats.
        std::vector<qsizetype> at;
        std::vector<QUuid> found;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The buffer serves all records, so it is emptied first; ids left from the record
            // before must not count for this one.
            found.clear();
            names(list.at(i), found);
            if (std::find(found.cbegin(), found.cend(), id) != found.cend())
                at.push_back(i);
        }
        return at;
    };
    // Reading the full lists for each athlete would be slow, so every 37th is sampled: 0, 37 and
    // so on up to 296, nine of the 300 in a fresh club.
    for (qsizetype a = 0; a < db.athletes.size(); a += 37) {
        const QUuid id = db.athletes.at(a).id;
        if (kept->athletes.positionsOf(db.athletes, {id}) != where(db.athletes, &AthleteReferenceKeys::athleteNames, id))
            return ::testing::AssertionFailure() << "athlete " << a << "'s own record is misplaced";
        if (kept->results.positionsOf(db.results, {id}) != where(db.results, &AthleteReferenceKeys::resultNames, id))
            return ::testing::AssertionFailure() << "athlete " << a << "'s results are misplaced";
        if (kept->entries.positionsOf(db.entries, {id}) != where(db.entries, &AthleteReferenceKeys::entryNames, id))
            return ::testing::AssertionFailure() << "athlete " << a << "'s entries are misplaced";
    }
    return ::testing::AssertionSuccess();
}

} // namespace database_index_test

namespace {

TEST(DatabaseIndex, EmptyDatabaseAnswersNothing)
{
    const DatabaseIndex index{TeamDatabase{}};
    EXPECT_TRUE(index.athletes.isEmpty() && index.teams.isEmpty() && index.meets.isEmpty()
                && index.resultsByAthlete.isEmpty() && index.resultsByMeet.isEmpty()
                && index.entriesByMeet.isEmpty() && index.events.isEmpty());
    // An id that nothing in the database has. Pointer lookups answer it with null, while the text
    // lookups give a dash for a name and an empty string for a code, just as they do when no id is
    // passed at all.
    const QUuid someID = QUuid::createUuid();
    EXPECT_EQ(index.athlete(someID), nullptr);
    EXPECT_EQ(index.team(std::nullopt), nullptr);
    EXPECT_EQ(index.meet(someID), nullptr);
    EXPECT_EQ(index.athleteName(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(index.athleteName(someID), QStringLiteral("\u2014"));
    EXPECT_EQ(index.teamCode(std::nullopt), QString());
    EXPECT_EQ(index.teamCode(someID), QString());
    EXPECT_TRUE(index.resultsByMeet.value(someID).isEmpty());
}

TEST(DatabaseIndex, EdgeCases)
{
    TeamDatabase db;
    const QUuid sharedAthleteID = QUuid::createUuid();
    Athlete earlier;
    earlier.id = sharedAthleteID;
    earlier.lastName = QStringLiteral("Earlier");
    earlier.firstName = QStringLiteral("Eve");
    // Copying the earlier athlete carries the id along, which is what makes the two records
    // duplicates.
    Athlete later = earlier;
    later.lastName = QStringLiteral("Later");
    db.athletes = {earlier, later};

    Team team;
    team.code = QStringLiteral("SWIM");
    db.teams = {team};

    const QUuid sharedEventID = QUuid::createUuid();
    Meet first;
    MeetEvent firstEvent;
    firstEvent.id = sharedEventID;
    firstEvent.distance = 50;
    first.events = {firstEvent};
    Meet second;
    // Same id as the first meet's event; the distances 50 and 200 tell which of the two the index
    // kept.
    MeetEvent secondEvent = firstEvent;
    secondEvent.distance = 200;
    second.events = {secondEvent};
    db.meets = {first, second};

    // No meet gets this id, so a result that carries it stands for one whose meet is gone.
    const QUuid deletedMeetID = QUuid::createUuid();
    auto result = [&](std::optional<QUuid> athleteID, QUuid meetID, double time) {
        SwimResult r;
        r.athleteID = athleteID;
        r.meetID = meetID;
        r.time = time;
        return r;
    };
    // Stored out of date order on purpose: the groups keep the stored order.
    const SwimResult a1 = result(sharedAthleteID, second.id, 30.0);
    const SwimResult relay = result(std::nullopt, first.id, 120.0);
    const SwimResult a2 = result(sharedAthleteID, first.id, 31.0);
    const SwimResult orphan = result(sharedAthleteID, deletedMeetID, 32.0);
    db.results = {a1, relay, a2, orphan};
    MeetEntry e1;
    e1.meetID = second.id;
    e1.isScratched = true;
    MeetEntry e2;
    e2.meetID = second.id;
    db.entries = {e1, e2};

    const DatabaseIndex index(db);
    struct Case {
        const char* name;
        bool holds;
    };
    // The lookups are carried out while this table is being built. The loop below only reports the
    // stored answers, so a failure names the rule that was broken.
    const std::vector<Case> cases{
        {"a duplicate athlete id keeps the later athlete", index.athlete(sharedAthleteID)->lastName == "Later"},
        {"one event id in two meets keeps the later meet's", index.events.value(sharedEventID).distance == 200},
        {"athlete groups in database order", index.resultsByAthlete.value(sharedAthleteID)
                                                 == QList<SwimResult>{a1, a2, orphan}},
        {"an athlete-less result only by meet", index.resultsByMeet.value(first.id) == QList<SwimResult>{relay, a2}
                                                    && index.resultsByAthlete.size() == 1},
        {"a deleted meet's results stay grouped", index.resultsByMeet.value(deletedMeetID)
                                                      == QList<SwimResult>{orphan}},
        {"a deleted meet is not found", index.meet(deletedMeetID) == nullptr},
        {"scratched entries are indexed too", index.entriesByMeet.value(second.id) == QList<MeetEntry>{e1, e2}},
        {"display name", index.athleteName(sharedAthleteID) == QStringLiteral("Later, Eve")},
        {"team code", index.teamCode(team.id) == QStringLiteral("SWIM")},
        {"no key for an empty group", !index.entriesByMeet.contains(first.id)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.holds);
    }

    // The index holds copies.
    db.athletes.clear();
    // Looks the athlete up after the database's list has been emptied, so the answer can only come
    // from what the index holds itself.
    EXPECT_NE(index.athlete(sharedAthleteID), nullptr);
}

// A database large enough that its tables are made side by side: the same
// tables as made one after another (an empty index brought up to it builds
// each table alone), with the repeats and strays a table can hold, and an
// index whose later updates still work from the lists it was made of.
TEST(DatabaseIndex, ALargeDatabaseIsIndexedSideBySideAsOneTableAfterAnother)
{
    TeamDatabase db = database_index_test::club();
    const QUuid strayMeetID = QUuid::createUuid();
    std::mt19937 random(11);
    // A round adds one result and sometimes an entry too, so the total grows from 1920 to 24000 or
    // 24001.
    while (db.results.size() + db.entries.size() < 24000) {
        const Meet& meet = db.meets.at(qsizetype(random() % quint64(db.meets.size())));
        SwimResult r;
        // About one result in fifty goes to the stray meet id, so the large build also meets a
        // group whose meet does not exist.
        r.meetID = random() % 50 == 0 ? strayMeetID : meet.id;
        if (random() % 7 != 0)
            r.athleteID = db.athletes.at(qsizetype(random() % 300)).id;
        r.eventID = meet.events.at(qsizetype(random() % meet.events.size())).id;
        r.time = 20.0 + double(random() % 1000);
        db.results.append(r);
        if (random() % 3 == 0) {
            MeetEntry e;
            e.meetID = meet.id;
            // Takes over the result's athlete, which is unset about once in seven, so there are
            // entries without an athlete too.
            e.athleteID = r.athleteID;
            db.entries.append(e);
        }
    }
    // An athlete and an event given twice: the later one wins in both builds.
    Athlete twin = db.athletes.at(4);
    twin.lastName = QStringLiteral("Twin");
    db.athletes.append(twin);
    Meet echo;
    echo.name = QStringLiteral("Echo");
    MeetEvent repeated = db.meets.at(2).events.front();
    repeated.distance = 1500;
    echo.events.push_back(repeated);
    db.meets.append(echo);

    // The constructor gets the complete database at once, while the second index starts empty and
    // is brought up to it by update. Both ways must give equal tables.
    const DatabaseIndex sideBySide(db);
    DatabaseIndex oneAfterAnother;
    oneAfterAnother.update(db);
    EXPECT_TRUE(test::sameIndex(sideBySide, oneAfterAnother));
    ASSERT_NE(sideBySide.athlete(twin.id), nullptr);
    EXPECT_EQ(sideBySide.athlete(twin.id)->lastName, QStringLiteral("Twin"));
    EXPECT_EQ(sideBySide.events.value(repeated.id).distance, 1500);
    // The expected size is counted directly from the list, so this check does not depend on either
    // index being right.
    EXPECT_EQ(sideBySide.resultsByMeet.value(strayMeetID).size(),
              std::count_if(db.results.cbegin(), db.results.cend(),
                            [&](const SwimResult& r) { return r.meetID == strayMeetID; }));

    // Updates of an index made side by side, edit after edit.
    DatabaseIndex index = sideBySide;
    // Called for its effect: it makes the index hold the reference keys, so that keysOf has
    // something to compare after each update.
    index.athleteReferenceKeys(db);
    for (const database_index_test::Edit& edit : database_index_test::edits()) {
        TeamDatabase next = db;
        edit.apply(next);
        db = next;
        index.update(db);
        // Stops at the first mismatch. The index is carried from edit to edit, so one wrong state
        // would make the later messages misleading.
        ASSERT_TRUE(test::sameIndex(index, DatabaseIndex(db))) << "after " << edit.name;
        ASSERT_TRUE(database_index_test::keysOf(index, db)) << "after " << edit.name;
    }
}

TEST(DatabaseIndex, TeamMembership)
{
    const QUuid team = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    Athlete a;
    // The athlete is in one team through the first field and in another through the second; either
    // is enough. No team at all as the question matches everyone, including an athlete without a
    // team.
    a.teamID = other;
    a.team2ID = team;
    EXPECT_TRUE(isOnTeam(a, team)) << "through the second team";
    EXPECT_TRUE(isOnTeam(a, other));
    EXPECT_TRUE(isOnTeam(a, std::nullopt));
    EXPECT_FALSE(isOnTeam(a, QUuid::createUuid()));
    a.team2ID.reset();
    // The second field is empty at this point, so the search has to go on past the gap to reach
    // the third.
    a.team3ID = team;
    EXPECT_TRUE(isOnTeam(a, team));
    Athlete teamless;
    EXPECT_FALSE(isOnTeam(teamless, team));
    EXPECT_TRUE(isOnTeam(teamless, std::nullopt));
}


TEST(DatabaseIndexUpdate, EachEditAndItsUndoLeaveTheIndexANewIndexWouldBe)
{
    const TeamDatabase base = database_index_test::club();
    for (const database_index_test::Edit& edit : database_index_test::edits()) {
        SCOPED_TRACE(edit.name);
        // Each edit gets an index of its own, so a failure belongs to that edit alone and not to
        // leftovers of an earlier one.
        DatabaseIndex index(base);
        index.athleteReferenceKeys(base);
        TeamDatabase edited = base;
        edit.apply(edited);
        index.update(edited);
        EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(edited))) << "after the edit";
        EXPECT_TRUE(database_index_test::keysOf(index, edited)) << "after the edit";
        // The undo runs the change the other way: what was an insertion is now a removal, and the
        // reverse. Each table entry thus tests two kinds of change, and the update after it
        // repeats the edit on an index that has already been through both.
        index.update(base);
        EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(base))) << "after undo";
        EXPECT_TRUE(database_index_test::keysOf(index, base)) << "after undo";
        index.update(edited);
        EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(edited))) << "after redo";
        EXPECT_TRUE(database_index_test::keysOf(index, edited)) << "after redo";
    }
}

TEST(DatabaseIndexUpdate, EditsOneAfterAnotherOnOneIndex)
{
    TeamDatabase db = database_index_test::club();
    // The reference keys are never asked for here, so this run covers updates of an index that
    // holds none.
    DatabaseIndex index(db);
    for (const database_index_test::Edit& edit : database_index_test::edits()) {
        // The edit works on a copy, and db takes the new state only afterwards, so the index sees
        // the whole edit as one step.
        TeamDatabase next = db;
        edit.apply(next);
        db = next;
        index.update(db);
        ASSERT_TRUE(test::sameIndex(index, DatabaseIndex(db))) << "after " << edit.name;
    }
}

TEST(DatabaseIndexUpdate, SeveralEditsBeforeOneUpdate)
{
    const TeamDatabase base = database_index_test::club();
    DatabaseIndex index(base);
    TeamDatabase db = base;
    const std::vector<database_index_test::Edit> all = database_index_test::edits();
    for (const char* name : {"a result removed", "an athlete's name", "a result added", "a meet added",
                             "an entry inserted ahead of its meet's", "a result given to another athlete"}) {
        // The names are C strings, so they are compared by content; comparing the pointers would
        // depend on where the literals are stored.
        const auto edit = std::find_if(all.cbegin(), all.cend(), [&](const auto& e) { return qstrcmp(e.name, name) == 0; });
        // Guards the call through the iterator below if a title in the table is ever reworded.
        ASSERT_NE(edit, all.cend()) << name;
        TeamDatabase next = db;
        edit->apply(next);
        db = next;
    }
    // One update has to absorb six edits spread over results, athletes, meets and entries, with
    // the index never having seen the states in between.
    index.update(db);
    EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(db)));
}

// Random edits of every kind, and steps back to earlier states, each followed
// by an update: the kinds of change mixed in ways no table lists.
TEST(DatabaseIndexUpdate, RandomEditsAndStepsBack)
{
    std::mt19937 random(2024);
    // Gives 0 for an empty list rather than dividing by zero. That 0 is not a valid position
    // there, so the cases check for emptiness before they index.
    const auto pick = [&](qsizetype n) { return n > 0 ? qsizetype(random() % quint64(n)) : 0; };
    TeamDatabase db = database_index_test::club();
    QList<TeamDatabase> history{db};
    DatabaseIndex index(db);
    index.athleteReferenceKeys(db);
    int keysKept = 0;
    for (int step = 0; step < 300; ++step) {
        TeamDatabase next = db;
        // Kinds 0 to 14 have cases of their own and 15 falls to the default, so about one step in
        // sixteen goes to a remembered state.
        const int kind = int(random() % 16);
        const std::optional<QUuid> someAthlete =
            next.athletes.isEmpty() ? std::nullopt : std::optional(next.athletes.at(pick(next.athletes.size())).id);
        const QUuid someMeet = next.meets.isEmpty() ? QUuid() : next.meets.at(pick(next.meets.size())).id;
        switch (kind) {
        case 0:
            if (!next.results.isEmpty())
                next.results[pick(next.results.size())].time += 1;
            break;
        case 1:
            // Three times in four the chosen athlete is set; otherwise the result is left without
            // one.
            if (!next.results.isEmpty())
                next.results[pick(next.results.size())].athleteID = random() % 4 ? someAthlete : std::nullopt;
            break;
        case 2:
            if (!next.results.isEmpty())
                next.results[pick(next.results.size())].meetID = someMeet;
            break;
        case 3:
            // Picking from size + 1 positions includes the one past the last record, so an
            // insertion can also be an append and works on an empty list.
            next.results.insert(pick(next.results.size() + 1), database_index_test::resultAt(next, someMeet, someAthlete));
            break;
        case 4:
            // The counter starts at 0, 1 or 2 and runs down through 0, so one to three results go,
            // fewer if the list runs out.
            for (int k = int(random() % 3); k >= 0 && !next.results.isEmpty(); --k)
                next.results.removeAt(pick(next.results.size()));
            break;
        case 5:
            if (!next.athletes.isEmpty())
                next.athletes[pick(next.athletes.size())].lastName = QStringLiteral("Step %1").arg(step);
            break;
        case 6: {
            Athlete a;
            next.athletes.insert(pick(next.athletes.size() + 1), a);
            break;
        }
        case 7:
            if (!next.athletes.isEmpty()) {
                const qsizetype at = pick(next.athletes.size());
                const QUuid gone = next.athletes.at(at).id;
                next.athletes.removeAt(at);
                // Only the athlete's results are removed here. Entries, relay legs and attendance
                // marks may go on naming the id, so the keys have to cope with an athlete who is
                // no longer in the list.
                next.results.removeIf([&](const SwimResult& r) { return r.athleteID == gone; });
            }
            break;
        case 8: {
            MeetEntry e;
            e.meetID = someMeet;
            next.entries.insert(pick(next.entries.size() + 1), e);
            // The insertion is followed by a removal, perhaps of the same entry, so the number of
            // entries stays equal while their positions shift.
            if (!next.entries.isEmpty())
                next.entries.removeAt(pick(next.entries.size()));
            break;
        }
        case 9: {
            Meet m;
            m.events.push_back(MeetEvent());
            // Half the time the new meet overwrites an existing one. Results and entries of the
            // old meet stay behind and remain grouped under its id.
            if (random() % 2 && !next.meets.isEmpty())
                next.meets[pick(next.meets.size())] = m;
            else
                next.meets.insert(pick(next.meets.size() + 1), m);
            break;
        }
        case 10:
            // The two positions may coincide, in which case the step changes nothing and the
            // update must leave the index as it was.
            if (!next.results.isEmpty() && next.results.size() > 1)
                next.results.swapItemsAt(pick(next.results.size()), pick(next.results.size()));
            break;
        case 11:
            // A relay leg given to another athlete, or emptied.
            if (!next.results.isEmpty()) {
                SwimResult& r = next.results[pick(next.results.size())];
                r.isRelay = true;
                // Brings the legs to four before one is written, so the index picked below is
                // within range whatever the result held before.
                r.relayLegs.resize(4);
                r.relayLegs[std::size_t(pick(4))] = random() % 4 ? someAthlete : std::nullopt;
            }
            break;
        case 12:
            // A session marking an athlete, added or written.
            if (someAthlete) {
                AttendanceMark mark;
                mark.athleteID = *someAthlete;
                if (random() % 2 && !next.attendanceSessions.isEmpty()) {
                    next.attendanceSessions[pick(next.attendanceSessions.size())].records.push_back(mark);
                } else {
                    AttendanceSessionEntry session;
                    session.records.push_back(mark);
                    next.attendanceSessions.insert(pick(next.attendanceSessions.size() + 1), session);
                }
            }
            break;
        case 13:
            if (!next.attendanceSessions.isEmpty())
                next.attendanceSessions.removeAt(pick(next.attendanceSessions.size()));
            if (!next.entries.isEmpty()) {
                MeetEntry& e = next.entries[pick(next.entries.size())];
                e.isRelay = true;
                e.prelimRelayLegs = RelayLegs{someAthlete};
            }
            break;
        case 14: {
            // A team written, added (now and then under another's id) or removed.
            const qsizetype at = pick(next.teams.size());
            const int how = int(random() % 4);
            if (how == 0 && !next.teams.isEmpty()) {
                next.teams[at].name = QStringLiteral("Step %1").arg(step);
            } else if (how == 1 && !next.teams.isEmpty()) {
                next.teams.removeAt(at);
            } else {
                Team team;
                if (how == 3 && !next.teams.isEmpty())
                    team.id = next.teams.at(at).id;
                next.teams.insert(pick(next.teams.size() + 1), team);
            }
            break;
        }
        default:
            // Undo, or redo, to a state of a few steps earlier or later.
            next = history.at(pick(history.size()));
            break;
        }
        db = next;
        history.append(db);
        // Keeps at most the last 20 states, which limits how far back a step can go.
        if (history.size() > 20)
            history.removeFirst();
        index.update(db);
        ASSERT_TRUE(test::sameIndex(index, DatabaseIndex(db))) << "step " << step << ", kind " << kind;
        ASSERT_TRUE(database_index_test::keysOf(index, db)) << "step " << step << ", kind " << kind;
        // Counted before the keys are asked for again below, so it records whether the update
        // itself kept them. Without the final count, an index that dropped its keys each time
        // would still pass keysOf.
        keysKept += index.keptReferenceKeys() ? 1 : 0;
        // Asked for again (as the next delete would) once dropped.
        index.athleteReferenceKeys(db);
    }
    // Most steps change a few records, which the keys follow.
    EXPECT_GT(keysKept, 200);
}

// An athlete's delete as the store makes it (their results and entries
// removed, the relays they swam written), and its undo, each brought into an
// index that a copy shares: the index comes out as a new one would, keys
// included, and the copy still holds the state it was made of.
TEST(DatabaseIndexUpdate, ADeleteAndItsUndoLeaveACopyOfTheIndexAsItWas)
{
    const TeamDatabase base = database_index_test::club();
    TeamDatabase edited = base;
    const QUuid gone = base.athletes.at(7).id;
    edited.athletes.removeAt(7);
    edited.results.removeIf([&](const SwimResult& r) { return r.athleteID == gone; });
    edited.entries.removeIf([&](const MeetEntry& e) { return e.athleteID == gone; });
    // One place near the front, one in the middle and the last one, taken after the removals, so
    // the size used is that of the shortened list.
    for (const qsizetype at : {qsizetype(3), qsizetype(450), edited.results.size() - 1}) {
        SwimResult& relay = edited.results[at];
        relay.isRelay = true;
        // The second leg names athlete 8, so that athlete's reference keys must change even though
        // only athlete 7 is deleted.
        relay.relayLegs = {std::nullopt, base.athletes.at(8).id};
    }
    // Makes sure that the deleted athlete had at least one result; otherwise the removal part of
    // the test would check nothing.
    ASSERT_LT(edited.results.size(), base.results.size());

    DatabaseIndex index(base);
    index.athleteReferenceKeys(base);
    // A const view of the edited state, so that both pointers in the loop's list have the same
    // type, as a braced list requires.
    const TeamDatabase& deleted = edited;
    // The first round applies the delete and the second returns to the base, each time with the
    // other state as the one before.
    for (const TeamDatabase* state : {&deleted, &base}) {
        const TeamDatabase& before = state == &deleted ? base : deleted;
        // Taken before the update, so the copy and the index start with the same tables, and a
        // write into a shared table would show up in the copy.
        const DatabaseIndex copy = index;
        index.update(*state);
        EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(*state)));
        // Needed beside the next check, which passes when no keys are kept at all.
        EXPECT_TRUE(index.keptReferenceKeys());
        EXPECT_TRUE(database_index_test::keysOf(index, *state));
        EXPECT_TRUE(test::sameIndex(copy, DatabaseIndex(before)));
        EXPECT_TRUE(database_index_test::keysOf(copy, before));
    }
}

// Groups longer than a chunk of their lists (a meet's results, a busy
// athlete's) that only lose or rewrite members are edited where they stand:
// each edit comes out as a new index would hold it, and a copy of the index
// made before it keeps the groups as they were.
TEST(DatabaseIndexUpdate, LongGroupsLosingOrRewritingMembersMatchANewIndex)
{
    TeamDatabase base = database_index_test::club();
    const QUuid meet = base.meets.at(0).id;
    const QUuid busy = base.athletes.at(11).id;
    // 700 more results of the first meet, every second the busy athlete's,
    // among the other meets' results.
    SharedList<SwimResult> mixed;
    // Takes one extra result and one stored result in turn for 700 rounds, then the remaining 500
    // stored ones, which gives 1900 results. The first meet ends up with 800: its own 100 and the
    // 700 added.
    for (qsizetype k = 0; k < 700 || k < base.results.size(); ++k) {
        if (k < 700) {
            // Even rounds go to the busy athlete, so that group gains 350 members, while the odd
            // rounds add results without an athlete.
            SwimResult r = database_index_test::resultAt(base, meet, k % 2 == 0 ? std::optional(busy) : std::nullopt);
            r.time = 40.0 + double(k);
            mixed.append(r);
        }
        if (k < base.results.size())
            mixed.append(base.results.at(k));
    }
    base.results = mixed;
    const auto positionsOf = [&](const TeamDatabase& db, auto pick) {
        // Collected in rising order, so an index into this vector is also the member's place in
        // the meet's group.
        std::vector<qsizetype> out;
        for (qsizetype i = 0; i < db.results.size(); ++i) {
            if (pick(db.results.at(i)))
                out.push_back(i);
        }
        return out;
    };
    const auto ofMeet = [&](const SwimResult& r) { return r.meetID == meet; };
    struct Edit {
        const char* name;
        std::function<void(TeamDatabase&)> apply;
    };
    const Edit edits[] = {
        {"members removed from the front, the middle and the end of the meet's group",
         [&](TeamDatabase& db) {
             const std::vector<qsizetype> all = positionsOf(db, ofMeet);
             // Members 300 and 301 are neighbours in the group, so the removal covers both a gap
             // of two and single members at either end.
             db.results.removeAtPositions({all[0], all[300], all[301], all[all.size() - 1]});
         }},
        {"members written in place",
         [&](TeamDatabase& db) {
             const std::vector<qsizetype> all = positionsOf(db, ofMeet);
             // Near the front, further in and next to last: places 2, 257 and 798 of the 800
             // members.
             for (const std::size_t k : {std::size_t(2), std::size_t(257), all.size() - 2})
                 db.results[all[k]].time += 1;
         }},
        {"members written and others removed, the busy athlete's among them",
         [&](TeamDatabase& db) {
             // The positions are collected once, and the writes come before the removals, since a
             // removal would shift the later positions. Members 5 and 600 are written right beside
             // the removed members 6 and 599.
             const std::vector<qsizetype> all = positionsOf(db, ofMeet);
             db.results[all[5]].time += 1;
             db.results[all[600]].time += 1;
             db.results.removeAtPositions({all[3], all[6], all[599]});
         }},
        {"every result of the busy athlete removed",
         [&](TeamDatabase& db) {
             // Takes the busy athlete's last member away, so the group itself must vanish; a new
             // index has no key for an empty group.
             db.results.removeAtPositions(positionsOf(db, [&](const SwimResult& r) { return r.athleteID == busy; }));
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        DatabaseIndex index(base);
        // Confirms that the groups really span several chunks. If the chunk size grew, the test
        // would otherwise pass without reaching long groups.
        ASSERT_GT(index.resultsByMeet.value(meet).size(), 3 * SharedList<SwimResult>::ChunkSize);
        ASSERT_GT(index.resultsByAthlete.value(busy).size(), SharedList<SwimResult>::ChunkSize);
        TeamDatabase edited = base;
        edit.apply(edited);
        const DatabaseIndex copy = index;
        index.update(edited);
        EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(edited)));
        EXPECT_TRUE(test::sameIndex(copy, DatabaseIndex(base)));
        // And back, as an undo brings it.
        index.update(base);
        EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(base)));
    }
}

// The places find every record of an athlete however the athletes are
// spread over a chunk: one athlete named by every record (a table of one key
// throughout), a long run of one amid others, a few taking turns, many of one
// record each; in full chunks and in chunks a removal left short; for one
// athlete, for several at once, and for one named nowhere.
TEST(RecordPlaces, EveryRecordOfAnAthleteIsFoundHoweverCrowdedItsChunk)
{
    std::vector<QUuid> athletes(700);
    for (QUuid& id : athletes)
        id = QUuid::createUuid();
    struct Layout {
        const char* name;
        // Maps a position in the list to the number of the athlete whose record stands there.
        std::function<qsizetype(qsizetype)> athleteAt;
    };
    const std::vector<Layout> layouts = {
        {"one athlete", [](qsizetype) { return qsizetype(0); }},
        {"a run of one amid others", [](qsizetype i) { return i >= 200 && i < 520 ? 0 : i % 650; }},
        {"three taking turns", [](qsizetype i) { return i % 3; }},
        {"one record each", [](qsizetype i) { return i; }},
        {"two halves", [](qsizetype i) { return i < 350 ? 1 : 2; }},
    };
    // The slow but plain reference: it reads every record and collects matches in rising order,
    // skipping results without an athlete.
    const auto scan = [](const SharedList<SwimResult>& list, const QSet<QUuid>& ids) {
        std::vector<qsizetype> at;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).athleteID && ids.contains(*list.at(i).athleteID))
                at.push_back(i);
        }
        return at;
    };
    for (const Layout& layout : layouts) {
        SharedList<SwimResult> list;
        for (qsizetype i = 0; i < 700; ++i) {
            SwimResult r;
            r.athleteID = athletes[std::size_t(layout.athleteAt(i))];
            list.append(r);
        }
        SharedList<SwimResult> shortened = list;
        // The copy loses six scattered records and keeps 694, while the list it came from stays
        // full, so both shapes are tested from the same layout.
        shortened.removeAtPositions({3, 100, 257, 258, 511, 690});
        for (const SharedList<SwimResult>* each : {&list, &shortened}) {
            const RecordPlaces places = RecordPlaces::of(*each, &AthleteReferenceKeys::resultNames);
            // Takes athletes 0 to 10 one by one, because the crowded layouts use the lowest
            // numbers, and from there every 23rd: 33, 56 and so on.
            for (qsizetype a = 0; a < 700; a += a < 10 ? 1 : 23) {
                const QSet<QUuid> one{athletes[std::size_t(a)]};
                EXPECT_EQ(places.positionsOf(*each, one), scan(*each, one)) << layout.name << ", athlete " << a;
            }
            // Some layouts have no record for athlete 400, so ids that are found and ids that are
            // not get asked for in one call.
            const QSet<QUuid> several{athletes[0], athletes[2], athletes[400]};
            EXPECT_EQ(places.positionsOf(*each, several), scan(*each, several)) << layout.name;
            EXPECT_TRUE(places.positionsOf(*each, {QUuid::createUuid()}).empty()) << layout.name;
        }
    }
}

// A list holding one record twice (a copy sharing it) cannot tell the two
// apart by their node; writing one and removing the other must still leave
// each group with the written record once.
TEST(DatabaseIndexUpdate, ARecordHeldTwice)
{
    TeamDatabase db = database_index_test::club();
    db.results.appendShared(db.results, 5);
    db.entries.appendShared(db.entries, 5);
    DatabaseIndex index(db);
    TeamDatabase edited = db;
    // Only the record at position 5 is written; its twin at the end keeps the old time. Removing
    // the last record then takes the twin away, so the group must hold the new time once and the
    // old time not at all.
    edited.results[5].time += 1;
    edited.results.removeLast();
    edited.entries.removeLast();
    index.update(edited);
    EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(edited)));
    // The way back has to bring in the twin again and restore the old time, so the group once more
    // holds two equal records.
    index.update(db);
    EXPECT_TRUE(test::sameIndex(index, DatabaseIndex(db)));
}

// An index taken over from an earlier one still shares the tables of the
// lists no edit touched, and an update leaves those tables as they were.
TEST(DatabaseIndexUpdate, TablesOfUntouchedListsStayShared)
{
    const TeamDatabase base = database_index_test::club();
    const DatabaseIndex first(base);
    TeamDatabase edited = base;
    // Writes one result and leaves athletes, meets and entries alone, which is why the sharing of
    // exactly those tables is checked below.
    edited.results[10].time += 1;
    // Builds the index for the edited database from the earlier index instead of from nothing, and
    // leaves that earlier index usable for the base.
    const DatabaseIndex second(edited, first);
    EXPECT_TRUE(second.athletes.isSharedWith(first.athletes));
    EXPECT_TRUE(second.meets.isSharedWith(first.meets));
    EXPECT_TRUE(second.entriesByMeet.isSharedWith(first.entriesByMeet));
    EXPECT_TRUE(test::sameIndex(second, DatabaseIndex(edited)));
    EXPECT_TRUE(test::sameIndex(first, DatabaseIndex(base))) << "the earlier index is left as it was";
}

} // namespace
} // namespace qvl
