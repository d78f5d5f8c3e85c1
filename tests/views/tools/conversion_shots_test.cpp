// Pictures of the Course Conversion page with a converted time, in the light
// and the dark scheme at the page size of the smallest main window (written
// under $QVL_SHOTS_DIR/tools/ when that is set), checked for what a person
// would see at once.

#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include "model/team_database.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "views/tools/conversion_view.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace qvl {
namespace conversion_shots_test {
namespace {

TEST(ConversionShots, LightAndDark)
{
    for (const bool dark : {false, true}) {
        const QPalette palette = dark ? darkPalette() : lightPalette();
        QApplication::setPalette(palette);
        qvl::test::OwnedStore ownedStore;
        qvl::StoreFace& store = ownedStore.face();
        ConversionView page(store);
        page.setPalette(palette);
        page.model().setTime(65.43);
        page.model().setDistance(500);
        page.resize(840, 600);
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(150);
        test::checkScreenshot(page, dark ? QStringLiteral("tools/conversion-dark") : QStringLiteral("tools/conversion-light"),
                              &palette);
    }
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace conversion_shots_test
} // namespace qvl
