/*
 * Checks the relay card, the relay pane and the copy-relays model against a real DatabaseStore. A
 * test fills the fixture's plain members with athletes, swims and entries, then load() puts a copy
 * of them into the store, and the models built afterwards read and write that store by id. Results
 * are read back through stored(), the undo and redo names and the store's last message, so the
 * tests cover the data written, the number of undo steps and the text shown. Setup order matters:
 * changes to the fixture's db after load() do not reach the store. The copy tests extend the same
 * fixture with a source meet, and the last tests run the tools while the store is opening another
 * database.
 */
#include "model/swim_time.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "views/entries/copy_relays_model.h"
#include "views/entries/relay_card_model.h"
#include "views/entries/relay_entry_model.h"

#include "common/store_busy.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Expected right after a time whose swim was stored as LegType::nonLeadOff; a LegType::actual time
// stands without it.
const QString kSplitMark = QStringLiteral("\u02E2");

// A yards meet with girls' relays of every kind, two teams and an earlier
// yards meet whose swims give the leg times.
class RelayEntryTest : public ::testing::Test {
protected:
    // Fills the draft members only. Nothing is in the store until load(), which leaves a test free
    // to change events, athletes or the meet first.
    void SetUp() override
    {
        // The separator is a shared user default that decides how times are written, so it is
        // pinned here; otherwise expected texts such as 1:45.67 would depend on the machine's
        // setting.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
        abc.code = QStringLiteral("ABC");
        abc.name = QStringLiteral("Aqua Bay Club");
        rays.code = QStringLiteral("RAYS");
        db.teams = {abc, rays};
        past.name = QStringLiteral("Fall Classic");
        past.startDate = QDateTime(QDate(2025, 11, 8), QTime(9, 0));
        past.endDate = past.startDate;
        meet.name = QStringLiteral("Winter Championships");
        meet.startDate = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
        meet.endDate = meet.startDate;
        free200 = relayEvent(1, Stroke::free, 200);
        medley200 = relayEvent(2, Stroke::im, 200);
        free100 = relayEvent(3, Stroke::free, 100);
        back200 = relayEvent(4, Stroke::back, 200);
        // The meet holds copies of the event members. The ids match, so tests can look things up
        // through the members, but a later change to a member needs this list assigned again.
        meet.events = {free200, medley200, free100, back200};
    }
    // Runs after the tests that switch to a comma as well, so their setting does not leak into the
    // next test.
    void TearDown() override { UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator")); }

    // Age limits and rounds stay at their defaults; a test that needs an age group or a prelim
    // round sets them on the returned event before it goes into the meet.
    static MeetEvent relayEvent(qint64 number, Stroke stroke, qint64 distance, Gender gender = Gender::female)
    {
        MeetEvent e;
        e.number = number;
        e.stroke = stroke;
        e.distance = distance;
        e.gender = gender;
        e.isRelay = true;
        return e;
    }
    // Adds the athlete to the draft and returns the id. The birthday is January 1 of 2026 minus
    // the age, so the swimmer has exactly that age on the meet day, February 14, 2026: age 12
    // gives a birth year of 2014.
    QUuid swimmer(const char* last, const char* first, const Team& team, Gender gender = Gender::female, int age = 15)
    {
        Athlete a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QString::fromUtf8(first);
        a.gender = gender;
        a.birthDate = QDateTime(QDate(2026 - age, 1, 1), QTime(12, 0));
        a.teamID = team.id;
        db.athletes.append(a);
        return a.id;
    }
    // Adds a yards result at the earlier meet. The athlete must already be in db.athletes, because
    // team and gender are copied from that record; call swimmer() first.
    void swim(const QUuid& athleteID, Stroke stroke, qint64 distance, double time,
              LegType legType = LegType::actual)
    {
        const Athlete* a = nullptr;
        for (const Athlete& x : db.athletes) {
            if (x.id == athleteID)
                a = &x;
        }
        SwimResult r;
        r.meetID = past.id;
        r.athleteID = athleteID;
        r.teamID = a->teamID;
        r.gender = a->gender;
        r.stroke = stroke;
        r.distance = distance;
        r.course = Course::scy;
        r.time = time;
        r.legType = legType;
        r.swimDate = past.startDate;
        db.results.append(r);
    }
    // Builds an entry without storing it; the caller puts it into db.entries. Leaving out the team
    // means ABC, not a relay without a team: for that, reset teamID on the returned entry. The
    // default legs are four empty slots.
    MeetEntry relay(const MeetEvent& event, const QString& letter, RelayLegs legs = RelayLegs(4),
                    const std::optional<QUuid>& team = std::nullopt)
    {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = event.id;
        e.teamID = team ? team : std::optional<QUuid>(abc.id);
        e.isRelay = true;
        e.relayLetter = letter;
        e.relayLegs = std::move(legs);
        return e;
    }
    // Replaces the store's whole database with the draft. It goes around undo so that the steps
    // counted later come from the models alone.
    void load()
    {
        db.meets = {past, meet};
        EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& d) { d = db; }));
    }
    // Passes on ids only, so the card shows what the store holds for that id and not the fields of
    // the entry given here.
    RelayCardModel card(const MeetEntry& entry, const MeetEvent& event)
    {
        return RelayCardModel(store, meet.id, event.id, entry.id);
    }
    // The team is fixed to ABC; relays of RAYS serve in the tests as entries the pane must leave
    // alone.
    RelayEntryModel pane(const MeetEvent& event)
    {
        RelayEntryModel m(store);
        m.setMeetID(meet.id);
        m.setTeamID(abc.id);
        m.setEventID(event.id);
        return m;
    }
    // The pointer leads into the store's own list. Look the entry up again after a write instead
    // of keeping it, and expect null once the entry is deleted.
    const MeetEntry* stored(const QUuid& id) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.id == id)
                return &e;
        }
        return nullptr;
    }
    static QStringList texts(const std::vector<RelaySlotOption>& options)
    {
        QStringList out;
        for (const RelaySlotOption& o : options)
            out << o.text;
        return out;
    }
    // Mostly compared with a depth noted just after load(), so that a test counts the steps of its
    // own actions.
    qsizetype undoDepth() const { return store.undoStack().size(); }

    // The draft that load() copies from. After loading, the current state is in store.db(), and
    // the two drift apart with the first edit.
    TeamDatabase db;
    Team abc, rays;
    Meet past, meet;
    MeetEvent free200, medley200, free100, back200;
    DatabaseStore store;
};

// ----- the card: slots, aggregate and writes -----

TEST_F(RelayEntryTest, SlotPicksStoreSixSlotsMoveHeldSwimmersAndAreSteps)
{
    const QUuid roe = swimmer("Roe", "Ann", abc), kim = swimmer("Kim", "Bo", abc);
    swim(roe, Stroke::free, 50, 25.1);
    const MeetEntry r = relay(free200, QStringLiteral("A"));
    db.entries = {r};
    load();
    RelayCardModel c = card(r, free200);
    EXPECT_EQ(c.aggregateText(), QStringLiteral("4 legs unassigned"));
    const qsizetype depth = undoDepth();

    // The entry starts with four slots, and the first pick stores six: indexes 0 to 3 are the
    // legs, 4 and 5 the alternates.
    c.setLegAthlete(roe, 0);
    EXPECT_EQ(stored(r.id)->relayLegs, (RelayLegs{roe, {}, {}, {}, {}, {}}));
    EXPECT_EQ(c.aggregateText(), QStringLiteral("3 legs unassigned"));

    c.setLegAthlete(roe, 2); // moves her from leg 1 to leg 3
    EXPECT_EQ(stored(r.id)->relayLegs, (RelayLegs{{}, {}, roe, {}, {}, {}}));
    // Kim is placed on a leg first so that the next pick has something to move; a swimmer stands
    // in one slot at a time, alternates included.
    c.setLegAthlete(kim, 1);
    c.setLegAthlete(kim, 4); // picked as alternate: off her leg
    EXPECT_EQ(stored(r.id)->relayLegs, (RelayLegs{{}, {}, roe, {}, kim, {}}));
    // An empty pick clears the slot but keeps the list at six, so the other slots do not shift.
    c.setLegAthlete(std::nullopt, 2);
    EXPECT_EQ(stored(r.id)->relayLegs, (RelayLegs{{}, {}, {}, {}, kim, {}}));
    // Each pick is an "Edit Entry" step of its own.
    EXPECT_EQ(undoDepth(), depth + 5);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Entry"));
    // Takes back just the last pick, the clearing of leg 3: Roe returns there while Kim stays
    // alternate.
    store.undo();
    EXPECT_EQ(stored(r.id)->relayLegs, (RelayLegs{{}, {}, roe, {}, kim, {}}));
}

TEST_F(RelayEntryTest, AggregateNeedsATimeOnEveryLegAndFollowsTheDecimalMark)
{
    QList<QUuid> four;
    const double times[] = {25.1, 26.02, 27.0, 27.55}; // 105.67
    for (int i = 0; i < 4; ++i) {
        four << swimmer(QByteArray("Swim").append(char('A' + i)).constData(), "X", abc);
        swim(four.last(), Stroke::free, 50, times[i]);
    }
    const QUuid untimed = swimmer("Nott", "Imed", abc);
    const MeetEntry full = relay(free200, QStringLiteral("A"), {four[0], four[1], four[2], four[3]});
    // Leg 2 has a swimmer without a time and leg 3 has nobody, while both alternates are timed.
    // The expected text counts the empty leg alone, so an unassigned leg is reported ahead of a
    // missing time.
    const MeetEntry partial = relay(free200, QStringLiteral("B"), {four[0], untimed, {}, four[3], four[1], four[2]});
    const MeetEntry filled = relay(free200, QStringLiteral("C"), {four[0], untimed, four[2], four[3]});
    const QUuid other = swimmer("Nott", "Either", abc);
    // Two filled legs without a time check the plural wording against the single one of relay C.
    const MeetEntry noTimes = relay(free200, QStringLiteral("D"), {untimed, other, four[0], four[1]});
    db.entries = {full, partial, filled, noTimes};
    load();
    EXPECT_EQ(card(full, free200).aggregateText(), QStringLiteral("aggregate 1:45.67"));
    // An empty leg is unassigned; alternates never count.
    EXPECT_EQ(card(partial, free200).aggregateText(), QStringLiteral("1 leg unassigned"));
    // Every leg filled: what is missing is a time, not a swimmer.
    EXPECT_EQ(card(filled, free200).aggregateText(), QStringLiteral("1 leg without a best time"));
    EXPECT_EQ(card(noTimes, free200).aggregateText(), QStringLiteral("2 legs without a best time"));
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(card(full, free200).aggregateText(), QStringLiteral("aggregate 1:45,67"));
}

TEST_F(RelayEntryTest, FieldEditsAreNamedStepsAndKeepTheSeedCourse)
{
    MeetEntry r = relay(free200, QStringLiteral("Z"));
    // The custom course is set beside the time so that the seed edits below can show that they
    // leave it alone.
    r.customTime = 101.0;
    r.customCourse = Course::lcm;
    db.entries = {r};
    load();
    RelayCardModel c = card(r, free200);
    const qsizetype depth = undoDepth();
    EXPECT_EQ(c.title(), QStringLiteral("ABC 'Z'")); // a letter outside A-H stays until changed

    c.setSeed(99.456);
    // The typed 99.456 is stored rounded to hundredths, as 99.46.
    EXPECT_EQ(stored(r.id)->customTime, 99.46);
    c.setHeat(3);
    c.setLane(5);
    c.setExhibition(true);
    c.setLetter(QStringLiteral("C"));
    const MeetEntry* s = stored(r.id);
    EXPECT_EQ(s->heat, 3);
    EXPECT_EQ(s->lane, 5);
    EXPECT_TRUE(s->isExhibition);
    EXPECT_EQ(c.title(), QStringLiteral("ABC 'C'"));
    // No value and zero both mean no seed. These four seed writes follow one another and join into
    // one step, while the first seed is cut off from them by other edits: seed, heat, lane,
    // exhibition, letter and seed make six.
    for (const std::optional<double>& cleared : {std::optional<double>(), std::optional<double>(0.0)}) {
        // Puts a time back before each clearing, so the second round does not start from a seed
        // that is already empty.
        c.setSeed(99.0);
        c.setSeed(cleared);
        EXPECT_FALSE(stored(r.id)->customTime);
        EXPECT_EQ(stored(r.id)->customCourse, Course::lcm);
    }
    // One "Edit Entry" step per field; the seed typed again and again in a
    // row is one.
    EXPECT_EQ(undoDepth(), depth + 6);
    EXPECT_EQ(RelayCardModel::letters().join(QString()), QStringLiteral("ABCDEFGH"));
}

TEST_F(RelayEntryTest, TrashIsAnUndoableDeleteAndLateWritesOnAGoneRelayKeepRedo)
{
    const QUuid roe = swimmer("Roe", "Ann", abc);
    // All six slots are written out because the restored entry is later compared as a whole, legs,
    // seed, heat, lane and notes included.
    MeetEntry r = relay(free200, QStringLiteral("B"), {roe, {}, {}, {}, {}, {}});
    r.customTime = 110.2;
    r.heat = 2;
    r.lane = 4;
    r.notes = QStringLiteral("anchor fast");
    db.entries = {r};
    load();
    RelayCardModel c = card(r, free200);
    c.deleteRelay();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    ASSERT_EQ(stored(r.id), nullptr);
    // The placeholder while the card is still on screen.
    EXPECT_EQ(c.title(), QStringLiteral(" 'A'"));
    // With the entry gone the card falls back to four empty legs, so it can still be drawn.
    EXPECT_EQ(c.aggregateText(), QStringLiteral("4 legs unassigned"));
    store.undo();
    ASSERT_NE(stored(r.id), nullptr);
    EXPECT_EQ(*stored(r.id), r);

    // An added relay undone; a write from its card must not cost the redo.
    RelayEntryModel p = pane(free200);
    const QUuid added = p.addRelay();
    // Leaves the addition waiting on the redo side. A newly recorded edit would normally discard
    // it, which is what the three writes below must avoid.
    store.undo();
    // The card is built for an id that the store does not hold at this moment.
    RelayCardModel gone(store, meet.id, free200.id, added);
    gone.setLegAthlete(roe, 0);
    gone.setSeed(100.0);
    gone.setExhibition(true);
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Add Entry"));
    // The name alone would not prove that redo works, so the addition is carried out again and the
    // relay looked up.
    store.redo();
    EXPECT_NE(stored(added), nullptr);
}

// ----- the card: keyboard commands -----

TEST_F(RelayEntryTest, KeyboardCommandsStepTypeClearAndToggleOnlyTheirOwnRow)
{
    const QUuid roe = swimmer("Roe", "Ann", abc), doe = swimmer("Doe", "Jane", abc),
                kim = swimmer("Kim", "Bo", abc);
    swim(roe, Stroke::free, 50, 25.0);
    swim(doe, Stroke::free, 50, 26.0);
    swim(kim, Stroke::free, 50, 27.0);
    // The second leg is taken from the start, so that the choices for the other legs have a
    // swimmer to leave out.
    const MeetEntry r = relay(free200, QStringLiteral("A"), {{}, roe, {}, {}});
    const MeetEntry other = relay(free200, QStringLiteral("B"));
    db.entries = {r, other};
    load();
    RelayCardModel c = card(r, free200);
    // Columns 5 to 10 address slots 0 to 5, so column 7 is slot 2, the third leg. Column 2 is the
    // exhibition switch.
    const auto command = [&](qint64 column, const FlowAction& action) {
        c.apply(FlowCommand::make({r.id, column}, action));
    };
    // Roe holds leg 2: the keyboard list of leg 1 leaves her out.
    EXPECT_EQ(c.keyboardOptions(0).names, (QStringList{QString(), QStringLiteral("Doe, Jane"), QStringLiteral("Kim, Bo")}));
    // The blank choice is first in the list, so a step back from an empty leg stays there and does
    // not wrap to the last swimmer.
    command(5, FlowAction::makeStep(-1));
    EXPECT_EQ(c.legAthlete(0), std::nullopt);
    command(5, FlowAction::makeStep(1));
    EXPECT_EQ(c.legAthlete(0), doe);
    // Five steps down from Doe, at index 1 of three choices, would be index 6; the step stops at
    // the last one, Kim.
    command(5, FlowAction::makeStep(5));
    EXPECT_EQ(c.legAthlete(0), kim);
    command(5, FlowAction::makeType(QStringLiteral("ro"))); // held elsewhere: no match
    EXPECT_EQ(c.legAthlete(0), kim);
    // Doe can be typed here because leg 1 has moved on to Kim and no longer holds her.
    command(7, FlowAction::makeType(QStringLiteral("do")));
    EXPECT_EQ(c.legAthlete(2), doe);
    command(5, FlowAction::makeClear());
    EXPECT_EQ(c.legAthlete(0), std::nullopt);
    // A toggle on a leg column must do nothing: it neither clears the swimmer nor reaches the
    // exhibition flag.
    command(6, FlowAction::makeToggle());
    EXPECT_EQ(c.legAthlete(1), roe);
    EXPECT_FALSE(stored(r.id)->isExhibition);
    command(2, FlowAction::makeToggle());
    EXPECT_TRUE(stored(r.id)->isExhibition);

    // A full copy is taken, since a pointer into the store would show any change on both sides of
    // the comparison.
    const MeetEntry before = *stored(r.id);
    // These commands carry the other row's id but go to this card. Neither relay may change: the
    // card ignores them and does not write to the row they name.
    c.apply(FlowCommand::make({other.id, 2}, FlowAction::makeToggle()));
    c.apply(FlowCommand::make({other.id, 5}, FlowAction::makeStep(1)));
    EXPECT_EQ(*stored(r.id), before);
    EXPECT_EQ(*stored(other.id), other);
}

TEST_F(RelayEntryTest, TypingPicksTheFirstMatchOfTheSortedList)
{
    // Both surnames start with the typed letters. Rojas is added first, but Roe's 24.0 puts her
    // ahead of the 28.0 in the list, and the first match there is taken.
    const QUuid slow = swimmer("Rojas", "Eva", abc), fast = swimmer("Roe", "Ann", abc);
    swim(slow, Stroke::free, 50, 28.0);
    swim(fast, Stroke::free, 50, 24.0);
    const MeetEntry r = relay(free200, QStringLiteral("A"));
    db.entries = {r};
    load();
    RelayCardModel c = card(r, free200);
    c.apply(FlowCommand::make({r.id, 5}, FlowAction::makeType(QStringLiteral("ro"))));
    EXPECT_EQ(c.legAthlete(0), fast);
}

// ----- what the slots offer -----

TEST_F(RelayEntryTest, FreeRelaySortsEverySlotByLegFreeTimesWithSplitMarks)
{
    const QUuid zed = swimmer("Zed", "Amy", abc), roe = swimmer("Roe", "Ann", abc), ames = swimmer("Ames", "Cy", abc),
                bell = swimmer("Bell", "Di", abc);
    // Three athletes without swims: Cole is still offered, just without a time, while a boy and a
    // member of the other team must not appear in a girls' relay of ABC.
    swimmer("Cole", "Em", abc);
    swimmer("Boy", "Al", abc, Gender::male);
    swimmer("Other", "Team", rays);
    swim(zed, Stroke::free, 50, 26.5);
    swim(roe, Stroke::free, 50, 25.1, LegType::nonLeadOff);
    swim(ames, Stroke::free, 50, 26.5);
    swim(roe, Stroke::back, 50, 20.0); // another stroke never counts in a free relay
    swim(bell, Stroke::free, 100, 50.0); // another distance neither
    swim(zed, Stroke::free, 25, 11.0);
    const MeetEntry r = relay(free200, QStringLiteral("A"));
    db.entries = {r};
    load();
    RelayCardModel c = card(r, free200);
    const QList<RelayCandidate> candidates = c.candidates();
    // A leg of the 200 is 50 long. Roe leads with 25.10, Ames and Zed tie at 26.50 and go by name,
    // and those without a 50 free follow by name. Bell's 100 and Zed's 25 do not count as leg
    // times.
    const QStringList expected{QStringLiteral("\u2014"), QStringLiteral("Roe, Ann  (25.10") + kSplitMark + ")",
                               QStringLiteral("Ames, Cy  (26.50)"), QStringLiteral("Zed, Amy  (26.50)"),
                               QStringLiteral("Bell, Di"), QStringLiteral("Cole, Em")};
    for (qsizetype slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(texts(c.legOptions(slot, candidates)), expected) << slot;
        EXPECT_EQ(c.legLabel(slot), QStringLiteral("Leg ") + QString::number(slot + 1));
    }
    // Alternates come in the same order as the legs but without times, since they have no leg of
    // their own.
    EXPECT_EQ(texts(c.alternateOptions(4, candidates)),
              (QStringList{QStringLiteral("\u2014"), QStringLiteral("Roe, Ann"), QStringLiteral("Ames, Cy"),
                           QStringLiteral("Zed, Amy"), QStringLiteral("Bell, Di"), QStringLiteral("Cole, Em")}));
    // The card built earlier is kept, so this shows that the separator is read when the text is
    // made and not when the card is created.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(c.legOptions(0, candidates)[2].text, QStringLiteral("Ames, Cy  (26,50)"));
}

TEST_F(RelayEntryTest, LegStrokesAndDistancesFollowTheEvent)
{
    const QUuid a = swimmer("Aa", "A", abc), b = swimmer("Bb", "B", abc);
    // a: better back and 25 free; b: better breast, fly and 50 free.
    swim(a, Stroke::back, 50, 28.0);
    swim(b, Stroke::back, 50, 30.0);
    swim(a, Stroke::breast, 50, 36.0);
    swim(b, Stroke::breast, 50, 33.0);
    swim(a, Stroke::fly, 50, 31.0);
    swim(b, Stroke::fly, 50, 29.0);
    swim(a, Stroke::free, 50, 27.0);
    swim(b, Stroke::free, 50, 26.0);
    swim(a, Stroke::free, 25, 11.0);
    swim(b, Stroke::free, 25, 12.0);
    const MeetEntry medley = relay(medley200, QStringLiteral("A"));
    const MeetEntry shortRelay = relay(free100, QStringLiteral("A"));
    const MeetEntry backRelay = relay(back200, QStringLiteral("A"));
    db.entries = {medley, shortRelay, backRelay};
    load();
    // Index 0 is the blank choice, so index 1 is the best placed swimmer.
    const auto firstOffered = [](const RelayCardModel& c, qsizetype slot) {
        return c.slotOptions(slot, c.candidates())[1].athleteID;
    };
    struct Case {
        const MeetEntry* entry;
        const MeetEvent* event;
        std::vector<std::optional<QUuid>> firstBySlot; // slots 0-5
        QStringList labels;
    };
    // In the medley a leads the back leg with 28.0 against 30.0 and b the others. In the 100 the
    // legs are 25 long, where a leads with 11.0 against 12.0. For the back relay b is expected
    // first, who has the faster 50 free although a has the faster 50 back.
    const std::vector<Case> cases{
        {&medley, &medley200, {a, b, b, b, b, b}, {"Back", "Breast", "Fly", "Free"}},
        {&shortRelay, &free100, {a, a, a, a, a, a}, {"Leg 1", "Leg 2", "Leg 3", "Leg 4"}},
        {&backRelay, &back200, {b, b, b, b, b, b}, {"Leg 1", "Leg 2", "Leg 3", "Leg 4"}},
    };
    // A fresh card is built for each case, since a card is bound to one entry and one event.
    for (const Case& k : cases) {
        RelayCardModel c = card(*k.entry, *k.event);
        for (qsizetype slot = 0; slot < 6; ++slot)
            EXPECT_EQ(firstOffered(c, slot), k.firstBySlot[size_t(slot)]) << k.event->number << " slot " << slot;
        for (qsizetype slot = 0; slot < 4; ++slot)
            EXPECT_EQ(c.legLabel(slot), k.labels[slot]);
    }
    // Checks the time shown besides the order: the second medley leg gives the 50 breast, 33.00,
    // and not the swimmer's faster 50 free.
    EXPECT_EQ(card(medley, medley200).legOptions(1, card(medley, medley200).candidates())[1].text,
              QStringLiteral("Bb, B  (33.00)"));
}

TEST_F(RelayEntryTest, SlotAthletesNoLongerOfferedStayWithAMark)
{
    const QUuid resting = swimmer("Rest", "Ing", abc), boy = swimmer("Boy", "Al", abc, Gender::male),
                moved = swimmer("Moved", "Away", rays), deleted = swimmer("Gone", "Now", abc);
    // Index 0 is Rest, the first athlete added; the order of the swimmer() calls above matters
    // here.
    db.athletes[0].isInactive = true;
    const MeetEntry r = relay(free200, QStringLiteral("A"), {resting, boy, moved, deleted});
    db.entries = {r};
    // Removes the athlete added last, Gone, while the relay still refers to that id. This leaves a
    // leg whose swimmer has no record.
    db.athletes.removeLast();
    load();
    RelayCardModel c = card(r, free200);
    const QList<RelayCandidate> candidates = c.candidates();
    EXPECT_TRUE(candidates.isEmpty());
    // An inactive member is told apart from those who do not fit by gender or team. The deleted
    // athlete has no name left, so a dash stands in for it.
    const QStringList rows{QStringLiteral("Rest, Ing (inactive)"), QStringLiteral("Boy, Al (not eligible)"),
                           QStringLiteral("Moved, Away (not eligible)"), QStringLiteral("\u2014 (not eligible)")};
    for (qsizetype slot = 0; slot < 4; ++slot) {
        // With no candidates, the two rows are the blank choice and the slot's own athlete, which
        // must stay listed or the picker could not show the current value.
        const auto options = c.legOptions(slot, candidates);
        ASSERT_EQ(options.size(), 2u);
        EXPECT_EQ(options[1].text, rows[slot]);
        EXPECT_EQ(options[1].athleteID, c.legAthlete(slot));
    }
    // The entry has just four slots, so asking for the first alternate looks past the stored list
    // and must answer that no extra row is needed.
    EXPECT_FALSE(c.missingAthleteRow(4, candidates));
    EXPECT_EQ(stored(r.id)->relayLegs, r.relayLegs); // nothing is cleared
}

TEST_F(RelayEntryTest, ARelayWithoutTeamOffersEveryTeamsAthletes)
{
    const QUuid ours = swimmer("Ours", "A", abc), theirs = swimmer("Theirs", "B", rays);
    MeetEntry r = relay(free200, QStringLiteral("A"));
    // Needed after building, because relay() turns a missing team into ABC.
    r.teamID.reset();
    db.entries = {r};
    load();
    RelayCardModel c = card(r, free200);
    QList<QUuid> ids;
    for (const RelayCandidate& k : c.candidates())
        ids << k.athleteID;
    EXPECT_EQ(ids, (QList<QUuid>{ours, theirs}));
    // Without a team there is no code, so the title starts with the blank that would follow it.
    EXPECT_EQ(c.title(), QStringLiteral(" 'A'"));
}

// ----- the pane -----

TEST_F(RelayEntryTest, PaneShowsOnlyTheTeamsRelaysOfTheEventByLetter)
{
    // Two relays share the letter C to fix the order of equals: they are shown as stored, c1
    // before c2.
    const MeetEntry c1 = relay(free200, QStringLiteral("C"));
    const MeetEntry a1 = relay(free200, QStringLiteral("A"));
    const MeetEntry c2 = relay(free200, QStringLiteral("C"));
    MeetEntry noTeam = relay(free200, QStringLiteral("B"));
    noTeam.teamID.reset();
    MeetEntry individual = relay(free200, QStringLiteral("B"));
    individual.isRelay = false;
    // The entries around a1, c1 and c2 each miss one condition: another team, another event, no
    // team, or not a relay.
    db.entries = {c1, relay(free200, QStringLiteral("A"), RelayLegs(4), rays.id), a1,
                  relay(medley200, QStringLiteral("B")), noTeam, individual, c2};
    load();
    RelayEntryModel p = pane(free200);
    QList<QUuid> shown;
    for (const MeetEntry& e : p.relays())
        shown << e.id;
    EXPECT_EQ(shown, (QList<QUuid>{a1.id, c1.id, c2.id}));
    EXPECT_EQ(p.teamCode(), QStringLiteral("ABC"));

    const FlowGrid grid = RelayEntryModel::grid(p.relays());
    ASSERT_EQ(grid.rows.size(), 3u);
    // Keyboard entry starts on the first leg, column 5 of the top relay.
    EXPECT_EQ(grid.firstCell(), (FlowFocus{a1.id, 5}));
    EXPECT_EQ(grid.rows[0].cells.size(), 6u);
    EXPECT_EQ(grid.cellKind({c2.id, 10}), FlowCellKind::choice);
    // The exhibition column is not a cell of the grid, although a card does accept a toggle
    // command for it.
    EXPECT_FALSE(grid.cellKind({c2.id, 2}));
}

TEST_F(RelayEntryTest, AddRelayTakesTheFirstFreeLetterUpToFThenASecondA)
{
    // Turns each character into a relay with that letter, so "AC" stands for an A and a C relay
    // with a gap between them.
    const auto letters = [this](const QString& used) {
        std::vector<MeetEntry> relays;
        for (const QChar ch : used)
            relays.push_back(relay(free200, QString(ch)));
        return RelayEntryModel::nextAddLetter(relays);
    };
    EXPECT_EQ(letters(QString()), QStringLiteral("A"));
    EXPECT_EQ(letters(QStringLiteral("AC")), QStringLiteral("B"));
    // G and H can be chosen on a card but are not handed out here: after F the answer goes back to
    // A, even though that letter is in use.
    EXPECT_EQ(letters(QStringLiteral("ABCDEF")), QStringLiteral("A"));
    EXPECT_EQ(letters(QStringLiteral("ABCDEFGH")), QStringLiteral("A"));

    db.entries = {relay(free200, QStringLiteral("A")), relay(free200, QStringLiteral("C"))};
    load();
    RelayEntryModel p = pane(free200);
    const QUuid id = p.addRelay();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    const MeetEntry* added = stored(id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->relayLetter, QStringLiteral("B"));
    EXPECT_EQ(added->relayLegs, RelayLegs(4));
    EXPECT_TRUE(added->isRelay);
    EXPECT_EQ(added->teamID, abc.id);
    // The pane was created before the addition yet already lists the new relay, between A and C,
    // so it reads the current store.
    EXPECT_EQ(p.relays()[1].id, id);
}

TEST_F(RelayEntryTest, EmptyMessageNamesTheLegDistance)
{
    load();
    const QString start =
        QStringLiteral("Add a relay and pick the four legs, or let Find Best Relay build A/B/C lineups from best ");
    const std::vector<std::tuple<Stroke, qint64, QString>> cases{
        {Stroke::free, 100, "25 times."},  {Stroke::free, 200, "50 times."},           {Stroke::free, 400, "100 times."},
        {Stroke::free, 800, "200 times."}, {Stroke::im, 200, "50 times per stroke."},
    };
    // The distance named is a quarter of the race: 100 gives 25 and 800 gives 200. Only the medley
    // adds the words per stroke.
    for (const auto& [stroke, distance, end] : cases) {
        // Index 1 is the winter meet, after the past one, and its first event is free200. The id
        // stays the same, so the pane still finds it. Stroke and distance are captured by name
        // because a reference default does not cover structured bindings in C++17.
        EXPECT_TRUE(store.mutateWithoutUndo([&, stroke = stroke, distance = distance](TeamDatabase& d) {
            d.meets[1].events[0].stroke = stroke;
            d.meets[1].events[0].distance = distance;
        }));
        EXPECT_EQ(pane(free200).emptyMessage(), start + end) << distance;
    }
}

// ----- the relay tools -----

TEST_F(RelayEntryTest, FindBestRelayNeedsFourTimedSwimmers)
{
    for (const char* name : {"Aa", "Bb", "Cc"})
        swim(swimmer(name, "X", abc), Stroke::free, 50, 26.0);
    // Makes four athletes but still three times, so it is the missing time that stops the search.
    swimmer("Untimed", "Dd", abc);
    const MeetEntry old = relay(free200, QStringLiteral("A"));
    db.entries = {old};
    load();
    const qsizetype depth = undoDepth();
    RelayEntryModel p = pane(free200);
    EXPECT_FALSE(p.findBestRelay());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_TRUE(store.lastMessage()->isError);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Not enough times"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Couldn't find four athletes with usable leg times. Enter "
                                                          "leg-distance times or turn on relay splits."));
    // A failed search records no step and leaves the existing empty relay in place.
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_EQ(store.db().entries, QList<MeetEntry>{old});
}

TEST_F(RelayEntryTest, FindBestRelayWritesABCKeepingRelaysInPlaceAndRemovingOthers)
{
    QList<QUuid> s;
    for (int i = 0; i < 12; ++i) {
        s << swimmer(QByteArray("S").append(char('a' + i)).constData(), "X", abc);
        // Times rise by 0.25 from 25.0 to 27.75, so the order of speed is the order of the list
        // and twelve swimmers fill exactly three relays.
        swim(s.last(), Stroke::free, 50, 25.0 + i * 0.25);
    }
    // Starts with the four slowest on the legs. Of the alternates, s[1] is fast enough for the new
    // A relay and s[5] is not, which shows what happens to both kinds.
    MeetEntry oldA = relay(free200, QStringLiteral("A"), {s[8], s[9], s[10], s[11], s[1], s[5]});
    oldA.heat = 2;
    oldA.lane = 3;
    oldA.isExhibition = true;
    oldA.notes = QStringLiteral("keep me");
    oldA.customCourse = Course::lcm;
    oldA.relayLegSplits = std::vector<double>{26.0, 26.0, 26.0, 26.0};
    oldA.prelimRelayLegs = RelayLegs{s[0], s[1], s[2], s[3]};
    const MeetEntry oldD = relay(free200, QStringLiteral("D"));
    const MeetEntry theirs = relay(free200, QStringLiteral("D"), RelayLegs(4), rays.id);
    db.entries = {oldA, oldD, theirs};
    load();
    RelayEntryModel p = pane(free200);
    ASSERT_TRUE(p.findBestRelay());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Find Best Relay"));

    const std::vector<MeetEntry> relays = p.relays();
    QStringList letters;
    for (const MeetEntry& e : relays)
        letters << e.relayLetter;
    EXPECT_EQ(letters, (QStringList{"A", "B", "C"}));
    // The team's D relay is removed because its letter is not among the new lineups; the D relay
    // of RAYS in the same event is left alone.
    EXPECT_EQ(stored(oldD.id), nullptr);
    EXPECT_NE(stored(theirs.id), nullptr);

    const MeetEntry* a = stored(oldA.id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->heat, 2);
    EXPECT_EQ(a->lane, 3);
    EXPECT_TRUE(a->isExhibition);
    EXPECT_EQ(a->notes, QStringLiteral("keep me"));
    // The splits, prelim legs and seed course of the earlier lineup do not carry over, whereas
    // heat, lane, exhibition and notes above do.
    EXPECT_FALSE(a->relayLegSplits);
    EXPECT_FALSE(a->prelimRelayLegs);
    EXPECT_FALSE(a->customCourse);
    // The sum is 101.5. Quarters are exact in binary, so comparing doubles for equality works here
    // whatever the order of adding.
    EXPECT_EQ(a->customTime, 25.0 + 25.25 + 25.5 + 25.75);
    ASSERT_EQ(a->relayLegs.size(), 5u);
    const QSet<QUuid> fastest{s[0], s[1], s[2], s[3]};
    // Compared as a set: the test fixes who swims, not the order of the four within the relay.
    QSet<QUuid> legs;
    for (qsizetype i = 0; i < 4; ++i)
        legs.insert(*a->relayLegs[size_t(i)]);
    EXPECT_EQ(legs, fastest);
    // s[1] now swims a leg, so the other alternate moves up.
    EXPECT_EQ(a->relayLegs[4], s[5]);

    // One undo brings back the old A, the removed D and the order of the list, so the whole
    // rebuild is a single step.
    store.undo();
    EXPECT_EQ(store.db().entries, (QList<MeetEntry>{oldA, oldD, theirs}));
}

TEST_F(RelayEntryTest, SeedRelaysCountsOnlyRelaysWithASeedSource)
{
    QList<QUuid> s;
    for (int i = 0; i < 8; ++i) {
        s << swimmer(QByteArray("S").append(char('a' + i)).constData(), "X", abc);
        swim(s.last(), Stroke::free, 50, 25.0 + i);
    }
    const QUuid untimed = swimmer("Untimed", "X", abc);
    MeetEntry a = relay(free200, QStringLiteral("A"), {s[0], s[1], s[2], s[3]});
    a.customTime = 200.0; // its own seed is what gets replaced
    a.customCourse = Course::lcm;
    const MeetEntry b = relay(free200, QStringLiteral("B"), {s[4], s[5], s[6], s[7]});
    // The last leg has no time, so there is no total to seed from. The relay keeps its 150.0 and
    // is left out of the count.
    MeetEntry c = relay(free200, QStringLiteral("C"), {s[0], s[1], s[2], untimed});
    c.customTime = 150.0;
    db.entries = {a, b, c};
    load();
    RelayEntryModel p = pane(free200);
    EXPECT_EQ(p.seedRelays(), 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Seed Relays"));
    // The new seed is 25 + 26 + 27 + 28, the sum of the leg times. The long course mark is dropped
    // with the old seed.
    EXPECT_EQ(stored(a.id)->customTime, 106.0);
    EXPECT_FALSE(stored(a.id)->customCourse);
    // The same sum for the slower four: 29 + 30 + 31 + 32.
    EXPECT_EQ(stored(b.id)->customTime, 122.0);
    EXPECT_EQ(stored(c.id)->customTime, 150.0);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Relays seeded"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("2 relay seed times set"));
}

TEST_F(RelayEntryTest, BuildRelaysForEveryEventHonoursEmptyOnlyAndTheLimit)
{
    QList<QUuid> s;
    for (int i = 0; i < 8; ++i) {
        s << swimmer(QByteArray("S").append(char('a' + i)).constData(), "X", abc);
        swim(s.last(), Stroke::free, 50, 25.0 + i);
        // Quarter-length times for the 100, so both events can be filled from the same eight
        // swimmers.
        swim(s.last(), Stroke::free, 25, 11.0 + i);
    }
    meet.events = {free200, free100};
    // An empty C relay is enough for its event to count as taken when only empty events are to be
    // filled.
    const MeetEntry kept = relay(free100, QStringLiteral("C"));
    db.entries = {kept};
    load();
    RelayEntryModel p = pane(free200);
    p.buildRelays(/*emptyOnly*/ true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Build Relays"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Relays built"));
    // Eight swimmers make two relays for the 200, and the 100 is passed over because of the C
    // relay.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("2 relays across 1 event"));
    EXPECT_NE(stored(kept.id), nullptr);
    EXPECT_EQ(pane(free100).relays().size(), 1u);

    p.buildRelays(/*emptyOnly*/ false);
    // Both events are now built, two relays each. The C relay goes, as its letter is not among the
    // new ones.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("4 relays across 2 events"));
    EXPECT_EQ(stored(kept.id), nullptr);

    // With one relay per athlete, the shorter event takes all eight.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) {
        d.meets[1].eligibility.maxRelayEntries = 1;
        // Clears the earlier relays so the limit is tried from an empty meet.
        d.entries.clear();
    }));
    p.buildRelays(false);
    // Eight swimmers with one relay each fill two lineups, which leaves nobody for the second
    // event.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("2 relays across 1 event"));
    // Counts a swimmer's places over all entries of the meet, because the limit applies across
    // events and not within one.
    QHash<QUuid, int> relaysOf;
    for (const MeetEntry& e : store.db().entries) {
        for (const auto& leg : e.relayLegs) {
            if (leg)
                ++relaysOf[*leg];
        }
    }
    for (const QUuid& id : s)
        EXPECT_LE(relaysOf.value(id), 1);
}

TEST_F(RelayEntryTest, BuildKeepsAgeGroupSwimmersOutOfLaterRelaysOfTheSameKind)
{
    MeetEvent young = relayEvent(1, Stroke::free, 200), older = relayEvent(2, Stroke::free, 200),
              open = relayEvent(3, Stroke::free, 200);
    young.lowAge = 11;
    young.highAge = 12;
    older.lowAge = 13;
    older.highAge = 14;
    // The open event is listed first on purpose. The expected lineups therefore cannot come from
    // simply working through the list in this order.
    meet.events = {open, older, young};
    QList<QUuid> twelves, fourteens, sixteens;
    for (int i = 0; i < 4; ++i) {
        twelves << swimmer(QByteArray("T").append(char('a' + i)).constData(), "X", abc, Gender::female, 12);
        // Being fastest, the twelves would also win the open relay if they were not held back
        // after swimming in their own age group.
        swim(twelves.last(), Stroke::free, 50, 24.0 + i); // the fastest of all
        fourteens << swimmer(QByteArray("F").append(char('a' + i)).constData(), "X", abc, Gender::female, 14);
        swim(fourteens.last(), Stroke::free, 50, 28.0 + i);
        sixteens << swimmer(QByteArray("S").append(char('a' + i)).constData(), "X", abc, Gender::female, 16);
        swim(sixteens.last(), Stroke::free, 50, 32.0 + i);
    }
    load();
    pane(open).buildRelays(false);
    // One relay per event. The open event admits all twelve girls, so it would get three lineups
    // if the younger eight were still available.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("3 relays across 3 events"));
    // Reads the first four slots of each relay and counts on them being filled, which holds for
    // relays that the build has just made.
    const auto legsOf = [this](const MeetEvent& event) {
        QSet<QUuid> legs;
        for (const MeetEntry& e : pane(event).relays()) {
            for (qsizetype i = 0; i < 4; ++i)
                legs.insert(*e.relayLegs[size_t(i)]);
        }
        return legs;
    };
    EXPECT_EQ(legsOf(young), QSet<QUuid>(twelves.cbegin(), twelves.cend()));
    EXPECT_EQ(legsOf(older), QSet<QUuid>(fourteens.cbegin(), fourteens.cend()));
    EXPECT_EQ(legsOf(open), QSet<QUuid>(sixteens.cbegin(), sixteens.cend()));
}

TEST_F(RelayEntryTest, CaptureLeadOffsReportsNothingNewTheSecondTime)
{
    const QUuid lead = swimmer("Lead", "Off", abc);
    SwimResult r;
    r.meetID = meet.id;
    r.isRelay = true;
    r.teamID = abc.id;
    r.gender = Gender::female;
    r.stroke = Stroke::free;
    r.distance = 200;
    r.time = 110.0;
    // The splits are running times: the last equals the final 110.0. The first, 26.5, is therefore
    // the lead swimmer's own 50.
    r.splits = {26.5, 54.0, 82.0, 110.0};
    r.relayLegs = {lead, {}, {}, {}};
    db.results = {r};
    load();
    RelayEntryModel p = pane(free200);
    p.captureLeadOffs();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Capture Lead-Offs"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("1 lead-off time added to best times"));
    // The captured time is stored as a result of its own beside the relay's.
    EXPECT_EQ(store.db().results.size(), 2);
    const qsizetype depth = undoDepth();
    // The 50 is already among the results now, so the second run must recognise it and not add it
    // twice.
    p.captureLeadOffs();
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Lead-off splits"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("No new lead-off splits found"));
    EXPECT_EQ(undoDepth(), depth + 1); // recorded although nothing changed
}

TEST_F(RelayEntryTest, SummaryCoversTheWholeMeet)
{
    db.entries = {relay(free200, QStringLiteral("A")), relay(medley200, QStringLiteral("A"))};
    load();
    RelayEntryModel p = pane(free200);
    // The pane is set to the free relay, yet the medley is counted too, which gives the two relays
    // at the end of the text.
    const QString text = p.summaryText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("RELAYS \u2014 Winter Championships\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n2 relays"))) << text.toStdString();
    p.reportSummaryCopied();
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Relay summary copied"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Paste it into an email or message"));
}

// ----- copying relays from another meet -----

class CopyRelaysTest : public RelayEntryTest {
protected:
    void SetUp() override
    {
        // Has to run first: the lines below change events, teams and the meet that the base setup
        // creates.
        RelayEntryTest::SetUp();
        source.name = QStringLiteral("Spring Invite");
        MeetEvent sFree200 = relayEvent(1, Stroke::free, 200), sMedley = relayEvent(2, Stroke::im, 200),
                  sFree100 = relayEvent(3, Stroke::free, 100), sBack200 = relayEvent(4, Stroke::back, 200);
        sFree200.highAge = 99; // open, however the upper end is written
        sMedley.lowAge = 11;
        sMedley.highAge = 12; // the target has an open medley only
        source.events = {sFree200, sMedley, sFree100, sBack200};
        // Finals only here, prelims and finals on the next event. This decides whether copied
        // prelim legs may stay.
        free100.rounds = QStringLiteral("F");
        back200.rounds = QStringLiteral("PF");
        // Assigned again because the meet holds copies of the events made before their rounds were
        // set.
        meet.events = {free200, medley200, free100, back200};
        const QUuid roe = swimmer("Roe", "Ann", abc);
        // relay() files an entry under the target meet, so the meet is changed to the source
        // afterwards. Time, course, prelim legs and heat are set so that the tests can tell what a
        // copy takes along. Roe is both first leg and second alternate, and that list must arrive
        // unchanged.
        const auto from = [&](const MeetEvent& event, const std::optional<QUuid>& team) {
            MeetEntry e = relay(event, QStringLiteral("A"), {roe, {}, {}, {}, {}, roe}, team);
            e.meetID = source.id;
            e.customTime = 101.0;
            e.customCourse = Course::lcm;
            e.prelimRelayLegs = RelayLegs{roe, {}, {}, {}};
            e.heat = 3;
            return e;
        };
        freeRelay = from(sFree200, abc.id);
        db.entries = {freeRelay, from(sMedley, abc.id), from(sFree100, abc.id), from(sBack200, abc.id),
                      from(sFree200, rays.id)};
    }
    // Not virtual, so the version used depends on the class of the test. The source is placed
    // before the target, which makes the target index 2 here instead of 1.
    void load()
    {
        db.meets = {past, source, meet};
        EXPECT_TRUE(store.mutateWithoutUndo([this](TeamDatabase& d) { d = db; }));
    }
    // Returns the first entry for the event in the target meet, or null if nothing was copied to
    // it.
    const MeetEntry* copied(const MeetEvent& event) const
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.meetID == meet.id && e.eventID == event.id)
                return &e;
        }
        return nullptr;
    }

    Meet source;
    MeetEntry freeRelay;
};

TEST_F(CopyRelaysTest, CopiesMatchingRelaysOnceWithSeedsAndPrelimLegsAsTheTargetAllows)
{
    load();
    CopyRelaysModel m(store, meet.id, abc.id);
    QStringList offered;
    for (const Meet& x : m.sourceMeets())
        offered << x.name;
    // The target itself is not offered, while the earlier meet is, even though it has no relays.
    EXPECT_EQ(offered, (QStringList{"Fall Classic", "Spring Invite"}));
    EXPECT_FALSE(m.canCopy());
    EXPECT_EQ(m.previewText(), QString());
    // Without a source the copy does nothing at all, so the undo stack stays empty.
    EXPECT_EQ(m.copy(), 0);
    EXPECT_EQ(undoDepth(), 0);

    m.setSourceID(source.id);
    EXPECT_TRUE(m.canCopy());
    // ABC has four relays at the source. The 11-12 medley finds only an open one here, so three
    // match; the relay of RAYS is in neither number.
    EXPECT_EQ(m.previewText(), QStringLiteral("3 relays match an event in this meet; 1 have no matching event"));
    EXPECT_EQ(m.copy(), 3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Relays"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("3 relays copied"));

    const MeetEntry* free = copied(free200); // open 0-99 matched open 0-109
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->relayLegs, freeRelay.relayLegs);
    EXPECT_EQ(free->customTime, 101.0);
    EXPECT_EQ(free->customCourse, Course::lcm);
    // The heat of 3 belonged to the source meet and is not taken along, unlike the legs and the
    // seed.
    EXPECT_EQ(free->heat, 0);
    EXPECT_EQ(free->teamID, abc.id);
    EXPECT_EQ(copied(medley200), nullptr);
    ASSERT_NE(copied(free100), nullptr);
    EXPECT_FALSE(copied(free100)->prelimRelayLegs); // finals only
    ASSERT_NE(copied(back200), nullptr);
    EXPECT_TRUE(copied(back200)->prelimRelayLegs);

    // The preview follows the store: every letter is taken now.
    EXPECT_EQ(m.previewText(), QStringLiteral("0 relays match an event in this meet; 4 have no matching event"));
    // With a source chosen, a copy that finds nothing still reports its count, unlike the call
    // made before a source was set.
    EXPECT_EQ(m.copy(), 0);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("0 relays copied"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Relays"));
}

TEST_F(CopyRelaysTest, SeedsCanBeDropped)
{
    load();
    CopyRelaysModel m(store, meet.id, abc.id);
    m.setSourceID(source.id);
    // Turns off the default seen in the test above. The course goes along with the time, since
    // both belong to the seed.
    m.setKeepSeeds(false);
    m.copy();
    ASSERT_NE(copied(free200), nullptr);
    EXPECT_FALSE(copied(free200)->customTime);
    EXPECT_FALSE(copied(free200)->customCourse);
}

// The three tools that post a summary post none when the store refused the
// edit, and the seeding answers that it set nothing.
TEST_F(RelayEntryTest, ToolsRefusedWhileAnotherDatabaseOpensPostNoSummary)
{
    QList<QUuid> s;
    for (int i = 0; i < 4; ++i) {
        s << swimmer(QByteArray("S").append(char('a' + i)).constData(), "X", abc);
        swim(s.last(), Stroke::free, 50, 25.0 + i);
    }
    // All four legs have times, so seeding would normally set 106.0. A count of zero therefore
    // shows the refusal and not a lack of work.
    const MeetEntry a = relay(free200, QStringLiteral("A"), {s[0], s[1], s[2], s[3]});
    db.entries = {a};
    load();
    RelayEntryModel p = pane(free200);
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    // A value seedRelays() does not return for a count, so the zero checked at the end must come
    // from the call.
    qsizetype seeded = -1;
    const std::vector<Case> cases{
        {"seed", [&] { seeded = p.seedRelays(); }},
        {"build", [&] { p.buildRelays(false); }},
        {"lead-offs", [&] { p.captureLeadOffs(); }},
    };
    // The tools run one after another on the same store. Even the lead-off tool, with nothing to
    // find here, would normally post a message, so its silence means something.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, c.action);
        // Checked along with the rest because the other two answers say little if the action did
        // not run during the opening.
        EXPECT_TRUE(seen.ranWhileOpening);
        EXPECT_TRUE(seen.changedNothing());
        EXPECT_TRUE(seen.refusalShown());
    }
    EXPECT_EQ(seeded, 0);
    EXPECT_EQ(stored(a.id)->customTime, std::nullopt);
}

// A copy refused while another database opens answers that it copied
// nothing and posts no "Relays copied" over the store's refusal.
TEST_F(CopyRelaysTest, ACopyRefusedWhileAnotherDatabaseOpensCopiesNothingAndClaimsNothing)
{
    load();
    CopyRelaysModel m(store, meet.id, abc.id);
    m.setSourceID(source.id);
    // Makes sure there is something to copy, so that the zero below comes from the refusal.
    ASSERT_TRUE(m.canCopy());
    qsizetype answered = -1;
    const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, [&] { answered = m.copy(); });
    EXPECT_TRUE(seen.ranWhileOpening);
    EXPECT_TRUE(seen.changedNothing());
    EXPECT_TRUE(seen.refusalShown());
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(copied(free200), nullptr);
}

} // namespace
} // namespace qvl
