/*
 * Drives zoom pinches through a real controller, with made-up magnify and wheel events on a test
 * window and a clock the tests move by hand. The fixture joins one scale, one HUD model and one
 * live model to the controller. An accepted event updates the session, the live ratio and the HUD
 * text; the stored factor in the scale follows when the pinch ends. The tests keep these two
 * stages apart, and end pinches by an end or cancel event, a timeout, a new pinch in another
 * window or a loss of focus.
 */
#include "app/magnifying_container.h"
#include "app/pinch_zoom_controller.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace std::chrono_literals;

// A window with a sidebar area on the left (0–100) and a page area on the
// right (100–400), each marked as a zoom region.
class PinchZoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder for its settings file.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        controller = std::make_unique<PinchZoomController>(scheduler, hud, live);
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        sidebarArea = new QWidget(window.get());
        sidebarArea->setGeometry(0, 0, 100, 300);
        pageArea = new QWidget(window.get());
        pageArea->setGeometry(100, 0, 300, 300);
        // Both markers get the same scale and controller, and the target tells them apart: a pinch
        // at x = 50 lands in the sidebar area, one at the default x = 250 in the page area.
        new ZoomRegionMarker(sidebarArea, ZoomTarget::sidebar, scale.get(), controller.get());
        new ZoomRegionMarker(pageArea, ZoomTarget::content, scale.get(), controller.get());
        window->show();
    }

    MagnifyEvent event(int phase, double magnification, QPointF at = {250, 150}) const
    {
        return MagnifyEvent{phase, magnification, window.get(), at};
    }

    // A pinch whose magnifications carry the factor from `from` to `to`.
    void pinchTo(double from, double to, int phase = gesturePhaseChanged, QPointF at = {250, 150})
    {
        // A magnification is a step relative to the factor reached so far, not a total: 1.0 to
        // 1.05 sends 0.05, and 1.05 to 1.1 then sends about 0.048. `from` therefore has to match
        // where the pinch stands.
        EXPECT_TRUE(controller->handleMagnify(event(phase, to / from - 1.0, at)));
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> controller;
    // Declared after the scale and the controller, so destroyed before them: the window takes its
    // two areas with it while the objects handed to their markers still exist.
    std::unique_ptr<QWidget> window;
    QWidget* sidebarArea = nullptr;
    QWidget* pageArea = nullptr;
};

TEST_F(PinchZoomTest, AContentPinchPreviewsLiveAndCommitsTheRoundedFactor)
{
    // The committed value is the nearest step of 0.05 between 0.5 and 1.5. 1.137 is 22.74 steps,
    // rounded to 23, or 1.15; 1.124 is 22.48 steps, rounded to 22, or 1.10. 1.8 and 0.3 stop at
    // the limits.
    const struct {
        double reached;
        double committed;
    } cases[] = {{1.137, 1.15}, {1.124, 1.10}, {1.8, 1.5}, {0.3, 0.5}, {1.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached);
        scale->setContentFactor(1.0);
        EXPECT_TRUE(controller->handleMagnify(event(gesturePhaseBegan, 0)));
        pinchTo(1.0, c.reached);
        // The preview is limited but not rounded, so 1.137 shows as it is until the end. With a
        // start factor of 1.0 the live ratio equals the factor.
        const double live_ = std::min(std::max(c.reached, 0.5), 1.5);
        EXPECT_NEAR(controller->session()->factor, live_, 1e-9);
        EXPECT_NEAR(live.contentRatio(), live_, 1e-9);
        EXPECT_EQ(hud.contentText(), zoomPercentText(live_));
        // The clock stands still in this loop, so from the second case on this also shows that the
        // hide queued by the previous pinch is gone once a new one runs.
        EXPECT_FALSE(hud.hasPendingHide(ZoomTarget::content));
        // The factor is not committed while the fingers move.
        EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);

        EXPECT_TRUE(controller->handleMagnify(event(gesturePhaseEnded, 0)));
        EXPECT_FALSE(controller->session().has_value());
        EXPECT_NEAR(scale->contentFactor(), c.committed, 1e-9);
        // The stored factor now holds the whole zoom, so the ratio on top of it has to return to
        // 1.
        EXPECT_DOUBLE_EQ(live.contentRatio(), 1.0);
        EXPECT_EQ(hud.contentText(), zoomPercentText(c.committed));
        EXPECT_TRUE(hud.hasPendingHide(ZoomTarget::content));
    }
}

TEST_F(PinchZoomTest, ThePreviewRatioIsRelativeToTheStartFactor)
{
    scale->setContentFactor(1.2);
    pinchTo(1.2, 1.38, gesturePhaseBegan);
    // 1.38 / 1.2 = 1.15: the ratio covers just what the pinch adds to the start factor, while the
    // HUD shows the full 138%.
    EXPECT_NEAR(live.contentRatio(), 1.15, 1e-9);
    EXPECT_EQ(hud.contentText(), QStringLiteral("138%"));
    controller->handleMagnify(event(gesturePhaseEnded, 0));
    EXPECT_NEAR(scale->contentFactor(), 1.4, 1e-9);
    EXPECT_EQ(hud.contentText(), QStringLiteral("140%"));
}

TEST_F(PinchZoomTest, ACancelledPinchRestoresTheStartFactor)
{
    scale->setContentFactor(1.1);
    int writes = 0;
    // Connected after the start factor is set, so that change is not counted and a single write
    // during the pinch or its cancel fails the test.
    QObject::connect(defaults.get(), &UserDefaults::changed, [&](const QString&) { ++writes; });
    pinchTo(1.1, 1.3, gesturePhaseBegan);
    EXPECT_TRUE(controller->handleMagnify(event(gesturePhaseCancelled, 0)));
    EXPECT_FALSE(controller->session().has_value());
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.1);
    EXPECT_EQ(writes, 0);
    EXPECT_DOUBLE_EQ(live.contentRatio(), 1.0);
    EXPECT_EQ(hud.contentText(), QStringLiteral("110%"));
    scheduler.advance(900ms);
    EXPECT_FALSE(hud.contentText().has_value());
}

TEST_F(PinchZoomTest, EventsThatStartNothingPassToTheWindow)
{
    // Outside every region.
    auto outside = std::make_unique<QWidget>();
    // Shown, so that the lack of a marked region, not a hidden window, is what turns the event
    // down.
    outside->show();
    EXPECT_FALSE(controller->handleMagnify(MagnifyEvent{gesturePhaseBegan, 0.1, outside.get(), {5, 5}}));
    // An end or cancel without a session, and an event without a window.
    EXPECT_FALSE(controller->handleMagnify(event(gesturePhaseEnded, 0.1)));
    EXPECT_FALSE(controller->handleMagnify(event(gesturePhaseCancelled, 0.1)));
    EXPECT_FALSE(controller->handleMagnify(MagnifyEvent{gesturePhaseBegan, 0.1, nullptr, {250, 150}}));
    // A hidden region.
    pageArea->hide();
    EXPECT_FALSE(controller->handleMagnify(event(gesturePhaseBegan, 0.1)));
    pageArea->show();
    // A window with a sheet open.
    auto* sheet = new QDialog(window.get());
    // Qt blocks the parent window while a window-modal dialog is open. The sheet is deleted below
    // so that the last check finds the window free again.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    EXPECT_FALSE(controller->handleMagnify(event(gesturePhaseBegan, 0.1)));
    delete sheet;
    EXPECT_FALSE(controller->session().has_value());
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);
    EXPECT_FALSE(hud.contentText().has_value());
    // With all that gone, the same event starts a pinch.
    EXPECT_TRUE(controller->handleMagnify(event(gesturePhaseBegan, 0.1)));
}

TEST_F(PinchZoomTest, WatchdogsEndPinchesWhoseEndNeverCame)
{
    // Without phases (Ctrl + wheel): 0.35 s after the last event.
    pinchTo(1.0, 1.05, gesturePhaseNone);
    scheduler.advance(300ms);
    pinchTo(1.05, 1.1, gesturePhaseNone);
    // The second event restarts the wait: by now 649 ms have passed since the first one, yet the
    // pinch runs until 350 ms after the second.
    scheduler.advance(349ms);
    EXPECT_TRUE(controller->session().has_value());
    scheduler.advance(1ms);
    EXPECT_FALSE(controller->session().has_value());
    // A timeout commits the factor reached, unlike a cancel, which goes back to the start factor.
    EXPECT_NEAR(scale->contentFactor(), 1.1, 1e-9);

    // With phases: 2.5 s.
    pinchTo(1.1, 1.2, gesturePhaseBegan);
    scheduler.advance(2499ms);
    EXPECT_TRUE(controller->session().has_value());
    scheduler.advance(1ms);
    EXPECT_FALSE(controller->session().has_value());
    EXPECT_NEAR(scale->contentFactor(), 1.2, 1e-9);
}

TEST_F(PinchZoomTest, APinchIgnoresOtherWindowsAndABeganEventCommitsTheOldOne)
{
    auto other = std::make_unique<QWidget>();
    other->resize(400, 300);
    auto* otherArea = new QWidget(other.get());
    otherArea->setGeometry(0, 0, 400, 300);
    new ZoomRegionMarker(otherArea, ZoomTarget::content, scale.get(), controller.get());
    other->show();

    pinchTo(1.0, 1.2, gesturePhaseBegan);
    // Had this event counted, 1.2 × 1.5 would have taken the factor to its limit of 1.5, which the
    // next check would show.
    EXPECT_FALSE(controller->handleMagnify(MagnifyEvent{gesturePhaseChanged, 0.5, other.get(), {10, 10}}));
    EXPECT_NEAR(controller->session()->factor, 1.2, 1e-9);

    // A new pinch begins in the other window: the first one commits.
    EXPECT_TRUE(controller->handleMagnify(MagnifyEvent{gesturePhaseBegan, 0, other.get(), {10, 10}}));
    EXPECT_NEAR(scale->contentFactor(), 1.2, 1e-9);
    EXPECT_EQ(controller->session()->window, other.get());
    // Longer than the 2.5 s watchdog, so the session ends while the other window, a local of this
    // test, still exists.
    scheduler.advance(3s);
    EXPECT_FALSE(controller->session().has_value());
}

TEST_F(PinchZoomTest, ASidebarPinchHostsTheSidebarAndItsContainerTakesTheLiveFactor)
{
    ASSERT_FALSE(scale->sidebarHosted());
    pinchTo(1.0, 1.3, gesturePhaseBegan, {50, 50});
    EXPECT_TRUE(scale->sidebarHosted());
    EXPECT_EQ(hud.sidebarText(), QStringLiteral("130%"));
    EXPECT_DOUBLE_EQ(live.contentRatio(), 1.0);

    // The sidebar is rebuilt inside a container, which takes the live factor
    // as it registers.
    auto* content = new QWidget;
    auto* container = new MagnifyingContainer(ZoomTarget::sidebar, scale->sidebarFactor(), content,
                                              controller.get(), sidebarArea);
    container->show();
    // With value_or(0) a missing live factor fails the comparison instead of throwing.
    EXPECT_NEAR(container->liveMagnification().value_or(0), 1.3, 1e-9);
    EXPECT_NEAR(ZoomEnvironment::zoom(content), 1.3, 1e-9);

    pinchTo(1.3, 1.34, gesturePhaseChanged, {50, 50});
    EXPECT_NEAR(container->magnification(), 1.34, 1e-9);
    controller->handleMagnify(event(gesturePhaseEnded, 0, {50, 50}));
    // At the end the live value is cleared, and 1.34 rounded to 1.35 becomes the container's
    // target, the stored factor and the zoom its content sees.
    EXPECT_FALSE(container->liveMagnification().has_value());
    EXPECT_NEAR(container->targetMagnification(), 1.35, 1e-9);
    EXPECT_NEAR(scale->sidebarFactor(), 1.35, 1e-9);
    EXPECT_NEAR(ZoomEnvironment::zoom(content), 1.35, 1e-9);
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);
}

TEST_F(PinchZoomTest, CtrlWheelOverARegionZoomsThroughTheSamePath)
{
    // This test sends its events to the widget and not to handleMagnify, so the controller has to
    // be installed first.
    controller->install();
    const QPointF local(150, 150);
    QWheelEvent wheel(local, pageArea->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pageArea, &wheel);
    ASSERT_TRUE(controller->session().has_value());
    EXPECT_TRUE(controller->session()->phaseless);
    // One wheel notch of 120 is a step of 5%. Without a phase there is no end event, so the 350 ms
    // watchdog commits it.
    EXPECT_NEAR(controller->session()->factor, 1.05, 1e-9);
    scheduler.advance(350ms);
    EXPECT_NEAR(scale->contentFactor(), 1.05, 1e-9);

    // Without Ctrl the wheel scrolls as usual.
    QWheelEvent plain(local, pageArea->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pageArea, &plain);
    EXPECT_FALSE(controller->session().has_value());
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

TEST_F(PinchZoomTest, AWindowLosingTheFocusCommitsTheRunningPinch)
{
    controller->install();
    window->activateWindow();
    QApplication::processEvents();
    // Without a real focus change the rest would prove nothing, so the test is skipped where the
    // platform cannot provide one.
    if (QGuiApplication::focusWindow() != window->windowHandle())
        GTEST_SKIP() << "this platform plugin does not move the focus between windows";

    pinchTo(1.0, 1.12, gesturePhaseBegan);
    auto other = std::make_unique<QWidget>();
    other->show();
    other->activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(controller->session().has_value());
    // The clock was not advanced, so the loss of focus and not a watchdog ended the pinch. It
    // commits, 1.12 rounded to 1.1.
    EXPECT_NEAR(scale->contentFactor(), 1.1, 1e-9);
}

} // namespace
} // namespace qvl
