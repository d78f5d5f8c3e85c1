// The status rules, notices, suspect datasets, errors and their texts,
// ledgers, the server-setup pause, held deletions and the engine's texts
// about itself.

#include "sync/engine/engine_test_support.h"

#include "platform/lzfse.h"
#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/sync_display_texts.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/status/sync_error_texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

namespace engine_status_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;
using Kind = SyncStatus::Kind;

// Fixture for the tests that need a whole sync object. Most start from joinedSync(), which hands
// over one whose engine is running; the others use makeSync(), where sync is still off. A test
// then changes state through setters or real calls and reads back the status, notices, problems,
// ledgers or held deletion that result. The plain TEST cases in between call free and static
// functions and need none of this.
class EngineStatusTest : public EngineTest {
protected:

    // The pending save of one CoachData record. The name decides how it is counted: a dataset, an
    // underscore, then a key, as in "teams_A".
    static PendingRecordZoneChange save(const QString& name)
    {
        return {PendingRecordZoneChange::Kind::save, {CloudZoneID{QStringLiteral("CoachData")}, name}};
    }
};

// Each row bends a healthy sync in one or more ways and names the single status that must win. The
// ranking shows in rows that set several conditions at once: offline together with a send problem
// must give offline.
TEST_F(EngineStatusTest, TheTwelveRules)
{
    ScriptedSync& s = joinedSync();
    ASSERT_TRUE(s.engine());
    EXPECT_EQ(s.status().kind, Kind::upToDate);

    struct Case {
        // Arrange makes only the departures from the healthy state that the loop restores before
        // every row.
        const char* name;
        std::function<void(ScriptedSync&)> arrange;
        SyncStatus expected;
    };
    // "Turning on" and "off" both have the enabled flag down, and only the working flag tells them
    // apart. In the last two rows a fetch outranks a send running beside it, and a send alone
    // shows a count of 0 because no change is pending.
    const Case cases[] = {
        {"turning on", [](ScriptedSync& x) { x.setEnabledFlag(false); x.setWorking(true); }, SyncStatus::of(Kind::turningOn)},
        {"off", [](ScriptedSync& x) { x.setEnabledFlag(false); }, SyncStatus::of(Kind::off)},
        {"not set up", [](ScriptedSync& x) { x.setSetupProblem(QStringLiteral("why")); },
         SyncStatus::withText(Kind::notSetUp, QStringLiteral("why"))},
        // The bound database's ID, yet not running for it: a copy.
        {"paused", [](ScriptedSync& x) { x.setActive(false); },
         SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase)},
        {"no account beats offline", [](ScriptedSync& x) { x.setAccountMissing(true); x.setOffline(true); },
         SyncStatus::of(Kind::noAccount)},
        {"offline beats a send problem",
         [](ScriptedSync& x) { x.setOffline(true); x.setProblem(SyncProblemSource::send, QStringLiteral("s")); },
         SyncStatus::of(Kind::offline)},
        {"account first",
         [](ScriptedSync& x) {
             // The account problem is set between the other two, so neither keeping the first
             // problem nor keeping the latest would give "a".
             x.setProblem(SyncProblemSource::other, QStringLiteral("o"));
             x.setProblem(SyncProblemSource::account, QStringLiteral("a"));
             x.setProblem(SyncProblemSource::send, QStringLiteral("s"));
         },
         SyncStatus::withText(Kind::problem, QStringLiteral("a"))},
        {"send before fetch",
         [](ScriptedSync& x) {
             // Fetch is reported first, so "s" can't come from simply keeping the earliest
             // problem.
             x.setProblem(SyncProblemSource::fetch, QStringLiteral("f"));
             x.setProblem(SyncProblemSource::send, QStringLiteral("s"));
         },
         SyncStatus::withText(Kind::problem, QStringLiteral("s"))},
        {"other last", [](ScriptedSync& x) { x.setProblem(SyncProblemSource::other, QStringLiteral("o")); },
         SyncStatus::withText(Kind::problem, QStringLiteral("o"))},
        {"starting", [](ScriptedSync& x) { x.setFirstMergeDone(false); }, SyncStatus::of(Kind::starting)},
        {"fetch and send in flight", [](ScriptedSync& x) { x.setFetching(1); x.setSending(1); }, SyncStatus::of(Kind::receiving)},
        {"sending", [](ScriptedSync& x) { x.setSending(1); }, SyncStatus::withCount(Kind::sending, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sync object serves all the rows, so everything a row may touch is put back first.
        // Without this the enabled flag cleared by the first row would carry over and hide the
        // rules further down. A new row that touches other state needs its reset here too.
        s.setEnabledFlag(true);
        s.setWorking(false);
        s.setSetupProblem(std::nullopt);
        s.setActive(true);
        s.setAccountMissing(false);
        s.setOffline(false);
        s.clearProblems();
        s.setFirstMergeDone(true);
        s.setFetching(0);
        s.setSending(0);
        c.arrange(s);
        s.updateStatus();
        EXPECT_EQ(s.status(), c.expected);
    }
}

// Two counts come from the same pending list: the total in the status takes every record, while
// the map by dataset takes only names that split into a known dataset and a key.
TEST_F(EngineStatusTest, PendingChangesAreCountedByDataset)
{
    ScriptedSync& s = joinedSync();
    // A name without "_" counts in the total only.
    s.engine()->addPendingRecordZoneChanges({save(QStringLiteral("nounderscore"))});
    s.updateStatus();
    EXPECT_EQ(s.status(), SyncStatus::withCount(Kind::pending, 1));
    EXPECT_TRUE(s.pendingByDataset().empty());

    // The total becomes 1 + 5 = 6. Teams gets two and swimResults one, since the key "x_y" may
    // itself hold an underscore. "bogus_k" names no dataset and "meets_" has an empty key, so both
    // are missing from the map.
    s.engine()->addPendingRecordZoneChanges({save(QStringLiteral("teams_A")), save(QStringLiteral("teams_B")),
                                             save(QStringLiteral("swimResults_x_y")), save(QStringLiteral("bogus_k")),
                                             save(QStringLiteral("meets_"))});
    // A send in flight turns the kind from pending to sending; the number is still the total of
    // pending changes.
    s.setSending(1);
    s.updateStatus();
    EXPECT_EQ(s.status(), SyncStatus::withCount(Kind::sending, 6));
    EXPECT_EQ(s.pendingByDataset(), (SyncDatasetCounts{{SyncDataset::teams, 2}, {SyncDataset::swimResults, 1}}));
}

TEST_F(EngineStatusTest, NoticesAreRecordedOnceAndTheNewestTwelveKept)
{
    ScriptedSync& s = makeSync();
    SyncNotice first;
    first.title = QStringLiteral("One");
    s.reporting().setNotice(first);
    // Setting the same notice again adds no second entry to the history.
    s.reporting().setNotice(first);
    EXPECT_EQ(s.recentNotices().size(), 1);
    // Taking the notice off display leaves its entry in the history.
    s.reporting().setNotice(std::nullopt);
    EXPECT_EQ(s.recentNotices().size(), 1);

    // With "One" that makes 14 different notices for 12 places. The newest is at the front, so the
    // titles run from "12" down to "1", and "0" and "One" have dropped out.
    for (int i = 0; i < 13; ++i) {
        SyncNotice n;
        n.title = QString::number(i);
        s.reporting().setNotice(n);
    }
    ASSERT_EQ(s.recentNotices().size(), 12);
    EXPECT_EQ(s.recentNotices().front().title, QStringLiteral("12"));
    EXPECT_EQ(s.recentNotices().back().title, QStringLiteral("1"));

    SyncNotice quiet;
    quiet.title = QStringLiteral("quiet");
    // recordNotice() only adds to the history; the notice on display remains "12".
    s.recordNotice(quiet);
    EXPECT_EQ(s.recentNotices().front().title, QStringLiteral("quiet"));
    EXPECT_EQ(s.notice()->title, QStringLiteral("12"));
}

TEST_F(EngineStatusTest, TwoUnreadableIdentifierMapsGiveOneNotice)
{
    ScriptedSync& s = joinedSync();
    // Joining may have left notices of its own, so the test checks the growth and not an absolute
    // number.
    const int notices = int(s.recentNotices().size());
    s.reportUnreadableIDMap(SyncDataset::teams);
    // The second dataset joins the suspect set without a new notice. The text shown names teams,
    // the first one reported, and covers later ones with "anything else affected".
    s.reportUnreadableIDMap(SyncDataset::timeStandards);
    EXPECT_EQ(s.meta().suspect, (std::set<SyncDataset>{SyncDataset::teams, SyncDataset::timeStandards}));
    EXPECT_EQ(s.unlinkedDatasets(), (SyncDatasetList{SyncDataset::teams, SyncDataset::timeStandards}));
    EXPECT_EQ(s.unreadableDatasets(), (SyncDatasetList{SyncDataset::teams, SyncDataset::timeStandards}));
    EXPECT_EQ(int(s.recentNotices().size()), notices + 1);
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Sync Is Holding Back Some Data"));
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("This computer's record of which of its items are which of the sync folder's couldn't be "
                             "read, so teams and anything else affected are neither sent, received nor deleted until "
                             "you decide in Folder Sync. Nothing has been removed."));
    // Marked on disk at once while an engine runs.
    syncFilesQueue().waitUntilIdle();
    // State files are written on their own queue, so the folder is read only once that queue is
    // idle; an earlier read could find the file from before the mark.
    const LoadedSyncState onDisk = SyncStateFiles::readFolder(*s.boundFolder());
    EXPECT_EQ(onDisk.meta.suspect, s.meta().suspect);
}

// Without a running engine both ways of marking a dataset suspect do nothing: no mark, no list
// entry and no notice.
TEST_F(EngineStatusTest, WithSyncOffUnreadableMapsChangeNothing)
{
    ScriptedSync& s = makeSync();
    s.reportUnreadableIDMap(SyncDataset::teams);
    s.markSuspect(SyncDataset::meets);
    EXPECT_TRUE(s.meta().suspect.empty());
    EXPECT_TRUE(s.unlinkedDatasets().isEmpty());
    EXPECT_FALSE(s.notice().has_value());
}

// ----- errors --------------------------------------------------------------------------

TEST_F(EngineStatusTest, ErrorsBecomeProblemsFlagsAndTexts)
{
    ScriptedSync& s = joinedSync();
    const QString upload = QStringLiteral("uploading a change");

    // A full folder is only a problem under the caller's source; it raises none of the offline,
    // account or setup flags.
    s.handleSyncError(CloudError(CloudErrorCode::quotaExceeded, QStringLiteral("quota")), upload, SyncProblemSource::send);
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::send), folderServiceWords().storageFull);
    EXPECT_FALSE(s.isOffline());
    EXPECT_FALSE(s.accountMissing());
    EXPECT_FALSE(s.setupProblem().has_value());

    // Each source holds one text, so the newer error replaces the quota text under send.
    s.handleSyncError(CloudError(CloudErrorCode::limitExceeded, QStringLiteral("big")), upload, SyncProblemSource::send);
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::send),
              QStringLiteral("The sync folder refused an item that is too large while uploading a change."));

    // A network failure raises the offline flags and writes no problem text, so the earlier send
    // text must survive. The second pass shows that a repeated failure changes nothing more.
    const QString sendText = s.reporting().problems().at(SyncProblemSource::send);
    for (int i = 0; i < 2; ++i) {
        s.handleSyncError(CloudError(CloudErrorCode::networkFailure, QStringLiteral("net")), upload, SyncProblemSource::send);
        EXPECT_TRUE(s.cloudUnreachable());
        EXPECT_TRUE(s.isOffline());
        EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::send), sendText);
    }
    // The send problem is still there, but offline ranks above it. No updateStatus() call is
    // needed here, because handleSyncError() brings the status up to date itself.
    EXPECT_EQ(s.status().kind, Kind::offline);

    s.handleSyncError(CloudError(CloudErrorCode::missingEntitlement, QStringLiteral("ent")), QStringLiteral("syncing"),
                      SyncProblemSource::other);
    // Through the folder: no container or CloudKit error to name.
    const QString notSigned = folderServiceWords().notSetUpText(8, QString());
    // One text lands in two places, as the setup problem and as the problem under the caller's
    // source. The status takes it from the setup problem, which ranks higher.
    EXPECT_EQ(s.setupProblem(), OptionalText(notSigned));
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::other), notSigned);
    EXPECT_EQ(s.status(), SyncStatus::withText(Kind::notSetUp, notSigned));

    // Being signed out becomes the account flag alone; nothing is filed under fetch although the
    // caller passed that source.
    s.handleSyncError(CloudError(CloudErrorCode::notAuthenticated, QStringLiteral("who")), upload, SyncProblemSource::fetch);
    EXPECT_TRUE(s.accountMissing());
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::fetch));

    // Not a cloud error: no flag, the general text.
    s.handleSyncError(Error(QStringLiteral("t"), QStringLiteral("disk gone")), QStringLiteral("syncing"),
                      SyncProblemSource::fetch);
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::fetch), QStringLiteral("Something went wrong syncing: disk gone"));
}

TEST_F(EngineStatusTest, ProductionSchemaErrorsPauseSendsAndNothingElse)
{
    ScriptedSync& s = joinedSync();
    // The display is emptied first because a pause doesn't replace a notice that is already
    // showing.
    s.reporting().setNotice(std::nullopt);
    const int notices = int(s.recentNotices().size());
    // The caller says fetch, yet the text must end up under send, since sends are what the error
    // stops. The size check below proves that nothing was filed under fetch as well.
    s.handleSyncError(CloudError(CloudErrorCode::serverRejectedRequest, QStringLiteral("Cannot create record in PRODUCTION Schema")),
                      QStringLiteral("uploading a change"), SyncProblemSource::fetch);
    EXPECT_TRUE(s.sendsPausedForServerSetup());
    EXPECT_EQ(s.reporting().problems().size(), 1u);
    // Through the folder (the backend here), in the folder's words.
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::send), serverSetupText(true));
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, folderServiceWords().serverNotSetUpTitle);
    EXPECT_EQ(int(s.recentNotices().size()), notices + 1);

    // A second pause shows no second notice.
    s.reporting().setNotice(std::nullopt);
    // The display was emptied just before, so a repeated notice would be seen here.
    s.pauseSendsForServerSetup(true);
    EXPECT_FALSE(s.notice().has_value());

    // Without the phrase: the general text under the caller's source.
    s.handleSyncError(CloudError(CloudErrorCode::serverRejectedRequest, QStringLiteral("rejected")),
                      QStringLiteral("uploading a change"), SyncProblemSource::fetch);
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::fetch),
              QStringLiteral("Something went wrong uploading a change: rejected"));
}

TEST_F(EngineStatusTest, APauseWithoutPausingFillsTheTextOnlyAndKeepsAShowingNotice)
{
    ScriptedSync& s = joinedSync();
    s.reporting().setNotice(std::nullopt);
    // With false only the send problem is filled in: sends go on and no notice appears.
    s.pauseSendsForServerSetup(false);
    EXPECT_FALSE(s.sendsPausedForServerSetup());
    EXPECT_FALSE(s.notice().has_value());
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::send), serverSetupText(true));

    SyncNotice showing;
    showing.title = QStringLiteral("Showing");
    s.reporting().setNotice(showing);
    // Sends do pause this time, but the notice already on display keeps its place.
    s.pauseSendsForServerSetup(true);
    EXPECT_TRUE(s.sendsPausedForServerSetup());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Showing"));
}

TEST(SyncErrorTexts, TextsByCode)
{
    struct Case {
        // Raw numbers are cast to CloudErrorCode in the loop. An empty text means that
        // syncErrorText() has nothing to show for that code.
        int code;
        std::optional<QString> text;
    };
    const QString op = QStringLiteral("syncing");
    // The last row is the general form, built from the operation and the error's own message:
    // "Something went wrong ", "syncing", ": " and "d".
    const Case cases[] = {
        {3, std::nullopt}, {4, std::nullopt}, {6, std::nullopt}, {7, std::nullopt}, {9, std::nullopt},
        {20, std::nullopt}, {23, std::nullopt}, {34, std::nullopt},
        {10, QStringLiteral("iCloud sync isn't allowed for this app with this account.")},
        {32, QStringLiteral("iCloud sync isn't allowed for this app with this account.")},
        {18, QStringLiteral("Update Quorvel to keep syncing.")},
        {36, QStringLiteral("iCloud needs you to sign in again. Choose Sign In\u2026 under Cloud Service in iCloud Sync; "
                            "syncing resumes by itself.")},
        {24, notSignedForICloudText(24, QStringLiteral("iCloud.app.example"))},
        {11, QStringLiteral("Something went wrong syncing: d")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(syncErrorText(CloudError(CloudErrorCode(c.code), QStringLiteral("d")), op, QStringLiteral("iCloud.app.example")),
                  c.text);
    }
    // The code is optional; without one the text still names the container to enter.
    EXPECT_EQ(notSignedForICloudText(std::nullopt, QStringLiteral("iCloud.app.example")),
              QStringLiteral("This copy of Quorvel isn't set up for iCloud. Under Cloud Service in iCloud Sync, choose a "
                             "sync folder, or enter the CloudKit container iCloud.app.example and its API token. Your "
                             "data on this computer is unaffected."));
    EXPECT_EQ(accountErrorText(CloudError(CloudErrorCode::notAuthenticated, QStringLiteral("d")), QString()),
              QStringLiteral("This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud Service in iCloud Sync."));
    EXPECT_EQ(accountErrorText(CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("d")), QString()),
              QStringLiteral("This computer isn't connected to the internet. Connect, then try again."));
    // An error with no account wording of its own falls back to its own message.
    EXPECT_EQ(accountErrorText(CloudError(CloudErrorCode::zoneBusy, QStringLiteral("busy now")), QString()),
              QStringLiteral("busy now"));
    // The schema test wants both the code and the phrase.
    EXPECT_TRUE(isProductionSchemaError(CloudError(CloudErrorCode::constraintViolation, QStringLiteral("production schema"))));
    // The right phrase under a quota error isn't enough. The phrase is matched whatever its case:
    // "PRODUCTION Schema" in an earlier test counts just as the lower-case form does here.
    EXPECT_FALSE(isProductionSchemaError(CloudError(CloudErrorCode::quotaExceeded, QStringLiteral("production schema"))));
}

// The payload comes from the record's own bytes or from the file that its asset field points to.
// That file is opened at each call, so the same record gives different results as the file on disk
// changes.
TEST(SyncErrorTexts, ServerPayloadReadsBytesOrAnExistingAsset)
{
    QTemporaryDir dir;
    const CloudRecordID id{CloudZoneID{QStringLiteral("CoachData")}, QStringLiteral("teams_A")};
    CloudRecord inline_(id, QStringLiteral("CoachItem"));
    inline_.setField(QStringLiteral("payload"), QByteArray("abc"));
    EXPECT_EQ(serverPayload(inline_), QByteArray("abc"));

    const QString assetPath = dir.filePath(QStringLiteral("asset"));
    QFile file(assetPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("from the asset");
    // QFile buffers what is written, so the file is closed before serverPayload() opens it by
    // path.
    file.close();
    CloudRecord withAsset(id, QStringLiteral("CoachItem"));
    withAsset.setField(QStringLiteral("payloadAsset"), CloudAsset{assetPath});
    EXPECT_EQ(serverPayload(withAsset), QByteArray("from the asset"));
    // Held in room for its own size, not for the largest asset allowed.
    EXPECT_LT(serverPayload(withAsset)->capacity(), 1024);

    // Swapped for a link (to a file of the user's) after it was checked:
    // what was checked is what is read, and a link is never followed.
    const QString secret = dir.filePath(QStringLiteral("secret"));
    QFile secretFile(secret);
    ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("private");
    secretFile.close();
    // QFile::link() doesn't overwrite an existing name, so the asset has to go before the link can
    // take its path. The record itself stays as it was.
    QFile::remove(assetPath);
    ASSERT_TRUE(QFile::link(secret, assetPath));
    EXPECT_FALSE(serverPayload(withAsset).has_value());

    // This removes the link and not its target, so the path now leads nowhere and there is again
    // no payload. The last check covers a record with neither field.
    QFile::remove(assetPath);
    EXPECT_FALSE(serverPayload(withAsset).has_value());
    EXPECT_FALSE(serverPayload(CloudRecord(id, QStringLiteral("CoachItem"))).has_value());
}

// ----- ledgers -----------------------------------------------------------------------

TEST_F(EngineStatusTest, LedgersAreCommittedOnlyForTheCurrentEngine)
{
    ScriptedSync& s = joinedSync();
    // Asking for a ledger that was never committed gives an empty one and must not create an entry
    // in the map.
    const SyncLedger never = s.keeping().ledger(SyncDataset::facilities);
    EXPECT_EQ(never, SyncLedger());
    EXPECT_FALSE(s.ledgers().contains(SyncDataset::facilities));

    SyncLedger changed;
    changed.deleting[QStringLiteral("k")] = syncEpoch();
    // The serial identifies one run of the engine. Detaching and evaluating the database again
    // starts another run, and since that takes place asynchronously the test pumps until the
    // engine is there.
    const quint64 old = s.engineSerial();
    s.switching().detach();
    s.evaluateOpenDatabase();
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    ASSERT_NE(s.engineSerial(), old);
    const int saves = s.stateSaveRequests;
    // A copy, so that it still holds the old counters after the commits below.
    const auto generations = s.generations();
    // A commit carrying the old serial is refused as a whole: no ledger, no unsaved mark, no
    // counter step and no save request. Work begun under an earlier engine can't overwrite the
    // ledger of the current one.
    EXPECT_FALSE(s.commitLedger(changed, SyncDataset::facilities, old));
    EXPECT_FALSE(s.ledgers().contains(SyncDataset::facilities));
    EXPECT_FALSE(s.unsavedLedgers().contains(SyncDataset::facilities));
    EXPECT_EQ(s.generations(), generations);
    EXPECT_EQ(s.stateSaveRequests, saves);

    // The dataset's counter moves on by one (from 0 when it has none yet).
    const qint64 before = generations.count(SyncDataset::facilities) ? generations.at(SyncDataset::facilities) : 0;
    EXPECT_TRUE(s.commitLedger(changed, SyncDataset::facilities, s.engineSerial()));
    EXPECT_EQ(s.keeping().ledger(SyncDataset::facilities), changed);
    EXPECT_TRUE(s.unsavedLedgers().contains(SyncDataset::facilities));
    EXPECT_EQ(s.generations().at(SyncDataset::facilities), before + 1);
    EXPECT_EQ(s.stateSaveRequests, saves + 1);
}

TEST_F(EngineStatusTest, ForgettingAServerCopyKeepsTheRestOfTheEntry)
{
    ScriptedSync& s = joinedSync();
    SyncLedger ledger;
    SyncLedgerEntry entry;
    entry.compressedPayload = "c";
    entry.systemFields = QByteArray("sys");
    entry.serverModifiedAt = syncEpoch().addSecs(5);
    ledger.entries[QStringLiteral("k")] = entry;
    ASSERT_TRUE(s.commitLedger(ledger, SyncDataset::teams, s.engineSerial()));
    // An unknown key must neither fail nor create an entry.
    s.forgetSystemFields(SyncDataset::teams, QStringLiteral("missing"));
    EXPECT_EQ(s.keeping().ledger(SyncDataset::teams), ledger);
    // Only what is known about the server's copy goes, its system fields and modification time.
    // The compressed payload belongs to the same entry and stays.
    s.forgetSystemFields(SyncDataset::teams, QStringLiteral("k"));
    const SyncLedgerEntry after = s.keeping().ledger(SyncDataset::teams).entries.at(QStringLiteral("k"));
    EXPECT_FALSE(after.systemFields.has_value());
    EXPECT_FALSE(after.serverModifiedAt.has_value());
    EXPECT_EQ(after.compressedPayload, QByteArray("c"));
}

TEST_F(EngineStatusTest, ChangeStampsGoToMetaAndThePublishedMap)
{
    ScriptedSync& s = joinedSync();
    s.noteDatasetChanged(SyncDataset::meets);
    // The times can be compared exactly because the test's scheduler supplies the clock, which
    // doesn't move between the call and the check.
    EXPECT_EQ(s.meta().datasetChangedAt.at(SyncDataset::meets), scheduler.currentDateTime());
    EXPECT_EQ(s.datasetChangedAt().at(SyncDataset::meets), scheduler.currentDateTime());
    EXPECT_TRUE(s.metaUnsaved());
}

TEST_F(EngineStatusTest, FetchThenRediffMarksNothingWhenTheEngineChanged)
{
    ScriptedSync& s = joinedSync();
    const quint64 serial = s.engineSerial();
    // The delay keeps the fetch in flight long enough for the engine to be detached beneath it.
    backend->setDelay(500ms);
    // Shared between test and coroutine. It is passed as a parameter, like the other values,
    // because parameters are copied into the coroutine's frame, while captures would die with the
    // temporary lambda at the first suspension.
    auto done = std::make_shared<bool>(false);
    (void)spawn(nullptr, [](ScriptedSync* x, quint64 e, std::shared_ptr<bool> d) -> Task<void> {
        std::set<SyncDataset> datasets;
        datasets.insert(SyncDataset::teams);
        co_await x->fetchThenRediff(e, std::move(datasets));
        *d = true;
    }(&s, serial, done), scheduler);
    pump(20);
    // The order matters: pump so that the fetch starts, detach, then advance 2 s, well past the
    // 500 ms delay. The coroutine resumes holding a serial that is no longer current, and so marks
    // no dataset dirty and schedules no diff.
    s.switching().detach();
    scheduler.advance(2s);
    ASSERT_TRUE(pumpUntil([&done] { return *done; }));
    EXPECT_TRUE(s.dirty().empty());
    EXPECT_FALSE(s.diffScheduled());
}

// ----- held deletions -------------------------------------------------------------------

TEST_F(EngineStatusTest, HeldDeletionsStayOneAtATime)
{
    ScriptedSync& s = joinedSync();
    SyncLedgerEntries entries;
    // Ledger entries hold compressed payloads, so a title can be found only after unpacking one.
    auto entry = [](const QByteArray& payload) {
        SyncLedgerEntry e;
        e.compressedPayload = lzfseCompress(payload);
        return e;
    };
    // In UTF-16 U+1F600 begins with the unit D83D, which is below FF5E, so comparing QStrings unit
    // by unit would put the smile before the wave.
    entries[QStringLiteral("a")] = entry("\xEF\xBD\x9E wave");       // U+FF5E
    entries[QStringLiteral("b")] = entry("\xF0\x9F\x98\x80 smile"); // U+1F600
    entries[QStringLiteral("c")] = entry("Zed");
    entries[QStringLiteral("d")] = entry("unreadable");
    SyncLedgerEntry broken;
    broken.compressedPayload = "not lzfse";
    entries[QStringLiteral("e")] = broken;

    // "d" unpacks but yields no title, "e" doesn't unpack and "f" has no entry at all. All three
    // stay among the held keys, so there can be fewer titles than keys.
    const std::set<QString> keys{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                 QStringLiteral("e"), QStringLiteral("f")};
    s.publishHeldDeletion(keys, SyncDataset::teams, entries, HeldDeletionReason::many);
    ASSERT_TRUE(s.heldDeletion().has_value());
    // A copy, since a later publish may replace the held deletion.
    const HeldDeletion first = *s.heldDeletion();
    EXPECT_EQ(first.keys, keys);
    // Code-point order: U+FF5E before U+1F600, though UTF-16 sorts them the
    // other way round.
    EXPECT_EQ(first.titles, (QStringList{QStringLiteral("Zed"), QString::fromUtf8("\xEF\xBD\x9E wave"),
                                         QString::fromUtf8("\xF0\x9F\x98\x80 smile")}));

    // Another dataset waits its turn.
    s.publishHeldDeletion({QStringLiteral("m")}, SyncDataset::meets, {}, HeldDeletionReason::many);
    EXPECT_EQ(s.heldDeletion(), first);
    // The same hold again keeps its id.
    s.publishHeldDeletion(keys, SyncDataset::teams, entries, HeldDeletionReason::many);
    EXPECT_EQ(s.heldDeletion()->id, first.id);
    // Another reason replaces it.
    s.publishHeldDeletion(keys, SyncDataset::teams, entries, HeldDeletionReason::restore);
    // The reason is part of what makes two holds the same, so the same keys and dataset under
    // another reason get a new id.
    EXPECT_NE(s.heldDeletion()->id, first.id);
    EXPECT_EQ(s.heldDeletion()->reason, HeldDeletionReason::restore);
}

// ----- texts about this copy -------------------------------------------------------------

TEST(SyncEngineTexts, VersionWithUnknownPartsAsQuestionMarks)
{
    // The version is global to the process. It is put back before any check runs, so a failure
    // can't leave it changed for other tests.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    const QString unknown = MacCloudSync::appVersionText();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4"));
    const QString known = MacCloudSync::appVersionText();
    QCoreApplication::setApplicationVersion(saved);
    EXPECT_TRUE(unknown.startsWith(QStringLiteral("? (")));
    EXPECT_TRUE(unknown.endsWith(QStringLiteral(") Mac")));
    EXPECT_TRUE(known.startsWith(QStringLiteral("2.4 (")));
    // This build has no build number.
    EXPECT_EQ(known, QStringLiteral("2.4 (?) Mac"));
}

TEST(SyncEngineTexts, TimestampsTodayAndOnOtherDays)
{
    // A default-constructed QLocale takes the current default, which makes this the value to
    // restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // TZ is America/New_York in every test program.
    const QDateTime now(QDate(2024, 3, 6), QTime(15, 0), QTimeZone("America/New_York"));
    const QDateTime today(QDate(2024, 3, 6), QTime(9, 5), QTimeZone("America/New_York"));
    const QDateTime yesterday(QDate(2024, 3, 5), QTime(21, 40), QTimeZone("America/New_York"));
    // Both times go in as UTC on purpose. Yesterday's 21:40 in New York is 02:40 UTC on March 6,
    // the same UTC day as now, 20:00 UTC. Only a comparison of local days gives the date 3/5/2024.
    const QString todayText = syncTimestampText(today.toUTC(), now.toUTC());
    const QString yesterdayText = syncTimestampText(yesterday.toUTC(), now.toUTC());
    QLocale::setDefault(saved);
    // The expected time is formatted by Qt as well, because the kind of space before AM or PM
    // depends on its locale data. The final check pins the digits.
    const QString nineFive = QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime(9, 5), QLocale::ShortFormat);
    const QString nineForty = QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime(21, 40), QLocale::ShortFormat);
    EXPECT_EQ(todayText, nineFive);
    EXPECT_EQ(yesterdayText, QStringLiteral("3/5/2024 ") + nineForty);
    EXPECT_TRUE(nineFive.startsWith(QStringLiteral("9:05")));
}

TEST(SyncEngineTexts, SafetyBackupPathsAreBareNamesInTheFolder)
{
    QTemporaryDir dir;
    // The good name must exist as a file, since a missing one is refused further down. The
    // directory "sub" is there to show that existing isn't enough.
    QFile file(dir.filePath(QStringLiteral("Before iCloud sync - X.qvlbak")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    EXPECT_EQ(safetyBackupPath(dir.path(), QStringLiteral("Before iCloud sync - X.qvlbak")),
              OptionalText(dir.filePath(QStringLiteral("Before iCloud sync - X.qvlbak"))));
    // Refused in turn: the folder itself, its parent, a path that climbs out, an absolute path, a
    // directory, a name with no file and an empty name. The name is streamed out so that a failure
    // tells which one got through.
    for (const QString& bad : {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../etc/passwd"),
                               QStringLiteral("/etc/passwd"), QStringLiteral("sub"), QStringLiteral("missing.qvlbak"),
                               QString()})
        EXPECT_FALSE(safetyBackupPath(dir.path(), bad).has_value()) << bad.toStdString();
    EXPECT_FALSE(safetyBackupPath(dir.path(), std::nullopt).has_value());
}

} // namespace engine_status_test
