// The Preferences page offscreen: the ten tabs with "&" shown once, the
// favourite filters as the tenth tab, fields that write every keystroke
// without being reset under the cursor, and visiting the tabs writing
// nothing. Pictures of the Conversion and Favorite Filters tabs in both
// schemes go under $QVL_SHOTS_DIR/setup/ when that is set.

#include "setup_fixture.h"
#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "views/setup/favorite_filters_view.h"
#include "views/setup/preferences/preferences_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qvl {
namespace preferences_view_test {
namespace {

TEST(PreferencesViewTest, TabsShowAndVisitingThemWritesNothing)
{
    TeamDatabase db;
    db.preferences.divingDDColumn = QStringLiteral("zz");
    db.preferences.practiceDefaultMinutes = 300;
    test::SetupStore store(db);
    const QDateTime updated = store.db().updatedAt;
    const QStringList settings = UserDefaults::standard().allKeys();
    PreferencesView view(store);
    view.resize(840, 600);
    view.show();
    test::settle(30);
    QTabBar* tabs = view.tabBar();
    ASSERT_EQ(tabs->count(), 10);
    EXPECT_EQ(tabs->tabText(6), QStringLiteral("Folders && Fees"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    const quint64 revision = store.revision();
    for (int tab = 0; tab < 10; ++tab) {
        tabs->setCurrentIndex(tab);
        test::settle(10);
    }
    EXPECT_TRUE(view.favoriteFilters());
    EXPECT_EQ(store.revision(), revision);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.db().updatedAt, updated);
    EXPECT_EQ(UserDefaults::standard().allKeys(), settings);
    EXPECT_EQ(store.db().preferences.divingDDColumn, QStringLiteral("zz"));
    EXPECT_EQ(store.db().preferences.practiceDefaultMinutes, 300);
}

TEST(PreferencesViewTest, AFieldWritesEveryKeystrokeAndKeepsItsCursor)
{
    test::SetupStore store;
    PreferencesView view(store);
    view.resize(840, 600);
    ASSERT_TRUE(test::showAndActivate(&view));
    view.tabBar()->setCurrentIndex(5);
    test::settle(30);
    auto* sixth = view.findChild<QLineEdit*>(QStringLiteral("customFieldName6"));
    ASSERT_TRUE(sixth);
    EXPECT_EQ(sixth->placeholderText(), QStringLiteral("Custom field 6"));
    sixth->setFocus();
    QTest::keyClicks(sixth, QStringLiteral("Lan"));
    sixth->setCursorPosition(1);
    QTest::keyClick(sixth, Qt::Key_X);
    EXPECT_EQ(store.db().preferences.customFieldNames.value(5), QStringLiteral("Lxan"));
    EXPECT_EQ(sixth->cursorPosition(), 2);
    EXPECT_TRUE(store.undoStack().isEmpty());

    view.tabBar()->setCurrentIndex(4);
    test::settle(30);
    auto* picker = view.findChild<QComboBox*>(QStringLiteral("conversionSetPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Standard (Hy-Tek compatible)"));
    picker->setCurrentIndex(3);
    Q_EMIT picker->activated(3);
    EXPECT_EQ(store.db().preferences.conversionSetChoice, QStringLiteral("NFHS"));
}

TEST(PreferencesViewTest, ShowingAStoredValueOutsideAPickersChoicesKeepsIt)
{
    TeamDatabase db;
    db.preferences.defaultState = QStringLiteral("ZZ");
    db.preferences.practiceTrainingLevel = QStringLiteral("Olympic");
    test::SetupStore store(db);
    PreferencesView view(store);
    view.resize(840, 600);
    view.show();
    view.tabBar()->setCurrentIndex(1);
    test::settle(30);
    auto* state = view.findChild<QComboBox*>(QStringLiteral("defaultStatePicker"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->currentIndex(), -1);
    auto* lsc = view.findChild<QComboBox*>(QStringLiteral("defaultLSCPicker"));
    ASSERT_TRUE(lsc);
    EXPECT_EQ(lsc->currentText(), QStringLiteral("None"));
    lsc->setCurrentIndex(0);
    Q_EMIT lsc->activated(0);
    EXPECT_EQ(store.db().preferences.defaultLSC, QString());
    EXPECT_EQ(store.db().preferences.defaultState, QStringLiteral("ZZ"));

    view.tabBar()->setCurrentIndex(8);
    test::settle(30);
    auto* level = view.findChild<QComboBox*>(QStringLiteral("trainingLevelPicker"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->currentIndex(), -1);
    EXPECT_EQ(store.db().preferences.practiceTrainingLevel, QStringLiteral("Olympic"));
}

TEST(PreferencesShots, ConversionAndFavoriteFiltersTabs)
{
    for (const bool dark : {false, true}) {
        const QPalette palette = dark ? darkPalette() : lightPalette();
        const QString scheme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        QApplication::setPalette(palette);
        TeamDatabase db;
        FavoriteFilter filter;
        filter.name = QStringLiteral("Seniors");
        filter.isDefault = true;
        db.favoriteFilters = {filter};
        test::SetupStore store(db);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
        DataWindowStore dataWindow(defaults);
        PreferencesView view(store, &dataWindow);
        view.setPalette(palette);
        view.resize(840, 600);
        ASSERT_TRUE(test::showAndActivate(&view));
        view.tabBar()->setCurrentIndex(4);
        test::settle(150);
        test::checkScreenshot(view, QStringLiteral("setup/preferences-conversion") + scheme, &palette);
        view.tabBar()->setCurrentIndex(9);
        test::settle(150);
        test::checkScreenshot(view, QStringLiteral("setup/preferences-favorite-filters") + scheme, &palette);
        // The whole General tab, with the NISCA row of the power points card.
        ASSERT_TRUE(store.mutateWithoutUndo(
            [](TeamDatabase& d) { d.preferences.powerPointsTable = PowerPointsTable::nisca; }));
        view.tabBar()->setCurrentIndex(0);
        view.resize(840, 1700);
        test::settle(150);
        test::checkScreenshot(view, QStringLiteral("setup/preferences-general-full") + scheme, &palette);
        view.resize(840, 600);
        for (const int tab : {0, 1, 2, 3, 5, 6, 7, 8}) {
            view.tabBar()->setCurrentIndex(tab);
            test::settle(100);
            test::checkScreenshot(view, QStringLiteral("setup/preferences-tab%1").arg(tab) + scheme, &palette);
        }
    }
    QApplication::setPalette(lightPalette());
}

} // namespace
} // namespace preferences_view_test
} // namespace qvl
