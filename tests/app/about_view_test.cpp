/*
 * Exercises the About page by building the real view on a store and a navigation state, finding
 * its labels and links by their text and clicking them. The effects are read outside the view: in
 * the selection, the database, the addresses handed to a replaced URL opener, and the alerts a
 * scripted presenter collects. The opener and the two sync sources are process-wide; setting one
 * hands back the previous one, which is put back afterwards. Texts that depend on version, guide
 * path or sync are also checked as plain functions, with no widget.
 */
#include "app/about_view.h"
#include "app/about_texts.h"
#include "app/sidebar_sections.h"
#include "app/navigation_state.h"
#include "app/sidebar_customize_sheet.h"
#include "app/scripted_presenter.h"
#include "app/web_pages.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/page_buttons.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoomed_font.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using S = SidebarItem;

// Each part falls back on its own, a missing version to 0.0 and a missing build to 1, so the text
// keeps its shape whichever is absent.
TEST(AppVersionText, ShortVersionAndBuildWithTheirStandIns)
{
    EXPECT_EQ(appVersionText(QStringLiteral("2.4"), QStringLiteral("118")), QStringLiteral("2.4 (118)"));
    EXPECT_EQ(appVersionText(std::nullopt, QStringLiteral("118")), QStringLiteral("0.0 (118)"));
    EXPECT_EQ(appVersionText(QStringLiteral("2.4"), std::nullopt), QStringLiteral("2.4 (1)"));
    EXPECT_EQ(appVersionText(std::nullopt, std::nullopt), QStringLiteral("0.0 (1)"));
}

// The order of the members carries the lifetimes: the scale is built on the settings and the HUD
// model, the HUD model on the scheduler, and the view on the store, the navigation state and the
// scale. Members are destroyed last to first, so the presenter dies before the store, and TearDown
// detaches it by hand.
class AboutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        store.setPresenter(&presenter);
        // Takes the browser's place: it notes the address and returns the value opens has at the
        // time of the click, so a test can switch to failure halfway. It captures the fixture and
        // must not stay installed after it.
        previousOpener = setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return opens;
        });
    }
    void TearDown() override
    {
        about.reset();
        store.setPresenter(nullptr);
        setUrlOpener(std::move(previousOpener));
    }

    // Replaces any view from an earlier call. The sync sources have to be in place before this.
    // Events are processed so that showing and layout have happened before a test looks at the
    // widgets.
    AboutView& open()
    {
        about = std::make_unique<AboutView>(store, nav, *scale);
        about->resize(900, 700);
        about->show();
        QApplication::processEvents();
        return *about;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    std::unique_ptr<UIScale> scale;
    DatabaseStore store;
    NavigationState nav;
    QList<QUrl> opened;
    bool opens = true;
    test::ScriptedPresenter presenter;
    UrlOpener previousOpener;
    std::unique_ptr<AboutView> about;
};

TEST_F(AboutViewTest, SettingsRowsSelectTheirPagesAndNothingElse)
{
    AboutView& view = open();
    // Random identities, so that a row which cleared or changed the chosen meet or team would show
    // up in the comparison after the loop.
    nav.setMeetID(QUuid::createUuid());
    nav.setTeamID(QUuid::createUuid());
    const auto meet = nav.meetID();
    const auto team = nav.teamID();
    const struct {
        const char* text;
        S page;
    } rows[] = {
        {"Preferences (gender designation, defaults, age-up, age groups, scoring, diving, attendance, practice)",
         S::preferences},
        {"Backups, auto-backup and the Harnel exchange folder", S::database},
        {"Codes (groups, subgroups, school years, meet types)", S::codes},
        {"Folder Sync: the same database on your computers, through a shared folder", S::icloudSync},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Starts over from the About page for each row, so a link that does nothing can't pass on
        // the selection left by the row before.
        nav.setSelection(S::about);
        LinkButton* link = view.link(QString::fromUtf8(row.text));
        ASSERT_NE(link, nullptr);
        link->click();
        EXPECT_EQ(nav.selection(), row.page);
    }
    EXPECT_EQ(nav.meetID(), meet);
    EXPECT_EQ(nav.teamID(), team);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(store.isDirty());
}

TEST_F(AboutViewTest, CustomizingTheSidebarOpensTheSheetOverThePage)
{
    nav.setSelection(S::about);
    AboutView& view = open();
    EXPECT_FALSE(view.showCustomize());
    view.link(QStringLiteral("Customize the sidebar (show or hide programs)"))->click();
    EXPECT_TRUE(view.showCustomize());
    ASSERT_NE(view.customizeDialog(), nullptr);
    EXPECT_TRUE(view.customizeDialog()->isVisible());
    EXPECT_EQ(view.customizeDialog()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(nav.selection(), S::about);

    // The sheet edits the open database's layout.
    ASSERT_NE(view.customizeSheet(), nullptr);
    view.customizeSheet()->setShown(S::journal, false);
    // The change is already in the store's database while the sheet is still up, before Done is
    // pressed, and the hidden list holds nothing but this one item.
    EXPECT_EQ(store.db().preferences.sidebarLayout->hidden, QStringList{QStringLiteral("journal")});

    view.customizeSheet()->doneButton()->click();
    EXPECT_FALSE(view.showCustomize());
    EXPECT_EQ(nav.selection(), S::about);
    EXPECT_TRUE(view.isVisible());
}

TEST_F(AboutViewTest, LegalLinksOpenOnePageEachAndWhatCannotOpenIsSaid)
{
    AboutView& view = open();
    const struct {
        const char* text;
        const char* key;
    } links[] = {
        {"Privacy Policy", "privacy"}, {"License Agreement", "license"}, {"Terms of Sale", "terms"},
        {"Refunds", "refunds"},        {"Disclaimer", "disclaimer"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.text);
        opened.clear();
        LinkButton* button = view.link(QString::fromUtf8(link.text));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.front().toString(), websiteBaseAddress() + QString::fromLatin1(link.key));
    }

    EXPECT_TRUE(presenter.warnings.isEmpty());

    // No guide installed: nothing opens and the alert says why.
    opened.clear();
    // The rest depends on there being no guide on the machine that runs the test; with one, the
    // click would take another path, so the test stops here.
    ASSERT_FALSE(userGuidePath().has_value());
    view.userGuideButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(view.userGuideButton()->text(), QStringLiteral("Open the user guide"));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't open Quorvel Help")});
    EXPECT_EQ(presenter.warningDetails,
              QStringList{QStringLiteral("The user guide isn't installed with this copy of Quorvel.")});

    // No browser takes the page: the alert names the address.
    presenter.warnings.clear();
    presenter.warningDetails.clear();
    // The opener still notes the address but now reports failure, which is what leads the page to
    // its alert.
    opens = false;
    view.link(QStringLiteral("Refunds"))->click();
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't open the web page")});
    ASSERT_EQ(presenter.warningDetails.size(), 1);
    EXPECT_TRUE(presenter.warningDetails.front().contains(websiteBaseAddress() + QStringLiteral("refunds")));
}

// With a guide but no application for it, the alert says where the guide is.
TEST(UserGuideAlert, NamesTheGuideWhenNoBrowserCouldShowIt)
{
    EXPECT_EQ(userGuideFailureDetail(QStringLiteral("/opt/quorvel/share/quorvel/UserGuide.html")),
              QStringLiteral("No web browser on this computer could show the user guide. It is at "
                             "/opt/quorvel/share/quorvel/UserGuide.html; open it in a browser yourself."));
}

TEST_F(AboutViewTest, HeaderAndTextsOfThisPlatform)
{
    AboutView& view = open();
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Quorvel"));
    EXPECT_EQ(view.versionLabel()->text(),
              QStringLiteral("A Swimming & Diving Team Manager for Linux · version ") + appVersionText());
    ASSERT_NE(view.paragraph(QStringLiteral("The computer companion to Harnel for iPhone and iPad.")), nullptr);
    EXPECT_EQ(view.paragraph(QStringLiteral("The Mac companion")), nullptr);
    // This opening belongs to a sync that is off; with it on the card begins differently, as the
    // last test of the file checks. So the sync sources must not be left changed by another test.
    ASSERT_NE(view.paragraph(QStringLiteral("Everything stays in your .rurozu file")), nullptr);
    EXPECT_TRUE(view.paragraph(QStringLiteral("Everything stays"))->text().contains(QStringLiteral("on this computer")));
    EXPECT_TRUE(view.paragraph(QStringLiteral("Everything stays"))
                    ->text()
                    .contains(QStringLiteral("with Tesseract text recognition")));
    // Shortcuts are written the way this platform writes them.
    QLabel* keyboard = view.paragraph(QStringLiteral("Keyboard: "));
    ASSERT_NE(keyboard, nullptr);
    // The key name is computed because its native text depends on the platform and Qt's
    // translation; in English on Linux it is Ctrl+S.
    EXPECT_TRUE(keyboard->text().startsWith(
        QStringLiteral("Keyboard: ") + QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)
        + QStringLiteral(" save · ")));
    QLabel* thanks = view.paragraph(QStringLiteral("Quorvel is an independent product of "));
    ASSERT_NE(thanks, nullptr);
    EXPECT_TRUE(thanks->text().contains(QStringLiteral("SDIF is published by USA Swimming. Lenex is published by ")));
    EXPECT_TRUE(thanks->text().endsWith(QStringLiteral("follow the World Aquatics and NFHS DD tables.")));
}

TEST_F(AboutViewTest, FontsAndPaddingFollowTheZoom)
{
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is in the tree before the zoom is set on its ancestor, so the sizes below show that
    // a later change reaches it.
    about = std::make_unique<AboutView>(store, nav, *scale);
    layout->addWidget(about.get());
    ZoomEnvironment::setZoom(&root, 1.5);
    ZoomEnvironment::notifyChanged(&root);
    root.resize(1200, 800);
    root.show();
    QApplication::processEvents();

    // At zoom 1.5 the expected 39, 18 and 15 pixels are 1.5 times 26, 12 and 10, and the margin of
    // 30 is 1.5 times 20.
    EXPECT_DOUBLE_EQ(fontPixelSize(about->titleLabel()->font()), 39.0);
    EXPECT_DOUBLE_EQ(fontPixelSize(about->paragraph(QStringLiteral("Both apps keep"))->font()), 18.0);
    EXPECT_DOUBLE_EQ(fontPixelSize(about->paragraph(QStringLiteral("Diving dive sheets"))->font()), 15.0);
    EXPECT_EQ(about->column()->contentsMargins(), QMargins(30, 30, 30, 30));
    // Adding the view to the layout made root its parent, and a parent deletes its children. root
    // is a local and goes before TearDown, so without detaching here the view would be deleted
    // twice, by root and by about.reset().
    layout->removeWidget(about.get());
    about->setParent(nullptr);
}

} // namespace
// The page names the sync in use and says where its records go: the folder
// sync copies every record into a shared folder; only iCloud reaches the
// phone. No page that does not exist is named.
TEST(AboutSyncTexts, FollowTheServiceAndWhetherItIsOn)
{
    // An empty backend name is expected to read as the folder sync: of these three names only
    // cloudkit takes the second branch. With on and off this makes six combinations.
    for (const QString& backend : {QString(), QStringLiteral("folder"), QStringLiteral("cloudkit")}) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE((backend + (on ? " on" : " off")).toStdString());
            const AboutSyncTexts t = aboutSyncTexts(backend, on);
            const bool folder = backend != QStringLiteral("cloudkit");
            EXPECT_FALSE(t.harnelText.contains(QStringLiteral("Setup")));
            if (folder) {
                for (const QString& text : {t.settingsLink, t.harnelText, t.privacyText})
                    EXPECT_FALSE(text.contains(QStringLiteral("iCloud"))) << text.toStdString();
                EXPECT_TRUE(t.harnelText.contains(QStringLiteral("(Data \u25b8 Folder Sync)")));
                EXPECT_TRUE(t.harnelText.contains(QStringLiteral("doesn't reach the phone")));
                EXPECT_TRUE(t.privacyText.contains(QStringLiteral("every record of ")));
                EXPECT_TRUE(t.privacyText.contains(QStringLiteral("sync folder")));
                EXPECT_EQ(t.settingsSymbol, QStringLiteral("folder"));
            } else {
                EXPECT_EQ(t.settingsLink, QStringLiteral("iCloud Sync with Harnel on iPhone and iPad"));
                EXPECT_TRUE(t.harnelText.contains(QStringLiteral("With iCloud Sync on (Data \u25b8 iCloud Sync)")));
                EXPECT_TRUE(t.privacyText.contains(QStringLiteral("private iCloud storage")));
            }
            // Comparing with the flag checks both directions: the promise that nothing is sent
            // must be there when sync is off and gone when it is on, and the next line is the
            // reverse, for both services.
            EXPECT_EQ(t.privacyText.contains(QStringLiteral("Nothing is sent anywhere unless you turn on")), !on);
            EXPECT_EQ(t.privacyText.contains(QStringLiteral(" is on: ")), on);
        }
    }
}

TEST_F(AboutViewTest, PrivacyCardSaysTheFolderSyncIsOn)
{
    // Both sources are set before open() so the card is built with them. The previous ones are
    // kept because they serve the whole process, not just this view.
    const SyncBackendSource backend = setSyncBackendSource([] { return QStringLiteral("folder"); });
    const SyncInUseSource inUse = setSyncInUseSource([] { return true; });
    AboutView& view = open();
    QLabel* privacy = view.paragraph(QStringLiteral("Everything is kept in your .rurozu file"));
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->text(), aboutSyncTexts(QStringLiteral("folder"), true).privacyText);
    EXPECT_EQ(view.paragraph(QStringLiteral("Everything stays")), nullptr);
    setSyncInUseSource(inUse);
    setSyncBackendSource(backend);
}

} // namespace qvl
