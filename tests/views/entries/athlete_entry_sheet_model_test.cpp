/*
 * Exercises two models over one shared meet fixture: one for a single athlete's entries in a meet,
 * and one for the list of a team's athletes. A test changes f.db, calls load() to copy it into the
 * store, builds a model and checks its texts or acts through it. After load() the store is what
 * counts, so later changes are made there. Event rows are snapshots, which the tests fetch again
 * after an edit to see its effect.
 */
#include "entries_fixture.h"

#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "views/entries/athlete_entry_sheet_model.h"
#include "views/entries/entries_by_name_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

class EntriesByNameTest : public ::testing::Test {
protected:
    // The decimal separator lives in user defaults, outside the fixture, so it is fixed before
    // each test and removed afterwards to keep the setting from leaking into other tests.
    void SetUp() override
    {
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    void TearDown() override { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }

    // Refers to the fixture's copy of the meet, not the stored one; a change made through it has
    // no effect on a model until load() runs.
    Meet& meet() { return f.db.meets[1]; }
    void load()
    {
        EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db = f.db; }));
    }
    // Athletes are addressed by their position in the fixture, so tests that need more of them
    // append at the end and the known indices stay right. The callers use the reference at once,
    // before the store changes again.
    const Athlete& stored(int index) const { return store.db().athletes[index]; }
    AthleteEntrySheetModel sheet(int athlete) { return AthleteEntrySheetModel(store, f.meet.id, stored(athlete)); }
    // The returned reference points into the vector passed in. With a temporary such as
    // m.eventRows() it lasts until the end of that expression, so callers either copy the row or
    // use it in the same call; to keep references, hold the vector in a local. A missing row
    // throws, as there is nothing to refer to.
    static const AthleteEntryEventRow& rowOf(const std::vector<AthleteEntryEventRow>& rows, const QUuid& eventID)
    {
        for (const AthleteEntryEventRow& row : rows) {
            if (row.event.id == eventID)
                return row;
        }
        throw std::runtime_error("no row for the event");
    }
    // An empty eventID matches entries that have no event, because two empty optionals compare
    // equal. That is how relay-only markers are counted.
    qsizetype entriesOf(const QUuid& athleteID, const std::optional<QUuid>& eventID) const
    {
        return std::count_if(store.db().entries.cbegin(), store.db().entries.cend(), [&](const MeetEntry& e) {
            return e.athleteID == athleteID && e.eventID == eventID;
        });
    }

    test::EntriesFixture f = test::makeEntriesFixture();
    // The owner comes before the reference to its face, as members are initialised in the order
    // they are declared.
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
};

// ----- the athlete sheet -----

TEST_F(EntriesByNameTest, CountsLineShowsTheIndividualAndRelayLimitsAndTurnsRedOnlyWhenOver)
{
    struct Case {
        const char* name;
        qint64 maxInd, maxRel;
        const char* expected;
        bool over;
    };
    // Roe: the 100 free and leg 1 of the free relay; 14 on the meet's day.
    const Case cases[] = {
        {"no individual maximum, relay maximum set", 0, 3, "age 14 at this meet \u00B7 1 individual, 1 relay entries",
         false},
        {"both", 5, 3, "age 14 at this meet \u00B7 1 individual, 1 relay entries \u00B7 limit 5i/3r", false},
        {"relay maximum 0", 5, 0, "age 14 at this meet \u00B7 1 individual, 1 relay entries \u00B7 limit 5i/0r",
         false},
        {"at the maximum stays secondary", 1, 1,
         "age 14 at this meet \u00B7 1 individual, 1 relay entries \u00B7 limit 1i/1r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meet().eligibility.maxIndividualEntries = c.maxInd;
        meet().eligibility.maxRelayEntries = c.maxRel;
        load();
        const AthleteEntrySheetModel m = sheet(0);
        EXPECT_EQ(m.countsLine(), QString::fromUtf8(c.expected));
        EXPECT_EQ(m.countsOver(), c.over);
        EXPECT_EQ(m.name(), QStringLiteral("Roe, Ann"));
    }
    // A second individual entry goes over the maximum of 1.
    f.db.entries << test::makeEntry(meet(), f.girls200IM, f.athletes[0].id);
    load();
    EXPECT_TRUE(sheet(0).countsOver());
}

TEST_F(EntriesByNameTest, BonusLineOnlyWithTheRuleOnAndRedWhenOverTheAllowance)
{
    load();
    // He already has a bonus entry in the fixture, so the line is empty because the rule is off
    // and not because there is nothing to count.
    EXPECT_TRUE(sheet(4).bonusLine().isEmpty());
    BonusEntryRule rule;
    rule.isOn = true;
    rule.countsTowardMax = false;
    // The tier allows one bonus entry from one made cut on. With 0 cuts it is not reached and the
    // allowance stays 0.
    BonusTier tier;
    tier.minQualified = 1;
    tier.bonusAllowed = 1;
    rule.tiers = {tier};
    meet().bonusRule = rule;
    // Lindqvist: a bonus entry beside his bonus exhibition swim, and no cut
    // made (the boys' events have none), so none allowed.
    MeetEntry second = test::makeEntry(meet(), f.boys50Back, f.athletes[4].id);
    second.isBonus = true;
    f.db.entries << second;
    load();
    const AthleteEntrySheetModel m = sheet(4);
    // Two of his entries are marked bonus, but the exhibition one is not counted, which gives 1 of
    // 0 and so over the limit.
    EXPECT_EQ(m.bonusLine(), QStringLiteral("Bonus 1 of 0 \u2014 made 0 cuts \u2014 over the limit"));
    EXPECT_TRUE(m.bonusOver());
}

TEST_F(EntriesByNameTest, OnlyAnEligibleAthleteIsTickedInButAnEnteredOneCanAlwaysBeTickedOut)
{
    // Roe entered in the boys' 100 free by an import.
    f.db.entries << test::makeEntry(meet(), f.boys100Free, f.athletes[0].id);
    load();
    AthleteEntrySheetModel m = sheet(0);
    // Kept in a local because back and boys below are references into it.
    auto rows = m.eventRows();
    // Individual entry events only, diving included, in number order.
    QStringList numbers;
    for (const AthleteEntryEventRow& row : rows)
        numbers << QString::number(row.event.number);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("7")}));

    const AthleteEntryEventRow& back = rowOf(rows, f.boys50Back.id);
    EXPECT_FALSE(back.eligible);
    EXPECT_FALSE(AthleteEntrySheetModel::menu(back).front().enabled);
    // The model refuses an ineligible athlete itself, so the disabled menu item is not the only
    // thing that prevents the entry.
    m.setEntered(back, true);
    EXPECT_EQ(entriesOf(f.athletes[0].id, f.boys50Back.id), 0);

    const AthleteEntryEventRow& boys = rowOf(rows, f.boys100Free.id);
    ASSERT_TRUE(boys.entry.has_value());
    // This event is as closed to her as the 50 back, but the row carries an entry, and removing
    // one does not depend on eligibility.
    m.setEntered(boys, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(entriesOf(f.athletes[0].id, f.boys100Free.id), 0);

    // An eligible event: a new entry with the athlete's own team, no lanes
    // without a lane setup, and no check of times.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[1].eligibility.allowNoTimes = false; }));
    m.setEntered(rowOf(m.eventRows(), f.girls200IM.id), true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    const auto it = std::find_if(store.db().entries.cbegin(), store.db().entries.cend(), [&](const MeetEntry& e) {
        return e.athleteID == f.athletes[0].id && e.eventID == f.girls200IM.id;
    });
    ASSERT_NE(it, store.db().entries.cend());
    EXPECT_EQ(it->teamID, f.abc.id);
    EXPECT_EQ(it->heat, 0);
    EXPECT_EQ(it->lane, 0);
    EXPECT_TRUE(it->relayLegs.empty());
    EXPECT_FALSE(it->isBonus);
}

TEST_F(EntriesByNameTest, ABestTimeConvertedSlowerThanTheBonusCutMakesABonusEntry)
{
    BonusEntryRule rule;
    rule.isOn = true;
    meet().bonusRule = rule;
    // 70.00 long course converts to well over the 58.00 yards cut.
    SwimResult slow;
    // The time belongs to an earlier meet and another course, so it has to be found among past
    // results and converted before it can be compared with the cut.
    slow.meetID = f.past.id;
    slow.athleteID = f.athletes[2].id;
    slow.teamID = f.abc.id;
    slow.gender = Gender::female;
    slow.stroke = Stroke::free;
    slow.distance = 100;
    slow.course = Course::lcm;
    slow.time = 70.0;
    slow.swimDate = f.past.startDate;
    f.db.results << slow;
    load();
    AthleteEntrySheetModel m = sheet(2); // Nakamura
    // Both events are entered the same way. The swim is tagged as bonus since the best time misses
    // its cut; diving has no time to compare, so its entry stays an ordinary one.
    m.setEntered(rowOf(m.eventRows(), f.girls100Free.id), true);
    m.setEntered(rowOf(m.eventRows(), f.diving.id), true);
    for (const MeetEntry& e : store.db().entries) {
        if (e.athleteID != f.athletes[2].id)
            continue;
        if (e.eventID == f.girls100Free.id) {
            EXPECT_TRUE(e.isBonus);
        } else if (e.eventID == f.diving.id) {
            EXPECT_FALSE(e.isBonus);
        }
    }
    // The loop above would also pass if no entry had been made, so the count makes sure the swim
    // is there, and once.
    EXPECT_EQ(entriesOf(f.athletes[2].id, f.girls100Free.id), 1);
}

TEST_F(EntriesByNameTest, RowEditsScratchFlagsAndCustomTime)
{
    load();
    AthleteEntrySheetModel m = sheet(0);
    // A copy, because the vector of rows is gone after this statement. The entry's id is kept
    // apart from it, as setFlag and setCustomTime take the id and it stays the same through the
    // edits.
    const AthleteEntryEventRow row = rowOf(m.eventRows(), f.girls100Free.id);
    const QUuid id = row.entry->id;

    m.toggleScratch(row);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Scratch Entry"));
    // Fetched again: the older row still describes an entry that is not scratched, and the menu is
    // built from the row it is given.
    const AthleteEntryEventRow scratched = rowOf(m.eventRows(), f.girls100Free.id);
    QStringList titles;
    for (const EntryMenuItem& item : AthleteEntrySheetModel::menu(scratched))
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Unscratch"), QStringLiteral("Mark Exhibition"),
                                   QStringLiteral("Remove Entry")}));
    m.perform(scratched, EntryRowAction::unscratch);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unscratch Entry"));
    EXPECT_FALSE(rowOf(m.eventRows(), f.girls100Free.id).entry->isScratched.has_value());

    // The row dates from before the unscratch and still serves to name the entry. The two ways to
    // change the flag differ in their undo names: the row action is a toggle, while setFlag says
    // which way it went.
    m.perform(scratched, EntryRowAction::toggleExhibition);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Toggle Exhibition"));
    m.setFlag(id, EntryFlag::exhibition, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Exhibition"));

    // A typed seed changes the seed text at once, as an "Edit Entry" step.
    const qsizetype steps = store.undoStack().size();
    m.setCustomTime(id, 57.5);
    const AthleteEntryEventRow seeded = rowOf(m.eventRows(), f.girls100Free.id);
    // The second argument selects the decimal comma: false gives 57.50, and true further down
    // gives 59,00. Y is the course of the time.
    EXPECT_EQ(AthleteEntrySheetModel::seedText(seeded, false), QStringLiteral("57.50Y"));
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Entry"));

    // A custom time that misses the event's cut is marked and tagged.
    m.setCustomTime(id, 59.0);
    const AthleteEntryEventRow missing = rowOf(m.eventRows(), f.girls100Free.id);
    EXPECT_EQ(AthleteEntrySheetModel::seedText(missing, true), QStringLiteral("*59,00Y"));
    EXPECT_TRUE(AthleteEntrySheetModel::isBelowCut(missing));
}

TEST_F(EntriesByNameTest, RelayRowsNameTheEventLetterAndLeg)
{
    // A relay entry has no athlete of its own; its swimmers are in relayLegs, where an open leg is
    // an empty optional. Nakamura is at index 2, which reads as leg 3.
    MeetEntry relay = test::makeEntry(meet(), f.girlsFreeRelay, std::nullopt, f.abc.id);
    relay.relayLetter = QStringLiteral("B");
    relay.relayLegs = {f.athletes[1].id, f.athletes[3].id, f.athletes[2].id, std::nullopt};
    // Renumbered after both relay entries were made, yet both texts say #14, so the number is
    // taken from the meet's event.
    f.db.meets[1].events[4].number = 14;
    f.db.entries << relay;
    load();
    const AthleteEntrySheetModel nakamura = sheet(2);
    QStringList texts;
    for (const MeetEntry& e : nakamura.relayEntries())
        texts << nakamura.relayRowText(e);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("#14 200 Freestyle Relay 'A' \u2014 leg 3"),
                                  QStringLiteral("#14 200 Freestyle Relay 'B' \u2014 leg 3")}));

    struct Case {
        const char* name;
        RelayLegs legs;
        std::optional<RelayLegs> prelims;
        const char* expected;
    };
    const QUuid me = stored(2).id;
    const QUuid other = QUuid::createUuid();
    // Places one to four are legs and later ones are alternates. The finals part comes first and
    // the prelims part follows after a dot, each left out if she is not in that list; if both are
    // missing, the text falls back to "relay". One id can stand for the other swimmers, as only
    // her own place matters.
    const Case cases[] = {
        {"leg 2 and fifth in prelims", {other, me}, RelayLegs{other, other, other, other, me},
         "leg 2 \u00B7 prelims alternate"},
        {"sixth swimmer", {other, other, other, other, other, me}, std::nullopt, "alternate"},
        {"prelims leg only", {other}, RelayLegs{me}, "prelims leg 1"},
        {"in neither", {other}, std::nullopt, "relay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetEntry e;
        e.relayLegs = c.legs;
        e.prelimRelayLegs = c.prelims;
        EXPECT_EQ(nakamura.relayLegDescription(e), QString::fromUtf8(c.expected));
    }
    // Eriksen (RAYS, a diver) swims no relay.
    EXPECT_TRUE(sheet(11).relayEntries().empty());
}

TEST_F(EntriesByNameTest, RelayOnlyMarkersAreAddedOnceAndRemovedTogether)
{
    load();
    AthleteEntrySheetModel m = sheet(6); // Moreau
    EXPECT_FALSE(m.isRelayOnly());
    m.setRelayOnly(true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    EXPECT_TRUE(m.isRelayOnly());
    EXPECT_EQ(entriesOf(stored(6).id, std::nullopt), 1);
    // The marker is no entry the header counts.
    EXPECT_TRUE(m.countsLine().contains(QStringLiteral("0 individual, 1 relay entries")));

    // A second call adds a second marker instead of stopping at the first, which gives the removal
    // below two of them to take out.
    m.setRelayOnly(true);
    ASSERT_EQ(entriesOf(stored(6).id, std::nullopt), 2);
    const qsizetype steps = store.undoStack().size();
    m.setRelayOnly(false);
    // Both markers go in one undo step, named in the plural.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entries"));
    EXPECT_EQ(entriesOf(stored(6).id, std::nullopt), 0);
    m.setRelayOnly(false);
    // With no marker left there is nothing to delete, so the undo stack does not grow.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
}

// ----- the athlete list -----

TEST_F(EntriesByNameTest, AthleteListKeepsInactiveAthletesTheMeetNamesAndAthletesOfOtherTeamSlots)
{
    // Both are inactive but named by the meet, one through a relay leg alone, and that keeps them
    // listed. Quiet, Sam below is inactive without an entry and is left out until selected.
    f.db.athletes[6].isInactive = true; // Moreau: leg 4 of the medley relay
    f.db.athletes[5].isInactive = true; // Tanaka: 50 back and leg 2
    Athlete resting = test::makeAthlete("Quiet", "Sam", Gender::male, 15, f.abc);
    resting.isInactive = true;
    Athlete second = test::makeAthlete("Guest", "Ola", Gender::female, 15, f.rays);
    // The athlete's main team is another one, so the list has to look at the second and third team
    // slots too.
    second.team2ID = f.abc.id;
    Athlete third = test::makeAthlete("Visitor", "Ivo", Gender::male, 15, f.rays);
    third.team3ID = f.abc.id;
    f.db.athletes << resting << second << third;
    // Okafor's only entry is scratched; Lindqvist swims relays only.
    f.db.entries[9].relayLegs[3] = std::nullopt;
    // Takes out his individual entries and leaves his relay legs, as those entries do not carry
    // his id as the athlete. With the leg added below he has two relays, hence the badge 0+2.
    f.db.entries.removeIf([&](const MeetEntry& e) { return e.athleteID == f.athletes[4].id; });
    MeetEntry relay2 = test::makeEntry(meet(), f.boysMedleyRelay, std::nullopt, f.abc.id);
    relay2.relayLegs = {f.athletes[4].id, std::nullopt, std::nullopt, std::nullopt};
    f.db.entries << relay2;
    load();

    EntriesByNameModel m(store, f.meet.id, f.abc.id);
    QStringList names;
    for (const Athlete& a : m.athletes())
        names << a.displayName();
    EXPECT_TRUE(names.contains(QStringLiteral("Moreau, Luc")));
    EXPECT_TRUE(names.contains(QStringLiteral("Tanaka, Ren")));
    EXPECT_FALSE(names.contains(QStringLiteral("Quiet, Sam")));
    EXPECT_TRUE(names.contains(QStringLiteral("Guest, Ola")));
    EXPECT_TRUE(names.contains(QStringLiteral("Visitor, Ivo")));
    EXPECT_FALSE(names.contains(QStringLiteral("Alvarez, Sofia")));

    // The badge gives individual entries, a plus sign and relays. A scratched entry does not
    // count, and an athlete with nothing to count gets an empty badge instead of 0+0.
    EXPECT_EQ(m.badge(stored(4)), QStringLiteral("0+2"));
    EXPECT_EQ(m.badge(stored(0)), QStringLiteral("1+1"));
    EXPECT_TRUE(m.badge(stored(3)).isEmpty());
    EXPECT_EQ(m.detailLine(stored(0)), QStringLiteral("F \u00B7 age 14"));
    // A copy that is not in the store, which works because detailLine reads the athlete it is
    // given. Birth date, manual age and age are cleared together so that none of them can supply
    // an age.
    Athlete ageless = stored(0);
    ageless.birthDate.reset();
    ageless.manualAge.reset();
    ageless.age = 0;
    EXPECT_EQ(m.detailLine(ageless), QStringLiteral("F")) << "an age not known is blank, not age 0";
    EXPECT_EQ(m.teamCode(), QStringLiteral("ABC"));

    // The selection keeps an inactive athlete listed, and survives the search.
    m.setSelectedID(resting.id);
    names.clear();
    for (const Athlete& a : m.athletes())
        names << a.displayName();
    EXPECT_TRUE(names.contains(QStringLiteral("Quiet, Sam")));
    m.setSearch(QStringLiteral("roe"));
    // The search ignores case and leaves one athlete. The selected one is no longer in that list,
    // so selectedAthlete must not depend on the filtered names.
    EXPECT_EQ(m.athletes().size(), 1);
    ASSERT_TRUE(m.selectedAthlete().has_value());
    EXPECT_EQ(m.selectedAthlete()->id, resting.id);

    // A deleted selection gives nobody to show.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Athlete"), [&](TeamDatabase& db) {
        db.athletes.removeIf([&](const Athlete& a) { return a.id == resting.id; });
    }));
    EXPECT_FALSE(m.selectedAthlete().has_value());
}

} // namespace
} // namespace qvl
