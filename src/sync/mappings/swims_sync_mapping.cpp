#include "sync/mappings/swims_sync_mapping.h"

#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/mappings/meet_fold_cache.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/swims_mapping_detail.h"
#include "sync/wire/item_titles.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_key_schema.h"
#include "sync/wire/wire_text.h"

#include <QCryptographicHash>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace qvl {

namespace swims_sync_mapping {

QUuid derivedSwimID(const QString& signature, const SwimSyncItem& item);

// rawValue(value) appended.
template <StoredEnum E>
void appendRawValue(QString& text, E value)
{
    for (const auto& c : EnumTraits<E>::cases) {
        if (c.value == value) {
            const bool ascii = std::all_of(c.raw.begin(), c.raw.end(), [](char b) { return uchar(b) < 0x80; });
            if (ascii)
                text += QLatin1StringView(c.raw.data(), qsizetype(c.raw.size()));
            else
                text += QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()));
            return;
        }
    }
}

// QString::number(value) appended.
void appendNumber(QString& text, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text += QLatin1StringView(digits, qsizetype(end - digits));
}

qint64 hundredths(double value)
{
    const double scaled = std::round(value * 100);
    if (!std::isfinite(scaled))
        return 0;
    if (scaled >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (scaled <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(scaled);
}

qint64 markOf(const SwimResult& swim)
{
    return hundredths(swim.stroke == Stroke::diving ? swim.divePointsTotal : swim.time);
}

} // namespace swims_sync_mapping

bool SwimsSyncMapping::isSyncedMeet(const Meet& meet, const SyncIDMap& ids)
{
    return MeetsSyncMapping::takesPart(meet, ids);
}

SwimResult SwimsSyncMapping::emptySwim()
{
    return emptySwim(QUuid::createUuid(), QUuid::createUuid());
}

SwimResult SwimsSyncMapping::emptySwim(const QUuid& id, const QUuid& meetID)
{
    SwimResult swim;
    swim.id = id;
    swim.meetID = meetID;
    swim.distance = 100;
    swim.highAge = 109;
    return swim;
}

QString SwimsSyncMapping::swimSignature(const SwimResult& swim)
{
    return swims_sync_mapping::swimSignature(swim, swim.athleteID, swim.teamID);
}

namespace swims_sync_mapping {

QString swimSignature(const SwimResult& swim, const std::optional<QUuid>& athleteID,
                      const std::optional<QUuid>& teamID)
{
    // Made for every local swim of a batch: appended into one text, with no
    // text made per part.
    QString text;
    text.reserve(96);
    if (athleteID) {
        text += wireUuidText(*athleteID);
    } else {
        if (teamID)
            text += wireUuidText(*teamID);
        text += swim.relayLetter;
    }
    const qint64 day = swim.swimDate ? swim.swimDate->toSecsSinceEpoch() / 86400 : -1;
    const qint64 mark = markOf(swim);
    const QChar bar = QLatin1Char('|');
    text += bar;
    appendRawValue(text, swim.stroke);
    text += bar;
    appendNumber(text, swim.distance);
    text += bar;
    text += swim.isRelay ? QLatin1StringView("true") : QLatin1StringView("false");
    text += bar;
    appendRawValue(text, swim.course);
    text += bar;
    appendRawValue(text, swim.round);
    text += bar;
    appendNumber(text, day);
    text += bar;
    appendNumber(text, mark);
    text += bar;
    appendRawValue(text, swim.status);
    return text;
}

} // namespace swims_sync_mapping

QUuid SwimsSyncMapping::derivedSwimID(const SwimSyncItem& item)
{
    return swims_sync_mapping::derivedSwimID(swimSignature(item.swim), item);
}

namespace swims_sync_mapping {

// The derived ID of an item whose signature is already made.
QUuid derivedSwimID(const QString& signature, const SwimSyncItem& item)
{
    return derivedSwimID(signature,
                         item.remoteMeetID ? wireUuidText(*item.remoteMeetID) : item.meetName.toLower());
}

QUuid derivedSwimID(const QString& signature, const QString& meet)
{
    QByteArray hash =
        QCryptographicHash::hash((signature + QLatin1Char('|') + meet).toUtf8(), QCryptographicHash::Sha256).left(16);
    hash[6] = char((quint8(hash[6]) & 0x0F) | 0x50);
    hash[8] = char((quint8(hash[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(hash);
}

bool hasDerivedForm(const QUuid& id)
{
    return (id.data3 >> 12) == 5 && (id.data4[0] & 0xC0) == 0x80;
}

} // namespace swims_sync_mapping

WireKeySchema SwimsSyncMapping::keySchema() const
{
    return wireKeySchema(SyncDataset::swimResults);
}

QStringList SwimsSyncMapping::localKeys(SyncContext& context) const
{
    // Every diff lists every swim before it compares any: a large database's
    // keys are made in ranges on several threads, each writing its own
    // places of the list (the results and the ID map are only read).
    const auto& results = context.db.results;
    const qsizetype n = results.size();
    QStringList keys(n);
    QString* places = keys.data();
    const SyncIDTable& swimIDs = context.ids.swims;
    constexpr qsizetype keysPerPart = 8192;
    const qsizetype parts = std::clamp<qsizetype>(n / keysPerPart, 1, std::clamp(QThread::idealThreadCount(), 1, 8));
    const auto makeRange = [&](qsizetype part) {
        const qsizetype end = (part + 1) * n / parts;
        for (qsizetype i = part * n / parts; i < end; ++i)
            places[i] = wireUuidText(swimIDs.remoteID(results.at(i).id));
        return true;
    };
    if (parts == 1)
        makeRange(0);
    else
        (void)swims_sync_mapping::inParts(parts, makeRange);
    return keys;
}

std::vector<size_t> SwimsSyncMapping::localKeyGroups(SyncContext& context) const
{
    std::vector<size_t> groups;
    const auto& results = context.db.results;
    groups.reserve(size_t(results.size()));
    for (const SwimResult& result : results)
        groups.push_back(qHash(result.meetID));
    return groups;
}

std::optional<std::set<QString>> SwimsSyncMapping::changedKeys(const TeamDatabase& before, const TeamDatabase& after,
                                                                const SyncIDMap& ids) const
{
    // Shared lists compare equal at once; others record by record, which
    // still encodes nothing.
    if (!(before.athletes == after.athletes) || before.teams != after.teams || !(before.meets == after.meets)
        || !(before.entries == after.entries))
        return std::nullopt;
    const SharedList<SwimResult>& was = before.results;
    const SharedList<SwimResult>& now = after.results;
    constexpr qsizetype chunk = SharedList<SwimResult>::ChunkSize;
    // The nodes of each ID in the chunks the lists do not share, in order: an
    // ID whose nodes differ was written, added or removed (or moved between
    // copies of itself).
    std::map<QUuid, std::vector<const SwimResult*>> wasNodes;
    std::map<QUuid, std::vector<const SwimResult*>> nowNodes;
    const qsizetype longer = std::max(was.size(), now.size());
    for (qsizetype start = 0; start < longer; start += chunk) {
        const qsizetype stop = std::min(longer, start + chunk);
        if (stop <= was.size() && stop <= now.size() && now.sharesChunkWith(was, start))
            continue;
        for (qsizetype i = start; i < std::min(stop, was.size()); ++i)
            wasNodes[was.at(i).id].push_back(&was.at(i));
        for (qsizetype i = start; i < std::min(stop, now.size()); ++i)
            nowNodes[now.at(i).id].push_back(&now.at(i));
    }
    std::set<QString> keys;
    const auto note = [&](const QUuid& id) { keys.insert(wireUuidText(ids.swims.remoteID(id))); };
    for (const auto& [id, nodes] : wasNodes) {
        const auto other = nowNodes.find(id);
        if (other == nowNodes.end() || other->second != nodes)
            note(id);
    }
    for (const auto& [id, nodes] : nowNodes) {
        if (!wasNodes.contains(id))
            note(id);
    }
    return keys;
}

void SwimsSyncMapping::lookUpKeys(const std::vector<QString>& keys, SyncContext& context) const
{
    // The remote IDs too: the write looks for them as well.
    QSet<QUuid> named;
    named.reserve(qsizetype(2 * keys.size()));
    for (const QString& key : keys) {
        if (const auto remote = wireUuid(key)) {
            named.insert(*remote);
            named.insert(context.ids.swims.localID(*remote));
        }
    }
    context.findResults(named);
}

std::optional<SwimSyncItem> SwimsSyncMapping::item(const QString& key, SyncContext& context) const
{
    std::optional<SwimSyncItem> read;
    std::optional<ItemSource> source;
    item(key, context, read, source);
    return read;
}

bool SwimsSyncMapping::item(const QString& key, SyncContext& context, std::optional<Item>& read,
                            std::optional<ItemSource>& source) const
{
    source.reset();
    const auto remote = wireUuid(key);
    const SyncIDMap& ids = context.ids;
    const auto found = remote ? context.resultPosition(ids.swims.localID(*remote)) : std::nullopt;
    const SwimResult* stored = found ? &context.db.results.at(*found) : nullptr;
    if (!stored || ids.swims.remoteID(stored->id) != *remote) {
        read.reset();
        return false;
    }
    source = context.db.results.held(*found);
    read = itemOf(*stored, context);
    return true;
}

std::optional<SwimSyncItem> SwimsSyncMapping::listedItem(qsizetype position, const QString& key,
                                                         SyncContext& context) const
{
    std::optional<SwimSyncItem> read;
    std::optional<ItemSource> source;
    listedItem(position, key, context, read, source);
    return read;
}

bool SwimsSyncMapping::listedItem(qsizetype position, const QString& key, SyncContext& context,
                                  std::optional<Item>& read, std::optional<ItemSource>& source) const
{
    const auto& results = context.db.results;
    if (position < 0 || position >= results.size())
        return item(key, context, read, source);
    const SyncIDMap& ids = context.ids;
    const SwimResult& stored = results.at(position);
    // The key listed here is the text of this remote ID, so the ID is taken
    // from the map rather than read back from the text.
    const QUuid remote = ids.swims.remoteID(stored.id);
    // An earlier swim of this ID would have listed the key before, so this
    // is the swim the table of places finds; a key the map sends elsewhere
    // is looked up as any other.
    if (ids.swims.localID(remote) != stored.id)
        return item(key, context, read, source);
    source = results.held(position);
    read = itemOf(stored, context);
    return true;
}

SwimSyncItem SwimsSyncMapping::itemOf(const SwimResult& stored, SyncContext& context) const
{
    const SyncIDMap& ids = context.ids;
    // Copied straight from the stored swim: a default swim would draw a
    // fresh random ID only to have it overwritten.
    SwimSyncItem item{stored, std::nullopt, std::nullopt, QString(), std::nullopt};
    if (item.swim.athleteID)
        item.swim.athleteID = ids.athletes.remoteID(*item.swim.athleteID);
    if (item.swim.teamID)
        item.swim.teamID = ids.teams.remoteID(*item.swim.teamID);
    for (auto& leg : item.swim.relayLegs) {
        if (leg)
            leg = ids.athletes.remoteID(*leg);
    }
    MeetFoldCache& cache = meetFoldCacheOf(context);
    auto& known = cache.lastByLocalID;
    if (!known || known->asked != stored.meetID) {
        const Meet* found = context.meet(stored.meetID);
        const bool synced = found && isSyncedMeet(*found, ids);
        known = MeetFoldCache::SwimsMeet{stored.meetID, found, synced, synced ? ids.meets.remoteID(found->id) : QUuid()};
    }
    if (!known->synced)
        return item;
    const Meet* meet = known->meet;
    item.remoteMeetID = known->remoteID;
    item.meetName = meet->name;
    if (stored.eventID) {
        const auto& slots = meetFoldSlots(context, *meet);
        const auto slot = MeetFold::slotIndex(*stored.eventID, slots);
        if (slot)
            item.remoteEventID = slots[size_t(*slot)].remoteID;
        // Named where the phone event stands for more than one event here,
        // and where the swim sits in the entry event itself: a computer
        // files a swim of a phone event in a result event of it, and would
        // make one for a swim kept in the entry event. A phone event of one
        // result event names it already.
        const MeetFoldSlot* folded = slot ? &slots[size_t(*slot)] : nullptr;
        if (folded
            && (folded->resultEvents.size() + (folded->entryEvent ? 1 : 0) > 1
                || (folded->entryEvent && folded->entryEvent->id == *stored.eventID))) {
            for (const MeetEvent& event : meet->events) {
                if (event.id != *stored.eventID)
                    continue;
                item.eventAsStored = event.kind == EventKind::entry ? ids.events.remoteID(event.id) : event.id;
                break;
            }
        }
    } else {
        // Said, so that no other computer files the swim under an event of
        // its own making.
        item.eventAsStored = QUuid();
    }
    return item;
}

void SwimsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                    const std::set<QString>& known) const
{
    applyChangesFound(changes, db, ids, known, nullptr);
}

void SwimsSyncMapping::applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                                    const std::set<QString>& known, const SyncContext& context) const
{
    // Only a context over these very results knows where they are.
    applyChangesFound(changes, db, ids, known, context.db.results == db.results ? &context : nullptr);
}

std::set<QString> SwimsSyncMapping::keysToSendAgain(const std::vector<MacSyncChange>& changes,
                                                    const TeamDatabase& written, const SyncIDMap& ids) const
{
    std::set<QString> keys;
    // Only a dive can hold a board: the batch's other swims are passed over
    // by their stroke, and the written swims read only when a dive came
    // without one.
    static const QString diving = rawValue(Stroke::diving);
    QHash<QUuid, QString> unsaid;
    for (const MacSyncChange& change : changes) {
        if (!change.isUpsert() || change.remote.stringForKey(u"stroke") != diving
            || diveBoardOfWire(change.remote.finiteDoubleForKey(u"diveBoard")))
            continue;
        if (const auto remote = wireUuid(change.key))
            unsaid.insert(ids.swims.localID(*remote), change.key);
    }
    if (unsaid.isEmpty())
        return keys;
    for (const SwimResult& swim : written.results) {
        if (swim.diveBoard && swim.stroke == Stroke::diving) {
            if (const auto it = unsaid.constFind(swim.id); it != unsaid.cend())
                keys.insert(*it);
        }
    }
    return keys;
}

std::optional<QString> SwimsSyncMapping::awaitedRecord(const WireJSON& payload, const QString& key,
                                                       SyncContext& context) const
{
    const auto remoteMeet = payload.uuidForKey(u"meetID");
    if (!remoteMeet || context.meet(context.ids.meets.localID(*remoteMeet)))
        return std::nullopt;
    if (const auto remote = wireUuid(key)) {
        const QUuid local = context.ids.swims.localID(*remote);
        if (local != *remote && !context.known.contains(key) && item(key, context))
            return std::nullopt;
    }
    return syncRecordName(SyncDataset::meets, wireUuidText(*remoteMeet));
}

std::vector<QString> SwimsSyncMapping::keysKeptApart(SyncContext& context) const
{
    std::vector<QString> keys;
    const SyncIDMap& ids = context.ids;
    if (ids.containerMeets.empty())
        return keys;
    QSet<QUuid> holders;
    for (const QString& text : ids.containerMeets) {
        if (const auto id = wireUuid(text))
            holders.insert(*id);
    }
    for (const SwimResult& result : context.db.results) {
        if (holders.contains(result.meetID))
            keys.push_back(wireUuidText(ids.swims.remoteID(result.id)));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool SwimsSyncMapping::placesAnew(const SwimSyncItem& local, const WireJSON& payload, SyncContext& context) const
{
    const SyncIDMap& ids = context.ids;
    if (local.remoteMeetID || !ids.containerMeets.contains(wireUuidText(local.swim.meetID)))
        return false;
    const auto remoteMeet = payload.uuidForKey(u"meetID");
    if (!remoteMeet)
        return false;
    const Meet* meet = context.meet(ids.meets.localID(*remoteMeet));
    return meet && isSyncedMeet(*meet, ids);
}

QString SwimsSyncMapping::title(const WireJSON& payload, SyncContext& context) const
{
    SwimResult swim = emptySwim();
    readSwimFields(payload, swim);
    const QString event = eventDisplayName(swim.stroke, swim.distance, swim.isRelay);
    QString mark;
    if (swim.stroke == Stroke::diving)
        mark = swim.divePointsTotal > 0 ? fixedNumberText(swim.divePointsTotal, 2) : resultStatusCode(swim.status);
    else
        mark = swim.status == ResultStatus::ok ? formatSwimTime(swim.time, false) : resultStatusCode(swim.status);
    std::optional<QString> swimmer;
    if (const Athlete* athlete = context.athlete(swim.athleteID)) {
        // The name the lists show: the preferred name in place of the first.
        const QString& given = athlete->preferredName.isEmpty() ? athlete->firstName : athlete->preferredName;
        swimmer = trimmedSpacesAndTabs(given + QLatin1Char(' ') + athlete->lastName);
    } else if (swim.isRelay && swim.teamID) {
        if (const Team* team = context.team(context.ids.teams.localID(*swim.teamID))) {
            QString name = team->name.isEmpty() ? team->code : team->name;
            const QString letter = swim.relayLetter.trimmed();
            if (!letter.isEmpty())
                name += QLatin1Char(' ') + letter;
            swimmer = name;
        }
    }
    return titleWithDetail(event, mark, swimmer, payload.stringForKey(u"meetName").value_or(QString()));
}

} // namespace qvl
