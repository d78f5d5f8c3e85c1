// Reading CoachItem records into what the engine applies or parks, and
// packing payloads into them.

#include "sync/engine/coach_item_record.h"

#include "common/peak_memory.h"
#include "common/qstring_printer.h"
#include "common/test_support.h"
#include "platform/lzfse.h"
#include "sync/engine/large_payloads_support.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/sync_dataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace coach_item_record_test {

using namespace qvl;
using namespace qvl::test;

CloudRecord record(const QString& name = QStringLiteral("teams_T1"))
{
    return CloudRecord(CloudRecordID{CloudZoneID{QStringLiteral("CoachData")}, name}, QStringLiteral("CoachItem"));
}

const QDateTime server = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
const QDateTime written = QDateTime(QDate(2026, 2, 1), QTime(9, 30), Qt::UTC);

TEST(CoachItemReading, WhatCannotBeReadIsParkedWithItsBytesAndFormat)
{
    const QByteArray packed = packSyncPayload(R"({"name":"Lions"})");
    struct Case {
        const char* name;
        std::function<void(CloudRecord&)> fill;
        std::optional<QByteArray> parkedBytes;
        qint64 format;
    };
    const Case cases[] = {
        {"format 2",
         [&](CloudRecord& r) {
             r.setField(QStringLiteral("payload"), packed);
             r.setField(QStringLiteral("format"), qint64(2));
         },
         packed, 2},
        {"format 2 written as a real number",
         [&](CloudRecord& r) {
             r.setField(QStringLiteral("payload"), packed);
             r.setField(QStringLiteral("format"), 2.0);
         },
         packed, 2},
        {"neither payload nor asset", [](CloudRecord& r) { r.setField(QStringLiteral("format"), qint64(1)); },
         std::nullopt, 1},
        {"a payload that is no LZFSE", [](CloudRecord& r) { r.setField(QStringLiteral("payload"), QByteArray("{\"a\":1}")); },
         QByteArray("{\"a\":1}"), 1},
        {"a payload of the wrong kind and no asset",
         [](CloudRecord& r) { r.setField(QStringLiteral("payload"), QStringLiteral("text")); }, std::nullopt, 1},
        {"an asset whose file is missing",
         [](CloudRecord& r) { r.setField(QStringLiteral("payloadAsset"), CloudAsset{QStringLiteral("/nonexistent/x")}); },
         std::nullopt, 1},
        {"a format that is no number",
         [](CloudRecord& r) { r.setField(QStringLiteral("format"), QStringLiteral("2")); }, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloudRecord r = record();
        r.setSystemFields(QStringLiteral("tag"), server, server);
        c.fill(r);
        EXPECT_FALSE(incomingRecord(r, QStringLiteral("T1")));
        const ParkedRecord parked = parkedRecord(r);
        EXPECT_EQ(parked.compressedPayload, c.parkedBytes);
        EXPECT_EQ(parked.format, c.format);
        EXPECT_FALSE(parked.deleted);
        EXPECT_EQ(parked.systemFields, r.encodeSystemFields());
        EXPECT_EQ(parked.serverModifiedAt, server);
    }
}

TEST(CoachItemReading, AReadableRecordKeepsItsBytesFieldsAndDates)
{
    const QByteArray json = R"({"name":"Lions"})";
    CloudRecord r = record();
    r.setField(QStringLiteral("payload"), packSyncPayload(json));
    r.setField(QStringLiteral("modifiedAt"), written);
    r.setSystemFields(QStringLiteral("tag"), server, server);
    const auto incoming = incomingRecord(r, QStringLiteral("T1"));
    ASSERT_TRUE(incoming);
    EXPECT_EQ(incoming->key, QStringLiteral("T1"));
    EXPECT_EQ(incoming->payload, json);
    EXPECT_EQ(incoming->compressedPayload, packSyncPayload(json));
    EXPECT_EQ(incoming->modifiedAt, written);
    EXPECT_EQ(incoming->serverModifiedAt, server);
    const auto back = recordFromSystemFields(incoming->systemFields, r.recordID(), QStringLiteral("CoachItem"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->changeTag(), QStringLiteral("tag"));

    // The asset's file is read when there is no inline payload.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("asset"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packSyncPayload(json));
    file.close();
    CloudRecord withAsset = record();
    withAsset.setField(QStringLiteral("payloadAsset"), CloudAsset{path});
    const auto fromAsset = incomingRecord(withAsset, QStringLiteral("T1"));
    ASSERT_TRUE(fromAsset);
    EXPECT_EQ(fromAsset->payload, json);
}

// What a payload's tree will take, judged from its text before the tree is
// made, is never less than what the tree takes once made, for payloads of
// every shape, those made to take many times their text among them; a
// record that would take more than the room it is given is left unread and
// said to be past it, not set aside.
TEST(CoachItemReading, WhatATreeWillTakeIsJudgedBeforeItIsMade)
{
    const auto repeated = [](const QByteArray& item, int count) {
        QByteArray text = "[";
        for (int i = 0; i < count; ++i)
            text += (i ? "," : "") + item;
        return text + "]";
    };
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"a team", R"({"name":"Lions","athletes":[{"id":"a1","first":"Ann","age":12},{"id":"a2","first":"Bo"}]})"},
        {"two-digit numbers", repeated("37", 100'000)},
        {"one-digit numbers, one past a power of two", repeated("7", 65'537)},
        {"texts of one letter", repeated(R"("k")", 100'000)},
        {"texts of two letters", repeated(R"("qz")", 100'000)},
        {"objects of one member", repeated(R"({"a":1})", 30'000)},
        {"members holding texts", [] {
             QByteArray text = "{";
             for (int i = 0; i < 20'000; ++i)
                 text += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":\"v\"";
             return text + "}";
         }()},
        {"a long text", "\"" + QByteArray(500'000, 'x') + "\""},
        {"nested arrays", QByteArray(100, '[') + QByteArray(100, ']')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WireJSON::Layout layout = WireJSON::layout(c.text);
        const WireJSON tree = WireJSON::read(c.text, layout);
        EXPECT_EQ(tree, WireJSON::read(c.text)) << "read the same with its layout";
        const qint64 estimate = layout.treeBytes;
        EXPECT_GE(estimate, coachItemParsedBytes(tree));
        // Not far above it either, or groups would be small.
        EXPECT_LT(estimate, 2 * coachItemParsedBytes(tree));
    }
    // Texts with escapes, and text that is no JSON: a layout never makes
    // the reader read otherwise.
    for (const QByteArray text : {QByteArray(R"(["a\"b\\c\u00e9","\ud83d\ude00",{"k\n":[1,[2,3]]}])"),
                                  QByteArray("[1,2"), QByteArray("[\"x"), QByteArray("]]],[{"), QByteArray("{\"a\" 1}")}) {
        SCOPED_TRACE(text.toStdString());
        const auto plain = WireJSON::tryRead(text);
        std::optional<WireJSON> laidOut;
        try {
            laidOut = WireJSON::read(text, WireJSON::layout(text));
        } catch (const JsonReadError&) {
        }
        EXPECT_EQ(plain, laidOut);
        if (laidOut)
            EXPECT_GE(WireJSON::layout(text).treeBytes, coachItemParsedBytes(*laidOut));
    }

    // Numbers at random, so that the payload packs like a real one.
    QByteArray text = "[";
    for (quint32 i = 0, seed = 5; i < 100'000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        text += (i ? "," : "") + QByteArray::number((seed >> 24) % 100);
    }
    text += "]";
    CloudRecord r = record();
    r.setField(QStringLiteral("payload"), packSyncPayload(text));
    const qint64 needs = qint64(text.size()) + qint64(packSyncPayload(text).size()) + WireJSON::layout(text).treeBytes;
    bool past = false;
    QString reason;
    EXPECT_FALSE(incomingRecord(r, QStringLiteral("T1"), &reason, needs - 1, &past));
    EXPECT_TRUE(past);
    EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    past = false;
    const auto read = incomingRecord(r, QStringLiteral("T1"), &reason, needs, &past);
    ASSERT_TRUE(read);
    EXPECT_FALSE(past);
    EXPECT_LE(read->parsedBytes, needs);
}

// The heap measured in a child: what the work keeps and hands back, and
// nothing of what another thread of the test allocates meanwhile; a child
// that does not end normally hands back nothing.
TEST(HeapRiseInChild, CountsTheWorkAloneWhateverOtherThreadsAllocate)
{
    std::atomic<bool> stop = false;
    std::atomic<int> rounds = 0;
    std::thread busy([&] {
        while (!stop) {
            std::vector<char> block(32 << 20, 'x');
            rounds += block[rounds % block.size()] == 'x';
        }
    });
    while (rounds == 0)
        std::this_thread::yield();
    const auto measured = heapRiseInChild([] {
        std::vector<std::vector<char>> held;
        for (int i = 0; i < 64; ++i)
            held.emplace_back(64 << 10, char(i));
        auto kept = new std::vector<char>(2 << 20, 'k');
        return kept->size() + held.size();
    });
    stop = true;
    busy.join();
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->result, (2u << 20) + 64);
    // What the work kept, give or take what the child's C library frees of
    // the parent's threads (their thread-local blocks) as it starts the
    // sampler's thread.
    EXPECT_GT(measured->endBytes, (2 << 20) - (256 << 10)) << "what the work kept";
    EXPECT_LT(measured->endBytes, 3 << 20) << "the other thread's blocks counted";
    EXPECT_GE(measured->peakBytes, measured->endBytes);
    EXPECT_LT(measured->peakBytes, 12 << 20) << "the other thread's blocks counted";

    const std::function<int()> failures[] = {
        [] { _exit(3); return 0; },
        [] { kill(getpid(), SIGKILL); return 0; },
    };
    for (const auto& failure : failures)
        EXPECT_FALSE(heapRiseInChild(failure));
}

// What a reading in a child process hands back to the test: plain bytes.
struct ReadFigures {
    bool read = false;
    bool parsed = false;
    long long parsedBytes = 0;
    long long textBytes = 0; // the text and its packed form
    long long tree = 0;      // what the heap held more with the reading kept
    char reason[256] = {};
};

void copyText(char (&to)[sizeof ReadFigures::reason], const QString& text)
{
    qstrncpy(to, text.toUtf8().constData(), sizeof to);
}

// The payloads that take the most memory read while passing every check:
// what their layout counts before the tree is made is what the tree then
// takes from the allocator (measured, at its peak and once made), not far
// above it; one value more is refused unread; and a text whose tree would
// take more than any real item is refused before any of it is made.
TEST(CoachItemReading, ThePayloadsThatTakeTheMostAreCountedBeforeTheyAreRead)
{
    for (const LargePayloadKind& kind : largePayloadKinds()) {
        SCOPED_TRACE(kind.name);
        const QByteArray text = largePayload(kind);
        const QByteArray packed = packSyncPayload(text);
        CloudRecord r = record();
        r.setField(QStringLiteral("payload"), packed);
        QString reason;
        bool past = false;
        const WireJSON::Layout layout = WireJSON::layout(text);
        {
            // Read in a child process, so that nothing another thread of
            // this process allocates or frees is counted with it.
            const auto measured = heapRiseInChild([&] {
                ReadFigures figures;
                const long long before = heapBytes();
                auto read = incomingRecord(r, QStringLiteral("T1"), &reason, std::numeric_limits<qint64>::max(), &past);
                copyText(figures.reason, reason);
                if (!read)
                    return figures;
                figures.read = true;
                figures.parsed = read->parsed != nullptr;
                figures.parsedBytes = read->parsedBytes;
                figures.textBytes = read->payload.size() + read->compressedPayload.size();
                // The text and its packed form are counted apart from the tree.
                figures.tree = heapBytes() - before - figures.textBytes;
                return figures;
            });
            ASSERT_TRUE(measured) << "the reading did not end normally in its own process";
            const ReadFigures& read = measured->result;
            ASSERT_TRUE(read.read) << read.reason;
            ASSERT_TRUE(read.parsed);
            std::printf("[ measured ] %s: %lld values, %lld KB of text, the tree %lld MB, counted %lld MB, rise at "
                        "the peak %lld MB\n",
                        kind.name, (long long)layout.values, (long long)text.size() / 1024, read.tree >> 20,
                        read.parsedBytes >> 20, measured->peakBytes >> 20);
            EXPECT_EQ(read.parsedBytes, layout.treeBytes);
            EXPECT_GE(read.parsedBytes, read.tree);
            EXPECT_LE(read.parsedBytes, read.tree + read.tree / 4) << "not far above what it takes";
            // At its peak, the reading held its text twice (packed and
            // unpacked) beside the tree, and little else.
            EXPECT_LE(measured->peakBytes, read.parsedBytes + 2 * read.textBytes + (8 << 20));
        }
        // Past the most: a value more where the count of values bounds the
        // payload; where its tree does, as many texts ten letters longer.
        const qsizetype most = mostLargePayloadValues(kind);
        const bool byTree = most < qsizetype(WireJSON::maxValuesPerPayload) - 1;
        const QByteArray more = byTree ? largePayload(LargePayloadKind{kind.name, kind.letters + 10}, most)
                                       : text.left(text.size() - 1) + (kind.letters ? ",\"x\"]" : ",1]");
        r.setField(QStringLiteral("payload"), packSyncPayload(more));
        EXPECT_FALSE(incomingRecord(r, QStringLiteral("T1"), &reason));
        if (byTree)
            EXPECT_TRUE(reason.startsWith(QStringLiteral("it would take "))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QLatin1String(WireJSON::tooManyValuesReason));
    }

    // Objects of one member: a tree of 27 times its text, more than any
    // real item takes, refused from its layout alone.
    QByteArray tooMuch = "[";
    for (quint32 i = 0, seed = 3; i < WireJSON::maxValuesPerPayload / 2 - 1; ++i) {
        seed = seed * 1664525u + 1013904223u;
        tooMuch += (i ? ",{\"" : "{\"") + QByteArray(1, char('a' + (seed >> 24) % 26)) + "\":"
            + QByteArray::number((seed >> 16) % 10) + "}";
    }
    tooMuch += "]";
    ASSERT_GT(WireJSON::layout(tooMuch).treeBytes, coachItemParsedLimit(tooMuch.size()));
    CloudRecord r = record();
    r.setField(QStringLiteral("payload"), packSyncPayload(tooMuch));
    const auto measured = heapRiseInChild([&] {
        ReadFigures figures;
        QString reason;
        figures.read = incomingRecord(r, QStringLiteral("T1"), &reason).has_value();
        copyText(figures.reason, reason);
        return figures;
    });
    ASSERT_TRUE(measured) << "the reading did not end normally in its own process";
    EXPECT_FALSE(measured->result.read);
    EXPECT_TRUE(QByteArray(measured->result.reason).startsWith("it would take ")) << measured->result.reason;
    EXPECT_LT(measured->peakBytes, 3LL * tooMuch.size()) << "no tree made";
    EXPECT_LT(measured->endBytes, 1 << 20);
}

TEST(CoachItemReading, TheWriterLineNamesTheVersionASettledConflictReplaced)
{
    const QString version = QStringLiteral("2.4 (311) Mac");
    EXPECT_EQ(coachItemWrittenBy(version, std::nullopt), version);
    EXPECT_EQ(coachItemWrittenBy(version, QString()), version);
    struct Case {
        const char* name;
        std::optional<CloudValue> writtenBy;
        std::optional<QString> replaced;
    };
    const Case cases[] = {
        {"ours, naming one", coachItemWrittenBy(version, QStringLiteral("7f3a-2")), QStringLiteral("7f3a-2")},
        {"ours, naming none", version, std::nullopt},
        {"the phone's", QStringLiteral("Harnel 5.1 iOS"), std::nullopt},
        {"no field", std::nullopt, std::nullopt},
        {"not text", CloudValue(qint64(3)), std::nullopt},
        {"an empty tag", version + QStringLiteral("; replaced "), std::nullopt},
        {"a tag with a space", version + QStringLiteral("; replaced a b"), std::nullopt},
        {"a tag too long", version + QStringLiteral("; replaced ") + QString(300, QLatin1Char('x')), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloudRecord r = record();
        r.setField(QStringLiteral("payload"), packSyncPayload(R"({"name":"Lions"})"));
        if (c.writtenBy)
            r.setField(QStringLiteral("writtenBy"), *c.writtenBy);
        EXPECT_EQ(coachItemReplacedTag(r), c.replaced);
        const auto incoming = incomingRecord(r, QStringLiteral("T1"));
        ASSERT_TRUE(incoming);
        EXPECT_EQ(incoming->replacedTag, c.replaced);
    }
}

TEST(CoachItemReading, TheEditDateFallsBackToTheServerDateThenTheDistantPast)
{
    const QByteArray packed = packSyncPayload("{}");
    CloudRecord both = record();
    both.setField(QStringLiteral("payload"), packed);
    both.setField(QStringLiteral("modifiedAt"), written);
    both.setSystemFields(QStringLiteral("t"), server, server);
    CloudRecord serverOnly = both;
    serverOnly.removeField(QStringLiteral("modifiedAt"));
    CloudRecord wrongKind = serverOnly;
    wrongKind.setField(QStringLiteral("modifiedAt"), QStringLiteral("yesterday"));
    CloudRecord neither = record();
    neither.setField(QStringLiteral("payload"), packed);

    EXPECT_EQ(incomingRecord(both, QStringLiteral("K"))->modifiedAt, written);
    EXPECT_EQ(incomingRecord(serverOnly, QStringLiteral("K"))->modifiedAt, server);
    EXPECT_EQ(incomingRecord(wrongKind, QStringLiteral("K"))->modifiedAt, server);
    const auto undated = incomingRecord(neither, QStringLiteral("K"));
    EXPECT_EQ(undated->modifiedAt, QDateTime(QDate(1932, 12, 13), QTime(20, 45, 52), Qt::UTC));
    EXPECT_FALSE(undated->serverModifiedAt);
    EXPECT_EQ(parkedRecord(neither).modifiedAt, coachItemDistantPast());

    // The distant past survives a ledger file unchanged.
    SyncLedger ledger;
    ledger.parked[QStringLiteral("K")] = parkedRecord(neither);
    const auto reread = SyncLedger::fromPropertyList(*ledger.toPropertyList());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->parked.at(QStringLiteral("K")).modifiedAt, coachItemDistantPast());
}

TEST(CoachItemReading, APayloadLargerThanAnyRecordMayCarryCountsAsUnreadable)
{
    CloudRecord r = record();
    r.setField(QStringLiteral("payload"), QByteArray(coachItemCompressedMaxBytes + 1, 'x'));
    EXPECT_FALSE(incomingRecord(r, QStringLiteral("T1")));
    const ParkedRecord parked = parkedRecord(r);
    EXPECT_FALSE(parked.compressedPayload);
    EXPECT_EQ(parked.format, 1);
}

TEST(CoachItemReading, APayloadPackedFarTighterThanARealOneIsRefusedUnopened)
{
    const auto longString = [](qsizetype bytes) { return "\"" + QByteArray(bytes - 2, 'a') + "\""; };
    // Text that packs about 1:8, as a real meet does.
    QByteArray meetLike;
    QRandomGenerator generator(11);
    while (meetLike.size() < 3 * 1024 * 1024)
        meetLike += R"({"time":)" + QByteArray::number(generator.bounded(20000, 90000)) + R"(,"place":)"
            + QByteArray::number(generator.bounded(1, 9)) + "},";
    meetLike = "[" + meetLike + "0]";
    struct Case {
        const char* name;
        QByteArray json;
        bool read;
    };
    const Case cases[] = {
        {"as tight as it likes within the floor", longString(coachItemUnpackedFloorBytes), true},
        {"past the floor at far more than the ratio", longString(coachItemUnpackedFloorBytes + 1), false},
        {"a large payload packed as real ones are", meetLike, true},
        {"64 MB from a few dozen KB", longString(lzfseDefaultMaxOutput), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloudRecord r = record();
        const QByteArray packed = packSyncPayload(c.json);
        r.setField(QStringLiteral("payload"), packed);
        QString reason;
        const auto incoming = incomingRecord(r, QStringLiteral("T1"), &reason);
        EXPECT_EQ(incoming.has_value(), c.read) << packed.size() << " packed of " << c.json.size();
        if (c.read) {
            EXPECT_TRUE(reason.isEmpty());
            continue;
        }
        EXPECT_TRUE(reason.contains(QStringLiteral("would unpack to %1 KB").arg(c.json.size() / 1024)))
            << reason.toStdString();
        EXPECT_EQ(parkedRecord(r).compressedPayload, packed) << "kept as it came";
    }
}

// Random bytes do not compress: a payload of that many bytes packs to a
// fixed overhead more, so a payload of a chosen packed size can be made.
QByteArray payloadPackingTo(qsizetype packedSize)
{
    QByteArray bytes(packedSize, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : bytes)
        c = char(generator.generate());
    for (int round = 0; round < 4; ++round) {
        const qsizetype size = packSyncPayload(bytes).size();
        if (size == packedSize)
            return bytes;
        bytes.resize(bytes.size() + (packedSize - size));
    }
    ADD_FAILURE() << "no payload packs to " << packedSize;
    return bytes;
}

class CoachItemPacking : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString outgoing() const { return dir.filePath(QStringLiteral("state/Outgoing")); }
};

TEST_F(CoachItemPacking, UpTo700000PackedBytesGoInlineAndMoreAsAFile)
{
    const QByteArray inlinePayload = payloadPackingTo(700'000);
    CloudRecord r = record();
    r.setField(QStringLiteral("payloadAsset"), CloudAsset{QStringLiteral("/old")});
    const auto none = packCoachItem(r, inlinePayload, written, outgoing(), QStringLiteral("1.0 (1) Mac"));
    EXPECT_FALSE(none);
    ASSERT_TRUE(r.field(QStringLiteral("payload")));
    EXPECT_EQ(std::get<QByteArray>(*r.field(QStringLiteral("payload"))).size(), 700'000);
    EXPECT_FALSE(r.field(QStringLiteral("payloadAsset")));
    EXPECT_EQ(std::get<QDateTime>(*r.field(QStringLiteral("modifiedAt"))), written);
    EXPECT_EQ(std::get<qint64>(*r.field(QStringLiteral("format"))), 1);
    EXPECT_EQ(std::get<QString>(*r.field(QStringLiteral("writtenBy"))), QStringLiteral("1.0 (1) Mac"));
    EXPECT_FALSE(QFileInfo::exists(outgoing()));

    const QByteArray large = payloadPackingTo(700'001);
    const auto path = packCoachItem(r, large, written, outgoing(), QStringLiteral("v"));
    ASSERT_TRUE(path);
    EXPECT_FALSE(r.field(QStringLiteral("payload")));
    ASSERT_TRUE(r.field(QStringLiteral("payloadAsset")));
    EXPECT_EQ(std::get<CloudAsset>(*r.field(QStringLiteral("payloadAsset"))).filePath, *path);
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_EQ(stored.size(), 700'001);
    EXPECT_EQ(lzfseDecompress(stored), large);
    EXPECT_EQ(QFileInfo(outgoing()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // What was packed reads back.
    const auto back = incomingRecord(r, QStringLiteral("T1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->payload, large);

    // Every packing writes a file of its own.
    const auto second = packCoachItem(r, large, written, outgoing(), QStringLiteral("v"));
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *path);
}

TEST_F(CoachItemPacking, AKeyFromAnotherDeviceNeverLeavesTheOutgoingFolder)
{
    const QByteArray large = payloadPackingTo(700'001);
    for (const QString& name : {QStringLiteral("teams_../../x"), QStringLiteral("teams_/etc/passwd"),
                                QStringLiteral("teams_a/b\\c")}) {
        SCOPED_TRACE(name.toStdString());
        CloudRecord r = record(name);
        const auto path = packCoachItem(r, large, written, outgoing(), QStringLiteral("v"));
        ASSERT_TRUE(path);
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(outgoing()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(*path).fileName().endsWith(QStringLiteral(".lzfse")));
        EXPECT_FALSE(QFileInfo(*path).fileName().contains(QStringLiteral("..")));
    }
    EXPECT_EQ(QDir(outgoing()).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(CoachItemPacking, AFolderThatCannotBeMadeThrows)
{
    QFile blocker(dir.filePath(QStringLiteral("state")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CloudRecord r = record();
    EXPECT_THROW(packCoachItem(r, payloadPackingTo(700'001), written, outgoing(), QStringLiteral("v")), Error);
}

} // namespace coach_item_record_test
