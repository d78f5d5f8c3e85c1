/*
 * Drives the export page and the database page as real widgets over a realistic database, by
 * clicking buttons and reading back labels, enabled states and proposed file names. The fixture
 * loads the store first, then a helper opens a page on it and lets it settle before a test looks
 * at it. Pages rebuild after a change, so tests wait for the new state and look buttons up again
 * by their text. A derived fixture reuses the same helpers to compare both pages with stored
 * pictures in light and dark.
 */
#include "database_fixture.h"

#include "common/gui_test_support.h"
#include "ui/appearance.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "views/database/database_view.h"
#include "views/database/export_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

namespace qvl {
namespace {

class DatabaseViewsTest : public test::DatabasePagesFixture {
protected:
    void SetUp() override
    {
        DatabasePagesFixture::SetUp();
        load(test::realisticDatabase());
    }

    // The views were built on the base fixture's store and navigation, so they go before the base
    // class tears down. Scheme and palette are application-wide; left dark by a screenshot test,
    // they would carry over into the next test.
    void TearDown() override
    {
        exportView.reset();
        databaseView.reset();
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
        DatabasePagesFixture::TearDown();
    }

    // The clock is replaced before the page is shown, so dates in proposed file names stay the
    // same on each run. A second call builds the new view before the assignment destroys the old
    // one, and references from the first call then dangle.
    ExportView& openExport(QSize size = QSize(1280, 860))
    {
        exportView = std::make_unique<ExportView>(store, navigation);
        exportView->model().setClock([] { return test::localAt(2024, 3, 5, 9, 30); });
        exportView->resize(size);
        exportView->show();
        test::settle(100);
        return *exportView;
    }

    DatabaseView& openDatabase(QSize size = QSize(1080, 1100))
    {
        databaseView = std::make_unique<DatabaseView>(store, test::localAt(2023, 3, 5, 14, 30));
        databaseView->resize(size);
        databaseView->show();
        test::settle(100);
        return *databaseView;
    }

    std::unique_ptr<ExportView> exportView;
    std::unique_ptr<DatabaseView> databaseView;
};

TEST_F(DatabaseViewsTest, ExportButtonsFollowTheChoicesAndSave)
{
    ExportView& page = openExport();
    ASSERT_TRUE(page.button(QStringLiteral("Export Entries Zip")));
    EXPECT_TRUE(page.button(QStringLiteral("Export Entries Zip"))->isEnabled());
    EXPECT_TRUE(page.button(QStringLiteral(".STD"))->isEnabled());

    // Choosing no team turns the team exports off after the page rebuilds.
    auto* teams = page.findChild<QComboBox*>(QStringLiteral("teamPicker"));
    ASSERT_TRUE(teams);
    EXPECT_EQ(teams->itemText(1), QStringLiteral("SHK \u2014 Riverside Sharks"));
    teams->setCurrentIndex(0);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it itself.
    Q_EMIT teams->activated(0);
    // The button is looked up on each poll, because a pointer taken before the rebuild may no
    // longer be valid.
    ASSERT_TRUE(test::waitUntil([&] { return !page.button(QStringLiteral("Roster Zip (.hy3)"))->isEnabled(); }));
    EXPECT_FALSE(page.button(QStringLiteral("Results Zip (.hy3)"))->isEnabled());
    EXPECT_TRUE(page.button(QStringLiteral("SDIF .sd3"))->isEnabled());
    EXPECT_TRUE(page.button(QStringLiteral("Athletes CSV"))->isEnabled());

    // An empty answer stands for a cancelled save panel. The proposed name is still recorded, and
    // its date part 05Mar2024 comes from the fixed clock.
    presenter.saveAnswer = std::nullopt;
    page.button(QStringLiteral("Export All Tables"))->click();
    EXPECT_EQ(presenter.savePanels, QStringList{QStringLiteral("Riverside_Sharks_2024-AllData-05Mar2024.zip")});
}

TEST_F(DatabaseViewsTest, DatabasePageShowsTheLogAndClearsIt)
{
    DatabaseView& page = openDatabase();
    ASSERT_TRUE(page.button(QStringLiteral("Clear log")));
    bool exceptionsShown = false;
    for (QLabel* label : page.findChildren<QLabel*>())
        exceptionsShown |= label->text() == QStringLiteral("3 exceptions \u2014 see the Import/Export Log report");
    EXPECT_TRUE(exceptionsShown);
    page.button(QStringLiteral("Clear log"))->click();
    // With the log empty the button is gone altogether rather than disabled, so the lookup returns
    // null.
    ASSERT_TRUE(test::waitUntil([&] { return !page.button(QStringLiteral("Clear log")); }));
    bool emptyShown = false;
    for (QLabel* label : page.findChildren<QLabel*>())
        emptyShown |= label->text() == QStringLiteral("Nothing imported yet.");
    EXPECT_TRUE(emptyShown);
}

// Every symbol the page asks for is drawn from a shipped picture: a name the
// symbol table does not know would show as a hollow circle.
TEST_F(DatabaseViewsTest, EverySymbolOfTheDatabasePageHasAPicture)
{
    QStringList asked;
    QStringList missing;
    // The lambda holds references to this test's local lists, so it must not be called after the
    // test returns. Its return value reports whether the symbol was drawn.
    kit::setSymbolPainter([&](QPainter& painter, const QString& name, const QColor& color, int size) {
        asked << name;
        const QPixmap pixmap = symbolPixmap(name, QSize(size, size), color);
        if (pixmap.isNull()) {
            missing << name;
            return false;
        }
        painter.drawPixmap(0, 0, pixmap);
        return true;
    });
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.backupReminderDays = 7; }));
    openDatabase();
    installKitSymbols();
    EXPECT_TRUE(asked.contains(QStringLiteral("doc.badge.plus")));
    EXPECT_TRUE(asked.contains(QStringLiteral("externaldrive.badge.plus")));
    // A symbol painted more than once is recorded each time; the failure text should name it once.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

class DatabaseShotsTest : public DatabaseViewsTest {
protected:
    // Takes a callable rather than a finished page, so that the page is built after locale and
    // scheme are set. For the name "export" with dark true, the picture is "database/export-dark".
    template <typename Open>
    void shoot(const QString& name, bool dark, Open open)
    {
        // A default-constructed QLocale is a copy of the current default, which is what gets
        // restored at the end.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        QWidget& page = open();
        page.setPalette(scheme);
        test::settle(200);
        test::checkScreenshot(page, QStringLiteral("database/") + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                              &scheme);
        QLocale::setDefault(saved);
    }
};

TEST_F(DatabaseShotsTest, ExportPage)
{
    for (bool dark : {false, true})
        shoot(QStringLiteral("export"), dark, [&]() -> QWidget& { return openExport(); });
}

TEST_F(DatabaseShotsTest, DatabasePage)
{
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.backupReminderDays = 7; }));
    for (bool dark : {false, true})
        shoot(QStringLiteral("database"), dark, [&]() -> QWidget& { return openDatabase(); });
}

} // namespace
} // namespace qvl
