/*
 * Facility and RelayBestTime are checked as new values and as stored JSON, with samples taken from
 * the facilities.json fixture. For each type, one test fixes the defaults, one sends the fixture
 * records through reading and writing, and one spoils or removes members of a good record.
 * Optional members may be absent and are then left out when written, while a malformed member
 * makes fromJson throw JsonReadError. Every test reads the fixture anew or builds its own record,
 * so their order does not matter.
 */
#include "model/facility.h"
#include "model/relay_best_time.h"

#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// An absent key gives an empty array rather than an error, which the size assertions in the
// round-trip tests turn into a clear failure.
QJsonArray fixtureArray(const char* key)
{
    return test::fixtureObject(QStringLiteral("model/facilities.json")).value(QLatin1String(key)).toArray();
}

TEST(Facility, NewFacilityHasOnlyItsIdentity)
{
    const Facility f{};
    EXPECT_FALSE(f.id.isNull());
    EXPECT_TRUE(f.name.isEmpty() && f.location.isEmpty() && f.notes.isEmpty());
    EXPECT_FALSE(f.lanes || f.course || f.address || f.city || f.state || f.zip || f.altitude);
    // Members without a value are left out completely, while empty text is still written. The
    // expected keys are in alphabetical order because QJsonObject keeps them sorted.
    EXPECT_EQ(f.toJson().toObject().keys(), (QStringList{"id", "location", "name", "notes"}));
}

TEST(Facility, FixtureRoundTripsExactly)
{
    const QJsonArray facilities = fixtureArray("facilities");
    ASSERT_EQ(facilities.size(), 2);
    const Facility full = test::expectRoundTrip<Facility>(facilities.at(0));
    EXPECT_EQ(full.lanes, 8);
    EXPECT_EQ(full.course, Course::scm);
    EXPECT_EQ(full.zip, QStringLiteral("97477"));
    EXPECT_EQ(full.altitude, 140);
    // Only the four required keys: every optional field none, and only those
    // four written back.
    const Facility bare = test::expectRoundTrip<Facility>(facilities.at(1));
    EXPECT_FALSE(bare.lanes || bare.course || bare.address || bare.city || bare.state || bare.zip || bare.altitude);
}

TEST(Facility, RequiredOptionalAndMalformedMembers)
{
    const QJsonValue good = fixtureArray("facilities").at(0);
    // The listed members may be missing; the other four are the ones that even the barest facility
    // has.
    test::expectMemberRules<Facility>(good, {}, {"lanes", "course", "address", "city", "state", "zip", "altitude"});
    // Reading a stored course takes exact raw values only, so SCY and M fail here although the
    // lenient courseFromCode accepts them. Empty text fails too and does not mean that there is no
    // course.
    for (const QJsonValue& bad : {QJsonValue("s"), QJsonValue("SCY"), QJsonValue("M"), QJsonValue("")}) {
        SCOPED_TRACE(bad.toString().toStdString());
        EXPECT_THROW(Facility::fromJson(test::withValueAt(good, {"course"}, bad)), JsonReadError);
    }
    // A lane count with a fraction is refused, not rounded to 8 or 9.
    EXPECT_THROW(Facility::fromJson(test::withValueAt(good, {"lanes"}, 8.5)), JsonReadError);
    EXPECT_THROW(Facility::fromJson(test::withValueAt(good, {"id"}, QStringLiteral("pool-1"))), JsonReadError);
}

TEST(RelayBestTime, NewRecordValues)
{
    const RelayBestTime t{};
    EXPECT_FALSE(t.id.isNull());
    EXPECT_FALSE(t.teamID || t.date);
    EXPECT_EQ(t.stroke, Stroke::free);
    EXPECT_EQ(t.distance, 200);
    EXPECT_EQ(t.gender, Gender::female);
    EXPECT_EQ(t.letter, "A");
    EXPECT_EQ(t.time, 0.0);
    EXPECT_EQ(t.course, Course::scy);
    EXPECT_TRUE(t.meetName.isEmpty() && t.legNames.isEmpty() && t.legIDs.empty());
    const QJsonObject written = t.toJson().toObject();
    // Enums are written as their raw letters, and A for free happens to be the same text as the
    // default relay letter.
    EXPECT_EQ(written.value("stroke"), "A");
    EXPECT_EQ(written.value("gender"), "F");
    EXPECT_EQ(written.value("course"), "Y");
    EXPECT_FALSE(written.contains("teamID") || written.contains("date"));
}

TEST(RelayBestTime, FixtureRoundTripsWithUnlinkedLegsInPlace)
{
    const QJsonArray times = fixtureArray("relayBestTimes");
    ASSERT_EQ(times.size(), 2);
    const RelayBestTime medley = test::expectRoundTrip<RelayBestTime>(times.at(0));
    ASSERT_EQ(medley.legIDs.size(), 4u);
    // A leg with no linked athlete keeps its place as an empty entry. Only the second leg is
    // linked here, and dropping the empty ones would move it to the first leg.
    EXPECT_FALSE(medley.legIDs[0]);
    EXPECT_EQ(medley.legIDs[1], QUuid::fromString(QStringLiteral("C4D5E6F7-A8B9-4C0D-8E1F-2A3B4C5D6E7F")));
    EXPECT_FALSE(medley.legIDs[2] || medley.legIDs[3]);
    EXPECT_EQ(medley.stroke, Stroke::im);
    // Exact comparison works because the time is stored and read as the same double, with no
    // arithmetic in between.
    EXPECT_EQ(medley.time, 108.42);
    const RelayBestTime free = test::expectRoundTrip<RelayBestTime>(times.at(1));
    EXPECT_FALSE(free.teamID || free.date);
    EXPECT_EQ(free.gender, Gender::mixed);
    EXPECT_EQ(free.course, Course::lcm);
}

TEST(RelayBestTime, RequiredOptionalAndMalformedMembers)
{
    const QJsonValue good = fixtureArray("relayBestTimes").at(0);
    test::expectMemberRules<RelayBestTime>(good, {}, {"teamID", "date"});
    struct Case {
        // Steps from the record down to the value to replace; an array index is written as text,
        // so {"legIDs", "0"} is the first leg.
        test::JsonPath path;
        QJsonValue value;
    };
    // Each row puts one bad value into a good record. Raw letters are case-sensitive, a leg must
    // be a UUID and not a name or number, and an empty team ID is an error instead of standing for
    // no team.
    const Case cases[] = {
        {{"stroke"}, QStringLiteral("G")},
        {{"stroke"}, QStringLiteral("a")},
        {{"gender"}, QStringLiteral("W")},
        {{"course"}, QStringLiteral("y")},
        {{"distance"}, 200.5},
        {{"legIDs", "0"}, QStringLiteral("leg one")},
        {{"legIDs", "0"}, 7},
        {{"teamID"}, QStringLiteral("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        EXPECT_THROW(RelayBestTime::fromJson(test::withValueAt(good, c.path, c.value)), JsonReadError);
    }
}

} // namespace
} // namespace qvl
