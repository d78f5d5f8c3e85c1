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

namespace qvl {

namespace {

const QString idMapName = QStringLiteral("id-map.json");

// Tens of thousands of shadows are hashed when a dataset's file is read.
QByteArray sha256(const QByteArray& bytes)
{
    return sha256Of(bytes);
}

// The bytes of a shadow or a prepared shadow (see Shadow::bytes).
template <typename S>
std::optional<QByteArray> payloadOf(const S& shadow)
{
    if (!shadow.bytes.isEmpty() || shadow.packed.isEmpty())
        return shadow.bytes;
    return unpackSyncPayload(shadow.packed);
}

// Whether two shadows hold the same bytes: compared as they stand when both
// are unpacked, or both only packed and packed alike; unpacked otherwise.
template <typename A, typename B>
bool sameBytes(const A& a, const B& b)
{
    if (!a.bytes.isEmpty() && !b.bytes.isEmpty())
        return a.bytes == b.bytes;
    if (a.bytes.isEmpty() && b.bytes.isEmpty() && a.packed == b.packed)
        return true;
    const auto bytesOfA = payloadOf(a);
    return bytesOfA && bytesOfA == payloadOf(b);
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

void SyncShadowStore::loadIfNeeded(SyncDataset dataset)
{
    if (m_loaded.contains(dataset))
        return;
    m_loaded.insert(dataset);
    ++m_revision;
    const QString path = m_folder + QLatin1Char('/') + shadowFileName(dataset);
    // On the queue, so the read comes after every shadow write queued before.
    std::optional<QByteArray> bytes;
    m_queue.sync([&] { bytes = readSyncStateFile(path); });
    auto& loaded = shadowsOf(dataset);
    loaded.clear();
    if (!bytes)
        return;
    auto packed = decodeShadowFile(*bytes);
    bytes.reset();
    if (!packed)
        return;
    // A dataset's shadows come from one database, which is never larger than
    // a database file may be: a file that unpacks to more is damaged, and
    // what is past that budget is dropped like any unreadable value.
    qint64 budget = maxDatabaseFileBytes;
    for (auto& [key, compressed] : *packed) {
        auto payload = unpackSyncPayload(compressed, qsizetype(std::min<qint64>(lzfseDefaultMaxOutput, budget)));
        if (!payload)
            continue;
        budget -= payload->size();
        Shadow shadow;
        shadow.hash = sha256(*payload);
        shadow.bytes = std::move(*payload);
        shadow.packed = std::move(compressed);
        loaded.emplace_hint(loaded.end(), key, std::move(shadow));
    }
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
    shadowsOf(dataset).insert_or_assign(key, Shadow{prepared.bytes, prepared.hash, prepared.packed});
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
        Shadow made{std::move(shadow.bytes), std::move(shadow.hash), std::move(shadow.packed)};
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
            packed.emplace_back(key, shadow.packed);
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
            add(key, Shadow{std::move(shadow.bytes), std::move(shadow.hash), std::move(shadow.packed)});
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
                    form.emplace_back(key, shadow.packed);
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

std::shared_ptr<const SyncSourceRecord> SyncShadowStore::sourceRecord(SyncDataset dataset)
{
    auto& record = m_sourceRecords[size_t(caseIndex(dataset))];
    if (m_sourceRecordsRead.insert(dataset).second && !m_folder.isEmpty()) {
        const QString path = m_folder + QLatin1Char('/') + SyncSourceRecord::fileName(rawValue(dataset));
        // On the queue, so the read comes after every write queued before.
        std::optional<QByteArray> bytes;
        m_queue.sync([&] { bytes = readSyncStateFile(path); });
        if (bytes) {
            if (auto read = SyncSourceRecord::decode(*bytes))
                record = std::make_shared<const SyncSourceRecord>(std::move(*read));
        }
    }
    return record;
}

void SyncShadowStore::setSourceRecord(SyncDataset dataset, std::shared_ptr<const SyncSourceRecord> record)
{
    m_sourceRecordsRead.insert(dataset);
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
        const QString path = m_folder + QLatin1Char('/') + shadowFileName(dataset);
        m_queue.async([path, raw = rawValue(dataset), packed = std::move(packed)] {
            try {
                writeSyncStateFile(path, encodeShadowFile(packed));
            } catch (const Error& error) {
                cloudSyncDiagnostic(QStringLiteral("could not save %1 shadows: %2").arg(raw, error.detail()));
            }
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
