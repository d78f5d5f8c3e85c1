#include "app/appearance.h"
#include "app/message_toast.h"
#include "app/ui_scale.h"
#include "app/zoom_hud_model.h"
#include "app/zoom_live_model.h"
#include "app/zoomed_font.h"
#include "manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace std::chrono_literals;

class MessageToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        QApplication::setPalette(lightPalette());
        host.resize(900, 600);
        toast = new MessageToast(store, *scale, scheduler, &live, &host);
        host.show();
    }

    std::optional<QString> shownTitle() const
    {
        if (!toast->isShowing() || toast->isHidden())
            return std::nullopt;
        return toast->titleLabel()->text();
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    DatabaseStore store;
    QWidget host;
    MessageToast* toast = nullptr;
};

TEST_F(MessageToastTest, ShowsTheNewestMessageAndHidesAfterSixSeconds)
{
    EXPECT_FALSE(shownTitle());
    store.postMessage(QStringLiteral("Saved"), QStringLiteral("Spring.rurozu"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Saved"));
    EXPECT_EQ(toast->detailLabel()->text(), QStringLiteral("Spring.rurozu"));
    EXPECT_EQ(toast->detailLineCount(), 1);
    // In the bottom-trailing corner of what it floats over.
    EXPECT_EQ(toast->geometry().bottomRight(), host.rect().bottomRight());

    scheduler.advance(5999ms);
    EXPECT_EQ(shownTitle(), QStringLiteral("Saved"));
    scheduler.advance(1ms);
    EXPECT_FALSE(store.lastMessage().has_value());
    EXPECT_FALSE(shownTitle());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(MessageToastTest, ANewerMessageGetsItsOwnSixSeconds)
{
    store.postMessage(QStringLiteral("First"), QString());
    scheduler.advance(5s);
    store.postMessage(QStringLiteral("Second"), QString());
    const QUuid second = store.lastMessage()->id;
    EXPECT_EQ(toast->waitingFor(), second);

    // The first message's six seconds end here; they clear nothing.
    scheduler.advance(1s);
    EXPECT_EQ(shownTitle(), QStringLiteral("Second"));
    scheduler.advance(4999ms);
    EXPECT_EQ(shownTitle(), QStringLiteral("Second"));
    scheduler.advance(1ms);
    EXPECT_FALSE(store.lastMessage().has_value());
}

TEST_F(MessageToastTest, TheSameMessageAnnouncedAgainKeepsItsWait)
{
    store.postMessage(QStringLiteral("Opened"), QString());
    scheduler.advance(4s);
    Q_EMIT store.lastMessageChanged();
    scheduler.advance(2s);
    EXPECT_FALSE(store.lastMessage().has_value());
}

TEST_F(MessageToastTest, CloseButtonRemovesTheCardAndItsWaitEndsWithoutEffect)
{
    store.postMessage(QStringLiteral("Import complete"), QString());
    toast->closeButton()->click();
    EXPECT_FALSE(store.lastMessage().has_value());
    EXPECT_FALSE(shownTitle());
    EXPECT_FALSE(toast->waitingFor().has_value());

    scheduler.advance(3s);
    store.postMessage(QStringLiteral("Saved"), QString());
    // Six seconds after the closed message: the new one stays.
    scheduler.advance(3s);
    EXPECT_EQ(shownTitle(), QStringLiteral("Saved"));
    scheduler.advance(3s);
    EXPECT_FALSE(shownTitle());
}

TEST_F(MessageToastTest, CardGoingAwayWhileItsMessageIsShownClearsIt)
{
    store.postMessage(QStringLiteral("Saved"), QString());
    delete toast;
    toast = nullptr;
    EXPECT_FALSE(store.lastMessage().has_value());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(MessageToastTest, IconAndTextsFollowTheMessage)
{
    store.postMessage(QStringLiteral("Saved"), QString());
    EXPECT_EQ(toast->iconSymbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_FALSE(toast->showsError());
    // An empty detail shows the title line alone.
    EXPECT_TRUE(toast->detailLabel()->isHidden());
    EXPECT_EQ(toast->detailLineCount(), 0);

    store.showError(QStringLiteral("Could not save"), QStringLiteral("The disk is full."));
    EXPECT_EQ(toast->iconSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(toast->showsError());
    EXPECT_FALSE(toast->detailLabel()->isHidden());

    // A long detail is cut to two lines, the second ending in an ellipsis.
    QString longDetail;
    for (int i = 0; i < 80; ++i)
        longDetail += QStringLiteral("record%1 ").arg(i);
    store.postMessage(QStringLiteral("Opened"), longDetail.trimmed());
    EXPECT_EQ(toast->detailLineCount(), 2);
    const QStringList lines = toast->detailLabel()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_LE(toast->width(), host.width());
}

TEST_F(MessageToastTest, PaddingsAndFontsFollowTheContentZoom)
{
    store.postMessage(QStringLiteral("Saved"), QStringLiteral("Spring.rurozu"));
    QApplication::processEvents();
    EXPECT_EQ(toast->card()->contentsMargins(), QMargins(10, 10, 10, 10));

    scale->setContentFactor(1.5);
    QApplication::processEvents();
    EXPECT_EQ(toast->card()->contentsMargins(), QMargins(15, 15, 15, 15));
    EXPECT_EQ(toast->card()->parentWidget()->contentsMargins(), QMargins(24, 24, 24, 24));
    EXPECT_DOUBLE_EQ(fontPixelSize(toast->titleLabel()->font()), 18.0);
    EXPECT_EQ(toast->titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(fontPixelSize(toast->detailLabel()->font()), 15.0);
    EXPECT_EQ(toast->geometry().bottomRight(), host.rect().bottomRight());
}

} // namespace
} // namespace qvl
