/*
 * Checks the sheet that turns a stored stopwatch swim into a meet result. A StopwatchAttachModel
 * is given a store and the swim's id, loadFromSwim() takes over what the swim already knows, the
 * setters add the remaining choices, and attach() writes the result. Attaching also writes the
 * link and the choices back to the swim, so a later attach finds the same result and updates it.
 * The tests compare the stored records, the undo names and the message, including the cases where
 * attach() refuses.
 */
#include "views/tools/stopwatch/stopwatch_attach_model.h"

#include "common/qstring_printer.h"
#include "model/athlete.h"
#include "model/meet.h"
#include "model/swim_result.h"
#include "tools_fixture.h"

namespace qvl {
namespace stopwatch_attach_test {
namespace {

using test::ToolsStore;

// Takes the cumulative time from the start, not the time of the single segment.
StopwatchSplit split(qint64 number, double cumulative)
{
    StopwatchSplit s;
    s.splitNumber = number;
    s.cumulativeTime = cumulative;
    return s;
}

// A team of one swimmer and two meets: the City Open in long course with an
// age-up date, and a yards meet without one.
struct AttachFixture {
    Team team;
    Team otherTeam;
    Athlete ann;
    Athlete bob;
    Meet cityOpen;
    Meet dual;
    StopwatchSwim swim;
    TeamDatabase db;

    AttachFixture()
    {
        team.code = "SWIM";
        otherTeam.code = "ABC";
        ann.lastName = "Lee";
        ann.firstName = "Ann";
        ann.gender = Gender::female;
        ann.teamID = team.id;
        // Ann turns 13 on 1 May 2025, between the start of the City Open on 12 April and its
        // age-up date of 2 May, so the two dates give different ages.
        ann.birthDate = QDateTime(QDate(2012, 5, 1), QTime(0, 0));
        bob.lastName = "Ray";
        bob.firstName = "Bob";
        bob.gender = Gender::male;
        bob.teamID = team.id;
        // Bob has no birth date, which leaves the manual age as the only source for his age.
        bob.manualAge = 15;
        cityOpen.name = "City Open";
        cityOpen.courseMode = MeetCourseMode{QStringLiteral("L")};
        cityOpen.startDate = QDateTime(QDate(2025, 4, 12), QTime(9, 0));
        cityOpen.ageUpDate = QDateTime(QDate(2025, 5, 2), QTime(0, 0)); // she is 13 by then
        dual.name = "Dual";
        dual.courseMode = MeetCourseMode{QStringLiteral("Y")};
        dual.startDate = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        swim.raceNumber = 3;
        swim.finalTime = 61.2349;
        swim.date = QDateTime(QDate(2025, 3, 4), QTime(10, 0));
        // Stored out of order on purpose, and with more than two decimals, so that both sorting by
        // split number and rounding show in the result.
        swim.splits = {split(3, 61.2349), split(1, 29.006), split(2, 45.4449)};
        swim.athleteID = ann.id;
        // db holds copies, so a test that changes f.db leaves f.swim as it was. The ids are the
        // same in both, which is why f.swim.id still finds the changed swim.
        db.teams = {team, otherTeam};
        db.athletes = {ann, bob};
        db.meets = {dual, cityOpen};
        db.pastSwims = {swim};
    }
};

// GoogleTest constructs the fixture anew for each test, so a test may change f.db freely before it
// builds its store.
class StopwatchAttach : public test::ToolsTest {
protected:
    AttachFixture f;
};

TEST_F(StopwatchAttach, NewResultFromTheSwim)
{
    ToolsStore store(f.db);
    StopwatchAttachModel sheet(store, f.swim.id);
    sheet.loadFromSwim();
    EXPECT_EQ(sheet.athleteID(), f.ann.id);
    EXPECT_EQ(sheet.summaryLine(), QStringLiteral("Race 3 \u00B7 1:01.23 \u00B7 3 splits"));
    // The athlete came with the swim, but the meet is still missing.
    EXPECT_FALSE(sheet.canAttach());
    sheet.chooseMeet(f.cityOpen.id);
    EXPECT_EQ(sheet.course(), Course::lcm); // no course on the swim: the meet's
    sheet.setTeamID(f.otherTeam.id);       // narrows the list only
    sheet.setStroke(Stroke::free);
    sheet.setDistance(100);
    sheet.setRound(Round::prelim);
    ASSERT_TRUE(sheet.canAttach());
    ASSERT_TRUE(sheet.attach());

    ASSERT_EQ(store.db().results.size(), 1);
    const SwimResult r = store.db().results.at(0);
    SwimResult expected;
    // The id is made during attach() and cannot be known beforehand, so it is copied from the
    // result to let the whole records be compared.
    expected.id = r.id;
    expected.meetID = f.cityOpen.id;
    expected.highAge = 109;
    expected.athleteID = f.ann.id;
    // The athlete's own team is filed, not otherTeam, which was chosen in the sheet above.
    expected.teamID = f.team.id;
    expected.gender = Gender::female;
    expected.stroke = Stroke::free;
    expected.distance = 100;
    expected.course = Course::lcm;
    expected.round = Round::prelim;
    expected.time = 61.23;
    // Sorted by split number and rounded once to hundredths: 29.006 gives 29.01 and 45.4449 gives
    // 45.44. Rounding to thousandths first would turn the latter into 45.445 and then 45.45.
    expected.splits = {29.01, 45.44, 61.23};
    // Her age on the age-up date; on the first day of the meet she would still be 12.
    expected.ageAtMeet = 13;
    expected.swimDate = f.swim.date;
    EXPECT_EQ(r, expected);

    const StopwatchSwim stored = store.db().pastSwims[0];
    // The link back is what lets a second attach find this result.
    EXPECT_EQ(stored.savedResultID, r.id);
    EXPECT_EQ(stored.stroke, Stroke::free);
    EXPECT_EQ(stored.distance, 100);
    EXPECT_EQ(stored.course, Course::lcm);
    // Adding the result and changing the swim share one undo step, so neither can be undone
    // without the other.
    EXPECT_EQ(store.undoNames(), QStringList{"Attach Stopwatch Swim"});
    EXPECT_EQ(store.lastMessage()->title, "Result added");
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Lee, Ann \u2014 100 Free 1:01.23 at City Open"));

    // One undo takes the result away and gives the swim back as it was.
    store.undo();
    EXPECT_TRUE(store.db().results.isEmpty());
    EXPECT_EQ(store.db().pastSwims[0], f.swim);
}

TEST_F(StopwatchAttach, TimesRoundHalvesAwayFromZeroAndAgesFallBack)
{
    // 59.995 rounds up and carries into the minute, 61.2349 rounds down, and a time of 0 is filed
    // as 0 but shown as NT.
    const struct {
        double finalTime;
        double filed;
        QString summaryTime;
    } times[] = {{59.995, 60.00, "1:00.00"}, {61.2349, 61.23, "1:01.23"}, {0, 0, "NT"}};
    for (const auto& t : times) {
        // A new fixture for each case, because attaching links the swim to its result and the next
        // case must start without that link.
        AttachFixture fx;
        fx.db.pastSwims[0].finalTime = t.finalTime;
        fx.db.pastSwims[0].splits.clear();
        fx.db.pastSwims[0].athleteID = fx.bob.id;
        ToolsStore store(fx.db);
        StopwatchAttachModel sheet(store, fx.swim.id);
        sheet.loadFromSwim();
        EXPECT_EQ(sheet.summaryLine(), QStringLiteral("Race 3 \u00B7 ") + t.summaryTime + QStringLiteral(" \u00B7 0 splits"));
        sheet.chooseMeet(fx.dual.id);
        // Stroke and distance are not chosen here; the sheet has values for both from the start,
        // so an athlete and a meet are enough.
        ASSERT_TRUE(sheet.attach());
        const SwimResult r = store.db().results.at(0);
        EXPECT_DOUBLE_EQ(r.time, t.filed);
        EXPECT_TRUE(r.splits.empty());
        EXPECT_EQ(r.ageAtMeet, 15); // no birth date: the manual age
        EXPECT_EQ(r.gender, Gender::male);
    }

    // With a birth date and no age-up date, the age on the start date.
    AttachFixture fx;
    fx.db.pastSwims[0].splits = {split(1, 30)};
    ToolsStore store(fx.db);
    StopwatchAttachModel sheet(store, fx.swim.id);
    sheet.loadFromSwim();
    EXPECT_TRUE(sheet.summaryLine().endsWith(QStringLiteral("1 splits")));
    sheet.chooseMeet(fx.dual.id);
    ASSERT_TRUE(sheet.attach());
    // On 1 March 2025 Ann is two months short of 13.
    EXPECT_EQ(store.db().results.at(0).ageAtMeet, 12);
}

// Attaching again updates the one result: what the sheet does not set is
// kept, and the event link only while the event is the same.
TEST_F(StopwatchAttach, SecondAttachUpdatesTheSameResult)
{
    const QUuid eventID = QUuid::createUuid();
    // The first row changes nothing and the others change one thing each, so a lost event link can
    // be traced to that one change.
    const struct {
        const char* change;
        bool otherMeet;
        Stroke stroke;
        qint64 distance;
        bool otherGender;
        bool keepsEvent;
    } cases[] = {
        {"nothing", false, Stroke::free, 100, false, true},
        {"stroke", false, Stroke::back, 100, false, false},
        {"distance", false, Stroke::free, 200, false, false},
        {"gender", false, Stroke::free, 100, true, false},
        {"meet", true, Stroke::free, 100, false, false},
    };
    for (const auto& c : cases) {
        AttachFixture fx;
        SwimResult earlier;
        earlier.meetID = fx.cityOpen.id;
        earlier.eventID = eventID;
        earlier.eventNumber = 7;
        earlier.athleteID = fx.ann.id;
        earlier.gender = Gender::female;
        earlier.stroke = Stroke::free;
        earlier.distance = 100;
        // From here down are values the sheet has no part in. They differ from one another so that
        // a mix-up between fields would show.
        earlier.status = ResultStatus::dq;
        earlier.place = 3;
        earlier.points = 5;
        earlier.heat = 2;
        earlier.lane = 4;
        earlier.lowAge = 11;
        earlier.highAge = 12;
        fx.db.results = {earlier};
        fx.db.pastSwims[0].savedResultID = earlier.id;
        // Set on the swim so that choosing the City Open, a long-course meet, has a course it
        // could wrongly replace.
        fx.db.pastSwims[0].course = Course::scy;
        ToolsStore store(fx.db);
        StopwatchAttachModel sheet(store, fx.swim.id);
        sheet.loadFromSwim();
        sheet.chooseMeet(c.otherMeet ? fx.dual.id : fx.cityOpen.id);
        EXPECT_EQ(sheet.course(), Course::scy) << c.change; // the swim's course stays
        sheet.setStroke(c.stroke);
        sheet.setDistance(c.distance);
        // Bob stands in for the change of gender, since the gender filed is that of the chosen
        // athlete.
        if (c.otherGender)
            sheet.setAthleteID(fx.bob.id);
        ASSERT_TRUE(sheet.attach()) << c.change;
        ASSERT_EQ(store.db().results.size(), 1) << c.change;
        const SwimResult r = store.db().results.at(0);
        EXPECT_EQ(r.id, earlier.id) << c.change;
        EXPECT_EQ(r.eventID.has_value(), c.keepsEvent) << c.change;
        // The event number is cleared in each case, even when the link to the event is kept.
        EXPECT_EQ(r.eventNumber, 0) << c.change;
        EXPECT_EQ(r.meetID, c.otherMeet ? fx.dual.id : fx.cityOpen.id) << c.change;
        EXPECT_EQ(r.status, ResultStatus::dq) << c.change;
        EXPECT_EQ(r.place, 3) << c.change;
        EXPECT_EQ(r.points, 5) << c.change;
        EXPECT_EQ(r.heat, 2) << c.change;
        EXPECT_EQ(r.lane, 4) << c.change;
        // An update keeps the earlier age group of 11 to 12, whereas a new result gets the high
        // age of 109 seen in the first test.
        EXPECT_EQ(r.lowAge, 11) << c.change;
        EXPECT_EQ(r.highAge, 12) << c.change;
    }
}

TEST_F(StopwatchAttach, DeletedResultGivesANewOne)
{
    // A link to a result that is not in the database, as remains after the result was deleted.
    f.db.pastSwims[0].savedResultID = QUuid::createUuid();
    ToolsStore store(f.db);
    StopwatchAttachModel sheet(store, f.swim.id);
    sheet.loadFromSwim();
    sheet.chooseMeet(f.dual.id);
    ASSERT_TRUE(sheet.attach());
    ASSERT_EQ(store.db().results.size(), 1);
    // f.db still has the old link, because attach() changed the store's database and not the
    // fixture's.
    EXPECT_NE(store.db().results.at(0).id, *f.db.pastSwims[0].savedResultID);
    EXPECT_EQ(store.db().pastSwims[0].savedResultID, store.db().results.at(0).id);
}

TEST_F(StopwatchAttach, MissingChoicesOrRecordsDoNothing)
{
    ToolsStore store(f.db);
    StopwatchAttachModel sheet(store, f.swim.id);
    sheet.loadFromSwim();
    EXPECT_FALSE(sheet.attach()); // no meet
    sheet.chooseMeet(f.dual.id);
    sheet.setAthleteID(std::nullopt);
    EXPECT_FALSE(sheet.canAttach());
    EXPECT_EQ(sheet.athleteText(), "Athlete: none chosen");
    EXPECT_FALSE(sheet.attach());
    sheet.setAthleteID(QUuid::createUuid()); // chosen, then gone
    // canAttach() asks only whether an athlete is chosen. The record is looked up in attach(),
    // which then refuses, so callers must check its return value too.
    EXPECT_TRUE(sheet.canAttach());
    EXPECT_EQ(sheet.athleteText(), QStringLiteral("Athlete: \u2014"));
    EXPECT_FALSE(sheet.attach());
    sheet.setAthleteID(f.ann.id);
    TeamDatabase withoutMeet = f.db;
    // The sheet still has the Dual chosen, and this database no longer contains it.
    withoutMeet.meets = {f.cityOpen};
    store.setDatabaseForTest(withoutMeet);
    EXPECT_FALSE(sheet.attach());
    // The refused attempts left neither an undo step nor a message.
    EXPECT_TRUE(store.undoNames().isEmpty());
    EXPECT_FALSE(store.lastMessage());

    TeamDatabase withoutSwim = f.db;
    withoutSwim.pastSwims.clear();
    store.setDatabaseForTest(withoutSwim);
    EXPECT_EQ(sheet.summaryLine(), "");
    // Athlete and meet are still chosen, but without the swim there is nothing to attach.
    EXPECT_FALSE(sheet.canAttach());
}

TEST_F(StopwatchAttach, PickerRowsAndLoadingOnce)
{
    TeamDatabase empty;
    empty.pastSwims = {f.swim};
    ToolsStore bare(empty);
    StopwatchAttachModel none(bare, f.swim.id);
    ASSERT_EQ(none.meetRows().size(), 1);
    EXPECT_EQ(none.meetRows()[0].text, "Choose a meet…");
    // The placeholder is a row without an id, which sets it apart from a real meet.
    EXPECT_FALSE(none.meetRows()[0].id);

    f.db.pastSwims[0].stroke = Stroke::diving; // the record allows it
    f.db.pastSwims[0].course = Course::scm;
    ToolsStore store(f.db);
    StopwatchAttachModel sheet(store, f.swim.id);
    const QList<MeetPickerRow> meets = sheet.meetRows();
    ASSERT_EQ(meets.size(), 3);
    // The fixture stores the Dual first, so the order comes from the model.
    EXPECT_EQ(meets[1].text, "City Open (4/12/2025)");
    EXPECT_EQ(meets[2].text, "Dual (3/1/2025)");
    const QList<TeamPickerRow> teams = sheet.teamRows();
    EXPECT_EQ(teams[0].text, "All teams");
    // Teams are sorted as well: SWIM is stored before ABC.
    EXPECT_EQ(teams[1].text, "ABC");
    EXPECT_EQ(teams[2].text, "SWIM");

    sheet.loadFromSwim();
    EXPECT_EQ(sheet.stroke(), Stroke::diving);
    sheet.chooseMeet(f.cityOpen.id);
    // The meet's long course would apply only if the swim had no course.
    EXPECT_EQ(sheet.course(), Course::scm); // the swim's course is kept
    sheet.setDistance(50);
    sheet.loadFromSwim(); // a later showing keeps the coach's choices
    // The second load would otherwise have put the distance back to its value from before the
    // choice.
    EXPECT_EQ(sheet.distance(), 50);
    ASSERT_TRUE(sheet.attach());
    EXPECT_EQ(store.db().results.at(0).stroke, Stroke::diving);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Lee, Ann \u2014 50 Dive 1:01.23 at City Open"));
}

TEST_F(StopwatchAttach, DecimalCommaInSummaryAndMessage)
{
    useDecimalComma(true);
    f.db.pastSwims[0].finalTime = 61.24;
    ToolsStore store(f.db);
    StopwatchAttachModel sheet(store, f.swim.id);
    sheet.loadFromSwim();
    EXPECT_EQ(sheet.summaryLine(), QStringLiteral("Race 3 \u00B7 1:01,24 \u00B7 3 splits"));
    sheet.chooseMeet(f.cityOpen.id);
    ASSERT_TRUE(sheet.attach());
    // With no stroke or distance chosen, the sheet files its starting values, 100 Free. The comma
    // applies to the message as well as the summary.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Lee, Ann \u2014 100 Free 1:01,24 at City Open"));
}

} // namespace
} // namespace stopwatch_attach_test
} // namespace qvl
