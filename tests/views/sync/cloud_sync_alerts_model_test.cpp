// The alert over the main window, the toolbar button and Home's sync line,
// over a scripted source.

#include "views/sync/cloud_sync_alerts_model.h"
#include "views/sync/cloud_sync_indicator.h"
#include "views/sync/cloud_sync_texts.h"

#include "scripted_sync_source.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace cloud_sync_alerts_model_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// Checks the texts and buttons of the sync prompt, the model that decides which prompt is up, and
// the indicator behind the toolbar button and Home's line. A test changes the scripted source and
// calls emitChanged, upon which the alerts model works out its prompt again and signals only if it
// differs. Answers carry the prompt they were given for, so a late one cannot settle its
// successor. The indicator keeps no state and is computed from the source at each call.
TEST(CloudSyncAlerts, PromptTitlesMessagesAndButtons)
{
    const HeldDeletion swims = heldDeletion(SyncDataset::swimResults, 3, {QStringLiteral("A")});
    const CloudSyncPrompt held{swims, std::nullopt};
    EXPECT_EQ(syncPromptTitle(held), QStringLiteral("Remove 3 swims Everywhere?"));
    CloudBackendSettings iCloud;
    iCloud.backend = QString::fromLatin1(cloudKitWebBackendName);
    const CloudSyncTexts& texts = cloudSyncTexts(iCloud);
    // The alert takes its message from the same function as other users of a held deletion, so the
    // wording cannot drift apart.
    EXPECT_EQ(syncPromptMessage(held, texts), heldDeletionMessage(swims, texts));
    EXPECT_EQ(syncPromptTitle({heldDeletion(SyncDataset::teams, 1, {}), std::nullopt}),
              QStringLiteral("Remove 1 team Everywhere?"));
    // A count of one takes the singular, here of a name made of several words.
    EXPECT_EQ(syncPromptTitle({heldDeletion(SyncDataset::attendanceCodes, 1, {}), std::nullopt}),
              QStringLiteral("Remove 1 attendance code list Everywhere?"));
    const QList<CloudSyncButton> heldButtons = syncPromptButtons(held);
    // The order counts, because answer() takes the position in this list: 0 removes everywhere.
    ASSERT_EQ(heldButtons.size(), 2);
    EXPECT_EQ(heldButtons[0].text, QStringLiteral("Remove Everywhere"));
    EXPECT_EQ(heldButtons[0].role, CloudSyncButtonRole::destructive);
    EXPECT_FALSE(heldButtons[0].isDefault);
    EXPECT_EQ(heldButtons[1].text, QStringLiteral("Put Them Back Here"));
    EXPECT_EQ(heldButtons[1].role, CloudSyncButtonRole::cancel);
    // The default is the button that loses nothing, so a hasty Return key does not delete.
    EXPECT_TRUE(heldButtons[1].isDefault);

    // A prompt holds either a held deletion or a notice, with the other part left empty. A notice
    // brings its own title and message.
    const CloudSyncPrompt told{std::nullopt, notice(QStringLiteral("Synced Database Not Found"), QStringLiteral("m"))};
    EXPECT_EQ(syncPromptTitle(told), QStringLiteral("Synced Database Not Found"));
    EXPECT_EQ(syncPromptMessage(told, texts), QStringLiteral("m"));
    const QList<CloudSyncButton> ok = syncPromptButtons(told);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok[0].text, QStringLiteral("OK"));
    EXPECT_EQ(ok[0].role, CloudSyncButtonRole::cancel);
}

TEST(CloudSyncAlerts, AHeldDeletionComesBeforeANoticeWhichFollowsOnceItIsSettled)
{
    ScriptedSyncSource source;
    source.held = heldDeletion(SyncDataset::teams, 2, {});
    source.setNotice(notice(QStringLiteral("Later")));
    // The list is compared as a whole below, so what the preparation left in it has to go.
    source.calls.clear();
    // Both are already waiting when the model is made, so it must find them without a change
    // signal.
    CloudSyncAlertsModel alerts(source);
    QSignalSpy changes(&alerts, &CloudSyncAlertsModel::promptChanged);
    ASSERT_TRUE(alerts.prompt().has_value());
    ASSERT_TRUE(alerts.prompt()->isHeld());
    EXPECT_EQ(alerts.title(), QStringLiteral("Remove 2 teams Everywhere?"));

    // Settled from the page's card: the alert closes and the notice follows.
    const CloudSyncPrompt shown = *alerts.prompt();
    // Goes past the alerts model, straight to the source, so the model hears of it only through
    // emitChanged.
    source.allowHeldDeletion();
    source.emitChanged();
    EXPECT_EQ(changes.size(), 1);
    ASSERT_TRUE(alerts.prompt().has_value());
    EXPECT_FALSE(alerts.prompt()->isHeld());
    EXPECT_EQ(alerts.title(), QStringLiteral("Later"));
    // The late answer of the closed alert settles nothing.
    alerts.answer(shown, 0);
    // Neither call may reach the source: the list of calls still holds just the one made by the
    // test itself.
    alerts.cancel(shown);
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("allowHeldDeletion")});

    // A change that leaves the prompt as it is closes nothing.
    source.emitChanged();
    EXPECT_EQ(changes.size(), 1);

    // A held deletion and a problem carry the warning sign; good news none.
    EXPECT_EQ(alerts.tone(), AlertTone::warning);
    SyncNotice on = notice(QStringLiteral("Folder Sync Is On"));
    // The flag alone decides the tone here; the title is not looked at.
    on.isGoodNews = true;
    source.setNotice(on);
    source.emitChanged();
    EXPECT_EQ(alerts.title(), QStringLiteral("Folder Sync Is On"));
    EXPECT_EQ(alerts.tone(), AlertTone::information);

    // "OK": the notice goes from the engine, stays among the messages.
    alerts.answer(*alerts.prompt(), 0);
    EXPECT_FALSE(source.noticeValue.has_value());
    EXPECT_FALSE(alerts.prompt().has_value());
    // One change from the held deletion to "Later", one to "Folder Sync Is On" and one to no
    // prompt. The signal that changed nothing is not counted.
    EXPECT_EQ(changes.size(), 3);
    ASSERT_FALSE(source.recent.isEmpty());
    EXPECT_EQ(source.recent.front().title, QStringLiteral("Folder Sync Is On")) << "the newest first";
}

TEST(CloudSyncAlerts, EscapeAndClosingPutTheItemsBack)
{
    ScriptedSyncSource source;
    source.held = heldDeletion(SyncDataset::meets, 4, {});
    CloudSyncAlertsModel alerts(source);
    // Cancelling stands for Escape and for closing the alert, and it takes the harmless way.
    alerts.cancel(*alerts.prompt());
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("putHeldDeletionBack")});
    EXPECT_FALSE(alerts.prompt().has_value());

    // A held deletion equal to the one just settled must be shown again, as it is a new question.
    source.held = heldDeletion(SyncDataset::meets, 4, {});
    source.emitChanged();
    alerts.answer(*alerts.prompt(), 0);
    EXPECT_EQ(source.calls.last(), QStringLiteral("allowHeldDeletion"));
    // Out of range answers nothing.
    source.held = heldDeletion(SyncDataset::meets, 4, {});
    source.emitChanged();
    // There are two buttons, so 5 belongs to none. The count stays at 2: one putting back and one
    // removal.
    alerts.answer(*alerts.prompt(), 5);
    EXPECT_EQ(source.calls.size(), 2);
}

TEST(CloudSyncIndicators, ToolbarHelpAttentionAndTheHomeLine)
{
    ScriptedSyncSource source;
    source.settings.backend = QStringLiteral("cloudkit"); // the folder's texts: cloud_sync_pane_model_test
    // The source starts with sync off, so Home shows no line while the toolbar still names the
    // state.
    CloudSyncIndicator off = cloudSyncIndicator(source);
    EXPECT_EQ(off.label, QStringLiteral("iCloud Sync"));
    EXPECT_FALSE(off.homeLineShown);
    EXPECT_EQ(off.toolbarHelp, QStringLiteral("iCloud Sync: Off"));

    // The first five members are what the source is told and the last two what must come out. The
    // attention value serves as both.
    struct Case {
        SyncStatus status;
        QString text;
        std::optional<QString> detail;
        std::optional<QString> lastSynced;
        bool attention;
        QString help;
        QString homeLine;
    };
    // The time and AM are joined by a narrow no-break space, which looks like a plain one but does
    // not compare equal to it.
    const QString last = QStringLiteral("Last synced 9:05\u202fAM");
    // The help reads "name: text", followed by a dash and the detail if there is one. Home's line
    // is the last sync time or "Not synced yet", with the waiting count added for pending changes:
    // 2 and no time give "Not synced yet · 2 waiting to upload". The paused, offline and starting
    // rows name the state instead, even where a time is known.
    const std::vector<Case> cases{
        {SyncStatus::withCount(Kind::pending, 2), QStringLiteral("2 changes waiting to upload"),
         QStringLiteral("They go up as soon as iCloud can be reached."), std::nullopt, false,
         QStringLiteral("iCloud Sync: 2 changes waiting to upload \u2014 They go up as soon as iCloud can be reached."),
         QStringLiteral("Not synced yet \u00b7 2 waiting to upload")},
        {SyncStatus::withCount(Kind::pending, 1), QStringLiteral("1 change waiting to upload"), std::nullopt, last,
         false, QStringLiteral("iCloud Sync: 1 change waiting to upload"), last + QStringLiteral(" \u00b7 1 waiting to upload")},
        {SyncStatus::of(Kind::upToDate), QStringLiteral("Up to date"), last, last, false,
         QStringLiteral("iCloud Sync: Up to date \u2014 ") + last, last},
        {SyncStatus::withCount(Kind::sending, 3), QStringLiteral("Sending 3 changes\u2026"), std::nullopt, std::nullopt,
         false, QStringLiteral("iCloud Sync: Sending 3 changes\u2026"), QStringLiteral("Not synced yet")},
        {SyncStatus::of(Kind::receiving), QStringLiteral("Receiving\u2026"), std::nullopt, last, false,
         QStringLiteral("iCloud Sync: Receiving\u2026"), last},
        {SyncStatus::paused(SyncPauseReason::otherDatabase), QStringLiteral("Paused"), QStringLiteral("Another."), last,
         true, QStringLiteral("iCloud Sync: Paused \u2014 Another."), QStringLiteral("iCloud Sync: Paused")},
        {SyncStatus::of(Kind::offline), QStringLiteral("Offline"), QStringLiteral("No network."), last, true,
         QStringLiteral("iCloud Sync: Offline \u2014 No network."), QStringLiteral("iCloud Sync: Offline")},
        {SyncStatus::of(Kind::starting), QStringLiteral("Joining iCloud\u2026"), std::nullopt, std::nullopt, false,
         QStringLiteral("iCloud Sync: Joining iCloud\u2026"), QStringLiteral("iCloud Sync: Joining iCloud\u2026")},
    };
    source.enabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        source.statusValue = c.status;
        // The text and the detail are set by hand and not derived from the status, so the test
        // covers how they are put together and not how they are worded.
        source.text = c.text;
        source.detail = c.detail;
        source.lastSynced = c.lastSynced;
        source.attention = c.attention;
        source.symbol = QStringLiteral("sym");
        const CloudSyncIndicator indicator = cloudSyncIndicator(source);
        EXPECT_TRUE(indicator.homeLineShown);
        EXPECT_EQ(indicator.attention, c.attention);
        EXPECT_EQ(indicator.symbol, QStringLiteral("sym"));
        EXPECT_EQ(indicator.toolbarHelp, c.help);
        EXPECT_EQ(indicator.homeLineText, c.homeLine);
        EXPECT_EQ(indicator.homeLineHelp, QStringLiteral("Open iCloud Sync"));
    }
}

} // namespace cloud_sync_alerts_model_test
