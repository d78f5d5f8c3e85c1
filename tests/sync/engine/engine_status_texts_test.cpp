// What the pane shows of the status: its line, explanation, symbol, the
// last-synced line and whether the user should look; and re-checking the
// setup.

#include "sync/engine/local_changes_support.h"

#include "platform/cloud/cloud_error.h"
#include "sync/engine/sync_display_texts.h"
#include "sync/engine/status/sync_error_texts.h"

namespace engine_status_texts_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;
using Kind = SyncStatus::Kind;

// Each test makes a LocalSync through the fixture, puts it in a known state, mostly with the
// ForTest setters, and compares the texts that reporting() builds from that state. The wording
// depends on the backend key in defaults, so the tests of iCloud wording set that key before they
// read a text. The two tests of recheckSetup() put account questions to the fixture's backend
// instead, and so have to pump the event loop before they compare.
class EngineStatusTextsTest : public LocalChangesTest {};

// The rows with the counts 0, 1 and 2 are there for the grammar: sending drops the number at 0,
// pending keeps it as "0 changes", and both take the singular at 1. A change to one of these texts
// has to keep all three forms right.
TEST_F(EngineStatusTextsTest, EveryStatusHasItsTextDetailAndSymbol)
{
    // The detail is optional because having no explanation is not the same as having an empty one:
    // a status such as receiving must give nullopt.
    struct Case {
        SyncStatus status;
        QString text;
        std::optional<QString> detail;
        QString symbol;
    };
    // The three paused rows spell this path out inside their texts, so the value and those texts
    // have to change together.
    const QString name = QStringLiteral("/data/Lions.rurozu");
    // A status can carry its own text, and the kind decides where it goes. For notSetUp and
    // problem it becomes the explanation, under a fixed line. For pending it replaces the line: "1
    // change waiting to upload; iCloud asked to wait until 9:05" stands where the count 1 would
    // have given "1 change waiting to upload", and the explanation changes to "They go by
    // themselves". The pause reason in that row leaves no trace in what is shown.
    const Case cases[] = {
        {SyncStatus::withCount(Kind::sending, 0), QStringLiteral("Sending\u2026"), std::nullopt,
         QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::withCount(Kind::sending, 1), QStringLiteral("Sending 1 change\u2026"), std::nullopt,
         QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::withCount(Kind::sending, 2), QStringLiteral("Sending 2 changes\u2026"), std::nullopt,
         QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::withCount(Kind::pending, 0), QStringLiteral("0 changes waiting to upload"),
         QStringLiteral("They go up as soon as iCloud can be reached."), QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::withCount(Kind::pending, 1), QStringLiteral("1 change waiting to upload"),
         QStringLiteral("They go up as soon as iCloud can be reached."), QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::withCount(Kind::pending, 7), QStringLiteral("7 changes waiting to upload"),
         QStringLiteral("They go up as soon as iCloud can be reached."), QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus{Kind::pending, 1, SyncPauseReason::notSaved, QStringLiteral("1 change waiting to upload; iCloud asked to wait until 9:05")},
         QStringLiteral("1 change waiting to upload; iCloud asked to wait until 9:05"),
         QStringLiteral("They go by themselves; nothing is lost meanwhile."), QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::paused(SyncPauseReason::notSaved), QStringLiteral("Paused"),
         QStringLiteral("The open database isn't saved to a file. Sync runs only while the database that syncs "
                        "(/data/Lions.rurozu) is open."),
         QStringLiteral("pause.circle")},
        {SyncStatus::paused(SyncPauseReason::otherDatabase), QStringLiteral("Paused"),
         QStringLiteral("Another database is open. Sync runs only while the database that syncs (/data/Lions.rurozu) "
                        "is open; its changes wait in iCloud meanwhile."),
         QStringLiteral("pause.circle")},
        {SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase), QStringLiteral("Paused"),
         QStringLiteral("This is a copy of the database that syncs (/data/Lions.rurozu), not the file itself. Open "
                        "that file to sync, or choose Sync This Database to make this copy the one that syncs."),
         QStringLiteral("pause.circle")},
        {SyncStatus::withText(Kind::notSetUp, QStringLiteral("why")), QStringLiteral("Not set up for iCloud"),
         QStringLiteral("why"), QStringLiteral("exclamationmark.icloud")},
        {SyncStatus::withText(Kind::problem, QStringLiteral("what")), QStringLiteral("Needs attention"),
         QStringLiteral("what"), QStringLiteral("exclamationmark.icloud")},
        {SyncStatus::of(Kind::off), QStringLiteral("Off"), QStringLiteral("Your data stays on this computer only."),
         QStringLiteral("icloud.slash")},
        {SyncStatus::of(Kind::turningOn), QStringLiteral("Turning on\u2026"),
         QStringLiteral("Making a backup, then joining iCloud."), QStringLiteral("icloud.and.arrow.up")},
        {SyncStatus::of(Kind::starting), QStringLiteral("Joining iCloud\u2026"),
         QStringLiteral("Getting what's already in iCloud."), QStringLiteral("icloud.and.arrow.down")},
        {SyncStatus::of(Kind::receiving), QStringLiteral("Receiving\u2026"), std::nullopt,
         QStringLiteral("icloud.and.arrow.down")},
        {SyncStatus::of(Kind::upToDate), QStringLiteral("Up to date"), std::nullopt, QStringLiteral("checkmark.icloud")},
        {SyncStatus::of(Kind::offline), QStringLiteral("Offline"),
         QStringLiteral("This computer can't reach iCloud right now (no internet connection). Changes made here wait "
                        "on this computer and go up as soon as it's back online."),
         QStringLiteral("icloud.slash")},
        {SyncStatus::of(Kind::noAccount), QStringLiteral("Not signed in to iCloud"),
         QStringLiteral("Choose Sign In\u2026 under Cloud Service below and sign in with the same Apple Account as "
                        "your iPhone. Nothing on this computer changes meanwhile."),
         QStringLiteral("person.crop.circle.badge.exclamationmark")},
    };
    // The texts of iCloud; the folder's follow.
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("cloudkit"));
    LocalSync& s = makeLocal();
    // The path is planted directly, with no database saved there, since the paused texts only
    // quote it.
    s.setSyncedPathForTest(name);
    for (const Case& c : cases) {
        // The rows are traced by their expected line. The three paused rows share the line
        // "Paused", so there the explanation in the failure output tells which one it was.
        SCOPED_TRACE(c.text.toStdString());
        // No last-synced time is set in this test. With one, the line for up to date would go on
        // after "Up to date" and sending would gain an explanation, so these rows hold only while
        // the time is missing.
        s.setStatusForTest(c.status);
        EXPECT_EQ(s.reporting().statusText(), c.text);
        EXPECT_EQ(s.reporting().statusDetail(), c.detail);
        EXPECT_EQ(s.reporting().statusSymbolName(), c.symbol);
    }
}

// Through the sync folder no status speaks of iCloud, an account or the
// internet.
TEST_F(EngineStatusTextsTest, ThroughTheFolderTheTextsNameTheFolder)
{
    // These statuses name iCloud in their other wording, in the line, in the explanation or in
    // both. For starting both texts change, for notSetUp only the line, and for offline only the
    // explanation. The line for pending is the same through either backend.
    const std::pair<SyncStatus, std::pair<QString, std::optional<QString>>> cases[] = {
        {SyncStatus::withCount(Kind::pending, 2),
         {QStringLiteral("2 changes waiting to upload"),
          QStringLiteral("They go to the sync folder as soon as it can be written.")}},
        {SyncStatus::paused(SyncPauseReason::otherDatabase),
         {QStringLiteral("Paused"),
          QStringLiteral("Another database is open. Sync runs only while the database that syncs (/data/Lions.rurozu) "
                         "is open; its changes wait in the sync folder meanwhile.")}},
        {SyncStatus::withText(Kind::notSetUp, QStringLiteral("why")),
         {QStringLiteral("Not set up for the sync folder"), QStringLiteral("why")}},
        {SyncStatus::of(Kind::turningOn),
         {QStringLiteral("Turning on\u2026"), QStringLiteral("Making a backup, then joining the sync folder.")}},
        {SyncStatus::of(Kind::starting),
         {QStringLiteral("Joining the sync folder\u2026"), QStringLiteral("Getting what's already in the sync folder.")}},
        {SyncStatus::of(Kind::offline),
         {QStringLiteral("Offline"),
          QStringLiteral("This computer can't use the sync folder right now. Changes made here wait on this computer "
                         "and go across as soon as the folder is back.")}},
    };
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("folder"));
    LocalSync& s = makeLocal();
    s.setSyncedPathForTest(QStringLiteral("/data/Lions.rurozu"));
    for (const auto& [status, texts] : cases) {
        SCOPED_TRACE(texts.first.toStdString());
        s.setStatusForTest(status);
        EXPECT_EQ(s.reporting().statusText(), texts.first);
        EXPECT_EQ(s.reporting().statusDetail(), texts.second);
        // The search also covers the table above: an expected text that named iCloud by mistake
        // would pass the exact comparison and fail here. A missing explanation is searched as an
        // empty text, which holds neither word.
        for (const QString& text : {s.reporting().statusText(), s.reporting().statusDetail().value_or(QString())}) {
            EXPECT_FALSE(text.contains(QStringLiteral("iCloud"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("internet"))) << text.toStdString();
        }
    }
}

// The time shows up in one place at once. An up-to-date status takes it into the line, while a
// sending status keeps its own line and has the time as its explanation.
TEST_F(EngineStatusTextsTest, TheLastSyncTimeJoinsTheLineAndTheDetail)
{
    LocalSync& s = makeLocal();
    // Both times come from the scheduler's clock, and the expected wording is made by
    // syncTimestampText from the same pair. The test therefore holds whatever words that function
    // has for a minute ago.
    const QDateTime synced = scheduler.currentDateTime().addSecs(-60);
    const QString when = syncTimestampText(synced, scheduler.currentDateTime());
    s.setLastSyncedForTest(synced);
    EXPECT_EQ(s.reporting().lastSyncedText(), std::optional<QString>(QStringLiteral("Last synced ") + when));
    s.setStatusForTest(SyncStatus::of(Kind::upToDate));
    EXPECT_EQ(s.reporting().statusText(), QStringLiteral("Up to date \u2014 last synced ") + when);
    // Said once: the line already carries the time, so no detail repeats it.
    EXPECT_EQ(s.reporting().statusDetail(), std::nullopt);
    // Sending has no explanation of its own, which leaves the place free for the last-synced line.
    s.setStatusForTest(SyncStatus::withCount(Kind::sending, 3));
    EXPECT_EQ(s.reporting().statusDetail(), s.reporting().lastSyncedText());
    // Clearing the time takes the whole text away: the result is nullopt, not "Last synced " with
    // nothing behind it.
    s.setLastSyncedForTest(std::nullopt);
    EXPECT_EQ(s.reporting().lastSyncedText(), std::nullopt);
}

// With no path to quote, the words "the synced database" fill the brackets, so the sentence stays
// whole. The backend key is left as the fixture has it, which is why the text ends with the sync
// folder and not with iCloud.
TEST_F(EngineStatusTextsTest, APausedDetailWithNothingBoundNamesTheSyncedDatabase)
{
    LocalSync& s = makeLocal();
    s.setSyncedPathForTest(std::nullopt);
    s.setStatusForTest(SyncStatus::paused(SyncPauseReason::otherDatabase));
    EXPECT_EQ(s.reporting().statusDetail(),
              std::optional<QString>(QStringLiteral("Another database is open. Sync runs only while the database that "
                                                    "syncs (the synced database) is open; its changes wait in the "
                                                    "sync folder meanwhile.")));
}

// Three things can ask for attention: the kind of status, a held deletion and an unlinked dataset,
// and one is enough. Up to date is the neutral status here: alone it gives false, with either of
// the other two it gives true. Changes that merely wait to go up do not count.
TEST_F(EngineStatusTextsTest, AttentionIsForProblemsHeldDeletionsAndUnlinkedDataOnly)
{
    LocalSync& s = makeLocal();
    // One held deletion of a single key serves the rows that need one, because the question is
    // whether something is held, not how much.
    const HeldDeletion held{QUuid::createUuid(), SyncDataset::teams, {QStringLiteral("k")}, {}, HeldDeletionReason::many};
    struct Case {
        SyncStatus status;
        bool held;
        bool unlinked;
        bool attention;
    };
    const Case cases[] = {
        {SyncStatus::paused(SyncPauseReason::notSaved), false, false, true},
        {SyncStatus::withText(Kind::notSetUp, QStringLiteral("x")), false, false, true},
        {SyncStatus::withText(Kind::problem, QStringLiteral("x")), false, false, true},
        {SyncStatus::of(Kind::offline), false, false, true},
        {SyncStatus::of(Kind::noAccount), false, false, true},
        {SyncStatus::of(Kind::upToDate), false, false, false},
        {SyncStatus::of(Kind::upToDate), true, false, true},
        {SyncStatus::of(Kind::upToDate), false, true, true},
        {SyncStatus::withCount(Kind::pending, 2), false, false, false},
        {SyncStatus::of(Kind::off), false, false, false},
    };
    // A notice waiting does not by itself ask for attention.
    s.setNoticeForTest(SyncNotice{});
    for (const Case& c : cases) {
        s.setStatusForTest(c.status);
        // The held deletion and the unlinked list are set on every turn, also to nothing, because
        // all rows share one sync object. Left alone, the held deletion of the seventh row would
        // still be there in the eighth and would hide a missing check for unlinked data, and the
        // last two rows would wrongly give true.
        s.setHeldDeletionForTest(c.held ? OptionalHeldDeletion(held) : std::nullopt);
        s.setUnlinked(c.unlinked ? SyncDatasetList{SyncDataset::teams} : SyncDatasetList{});
        EXPECT_EQ(s.reporting().needsAttention(), c.attention) << int(c.status.kind) << c.held << c.unlinked;
    }
}

// The setup is looked at first, and the account is asked for only when that finds no problem. The
// backend's call count shows it: 0 after the check without a folder, 1 after the check with one.
TEST_F(EngineStatusTextsTest, RecheckingWithASetupProblemNeverAsksForTheAccount)
{
    defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), QString());
    LocalSync& s = makeLocal();
    s.switching().recheckSetup();
    // This gives a wrongly asked question the time to reach the backend. Without the pause the
    // count of 0 below could hold just because nothing had run yet.
    pump(50);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(s.setupProblem(),
              std::optional<QString>(QStringLiteral("No folder is chosen for syncing. Choose one in the sync settings.")));
    EXPECT_EQ(s.accountDescription(), QStringLiteral("The sync folder can't be used"));
    EXPECT_EQ(backend->calls(FaultyCloudDatabase::Operation::accountStatus), 0);

    // Set up again: the account line follows the account, once the answer
    // comes back from the backend's thread.
    defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloudFolder);
    // The old line is kept to wait against: the loop pumps until the description is no longer "The
    // sync folder can't be used".
    const QString notSetUp = s.accountDescription();
    s.switching().recheckSetup();
    ASSERT_TRUE(pumpUntil([&s, &notSetUp] { return s.accountDescription() != notSetUp; }));
    EXPECT_EQ(s.setupProblem(), std::nullopt);
    // A count of 2 would mean that the check without a folder had asked after all, only late.
    EXPECT_EQ(backend->calls(FaultyCloudDatabase::Operation::accountStatus), 1);
    EXPECT_EQ(s.accountDescription(), QStringLiteral("Signed in"));
}

// A failed question may change accountDescription() and nothing else. The status and the notice
// are compared with how they were before it was asked.
TEST_F(EngineStatusTextsTest, AnAccountQuestionThatFailsOnlyChangesTheAccountLine)
{
    LocalSync& s = makeLocal();
    s.switching().recheckSetup();
    // The first answer is in before the failing question is asked: one
    // coming back late would overwrite the line the test looks at.
    ASSERT_TRUE(pumpUntil([&s] { return s.accountDescription() == QStringLiteral("Signed in"); }));
    ASSERT_NE(backend, nullptr);
    const CloudError error(CloudErrorCode::networkFailure, QStringLiteral("Down."));
    backend->failNext(FaultyCloudDatabase::Operation::accountStatus, error);
    // The status is kept as a whole and compared later, so the test does not depend on which
    // status a sync that was not turned on shows.
    const SyncStatus status = s.status();
    s.switching().recheckSetup();
    // The wait is for any change, not for the expected words. A wrong wording then fails in the
    // comparison below, with both texts shown, instead of as a wait that ran out.
    ASSERT_TRUE(pumpUntil([&s] { return s.accountDescription() != QStringLiteral("Signed in"); }));
    // The last checks are about things that must not happen, so a late notice or change of status
    // gets some time to appear first.
    pump(50);
    // Through the folder a network failure is the folder, not the internet.
    EXPECT_EQ(s.accountDescription(), QStringLiteral("Couldn't check (") + accountErrorText(error, QString(), true) + ")");
    EXPECT_FALSE(s.accountDescription().contains(QStringLiteral("internet"))) << s.accountDescription().toStdString();
    EXPECT_EQ(s.status(), status);
    EXPECT_FALSE(s.notice().has_value());
}

// The notices and problem texts the engine makes name the backend in use:
// through the shared folder nothing says iCloud, the internet or an iPhone;
// through iCloud the texts are as they always were.
TEST_F(EngineStatusTextsTest, NoticesAndProblemTextsNameTheBackendInUse)
{
    // The backend is the value written to defaults; the other members are what the makers of texts
    // must give for it: reporting() for the service and the place, the notice about unreadable
    // records, accountErrorText for the network and syncErrorText for the item that is too large.
    struct Case {
        const char* backend;
        QString service;
        QString place;
        QString unlinked;
        QString network;
        QString tooLarge;
    };
    const Case cases[] = {
        {"folder", QStringLiteral("Folder Sync"), QStringLiteral("the sync folder"),
         QStringLiteral("This computer's record of which of its items are which of the sync folder's couldn't be read, "
                        "so teams and anything else affected are neither sent, received nor deleted until you decide in "
                        "Folder Sync. Nothing has been removed."),
         QStringLiteral("This computer can't use the sync folder right now. Check that it's there and can be written, "
                        "then try again."),
         QStringLiteral("The sync folder refused an item that is too large while uploading a change.")},
        {"cloudkit", QStringLiteral("iCloud Sync"), QStringLiteral("iCloud"),
         QStringLiteral("This computer's record of which of its items are which of iCloud's couldn't be read, so "
                        "teams and anything else affected are neither sent, received nor deleted until you decide in "
                        "iCloud Sync. Nothing has been removed."),
         QStringLiteral("This computer isn't connected to the internet. Connect, then try again."),
         QStringLiteral("iCloud refused an item that is too large while uploading a change.")},
    };
    // One joined sync object serves both rows while the backend key changes underneath it. The
    // names must therefore follow the setting at the time they are asked for, not the one in force
    // when the object was made.
    LocalSync& s = joinedLocal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backend);
        defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QString::fromLatin1(c.backend));
        // The flag is worked out from the row and then compared with syncsThroughFolder(). That
        // check ends the test on a mismatch, because the error texts below are asked for with this
        // flag.
        const bool folder = QLatin1String(c.backend) == QLatin1String("folder");
        ASSERT_EQ(s.reporting().syncsThroughFolder(), folder);
        EXPECT_EQ(s.reporting().serviceName(), c.service);
        EXPECT_EQ(s.reporting().placeName(), c.place);

        // Both rows start with nothing unlinked, so the report in the second is as fresh as in the
        // first and its notice has to carry the other backend's words.
        s.setUnlinked({});
        s.reportUnreadableIDMap(SyncDataset::teams);
        ASSERT_TRUE(s.notice().has_value());
        EXPECT_EQ(s.notice()->message, c.unlinked);

        // A folder that cannot be written fails as a network failure would.
        const QString network =
            accountErrorText(CloudError(CloudErrorCode::networkFailure, QStringLiteral("d")), QString(), folder);
        EXPECT_EQ(network, c.network);
        // The activity passed in completes the sentence: "uploading a change" ends up behind
        // "while". The last argument chooses who refused, the sync folder or iCloud. The error's
        // own message, "d", is quoted in neither text.
        const std::optional<QString> tooLarge = syncErrorText(
            CloudError(CloudErrorCode::limitExceeded, QStringLiteral("d")), QStringLiteral("uploading a change"),
            QString(), folder);
        EXPECT_EQ(tooLarge, c.tooLarge);

        // The iCloud row has to contain some of these words, so the search is made for the folder
        // row alone.
        if (folder) {
            // A missing text has already failed the comparison above; value_or just keeps the loop
            // from reading an empty optional.
            for (const QString& text : {s.notice()->message, network, tooLarge.value_or(QString())}) {
                for (const char* word : {"iCloud", "internet", "iPhone"})
                    EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
            }
        }
    }
}

} // namespace engine_status_texts_test
