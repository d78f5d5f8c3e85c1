// Pictures of the coach tool pages at the page size of the smallest main
// window, in the light and the dark scheme and at zoom 1.5 (written under
// $QVL_SHOTS_DIR/tools/ when that is set), each checked for what a person
// would see at once: nothing cut off, no text that does not fit, the
// scheme's colours.

#include "common/gui_test_support.h"
#include "tools_fixture.h"
#include "ui/widget_test_support.h"

#include "model/athlete.h"
#include "model/meet.h"
#include "model/swim_result.h"
#include "ui/appearance.h"
#include "views/tools/converter/course_converter_view.h"
#include "views/tools/leave_times/leave_time_generator_view.h"
#include "views/tools/ncaa/ncaa_standards_view.h"
#include "views/tools/race_pace/race_pace_view.h"
#include "views/tools/stopwatch/stopwatch_attach_sheet.h"
#include "views/tools/stopwatch/stopwatch_clock_panel.h"
#include "views/tools/stopwatch/stopwatch_view.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>

namespace qvl {
namespace tools_shots_test {
namespace {

using test::ManualStopwatchClock;
using test::ToolsStore;

// The page area of the smallest main window (1080 × 700 less the sidebar
// and the toolbar).
const QSize kPageSize(840, 620);

// One team with two athletes: Ann has the past swims and Ben the only result, so the stopwatch
// pages and the standards page each have something to show. Ids are made anew on every call, so
// callers take them from the store they filled and never from a second sample.
TeamDatabase sampleDatabase()
{
    TeamDatabase db;
    Team team;
    team.code = "SWIM";
    team.name = "City Swim Club";
    Athlete ann;
    ann.lastName = "Lee";
    ann.firstName = "Ann";
    ann.gender = Gender::female;
    ann.teamID = team.id;
    Athlete ben;
    ben.lastName = "Cole";
    ben.firstName = "Ben";
    ben.teamID = team.id;
    Meet meet;
    meet.name = "City Open";
    meet.startDate = QDateTime(QDate(2025, 4, 12), QTime(9, 0));
    // The lists take copies that keep their ids, which is why the local ann, ben, team and meet
    // can still be used below to link swims and the result.
    db.teams = {team};
    db.athletes = {ann, ben};
    db.meets = {meet};
    const auto swim = [&](qint64 race, double time, int splits, bool attached) {
        StopwatchSwim s;
        s.raceNumber = race;
        // The race number doubles as the minute, so race 2 is at 10:02 and a higher number is also
        // the newer swim.
        s.date = QDateTime(QDate(2025, 3, 4), QTime(10, int(race)));
        s.finalTime = time;
        s.athleteID = ann.id;
        s.stroke = Stroke::free;
        s.distance = 100;
        s.course = Course::scy;
        for (int i = 1; i <= splits; ++i) {
            StopwatchSplit sp;
            sp.splitNumber = i;
            sp.splitTime = time / splits;
            // Taken from the whole time instead of adding up laps, so rounding does not build up:
            // 61.24 in 4 splits gives 15.31, 30.62, 45.93 and 61.24. With 0 splits the loop does
            // not run and nothing is divided by zero.
            sp.cumulativeTime = time * i / splits;
            s.splits.push_back(sp);
        }
        if (attached)
            s.savedResultID = QUuid::createUuid();
        return s;
    };
    // One attached swim with splits, one with splits still to be attached, and one without splits.
    db.pastSwims = {swim(1, 61.24, 4, true), swim(2, 59.87, 2, false), swim(3, 30.02, 0, false)};
    SwimResult r;
    r.meetID = meet.id;
    r.athleteID = ben.id;
    r.teamID = team.id;
    r.stroke = Stroke::free;
    r.distance = 50;
    r.course = Course::scy;
    r.time = 19.80;
    db.results = {r};
    return db;
}

class ToolsShots : public test::ToolsTest {
protected:
    // The palette belongs to the whole application, so a dark test would otherwise pass its
    // colours on to the tests that run after it.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void show(QWidget& page, const QPalette& palette)
    {
        QApplication::setPalette(palette);
        page.setPalette(palette);
        page.resize(kPageSize);
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes
        // on to its next statement.
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(150);
    }

    void shootStopwatch(const QPalette& palette, const QString& scheme, double zoom)
    {
        // Set before any page is built, so that widgets already find the scheme's colours while
        // they are being constructed.
        QApplication::setPalette(palette);
        // Store, clock and watch are declared before the pages that use them and are therefore
        // destroyed after them.
        ToolsStore store(sampleDatabase());
        ManualStopwatchClock clock;
        StopwatchModel watch(clock);
        // Keeps the enlarged pictures apart from the normal ones of the same scheme: "light" at
        // zoom 1.0, "light-zoom" at 1.5.
        const QString suffix = scheme + (zoom > 1 ? QStringLiteral("-zoom") : QString());
        {
            // The idle page has a block of its own, so it is gone before a second page is built on
            // the same store and watch.
            StopwatchView page(store, watch, zoom);
            show(page, palette);
            test::checkScreenshot(page, QStringLiteral("tools/stopwatch-idle-") + suffix, &palette);
        }
        StopwatchView page(store, watch, zoom);
        show(page, palette);
        watch.start();
        for (int i = 0; i < 3; ++i) {
            // Splits fall at 14.37, 28.74 and 43.11 seconds, and the 3.1 seconds after them bring
            // the running time to 46.21.
            clock.advance(14.37);
            watch.split();
        }
        clock.advance(3.1);
        // Moving the manual clock tells nobody, so the watch is asked to read it again before the
        // picture is taken.
        watch.refreshElapsed();
        page.clockPanel()->setFocus();
        test::settle(100);
        test::checkScreenshot(page, QStringLiteral("tools/stopwatch-running-") + suffix, &palette);
        watch.stop();
        // Race 1 has four splits, the most in the sample, and so gives the longest detail: four
        // split lines, their sum and the final time.
        page.model().pastSwims().setSelection({store.db().pastSwims[0].id});
        // The detail lines are new labels, sized by the layout that runs
        // after them.
        test::waitForLayouts();
        test::checkScreenshot(page, QStringLiteral("tools/stopwatch-stopped-") + suffix, &palette);

        // The page is the sheet's parent, and a Qt parent deletes the children it still has.
        // Declared after the page, the sheet is destroyed first and removes itself from the page
        // in time.
        StopwatchAttachSheet sheet(store, store.db().pastSwims[0].id, zoom, &page);
        // The sheet does not go through show(), which would resize it to the page size, so its
        // palette is set here.
        sheet.setPalette(palette);
        sheet.show();
        test::settle(150);
        test::checkScreenshot(sheet, QStringLiteral("tools/stopwatch-attach-") + suffix, &palette);
        watch.reset();
    }

    // Each page lives in its own block and is destroyed before the next one is shown. Only the
    // standards and converter pages read the store; the other two are built from the zoom alone.
    void shootOthers(const QPalette& palette, const QString& scheme, double zoom)
    {
        QApplication::setPalette(palette);
        const QString suffix = scheme + (zoom > 1 ? QStringLiteral("-zoom") : QString());
        ToolsStore store(sampleDatabase());
        {
            SavedLeaveTimePractices saved;
            saved[QStringLiteral("Tuesday")] = {QStringLiteral("1. 00:00"), QStringLiteral("2. 01:30")};
            // Stored before the page is built, so that the practice can be loaded by its name
            // below.
            storeSavedLeaveTimePractices(saved);
            LeaveTimeGeneratorView page(zoom);
            show(page, palette);
            LeaveTimeGeneratorModel& m = page.model();
            m.loadSavedPractice(QStringLiteral("Tuesday"));
            m.setShowHeaders(true);
            m.editStartText(QStringLiteral("300"));
            m.editIntervalText(QStringLiteral("130"));
            m.setRepeats(4);
            m.setSetLabel(QStringLiteral("Main"));
            // Comes after the start, interval, repeats and label, which describe the set being
            // added.
            m.addSet();
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/leave-times-") + suffix, &palette);
        }
        {
            RacePaceCalculatorView page(zoom);
            show(page, palette);
            RacePaceModel& m = page.model();
            // 117 seconds is 1:57.00, which over 200 averages 29.25 for each 50.
            m.setGoal(117);
            m.setDistance(200);
            m.setStrategy(RacePaceStrategy::negative);
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/race-pace-splits-") + suffix, &palette);
            // The same page and model go through all three modes, so each picture starts from what
            // the one before it left set.
            m.setMode(RacePaceMode::splitToFinal);
            m.setSplitTime(29.5);
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/race-pace-final-") + suffix, &palette);
            m.setMode(RacePaceMode::requiredPace);
            m.setCourse(Course::lcm);
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/race-pace-required-") + suffix, &palette);
        }
        {
            NCAAStandardsView page(store, zoom);
            show(page, palette);
            NCAAStandardsModel& m = page.model();
            m.setDivision(NCAADivision::d2);
            m.setCourse(Course::scm);
            // The id has to come from this very store, since another sample database would have a
            // different one.
            m.setTeamID(store.db().teams[0].id);
            // The sample's only result was swum in yards (scy) while the page is set to scm, so it
            // does not match the chosen course directly.
            m.setIncludeConverted(true);
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/ncaa-d2-scm-") + suffix, &palette);
        }
        {
            CourseConverterToolView page(store, zoom);
            show(page, palette);
            CourseConverterModel& m = page.model();
            m.setTime(52.34);
            m.setFrom(Course::lcm);
            m.setTo(Course::scy);
            // Three forms of line: a bare time, and an event with its time followed by L or by Y.
            // The text must be set before convertBatch() is called.
            m.setBatchText(QStringLiteral("52.34\n100 Back 1:01.20 L\n500 Free 4:40.00 Y"));
            m.convertBatch();
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/converter-database-") + suffix, &palette);
            m.setMethod(ConverterMethod::coachFactors);
            // From is still lcm, so this picture has the same course on both sides.
            m.setTo(Course::lcm);
            m.setDistance(400);
            test::settle(100);
            test::checkScreenshot(page, QStringLiteral("tools/converter-altitude-") + suffix, &palette);
        }
    }
};

// The dark scheme is drawn at normal size only; the enlarged pictures use the light one.
TEST_F(ToolsShots, StopwatchLight) { shootStopwatch(lightPalette(), QStringLiteral("light"), 1.0); }
TEST_F(ToolsShots, StopwatchDark) { shootStopwatch(darkPalette(), QStringLiteral("dark"), 1.0); }
TEST_F(ToolsShots, StopwatchZoomed) { shootStopwatch(lightPalette(), QStringLiteral("light"), 1.5); }
TEST_F(ToolsShots, OtherPagesLight) { shootOthers(lightPalette(), QStringLiteral("light"), 1.0); }
TEST_F(ToolsShots, OtherPagesDark) { shootOthers(darkPalette(), QStringLiteral("dark"), 1.0); }
TEST_F(ToolsShots, OtherPagesZoomed) { shootOthers(lightPalette(), QStringLiteral("light"), 1.5); }

} // namespace
} // namespace tools_shots_test
} // namespace qvl
