/*
 * Merges the meets of a backup into the team database, and hands the swims found on their entry
 * lines back to the caller instead of storing them. Work runs from the outside in: a meet is
 * matched or made, then its events, and then each entry line becomes either a start-list entry or
 * up to two swims, one prelim and one final. Each level needs the stored ID settled by the level
 * above. The shared context carries the maps from backup IDs to stored IDs, and a swim that the
 * backup's own swim list already holds is counted there rather than built again. Athletes known
 * only by a typed name are matched or added along the way.
 */
#include "sync/backup/hrn_import.h"

#include "analysis/athlete_ages.h"
#include "formats/common/strict_values.h"
#include "formats/sibling/hrn_interop.h"
#include "io/import_adoption.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "sync/backup/hrn_import_services.h"
#include "sync/wire/wire_text.h"

#include <cmath>
#include <utility>

namespace qvl {

namespace hrn_import_meets {
namespace {

// Linear search in which the first match wins. The result is -1 when no element has the ID, so
// callers test for a negative position before indexing.
template <typename List>
qsizetype positionOfID(const List& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return i;
    return -1;
}

// The working values of one backup event.
struct EventState {
    HRNInterop::EventShape shape;
    Gender gender = Gender::male;
    std::pair<qint64, qint64> ages;
    ImportedEvent imported; // as handed to the event lookup, kind aside
    // The event that swims point to. It can stay empty, and then no event mapping is recorded.
    std::optional<QUuid> eventID;
    // The event that start-list entries go to. It equals eventID when the backup event has no
    // results; otherwise it stays empty until addEntry first needs it, so a result event whose
    // lines all carry swims gets no extra entry event.
    std::optional<QUuid> entryEventID;
    bool hasResults = false;
    qint64 number = 0;
};

// Decides what counts as a duplicate entry. Seed time, heat, lane and legs are left out on purpose
// of identity: a second import with a changed seed time still matches, and the stored entry is
// kept as it is.
bool isSameImportedEntry(const MeetEntry& stored, const MeetEntry& added)
{
    return stored.meetID == added.meetID && stored.eventID == added.eventID && stored.athleteID == added.athleteID
        && stored.relayLetter == added.relayLetter && stored.teamID == added.teamID && stored.isRelay == added.isRelay;
}

// Gives one element per backup leg, in order. A leg whose athlete can't be resolved keeps its
// place as an empty ID, so the positions still line up with the splits and names taken from the
// same legs.
RelayLegs resolvedLegs(const std::optional<std::vector<HRNRelayLeg>>& legs, const QSet<QUuid>& athleteIDs,
                       const HRNImportContext& context)
{
    RelayLegs ids;
    if (legs)
        for (const HRNRelayLeg& leg : *legs)
            ids.push_back(resolveImportedAthleteID(leg.athleteID, athleteIDs, context));
    return ids;
}

// Missing text, unreadable text and a time of 0 all come back as no time, so a zero is not stored
// as if it were a seed time.
std::optional<double> positiveSwimTime(const std::optional<QString>& text)
{
    const std::optional<double> time = parseSwimTime(text.value_or(QString()));
    if (time && *time > 0)
        return time;
    return std::nullopt;
}

// A diving swim's total: a plain finite decimal as written, else a time
// text; when neither gives a total above 0, the rounded sum of the dives.
double diveTotal(const HRNSwim& swim)
{
    const QString text = swim.time.trimmed();
    double total = 0;
    if (const std::optional<double> plain = strictDecimal(text))
        total = *plain;
    else
        total = parseSwimTime(text).value_or(0);
    // A text of "0" parses but doesn't count as a total, so the dives are summed instead. Without
    // dives the parsed value is returned, which is 0 for empty or unreadable text.
    if (total > 0 || swim.diveScores.empty())
        return total;
    double sum = 0;
    for (const DiveScore& dive : swim.diveScores)
        sum += dive.points();
    // Rounds to hundredths, which also removes floating point noise from the sum: 245.6000001
    // becomes 24560 after rounding, then 245.6.
    return std::round(sum * 100) / 100;
}

// Works through one backup for one call of run, which moves the collected swims out at the end.
// All constructor arguments are held by reference and must outlive the object.
class MeetsStep {
public:
    MeetsStep(const HRNBackup& backup, TeamDatabase& db, const ImportOptions& options, ImportReport& report,
              HRNImportContext& context, AthleteMatchIndex& index)
        : m_backup(backup), m_db(db), m_options(options), m_report(report), m_context(context), m_index(index)
    {
    }

    std::vector<SwimResult> run(const std::function<void(qint64 done, qint64 total)>& progress)
    {
        // Both lookups must be complete before the first meet: importEntry uses the keys to
        // recognise swims the backup lists separately, and importEvent uses the event set to
        // choose the kind of an event without entries.
        m_keys = hrnResultIdentityKeys(m_backup.results);
        for (const HRNSwimRecord& record : m_backup.results)
            if (record.eventID)
                m_eventsOfSwims.insert(*record.eventID);
        const qint64 total = qint64(m_backup.meets.size());
        qint64 done = 0;
        for (const HRNMeet& meet : m_backup.meets) {
            importMeet(meet);
            // The callback may be empty, and calling an empty std::function throws. It is called
            // after a meet is finished, so the count runs from 1 up to the total.
            if (progress)
                progress(++done, total);
        }
        // The explicit move is needed because a returned member, unlike a local variable, would
        // otherwise be copied.
        return std::move(m_pending);
    }

private:
    void importMeet(const HRNMeet& meet)
    {
        // The start date falls back in steps: the written day, then the day the meet was imported,
        // then the current time. The adoption below is therefore always given a start.
        std::optional<QDateTime> start = parseWireDay(meet.startDate);
        if (!start)
            start = meet.importedDate;
        if (!start)
            start = m_context.currentTime();

        // A target meet chosen in the options outranks the sync map, so the map is consulted only
        // without one. When neither lookup applies or the map has no answer, the meet is found or
        // made from its own details.
        std::optional<QUuid> meetID;
        if (!m_options.targetMeetID && meet.id)
            meetID = syncMappedMeetID(*meet.id, m_context, m_db);
        if (!meetID) {
            const QString name = meet.name.value_or(QString()).isEmpty() ? QStringLiteral("Meet") : *meet.name;
            meetID = adoptImportedMeet(name, start, parseWireDay(meet.endDate), parseWireDay(meet.ageUpDate),
                                       HRNInterop::courseCode(meet.course), meet.facility.value_or(QString()), m_db,
                                       m_options, m_report, meet.id);
        }
        // Recorded whether the meet came from the sync map or from adoption, and before the
        // settings are applied, because that call receives the same context.
        if (meet.id)
            m_context.meetMap.insert(*meet.id, *meetID);
        applyHRNMeetSettings(meet, *meetID, m_db, m_context);

        // The ID alone doesn't prove that the meet is in the database. Without a stored meet there
        // is nothing to attach events to, so they are passed over.
        if (positionOfID(m_db.meets, *meetID) < 0)
            return;
        m_meetID = *meetID;
        m_backupMeetID = meet.id;
        // Rebuilt for each meet so that the set reflects the athletes stored by now. Within the
        // meet, every place here that adopts or adds an athlete inserts the ID as well.
        m_athleteIDs.clear();
        for (const Athlete& athlete : std::as_const(m_db.athletes))
            m_athleteIDs.insert(athlete.id);
        if (meet.events)
            for (const HRNEvent& event : *meet.events)
                importEvent(event);
    }

    // Finds the meet afresh on each call. The pointer leads into the database's list, so it must
    // not be kept across a call that may change that list.
    const Meet* currentMeet() const
    {
        const qsizetype position = positionOfID(m_db.meets, m_meetID);
        return position < 0 ? nullptr : &m_db.meets.at(position);
    }

    void importEvent(const HRNEvent& event)
    {
        // A shared empty vector lets the reference below bind without copying the entries, and it
        // outlives the reference.
        static const std::vector<HRNEntry> noEntries;
        const std::vector<HRNEntry>& entries = event.entries ? *event.entries : noEntries;

        EventState state;
        state.shape = HRNInterop::eventShape(event);
        state.gender = HRNInterop::gender(event.gender);
        state.ages = hrnAgeRange(event.ageGroup);
        // This is decided for the event as a whole. A line without a time in an event with results
        // still becomes an entry, but under a separate entry event.
        state.hasResults = entriesHaveResults(entries);
        state.number = event.number.value_or(0);

        qint64 dives = 0;
        // A diving event takes the longest dive list among its entries: lists of 6 and 11 dives
        // give 11. When no list has a length, 6 is used. Other strokes keep 0.
        if (state.shape.stroke == Stroke::diving) {
            qint64 longest = 0;
            for (const qint64 length : diveListLengths(entries))
                longest = std::max(longest, length);
            dives = longest > 0 ? longest : 6;
        }

        ImportedEvent& imported = state.imported;
        // An event without entries whose swims travel in the swims file (a
        // swim-off) is a result event, not an entry event nobody entered.
        const bool swumElsewhere = entries.empty() && event.id && m_eventsOfSwims.contains(*event.id);
        imported.kind = state.hasResults || swumElsewhere ? EventKind::result : EventKind::entry;
        imported.number = state.number;
        // The phone app numbers every event; 0 is a number of its own there.
        imported.numbered = event.number.has_value();
        imported.gender = state.gender;
        imported.isRelay = state.shape.isRelay;
        imported.stroke = state.shape.stroke;
        imported.fee = 0;
        imported.distance = state.shape.distance;
        imported.lowAge = state.ages.first;
        imported.highAge = state.ages.second;
        imported.numDives = dives;
        imported.session = event.sessionNumber.value_or(0);
        // Only the first letter matters, in either case: "prelims" and "P" give "PF", while a
        // missing round or any other text gives "F".
        imported.rounds = event.round.value_or(QString()).toUpper().startsWith(QLatin1Char('P'))
            ? QStringLiteral("PF")
            : QStringLiteral("F");
        // Our own backups give a diving event its board; the phone app's
        // none, and then the board the event's swims give is taken later.
        // Our own backups give an event its letter: the event is the meet's
        // own of that number and letter, never a second one of its number.
        const QString letter = event.letter.value_or(QString()).trimmed();
        // A text longer than four characters is dropped whole rather than cut, since a shortened
        // one could equal another event's letter.
        imported.letter = letter.size() <= 4 ? letter.toUpper() : QString();
        imported.diveBoard = state.shape.stroke == Stroke::diving && event.diveBoard && *event.diveBoard >= 1
                && *event.diveBoard <= 10
            ? event.diveBoard
            : std::nullopt;
        // The meet's own event the backup names (ours wrote it under its ID
        // or the sync map's), else one found or made by number and race:
        // the backup has no event letters, so a lettered event found by
        // number alone would be made again without its letter.
        state.eventID = ownEvent(event, imported, entries.empty());
        if (!state.eventID)
            state.eventID = adoptImportedEvent(m_meetID, imported, m_db, m_report);

        if (event.id && state.eventID)
            m_context.eventMap.insert(*event.id, *state.eventID);

        // The limit is picked by the kind of race and only fills a stored limit of 0. A meet event
        // already set to 3 keeps its 3 even if the backup says 4.
        const qint64 limit =
            state.shape.isRelay ? event.relayEntryLimit.value_or(0) : event.individualEntryLimit.value_or(0);
        if (limit > 0 && state.eventID) {
            const qsizetype meetPosition = positionOfID(m_db.meets, m_meetID);
            if (meetPosition >= 0) {
                Meet& meet = m_db.meets[meetPosition];
                for (MeetEvent& stored : meet.events)
                    if (stored.id == *state.eventID && stored.maxEntriesPerTeam == 0)
                        stored.maxEntriesPerTeam = limit;
            }
        }

        // An event whose swims travel elsewhere also passes here with the result kind, but it has
        // no entries, so none can land on a result event this way.
        if (!state.hasResults)
            state.entryEventID = state.eventID;
        for (const HRNEntry& entry : entries)
            importEntry(entry, state);
    }

    // `anyKind`: the backup event holds nothing, so the meet's own event of
    // its ID is it whatever its kind (a race whose swims travel in the
    // swims file, such as a swim-off).
    std::optional<QUuid> ownEvent(const HRNEvent& event, const ImportedEvent& imported, bool anyKind) const
    {
        const Meet* meet = currentMeet();
        if (!event.id || !meet)
            return std::nullopt;
        // The order is the order of preference: result events from the sync map are put in front,
        // then the mapped event ID, then the backup's ID itself. The outer loop below runs over
        // these candidates, so an earlier one wins wherever it stands in the meet.
        QList<QUuid> candidates{m_context.syncIDs.events.localID(*event.id), *event.id};
        for (const auto& [slot, local] : m_context.syncIDs.resultEvents) {
            if (parseUuidText(slot) == *event.id) {
                if (const std::optional<QUuid> id = parseUuidText(local))
                    candidates.prepend(*id);
            }
        }
        for (const QUuid& id : candidates) {
            for (const MeetEvent& e : meet->events) {
                // A matching ID isn't enough; number, stroke, relay flag and distance must agree
                // too. If the stored event under that ID is now a 200 and the backup has a 100, it
                // is refused and the caller falls back to adoption. Diving events are exempt from
                // the distance test.
                if (e.id == id && (anyKind || e.kind == imported.kind) && e.number == imported.number && e.stroke == imported.stroke
                    && e.isRelay == imported.isRelay && (e.isDiving() || e.distance == imported.distance))
                    return e.id;
            }
        }
        return std::nullopt;
    }

    void importEntry(const HRNEntry& entry, EventState& state)
    {
        // Lines of skipped teams are dropped before anything is resolved, so they add no athletes.
        if (entry.teamID && m_context.skippedTeams.contains(*entry.teamID))
            return;
        const std::optional<QUuid> team = resolveImportedTeamID(entry.teamID, m_context, m_db);
        // When the import is limited to one team, a line whose team can't be resolved is taken as
        // outside that limit.
        if (!m_options.onlyTeamCode.isEmpty() && !team)
            return;

        std::vector<HRNSwim> swims;
        if (state.hasResults) {
            // A line marked "P" with no prelim time or code holds its prelim in the main fields.
            // With a main time of "1:02.50" and empty prelim fields, the only swim built is a
            // prelim of 1:02.50. If the prelim fields are filled, the main fields stay the final.
            const bool prelimInFinal = entry.resultType.value_or(QString()).toUpper() == QLatin1String("P")
                && entry.prelimTime.value_or(QString()).isEmpty()
                && entry.prelimTimeCode.value_or(QString()).isEmpty();
            HRNSwim prelim;
            prelim.round = Round::prelim;
            prelim.time = entry.prelimTime.value_or(QString());
            prelim.code = entry.prelimTimeCode.value_or(QString());
            prelim.heat = entry.prelimHeat.value_or(0);
            prelim.lane = entry.prelimLane.value_or(0);
            prelim.place = entry.prelimOverallPlace.value_or(0);
            prelim.placeInHeat = entry.prelimPlaceInHeat.value_or(0);
            prelim.splits = entry.prelimSplits.value_or(std::vector<double>());
            prelim.points = entry.prelimPointsScored.value_or(0);
            prelim.diveScores = entry.prelimDiveScores.value_or(std::vector<DiveScore>());
            HRNSwim final;
            final.round = prelimInFinal ? Round::prelim : Round::final;
            final.time = entry.finalTime.value_or(QString());
            final.code = entry.timeCode.value_or(QString());
            final.heat = entry.heat.value_or(0);
            final.lane = entry.lane.value_or(0);
            final.place = entry.overallPlace.value_or(0);
            final.placeInHeat = entry.placeInHeat.value_or(0);
            final.splits = entry.splits.value_or(std::vector<double>());
            final.points = entry.pointsScored.value_or(0);
            final.diveScores = entry.diveScores.value_or(std::vector<DiveScore>());
            final.reactionTime = entry.reactionTime.value_or(0);
            final.strokeRates = entry.strokeRates.value_or(std::vector<double>());

            // Tells a line that was never swum from one whose swims are all in the backup's swim
            // list. Both leave swims empty, but only the first may become a start-list entry.
            bool anyTimed = false;
            for (HRNSwim* candidate : {&prelim, &final}) {
                // A code without a time still counts as a swim, so only a candidate lacking both
                // is passed over.
                if (candidate->time.isEmpty() && candidate->code.isEmpty())
                    continue;
                anyTimed = true;
                // Compared by the candidate's own round, so a prelim read from the main fields is
                // looked up as a prelim. A line with both rounds can lose one here and keep the
                // other.
                if (hrnEntryHasBackupResult(m_keys.entryKeys, m_keys.swimKeys, m_backupMeetID, entry,
                                            state.shape.stroke, state.shape.distance, state.shape.isRelay,
                                            candidate->round)) {
                    m_context.entrySwimsFromHistory += 1;
                } else {
                    swims.push_back(std::move(*candidate));
                }
            }
            if (anyTimed && swims.empty())
                return;
        }

        // The athlete is sought by ID first, and the typed name is used only if that fails. Relays
        // skip the name steps because their swimmers are in the legs.
        std::optional<QUuid> athlete = resolveImportedAthleteID(entry.athleteID, m_athleteIDs, m_context);
        const QString typedName = entry.manualAthleteName.value_or(QString()).trimmed();
        // The line names a team that could not be resolved. Such a swimmer is kept without a team
        // and handled apart from the match index, which could otherwise pair the name with someone
        // in another club.
        if (!athlete && !state.shape.isRelay && !typedName.isEmpty() && entry.teamID && !team) {
            athlete = nameOnlyAthlete(typedName, state.gender == Gender::mixed ? HRNInterop::gender(entry.gender)
                                                                               : state.gender,
                                      *entry.teamID);
        } else if (!athlete && !state.shape.isRelay && !typedName.isEmpty()) {
            const auto [first, last] = splitHRNAthleteName(typedName);
            ImportedAthlete imported;
            imported.lastName = last;
            imported.firstName = first;
            // A mixed event says nothing about the swimmer's gender, so it is read from the entry;
            // in other events the event's gender decides.
            imported.gender = state.gender == Gender::mixed ? HRNInterop::gender(entry.gender) : state.gender;
            imported.teamID = team;
            athlete = adoptImportedAthlete(imported, m_index, m_db, m_options, m_report);
            if (athlete)
                m_athleteIDs.insert(*athlete);
        }

        static const std::vector<HRNRelayLeg> noLegs;
        const std::vector<HRNRelayLeg>& legs = entry.relayLegs ? *entry.relayLegs : noLegs;
        const RelayLegs legIDs = resolvedLegs(entry.relayLegs, m_athleteIDs, m_context);
        const std::vector<double> legSplits = relayLegSplitSeconds(legs);
        const QStringList legNames = relayLegManualNames(legs);
        const RelayLegs prelimLegIDs = resolvedLegs(entry.prelimRelayLegs, m_athleteIDs, m_context);

        // Reached with no swims either because the event has no results or because this line has
        // no time and no code. Lines whose swims were all found in the swim list have already
        // returned.
        if (swims.empty()) {
            addEntry(entry, state, team, athlete, legIDs, legSplits, prelimLegIDs);
            return;
        }
        // A line with both rounds gives two results, prelim first, which share the athlete, team,
        // legs and leg splits.
        for (const HRNSwim& swim : swims)
            addSwim(entry, swim, state, team, athlete, legIDs, legSplits, legNames);
    }

    // A swimmer of a club the backup does not hold: never one of the
    // backup's teams' swimmers of the same name, but the one swimmer of that
    // name, gender and club on every swim; a teamless athlete of that name
    // already stored (an earlier import of the backup) is that swimmer.
    std::optional<QUuid> nameOnlyAthlete(const QString& typedName, Gender gender, const QUuid& backupTeamID)
    {
        // A name without a last name is too little to identify a swimmer, so no athlete is made
        // and the individual line is later dropped.
        const auto [first, last] = splitHRNAthleteName(typedName);
        if (last.isEmpty())
            return std::nullopt;
        // The club is part of the key, so the same name in two clubs stands for two swimmers,
        // while repeated lines of one club lead to the same athlete.
        const QString key = idKeyText(backupTeamID) + QLatin1Char('|') + athleteNameKey(last, first, gender);
        if (const auto known = m_nameOnly.constFind(key); known != m_nameOnly.cend())
            return known.value();
        // A stored athlete can be claimed by one key only. If clubs X and Y both list the same
        // name and one teamless athlete of that name is stored, the club met first takes it and
        // the other gets a new athlete.
        for (const Athlete& stored : std::as_const(m_db.athletes)) {
            if (!stored.teamID && stored.gender == gender
                && athleteNameKey(stored.lastName, stored.firstName, gender) == athleteNameKey(last, first, gender)
                && !m_nameOnlyTaken.contains(stored.id)) {
                m_nameOnly.insert(key, stored.id);
                m_nameOnlyTaken.insert(stored.id);
                m_athleteIDs.insert(stored.id);
                return stored.id;
            }
        }
        Athlete added;
        added.lastName = last;
        added.firstName = first;
        added.gender = gender;
        // The list, the match index and the ID sets are updated together so that later lookups in
        // this import agree on who exists. The ID is the one the new Athlete already carries.
        m_db.athletes.append(added);
        addToAthleteMatchIndex(added, m_index);
        m_report.athletesAdded += 1;
        m_context.nameOnlyAthletesAdded += 1;
        m_nameOnly.insert(key, added.id);
        m_nameOnlyTaken.insert(added.id);
        m_athleteIDs.insert(added.id);
        return added.id;
    }

    static QString idKeyText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    void addEntry(const HRNEntry& entry, EventState& state, const std::optional<QUuid>& team,
                  const std::optional<QUuid>& athlete, const RelayLegs& legIDs, const std::vector<double>& legSplits,
                  const RelayLegs& prelimLegIDs)
    {
        // Made on first need from the values prepared for the event, with only the kind changed.
        // The ID is kept in the shared state, so further entries of this event reuse it.
        if (!state.entryEventID) {
            ImportedEvent asEntry = state.imported;
            asEntry.kind = EventKind::entry;
            state.entryEventID = adoptImportedEvent(m_meetID, asEntry, m_db, m_report);
        }
        if (!state.entryEventID)
            return;
        const bool isRelay = state.shape.isRelay;
        // An individual entry means nothing without its athlete, whereas a relay is identified by
        // team and letter.
        if (!isRelay && !athlete)
            return;

        MeetEntry added;
        added.meetID = m_meetID;
        added.eventID = state.entryEventID;
        added.athleteID = isRelay ? std::nullopt : athlete;
        added.teamID = team;
        added.isRelay = isRelay;
        // The letter takes part in the duplicate test, so individuals get a fixed "A" and a relay
        // without a letter is treated as the A relay.
        added.relayLetter = isRelay ? entry.relayDesignation.value_or(QStringLiteral("A")) : QStringLiteral("A");
        if (isRelay)
            added.relayLegs = legIDs;
        added.customTime = positiveSwimTime(entry.seedTime);
        added.isExhibition = entry.isExhibition.value_or(false);
        added.isBonus = entry.isBonus.value_or(false);
        added.heat = entry.heat.value_or(0);
        added.lane = entry.lane.value_or(0);
        added.notes = entry.notes.value_or(QString());
        added.createdAt = m_context.currentTime();
        if (entry.diveList && !entry.diveList->isEmpty())
            added.diveList = *entry.diveList;
        // Optional relay lists are set only if they hold something: at least one resolved leg
        // here, and one split above 0 below. A list of blanks leaves the field unset.
        if (isRelay && std::any_of(prelimLegIDs.begin(), prelimLegIDs.end(), [](const auto& id) { return id.has_value(); }))
            added.prelimRelayLegs = prelimLegIDs;
        if (isRelay && std::any_of(legSplits.begin(), legSplits.end(), [](double s) { return s > 0; }))
            added.relayLegSplits = legSplits;
        if (entry.prelimHeat.value_or(0) > 0)
            added.prelimHeat = *entry.prelimHeat;
        if (entry.prelimLane.value_or(0) > 0)
            added.prelimLane = *entry.prelimLane;

        // The search also covers entries added earlier in this run, so a second line for the same
        // athlete and event is counted as a duplicate instead of stored.
        for (const MeetEntry& stored : std::as_const(m_db.entries)) {
            if (isSameImportedEntry(stored, added)) {
                m_report.duplicatesSkipped += 1;
                return;
            }
        }
        m_db.entries.append(std::move(added));
        m_report.entriesAdded += 1;
    }

    void addSwim(const HRNEntry& entry, const HRNSwim& swim, const EventState& state, const std::optional<QUuid>& team,
                 const std::optional<QUuid>& athlete, const RelayLegs& legIDs, const std::vector<double>& legSplits,
                 const QStringList& legNames)
    {
        const bool isRelay = state.shape.isRelay;
        if (!isRelay && !athlete)
            return;
        const Meet* meet = currentMeet();
        // The stored meet supplies the course, the swim date and the basis for the age, so no
        // result can be built without it.
        if (!meet)
            return;
        const bool diving = state.shape.stroke == Stroke::diving;

        SwimResult result;
        result.meetID = m_meetID;
        result.eventID = state.eventID;
        result.eventNumber = state.number;
        result.athleteID = isRelay ? std::nullopt : athlete;
        result.teamID = team;
        result.isRelay = isRelay;
        result.relayLetter = entry.relayDesignation.value_or(QString());
        // At most four legs are kept: six become the first four, and two stay two. Taking the
        // smaller count keeps the range from running past the end of a short list.
        result.relayLegs = RelayLegs(legIDs.begin(), legIDs.begin() + std::min<qsizetype>(4, qsizetype(legIDs.size())));
        if (isRelay && std::any_of(legNames.begin(), legNames.end(), [](const QString& n) { return !n.isEmpty(); }))
            result.relayLegNames = legNames.mid(0, 4);
        result.gender = state.gender;
        result.stroke = state.shape.stroke;
        result.distance = state.shape.distance;
        result.lowAge = state.ages.first;
        result.highAge = state.ages.second;
        result.round = swim.round;
        result.course = meet->course();
        // Exactly one of the two marks applies: a dive has time 0 and its score in
        // divePointsTotal, other strokes the reverse.
        result.time = diving ? 0 : parseSwimTime(swim.time).value_or(0);
        result.divePointsTotal = diving ? diveTotal(swim) : 0;
        if (diving && !swim.diveScores.empty())
            result.diveSheet = swim.diveScores;
        // The status depends on whether there is a mark at all. Testing the time alone would treat
        // every scored dive as having none, because its time is 0.
        const double mark = diving ? result.divePointsTotal : result.time;
        result.status = hrnResultStatus(swim.code, mark > 0);
        // The import option can make every swim an exhibition, but it doesn't clear the flag of an
        // entry that already has it.
        result.isExhibition = entry.isExhibition.value_or(false) || m_options.markImportedAsExhibition;
        result.place = swim.place;
        result.points = swim.points;
        result.heat = swim.heat;
        result.lane = swim.lane;
        if (swim.placeInHeat > 0)
            result.placeInHeat = swim.placeInHeat;
        result.reactionTime = swim.reactionTime;
        // Normalising takes the final time as an argument, so result.time has to be set before
        // this point.
        if (m_options.includeSplits)
            result.splits = normalizedSplits(swim.splits, std::nullopt, result.time);
        result.strokeRates = swim.strokeRates;
        result.legType = LegType::actual;
        // The age comes from the stored athlete and the stored meet. Relays have no single
        // swimmer, so their age is left unset here.
        if (athlete && !isRelay) {
            const qsizetype position = positionOfID(m_db.athletes, *athlete);
            if (position >= 0)
                result.ageAtMeet = ageAtMeet(m_db.athletes.at(position), *meet);
        }
        result.isConverted = false;
        // All swims of a meet get its start date, including finals swum on a later day.
        result.swimDate = meet->startDate;
        if (entry.isBonus.value_or(false))
            result.isBonus = true;
        result.seedTime = positiveSwimTime(entry.seedTime);
        if (isRelay && std::any_of(legSplits.begin(), legSplits.end(), [](double s) { return s > 0; }))
            result.relayLegSplits =
                std::vector<double>(legSplits.begin(), legSplits.begin() + std::min<qsizetype>(4, qsizetype(legSplits.size())));
        m_pending.push_back(std::move(result));
    }

    const HRNBackup& m_backup;
    TeamDatabase& m_db;
    const ImportOptions& m_options;
    ImportReport& m_report;
    HRNImportContext& m_context;
    AthleteMatchIndex& m_index;
    HRNResultKeys m_keys;
    QSet<QUuid> m_eventsOfSwims; // backup events the swims file's swims name
    // This ID and the next three members' first two are set by importMeet before it walks the
    // events; the methods below it rely on them for the current meet.
    QUuid m_meetID;
    std::optional<QUuid> m_backupMeetID;
    QSet<QUuid> m_athleteIDs;
    // Kept for the whole run, not reset per meet, so a swimmer known only by name is the same
    // athlete in each meet of the backup.
    QHash<QString, QUuid> m_nameOnly; // club in the backup | name key -> athlete
    QSet<QUuid> m_nameOnlyTaken;
    std::vector<SwimResult> m_pending;
};

} // namespace
} // namespace hrn_import_meets

// The step object exists only during this call, so its references can't outlast the arguments, and
// each import begins with empty lookups.
std::vector<SwimResult> importHRNMeets(const HRNBackup& backup, TeamDatabase& db, const ImportOptions& options,
                                       ImportReport& report, HRNImportContext& context, AthleteMatchIndex& index,
                                       const std::function<void(qint64 done, qint64 total)>& progress)
{
    return hrn_import_meets::MeetsStep(backup, db, options, report, context, index).run(progress);
}

} // namespace qvl
