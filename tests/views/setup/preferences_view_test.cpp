// The Preferences page offscreen: the ten tabs with "&" shown once, the
// favourite filters as the tenth tab, fields that write every keystroke
// without being reset under the cursor, and visiting the tabs writing
// nothing. Pictures of the Conversion and Favorite Filters tabs in both
// schemes go under $QVL_SHOTS_DIR/setup/ when that is set.

#include "setup_fixture.h"
#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include "model/swim_time.h"
#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "views/setup/favorite_filters_view.h"
#include "views/setup/preferences/preferences_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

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

// This computer's settings (the time format, automatic backups) live in its
// settings file: opening another database leaves them as they were, and the
// page shows them again, the backup pickers disabled while backups are off.
TEST(PreferencesViewTest, ThisComputersSettingsSurviveOpeningAnotherDatabase)
{
    QTemporaryDir dir;
    const auto databaseFile = [&](const QString& name, qint64 minutes) {
        TeamDatabase db = DatabaseStore::newDatabase();
        db.name = name;
        db.preferences.practiceDefaultMinutes = minutes;
        const QString path = dir.filePath(name + QStringLiteral(".rurozu"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DatabaseStore::encodeDatabase(db));
        return path;
    };
    DatabaseStore store;
    store.openDatabase(databaseFile(QStringLiteral("Lions"), 60));
    ASSERT_EQ(store.db().name, QStringLiteral("Lions"));

    PreferencesView view(store);
    view.resize(840, 1700);
    view.show();
    test::settle(30);
    const auto parts = [](QWidget& page) {
        struct {
            QComboBox* timeFormat;
            QCheckBox* automatic;
            QComboBox* every;
            QComboBox* keep;
            QLineEdit* name;
        } p{page.findChild<QComboBox*>(QStringLiteral("timeFormatPicker")),
            page.findChild<QCheckBox*>(QStringLiteral("autoBackupSwitch")),
            page.findChild<QComboBox*>(QStringLiteral("autoBackupEveryPicker")),
            page.findChild<QComboBox*>(QStringLiteral("autoBackupKeepPicker")),
            page.findChild<QLineEdit*>(QStringLiteral("databaseNameField"))};
        return p;
    };
    auto shown = parts(view);
    ASSERT_TRUE(shown.timeFormat && shown.automatic && shown.every && shown.keep && shown.name);
    EXPECT_TRUE(shown.automatic->isChecked());
    EXPECT_TRUE(shown.every->isEnabled());
    EXPECT_TRUE(shown.keep->isEnabled());

    const auto pick = [](QComboBox* box, const QVariant& value) {
        box->setCurrentIndex(box->findData(value));
        ASSERT_GE(box->currentIndex(), 0) << value.toString().toStdString();
        Q_EMIT box->activated(box->currentIndex());
    };
    pick(shown.timeFormat, QStringLiteral("comma"));
    pick(shown.every, 30);
    pick(shown.keep, 50);
    shown.automatic->click();
    EXPECT_FALSE(shown.automatic->isChecked());
    EXPECT_FALSE(shown.every->isEnabled());
    EXPECT_FALSE(shown.keep->isEnabled());
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02,34"));

    store.openDatabase(databaseFile(QStringLiteral("Tigers"), 120));
    ASSERT_EQ(store.db().name, QStringLiteral("Tigers"));
    EXPECT_EQ(store.db().preferences.practiceDefaultMinutes, 120);
    test::settle(30);
    const UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.stringValue(QStringLiteral("timeDecimalSeparator")), QStringLiteral("comma"));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("qvl.autoBackup.enabled"), true));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("qvl.autoBackup.intervalMin")), 30);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("qvl.autoBackup.keep")), 50);
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02,34"));
    // The open page and a page made afresh show the other database's name
    // beside this computer's settings.
    PreferencesView fresh(store);
    fresh.resize(840, 1700);
    fresh.show();
    test::settle(30);
    for (QWidget* page : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&fresh)}) {
        shown = parts(*page);
        ASSERT_TRUE(shown.timeFormat && shown.automatic && shown.every && shown.keep && shown.name);
        EXPECT_EQ(shown.name->text(), QStringLiteral("Tigers"));
        EXPECT_EQ(shown.timeFormat->currentData().toString(), QStringLiteral("comma"));
        EXPECT_FALSE(shown.automatic->isChecked());
        EXPECT_EQ(shown.every->currentData().toLongLong(), 30);
        EXPECT_EQ(shown.keep->currentData().toLongLong(), 50);
        EXPECT_FALSE(shown.every->isEnabled());
        EXPECT_FALSE(shown.keep->isEnabled());
    }

    for (const char* key : {"timeDecimalSeparator", "qvl.autoBackup.enabled", "qvl.autoBackup.intervalMin",
                            "qvl.autoBackup.keep", "qvl.recentDatabases"})
        UserDefaults::standard().remove(QString::fromLatin1(key));
}

// "Choose…" opens the folder panel over the window that shows the page; a
// cancelled panel changes nothing. The exchange card's caption names the
// menus that exchange backups with the phone.
TEST(PreferencesViewTest, TheFolderPanelOpensOverThePagesWindow)
{
    test::SetupStore store;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new PreferencesView(store, nullptr, &window);
    layout->addWidget(view);
    window.resize(840, 900);
    ASSERT_TRUE(test::showAndActivate(&window));
    view->tabBar()->setCurrentIndex(7);
    test::settle(30);

    bool captionShown = false;
    for (QLabel* label : view->findChildren<QLabel*>())
        captionShown = captionShown
            || label->text()
                == QStringLiteral("Point this at a folder in iCloud Drive (or any folder the phone can reach), then "
                                  "send a backup the iPhone app can restore with Export \u25B8 Harnel, or pick up the "
                                  "phone's latest backup with Import \u25B8 Harnel backup.");
    EXPECT_TRUE(captionShown);

    auto* choose = view->findChild<QPushButton*>(QStringLiteral("chooseExchangeFolderButton"));
    ASSERT_TRUE(choose);
    int panels = 0;
    QWidget* panelParent = nullptr;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(top);
            if (panel && panel->isVisible()) {
                ++panels;
                panelParent = panel->parentWidget();
                panel->reject();
            }
        }
    });
    poll.start();
    choose->click();
    poll.stop();
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(panelParent, &window);
    EXPECT_FALSE(store.db().preferences.exchangeFolder.has_value());
    EXPECT_FALSE(store.isDirty());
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
