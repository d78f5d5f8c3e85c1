/*
 * Encodes meet entries to the phone's JSON and compares the written members, along with checks of
 * the helpers that merge relay legs, pick a relay swim, read earlier results and format times.
 * Most tests build a fresh Pool, adjust its event, and pass an entry with optional swims and an
 * optional base JSON through Pool::encode. The base stands for results the phone already holds;
 * the fromRemote and led arguments decide whether those or the swims are written. Entries carry
 * phone IDs such as C1 while swims carry database IDs such as A1, so the ID map has to be linked
 * before anything is encoded.
 */
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_entry_writer.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meet_entry_writer_test {

// The fixed part leaves two digits of the UUID open, so the tail must be exactly two hex digits:
// "C1" gives an ID ending in 0000000000c1. Another length or a letter past F makes fromString
// return a null UUID, and different IDs would then compare equal.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// The marker keeps a missing member apart from one written as an empty string. The tests rely on
// that difference, for example for a leg's athleteID against its manualAthleteName.
QString text(const WireJSON& o, const char16_t* key)
{
    return o.stringForKey(key).value_or(QStringLiteral("<absent>"));
}

// A missing key gives nullopt, which never equals an expected number, so a comparison such as the
// one for lane fails cleanly instead of dereferencing null.
std::optional<qint64> whole(const WireJSON& o, const char16_t* key)
{
    const WireJSON* value = o.valueForKey(key);
    return value ? value->intValue() : std::nullopt;
}

// A database with one male athlete, known to the phone as C1.
struct Pool {
    TeamDatabase db;
    SyncIDMap ids;
    Meet meet;
    MeetEvent event;

    Pool()
    {
        Athlete athlete;
        athlete.id = id("A1");
        athlete.gender = Gender::male;
        db.athletes.append(athlete);
        // The phone ID comes first and the database ID second. Swapped, C1 would not lead to the
        // male athlete, nor A1 in a swim back to C1.
        ids.athletes.link(id("C1"), id("A1"));
        meet.courseMode.raw = QStringLiteral("Y");
        // Deliberately unlike the athlete's gender, so the written gender shows whether it came
        // from the event or from the athlete.
        event.gender = Gender::female;
        event.distance = 100;
    }

    // With the defaults there is no base, so the swims alone supply the results. An unset led
    // means it is unknown which side's results lead, which is a case of its own and not the same
    // as false.
    WireJSON encode(const MeetEntry& entry, const std::vector<SwimResult>& swims = {}, const WireJSON* base = nullptr,
                    bool fromRemote = false, std::optional<bool> led = std::nullopt)
    {
        // A new context for every call, so nothing held in it carries over from one encode to the
        // next.
        SyncContext context(db, ids, {}, std::nullopt);
        return encodeMeetEntry(entry, event, meet, swims, base, fromRemote, led, context);
    }
};

SwimResult swimIn(Round round, double time, ResultStatus status = ResultStatus::ok)
{
    SwimResult s;
    s.round = round;
    s.time = time;
    s.status = status;
    return s;
}

TEST(MeetEntryWriterTest, EntryMembers)
{
    Pool pool;
    MeetEntry entry;
    entry.id = id("71");
    entry.lane = 3;
    entry.notes = QStringLiteral("Leg 1: Sam\nwarm up");
    const WireJSON bare = pool.encode(entry);
    EXPECT_EQ(text(bare, u"id"), uuidText(id("71")));
    EXPECT_EQ(whole(bare, u"lane"), 3);
    // These optional members are left out entirely when unset, whereas seedTime and
    // manualAthleteName below are written as empty strings.
    for (const char16_t* key : {u"heat", u"prelimHeat", u"prelimLane", u"relayDesignation", u"teamID", u"athleteID",
                                u"diveList"})
        EXPECT_FALSE(bare.valueForKey(key)) << QString::fromUtf16(key).toStdString();
    // Both halves are needed: the array must be empty and its key must still be present.
    EXPECT_TRUE(bare.arrayForKey(u"relayLegs").empty() && bare.valueForKey(u"relayLegs"));
    EXPECT_TRUE(bare.arrayForKey(u"prelimRelayLegs").empty() && bare.valueForKey(u"prelimRelayLegs"));
    EXPECT_EQ(text(bare, u"gender"), u"female") << "the event's, without athlete";
    EXPECT_EQ(text(bare, u"seedTime"), u"");
    EXPECT_EQ(text(bare, u"manualAthleteName"), u"");
    EXPECT_EQ(text(bare, u"notes"), u"Leg 1: Sam\nwarm up") << "an individual entry's notes as they are";
    EXPECT_EQ(bare.boolForKey(u"isExhibition"), false);
    EXPECT_EQ(bare.boolForKey(u"isBonus"), false);

    MeetEntry full = entry;
    full.athleteID = id("C1");
    full.teamID = id("D1");
    full.heat = 2;
    // A heat of 0 counts as no heat: the key is left out, as checked below, while prelimLane 5
    // beside it is written.
    full.prelimHeat = 0;
    full.prelimLane = 5;
    full.customTime = 65.4;
    full.isBonus = true;
    full.diveList = QStringList{QStringLiteral("101A"), QStringLiteral("201B")};
    full.manualAthleteName = QStringLiteral("Guest");
    const WireJSON o = pool.encode(full);
    EXPECT_EQ(text(o, u"athleteID"), uuidText(id("C1")));
    EXPECT_EQ(text(o, u"teamID"), uuidText(id("D1")));
    EXPECT_EQ(text(o, u"gender"), u"male") << "the athlete's, found through the phone ID";
    EXPECT_EQ(whole(o, u"heat"), 2);
    EXPECT_FALSE(o.valueForKey(u"prelimHeat"));
    EXPECT_EQ(whole(o, u"prelimLane"), 5);
    EXPECT_EQ(text(o, u"seedTime"), u"1:05.40");
    EXPECT_EQ(o.boolForKey(u"isBonus"), true);
    EXPECT_EQ(text(o, u"manualAthleteName"), u"Guest");
    EXPECT_EQ(o.valueForKey(u"diveList")->write(), QByteArray(R"(["101A","201B"])"));

    // A seed time of 0 reads as none and gives empty text, not "0.00". An empty dive list is
    // dropped like an unset one, unlike the relay leg arrays, which stay as empty arrays.
    full.customTime = 0;
    full.diveList = QStringList();
    const WireJSON zero = pool.encode(full);
    EXPECT_EQ(text(zero, u"seedTime"), u"");
    EXPECT_FALSE(zero.valueForKey(u"diveList"));

    // Relays: the letter, and notes without the leg names.
    pool.event.isRelay = true;
    struct Letter {
        QString letter;
        QString designation;
    };
    // The letter is trimmed and upper-cased, so " b " becomes "B", and an empty letter falls back
    // to "A". The "Leg 1: Sam" line disappears from the notes here because the names of a relay's
    // legs travel in the legs themselves.
    for (const Letter& c : {Letter{" b ", "B"}, Letter{"", "A"}, Letter{"c", "C"}}) {
        MeetEntry relay = entry;
        relay.isRelay = true;
        relay.relayLetter = c.letter;
        const WireJSON r = pool.encode(relay);
        EXPECT_EQ(text(r, u"relayDesignation"), c.designation);
        EXPECT_EQ(text(r, u"notes"), u"warm up");
    }
}

TEST(MeetEntryWriterTest, RelayLegs)
{
    struct Overlay {
        const char* title;
        RelayLegs base;
        RelayLegs overlay;
        RelayLegs expected;
    };
    const auto a = id("A1"), b = id("A2"), c = id("A3"), d = id("A4"), x = id("A8"), y = id("A9");
    // The overlay's first four legs win where they name a swimmer, and the result has at least
    // four legs. A swimmer placed by the overlay is removed from the old leg: base {x, y} with x
    // in the overlay's second leg gives {none, x, none, none}, since x left leg one and replaced
    // y.
    const std::vector<Overlay> overlays = {
        {"the swim's swimmers fill the legs", {b, std::nullopt, std::nullopt, std::nullopt}, {a, b, c, d}, {a, b, c, d}},
        {"a swimmer moves and leaves no copy", {x, y}, {std::nullopt, x, std::nullopt, std::nullopt},
         {std::nullopt, x, std::nullopt, std::nullopt}},
        {"no swim legs", {a}, {}, {a, std::nullopt, std::nullopt, std::nullopt}},
        {"a longer base keeps its length; the overlay's fifth is ignored", {a, b, c, d, x},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, y}, {a, b, c, d, x}},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.title);
        EXPECT_EQ(overlayLegs(o.base, o.overlay), o.expected);
    }

    // The swim that names a swimmer in its first four legs supplies them.
    SwimResult bare = swimIn(Round::final, 200);
    bare.isRelay = true;
    SwimResult fifthOnly = bare;
    // A swimmer only in the fifth leg doesn't count as naming one, so this swim is passed over in
    // favour of legged.
    fifthOnly.relayLegs = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, a};
    SwimResult legged = bare;
    legged.relayLegs = {std::nullopt, a};
    SwimResult split = legged;
    // A lead-off swim belongs to one swimmer, not to the whole relay, so it is skipped although
    // its legs and round would match.
    split.legType = LegType::leadOff;
    SwimResult individual = legged;
    individual.isRelay = false;
    // The usable swim is put last, so that merely taking the first relay swim, or the first with
    // any legs, would fail. The result points into the list passed in, which is why the lists are
    // named variables compared by address.
    const std::vector<SwimResult> swims = {split, individual, bare, fifthOnly, legged};
    EXPECT_EQ(relayResult(Round::final, swims), &swims[4]);
    const std::vector<SwimResult> legless = {split, individual, bare, fifthOnly};
    EXPECT_EQ(relayResult(Round::final, legless), &legless[2]) << "none names a swimmer in four legs: the first";
    EXPECT_EQ(relayResult(Round::prelim, swims), nullptr);

    Pool pool;
    pool.event.isRelay = true;
    pool.event.gender = Gender::mixed;
    MeetEntry entry;
    entry.id = id("71");
    entry.isRelay = true;
    // The entry holds the phone ID C1 and the final swim the database ID A1 in the same leg. Both
    // mean one athlete, so the written leg must carry C1.
    entry.relayLegs = {std::nullopt, std::nullopt, id("C1"), std::nullopt};
    entry.notes = QStringLiteral("Leg 2: Sam\nLeg 3: Ann");
    // Splits that are all zero count as none, so the final swim's splits are used: 30.1, 0 and
    // 31.25 become "30.10", empty and "31.25".
    entry.relayLegSplits = std::vector<double>{0, 0};
    SwimResult final = bare;
    final.relayLegs = {std::nullopt, std::nullopt, id("A1"), std::nullopt, id("A5")};
    final.relayLegNames = {QStringLiteral(" Zoe "), QStringLiteral("Max"), QStringLiteral("Kim")};
    final.relayLegSplits = std::vector<double>{30.1, 0, 31.25};
    SwimResult prelimSwim = bare;
    prelimSwim.round = Round::prelim;
    prelimSwim.relayLegs = {id("A1")};
    prelimSwim.relayLegNames = {QStringLiteral("x"), QStringLiteral(" Lee ")};

    const WireJSON o = pool.encode(entry, {final, prelimSwim});
    const auto& legs = o.arrayForKey(u"relayLegs");
    const auto& prelims = o.arrayForKey(u"prelimRelayLegs");
    // ASSERT rather than EXPECT, because the loop below indexes four legs in both arrays and must
    // not run on shorter ones.
    ASSERT_EQ(legs.size(), 4U) << "the swim's fifth leg is not written";
    ASSERT_EQ(prelims.size(), 4U);
    struct Leg {
        QString athlete;
        QString name;
        QString gender;
        QString split;
    };
    // A leg with an athlete has no manual name, so "Ann" and "Kim" vanish from leg three.
    // Otherwise the name in the notes beats the swim's, giving "Sam" over "Max" in leg two, and
    // the swim's trimmed name fills in where the notes have none, as with "Zoe". Gender is the
    // athlete's, or the event's for a leg without one.
    const std::vector<Leg> finals = {
        {"<absent>", "Zoe", "mixed", "30.10"},
        {"<absent>", "Sam", "mixed", ""},
        {uuidText(id("C1")), "", "male", "31.25"},
        {"<absent>", "", "mixed", ""},
    };
    // The notes' leg names apply to the final legs only: leg two takes "Lee" from the prelim swim,
    // not "Sam". Leg one's "x" is dropped because A1 is known there.
    const std::vector<Leg> prelimLegs = {
        {uuidText(id("C1")), "", "male", ""},
        {"<absent>", "Lee", "mixed", ""},
        {"<absent>", "", "mixed", ""},
        {"<absent>", "", "mixed", ""},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (const auto& [list, expected] : {std::pair{&legs, &finals}, std::pair{&prelims, &prelimLegs}}) {
            const WireJSON& leg = (*list)[i];
            EXPECT_EQ(text(leg, u"athleteID"), (*expected)[i].athlete);
            EXPECT_EQ(text(leg, u"manualAthleteName"), (*expected)[i].name);
            EXPECT_EQ(text(leg, u"gender"), (*expected)[i].gender);
            EXPECT_EQ(text(leg, u"split"), (*expected)[i].split);
        }
        // The ID is derived from the entry's ID, the round and the zero-based leg index. The round
        // has to be part of it, or a final leg and the prelim leg at the same index would share an
        // ID.
        EXPECT_EQ(text(legs[i], u"id"),
                  uuidText(stableSyncUUID({"relay-leg", uuidText(id("71")), "final", QString::number(i)})));
        EXPECT_NE(text(legs[i], u"id"), text(prelims[i], u"id"));
    }
    EXPECT_EQ(pool.encode(entry, {final, prelimSwim}), o) << "leg IDs are the same on every encode";

    // The entry's own splits come first; five own legs without a swim are
    // all written.
    MeetEntry five = entry;
    five.relayLegs = {id("C1"), std::nullopt, std::nullopt, std::nullopt, id("C1")};
    five.relayLegSplits = std::vector<double>{29};
    const WireJSON own = pool.encode(five);
    ASSERT_EQ(own.arrayForKey(u"relayLegs").size(), 5U);
    EXPECT_EQ(text(own.arrayForKey(u"relayLegs")[0], u"split"), u"29.00");
    EXPECT_TRUE(own.arrayForKey(u"prelimRelayLegs").empty()) << "no prelim legs, no prelim swim";
    // Splits are taken from one source as a whole, not leg by leg. The entry has a single split of
    // 29, so leg three stays empty although the swim has 31.25 for it.
    EXPECT_EQ(text(pool.encode(five, {final}).arrayForKey(u"relayLegs")[2], u"split"), u"") << "the entry's splits win";
}

TEST(MeetEntryWriterTest, ResultsFromSwims)
{
    struct Case {
        const char* title;
        std::vector<SwimResult> swims;
        bool diving;
        QString resultType;
        QString finalTime;
        QString timeCode;
        QString prelimTime;
    };
    SwimResult dive = swimIn(Round::final, 0);
    // The time of this swim is 0, so "245.70" can only come from the points. Either a diving event
    // or a diving stroke on the swim itself is enough to write them.
    dive.divePointsTotal = 245.7;
    SwimResult divingStroke = dive;
    divingStroke.stroke = Stroke::diving;
    SwimResult semi = swimIn(Round::semi, 58);
    // A final is preferred to a time trial whatever their order in the list. A prelim uses the
    // prelim keys only when one of those is present; alone it goes into finalTime with resultType
    // "P". A time and a status code can stand together, as in "1:00.00" with "R".
    const std::vector<Case> cases = {
        {"a disqualification", {swimIn(Round::final, 61.5, ResultStatus::dq)}, false, "F", "1:01.50", "Q", ""},
        {"no swim", {swimIn(Round::final, 60, ResultStatus::ns)}, false, "F", "1:00.00", "R", ""},
        {"did not finish", {swimIn(Round::final, 0, ResultStatus::dnf)}, false, "F", "", "D", ""},
        {"declared false start", {swimIn(Round::final, 0, ResultStatus::dfs)}, false, "F", "", "X", ""},
        {"a scratch swim", {swimIn(Round::final, 0, ResultStatus::scratch)}, false, "F", "", "S", ""},
        {"dive points in a diving event", {dive}, true, "F", "245.70", "", ""},
        {"a diving swim in another event", {divingStroke}, false, "F", "245.70", "", ""},
        {"a lone prelim travels in the final keys", {swimIn(Round::prelim, 59)}, false, "P", "59.00", "", ""},
        {"a time trial counts as finals", {swimIn(Round::timeTrial, 57), swimIn(Round::prelim, 59)}, false, "F",
         "57.00", "", "59.00"},
        {"a final before a time trial", {swimIn(Round::timeTrial, 57), swimIn(Round::final, 56)}, false, "F", "56.00",
         "", ""},
        {"semis are not written", {semi}, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Pool pool;
        if (c.diving)
            pool.event.stroke = Stroke::diving;
        const WireJSON o = pool.encode(MeetEntry(), c.swims);
        EXPECT_EQ(text(o, u"resultType"), c.resultType);
        EXPECT_EQ(text(o, u"finalTime"), c.finalTime);
        EXPECT_EQ(text(o, u"timeCode"), c.timeCode);
        EXPECT_EQ(text(o, u"prelimTime"), c.prelimTime);
        EXPECT_EQ(text(o, u"prelimTimeCode"), u"");
    }

    // Places and points only when there are some.
    SwimResult placed = swimIn(Round::final, 60);
    placed.place = 2;
    placed.placeInHeat = 1;
    placed.points = 4.5;
    placed.splits = {29.5, 60};
    SwimResult unplaced = swimIn(Round::prelim, 61);
    // Neither a negative place nor a zero one is written, so the keys are absent rather than 0.
    // The splits differ: their key stays, with an empty array.
    unplaced.place = -3;
    unplaced.placeInHeat = 0;
    Pool pool;
    const WireJSON o = pool.encode(MeetEntry(), {placed, unplaced});
    EXPECT_EQ(whole(o, u"overallPlace"), 2);
    EXPECT_EQ(whole(o, u"placeInHeat"), 1);
    EXPECT_EQ(o.finiteDoubleForKey(u"pointsScored"), 4.5);
    EXPECT_EQ(o.valueForKey(u"splits")->write(), QByteArray("[29.5,60]"));
    for (const char16_t* key : {u"prelimOverallPlace", u"prelimPlaceInHeat", u"prelimPointsScored"})
        EXPECT_FALSE(o.valueForKey(key));
    EXPECT_TRUE(o.arrayForKey(u"prelimSplits").empty() && o.valueForKey(u"prelimSplits"));
    const WireJSON none = pool.encode(MeetEntry(), {swimIn(Round::final, 60)});
    for (const char16_t* key : {u"overallPlace", u"placeInHeat", u"pointsScored"})
        EXPECT_FALSE(none.valueForKey(key));
}

TEST(MeetEntryWriterTest, WhichResultsAreWritten)
{
    // Untidy on purpose: padded text, a lower-case code, numbers as strings, a fraction as a place
    // and non-numbers among the splits. It has no resultType either, yet a final time in it still
    // yields "F".
    const WireJSON base = WireJSON::read(R"({"finalTime":" 59.9 ","timeCode":" q","overallPlace":"3","placeInHeat":1.4,
        "pointsScored":"2.5","splits":[30.1,"31.2","x",true," 32 "],"prelimTime":"1:02.3","prelimTimeCode":"",
        "prelimOverallPlace":"x"})");
    const WireJSON lonePrelim = WireJSON::read(R"({"resultType":"p","finalTime":"1:00.00"})");
    const WireJSON scratchOnly = WireJSON::read(R"({"timeCode":"S","resultType":"F"})");
    const WireJSON notAnObject = WireJSON::read(R"([1])");
    const std::vector<SwimResult> swims = {swimIn(Round::final, 61)};

    struct Case {
        const char* title;
        const WireJSON* base;
        std::vector<SwimResult> swims;
        bool fromRemote;
        std::optional<bool> led;
        bool scratched;
        QString resultType;
        QString finalTime;
        QString timeCode;
        QString prelimTime;
    };
    // Reading back from the phone comes first and uses the base alone, even when led is true.
    // Otherwise a missing base or led true selects the swims, led false selects the base, and an
    // unknown lead takes the swims if there are any and else the base. A scratch is applied last:
    // with no other result it writes "F" and "S", but a swim's result stands without the marker. A
    // base holding only that marker is cleared once the entry is no longer scratched.
    const std::vector<Case> cases = {
        {"no base: the swims", nullptr, swims, false, false, false, "F", "1:01.00", "", ""},
        {"led: the swims", &base, swims, false, true, false, "F", "1:01.00", "", ""},
        {"led without swims: everything cleared", &base, {}, false, true, false, "", "", "", ""},
        {"unknown lead with swims: the swims", &base, swims, false, std::nullopt, false, "F", "1:01.00", "", ""},
        {"unknown lead without swims: the base", &base, {}, false, std::nullopt, false, "F", "59.90", "Q", "1:02.30"},
        {"not led: the base written again", &base, swims, false, false, false, "F", "59.90", "Q", "1:02.30"},
        {"read back from the phone: the base only", &base, swims, true, true, false, "F", "59.90", "Q", "1:02.30"},
        {"read back without base: nothing", nullptr, swims, true, std::nullopt, false, "", "", "", ""},
        {"a base that is no object", &notAnObject, swims, false, false, false, "", "", "", ""},
        {"a lone prelim of the phone", &lonePrelim, {}, false, false, false, "P", "1:00.00", "", ""},
        {"a scratch lifted here clears the marker", &scratchOnly, {}, false, false, false, "", "", "", ""},
        {"a scratch kept here keeps it", &scratchOnly, {}, false, false, true, "F", "", "S", ""},
        {"scratched without any result", nullptr, {}, false, std::nullopt, true, "F", "", "S", ""},
        {"scratched with a swim", nullptr, swims, false, std::nullopt, true, "F", "1:01.00", "", ""},
        {"scratched, led, the phone's results cleared", &base, {}, false, true, true, "F", "", "S", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Pool pool;
        MeetEntry entry;
        if (c.scratched)
            entry.isScratched = true;
        const WireJSON o = pool.encode(entry, c.swims, c.base, c.fromRemote, c.led);
        EXPECT_EQ(text(o, u"resultType"), c.resultType);
        EXPECT_EQ(text(o, u"finalTime"), c.finalTime);
        EXPECT_EQ(text(o, u"timeCode"), c.timeCode);
        EXPECT_EQ(text(o, u"prelimTime"), c.prelimTime);
    }

    // The base's members read leniently.
    const SyncEntryResults read = baseResults(&base, false);
    // Both optionals are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(read.finals && read.prelims);
    EXPECT_EQ(read.finals->place, 3);
    EXPECT_EQ(read.finals->placeInHeat, 1);
    EXPECT_EQ(read.finals->points, 2.5);
    EXPECT_EQ(read.finals->splits, (std::vector<double>{30.1, 31.2, 32}));
    EXPECT_EQ(read.prelims->place, 0);
    EXPECT_EQ(baseResults(nullptr, false), SyncEntryResults());
}

TEST(MeetEntryWriterTest, TimeTexts)
{
    struct Case {
        std::optional<QString> text;
        bool diving;
        QString expected;
    };
    // Swim times are rounded to hundredths and take minutes from 60 seconds on, so "62.305" gives
    // "1:02.31". Diving values are points and stay plain decimals: "245.7" gives "245.70", and
    // even "1:02.5" is written as "62.50". Zero, negative or unreadable text gives an empty
    // string.
    const std::vector<Case> cases = {
        {std::nullopt, false, ""},
        {"", false, ""},
        {" 59.9\n", false, "59.90"},
        {"1:02.3", false, "1:02.30"},
        {"62.305", false, "1:02.31"},
        {"NT", false, ""},
        {"0", false, ""},
        {"-5", false, ""},
        {"abc", false, ""},
        {"245.7", true, "245.70"},
        {" 12 ", true, "12.00"},
        {"1:02.5", true, "62.50"},
        {"nan", true, ""},
        {"0", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        EXPECT_EQ(normalizedTimeText(c.text, c.diving), c.expected);
    }
}

} // namespace meet_entry_writer_test
} // namespace qvl
