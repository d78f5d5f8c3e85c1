/*
 * Builds the meets part of a backup as JSON: a meet holds its events, an event its entries, and an
 * entry the times and places swum for it. meetItems drives the work. For a meet it has outEvents
 * fold the local entry and result events into one list with their entries and results, then pairs
 * results with entries, writes the entries through entryItem and resultOnlyEntryItem, and wraps
 * them in event and meet objects. The ExportContext carries the lookup index, the ID map and the
 * leftOut notes through the steps, while ExportLinks takes in the exported IDs that events and
 * results were given.
 */
#include "sync/backup/hrn_backup_meets.h"

#include "formats/sibling/hrn_interop.h"
#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/event_key.h"
#include "model/json_coding.h"
#include "model/relay_leg_names.h"
#include "model/swim_time.h"
#include "sync/mappings/standard_reference.h"
#include "sync/wire/wire_constants.h"
#include "sync/wire/wire_text.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <map>

namespace qvl::HRNInterop {

namespace hrn_backup_meets {
namespace {
// A meet of a season holds hundreds of swum entries: the note names the first
// few and counts the rest, so the export's message stays readable.
QString namesWithCount(const QStringList& names)
{
    // Ten names give the first eight and then "and 2 more"; exactly eight are all listed with no
    // count. An empty list gives an empty text, so the callers test for that before they write a
    // note.
    constexpr qsizetype shown = 8;
    if (names.size() <= shown)
        return names.join(QStringLiteral(", "));
    return names.mid(0, shown).join(QStringLiteral(", "))
         + QStringLiteral(" and %1 more").arg(names.size() - shown);
}
} // namespace
} // namespace hrn_backup_meets



namespace hrn_backup_meets {
namespace {

// Written as an explicit null so that the key stays in the object: an athlete, team or distance
// that does not apply is present and null, not absent.
QJsonValue nullValue()
{
    return QJsonValue(QJsonValue::Null);
}

// The swim-time text of a time above 0 (a time too large to count gives "").
QString timeTextOrBlank(double seconds)
{
    // The comparison is also false for NaN, so a time that is not a number comes out blank along
    // with zero and negative ones.
    return seconds > 0 ? formatSwimTime(seconds, true) : QString();
}

// A relay without a letter is written as the A relay, and a lower-case letter is raised, so "b"
// becomes "B".
QString relayLetterText(const QString& letter)
{
    return letter.isEmpty() ? QStringLiteral("A") : letter.toUpper();
}

// Number, letter and ages are left out on purpose: foldsInto weighs those by the kind of event.
// The gender must be equal here, so a mixed event does not take in a girls' event, unlike in
// resultFitsEvent.
bool sameShape(const MeetEvent& a, const MeetEvent& b)
{
    return a.stroke == b.stroke && a.distance == b.distance && a.isRelay == b.isRelay && a.gender == b.gender;
}

// A result event folds into an earlier event of the same race: the same
// number and letter, or an entry event of the same ages (an entries file
// and a results file may number one race differently). Two result events
// of other numbers are two races, such as an event and its time trial, and
// so are two of one number and letter for other ages (a meet that numbers
// its 8 & under and 9-10 relays alike).
bool foldsInto(const MeetEvent& resultEvent, const MeetEvent& carrier)
{
    // Both bounds must be equal; overlapping groups do not count. With the same stroke, distance
    // and gender, result event 112 for ages 11-12 folds into entry event 12 for 11-12 although the
    // numbers differ. Result events 5 for 0-8 and 5 for 9-10 stay apart, because the carrier is a
    // result event and the ages differ.
    const bool sameAges = resultEvent.lowAge == carrier.lowAge && resultEvent.highAge == carrier.highAge;
    return sameShape(resultEvent, carrier)
        && ((resultEvent.number == carrier.number && resultEvent.letter == carrier.letter
             && (carrier.kind == EventKind::entry || sameAges))
            || (carrier.kind == EventKind::entry && sameAges));
}

// Decides whether a result that names no known event may go under this one. The tests run from the
// race itself to the event number, and the ages are not compared.
bool resultFitsEvent(const SwimResult& result, const MeetEvent& event)
{
    if (event.stroke != result.stroke || event.isRelay != result.isRelay)
        return false;
    // Diving is matched without its distance, which for a dive says nothing about the race.
    if (result.stroke != Stroke::diving && event.distance != result.distance)
        return false;
    // A mixed event takes results of either gender; another event takes only its own.
    if (event.gender != result.gender && event.gender != Gender::mixed)
        return false;
    // A result with number 0 has no event number to check, so the race alone decides. One numbered
    // 14 fits only an event numbered 14.
    return result.eventNumber == 0 || event.number == result.eventNumber;
}

// Makes an event out of a single result when no event of the meet fits it. The fields a result
// cannot tell, such as session, fee and entry limit, get values that eventObject leaves out or
// does not write. Later results of the same race can then join this event, since outEvents
// searches it as well.
MeetEvent madeEvent(const SwimResult& result)
{
    MeetEvent event;
    // The new ID belongs to no stored event, so meetItems finds no slot for it in the map and
    // exports it as it is.
    event.id = QUuid::createUuid();
    event.kind = EventKind::result;
    event.number = result.eventNumber;
    event.letter = QString();
    event.gender = result.gender;
    event.isRelay = result.isRelay;
    event.stroke = result.stroke;
    event.distance = result.distance;
    event.lowAge = result.lowAge;
    event.highAge = result.highAge;
    event.session = 0;
    event.division = QString();
    event.fee = 0;
    event.numDives = 0;
    // eventObject writes this code as "Finals".
    event.rounds = QStringLiteral("F");
    event.qualifying = QualifyingTimes();
    event.maxEntriesPerTeam = 0;
    event.diveBoard = std::nullopt;
    return event;
}

// The athlete's own gender goes before the fallback. This matters in mixed events, where the
// event's gender would not tell which swimmer is meant.
Gender athleteGender(const std::optional<QUuid>& athleteID, Gender fallback, const ExportContext& context)
{
    if (const Athlete* athlete = context.index.athlete(athleteID))
        return athlete->gender;
    return fallback;
}

// The ID a written object carries, read back from its "id" text.
QUuid objectID(const QJsonObject& object, const QUuid& fallback)
{
    // The fallback serves an object whose "id" is absent or does not parse as a UUID.
    return parseUuidText(object.value(QStringLiteral("id")).toString()).value_or(fallback);
}

// The record's own JSON form, nested as it is; none (and the line naming
// it) when it cannot be written.
template <typename T>
std::optional<QJsonValue> settingsObject(const T& record, const QString& what, const Meet& meet,
                                         ExportContext& context)
{
    try {
        QJsonValue value = record.toJson();
        // JSON has no number for NaN or infinity, and Qt would write null in its place. Raising an
        // error here leaves out the whole setting, with a note, instead of writing it with a hole
        // in it.
        if (holdsNonFiniteNumber(value))
            throw JsonWriteError(QStringLiteral("the number is not finite"), what);
        return value;
    } catch (const Error& failure) {
        // The note prefers the failure's detail and falls back to its title when the detail is
        // empty.
        context.leftOut.append(QStringLiteral("The %1 of meet %2 was left out: %3")
                                   .arg(what, meet.name, failure.detail().isEmpty() ? failure.title()
                                                                                     : failure.detail()));
        return std::nullopt;
    }
}

// Takes the finished entries and the exported ID from the caller, because both depend on the ID
// map and on how results were paired. The local event's own ID is not written here.
QJsonObject eventObject(const MeetEvent& event, const QUuid& exportedID, const Meet& meet, QJsonArray entries)
{
    QJsonObject object;
    const bool diving = event.isDiving();
    object.insert(QStringLiteral("id"), idText(exportedID));
    object.insert(QStringLiteral("number"), event.number);
    object.insert(QStringLiteral("name"), diving ? QStringLiteral("Diving")
                                                : EventKey{event.stroke, event.distance, event.isRelay}.displayName());
    object.insert(QStringLiteral("gender"), genderText(event.gender));
    object.insert(QStringLiteral("stroke"), diving ? QStringLiteral("Diving") : HRNInterop::strokeName(event));
    object.insert(QStringLiteral("eventType"), event.isRelay ? QStringLiteral("relay") : QStringLiteral("individual"));
    // Only "F" and an empty text count as finals; any other round code, including one that names
    // several rounds, is written as "Prelims".
    object.insert(QStringLiteral("round"), event.rounds == QStringLiteral("F") || event.rounds.isEmpty()
                                               ? QStringLiteral("Finals")
                                               : QStringLiteral("Prelims"));
    // A relay's summed ages (120-159) as its two bounds: "& Over" would read
    // back as an individual's open top.
    const bool summed = event.isRelay && event.lowAge >= 100 && event.highAge >= event.lowAge && event.highAge <= 999;
    object.insert(QStringLiteral("ageGroup"),
                  summed ? QString::number(event.lowAge) + QLatin1Char('-') + QString::number(event.highAge)
                         : HRNInterop::ageGroupText(event.lowAge, event.highAge));
    object.insert(QStringLiteral("course"), qvl::courseCode(meet.course()));
    // The key is kept with null for diving, so that a dive event is not read as a race of some
    // length.
    object.insert(QStringLiteral("distance"), diving ? nullValue() : QJsonValue(event.distance));
    // The phone app reads no letter and no board; this program reads them
    // back, so that a lettered event comes back as itself (not as a second
    // event of its number) and an event of diving on a board comes back on
    // it.
    if (!event.letter.isEmpty())
        object.insert(QStringLiteral("letter"), event.letter);
    if (diving && event.diveBoard)
        object.insert(QStringLiteral("diveBoard"), *event.diveBoard);
    // Session 0 means that none is set, as in the events made by madeEvent, and leaves the key
    // out.
    if (event.session >= 1)
        object.insert(QStringLiteral("sessionNumber"), event.session);
    // One stored limit goes out under one of two keys, depending on whether the event is a relay.
    // A limit of 0 writes neither, since a written 0 could be read as no entries allowed.
    if (event.isRelay) {
        object.insert(QStringLiteral("relayLegCount"), 4);
        if (event.maxEntriesPerTeam > 0)
            object.insert(QStringLiteral("relayEntryLimit"), event.maxEntriesPerTeam);
    } else if (event.maxEntriesPerTeam > 0) {
        object.insert(QStringLiteral("individualEntryLimit"), event.maxEntriesPerTeam);
    }
    object.insert(QStringLiteral("facility"), meet.location);
    object.insert(QStringLiteral("scheduledStartTime"), QString());
    object.insert(QStringLiteral("startDateText"), QString());
    object.insert(QStringLiteral("endDateText"), QString());
    object.insert(QStringLiteral("rawImportFields"), QJsonArray());
    object.insert(QStringLiteral("entries"), entries);
    return object;
}

// The key under which results no entry claimed are grouped.
QString entrantKey(const SwimResult& result, const ExportContext& context)
{
    if (result.isRelay)
        return QStringLiteral("R|") + (result.teamID ? idText(remoteTeamID(*result.teamID, context.ids.map)) : QString())
             + QLatin1Char('|') + result.relayLetter.toUpper();
    // Without an athlete there is nothing to show that two results belong to one person, so the
    // result's own ID keeps each in a group of its own.
    if (!result.athleteID)
        return QStringLiteral("X|") + idText(result.id);
    return QStringLiteral("A|") + idText(remoteAthleteID(*result.athleteID, context.ids.map));
}

// Writes the meet around events that are already built. Text and date keys are written even when
// there is nothing to put in them, while limits, scoring and the settings objects are written only
// when they are set.
QJsonObject meetObject(const Meet& meet, const QUuid& exportedID, QJsonArray events, ExportContext& context)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), idText(exportedID));
    object.insert(QStringLiteral("name"), meet.name);
    object.insert(QStringLiteral("importedDate"), formatIsoDate(meet.createdAt));
    object.insert(QStringLiteral("sourceFolderPath"), QString());
    object.insert(QStringLiteral("sourceFiles"), QJsonArray());
    object.insert(QStringLiteral("notes"), meet.remarks);
    object.insert(QStringLiteral("facility"), meet.location);
    object.insert(QStringLiteral("startDate"), dateSlashMMDDYYYY(meet.startDate));
    object.insert(QStringLiteral("endDate"), dateSlashMMDDYYYY(meet.endDate));
    object.insert(QStringLiteral("ageUpDate"), isoDayString(meet.ageUpDate));
    object.insert(QStringLiteral("course"), qvl::courseCode(meet.course()));
    object.insert(QStringLiteral("entryDeadline"), dateSlashMMDDYYYY(meet.entryDeadline));
    object.insert(QStringLiteral("events"), events);
    // A limit below 1 means that none is set, so the key is left out here and for the two limits
    // that follow.
    if (meet.eligibility.maxCombinedEntries >= 1)
        object.insert(QStringLiteral("maxEventsPerAthlete"), meet.eligibility.maxCombinedEntries);
    if (meet.eligibility.maxIndividualEntries >= 1)
        object.insert(QStringLiteral("maxIndividualPerAthlete"), meet.eligibility.maxIndividualEntries);
    if (meet.eligibility.maxRelayEntries >= 1)
        object.insert(QStringLiteral("maxRelayPerAthlete"), meet.eligibility.maxRelayEntries);
    // A scoring format outside the known list is dropped without a note.
    if (meet.scoring && knownScoringFormats().contains(rawValue(meet.scoring->format)))
        object.insert(QStringLiteral("scoringFormat"), rawValue(meet.scoring->format));
    if (meet.laneConfig)
        if (auto value = settingsObject(*meet.laneConfig, QStringLiteral("lane setup"), meet, context))
            object.insert(QStringLiteral("laneConfig"), *value);
    if (meet.ambrelSetup)
        if (auto value = settingsObject(*meet.ambrelSetup, QStringLiteral("meet program setup"), meet, context))
            object.insert(QStringLiteral("ambrelSetup"), *value);
    if (meet.bonusRule) {
        // The rule is resolved against this meet, the database and the ID map before it is
        // written, so what goes out is the resolved rule and not the stored one.
        const BonusEntryRule rule = resolveStandardReference(*meet.bonusRule, meet, context.db, context.ids.map);
        if (auto value = settingsObject(rule, QStringLiteral("bonus entry rule"), meet, context))
            object.insert(QStringLiteral("bonusRule"), *value);
    }
    if (meet.ageSettings)
        if (auto value = settingsObject(*meet.ageSettings, QStringLiteral("age settings"), meet, context))
            object.insert(QStringLiteral("ageSettings"), *value);
    return object;
}

} // namespace
} // namespace hrn_backup_meets

// Works in five steps whose order matters: entry events, result events folded into them, the map
// of folded IDs, then entries and results, and the sort last. Entry events come first because they
// are the preferred carriers. Callers get each stored event's carrier through foldedEvents, in
// which an event that was not folded maps to itself.
std::vector<OutEvent> outEvents(const Meet& meet, const ExportContext& context, QHash<QUuid, QUuid>& foldedEvents)
{
    using namespace hrn_backup_meets;
    std::vector<OutEvent> out;
    // Holds positions in the list and not pointers, because the list grows while this is in use
    // and growing may move its elements. The positions stay right until the sort.
    QHash<QUuid, size_t> noted;
    for (const MeetEvent& event : meet.entryEvents()) {
        out.push_back(OutEvent{event, {}, {}, false});
        noted.insert(event.id, out.size() - 1);
    }
    for (const MeetEvent& event : meet.resultEvents()) {
        // The first match wins. The search also covers result events added by earlier rounds of
        // this loop, so two result events with the same race, number, letter and ages become one.
        const auto carrier = std::find_if(out.begin(), out.end(),
                                          [&](const OutEvent& o) { return foldsInto(event, o.event); });
        if (carrier != out.end()) {
            noted.insert(event.id, size_t(carrier - out.begin()));
        } else {
            out.push_back(OutEvent{event, {}, {}, false});
            noted.insert(event.id, out.size() - 1);
        }
    }
    // This has to run before the sort, which moves the events away from the positions noted here.
    // Events made later from results are not in the map, as no stored event stands behind them.
    for (auto it = noted.constBegin(); it != noted.constEnd(); ++it)
        foldedEvents.insert(it.key(), out[it.value()].event.id);

    if (const auto entries = context.index.entriesByMeet.constFind(meet.id);
        entries != context.index.entriesByMeet.constEnd()) {
        for (const MeetEntry& entry : std::as_const(*entries)) {
            // An entry that names no event, or an event that is not in this meet, is not placed
            // anywhere.
            if (!entry.eventID)
                continue;
            if (const auto slot = noted.constFind(*entry.eventID); slot != noted.constEnd())
                out[slot.value()].entries.push_back(entry);
        }
    }

    if (const auto results = context.index.resultsByMeet.constFind(meet.id);
        results != context.index.resultsByMeet.constEnd()) {
        for (const SwimResult& result : std::as_const(*results)) {
            // Only swims that were really made as such are placed; other leg types are passed
            // over, as they are in the count of unwritable results in meetItems.
            if (result.legType != LegType::actual)
                continue;
            if (context.unwritableResults.contains(result.id))
                continue;
            // A result's own event decides when it is known, even if its stroke or distance
            // differs from that event. Only a result whose event is missing from the meet goes on
            // to the search by race.
            if (result.eventID) {
                if (const auto slot = noted.constFind(*result.eventID); slot != noted.constEnd()) {
                    out[slot.value()].results.push_back(result);
                    continue;
                }
            }
            const auto fit = std::find_if(out.begin(), out.end(),
                                          [&](const OutEvent& o) { return resultFitsEvent(result, o.event); });
            // When nothing fits, the new event starts with this result, and the flag set to true
            // marks it as made here. With two final results of an unlisted race, the first makes
            // the event and the second finds it on the next turn.
            if (fit != out.end())
                fit->results.push_back(result);
            else
                out.push_back(OutEvent{madeEvent(result), {}, {result}, true});
        }
    }

    // Orders by number and then by letter, so 12 comes before 12A and 12A before 12B. Events that
    // tie keep the order in which they were added, which puts an entry event before a result event
    // of the same number.
    std::stable_sort(out.begin(), out.end(), [](const OutEvent& a, const OutEvent& b) {
        if (a.event.number != b.event.number)
            return a.event.number < b.event.number;
        return a.event.letter.toUcs4() < b.event.letter.toUcs4();
    });
    return out;
}

// Gives "First Last". Trimming removes the joining space when one of the two names is empty, and
// an athlete the index does not know gives "".
QString athleteDisplayName(const std::optional<QUuid>& athleteID, const ExportContext& context)
{
    const Athlete* athlete = context.index.athlete(athleteID);
    if (!athlete)
        return QString();
    return (athlete->firstName + QLatin1Char(' ') + athlete->lastName).trimmed();
}

namespace hrn_backup_meets {
namespace {

// The name a swimmer who is not in the backup travels under: "Last, First",
// so that the import gets back the name as its parts ("Brook de Falk,
// Conrad" and not "Falk, Conrad Brook de"); "" when the index does not know
// the athlete.
QString nameOnlyText(const std::optional<QUuid>& athleteID, const ExportContext& context)
{
    const Athlete* athlete = context.index.athlete(athleteID);
    if (!athlete)
        return QString();
    const QString last = athlete->lastName.trimmed();
    const QString first = athlete->firstName.trimmed();
    // With only one of the names, the form with a comma would leave a loose ", " at one end, so
    // the plain display name is used.
    if (last.isEmpty() || first.isEmpty())
        return athleteDisplayName(athleteID, context);
    return last + QStringLiteral(", ") + first;
}

} // namespace
} // namespace hrn_backup_meets

// The seed in seconds in the meet's course, or 0 when there is none, which entryItem then writes
// as a blank text.
double exportSeedTime(const MeetEntry& entry, const MeetEvent& event, const Meet& meet, const ExportContext& context)
{
    // Zero, negative, NaN and infinite seeds count as no seed. Testing for not greater than 0
    // catches NaN, and the last test catches infinity, so neither reaches the conversion.
    if (!entry.customTime || !(*entry.customTime > 0) || !std::isfinite(*entry.customTime))
        return 0;
    const Course target = meet.course();
    // An entry that names no course is taken to be in the meet's course and is not converted, only
    // rounded.
    const Course from = entry.customCourse.value_or(target);
    if (from == target)
        return roundedToHundredths(*entry.customTime);
    // The conversion depends on the gender, so the swimmer's own is used and the event's only when
    // the athlete is not known.
    const Gender gender = hrn_backup_meets::athleteGender(entry.athleteID, event.gender, context);
    const ConvertedTime converted = convertSwimTime(*entry.customTime, from, target, event.stroke, event.distance,
                                                    event.isRelay, gender, context.db.preferences);
    return roundedToHundredths(converted.time);
}

QJsonArray relayLegItems(const RelayLegs& athleteIDs, const std::optional<std::vector<double>>& splits,
                         const QStringList& names, Gender gender, const ExportContext& context,
                         const QUuid& entryID, const QString& round, qsizetype limit)
{
    using namespace hrn_backup_meets;
    // The longer of the two lists sets the number of legs, so a name without an athlete still gets
    // a leg. Four athletes and no names give 4 legs; six athletes with a limit of 4 also give 4.
    const qsizetype count = std::min(std::max(qsizetype(athleteIDs.size()), names.size()), limit);
    QJsonArray legs;
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QUuid> athleteID = i < qsizetype(athleteIDs.size()) ? athleteIDs[size_t(i)] : std::nullopt;
        const bool exported = athleteID && context.exportedAthletes.contains(*athleteID);
        QJsonObject leg;
        // The leg's ID is made from the entry, the round and the position, not at random. The
        // round keeps the final and prelim legs of one entry from sharing IDs.
        leg.insert(QStringLiteral("id"), idText(stableSyncUUID({QStringLiteral("relay-leg"), idText(entryID), round,
                                                                QString::number(i)})));
        leg.insert(QStringLiteral("athleteID"),
                   exported ? QJsonValue(idText(remoteAthleteID(*athleteID, context.ids.map))) : nullValue());
        QString name;
        // An athlete who is in the backup travels by ID with an empty name. For anyone else the
        // index's name is tried first and then the name given for that position, which is "" past
        // the end of the list.
        if (!exported) {
            name = athleteDisplayName(athleteID, context);
            if (name.isEmpty())
                name = names.value(i);
        }
        leg.insert(QStringLiteral("manualAthleteName"), name);
        leg.insert(QStringLiteral("gender"), genderText(athleteGender(athleteID, gender, context)));
        // A list of splits shorter than the legs is allowed: the missing ones count as 0 and are
        // written blank.
        const double split = splits && i < qsizetype(splits->size()) ? (*splits)[size_t(i)] : 0;
        leg.insert(QStringLiteral("split"), timeTextOrBlank(split));
        legs.append(leg);
    }
    return legs;
}

// Writes what the entry itself knows. Results come later, through applyResults on the returned
// object, and may replace values set here, such as heat and lane, so this has to be called first.
QJsonObject entryItem(const MeetEntry& entry, const OutEvent& outEvent, const Meet& meet, const ExportContext& context)
{
    using namespace hrn_backup_meets;
    const MeetEvent& event = outEvent.event;
    const QUuid exportedID = remoteEntryID(entry.id, context.ids.map);
    QJsonObject object;
    object.insert(QStringLiteral("id"), idText(exportedID));
    object.insert(QStringLiteral("teamID"),
                  entry.teamID ? QJsonValue(idText(remoteTeamID(*entry.teamID, context.ids.map))) : nullValue());
    object.insert(QStringLiteral("seedTime"), timeTextOrBlank(exportSeedTime(entry, event, meet, context)));
    object.insert(QStringLiteral("isExhibition"), entry.isExhibition);
    object.insert(QStringLiteral("isBonus"), entry.isBonus);
    object.insert(QStringLiteral("notes"), entry.notes);
    const bool exported = entry.athleteID && context.exportedAthletes.contains(*entry.athleteID);
    object.insert(QStringLiteral("athleteID"),
                  exported ? QJsonValue(idText(remoteAthleteID(*entry.athleteID, context.ids.map))) : nullValue());
    QString manualName;
    // The ID is written only for an athlete who is in the backup, as it would otherwise point at
    // nothing. Others go by the indexed name, or by the name typed into the entry when the index
    // has none.
    if (!exported) {
        manualName = hrn_backup_meets::nameOnlyText(entry.athleteID, context);
        if (manualName.isEmpty())
            manualName = entry.manualAthleteName.value_or(QString());
    }
    object.insert(QStringLiteral("manualAthleteName"), manualName);
    const Gender gender = athleteGender(entry.athleteID, event.gender, context);
    object.insert(QStringLiteral("gender"), genderText(gender));
    // Heat and lane count from 1, so 0 means not seeded and writes no key. The prelim pair below
    // follows the same rule.
    if (entry.heat >= 1)
        object.insert(QStringLiteral("heat"), entry.heat);
    if (entry.lane >= 1)
        object.insert(QStringLiteral("lane"), entry.lane);
    if (entry.prelimHeat && *entry.prelimHeat >= 1)
        object.insert(QStringLiteral("prelimHeat"), *entry.prelimHeat);
    if (entry.prelimLane && *entry.prelimLane >= 1)
        object.insert(QStringLiteral("prelimLane"), *entry.prelimLane);
    if (entry.diveList && !entry.diveList->isEmpty())
        object.insert(QStringLiteral("diveList"), QJsonArray::fromStringList(*entry.diveList));
    if (entry.isRelay) {
        object.insert(QStringLiteral("relayDesignation"), relayLetterText(entry.relayLetter));
        QStringList names;
        // At least four positions are asked for, so a relay entry without any swimmers still gets
        // four legs. applyResults relies on this: it fills in legs only where the list is empty.
        const qsizetype nameCount = std::max(qsizetype(entry.relayLegs.size()), qsizetype(4));
        for (qsizetype i = 0; i < nameCount; ++i)
            names.append(legName(entry, i));
        object.insert(QStringLiteral("relayLegs"), relayLegItems(entry.relayLegs, entry.relayLegSplits, names,
                                                                 event.gender, context, exportedID,
                                                                 QStringLiteral("final"), 8));
        // The prelim legs go without splits and names, so a swimmer who is not in the backup is
        // named from the index alone.
        if (entry.prelimRelayLegs && !entry.prelimRelayLegs->empty())
            object.insert(QStringLiteral("prelimRelayLegs"),
                          relayLegItems(*entry.prelimRelayLegs, std::nullopt, {}, event.gender, context, exportedID,
                                        QStringLiteral("prelim"), 8));
    }
    return object;
}

// Pairs by entrant only; meetItems calls it with results and entries that already stand under the
// same event.
bool resultMatchesEntry(const SwimResult& result, const MeetEntry& entry)
{
    if (entry.isRelay)
        return result.isRelay && result.teamID == entry.teamID && result.relayLetter == entry.relayLetter;
    // The athlete has to be present, because two empty IDs would compare as equal and give a
    // nameless result to any nameless entry.
    return !result.isRelay && result.athleteID && result.athleteID == entry.athleteID;
}

QString resultTimeText(const SwimResult& result)
{
    // Diving has no time, so its points total travels in the time field. A total of 0 is blank, as
    // a time of 0 is.
    if (result.isDiving())
        return result.divePointsTotal > 0 ? wireTimeText(result.divePointsTotal, true) : QString();
    return hrn_backup_meets::timeTextOrBlank(result.time);
}

// Writes one swim into the object under either the final or the prelim keys. Since insert replaces
// a key that is there, a result's heat or lane goes over the entry's, while a result without one
// leaves the entry's seeding in place.
void applyResultFields(const SwimResult& result, bool prelim, QJsonObject& object)
{
    const auto key = [prelim](const char* finalKey, const char* prelimKey) {
        return QString::fromLatin1(prelim ? prelimKey : finalKey);
    };
    object.insert(key("finalTime", "prelimTime"), resultTimeText(result));
    object.insert(key("timeCode", "prelimTimeCode"), wireStatusLetter(result.status));
    if (result.heat >= 1)
        object.insert(key("heat", "prelimHeat"), result.heat);
    if (result.lane >= 1)
        object.insert(key("lane", "prelimLane"), result.lane);
    if (result.place >= 1)
        object.insert(key("overallPlace", "prelimOverallPlace"), result.place);
    if (result.placeInHeat && *result.placeInHeat >= 1)
        object.insert(key("placeInHeat", "prelimPlaceInHeat"), *result.placeInHeat);
    QJsonArray splits;
    for (double split : result.splits)
        splits.append(split);
    object.insert(key("splits", "prelimSplits"), splits);
    // A final states its points even when they are 0; a prelim states them only when it scored.
    if (!prelim || result.points > 0)
        object.insert(key("pointsScored", "prelimPointsScored"), result.points);
    if (result.diveSheet && !result.diveSheet->empty()) {
        try {
            QJsonArray scores;
            for (const DiveScore& score : *result.diveSheet)
                scores.append(score.toJson());
            // The key is inserted only after every dive has been turned to JSON, so a failure part
            // of the way leaves no shortened list behind.
            object.insert(key("diveScores", "prelimDiveScores"), scores);
        } catch (const Error&) {
            // Results that cannot be written never reach here; a dive sheet
            // that still fails leaves only its own key out.
        }
    }
    // Reaction time and stroke rates have no prelim keys, so they are written only when the swim
    // goes under the final ones.
    if (!prelim && result.reactionTime != 0)
        object.insert(QStringLiteral("reactionTime"), result.reactionTime);
    if (!prelim && !result.strokeRates.empty()) {
        QJsonArray rates;
        for (double rate : result.strokeRates)
            rates.append(rate);
        object.insert(QStringLiteral("strokeRates"), rates);
    }
}

// Adds an entrant's swims to an entry object that already has its ID and its own fields. At most
// two swims are written, one as the final and one as the prelim; an empty list changes nothing.
void applyResults(const std::vector<SwimResult>& results, QJsonObject& object, const OutEvent& outEvent,
                  const ExportContext& context)
{
    using namespace hrn_backup_meets;
    if (results.empty())
        return;
    // If a round has several results, the first in the list is the one used.
    const auto firstOfRound = [&results](Round round) -> const SwimResult* {
        for (const SwimResult& result : results)
            if (result.round == round)
                return &result;
        return nullptr;
    };
    const SwimResult* prelim = firstOfRound(Round::prelim);
    const SwimResult* finalResult = firstOfRound(Round::final);
    // A time trial takes the place of the final only when there is no final.
    if (!finalResult)
        finalResult = firstOfRound(Round::timeTrial);
    // With a final of 58.21 and a prelim of 59.03, finalTime comes from the first, prelimTime from
    // the second, and resultType is "F". With the prelim alone, 59.03 goes under finalTime and
    // resultType "P" is what tells that it was a prelim.
    if (finalResult) {
        applyResultFields(*finalResult, false, object);
        object.insert(QStringLiteral("resultType"), QStringLiteral("F"));
        if (prelim)
            applyResultFields(*prelim, true, object);
    } else if (prelim) {
        applyResultFields(*prelim, false, object);
        object.insert(QStringLiteral("resultType"), QStringLiteral("P"));
    }
    // The swim that supplies the shared fields: the final or trial, then the prelim, and the first
    // result when the swims are all of other rounds.
    const SwimResult& base = finalResult ? *finalResult : prelim ? *prelim : results.front();
    // These flags are only ever raised here: a result that is not exhibition or bonus does not
    // clear a flag set by the entry.
    if (base.isExhibition)
        object.insert(QStringLiteral("isExhibition"), true);
    if (base.isBonus.value_or(false))
        object.insert(QStringLiteral("isBonus"), true);
    // The entry's own seed goes first; the result's seed only fills a blank.
    if (isBlankText(QStringLiteral("seedTime"), object) && base.seedTime && *base.seedTime > 0)
        object.insert(QStringLiteral("seedTime"), timeTextOrBlank(*base.seedTime));
    // A relay entry from entryItem has at least four legs by now, so this mostly serves relays
    // known only by their results, whose swimmers come from the result itself.
    if (outEvent.event.isRelay && object.value(QStringLiteral("relayLegs")).toArray().isEmpty()) {
        // The legs' IDs are made from the ID already in the object, so the caller must insert "id"
        // before calling this.
        const QUuid legsEntryID = objectID(object, base.id);
        object.insert(QStringLiteral("relayDesignation"), relayLetterText(base.relayLetter));
        object.insert(QStringLiteral("relayLegs"),
                      relayLegItems(base.relayLegs, base.relayLegSplits, base.relayLegNames, outEvent.event.gender,
                                    context, legsEntryID, QStringLiteral("final"), 4));
        if (finalResult && prelim) {
            // Cuts the prelim legs to four or fills them up with empty ones, so that four legs
            // come out whatever the result holds. Two known swimmers give two legs with their data
            // and two without an athlete.
            RelayLegs legs(prelim->relayLegs.begin(),
                           prelim->relayLegs.begin() + std::min<size_t>(prelim->relayLegs.size(), 4));
            legs.resize(4);
            object.insert(QStringLiteral("prelimRelayLegs"),
                          relayLegItems(legs, prelim->relayLegSplits, prelim->relayLegNames, outEvent.event.gender,
                                        context, legsEntryID, QStringLiteral("prelim"), 4));
        }
    }
}

// Makes an entry for swims that no stored entry claimed. The results are expected to be of one
// entrant, as grouped by entrantKey, so the first can speak for all of them on team, athlete and
// gender.
QJsonObject resultOnlyEntryItem(const std::vector<SwimResult>& results, const QUuid& entryID,
                                const OutEvent& outEvent, const ExportContext& context)
{
    using namespace hrn_backup_meets;
    QJsonObject object;
    if (results.empty())
        return object;
    const SwimResult& first = results.front();
    object.insert(QStringLiteral("id"), idText(entryID));
    object.insert(QStringLiteral("teamID"),
                  first.teamID ? QJsonValue(idText(remoteTeamID(*first.teamID, context.ids.map))) : nullValue());
    // Starts out blank so that applyResults can fill it from the result's seed.
    object.insert(QStringLiteral("seedTime"), QString());
    object.insert(QStringLiteral("isExhibition"), first.isExhibition);
    object.insert(QStringLiteral("isBonus"), first.isBonus.value_or(false));
    object.insert(QStringLiteral("notes"), QString());
    if (first.isRelay) {
        object.insert(QStringLiteral("athleteID"), nullValue());
        object.insert(QStringLiteral("manualAthleteName"), QString());
        object.insert(QStringLiteral("gender"), genderText(outEvent.event.gender));
    } else {
        const bool exported = first.athleteID && context.exportedAthletes.contains(*first.athleteID);
        object.insert(QStringLiteral("athleteID"), exported
                                                      ? QJsonValue(idText(remoteAthleteID(*first.athleteID,
                                                                                          context.ids.map)))
                                                      : nullValue());
        QString name;
        if (!exported) {
            name = hrn_backup_meets::nameOnlyText(first.athleteID, context);
            // For an individual swim the first of the leg names, if there is one, serves as the
            // swimmer's name when the index knows none.
            if (name.isEmpty())
                name = first.relayLegNames.value(0);
        }
        object.insert(QStringLiteral("manualAthleteName"), name);
        object.insert(QStringLiteral("gender"), genderText(athleteGender(first.athleteID, first.gender, context)));
    }
    // Comes last because it reads the ID, the seed and the legs from the object built above.
    applyResults(results, object, outEvent, context);
    return object;
}

// Returns one item per exported meet and fills the links as it goes. It also adds a note to the
// context wherever the backup's form loses something a user may look for after an import, such as
// letters, boards and entries that were swum.
QJsonArray meetItems(ExportContext& context, ExportLinks& links)
{
    using namespace hrn_backup_meets;
    const SyncIDMap& map = context.ids.map;
    // The map's result-event slots by the local event they hold, made once:
    // asking the map for each event walks every slot. The first slot of a
    // local event (in key order) that is a UUID wins, as the map's own
    // lookup decides.
    QHash<QString, QUuid> resultEventSlots;
    for (const auto& [key, value] : map.resultEvents)
        if (!resultEventSlots.contains(value))
            if (const std::optional<QUuid> slot = parseUuidText(key))
                resultEventSlots.insert(value, *slot);
    QJsonArray items;
    for (const Meet& meet : context.db.meets) {
        const QString meetText = idText(meet.id);
        // Meets the map lists as containers are not exported. A meet that merely has one of the
        // holder names is left out too, unless the map knows it as a cloud meet.
        if (map.containerMeets.contains(meetText))
            continue;
        if (holderMeetNames().contains(meet.name) && !map.cloudMeets.contains(meetText))
            continue;
        links.exportedMeetIDs.insert(meet.id);
        const QUuid exportedMeet = remoteMeetID(meet.id, map);

        // Results a file would have held but that cannot be written are
        // named once, here where they would have gone.
        if (const auto results = context.index.resultsByMeet.constFind(meet.id);
            results != context.index.resultsByMeet.constEnd())
            for (const SwimResult& result : std::as_const(*results))
                if (result.legType == LegType::actual)
                    context.skipUnwritable(result.id);

        // Filled by outEvents with local IDs only; the exported ones are put in further down, once
        // exportedEvent is complete.
        QHash<QUuid, QUuid> folded;
        const std::vector<OutEvent> events = outEvents(meet, context, folded);
        // The phone app's events have a number and no letter: its copy of a
        // meet whose events carry letters holds them without, which is said.
        QStringList lettered;
        for (const OutEvent& outEvent : events)
            if (!outEvent.event.letter.isEmpty())
                lettered.append(QString::number(outEvent.event.number) + outEvent.event.letter);
        if (!lettered.isEmpty())
            context.leftOut.append(
                QStringLiteral("Event letters of meet %1 (%2): the phone app keeps only the event numbers; only this "
                               "program reads back the letter the backup gives each event.")
                    .arg(meet.name, lettered.join(QStringLiteral(", "))));
        // Nor a diving board.
        QStringList boarded;
        for (const OutEvent& outEvent : events)
            if (outEvent.event.isDiving() && outEvent.event.diveBoard)
                boarded.append(QString::number(outEvent.event.number) + outEvent.event.letter);
        if (!boarded.isEmpty())
            context.leftOut.append(QStringLiteral("Diving boards of meet %1 (%2): the phone app's events have no "
                                                  "board; only this program reads back the board the backup "
                                                  "gives each event and each dive.")
                                       .arg(meet.name, boarded.join(QStringLiteral(", "))));
        QHash<QUuid, QUuid> exportedEvent; // carrier's local ID -> exported ID
        // Entry events and result events have separate parts in the ID map, so the kind decides
        // where to look. A result event without a slot, which includes one made from a result,
        // keeps its local ID.
        for (const OutEvent& outEvent : events) {
            QUuid id = outEvent.event.id;
            if (outEvent.event.kind == EventKind::result)
                id = resultEventSlots.value(idText(outEvent.event.id), outEvent.event.id);
            else
                id = map.events.remoteID(outEvent.event.id);
            exportedEvent.insert(outEvent.event.id, id);
        }
        // Goes through the carrier: if result event 112 was folded into entry event 12, both lead
        // to the exported ID of 12.
        for (auto it = folded.constBegin(); it != folded.constEnd(); ++it)
            links.foldedEventIDs.insert(it.key(), exportedEvent.value(it.value()));

        // The phone app keeps one event per race and a swum entry as its
        // swims: an entry that has a result comes back as the swims alone, and
        // an entry event comes back only from an entry without a result.
        // Both are named where that loses one.
        QStringList swumEntries;
        QStringList foldedEntryEvents;
        // A phone entry's seed is in the meet's course: one entered in
        // another course travels converted.
        QStringList convertedSeeds;
        for (const OutEvent& outEvent : events)
            for (const MeetEntry& entry : outEvent.entries)
                if (entry.customTime && *entry.customTime > 0 && entry.customCourse
                    && *entry.customCourse != meet.course())
                    convertedSeeds.append((entry.isRelay ? QStringLiteral("relay ")
                                                               + context.index.teamCode(entry.teamID)
                                                               + relayLetterText(entry.relayLetter)
                                                         : athleteDisplayName(entry.athleteID, context))
                                          + QStringLiteral(" #") + QString::number(outEvent.event.number)
                                          + outEvent.event.letter);
        if (!convertedSeeds.isEmpty())
            context.leftOut.append(QStringLiteral("Seed times of meet %1 entered in another course (%2): the backup "
                                                  "holds each converted to the meet's course.")
                                       .arg(meet.name, hrn_backup_meets::namesWithCount(convertedSeeds)));
        QJsonArray eventArray;
        for (const OutEvent& outEvent : events) {
            const QUuid eventID = exportedEvent.value(outEvent.event.id);
            const QString eventName = QStringLiteral("#") + QString::number(outEvent.event.number)
                                    + outEvent.event.letter;
            bool anEntryComesBack = false;
            // This covers all results of the event, including those that get no entry below, so
            // that they can still be tied to their event.
            for (const SwimResult& result : outEvent.results)
                links.resultEventIDs.insert(result.id, eventID);

            // Holds the results not yet claimed. Each entry takes its own out, so a result goes to
            // one entry at most and the first matching entry wins. What is left after the last
            // entry becomes entries made from results.
            std::vector<SwimResult> pool = outEvent.results;
            QJsonArray entryArray;
            for (const MeetEntry& entry : outEvent.entries) {
                QJsonObject object = entryItem(entry, outEvent, meet, context);
                std::vector<SwimResult> matched;
                std::vector<SwimResult> rest;
                for (SwimResult& result : pool)
                    (resultMatchesEntry(result, entry) ? matched : rest).push_back(std::move(result));
                pool = std::move(rest);
                applyResults(matched, object, outEvent, context);
                const QUuid entryID = remoteEntryID(entry.id, map);
                for (const SwimResult& result : matched)
                    links.resultEntryIDs.insert(result.id, entryID);
                // Read from the written object and not from the matched list, since matched swims
                // of a round that is not written leave the entry without a result.
                const bool noResult = isBlankText(QStringLiteral("finalTime"), object)
                                   && isBlankText(QStringLiteral("timeCode"), object)
                                   && isBlankText(QStringLiteral("prelimTime"), object)
                                   && isBlankText(QStringLiteral("prelimTimeCode"), object);
                // A scratched entry without a result is written as a final with the scratch code,
                // since the code is how the scratch travels. noResult was settled before this, so
                // the entry is then counted among those that come back as swims.
                if (noResult && entry.isScratched.value_or(false)) {
                    object.insert(QStringLiteral("finalTime"), QString());
                    object.insert(QStringLiteral("timeCode"), wireStatusLetter(ResultStatus::scratch));
                    object.insert(QStringLiteral("resultType"), QStringLiteral("F"));
                }
                if (noResult && !entry.isScratched.value_or(false)) {
                    anEntryComesBack = true;
                } else {
                    const QString entrant = entry.isRelay
                        ? QStringLiteral("relay ") + context.index.teamCode(entry.teamID) + relayLetterText(entry.relayLetter)
                        : athleteDisplayName(entry.athleteID, context);
                    swumEntries.append(entrant + QLatin1Char(' ') + eventName);
                }
                entryArray.append(object);
            }
            // An event counts as swum when results are left over or when a written entry has a
            // time or a code, which includes the scratch code just added.
            const bool swum = !pool.empty() || std::any_of(entryArray.begin(), entryArray.end(), [](const QJsonValue& v) {
                const QJsonObject object = v.toObject();
                return !isBlankText(QStringLiteral("finalTime"), object) || !isBlankText(QStringLiteral("timeCode"), object)
                    || !isBlankText(QStringLiteral("prelimTime"), object)
                    || !isBlankText(QStringLiteral("prelimTimeCode"), object);
            });
            // One entry without a result is enough to bring the entry event back. With two entries
            // both swum, the event is named in the note; with one of them not swum, it is not.
            if (outEvent.event.kind == EventKind::entry && swum && !anEntryComesBack)
                foldedEntryEvents.append(eventName);

            // Keeps the order in which entrants first appear, because the map alone would give
            // them sorted by key.
            std::vector<QString> keys;
            std::map<QString, std::vector<SwimResult>> groups;
            for (SwimResult& result : pool) {
                const QString key = entrantKey(result, context);
                auto& group = groups[key];
                if (group.empty())
                    keys.push_back(key);
                group.push_back(std::move(result));
            }
            for (const QString& key : keys) {
                const std::vector<SwimResult>& group = groups[key];
                // An entry of the meets file holds a prelim and a final (or
                // a trial): swims of other rounds alone (a swim-off) would
                // make an entry without a result, which reads back as an
                // entry nobody made. They travel in the swims file.
                if (std::none_of(group.begin(), group.end(), [](const SwimResult& r) {
                        return r.round == Round::prelim || r.round == Round::final || r.round == Round::timeTrial;
                    }))
                    continue;
                // The ID is made from the exported meet, the event and the entrant's key, so
                // entrants of one event get different IDs without any entry stored for them.
                const QUuid entryID =
                    stableSyncUUID({QStringLiteral("result-entry"), idText(exportedMeet), idText(eventID), key});
                for (const SwimResult& result : group)
                    links.resultEntryIDs.insert(result.id, entryID);
                entryArray.append(resultOnlyEntryItem(group, entryID, outEvent, context));
            }
            // Added even when it has no entries, so that an event nobody entered is still in the
            // backup.
            eventArray.append(eventObject(outEvent.event, eventID, meet, entryArray));
        }
        if (!swumEntries.isEmpty())
            context.leftOut.append(QStringLiteral("Swum entries of meet %1 (%2): the backup holds an entry that has "
                                                  "a result as its swims, so they come back as swims only.")
                                       .arg(meet.name, hrn_backup_meets::namesWithCount(swumEntries)));
        if (!foldedEntryEvents.isEmpty())
            context.leftOut.append(QStringLiteral("Entry events of meet %1 (%2): the backup keeps one event per race, "
                                                  "so they come back as the races' result events.")
                                       .arg(meet.name, hrn_backup_meets::namesWithCount(foldedEntryEvents)));
        items.append(meetObject(meet, exportedMeet, eventArray, context));
    }
    return items;
}

} // namespace qvl::HRNInterop
