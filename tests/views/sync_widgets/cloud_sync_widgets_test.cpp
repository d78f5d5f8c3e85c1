// The toolbar button, Home's sync line and the alerts over the main window.

#include "sync_widgets_fixture.h"

#include "app/dialog_presenter.h"
#include "app/home_view.h"
#include "app/main_toolbar.h"
#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "ui/brand_palette.h"
#include "ui/cloud_sync_views.h"
#include "ui/data_window_store.h"
#include "ui/kit_style.h"
#include "ui/page_buttons.h"
#include "views/sync/cloud_sync_alerts.h"
#include "views/sync/cloud_sync_home_line.h"
#include "views/sync/cloud_sync_pane_model.h"
#include "views/sync/cloud_sync_texts.h"
#include "views/sync/cloud_sync_toolbar_button.h"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace cloud_sync_widgets_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// Adds nothing to the base fixture; it gives these tests a suite name of their own over the same
// source, store and presenter.
class CloudSyncWidgetsTest : public SyncWidgetsTest {};

// The button is made once and then follows the source through its change signal, so each case also
// checks that nothing is left over from the case before it.
TEST_F(CloudSyncWidgetsTest, TheToolbarButtonIsAmberOnAttentionAndItsHelpIsTheStatus)
{
    CloudSyncToolbarButton button(source);
    EXPECT_EQ(button.text(), QStringLiteral("Folder Sync"));
    EXPECT_EQ(button.symbolName(), QStringLiteral("icloud.slash"));
    EXPECT_FALSE(button.showsAttention());
    // Without attention the symbol has the ordinary button text colour, so it looks like its
    // neighbours in the toolbar.
    EXPECT_EQ(button.symbolColor(), button.palette().color(QPalette::ButtonText));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Folder Sync: Off"));

    // A row gives a value for every field the button reads here. An empty detail is therefore set
    // as well, and clears the one from the row before: after the offline row, the paused row must
    // end at "Folder Sync: Paused" with no dash.
    struct Case {
        const char* what;
        SyncStatus status;
        QString symbol;
        bool attention;
        QString text;
        std::optional<QString> detail;
        QString help;
    } cases[] = {
        {"offline, with its detail", SyncStatus::of(Kind::offline), QStringLiteral("icloud.slash"), true,
         QStringLiteral("Offline"), QStringLiteral("This computer can't reach iCloud right now."),
         QStringLiteral("Folder Sync: Offline \u2014 This computer can't reach iCloud right now.")},
        {"paused", SyncStatus::paused(SyncPauseReason::otherDatabase), QStringLiteral("pause.circle"), true,
         QStringLiteral("Paused"), std::nullopt, QStringLiteral("Folder Sync: Paused")},
        {"up to date", SyncStatus::of(Kind::upToDate), QStringLiteral("checkmark.icloud"), false,
         QStringLiteral("Up to date"), std::nullopt, QStringLiteral("Folder Sync: Up to date")},
        {"a file name with markup in the detail", SyncStatus::of(Kind::offline), QStringLiteral("icloud.slash"), true,
         QStringLiteral("Offline"), QStringLiteral("<b>Relay</b>.rurozu"),
         QStringLiteral("Folder Sync: Offline \u2014 &lt;b&gt;Relay&lt;/b&gt;.rurozu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.enabled = true;
        source.statusValue = c.status;
        source.symbol = c.symbol;
        source.attention = c.attention;
        source.text = c.text;
        source.detail = c.detail;
        // No turn follows, so the button has to update itself within the signal.
        source.emitChanged();
        EXPECT_EQ(button.symbolName(), c.symbol);
        EXPECT_EQ(button.showsAttention(), c.attention);
        // The normal colour is taken from the application's palette, because the button writes the
        // amber into its own. Comparing with the button's palette would prove nothing; this way
        // the up-to-date row shows that the colour goes back after an amber one.
        EXPECT_EQ(button.symbolColor(), c.attention ? kit::warning(button.palette())
                                                    : QApplication::palette().color(QPalette::ButtonText));
        // The title too.
        EXPECT_EQ(button.palette().color(QPalette::ButtonText), button.symbolColor());
        // Qt shows a tool tip as rich text when it looks like markup, so a file name in the detail
        // has to be escaped to be read as it is written. The last row covers this.
        EXPECT_EQ(button.toolTip(), c.help);
    }
}

// The button and the line follow a change of service at once, and name it
// as the page they open does; with no backend set the engine syncs through
// the folder.
TEST_F(CloudSyncWidgetsTest, TheButtonAndHomesLineNameTheServiceAsThePageDoes)
{
    // The button, Home's line and the page's model are built over one source and kept through all
    // the cases, so they have to agree after each change and not just when they are new.
    CloudSyncToolbarButton button(source);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* line = new CloudSyncHomeLine(source, [] {}, &host);
    column->addWidget(line);
    host.show();
    CloudSyncPaneModel page(source, store);

    // Paused is chosen because the line then begins with the service's title. In a state such as
    // up to date it shows the last sync time instead, and the name could not be checked.
    source.enabled = true;
    source.statusValue = SyncStatus::paused(SyncPauseReason::otherDatabase);
    source.text = QStringLiteral("Paused");
    // The rows alternate between the two services, and the source starts out on the folder. Every
    // row therefore changes the title, and none can pass on what an earlier one left behind.
    struct Case {
        const char* what;
        QString backend;
        QString title;
    } cases[] = {
        {"iCloud", QStringLiteral("cloudkit"), QStringLiteral("iCloud Sync")},
        {"no backend set", QString(), QStringLiteral("Folder Sync")},
        {"back to iCloud", QStringLiteral("cloudkit"), QStringLiteral("iCloud Sync")},
        {"the folder", QStringLiteral("folder"), QStringLiteral("Folder Sync")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.settings.backend = c.backend;
        source.emitChanged();
        // Read straight after the signal, with no turn: a late update would leave two names for
        // the service on screen at once.
        EXPECT_EQ(page.header().title, c.title);
        EXPECT_EQ(button.text(), c.title);
        EXPECT_EQ(button.accessibleName(), c.title);
        EXPECT_EQ(button.toolTip(), c.title + QStringLiteral(": Paused"));
        EXPECT_EQ(line->textLabel()->text(), c.title + QStringLiteral(": Paused"));
        EXPECT_EQ(line->button()->toolTip(), QStringLiteral("Open ") + c.title);
    }
}

TEST_F(CloudSyncWidgetsTest, TheToolbarShowsTheSyncPageOnAClick)
{
    NavigationState navigation;
    // The last argument is a callback this test has no use for, so it does nothing.
    MainToolbar toolbar(store, navigation, [] {});
    auto* button = new CloudSyncToolbarButton(source);
    toolbar.setCloudSyncButton(button);
    // The number includes the sync button's place, so it has to change when a group is added to
    // the toolbar or taken out.
    EXPECT_EQ(toolbar.groupActions().size(), 8);
    button->click();
    // The button was given the source and no navigation, so the click can reach the selection only
    // through the toolbar.
    EXPECT_EQ(navigation.selection(), SidebarItem::icloudSync);
}

TEST_F(CloudSyncWidgetsTest, HomesLineShowsOnlyWhileSyncIsOnAndOpensThePage)
{
    int opened = 0;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* line = new CloudSyncHomeLine(source, [&opened] { ++opened; }, &host);
    column->addWidget(line);
    // The host must be shown first: a child of a hidden window reports itself as not visible
    // whatever its own state, and the next check would then pass for the wrong reason.
    host.show();
    EXPECT_FALSE(line->isVisible()) << "sync off: no line at all";

    // The three rows cover the forms the text can take here: a missing sync time with two uploads
    // waiting gives "Not synced yet" and the number, a known time stands alone, and a pause is
    // told with the service's title in front.
    struct Case {
        const char* what;
        SyncStatus status;
        std::optional<QString> lastSynced;
        bool attention;
        QString text;
    } cases[] = {
        {"two waiting, never synced", SyncStatus::withCount(Kind::pending, 2), std::nullopt, false,
         QStringLiteral("Not synced yet \u00b7 2 waiting to upload")},
        {"up to date", SyncStatus::of(Kind::upToDate), QStringLiteral("Last synced 9:05 AM"), false,
         QStringLiteral("Last synced 9:05 AM")},
        {"paused, in amber", SyncStatus::paused(SyncPauseReason::notSaved), std::nullopt, true,
         QStringLiteral("Folder Sync: Paused")},
    };
    source.enabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.statusValue = c.status;
        source.lastSynced = c.lastSynced;
        source.attention = c.attention;
        // The pending row gets "Up to date" as its status text although its line must not show it;
        // the words there have to come from the sync time and the count.
        source.text = c.status.kind == Kind::paused ? QStringLiteral("Paused") : QStringLiteral("Up to date");
        source.emitChanged();
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->textLabel()->text(), c.text);
        EXPECT_EQ(line->textLabel()->textFormat(), Qt::PlainText);
        // White at 199 of 255, about 78 percent opaque, is the quiet colour on Home's dark
        // background. Comparing rgba() looks at the colour values alone and not at how each QColor
        // was made.
        EXPECT_EQ(line->textColor().rgba(), (c.attention ? onNavyAmber() : QColor(255, 255, 255, 199)).rgba());
        EXPECT_EQ(line->button()->toolTip(), QStringLiteral("Open Folder Sync"));
    }
    line->button()->click();
    // Showing and updating the line through three states must not have opened anything; the one
    // click counts once.
    EXPECT_EQ(opened, 1);
    source.enabled = false;
    source.emitChanged();
    // Turning sync off hides the line again on the signal alone, and the widget itself stays
    // alive.
    EXPECT_FALSE(line->isVisible());
}

TEST_F(CloudSyncWidgetsTest, HomePlacesTheLineUnderTheFileLineAndItOpensThePage)
{
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    DataWindowStore dataWindow(defaults);
    NavigationState navigation;
    CloudSyncViews views;
    // Home passes in its own callback for opening the page, so the line needs no knowledge of
    // navigation.
    views.homeLine = [this](std::function<void()> open) -> QWidget* {
        return new CloudSyncHomeLine(source, std::move(open));
    };
    setCloudSyncViews(views);
    source.enabled = true;
    source.statusValue = SyncStatus::paused(SyncPauseReason::otherDatabase);
    source.attention = true;
    source.text = QStringLiteral("Paused");
    source.symbol = QStringLiteral("pause.circle");
    HomeView home(store, navigation, dataWindow);
    // Cleared as soon as Home is built, so that later tests do not get a line over this test's
    // source. Home has to make its line in the constructor for this to work.
    setCloudSyncViews({});
    home.resize(1100, 800);
    home.show();
    turn();
    auto* line = qobject_cast<CloudSyncHomeLine*>(home.syncLine());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    // Directly under the file line, in the same column.
    EXPECT_EQ(line->parentWidget(), home.fileLabel()->parentWidget());
    auto* lines = qobject_cast<QVBoxLayout*>(line->parentWidget()->layout());
    ASSERT_NE(lines, nullptr);
    // With the same parent proven above, neighbouring places in the layout mean that nothing sits
    // between the file line and this one.
    EXPECT_EQ(lines->indexOf(line), lines->indexOf(home.fileLabel()) + 1);
    saveScreenshot(home, QStringLiteral("sync/home-with-sync-line"));
    line->button()->click();
    // Closes the circle: the line's button runs the callback that Home supplied, and that changes
    // the selection.
    EXPECT_EQ(navigation.selection(), SidebarItem::icloudSync);
}

// Both kinds are waiting before the alerts object exists, so the first alert shows which one goes
// first. The notice must wait until the deletion is answered, and must not be lost meanwhile.
TEST_F(CloudSyncWidgetsTest, AHeldDeletionComesBeforeANoticeAndEscapePutsTheItemsBack)
{
    source.enabled = true;
    source.held = heldDeletion(SyncDataset::swimResults, 3, {QStringLiteral("50 Free")});
    source.noticeValue = notice(QStringLiteral("Restored from iCloud"), QStringLiteral("3 swims came back."));
    CloudSyncAlerts alerts(source, presenter);
    turn();
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    auto held = presenter.top();
    EXPECT_EQ(held->title, QStringLiteral("Remove 3 swims Everywhere?"));
    // The expected text comes from the same function the alert uses, so this line cannot catch a
    // wrong wording. The two checks that follow read the words themselves.
    EXPECT_EQ(held->detail, heldDeletionMessage(*source.held, cloudSyncTexts(source.settings)));
    // The source syncs through the folder: the alert names the folder.
    EXPECT_TRUE(held->detail.contains(QStringLiteral("the sync folder"))) << held->detail.toStdString();
    EXPECT_FALSE(held->detail.contains(QStringLiteral("iCloud"))) << held->detail.toStdString();
    ASSERT_EQ(held->buttons.size(), 2);
    EXPECT_EQ(held->buttons[0].text, QStringLiteral("Remove Everywhere"));
    EXPECT_EQ(held->buttons[0].role, AlertButtonRole::destructive);
    // The removing button is not the default, and the harmless answer has the cancel role. Escape
    // therefore puts the items back and cannot remove them.
    EXPECT_FALSE(held->buttons[0].isDefault);
    EXPECT_EQ(held->buttons[1].text, QStringLiteral("Put Them Back Here"));
    EXPECT_EQ(held->buttons[1].role, AlertButtonRole::cancel);

    AlertScript::escape(held);
    // The whole list is compared, so a second call or a different one would fail too.
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("putHeldDeletionBack")});
    source.emitChanged();
    turn();
    // The notice follows once the deletion is settled.
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    auto waiting = presenter.top();
    EXPECT_EQ(waiting->title, QStringLiteral("Restored from iCloud"));
    EXPECT_EQ(waiting->detail, QStringLiteral("3 swims came back."));
    ASSERT_EQ(waiting->buttons.size(), 1);
    EXPECT_EQ(waiting->buttons[0].text, QStringLiteral("OK"));

    // "OK": the notice goes, and stays among the page's messages.
    source.recent = {*source.noticeValue};
    AlertScript::press(waiting, QStringLiteral("OK"));
    source.emitChanged();
    turn();
    EXPECT_FALSE(source.noticeValue.has_value());
    ASSERT_EQ(source.recent.size(), 1);
    EXPECT_EQ(source.recent.first().title, QStringLiteral("Restored from iCloud"));
    EXPECT_TRUE(presenter.openAlerts().isEmpty());
    // This list keeps closed alerts as well. Two in all means that neither question was asked
    // twice, although the source signalled a change after each answer.
    EXPECT_EQ(presenter.alerts.size(), 2);
}

TEST_F(CloudSyncWidgetsTest, SettledElsewhereTheAlertClosesAndTheNextOneShows)
{
    source.enabled = true;
    // A single item checks the singular in the title: one team gives "Remove 1 team Everywhere?".
    source.held = heldDeletion(SyncDataset::teams, 1, {QStringLiteral("Harbor & Co")});
    CloudSyncAlerts alerts(source, presenter);
    turn();
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    EXPECT_EQ(presenter.top()->title, QStringLiteral("Remove 1 team Everywhere?"));

    // The page's card answered: the alert closes by itself; a notice that
    // came meanwhile takes its place.
    source.held.reset();
    source.noticeValue = notice(QStringLiteral("Synced Database Not Found"), QStringLiteral("gone"));
    source.emitChanged();
    turn();
    ASSERT_EQ(presenter.alerts.size(), 2);
    EXPECT_FALSE(presenter.alerts[0]->open);
    EXPECT_TRUE(presenter.alerts[1]->open);
    EXPECT_EQ(presenter.alerts[1]->title, QStringLiteral("Synced Database Not Found"));
    // Closing an alert because its question was settled is not an answer. If it were treated like
    // Escape, putHeldDeletionBack would appear in the list.
    EXPECT_TRUE(source.calls.isEmpty()) << source.calls.join(QLatin1Char(',')).toStdString();

    // Another held deletion replaces a notice at once.
    source.held = heldDeletion(SyncDataset::attendanceCodes, 1, {});
    // The notice is still unanswered when this deletion arrives. The list of names is empty, so
    // the title has to be made from the dataset and the count.
    source.emitChanged();
    turn();
    ASSERT_EQ(presenter.openAlerts().size(), 1);
    EXPECT_EQ(presenter.top()->title, QStringLiteral("Remove 1 attendance code list Everywhere?"));
    AlertScript::press(presenter.top(), QStringLiteral("Remove Everywhere"));
    // Still a single entry: closing the notice to make room did not acknowledge it.
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("allowHeldDeletion")});
}

TEST_F(CloudSyncWidgetsTest, PicturesOfTheAmberToolbarButtonAndTheHeldAlert)
{
    for (const auto& [scheme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // Set before any widget is made, since the button takes its normal colour from the
        // application's palette.
        QApplication::setPalette(palette);
        NavigationState navigation;
        QWidget window;
        window.setPalette(palette);
        auto* column = new QVBoxLayout(&window);
        auto* toolbar = new MainToolbar(store, navigation, [] {}, &window);
        column->addWidget(toolbar);
        column->addStretch(1);
        source.enabled = true;
        source.statusValue = SyncStatus::paused(SyncPauseReason::otherDatabase);
        source.symbol = QStringLiteral("pause.circle");
        source.attention = true;
        source.text = QStringLiteral("Paused");
        toolbar->setCloudSyncButton(new CloudSyncToolbarButton(source));
        window.resize(900, 300);
        window.show();
        turn();
        checkScreenshot(*toolbar, QStringLiteral("sync/toolbar-amber-") + QLatin1String(scheme), &palette);

        // The held deletion over the window, through the application's alerts.
        DialogPresenter dialogs(&window);
        source.held = heldDeletion(SyncDataset::swimResults, 3,
                                   {QStringLiteral("50 Free"), QStringLiteral("100 Back"), QStringLiteral("200 IM")});
        {
            // The inner block ends the life of the alerts object while the deletion is still
            // waiting, which is the case checked after it.
            CloudSyncAlerts alerts(source, dialogs);
            ASSERT_TRUE(waitUntil([&window] { return window.findChild<QMessageBox*>() != nullptr; }));
            auto* box = window.findChild<QMessageBox*>();
            EXPECT_EQ(box->text(), QStringLiteral("Remove 3 swims Everywhere?"));
            // Enter and Escape lead to the same harmless answer, so neither key can remove the
            // swims by accident.
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Put Them Back Here"));
            EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Put Them Back Here"));
            turn();
            saveScreenshot(*box, QStringLiteral("sync/held-alert-") + QLatin1String(scheme));
        }
        // Gone with the alerts, unanswered.
        ASSERT_TRUE(waitUntil([&window] { return window.findChild<QMessageBox*>() == nullptr; }));
        // The box has a button for Escape, yet closing it together with its owner must not count
        // as pressing that button.
        EXPECT_TRUE(source.calls.isEmpty());
        // Emptied so that the dark pass starts without a waiting deletion, as the light one did.
        source.held.reset();
    }
}

// The default flag is separate from the role and must be carried over on its own: the normal
// button is the default here, while the cancel button is not. The order of the buttons is kept as
// well.
TEST_F(CloudSyncWidgetsTest, ThePresenterAlertButtonsKeepTheirRoles)
{
    const auto button = [](const QString& text, CloudSyncButtonRole role, bool isDefault) {
        CloudSyncButton made;
        made.text = text;
        made.role = role;
        made.isDefault = isDefault;
        return made;
    };
    const QList<AlertButton> buttons
        = alertButtons({button(QStringLiteral("Turn Off"), CloudSyncButtonRole::destructive, false),
                        button(QStringLiteral("Keep"), CloudSyncButtonRole::normal, true),
                        button(QStringLiteral("Cancel"), CloudSyncButtonRole::cancel, false)});
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0].role, AlertButtonRole::destructive);
    EXPECT_EQ(buttons[1].role, AlertButtonRole::normal);
    EXPECT_TRUE(buttons[1].isDefault);
    EXPECT_EQ(buttons[2].role, AlertButtonRole::cancel);
    EXPECT_FALSE(buttons[2].isDefault);
}

} // namespace cloud_sync_widgets_test
