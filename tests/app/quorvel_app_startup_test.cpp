#include "app_fixture.h"
#include "store/document/document_files.h"

#include "platform/first_frame_hold.h"
#include "app/navigation_state.h"
#include "app/settings_window.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <optional>

namespace qvl {
namespace {

using test::waitUntil;

QString stepName(StartUpStep step)
{
    switch (step) {
    case StartUpStep::linkDelegate: return QStringLiteral("linkDelegate");
    case StartUpStep::clampZoom: return QStringLiteral("clampZoom");
    case StartUpStep::applyAppearance: return QStringLiteral("applyAppearance");
    case StartUpStep::attachDataWindow: return QStringLiteral("attachDataWindow");
    case StartUpStep::openPendingFile: return QStringLiteral("openPendingFile");
    case StartUpStep::startSafetyTimer: return QStringLiteral("startSafetyTimer");
    case StartUpStep::offerRecovery: return QStringLiteral("offerRecovery");
    case StartUpStep::startUpdater: return QStringLiteral("startUpdater");
    case StartUpStep::startSync: return QStringLiteral("startSync");
    case StartUpStep::reopenLastDatabase: return QStringLiteral("reopenLastDatabase");
    case StartUpStep::backupReminder: return QStringLiteral("backupReminder");
    }
    return {};
}

class StartUpTest : public test::AppFixture {
protected:
    // The application with every step, question, database switch and hook
    // call written into one log.
    QuorvelApp& makeRecordedApp()
    {
        SyncEngineHooks sync;
        sync.start = [this](DatabaseStore& s) {
            log.append(QStringLiteral("sync.start"));
            EXPECT_EQ(&s, &app->store());
        };
        UpdaterHooks updater;
        updater.linkAndCheckAutomatically = [this](StoreFace& s) {
            log.append(QStringLiteral("updater.check"));
            EXPECT_EQ(&s, &app->store());
        };
        QuorvelApp& a = makeApp(sync, updater);
        QObject::connect(&a, &QuorvelApp::startUpStepRan, &a,
                         [this](StartUpStep step) { log.append(stepName(step)); });
        return a;
    }

    bool reminderShown() const
    {
        const auto& message = app->store().lastMessage();
        return message && message->title == QStringLiteral("Backup reminder");
    }
};

TEST_F(StartUpTest, RunsItsStepsInOrderWhenTheWindowFirstAppears)
{
    TeamDatabase made = database(QStringLiteral("Last"), 2);
    made.createdAt = QDateTime::currentDateTimeUtc().addDays(-30).addSecs(-60);
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), made);
    setRecentDatabases({last});
    defaults->setValue(QStringLiteral("ui_scale_factor"), 2.0);

    QuorvelApp& a = makeRecordedApp();
    EXPECT_EQ(a.delegate().store(), nullptr);
    EXPECT_FALSE(a.hasStartedUp());
    launch();

    EXPECT_EQ(log, (QStringList{QStringLiteral("linkDelegate"), QStringLiteral("clampZoom"),
                                QStringLiteral("applyAppearance"), QStringLiteral("attachDataWindow"),
                                QStringLiteral("startSafetyTimer"), QStringLiteral("offerRecovery"),
                                QStringLiteral("startUpdater"), QStringLiteral("updater.check"),
                                QStringLiteral("startSync"), QStringLiteral("sync.start"),
                                QStringLiteral("reopenLastDatabase"), QStringLiteral("switched"),
                                QStringLiteral("backupReminder")}));
    EXPECT_EQ(a.delegate().store(), &a.store());
    EXPECT_EQ(a.dataWindow().database(), &a.store());
    // The stored factor was out of range and is written back clamped.
    EXPECT_DOUBLE_EQ(defaults->doubleValue(QStringLiteral("ui_scale_factor")), 1.0);
    EXPECT_EQ(a.store().currentPath(), last);
    // Two athletes, made a month ago and never backed up: the reminder.
    ASSERT_TRUE(reminderShown());
    EXPECT_EQ(a.store().lastMessage()->detail,
              QStringLiteral("This database hasn't been backed up since it was made, 30 days ago \u2014 File \u25b8 "
                             "Back Up Now takes a second."));
    EXPECT_FALSE(a.store().lastMessage()->isError);

    // Showing the window again does not run start-up again.
    log.clear();
    a.mainWindow()->hide();
    a.mainWindow()->show();
    QApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char(',')).toStdString();
}

// The window comes on screen in the chosen colours, and start-up's own
// application of them changes nothing after the first frame: a change then
// would have every page take the new palette and the Home page build itself
// again while a database handed over on the command line opens.
TEST_F(StartUpTest, TheFirstFrameIsDrawnInTheChosenAppearanceAndStartUpChangesNoColours)
{
    const QPalette before = QApplication::palette();
    // The process still has another scheme's colours, as a fresh one has the desktop's.
    applyAppearanceScheme(QStringLiteral("light"));
    defaults->setValue(QStringLiteral("ui_color_scheme"), QStringLiteral("dark"));
    QuorvelApp& a = makeRecordedApp();

    struct FirstFrameWatch : QObject {
        QuorvelApp* app = nullptr;
        std::optional<QColor> firstFrameWindowColour;
        QStringList afterFirstFrame;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            QWidget* window = app->mainWindow();
            if (!window || watched != window)
                return false;
            if (event->type() == QEvent::Paint && !firstFrameWindowColour)
                firstFrameWindowColour = window->palette().color(QPalette::Window);
            else if (firstFrameWindowColour
                     && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
                afterFirstFrame.append(event->type() == QEvent::PaletteChange ? QStringLiteral("palette")
                                                                              : QStringLiteral("style"));
            return false;
        }
    } watch;
    watch.app = &a;
    qApp->installEventFilter(&watch);
    launch();
    // Start-up posts its application of the scheme; it has run after this.
    QApplication::processEvents();
    QApplication::processEvents();
    qApp->removeEventFilter(&watch);

    EXPECT_TRUE(log.contains(QStringLiteral("applyAppearance")));
    ASSERT_TRUE(watch.firstFrameWindowColour);
    EXPECT_EQ(*watch.firstFrameWindowColour, darkPalette().color(QPalette::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    EXPECT_TRUE(watch.afterFirstFrame.isEmpty()) << watch.afterFirstFrame.join(QLatin1Char(',')).toStdString();

    app.reset();
    QApplication::setPalette(before);
}

TEST_F(StartUpTest, FirstLaunchKeepsTheNewEmptyDatabaseWithoutReminder)
{
    QuorvelApp& a = makeRecordedApp();
    launch();
    EXPECT_TRUE(a.store().currentPath().isEmpty());
    EXPECT_FALSE(a.store().isDirty());
    EXPECT_FALSE(a.store().lastMessage().has_value());
    EXPECT_TRUE(presenter.questions.isEmpty());
}

TEST_F(StartUpTest, AFileHandedOverEarlyIsOpenedInsteadOfTheRecoveryOfferAndTheLastDatabase)
{
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 1));
    const QString given = writeDatabase(QStringLiteral("Given.rurozu"), database(QStringLiteral("Given"), 0));
    const QString other = writeDatabase(QStringLiteral("Other.rurozu"), database(QStringLiteral("Other"), 0));
    setRecentDatabases({last});
    const QString unsaved = writeUnsavedWork(database(QStringLiteral("Kept"), 1));

    QuorvelApp& a = makeRecordedApp();
    // Three at once: only the first counts.
    a.handOverFiles({given, other, last});
    EXPECT_EQ(a.delegate().pendingOpen(), given);
    launch();

    EXPECT_EQ(log.mid(4), (QStringList{QStringLiteral("openPendingFile"), QStringLiteral("switched"),
                                       QStringLiteral("startSafetyTimer"), QStringLiteral("startUpdater"),
                                       QStringLiteral("updater.check"), QStringLiteral("startSync"),
                                       QStringLiteral("sync.start"), QStringLiteral("backupReminder")}));
    EXPECT_EQ(a.store().currentPath(), given);
    EXPECT_FALSE(a.delegate().pendingOpen().has_value());
    EXPECT_TRUE(presenter.questions.isEmpty()) << "the recovery is not offered";
    EXPECT_TRUE(QFileInfo::exists(unsaved)) << "and the kept work stays for a later launch";
    EXPECT_FALSE(reminderShown()) << "no athletes";
}

// The database handed over is read while the window is made; start-up's
// open still opens the file as it is when the window appears, names it in
// the title, and a later hand-over before start-up replaces it.
TEST_F(StartUpTest, ADatabaseHandedOverIsOpenedAsItIsWhenTheWindowAppears)
{
    const QString given = writeDatabase(QStringLiteral("Given.rurozu"), database(QStringLiteral("Given"), 0));
    const QString later = writeDatabase(QStringLiteral("Later.rurozu"), database(QStringLiteral("Later"), 0));

    QuorvelApp& a = makeRecordedApp();
    a.handOverFiles({given});
    // The read has run; then the file is written again before start-up.
    DatabaseStore::writesQueue().waitUntilIdle();
    writeDatabase(QStringLiteral("Given.rurozu"), database(QStringLiteral("Given, written again"), 1));
    launch();
    EXPECT_EQ(a.store().currentPath(), given);
    EXPECT_EQ(a.store().db().name, QStringLiteral("Given, written again"));
    EXPECT_EQ(a.store().db().athletes.size(), 1);
    EXPECT_TRUE(a.mainWindow()->windowTitle().startsWith(QStringLiteral("Given")))
        << a.mainWindow()->windowTitle().toStdString();
    EXPECT_TRUE(presenter.warnings.isEmpty());
    // The reading was held to idle cores while the window was made; once it
    // is up, the work of the database spreads over every core again.
    EXPECT_FALSE(first_frame_hold::held());

    // Another launch hands over a second database before this one starts up.
    app.reset();
    log.clear();
    QuorvelApp& b = makeRecordedApp();
    b.handOverFiles({given});
    b.handOverFiles({later});
    launch();
    EXPECT_EQ(b.store().currentPath(), later);
    EXPECT_EQ(b.store().db().name, QStringLiteral("Later"));
    EXPECT_EQ(log.count(QStringLiteral("switched")), 1);
}

TEST_F(StartUpTest, EveryFileGivenIsHandedOnBeforeAndAfterStartUp)
{
    // The desktop passes every file chosen (Exec=quorvel %F): the first
    // database opens, the files to import all reach the store in their
    // order, each once the database is open, and a second database is left
    // alone. The store keeps one file for the Import page at a time, so the
    // next comes only once the page (here a stand-in) has taken it.
    const QString meet = writeFile(QStringLiteral("Meet.hy3"), "A0");
    const QString first = writeDatabase(QStringLiteral("First.rurozu"), database(QStringLiteral("First"), 0));
    const QString second = writeDatabase(QStringLiteral("Second.rurozu"), database(QStringLiteral("Second"), 0));
    const QString results = writeFile(QStringLiteral("Results.cl2"), "A0");
    const QString entries = writeFile(QStringLiteral("Entries.cl2"), "A0");

    QuorvelApp& a = makeRecordedApp();
    QStringList imported;
    QStringList importedInto;
    bool pageTakes = true;
    const auto take = [&] {
        const QString path = a.store().pendingImportPath();
        if (path.isEmpty())
            return;
        imported.append(QFileInfo(path).fileName());
        importedInto.append(QFileInfo(a.store().currentPath()).fileName());
        a.store().setPendingImportPath(QString());
    };
    QObject::connect(&a.store(), &DatabaseStore::pendingImportPathChanged, &a.store(), [&] {
        if (pageTakes)
            take();
    });
    a.handOverFiles({meet, first, second, results, entries});
    EXPECT_EQ(a.delegate().pendingOpen(), first);
    EXPECT_EQ(a.delegate().pendingImports(), (QStringList{meet, results, entries}));
    launch();
    EXPECT_EQ(a.store().currentPath(), first);
    ASSERT_TRUE(waitUntil([&] { return imported.size() == 3; })) << imported.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(imported, (QStringList{QStringLiteral("Meet.hy3"), QStringLiteral("Results.cl2"),
                                     QStringLiteral("Entries.cl2")}));
    EXPECT_EQ(importedInto, QStringList(3, QStringLiteral("First.rurozu")));
    EXPECT_TRUE(a.delegate().pendingImports().isEmpty());

    // A later launch hands its files over the same way: the database opens
    // before the files given ahead of it are imported.
    imported.clear();
    importedInto.clear();
    a.handOverFiles({results, second, first, meet});
    ASSERT_TRUE(waitUntil([&] { return imported.size() == 2; }));
    EXPECT_EQ(imported, (QStringList{QStringLiteral("Results.cl2"), QStringLiteral("Meet.hy3")}));
    EXPECT_EQ(importedInto, QStringList(2, QStringLiteral("Second.rurozu")));
    EXPECT_EQ(a.store().currentPath(), second);

    // While the page has not taken a file, the others wait for it instead
    // of replacing it.
    pageTakes = false;
    imported.clear();
    a.handOverFiles({meet, results, entries});
    ASSERT_TRUE(waitUntil([&] { return a.store().pendingImportPath() == meet; }));
    test::settle(50);
    EXPECT_EQ(a.store().pendingImportPath(), meet);
    EXPECT_EQ(a.delegate().queuedImports(), (QStringList{results, entries}));
    take();
    ASSERT_TRUE(waitUntil([&] { return a.store().pendingImportPath() == results; }));
    take();
    ASSERT_TRUE(waitUntil([&] { return a.store().pendingImportPath() == entries; }));
    take();
    EXPECT_EQ(imported, (QStringList{QStringLiteral("Meet.hy3"), QStringLiteral("Results.cl2"),
                                     QStringLiteral("Entries.cl2")}));
    EXPECT_TRUE(a.delegate().queuedImports().isEmpty());
}

TEST_F(StartUpTest, RecoveredWorkIsNotReplacedByTheLastDatabase)
{
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 1));
    setRecentDatabases({last});
    TeamDatabase kept = database(QStringLiteral("Kept Work"), 3);
    kept.createdAt = QDateTime::currentDateTimeUtc().addDays(-30);
    writeUnsavedWork(kept);
    presenter.answers = {0}; // Recover…

    QuorvelApp& a = makeRecordedApp();
    launch();

    EXPECT_EQ(log.mid(5, 4), (QStringList{QStringLiteral("offerRecovery"), QStringLiteral("ask: Recover unsaved work?"),
                                          QStringLiteral("switched"), QStringLiteral("startUpdater")}));
    EXPECT_FALSE(log.contains(QStringLiteral("reopenLastDatabase")));
    EXPECT_EQ(log.count(QStringLiteral("switched")), 1);
    EXPECT_EQ(a.store().db().name, QStringLiteral("Kept Work"));
    EXPECT_TRUE(a.store().currentPath().isEmpty());
    // The recovered database has athletes and no backup: the reminder is
    // about it.
    EXPECT_TRUE(reminderShown());
}

TEST_F(StartUpTest, AnImportableFileBecomesThePendingImportAndTheLastDatabaseStillOpens)
{
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 0));
    setRecentDatabases({last});
    writeUnsavedWork(database(QStringLiteral("Kept"), 1));
    const QString meet = writeFile(QStringLiteral("Spring Meet.HY3"), "B1 not really a meet file\r\n");

    QuorvelApp& a = makeRecordedApp();
    a.handOverFiles({meet});
    launch();

    EXPECT_EQ(a.store().pendingImportPath(), meet);
    EXPECT_EQ(a.navigation().selection(), SidebarItem::importData);
    EXPECT_FALSE(log.contains(QStringLiteral("offerRecovery")));
    EXPECT_TRUE(log.contains(QStringLiteral("reopenLastDatabase")));
    EXPECT_EQ(a.store().currentPath(), last);
}

TEST_F(StartUpTest, AnUnreadableFileIsReportedAndTheLastDatabaseOpensInstead)
{
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 0));
    setRecentDatabases({last});
    const QString broken = writeFile(QStringLiteral("Broken.rurozu"), "{ not json");

    QuorvelApp& a = makeRecordedApp();
    a.handOverFiles({broken});
    launch();

    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Could not open \u201cBroken.rurozu\u201d")});
    EXPECT_EQ(a.store().currentPath(), last);
}

// The database handed over is read ahead without its lock: one another
// program has open is still asked about when start-up opens it, before
// anything else of the start-up, and the answer is kept (read-only, or the
// last database instead).
TEST_F(StartUpTest, ADatabaseHandedOverThatAnotherProgramHasOpenIsAskedAboutFirst)
{
    const struct {
        const char* name;
        int answer;
        bool opensGiven;
    } cases[] = {
        {"Open Read-Only", 0, true},
        {"Cancel", 1, false},
    };
    const QString last = writeDatabase(QStringLiteral("Last.rurozu"), database(QStringLiteral("Last"), 0));
    const QString given = writeDatabase(QStringLiteral("Given.rurozu"), database(QStringLiteral("Given"), 2));
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        DatabaseStore holder;
        holder.files().openDatabase(given);
        ASSERT_EQ(holder.currentPath(), given);
        // The other program's recent list is not this one's.
        setRecentDatabases({last});
        app.reset();
        log.clear();
        presenter.questions.clear();
        presenter.answers = {item.answer};

        QuorvelApp& a = makeRecordedApp();
        a.handOverFiles({given});
        launch();
        const qsizetype asked = log.indexOf(QStringLiteral("ask: \u201cGiven.rurozu\u201d is open somewhere else"));
        ASSERT_GE(asked, 0) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log[asked - 1], QStringLiteral("openPendingFile"));
        if (item.opensGiven) {
            EXPECT_EQ(a.store().currentPath(), given);
            EXPECT_TRUE(a.store().isReadOnly());
            EXPECT_EQ(a.store().db().athletes.size(), 2);
        } else {
            EXPECT_EQ(a.store().currentPath(), last) << log.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(a.store().isReadOnly());
        }
        EXPECT_EQ(holder.currentPath(), given) << "the other program's file is left to it";
    }
}

TEST_F(StartUpTest, BackupReminderNeedsAnOverdueBackupAndAthletes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        const char* name;
        int athletes;
        qint64 days;
        std::optional<QDateTime> lastBackup;
        bool reminder;
        // When the database was made: a fresh one is not overdue.
        QDateTime made;
    } cases[] = {
        {"no backup yet, made a month ago", 1, 7, std::nullopt, true, now.addDays(-30)},
        {"no backup yet, made twenty minutes ago", 5, 7, std::nullopt, false, now.addSecs(-20 * 60)},
        {"reminder off", 5, 0, std::nullopt, false, now.addDays(-30)},
        {"backed up a day ago", 5, 7, now.addDays(-1), false, now.addDays(-30)},
        {"backed up thirty days ago", 5, 7, now.addDays(-30), true, now.addDays(-30)},
        {"overdue but no athletes", 0, 7, now.addDays(-30), false, now.addDays(-30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db = database(QString::fromUtf8(c.name), c.athletes);
        db.preferences.backupReminderDays = c.days;
        db.preferences.lastBackup = c.lastBackup;
        db.createdAt = c.made;
        setRecentDatabases({writeDatabase(QStringLiteral("Case.rurozu"), db)});
        makeRecordedApp();
        launch();
        EXPECT_EQ(app->store().db().name, QString::fromUtf8(c.name));
        EXPECT_EQ(reminderShown(), c.reminder);
        app.reset();
    }
}

TEST_F(StartUpTest, FilesHandedOverLaterAreOpenedDirectly)
{
    const QString first = writeDatabase(QStringLiteral("First.rurozu"), database(QStringLiteral("First"), 0));
    const QString second = writeDatabase(QStringLiteral("Second.rurozu"), database(QStringLiteral("Second"), 0));
    QuorvelApp& a = makeRecordedApp();
    launch();

    a.handOverFiles({first});
    EXPECT_FALSE(a.delegate().pendingOpen().has_value());
    ASSERT_TRUE(waitUntil([&] { return a.store().currentPath() == first; }));

    // With unsaved edits the store asks first; Cancel keeps the database.
    EXPECT_TRUE(a.store().mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) { db.name = QStringLiteral("Edited"); }));
    presenter.answers = {2};
    a.handOverFiles({second});
    ASSERT_TRUE(waitUntil([&] { return presenter.questions.size() == 1; }));
    EXPECT_EQ(presenter.questions.first(), QStringLiteral("Save changes to this database?"));
    EXPECT_EQ(a.store().currentPath(), first);
}

TEST_F(StartUpTest, FilesDroppedOnTheWindowAreOpened)
{
    const QString dropped = writeDatabase(QStringLiteral("Dropped.rurozu"), database(QStringLiteral("Dropped"), 0));
    QuorvelApp& a = makeRecordedApp();
    launch();
    MainWindow* window = a.mainWindow();
    EXPECT_TRUE(window->acceptDrops());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl(QStringLiteral("https://example.com/x.rurozu"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(waitUntil([&] { return a.store().currentPath() == dropped; }));

    // Text without files is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    textEnter.ignore();
    QApplication::sendEvent(window, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

using WiringTest = test::AppFixture;

TEST_F(WiringTest, ThePagesShareTheApplicationsDataWindowAndSettingsOpensItsWindow)
{
    QuorvelApp& a = launch();
    ASSERT_NE(a.mainWindow(), nullptr);
    EXPECT_EQ(&a.mainWindow()->dataWindow(), &a.dataWindow());

    ASSERT_TRUE(a.showSettingsWindow);
    a.showSettingsWindow();
    const auto windows = QApplication::topLevelWidgets();
    const bool shown = std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
        return qobject_cast<SettingsWindow*>(w) && w->isVisible();
    });
    EXPECT_TRUE(shown);
}

// The meet pages show again the meet last shown in a database when it is
// reopened, in this run or the next; a database without that meet shows none.
TEST_F(StartUpTest, ReopeningADatabaseShowsItsLastMeetAgain)
{
    TeamDatabase team = database(QStringLiteral("Team"), 1);
    Meet fall;
    fall.name = QStringLiteral("Fall Open");
    team.meets.append(fall);
    const QString teamPath = writeDatabase(QStringLiteral("Team.rurozu"), team);
    const QString otherPath = writeDatabase(QStringLiteral("Other.rurozu"), database(QStringLiteral("Other"), 1));

    QuorvelApp& a = launch();
    a.store().files().openDatabase(teamPath);
    ASSERT_EQ(a.store().currentPath(), teamPath);
    EXPECT_FALSE(a.navigation().meetID());
    a.navigation().setMeetID(fall.id);

    a.store().files().openDatabase(otherPath);
    ASSERT_EQ(a.store().currentPath(), otherPath);
    EXPECT_FALSE(a.navigation().meetID());

    a.store().files().openDatabase(teamPath);
    EXPECT_EQ(a.navigation().meetID(), std::optional<QUuid>(fall.id));

    // The next run, over the same defaults.
    app.reset();
    QuorvelApp& next = launch();
    next.store().files().openDatabase(teamPath);
    EXPECT_EQ(next.navigation().meetID(), std::optional<QUuid>(fall.id));
}

} // namespace
} // namespace qvl
