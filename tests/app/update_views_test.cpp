/*
 * Runs the updater's sheet, anchor, alert and settings box against a real UpdateChecker whose
 * feed, download, clock and install probes are scripted. A test builds the checker with make();
 * where it needs an update, offer() describes one and loads the matching zip into the shared
 * transport. The views then follow the checker as it changes, and pumping the manual scheduler
 * carries a download or a check to its end, so the states in between can be looked at. The list of
 * unwritable paths steers a prepared update to its place or elsewhere. Views have to go before the
 * checker they show.
 */
#include "app/update/software_update_box.h"
#include "app/update/update_available_sheet.h"
#include "app/update/update_presentation_anchor.h"

#include "common/gui_test_support.h"
#include "common/manual_scheduler.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/content_zoom_context_root.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"
#include "update/update_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace update_views_test {

// Shared by the running app and the bundle on offer, so the two agree on their identifier.
const QString kId = QStringLiteral("app.quorvel.Quorvel");

// The updater's sheet, alert and card on screen (offscreen in the test
// run): what they show in each state, their keys, and pictures of them for
// people to look at under $QVL_SHOTS_DIR/updater/.
class UpdateViews : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works without its
    // temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        scale = std::make_unique<UIScale>(*defaults, &hud);
        key = test::makeSigningKey();
        QDir().mkpath(dir.filePath(QStringLiteral("Apps/Quorvel.app/Contents/Linux")));
        UpdateInstaller::Services services;
        services.scheduler = &scheduler;
        // Fixed answers keep the machine's own packaging and mounts out of the result; writability
        // is the one probe a test can vary.
        services.probes.installedByPackageManager = [](const QString&) { return false; };
        services.probes.isOnReadOnlyVolume = [](const QString&) { return false; };
        // The list is read when the probe is called, so a test may change it after SetUp. Paths
        // are compared as whole strings: an entry must be spelled just as the installer asks for
        // it.
        services.probes.isWritable = [this](const QString& path) { return !unwritable.contains(path); };
        // Answers false and quits nothing, so an install that asks to quit can't end the test
        // process.
        services.requestQuit = [] { return false; };
        installer.setServices(services);
        window.resize(900, 700);
    }

    // The palette belongs to the whole application, and Pictures ends on the dark one. Without
    // this the next test would start dark.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    // Each call destroys the checker of the call before, so earlier references dangle and any
    // sheet or controller on the old checker must already be gone.
    UpdateChecker& make()
    {
        UpdateCheckerServices s;
        s.defaults = defaults.get();
        s.scheduler = &scheduler;
        s.transport = &transport;
        s.installer = &installer;
        s.feedAddress = QStringLiteral("https://updates.example.org/appcast.json");
        s.downloadSiteAddress = QStringLiteral("https://downloads.example.org/");
        // Version 2.1, build 40 is the base the other numbers are set against: offer() is newer
        // with 2.2, build 41, while the feed in the box test repeats 2.1, build 40.
        s.running = RunningApp{kId, QStringLiteral("2.1"), QStringLiteral("40")};
        // The public half of the key that offer() signs its bundle with; the two have to come from
        // the same pair.
        s.key = UpdateSigningKey{key.publicKey, QStringLiteral("TEAM1")};
        // Lies inside the bundle under Apps, which is why tests list Apps as unwritable to rule
        // out an install in place.
        s.programPath = dir.filePath(QStringLiteral("Apps/Quorvel.app/Contents/Linux/quorvel"));
        s.cacheFolder = dir.filePath(QStringLiteral("cache"));
        s.downloadsFolder = dir.filePath(QStringLiteral("Downloads"));
        s.reveal = [](const QString&) {};
        checker = std::make_unique<UpdateChecker>(s);
        return *checker;
    }

    // Hash and transport body come from the same bytes and have to stay paired: a later call
    // replaces the body. The body is a zip whichever kind is passed. Each call draws a new id, so
    // a second offer is a different update to the checker.
    UpdateChecker::AvailableUpdate offer(UpdatePackageKind kind = UpdatePackageKind::zip)
    {
        const QByteArray zip = test::signedBundleZip(dir.filePath(QStringLiteral("release")), key,
                                                     test::bundleInfo(kId, QStringLiteral("2.2"), QStringLiteral("41")));
        transport.file.body = zip;
        UpdateChecker::AvailableUpdate update;
        update.id = QUuid::createUuid();
        update.appcast.version = QStringLiteral("2.2");
        update.appcast.build = 41;
        update.appcast.sha256 = test::sha256OfBytes(zip);
        // Holds both Markdown asterisks and an HTML tag, so a label that interpreted its text
        // would no longer show the string as written.
        update.appcast.notes = QStringLiteral(
            "**Faster** meet setup: events copy with their age groups.\n"
            "- Relay Builder keeps alternates\n- Results import reads <b>DSV8</b> lists\n"
            "- Printing the psych sheet no longer cuts long names\n- The dive sheet shows the degree of difficulty\n"
            "- Backups run in the background\n- Lane assignments follow the seeding rule\n"
            "- Entry fees round to the cent\n- Faster start on large databases");
        update.kind = kind;
        update.downloadURL = QUrl(QStringLiteral("https://downloads.example.org/Quorvel-2.2.zip"));
        return update;
    }

    // Leaves the checker with a prepared update, by way of the same two calls the app's views lead
    // to. A failed assertion returns from this helper only; the caller still runs on.
    void prepare(UpdateChecker& c, const UpdateChecker::AvailableUpdate& update)
    {
        c.setAvailableUpdate(update);
        c.downloadAndPrepare(update);
        ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
        ASSERT_TRUE(c.prepared().has_value()) << c.userMessage().value_or(QString()).toStdString();
    }

    // Returns the sheet already shown. It refers to the checker, so the caller must drop it before
    // make() is called again.
    std::unique_ptr<UpdateAvailableSheet> sheetFor(UpdateChecker& c, const UpdateChecker::AvailableUpdate& update)
    {
        auto sheet = std::make_unique<UpdateAvailableSheet>(new UpdateSheetModel(c, update), *scale);
        sheet->setPalette(QApplication::palette());
        sheet->show();
        test::settle(150);
        return sheet;
    }

    // Takes the application's palette at the time of the call, so a test sets the palette before
    // it builds and shoots a widget.
    void shoot(QWidget& widget, const QString& name)
    {
        const QPalette scheme = QApplication::palette();
        test::checkScreenshot(widget, QStringLiteral("updater/") + name, &scheme);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ManualScheduler scheduler;
    // Takes the scheduler and is itself handed to the scale, so these members must keep their
    // order of declaration.
    ZoomHUDModel hud{scheduler};
    std::unique_ptr<UIScale> scale;
    test::TestSigningKey key;
    test::ScriptedTransport transport;
    UpdateInstaller installer;
    std::unique_ptr<UpdateChecker> checker;
    QStringList unwritable;
    // Declared last and so destroyed first: whatever is parented to it goes while the checker and
    // the scale still exist.
    QWidget window;
};

TEST_F(UpdateViews, TheSheetBindsItsModel)
{
    UpdateChecker& c = make();
    const auto update = offer();
    c.setAvailableUpdate(update);
    auto sheet = sheetFor(c, update);
    // Notes are shown as written, markup included.
    ASSERT_NE(sheet->notesLabel(), nullptr);
    EXPECT_EQ(sheet->notesLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sheet->notesLabel()->text().startsWith(QStringLiteral("**Faster**")));
    // The doubled ampersand is Qt's escape for a literal one; a single one would mark a shortcut
    // letter.
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Download && Install"));
    EXPECT_TRUE(sheet->primaryButton()->isDefault());
    // In a dialog an auto-default button becomes the default once it has focus, and Return would
    // then press it instead of the primary button.
    EXPECT_FALSE(sheet->remindButton()->autoDefault());
    EXPECT_FALSE(sheet->browserButton()->autoDefault());
    EXPECT_FALSE(sheet->preparedInPlace()->isVisible());
    EXPECT_FALSE(sheet->preparedElsewhere()->isVisible());

    // Return starts the download; the spinner takes the button's place.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    // Looked at before the scheduler is pumped, so the download is still under way.
    EXPECT_TRUE(c.isDownloading());
    EXPECT_TRUE(sheet->progressRow()->isVisible());
    EXPECT_FALSE(sheet->primaryButton()->isVisible());
    EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("Downloading…"));
    ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
    test::settle(50);
    EXPECT_TRUE(sheet->preparedInPlace()->isVisible());
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Install and Relaunch"));
    EXPECT_TRUE(sheet->primaryButton()->isDefault());

    // Escape is Remind Me Later: the sheet closes and, with nothing being
    // downloaded, the prepared update goes.
    const QString staging = c.prepared()->stagingFolder;
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    test::settle(50);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(c.prepared().has_value());
    // Uses the path copied before Escape, since prepared() is empty by now. The files have to go
    // along with the checker's record of them.
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(UpdateViews, ReturnDoesNothingWhereThePrimaryButtonIsNotTheDefault)
{
    // Comes before prepare(), so the installer already finds the app's folder closed when it
    // readies the update.
    unwritable.append(dir.filePath(QStringLiteral("Apps")));
    UpdateChecker& c = make();
    const auto update = offer();
    prepare(c, update);
    auto sheet = sheetFor(c, update);
    EXPECT_TRUE(sheet->preparedElsewhere()->isVisible());
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Show in File Manager"));
    EXPECT_FALSE(sheet->primaryButton()->isDefault());
    EXPECT_EQ(sheet->bannerLabel()->textFormat(), Qt::PlainText);
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
}

// The test never shows a sheet or alert itself: it changes the checker's state and waits for the
// anchor to follow, then answers through the widgets and waits for the checker to be cleared.
TEST_F(UpdateViews, TheAnchorPresentsAndClears)
{
    UpdateChecker& c = make();
    auto* anchor = new UpdatePresentationAnchor(c, *scale, &window);
    window.show();
    test::settle(50);
    const auto update = offer();
    c.setAvailableUpdate(update);
    // The sheet is null until the anchor has reacted, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(test::waitUntil([&] { return anchor->sheet() && anchor->sheet()->isVisible(); }));
    EXPECT_EQ(anchor->sheet()->windowModality(), Qt::WindowModal);
    anchor->sheet()->remindButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !c.availableUpdate().has_value(); }));
    // Offered again: shown again.
    c.setAvailableUpdate(offer());
    ASSERT_TRUE(test::waitUntil([&] { return anchor->sheet() && anchor->sheet()->isVisible(); }));
    c.setAvailableUpdate(std::nullopt);
    // Withdrawing the update from the checker's side must drop the sheet, not just hide it.
    ASSERT_TRUE(test::waitUntil([&] { return !anchor->sheet(); }));

    // A message: the "Software Update" alert, plain text; OK clears it.
    c.setUserMessage(QStringLiteral("You're up to date — <b>2.1</b> (build 40) is the newest version."));
    ASSERT_TRUE(test::waitUntil([&] { return anchor->alert() && anchor->alert()->isVisible(); }));
    EXPECT_EQ(anchor->alert()->windowTitle(), QStringLiteral("Software Update"));
    EXPECT_EQ(anchor->alert()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(anchor->alert()->text().contains(QStringLiteral("<b>2.1</b>")));
    anchor->alert()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !c.userMessage().has_value(); }));
    c.setUserMessage(QStringLiteral("again"));
    ASSERT_TRUE(test::waitUntil([&] { return anchor->alert() && anchor->alert()->isVisible(); }));
    // Deleted while the second alert is still open, so the destructor is run with something on
    // screen, and before the checker goes.
    delete anchor;
}

TEST_F(UpdateViews, TheBoxFollowsTheChecker)
{
    UpdateChecker& c = make();
    AppUpdateController controller(c);
    SoftwareUpdateBox box(controller);
    box.resize(560, box.sizeHint().height());
    box.show();
    test::settle(50);
    EXPECT_EQ(box.versionLabel()->text(), QStringLiteral("Version 2.1 (build 40)"));
    EXPECT_EQ(box.lastCheckedLabel()->text(), QStringLiteral("Not checked yet"));
    EXPECT_TRUE(box.autoSwitch()->isChecked());
    EXPECT_EQ(box.checkButton()->text(), QStringLiteral("Check Now"));
    EXPECT_TRUE(box.explanationLabel()->text().startsWith(QStringLiteral("Updates come from downloads.example.org,")));

    box.autoSwitch()->click();
    // Read with a fallback of true, so false proves that the click stored a value and not merely
    // that none was there.
    EXPECT_FALSE(defaults->boolValue(UpdateChecker::autoKey, true));

    transport.feed.body = R"({"version": "2.1", "build": 40})";
    QStringList seen;
    // Notes the button at every change, with a mark when it is disabled. Qt calls slots in the
    // order they were connected, so anything the box connected while being built runs before this.
    QObject::connect(&controller, &AppUpdateController::changed, &box, [&] {
        seen.append(box.checkButton()->text().trimmed() + (box.checkButton()->isEnabled() ? "" : " (off)"));
    });
    box.checkButton()->click();
    scheduler.runUntilIdle();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("Checking… (off)"));
    EXPECT_EQ(box.checkButton()->text(), QStringLiteral("Check Now"));
    EXPECT_TRUE(box.lastCheckedLabel()->text().startsWith(QStringLiteral("Last checked ")));
}

// Takes five pictures for each of four settings, tagged light, light-150, dark and dark-150.
TEST_F(UpdateViews, Pictures)
{
    for (const auto& [palette, suffix] : {std::pair{lightPalette(), "light"}, std::pair{darkPalette(), "dark"}}) {
        for (const double factor : {1.0, 1.5}) {
            QApplication::setPalette(palette);
            scale->setContentFactor(factor);
            const QString tag = QString::fromLatin1(suffix) + (factor > 1 ? QStringLiteral("-150") : QString());
            SCOPED_TRACE(tag.toStdString());
            // The pass before left Apps in the list; without clearing it, the sheet meant to show
            // an install in place would show the other state.
            unwritable.clear();
            UpdateChecker& c = make();
            const auto update = offer();
            c.setAvailableUpdate(update);
            {
                // The block ends the sheet's life before make() below destroys the checker it
                // shows.
                auto sheet = sheetFor(c, update);
                shoot(*sheet, QStringLiteral("sheet-available-") + tag);
                c.downloadAndPrepare(update);
                // Lets the widgets repaint without pumping the scheduler, so the picture catches
                // the download unfinished.
                test::settle(50);
                shoot(*sheet, QStringLiteral("sheet-downloading-") + tag);
                ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !c.isDownloading(); }));
                test::settle(100);
                shoot(*sheet, QStringLiteral("sheet-prepared-") + tag);
            }
            unwritable.append(dir.filePath(QStringLiteral("Apps")));
            // From here c dangles. The update is a local copy and the transport still holds its
            // zip, so both serve the new checker.
            UpdateChecker& elsewhere = make();
            prepare(elsewhere, update);
            {
                auto sheet = sheetFor(elsewhere, update);
                shoot(*sheet, QStringLiteral("sheet-elsewhere-") + tag);
            }
            // Declared before the page, so the box inside the page is destroyed before its
            // controller.
            AppUpdateController controller(elsewhere);
            QWidget page;
            page.setPalette(palette);
            auto* layout = new QVBoxLayout(&page);
            // The box is given no scale of its own, unlike the sheet; the root around it carries
            // the zoom factor.
            layout->addWidget(new ContentZoomContextRoot(*scale, new SoftwareUpdateBox(controller), nullptr, &page));
            page.resize(600, page.sizeHint().height());
            page.show();
            test::settle(100);
            shoot(page, QStringLiteral("box-") + tag);
        }
    }
    scale->setContentFactor(1.0);
}

} // namespace update_views_test
} // namespace qvl
