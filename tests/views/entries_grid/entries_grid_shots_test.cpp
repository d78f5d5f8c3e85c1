// Pictures of the Entries Grid page and its sheets, in the light and the
// dark scheme and at zoom 1.5 (written under $QVL_SHOTS_DIR/entries-grid/
// when that is set), each checked for what a person would see at once:
// nothing cut off, no text that does not fit, the scheme's colours.

#include "common/gui_test_support.h"
#include "grid_fixture.h"
#include "ui/widget_test_support.h"

#include "app/navigation_state.h"
#include "app/scripted_presenter.h"
#include "reports/entries_export/entries_csv_template_store.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/zoom_environment.h"
#include "views/common/per_meet_memory.h"
#include "views/entries/export/entries_csv_export_sheet.h"
#include "views/entries/export/entries_csv_template_editor.h"
#include "views/entries/export/japan_entry_sheet_export.h"
#include "views/entries/grid/entries_grid_page.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace entries_grid_shots_test {

// Gives each test its own store, settings file and navigation state, so templates saved or teams
// remembered in one test do not reach the next.
class EntriesGridShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, while TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        Meet& meet = f.dbMeet();
        meet.eligibility.maxIndividualEntries = 2;
        meet.eligibility.maxRelayEntries = 1;
        // Bea: entered below the cut and over the limit; Ann: entered with a
        // custom time and flags; Cal: a boy entered in a girls' event.
        MeetEntry annFree = f.entry(f.girls100, f.ann.id, f.abc.id);
        // 64.2 seconds stand in for Ann's swum 65.32.
        annFree.customTime = 64.2;
        annFree.isBonus = true;
        f.db.entries = {annFree,
                        f.entry(f.girls100, f.bea.id, f.abc.id),
                        f.entry(f.mixedIM, f.bea.id, f.abc.id),
                        f.entry(f.mixedIM, f.ann.id, f.abc.id),
                        f.entry(f.girls100, f.cal.id, f.abc.id)};
        // Bea's third individual entry, which takes her past the limit of 2.
        MeetEntry extra = f.entry(f.boys50, f.bea.id, f.abc.id);
        f.db.entries.append(extra);
        // A relay has no athlete of its own; its swimmers are the legs, three here with the fourth
        // slot left open.
        MeetEntry relay = f.entry(f.girlsRelay, std::nullopt, f.abc.id);
        relay.relayLegs = {f.ann.id, f.bea.id, f.dee.id};
        relay.customTime = 125.4;
        f.db.entries.append(relay);
        // Copies the database into the store, so changes made to f.db after this line would not
        // show on the page.
        test::loadGrid(store, f.db);
        // The remembered team and the chosen meet are both in place before a page is built, which
        // is how the page finds the grid to show.
        rememberTeam(f.abc.id, f.meet.id, *defaults);
        nav.setMeetID(f.meet.id);
        ownedStore.setPresenter(&presenter);
    }
    void TearDown() override
    {
        // The presenter is declared after the store and so destroyed before it; detaching it
        // leaves the store no dangling pointer.
        ownedStore.setPresenter(nullptr);
        // The palette belongs to the whole application and would carry the dark scheme over into
        // later tests.
        QApplication::setPalette(lightPalette());
    }

    // A fatal assertion in here returns from this helper but not from the test, so the remaining
    // pictures are still attempted.
    void shootPage(const QPalette& palette, const QString& name, double zoom)
    {
        // Set before the page is constructed, so its child widgets start out in the wanted scheme.
        QApplication::setPalette(palette);
        EntriesGridPage page(store, nav, *dataWindow, nullptr, defaults.get());
        page.setPalette(palette);
        if (zoom != 1.0)
            ZoomEnvironment::setZoom(&page, zoom);
        page.resize(860, 640);
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(200);
        // Makes sure the picture shows the grid and not some other content of the page.
        ASSERT_EQ(page.model().content(), EntriesGridContent::grid);
        // A zoomed page lays itself out again after it is shown; on a busy
        // machine that can take longer than the pause above.
        (void)test::waitUntil([&] { return test::pictureProblems(page, &palette).isEmpty(); }, 3000);
        test::checkScreenshot(page, QStringLiteral("entries-grid/") + name, &palette);
    }

    // Each sheet sits in its own block, so it is destroyed before the next one opens and takes the
    // focus.
    void shootSheets(const QPalette& palette, const QString& scheme)
    {
        QApplication::setPalette(palette);
        {
            EntriesCSVExportSheet sheet(store, *defaults, f.meet.id, f.abc.id, 1.0);
            sheet.setPalette(palette);
            ASSERT_TRUE(test::showAndActivate(&sheet));
            test::settle(100);
            test::checkScreenshot(sheet, QStringLiteral("entries-grid/export-") + scheme, &palette);
        }
        {
            EntriesCSVTemplateEditor editor(*defaults, 1.0);
            editor.setPalette(palette);
            ASSERT_TRUE(test::showAndActivate(&editor));
            test::settle(100);
            test::checkScreenshot(editor, QStringLiteral("entries-grid/editor-builtin-") + scheme, &palette);
            editor.model().newTemplate();
            editor.model().addColumn(EntriesCSVField::legLastName);
            editor.model().addColumn(EntriesCSVField::fixedText);
            // The columns were added to the model directly; the editor's widgets have to be
            // brought up to date before the second picture.
            editor.refresh();
            test::settle(100);
            test::checkScreenshot(editor, QStringLiteral("entries-grid/editor-own-") + scheme, &palette);
            // Both schemes share one settings file within a test. Without this reset the dark run
            // would open with the light run's template instead of the built-in state.
            EntriesCSVTemplateStore::saveUserTemplates({}, *defaults);
        }
        {
            JapanEntrySheetExport japan(store, *defaults, f.meet.id, f.abc.id, 1.0);
            japan.setPalette(palette);
            ASSERT_TRUE(test::showAndActivate(&japan));
            test::settle(100);
            test::checkScreenshot(japan, QStringLiteral("entries-grid/japan-") + scheme, &palette);
        }
    }

    // The order of these members matters, since they are destroyed from the bottom up: the
    // directory has to outlive the settings file in it, and the settings have to outlive the data
    // window store built on them.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    test::GridFixture f = test::makeGridFixture();
    qvl::test::OwnedStore ownedStore;
    // Refers into ownedStore and therefore has to be declared after it.
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    test::ScriptedPresenter presenter;
};

TEST_F(EntriesGridShots, PageInBothSchemesAndZoomed)
{
    shootPage(lightPalette(), QStringLiteral("page-light"), 1.0);
    shootPage(darkPalette(), QStringLiteral("page-dark"), 1.0);
    shootPage(lightPalette(), QStringLiteral("page-zoom-1.5"), 1.5);
}

TEST_F(EntriesGridShots, SheetsInBothSchemes)
{
    shootSheets(lightPalette(), QStringLiteral("light"));
    shootSheets(darkPalette(), QStringLiteral("dark"));
}

} // namespace entries_grid_shots_test
} // namespace qvl
