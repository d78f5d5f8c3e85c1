// Applying an arriving batch to one dataset, and the retry and count of
// parked records.

#include "sync/engine/arrival_test_support.h"

namespace engine_arrivals_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

// Drives arriving batches and retries of parked records through the sync object against scripted
// adapters, and checks what they leave in the ledger, the pending changes, the conflict copies,
// the counters and the signals. A test takes its sync object from joined(), seeds state such as a
// ledger or a touch date, runs the batch or the retry to its end on the shared scheduler, then
// reads the state back. What an adapter was handed is kept in its calls; its script decides the
// outcome it returns, and the whileApplying and whileDiffing hooks change things in the middle of
// a run. Baselines of counters and signals are taken after the set-up, so that only the run itself
// is measured.
const QString K = QStringLiteral("K");

// Carries the payload both plain and packed, as the ledger and parked records hold the packed form
// while an adapter reads the plain one. The edit time is fixed at day 500 and the system fields
// come from the key ("fields of K"), so a test can tell whether an entry took over the record's
// values. Without a server date the record has none at all.
IncomingRecord arriving(const QString& key, const QByteArray& payload, std::optional<QDateTime> serverDate = std::nullopt)
{
    IncomingRecord record;
    record.key = key;
    record.payload = payload;
    record.compressedPayload = packSyncPayload(payload);
    record.systemFields = QByteArray("fields of ") + key.toUtf8();
    record.modifiedAt = syncEpoch().addDays(500);
    record.serverModifiedAt = serverDate;
    return record;
}

// Passing nullopt gives a record with no payload, which is either an empty one or, once the caller
// sets deleted, a parked deletion. The payload is really packed, so what keeps such a record from
// being handed over is its format and not its bytes.
ParkedRecord parkedOfFormat(qint64 format, std::optional<QByteArray> payload = QByteArray("{}"))
{
    ParkedRecord parked;
    parked.compressedPayload = payload ? std::optional<QByteArray>(packSyncPayload(*payload)) : std::nullopt;
    parked.format = format;
    return parked;
}

class EngineArrivalsTest : public ArrivalTest {
protected:
    // Runs the batch to its end before returning, so the expectations after it can read the final
    // state at once.
    void apply(ArrivalSync& s, std::vector<IncomingRecord> records, std::vector<QString> deletions = {},
               std::map<QString, ParkedRecord> parked = {}, SyncDataset dataset = SyncDataset::teams)
    {
        runTask(scheduler, s.applyArriving(std::move(records), std::move(deletions), std::move(parked), dataset));
    }
};

// The payload equals the entry's, so there is nothing for the adapter to do, yet the batch still
// has effects: the server date is five seconds later, so the entry takes it over, the ledger
// counts as unsaved and a state save is asked for.
TEST_F(EngineArrivalsTest, ABatchThatChangesNothingNeverReachesTheAdapter)
{
    ArrivalSync& s = joined();
    const QDateTime day = syncEpoch().addDays(1000);
    SyncLedger ledger;
    ledger.entries[K] = ledgerEntry("same", day);
    s.setLedger(SyncDataset::teams, ledger);
    // A count that does not fit the ledger, where nothing is parked. Only a recount at the end of
    // the batch can bring it from 9 to 0.
    s.setParkedCountForTest(9);
    SignalCount statusSpy(&s.published(), &SyncPublished::statusChanged);
    const int saves = s.stateSaveRequests;
    // Set after the spy is in place, so the count of 0 below covers this call as well as the
    // batch: neither of them announces a status.
    s.setProblem(MacCloudSync::ProblemSource::other, QStringLiteral("a status that would change"));
    apply(s, {arriving(K, "same", day.addSecs(5))});
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());
    EXPECT_EQ(statusSpy.count, 0);
    EXPECT_TRUE(s.unsavedLedgers().contains(SyncDataset::teams));
    EXPECT_GT(s.stateSaveRequests, saves);
    EXPECT_EQ(s.parkedCount(), 0);
    EXPECT_EQ(s.keeping().ledger(SyncDataset::teams).entries.at(K).serverModifiedAt, day.addSecs(5));
}

// The batch is handed the engine's ledger as it is, its entries shared
// rather than copied, and the engine's ledger stays as it was until the
// batch's comes back.
TEST_F(EngineArrivalsTest, ABatchIsHandedTheLedgersOwnEntries)
{
    ArrivalSync& s = joined();
    const QDateTime day = syncEpoch().addDays(1000);
    SyncLedger ledger;
    ledger.entries[K] = ledgerEntry("same", day);
    s.setLedger(SyncDataset::teams, ledger);
    // Taken before the batch as a second holder of the same entries. It serves to compare identity
    // with what the adapter got, and to show that adding "other" left the earlier ledger with its
    // single entry.
    const SyncLedger before = s.keeping().ledger(SyncDataset::teams);
    apply(s, {arriving(QStringLiteral("other"), "new", day)});
    ASSERT_EQ(adapter(SyncDataset::teams).calls.size(), 1u);
    EXPECT_TRUE(adapter(SyncDataset::teams).calls[0].ledger.entries.isSameAs(before.entries));
    EXPECT_EQ(before.entries.size(), 1u);
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::teams).entries.contains(QStringLiteral("other")));
}

// The entry is refreshed unless the record is known to be older. Equal dates refresh; an entry
// without a date gives way even to a record dated 100 seconds before the day; a record without a
// date never replaces an entry that has one.
TEST_F(EngineArrivalsTest, TheSamePayloadAgainRefreshesTheEntryOnlyWhenTheServerSaysNewer)
{
    ArrivalSync& s = joined();
    const QDateTime day = syncEpoch().addDays(1000);
    struct Case {
        const char* name;
        std::optional<QDateTime> entryDate;
        std::optional<QDateTime> recordDate;
        bool refreshed;
    };
    const Case cases[] = {
        {"earlier on the server", day, day.addSecs(-1), false},
        {"equal", day, day, true},
        {"later", day, day.addSecs(1), true},
        {"none on the entry", std::nullopt, day.addSecs(-100), true},
        {"none on the record against one on the entry", day, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded anew for each row, so a refresh in one row cannot decide the next.
        SyncLedger ledger;
        ledger.entries[K] = ledgerEntry("same", c.entryDate);
        s.setLedger(SyncDataset::teams, ledger);
        apply(s, {arriving(K, "same", c.recordDate)});
        const SyncLedgerEntry after = s.keeping().ledger(SyncDataset::teams).entries.at(K);
        // The payload is the same either way; only the dates and the system fields can tell a
        // refresh from an entry left alone.
        EXPECT_EQ(after.compressedPayload, ledgerEntry("same").compressedPayload);
        if (c.refreshed) {
            EXPECT_EQ(after.serverModifiedAt, c.recordDate);
            EXPECT_EQ(after.systemFields, QByteArray("fields of K"));
            EXPECT_EQ(after.modifiedAt, syncEpoch().addDays(500));
        } else {
            // Compares the whole entry, so a partial refresh, say of the system fields alone,
            // fails too.
            EXPECT_EQ(after, ledger.entries.at(K));
        }
    }
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());
}

// What arrives in a batch wins over what is parked under the same key, wherever that was parked: K
// is parked by the batch itself and gives way to its own arriving record, "gone" is parked in the
// ledger and gives way to the arriving deletion. P has no newer arrival, so it stays and makes up
// the count of 1.
TEST_F(EngineArrivalsTest, NewerArrivalsSupersedeWhatWasParked)
{
    ArrivalSync& s = joined();
    SyncLedger ledger;
    ledger.parked[QStringLiteral("gone")] = parkedOfFormat(2);
    s.setLedger(SyncDataset::teams, ledger);
    apply(s, {arriving(K, "new")}, {QStringLiteral("gone")}, {{K, parkedOfFormat(2)}, {QStringLiteral("P"), parkedOfFormat(3)}});
    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_FALSE(after.parked.contains(K));
    EXPECT_FALSE(after.parked.contains(QStringLiteral("gone")));
    EXPECT_EQ(after.parked.at(QStringLiteral("P")).format, 3);
    EXPECT_EQ(s.parkedCount(), 1);
    ASSERT_EQ(adapter(SyncDataset::teams).calls.size(), 1u);
    // The parked K and P are not handed over with the batch; the one record is the K that arrived.
    EXPECT_EQ(adapter(SyncDataset::teams).calls[0].records.size(), 1u);
    EXPECT_EQ(adapter(SyncDataset::teams).calls[0].deletions, std::vector<QString>{QStringLiteral("gone")});
}

// The diff has to come before the adapter, so that local edits are known before arriving records
// are laid over them. It also clears the dataset's dirty mark, and only that one: teams and meets
// are both dirty, and meets remains.
TEST_F(EngineArrivalsTest, ATouchedDatasetIsDiffedFirstOnlyAfterTheFirstMerge)
{
    ArrivalSync& s = joined();
    s.setTouched(SyncDataset::teams, syncEpoch().addDays(3));
    s.setDirty({SyncDataset::teams, SyncDataset::meets});
    s.diffs.clear();
    // Runs inside the diff. An adapter call already recorded at this point would mean the order
    // was reversed.
    s.whileDiffing = [this](SyncDataset dataset) {
        if (dataset == SyncDataset::teams) {
            EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());
        }
    };
    apply(s, {arriving(K, "x")});
    EXPECT_EQ(s.diffs, (std::vector<std::pair<SyncDataset, bool>>{{SyncDataset::teams, false}}));
    EXPECT_EQ(s.dirty(), std::set<SyncDataset>{SyncDataset::meets});
    ASSERT_EQ(adapter(SyncDataset::teams).calls.size(), 1u);
    // The touch date travels on to the adapter; the diff does not use it up.
    EXPECT_EQ(adapter(SyncDataset::teams).calls[0].touch, syncEpoch().addDays(3));
    EXPECT_FALSE(adapter(SyncDataset::teams).calls[0].firstMerge);

    // An iCloud-wins dataset goes through the diff as well.
    s.metaForTest().iCloudWins.insert(SyncDataset::meets);
    apply(s, {arriving(K, "y")}, {}, {}, SyncDataset::meets);
    EXPECT_EQ(s.diffs.back(), (std::pair<SyncDataset, bool>{SyncDataset::meets, false}));

    // Before the first merge nothing is diffed, however touched.
    s.diffs.clear();
    s.setFirstMergeDone(false);
    apply(s, {arriving(K, "z")});
    EXPECT_TRUE(s.diffs.empty());
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.back().firstMerge);
}

// The engine can go away at either of the two waits in a batch. Gone during the diff, the adapter
// is never called. Gone during the apply, the adapter has been called, but its outcome is dropped
// whole: not committed, nothing parked, no copies kept, no change stamp.
TEST_F(EngineArrivalsTest, AnEngineGoneDuringTheDiffOrTheApplyEndsTheBatch)
{
    ArrivalSync& s = joined();
    s.setTouched(SyncDataset::teams, syncEpoch().addDays(3));
    s.whileDiffing = [&s](SyncDataset) { s.switching().detach(); };
    apply(s, {arriving(K, "x")});
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());

    ArrivalSync& t = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    // Fills in one thing for several kinds of follow-up, so that any of them carried out after the
    // detach would show in the expectations.
    teams.script = [](const std::vector<IncomingRecord>&, const std::vector<QString>& deletions, const SyncLedger& l) {
        ApplyOutcome outcome;
        outcome.ledger = l;
        outcome.unapplied = {deletions.begin(), deletions.end()};
        outcome.resend = {QStringLiteral("R")};
        outcome.overwritten = {{QStringLiteral("O"), "mine"}};
        outcome.added = 3;
        return outcome;
    };
    teams.whileApplying = [&t] { t.switching().detach(); };
    const int refreshes = t.syncedFileDateRefreshes;
    apply(t, {arriving(K, "x")}, {QStringLiteral("D")});
    ASSERT_EQ(teams.calls.size(), 1u);
    EXPECT_FALSE(teams.calls[0].committed);
    EXPECT_TRUE(t.conflictCopies().isEmpty());
    EXPECT_EQ(t.syncedFileDateRefreshes, refreshes);
    EXPECT_EQ(t.parkedCount(), 0);
    EXPECT_TRUE(t.datasetChangedAt().empty());
}

// One outcome with every kind of result in it, traced to where each ends up. U and D come back in
// the same unapplied list; the batch tells them apart by how they arrived, so U is parked with its
// payload and D as a deletion without one.
TEST_F(EngineArrivalsTest, TheOutcomeBecomesParkedItemsPendingCorrectionsCopiesAndCounters)
{
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.script = [](const std::vector<IncomingRecord>&, const std::vector<QString>&, const SyncLedger& l) {
        ApplyOutcome outcome;
        outcome.ledger = l;
        // An entry no arriving record accounts for. Finding it afterwards shows that the outcome's
        // ledger became the engine's.
        outcome.ledger.entries[QStringLiteral("committed")] = ledgerEntry("c");
        outcome.unapplied = {QStringLiteral("U"), QStringLiteral("D")};
        outcome.cancelPending = {QStringLiteral("C")};
        outcome.resend = {QStringLiteral("R")};
        outcome.overwritten = {{QStringLiteral("O"), "mine"}};
        outcome.discardedRemote = {{QStringLiteral("X"), "theirs"}};
        outcome.replacedOwn = {{QStringLiteral("J"), "kept"}};
        outcome.added = 1;
        outcome.replaced = 2;
        return outcome;
    };
    ZoneSyncEngine* engine = s.engine();
    // C's save is to be cancelled, and R's waiting delete has to give way to a save, since a
    // resend means the record still exists here. "other" must survive both. R's save is added at
    // the end, which gives the order other, R.
    engine->addPendingRecordZoneChanges({pendingSaveOf(SyncDataset::teams, QStringLiteral("C")),
                                         pendingDeleteOf(SyncDataset::teams, QStringLiteral("R")),
                                         pendingSaveOf(SyncDataset::teams, QStringLiteral("other"))});
    const IncomingRecord unapplied = arriving(QStringLiteral("U"), "u", syncEpoch().addDays(9));
    const int refreshes = s.syncedFileDateRefreshes;
    // The version that replaced this computer's "O" arrives with its edit
    // time, which its copy keeps.
    IncomingRecord replacing = arriving(QStringLiteral("O"), "theirs of O");
    // Differs from the day 500 that arriving() gives every record, so day 480 on the copy can only
    // have come from this one.
    replacing.modifiedAt = syncEpoch().addDays(480);
    // A and E are not reported as unapplied, so neither is parked: two parked items remain out of
    // three records and two deletions.
    apply(s, {unapplied, arriving(QStringLiteral("A"), "a"), replacing}, {QStringLiteral("D"), QStringLiteral("E")});

    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_TRUE(after.entries.contains(QStringLiteral("committed")));
    const ParkedRecord& keptRecord = after.parked.at(QStringLiteral("U"));
    EXPECT_EQ(keptRecord.compressedPayload, unapplied.compressedPayload);
    EXPECT_EQ(keptRecord.systemFields, unapplied.systemFields);
    EXPECT_EQ(keptRecord.modifiedAt, unapplied.modifiedAt);
    EXPECT_EQ(keptRecord.serverModifiedAt, unapplied.serverModifiedAt);
    EXPECT_EQ(keptRecord.format, 1);
    EXPECT_FALSE(keptRecord.deleted);
    // The adapter read it and refused it: set aside, not waiting.
    EXPECT_TRUE(keptRecord.unreadable);
    const ParkedRecord& keptDeletion = after.parked.at(QStringLiteral("D"));
    EXPECT_FALSE(keptDeletion.compressedPayload);
    EXPECT_FALSE(keptDeletion.systemFields);
    EXPECT_FALSE(keptDeletion.serverModifiedAt);
    // An arriving deletion is only a key and brings no time of its own, so the current time stands
    // in.
    EXPECT_EQ(keptDeletion.modifiedAt, scheduler.currentDateTime());
    EXPECT_EQ(keptDeletion.format, 1);
    EXPECT_EQ(keptDeletion.deleted, true);
    EXPECT_FALSE(keptDeletion.unreadable);
    EXPECT_EQ(after.parked.size(), 2u);
    // The record set aside is told apart from what is parked to be tried again.
    EXPECT_EQ(s.parkedCount(), 1);

    EXPECT_EQ(engine->pendingRecordZoneChanges(),
              (QList<PendingRecordZoneChange>{pendingSaveOf(SyncDataset::teams, QStringLiteral("other")),
                                              pendingSaveOf(SyncDataset::teams, QStringLiteral("R"))}));
    // Newest first: the copies were kept in the order O, X, J.
    const ConflictCopyList copies = s.conflictCopies();
    ASSERT_EQ(copies.size(), 3);
    const std::vector<std::tuple<QString, bool, bool>> kinds = {
        {copies[0].key, copies[0].fromOtherDevice, copies[0].justInCase},
        {copies[1].key, copies[1].fromOtherDevice, copies[1].justInCase},
        {copies[2].key, copies[2].fromOtherDevice, copies[2].justInCase}};
    EXPECT_EQ(kinds, (std::vector<std::tuple<QString, bool, bool>>{{QStringLiteral("J"), false, true},
                                                                    {QStringLiteral("X"), true, false},
                                                                    {QStringLiteral("O"), false, false}}));
    EXPECT_EQ(copies[2].title, QStringLiteral("mine"));
    // Lost after the join, to the other device's edit, whose time it keeps.
    EXPECT_FALSE(copies[2].keptAtJoin);
    EXPECT_EQ(copies[2].otherEditedAt, std::optional<QDateTime>(syncEpoch().addDays(480)));
    EXPECT_FALSE(copies[0].otherEditedAt) << "nothing arrived for J";
    // After the first merge nothing is counted for its summary.
    EXPECT_EQ(s.firstMergeAdded(), 0);
    EXPECT_TRUE(s.datasetChangedAt().contains(SyncDataset::teams));
    // One refresh for the whole batch, although the outcome counts one added and two replaced.
    EXPECT_EQ(s.syncedFileDateRefreshes, refreshes + 1);
}

// Whether a batch counts towards the first merge is settled when it starts. The first batch starts
// with the merge open and adds 2 and 1 although the merge ends midway; the second gets the same
// outcome from the script but starts afterwards, so the total stays at 2.
TEST_F(EngineArrivalsTest, FirstMergeCountsGrowOnlyWhenTheMergeWasNotDoneAtTheCall)
{
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.script = [](const std::vector<IncomingRecord>&, const std::vector<QString>&, const SyncLedger& l) {
        ApplyOutcome outcome;
        outcome.ledger = l;
        outcome.added = 2;
        outcome.replaced = 1;
        return outcome;
    };
    s.setFirstMergeDone(false);
    // The merge completes while the adapter runs: still counted.
    teams.whileApplying = [&s] { s.setFirstMergeDone(true); };
    apply(s, {arriving(K, "a")});
    EXPECT_EQ(s.firstMergeAdded(), 2);
    EXPECT_EQ(s.firstMergeReplaced(), 1);
    teams.whileApplying = nullptr;
    apply(s, {arriving(K, "b")});
    EXPECT_EQ(s.firstMergeAdded(), 2);

    // All counts 0: no change stamp, no synced-file date.
    adapter(SyncDataset::meets).script = [](const std::vector<IncomingRecord>&, const std::vector<QString>&,
                                            const SyncLedger& l) {
        ApplyOutcome outcome;
        outcome.ledger = l;
        return outcome;
    };
    const int refreshes = s.syncedFileDateRefreshes;
    apply(s, {arriving(K, "c")}, {}, {}, SyncDataset::meets);
    // The adapter did run, so the missing change stamp comes from the counts of 0 and not from a
    // skipped call.
    ASSERT_EQ(adapter(SyncDataset::meets).calls.size(), 1u);
    EXPECT_FALSE(s.datasetChangedAt().contains(SyncDataset::meets));
    EXPECT_EQ(s.syncedFileDateRefreshes, refreshes);
}

// Without an engine even the parked record passed along is not stored: no ledger comes into being
// for the dataset.
TEST_F(EngineArrivalsTest, NoEngineOrNoAdapterChangesNothing)
{
    ArrivalSync& s = joined();
    s.switching().detach();
    apply(s, {arriving(K, "x")}, {}, {{QStringLiteral("P"), parkedOfFormat(2)}});
    EXPECT_TRUE(s.ledgers().empty());
}

// ----- parked records -----------------------------------------------------------------

TEST_F(EngineArrivalsTest, TheRetryHandsOverWhatCanBeReadAndLeavesTheRest)
{
    ArrivalSync& s = joined();
    ParkedRecord readable = parkedOfFormat(1, QByteArray("ok"));
    readable.systemFields = QByteArray("sf");
    readable.serverModifiedAt = syncEpoch().addDays(4);
    ParkedRecord badBytes;
    badBytes.compressedPayload = QByteArray("not lzfse");
    ParkedRecord deletion1 = parkedOfFormat(1, std::nullopt);
    deletion1.deleted = true;
    ParkedRecord deletion2 = parkedOfFormat(2, std::nullopt);
    deletion2.deleted = true;
    SyncLedger teams;
    teams.parked = {{QStringLiteral("readable"), readable},
                    {QStringLiteral("bad"), badBytes},
                    {QStringLiteral("empty"), parkedOfFormat(1, std::nullopt)},
                    {QStringLiteral("newer"), parkedOfFormat(2)},
                    {QStringLiteral("del1"), deletion1},
                    {QStringLiteral("del2"), deletion2}};
    s.setLedger(SyncDataset::teams, teams);
    SyncLedger meets;
    meets.parked = {{QStringLiteral("only newer"), parkedOfFormat(5)}};
    s.setLedger(SyncDataset::meets, meets);
    adapter(SyncDataset::teams).script = [](const std::vector<IncomingRecord>&, const std::vector<QString>&,
                                            const SyncLedger& l) {
        ApplyOutcome outcome;
        outcome.ledger = l;
        // The adapter turns del1 down, so it is parked again. "readable" is not named here, which
        // counts as applied and takes it off the parked list.
        outcome.unapplied = {QStringLiteral("del1")};
        return outcome;
    };

    runTask(scheduler, s.retryParkedRecords());
    ASSERT_EQ(adapter(SyncDataset::teams).calls.size(), 1u);
    const auto& call = adapter(SyncDataset::teams).calls[0];
    ASSERT_EQ(call.records.size(), 1u);
    EXPECT_EQ(call.records[0].key, QStringLiteral("readable"));
    // The plain payload is unpacked anew from the parked bytes; the packed bytes, system fields
    // and server date are passed on unchanged.
    EXPECT_EQ(call.records[0].payload, QByteArray("ok"));
    EXPECT_EQ(call.records[0].compressedPayload, *readable.compressedPayload);
    EXPECT_EQ(call.records[0].systemFields, readable.systemFields);
    EXPECT_EQ(call.records[0].serverModifiedAt, readable.serverModifiedAt);
    EXPECT_EQ(call.deletions, std::vector<QString>{QStringLiteral("del1")});
    // The only item there has format 5. With nothing to hand over, the adapter is not called with
    // an empty batch.
    EXPECT_TRUE(adapter(SyncDataset::meets).calls.empty());

    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_FALSE(after.parked.contains(QStringLiteral("readable")));
    EXPECT_EQ(after.parked.at(QStringLiteral("bad")), badBytes);
    EXPECT_EQ(after.parked.at(QStringLiteral("del2")), deletion2);
    EXPECT_EQ(after.parked.at(QStringLiteral("del1")).deleted, true);
    // bad, empty, newer, del1, del2 and the meets record.
    EXPECT_EQ(s.parkedCount(), 6);
}

// A peer floods a dataset with records this version sets aside: each is
// kept and told, but only so many of their payloads, in count and bytes.
TEST_F(EngineArrivalsTest, RecordsSetAsideKeepTheirPayloadsWithinABound)
{
    struct Row {
        const char* what;
        SyncDataset dataset;
        int records;
        qsizetype payloadBytes;
        int keptWithPayload;
    };
    const Row rows[] = {
        {"many small", SyncDataset::teams, 2100, 64, 2000},
        {"a few large", SyncDataset::meets, 70, 1024 * 1024, 64},
    };
    ArrivalSync& s = joined();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::map<QString, ParkedRecord> parked;
        for (int i = 0; i < row.records; ++i) {
            ParkedRecord record;
            record.compressedPayload = QByteArray(row.payloadBytes, char('a' + i % 26));
            record.systemFields = QByteArray("fields");
            // Holds a text rather than a flag; being set at all is what marks the record as set
            // aside.
            record.unreadable = QStringLiteral("another shape");
            parked[QStringLiteral("bad-%1").arg(i)] = record;
        }
        // One that waits for another record is no part of the bound.
        ParkedRecord waiting = parkedOfFormat(1);
        waiting.awaiting = QStringLiteral("meets_M");
        parked[QStringLiteral("waiting")] = waiting;
        // No records and no deletions: a batch that brings only parked items still stores them.
        apply(s, {}, {}, parked, row.dataset);
        const SyncLedger after = s.keeping().ledger(row.dataset);
        // The one extra is the waiting record. No key is lost to the bound.
        ASSERT_EQ(after.parked.size(), size_t(row.records + 1));
        int withPayload = 0;
        for (const auto& [key, record] : after.parked) {
            if (record.awaiting)
                continue;
            withPayload += record.compressedPayload.has_value();
            EXPECT_TRUE(record.unreadable) << key.toStdString();
            EXPECT_EQ(record.systemFields, QByteArray("fields")) << "sends still go over it";
        }
        EXPECT_EQ(withPayload, row.keptWithPayload);
        EXPECT_TRUE(after.parked.at(QStringLiteral("waiting")).compressedPayload);
    }
    // Once nothing waits, the status line tells of all that was set aside.
    for (const Row& row : rows) {
        SyncLedger ledger = s.keeping().ledger(row.dataset);
        ledger.parked.erase(QStringLiteral("waiting"));
        s.setLedger(row.dataset, ledger);
    }
    s.refreshParkedCount();
    // The sum over both datasets, 2100 + 70, so records whose payload was let go are told of as
    // well.
    EXPECT_EQ(s.reporting().statusText(), QStringLiteral("2170 items from the other computer could not be read; kept aside"));
}

// The running diff is on meets while the parked record is in teams, so the retry waits for any
// diff and not just for one of its own dataset.
TEST_F(EngineArrivalsTest, TheRetryWaitsBehindARunningDiff)
{
    ArrivalSync& s = joined();
    SyncLedger teams;
    teams.parked[K] = parkedOfFormat(1);
    s.setLedger(SyncDataset::teams, teams);
    // Passes only when the scheduler's clock is advanced, so the diff stays open for as long as
    // the test needs it.
    s.diffDuration = 1000ms;
    // The coroutine lambdas below take pointers as parameters and capture nothing. Parameters are
    // kept in the coroutine's frame, while captures would live in a temporary closure that is gone
    // once the spawn statement ends.
    bool diffDone = false;
    (void)spawn(nullptr, [](ArrivalSync* sync, bool* done) -> Task<void> {
        (void)co_await sync->diffExclusively(SyncDataset::meets, false);
        *done = true;
    }(&s, &diffDone), scheduler);
    // Lets the diff get going before the retry is spawned; otherwise the retry might come first
    // and there would be nothing to wait for.
    pump(20);
    bool retried = false;
    (void)spawn(nullptr, [](ArrivalSync* sync, bool* done) -> Task<void> {
        co_await sync->retryParkedRecords();
        *done = true;
    }(&s, &retried), scheduler);
    // Gives the retry ample turns to run, so the empty call list shows that it is held back and
    // not merely unstarted.
    pump(50);
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());
    EXPECT_FALSE(diffDone);
    advance(1000ms);
    // Also keeps the flags and the sync object in use until both tasks have written their results.
    ASSERT_TRUE(pumpUntil([&] { return retried; }));
    EXPECT_TRUE(diffDone);
    EXPECT_EQ(adapter(SyncDataset::teams).calls.size(), 1u);
}

// The signal follows the value, not the recount. A retry with no ledgers goes from 0 to 0 and is
// silent; after one record is parked, two recounts in a row both find 1, and only a single signal
// is sent.
TEST_F(EngineArrivalsTest, TheParkedCountIsAnnouncedOnlyWhenItChanges)
{
    ArrivalSync& s = joined();
    s.clearLedgers();
    SignalCount spy(&s.published(), &SyncPublished::parkedCountChanged);
    runTask(scheduler, s.retryParkedRecords());
    EXPECT_EQ(s.parkedCount(), 0);
    EXPECT_EQ(spy.count, 0);
    SyncLedger teams;
    teams.parked[K] = parkedOfFormat(2);
    s.setLedger(SyncDataset::teams, teams);
    s.refreshParkedCount();
    s.refreshParkedCount();
    EXPECT_EQ(s.parkedCount(), 1);
    EXPECT_EQ(spy.count, 1);
}

} // namespace engine_arrivals_test
