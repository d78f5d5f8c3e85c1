// Pictures of the Results page keyed by event with placed swims, and of the
// add-a-swim sheet, in the light and the dark scheme (written under
// $QVL_SHOTS_DIR/results/ when that is set), each checked for what a person
// would see at once: nothing cut off, no text that does not fit, the
// scheme's colours.

#include "common/gui_test_support.h"
#include "results_fixture.h"
#include "ui/widget_test_support.h"

#include "app/appearance.h"
#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "views/common/per_meet_memory.h"
#include "views/results/event_results_pane.h"
#include "views/results/results_key_by_event.h"
#include "views/results/results_view.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

class ResultsShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        test::ResultsFixture f = test::makeResultsFixture();
        f.db.meets[0].name = QStringLiteral("Winter Championships & Time Trial");
        // An earlier meet where two of the girls swam faster.
        Meet past;
        past.name = QStringLiteral("Fall Classic");
        past.startDate = QDateTime(QDate(2025, 11, 8), QTime(9, 0));
        past.endDate = past.startDate;
        f.db.meets.append(past);
        for (const auto& [athlete, time] : {std::pair{0, 59.10}, std::pair{1, 58.42}}) {
            SwimResult r = test::resultsSwim(past, f.girls100Free, f.girls[athlete].id, time);
            r.eventID.reset();
            f.db.results.append(r);
        }
        Athlete extra = test::resultsAthlete("Okafor-Lindqvist", "Adaeze", Gender::female, 2010, f.rays);
        Athlete brennan = test::resultsAthlete("Brennan", "Kate", Gender::female, 2011, f.rays);
        f.db.athletes << extra << brennan;
        const auto swim = [&](const std::optional<QUuid>& athlete, double time) {
            SwimResult r = test::resultsSwim(f.meet, f.girls100Free, athlete, time);
            f.db.results.append(r);
            return r;
        };
        swim(f.girls[0].id, 60.41);
        swim(f.girls[1].id, 59.87);
        swim(f.girls[2].id, 61.02);
        swim(f.girls[3].id, 59.87);
        swim(extra.id, 0);
        f.db.results.back().isExhibition = true;
        swim(brennan.id, 62.5);
        f.db.results.back().status = ResultStatus::dq;
        store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; });
        meetID = f.meet.id;
        event = f.girls100Free;
        rememberEventID(f.girls100Free.id, QString::fromLatin1(kResultsEventPrefix), meetID, *defaults);
        nav.setMeetID(meetID);
    }

    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void shoot(const QPalette& palette, const QString& scheme)
    {
        QApplication::setPalette(palette);
        ResultsView page(store, nav, *dataWindow, nullptr, defaults.get());
        page.setPalette(palette);
        page.resize(1280, 640);
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(200);
        ResultsKeyByEvent* keying = page.keyByEvent();
        ASSERT_TRUE(keying);
        EventResultsPane* pane = keying->pane();
        ASSERT_TRUE(pane);
        pane->placeAndScoreButton()->click();
        keying->model().state().selection = {pane->swimRows()->rows()[0].id, pane->swimRows()->rows()[1].id};
        pane->refresh();
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("results/key-by-event-") + scheme, &palette);

        AddSwimSheet* sheet = pane->openAddSwimSheet();
        ASSERT_TRUE(sheet);
        sheet->setPalette(palette);
        test::settle(200);
        test::checkScreenshot(*sheet, QStringLiteral("results/add-swim-sheet-") + scheme, &palette);
        sheet->reject();
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    DatabaseStore store;
    NavigationState nav;
    QUuid meetID;
    MeetEvent event;
};

TEST_F(ResultsShots, KeyByEventAndTheAddSwimSheetInTheLightScheme)
{
    shoot(lightPalette(), QStringLiteral("light"));
}

TEST_F(ResultsShots, KeyByEventAndTheAddSwimSheetInTheDarkScheme)
{
    shoot(darkPalette(), QStringLiteral("dark"));
}

} // namespace
} // namespace qvl
