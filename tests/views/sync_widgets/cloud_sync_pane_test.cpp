// The iCloud Sync page as a widget: its sections by state, the switch and
// its questions as window-modal alerts, the card buttons, the counts, and
// its pictures.

#include "sync_widgets_fixture.h"
#include "store/document/document_files.h"

#include "app/navigation_state.h"
#include "app/page_router.h"
#include "app/settings_window.h"
#include "platform/user_defaults.h"
#include "ui/cloud_sync_views.h"
#include "ui/data_window_store.h"
#include "ui/form_card.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "ui/zoom_hud_model.h"
#include "common/manual_scheduler.h"
#include "views/sync/cloud_sync_pane.h"
#include "views/sync/cloud_sync_views_install.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

namespace cloud_sync_pane_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// Tests set the fields of the scripted source first and then build a pane over it, or change them
// later and call emitChanged(). Nothing reaches a real service: what the pane asks for is read
// back from source.calls, and its questions from the presenter that the base fixture supplies.
class CloudSyncPaneTest : public SyncWidgetsTest {
protected:
    // The source must be set up before this call, as the pane is built and shown from what the
    // source holds at that moment. The turn after show() lets queued events run, so callers can
    // look for widgets straight away.
    std::unique_ptr<CloudSyncPane> showPane(const QSize& size = QSize(980, 1400))
    {
        auto pane = std::make_unique<CloudSyncPane>(source, store);
        pane->resize(size);
        pane->show();
        turn();
        return pane;
    }

    // Asks the pane for a fixed list of titles, so the result is in the order of that list and not
    // in the order on screen. A new card has to be added here, or the comparisons in the tests
    // below would pass without noticing it.
    static QStringList cardTitles(const CloudSyncPane& pane)
    {
        QStringList titles;
        for (const QString& title :
             {QStringLiteral("Status"), QStringLiteral("Cloud Service"), QStringLiteral("Waiting for Your OK"),
              QStringLiteral("From a Newer Version"), QStringLiteral("Messages"), QStringLiteral("Replaced Edits"),
              QStringLiteral("Kept Just in Case"), QStringLiteral("What Syncs"), QStringLiteral("Stays on This Computer"),
              QStringLiteral("Synced Database"), QStringLiteral("While Sync Is Off")}) {
            if (pane.card(title))
                titles.append(title);
        }
        return titles;
    }

    // Gives the store a named database with a file path, which the switch needs before it will ask
    // about sync itself. It returns void because the ASSERT macros require that; a failed one
    // leaves this helper, not the test that called it.
    void savedDatabase()
    {
        TeamDatabase db = DatabaseStore::newDatabase();
        db.name = QStringLiteral("Riverside");
        db.databaseID = QUuid::createUuid();
        ASSERT_TRUE(store.mutateWithoutUndo([&db](TeamDatabase& d) { d = db; }));
        const QString path = dir.filePath(QStringLiteral("Team.rurozu"));
        ASSERT_TRUE(store.save(path, false));
        store.files().openDatabase(path);
        // busyState() copies currentPath() into boundPath, so the path has to be in place by the
        // end of this helper.
        ASSERT_EQ(store.currentPath(), path);
    }

    // Back to sync off with nothing waiting.
    void resetSource()
    {
        // The defaults come from a newly made source and not from values repeated here. The copy
        // is field by field: a new field that a picture changes must be added to the list, or it
        // would carry over into the next picture. The records of calls and count runs are left as
        // they are.
        const ScriptedSyncSource fresh;
        source.enabled = fresh.enabled;
        source.active = fresh.active;
        source.statusValue = fresh.statusValue;
        source.symbol = fresh.symbol;
        source.attention = fresh.attention;
        source.text = fresh.text;
        source.detail = fresh.detail;
        source.lastSynced = fresh.lastSynced;
        source.account = fresh.account;
        source.boundPath = fresh.boundPath;
        source.held = fresh.held;
        source.recent = fresh.recent;
        source.copies = fresh.copies;
        source.pending = fresh.pending;
        source.itemCounts = fresh.itemCounts;
        source.computerOnly = fresh.computerOnly;
        source.backupName = fresh.backupName;
    }

    // A held deletion, messages and copies of both kinds, sync on.
    void busyState()
    {
        // Call savedDatabase() first, so that boundPath below names the open file, and build the
        // pane afterwards, since this sends no change signal.
        source.enabled = true;
        source.active = true;
        source.statusValue = SyncStatus::of(Kind::upToDate);
        source.symbol = QStringLiteral("checkmark.icloud");
        source.text = QStringLiteral("Up to date \u2014 last synced 3:10 PM");
        source.lastSynced = QStringLiteral("Last synced 3:10 PM");
        source.attention = true;
        source.account = QStringLiteral("Signed in");
        source.boundPath = store.currentPath();
        // The first name carries markup on purpose: TheCardButtonsCallTheirActions looks for it to
        // prove that it is shown letter by letter.
        source.held = heldDeletion(SyncDataset::swimResults, 3,
                                   {QStringLiteral("50 Free <b>Ann</b>"), QStringLiteral("100 Back"), QStringLiteral("200 IM")});
        source.recent = {notice(QStringLiteral("Restored from iCloud"), QStringLiteral("3 swims came back from iCloud.")),
                         notice(QStringLiteral("Edited in Two Places"), QStringLiteral("Harbor & Co was changed on the iPhone too."))};
        // The two copies differ in their flags so that both the Replaced Edits card and the Kept
        // Just in Case card have something to show.
        source.copies = {conflictCopy(QStringLiteral("Harbor & Co"), false, true),
                         conflictCopy(QStringLiteral("Lane Lines"), true)};
        // One dataset has an upload waiting and the others have no entry, which gives the pending
        // cells one case with help and one without.
        source.pending = {{SyncDataset::meets, 1}};
        source.itemCounts = {{SyncDataset::teams, 2}, {SyncDataset::meets, 41}, {SyncDataset::swimResults, 310}};
        source.computerOnly = {QStringLiteral("2 meet scoring setups")};
        source.backupName = QStringLiteral("Before iCloud sync - Team 2026-03-05.qvlbak");
    }
};

TEST_F(CloudSyncPaneTest, OffItShowsTheCloudServiceAndTheOffCardsAndCountsWhenShown)
{
    // The zero matters: a dataset counted as empty must read "0", while the dash stands for one
    // that has not been counted yet.
    source.itemCounts = {{SyncDataset::teams, 2}, {SyncDataset::meets, 0}};
    // Built by hand instead of through showPane(), because the labels have to be read once before
    // the pane is shown.
    auto pane = std::make_unique<CloudSyncPane>(source, store);
    // Before it is on screen nothing is counted.
    auto* teams = pane->findChild<QLabel*>(QStringLiteral("count.teams"));
    ASSERT_NE(teams, nullptr);
    EXPECT_EQ(teams->text(), QStringLiteral("\u2014"));
    pane->resize(980, 1400);
    pane->show();
    turn();
    EXPECT_EQ(cardTitles(*pane),
              (QStringList{QStringLiteral("Status"), QStringLiteral("Cloud Service"), QStringLiteral("What Syncs"),
                           QStringLiteral("Stays on This Computer"), QStringLiteral("Synced Database"),
                           QStringLiteral("While Sync Is Off")}));
    // Counted on a worker: the labels follow once it is done.
    ASSERT_TRUE(waitUntil([&] { return pane->findChild<QLabel*>(QStringLiteral("count.teams"))->text() == QLatin1String("2"); }));
    // Read without a wait of its own: the teams label has just changed, and the meets count is
    // expected to arrive together with it.
    EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("count.meets"))->text(), QStringLiteral("0"));
    // Putting the page up also asks the source to look at its setup again, so a change made
    // outside the program is not missed.
    EXPECT_TRUE(source.calls.contains(QStringLiteral("recheckSetup")));
    auto* toggle = pane->findChild<QCheckBox*>(QStringLiteral("syncSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(pane->findChild<QLabel*>(QStringLiteral("statusText"))->text(), QStringLiteral("Off"));
}

// The fixture's database has no file yet, so one click leads through two questions: saving first,
// then turning on. The second click finds a path and goes directly to the second question.
TEST_F(CloudSyncPaneTest, TheSwitchAsksThroughWindowModalAlertsAndACancelLeavesItOff)
{
    auto pane = showPane();
    auto* toggle = pane->findChild<QCheckBox*>(QStringLiteral("syncSwitch"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    turn();
    // Never saved: save first.
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    EXPECT_EQ(presenter.top()->title, QStringLiteral("Save This Database First"));
    EXPECT_EQ(pane->shownConfirmation(), CloudSyncConfirmationKind::saveFirst);
    // Over the page's own window (the settings window, when it is shown there).
    EXPECT_EQ(presenter.top()->over, pane.get());
    // The cancel role is checked because it is what ties a button to Escape.
    ASSERT_EQ(presenter.top()->buttons.size(), 2);
    EXPECT_EQ(presenter.top()->buttons[1].role, AlertButtonRole::cancel);

    // Saved through the panel: the turn-on question follows in its place.
    presenter.saveAnswer = dir.filePath(QStringLiteral("Team.rurozu"));
    AlertScript::press(presenter.top(), QStringLiteral("Save As\u2026"));
    turn();
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    EXPECT_EQ(presenter.top()->title, QStringLiteral("Turn On Folder Sync?"));
    // The file name in the text comes from the path saved a moment ago, so this also shows that
    // the question was built after the save and not before it.
    EXPECT_TRUE(presenter.top()->detail.startsWith(QStringLiteral("This computer syncs Team.rurozu through the sync folder.")));

    // Escape: nothing turned on, and the switch shows off again.
    AlertScript::escape(presenter.top());
    turn();
    EXPECT_TRUE(presenter.openAlerts().isEmpty());
    EXPECT_FALSE(source.calls.contains(QStringLiteral("turnOn")));
    // Looked up again because the page may have been rebuilt since the click, and the earlier
    // pointer could then refer to a deleted switch.
    toggle = pane->findChild<QCheckBox*>(QStringLiteral("syncSwitch"));
    EXPECT_FALSE(toggle->isChecked());

    // Again, confirmed.
    toggle->click();
    turn();
    // The database has its path now, so the first alert to open is already the turn-on question.
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    AlertScript::press(presenter.top(), QStringLiteral("Turn On"));
    // There is no turn between the press and this check: the button's action has to reach the
    // source directly.
    EXPECT_TRUE(source.calls.contains(QStringLiteral("turnOn")));
}

TEST_F(CloudSyncPaneTest, AConfirmationThatNoLongerWaitsClosesItsAlert)
{
    savedDatabase();
    // With sync already on when the pane is built, a click on the switch means turning it off.
    source.enabled = true;
    source.active = true;
    source.statusValue = SyncStatus::of(Kind::upToDate);
    auto pane = showPane();
    pane->findChild<QCheckBox*>(QStringLiteral("syncSwitch"))->click();
    turn();
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    EXPECT_EQ(presenter.top()->title, QStringLiteral("Turn Off Folder Sync?"));
    // The page goes away with its question up: the alert goes too.
    pane.reset();
    // Checked with no turn after the reset, so the alert must be closed while the pane is being
    // destroyed. A later answer would otherwise call into a pane that is gone.
    EXPECT_TRUE(presenter.openAlerts().isEmpty());
}

TEST_F(CloudSyncPaneTest, TheCardButtonsCallTheirActions)
{
    savedDatabase();
    busyState();
    auto pane = showPane();
    // Two of the known cards are absent: From a Newer Version has nothing to list, and While Sync
    // Is Off belongs to the other state.
    EXPECT_EQ(cardTitles(*pane),
              (QStringList{QStringLiteral("Status"), QStringLiteral("Cloud Service"), QStringLiteral("Waiting for Your OK"),
                           QStringLiteral("Messages"), QStringLiteral("Replaced Edits"), QStringLiteral("Kept Just in Case"),
                           QStringLiteral("What Syncs"), QStringLiteral("Stays on This Computer"),
                           QStringLiteral("Synced Database")}));
    // Titles from other devices are shown as written.
    bool plainTitle = false;
    // The flag starts as false, so a missing row fails the test as well as a row in another
    // format. A QLabel left on its automatic format would take the tags as rich text and show the
    // name in bold.
    for (QLabel* label : pane->card(QStringLiteral("Waiting for Your OK"))->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("<b>Ann</b>")))
            plainTitle = label->textFormat() == Qt::PlainText;
    }
    EXPECT_TRUE(plainTitle);
    QAbstractButton* keep = pane->button(QStringLiteral("Keep \u2014 Put Them Back Here"));
    ASSERT_NE(keep, nullptr);
    // The default button is the answer that keeps the items, so pressing Enter without reading
    // does not delete them on every device.
    EXPECT_TRUE(qobject_cast<QPushButton*>(keep)->isDefault());
    keep->click();
    EXPECT_TRUE(source.calls.contains(QStringLiteral("putHeldDeletionBack")));

    ASSERT_NE(pane->button(QStringLiteral("Clear Messages")), nullptr);
    pane->button(QStringLiteral("Clear Messages"))->click();
    // One signal covers both clicks above. The pane may replace its cards when it follows the
    // signal, so everything below is looked up anew and the earlier button pointers are not used
    // again.
    source.emitChanged();
    turn();
    EXPECT_EQ(pane->card(QStringLiteral("Messages")), nullptr);

    // The held deletion settled: its card goes.
    EXPECT_EQ(pane->card(QStringLiteral("Waiting for Your OK")), nullptr);
    // The waiting-to-upload cell: the number with its help.
    auto* pending = pane->findChild<QWidget*>(QStringLiteral("pending.meets"));
    ASSERT_NE(pending, nullptr);
    // The number comes from the single pending meet in busyState(). Teams have no pending entry,
    // so their cell exists but has no help.
    EXPECT_EQ(pending->toolTip(), QStringLiteral("1 waiting to upload"));
    EXPECT_TRUE(pane->findChild<QWidget*>(QStringLiteral("pending.teams"))->toolTip().isEmpty());
}

TEST_F(CloudSyncPaneTest, ThePageIsTheRoutersAndNoPlaceholder)
{
    installCloudSyncViews();
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    ManualScheduler scheduler;
    ZoomHUDModel hud(scheduler);
    UIScale scale(defaults, &hud);
    NavigationState navigation;
    DataWindowStore dataWindow(defaults);
    const PageEnvironment environment{store, navigation, scale, dataWindow};
    // The page is declared after the objects its environment refers to, so it is destroyed before
    // them. The cast on the next line gives null for any other widget, a placeholder included.
    std::unique_ptr<QWidget> page(makePage(SidebarItem::icloudSync, environment));
    EXPECT_NE(qobject_cast<CloudSyncPane*>(page.get()), nullptr);
    // The page factories outlast a test, so the entry is emptied again for the tests that follow
    // in the same process.
    setPageFactory(SidebarItem::icloudSync, {});
}

TEST_F(CloudSyncPaneTest, InTheSettingsWindowAnEditElsewhereUpdatesTheCounts)
{
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    ManualScheduler scheduler;
    ZoomHUDModel hud(scheduler);
    UIScale scale(defaults, &hud);
    NavigationState navigation;
    CloudSyncViews views;
    // The installed views are shared by the whole program, so they are set just before the window
    // is built and cleared right after. The window must have taken what it needs for its pane by
    // then.
    views.settingsPane = [this](DatabaseStore& s) -> QWidget* { return new CloudSyncPane(source, s); };
    setCloudSyncViews(views);
    source.itemCounts = {{SyncDataset::teams, 1}};
    SettingsWindow window(store, navigation, scale, hud);
    setCloudSyncViews({});
    window.showTab(SettingsTab::icloudSync);
    turn();
    auto* pane = qobject_cast<CloudSyncPane*>(window.syncPane());
    ASSERT_NE(pane, nullptr);
    // Finds the label on each call, so it keeps working when the page replaces its labels between
    // two polls.
    auto count = [pane] { return pane->findChild<QLabel*>(QStringLiteral("count.teams"))->text(); };
    EXPECT_TRUE(waitUntil([&] { return count() == QLatin1String("1"); })) << count().toStdString();

    // Another page adds a team.
    source.itemCounts = {{SyncDataset::teams, 2}};
    // The scripted counts do not follow the store, so the new number was set by hand. The edit is
    // what makes the page count again; no change signal is sent from the source.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) { db.teams.append(Team()); }));
    turn();
    EXPECT_TRUE(waitUntil([&] { return count() == QLatin1String("2"); })) << count().toStdString();

    // Off screen (another tab) the counts are not followed.
    window.showTab(SettingsTab::appearance);
    turn();
    // Taken after the tab change has settled, so a count started by the change itself is not
    // mistaken for one started by the edit.
    const int runs = source.countRuns;
    ASSERT_TRUE(store.mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) { db.teams.append(Team()); }));
    turn();
    EXPECT_EQ(source.countRuns, runs);
}

TEST_F(CloudSyncPaneTest, Pictures)
{
    savedDatabase();
    // A state function runs on a source that has just been reset, so it sets only what differs
    // from sync being off.
    struct Shot {
        QString name;
        std::function<void()> state;
        double zoom = 1.0;
    };
    const QList<Shot> shots = {
        {QStringLiteral("off"), [] {}},
        {QStringLiteral("paused-other-database"),
         [this] {
             source.enabled = true;
             source.statusValue = SyncStatus::paused(SyncPauseReason::otherDatabase);
             source.symbol = QStringLiteral("pause.circle");
             source.attention = true;
             source.text = QStringLiteral("Paused");
             source.detail = QStringLiteral("Another database is open. Sync runs only while the database that syncs "
                                            "(/home/coach/Sharks.rurozu) is open; its changes wait in iCloud meanwhile.");
             // A path other than the open database's, matching the one in the detail text. The
             // next state uses the open path instead.
             source.boundPath = QStringLiteral("/home/coach/Sharks.rurozu");
         }},
        {QStringLiteral("problem"),
         [this] {
             source.enabled = true;
             source.active = true;
             source.statusValue = SyncStatus::withText(Kind::problem, QStringLiteral("iCloud storage is full."));
             source.symbol = QStringLiteral("exclamationmark.icloud");
             source.attention = true;
             source.text = QStringLiteral("Needs attention");
             source.detail = QStringLiteral("iCloud storage is full.");
             source.boundPath = store.currentPath();
         }},
        {QStringLiteral("held-copies-messages"), [this] { busyState(); }},
        {QStringLiteral("held-copies-messages-150"), [this] { busyState(); }, 1.5},
    };
    for (const Shot& shot : shots) {
        for (const auto& [scheme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
            // The enlarged picture is taken in light colours only: four states in two schemes and
            // one more make nine pictures.
            if (shot.zoom != 1.0 && QLatin1String(scheme) == QLatin1String("dark"))
                continue;
            SCOPED_TRACE(shot.name.toStdString() + " " + scheme);
            // Reset, state and palette all come before the pane is built, so that its first build
            // already sees them.
            resetSource();
            shot.state();
            QApplication::setPalette(palette);
            CloudSyncPane pane(source, store);
            pane.setPalette(palette);
            ZoomEnvironment::setZoom(&pane, shot.zoom);
            // The window grows with the zoom so that the same content fits: at 1.5 it is 1470 by
            // 2550.
            pane.resize(int(980 * shot.zoom), int(1700 * shot.zoom));
            pane.show();
            turn();
            // Builds the page a second time while it is shown, so the picture also covers a
            // rebuilt page and not just the first build.
            pane.rebuild();
            turn();
            checkScreenshot(pane, QStringLiteral("sync/pane-") + shot.name + QLatin1Char('-') + QLatin1String(scheme),
                            &palette);
        }
    }
}

} // namespace cloud_sync_pane_test
