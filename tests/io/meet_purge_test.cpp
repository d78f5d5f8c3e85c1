/*
 * Sets three meets around one cut-off instant, counts what a purge would take, purges, then checks
 * that swims and entries follow their meet while athletes and stopwatch swims stay.
 */
#include "io/meet_purge.h"

#include "io/io_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localDay;

TEST(MeetPurge, MeetsEndingStrictlyBeforeTheCutOffGoWithTheirSwimsAndEntries)
{
    // The cut-off falls inside a day: the meet ending that day at 8 goes and the one ending at 14
    // stays, where comparing dates alone would keep both.
    const QDateTime cutoff = localDay(2023, 3, 5, 14);
    TeamDatabase db;
    Meet atCutoff;
    atCutoff.name = QStringLiteral("At the cut-off");
    atCutoff.startDate = cutoff.addDays(-2);
    atCutoff.endDate = cutoff;
    Meet secondEarlier = atCutoff;
    // The copy carries the first meet's ID, and swims and entries find their meet by ID, so each
    // copy needs its own.
    secondEarlier.id = QUuid::createUuid();
    secondEarlier.name = QStringLiteral("A second earlier");
    secondEarlier.endDate = cutoff.addSecs(-1);
    Meet sameDayEarlier = atCutoff;
    sameDayEarlier.id = QUuid::createUuid();
    sameDayEarlier.name = QStringLiteral("Same day, morning");
    sameDayEarlier.endDate = localDay(2023, 3, 5, 8);
    db.meets = {atCutoff, secondEarlier, sameDayEarlier};
    Athlete anna = test::athlete(QStringLiteral("Baker"), QStringLiteral("Anna"), Gender::female);
    db.athletes = {anna};

    // A swim of the kept meet dated long before the cut-off stays.
    SwimResult keptSwim;
    keptSwim.meetID = atCutoff.id;
    keptSwim.swimDate = localDay(2020, 1, 1);
    SwimResult goneSwim;
    goneSwim.meetID = secondEarlier.id;
    MeetEntry keptEntry;
    keptEntry.meetID = atCutoff.id;
    MeetEntry goneEntry;
    goneEntry.meetID = sameDayEarlier.id;
    db.results = {keptSwim, goneSwim};
    db.entries = {goneEntry, keptEntry};
    StopwatchSwim timed;
    timed.savedResultID = goneSwim.id;
    db.pastSwims = {timed};

    EXPECT_EQ(meetsEndingBefore(db, cutoff).size(), 2);
    // Two meets go but only one swim, since the same-day meet holds just an entry.
    EXPECT_EQ(resultsOfMeetsEndingBefore(db, cutoff), 1);
    purgeMeets(cutoff, db);
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets[0].id, atCutoff.id);
    EXPECT_EQ(db.results, QList<SwimResult>{keptSwim});
    EXPECT_EQ(db.entries, QList<MeetEntry>{keptEntry});
    EXPECT_EQ(db.athletes.size(), 1);
    ASSERT_EQ(db.pastSwims.size(), 1);
    // The stopwatch swim outlives its saved result, so its link is cleared rather than left
    // dangling.
    EXPECT_EQ(db.pastSwims[0].savedResultID, std::nullopt);
}

} // namespace
} // namespace qvl
