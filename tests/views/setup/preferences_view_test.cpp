// The Preferences page offscreen: the ten tabs with "&" shown once, the
// favourite filters as the tenth tab, fields that write every keystroke
// without being reset under the cursor, and visiting the tabs writing
// nothing. Pictures of the Conversion and Favorite Filters tabs in both
// schemes go under $QVL_SHOTS_DIR/setup/ when that is set.

#include "setup_fixture.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include "model/swim_time.h"
#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/wheel_needs_focus.h"
#include "views/setup/favorite_filters_view.h"
#include "views/setup/preferences/preferences_view.h"

#include <QApplication>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
    EXPECT_EQ(store.undoStack().size(), 1) << "one step for the field's typing";

    view.tabBar()->setCurrentIndex(4);
    test::settle(30);
    auto* picker = view.findChild<QComboBox*>(QStringLiteral("conversionSetPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Standard (Hy-Tek compatible)"));
    picker->setCurrentIndex(3);
    Q_EMIT picker->activated(3);
    EXPECT_EQ(store.db().preferences.conversionSetChoice, QStringLiteral("NFHS"));
}

// What typing into one field of a tab stores.
struct TypedField {
    int tab;
    const char* name;
    QString typed;
    std::function<bool(const TeamDatabase&)> stored;
};

QList<TypedField> typedFields()
{
    const QLocale here;
    const auto prefs = [](auto check) { return [check](const TeamDatabase& db) { return check(db.preferences); }; };
    const auto conversion = [prefs](double AgeGroupConversion::*field, double value) {
        return prefs([field, value](const Preferences& p) { return p.ageGroupConversion.*field == value; });
    };
    QList<TypedField> cases = {
        {0, "databaseNameField", QStringLiteral("Sharks 2027"),
         [](const TeamDatabase& db) { return db.name == QStringLiteral("Sharks 2027"); }},
        {0, "stateLabelField", QStringLiteral("Province"),
         prefs([](const Preferences& p) { return p.stateLabel == QStringLiteral("Province"); })},
        {1, "defaultCountryField", QStringLiteral("CAN"),
         prefs([](const Preferences& p) { return p.defaultCountry == QStringLiteral("CAN"); })},
        {1, "defaultCityField", QStringLiteral("Halifax"),
         prefs([](const Preferences& p) { return p.defaultCity == QStringLiteral("Halifax"); })},
        {1, "defaultZipField", QStringLiteral("B3H"),
         prefs([](const Preferences& p) { return p.defaultZip == QStringLiteral("B3H"); })},
        {3, "reportHeader1Field", QStringLiteral("Sharks"),
         prefs([](const Preferences& p) { return p.reportHeader1 == QStringLiteral("Sharks"); })},
        {3, "reportHeader2Field", QStringLiteral("Winter"),
         prefs([](const Preferences& p) { return p.reportHeader2 == QStringLiteral("Winter"); })},
        {3, "officialStatementField", QStringLiteral("Signed"),
         prefs([](const Preferences& p) { return p.officialStatement == QStringLiteral("Signed"); })},
        {4, "yardsToSCMField", here.toString(1.25), conversion(&AgeGroupConversion::yardsToSCM, 1.25)},
        {4, "turnFreeField", here.toString(0.5), conversion(&AgeGroupConversion::turnFree, 0.5)},
        {4, "turnBackField", here.toString(0.75), conversion(&AgeGroupConversion::turnBack, 0.75)},
        {4, "turnBreastField", here.toString(1.5), conversion(&AgeGroupConversion::turnBreast, 1.5)},
        {4, "turnFlyField", here.toString(0.25), conversion(&AgeGroupConversion::turnFly, 0.25)},
        {4, "turnIMField", here.toString(2.5), conversion(&AgeGroupConversion::turnIM, 2.5)},
        {4, "straightFactorField", here.toString(1.5), conversion(&AgeGroupConversion::straightFactor, 1.5)},
        {4, "ld500to400Field", here.toString(0.75), conversion(&AgeGroupConversion::ld500to400, 0.75)},
        {4, "ld1000to800Field", here.toString(0.5), conversion(&AgeGroupConversion::ld1000to800, 0.5)},
        {4, "ld1650to1500Field", here.toString(1.125), conversion(&AgeGroupConversion::ld1650to1500, 1.125)},
        {6, "folder Backups", QStringLiteral("/tmp/b"),
         prefs([](const Preferences& p) { return p.backupDirectory == QStringLiteral("/tmp/b"); })},
        {6, "folder Exports", QStringLiteral("/tmp/e"),
         prefs([](const Preferences& p) { return p.exportDirectory == QStringLiteral("/tmp/e"); })},
        {6, "folder Imports", QStringLiteral("/tmp/i"),
         prefs([](const Preferences& p) { return p.importDirectory == QStringLiteral("/tmp/i"); })},
        {6, "folder Report exports", QStringLiteral("/tmp/r"),
         prefs([](const Preferences& p) { return p.reportExportDirectory == QStringLiteral("/tmp/r"); })},
        {6, "registrationFeeField", here.toString(12.5, 'f', 2),
         prefs([](const Preferences& p) { return p.lscRegistrationFee == 12.5; })},
        {6, "seasonalFeeField", here.toString(7.25, 'f', 2),
         prefs([](const Preferences& p) { return p.lscSeasonalFee == 7.25; })},
        {7, "exchangeFolderField", QStringLiteral("/tmp/x"),
         prefs([](const Preferences& p) { return p.exchangeFolder == QStringLiteral("/tmp/x"); })},
    };
    for (int position = 0; position < PreferencesPageModel::customFieldCount; ++position) {
        static const char* const names[] = {"customFieldName1", "customFieldName2", "customFieldName3",
                                            "customFieldName4", "customFieldName5", "customFieldName6",
                                            "customFieldName7", "customFieldName8"};
        const QString typed = QStringLiteral("Field %1").arg(position + 1);
        cases.append({5, names[position], typed, prefs([position, typed](const Preferences& p) {
                          return p.customFieldNames.value(position) == typed;
                      })});
    }
    return cases;
}

// The fields a user can type into on the shown tab, by object name.
QStringList typableFields(QWidget* content)
{
    QStringList names;
    for (QLineEdit* edit : content->findChildren<QLineEdit*>()) {
        // The text fields inside pickers and date fields are theirs.
        if (!edit->isReadOnly() && !qobject_cast<QComboBox*>(edit->parentWidget())
            && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            names.append(edit->objectName());
    }
    for (QPlainTextEdit* edit : content->findChildren<QPlainTextEdit*>())
        names.append(edit->objectName());
    return names;
}

// A field is typed into and its tab left by clicking another tab, which
// does not move the focus and deletes the field: what was typed is stored
// all the same, and shown again when the tab comes back.
TEST(PreferencesViewTest, EveryFieldStoresWhatIsTypedBeforeItsTabGoes)
{
    test::SetupStore store;
    PreferencesView view(store);
    view.resize(1100, 800);
    ASSERT_TRUE(test::showAndActivate(&view));
    const QList<TypedField> cases = typedFields();
    for (int tab = 0; tab < 9; ++tab) {
        view.tabBar()->setCurrentIndex(tab);
        test::settle(10);
        QStringList expected;
        for (const TypedField& field : cases)
            if (field.tab == tab)
                expected.append(QString::fromLatin1(field.name));
        QStringList shown = typableFields(view.tabContent());
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected) << "tab " << tab << ": every field has a case below";
    }
    for (const TypedField& field : cases) {
        SCOPED_TRACE(field.name);
        view.tabBar()->setCurrentIndex(field.tab);
        test::settle(10);
        QWidget* edit = view.tabContent()->findChild<QWidget*>(QString::fromLatin1(field.name));
        ASSERT_TRUE(edit);
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        else
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, field.typed);
        EXPECT_TRUE(field.stored(store.db())) << "stored while typing";
        // Clicking another tab: the tab bar takes no focus.
        const QRect other = view.tabBar()->tabRect(field.tab == 8 ? 0 : 8);
        QTest::mouseClick(view.tabBar(), Qt::LeftButton, {}, other.center());
        test::settle(10);
        EXPECT_NE(view.tabBar()->currentIndex(), field.tab);
        EXPECT_TRUE(field.stored(store.db())) << "stored after the tab went";
    }
    // Every value is still there once all were typed, and each tab shows it.
    for (const TypedField& field : cases) {
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(field.stored(store.db()));
        view.tabBar()->setCurrentIndex(field.tab);
        test::settle(10);
        QWidget* edit = view.tabContent()->findChild<QWidget*>(QString::fromLatin1(field.name));
        ASSERT_TRUE(edit);
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            EXPECT_FALSE(line->text().isEmpty());
        }
    }
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences"));
}

// One notch of the wheel over the Gender designation picker, as the page
// scrolls under the pointer, scrolls the page and changes nothing; the
// picker clicked first takes the wheel, and the change is an undo step.
TEST(PreferencesViewTest, AWheelOverAPickerScrollsThePageAndChangesNothing)
{
    WheelNeedsFocus::install();
    test::SetupStore store;
    const GenderDesignation before = store.db().preferences.genderDesignation;
    PreferencesView view(store);
    view.resize(840, 260);
    ASSERT_TRUE(test::showAndActivate(&view));
    view.tabBar()->setCurrentIndex(0);
    test::settle(30);
    auto* gender = view.findChild<QComboBox*>(QStringLiteral("genderDesignationPicker"));
    ASSERT_TRUE(gender && gender->isVisible());
    QScrollArea* area = nullptr;
    for (QWidget* up = gender->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(area);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    const int scrolled = area->verticalScrollBar()->value();
    const auto notch = [&] {
        const QPointF at(gender->width() / 2.0, gender->height() / 2.0);
        QWheelEvent wheel(at, gender->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(gender, &wheel);
        test::settle(10);
    };
    notch();
    EXPECT_EQ(store.db().preferences.genderDesignation, before);
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled);

    gender->setFocus(Qt::MouseFocusReason);
    notch();
    ASSERT_NE(store.db().preferences.genderDesignation, before);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences"));
    store.undo();
    EXPECT_EQ(store.db().preferences.genderDesignation, before);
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
        file.write(qvl::encodeDatabase(db));
        return path;
    };
    DatabaseStore store;
    store.files().openDatabase(databaseFile(QStringLiteral("Lions"), 60));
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

    store.files().openDatabase(databaseFile(QStringLiteral("Tigers"), 120));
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

TEST(PreferencesViewTest, SteppersStepTheirPreferenceAndStopAtTheEndsOfTheirRange)
{
    struct Stepper {
        const char* key;
        int tab;
        qint64 Preferences::*plain;
        std::optional<qint64> Preferences::*optional;
        qint64 low;
        qint64 high;
        qint64 step;
    };
    const Stepper steppers[] = {
        {"defaultLanes", 1, &Preferences::defaultLanes, nullptr, PreferencesPageModel::minimumLanes,
         PreferencesPageModel::maximumLanes, 1},
        {"practiceLength", 8, nullptr, &Preferences::practiceDefaultMinutes,
         PreferencesPageModel::minimumPracticeMinutes, PreferencesPageModel::maximumPracticeMinutes,
         PreferencesPageModel::practiceMinutesStep},
        {"backupReminder", 0, &Preferences::backupReminderDays, nullptr, 0, PreferencesPageModel::maximumReminderDays,
         1},
    };
    for (const Stepper& stepper : steppers) {
        SCOPED_TRACE(stepper.key);
        const auto value = [&](const TeamDatabase& db) {
            return stepper.plain ? db.preferences.*stepper.plain : (db.preferences.*stepper.optional).value_or(-1);
        };
        TeamDatabase db;
        if (stepper.plain)
            db.preferences.*stepper.plain = stepper.low;
        else
            db.preferences.*stepper.optional = stepper.low;
        test::SetupStore store(db);
        PreferencesView view(store);
        view.resize(1100, 800);
        view.show();
        view.tabBar()->setCurrentIndex(stepper.tab);
        test::settle(10);
        const QString key = QString::fromLatin1(stepper.key);
        auto* label = view.tabContent()->findChild<QLabel*>(key + QStringLiteral("Label"));
        auto* down = view.tabContent()->findChild<QAbstractButton*>(key + QStringLiteral("Down"));
        auto* up = view.tabContent()->findChild<QAbstractButton*>(key + QStringLiteral("Up"));
        ASSERT_TRUE(label && down && up);
        EXPECT_FALSE(down->isEnabled()) << "at the low end";
        EXPECT_TRUE(up->isEnabled());
        const QString lowText = label->text();
        EXPECT_FALSE(lowText.isEmpty());
        up->click();
        test::settle(1);
        EXPECT_EQ(value(store.db()), stepper.low + stepper.step);
        EXPECT_NE(label->text(), lowText) << "the caption follows the value";
        EXPECT_TRUE(down->isEnabled());
        down->click();
        test::settle(1);
        EXPECT_EQ(value(store.db()), stepper.low);
        EXPECT_FALSE(down->isEnabled());
        // At the high end the other arrow stops.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& changed) {
            if (stepper.plain)
                changed.preferences.*stepper.plain = stepper.high;
            else
                changed.preferences.*stepper.optional = stepper.high;
        }));
        test::settle(1);
        EXPECT_FALSE(up->isEnabled()) << "at the high end";
        EXPECT_TRUE(down->isEnabled());
    }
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
