#pragma once

// The contract between the generic dataset adapter and the mapping of one
// dataset: a stateless value that turns the database's records into the
// phone app's payloads and back. A mapping derives from MacSyncMappingBase,
// which supplies the default of every optional requirement; it replaces a
// default by declaring a member of the same name. The MacSyncMapping concept
// checks the whole contract where the adapter is instantiated.

#include "model/team_database.h"
#include "sync/adapter/sync_context.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/state/sync_ids.h"
#include "sync/state/sync_results.h"
#include "sync/wire/sync_dataset.h"
#include "sync/wire/wire_json.h"
#include "sync/wire/wire_key_schema.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace qvl {

// One incoming change: a record created or replaced, or removed.
struct MacSyncChange {
    enum class Kind { upsert, remove };
    Kind kind = Kind::upsert;
    QString key;
    WireJSON remote; // null for a removal

    static MacSyncChange upsert(QString key, WireJSON remote)
    {
        return MacSyncChange{Kind::upsert, std::move(key), std::move(remote)};
    }
    static MacSyncChange remove(QString key) { return MacSyncChange{Kind::remove, std::move(key), WireJSON()}; }
    bool isUpsert() const { return kind == Kind::upsert; }

    bool operator==(const MacSyncChange&) const = default;
};

// The defaults of the optional requirements.
struct MacSyncMappingBase {
    // Lists whose element order matters: they keep their order in the
    // comparison form and merge element by element.
    QSet<QString> preservedArrayKeys() const { return {}; }
    // The payload must be built on the payload last synced.
    template <typename Item>
    bool needsBasePayload(const Item&) const
    {
        return false;
    }
    // The payload's "id" as upper-case UUID text.
    std::optional<QString> key(const WireJSON& payload) const
    {
        if (const auto id = payload.uuidForKey(u"id"))
            return uuidText(*id);
        return std::nullopt;
    }
    WireJSON comparable(const WireJSON& payload) const { return payload; }
    // Top-level members by which a payload shows other items (a swim's event
    // slot and entry in its meet): they change when those items do, so a
    // payload that differs from another in these alone holds no edit of its
    // own item.
    QSet<QString> borrowedMembers() const { return {}; }
    bool isPristine(const WireJSON&) const { return false; }
    std::optional<SyncMergeResult> customMerge(const WireJSON* /*base*/, const WireJSON& /*local*/,
                                               const WireJSON& /*remote*/, bool /*localNewer*/) const
    {
        return std::nullopt;
    }
    // True: customMerge is given this computer's version with the members of
    // the last synced payload it cannot hold carried in, so that it compares
    // member by member against that payload; false: the bare encoded item.
    bool mergesMemberwise() const { return false; }
    bool prepareIDs(const std::vector<MacSyncChange>& /*fresh*/, SyncContext& /*context*/, SyncIDMap& /*ids*/) const
    {
        return false;
    }
    std::optional<SyncNotice> notice(const TeamDatabase& /*before*/, const TeamDatabase& /*after*/) const
    {
        return std::nullopt;
    }
    std::optional<SyncDataset> companionDataset() const { return std::nullopt; }
    // True: applyChanges asks its known keys about the changes' own keys
    // only, and prepareIDs reads every known key through
    // SyncContext::forEachKnownKey, so that a batch need not gather them all
    // in one set (tens of thousands).
    bool asksKnownOfChangesOnly() const { return false; }
    // A mapping may also say whether decodeItem reads a payload as an item
    // where there is none here without making the item:
    //   bool readsAsItem(const WireJSON& payload, const QString& key, SyncContext& context) const;
    // A pass about to ask for the items of these keys (a batch's) may have
    // them found all at once, rather than one lookup at a time.
    void lookUpKeys(const std::vector<QString>& /*keys*/, SyncContext& /*context*/) const {}
    // The record (by record name) an incoming version needs here before it
    // can be placed as its sender placed it; none when it needs none or
    // that record is here.
    std::optional<QString> awaitedRecord(const WireJSON& /*payload*/, const QString& /*key*/,
                                         SyncContext& /*context*/) const
    {
        return std::nullopt;
    }
    // The keys of the local items that sit apart from where their sender
    // put them, for want of a record that was not here when they arrived.
    std::vector<QString> keysKeptApart(SyncContext& /*context*/) const { return {}; }
    // The item sits apart here and the version puts it where it can now go.
    template <typename Item>
    bool placesAnew(const Item& /*local*/, const WireJSON& /*payload*/, SyncContext& /*context*/) const
    {
        return false;
    }
};

template <typename M>
concept MacSyncMapping = std::derived_from<M, MacSyncMappingBase> && std::copy_constructible<M>
    && requires(const M m, const typename M::Item item, const std::optional<typename M::Item> existing,
                const QString key, const WireJSON payload, const WireJSON* base, SyncContext& context,
                const std::vector<MacSyncChange> changes, TeamDatabase& db, SyncIDMap& ids,
                const std::set<QString> known, const TeamDatabase& snapshot) {
           { m.preservedArrayKeys() } -> std::same_as<QSet<QString>>;
           { m.keySchema() } -> std::same_as<WireKeySchema>;
           { m.needsBasePayload(item) } -> std::same_as<bool>;
           { m.localKeys(context) } -> std::same_as<QStringList>;
           { m.item(key, context) } -> std::same_as<std::optional<typename M::Item>>;
           { m.decodeItem(payload, key, existing, context) } -> std::same_as<std::optional<typename M::Item>>;
           { m.encode(item, key, base, true, context) } -> std::same_as<WireJSON>;
           { m.applyChanges(changes, db, ids, known) };
           { m.key(payload) } -> std::same_as<std::optional<QString>>;
           { m.comparable(payload) } -> std::same_as<WireJSON>;
           { m.borrowedMembers() } -> std::same_as<QSet<QString>>;
           { m.title(payload, context) } -> std::same_as<QString>;
           { m.isPristine(payload) } -> std::same_as<bool>;
           { m.customMerge(base, payload, payload, true) } -> std::same_as<std::optional<SyncMergeResult>>;
           { m.mergesMemberwise() } -> std::same_as<bool>;
           { m.prepareIDs(changes, context, ids) } -> std::same_as<bool>;
           { m.notice(snapshot, snapshot) } -> std::same_as<std::optional<SyncNotice>>;
           { m.companionDataset() } -> std::same_as<std::optional<SyncDataset>>;
           { m.asksKnownOfChangesOnly() } -> std::same_as<bool>;
       };

// True when a number in the value is NaN or infinite: JSON cannot hold it,
// so such a payload cannot be written.
bool holdsNonFiniteNumber(const WireJSON& value);

// True when the comparison form's ordering leaves the value as it is: every
// identified list outside the preserved names is already in order of "id".
bool isInNormalForm(const WireJSON& value, const QSet<QString>& preservedArrayKeys);

// The mapping keeps the payload as its comparison form (it declares no
// `comparable` of its own).
template <typename M>
concept MacMappingComparesPayloadAsIs =
    std::same_as<decltype(&M::comparable), decltype(&MacSyncMappingBase::comparable)>;

// The Mac's view of a peer payload: decoded into an item (over the existing
// one) and encoded again on that same payload. None when it cannot be read.
template <MacSyncMapping M>
std::optional<WireJSON> roundTrip(const M& mapping, const WireJSON& payload, const QString& key,
                                  const std::optional<typename M::Item>& existing, SyncContext& context)
{
    const auto item = mapping.decodeItem(payload, key, existing, context);
    if (!item)
        return std::nullopt;
    return mapping.encode(*item, key, &payload, true, context);
}

// The bytes by which two payloads are compared: the comparison form,
// identified lists sorted by "id" (but the preserved ones), members sorted.
template <MacSyncMapping M>
std::optional<QByteArray> canonicalBytes(const M& mapping, const WireJSON& payload)
{
    const QSet<QString> arrayKeys = mapping.preservedArrayKeys();
    if constexpr (MacMappingComparesPayloadAsIs<M>) {
        // Most payloads are in that form already: written as they are, with
        // no copy of their tree made (a diff does this for every record).
        if (isInNormalForm(payload, arrayKeys)) {
            if (holdsNonFiniteNumber(payload))
                return std::nullopt;
            return payload.write();
        }
    }
    const WireJSON form = mapping.comparable(payload).normalized(arrayKeys);
    if (holdsNonFiniteNumber(form))
        return std::nullopt;
    return form.write();
}

// The comparison bytes without the top-level "id": the content of a record
// whatever key it is stored under.
template <MacSyncMapping M>
std::optional<QByteArray> contentFingerprint(const M& mapping, const WireJSON& payload)
{
    WireJSON form = mapping.comparable(payload);
    if (auto* object = form.ifObject()) {
        object->erase(QStringLiteral("id"));
        return canonicalBytes(mapping, form);
    }
    return canonicalBytes(mapping, payload);
}

template <MacSyncMapping M>
bool sameCanonicalPayload(const M& mapping, const WireJSON& a, const WireJSON& b)
{
    const auto x = canonicalBytes(mapping, a);
    if (!x)
        return false;
    const auto y = canonicalBytes(mapping, b);
    return y && *x == *y;
}

// The same payload once the members that show other items are set aside:
// what differs between the two, if anything, is no edit of the item.
template <MacSyncMapping M>
bool sameButForBorrowedMembers(const M& mapping, const WireJSON& a, const WireJSON& b)
{
    if (sameCanonicalPayload(mapping, a, b))
        return true;
    const QSet<QString> borrowed = mapping.borrowedMembers();
    if (borrowed.isEmpty())
        return false;
    WireJSON x = mapping.comparable(a);
    WireJSON y = mapping.comparable(b);
    auto* ox = x.ifObject();
    auto* oy = y.ifObject();
    if (!ox || !oy)
        return false;
    for (const QString& member : borrowed) {
        ox->erase(member);
        oy->erase(member);
    }
    const auto bx = canonicalBytes(mapping, x);
    if (!bx)
        return false;
    const auto by = canonicalBytes(mapping, y);
    return by && *bx == *by;
}

} // namespace qvl
