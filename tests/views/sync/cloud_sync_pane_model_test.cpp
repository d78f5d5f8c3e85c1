// The sync page without widgets over a scripted source: which sections show,
// the texts, the confirmations and the actions.

#include "views/sync/cloud_sync_alerts_model.h"
#include "views/sync/cloud_sync_indicator.h"
#include "views/sync/cloud_sync_pane_model.h"
#include "views/sync/cloud_sync_texts.h"

#include "scripted_sync_source.h"
#include "app/sidebar_sections.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "store/store_files_support.h"
#include "sync/engine/sync_display_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace cloud_sync_pane_model_test {

using namespace qvl;
using namespace qvl::test;

// Runs the event loop until `done` holds (the counts come from a worker).
template <typename F>
bool waitFor(F done)
{
    // The limit of ten seconds turns a result that never comes into a false return instead of a
    // hung run. Callers therefore wrap the call in ASSERT_TRUE.
    QElapsedTimer clock;
    clock.start();
    // Each turn handles the events waiting on this thread, for at most about 5 ms. The loop polls
    // rather than sleeps, and the condition is tested before the first turn, so one that already
    // holds costs nothing.
    while (!done() && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more after the loop: a condition that came true during the last turn counts even
    // if the clock ran out in the same turn.
    return done();
}
using Kind = SyncStatus::Kind;
using Section = CloudSyncSection;

// Returns a reference although the settings are a local that dies here. This relies on
// cloudSyncTexts handing out texts that live outside its argument; they must not be stored in the
// settings.
const CloudSyncTexts& textsOf(const QString& backend)
{
    CloudBackendSettings settings;
    settings.backend = backend;
    return cloudSyncTexts(settings);
}
// For tests that call heldDeletionMessage directly, which takes the texts as an argument. Tests
// that go through the model choose the texts by setting source.settings.backend instead.
const CloudSyncTexts& iCloudTexts() { return textsOf(QString::fromLatin1(cloudKitWebBackendName)); }
using Confirm = CloudSyncConfirmationKind;

// Joins a scripted sync source, a real DatabaseStore with scripted panel answers, and the page
// model under test. A test sets fields of the source, asks the model for a card or calls one of
// its actions, and then reads source.calls to see what reached the engine. The open database
// starts without a file path, so tests that need a saved one call saveAs first.
class CloudSyncPaneModelTest : public StoreFilesTest {
protected:
    // The base fixture goes first, and the presenter is attached to the store before a test can
    // trigger a save panel.
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
        // The model works on the fixture's own source and store, not on a snapshot: a field
        // changed on the source later shows in the next card asked for, without a signal in
        // between.
        model = std::make_unique<CloudSyncPaneModel>(source, store);
        // Instead of opening a file manager the two callbacks note what would be shown: the first
        // gets a file to select, the second a folder to open. They capture the fixture, so the
        // model must not outlive it.
        model->setRevealer({[this](const QString& file) { shownFiles << file; },
                            [this](const QString& folder) { openedFolders << folder; }});
    }
    // The model goes first, while the source and the store it uses are still there and before the
    // base fixture cleans up. Leaving it to the member destructors would be too late, since those
    // run after TearDown.
    void TearDown() override
    {
        model.reset();
        StoreFilesTest::TearDown();
    }

    // Puts sync on with the given status. The source counts as active except when paused: on()
    // gives upToDate with active true, on(SyncStatus::paused(...)) gives active false. Other
    // fields, such as working, detail and calls, keep their values, so a test that loops has to
    // set those itself.
    void on(SyncStatus status = SyncStatus::of(Kind::upToDate))
    {
        source.enabled = true;
        source.statusValue = status;
        source.active = status.kind != Kind::paused;
    }

    // Saves the open database as a file of the test's folder.
    QString saveAs(const QString& name)
    {
        // The answer must be queued before the save starts, because the scripted panel takes its
        // path from this list. With nothing queued the panel counts as cancelled.
        const QString path = pathIn(name);
        presenter.saveAnswers.push_back(path);
        EXPECT_TRUE(store.saveAs());
        // Hands back the path as the store reports it, so that comparisons with the page's texts
        // use the store's own spelling.
        return store.currentPath();
    }

    int buttonIndex(const CloudSyncConfirmation& shown, CloudSyncButtonRole role)
    {
        for (int i = 0; i < shown.buttons.size(); ++i) {
            if (shown.buttons.at(i).role == role)
                return i;
        }
        return -1;
    }
    // Presses the confirming button of the question shown.
    void confirm(Confirm kind)
    {
        const std::optional<CloudSyncConfirmation> shown = model->confirmation();
        // An ASSERT in a helper ends the helper, not the test. After a failure here no answer is
        // sent, but the calling test still runs on.
        ASSERT_TRUE(shown.has_value());
        // The kind is checked before answering, so a test cannot press a button of some other
        // question by mistake.
        ASSERT_EQ(shown->kind, kind);
        // Index 0 is the confirming button. In the questions that remove something or turn sync
        // off, the cancelling button sits at index 1 and is the default.
        model->answerConfirmation(kind, 0);
    }

    // Its public fields stand for what the engine would report, and calls lists the actions that
    // reached it, in order and as text.
    ScriptedSyncSource source;
    ScriptedPresenter presenter;
    DatabaseStore store;
    // Declared after the source and the store because it refers to both; members are destroyed in
    // reverse order.
    std::unique_ptr<CloudSyncPaneModel> model;
    QStringList shownFiles;
    QStringList openedFolders;
};

// ----- sections ------------------------------------------------------------------

TEST_F(CloudSyncPaneModelTest, SectionsShowByTheSourcesState)
{
    // The order matters as well: the whole list is compared with visibleSections, so these lists
    // also fix the order of the sections on the page.
    const QList<Section> always{Section::header, Section::status, Section::cloudService};
    const QList<Section> bottom{Section::whatSyncs, Section::syncedDatabase};
    // One state of the source and what the page shows for it. The middle holds the sections
    // expected between the cloud service and what syncs; whileOff says whether the card for sync
    // being off closes the page.
    struct Case {
        const char* name;
        std::function<void(ScriptedSyncSource&)> setUp;
        QList<Section> middle;
        // True exactly for the cases whose setUp leaves enabled at false.
        bool whileOff;
    };
    // Besides showing single sections, the cases settle who gives way: a dataset that is both
    // unlinked and unreadable appears under unlinked, and parked changes stay hidden while
    // something is unlinked.
    const std::vector<Case> cases{
        {"off, nothing held", [](ScriptedSyncSource&) {}, {}, true},
        {"off: a held deletion still shows; unlinked and unreadable do not",
         [](ScriptedSyncSource& s) {
             // One key and no titles. The unlinked and unreadable datasets set beside it must stay
             // invisible because sync is off, while the held deletion still needs an answer.
             s.held = heldDeletion(SyncDataset::teams, 1, {});
             s.unlinked = {SyncDataset::meets};
             s.unreadable = {SyncDataset::teams};
         },
         {Section::heldDeletion},
         true},
        {"on with a held deletion",
         [](ScriptedSyncSource& s) {
             s.enabled = true;
             s.held = heldDeletion(SyncDataset::teams, 1, {});
         },
         {Section::heldDeletion},
         false},
        {"unlinked and unreadable the same dataset: shown once",
         [](ScriptedSyncSource& s) {
             // The same dataset in both lists leaves nothing over for the unreadable section, so
             // that section disappears altogether.
             s.enabled = true;
             s.unlinked = {SyncDataset::teams};
             s.unreadable = {SyncDataset::teams};
         },
         {Section::unlinked},
         false},
        {"another unreadable dataset besides",
         [](ScriptedSyncSource& s) {
             // Teams are taken by the unlinked section; meets remain for the unreadable one, so
             // both sections show.
             s.enabled = true;
             s.unlinked = {SyncDataset::teams};
             s.unreadable = {SyncDataset::teams, SyncDataset::meets};
         },
         {Section::unlinked, Section::unreadable},
         false},
        {"parked changes wait while a dataset is unlinked",
         [](ScriptedSyncSource& s) {
             // The two parked changes are there but not shown: the unlinked dataset has to be
             // settled first.
             s.enabled = true;
             s.parked = 2;
             s.unlinked = {SyncDataset::swimResults};
         },
         {Section::unlinked},
         false},
        {"parked changes, nothing unlinked, sync off",
         [](ScriptedSyncSource& s) { s.parked = 1; },
         {Section::parked},
         true},
        {"messages", [](ScriptedSyncSource& s) { s.recent = {notice(QStringLiteral("Hi"))}; }, {Section::messages},
         true},
        {"replaced edits only",
         [](ScriptedSyncSource& s) { s.copies = {conflictCopy(QStringLiteral("A"), false)}; },
         {Section::replacedEdits},
         true},
        {"kept just in case only",
         [](ScriptedSyncSource& s) { s.copies = {conflictCopy(QStringLiteral("A"), true)}; },
         {Section::keptJustInCase},
         true},
        {"copies of both kinds, replaced edits first",
         [](ScriptedSyncSource& s) {
             // The source lists the copy kept just in case first. The page still puts replaced
             // edits first, so the order of the sections does not follow the order of the copies.
             s.copies = {conflictCopy(QStringLiteral("A"), true), conflictCopy(QStringLiteral("B"), false)};
         },
         {Section::replacedEdits, Section::keptJustInCase},
         true},
        {"a banner",
         [](ScriptedSyncSource& s) {
             // Set directly rather than through on(), which would change the fixture's source and
             // not the one made for this case.
             s.enabled = true;
             s.statusValue = SyncStatus::paused(SyncPauseReason::otherDatabase);
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case, so that nothing set by an earlier one carries over.
        ScriptedSyncSource scripted;
        c.setUp(scripted);
        // Const on purpose of the queries used here: working out the sections and cards does not
        // change the model.
        const CloudSyncPaneModel page(scripted, store);
        QList<Section> expected = always;
        // Index 2 lies between status and cloud service, so the expected start becomes header,
        // status, banner, cloud service.
        if (scripted.statusValue.kind == Kind::paused)
            expected.insert(2, Section::banner);
        expected += c.middle;
        expected += bottom;
        // The card for sync being off comes last, below what syncs and the synced database.
        if (c.whileOff)
            expected.append(Section::whileOff);
        EXPECT_EQ(page.visibleSections(), expected);
        // isVisible has to agree with the list above. These seven are the sections a case can name
        // in its middle part; the number printed on a failure is the value of the enum.
        for (Section section : {Section::heldDeletion, Section::unlinked, Section::unreadable, Section::parked,
                                Section::messages, Section::replacedEdits, Section::keptJustInCase}) {
            EXPECT_EQ(page.isVisible(section), c.middle.contains(section)) << int(section);
        }
        // A card exists exactly when its section shows, so a view can use either question without
        // the two contradicting each other.
        EXPECT_EQ(page.heldCard().has_value(), c.middle.contains(Section::heldDeletion));
        EXPECT_EQ(page.unlinkedCard().has_value(), c.middle.contains(Section::unlinked));
        EXPECT_EQ(page.unreadableCard().has_value(), c.middle.contains(Section::unreadable));
        EXPECT_EQ(page.parkedCard().has_value(), c.middle.contains(Section::parked));
        EXPECT_EQ(page.offCard().has_value(), c.whileOff);
    }
}

TEST_F(CloudSyncPaneModelTest, TheRemoveStateButtonOnlyWithStateKept)
{
    // Sync is off at the start, so the card is there; without any kept state it simply has no
    // remove button.
    ASSERT_TRUE(model->offCard().has_value());
    EXPECT_FALSE(model->offCard()->removeStateShown);
    // No signal is sent. The next offCard call reads the flag again.
    source.hasSyncState = true;
    EXPECT_TRUE(model->offCard()->removeStateShown);
    EXPECT_EQ(model->offCard()->removeState.text, QStringLiteral("Remove This Computer's Sync State\u2026"));
    EXPECT_EQ(model->offCard()->removeState.role, CloudSyncButtonRole::destructive);

    // Asking changes nothing yet. The source is called only after the question is confirmed below,
    // which is why calls then holds exactly one entry.
    model->requestRemoveState();
    const std::optional<CloudSyncConfirmation> shown = model->confirmation();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("Remove This Computer's Sync State?"));
    // Return does not remove.
    EXPECT_TRUE(shown->buttons.at(1).isDefault);
    EXPECT_FALSE(shown->buttons.at(0).isDefault);
    confirm(Confirm::removeState);
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("removeThisComputersSyncState")});
    EXPECT_FALSE(model->confirmation().has_value());
}

// ----- held deletions and unreadable data ---------------------------------------------

TEST_F(CloudSyncPaneModelTest, HeldDeletionMessages)
{
    // Begins with a space because it follows directly on the sentence that says what is missing.
    const QString one = QStringLiteral(
        " Remove it from iCloud and your other devices too, or put it back here? Nothing is removed from iCloud "
        "until you choose.");
    const QString several = QStringLiteral(
        " Remove them from iCloud and your other devices too, or put them back here? Nothing is removed from iCloud "
        "until you choose.");
    // Begins with a full stop because it closes the sentence about what was removed. Only the
    // messages for the reason many carry it: the other two reasons do not come from a deletion
    // made here.
    const QString undo = QStringLiteral(
        ". An Undo (Ctrl+Z) counts: it took out what that step had added. If that's what you meant, choose Remove "
        "Everywhere. Put Them Back Here never doubles anything that's already here.");
    const QStringList five{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("E")};
    // The held deletion and its full message, word for word.
    struct Case {
        HeldDeletion held;
        QString expected;
    };
    using R = HeldDeletionReason;
    // Up to three titles are listed and the rest are counted. With 7 teams and the titles A to D
    // the message says "A, B, C and 1 more": 4 titles less the 3 shown, not 7 less 3.
    const std::vector<Case> cases{
        {heldDeletion(SyncDataset::swimResults, 1, {QStringLiteral("A")}, R::many),
         QStringLiteral("You removed 1 swim on this computer (A)") + undo + one},
        {heldDeletion(SyncDataset::teams, 4, {}, R::many), QStringLiteral("You removed 4 teams on this computer") + undo + several},
        {heldDeletion(SyncDataset::meets, 3, five.mid(0, 3), R::many),
         QStringLiteral("You removed 3 meets on this computer (A, B, C)") + undo + several},
        {heldDeletion(SyncDataset::teams, 7, five.mid(0, 4), R::restore),
         QStringLiteral("The database you opened or restored doesn't have 7 teams that iCloud has (A, B, C and 1 more).")
             + several},
        {heldDeletion(SyncDataset::facilities, 1, {}, R::restore),
         QStringLiteral("The database you opened or restored doesn't have 1 facility that iCloud has.") + one},
        // The number after "and" counts titles, not keys.
        {heldDeletion(SyncDataset::practiceEntries, 9, five, R::restore),
         QStringLiteral("The database you opened or restored doesn't have 9 practices that iCloud has (A, B, C and 2 "
                        "more).")
             + several},
        {heldDeletion(SyncDataset::attendanceCodes, 1, {}, R::unreadable),
         QStringLiteral("1 attendance code list in iCloud is missing on this computer because some data here couldn't be "
                        "read.")
             + one},
        {heldDeletion(SyncDataset::teamRecords, 3, five, R::unreadable),
         QStringLiteral("3 records in iCloud are missing on this computer because some data here couldn't be read (A, "
                        "B, C and 2 more).")
             + several},
        {heldDeletion(SyncDataset::timeStandards, 1, five.mid(0, 1), R::unreadable),
         QStringLiteral("1 time standard set in iCloud is missing on this computer because some data here couldn't be "
                        "read (A).")
             + one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Called directly with iCloud's texts, since the backend of the fixture's source plays no
        // part here.
        EXPECT_EQ(heldDeletionMessage(c.held, iCloudTexts()), c.expected);
    }

    // Every reason, with none, 1, 3 and 5 titles and one or several items:
    // the parenthesis only with titles, "more" only past three, the question
    // by the number of items.
    for (R reason : {R::many, R::restore, R::unreadable}) {
        for (int titles : {0, 1, 3, 5}) {
            for (int keys : {1, 6}) {
                // mid(0, 0) gives an empty list, which is the case without titles; mid(0, 5) gives
                // all five.
                const QString message =
                    heldDeletionMessage(heldDeletion(SyncDataset::meets, keys, five.mid(0, titles), reason), iCloudTexts());
                SCOPED_TRACE(message.toStdString());
                EXPECT_EQ(message.contains(QStringLiteral(" (A")), titles > 0);
                // With five titles three are shown and 5 - 3 = 2 are counted. With three titles
                // nothing is left over, so no "more" may appear.
                EXPECT_EQ(message.contains(QStringLiteral(" and 2 more)")), titles == 5);
                // The closing question goes by the number of keys: "it" for one, "them" for
                // several, whatever the number of titles.
                EXPECT_TRUE(message.endsWith(keys == 1 ? one : several));
                // The spaces around the noun matter: " meet " does not match inside " meets ", so
                // a wrong plural is caught.
                EXPECT_TRUE(message.contains(QString::number(keys) + (keys == 1 ? QStringLiteral(" meet ")
                                                                                 : QStringLiteral(" meets "))));
            }
        }
    }
}

// A held deletion and the not-set-up banner name the service the data
// syncs through: through the folder (or no backend set) nothing says iCloud,
// the internet or an iPhone; iCloud's texts stay as they were.
TEST_F(CloudSyncPaneModelTest, HeldDeletionsAndTheNotSetUpBannerNameTheServiceInUse)
{
    using R = HeldDeletionReason;
    const QString undo = QStringLiteral(
        ". An Undo (Ctrl+Z) counts: it took out what that step had added. If that's what you meant, choose Remove "
        "Everywhere. Put Them Back Here never doubles anything that's already here.");
    // The folder's wording differs in more than the name of the service: it speaks of other
    // computers, where iCloud's speaks of other devices.
    const QString folderOne = QStringLiteral(
        " Remove it from the sync folder and your other computers too, or put it back here? Nothing is removed from "
        "the sync folder until you choose.");
    const QString folderSeveral = QStringLiteral(
        " Remove them from the sync folder and your other computers too, or put them back here? Nothing is removed "
        "from the sync folder until you choose.");
    const QString iCloudOne = QStringLiteral(
        " Remove it from iCloud and your other devices too, or put it back here? Nothing is removed from iCloud "
        "until you choose.");
    const QString iCloudSeveral = QStringLiteral(
        " Remove them from iCloud and your other devices too, or put them back here? Nothing is removed from iCloud "
        "until you choose.");
    // One held deletion with the message expected through the folder and the one expected through
    // iCloud.
    struct Held {
        HeldDeletion held;
        QString folder;
        QString iCloud;
    };
    const std::vector<Held> helds{
        {heldDeletion(SyncDataset::teams, 2, {}, R::many), QStringLiteral("You removed 2 teams on this computer") + undo + folderSeveral,
         QStringLiteral("You removed 2 teams on this computer") + undo + iCloudSeveral},
        {heldDeletion(SyncDataset::teams, 1, {QStringLiteral("A")}, R::restore),
         QStringLiteral("The database you opened or restored doesn't have 1 team that the sync folder has (A).") + folderOne,
         QStringLiteral("The database you opened or restored doesn't have 1 team that iCloud has (A).") + iCloudOne},
        {heldDeletion(SyncDataset::swimResults, 3, {}, R::unreadable),
         QStringLiteral("3 swims in the sync folder are missing on this computer because some data here couldn't be "
                        "read.")
             + folderSeveral,
         QStringLiteral("3 swims in iCloud are missing on this computer because some data here couldn't be read.")
             + iCloudSeveral},
        {heldDeletion(SyncDataset::attendanceCodes, 1, {}, R::unreadable),
         QStringLiteral("1 attendance code list in the sync folder is missing on this computer because some data here "
                        "couldn't be read.")
             + folderOne,
         QStringLiteral("1 attendance code list in iCloud is missing on this computer because some data here couldn't be "
                        "read.")
             + iCloudOne},
    };
    // The folder flag picks the expected text. It is also true for an empty backend, which the
    // page treats as the folder.
    struct Backend {
        const char* what;
        QString backend;
        bool folder;
    };
    for (const Backend& b : {Backend{"the folder", QStringLiteral("folder"), true},
                             Backend{"no backend set: the folder", QString(), true},
                             Backend{"iCloud", QString::fromLatin1(cloudKitWebBackendName), false}}) {
        SCOPED_TRACE(b.what);
        // The model looks the texts up by this setting when a card is asked for, so the same model
        // serves all three backends.
        source.settings.backend = b.backend;
        // Gathers the texts of this backend for the search for forbidden words at the end of the
        // round.
        QStringList shown;
        for (const Held& h : helds) {
            source.held = h.held;
            const std::optional<CloudSyncHeldCard> card = model->heldCard();
            ASSERT_TRUE(card.has_value());
            EXPECT_EQ(card->message, b.folder ? h.folder : h.iCloud);
            // The alert over the main window says the same as the card.
            CloudSyncAlertsModel alerts(source);
            // The alerts model is built after the held deletion is set and reads the same source,
            // so both places must arrive at one wording.
            EXPECT_EQ(alerts.message(), card->message);
            shown << card->message;
        }
        // Cleared so that the banner is looked at without a held deletion left over from the loop.
        source.held.reset();

        // This also turns sync on, and it stays on for the later rounds. The held card does not
        // mind, as it shows with sync on or off.
        on(SyncStatus::withText(Kind::notSetUp, QStringLiteral("reason")));
        const std::optional<CloudSyncBanner> banner = model->banner();
        ASSERT_TRUE(banner.has_value());
        ASSERT_TRUE(banner->footnote.has_value());
        EXPECT_EQ(banner->title, b.folder ? QStringLiteral("Quorvel can't use the sync folder")
                                          : QStringLiteral("This copy of Quorvel can't use iCloud"));
        // The banner's text is left out, because for this status it is just the reason passed in
        // above.
        shown << banner->title << *banner->footnote;
        // Only checked for the folder: through iCloud these words are expected.
        if (b.folder) {
            for (const QString& text : shown) {
                for (const char* word : {"iCloud", "internet", "iPhone"})
                    EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
            }
        }
    }
}

TEST_F(CloudSyncPaneModelTest, AHeldMeetIsNamedWithItsSwims)
{
    // Builds a deletion of swims that also takes their meets with it. The count passed on is the
    // number of swims; the meets are described by meetKeys and meetTitles. The swim's own title is
    // set so that the test can show it is not listed.
    const auto held = [](std::set<QString> meets, QStringList meetTitles, int swims, HeldDeletionReason reason) {
        HeldDeletion h = heldDeletion(SyncDataset::swimResults, swims, {QStringLiteral("Ann Lee 50 Free")}, reason);
        h.meetKeys = std::move(meets);
        h.meetTitles = std::move(meetTitles);
        return h;
    };
    using R = HeldDeletionReason;
    // The number of meets comes from the keys, since a meet may lack a title: one key without a
    // title reads "the meet".
    const std::set<QString> one{QStringLiteral("M1")};
    const std::set<QString> three{QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3")};
    const QString them = QStringLiteral(
        " Remove them from iCloud and your other devices too, or put them back here? Nothing is removed from iCloud "
        "until you choose.");
    // The message is checked at both ends only: it must begin with messageStart and end with the
    // question about "them".
    struct Case {
        HeldDeletion held;
        QString subtitle;
        QString messageStart;
    };
    // One meet is named in the sentence and has "its" swims. Several are counted, listed in
    // parentheses and have "their" swims: three keys and 40 swims give "3 meets (A, B, C) with
    // their 40 swims".
    const std::vector<Case> cases{
        {held(one, {QStringLiteral("Harbor Invitational")}, 300, R::many),
         QStringLiteral("Remove the meet Harbor Invitational with its 300 swims everywhere?"),
         QStringLiteral("You removed the meet Harbor Invitational with its 300 swims on this computer. An Undo")},
        // One swim with its meet is still "them"; a meet without a title is
        // "the meet".
        {held(one, {}, 1, R::many), QStringLiteral("Remove the meet with its 1 swim everywhere?"),
         QStringLiteral("You removed the meet with its 1 swim on this computer. An Undo")},
        {held(three, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 40, R::restore),
         QStringLiteral("Remove 3 meets (A, B, C) with their 40 swims everywhere?"),
         QStringLiteral("The database you opened or restored doesn't have 3 meets (A, B, C) with their 40 swims that "
                        "iCloud has.")},
        {held(one, {QStringLiteral("Harbor Invitational")}, 2, R::unreadable),
         QStringLiteral("Remove the meet Harbor Invitational with its 2 swims everywhere?"),
         QStringLiteral("The meet Harbor Invitational with its 2 swims in iCloud are missing on this computer because "
                        "some data here couldn't be read.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle.toStdString());
        // The subtitle needs no service texts: it asks about removing everywhere and names neither
        // the folder nor iCloud.
        EXPECT_EQ(heldDeletionSubtitle(c.held), c.subtitle);
        const QString message = heldDeletionMessage(c.held, iCloudTexts());
        EXPECT_TRUE(message.startsWith(c.messageStart)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(them)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Ann Lee"))) << "the swims are counted, not listed";
    }
}

TEST_F(CloudSyncPaneModelTest, HeldCardSubtitlesAndItsButtons)
{
    // The subtitle uses the dataset's noun and the number of keys; titles do not appear in it. The
    // nouns are not always the dataset's name: swimResults are swims and attendanceCodes are an
    // attendance code list.
    EXPECT_EQ(heldDeletionSubtitle(heldDeletion(SyncDataset::teams, 1, {})), QStringLiteral("Remove 1 team everywhere?"));
    EXPECT_EQ(heldDeletionSubtitle(heldDeletion(SyncDataset::practiceGroups, 2, {})),
              QStringLiteral("Remove 2 practice groups everywhere?"));
    EXPECT_EQ(heldDeletionSubtitle(heldDeletion(SyncDataset::swimResults, 3, {})),
              QStringLiteral("Remove 3 swims everywhere?"));
    EXPECT_EQ(heldDeletionSubtitle(heldDeletion(SyncDataset::attendanceCodes, 1, {})),
              QStringLiteral("Remove 1 attendance code list everywhere?"));

    // Two keys but one title. The ampersand must come through in the message as it is, neither
    // doubled nor dropped.
    source.held = heldDeletion(SyncDataset::teams, 2, {QStringLiteral("Lions & Tigers")});
    const std::optional<CloudSyncHeldCard> card = model->heldCard();
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->title, QStringLiteral("Waiting for Your OK"));
    EXPECT_TRUE(card->message.contains(QStringLiteral("(Lions & Tigers)")));
    EXPECT_EQ(card->allow.text, QStringLiteral("Allow \u2014 Remove Everywhere"));
    EXPECT_EQ(card->allow.role, CloudSyncButtonRole::destructive);
    // The destructive button is not the default; the harmless one below is. Pressing Return
    // without reading therefore cannot remove anything from the other devices.
    EXPECT_FALSE(card->allow.isDefault);
    // Return keeps.
    EXPECT_EQ(card->keep.text, QStringLiteral("Keep \u2014 Put Them Back Here"));
    EXPECT_TRUE(card->keep.isDefault);

    // Runs at once, without a confirmation, and the card is gone afterwards because the source
    // holds nothing any more.
    model->putHeldDeletionBack();
    EXPECT_FALSE(model->heldCard().has_value());
    // A second click finds nothing held; the engine ignores it.
    source.held = heldDeletion(SyncDataset::teams, 2, {});
    // The deletion is set again just above, because the first answer has used it up. The card is
    // itself the question, so this too goes straight to the source.
    model->allowHeldDeletion();
    EXPECT_EQ(source.calls, (QStringList{QStringLiteral("putHeldDeletionBack"), QStringLiteral("allowHeldDeletion")}));
    // No further question after either.
    EXPECT_FALSE(model->confirmation().has_value());
}

TEST_F(CloudSyncPaneModelTest, UnreadableDataCountsWhatTheCloudHolds)
{
    source.settings.backend = QString::fromLatin1(cloudKitWebBackendName); // the texts of iCloud
    source.enabled = true;
    // Swims are in both lists, so the unreadable card is left with teams and meets, in the order
    // given here.
    source.unreadable = {SyncDataset::teams, SyncDataset::swimResults, SyncDataset::meets};
    source.unlinked = {SyncDataset::swimResults};
    // The ledger stands for what the cloud holds: entries are the keys it lists, deleting the keys
    // whose removal is under way.
    SyncLedger teams;
    for (int i = 0; i < 10; ++i)
        teams.entries[QStringLiteral("t%1").arg(i)] = SyncLedgerEntry{};
    // The same ten keys as above, so every listed team is being removed: 10 - 10 = 0 teams count
    // as held.
    for (int i = 0; i < 10; ++i)
        teams.deleting[QStringLiteral("t%1").arg(i)] = QDateTime::currentDateTimeUtc();
    source.ledgers[SyncDataset::teams] = teams;
    // A deletion under way of a key the cloud no longer lists takes nothing
    // away from what it holds.
    SyncLedger meets;
    // One listed meet and two deletions of other keys. Only deletions of listed keys may be
    // subtracted, so the count is 1; taking the plain difference would give 1 - 2 = -1.
    meets.entries[QStringLiteral("m1")] = SyncLedgerEntry{};
    meets.deleting[QStringLiteral("gone1")] = QDateTime::currentDateTimeUtc();
    meets.deleting[QStringLiteral("gone2")] = QDateTime::currentDateTimeUtc();
    source.ledgers[SyncDataset::meets] = meets;

    // The filtered list keeps the source's order, and the blocks of the card below follow it.
    EXPECT_EQ(model->unreadableDatasetsToShow(), (SyncDatasetList{SyncDataset::teams, SyncDataset::meets}));
    const std::optional<CloudSyncUnreadableCard> card = model->unreadableCard();
    ASSERT_TRUE(card.has_value());
    ASSERT_EQ(card->blocks.size(), 2);
    EXPECT_EQ(card->blocks[0].cloudCount, 0);
    EXPECT_EQ(card->blocks[0].text,
              QStringLiteral("Your teams on this computer couldn't be read completely, so what's here may be "
                             "incomplete. iCloud has 0 teams."));
    EXPECT_EQ(card->blocks[0].restore.text, QStringLiteral("Restore Teams from iCloud"));
    // With nothing in the cloud, restoring would bring nothing back, so that button is off.
    // Keeping what is here stays possible.
    EXPECT_FALSE(card->blocks[0].restore.enabled);
    EXPECT_TRUE(card->blocks[0].keep.enabled);
    EXPECT_EQ(card->blocks[0].keep.text, QStringLiteral("Keep What's on This Computer"));
    EXPECT_EQ(card->blocks[1].cloudCount, 1);
    EXPECT_TRUE(card->blocks[1].text.endsWith(QStringLiteral("iCloud has 1 meet.")));
    EXPECT_TRUE(card->blocks[1].restore.enabled);

    // The teams count is 0, so the model drops this call itself and does not rely on the disabled
    // button. That is why calls below begins with the meets.
    model->restoreFromCloud(SyncDataset::teams);
    model->restoreFromCloud(SyncDataset::meets);
    model->keepLocalData(SyncDataset::teams);
    model->carryOnWithLocalData(SyncDataset::swimResults);
    EXPECT_EQ(source.calls, (QStringList{QStringLiteral("restore meets"), QStringLiteral("keep teams"),
                                         QStringLiteral("carryOn swimResults")}));

    // The swims left out above appear here instead. Their title is "Swims", while the row of the
    // same dataset in the table of what syncs is called "Swim history".
    const std::optional<CloudSyncUnlinkedCard> unlinked = model->unlinkedCard();
    ASSERT_TRUE(unlinked.has_value());
    ASSERT_EQ(unlinked->rows.size(), 1);
    EXPECT_EQ(unlinked->rows[0].title, QStringLiteral("Swims"));
    EXPECT_EQ(unlinked->rows[0].carryOn.text, QStringLiteral("Carry On with What's Here"));
    EXPECT_TRUE(unlinked->paragraphs.at(1).contains(QStringLiteral("Remove This Computer's Sync State")));
}

// ----- the status card and the banners --------------------------------------------

TEST_F(CloudSyncPaneModelTest, BannersByStatus)
{
    // All parts of a banner for one status. The buttons are compared by their texts, in order.
    struct Case {
        SyncStatus status;
        CloudSyncTone tone;
        QString symbol;
        QString title;
        QString text;
        QStringList buttons;
    };
    // These run with the source's default backend, the folder. The text comes from three places:
    // the source's detail for a pause, the text inside the status for notSetUp and problem, and
    // fixed sentences for the rest.
    const std::vector<Case> cases{
        {SyncStatus::paused(SyncPauseReason::otherDatabase), CloudSyncTone::coral, QStringLiteral("pause.circle"),
         QStringLiteral("Sync is paused"), QStringLiteral("detail"),
         {QStringLiteral("Open the Synced Database"), QStringLiteral("Sync This Database Instead\u2026")}},
        {SyncStatus::paused(SyncPauseReason::notSaved), CloudSyncTone::coral, QStringLiteral("pause.circle"),
         QStringLiteral("Sync is paused"), QStringLiteral("detail"), {QStringLiteral("Open the Synced Database")}},
        // Through the folder (the default) the copy is not at fault: the
        // folder is.
        {SyncStatus::withText(Kind::notSetUp, QStringLiteral("No folder.")), CloudSyncTone::red,
         QStringLiteral("exclamationmark.icloud"), QStringLiteral("Quorvel can't use the sync folder"),
         QStringLiteral("No folder."), {}},
        {SyncStatus::withText(Kind::problem, QStringLiteral("Broke.")), CloudSyncTone::amber,
         QStringLiteral("exclamationmark.triangle"), QStringLiteral("Needs attention"), QStringLiteral("Broke."),
         {QStringLiteral("Try Again")}},
        // Through the shared folder (the default), offline is the folder
        // not being there.
        {SyncStatus::of(Kind::offline), CloudSyncTone::amber, QStringLiteral("wifi.slash"), QStringLiteral("Offline"),
         QStringLiteral("Waiting for the folder: the shared folder is empty, missing or can't be read right now (a "
                        "network share not connected, or a sync service still downloading). Changes made here are "
                        "kept and go across as soon as it's back; nothing is lost."),
         {}},
        // A folder has no account to sign in to: its banners name the
        // folder and offer to try again.
        {SyncStatus::of(Kind::noAccount), CloudSyncTone::amber,
         QStringLiteral("person.crop.circle.badge.exclamationmark"), QStringLiteral("Sync folder data not found"),
         QStringLiteral("The sync folder holds no synced data just now. Check that it's there and holds the synced "
                        "data; syncing then resumes by itself."),
         {QStringLiteral("Try Again")}},
        {SyncStatus::of(Kind::signInToResume), CloudSyncTone::amber,
         QStringLiteral("person.crop.circle.badge.exclamationmark"), QStringLiteral("Sync folder can't be used"),
         QStringLiteral("The sync folder can't be used just now. Check that it's there and can be written; changes "
                        "made here meanwhile are kept and go across once it's back."),
         {QStringLiteral("Try Again")}},
    };
    // Only the paused cases show this; the other cases would fail if the detail leaked into their
    // text.
    source.detail = QStringLiteral("detail");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Each round replaces the status on the same model, so a banner must not keep anything of
        // the one before.
        on(c.status);
        const std::optional<CloudSyncBanner> banner = model->banner();
        ASSERT_TRUE(banner.has_value());
        EXPECT_EQ(banner->tone, c.tone);
        EXPECT_EQ(banner->symbol, c.symbol);
        EXPECT_EQ(banner->title, c.title);
        EXPECT_EQ(banner->text, c.text);
        QStringList buttons;
        for (const CloudSyncBannerButton& b : banner->buttons)
            buttons << b.button.text;
        EXPECT_EQ(buttons, c.buttons);
        // The footnote belongs to notSetUp alone, among all the statuses in the list.
        EXPECT_EQ(banner->footnote.has_value(), c.status.kind == Kind::notSetUp);
        EXPECT_TRUE(model->isVisible(Section::banner));
    }
    EXPECT_EQ(model->banner().has_value(), true);
    // The statuses tested from here on have been seen above through the folder; now the same ones
    // must read as iCloud's.
    source.settings.backend = QStringLiteral("cloudkit");
    // Through iCloud the account banners ask for a sign-in.
    const struct {
        SyncStatus status;
        QString title;
        QString text;
    } signIns[] = {
        {SyncStatus::of(Kind::noAccount), QStringLiteral("Sign in to iCloud"),
         QStringLiteral("This computer isn't signed in to iCloud. Sign in with the same Apple Account as your iPhone; "
                        "syncing then resumes by itself.")},
        {SyncStatus::of(Kind::signInToResume), QStringLiteral("Sign in to resume"),
         QStringLiteral("iCloud no longer takes this computer's sign-in. Sign in again with the same Apple Account; "
                        "changes made here meanwhile are kept and go up once you're signed in.")},
    };
    // Both account banners have one button, which signs in, where the folder's versions offer to
    // try again.
    for (const auto& c : signIns) {
        SCOPED_TRACE(c.title.toStdString());
        on(c.status);
        const std::optional<CloudSyncBanner> banner = model->banner();
        ASSERT_TRUE(banner.has_value());
        EXPECT_EQ(banner->title, c.title);
        EXPECT_EQ(banner->text, c.text);
        ASSERT_EQ(banner->buttons.size(), 1);
        EXPECT_EQ(banner->buttons.front().action, CloudSyncBannerAction::signIn);
        EXPECT_EQ(banner->buttons.front().button.text, QStringLiteral("Sign In\u2026"));
    }
    // The same status as above, but through iCloud the cause named is the network and not a
    // missing folder.
    on(SyncStatus::of(Kind::offline));
    EXPECT_EQ(model->banner()->text,
              QStringLiteral("This computer can't reach iCloud right now. Check the Wi-Fi or network connection. Changes "
                             "made here are kept and go up as soon as it's back online; nothing is lost."));
    // Through iCloud the footnote offers both ways out, choosing a folder or setting up iCloud.
    // The folder's footnote further down mentions the folder only.
    on(SyncStatus::withText(Kind::notSetUp, QStringLiteral("Not signed.")));
    EXPECT_EQ(model->banner()->title, QStringLiteral("This copy of Quorvel can't use iCloud"));
    EXPECT_EQ(*model->banner()->footnote,
              QStringLiteral("Nothing on this computer is affected. Choose a sync folder or set up iCloud under Cloud "
                             "Service below (see the setup notes in the user guide); sync then works normally."));
    source.settings.backend = QStringLiteral("folder");
    on(SyncStatus::withText(Kind::notSetUp, QStringLiteral("x")));
    EXPECT_EQ(*model->banner()->footnote,
              QStringLiteral("Nothing on this computer is affected. Choose a sync folder under Cloud Service below; "
                             "sync then works normally."));

    // Paused without a detail text.
    source.detail.reset();
    // With no detail from the source the banner falls back to a general sentence, so a paused page
    // is never without an explanation.
    on(SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase));
    EXPECT_EQ(model->banner()->text, QStringLiteral("Sync runs only while the synced database is open."));

    // Work in progress and a finished sync are not worth a banner. The status card shows them
    // instead.
    for (Kind kind : {Kind::sending, Kind::pending, Kind::off, Kind::turningOn, Kind::starting, Kind::receiving,
                      Kind::upToDate}) {
        // The count of 2 is given to every kind, also to those without a use for one, to show that
        // a number alone brings up no banner.
        on(SyncStatus::withCount(kind, 2));
        EXPECT_FALSE(model->banner().has_value()) << int(kind);
        EXPECT_FALSE(model->isVisible(Section::banner));
    }

    // The banner buttons.
    QSignalSpy service(model.get(), &CloudSyncPaneModel::serviceCardRequested);
    // Signing in is not an action of the source. The model only signals that the cloud service
    // card is wanted, so calls stays empty.
    model->performBannerAction(CloudSyncBannerAction::signIn);
    EXPECT_EQ(service.size(), 1);
    // Opening the synced database and trying again go straight to the source, the latter as
    // syncNow. Syncing this database instead only raises a question, so it is missing from calls.
    model->performBannerAction(CloudSyncBannerAction::openSyncedDatabase);
    model->performBannerAction(CloudSyncBannerAction::tryAgain);
    model->performBannerAction(CloudSyncBannerAction::syncThisDatabaseInstead);
    EXPECT_EQ(source.calls, (QStringList{QStringLiteral("openSyncedDatabase"), QStringLiteral("syncNow")}));
    ASSERT_TRUE(model->confirmation().has_value());
    EXPECT_EQ(model->confirmation()->kind, Confirm::switchDatabase);
}

// The switch and the card shown while sync is off name the service chosen:
// the shared folder never reads as iCloud, nor iCloud as a folder.
TEST_F(CloudSyncPaneModelTest, TheSwitchAndTheOffCardNameTheChosenService)
{
    // What each service's texts must and must not contain. For iCloud the forbidden word is the
    // bare "folder", which is stricter than the "sync folder" looked for in the questions further
    // down.
    struct Case {
        QString backend;
        QString switchLabel;
        QString named;
        QString notNamed;
        QString title;
    };
    for (const Case& c : {Case{QStringLiteral("folder"), QStringLiteral("Sync this computer through the sync folder"),
                               QStringLiteral("sync folder"), QStringLiteral("iCloud"), QStringLiteral("Folder Sync")},
                          Case{QString::fromLatin1(cloudKitWebBackendName),
                               QStringLiteral("Sync this computer with iCloud"), QStringLiteral("iCloud"),
                               QStringLiteral("folder"), QStringLiteral("iCloud Sync")}}) {
        SCOPED_TRACE(c.backend.toStdString());
        source.settings.backend = c.backend;
        // The header names the service too, and keeps the page's symbol.
        const CloudSyncHeader header = model->header();
        EXPECT_EQ(header.title, c.title);
        // The symbol is the same for both services; only the words change.
        EXPECT_EQ(header.symbol, QStringLiteral("icloud"));
        EXPECT_TRUE(header.text.contains(c.named)) << header.text.toStdString();
        EXPECT_FALSE(header.text.contains(c.notNamed)) << header.text.toStdString();
        const CloudSyncStatusCard card = model->statusCard();
        EXPECT_EQ(card.switchLabel, c.switchLabel);
        EXPECT_FALSE(card.switchLabel.contains(c.notNamed));
        // Needs sync to be off, which holds here because the test never calls on().
        const std::optional<CloudSyncOffCard> off = model->offCard();
        ASSERT_TRUE(off.has_value());
        EXPECT_EQ(off->title, QStringLiteral("While Sync Is Off"));
        EXPECT_TRUE(off->text.contains(c.named)) << off->text.toStdString();
        EXPECT_FALSE(off->text.contains(c.notNamed)) << off->text.toStdString();
        // The questions asked on the way and the toolbar's and Home's
        // texts name it too; through the folder nothing promises the phone.
        const QStringList texts{model->turnOnMessage(), model->turnOffMessage(), model->switchDatabaseMessage(),
                                cloudSyncIndicator(source).label, cloudSyncIndicator(source).toolbarHelp,
                                cloudSyncIndicator(source).homeLineHelp};
        // ("the backups folder" is no service.)
        const QString otherService =
            c.backend == QLatin1String("folder") ? QStringLiteral("iCloud") : QStringLiteral("sync folder");
        // Six texts from the page, the toolbar and Home. Through the folder they may not mention
        // the phone or the internet either, since a shared folder reaches computers only.
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(otherService)) << text.toStdString();
            if (c.backend == QLatin1String("folder")) {
                EXPECT_FALSE(text.contains(QStringLiteral("iPhone"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("internet"))) << text.toStdString();
            }
        }
        EXPECT_EQ(cloudSyncIndicator(source).label, c.title);
        if (c.backend == QLatin1String("folder"))
            EXPECT_FALSE(header.text.contains(QStringLiteral("iPhone"))) << header.text.toStdString();
        // The database has no file yet, so the switch leads to the question about saving it first
        // and not to the one about turning sync on.
        model->setSwitch(true);
        const std::optional<CloudSyncConfirmation> asked = model->confirmation();
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->kind, Confirm::saveFirst);
        EXPECT_FALSE(asked->message.contains(otherService)) << asked->message.toStdString();
        // Taken back so that the next service starts without an open question.
        model->cancelConfirmation(asked->kind);
    }
}

// The toolbar button and Home's line name the page they open as the page
// names itself, and as the sidebar does: with no backend set the engine
// syncs through the folder, so nothing may read "iCloud Sync" then.
TEST_F(CloudSyncPaneModelTest, TheToolbarAndHomeNameTheServiceAsThePageDoes)
{
    // The backend and the page title expected for it. An empty backend has to give the folder's
    // title.
    struct Case {
        const char* what;
        QString backend;
        QString title;
    };
    for (const Case& c : {Case{"the folder", QStringLiteral("folder"), QStringLiteral("Folder Sync")},
                          Case{"no backend set: the folder", QString(), QStringLiteral("Folder Sync")},
                          Case{"iCloud", QString::fromLatin1(cloudKitWebBackendName), QStringLiteral("iCloud Sync")}}) {
        SCOPED_TRACE(c.what);
        source.settings.backend = c.backend;
        // Sync has to be on for the turn-off question below. The status line of the toolbar and
        // Home comes from source.text, set next.
        on(SyncStatus::of(Kind::offline));
        source.text = QStringLiteral("Offline");
        // Serves as the reference for everything below, so the places are compared with the page
        // itself and not with separate literals.
        const QString page = model->header().title;
        EXPECT_EQ(page, c.title);
        // The sidebar is given only the backend's name, not the source, and must still arrive at
        // the same title.
        EXPECT_EQ(syncPageTitle(c.backend), page) << "the sidebar's name";

        const CloudSyncIndicator indicator = cloudSyncIndicator(source);
        EXPECT_EQ(indicator.label, page);
        // Title, colon and status text: for the folder this reads "Folder Sync: Offline".
        EXPECT_EQ(indicator.toolbarHelp, page + QStringLiteral(": Offline"));
        EXPECT_EQ(indicator.homeLineText, page + QStringLiteral(": Offline"));
        EXPECT_EQ(indicator.homeLineHelp, QStringLiteral("Open ") + page);

        // The questions the page asks name it the same way.
        model->requestTurnOff();
        const std::optional<CloudSyncConfirmation> asked = model->confirmation();
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->title, QStringLiteral("Turn Off ") + page + QLatin1Char('?'));
        // Covers two of the three cases, the chosen folder and the empty backend.
        if (c.title == QLatin1String("Folder Sync")) {
            for (const QString& text : {indicator.label, indicator.toolbarHelp, indicator.homeLineText,
                                        indicator.homeLineHelp, asked->title})
                EXPECT_FALSE(text.contains(QStringLiteral("iCloud"))) << text.toStdString();
        }
        model->cancelConfirmation(asked->kind);
    }
}

// A sync folder that can be read but not written is not "missing": waiting
// does not mend it, so the banner says it is read-only.
TEST_F(CloudSyncPaneModelTest, AReadOnlySyncFolderIsCalledReadOnly)
{
    // Permission bits do not stop the superuser, so the folder would stay writable and the second
    // half could not be tested.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes every folder";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    source.settings.backend = QStringLiteral("folder");
    source.settings.folderPath = folder.path();
    // The status is offline throughout. What changes the text is the state of the folder on disk,
    // which is looked at when the banner is asked for.
    on(SyncStatus::of(Kind::offline));
    ASSERT_TRUE(model->banner().has_value());
    EXPECT_TRUE(model->banner()->text.startsWith(QStringLiteral("Waiting for the folder"))) << model->banner()->text.toStdString();
    // Reading and entering remain allowed and only writing is taken away, so the folder is neither
    // missing nor unreadable.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_TRUE(model->banner()->text.startsWith(QStringLiteral("The sync folder is read-only")))
        << model->banner()->text.toStdString();
    // The write permission is given back before QTemporaryDir removes the folder at the end of the
    // scope. The check above is an EXPECT, so this line is reached even when the text is wrong.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CloudSyncPaneModelTest, StatusCardSwitchSyncNowAndAccountLines)
{
    source.settings.backend = QString::fromLatin1(cloudKitWebBackendName);
    // The first card is taken with sync off and nothing else set: no Sync Now button, and an
    // account that has not been checked.
    CloudSyncStatusCard card = model->statusCard();
    EXPECT_EQ(card.switchLabel, QStringLiteral("Sync this computer with iCloud"));
    EXPECT_FALSE(card.switchOn);
    EXPECT_FALSE(card.syncNowShown);
    EXPECT_EQ(card.accountLine, QStringLiteral("iCloud account: Not checked yet"));
    EXPECT_EQ(card.databaseLine,
              QStringLiteral("iCloud database: Production (matches the App Store and TestFlight iPhone app)"));

    // The environment suffix for exactly "Development" only.
    source.environment = QStringLiteral("Development");
    // The card reads the environment's name to say which iPhone app shares the data.
    EXPECT_EQ(model->statusCard().databaseLine,
              QStringLiteral("iCloud database: Development (matches an iPhone app run from Xcode)"));
    // The comparison is case-sensitive. "development" is printed as it stands, but gets the
    // sentence for the App Store app.
    source.environment = QStringLiteral("development");
    EXPECT_EQ(model->statusCard().databaseLine,
              QStringLiteral("iCloud database: development (matches the App Store and TestFlight iPhone app)"));

    // Through the shared folder the card names the folder, not an account.
    source.settings.backend = QStringLiteral("folder");
    EXPECT_EQ(model->statusCard().accountLine, QStringLiteral("Sync folder: No folder chosen"));
    // There is no iCloud database behind a folder, so the line is empty rather than showing the
    // environment set above.
    EXPECT_TRUE(model->statusCard().databaseLine.isEmpty());
    source.settings.folderPath = QStringLiteral("/shared/Quorvel");
    EXPECT_EQ(model->statusCard().accountLine, QStringLiteral("Sync folder: /shared/Quorvel"));

    // Turning on: the switch shows on before the engine says enabled.
    source.statusValue = SyncStatus::of(Kind::turningOn);
    // enabled is still false at this point. The status turningOn alone makes the switch show on,
    // and it is locked until that step is over.
    source.working = true;
    card = model->statusCard();
    EXPECT_TRUE(card.switchOn);
    EXPECT_FALSE(card.switchEnabled);
    EXPECT_TRUE(card.showsActivity);
    EXPECT_FALSE(model->banner().has_value());

    // Sync Now: shown while on, disabled while working or while paused.
    struct Case {
        // The status, whether the engine is busy, and whether Sync Now may be pressed. The button
        // must be shown in every case, as sync is on.
        SyncStatus status;
        bool working;
        bool enabled;
    };
    for (const Case& c : {Case{SyncStatus::of(Kind::upToDate), false, true},
                          Case{SyncStatus::of(Kind::upToDate), true, false},
                          Case{SyncStatus::paused(SyncPauseReason::otherDatabase), false, false},
                          Case{SyncStatus::withText(Kind::problem, QStringLiteral("x")), true, false}}) {
        on(c.status);
        // Set in each round, because on() leaves it alone and it is still true from the part
        // above.
        source.working = c.working;
        card = model->statusCard();
        EXPECT_TRUE(card.syncNowShown);
        EXPECT_EQ(card.syncNow.enabled, c.enabled) << int(c.status.kind) << c.working;
        EXPECT_EQ(card.showsActivity, c.working);
        // Try Again does the same as Sync Now, so it is disabled along with it while the engine
        // works.
        if (c.status.kind == Kind::problem)
            EXPECT_FALSE(model->banner()->buttons.at(0).button.enabled);
    }
    source.calls.clear();
    source.working = true;
    // The model refuses by itself while work is going on, so a click that arrives before the
    // button is redrawn does not start a second run.
    model->syncNow();
    EXPECT_TRUE(source.calls.isEmpty());

    // The symbol's colour follows this flag and not the status: the status is still problem from
    // the last round, yet without attention the tone is teal.
    source.attention = true;
    EXPECT_EQ(model->statusCard().symbolTone, CloudSyncTone::amber);
    source.attention = false;
    EXPECT_EQ(model->statusCard().symbolTone, CloudSyncTone::teal);
}

// ----- the confirmations ----------------------------------------------------------------

TEST_F(CloudSyncPaneModelTest, TurningOnANeverSavedDatabaseAsksToSaveItFirst)
{
    source.settings.backend = QString::fromLatin1(cloudKitWebBackendName); // the texts of iCloud
    // The switch does not turn anything on; it only raises a question. Which one depends on
    // whether the open database has a file.
    model->setSwitch(true);
    std::optional<CloudSyncConfirmation> shown = model->confirmation();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->kind, Confirm::saveFirst);
    EXPECT_EQ(shown->title, QStringLiteral("Save This Database First"));
    EXPECT_EQ(shown->buttons.at(0).text, QStringLiteral("Save As\u2026"));
    // The question about saving is not the one about turning on, and the switch stays off while
    // either is open.
    EXPECT_FALSE(model->confirmTurnOn());
    EXPECT_FALSE(model->statusCard().switchOn);

    // The save panel cancelled: no turn-on question.
    model->answerConfirmation(Confirm::saveFirst, 0);
    // No path was queued, so the save came to nothing and the chain of questions ends here instead
    // of going on with an unsaved database.
    EXPECT_FALSE(model->confirmation().has_value());
    EXPECT_TRUE(store.currentPath().isEmpty());

    model->setSwitch(true);
    // With a path queued the same answer saves the file and leads straight on to the turn-on
    // question, within the one call.
    presenter.saveAnswers.push_back(pathIn(QStringLiteral("Team.rurozu")));
    model->answerConfirmation(Confirm::saveFirst, 0);
    shown = model->confirmation();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->kind, Confirm::turnOn);
    EXPECT_EQ(shown->title, QStringLiteral("Turn On iCloud Sync?"));
    // The message names the file without its folder.
    EXPECT_TRUE(shown->message.startsWith(QStringLiteral("This computer syncs Team.rurozu with your iCloud data.")));
    // Return confirms here, unlike in the questions that remove something: turning sync on is what
    // the user has just asked for.
    EXPECT_TRUE(shown->buttons.at(0).isDefault);

    // Cancelled: nothing turned on, the switch still off.
    model->cancelConfirmation(Confirm::turnOn);
    EXPECT_FALSE(model->confirmation().has_value());
    EXPECT_TRUE(source.calls.isEmpty());
    // The switch goes by the source and not by the click, so after a cancel it falls back to off
    // without being reset.
    EXPECT_FALSE(model->statusCard().switchOn);

    // With the file saved the switch asks to turn on at once.
    model->setSwitch(true);
    // The database has a file by now, so the step about saving is skipped.
    confirm(Confirm::turnOn);
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("turnOn")});
    EXPECT_FALSE(model->confirmation().has_value());
}

TEST_F(CloudSyncPaneModelTest, TurnOnAndTurnOffMessages)
{
    source.settings.backend = QString::fromLatin1(cloudKitWebBackendName); // the texts of iCloud
    // The database was never saved and has no file name to show, so the message says "this
    // database".
    EXPECT_TRUE(model->turnOnMessage().startsWith(QStringLiteral("This computer syncs this database with your iCloud")));
    EXPECT_TRUE(model->turnOnMessage().contains(QStringLiteral("this computer's version is saved under Replaced")));

    const QString first = QStringLiteral(
        "Everything stays in this database and in iCloud, but changes stop syncing to and from this computer.");
    // A status and the whole message expected for it; the cases differ only in the sentence that
    // may follow the common first one.
    struct Case {
        SyncStatus status;
        QString expected;
    };
    // Changes waiting to upload are counted, with the wording following the number. A count that
    // belongs to sending adds no sentence.
    for (const Case& c : {
             Case{SyncStatus::withCount(Kind::pending, 1),
                  first + QStringLiteral(" 1 change made here hasn't uploaded yet and will stay on this computer only.")},
             Case{SyncStatus::withCount(Kind::pending, 7),
                  first + QStringLiteral(" 7 changes made here haven't uploaded yet and will stay on this computer only.")},
             Case{SyncStatus::withCount(Kind::sending, 2), first},
             Case{SyncStatus::of(Kind::upToDate), first},
         }) {
        on(c.status);
        EXPECT_EQ(model->turnOffMessage(), c.expected);
    }

    // Back to an up-to-date sync, as the loop leaves the status of its last case behind only by
    // chance of its order.
    on();
    // Moving the switch off raises the question that requestTurnOff raises, again without touching
    // the source.
    model->setSwitch(false);
    std::optional<CloudSyncConfirmation> shown = model->confirmation();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->kind, Confirm::turnOff);
    EXPECT_EQ(shown->buttons.at(0).text, QStringLiteral("Turn Off"));
    EXPECT_EQ(shown->buttons.at(0).role, CloudSyncButtonRole::destructive);
    // The cancelling button is the default, so Return leaves sync on.
    EXPECT_TRUE(shown->buttons.at(1).isDefault);
    model->cancelConfirmation(Confirm::turnOff);
    EXPECT_TRUE(source.calls.isEmpty());
    model->setSwitch(false);
    confirm(Confirm::turnOff);
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("turnOff")});

    // "Turn Off" once the engine is off already: nothing.
    source.calls.clear();
    model->requestTurnOff();
    // Sync ends between the question and the answer. The model looks at the state again when it is
    // answered, so turnOff is not sent a second time.
    source.enabled = false;
    confirm(Confirm::turnOff);
    EXPECT_TRUE(source.calls.isEmpty());
    // And the switch moved to where it already is asks nothing.
    model->setSwitch(false);
    // The switch is already off, so there is nothing to ask.
    EXPECT_FALSE(model->confirmation().has_value());
}

TEST_F(CloudSyncPaneModelTest, SyncThisDatabaseInsteadNamesTheOldFile)
{
    // Without a known path of the synced file the message still has to make sense, so it says
    // "another file".
    EXPECT_TRUE(model->switchDatabaseMessage().startsWith(
        QStringLiteral("The database that synced until now (another file) stops syncing")));
    source.boundPath = QStringLiteral("/home/coach/Lions.rurozu");
    EXPECT_TRUE(model->switchDatabaseMessage().startsWith(
        QStringLiteral("The database that synced until now (/home/coach/Lions.rurozu) stops syncing")));
    model->requestSyncThisDatabase();
    // An answer carries the kind of question it belongs to. One that does not match the question
    // shown is dropped and leaves that question open, as the confirm below shows.
    model->answerConfirmation(Confirm::turnOn, 0); // not the one shown: ignored
    EXPECT_TRUE(source.calls.isEmpty());
    confirm(Confirm::switchDatabase);
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("syncThisDatabase")});
}

// ----- parked changes, messages and kept versions ----------------------------------

TEST_F(CloudSyncPaneModelTest, ParkedChangesMessagesAndCopies)
{
    source.settings.backend = QString::fromLatin1(cloudKitWebBackendName); // the texts of iCloud
    // The singular runs through the whole text, not just the number: "it was saved", "It's kept".
    // With 2 below, the same places read "they" and "They're".
    source.parked = 1;
    EXPECT_EQ(model->parkedCard()->text,
              QStringLiteral("1 change from iCloud couldn't be applied on this computer yet \u2014 usually because it "
                             "was saved by a newer version of Harnel. It's kept, untouched, and tried again each time "
                             "the app starts; update Quorvel if an update is available. Nothing is lost meanwhile."));
    source.parked = 2;
    EXPECT_EQ(model->parkedCard()->text,
              QStringLiteral("2 changes from iCloud couldn't be applied on this computer yet \u2014 usually because "
                             "they were saved by a newer version of Harnel. They're kept, untouched, and tried again "
                             "each time the app starts; update Quorvel if an update is available. Nothing is lost "
                             "meanwhile."));
    source.parked = 0;
    EXPECT_FALSE(model->parkedCard().has_value());

    SyncNotice today = notice(QStringLiteral("Restored from iCloud"), QStringLiteral("3 teams came back."));
    // A fixed date keeps the test independent of the day it runs on. The expected text is worked
    // out against source.nowValue, so the page must use the source's time and not the system
    // clock.
    today.date = QDateTime(QDate(2026, 3, 5), QTime(9, 5));
    source.recent = {today};
    std::optional<CloudSyncMessagesCard> messages = model->messagesCard();
    ASSERT_TRUE(messages.has_value());
    ASSERT_EQ(messages->rows.size(), 1);
    EXPECT_EQ(messages->rows[0].title, today.title);
    EXPECT_EQ(messages->rows[0].message, today.message);
    EXPECT_EQ(messages->rows[0].dateText, syncTimestampText(today.date, source.nowValue));
    // Both the card and its section go, so no empty box is left on the page.
    model->clearMessages();
    EXPECT_FALSE(model->messagesCard().has_value());
    EXPECT_FALSE(model->isVisible(Section::messages));

    // After the title come two flags: whether the copy was kept just in case, and whether it came
    // from the other device. The dataset is teams unless one is given.
    const ConflictCopy other = conflictCopy(QStringLiteral("Lions"), true, true);
    const ConflictCopy earlier = conflictCopy(QStringLiteral("Tigers"), true, false, SyncDataset::swimResults);
    const ConflictCopy replaced = conflictCopy(QStringLiteral("Bears"), false, false, SyncDataset::meets);
    // The replaced edit is placed between the other two to show that each card picks out its own
    // copies and keeps their order.
    source.copies = {other, replaced, earlier};
    std::optional<CloudSyncCopiesCard> kept = model->keptJustInCaseCard();
    ASSERT_TRUE(kept.has_value());
    // Two of the three copies belong to this card. It starts folded, since these versions are
    // rarely needed.
    EXPECT_EQ(kept->disclosureLabel, std::optional<QString>(QStringLiteral("2 versions from this computer")));
    EXPECT_FALSE(kept->expanded);
    ASSERT_EQ(kept->rows.size(), 2);
    EXPECT_EQ(kept->rows[0].title, QStringLiteral("Lions"));
    EXPECT_TRUE(kept->rows[0].description.startsWith(
        QStringLiteral("Team \u00b7 other device's version (this computer's newer edit was kept) \u00b7 saved here ")));
    EXPECT_EQ(kept->rows[0].symbol, QStringLiteral("person.3"));
    EXPECT_TRUE(kept->rows[1].description.startsWith(QStringLiteral("Swim \u00b7 this computer's earlier version")));
    // The model remembers whether the list is open, so every card built afterwards carries it. It
    // is the page's own state and not the source's.
    model->setShowJustInCase(true);
    EXPECT_TRUE(model->keptJustInCaseCard()->expanded);

    std::optional<CloudSyncCopiesCard> edits = model->replacedEditsCard();
    ASSERT_TRUE(edits.has_value());
    // Replaced edits have no fold: their rows are always in view.
    EXPECT_FALSE(edits->disclosureLabel.has_value());
    ASSERT_EQ(edits->rows.size(), 1);
    EXPECT_TRUE(edits->rows[0].description.startsWith(
        QStringLiteral("Meet \u00b7 this computer's version (the other device's newer edit was kept) \u00b7 saved here ")));

    source.copies = {earlier};
    EXPECT_EQ(model->keptJustInCaseCard()->disclosureLabel,
              std::optional<QString>(QStringLiteral("1 version from this computer")));

    // A meet the other computer removed, kept whole, says what it holds.
    struct Whole {
        // The number of swims stored with the removed meet, and the start of the description it
        // leads to.
        qint64 swims;
        QString description;
    };
    const QString removed = QStringLiteral("Meet \u00b7 removed on the other computer, kept whole with its events");
    // The number alters the sentence: 0 leaves the swims out and joins "events and entries", 1
    // gives "1 swim" and 130 gives "130 swims".
    for (const Whole& w : {Whole{0, removed + QStringLiteral(" and entries \u00b7 ")},
                           Whole{1, removed + QStringLiteral(", entries and 1 swim \u00b7 ")},
                           Whole{130, removed + QStringLiteral(", entries and 130 swims \u00b7 ")}}) {
        ConflictCopy meet = conflictCopy(QStringLiteral("Harbor Invitational (3/14/26)"), true, false, SyncDataset::meets);
        // Setting this marks the copy as a whole meet, and 0 counts as set. The meet called Bears
        // above, where it was left alone, gets the ordinary description.
        meet.wholeMeetSwims = w.swims;
        source.copies = {meet, earlier};
        const std::optional<CloudSyncCopiesCard> card = model->keptJustInCaseCard();
        ASSERT_TRUE(card.has_value());
        ASSERT_EQ(card->rows.size(), 2);
        EXPECT_EQ(card->rows[0].title, meet.title);
        EXPECT_TRUE(card->rows[0].description.startsWith(w.description)) << card->rows[0].description.toStdString();
    }
    source.copies = {earlier};

    // Discard at once; Restore… asks.
    model->discard(earlier);
    EXPECT_EQ(source.calls.last(), QStringLiteral("deleteCopy Tigers"));
    // Discarding removes one copy without a question, while deleting all of them or putting one
    // back asks first.
    EXPECT_FALSE(model->confirmation().has_value());
    model->requestPutBack(other);
    model->cancelConfirmation(Confirm::putBack);
    // The chosen copy is remembered while the question is open. Cancelling has to forget it, or a
    // later answer could put back the wrong one.
    EXPECT_FALSE(model->copyToPutBack().has_value());
    EXPECT_EQ(source.calls.last(), QStringLiteral("deleteCopy Tigers"));
    model->requestPutBack(other);
    confirm(Confirm::putBack);
    // The copy is asked for again after the cancel, and only the confirmed request reaches the
    // source.
    EXPECT_EQ(source.calls.last(), QStringLiteral("putBack Lions"));
    EXPECT_FALSE(model->copyToPutBack().has_value());
}

// A copy says which version was kept and why: at a join the synced copy is
// kept whatever its age, after it the newer edit; with the other device's
// edit time where the engine had it.
TEST_F(CloudSyncPaneModelTest, ReplacedEditsSayWhichVersionWasKeptAndWhy)
{
    const QDateTime edited(QDate(2026, 3, 1), QTime(13, 41));
    // Formatted by the function the page uses, so the expected texts do not depend on the locale's
    // way of writing dates.
    const QString at = syncSavedAtText(edited);
    // The copies made by conflictCopy carry this fixed time, and every description ends with it.
    const QString saved = QStringLiteral(" \u00b7 saved here ") + syncSavedAtText(QDateTime(QDate(2026, 3, 1), QTime(14, 5)));
    // A copy described by three flags: whether it was kept at a join, whether it came from the
    // other device, and whether the other device's edit time is known.
    struct Case {
        const char* backend;
        bool join;
        bool fromOther;
        bool timed;
        QString description;
    };
    // At a join the reason is about the service, so it names the folder or iCloud and says that
    // the age of the edit did not count. After the join the reason is the newer edit, and the
    // service is not mentioned.
    const Case cases[] = {
        {"folder", true, false, true,
         "Swim \u00b7 this computer's version (the sync folder's copy, edited " + at
             + " was kept: when a computer joins, the sync folder's copy of an item changed in both places is kept, "
               "whichever edit is newer)"},
        {"folder", true, false, false,
         "Swim \u00b7 this computer's version (the sync folder's copy was kept: when a computer joins, the sync "
         "folder's copy of an item changed in both places is kept, whichever edit is newer)"},
        {"cloudkit", true, false, false,
         "Swim \u00b7 this computer's version (iCloud's copy was kept: when a computer joins, iCloud's copy of an "
         "item changed in both places is kept, whichever edit is newer)"},
        {"folder", false, false, true, "Swim \u00b7 this computer's version (the other device's newer edit, edited " + at + " was kept)"},
        {"folder", false, false, false, "Swim \u00b7 this computer's version (the other device's newer edit was kept)"},
        {"folder", false, true, true,
         "Swim \u00b7 other device's version, edited " + at + " (this computer's newer edit was kept)"},
    };
    for (const Case& c : cases) {
        source.settings.backend = QString::fromLatin1(c.backend);
        ConflictCopy copy = conflictCopy(QStringLiteral("Ann Lee"), false, c.fromOther, SyncDataset::swimResults);
        copy.keptAtJoin = c.join;
        // Left unset the copy has no edit time, and the words ", edited ..." must then disappear
        // completely.
        if (c.timed)
            copy.otherEditedAt = edited;
        source.copies = {copy};
        const std::optional<CloudSyncCopiesCard> card = model->replacedEditsCard();
        ASSERT_TRUE(card.has_value());
        ASSERT_EQ(card->rows.size(), 1);
        // Compared as a whole, so a stray space or comma where the time is left out would be
        // noticed.
        EXPECT_EQ(card->rows[0].description, c.description + saved) << c.backend << c.join << c.fromOther;
        // The card's own words name the join as well as the newer edit.
        EXPECT_FALSE(card->subtitle.contains(QStringLiteral("the newer change was kept everywhere and")));
        // The subtitle describes the rule for the card in general. It begins with the join in
        // every case, also when the copy itself was not kept at one, and only the service's name
        // changes.
        EXPECT_TRUE(card->subtitle.startsWith(QStringLiteral("When this computer joined ")
                                              + (QString::fromLatin1(c.backend) == QStringLiteral("folder")
                                                     ? QStringLiteral("the sync folder, the sync folder's copy")
                                                     : QStringLiteral("iCloud, iCloud's copy"))));
    }
}

TEST_F(CloudSyncPaneModelTest, PutBackMessages)
{
    ConflictCopy copy = conflictCopy(QStringLiteral("Lions"), false, true);
    const QString saved = model->putBackMessage(copy).section(QStringLiteral("saved "), 1).section(u',', 0, 1);
    // Whose version it is decides how the message starts; whether sync is on decides how it ends.
    struct Case {
        bool fromOtherDevice;
        bool syncOn;
        QString start;
        QString end;
    };
    const QString here = QStringLiteral(", takes the place of the current one here.");
    // With sync on, putting a version back reaches the other devices too, and the message has to
    // say so before the user agrees.
    const QString everywhere =
        QStringLiteral(", takes the place of the current one here \u2014 and on your other devices once it syncs.");
    for (const Case& c : {Case{true, true, QStringLiteral("The other device's version"), everywhere},
                          Case{true, false, QStringLiteral("The other device's version"), here},
                          Case{false, true, QStringLiteral("This computer's version"), everywhere},
                          Case{false, false, QStringLiteral("This computer's version"), here}}) {
        copy.fromOtherDevice = c.fromOtherDevice;
        // Only the switch is set, without a status: the message depends on whether sync is on, not
        // on how it is doing.
        source.enabled = c.syncOn;
        const QString message = model->putBackMessage(copy);
        EXPECT_TRUE(message.startsWith(c.start + QStringLiteral(" of \u201cLions\u201d, saved "))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.end)) << message.toStdString();
    }
    // The time in the message is when the copy was saved, the fixed 1 March 2026 that conflictCopy
    // gives it.
    EXPECT_TRUE(model->putBackMessage(copy).contains(QStringLiteral("3/1/2026")));
}

TEST_F(CloudSyncPaneModelTest, DeleteAllAsksPerKind)
{
    // One copy of each kind, so both kinds of question have something to delete.
    source.copies = {conflictCopy(QStringLiteral("A"), false), conflictCopy(QStringLiteral("B"), true)};
    // True means the versions kept just in case, false the replaced edits. The two cards are
    // emptied separately.
    model->requestDeleteAll(true);
    std::optional<CloudSyncConfirmation> shown = model->confirmation();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("Delete all the versions kept just in case?"));
    EXPECT_EQ(shown->message, QStringLiteral("The saved versions are removed from this computer. Nothing else changes."));
    confirm(Confirm::deleteCopies);
    model->requestDeleteAll(false);
    EXPECT_EQ(model->confirmation()->title, QStringLiteral("Delete all replaced edits?"));
    model->cancelConfirmation(Confirm::deleteCopies);
    // Holds which kind the open question is about and is empty when none is open. Cancelling must
    // clear it, so that the kind does not carry over to the next question.
    EXPECT_FALSE(model->confirmDeleteCopies().has_value());
    model->requestDeleteAll(false);
    confirm(Confirm::deleteCopies);
    EXPECT_EQ(source.calls, (QStringList{QStringLiteral("deleteAll justInCase"), QStringLiteral("deleteAll replaced")}));
    // Answering once the question has gone calls nothing.
    model->answerConfirmation(Confirm::deleteCopies, 0);
    // A double click sends its second answer after the question has closed; that answer must not
    // delete anything more.
    EXPECT_EQ(source.calls.size(), 2);
}

// ----- what syncs, the synced database and the safety backup -----------------------

TEST_F(CloudSyncPaneModelTest, WhatSyncsRowsAndTheirRefresh)
{
    source.settings.backend = QString::fromLatin1(cloudKitWebBackendName); // the texts of iCloud
    // Swims have a count of 0 while meets have none at all. The page must tell the two apart.
    source.itemCounts = {{SyncDataset::teams, 3}, {SyncDataset::swimResults, 0}};
    source.pending = {{SyncDataset::meets, 1}};
    source.changedAt = {{SyncDataset::teams, QDateTime(QDate(2026, 3, 5), QTime(8, 0))},
                        {SyncDataset::meets, QDateTime(QDate(2026, 2, 1), QTime(8, 0))}};

    CloudSyncWhatSyncsCard card = model->whatSyncsCard();
    // The rows have a fixed order whatever the source knows about them; the ones used below are
    // teams at 0, meets at 1 and swim history at 2.
    ASSERT_EQ(card.rows.size(), 10);
    EXPECT_EQ(card.rows[2].dataset, SyncDataset::swimResults);
    EXPECT_EQ(card.rows[2].name, QStringLiteral("Swim history"));
    // Nothing has been counted before the page appears. A dash says so, where a 0 would claim that
    // the database is empty.
    for (const CloudSyncDatasetRow& row : card.rows)
        EXPECT_EQ(row.countText, QStringLiteral("\u2014"));
    EXPECT_EQ(model->staysCard().emptyText, std::optional<QString>(QStringLiteral("Nothing computer-only in this database yet.")));

    source.computerOnly = {QStringLiteral("2 meet option sets")};
    // Coming on screen has the setup checked again and starts the first count. That count finishes
    // later, hence the wait.
    model->appeared();
    EXPECT_EQ(source.calls, QStringList{QStringLiteral("recheckSetup")});
    ASSERT_TRUE(waitFor([this] { return model->summariesComputed(); }));
    card = model->whatSyncsCard();
    EXPECT_EQ(card.rows[0].countText, QStringLiteral("3"));
    // A count of zero is shown as a number. The meets, which the source gave no count for, keep
    // the dash.
    EXPECT_EQ(card.rows[2].countText, QStringLiteral("0"));
    EXPECT_EQ(card.rows[1].countText, QStringLiteral("\u2014"));
    // Without waiting changes the cell holds a single space, not an empty text.
    EXPECT_EQ(card.rows[0].pendingText, QStringLiteral(" "));
    EXPECT_TRUE(card.rows[0].pendingHelp.isEmpty());
    EXPECT_EQ(card.rows[1].pendingText, QStringLiteral("1"));
    EXPECT_EQ(card.rows[1].pendingHelp, QStringLiteral("1 waiting to upload"));
    EXPECT_EQ(card.rows[0].lastChangeText, syncTimestampText(source.changedAt[SyncDataset::teams], source.nowValue));
    // Both dates lie in 2026, yet the year is shown for the older one only. It depends on how far
    // the date is from the source's present time.
    EXPECT_FALSE(card.rows[0].lastChangeText.contains(QStringLiteral("2026")));
    EXPECT_TRUE(card.rows[1].lastChangeText.contains(QStringLiteral("2026")));
    EXPECT_EQ(card.rows[3].lastChangeText, QStringLiteral("\u2014"));
    EXPECT_TRUE(card.rows[0].countHelp.isEmpty()) << "athletes not counted: the number alone";

    // The teams row names athletes too, so it counts them.
    source.athleteCount = 710;
    // The edit is needed to set off a new count: the counts are kept from the last run, so
    // changing the source alone would not show.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add"), [](TeamDatabase& db) { db.name = QStringLiteral("Counted"); }));
    // Waits for the text to change. summariesComputed would not do, as it has been true since the
    // first count.
    ASSERT_TRUE(waitFor([this] { return model->whatSyncsCard().rows[0].countText != QStringLiteral("3"); }));
    card = model->whatSyncsCard();
    EXPECT_EQ(card.rows[0].countText, QStringLiteral("3 \u00b7 710"));
    // Two bare numbers in one cell need an explanation, so the help spells out both. With a single
    // number it was empty above.
    EXPECT_EQ(card.rows[0].countHelp, QStringLiteral("3 teams with 710 athletes"));
    EXPECT_EQ(card.rows[2].countText, QStringLiteral("0"));
    const CloudSyncStaysCard stays = model->staysCard();
    EXPECT_EQ(stays.title, QStringLiteral("Stays on This Computer"));
    EXPECT_EQ(stays.subtitle, QStringLiteral("Computer-only data is kept as it is; iPhone changes never remove it."));
    EXPECT_FALSE(stays.emptyText.has_value());
    // The lines come from the source unchanged, and the text for the empty card gives way to them.
    EXPECT_EQ(stays.lines, source.computerOnly);
    EXPECT_FALSE(stays.footnote.isEmpty());
}

TEST_F(CloudSyncPaneModelTest, CountsFollowEditsOncePerTurnWhileOnScreen)
{
    model->appeared();
    // The run is registered as soon as the page appears, before the event loop turns.
    ASSERT_EQ(source.countRuns, 1);
    ASSERT_TRUE(waitFor([this] { return model->summariesComputed(); }));
    // A second page on the same source and store that never appears. It must neither count nor
    // pick up the first page's numbers.
    CloudSyncPaneModel other(source, store);
    QSignalSpy changes(model.get(), &CloudSyncPaneModel::changed);

    source.itemCounts = {{SyncDataset::teams, 1}};
    // Two edits with no turn of the event loop between them. They are to be gathered into one
    // count, because counting after each would repeat the work during a long series of edits.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add"), [](TeamDatabase& db) { db.name = QStringLiteral("One"); }));
    ASSERT_TRUE(store.mutate(QStringLiteral("Add"), [](TeamDatabase& db) { db.name = QStringLiteral("Two"); }));
    EXPECT_EQ(source.countRuns, 1); // not while the edits come
    // One turn is enough to start the recount, so the number of runs goes from 1 to 2. The result
    // follows later from the worker.
    QCoreApplication::processEvents();
    EXPECT_EQ(source.countRuns, 2);
    ASSERT_TRUE(waitFor([this] { return model->counts().count(SyncDataset::teams) > 0; }));
    EXPECT_EQ(model->counts().at(SyncDataset::teams), 1);
    // At least one signal: how many come for the edits and the result is left open.
    EXPECT_GE(changes.size(), 1);
    // The other page was never on screen: it still shows "—".
    EXPECT_FALSE(other.summariesComputed());
    EXPECT_EQ(other.whatSyncsCard().rows[0].countText, QStringLiteral("\u2014"));

    // Nothing is counted while the page is off screen.
    model->disappeared();
    // The page has gone off screen, so this edit starts no run even after a turn of the loop, and
    // the number stays at 2.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add"), [](TeamDatabase& db) { db.name = QStringLiteral("Three"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(source.countRuns, 2);
}

// The count runs off the interface thread, one at a time: edits made while
// it runs are counted once more after it, not once each.
TEST_F(CloudSyncPaneModelTest, CountsRunOnAWorkerAndEditsDuringOneAreCountedOnceAfter)
{
    // A semaphore without permits holds the count inside the worker until the test releases it,
    // which makes "while a count runs" a state the test controls. It is shared because the worker
    // uses it too.
    source.countGate = std::make_shared<QSemaphore>(0);
    source.itemCounts = {{SyncDataset::teams, 7}};
    model->appeared();
    ASSERT_EQ(source.countRuns, 1);
    // Each edit gets its own turn of the loop. They are therefore not gathered as edits of one
    // turn; what holds them back is the count still running.
    for (const char* name : {"One", "Two", "Three"}) {
        ASSERT_TRUE(store.mutate(QStringLiteral("Add"), [name](TeamDatabase& db) { db.name = QString::fromLatin1(name); }));
        QCoreApplication::processEvents();
    }
    // The interface thread went on while the count was held.
    EXPECT_FALSE(model->summariesComputed());
    EXPECT_EQ(source.countRuns, 1);

    // A different number from the 7 set at the start, so that the wait below ends on the new state
    // of the database and not on any count that happens to arrive.
    source.itemCounts = {{SyncDataset::teams, 9}};
    // More permits than the two expected runs take, so a run too many would not hang but be
    // noticed by the check at the end.
    source.countGate->release(10);
    ASSERT_TRUE(waitFor([this] { return model->counts().count(SyncDataset::teams) && model->counts().at(SyncDataset::teams) == 9; }));
    // Gives a third run the time to start, if the edits had queued more than one.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The first count and one more for all three edits together.
    EXPECT_EQ(source.countRuns, 2);
}

TEST_F(CloudSyncPaneModelTest, TwoPagesKeepTheirOwnQuestions)
{
    CloudSyncPaneModel other(source, store);
    // Sync must be on, or moving the switch off would ask nothing.
    on();
    model->setSwitch(false);
    EXPECT_TRUE(model->confirmation().has_value());
    EXPECT_FALSE(other.confirmation().has_value());
    // The second page raises a different question while the first is still open. The open question
    // belongs to the model and not to the shared source, so neither replaces the other.
    other.requestDeleteAll(true);
    EXPECT_EQ(model->confirmation()->kind, Confirm::turnOff);
    EXPECT_EQ(other.confirmation()->kind, Confirm::deleteCopies);
}

TEST_F(CloudSyncPaneModelTest, SyncedDatabaseCard)
{
    // Off, never saved.
    CloudSyncDatabaseCard card = model->databaseCard();
    // With sync off and no file there is no path to name, so the card states the condition for
    // turning sync on.
    EXPECT_EQ(card.unboundText, std::optional<QString>(QStringLiteral(
                                    "When sync is turned on, the open database is the one that syncs. It must be "
                                    "saved to a file first.")));
    EXPECT_FALSE(card.boundPath.has_value());

    // Off, saved, a database still bound: the open one is named.
    const QString path = saveAs(QStringLiteral("Team.rurozu"));
    // A binding left over from earlier. While sync is off the card speaks about the open database
    // and mentions neither this path nor the backup.
    source.boundPath = QStringLiteral("/elsewhere/Old.rurozu");
    source.backupName = QStringLiteral("Before iCloud sync - Old.rurozu");
    card = model->databaseCard();
    EXPECT_EQ(card.unboundText, std::optional<QString>(QStringLiteral("When sync is turned on, this database (") +
                                                       path + QStringLiteral(") is the one that syncs.")));
    EXPECT_FALSE(card.boundPath.has_value());
    EXPECT_FALSE(card.safetyBackupText.has_value());

    // On, another saved database open.
    on(SyncStatus::paused(SyncPauseReason::otherDatabase));
    // Sync is on but another database is open: the synced file is named, with the ways to open it
    // or to sync this one instead. Showing the file is not offered, as that would show the open
    // one.
    card = model->databaseCard();
    EXPECT_EQ(card.boundPath, source.boundPath);
    EXPECT_FALSE(card.showFileShown);
    EXPECT_TRUE(card.openSyncedShown);
    EXPECT_TRUE(card.syncInsteadShown);
    EXPECT_FALSE(card.unboundText.has_value());
    EXPECT_TRUE(card.safetyBackupText->startsWith(
        QStringLiteral("Before iCloud sync - Old.rurozu was made when sync was turned on.")));

    // On, the bound database open.
    on();
    card = model->databaseCard();
    // The source is active again, so the open database is the one that syncs and the two ways of
    // switching go away.
    EXPECT_TRUE(card.showFileShown);
    EXPECT_EQ(card.showFile.text, QStringLiteral("Show in File Manager"));
    EXPECT_FALSE(card.openSyncedShown);
    EXPECT_FALSE(card.syncInsteadShown);
    EXPECT_TRUE(card.activeNote.has_value());
    model->showDatabaseFile();
    // The file selected is the one open in the store. source.boundPath still holds the other path
    // set above and is not used for this.
    EXPECT_EQ(shownFiles, QStringList{path});

    // On without a known backup: no backup line.
    source.backupName.reset();
    EXPECT_FALSE(model->databaseCard().safetyBackupText.has_value());
}

TEST_F(CloudSyncPaneModelTest, ShowSelectsOnlyABackupInTheBackupsFolder)
{
    on();
    // The file name and path describe the backup the source can find; backupName is the name that
    // was recorded. The model selects the file only when the two agree.
    source.backupFileName = QStringLiteral("Before iCloud sync - A.rurozu");
    source.backupFilePath = QStringLiteral("/backups/Before iCloud sync - A.rurozu");
    // A recorded name that is not the file's name, and that would lead out of the backups folder
    // if it were added to a path. Nothing is selected then, and the backups folder is opened
    // instead.
    source.backupName = QStringLiteral("../x");
    model->showSafetyBackup();
    EXPECT_TRUE(shownFiles.isEmpty());
    ASSERT_EQ(openedFolders.size(), 1);
    // Cleaned on both sides, so that a trailing or doubled slash makes no difference.
    EXPECT_EQ(QDir::cleanPath(openedFolders[0]), QDir::cleanPath(store.backupsFolder()));

    source.backupName = source.backupFileName;
    model->showSafetyBackup();
    EXPECT_EQ(shownFiles, QStringList{source.backupFilePath});
    // Still the one from the first call: a backup that is found is selected and its folder is not
    // opened as well.
    EXPECT_EQ(openedFolders.size(), 1);
}

TEST_F(CloudSyncPaneModelTest, CloudServiceCardLockedWhileOn)
{
    QStringList asked;
    model->setFolderChooser([&](const QString& start) -> std::optional<QString> {
        asked << start;
        return QStringLiteral("/shared/Quorvel");
    });
    CloudSyncServiceCard card = model->serviceCard();
    EXPECT_EQ(card.title, QStringLiteral("Cloud Service"));
    EXPECT_EQ(card.selectedBackend, QStringLiteral("folder"));
    ASSERT_EQ(card.options.size(), 2);
    EXPECT_EQ(card.options[0].text, QStringLiteral("A shared folder"));
    EXPECT_EQ(card.options[1].text, QStringLiteral("iCloud (CloudKit Web Services)"));
    EXPECT_TRUE(card.options[1].enabled);
    // The part for iCloud's own settings is absent while the folder is selected.
    EXPECT_FALSE(card.iCloud.has_value());
    EXPECT_FALSE(card.locked);
    EXPECT_FALSE(card.lockedText.has_value());
    EXPECT_EQ(card.folderText, QStringLiteral("No folder chosen"));

    // A service this build does not have is refused.
    model->setBackend(QStringLiteral("dropbox"));
    // The check is made in the model, so a name from outside the list of options cannot end up in
    // the settings.
    EXPECT_EQ(source.settings.backend, QStringLiteral("folder"));
    model->chooseFolder();
    // The choice goes into the source's settings, and the card reads it back from there.
    EXPECT_EQ(source.settings.folderPath, QStringLiteral("/shared/Quorvel"));
    EXPECT_EQ(model->serviceCard().folderText, QStringLiteral("/shared/Quorvel"));

    on();
    card = model->serviceCard();
    // The service cannot be changed under a running sync. The card is locked and says how to
    // unlock it.
    EXPECT_TRUE(card.locked);
    EXPECT_FALSE(card.chooseFolder.enabled);
    EXPECT_EQ(card.lockedText, std::optional<QString>(QStringLiteral("Turn sync off to change where it syncs.")));
    model->chooseFolder();
    // The model refuses before opening the dialog, not just by disabling the button: the number of
    // calls stays at the one made while sync was off.
    EXPECT_EQ(asked.size(), 1);

    QSignalSpy service(model.get(), &CloudSyncPaneModel::serviceCardRequested);
    model->openAccountSettings();
    // Asks the view to show this card, and works while the card is locked.
    EXPECT_EQ(service.size(), 1);
}

TEST_F(CloudSyncPaneModelTest, ChangesOfTheSourceAndTheFileReachThePage)
{
    QSignalSpy changes(model.get(), &CloudSyncPaneModel::changed);
    source.emitChanged();
    // One change of the source is passed on as exactly one signal.
    EXPECT_EQ(changes.size(), 1);
    saveAs(QStringLiteral("Team.rurozu"));
    // Saving gives the database a path, which several cards show, so the page has to be told. At
    // least one more signal is expected; a save may send several.
    EXPECT_GE(changes.size(), 2);
}

} // namespace cloud_sync_pane_model_test
