/*
 * Runs the dual meet prediction page and the relay builder on small databases built in memory,
 * first through their models and at the end through their views. A test fills the database of a
 * DualFixture, opens a PerformanceStore on it, makes a model over the store, sets its choices and
 * then calls predict() or build(). Results are read back from the model; a build that finds no
 * relay reports through the store's last message. The prediction page takes its meet from a shared
 * NavigationState and its two teams from its own setters, so both must be set before it can
 * predict. The relay builder counts ages on a day that depends on its clock, and tests that check
 * ages set the clock before they build.
 */
#include "performance_fixture.h"

#include "app/navigation_state.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "platform/user_defaults.h"
#include "ui/data_window_store.h"
#include "ui/form_card.h"
#include "views/performance/predict_page_model.h"
#include "views/performance/predict_view.h"
#include "views/performance/relay_builder_model.h"
#include "views/performance/relay_builder_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace {

using test::PerformanceStore;

// Two teams and a dual meet with one individual and one relay entry event;
// every swimmer's time comes from an earlier meet.
struct DualFixture {
    TeamDatabase db;
    Team lions, sharks;
    Meet dual, earlier;

    // Ids are not assigned here, yet the tests tell teams and meets apart by them, so a new Team
    // or Meet has to come with an id of its own.
    DualFixture()
    {
        lions.code = QStringLiteral("LIO");
        sharks.code = QStringLiteral("SHK");
        // The database holds copies of the two teams. A later change to a team has to go through
        // db.teams, where lions is at 0 and sharks at 1; changing the members would not reach the
        // store.
        db.teams = {lions, sharks};
        earlier.name = QStringLiteral("Fall");
        earlier.startDate = QDateTime(QDate(2024, 10, 1), QTime(9, 0));
        dual.name = QStringLiteral("Dual");
        dual.startDate = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
        MeetEvent free100;
        // Number and letter together make the "#12A" of the event's title; the relay below has a
        // number only.
        free100.number = 12;
        free100.letter = QStringLiteral("A");
        free100.gender = Gender::female;
        // swimmer() makes everyone 12 years old, so all of them fit this 11-12 event.
        free100.lowAge = 11;
        free100.highAge = 12;
        free100.distance = 100;
        MeetEvent relay;
        relay.number = 13;
        relay.gender = Gender::female;
        relay.isRelay = true;
        relay.distance = 200;
        dual.events = {free100, relay};
        // The tests reach the dual meet as db.meets[0], so it has to stay first. The earlier meet
        // has no events, which keeps it out of the prediction page's meet choices.
        db.meets = {dual, earlier};
    }

    // Adds a woman of 12 to the team, with up to two swims at the earlier meet, and returns the
    // entry inside db.athletes so that a test can change its birth date, second team or activity
    // before the store is made.
    Athlete& swimmer(const Team& team, const QString& last, double free100Time, double free50Time = 0)
    {
        Athlete a;
        a.lastName = last;
        a.firstName = QStringLiteral("Jo");
        a.gender = Gender::female;
        a.age = 12;
        a.teamID = team.id;
        db.athletes.append(a);
        // Stroke and course are left as a new SwimResult has them; the tests count these swims as
        // short course freestyle.
        const auto swim = [&](qint64 distance, double time) {
            SwimResult r;
            r.meetID = earlier.id;
            r.athleteID = a.id;
            r.teamID = team.id;
            r.gender = Gender::female;
            r.distance = distance;
            r.time = time;
            db.results.append(r);
        };
        // A time of 0 means no swim at that distance. The relay tests pass 0 here to give a
        // swimmer a 50 time alone, or no time at all.
        if (free100Time > 0)
            swim(100, free100Time);
        if (free50Time > 0)
            swim(50, free50Time);
        return db.athletes.last();
    }
};

// Walks canPredict() through each missing condition in turn: no teams, the same team twice, two
// teams with a meet, and the meet taken away again.
TEST(PredictPage, PredictNeedsAMeetAndTwoDifferentTeams)
{
    DualFixture f;
    PerformanceStore store(f.db);
    NavigationState navigation;
    PredictPageModel model(store, navigation);
    // The dash for no team, then the two teams.
    EXPECT_EQ(model.teamChoices().size(), 3u);
    EXPECT_EQ(model.teamChoices()[0].second, QStringLiteral("—"));
    EXPECT_EQ(model.meetChoices().size(), 1) << "a meet without entry events is not offered";
    EXPECT_FALSE(model.canPredict());
    model.setTeamA(f.lions.id);
    model.setTeamB(f.lions.id);
    navigation.setMeetID(f.dual.id);
    EXPECT_FALSE(model.canPredict()) << "the same team twice";
    model.setTeamB(f.sharks.id);
    EXPECT_TRUE(model.canPredict());
    // The meet is cleared in the navigation state, not in the model, so canPredict() has to look
    // at the shared state each time instead of remembering an earlier answer.
    navigation.setMeetID(std::nullopt);
    EXPECT_FALSE(model.canPredict());

    // The number per team is held within 1 to 6: 0 is raised to 1, 7 is lowered to 6 and 4 passes
    // unchanged.
    for (const auto& [asked, kept] : {std::pair{0, 1}, {7, 6}, {4, 4}}) {
        model.setPerTeam(asked);
        EXPECT_EQ(model.perTeam(), kept);
    }
}

// Checks the tables by themselves first, then that a prediction pays from the table of Team A,
// whichever team is the faster.
TEST(PredictPage, TeamAChoosesThePointsTables)
{
    Team college;
    college.teamType = TeamType::college;
    Team club;
    club.teamType = TeamType::ageGroup;
    // The first list pays the places of an individual event and the second those of a relay, which
    // is why the prediction below gives 9 and 11 points for the two first places.
    EXPECT_EQ(PredictPageModel::pointsTables(&college), (DualMeetPointsTables{{9, 4, 3, 2, 1, 0}, {11, 4, 2, 0}}));
    EXPECT_EQ(PredictPageModel::pointsTables(&club), (DualMeetPointsTables{{6, 4, 3, 2, 1, 0}, {8, 4, 2, 0}}));
    // With no team chosen the club tables apply.
    EXPECT_EQ(PredictPageModel::pointsTables(nullptr), PredictPageModel::pointsTables(&club));

    DualFixture f;
    f.db.teams[0].teamType = TeamType::college;
    // Four swimmers a side are enough for one relay. Each Lion is faster than every Shark, 60 to
    // 63 against 70 to 73 over 100 and 28 to 31 against 32 to 35 over 50, so the order of the
    // teams is never in doubt.
    for (int i = 0; i < 4; ++i) {
        f.swimmer(f.lions, QStringLiteral("Lion%1").arg(i), 60 + i, 28 + i);
        f.swimmer(f.sharks, QStringLiteral("Shark%1").arg(i), 70 + i, 32 + i);
    }
    PerformanceStore store(f.db);
    NavigationState navigation;
    navigation.setMeetID(f.dual.id);
    PredictPageModel model(store, navigation);
    // Predicts afresh on each call, so it shows the teams set just before. It returns the points
    // of the first listed swim in the individual event and in the relay, the order in which the
    // meet holds them.
    const auto firstPoints = [&] {
        model.predict();
        const auto& events = model.predicted();
        return std::pair{events.at(0).swims.at(0).points, events.at(1).swims.at(0).points};
    };
    model.setTeamA(f.lions.id);
    model.setTeamB(f.sharks.id);
    EXPECT_EQ(firstPoints(), (std::pair{9.0, 11.0}));
    // Kept as text before the second run: points added on top of the first prediction would change
    // the line.
    const QString totals = PredictPageModel::totalsLine(model.predicted());
    model.predict();
    EXPECT_EQ(PredictPageModel::totalsLine(model.predicted()), totals) << "pressing twice gives the same result";
    EXPECT_TRUE(totals.startsWith(QStringLiteral("LIO "))) << totals.toStdString();
    EXPECT_TRUE(totals.contains(QStringLiteral("   —   SHK "))) << totals.toStdString();

    // Only Team B is a college team: the standard tables.
    model.setTeamA(f.sharks.id);
    model.setTeamB(f.lions.id);
    EXPECT_EQ(firstPoints(), (std::pair{6.0, 8.0}));
    // The fixture never sets a stroke, and the title shows that such an event counts as freestyle.
    EXPECT_EQ(model.eventTitle(model.predicted()[0]), QStringLiteral("#12A Women 11-12 100 Freestyle"));
}

// A meet swum in a course nobody has times in gives cards without swims,
// each saying why.
TEST(PredictPage, CardsWithoutSwimsSayTheMeetsCourseHasNoTimes)
{
    DualFixture f;
    f.swimmer(f.lions, QStringLiteral("Lion"), 60, 28);
    f.swimmer(f.sharks, QStringLiteral("Shark"), 70, 32);
    // Only the meet changes course. The swims keep theirs, so both teams have times but none that
    // count for this meet.
    f.db.meets[0].courseMode.raw = QStringLiteral("LO");
    PerformanceStore store(f.db);
    NavigationState navigation;
    navigation.setMeetID(f.dual.id);
    PredictPageModel model(store, navigation);
    model.setTeamA(f.lions.id);
    model.setTeamB(f.sharks.id);
    model.predict();
    // The loop below would pass without checking anything if no events were predicted, so an empty
    // prediction has to stop the test here.
    ASSERT_FALSE(model.predicted().empty());
    for (const PredictedEvent& event : model.predicted())
        EXPECT_TRUE(event.swims.empty());
    EXPECT_EQ(model.emptyEventText(), QStringLiteral("No swimmer of either team has a best time for this event in "
                                                     "the meet's course (LC Meters Only)."));
}

TEST(PredictPage, SwimTextsAndTotalsFollowPlacesAndCodes)
{
    // After the name and the team code come the time, the place and the points. Place 0 stands for
    // a swim without a place and shows as a dash, while 0 points show as nothing, even for a
    // placed swim such as the sixth below.
    PredictedSwim unplaced{QUuid::createUuid(), QStringLiteral("Ann"), QStringLiteral("LIO"), 62.34, 0, 0};
    PredictedSwim sixth{QUuid::createUuid(), QStringLiteral("Bea"), QStringLiteral("LIO"), 65.0, 6, 0};
    PredictedSwim first{QUuid::createUuid(), QStringLiteral("Cy"), QStringLiteral("SHK"), 60.0, 1, 6};
    EXPECT_EQ(PredictPageModel::swimTexts(unplaced).place, QStringLiteral("—"));
    EXPECT_EQ(PredictPageModel::swimTexts(unplaced).points, QString());
    EXPECT_EQ(PredictPageModel::swimTexts(sixth).place, QStringLiteral("6"));
    EXPECT_EQ(PredictPageModel::swimTexts(sixth).points, QString());
    EXPECT_EQ(PredictPageModel::swimTexts(first).points, QStringLiteral("6"));
    // The decimal sign follows the machine's settings, so the expected text asks for it too: 62.34
    // seconds is 1:02.34 or 1:02,34.
    EXPECT_EQ(PredictPageModel::swimTexts(unplaced).time, usesDecimalComma() ? QStringLiteral("1:02,34") : QStringLiteral("1:02.34"));

    // Two teams sharing a code share a total.
    PredictedSwim other = first;
    other.points = 4;
    PredictedEvent event;
    event.swims = {first, other, sixth};
    // Swims are added up by team code: 6 and 4 make 10 for SHK, and LIO is listed with 0 because
    // its sixth place earned nothing.
    EXPECT_EQ(PredictPageModel::totalsLine({event}), QStringLiteral("SHK 10   —   LIO 0"));
    EXPECT_EQ(PredictPageModel::totalsLine({}), QString());
}

TEST(RelayBuilder, ChoosesTheFirstTeamAndNamesTheLegDistance)
{
    PerformanceStore empty;
    RelayBuilderModel none(empty);
    // With no teams in the database this has nothing to choose and must leave the model without a
    // team.
    none.chooseFirstTeam();
    EXPECT_EQ(none.teamChoices().size(), 1u);
    EXPECT_FALSE(none.canBuild());
    EXPECT_EQ(none.emptyMessage(),
              QStringLiteral("Builds the fastest A, B and C lineups from each swimmer's best 50 times (medley tries every "
                             "stroke assignment). Order preference 2-4-3-1 is set in Preferences."));
    // A leg is a quarter of the relay's distance: the message speaks of 50 times until the
    // distance becomes 100, and then of 25 times.
    none.setDistance(100);
    EXPECT_TRUE(none.emptyMessage().contains(QStringLiteral("best 25 times")));

    DualFixture f;
    PerformanceStore store(f.db);
    RelayBuilderModel model(store);
    model.chooseFirstTeam();
    EXPECT_EQ(model.teamID(), f.lions.id);
    model.setTeamID(f.sharks.id);
    model.chooseFirstTeam();
    EXPECT_EQ(model.teamID(), f.sharks.id) << "a chosen team stays";
    // A mixed relay takes swimmers of both genders, so the gender choice has nothing left to
    // decide.
    model.setMixed(true);
    EXPECT_FALSE(model.genderEnabled());
}

// Three swimmers with a 50 time are one short of a relay. The build then leaves no lineups and
// says why through the store.
TEST(RelayBuilder, TooFewSwimmersRaiseTheAlert)
{
    DualFixture f;
    for (int i = 0; i < 3; ++i)
        f.swimmer(f.lions, QStringLiteral("L%1").arg(i), 0, 30 + i);
    PerformanceStore store(f.db);
    RelayBuilderModel model(store);
    model.chooseFirstTeam();
    model.setMedley(false);
    model.build();
    EXPECT_TRUE(model.lineups().empty());
    // The message is dereferenced on the next lines, so the test has to stop here if there is
    // none.
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Not enough times"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Couldn't fill four legs from best 50 SCY times."));
}

TEST(RelayBuilder, FreeLineupsFollowTheOrderPreference)
{
    DualFixture f;
    // Ids from fastest to slowest, so that an index is a speed rank less one. The seven made here
    // swim 30 to 36 seconds.
    QList<QUuid> bySpeed;
    for (int i = 0; i < 7; ++i)
        bySpeed << f.swimmer(f.lions, QStringLiteral("Swimmer%1").arg(QChar(u'A' + i)), 0, 30 + i).id;
    // An inactive one and one of another team's roster stay out; one listed
    // with the team as second team is in.
    Athlete& inactive = f.swimmer(f.lions, QStringLiteral("Quit"), 0, 20);
    inactive.isInactive = true;
    f.swimmer(f.sharks, QStringLiteral("Other"), 0, 21);
    Athlete& guest = f.swimmer(f.sharks, QStringLiteral("Guest"), 0, 29);
    guest.team2ID = f.lions.id;
    // At 29 seconds the guest is faster than the seven, so she goes to the front to keep the list
    // in order of speed.
    bySpeed.prepend(guest.id);

    PerformanceStore store(f.db);
    RelayBuilderModel model(store);
    model.chooseFirstTeam();
    model.setMedley(false);
    model.build();
    // Eight usable swimmers: A and B, no C and no alert.
    ASSERT_EQ(model.lineups().size(), 2u);
    EXPECT_FALSE(store.lastMessage());
    const RelayLineup& a = model.lineups()[0];
    ASSERT_EQ(a.legs.size(), 4u);
    // Order 2, 4, 3, 1: the second fastest leads off, the fastest anchors.
    EXPECT_EQ(a.legs[0].athleteID, bySpeed[1]);
    EXPECT_EQ(a.legs[1].athleteID, bySpeed[3]);
    EXPECT_EQ(a.legs[2].athleteID, bySpeed[2]);
    EXPECT_EQ(a.legs[3].athleteID, bySpeed[0]);
    const auto legs = model.legTexts(a);
    EXPECT_EQ(legs[0].label, QStringLiteral("Leg 1"));
    EXPECT_FALSE(legs[0].split);
    // There is no new build here. The lineup stays the freestyle one, and only the words shown for
    // its legs change.
    model.setMedley(true);
    EXPECT_EQ(model.legTexts(a)[0].label, QStringLiteral("Back")) << "labels follow the current choice";
    // Twelve characters reach just past the dash; what follows it is not checked.
    EXPECT_EQ(RelayBuilderModel::cardTitle(a).left(12), QStringLiteral("'A' relay — "));
}

TEST(RelayBuilder, TypedAgeGroupsAreReadOrRefused)
{
    struct Case {
        const char* text;
        std::optional<RelayAgeGroup> group;
    };
    // Under groups start at 0 and over groups end at 109, and a typed upper age of 99 also becomes
    // 109. A single age is a group of one year. Reversed ranges, trailing letters and empty text
    // are refused, as are "0-99", "0 & Under" and "200 & Over".
    const Case cases[] = {
        {"9-10", RelayAgeGroup{9, 10}},         {" 11 - 12 ", RelayAgeGroup{11, 12}},
        {"11", RelayAgeGroup{11, 11}},          {"8 & Under", RelayAgeGroup{0, 8}},
        {"8U", RelayAgeGroup{0, 8}},            {"8 and under", RelayAgeGroup{0, 8}},
        {"15 & Over", RelayAgeGroup{15, 109}},  {"15+", RelayAgeGroup{15, 109}},
        {"13-99", RelayAgeGroup{13, 109}},      {"12-11", std::nullopt},
        {"0-99", std::nullopt},                 {"9-10x", std::nullopt},
        {"ten", std::nullopt},                  {"", std::nullopt},
        {"0 & Under", std::nullopt},            {"200 & Over", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRelayAgeGroup(QString::fromUtf8(c.text)), c.group) << c.text;

    DualFixture f;
    PerformanceStore store(f.db);
    RelayBuilderModel model(store);
    EXPECT_TRUE(model.setAgeGroupText(QStringLiteral("9-10")));
    EXPECT_EQ(model.ageGroupText(), QStringLiteral("9-10"));
    EXPECT_EQ(model.relayEvent().lowAge, 9);
    EXPECT_EQ(model.relayEvent().highAge, 10);
    // A typo is told and the group stays.
    EXPECT_FALSE(model.setAgeGroupText(QStringLiteral("9-1O")));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Not an age group"));
    EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("the relays stay 9-10.")));
    EXPECT_EQ(model.ageGroup(), (RelayAgeGroup{9, 10}));
    EXPECT_TRUE(model.setAgeGroupText(QStringLiteral("All ages")));
    // "All ages" is accepted as text but clears the group instead of setting one; the relay event
    // then has the open upper age of 109.
    EXPECT_FALSE(model.ageGroup());
    EXPECT_EQ(model.relayEvent().highAge, 109);
}

// A summer league's girls: 9-, 10- and 11-year-olds, the fastest of them too
// old or too young for the 9-10 relay, and one without a known age.
TEST(RelayBuilder, AnAgeGroupsRelayTakesOnlyThatGroupsSwimmers)
{
    DualFixture f;
    MeetEvent young;
    young.number = 20;
    young.gender = Gender::female;
    young.isRelay = true;
    young.distance = 100;
    young.lowAge = 9;
    young.highAge = 10;
    // Copies the gender, distance and relay mark of the 9-10 event, so the two relays differ only
    // in number and ages.
    MeetEvent tiny = young;
    tiny.number = 21;
    tiny.lowAge = 0;
    tiny.highAge = 8;
    f.db.meets[0].events.push_back(young);
    f.db.meets[0].events.push_back(tiny);
    // Four months after the meet itself, so a swimmer's age on the day of the meet can differ from
    // the age that counts.
    f.db.meets[0].ageUpDate = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    const auto born = [](int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0)); };
    QList<QUuid> group;
    // Ten on the meet's age-up day of 1 June 2025 …
    for (int i = 0; i < 3; ++i) {
        Athlete& a = f.swimmer(f.lions, QStringLiteral("Ten%1").arg(i), 0, 0);
        // The stored age stays 12 from swimmer(), so these girls get into the 9-10 group only if
        // the birth date goes before it.
        a.birthDate = born(2014, 12, 1 + i);
        group << a.id;
    }
    // … nine, though ten before the season ends …
    Athlete& nine = f.swimmer(f.lions, QStringLiteral("Nine"), 0, 0);
    // Turns ten on 2 June 2025, one day after the age-up day, and so still counts as nine.
    nine.birthDate = born(2015, 6, 2);
    group << nine.id;
    // … and, faster, an eleven-year-old, an eight-year-old and one whose age
    // is not known.
    Athlete& eleven = f.swimmer(f.lions, QStringLiteral("Eleven"), 0, 0);
    // Turned eleven the day before the age-up day. On the model's clock, in January, she is still
    // ten, so counting ages on today would wrongly let her in.
    eleven.birthDate = born(2014, 5, 31);
    Athlete& eight = f.swimmer(f.lions, QStringLiteral("Eight"), 0, 0);
    eight.birthDate = born(2016, 6, 2);
    Athlete& unknown = f.swimmer(f.lions, QStringLiteral("Unknown"), 0, 0);
    // An age of 0 with no birth date means not known. Read as a number it would put her among the
    // 8 & Under.
    unknown.age = 0;
    // The 100 relay needs 25 times, which swimmer() does not make, so they are added here for an
    // athlete who already exists.
    const auto swim25 = [&](const QUuid& id, double time) {
        SwimResult r;
        r.meetID = f.earlier.id;
        r.athleteID = id;
        r.teamID = f.lions.id;
        r.gender = Gender::female;
        r.distance = 25;
        r.time = time;
        f.db.results.append(r);
    };
    // The group swims 20 to 23 seconds, slower than the three outsiders below, so speed alone
    // would pick the wrong four.
    for (qsizetype i = 0; i < group.size(); ++i)
        swim25(group[i], 20 + double(i));
    swim25(eleven.id, 15);
    swim25(eight.id, 16);
    swim25(unknown.id, 17);

    PerformanceStore store(f.db);
    RelayBuilderModel model(store);
    // Mid-January: the dual meet is the one ahead.
    model.setClock([] { return QDateTime(QDate(2025, 1, 15), QTime(10, 0)); });
    model.chooseFirstTeam();
    model.setMedley(false);
    model.setDistance(100);
    // The age groups offered match the meet's relay events; the fixture's 200 relay, which sets no
    // ages, adds none.
    EXPECT_EQ(model.ageGroupChoices(), (QStringList{"All ages", "8 & Under", "9-10"}));
    ASSERT_TRUE(model.setAgeGroupText(QStringLiteral("9-10")));
    EXPECT_EQ(model.ageDay(), *f.db.meets[0].ageUpDate) << "ages count on the age-up day of the meet ahead";
    model.build();
    ASSERT_EQ(model.lineups().size(), 1u);
    QList<QUuid> swimmers;
    for (const RelayLineupLeg& leg : model.lineups()[0].legs)
        swimmers << leg.athleteID;
    // Legs stand in relay order, not in the order the swimmers were made, so both lists are sorted
    // by id to compare who swims and not where.
    std::sort(swimmers.begin(), swimmers.end());
    std::sort(group.begin(), group.end());
    EXPECT_EQ(swimmers, group);

    // 8 & Under holds one swimmer: told, with the group named; the unknown
    // age is not taken for a young one.
    model.setAgeGroupText(QStringLiteral("8 & Under"));
    model.build();
    EXPECT_TRUE(model.lineups().empty());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("Couldn't fill four legs from best 25 SCY times of 8 & Under swimmers."));

    // Every age: the fastest four, whoever they are.
    model.setAgeGroupText(QStringLiteral("All ages"));
    // The four fastest times are now 15, 16, 17 and 20, so all three outsiders get a leg.
    model.build();
    ASSERT_FALSE(model.lineups().empty());
    QList<QUuid> open;
    for (const RelayLineupLeg& leg : model.lineups()[0].legs)
        open << leg.athleteID;
    EXPECT_TRUE(open.contains(eleven.id) && open.contains(eight.id) && open.contains(unknown.id));
}

TEST(RelayBuilder, AgesCountOnTheChosenMeetsDayOrTodayWhateverGroupIsTyped)
{
    // Last summer's meet counted ages on 1 June 2026; it is now 2 January
    // 2027. Four girls were 8 then; three of them have turned 9 since. Two
    // faster girls were 9 already.
    DualFixture f;
    Meet summer;
    summer.name = QStringLiteral("Summer Invite");
    summer.startDate = QDateTime(QDate(2026, 6, 20), QTime(9, 0));
    // Noon, unlike the midnight birth dates. ageDay() is compared with this value as a whole, so
    // it has to keep the time of day.
    summer.ageUpDate = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
    MeetEvent eightUnder;
    eightUnder.gender = Gender::female;
    eightUnder.isRelay = true;
    eightUnder.distance = 100;
    eightUnder.lowAge = 0;
    eightUnder.highAge = 8;
    summer.events = {eightUnder};
    f.db.meets.append(summer);
    const auto born = [](int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0)); };
    QList<QUuid> eightLastJune;
    // All four are 8 on 1 June 2026. By 2 January 2027 the first three have had their ninth
    // birthday, and the last has hers in March.
    const QDate births[] = {QDate(2017, 7, 1), QDate(2017, 9, 1), QDate(2017, 12, 1), QDate(2018, 3, 1)};
    for (int i = 0; i < 4; ++i) {
        Athlete& a = f.swimmer(f.lions, QStringLiteral("Eight%1").arg(i), 0, 0);
        a.birthDate = born(births[i].year(), births[i].month(), births[i].day());
        eightLastJune << a.id;
    }
    QList<QUuid> nineThen;
    for (int i = 0; i < 2; ++i) {
        Athlete& a = f.swimmer(f.lions, QStringLiteral("Nine%1").arg(i), 0, 0);
        a.birthDate = born(2017, 3, 1 + i);
        nineThen << a.id;
    }
    const auto swim25 = [&](const QUuid& id, double time) {
        SwimResult r;
        r.meetID = summer.id;
        r.athleteID = id;
        r.teamID = f.lions.id;
        r.gender = Gender::female;
        r.distance = 25;
        r.time = time;
        f.db.results.append(r);
    };
    for (qsizetype i = 0; i < eightLastJune.size(); ++i)
        swim25(eightLastJune[i], 20 + double(i));
    swim25(nineThen[0], 15);
    swim25(nineThen[1], 16);

    PerformanceStore store(f.db);
    RelayBuilderModel model(store);
    model.setClock([] { return QDateTime(QDate(2027, 1, 2), QTime(10, 0)); });
    model.chooseFirstTeam();
    model.setMedley(false);
    model.setDistance(100);
    // Ids of the first lineup's swimmers, sorted for comparing. Without a lineup the list is
    // empty, so a failed build shows as a mismatch and not as a read past the end.
    const auto swimmers = [&] {
        QList<QUuid> ids;
        if (!model.lineups().empty()) {
            for (const RelayLineupLeg& leg : model.lineups()[0].legs)
                ids << leg.athleteID;
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::sort(eightLastJune.begin(), eightLastJune.end());

    // No meet ahead: today, and the page says so. Of the four only one is
    // still 8: a typed "8U" finds no relay.
    EXPECT_EQ(model.ageMeetID(), std::nullopt);
    EXPECT_EQ(model.ageDayLine(), QStringLiteral("Ages on today, ") + screenDateText(model.ageDay()));
    ASSERT_TRUE(model.setAgeGroupText(QStringLiteral("8U")));
    model.build();
    EXPECT_TRUE(model.lineups().empty());

    // Last summer's meet picked: its age-up day, for the typed group as for
    // the picked one; the nine-year-olds of then stay out.
    const auto choices = model.ageDayChoices();
    // Today, which has no meet id, and then the three meets.
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].meetID, std::nullopt);
    EXPECT_EQ(choices[1].meetID, summer.id) << "the latest meet first";
    EXPECT_EQ(choices[1].title, QStringLiteral("Summer Invite \u00B7 ") + screenDateText(*summer.ageUpDate));
    model.setAgeMeetID(summer.id);
    EXPECT_EQ(model.ageDay(), *summer.ageUpDate);
    EXPECT_EQ(model.ageDayLine(), QStringLiteral("Ages on ") + screenDateText(*summer.ageUpDate)
                                      + QStringLiteral(", the age-up day of Summer Invite"));
    // The "8U" typed above is still in force; only the day has changed, and that alone turns no
    // relay into a full one.
    model.build();
    EXPECT_EQ(swimmers(), eightLastJune);
    ASSERT_TRUE(model.setAgeGroupText(QStringLiteral("8 & Under")));
    model.build();
    EXPECT_EQ(swimmers(), eightLastJune);

    // 9-10 today takes the three who have turned 9 and the two older girls;
    // counted on last June it would take only the two.
    ASSERT_TRUE(model.setAgeGroupText(QStringLiteral("9-10")));
    // Still counted on 1 June 2026, when only the two older girls were nine, so four legs cannot
    // be filled.
    model.build();
    EXPECT_TRUE(model.lineups().empty());
    model.setAgeMeetID(std::nullopt);
    model.build();
    const QList<QUuid> today = swimmers();
    // Five girls are nine today, and the four fastest swim: the older two at 15 and 16 seconds,
    // then two of the others.
    ASSERT_EQ(today.size(), 4);
    EXPECT_TRUE(today.contains(nineThen[0]) && today.contains(nineThen[1]));

    // A day picked stands until a meet or today is picked again.
    model.setAgeDayPicked(QDate(2026, 6, 1));
    EXPECT_EQ(model.ageDay().date(), QDate(2026, 6, 1));
    EXPECT_EQ(model.ageDayLine(), QStringLiteral("Ages on ") + screenDateText(model.ageDay()));
    model.build();
    EXPECT_TRUE(model.lineups().empty());

    // A meet ahead is the one counted on until another is picked.
    Meet next = summer;
    // The copy would otherwise carry the summer meet's id, and the two could not be told apart.
    next.id = QUuid::createUuid();
    next.name = QStringLiteral("Summer Invite 2027");
    next.startDate = QDateTime(QDate(2027, 6, 19), QTime(9, 0));
    next.ageUpDate = QDateTime(QDate(2027, 6, 1), QTime(12, 0));
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets.append(next); }));
    // A new model is needed, since the day picked by hand still stands in the first one and would
    // hide the choice of the meet ahead.
    RelayBuilderModel fresh(store);
    fresh.setClock([] { return QDateTime(QDate(2027, 1, 2), QTime(10, 0)); });
    EXPECT_EQ(fresh.ageMeetID(), next.id);
    EXPECT_EQ(fresh.ageDay(), *next.ageUpDate);
}

TEST(RelayBuilder, GenderWordsAreTheDatabases)
{
    // Female comes first in each pair, and the view's gender picker has to keep that order. The
    // label for mixed relays changes its letters only for boys and girls.
    const struct {
        GenderDesignation words;
        QStringList genders;
        const char* mixed;
    } cases[] = {
        {GenderDesignation::menWomen, {"Women", "Men"}, "Mixed (2M/2F)"},
        {GenderDesignation::maleFemale, {"Female", "Male"}, "Mixed (2M/2F)"},
        {GenderDesignation::boysGirls, {"Girls", "Boys"}, "Mixed (2B/2G)"},
    };
    for (const auto& c : cases) {
        DualFixture f;
        f.db.preferences.genderDesignation = c.words;
        PerformanceStore store(f.db);
        RelayBuilderModel model(store);
        EXPECT_EQ(model.genderChoices(), c.genders);
        EXPECT_EQ(model.mixedLabel(), QString::fromUtf8(c.mixed));
        RelayBuilderView view(store, nullptr);
        ASSERT_EQ(view.genderPicker()->count(), 2);
        EXPECT_EQ(view.genderPicker()->itemText(0), c.genders[0]);
        EXPECT_EQ(view.mixedToggle()->text(), QString::fromUtf8(c.mixed));
    }
}

// Works the real pickers and buttons, to show that the views pass choices on to their models and
// follow what the models answer.
TEST(PerformanceToolViews, ButtonsFollowTheChoicesAndBuildsShowCards)
{
    DualFixture f;
    for (int i = 0; i < 8; ++i)
        f.swimmer(f.lions, QStringLiteral("Free%1").arg(i), 0, 30 + i);
    PerformanceStore store(f.db);
    NavigationState navigation;
    navigation.setMeetID(f.dual.id);

    // The window's settings go to a file in a temporary folder, which keeps the test off the
    // user's own. It is declared first and so removed last, after the objects that use it.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    DataWindowStore window(defaults);
    PredictView predict(store, navigation, &window, nullptr);
    EXPECT_FALSE(predict.predictButton()->isEnabled());
    // Qt sends activated only for a choice made by the user, not for one set by code, so the test
    // emits it directly. Index 0 is the dash, 1 the Lions and 2 the Sharks.
    predict.teamAPicker()->activated(1);
    predict.teamBPicker()->activated(1);
    EXPECT_FALSE(predict.predictButton()->isEnabled()) << "the same team twice";
    predict.teamBPicker()->activated(2);
    EXPECT_TRUE(predict.predictButton()->isEnabled());
    predict.predictButton()->click();
    // The Sharks have no swimmers here, and still each event gets its card.
    EXPECT_EQ(predict.findChildren<FormCard*>().size(), 2) << "one card per entry event";

    RelayBuilderView builder(store, nullptr);
    // No team was set by the test: the view chooses the first one itself, which is why its build
    // button is enabled from the start.
    EXPECT_EQ(builder.model().teamID(), f.lions.id);
    EXPECT_TRUE(builder.buildButton()->isEnabled());
    builder.model().setMedley(false);
    builder.buildButton()->click();
    // Eight swimmers fill two relays, A and B, with one card each.
    EXPECT_EQ(builder.findChildren<FormCard*>().size(), 2);
    // Set on the model and not with the checkbox, so the picker turns off only if the view listens
    // to its model.
    builder.model().setMixed(true);
    EXPECT_FALSE(builder.genderPicker()->isEnabled());
}

} // namespace
} // namespace qvl
