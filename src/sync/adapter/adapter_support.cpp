/*
 * Helpers for sync payloads: they run a job away from the interface thread, tell which datasets
 * lost records, merge two changed payloads, read ledger payloads and walk the known keys. The free
 * functions keep nothing between calls. A merge recurses through objects and identified lists with
 * one short-lived object, whose collision flag decides at the end whether a conflict copy is
 * needed. The dropped-record checks look names up in two small tables, and the key walks share one
 * two-way merge that needs both containers in the same ascending order.
 */
#include "sync/adapter/adapter_support.h"

#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/wire/payload_packing.h"

#include "platform/async/background.h"
#include "platform/async/serve_events_until_done.h"
#include "platform/async/task.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QStringList>
#include <QThread>


#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <set>

namespace qvl {

void runOnWorkerAndWait(const std::function<void()>& job)
{
    QCoreApplication* application = QCoreApplication::instance();
    // With no application object, as well as on another thread, the local event loop is never
    // entered and an exception leaves `job` directly.
    if (!application || application->thread() != QThread::currentThread()) {
        job();
        return;
    }
    // Named so that it lasts until the function returns or throws; an unnamed temporary would end
    // before the wait began.
    const ResumeHold hold;
    // `job` is the caller's and outlives the wait.
    const std::exception_ptr thrown = serveEventsUntilDone(
        [](std::function<void()> work) { async_detail::startInPool(std::move(work)); }, [&job] { job(); });
    // An exception cannot cross threads by itself, so it arrives as a pointer, null when the job
    // ended normally, and is raised again on the caller's thread.
    if (thrown)
        std::rethrow_exception(thrown);
}

namespace adapter_support {

// The names under which dropped records of a dataset are counted. "results" stands under both
// meets and swimResults, so one count there marks both datasets.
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
    // Reached just for a value outside the cases above; an empty list then makes anyDropped answer
    // false. Leaving out a default lets compilers warn about an enumerator that has no case.
    return {};
}

// The same names less the dataset's own top-level list. A count of {"teams": 2} is therefore a
// dropped item but not a nested one, while {"athletes": 1} is both.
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
        // A key that is absent and a count of zero both mean that nothing was dropped.
        if (it != dropped.end() && it->second >= 1)
            return true;
    }
    return false;
}

namespace {

// What only one side changed is taken from that side, member by member and
// element by element; only a value both changed differently goes to the
// newer side.
class MemberwiseMerge {
public:
    explicit MemberwiseMerge(bool localNewer) : m_localNewer(localNewer) {}

    // None in either field means that the value is absent from that result. This is how a removal
    // travels up through the recursion, distinct from a JSON null.
    struct Value {
        std::optional<WireJSON> merged;
        // The losing side's value, with the winning one where they collided.
        std::optional<WireJSON> loserBase;
    };

    // A null pointer stands for an absent value. Take base {a:1, c:1}, local {a:2, c:7} and remote
    // {a:3, c:1} with local newer: `a` collides and gives 2 to both results, while `c` changed
    // only locally and gives 7 to `merged` and 1 to `loserBase`. The outcome is {a:2, c:7} with
    // loser base {a:2, c:1}, which differs from the remote payload only at `a`.
    Value merge(const WireJSON* local, const WireJSON* base, const WireJSON* remote)
    {
        const WireJSON* loser = m_localNewer ? remote : local;
        const WireJSON* winner = m_localNewer ? local : remote;
        // Equal sides, or a change made only locally. These tests must precede the structural
        // ones, so that an addition or removal by one side is taken over without counting as a
        // collision.
        if (same(local, remote) || same(remote, base))
            return {present(local), present(loser)};
        if (same(local, base))
            return {present(remote), present(loser)};
        // Two objects added without a common base are still merged by member. A base of another
        // kind rules that out, and the pair falls through to the collision below.
        if (local && remote && local->ifObject() && remote->ifObject() && (!base || base->ifObject()))
            return mergeObjects(*local->ifObject(), base ? base->ifObject() : nullptr, *remote->ifObject());
        // Lists are matched by id only when every version present consists of identified objects.
        // Any other list is one value, so two different changes to it collide as a whole.
        if (local && remote && local->ifArray() && remote->ifArray() && (!base || base->ifArray())
            && WireJSON::isIdentifiedObjectArray(*local->ifArray())
            && WireJSON::isIdentifiedObjectArray(*remote->ifArray())
            && (!base || WireJSON::isIdentifiedObjectArray(*base->ifArray())))
            return mergeLists(*local->ifArray(), base ? base->ifArray() : nullptr, *remote->ifArray());
        // Both changed it, or one changed what the other removed.
        m_collided = true;
        // The winner goes into both results, so the loser's payload differs from its base exactly
        // here. If the winner removed the value, both are none and the removal prevails over the
        // other side's change.
        return {present(winner), present(winner)};
    }

    bool collided() const { return m_collided; }

private:
    static bool same(const WireJSON* a, const WireJSON* b)
    {
        // Absent equals absent only; an absent value and a JSON null count as different.
        if (!a || !b)
            return !a && !b;
        return *a == *b;
    }
    static std::optional<WireJSON> present(const WireJSON* value)
    {
        return value ? std::optional<WireJSON>(*value) : std::nullopt;
    }

    // The result is an object even when no member survives, so emptying an object does not remove
    // it from its parent.
    Value mergeObjects(const WireJSON::Object& local, const WireJSON::Object* base, const WireJSON::Object& remote)
    {
        const auto member = [](const WireJSON::Object* object, const QString& name) -> const WireJSON* {
            if (!object)
                return nullptr;
            const auto it = object->find(name);
            return it == object->end() ? nullptr : &it->second;
        };
        std::set<QString, WireKeyLess> names;
        for (const auto* object : {&local, base, &remote}) {
            // `base` is null when both sides added the object.
            if (!object)
                continue;
            for (const auto& [name, value] : *object) {
                Q_UNUSED(value);
                names.insert(name);
            }
        }
        WireJSON::Object merged;
        WireJSON::Object loserBase;
        for (const QString& name : names) {
            Value value = merge(member(&local, name), member(base, name), member(&remote, name));
            // The two results are filled independently, since a member can survive in one and be
            // absent from the other.
            if (value.merged)
                merged.emplace(name, std::move(*value.merged));
            if (value.loserBase)
                loserBase.emplace(name, std::move(*value.loserBase));
        }
        return {WireJSON(std::move(merged)), WireJSON(std::move(loserBase))};
    }

    // Elements by "id": this computer's order, then the incoming ones it
    // lacks; an element added on one side stays.
    Value mergeLists(const WireJSON::Array& local, const WireJSON::Array* base, const WireJSON::Array& remote)
    {
        // Without a base the index is empty, so every id counts as newly added. For ids, local [A,
        // B], base [A, C] and remote [C, A, D] give [A, B, D] if C is unchanged remotely: B and D
        // are additions, and C was removed locally. Had the remote side changed C, that would be a
        // collision for the newer side to settle.
        const WireJSON::Array none;
        const auto localByID = WireJSON::indexByID(local);
        const auto baseByID = WireJSON::indexByID(base ? *base : none);
        const auto remoteByID = WireJSON::indexByID(remote);
        WireJSON::Array merged;
        WireJSON::Array loserBase;
        QSet<QString> placed;
        // The element passed in supplies only its id; the values merged come from the three
        // indexes. The `placed` set keeps the second pass from adding again what the local list
        // already placed.
        const auto place = [&](const WireJSON& element) {
            const QString id = element.idText().value_or(QString());
            if (placed.contains(id))
                return;
            placed.insert(id);
            Value value = merge(localByID.value(id, nullptr), baseByID.value(id, nullptr), remoteByID.value(id, nullptr));
            if (value.merged)
                merged.push_back(std::move(*value.merged));
            if (value.loserBase)
                loserBase.push_back(std::move(*value.loserBase));
        };
        for (const WireJSON& element : local)
            place(element);
        for (const WireJSON& element : remote)
            place(element);
        // Elements both sides removed are gone; nothing to place for them.
        return {WireJSON(std::move(merged)), WireJSON(std::move(loserBase))};
    }

    bool m_localNewer;
    bool m_collided = false;
};

} // namespace
} // namespace adapter_support

std::optional<SyncMergeResult> memberwiseMerge(const WireJSON* base, const WireJSON& local, const WireJSON& remote,
                                               bool localNewer)
{
    // Without the version both last agreed on nothing tells who changed
    // what: the newer version wins whole.
    if (!base || !base->ifObject() || !local.ifObject() || !remote.ifObject())
        return std::nullopt;
    adapter_support::MemberwiseMerge merge(localNewer);
    adapter_support::MemberwiseMerge::Value value = merge.merge(&local, base, &remote);
    if (!value.merged)
        return std::nullopt;
    SyncMergeResult result;
    result.merged = std::move(*value.merged);
    // Without a collision nothing was given up, so neither flag is set and the loser base is
    // discarded. With one, exactly one flag is set: a newer remote version, for instance, sets
    // `droppedLocal`.
    if (merge.collided()) {
        result.droppedLocal = !localNewer;
        result.droppedRemote = localNewer;
        result.copyBase = std::move(value.loserBase);
    }
    return result;
}

std::optional<QByteArray> ledgerPayloadBytes(const SyncLedgerEntry& entry)
{
    return unpackSyncPayload(entry.compressedPayload);
}

std::optional<WireJSON> decodedLedgerPayload(const QString& key, const SharedMap<QString, SyncLedgerEntry>& entries)
{
    // An unknown key, a payload that does not unpack and text that does not parse all give the
    // same empty result, so callers cannot tell them apart.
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

// Can be true only for teams and meets; the other datasets have no nested names.
bool datasetDroppedNestedItems(const std::map<QString, qint64>& dropped, SyncDataset dataset)
{
    return adapter_support::anyDropped(dropped, adapter_support::nestedKeys(dataset));
}

// Searches depth first and stops at the first NaN or infinity, for which JSON has no number form.
// Strings, booleans and null never count.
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

namespace adapter_support {

// Null when the id is missing or is not a string. The pointer is borrowed from the element, so it
// must not outlive it.
const QString* listElementID(const WireJSON& element)
{
    const WireJSON* id = element.valueForKey(u"id");
    return id ? id->ifString() : nullptr;
}

// `name` is the member that directly holds the value, and null for list elements and the top
// value. A preserved name thus exempts only the order of its own list; lists deeper inside are
// still checked.
bool inNormalForm(const WireJSON& value, const QString* name, const QSet<QString>& preserved)
{
    if (const auto* list = value.ifArray()) {
        for (const WireJSON& element : *list) {
            if (!inNormalForm(element, nullptr, preserved))
                return false;
        }
        // The identified-list test has to come before the sort check, because the comparison there
        // dereferences both ids. Ids a, c, b fail since b sorts before c; equal neighbours pass.
        if (list->size() < 2 || (name && preserved.contains(*name)) || !WireJSON::isIdentifiedObjectArray(*list))
            return true;
        // A stable sort leaves a list as it is exactly when no element
        // sorts before the one ahead of it.
        return std::is_sorted(list->begin(), list->end(), [](const WireJSON& a, const WireJSON& b) {
            return WireKeyLess()(*listElementID(a), *listElementID(b));
        });
    }
    if (const auto* object = value.ifObject()) {
        for (const auto& [key, member] : *object) {
            if (!inNormalForm(member, &key, preserved))
                return false;
        }
    }
    return true;
}

} // namespace adapter_support

bool isInNormalForm(const WireJSON& value, const QSet<QString>& preservedArrayKeys)
{
    return adapter_support::inNormalForm(value, nullptr, preservedArrayKeys);
}

// Unpacks payloads one at a time and stops at the first pristine one, so a ledger without any
// costs a full pass. Entries that do not unpack are passed over.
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

namespace adapter_support {

// Walks both ranges at once, always taking the smaller key: {a, c} and {b, c} give a, b, c. Both
// must ascend without repeats by the order used here, or shared keys would be missed and handed
// over twice. `take` runs before the iterators advance, so it must not remove entries from the
// containers being walked.
template <typename A, typename B>
void mergeKnownKeys(A a, A aEnd, B b, B bEnd, const std::function<void(const QString&)>& take)
{
    const std::less<QString> less;
    while (a != aEnd || b != bEnd) {
        if (b == bEnd || (a != aEnd && less(a->first, b->first))) {
            take(a->first);
            ++a;
        } else if (a == aEnd || less(b->first, a->first)) {
            take(b->first);
            ++b;
        } else {
            // A key in both ranges is handed over once, and both sides step past it.
            take(a->first);
            ++a;
            ++b;
        }
    }
}

} // namespace adapter_support

void forEachKnownSyncKey(const SyncShadowStore::ShadowMap& shadows, const SharedMap<QString, SyncLedgerEntry>& ledger,
                         const std::function<void(const QString&)>& take)
{
    adapter_support::mergeKnownKeys(shadows.begin(), shadows.end(), ledger.begin(), ledger.end(), take);
}

void forEachKnownSyncKeyIn(const SyncShadowStore::ShadowMap& shadows, const SharedMap<QString, SyncLedgerEntry>& ledger,
                           const QString& from, const QString& to, const std::function<void(const QString&)>& take)
{
    // Both maps are cut at the same bounds, so keys a to d with `from` b and `to` d give b and c.
    // A non-empty `to` must not sort before `from`, because the walk ends only on meeting the end
    // iterator.
    const auto end = [&to](const auto& map) { return to.isEmpty() ? map.end() : map.lower_bound(to); };
    adapter_support::mergeKnownKeys(shadows.lower_bound(from), end(shadows), ledger.lower_bound(from), end(ledger),
                                    take);
}

std::set<QString> knownSyncKeys(const SyncShadowStore::ShadowMap& shadows,
                                const SharedMap<QString, SyncLedgerEntry>& ledger)
{
    std::vector<QString> merged;
    forEachKnownSyncKey(shadows, ledger, [&merged](const QString& key) { merged.push_back(key); });
    // In order, so every insertion goes at the end.
    std::set<QString> known;
    // The hint makes each insertion constant time on average instead of a search. It affects speed
    // only: a key out of order would still land in its right place.
    for (QString& key : merged)
        known.emplace_hint(known.end(), std::move(key));
    return known;
}

} // namespace qvl
