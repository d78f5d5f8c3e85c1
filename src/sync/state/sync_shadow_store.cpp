#include "sync/state/sync_shadow_store.h"

#include "platform/error.h"
#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"
#include "sync/state/sync_diagnostics.h"
#include "sync/state/sync_state_files.h"
#include "sync/state/state_file_reading.h"
#include "sync/wire/payload_packing.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qvl {

namespace {

const QString idMapName = QStringLiteral("id-map.json");

// Tens of thousands of shadows are hashed when a dataset's file is read.
QByteArray sha256(const QByteArray& bytes)
{
    return sha256Of(bytes);
}

// The bytes of a shadow or a prepared shadow (see Shadow::bytes). One read
// from a file unpacks to no more than the size it stated, and to exactly
// that size and hash: a packed form damaged on disk is no shadow, never one
// that matches.
template <typename S>
std::optional<QByteArray> payloadOf(const S& shadow)
{
    if (!shadow.bytes.isEmpty() || shadow.packed.isEmpty())
        return shadow.bytes;
    if (shadow.size < 0)
        return unpackSyncPayload(shadow.packed);
    auto bytes = unpackSyncPayload(shadow.packed, qsizetype(shadow.size));
    if (!bytes || bytes->size() != shadow.size || sha256(*bytes) != shadow.hash)
        return std::nullopt;
    return bytes;
}

// Whether two shadows hold the same bytes: compared as they stand when both
// are unpacked, or both only packed and packed alike with the same hash and
// stated size; unpacked otherwise (so a hash or size read from a file that
// does not belong to its packed form does not stay).
template <typename A, typename B>
bool sameBytes(const A& a, const B& b)
{
    if (!a.bytes.isEmpty() && !b.bytes.isEmpty())
        return a.bytes == b.bytes;
    if (a.bytes.isEmpty() && b.bytes.isEmpty() && a.packed == b.packed && a.hash == b.hash && a.size == b.size)
        return true;
    const auto bytesOfA = payloadOf(a);
    return bytesOfA && bytesOfA == payloadOf(b);
}

// What a save writes of a shadow: the size is known when its bytes are (or
// a file stated it), else told from the packed form when the file is written.
SyncShadowStore::SavedShadow savedShadowOf(const SyncShadowStore::Shadow& shadow)
{
    const qint64 size = !shadow.bytes.isEmpty() ? shadow.bytes.size() : shadow.size;
    return SyncShadowStore::SavedShadow{shadow.packed, shadow.hash, size};
}

SyncIDMap freshMap()
{
    SyncIDMap map;
    for (const SyncDataset dataset : allCases<SyncDataset>())
        map.unverified.insert(rawValue(dataset));
    return map;
}

} // namespace

SyncShadowStore::SyncShadowStore(const QString& stateFolder, SerialQueue& filesQueue)
    // No state folder (no application data folder): nothing is read and
    // every save reports that it could not make the folder.
    : m_folder(QDir::isAbsolutePath(stateFolder) ? stateFolder + QStringLiteral("/adapters") : QString())
    , m_queue(filesQueue)
{
    const QString path = m_folder + QLatin1Char('/') + idMapName;
    // On the queue, so that a map another store of the same folder queued
    // is read as written.
    std::optional<QByteArray> bytes;
    m_queue.sync([&] { bytes = readSyncStateFile(path); });
    if (bytes) {
        if (auto map = SyncIDMap::fromJSON(*bytes)) {
            m_ids = std::move(*map);
            return;
        }
    }
    if (!m_folder.isEmpty() && entryExists(path)) {
        const QString aside = m_folder + QStringLiteral("/id-map-unreadable-")
            + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".json");
        // A failed move is ignored: the next save replaces the file.
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData());
    }
    m_ids = freshMap();
    m_idsDirty = true;
}

SyncShadowStore::ShadowMap& SyncShadowStore::shadowsOf(SyncDataset dataset)
{
    // The map is about to change: a saved form made of it no longer holds.
    m_savedForms[size_t(caseIndex(dataset))].reset();
    std::shared_ptr<ShadowMap>& map = m_shadows[size_t(caseIndex(dataset))];
    if (!map)
        map = std::make_shared<ShadowMap>();
    else if (map.use_count() > 1)
        map = std::make_shared<ShadowMap>(std::as_const(*map));
    return *map;
}

const SyncShadowStore::ShadowMap& SyncShadowStore::shadowsIn(SyncDataset dataset) const
{
    static const ShadowMap none;
    const std::shared_ptr<ShadowMap>& map = m_shadows[size_t(caseIndex(dataset))];
    return map ? *map : none;
}

std::shared_ptr<const SyncShadowStore::ShadowMap> SyncShadowStore::snapshot(SyncDataset dataset)
{
    loadIfNeeded(dataset);
    std::shared_ptr<ShadowMap>& map = m_shadows[size_t(caseIndex(dataset))];
    if (!map)
        map = std::make_shared<ShadowMap>();
    return map;
}

QString SyncShadowStore::shadowFileName(SyncDataset dataset)
{
    return QStringLiteral("shadows-") + rawValue(dataset) + QStringLiteral(".json");
}

QString SyncShadowStore::binaryShadowFileName(SyncDataset dataset)
{
    return QStringLiteral("shadows-") + rawValue(dataset) + QStringLiteral(".bin");
}

namespace sync_shadow_store {
namespace {

bool isBase64Byte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

// The file in the very form encodeShadowFile writes it: an object of plain
// ASCII keys in ascending order, each with a Base64 text, and nothing else
// (no space, no escape but the writer's of "/"). Read straight from the bytes: reading tens of
// thousands of shadows as a tree of texts first was most of what opening a
// large dataset's shadows cost. None for anything else, which the tree
// reads as before; what this reads is what the tree would.
std::optional<std::map<QString, QByteArray>> decodeAsWritten(QByteArrayView json)
{
    const char* at = json.data();
    const char* const end = at + json.size();
    if (at == end || *at != '{')
        return std::nullopt;
    ++at;
    std::map<QString, QByteArray> packed;
    qsizetype values = 1;
    QString last;
    QByteArray value;
    bool first = true;
    while (true) {
        if (at == end)
            return std::nullopt;
        if (*at == '}' && first) {
            ++at;
            break;
        }
        if (*at != '"')
            return std::nullopt;
        const char* keyStart = ++at;
        while (at != end && *at != '"') {
            const auto c = uchar(*at);
            if (c < 0x20 || c > 0x7E || c == '\\')
                return std::nullopt;
            ++at;
        }
        if (at == end)
            return std::nullopt;
        QString key = QString::fromLatin1(keyStart, qsizetype(at - keyStart));
        ++at;
        if (end - at < 2 || at[0] != ':' || at[1] != '"')
            return std::nullopt;
        at += 2;
        // The writer writes "/" as "\\/": the one escape such a text holds,
        // taken out a run of plain bytes at a time.
        // (Emptied with its room kept for the next.)
        value.resize(0);
        const char* run = at;
        while (at != end && *at != '"') {
            if (*at == '\\') {
                if (end - at < 2 || at[1] != '/')
                    return std::nullopt;
                value.append(run, qsizetype(at - run));
                value.append('/');
                at += 2;
                run = at;
                continue;
            }
            if (!isBase64Byte(*at))
                return std::nullopt;
            ++at;
        }
        if (at == end)
            return std::nullopt;
        value.append(run, qsizetype(at - run));
        ++at;
        // Keys out of order or twice: the tree settles which one stands.
        if (!first && !(last < key))
            return std::nullopt;
        if (++values > WireJSON::maxValuesPerStateFile)
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok)
            packed.emplace_hint(packed.end(), key, std::move(decoded.decoded));
        last = std::move(key);
        first = false;
        if (at == end)
            return std::nullopt;
        if (*at == ',') {
            ++at;
            continue;
        }
        if (*at != '}')
            return std::nullopt;
        ++at;
        break;
    }
    if (at != end)
        return std::nullopt;
    return packed;
}

} // namespace
} // namespace sync_shadow_store

std::optional<std::map<QString, QByteArray>> SyncShadowStore::decodeShadowFile(QByteArrayView json)
{
    if (auto asWritten = sync_shadow_store::decodeAsWritten(json))
        return asWritten;
    const auto root = WireJSON::tryRead(json, WireJSON::maxValuesPerStateFile);
    if (!root || !root->ifObject())
        return std::nullopt;
    std::map<QString, QByteArray> packed;
    for (const auto& [key, value] : *root->ifObject()) {
        const QString* text = value.ifString();
        if (!text)
            continue;
        auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 would turn any other character into "?", which strict
        // decoding refuses anyway; checked so no such text slips through.
        bool latin1 = true;
        for (const QChar c : *text) {
            if (c.unicode() > 0x7F) {
                latin1 = false;
                break;
            }
        }
        if (!latin1 || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            continue;
        packed.emplace(key, std::move(decoded.decoded));
    }
    return packed;
}

QByteArray SyncShadowStore::encodeShadowFile(const std::map<QString, QByteArray>& packed)
{
    return encodeShadowFile(std::vector<std::pair<QString, QByteArray>>(packed.begin(), packed.end()));
}

QByteArray SyncShadowStore::encodeShadowFile(const std::vector<std::pair<QString, QByteArray>>& packed)
{
    // Written member by member, the bytes the tree below writes: a tree of
    // a member and a text for each of tens of thousands of shadows was most
    // of what saving a large dataset's shadows cost, and of its memory.
    {
        WireJSONWriter writer;
        writer.beginObject();
        for (const auto& [key, bytes] : packed) {
            writer.name(key);
            writer.string(QString::fromLatin1(bytes.toBase64()));
        }
        writer.endObject();
        if (auto written = writer.take())
            return std::move(*written);
    }
    // Keys the writer refuses (out of the tree's order, or twice): the tree
    // orders them and keeps the first of each.
    WireJSON::Object object;
    for (const auto& [key, bytes] : packed)
        object.emplace_hint(object.end(), key, WireJSON(QString::fromLatin1(bytes.toBase64())));
    return WireJSON(std::move(object)).write();
}

namespace sync_shadow_store {
namespace {

constexpr char binaryMagic[8] = {'Q', 'V', 'L', 'S', 'H', 'D', 'W', '1'};
constexpr qsizetype hashBytes = 32;
// Key length, hash, unpacked size, packed size, and one packed byte at least.
constexpr qsizetype leastEntryBytes = 2 + hashBytes + 4 + 4 + 1;

void appendLittle(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

quint64 readLittle(const char* at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= quint64(uchar(at[i])) << (8 * i);
    return value;
}

// The key as written, or none when it is not strict UTF-8 (a decoder that
// replaced bad bytes would give two damaged keys one text).
std::optional<QString> strictKey(QByteArrayView utf8)
{
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(utf8);
    QString key = QString::fromUtf8(utf8);
    if (key.toUtf8() != utf8)
        return std::nullopt;
    return key;
}

} // namespace
} // namespace sync_shadow_store

QByteArray SyncShadowStore::encodeBinaryShadowFile(const std::vector<std::pair<QString, SavedShadow>>& shadows)
{
    using namespace sync_shadow_store;
    // What the reader would refuse is left out rather than written, so one
    // odd shadow never costs the file: a key that is too long or out of
    // order, a hash that is not a SHA-256, a packed form whose size cannot
    // be told or that unpacks to more than a shadow may.
    struct Entry {
        QByteArray key;
        const SavedShadow* shadow;
        qint64 size;
    };
    std::vector<Entry> entries;
    entries.reserve(shadows.size());
    qsizetype total = qsizetype(sizeof binaryMagic) + 4 + hashBytes;
    const QString* last = nullptr;
    for (const auto& [key, shadow] : shadows) {
        if (last && !(*last < key))
            continue;
        QByteArray utf8 = key.toUtf8();
        if (utf8.size() > maxShadowKeyBytes || shadow.hash.size() != hashBytes || shadow.packed.isEmpty()
            || shadow.packed.size() > qsizetype(0xFFFFFFFF))
            continue;
        qint64 size = shadow.size;
        if (size < 0)
            size = lzfseDecodedSize(shadow.packed).value_or(-1);
        if (size < 0 || size > lzfseDefaultMaxOutput)
            continue;
        last = &key;
        total += 2 + utf8.size() + hashBytes + 8 + shadow.packed.size();
        entries.push_back(Entry{std::move(utf8), &shadow, size});
    }
    QByteArray out;
    out.reserve(total);
    out.append(binaryMagic, qsizetype(sizeof binaryMagic));
    appendLittle(out, entries.size(), 4);
    for (const Entry& entry : entries) {
        appendLittle(out, quint64(entry.key.size()), 2);
        out.append(entry.key);
        out.append(entry.shadow->hash);
        appendLittle(out, quint64(entry.size), 4);
        appendLittle(out, quint64(entry.shadow->packed.size()), 4);
        out.append(entry.shadow->packed);
    }
    out.append(sha256Of(out));
    return out;
}

std::optional<SyncShadowStore::ShadowMap> SyncShadowStore::decodeBinaryShadowFile(QByteArrayView bytes)
{
    using namespace sync_shadow_store;
    const qsizetype headerBytes = qsizetype(sizeof binaryMagic) + 4;
    if (bytes.size() < headerBytes + hashBytes || std::memcmp(bytes.data(), binaryMagic, sizeof binaryMagic) != 0)
        return std::nullopt;
    // The whole file is checked first: a damaged file is none, whatever
    // part of it is damaged.
    const QByteArrayView body = bytes.first(bytes.size() - hashBytes);
    const QByteArray check = sha256Of(body);
    if (check.size() != hashBytes || std::memcmp(check.constData(), body.data() + body.size(), size_t(hashBytes)) != 0)
        return std::nullopt;
    const char* at = body.data() + sizeof binaryMagic;
    const char* const end = body.data() + body.size();
    const quint64 count = readLittle(at, 4);
    at += 4;
    if (count > quint64(end - at) / quint64(leastEntryBytes))
        return std::nullopt;
    ShadowMap shadows;
    // A dataset's shadows come from one database, which is never larger
    // than a database file may be: shadows that state more in all than that
    // are dropped, as any that would not unpack.
    qint64 budget = maxDatabaseFileBytes;
    std::optional<QString> last;
    for (quint64 i = 0; i < count; ++i) {
        if (end - at < 2)
            return std::nullopt;
        const qsizetype keyBytes = qsizetype(readLittle(at, 2));
        at += 2;
        if (keyBytes > maxShadowKeyBytes || end - at < keyBytes + hashBytes + 8)
            return std::nullopt;
        auto key = strictKey(QByteArrayView(at, keyBytes));
        if (!key || (last && !(*last < *key)))
            return std::nullopt;
        at += keyBytes;
        const char* hash = at;
        at += hashBytes;
        const qint64 size = qint64(readLittle(at, 4));
        const qint64 packedBytes = qint64(readLittle(at + 4, 4));
        at += 8;
        if (size > lzfseDefaultMaxOutput || packedBytes == 0 || packedBytes > qint64(end - at))
            return std::nullopt;
        if (size <= budget) {
            budget -= size;
            Shadow shadow;
            shadow.hash = QByteArray(hash, hashBytes);
            shadow.packed = QByteArray(at, qsizetype(packedBytes));
            shadow.size = size;
            shadows.emplace_hint(shadows.end(), *key, std::move(shadow));
        }
        at += packedBytes;
        last = std::move(key);
    }
    if (at != end)
        return std::nullopt;
    return shadows;
}

namespace sync_shadow_store {
namespace {

// The older JSON file, read as it always was: every shadow unpacked (within
// the budget of one database's size) and hashed. Kept packed only, like the
// binary file's shadows; each remembers the size it unpacked to.
SyncShadowStore::ShadowMap shadowsOfOlderFile(const QByteArray& json)
{
    SyncShadowStore::ShadowMap loaded;
    auto packed = SyncShadowStore::decodeShadowFile(json);
    if (!packed)
        return loaded;
    qint64 budget = maxDatabaseFileBytes;
    for (auto& [key, compressed] : *packed) {
        auto payload = unpackSyncPayload(compressed, qsizetype(std::min<qint64>(lzfseDefaultMaxOutput, budget)));
        if (!payload)
            continue;
        budget -= payload->size();
        SyncShadowStore::Shadow shadow;
        shadow.hash = sha256Of(*payload);
        shadow.size = payload->size();
        shadow.packed = std::move(compressed);
        loaded.emplace_hint(loaded.end(), key, std::move(shadow));
    }
    return loaded;
}

// A dataset's shadows as its files hold them, read and decoded on the files
// queue. The binary file holds when there is one; one that cannot be read is
// moved aside (kept for a look, not read again) and counts as no shadows.
// `fromOlderFile`: they were read from the older file, which the next save
// replaces.
std::shared_ptr<SyncShadowStore::ShadowMap> readShadowFiles(const QString& folder, SyncDataset dataset,
                                                            bool& fromOlderFile)
{
    auto loaded = std::make_shared<SyncShadowStore::ShadowMap>();
    const QString binaryPath = folder + QLatin1Char('/') + SyncShadowStore::binaryShadowFileName(dataset);
    const QString olderPath = folder + QLatin1Char('/') + SyncShadowStore::shadowFileName(dataset);
    if (entryExists(binaryPath)) {
        // An older file beside it is one whose removal after the binary
        // file's write failed: older than it, never to be read.
        if (entryExists(olderPath))
            SyncStateFiles::removeItemIgnoringErrors(olderPath);
        if (const auto bytes = readSyncStateFile(binaryPath)) {
            if (auto read = SyncShadowStore::decodeBinaryShadowFile(*bytes)) {
                *loaded = std::move(*read);
                return loaded;
            }
        }
        const QString aside = folder + QStringLiteral("/shadows-") + rawValue(dataset)
            + QStringLiteral("-unreadable-") + QString::number(QDateTime::currentSecsSinceEpoch())
            + QStringLiteral(".bin");
        // A failed move is ignored: the next save replaces the file.
        std::rename(QFile::encodeName(binaryPath).constData(), QFile::encodeName(aside).constData());
        cloudSyncDiagnostic(QStringLiteral("the %1 shadows could not be read; their file was set aside").arg(rawValue(dataset)));
        return loaded;
    }
    if (const auto bytes = readSyncStateFile(olderPath)) {
        *loaded = shadowsOfOlderFile(*bytes);
        fromOlderFile = !loaded->empty();
    }
    return loaded;
}

} // namespace
} // namespace sync_shadow_store

void SyncShadowStore::beginLoad(SyncDataset dataset)
{
    auto& pending = m_pending[size_t(caseIndex(dataset))];
    if (m_loaded.contains(dataset) || pending)
        return;
    pending = std::make_shared<PendingLoad>();
    if (m_folder.isEmpty()) {
        // No state folder: nothing to read.
        pending->shadows = std::make_shared<ShadowMap>();
        pending->done.store(true, std::memory_order_release);
        return;
    }
    m_queue.async([pending, folder = m_folder, dataset] {
        pending->shadows = sync_shadow_store::readShadowFiles(folder, dataset, pending->fromOlderFile);
        pending->done.store(true, std::memory_order_release);
    });
}

void SyncShadowStore::takeLoaded(SyncDataset dataset)
{
    auto& pending = m_pending[size_t(caseIndex(dataset))];
    if (!pending)
        return;
    if (!pending->done.load(std::memory_order_acquire))
        m_queue.waitUntilIdle();
    std::shared_ptr<ShadowMap> shadows = std::move(pending->shadows);
    // Shadows read from the older file are saved in the binary form at the
    // next save, which then removes that file: it is read only once, at
    // its full cost, after an update.
    if (pending->fromOlderFile)
        m_dirty.insert(dataset);
    pending.reset();
    m_loaded.insert(dataset);
    ++m_revision;
    m_savedForms[size_t(caseIndex(dataset))].reset();
    m_shadows[size_t(caseIndex(dataset))] = shadows ? std::move(shadows) : std::make_shared<ShadowMap>();
}

void SyncShadowStore::loadIfNeeded(SyncDataset dataset)
{
    if (m_loaded.contains(dataset))
        return;
    beginLoad(dataset);
    takeLoaded(dataset);
}

std::optional<QByteArray> SyncShadowStore::Shadow::payload() const
{
    return payloadOf(*this);
}

std::optional<QByteArray> SyncShadowStore::PreparedShadow::payload() const
{
    return payloadOf(*this);
}

std::set<QString> SyncShadowStore::shadowKeys(SyncDataset dataset)
{
    loadIfNeeded(dataset);
    std::set<QString> keys;
    for (const auto& entry : shadowsIn(dataset))
        keys.insert(keys.end(), entry.first);
    return keys;
}

std::map<QString, QByteArray> SyncShadowStore::shadows(SyncDataset dataset)
{
    loadIfNeeded(dataset);
    std::map<QString, QByteArray> result;
    for (const auto& [key, shadow] : shadowsIn(dataset)) {
        if (auto bytes = shadow.payload())
            result.emplace_hint(result.end(), key, std::move(*bytes));
    }
    return result;
}

std::map<QString, QByteArray> SyncShadowStore::hashes(SyncDataset dataset)
{
    loadIfNeeded(dataset);
    std::map<QString, QByteArray> result;
    for (const auto& [key, shadow] : shadowsIn(dataset))
        result.emplace_hint(result.end(), key, shadow.hash);
    return result;
}

std::optional<QByteArray> SyncShadowStore::shadowData(const QString& key, SyncDataset dataset)
{
    loadIfNeeded(dataset);
    const auto& map = shadowsIn(dataset);
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second.payload();
}

std::optional<WireJSON> SyncShadowStore::decodedShadow(const QString& key, SyncDataset dataset)
{
    const auto bytes = shadowData(key, dataset);
    if (!bytes)
        return std::nullopt;
    return WireJSON::tryRead(*bytes);
}

void SyncShadowStore::setShadow(const std::optional<QByteArray>& payload, const QString& key, SyncDataset dataset)
{
    loadIfNeeded(dataset);
    // Looked up read-only first: a call that changes nothing copies nothing.
    const auto& current = shadowsIn(dataset);
    const auto found = current.find(key);
    if (!payload) {
        if (found == current.end())
            return;
        shadowsOf(dataset).erase(key);
        m_dirty.insert(dataset);
        ++m_revision;
        return;
    }
    if (found != current.end() && found->second.payload() == *payload)
        return;
    Shadow shadow;
    shadow.bytes = *payload;
    shadow.hash = sha256(*payload);
    shadowsOf(dataset).insert_or_assign(key, std::move(shadow));
    m_dirty.insert(dataset);
    ++m_revision;
}

SyncShadowStore::PreparedShadow SyncShadowStore::prepareShadow(const QByteArray& payload)
{
    return PreparedShadow{payload, sha256(payload), packSyncPayload(payload)};
}

void SyncShadowStore::setPreparedShadow(const PreparedShadow& prepared, const QString& key, SyncDataset dataset)
{
    loadIfNeeded(dataset);
    const auto& current = shadowsIn(dataset);
    const auto it = current.find(key);
    if (it != current.end() && sameBytes(it->second, prepared))
        return;
    shadowsOf(dataset).insert_or_assign(key, Shadow{prepared.bytes, prepared.hash, prepared.packed, prepared.size});
    m_dirty.insert(dataset);
    ++m_revision;
}

std::shared_ptr<SyncShadowStore::ShadowMap>
SyncShadowStore::withPreparedShadows(const ShadowMap& snapshot, PreparedShadows& prepared, std::vector<QString>& stored)
{
    // Both are walked once, side by side, in key order: each prepared
    // shadow's place in the snapshot, and in the copy, is found from the
    // last one's rather than searched for. Those not stored move up over
    // those that were, so the list shrinks in the same pass.
    std::shared_ptr<ShadowMap> merged;
    auto same = snapshot.begin();
    ShadowMap::iterator at;
    size_t kept = 0;
    for (size_t i = 0; i < prepared.size(); ++i) {
        auto& [key, shadow] = prepared[i];
        while (same != snapshot.end() && same->first < key)
            ++same;
        if (same != snapshot.end() && same->first == key && sameBytes(same->second, shadow)) {
            if (kept != i)
                prepared[kept] = std::move(prepared[i]);
            ++kept;
            continue;
        }
        if (!merged) {
            merged = std::make_shared<ShadowMap>(snapshot);
            at = merged->lower_bound(key);
        }
        while (at != merged->end() && at->first < key)
            ++at;
        Shadow made{std::move(shadow.bytes), std::move(shadow.hash), std::move(shadow.packed), shadow.size};
        if (at != merged->end() && at->first == key)
            at->second = std::move(made);
        else
            at = merged->emplace_hint(at, key, std::move(made));
        ++at;
        stored.push_back(std::move(key));
    }
    prepared.resize(kept);
    return merged;
}

SyncShadowStore::SavedForm SyncShadowStore::savedFormOf(ShadowMap& shadows)
{
    SavedForm packed;
    packed.reserve(shadows.size());
    for (auto& [key, shadow] : shadows) {
        if (shadow.packed.isEmpty())
            shadow.packed = packSyncPayload(shadow.bytes);
        if (!shadow.packed.isEmpty())
            packed.emplace_back(key, savedShadowOf(shadow));
    }
    return packed;
}

SyncShadowStore::PreparedMade SyncShadowStore::madeWithPreparedShadows(const ShadowMap& snapshot,
                                                                       std::vector<PreparedShadows> lists,
                                                                       const RunParts& runParts)
{
    std::erase_if(lists, [](const PreparedShadows& list) { return list.empty(); });
    size_t preparedCount = 0;
    for (const auto& list : lists)
        preparedCount += list.size();

    // The map's shadows in key order as they are placed, each with its
    // packed form: what the saved form is made of. Told to the part making
    // that form a few hundred at a time, the highest bit once the last is
    // placed (or the placing failed).
    PreparedMade out;
    auto shadows = std::make_shared<ShadowMap>();
    std::vector<const ShadowMap::value_type*> placed(preparedCount + snapshot.size());
    constexpr size_t placingEnded = size_t(1) << (sizeof(size_t) * 8 - 1);
    std::atomic<size_t> placedCount{0};
    const auto place = [&] {
        size_t count = 0;
        struct Ending {
            std::atomic<size_t>& told;
            size_t& count;
            ~Ending()
            {
                told.store(count | placingEnded, std::memory_order_release);
                told.notify_all();
            }
        } ending{placedCount, count};
        const auto add = [&](const QString& key, Shadow shadow) {
            const auto at = shadows->emplace_hint(shadows->end(), key, std::move(shadow));
            if (at->second.packed.isEmpty())
                at->second.packed = packSyncPayload(at->second.bytes);
            placed[count++] = &*at;
            if (count % 512 == 0) {
                placedCount.store(count, std::memory_order_release);
                placedCount.notify_all();
            }
        };
        // The lists walked side by side from their heads: the least head is
        // the next prepared shadow, so the lists are merged as the map is
        // built rather than into a list of their own first.
        struct Head {
            PreparedShadows::iterator at;
            PreparedShadows::iterator end;
        };
        std::vector<Head> heads;
        for (auto& list : lists)
            heads.push_back(Head{list.begin(), list.end()});
        out.stored.reserve(preparedCount);
        auto same = snapshot.begin();
        for (;;) {
            Head* next = nullptr;
            for (Head& head : heads) {
                if (!next || head.at->first < next->at->first)
                    next = &head;
            }
            while (same != snapshot.end() && (!next || same->first < next->at->first)) {
                add(same->first, same->second);
                ++same;
            }
            if (!next)
                break;
            const auto taken = next->at++;
            if (next->at == next->end)
                heads.erase(heads.begin() + (next - heads.data()));
            auto& [key, shadow] = *taken;
            const bool inSnapshot = same != snapshot.end() && same->first == key;
            if (inSnapshot && sameBytes(same->second, shadow)) {
                add(same->first, same->second);
                ++same;
                out.kept.push_back(std::move(*taken));
                continue;
            }
            if (inSnapshot)
                ++same;
            add(key, Shadow{std::move(shadow.bytes), std::move(shadow.hash), std::move(shadow.packed), shadow.size});
            out.stored.push_back(std::move(key));
        }
    };
    // Made as the shadows are placed, by another part when there is one.
    SavedForm form;
    const auto writeForm = [&] {
        form.reserve(placed.size());
        size_t done = 0;
        for (;;) {
            const size_t told = placedCount.load(std::memory_order_acquire);
            const size_t count = told & ~placingEnded;
            for (; done < count; ++done) {
                const auto& [key, shadow] = *placed[done];
                if (!shadow.packed.isEmpty())
                    form.emplace_back(key, savedShadowOf(shadow));
            }
            if (told & placingEnded)
                return;
            placedCount.wait(told, std::memory_order_acquire);
        }
    };
    if (runParts) {
        runParts(2, [&](size_t part) { part == 0 ? place() : writeForm(); });
    } else {
        place();
        writeForm();
    }
    // Storing them would change nothing: no map, and the list as it came.
    if (out.stored.empty()) {
        out.stored = {};
        return out;
    }
    out.shadows = std::move(shadows);
    out.savedForm = std::move(form);
    return out;
}

bool SyncShadowStore::replaceShadows(SyncDataset dataset, quint64 revisionOfSnapshot, std::shared_ptr<ShadowMap> shadows,
                                     std::optional<SavedForm> savedForm)
{
    if (!shadows || revisionOfSnapshot != m_revision || !m_loaded.contains(dataset))
        return false;
    m_shadows[size_t(caseIndex(dataset))] = std::move(shadows);
    m_savedForms[size_t(caseIndex(dataset))] = std::move(savedForm);
    m_dirty.insert(dataset);
    ++m_revision;
    return true;
}

void SyncShadowStore::updateIDs(const SyncIDMap& ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    m_idsDirty = true;
    ++m_revision;
}

void SyncShadowStore::markVerified(SyncDataset dataset)
{
    if (m_ids.unverified.erase(rawValue(dataset)) == 0)
        return;
    m_idsDirty = true;
    ++m_revision;
    save();
}

void SyncShadowStore::setSourceRecord(SyncDataset dataset, std::shared_ptr<const SyncSourceRecord> record)
{
    m_sourceRecords[size_t(caseIndex(dataset))] = std::move(record);
    m_sourceRecordsDirty.insert(dataset);
}

void SyncShadowStore::save()
{
    if (!idsDirty() && m_dirty.empty() && m_sourceRecordsDirty.empty())
        return;
    try {
        if (m_folder.isEmpty())
            throw Error(QStringLiteral("Could not write the file."),
                        QStringLiteral("there is no application data folder."));
        // The state folder too: it holds the same personal data.
        preparePrivateFolder(m_folder.left(m_folder.size() - qsizetype(sizeof("/adapters") - 1)));
        preparePrivateFolder(m_folder);
    } catch (const Error& error) {
        cloudSyncDiagnostic(QStringLiteral("could not make the adapters folder: ") + error.detail());
        return;
    }
    if (m_idsWriteFailed->exchange(false))
        m_idsDirty = true;
    if (m_idsDirty) {
        // Encoded and written on the queue: with thousands of links the
        // text and the synced write took the calling thread tens of
        // milliseconds at every save of a batch.
        m_idsDirty = false;
        m_queue.async([path = m_folder + QLatin1Char('/') + idMapName, ids = m_ids, failed = m_idsWriteFailed] {
            try {
                writeSyncStateFile(path, ids.toJSON());
            } catch (const Error& error) {
                failed->store(true);
                cloudSyncDiagnostic(QStringLiteral("could not save the ID map: ") + error.detail());
            }
        });
    }
    for (const SyncDataset dataset : m_dirty) {
        SavedForm packed;
        if (auto& saved = m_savedForms[size_t(caseIndex(dataset))]) {
            packed = std::move(*saved);
            saved.reset();
        } else {
            packed = savedFormOf(shadowsOf(dataset));
        }
        const QString path = m_folder + QLatin1Char('/') + binaryShadowFileName(dataset);
        const QString olderPath = m_folder + QLatin1Char('/') + shadowFileName(dataset);
        m_queue.async([path, olderPath, raw = rawValue(dataset), packed = std::move(packed)] {
            try {
                writeSyncStateFile(path, encodeBinaryShadowFile(packed));
            } catch (const Error& error) {
                cloudSyncDiagnostic(QStringLiteral("could not save %1 shadows: %2").arg(raw, error.detail()));
                return;
            }
            // The file an older build wrote goes only once the new one holds
            // every shadow.
            if (entryExists(olderPath))
                SyncStateFiles::removeItemIgnoringErrors(olderPath);
        });
    }
    m_dirty.clear();
    for (const SyncDataset dataset : m_sourceRecordsDirty) {
        const QString path = m_folder + QLatin1Char('/') + SyncSourceRecord::fileName(rawValue(dataset));
        // Encoded on the queue: tens of thousands of entries.
        m_queue.async([path, record = m_sourceRecords[size_t(caseIndex(dataset))]] {
            if (!record) {
                SyncStateFiles::removeItemIgnoringErrors(path);
                return;
            }
            try {
                writeSyncStateFile(path, record->encode());
            } catch (const Error& error) {
                // A record not saved costs the next start's first diff its
                // shortcut, nothing else.
                cloudSyncDiagnostic(QStringLiteral("could not save what payloads were made from: ") + error.detail());
            }
        });
    }
    m_sourceRecordsDirty.clear();
}

} // namespace qvl
