/*
 * Counts, per sync dataset, the records this database would sync, and puts into words what is held
 * on this computer only. Both depend on the identifier map stored in the database's own state
 * folder, since the map helps decide which meets take part. The overloads taking a store find that
 * folder, load the map and pass on to the ones taking a database and a map, which do the counting.
 * A map that cannot be loaded is replaced by an empty one, so a summary is still given. The
 * database is only read here.
 */
#include "sync/mappings/sync_counts.h"

#include "sync/adapter/sync_context.h"
#include "sync/mappings/mapped_adapters.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/state/state_file_reading.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <set>

namespace qvl {

namespace sync_counts {

// A key list can name one key several times, when records share an ID; the set makes it count
// once. The keys a, b, a give 2.
qint64 distinct(const QStringList& keys)
{
    return qint64(std::set<QString>(keys.begin(), keys.end()).size());
}

// Tested against empty texts, not against a fresh record as the helpers below do, because the same
// test serves an athlete's primary and secondary contact.
bool hasContactDetails(const ContactInfo& c)
{
    return !c.mailTo.isEmpty() || !c.address.isEmpty() || !c.city.isEmpty() || !c.email.isEmpty()
        || !c.cell.isEmpty() || !c.dayPhone.isEmpty();
}

// One sum stands in for seven tests. That holds because an unset value is zero and a set one is
// positive: a single 61.5 among zeros gives 61.5 and counts. A negative value would break it by
// cancelling another.
bool hasQualifyingTimes(const MeetEvent& e)
{
    const QualifyingTimes& q = e.qualifying;
    return q.fasterY + q.slowerY + q.fasterS + q.slowerS + q.fasterL + q.slowerL + q.divePoints > 0;
}

// The fields an arriving record leaves as they are here, each compared with
// a fresh record's value so that only what someone filled in is counted.
bool hasAthleteNotesOrGroups(const Athlete& a, const Athlete& blank)
{
    // The caller makes the blank athlete once and hands it in, so that a pass over the whole
    // roster does not build a fresh record for each athlete.
    return a.notes != blank.notes || a.groupCode != blank.groupCode || a.subgroupCode != blank.subgroupCode
        || a.wmGroupCode != blank.wmGroupCode || a.wmSubgroupCode != blank.wmSubgroupCode
        || a.trainingGroup != blank.trainingGroup;
}

bool hasAthleteRosterDetails(const Athlete& a, const Athlete& blank)
{
    return a.registration != blank.registration || a.recruiting != blank.recruiting || a.isForeign != blank.isForeign
        || a.isDiveCertified != blank.isDiveCertified || a.isHidden != blank.isHidden
        || a.joinedDate != blank.joinedDate || a.disabilityCode != blank.disabilityCode
        || a.paraClasses != blank.paraClasses || a.dsvGenderD != blank.dsvGenderD;
}

bool hasAthleteOwnContact(const Athlete& a, const Athlete& blank)
{
    // The include switch counts by itself: an athlete with no cell or email of their own still
    // passes once the switch differs from its default.
    return a.athleteCell != blank.athleteCell || a.athleteEmail != blank.athleteEmail
        || a.includeAthleteEmail != blank.includeAthleteEmail;
}

bool hasTeamAddress(const Team& t, const Team& blank)
{
    return t.mailTo != blank.mailTo || t.address != blank.address || t.city != blank.city || t.state != blank.state
        || t.zip != blank.zip || t.country != blank.country || t.dayPhone != blank.dayPhone
        || t.evePhone != blank.evePhone || t.fax != blank.fax || t.email != blank.email;
}

bool hasTeamSetup(const Team& t, const Team& blank)
{
    return t.teamType != blank.teamType || t.registration != blank.registration
        || t.divisionCode != blank.divisionCode || t.minAge != blank.minAge || t.notes != blank.notes
        || t.facilityID != blank.facilityID || t.defaultScoringFormat != blank.defaultScoringFormat
        || t.defaultLaneConfig != blank.defaultLaneConfig;
}

bool hasMeetPlaceOrRules(const Meet& m, const Meet& blank)
{
    // Asked only of meets that take part in the sync; a field left out of this list goes
    // unmentioned in the summary.
    return m.address != blank.address || m.city != blank.city || m.state != blank.state || m.zip != blank.zip
        || m.country != blank.country || m.meetTypeCode != blank.meetTypeCode || m.sanction != blank.sanction
        || m.isMasters != blank.isMasters || m.altitude != blank.altitude
        || m.nonConformingFactor != blank.nonConformingFactor || m.seedFastToSlow != blank.seedFastToSlow
        || m.eligibility != blank.eligibility || m.preEnteredAthleteIDs != blank.preEnteredAthleteIDs
        || m.preEnteredSessions != blank.preEnteredSessions || m.hostTeamCode != blank.hostTeamCode
        || m.hostLSC != blank.hostLSC || m.notes != blank.notes || m.facilityID != blank.facilityID
        || m.templateName != blank.templateName || m.lanes != blank.lanes || m.evenOrOdd != blank.evenOrOdd;
}

// Qualifying times are left out on purpose of the test: hasQualifyingTimes covers them, and they
// are counted per meet on another line.
bool hasEventDetails(const MeetEvent& e, const MeetEvent& blank)
{
    return e.division != blank.division || e.fee != blank.fee || e.numDives != blank.numDives;
}

} // namespace sync_counts

// The empty string means the database has no ID yet and so no state folder; loadStoredIDMap takes
// it as "no map".
QString storedIDMapFolder(const StoreFace& store, const SyncStateFiles& files)
{
    const auto databaseID = store.db().databaseID;
    return databaseID ? files.folder(*databaseID) : QString();
}

SyncIDMap loadStoredIDMap(const QString& folder)
{
    // Without this test an empty folder would make the path "/adapters/id-map.json", at the root
    // of the file system.
    if (folder.isEmpty())
        return SyncIDMap();
    const auto bytes = readSyncStateFile(folder + QStringLiteral("/adapters/id-map.json"));
    if (!bytes)
        return SyncIDMap();
    // Bytes that do not read as a map end like a missing file, with an empty map. The caller
    // cannot tell the cases apart.
    return SyncIDMap::fromJSON(*bytes).value_or(SyncIDMap());
}

SyncIDMap loadStoredIDMap(const StoreFace& store, const SyncStateFiles& files)
{
    return loadStoredIDMap(storedIDMapFolder(store, files));
}

std::map<SyncDataset, qint64> syncItemCounts(const StoreFace& store, const SyncStateFiles& files)
{
    return syncItemCounts(store.db(), loadStoredIDMap(store, files));
}

// Takes the keys from each mapping's own localKeys, so a count follows what that mapping lists for
// syncing and not the size of a table. One context serves them all. Athletes get no count of their
// own here; syncedAthleteCount gives that.
std::map<SyncDataset, qint64> syncItemCounts(const TeamDatabase& db, const SyncIDMap& ids)
{
    using sync_counts::distinct;
    SyncContext context(db, ids, {}, std::nullopt);
    std::map<SyncDataset, qint64> counts;
    counts[SyncDataset::teams] = distinct(TeamsSyncMapping().localKeys(context));
    counts[SyncDataset::meets] = distinct(MeetsSyncMapping::localKeys(context));
    counts[SyncDataset::teamRecords] = distinct(RecordsSyncMapping().localKeys(context));
    counts[SyncDataset::timeStandards] = distinct(StandardsSyncMapping().localKeys(context));
    counts[SyncDataset::facilities] = distinct(FacilitiesSyncMapping().localKeys(context));
    counts[SyncDataset::swimResults] = distinct(SwimsSyncMapping().localKeys(context));
    counts[SyncDataset::practiceEntries] = distinct(PracticeEntriesSyncMapping().localKeys(context));
    counts[SyncDataset::practiceGroups] = distinct(PracticeGroupsSyncMapping().localKeys(context));
    counts[SyncDataset::attendanceSessions] = distinct(AttendanceDaysSyncMapping().localKeys(context));
    counts[SyncDataset::attendanceCodes] = distinct(AttendanceCodesSyncMapping().localKeys(context));
    return counts;
}

qint64 syncedAthleteCount(const StoreFace& store, const SyncStateFiles& files)
{
    return syncedAthleteCount(store.db(), loadStoredIDMap(store, files));
}

// Goes from the teams to their athletes, not through db.athletes, so an athlete whose team is no
// longer in the database is not counted. The set of IDs keeps an athlete met under two teams from
// counting twice.
qint64 syncedAthleteCount(const TeamDatabase& db, const SyncIDMap& ids)
{
    SyncContext context(db, ids, {}, std::nullopt);
    QSet<QUuid> carried;
    // The lookup is compared with the end of a second athletesByTeam() call, so both calls must
    // give the same table. A team without athletes is simply passed over.
    for (const Team& team : db.teams)
        if (const auto found = context.athletesByTeam().constFind(team.id); found != context.athletesByTeam().cend())
            for (const Athlete* athlete : *found)
                carried.insert(athlete->id);
    return carried.size();
}

// A count of zero adds nothing, so the summary names only what is there. With "workout" and
// "workouts", 1 gives "1 workout" and 3 gives "3 workouts".
void appendCountLine(qint64 count, const QString& singular, const QString& plural, QStringList& lines)
{
    if (count < 1)
        return;
    lines.append(QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural));
}

QStringList computerOnlyDataSummary(const StoreFace& store, const SyncStateFiles& files)
{
    return computerOnlyDataSummary(store.db(), loadStoredIDMap(store, files));
}

// Loads the map once for all three results, so they describe the same state; the store overloads
// would each read the file again. It needs only the database and a folder name, the latter as
// storedIDMapFolder gives it.
SyncSummaries syncSummaries(const TeamDatabase& db, const QString& idMapFolder)
{
    const SyncIDMap ids = loadStoredIDMap(idMapFolder);
    return SyncSummaries{syncItemCounts(db, ids), computerOnlyDataSummary(db, ids), syncedAthleteCount(db, ids)};
}

// The lines come in a fixed order: whole tables first, then athletes, teams, meets, entries,
// standards and single items. They overlap, so their numbers must not be added up: an athlete with
// goals and medical details is in two of them. An empty list means that nothing was found.
QStringList computerOnlyDataSummary(const TeamDatabase& db, const SyncIDMap& ids)
{
    using namespace sync_counts;
    QStringList lines;
    const auto line = [&lines](qint64 count, const char* singular, const char* plural) {
        appendCountLine(count, QString::fromUtf8(singular), QString::fromUtf8(plural), lines);
    };
    // Each call walks the whole roster once and counts an athlete at most once, however many
    // fields make the test true.
    const auto countAthletes = [&db](const auto& test) {
        qint64 n = 0;
        for (const Athlete& a : db.athletes)
            n += test(a) ? 1 : 0;
        return n;
    };
    line(db.journal.size(), "journal entry", "journal entries");
    line(db.workouts.size(), "workout", "workouts");
    line(db.coaches.size(), "coach", "coaches");
    line(db.seasonPlans.size(), "season plan", "season plans");
    line(db.setTemplates.size(), "practice set template", "practice set templates");
    line(db.pastSwims.size(), "stopwatch swim not yet filed", "stopwatch swims not yet filed");
    line(db.attendance.size(), "daily attendance record (older style)", "daily attendance records (older style)");
    line(db.customAgeGroups.size(), "custom age group", "custom age groups");
    line(db.favoriteFilters.size(), "saved athlete filter", "saved athlete filters");
    line(db.codes.size(), "group / school-year / meet code", "group / school-year / meet codes");
    // Looks at the first team alone; an athlete with only a second team is counted here and again
    // in the second or third team line.
    line(countAthletes([](const Athlete& a) { return !a.teamID; }), "athlete not on a team", "athletes not on a team");
    const Athlete blankAthlete;
    // The contacts and the athlete's own cell and email are joined in one test, so an athlete with
    // several of them filled still adds 1.
    line(countAthletes([&blankAthlete](const Athlete& a) {
             return hasContactDetails(a.primary) || hasContactDetails(*a.secondary)
                 || hasAthleteOwnContact(a, blankAthlete);
         }),
         "athlete's contact details", "athletes' contact details");
    line(countAthletes([](const Athlete& a) { return a.medical != MedicalInfo{}; }), "athlete's medical details",
         "athletes' medical details");
    line(countAthletes([](const Athlete& a) { return !a.goals.empty(); }), "athlete's goal times", "athletes' goal times");
    line(countAthletes([](const Athlete& a) { return !a.preferredName.isEmpty(); }), "athlete's preferred name",
         "athletes' preferred names");
    line(countAthletes([&blankAthlete](const Athlete& a) { return hasAthleteNotesOrGroups(a, blankAthlete); }),
         "athlete's notes and groups", "athletes' notes and groups");
    line(countAthletes([&blankAthlete](const Athlete& a) { return hasAthleteRosterDetails(a, blankAthlete); }),
         "athlete's school, registration and para details", "athletes' school, registration and para details");
    line(countAthletes([](const Athlete& a) { return a.team2ID || a.team3ID; }), "athlete's second or third team",
         "athletes' second and third teams");
    line(countAthletes([&blankAthlete](const Athlete& a) { return a.customValues != blankAthlete.customValues; }),
         "athlete's custom values", "athletes' custom values");
    const Team blankTeam;
    const auto countTeams = [&db](const auto& test) {
        return qint64(std::count_if(db.teams.begin(), db.teams.end(), test));
    };
    line(countTeams([&blankTeam](const Team& t) { return hasTeamAddress(t, blankTeam); }), "team's address and phones",
         "teams' addresses and phones");
    line(countTeams([&blankTeam](const Team& t) { return hasTeamSetup(t, blankTeam); }),
         "team's type, registration and notes", "teams' types, registrations and notes");
    // Every course but scy is taken as meters, so a course value added later would be counted here
    // without further change.
    qint64 metreRelays = 0;
    for (const RelayBestTime& r : db.relayBestTimes)
        metreRelays += r.course != Course::scy ? 1 : 0;
    line(metreRelays, "relay best time in meters", "relay best times in meters");
    qint64 meetsWithDetails = 0;
    qint64 meetsWithPlaces = 0;
    qint64 eventsWithDetails = 0;
    qint64 holders = 0;
    const Meet blankMeet;
    const MeetEvent blankEvent;
    // One pass gathers four counts in two units: sessions, fees, qualifying times and places are
    // counted per meet, divisions and fees per event. A meet of 40 events, 12 of them with a fee,
    // adds at most 1 to each meet count but 12 to the event count.
    for (const Meet& meet : db.meets) {
        // A meet that does not take part counts as a holder and nothing else; the early continue
        // keeps its own details out of the other three counts.
        if (!MeetsSyncMapping::takesPart(meet, ids)) {
            ++holders;
            continue;
        }
        if (!meet.sessions.empty() || meet.fees != MeetFees{}
            || std::any_of(meet.events.begin(), meet.events.end(), hasQualifyingTimes))
            ++meetsWithDetails;
        meetsWithPlaces += hasMeetPlaceOrRules(meet, blankMeet) ? 1 : 0;
        eventsWithDetails += std::count_if(meet.events.begin(), meet.events.end(),
                                           [&blankEvent](const MeetEvent& e) { return hasEventDetails(e, blankEvent); });
    }
    line(meetsWithDetails, "meet's sessions, fees and qualifying times", "meets' sessions, fees and qualifying times");
    line(meetsWithPlaces, "meet's address, host and entry rules", "meets' addresses, hosts and entry rules");
    line(eventsWithDetails, "event's division and fee", "events' divisions and fees");
    line(holders, "holder meet for swims outside a meet", "holder meets for swims outside a meet");
    qint64 declarations = 0;
    // An entry without an event is a declaration. The line for entries left without their events
    // asks for an event ID, so no entry falls in both.
    for (const MeetEntry& entry : db.entries)
        declarations += entry.eventID ? 0 : 1;
    line(declarations, "relay-only swimmer declaration", "relay-only swimmer declarations");
    // Entries go inside their events: one naming an event its meet no longer
    // has (or a meet that does not go) has nowhere to go.
    QHash<QUuid, QSet<QUuid>> eventsOfMeets;
    for (const Meet& meet : db.meets) {
        if (!MeetsSyncMapping::takesPart(meet, ids))
            continue;
        // The set is made even for a meet without events. The reference stays good through the
        // inner loop because only the set grows there, not the hash.
        QSet<QUuid>& events = eventsOfMeets[meet.id];
        for (const MeetEvent& event : meet.events)
            events.insert(event.id);
    }
    line(std::count_if(db.entries.begin(), db.entries.end(),
                       [&eventsOfMeets](const MeetEntry& e) {
                           // The event ID is tested before it is read. For a meet that is not in
                           // the hash, value() gives an empty set, so its entries count as left
                           // over, just like those whose meet has lost the event.
                           return e.eventID && !eventsOfMeets.value(e.meetID).contains(*e.eventID);
                       }),
         "entry left without its event", "entries left without their events");
    // Independent of the two entry lines before it: an alternate whose event is gone is counted in
    // both places.
    line(std::count_if(db.entries.begin(), db.entries.end(),
                       [](const MeetEntry& e) { return e.isAlternate; }),
         "entry's alternate mark", "entries' alternate marks");
    qint64 slowerSets = 0;
    for (const TimeStandardSet& set : db.standards) {
        // One time above zero in one course of one row is enough, and the search stops there. A
        // set with 30 such rows adds 1.
        const bool any = std::any_of(set.rows.begin(), set.rows.end(), [](const StandardRow& row) {
            return std::any_of(row.slower.begin(), row.slower.end(), [](const CutTimes& course) {
                return std::any_of(course.times().begin(), course.times().end(),
                                   [](const CutTimes::Time& t) { return t.seconds > 0; });
            });
        });
        slowerSets += any ? 1 : 0;
    }
    line(slowerSets, "standard set with \"slower than\" times", "standard sets with \"slower than\" times");
    // There is at most one setup, so its line is added directly, without the number that the other
    // lines begin with.
    if (db.facilitySetup)
        lines.append(QStringLiteral("Practice facility setup (lanes and groups)"));
    line(db.importLog.size(), "import log entry", "import log entries");
    return lines;
}

} // namespace qvl
