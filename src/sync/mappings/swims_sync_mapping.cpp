#include "sync/mappings/swims_sync_mapping.h"

#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/mappings/meet_fold_cache.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/shown_event_digest.h"
#include "sync/mappings/swims_mapping_detail.h"
#include "sync/wire/item_titles.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_key_schema.h"
#include "sync/wire/wire_text.h"

#include <QCryptographicHash>
#include <QThread>

#include <algorithm>
#include <array>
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
QString shownPhoneEventDigest(const std::optional<QUuid>& phoneEvent);

// Numbers and number texts, finite only; anything else is dropped.
std::vector<double> numberList(const WireJSON& array)
{
    std::vector<double> numbers;
    if (const auto* list = array.ifArray()) {
        for (const WireJSON& element : *list) {
            if (!element.ifNumber() && !element.ifString())
                continue;
            if (const auto n = element.finiteDouble())
                numbers.push_back(*n);
        }
    }
    return numbers;
}

std::optional<QUuid> uuidOf(const WireJSON& value)
{
    if (const QString* text = value.ifString())
        return wireUuid(*text);
    return std::nullopt;
}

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

// rawValue(value), made once per case rather than for every swim of a
// diff, and lent rather than copied: the threads of a diff writing every
// swim at once would each count a copy on the same shared text.
template <StoredEnum E>
const QString& sharedRawValue(E value)
{
    static const std::vector<std::pair<E, QString>> texts = [] {
        std::vector<std::pair<E, QString>> all;
        for (const auto& c : EnumTraits<E>::cases)
            all.emplace_back(c.value, rawValue(c.value));
        return all;
    }();
    for (const auto& [known, text] : texts) {
        if (known == value)
            return text;
    }
    // What rawValue gives a value of no case.
    static const QString none;
    return none;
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

// formatIsoDate's text, made without the locale's date formatting, which
// costs more than the rest of a swim's payload; years of other than four
// digits take the general way.
QString isoDateText(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    if (!day.isValid() || !time.isValid() || day.year() < 1000 || day.year() > 9999)
        return formatIsoDate(date);
    char text[20];
    const auto digits = [&text](int at, int count, int value) {
        for (int i = count - 1; i >= 0; --i) {
            text[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    digits(0, 4, day.year());
    text[4] = '-';
    digits(5, 2, day.month());
    text[7] = '-';
    digits(8, 2, day.day());
    text[10] = 'T';
    digits(11, 2, time.hour());
    text[13] = ':';
    digits(14, 2, time.minute());
    text[16] = ':';
    digits(17, 2, time.second());
    text[19] = 'Z';
    return QString::fromLatin1(text, 20);
}

// The members of a swim's payload that readSwimFields reads, found in one
// walk of the payload's members beside the names in the same order: read by
// name, each is a search of the payload, and a batch reads hundreds of
// payloads more than once.
enum class SwimMember {
    ageAtMeet, athleteID, course, distance, diveBoard, divePointsTotal, diveSheet, dqCode, eventNumber, gender, heat, highAge,
    isBonus, isConverted, isExhibition, isRelay, judgesDecision, lane, legType, lowAge, place, placeInHeat, points,
    reactionTime, reactionTimes, relayLegNames, relayLegSplits, relayLegs, relayLetter, round, seedTime, splits,
    status, stroke, strokeRates, swimDate, teamID, time, count
};

class SwimMembers {
public:
    explicit SwimMembers(const WireJSON& payload)
    {
        m_found.fill(nullptr);
        const WireJSON::Object* object = payload.ifObject();
        if (!object)
            return;
        const auto& names = sortedNames();
        const WireKeyLess less;
        auto member = object->begin();
        auto name = names.begin();
        while (member != object->end() && name != names.end()) {
            if (less(member->first, name->first)) {
                ++member;
            } else if (less(name->first, member->first)) {
                ++name;
            } else {
                m_found[size_t(name->second)] = &member->second;
                ++member;
                ++name;
            }
        }
    }

    const WireJSON* value(SwimMember m) const { return m_found[size_t(m)]; }
    std::optional<QString> text(SwimMember m) const
    {
        const WireJSON* v = value(m);
        const QString* t = v ? v->ifString() : nullptr;
        return t ? std::optional<QString>(*t) : std::nullopt;
    }
    std::optional<bool> flag(SwimMember m) const
    {
        const WireJSON* v = value(m);
        return v ? v->boolValue() : std::nullopt;
    }
    std::optional<double> finite(SwimMember m) const
    {
        const WireJSON* v = value(m);
        return v ? v->finiteDouble() : std::nullopt;
    }
    std::optional<QUuid> uuid(SwimMember m) const
    {
        const WireJSON* v = value(m);
        return v ? v->uuidValue() : std::nullopt;
    }
    const WireJSON::Array& array(SwimMember m) const
    {
        static const WireJSON::Array empty;
        const WireJSON* v = value(m);
        const WireJSON::Array* list = v ? v->ifArray() : nullptr;
        return list ? *list : empty;
    }
    qint64 whole(SwimMember m, qint64 fallback) const
    {
        if (const WireJSON* v = value(m)) {
            if (const auto n = v->intValue())
                return *n;
        }
        return fallback;
    }
    template <typename E>
    E enumValue(SwimMember m, E fallback) const
    {
        if (const auto raw = text(m)) {
            if (const auto value = enumFromRaw<E>(*raw))
                return *value;
        }
        return fallback;
    }

private:
    // The member names in the payload's own order, each with its member.
    static const std::vector<std::pair<QStringView, SwimMember>>& sortedNames()
    {
        static const std::vector<std::pair<QStringView, SwimMember>> names = [] {
            using enum SwimMember;
            std::vector<std::pair<QStringView, SwimMember>> list{
                {u"ageAtMeet", ageAtMeet}, {u"athleteID", athleteID}, {u"course", course},
                {u"distance", distance}, {u"diveBoard", diveBoard}, {u"divePointsTotal", divePointsTotal}, {u"diveSheet", diveSheet},
                {u"dqCode", dqCode}, {u"eventNumber", eventNumber}, {u"gender", gender}, {u"heat", heat},
                {u"highAge", highAge}, {u"isBonus", isBonus}, {u"isConverted", isConverted},
                {u"isExhibition", isExhibition}, {u"isRelay", isRelay}, {u"judgesDecision", judgesDecision},
                {u"lane", lane}, {u"legType", legType}, {u"lowAge", lowAge}, {u"place", place},
                {u"placeInHeat", placeInHeat}, {u"points", points}, {u"reactionTime", reactionTime},
                {u"reactionTimes", reactionTimes}, {u"relayLegNames", relayLegNames},
                {u"relayLegSplits", relayLegSplits}, {u"relayLegs", relayLegs}, {u"relayLetter", relayLetter},
                {u"round", round}, {u"seedTime", seedTime}, {u"splits", splits}, {u"status", status},
                {u"stroke", stroke}, {u"strokeRates", strokeRates}, {u"swimDate", swimDate}, {u"teamID", teamID},
                {u"time", time}};
            const WireKeyLess less;
            std::sort(list.begin(), list.end(), [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
            return list;
        }();
        return names;
    }

    std::array<const WireJSON*, size_t(SwimMember::count)> m_found;
};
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

void SwimsSyncMapping::readSwimFields(const WireJSON& payload, SwimResult& swim)
{
    using namespace swims_sync_mapping;
    using enum SwimMember;
    const SwimMembers m(payload);
    const auto number = [&m](SwimMember member) { return m.finite(member).value_or(0); };
    const auto flag = [&m](SwimMember member) { return m.flag(member).value_or(false); };
    const auto text = [&m](SwimMember member) { return m.text(member).value_or(QString()); };
    const WireJSON none;
    const auto member = [&m, &none](SwimMember which) -> const WireJSON& {
        const WireJSON* value = m.value(which);
        return value ? *value : none;
    };

    swim.eventNumber = m.whole(eventNumber, 0);
    swim.athleteID = m.uuid(athleteID);
    swim.teamID = m.uuid(teamID);
    swim.isRelay = flag(isRelay);
    swim.relayLetter = text(relayLetter);
    swim.relayLegs.clear();
    for (const WireJSON& leg : m.array(relayLegs))
        swim.relayLegs.push_back(uuidOf(leg));
    swim.relayLegNames.clear();
    for (const WireJSON& name : m.array(relayLegNames))
        swim.relayLegNames.append(name.ifString() ? *name.ifString() : QString());
    swim.gender = m.enumValue(gender, Gender::male);
    swim.stroke = m.enumValue(stroke, Stroke::free);
    swim.distance = m.whole(distance, 0);
    swim.lowAge = m.whole(lowAge, 0);
    swim.highAge = m.whole(highAge, 109);
    swim.round = m.enumValue(round, Round::final);
    swim.course = m.enumValue(course, Course::scy);
    swim.time = number(time);
    swim.status = m.enumValue(status, ResultStatus::ok);
    swim.dqCode = text(dqCode);
    swim.isExhibition = flag(isExhibition);
    swim.place = m.whole(place, 0);
    swim.points = number(points);
    swim.heat = m.whole(heat, 0);
    swim.lane = m.whole(lane, 0);
    swim.reactionTime = number(reactionTime);
    swim.reactionTimes = numberList(member(reactionTimes));
    swim.splits = numberList(member(splits));
    swim.strokeRates = numberList(member(strokeRates));
    swim.legType = m.enumValue(legType, LegType::actual);
    swim.ageAtMeet = m.whole(ageAtMeet, 0);
    swim.isConverted = flag(isConverted);
    swim.swimDate.reset();
    if (const auto date = m.text(swimDate))
        swim.swimDate = parseWireDate(*date);
    swim.judgesDecision = text(judgesDecision);
    swim.divePointsTotal = number(divePointsTotal);
    // Only computers send a dive's board; a payload without one (the
    // phone's) leaves the board held here.
    if (const auto board = diveBoardOfWire(m.finite(diveBoard)))
        swim.diveBoard = *board;
    swim.diveSheet.reset();
    if (const auto* dives = member(diveSheet).ifArray()) {
        std::vector<DiveScore> sheet;
        for (const WireJSON& dive : *dives) {
            if (const auto score = decodePayloadRecord<DiveScore>(dive))
                sheet.push_back(*score);
        }
        swim.diveSheet = std::move(sheet);
    }
    swim.isBonus = m.flag(isBonus);
    swim.placeInHeat.reset();
    if (const WireJSON* value = m.value(placeInHeat))
        swim.placeInHeat = value->intValue();
    swim.seedTime = m.finite(seedTime);
    swim.relayLegSplits.reset();
    if (member(relayLegSplits).ifArray())
        swim.relayLegSplits = numberList(member(relayLegSplits));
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

std::optional<WireJSON> SwimsSyncMapping::encodeDiveScores(const std::vector<DiveScore>& dives)
{
    WireJSON::Array list;
    for (const DiveScore& dive : dives) {
        auto value = WireJSON::fromRecord(dive);
        if (!value)
            return std::nullopt;
        list.push_back(std::move(*value));
    }
    return WireJSON(std::move(list));
}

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

std::optional<SwimSyncItem> SwimsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                         const std::optional<SwimSyncItem>& existing,
                                                         SyncContext& context) const
{
    const auto remote = wireUuid(key);
    if (!remote || !payload.ifObject())
        return std::nullopt;
    SwimSyncItem item;
    item.swim = existing ? existing->swim : emptySwim(*remote, QUuid::createUuid());
    item.swim.id = *remote;
    readSwimFields(payload, item.swim);
    item.boardUnsaid = item.swim.diveBoard && !diveBoardOfWire(payload.finiteDoubleForKey(u"diveBoard"));
    if (const auto remoteMeet = payload.uuidForKey(u"meetID")) {
        const Meet* meet = context.meet(context.ids.meets.localID(*remoteMeet));
        if (meet && isSyncedMeet(*meet, context.ids)) {
            item.remoteMeetID = remoteMeet;
            item.remoteEventID = payload.uuidForKey(u"eventID");
            item.eventAsStored = eventAsStored(payload);
            item.meetName = meet->name;
        }
    }
    return item;
}

std::optional<QUuid> SwimsSyncMapping::eventAsStored(const WireJSON& payload)
{
    const WireJSON* stored = payload.valueForKey(u"eventAsStored");
    if (!stored || !stored->ifObject())
        return std::nullopt;
    if (stored->stringForKey(u"shown") != swims_sync_mapping::shownPhoneEventDigest(payload.uuidForKey(u"eventID")))
        return std::nullopt;
    const auto id = stored->uuidForKey(u"id");
    if (!id || id->isNull())
        return std::nullopt;
    return id;
}

bool SwimsSyncMapping::keptInNoEvent(const WireJSON& payload)
{
    const WireJSON* stored = payload.valueForKey(u"eventAsStored");
    if (!stored || !stored->ifObject() || payload.valueForKey(u"eventID"))
        return false;
    if (stored->stringForKey(u"shown") != swims_sync_mapping::shownPhoneEventDigest(std::nullopt))
        return false;
    const auto id = stored->uuidForKey(u"id");
    return id && id->isNull();
}

bool SwimsSyncMapping::readsAsItem(const WireJSON& payload, const QString& key, SyncContext&) const
{
    // What decodeItem refuses; every other payload it reads as a swim.
    return payload.ifObject() && wireUuid(key);
}

namespace swims_sync_mapping {

// A member's name in both forms a sink may want: the tree's key and the
// Latin-1 bytes the writer copies. Both point at the literal, so neither
// allocates for every member of every swim a diff writes.
struct MemberName {
    QString text;
    QLatin1StringView bytes;
};
#define QVL_SWIM_MEMBER(name) \
    ::qvl::swims_sync_mapping::MemberName { QStringLiteral(name), QLatin1StringView(name) }

// The payload's members as a tree.
struct TreeSink {
    WireJSON::Object o;

    // Put in name order, each after the last, so that none is looked up.
    template <typename T>
    void put(const MemberName& member, T value)
    {
        if constexpr (std::same_as<T, WireJSON>)
            o.insert_or_assign(o.end(), member.text, std::move(value));
        else if constexpr (std::same_as<T, QUuid>)
            o.insert_or_assign(o.end(), member.text, WireJSON(wireUuidText(value)));
        else
            o.insert_or_assign(o.end(), member.text, WireJSON(std::move(value)));
    }
    void numbers(const MemberName& member, const std::vector<double>& list)
    {
        put(member, WireJSON::numberArray(list));
    }
    void texts(const MemberName& member, const QStringList& list) { put(member, WireJSON::stringArray(list)); }
    void legs(const MemberName& member, const RelayLegs& list)
    {
        WireJSON::Array legs;
        for (const auto& leg : list)
            legs.push_back(leg ? WireJSON(wireUuidText(*leg)) : WireJSON());
        put(member, WireJSON(std::move(legs)));
    }
    void dives(const MemberName& member, const std::vector<DiveScore>& sheet)
    {
        if (auto dives = SwimsSyncMapping::encodeDiveScores(sheet))
            put(member, std::move(*dives));
    }
    void storedEvent(const MemberName& member, const QUuid& id, const QString& shown)
    {
        WireJSON::Object stored;
        stored.emplace(QStringLiteral("id"), WireJSON(wireUuidText(id)));
        stored.emplace(QStringLiteral("shown"), WireJSON(shown));
        put(member, WireJSON(std::move(stored)));
    }
};

// The same members written straight as the tree's bytes.
struct ByteSink {
    WireJSONWriter w;

    template <typename T>
    void put(const MemberName& member, const T& value)
    {
        w.name(member.bytes);
        if constexpr (std::same_as<T, bool>)
            w.boolean(value);
        else if constexpr (std::same_as<T, QUuid>)
            w.uuid(value);
        else if constexpr (std::same_as<T, QString>)
            w.string(value);
        else
            w.number(double(value));
    }
    void numbers(const MemberName& member, const std::vector<double>& list)
    {
        w.name(member.bytes);
        w.beginArray();
        for (double n : list)
            w.number(n);
        w.endArray();
    }
    void texts(const MemberName& member, const QStringList& list)
    {
        w.name(member.bytes);
        w.beginArray();
        for (const QString& t : list)
            w.string(t);
        w.endArray();
    }
    void legs(const MemberName& member, const RelayLegs& list)
    {
        w.name(member.bytes);
        w.beginArray();
        for (const auto& leg : list) {
            if (leg)
                w.uuid(*leg);
            else
                w.null();
        }
        w.endArray();
    }
    // A dive sheet's list of records may need sorting by ID before its bytes
    // compare: left to the tree.
    void dives(const MemberName&, const std::vector<DiveScore>&) { w.fail(); }
    void storedEvent(const MemberName& member, const QUuid& id, const QString& shown)
    {
        w.name(member.bytes);
        w.beginObject();
        w.name(QLatin1StringView("id"));
        w.uuid(id);
        w.name(QLatin1StringView("shown"));
        w.string(shown);
        w.endObject();
    }
};

// The phone member the stored event stands beside, as one short text: a
// phone that files the swim under another of its events leaves the stored
// event behind.
QString shownPhoneEventDigest(const std::optional<QUuid>& phoneEvent)
{
    return shownPhoneEventDigestOf(phoneEvent);
}

// The members every swim's payload has from the swim itself, in name order.
template <typename Sink>
void putSwimMembers(Sink& sink, const SwimSyncItem& item, const QString& key, const std::optional<QUuid>& meetEntry)
{
    const SwimResult& s = item.swim;
    sink.put(QVL_SWIM_MEMBER("ageAtMeet"), s.ageAtMeet);
    if (s.athleteID)
        sink.put(QVL_SWIM_MEMBER("athleteID"), *s.athleteID);
    sink.put(QVL_SWIM_MEMBER("course"), sharedRawValue(s.course));
    sink.put(QVL_SWIM_MEMBER("distance"), s.distance);
    // The board, which the phone does not know, for the other computers,
    // where this computer holds one (as a meet's events have theirs).
    if (s.diveBoard && !item.boardUnsaid)
        sink.put(QVL_SWIM_MEMBER("diveBoard"), wireDiveBoard(s.diveBoard));
    sink.put(QVL_SWIM_MEMBER("divePointsTotal"), s.divePointsTotal);
    if (s.diveSheet)
        sink.dives(QVL_SWIM_MEMBER("diveSheet"), *s.diveSheet);
    sink.put(QVL_SWIM_MEMBER("dqCode"), s.dqCode);
    if (item.eventAsStored)
        sink.storedEvent(QVL_SWIM_MEMBER("eventAsStored"), *item.eventAsStored, shownPhoneEventDigest(item.remoteEventID));
    if (item.remoteEventID)
        sink.put(QVL_SWIM_MEMBER("eventID"), *item.remoteEventID);
    sink.put(QVL_SWIM_MEMBER("eventNumber"), s.eventNumber);
    sink.put(QVL_SWIM_MEMBER("gender"), sharedRawValue(s.gender));
    sink.put(QVL_SWIM_MEMBER("heat"), s.heat);
    sink.put(QVL_SWIM_MEMBER("highAge"), s.highAge);
    sink.put(QVL_SWIM_MEMBER("id"), key);
    if (s.isBonus)
        sink.put(QVL_SWIM_MEMBER("isBonus"), *s.isBonus);
    sink.put(QVL_SWIM_MEMBER("isConverted"), s.isConverted);
    sink.put(QVL_SWIM_MEMBER("isExhibition"), s.isExhibition);
    sink.put(QVL_SWIM_MEMBER("isRelay"), s.isRelay);
    sink.put(QVL_SWIM_MEMBER("judgesDecision"), s.judgesDecision);
    sink.put(QVL_SWIM_MEMBER("lane"), s.lane);
    sink.put(QVL_SWIM_MEMBER("legType"), sharedRawValue(s.legType));
    sink.put(QVL_SWIM_MEMBER("lowAge"), s.lowAge);
    if (meetEntry)
        sink.put(QVL_SWIM_MEMBER("meetEntryID"), *meetEntry);
    if (item.remoteMeetID)
        sink.put(QVL_SWIM_MEMBER("meetID"), *item.remoteMeetID);
    sink.put(QVL_SWIM_MEMBER("meetName"), item.meetName);
    sink.put(QVL_SWIM_MEMBER("place"), s.place);
    if (s.placeInHeat)
        sink.put(QVL_SWIM_MEMBER("placeInHeat"), *s.placeInHeat);
    sink.put(QVL_SWIM_MEMBER("points"), s.points);
    sink.put(QVL_SWIM_MEMBER("reactionTime"), s.reactionTime);
    sink.numbers(QVL_SWIM_MEMBER("reactionTimes"), s.reactionTimes);
    sink.texts(QVL_SWIM_MEMBER("relayLegNames"), s.relayLegNames);
    if (s.relayLegSplits)
        sink.numbers(QVL_SWIM_MEMBER("relayLegSplits"), *s.relayLegSplits);
    sink.legs(QVL_SWIM_MEMBER("relayLegs"), s.relayLegs);
    sink.put(QVL_SWIM_MEMBER("relayLetter"), s.relayLetter);
    sink.put(QVL_SWIM_MEMBER("round"), sharedRawValue(s.round));
    if (s.seedTime)
        sink.put(QVL_SWIM_MEMBER("seedTime"), *s.seedTime);
    sink.put(QVL_SWIM_MEMBER("source"), QStringLiteral("Mac"));
    sink.numbers(QVL_SWIM_MEMBER("splits"), s.splits);
    sink.put(QVL_SWIM_MEMBER("status"), sharedRawValue(s.status));
    sink.put(QVL_SWIM_MEMBER("stroke"), sharedRawValue(s.stroke));
    sink.numbers(QVL_SWIM_MEMBER("strokeRates"), s.strokeRates);
    if (s.swimDate && s.swimDate->isValid())
        sink.put(QVL_SWIM_MEMBER("swimDate"), isoDateText(*s.swimDate));
    if (s.teamID)
        sink.put(QVL_SWIM_MEMBER("teamID"), *s.teamID);
    sink.put(QVL_SWIM_MEMBER("time"), s.time);
}

#undef QVL_SWIM_MEMBER

} // namespace swims_sync_mapping

std::optional<QUuid> SwimsSyncMapping::meetEntryOf(const SwimSyncItem& item, const QString& key,
                                                   SyncContext& context) const
{
    // The phone's entry of a swim in a synced meet.
    if (!item.remoteMeetID)
        return std::nullopt;
    auto& known = meetFoldCacheOf(context).lastByRemoteID;
    if (!known || known->asked != *item.remoteMeetID) {
        const Meet* found = context.meet(context.ids.meets.localID(*item.remoteMeetID));
        known = MeetFoldCache::SwimsMeet{*item.remoteMeetID, found, found && isSyncedMeet(*found, context.ids), QUuid()};
    }
    if (!known->synced)
        return std::nullopt;
    const Meet* meet = known->meet;
    bool inSlot = false;
    if (const auto held = MeetsSyncMapping::heldEntryID(*meet, item.remoteEventID, item.swim, context, &inSlot))
        return held;
    if (!inSlot)
        return std::nullopt;
    const auto remote = wireUuid(key);
    const QUuid resultID = remote ? context.ids.swims.localID(*remote) : item.swim.id;
    return MeetsSyncMapping::entryID(*meet, wireUuidText(*item.remoteMeetID), item.remoteEventID, item.swim, resultID,
                                     context);
}

WireJSON SwimsSyncMapping::encode(const SwimSyncItem& item, const QString& key, const WireJSON* base, bool,
                                  SyncContext& context) const
{
    using namespace swims_sync_mapping;
    TreeSink sink;
    putSwimMembers(sink, item, key, meetEntryOf(item, key, context));
    WireJSON::Object& o = sink.o;

    if (!item.remoteMeetID && base) {
        // The phone's own meet of a swim kept here in a holder meet.
        for (const char16_t* member : {u"meetID", u"eventID"}) {
            const WireJSON* value = base->valueForKey(member);
            if (value && !value->isNull())
                o.insert_or_assign(QString::fromUtf16(member), *value);
        }
        if (const WireJSON* name = base->valueForKey(u"meetName"))
            o.insert_or_assign(QStringLiteral("meetName"), *name);
    }
    return WireJSON(std::move(o));
}

std::optional<QByteArray> SwimsSyncMapping::comparisonBytes(const SwimSyncItem& item, const QString& key,
                                                            SyncContext& context) const
{
    using namespace swims_sync_mapping;
    ByteSink sink;
    sink.w.beginObject();
    putSwimMembers(sink, item, key, meetEntryOf(item, key, context));
    sink.w.endObject();
    return sink.w.take();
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
