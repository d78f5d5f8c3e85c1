// Pictures of the Entries page over a realistic meet, in the light and the
// dark scheme, for people to look at (written under $QVL_SHOTS_DIR/entries/
// when that is set). Each is also checked for what a person would see at
// once: nothing cut off, no text that does not fit, the scheme's colours.

#include "common/gui_test_support.h"
#include "entries_fixture.h"
#include "ui/widget_test_support.h"

#include "app/appearance.h"
#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/data_window_store.h"
#include "views/common/entries_team_picker.h"
#include "views/common/per_meet_memory.h"
#include "views/entries/entries_browser.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_view.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

class EntriesShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        test::EntriesFixture f = test::makeEntriesFixture();
        f.db.meets[1].name = QStringLiteral("Winter Championships & Time Trial");
        store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; });
        meetID = f.meet.id;
        rememberTeam(f.abc.id, meetID, *defaults);
        rememberEventID(f.girls100Free.id, QString::fromLatin1(kEntriesEventPrefix), meetID, *defaults);
        nav.setMeetID(meetID);
        selected = {f.db.entries[0].id, f.db.entries[6].id};
    }

    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void shoot(const QPalette& palette, const QString& scheme)
    {
        QApplication::setPalette(palette);
        EntriesView page(store, nav, *dataWindow, nullptr, defaults.get());
        page.setPalette(palette);
        page.resize(1180, 640);
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(200);
        ASSERT_EQ(page.content(), EntriesContent::byEvent);
        test::checkScreenshot(page, QStringLiteral("entries/by-event-") + scheme, &palette);

        page.setMode(EntriesMode::browse);
        ASSERT_TRUE(page.browser());
        page.browser()->showTeam(std::nullopt);
        page.browser()->setSelection(selected);
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("entries/browse-") + scheme, &palette);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    DatabaseStore store;
    NavigationState nav;
    QUuid meetID;
    QSet<QUuid> selected;
};

TEST_F(EntriesShots, ByEventAndBrowseInTheLightScheme)
{
    shoot(lightPalette(), QStringLiteral("light"));
}

TEST_F(EntriesShots, ByEventAndBrowseInTheDarkScheme)
{
    shoot(darkPalette(), QStringLiteral("dark"));
}

} // namespace
} // namespace qvl
