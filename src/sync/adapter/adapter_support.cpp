#include "sync/adapter/adapter_support.h"

#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/wire/payload_packing.h"

#include <QCryptographicHash>
#include <QStringList>

#include <cmath>

namespace qvl {

namespace adapter_support {

QStringList collectionKeys(SyncDataset dataset)
{
    switch (dataset) {
    case SyncDataset::teams:
        return {QStringLiteral("teams"), QStringLiteral("athletes"), QStringLiteral("relayBestTimes")};
    case SyncDataset::meets:
        return {QStringLiteral("meets"), QStringLiteral("entries"), QStringLiteral("results")};
    case SyncDataset::teamRecords:
        return {QStringLiteral("recordSets")};
    case SyncDataset::timeStandards:
        return {QStringLiteral("standards")};
    case SyncDataset::facilities:
        return {QStringLiteral("facilities")};
    case SyncDataset::swimResults:
        return {QStringLiteral("results")};
    case SyncDataset::practiceEntries:
        return {QStringLiteral("practiceEntries")};
    case SyncDataset::practiceGroups:
        return {QStringLiteral("practiceGroups")};
    case SyncDataset::attendanceSessions:
        return {QStringLiteral("attendanceSessions")};
    case SyncDataset::attendanceCodes:
        return {QStringLiteral("attendanceCodes")};
    }
    return {};
}

QStringList nestedKeys(SyncDataset dataset)
{
    switch (dataset) {
    case SyncDataset::teams:
        return {QStringLiteral("athletes"), QStringLiteral("relayBestTimes")};
    case SyncDataset::meets:
        return {QStringLiteral("entries"), QStringLiteral("results")};
    default:
        return {};
    }
}

bool anyDropped(const std::map<QString, qint64>& dropped, const QStringList& keys)
{
    for (const QString& key : keys) {
        const auto it = dropped.find(key);
        if (it != dropped.end() && it->second >= 1)
            return true;
    }
    return false;
}

} // namespace adapter_support

QByteArray sha256Of(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

std::optional<QByteArray> ledgerPayloadBytes(const SyncLedgerEntry& entry)
{
    return unpackSyncPayload(entry.compressedPayload);
}

std::optional<WireJSON> decodedLedgerPayload(const QString& key, const std::map<QString, SyncLedgerEntry>& entries)
{
    const auto it = entries.find(key);
    if (it == entries.end())
        return std::nullopt;
    const auto bytes = ledgerPayloadBytes(it->second);
    if (!bytes)
        return std::nullopt;
    return WireJSON::tryRead(*bytes);
}

bool datasetHadDroppedItems(const std::map<QString, qint64>& dropped, SyncDataset dataset)
{
    return adapter_support::anyDropped(dropped, adapter_support::collectionKeys(dataset));
}

bool datasetDroppedNestedItems(const std::map<QString, qint64>& dropped, SyncDataset dataset)
{
    return adapter_support::anyDropped(dropped, adapter_support::nestedKeys(dataset));
}

bool holdsNonFiniteNumber(const WireJSON& value)
{
    if (const double* number = value.ifNumber())
        return !std::isfinite(*number);
    if (const auto* array = value.ifArray()) {
        for (const WireJSON& element : *array) {
            if (holdsNonFiniteNumber(element))
                return true;
        }
    }
    if (const auto* object = value.ifObject()) {
        for (const auto& member : *object) {
            if (holdsNonFiniteNumber(member.second))
                return true;
        }
    }
    return false;
}

bool ledgerHasPristinePayload(const SyncLedgerEntries& entries, CloudSyncAdapter& adapter)
{
    for (const auto& entry : entries) {
        const auto bytes = ledgerPayloadBytes(entry.second);
        if (bytes && adapter.isPristine(*bytes))
            return true;
    }
    return false;
}

} // namespace qvl

namespace qvl {

std::set<QString> knownSyncKeys(const SyncShadowStore::ShadowMap& shadows,
                                const std::map<QString, SyncLedgerEntry>& ledger)
{
    std::vector<QString> merged;
    auto a = shadows.begin();
    auto b = ledger.begin();
    const std::less<QString> less;
    while (a != shadows.end() || b != ledger.end()) {
        if (b == ledger.end() || (a != shadows.end() && less(a->first, b->first))) {
            merged.push_back(a->first);
            ++a;
        } else if (a == shadows.end() || less(b->first, a->first)) {
            merged.push_back(b->first);
            ++b;
        } else {
            merged.push_back(a->first);
            ++a;
            ++b;
        }
    }
    // In order, so every insertion goes at the end.
    std::set<QString> known;
    for (QString& key : merged)
        known.emplace_hint(known.end(), std::move(key));
    return known;
}

} // namespace qvl
