#pragma once

// The weighing of an incoming batch, the half of a mapped adapter's apply
// that runs on a worker: what each record and deletion does, newer edit
// wins, against a copy of the database, the identifier map, the shadows and
// the ledger the batch came with. Nothing here touches the store or the
// shadow store; the adapter puts the plan in place on the main thread.
//
// The bookkeeping that does not depend on the mapping (the ledger's and the
// outcome's changes, the shadows to store) is MacApplyWeighing, compiled
// once; the template only asks the mapping about items and payloads.

#include "model/team_database.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_context.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/wire/incoming_record.h"

#include <QDateTime>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

// One batch as the engine handed it over, shared by every try.
struct MacApplySettings {
    bool firstMerge = false;
    bool keep = true;
    QDateTime localEditTime;
    QDateTime recentSince;
    bool holdForAwaited = false;
};
struct MacApplyInputs {
    std::vector<IncomingRecord> records;
    std::vector<QString> deletions;
    SyncLedger ledger;
};

// What a batch does, weighed against one database; `built` is that
// database with the changes written, for the store to take whole.
struct MacApplyPlan {
    ApplyOutcome out;
    std::vector<MacSyncChange> changes;
    // Hashed and packed here, so that storing them costs the main
    // thread neither.
    std::map<QString, SyncShadowStore::PreparedShadow> shadowUpdates;
    std::set<QString> shadowDrops;
    // The identifier map after pairing fresh records with local ones,
    // when that paired any.
    std::optional<SyncIDMap> preparedIDs;
    std::optional<TeamDatabase> built;
    SyncIDMap idsAfter;
    std::optional<SyncNotice> notice;
    // The mapping failed to write the changes.
    bool writeFailed = false;
    // What the weighing read from, for freeing with the rest.
    std::unique_ptr<SyncContext> spent;
};

// One map of a ledger as a batch changes it: the batch's writes and
// removals are noted over the ledger it came with, which is read where
// they say nothing.
template <typename V, typename Base = std::map<QString, V>>
class MapEdits {
public:
    explicit MapEdits(const Base& base) : m_base(base) {}
    // For assigning; what the ledger held is not carried over.
    V& operator[](const QString& key)
    {
        std::optional<V>& slot = m_changes[key];
        if (!slot)
            slot.emplace();
        return *slot;
    }
    void erase(const QString& key) { m_changes[key].reset(); }
    bool contains(const QString& key) const
    {
        const auto it = m_changes.find(key);
        return it != m_changes.end() ? it->second.has_value() : m_base.contains(key);
    }
    template <typename Map>
    void applyTo(Map& map)
    {
        for (auto& [key, value] : m_changes) {
            if (value)
                map.insert_or_assign(key, std::move(*value));
            else
                map.erase(key);
        }
    }

private:
    const Base& m_base;
    std::map<QString, std::optional<V>> m_changes;
};

struct LedgerEdits {
    explicit LedgerEdits(const SyncLedger& base);
    void applyTo(SyncLedger& ledger);
    MapEdits<SyncLedgerEntry, SharedMap<QString, SyncLedgerEntry>> entries;
    MapEdits<QDateTime> pendingSince;
    MapEdits<QByteArray> pendingCopies;
    MapEdits<QDateTime> deleting;
    MapEdits<QDateTime, SharedMap<QString, QDateTime>> uploadedAt;
    MapEdits<QDateTime> deleted;
};

// Every record and deletion of the batch unapplied, the ledger as it came.
ApplyOutcome allUnapplied(const MacApplyInputs& inputs);

// The last synced payload of a key; none without one, or when it does not
// read.
std::optional<WireJSON> shadowPayload(const SyncShadowStore::ShadowMap& shadows, const QString& key);

// The last record of a key wins, at the place of its first.
void keepLastRecordOfEachKey(std::vector<IncomingRecord>& records);

// The context a batch is weighed in. A set of every known key would be made
// anew for each batch (tens of thousands of texts): a mapping that asks
// about the changes' own keys only (`changesOnly`), and otherwise walks
// every known key, gets the batch's known keys and a walk over the shadows
// and the ledger, which outlive its use of the context (the context itself
// is freed later).
std::unique_ptr<SyncContext> makeApplyContext(bool changesOnly, const TeamDatabase& db, const SyncIDMap& ids,
                                              const SyncShadowStore::ShadowMap& shadows,
                                              const MacApplyInputs& inputs,
                                              const std::optional<PeerShadows>& peers);
// The same known keys over another identifier map (fresh records paired).
std::unique_ptr<SyncContext> remadeApplyContext(const SyncContext& old, const TeamDatabase& db, const SyncIDMap& ids,
                                                const std::optional<PeerShadows>& peers);
// The keys of the batch's records, then its deletions.
std::vector<QString> batchKeysOf(const MacApplyInputs& inputs);
// Each record's payload read, in parts on threads (reading is most of what
// a record costs before it is weighed); none where the record was read
// already (`parsed`) or its payload does not read.
std::vector<std::optional<WireJSON>> readBatchPayloads(const std::vector<IncomingRecord>& records);
// The same begun on a thread of its own, for the caller to go on with what
// does not read the payloads meanwhile; the records outlive the answer.
std::future<std::vector<std::optional<WireJSON>>> startReadingBatchPayloads(const std::vector<IncomingRecord>& records);

// What a batch's records and deletions do to the ledger it came with, the
// outcome and the shadows, once the mapping has said what each one meets
// here. The ledger it hands back is the one it came with, changed at the
// batch's keys. Its large maps share with the engine's ledger all but the
// few chunks the batch changes; the weighing notes its changes apart and
// makes them at the end.
class MacApplyWeighing {
public:
    MacApplyWeighing(MacApplyPlan& plan, const MacApplyInputs& inputs, const MacApplySettings& settings);
    ~MacApplyWeighing();
    MacApplyWeighing(const MacApplyWeighing&) = delete;
    MacApplyWeighing& operator=(const MacApplyWeighing&) = delete;

    void unapplied(const QString& key) { m_plan.out.unapplied.insert(key); }
    void awaits(const QString& key, QString awaited) { m_plan.out.awaiting.emplace(key, std::move(awaited)); }

    // The batch's record at `r` with no local version, that a deletion made
    // here is newer than: recorded, and the deletion stands (or goes again).
    // True when that settled it.
    bool settledByDeletion(size_t r);

    // The version of the batch's record at `r` taken into the ledger and the
    // shadows; answers whether the edit made here it is weighed against is
    // the newer, and that edit's time.
    struct EditHere {
        QDateTime time;
        bool newer = false;
    };
    EditHere takeRecord(size_t r);

    // A merge the mapping made of the two versions; `sameAsRemote`: it came
    // out as the incoming version. `localCopy` is this computer's version
    // as a conflict copy (none when it does not write).
    void noteMerged(const IncomingRecord& record, const SyncMergeResult& merged, bool sameAsRemote,
                    const std::optional<QByteArray>& localCopy, const EditHere& edit);
    // Newer edit wins, between the incoming version and the local one
    // (`hasLocal`), the two being the same or not and the local one edited
    // here or not.
    // `ownRemote`, when not null, holds the same version as `remote`, is the
    // caller's and is not read again: it is moved into the change to write
    // rather than copied.
    void noteWeighed(const IncomingRecord& record, const WireJSON& remote, WireJSON* ownRemote, bool hasLocal,
                     bool same, bool edited, const std::optional<QByteArray>& localCopy, const EditHere& edit);

    // A deletion of what this computer does not hold.
    void noteDeletionOfNothing(const QString& key);
    // A deletion of an item edited here since: the item goes again.
    void noteDeletionHeldByEdit(const QString& key);
    // Whether this computer's own version is kept as a copy when an
    // incoming deletion removes it (it was sent lately).
    bool keepsOwnVersion(const QString& key) const;
    void noteDeletionTaken(const QString& key, const std::optional<QByteArray>& ownCopy);

    // The shadows prepared and the ledger copied and changed.
    void finish();

private:
    // What a record leaves in the ledger and the shadows when it is taken:
    // hashing and packing its bytes is most of what the weighing costs per
    // record and reads only the record, so every record's is made on
    // threads from the start, while the mapping pairs and weighs.
    struct Taken {
        std::optional<SyncLedgerEntry> entry;
        SyncShadowStore::PreparedShadow shadow;
    };
    Taken& taken(size_t r);
    void forgetEverywhere(const QString& key);

    MacApplyPlan& m_plan;
    const MacApplyInputs& m_inputs;
    const MacApplySettings& m_settings;
    LedgerEdits m_ledger;
    std::vector<Taken> m_taken;
    std::vector<std::future<void>> m_taking;
    // The record whose payload each key is shadowed by.
    std::map<QString, size_t> m_shadowUpdates;
};

namespace mac_apply_plan {

// Whether the payload reads as an item where there is none here. A mapping
// may answer without making the item (`readsAsItem`): a batch asks it of
// every record new to this computer, and only the answer is used.
template <MacSyncMapping M>
bool readsAsItem(const M& mapping, const WireJSON& payload, const QString& key, SyncContext& context)
{
    if constexpr (requires {
                      { mapping.readsAsItem(payload, key, context) } -> std::same_as<bool>;
                  })
        return mapping.readsAsItem(payload, key, context);
    else
        return mapping.decodeItem(payload, key, std::nullopt, context).has_value();
}

// The changes written into `db`, a copy of the database `context` reads,
// so that a mapping that asks where records are can take what the context
// found already (`applyChanges` with the context last).
template <MacSyncMapping M>
void applyChangesIn(const M& mapping, const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                    const std::set<QString>& known, const SyncContext& context)
{
    if constexpr (requires { mapping.applyChanges(changes, db, ids, known, context); })
        mapping.applyChanges(changes, db, ids, known, context);
    else
        mapping.applyChanges(changes, db, ids, known);
}

template <MacSyncMapping M>
WireJSON localPayloadFor(const M& mapping, const SyncShadowStore::ShadowMap& shadows, const QString& key,
                         const typename M::Item& item, const SyncLedgerEntries& entries, SyncContext& context)
{
    std::optional<WireJSON> base = decodedLedgerPayload(key, entries);
    if (!base)
        base = shadowPayload(shadows, key);
    return mapping.encode(item, key, base ? &*base : nullptr, false, context);
}

template <MacSyncMapping M>
bool hasLocalEdit(const M& mapping, const QString& key, const typename M::Item& item, const WireJSON& localPayload,
                  const SyncLedgerEntries& entries, SyncContext& context)
{
    using Item = typename M::Item;
    if (mapping.isPristine(localPayload))
        return false;
    if (!entries.contains(key))
        return true;
    const auto stored = decodedLedgerPayload(key, entries);
    if (!stored)
        return true;
    const auto view = roundTrip(mapping, *stored, key, std::optional<Item>(item), context);
    if (!view)
        return true;
    // What the item shows of others (its meet's event, say) follows
    // them; only a change of its own is an edit made here.
    return !sameButForBorrowedMembers(mapping, localPayload, *view);
}

// The local version for a conflict copy, keeping the members of the last
// synced payload that this version does not write.
template <MacSyncMapping M>
WireJSON mergedLocalVersion(const M& mapping, const SyncShadowStore::ShadowMap& shadows, const QString& key,
                            const typename M::Item& item, const WireJSON& localPayload,
                            const SyncLedgerEntries& entries, SyncContext& context)
{
    using Item = typename M::Item;
    std::optional<WireJSON> stored = decodedLedgerPayload(key, entries);
    if (!stored)
        stored = shadowPayload(shadows, key);
    if (!stored)
        return localPayload;
    const auto view = roundTrip(mapping, *stored, key, std::optional<Item>(item), context);
    return WireJSON::threeWayMerge(*stored, view ? &*view : nullptr, localPayload, mapping.preservedArrayKeys());
}

} // namespace mac_apply_plan

// Reads only its arguments: run on a worker (or, as a last resort, on the
// main thread).
template <MacSyncMapping M>
MacApplyPlan planMacApply(const M& mapping, TeamDatabase db, SyncIDMap ids, const SyncShadowStore::ShadowMap& shadows,
                          std::optional<PeerShadows> peers, const MacApplyInputs& inputs,
                          const MacApplySettings& options)
{
    using Item = typename M::Item;
    const std::vector<IncomingRecord>& records = inputs.records;
    const std::vector<QString>& deletions = inputs.deletions;
    const SyncLedger& incoming = inputs.ledger;
    MacApplyPlan plan;
    MacApplyWeighing weighing(plan, inputs, options);

    // Read while the context is made and the batch's local items are looked
    // up, neither of which reads them.
    std::future<std::vector<std::optional<WireJSON>>> reading = startReadingBatchPayloads(records);
    std::unique_ptr<SyncContext> context =
        makeApplyContext(mapping.asksKnownOfChangesOnly(), db, ids, shadows, inputs, peers);
    const std::set<QString>* known = &context->known;
    // Every record and deletion asks for its local item, most of them
    // more than once.
    const std::vector<QString> batchKeys = batchKeysOf(inputs);
    mapping.lookUpKeys(batchKeys, *context);

    std::vector<std::optional<WireJSON>> read = reading.get();

    // Records new to this computer may pair with local records first. A
    // payload read for that is read once: the weighing below takes it from
    // the fresh change (kept as read; pairing only reads it).
    std::vector<MacSyncChange> fresh;
    std::vector<std::optional<size_t>> freshAt(records.size());
    for (size_t r = 0; r < records.size(); ++r) {
        const IncomingRecord& record = records[r];
        if (known->contains(record.key) || mapping.item(record.key, *context))
            continue;
        std::optional<WireJSON> payload =
            record.parsed ? std::optional<WireJSON>(*record.parsed) : std::move(read[r]);
        if (payload) {
            if (!record.parsed)
                freshAt[r] = fresh.size();
            fresh.push_back(MacSyncChange::upsert(record.key, std::move(*payload)));
        }
    }
    if (!fresh.empty()) {
        SyncIDMap prepared = ids;
        if (mapping.prepareIDs(fresh, *context, prepared)) {
            ids = prepared;
            plan.preparedIDs = std::move(prepared);
            context = remadeApplyContext(*context, db, ids, peers);
            known = &context->known;
            mapping.lookUpKeys(batchKeys, *context);
        }
    }

    for (size_t r = 0; r < records.size(); ++r) {
        const IncomingRecord& record = records[r];
        const QString& key = record.key;
        // Read on a worker when it was fetched; read above otherwise.
        const WireJSON* remote = record.parsed.get();
        // A payload read by this plan is handed on to the change that
        // writes it, rather than copied; the record's own stays its own.
        WireJSON* ownRemote = nullptr;
        if (!remote && freshAt[r]) {
            ownRemote = &fresh[*freshAt[r]].remote;
            remote = ownRemote;
        } else if (!remote) {
            ownRemote = read[r] ? &*read[r] : nullptr;
            remote = ownRemote;
        }
        if (!remote) {
            weighing.unapplied(key);
            continue;
        }
        const auto payloadKey = mapping.key(*remote);
        if (!payloadKey || *payloadKey != key) {
            weighing.unapplied(key);
            continue;
        }
        // Placed elsewhere meanwhile, it would stay there once what it
        // names arrived, or come back changed from this computer.
        if (options.holdForAwaited) {
            if (std::optional<QString> awaited = mapping.awaitedRecord(*remote, key, *context)) {
                weighing.awaits(key, std::move(*awaited));
                continue;
            }
        }
        const std::optional<Item> local = mapping.item(key, *context);
        // The record as this computer would write it back, compared with
        // the local version; with no local version only whether it reads
        // matters, and encoding it (which folds its meet and gathers the
        // meet's entries) is left out.
        std::optional<WireJSON> normalized;
        if (local) {
            normalized = roundTrip(mapping, *remote, key, local, *context);
            if (!normalized) {
                weighing.unapplied(key);
                continue;
            }
        } else if (!mac_apply_plan::readsAsItem(mapping, *remote, key, *context)) {
            weighing.unapplied(key);
            continue;
        }
        if (!local && weighing.settledByDeletion(r))
            continue;

        bool same = false;
        bool edited = false;
        std::optional<WireJSON> localPayload;
        std::optional<WireJSON> localVersion;
        std::optional<QByteArray> localCopy;
        if (local) {
            localPayload = mac_apply_plan::localPayloadFor(mapping, shadows, key, *local, incoming.entries, *context);
            same = qvl::sameCanonicalPayload(mapping, *localPayload, *normalized);
            edited = mac_apply_plan::hasLocalEdit(mapping, key, *local, *localPayload, incoming.entries, *context);
            localVersion = mac_apply_plan::mergedLocalVersion(mapping, shadows, key, *local, *localPayload,
                                                              incoming.entries, *context);
            if (!holdsNonFiniteNumber(*localVersion))
                localCopy = localVersion->write();
        }
        const MacApplyWeighing::EditHere edit = weighing.takeRecord(r);

        if (local && !same && edited && !options.firstMerge) {
            const auto base = decodedLedgerPayload(key, incoming.entries);
            const WireJSON& mine = mapping.mergesMemberwise() ? *localVersion : *localPayload;
            if (auto merged = mapping.customMerge(base ? &*base : nullptr, mine, *remote, edit.newer)) {
                weighing.noteMerged(record, *merged, qvl::sameCanonicalPayload(mapping, merged->merged, *remote),
                                    localCopy, edit);
                continue;
            }
        }
        weighing.noteWeighed(record, *remote, ownRemote, local.has_value(), same, edited, localCopy, edit);
    }

    for (const QString& key : deletions) {
        const std::optional<Item> local = mapping.item(key, *context);
        if (!local) {
            weighing.noteDeletionOfNothing(key);
            continue;
        }
        const WireJSON localPayload =
            mac_apply_plan::localPayloadFor(mapping, shadows, key, *local, incoming.entries, *context);
        if (mac_apply_plan::hasLocalEdit(mapping, key, *local, localPayload, incoming.entries, *context)) {
            weighing.noteDeletionHeldByEdit(key);
            continue;
        }
        std::optional<QByteArray> ownCopy;
        if (weighing.keepsOwnVersion(key)) {
            const WireJSON merged = mac_apply_plan::mergedLocalVersion(mapping, shadows, key, *local, localPayload,
                                                                       incoming.entries, *context);
            if (!holdsNonFiniteNumber(merged))
                ownCopy = merged.write();
        }
        weighing.noteDeletionTaken(key, ownCopy);
    }

    weighing.finish();

    if (!plan.changes.empty()) {
        plan.idsAfter = ids;
        TeamDatabase built = db;
        try {
            mac_apply_plan::applyChangesIn(mapping, plan.changes, built, plan.idsAfter, *known, *context);
            plan.notice = mapping.notice(db, built);
            // What the mapping wrote of a version differs from it where it
            // kept something the version left out: that goes up again.
            if constexpr (requires { mapping.keysToSendAgain(plan.changes, plan.idsAfter); }) {
                for (const QString& key : mapping.keysToSendAgain(plan.changes, plan.idsAfter)) {
                    plan.out.resend.insert(key);
                    plan.out.ledger.pendingSince.try_emplace(key, options.localEditTime);
                }
            }
            // A version that said nothing of what only computers send each
            // other (a dive's board), where this computer holds it: its own
            // version goes up at once, with it, rather than waiting in the
            // next diff for an edit of anything else here.
            if constexpr (requires { mapping.keysToSendAgain(plan.changes, std::as_const(built), plan.idsAfter); }) {
                for (const QString& key : mapping.keysToSendAgain(plan.changes, std::as_const(built), plan.idsAfter)) {
                    plan.out.resend.insert(key);
                    plan.out.ledger.pendingSince.try_emplace(key, options.localEditTime);
                }
            }
            plan.built = std::move(built);
        } catch (...) {
            // A mapping that fails leaves the store's database as it was.
            plan.writeFailed = true;
        }
    }
    // Freed with the plan, on a worker, after the batch.
    plan.spent = std::move(context);
    return plan;
}

} // namespace qvl
