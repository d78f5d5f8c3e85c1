#include "sync/mappings/meet_apply.h"

#include "model/dates.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_payload_reader.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace qvl {

namespace meet_apply {
namespace {

qint64 evenOrOddFor(LaneAssignmentMode mode)
{
    switch (mode) {
    case LaneAssignmentMode::odds:
        return 1;
    case LaneAssignmentMode::evens:
        return 2;
    case LaneAssignmentMode::meetSeeded:
        return 0;
    }
    return 0;
}

std::optional<qsizetype> indexOfMeet(const TeamDatabase& db, const QUuid& id)
{
    const auto& meets = db.meets;
    for (qsizetype i = 0; i < meets.size(); ++i) {
        if (meets.at(i).id == id)
            return i;
    }
    return std::nullopt;
}

std::optional<QUuid> localThrough(const SyncIDTable& table, const std::optional<QUuid>& remote)
{
    if (!remote)
        return std::nullopt;
    return table.localID(*remote);
}

bool sameEventShape(const MeetEvent& a, const MeetEvent& b)
{
    return a.number == b.number && a.stroke == b.stroke && a.distance == b.distance && a.isRelay == b.isRelay
        && a.gender == b.gender;
}

// Removes the meet's entries that the predicate picks, forgetting their
// pairings, in database order.
template <typename Predicate>
void removeEntries(TeamDatabase& db, SyncIDMap& ids, Predicate picks)
{
    std::vector<QUuid> removed;
    for (const MeetEntry& entry : std::as_const(db.entries)) {
        if (picks(entry))
            removed.push_back(entry.id);
    }
    if (removed.empty())
        return;
    db.entries.removeIf(picks);
    for (const QUuid& id : removed)
        ids.entries.unlinkLocal(id);
}

// A phone event every entry of which is one the sender made for swims that
// no entry holds.
bool isResultsOnlySlot(const MeetSyncSlot& slot, const QString& meetKey)
{
    return !slot.entries.empty() && std::all_of(slot.entries.begin(), slot.entries.end(), [&](const MeetEntry& entry) {
        return isResultOnlyEntry(entry, meetKey, slot.remoteID);
    });
}

// The result event of a phone event of swims alone, or of one whose
// sender holds no entry event for it, as the payload gives it: the one
// already paired with it, else one made under the phone event's ID (a new
// ID when that one is taken, paired in the map). Its ID.
QUuid keepResultEvent(const MeetSyncSlot& slot, std::vector<MeetEvent>& events, QSet<QUuid>& allEventIDs,
                      SyncIDMap& ids)
{
    const QString remoteText = uuidText(slot.remoteID);
    std::optional<QUuid> paired;
    if (const auto it = ids.resultEvents.find(remoteText); it != ids.resultEvents.end())
        paired = parseUuidText(it->second);
    for (MeetEvent& event : events) {
        if (event.kind != EventKind::result || (event.id != slot.remoteID && event.id != paired))
            continue;
        const QUuid id = event.id;
        // The phone's event has no board: the one kept here stays, unless
        // the computer that sent the event gave its own.
        const std::optional<qint64> board = event.diveBoard;
        event = slot.event;
        event.id = id;
        event.kind = EventKind::result;
        if (!event.diveBoard && !slot.boardsSent.contains(slot.remoteID))
            event.diveBoard = board;
        return id;
    }
    MeetEvent made = slot.event;
    made.kind = EventKind::result;
    if (allEventIDs.contains(slot.remoteID)) {
        made.id = QUuid::createUuid();
        ids.resultEvents[remoteText] = uuidText(made.id);
    } else {
        made.id = slot.remoteID;
    }
    allEventIDs.insert(made.id);
    const QUuid id = made.id;
    events.push_back(std::move(made));
    return id;
}

} // namespace
} // namespace meet_apply

void MeetApply::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                             const std::set<QString>& known)
{
    for (const MacSyncChange& change : changes) {
        if (change.isUpsert())
            upsertMeet(change.key, change.remote, db, ids, known);
        else
            removeMeet(change.key, db, ids);
    }
}

void MeetApply::upsertMeet(const QString& key, const WireJSON& payload, TeamDatabase& db, SyncIDMap& ids,
                           const std::set<QString>& known)
{
    using namespace meet_apply;
    const auto remote = parseUuidText(key);
    if (!remote)
        return;
    const bool keyKnown = known.contains(key);

    std::optional<qsizetype> localIndex = indexOfMeet(db, ids.meets.localID(*remote));
    if (!localIndex && !keyKnown) {
        localIndex = matchingLocalMeetIndex(payload, db, ids, known);
        if (localIndex)
            ids.meets.link(*remote, std::as_const(db.meets).at(*localIndex).id);
    }

    std::optional<MeetSyncItem> item;
    {
        SyncContext context(db, ids, known, std::nullopt);
        std::optional<MeetSyncItem> localItem;
        if (localIndex)
            localItem = MeetsSyncMapping::item(key, context);
        item = MeetPayloadReader::decodeItem(payload, key, localItem, context);
    }
    if (!item)
        return;

    // The meet record.
    Meet meet = std::move(item->meet);
    qsizetype meetIndex = 0;
    if (localIndex) {
        const Meet& local = std::as_const(db.meets).at(*localIndex);
        // A local meet that does not take part (no local item) was read as a
        // new one: it keeps its own ID all the same, or its entries and
        // swims would lose it.
        meet.id = local.id;
        meet.events = local.events;
        if (meet.laneConfig && !item->lanesAsStored)
            meet.evenOrOdd = evenOrOddFor(meet.laneConfig->mode);
        meetIndex = *localIndex;
        db.meets.replace(meetIndex, std::move(meet));
    } else {
        if (indexOfMeet(db, *remote)) {
            meet.id = QUuid::createUuid();
            ids.meets.link(*remote, meet.id);
        } else {
            ids.meets.unlinkRemote(*remote);
            meet.id = *remote;
        }
        meet.events.clear();
        if (meet.laneConfig && !item->lanesAsStored) {
            meet.evenOrOdd = evenOrOddFor(meet.laneConfig->mode);
            meet.lanes = meet.laneConfig->laneCount;
        }
        db.meets.append(std::move(meet));
        meetIndex = db.meets.size() - 1;
    }
    const QUuid meetID = std::as_const(db.meets).at(meetIndex).id;
    ids.cloudMeets.insert(uuidText(meetID));

    QSet<QUuid> allEventIDs;
    for (const Meet& any : std::as_const(db.meets)) {
        for (const MeetEvent& event : any.events)
            allEventIDs.insert(event.id);
    }

    // Entry events: one per phone event, paired by ID, then (for a new key)
    // by content, else made.
    std::vector<MeetEvent> events = std::as_const(db.meets).at(meetIndex).events;
    QSet<QUuid> claimed;
    QHash<QUuid, QUuid> slotEvents;
    for (const MeetSyncSlot& slot : item->slots) {
        if (!slot.fromRemote)
            continue;
        const QUuid linked = ids.events.localID(slot.remoteID);
        std::optional<QUuid> chosen;
        for (MeetEvent& event : events) {
            if (event.id == linked && event.kind == EventKind::entry) {
                event = slot.event;
                event.id = linked;
                event.kind = EventKind::entry;
                chosen = linked;
                break;
            }
        }
        if (!chosen && isResultsOnlySlot(slot, key) && slot.entryEventSent != true) {
            // A phone event of swims alone is a result event here, as it is
            // on the computer that sent it: the arriving swims join it and
            // no entry event or entry is made for them. (A computer that
            // holds an entry event without entries for it says so.)
            keepResultEvent(slot, events, allEventIDs, ids);
            continue;
        }
        if (!chosen && slot.entryEventSent == false) {
            // The computer that sent it keeps its entries in the result
            // event itself: so are they here, and no entry event is made.
            const QUuid resultEvent = keepResultEvent(slot, events, allEventIDs, ids);
            claimed.insert(resultEvent);
            slotEvents.insert(slot.remoteID, resultEvent);
            continue;
        }
        if (!chosen && !keyKnown) {
            for (MeetEvent& event : events) {
                if (event.kind != EventKind::entry || claimed.contains(event.id)
                    || idTableHasEntry(event.id, ids.events.toRemote) || !sameEventShape(event, slot.event))
                    continue;
                const QUuid id = event.id;
                ids.events.link(slot.remoteID, id);
                event = slot.event;
                event.id = id;
                event.kind = EventKind::entry;
                chosen = id;
                break;
            }
        }
        if (!chosen) {
            MeetEvent made = slot.event;
            made.kind = EventKind::entry;
            const MeetEvent* resultEvent = nullptr;
            for (const MeetEvent& event : events) {
                if (event.kind == EventKind::result && (event.id == slot.remoteID || event.id == linked)) {
                    resultEvent = &event;
                    break;
                }
            }
            if (resultEvent) {
                // The phone event's ID is a result event here: the swims keep
                // that event and the entries get one of their own.
                ids.resultEvents[uuidText(slot.remoteID)] = uuidText(resultEvent->id);
                made.id = QUuid::createUuid();
                ids.events.link(slot.remoteID, made.id);
            } else if (allEventIDs.contains(slot.remoteID)) {
                made.id = QUuid::createUuid();
                ids.events.link(slot.remoteID, made.id);
            } else {
                ids.events.unlinkRemote(slot.remoteID);
                made.id = slot.remoteID;
            }
            allEventIDs.insert(made.id);
            chosen = made.id;
            events.push_back(std::move(made));
        }
        claimed.insert(*chosen);
        slotEvents.insert(slot.remoteID, *chosen);
    }

    // Entry events that no phone event stands for go, with their entries;
    // result events and swims stay.
    QSet<QUuid> unclaimed;
    for (const MeetEvent& event : events) {
        if (event.kind == EventKind::entry && !claimed.contains(event.id))
            unclaimed.insert(event.id);
    }
    if (!unclaimed.isEmpty()) {
        std::erase_if(events, [&unclaimed](const MeetEvent& event) {
            return event.kind == EventKind::entry && unclaimed.contains(event.id);
        });
        for (const QUuid& id : std::as_const(unclaimed))
            ids.events.unlinkLocal(id);
    }
    // The result events another computer folds into each phone event, made
    // here under its IDs so that the swims arriving after the meet find
    // them and name the same events on both sides. An ID this database
    // already uses elsewhere is left alone: the swims then get an event of
    // their own as before.
    for (const MeetSyncSlot& slot : item->slots) {
        if (!slot.fromRemote)
            continue;
        for (const MeetEvent& folded : slot.foldedResults) {
            const auto here = std::find_if(events.begin(), events.end(),
                                           [&folded](const MeetEvent& e) { return e.id == folded.id; });
            if (here != events.end()) {
                // Its board as the sender holds it, where the sender gave one.
                if (here->kind == EventKind::result && slot.boardsSent.contains(folded.id))
                    here->diveBoard = folded.diveBoard;
                continue;
            }
            if (allEventIDs.contains(folded.id))
                continue;
            MeetEvent made = folded;
            made.kind = EventKind::result;
            allEventIDs.insert(made.id);
            events.push_back(std::move(made));
        }
    }
    // In the sender's order, so that the meet's events are one list on
    // both; events it does not name keep their order after its own.
    if (!item->eventOrder.empty()) {
        QHash<QUuid, qsizetype> rank;
        for (qsizetype i = 0; i < qsizetype(item->eventOrder.size()); ++i) {
            const QUuid local = ids.events.localID(item->eventOrder[size_t(i)]);
            if (!rank.contains(local))
                rank.insert(local, i);
        }
        std::stable_sort(events.begin(), events.end(), [&rank](const MeetEvent& a, const MeetEvent& b) {
            return rank.value(a.id, std::numeric_limits<qsizetype>::max())
                < rank.value(b.id, std::numeric_limits<qsizetype>::max());
        });
    }
    db.meets[meetIndex].events = std::move(events);
    if (!unclaimed.isEmpty()) {
        removeEntries(db, ids, [&](const MeetEntry& entry) {
            return entry.meetID == meetID && entry.eventID && unclaimed.contains(*entry.eventID);
        });
    }

    // Entries: paired by ID, then (for a new key) by content, else made.
    std::vector<QUuid> entryIDs;
    for (const MeetEntry& entry : std::as_const(db.entries))
        entryIDs.push_back(entry.id);
    QHash<QUuid, qsizetype> positions = positionsByUUID(entryIDs);
    QSet<QUuid> used;
    for (const MeetSyncSlot& slot : item->slots) {
        if (!slot.fromRemote)
            continue;
        const auto eventIt = slotEvents.constFind(slot.remoteID);
        if (eventIt == slotEvents.cend())
            continue;
        const QUuid eventID = *eventIt;
        for (const MeetEntry& incoming : slot.entries) {
            const QUuid linked = ids.entries.localID(incoming.id);
            if (const auto at = positions.constFind(linked); at != positions.cend()) {
                MeetEntry local = std::as_const(db.entries).at(*at);
                copyIncomingEntry(incoming, local, meetID, eventID, ids);
                used.insert(local.id);
                db.entries.replace(*at, std::move(local));
                continue;
            }
            if (!keyKnown) {
                EntryMatch match;
                match.meetID = meetID;
                match.eventID = eventID;
                match.usedEntries = &used;
                match.pairedEntries = &ids.entries.toRemote;
                match.incoming = &incoming;
                match.team = localThrough(ids.teams, incoming.teamID);
                match.athlete = localThrough(ids.athletes, incoming.athleteID);
                std::optional<qsizetype> found;
                const auto& entries = std::as_const(db.entries);
                for (qsizetype i = 0; i < entries.size(); ++i) {
                    if (isEntryCandidate(entries.at(i), match)) {
                        found = i;
                        break;
                    }
                }
                if (found) {
                    MeetEntry local = entries.at(*found);
                    ids.entries.link(incoming.id, local.id);
                    copyIncomingEntry(incoming, local, meetID, eventID, ids);
                    used.insert(local.id);
                    db.entries.replace(*found, std::move(local));
                    continue;
                }
            }
            // The sender made it for swims that no entry holds; the swims
            // arrive on their own.
            if (isResultOnlyEntry(incoming, key, slot.remoteID))
                continue;
            MeetEntry made;
            made.meetID = meetID;
            made.eventID.reset();
            made.athleteID.reset();
            made.teamID.reset();
            made.isRelay = false;
            made.relayLetter = QStringLiteral("A");
            made.createdAt = nowWholeSeconds();
            copyIncomingEntry(incoming, made, meetID, eventID, ids);
            // The payload's seed is in the meet's course: a new entry says so,
            // as the entry it came from did.
            if (made.customTime && !made.customCourse && !slot.entriesAsStored.contains(incoming.id))
                made.customCourse = courseFromCode(std::as_const(db.meets).at(meetIndex).courseMode.raw.left(1));
            if (positions.contains(incoming.id)) {
                made.id = QUuid::createUuid();
                ids.entries.link(incoming.id, made.id);
            } else {
                ids.entries.unlinkRemote(incoming.id);
                made.id = incoming.id;
            }
            used.insert(made.id);
            const QUuid madeID = made.id;
            db.entries.append(std::move(made));
            if (!positions.contains(madeID))
                positions.insert(madeID, db.entries.size() - 1);
        }
    }

    // The phone no longer lists these entries of its events.
    removeEntries(db, ids, [&](const MeetEntry& entry) {
        return entry.meetID == meetID && entry.eventID && claimed.contains(*entry.eventID)
            && !used.contains(entry.id);
    });
}

std::set<QString> MeetsSyncMapping::keysToSendAgain(const std::vector<MacSyncChange>& changes,
                                                    const TeamDatabase& written, const SyncIDMap& ids) const
{
    std::set<QString> keys;
    for (const MacSyncChange& change : changes) {
        if (!change.isUpsert())
            continue;
        const auto remote = parseUuidText(change.key);
        if (!remote)
            continue;
        const QUuid local = ids.meets.localID(*remote);
        const auto meet = std::find_if(written.meets.begin(), written.meets.end(),
                                       [&local](const Meet& m) { return m.id == local; });
        if (meet == written.meets.end())
            continue;
        const auto boardHeld = [&meet](const QUuid& id) {
            return std::any_of(meet->events.begin(), meet->events.end(),
                               [&id](const MeetEvent& e) { return e.id == id && e.diveBoard; });
        };
        const auto unsaid = [](const WireJSON& object) {
            return !diveBoardOfWire(object.finiteDoubleForKey(u"diveBoard"));
        };
        bool again = false;
        for (const WireJSON& event : change.remote.arrayForKey(u"events")) {
            const auto id = event.uuidForKey(u"id");
            if (!id || event.stringForKey(u"stroke").value_or(QString()).compare(u"Diving", Qt::CaseInsensitive) != 0)
                continue;
            if (unsaid(event)) {
                std::optional<QUuid> paired;
                if (const auto it = ids.resultEvents.find(uuidText(*id)); it != ids.resultEvents.end())
                    paired = parseUuidText(it->second);
                again = boardHeld(ids.events.localID(*id)) || boardHeld(*id) || (paired && boardHeld(*paired));
            }
            for (const WireJSON& folded : event.arrayForKey(u"resultEvents")) {
                const auto foldedID = folded.uuidForKey(u"id");
                again = again || (foldedID && unsaid(folded) && boardHeld(*foldedID));
            }
            if (again)
                break;
        }
        if (again)
            keys.insert(change.key);
    }
    return keys;
}

void MeetApply::removeMeet(const QString& key, TeamDatabase& db, SyncIDMap& ids)
{
    using namespace meet_apply;
    const auto remote = parseUuidText(key);
    if (!remote)
        return;
    const QUuid local = ids.meets.localID(*remote);
    const auto index = indexOfMeet(db, local);
    if (!index) {
        ids.meets.unlinkRemote(*remote);
        return;
    }
    const Meet meet = std::as_const(db.meets).at(*index);

    removeEntries(db, ids, [&local](const MeetEntry& entry) { return entry.meetID == local; });

    // The swims are not lost with the meet: each goes to the holder meet of
    // its day.
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        if (std::as_const(db.results).at(i).meetID != local)
            continue;
        SwimResult swim = std::as_const(db.results).at(i);
        const QDateTime day = swim.swimDate.value_or(meet.startDate);
        const qsizetype holder = MeetsSyncMapping::holderMeetIndex(day, db, ids);
        swim.meetID = std::as_const(db.meets).at(holder).id;
        swim.eventID = MeetsSyncMapping::holderEvent(swim, holder, db);
        db.results.replace(i, std::move(swim));
    }

    QSet<QString> eventTexts;
    for (const MeetEvent& event : meet.events) {
        ids.events.unlinkLocal(event.id);
        eventTexts.insert(uuidText(event.id));
    }
    std::erase_if(ids.resultEvents, [&eventTexts](const auto& pair) { return eventTexts.contains(pair.second); });
    db.meets.removeIf([&local](const Meet& m) { return m.id == local; });
    ids.meets.unlinkRemote(*remote);
    ids.cloudMeets.erase(uuidText(local));
}

std::optional<qsizetype> MeetApply::matchingLocalMeetIndex(const WireJSON& payload, const TeamDatabase& db,
                                                           const SyncIDMap& ids, const std::set<QString>& known)
{
    const QString name = payload.stringForKey(u"name").value_or(QString()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const auto day = parseWireDay(payload.stringForKey(u"startDate"));
    if (!day)
        return std::nullopt;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const auto& meets = db.meets;
    for (qsizetype i = 0; i < meets.size(); ++i) {
        const Meet& meet = meets.at(i);
        const QString id = uuidText(meet.id);
        if (ids.containerMeets.contains(id))
            continue;
        if (holderMeetNames().contains(meet.name) && !ids.cloudMeets.contains(id))
            continue;
        if (ids.meets.toRemote.contains(id) || known.contains(id))
            continue;
        if (meet.name.trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!calendar.isDateInSameDay(meet.startDate, *day))
            continue;
        return i;
    }
    return std::nullopt;
}

bool MeetApply::isEntryCandidate(const MeetEntry& local, const EntryMatch& match)
{
    if (local.meetID != match.meetID || !local.eventID || *local.eventID != match.eventID)
        return false;
    if ((match.usedEntries && match.usedEntries->contains(local.id))
        || (match.pairedEntries && match.pairedEntries->contains(uuidText(local.id))))
        return false;
    if (!match.incoming || local.isRelay != match.incoming->isRelay)
        return false;
    if (local.isRelay)
        return local.teamID == match.team && local.relayLetter.toUpper() == match.incoming->relayLetter.toUpper();
    return match.athlete && local.athleteID == match.athlete;
}

void MeetApply::copyIncomingEntry(const MeetEntry& incoming, MeetEntry& local, const QUuid& meetID,
                                  const QUuid& eventID, const SyncIDMap& ids)
{
    const auto localLegs = [&ids](const RelayLegs& legs) {
        RelayLegs out;
        for (const std::optional<QUuid>& leg : legs)
            out.push_back(leg ? std::optional<QUuid>(ids.athletes.localID(*leg)) : std::nullopt);
        return out;
    };
    local.meetID = meetID;
    local.eventID = eventID;
    if (!incoming.isRelay && incoming.athleteID)
        local.athleteID = ids.athletes.localID(*incoming.athleteID);
    else
        local.athleteID.reset();
    if (incoming.teamID)
        local.teamID = ids.teams.localID(*incoming.teamID);
    else
        local.teamID.reset();
    local.isRelay = incoming.isRelay;
    local.relayLetter = incoming.relayLetter;
    local.relayLegs = localLegs(incoming.relayLegs);
    if (incoming.prelimRelayLegs)
        local.prelimRelayLegs = localLegs(*incoming.prelimRelayLegs);
    else
        local.prelimRelayLegs.reset();
    local.relayLegSplits = incoming.relayLegSplits;
    local.customTime = incoming.customTime;
    local.customCourse = incoming.customCourse;
    local.isScratched = incoming.isScratched;
    local.heat = incoming.heat;
    local.lane = incoming.lane;
    local.notes = incoming.notes;
    local.isExhibition = incoming.isExhibition;
    local.isBonus = incoming.isBonus;
    // The sender's mark where its stored fields carry one, else the one
    // this entry was read over.
    local.isRelayOnly = incoming.isRelayOnly;
    local.diveList = incoming.diveList;
    local.prelimHeat = incoming.prelimHeat;
    local.prelimLane = incoming.prelimLane;
    local.manualAthleteName = incoming.manualAthleteName;
}

bool MeetApply::pairNewMeetsByContent(const std::vector<MacSyncChange>& fresh, const TeamDatabase& db,
                                      const std::set<QString>& known, SyncIDMap& ids)
{
    bool linked = false;
    for (const MacSyncChange& change : fresh) {
        if (!change.isUpsert() || known.contains(change.key))
            continue;
        const auto remote = parseUuidText(change.key);
        if (!remote || meet_apply::indexOfMeet(db, ids.meets.localID(*remote)))
            continue;
        if (const auto index = matchingLocalMeetIndex(change.remote, db, ids, known)) {
            ids.meets.link(*remote, db.meets.at(*index).id);
            linked = true;
        }
    }
    return linked;
}

void MeetsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                    const std::set<QString>& known) const
{
    MeetApply::applyChanges(changes, db, ids, known);
}

bool MeetsSyncMapping::prepareIDs(const std::vector<MacSyncChange>& fresh, SyncContext& context, SyncIDMap& ids) const
{
    return MeetApply::pairNewMeetsByContent(fresh, context.db, context.known, ids);
}

std::optional<SyncMergeResult> MeetsSyncMapping::customMerge(const WireJSON* base, const WireJSON& local,
                                                             const WireJSON& remote, bool localNewer) const
{
    return memberwiseMerge(base, local, remote, localNewer);
}

} // namespace qvl
