/*
 * Checks the starting values of a MeetEvent, its JSON form and the titles and diving labels built
 * from its fields. The JSON tests draw on the events of the first meet in a shared fixture, whose
 * last event is a diving event with a board and so carries the optional key too. The title and
 * label tests build events in code and run them through tables of expected texts. Positions and
 * values in the fixture are part of the expectations, so editing it means editing these tests.
 */
#include "model/meet_event.h"

#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::expectKeysOptional;
using test::expectKeysRequired;
using test::fixtureJson;
using test::jsonText;
using test::with;

// A missing key or index yields an empty array here instead of an error, as Qt's JSON lookups do.
// The count checks in the tests that use it are what catch a fixture that has moved or changed
// shape.
QJsonArray storedEvents()
{
    return fixtureJson(QStringLiteral("model/meets.json")).toObject().value(QStringLiteral("meets")).toArray().at(0).toObject().value(
        QStringLiteral("events")).toArray();
}

TEST(MeetEvent, NewEvent)
{
    const MeetEvent e;
    EXPECT_FALSE(e.id.isNull());
    EXPECT_NE(MeetEvent{}.id, e.id);
    EXPECT_EQ(e.kind, EventKind::entry);
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.letter, QString());
    EXPECT_EQ(e.gender, Gender::female);
    EXPECT_FALSE(e.isRelay);
    EXPECT_EQ(e.stroke, Stroke::free);
    EXPECT_EQ(e.distance, 100);
    EXPECT_EQ(e.lowAge, 0);
    EXPECT_EQ(e.highAge, 109);
    EXPECT_EQ(e.session, 0);
    EXPECT_EQ(e.division, QString());
    EXPECT_EQ(e.fee, 0);
    EXPECT_EQ(e.numDives, 0);
    EXPECT_EQ(e.rounds, QStringLiteral("F"));
    EXPECT_EQ(e.qualifying, QualifyingTimes{});
    EXPECT_EQ(e.maxEntriesPerTeam, 0);
    EXPECT_EQ(e.diveBoard, std::nullopt);
    EXPECT_EQ((QualifyingTimes{0, 0, 0, 0, 0, 0, 0}), QualifyingTimes{});
    // The starting ages 0 and 109 count as open, which is why the title of a new event says "Open"
    // and shows no age range.
    EXPECT_EQ(e.title(GenderDesignation::menWomen, OpenDesignation::open), QStringLiteral("Women Open 100 Freestyle"));
    EXPECT_EQ(MeetEvent::fromJson(e.toJson()), e);
}

TEST(MeetEvent, FixtureReadsWritesAndReadsBack)
{
    const QJsonArray stored = storedEvents();
    ASSERT_EQ(stored.size(), 4);
    for (const QJsonValue& value : stored) {
        const MeetEvent e = MeetEvent::fromJson(value);
        // Comparing the written text with the stored text catches a key that is lost or altered on
        // the way, which comparing two MeetEvent values could not show.
        EXPECT_EQ(jsonText(e.toJson()), jsonText(value));
        EXPECT_EQ(MeetEvent::fromJson(e.toJson()), e);
    }
    const MeetEvent diving = MeetEvent::fromJson(stored.at(3));
    EXPECT_EQ(diving.diveBoard, 3);
    EXPECT_EQ(diving.qualifying.divePoints, 185.5);
    EXPECT_EQ(MeetEvent::fromJson(stored.at(0)).qualifying.fasterY, 75.49);
}

TEST(MeetEvent, RequiredAndOptionalKeys)
{
    const QJsonObject diving = storedEvents().at(3).toObject();
    // The list comes from the fixture itself; the count of 17 keeps it honest, since a key missing
    // from the stored event would otherwise go unchecked.
    QStringList required = diving.keys();
    required.removeAll(QStringLiteral("diveBoard"));
    ASSERT_EQ(required.size(), 17);
    expectKeysRequired<MeetEvent>(diving, required);
    expectKeysOptional<MeetEvent>(diving, {QStringLiteral("diveBoard")});
    // diveBoard is a whole number even for the 7.5 m board, which is stored as 7 and becomes "7.5
    // m" only in the label.
    EXPECT_THROW(MeetEvent::fromJson(with(diving, QStringLiteral("diveBoard"), 7.5)), JsonReadError);
    for (const char* key : {"kind", "gender", "stroke"}) {
        SCOPED_TRACE(key);
        // Only the exact raw values: "W" is no gender, "G" no stroke.
        EXPECT_THROW(MeetEvent::fromJson(with(diving, QString::fromLatin1(key), QStringLiteral("W"))), JsonReadError);
        EXPECT_THROW(MeetEvent::fromJson(with(diving, QString::fromLatin1(key), QStringLiteral("G"))), JsonReadError);
    }

    const QJsonObject qualifying = diving.value(QStringLiteral("qualifying")).toObject();
    ASSERT_EQ(qualifying.size(), 7);
    expectKeysRequired<QualifyingTimes>(qualifying, qualifying.keys());
    // A qualifying object that lacks a key fails the event.
    EXPECT_THROW(MeetEvent::fromJson(with(diving, QStringLiteral("qualifying"),
                                               test::without(qualifying, QStringLiteral("divePoints")))),
                 JsonReadError);
}

// Fields not passed in keep their values from a new MeetEvent, so diveBoard stays empty and
// numDives stays 0 until the caller sets them.
MeetEvent event(Gender gender, qint64 low, qint64 high, Stroke stroke, qint64 distance, bool relay)
{
    MeetEvent e;
    e.gender = gender;
    e.lowAge = low;
    e.highAge = high;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

TEST(MeetEvent, Titles)
{
    using G = GenderDesignation;
    using O = OpenDesignation;
    const MeetEvent men100 = event(Gender::male, 0, 109, Stroke::free, 100, false);
    const MeetEvent girlsIm = event(Gender::female, 11, 12, Stroke::im, 200, false);
    const MeetEvent mixedMedley = event(Gender::mixed, 15, 109, Stroke::im, 200, true);
    // The distance of 1 does not show up in the expected title: for diving, the board and the dive
    // count take the place of distance and stroke.
    MeetEvent womenDiving = event(Gender::female, 0, 109, Stroke::diving, 1, false);
    womenDiving.diveBoard = 3;
    womenDiving.numDives = 6;
    struct Case {
        MeetEvent event;
        G gender;
        O open;
        const char* title;
    };
    // A high age of 99 or 109 means no upper limit, while 98 is a real one: 0 to 98 gives "98 &
    // Under", 13 to 99 gives "13 & Over", and 11 to 11 gives just "11". The open designation
    // matters only for an open event, so girlsIm keeps "11-12" under both open and none. Mixed
    // reads the same under all three gender designations.
    const Case cases[] = {
        {men100, G::menWomen, O::open, "Men Open 100 Freestyle"},
        {men100, G::menWomen, O::senior, "Men Senior 100 Freestyle"},
        {men100, G::menWomen, O::none, "Men 100 Freestyle"},
        {men100, G::boysGirls, O::open, "Boys Open 100 Freestyle"},
        {men100, G::maleFemale, O::none, "Male 100 Freestyle"},
        {girlsIm, G::boysGirls, O::open, "Girls 11-12 200 Individual Medley"},
        {girlsIm, G::maleFemale, O::open, "Female 11-12 200 Individual Medley"},
        {girlsIm, G::menWomen, O::none, "Women 11-12 200 Individual Medley"},
        {mixedMedley, G::menWomen, O::open, "Mixed 15 & Over 200 Medley Relay"},
        {mixedMedley, G::maleFemale, O::none, "Mixed 15 & Over 200 Medley Relay"},
        {mixedMedley, G::boysGirls, O::senior, "Mixed 15 & Over 200 Medley Relay"},
        {event(Gender::male, 0, 99, Stroke::back, 50, false), G::menWomen, O::open, "Men Open 50 Backstroke"},
        {event(Gender::male, 0, 98, Stroke::back, 50, false), G::menWomen, O::open, "Men 98 & Under 50 Backstroke"},
        {event(Gender::female, 0, 10, Stroke::fly, 25, false), G::boysGirls, O::open, "Girls 10 & Under 25 Butterfly"},
        {event(Gender::female, 11, 11, Stroke::breast, 50, false), G::boysGirls, O::open, "Girls 11 50 Breaststroke"},
        {event(Gender::male, 13, 99, Stroke::free, 400, true), G::menWomen, O::open, "Men 13 & Over 400 Freestyle Relay"},
        // Only a low age of exactly 0 is open; a lower one goes to the age label.
        {event(Gender::male, -1, 109, Stroke::free, 100, false), G::menWomen, O::senior, "Men Open 100 Freestyle"},
        {womenDiving, G::menWomen, O::open, "Women Open 3 m Diving (6 dives)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.event.title(c.gender, c.open), QString::fromUtf8(c.title));
    }
}

TEST(MeetEvent, DivingLabels)
{
    struct Case {
        std::optional<qint64> board;
        qint64 dives;
        const char* label;
    };
    // Boards 5 and 10 are labelled as platforms. A missing board drops the height, but a board of
    // 0 is a value and prints "0 m". The dive count appears only above zero, so -2 is left out
    // like 0.
    const Case cases[] = {
        {3, 6, "3 m Diving (6 dives)"},
        {10, 6, "10 m platform Diving (6 dives)"},
        {5, 0, "5 m platform Diving"},
        {7, 6, "7.5 m Diving (6 dives)"},
        {1, -2, "1 m Diving"},
        {std::nullopt, 0, "Diving"},
        {std::nullopt, 1, "Diving (1 dives)"},
        {0, 11, "0 m Diving (11 dives)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MeetEvent e;
        e.stroke = Stroke::diving;
        e.diveBoard = c.board;
        e.numDives = c.dives;
        EXPECT_EQ(e.divingLabel(), QString::fromUtf8(c.label));
        EXPECT_TRUE(e.isDiving());
    }
    EXPECT_FALSE(MeetEvent{}.isDiving());
}

} // namespace
} // namespace qvl
