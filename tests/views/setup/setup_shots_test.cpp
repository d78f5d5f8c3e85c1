// Pictures of the reference-data pages with content, in the light and the
// dark scheme at the page size of the smallest main window, and the systems
// page at zoom 1.5 (written under $QVL_SHOTS_DIR/setup/ when that is set).
// Each is also checked for what a person would see at once: nothing cut
// off, no text that does not fit, the scheme's colours.

#include "setup_fixture.h"
#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include "ui/appearance.h"
#include "ui/zoom_environment.h"
#include "views/setup/age_groups_hub_view.h"
#include "views/setup/codes_view.h"
#include "views/setup/custom_age_groups_view.h"
#include "views/setup/favorite_filters_view.h"

#include <QApplication>
#include <QTabBar>

#include <gtest/gtest.h>

namespace qvl {
namespace setup_shots_test {
namespace {

// The page area of the smallest main window, beside the sidebar.
constexpr QSize kPageSize(840, 600);

// Built on a new database rather than an empty one, so the codes added here come after whatever it
// starts with. Several texts hold an ampersand or angle brackets, which Qt can take for a shortcut
// mark or rich text, so the pictures show how the pages draw them.
TeamDatabase sampleDatabase()
{
    TeamDatabase db = DatabaseStore::newDatabase();
    db.codes.append(test::code(CodeType::group, "JV", "Junior varsity & novices"));
    db.codes.append(test::code(CodeType::group, "SENIOR", "Senior squad <main>"));
    // Appended last, so codes.last() in the Codes test is this one.
    db.codes.append(test::code(CodeType::group, "10", "Ten and under"));
    Team sharks;
    sharks.code = QStringLiteral("SHK");
    sharks.name = QStringLiteral("Sharks");
    db.teams = {sharks};
    FavoriteFilter seniors;
    seniors.name = QStringLiteral("Seniors LCM");
    seniors.group = QStringLiteral("SENIOR");
    seniors.course = Course::lcm;
    // The team copied into the database above kept its id, so this filter points to a team that is
    // really there.
    seniors.teamID = sharks.id;
    seniors.isDefault = true;
    FavoriteFilter juniors;
    juniors.name = QStringLiteral("Juniors & novices");
    juniors.group = QStringLiteral("JV");
    // Nothing is set on this one, so the list must also draw a filter without a name.
    FavoriteFilter unnamed;
    db.favoriteFilters = {seniors, juniors, unnamed};
    CustomAgeGroup eightUnder;
    eightUnder.lowAge = 0;
    eightUnder.highAge = 8;
    eightUnder.events = {EventKey{Stroke::free, 25, false}, EventKey{Stroke::free, 50, false},
                         EventKey{Stroke::back, 25, false}};
    CustomAgeGroup nineTen;
    nineTen.lowAge = 9;
    nineTen.highAge = 10;
    nineTen.events = {EventKey{Stroke::fly, 100, false}, EventKey{Stroke::free, 50, false}};
    // Stored with the older group first, so the database order is not the age order.
    db.customAgeGroups = {nineTen, eightUnder};
    db.preferences.defaultAgeGroupSystemID = QStringLiteral("usa-swimming");
    return db;
}

class SetupShots : public ::testing::TestWithParam<bool> {
protected:
    // The palette belongs to the whole application and outlives a test, so a dark run would
    // otherwise colour the tests after it.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    QPalette scheme() const { return GetParam() ? darkPalette() : lightPalette(); }
    QString suffix() const { return GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"); }

    // Colours and size are set before the page is shown, so its first layout and painting already
    // use them. A failed ASSERT_TRUE records the failure but leaves only this function.
    void prepare(QWidget& page)
    {
        const QPalette palette = scheme();
        QApplication::setPalette(palette);
        page.setPalette(palette);
        page.resize(kPageSize);
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(150);
    }

    // Each test gets its own fixture and so a fresh store. The pages are locals of the test body
    // and are gone before it.
    test::SetupStore store{sampleDatabase()};
};

TEST_P(SetupShots, Codes)
{
    CodesView page(store);
    prepare(page);
    page.model().setSelection({store.db().codes.last().id});
    test::settle(100);
    // scheme() returns by value, so a local is needed to have an address to pass.
    const QPalette palette = scheme();
    test::checkScreenshot(page, QStringLiteral("setup/codes") + suffix(), &palette);
}

TEST_P(SetupShots, FavoriteFilters)
{
    FavoriteFiltersView page(store);
    prepare(page);
    // The first filter has name, group, course and team all set, so its editor is pictured filled
    // in.
    page.model().setSelection({store.db().favoriteFilters.first().id});
    test::settle(100);
    const QPalette palette = scheme();
    test::checkScreenshot(page, QStringLiteral("setup/favorite-filters") + suffix(), &palette);
}

TEST_P(SetupShots, AgeGroupSystemsAndCustomAgeGroups)
{
    AgeGroupsHubView page(store);
    prepare(page);
    const QPalette palette = scheme();
    test::checkScreenshot(page, QStringLiteral("setup/age-group-systems") + suffix(), &palette);

    page.tabBar()->setCurrentIndex(1);
    test::settle(100);
    // The custom page is fetched only after the tab switch, and checked before use.
    ASSERT_TRUE(page.customAgeGroups());
    page.customAgeGroups()->model().setSelection({store.db().customAgeGroups.first().id});
    test::settle(100);
    test::checkScreenshot(page, QStringLiteral("setup/custom-age-groups") + suffix(), &palette);
}

TEST_P(SetupShots, AgeGroupSystemsAtZoomOneAndAHalf)
{
    AgeGroupsHubView page(store);
    // Zoom is set before prepare() shows the page, so the first layout already uses it.
    ZoomEnvironment::setZoom(&page, 1.5);
    ZoomEnvironment::notifyChanged(&page);
    prepare(page);
    // Must follow prepare(), which sets kPageSize. At zoom 1.5 this leaves the room of about 800
    // by 533 unzoomed, slightly less than the other pictures have.
    page.resize(1200, 800);
    test::settle(200);
    const QPalette palette = scheme();
    test::checkScreenshot(page, QStringLiteral("setup/age-group-systems-zoom15") + suffix(), &palette);
}

// Bool() gives false and then true, so each test runs as light and then dark.
INSTANTIATE_TEST_SUITE_P(Schemes, SetupShots, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

} // namespace
} // namespace setup_shots_test
} // namespace qvl
