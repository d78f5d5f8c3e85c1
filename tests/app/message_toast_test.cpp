/*
 * Tests the floating message card with a clock moved by hand. A message posted to the store makes
 * the toast show it and start a six-second wait on the scheduler; `advance` then decides when that
 * wait ends and the message is cleared from the store. Closing or deleting the card has to clear
 * the message as well. The zoom readout uses the same scheduler, so its tasks would be counted
 * among the pending ones. Layout checks let events run before they measure.
 */
#include "ui/appearance.h"
#include "app/message_toast.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"
#include "ui/zoomed_font.h"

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
        // The palette belongs to the whole application, so each test sets the light one and does
        // not depend on what ran before.
        QApplication::setPalette(lightPalette());
        host.resize(900, 600);
        toast = new MessageToast(store, *scale, scheduler, &live, &host);
        host.show();
    }

    // A title counts as shown only when the toast says it is showing and the widget is not hidden,
    // so the two cannot drift apart unnoticed.
    std::optional<QString> shownTitle() const
    {
        if (!toast->isShowing() || toast->isHidden())
            return std::nullopt;
        return toast->titleLabel()->text();
    }

    // The order of the members matters, as they are destroyed in reverse: `host` goes first and
    // takes the toast, its child, along while the store, scale and scheduler the toast refers to
    // still exist.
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

    // One millisecond short of six seconds the card is still up, and the next millisecond ends it.
    // The wait clears the message in the store, and the card goes away because of that.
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
    // "Second" was posted at 5 s, so its wait ends at 11 s. The clock stands at 6 s here, and 4999
    // ms more leaves it one millisecond short.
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
    // The 4 s before the repeated signal and the 2 s after it add up to six, so the wait was not
    // started over.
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
    // "Saved" was posted at 3 s, and this brings the clock to 9 s, the end of its own wait.
    scheduler.advance(3s);
    EXPECT_FALSE(shownTitle());
}

TEST_F(MessageToastTest, CardGoingAwayWhileItsMessageIsShownClearsIt)
{
    store.postMessage(QStringLiteral("Saved"), QString());
    // Deleting a child widget takes it off its parent, so `host` does not delete it a second time.
    delete toast;
    toast = nullptr;
    EXPECT_FALSE(store.lastMessage().has_value());
    // No task may be left on the scheduler, as it would run for a card that no longer exists.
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

    // An error arrives through the store like any other message; the icon and the error flag are
    // what set it apart.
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
    // The shortened text contains its own line break, so the lines can be split and the ellipsis
    // looked for in the second.
    const QStringList lines = toast->detailLabel()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_LE(toast->width(), host.width());
}

TEST_F(MessageToastTest, LongTextsAreShortenedWholeOnAnOpaqueCard)
{
    QString longTitle = QStringLiteral("Imported");
    QString longDetail;
    for (int i = 0; i < 60; ++i) {
        longTitle += QStringLiteral(" Lakeside%1").arg(i);
        longDetail += QStringLiteral("record%1 ").arg(i);
    }
    // Runs all four pairs of zoom and colour scheme on the same toast, so each round also has to
    // undo the sizes and colours of the one before.
    for (const double zoom : {1.0, 1.5}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("zoom %1%2").arg(zoom).arg(dark ? " dark" : "").toStdString());
            const QPalette scheme = dark ? darkPalette() : lightPalette();
            QApplication::setPalette(scheme);
            host.setPalette(scheme);
            scale->setContentFactor(zoom);
            store.postMessage(longTitle, longDetail.trimmed());
            test::settle(50);

            // Within the window, the title on one line ending in "…", the
            // detail on two whole lines, and every text in the tooltip.
            EXPECT_LE(toast->width(), host.width());
            QLabel* title = toast->titleLabel();
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
            // Allows one pixel for rounding between the measured text and the label's width.
            EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width() + 1);
            QLabel* detail = toast->detailLabel();
            EXPECT_EQ(toast->detailLineCount(), 2);
            EXPECT_GE(detail->height(), 2 * detail->fontMetrics().lineSpacing());
            // The label's rectangle is moved into the toast's coordinates first, as its own
            // position is relative to its parent.
            EXPECT_TRUE(toast->rect().contains(QRect(detail->mapTo(toast, QPoint(0, 0)), detail->size())));
            const QStringList problems = test::pictureProblems(*toast);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(toast->card()->toolTip().contains(longTitle));
            EXPECT_TRUE(toast->card()->toolTip().contains(longDetail.trimmed()));

            // The card hides the page under it: a black page shows nowhere
            // through a light card, nor a white page through a dark one.
            QWidget page(&host);
            QPalette under = scheme;
            under.setColor(QPalette::Window, dark ? Qt::white : Qt::black);
            page.setPalette(under);
            page.setAutoFillBackground(true);
            page.setGeometry(host.rect());
            page.show();
            // A new child is stacked above its siblings, so the page has to be lowered to lie
            // under the card.
            page.lower();
            test::settle(20);
            const QImage picture = host.grab().toImage();
            // Two pixels in from the left edge at half the height lies within the card's padding,
            // so the point shows background and no icon or text.
            const QPoint inCard = toast->card()->mapTo(&host, QPoint(2, toast->card()->height() / 2));
            EXPECT_EQ(picture.pixelColor(inCard).rgb(), scheme.color(QPalette::Window).rgb());
        }
    }
    QApplication::setPalette(lightPalette());
}

TEST_F(MessageToastTest, PaddingsAndFontsFollowTheContentZoom)
{
    store.postMessage(QStringLiteral("Saved"), QStringLiteral("Spring.rurozu"));
    QApplication::processEvents();
    EXPECT_EQ(toast->card()->contentsMargins(), QMargins(10, 10, 10, 10));

    scale->setContentFactor(1.5);
    QApplication::processEvents();
    // At 1.5 the padding of 10 becomes 15. The outer margin of 24 and the fonts of 18 and 15
    // pixels match 16, 12 and 10 at a zoom of 1.0.
    EXPECT_EQ(toast->card()->contentsMargins(), QMargins(15, 15, 15, 15));
    EXPECT_EQ(toast->card()->parentWidget()->contentsMargins(), QMargins(24, 24, 24, 24));
    EXPECT_DOUBLE_EQ(fontPixelSize(toast->titleLabel()->font()), 18.0);
    EXPECT_EQ(toast->titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(fontPixelSize(toast->detailLabel()->font()), 15.0);
    // The card has grown, so it has to be moved as well as resized to stay in the corner.
    EXPECT_EQ(toast->geometry().bottomRight(), host.rect().bottomRight());
}

} // namespace
} // namespace qvl
