// Pictures of the Entries page over a realistic meet, in the light and the
// dark scheme, for people to look at (written under $QVL_SHOTS_DIR/entries/
// when that is set). Each is also checked for what a person would see at
// once: nothing cut off, no text that does not fit, the scheme's colours.

#include "common/gui_test_support.h"
#include "entries_fixture.h"
#include "ui/widget_test_support.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "views/common/entries_team_picker.h"
#include "views/common/per_meet_memory.h"
#include "views/entries/entries_browser.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_by_name.h"
#include "views/entries/entries_view.h"
#include "views/entries/individual_entry_pane.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Sets up the store, the remembered team and event, and the navigation state so that a new
// EntriesView opens straight on an event of the meet. shoot() then takes two pictures of the same
// page, first By Event, then Browse.
class EntriesShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        test::EntriesFixture f = test::makeEntriesFixture();
        // Qt button and menu texts read a single ampersand as a shortcut marker, so a name
        // containing one shows whether it is drawn as written.
        f.db.meets[1].name = QStringLiteral("Winter Championships & Time Trial");
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.db; }));
        meetID = f.meet.id;
        // Both memories must be written before a page is built. Two teams have entries at this
        // meet, so without a remembered team the page would ask for one and the check for byEvent
        // in shoot() would fail.
        rememberTeam(f.abc.id, meetID, *defaults);
        rememberEventID(f.girls100Free.id, QString::fromLatin1(kEntriesEventPrefix), meetID, *defaults);
        nav.setMeetID(meetID);
        selected = {f.db.entries[0].id, f.db.entries[6].id};
    }

    // The palette belongs to the whole application, so a dark one left behind would colour tests
    // that run later in this process.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    void shoot(const QPalette& palette, const QString& scheme)
    {
        // Set before the page exists, because widgets start from the application's palette when
        // they are created.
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
        // The browser starts on the page's team. With all teams shown, neither selected entry can
        // be hidden by the team choice.
        page.browser()->showTeam(std::nullopt);
        page.browser()->setSelection(selected);
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("entries/browse-") + scheme, &palette);
    }

    // The order of these members matters: defaults uses a file in dir and dataWindow uses
    // defaults, so destruction in reverse order ends with the directory.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    QUuid meetID;
    QSet<QUuid> selected;
};

// The individual pane with a row in every state (not entered, entered,
// scratched, exhibition, alternate, bonus, over and at the limit, inactive,
// swim-up, slower than the bonus cut), and one athlete's sheet.
class EntryPaneShots : public EntriesShots {
protected:
    // Changes the stored database. It appends an athlete and entries, so it is run once per
    // fixture; a second run would add them again.
    void prepare()
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            Meet& meet = db.meets[1];
            BonusEntryRule rule;
            rule.isOn = true;
            BonusTier tier;
            tier.minQualified = 1;
            tier.bonusAllowed = 1;
            rule.tiers = {tier};
            meet.bonusRule = rule;
            // Roe's entry from the fixture and the two copies below make three individual entries
            // against this maximum of 2.
            meet.eligibility.maxIndividualEntries = 2;
            meet.eligibility.maxRelayEntries = 1;
            meet.ageSettings = MeetAgeSettings{};
            meet.events[0].lowAge = 15;
            meet.events[0].highAge = 18;
            LaneConfig lanes;
            lanes.laneCount = 6;
            meet.laneConfig = lanes;
            db.athletes[2].isInactive = true;                                   // Nakamura
            db.entries[0].isBonus = true;                                        // Roe
            db.entries[1].isAlternate = true;                                    // Doe
            db.entries[2].isExhibition = true;                                   // Okafor, scratched
            const QUuid roe = db.athletes[0].id;
            MeetEntry im = db.entries[3];
            // A copy keeps the id of its source, so each copied entry needs a new one to be told
            // apart.
            im.id = QUuid::createUuid();
            im.athleteID = roe;
            MeetEntry im2 = im;
            im2.id = QUuid::createUuid();
            db.entries << im << im2; // Roe over the limit
            // Copied from Doe but with a new id, so no stored entry refers to this athlete and the
            // row shows as not entered.
            Athlete fresh = db.athletes[1];
            fresh.id = QUuid::createUuid();
            fresh.lastName = QStringLiteral("Ibarra");
            fresh.firstName = QStringLiteral("Lucía");
            // Age 14 on the meet's day in February 2026, one year under the band's lower end of
            // 15, which makes this a swim-up row.
            fresh.birthDate = QDateTime(QDate(2012, 1, 5), QTime(12, 0));
            db.athletes << fresh;
        }));
    }

    void shootPanes(const QPalette& palette, const QString& scheme)
    {
        prepare();
        QApplication::setPalette(palette);
        EntriesView page(store, nav, *dataWindow, nullptr, defaults.get());
        page.setPalette(palette);
        page.resize(1280, 640);
        ASSERT_TRUE(test::showAndActivate(&page));
        test::settle(200);
        ASSERT_TRUE(page.byEvent());
        // Nakamura is inactive and also younger than the band, so that row needs both the status
        // filter set to all and swim-up switched on.
        AthleteFilter filter = page.byEvent()->filter();
        filter.status = AthleteStatusFilter::all;
        page.byEvent()->setFilter(filter);
        page.byEvent()->setSwimUp(true);
        auto* pane = qobject_cast<IndividualEntryPane*>(page.byEvent()->pane());
        ASSERT_TRUE(pane);
        pane->refresh();
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("entries/individual-pane-") + scheme, &palette);

        page.setMode(EntriesMode::byName);
        ASSERT_TRUE(page.byName());
        page.byName()->selectAthlete(store.db().athletes[0].id);
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("entries/by-name-") + scheme, &palette);
    }
};

TEST_F(EntryPaneShots, IndividualPaneAndAthleteSheetInTheLightScheme)
{
    shootPanes(lightPalette(), QStringLiteral("light"));
}

TEST_F(EntryPaneShots, IndividualPaneAndAthleteSheetInTheDarkScheme)
{
    shootPanes(darkPalette(), QStringLiteral("dark"));
}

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
