#include "sync/adapter/mac_local_diff.h"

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
    m_ledgerIndex.reserve(qsizetype(ledger.size()));
    m_shadowIndex.reserve(qsizetype(shadows.size()));
    for (const auto& [key, entry] : ledger)
        m_ledgerIndex.insert(key, &entry);
    for (const auto& [key, shadow] : shadows)
        m_shadowIndex.insert(key, &shadow);
}

const SyncLedgerEntry* MacDiffLookup::entry(const QString& key) const
{
    if (m_byHash)
        return m_ledgerIndex.value(key, nullptr);
    const auto it = m_ledger.find(key);
    return it == m_ledger.end() ? nullptr : &it->second;
}

const SyncShadowStore::Shadow* MacDiffLookup::shadow(const QString& key) const
{
    if (m_byHash)
        return m_shadowIndex.value(key, nullptr);
    const auto it = m_shadows.find(key);
    return it == m_shadows.end() ? nullptr : &it->second;
}

MacDiffKeyCloud::MacDiffKeyCloud(const QString& key, const MacDiffLookup& lookup, ShadowUpdates& shadowUpdates)
    : m_key(key), m_entry(lookup.entry(key)), m_shadow(lookup.shadow(key)), m_shadowUpdates(shadowUpdates)
{
    m_shadowFollows = !m_entry || (m_shadow && m_shadow->hash == m_entry->payloadHash);
}

void MacDiffKeyCloud::takeCloudBytes(std::optional<QByteArray> bytes)
{
    m_ledgerBytes = std::move(bytes);
    m_ledgerUnpacked = true;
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

void finishDiffOfEveryKey(MacDiffOutcome& out, const QSet<QString>& seen, const SyncLedgerEntries& ledger,
                          const SyncShadowStore::ShadowMap& shadows, const MacDiffLookup& lookup, MacDiffCache& cache)
{
    out.diff.localCount = qint64(seen.size());
    for (const auto& entry : ledger) {
        if (!seen.contains(entry.first))
            out.diff.deleted.insert(entry.first);
    }
    for (const auto& shadow : shadows) {
        if (!lookup.entry(shadow.first) && !seen.contains(shadow.first))
            out.shadowDrops.insert(shadow.first);
    }
    std::erase_if(cache, [&seen](const auto& kept) { return !seen.contains(kept.first); });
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
