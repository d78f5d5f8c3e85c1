/*
 * Joins a meet's entries with their events, athletes, teams and seed times into records that the
 * exports can print, and puts such records in order. Gathering groups the entries by event once,
 * then walks the meet's entry events, filters, looks up people and teams in the index, and sorts
 * each event's records before appending them. The sorts take a list by value and hand it back
 * reordered. The two that compare names work on a list of positions with keys prepared beforehand,
 * and take those names from the athlete or, without one, from the typed name.
 */
#include "reports/entries_export/entry_export_record.h"

#include "analysis/entry_time.h"
#include "analysis/relay_seed.h"
#include "model/text_fields.h"
#include "reports/entries_export/entries_csv_template.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <map>
#include <tuple>

namespace qvl {

namespace {

// Names that differ only in case compare as equal here, so the stable sorts leave them in the
// order they came.
QCollator caseInsensitiveCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Seed times of relays remembered within one gathering: everything the rule
// reads of an entry without its own time is in the key.
struct RelaySeedKey {
    QString team;
    int stroke;
    qint64 distance;
    int gender;
    QString letter;

    bool operator<(const RelaySeedKey& other) const
    {
        return std::tie(team, stroke, distance, gender, letter)
               < std::tie(other.team, other.stroke, other.distance, other.gender, other.letter);
    }
};

} // namespace

std::pair<QString, QString> EntryExportRecord::firstAndLast() const
{
    if (athlete)
        return {athlete->firstName, athlete->lastName};
    return splitManualName(entry.manualAthleteName.value_or(QString()));
}

std::vector<EntryExportRecord> EntryExportRecord::records(const Meet& meet, const std::optional<QUuid>& teamID,
                                                          bool includeRelays, bool includeDiving,
                                                          const TeamDatabase& db, const DatabaseIndex& index)
{
    std::vector<EntryExportRecord> result;
    // The meet's entries by event, in stored order, gathered once.
    QHash<QUuid, std::vector<const MeetEntry*>> entriesByEvent;
    const auto found = index.entriesByMeet.constFind(meet.id);
    // A meet the index does not hold has no entries, and the result is empty.
    if (found != index.entriesByMeet.constEnd()) {
        for (const MeetEntry& entry : *found) {
            // An entry without an event has no place in the list and is dropped. The pointers
            // refer to the entries inside the index, which is not changed while gathering.
            if (entry.eventID)
                entriesByEvent[*entry.eventID].push_back(&entry);
        }
    }
    const Course meetCourse = meet.course();
    std::map<RelaySeedKey, double> relaySeeds;

    for (const MeetEvent& event : meet.entryEvents()) {
        if (event.isRelay && !includeRelays)
            continue;
        if (event.stroke == Stroke::diving && !includeDiving)
            continue;
        // Entries are reached only through the meet's entry events, so one whose event is not
        // among them does not go out.
        const auto entries = entriesByEvent.constFind(event.id);
        if (entries == entriesByEvent.constEnd())
            continue;
        std::vector<EntryExportRecord> eventRecords;
        for (const MeetEntry* entryPointer : *entries) {
            const MeetEntry& entry = *entryPointer;
            if (entry.isRelayOnly || entry.isScratched.value_or(false))
                continue;
            const Athlete* athlete = index.athlete(entry.athleteID);
            std::optional<QUuid> recordTeamID = entry.teamID;
            if (!recordTeamID && athlete)
                recordTeamID = athlete->teamID;
            // Compares optionals: a record for which no team was found never equals a wanted team,
            // so it goes out only when no team is asked for.
            if (teamID && recordTeamID != teamID)
                continue;

            EntryExportRecord record;
            record.event = event;
            record.entry = entry;
            if (athlete)
                record.athlete = *athlete;
            // Stops at the shorter of the two lists: with two legs stored, places three and four
            // stay empty; a fifth leg is ignored. A leg that is not found leaves its own place
            // empty and does not move the later ones up.
            for (size_t i = 0; i < record.legs.size() && i < entry.relayLegs.size(); ++i) {
                if (const Athlete* leg = index.athlete(entry.relayLegs[i]))
                    record.legs[i] = *leg;
            }
            if (event.isRelay) {
                // A time typed for this entry bypasses the remembered seeds, because the key does
                // not hold it. Remembered, one relay's typed 110.5 would be given to the next
                // relay with the same key.
                if (entry.customTime && *entry.customTime > 0) {
                    record.seedTime = relaySeedTime(entry, event, meet, db, index);
                } else {
                    const RelaySeedKey key{entry.teamID ? entry.teamID->toString() : QString(), int(event.stroke),
                                           event.distance, int(event.gender), entry.relayLetter};
                    auto seed = relaySeeds.find(key);
                    // The seed is worked out for the first entry with this key and reused for
                    // later ones.
                    if (seed == relaySeeds.end())
                        seed = relaySeeds.emplace(key, relaySeedTime(entry, event, meet, db, index)).first;
                    record.seedTime = seed->second;
                }
                record.seedCourse = meetCourse;
            } else if (athlete) {
                const EntryTime time = entryTime(*athlete, event, meet, &entry, db, index);
                record.seedTime = time.time;
                record.seedCourse = time.course;
            } else {
                // Without an athlete there are no results to look up, so only what was typed in
                // the entry counts: no time gives 0, no course gives the meet's.
                record.seedTime = entry.customTime.value_or(0);
                record.seedCourse = entry.customCourse.value_or(meetCourse);
            }
            if (const Team* team = index.team(recordTeamID))
                record.team = *team;
            eventRecords.push_back(std::move(record));
        }
        // Sorted one event at a time, so that the order of the events themselves stays that of the
        // meet.
        eventRecords = sortedWithinEvent(std::move(eventRecords));
        std::move(eventRecords.begin(), eventRecords.end(), std::back_inserter(result));
    }
    return result;
}

std::vector<EntryExportRecord> EntryExportRecord::sortedWithinEvent(std::vector<EntryExportRecord> records)
{
    const QCollator collator = caseInsensitiveCollator();
    // Keys made once; the comparator only looks them up.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const auto [first, last] = records[i].firstAndLast();
        // The key holds the original position only for reference; the comparator finds keys by
        // position, so they must be made in the order of the records.
        keys.emplace_back(last + QLatin1Char(' ') + first, i);
    }
    // Positions are sorted instead of records. Moving records about during the sort would part
    // them from their keys.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Looks at one of the two records only, so the list must hold records of a single event,
        // or at least not mix relays with individual entries.
        if (records[a].event.isRelay)
            return codePointLess(records[a].entry.relayLetter, records[b].entry.relayLetter);
        return collator.compare(keys[a].first, keys[b].first) < 0;
    });
    std::vector<EntryExportRecord> sorted;
    sorted.reserve(records.size());
    // Each position occurs once, so no record is read after it was moved away.
    for (size_t i : order)
        sorted.push_back(std::move(records[i]));
    return sorted;
}

std::vector<EntryExportRecord> EntryExportRecord::sortedByName(std::vector<EntryExportRecord> records)
{
    const QCollator collator = caseInsensitiveCollator();
    std::vector<QString> keys;
    keys.reserve(records.size());
    for (const auto& record : records) {
        const auto [first, last] = record.firstAndLast();
        // No space between the names, unlike the key within an event: "Li" and "Na" give "LiNa"
        // here and "Li Na" there.
        keys.push_back(last + first);
    }
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collator.compare(keys[a], keys[b]) < 0; });
    std::vector<EntryExportRecord> sorted;
    sorted.reserve(records.size());
    for (size_t i : order)
        sorted.push_back(std::move(records[i]));
    return sorted;
}

std::vector<EntryExportRecord> EntryExportRecord::sortedByEvent(std::vector<EntryExportRecord> records)
{
    // No prepared keys depend on positions here, so the records are sorted directly. Event 5
    // without a letter comes before 5A, and 5A before 5B.
    std::stable_sort(records.begin(), records.end(), [](const EntryExportRecord& a, const EntryExportRecord& b) {
        if (a.event.number != b.event.number)
            return a.event.number < b.event.number;
        return codePointLess(a.event.letter, b.event.letter);
    });
    return records;
}

std::pair<QString, QString> splitManualName(const QString& name)
{
    // Runs of spaces count as one separator, while a tab inside the name separates nothing. An
    // empty name gives two empty parts.
    const QStringList pieces = trimmedSpacesAndTabs(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    if (pieces.size() == 1)
        return {pieces.front(), QString()};
    // "Anna Maria Lee" gives "Anna Maria" and "Lee".
    return {pieces.mid(0, pieces.size() - 1).join(QLatin1Char(' ')), pieces.back()};
}

QString exportRegistrationID(const Athlete& athlete)
{
    const QString federation = trimmedSpacesAndTabs(athlete.federationID.value_or(QString()));
    return federation.isEmpty() ? athlete.registrationID : federation;
}

} // namespace qvl
