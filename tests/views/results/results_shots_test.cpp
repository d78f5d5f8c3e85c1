// Pictures of the Results page keyed by event with placed swims, of the
// add-a-swim sheet, of the result editor of a disqualified swim and of a
// relay, and of the browser, in the light and the dark scheme (written under
// $QVL_SHOTS_DIR/results/ when that is set), each checked for what a person
// would see at once: nothing cut off, no text that does not fit, the
// scheme's colours.

#include "common/gui_test_support.h"
#include "results_fixture.h"
#include "ui/widget_test_support.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/appearance.h"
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

// Puts one meet with a girls' 100 free, a disqualified swim and a relay into a real store, then
// drives one ResultsView through five pictures per scheme. SetUp's fixture is a local, so whatever
// shoot needs later (meetID, dqID, relayID, relayEvent) is copied into members before it goes.
class ResultsShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        test::ResultsFixture f = test::makeResultsFixture();
        // Qt reads a lone ampersand in many widget texts as a shortcut marker, so this name shows
        // in the pictures whether such a character survives.
        f.db.meets[0].name = QStringLiteral("Winter Championships & Time Trial");
        // An earlier meet where two of the girls swam faster.
        Meet past;
        past.name = QStringLiteral("Fall Classic");
        past.startDate = QDateTime(QDate(2025, 11, 8), QTime(9, 0));
        past.endDate = past.startDate;
        f.db.meets.append(past);
        for (const auto& [athlete, time] : {std::pair{0, 59.10}, std::pair{1, 58.42}}) {
            SwimResult r = test::resultsSwim(past, f.girls100Free, f.girls[athlete].id, time);
            // girls100Free is an event of f.meet, so a swim at the earlier meet must not carry its
            // ID.
            r.eventID.reset();
            f.db.results.append(r);
        }
        Athlete extra = test::resultsAthlete("Okafor-Lindqvist", "Adaeze", Gender::female, 2010, f.rays);
        Athlete brennan = test::resultsAthlete("Brennan", "Kate", Gender::female, 2011, f.rays);
        f.db.athletes << extra << brennan;
        // Appends a swim and leaves it last in the list; the lines that follow a call change it
        // through back(), so nothing else may be appended in between.
        const auto swim = [&](const std::optional<QUuid>& athlete, double time) {
            SwimResult r = test::resultsSwim(f.meet, f.girls100Free, athlete, time);
            f.db.results.append(r);
            return r;
        };
        swim(f.girls[0].id, 60.41);
        // Two girls share 59.87, the fastest time in the event, so placing meets a tie at the very
        // top.
        swim(f.girls[1].id, 59.87);
        swim(f.girls[2].id, 61.02);
        swim(f.girls[3].id, 59.87);
        swim(extra.id, 0);
        f.db.results.back().isExhibition = true;
        swim(brennan.id, 62.5);
        f.db.results.back().status = ResultStatus::dq;
        f.db.results.back().dqCode = QStringLiteral("4L");
        f.db.results.back().judgesDecision = QStringLiteral("Alternating kick on the last 25");
        // The last split is 62.51 against a time of 62.5, a hundredth apart, which is a pair that
        // splitsMismatchNotice reports.
        f.db.results.back().splits = {29.84, 62.51};
        // Read before the relay is appended, while back() is still the disqualified swim.
        dqID = f.db.results.back().id;
        SwimResult relay = test::resultsSwim(f.meet, f.girlsFreeRelay, std::nullopt, 110.12);
        relay.teamID = f.abc.id;
        relay.relayLetter = QStringLiteral("A");
        // Legs one and three are known by athlete ID, legs two and four by name only. The second
        // name has blanks around it and matches an inactive athlete added below; the ID list is
        // one entry shorter than the name list.
        relay.relayLegs = {f.girls[1].id, std::nullopt, f.girls[2].id};
        relay.relayLegNames = {QString(), QStringLiteral(" Mary Smith "), QString(), QStringLiteral("Guest Swimmer")};
        // Eight running sums for four legs, two to a leg; the last one equals the relay's time of
        // 110.12.
        relay.splits = {13.2, 27.41, 41.0, 55.3, 69.0, 83.1, 96.4, 110.12};
        f.db.results.append(relay);
        relayID = relay.id;
        relayEvent = f.girlsFreeRelay.id;
        Athlete mary = test::resultsAthlete("Smith", "Mary", Gender::female, 2010, f.rays);
        mary.isInactive = true;
        f.db.athletes << mary;
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
        meetID = f.meet.id;
        event = f.girls100Free;
        // Written before any page exists, so that the remembered event is already there when shoot
        // builds its ResultsView.
        rememberEventID(f.girls100Free.id, QString::fromLatin1(kResultsEventPrefix), meetID, *defaults);
        nav.setMeetID(meetID);
    }

    // The palette belongs to the whole application; left dark, it would colour every later test in
    // the same process.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void shoot(const QPalette& palette, const QString& scheme)
    {
        QApplication::setPalette(palette);
        ResultsView page(store, nav, *dataWindow, nullptr, defaults.get());
        page.setPalette(palette);
        page.resize(1280, 640);
        // A failed ASSERT returns from shoot alone, which is enough here because both tests end
        // with that call.
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(200);
        ResultsKeyByEvent* keying = page.keyByEvent();
        ASSERT_TRUE(keying);
        EventResultsPane* pane = keying->pane();
        ASSERT_TRUE(pane);
        // Placing sorts the rows again, so the two rows to select are picked by index only after
        // this click.
        pane->placeAndScoreButton()->click();
        keying->model().state().selection = {pane->swimRows()->rows()[0].id, pane->swimRows()->rows()[1].id};
        // The selection was written straight into the shared state, so the pane has to be told to
        // show it.
        pane->refresh();
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("results/key-by-event-") + scheme, &palette);

        AddSwimSheet* sheet = pane->openAddSwimSheet();
        ASSERT_TRUE(sheet);
        sheet->setPalette(palette);
        test::settle(200);
        test::checkScreenshot(*sheet, QStringLiteral("results/add-swim-sheet-") + scheme, &palette);
        sheet->reject();
        test::settle(100);

        keying->model().state().selection = {dqID};
        pane->refresh();
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("results/result-editor-dq-") + scheme, &palette);

        keying->chooseEvent(relayEvent);
        test::settle(200);
        // The pane is asked for again after the event changes instead of trusting the pointer
        // taken earlier.
        ASSERT_TRUE(keying->pane());
        keying->model().state().selection = {relayID};
        keying->pane()->refresh();
        test::settle(200);
        // The relay picture is taken at a height of 900 instead of 640; the browser picture goes
        // back to 640.
        page.resize(1280, 900);
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("results/relay-legs-") + scheme, &palette);

        page.setMode(ResultsMode::browse);
        test::settle(200);
        page.resize(1280, 640);
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("results/browser-") + scheme, &palette);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    // Must stand before store, which is a reference into it: members are built in the order of
    // declaration and destroyed in reverse. The same holds for defaults and dataWindow above.
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    QUuid meetID;
    MeetEvent event;
    QUuid dqID, relayID, relayEvent;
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
