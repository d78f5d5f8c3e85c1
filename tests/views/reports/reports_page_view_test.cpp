// The Reports page widget: the list width at a zoom, Return running the
// chosen report, and pictures of the page in the light and dark appearance
// (written to $QVL_SHOTS_DIR/reportspage/ when that is set).

#include "reports_page_fixture.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include "common/gui_test_support.h"
#include "common/test_support.h"
#include "ui/appearance.h"
#include "ui/ui_scale.h"
#include "views/reports/report_set_menu_button.h"
#include "views/reports/report_settings_panel.h"
#include "views/reports/reports_page_view.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Each test gets its own page fixture, which holds the store, navigation, defaults and clock that
// the views are built on. The views are locals of the test body, so they are gone before the
// fixture is.
class ReportsPageView : public ::testing::Test {
protected:
    // The widths and pictures checked below depend on how the style measures and draws widgets, so
    // every platform uses the same one.
    void SetUp() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    // The palette belongs to the application, not to a view. Without this reset the dark one set
    // by Pictures would carry over into later tests.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    std::unique_ptr<ReportsView> makeView(UIScale* scale = nullptr)
    {
        ReportsPagePrompts prompts;
        auto view = std::make_unique<ReportsView>(
            page.store, page.navigation, page.dataWindow, scale, page.defaults, prompts,
            [this](const HTMLReport& report, const QString&, const Preferences&) { page.openedTitles << report.title; },
            [this] { return page.now; });
        return view;
    }

    test::ReportsPageFixture page;
};

TEST_F(ReportsPageView, ListPaneFollowsTheZoom)
{
    // Declared before the view, which is handed its address, so the view is destroyed first.
    UIScale scale(page.defaults, nullptr);
    scale.setContentFactor(1.5);
    const auto view = makeView(&scale);
    // 280 times 1.5 is 420. Equal minimum and maximum give the pane a fixed width.
    EXPECT_EQ(view->listPane()->minimumWidth(), 420);
    EXPECT_EQ(view->listPane()->maximumWidth(), 420);
    scale.setContentFactor(1.0);
    // At least 280, and as wide as the longest report name needs.
    const int width = view->listPane()->maximumWidth();
    EXPECT_EQ(view->listPane()->minimumWidth(), width);
    EXPECT_GE(width, 280);
    const QFontMetrics names(view->list()->font());
    const QAbstractItemModel* items = view->list()->model();
    // The model has two levels, groups at the top and reports as their children. Each name plus
    // one indentation must stay narrower than the pane.
    for (int g = 0; g < items->rowCount(); ++g) {
        const QModelIndex group = items->index(g, 0);
        for (int r = 0; r < items->rowCount(group); ++r) {
            const QString name = items->index(r, 0, group).data().toString();
            EXPECT_LT(names.horizontalAdvance(name) + view->list()->indentation(), width) << name.toStdString();
        }
    }
}

TEST_F(ReportsPageView, ReturnRunsTheChosenReportOnceAndNotUnderAPopup)
{
    const auto view = makeView();
    view->resize(1100, 800);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->model().setSelectedID(QStringLiteral("codes"));
    ASSERT_FALSE(view->showsPlaceholder());
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Return);
    EXPECT_EQ(page.openedTitles, QStringList{QStringLiteral("Codes")});

    // While the Presets menu is open, Return belongs to the menu.
    bool sawMenu = false;
    // showMenu() does not return until the menu is closed, so the key press is queued first and
    // runs inside the menu's own event loop. A popup that Return leaves open is closed here, or
    // showMenu() would keep the test waiting.
    QTimer::singleShot(50, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        sawMenu = popup != nullptr;
        if (popup)
            QTest::keyClick(popup, Qt::Key_Return);
        if (QWidget* still = QApplication::activePopupWidget())
            still->close();
    });
    view->presetsButton()->showMenu();
    EXPECT_TRUE(sawMenu);
    // The one title is from the Return pressed in the list; the one pressed in the menu added
    // none.
    EXPECT_EQ(page.openedTitles.size(), 1);
}

TEST_F(ReportsPageView, Pictures)
{
    QFile file(test::fixturePath(QStringLiteral("reports/club.rurozu")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TeamDatabase db = qvl::decodeDatabase(file.readAll());
    qvl::upgradeSchemaIfNeeded(db);
    page.store.setDatabaseForTest(db);
    // A fixed clock keeps anything that depends on the current time the same in the pictures from
    // one run to the next.
    page.now = test::at(2024, 3, 10, 12);

    // The palette is set before the view is made. Both passes share one page fixture, so the
    // placeholder check in the dark pass also shows that the report chosen in the light pass is
    // not carried over to a new view.
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        const auto view = makeView();
        view->resize(1100, 820);
        view->show();
        test::settle(150);
        EXPECT_TRUE(view->showsPlaceholder());
        test::checkScreenshot(*view, QStringLiteral("reportspage/placeholder-") + QString::fromLatin1(name), &palette);

        view->model().setSelectedID(QStringLiteral("attendanceSummary"));
        test::settle(150);
        EXPECT_FALSE(view->showsPlaceholder());
        // The attendance summary takes only its dates and swimmers, and runs.
        EXPECT_TRUE(view->runButton()->isEnabled());
        EXPECT_TRUE(view->panel()->isVisibleTo(view.get()));
        test::checkScreenshot(*view, QStringLiteral("reportspage/attendance-summary-") + QString::fromLatin1(name),
                              &palette);

        view->model().setSelectedID(QStringLiteral("zp.psychSheet"));
        test::settle(150);
        EXPECT_TRUE(view->runButton()->isEnabled()) << "the seeded meet lets it run";
        EXPECT_TRUE(view->panel()->isVisibleTo(view.get()));
        test::checkScreenshot(*view, QStringLiteral("reportspage/psych-sheet-") + QString::fromLatin1(name), &palette);
    }
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

TEST(ReportSetMenuButtonWidget, ItemsEditTheBoundSetAndShowTextsAsWritten)
{
    // The button reads and writes this set through the two lambdas below, which hold it by
    // reference, so it is declared before the button.
    std::set<int> selection{99}; // a value no choice holds
    ReportSetMenuButton button(QStringLiteral("Teams"), QStringLiteral("All teams"), false);
    button.bind<int>({{1, QStringLiteral("A&B")}, {2, QStringLiteral("C")}}, [&] { return selection; },
                     [&](const std::set<int>& s) { selection = s; });
    // 99 matches neither choice, so the button reads as if nothing were chosen.
    EXPECT_EQ(button.text(), QStringLiteral("All teams"));

    QMenu* menu = button.rebuiltMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4); // all entry, divider, two choices
    EXPECT_TRUE(actions[1]->isSeparator());
    // Qt takes a single & in an action's text as a shortcut mark; doubled, it is shown as one.
    EXPECT_EQ(actions[2]->text(), QStringLiteral("A&&B"));
    EXPECT_FALSE(actions[2]->isChecked());
    actions[2]->trigger();
    // Choosing an entry adds its value and keeps the unknown one: {99} becomes {1, 99}.
    EXPECT_EQ(selection, (std::set<int>{1, 99}));
    EXPECT_EQ(button.text(), QStringLiteral("A&&B"));

    menu = button.rebuiltMenu();
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    // The first entry empties the whole set, 99 included.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(button.text(), QStringLiteral("All teams"));
}

} // namespace
} // namespace qvl
