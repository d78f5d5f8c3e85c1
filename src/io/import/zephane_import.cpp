#include "io/import/zephane_import.h"

#include "analysis/athlete_ages.h"
#include "formats/sibling/zk_event_codes.h"
#include "io/athlete_matching.h"
#include "io/export_actions.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/import/import_file_reading.h"
#include "io/swim_import.h"
#include "model/text_fields.h"
#include "platform/error.h"
#include "store/zip_archive_reader.h"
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
    const auto top = [](qint64 high) { return high >= 99 ? 109 : high; };
    for (const MeetEvent& e : meet->events)
        if (e.number == race.number && e.letter == race.letter && e.stroke == race.stroke
            && e.distance == race.distance && e.gender == race.gender && e.isRelay == race.isRelay
            && e.lowAge == race.lowAge && top(e.highAge) == top(race.highAge))
            return e.id;
    return std::nullopt;
}

} // namespace
} // namespace zephane_import

namespace {

const QString bar = QStringLiteral("|");

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString letterOf(const std::optional<QString>& letter)
{
    return letter.value_or(QStringLiteral("A"));
}

QString individualKey(qint64 position, const QString& last, const QString& first, const QString& abbr)
{
    return QString::number(position) + bar + last.toLower() + bar + first.toLower() + bar + abbr.toUpper();
}

// Relays of one event, team and letter in several age groups (a masters
// event scoring each summed-age group) are several relays: the age group is
// part of what names one.
QString relayKey(qint64 position, const QString& abbr, const QString& letter, const std::pair<qint64, qint64>& ages)
{
    return QString::number(position) + bar + abbr.toUpper() + bar + letter + bar + QString::number(ages.first)
        + QLatin1Char('-') + QString::number(ages.second);
}

// An exhibition entry that names a round marks that round only: a swimmer
// may swim a prelim as exhibition and the final for points.
QString roundedKey(const QString& key, const std::optional<QString>& round)
{
    const QString text = trimmedSpacesAndTabs(round.value_or(QString())).toLower();
    return text.isEmpty() ? key : key + bar + text;
}

// "5:30 PM": how session times are kept, whatever the user's locale.
QString clockText(const QDateTime& moment)
{
    const QTime t = moment.toLocalTime().time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QString::number(hour12) + QLatin1Char(':') + QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
        + (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

Meet* meetWithID(TeamDatabase& db, const QUuid& id)
{
    for (qsizetype i = 0; i < db.meets.size(); ++i)
        if (db.meets[i].id == id)
            return &db.meets[i];
    return nullptr;
}

double roundedToHundredths(double t)
{
    return std::round(t * 100.0) / 100.0;
}

ResultStatus documentStatus(const std::optional<QString>& status, double time, bool diving)
{
    const QString s = status.value_or(QStringLiteral("official"));
    if (s == QLatin1String("DQ"))
        return ResultStatus::dq;
    if (s == QLatin1String("NS"))
        return ResultStatus::ns;
    if (s == QLatin1String("DNF"))
        return ResultStatus::dnf;
    // Our own documents keep a declared false start apart from a
    // disqualification.
    if (s == QLatin1String("DFS"))
        return ResultStatus::dfs;
    if (s == QLatin1String("SCR"))
        return ResultStatus::scratch;
    return (time > 0 || diving) ? ResultStatus::ok : ResultStatus::ns;
}

// One import: the document, the database and the working tables.
class ZephaneImport {
public:
    ZephaneImport(const ZKMeet& doc, const QString& fileName, ZephaneImportPart part, TeamDatabase& db,
                  const ImportOptions& options)
        : doc_(doc), part_(part), db_(db), options_(options),
          events_(doc.events.value_or(std::vector<ZKEvent>{}))
    {
        report_.kind = QStringLiteral("Zephane (") + zephaneImportPartTitle(part) + QLatin1Char(')');
        report_.fileName = fileName;
    }

    ImportReport run();

private:
    void importMeet();
    void importSessions();
    void importEvents();
    void rosterPass();
    void importAthleteEntries(const ZKAthlete& athlete, const QUuid& athleteID, const std::optional<QUuid>& teamID,
                              const QString& abbr);
    void importRelaySeeds();
    void importResults();
    void rememberAthlete(const QString& key, const QUuid& id);
    std::optional<QUuid> storedSameSwim(const SwimResult& swim, const QSet<QUuid>& namesakes);

    // The database event of a document position an entry may go to; none for
    // a position outside the events, a swim-off, or an event not placed.
    std::optional<QUuid> entryEventID(const std::optional<qint64>& position) const
    {
        if (!position || *position < 0 || *position >= qint64(eventIDs_.size()) || swimOffParents_.contains(*position))
            return std::nullopt;
        return eventIDs_[size_t(*position)];
    }

    // The converted event whose ages a swim at a document position takes
    // when it gives none of its own: a swim-off's are its parent's.
    MeetEvent raceAt(qint64 position) const
    {
        if (const auto parent = swimOffParents_.find(position); parent != swimOffParents_.end())
            position = parent->second;
        if (position < 0 || position >= qint64(converted_.size()))
            return MeetEvent{};
        return converted_[size_t(position)];
    }
    std::pair<qint64, qint64> relayAgesAt(const ZKEntry& entry, qint64 position) const
    {
        return zkRelayAges(entry, raceAt(position));
    }

    const ZKMeet& doc_;
    ZephaneImportPart part_;
    TeamDatabase& db_;
    const ImportOptions& options_;
    ImportReport report_;
    std::vector<ZKEvent> events_;
    std::vector<MeetEvent> converted_;
    AthleteMatchIndex matchIndex_;
    QUuid meetID_;

    std::vector<std::optional<QUuid>> eventIDs_;
    QHash<qint64, qint64> sessionByEvent_;
    std::map<qint64, qint64> swimOffParents_;
    QHash<QString, QUuid> teamIDsByCode_;
    QHash<QString, QUuid> athleteIDsByKey_;
    // Name keys the document lists more than one of our athletes under: a
    // result names its swimmer by name and team only, so it cannot say
    // which of them swam.
    QHash<QString, QSet<QUuid>> namesakesByKey_;
    // Stored swims a namesake's result was found to be, so two results of
    // one time are not both taken as the same stored swim.
    QSet<QUuid> claimedSwimIDs_;
    QSet<QString> exhibitionKeys_;
    QHash<QString, QHash<qint64, QUuid>> relayLegsByKey_;
    // Relay keys (event, team, letter, age group, round) that two results of
    // the document share (a document that gives no relay its own age group,
    // or a club entered twice): the legs listed under such a key may be
    // either relay's, so neither takes them.
    QSet<QString> sharedRelayKeys_;
    // The age groups the document's relays of each event, team and letter
    // swim in.
    QHash<QString, QSet<QString>> relayAgeGroups_;
    std::map<QString, QStringList> diveCodesByKey_;
};

ImportReport ZephaneImport::run()
{
    matchIndex_ = buildAthleteMatchIndex(db_);
    converted_ = zephaneMeetEvents(events_, part_);
    importMeet();
    importSessions();
    importEvents();
    if (part_ == ZephaneImportPart::events)
        return report_;
    rosterPass();
    if (part_ == ZephaneImportPart::rosterAndEntries)
        importRelaySeeds();
    else
        importResults();
    return report_;
}

void ZephaneImport::importMeet()
{
    const QString course = courseLetter(courseFromCode(doc_.course.value_or(QStringLiteral("SCY"))));
    meetID_ = adoptImportedMeet(doc_.name.value_or(QStringLiteral("Meet")), doc_.startDate, doc_.endDate,
                                doc_.ageUpDate, course, orEmpty(doc_.facility), db_, options_, report_);
    Meet* meet = meetWithID(db_, meetID_);
    if (!meet)
        return;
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
        if (!s.sessionNumber || *s.sessionNumber <= 0)
            continue;
        const qint64 number = *s.sessionNumber;
        for (qint64 position : s.eventIndices.value_or(std::vector<qint64>{}))
            if (!sessionByEvent_.contains(position))
                sessionByEvent_.insert(position, number);
        Meet* meet = meetWithID(db_, meetID_);
        if (!meet)
            continue;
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
            const qint64 days = meet->startDate.toLocalTime().date().daysTo(s.date->toLocalTime().date());
            session.day = std::max<qint64>(1, days + 1);
        }
        if (s.startTime)
            session.startTime = clockText(*s.startTime);
        if (s.warmupTime)
            session.warmupTime = clockText(*s.warmupTime);
        session.maxIndividual = s.maxIndivPerAthlete.value_or(0);
        session.maxRelay = s.maxRelayPerAthlete.value_or(0);
        session.maxCombined = s.maxCombinedPerAthlete.value_or(0);
        meet->sessions.push_back(session);
    }
}

void ZephaneImport::importEvents()
{
    for (size_t i = 0; i < events_.size(); ++i) {
        const ZKEvent& e = events_[i];
        if (e.eventType != QStringLiteral("SwimOff") || !e.swimOffParentKey || e.swimOffParentKey->isEmpty())
            continue;
        if (const std::optional<qsizetype> parent = swimOffParentIndex(events_, *e.swimOffParentKey))
            swimOffParents_[qint64(i)] = qint64(*parent);
    }
    for (size_t i = 0; i < converted_.size(); ++i) {
        if (swimOffParents_.count(qint64(i))) {
            eventIDs_.push_back(std::nullopt);
            continue;
        }
        const MeetEvent& c = converted_[i];
        ImportedEvent incoming;
        incoming.kind = c.kind;
        incoming.number = c.number;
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
    for (const auto& [swimOff, parent] : swimOffParents_)
        if (parent < qint64(eventIDs_.size()))
            eventIDs_[size_t(swimOff)] = eventIDs_[size_t(parent)];
}

void ZephaneImport::rosterPass()
{
    diveCodesByKey_ = doc_.diveCodesBySheet();
    for (size_t i = 0; i < events_.size(); ++i)
        for (const ZKEntry& seed : events_[i].relaySeedEntries.value_or(std::vector<ZKEntry>{}))
            if (seed.isExhibition.value_or(false))
                exhibitionKeys_.insert(roundedKey(
                    relayKey(qint64(i), orEmpty(seed.relayTeamAbbr), letterOf(seed.relayTeamLetter),
                             relayAgesAt(seed, qint64(i))),
                    seed.relayRound));

    for (const ZKTeam& team : doc_.teams.value_or(std::vector<ZKTeam>{})) {
        const QString abbr = orEmpty(team.abbreviation);
        if (!options_.onlyTeamCode.isEmpty() && options_.onlyTeamCode.compare(abbr, Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QUuid> teamID = adoptImportedTeam(abbr, team.name.value_or(abbr), orEmpty(team.shortName),
                                                              orEmpty(team.lsc), QString(), db_, options_, report_);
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
            if (!athleteID)
                continue;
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
                    const QString relayAbbr =
                        entry.relayTeamAbbr && !entry.relayTeamAbbr->isEmpty() ? *entry.relayTeamAbbr : abbr;
                    const QString key = relayKey(*entry.eventIndex, relayAbbr, letterOf(entry.relayTeamLetter),
                                                 relayAgesAt(entry, *entry.eventIndex))
                        + bar + orEmpty(entry.relayRound).toLower();
                    relayLegsByKey_[key].insert(leg, *athleteID);
                }
            }
            if (part_ == ZephaneImportPart::rosterAndEntries)
                importAthleteEntries(athlete, *athleteID, teamID, abbr);
        }
    }
}

void ZephaneImport::rememberAthlete(const QString& key, const QUuid& id)
{
    const auto known = athleteIDsByKey_.constFind(key);
    if (known != athleteIDsByKey_.constEnd() && *known != id) {
        QSet<QUuid>& namesakes = namesakesByKey_[key];
        namesakes.insert(*known);
        namesakes.insert(id);
    }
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
        if (stored.eventID && swim.eventID && *stored.eventID != *swim.eventID)
            continue;
        if (stored.stroke != swim.stroke || stored.distance != swim.distance || stored.round != swim.round
            || stored.status != swim.status || stored.legType != swim.legType)
            continue;
        const double a = diving ? stored.divePointsTotal : stored.time;
        const double b = diving ? swim.divePointsTotal : swim.time;
        if (std::llround(a * 100.0) != std::llround(b * 100.0))
            continue;
        claimedSwimIDs_.insert(stored.id);
        return stored.athleteID;
    }
    return std::nullopt;
}

void ZephaneImport::importAthleteEntries(const ZKAthlete& athlete, const QUuid& athleteID,
                                         const std::optional<QUuid>& teamID, const QString& abbr)
{
    for (const ZKEntry& doc : athlete.entries.value_or(std::vector<ZKEntry>{})) {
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
            if (doc.seedTime && *doc.seedTime > 0) {
                entry.customTime = *doc.seedTime;
                entry.customCourse = courseFromCode(doc.seedCourse.value_or(QStringLiteral("SCY")));
            }
            if (doc.scratchStatus && !doc.scratchStatus->isEmpty())
                entry.isScratched = true;
            const auto dives = diveCodesByKey_.find(
                individualKey(*doc.eventIndex, orEmpty(athlete.lastName), orEmpty(athlete.firstName), abbr));
            if (dives != diveCodesByKey_.end() && !dives->second.isEmpty())
                entry.diveList = dives->second;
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
            found = db_.entries.size() - 1;
        }
        MeetEntry& relay = db_.entries[found];
        const size_t slots = size_t(std::max<qint64>(4, leg));
        const size_t slot = size_t(leg - 1);
        auto padded = [slots](RelayLegs& legs) {
            if (legs.size() < slots)
                legs.resize(slots);
        };
        const QString round = orEmpty(doc.relayRound).toLower();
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
            if (seed.seedTime && *seed.seedTime > 0)
                relay.customTime = *seed.seedTime;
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

void ZephaneImport::importResults()
{
    SwimImportIndex swims = buildSwimImportIndex(db_);
    const Meet* meetRecord = findMeet(db_, meetID_);
    if (!meetRecord)
        return;
    const Meet meet = *meetRecord;
    {
        QSet<QString> seen;
        for (size_t i = 0; i < events_.size(); ++i) {
            const MeetEvent race = raceAt(qint64(i));
            if (!race.isRelay)
                continue;
            for (const ZKResult& r : events_[i].results.value_or(std::vector<ZKResult>{})) {
                const QString abbr = r.relayTeamAbbr && !r.relayTeamAbbr->isEmpty() ? *r.relayTeamAbbr
                                                                                    : orEmpty(r.athleteTeamAbbr);
                const QString letter = letterOf(r.relayTeamLetter);
                const std::pair<qint64, qint64> ages = zkSwimAges(r, race);
                const QString key = relayKey(qint64(i), abbr, letter, ages) + bar + orEmpty(r.round).toLower();
                if (seen.contains(key))
                    sharedRelayKeys_.insert(key);
                seen.insert(key);
                relayAgeGroups_[QString::number(i) + bar + abbr.toUpper() + bar + letter].insert(
                    QString::number(ages.first) + QLatin1Char('-') + QString::number(ages.second));
            }
        }
    }
    for (size_t i = 0; i < events_.size(); ++i) {
        const qint64 position = qint64(i);
        if (!eventIDs_[i])
            continue;
        const auto parent = swimOffParents_.find(position);
        const MeetEvent& event = converted_[size_t(parent != swimOffParents_.end() ? parent->second : position)];
        const ZKEvent& docEvent = events_[i];
        const bool diving = event.stroke == Stroke::diving;
        for (const ZKResult& r : docEvent.results.value_or(std::vector<ZKResult>{})) {
            const QString status = orEmpty(r.status);
            if ((status == QLatin1String("official") || status == QLatin1String("unofficial") || status.isEmpty())
                && !(r.finishTime && *r.finishTime > 0))
                continue;
            const QString abbr = r.relayTeamAbbr && !r.relayTeamAbbr->isEmpty() ? *r.relayTeamAbbr
                                                                                : orEmpty(r.athleteTeamAbbr);
            if (!options_.onlyTeamCode.isEmpty() && options_.onlyTeamCode.compare(abbr, Qt::CaseInsensitive) != 0)
                continue;
            std::optional<QUuid> teamID;
            if (const auto known = teamIDsByCode_.constFind(abbr.toUpper()); known != teamIDsByCode_.constEnd())
                teamID = *known;
            else
                teamID = adoptImportedTeam(abbr, abbr, QString(), QString(), QString(), db_, options_, report_);

            const double finish = roundedToHundredths(r.finishTime.value_or(0));
            SwimResult swim;
            swim.meetID = meetID_;
            swim.eventID = eventIDs_[i];
            swim.eventNumber = event.number;
            swim.teamID = teamID;
            swim.isRelay = event.isRelay;
            swim.gender = event.gender;
            swim.stroke = event.stroke;
            // A relay of an event that scores several age groups keeps its
            // own.
            std::tie(swim.lowAge, swim.highAge) = zkSwimAges(r, event);
            swim.distance = diving ? 0 : event.distance;
            swim.round = ZKMeet::round(r.round, docEvent.eventType);
            // A document of ours gives each swim its own course and day;
            // the sibling program's give the meet's.
            swim.course = r.course && !r.course->isEmpty() ? courseFromCode(*r.course) : meet.course();
            swim.time = diving ? 0 : finish;
            swim.status = documentStatus(r.status, finish, diving);
            swim.dqCode = orEmpty(r.dqCode);
            swim.isExhibition = options_.markImportedAsExhibition;
            swim.place = r.place.value_or(0);
            swim.points = swim.round == Round::swimOff ? 0 : r.points.value_or(0);
            swim.heat = r.heat.value_or(0);
            swim.lane = r.lane.value_or(0);
            swim.reactionTime = r.reactionTime.value_or(0);
            if (options_.includeSplits)
                swim.splits = normalizedSplits(r.splits.value_or(std::vector<double>{}), std::nullopt, finish);
            swim.legType = LegType::actual;
            swim.swimDate = r.swimDate ? std::optional<QDateTime>(r.swimDate->toLocalTime()) : meet.startDate;
            swim.divePointsTotal = diving ? finish : 0;

            if (event.isRelay) {
                swim.relayLetter = letterOf(r.relayTeamLetter);
                const QString key = relayKey(position, abbr, swim.relayLetter, {swim.lowAge, swim.highAge});
                if (exhibitionKeys_.contains(key) || exhibitionKeys_.contains(roundedKey(key, r.round)))
                    swim.isExhibition = true;
                const QString roundKey = key + bar + orEmpty(r.round).toLower();
                auto legs = relayLegsByKey_.constFind(roundKey);
                if (legs == relayLegsByKey_.constEnd())
                    legs = relayLegsByKey_.constFind(key + bar);
                if (sharedRelayKeys_.contains(roundKey)) {
                    // Which of the relays each listed leg swam for the
                    // document does not say: none is given another's.
                    const QString line = QStringLiteral("Relay ") + abbr + QLatin1Char(' ') + swim.relayLetter
                        + QStringLiteral(" \u00b7 event ") + QString::number(event.number) + QStringLiteral(", ")
                        + eventDisplayName(event.stroke, event.distance, true) + QStringLiteral(", ")
                        + roundWord(swim.round)
                        + QStringLiteral(": the file holds two relays of that team and letter in the event's "
                                         "same age group, and its legs do not say which they swam for; imported "
                                         "without legs");
                    if (!report_.exceptions.contains(line))
                        report_.exceptions.append(line);
                } else if (legs != relayLegsByKey_.constEnd()) {
                    swim.relayLegs = orderedRelayLegs(1, 4, *legs);
                } else if (relayAgeGroups_.value(QString::number(position) + bar + abbr.toUpper() + bar
                                                 + swim.relayLetter)
                               .size() < 2) {
                    // The meet's relay entries keep no age group: with
                    // relays of this team and letter in several age groups
                    // the entry may be another's, and no relay takes its
                    // lineup.
                    for (const MeetEntry& entry : db_.entries) {
                        if (!isSameRelayEntry(entry, meetID_, teamID, swim.eventID, swim))
                            continue;
                        const bool early = swim.round == Round::prelim || swim.round == Round::semi;
                        RelayLegs found = early && entry.prelimRelayLegs ? *entry.prelimRelayLegs : entry.relayLegs;
                        if (found.size() > 4)
                            found.resize(4);
                        swim.relayLegs = found;
                        break;
                    }
                }
            } else {
                const QString last = orEmpty(r.athleteLastName);
                const QString first = orEmpty(r.athleteFirstName);
                const QString key = individualKey(position, last, first, abbr);
                if (exhibitionKeys_.contains(key) || exhibitionKeys_.contains(roundedKey(key, r.round)))
                    swim.isExhibition = true;
                std::optional<QUuid> athleteID;
                const QString nameKey = last.toLower() + bar + first.toLower() + bar + abbr.toUpper();
                QString athleteKey = nameKey + bar + rawValue(event.gender);
                if (event.gender == Gender::mixed || !athleteIDsByKey_.contains(athleteKey))
                    athleteKey = nameKey;
                const auto known = athleteIDsByKey_.constFind(athleteKey);
                const auto namesakes = namesakesByKey_.constFind(athleteKey);
                if (namesakes != namesakesByKey_.constEnd()) {
                    // Never one namesake's time given to the other: the
                    // result is taken only as a swim one of them already has.
                    athleteID = storedSameSwim(swim, *namesakes);
                    if (!athleteID) {
                        report_.exceptions.append(
                            QStringLiteral("Skipped: ") + last + QStringLiteral(", ") + first
                            + QStringLiteral(" \u00b7 event ") + QString::number(event.number) + QStringLiteral(", ")
                            + eventDisplayName(event.stroke, event.distance, false) + QStringLiteral(", ")
                            + roundWord(swim.round) + QStringLiteral(" \u00b7 ")
                            + (diving ? QStringLiteral("points ") + QString::number(swim.divePointsTotal, 'f', 2)
                                      : QStringLiteral("time ") + formatSwimTime(swim.time, true))
                            + QStringLiteral(" \u00b7 two swimmers named ") + first + QLatin1Char(' ') + last
                            + QStringLiteral(" of ") + abbr + QStringLiteral(" cannot be told apart"));
                        continue;
                    }
                } else if (known != athleteIDsByKey_.constEnd()) {
                    athleteID = *known;
                } else {
                    ImportedAthlete incoming;
                    incoming.lastName = last;
                    incoming.firstName = first;
                    incoming.gender = event.gender == Gender::mixed ? Gender::male : event.gender;
                    incoming.teamID = teamID;
                    athleteID = adoptImportedAthlete(incoming, matchIndex_, db_, options_, report_);
                }
                if (!athleteID)
                    continue;
                swim.athleteID = athleteID;
                if (r.age && *r.age >= 1) {
                    swim.ageAtMeet = *r.age;
                } else {
                    for (const Athlete& a : db_.athletes)
                        if (a.id == *athleteID) {
                            swim.ageAtMeet = ageAtMeet(a, meet);
                            break;
                        }
                }
            }
            if (r.seedTime && *r.seedTime > 0 && std::isfinite(*r.seedTime))
                swim.seedTime = roundedToHundredths(*r.seedTime);
            // The sibling program's documents keep no age with a swim (ours
            // do): the one made here is then the athlete's, which only fills
            // a stored swim without one.
            ImportedSwimFields carried;
            carried.ageIsAthletes = !(r.age && *r.age >= 1);
            if (addImportedSwim(swim, db_, options_, report_, swims, carried) == SwimImportOutcome::added) {
                if (swim.isRelay)
                    report_.relaysAdded += 1;
                else
                    report_.resultsAdded += 1;
            }
        }
    }
}

} // namespace

ZKMeet readZephaneMeetFile(const QString& path)
{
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
    return ZephaneImport(meet, fileName, part, db, options).run();
}

std::vector<MeetEvent> zephaneMeetEvents(const std::vector<ZKEvent>& events, ZephaneImportPart part)
{
    const EventKind kind = part == ZephaneImportPart::results ? EventKind::result : EventKind::entry;
    std::vector<MeetEvent> out;
    out.reserve(events.size());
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
    for (qint64 leg = from; leg <= through; ++leg) {
        const auto found = legs.constFind(leg);
        out.push_back(found == legs.constEnd() ? std::nullopt : std::optional<QUuid>(*found));
    }
    return out;
}

} // namespace qvl
