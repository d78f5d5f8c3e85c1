/*
 * Checks the texts a zoom display shows for the content and the sidebar, and when they go away
 * again. Time comes from a manual scheduler that moves just when a test advances it, so the 0.9 s
 * limit can be checked to the millisecond without waiting. Each test drives the model through
 * `show` and then reads the texts, the pending hides or the change signals.
 */
#include "ui/zoom_hud_model.h"

#include "common/manual_scheduler.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace std::chrono_literals;

class ZoomHUDModelTest : public ::testing::Test {
protected:
    // Declared before the model, which is built with it; it is therefore also destroyed after the
    // model.
    test::ManualScheduler scheduler;
    ZoomHUDModel model{scheduler};
};

TEST_F(ZoomHUDModelTest, AutoHideHidesNineTenthsOfASecondAfterTheLastShow)
{
    model.show(ZoomTarget::content, true, 1.1);
    EXPECT_EQ(model.contentText(), QStringLiteral("110%"));
    scheduler.advance(500ms);
    // Restarts the countdown: this call comes at 500 ms, so the text goes at 500 + 900 = 1400 ms,
    // not at 900 ms.
    model.show(ZoomTarget::content, true, 1.15);
    scheduler.advance(500ms); // 1.0 s after the first call
    EXPECT_EQ(model.contentText(), QStringLiteral("115%"));
    scheduler.advance(399ms);
    EXPECT_TRUE(model.contentText().has_value());
    scheduler.advance(1ms); // 0.9 s after the second call
    EXPECT_FALSE(model.contentText().has_value());
    EXPECT_FALSE(model.hasPendingHide(ZoomTarget::content));
}

TEST_F(ZoomHUDModelTest, ShowWithoutAutoHideCancelsTheCountdown)
{
    model.show(ZoomTarget::content, true, 1.0);
    model.show(ZoomTarget::content, false, 1.05);
    EXPECT_FALSE(model.hasPendingHide(ZoomTarget::content));
    // Far beyond 0.9 s, so a countdown left over from the first call would have cleared the text.
    scheduler.advance(10s);
    EXPECT_EQ(model.contentText(), QStringLiteral("105%"));
    model.show(ZoomTarget::content, true, 1.1);
    scheduler.advance(899ms);
    EXPECT_TRUE(model.contentText().has_value());
    scheduler.advance(1ms);
    EXPECT_FALSE(model.contentText().has_value());
}

TEST_F(ZoomHUDModelTest, TargetsKeepTheirOwnTextsAndCountdowns)
{
    model.show(ZoomTarget::sidebar, false, 0.9);
    model.show(ZoomTarget::content, true, 1.2);
    scheduler.advance(900ms);
    EXPECT_FALSE(model.contentText().has_value());
    EXPECT_EQ(model.sidebarText(), QStringLiteral("90%"));

    model.show(ZoomTarget::sidebar, true, 0.9);
    model.show(ZoomTarget::content, false, 1.3);
    scheduler.advance(900ms);
    EXPECT_FALSE(model.sidebarText().has_value());
    EXPECT_EQ(model.contentText(), QStringLiteral("130%"));
}

TEST_F(ZoomHUDModelTest, TheSameTextPublishesNoChange)
{
    std::vector<ZoomTarget> changes;
    QObject::connect(&model, &ZoomHUDModel::textChanged, [&](ZoomTarget t) { changes.push_back(t); });
    model.show(ZoomTarget::content, false, 1.0);
    model.show(ZoomTarget::content, true, 1.0);
    model.show(ZoomTarget::content, true, 1.0001); // still "100%"
    // The sidebar has no text yet, so clearing it changes nothing and sends no signal.
    model.setText(std::nullopt, ZoomTarget::sidebar);
    ASSERT_EQ(changes.size(), 1u);
    // The hide itself is the second change.
    scheduler.advance(900ms);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back(), ZoomTarget::content);
}

TEST_F(ZoomHUDModelTest, APendingHideDoesNothingOnceTheModelIsGone)
{
    auto shortLived = std::make_unique<ZoomHUDModel>(scheduler);
    shortLived->show(ZoomTarget::content, true, 1.0);
    EXPECT_EQ(scheduler.pendingCount(), 1);
    // Destroying the model must withdraw its hide; otherwise advancing the scheduler would call
    // into a deleted object.
    shortLived.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(1s);
}

} // namespace
} // namespace qvl
