#include "sync/mappings/meet_payload_writer.h"

#include "formats/sibling/hrn_interop.h"
#include "model/dates.h"
#include "model/relay_leg_names.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/mappings/standard_reference.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_number_text.h"
#include "sync/wire/wire_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvl {

namespace meet_payload_writer {
namespace {

// Who a swim or an entry is, in phone IDs.
struct Entrant {
    bool isRelay = false;
    std::optional<QUuid> team;
    QString letter;
    std::optional<QUuid> athlete;
};

Entrant entrantOf(const SwimResult& swim)
{
    return Entrant{swim.isRelay, swim.teamID, swim.relayLetter, swim.athleteID};
}

// A swim of this computer with its team and athlete in phone IDs.
Entrant phoneEntrantOf(const SwimResult& swim, const SyncIDMap& ids)
{
    Entrant entrant = entrantOf(swim);
    if (entrant.team)
        entrant.team = ids.teams.remoteID(*entrant.team);
    if (entrant.athlete)
        entrant.athlete = ids.athletes.remoteID(*entrant.athlete);
    return entrant;
}

bool holds(const MeetEntry& entry, const Entrant& swim)
{
    if (entry.isRelay && swim.isRelay)
        return entry.teamID == swim.team && entry.relayLetter.toUpper() == swim.letter.toUpper();
    if (!entry.isRelay && !swim.isRelay)
        return swim.athlete && entry.athleteID == swim.athlete;
    return false;
}

QString entrantKey(const Entrant& swim, const QUuid& swimLocalID)
{
    if (swim.isRelay)
        return QStringLiteral("R|") + (swim.team ? uuidText(*swim.team) : QString()) + QLatin1Char('|')
            + swim.letter.toUpper();
    if (swim.athlete)
        return QStringLiteral("A|") + uuidText(*swim.athlete);
    return QStringLiteral("X|") + uuidText(swimLocalID);
}

// The sort value of a key of a flat key, value array.
double setupKeyValue(const WireJSON& key)
{
    if (const double* number = key.ifNumber())
        return *number;
    if (const QString* text = key.ifString()) {
        const QByteArray latin = text->trimmed().toLatin1();
        if (const auto value = wire_number::readDecimal(std::string_view(latin.constData(), size_t(latin.size()))))
            return std::isnan(*value) ? 0 : *value;
    }
    return 0;
}

RelayLegs phoneLegs(const RelayLegs& legs, const SyncIDMap& ids, size_t limit)
{
    RelayLegs mapped;
    for (size_t i = 0; i < legs.size() && i < limit; ++i)
        mapped.push_back(legs[i] ? std::optional<QUuid>(ids.athletes.remoteID(*legs[i])) : std::nullopt);
    return mapped;
}

bool anyLeg(const RelayLegs& legs)
{
    return std::any_of(legs.begin(), legs.end(), [](const std::optional<QUuid>& leg) { return leg.has_value(); });
}

struct FiledEntry {
    MeetEntry entry;
    std::vector<SwimResult> results;
};

} // namespace
} // namespace meet_payload_writer

QString shownEventDigest(const WireJSON& eventObject)
{
    return shownMembersDigest(eventObject, {u"number", u"ageGroup"});
}

bool entryHoldsSwim(const MeetEntry& entry, const SwimResult& swim)
{
    return meet_payload_writer::holds(entry, meet_payload_writer::entrantOf(swim));
}

QString resultEntryKey(const SwimResult& swim, const QUuid& swimLocalID)
{
    return meet_payload_writer::entrantKey(meet_payload_writer::entrantOf(swim), swimLocalID);
}

QUuid resultEntryID(const QString& meetKey, const QUuid& phoneEventID, const QString& entrantKey)
{
    return stableSyncUUID({QStringLiteral("result-entry"), meetKey, uuidText(phoneEventID), entrantKey});
}

bool isResultOnlyEntry(const MeetEntry& entry, const QString& meetKey, const QUuid& phoneEventID)
{
    QStringList entrants;
    if (entry.isRelay) {
        const QString team = entry.teamID ? uuidText(*entry.teamID) : QString();
        const QString letter = entry.relayLetter.toUpper();
        entrants.append(QStringLiteral("R|") + team + QLatin1Char('|') + letter);
        // A relay swim without a letter makes an entry lettered "A".
        if (letter == QLatin1String("A"))
            entrants.append(QStringLiteral("R|") + team + QLatin1Char('|'));
    }
    // A swimmer's own swim kept in a relay event makes an entry of that
    // event, which reads back as a relay entry naming her.
    if (entry.athleteID)
        entrants.append(QStringLiteral("A|") + uuidText(*entry.athleteID));
    return std::any_of(entrants.begin(), entrants.end(), [&](const QString& entrant) {
        return resultEntryID(meetKey, phoneEventID, entrant) == entry.id;
    });
}

QHash<QString, const WireJSON*> baseEntryObjects(const WireJSON* base)
{
    QHash<QString, const WireJSON*> table;
    if (!base)
        return table;
    for (const WireJSON& event : base->arrayForKey(u"events")) {
        for (const WireJSON& entry : event.arrayForKey(u"entries")) {
            const auto id = entry.stringForKey(u"id");
            if (id && !table.contains(*id))
                table.insert(*id, &entry);
        }
    }
    return table;
}

WireJSON normalizedSetupPayload(const WireJSON& setup)
{
    if (!setup.ifObject())
        return setup;
    WireJSON normal = setup;
    WireJSON::Object& members = *normal.ifObject();
    for (const char* name : {"eventConfigs", "strictLaneTeams"}) {
        const auto it = members.find(QString::fromLatin1(name));
        if (it == members.end())
            continue;
        const WireJSON::Array* flat = it->second.ifArray();
        if (!flat || flat->size() < 2 || flat->size() % 2 != 0)
            continue;
        std::vector<std::pair<double, size_t>> pairs;
        for (size_t k = 0; k < flat->size(); k += 2)
            pairs.emplace_back(meet_payload_writer::setupKeyValue((*flat)[k]), k);
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        WireJSON::Array sorted;
        for (const auto& [value, k] : pairs) {
            sorted.push_back((*flat)[k]);
            sorted.push_back((*flat)[k + 1]);
        }
        it->second = WireJSON(std::move(sorted));
    }
    return normal;
}

MeetEntry resultOnlyEntry(const std::vector<SwimResult>& results, const QUuid& id, const Meet& meet,
                          const SyncIDMap& ids)
{
    using namespace meet_payload_writer;
    const SwimResult* representative = &results.front();
    for (const SwimResult& swim : results) {
        if (swim.round == Round::final) {
            representative = &swim;
            break;
        }
    }
    const SwimResult& r = *representative;
    MeetEntry entry;
    entry.id = id;
    entry.meetID = meet.id;
    entry.eventID.reset();
    entry.isRelay = r.isRelay;
    if (r.teamID)
        entry.teamID = ids.teams.remoteID(*r.teamID);
    entry.relayLetter = QStringLiteral("A");
    if (r.seedTime && *r.seedTime > 0)
        entry.customTime = r.seedTime;
    entry.isExhibition = r.isExhibition;
    entry.isBonus = r.isBonus.value_or(false);
    entry.createdAt = nowWholeSeconds();

    if (r.isRelay) {
        if (!r.relayLetter.isEmpty())
            entry.relayLetter = r.relayLetter;
        entry.relayLegs = phoneLegs(r.relayLegs, ids, 4);
        for (size_t i = 0; i < 4 && i < size_t(r.relayLegNames.size()); ++i) {
            const bool hasLeg = i < entry.relayLegs.size() && entry.relayLegs[i];
            const QString name = r.relayLegNames.at(qsizetype(i)).trimmed();
            if (!hasLeg && !name.isEmpty())
                setLegName(entry, name, qsizetype(i));
        }
        if (r.relayLegSplits
            && std::any_of(r.relayLegSplits->begin(), r.relayLegSplits->end(), [](double v) { return v > 0; })) {
            const size_t kept = std::min<size_t>(4, r.relayLegSplits->size());
            entry.relayLegSplits =
                std::vector<double>(r.relayLegSplits->begin(), r.relayLegSplits->begin() + std::ptrdiff_t(kept));
        }
        if (r.round == Round::final) {
            const SwimResult* prelim = nullptr;
            for (const SwimResult& swim : results) {
                if (swim.round != Round::prelim)
                    continue;
                if (anyLeg(swim.relayLegs)) {
                    prelim = &swim;
                    break;
                }
                if (!prelim)
                    prelim = &swim;
            }
            if (prelim) {
                RelayLegs legs = phoneLegs(prelim->relayLegs, ids, 4);
                legs.resize(4);
                entry.prelimRelayLegs = std::move(legs);
            }
        }
    } else {
        if (r.athleteID)
            entry.athleteID = ids.athletes.remoteID(*r.athleteID);
        else if (!r.relayLegNames.isEmpty() && !r.relayLegNames.front().isEmpty())
            entry.manualAthleteName = r.relayLegNames.front();
    }
    return entry;
}

WireJSON encodeMeetEvent(const MeetSyncSlot& slot, const Meet& meet, const QString& meetKey,
                         const QHash<QString, const WireJSON*>& baseEntries, bool fromRemote,
                         const std::optional<std::set<QString>>& ledResults, SyncContext& context)
{
    using namespace meet_payload_writer;
    const MeetEvent& event = slot.event;
    const bool diving = event.stroke == Stroke::diving;
    const QString course = courseCode(meet.course());
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(uuidText(slot.remoteID)));
    o.emplace(QStringLiteral("number"), WireJSON(event.number));
    const QString name =
        diving ? QStringLiteral("Diving") : eventDisplayName(event.stroke, event.distance, event.isRelay);
    o.emplace(QStringLiteral("name"), WireJSON(name));
    o.emplace(QStringLiteral("gender"), WireJSON(wireGenderWord(event.gender)));
    o.emplace(QStringLiteral("stroke"), WireJSON(diving ? QStringLiteral("Diving") : HRNInterop::strokeName(event)));
    o.emplace(QStringLiteral("eventType"),
              WireJSON(event.isRelay ? QStringLiteral("relay") : QStringLiteral("individual")));
    const bool finals = event.rounds == QLatin1String("F") || event.rounds.isEmpty();
    o.emplace(QStringLiteral("round"), WireJSON(finals ? QStringLiteral("Finals") : QStringLiteral("Prelims")));
    o.emplace(QStringLiteral("ageGroup"), WireJSON(HRNInterop::ageGroupText(event.lowAge, event.highAge)));
    o.emplace(QStringLiteral("facility"), WireJSON(meet.location));
    o.emplace(QStringLiteral("course"), WireJSON(course));
    o.emplace(QStringLiteral("rawImportFields"), WireJSON(WireJSON::Array()));
    o.emplace(QStringLiteral("scheduledStartTime"), WireJSON(QString()));
    o.emplace(QStringLiteral("startDateText"), WireJSON(QString()));
    o.emplace(QStringLiteral("endDateText"), WireJSON(QString()));
    if (!diving)
        o.emplace(QStringLiteral("distance"), WireJSON(event.distance));
    if (event.session > 0)
        o.emplace(QStringLiteral("sessionNumber"), WireJSON(event.session));
    if (event.isRelay)
        o.emplace(QStringLiteral("relayLegCount"), WireJSON(4));
    if (event.maxEntriesPerTeam >= 1)
        o.emplace(event.isRelay ? QStringLiteral("relayEntryLimit") : QStringLiteral("individualEntryLimit"),
                  WireJSON(event.maxEntriesPerTeam));
    // What only computers read: the dive count (the phone works one out for
    // a diving event from the dive lists), and the result events this phone
    // event stands for, so that another computer makes them under the same
    // IDs and its swims name the same events. In ID order, which both
    // sides compute the same way.
    o.emplace(QStringLiteral("numDives"), WireJSON(event.numDives));
    // Whether this computer holds an entry event for it, which only
    // computers read: a phone event whose entries are all made here for
    // swims no entry holds is read as a result event alone, and an entry
    // event without entries would become one on another computer.
    o.emplace(QStringLiteral("hasEntryEvent"), WireJSON(slot.hasEntryEvent));
    // The phone knows no distance and no board of a diving event; another
    // computer would make the event anew without the ones an import gave
    // it. A board goes where this computer holds one; a computer that got
    // the meet without its boards (from the phone, or before boards were
    // sent) says nothing of them, so that its edit never clears another's.
    // Read back from a payload, only the boards it gave are written: one
    // held here that the last synced payload lacks is then a change to
    // send.
    if (diving && event.distance != 0)
        o.emplace(QStringLiteral("diveDistance"), WireJSON(event.distance));
    if (event.diveBoard && (!slot.fromRemote || slot.boardsSent.contains(slot.remoteID)))
        o.emplace(QStringLiteral("diveBoard"), WireJSON(wireDiveBoard(event.diveBoard)));
    // Boys and girls or men and women, where the file the event came from
    // said: another computer writes the event back with the same words.
    if (event.genderDesignation)
        o.emplace(QStringLiteral("genderDesignation"), WireJSON(rawValue(*event.genderDesignation)));
    // The event's letter, ages and rounds as stored, which only computers
    // read: the phone knows an event by its number and an age-group text,
    // which carry no letter (10 and 10A, 1A-1H are one number there) and read
    // back an upper age of 99 to 108 as open, and its rounds as finals or
    // prelims alone ("pf" would come back "PF"). They hold while the phone's
    // number, age group and round are as written here.
    {
        WireJSON::Object stored;
        stored.emplace(QStringLiteral("letter"), WireJSON(event.letter));
        stored.emplace(QStringLiteral("rounds"), WireJSON(event.rounds));
        stored.emplace(QStringLiteral("lowAge"), WireJSON(event.lowAge));
        stored.emplace(QStringLiteral("highAge"), WireJSON(event.highAge));
        stored.emplace(QStringLiteral("shown"), WireJSON(shownEventDigest(WireJSON(o))));
        o.emplace(QStringLiteral("eventAsStored"), WireJSON(std::move(stored)));
    }
    if (!slot.foldedResults.empty()) {
        std::vector<const MeetEvent*> folded;
        for (const MeetEvent& result : slot.foldedResults)
            folded.push_back(&result);
        std::stable_sort(folded.begin(), folded.end(),
                         [](const MeetEvent* a, const MeetEvent* b) { return uuidText(a->id) < uuidText(b->id); });
        WireJSON::Array results;
        for (const MeetEvent* result : folded) {
            WireJSON::Object r;
            r.emplace(QStringLiteral("id"), WireJSON(uuidText(result->id)));
            r.emplace(QStringLiteral("number"), WireJSON(result->number));
            r.emplace(QStringLiteral("letter"), WireJSON(result->letter));
            // Its own ages: an event of the same number and letter folds in
            // whatever its ages.
            r.emplace(QStringLiteral("lowAge"), WireJSON(result->lowAge));
            r.emplace(QStringLiteral("highAge"), WireJSON(result->highAge));
            r.emplace(QStringLiteral("numDives"), WireJSON(result->numDives));
            r.emplace(QStringLiteral("rounds"), WireJSON(result->rounds));
            if (result->diveBoard && (!slot.fromRemote || slot.boardsSent.contains(result->id)))
                r.emplace(QStringLiteral("diveBoard"), WireJSON(wireDiveBoard(result->diveBoard)));
            // Its own session and entry limit, which can differ from the
            // phone event's: made from that event, it would take those.
            r.emplace(QStringLiteral("session"), WireJSON(result->session));
            r.emplace(QStringLiteral("maxEntriesPerTeam"), WireJSON(result->maxEntriesPerTeam));
            // Only where it differs from the phone event's ("" for none).
            if (result->genderDesignation != event.genderDesignation)
                r.emplace(QStringLiteral("genderDesignation"),
                          WireJSON(result->genderDesignation ? rawValue(*result->genderDesignation) : QString()));
            results.push_back(WireJSON(std::move(r)));
        }
        o.emplace(QStringLiteral("resultEvents"), WireJSON(std::move(results)));
    }

    // Each swim goes to the first entry of the slot that holds it.
    const SyncIDMap& ids = context.ids;
    std::vector<FiledEntry> filed;
    for (const MeetEntry& entry : slot.entries)
        filed.push_back(FiledEntry{entry, {}});
    const size_t slotEntries = filed.size();
    std::vector<std::pair<QString, std::vector<const SwimResult*>>> groups;
    QHash<QString, size_t> groupOf;
    for (const SwimResult& swim : slot.results) {
        const Entrant entrant = phoneEntrantOf(swim, ids);
        bool held = false;
        for (size_t i = 0; i < slotEntries; ++i) {
            if (holds(filed[i].entry, entrant)) {
                filed[i].results.push_back(swim);
                held = true;
                break;
            }
        }
        if (held)
            continue;
        const QString key = entrantKey(entrant, swim.id);
        const auto at = groupOf.constFind(key);
        if (at != groupOf.cend()) {
            groups[*at].second.push_back(&swim);
        } else {
            groupOf.insert(key, groups.size());
            groups.emplace_back(key, std::vector<const SwimResult*>{&swim});
        }
    }
    // The swims no entry holds, one entry per entrant under the ID the swims
    // dataset gives them too.
    for (const auto& [key, swims] : groups) {
        const QUuid id = resultEntryID(meetKey, slot.remoteID, key);
        std::vector<SwimResult> results;
        for (const SwimResult* swim : swims)
            results.push_back(*swim);
        const auto same =
            std::find_if(filed.begin(), filed.end(), [&id](const FiledEntry& f) { return f.entry.id == id; });
        if (same != filed.end()) {
            same->results.insert(same->results.end(), results.begin(), results.end());
            continue;
        }
        MeetEntry entry = resultOnlyEntry(results, id, meet, ids);
        filed.push_back(FiledEntry{std::move(entry), std::move(results)});
    }

    const QString eventText = uuidText(slot.remoteID);
    WireJSON::Array entries;
    for (const FiledEntry& f : filed) {
        std::optional<bool> led;
        if (ledResults) {
            const MeetEntry& e = f.entry;
            if (e.isRelay && e.teamID)
                led = ledResults->contains(eventText + QStringLiteral("|R|") + uuidText(*e.teamID) + QLatin1Char('|')
                                           + e.relayLetter.toUpper());
            else if (!e.isRelay && e.athleteID)
                led = ledResults->contains(eventText + QStringLiteral("|A|") + uuidText(*e.athleteID));
            else
                led = false;
        }
        const WireJSON* base = baseEntries.value(uuidText(f.entry.id), nullptr);
        WireJSON encoded = encodeMeetEntry(f.entry, slot.event, meet, f.results, base, fromRemote, led, context);
        // The entries made for swims no entry holds are no one's own (read
        // back, they are among the slot's entries, under the same IDs).
        if (!isResultOnlyEntry(f.entry, meetKey, slot.remoteID))
            addStoredEntryFields(f.entry, encoded);
        entries.push_back(std::move(encoded));
    }
    o.emplace(QStringLiteral("entries"), WireJSON(std::move(entries)));
    return WireJSON(std::move(o));
}

WireJSON encodeMeetPayload(const MeetSyncItem& item, const QString& key, const WireJSON* base, bool fromRemote,
                           SyncContext& context)
{
    const Meet& meet = item.meet;
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(key));
    o.emplace(QStringLiteral("name"), WireJSON(meet.name));
    o.emplace(QStringLiteral("importedDate"), WireJSON(formatIsoDate(meet.createdAt)));
    o.emplace(QStringLiteral("sourceFolderPath"), WireJSON(QString()));
    o.emplace(QStringLiteral("sourceFiles"), WireJSON(WireJSON::Array()));
    o.emplace(QStringLiteral("notes"), WireJSON(meet.remarks));
    o.emplace(QStringLiteral("facility"), WireJSON(meet.location));
    o.emplace(QStringLiteral("startDate"), WireJSON(dateSlashMMDDYYYY(meet.startDate)));
    o.emplace(QStringLiteral("endDate"), WireJSON(dateSlashMMDDYYYY(meet.endDate)));
    // The start and end with their times, which only computers read: the
    // phone keeps days, and a computer would make the time of day anew.
    o.emplace(QStringLiteral("startDateTime"), WireJSON(formatIsoDate(meet.startDate)));
    o.emplace(QStringLiteral("endDateTime"), WireJSON(formatIsoDate(meet.endDate)));
    o.emplace(QStringLiteral("ageUpDate"), WireJSON(isoDayString(meet.ageUpDate)));
    o.emplace(QStringLiteral("course"), WireJSON(courseCode(meet.course())));
    // The whole course mode ("LO", "SYL"), which only computers read: the
    // phone knows the first course alone.
    o.emplace(QStringLiteral("courseMode"), WireJSON(meet.courseMode.raw));
    // The lane count and even/odd lanes as stored, which only computers
    // read: another computer would work them out from the lane setup
    // (`laneConfig`), and write them so over this computer's own.
    {
        WireJSON::Object lanes;
        lanes.emplace(QStringLiteral("lanes"), WireJSON(meet.lanes));
        lanes.emplace(QStringLiteral("evenOrOdd"), WireJSON(meet.evenOrOdd));
        o.emplace(QStringLiteral("lanesAsStored"), WireJSON(std::move(lanes)));
    }
    o.emplace(QStringLiteral("entryDeadline"), WireJSON(dateSlashMMDDYYYY(meet.entryDeadline)));
    // Their times of day too, which only computers read.
    o.emplace(QStringLiteral("ageUpDateTime"),
              WireJSON(meet.ageUpDate ? formatIsoDate(*meet.ageUpDate) : QString()));
    o.emplace(QStringLiteral("entryDeadlineTime"),
              WireJSON(meet.entryDeadline ? formatIsoDate(*meet.entryDeadline) : QString()));

    // 0 or less means no limit.
    const EligibilityRules& rules = meet.eligibility;
    if (rules.maxCombinedEntries > 0)
        o.emplace(QStringLiteral("maxEventsPerAthlete"), WireJSON(rules.maxCombinedEntries));
    if (rules.maxIndividualEntries > 0)
        o.emplace(QStringLiteral("maxIndividualPerAthlete"), WireJSON(rules.maxIndividualEntries));
    if (rules.maxRelayEntries > 0)
        o.emplace(QStringLiteral("maxRelayPerAthlete"), WireJSON(rules.maxRelayEntries));
    // The phone knows only its presets; another format stays here.
    if (meet.scoring) {
        const QString format = rawValue(meet.scoring->format);
        if (scoringPresetNames().contains(format))
            o.emplace(QStringLiteral("scoringFormat"), WireJSON(format));
    }
    if (meet.laneConfig) {
        if (auto lanes = WireJSON::fromRecord(*meet.laneConfig))
            o.emplace(QStringLiteral("laneConfig"), std::move(*lanes));
    }
    if (WireJSON::Object::iterator stored = o.find(QStringLiteral("lanesAsStored")); stored != o.end()) {
        if (WireJSON::Object* lanes = stored->second.ifObject())
            lanes->insert_or_assign(QStringLiteral("shown"),
                                    WireJSON(shownMembersDigest(WireJSON(o), {u"laneConfig"})));
    }
    if (meet.ambrelSetup) {
        if (const auto setup = WireJSON::fromRecord(*meet.ambrelSetup))
            o.emplace(QStringLiteral("ambrelSetup"), normalizedSetupPayload(*setup));
    }
    if (meet.bonusRule) {
        const BonusEntryRule rule =
            HRNInterop::resolveStandardReference(*meet.bonusRule, meet, context.db, context.ids);
        if (auto encoded = WireJSON::fromRecord(rule))
            o.emplace(QStringLiteral("bonusRule"), std::move(*encoded));
    }
    if (meet.ageSettings) {
        if (auto ages = WireJSON::fromRecord(*meet.ageSettings))
            o.emplace(QStringLiteral("ageSettings"), std::move(*ages));
    }

    // The order of this computer's events, which only computers read: the
    // phone's list goes by phone event, and another computer would put the
    // events in an order of its own. An entry event by its phone ID, a
    // result event by its own (the one the phone event's list names).
    if (!meet.events.empty()) {
        WireJSON::Array order;
        for (const MeetEvent& event : meet.events)
            order.push_back(WireJSON(uuidText(event.kind == EventKind::entry ? context.ids.events.remoteID(event.id)
                                                                             : event.id)));
        o.emplace(QStringLiteral("eventOrder"), WireJSON(std::move(order)));
    }

    const QHash<QString, const WireJSON*> baseEntries = baseEntryObjects(base);
    WireJSON::Array events;
    for (const MeetSyncSlot& slot : item.slots)
        events.push_back(encodeMeetEvent(slot, meet, key, baseEntries, fromRemote, item.ledResults, context));
    o.emplace(QStringLiteral("events"), WireJSON(std::move(events)));
    return WireJSON(std::move(o));
}

} // namespace qvl
