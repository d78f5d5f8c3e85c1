/*
 * Exercises the services a sync adapter offers around single payloads: re-applying ledger entries,
 * restoring, comparing, titling, encoding, merging unknown members and finding local twins. Each
 * test runs an adapter over a small in-memory side and then reads the store, the shadows and the
 * mapping's counters. The mapping subclasses wrap the real ones and pass each call on, so results
 * stay real while order, thread and timing are noted. Their notes are static and outlive a test,
 * so they must be cleared before a call is judged. Tests of worker threads need a running timer,
 * because the slow mappings wait for its ticks.
 */
#include "adapter_test_support.h"

#include "common/qstring_printer.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace qvl {
namespace payload_services_test {

using namespace qvl::test;

// A fixed UTC moment for the ledger entries, so that no expectation depends on the clock.
const QDateTime T0 = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Records the keys of every batch written, in order.
struct RecordingFacilitiesMapping : FacilitiesSyncMapping {
    // Static, so a test can read it without reaching the mapping inside the adapter. The fixture's
    // constructor empties it, since it would otherwise carry over between tests.
    static inline std::vector<QStringList> batches;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const
    {
        QStringList keys;
        for (const MacSyncChange& change : changes)
            keys.append(change.key);
        // Noted before the write is passed on, and noted even for an empty list of changes. An
        // empty `batches` therefore means that no write was begun at all.
        batches.push_back(keys);
        FacilitiesSyncMapping::applyChanges(changes, db, ids, known);
    }
};

// Writes only after the interface thread has served a few ticks of a timer
// (so it waits forever, up to a bound, when it runs on that thread), and
// notes whether it or the reading of a payload ran there.
struct PatientFacilitiesMapping : FacilitiesSyncMapping {
    // Raised by a test's timer on the interface thread and read by the writing thread, hence
    // atomic, as are the other notes here.
    static inline std::atomic<int> ticks{0};
    // Holds the ticks seen by the latest write; -1 means that no write has finished its wait since
    // the reset.
    static inline std::atomic<int> ticksBeforeWrite{-1};
    static inline std::atomic<int> writes{0};
    static inline std::atomic<bool> ranOnInterfaceThread{false};

    // Call it only between adapter calls. Putting `ticks` back to 0 while a write waits would make
    // its difference negative and stretch the wait towards the bound.
    static void reset()
    {
        ticks = 0;
        ticksBeforeWrite = -1;
        writes = 0;
        ranOnInterfaceThread = false;
    }
    static void noteThread()
    {
        // The thread of the application object stands for the interface thread, so a
        // QCoreApplication must exist while these mappings run.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ranOnInterfaceThread = true;
    }
    std::optional<Facility> decodeItem(const WireJSON& payload, const QString& key,
                                       const std::optional<Facility>& existing, SyncContext& context) const
    {
        noteThread();
        return FacilitiesSyncMapping::decodeItem(payload, key, existing, context);
    }
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const
    {
        noteThread();
        // The wait counts from its own start, not from zero: beginning at tick 5 it ends at tick
        // 8, so earlier ticks cannot satisfy it.
        const int from = ticks;
        const QDeadlineTimer bound(10000);
        // On the interface thread this sleep would block the event loop, no timer would fire, and
        // the loop would end after 10 seconds with a difference of 0. The test then fails on that
        // number instead of hanging.
        while (ticks - from < 3 && !bound.hasExpired())
            QThread::msleep(1);
        ticksBeforeWrite = ticks - from;
        // Counts attempts, not restores: a restore weighed twice raises it to 2.
        ++writes;
        FacilitiesSyncMapping::applyChanges(changes, db, ids, known);
    }
};

// Encodes, compares and titles only after the interface thread has served a
// few ticks of a timer (up to a bound, so on that thread it fails rather
// than hangs), and notes where that ran.
struct SlowFacilitiesMapping : FacilitiesSyncMapping {
    static inline std::atomic<int> ticks{0};
    static inline std::atomic<int> calls{0};
    static inline std::atomic<int> encodes{0};
    static inline std::atomic<int> fewestTicksSeen{-1};
    static inline std::atomic<bool> ranOnInterfaceThread{false};

    // Leaves `ticks` running on, since every reader here compares it with a value taken earlier.
    // Only the notes about calls start afresh.
    static void reset()
    {
        calls = 0;
        encodes = 0;
        fewestTicksSeen = -1;
        ranOnInterfaceThread = false;
    }
    static void waitForTicks()
    {
        // Raised before the wait, while `encodes` is raised after it. Between the two, `calls`
        // above 0 with `encodes` at 0 marks a first encode that is under way, which
        // `payloadWithAnEditMeanwhile` relies on.
        ++calls;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ranOnInterfaceThread = true;
        const int from = ticks;
        const QDeadlineTimer bound(10000);
        while (ticks - from < 3 && !bound.hasExpired())
            QThread::msleep(1);
        const int seen = ticks - from;
        // Keeps the smallest count of all waits, with -1 for none yet. Waits that see 3, 4 and 0
        // leave 0, so a single call on a blocked interface thread is not hidden by the others.
        if (fewestTicksSeen < 0 || seen < fewestTicksSeen)
            fewestTicksSeen = seen;
    }
    WireJSON encode(const Facility& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const
    {
        waitForTicks();
        // Counted only after the wait; moving it up would close the window in which the edit tests
        // make their change.
        ++encodes;
        return FacilitiesSyncMapping::encode(item, key, base, fromRemote, context);
    }
    WireJSON comparable(const WireJSON& payload) const
    {
        waitForTicks();
        return FacilitiesSyncMapping::comparable(payload);
    }
    QString title(const WireJSON& payload, SyncContext& context) const
    {
        waitForTicks();
        return FacilitiesSyncMapping::title(payload, context);
    }
};

// Names the facilities an edit changed, as a mapping that can tell does.
struct NamingFacilitiesMapping : SlowFacilitiesMapping {
    std::optional<std::set<QString>> changedKeys(const TeamDatabase& before, const TeamDatabase& after,
                                                 const SyncIDMap&) const
    {
        // Collects removed and altered facilities in the first loop and added ones in the second.
        // With Pool unchanged and Annex renamed, the result is the key of Annex alone. With no
        // difference it is an empty set, which says that nothing changed, unlike an absent value,
        // which says that the mapping cannot tell.
        std::set<QString> keys;
        for (const Facility& was : before.facilities) {
            const auto now = std::find_if(after.facilities.begin(), after.facilities.end(),
                                          [&was](const Facility& f) { return f.id == was.id; });
            // The end check has to come first, because the comparison after it dereferences `now`.
            if (now == after.facilities.end() || !(*now == was))
                keys.insert(uuidText(was.id));
        }
        for (const Facility& now : after.facilities) {
            if (std::none_of(before.facilities.begin(), before.facilities.end(),
                             [&now](const Facility& f) { return f.id == now.id; }))
                keys.insert(uuidText(now.id));
        }
        return keys;
    }
};

class PayloadServicesTest : public ::testing::Test {
protected:
    PayloadServicesTest()
    {
        // A newly made side can still list datasets as unverified, as the test of accepting the ID
        // map shows; the other tests start past that state.
        side.verifyAll();
        RecordingFacilitiesMapping::batches.clear();
        CountingFacilitiesMapping::decodes = 0;
        CountingFacilitiesMapping::ghostKey.clear();
    }
    // The order matters: tests read Pool (F1) at index 0 and Annex (F2) at index 1.
    SyncSide side{databaseWithFacilities({facility(F1, QStringLiteral("Pool")), facility(F2, QStringLiteral("Annex"))})};
};

// The ledger holds one entry of each kind: equal to the local item, different from it, missing
// here, and filed under a key that is not its payload's. Without overwriting only the missing one
// is written; with overwriting the different one is too.
TEST_F(PayloadServicesTest, ReapplyingTheLedgerRecreatesMissingItemsAndOverwritesOnlyWhenAsked)
{
    auto adapter = side.adapter(SyncDataset::facilities, RecordingFacilitiesMapping());
    const QUuid missing = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    SyncLedger ledger;
    ledger.entries[uuidText(F1)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Pool")), T0);        // equal
    ledger.entries[uuidText(F2)] = ledgerEntry(facilityPayload(F2, QStringLiteral("Cloud annex")), T0); // differs
    ledger.entries[uuidText(missing)] = ledgerEntry(facilityPayload(missing, QStringLiteral("Back")), T0);
    // The payload names F1 but is filed under F3. It is neither counted nor written in any pass,
    // and F1 keeps its name.
    ledger.entries[uuidText(F3)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Wrong key")), T0);
    const std::set<QString> all = {uuidText(F1), uuidText(F2), uuidText(F3), uuidText(missing), QStringLiteral("none")};

    // An empty set of keys and a key without a ledger entry both give 0, and the empty `batches`
    // below shows that the mapping was not even asked to write.
    EXPECT_EQ(adapter->reapplyLedger({}, ledger, true), 0);
    EXPECT_EQ(adapter->reapplyLedger({QStringLiteral("none")}, ledger, true), 0);
    EXPECT_TRUE(RecordingFacilitiesMapping::batches.empty());

    // Of the five keys only `missing` counts: F1 is equal, F2 differs but may not be overwritten,
    // F3 has a foreign payload and "none" has no entry.
    EXPECT_EQ(adapter->reapplyLedger(all, ledger, false), 1);
    ASSERT_EQ(side.store.db().facilities.size(), 3);
    EXPECT_EQ(side.store.db().facilities.at(1).name, QStringLiteral("Annex"));
    EXPECT_EQ(side.store.db().facilities.at(2).name, QStringLiteral("Back"));
    // The shadow must hold the ledger's payload as well, not just the store the new facility.
    EXPECT_EQ(side.shadows->shadowData(uuidText(missing), SyncDataset::facilities),
              std::optional(facilityPayload(missing, QStringLiteral("Back"))));

    TeamDatabase db = side.store.db();
    // Takes out the facility just recreated, at index 2 behind Pool and Annex, so that the next
    // pass has one item to recreate and one to overwrite.
    db.facilities.removeAt(2);
    side.store.put(db);
    RecordingFacilitiesMapping::batches.clear();
    const quint64 revision = side.store.revision();
    // Two items, `missing` and F2, go out in one batch, so the store's revision rises by 1 and not
    // by 2.
    EXPECT_EQ(adapter->reapplyLedger(all, ledger, true), 2);
    EXPECT_EQ(side.store.revision(), revision + 1) << "one store change";
    EXPECT_EQ(RecordingFacilitiesMapping::batches, (std::vector<QStringList>{{uuidText(missing), uuidText(F2)}}));
    EXPECT_EQ(side.store.db().facilities.at(1).name, QStringLiteral("Cloud annex"));
    EXPECT_EQ(side.store.db().facilities.at(0).name, QStringLiteral("Pool"));

    TeamDatabase other;
    // The adapter stays bound to the database it was made for. In this empty one every key would
    // be missing, yet nothing is written.
    other.databaseID = QUuid::createUuid();
    side.store.put(other);
    EXPECT_EQ(adapter->reapplyLedger(all, ledger, true), 0);
}

TEST_F(PayloadServicesTest, PayloadsAreTheSameByContentNotByBytes)
{
    auto adapter = side.adapter(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
    AttendanceSessionEntry session;
    AttendanceMark a;
    a.athleteID = QUuid::createUuid();
    AttendanceMark b;
    b.athleteID = QUuid::createUuid();
    session.records = {a, b};
    // The same two marks in the other order and a later `updatedAt`: neither counts as a
    // difference of content.
    AttendanceSessionEntry reordered = session;
    reordered.records = {b, a};
    reordered.updatedAt = session.updatedAt.addDays(1);
    struct Case {
        QByteArray first;
        QByteArray second;
        bool same;
    };
    // Text that cannot be read still equals itself byte for byte, but never a readable payload.
    // For readable JSON the order of members does not matter while their values do.
    const Case cases[] = {
        {"not json", "not json", true},
        {WireJSON::fromRecord(session)->write(), WireJSON::fromRecord(reordered)->write(), true},
        {WireJSON::fromRecord(session)->write(), "not json", false},
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
        {R"({"a":1})", R"({"a":2})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.constData());
        EXPECT_EQ(adapter->samePayload(c.first, c.second), c.same);
    }
}

TEST_F(PayloadServicesTest, RestoreWritesAReadablePayloadIntoTheBoundDatabaseOnly)
{
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    // A payload without an ID and one that is no JSON are both refused with false.
    EXPECT_FALSE(adapter->restore(R"({"name":"No id"})"));
    EXPECT_FALSE(adapter->restore("not json"));
    EXPECT_TRUE(adapter->restore(facilityPayload(F2, QStringLiteral("Restored"))));
    EXPECT_EQ(side.store.db().facilities.at(1).name, QStringLiteral("Restored"));

    const TeamDatabase bound = side.store.db();
    TeamDatabase other;
    other.databaseID = QUuid::createUuid();
    // With another database open, the restore must answer false and leave that database without
    // facilities, rather than add F1 to it.
    side.store.put(other);
    EXPECT_FALSE(adapter->restore(facilityPayload(F1, QStringLiteral("Elsewhere"))));
    EXPECT_TRUE(side.store.db().facilities.isEmpty());
}

// A restore, a restore of changes and a re-applied ledger entry are read and
// written on a worker while the interface thread goes on serving its timers.
TEST_F(PayloadServicesTest, RestoresAndReappliedEntriesAreWrittenOffTheInterfaceThread)
{
    auto adapter = side.adapter(SyncDataset::facilities, PatientFacilitiesMapping());
    // The timer fires only while this thread handles events, so ticks that arrive during a call
    // show that the call keeps the event loop going until the worker is done.
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [] { ++PatientFacilitiesMapping::ticks; });
    ticker.start();
    SyncLedger ledger;
    ledger.entries[uuidText(F1)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Cloud pool")), T0);
    const QByteArray base = facilityPayload(F2, QStringLiteral("Annex"));
    // The order counts, for each step must find something to change. F2 goes from "Annex" to
    // "Restored" and then to "Changed"; the last step renames F1 from "Pool" to "Cloud pool".
    const std::function<bool()> writes[] = {
        [&] { return adapter->restore(facilityPayload(F2, QStringLiteral("Restored"))); },
        [&] { return adapter->restoreChanges(facilityPayload(F2, QStringLiteral("Changed")), base); },
        [&] { return adapter->reapplyLedger({uuidText(F1)}, ledger, true) == 1; },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        PatientFacilitiesMapping::reset();
        EXPECT_TRUE(writes[i]());
        // Exactly one: nothing edits the store meanwhile, so no write has to be weighed again.
        EXPECT_EQ(PatientFacilitiesMapping::writes, 1);
        EXPECT_GE(PatientFacilitiesMapping::ticksBeforeWrite, 3) << "the interface thread served no timer meanwhile";
        EXPECT_FALSE(PatientFacilitiesMapping::ranOnInterfaceThread);
    }
    EXPECT_EQ(side.store.db().facilities.at(0).name, QStringLiteral("Cloud pool"));
    EXPECT_EQ(side.store.db().facilities.at(1).name, QStringLiteral("Changed"));
    EXPECT_EQ(side.shadows->shadowData(uuidText(F1), SyncDataset::facilities),
              std::optional(facilityPayload(F1, QStringLiteral("Cloud pool"))));
}

// An edit that lands while the worker writes is not lost: the restore is
// weighed again over the edited database.
TEST_F(PayloadServicesTest, AnEditMadeWhileARestoreIsWrittenStays)
{
    auto adapter = side.adapter(SyncDataset::facilities, PatientFacilitiesMapping());
    PatientFacilitiesMapping::reset();
    QTimer ticker;
    ticker.setInterval(1);
    // Limits the test to one edit. An edit on every tick would keep changing the database under
    // the restore.
    bool edited = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++PatientFacilitiesMapping::ticks;
        // A write cannot finish its wait before tick 3, so an edit on tick 2 is in the store
        // before the first write ends.
        if (!edited && PatientFacilitiesMapping::ticks >= 2) {
            edited = true;
            // Copied, changed and put back on the interface thread, as an edit by the user would
            // be, while the worker still works from the earlier state.
            TeamDatabase db = side.store.db();
            db.facilities[0].name = QStringLiteral("Edited meanwhile");
            side.store.put(db);
        }
    });
    ticker.start();
    EXPECT_TRUE(adapter->restore(facilityPayload(F2, QStringLiteral("Restored"))));
    EXPECT_TRUE(edited);
    // The first write was based on the database before the edit; the second starts from the edited
    // one, which is why both the new Pool name and the restored Annex are there at the end.
    EXPECT_EQ(PatientFacilitiesMapping::writes, 2) << "weighed once more over the edit";
    EXPECT_EQ(side.store.db().facilities.at(0).name, QStringLiteral("Edited meanwhile"));
    EXPECT_EQ(side.store.db().facilities.at(1).name, QStringLiteral("Restored"));
}

// The payload a send carries, the comparison of two payloads, a payload's
// title and the held keys' local twins: with a large item each is worked
// out on a worker while the interface thread goes on serving its timers,
// and answers what it answered when it ran there.
TEST_F(PayloadServicesTest, PayloadsAreEncodedComparedAndTitledOffTheInterfaceThread)
{
    // The sentence has 40 characters, so 4000 repeats give 160,000, which is above the 131,072
    // bytes asserted below.
    const QString notes = QStringLiteral("Lane ropes, blocks and the diving well. ").repeated(4000);
    // A key with no facility here. Its ledger payload has the name and notes of F1, which makes F1
    // its local twin.
    const QUuid twin = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    {
        TeamDatabase db = side.store.db();
        db.facilities[0].notes = notes;
        side.store.put(db);
    }
    const QByteArray large = facilityPayload(F1, QStringLiteral("Pool"), notes);
    ASSERT_GT(large.size(), 128 * 1024);
    // The same content in other bytes.
    QByteArray spaced = large;
    // The notes contain no brace, so only white space between JSON tokens is added. With differing
    // bytes the answer has to come from comparing content.
    spaced.replace("{", "{ ");
    ASSERT_NE(spaced, large);
    auto adapter = side.adapter(SyncDataset::facilities, SlowFacilitiesMapping());
    ManualScheduler scheduler;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [] { ++SlowFacilitiesMapping::ticks; });
    ticker.start();
    const SyncLedgerEntries ledger = {{uuidText(twin), ledgerEntry(facilityPayload(twin, QStringLiteral("Pool"), notes), T0)}};

    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    // Sending goes through a task run on the manual scheduler, while the other calls return their
    // answer directly. Each row checks the answer, and the loop below checks where and how it was
    // worked out.
    const Case cases[] = {
        {"payload to send",
         [&] {
             const auto payload = runTask(scheduler, adapter->currentPayload(uuidText(F1)));
             const auto read = payload ? WireJSON::tryRead(*payload) : std::nullopt;
             return read && read->stringForKey(u"name") == std::optional(QStringLiteral("Pool"))
                 && read->stringForKey(u"notes") == std::optional(notes);
         }},
        {"same payload", [&] { return adapter->samePayload(large, spaced); }},
        {"different payload",
         [&] { return !adapter->samePayload(large, facilityPayload(F1, QStringLiteral("Pool"), notes + u'.')); }},
        {"title", [&] { return adapter->title(large) == QStringLiteral("Pool"); }},
        {"local twins",
         [&] { return adapter->keysWithLocalTwins({uuidText(twin)}, ledger) == std::set<QString>{uuidText(twin)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlowFacilitiesMapping::reset();
        EXPECT_TRUE(c.call());
        // Guards against an answer that never reached the slow mapping, which would prove nothing
        // about threads.
        EXPECT_GE(SlowFacilitiesMapping::calls, 1);
        EXPECT_GE(SlowFacilitiesMapping::fewestTicksSeen, 3) << "the interface thread served no timer meanwhile";
        EXPECT_FALSE(SlowFacilitiesMapping::ranOnInterfaceThread);
    }
}

// Asks for the payload of `key` while the interface thread makes one edit
// (`edit`) as soon as the encode is under way; the payload and whether the
// edit was made.
template <typename Mapping>
std::pair<std::optional<QByteArray>, bool> payloadWithAnEditMeanwhile(SyncSide& side, SyncDataset dataset,
                                                                       Mapping mapping, const QString& key,
                                                                       const std::function<void(TeamDatabase&)>& edit)
{
    auto adapter = side.adapter(dataset, std::move(mapping));
    ManualScheduler scheduler;
    // Must come before the request, since the edit waits for `encodes` to be 0 and `calls` to rise
    // above it.
    SlowFacilitiesMapping::reset();
    QTimer ticker;
    ticker.setInterval(1);
    bool edited = false;
    const int from = SlowFacilitiesMapping::ticks;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++SlowFacilitiesMapping::ticks;
        // True only inside the first encode: its wait has begun and has not been counted as done.
        // As that wait lasts three ticks, the timer gets its turn in between. A false `edited` in
        // the result tells the caller that this moment never came.
        if (!edited && SlowFacilitiesMapping::encodes == 0 && SlowFacilitiesMapping::calls > 0
            && SlowFacilitiesMapping::ticks - from >= 1) {
            edited = true;
            TeamDatabase db = side.store.db();
            edit(db);
            side.store.put(db);
        }
    });
    ticker.start();
    auto payload = runTask(scheduler, adapter->currentPayload(key));
    // The timer's handler refers to locals of this function, so it is stopped before they go.
    ticker.stop();
    return {std::move(payload), edited};
}

// Slow and counted as the slow facilities are: a table of cuts.
struct SlowStandardsMapping : StandardsSyncMapping {
    // Uses the counters of `SlowFacilitiesMapping`, so `payloadWithAnEditMeanwhile` works for both
    // datasets unchanged. The wait must come before the count here too.
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const
    {
        SlowFacilitiesMapping::waitForTicks();
        ++SlowFacilitiesMapping::encodes;
        return StandardsSyncMapping::encode(item, key, base, fromRemote, context);
    }
};

// Builds a table whose rows differ in distance or age: eight distances from 50 to 400 for each
// age. Row 9 has distance 100, age 1 and the times 30.09 and 32.09; row 399 has distance 400 and
// age 49.
TimeStandardSet cutsTable(const QString& name, int rows)
{
    TimeStandardSet set;
    set.name = name;
    set.designators = {Designator{QUuid::createUuid(), QStringLiteral("A"), QString()},
                       Designator{QUuid::createUuid(), QStringLiteral("B"), QString()}};
    for (int i = 0; i < rows; ++i) {
        StandardRow row;
        row.distance = 50 + 50 * (i % 8);
        row.lowAge = i / 8;
        row.highAge = i / 8;
        row.setFaster(30.0 + i * 0.01, Course::scy, 0);
        row.setFaster(32.0 + i * 0.01, Course::scy, 1);
        set.rows.push_back(row);
    }
    return set;
}

// An edit made while a payload is encoded, of another item or of the item
// itself, costs no second encode: the payload is the item as it was when
// asked (the edit is the change tracking's to send), for a mapping that
// names the keys an edit changed and for one that cannot.
TEST_F(PayloadServicesTest, AnEditMadeWhileAPayloadIsEncodedLeavesItAsItWasWhenAsked)
{
    const auto renameFacility = [](const QUuid& id) {
        // Takes the ID by value, because the returned function is used after `renameFacility` has
        // ended.
        return [id](TeamDatabase& db) {
            for (Facility& facility : db.facilities) {
                if (facility.id == id)
                    facility.name = QStringLiteral("Edited meanwhile");
            }
        };
    };
    struct Row {
        const char* name;
        // Chooses between the mapping that names the changed keys and the one that gives no such
        // answer.
        bool namesKeys;
        QUuid edited;
    };
    const Row rows[] = {
        {"another item edited", false, F2},
        {"the item itself edited", false, F1},
        {"another item edited, keys named", true, F2},
        {"the item itself edited, keys named", true, F1},
    };
    ManualScheduler scheduler;
    // What a payload asked for with no edit meanwhile is (the slow mappings
    // encode as the plain ones do).
    const QString key = uuidText(F1);
    const auto asked = runTask(scheduler, side.adapter(SyncDataset::facilities, FacilitiesSyncMapping())->currentPayload(key));
    ASSERT_TRUE(asked);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [payload, edited] =
            row.namesKeys ? payloadWithAnEditMeanwhile(side, SyncDataset::facilities, NamingFacilitiesMapping(), key,
                                                       renameFacility(row.edited))
                          : payloadWithAnEditMeanwhile(side, SyncDataset::facilities, SlowFacilitiesMapping(), key,
                                                       renameFacility(row.edited));
        // Without the edit the two checks below would pass and show nothing.
        ASSERT_TRUE(edited);
        EXPECT_EQ(SlowFacilitiesMapping::encodes, 1);
        // Holds even where F1 itself was renamed: the payload still says "Pool", as it did when
        // asked for.
        EXPECT_EQ(payload, asked);
        // Back as it was for the next row.
        TeamDatabase db = side.store.db();
        // Needed because `asked` is compared with every row: a name left at "Edited meanwhile"
        // would make the next payload differ.
        for (Facility& facility : db.facilities)
            facility.name = facility.id == F1 ? QStringLiteral("Pool") : QStringLiteral("Annex");
        side.store.put(db);
    }

    // A table of cuts, the costliest payload there is, while another table
    // is edited: one encode.
    TeamDatabase withCuts;
    withCuts.databaseID = QUuid::createUuid();
    // The payload asked for is that of the first table, with 400 rows; the edit meanwhile touches
    // only the second.
    withCuts.standards = {cutsTable(QStringLiteral("Juniors"), 400), cutsTable(QStringLiteral("Seniors"), 40)};
    SyncSide cuts(withCuts);
    cuts.verifyAll();
    const QString cutsKey = StandardsSyncMapping::derivedSetKey(withCuts.standards[0], Course::scy);
    const auto cutsAsked =
        runTask(scheduler, cuts.adapter(SyncDataset::timeStandards, StandardsSyncMapping())->currentPayload(cutsKey));
    ASSERT_TRUE(cutsAsked);
    // Changes the first time of "Seniors" from 30.0 to 29.5, a real change of the store that
    // leaves "Juniors" alone.
    const auto [cutsPayload, cutsEdited] =
        payloadWithAnEditMeanwhile(cuts, SyncDataset::timeStandards, SlowStandardsMapping(), cutsKey,
                                   [](TeamDatabase& db) { db.standards[1].rows[0].setFaster(29.5, Course::scy, 0); });
    ASSERT_TRUE(cutsEdited);
    EXPECT_EQ(SlowFacilitiesMapping::encodes, 1);
    EXPECT_EQ(cutsPayload, cutsAsked);
}

TEST_F(PayloadServicesTest, TitlesPristineTestsAndUnknownKeys)
{
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    // Blanks around the name are trimmed. JSON that is no object and text that is no JSON have no
    // title.
    EXPECT_EQ(adapter->title(facilityPayload(F1, QStringLiteral(" Pool "))), QStringLiteral("Pool"));
    EXPECT_FALSE(adapter->title("[1,2]"));
    EXPECT_FALSE(adapter->title("nope"));
    EXPECT_FALSE(adapter->isPristine(facilityPayload(F1, QStringLiteral("Pool"))));

    // The stored payload's unknown member travels; a payload that cannot be
    // read comes back as it is.
    const QByteArray stored = facilityPayload(F1, QStringLiteral("Old"), QString(), QStringLiteral("blue"));
    EXPECT_EQ(adapter->mergeUnknownKeys(facilityPayload(F1, QStringLiteral("New")), stored),
              facilityPayload(F1, QStringLiteral("New"), QString(), QStringLiteral("blue")));
    EXPECT_EQ(adapter->mergeUnknownKeys("broken {", stored), QByteArray("broken {"));

    auto codes = side.adapter(SyncDataset::attendanceCodes, AttendanceCodesSyncMapping());
    const auto& list = AttendanceCode::factoryDefaults();
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    // Encoding the factory list with the mapping itself keeps this payload in step with the
    // defaults and the format, with no JSON to maintain by hand.
    const QByteArray pristine = AttendanceCodesSyncMapping()
                                    .encode(QList<AttendanceCode>(list.begin(), list.end()), QString(), nullptr, false,
                                            context)
                                    .write();
    EXPECT_TRUE(codes->isPristine(pristine));
    EXPECT_FALSE(codes->isPristine("{"));
    // An empty list of codes is not the factory state, so this entry alone gives false.
    SyncLedgerEntries entries = {{QStringLiteral("a"), ledgerEntry(R"({"codes":[]})", T0)}};
    EXPECT_FALSE(ledgerHasPristinePayload(entries, *codes));
    SyncLedgerEntry broken;
    // An entry that cannot be unpacked must neither count as pristine nor keep the pristine one
    // beside it from being found.
    broken.compressedPayload = "not lzfse";
    entries[QStringLiteral("b")] = broken;
    entries[QStringLiteral("all")] = ledgerEntry(pristine, T0);
    EXPECT_TRUE(ledgerHasPristinePayload(entries, *codes));

    // The title answers when the store is gone.
    auto store = std::make_unique<SyncTestStore>();
    auto orphan = MacMappedSyncAdapter<FacilitiesSyncMapping>::makeShared(SyncDataset::facilities,
                                                                          FacilitiesSyncMapping(), store.get(),
                                                                          side.shadows, side.boundID, &side.sink);
    // Destroys the store while the adapter lives on. A title needs only the payload and is still
    // given; whatever needs the open database answers false.
    store.reset();
    EXPECT_EQ(orphan->title(facilityPayload(F1, QStringLiteral("Pool"))), QStringLiteral("Pool"));
    EXPECT_FALSE(orphan->restore(facilityPayload(F1, QStringLiteral("Pool"))));
    EXPECT_FALSE(orphan->openDatabaseIsBound());
}

// What only computers write for each other is this version's own: a
// version without it (a computer whose dives lost their boards) goes
// without it, rather than carrying the one last synced and finding itself
// changed at every later look. What only a newer peer writes still
// travels, at every depth.
TEST_F(PayloadServicesTest, WhatComputersWriteForEachOtherIsNotCarriedFromTheLastVersion)
{
    // `stored` is the payload last synced, `outgoing` the one newly built without the extra
    // members, and `sent` what merging the two must give.
    struct Case {
        SyncDataset dataset;
        const char* stored;
        const char* outgoing;
        const char* sent;
    };
    // In the first row `diveBoard` and `eventAsStored` are dropped while `newer` is carried over.
    // The nested rows ask the same of events, entries and athletes, each matched to its stored
    // counterpart.
    const Case cases[] = {
        {SyncDataset::swimResults,
         R"({"id":"S","diveBoard":3,"eventAsStored":{"id":"E","shown":"x"},"newer":1})",
         R"({"id":"S"})", R"({"id":"S","newer":1})"},
        {SyncDataset::meets,
         R"({"id":"M","eventOrder":["E"],"lanesAsStored":{"lanes":8},"startDateTime":"2026-01-01T09:00:00Z",
             "endDateTime":"2026-01-01T09:00:00Z","ageUpDateTime":"","entryDeadlineTime":"","newer":1,
             "events":[{"id":"E","diveBoard":1,"diveDistance":3,"hasEntryEvent":true,"genderDesignation":"B",
                        "eventAsStored":{"letter":"A"},"newerEvent":2,
                        "entries":[{"id":"N","storedFields":{"notes":""},"newerEntry":3}]}]})",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N"}]}]})",
         R"({"id":"M","newer":1,"events":[{"id":"E","newerEvent":2,"entries":[{"id":"N","newerEntry":3}]}]})"},
        {SyncDataset::teams,
         R"({"id":"T","abbreviationBlank":true,"newer":1,"athletes":[{"id":"P","ageAsStored":{"age":9},"newerAthlete":2}]})",
         R"({"id":"T","athletes":[{"id":"P"}]})", R"({"id":"T","newer":1,"athletes":[{"id":"P","newerAthlete":2}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.dataset).toStdString());
        QByteArray carried;
        // Each mapping is a type of its own, so the adapter has to be made separately in each
        // branch; the default branch serves teams.
        switch (c.dataset) {
        case SyncDataset::swimResults:
            carried = side.adapter(c.dataset, SwimsSyncMapping())->mergeUnknownKeys(c.outgoing, c.stored);
            break;
        case SyncDataset::meets:
            carried = side.adapter(c.dataset, MeetsSyncMapping())->mergeUnknownKeys(c.outgoing, c.stored);
            break;
        default:
            carried = side.adapter(c.dataset, TeamsSyncMapping())->mergeUnknownKeys(c.outgoing, c.stored);
            break;
        }
        // Compared as parsed documents, so the order of members and white space play no part.
        EXPECT_EQ(QJsonDocument::fromJson(carried), QJsonDocument::fromJson(c.sent)) << carried.toStdString();
    }
}

TEST_F(PayloadServicesTest, AcceptingTheIDMapVerifiesTheDatasetAndForgetsComparisons)
{
    SyncSide fresh(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
    auto adapter = fresh.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    // Marks facilities alone; attendance codes stay unverified, which the check further down
    // needs.
    fresh.shadows->markVerified(SyncDataset::facilities);
    ManualScheduler scheduler;
    // With a member this computer does not write, so that the diff keeps
    // what it found comparing the two.
    const SyncLedgerEntries ledger = {
        {uuidText(F1), ledgerEntry(facilityPayload(F1, QStringLiteral("Pool"), QString(), QStringLiteral("blue")), T0)}};
    ASSERT_TRUE(runTask(scheduler, adapter->localDiff(ledger)));
    // The cache must hold something first, or finding it empty after `acceptIDMap` would say
    // nothing.
    EXPECT_FALSE(adapter->diffCache().empty());
    auto codes = fresh.adapter(SyncDataset::attendanceCodes, AttendanceCodesSyncMapping());
    ASSERT_TRUE(fresh.shadows->ids().unverified.contains(QStringLiteral("attendanceCodes")));
    codes->acceptIDMap();
    adapter->acceptIDMap();
    EXPECT_FALSE(fresh.shadows->ids().unverified.contains(QStringLiteral("attendanceCodes")));
    EXPECT_TRUE(adapter->diffCache().empty());
}

TEST_F(PayloadServicesTest, HeldKeysWithLocalTwinsAreFoundOncePerLocalItem)
{
    const QUuid h1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    const QUuid h2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000002"));
    const QUuid h3 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000003"));
    auto adapter = side.adapter(SyncDataset::facilities, CountingFacilitiesMapping());
    // The higher key h2 is listed before h1 although h1 is expected, so the answer does not follow
    // the order of this list.
    SyncLedgerEntries ledger = {
        // Two stored copies of the local "Pool" under other keys.
        {uuidText(h2), ledgerEntry(facilityPayload(h2, QStringLiteral("Pool")), T0)},
        {uuidText(h1), ledgerEntry(facilityPayload(h1, QStringLiteral("Pool")), T0)},
        {uuidText(h3), ledgerEntry(facilityPayload(h3, QStringLiteral("Elsewhere")), T0)},
        // A held key that exists here is never a local twin of another.
        {uuidText(F2), ledgerEntry(facilityPayload(F2, QStringLiteral("Annex")), T0)},
    };
    // The local Pool accounts for one held key only, the lower of its two copies. h3 has no local
    // facility of its content and is left out.
    EXPECT_EQ(adapter->keysWithLocalTwins({uuidText(h1), uuidText(h2), uuidText(h3)}, ledger),
              std::set<QString>{uuidText(h1)});
    // F2 is held: its own stored copy does not count it as a twin.
    const QUuid h4 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000004"));
    // The only local facility with this content is F2, whose own key is among those held, so h4
    // finds no twin either.
    ledger[uuidText(h4)] = ledgerEntry(facilityPayload(h4, QStringLiteral("Annex")), T0);
    EXPECT_EQ(adapter->keysWithLocalTwins({uuidText(F2), uuidText(h4)}, ledger), std::set<QString>());

    // An empty local dataset reads no stored copy.
    side.store.put([&] {
        TeamDatabase db = side.store.db();
        db.facilities.clear();
        return db;
    }());
    // The calls above have decoded payloads, so the count starts again here to cover the next call
    // alone.
    CountingFacilitiesMapping::decodes = 0;
    EXPECT_TRUE(adapter->keysWithLocalTwins({uuidText(h1), uuidText(h2)}, ledger).empty());
    EXPECT_EQ(CountingFacilitiesMapping::decodes, 0);
}

} // namespace payload_services_test
} // namespace qvl
