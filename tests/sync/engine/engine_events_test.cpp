// The record-zone engine's events as the sync engine takes them.

#include "sync/engine/arrival_test_support.h"

#include "common/peak_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <set>

namespace engine_events_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

ZoneSyncEvent eventOf(ZoneSyncEvent::Kind kind)
{
    ZoneSyncEvent event;
    event.kind = kind;
    return event;
}

CloudZoneID ourZone()
{
    return CloudZoneID{QStringLiteral("CoachData")};
}

class EngineEventsTest : public ArrivalTest {
protected:
    void deliver(ArrivalSync& s, ZoneSyncEvent event, ZoneSyncEngine* engine = nullptr,
                 std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        runTask(scheduler, s.handleEvent(std::move(event), engine ? *engine : *s.engine()), bound);
    }
};

TEST_F(EngineEventsTest, EventsOfAnEngineThatIsNotCurrentChangeNothing)
{
    ArrivalSync& s = joined();
    ZoneSyncEngine other(*s.backend(), std::nullopt, s.m_events, scheduler);
    other.setAutomaticallySync(false);
    ZoneSyncEvent update = eventOf(ZoneSyncEvent::Kind::stateUpdate);
    update.stateSerialization = "other state";
    deliver(s, update, &other);
    EXPECT_NE(s.engineState(), std::optional<QByteArray>("other state"));
    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    fetched.modifications = {coachRecord(SyncDataset::teams, QStringLiteral("T"), "t")};
    deliver(s, fetched, &other);
    deliver(s, eventOf(ZoneSyncEvent::Kind::willSendChanges), &other);
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());
    EXPECT_EQ(s.sendingCount(), 0);

    // After sync went off, the old engine's events are ignored as well.
    ZoneSyncEngine* old = s.engine();
    s.switching().detach();
    deliver(s, eventOf(ZoneSyncEvent::Kind::willFetchChanges), old);
    EXPECT_EQ(s.fetchingCount(), 0);
}

TEST_F(EngineEventsTest, RoundCountersNeverGoBelowZero)
{
    ArrivalSync& s = joined();
    s.setFetching(0);
    s.setSending(0);
    deliver(s, eventOf(ZoneSyncEvent::Kind::didSendChanges));
    deliver(s, eventOf(ZoneSyncEvent::Kind::didFetchChanges));
    EXPECT_EQ(s.sendingCount(), 0);
    EXPECT_EQ(s.fetchingCount(), 0);
    deliver(s, eventOf(ZoneSyncEvent::Kind::willSendChanges));
    deliver(s, eventOf(ZoneSyncEvent::Kind::willSendChanges));
    deliver(s, eventOf(ZoneSyncEvent::Kind::didSendChanges));
    EXPECT_EQ(s.sendingCount(), 1);
    // A round's end after the first merge records the sync time.
    const int times = s.syncTimeRecords;
    deliver(s, eventOf(ZoneSyncEvent::Kind::willFetchChanges));
    deliver(s, eventOf(ZoneSyncEvent::Kind::didFetchChanges));
    EXPECT_EQ(s.syncTimeRecords, times + 1);
}

TEST_F(EngineEventsTest, BeforeTheFirstMergeFetchedChangesOnlyWaitInTheJoinBuffer)
{
    ArrivalSync& s = joined();
    s.setFirstMergeDone(false);
    s.setInFirstMerge(true);
    const qint64 fetchedBefore = s.joinFetched();
    ZoneSyncEvent first = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    first.modifications = {coachRecord(SyncDataset::teams, QStringLiteral("K"), "k")};
    deliver(s, first);
    ZoneSyncEvent second = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    second.deletions = {coachID(SyncDataset::teams, QStringLiteral("K"))};
    deliver(s, second);
    ASSERT_EQ(s.joinBuffer().size(), 1u);
    const ArrivingBatch& buffered = s.joinBuffer().at(SyncDataset::teams);
    EXPECT_TRUE(buffered.records.empty());
    EXPECT_EQ(buffered.deletions, std::vector<QString>{QStringLiteral("K")});
    EXPECT_EQ(s.joinFetched(), fetchedBefore + 1);
    EXPECT_TRUE(adapter(SyncDataset::teams).calls.empty());

    // A state update is kept, not saved, until the first merge is done.
    const int saves = s.stateSaveRequests;
    ZoneSyncEvent update = eventOf(ZoneSyncEvent::Kind::stateUpdate);
    update.stateSerialization = "state one";
    deliver(s, update);
    EXPECT_EQ(s.engineState(), std::optional<QByteArray>("state one"));
    EXPECT_EQ(s.stateSaveRequests, saves);
    s.setFirstMergeDone(true);
    update.stateSerialization = "state two";
    deliver(s, update);
    EXPECT_EQ(s.engineState(), std::optional<QByteArray>("state two"));
    EXPECT_TRUE(s.engineStateUnsaved());
    EXPECT_EQ(s.stateSaveRequests, saves + 1);
}

// A join's page of large payloads: once the buffer holds more than its
// budget of payload bytes it is applied as a first merge while the fetch goes
// on, rather than held whole until the fetch ends. A fetch before the join's
// own (no safety backup yet) writes nothing and only buffers. The page is a
// little past the budget: the buffer goes in once, after the first group,
// and what follows stays within it.
TEST_F(EngineEventsTest, AJoinsBufferIsAppliedOncePastItsByteBudget)
{
    constexpr int count = 40;
    constexpr qint64 budget = lzfseDefaultMaxOutput;
    ArrivalSync& s = joined();
    s.setFirstMergeDone(false);
    s.setInFirstMerge(true);
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.keepPayloads = false;
    // Not JSON, so that reading it stops at once: only its bytes count.
    const QByteArray packed = packSyncPayload(QByteArray(coachItemUnpackedFloorBytes - 1, 'a'));
    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    for (int i = 0; i < count; ++i) {
        CloudRecord record = coachRecord(SyncDataset::teams, QStringLiteral("K%1").arg(i), "x");
        record.setField(QStringLiteral("payload"), packed);
        fetched.modifications << record;
    }
    const auto heldBytes = [&s] {
        qint64 bytes = 0;
        for (const auto& [dataset, batch] : s.joinBuffer()) {
            for (const IncomingRecord& record : batch.records)
                bytes += ArrivingBatch::payloadBytes(record);
        }
        return bytes;
    };
    const auto buffered = [&s] {
        const auto it = s.joinBuffer().find(SyncDataset::teams);
        return it == s.joinBuffer().end() ? size_t(0) : it->second.records.size();
    };

    deliver(s, fetched);
    EXPECT_TRUE(teams.calls.empty()) << "written before the safety backup";
    EXPECT_EQ(buffered(), size_t(count));
    EXPECT_GT(s.joinBufferBytes(), budget);
    EXPECT_EQ(s.joinBufferBytes(), heldBytes());

    // The same keys again, now in the join's fetch: the newer records take
    // the older ones' place, and the buffer goes in once past the budget.
    s.setJoinFetching(true);
    ResidentPeak memory;
    deliver(s, fetched);
    memory.stop();
    std::printf("[ measured ] join page of %d payloads of %lld KB: resident rise %ld MB over %ld MB\n", count,
                qlonglong(coachItemUnpackedFloorBytes / 1024), memory.rise(), memory.baseline());
    ASSERT_FALSE(teams.calls.empty());
    size_t applied = 0;
    std::set<QString> appliedKeys;
    for (const ScriptedAdapter::Call& call : teams.calls) {
        EXPECT_TRUE(call.firstMerge);
        applied += call.records.size();
        for (const IncomingRecord& record : call.records)
            appliedKeys.insert(record.key);
    }
    EXPECT_EQ(applied, appliedKeys.size()) << "a key applied twice";
    EXPECT_LT(buffered(), size_t(count));
    std::set<QString> everyKey = appliedKeys;
    for (const IncomingRecord& record : s.joinBuffer().at(SyncDataset::teams).records)
        everyKey.insert(record.key);
    EXPECT_EQ(everyKey.size(), size_t(count)) << "a record lost";
    EXPECT_LE(s.joinBufferBytes(), budget);
    EXPECT_EQ(s.joinBufferBytes(), heldBytes());
}

TEST_F(EngineEventsTest, AfterTheFirstMergeBatchesApplyInDatasetOrder)
{
    ArrivalSync& s = joined();
    std::vector<SyncDataset> order;
    for (SyncDataset dataset : {SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults})
        adapter(dataset).whileApplying = [&order, dataset] { order.push_back(dataset); };
    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    fetched.modifications = {coachRecord(SyncDataset::swimResults, QStringLiteral("S"), "s"),
                             coachRecord(SyncDataset::teams, QStringLiteral("T"), "t")};
    fetched.deletions = {coachID(SyncDataset::meets, QStringLiteral("M"))};
    deliver(s, fetched);
    EXPECT_EQ(order, (std::vector<SyncDataset>{SyncDataset::teams, SyncDataset::meets, SyncDataset::swimResults}));
    EXPECT_EQ(adapter(SyncDataset::teams).items.at(QStringLiteral("T")), QByteArray("t"));
    EXPECT_TRUE(s.joinBuffer().empty());
}

// A small record that unpacks to 2 MB of "[0,0,…]", as far as any payload
// may unpack however tightly packed: read off the interface thread, refused
// by the reader's value budget after a fraction of it, and parked with the
// reason on the diagnostics line; the rest of the page arrives.
TEST_F(EngineEventsTest, APayloadBombIsParkedWithItsReason)
{
    ArrivalSync& s = joined();
    QStringList diagnostics;
    setDiagnosticsSink([&diagnostics](const QString& line) { diagnostics << line; });
    const QByteArray zeros = "[" + QByteArray("0,").repeated(coachItemUnpackedFloorBytes / 2 - 2) + "0]";
    ASSERT_EQ(zeros.size(), coachItemUnpackedFloorBytes - 1);
    CloudRecord bomb = coachRecord(SyncDataset::teams, QStringLiteral("B"), zeros);
    ASSERT_LT(std::get<QByteArray>(*bomb.field(QStringLiteral("payload"))).size(), 64 * 1024);
    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    fetched.modifications = {bomb, coachRecord(SyncDataset::teams, QStringLiteral("T"), "t")};
    deliver(s, fetched);
    setDiagnosticsSink({});
    EXPECT_EQ(adapter(SyncDataset::teams).items.at(QStringLiteral("T")), QByteArray("t"));
    EXPECT_FALSE(adapter(SyncDataset::teams).items.contains(QStringLiteral("B")));
    EXPECT_TRUE(s.ledgers().at(SyncDataset::teams).parked.contains(QStringLiteral("B")));
    ASSERT_EQ(diagnostics.filter(QStringLiteral("set aside")).size(), 1) << diagnostics.join(u'\n').toStdString();
    EXPECT_TRUE(diagnostics.filter(QStringLiteral("set aside"))[0].contains(QLatin1String(WireJSON::tooManyValuesReason)));
}

// Forty records in one page, each a few dozen KB that would unpack to one
// string of 64 MB: each refused from its declared size before it is
// unpacked, parked with the reason; the rest of the page arrives, with the
// memory of no bomb taken and the interface thread never held for long.
TEST_F(EngineEventsTest, BombsOfOneLongStringAreRefusedBeforeTheyAreUnpacked)
{
    constexpr int bombs = 40;
    ArrivalSync& s = joined();
    QStringList diagnostics;
    setDiagnosticsSink([&diagnostics](const QString& line) { diagnostics << line; });
    QByteArray packed;
    {
        const QByteArray text = "\"" + QByteArray(64 * 1024 * 1024 - 3, 'a') + "\"";
        packed = packSyncPayload(text);
    }
    ASSERT_LT(packed.size(), 64 * 1024);
    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    for (int i = 0; i < bombs; ++i) {
        CloudRecord bomb = coachRecord(SyncDataset::teams, QStringLiteral("B%1").arg(i), "x");
        bomb.setField(QStringLiteral("payload"), packed);
        fetched.modifications << bomb;
    }
    fetched.modifications << coachRecord(SyncDataset::teams, QStringLiteral("T"), "t");

    // The interface thread's longest gap between ticks of a 1 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    ResidentPeak memory;
    sinceTick.start();
    ticker.start();
    deliver(s, fetched);
    ticker.stop();
    memory.stop();
    setDiagnosticsSink({});
    std::printf("[ measured ] %d bombs of %lld KB: resident rise %ld MB over %ld MB, longest interface gap %lld ms\n",
                bombs, qlonglong(packed.size() / 1024), memory.rise(), memory.baseline(), longestGap);

    EXPECT_EQ(adapter(SyncDataset::teams).items.at(QStringLiteral("T")), QByteArray("t"));
    const QStringList setAside = diagnostics.filter(QStringLiteral("set aside"));
    EXPECT_EQ(setAside.size(), bombs) << diagnostics.join(u'\n').toStdString();
    for (int i = 0; i < bombs; ++i) {
        EXPECT_FALSE(adapter(SyncDataset::teams).items.contains(QStringLiteral("B%1").arg(i)));
        EXPECT_TRUE(s.ledgers().at(SyncDataset::teams).parked.contains(QStringLiteral("B%1").arg(i)));
    }
    if (!setAside.isEmpty())
        EXPECT_TRUE(setAside[0].contains(QLatin1String("would unpack to 65535 KB"))) << setAside[0].toStdString();
    EXPECT_LT(memory.rise(), 300);
}

// Records in one page, each unpacking to the whole 64 MB a record may take:
// all of them arrive, read and applied one at a time, so the page never
// holds more than one of them unpacked.
TEST_F(EngineEventsTest, APageOfRecordsAtTheUnpackedLimitIsReadOneRecordAtATime)
{
    constexpr int records = 6;
    ArrivalSync& s = joined();
    adapter(SyncDataset::teams).keepPayloads = false;
    // One JSON string of letters at random, one in sixteen, among runs of
    // one letter: packs to a few MB, far looser than the ratio bound, so
    // nothing refuses it. Packed a megabyte at a time, each part once: a
    // stream is a run of blocks that ends with "bvx$".
    const auto part = [](char open, char close) {
        QByteArray text(1024 * 1024, 'a');
        quint32 state = 12345;
        for (qsizetype i = 0; i < text.size(); i += 16) {
            state = state * 1664525u + 1013904223u;
            text[i] = char('A' + (state >> 24) % 26);
        }
        if (open)
            text.front() = open;
        if (close)
            text.back() = close;
        QByteArray packed = packSyncPayload(text);
        EXPECT_TRUE(packed.endsWith("bvx$"));
        packed.chop(4);
        return packed;
    };
    const QByteArray middle = part(0, 0);
    QByteArray packed = part('"', 0);
    for (int i = 0; i < 62; ++i)
        packed += middle;
    packed += part(0, '"') + "bvx$";
    ASSERT_EQ(lzfseDecodedSize(packed), std::optional<qsizetype>(lzfseDefaultMaxOutput));
    ASSERT_EQ(coachItemUnpackedLimit(packed.size()), lzfseDefaultMaxOutput);
    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    for (int i = 0; i < records; ++i) {
        CloudRecord record = coachRecord(SyncDataset::teams, QStringLiteral("L%1").arg(i), "x");
        record.setField(QStringLiteral("payload"), packed);
        fetched.modifications << record;
    }
    fetched.modifications << coachRecord(SyncDataset::teams, QStringLiteral("T"), "t");
    fetched.deletions = {coachID(SyncDataset::teams, QStringLiteral("Gone"))};

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    ResidentPeak memory;
    sinceTick.start();
    ticker.start();
    // Unpacking six 64 MB payloads under the sanitizers takes seconds of
    // worker time each; with every core busy that can pass the usual bound.
    deliver(s, fetched, nullptr, std::chrono::minutes(3));
    ticker.stop();
    memory.stop();
    std::printf("[ measured ] %d records of %lld KB unpacking to 64 MB each: resident rise %ld MB over %ld MB, "
                "longest interface gap %lld ms\n",
                records, qlonglong(packed.size() / 1024), memory.rise(), memory.baseline(), longestGap);

    // Every record applied, each alone: none waits for another unpacked.
    const auto& calls = adapter(SyncDataset::teams).calls;
    std::set<QString> applied;
    for (const auto& call : calls) {
        qint64 large = 0;
        for (const IncomingRecord& record : call.records) {
            applied.insert(record.key);
            large += record.key.startsWith(u'L');
        }
        EXPECT_LE(large, 1);
    }
    EXPECT_EQ(applied.size(), std::size_t(records + 1));
    EXPECT_TRUE(s.ledgers().at(SyncDataset::teams).parked.empty());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().deletions, std::vector<QString>{QStringLiteral("Gone")});
    // Held at once they would take more than 1.1 GB (each is 64 MB of bytes
    // and 128 MB of text); one at a time is a few hundred MB, what the
    // sanitizer keeps of freed memory included.
    EXPECT_LT(memory.rise(), 900);
}

// A page is cut into groups by what its records would unpack to, read from
// their headers: small ones go together, a payload in a file (its size not
// known before it is read) goes alone, and a bomb refused unread takes no
// room.
TEST_F(EngineEventsTest, APageIsReadInGroupsWithinOneRecordsUnpackedLimit)
{
    ArrivalSync& s = joined();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("asset"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(packSyncPayload("f"));
    }
    CloudRecord inFile = coachRecord(SyncDataset::teams, QStringLiteral("f"), "x");
    inFile.removeField(QStringLiteral("payload"));
    inFile.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
    const QByteArray bomb = packSyncPayload("\"" + QByteArray(lzfseDefaultMaxOutput / 2 - 2, 'b') + "\"");
    ASSERT_GT(lzfseDecodedSize(bomb).value_or(0), coachItemUnpackedLimit(bomb.size()));
    CloudRecord refused = coachRecord(SyncDataset::teams, QStringLiteral("bomb"), "x");
    refused.setField(QStringLiteral("payload"), bomb);

    ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    fetched.modifications = {coachRecord(SyncDataset::teams, QStringLiteral("a"), "a"), refused,
                             coachRecord(SyncDataset::teams, QStringLiteral("b"), "b"), inFile,
                             coachRecord(SyncDataset::teams, QStringLiteral("c"), "c"),
                             coachRecord(SyncDataset::teams, QStringLiteral("d"), "d")};
    deliver(s, fetched);
    std::vector<std::vector<QString>> groups;
    for (const auto& call : adapter(SyncDataset::teams).calls) {
        groups.emplace_back();
        for (const IncomingRecord& record : call.records)
            groups.back().push_back(record.key);
    }
    EXPECT_EQ(groups, (std::vector<std::vector<QString>>{{"a", "b"}, {"f"}, {"c", "d"}}));
    EXPECT_EQ(adapter(SyncDataset::teams).items.at(QStringLiteral("f")), QByteArray("f"));
    EXPECT_TRUE(s.ledgers().at(SyncDataset::teams).parked.contains(QStringLiteral("bomb")));
}

// "[3,7,1,…]": `count` one-digit numbers at random. 999,000 of them are a
// 2 MB text that packs to about 570 KB, within every bound of size and of
// values, and takes about 120 MB read.
QByteArray oneDigitNumbers(int count, quint32 seed)
{
    QByteArray text;
    text.reserve(2 * count + 2);
    text += '[';
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (i)
            text += ',';
        text += char('0' + (seed >> 24) % 10);
    }
    text += ']';
    return text;
}

// An honest item of `entries` rows of short texts and small numbers, as a
// standards table is: it takes about fifteen times its text read.
QByteArray tableText(int entries, quint32 seed)
{
    QByteArray text = R"({"name":"Wide","entries":[)";
    for (int e = 0; e < entries; ++e) {
        seed = seed * 1664525u + 1013904223u;
        text += (e ? "," : "") + QByteArrayLiteral(R"({"id":")") + QByteArray::number(seed, 16)
            + R"(","event":"100 Free","minAge":)" + QByteArray::number(seed % 19) + R"(,"time":")"
            + QByteArray::number(20 + seed % 70) + R"(.00"})";
    }
    text += "]}";
    return text;
}

// A page of many-value payloads, each 2 MB of text that packs to 571 KB and
// would take about 120 MB read: each is set aside with its reason, the page
// takes a bounded amount of memory whatever the count, and the rest of the
// page arrives. The control is a page of the same count of honest items of
// the same text size, which all arrive.
TEST_F(EngineEventsTest, ManyValuePayloadsAreSetAsideWithinAParsedBound)
{
    struct Row {
        const char* name;
        int count;
        bool manyValues;
        bool joining;
    };
    const Row rows[] = {
        {"32 many-value payloads", 32, true, false},
        {"64 many-value payloads", 64, true, false},
        {"64 many-value payloads while joining", 64, true, true},
        {"control: 32 honest items of the same size", 32, false, false},
    };
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.keepPayloads = false;
    const QByteArray manyValues = packSyncPayload(oneDigitNumbers(999'000, 7));
    const QByteArray honest = packSyncPayload(tableText(26'000, 7));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s.setFirstMergeDone(!row.joining);
        s.setInFirstMerge(row.joining);
        s.setJoinFetching(row.joining);
        teams.calls.clear();
        teams.items.clear();
        QStringList diagnostics;
        setDiagnosticsSink([&diagnostics](const QString& line) { diagnostics << line; });
        ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
        const QByteArray& packed = row.manyValues ? manyValues : honest;
        for (int i = 0; i < row.count; ++i) {
            CloudRecord record = coachRecord(SyncDataset::teams, QStringLiteral("V%1").arg(i), "x");
            record.setField(QStringLiteral("payload"), packed);
            fetched.modifications << record;
        }
        fetched.modifications << coachRecord(SyncDataset::teams, QStringLiteral("T"), "t");
        QElapsedTimer clock;
        clock.start();
        ResidentPeak memory;
        deliver(s, fetched, nullptr, std::chrono::minutes(3));
        memory.stop();
        setDiagnosticsSink({});
        std::printf("[ measured ] %s (%lld KB packed each): resident rise %ld MB over %ld MB, %lld ms\n", row.name,
                    qlonglong(packed.size() / 1024), memory.rise(), memory.baseline(), qlonglong(clock.elapsed()));
        const QStringList setAside = diagnostics.filter(QStringLiteral("set aside"));
        std::set<QString> arrived;
        for (const ScriptedAdapter::Call& call : teams.calls) {
            for (const IncomingRecord& record : call.records)
                arrived.insert(record.key);
        }
        for (const auto& [dataset, batch] : s.joinBuffer()) {
            for (const IncomingRecord& record : batch.records)
                arrived.insert(record.key);
        }
        EXPECT_TRUE(arrived.contains(QStringLiteral("T")));
        if (row.manyValues) {
            EXPECT_EQ(setAside.size(), row.count) << diagnostics.join(u'\n').toStdString();
            if (!setAside.isEmpty())
                EXPECT_TRUE(setAside[0].contains(QLatin1String(WireJSON::tooManyValuesReason))) << setAside[0].toStdString();
            EXPECT_EQ(arrived.size(), size_t(1));
        } else {
            EXPECT_TRUE(setAside.isEmpty()) << diagnostics.join(u'\n').toStdString();
            EXPECT_EQ(arrived.size(), size_t(row.count + 1));
        }
        // Held at once, 32 of them took 3.6 GB.
        EXPECT_LT(memory.rise(), 512);
        s.clearJoinBuffer();
    }
}

// What a group holds read bounds it as well as what it unpacks to: items
// that take many times their text read go a few at a time, however small
// their text, and a group never holds more than its budget read, but for
// one record alone. Judged before each tree is made, so that the record
// that would pass the budget is not read into the group at all.
TEST_F(EngineEventsTest, AGroupIsBoundedByWhatItsRecordsHoldRead)
{
    constexpr qint64 budget = 64 * 1024 * 1024;
    struct Row {
        const char* name;
        int count;
        QByteArray text;
    };
    const Row rows[] = {
        {"tables of short texts and small numbers", 8, tableText(40'000, 3)},
        {"two-digit numbers", 24, [] {
             QByteArray text = "[";
             for (quint32 i = 0, seed = 9; i < 400'000; ++i) {
                 seed = seed * 1664525u + 1013904223u;
                 text += (i ? "," : "") + QByteArray::number((seed >> 24) % 100);
             }
             return text + "]";
         }()},
    };
    ArrivalSync& s = joined();
    ScriptedAdapter& teams = adapter(SyncDataset::teams);
    teams.keepPayloads = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        teams.calls.clear();
        teams.items.clear();
        ZoneSyncEvent fetched = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
        for (int i = 0; i < row.count; ++i)
            fetched.modifications << coachRecord(SyncDataset::teams, QStringLiteral("E%1").arg(i), row.text);
        deliver(s, fetched, nullptr, std::chrono::minutes(3));
        std::set<QString> applied;
        for (const ScriptedAdapter::Call& call : teams.calls) {
            ASSERT_FALSE(call.records.empty());
            qint64 held = 0;
            for (const IncomingRecord& record : call.records) {
                EXPECT_GT(record.parsedBytes, 5 * row.text.size()) << "the read tree is counted";
                held += ArrivingBatch::payloadBytes(record);
                applied.insert(record.key);
            }
            if (call.records.size() > 1)
                EXPECT_LE(held, budget) << call.records.size() << " records";
        }
        EXPECT_EQ(applied.size(), size_t(row.count)) << "a record lost";
        EXPECT_GT(teams.calls.size(), 2u) << "the text of all of them is far within one group's unpacked budget";
    }
}

TEST_F(EngineEventsTest, OnlyRecordsOfOurZoneWithADatasetAndAKeyArrive)
{
    ArrivalSync& s = joined();
    CloudRecord foreignZone = coachRecord(SyncDataset::teams, QStringLiteral("F"), "f");
    foreignZone = CloudRecord(CloudRecordID{CloudZoneID{QStringLiteral("Other")}, QStringLiteral("teams_F")},
                              QStringLiteral("CoachItem"));
    QList<CloudRecord> records;
    for (const QString& name : {QStringLiteral("teams"), QStringLiteral("bogus_K"), QStringLiteral("teams_"),
                                QStringLiteral("Teams_K")}) {
        CloudRecord r(CloudRecordID{ourZone(), name}, QStringLiteral("CoachItem"));
        r.setField(QStringLiteral("payload"), packSyncPayload("x"));
        records << r;
    }
    records << foreignZone;
    const QList<CloudRecordID> deletions = {CloudRecordID{ourZone(), QStringLiteral("teams")},
                                            CloudRecordID{ourZone(), QStringLiteral("meets_")},
                                            CloudRecordID{CloudZoneID{QStringLiteral("Other")}, QStringLiteral("teams_X")}};
    EXPECT_TRUE(s.arrivingBatches(records, deletions).empty());

    // A newer format is parked, not read; a key may hold underscores.
    CloudRecord newer = coachRecord(SyncDataset::meets, QStringLiteral("a_b"), "m");
    newer.setField(QStringLiteral("format"), qint64(2));
    const auto batches = s.arrivingBatches({newer, coachRecord(SyncDataset::meets, QStringLiteral("c"), "c")},
                                           {coachID(SyncDataset::meets, QStringLiteral("d"))});
    ASSERT_EQ(batches.size(), 1u);
    const ArrivingBatch& meets = batches.at(SyncDataset::meets);
    EXPECT_EQ(meets.parked.at(QStringLiteral("a_b")).format, 2);
    ASSERT_EQ(meets.records.size(), 1u);
    EXPECT_EQ(meets.records[0].key, QStringLiteral("c"));
    EXPECT_EQ(meets.deletions, std::vector<QString>{QStringLiteral("d")});
}

// A meet removed with more swims than a page holds: the swims' removals
// come pages before the meet's. They are applied at the end of the zone's
// fetch, after the meet's removal (so that it is read whole first), and a
// swim saved again in a later page stays. Meanwhile they are parked, so a
// restart still applies them, and count as no change from a newer version.
TEST_F(EngineEventsTest, SwimRemovalsOfAFetchGoAtItsEndAfterTheMeetsRemoval)
{
    ArrivalSync& s = joined();
    ZoneSyncEvent first = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    first.deletions = {coachID(SyncDataset::swimResults, QStringLiteral("S1")),
                       coachID(SyncDataset::swimResults, QStringLiteral("S2"))};
    deliver(s, first);
    EXPECT_TRUE(adapter(SyncDataset::swimResults).calls.empty());
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::swimResults).parked.at(QStringLiteral("S1")).deleted.value_or(false));
    EXPECT_EQ(s.parkedCount(), 0);

    ZoneSyncEvent second = eventOf(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
    second.modifications = {coachRecord(SyncDataset::swimResults, QStringLiteral("S2"), "s2")};
    second.deletions = {coachID(SyncDataset::meets, QStringLiteral("M"))};
    deliver(s, second);
    ASSERT_EQ(adapter(SyncDataset::meets).calls.size(), 1u);
    EXPECT_EQ(adapter(SyncDataset::meets).calls[0].deletions, std::vector<QString>{QStringLiteral("M")});
    ASSERT_EQ(adapter(SyncDataset::swimResults).calls.size(), 1u);
    EXPECT_TRUE(adapter(SyncDataset::swimResults).calls[0].deletions.empty());

    ZoneSyncEvent ended = eventOf(ZoneSyncEvent::Kind::didFetchRecordZoneChanges);
    ended.zone = ourZone();
    deliver(s, ended);
    ASSERT_EQ(adapter(SyncDataset::swimResults).calls.size(), 2u);
    EXPECT_EQ(adapter(SyncDataset::swimResults).calls[1].deletions, std::vector<QString>{QStringLiteral("S1")});
    EXPECT_TRUE(adapter(SyncDataset::swimResults).items.contains(QStringLiteral("S2")));
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::swimResults).parked.empty());
}

TEST_F(EngineEventsTest, TheEndOfAZoneFetch)
{
    ArrivalSync& s = joined();
    const auto ended = [](std::optional<CloudError> error, CloudZoneID zone = ourZone()) {
        ZoneSyncEvent event = eventOf(ZoneSyncEvent::Kind::didFetchRecordZoneChanges);
        event.zone = zone;
        event.error = std::move(error);
        return event;
    };
    s.setProblem(MacCloudSync::ProblemSource::fetch, QStringLiteral("earlier"));
    deliver(s, ended(CloudError(CloudErrorCode::zoneNotFound, QStringLiteral("no zone"))));
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(s.reporting().problems().at(MacCloudSync::ProblemSource::fetch), QStringLiteral("earlier"));

    deliver(s, ended(CloudError(CloudErrorCode::permissionFailure, QStringLiteral("denied"))));
    EXPECT_EQ(s.reporting().problems().at(MacCloudSync::ProblemSource::fetch), folderServiceWords().notAllowed);

    // Another zone's end is none of ours.
    s.setCloudUnreachable(true);
    deliver(s, ended(std::nullopt, CloudZoneID{QStringLiteral("Other")}));
    EXPECT_TRUE(s.reporting().problems().contains(MacCloudSync::ProblemSource::fetch));
    deliver(s, ended(std::nullopt));
    EXPECT_FALSE(s.reporting().problems().contains(MacCloudSync::ProblemSource::fetch));
    EXPECT_FALSE(s.cloudUnreachable());
    EXPECT_FALSE(s.isOffline());

    deliver(s, ended(CloudError(CloudErrorCode::userDeletedZone, QStringLiteral("deleted"))));
    expectTurnedOff(s, QStringLiteral("Sync Folder Data Removed"));
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("The app's data in the sync folder was deleted \u2014 on another computer, or from the "
                             "folder itself \u2014 so sync is off on this computer. Everything on this computer is "
                             "unchanged. Turn sync on again to upload it."));
}

ZoneSyncEvent accountEvent(ZoneSyncEvent::AccountChange kind, const QString& user)
{
    ZoneSyncEvent event = eventOf(ZoneSyncEvent::Kind::accountChange);
    event.accountChange = kind;
    event.currentUser = user;
    return event;
}

TEST_F(EngineEventsTest, SigningInToTheRecordedAccount)
{
    ArrivalSync& s = joined();
    // The first sign-in is recorded and saved.
    s.setUserRecordName(std::nullopt);
    s.setDirty({});
    s.setAccountMissing(true);
    const int saves = s.stateSaveRequests;
    deliver(s, accountEvent(ZoneSyncEvent::AccountChange::signIn, QStringLiteral("user-A")));
    EXPECT_EQ(s.meta().userRecordName, std::optional<QString>(QStringLiteral("user-A")));
    EXPECT_TRUE(s.metaUnsaved());
    EXPECT_GT(s.stateSaveRequests, saves);
    EXPECT_FALSE(s.accountMissing());
    EXPECT_EQ(s.accountDescription(), QStringLiteral("Signed in"));
    EXPECT_EQ(s.dirty(), everyDataset());

    // Again to the same account: every dataset dirty, a diff a second later.
    s.setDirty({});
    const int diffs = s.localDiffRuns;
    deliver(s, accountEvent(ZoneSyncEvent::AccountChange::signIn, QStringLiteral("user-A")));
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_TRUE(s.diffScheduled());
    advance(900ms);
    EXPECT_EQ(s.localDiffRuns, diffs);
    advance(200ms);
    EXPECT_EQ(s.localDiffRuns, diffs + 1);
    EXPECT_TRUE(s.isEnabled());
}

TEST_F(EngineEventsTest, AccountChangesThatTurnSyncOff)
{
    struct Case {
        ZoneSyncEvent::AccountChange change;
        QString user;
        QString message;
    };
    const Case cases[] = {
        // Through the folder (the backend here) the "account" is the data
        // in the folder: the texts name the folder, never an account.
        {ZoneSyncEvent::AccountChange::signIn, QStringLiteral("user-B"),
         QStringLiteral("The sync folder now holds other data than the data this computer was syncing with (it was "
                        "made anew, or another folder was chosen), so sync is off. Everything on this computer is "
                        "unchanged. Turn sync on again to sync with it.")},
        {ZoneSyncEvent::AccountChange::signOut, QString(),
         QStringLiteral("The sync folder's data can't be found any more, so sync is off on this computer. Everything "
                        "on this computer is unchanged. Turn sync on again once the folder is back.")},
        {ZoneSyncEvent::AccountChange::switchAccounts, QStringLiteral("user-C"),
         QStringLiteral("The sync folder now holds other data than the data this computer was syncing with (it was "
                        "made anew, or another folder was chosen), so sync is off. Everything on this computer is "
                        "unchanged. Turn sync on again to sync with it.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ArrivalSync& s = joined();
        s.setUserRecordName(QStringLiteral("user-A"));
        s.setDirty({});
        deliver(s, accountEvent(c.change, c.user));
        expectTurnedOff(s, QStringLiteral("Folder Sync Turned Off"));
        EXPECT_EQ(s.notice()->message, c.message);
        EXPECT_TRUE(s.dirty().empty());
        EXPECT_FALSE(s.diffScheduled());
        if (c.change == ZoneSyncEvent::AccountChange::signOut) {
            EXPECT_EQ(s.accountDescription(), QStringLiteral("Not signed in"));
        }
    }
}

TEST_F(EngineEventsTest, TheZoneDeletedOrReset)
{
    const auto deleted = [](CloudZoneDeletionReason reason, CloudZoneID zone = ourZone()) {
        ZoneSyncEvent event = eventOf(ZoneSyncEvent::Kind::fetchedDatabaseChanges);
        event.zoneDeletions = {CloudZoneDeletion{zone, reason}};
        return event;
    };
    {
        ArrivalSync& s = joined();
        deliver(s, deleted(CloudZoneDeletionReason::deleted, CloudZoneID{QStringLiteral("Other")}));
        EXPECT_TRUE(s.isEnabled());
        deliver(s, deleted(CloudZoneDeletionReason::purged));
        expectTurnedOff(s, QStringLiteral("Sync Folder Data Removed"));
    }
    // An encrypted-data reset turns sync off without a word, then on again
    // from the beginning, and says so once it is on.
    ArrivalSync& s = joined();
    const quint64 before = s.engineSerial();
    deliver(s, deleted(CloudZoneDeletionReason::encryptedDataReset));
    EXPECT_FALSE(s.engine() && s.engineSerial() == before);
    for (const SyncNotice& notice : s.recentNotices())
        EXPECT_NE(notice.title, QStringLiteral("Sync Folder Data Removed"));
    ASSERT_TRUE(pumpUntil([&s] { return s.notice() && s.notice()->title == QStringLiteral("Folder Sync Restarted"); }));
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("The app's data in the sync folder was reset, so this computer joined the sync folder "
                             "again from the beginning. A backup was made first."));
}

TEST_F(EngineEventsTest, TheZoneSavedOrNot)
{
    ArrivalSync& s = joined();
    s.setZoneReady(false);
    ZoneSyncEvent sent = eventOf(ZoneSyncEvent::Kind::sentDatabaseChanges);
    sent.savedZones = {ourZone()};
    deliver(s, sent);
    EXPECT_TRUE(s.meta().zoneReady);
    ZoneSyncEvent failed = eventOf(ZoneSyncEvent::Kind::sentDatabaseChanges);
    failed.failedZoneSaves = {{ourZone(), CloudError(CloudErrorCode::permissionFailure, QStringLiteral("no"))}};
    deliver(s, failed);
    EXPECT_EQ(s.reporting().problems().at(MacCloudSync::ProblemSource::send), folderServiceWords().notAllowed);
}

} // namespace engine_events_test

namespace engine_events_test {

// A peer's reset is followed once. Another soon after turns sync off with a
// word rather than joining again, and joining again within a minute makes no
// second safety backup of the same database.
TEST_F(EngineEventsTest, AResetSoonAfterRejoiningTurnsSyncOffAndBackupsStayOneAMinute)
{
    ZoneSyncEvent reset = eventOf(ZoneSyncEvent::Kind::fetchedDatabaseChanges);
    reset.zoneDeletions = {CloudZoneDeletion{ourZone(), CloudZoneDeletionReason::encryptedDataReset}};
    const auto backups = [] { return QDir(defaultBackupsFolder()).entryList(QDir::Files).size(); };

    // Joining made the first backup; within the minute, no other is made.
    ArrivalSync& s = joined();
    const qsizetype before = backups();
    ASSERT_GE(before, 1);
    deliver(s, reset);
    ASSERT_TRUE(pumpUntil([&s] { return s.notice() && s.notice()->title == QStringLiteral("Folder Sync Restarted"); }));
    ASSERT_TRUE(s.isEnabled());
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() && s.meta().firstMergeDone && !s.inFirstMerge(); }));
    EXPECT_EQ(backups(), before);
    ASSERT_TRUE(s.preSyncBackupName());
    EXPECT_TRUE(QFileInfo::exists(QDir(defaultBackupsFolder()).filePath(*s.preSyncBackupName())));

    deliver(s, reset);
    expectTurnedOff(s, QStringLiteral("Folder Sync Turned Off"));
    EXPECT_TRUE(s.notice()->message.contains(QStringLiteral("reset again"))) << s.notice()->message.toStdString();

    // Turned on by hand within the minute: the backup just made stands.
    (void)spawn(&s, s.switching().turnOn());
    ASSERT_TRUE(pumpUntil([&s] { return s.isEnabled() && !s.isWorking(); }));
    EXPECT_EQ(backups(), before);
}

} // namespace engine_events_test
