/*
 * Checks the meet event that is derived from a single swim result: first the title it produces
 * under different age bands and open designations, then the fields it takes over. A small builder
 * fills in the result, eventOfSwim converts it, and the title is asked of the event and not of the
 * swim.
 */
#include "model/swim_event.h"

#include <gtest/gtest.h>

namespace qvl::swim_event_test {

// The event number keeps its default here, so a test that needs one sets it afterwards.
SwimResult swimOf(Gender gender, qint64 lowAge, qint64 highAge, Stroke stroke, qint64 distance, bool isRelay)
{
    SwimResult swim;
    swim.gender = gender;
    swim.lowAge = lowAge;
    swim.highAge = highAge;
    swim.stroke = stroke;
    swim.distance = distance;
    swim.isRelay = isRelay;
    return swim;
}

// A swim without an age band (high age 0) is titled like an open event under
// every open designation; a band it does have is kept as it is.
TEST(SwimEvent, TitlesOfSwimsWithAndWithoutAnAgeBand)
{
    using O = OpenDesignation;
    struct Case {
        SwimResult swim;
        O open;
        const char* title;
    };
    // An age limit on one side gives "13 & Over" or "10 & Under", and limits on both sides give
    // "9-10". A high age of -3 counts as no limit, just as 0 does, and 0 to 109 also reads as
    // open. With the designation none the age part disappears, and a diving title leaves out the
    // distance.
    const Case cases[] = {
        {swimOf(Gender::female, 0, 0, Stroke::free, 50, false), O::open, "Women Open 50 Freestyle"},
        {swimOf(Gender::female, 0, 0, Stroke::free, 50, false), O::senior, "Women Senior 50 Freestyle"},
        {swimOf(Gender::male, 0, 0, Stroke::free, 200, true), O::none, "Men 200 Freestyle Relay"},
        {swimOf(Gender::female, 0, 0, Stroke::diving, 1, false), O::open, "Women Open Diving"},
        {swimOf(Gender::female, 0, -3, Stroke::back, 50, false), O::open, "Women Open 50 Backstroke"},
        {swimOf(Gender::male, 13, 0, Stroke::fly, 100, false), O::open, "Men 13 & Over 100 Butterfly"},
        {swimOf(Gender::male, 0, 10, Stroke::fly, 25, false), O::open, "Men 10 & Under 25 Butterfly"},
        {swimOf(Gender::female, 9, 10, Stroke::im, 100, false), O::open, "Women 9-10 100 Individual Medley"},
        {swimOf(Gender::female, 0, 109, Stroke::breast, 100, false), O::open, "Women Open 100 Breaststroke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(eventOfSwim(c.swim).title(GenderDesignation::menWomen, c.open), QString::fromUtf8(c.title));
    }
}

TEST(SwimEvent, CarriesTheSwimsEventNumberAndKind)
{
    SwimResult swim = swimOf(Gender::mixed, 11, 12, Stroke::im, 200, true);
    swim.eventNumber = 14;
    const MeetEvent event = eventOfSwim(swim);
    EXPECT_EQ(event.kind, EventKind::result);
    EXPECT_EQ(event.number, 14);
    EXPECT_EQ(event.gender, Gender::mixed);
    EXPECT_TRUE(event.isRelay);
    // The swim is a relay, yet its stroke is taken over unchanged; the relay is told by isRelay
    // alone.
    EXPECT_EQ(event.stroke, Stroke::im);
    EXPECT_EQ(event.distance, 200);
    EXPECT_EQ(event.lowAge, 11);
    EXPECT_EQ(event.highAge, 12);
}

} // namespace qvl::swim_event_test
