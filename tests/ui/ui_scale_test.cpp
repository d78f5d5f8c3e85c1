/*
 * Checks how a UIScale reads, migrates and stores the zoom factors and the colour scheme, and how
 * a factor becomes percent text. Creating a scale stands for a launch: stored values are read,
 * older ones converted and the scheme written back, so a test fills the defaults first, makes the
 * scale and then compares its getters with what is stored. Later calls on the same scale stand for
 * the user changing things during the run. The fixture's tests share a settings file in a
 * temporary directory and a zoom badge model that the zoom commands update.
 */
#include "ui/ui_scale.h"

#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "ui/zoom_factor.h"
#include "ui/zoom_hud_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace qvl {
namespace {

// Member order matters: hud is built from scheduler, so scheduler is declared first, and defaults
// is destroyed before the directory that holds its file. Scales are locals of the tests, so they
// are gone before the hud and the defaults they point to.
class UIScaleTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no stored value passes from one test to
    // the next. Inside one test the file persists, and loops over cases must reset the keys
    // themselves.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
    }

    // May be called repeatedly in a test, even while an earlier scale is alive; a later scale sees
    // whatever has been stored by then.
    std::unique_ptr<UIScale> makeScale() { return std::make_unique<UIScale>(*defaults, &hud); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
};

TEST_F(UIScaleTest, FirstLaunchStoresTheSystemSchemeAndStartsAtOneHundredPercent)
{
    auto scale = makeScale();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);
    EXPECT_DOUBLE_EQ(scale->sidebarFactor(), 1.0);
    EXPECT_FALSE(scale->sidebarHosted());
    EXPECT_EQ(scale->preferredColorScheme(), QStringLiteral("system"));
    // An empty scheme means that the system decides between light and dark.
    EXPECT_FALSE(scale->colorScheme().has_value());
    EXPECT_EQ(defaults->stringValue(QStringLiteral("ui_color_scheme")), QStringLiteral("system"));
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("ui_color_scheme_v2")));
    // Factors are read, not written, at creation.
    EXPECT_FALSE(defaults->contains(QStringLiteral("ui_scale_factor")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("ui_scale_sidebar_factor")));
}

TEST_F(UIScaleTest, OlderZoomLevelIsMigratedOnlyWithoutAStoredFactor)
{
    struct Case {
        QVariant level;
        // With none, the key is absent when the scale is made.
        std::optional<double> storedFactor;
        double expectedContent;
        std::optional<double> expectedStored; // none: "ui_scale_factor" stays absent
    };
    // A level maps to 0.8 plus 0.1 per step, so 4 gives 0.8 + 0.4 = 1.2 and 6 gives 1.4. A level
    // that can't be used leaves 1.0 in force and stores nothing.
    const Case cases[] = {
        {4, std::nullopt, 1.2, 1.2},
        {0, std::nullopt, 0.8, 0.8},
        {6, std::nullopt, 1.4, 1.4},
        {9, std::nullopt, 1.4, 1.4},   // above 6 counts as 6
        {-3, std::nullopt, 0.8, 0.8},  // below 0 counts as 0
        {QStringLiteral("2.5"), std::nullopt, 1.0, std::nullopt}, // not a whole number
        {QStringLiteral("big"), std::nullopt, 1.0, std::nullopt},
        {4, 2.0, 1.0, 2.0},   // a stored factor, even out of range, wins
        {4, 1.3, 1.3, 1.3},
        {QVariant(), std::nullopt, 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.toString().toStdString() + " / "
                     + (c.storedFactor ? std::to_string(*c.storedFactor) : std::string("none")));
        // The previous case may have left a migrated factor behind, such as 1.2 after the first
        // one, and a stored factor would stop the next level from being migrated.
        defaults->remove(QStringLiteral("ui_scale_factor"));
        defaults->remove(QStringLiteral("ui.zoomLevel"));
        if (c.level.isValid())
            defaults->setValue(QStringLiteral("ui.zoomLevel"), c.level);
        if (c.storedFactor)
            defaults->setValue(QStringLiteral("ui_scale_factor"), *c.storedFactor);

        auto scale = makeScale();
        EXPECT_NEAR(scale->contentFactor(), c.expectedContent, 1e-9);
        // The old key goes in all cases, also when its level was unusable or lost to a stored
        // factor, so it can't be migrated again at a later launch.
        EXPECT_FALSE(defaults->contains(QStringLiteral("ui.zoomLevel")));
        if (c.expectedStored)
            EXPECT_NEAR(defaults->doubleValue(QStringLiteral("ui_scale_factor")), *c.expectedStored, 1e-9);
        else
            EXPECT_FALSE(defaults->contains(QStringLiteral("ui_scale_factor")));
    }
}

TEST_F(UIScaleTest, StoredFactorsOutsideTheLimitsReadAsOneHundredPercent)
{
    // The limits 0.5 and 1.5 are themselves valid. A stored value beyond them is not pulled to the
    // nearest limit: 1.51 reads as 1.0, unlike a factor set during the run, which is clamped.
    const std::pair<QVariant, double> cases[] = {
        {0.5, 0.5}, {1.5, 1.5}, {0.75, 0.75}, {0.49, 1.0}, {1.51, 1.0}, {0, 1.0},
        {QStringLiteral("abc"), 1.0}, {QStringLiteral("nan"), 1.0},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        defaults->setValue(QStringLiteral("ui_scale_factor"), stored);
        defaults->setValue(QStringLiteral("ui_scale_sidebar_factor"), stored);
        auto scale = makeScale();
        EXPECT_DOUBLE_EQ(scale->contentFactor(), expected);
        EXPECT_DOUBLE_EQ(scale->sidebarFactor(), expected);
        // Hosting follows from the factor as read, so a rejected 0.49 reads as 1.0 and doesn't
        // host the sidebar, while 0.5 does.
        EXPECT_EQ(scale->sidebarHosted(), std::abs(expected - 1.0) > 0.0001);
    }
}

TEST_F(UIScaleTest, StoredSchemesAreReadWithTheVersionFlag)
{
    struct Case {
        QVariant stored;
        // With none, the flag is absent, which reads the same as false.
        std::optional<bool> v2;
        QString expected;
        QString storedAfter;
    };
    // Without the flag, a stored "system" becomes "light", while "dark" is kept. With it, "system"
    // stands. Names are compared with case, so "Dark" is as unknown as "blue" and falls back to
    // "system".
    const Case cases[] = {
        {QStringLiteral("system"), std::nullopt, QStringLiteral("light"), QStringLiteral("light")},
        {QStringLiteral("system"), false, QStringLiteral("light"), QStringLiteral("light")},
        {QStringLiteral("system"), true, QStringLiteral("system"), QStringLiteral("system")},
        {QStringLiteral("dark"), std::nullopt, QStringLiteral("dark"), QStringLiteral("dark")},
        {QStringLiteral("light"), true, QStringLiteral("light"), QStringLiteral("light")},
        {QStringLiteral("blue"), true, QStringLiteral("system"), QStringLiteral("system")},
        {QStringLiteral("Dark"), true, QStringLiteral("system"), QStringLiteral("system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        defaults->setValue(QStringLiteral("ui_color_scheme"), c.stored);
        // Making a scale leaves the flag true, so a case without one has to remove what the case
        // before it left.
        if (c.v2)
            defaults->setValue(QStringLiteral("ui_color_scheme_v2"), *c.v2);
        else
            defaults->remove(QStringLiteral("ui_color_scheme_v2"));
        auto scale = makeScale();
        EXPECT_EQ(scale->preferredColorScheme(), c.expected);
        EXPECT_EQ(defaults->stringValue(QStringLiteral("ui_color_scheme")), c.storedAfter);
        EXPECT_TRUE(defaults->boolValue(QStringLiteral("ui_color_scheme_v2")));
    }
}

TEST_F(UIScaleTest, ZoomStepsSnapToTheGridAndStopAtTheLimits)
{
    struct Case {
        double from;
        bool zoomIn;
        double expected;
    };
    // The grid is 0.05 wide, and a step starts from the nearest grid point: 1.03 counts as 1.05,
    // so zooming in gives 1.1 and zooming out 1.0. Likewise 0.52 counts as 0.5, and a step down
    // stays at that limit.
    const Case cases[] = {
        {1.0, true, 1.05}, {1.0, false, 0.95}, {1.5, true, 1.5}, {0.5, false, 0.5},
        {0.52, false, 0.5}, {1.47, true, 1.5}, {1.03, true, 1.1}, {1.03, false, 1.0},
        {0.55, false, 0.5}, {1.45, true, 1.5},
    };
    auto scale = makeScale();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.zoomIn ? " in" : " out"));
        scale->setContentFactor(c.from);
        c.zoomIn ? scale->zoomIn() : scale->zoomOut();
        EXPECT_NEAR(scale->contentFactor(), c.expected, 1e-9);
        EXPECT_NEAR(defaults->doubleValue(QStringLiteral("ui_scale_factor")), c.expected, 1e-9);
        // The zoom commands show the content badge with a countdown.
        EXPECT_EQ(hud.contentText(), zoomPercentText(c.expected));
        // This holds at a limit too, where the factor itself doesn't move.
        EXPECT_TRUE(hud.hasPendingHide(ZoomTarget::content));
    }
    // Walking the whole range by steps visits every grid point.
    scale->setContentFactor(1.0);
    // Ten steps lead from 1.0 to 1.5, and the other two must stay there. The way down takes
    // twenty, with five to spare.
    for (int i = 0; i < 12; ++i)
        scale->zoomIn();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.5);
    for (int i = 0; i < 25; ++i)
        scale->zoomOut();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 0.5);
}

TEST_F(UIScaleTest, SetFactorClampsAndIgnoresChangesWithinTheTolerance)
{
    auto scale = makeScale();
    int writes = 0;
    // Connected after the scale is made, so the scheme and flag stored at creation are not
    // counted.
    QObject::connect(defaults.get(), &UserDefaults::changed, [&](const QString&) { ++writes; });

    scale->setFactor(1.00005, ZoomTarget::content);
    // A difference of 0.0001 still counts as no change, for the sidebar as for the content.
    scale->setFactor(1.0001, ZoomTarget::sidebar);
    EXPECT_EQ(writes, 0);
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);
    EXPECT_FALSE(defaults->contains(QStringLiteral("ui_scale_factor")));

    scale->setFactor(1.03, ZoomTarget::content); // no snapping
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.03);
    scale->setFactor(2.7, ZoomTarget::content);
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.5);
    scale->setFactor(0.1, ZoomTarget::sidebar);
    EXPECT_DOUBLE_EQ(scale->sidebarFactor(), 0.5);
    EXPECT_DOUBLE_EQ(defaults->doubleValue(QStringLiteral("ui_scale_sidebar_factor")), 0.5);
    // One write for each accepted change: 1.03, 2.7 stored as 1.5, and 0.1 stored as 0.5.
    EXPECT_EQ(writes, 3);
}

TEST_F(UIScaleTest, SidebarFactorAwayFromNeutralHostsTheSidebarForTheRestOfTheRun)
{
    auto scale = makeScale();
    int hostedChanges = 0;
    QObject::connect(scale.get(), &UIScale::sidebarHostedChanged, [&](bool) { ++hostedChanges; });
    scale->setSidebarFactor(1.00005);
    EXPECT_FALSE(scale->sidebarHosted());
    scale->setSidebarFactor(1.2);
    EXPECT_TRUE(scale->sidebarHosted());
    // Going back to neutral doesn't undo the hosting, and no second change is announced.
    scale->setSidebarFactor(1.0);
    EXPECT_TRUE(scale->sidebarHosted());
    EXPECT_EQ(hostedChanges, 1);

    // The next launch computes it again from the stored factor.
    EXPECT_FALSE(makeScale()->sidebarHosted());
    defaults->setValue(QStringLiteral("ui_scale_sidebar_factor"), 1.2);
    EXPECT_TRUE(makeScale()->sidebarHosted());
}

TEST_F(UIScaleTest, ClampToLimitsWritesBothFactorsEvenWhenUnchanged)
{
    defaults->setValue(QStringLiteral("ui_scale_factor"), 2.0); // read as 1.0
    auto scale = makeScale();
    // Creation reads past the bad value but leaves it in the store.
    EXPECT_DOUBLE_EQ(defaults->doubleValue(QStringLiteral("ui_scale_factor")), 2.0);
    // Setting 1.0 would be ignored here as no change, so this call has to write regardless to
    // replace the stored 2.0. It also creates the sidebar key, which was absent.
    scale->clampToLimits();
    EXPECT_DOUBLE_EQ(defaults->doubleValue(QStringLiteral("ui_scale_factor")), 1.0);
    EXPECT_DOUBLE_EQ(defaults->doubleValue(QStringLiteral("ui_scale_sidebar_factor")), 1.0);
}

TEST_F(UIScaleTest, AssigningASchemeStoresItWithTheFlagAndPublishesIt)
{
    auto scale = makeScale();
    int changes = 0;
    QObject::connect(scale.get(), &UIScale::preferredColorSchemeChanged, [&](const QString&) { ++changes; });
    scale->setPreferredColorScheme(QStringLiteral("dark"));
    EXPECT_EQ(scale->colorScheme(), ColorScheme::dark);
    scale->setPreferredColorScheme(QStringLiteral("light"));
    EXPECT_EQ(scale->colorScheme(), ColorScheme::light);
    // Any other text is kept as given and follows the system until the next
    // launch replaces it.
    scale->setPreferredColorScheme(QStringLiteral("sepia"));
    EXPECT_FALSE(scale->colorScheme().has_value());
    EXPECT_EQ(defaults->stringValue(QStringLiteral("ui_color_scheme")), QStringLiteral("sepia"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(makeScale()->preferredColorScheme(), QStringLiteral("system"));
}

TEST(ZoomFactor, PercentTextsRoundHalvesAwayFromZero)
{
    // 0.125 is exactly 12.5 percent, a true half, and becomes 13. A value that is not a number
    // shows as 0, and a huge one stops at the largest 32-bit integer, since converting such a
    // double straight to int is undefined in C++.
    const std::pair<double, const char*> cases[] = {
        {1.0, "100%"}, {0.5, "50%"}, {1.25, "125%"}, {1.234, "123%"}, {1.05, "105%"},
        {1.5, "150%"}, {0.125, "13%"}, {1.0 / 3.0, "33%"},
        {std::nan(""), "0%"}, {1e300, "2147483647%"},
    };
    for (const auto& [factor, text] : cases) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(zoomPercentText(factor), QString::fromLatin1(text));
    }
}

} // namespace
} // namespace qvl
