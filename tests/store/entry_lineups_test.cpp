/*
 * Runs the relay lineup repair on small databases and checks which results feed which entries.
 * Apart from the direct checks of fourLegSlots, the tests build a LineupScene, put a few results
 * and entries in its database, call fillRelayEntryLineups and compare both the returned count and
 * the entries left behind. Finals feed relayLegs and relayLegSplits, while prelims feed
 * prelimRelayLegs. The two paths meet in one place: a final lets a prelim without athletes give
 * the entry four empty prelim slots. The last argument of the call limits the repair to lineups
 * that are still empty.
 */
#include "store/repairs/schema_repair.h"

#include "store/repair_test_support.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace test::repair;

// No value means no limit on the meets. That differs from a set with nothing in it, which lets no
// meet through, as the MeetLimit test shows.
const std::optional<QSet<QUuid>> allMeets;
// Four slots without athletes are not the same value as a lineup of length 0, and several tests
// tell the two apart.
const RelayLegs fourEmpty{std::nullopt, std::nullopt, std::nullopt, std::nullopt};

// The order of the members matters: meet is built from relay, and the helpers below read meet,
// relay and team.
struct LineupScene {
    QUuid team = fixedID(100);
    QUuid a1 = fixedID(1), a2 = fixedID(2), a3 = fixedID(3), a4 = fixedID(4);
    QUuid p1 = fixedID(11), p2 = fixedID(12);
    MeetEvent relay = relayEvent(5);
    Meet meet = meetWith({relay});
    TeamDatabase db;

    // The database gets a copy of the meet. A test that changes meet afterwards must assign
    // db.meets again, or the repair will not see the change.
    LineupScene() { db.meets = {meet}; }

    // No round is passed here, so the helper relies on relayResult making a final by default.
    SwimResult final(RelayLegs lineup) const { return relayResult(meet, relay, team, std::move(lineup)); }
    SwimResult prelim(RelayLegs lineup) const
    {
        return relayResult(meet, relay, team, std::move(lineup), Round::prelim);
    }
    // Without an argument the entry has a lineup of length 0, not four empty slots.
    MeetEntry entry(RelayLegs lineup = {}) const { return relayEntry(meet, relay, team, std::move(lineup)); }
    RelayLegs finalLineup() const { return legs({a1, a2, a3, a4}); }
};

TEST(FillRelayEntryLineups, FillsAnEmptyEntryFromItsFinal)
{
    LineupScene s;
    SwimResult final = s.final(s.finalLineup());
    // The fifth time belongs to no leg of a four-leg relay. The expected list below ends at 28.4,
    // so the copy is cut to four.
    final.relayLegSplits = std::vector<double>{25.1, 26.2, 27.3, 28.4, 99};
    s.db.results = {final};
    s.db.entries = {s.entry()};
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, true), 1);
    EXPECT_EQ(s.db.entries[0].relayLegs, s.finalLineup());
    EXPECT_EQ(s.db.entries[0].relayLegSplits, (std::vector<double>{25.1, 26.2, 27.3, 28.4}));
    EXPECT_FALSE(s.db.entries[0].prelimRelayLegs.has_value());
    // The repair reads results and writes entries, so the result must come out as it went in.
    EXPECT_EQ(s.db.results[0], final);
}

TEST(FillRelayEntryLineups, MeetLimit)
{
    LineupScene s;
    s.db.results = {s.final(s.finalLineup())};
    s.db.entries = {s.entry()};
    const TeamDatabase before = s.db;
    // An empty set and a set with a foreign ID both leave the entry alone. The third call, on the
    // same data but with the right meet ID, returns 1, which proves that the zeros come from the
    // limit and not from a failed match.
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, QSet<QUuid>{}, false), 0);
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, QSet<QUuid>{fixedID(999)}, false), 0);
    EXPECT_EQ(s.db.entries, before.entries);
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, QSet<QUuid>{s.meet.id}, false), 1);
    EXPECT_EQ(s.db.entries[0].relayLegs, s.finalLineup());
}

TEST(FillRelayEntryLineups, WhichResultsMatchAnEntry)
{
    // The changes are plain function pointers, so the lambdas cannot capture anything. The two
    // extra events are made anew for each case and are therefore handed in as arguments.
    struct Case {
        const char* name;
        void (*changeEntry)(MeetEntry&);
        void (*changeResult)(SwimResult&, const MeetEvent& twin, const MeetEvent& lowerLetter);
        bool matches;
    };
    // A result is tied to its entry through the event, the team and the relay letter. The relay
    // letter is compared without blanks and letter case, but the letter of the event is compared
    // exactly: "a" is another event than "A". If the result has no event ID, or one the meet does
    // not know, its number, stroke, distance and gender decide. An entry gets no such second
    // chance: without a known event it stays empty.
    const Case cases[] = {
        {"same event, team and letter", [](MeetEntry&) {}, [](SwimResult&, const MeetEvent&, const MeetEvent&) {}, true},
        {"letter with blanks and in lower case",
         [](MeetEntry& e) { e.relayLetter = QStringLiteral("a \t"); },
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.relayLetter = QStringLiteral(" A"); }, true},
        {"another letter", [](MeetEntry& e) { e.relayLetter = QStringLiteral("B"); },
         [](SwimResult&, const MeetEvent&, const MeetEvent&) {}, false},
        {"another team", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.teamID = fixedID(101); }, false},
        {"result without team", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.teamID.reset(); }, false},
        {"a second record of the same relay event", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent& twin, const MeetEvent&) { r.eventID = twin.id; }, true},
        {"a record differing in letter case", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent& lower) { r.eventID = lower.id; }, false},
        {"no event but the same number, stroke, distance and gender", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.eventID.reset(); }, true},
        {"unknown event but the same number, stroke, distance and gender", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.eventID = fixedID(998); }, true},
        {"no event and another number", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) {
             // Clearing the ID first is what makes the number count, because the result is then
             // matched by its own fields.
             r.eventID.reset();
             r.eventNumber = 6;
         },
         false},
        {"no event and another gender", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) {
             // The same route as above, this time broken by the gender while the number still
             // agrees.
             r.eventID.reset();
             r.gender = Gender::mixed;
         },
         false},
        {"a leg swim, not a relay result", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.legType = LegType::leadOff; }, false},
        {"not a relay", [](MeetEntry&) {},
         [](SwimResult& r, const MeetEvent&, const MeetEvent&) { r.isRelay = false; }, false},
        {"entry without team", [](MeetEntry& e) { e.teamID.reset(); },
         [](SwimResult&, const MeetEvent&, const MeetEvent&) {}, false},
        {"entry not a relay", [](MeetEntry& e) { e.isRelay = false; },
         [](SwimResult&, const MeetEvent&, const MeetEvent&) {}, false},
        {"entry without event", [](MeetEntry& e) { e.eventID.reset(); },
         [](SwimResult&, const MeetEvent&, const MeetEvent&) {}, false},
        {"entry of an unknown event", [](MeetEntry& e) { e.eventID = fixedID(997); },
         [](SwimResult&, const MeetEvent&, const MeetEvent&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineupScene s;
        MeetEvent sameShape = relayEvent(5);
        MeetEvent lowerLetter = relayEvent(5);
        // This sets the letter on the event inside the meet, while s.relay keeps the one it had.
        // All three events share the number 5 and differ from here on in their letters alone: A, A
        // and a.
        s.meet.events[0].letter = QStringLiteral("A");
        sameShape.letter = QStringLiteral("A");
        lowerLetter.letter = QStringLiteral("a");
        s.meet.events.push_back(sameShape);
        s.meet.events.push_back(lowerLetter);
        // The scene copied the meet before the two events were added, so the copy in the database
        // is replaced here.
        s.db.meets = {s.meet};
        SwimResult final = s.final(s.finalLineup());
        c.changeResult(final, sameShape, lowerLetter);
        MeetEntry entry = s.entry();
        c.changeEntry(entry);
        s.db.results = {final};
        s.db.entries = {entry};
        EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, false), c.matches ? 1 : 0);
        // An entry without a match keeps its lineup of length 0; it is not padded to four empty
        // slots.
        EXPECT_EQ(s.db.entries[0].relayLegs, c.matches ? s.finalLineup() : RelayLegs{});
    }
}

TEST(FillRelayEntryLineups, ChoosesTheFirstFinalWithLegAthletes)
{
    LineupScene s;
    // The first final has four slots but no athlete and is passed over. The third has an athlete
    // but comes after the second, which has already been chosen.
    s.db.results = {s.final(fourEmpty), s.final(s.finalLineup()), s.final(legs({s.p1}))};
    s.db.entries = {s.entry()};
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, true), 1);
    EXPECT_EQ(s.db.entries[0].relayLegs, s.finalLineup());
}

TEST(FillRelayEntryLineups, FinalWithoutLegAthletesIsNotCopiedButStillCountsForThePrelims)
{
    LineupScene s;
    s.db.results = {s.final({}), s.final(fourEmpty), s.prelim({})};
    const MeetEntry entry = s.entry(legs({s.a1}));
    s.db.entries = {entry};
    // The one change counted is the prelim lineup. The final lineup keeps a1, since neither final
    // has an athlete to copy.
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, false), 1);
    EXPECT_EQ(s.db.entries[0].relayLegs, entry.relayLegs);
    EXPECT_EQ(s.db.entries[0].prelimRelayLegs, fourEmpty);
}

TEST(FillRelayEntryLineups, OnlyEmptyLineupsAreFilledWhenAskedSo)
{
    struct Case {
        const char* name;
        RelayLegs lineup;
        const char* notes;
        bool filled;
    };
    const QUuid x = fixedID(50);
    // A lineup counts as empty when its first four slots hold no athlete and the notes name none
    // of the legs 1 to 4. "Leg 5: Nobody" is out of range and "Leg 2 Bo" lacks the colon, so
    // neither protects the entry. An athlete in the fifth slot does not protect it either.
    const Case cases[] = {
        {"no slots, no names", {}, "", true},
        {"empty slots, unrelated notes", legs({std::nullopt, std::nullopt}), "Leg 5: Nobody\nLeg 2 Bo", true},
        {"athlete in the third slot", legs({std::nullopt, std::nullopt, x}), "", false},
        {"second leg named", {}, "Leg 2: Bo Kim", false},
        {"athlete only in the fifth slot", legs({std::nullopt, std::nullopt, std::nullopt, std::nullopt, x}), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineupScene s;
        SwimResult final = s.final(s.finalLineup());
        final.relayLegSplits = std::vector<double>{25, 26, 27, 28};
        MeetEntry entry = s.entry(c.lineup);
        entry.notes = QString::fromUtf8(c.notes);
        s.db.results = {final};
        s.db.entries = {entry};
        EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, true), c.filled ? 1 : 0);
        if (c.filled) {
            // Only the first four slots are compared, because one of these entries has an athlete
            // in its fifth slot and this test leaves open what becomes of him.
            EXPECT_EQ(SchemaRepair::fourLegSlots(s.db.entries[0].relayLegs), s.finalLineup());
            EXPECT_EQ(s.db.entries[0].relayLegSplits, (std::vector<double>{25, 26, 27, 28}));
        } else {
            EXPECT_EQ(s.db.entries[0], entry);
        }
    }
}

TEST(FillRelayEntryLineups, ReplacingKeepsLaterAthletesThatAreNotAmongTheNewFour)
{
    LineupScene s;
    const QUuid x = fixedID(50), y = fixedID(51), z = fixedID(52);
    s.db.results = {s.final(legs({s.a1, s.a2, s.a3, s.a4, y}))};
    // The first four slots are replaced, so y is lost. Of the rest, z, a2, empty, z, x, the repair
    // drops a2, who now swims the second leg, and the empty slot. What remains is z, z, x: the
    // order and the repeated z are kept, and x stays although he also stood in a replaced slot.
    // The y in the result's fifth slot is not copied.
    s.db.entries = {s.entry(legs({x, y, std::nullopt, std::nullopt, z, s.a2, std::nullopt, z, x}))};
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, false), 1);
    EXPECT_EQ(s.db.entries[0].relayLegs, legs({s.a1, s.a2, s.a3, s.a4, z, z, x}));
}

TEST(FillRelayEntryLineups, ShortFinalLineupIsPaddedToFourSlots)
{
    LineupScene s;
    // Padding goes at the end, so a2 stays the second leg instead of moving up to the first.
    s.db.results = {s.final(legs({std::nullopt, s.a2}))};
    s.db.entries = {s.entry()};
    SchemaRepair::fillRelayEntryLineups(s.db, allMeets, true);
    EXPECT_EQ(s.db.entries[0].relayLegs, legs({std::nullopt, s.a2, std::nullopt, std::nullopt}));
}

TEST(FillRelayEntryLineups, LegTimesAreTakenOnlyWhenTheEntryHasNone)
{
    struct Case {
        const char* name;
        std::optional<std::vector<double>> entryTimes;
        std::optional<std::vector<double>> resultTimes;
        std::optional<std::vector<double>> expected;
    };
    const std::vector<double> resultTimes{25, 26, 27, 28};
    // One time other than zero is enough to keep the entry's list whole: {0, 30, 0, 0} is not
    // completed from the result. A list of zeros counts as no times on either side, so the entry's
    // two zeros are not exchanged for the result's four. Unlike lineups, a short list of times is
    // not padded: two times stay two.
    const Case cases[] = {
        {"entry has leg times", std::vector<double>{0, 30, 0, 0}, resultTimes, std::vector<double>{0, 30, 0, 0}},
        {"entry has none", std::nullopt, resultTimes, resultTimes},
        {"entry has only zeros", std::vector<double>{0, 0, 0, 0}, resultTimes, resultTimes},
        {"result has two", std::nullopt, std::vector<double>{25, 26}, std::vector<double>{25, 26}},
        {"result has only zeros", std::vector<double>{0, 0}, std::vector<double>{0, 0, 0, 0},
         std::vector<double>{0, 0}},
        {"result has none", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineupScene s;
        SwimResult final = s.final(s.finalLineup());
        final.relayLegSplits = c.resultTimes;
        MeetEntry entry = s.entry();
        entry.relayLegSplits = c.entryTimes;
        s.db.results = {final};
        s.db.entries = {entry};
        SchemaRepair::fillRelayEntryLineups(s.db, allMeets, false);
        EXPECT_EQ(s.db.entries[0].relayLegSplits, c.expected);
    }
}

TEST(FillRelayEntryLineups, NamedLegKeepsTheLegTimesToo)
{
    LineupScene s;
    SwimResult final = s.final(s.finalLineup());
    final.relayLegSplits = std::vector<double>{25, 26, 27, 28};
    MeetEntry entry = s.entry();
    // When only empty lineups are filled, a leg named in the notes holds back the whole entry. The
    // leg times are then not taken either, although the entry has none.
    entry.notes = QStringLiteral("Leg 1: Ann Lee");
    s.db.results = {final};
    s.db.entries = {entry};
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, true), 0);
    EXPECT_EQ(s.db.entries[0], entry);
}

TEST(FillRelayEntryLineups, PrelimLineup)
{
    struct Case {
        const char* name;
        bool withFinal;
        bool prelimHasAthletes;
        std::optional<RelayLegs> entryPrelim;
        bool fillOnlyEmpty;
        std::optional<RelayLegs> expected;
    };
    const QUuid p1 = fixedID(11), p2 = fixedID(12), x = fixedID(50);
    const RelayLegs prelimFour{p1, p2, std::nullopt, std::nullopt};
    // Prelim athletes fill a lineup without athletes, or replace one with athletes if the flag
    // allows it. Here an athlete in the fifth slot does protect the lineup, unlike in the final
    // lineup. A prelim without athletes matters only beside a final, and then four empty slots are
    // written just where the lineup is absent or has length 0; a lineup of one empty slot stays as
    // it is.
    const Case cases[] = {
        {"prelim athletes fill an absent lineup", false, true, std::nullopt, true, prelimFour},
        {"prelim athletes fill an empty-slot lineup", false, true, fourEmpty, true, prelimFour},
        {"a lineup with an athlete stays when filling only empty", false, true,
         legs({std::nullopt, std::nullopt, std::nullopt, std::nullopt, x}), true,
         legs({std::nullopt, std::nullopt, std::nullopt, std::nullopt, x})},
        {"a lineup with an athlete is replaced otherwise", false, true, legs({x}), false, prelimFour},
        {"prelim without athletes and no final", false, false, std::nullopt, false, std::nullopt},
        {"prelim without athletes, with a final, absent lineup", true, false, std::nullopt, true, fourEmpty},
        {"prelim without athletes, with a final, lineup of length 0", true, false, RelayLegs{}, false, fourEmpty},
        {"prelim without athletes, with a final, lineup of empty slots", true, false, legs({std::nullopt}), false,
         legs({std::nullopt})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineupScene s;
        s.db.results = {s.prelim(c.prelimHasAthletes ? legs({s.p1, s.p2}) : RelayLegs{})};
        // The added final has no athletes, so it cannot fill relayLegs; its presence alone changes
        // the outcome.
        if (c.withFinal)
            s.db.results.append(s.final({}));
        MeetEntry entry = s.entry();
        entry.prelimRelayLegs = c.entryPrelim;
        s.db.entries = {entry};
        const int count = SchemaRepair::fillRelayEntryLineups(s.db, allMeets, c.fillOnlyEmpty);
        EXPECT_EQ(s.db.entries[0].prelimRelayLegs, c.expected);
        // The prelim lineup is the only field that can change here, so the count follows from
        // whether the expected lineup equals the one the entry began with.
        EXPECT_EQ(count, c.expected == c.entryPrelim ? 0 : 1);
        EXPECT_TRUE(s.db.entries[0].relayLegs.empty()) << "the final lineup is not fed by a prelim";
    }
}

TEST(FillRelayEntryLineups, AnEntryThatComesOutEqualIsNotCounted)
{
    LineupScene s;
    SwimResult final = s.final(s.finalLineup());
    final.relayLegSplits = std::vector<double>{25, 26, 27, 28};
    MeetEntry entry = s.entry(s.finalLineup());
    // The first time differs from the result's 25. Had the repair overwritten the times, the entry
    // would have changed and been counted, so 0 shows that the times were kept and that a matching
    // result alone does not count.
    entry.relayLegSplits = std::vector<double>{24, 26, 27, 28};
    s.db.results = {final};
    s.db.entries = {entry};
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, false), 0);
    EXPECT_EQ(s.db.entries[0], entry);
}

TEST(FillRelayEntryLineups, OtherRoundsNeverFeedAnEntry)
{
    // The flag is false and the entry is empty, so nothing but the round can keep these lineups
    // out.
    for (const Round round : {Round::semi, Round::swimOff, Round::timeTrial}) {
        SCOPED_TRACE(rawValue(round).toStdString());
        LineupScene s;
        s.db.results = {relayResult(s.meet, s.relay, s.team, s.finalLineup(), round)};
        s.db.entries = {s.entry()};
        EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(s.db, allMeets, false), 0);
        EXPECT_TRUE(s.db.entries[0].relayLegs.empty());
        EXPECT_FALSE(s.db.entries[0].prelimRelayLegs.has_value());
    }
}

TEST(FillRelayEntryLineups, FourLegSlotsCutsOrPads)
{
    const QUuid a = fixedID(1), b = fixedID(2);
    EXPECT_EQ(SchemaRepair::fourLegSlots({}), fourEmpty);
    EXPECT_EQ(SchemaRepair::fourLegSlots(legs({std::nullopt, a})), legs({std::nullopt, a, std::nullopt, std::nullopt}));
    // The cut goes by position alone: the repeated athlete is kept and both b are dropped.
    EXPECT_EQ(SchemaRepair::fourLegSlots(legs({a, a, a, a, b, b})), legs({a, a, a, a}));
}

} // namespace
} // namespace qvl
