/*
 * Checks the stopwatch's save form and its list of past swims through the page models, with no
 * widget shown. A test fills a TeamDatabase, hands it to a ToolsStore, builds a model on that
 * store and compares the database, undo names, messages and row texts after each action. Runs are
 * timed on a clock the test moves by hand, so the times are exact and no test waits. The watch
 * belongs to the fixture and outlives the page models built in a test, while the stores are made
 * in the test itself.
 */
#include "views/tools/stopwatch/past_swims_model.h"
#include "views/tools/stopwatch/stopwatch_page_model.h"

#include "common/qstring_printer.h"
#include "model/athlete.h"
#include "tools_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {
namespace stopwatch_swims_test {
namespace {

using test::ManualStopwatchClock;
using test::ToolsStore;

// The same moment at which ManualStopwatchClock starts its wall time, fixed in UTC.
const QDateTime kDay(QDate(2025, 3, 4), QTime(15, 0), Qt::UTC);

// Nothing is computed here: the caller has to pass a cumulative time that agrees with the laps, as
// in 25, then 25 + 26 = 51, then 51 + 1.34 = 52.34.
StopwatchSplit split(qint64 number, double lap, double cumulative)
{
    StopwatchSplit s;
    s.splitNumber = number;
    s.splitTime = lap;
    s.cumulativeTime = cumulative;
    return s;
}

// The final time follows from the race number, 30 + race, so race 4 reads 34.00 and swims with
// different numbers differ in time too. Athlete, stroke, distance, course and splits keep their
// defaults. The tests rely on each swim made here having an id of its own.
StopwatchSwim storedSwim(qint64 race, const QDateTime& date = kDay, const QString& label = {})
{
    StopwatchSwim s;
    s.raceNumber = race;
    s.date = date;
    s.label = label;
    s.finalTime = 30 + race;
    return s;
}

class StopwatchSwims : public test::ToolsTest {
protected:
    // Has to stay above the watch: members are built in the order they are declared, and the watch
    // is given this clock when it is built.
    ManualStopwatchClock clock;
    StopwatchModel watch{clock};

    // Runs the watch for `seconds` and stops it.
    void time(double seconds)
    {
        // The watch is shared by all runs of a test, so the previous run is cleared first;
        // otherwise its time could count towards this one.
        watch.reset();
        watch.start();
        clock.advance(seconds);
        watch.stop();
    }
};

TEST_F(StopwatchSwims, SavesNumberOneAboveTheHighestStored)
{
    const struct {
        std::vector<qint64> stored;
        // An empty list starts at 1, the gap in 1, 2, 5 is not filled, and 9, 3 gives 10 because
        // the highest number counts, not that of the last swim stored.
        qint64 saved;
    } cases[] = {{{}, 1}, {{1, 2, 5}, 6}, {{9, 3}, 10}};
    for (const auto& c : cases) {
        TeamDatabase db;
        for (const qint64 n : c.stored)
            db.pastSwims.append(storedSwim(n));
        ToolsStore store(db);
        StopwatchPageModel page(store, watch);
        watch.setRaceNumber(40); // the clock's number plays no part
        time(52.34);
        ASSERT_TRUE(page.saveSwim());
        EXPECT_EQ(store.db().pastSwims.last().raceNumber, c.saved);
        // Saving also moves the watch on to the number after the saved one: with 1, 2 and 5 stored
        // the swim gets 6 and the watch then shows 7.
        EXPECT_EQ(watch.raceNumber(), c.saved + 1);
    }
}

TEST_F(StopwatchSwims, SaveTakesTheFormAndSelectsTheNewSwim)
{
    Athlete ann;
    ann.lastName = "Lee";
    ann.firstName = "Ann";
    TeamDatabase db;
    db.athletes = {ann};
    ToolsStore store(db);
    StopwatchPageModel page(store, watch);
    // The blanks and the tab in front go, and so do the two blanks at the end, but trimming stops
    // at the line break, which leaves "heat 2" with its line break.
    page.setLabel(QStringLiteral(" \t heat 2\n  "));
    page.setAthleteID(ann.id);
    page.setStroke(Stroke::back);
    page.setDistance(200);
    page.setCourse(Course::lcm);

    EXPECT_FALSE(page.saveSwim()); // nothing timed yet
    EXPECT_TRUE(store.undoNames().isEmpty());

    watch.start();
    // The run is 20 + 32.344 = 52.344 seconds and is stored as 52.34, rounded to hundredths. Only
    // split() records a split; stopping adds none, hence the single split expected below.
    clock.advance(20);
    watch.split();
    clock.advance(32.344);
    watch.stop();
    ASSERT_TRUE(page.saveSwim());
    ASSERT_EQ(store.db().pastSwims.size(), 1);
    // A copy, because the later saves append to the list this swim is read from.
    const StopwatchSwim saved = store.db().pastSwims[0];
    EXPECT_EQ(saved.label, "heat 2\n"); // blanks and tabs only
    EXPECT_EQ(saved.athleteID, ann.id);
    EXPECT_EQ(saved.stroke, Stroke::back);
    EXPECT_EQ(saved.distance, 200);
    EXPECT_EQ(saved.course, Course::lcm);
    EXPECT_DOUBLE_EQ(saved.finalTime, 52.34);
    EXPECT_EQ(saved.splits.size(), 1u);
    // One entry for the save alone: filling in the form before it left no undo step.
    EXPECT_EQ(store.undoNames(), QStringList{"Save Stopwatch Swim"});
    EXPECT_EQ(page.pastSwims().selection(), QSet<QUuid>{saved.id});
    EXPECT_EQ(store.lastMessage()->title, "Swim saved");
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Race 1 \u2014 52.34"));
    // The form keeps its choices and the watch its time: a second press
    // saves the same run again under the next number.
    EXPECT_TRUE(page.saveEnabled());
    ASSERT_TRUE(page.saveSwim());
    EXPECT_EQ(store.db().pastSwims[1].raceNumber, 2);
    EXPECT_EQ(store.db().pastSwims[1].finalTime, saved.finalTime);
    EXPECT_EQ(store.db().pastSwims[1].date, saved.date);

    // A label of blanks only is stored empty; a run under half a hundredth
    // is "NT".
    page.setLabel("   ");
    time(0.004);
    ASSERT_TRUE(page.saveSwim());
    EXPECT_EQ(store.db().pastSwims.last().label, "");
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Race 3 \u2014 NT"));
    // With an empty label the title is the race number alone, without a separator after it.
    EXPECT_EQ(PastSwimsModel::rowTitle(store.db().pastSwims.last()), "Race 3");
}

TEST_F(StopwatchSwims, KeepSwimsToggleStoresWithoutAnUndoStep)
{
    ToolsStore store;
    StopwatchPageModel page(store, watch);
    EXPECT_FALSE(page.keepSwims());
    page.setKeepSwims(true);
    EXPECT_TRUE(page.keepSwims());
    EXPECT_EQ(store.db().preferences.stopwatchKeepSwims, true);
    EXPECT_TRUE(store.undoNames().isEmpty());
    // ToolsStore clears the dirty flag when it is built, so the flag seen here comes from the
    // toggle.
    EXPECT_TRUE(store.isDirty());
}

TEST_F(StopwatchSwims, RowsShowTheSwimsFacts)
{
    Athlete ann;
    ann.lastName = "Lee";
    ann.firstName = "Ann";
    StopwatchSwim full = storedSwim(3, kDay, "relay start");
    full.athleteID = ann.id;
    full.stroke = Stroke::free;
    full.distance = 100;
    full.course = Course::scy;
    full.splits = {split(1, 25, 25), split(2, 26, 51), split(3, 1.34, 52.34)};
    full.finalTime = 52.34;
    full.savedResultID = QUuid::createUuid(); // not looked up
    StopwatchSwim bare = storedSwim(4, kDay.addDays(1));
    bare.stroke = Stroke::fly; // no distance: no event part
    StopwatchSwim gone = storedSwim(5, kDay.addDays(-1));
    gone.athleteID = QUuid::createUuid();
    TeamDatabase db;
    db.athletes = {ann};
    // Stored as March 4, 5 and 3; the rows come newest first, so rows[0] is bare, rows[1] is full
    // and rows[2] is gone.
    db.pastSwims = {full, bare, gone};
    ToolsStore store(db);
    PastSwimsModel past(store);

    const QList<PastSwimRow> rows = past.rows();
    ASSERT_EQ(rows.size(), 3);
    // A swim without an athlete leaves that part out, whereas an athlete id that is not in the
    // database shows a dash, as in rows[2].
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("3/5/2025 \u00B7 0 splits"));
    EXPECT_FALSE(rows[0].attached);
    EXPECT_EQ(rows[1].title, QStringLiteral("Race 3 \u00B7 relay start"));
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("3/4/2025 \u00B7 Lee, Ann \u00B7 100 Free \u00B7 SCY \u00B7 3 splits"));
    EXPECT_EQ(rows[1].time, "52.34");
    // The saved result's id is enough to count as attached, though the database holds no such
    // result.
    EXPECT_TRUE(rows[1].attached);
    EXPECT_EQ(rows[2].subtitle, QStringLiteral("3/3/2025 \u00B7 \u2014 \u00B7 0 splits"));

    EXPECT_EQ(PastSwimsModel::detailLines(full),
              QStringList({"Split 1: 00:25.00   Cumulative: 00:25.00", "Split 2: 00:26.00   Cumulative: 00:51.00",
                           "Split 3: 00:01.34   Cumulative: 00:52.34", "Splits Added: 00:52.34",
                           "Final Time at Stop: 00:52.34"}));
    // No splits, no sum of them that would read as a split of zero.
    EXPECT_EQ(PastSwimsModel::detailLines(bare), QStringList({"Final Time at Stop: 00:34.00"}));

    // The detail shows only for exactly one selected swim that exists.
    past.setSelection({full.id});
    EXPECT_EQ(past.detailSwim()->id, full.id);
    past.setSelection({full.id, bare.id});
    EXPECT_FALSE(past.detailSwim());
    EXPECT_FALSE(past.canAttachSelected());
    past.setSelection({QUuid::createUuid()});
    EXPECT_FALSE(past.detailSwim());
    // Attaching needs just one selected id, even one without a stored swim, while detailSwim()
    // looks the swim up and finds none.
    EXPECT_TRUE(past.canAttachSelected());
}

TEST_F(StopwatchSwims, DecimalCommaOnScreen)
{
    // Written to the settings file the tests share; SetUp puts the point back before the next
    // test.
    useDecimalComma(true);
    StopwatchSwim s = storedSwim(6);
    s.finalTime = 52.34;
    s.splits = {split(1, 25.5, 25.5)};
    TeamDatabase db;
    db.pastSwims = {s};
    ToolsStore store(db);
    StopwatchPageModel page(store, watch);
    EXPECT_EQ(page.pastSwims().rows()[0].time, "52,34");
    EXPECT_EQ(PastSwimsModel::detailLines(s)[0], "Split 1: 00:25,50   Cumulative: 00:25,50");
    time(52.34);
    ASSERT_TRUE(page.saveSwim());
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Race 7 \u2014 52,34"));
}

TEST_F(StopwatchSwims, CopyListsEverySwimByRaceNumber)
{
    TeamDatabase db;
    // Stored as 3, 1, 2, while by date the order is 2, 3, 1 or, newest first, 1, 3, 2. Only
    // sorting by race number gives 1, 2, 3.
    db.pastSwims = {storedSwim(3, kDay), storedSwim(1, kDay.addSecs(60)), storedSwim(2, kDay.addSecs(-60))};
    ToolsStore store(db);
    PastSwimsModel past(store);
    past.setSelection({db.pastSwims[0].id}); // the selection plays no part
    past.copySwims();
    const QString text = QGuiApplication::clipboard()->text();
    const qsizetype one = text.indexOf("Race 1:");
    const qsizetype two = text.indexOf("Race 2:");
    const qsizetype three = text.indexOf("Race 3:");
    // indexOf gives -1 for a missing text, so the chain of comparisons also fails when a race is
    // absent. Position 0 for race 1 means that no heading comes before it.
    EXPECT_TRUE(one == 0 && one < two && two < three) << text.toStdString();
    EXPECT_EQ(store.lastMessage()->title, "Copied");
    EXPECT_EQ(store.lastMessage()->detail, "3 swims copied to the clipboard.");

    TeamDatabase one1;
    one1.pastSwims = {storedSwim(1)};
    ToolsStore single(one1);
    PastSwimsModel(single).copySwims();
    EXPECT_EQ(single.lastMessage()->detail, "1 swims copied to the clipboard.");
}

TEST_F(StopwatchSwims, DeleteAsksThenRemovesInOneStep)
{
    TeamDatabase db;
    db.pastSwims = {storedSwim(1), storedSwim(2), storedSwim(3)};
    db.pastSwims[0].savedResultID = QUuid::createUuid();
    const QUuid a = db.pastSwims[0].id, b = db.pastSwims[1].id, c = db.pastSwims[2].id;
    ToolsStore store(db);
    PastSwimsModel past(store);
    struct Asked {
        qint64 count;
        QString singular, detail;
    };
    std::vector<Asked> asked;
    bool answer = false;
    // The callback holds references to asked and answer, so the test can change the reply later
    // without setting a new callback.
    past.setConfirm([&](qint64 count, const QString& singular, const QString& detail) {
        asked.push_back({count, singular, detail});
        return answer;
    });
    past.setSelection({a, b, c});

    // A refusal returns false and leaves both the swims and the selection as they were.
    EXPECT_FALSE(past.deleteSwims({a, b}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].count, 2);
    EXPECT_EQ(asked[0].singular, "stopwatch swim");
    EXPECT_EQ(asked[0].detail, "The stopwatch swims are removed. A result already made from them is kept.");
    EXPECT_EQ(store.db().pastSwims.size(), 3);
    EXPECT_EQ(past.selection().size(), 3);

    answer = true;
    EXPECT_TRUE(past.deleteSwims({a, b}));
    EXPECT_EQ(store.undoNames(), QStringList{"Delete Stopwatch Swims"});
    ASSERT_EQ(store.db().pastSwims.size(), 1);
    // Deleted ids leave the selection; the remaining swim stays selected.
    EXPECT_EQ(past.selection(), QSet<QUuid>{c});
    store.undo();
    EXPECT_EQ(store.db().pastSwims, db.pastSwims); // savedResultID back too

    EXPECT_TRUE(past.deleteSwims({c}));
    EXPECT_EQ(asked.back().detail, "The stopwatch swim is removed. A result already made from it is kept.");
    EXPECT_EQ(store.undoNames().last(), "Delete Stopwatch Swim");

    asked.clear();
    // With nothing to delete the call returns false before the question is asked; the list was
    // cleared so that earlier questions do not count.
    EXPECT_FALSE(past.deleteSwims({}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(StopwatchSwims, AttachRequests)
{
    TeamDatabase db;
    // The second swim is a day newer and therefore comes first in the list, ahead of its place in
    // the database.
    db.pastSwims = {storedSwim(1, kDay), storedSwim(2, kDay.addDays(1))};
    ToolsStore store(db);
    PastSwimsModel past(store);
    QList<QUuid> opened;
    QObject::connect(&past, &PastSwimsModel::attachRequested, [&](const QUuid& id) { opened << id; });

    past.setSelection({db.pastSwims[0].id, db.pastSwims[1].id});
    past.attachSingleSelected(); // two selected: nothing
    EXPECT_TRUE(opened.isEmpty());
    // A double-click on both opens the first in list order (newest first).
    past.attachFirstSelected(past.selection());
    EXPECT_EQ(opened, QList<QUuid>{db.pastSwims[1].id});
    past.attachFirstSelected({});
    // An empty set sends no request, so the count stays at one.
    EXPECT_EQ(opened.size(), 1);
    past.setSelection({db.pastSwims[0].id});
    past.attachSingleSelected();
    EXPECT_EQ(opened.last(), db.pastSwims[0].id);
}

} // namespace
} // namespace stopwatch_swims_test
} // namespace qvl
