// Lead-off times of relay swims, capturing them as individual swims, the
// legs text of a relay swim and the next free relay letter.

#include "analysis/relay_lead_offs.h"
#include "analysis_fixture.h"

#include "model/database_index.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

#include <functional>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;

// The table pins the order of sources: usable splits come first, then the first leg split, and a
// result with neither gives no value.
TEST(RelayLeadOffTime, SplitsFirstThenTheFirstLegSplitOfLongerRelays)
{
    // legSplits is optional so that a relay without leg splits and one with an empty list are
    // separate cases; both must end in nullopt.
    struct Case {
        const char* name;
        qint64 distance;
        std::vector<double> splits;
        std::optional<std::vector<double>> legSplits;
        std::optional<double> expected;
    };
    // Rounding is to hundredths: 52.345 gives 52.35 and 25.004 gives 25.0. In "splits win" the
    // eight splits are running times, so the lead-off ends at the second of them (8 / 4 = 2),
    // 25.5, and the leg split of 26.0 is ignored. A list of zeros counts as no splits, and 2.0e6
    // is rejected as a time instead of being passed on.
    const Case cases[] = {
        {"400 from leg splits, rounded", 400, {}, std::vector<double>{52.345, 55.1, 54.0, 53.9}, 52.35},
        {"first leg split 0", 400, {}, std::vector<double>{0, 55.1, 54.0, 53.9}, std::nullopt},
        {"100 relay has no leg-split lead-off", 100, {}, std::vector<double>{12.3, 12.0, 12.1, 12.2}, std::nullopt},
        {"200 is long enough", 200, {}, std::vector<double>{25.004}, 25.0},
        {"empty leg splits", 400, {}, std::vector<double>{}, std::nullopt},
        {"no leg splits", 400, {}, std::nullopt, std::nullopt},
        {"splits win", 200, {12.0, 25.5, 38.0, 51.0, 63.0, 76.0, 88.0, 101.0},
         std::vector<double>{26.0, 25.0, 25.0, 25.0}, 25.5},
        {"unusable splits fall back", 400, {0, 0, 0, 0}, std::vector<double>{52.0}, 52.0},
        {"leg split too large", 400, {}, std::vector<double>{2.0e6}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult r;
        r.isRelay = true;
        r.distance = c.distance;
        r.splits = c.splits;
        r.relayLegSplits = c.legSplits;
        // The comparison is between optionals and exact: nullopt matches only nullopt, and a
        // rounded value must be the very double that the literal gives.
        EXPECT_EQ(leadOffTime(r), c.expected);
    }
}

// GoogleTest builds a new fixture object for each test, so a test may change lee, meet or db
// without affecting the next one.
class CaptureLeadOffsTest : public ::testing::Test {
protected:
    Athlete lee = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Ann"), Gender::female);
    Meet meet = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 3, 1, 9));
    TeamDatabase db;
    QUuid team = QUuid::createUuid();

    void SetUp() override
    {
        // The dates are chosen so that the age depends on the day used: on the age-up date, 19
        // February 2024, Lee is 13, but by the meet's start on 1 March she has turned 14.
        lee.birthDate = localMoment(2010, 2, 20);
        meet.ageUpDate = localMoment(2024, 2, 19);
        // The database lists hold copies, so the dates above have to be set before this point to
        // be seen by the capture.
        db.athletes = {lee};
        db.meets = {meet};
    }

    // Builds a relay that yields a lead-off swim as it stands. Tests then vary one thing at a
    // time, or give different event numbers to tell relays apart.
    SwimResult relay(Stroke stroke, qint64 distance, double time, double leadOff, qint64 eventNumber = 5)
    {
        SwimResult r;
        r.meetID = meet.id;
        r.eventNumber = eventNumber;
        r.teamID = team;
        r.isRelay = true;
        r.relayLetter = QStringLiteral("A");
        // Lee holds the first slot, the one that matters for a lead-off. The other ids belong to
        // no athlete in db.
        r.relayLegs = {lee.id, QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
        // Mixed differs from Lee's own gender on purpose, so a captured swim marked female must
        // have taken it from the swimmer and not from the relay.
        r.gender = Gender::mixed;
        r.stroke = stroke;
        r.distance = distance;
        r.lowAge = 13;
        r.highAge = 14;
        r.round = Round::prelim;
        r.course = Course::scm;
        r.time = time;
        r.relayLegSplits = std::vector<double>{leadOff};
        return r;
    }

    // Matches what relay(Stroke::im, 200, ...) yields for Lee: same meet, backstroke 50, round and
    // course. Event number and team stay at their defaults, which makes it a stored swim not tied
    // to a relay event.
    SwimResult individual(double time, LegType legType)
    {
        SwimResult s;
        s.meetID = meet.id;
        s.athleteID = lee.id;
        s.stroke = Stroke::back;
        s.distance = 50;
        s.round = Round::prelim;
        s.course = Course::scm;
        s.time = time;
        s.legType = legType;
        return s;
    }

    // The result counts swims added as well as stored swims updated, so tests check the list size
    // too in order to tell the two apart.
    qsizetype capture() { return captureLeadOffSplits(meet.id, db); }
};

TEST_F(CaptureLeadOffsTest, NewLeadOffSwimTakesTheRelaysEventAndTheSwimmersDetails)
{
    SwimResult medley = relay(Stroke::im, 200, 120.0, 30.1);
    medley.isExhibition = true;
    db.results = {medley};
    EXPECT_EQ(capture(), 1);
    ASSERT_EQ(db.results.size(), 2);
    const SwimResult& s = db.results.at(1);
    SwimResult expected;
    // The new swim gets its own id, which can't be known beforehand, so it is copied over to let
    // the whole-object comparison look at the other fields.
    expected.id = s.id;
    expected.meetID = meet.id;
    expected.eventNumber = 5;
    expected.athleteID = lee.id;
    expected.teamID = team;
    expected.gender = Gender::female;
    expected.stroke = Stroke::back;
    expected.distance = 50;
    expected.lowAge = 13;
    expected.highAge = 14;
    expected.round = Round::prelim;
    expected.course = Course::scm;
    expected.isExhibition = true;
    expected.time = 30.1;
    expected.legType = LegType::leadOff;
    expected.ageAtMeet = 13; // on the age-up day, before the birthday
    // The relay has no swim date here, so the meet's start date is used. The 800 relay below
    // covers the case where it has one.
    expected.swimDate = meet.startDate;
    EXPECT_EQ(s, expected);
    EXPECT_EQ(capture(), 0) << "a second run changes nothing";
    EXPECT_EQ(db.results.size(), 2);

    // A free relay of 800 gives free over 200, on the relay's own date.
    SwimResult free800 = relay(Stroke::free, 800, 480.0, 118.0, 9);
    // A day after the meet's start, so that the relay's date can be told from the fallback.
    free800.swimDate = localMoment(2024, 3, 2, 10);
    db.results = {free800};
    EXPECT_EQ(capture(), 1);
    EXPECT_EQ(db.results.at(1).stroke, Stroke::free);
    EXPECT_EQ(db.results.at(1).distance, 200);
    EXPECT_EQ(db.results.at(1).swimDate, free800.swimDate);
}

TEST_F(CaptureLeadOffsTest, RelaysThatGiveNoLeadOffAddNothing)
{
    struct Case {
        const char* name;
        std::function<void(SwimResult&)> change;
    };
    const std::vector<Case> cases{
        {"disqualified", [](SwimResult& r) { r.status = ResultStatus::dq; }},
        {"no time", [](SwimResult& r) { r.time = 0; }},
        {"empty first slot", [](SwimResult& r) { r.relayLegs[0].reset(); }},
        {"no legs", [](SwimResult& r) { r.relayLegs.clear(); }},
        {"no lead-off time", [](SwimResult& r) { r.relayLegSplits.reset(); }},
        {"lead-off equal to the relay time", [](SwimResult& r) { r.time = 30.1; }},
        {"lead-off above the relay time", [](SwimResult& r) { r.time = 29.0; }},
        {"another meet", [](SwimResult& r) { r.meetID = QUuid::createUuid(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult r = relay(Stroke::im, 200, 120.0, 30.1);
        c.change(r);
        db.results = {r};
        EXPECT_EQ(capture(), 0);
        // The relay itself must also stay in the list; a skipped relay is not removed.
        EXPECT_EQ(db.results.size(), 1);
    }
    EXPECT_EQ(captureLeadOffSplits(QUuid::createUuid(), db), 0);
}

TEST_F(CaptureLeadOffsTest, StoredLeadOffIsUpdatedOnlyBeyondFiveThousandths)
{
    struct Case {
        const char* name;
        double stored;
        double after;
        qsizetype count;
    };
    // The relay gives 30.10. Stored times of 30.104 and 30.096 are 0.004 away and stay as they
    // are, while 30.094 is 0.006 away and is replaced.
    const Case cases[] = {
        {"changed", 30.12, 30.10, 1},
        {"within 0.005 left", 30.104, 30.104, 0},
        {"just below on the other side", 30.096, 30.096, 0},
        {"0.006 apart changed", 30.094, 30.10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult stored = individual(c.stored, LegType::leadOff);
        // A status other than ok shows whether the swim was touched: an update also sets it to ok,
        // and a swim left alone keeps ns.
        stored.status = ResultStatus::ns;
        db.results = {stored, relay(Stroke::im, 200, 120.0, 30.10)};
        EXPECT_EQ(capture(), c.count);
        // Still two results, so the update happens in place and no second lead-off is added beside
        // the old one.
        ASSERT_EQ(db.results.size(), 2);
        EXPECT_DOUBLE_EQ(db.results.at(0).time, c.after);
        EXPECT_EQ(db.results.at(0).status, c.count ? ResultStatus::ok : ResultStatus::ns);
    }
}

TEST_F(CaptureLeadOffsTest, AnIndividualSwimWithTheSameTimeAlreadyRecordsIt)
{
    // The stored swim is an ordinary one, not a lead-off, and 0.004 away. That is close enough to
    // count as the same swim, so adding the lead-off would record it twice.
    db.results = {individual(30.104, LegType::actual), relay(Stroke::im, 200, 120.0, 30.10)};
    EXPECT_EQ(capture(), 0);
    EXPECT_EQ(db.results.size(), 2);
    // Another round or course does not.
    SwimResult finals = individual(30.10, LegType::actual);
    // The relay was swum in the prelims, so an equal time in the final is a different swim and the
    // lead-off is still added.
    finals.round = Round::final;
    db.results = {finals, relay(Stroke::im, 200, 120.0, 30.10)};
    EXPECT_EQ(capture(), 1);
}

TEST_F(CaptureLeadOffsTest, TwoRelaysLedOffByOneSwimmerKeepASwimEach)
{
    // Medley relays of two events, both led off by Lee on backstroke 50.
    db.results = {relay(Stroke::im, 200, 120.0, 30.10, 5), relay(Stroke::im, 200, 118.0, 29.80, 21)};
    EXPECT_EQ(capture(), 2);
    // New swims are appended behind both relays, in the order of the relays they come from, which
    // the indexes below rely on.
    ASSERT_EQ(db.results.size(), 4);
    EXPECT_EQ(db.results.at(2).time, 30.10);
    EXPECT_EQ(db.results.at(2).eventNumber, 5);
    EXPECT_EQ(db.results.at(3).time, 29.80);
    EXPECT_EQ(db.results.at(3).eventNumber, 21);
    // Both lead-offs share swimmer, stroke, distance, round and course, so the event number has to
    // tell them apart. Without it one relay could match the other's swim and overwrite 29.80 with
    // 30.10, and repeated runs would not settle.
    EXPECT_EQ(capture(), 0);
    EXPECT_EQ(db.results.size(), 4);

    // A lead-off swim stored without an event number still serves any relay.
    SwimResult old = individual(31.0, LegType::leadOff);
    // The stored swim has no event number and is 0.9 slower, so it is taken as this relay's
    // lead-off and updated to 30.10 rather than joined by a new one.
    db.results = {old, relay(Stroke::im, 200, 120.0, 30.10, 5)};
    EXPECT_EQ(capture(), 1);
    EXPECT_EQ(db.results.size(), 2);
    EXPECT_EQ(db.results.at(0).time, 30.10);
}

TEST(RelayLegsText, NamesAthletesThenTypedNamesThenNotNamed)
{
    TeamDatabase db;
    const Athlete ann = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Ann"));
    db.athletes = {ann};
    // The athlete must be in db before the index is built from it.
    const DatabaseIndex index(db);
    struct Case {
        const char* name;
        RelayLegs legs;
        QStringList names;
        const char* expected;
    };
    // A slot shows the athlete's name, else the typed name with outer blanks trimmed, else "not
    // named" with its leg number. Short lists are filled up to four legs. The brief "Legs not
    // named" needs four slots without an id or a typed name; an unknown id still counts as filled,
    // so that case spells out the legs.
    const Case cases[] = {
        {"mixed legs", {std::nullopt, ann.id}, {QString(), QString(), QString(), QStringLiteral(" Kim Ro\t")},
         "Leg 1 \u2014 not named \u00B7 Lee, Ann \u00B7 Leg 3 \u2014 not named \u00B7 Kim Ro"},
        {"nothing named", {}, {QStringLiteral("  "), QStringLiteral("\t")}, "Legs not named"},
        {"unknown athlete is a named slot", {QUuid::createUuid()}, {},
         "Leg 1 \u2014 not named \u00B7 Leg 2 \u2014 not named \u00B7 Leg 3 \u2014 not named \u00B7 Leg 4 \u2014 not "
         "named"},
        {"athlete before typed name", {ann.id}, {QStringLiteral("Zed")},
         "Lee, Ann \u00B7 Leg 2 \u2014 not named \u00B7 Leg 3 \u2014 not named \u00B7 Leg 4 \u2014 not named"},
        {"fifth leg never shown", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ann.id}, {},
         "Legs not named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult r;
        r.isRelay = true;
        r.relayLegs = c.legs;
        r.relayLegNames = c.names;
        // The separators are non-ASCII characters in a narrow literal, so the expected text is
        // decoded as UTF-8.
        EXPECT_EQ(relayLegsText(r, index), QString::fromUtf8(c.expected));
    }
}

TEST(NextRelayLetter, FirstUnusedOfAToHElseA)
{
    struct Case {
        QSet<QString> used;
        const char* expected;
    };
    // A gap is filled before going on: with A, C and D used the answer is B. Case matters, so "a"
    // does not take up "A". When the eight letters are used up the result is "A" again, so a
    // caller can't take the letter as proof that it is free.
    const Case cases[] = {
        {{}, "A"},
        {{"A", "B"}, "C"},
        {{"A", "C", "D"}, "B"},
        {{"A", "B", "C", "D", "E", "F", "G"}, "H"},
        {{"A", "B", "C", "D", "E", "F", "G", "H"}, "A"},
        {{"a", "b"}, "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextRelayLetter(c.used), QString::fromUtf8(c.expected));
}

} // namespace
} // namespace qvl
