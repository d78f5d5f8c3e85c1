/*
 * Tests the results page's header counts, when its tools and content show, and its two actions,
 * recomputing ages and recalculating points. The action tests load a database into a store, run
 * the page on it and read the swims back by ID. Expected points come from hand arithmetic or from
 * the same conversion and scoring functions applied to known inputs. The two fixtures differ in
 * order: the age tests find the store loaded, while points tests fill f.db first and then load it
 * themselves.
 */
#include "results_fixture.h"

#include "analysis/nisca_table.h"
#include "analysis/power_points.h"
#include "model/course_conversion.h"
#include "model/database_index.h"
#include "store/database_store.h"
#include "views/results/results_page_model.h"

#include "common/store_busy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

// Takes course and gender directly instead of from a meet and event, so a swim can differ from the
// yards meet or from its athlete. It has no event ID or number.
SwimResult individualSwim(const QUuid& meetID, const std::optional<QUuid>& athlete, Gender gender, Stroke stroke,
                          qint64 distance, Course course, double time)
{
    SwimResult r;
    r.meetID = meetID;
    r.athleteID = athlete;
    r.gender = gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    r.points = -1; // so that a swim left alone is told from one scored 0
    return r;
}

double pointsOf(const DatabaseStore& store, const QUuid& id)
{
    for (const SwimResult& r : store.db().results) {
        if (r.id == id)
            return r.points;
    }
    ADD_FAILURE() << "no such swim";
    // NaN equals nothing, so the caller's equality check fails as well.
    return NAN;
}

TEST(ResultsHeader, CountsTheMeetsSwimsAndLifetimeBests)
{
    test::ResultsFixture f = test::makeResultsFixture();
    // Roe's 60.10 is her best; her slower 61.00 and a relay are not.
    f.db.results.append(test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 61.00));
    f.db.results.append(test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 60.10, Round::prelim));
    f.db.results.front().time = 0; // the boys' swim has no time yet
    const DatabaseIndex index(f.db);
    const ResultsCounts counts = resultsCounts(f.meet.id, index);
    // Three swims are the boys' one and Roe's two. One best, because Roe counts once with 60.10
    // and a time of 0 is no best.
    EXPECT_EQ(counts, (ResultsCounts{3, 1}));
    EXPECT_EQ(resultsCountsText(counts), QStringLiteral("3 swims · 1 lifetime bests"));
    EXPECT_EQ(resultsCountsText(resultsCounts(QUuid::createUuid(), index)),
              QStringLiteral("0 swims · 0 lifetime bests"));
}

TEST(ResultsHeader, ToolsNeedAChosenMeetAndTheContentAMeetThatExists)
{
    test::ResultsFixture f = test::makeResultsFixture();
    DatabaseStore store;
    test::loadInto(store, f.db);
    ResultsPageModel page(store);
    EXPECT_FALSE(page.showsTools());
    EXPECT_FALSE(page.showsMeet());

    page.setMeetID(f.meet.id);
    EXPECT_TRUE(page.showsTools());
    EXPECT_TRUE(page.showsMeet());
    EXPECT_EQ(page.counts().swims, 1);

    // A deleted meet keeps its caption (at zero) and Tools over the
    // placeholder.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Meet"), [](TeamDatabase& db) {
        db.meets.clear();
        db.results.clear();
    }));
    EXPECT_TRUE(page.showsTools());
    EXPECT_FALSE(page.showsMeet());
    EXPECT_EQ(resultsCountsText(page.counts()), QStringLiteral("0 swims · 0 lifetime bests"));
    EXPECT_EQ(resultsPlaceholderText().message,
              QStringLiteral("Pick a meet to key results, or import a Hy-Tek results file (.hy3/.cl2/.sd3/zip) under "
                             "Import."));
}

class ResultsAges : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = test::makeResultsFixture();
        // Roe was born 2011-06-01: 14 on the start date, 15 on an age-up
        // date of 2026-08-01.
        missing = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 60.0);
        kept = test::resultsSwim(f.meet, f.girls100Free, f.girls[1].id, 61.0);
        // Differs on purpose from the 15 that Doe's birth date gives, so overwriting it would
        // show.
        kept.ageAtMeet = 12;
        noBirth = test::resultsSwim(f.meet, f.boys100Result, f.boys[1].id, 55.0);
        noBirth.ageAtMeet = 9;
        // Index 5 is Tan, the athlete of noBirth, after four girls and Lind. The change is made to
        // the database's copy, which is the one loaded below.
        f.db.athletes[5].birthDate.reset();
        relay = test::resultsSwim(f.meet, f.girlsFreeRelay, std::nullopt, 110.0);
        f.db.results = {missing, kept, noBirth, relay};
        test::loadInto(store, f.db);
        page.setMeetID(f.meet.id);
    }

    // The members keep their values from before loading, so the current age has to be looked up in
    // the store by ID.
    qint64 ageOf(const SwimResult& swim) const
    {
        for (const SwimResult& r : store.db().results) {
            if (r.id == swim.id)
                return r.ageAtMeet;
        }
        // Differs from 0, which stands for a swim without an age, so a vanished swim cannot pass
        // for one.
        return -1;
    }

    test::ResultsFixture f;
    SwimResult missing, kept, noBirth, relay;
    DatabaseStore store;
    // Declared after store, which it is built on.
    ResultsPageModel page{store};
};

TEST_F(ResultsAges, FillingMissingAgesKeepsTheSetOnesAndRecomputingRewritesThem)
{
    // With true, swims that already have an age are skipped; with false they are computed again,
    // provided the athlete has a birth date.
    page.recomputeAges(true);
    EXPECT_EQ(ageOf(missing), 14);
    EXPECT_EQ(ageOf(kept), 12);
    EXPECT_EQ(ageOf(noBirth), 9) << "no birth date: untouched";
    EXPECT_EQ(ageOf(relay), 0) << "relays carry no athlete";
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Recompute Ages"));

    page.recomputeAges(false);
    EXPECT_EQ(ageOf(kept), 15); // Doe, born 2010-06-01
    EXPECT_EQ(ageOf(noBirth), 9);

    // Each recompute is one step for all its swims. Two undos take Doe from 15 back to 12 and Roe
    // from 14 to 0.
    store.undo();
    store.undo();
    EXPECT_EQ(ageOf(missing), 0);
    EXPECT_EQ(ageOf(kept), 12);
}

TEST_F(ResultsAges, TheAgeUpDateWinsOverTheStartDate)
{
    // Edits the meet in the store, not f.meet; the page finds it by ID when it recomputes.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Meet"), [](TeamDatabase& db) {
        db.meets[0].ageUpDate = QDateTime(QDate(2026, 8, 1), QTime(12, 0));
    }));
    page.recomputeAges(false);
    EXPECT_EQ(ageOf(missing), 15);
}

TEST(ResultsAgesWithoutMeet, NothingHappensWithoutAChosenMeet)
{
    DatabaseStore store;
    ResultsPageModel page(store);
    page.recomputeAges(false);
    page.recalculatePoints();
    // Neither an undo step nor a message: without a meet both actions end before they touch the
    // store.
    EXPECT_FALSE(store.undoActionName());
    EXPECT_FALSE(store.lastMessage());
}

class ResultsPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = test::makeResultsFixture();
        f.db.results.clear();
        // The preference picks the scoring table. It is part of the database, so a test wanting
        // another table must set it before run().
        f.db.preferences.powerPointsTable = PowerPointsTable::fina;
    }

    // Loads f.db and recalculates, so changes to f.db made afterwards have no effect. Loading
    // leaves no undo step, which makes the recalculation the first one.
    void run()
    {
        test::loadInto(store, f.db);
        ResultsPageModel page(store, f.meet.id);
        page.recalculatePoints();
    }

    test::ResultsFixture f;
    DatabaseStore store;
};

TEST_F(ResultsPoints, WorldAquaticsPointsOfMetresAndConvertedYardsSwims)
{
    const QUuid lind = f.boys[0].id;
    // 46.40 ÷ 58.00 = 0.8, cubed 0.512.
    const SwimResult lcm = individualSwim(f.meet.id, lind, Gender::male, Stroke::free, 100, Course::lcm, 58.00);
    // 500 yards is scored against the 400 metre base time, while 200 yards of fly keeps its 200.
    const SwimResult y500 = individualSwim(f.meet.id, lind, Gender::male, Stroke::free, 500, Course::scy, 290.0);
    const SwimResult y200fly = individualSwim(f.meet.id, lind, Gender::male, Stroke::fly, 200, Course::scy, 115.0);
    // The swim says female, its athlete is male.
    const SwimResult wrongGender = individualSwim(f.meet.id, lind, Gender::female, Stroke::free, 100, Course::lcm, 58.00);
    f.db.results = {lcm, y500, y200fly, wrongGender};
    run();

    EXPECT_EQ(pointsOf(store, lcm.id), 512);
    EXPECT_EQ(pointsOf(store, wrongGender.id), 512);
    // Repeats the scoring by hand: the yards time is converted to short course metres, then 1000
    // times the cube of base over time is rounded. The conversion is given the distance in yards,
    // the base time the one in metres.
    const auto expected = [&](Stroke stroke, qint64 yards, qint64 metres, double time) {
        const double converted =
            convertSwimTime(time, Course::scy, Course::scm, stroke, yards, false, Gender::male, f.db.preferences).time;
        const double base = *worldAquaticsBaseTime(stroke, metres, false, Course::scm, Gender::male);
        return std::round(1000 * std::pow(base / converted, 3));
    };
    EXPECT_EQ(pointsOf(store, y500.id), expected(Stroke::free, 500, 400, 290.0));
    // Rules out that both sides agree merely because both are 0.
    EXPECT_GT(pointsOf(store, y500.id), 0);
    EXPECT_EQ(pointsOf(store, y200fly.id), expected(Stroke::fly, 200, 200, 115.0));
    EXPECT_GT(pointsOf(store, y200fly.id), 0);

    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Points recalculated"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("FINA / World Aquatics Points"));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Recalculate Points"));
    // A single undo returns the swims to -1, so the whole recalculation is one step.
    store.undo();
    EXPECT_EQ(pointsOf(store, lcm.id), -1);
    EXPECT_EQ(pointsOf(store, y500.id), -1);
}

TEST_F(ResultsPoints, SwimsThatDoNotTakePartKeepTheirPoints)
{
    const QUuid lind = f.boys[0].id;
    SwimResult relay = individualSwim(f.meet.id, std::nullopt, Gender::male, Stroke::free, 400, Course::lcm, 200.0);
    // Set by hand, as individualSwim() leaves the swim an individual one.
    relay.isRelay = true;
    SwimResult dq = individualSwim(f.meet.id, lind, Gender::male, Stroke::free, 100, Course::lcm, 58.0);
    dq.status = ResultStatus::dq;
    const SwimResult noTime = individualSwim(f.meet.id, lind, Gender::male, Stroke::free, 100, Course::lcm, 0);
    const SwimResult otherMeet = individualSwim(QUuid::createUuid(), lind, Gender::male, Stroke::free, 100,
                                                Course::lcm, 58.0);
    // No base time (a 25) scores 0 rather than keeping its points.
    const SwimResult noBase = individualSwim(f.meet.id, lind, Gender::male, Stroke::free, 25, Course::lcm, 12.0);
    f.db.results = {relay, dq, noTime, otherMeet, noBase};
    run();
    // -1 is the value they were built with, so any scoring, even to 0, would show.
    for (const SwimResult& r : {relay, dq, noTime, otherMeet})
        EXPECT_EQ(pointsOf(store, r.id), -1);
    EXPECT_EQ(pointsOf(store, noBase.id), 0);
    EXPECT_TRUE(store.lastMessage()) << "posted whether or not anything changed";
}

TEST_F(ResultsPoints, AmbrelPointsTakeTheAthletesAgeWhenTheSwimHasNone)
{
    f.db.preferences.powerPointsTable = PowerPointsTable::ambrel;
    // Kim turns 14 in June 2026 and is 13 at the meet. The expected 14 therefore comes from the
    // stored age, not from her birth date.
    const Athlete& kim = f.girls[2]; // stored age 14
    SwimResult swim = individualSwim(f.meet.id, kim.id, Gender::female, Stroke::free, 100, Course::scy, 62.0);
    SwimResult aged = swim;
    // The copy shares the first swim's ID. Without a new one, pointsOf() would find the first swim
    // for both.
    aged.id = QUuid::createUuid();
    aged.ageAtMeet = 10;
    f.db.results = {swim, aged};
    run();
    EXPECT_EQ(pointsOf(store, swim.id), ambrelPoints(62.0, Course::scy, Gender::female, Stroke::free, 100, false, 14));
    EXPECT_EQ(pointsOf(store, aged.id), ambrelPoints(62.0, Course::scy, Gender::female, Stroke::free, 100, false, 10));
    // Makes sure that ages 14 and 10 score differently, or the two checks above could not tell
    // which age was used.
    EXPECT_NE(pointsOf(store, swim.id), pointsOf(store, aged.id));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Ambrel Points"));
}

TEST_F(ResultsPoints, NiscaConvertsMetresToYardsAndKeepsTheDistanceAsSwum)
{
    f.db.preferences.powerPointsTable = PowerPointsTable::nisca;
    const double raw = 260.0;
    const double yards = convertSwimTime(raw, Course::lcm, Course::scy, Stroke::free, 400, false, Gender::male,
                                         f.db.preferences)
                             .time;
    // The times must lie apart for a cut to fit between them; otherwise the test would prove
    // nothing.
    ASSERT_GT(std::abs(yards - raw), 1.0);
    // Between the two times lies the 900 cut: the time looked up decides
    // whether it is reached. A 500 row would give 700 if the distance were
    // mapped.
    const double cut = (raw + yards) / 2;
    // Leaves open which way the conversion goes. If it gave 240, the cut would be 250 and earn
    // 900, where the raw 260 earns 100. If it gave 300, the cut would be 280 and earn 100, where
    // the raw time earns 900.
    const bool fasterConverted = yards < raw;
    // The rows hold gender, event, points and time. 100000 seconds is slower than any time here,
    // so those rows are always reached. arg() prints six significant digits, which is fine enough
    // because the cut lies at least half a second from either time.
    const QString csv =
        QStringLiteral("M,400 Free,900,%1\nM,400 Free,100,100000\nM,500 Free,700,100000\n").arg(cut);
    // The table is shared by the whole process, so the rows must be in place before run() and
    // removed after it.
    NISCATable::shared().install(parseNISCACSV(csv).rows, false);
    // Mixed (unknown athlete) looks up the boys' table.
    const SwimResult swim = individualSwim(f.meet.id, std::nullopt, Gender::mixed, Stroke::free, 400, Course::lcm, raw);
    f.db.results = {swim};
    run();
    // Empties the shared table so that other tests do not see these rows. The check below is
    // unaffected, as the points are already stored in the swim.
    NISCATable::shared().install({}, false);
    EXPECT_EQ(pointsOf(store, swim.id), fasterConverted ? 900 : 100);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("NISCA Power Points"));
}

// A recalculation refused while another database opens reports nothing of
// its own over the store's refusal.
TEST_F(ResultsPoints, RecalculatingWhileAnotherDatabaseOpensChangesNothingAndClaimsNothing)
{
    // Loads and builds the page by hand instead of through run(), because the recalculation has to
    // happen inside the callback, while the other database is opening.
    test::loadInto(store, f.db);
    ResultsPageModel page(store, f.meet.id);
    const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, [&] { page.recalculatePoints(); });
    EXPECT_TRUE(seen.ranWhileOpening);
    EXPECT_TRUE(seen.changedNothing());
    EXPECT_TRUE(seen.refusalShown());
}

} // namespace
} // namespace qvl
