// Bonus cut sources, cut times, bonus status, problems and the automatic
// marking.

#include "analysis/bonus_entry_engine.h"
#include "analysis_fixture.h"

#include "model/course_conversion.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "platform/user_defaults.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

using CutID = std::optional<std::pair<QUuid, std::optional<qint64>>>;

// Three columns whose codes are awkward on purpose: a plain one, an empty one, and one that equals
// the first once its blanks are trimmed. An empty code gets a label from its position, L2, and a
// repeated one gets its position added, AA3.
TimeStandardSet juniorSet()
{
    TimeStandardSet set;
    set.name = QStringLiteral("Juniors");
    for (const char* code : {"AA", "", " AA\t"}) {
        Designator d;
        d.code = QString::fromLatin1(code);
        set.designators.push_back(d);
    }
    return set;
}

// The row has no cut times yet; tests add them with setFaster, giving the time, the course and the
// column. Ages are inclusive at both ends.
StandardRow row(Gender gender, Stroke stroke, qint64 distance, qint64 low, qint64 high)
{
    StandardRow r;
    r.gender = gender;
    r.stroke = stroke;
    r.distance = distance;
    r.lowAge = low;
    r.highAge = high;
    return r;
}

// The outer optional says whether a set id was read at all, the inner one whether a column number
// came with it. A label therefore gives a set without a column and has to be looked up later, when
// the set is known.
TEST(BonusCutSources, CutStandardIDsReadAsSetAndColumn)
{
    const QUuid id = QUuid::createUuid();
    const QString text = uuidText(id);
    struct Case {
        const char* name;
        std::optional<QString> text;
        CutID parsed;
    };
    // Hashes in front are skipped, and the text is then split at the first hash after the id. So
    // "##2" behind the id leaves "#2", which is no number, whereas "##" before the id does no
    // harm. A bad column, even an overflowing one, loses the column and keeps the set; a bad id
    // loses everything. Braces are refused although QUuid itself would read them.
    const Case cases[] = {
        {"the set alone", text, std::pair{id, std::optional<qint64>()}},
        {"lower case", text.toLower(), std::pair{id, std::optional<qint64>()}},
        {"a column", text + "#2", std::pair{id, std::optional<qint64>(2)}},
        {"a signed column", text + "#+2", std::pair{id, std::optional<qint64>(2)}},
        {"a negative column", text + "#-1", std::pair{id, std::optional<qint64>(-1)}},
        {"a label", text + "#aa", std::pair{id, std::optional<qint64>()}},
        {"an empty column", text + "#", std::pair{id, std::optional<qint64>()}},
        {"an overflowing column", text + "#99999999999999999999", std::pair{id, std::optional<qint64>()}},
        {"a column with a blank", text + "# 2", std::pair{id, std::optional<qint64>()}},
        {"a second hash", text + "##2", std::pair{id, std::optional<qint64>()}},
        {"leading hashes", "##" + text + "#3", std::pair{id, std::optional<qint64>(3)}},
        {"no set", QStringLiteral("#2"), std::nullopt},
        {"braces", QLatin1Char('{') + text + QLatin1Char('}'), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
        {"not a UUID", QStringLiteral("juniors#1"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BonusEntryEngine::parseCutStandardID(c.text), c.parsed);
    }
}

TEST(BonusCutSources, TheSourceIsNamedAndItsColumnFoundByNumberOrLabel)
{
    TeamDatabase db;
    const TimeStandardSet set = juniorSet(); // labels AA, L2, AA3
    db.standards = {set};
    Meet meet = test::makeMeet(QStringLiteral("Champs"), test::localMoment(2024, 3, 1));
    // A meet without any rule reads "Off". A rule that exists but is switched off still names its
    // source, so the two states differ in the text.
    EXPECT_EQ(BonusEntryEngine::cutSourceName(meet, db), QStringLiteral("Off"));

    meet.bonusRule = BonusEntryRule(); // off, events' own times
    EXPECT_EQ(BonusEntryEngine::cutSourceName(meet, db), QStringLiteral("Event qualifying times"));
    meet.bonusRule->cutStandardID = uuidText(set.id) + "#0";
    EXPECT_EQ(BonusEntryEngine::cutSourceName(meet, db), QStringLiteral("Juniors \u2014 AA"));
    // The name can be shown while the rule is off, but the source itself is handed out only when
    // it is on.
    EXPECT_FALSE(BonusEntryEngine::cutSource(meet, db)); // the rule is off

    meet.bonusRule->isOn = true;
    struct Case {
        QString suffix;
        std::optional<qint64> column;
        QString name;
    };
    // Labels are matched without regard to case or outer blanks. "#aa" finds column 0 and not the
    // third one, whose label is AA3. The name shows the code as stored, even if empty or padded.
    // An unknown label drops the column, while a number is kept even beyond the last column; the
    // name is then that of the set alone.
    const Case cases[] = {
        {QString(), std::nullopt, QStringLiteral("Juniors")},
        {QStringLiteral("#aa"), 0, QStringLiteral("Juniors \u2014 AA")},
        {QStringLiteral("#l2"), 1, QStringLiteral("Juniors \u2014 ")},
        {QStringLiteral("#Aa3 "), 2, QStringLiteral("Juniors \u2014  AA\t")},
        {QStringLiteral("#B"), std::nullopt, QStringLiteral("Juniors")},
        {QStringLiteral("#7"), 7, QStringLiteral("Juniors")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        meet.bonusRule->cutStandardID = uuidText(set.id) + c.suffix;
        const auto source = BonusEntryEngine::cutSource(meet, db);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->set.id, set.id);
        EXPECT_EQ(source->designatorIndex, c.column);
        EXPECT_EQ(BonusEntryEngine::cutSourceName(meet, db), c.name);
    }

    meet.bonusRule->cutStandardID = uuidText(QUuid::createUuid());
    EXPECT_FALSE(BonusEntryEngine::cutSource(meet, db));
    EXPECT_EQ(BonusEntryEngine::cutSourceName(meet, db), QStringLiteral("(missing standard set)"));
    // Text that is no id at all reads the same as an id whose set has been deleted.
    meet.bonusRule->cutStandardID = QStringLiteral("juniors");
    EXPECT_EQ(BonusEntryEngine::cutSourceName(meet, db), QStringLiteral("(missing standard set)"));
}

TEST(BonusCutSources, TheNarrowestBandHoldingTheAgeGivesTheRow)
{
    TimeStandardSet set;
    // The wide band comes before the narrow one inside it, so taking the first row that fits would
    // give the wrong answer for an 11-year-old.
    set.rows = {
        row(Gender::female, Stroke::free, 100, 9, 12),
        row(Gender::female, Stroke::free, 100, 11, 12),
        row(Gender::female, Stroke::free, 100, 0, 109), // open
        row(Gender::female, Stroke::free, 100, 13, 14),
        row(Gender::male, Stroke::free, 100, 11, 12),
    };
    // The lambda holds the set by reference, so it sees the row removed further down. A null id
    // stands for no row.
    auto pick = [&](qint64 age, bool unknown) {
        const auto found = BonusEntryEngine::standardRow(set, Gender::female, Stroke::free, 100, false, age, unknown);
        return found ? found->id : QUuid();
    };
    // Age 11 fits 9 to 12, 11 to 12 and the open band, and the narrowest wins. Age 10 has 9 to 12
    // and the open band, age 15 the open band alone. An unknown age goes straight to the open row,
    // whatever number is passed.
    EXPECT_EQ(pick(11, false), set.rows[1].id);
    EXPECT_EQ(pick(10, false), set.rows[0].id);
    EXPECT_EQ(pick(15, false), set.rows[2].id);
    EXPECT_EQ(pick(0, true), set.rows[2].id);

    set.rows.erase(set.rows.begin() + 2); // no open row: the first row
    EXPECT_EQ(pick(0, true), set.rows[0].id);
    // The fallback to the first row is for unknown ages. A known age outside the bands gets no
    // row.
    EXPECT_EQ(pick(15, false), QUuid());
    EXPECT_FALSE(BonusEntryEngine::standardRow(set, Gender::female, Stroke::back, 100, false, 11, false));
}

// An 11-year-old girl, a 100 freestyle and a meet in yards with the rule switched on. Event,
// athlete and meet are passed to the engine directly; tests change these members and then call
// cut().
class BonusCutTimes : public ::testing::Test {
protected:
    void SetUp() override
    {
        meet = test::makeMeet(QStringLiteral("Champs"), test::localMoment(2024, 3, 1), QStringLiteral("Y"));
        meet.bonusRule = BonusEntryRule();
        meet.bonusRule->isOn = true;
        athlete = test::makeAthlete(QStringLiteral("Lee"), QStringLiteral("Ann"), Gender::female);
        athlete.birthDate = test::localMoment(2012, 6, 1); // 11 on the meet's start
        event = test::makeEvent(Stroke::free, 100);
        set = juniorSet();
    }

    std::optional<double> cut()
    {
        // The set is copied into the database on every call, so changes a test makes to set
        // between two calls take effect.
        db.standards = {set};
        return BonusEntryEngine::cutTime(event, athlete, meet, db);
    }

    // This gives the expected value for a cut that comes from another course: converted into yards
    // and then rounded to hundredths. It also fails the test if no conversion took place, since
    // the comparison would then prove nothing.
    double converted(double time, Course from, Gender gender)
    {
        const ConvertedTime c =
            convertSwimTime(time, from, Course::scy, Stroke::free, 100, false, gender, db.preferences);
        EXPECT_TRUE(c.converted);
        return roundedToHundredths(c.time);
    }

    TeamDatabase db;
    Meet meet;
    Athlete athlete;
    MeetEvent event;
    TimeStandardSet set;
};

TEST_F(BonusCutTimes, TheEventsOwnTimesInTheMeetsCourseOrConverted)
{
    event.qualifying.fasterY = 61.5;
    event.qualifying.fasterL = 70.0;
    EXPECT_EQ(cut(), 61.5);

    // Zero means no time and not an unbeatable cut, so the search moves on to the long course
    // time.
    event.qualifying.fasterY = 0;
    const double fromLong = converted(70.0, Course::lcm, Gender::female);
    // If the conversion left the time unchanged, the next check could not tell a converted cut
    // from a raw one.
    EXPECT_NE(fromLong, 70.0);
    EXPECT_EQ(cut(), fromLong);
    // The cut must already be a whole number of hundredths, because entries are later compared
    // with it at that precision.
    EXPECT_EQ(std::round(*cut() * 100) / 100, *cut());

    event.qualifying.fasterL = 0;
    EXPECT_FALSE(cut());

    event.qualifying.fasterY = 61.5;
    meet.bonusRule->isOn = false;
    EXPECT_FALSE(cut());
    meet.bonusRule->isOn = true;
    // Relays and diving have no cut, even though these copies still carry the 61.5 of the event.
    MeetEvent relay = event;
    relay.isRelay = true;
    EXPECT_FALSE(BonusEntryEngine::cutTime(relay, athlete, meet, db));
    MeetEvent dive = event;
    dive.stroke = Stroke::diving;
    EXPECT_FALSE(BonusEntryEngine::cutTime(dive, athlete, meet, db));

    // A deleted standard set gives no cut; the events' own times are not a
    // fallback.
    meet.bonusRule->cutStandardID = uuidText(QUuid::createUuid()) + "#0";
    EXPECT_FALSE(cut());
}

TEST_F(BonusCutTimes, AStandardSetColumnGivesTheCut)
{
    event.qualifying.fasterY = 99; // not used with a set
    StandardRow r = row(Gender::female, Stroke::free, 100, 11, 12);
    r.setFaster(0, Course::scy, 0); // no cut in the first column
    r.setFaster(64.0, Course::scy, 1);
    r.setFaster(62.0, Course::scy, 2);
    // The wide band's 50.0 would be the fastest cut, but age 11 also fits the narrower row, which
    // is used alone. If 50.0 appears in a failure, the wrong row was picked.
    StandardRow wide = row(Gender::female, Stroke::free, 100, 9, 12);
    wide.setFaster(50.0, Course::scy, 0);
    set.rows = {wide, r};

    meet.bonusRule->cutStandardID = uuidText(set.id);
    EXPECT_EQ(cut(), 64.0); // the first column that has a cut
    meet.bonusRule->cutStandardID = uuidText(set.id) + "#2";
    EXPECT_EQ(cut(), 62.0);
    meet.bonusRule->cutStandardID = uuidText(set.id) + "#aa3";
    EXPECT_EQ(cut(), 62.0);
    // Naming a column is binding: column 0 has no time, and the search does not go on to the 64.0
    // next to it. Numbers below zero or past the last column also give no cut instead of reading
    // out of range.
    meet.bonusRule->cutStandardID = uuidText(set.id) + "#0";
    EXPECT_FALSE(cut()); // the column has no time in any course
    meet.bonusRule->cutStandardID = uuidText(set.id) + "#-1";
    EXPECT_FALSE(cut());
    meet.bonusRule->cutStandardID = uuidText(set.id) + "#9";
    EXPECT_FALSE(cut());

    // Only a long-course time: converted and rounded.
    set.rows[1].faster = {{}, {}, {0, 72.0}};
    // The times are held in one list per course, yards first and long course third, with one entry
    // per column. Here the cut is 72.0 in the second long course column, found because no column
    // was named.
    meet.bonusRule->cutStandardID = uuidText(set.id);
    EXPECT_EQ(cut(), converted(72.0, Course::lcm, Gender::female));
    // A row holding fewer course lists finds nothing in the missing ones.
    set.rows[1].faster = {{0, 64.0}};
    // The meet now asks for long course, for which the row has no list at all. That has to count
    // as no time, and the yards time is converted instead.
    meet.courseMode.raw = QStringLiteral("L");
    const ConvertedTime toLong =
        convertSwimTime(64.0, Course::scy, Course::lcm, Stroke::free, 100, false, Gender::female, db.preferences);
    ASSERT_TRUE(toLong.converted);
    EXPECT_EQ(cut(), roundedToHundredths(toLong.time)); // from yards, the only list the row has
    meet.courseMode.raw = QStringLiteral("Y");
    EXPECT_EQ(cut(), 64.0);

    // The age counts on the meet's age-up date.
    meet.ageUpDate = test::localMoment(2025, 6, 15); // 13: no row
    // At 13 the athlete is past both 9 to 12 and 11 to 12, and the set has no open row to fall
    // back on.
    EXPECT_FALSE(cut());
}

TEST_F(BonusCutTimes, AMixedEventUsesTheAthletesGenderAndUnknownAgesTheOpenRow)
{
    event.gender = Gender::mixed;
    athlete.gender = Gender::male;
    // The age can come from the birth date, the manual age or the stored age. Removing the date
    // and setting the stored age to 0 makes it unknown.
    athlete.birthDate.reset();
    athlete.age = 0;
    StandardRow women = row(Gender::female, Stroke::free, 100, 0, 109);
    women.setFaster(60.0, Course::scy, 0);
    StandardRow menAged = row(Gender::male, Stroke::free, 100, 11, 12);
    menAged.setFaster(57.0, Course::scy, 0);
    StandardRow menOpen = row(Gender::male, Stroke::free, 100, 0, 109);
    menOpen.setFaster(55.0, Course::scy, 0);
    // The women's row comes first and fits any age, so it would be taken if the event's mixed
    // gender were not replaced by the athlete's.
    set.rows = {women, menAged, menOpen};
    meet.bonusRule->cutStandardID = uuidText(set.id);
    EXPECT_EQ(cut(), 55.0); // age unknown: the open row
    // Either a manual age or a stored age above zero makes the age known. With 11 or 12 the
    // narrower 11 to 12 row beats the open one, so the cut moves from 55.0 to 57.0.
    athlete.manualAge = 11;
    EXPECT_EQ(cut(), 57.0);
    athlete.manualAge.reset();
    athlete.age = 12;
    EXPECT_EQ(cut(), 57.0);

    // Conversion by the athlete's gender too.
    set.rows = {menOpen};
    set.rows[0].faster = {{}, {}, {64.0}};
    db.preferences.conversionSet = ConversionSet::ncaa;
    athlete.age = 0;
    // The expected value is converted as male, while the event is still mixed; passing the event's
    // gender on would be a different question to the conversion.
    EXPECT_EQ(cut(), converted(64.0, Course::lcm, Gender::male));
}

// ----- bonus status, problems and marking -------------------------------------------------------

class BonusChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting lives in the user defaults, outside this object, so it is set before each
        // test in case something else has left a comma there.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
        team.code = QStringLiteral("SHK");
        team.name = QStringLiteral("Sharks");
        db.teams = {team};
        meet = test::makeMeet(QStringLiteral("Champs"), test::localMoment(2024, 3, 1));
        meet.bonusRule = BonusEntryRule();
        meet.bonusRule->isOn = true;
        // One cut made allows one bonus entry. Without a cut the tier is not reached and no bonus
        // entry is allowed.
        BonusTier tier;
        tier.minQualified = 1;
        tier.bonusAllowed = 1;
        meet.bonusRule->tiers = {tier};
        free = event(Stroke::free, 1, 60.00);
        back = event(Stroke::back, 2, 59.99);
        fly = event(Stroke::fly, 3, 59.99);
        relay = event(Stroke::free, 4, 0);
        relay.isRelay = true;
        relay.distance = 200;
        dive = event(Stroke::diving, 5, 0);
        // These are copies: the events go into the meet and the meet into the database. Anything
        // changed on the members after this point does not reach db, which is why tests edit
        // db.meets[0].
        meet.events = {free, back, fly, relay, dive};
        db.meets = {meet};
    }

    MeetEvent event(Stroke stroke, qint64 number, double cut)
    {
        MeetEvent e = test::makeEvent(stroke, 100);
        e.number = number;
        e.qualifying.fasterY = cut;
        return e;
    }

    // The reference points into db.athletes and may be invalid once another athlete is added. The
    // tests keep a copy of the result instead.
    Athlete& swimmer(const QString& last, const QString& first)
    {
        Athlete a = test::makeAthlete(last, first);
        a.teamID = team.id;
        db.athletes.append(a);
        return db.athletes.last();
    }

    // The entry goes straight into db.entries, so its index there is the order of the calls. The
    // reference is good until the next call, which may move the list; flags have to be set through
    // it before that.
    MeetEntry& enter(const Athlete& a, const MeetEvent& e, std::optional<double> time, bool bonus = false)
    {
        MeetEntry entry;
        entry.meetID = meet.id;
        entry.eventID = e.id;
        entry.athleteID = a.id;
        entry.customTime = time;
        entry.isBonus = bonus;
        db.entries.append(entry);
        return db.entries.last();
    }

    // The index is built from the database as it is now, so entries added since the last call are
    // included.
    BonusStatus status(const Athlete& a)
    {
        return BonusEntryEngine::bonusStatus(a.id, meet.id, db, DatabaseIndex(db));
    }

    std::vector<BonusProblem> problems()
    {
        return BonusEntryEngine::problems(meet.id, db, DatabaseIndex(db));
    }

    TeamDatabase db;
    Team team;
    Meet meet;
    MeetEvent free, back, fly, relay, dive;
};

TEST_F(BonusChecks, CutsAreComparedInWholeHundredths)
{
    const Athlete ann = swimmer(QStringLiteral("Lee"), QStringLiteral("Ann"));
    enter(ann, free, 60.00);  // against 1:00.00: made
    enter(ann, back, 60.00);  // against 59.99: missed
    // Compared as a plain double, 59.994 would be slower than 59.99. Rounded to hundredths they
    // are equal, and an equal time makes the cut.
    enter(ann, fly, 59.994);  // 5999 hundredths against 5999: made
    // The three numbers are cuts made, bonus entries allowed and bonus entries used. Free and fly
    // are made, which reaches the tier of one.
    EXPECT_EQ(status(ann), (BonusStatus{2, 1, 0}));

    const std::vector<BonusProblem> found = problems();
    ASSERT_EQ(found.size(), 1u);
    const BonusProblem& p = found[0];
    EXPECT_EQ(p.kind, BonusProblem::Kind::slowerNotBonus);
    EXPECT_EQ(p.athleteKey, uuidText(ann.id));
    EXPECT_EQ(p.athleteName, QStringLiteral("Lee, Ann"));
    EXPECT_EQ(p.teamName, QStringLiteral("Sharks"));
    EXPECT_EQ(p.eventKey, uuidText(back.id));
    EXPECT_EQ(p.eventLabel, QStringLiteral("#2 ") + back.title(db.preferences.genderDesignation,
                                                                 db.preferences.openDesignation));
    EXPECT_EQ(p.seedText, QStringLiteral("1:00.00"));
    EXPECT_EQ(p.cutText, QStringLiteral("59.99"));
    EXPECT_EQ(p.status, (BonusStatus{2, 1, 0}));

    // The return value is the number of flags changed. Once the backstroke is marked it uses the
    // one allowed bonus entry, so no problem is left, and a second run finds nothing to change.
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(meet.id, db), 1);
    EXPECT_TRUE(db.entries[1].isBonus);
    EXPECT_FALSE(db.entries[0].isBonus);
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(meet.id, db), 0);
}

TEST_F(BonusChecks, ARuleThatIsOffChecksNothing)
{
    const Athlete ann = swimmer(QStringLiteral("Lee"), QStringLiteral("Ann"));
    // Both entries would be problems under an active rule: a made cut marked as bonus, and a
    // missed one that is not.
    enter(ann, free, 59.00, true);
    enter(ann, back, 61.00);
    db.meets[0].bonusRule->isOn = false;
    meet = db.meets[0];
    EXPECT_EQ(status(ann), (BonusStatus{0, 0, 0}));
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(meet.id, db), 0);
    EXPECT_TRUE(db.entries[0].isBonus);
    // A meet with no rule behaves like one whose rule is off, and an unknown meet id is answered
    // with 0 changes.
    db.meets[0].bonusRule.reset();
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(meet.id, db), 0);
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(QUuid::createUuid(), db), 0);
}

TEST_F(BonusChecks, BonusRelayAndDivingEntriesCountAsUsedOnly)
{
    const Athlete ann = swimmer(QStringLiteral("Lee"), QStringLiteral("Ann"));
    enter(ann, relay, 100.0, true);
    enter(ann, dive, std::nullopt, true);
    enter(ann, free, 59.0); // one cut made
    // Scratched and exhibition entries are left out altogether. Both have 58.0 against a cut of
    // 59.99, so if they counted they would raise the number used and be reported as bonus entries
    // that qualify.
    MeetEntry& scratched = enter(ann, back, 58.0, true);
    scratched.isScratched = true;
    MeetEntry& exhibition = enter(ann, fly, 58.0, true);
    exhibition.isExhibition = true;
    MeetEntry& teamRelay = enter(ann, free, 50.0, true);
    teamRelay.isRelay = true; // a relay entry is not the athlete's
    // The freestyle is the one cut made. Used are the relay event and the dive, which have no cut
    // to compare but still take up bonus places.
    EXPECT_EQ(status(ann), (BonusStatus{1, 1, 2}));

    const std::vector<BonusProblem> found = problems();
    ASSERT_EQ(found.size(), 1u);
    // Two used against one allowed is over the limit. Marking cannot cure that, because it goes by
    // the cuts, and here no flag disagrees with them.
    EXPECT_EQ(found[0].kind, BonusProblem::Kind::overLimit);
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(meet.id, db), 0);
}

TEST_F(BonusChecks, ProblemsSortByNameByCodePointThenKind)
{
    const Athlete zoe = swimmer(QStringLiteral("Zoe"), QString());
    const Athlete adam = swimmer(QStringLiteral("adam"), QString());
    // Two different athletes with the same name, whose problems must stay together by athlete. The
    // entries of twin2 are added first, so twin2 comes first even though twin1 is earlier in the
    // roster.
    const Athlete twin1 = swimmer(QStringLiteral("Twin"), QStringLiteral("Al"));
    const Athlete twin2 = swimmer(QStringLiteral("Twin"), QStringLiteral("Al"));

    enter(adam, back, 61.0);                 // slower, not bonus
    enter(zoe, back, 61.0);                  // slower, not bonus
    enter(zoe, free, 59.0, true);            // made, but bonus
    enter(zoe, fly, 58.0, true);             // made, but bonus
    enter(zoe, relay, std::nullopt, true);   // bonus used: 3 used, no cut made
    enter(twin2, back, 61.0);
    enter(twin1, back, 62.0);
    MeetEntry& noSeed = enter(adam, fly, std::nullopt, true); // no time: no problem
    Q_UNUSED(noSeed);
    enter(adam, free, std::nullopt);

    const std::vector<BonusProblem> found = problems();
    std::vector<std::pair<QString, BonusProblem::Kind>> order;
    for (const BonusProblem& p : found)
        order.emplace_back(p.athleteKey, p.kind);
    using K = BonusProblem::Kind;
    // By code point capital letters come before small ones, so the names run Twin, Zoe, adam.
    // Within one athlete the kinds follow as qualifying bonus entries, over the limit, and slower
    // entries not marked.
    const std::vector<std::pair<QString, BonusProblem::Kind>> expected = {
        {uuidText(twin2.id), K::slowerNotBonus}, // first seen among equal names
        {uuidText(twin1.id), K::slowerNotBonus},
        {uuidText(zoe.id), K::bonusButQualifies},
        {uuidText(zoe.id), K::bonusButQualifies},
        {uuidText(zoe.id), K::overLimit},
        {uuidText(zoe.id), K::slowerNotBonus},
        {uuidText(adam.id), K::overLimit}, // the bonus entry without a time still counts as used
        {uuidText(adam.id), K::slowerNotBonus},
    };
    EXPECT_EQ(order, expected);
    ASSERT_EQ(found.size(), expected.size());
    // Being over the limit concerns the athlete and no single event, so the event and time fields
    // are empty.
    EXPECT_EQ(found[4].eventKey, QString());
    EXPECT_EQ(found[4].eventLabel, QString());
    EXPECT_EQ(found[4].seedText, QString());
    EXPECT_EQ(found[4].cutText, QString());
    // Zoe's 59.0 and 58.0 beat their cuts, but entries marked as bonus do not count as cuts made.
    // That leaves 0 made, 0 allowed and 3 used.
    EXPECT_EQ(found[4].status, (BonusStatus{0, 0, 3}));
}

TEST_F(BonusChecks, AutomaticMarkingFlipsFlagsBothWays)
{
    const Athlete ann = swimmer(QStringLiteral("Lee"), QStringLiteral("Ann"));
    MeetEntry& madeButBonus = enter(ann, free, 59.0, true);
    MeetEntry& missedNotBonus = enter(ann, back, 61.0);
    MeetEntry& missedBonus = enter(ann, fly, 61.0, true);
    MeetEntry& noTime = enter(ann, fly, std::nullopt, true);
    MeetEntry& diving = enter(ann, dive, std::nullopt);
    Q_UNUSED(madeButBonus);
    Q_UNUSED(missedNotBonus);
    Q_UNUSED(missedBonus);
    Q_UNUSED(noTime);
    Q_UNUSED(diving);
    // The athlete is made without swimmer(), so the entry below refers to an id the roster does
    // not have.
    Athlete ghost = test::makeAthlete(QStringLiteral("Gone"));
    enter(ghost, back, 61.0); // athlete not in the database: left alone

    const TeamDatabase before = db;
    // The two changes are the freestyle, made but marked, and the 61.0 backstroke, missed but not
    // marked. The slow fly is already right, and the fly without a time and the dive give nothing
    // to compare, so they keep their flags.
    EXPECT_EQ(BonusEntryEngine::autoMarkBonus(meet.id, db), 2);
    EXPECT_FALSE(db.entries[0].isBonus);
    EXPECT_TRUE(db.entries[1].isBonus);
    EXPECT_TRUE(db.entries[2].isBonus);
    EXPECT_TRUE(db.entries[3].isBonus);
    EXPECT_FALSE(db.entries[4].isBonus);
    EXPECT_FALSE(db.entries[5].isBonus);
    // The two expected changes are undone by hand, so that the whole list can be compared with the
    // copy taken before.
    db.entries[0].isBonus = true;
    db.entries[1].isBonus = false;
    EXPECT_EQ(db.entries, before.entries); // nothing else changed
}

TEST_F(BonusChecks, TimesShowWithTheUsersDecimalMark)
{
    const Athlete ann = swimmer(QStringLiteral("Lee"), QStringLiteral("Ann"));
    enter(ann, back, 61.0);
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    const std::vector<BonusProblem> found = problems();
    // The setting goes back before the first ASSERT, which would leave the function on failure and
    // pass the comma on to later tests. This works because the texts are made inside problems()
    // and no longer depend on the setting.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].seedText, QStringLiteral("1:01,00"));
    EXPECT_EQ(found[0].cutText, QStringLiteral("59,99"));
}

} // namespace
} // namespace qvl
