/*
 * Translates facilities between the database and wire records keyed by the remote ID's text. On
 * the way out, localKeys gives the keys, item copies the stored facility with its ID swapped for
 * the remote one, and encode writes the ID and three texts. On the way in, decodeItem builds a
 * facility in memory without touching the database, while applyChanges edits the database straight
 * from the payloads. Both directions go through the facilities table of the ID map, which
 * applyChanges must keep in step with the list.
 */
#include "sync/mappings/facilities_sync_mapping.h"

#include "store/edits/database_operations.h"
#include "sync/wire/item_titles.h"

#include <utility>

namespace qvl {

namespace facilities_sync_mapping {

QString text(const WireJSON& payload, QStringView member)
{
    return payload.stringForKey(member).value_or(QString());
}

// Overwrites all three texts: a member the payload lacks becomes empty rather than keeping its old
// value. Every other field of the facility is left as it was.
void takeTexts(Facility& facility, const WireJSON& payload)
{
    facility.name = text(payload, u"name");
    facility.location = text(payload, u"location");
    facility.notes = text(payload, u"notes");
}

// Drops the remote ID's pairing (and its partner's entry).
void dropLink(SyncIDTable& table, const QUuid& remote)
{
    const auto it = table.toLocal.find(uuidText(remote));
    if (it == table.toLocal.end())
        return;
    // Copied before the erase, which invalidates the iterator; the partner entry could not be
    // found afterwards.
    const QString local = it->second;
    table.toLocal.erase(it);
    table.toRemote.erase(local);
}

// Gives the position of the first facility with the ID, or -1 when there is none.
qsizetype indexOfID(const QList<Facility>& facilities, const QUuid& id)
{
    for (qsizetype i = 0; i < facilities.size(); ++i) {
        if (facilities.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace facilities_sync_mapping

WireKeySchema FacilitiesSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::facilities);
}

QStringList FacilitiesSyncMapping::localKeys(SyncContext& context) const
{
    QStringList keys;
    keys.reserve(context.db.facilities.size());
    for (const Facility& facility : context.db.facilities)
        keys.append(uuidText(context.ids.facilities.remoteID(facility.id)));
    return keys;
}

std::optional<Facility> FacilitiesSyncMapping::item(const QString& key, SyncContext& context) const
{
    const auto remote = parseUuidText(key);
    if (!remote)
        return std::nullopt;
    const QUuid local = context.ids.facilities.localID(*remote);
    const qsizetype i = facilities_sync_mapping::indexOfID(context.db.facilities, local);
    if (i < 0)
        return std::nullopt;
    // A copy, so that swapping in the remote ID leaves the stored facility under its local one.
    Facility facility = context.db.facilities.at(i);
    facility.id = *remote;
    return facility;
}

std::optional<Facility> FacilitiesSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                          const std::optional<Facility>& existing,
                                                          SyncContext&) const
{
    const auto remote = parseUuidText(key);
    if (!payload.ifObject() || !remote)
        return std::nullopt;
    Facility facility;
    if (existing) {
        // Starting from the existing facility keeps the fields that the payload doesn't carry.
        facility = *existing;
    } else {
        // With nothing to build on, lanes and course are left unset rather than at a new
        // facility's defaults, since the payload says nothing about them.
        facility.lanes.reset();
        facility.course.reset();
    }
    facility.id = *remote;
    facilities_sync_mapping::takeTexts(facility, payload);
    return facility;
}

WireJSON FacilitiesSyncMapping::encode(const Facility& item, const QString& key, const WireJSON*, bool,
                                       SyncContext&) const
{
    WireJSON::Object object;
    object.emplace(QStringLiteral("id"), WireJSON(key));
    object.emplace(QStringLiteral("name"), WireJSON(item.name));
    object.emplace(QStringLiteral("location"), WireJSON(item.location));
    object.emplace(QStringLiteral("notes"), WireJSON(item.notes));
    return WireJSON(std::move(object));
}

void FacilitiesSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db,
                                         SyncIDMap& ids, const std::set<QString>& known) const
{
    using namespace facilities_sync_mapping;
    SyncIDTable& table = ids.facilities;
    for (const MacSyncChange& change : changes) {
        const auto remote = parseUuidText(change.key);
        // A key that is no UUID skips just this change; the rest of the batch still applies.
        if (!remote)
            continue;
        // Looked up before any branch alters the table: a removal needs the local ID, and dropLink
        // would erase the way to it.
        const QUuid local = table.localID(*remote);

        if (!change.isUpsert()) {
            // Clears the facility links of teams, meets and the pool setup.
            removeFacilities(db, {local});
            dropLink(table, *remote);
            continue;
        }

        const qsizetype linked = indexOfID(std::as_const(db.facilities), local);
        if (linked >= 0) {
            takeTexts(db.facilities[linked], change.remote);
            continue;
        }

        // A facility made here under the same name, not yet paired and not
        // itself a synced record, is the same facility.
        const QString name = trimmedText(text(change.remote, u"name"), QString());
        // Without this test, a nameless record would be paired with the first unpaired nameless
        // facility.
        if (!name.isEmpty()) {
            qsizetype adopted = -1;
            for (qsizetype i = 0; i < db.facilities.size(); ++i) {
                const Facility& candidate = std::as_const(db.facilities).at(i);
                // Case and outer spaces don't count: "Main Pool " and "main pool" match. The first
                // eligible facility in list order is taken.
                if (trimmedText(candidate.name, QString()).compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                const QString ownKey = uuidText(candidate.id);
                if (table.toRemote.contains(ownKey) || known.contains(ownKey))
                    continue;
                adopted = i;
                break;
            }
            if (adopted >= 0) {
                table.link(*remote, std::as_const(db.facilities).at(adopted).id);
                takeTexts(db.facilities[adopted], change.remote);
                continue;
            }
        }

        Facility facility;
        facility.lanes.reset();
        facility.course.reset();
        takeTexts(facility, change.remote);
        // Reached when the local ID looked up above has no facility. If another facility already
        // uses the remote ID as its own, the new one gets a fresh ID and a pairing, so that IDs
        // stay unique. Otherwise it takes the remote ID itself, and a leftover pairing must go: if
        // R still led to a deleted L, the next change for R would look for L and miss the facility
        // stored here.
        if (indexOfID(std::as_const(db.facilities), *remote) >= 0) {
            facility.id = QUuid::createUuid();
            table.link(*remote, facility.id);
        } else {
            facility.id = *remote;
            dropLink(table, *remote);
        }
        db.facilities.append(std::move(facility));
    }
}

QString FacilitiesSyncMapping::title(const WireJSON& payload, SyncContext&) const
{
    return trimmedText(facilities_sync_mapping::text(payload, u"name"), QStringLiteral("Facility"));
}

} // namespace qvl
