/*
 * Carries practice calendar entries and practice groups between the local database and JSON
 * payloads. Going out, a record is looked up by key, copied with its references turned into remote
 * IDs, and written as JSON with unordered lists sorted. Coming in, applyChanges gives applyByID
 * three callbacks: the same outgoing translation, a reader that fills gaps in the payload from the
 * held record, and a translation back to local IDs. Between those two translations a record
 * carries remote references, so code that decodes or encodes must not translate again. Neither
 * mapping declares fields; records and ID tables arrive as arguments.
 */
#include "sync/mappings/practice_sync_mappings.h"

#include "sync/mappings/apply_by_id.h"
#include "sync/wire/item_titles.h"
#include "sync/wire/wire_text.h"

#include <algorithm>

namespace qvl {

namespace practice_sync_mappings {

// A missing member and an explicit null both count as not given, so a caller can keep the held
// value in either case. An empty string or array still counts as given.
bool hasNonNullMember(const WireJSON& payload, QStringView member)
{
    const WireJSON* value = payload.valueForKey(member);
    return value && !value->isNull();
}

// The record's JSON form with its key as "id"; an object of the key alone
// when the record cannot be written.
WireJSON recordPayload(const std::optional<WireJSON>& written, const QString& key)
{
    // Anything but an object is replaced by an empty one, which is what makes the unchecked
    // ifObject() below and in both encode methods valid.
    WireJSON payload = written && written->ifObject() ? *written : WireJSON(WireJSON::Object());
    // Overwrites an "id" the record wrote itself, so the payload carries the key's exact text.
    payload.ifObject()->insert_or_assign(QStringLiteral("id"), WireJSON(key));
    return payload;
}

// Gives the equipment sort a defined order for elements of other types: they count as empty text
// and so come first.
QString textOrEmpty(const WireJSON& value)
{
    const QString* text = value.ifString();
    return text ? *text : QString();
}

// Returns the first match, or -1 when there is none. Callers must test for a negative result
// before calling at().
template <typename List>
qsizetype indexOfID(const List& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

// The entry is taken by value, so the database row keeps its local team ID. Its own id is left
// alone because both sides share it, and an entry without a team stays without one.
PracticeCalendarEntry entryOut(PracticeCalendarEntry entry, const SyncIDMap& ids)
{
    if (entry.teamID)
        entry.teamID = ids.teams.remoteID(*entry.teamID);
    return entry;
}

} // namespace practice_sync_mappings

// ----- practice entries ----------------------------------------------------------

WireKeySchema PracticeEntriesSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::practiceEntries);
}

QStringList PracticeEntriesSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    for (const PracticeCalendarEntry& entry : context.db.practiceEntries)
        keys.append(uuidText(entry.id));
    return keys;
}

// A key that is no UUID and a key without an entry give the same empty result.
std::optional<PracticeCalendarEntry> PracticeEntriesSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto id = parseUuidText(key);
    if (!id)
        return std::nullopt;
    const qsizetype i = practice_sync_mappings::indexOfID(context.db.practiceEntries, *id);
    if (i < 0)
        return std::nullopt;
    return practice_sync_mappings::entryOut(context.db.practiceEntries.at(i), context.ids);
}

std::optional<PracticeCalendarEntry> PracticeEntriesSyncMapping::decodeItem(
    const WireJSON& payload, const QString& key, const std::optional<PracticeCalendarEntry>& existing,
    SyncContext&) const
{
    return decodeOver(payload, key, existing);
}

// Members other than those restored below are taken as the payload decoded them, so the held entry
// is not a general base for merging. Needing no context, the function can be handed to applyByID
// as it stands.
std::optional<PracticeCalendarEntry> PracticeEntriesSyncMapping::decodeOver(
    const WireJSON& payload, const QString& key, const std::optional<PracticeCalendarEntry>& existing)
{
    using namespace practice_sync_mappings;
    const auto id = parseUuidText(key);
    if (!payload.ifObject() || !id)
        return std::nullopt;
    auto entry = decodePayloadRecord<PracticeCalendarEntry>(payload);
    bool withoutPractice = false;
    if (!entry) {
        // A structured practice this version cannot read does not cost the
        // rest of the entry.
        WireJSON stripped = payload;
        // Erased from a copy, because the member tests further down still read the original
        // payload. If the entry cannot be read without the practice either, it is refused as a
        // whole.
        stripped.ifObject()->erase(QStringLiteral("structuredPractice"));
        entry = decodePayloadRecord<PracticeCalendarEntry>(stripped);
        if (!entry)
            return std::nullopt;
        withoutPractice = true;
    }
    // The key decides the identity, whatever "id" the payload holds.
    entry->id = *id;
    // Falls back to the held practice only after a failed first read. A payload that was readable
    // without a practice keeps the result it decoded to.
    if (withoutPractice)
        entry->structuredPractice = existing ? existing->structuredPractice : std::nullopt;
    // Null is treated like missing: an entry held in group G stays in G when "groupID" is null,
    // while another group's ID moves it. A new entry gets no group.
    if (!hasNonNullMember(payload, u"groupID"))
        entry->groupID = existing ? existing->groupID : std::nullopt;
    // Here only presence counts, unlike "groupID" above.
    if (!payload.valueForKey(u"session"))
        entry->session = existing ? existing->session : DaySession::single;
    return entry;
}

// Expects an item whose team ID is already remote, as item returns it; nothing is translated here.
WireJSON PracticeEntriesSyncMapping::encode(const PracticeCalendarEntry& item, const QString& key, const WireJSON*,
                                            bool, SyncContext&) const
{
    using namespace practice_sync_mappings;
    WireJSON payload = recordPayload(WireJSON::fromRecord(item), key);
    auto* object = payload.ifObject();
    // Each level is looked up and checked for its type before going deeper, so an entry with no
    // practice, or a practice with no equipment list, passes through unchanged.
    const auto practice = object->find(QStringLiteral("structuredPractice"));
    if (practice != object->end()) {
        if (auto* practiceObject = practice->second.ifObject()) {
            const auto equipment = practiceObject->find(QStringLiteral("requiredEquipment"));
            if (equipment != practiceObject->end()) {
                if (auto* items = equipment->second.ifArray()) {
                    // Equal sets must give equal JSON: "fins, board" and "board, fins" both go out
                    // as "board, fins". Elements that compare equal keep their order.
                    std::stable_sort(items->begin(), items->end(), [](const WireJSON& a, const WireJSON& b) {
                        return textOrEmpty(a) < textOrEmpty(b);
                    });
                }
            }
        }
    }
    return payload;
}

void PracticeEntriesSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db,
                                              SyncIDMap& ids, const std::set<QString>&) const
{
    applyByID(
        changes, db.practiceEntries,
        [&ids](const PracticeCalendarEntry& entry) { return practice_sync_mappings::entryOut(entry, ids); }, decodeOver,
        [&ids](PracticeCalendarEntry& entry) {
            // Reverses entryOut. Without it the stored entry would name its team by the phone's
            // ID.
            if (entry.teamID)
                entry.teamID = ids.teams.localID(*entry.teamID);
        });
}

WireJSON PracticeEntriesSyncMapping::comparable(const WireJSON& payload) const
{
    const auto* object = payload.ifObject();
    if (!object)
        return payload;
    // The timestamp is removed from a copy, so the payload itself keeps it. An "updatedAt" nested
    // deeper still counts as a difference.
    WireJSON::Object form = *object;
    form.erase(QStringLiteral("updatedAt"));
    return WireJSON(std::move(form));
}

QString PracticeEntriesSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    QString day;
    if (const auto dateText = payload.stringForKey(u"date")) {
        if (const auto date = parseWireDate(*dateText))
            day = syncItemDateTitle(*date);
    }
    // The empty fallback lets a missing or blank title be recognised below, where the wording
    // without a name is chosen.
    const QString name = trimmedText(payload.stringForKey(u"title").value_or(QString()), QString());
    if (!name.isEmpty())
        return name + QStringLiteral(" (") + day + QLatin1Char(')');
    return QStringLiteral("Practice, ") + day;
}

// ----- practice groups ----------------------------------------------------------------

PracticeGroup PracticeGroupsSyncMapping::remoteGroup(const PracticeGroup& group, const SyncIDMap& ids)
{
    // Translation happens on a copy, so the stored group keeps its local IDs.
    PracticeGroup remote = group;
    for (QUuid& athlete : remote.athleteIDs)
        athlete = ids.athletes.remoteID(athlete);
    if (remote.teamID)
        remote.teamID = ids.teams.remoteID(*remote.teamID);
    return remote;
}

WireKeySchema PracticeGroupsSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::practiceGroups);
}

QStringList PracticeGroupsSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    for (const PracticeGroup& group : context.db.practiceGroups)
        keys.append(uuidText(group.id));
    return keys;
}

std::optional<PracticeGroup> PracticeGroupsSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto id = parseUuidText(key);
    if (!id)
        return std::nullopt;
    const qsizetype i = practice_sync_mappings::indexOfID(context.db.practiceGroups, *id);
    if (i < 0)
        return std::nullopt;
    return remoteGroup(context.db.practiceGroups.at(i), context.ids);
}

std::optional<PracticeGroup> PracticeGroupsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                                   const std::optional<PracticeGroup>& existing,
                                                                   SyncContext&) const
{
    return decodeOver(payload, key, existing);
}

// A group that cannot be decoded is refused whole; there is no second attempt with a member left
// out as there is for entries.
std::optional<PracticeGroup> PracticeGroupsSyncMapping::decodeOver(const WireJSON& payload, const QString& key,
                                                                   const std::optional<PracticeGroup>& existing)
{
    const auto id = parseUuidText(key);
    if (!payload.ifObject() || !id)
        return std::nullopt;
    auto group = decodePayloadRecord<PracticeGroup>(payload);
    if (!group)
        return std::nullopt;
    group->id = *id;
    // The kept team ID goes through the translation to local IDs along with the rest in
    // applyChanges, so the existing group must be in remote form.
    if (!practice_sync_mappings::hasNonNullMember(payload, u"teamID"))
        group->teamID = existing ? existing->teamID : std::nullopt;
    return group;
}

WireJSON PracticeGroupsSyncMapping::encode(const PracticeGroup& item, const QString& key, const WireJSON*, bool,
                                           SyncContext&) const
{
    WireJSON payload = practice_sync_mappings::recordPayload(WireJSON::fromRecord(item), key);
    auto* object = payload.ifObject();
    const auto days = object->find(QStringLiteral("splitDays"));
    if (days != object->end()) {
        if (auto* list = days->second.ifArray()) {
            // Sorts ascending so that the same days always give the same JSON: 5, 1, 3 goes out as
            // 1, 3, 5. An element without a number value counts as 0.
            std::stable_sort(list->begin(), list->end(), [](const WireJSON& a, const WireJSON& b) {
                return a.doubleValue().value_or(0) < b.doubleValue().value_or(0);
            });
        }
    }
    return payload;
}

void PracticeGroupsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db,
                                             SyncIDMap& ids, const std::set<QString>&) const
{
    applyByID(
        changes, db.practiceGroups, [&ids](const PracticeGroup& group) { return remoteGroup(group, ids); }, decodeOver,
        [&ids](PracticeGroup& group) {
            // Mirrors remoteGroup. A reference translated there has to be translated back here, or
            // it would be stored as a remote ID.
            for (QUuid& athlete : group.athleteIDs)
                athlete = ids.athletes.localID(athlete);
            if (group.teamID)
                group.teamID = ids.teams.localID(*group.teamID);
        });
}

QString PracticeGroupsSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    return trimmedText(payload.stringForKey(u"name").value_or(QString()), QStringLiteral("Practice group"));
}

} // namespace qvl
