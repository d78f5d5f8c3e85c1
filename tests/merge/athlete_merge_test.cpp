/*
 * Applies athlete merge plans to a small in-memory team database and checks both the returned
 * summary and the records left behind. The fixture builds three athletes, a meet and the database
 * before each test, and its merge helper puts the kept athlete first in the plan and applies it in
 * place. A test therefore changes db first, merges, then reads db again for the outcome. A fixed
 * clock drives the merge, so new stamps can be compared exactly with mergeNow. Fixed old stamps
 * and fresh record IDs from the builders show which records were changed and which survived.
 */
#include "merge/athlete_merge.h"

#include "merge_fixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeEntry;
using test::makeSwim;
using test::mergeNow;

AttendanceSessionEntry session(const QDateTime& day, AttendanceSession slot, const QList<QUuid>& athletes)
{
    AttendanceSessionEntry s;
    s.date = day;
    s.session = slot;
    // Both stamps start at the same old moment, so a session stamped by the merge can be told from
    // one it left alone.
    s.createdAt = localMoment(2025, 1, 1);
    s.updatedAt = s.createdAt;
    for (const QUuid& id : athletes) {
        AttendanceMark m;
        m.athleteID = id;
        s.records.push_back(m);
    }
    return s;
}

// Gives each row its own ID, so when two rows collapse into one a test can tell which of them
// survived.
AttendanceRecord dailyRow(const QDateTime& day, const QUuid& athleteID)
{
    return AttendanceRecord(QUuid::createUuid(), day, athleteID, true, 3000, std::nullopt, QString());
}

// Keeps the order and any repeats of the marks, so a comparison also fails when a mark has moved
// within the session or is listed twice.
std::vector<QUuid> idsOf(const AttendanceSessionEntry& s)
{
    std::vector<QUuid> out;
    for (const AttendanceMark& m : s.records)
        out.push_back(m.athleteID);
    return out;
}

// The database holds copies of these members. Changing kept or away after SetUp does not reach db,
// so tests edit db.athletes by position instead: 0 is other, 1 is kept, 2 is away. The members
// stay useful for their IDs and for the values they had before the merge.
class AthleteMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kept = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
        // Only the kept athlete gets a team here, which lets a test see whether a moved record
        // took over that team.
        kept.teamID = QUuid::createUuid();
        away = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Samantha"));
        other = makeAthlete(QStringLiteral("Park"), QStringLiteral("Ada"));
        db.athletes = {other, kept, away};
        meet.name = QStringLiteral("Winter Invite");
        db.meets = {meet};
    }

    // Changes db directly and returns only the summary. With no argument it merges away into kept;
    // otherwise the list replaces away, so a test that still wants away merged has to name it. The
    // choices are left empty, so no field is explicitly picked from another athlete.
    MergeSummary merge(const QList<QUuid>& merged = {})
    {
        QList<QUuid> ids{kept.id};
        ids += merged.isEmpty() ? QList<QUuid>{away.id} : merged;
        return AthleteMergePlan{kept.id, ids, {}}.apply(db, test::fixedClock());
    }

    TeamDatabase db;
    Athlete kept;
    Athlete away;
    Athlete other;
    Meet meet;
};

// One merge that touches every kind of record: the count lines come in the
// order each kind is first counted.
TEST_F(AthleteMergeTest, EveryKindIsCountedOnceInFirstSeenOrder)
{
    GoalTime goal;
    goal.stroke = Stroke::fly;
    // Position 2 is the athlete merged away, so this goal has to travel to the kept record, where
    // it is counted as added.
    db.athletes[2].goals = {goal};

    const QUuid event = QUuid::createUuid();
    // Once it points at the kept athlete, this swim matches keptCopy in meet, stroke, distance and
    // time. That gives two moved swims but also one duplicate removed; awaySwim2 has no
    // counterpart and is simply moved.
    SwimResult awaySwim = makeSwim(away.id, meet.id, Stroke::free, 50, 25.31);
    SwimResult awaySwim2 = makeSwim(away.id, meet.id, Stroke::back, 100, 61.2);
    SwimResult relay = makeSwim(std::nullopt, meet.id, Stroke::free, 200, 101.5);
    relay.isRelay = true;
    relay.relayLegs = {away.id, std::nullopt, other.id};
    SwimResult keptCopy = makeSwim(kept.id, meet.id, Stroke::free, 50, 25.31);
    db.results = {awaySwim, relay, keptCopy, awaySwim2};

    // Shares its event with keptEntry, so moving it creates a second entry by one athlete in one
    // event, and one of the two is removed. The relay entry uses another event and only has a leg
    // changed.
    MeetEntry awayEntry = makeEntry(away.id, meet.id, event);
    MeetEntry relayEntry = makeEntry(std::nullopt, meet.id, QUuid::createUuid());
    relayEntry.isRelay = true;
    relayEntry.relayLegs = {other.id, away.id};
    MeetEntry keptEntry = makeEntry(kept.id, meet.id, event);
    db.entries = {awayEntry, relayEntry, keptEntry};

    const QDateTime day = localMoment(2025, 10, 6, 6);
    // The morning session already lists the kept athlete, so the second mark is dropped. The
    // afternoon is a separate practice, so that mark moves. The drop comes first, which puts its
    // count line ahead of the moved line.
    db.attendanceSessions = {session(day, AttendanceSession::am, {kept.id, away.id}),
                             session(day, AttendanceSession::pm, {away.id})};
    // The row on the 7th moves. On the 8th the kept athlete already has a row, and the other one
    // is dropped although its time of day is 17:00. Together with the sessions above this makes
    // two marks dropped and two moved.
    db.attendance = {dailyRow(localMoment(2025, 10, 7), away.id), dailyRow(localMoment(2025, 10, 8), kept.id),
                     dailyRow(localMoment(2025, 10, 8, 17), away.id)};

    PracticeGroup group;
    group.athleteIDs = {away.id, other.id};
    db.practiceGroups = {group};
    JournalEntry journal;
    journal.athleteID = away.id;
    db.journal = {journal};
    StopwatchSwim watch;
    watch.athleteID = away.id;
    db.pastSwims = {watch};
    RelayBestTime best;
    best.legIDs = {away.id, other.id};
    db.relayBestTimes = {best};
    db.meets[0].preEnteredAthleteIDs = {away.id};
    RecordSet records;
    RecordRow row;
    // A record row names its holder by text and not by ID, so the merge has to find it through the
    // name of the athlete merged away.
    row.holder = QStringLiteral("Lee, Samantha");
    records.rows = {row};
    db.recordSets = {records};

    const MergeSummary summary = merge();
    EXPECT_EQ(summary.title, QStringLiteral("Merge Athletes"));
    EXPECT_EQ(summary.headline, QStringLiteral("Merged 2 athletes into Lee, Sam."));
    EXPECT_EQ(summary.countLines(), (QStringList{
                                        QStringLiteral("1 goal added"),
                                        QStringLiteral("2 swims moved"),
                                        QStringLiteral("1 relay swim re-pointed"),
                                        QStringLiteral("1 duplicate swim removed"),
                                        QStringLiteral("1 entry moved"),
                                        QStringLiteral("1 relay entry re-pointed"),
                                        QStringLiteral("1 duplicate entry removed"),
                                        QStringLiteral("2 duplicate attendance marks dropped"),
                                        QStringLiteral("2 attendance marks moved"),
                                        QStringLiteral("1 practice group updated"),
                                        QStringLiteral("1 journal entry moved"),
                                        QStringLiteral("1 stopwatch swim moved"),
                                        QStringLiteral("1 relay best time re-pointed"),
                                        QStringLiteral("1 meet pre-entry moved"),
                                        QStringLiteral("1 record holder renamed"),
                                    }));

    // The kept athlete is the merged record at its own place; the
    // merged-away athlete is gone and nothing points at it any more.
    ASSERT_EQ(db.athletes.size(), 2);
    // The kept athlete was already at position 1 with away behind it, so removing away does not
    // shift it.
    EXPECT_EQ(db.athletes.at(1).id, kept.id);
    EXPECT_EQ(db.athletes.at(1).goals.size(), 1u);
    EXPECT_EQ(db.athletes.at(1).lastUpdated, mergeNow());
    // Searching the whole serialized database for the ID also catches a leftover reference in a
    // field that has no assertion of its own here.
    const QString json = QString::fromUtf8(QJsonDocument(db.toJson()).toJson());
    EXPECT_FALSE(json.contains(uuidText(away.id)));
    EXPECT_EQ(db.recordSets.at(0).rows.at(0).holder, QStringLiteral("Lee, Sam"));
}

// A plan that joins nothing must return a summary with only its title filled in. The journal entry
// points at away, so a case that re-pointed records before noticing there was nothing to merge
// would change the document and fail. The cases share one db, and each is compared with the same
// copy taken before the loop.
TEST_F(AthleteMergeTest, NothingToMergeReturnsTheEmptySummaryAndLeavesTheDatabaseEqual)
{
    JournalEntry journal;
    journal.athleteID = away.id;
    db.journal = {journal};
    const TeamDatabase before = db;
    const QUuid ghost = QUuid::createUuid();
    struct Case {
        const char* name;
        AthleteMergePlan plan;
    };
    const Case cases[] = {
        {"only the survivor", {kept.id, {kept.id, kept.id}, {}}},
        {"a survivor that is gone", {ghost, {ghost, away.id}, {}}},
        {"merged-away IDs that name no athlete", {kept.id, {kept.id, QUuid::createUuid()}, {}}},
        {"an empty plan", {kept.id, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MergeSummary summary = c.plan.apply(db, test::fixedClock());
        EXPECT_EQ(summary.title, QStringLiteral("Merge Athletes"));
        EXPECT_TRUE(summary.headline.isEmpty());
        EXPECT_TRUE(summary.counts.isEmpty());
        EXPECT_EQ(test::documentOf(db), test::documentOf(before));
    }
}

TEST_F(AthleteMergeTest, IDsThatNameNoAthleteAreStillRepointedButNotCountedInTheHeadline)
{
    const QUuid ghost = QUuid::createUuid();
    // The journal entry belongs to an ID with no athlete record. Since away is a real athlete the
    // merge goes ahead, and then references to the unknown ID move to the kept athlete too. With
    // unknown IDs alone nothing would be re-pointed.
    JournalEntry journal;
    journal.athleteID = ghost;
    db.journal = {journal};
    // The headline shows a middle name by its initial, so Quinn appears as Q. after the first
    // name.
    db.athletes[1].middleName = QStringLiteral("Quinn");
    const MergeSummary summary = merge({away.id, ghost, away.id});
    EXPECT_EQ(summary.headline, QStringLiteral("Merged 3 athletes into Lee, Sam Q."));
    EXPECT_EQ(db.journal.at(0).athleteID, kept.id);
}

// A moved swim or entry without a team receives the kept athlete's team. One that already names a
// team keeps it, so a swim made for another club is not credited to the new one.
TEST_F(AthleteMergeTest, MovedSwimsTakeTheTeamOnlyWhenTheyHaveNone)
{
    const QUuid ownTeam = QUuid::createUuid();
    SwimResult teamless = makeSwim(away.id, meet.id, Stroke::free, 50, 30);
    SwimResult withTeam = makeSwim(away.id, meet.id, Stroke::free, 100, 70);
    withTeam.teamID = ownTeam;
    MeetEntry entry = makeEntry(away.id, meet.id, QUuid::createUuid());
    db.results = {teamless, withTeam};
    db.entries = {entry};
    merge();
    EXPECT_EQ(db.results.at(0).teamID, kept.teamID);
    EXPECT_EQ(db.results.at(1).teamID, ownTeam);
    EXPECT_EQ(db.entries.at(0).teamID, kept.teamID);
    EXPECT_EQ(db.results.at(0).athleteID, kept.id);
}

// Legs keep their positions and empty slots, because the position is part of the relay. Unlike
// lists of members, legs are not reduced to one mention: kept, other, away, empty becomes kept,
// other, kept, empty.
TEST_F(AthleteMergeTest, RelayLegsAreRepointedInPlaceAndMayHoldTheKeptAthleteTwice)
{
    SwimResult relay = makeSwim(std::nullopt, meet.id, Stroke::free, 200, 100);
    relay.isRelay = true;
    relay.relayLegs = {away.id, std::nullopt, other.id};
    SwimResult both = relay;
    both.id = QUuid::createUuid();
    both.relayLegs = {kept.id, other.id, away.id, std::nullopt};
    db.results = {relay, both};
    const MergeSummary summary = merge();
    EXPECT_EQ(db.results.at(0).relayLegs, (RelayLegs{kept.id, std::nullopt, other.id}));
    EXPECT_EQ(db.results.at(1).relayLegs, (RelayLegs{kept.id, other.id, kept.id, std::nullopt}));
    // The count is per relay and not per leg replaced.
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("2 relay swims re-pointed")});
}

// The preliminary legs are a separate optional list, and a change found only there is made without
// a count line. The headline is still filled, so an empty list of counts does not mean that no
// merge took place.
TEST_F(AthleteMergeTest, APrelimLegOnlyReferenceIsRepointedWithoutACount)
{
    MeetEntry entry = makeEntry(std::nullopt, meet.id, QUuid::createUuid());
    entry.isRelay = true;
    entry.relayLegs = {other.id};
    entry.prelimRelayLegs = RelayLegs{std::nullopt, away.id};
    db.entries = {entry};
    const MergeSummary summary = merge();
    EXPECT_EQ(*db.entries.at(0).prelimRelayLegs, (RelayLegs{std::nullopt, kept.id}));
    EXPECT_EQ(db.entries.at(0).relayLegs, (RelayLegs{other.id}));
    EXPECT_TRUE(summary.countLines().isEmpty());
    EXPECT_FALSE(summary.headline.isEmpty());
}

// One practice is a day plus a slot, and it can be spread over several session entries. The mark
// in the second entry is dropped because the first entry, for the same morning, already has the
// kept athlete.
TEST_F(AthleteMergeTest, AttendanceMarksForAPracticeAlreadyMarkedAreDropped)
{
    const QDateTime day = localMoment(2025, 10, 6, 6);
    const AttendanceSessionEntry untouched = session(day.addDays(1), AttendanceSession::am, {kept.id, other.id});
    db.attendanceSessions = {session(day, AttendanceSession::am, {kept.id}),
                             session(day, AttendanceSession::am, {other.id, away.id}),
                             session(day.addSecs(3600 * 10), AttendanceSession::pm, {away.id}), untouched};
    const MergeSummary summary = merge();
    EXPECT_EQ(summary.countLines(), (QStringList{QStringLiteral("1 duplicate attendance mark dropped"),
                                                 QStringLiteral("1 attendance mark moved")}));
    EXPECT_EQ(idsOf(db.attendanceSessions.at(1)), std::vector<QUuid>{other.id});
    EXPECT_EQ(idsOf(db.attendanceSessions.at(2)), std::vector<QUuid>{kept.id});
    // Only sessions whose marks changed are stamped. The first one caused the drop but was not
    // altered itself, so it keeps its old stamp.
    EXPECT_EQ(db.attendanceSessions.at(0).updatedAt, localMoment(2025, 1, 1));
    EXPECT_EQ(db.attendanceSessions.at(1).updatedAt, mergeNow());
    EXPECT_EQ(db.attendanceSessions.at(2).updatedAt, mergeNow());
    EXPECT_EQ(db.attendanceSessions.at(3), untouched);
}

// Neither merged athlete's row clashes with a row of the kept athlete, but both would end up on
// the same day. The earlier row in the list is moved and the later one dropped. The row of the
// unrelated athlete on that day is not affected.
TEST_F(AthleteMergeTest, DailyRowsOfTwoMergedAthletesOnOneDayKeepTheFirst)
{
    Athlete second = makeAthlete(QStringLiteral("Lee"), QStringLiteral("S"));
    db.athletes.append(second);
    const QDateTime day = localMoment(2025, 10, 6);
    const AttendanceRecord first = dailyRow(day, away.id);
    db.attendance = {dailyRow(day, other.id), first, dailyRow(day.addSecs(3600), second.id)};
    const MergeSummary summary = merge({away.id, second.id});
    ASSERT_EQ(db.attendance.size(), 2);
    EXPECT_EQ(db.attendance.at(1).id, first.id);
    EXPECT_EQ(db.attendance.at(1).athleteID, kept.id);
    EXPECT_EQ(summary.countLines(), (QStringList{QStringLiteral("1 attendance mark moved"),
                                                 QStringLiteral("1 duplicate attendance mark dropped")}));
}

// After re-pointing, the first mention decides the position and later ones go. So away, a, kept
// becomes kept, a, and the kept athlete takes the front place that away had.
TEST_F(AthleteMergeTest, PracticeGroupsListTheKeptAthleteOnce)
{
    const QUuid a = QUuid::createUuid();
    PracticeGroup keptFirst;
    keptFirst.athleteIDs = {kept.id, a, away.id};
    PracticeGroup awayFirst;
    awayFirst.athleteIDs = {away.id, a, kept.id};
    db.practiceGroups = {keptFirst, awayFirst};
    const MergeSummary summary = merge();
    EXPECT_EQ(db.practiceGroups.at(0).athleteIDs, (std::vector<QUuid>{kept.id, a}));
    EXPECT_EQ(db.practiceGroups.at(1).athleteIDs, (std::vector<QUuid>{kept.id, a}));
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("2 practice groups updated")});
}

// Session numbers are stored under an athlete's ID as text. Joining 2, 1 with 3, 1 gives 1, 2, 3:
// sorted, with the shared 1 only once. In the second meet the kept athlete has no key yet, so one
// is created, and 4, 2 is still sorted to 2, 4. None of this adds a count line.
TEST_F(AthleteMergeTest, PreEnteredSessionsAreUnitedSortedUnderTheKeptKey)
{
    db.meets[0].preEnteredSessions = {{uuidText(kept.id), {2, 1}}, {uuidText(away.id), {3, 1}}};
    Meet second = meet;
    second.id = QUuid::createUuid();
    second.preEnteredSessions = {{uuidText(away.id), {4, 2}}};
    db.meets.append(second);
    const MergeSummary summary = merge();
    EXPECT_EQ(db.meets.at(0).preEnteredSessions,
              (std::map<QString, std::vector<qint64>>{{uuidText(kept.id), {1, 2, 3}}}));
    EXPECT_EQ(db.meets.at(1).preEnteredSessions,
              (std::map<QString, std::vector<qint64>>{{uuidText(kept.id), {2, 4}}}));
    EXPECT_TRUE(summary.countLines().isEmpty());
}

} // namespace
} // namespace qvl
