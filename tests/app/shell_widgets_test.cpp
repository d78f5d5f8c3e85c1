/*
 * Tests the smaller widgets around the main window: scale controls, appearance pane, page list,
 * icon rail, zoom badge and the hiding of widgets from accessibility. Most tests change a value
 * through one widget or the shared scale and read the result from another widget, the badge model
 * or the stored defaults. Two clocks are in play: the badge's showing time passes only when the
 * manual scheduler is advanced, while fades, layouts and palette changes need the real event loop
 * to run or be waited for.
 */
#include "app/accessibility.h"
#include "app/magnifying_container.h"
#include "app/navigation_state.h"
#include "app/pinch_zoom_controller.h"
#include "app/scale_controls.h"
#include "app/sidebar_column.h"
#include "app/sidebar_icon_rail.h"
#include "app/sidebar_visibility.h"
#include "app/zoom_hud_badge.h"
#include "object_without_type_information.h"
#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/brand_palette.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "ui/zoom_live_model.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace std::chrono_literals;

using test::waitUntil;

// The controller is made from the scheduler, the badge model and the live model, and is declared
// after them so that it is destroyed first. The scale likewise goes before the defaults and the
// badge model it was given.
class ShellWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        controller = std::make_unique<PinchZoomController>(scheduler, hud, live);
        QApplication::setPalette(lightPalette());
    }

    // Some tests set a dark palette on the whole application, and one that stops halfway would
    // leave it to the next test.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    ZoomHUDModel hud{scheduler};
    ZoomLiveModel live;
    std::unique_ptr<UIScale> scale;
    std::unique_ptr<PinchZoomController> controller;
};

// Follows one control over its whole range: the neutral factor, both ends, values between two
// steps, the slider and the reset. Button clicks depend on the enabled states checked here, since
// Qt ignores click() on a disabled button.
TEST_F(ShellWidgetsTest, ScaleControlButtonsFollowTheFactor)
{
    UIScalePanel panel(*scale, hud);
    panel.show();
    UIScaleControl* content = panel.contentControl();

    // At the neutral factor there is nothing to reset, and the percentage is drawn in the quiet
    // secondary colour. Any other factor, such as the 1.05 below, enables the reset and turns the
    // text to the accent colour.
    EXPECT_EQ(content->percentLabel()->text(), QStringLiteral("100%"));
    EXPECT_FALSE(content->resetButton()->isEnabled());
    EXPECT_EQ(content->percentLabel()->palette().color(QPalette::WindowText),
              secondaryTextColor(content->palette()));

    scale->setContentFactor(1.05);
    EXPECT_EQ(content->percentLabel()->text(), QStringLiteral("105%"));
    EXPECT_TRUE(content->resetButton()->isEnabled());
    EXPECT_EQ(content->percentLabel()->palette().color(QPalette::WindowText),
              brandAccent().resolved(content->palette()));

    // 0.5 is the lowest factor, so zooming out is off there, just as zooming in is off at 1.5
    // further down.
    scale->setContentFactor(0.5);
    EXPECT_FALSE(content->zoomOutButton()->isEnabled());
    scale->setContentFactor(0.52);
    EXPECT_TRUE(content->zoomOutButton()->isEnabled());
    // 0.52 is less than one step above the bottom. A full step would reach 0.47, so the expected
    // 0.5 shows that the result is held to the range.
    content->zoomOutButton()->click();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 0.5);
    scale->setContentFactor(1.5);
    EXPECT_FALSE(content->zoomInButton()->isEnabled());

    // After a pinch left the factor off the grid.
    scale->setContentFactor(1.03);
    // The expected value is that of adding a step of 0.05 and then taking the nearest multiple of
    // it: 1.03 becomes 1.08, which goes to 1.10. Merely moving to the next multiple would have
    // given 1.05.
    content->zoomInButton()->click();
    EXPECT_NEAR(scale->contentFactor(), 1.1, 1e-9);
    scale->setContentFactor(1.03);
    // The same rule downwards: 1.03 less 0.05 is 0.98, and the nearest multiple is 1.00.
    content->zoomOutButton()->click();
    EXPECT_NEAR(scale->contentFactor(), 1.0, 1e-9);
    EXPECT_FALSE(hud.contentText().has_value()); // zoom buttons show no badge

    content->slider()->setValue(content->slider()->maximum());
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.5);
    // Unlike the zoom buttons, the content's reset does announce the new factor in the badge.
    content->resetButton()->click();
    EXPECT_DOUBLE_EQ(scale->contentFactor(), 1.0);
    EXPECT_EQ(hud.contentText(), QStringLiteral("100%"));

    scale->setSidebarFactor(1.2);
    panel.sidebarControl()->resetButton()->click();
    EXPECT_DOUBLE_EQ(scale->sidebarFactor(), 1.0);
    // The sidebar's reset stays silent, in contrast to the content's reset above.
    EXPECT_FALSE(hud.sidebarText().has_value());
    EXPECT_EQ(panel.contentControl()->zoomInButton()->toolTip(), QStringLiteral("Zoom in 5%"));
}

TEST_F(ShellWidgetsTest, AppearancePaneBindsSchemeSlidersAndResetBoth)
{
    AppearanceSettingsPane pane(*scale, hud);
    pane.resize(460, 560);
    pane.show();
    // Both factors start at 1.0. The button is enabled as soon as either of them moves, which the
    // sidebar factor alone does below.
    EXPECT_FALSE(pane.resetBothButton()->isEnabled());
    // Light and Dark only: the stored "system" of a first launch checks
    // neither.
    EXPECT_EQ(scale->preferredColorScheme(), QStringLiteral("system"));
    EXPECT_TRUE(pane.schemePicker()->checkedTag().isEmpty());
    QStringList options;
    for (QRadioButton* radio : pane.schemePicker()->findChildren<QRadioButton*>())
        options.append(radio->text());
    EXPECT_EQ(options, (QStringList{QStringLiteral("Light Mode"), QStringLiteral("Dark Mode")}));

    scale->setSidebarFactor(1.1);
    EXPECT_TRUE(pane.resetBothButton()->isEnabled());
    EXPECT_EQ(pane.sidebarPercentLabel()->text(), QStringLiteral("110%"));
    pane.resetBothButton()->click();
    EXPECT_DOUBLE_EQ(scale->sidebarFactor(), 1.0);
    // Only the sidebar had been changed, yet resetting both announces the content's factor.
    EXPECT_EQ(hud.contentText(), QStringLiteral("100%"));
    EXPECT_FALSE(pane.resetBothButton()->isEnabled());

    // Two slider units take the factor from 1.0 to 1.1, so one unit stands for 0.05.
    pane.contentSlider()->setValue(pane.contentSlider()->value() + 2);
    EXPECT_NEAR(scale->contentFactor(), 1.1, 1e-9);
    EXPECT_EQ(pane.contentPercentLabel()->text(), QStringLiteral("110%"));
    // The factor is already in the defaults when setValue returns, with no separate save.
    EXPECT_NEAR(defaults->doubleValue(QStringLiteral("ui_scale_factor")), 1.1, 1e-9);

    // Dark Mode in the pane, then Light in the panel.
    UIScalePanel panel(*scale, hud);
    // Pane and panel are bound to the same scale, so a choice in one shows in the other at once.
    // Only the application's palette lags behind, until its queued change has run.
    pane.schemePicker()->choose(QStringLiteral("dark"));
    EXPECT_EQ(scale->preferredColorScheme(), QStringLiteral("dark"));
    EXPECT_EQ(panel.schemePicker()->checkedTag(), QStringLiteral("dark"));
    QApplication::processEvents(); // the queued appearance change
    EXPECT_TRUE(isDarkAppearance(QApplication::palette()));
    panel.schemePicker()->choose(QStringLiteral("light"));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("ui_color_scheme")), QStringLiteral("light"));
    EXPECT_EQ(pane.schemePicker()->checkedTag(), QStringLiteral("light"));
    QApplication::processEvents();
    EXPECT_FALSE(isDarkAppearance(QApplication::palette()));
    // There is no "system" choice to make.
    pane.schemePicker()->choose(QStringLiteral("system"));
    // The tag matches none of the pane's options, so the choice is ignored and the earlier one
    // stays in force.
    EXPECT_EQ(scale->preferredColorScheme(), QStringLiteral("light"));

    // A stored text that is none of the options checks nothing.
    scale->setPreferredColorScheme(QStringLiteral("sepia"));
    EXPECT_TRUE(pane.schemePicker()->checkedTag().isEmpty());
    scale->setPreferredColorScheme(QStringLiteral("light"));
    // Runs the queued change back to light now, so that the later switch to dark starts from a
    // settled light state.
    QApplication::processEvents();

    // The shortcut is spelled differently from platform to platform, so the expected text is built
    // from the key sequence and not written out.
    EXPECT_TRUE(AppearanceSettingsPane::zoomHelpText().contains(
        QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText)));

    // The slider steps above left the content at 1.1.
    scale->setContentFactor(1.0);
    test::saveScreenshot(pane, QStringLiteral("appearance-pane-light"));
    scale->setPreferredColorScheme(QStringLiteral("dark"));
    QApplication::processEvents();
    EXPECT_TRUE(isDarkAppearance(QApplication::palette()));
    // The palette reaches the widgets through posted events.
    EXPECT_TRUE(waitUntil([&] { return isDarkAppearance(pane.palette()); }));
    test::saveScreenshot(pane, QStringLiteral("appearance-pane-dark"));
}

// The factory that hides widgets is asked about every object that takes
// focus, the web engine's items among them (the help window), which carry no
// type information: asking about one must neither stop the program under the
// checkers nor claim it.
TEST(AccessibilityFactory, AnswersForHiddenWidgetsAndPassesOverObjectsWithoutTypeInformation)
{
    QWidget hidden;
    hideFromAccessibility(&hidden);
    QWidget shown;
    // Both widgets are really shown, because Qt reports a widget that is not shown as invisible
    // anyway. The difference found below can then only come from the mark on the first one.
    hidden.show();
    shown.show();
    QObject parent;
    QObject* foreign = test::makeObjectWithoutTypeInformation(&parent);

    // No interface at all is the right answer for an object that is not a widget and that no
    // factory knows.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(foreign), nullptr);
    QAccessibleInterface* hiddenFace = QAccessible::queryAccessibleInterface(&hidden);
    ASSERT_NE(hiddenFace, nullptr);
    EXPECT_TRUE(hiddenFace->state().invisible);
    QAccessibleInterface* shownFace = QAccessible::queryAccessibleInterface(&shown);
    ASSERT_NE(shownFace, nullptr);
    EXPECT_FALSE(shownFace->state().invisible);
}

TEST_F(ShellWidgetsTest, ZoomBadgeShowsTheModelsTextAndFadesOut)
{
    QWidget area;
    area.resize(300, 200);
    // Attached to the content target only, so the sidebar's factor shown a little later must leave
    // it hidden.
    ZoomHUDBadge* badge = ZoomHUDBadge::attach(&area, ZoomTarget::content, hud);
    area.show();
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(badge));
    EXPECT_TRUE(badge->isHidden());

    hud.show(ZoomTarget::sidebar, false, 1.2); // the other target's badge
    EXPECT_TRUE(badge->isHidden());

    hud.show(ZoomTarget::content, true, 1.25);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), QStringLiteral("125%"));
    // Widget geometry is in whole pixels, so the two centres may differ by rounding. The tolerance
    // allows for that.
    EXPECT_NEAR(badge->geometry().center().x(), area.rect().center().x(), 1.5);
    // The fade in runs on real time, so it is waited for and not advanced with the scheduler.
    EXPECT_TRUE(waitUntil([&] { return badge->opacity() > 0.99; }));
    test::saveScreenshot(area, QStringLiteral("zoom-badge"));

    // Ends the showing time on the manual clock. The fade out that follows runs on real time
    // again, which is why the badge is no longer showing but is not yet hidden.
    scheduler.advance(900ms);
    EXPECT_FALSE(badge->isShowing());
    EXPECT_EQ(badge->text(), QStringLiteral("125%")); // still drawn while fading
    EXPECT_TRUE(waitUntil([&] { return badge->isHidden(); }));

    // Resized while the badge is hidden: the next showing has to use the new width, whose middle
    // is 250, and not the old one of 150.
    area.resize(500, 200);
    hud.show(ZoomTarget::content, false, 0.9);
    EXPECT_NEAR(badge->geometry().center().x(), 250, 1.5);
}

TEST_F(ShellWidgetsTest, AHiddenPageStaysSelectedWhenThePageListTakesTheFocus)
{
    // Declared before the window, so that it outlives the column that the window owns and that was
    // made with it.
    NavigationState nav;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* column = new SidebarColumn(*scale, nav, hud, controller.get());
    layout->addWidget(column);
    window.show();
    // Qt delivers keyboard focus only inside the active window, and the focus change is the point
    // of this test.
    QApplication::setActiveWindow(&window);
    column->setHiddenPages({QStringLiteral("teams")});
    // The page is selected after its row has been hidden, so the list has no row for the selection
    // and no current row when the focus arrives.
    nav.setSelection(SidebarItem::teams);

    // A list taking the focus without a current row makes its first row
    // current; that is not the user choosing Home.
    column->pageList()->clearFocus();
    // The focus was cleared just before, because a list that already had it would get no focus
    // event from this call.
    column->pageList()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(nav.selection(), SidebarItem::teams);
    EXPECT_FALSE(column->pageList()->highlightedPage().has_value());
}

TEST_F(ShellWidgetsTest, SidebarColumnListsVisiblePagesAndFollowsTheSelection)
{
    NavigationState nav;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new SidebarColumn(*scale, nav, hud, controller.get());
    layout->addWidget(column);
    window.resize(240, 900);
    window.show();

    SidebarListModel* model = column->pageList()->listModel();
    // 42 rows in all. Headers are rows of the same model, so a row number is not a page number,
    // and pages are looked up with indexOf.
    EXPECT_EQ(model->rowCount(), 35 + 7); // pages and seven headers
    EXPECT_EQ(column->pageList()->highlightedPage(), SidebarItem::home);

    // Choosing a row selects its page.
    column->pageList()->setCurrentIndex(model->indexOf(SidebarItem::results));
    EXPECT_EQ(nav.selection(), SidebarItem::results);

    // Everything hideable hidden: Home, Setup with Preferences, Data with
    // Settings & About.
    QStringList hidden;
    for (SidebarItem page : allCases<SidebarItem>())
        hidden.append(rawValue(page));
    // The list names every page, including those that cannot be hidden. These stay, and a header
    // stays only while a page under it is left, so five rows remain.
    column->setHiddenPages(hidden);
    QStringList rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append(model->index(i).data().toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Home"), QStringLiteral("Setup"),
                                 QStringLiteral("Preferences"), QStringLiteral("Data"),
                                 QStringLiteral("Settings & About")}));
    // The hidden page stays selected, with no row highlighted.
    EXPECT_EQ(nav.selection(), SidebarItem::results);
    // The selection lives in the navigation state and not in the list, so removing a row clears
    // the highlight and nothing else.
    EXPECT_FALSE(column->pageList()->highlightedPage().has_value());
    column->setHiddenPages({});

    // Headers cannot be chosen.
    EXPECT_FALSE(model->flags(model->index(1)) & Qt::ItemIsSelectable);

    // As long as the sidebar factor has stayed at 1.0, the list sits in the column directly and
    // not inside a zooming host.
    EXPECT_FALSE(column->isListHosted());
    nav.setSelection(SidebarItem::entries);
    test::saveScreenshot(window, QStringLiteral("sidebar-column-light"));
    QApplication::setPalette(darkPalette());
    // The palette reaches the widgets through posted events, which have to run before the picture
    // is taken.
    QApplication::processEvents();
    test::saveScreenshot(window, QStringLiteral("sidebar-column-dark"));
    QApplication::setPalette(lightPalette());

    // Moving the sidebar factor away from 1.0 hosts the list at that zoom.
    scale->setSidebarFactor(1.2);
    EXPECT_TRUE(column->isListHosted());
    EXPECT_NEAR(ZoomEnvironment::zoom(column->pageList()), 1.2, 1e-9);
    // Hosting puts the list into another parent, and the highlighted page has to survive that
    // move.
    EXPECT_EQ(column->pageList()->highlightedPage(), SidebarItem::entries);
    QApplication::processEvents();
    test::saveScreenshot(window, QStringLiteral("sidebar-column-120"));
    scale->setSidebarFactor(1.0);
    EXPECT_TRUE(column->isListHosted()); // stays hosted for the run
    EXPECT_NEAR(ZoomEnvironment::zoom(column->pageList()), 1.0, 1e-9);

    // The list is the sidebar's pinch region.
    const QPoint inList = column->listArea()->mapTo(&window, column->listArea()->rect().center());
    // Regions are looked up by window coordinates, so the middle of the list area is mapped to the
    // window first.
    EXPECT_NE(controller->region(&window, inList), nullptr);
}

TEST_F(ShellWidgetsTest, ColourSchemeChoicesWrapRatherThanBeCutInTheSidebarPanel)
{
    scale->setPanelFolded(false); // it starts folded; its choices show once opened
    UIScalePanel panel(*scale, hud);
    panel.show();
    const auto radios = panel.schemePicker()->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[0]->text(), QStringLiteral("Light"));
    EXPECT_EQ(radios[1]->text(), QStringLiteral("Dark"));
    for (const int width : {210, 240, 300, 380}) {
        SCOPED_TRACE(width);
        // A narrower panel may have to put the options on two lines and so needs more height. The
        // height is therefore asked for at each width.
        panel.resize(width, panel.heightForWidth(width));
        QApplication::processEvents();
        // Gathers the area taken by the options already checked. It starts out empty, and an empty
        // rectangle intersects nothing, so the first option passes and the second is compared with
        // the first.
        QRect used;
        for (QRadioButton* radio : radios) {
            // Each option whole, inside the picker and the panel.
            EXPECT_EQ(radio->size(), radio->sizeHint());
            // The options are placed in their picker's coordinates, so they are mapped to the
            // panel before being compared with its edges.
            const QRect inPanel(radio->mapTo(&panel, QPoint(0, 0)), radio->size());
            EXPECT_TRUE(panel.rect().contains(inPanel));
            EXPECT_TRUE(panel.schemePicker()->rect().contains(radio->geometry()));
            EXPECT_FALSE(used.intersects(radio->geometry()));
            used = used.united(radio->geometry());
        }
    }
    // Where there is room for both they share one line.
    panel.resize(600, panel.heightForWidth(600));
    QApplication::processEvents();
    // An equal top edge means a single line. At narrower widths the second option may move below
    // the first.
    EXPECT_EQ(radios[0]->y(), radios[1]->y());
    panel.resize(240, panel.heightForWidth(240));
    QApplication::processEvents();
    test::saveScreenshot(panel, QStringLiteral("scale-panel-240"));
}

TEST_F(ShellWidgetsTest, IconRailShowsVisibleSectionsAndReportsPresses)
{
    // Empty until the rail reports a press, so a missing call cannot be mistaken for a page.
    std::optional<SidebarItem> selected;
    int expanded = 0;
    // The rail gets its sections, its selection and two callbacks, and no navigation state. The
    // callbacks refer to the locals above, which are declared first and so outlive the rail.
    SidebarIconRail rail(visibleSidebarSections({}), SidebarItem::home,
                         [&](SidebarItem p) { selected = p; }, [&] { ++expanded; });
    rail.resize(56, 1300);
    rail.show();
    EXPECT_EQ(rail.width(), 56);
    EXPECT_EQ(rail.pageButtons().size(), 35);
    // As many dividers as the full page list has headers. Home stands above the first one.
    EXPECT_EQ(rail.sectionDividerCount(), 7);
    EXPECT_EQ(rail.expandButton()->toolTip(),
              QStringLiteral("Show Sidebar (%1)")
                  .arg(sidebarToggleShortcut().toString(QKeySequence::NativeText)));
    // The shortcut is part of the tooltip only, so a screen reader announces the plain name.
    EXPECT_EQ(rail.expandButton()->accessibleName(), QStringLiteral("Show Sidebar"));

    RailButton* entries = nullptr;
    for (RailButton* b : rail.pageButtons()) {
        if (b->page() == SidebarItem::entries)
            entries = b;
        // Checked for each button, so this proves both that Home is marked and that no other page
        // is.
        EXPECT_EQ(b->isSelected(), b->page() == SidebarItem::home);
    }
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->toolTip(), QStringLiteral("Entries \u2014 Meets"));
    EXPECT_EQ(entries->accessibleName(), QStringLiteral("Entries \u2014 Meets"));
    entries->click();
    // The press is reported through the callback, and the rail's own mark moves only with the
    // later call to setSelection.
    EXPECT_EQ(selected, SidebarItem::entries);
    EXPECT_TRUE(rail.pageButtons().front()->isSelected()); // the caller decides
    rail.setSelection(SidebarItem::entries);
    EXPECT_TRUE(entries->isSelected());
    rail.expandButton()->click();
    EXPECT_EQ(expanded, 1);

    rail.resize(56, 1300);
    test::saveScreenshot(rail, QStringLiteral("icon-rail-light"));
    QApplication::setPalette(darkPalette());
    QApplication::processEvents();
    test::saveScreenshot(rail, QStringLiteral("icon-rail-dark"));
    QApplication::setPalette(lightPalette());

    // With everything hideable hidden: three buttons, dividers before Setup
    // and Data only.
    QStringList hidden;
    for (SidebarItem page : allCases<SidebarItem>())
        hidden.append(rawValue(page));
    // Replaces the buttons for the given sections. The entries button is not used after this, as
    // its page is no longer on the rail.
    rail.setSections(visibleSidebarSections(hidden));
    // Home, Preferences and Settings & About are left, the same pages that the full list keeps
    // when everything is hidden.
    EXPECT_EQ(rail.pageButtons().size(), 3);
    EXPECT_EQ(rail.sectionDividerCount(), 2);
}

} // namespace
} // namespace qvl
