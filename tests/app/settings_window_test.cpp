/*
 * Tests the code that opens website pages and the user guide, and the settings window with its
 * three tabs. The page and guide tests install a recorder in place of the desktop's opener and
 * then compare the recorded addresses, while the guide tests also write and remove real files so
 * that the found and not-found paths both run. The window tests share a fixture whose store,
 * navigation state and scale are handed to the window, and they read the effect of a click or key
 * back from those objects. Palettes are application-wide, so the fixture sets a light one around
 * each test.
 */
#include "ui/appearance.h"
#include "app/navigation_state.h"
#include "app/scale_controls.h"
#include "app/settings_window.h"
#include "app/web_pages.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/brand_palette.h"
#include "ui/cloud_sync_views.h"
#include "ui/focus_ring.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

using test::waitUntil;

// Records the addresses handed to the desktop instead of opening them.
class RecordedOpens {
public:
    // The opener is shared by the whole process, so installing this one also yields the one it
    // replaces, which is kept for the destructor.
    RecordedOpens()
    {
        // The lambda holds this object's address, so the recorder has to stay where it is for as
        // long as it is installed. It returns true for every address, so callers see each opening
        // succeed.
        m_previous = setUrlOpener([this](const QUrl& url) {
            urls.append(url);
            return true;
        });
    }
    // Puts back the opener found at construction. Nested recorders therefore have to end in
    // reverse order, as locals do.
    ~RecordedOpens() { setUrlOpener(std::move(m_previous)); }

    // Addresses in the order they were opened. Tests clear the list between steps so that its size
    // counts the openings of one step.
    QList<QUrl> urls;

private:
    UrlOpener m_previous;
};

TEST(WebPages, EachKeyIsAppendedToTheBaseAddressUnchanged)
{
    const QString base = QStringLiteral("https://example.org/legal/");
    for (WebsitePage page : allCases<WebsitePage>()) {
        SCOPED_TRACE(rawValue(page).toStdString());
        const auto url = websitePageUrl(base, page);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), base + rawValue(page));
    }
    // The loop takes the key from rawValue on both sides and would follow a renamed key without
    // failing. This line holds one key to its literal text.
    EXPECT_EQ(rawValue(WebsitePage::license), QStringLiteral("license"));

    // Only absolute https addresses with a host are opened.
    for (const char* bad : {"http://example.org/", "", "example.org/", "https:///", "ftp://example.org/",
                            "https://exa mple.org/"}) {
        // Among these are an address with no scheme, one with no host and one with a space in its
        // host name, so a check of the prefix alone would not reject them all.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(websitePageUrl(QString::fromLatin1(bad), WebsitePage::terms).has_value());
    }
}

TEST(WebPages, OpeningAPageOpensExactlyOneAddressAndOnlyForThePageKeys)
{
    RecordedOpens opens;
    // The built-in base is checked first, because the addresses expected below are formed by plain
    // joining and would be wrong without the closing slash.
    ASSERT_TRUE(websiteBaseAddress().startsWith(QLatin1String("https://")));
    ASSERT_TRUE(websiteBaseAddress().endsWith(QLatin1Char('/')));
    for (const QString& key : {QStringLiteral("privacy"), QStringLiteral("license"), QStringLiteral("terms"),
                              QStringLiteral("refunds"), QStringLiteral("disclaimer")}) {
        // Emptied for each key, so that a size of one means this key opened one address and not
        // that an earlier one did.
        opens.urls.clear();
        openWebsitePage(key);
        ASSERT_EQ(opens.urls.size(), 1);
        EXPECT_EQ(opens.urls.front().toString(), websiteBaseAddress() + key);
    }
    opens.urls.clear();
    // Keys are matched whole and with their case: "Privacy" and "privacy.html" both contain a real
    // key in some form and still open nothing.
    for (const QString& key : {QStringLiteral("Privacy"), QStringLiteral("privacy.html"), QStringLiteral("../admin"),
                              QStringLiteral("")})
        openWebsitePage(key);
    EXPECT_TRUE(opens.urls.isEmpty());
}

TEST(WebPages, TheUserGuideOpensOnlyWhenInstalled)
{
    RecordedOpens opens;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString path = QDir(folder).filePath(QStringLiteral("UserGuide.html"));
    // A guide left in the data folder by an earlier run would break the not-installed half, so it
    // is removed first. The result is ignored because the file is usually not there.
    QFile::remove(path);
    EXPECT_FALSE(userGuidePath().has_value());
    openUserGuide();
    EXPECT_TRUE(opens.urls.isEmpty());

    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body>Guide</body></html>");
    file.close();
    openUserGuide();
    ASSERT_EQ(opens.urls.size(), 1);
    EXPECT_EQ(opens.urls.front(), QUrl::fromLocalFile(path));
    // The data folder is not a temporary one and outlives the test, so the guide is taken away
    // again for the tests that expect none.
    QFile::remove(path);
}

// The program's own viewer comes first: a desktop with no browser "opens"
// the file and shows nothing. A viewer that cannot show it leaves the desktop
// to try.
TEST(WebPages, TheUserGuideOpensInTheProgramsOwnViewerFirst)
{
    RecordedOpens opens;
    QStringList viewed;
    // The viewer below reads this by reference, so changing it later changes the answer of the
    // viewer already installed.
    bool viewerShows = true;
    const UserGuideViewer before = setUserGuideViewer([&](const QString& path) {
        viewed << path;
        return viewerShows;
    });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString path = QDir(folder).filePath(QStringLiteral("UserGuide.html"));
    QFile::remove(path);
    // Without a file the call reports false and the viewer is not even asked, so the search for
    // the guide comes before either way of showing it.
    EXPECT_FALSE(openUserGuide());
    EXPECT_TRUE(viewed.isEmpty());

    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body>Guide</body></html>");
    file.close();
    EXPECT_TRUE(openUserGuide());
    EXPECT_EQ(viewed, QStringList{path});
    EXPECT_TRUE(opens.urls.isEmpty());

    viewerShows = false;
    // Still true, since the desktop's opener accepts what the viewer declined. It receives a file
    // URL, whereas the viewer was given the plain path.
    EXPECT_TRUE(openUserGuide());
    ASSERT_EQ(opens.urls.size(), 1);
    EXPECT_EQ(opens.urls.front(), QUrl::fromLocalFile(path));
    setUserGuideViewer(before);
    QFile::remove(path);
}

TEST(WebPages, TheUserGuideIsFoundWhereTheProgramInstallsItAndBesideABuiltProgram)
{
    // The temporary folder plays the part of an install prefix: the program sits in bin, and the
    // guide is looked for in share next to bin as well as in bin itself.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
    const QString program = root.filePath(QStringLiteral("bin"));
    EXPECT_FALSE(userGuidePath(program).has_value());

    // A failed ASSERT inside the lambda leaves only the lambda. The failure is recorded and the
    // test carries on to the lookup, which then fails too.
    const auto write = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    };
    // A folder of that name is not the guide.
    ASSERT_TRUE(root.mkpath(QStringLiteral("share/quorvel/UserGuide.html")));
    EXPECT_FALSE(userGuidePath(program).has_value());
    // The folder has to go before a file can be written under the same path.
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("share/quorvel/UserGuide.html"))).removeRecursively());

    // The copy beside the program is written first and checked alone. With both present
    // afterwards, the second lookup can only be decided by their order of preference.
    write(QDir(program).filePath(QStringLiteral("UserGuide.html")));
    EXPECT_EQ(userGuidePath(program), QDir(program).filePath(QStringLiteral("UserGuide.html")));
    // The installed guide comes before one beside the program.
    write(root.filePath(QStringLiteral("share/quorvel/UserGuide.html")));
    EXPECT_EQ(userGuidePath(program), root.filePath(QStringLiteral("share/quorvel/UserGuide.html")));
}

// Members are destroyed in reverse order of declaration, so the scale goes before the model and
// defaults it was made from, and the model before its scheduler. Windows are locals of the test
// body and end before all of them.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A settings file in a fresh folder means no test sees a value stored by another.
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        QApplication::setPalette(lightPalette());
    }
    // Tests here switch the scheme of the whole application, and later tests in the same process
    // would otherwise start dark.
    void TearDown() override { applyAppearanceScheme(QStringLiteral("light")); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    std::unique_ptr<UIScale> scale;
    NavigationState nav;
    DatabaseStore store;
};

TEST_F(SettingsWindowTest, HoldsTheSyncPreferencesAndAppearanceTabsAtLeast680By560)
{
    // The sync pane is made over the application's store by the installed
    // maker.
    DatabaseStore* paneStore = nullptr;
    CloudSyncViews views;
    views.settingsPane = [&paneStore](DatabaseStore& s) -> QWidget* {
        paneStore = &s;
        auto* pane = new QLabel(QStringLiteral("the sync pane"));
        pane->setObjectName(QStringLiteral("syncPane"));
        return pane;
    };
    // The maker is used while the window is being constructed, so it has to be installed before
    // that.
    setCloudSyncViews(views);
    SettingsWindow window(store, nav, *scale, hud);
    // Cleared at once, since the maker refers to a local of this test and the window already has
    // its pane.
    setCloudSyncViews({});
    EXPECT_EQ(paneStore, &store);
    ASSERT_EQ(window.tabs()->count(), 3);
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("Folder Sync"));
    EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral("Preferences"));
    EXPECT_EQ(window.tabs()->tabText(2), QStringLiteral("Appearance"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(window.tabs()->tabIcon(i).isNull()) << i;
    EXPECT_EQ(window.tabs()->widget(0)->objectName(), QStringLiteral("syncPane"));
    EXPECT_EQ(window.tabs()->widget(0), window.syncPane());
    EXPECT_EQ(window.tabs()->widget(2), window.appearancePane());
    // A new window opens on its first tab.
    EXPECT_EQ(window.currentTab(), SettingsTab::icloudSync);
    EXPECT_EQ(window.minimumSize(), QSize(680, 560));
    EXPECT_TRUE(window.isWindow());

    window.showTab(SettingsTab::appearance);
    // The window was never shown explicitly: showTab both selects the tab and shows the window.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.currentTab(), SettingsTab::appearance);
    window.showTab(SettingsTab::preferences);
    EXPECT_EQ(window.tabs()->currentWidget(), window.bridge());

    const auto labels = window.bridge()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Preferences live inside the main window."));
    EXPECT_EQ(window.bridge()->openButton()->text(), QStringLiteral("Open Preferences"));
}

// Two keys on three tabs make six rounds with the same window, so this also shows that a closed
// window can be shown again.
TEST_F(SettingsWindowTest, EscapeAndCtrlWCloseIt)
{
    SettingsWindow window(store, nav, *scale, hud);
    EXPECT_FALSE(window.windowIcon().isNull());
    const std::pair<const char*, QKeyCombination> keys[] = {
        {"Escape", QKeyCombination(Qt::Key_Escape)},
        {"Ctrl+W", QKeyCombination(Qt::ControlModifier, Qt::Key_W)},
    };
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        for (SettingsTab tab : {SettingsTab::icloudSync, SettingsTab::preferences, SettingsTab::appearance}) {
            window.showTab(tab);
            // The focus widget belongs to the active window, so sending the key earlier could miss
            // this window's controls.
            ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
            // Whichever control has the focus.
            if (QWidget* focus = QApplication::focusWidget())
                QTest::keyClick(focus, key.key(), key.keyboardModifiers());
            else
                QTest::keyClick(&window, key.key(), key.keyboardModifiers());
            EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
        }
    }
}

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b)
{
    // The weights add up to 1, so luminance runs from 0 for black to 1 for white. Black against
    // white gives 1.05 / 0.05 = 21, and equal colours give 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    // Larger over smaller, so the order of the two arguments does not matter.
    return std::max(x, y) / std::min(x, y);
}

TEST_F(SettingsWindowTest, EveryControlReachedWithTabShowsTheFocusRing)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        QApplication::setPalette(scheme);
        // Seen against the window, in both schemes.
        EXPECT_GE(contrast(FocusRing::ringColor(scheme), scheme.color(QPalette::Window)), 3.0);

        SettingsWindow window(store, nav, *scale, hud);
        window.setPalette(scheme);
        window.showTab(SettingsTab::appearance);
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
        // The presses may go round the tab order more than once, so distinct controls are counted
        // here and not presses.
        QSet<QWidget*> seen;
        for (int press = 0; press < 24; ++press) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            test::settle(20);
            SCOPED_TRACE(focus->metaObject()->className());
            seen.insert(focus);
            FocusRing* ring = FocusRing::instance();
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring->target(), focus);
            EXPECT_TRUE(ring->isVisible());
            // Ring and control may have different parents, so both are mapped to the window before
            // being compared. With a gap of 2, a control of 20 by 20 at (10, 10) needs a ring that
            // covers 24 by 24 from (8, 8).
            const QRect around(ring->mapTo(&window, QPoint(0, 0)), ring->size());
            const QRect control(focus->mapTo(&window, QPoint(0, 0)), focus->size());
            EXPECT_TRUE(around.contains(
                control.adjusted(-FocusRing::kGap, -FocusRing::kGap, FocusRing::kGap, FocusRing::kGap)));
            // Drawn: the ring's colour on its line beside the control.
            const QImage picture = window.grab().toImage();
            // One pixel beyond the gap, above the middle of the control: a top of 10 and a gap of
            // 2 give y = 7.
            const QPoint onLine(control.center().x(), control.top() - FocusRing::kGap - 1);
            // (Where the control's own box leaves room for the ring.)
            if (ring->parentWidget()->rect().contains(ring->geometry())) {
                const QColor drawn = picture.pixelColor(onLine);
                // With no ring drawn, this pixel would have the window's own colour and a ratio of
                // about 1.
                EXPECT_GE(contrast(drawn, scheme.color(QPalette::Window)), 2.0) << drawn.name().toStdString();
            }
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The Appearance tab's radio buttons, sliders and button all took part.
        EXPECT_GE(seen.size(), 4);
    }
}

TEST_F(SettingsWindowTest, OpenPreferencesClosesTheWindowSelectsThePageAndBringsTheMainWindowForward)
{
    QMainWindow main;
    main.show();
    nav.setSelection(SidebarItem::meets);
    nav.setMeetID(QUuid::createUuid());
    // Kept for comparison, because opening the preferences must change the page without dropping
    // the chosen meet.
    const auto meet = nav.meetID();
    SettingsWindow window(store, nav, *scale, hud);
    window.showTab(SettingsTab::preferences);
    // Qt counts a minimised window as visible, so the test has to check isMinimized as well to see
    // that the window really came back.
    main.showMinimized();
    ASSERT_TRUE(window.isVisible());

    window.bridge()->openButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(nav.selection(), SidebarItem::preferences);
    EXPECT_EQ(nav.meetID(), meet);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
}

// With no main window to bring forward, the page must still be selected and the settings window
// must still close.
TEST_F(SettingsWindowTest, OpenPreferencesWithoutAMainWindowOnlySelectsAndCloses)
{
    SettingsWindow window(store, nav, *scale, hud);
    window.showTab(SettingsTab::preferences);
    window.bridge()->openButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(nav.selection(), SidebarItem::preferences);
}

TEST_F(SettingsWindowTest, TheColourSchemeChangesEveryWindowAndTheContentZoomNone)
{
    QMainWindow main;
    main.show();
    SettingsWindow window(store, nav, *scale, hud);
    window.showTab(SettingsTab::appearance);
    // Moved away from 1.0 beforehand, so that the factors read at the end cannot be 1.0 merely
    // because nothing was ever zoomed.
    scale->setContentFactor(1.5);

    window.appearancePane()->schemePicker()->choose(QStringLiteral("dark"));
    EXPECT_EQ(scale->preferredColorScheme(), QStringLiteral("dark"));
    // The new palette reaches the windows through the event loop, so the test waits for it. The
    // main window is included because it has no link to the settings window.
    ASSERT_TRUE(waitUntil([&] { return isDarkAppearance(window.palette()) && isDarkAppearance(main.palette()); }));
    window.appearancePane()->schemePicker()->choose(QStringLiteral("light"));
    ASSERT_TRUE(waitUntil([&] { return !isDarkAppearance(window.palette()) && !isDarkAppearance(main.palette()); }));

    // The settings window sets no page zoom of its own: its views read the
    // defaults, whatever the main window's content zoom.
    EXPECT_DOUBLE_EQ(ZoomEnvironment::uiScaleFactor(window.appearancePane()), 1.0);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(window.appearancePane()), 1.0);
}

} // namespace
} // namespace qvl
