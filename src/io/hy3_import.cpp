#include "io/hy3_import.h"

#include "analysis/athlete_ages.h"
#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/relay_lead_off.h"
#include "io/swim_import.h"
#include "io/swim_placement.h"
#include "model/swim_time.h"

#include <QSet>

#include <functional>
#include <memory>

#include <algorithm>

namespace qvl {

namespace {

enum class HY3Kind { results, entries, roster };

// The state of one file team.
struct HY3TeamState {
    std::optional<QUuid> teamID;
    QHash<qint64, QUuid> athleteByNumber;
    // The file's last name of each athlete number, for relay legs found in
    // another team block.
    QHash<qint64, QString> lastNameByNumber;
    QSet<QUuid> replacing;
    // The other team blocks of the same school (see `hy3_import::schoolGroups`).
    std::vector<const HY3TeamState*> schoolmates;
};

// What one call keeps while it walks the file's teams.
struct HY3Run {
    HY3Run(const HY3File& f, TeamDatabase& d, const ImportOptions& o, ImportReport& r)
        : file(f), db(d), options(o), report(r)
    {
    }
    const HY3File& file;
    TeamDatabase& db;
    const ImportOptions& options;
    ImportReport& report;
    HY3Kind kind = HY3Kind::roster;
    QUuid meetID;
    SwimImportIndex swims;
    AthleteMatchIndex athletes;
    AthletePositions athletePositions;
    // Swim-offs go to the race they decide, looked for among the races the
    // file holds: they wait until every other swim is in, so that the race
    // is found the first time as it is the second, wherever the file lists
    // them.
    std::vector<std::function<void()>> swimOffs;
    // Each team block's state, kept for the whole call: blocks of one school
    // point at each other's.
    std::vector<std::unique_ptr<HY3TeamState>> teamStates;
    // D1 lines that list a swimmer an earlier line of the file lists under
    // another ID -> that earlier line's ID.
    QHash<const HY3Athlete*, QString> repeatedUnder;
};


bool resultsLike(const HY3File& file)
{
    return file.isResultsFile() || file.title.toLower().contains(QLatin1String("best"));
}

std::optional<MeetEvent> swimOffParent(HY3Run& run, qint64 eventNumber, Gender gender, bool isRelay, Stroke stroke,
                                       qint64 distance, qint64 lowAge, qint64 highAge,
                                       const std::optional<QUuid>& athleteID, const std::optional<QUuid>& teamID,
                                       const QString& letter)
{
    SwimOffRace race;
    race.meetID = run.meetID;
    race.eventNumber = eventNumber;
    race.gender = gender;
    race.isRelay = isRelay;
    race.stroke = stroke;
    race.distance = distance;
    race.lowAge = lowAge;
    race.highAge = highAge;
    race.athleteID = athleteID;
    race.teamID = teamID;
    race.relayLetter = letter;
    return findSwimOffEvent(race, run.db);
}

// The event id and number a swim or entry goes to.
std::pair<std::optional<QUuid>, qint64> individualEvent(HY3Run& run, const HY3Entry& entry, const QUuid& athleteID,
                                                        const std::optional<QUuid>& teamID)
{
    if (run.kind == HY3Kind::results && entry.specialRound == Round::swimOff) {
        if (const auto parent = swimOffParent(run, entry.eventNumber, entry.gender, false, entry.stroke, entry.distance,
                                              entry.lowAge, entry.highAge, athleteID, teamID, QString()))
            return {parent->id, parent->number};
    }
    ImportedEvent e;
    e.kind = run.kind == HY3Kind::results ? EventKind::result : EventKind::entry;
    e.number = entry.eventNumber;
    // An HY3 event always carries its number: one numbered 0 keeps it.
    e.numbered = true;
    e.letter = entry.eventLetter;
    e.gender = entry.gender;
    e.isRelay = false;
    e.stroke = entry.stroke;
    e.distance = entry.distance;
    e.lowAge = entry.lowAge;
    e.highAge = entry.highAge;
    e.numDives = entry.isDiving ? (entry.numDives < 1 ? 6 : entry.numDives) : 0;
    e.diveBoard = entry.diveBoard;
    e.genderDesignation = entry.sexWords;
    // A time trial swum in a prelims session ("T" on the entry, "P" on its
    // result lines) is of an event with prelims: written again, its lines
    // say "P".
    if (entry.specialRound == Round::timeTrial && !entry.results.empty()
        && std::all_of(entry.results.cbegin(), entry.results.cend(),
                       [](const HY3RoundResult& r) { return r.lineRound == Round::prelim; }))
        e.rounds = QStringLiteral("PF");
    return {adoptImportedEvent(run.meetID, e, run.db, run.report), entry.eventNumber};
}

std::pair<std::optional<QUuid>, qint64> relayEvent(HY3Run& run, const HY3Relay& relay,
                                                   const std::optional<QUuid>& teamID)
{
    if (run.kind == HY3Kind::results && relay.specialRound == Round::swimOff) {
        if (const auto parent = swimOffParent(run, relay.eventNumber, relay.gender, true, relay.stroke, relay.distance,
                                              relay.lowAge, relay.highAge, std::nullopt, teamID, relay.letter))
            return {parent->id, parent->number};
    }
    ImportedEvent e;
    e.kind = run.kind == HY3Kind::results ? EventKind::result : EventKind::entry;
    e.number = relay.eventNumber;
    e.numbered = true;
    e.letter = relay.eventLetter;
    e.gender = relay.gender;
    e.isRelay = true;
    e.stroke = relay.stroke;
    e.distance = relay.distance;
    e.lowAge = relay.lowAge;
    e.highAge = relay.highAge;
    e.genderDesignation = relay.sexWords;
    if (relay.specialRound == Round::timeTrial && !relay.results.empty()
        && std::all_of(relay.results.cbegin(), relay.results.cend(),
                       [](const HY3RoundResult& r) { return r.lineRound == Round::prelim; }))
        e.rounds = QStringLiteral("PF");
    return {adoptImportedEvent(run.meetID, e, run.db, run.report), relay.eventNumber};
}

// A swim whose G1 lines held more split times than a swim keeps says so,
// rather than coming in with its splits silently cut short.
void noteDroppedSplits(HY3Run& run, const HY3RoundResult& round, const QString& who, qint64 eventNumber)
{
    if (round.droppedSplitGroups <= 0 || !run.options.includeSplits)
        return;
    run.report.exceptions.append(who + QStringLiteral(": event ") + QString::number(eventNumber) +
                                 QStringLiteral(": ") + QString::number(round.droppedSplitGroups) +
                                 QStringLiteral(" split times beyond the first ") +
                                 QString::number(kHY3MaxSplitGroups) + QStringLiteral(" were left out"));
}

double individualPoints(const HY3Entry& entry, const HY3RoundResult& round, const std::vector<qint64>& finalNumbers)
{
    if (round.round == Round::swimOff)
        return 0;
    if (round.points != 0)
        return round.points;
    switch (round.round) {
    case Round::final:
        return entry.points;
    case Round::prelim:
        return std::find(finalNumbers.cbegin(), finalNumbers.cend(), entry.eventNumber) != finalNumbers.cend()
                   ? 0
                   : entry.points;
    default:
        return 0;
    }
}

void importIndividualResults(HY3Run& run, const HY3Athlete& fileAthlete, const HY3Entry& entry,
                             const QUuid& athleteID, const HY3TeamState& team, const Meet& meet,
                             const std::vector<qint64>& finalNumbers)
{
    const auto [eventID, eventNumber] = individualEvent(run, entry, athleteID, team.teamID);
    if (entry.results.empty()) {
        run.report.exceptions.append(fileAthlete.lastName + QStringLiteral(", ") + fileAthlete.firstName +
                                     QStringLiteral(": event ") + QString::number(entry.eventNumber) +
                                     QStringLiteral(" had no result record"));
        return;
    }
    qint64 ageAtMeetValue = 0;
    if (const Athlete* stored = run.athletePositions.find(run.db, athleteID))
        ageAtMeetValue = fileAthlete.age >= 1 ? fileAthlete.age : ageAtMeet(*stored, meet);

    for (const HY3RoundResult& round : entry.results) {
        SwimResult swim;
        swim.meetID = run.meetID;
        swim.eventID = eventID;
        swim.eventNumber = eventNumber;
        swim.athleteID = athleteID;
        swim.teamID = team.teamID;
        swim.gender = entry.gender;
        swim.stroke = entry.stroke;
        swim.lowAge = entry.lowAge;
        swim.highAge = entry.highAge;
        swim.distance = entry.isDiving ? 0 : entry.distance;
        swim.round = round.round;
        swim.course = round.course;
        swim.time = entry.isDiving ? 0 : round.time;
        swim.status = hy3ResultStatus(round.timeCode, round.time > 0 || entry.isDiving);
        swim.dqCode = round.dqCode;
        swim.isExhibition = entry.isExhibition || run.options.markImportedAsExhibition;
        swim.place = round.place;
        swim.heat = round.heat;
        swim.lane = round.lane;
        swim.points = individualPoints(entry, round, finalNumbers);
        swim.reactionTime = round.reaction;
        if (run.options.includeSplits)
            swim.splits = importedSplits(round.splits, std::nullopt, round.time);
        noteDroppedSplits(run, round, fileAthlete.lastName + QStringLiteral(", ") + fileAthlete.firstName,
                          entry.eventNumber);
        swim.ageAtMeet = ageAtMeetValue;
        swim.swimDate = round.swimDate ? round.swimDate : std::optional<QDateTime>(meet.startDate);
        // The entry's seed; a swim keeps no seed course, so a seed of
        // another course than the swim's is not kept.
        if (!entry.isDiving && entry.seedTime > 0 && entry.seedCourse == round.course)
            swim.seedTime = entry.seedTime;
        if (entry.isDiving) {
            swim.divePointsTotal = round.time;
            swim.diveBoard = entry.diveBoard;
        }
        // A prelim's points have no place of their own when the file also
        // swims the event's final: its entry line holds the final's.
        ImportedSwimFields carried;
        carried.points = round.points != 0 || round.round == Round::final ||
                         (round.round == Round::prelim &&
                          std::find(finalNumbers.cbegin(), finalNumbers.cend(), entry.eventNumber) == finalNumbers.cend());
        // The file's age is the athlete's (its D1 line), not the swim's.
        carried.ageIsAthletes = true;
        // A line without its own date gets the meet's start, which fills a
        // swim without a day and moves none: the meet's other file may know
        // the day.
        carried.preciseDate = round.swimDate.has_value();
        if (addImportedSwim(swim, run.db, run.options, run.report, run.swims, carried) == SwimImportOutcome::added)
            run.report.resultsAdded += 1;
    }
}

// Files the entry, or finds it already there; an entry of the replacement
// set takes the file's seed, heat, lane and exhibition mark (relays also
// their legs through `applyLegs`).
template <typename ApplyLegs>
void fileEntry(HY3Run& run, MeetEntry entry, HY3TeamState& team, const std::function<bool(const MeetEntry&)>& same,
               ApplyLegs applyLegs)
{
    const auto existing = std::find_if(run.db.entries.begin(), run.db.entries.end(), same);
    if (existing == run.db.entries.end()) {
        run.db.entries.append(std::move(entry));
        run.report.entriesAdded += 1;
        return;
    }
    if (!team.replacing.contains(existing->id)) {
        // A heat and lane the stored entry lacks (the meet's CL2 came first,
        // whose entry lines hold none) are filled in; what it holds stays.
        if (existing->heat == 0 && existing->lane == 0 && (entry.heat > 0 || entry.lane > 0)) {
            existing->heat = entry.heat;
            existing->lane = entry.lane;
            run.report.entriesUpdated += 1;
            return;
        }
        run.report.duplicatesSkipped += 1;
        return;
    }
    team.replacing.remove(existing->id);
    const MeetEntry before = *existing;
    existing->customTime = entry.customTime;
    existing->customCourse = entry.customCourse;
    existing->heat = entry.heat;
    existing->lane = entry.lane;
    existing->isExhibition = entry.isExhibition;
    applyLegs(*existing);
    if (*existing == before)
        run.report.duplicatesSkipped += 1;
    else
        run.report.entriesUpdated += 1;
}

void importIndividualEntry(HY3Run& run, const HY3Entry& fileEntryRecord, const QUuid& athleteID, HY3TeamState& team)
{
    const auto [eventID, eventNumber] = individualEvent(run, fileEntryRecord, athleteID, team.teamID);
    Q_UNUSED(eventNumber)
    MeetEntry entry;
    entry.meetID = run.meetID;
    entry.eventID = eventID;
    entry.athleteID = athleteID;
    entry.teamID = team.teamID;
    entry.relayLetter = QStringLiteral("A");
    if (fileEntryRecord.seedTime > 0) {
        entry.customTime = fileEntryRecord.seedTime;
        entry.customCourse = fileEntryRecord.seedCourse;
    }
    entry.isExhibition = fileEntryRecord.isExhibition;
    entry.heat = fileEntryRecord.heat;
    entry.lane = fileEntryRecord.lane;
    const QUuid meetID = run.meetID;
    // A copy: lambdas cannot capture structured bindings before clang 16.
    const auto entryEventID = eventID;
    fileEntry(
        run, std::move(entry), team,
        [&](const MeetEntry& e) { return isSameIndividualEntry(e, meetID, athleteID, entryEventID); },
        [](MeetEntry&) {});
}

void importRelayResults(HY3Run& run, const HY3Relay& relay, const HY3TeamState& team, const Meet& meet,
                        const std::optional<QUuid>& eventID, qint64 eventNumber, const RelayLegs& slots)
{
    const RelayLegs firstFour(slots.cbegin(), slots.cbegin() + std::min<qsizetype>(4, qsizetype(slots.size())));
    for (const HY3RoundResult& round : relay.results) {
        SwimResult swim;
        swim.meetID = run.meetID;
        swim.eventID = eventID;
        swim.eventNumber = eventNumber;
        swim.teamID = team.teamID;
        swim.isRelay = true;
        swim.relayLetter = relay.letter;
        swim.relayLegs = firstFour;
        swim.gender = relay.gender;
        swim.stroke = relay.stroke;
        swim.distance = relay.distance;
        swim.lowAge = relay.lowAge;
        swim.highAge = relay.highAge;
        swim.round = round.round;
        swim.course = round.course;
        swim.time = round.time;
        swim.status = hy3ResultStatus(round.timeCode, round.time > 0);
        swim.dqCode = round.dqCode;
        swim.isExhibition = relay.isExhibition || run.options.markImportedAsExhibition;
        swim.place = round.place;
        swim.heat = round.heat;
        swim.lane = round.lane;
        if (round.round == Round::swimOff)
            swim.points = 0;
        else if (round.points != 0)
            swim.points = round.points;
        else
            swim.points = round.round == Round::final ? relay.points : 0;
        swim.reactionTime = round.reaction;
        swim.reactionTimes = round.reactions;
        if (run.options.includeSplits)
            swim.splits = importedSplits(round.splits, std::nullopt, round.time);
        noteDroppedSplits(run, round, QStringLiteral("Relay ") + relay.letter, relay.eventNumber);
        swim.swimDate = round.swimDate ? round.swimDate : std::optional<QDateTime>(meet.startDate);
        if (relay.seedTime > 0 && relay.seedCourse == round.course)
            swim.seedTime = relay.seedTime;
        ImportedSwimFields carried;
        carried.points = round.points != 0 || round.round == Round::final;
        carried.preciseDate = round.swimDate.has_value();
        if (addImportedSwim(swim, run.db, run.options, run.report, run.swims, carried) == SwimImportOutcome::added)
            run.report.relaysAdded += 1;

        // A swim-off's lead-off keeps the file's own race number, and the
        // relay's day as precisely as the relay has it.
        ImportedSwimFields leadOffCarried;
        leadOffCarried.preciseDate = carried.preciseDate;
        importRelayLeadOff(swim, relay.eventNumber, meet, run.db, run.options, run.report, run.swims,
                           run.athletePositions, leadOffCarried);
    }
}

void importRelayEntry(HY3Run& run, const HY3Relay& relay, HY3TeamState& team, const std::optional<QUuid>& eventID,
                      const RelayLegs& slots)
{
    MeetEntry entry;
    entry.meetID = run.meetID;
    entry.eventID = eventID;
    entry.teamID = team.teamID;
    entry.isRelay = true;
    entry.relayLetter = relay.letter;
    entry.relayLegs = slots;
    if (relay.seedTime > 0) {
        entry.customTime = relay.seedTime;
        entry.customCourse = relay.seedCourse;
    }
    entry.isExhibition = relay.isExhibition;
    entry.heat = relay.heat;
    entry.lane = relay.lane;
    const QUuid meetID = run.meetID;
    const std::optional<QUuid> teamID = team.teamID;
    const QString letter = relay.letter;
    const bool namesSomeone = std::any_of(slots.cbegin(), slots.cend(), [](const auto& id) { return id.has_value(); });
    fileEntry(
        run, std::move(entry), team,
        [&](const MeetEntry& e) { return isSameRelayEntry(e, meetID, teamID, eventID, letter); },
        [&](MeetEntry& existing) {
            if (!namesSomeone)
                return;
            RelayLegs legs(4);
            for (size_t i = 0; i < 4 && i < slots.size(); ++i)
                legs[i] = slots[i];
            for (size_t i = 4; i < existing.relayLegs.size(); ++i) {
                const auto& extra = existing.relayLegs[i];
                if (!extra || std::find(legs.cbegin(), legs.cbegin() + 4, extra) == legs.cbegin() + 4)
                    legs.push_back(extra);
            }
            existing.relayLegs = std::move(legs);
        });
}

// The athletes a relay's legs may name: its own team block's, and for a leg
// number that block lacks, the athlete of that number in another block of
// the same school whose last name the leg's five letters begin. Files list a
// school's boys and girls (or its varsity and junior varsity) as team blocks
// of their own, and a relay of one names swimmers of the other.
QHash<qint64, QUuid> relayLegAthletes(const HY3Relay& relay, const HY3TeamState& team)
{
    QHash<qint64, QUuid> athletes = team.athleteByNumber;
    for (const HY3RelayLeg& leg : relay.legs) {
        if (athletes.contains(leg.athleteNumber))
            continue;
        const QString letters = trimmedSpacesAndTabs(leg.last5);
        std::optional<QUuid> found;
        int count = 0;
        for (const HY3TeamState* other : team.schoolmates) {
            const auto id = other->athleteByNumber.constFind(leg.athleteNumber);
            if (id == other->athleteByNumber.constEnd())
                continue;
            const QString last = trimmedSpacesAndTabs(other->lastNameByNumber.value(leg.athleteNumber));
            if (!letters.isEmpty() && !last.startsWith(letters, Qt::CaseInsensitive))
                continue;
            if (found != *id)
                ++count;
            found = *id;
        }
        if (found && count == 1)
            athletes.insert(leg.athleteNumber, *found);
    }
    return athletes;
}

void importRelays(HY3Run& run, const HY3Team& fileTeam, HY3TeamState& team)
{
    const Meet* meetPtr = findMeet(run.db, run.meetID);
    if (!meetPtr)
        return;
    const Meet meet = *meetPtr; // events are added to the stored meet while we work
    for (const HY3Relay& relay : fileTeam.relays) {
        const RelayLegs slots = hy3RelayLegSlots(relay.legs, relayLegAthletes(relay, team));
        if (run.kind == HY3Kind::results && relay.specialRound == Round::swimOff) {
            run.swimOffs.push_back([&run, &relay, team, meet, slots] {
                const auto [eventID, eventNumber] = relayEvent(run, relay, team.teamID);
                importRelayResults(run, relay, team, meet, eventID, eventNumber, slots);
            });
            continue;
        }
        const auto [eventID, eventNumber] = relayEvent(run, relay, team.teamID);
        if (run.kind == HY3Kind::entries)
            importRelayEntry(run, relay, team, eventID, slots);
        else
            importRelayResults(run, relay, team, meet, eventID, eventNumber, slots);
    }
}

void fillReplacementSet(HY3Run& run, HY3TeamState& team)
{
    QHash<QUuid, QUuid> teamOfAthlete;
    for (const Athlete& a : run.db.athletes) {
        if (a.teamID)
            teamOfAthlete.insert(a.id, *a.teamID);
    }
    for (const MeetEntry& e : run.db.entries) {
        if (e.meetID != run.meetID)
            continue;
        bool ours = e.teamID == team.teamID;
        if (!ours && e.athleteID) {
            const auto it = teamOfAthlete.constFind(*e.athleteID);
            ours = it != teamOfAthlete.constEnd() && team.teamID && it.value() == *team.teamID;
        }
        if (ours)
            team.replacing.insert(e.id);
    }
}

// The team's athletes and their swims or entries; its relays come after the
// athletes of every block of its school (`importTeamRelays`).
void importTeamAthletes(HY3Run& run, const HY3Team& fileTeam, HY3TeamState& team)
{
    const bool hasMeet = run.kind != HY3Kind::roster;
    if (hasMeet && run.kind == HY3Kind::entries && run.options.replaceExistingEntries)
        fillReplacementSet(run, team);

    for (const HY3Athlete& fileAthlete : fileTeam.athletes) {
        ImportedAthlete incoming;
        incoming.lastName = fileAthlete.lastName;
        incoming.firstName = fileAthlete.firstName;
        incoming.preferredName = fileAthlete.preferredName;
        incoming.middleName = fileAthlete.middleInitial;
        incoming.gender = fileAthlete.gender;
        incoming.registrationID = fileAthlete.registrationID;
        if (const auto first = run.repeatedUnder.constFind(&fileAthlete); first != run.repeatedUnder.constEnd()) {
            incoming.registrationID = *first;
            incoming.otherRegistrationID = fileAthlete.registrationID;
        }
        incoming.birthDate = fileAthlete.birthDate;
        incoming.age = fileAthlete.age;
        incoming.schoolYear = fileAthlete.schoolYear;
        incoming.teamID = team.teamID;
        const auto athleteID = adoptImportedAthlete(incoming, run.athletes, run.db, run.options, run.report);
        if (!athleteID)
            continue;
        team.athleteByNumber.insert(fileAthlete.number, *athleteID);
        team.lastNameByNumber.insert(fileAthlete.number, fileAthlete.lastName);
        if (!hasMeet)
            continue;
        const Meet* meetPtr = findMeet(run.db, run.meetID);
        if (!meetPtr)
            continue;
        const Meet meet = *meetPtr;
        const std::vector<qint64> finalNumbers = eventNumbers(hy3EntriesWithFinals(fileAthlete.entries));
        for (const HY3Entry& entry : fileAthlete.entries) {
            if (run.kind != HY3Kind::results) {
                importIndividualEntry(run, entry, *athleteID, team);
            } else if (entry.specialRound == Round::swimOff) {
                run.swimOffs.push_back([&run, &fileAthlete, &entry, id = *athleteID, team, meet, finalNumbers] {
                    importIndividualResults(run, fileAthlete, entry, id, team, meet, finalNumbers);
                });
            } else {
                importIndividualResults(run, fileAthlete, entry, *athleteID, team, meet, finalNumbers);
            }
        }
    }
}

void importTeamRelays(HY3Run& run, const HY3Team& fileTeam, HY3TeamState& team)
{
    if (run.kind != HY3Kind::roster)
        importRelays(run, fileTeam, team);
    if (!team.replacing.isEmpty()) {
        run.db.entries.removeIf([&](const MeetEntry& e) { return team.replacing.contains(e.id); });
    }
}

} // namespace

namespace hy3_import {
namespace {

// The school a team block stands for, by its name; "" for none and for the
// unattached.
QString schoolName(const HY3Team& team)
{
    const QString name = trimmedSpacesAndTabs(team.name.toLower());
    return name.startsWith(QLatin1String("unattached")) ? QString() : name;
}

// The file's team blocks (by index) in groups of one school: blocks filed
// under one team of the database, or of one name. Groups in the order of
// their first block, blocks in file order.
std::vector<std::vector<size_t>> schoolGroups(const std::vector<const HY3Team*>& blocks,
                                              const std::vector<std::optional<QUuid>>& teamIDs)
{
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const QString school = schoolName(*blocks[i]);
        auto sameSchool = [&](const std::vector<size_t>& group) {
            return std::any_of(group.cbegin(), group.cend(), [&](size_t k) {
                return (teamIDs[i] && teamIDs[k] == teamIDs[i]) || (!school.isEmpty() && schoolName(*blocks[k]) == school);
            });
        };
        const auto group = std::find_if(groups.begin(), groups.end(), sameSchool);
        if (group == groups.end())
            groups.push_back({i});
        else
            group->push_back(i);
    }
    return groups;
}

// The races of a swimmer's entries, each as event number, letter, sex,
// stroke and distance.
QSet<QString> entryRaces(const HY3Athlete& athlete)
{
    QSet<QString> races;
    for (const HY3Entry& e : athlete.entries)
        races.insert(QString::number(e.eventNumber) + e.eventLetter + QLatin1Char('|') + rawValue(e.gender)
                     + QLatin1Char('|') + rawValue(e.stroke) + QLatin1Char('|') + QString::number(e.distance));
    return races;
}

// D1 lines of one swimmer listed again under another ID: the same last and
// first name, birth day and school as an earlier line, and no race of the
// earlier line's (two people of one name and birth day swim one race as two;
// one person swims it once). Mapped to the earlier line's ID.
QHash<const HY3Athlete*, QString> repeatedSwimmers(const std::vector<const HY3Team*>& blocks)
{
    struct Earlier {
        QString id;
        QSet<QString> races;
    };
    QHash<QString, Earlier> seen;
    QHash<const HY3Athlete*, QString> repeated;
    for (const HY3Team* team : blocks) {
        const QString school = schoolName(*team).isEmpty() ? team->code.trimmed().toUpper() : schoolName(*team);
        for (const HY3Athlete& athlete : team->athletes) {
            const QString id = trimmedSpacesAndTabs(athlete.registrationID);
            if (id.isEmpty() || !athlete.birthDate)
                continue;
            const QString key = trimmedSpacesAndTabs(athlete.lastName.toLower()) + QLatin1Char('|')
                + trimmedSpacesAndTabs(athlete.firstName.toLower()) + QLatin1Char('|') + rawValue(athlete.gender)
                + QLatin1Char('|') + athlete.birthDate->date().toString(Qt::ISODate) + QLatin1Char('|') + school;
            const QSet<QString> races = entryRaces(athlete);
            auto earlier = seen.find(key);
            if (earlier == seen.end()) {
                seen.insert(key, Earlier{id, races});
                continue;
            }
            if (earlier->id.compare(id, Qt::CaseInsensitive) == 0 || earlier->races.intersects(races))
                continue;
            repeated.insert(&athlete, earlier->id);
            earlier->races.unite(races);
        }
    }
    return repeated;
}

} // namespace
} // namespace hy3_import

namespace {

void importTeams(HY3Run& run, const std::vector<const HY3Team*>& blocks)
{
    run.repeatedUnder = hy3_import::repeatedSwimmers(blocks);
    std::vector<HY3TeamState*> states;
    std::vector<std::optional<QUuid>> teamIDs;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const HY3Team& fileTeam = *blocks[i];
        states.push_back(run.teamStates.emplace_back(std::make_unique<HY3TeamState>()).get());
        states[i]->teamID = adoptImportedTeam(fileTeam.code, fileTeam.name, fileTeam.shortName, fileTeam.lsc,
                                             fileTeam.teamType, run.db, run.options, run.report);
        teamIDs.push_back(states[i]->teamID);
    }
    for (const std::vector<size_t>& group : hy3_import::schoolGroups(blocks, teamIDs)) {
        for (const size_t i : group) {
            for (const size_t k : group)
                if (k != i)
                    states[i]->schoolmates.push_back(states[k]);
            importTeamAthletes(run, *blocks[i], *states[i]);
        }
        for (const size_t i : group)
            importTeamRelays(run, *blocks[i], *states[i]);
    }
}

} // namespace

bool hasSeededEntries(const std::vector<HY3Athlete>& athletes)
{
    return std::any_of(athletes.cbegin(), athletes.cend(), [](const HY3Athlete& a) {
        return std::any_of(a.entries.cbegin(), a.entries.cend(),
                           [](const HY3Entry& e) { return e.seedTime > 0 || e.eventNumber >= 1; });
    });
}

std::vector<qint64> eventNumbers(const std::vector<HY3Entry>& entries)
{
    std::vector<qint64> numbers;
    numbers.reserve(entries.size());
    for (const HY3Entry& e : entries)
        numbers.push_back(e.eventNumber);
    return numbers;
}

RelayLegs hy3RelayLegSlots(const std::vector<HY3RelayLeg>& legs, const QHash<qint64, QUuid>& athleteByNumber)
{
    RelayLegs slots;
    for (const HY3RelayLeg& leg : legs) {
        if (leg.order < 1 || leg.order > 8)
            continue;
        const auto slot = size_t(leg.order - 1);
        if (slots.size() <= slot)
            slots.resize(slot + 1);
        slots[slot] = relayLegAthleteID(leg, athleteByNumber);
    }
    return slots;
}

ImportReport importHY3File(const HY3File& file, const QString& fileName, TeamDatabase& db,
                           const ImportOptions& options)
{
    ImportReport report;
    report.fileName = fileName;
    HY3Run run(file, db, options, report);
    run.athletes = buildAthleteMatchIndex(db);

    if (resultsLike(file)) {
        run.kind = HY3Kind::results;
    } else if (file.isEntriesFile() || std::any_of(file.teams.cbegin(), file.teams.cend(), [](const HY3Team& t) {
                   return hasSeededEntries(t.athletes);
               })) {
        run.kind = HY3Kind::entries;
    }
    if (file.title.toLower().contains(QLatin1String("best")))
        report.kind = QStringLiteral("Best Times (HY3)");
    else if (run.kind == HY3Kind::results)
        report.kind = QStringLiteral("Meet Results (HY3)");
    else if (run.kind == HY3Kind::entries)
        report.kind = QStringLiteral("Meet Entries (HY3)");
    else
        report.kind = QStringLiteral("Athletes/Teams (HY3)");

    if (run.kind != HY3Kind::roster) {
        // A database that gets its first meet from a youth file, with the
        // gender words never changed from men and women, reads its events as
        // the file does: "Girls 8 & Under", not "Women 8 & Under". A database
        // that already holds meets keeps the words its coach has seen.
        if (file.boysAndGirls && db.meets.isEmpty()
            && db.preferences.genderDesignation == GenderDesignation::menWomen)
            db.preferences.genderDesignation = GenderDesignation::boysGirls;
        QStringList teamCodes;
        for (const HY3Team& team : file.teams)
            teamCodes.append(team.code);
        // A meet line has 45 characters for the name: our own file of a meet
        // of a longer name, or of one in another script, finds it again.
        run.meetID = adoptImportedMeet(storedNameOfWrittenMeet(file.meetName, file.startDate, 45, db),
                                       file.startDate, file.endDate, file.ageUpDate, file.courseMode, file.facility,
                                       db, options, report, std::nullopt, teamCodes);
        run.swims = buildSwimImportIndex(db);
    }

    std::vector<const HY3Team*> blocks;
    for (const HY3Team& fileTeam : file.teams) {
        if (!options.onlyTeamCode.isEmpty() && fileTeam.code.compare(options.onlyTeamCode, Qt::CaseInsensitive) != 0)
            continue;
        blocks.push_back(&fileTeam);
    }
    importTeams(run, blocks);
    for (const auto& importSwimOff : run.swimOffs)
        importSwimOff();
    return report;
}

} // namespace qvl
