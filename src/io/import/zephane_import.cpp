/*
 * Writes one meet document into a TeamDatabase and returns a report of what happened.
 * importZephaneMeet builds a ZephaneImport over the document and the database, and run() drives
 * its passes in a fixed order: meet, sessions, events, roster, then relay seeds or results,
 * depending on the part. Each pass leaves tables that later ones read, such as the meet ID, the
 * database event of each document event, and the athletes, relay legs and exhibition marks by text
 * key. Document positions are indices into events_, so converted_ and eventIDs_ must stay aligned
 * with it, slot for slot. The free functions at the end read the file and do conversions that need
 * no run state.
 */
#include "io/import/zephane_import.h"

#include "analysis/athlete_ages.h"
#include "formats/sibling/zk_event_codes.h"
#include "io/athlete_matching.h"
#include "io/export_actions.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/import/import_file_reading.h"
#include "io/import/zephane_import_run.h"
#include "io/swim_import.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "store/backups/zip_archive_reader.h"
#include "model/round_titles.h"
#include "model/swim_time.h"

#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <map>
#include <tuple>

namespace qvl {

namespace zephane_import {
namespace {

// The meet's event of the document event's race, of either kind: number,
// letter, stroke, distance, sex, relay flag and ages.
std::optional<QUuid> sameRaceOfTheMeet(const QUuid& meetID, const MeetEvent& race, const TeamDatabase& db)
{
    const Meet* meet = findMeet(db, meetID);
    if (!meet)
        return std::nullopt;
    // An upper age of 99 or more means no upper limit, so 99 and 109 compare as equal, while 18
    // stays 18.
    const auto top = [](qint64 high) { return high >= 99 ? 109 : high; };
    for (const MeetEvent& e : meet->events)
        if (e.number == race.number && e.letter == race.letter && e.stroke == race.stroke
            && e.distance == race.distance && e.gender == race.gender && e.isRelay == race.isRelay
            && e.lowAge == race.lowAge && top(e.highAge) == top(race.highAge))
            return e.id;
    return std::nullopt;
}

// "5:30 PM": how session times are kept, whatever the user's locale.
QString clockText(const QDateTime& moment)
{
    const QTime t = moment.toLocalTime().time();
    // Hours 0 and 12 both show as 12: 00:05 becomes "12:05 AM" and 17:05 becomes "5:05 PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QString::number(hour12) + QLatin1Char(':') + QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
        + (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

// The pointer goes into db.meets itself, so edits through it reach the database. Look the meet up
// again after anything that may add or remove meets; null when no meet has the ID.
Meet* meetWithID(TeamDatabase& db, const QUuid& id)
{
    for (qsizetype i = 0; i < db.meets.size(); ++i)
        if (db.meets[i].id == id)
            return &db.meets[i];
    return nullptr;
}

} // namespace
} // namespace zephane_import

namespace zephane_import_run {

ImportReport ZephaneImport::run()
{
    // Built before any pass runs, because the roster and results passes hand this one index to
    // each athlete adoption.
    matchIndex_ = buildAthleteMatchIndex(db_);
    converted_ = zephaneMeetEvents(events_, part_);
    // The meet comes first because it sets meetID_, and sessions come before events because
    // importEvents reads the session number of each position from sessionByEvent_.
    importMeet();
    importSessions();
    importEvents();
    if (part_ == ZephaneImportPart::events)
        return report_;
    // Needs eventIDs_ and swimOffParents_ from importEvents, and fills the team, athlete, leg and
    // exhibition tables that both passes below look things up in.
    rosterPass();
    if (part_ == ZephaneImportPart::rosterAndEntries)
        importRelaySeeds();
    else
        importResults();
    return report_;
}

void ZephaneImport::importMeet()
{
    // A document without a course counts as SCY. The code is turned into a course and then into
    // the letter that adoption expects.
    const QString course = courseLetter(courseFromCode(doc_.course.value_or(QStringLiteral("SCY"))));
    meetID_ = adoptImportedMeet(doc_.name.value_or(QStringLiteral("Meet")), doc_.startDate, doc_.endDate,
                                doc_.ageUpDate, course, orEmpty(doc_.facility), db_, options_, report_);
    Meet* meet = zephane_import::meetWithID(db_, meetID_);
    if (!meet)
        return;
    // Lanes, city and state are written over the meet's own values only when the document gives
    // them, so an adopted meet keeps what the document leaves out. A lane count of zero or less
    // counts as not given.
    if (doc_.numLanes && *doc_.numLanes > 0)
        meet->lanes = *doc_.numLanes;
    if (doc_.city)
        meet->city = *doc_.city;
    if (doc_.state)
        meet->state = *doc_.state;
}

void ZephaneImport::importSessions()
{
    if (!doc_.sessions)
        return;
    for (const ZKSession& s : *doc_.sessions) {
        // A session without a positive number is passed over whole, so its events get no session
        // from it either.
        if (!s.sessionNumber || *s.sessionNumber <= 0)
            continue;
        const qint64 number = *s.sessionNumber;
        // The first session to list a position keeps it. This runs before the check for an
        // existing session, so events still get their number when the meet already has that
        // session.
        for (qint64 position : s.eventIndices.value_or(std::vector<qint64>{}))
            if (!sessionByEvent_.contains(position))
                sessionByEvent_.insert(position, number);
        Meet* meet = zephane_import::meetWithID(db_, meetID_);
        if (!meet)
            continue;
        // Sessions are matched by number alone and an existing one is left as it is. Sessions
        // added earlier in this loop count too, so a number repeated in the document is added
        // once.
        bool exists = false;
        for (const Session& existing : meet->sessions)
            exists = exists || existing.number == number;
        if (exists)
            continue;
        Session session;
        session.number = number;
        session.name = s.name ? *s.name : QStringLiteral("Session ") + QString::number(number);
        session.date = s.date;
        if (s.date) {
            // The day counts from 1 in local dates: a meet starting on the 1st with a session on
            // the 3rd gives 2 days and so day 3. A session dated before the start is held at day
            // 1.
            const qint64 days = meet->startDate.toLocalTime().date().daysTo(s.date->toLocalTime().date());
            session.day = std::max<qint64>(1, days + 1);
        }
        if (s.startTime)
            session.startTime = zephane_import::clockText(*s.startTime);
        if (s.warmupTime)
            session.warmupTime = zephane_import::clockText(*s.warmupTime);
        // A limit the document does not give is stored as 0.
        session.maxIndividual = s.maxIndivPerAthlete.value_or(0);
        session.maxRelay = s.maxRelayPerAthlete.value_or(0);
        session.maxCombined = s.maxCombinedPerAthlete.value_or(0);
        meet->sessions.push_back(session);
    }
}

void ZephaneImport::importEvents()
{
    // Parents are resolved before any event is adopted, so the next loop knows which swim-offs
    // need no event of their own. A swim-off whose parent key is missing or matches nothing is
    // left out of the table and imported like any other event.
    for (size_t i = 0; i < events_.size(); ++i) {
        const ZKEvent& e = events_[i];
        if (e.eventType != QStringLiteral("SwimOff") || !e.swimOffParentKey || e.swimOffParentKey->isEmpty())
            continue;
        if (const std::optional<qsizetype> parent = swimOffParentIndex(events_, *e.swimOffParentKey))
            swimOffParents_[qint64(i)] = qint64(*parent);
    }
    for (size_t i = 0; i < converted_.size(); ++i) {
        if (swimOffParents_.count(qint64(i))) {
            // An empty slot holds the swim-off's place, so that later positions still index
            // eventIDs_ correctly. The last loop fills it.
            eventIDs_.push_back(std::nullopt);
            continue;
        }
        const MeetEvent& c = converted_[i];
        ImportedEvent incoming;
        incoming.kind = c.kind;
        incoming.number = c.number;
        // A document's event number, 0 too, is the event's own.
        incoming.numbered = events_[i].eventNumber.has_value();
        incoming.letter = c.letter;
        incoming.gender = c.gender;
        incoming.stroke = c.stroke;
        incoming.isRelay = c.isRelay;
        incoming.distance = c.distance;
        incoming.lowAge = c.lowAge;
        incoming.highAge = c.highAge;
        incoming.numDives = c.numDives;
        incoming.rounds = c.rounds;
        incoming.diveBoard = c.diveBoard;
        // 0 stands for an event that no session listed.
        incoming.session = sessionByEvent_.value(qint64(i), 0);
        // A results import of a document whose event holds no swim (the
        // document of an entries meet) has nothing to file there: the meet's
        // event of that race, of the other kind, is the event, and none is
        // added beside it.
        if (part_ == ZephaneImportPart::results && events_[i].results.value_or(std::vector<ZKResult>{}).empty())
            if (const auto same = zephane_import::sameRaceOfTheMeet(meetID_, c, db_)) {
                eventIDs_.push_back(same);
                continue;
            }
        eventIDs_.push_back(adoptImportedEvent(meetID_, incoming, db_, report_));
    }
    // Done after all events are placed, since a parent may stand later in the document than its
    // swim-off. One pass is enough because swimOffParentIndex never returns another swim-off. If
    // the parent got no event, the swim-off has none either.
    for (const auto& [swimOff, parent] : swimOffParents_)
        if (parent < qint64(eventIDs_.size()))
            eventIDs_[size_t(swimOff)] = eventIDs_[size_t(parent)];
}

void ZephaneImport::rosterPass()
{
    // The dive lists use the same keys as individualKey, which is how importAthleteEntries finds a
    // diver's list.
    diveCodesByKey_ = doc_.diveCodesBySheet();
    // Relay exhibition marks are gathered for all teams before the team filter below. Key and
    // round are built as in importResults, so a mark without a round covers every round of that
    // relay.
    for (size_t i = 0; i < events_.size(); ++i)
        for (const ZKEntry& seed : events_[i].relaySeedEntries.value_or(std::vector<ZKEntry>{}))
            if (seed.isExhibition.value_or(false))
                exhibitionKeys_.insert(roundedKey(
                    relayKey(qint64(i), orEmpty(seed.relayTeamAbbr), letterOf(seed.relayTeamLetter),
                             relayAgesAt(seed, qint64(i)), seed.relayNumber),
                    seed.relayRound));

    for (const ZKTeam& team : doc_.teams.value_or(std::vector<ZKTeam>{})) {
        const QString abbr = orEmpty(team.abbreviation);
        // An empty team code takes every team. Otherwise a team that does not match is passed over
        // with all its athletes, ignoring case.
        if (!options_.onlyTeamCode.isEmpty() && options_.onlyTeamCode.compare(abbr, Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QUuid> teamID = adoptImportedTeam(abbr, team.name.value_or(abbr), orEmpty(team.shortName),
                                                              orEmpty(team.lsc), QString(), db_, options_, report_);
        // Codes are stored in upper case, so every lookup has to upper-case its code too. A team
        // that was not adopted stays out of the table, but its athletes are still offered for
        // adoption without a team.
        if (teamID)
            teamIDsByCode_.insert(abbr.toUpper(), *teamID);
        for (const ZKAthlete& athlete : team.athletes.value_or(std::vector<ZKAthlete>{})) {
            ImportedAthlete incoming;
            incoming.lastName = orEmpty(athlete.lastName);
            incoming.firstName = orEmpty(athlete.firstName);
            incoming.preferredName = orEmpty(athlete.preferredName);
            incoming.gender = genderFromCode(athlete.gender.value_or(QStringLiteral("M")));
            incoming.registrationID = orEmpty(athlete.registrationID);
            incoming.birthDate = athlete.birthDate;
            incoming.age = athlete.age.value_or(0);
            incoming.schoolYear = orEmpty(athlete.year);
            incoming.teamID = teamID;
            const std::optional<QUuid> athleteID = adoptImportedAthlete(incoming, matchIndex_, db_, options_, report_);
            // Without an adopted athlete there is no ID to file, so the entries and relay legs
            // listed under this swimmer are dropped as well.
            if (!athleteID)
                continue;
            // Names in lower case and the team in upper case, as in "smith|ann|ABC". importResults
            // has to build exactly the same text to find the swimmer.
            const QString nameKey = incoming.lastName.toLower() + bar + incoming.firstName.toLower() + bar
                + abbr.toUpper();
            rememberAthlete(nameKey, *athleteID);
            // A girl and a boy of one name on one team: a swim of a girls'
            // or boys' event is the one of its sex.
            rememberAthlete(nameKey + bar + rawValue(incoming.gender), *athleteID);
            for (const ZKEntry& entry : athlete.entries.value_or(std::vector<ZKEntry>{})) {
                if (!entry.eventIndex)
                    continue;
                const qint64 leg = entry.relayLeg.value_or(0);
                // Leg 0 or no leg means an individual entry. From 1 to the largest leg it is a
                // place in a relay, and anything above that is reported and dropped.
                if (leg <= 0) {
                    if (entry.isExhibition.value_or(false))
                        exhibitionKeys_.insert(roundedKey(
                            individualKey(*entry.eventIndex, incoming.lastName, incoming.firstName, abbr),
                            entry.relayRound));
                } else if (leg > maxZephaneRelayLeg) {
                    report_.exceptions.append(QStringLiteral("Relay leg ") + QString::number(leg) + QStringLiteral(" of ")
                                              + incoming.firstName + QLatin1Char(' ') + incoming.lastName
                                              + QStringLiteral(" ignored."));
                } else {
                    // A relay entry may name a relay team of its own. Without one, the swimmer's
                    // team is used.
                    const QString relayAbbr =
                        entry.relayTeamAbbr && !entry.relayTeamAbbr->isEmpty() ? *entry.relayTeamAbbr : abbr;
                    // The round is always appended, even when empty, so legs listed without a
                    // round are stored under a key ending in a bare bar. importResults falls back
                    // to that key.
                    const QString key = relayKey(*entry.eventIndex, relayAbbr, letterOf(entry.relayTeamLetter),
                                                 relayAgesAt(entry, *entry.eventIndex), entry.relayNumber)
                        + bar + orEmpty(entry.relayRound).toLower();
                    // When two swimmers are listed for one leg of the same relay and round, the
                    // later one replaces the earlier.
                    relayLegsByKey_[key].insert(leg, *athleteID);
                }
            }
            // Runs inside the athlete loop because the entries need the ID just adopted. A results
            // import adds no meet entries here.
            if (part_ == ZephaneImportPart::rosterAndEntries)
                importAthleteEntries(athlete, *athleteID, teamID, abbr);
        }
    }
}

void ZephaneImport::rememberAthlete(const QString& key, const QUuid& id)
{
    // Seeing the same athlete again under a key is harmless. Two different IDs under one key put
    // both into the set of namesakes, and importResults then no longer picks either by name alone.
    const auto known = athleteIDsByKey_.constFind(key);
    if (known != athleteIDsByKey_.constEnd() && *known != id) {
        QSet<QUuid>& namesakes = namesakesByKey_[key];
        namesakes.insert(*known);
        namesakes.insert(id);
    }
    // The newest ID wins in the plain table, so a reader must look in namesakesByKey_ first.
    athleteIDsByKey_.insert(key, id);
}

// The stored swim of one of `namesakes` that is this very swim (same meet,
// race, round, outcome and time), not yet claimed by another result.
std::optional<QUuid> ZephaneImport::storedSameSwim(const SwimResult& swim, const QSet<QUuid>& namesakes)
{
    const bool diving = swim.stroke == Stroke::diving;
    for (const SwimResult& stored : db_.results) {
        if (stored.isRelay || stored.meetID != swim.meetID || !stored.athleteID
            || !namesakes.contains(*stored.athleteID) || claimedSwimIDs_.contains(stored.id))
            continue;
        // Events are compared only when both swims have one. A stored swim without an event can
        // still match by stroke, distance and round.
        if (stored.eventID && swim.eventID && *stored.eventID != *swim.eventID)
            continue;
        if (stored.stroke != swim.stroke || stored.distance != swim.distance || stored.round != swim.round
            || stored.status != swim.status || stored.legType != swim.legType)
            continue;
        // A dive is compared by its points, since its time is stored as 0.
        const double a = diving ? stored.divePointsTotal : stored.time;
        const double b = diving ? swim.divePointsTotal : swim.time;
        // Compared in whole hundredths, so floating-point noise does not part equal times: 58.21
        // and 58.2100001 both give 5821.
        if (std::llround(a * 100.0) != std::llround(b * 100.0))
            continue;
        // Claimed at once, so a second result with the same time has to find another stored swim
        // or go unmatched.
        claimedSwimIDs_.insert(stored.id);
        return stored.athleteID;
    }
    return std::nullopt;
}

void ZephaneImport::importAthleteEntries(const ZKAthlete& athlete, const QUuid& athleteID,
                                         const std::optional<QUuid>& teamID, const QString& abbr)
{
    for (const ZKEntry& doc : athlete.entries.value_or(std::vector<ZKEntry>{})) {
        // Entries at a position outside the events, in a swim-off, or in an event that was not
        // placed are skipped. After this check doc.eventIndex is known to hold a value.
        const std::optional<QUuid> eventID = entryEventID(doc.eventIndex);
        if (!eventID)
            continue;
        const qint64 leg = doc.relayLeg.value_or(0);
        if (leg < 1) {
            MeetEntry entry;
            entry.meetID = meetID_;
            entry.eventID = eventID;
            entry.athleteID = athleteID;
            entry.teamID = teamID;
            entry.relayLetter = QStringLiteral("A");
            entry.isExhibition = doc.isExhibition.value_or(false);
            entry.isAlternate = doc.isAlternate.value_or(false);
            entry.isBonus = doc.isBonus.value_or(false);
            entry.heat = doc.assignedHeat.value_or(0);
            entry.lane = doc.assignedLane.value_or(0);
            // A seed of 0 or less is no seed, and then the entry keeps its default time and
            // course. A seed without a course counts as SCY.
            if (doc.seedTime && *doc.seedTime > 0) {
                entry.customTime = *doc.seedTime;
                entry.customCourse = courseFromCode(doc.seedCourse.value_or(QStringLiteral("SCY")));
            }
            // Any non-empty scratch status marks the entry as scratched, whatever its text.
            if (doc.scratchStatus && !doc.scratchStatus->isEmpty())
                entry.isScratched = true;
            const auto dives = diveCodesByKey_.find(
                individualKey(*doc.eventIndex, orEmpty(athlete.lastName), orEmpty(athlete.firstName), abbr));
            if (dives != diveCodesByKey_.end() && !dives->second.isEmpty())
                entry.diveList = dives->second;
            // An existing entry of this athlete in this event is kept unchanged and the document's
            // is counted as a duplicate. Entries added earlier in this import are checked too.
            bool duplicate = false;
            for (const MeetEntry& existing : db_.entries)
                if (isSameIndividualEntry(existing, meetID_, athleteID, eventID)) {
                    duplicate = true;
                    break;
                }
            if (duplicate) {
                report_.duplicatesSkipped += 1;
            } else {
                db_.entries.append(entry);
                report_.entriesAdded += 1;
            }
            continue;
        }
        // Legs beyond the largest relay were reported by the roster pass.
        if (leg > maxZephaneRelayLeg)
            continue;
        const QString letter = letterOf(doc.relayTeamLetter);
        // Each swimmer brings only their own leg, so the first one met creates the relay's entry
        // and teammates listed later find it here and fill their slots.
        qsizetype found = -1;
        for (qsizetype i = 0; i < db_.entries.size(); ++i)
            if (isSameRelayEntry(db_.entries[i], meetID_, teamID, eventID, letter)) {
                found = i;
                break;
            }
        if (found < 0) {
            MeetEntry entry;
            entry.meetID = meetID_;
            entry.eventID = eventID;
            entry.isRelay = true;
            entry.relayLetter = letter;
            entry.teamID = teamID;
            entry.heat = doc.assignedHeat.value_or(0);
            entry.lane = doc.assignedLane.value_or(0);
            entry.isExhibition = doc.isExhibition.value_or(false);
            if (doc.seedTime && *doc.seedTime > 0)
                entry.customTime = *doc.seedTime;
            db_.entries.append(entry);
            report_.entriesAdded += 1;
            // The entry is reached by index because the append may move the list. The reference
            // below is taken only afterwards.
            found = db_.entries.size() - 1;
        }
        MeetEntry& relay = db_.entries[found];
        // At least four slots, more for a higher leg: leg 2 gives four slots and index 1, leg 6
        // gives six slots and index 5. The list only grows, so legs already set stay.
        const size_t slots = size_t(std::max<qint64>(4, leg));
        const size_t slot = size_t(leg - 1);
        auto padded = [slots](RelayLegs& legs) {
            if (legs.size() < slots)
                legs.resize(slots);
        };
        const QString round = orEmpty(doc.relayRound).toLower();
        // A prelim or semi leg goes into the early lineup and into the main lineup only where that
        // slot is still empty. A leg of any other round overwrites the main slot, so its swimmer
        // wins whichever is listed first.
        if (round.startsWith(QLatin1String("prelim")) || round.startsWith(QLatin1String("semi"))) {
            RelayLegs prelim = relay.prelimRelayLegs.value_or(RelayLegs{});
            padded(prelim);
            prelim[slot] = athleteID;
            relay.prelimRelayLegs = prelim;
            padded(relay.relayLegs);
            if (!relay.relayLegs[slot])
                relay.relayLegs[slot] = athleteID;
        } else {
            padded(relay.relayLegs);
            relay.relayLegs[slot] = athleteID;
        }
    }
}

void ZephaneImport::importRelaySeeds()
{
    for (size_t i = 0; i < events_.size(); ++i) {
        const std::optional<QUuid> eventID = entryEventID(qint64(i));
        if (!eventID)
            continue;
        for (const ZKEntry& seed : events_[i].relaySeedEntries.value_or(std::vector<ZKEntry>{})) {
            const auto team = teamIDsByCode_.constFind(orEmpty(seed.relayTeamAbbr).toUpper());
            // Only teams adopted in the roster pass are in this table, so the team filter holds
            // here as well, and a seed of an unlisted team is skipped.
            if (team == teamIDsByCode_.constEnd())
                continue;
            const std::optional<QUuid> teamID = *team;
            const QString letter = letterOf(seed.relayTeamLetter);
            const bool scratched = seed.scratchStatus && !seed.scratchStatus->isEmpty();
            qsizetype found = -1;
            for (qsizetype k = 0; k < db_.entries.size(); ++k)
                if (isSameRelayEntry(db_.entries[k], meetID_, teamID, eventID, letter)) {
                    found = k;
                    break;
                }
            if (found < 0) {
                MeetEntry entry;
                entry.meetID = meetID_;
                entry.eventID = eventID;
                entry.isRelay = true;
                entry.relayLetter = letter;
                entry.teamID = teamID;
                // No swimmer was listed for this relay, so it starts with four empty legs.
                entry.relayLegs = RelayLegs(4);
                entry.heat = seed.assignedHeat.value_or(0);
                entry.lane = seed.assignedLane.value_or(0);
                entry.isExhibition = seed.isExhibition.value_or(false);
                entry.isAlternate = seed.isAlternate.value_or(false);
                entry.isBonus = seed.isBonus.value_or(false);
                if (seed.seedTime && *seed.seedTime > 0)
                    entry.customTime = *seed.seedTime;
                if (scratched)
                    entry.isScratched = true;
                db_.entries.append(entry);
                report_.entriesAdded += 1;
                continue;
            }
            MeetEntry& relay = db_.entries[found];
            // The entry exists already, from the roster pass or from before the import. The seed
            // only adds to it: a missing time leaves the stored one, and the flags below are set
            // but not cleared.
            if (seed.seedTime && *seed.seedTime > 0)
                relay.customTime = *seed.seedTime;
            // Heat and lane change together, so a lane is not paired with the heat of another
            // assignment.
            if (seed.assignedHeat && *seed.assignedHeat > 0) {
                relay.heat = *seed.assignedHeat;
                relay.lane = seed.assignedLane.value_or(0);
            }
            if (seed.isExhibition.value_or(false))
                relay.isExhibition = true;
            if (seed.isBonus.value_or(false))
                relay.isBonus = true;
            if (scratched)
                relay.isScratched = true;
        }
    }
}

} // namespace zephane_import_run

ZKMeet readZephaneMeetFile(const QString& path)
{
    // Errors carry the bare file name, without its folders.
    const QString name = QFileInfo(path).fileName();
    const std::optional<QByteArray> bytes = readWholeImportFile(path);
    if (!bytes)
        throw Error(QStringLiteral("Couldn't read the file"), name);
    // An archive is opened one level deep and only its meet document is
    // inflated, within the meet reader's limit; a plain file is decoded as it
    // is.
    return ZKMeet::readMeetDocument(*bytes, name);
}

ImportReport importZephaneMeet(const ZKMeet& meet, const QString& fileName, ZephaneImportPart part, TeamDatabase& db,
                               const ImportOptions& options)
{
    // The import object keeps references to the document, database and options, so all three have
    // to outlive run(). The report is returned by value.
    return zephane_import_run::ZephaneImport(meet, fileName, part, db, options).run();
}

std::vector<MeetEvent> zephaneMeetEvents(const std::vector<ZKEvent>& events, ZephaneImportPart part)
{
    const EventKind kind = part == ZephaneImportPart::results ? EventKind::result : EventKind::entry;
    std::vector<MeetEvent> out;
    out.reserve(events.size());
    // Swim-offs are converted as well, which keeps the result the same length as the input and
    // lets one position index both.
    for (const ZKEvent& e : events)
        out.push_back(meetEventFromZK(e, kind));
    return out;
}

std::optional<qsizetype> swimOffParentIndex(const std::vector<ZKEvent>& events, const QString& key)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].stableID == key && events[i].eventType != QStringLiteral("SwimOff"))
            return qsizetype(i);
    return std::nullopt;
}

RelayLegs orderedRelayLegs(qint64 from, qint64 through, const QHash<qint64, QUuid>& legs)
{
    RelayLegs out;
    // A missing leg leaves an empty slot, so positions hold: legs 1 and 3 asked for from 1 through
    // 4 give first, none, third, none. If from is above through, the list is empty.
    for (qint64 leg = from; leg <= through; ++leg) {
        const auto found = legs.constFind(leg);
        out.push_back(found == legs.constEnd() ? std::nullopt : std::optional<QUuid>(*found));
    }
    return out;
}

} // namespace qvl
