// Carrying unknown members, the three-way merge and the comparison form of
// payloads. Each recursion follows the value's own nesting, which the reader
// bounds for everything that arrives from another device.

#include "sync/wire/wire_json.h"
#include "sync/wire/wire_key_schema.h"

#include <algorithm>

namespace qvl {

namespace wire_merge {
namespace {

const QString& idKey()
{
    static const QString key = QStringLiteral("id");
    return key;
}

// The "id" text of an identified object, or null.
const QString* idOf(const WireJSON& element)
{
    const WireJSON* id = element.valueForKey(idKey());
    return id ? id->ifString() : nullptr;
}

// Merges one value and calls itself for what is nested in it. A null base means no common earlier
// value is known; name is the member key the value sits under, null at the top and for list
// elements. Where both sides changed a plain value, remote wins: base 1, local 2, remote 1 gives
// 2, but remote 3 gives 3.
WireJSON merge(const WireJSON& local, const WireJSON* base, const WireJSON& remote, const QString* name,
               const QSet<QString>& arrayKeys)
{
    // The remote side did not change: keep whatever the local side holds.
    if (base && *base == remote)
        return local;

    if (const WireJSON::Array* localList = local.ifArray()) {
        const WireJSON::Array* remoteList = remote.ifArray();
        if (!remoteList)
            return remote;
        const WireJSON::Array* baseList = base ? base->ifArray() : nullptr;
        if (name && arrayKeys.contains(*name)) {
            // Merged by position; the remote list decides the length.
            WireJSON::Array merged;
            // With base [a, b], local [a, b, c] and remote [a, x] the result is [a, x]: the third
            // local element is dropped because the remote list has only two.
            for (size_t i = 0; i < remoteList->size(); ++i) {
                if (i < localList->size()) {
                    const WireJSON* baseElement = baseList && i < baseList->size() ? &(*baseList)[i] : nullptr;
                    merged.push_back(merge((*localList)[i], baseElement, (*remoteList)[i], nullptr, arrayKeys));
                } else {
                    merged.push_back((*remoteList)[i]);
                }
            }
            return WireJSON(std::move(merged));
        }
        // A missing base list counts as empty. An empty list passes the identity test below, and
        // with it no element can be taken for a deleted one, so the additions of both sides are
        // kept.
        static const WireJSON::Array noElements;
        const WireJSON::Array& baseElements = baseList ? *baseList : noElements;
        // Matching by id needs an id text in every element of all three lists. One element without
        // it and the remote list replaces the local one whole.
        if (WireJSON::isIdentifiedObjectArray(*localList) && WireJSON::isIdentifiedObjectArray(*remoteList)
            && WireJSON::isIdentifiedObjectArray(baseElements))
            return WireJSON(WireJSON::mergeIdentifiedArrays(*localList, baseElements, *remoteList, arrayKeys));
        return remote;
    }

    const WireJSON::Object* localObject = local.ifObject();
    const WireJSON::Object* remoteObject = remote.ifObject();
    if (localObject && remoteObject) {
        static const WireJSON::Object noMembers;
        const WireJSON::Object* baseObject = base ? base->ifObject() : nullptr;
        const WireJSON::Object& baseMembers = baseObject ? *baseObject : noMembers;
        // Starting from the local members keeps those that neither the remote side nor the base
        // knows.
        WireJSON::Object result = *localObject;
        for (const auto& [key, remoteValue] : *remoteObject) {
            const auto baseIt = baseMembers.find(key);
            const WireJSON* baseValue = baseIt == baseMembers.end() ? nullptr : &baseIt->second;
            const auto localIt = localObject->find(key);
            if (localIt != localObject->end()) {
                // The key is passed on as the name, which is how a list further down is found in
                // arrayKeys.
                result.insert_or_assign(key, merge(localIt->second, baseValue, remoteValue, &key, arrayKeys));
            } else if (!(baseValue && *baseValue == remoteValue)) {
                // Added or changed remotely; a local deletion of a member the
                // remote side left alone stays deleted.
                result.insert_or_assign(key, remoteValue);
            }
        }
        // Only keys the base had can count as deleted. Base {a:1, b:1}, local {a:1, b:5, c:2} and
        // remote {a:1} give {a:1, c:2}: b goes despite its local change, c was never in the base
        // and stays.
        for (const auto& [key, baseValue] : baseMembers) {
            if (remoteObject->find(key) == remoteObject->end())
                result.erase(key); // deleted remotely wins over a local change
        }
        return WireJSON(std::move(result));
    }
    // Reached for plain values and for values of different kinds, such as a local object against a
    // remote list.
    return remote;
}

// Children are normalized before their list is sorted. Elements get no name, so a list directly
// inside a preserved list can still be reordered.
WireJSON normalize(const WireJSON& value, const QString* name, const QSet<QString>& preserved)
{
    if (const WireJSON::Array* list = value.ifArray()) {
        WireJSON::Array elements;
        for (const WireJSON& element : *list)
            elements.push_back(normalize(element, nullptr, preserved));
        const bool keepOrder = name && preserved.contains(*name);
        // The identity test also guarantees that idOf is not null for the comparison, which
        // dereferences it. The sort is stable, so elements with the same id keep their relative
        // order.
        if (!keepOrder && !elements.empty() && WireJSON::isIdentifiedObjectArray(elements)) {
            std::stable_sort(elements.begin(), elements.end(), [](const WireJSON& a, const WireJSON& b) {
                return WireKeyLess()(*idOf(a), *idOf(b));
            });
        }
        return WireJSON(std::move(elements));
    }
    if (const WireJSON::Object* object = value.ifObject()) {
        WireJSON::Object members;
        for (const auto& [key, member] : *object)
            members.emplace_hint(members.end(), key, normalize(member, &key, preserved));
        return WireJSON(std::move(members));
    }
    return value;
}

} // namespace
} // namespace wire_merge

// True for an empty list; false as soon as one element has no id or an id that is not text.
bool WireJSON::isIdentifiedObjectArray(const Array& list)
{
    return std::all_of(list.begin(), list.end(),
                       [](const WireJSON& element) { return wire_merge::idOf(element) != nullptr; });
}

// The index points into the list, so the list must outlive it and must not be changed meanwhile.
QHash<QString, const WireJSON*> WireJSON::indexByID(const Array& list)
{
    QHash<QString, const WireJSON*> index;
    for (const WireJSON& element : list) {
        const QString* id = wire_merge::idOf(element);
        if (id && !index.contains(*id))
            index.insert(*id, &element); // the first of a repeated id wins
    }
    return index;
}

// This value is the outgoing one. With a known and z unknown to the schema, outgoing {a:1} and
// earlier {a:0, z:9} give {a:1, z:9}. If either side is not an object, the outgoing value is
// returned as it is.
WireJSON WireJSON::carryingUnknownKeys(const WireJSON& earlier, const WireKeySchema& schema) const
{
    const Object* outgoing = ifObject();
    const Object* previous = earlier.ifObject();
    if (!outgoing || !previous)
        return *this;
    Object result = *outgoing;
    for (const auto& [key, earlierValue] : *previous) {
        // A schema with no keys knows none, so every earlier member is carried over.
        const bool known = !schema.keys.isEmpty() && schema.keys.contains(key);
        if (!known) {
            result.try_emplace(key, earlierValue); // an outgoing value wins
            continue;
        }
        const auto child = schema.children.find(key);
        const auto own = result.find(key);
        if (child == schema.children.end() || own == result.end())
            continue; // a known member the outgoing value lacks stays absent
        if (const Array* ownList = own->second.ifArray()) {
            const Array* earlierList = earlierValue.ifArray();
            if (!earlierList)
                continue;
            // Elements are paired by id, not position. The outgoing list decides order and length:
            // an earlier element it lacks is not brought back.
            const auto index = indexByID(*earlierList);
            Array carried;
            for (const WireJSON& element : *ownList) {
                const QString* id = wire_merge::idOf(element);
                const auto match = id ? index.constFind(*id) : index.constEnd();
                if (id && element.ifObject() && match != index.constEnd())
                    carried.push_back(element.carryingUnknownKeys(**match, child->second));
                else
                    carried.push_back(element);
            }
            // Replaced only after the loop, because ownList points into the value being
            // overwritten.
            own->second = WireJSON(std::move(carried));
        } else if (own->second.ifObject() && earlierValue.ifObject()) {
            own->second = own->second.carryingUnknownKeys(earlierValue, child->second);
        }
    }
    return WireJSON(std::move(result));
}

WireJSON WireJSON::threeWayMerge(const WireJSON& local, const WireJSON* base, const WireJSON& remote,
                                 const QSet<QString>& arrayKeys)
{
    return wire_merge::merge(local, base, remote, nullptr, arrayKeys);
}

// Local order comes first, then what only the remote side has, in its order. Base a, b, c, local
// c, a, d and remote a, b (changed), c, e give c, a, d, b, e; an unchanged b would stay deleted.
WireJSON::Array WireJSON::mergeIdentifiedArrays(const Array& local, const Array& base, const Array& remote,
                                                const QSet<QString>& arrayKeys)
{
    const auto baseIndex = indexByID(base);
    const auto remoteIndex = indexByID(remote);
    QSet<QString> placed;
    Array merged;
    for (const WireJSON& element : local) {
        const QString* id = wire_merge::idOf(element);
        if (!id || placed.contains(*id))
            continue; // a repeated id keeps its first element
        // Every local id is marked, even one dropped below, so the second loop sees only ids the
        // local list lacks.
        placed.insert(*id);
        const auto remoteIt = remoteIndex.constFind(*id);
        const auto baseIt = baseIndex.constFind(*id);
        if (remoteIt != remoteIndex.constEnd())
            merged.push_back(wire_merge::merge(element, baseIt == baseIndex.constEnd() ? nullptr : *baseIt, **remoteIt,
                                               nullptr, arrayKeys));
        else if (baseIt == baseIndex.constEnd())
            merged.push_back(element); // added locally
        // else: deleted remotely
    }
    for (const WireJSON& element : remote) {
        const QString* id = wire_merge::idOf(element);
        if (!id || placed.contains(*id))
            continue;
        placed.insert(*id);
        const auto baseIt = baseIndex.constFind(*id);
        if (baseIt != baseIndex.constEnd() && **baseIt == element)
            continue; // deleted locally, unchanged remotely
        merged.push_back(element);
    }
    return merged;
}

// The top value has no name, so a list at the top is sorted by id whatever the set holds.
WireJSON WireJSON::normalized(const QSet<QString>& preservingArrayKeys) const
{
    return wire_merge::normalize(*this, nullptr, preservingArrayKeys);
}

} // namespace qvl
