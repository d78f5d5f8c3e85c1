// The Scoring page's widgets over a real store: which pane shows, the score
// button turning the prompt into the scored pane, the print buttons only
// with a printer hook, the grid's zoomed widths; and pictures of the scored
// tri meet and of the prompt in both schemes at zoom 1.25 (written under
// $QVL_SHOTS_DIR/scoring/ when that is set).

#include "common/gui_test_support.h"
#include "scoring_fixture.h"
#include "ui/widget_test_support.h"

#include "ui/appearance.h"
#include "ui/empty_state.h"
#include "ui/stat_tile.h"
#include "ui/zoom_environment.h"
#include "views/scoring/score_grid.h"
#include "views/scoring/scoring_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Unlike the page model's fixture this one leaves the meet unchosen, so each test decides whether
// the view is built before or after the choice.
class ScoringViewTest : public test::ScoringFixture {
protected:
    void SetUp() override
    {
        ScoringFixture::SetUp();
        load();
    }

    // Puts back the two pieces of application-wide state that tests here change. The hooks matter
    // most, since they capture locals of the finished test by reference.
    void TearDown() override
    {
        setScoreReportHooks({});
        QApplication::setPalette(lightPalette());
    }

    // Builds a view over the current store, nav and hooks. Callers set the hooks first when they
    // want print buttons, and set the database and meet either before or after.
    std::unique_ptr<MeetScoringView> makeView(double zoom = 1.0)
    {
        auto view = std::make_unique<MeetScoringView>(store, nav, *dataWindow, *defaults);
        if (zoom != 1.0) {
            // The zoom is stored on the view and then announced, so that widgets already built
            // take up the new scale.
            ZoomEnvironment::setZoom(view.get(), zoom);
            ZoomEnvironment::notifyChanged(view.get());
        }
        // Lets the event loop run, so updates queued while building are done before a test looks
        // at the widgets.
        test::processFor(50);
        return view;
    }

    // The order matters: settings first, then places, then points, because rescoring works from
    // both of the others. No undo step is left behind.
    void scoreAndPlace()
    {
        EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) {
            d.meets[0].scoring = MeetScoringSettings{};
            MeetScoringEngine::assignPlaces(d.meets[0].id, std::nullopt, d);
            MeetScoringEngine::rescoreMeet(d.meets[0].id, d);
        }));
    }
};

TEST_F(ScoringViewTest, PromptTurnsIntoTheScoredPaneAfterScoring)
{
    auto view = makeView();
    // With no meet chosen the content widget is itself the empty state, and no grid exists.
    EXPECT_NE(qobject_cast<EmptyState*>(view->content()), nullptr);
    EXPECT_EQ(view->grid(), nullptr);

    nav.setMeetID(meet.id);
    test::processFor(50);
    // Buttons are looked up by object name after each change instead of being kept, since the pane
    // that held them may have been replaced.
    QPushButton* score = view->button(QStringLiteral("scoreMeetButton"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->text(), QStringLiteral("Score with NFHS Dual Meet"));
    // The view is never shown in this test, so isVisible() would be false throughout;
    // isVisibleTo() asks whether the label would appear if the view did.
    EXPECT_FALSE(view->formatLabel()->isVisibleTo(view.get()));

    score->click();
    test::processFor(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Score Meet"));
    ASSERT_NE(view->button(QStringLiteral("assignPlacesButton")), nullptr);
    EXPECT_TRUE(view->button(QStringLiteral("recalculatePointsButton"))->isEnabled());
    EXPECT_EQ(view->formatLabel()->text(), QStringLiteral("NFHS Dual Meet"));
    EXPECT_TRUE(view->formatLabel()->isVisibleTo(view.get()));

    view->button(QStringLiteral("assignPlacesButton"))->click();
    test::processFor(50);
    // Twelve places change as in the model test, but the meet is scored by now, so the message has
    // the recalculation ending.
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("12 places changed; points recalculated."));
    // One tile for each team of the tri meet.
    EXPECT_EQ(view->content()->findChildren<StatTile*>().size(), 3);

    // The first undo takes back the places, the second the scoring, and only then may the prompt
    // return.
    store.undo();
    store.undo();
    test::processFor(50);
    EXPECT_NE(view->button(QStringLiteral("scoreMeetButton")), nullptr);
}

TEST_F(ScoringViewTest, ImportedPointsShowTheNoteAndNoRecalculation)
{
    // Points without settings are enough for the scored pane, but leave nothing to recalculate
    // from, so the button is there and disabled.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) { d.results[0].points = 5; }));
    nav.setMeetID(meet.id);
    auto view = makeView();
    ASSERT_NE(view->button(QStringLiteral("recalculatePointsButton")), nullptr);
    EXPECT_FALSE(view->button(QStringLiteral("recalculatePointsButton"))->isEnabled());
    EXPECT_NE(view->content()->findChild<QWidget*>(QStringLiteral("scoringNote")), nullptr);
}

TEST_F(ScoringViewTest, NoResultsYetInPlaceOfTilesAndGrid)
{
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) {
        // The settings keep the page in the scored pane although the results are cleared in the
        // same change.
        d.meets[0].scoring = MeetScoringSettings{};
        d.results.clear();
    }));
    nav.setMeetID(meet.id);
    auto view = makeView();
    EXPECT_EQ(view->grid(), nullptr);
    EXPECT_TRUE(view->content()->findChildren<StatTile*>().isEmpty());
    // Here the empty state sits inside the scored pane's content, whereas with no meet chosen it
    // is the content itself.
    EXPECT_NE(view->content()->findChild<EmptyState*>(), nullptr);
}

TEST_F(ScoringViewTest, PrintButtonsOnlyWithAPrinterAndOneRequestPerPress)
{
    scoreAndPlace();
    nav.setMeetID(meet.id);
    {
        // The inner scope destroys this view before the hook is set, so the buttons found later
        // belong to a view built with a printer.
        auto view = makeView();
        EXPECT_EQ(view->button(QStringLiteral("printTeamScoresButton")), nullptr);
        EXPECT_EQ(view->button(QStringLiteral("printRunningScoreButton")), nullptr);
    }
    std::vector<ScoreReport> printed;
    // The vector is captured by reference; TearDown removes the hook before another test can press
    // a button.
    setScoreReportHooks({[&](const ScorePrintRequest& request) { printed.push_back(request.report); }});
    auto view = makeView();
    ASSERT_NE(view->button(QStringLiteral("printTeamScoresButton")), nullptr);
    // The running score is pressed first and the team scores twice, so swapped buttons, merged
    // presses and a wrong order would each show in the list.
    view->button(QStringLiteral("printRunningScoreButton"))->click();
    view->button(QStringLiteral("printTeamScoresButton"))->click();
    view->button(QStringLiteral("printTeamScoresButton"))->click();
    EXPECT_EQ(printed,
              (std::vector<ScoreReport>{ScoreReport::runningScore, ScoreReport::teamScores, ScoreReport::teamScores}));
}

// The start-up printer builds the pressed button's report from the page's
// request and opens it once.
TEST_F(ScoringViewTest, PrintButtonsOpenTheirReports)
{
    scoreAndPlace();
    nav.setMeetID(meet.id);
    std::vector<std::pair<QString, bool>> opened; // title, landscape
    QStringList databaseNames;
    // Wraps the opener below in hooks that build the report, so a click runs the whole path from
    // button to finished report and stops short of a window.
    setScoreReportHooks(scoreReportPrinter([&](const HTMLReport& report, const TeamDatabase& db) {
        opened.emplace_back(report.title, report.landscape);
        databaseNames << db.name;
        EXPECT_EQ(report.subtitle, meet.name);
        // Checked inside the opener, so it applies to both reports.
        EXPECT_FALSE(report.csvSections.empty()) << report.title.toStdString();
    }));
    auto view = makeView();
    view->button(QStringLiteral("printTeamScoresButton"))->click();
    ASSERT_EQ(opened.size(), 1u);
    // The flag is the page orientation: team scores print upright, the running score below in
    // landscape.
    EXPECT_EQ(opened[0], std::make_pair(QStringLiteral("Team Scores"), false));
    view->button(QStringLiteral("printRunningScoreButton"))->click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], std::make_pair(QStringLiteral("Running Score by Event"), true));
    // Expects two entries with the same name, one per opened report, which shows that the store's
    // database reached the printer each time.
    EXPECT_EQ(databaseNames, QStringList(2, store.db().name));
}

TEST_F(ScoringViewTest, GridColumnsScaleWithTheZoom)
{
    scoreAndPlace();
    nav.setMeetID(meet.id);
    auto view = makeView(1.25);
    ScoreGrid* grid = view->grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->columnCount(), 6);
    // Widths at zoom 1.25. They fit 260, 220, 70 and three times 110 at zoom 1: 70 × 1.25 is 87.5,
    // rounded to 88. The tolerance of one pixel in the loop leaves room for rounding.
    const int widths[] = {325, 275, 88, 138, 138, 138};
    for (int column = 0; column < 6; ++column)
        EXPECT_NEAR(grid->horizontalHeader()->sectionSize(column), widths[column], 1) << column;
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // One row per final; the prelim gets none.
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

// Reuses the view fixture, whose TearDown also puts back the palette and hooks that shoot()
// changes.
class ScoringShots : public ScoringViewTest {
protected:
    // Takes both pictures in one go. The prompt has to come first, because scoreAndPlace() changes
    // the store and the meet then no longer shows it.
    void shoot(const QPalette& palette, const QString& scheme)
    {
        QApplication::setPalette(palette);
        // A hook that does nothing is enough to make the print buttons appear in the pictures.
        setScoreReportHooks({[](const ScorePrintRequest&) {}});
        nav.setMeetID(meet.id);
        {
            // The scope closes this view before the scored one is built and activated.
            auto view = makeView(1.25);
            view->setPalette(palette);
            view->resize(1500, 620);
            // A failed ASSERT returns from shoot() alone, which is why the function returns void.
            ASSERT_TRUE(test::showAndActivate(view.get()));
            test::settle(200);
            ASSERT_NE(view->button(QStringLiteral("scoreMeetButton")), nullptr);
            test::checkScreenshot(*view, QStringLiteral("scoring/prompt-") + scheme, &palette);
        }
        scoreAndPlace();
        auto view = makeView(1.25);
        view->setPalette(palette);
        view->resize(1500, 620);
        ASSERT_TRUE(test::showAndActivate(view.get()));
        test::settle(200);
        ASSERT_NE(view->grid(), nullptr);
        test::checkScreenshot(*view, QStringLiteral("scoring/scored-") + scheme, &palette);
    }
};

TEST_F(ScoringShots, PromptAndScoredTriMeetInTheLightScheme)
{
    shoot(lightPalette(), QStringLiteral("light"));
}

TEST_F(ScoringShots, PromptAndScoredTriMeetInTheDarkScheme)
{
    shoot(darkPalette(), QStringLiteral("dark"));
}

} // namespace
} // namespace qvl
