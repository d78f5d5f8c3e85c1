#include "io/database_merge.h"

#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_options.h"
#include "io/swim_import.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "store/database_store.h"
#include "store/document/document_files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <new>
#include <utility>

namespace qvl {

namespace {

using IDMap = QHash<QUuid, QUuid>;

std::optional<QUuid> translated(const IDMap& map, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    const auto it = map.constFind(*id);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

// Where the map has no entry the ID stays as it came.
QUuid translatedOrKept(const IDMap& map, const QUuid& id)
{
    return map.value(id, id);
}

void translateLegs(RelayLegs& legs, const IDMap& athletes)
{
    for (std::optional<QUuid>& leg : legs)
        leg = translated(athletes, leg);
}

// What makes two events of one meet the same race for the merge.
QString eventRaceKey(const MeetEvent& event)
{
    return rawValue(event.kind) + QLatin1Char('|') + QString::number(event.number) + QLatin1Char('|') + event.letter
        + QLatin1Char('|') + rawValue(event.gender) + QLatin1Char('|') + rawValue(event.stroke) + QLatin1Char('|')
        + QString::number(event.distance) + QLatin1Char('|') + (event.isRelay ? u'R' : u'I');
}

QString optionalIDText(const std::optional<QUuid>& id)
{
    return id ? uuidText(*id) : QString();
}

// Equal keys exactly when `isSameEntry` holds.
QString sameEntryKey(const MeetEntry& entry)
{
    QString key = uuidText(entry.meetID) + QLatin1Char('|') + optionalIDText(entry.eventID) + QLatin1Char('|')
        + (entry.isRelay ? u'R' : u'I') + (entry.isRelayOnly ? u'O' : u'-') + QLatin1Char('|');
    if (entry.isRelay)
        key += optionalIDText(entry.teamID) + QLatin1Char('|') + entry.relayLetter;
    else
        key += optionalIDText(entry.athleteID);
    return key;
}

// The day a moment falls on in the shared calendar, with the meet's name as
// compared (ignoring case).
QString meetDayKey(const Meet& meet)
{
    return meet.name.toCaseFolded() + QLatin1Char('|') + sharedGregorianCalendar().day(meet.startDate).toString(Qt::ISODate);
}

// The events of one meet of the open database, as the merge looks them up.
struct TargetEvents {
    QSet<QUuid> ids;
    QHash<QString, QUuid> firstByRace;
};

TargetEvents targetEventsOf(const Meet& meet)
{
    TargetEvents events;
    events.ids.reserve(qsizetype(meet.events.size()));
    for (const MeetEvent& event : meet.events) {
        events.ids.insert(event.id);
        events.firstByRace.insert(eventRaceKey(event), event.id); // replaced below to keep the first
    }
    events.firstByRace.clear();
    for (const MeetEvent& event : meet.events) {
        const QString key = eventRaceKey(event);
        if (!events.firstByRace.contains(key))
            events.firstByRace.insert(key, event.id);
    }
    return events;
}

// A standard-set reference of a bonus rule: "<set UUID>#<designator>".
void translateCutStandard(std::optional<QString>& cut, const IDMap& standards)
{
    if (!cut)
        return;
    const qsizetype hash = cut->indexOf(u'#');
    const QString idPart = hash < 0 ? *cut : cut->left(hash);
    const std::optional<QUuid> id = parseUuidText(idPart);
    if (!id)
        return;
    const auto it = standards.constFind(*id);
    if (it == standards.constEnd() || *it == *id)
        return;
    *cut = uuidText(*it) + (hash < 0 ? QString() : cut->mid(hash));
}

// References inside a meet appended whole: pre-entries name athletes,
// scoring names teams. IDs the maps lack stay as they came.
void translateAppendedMeet(Meet& meet, const IDMap& athletes, const IDMap& teams)
{
    for (QUuid& id : meet.preEnteredAthleteIDs)
        id = translatedOrKept(athletes, id);
    std::map<QString, std::vector<qint64>> sessions;
    for (const auto& [key, numbers] : meet.preEnteredSessions) {
        QString newKey = key;
        if (const std::optional<QUuid> id = parseUuidText(key)) {
            if (const auto it = athletes.constFind(*id); it != athletes.constEnd())
                newKey = uuidText(*it);
        }
        // Two incoming athletes that stand for one athlete here keep all
        // their sessions, in order.
        const auto [it, fresh] = sessions.try_emplace(newKey, numbers);
        if (fresh)
            continue;
        std::vector<qint64>& joined = it->second;
        for (qint64 number : numbers) {
            if (std::find(joined.begin(), joined.end(), number) == joined.end())
                joined.push_back(number);
        }
        std::stable_sort(joined.begin(), joined.end());
    }
    meet.preEnteredSessions = std::move(sessions);
    if (meet.scoring) {
        for (QUuid& id : meet.scoring->teamIDs)
            id = translatedOrKept(teams, id);
    }
}

qint64 droppedRecordCount(const TeamDatabase& database)
{
    qint64 total = 0;
    for (const auto& [key, count] : database.droppedOnDecode)
        total += count;
    return total;
}

} // namespace

bool isSameEntry(const MeetEntry& a, const MeetEntry& b)
{
    if (a.meetID != b.meetID || a.eventID != b.eventID || a.isRelay != b.isRelay || a.isRelayOnly != b.isRelayOnly)
        return false;
    if (a.isRelay)
        return a.teamID == b.teamID && a.relayLetter == b.relayLetter;
    return a.athleteID == b.athleteID;
}

ImportReport mergeDatabase(const TeamDatabase& other, TeamDatabase& into, const QString& fileName)
{
    ImportReport report;
    report.kind = QStringLiteral("Merge");
    report.fileName = fileName;

    ImportOptions options;
    options.matchOnRegistrationID = true;
    options.birthYearOnly = false;
    AthleteMatchIndex matchIndex = buildAthleteMatchIndex(into);

    IDMap teamMap, athleteMap, meetMap, eventMap, standardMap;

    // ----- teams -----
    QSet<QUuid> teamIDs;
    for (const Team& team : std::as_const(into.teams))
        teamIDs.insert(team.id);
    for (const Team& team : other.teams) {
        if (teamIDs.contains(team.id)) {
            teamMap.insert(team.id, team.id);
        } else if (const std::optional<Team> found = findImportedTeam(team.code, team.lsc, into)) {
            teamMap.insert(team.id, found->id);
        } else {
            into.teams.append(team);
            teamIDs.insert(team.id);
            teamMap.insert(team.id, team.id);
            ++report.teamsAdded;
        }
    }

    // ----- athletes -----
    QSet<QUuid> athleteIDs;
    athleteIDs.reserve(into.athletes.size());
    for (const Athlete& athlete : std::as_const(into.athletes))
        athleteIDs.insert(athlete.id);
    for (const Athlete& athlete : other.athletes) {
        if (athleteIDs.contains(athlete.id)) {
            athleteMap.insert(athlete.id, athlete.id);
            continue;
        }
        ImportedAthlete incoming;
        incoming.lastName = athlete.lastName;
        incoming.firstName = athlete.firstName;
        incoming.preferredName = athlete.preferredName;
        incoming.gender = athlete.gender;
        incoming.registrationID = athlete.registrationID;
        incoming.birthDate = athlete.birthDate;
        incoming.teamID = translated(teamMap, athlete.teamID);
        if (const std::optional<QUuid> match = matchImportedAthlete(incoming, options, matchIndex)) {
            athleteMap.insert(athlete.id, *match);
            continue;
        }
        Athlete copy = athlete;
        copy.teamID = translated(teamMap, athlete.teamID);
        copy.team2ID = translated(teamMap, athlete.team2ID);
        copy.team3ID = translated(teamMap, athlete.team3ID);
        into.athletes.append(copy);
        athleteIDs.insert(copy.id);
        addToAthleteMatchIndex(copy, matchIndex);
        athleteMap.insert(athlete.id, athlete.id);
        ++report.athletesAdded;
    }

    // ----- meets and events -----
    QHash<QUuid, qsizetype> meetPositions;
    QHash<QString, qsizetype> firstMeetByNameAndDay;
    QSet<QUuid> eventIDs;
    for (qsizetype i = 0; i < into.meets.size(); ++i) {
        const Meet& meet = into.meets[i];
        meetPositions.insert(meet.id, i);
        const QString key = meetDayKey(meet);
        if (!firstMeetByNameAndDay.contains(key))
            firstMeetByNameAndDay.insert(key, i);
        for (const MeetEvent& event : meet.events)
            eventIDs.insert(event.id);
    }
    const qsizetype meetsBefore = into.meets.size();
    QHash<qsizetype, TargetEvents> targetEvents;
    QList<qsizetype> appendedMeets;
    for (const Meet& meet : other.meets) {
        qsizetype target = -1;
        if (const auto it = meetPositions.constFind(meet.id); it != meetPositions.constEnd() && *it < meetsBefore)
            target = *it;
        else if (const auto found = firstMeetByNameAndDay.constFind(meetDayKey(meet));
                 found != firstMeetByNameAndDay.constEnd())
            target = *found;

        if (target >= 0) {
            meetMap.insert(meet.id, into.meets[target].id);
            auto cached = targetEvents.find(target);
            if (cached == targetEvents.end())
                cached = targetEvents.insert(target, targetEventsOf(into.meets[target]));
            TargetEvents& known = *cached;
            for (const MeetEvent& event : meet.events) {
                if (known.ids.contains(event.id)) {
                    eventMap.insert(event.id, event.id);
                    continue;
                }
                const QString race = eventRaceKey(event);
                if (const auto same = known.firstByRace.constFind(race); same != known.firstByRace.constEnd()) {
                    eventMap.insert(event.id, *same);
                    continue;
                }
                MeetEvent copy = event;
                if (eventIDs.contains(copy.id))
                    copy.id = QUuid::createUuid();
                eventIDs.insert(copy.id);
                known.ids.insert(copy.id);
                known.firstByRace.insert(race, copy.id);
                eventMap.insert(event.id, copy.id);
                into.meets[target].events.push_back(copy);
                ++report.eventsAdded;
            }
            continue;
        }

        Meet copy = meet;
        for (MeetEvent& event : copy.events) {
            const QUuid incomingID = event.id;
            if (eventIDs.contains(event.id))
                event.id = QUuid::createUuid();
            eventIDs.insert(event.id);
            eventMap.insert(incomingID, event.id);
        }
        into.meets.append(copy);
        const qsizetype position = into.meets.size() - 1;
        meetPositions.insert(copy.id, position);
        const QString key = meetDayKey(copy);
        if (!firstMeetByNameAndDay.contains(key))
            firstMeetByNameAndDay.insert(key, position);
        meetMap.insert(meet.id, meet.id);
        appendedMeets.append(position);
        ++report.meetsAdded;
    }

    // ----- swims -----
    QSet<QUuid> resultIDs;
    resultIDs.reserve(into.results.size());
    for (const SwimResult& swim : std::as_const(into.results))
        resultIDs.insert(swim.id);
    // The keys are made only once a swim is not known by its ID: merging a
    // copy needs none of them.
    QSet<QString> swimKeys;
    bool swimKeysMade = false;
    const auto makeSwimKeys = [&] {
        swimKeys.reserve(into.results.size());
        for (const SwimResult& swim : std::as_const(into.results))
            swimKeys.insert(importDuplicateKey(swim));
        swimKeysMade = true;
    };
    for (const SwimResult& swim : other.results) {
        if (resultIDs.contains(swim.id)) {
            ++report.duplicatesSkipped;
            continue;
        }
        const std::optional<QUuid> meetID = translated(meetMap, swim.meetID);
        if (!meetID)
            continue;
        SwimResult copy = swim;
        copy.meetID = *meetID;
        copy.eventID = translated(eventMap, swim.eventID);
        copy.athleteID = translated(athleteMap, swim.athleteID);
        copy.teamID = translated(teamMap, swim.teamID);
        translateLegs(copy.relayLegs, athleteMap);
        if (!copy.athleteID && !copy.isRelay)
            continue;
        if (!swimKeysMade)
            makeSwimKeys();
        QString key = importDuplicateKey(copy);
        if (swimKeys.contains(key)) {
            ++report.duplicatesSkipped;
            continue;
        }
        swimKeys.insert(std::move(key));
        into.results.append(std::move(copy));
        ++report.resultsAdded;
    }

    // ----- entries -----
    QSet<QUuid> entryIDs;
    entryIDs.reserve(into.entries.size());
    for (const MeetEntry& entry : std::as_const(into.entries))
        entryIDs.insert(entry.id);
    QSet<QString> entryKeys;
    bool entryKeysMade = false;
    const auto makeEntryKeys = [&] {
        entryKeys.reserve(into.entries.size());
        for (const MeetEntry& entry : std::as_const(into.entries))
            entryKeys.insert(sameEntryKey(entry));
        entryKeysMade = true;
    };
    for (const MeetEntry& entry : other.entries) {
        if (entryIDs.contains(entry.id))
            continue;
        const std::optional<QUuid> meetID = translated(meetMap, entry.meetID);
        if (!meetID)
            continue;
        MeetEntry copy = entry;
        copy.meetID = *meetID;
        copy.eventID = translated(eventMap, entry.eventID);
        copy.athleteID = translated(athleteMap, entry.athleteID);
        copy.teamID = translated(teamMap, entry.teamID);
        translateLegs(copy.relayLegs, athleteMap);
        if (copy.prelimRelayLegs)
            translateLegs(*copy.prelimRelayLegs, athleteMap);
        if (!copy.isRelay && !copy.athleteID)
            continue;
        if (!entryKeysMade)
            makeEntryKeys();
        QString key = sameEntryKey(copy);
        if (entryKeys.contains(key)) {
            ++report.duplicatesSkipped;
            continue;
        }
        entryKeys.insert(std::move(key));
        into.entries.append(std::move(copy));
        ++report.entriesAdded;
    }

    // ----- time-standard sets -----
    for (const TimeStandardSet& set : other.standards) {
        const auto same = std::find_if(into.standards.cbegin(), into.standards.cend(), [&](const TimeStandardSet& s) {
            return s.id == set.id || s.name.compare(set.name, Qt::CaseInsensitive) == 0;
        });
        if (same != into.standards.cend()) {
            standardMap.insert(set.id, same->id);
            continue;
        }
        into.standards.append(set);
        standardMap.insert(set.id, set.id);
        ++report.standardsAdded;
    }

    // ----- record sets -----
    for (const RecordSet& set : other.recordSets) {
        const bool known = std::any_of(into.recordSets.cbegin(), into.recordSets.cend(), [&](const RecordSet& s) {
            return s.id == set.id || (s.name.compare(set.name, Qt::CaseInsensitive) == 0 && s.course == set.course);
        });
        if (known)
            continue;
        into.recordSets.append(set);
        report.recordsAdded += qint64(set.rows.size());
    }

    // ----- codes -----
    for (const Code& code : other.codes) {
        const bool known = std::any_of(into.codes.cbegin(), into.codes.cend(), [&](const Code& c) {
            return c.id == code.id || (c.type == code.type && c.code == code.code);
        });
        if (known)
            continue;
        into.codes.append(code);
        ++report.codesAdded;
    }

    // The meets appended whole still name the other file's athletes, teams
    // and standard sets; the sets are known only now.
    for (qsizetype position : appendedMeets) {
        Meet& meet = into.meets[position];
        translateAppendedMeet(meet, athleteMap, teamMap);
        if (meet.bonusRule)
            translateCutStandard(meet.bonusRule->cutStandardID, standardMap);
    }

    if (const qint64 dropped = droppedRecordCount(other); dropped > 0)
        report.exceptions.append(QString::number(dropped) + QStringLiteral(" unreadable records in ") + fileName
                                 + QStringLiteral(" were left out."));

    ImportLogEntry log;
    log.kind = report.kind;
    log.fileName = fileName;
    log.summary = report.summaryText();
    log.exceptions = report.exceptions;
    into.importLog.prepend(log);
    return report;
}

bool mergeDatabaseFile(DatabaseStore& store, const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const QString title = QStringLiteral("Couldn't read the database");
    TeamDatabase other;
    try {
        other = store.files().readOtherDatabase(path);
    } catch (const JsonReadError&) {
        store.showError(title, fileName + QStringLiteral(" didn't decode as a Quorvel database."));
        return false;
    } catch (const Error& e) {
        store.showError(title, fileName + QStringLiteral(" couldn't be read (") + e.detail() + QStringLiteral(")."));
        return false;
    } catch (const std::bad_alloc&) {
        store.showError(title, fileName + QStringLiteral(" needs more memory than there is. Nothing was changed."));
        return false;
    }
    // The edit works on a copy: a merge that runs out of memory part way
    // leaves the open database as it was.
    try {
        if (!store.mutate(QStringLiteral("Merge ") + fileName,
                          [&](TeamDatabase& db) { mergeDatabase(other, db, fileName); }))
            return false;
    } catch (const std::bad_alloc&) {
        store.showError(QStringLiteral("Couldn't merge the database"),
                        fileName + QStringLiteral(" needs more memory than there is. Nothing was changed."));
        return false;
    }
    store.postMessage(QStringLiteral("Merge complete"), QStringLiteral("See the import log below."));
    return true;
}

} // namespace qvl
