/*
 * Checks how RelaysStripModel::build turns relay events and entries into sections, lines and a
 * summary text. The strip helper indexes the fixture's database and passes events and entries as
 * separate arguments, so the tests leave f.db.entries alone. Sections follow the listed events,
 * while the summary covers the entries passed in, including one without a section.
 */
#include "grid_fixture.h"

#include "model/database_index.h"
#include "views/entries/grid/relays_strip_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace relays_strip_model_test {

using test::GridFixture;

RelaysStripModel strip(const GridFixture& f, const std::vector<MeetEvent>& events,
                       const std::vector<MeetEntry>& entries, bool comma = false)
{
    // The index ends with this call, so the returned model must not hold on to it.
    const DatabaseIndex index(f.db);
    return RelaysStripModel::build(events, entries, f.db.meets[1], f.db, index, comma);
}

TEST(RelaysStripModel, NoRelayEventsShowsOnlyTheNote)
{
    const GridFixture f = test::makeGridFixture();
    const RelaysStripModel s = strip(f, {}, {});
    EXPECT_FALSE(s.hasRelayEvents);
    EXPECT_TRUE(s.sections.empty());
    EXPECT_TRUE(s.summary.isEmpty());
    EXPECT_EQ(RelaysStripModel::noRelayEventsText(), QStringLiteral("This meet has no relay events."));
}

// A listed event keeps its section without any relays, with a count of 0 and no lines.
TEST(RelaysStripModel, EventsWithoutRelaysCountZero)
{
    const GridFixture f = test::makeGridFixture();
    const RelaysStripModel s = strip(f, {f.girlsRelay, f.boysRelay}, {});
    ASSERT_EQ(s.sections.size(), 2u);
    EXPECT_EQ(s.sections[0].title, QStringLiteral("#20 200 Free Relay"));
    EXPECT_EQ(s.sections[0].subtitle, QStringLiteral("F Open"));
    EXPECT_EQ(s.sections[0].count, QStringLiteral("0"));
    EXPECT_TRUE(s.sections[0].lines.empty());
    EXPECT_EQ(s.summary, QStringLiteral("0 relays \u00B7 0 legs filled \u00B7 0 swimmers"));
}

TEST(RelaysStripModel, SectionsLinesAndSummary)
{
    GridFixture f = test::makeGridFixture();
    MeetEntry b = f.entry(f.girlsRelay, std::nullopt, f.abc.id);
    b.relayLetter = QStringLiteral("B");
    b.relayLegs = {f.ann.id, f.bea.id, f.dee.id, f.eve.id, f.fay.id}; // the fifth slot does not count
    MeetEntry a = f.entry(f.girlsRelay, std::nullopt, f.abc.id);
    a.relayLegs = {f.ann.id, f.bea.id, std::nullopt, f.dee.id}; // slots 1, 2 and 4
    a.customTime = 105.3;
    // Without a team the line's text is just the blank and the letter, as the third line shows.
    MeetEntry c = f.entry(f.girlsRelay, std::nullopt, std::nullopt);
    c.relayLetter = QStringLiteral("C");
    // An entry whose event is not a listed relay event: no section, but
    // counted in the summary.
    MeetEntry orphan = f.entry(f.mixedIM, std::nullopt, f.abc.id);
    orphan.isRelay = true;
    // Cal makes the fifth swimmer after Ann, Bea, Dee and Eve; Fay sits in the slot that does not
    // count.
    orphan.relayLegs = {f.cal.id};
    // B is passed before A, yet the lines come back in the order of their letters.
    const RelaysStripModel s = strip(f, {f.girlsRelay}, {b, a, c, orphan}, true);
    ASSERT_EQ(s.sections.size(), 1u);
    const RelaysStripSection& section = s.sections[0];
    EXPECT_EQ(section.count, QStringLiteral("3"));
    ASSERT_EQ(section.lines.size(), 3u);
    // The custom time of 105.3 seconds is 1 minute 45.30, written with a comma as asked for in the
    // last argument of strip. The open third slot makes it 3 of 4 legs.
    EXPECT_EQ(section.lines[0], (RelaysStripLine{QStringLiteral("ABC 'A'"), QStringLiteral("3/4 legs"), true,
                                                 QStringLiteral("1:45,30")}));
    EXPECT_EQ(section.lines[1], (RelaysStripLine{QStringLiteral("ABC 'B'"), QStringLiteral("4/4 legs"), false,
                                                 QStringLiteral("NT")}));
    EXPECT_EQ(section.lines[2].team, QStringLiteral(" 'C'"));
    // Legs 3 + 4 + 0 + 1; Ann and Bea swim twice but count once.
    EXPECT_EQ(s.summary, QStringLiteral("4 relays \u00B7 8 legs filled \u00B7 5 swimmers"));
}

} // namespace relays_strip_model_test
} // namespace qvl
