/*
 * Checks the benchmark's generated team database for counts, links between records, plausible
 * times, repeatability and size. Tests of the content read it back through the document encoder
 * and decoder first, so they see what the store would load; the last two work on the encoded bytes
 * alone. The lower bounds on courses and relays rest on the sizes in smallClub(), so changing
 * those means working the bounds out again.
 */
#include "bench/synthetic_database.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <map>

namespace synthetic_database_test {

using namespace qvl;

// The database as the store reads it back from the generator's bytes.
TeamDatabase writtenAndRead(const bench::SyntheticSizes& sizes, QByteArray* bytesOut = nullptr)
{
    const QByteArray bytes = qvl::encodeDatabase(bench::syntheticDatabase(sizes));
    if (bytesOut)
        *bytesOut = bytes;
    return qvl::decodeDatabase(bytes);
}

// The fixed seed makes every test see the same data, so a bound that holds once holds on each run.
bench::SyntheticSizes smallClub()
{
    bench::SyntheticSizes sizes;
    sizes.athletes = 320;
    sizes.meets = 12;
    sizes.results = 3000;
    sizes.seed = 7;
    return sizes;
}

TEST(SyntheticDatabase, ReadsBackWithTheAskedCountsAndNeedsNoRepair)
{
    const bench::SyntheticSizes sizes = smallClub();
    QByteArray bytes;
    TeamDatabase db = writtenAndRead(sizes, &bytes);
    EXPECT_EQ(db.athletes.size(), sizes.athletes);
    EXPECT_EQ(db.meets.size(), sizes.meets);
    EXPECT_EQ(db.results.size(), sizes.results);
    // The generator makes one entry for each result.
    EXPECT_EQ(db.entries.size(), sizes.results);
    // Nothing is lost on the way through the file, and the checks an open
    // makes find nothing to mend.
    EXPECT_EQ(qvl::encodeDatabase(db), bytes);
    // Comes after the byte comparison because it takes the database itself and may change it;
    // false means there was nothing to upgrade.
    EXPECT_FALSE(qvl::upgradeSchemaIfNeeded(db));
}

TEST(SyntheticDatabase, ResultsSpreadOverTheThreeCoursesOfTheirMeets)
{
    const TeamDatabase db = writtenAndRead(smallClub());
    // Points into db.meets, which stays put because db is const and outlives the hash.
    QHash<QUuid, const Meet*> meets;
    for (const Meet& meet : db.meets)
        meets.insert(meet.id, &meet);
    std::map<Course, int> perCourse;
    for (const SwimResult& result : db.results) {
        const Meet* meet = meets.value(result.meetID);
        // An unknown id gives a null pointer from the hash, so this has to stop the test before
        // the meet is read.
        ASSERT_NE(meet, nullptr);
        EXPECT_EQ(result.course, meet->course());
        const auto event = std::find_if(meet->events.cbegin(), meet->events.cend(),
                                        [&](const MeetEvent& e) { return e.id == result.eventID; });
        ASSERT_NE(event, meet->events.cend());
        EXPECT_EQ(result.isRelay, event->isRelay);
        EXPECT_EQ(result.stroke, event->stroke);
        EXPECT_EQ(result.distance, event->distance);
        EXPECT_EQ(result.gender, event->gender);
        ++perCourse[result.course];
    }
    // An even spread would be 1000 of the 3000 for each course. A course with no results reads as
    // 0 from the map and fails here.
    for (const Course course : {Course::scy, Course::scm, Course::lcm})
        EXPECT_GT(perCourse[course], 300) << rawValue(course).toStdString();
}

TEST(SyntheticDatabase, SwimsHaveSplitsEndingAtTheirTime)
{
    const TeamDatabase db = writtenAndRead(smallClub());
    for (const SwimResult& result : db.results) {
        // One split for each full 50, and at least one: 200 gives 4, while 25 / 50 is 0 and is
        // raised to 1. It is fatal because front() and back() below need a split to read.
        ASSERT_EQ(qint64(result.splits.size()), std::max<qint64>(1, result.distance / 50));
        // Splits are running times, so the last one is the whole swim.
        EXPECT_DOUBLE_EQ(result.splits.back(), result.time);
        EXPECT_TRUE(std::is_sorted(result.splits.cbegin(), result.splits.cend()));
        // With the order checked above, a first split over zero makes them all positive.
        EXPECT_GT(result.splits.front(), 0);
    }
}

TEST(SyntheticDatabase, RelaysHaveFourLegsOfTheirTeamAndGender)
{
    const TeamDatabase db = writtenAndRead(smallClub());
    QHash<QUuid, const Athlete*> athletes;
    for (const Athlete& athlete : db.athletes)
        athletes.insert(athlete.id, &athlete);
    int relays = 0;
    int individual = 0;
    for (const SwimResult& result : db.results) {
        if (!result.isRelay) {
            ++individual;
            ASSERT_TRUE(result.athleteID);
            const Athlete* athlete = athletes.value(*result.athleteID);
            ASSERT_NE(athlete, nullptr);
            EXPECT_EQ(athlete->gender, result.gender);
            EXPECT_EQ(athlete->teamID, result.teamID);
            continue;
        }
        ++relays;
        EXPECT_FALSE(result.athleteID);
        EXPECT_FALSE(result.relayLetter.isEmpty());
        ASSERT_EQ(result.relayLegs.size(), 4u);
        ASSERT_EQ(result.relayLegNames.size(), 4);
        QSet<QUuid> swimmers;
        for (const std::optional<QUuid>& leg : result.relayLegs) {
            ASSERT_TRUE(leg);
            const Athlete* athlete = athletes.value(*leg);
            ASSERT_NE(athlete, nullptr);
            EXPECT_EQ(athlete->teamID, result.teamID);
            EXPECT_EQ(athlete->gender, result.gender);
            swimmers.insert(*leg);
        }
        // The set drops repeats, so four members mean four different swimmers.
        EXPECT_EQ(swimmers.size(), 4);
        ASSERT_TRUE(result.relayLegSplits);
        ASSERT_EQ(result.relayLegSplits->size(), 4u);
        // Leg splits are the time of each leg alone, unlike the running splits, so it is their sum
        // that has to meet the result's time.
        double total = 0;
        for (const double leg : *result.relayLegSplits)
            total += leg;
        EXPECT_NEAR(total, result.time, 0.02);
    }
    // Two relay events of the twelve per gender.
    EXPECT_GT(relays, 300);
    // Two events in twelve make about 500 relays of 3000 results. Together the two bounds admit
    // 301 to 599, since 600 relays would leave just 2400 others, which is not more than 4 × 600.
    EXPECT_GT(individual, 4 * relays);
}

// The same relay letter is never given twice to one team in one event.
TEST(SyntheticDatabase, RelayLettersAreDistinctPerTeamAndEvent)
{
    const TeamDatabase db = writtenAndRead(smallClub());
    QSet<QString> seen;
    for (const SwimResult& result : db.results) {
        if (!result.isRelay)
            continue;
        // An id's text has a fixed length, so joining the parts without a separator can't make two
        // different triples look alike.
        const QString key = result.eventID->toString() + result.teamID->toString() + result.relayLetter;
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
    }
}

TEST(SyntheticDatabase, SameSeedGivesTheSameBytes)
{
    bench::SyntheticSizes sizes = smallClub();
    sizes.results = 400;
    const QByteArray first = qvl::encodeDatabase(bench::syntheticDatabase(sizes));
    EXPECT_EQ(qvl::encodeDatabase(bench::syntheticDatabase(sizes)), first);
    sizes.seed = 8;
    // Catches a generator that ignores its seed, which would pass the comparison above.
    EXPECT_NE(qvl::encodeDatabase(bench::syntheticDatabase(sizes)), first);
}

TEST(SyntheticDatabase, DocumentIsAboutTheAskedSize)
{
    for (const double megabytes : {1.0, 3.0}) {
        const QByteArray bytes = qvl::encodeDatabase(bench::syntheticDatabase(bench::sizesForMegabytes(megabytes)));
        // The size is allowed to miss by a fifth either way: 3 megabytes may come out between 2.4
        // and 3.6, counted in units of 1024 × 1024 bytes.
        const double written = double(bytes.size()) / (1024.0 * 1024.0);
        EXPECT_GT(written, megabytes * 0.8) << megabytes;
        EXPECT_LT(written, megabytes * 1.2) << megabytes;
    }
}

} // namespace synthetic_database_test
