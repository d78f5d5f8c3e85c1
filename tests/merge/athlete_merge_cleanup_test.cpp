/*
 * Merges two athlete records in an in-memory database and checks what becomes of the swims,
 * entries and record holder names that then coincide. Most tests fill the fixture's database, run
 * the whole merge plan, and compare both the surviving rows and the summary's count lines. Others
 * call the key, duplicate-removal and renaming functions directly, so a rule can be checked
 * without the rest of the merge. Throughout, a row already owned by the kept athlete survives over
 * a copy, and the copy only supplies values the survivor lacks.
 */
#include "merge/athlete_merge.h"
#include "merge/merge_keys.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::makeAthlete;
using test::makeEntry;
using test::makeSwim;

// Both athletes share a last name and differ in first name, which the renaming tests rely on. The
// database holds its own copies of them, so kept and away still show the state before the merge.
class DuplicateRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kept = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
        away = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Samantha"));
        db.athletes = {kept, away};
    }

    // The kept ID also appears in the list of merged IDs. The empty last part means no field is
    // taken from the other athlete, so the kept name stays "Sam Lee".
    MergeSummary merge() { return AthleteMergePlan{kept.id, {kept.id, away.id}, {}}.apply(db, test::fixedClock()); }

    QList<QUuid> resultIDs() const
    {
        QList<QUuid> ids;
        for (const SwimResult& r : db.results)
            ids.append(r.id);
        return ids;
    }

    TeamDatabase db;
    Athlete kept;
    Athlete away;
    // One meet is shared by a test's swims and entries, so the meet never keeps two of them apart.
    QUuid meetID = QUuid::createUuid();
};

TEST(DuplicateSwimKey, HoldsEveryPartAndRoundsHundredthsHalfAwayFromZero)
{
    // A fixed meet ID lets the whole key be spelled out below. The swimmer's ID is random and has
    // no place in the key, so swims of different athletes can match.
    const QUuid meet = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    // 65.004 seconds is 6500.4 hundredths and rounds to 6500, while 65.006 below is 6500.6 and
    // rounds to 6501.
    SwimResult swim = makeSwim(QUuid::createUuid(), meet, Stroke::breast, 100, 65.004);
    swim.round = Round::prelim;
    swim.course = Course::lcm;
    swim.legType = LegType::leadOff;
    swim.status = ResultStatus::dq;
    EXPECT_EQ(duplicateSwimKey(swim), QStringLiteral("11111111-2222-3333-4444-555555555555|C|100|P|L|L|DQ|6500"));
    swim.time = 65.006;
    EXPECT_TRUE(duplicateSwimKey(swim).endsWith(QStringLiteral("|6501")));
    // 0.125 is exact in binary, so this is a true tie and tests the rounding direction; the
    // negative case below goes to -13, not -12.
    swim.time = 0.125; // 12.5 hundredths
    EXPECT_TRUE(duplicateSwimKey(swim).endsWith(QStringLiteral("|13")));
    swim.stroke = Stroke::diving;
    // For diving the last part comes from the points, 301.35 giving 30135, and the time of 0.125
    // set above is ignored.
    swim.divePointsTotal = 301.35;
    EXPECT_TRUE(duplicateSwimKey(swim).endsWith(QStringLiteral("|F|100|P|L|L|DQ|30135")));
    EXPECT_EQ(hundredthsText(-0.125), QStringLiteral("-13"));
    // Values that cannot become an ordinary whole number still need distinct texts, or unrelated
    // swims would share a key.
    EXPECT_NE(hundredthsText(std::numeric_limits<double>::quiet_NaN()), hundredthsText(0));
    EXPECT_NE(hundredthsText(1e300), hundredthsText(1e299));
}

TEST_F(DuplicateRecordsTest, SwimsJoinOnlyWhenEveryKeyPartAgrees)
{
    // This swim differs from the next by one hundredth after rounding, 6500 against 6501. The
    // third has the same time as the second but another round, so no pair agrees fully.
    SwimResult a = makeSwim(away.id, meetID, Stroke::free, 100, 65.004);
    SwimResult b = makeSwim(kept.id, meetID, Stroke::free, 100, 65.006);
    SwimResult c = makeSwim(kept.id, meetID, Stroke::free, 100, 65.006);
    c.round = Round::prelim;
    db.results = {a, b, c};
    const MergeSummary summary = merge();
    EXPECT_EQ(db.results.size(), 3);
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("1 swim moved")});
}

TEST_F(DuplicateRecordsTest, TheKeptAthletesOwnSwimIsKeptAndFilledFromTheCopy)
{
    const QUuid event = QUuid::createUuid();
    SwimResult copy = makeSwim(away.id, meetID, Stroke::free, 50, 25.31);
    copy.place = 3;
    copy.heat = 2;
    copy.lane = 5;
    copy.points = 6;
    copy.splits = {12.1};
    copy.eventID = event;
    copy.seedTime = 26.0;
    // 25.312 and 25.31 both round to 2531, so the two swims join although the stored times differ.
    SwimResult own = makeSwim(kept.id, meetID, Stroke::free, 50, 25.312);
    own.lane = 4;
    own.swimDate = test::localMoment(2025, 12, 6);
    StopwatchSwim watch;
    watch.savedResultID = copy.id;
    db.pastSwims = {watch};
    // The copy comes first in the list, which shows that ownership by the kept athlete decides the
    // survivor, not position.
    db.results = {copy, own};

    const MergeSummary summary = merge();
    ASSERT_EQ(db.results.size(), 1);
    const SwimResult& joined = db.results.at(0);
    EXPECT_EQ(joined.id, own.id);
    EXPECT_EQ(joined.place, 3);
    EXPECT_EQ(joined.heat, 2);
    // The survivor's own lane stays even though its heat came from the copy; entries treat heat
    // and lane as a pair instead.
    EXPECT_EQ(joined.lane, 4);
    EXPECT_EQ(joined.points, 6);
    EXPECT_EQ(joined.splits, std::vector<double>{12.1});
    EXPECT_EQ(joined.eventID, event);
    EXPECT_EQ(joined.swimDate, own.swimDate);
    EXPECT_EQ(joined.seedTime, 26.0);
    // A saved stopwatch swim that pointed at the removed copy must follow to the survivor, or its
    // reference would dangle.
    EXPECT_EQ(db.pastSwims.at(0).savedResultID, own.id);
    // A swim counts as moved even when it is then removed as a duplicate, so one copy appears in
    // both lines.
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("1 swim moved"), QStringLiteral("1 duplicate swim removed")}));
}

TEST_F(DuplicateRecordsTest, TheKeptAthletesOwnIdenticalSwimsAreJoinedTooFirstKept)
{
    SwimResult first = makeSwim(kept.id, meetID, Stroke::back, 100, 61.2);
    SwimResult second = first;
    second.id = QUuid::createUuid();
    second.place = 1;
    db.results = {first, second};
    // With both swims owned by the kept athlete, the earlier one wins. The returned set holds the
    // removed IDs, and the survivor still gains the place from the later swim.
    EXPECT_EQ(removeDuplicateSwims(kept.id, {first.id, second.id}, db), QSet<QUuid>{second.id});
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results.at(0).id, first.id);
    EXPECT_EQ(db.results.at(0).place, 1);
}

TEST_F(DuplicateRecordsTest, DivesJoinByPointsWhateverTheirTimeAndRelaysNever)
{
    SwimResult dive = makeSwim(kept.id, meetID, Stroke::diving, 1, 0);
    dive.divePointsTotal = 254.4;
    SwimResult diveCopy = dive;
    diveCopy.id = QUuid::createUuid();
    diveCopy.athleteID = away.id;
    // The times 0 and 99 differ, but equal points make the dives duplicates.
    diveCopy.time = 99;
    SwimResult relay = makeSwim(kept.id, meetID, Stroke::free, 200, 100);
    // The relay pair differs only in ID and athlete, so the relay flag alone keeps both.
    relay.isRelay = true;
    SwimResult relayCopy = relay;
    relayCopy.id = QUuid::createUuid();
    relayCopy.athleteID = away.id;
    db.results = {dive, diveCopy, relay, relayCopy};
    merge();
    EXPECT_EQ(resultIDs(), (QList<QUuid>{dive.id, relay.id, relayCopy.id}));
}

// Two no-swims of one athlete at one meet in the 50 free of two different
// events share every key part; they are two swims and both stay, each
// joined with its own copy.
TEST_F(DuplicateRecordsTest, SwimsOfDifferentEventsAreNeverJoined)
{
    const QUuid event5 = QUuid::createUuid();
    const QUuid event25 = QUuid::createUuid();
    SwimResult ns5 = makeSwim(kept.id, meetID, Stroke::free, 50, 0);
    ns5.status = ResultStatus::ns;
    ns5.eventID = event5;
    SwimResult ns25 = ns5;
    ns25.id = QUuid::createUuid();
    ns25.eventID = event25;
    SwimResult copy25 = ns25;
    copy25.id = QUuid::createUuid();
    copy25.athleteID = away.id;
    copy25.heat = 7;
    SwimResult eventless = ns5;
    eventless.id = QUuid::createUuid();
    eventless.athleteID = away.id;
    // A swim without an event may join one that has an event; only two different events keep swims
    // apart.
    eventless.eventID.reset();
    db.results = {ns5, copy25, ns25, eventless};

    const MergeSummary summary = merge();
    EXPECT_EQ(resultIDs(), (QList<QUuid>{ns5.id, ns25.id}));
    EXPECT_EQ(db.results.at(1).heat, 7);
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("2 swims moved"), QStringLiteral("2 duplicate swims removed")}));
}

TEST_F(DuplicateRecordsTest, EntriesOfOneEventJoinCustomTimeWithCourseAndHeatWithLane)
{
    const QUuid event = QUuid::createUuid();
    MeetEntry own = makeEntry(kept.id, meetID, event);
    own.lane = 3;
    // Notes of only white space count as empty, so the copy's text replaces them.
    own.notes = QStringLiteral(" \n");
    MeetEntry copy = makeEntry(away.id, meetID, event);
    copy.customTime = 30.5;
    copy.customCourse = Course::lcm;
    copy.heat = 2;
    copy.lane = 6;
    copy.notes = QStringLiteral("bring cap");
    copy.diveList = QStringList{QStringLiteral("101A")};
    copy.teamID = QUuid::createUuid();
    MeetEntry ownTimed = makeEntry(kept.id, meetID, QUuid::createUuid());
    // This custom time has no course. The copy's course must not be filled in alone, since it
    // belongs to 41.0 and would change what 40.0 means.
    ownTimed.customTime = 40.0;
    ownTimed.heat = 1;
    ownTimed.lane = 1;
    MeetEntry copyTimed = ownTimed;
    copyTimed.id = QUuid::createUuid();
    copyTimed.athleteID = away.id;
    copyTimed.customTime = 41.0;
    copyTimed.customCourse = Course::scm;
    copyTimed.heat = 4;
    copyTimed.lane = 2;
    // Two entries without an event at one meet are one entry.
    MeetEntry eventless = makeEntry(kept.id, meetID, std::nullopt);
    MeetEntry eventlessCopy = makeEntry(away.id, meetID, std::nullopt);
    db.entries = {copy, own, ownTimed, copyTimed, eventless, eventlessCopy};

    const MergeSummary summary = merge();
    ASSERT_EQ(db.entries.size(), 3);
    const MeetEntry& joined = db.entries.at(0);
    EXPECT_EQ(joined.id, own.id);
    EXPECT_EQ(joined.customTime, 30.5);
    EXPECT_EQ(joined.customCourse, Course::lcm);
    EXPECT_EQ(joined.heat, 2);
    EXPECT_EQ(joined.lane, 6); // taken with the heat, over the kept lane
    EXPECT_EQ(joined.notes, QStringLiteral("bring cap"));
    EXPECT_EQ(joined.diveList, QStringList{QStringLiteral("101A")});
    EXPECT_EQ(joined.teamID, copy.teamID);
    EXPECT_EQ(db.entries.at(1).customTime, 40.0);
    EXPECT_FALSE(db.entries.at(1).customCourse.has_value());
    EXPECT_EQ(db.entries.at(1).lane, 1);
    EXPECT_EQ(db.entries.at(2).id, eventless.id);
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("3 entries moved"), QStringLiteral("3 duplicate entries removed")}));
}

TEST_F(DuplicateRecordsTest, RecordHoldersWrittenTheMergedAwayWayTakeTheKeptName)
{
    RecordSet set;
    const auto rowFor = [](const QString& holder, bool relay = false) {
        RecordRow row;
        row.holder = holder;
        row.isRelay = relay;
        return row;
    };
    // Matching ignores case and extra white space, and the new name keeps each row's order, with
    // or without the comma. The relay row and the longer name "Samantha Leeds" must stay as they
    // are.
    set.rows = {rowFor(QStringLiteral("Lee,  Samantha")), rowFor(QStringLiteral("samantha lee")),
                rowFor(QStringLiteral("  SAMANTHA   LEE\t")), rowFor(QStringLiteral("Samantha Lee"), true),
                rowFor(QStringLiteral("Samantha Leeds"))};
    db.recordSets = {set};
    Meet withSetup;
    ZephaneSetup setup;
    ZPRecordCategory category;
    ZPRecordRow zpRow;
    zpRow.holder = QStringLiteral("Lee, Samantha");
    category.rows = {zpRow};
    setup.recordCategories = {category};
    withSetup.ambrelSetup = setup;
    // This meet's holder matches neither athlete, so the whole meet must compare equal to its copy
    // afterwards.
    Meet untouched = withSetup;
    untouched.id = QUuid::createUuid();
    untouched.ambrelSetup->recordCategories[0].rows[0].holder = QStringLiteral("Someone Else");
    db.meets = {withSetup, untouched};

    const MergeSummary summary = merge();
    const auto& rows = db.recordSets.at(0).rows;
    EXPECT_EQ(rows[0].holder, QStringLiteral("Lee, Sam"));
    EXPECT_EQ(rows[1].holder, QStringLiteral("Sam Lee"));
    EXPECT_EQ(rows[2].holder, QStringLiteral("Sam Lee"));
    EXPECT_EQ(rows[3].holder, QStringLiteral("Samantha Lee"));
    EXPECT_EQ(rows[4].holder, QStringLiteral("Samantha Leeds"));
    EXPECT_EQ(db.meets.at(0).ambrelSetup->recordCategories[0].rows[0].holder, QStringLiteral("Lee, Sam"));
    EXPECT_EQ(db.meets.at(1), untouched);
    // Three rows of the record set and one in the meet's setup make four.
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("4 record holders renamed")});
}

TEST_F(DuplicateRecordsTest, EqualNamesRenameNothing)
{
    RecordSet set;
    RecordRow row;
    row.holder = QStringLiteral("Lee, Samantha");
    set.rows = {row};
    db.recordSets = {set};
    // The merged record has the kept ID but the other athlete's name, so old and new names are
    // equal and the count must be 0.
    Athlete merged = away;
    merged.id = kept.id;
    EXPECT_EQ(renameRecordHolders({away}, merged, db), 0);
    EXPECT_EQ(db.recordSets.at(0).rows.at(0).holder, QStringLiteral("Lee, Samantha"));

    // A kept record that took the other's first name renames nothing either.
    const AthleteMergePlan plan{kept.id, {kept.id, away.id}, {{AthleteMergeField::firstName, away.id}}};
    EXPECT_TRUE(plan.apply(db, test::fixedClock()).countLines().isEmpty());
    EXPECT_EQ(db.recordSets.at(0).rows.at(0).holder, QStringLiteral("Lee, Samantha"));
}

TEST(RecordHolderKeys, BothOrdersForFirstAndPreferredNames)
{
    Athlete a = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Samantha"));
    // A blank preferred name adds no keys; otherwise a bare last name could match as a holder.
    a.preferredName = QStringLiteral(" ");
    EXPECT_EQ(recordHolderNameKeys(a), (QSet<QString>{QStringLiteral("samantha lee"), QStringLiteral("lee, samantha")}));
    a.preferredName = QStringLiteral("Sam");
    // Two first names in two orders give four keys.
    EXPECT_EQ(recordHolderNameKeys(a).size(), 4);
}

} // namespace
} // namespace qvl
