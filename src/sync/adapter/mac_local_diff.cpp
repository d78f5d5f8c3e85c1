#include "sync/adapter/mac_local_diff.h"

#include <algorithm>
#include <future>
#include <system_error>

namespace qvl {

void addLedgerKeysChangedSince(const SharedLedgerEntries& before, const SharedLedgerEntries& now,
                               std::set<QString>& keys)
{
    // The same entries as the basis's: none came, went or changed.
    if (now.isSameAs(before))
        return;
    const SyncLedgerEntries& was = *before;
    const SyncLedgerEntries& is = *now;
    auto a = was.cbegin();
    auto b = is.cbegin();
    while (a != was.cend() || b != is.cend()) {
        if (b == is.cend() || (a != was.cend() && a->first < b->first)) {
            keys.insert(a->first);
            ++a;
        } else if (a == was.cend() || b->first < a->first) {
            keys.insert(b->first);
            ++b;
        } else {
            if (a->second.payloadHash != b->second.payloadHash)
                keys.insert(b->first);
            ++a;
            ++b;
        }
    }
}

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
    // Tables of a few thousand keys are built here; larger ones in parts by
    // the keys' hashes, each part on a thread. Each key's part is found
    // here, once, so that no thread walks the whole maps or hashes keys
    // that are not its own.
    constexpr size_t keysPerShard = 8192;
    const size_t largest = std::max(ledger.size(), shadows.size());
    m_shards = std::clamp<size_t>(largest / keysPerShard, 1, size_t(std::clamp(QThread::idealThreadCount(), 1, 8)));
    m_ledgerIndex.resize(m_shards);
    m_shadowIndex.resize(m_shards);
    if (m_shards == 1) {
        m_ledgerIndex[0].reserve(qsizetype(ledger.size()));
        m_shadowIndex[0].reserve(qsizetype(shadows.size()));
        for (const auto& [key, entry] : ledger)
            m_ledgerIndex[0].insert(key, &entry);
        for (const auto& [key, shadow] : shadows)
            m_shadowIndex[0].insert(key, &shadow);
        return;
    }
    std::vector<std::vector<const SyncLedgerEntries::value_type*>> entriesOf(m_shards);
    std::vector<std::vector<const SyncShadowStore::ShadowMap::value_type*>> shadowsOf(m_shards);
    for (size_t k = 0; k < m_shards; ++k) {
        entriesOf[k].reserve(ledger.size() / m_shards + ledger.size() / m_shards / 4 + 1);
        shadowsOf[k].reserve(shadows.size() / m_shards + shadows.size() / m_shards / 4 + 1);
    }
    for (const auto& pair : ledger)
        entriesOf[shardOf(pair.first)].push_back(&pair);
    for (const auto& pair : shadows)
        shadowsOf[shardOf(pair.first)].push_back(&pair);
    runPartsOnThreads(m_shards, [&](size_t k) {
        auto& entries = m_ledgerIndex[k];
        auto& kept = m_shadowIndex[k];
        entries.reserve(qsizetype(entriesOf[k].size()));
        kept.reserve(qsizetype(shadowsOf[k].size()));
        for (const auto* pair : entriesOf[k])
            entries.insert(pair->first, &pair->second);
        for (const auto* pair : shadowsOf[k])
            kept.insert(pair->first, &pair->second);
    });
}

const SyncLedgerEntry* MacDiffLookup::entry(const QString& key) const
{
    if (m_byHash)
        return m_ledgerIndex[shardOf(key)].value(key, nullptr);
    const auto it = m_ledger.find(key);
    return it == m_ledger.end() ? nullptr : &it->second;
}

const SyncShadowStore::Shadow* MacDiffLookup::shadow(const QString& key) const
{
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
    const auto& bytes = cloudBytes();
    if (!bytes)
        return;
    if (takeEntrysForms)
        m_shadowUpdates.emplace_back(
            m_key, SyncShadowStore::PreparedShadow{*bytes, m_entry->payloadHash, m_entry->compressedPayload});
    else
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
    return WireJSON::tryRead(m_shadow->bytes);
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
