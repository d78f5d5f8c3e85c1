#include "sync/state/sync_shadow_store.h"

#include "store/files/backup_file_io.h"

#include "sync/state/sync_diagnostics.h"
#include "sync/wire/payload_packing.h"

#include "common/qstring_printer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <sys/stat.h>

namespace qvl {

namespace sync_shadow_store_test {

class ShadowStoreTest : public ::testing::Test {
protected:
    ShadowStoreTest()
        : capture([this](const QString& line) {
            std::lock_guard lock(linesMutex);
            lines.append(line);
        })
    {
    }

    QString state() const { return dir.path() + QStringLiteral("/DB"); }
    QString adapters() const { return state() + QStringLiteral("/adapters"); }
    QString file(const QString& name) const { return adapters() + QLatin1Char('/') + name; }

    QStringList takeLines()
    {
        queue.waitUntilIdle();
        std::lock_guard lock(linesMutex);
        return std::exchange(lines, {});
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("test.CloudSync.files")};
    std::mutex linesMutex;
    QStringList lines;
    CloudSyncDiagnosticCapture capture;
};

QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

const QByteArray payloadA = "{\"id\":\"A\",\"name\":\"Ann\"}";
const QByteArray payloadB = "{\"id\":\"B\",\"name\":\"Ben\"}";

} // namespace sync_shadow_store_test

using namespace sync_shadow_store_test;

TEST_F(ShadowStoreTest, ANewStateFolderStartsUnverifiedAndTheFirstSaveWritesTheMap)
{
    SyncShadowStore store(state(), queue);
    EXPECT_EQ(store.folder(), adapters());
    EXPECT_EQ(store.ids().unverified.size(), 10u);
    EXPECT_TRUE(store.ids().unverified.contains(QStringLiteral("attendanceCodes")));
    EXPECT_TRUE(store.idsDirty());
    EXPECT_FALSE(QFileInfo::exists(adapters())); // nothing made before a save

    store.save();
    queue.waitUntilIdle();
    EXPECT_FALSE(store.idsDirty());
    const auto written = SyncIDMap::fromJSON(read(file(QStringLiteral("id-map.json"))));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, store.ids());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file(QStringLiteral("id-map.json"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const QString& folder : {state(), adapters()}) {
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(takeLines().isEmpty());

    // A new store reads it back: nothing to write.
    SyncShadowStore again(state(), queue);
    EXPECT_EQ(again.ids(), store.ids());
    EXPECT_FALSE(again.idsDirty());
}

TEST_F(ShadowStoreTest, AnUnreadableMapIsMovedAsideAndReplaced)
{
    write(file(QStringLiteral("id-map.json")), "{not json");
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    SyncShadowStore store(state(), queue);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(store.ids().unverified.size(), 10u);
    const QStringList aside = QDir(adapters()).entryList({QStringLiteral("id-map-unreadable-*.json")});
    ASSERT_EQ(aside.size(), 1);
    const qint64 seconds = aside[0].mid(18).chopped(5).toLongLong();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(read(file(aside[0])), "{not json");
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("id-map.json"))));

    store.save();
    queue.waitUntilIdle();
    EXPECT_EQ(SyncIDMap::fromJSON(read(file(QStringLiteral("id-map.json")))), store.ids());
}

// The map of a database as large as the store opens: a million linked swims
// read back whole, not taken for unreadable (and moved aside, with every
// dataset to check again) by a bound that is meant for a peer's payloads.
TEST_F(ShadowStoreTest, AMapOfAMillionLinksReadsBack)
{
    constexpr int links = 1'000'000;
    SyncIDMap map;
    for (int i = 0; i < links; ++i) {
        // Made in order, so that making the map takes no searching.
        const QString remote = QStringLiteral("%1-0000-4000-8000-000000000000").arg(i, 8, 16, QLatin1Char('0'));
        const QString local = QStringLiteral("%1-1111-4000-8000-111111111111").arg(i, 8, 16, QLatin1Char('0'));
        map.swims.toLocal.emplace_hint(map.swims.toLocal.end(), remote, local);
        map.swims.toRemote.emplace_hint(map.swims.toRemote.end(), local, remote);
    }
    {
        SyncShadowStore store(state(), queue);
        store.updateIDs(map);
        store.save();
        queue.waitUntilIdle();
    }
    SyncShadowStore again(state(), queue);
    EXPECT_EQ(again.ids().swims.toLocal.size(), size_t(links));
    EXPECT_EQ(again.ids().swims.toRemote.size(), size_t(links));
    EXPECT_TRUE(again.ids().unverified.empty()) << "no dataset to check again";
    EXPECT_FALSE(again.idsDirty());
    EXPECT_TRUE(QDir(adapters()).entryList({QStringLiteral("id-map-unreadable-*.json")}).isEmpty());
}

TEST_F(ShadowStoreTest, ShadowsRoundTripWithTheirDigests)
{
    {
        SyncShadowStore store(state(), queue);
        store.setShadow(payloadA, QStringLiteral("A"), SyncDataset::teams);
        store.setShadow(payloadB, QStringLiteral("B"), SyncDataset::teams);
        store.setShadow(payloadB, QStringLiteral("B"), SyncDataset::swimResults);
        store.save();
        EXPECT_FALSE(store.isDirty(SyncDataset::teams));
    }
    // Not waiting for the queue: loading reads after the queued writes.
    SyncShadowStore store(state(), queue);
    EXPECT_EQ(store.shadows(SyncDataset::teams),
              (std::map<QString, QByteArray>{{QStringLiteral("A"), payloadA}, {QStringLiteral("B"), payloadB}}));
    EXPECT_EQ(store.hashes(SyncDataset::teams),
              (std::map<QString, QByteArray>{{QStringLiteral("A"), sha(payloadA)}, {QStringLiteral("B"), sha(payloadB)}}));
    EXPECT_EQ(store.shadowKeys(SyncDataset::swimResults), std::set<QString>{QStringLiteral("B")});
    EXPECT_TRUE(store.shadows(SyncDataset::meets).empty());
    EXPECT_EQ(store.shadowData(QStringLiteral("A"), SyncDataset::teams), payloadA);
    EXPECT_EQ(store.shadowData(QStringLiteral("A"), SyncDataset::swimResults), std::nullopt);
    const auto decoded = store.decodedShadow(QStringLiteral("A"), SyncDataset::teams);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->stringForKey(u"name"), QStringLiteral("Ann"));

    // The file holds the packed payloads with their hashes and sizes, and
    // they are read as they are: nothing is unpacked until a shadow is read.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("shadows-teams.json"))));
    const auto packed = SyncShadowStore::decodeBinaryShadowFile(read(file(QStringLiteral("shadows-teams.bin"))));
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(unpackSyncPayload(packed->at(QStringLiteral("A")).packed), payloadA);
    {
        SyncShadowStore fresh(state(), queue);
        const auto loaded = fresh.snapshot(SyncDataset::teams);
        ASSERT_EQ(loaded->size(), 2u);
        for (const auto& [key, shadow] : *loaded) {
            const QByteArray& payload = key == QStringLiteral("A") ? payloadA : payloadB;
            EXPECT_TRUE(shadow.bytes.isEmpty()) << "kept packed";
            EXPECT_EQ(shadow.size, payload.size());
            EXPECT_EQ(shadow.hash, sha(payload));
            EXPECT_EQ(shadow.payload(), payload);
        }
    }

    // Removal is written too.
    store.setShadow(std::nullopt, QStringLiteral("A"), SyncDataset::teams);
    store.save();
    SyncShadowStore third(state(), queue);
    EXPECT_EQ(third.shadowKeys(SyncDataset::teams), std::set<QString>{QStringLiteral("B")});
}

// The shadow file written member by member is the one its tree writes,
// whatever the keys: none, plain ones, ones to escape, and keys whose order
// as texts is not the file's (a character past the surrogates beside one
// written with them), given in either order or twice (the first kept).
TEST(ShadowFileTest, IsWhatItsTreeWritesForKeysOfEveryKind)
{
    const auto treeOf = [](const std::vector<std::pair<QString, QByteArray>>& packed) {
        WireJSON::Object object;
        for (const auto& [key, bytes] : packed)
            object.emplace(key, WireJSON(QString::fromLatin1(bytes.toBase64())));
        return WireJSON(std::move(object)).write();
    };
    const QByteArray a = packSyncPayload(QByteArrayLiteral(R"({"name":"Ann"})"));
    const QByteArray b = packSyncPayload(QByteArrayLiteral(R"({"name":"Bo"})"));
    const QString fullWidth = QString(QChar(0xFF21));
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const std::pair<const char*, std::vector<std::pair<QString, QByteArray>>> cases[] = {
        {"none", {}},
        {"plain keys", {{QStringLiteral("0A1B"), a}, {QStringLiteral("Z"), b}, {QStringLiteral("z"), a}}},
        {"keys to escape", {{QStringLiteral("a\"b"), a}, {QStringLiteral("a\\b\n"), b}, {QStringLiteral("\u00e9"), a}}},
        {"text order", {{emoji, a}, {fullWidth, b}}},
        {"the other order", {{fullWidth, b}, {emoji, a}}},
        {"a key twice", {{QStringLiteral("A"), a}, {QStringLiteral("A"), b}}},
    };
    for (const auto& [what, packed] : cases) {
        SCOPED_TRACE(what);
        const QByteArray written = SyncShadowStore::encodeShadowFile(packed);
        EXPECT_EQ(written, treeOf(packed));
        const auto read = SyncShadowStore::decodeShadowFile(written);
        ASSERT_TRUE(read.has_value());
        std::set<QString> keys;
        for (const auto& shadow : packed)
            keys.insert(shadow.first);
        EXPECT_EQ(read->size(), keys.size());
    }
}

// A shadow file is read straight from its bytes when it is in the form a
// save writes it, and as a tree otherwise: either way it reads the same. (A
// space before the file sends it to the tree.)
TEST(ShadowFileTest, ReadsTheSameAsItsTreeInAnyForm)
{
    // Base64 of these holds "/" (written "\/") and "+".
    const QByteArray slashes = QByteArray::fromHex("fffffbeffe");
    const QByteArray a = packSyncPayload(QByteArrayLiteral(R"({"name":"Ann"})"));
    const QByteArray written = SyncShadowStore::encodeShadowFile(std::vector<std::pair<QString, QByteArray>>{
        {QStringLiteral("0A1B"), slashes}, {QStringLiteral("B-2"), a}, {QStringLiteral("b"), QByteArray()}});
    ASSERT_TRUE(written.contains("\\/"));
    const std::pair<const char*, QByteArray> cases[] = {
        {"as written", written},
        {"none", "{}"},
        {"not Base64", R"({"a":"QQ=!","b":"QQ=="})"},
        {"an escape but the writer's", R"({"a":"\u0051Q==","b":"QQ=="})"},
        {"a broken escape", R"({"a":"QQ\=="})"},
        {"an escaped key", R"({"a\"b":"QQ=="})"},
        {"a key not ASCII", "{\"\xc3\xa9\":\"QQ==\"}"},
        {"keys out of order", R"({"b":"QQ==","a":"Qg=="})"},
        {"a key twice", R"({"a":"QQ==","a":"Qg=="})"},
        {"a value not a text", R"({"a":17,"b":"QQ=="})"},
        {"bytes after the end", R"({"a":"QQ=="}x)"},
        {"cut short", R"({"a":"QQ==")"},
        {"a space inside", R"({"a": "QQ=="})"},
        {"not an object", R"(["QQ=="])"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto read = SyncShadowStore::decodeShadowFile(bytes);
        EXPECT_EQ(read, SyncShadowStore::decodeShadowFile(" " + bytes));
        if (QByteArrayView(what) == "as written") {
            ASSERT_TRUE(read);
            EXPECT_EQ(read->at(QStringLiteral("0A1B")), slashes);
            EXPECT_EQ(read->size(), size_t(3));
        }
    }
}

TEST_F(ShadowStoreTest, APreparedShadowIsStoredAndSavedLikeAnyOther)
{
    const QByteArray payload = R"({"id":"A","name":"Pool"})";
    {
        SyncShadowStore store(state(), queue);
        const auto prepared = SyncShadowStore::prepareShadow(payload);
        store.setPreparedShadow(prepared, QStringLiteral("A"), SyncDataset::facilities);
        store.setShadow(payload, QStringLiteral("B"), SyncDataset::facilities);
        EXPECT_EQ(store.shadowData(QStringLiteral("A"), SyncDataset::facilities), std::optional(payload));
        EXPECT_EQ(store.hashes(SyncDataset::facilities).at(QStringLiteral("A")),
                  store.hashes(SyncDataset::facilities).at(QStringLiteral("B")));
        EXPECT_TRUE(store.isDirty(SyncDataset::facilities));
        store.save();
        queue.waitUntilIdle();
        // The same bytes again change nothing.
        store.setPreparedShadow(prepared, QStringLiteral("A"), SyncDataset::facilities);
        EXPECT_FALSE(store.isDirty(SyncDataset::facilities));
    }
    SyncShadowStore again(state(), queue);
    EXPECT_EQ(again.shadowData(QStringLiteral("A"), SyncDataset::facilities), std::optional(payload));
    EXPECT_TRUE(takeLines().isEmpty());
}

// A shadow kept only in its packed form (as the cloud's entry holds it)
// reads back as its bytes, counts as the same shadow as those bytes given
// unpacked, and is saved and read again like any other; packed bytes that do
// not unpack read as none.
TEST_F(ShadowStoreTest, AShadowKeptPackedReadsAndComparesAsItsBytes)
{
    const QByteArray pool = R"({"id":"A","name":"Pool"})";
    const QByteArray annex = R"({"id":"B","name":"Annex"})";
    const QByteArray packedPool = packSyncPayload(pool);
    const SyncShadowStore::PreparedShadow packedOnly{QByteArray(), sha(pool), packedPool};
    EXPECT_EQ(packedOnly.payload(), std::optional(pool));
    {
        SyncShadowStore store(state(), queue);
        store.setPreparedShadow(packedOnly, QStringLiteral("A"), SyncDataset::facilities);
        EXPECT_EQ(store.shadowData(QStringLiteral("A"), SyncDataset::facilities), std::optional(pool));
        EXPECT_EQ(store.shadows(SyncDataset::facilities).at(QStringLiteral("A")), pool);
        ASSERT_TRUE(store.decodedShadow(QStringLiteral("A"), SyncDataset::facilities));
        EXPECT_EQ(store.hashes(SyncDataset::facilities).at(QStringLiteral("A")), sha(pool));
        store.save();
        queue.waitUntilIdle();

        // The same bytes, unpacked or packed, change nothing; others do.
        store.setShadow(pool, QStringLiteral("A"), SyncDataset::facilities);
        store.setPreparedShadow(SyncShadowStore::prepareShadow(pool), QStringLiteral("A"), SyncDataset::facilities);
        EXPECT_FALSE(store.isDirty(SyncDataset::facilities));
        std::vector<QString> stored;
        SyncShadowStore::PreparedShadows same{{QStringLiteral("A"), SyncShadowStore::prepareShadow(pool)}};
        EXPECT_FALSE(SyncShadowStore::withPreparedShadows(*store.snapshot(SyncDataset::facilities), same, stored));
        SyncShadowStore::PreparedShadows other{
            {QStringLiteral("A"), SyncShadowStore::PreparedShadow{QByteArray(), sha(annex), packSyncPayload(annex)}}};
        const auto merged = SyncShadowStore::withPreparedShadows(*store.snapshot(SyncDataset::facilities), other, stored);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->at(QStringLiteral("A")).payload(), std::optional(annex));
        EXPECT_EQ(stored, std::vector<QString>{QStringLiteral("A")});
    }
    SyncShadowStore again(state(), queue);
    EXPECT_EQ(again.shadowData(QStringLiteral("A"), SyncDataset::facilities), std::optional(pool));

    const SyncShadowStore::Shadow broken{QByteArray(), sha(pool), QByteArray("bvx2 not a stream")};
    EXPECT_FALSE(broken.payload());
    EXPECT_TRUE(takeLines().isEmpty());
}

// A snapshot stays as it was while the store changes; a map made over it
// with prepared shadows takes the store's place only while nothing changed
// since the snapshot, and is then saved like shadows stored one by one.
TEST_F(ShadowStoreTest, SnapshotsStayPutAndAMapMadeOverOneReplacesOnlyAnUnchangedStore)
{
    const QByteArray pool = R"({"id":"A","name":"Pool"})";
    const QByteArray annex = R"({"id":"B","name":"Annex"})";
    const QByteArray gym = R"({"id":"C","name":"Gym"})";
    SyncShadowStore store(state(), queue);
    store.setShadow(pool, QStringLiteral("A"), SyncDataset::facilities);
    store.save();
    queue.waitUntilIdle();

    const auto snapshot = store.snapshot(SyncDataset::facilities);
    const quint64 revision = store.revision();
    store.setShadow(gym, QStringLiteral("C"), SyncDataset::facilities);
    EXPECT_EQ(snapshot->size(), 1u) << "a write after the snapshot leaves it as it was";
    EXPECT_EQ(store.shadowKeys(SyncDataset::facilities), (std::set<QString>{QStringLiteral("A"), QStringLiteral("C")}));

    SyncShadowStore::PreparedShadows prepared{
        {QStringLiteral("A"), SyncShadowStore::prepareShadow(pool)}, // the same bytes: stays out
        {QStringLiteral("B"), SyncShadowStore::prepareShadow(annex)}};
    std::vector<QString> stored;
    auto merged = SyncShadowStore::withPreparedShadows(*snapshot, prepared, stored);
    ASSERT_TRUE(merged);
    EXPECT_EQ(stored, std::vector<QString>{QStringLiteral("B")});
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared.front().first, QStringLiteral("A"));
    EXPECT_FALSE(store.replaceShadows(SyncDataset::facilities, revision, merged)) << "C came after the snapshot";
    EXPECT_EQ(store.shadowData(QStringLiteral("C"), SyncDataset::facilities), std::optional(gym));

    // Nothing to store gives no map.
    SyncShadowStore::PreparedShadows same{{QStringLiteral("A"), SyncShadowStore::prepareShadow(pool)}};
    std::vector<QString> none;
    EXPECT_FALSE(SyncShadowStore::withPreparedShadows(*store.snapshot(SyncDataset::facilities), same, none));

    store.save();
    queue.waitUntilIdle();
    const auto current = store.snapshot(SyncDataset::facilities);
    const quint64 now = store.revision();
    // A shadow already held after one stored stays in the list, moved up.
    SyncShadowStore::PreparedShadows more{{QStringLiteral("B"), SyncShadowStore::prepareShadow(annex)},
                                          {QStringLiteral("C"), SyncShadowStore::prepareShadow(gym)}};
    stored.clear();
    EXPECT_TRUE(store.replaceShadows(SyncDataset::facilities, now,
                                     SyncShadowStore::withPreparedShadows(*current, more, stored)));
    EXPECT_EQ(stored, std::vector<QString>{QStringLiteral("B")});
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more.front().first, QStringLiteral("C"));
    EXPECT_EQ(more.front().second.bytes, gym);
    EXPECT_NE(store.revision(), now);
    EXPECT_TRUE(store.isDirty(SyncDataset::facilities));
    EXPECT_EQ(store.hashes(SyncDataset::facilities).at(QStringLiteral("B")),
              QCryptographicHash::hash(annex, QCryptographicHash::Sha256));
    store.save();
    queue.waitUntilIdle();
    SyncShadowStore again(state(), queue);
    EXPECT_EQ(again.shadowKeys(SyncDataset::facilities),
              (std::set<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(again.shadowData(QStringLiteral("B"), SyncDataset::facilities), std::optional(annex));
    EXPECT_TRUE(takeLines().isEmpty());
}

// A map handed over with its saved form is saved from that form, which
// packed the shadows given unpacked; a change made after the handover is
// saved too, the form no longer standing for the map.
TEST_F(ShadowStoreTest, AMapHandedOverWithItsSavedFormIsSavedAsItStandsAtTheSave)
{
    const QByteArray pool = R"({"id":"A","name":"Pool"})";
    const QByteArray annex = R"({"id":"B","name":"Annex"})";
    const QByteArray gym = R"({"id":"C","name":"Gym"})";
    struct Case {
        const char* title;
        bool changedAfter;
    };
    for (const Case c : {Case{"saved as handed over", false}, Case{"changed after the handover", true}}) {
        SCOPED_TRACE(c.title);
        SyncShadowStore store(state(), queue);
        store.setShadow(pool, QStringLiteral("A"), SyncDataset::facilities);
        store.save();
        queue.waitUntilIdle();
        const quint64 revision = store.revision();
        auto map = std::make_shared<SyncShadowStore::ShadowMap>(*store.snapshot(SyncDataset::facilities));
        (*map)[QStringLiteral("B")] = SyncShadowStore::Shadow{annex, sha(annex), {}};
        auto form = SyncShadowStore::savedFormOf(*map);
        ASSERT_EQ(form.size(), 2u);
        EXPECT_FALSE(map->at(QStringLiteral("B")).packed.isEmpty()) << "packed in the map too";
        ASSERT_TRUE(store.replaceShadows(SyncDataset::facilities, revision, map, std::move(form)));
        map.reset();
        if (c.changedAfter)
            store.setShadow(gym, QStringLiteral("C"), SyncDataset::facilities);
        store.save();
        queue.waitUntilIdle();
        SyncShadowStore again(state(), queue);
        const std::set<QString> expected = c.changedAfter
            ? std::set<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
            : std::set<QString>{QStringLiteral("A"), QStringLiteral("B")};
        EXPECT_EQ(again.shadowKeys(SyncDataset::facilities), expected);
        EXPECT_EQ(again.shadowData(QStringLiteral("B"), SyncDataset::facilities), std::optional(annex));
        if (c.changedAfter)
            EXPECT_EQ(again.shadowData(QStringLiteral("C"), SyncDataset::facilities), std::optional(gym));
        QFile::remove(file(SyncShadowStore::shadowFileName(SyncDataset::facilities)));
    }
    EXPECT_TRUE(takeLines().isEmpty());
}

namespace sync_shadow_store_test {

// How a shadow or a prepared shadow holds its bytes.
enum class Held { unpacked, packedOnly, both };

QByteArray payloadOf(const QString& key, int version)
{
    return QStringLiteral("{\"id\":\"%1\",\"v\":%2}").arg(key).arg(version).toUtf8();
}

SyncShadowStore::Shadow shadowOf(const QString& key, int version, Held held)
{
    const QByteArray bytes = payloadOf(key, version);
    return SyncShadowStore::Shadow{held == Held::packedOnly ? QByteArray() : bytes, sha(bytes),
                                   held == Held::unpacked ? QByteArray() : packSyncPayload(bytes)};
}

SyncShadowStore::PreparedShadow preparedOf(const QString& key, int version, Held held)
{
    const auto shadow = shadowOf(key, version, held);
    return SyncShadowStore::PreparedShadow{shadow.bytes, shadow.hash, shadow.packed};
}

struct Keyed {
    QString key;
    int version;
    Held held;
};

// Parts run each on a thread of its own, side by side.
void partsOnThreads(size_t count, const std::function<void(size_t)>& part)
{
    std::vector<std::thread> threads;
    for (size_t k = 0; k < count; ++k)
        threads.emplace_back(part, k);
    for (auto& thread : threads)
        thread.join();
}

void expectSameShadows(const SyncShadowStore::ShadowMap& made, const SyncShadowStore::ShadowMap& expected)
{
    ASSERT_EQ(made.size(), expected.size());
    for (auto a = made.begin(), b = expected.begin(); a != made.end(); ++a, ++b) {
        ASSERT_EQ(a->first, b->first);
        EXPECT_EQ(a->second.bytes, b->second.bytes) << a->first.toStdString();
        EXPECT_EQ(a->second.hash, b->second.hash) << a->first.toStdString();
        EXPECT_EQ(a->second.packed, b->second.packed) << a->first.toStdString();
    }
}

} // namespace sync_shadow_store_test

// The map, its stored keys, the shadows kept out and the saved form made
// from several sorted lists at once are what storing their merged list
// over the snapshot and then taking the map's saved form give, whether the
// form is written beside the map on another thread or after it.
TEST(PreparedShadowsMadeTest, FromSeveralListsTheyAreWhatTheMergedListStoredOverTheSnapshotGives)
{
    const auto k = [](const char* key) { return QString::fromLatin1(key); };
    struct Case {
        const char* title;
        std::vector<Keyed> snapshot;
        std::vector<std::vector<Keyed>> lists;
    };
    std::vector<Case> cases = {
        {"an empty snapshot, one list", {}, {{{k("3a"), 1, Held::packedOnly}, {k("9b"), 1, Held::packedOnly}}}},
        {"an empty snapshot, lists interleaved and an empty one",
         {},
         {{{k("1"), 1, Held::packedOnly}, {k("5"), 1, Held::both}, {k("F"), 1, Held::packedOnly}},
          {},
          {{k("2"), 1, Held::both}, {k("3"), 1, Held::packedOnly}},
          {{k("0"), 1, Held::packedOnly}, {k("E0"), 1, Held::both}}}},
        {"keys before, between and after those of the snapshot",
         {{k("2"), 1, Held::both}, {k("6"), 1, Held::both}},
         {{{k("1"), 1, Held::both}, {k("7"), 1, Held::packedOnly}}, {{k("4"), 1, Held::packedOnly}}}},
        {"the same bytes are kept out, however either holds them; other bytes replace",
         {{k("a"), 1, Held::unpacked},
          {k("b"), 1, Held::packedOnly},
          {k("c"), 1, Held::both},
          {k("d"), 1, Held::packedOnly},
          {k("e"), 1, Held::both}},
         {{{k("a"), 1, Held::both}, {k("c"), 1, Held::packedOnly}, {k("e"), 2, Held::both}},
          {{k("b"), 1, Held::packedOnly}, {k("d"), 2, Held::packedOnly}}}},
        {"shadows with no packed form are packed, in the map too",
         {{k("1"), 1, Held::unpacked}, {k("8"), 1, Held::unpacked}},
         {{{k("5"), 1, Held::unpacked}}, {{k("8"), 2, Held::unpacked}}}},
        {"every shadow the same: no map, and the lists kept in key order",
         {{k("1"), 1, Held::both}, {k("2"), 1, Held::packedOnly}, {k("3"), 1, Held::unpacked}},
         {{{k("1"), 1, Held::packedOnly}, {k("3"), 1, Held::both}}, {{k("2"), 1, Held::both}}}},
        {"no lists", {{k("1"), 1, Held::both}}, {}},
        {"only empty lists", {}, {{}, {}}},
    };
    // Thousands over several lists and the snapshot, of keys of every first
    // character, so the form is written while the map is still being built.
    Case many{"thousands of keys over four lists", {}, std::vector<std::vector<Keyed>>(4)};
    for (int i = 0; i < 6000; ++i) {
        const QString key = QString::number(i * 7919 % 6000, 16).toUpper() + QStringLiteral("-%1").arg(i);
        const Held held = i % 3 == 0 ? Held::packedOnly : (i % 3 == 1 ? Held::both : Held::unpacked);
        if (i % 5 == 0)
            many.snapshot.push_back({key, 1, held});
        if (i % 5 != 1)
            many.lists[size_t(i) % 4].push_back({key, i % 10 == 0 ? 1 : 2, i % 2 == 0 ? Held::packedOnly : Held::both});
    }
    cases.push_back(std::move(many));

    for (auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto byKey = [](const auto& a, const auto& b) { return a.key < b.key; };
        std::sort(c.snapshot.begin(), c.snapshot.end(), byKey);
        SyncShadowStore::ShadowMap snapshot;
        for (const auto& [key, version, held] : c.snapshot)
            snapshot.emplace(key, shadowOf(key, version, held));
        std::vector<SyncShadowStore::PreparedShadows> lists;
        SyncShadowStore::PreparedShadows merged;
        for (auto& list : c.lists) {
            std::sort(list.begin(), list.end(), byKey);
            auto& made = lists.emplace_back();
            for (const auto& [key, version, held] : list) {
                made.emplace_back(key, preparedOf(key, version, held));
                merged.emplace_back(key, preparedOf(key, version, held));
            }
        }
        std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        // What storing the merged list over the snapshot gives.
        std::vector<QString> storedThen;
        const auto mapThen = SyncShadowStore::withPreparedShadows(snapshot, merged, storedThen);
        std::optional<SyncShadowStore::SavedForm> formThen;
        if (mapThen)
            formThen = SyncShadowStore::savedFormOf(*mapThen);

        const SyncShadowStore::ShadowMap snapshotBefore = snapshot;
        for (const bool onThreads : {false, true}) {
            SCOPED_TRACE(onThreads ? "the form on a thread of its own" : "all on the calling thread");
            auto made = SyncShadowStore::madeWithPreparedShadows(
                snapshot, lists, onThreads ? SyncShadowStore::RunParts(partsOnThreads) : SyncShadowStore::RunParts());
            ASSERT_EQ(bool(made.shadows), bool(mapThen));
            if (mapThen)
                expectSameShadows(*made.shadows, *mapThen);
            EXPECT_EQ(made.stored, storedThen);
            EXPECT_EQ(made.savedForm, formThen);
            ASSERT_EQ(made.kept.size(), merged.size());
            for (size_t i = 0; i < merged.size(); ++i) {
                EXPECT_EQ(made.kept[i].first, merged[i].first);
                EXPECT_EQ(made.kept[i].second.bytes, merged[i].second.bytes);
                EXPECT_EQ(made.kept[i].second.hash, merged[i].second.hash);
                EXPECT_EQ(made.kept[i].second.packed, merged[i].second.packed);
            }
            expectSameShadows(snapshot, snapshotBefore);
        }
    }
}

TEST_F(ShadowStoreTest, UnchangedShadowsLeaveTheDatasetClean)
{
    SyncShadowStore store(state(), queue);
    store.setShadow(payloadA, QStringLiteral("A"), SyncDataset::teams);
    EXPECT_TRUE(store.isDirty(SyncDataset::teams));
    store.save();
    queue.waitUntilIdle();
    QFile::remove(file(QStringLiteral("shadows-teams.bin")));
    QFile::remove(file(QStringLiteral("id-map.json")));

    store.setShadow(payloadA, QStringLiteral("A"), SyncDataset::teams);       // the same bytes
    store.setShadow(std::nullopt, QStringLiteral("none"), SyncDataset::teams); // nothing to remove
    EXPECT_FALSE(store.isDirty(SyncDataset::teams));
    store.updateIDs(store.ids());
    EXPECT_FALSE(store.idsDirty());
    store.save();
    queue.waitUntilIdle();
    EXPECT_TRUE(QDir(adapters()).isEmpty()); // a save with nothing changed writes nothing
}

TEST_F(ShadowStoreTest, ABadValueIsDroppedAlone)
{
    const QByteArray good = packSyncPayload(payloadA).toBase64();
    const QByteArray notLzfse = QByteArray("plain text").toBase64();
    const QByteArray values[] = {
        "\"" + good.chopped(1) + "!\"", // not Base64
        "\"" + good.chopped(2) + "\"",  // padding missing: strict decoding refuses it
        "\"" + notLzfse + "\"",        // Base64 of bytes that do not unpack
        "17",                          // not a text
    };
    for (const QByteArray& bad : values) {
        write(file(QStringLiteral("shadows-meets.json")), "{\"good\":\"" + good + "\",\"bad\":" + bad + "}");
        SyncShadowStore store(state(), queue);
        EXPECT_EQ(store.shadows(SyncDataset::meets),
                  (std::map<QString, QByteArray>{{QStringLiteral("good"), payloadA}}))
            << bad.toStdString();
    }
    for (const QByteArray& unreadable : {QByteArray("[]"), QByteArray("{\"a\":"), QByteArray()}) {
        write(file(QStringLiteral("shadows-meets.json")), unreadable);
        SyncShadowStore store(state(), queue);
        EXPECT_TRUE(store.shadows(SyncDataset::meets).empty());
        EXPECT_FALSE(store.isDirty(SyncDataset::meets));
    }
}

TEST_F(ShadowStoreTest, MarkVerifiedSavesOnlyWhenItChangesTheMap)
{
    SyncShadowStore store(state(), queue);
    store.save();
    QFile::remove(file(QStringLiteral("id-map.json")));

    store.markVerified(SyncDataset::teams);
    EXPECT_FALSE(store.ids().unverified.contains(QStringLiteral("teams")));
    queue.waitUntilIdle();
    const auto written = SyncIDMap::fromJSON(read(file(QStringLiteral("id-map.json"))));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->unverified.size(), 9u);

    QFile::remove(file(QStringLiteral("id-map.json")));
    store.markVerified(SyncDataset::teams);
    queue.waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("id-map.json"))));
}

TEST_F(ShadowStoreTest, FailuresPrintTheirLineAndALaterSaveWritesTheMap)
{
    // A regular file where the adapters folder must be.
    write(adapters(), "in the way");
    SyncShadowStore store(state(), queue);
    store.setShadow(payloadA, QStringLiteral("A"), SyncDataset::teams);
    store.save();
    QStringList got = takeLines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("CloudSync: could not make the adapters folder: "))) << got[0].toStdString();
    EXPECT_TRUE(store.idsDirty());
    EXPECT_TRUE(store.isDirty(SyncDataset::teams));

    // Folders where the files must be.
    QFile::remove(adapters());
    QDir().mkpath(file(QStringLiteral("id-map.json")));
    QDir().mkpath(file(QStringLiteral("shadows-teams.bin")));
    store.save();
    got = takeLines();
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("CloudSync: could not save the ID map: "))) << got[0].toStdString();
    EXPECT_TRUE(got[0].contains(QStringLiteral("id-map.json")));
    EXPECT_TRUE(got[1].startsWith(QStringLiteral("CloudSync: could not save teams shadows: "))) << got[1].toStdString();
    EXPECT_FALSE(got[1].contains(QStringLiteral("Ann"))); // no payload content
    EXPECT_TRUE(store.idsDirty());
    EXPECT_FALSE(store.isDirty(SyncDataset::teams)); // cleared all the same

    QDir(file(QStringLiteral("id-map.json"))).removeRecursively();
    store.save();
    EXPECT_TRUE(takeLines().isEmpty());
    EXPECT_FALSE(store.idsDirty());
    EXPECT_EQ(SyncIDMap::fromJSON(read(file(QStringLiteral("id-map.json")))), store.ids());
}

TEST_F(ShadowStoreTest, WithoutAStateFolderNothingIsReadOrWritten)
{
    SyncShadowStore store(QString(), queue);
    EXPECT_EQ(store.ids().unverified.size(), 10u);
    store.setShadow(payloadA, QStringLiteral("A"), SyncDataset::teams);
    EXPECT_EQ(store.shadowData(QStringLiteral("A"), SyncDataset::teams), payloadA);
    store.save();
    const QStringList got = takeLines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QStringLiteral("CloudSync: could not make the adapters folder: there is no application data "
                                     "folder."));
    EXPECT_TRUE(store.idsDirty());
}

TEST_F(ShadowStoreTest, ASymbolicLinkInPlaceOfTheAdaptersFolderIsRefused)
{
    QTemporaryDir elsewhere;
    QDir().mkpath(state());
    ASSERT_TRUE(QFile::link(elsewhere.path(), adapters()));
    SyncShadowStore store(state(), queue);
    store.save();
    const QStringList got = takeLines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("CloudSync: could not make the adapters folder: ")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

namespace sync_shadow_store_test {

// A shadow file of three shadows, and where each entry's parts lie in it.
struct BinaryFixture {
    struct Place {
        qsizetype key = 0;
        qsizetype hash = 0;
        qsizetype size = 0;
        qsizetype packedSize = 0;
        qsizetype packed = 0;
    };
    std::vector<std::pair<QString, SyncShadowStore::SavedShadow>> shadows;
    std::vector<QByteArray> payloads;
    QByteArray bytes;
    std::vector<Place> places;

    BinaryFixture()
    {
        payloads = {payloadA, payloadB, QByteArray("{\"id\":\"C\",\"name\":\"") + QByteArray(300, 'c') + "\"}"};
        const QString keys[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (size_t i = 0; i < payloads.size(); ++i)
            shadows.emplace_back(keys[i], SyncShadowStore::SavedShadow{packSyncPayload(payloads[i]), sha(payloads[i]),
                                                                       qint64(payloads[i].size())});
        bytes = SyncShadowStore::encodeBinaryShadowFile(shadows);
        qsizetype at = 8 + 4;
        for (const auto& [key, shadow] : shadows) {
            Place place;
            place.key = at + 2;
            place.hash = place.key + key.toUtf8().size();
            place.size = place.hash + 32;
            place.packedSize = place.size + 4;
            place.packed = place.packedSize + 4;
            at = place.packed + shadow.packed.size();
            places.push_back(place);
        }
    }

    // The check at the end made again over what is before it, so that only
    // the reader's own checks stand between a damaged entry and its use.
    static QByteArray checkedAgain(QByteArray damaged)
    {
        damaged.chop(32);
        return damaged + sha256Of(damaged);
    }
    static void putLittle(QByteArray& bytes, qsizetype at, quint64 value, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
};

} // namespace sync_shadow_store_test

// A saved file read in a fresh store gives every shadow's payload and hash
// back, for keys of any kind (not only plain ASCII), and a shadow made from
// only a packed form (the cloud's entry) is saved with the size its blocks
// tell.
TEST_F(ShadowStoreTest, TheBinaryFileRoundTripsEveryShadow)
{
    const std::vector<std::pair<QString, QByteArray>> made = {
        {QStringLiteral("plain"), payloadA},
        {QStringLiteral("with \"quote\" and /"), payloadB},
        {QString::fromUtf8("caf\xC3\xA9"), QByteArray("{\"name\":\"Z\xC3\xBC\"}")},
        {QString::fromUtf8("\xF0\x9F\x8F\x8Aswim"), QByteArray(5000, 'x')},
    };
    const QByteArray onlyPacked = "{\"id\":\"P\",\"name\":\"packed only\"}";
    {
        SyncShadowStore store(state(), queue);
        for (const auto& [key, payload] : made)
            store.setShadow(payload, key, SyncDataset::swimResults);
        store.setPreparedShadow(SyncShadowStore::PreparedShadow{QByteArray(), sha(onlyPacked), packSyncPayload(onlyPacked)},
                                QStringLiteral("packed"), SyncDataset::swimResults);
        store.save();
    }
    SyncShadowStore fresh(state(), queue);
    std::map<QString, QByteArray> expected(made.begin(), made.end());
    expected.emplace(QStringLiteral("packed"), onlyPacked);
    EXPECT_EQ(fresh.shadows(SyncDataset::swimResults), expected);
    const auto loaded = fresh.snapshot(SyncDataset::swimResults);
    ASSERT_EQ(loaded->size(), expected.size());
    for (const auto& [key, payload] : expected) {
        const SyncShadowStore::Shadow& shadow = loaded->at(key);
        EXPECT_EQ(shadow.hash, sha(payload)) << key.toStdString();
        EXPECT_EQ(shadow.size, payload.size()) << key.toStdString();
        EXPECT_TRUE(shadow.bytes.isEmpty()) << key.toStdString();
    }
}

// A file damaged anywhere reads as no file (and is moved aside, as an
// unreadable map is); an entry whose damage the file's own check was made
// over still never reads as a shadow, let alone one that matches.
TEST_F(ShadowStoreTest, ADamagedBinaryFileReadsAsNone)
{
    const BinaryFixture f;
    ASSERT_TRUE(SyncShadowStore::decodeBinaryShadowFile(f.bytes).has_value());

    // Cut short anywhere.
    for (qsizetype length = 0; length < f.bytes.size(); ++length)
        EXPECT_FALSE(SyncShadowStore::decodeBinaryShadowFile(f.bytes.first(length)).has_value()) << length;
    // Bytes after the check.
    EXPECT_FALSE(SyncShadowStore::decodeBinaryShadowFile(f.bytes + "x").has_value());

    const auto flipped = [&f](qsizetype at) {
        QByteArray bytes = f.bytes;
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    const BinaryFixture::Place& b = f.places[1];
    const BinaryFixture::Place& c = f.places[2];
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Every one of these as written (the check then fails) and with the
    // check made again over the damage (the reader's own bounds refuse it).
    const Case unreadable[] = {
        {"magic", flipped(0)},
        {"count", flipped(8)},
        {"count past what the file can hold", [&] {
             QByteArray bytes = f.bytes;
             BinaryFixture::putLittle(bytes, 8, 0xFFFFFFFF, 4);
             return bytes;
         }()},
        {"key length", flipped(b.key - 2)},
        {"key length past the bound", [&] {
             QByteArray bytes = f.bytes;
             BinaryFixture::putLittle(bytes, b.key - 2, quint64(SyncShadowStore::maxShadowKeyBytes + 1), 2);
             return bytes;
         }()},
        {"keys out of order", [&] {
             QByteArray bytes = f.bytes;
             bytes[b.key] = 'D';
             return bytes;
         }()},
        {"a key twice", [&] {
             QByteArray bytes = f.bytes;
             bytes[c.key] = 'B';
             return bytes;
         }()},
        {"a key that is not UTF-8", [&] {
             QByteArray bytes = f.bytes;
             bytes[b.key] = char(0xC3);
             return bytes;
         }()},
        {"unpacked size past the bound", [&] {
             QByteArray bytes = f.bytes;
             BinaryFixture::putLittle(bytes, b.size, quint64(lzfseDefaultMaxOutput) + 1, 4);
             return bytes;
         }()},
        {"packed size past the file", [&] {
             QByteArray bytes = f.bytes;
             BinaryFixture::putLittle(bytes, c.packedSize, 0x7FFFFFFF, 4);
             return bytes;
         }()},
        {"packed size zero", [&] {
             QByteArray bytes = f.bytes;
             BinaryFixture::putLittle(bytes, b.packedSize, 0, 4);
             return bytes;
         }()},
    };
    for (const Case& c2 : unreadable) {
        EXPECT_FALSE(SyncShadowStore::decodeBinaryShadowFile(c2.bytes).has_value()) << c2.name;
        EXPECT_FALSE(SyncShadowStore::decodeBinaryShadowFile(BinaryFixture::checkedAgain(c2.bytes)).has_value())
            << c2.name << ", checked again";
    }
    // The file's check itself, and a shadow's parts with the check left as
    // it was.
    for (const qsizetype at : {f.bytes.size() - 1, f.bytes.size() - 32, b.hash, b.size, b.packed + 2})
        EXPECT_FALSE(SyncShadowStore::decodeBinaryShadowFile(flipped(at)).has_value()) << at;

    // Read by a store: no shadows, not even B's from the older file beside
    // it, and the file moved aside.
    write(file(QStringLiteral("shadows-meets.json")),
          SyncShadowStore::encodeShadowFile(std::map<QString, QByteArray>{{QStringLiteral("B"), packSyncPayload(payloadB)}}));
    write(file(QStringLiteral("shadows-meets.bin")), flipped(b.packed + 2));
    {
        SyncShadowStore store(state(), queue);
        EXPECT_TRUE(store.shadowKeys(SyncDataset::meets).empty());
        EXPECT_FALSE(store.isDirty(SyncDataset::meets));
    }
    queue.waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("shadows-meets.bin"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("shadows-meets.json")))) << "older than the damaged file";
    EXPECT_EQ(QDir(adapters()).entryList({QStringLiteral("shadows-meets-unreadable-*.bin")}, QDir::Files).size(), 1);
    SyncShadowStore again(state(), queue);
    EXPECT_TRUE(again.shadowKeys(SyncDataset::meets).empty());

    // Damage the check was made over, in what only reading a shadow finds:
    // B reads as no shadow (and so matches nothing), A and C as they were.
    struct Unmatched {
        const char* name;
        qsizetype at;
        quint64 xorWith;
    };
    const Unmatched unmatched[] = {
        {"a packed byte", b.packed + f.shadows[1].second.packed.size() / 2, 0x20},
        {"the hash", b.hash + 5, 0x01},
        {"the size, smaller", b.size, 0x01},
        {"the size, larger", b.size, 0x40},
    };
    for (const Unmatched& u : unmatched) {
        QByteArray bytes = f.bytes;
        bytes[u.at] = char(uchar(bytes[u.at]) ^ u.xorWith);
        const auto read = SyncShadowStore::decodeBinaryShadowFile(BinaryFixture::checkedAgain(bytes));
        ASSERT_TRUE(read.has_value()) << u.name;
        EXPECT_EQ(read->at(QStringLiteral("B")).payload(), std::nullopt) << u.name;
        EXPECT_EQ(read->at(QStringLiteral("A")).payload(), payloadA) << u.name;
        EXPECT_EQ(read->at(QStringLiteral("C")).payload(), f.payloads[2]) << u.name;

        write(file(QStringLiteral("shadows-teams.bin")), BinaryFixture::checkedAgain(bytes));
        SyncShadowStore store(state(), queue);
        EXPECT_EQ(store.shadowData(QStringLiteral("B"), SyncDataset::teams), std::nullopt) << u.name;
        // The right bytes stored over it are a change, not the same shadow,
        // whether as bytes or as the cloud's packed form.
        store.setShadow(payloadB, QStringLiteral("B"), SyncDataset::teams);
        EXPECT_TRUE(store.isDirty(SyncDataset::teams)) << u.name;
        SyncShadowStore again(state(), queue);
        again.setPreparedShadow(SyncShadowStore::PreparedShadow{QByteArray(), sha(payloadB), f.shadows[1].second.packed},
                                QStringLiteral("B"), SyncDataset::teams);
        EXPECT_TRUE(again.isDirty(SyncDataset::teams)) << u.name;
        EXPECT_EQ(again.shadowData(QStringLiteral("B"), SyncDataset::teams), payloadB) << u.name;
    }
}

// Shadows are budgeted by the sizes the file states, as the older file's
// were by what they unpacked to: those past one database's size in all are
// left out, the file's others kept.
TEST(ShadowFileTest, SizesPastTheBudgetAreLeftOut)
{
    // Each states the most a shadow may unpack to; nothing is unpacked (or
    // made that large) when the file is read.
    const qint64 fitting = maxDatabaseFileBytes / lzfseDefaultMaxOutput;
    std::vector<std::pair<QString, SyncShadowStore::SavedShadow>> shadows;
    for (qint64 i = 0; i < fitting + 2; ++i)
        shadows.emplace_back(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')),
                             SyncShadowStore::SavedShadow{packSyncPayload(payloadA), sha(payloadA), lzfseDefaultMaxOutput});
    const auto read = SyncShadowStore::decodeBinaryShadowFile(SyncShadowStore::encodeBinaryShadowFile(shadows));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(qint64(read->size()), fitting);
    EXPECT_EQ(read->rbegin()->first, shadows[size_t(fitting - 1)].first);
    // And none of them reads as the payload, which is not the size stated.
    EXPECT_EQ(read->begin()->second.payload(), std::nullopt);
}

// A computer updated from an older build has only the JSON file: it is read
// as before, and the next save (whether or not a shadow changed) writes the
// binary file and only then removes the older one, which a failed write
// leaves. With both, the binary file holds.
TEST_F(ShadowStoreTest, TheOlderFileIsReadAndReplacedOnceTheNewOneIsWritten)
{
    const QByteArray olderFile = SyncShadowStore::encodeShadowFile(std::map<QString, QByteArray>{
        {QStringLiteral("A"), packSyncPayload(payloadA)}, {QStringLiteral("B"), packSyncPayload(payloadB)}});
    const std::map<QString, QByteArray> older{{QStringLiteral("A"), payloadA}, {QStringLiteral("B"), payloadB}};
    write(file(QStringLiteral("shadows-teams.json")), olderFile);
    {
        SyncShadowStore store(state(), queue);
        EXPECT_EQ(store.shadows(SyncDataset::teams), older);
        EXPECT_EQ(store.hashes(SyncDataset::teams),
                  (std::map<QString, QByteArray>{{QStringLiteral("A"), sha(payloadA)}, {QStringLiteral("B"), sha(payloadB)}}));
        // The binary file cannot be written: the older file stays.
        QDir().mkpath(file(QStringLiteral("shadows-teams.bin")));
        store.save();
        queue.waitUntilIdle();
        EXPECT_EQ(read(file(QStringLiteral("shadows-teams.json"))), olderFile);
        QDir(file(QStringLiteral("shadows-teams.bin"))).removeRecursively();
    }
    {
        // Read again from the older file, and saved with nothing changed.
        SyncShadowStore store(state(), queue);
        EXPECT_EQ(store.shadows(SyncDataset::teams), older);
        store.save();
        queue.waitUntilIdle();
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("shadows-teams.bin"))));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("shadows-teams.json"))));
    }
    {
        SyncShadowStore store(state(), queue);
        EXPECT_EQ(store.shadows(SyncDataset::teams), older);
        EXPECT_FALSE(store.isDirty(SyncDataset::teams));
    }
    // Both: the binary file's shadows, and the older file goes.
    write(file(QStringLiteral("shadows-teams.json")),
          SyncShadowStore::encodeShadowFile(std::map<QString, QByteArray>{{QStringLiteral("A"), packSyncPayload(payloadB)}}));
    SyncShadowStore store(state(), queue);
    EXPECT_EQ(store.shadows(SyncDataset::teams), older);
    queue.waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("shadows-teams.json"))));
}

} // namespace qvl
