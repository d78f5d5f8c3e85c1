#include "sync/mappings/meet_payload_reader.h"

#include "formats/sibling/hrn_interop.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/relay_leg_names.h"
#include "model/swim_time.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/standard_reference.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace meet_payload_reader {
namespace {

// The object without one member: the meet and event records are decoded
// without their nested lists, which are walked element by element instead.
WireJSON withoutMember(const WireJSON& value, const QString& name)
{
    const WireJSON::Object* object = value.ifObject();
    if (!object)
        return value;
    WireJSON::Object copy;
    for (const auto& [key, member] : *object) {
        if (key != name)
            copy.emplace(key, member);
    }
    return WireJSON(std::move(copy));
}

template <typename Record>
std::optional<Record> decodeRecord(const WireJSON& value)
{
    if (!value.ifObject())
        return std::nullopt;
    return Record::fromJson(value.toJsonValue());
}

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Halves away from zero; 0 for no time.
double seedSeconds(const std::optional<QString>& text)
{
    const double t = parseSwimTime(text.value_or(QString())).value_or(0);
    return t > 0 ? roundedToHundredths(t) : 0;
}

QString seedText(double seconds)
{
    return seconds > 0 ? formatSwimTime(seconds, true) : QString();
}

// A record member: absent or null clears the field, a value that decodes
// replaces it, one that does not decode leaves it alone.
template <typename T>
void takeRecord(const WireJSON& payload, QStringView key, const std::optional<T>& decoded, std::optional<T>& field)
{
    const WireJSON* member = payload.valueForKey(key);
    if (!member || member->isNull())
        field.reset();
    else if (decoded)
        field = decoded;
}

// A day text: empty clears, a readable one is stored, anything else keeps.
void takeOptionalDay(const std::optional<QString>& text, std::optional<QDateTime>& field)
{
    const QString trimmed = trimmedOrEmpty(text);
    if (trimmed.isEmpty()) {
        field.reset();
        return;
    }
    if (const auto day = parseWireDay(trimmed))
        field = *day;
}

MeetEntry newEntry(const QUuid& meetID)
{
    MeetEntry entry;
    entry.meetID = meetID;
    entry.relayLetter = QStringLiteral("A");
    entry.createdAt = nowWholeSeconds();
    return entry;
}

// A whole number member from 0 to `most`; none for anything else.
std::optional<qint64> boundedWhole(const WireJSON& object, QStringView key, qint64 most)
{
    const auto value = object.finiteDoubleForKey(key);
    if (!value || *value < 0 || *value > double(most) || std::floor(*value) != *value)
        return std::nullopt;
    return qint64(*value);
}

// An event object's gender designation: none when the member is absent
// or names no designation it knows (the event keeps its own), an empty
// designation for "".
std::optional<std::optional<GenderDesignation>> genderDesignationMember(const WireJSON& object)
{
    const std::optional<QString> text = object.stringForKey(u"genderDesignation");
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return std::optional<GenderDesignation>();
    if (const auto designation = enumFromRaw<GenderDesignation>(*text))
        return designation;
    return std::nullopt;
}

// The longest rounds text an event keeps from a peer ("PSF", "pf" and the
// like are a few letters).
constexpr qsizetype maxRoundsText = 16;

// The sender's rounds of an event, where they say what the phone's round
// of the event object does (finals alone, or prelims too): a round changed
// on the phone since keeps the phone's.
std::optional<QString> roundsAsStored(const WireJSON& stored, const WireJSON& element)
{
    const auto rounds = stored.stringForKey(u"rounds");
    if (!rounds || rounds->size() > maxRoundsText)
        return std::nullopt;
    const auto round = element.stringForKey(u"round");
    const bool phoneFinals = !(round && round->toUpper().startsWith(QLatin1Char('P')));
    const bool storedFinals = *rounds == QLatin1String("F") || rounds->isEmpty();
    if (phoneFinals != storedFinals)
        return std::nullopt;
    return rounds;
}

// The members of an event object only computers write (see
// encodeMeetEvent): the dive count, a diving event's distance, its gender
// designation, and the result events the sender folds into the phone
// event. A payload without them (the phone's, an older computer's) leaves
// what the slot holds.
void readComputerEventMembers(const WireJSON& element, MeetSyncSlot& slot)
{
    if (const auto dives = boundedWhole(element, u"numDives", 99))
        slot.event.numDives = *dives;
    if (const auto designation = genderDesignationMember(element))
        slot.event.genderDesignation = *designation;
    const WireJSON* entryEvent = element.valueForKey(u"hasEntryEvent");
    if (entryEvent && entryEvent->ifBool())
        slot.entryEventSent = *entryEvent->ifBool();
    else
        slot.entryEventSent.reset();
    if (slot.event.stroke == Stroke::diving) {
        if (const auto distance = boundedWhole(element, u"diveDistance", 9999))
            slot.event.distance = *distance;
    }
    slot.boardsSent.clear();
    if (const auto board = diveBoardOfWire(element.finiteDoubleForKey(u"diveBoard"))) {
        slot.event.diveBoard = *board;
        slot.boardsSent.insert(slot.remoteID);
    }
    // The sender's letter and ages, while the phone's number and age group
    // are as it wrote them; a phone's edit of those keeps its own values
    // (and the letter this computer holds).
    if (const WireJSON* stored = element.valueForKey(u"eventAsStored");
        stored && stored->ifObject() && stored->stringForKey(u"shown") == shownEventDigest(element)) {
        const auto letter = stored->stringForKey(u"letter");
        const auto low = boundedWhole(*stored, u"lowAge", 999);
        const auto high = boundedWhole(*stored, u"highAge", 999);
        if (letter && letter->size() <= 4 && low && high) {
            slot.event.letter = *letter;
            slot.event.lowAge = *low;
            slot.event.highAge = *high;
        }
        // Absent from older payloads, which leave the rounds read from the
        // phone's round.
        if (const auto rounds = roundsAsStored(*stored, element))
            slot.event.rounds = *rounds;
    }
    const WireJSON* list = element.valueForKey(u"resultEvents");
    if (!list || !list->ifArray())
        return;
    // A peer's list is bounded: more result events than this under one
    // phone event is no real meet.
    constexpr size_t most = 64;
    std::vector<MeetEvent> folded;
    QSet<QUuid> seen;
    for (const WireJSON& r : *list->ifArray()) {
        if (folded.size() >= most)
            break;
        const auto id = r.uuidForKey(u"id");
        if (!id || id->isNull() || seen.contains(*id))
            continue;
        seen.insert(*id);
        MeetEvent result = slot.event;
        result.id = *id;
        result.kind = EventKind::result;
        result.number = boundedWhole(r, u"number", 99999).value_or(slot.event.number);
        result.letter = r.stringForKey(u"letter").value_or(QString()).left(4);
        result.lowAge = boundedWhole(r, u"lowAge", 999).value_or(result.lowAge);
        result.highAge = boundedWhole(r, u"highAge", 999).value_or(result.highAge);
        result.numDives = boundedWhole(r, u"numDives", 99).value_or(result.numDives);
        if (const auto rounds = roundsAsStored(r, element))
            result.rounds = *rounds;
        result.session = boundedWhole(r, u"session", 9999).value_or(result.session);
        result.maxEntriesPerTeam = boundedWhole(r, u"maxEntriesPerTeam", 9999).value_or(result.maxEntriesPerTeam);
        if (const auto designation = genderDesignationMember(r))
            result.genderDesignation = *designation;
        if (const auto board = diveBoardOfWire(r.finiteDoubleForKey(u"diveBoard"))) {
            result.diveBoard = *board;
            slot.boardsSent.insert(result.id);
        }
        folded.push_back(std::move(result));
    }
    slot.foldedResults = std::move(folded);
}

// A course mode another computer may hold: one to three courses ("Y",
// "YS", "SYL"), none twice, or one course and "O".
bool isCourseModeText(const QString& mode)
{
    if (mode.isEmpty() || mode.size() > 3)
        return false;
    const auto isCourse = [](QChar c) { return c == QLatin1Char('Y') || c == QLatin1Char('S') || c == QLatin1Char('L'); };
    if (!isCourse(mode.at(0)))
        return false;
    if (mode.size() == 2 && mode.at(1) == QLatin1Char('O'))
        return true;
    for (qsizetype i = 1; i < mode.size(); ++i) {
        if (!isCourse(mode.at(i)) || mode.left(i).contains(mode.at(i)))
            return false;
    }
    return true;
}

// The sending computer's lane count and even/odd lanes, while its lane
// setup is as it sent it.
bool readStoredLanes(const WireJSON& payload, Meet& meet)
{
    const WireJSON* stored = payload.valueForKey(u"lanesAsStored");
    if (!stored || !stored->ifObject())
        return false;
    if (stored->stringForKey(u"shown") != shownMembersDigest(payload, {u"laneConfig"}))
        return false;
    const auto lanes = boundedWhole(*stored, u"lanes", 99);
    const auto evenOrOdd = boundedWhole(*stored, u"evenOrOdd", 2);
    if (!lanes || !evenOrOdd)
        return false;
    meet.lanes = *lanes;
    meet.evenOrOdd = *evenOrOdd;
    return true;
}

} // namespace
} // namespace meet_payload_reader

std::optional<MeetSyncItem> MeetPayloadReader::decodeItem(const WireJSON& payload, const QString& key,
                                                          const std::optional<MeetSyncItem>& existing,
                                                          SyncContext& context)
{
    using namespace meet_payload_reader;
    if (!payload.ifObject())
        return std::nullopt;
    const auto decoded = decodeRecord<HRNMeet>(withoutMember(payload, QStringLiteral("events")));
    if (!decoded)
        return std::nullopt;

    MeetSyncItem item;
    if (existing) {
        item.meet = existing->meet;
    } else {
        if (const auto id = parseUuidText(key))
            item.meet.id = *id;
        if (decoded->importedDate)
            item.meet.createdAt = *decoded->importedDate;
        item.meet.lanes = context.db.preferences.defaultLanes;
    }
    applyMeetFields(*decoded, payload, item.meet, !existing);
    item.lanesAsStored = readStoredLanes(payload, item.meet);
    // The phone names a standard set by its own reference; this computer
    // keeps its own form of it.
    if (const WireJSON* rule = payload.valueForKey(u"bonusRule"); rule && !rule->isNull() && decoded->bonusRule)
        item.meet.bonusRule = HRNInterop::importStandardReference(*decoded->bonusRule, context.db, context.ids);

    // Another computer's order of its events, bounded like its lists.
    if (const WireJSON* order = payload.valueForKey(u"eventOrder"); order && order->ifArray()) {
        constexpr size_t most = 4096;
        QSet<QUuid> seen;
        for (const WireJSON& element : *order->ifArray()) {
            if (item.eventOrder.size() >= most)
                break;
            const QString* text = element.ifString();
            const auto id = text ? wireUuid(*text) : std::nullopt;
            if (id && !seen.contains(*id)) {
                seen.insert(*id);
                item.eventOrder.push_back(*id);
            }
        }
    }

    // The existing phone events by ID; the first of a repeated ID counts.
    QHash<QUuid, const MeetSyncSlot*> existingSlots;
    if (existing) {
        for (const MeetSyncSlot& slot : existing->slots) {
            if (!existingSlots.contains(slot.remoteID))
                existingSlots.insert(slot.remoteID, &slot);
        }
    }

    QSet<QUuid> eventIDs;
    for (const WireJSON& element : payload.arrayForKey(u"events")) {
        auto event = decodeRecord<HRNEvent>(withoutMember(element, QStringLiteral("entries")));
        if (!event || !event->id || eventIDs.contains(*event->id))
            continue;
        eventIDs.insert(*event->id);

        // The entries are decoded once: for the dive count of the event and
        // for the entries themselves.
        std::vector<std::pair<const WireJSON*, HRNEntry>> entries;
        std::vector<HRNEntry> eventEntries;
        for (const WireJSON& entryElement : element.arrayForKey(u"entries")) {
            if (auto entry = decodeRecord<HRNEntry>(entryElement)) {
                eventEntries.push_back(*entry);
                entries.emplace_back(&entryElement, std::move(*entry));
            }
        }
        event->entries = std::move(eventEntries);

        MeetSyncSlot slot;
        if (const auto found = existingSlots.constFind(*event->id); found != existingSlots.cend()) {
            slot = **found;
        } else {
            slot.remoteID = *event->id;
            slot.event = MeetEvent();
            slot.event.id = *event->id;
            slot.event.kind = EventKind::entry;
            slot.hasEntryEvent = false;
            slot.entries.clear();
            slot.results.clear();
            slot.resultEvent.reset();
        }
        applyEventFields(*event, slot.event, !slot.hasEntryEvent);
        readComputerEventMembers(element, slot);
        slot.entriesAsStored.clear();

        QHash<QUuid, qsizetype> slotEntries;
        for (qsizetype i = 0; i < qsizetype(slot.entries.size()); ++i) {
            if (!slotEntries.contains(slot.entries[size_t(i)].id))
                slotEntries.insert(slot.entries[size_t(i)].id, i);
        }
        const MeetEvent& slotEvent = slot.event;
        const Meet& meet = item.meet;
        const SeedProvider seed = [&slotEvent, &meet, &context](const MeetEntry& entry) {
            return MeetsSyncMapping::meetCourseSeedTime(entry, slotEvent, meet, context);
        };
        std::vector<MeetEntry> read;
        QSet<QUuid> entryIDs;
        for (const auto& [raw, incoming] : entries) {
            if (!incoming.id || entryIDs.contains(*incoming.id))
                continue;
            entryIDs.insert(*incoming.id);
            const auto found = slotEntries.constFind(*incoming.id);
            MeetEntry entry = found != slotEntries.cend() ? slot.entries[size_t(*found)] : newEntry(meet.id);
            entry.id = *incoming.id;
            applyEntryFields(incoming, slotEvent.isRelay, entry, seed);
            if (readStoredEntryFields(*raw, entry))
                slot.entriesAsStored.insert(entry.id);
            read.push_back(std::move(entry));
        }
        slot.entries = std::move(read);
        slot.fromRemote = true;
        item.slots.push_back(std::move(slot));
    }

    // Swims of a phone event the payload no longer lists stay reachable
    // through a result-only slot; everything else it no longer lists goes.
    if (existing) {
        for (const MeetSyncSlot& slot : existing->slots) {
            if (eventIDs.contains(slot.remoteID) || slot.results.empty() || !slot.resultEvent)
                continue;
            MeetSyncSlot kept = slot;
            kept.entries.clear();
            kept.hasEntryEvent = false;
            kept.fromRemote = false;
            kept.event = *slot.resultEvent;
            kept.remoteID = context.ids.resultEventID(slot.resultEvent->id).value_or(slot.resultEvent->id);
            item.slots.push_back(std::move(kept));
        }
    }
    item.ledResults.reset();
    return item;
}

void MeetPayloadReader::applyMeetFields(const HRNMeet& decoded, const WireJSON& payload, Meet& meet, bool isNew)
{
    using namespace meet_payload_reader;
    meet.name = decoded.name.value_or(QString());
    meet.remarks = decoded.notes.value_or(QString());
    meet.location = decoded.facility.value_or(QString());

    // Another computer's start and end with their times, while they fall on
    // the days the payload names (a phone that changed a day keeps the
    // computers' member as it was).
    const auto onDay = [&payload](const QDateTime& day, const char16_t* member) {
        const auto text = payload.stringForKey(member);
        const auto exact = text ? parseIsoDate(*text) : std::nullopt;
        return exact && sharedGregorianCalendar().isDateInSameDay(*exact, day) ? *exact : day;
    };
    if (const auto start = parseWireDay(trimmedOrEmpty(decoded.startDate)))
        meet.startDate = onDay(*start, u"startDateTime");
    else if (isNew && decoded.importedDate)
        meet.startDate = *decoded.importedDate;
    if (const auto end = parseWireDay(trimmedOrEmpty(decoded.endDate)))
        meet.endDate = onDay(*end, u"endDateTime");
    else if (isNew)
        meet.endDate = meet.startDate;
    takeOptionalDay(decoded.ageUpDate, meet.ageUpDate);
    if (meet.ageUpDate)
        meet.ageUpDate = onDay(*meet.ageUpDate, u"ageUpDateTime");
    takeOptionalDay(decoded.entryDeadline, meet.entryDeadline);
    if (meet.entryDeadline)
        meet.entryDeadline = onDay(*meet.entryDeadline, u"entryDeadlineTime");

    const QString course = decoded.course ? decoded.course->trimmed() : QString();
    if (!course.isEmpty()) {
        const QString code = HRNInterop::courseCode(course);
        // A mode listing further courses keeps them while its first course
        // agrees with the phone's.
        if (courseFromCode(code.left(1)) != courseFromCode(meet.courseMode.raw.left(1)))
            meet.courseMode.raw = code;
        // Another computer's whole mode, when it is one and agrees with the
        // course.
        const QString mode = payload.stringForKey(u"courseMode").value_or(QString()).trimmed().toUpper();
        if (isCourseModeText(mode) && courseFromCode(mode.left(1)) == courseFromCode(code.left(1)))
            meet.courseMode.raw = mode;
    }

    const auto limit = [](const std::optional<qint64>& value) { return value && *value >= 0 ? *value : 0; };
    meet.eligibility.maxCombinedEntries = limit(decoded.maxEventsPerAthlete);
    meet.eligibility.maxIndividualEntries = limit(decoded.maxIndividualPerAthlete);
    meet.eligibility.maxRelayEntries = limit(decoded.maxRelayPerAthlete);

    if (!decoded.scoringFormat) {
        // Formats the phone does not know are never sent, so their absence
        // says nothing.
        if (meet.scoring && scoringPresetNames().contains(rawValue(meet.scoring->format)))
            meet.scoring.reset();
    } else if (!meet.scoring) {
        meet.scoring = defaultMeetScoring(*decoded.scoringFormat);
    } else {
        meet.scoring->format = *decoded.scoringFormat;
    }

    takeRecord(payload, u"laneConfig", decoded.laneConfig, meet.laneConfig);
    takeRecord(payload, u"ambrelSetup", decoded.ambrelSetup, meet.ambrelSetup);
    takeRecord(payload, u"bonusRule", decoded.bonusRule, meet.bonusRule);
    takeRecord(payload, u"ageSettings", decoded.ageSettings, meet.ageSettings);
}

void MeetPayloadReader::applyEventFields(const HRNEvent& decoded, MeetEvent& event, bool fillsNewEvent)
{
    const HRNInterop::EventShape shape = HRNInterop::eventShape(decoded);
    event.stroke = shape.stroke;
    event.isRelay = shape.isRelay;
    event.distance = shape.stroke == Stroke::diving ? 0 : shape.distance;
    event.gender = parseWireGender(decoded.gender, event.gender);
    event.number = decoded.number.value_or(0);
    const auto [low, high] = ageRange(decoded.ageGroup);
    event.lowAge = std::max<qint64>(low, 0);
    event.highAge = high;
    if (decoded.round && decoded.round->toUpper().startsWith(QLatin1Char('P'))) {
        if (event.rounds == QStringLiteral("F") || event.rounds.isEmpty())
            event.rounds = QStringLiteral("PF");
    } else {
        event.rounds = QStringLiteral("F");
    }
    event.session = std::max<qint64>(decoded.sessionNumber.value_or(0), 0);
    const auto& limit = event.isRelay ? decoded.relayEntryLimit : decoded.individualEntryLimit;
    event.maxEntriesPerTeam = std::max<qint64>(limit.value_or(0), 0);

    if (fillsNewEvent && event.stroke == Stroke::diving && event.numDives == 0) {
        qint64 most = 0;
        if (decoded.entries) {
            for (const HRNEntry& entry : *decoded.entries) {
                if (entry.diveList)
                    most = std::max<qint64>(most, entry.diveList->size());
            }
        }
        event.numDives = most >= 1 ? most : 6;
    }
}

std::pair<qint64, qint64> MeetPayloadReader::ageRange(const std::optional<QString>& ageGroup)
{
    if (!ageGroup)
        return {0, 109};
    QString kept;
    for (const QChar c : *ageGroup) {
        if (c.isDigit() || c == QLatin1Char('-'))
            kept.append(c);
    }
    std::vector<qint64> numbers;
    for (const QString& piece : kept.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok, 10);
        if (ok)
            numbers.push_back(n);
    }
    const QString lower = ageGroup->toLower();
    if (numbers.size() == 2)
        return {numbers[0], numbers[1] >= 99 ? 109 : numbers[1]};
    if (lower.contains(QStringLiteral("under")) && !numbers.empty())
        return {0, numbers[0]};
    if (lower.contains(QStringLiteral("over")) && !numbers.empty())
        return {numbers[0], 109};
    if (numbers.size() == 1)
        return {numbers[0], numbers[0]};
    return {0, 109};
}

void MeetPayloadReader::applyEntryFields(const HRNEntry& decoded, bool isRelay, MeetEntry& entry,
                                         const SeedProvider& seedTime)
{
    using namespace meet_payload_reader;
    entry.teamID = decoded.teamID;
    entry.athleteID = decoded.athleteID;
    if (decoded.manualAthleteName && !decoded.manualAthleteName->isEmpty())
        entry.manualAthleteName = decoded.manualAthleteName;
    else
        entry.manualAthleteName.reset();
    entry.isRelay = isRelay;

    if (isRelay) {
        const QString letter = trimmedOrEmpty(decoded.relayDesignation);
        entry.relayLetter = letter.isEmpty() ? QStringLiteral("A") : letter;
        entry.relayLegs.clear();
        std::vector<double> splits;
        bool anySplit = false;
        if (decoded.relayLegs) {
            for (const HRNRelayLeg& leg : *decoded.relayLegs) {
                entry.relayLegs.push_back(leg.athleteID);
                const double split = seedSeconds(leg.split);
                anySplit = anySplit || split > 0;
                splits.push_back(split);
            }
        }
        if (anySplit)
            entry.relayLegSplits = std::move(splits);
        else
            entry.relayLegSplits.reset();
        RelayLegs prelims;
        if (decoded.prelimRelayLegs) {
            for (const HRNRelayLeg& leg : *decoded.prelimRelayLegs)
                prelims.push_back(leg.athleteID);
        }
        if (prelims.empty())
            entry.prelimRelayLegs.reset();
        else
            entry.prelimRelayLegs = std::move(prelims);
    }

    const double t = seedSeconds(decoded.seedTime);
    // A seed in another course comes back converted to the meet's course;
    // when that is all that happened the entry keeps its own seed.
    const bool sameSeed = seedTime && entry.customTime && seedText(seedTime(entry)) == seedText(t);
    if (!sameSeed) {
        if (t > 0)
            entry.customTime = t;
        else
            entry.customTime.reset();
        entry.customCourse.reset();
    }

    if (isScratchMarker(decoded))
        entry.isScratched = true;
    else
        entry.isScratched.reset();
    entry.notes = decoded.notes.value_or(QString());
    entry.heat = std::max<qint64>(decoded.heat.value_or(0), 0);
    entry.lane = std::max<qint64>(decoded.lane.value_or(0), 0);
    entry.isExhibition = decoded.isExhibition.value_or(false);
    entry.isBonus = decoded.isBonus.value_or(false);
    if (decoded.diveList && !decoded.diveList->isEmpty())
        entry.diveList = decoded.diveList;
    else
        entry.diveList.reset();
    if (decoded.prelimHeat && *decoded.prelimHeat >= 1)
        entry.prelimHeat = decoded.prelimHeat;
    else
        entry.prelimHeat.reset();
    if (decoded.prelimLane && *decoded.prelimLane >= 1)
        entry.prelimLane = decoded.prelimLane;
    else
        entry.prelimLane.reset();

    if (isRelay) {
        // Legs swum by someone who is no athlete here keep their names as
        // lines of the notes.
        QStringList lines;
        lines.append(notesWithoutLegNames(entry));
        if (decoded.relayLegs) {
            for (qsizetype i = 0; i < qsizetype(decoded.relayLegs->size()); ++i) {
                const HRNRelayLeg& leg = (*decoded.relayLegs)[size_t(i)];
                if (leg.athleteID)
                    continue;
                const QString name = trimmedOrEmpty(leg.manualAthleteName);
                if (name.isEmpty() || name.contains(QLatin1Char('\n')))
                    continue;
                lines.append(QStringLiteral("Leg ") + QString::number(i + 1) + QStringLiteral(": ") + name);
            }
        }
        lines.removeIf([](const QString& line) { return line.isEmpty(); });
        entry.notes = lines.join(QLatin1Char('\n'));
    }
}

bool MeetPayloadReader::isScratchMarker(const HRNEntry& decoded)
{
    return meet_payload_reader::trimmedOrEmpty(decoded.timeCode).toUpper() == QStringLiteral("S")
        && isBlankText(decoded.finalTime) && isBlankText(decoded.prelimTime) && isBlankText(decoded.prelimTimeCode);
}

std::optional<MeetSyncItem> MeetsSyncMapping::decodeItem(const WireJSON& payload, const QString& key,
                                                         const std::optional<MeetSyncItem>& existing,
                                                         SyncContext& context) const
{
    return MeetPayloadReader::decodeItem(payload, key, existing, context);
}

} // namespace qvl
