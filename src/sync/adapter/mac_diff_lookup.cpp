#include "sync/adapter/mac_diff_lookup.h"

#include "sync/adapter/adapter_support.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <system_error>

namespace qvl {

void runPartsOnThreads(size_t count, const std::function<void(size_t)>& part)
{
    std::vector<std::future<void>> running;
    running.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        try {
            running.push_back(k == 0 ? std::async(std::launch::deferred, part, k)
                                     : std::async(std::launch::async, part, k));
        } catch (const std::system_error&) {
            // No thread to be had: this part is made here.
            running.push_back(std::async(std::launch::deferred, part, k));
        }
    }
    // The first part is made here while the others run.
    for (auto& made : running)
        made.get();
}

MacDiffLookup::MacDiffLookup(const SyncLedgerEntries& ledger, const SyncShadowStore::ShadowMap& shadows, bool byHash)
    : m_ledger(ledger), m_shadows(shadows), m_byHash(byHash)
{
    if (!m_byHash)
        return;
    // Tables of a few thousand keys are built here. Larger ones are split by
    // ranges of keys, each range's tables built on a thread of its own from
    // its stretch of the maps: walking the maps' nodes is most of the work
    // (they lie wherever they were allocated), and the ranges let the
    // threads share it rather than one thread walking every node to hand
    // each key to its table.
    constexpr size_t keysPerShard = 8192;
    const size_t largest = std::max(ledger.size(), shadows.size());
    m_shards = largest >= 2 * keysPerShard && QThread::idealThreadCount() > 1 ? key_ranges::count : 1;
    m_ledgerIndex.resize(m_shards);
    m_shadowIndex.resize(m_shards);
    const auto build = [&](size_t k) {
        const auto fill = [&](const auto& map, auto& index) {
            // Sized for an even share.
            index.reserve(qsizetype(map.size() / m_shards + map.size() / m_shards / 8));
            const auto end = m_shards == 1 ? map.end() : key_ranges::endOf(map, k);
            for (auto it = m_shards == 1 ? map.begin() : key_ranges::beginOf(map, k); it != end; ++it)
                index.insert(it->first, &it->second);
        };
        fill(ledger, m_ledgerIndex[k]);
        fill(shadows, m_shadowIndex[k]);
    };
    if (m_shards == 1)
        build(0);
    else
        runPartsOnThreads(m_shards, build);
}

const SyncLedgerEntry* MacDiffLookup::entry(const QString& key) const
{
    if (m_ledger.empty())
        return nullptr;
    if (m_byHash)
        return m_ledgerIndex[shardOf(key)].value(key, nullptr);
    const auto it = m_ledger.find(key);
    return it == m_ledger.end() ? nullptr : &it->second;
}

const SyncShadowStore::Shadow* MacDiffLookup::shadow(const QString& key) const
{
    // (A first diff after joining has none: its keys are not hashed again.)
    if (m_shadows.empty())
        return nullptr;
    if (m_byHash)
        return m_shadowIndex[shardOf(key)].value(key, nullptr);
    const auto it = m_shadows.find(key);
    return it == m_shadows.end() ? nullptr : &it->second;
}

MacDiffKeyCloud::MacDiffKeyCloud(const QString& key, const MacDiffLookup& lookup, ShadowUpdates& shadowUpdates)
    : m_key(key), m_entry(lookup.entry(key)), m_shadow(lookup.shadow(key)), m_shadowUpdates(shadowUpdates)
{
    m_shadowFollows = !m_entry || (m_shadow && m_shadow->hash == m_entry->payloadHash);
}

const std::optional<QByteArray>& MacDiffKeyCloud::cloudBytes()
{
    if (!m_ledgerUnpacked && m_entry) {
        m_ledgerUnpacked = true;
        m_ledgerBytes = ledgerPayloadBytes(*m_entry);
    }
    return m_ledgerBytes;
}

void MacDiffKeyCloud::followLedger(bool takeEntrysForms)
{
    if (m_shadowFollows)
        return;
    m_shadowFollows = true;
    // The entry's packed form alone, not unpacked: the caller holds the
    // bytes its hash names.
    if (takeEntrysForms) {
        m_shadowUpdates.emplace_back(
            m_key, SyncShadowStore::PreparedShadow{QByteArray(), m_entry->payloadHash, m_entry->compressedPayload});
        return;
    }
    const auto& bytes = cloudBytes();
    if (!bytes)
        return;
    m_shadowUpdates.emplace_back(m_key, SyncShadowStore::prepareShadow(*bytes));
}

void MacDiffKeyCloud::fetchLedger()
{
    if (m_ledgerTried || !m_entry)
        return;
    m_ledgerTried = true;
    const auto& bytes = cloudBytes();
    if (!bytes)
        return;
    m_ledgerPayload = WireJSON::tryRead(*bytes);
    followLedger(false);
}

std::optional<WireJSON> MacDiffKeyCloud::decodedShadow() const
{
    if (!m_shadow)
        return std::nullopt;
    const auto bytes = m_shadow->payload();
    return bytes ? WireJSON::tryRead(*bytes) : std::nullopt;
}

QByteArray MacDiffKeyCloud::baseStamp() const
{
    return (m_entry ? m_entry->payloadHash : QByteArray()) + '|' + (m_shadow ? m_shadow->hash : QByteArray());
}

SyncShadowStore::ShadowMap shadowTableOf(const std::map<QString, QByteArray>& shadows,
                                         const std::map<QString, QByteArray>& hashes)
{
    SyncShadowStore::ShadowMap table;
    for (const auto& [key, bytes] : shadows) {
        const auto hash = hashes.find(key);
        table.emplace_hint(table.end(), key,
                           SyncShadowStore::Shadow{bytes, hash == hashes.end() ? QByteArray() : hash->second, {}});
    }
    return table;
}

} // namespace qvl
