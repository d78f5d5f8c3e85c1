/*
 * Tests the model behind the pane that enters athletes in one individual event: which rows it
 * lists, their notes, limits and texts, the edits it makes and the keyboard grid. A fixture test
 * first shapes the data in f, then load() copies it into the store, and model() builds a model for
 * ABC on that store. From then on the store is what counts: its undo history and last message show
 * whether an edit was made, refused or joined to the one before. Rows are a snapshot, while edits
 * go to the stored entry.
 */
#include "entries_fixture.h"

#include "analysis/bonus_entry_engine.h"
#include "model/swim_time.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "views/entries/individual_entry_model.h"

#include "common/store_busy.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

class IndividualEntryModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting lives in defaults shared by the whole process and affects how times are
        // written, so it is fixed to a point here and removed afterwards for the tests that
        // follow.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    void TearDown() override { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }

    // A change made through this or girls100() alters f alone. It has no effect on a model until
    // load() has run, and after load() the store must be changed instead.
    Meet& meet() { return f.db.meets[1]; }
    MeetEvent& girls100() { return f.db.meets[1].events[0]; }

    // An athlete of ABC, added to the database.
    Athlete& addAthlete(const char* last, const char* first, Gender gender, int age)
    {
        f.db.athletes.append(test::makeAthlete(last, first, gender, age, f.abc));
        return f.db.athletes.last();
    }
    // A short-course yards swim in an earlier meet.
    void addSwim(const Athlete& athlete, Stroke stroke, qint64 distance, double time)
    {
        SwimResult r;
        // The swim belongs to the earlier meet, so it gives the athlete a time to enter with and
        // adds nothing to the entries of the meet under test.
        r.meetID = f.past.id;
        r.athleteID = athlete.id;
        r.teamID = athlete.teamID;
        r.gender = athlete.gender;
        r.stroke = stroke;
        r.distance = distance;
        r.course = Course::scy;
        r.time = time;
        r.swimDate = f.past.startDate;
        f.db.results.append(r);
    }
    void load()
    {
        // Replaces the whole stored database and adds no undo step. Entries and athletes keep the
        // ids and the order they have in f, which lets tests use f.db to find them in the store.
        EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& db) { db = f.db; }));
    }
    IndividualEntryModel model(const QUuid& eventID)
    {
        IndividualEntryModel m(store);
        m.setMeetID(f.meet.id);
        m.setTeamID(f.abc.id);
        m.setEventID(eventID);
        return m;
    }
    // The result points into rows and is good only as long as that vector. Passing
    // *rowOf(m.rows(), id) straight to a call works, since a temporary lasts to the end of the
    // full expression; a row kept longer has to be copied.
    static const IndividualEntryRow* rowOf(const std::vector<IndividualEntryRow>& rows, const QUuid& athleteID)
    {
        for (const IndividualEntryRow& row : rows) {
            if (row.id == athleteID)
                return &row;
        }
        return nullptr;
    }
    static QStringList names(const std::vector<IndividualEntryRow>& rows)
    {
        QStringList out;
        for (const IndividualEntryRow& row : rows)
            out << row.athlete.displayName();
        return out;
    }
    // Points into the store's own list, where an edit may move or drop the entry. Ask again after
    // an edit, or copy the entry if its old state is needed. Null means the athlete has no entry
    // in the event.
    const MeetEntry* storedEntry(const QUuid& athleteID, const QUuid& eventID) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.athleteID == athleteID && e.eventID == eventID)
                return &e;
        }
        return nullptr;
    }
    qsizetype undoDepth() const { return store.undoStack().size(); }

    test::EntriesFixture f = test::makeEntriesFixture();
    DatabaseStore store;
};

// ----- listing -----

TEST_F(IndividualEntryModelTest, EnteredAthletesStayListedWhateverTheirStatusGenderOrAgeButOnlyForTheirTeam)
{
    // Ages on 14 Feb 2026 are one below the fixture's nominal ones.
    girls100().lowAge = 15;
    girls100().highAge = 16;
    meet().ageSettings = MeetAgeSettings{};
    f.db.athletes[1].birthDate = QDateTime(QDate(2008, 1, 1), QTime(12, 0)); // Doe: 18, too old
    f.db.athletes[3].isInactive = true;                                      // Okafor: entered, scratched
    // makeEntry gets no team here, so the entry counts for the athlete's own team, ABC. Being
    // entered keeps Lindqvist listed in a girls' event.
    f.db.entries << test::makeEntry(meet(), girls100(), f.athletes[4].id);   // Lindqvist, a boy
    // A nominal age of 16 is 15 on the meet's day, inside the band of 15 to 16, so these two are
    // offered without being entered.
    addAthlete("Smith", "Ann", Gender::female, 16);
    addAthlete("Smithson", "Bo", Gender::female, 16);
    load();

    IndividualEntryModel m = model(girls100().id);
    auto rows = m.rows();
    // Nakamura (13, not entered) is out; Alvarez and Brennan (entered, RAYS) too.
    EXPECT_EQ(names(rows), (QStringList{QStringLiteral("Doe, Jane"), QStringLiteral("Lindqvist, Erik"),
                                        QStringLiteral("Okafor, Ada"), QStringLiteral("Roe, Ann"),
                                        QStringLiteral("Smith, Ann"), QStringLiteral("Smithson, Bo")}));
    EXPECT_EQ(rowOf(rows, f.athletes[1].id)->ageNote, QStringLiteral("too old"));
    EXPECT_EQ(rowOf(rows, f.athletes[0].id)->ageNote, QStringLiteral("too young"));
    EXPECT_EQ(rowOf(rows, f.athletes[3].id)->ageNote, QStringLiteral("too young"));
    EXPECT_TRUE(rowOf(rows, f.athletes[3].id)->entry.has_value());

    // Swim-up turns too young into a listed swim-up.
    m.setSwimUp(true);
    rows = m.rows();
    // Roe was listed before and only the note changes; Nakamura, who is not entered, gets a row
    // for the first time.
    EXPECT_EQ(rowOf(rows, f.athletes[0].id)->ageNote, QStringLiteral("swim-up"));
    ASSERT_NE(rowOf(rows, f.athletes[2].id), nullptr);

    // Without age settings the band test alone decides who is offered; an
    // entry made outside the band is still told, as the entries report and
    // files tell it. So it is where the meet's lists do not filter.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[1].ageSettings.reset(); }));
    m.setSwimUp(false);
    // The same model is asked again after the store changed: rows() works from the database as it
    // is at the call.
    rows = m.rows();
    ASSERT_NE(rowOf(rows, f.athletes[1].id), nullptr);
    EXPECT_EQ(rowOf(rows, f.athletes[1].id)->ageNote, QStringLiteral("too old"));
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        MeetAgeSettings open;
        open.systemID = QStringLiteral("school");
        // Settings exist here and say not to filter, which is a different case from having no
        // settings at all.
        open.filterEntries = false;
        db.meets[1].ageSettings = open;
    }));
    rows = m.rows();
    ASSERT_NE(rowOf(rows, f.athletes[1].id), nullptr);
    EXPECT_EQ(rowOf(rows, f.athletes[1].id)->ageNote, QStringLiteral("too old"));
    // Offered while not entered (nothing filters), Nakamura carries no note.
    ASSERT_NE(rowOf(rows, f.athletes[2].id), nullptr);
    EXPECT_TRUE(rowOf(rows, f.athletes[2].id)->ageNote.isEmpty());
}

TEST_F(IndividualEntryModelTest, OnlyQualifiedHidesNobodyWithoutQualifyingValuesAndNeverAnEnteredAthlete)
{
    Athlete& quick = addAthlete("Quinn", "Pat", Gender::female, 16);
    // 57.5 is inside the event's cut of 58.00, so this athlete stays listed because of the swim
    // and not because of an entry.
    addSwim(quick, Stroke::free, 100, 57.5);
    addSwim(quick, Stroke::im, 200, 130.0);
    load();

    IndividualEntryModel m = model(girls100().id);
    const QStringList all = names(m.rows());
    m.setOnlyQualified(true);
    const auto qualified = m.rows();
    // Nakamura has no time; Doe's custom 59.87 misses 58.00 but she is entered.
    EXPECT_EQ(rowOf(qualified, f.athletes[2].id), nullptr);
    ASSERT_NE(rowOf(qualified, f.athletes[1].id), nullptr);
    EXPECT_FALSE(rowOf(qualified, f.athletes[1].id)->entryTime.meetsCut);
    ASSERT_NE(rowOf(qualified, quick.id), nullptr);
    // Exactly one row goes, Nakamura's: not entered and without a time.
    EXPECT_EQ(all.size(), qsizetype(qualified.size()) + 1);

    // The 200 IM carries no qualifying values, so there is nothing to fail, and the switch must
    // leave the list and its order as they were.
    IndividualEntryModel im = model(f.girls200IM.id);
    const QStringList imAll = names(im.rows());
    im.setOnlyQualified(true);
    EXPECT_EQ(names(im.rows()), imAll);
}

TEST_F(IndividualEntryModelTest, PageFilterNarrowsEnteredAthletesToo)
{
    load();
    IndividualEntryModel m = model(girls100().id);
    AthleteFilter filter;
    // Matches "Roe, Ann" although the case differs and the comma is missing.
    filter.search = QStringLiteral("ROE A");
    m.setFilter(filter);
    EXPECT_EQ(names(m.rows()), QStringList{QStringLiteral("Roe, Ann")});
    // The search is cleared first, so that the empty list comes from the group alone. Entered
    // athletes are hidden too, unlike with setOnlyQualified.
    filter.search.clear();
    filter.group = QStringLiteral("Senior");
    m.setFilter(filter);
    EXPECT_TRUE(m.rows().empty());
}

// ----- limits -----

TEST(IndividualLimitStatus, MeetLimitsAgainstMeetCountsAndSessionLimitsAgainstSessionCounts)
{
    struct Case {
        const char* name;
        // A maximum of 0 means no limit, which is why nine entries of each kind give no status in
        // the third case.
        qint64 maxInd, maxRel, maxCombined, sessionMaxInd;
        EligibilityEngine::EntryCounts meetCounts, sessionCounts;
        const char* expected;
    };
    const Case cases[] = {
        {"at the individual maximum", 3, 0, 0, 0, {3, 0}, {0, 0}, "max"},
        {"above it", 3, 0, 0, 0, {4, 0}, {0, 0}, "over"},
        {"no limit", 0, 0, 0, 0, {9, 9}, {0, 0}, ""},
        {"individual at max, combined over", 3, 0, 3, 0, {3, 1}, {0, 0}, "over"},
        {"session at its max, meet below", 5, 0, 0, 1, {3, 0}, {1, 0}, "max"},
        {"session over, meet below", 5, 0, 0, 1, {3, 0}, {2, 0}, "over"},
    };
    // Over outranks max. In the fourth case 3 individual entries just reach their maximum of 3,
    // but with 1 relay the combined count is 4 against 3, so the status is over. In the last two
    // the meet's 3 of 5 gives no status and the session decides: 1 of 1 is max, 2 of 1 is over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meet meet;
        meet.eligibility.maxIndividualEntries = c.maxInd;
        meet.eligibility.maxRelayEntries = c.maxRel;
        meet.eligibility.maxCombinedEntries = c.maxCombined;
        Session session;
        session.maxIndividual = c.sessionMaxInd;
        EXPECT_EQ(individualLimitStatus(c.meetCounts, c.sessionCounts, meet, &session), QString::fromLatin1(c.expected));
    }
}

TEST_F(IndividualEntryModelTest, RowLimitsCountScratchedEntriesOutAndTestTheSessionOnItsOwnEvents)
{
    // Roe's three entries are spread over two sessions: one swim in session 1, which allows one,
    // and two swims in session 2.
    Session first;
    first.number = 1;
    first.maxIndividual = 1;
    Session second;
    second.number = 2;
    meet().sessions = {first, second};
    meet().eligibility.maxIndividualEntries = 5;
    girls100().session = 1;
    meet().events[2].session = 2; // 200 IM
    MeetEvent fly = test::makeEvent(8, Gender::female, Stroke::fly, 100);
    fly.session = 2;
    meet().events.push_back(fly);
    f.db.entries << test::makeEntry(meet(), meet().events[2], f.athletes[0].id)
                 << test::makeEntry(meet(), fly, f.athletes[0].id);
    load();

    const auto rows = model(girls100().id).rows();
    const IndividualEntryRow* roe = rowOf(rows, f.athletes[0].id);
    ASSERT_NE(roe, nullptr);
    EXPECT_EQ(roe->counts.individual, 3);
    // The meet allows 5 and Roe has 3, so the status comes from session 1 with 1 of 1. Counting
    // the entries of session 2 as well would give 3 of 1 and the status over.
    EXPECT_EQ(roe->limit, QStringLiteral("max"));
    EXPECT_EQ(IndividualEntryModel::limitBadge(*roe), QStringLiteral("MAX"));
    // Okafor's only entry is scratched: nothing counted, no status.
    const IndividualEntryRow* okafor = rowOf(rows, f.athletes[3].id);
    EXPECT_EQ(okafor->counts.individual, 0);
    EXPECT_TRUE(okafor->limit.isEmpty());
}

TEST_F(IndividualEntryModelTest, RowCountsAndBonusStandingAreEachAthletesOwnAcrossRelaysBonusEntriesAndOtherMeets)
{
    BonusEntryRule rule;
    rule.isOn = true;
    // Takes bonus entries out of the count toward the limits, so Roe's extra 200 IM must leave the
    // individual count at 1.
    rule.countsTowardMax = false;
    BonusTier tier;
    tier.minQualified = 1;
    tier.bonusAllowed = 1;
    rule.tiers = {tier};
    meet().bonusRule = rule;
    const QUuid roe = f.athletes[0].id;
    const QUuid doe = f.athletes[1].id;
    const QUuid nakamura = f.athletes[2].id;
    // Roe: a bonus entry (not counted toward the limits under this rule),
    // two legs of one relay (one relay), an alternate's slot (no relay) and
    // an entry in another meet (nothing here).
    MeetEntry bonus = test::makeEntry(meet(), meet().events[2], roe); // 200 IM
    bonus.isBonus = true;
    MeetEntry twoLegs = test::makeEntry(meet(), meet().events[4], std::nullopt, f.abc.id);
    twoLegs.relayLetter = QStringLiteral("B");
    twoLegs.relayLegs = {roe, nakamura, roe, doe};
    MeetEntry alternate = test::makeEntry(meet(), meet().events[4], std::nullopt, f.abc.id);
    alternate.relayLetter = QStringLiteral("C");
    // The first four places are the relay's legs, and the fifth is an alternate's. The empty third
    // leg must not disturb the count.
    alternate.relayLegs = {doe, nakamura, std::nullopt, f.athletes[3].id, roe};
    // Uses the same event under another meet, so a count that looked at the event alone would go
    // wrong; the meet has to be compared too.
    const MeetEntry elsewhere = test::makeEntry(f.db.meets[0], girls100(), roe);
    f.db.entries << bonus << twoLegs << alternate << elsewhere;
    load();

    const auto rows = model(girls100().id).rows();
    const IndividualEntryRow* roeRow = rowOf(rows, roe);
    ASSERT_NE(roeRow, nullptr);
    EXPECT_EQ(roeRow->counts.individual, 1);
    // One relay comes from the fixture and one from letter B, where swimming two legs counts once.
    // The alternate's place in letter C adds none.
    EXPECT_EQ(roeRow->counts.relay, 2);
    ASSERT_TRUE(roeRow->bonus);
    EXPECT_EQ(roeRow->bonus->bonusUsed, 1);
    const IndividualEntryRow* nakamuraRow = rowOf(rows, nakamura);
    ASSERT_NE(nakamuraRow, nullptr);
    EXPECT_EQ(nakamuraRow->counts.relay, 3);
    const IndividualEntryRow* doeRow = rowOf(rows, doe);
    ASSERT_NE(doeRow, nullptr);
    EXPECT_EQ(doeRow->counts.relay, 3);
    // Every row says what the one-athlete calls say.
    for (const IndividualEntryRow& row : rows) {
        SCOPED_TRACE(row.athlete.displayName().toStdString());
        // The list's numbers are held against the calls for one athlete, so a counting rule
        // changed on one side has to be changed on the other.
        EXPECT_EQ(row.counts, EligibilityEngine::entryCounts(row.id, f.meet.id, std::nullopt, store.index()));
        ASSERT_TRUE(row.bonus);
        EXPECT_EQ(*row.bonus, BonusEntryEngine::bonusStatus(row.id, f.meet.id, store.db(), store.index()));
    }
}

// ----- ticking -----

TEST_F(IndividualEntryModelTest, TickingIsRefusedForAMissedEnforcedCutOrAMissingTimeWithoutAnEdit)
{
    meet().eligibility.enforceQualifyingTimes = true;
    Athlete& slow = addAthlete("Vance", "Ivy", Gender::female, 16);
    addSwim(slow, Stroke::free, 100, 60.0);
    load();
    IndividualEntryModel m = model(girls100().id);
    const qsizetype before = undoDepth();

    // A refusal is checked in three ways: an error message, no stored entry and an undo history of
    // the same depth.
    m.setEntered(*rowOf(m.rows(), slow.id), true);
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_TRUE(store.lastMessage()->isError);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Doesn't meet the qualifying time"));
    EXPECT_TRUE(store.lastMessage()->detail.startsWith(QStringLiteral("Vance, Ivy hasn't met the cut for this event. Turn off ")));
    EXPECT_EQ(storedEntry(slow.id, girls100().id), nullptr);
    EXPECT_EQ(undoDepth(), before);

    // Cuts are no longer enforced, so the check for a missing time is what can refuse now. A slow
    // time passes both checks, as the last step of this test shows.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.meets[1].eligibility.enforceQualifyingTimes = false;
        db.meets[1].eligibility.allowNoTimes = false;
    }));
    m.setEntered(*rowOf(m.rows(), f.athletes[2].id), true); // Nakamura: no 100 free
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("No time"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("Nakamura, Hana has no time for this event and the meet doesn't allow NT entries."));
    EXPECT_EQ(storedEntry(f.athletes[2].id, girls100().id), nullptr);

    // With the cut not enforced the slow athlete goes in.
    m.setEntered(*rowOf(m.rows(), slow.id), true);
    EXPECT_NE(storedEntry(slow.id, girls100().id), nullptr);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
}

TEST_F(IndividualEntryModelTest, ANewEntryTakesThePanesTeamTheBonusFlagFromTheCutAndALaneOnlyWithALaneSetup)
{
    BonusEntryRule rule;
    rule.isOn = true;
    meet().bonusRule = rule;
    Athlete& missing = addAthlete("Vance", "Ivy", Gender::female, 16);
    // 58.01 misses the cut of 58.00 by a hundredth, while West's 58.0 equals the cut and so meets
    // it. With the rule on, this difference decides the bonus flag of the new entry, and the rule
    // needs no tiers for that.
    addSwim(missing, Stroke::free, 100, 58.01);
    Athlete& equal = addAthlete("West", "Mae", Gender::female, 16);
    addSwim(equal, Stroke::free, 100, 58.0);
    load();
    IndividualEntryModel m = model(girls100().id);
    auto rows = m.rows();
    EXPECT_EQ(rowOf(rows, missing.id)->cut.kind(), CutCheck::Kind::misses);
    m.setEntered(*rowOf(rows, missing.id), true);
    m.setEntered(*rowOf(rows, equal.id), true);

    const MeetEntry* bonus = storedEntry(missing.id, girls100().id);
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->isBonus);
    EXPECT_EQ(bonus->teamID, f.abc.id);
    EXPECT_FALSE(bonus->isRelay);
    // A new entry has the letter A even though it is no relay, and its custom time and scratch
    // mark have no value at all.
    EXPECT_EQ(bonus->relayLetter, QStringLiteral("A"));
    EXPECT_TRUE(bonus->relayLegs.empty());
    EXPECT_FALSE(bonus->customTime.has_value());
    EXPECT_FALSE(bonus->isScratched.has_value());
    // Heat 0 and lane 0 mean no place yet, because the meet has no lane setup at this point.
    EXPECT_EQ(bonus->heat, 0);
    EXPECT_EQ(bonus->lane, 0);
    EXPECT_FALSE(storedEntry(equal.id, girls100().id)->isBonus);

    // With a lane setup the entry gets a heat and a lane.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        LaneConfig lanes;
        lanes.laneCount = 6;
        db.meets[1].laneConfig = lanes;
    }));
    Athlete third = f.db.athletes[2];
    m.setEntered(*rowOf(m.rows(), third.id), true);
    const MeetEntry* laned = storedEntry(third.id, girls100().id);
    ASSERT_NE(laned, nullptr);
    EXPECT_GE(laned->heat, 1);
    EXPECT_GE(laned->lane, 1);
}

TEST_F(IndividualEntryModelTest, EnterAllListedMakesOneEditAndReportsWhatWasSkipped)
{
    meet().eligibility.enforceQualifyingTimes = true;
    meet().eligibility.allowNoTimes = false;
    Athlete& quick = addAthlete("Quinn", "Pat", Gender::female, 16);
    addSwim(quick, Stroke::free, 100, 57.0);
    Athlete& slow = addAthlete("Vance", "Ivy", Gender::female, 16);
    addSwim(slow, Stroke::free, 100, 60.0);
    Athlete& resting = addAthlete("Ward", "Zoe", Gender::female, 16);
    // Ward's 55.0 would pass the cut, so being inactive is what keeps this athlete from being
    // entered. Ward does not appear in the skipped count either.
    resting.isInactive = true;
    addSwim(resting, Stroke::free, 100, 55.0);
    load();
    IndividualEntryModel m = model(girls100().id);
    AthleteFilter filter;
    filter.status = AthleteStatusFilter::all; // the inactive one is listed but never entered in bulk
    m.setFilter(filter);
    const qsizetype before = undoDepth();

    // Nakamura has no time at all: against the event's cut that fails the
    // qualifying check, which comes first.
    m.enterAllListed();
    EXPECT_EQ(undoDepth(), before + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Enter All"));
    EXPECT_NE(storedEntry(quick.id, girls100().id), nullptr);
    EXPECT_EQ(storedEntry(resting.id, girls100().id), nullptr);
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Enter all listed"));
    // Quinn's 57.0 goes in. Vance with 60.0 and Nakamura without a time both fail the cut, which
    // makes 2, and Nakamura is not counted again under no time.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("1 entered \u00B7 2 without the qualifying time skipped"));

    // All left are skipped: a message beginning with 0 and no edit.
    m.enterAllListed();
    EXPECT_EQ(undoDepth(), before + 1);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("0 entered \u00B7 2 without the qualifying time skipped"));

    // Cuts not enforced: the slow athlete goes in, the one without a time not.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.meets[1].eligibility.enforceQualifyingTimes = false; }));
    m.enterAllListed();
    // allowNoTimes is still off, so Nakamura now fails at the second check and moves to the other
    // count.
    EXPECT_EQ(undoDepth(), before + 2);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("1 entered \u00B7 1 with no time skipped"));
    EXPECT_NE(storedEntry(slow.id, girls100().id), nullptr);

    // Nobody left to enter: no message at all.
    store.clearLastMessage();
    // Quinn is the one athlete this search finds and is already entered. The old message was
    // cleared first, because otherwise it would still be there and hide that no new one came.
    filter.search = QStringLiteral("quinn");
    m.setFilter(filter);
    m.enterAllListed();
    EXPECT_FALSE(store.lastMessage().has_value());
}

// The arguments are the number entered, the number skipped for the cut and the number skipped for
// a missing time. The first is written even when it is 0, the other two are then left out.
TEST(EnterAllListedTexts, EveryCountInItsPlace)
{
    // The three parts in their order, each only when counted.
    EXPECT_EQ(enterAllListedDetail(1, 1, 1),
              QStringLiteral("1 entered \u00B7 1 without the qualifying time skipped \u00B7 1 with no time skipped"));
    EXPECT_EQ(enterAllListedDetail(0, 0, 2), QStringLiteral("0 entered \u00B7 2 with no time skipped"));
    EXPECT_EQ(enterAllListedDetail(3, 0, 0), QStringLiteral("3 entered"));
}

TEST_F(IndividualEntryModelTest, EnterAllListedNeverGivesTwoNewEntriesTheSameHeatAndLane)
{
    LaneConfig lanes;
    // With four lanes, seven new entries cannot fit in one heat. They are made by a single call,
    // so each new place has to take account of the ones given just before it.
    lanes.laneCount = 4;
    meet().laneConfig = lanes;
    for (const char* last : {"Ames", "Bell", "Cruz", "Dunn", "Eyre", "Fox"})
        addAthlete(last, "Kit", Gender::female, 16);
    load();
    model(girls100().id).enterAllListed();

    QSet<QPair<qint64, qint64>> places;
    qsizetype placed = 0;
    for (const MeetEntry& e : store.db().entries) {
        // Entries without a place share the same zeros and would look like collisions.
        if (e.eventID != girls100().id || e.heat < 1 || e.lane < 1)
            continue;
        ++placed;
        places.insert({e.heat, e.lane});
    }
    // These are the six added here and Nakamura. A place given twice would be in the set once and
    // make the set smaller than the count.
    EXPECT_GE(placed, 7);
    EXPECT_EQ(places.size(), placed);
}

// ----- texts -----

TEST_F(IndividualEntryModelTest, DetailLineSeedTextsBonusLineAndTags)
{
    load();
    IndividualEntryModel m = model(girls100().id);
    IndividualEntryRow row;
    row.athlete = test::makeAthlete("Roe", "Ann", Gender::female, 13, f.abc); // 12 on the meet's day
    row.ageNote = QStringLiteral("swim-up");
    row.counts = {2, 1};
    EXPECT_EQ(m.detailLine(row), QStringLiteral("age 12 (swim-up) \u00B7 2 ind / 1 rel"));
    row.entryTime.proof = QStringLiteral("Fall Classic 2025-11-08");
    EXPECT_EQ(m.detailLine(row), QStringLiteral("age 12 (swim-up) \u00B7 2 ind / 1 rel \u00B7 Fall Classic 2025-11-08"));
    // No birth date and no age: the age is left out, not "age 0".
    IndividualEntryRow unknown = row;
    unknown.athlete = test::makeAthlete("Doe", "Jo", Gender::female, 0, f.abc);
    unknown.athlete.birthDate.reset();
    unknown.ageNote.clear();
    EXPECT_EQ(m.detailLine(unknown), QStringLiteral("2 ind / 1 rel \u00B7 Fall Classic 2025-11-08"));

    struct SeedCase {
        const char* name;
        EntryTime time;
        std::optional<double> custom;
        bool comma;
        const char* expected;
    };
    // 62.34 seconds are written as 1:02.34 with Y for the yards course, and the three flags set
    // here add the marks around it.
    EntryTime marked;
    marked.time = 62.34;
    marked.course = Course::scy;
    marked.converted = true;
    marked.usedFudge = true;
    marked.meetsCut = false;
    EntryTime plain;
    plain.time = 65.43;
    plain.course = Course::scy;
    plain.meetsCut = true;
    EntryTime none;
    none.meetsCut = true;
    const SeedCase seeds[] = {
        {"converted, fudged, missing the cut", marked, std::nullopt, false, "*%1:02.34Y'"},
        {"decimal comma", plain, std::nullopt, true, "1:05,43Y"},
        {"no time", none, std::nullopt, false, "NT"},
        {"custom time 0 beats a best time", plain, 0.0, false, "NT"},
        {"custom time in the meet's course, no marks", marked, 61.2, false, "1:01.20Y"},
    };
    for (const SeedCase& c : seeds) {
        SCOPED_TRACE(c.name);
        IndividualEntryRow seeded;
        seeded.entryTime = c.time;
        // Tests whether a custom time exists and not its value. A custom 0.0 therefore gets an
        // entry as well, and it must read NT although the athlete has a best time of 65.43.
        if (c.custom) {
            MeetEntry entry;
            entry.customTime = c.custom;
            seeded.entry = entry;
        }
        EXPECT_EQ(m.seedText(seeded, c.comma), QString::fromUtf8(c.expected));
    }

    IndividualEntryRow over;
    // Two bonus entries are used where one is allowed, so the line ends in the warning and the row
    // counts as over.
    over.bonus = BonusStatus{1, 1, 2};
    EXPECT_EQ(IndividualEntryModel::bonusLine(over), QStringLiteral("Bonus 2 of 1 \u2014 made 1 cut \u2014 over the limit"));
    EXPECT_TRUE(IndividualEntryModel::bonusIsOver(over));
    EXPECT_TRUE(IndividualEntryModel::bonusLine(IndividualEntryRow{}).isEmpty());

    // Without the bonus rule: "below cut" for a time missing the event's cut.
    IndividualEntryRow slow;
    slow.entryTime.meetsCut = false;
    slow.cut = CutCheck::misses(58);
    EXPECT_EQ(m.tag(slow).text, QStringLiteral("below cut"));
    EXPECT_EQ(m.tag(slow).tone, EntryRowTag::Tone::red);
    // With it: the bonus tags only.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        BonusEntryRule rule;
        rule.isOn = true;
        db.meets[1].bonusRule = rule;
    }));
    EXPECT_EQ(m.tag(slow).text, QStringLiteral("slower than cut"));
    MeetEntry flagged;
    flagged.isBonus = true;
    slow.entry = flagged;
    EXPECT_EQ(m.tag(slow).text, QStringLiteral("bonus"));
    // The tag follows row.cut: once the cut is met the bonus flag alone gives no tag, even though
    // entryTime.meetsCut is still false.
    slow.cut = CutCheck::meets(58);
    EXPECT_TRUE(m.tag(slow).text.isEmpty());
}

TEST(IndividualEntryTexts, CutsLineListsFasterCutsInCourseOrder)
{
    struct Case {
        const char* name;
        QualifyingTimes q;
        bool comma;
        const char* expected;
    };
    QualifyingTimes slowerOnly;
    // Faster-than cuts are the ones listed. An event with some other qualifying value still gets
    // the heading with nothing after it, while an event with none gets an empty text.
    slowerOnly.slowerY = 70;
    QualifyingTimes longOnly;
    longOnly.fasterL = 65.43;
    QualifyingTimes yardsAndLong;
    yardsAndLong.fasterY = 60;
    yardsAndLong.fasterL = 65.43;
    QualifyingTimes divesOnly;
    divesOnly.divePoints = 150;
    const Case cases[] = {
        {"none", QualifyingTimes{}, false, ""},
        {"only a slower-than cut", slowerOnly, false, "cuts: "},
        {"only dive points", divesOnly, false, "cuts: "},
        {"long course", longOnly, false, "cuts: L 1:05.43"},
        {"decimal comma", longOnly, true, "cuts: L 1:05,43"},
        {"yards then long course", yardsAndLong, false, "cuts: Y 1:00.00  L 1:05.43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetEvent event;
        event.qualifying = c.q;
        EXPECT_EQ(IndividualEntryModel::cutsLine(event, c.comma), QString::fromUtf8(c.expected));
    }
}

TEST(IndividualEntryTexts, RowMenuFollowsTheEntrysFlags)
{
    IndividualEntryRow row;
    std::vector<EntryMenuItem> items = IndividualEntryModel::menu(row);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, QStringLiteral("Enter"));

    MeetEntry entry;
    entry.isScratched = true;
    entry.isExhibition = true;
    row.entry = entry;
    QStringList titles;
    for (const EntryMenuItem& item : IndividualEntryModel::menu(row))
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Unscratch"), QStringLiteral("Clear Exhibition"),
                                   QStringLiteral("Mark Bonus"), QStringLiteral("Mark Alternate"),
                                   QStringLiteral("Remove Entry")}));
    items = IndividualEntryModel::menu(row);
    EXPECT_TRUE(items.back().destructive);
    EXPECT_TRUE(items.back().dividerBefore);
}

// ----- edits -----

TEST_F(IndividualEntryModelTest, ScratchLeavesNoValueOnUnscratchAndMenuTogglesNegateTheStoredValue)
{
    load();
    IndividualEntryModel m = model(girls100().id);
    const MeetEntry roe = *storedEntry(f.athletes[0].id, girls100().id);
    m.setScratched(roe.id, true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Scratch Entry"));
    EXPECT_EQ(storedEntry(f.athletes[0].id, girls100().id)->isScratched, std::optional<bool>(true));
    m.setScratched(roe.id, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unscratch Entry"));
    // Unscratching removes the value instead of storing false, so the field is again as it was
    // before the scratch.
    EXPECT_FALSE(storedEntry(f.athletes[0].id, girls100().id)->isScratched.has_value());

    // The menu was built while the entry was no exhibition; another view
    // marks it meanwhile; the menu's toggle then clears it.
    const IndividualEntryRow stale = *rowOf(m.rows(), f.athletes[0].id);
    m.setFlag(roe.id, EntryFlag::exhibition, true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Exhibition"));
    // stale says no exhibition, so a toggle that negated the row's value would set the flag again.
    // The stored value is negated instead, and true becomes false.
    m.perform(stale, EntryRowAction::toggleExhibition);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Toggle Exhibition"));
    EXPECT_FALSE(storedEntry(f.athletes[0].id, girls100().id)->isExhibition);

    // Space on the flag cells reads the database too.
    m.toggleCell(stale, IndividualEntryColumn::alternate);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Alternate"));
    m.toggleCell(stale, IndividualEntryColumn::alternate);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Alternate"));
    m.toggleCell(stale, IndividualEntryColumn::scratched);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Scratch Entry"));

    // A flag edit of a vanished entry is still one (empty) step.
    const qsizetype before = undoDepth();
    // An unknown id still adds a step here. setCustomTime, setHeat and setLane differ: a write to
    // a missing entry leaves the redo in place, as a later test shows.
    m.setFlag(QUuid::createUuid(), EntryFlag::bonus, true);
    EXPECT_EQ(undoDepth(), before + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Bonus"));
}

TEST_F(IndividualEntryModelTest, SpaceOnAnEnteredTickDeletesTheEntryAndUndoBringsItBackWhole)
{
    f.db.entries[0].isExhibition = true;
    // Values that entering the athlete anew would not bring back, so the comparison after undo
    // holds only if the old entry itself is restored.
    f.db.entries[0].heat = 3;
    f.db.entries[0].lane = 5;
    load();
    IndividualEntryModel m = model(girls100().id);
    const MeetEntry before = *storedEntry(f.athletes[0].id, girls100().id);
    m.toggleCell(*rowOf(m.rows(), f.athletes[0].id), IndividualEntryColumn::tick);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(storedEntry(f.athletes[0].id, girls100().id), nullptr);
    store.undo();
    ASSERT_NE(storedEntry(f.athletes[0].id, girls100().id), nullptr);
    EXPECT_EQ(*storedEntry(f.athletes[0].id, girls100().id), before);
}

TEST_F(IndividualEntryModelTest, RemoveAllDeletesOnlyTheListedEntriesInOneEdit)
{
    f.db.entries << test::makeEntry(meet(), girls100(), f.athletes[2].id); // Nakamura
    load();
    IndividualEntryModel m = model(girls100().id);
    AthleteFilter filter;
    filter.status = AthleteStatusFilter::all;
    filter.search = QStringLiteral("o"); // Roe, Doe, Okafor; not Nakamura, Hana
    m.setFilter(filter);
    const auto rows = m.rows();
    ASSERT_EQ(rows.size(), 3u);
    const qsizetype before = undoDepth();
    // Works on the rows it is handed. Nakamura is entered in the same event but filtered out of
    // them, so that entry stays.
    m.removeListedEntries(rows);
    EXPECT_EQ(undoDepth(), before + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entries"));
    for (int i : {0, 1, 3})
        EXPECT_EQ(storedEntry(f.athletes[i].id, girls100().id), nullptr);
    EXPECT_NE(storedEntry(f.athletes[2].id, girls100().id), nullptr);

    // Nothing entered among the listed: no edit.
    m.removeListedEntries(m.rows());
    // Athletes can still be listed after their entries are gone, and a deletion with nothing to
    // delete must not add an undo step.
    EXPECT_EQ(undoDepth(), before + 1);
}

TEST_F(IndividualEntryModelTest, TimeHeatAndLaneAreNamedStepsThatChangeOneField)
{
    // customCourse and isAlternate are set so that a write touching more than its own field would
    // show.
    f.db.entries[0].customCourse = Course::lcm;
    f.db.entries[0].isAlternate = true;
    load();
    IndividualEntryModel m = model(girls100().id);
    const QUuid id = f.db.entries[0].id;
    // Done before steps is read, so it is not among the steps counted below, and the later undo
    // must leave it in place.
    m.setScratched(id, true);
    const qsizetype steps = undoDepth();

    m.setCustomTime(id, parseSwimTime(QStringLiteral("1:02.50")));
    EXPECT_EQ(store.db().entries[0].customTime, std::optional<double>(62.5));
    // A typed time keeps the course it had.
    EXPECT_EQ(store.db().entries[0].customCourse, std::optional<Course>(Course::lcm));
    // The whole entry is copied and compared, so setLane is caught if it changes anything besides
    // the lane.
    MeetEntry expected = store.db().entries[0];
    m.setLane(id, 6);
    expected.lane = 6;
    EXPECT_EQ(store.db().entries[0], expected);
    m.setHeat(id, 2);
    EXPECT_EQ(store.db().entries[0].heat, 2);
    // Unreadable text and "NT" clear the custom time.
    m.setCustomTime(id, parseSwimTime(QStringLiteral("abc")));
    EXPECT_FALSE(store.db().entries[0].customTime.has_value());
    m.setCustomTime(id, 61.234);
    // Stored to the hundredth: 61.234 becomes 61.23.
    EXPECT_EQ(store.db().entries[0].customTime, std::optional<double>(61.23));
    m.setCustomTime(id, parseSwimTime(QStringLiteral("NT")));
    EXPECT_FALSE(store.db().entries[0].customTime.has_value());
    // Each is an "Edit Entry" step; writes of one field one after another
    // make one.
    EXPECT_EQ(undoDepth(), steps + 4);
    // The four steps are the first time, the lane, the heat, and the last three writes to the time
    // taken together.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Entry"));

    // An undo takes back the last field's writes only, never an earlier
    // edit's later ones; Redo restores them.
    store.undo();
    // One undo goes back past the NT, the 61.23 and the unreadable text to the 62.5 typed before
    // the lane was set.
    EXPECT_EQ(store.db().entries[0].customTime, std::optional<double>(62.5));
    EXPECT_EQ(store.db().entries[0].heat, 2);
    EXPECT_EQ(store.db().entries[0].lane, 6);
    EXPECT_TRUE(store.db().entries[0].isScratched.value_or(false));
    store.redo();
    EXPECT_FALSE(store.db().entries[0].customTime.has_value());
    EXPECT_EQ(store.db().entries[0].lane, 6);
}

// A seed typed with its course letter sets the seed's course in the same
// step; one typed without keeps the course it had; a cleared seed keeps it
// too.
TEST_F(IndividualEntryModelTest, ASeedTypedWithACourseLetterSetsItsCourse)
{
    f.db.entries[0].customCourse = Course::scy;
    load();
    IndividualEntryModel m = model(girls100().id);
    const QUuid id = f.db.entries[0].id;
    const qsizetype steps = undoDepth();
    // Time and course change in one step, so a single undo brings back the old course along with
    // the old time.
    m.setCustomTime(id, 35.11, Course::lcm);
    EXPECT_EQ(store.db().entries[0].customTime, std::optional<double>(35.11));
    EXPECT_EQ(store.db().entries[0].customCourse, std::optional<Course>(Course::lcm));
    EXPECT_EQ(undoDepth(), steps + 1);
    store.undo();
    EXPECT_EQ(store.db().entries[0].customCourse, std::optional<Course>(Course::scy));
    m.setCustomTime(id, 36.0, Course::lcm);
    m.setCustomTime(id, 37.0);
    EXPECT_EQ(store.db().entries[0].customCourse, std::optional<Course>(Course::lcm));
    // The course given with a cleared time is ignored: scm does not replace lcm.
    m.setCustomTime(id, std::nullopt, Course::scm);
    EXPECT_FALSE(store.db().entries[0].customTime.has_value());
    EXPECT_EQ(store.db().entries[0].customCourse, std::optional<Course>(Course::lcm));
}

TEST_F(IndividualEntryModelTest, AWriteForAnEntryTakenBackByUndoKeepsItsRedo)
{
    load();
    IndividualEntryModel m = model(girls100().id);
    m.setEntered(*rowOf(m.rows(), f.athletes[2].id), true);
    const QUuid id = storedEntry(f.athletes[2].id, girls100().id)->id;
    store.undo();
    ASSERT_EQ(store.redoActionName(), QStringLiteral("Add Entry"));

    // A new edit would drop the redo. Writes to an entry that is gone must therefore not count as
    // edits, or the entry taken back by undo could not be restored.
    m.setCustomTime(id, 60.0);
    m.setHeat(id, 1);
    m.setLane(id, 3);
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Add Entry"));
    store.redo();
    EXPECT_NE(storedEntry(f.athletes[2].id, girls100().id), nullptr);
}

// ----- keyboard grid -----

TEST_F(IndividualEntryModelTest, GridCellsAndWhereEnteringResumes)
{
    load();
    IndividualEntryModel m = model(girls100().id);
    const FlowGrid grid = IndividualEntryModel::grid(m.rows());
    EXPECT_TRUE(grid.wrapsInRow);
    const QUuid roe = f.athletes[0].id;
    const QUuid nakamura = f.athletes[2].id;
    EXPECT_EQ(grid.cellKind({roe, IndividualEntryColumn::lane}), FlowCellKind::text);
    EXPECT_EQ(grid.cellKind({roe, IndividualEntryColumn::scratched}), FlowCellKind::toggle);
    // Nakamura has no entry, and so the grid has no exhibition cell in that row.
    EXPECT_EQ(grid.cellKind({nakamura, IndividualEntryColumn::exhibition}), std::nullopt);

    struct Case {
        const char* name;
        std::optional<FlowFocus> resumeAt;
        FlowFocus expected;
    };
    const FlowFocus first = *grid.firstCell();
    const Case cases[] = {
        {"the remembered custom time", FlowFocus{roe, IndividualEntryColumn::customTime},
         {roe, IndividualEntryColumn::customTime}},
        {"an athlete without an entry: the tick", FlowFocus{nakamura, IndividualEntryColumn::customTime},
         {nakamura, IndividualEntryColumn::tick}},
        {"an athlete no longer listed: the first row", FlowFocus{QUuid::createUuid(), 5}, first},
        {"nothing remembered", std::nullopt, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IndividualEntryModel::enterStart(grid, c.resumeAt), std::optional<FlowFocus>(c.expected));
    }
    EXPECT_EQ(IndividualEntryModel::enterStart(FlowGrid{}, FlowFocus{roe, 0}), std::nullopt);
}

TEST_F(IndividualEntryModelTest, EnterAllListedRefusedWhileAnotherDatabaseOpensPostsNoSummary)
{
    Athlete& quick = addAthlete("Quinn", "Pat", Gender::female, 16);
    addSwim(quick, Stroke::free, 100, 57.0);
    load();
    IndividualEntryModel m = model(girls100().id);
    // The edit is tried while the store is opening another database, and it is refused. The model
    // has to notice that, because a summary saying 1 entered would be false and could take the
    // place of the refusal.
    const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, [&] { m.enterAllListed(); });
    EXPECT_TRUE(seen.ranWhileOpening);
    EXPECT_TRUE(seen.changedNothing());
    EXPECT_TRUE(seen.refusalShown());
    EXPECT_EQ(storedEntry(quick.id, girls100().id), nullptr);
}

} // namespace
} // namespace qvl
