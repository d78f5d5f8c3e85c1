// The records the engine sends (the batch and the record of each pending
// save) and what it does with the results.

#include "sync/engine/arrival_test_support.h"

#include "sync/engine/coach_item_record.h"
#include "sync/state/sync_diagnostics.h"

#include <QFile>

namespace engine_sends_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

// Used as the item key in nearly all the tests. Combined with a dataset it gives the record name:
// teams with this key is "teams_K", the name the pack-failure test expects in its diagnostic line.
const QString K = QStringLiteral("K");

// Sets the kind alone, so each test fills in just the result lists it is about: saved records,
// failed saves, deleted IDs or failed deletes. The lists left empty stand for a run with no such
// results.
ZoneSyncEvent sentEvent()
{
    ZoneSyncEvent event;
    event.kind = ZoneSyncEvent::Kind::sentRecordZoneChanges;
    return event;
}

// Plays the engine's side of both directions: provide() asks for the record of one pending save,
// and handle() delivers the results of a send. Both go through runTask with the fixture's
// scheduler, so a test can check the ledger, the pending list and the status on the next line.
// Timed work such as the follow-up diff runs when a test advances the clock.
class EngineSendsTest : public ArrivalTest {
protected:
    // Passes the current engine serial, so the request counts as coming from the engine in use; a
    // request with another serial gets no record. An empty result means that the save must not go.
    std::optional<CloudRecord> provide(ArrivalSync& s, SyncDataset dataset, const QString& key)
    {
        return runTask(scheduler, s.recordToSend(coachID(dataset, key), s.engineSerial()));
    }
    // Takes the event by value, so a test can keep its copy, change one list and hand it in again.
    void handle(ArrivalSync& s, ZoneSyncEvent event) { runTask(scheduler, s.handleSentChanges(std::move(event))); }
    // Needs s to have an engine. Tests in which sync is turned off take the engine pointer
    // beforehand and ask that engine directly instead.
    bool pendingHas(ArrivalSync& s, const PendingRecordZoneChange& change)
    {
        return s.engine()->pendingRecordZoneChanges().contains(change);
    }
    // The QFile is closed when the function returns, so the bytes are on disk before the path is
    // used. Just the file's existence matters to the caller, which checks that it is removed after
    // the upload.
    QString writeFile(const QString& name)
    {
        const QString path = pathIn(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("asset");
        return path;
    }
};

// ----- the record provider and the batch ------------------------------------------------

TEST_F(EngineSendsTest, APendingSaveIsPackedWithWhatTheLedgerKnows)
{
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.items[K] = "now";
    // With the mark set, the adapter joins the item and the stored payload it was given, so
    // "now|stored" below proves that the ledger's payload reached the encoding step.
    teams.mergeMark = "|";
    CloudRecord saved = coachRecord(SyncDataset::teams, K, "stored", syncEpoch().addDays(30));
    SyncLedger ledger;
    ledger.entries[K] = ledgerEntry("stored");
    // The change tag travels inside the encoded system fields. The record built for sending must
    // carry it on, since the tag tells the folder which version the save was made on.
    ledger.entries[K].systemFields = saved.encodeSystemFields();
    const QDateTime edited = syncEpoch().addDays(40);
    // Day 40 is the edit, day 30 the server's date on the stored version. Two different dates show
    // that the record takes its modifiedAt from pendingSince and not from the ledger entry.
    ledger.pendingSince[K] = edited;
    s.setLedger(SyncDataset::teams, ledger);
    s.engine()->addPendingRecordZoneChanges({pendingSaveOf(SyncDataset::teams, K)});

    const auto record = provide(s, SyncDataset::teams, K);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->changeTag(), QStringLiteral("tag"));
    EXPECT_EQ(record->recordType(), QStringLiteral("CoachItem"));
    // Reads the record back through the same function that reads incoming ones, so the test covers
    // what another computer would get and not just the raw fields.
    const auto read = incomingRecord(*record, K);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->payload, QByteArray("now|stored"));
    EXPECT_EQ(read->modifiedAt, edited);
    EXPECT_EQ(std::get<QString>(*record->field(QStringLiteral("writtenBy"))), MacCloudSync::appVersionText());
    // The note holds what was packed, filed under the record name. handleSentChanges later builds
    // the ledger entry from it, so its payload and edit time must equal those in the record.
    const SentPayload sent = s.sentPayloads().at(syncRecordName(SyncDataset::teams, K));
    EXPECT_EQ(sent.payload, QByteArray("now|stored"));
    EXPECT_EQ(sent.modifiedAt, edited);
    // A payload this small goes in the record itself, so there is no file to clean up later.
    EXPECT_FALSE(sent.assetPath);
    // Packing a record does not take the save off the engine's list; of the outcomes tested here,
    // a refusal by the provider is what removes it.
    EXPECT_TRUE(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)));

    // No pending date, no ledger entry: a new record dated 1970.
    teams.items[QStringLiteral("new")] = "n";
    const auto fresh = provide(s, SyncDataset::teams, QStringLiteral("new"));
    ASSERT_TRUE(fresh);
    // Without a ledger entry there are no system fields to build on, so the tag stays empty and
    // the save goes as that of a new record.
    EXPECT_TRUE(fresh->changeTag().isEmpty());
    EXPECT_EQ(std::get<QDateTime>(*fresh->field(QStringLiteral("modifiedAt"))), syncEpoch());
}

// A version of the item that comes in while its payload is worked out (its
// ledger entry replaced, as an apply of a parked or awaited record does)
// leaves the record on what it was built on: the change tag, the stored
// payload and the edit time as they stood when the payload was asked for,
// so the save is refused as a conflict rather than written over what came.
// A record of the item parked meanwhile stops the save.
TEST_F(EngineSendsTest, ARecordGoesWithTheLedgerAsItStoodWhenItsPayloadWasAskedFor)
{
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.items[K] = "mine";
    teams.mergeMark = "|";
    const CloudRecord built = coachRecord(SyncDataset::teams, K, "stored", syncEpoch().addDays(30));
    SyncLedger ledger;
    ledger.entries[K] = ledgerEntry("stored");
    ledger.entries[K].systemFields = built.encodeSystemFields();
    const QDateTime edited = syncEpoch().addDays(40);
    ledger.pendingSince[K] = edited;
    s.setLedger(SyncDataset::teams, ledger);
    s.engine()->addPendingRecordZoneChanges({pendingSaveOf(SyncDataset::teams, K)});

    CloudRecord came = coachRecord(SyncDataset::teams, K, "theirs");
    // Gives the arriving version its own tag and dates, so a record built from the replaced ledger
    // would show "their-tag" and not "tag".
    came.setSystemFields(QStringLiteral("their-tag"), syncEpoch().addDays(50), syncEpoch().addDays(50));
    bool parkMeanwhile = false;
    // The hook runs in the middle of packing, after the provider has asked for the payload and
    // before the record is finished. It captures parkMeanwhile by reference, so the second half of
    // the test can change what it does.
    teams.whileEncoding = [&](const QString&) {
        SyncLedger now = s.keeping().ledger(SyncDataset::teams);
        now.entries[K] = ledgerEntry("theirs");
        now.entries[K].systemFields = came.encodeSystemFields();
        // Moves the edit time from day 40 to day 45. If the provider read the ledger again after
        // encoding, modifiedAt would come out as day 45.
        now.pendingSince[K] = edited.addDays(5);
        if (parkMeanwhile)
            now.parked[K] = parkedRecord(came);
        s.setLedger(SyncDataset::teams, now);
    };
    const auto record = provide(s, SyncDataset::teams, K);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->changeTag(), QStringLiteral("tag"));
    const auto read = incomingRecord(*record, K);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->payload, QByteArray("mine|stored"));
    EXPECT_EQ(read->modifiedAt, edited);

    // The first call's hook left "theirs" in the ledger, so the starting state has to be put back
    // before the second call.
    s.setLedger(SyncDataset::teams, ledger);
    parkMeanwhile = true;
    // Unlike the replaced entry, the parked record is looked for after the payload is ready: it
    // was not there when packing began, yet the save is refused and taken off the list.
    EXPECT_FALSE(provide(s, SyncDataset::teams, K));
    EXPECT_FALSE(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)));
}

// The provider may be asked for the same record more than once before a result comes. The later
// packing replaces the note and the file of the earlier one, so asset files do not pile up on
// disk.
TEST_F(EngineSendsTest, PackingARecordTwiceKeepsOneNoteAndOneFile)
{
    ArrivalSync& s = joined();
    // Two million bytes that hardly compress, so the payload is still too large for the record
    // field and has to go as a file.
    QByteArray large(2'000'000, Qt::Uninitialized);
    quint32 x = 1;
    for (char& c : large) {
        // The unsigned product wraps modulo 2^32, which is well defined, and the fixed seed gives
        // the same bytes in each run. The top byte is taken because the low bits of such a
        // sequence repeat quickly. First step: 1 * 1664525 + 1013904223 = 1015568748, and shifted
        // right by 24 that is 60.
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    adapter(SyncDataset::meets).items[K] = large;
    const auto first = provide(s, SyncDataset::meets, K);
    ASSERT_TRUE(first);
    const auto firstPath = s.sentPayloads().at(syncRecordName(SyncDataset::meets, K)).assetPath;
    ASSERT_TRUE(firstPath);
    // The payload is in the asset file, so the inline field must be absent and not hold a second
    // copy.
    EXPECT_FALSE(first->field(QStringLiteral("payload")));
    const auto second = provide(s, SyncDataset::meets, K);
    ASSERT_TRUE(second);
    // File work runs on its own queue. Without this wait the check that the first file is gone
    // could run before its removal.
    syncFilesQueue().waitUntilIdle();
    EXPECT_EQ(s.sentPayloads().size(), 1u);
    const auto secondPath = s.sentPayloads().at(syncRecordName(SyncDataset::meets, K)).assetPath;
    ASSERT_TRUE(secondPath);
    EXPECT_FALSE(QFileInfo::exists(*firstPath));
    EXPECT_TRUE(QFileInfo::exists(*secondPath));
    // The file lies in the Outgoing folder inside the current state folder, the same place that
    // the pack-failure test blocks.
    EXPECT_EQ(QFileInfo(*secondPath).absolutePath(),
              QDir(s.keeping().stateFiles().currentFolder()).filePath(QStringLiteral("Outgoing")));
}

// Each case sets up one reason to refuse a save and checks that the provider returns nothing and
// the save leaves the engine's list. Where the local change still has to be dealt with, the
// dataset must also be left dirty with a diff scheduled, or the change would be forgotten.
TEST_F(EngineSendsTest, SavesThatMustNotGoAreDropped)
{
    ArrivalSync& s = joined();
    // Gives each dataset an item, so a refusal comes from the arranged condition and not from a
    // missing item. The case about a missing item uses a key that is not filled in.
    for (SyncDataset dataset : allCases<SyncDataset>())
        adapter(dataset).items[K] = "item";
    struct Case {
        const char* name;
        SyncDataset dataset;
        QString key;
        std::function<void()> arrange;
        // True when the dropped save must be found again later: the dataset becomes dirty and a
        // diff is scheduled. False when dropping the save is all there is to do.
        bool dirtyWithDiff;
    };
    const Case cases[] = {
        {"iCloud wins the dataset", SyncDataset::teams, K, [&] { s.metaForTest().iCloudWins = {SyncDataset::teams}; }, true},
        {"the file could not be saved first", SyncDataset::meets, K,
         [&] {
             // Edited and quitting without saving: the file is not written.
             ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.teams.clear(); }));
             // The edit is to teams while the save is of meets, so an unwritten change elsewhere
             // in the store is enough to hold the save back. The loop takes the flag off again
             // before the next case.
             s.setQuittingWithoutSaving(true);
         },
         true},
        {"the item is gone", SyncDataset::facilities, QStringLiteral("missing"), [] {}, false},
        {"the key is parked",
         SyncDataset::swimResults, K,
         [&] {
             SyncLedger ledger;
             // A default ParkedRecord will do, because the presence of the key is what stops the
             // save.
             ledger.parked[K] = ParkedRecord{};
             s.setLedger(SyncDataset::swimResults, ledger);
         },
         false},
        {"default attendance codes not reset",
         SyncDataset::attendanceCodes, K,
         [&] {
             // "pristine" is the payload that the test adapters treat as the default codes. With
             // no deliberate reset on record, defaults are not sent, so a computer that has just
             // its defaults does not write them over the user's own codes.
             adapter(SyncDataset::attendanceCodes).items[K] = "pristine";
             s.setDeliberateResets({});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one sync object, so what an earlier case switched on is taken back
        // first. Clearing the dirty set matters as well: the check below must see what this case
        // alone has marked.
        s.metaForTest().iCloudWins.clear();
        s.setQuittingWithoutSaving(false);
        s.setDirty({});
        c.arrange();
        s.engine()->addPendingRecordZoneChanges({pendingSaveOf(c.dataset, c.key)});
        EXPECT_FALSE(provide(s, c.dataset, c.key));
        EXPECT_FALSE(pendingHas(s, pendingSaveOf(c.dataset, c.key)));
        EXPECT_EQ(s.dirty().contains(c.dataset), c.dirtyWithDiff);
        if (c.dirtyWithDiff) {
            // The diff follows 2 s later.
            EXPECT_TRUE(s.diffScheduled());
            // Earlier cases may already have run a diff, so the count is compared with its value
            // here. At 1900 ms the 2 s delay has not passed; 200 ms more makes 2100 ms, and
            // exactly one diff has run.
            const int runs = s.localDiffRuns;
            advance(1900ms);
            EXPECT_EQ(s.localDiffRuns, runs);
            advance(200ms);
            EXPECT_EQ(s.localDiffRuns, runs + 1);
        }
    }
    // Once reset by the user, the default codes go.
    s.setDeliberateResets({SyncDataset::attendanceCodes});
    // The item is still the "pristine" one that was refused in the last case; the reset mark is
    // the one thing that differs.
    EXPECT_TRUE(provide(s, SyncDataset::attendanceCodes, K));

    // A name that is no dataset's, and a stale engine's request.
    const CloudRecordID unusable{CloudZoneID{QStringLiteral("CoachData")}, QStringLiteral("nothing")};
    s.engine()->addPendingRecordZoneChanges({{PendingRecordZoneChange::Kind::save, unusable}});
    EXPECT_FALSE(runTask(scheduler, s.recordToSend(unusable, s.engineSerial())));
    // A name that yields no dataset can't be packed at any later time either, so its save has to
    // leave the list. The empty list also confirms that none of the cases above left a save
    // behind.
    EXPECT_TRUE(s.engine()->pendingRecordZoneChanges().isEmpty());
    // The teams item exists and nothing else stands against sending it here, so the serial is what
    // refuses it. This keeps a late request of a replaced engine from being answered with the
    // present state.
    EXPECT_FALSE(runTask(scheduler, s.recordToSend(coachID(SyncDataset::teams, K), s.engineSerial() + 99)));
}

// A payload that can't be written to its file must not stall the queue: the save is dropped, the
// reason goes into one line, and no note stays behind for a record that never went out.
TEST_F(EngineSendsTest, APackFailureIsOneDiagnosticLineAndDropsTheSave)
{
    ArrivalSync& s = joined();
    // Large and hard to compress, so packing needs the Outgoing folder. A small payload would go
    // inside the record and not meet the obstacle set up below.
    QByteArray large(800'000, Qt::Uninitialized);
    quint32 x = 3;
    for (char& c : large) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    adapter(SyncDataset::teams).items[K] = large;
    // A file where the folder must go.
    QFile blocker(QDir(s.keeping().stateFiles().currentFolder()).filePath(QStringLiteral("Outgoing")));
    // Opening for writing creates a plain file under the folder's name, so the folder can't be
    // created there. The file stays on disk after close().
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList lines;
    // Set up after the preparation, so the count of one line covers just the request and the
    // packing.
    CloudSyncDiagnosticCapture capture([&lines](const QString& line) { lines << line; });
    s.engine()->addPendingRecordZoneChanges({pendingSaveOf(SyncDataset::teams, K)});
    EXPECT_FALSE(provide(s, SyncDataset::teams, K));
    EXPECT_FALSE(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("CloudSync: could not pack teams_K: "))) << lines[0].toStdString();
    // The line must be longer than its prefix, which means that some reason follows it.
    EXPECT_GT(lines[0].size(), QStringLiteral("CloudSync: could not pack teams_K: ").size());
    EXPECT_TRUE(s.sentPayloads().empty());
}

// An empty result tells the engine that there is nothing to send now. The changes are passed in as
// an argument and not queued on the engine, so the batch follows from that list and the pause
// flag.
TEST_F(EngineSendsTest, NoBatchWhilePausedOrWithNothingPending)
{
    ArrivalSync& s = joined();
    adapter(SyncDataset::teams).items[K] = "x";
    const QList<PendingRecordZoneChange> one = {pendingSaveOf(SyncDataset::teams, K)};
    s.setSendsPaused(true);
    EXPECT_FALSE(runTask(scheduler, s.nextRecordZoneChangeBatch(one, *s.engine())));
    s.setSendsPaused(false);
    EXPECT_FALSE(runTask(scheduler, s.nextRecordZoneChangeBatch({}, *s.engine())));
    const auto batch = runTask(scheduler, s.nextRecordZoneChangeBatch(
                                              {pendingSaveOf(SyncDataset::teams, K), pendingDeleteOf(SyncDataset::meets, K)},
                                              *s.engine()));
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->recordsToSave.size(), 1);
    // A deletion needs no record from the provider: its ID goes straight into the batch, even
    // though the meets ledger was given no entry for it.
    EXPECT_EQ(batch->recordIDsToDelete, QList<CloudRecordID>{coachID(SyncDataset::meets, K)});
}

// ----- saved records ----------------------------------------------------------------------

TEST_F(EngineSendsTest, ASavedRecordBecomesTheLedgerEntry)
{
    ArrivalSync& s = joined();
    const QDateTime server = syncEpoch().addDays(2000);
    const QDateTime edited = syncEpoch().addDays(1990);
    const QString asset = writeFile(QStringLiteral("asset.lzfse"));
    // The noted payload differs from the one in the returned record on purpose: the entry for A
    // must be built from what this computer sent and not from the server's reply.
    s.setSentPayload(QStringLiteral("teams_A"), SentPayload{"sent A", edited, asset});
    SyncLedger ledger;
    // A deletion mark left from before must go once the save succeeds, since the item is in the
    // folder again.
    ledger.deleting[QStringLiteral("A")] = syncEpoch();
    s.setLedger(SyncDataset::teams, ledger);
    CloudRecord withNote = coachRecord(SyncDataset::teams, QStringLiteral("A"), "what the server says", server);
    CloudRecord withoutNote = coachRecord(SyncDataset::teams, QStringLiteral("B"), "read back", server);
    CloudRecord undated = coachRecord(SyncDataset::teams, QStringLiteral("C"), "undated");
    // Leaves C without a modification date, to show what the entry's date falls back to.
    undated.removeField(QStringLiteral("modifiedAt"));
    CloudRecord unreadable = coachRecord(SyncDataset::teams, QStringLiteral("D"), "newer");
    // Format 2 is newer than this code can read. Without a note to go by, D gets no ledger entry,
    // so nothing is recorded that could not be understood.
    unreadable.setField(QStringLiteral("format"), qint64(2));
    ZoneSyncEvent event = sentEvent();
    event.savedRecords = {withNote, withoutNote, undated, unreadable};
    const int times = s.syncTimeRecords;
    handle(s, event);
    // The uploaded asset file is removed on the files queue, so its absence can be checked only
    // once that queue is idle.
    syncFilesQueue().waitUntilIdle();

    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    const SyncLedgerEntry& a = after.entries.at(QStringLiteral("A"));
    EXPECT_EQ(a.compressedPayload, packSyncPayload("sent A"));
    // The hash is taken over the plain payload while the entry stores the packed one, so a
    // comparison by hash does not depend on how the payload was compressed.
    EXPECT_EQ(a.payloadHash, sha256Of("sent A"));
    EXPECT_EQ(a.modifiedAt, edited);
    // The two dates stay apart: day 1990 is the edit as noted, day 2000 the server's own date for
    // the saved record.
    EXPECT_EQ(a.serverModifiedAt, server);
    EXPECT_EQ(a.systemFields, withNote.encodeSystemFields());
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("A")));
    EXPECT_EQ(after.uploadedAt.at(QStringLiteral("A")), scheduler.currentDateTime());
    EXPECT_FALSE(QFileInfo::exists(asset));
    EXPECT_TRUE(s.sentPayloads().empty());

    const SyncLedgerEntry& b = after.entries.at(QStringLiteral("B"));
    EXPECT_EQ(b.payloadHash, sha256Of("read back"));
    // B has no note, so its date comes from the record's own modifiedAt field, which coachRecord
    // sets to day 100. C lacks that field as well and gets the scheduler's current time.
    EXPECT_EQ(b.modifiedAt, syncEpoch().addDays(100));
    EXPECT_EQ(after.entries.at(QStringLiteral("C")).modifiedAt, scheduler.currentDateTime());
    EXPECT_FALSE(after.entries.contains(QStringLiteral("D")));
    EXPECT_TRUE(s.datasetChangedAt().contains(SyncDataset::teams));
    // One sync time for the whole run, although four records were saved.
    EXPECT_EQ(s.syncTimeRecords, times + 1);
    EXPECT_TRUE(s.engine()->pendingRecordZoneChanges().isEmpty());
}

// While a save is on its way the user may edit the item again. The pending copy is compared with
// the payload that was sent: if it holds something new, its marks stay and the save is queued
// again; otherwise the upload has covered the change and the marks are cleared.
TEST_F(EngineSendsTest, AWaitingLocalVersionIsSentAgainUnlessItIsTheSame)
{
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    // Tells the adapter to treat these two payloads as the same item although their bytes differ,
    // so equality has to be judged by the adapter and not just by comparing bytes.
    teams.alike = {{"alike copy", "sent"}};
    struct Case {
        const char* name;
        std::optional<QByteArray> pendingCopy;
        // A copy that can't be decompressed counts as not waiting: it can't be compared or sent,
        // and keeping it would hold the item pending for good.
        bool waits;
    };
    const Case cases[] = {
        {"no pending copy", std::nullopt, false},
        {"an equal copy", packSyncPayload("sent"), false},
        {"a copy the adapter finds the same", packSyncPayload("alike copy"), false},
        {"a copy that does not decompress", QByteArray("garbage"), false},
        {"a newer copy", packSyncPayload("newer"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setDirty({});
        clearPending(s);
        SyncLedger ledger;
        ledger.pendingSince[K] = syncEpoch().addDays(5);
        if (c.pendingCopy)
            ledger.pendingCopies[K] = *c.pendingCopy;
        s.setLedger(SyncDataset::teams, ledger);
        // The note supplies the payload that the pending copy is held against.
        s.setSentPayload(syncRecordName(SyncDataset::teams, K), SentPayload{"sent", syncEpoch().addDays(5), {}});
        ZoneSyncEvent event = sentEvent();
        event.savedRecords = {coachRecord(SyncDataset::teams, K, "sent")};
        handle(s, event);
        const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
        EXPECT_EQ(after.pendingSince.contains(K), c.waits);
        EXPECT_EQ(after.pendingCopies.contains(K), c.waits);
        EXPECT_EQ(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)), c.waits);
        EXPECT_EQ(s.dirty().contains(SyncDataset::teams), c.waits);
        EXPECT_EQ(s.diffScheduled(), c.waits);
        if (c.waits) {
            // The diff after a send is due sooner than the one after a dropped save: at 400 ms it
            // has not run, at 600 ms it has run once.
            const int runs = s.localDiffRuns;
            advance(400ms);
            EXPECT_EQ(s.localDiffRuns, runs);
            advance(200ms);
            EXPECT_EQ(s.localDiffRuns, runs + 1);
        }
    }
}

// The reset mark lets default attendance codes through the provider, so it must last until those
// defaults have really been saved. A save of custom codes or of another dataset leaves it in
// place.
TEST_F(EngineSendsTest, OnlyTheDefaultAttendanceCodesSavedClearTheResetMark)
{
    ArrivalSync& s = joined();
    s.setDeliberateResets({SyncDataset::attendanceCodes, SyncDataset::teams});
    ZoneSyncEvent event = sentEvent();
    event.savedRecords = {coachRecord(SyncDataset::attendanceCodes, K, "custom"),
                          coachRecord(SyncDataset::teams, K, "pristine")};
    handle(s, event);
    EXPECT_EQ(s.deliberateResets(), (std::set<SyncDataset>{SyncDataset::teams, SyncDataset::attendanceCodes}));
    event.savedRecords = {coachRecord(SyncDataset::attendanceCodes, K, "pristine")};
    handle(s, event);
    EXPECT_EQ(s.deliberateResets(), std::set<SyncDataset>{SyncDataset::teams});
    // The remaining mark is also written to the stored settings by dataset name, so the settings
    // agree with the set in memory.
    EXPECT_EQ(defaults->value(QString::fromLatin1(MacCloudSync::deliberateResetsKey)).toStringList(),
              QStringList{QStringLiteral("teams")});
}

// ----- failed saves --------------------------------------------------------------------------

TEST_F(EngineSendsTest, FailedSavesByCode)
{
    ArrivalSync& s = joined();
    struct Case {
        CloudErrorCode code;
        // Whether the handler itself puts the save back. The pending list is cleared before each
        // case, so a save found there afterwards was added by the handler.
        bool requeued;
        bool networkTrouble;
        bool accountMissing;
        // True for unknownItem alone: the folder has no such record, so the stored system fields
        // are dropped and the next save does not build on a version that is gone.
        bool serverCopyForgotten;
    };
    const Case cases[] = {
        {CloudErrorCode::networkUnavailable, false, true, false, false},
        {CloudErrorCode::networkFailure, false, true, false, false},
        {CloudErrorCode::serviceUnavailable, false, false, false, false},
        {CloudErrorCode::requestRateLimited, false, false, false, false},
        {CloudErrorCode::notAuthenticated, false, false, true, false},
        {CloudErrorCode::operationCancelled, false, false, false, false},
        {CloudErrorCode::zoneBusy, false, false, false, false},
        {CloudErrorCode::serverResponseLost, false, false, false, false},
        {CloudErrorCode::accountTemporarilyUnavailable, false, false, false, false},
        {CloudErrorCode::unknownItem, true, false, false, true},
        {CloudErrorCode::batchRequestFailed, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        clearPending(s);
        s.setAccountMissing(false);
        s.setCloudUnreachable(false);
        s.refreshOffline();
        // Plants a message in order to show that these errors neither replace nor clear it. They
        // are handled through the queue and the offline and account flags, not as a problem for
        // the user to read.
        s.setProblem(MacCloudSync::ProblemSource::send, QStringLiteral("before"));
        SyncLedger ledger;
        ledger.entries[K] = ledgerEntry("x", syncEpoch().addDays(1));
        ledger.entries[K].systemFields = QByteArray("fields");
        ledger.pendingSince[K] = syncEpoch().addDays(2);
        s.setLedger(SyncDataset::teams, ledger);
        ZoneSyncEvent event = sentEvent();
        event.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "x"), CloudError(c.code, QStringLiteral("e"))}};
        const int times = s.syncTimeRecords;
        handle(s, event);
        EXPECT_EQ(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)), c.requeued);
        EXPECT_EQ(s.cloudUnreachable(), c.networkTrouble);
        EXPECT_EQ(s.isOffline(), c.networkTrouble);
        EXPECT_EQ(s.accountMissing(), c.accountMissing);
        EXPECT_EQ(s.reporting().problems().at(MacCloudSync::ProblemSource::send), QStringLiteral("before"));
        EXPECT_EQ(s.syncTimeRecords, times);
        const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
        // Just the system fields are dropped. The entry itself remains, and at() would fail the
        // test if it did not.
        EXPECT_EQ(!after.entries.at(K).systemFields, c.serverCopyForgotten);
        // Whatever the error, the local change is still unsent, so its mark must survive.
        EXPECT_TRUE(after.pendingSince.contains(K));
    }
}

// These errors will not go away by trying again at once, so the save is not queued again. The
// ledger must come out unchanged, or the unsent change would be lost.
TEST_F(EngineSendsTest, OtherFailuresAreReportedWithTheItemsTitleAndKeepThePendingMarks)
{
    ArrivalSync& s = joined();
    for (CloudErrorCode code : {CloudErrorCode::quotaExceeded, CloudErrorCode::limitExceeded}) {
        // The order matters: the run with a note comes first, so the second one also shows that
        // the failure used up the note. The title is taken from the note alone; the ledger's
        // pending copy holds "A Team" both times, yet the second message says "a change".
        for (bool withNote : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(code) << " " << withNote);
            clearPending(s);
            SyncLedger ledger;
            ledger.pendingSince[K] = syncEpoch().addDays(2);
            ledger.pendingCopies[K] = packSyncPayload("A Team");
            s.setLedger(SyncDataset::teams, ledger);
            if (withNote)
                s.setSentPayload(syncRecordName(SyncDataset::teams, K), SentPayload{"A Team", syncEpoch(), {}});
            ZoneSyncEvent event = sentEvent();
            event.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "x"), CloudError(code, QStringLiteral("e"))}};
            handle(s, event);
            EXPECT_TRUE(s.engine()->pendingRecordZoneChanges().isEmpty());
            EXPECT_EQ(s.keeping().ledger(SyncDataset::teams), ledger);
            if (code == CloudErrorCode::limitExceeded) {
                const QString operation = withNote ? QStringLiteral("uploading \u201cA Team\u201d")
                                                   : QStringLiteral("uploading a change");
                EXPECT_EQ(s.reporting().problems().at(MacCloudSync::ProblemSource::send),
                          QStringLiteral("The sync folder refused an item that is too large while ") + operation
                              + '.');
            } else {
                // A full folder concerns all items, so the text is the fixed wording without a
                // title.
                EXPECT_EQ(s.reporting().problems().at(MacCloudSync::ProblemSource::send),
                          folderServiceWords().storageFull);
            }
        }
    }
}

// A save or deletion the folder holds back for a long while (another
// computer numbered the record as far as the counters go) stays pending and
// the pane names the item until it is sent; a short wait (a file still on
// its way) is the backend's own line, not this one.
TEST_F(EngineSendsTest, AChangeHeldBackLongIsToldByTitleUntilSent)
{
    ArrivalSync& s = joined();
    const QString meetText =
        QStringLiteral("\u201cSpring Invitational\u201d waits to sync: another computer numbered it as far as the "
                       "sync folder's counters go; it is tried again every 15 minutes.");
    struct Case {
        const char* name;
        bool deletion;
        // The wait the folder asks for decides whether the item is named: 900 s is the 15 minutes
        // in the text, while 10 s and 30 s count as short.
        double retrySeconds;
        QString expected;
    };
    const Case cases[] = {
        {"save held back", false, 900, meetText},
        {"deletion held back", true, 900, meetText},
        {"save waiting for a file", false, 10, QString()},
        {"deletion waiting briefly", true, 30, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPending(s);
        SyncLedger ledger;
        // The title for a held-back deletion has to come from this entry, as a deletion has no
        // note of a sent payload.
        ledger.entries[K] = ledgerEntry("Spring Invitational");
        if (c.deletion)
            ledger.deleting[K] = syncEpoch().addDays(3);
        else
            ledger.pendingSince[K] = syncEpoch().addDays(3);
        s.setLedger(SyncDataset::meets, ledger);
        const PendingRecordZoneChange change =
            c.deletion ? pendingDeleteOf(SyncDataset::meets, K) : pendingSaveOf(SyncDataset::meets, K);
        // For zoneBusy the handler does not add the change to the list, as the test by error code
        // shows, so it has to be there beforehand for the check that it stays pending.
        s.engine()->addPendingRecordZoneChanges({change});
        CloudError busy(CloudErrorCode::zoneBusy, QStringLiteral("The change of \u201cmeets/K\u201d waits"));
        busy.setRetryAfter(c.retrySeconds);
        ZoneSyncEvent event = sentEvent();
        if (c.deletion) {
            event.failedRecordDeletes = {{coachID(SyncDataset::meets, K), busy}};
        } else {
            // The payload sent names the meet as the coach sees it now.
            s.setSentPayload(syncRecordName(SyncDataset::meets, K),
                             SentPayload{"Spring Invitational", syncEpoch(), {}});
            event.failedRecordSaves = {{coachRecord(SyncDataset::meets, K, "Spring Invitational"), busy}};
        }
        handle(s, event);
        EXPECT_TRUE(pendingHas(s, change));
        EXPECT_NE(s.status().kind, MacCloudSync::Status::Kind::upToDate);
        EXPECT_EQ(s.status().kind, MacCloudSync::Status::Kind::pending);
        EXPECT_EQ(s.status().text, c.expected);
        // With a short wait the status has no text of its own, and the pane falls back to the
        // plain count of waiting changes.
        EXPECT_EQ(s.reporting().statusText(), c.expected.isEmpty() ? QStringLiteral("1 change waiting to upload") : c.expected);
        EXPECT_EQ(s.keeping().ledger(SyncDataset::meets), ledger);

        // Sent at last: the line goes with it.
        clearPending(s);
        ZoneSyncEvent sent = sentEvent();
        if (c.deletion)
            sent.deletedRecordIDs = {coachID(SyncDataset::meets, K)};
        else
            sent.savedRecords = {coachRecord(SyncDataset::meets, K, "Spring Invitational")};
        handle(s, sent);
        EXPECT_TRUE(s.status().text.isEmpty()) << s.status().text.toStdString();
    }

    // Two items held back: the first named, the other counted; one sent
    // leaves the other's line.
    clearPending(s);
    SyncLedger two;
    for (const char* title : {"Autumn Dual", "Spring Invitational"}) {
        // The title serves as the key too. These saves have no notes and their records say "x", so
        // the names in the status must come from the ledger entries.
        two.entries[QString::fromLatin1(title)] = ledgerEntry(title);
        two.pendingSince[QString::fromLatin1(title)] = syncEpoch().addDays(3);
        s.engine()->addPendingRecordZoneChanges({pendingSaveOf(SyncDataset::meets, QString::fromLatin1(title))});
    }
    s.setLedger(SyncDataset::meets, two);
    CloudError busy(CloudErrorCode::zoneBusy, QStringLiteral("waits"));
    busy.setRetryAfter(900);
    ZoneSyncEvent event = sentEvent();
    event.failedRecordSaves = {{coachRecord(SyncDataset::meets, QStringLiteral("Autumn Dual"), "x"), busy},
                               {coachRecord(SyncDataset::meets, QStringLiteral("Spring Invitational"), "x"), busy}};
    handle(s, event);
    EXPECT_TRUE(s.status().text.startsWith(QStringLiteral("\u201cAutumn Dual\u201d waits to sync")))
        << s.status().text.toStdString();
    // Two changes are held back and one is named, which leaves 1 for the count.
    EXPECT_TRUE(s.status().text.endsWith(QStringLiteral(" 1 more change waits the same way.")))
        << s.status().text.toStdString();
    // Takes just the first item off the list, so the second is still waiting when the result comes
    // in.
    s.engine()->removePendingRecordZoneChanges({pendingSaveOf(SyncDataset::meets, QStringLiteral("Autumn Dual"))});
    ZoneSyncEvent one = sentEvent();
    one.savedRecords = {coachRecord(SyncDataset::meets, QStringLiteral("Autumn Dual"), "Autumn Dual")};
    handle(s, one);
    // With one item left the line names it and the count is gone, so the text equals that of a
    // single held-back meet.
    EXPECT_EQ(s.status().text, meetText);
}

// Four conflicts in one run, by what the server's record offers: none at all, a readable version,
// a newer format without payload, and a readable format without payload. They lead in turn to a
// plain retry, a merge, a parked record and a fresh fetch.
TEST_F(EngineSendsTest, ServerRecordChangedMergesTheServersVersion)
{
    ArrivalSync& s = joined();
    const auto conflict = [](std::optional<CloudRecord> server) {
        CloudError error(CloudErrorCode::serverRecordChanged, QStringLiteral("changed"));
        error.setServerRecord(std::move(server));
        return error;
    };
    CloudRecord noPayload = coachRecord(SyncDataset::meets, K, "x");
    noPayload.removeField(QStringLiteral("payload"));
    // Copied after the payload was removed, so this record lacks it too; the format number is the
    // one difference between the two.
    CloudRecord newerNoPayload = noPayload;
    newerNoPayload.setField(QStringLiteral("format"), qint64(2));

    SyncLedger teams;
    teams.pendingSince[K] = syncEpoch().addDays(8);
    s.setLedger(SyncDataset::teams, teams);
    ZoneSyncEvent event = sentEvent();
    event.failedRecordSaves = {
        {coachRecord(SyncDataset::teams, QStringLiteral("none"), "x"), conflict(std::nullopt)},
        {coachRecord(SyncDataset::teams, K, "mine"), conflict(coachRecord(SyncDataset::teams, K, "theirs"))},
        {coachRecord(SyncDataset::swimResults, K, "mine"), conflict(newerNoPayload)},
        {coachRecord(SyncDataset::meets, K, "mine"), conflict(noPayload)},
    };
    // The swimResults conflict is a newer-format record under the meets
    // name; it parks in meets.
    handle(s, event);
    // Without a server record there is nothing to merge, so the save is queued again.
    EXPECT_TRUE(pendingHas(s, pendingSaveOf(SyncDataset::teams, QStringLiteral("none"))));
    ASSERT_EQ(adapter(SyncDataset::teams).calls.size(), 1u);
    // The adapter is handed the server's version in one call; the local "mine" is not passed as an
    // incoming record.
    EXPECT_EQ(adapter(SyncDataset::teams).calls[0].records[0].payload, QByteArray("theirs"));
    // The local change still waits after the merge: sent again.
    EXPECT_TRUE(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)));
    EXPECT_EQ(s.keeping().ledger(SyncDataset::meets).parked.at(K).format, 2);
    // The parked record blocks the save of this key, even though a second conflict in the same run
    // concerns it as well.
    EXPECT_FALSE(pendingHas(s, pendingSaveOf(SyncDataset::meets, K)));

    // Neither payload nor a newer format: fetch, then diff 0.5 s later.
    s.setDirty({});
    // The fetch finishes later and not within handle(), so the event loop is pumped until its
    // result marks meets dirty. The set was emptied just before, so the mark can't be one left
    // from the merge.
    ASSERT_TRUE(pumpUntil([&s] { return s.dirty().contains(SyncDataset::meets); }));
    EXPECT_TRUE(s.diffScheduled());
}

// A save refused because the folder holds an older copy of the version the
// ledger holds, under another tag (the folder put back as it was): the
// change waits again, made on the tag the folder holds, not on the
// ledger's, which the folder would refuse at every try.
TEST_F(EngineSendsTest, ARefusedSaveOverTheSameVersionUnderAnotherTagGoesAgainOnThatTag)
{
    ArrivalSync& s = joined();
    const QDateTime older = syncEpoch().addDays(50);
    const QDateTime newer = syncEpoch().addDays(60);
    CloudRecord mine = coachRecord(SyncDataset::teams, K, "same");
    // The ledger stands on tag "13.mine" of day 60, the folder on "3.mine" of day 50. Going by the
    // dates alone, the folder's record would be passed over as old and the ledger would keep the
    // tag that was refused.
    mine.setSystemFields(QStringLiteral("13.mine"), newer, newer);
    SyncLedger teams;
    teams.entries[K] = ledgerEntry("same", newer);
    teams.entries[K].systemFields = mine.encodeSystemFields();
    // The local edit of day 70 is later than both versions and has not been sent, so it must still
    // be waiting at the end.
    teams.pendingSince[K] = syncEpoch().addDays(70);
    s.setLedger(SyncDataset::teams, teams);
    CloudRecord there = coachRecord(SyncDataset::teams, K, "same");
    there.setSystemFields(QStringLiteral("3.mine"), older, older);
    CloudError changed(CloudErrorCode::serverRecordChanged, QStringLiteral("changed"));
    changed.setServerRecord(there);
    ZoneSyncEvent event = sentEvent();
    event.failedRecordSaves = {{mine, changed}};
    handle(s, event);

    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    ASSERT_TRUE(after.entries.count(K));
    ASSERT_TRUE(after.entries.at(K).systemFields);
    // The tag is read from the ledger because the next save is built on these system fields.
    const std::optional<CloudRecord> base = decodeCloudSystemFields(*after.entries.at(K).systemFields);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->changeTag(), QStringLiteral("3.mine")) << "the next save is made on the ledger's tag again";
    // The content is the same on both sides, so the payload hash stays and just the base of the
    // next save moves.
    EXPECT_EQ(after.entries.at(K).payloadHash, sha256Of("same"));
    EXPECT_TRUE(after.pendingSince.count(K));
    EXPECT_TRUE(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)));
}

// The same error means two things, depending on whether the zone was known to be ready. If it was
// not, the zone still has to be created and the saves wait for it; if it was, the folder's data
// has been removed, and sending everything again would bring it back against the user's wish.
TEST_F(EngineSendsTest, AMissingZone)
{
    ArrivalSync& s = joined();
    ZoneSyncEvent event = sentEvent();
    event.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "x"), CloudError(CloudErrorCode::zoneNotFound, QStringLiteral("z"))},
                               {coachRecord(SyncDataset::teams, QStringLiteral("L"), "x"),
                                CloudError(CloudErrorCode::batchRequestFailed, QStringLiteral("b"))}};
    s.setZoneReady(false);
    // Empties the list of zone saves, so the one found afterwards was queued by the handler. The
    // argument is a separate copy of the list, so the engine is not handed its own list while it
    // removes from it.
    s.engine()->removePendingZoneSaves(QList<CloudZoneID>(s.engine()->pendingZoneSaves()));
    handle(s, event);
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(s.engine()->pendingZoneSaves(), QList<CloudZoneID>{CloudZoneID{QStringLiteral("CoachData")}});
    EXPECT_TRUE(pendingHas(s, pendingSaveOf(SyncDataset::teams, K)));
    EXPECT_TRUE(pendingHas(s, pendingSaveOf(SyncDataset::teams, QStringLiteral("L"))));

    // A zone that was ready is gone: sync goes off and nothing is queued.
    clearPending(s);
    s.setZoneReady(true);
    // Taken before sync goes off, because the engine's list is checked after s has let go of it.
    ZoneSyncEngine* engine = s.engine();
    handle(s, event);
    expectTurnedOff(s, QStringLiteral("Sync Folder Data Removed"));
    EXPECT_TRUE(engine->pendingRecordZoneChanges().isEmpty());
}

// The first run has a single failed save, and sending pauses until the server is set up. In the
// second run another record of the same type was saved, which shows that the type exists there, so
// the failure is reported without a pause.
TEST_F(EngineSendsTest, AMissingServerSchemaPausesSendsOnlyWhenNothingWasSaved)
{
    ArrivalSync& s = joined();
    const CloudError schema(CloudErrorCode::invalidArguments,
                            QStringLiteral("Cannot create new type CoachItem in production schema"));
    ZoneSyncEvent event = sentEvent();
    event.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "x"), schema}};
    const int times = s.syncTimeRecords;
    handle(s, event);
    EXPECT_TRUE(s.sendsPausedForServerSetup());
    EXPECT_TRUE(s.reporting().problems().contains(MacCloudSync::ProblemSource::send));
    EXPECT_EQ(s.syncTimeRecords, times);

    ArrivalSync& t = joined();
    // The event still holds the failed save, so this makes it a mixed run.
    event.savedRecords = {coachRecord(SyncDataset::teams, QStringLiteral("ok"), "y")};
    t.setProblem(MacCloudSync::ProblemSource::send, QStringLiteral("old"));
    const int tTimes = t.syncTimeRecords;
    handle(t, event);
    EXPECT_FALSE(t.sendsPausedForServerSetup());
    // The old message is replaced by that of the new failure, not cleared: at() needs an entry to
    // be there.
    EXPECT_NE(t.reporting().problems().at(MacCloudSync::ProblemSource::send), QStringLiteral("old"));
    // One record was saved, yet no sync time is noted, because this failure counts as a real one.
    // Network trouble next to a success is treated otherwise, as NetworkTroubleAndSuccessInOneRun
    // shows.
    EXPECT_EQ(t.syncTimeRecords, tTimes);
}

// ----- deletions ---------------------------------------------------------------------------

TEST_F(EngineSendsTest, DeletionsAndFailedDeletions)
{
    ArrivalSync& s = joined();
    // Each key starts with all its marks set, so the checks show which of them a result clears and
    // which it leaves.
    const auto fullLedger = [] {
        SyncLedger ledger;
        for (const QString& key : {QStringLiteral("gone"), QStringLiteral("missing"), QStringLiteral("nozone"),
                                   QStringLiteral("batch"), QStringLiteral("conflict")}) {
            ledger.entries[key] = ledgerEntry("x");
            ledger.deleting[key] = syncEpoch();
            ledger.uploadedAt[key] = syncEpoch();
            ledger.pendingSince[key] = syncEpoch();
            ledger.pendingCopies[key] = packSyncPayload("x");
            ledger.parked[key] = ParkedRecord{};
        }
        return ledger;
    };
    s.setLedger(SyncDataset::teams, fullLedger());
    s.setDirty({});
    ZoneSyncEvent event = sentEvent();
    event.failedRecordDeletes = {
        {coachID(SyncDataset::teams, QStringLiteral("missing")), CloudError(CloudErrorCode::unknownItem, QStringLiteral("u"))},
        {coachID(SyncDataset::teams, QStringLiteral("nozone")), CloudError(CloudErrorCode::zoneNotFound, QStringLiteral("z"))},
        {coachID(SyncDataset::teams, QStringLiteral("batch")), CloudError(CloudErrorCode::batchRequestFailed, QStringLiteral("b"))},
        {coachID(SyncDataset::teams, QStringLiteral("conflict")), CloudError(CloudErrorCode::serverRecordChanged, QStringLiteral("c"))},
        {coachID(SyncDataset::teams, QStringLiteral("account")), CloudError(CloudErrorCode::notAuthenticated, QStringLiteral("a"))},
    };
    handle(s, event);
    SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    for (const QString& key : {QStringLiteral("missing"), QStringLiteral("nozone")}) {
        // An item or a zone that is not there has the same outcome as a successful deletion, so
        // the entry and the pending mark go. The parked record stays, since it is a version still
        // waiting to be applied.
        EXPECT_FALSE(after.entries.contains(key));
        EXPECT_FALSE(after.pendingSince.contains(key));
        EXPECT_TRUE(after.parked.contains(key));
    }
    EXPECT_TRUE(after.entries.contains(QStringLiteral("batch")));
    // Failed deletions call for no diff and do not stamp the dataset as changed, not even the two
    // whose entries were dropped. The confirmed deletion further down does both.
    EXPECT_TRUE(s.dirty().empty());
    EXPECT_FALSE(s.datasetChangedAt().contains(SyncDataset::teams));
    // A parked key's delete is still handed to the engine.
    EXPECT_TRUE(pendingHas(s, pendingDeleteOf(SyncDataset::teams, QStringLiteral("batch"))));
    EXPECT_TRUE(s.reporting().problems().at(MacCloudSync::ProblemSource::send).contains(QStringLiteral("removing an item from the sync folder")));
    // A failed save with notAuthenticated sets this flag; a failed deletion with the same code
    // does not.
    EXPECT_FALSE(s.accountMissing());

    ZoneSyncEvent deleted = sentEvent();
    deleted.deletedRecordIDs = {coachID(SyncDataset::teams, QStringLiteral("gone"))};
    handle(s, deleted);
    after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_FALSE(after.entries.contains(QStringLiteral("gone")));
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("gone")));
    EXPECT_FALSE(after.uploadedAt.contains(QStringLiteral("gone")));
    EXPECT_FALSE(after.pendingCopies.contains(QStringLiteral("gone")));
    EXPECT_TRUE(after.parked.contains(QStringLiteral("gone")));
    // A confirmed deletion marks the dataset for a diff, which finds the item again if it has come
    // back locally in the meantime.
    EXPECT_TRUE(s.dirty().contains(SyncDataset::teams));
    EXPECT_TRUE(s.datasetChangedAt().contains(SyncDataset::teams));
    // That run had no send failure: the problem is cleared.
    EXPECT_FALSE(s.reporting().problems().contains(MacCloudSync::ProblemSource::send));
}

// batchRequestFailed normally puts a save back on the list. The parked key must be left out, since
// the provider would refuse its save anyway; the key "free", with the same error, shows that the
// rule is about parking.
TEST_F(EngineSendsTest, AParkedKeysSaveIsNeverRequeued)
{
    ArrivalSync& s = joined();
    SyncLedger ledger;
    ledger.parked[K] = ParkedRecord{};
    s.setLedger(SyncDataset::teams, ledger);
    ZoneSyncEvent event = sentEvent();
    event.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "x"), CloudError(CloudErrorCode::batchRequestFailed, QStringLiteral("b"))},
                               {coachRecord(SyncDataset::teams, QStringLiteral("free"), "x"),
                                CloudError(CloudErrorCode::batchRequestFailed, QStringLiteral("b"))}};
    handle(s, event);
    EXPECT_EQ(s.engine()->pendingRecordZoneChanges(),
              QList<PendingRecordZoneChange>{pendingSaveOf(SyncDataset::teams, QStringLiteral("free"))});
}

// The first run leaves the folder marked unreachable, and the second starts from that state. One
// saved record proves that the folder can be reached, so it lifts the offline state even though
// another save failed on the network in the same run.
TEST_F(EngineSendsTest, NetworkTroubleAndSuccessInOneRun)
{
    ArrivalSync& s = joined();
    const CloudError network(CloudErrorCode::networkFailure, QStringLiteral("n"));
    ZoneSyncEvent onlyNetwork = sentEvent();
    onlyNetwork.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "x"), network}};
    const int times = s.syncTimeRecords;
    handle(s, onlyNetwork);
    EXPECT_TRUE(s.cloudUnreachable());
    EXPECT_EQ(s.syncTimeRecords, times);

    ZoneSyncEvent mixed = onlyNetwork;
    mixed.savedRecords = {coachRecord(SyncDataset::teams, QStringLiteral("ok"), "y")};
    // Set by hand to show that a successful save also ends the pause for server setup.
    s.setSendsPaused(true);
    handle(s, mixed);
    EXPECT_FALSE(s.cloudUnreachable());
    EXPECT_FALSE(s.isOffline());
    EXPECT_FALSE(s.sendsPausedForServerSetup());
    // Network failures do not keep a run with a success from counting as a sync.
    EXPECT_EQ(s.syncTimeRecords, times + 1);
}

// Handling a conflict waits for the adapter, and sync may be turned off during that wait. What
// follows must notice this and neither queue saves on the old engine nor announce a status.
TEST_F(EngineSendsTest, SyncTurnedOffDuringAConflictMergeQueuesNothing)
{
    ArrivalSync& s = joined();
    // Kept from before the detach, so the old engine's list can still be looked at.
    ZoneSyncEngine* engine = s.engine();
    adapter(SyncDataset::teams).whileApplying = [&s] { s.switching().detach(); };
    CloudError changed(CloudErrorCode::serverRecordChanged, QStringLiteral("c"));
    changed.setServerRecord(coachRecord(SyncDataset::teams, K, "theirs"));
    ZoneSyncEvent event = sentEvent();
    // The second failure would normally be queued again, so an empty list shows that the rest of
    // the event was given up as well, not just the merged record.
    event.failedRecordSaves = {{coachRecord(SyncDataset::teams, K, "mine"), changed},
                               {coachRecord(SyncDataset::meets, K, "x"), CloudError(CloudErrorCode::batchRequestFailed, QStringLiteral("b"))}};
    // Connected before the event is handled, so a status signal sent by the detach itself would be
    // counted too.
    SignalCount status(&s.published(), &SyncPublished::statusChanged);
    handle(s, event);
    EXPECT_TRUE(engine->pendingRecordZoneChanges().isEmpty());
    EXPECT_EQ(status.count, 0);
}

} // namespace engine_sends_test
