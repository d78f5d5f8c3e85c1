#include "io/sdif_import.h"

#include "analysis/athlete_ages.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/sdif/sdif_fields.h"
#include "model/dates.h"
#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/swim_import.h"
#include "io/swim_placement.h"
#include "model/json_coding.h"
#include "model/swim_time.h"

#include <algorithm>

namespace qvl {

namespace sdif_import {
namespace {

struct SDIFRun {
    SDIFRun(const SDIFFile& f, TeamDatabase& d, const ImportOptions& o, ImportReport& r)
        : file(f), db(d), options(o), report(r)
    {
    }
    const SDIFFile& file;
    TeamDatabase& db;
    const ImportOptions& options;
    ImportReport& report;
    bool results = false;
    QUuid meetID;
    Meet meet;
    SwimImportIndex swims;
    AthleteMatchIndex athletes;
    AthletePositions athletePositions;
};

// One round of a swim as it is filed.
struct SDIFRow {
    Round round = Round::final;
    double time = 0;
    ResultStatus status = ResultStatus::ok;
    qint64 heat = 0;
    qint64 lane = 0;
    qint64 place = 0;
    const std::vector<double>* splits = nullptr;
    qint64 splitCount = 0;
    Course course = Course::scy;
    bool finalsLegs = true; // relays: which leg order the row carries
};

QString courseLetter(Course course)
{
    return rawValue(course);
}

// The rows of a results swim: prelim, swim-off and final, or only the
// swim-off row when the swim is filed under the event it decides.
std::vector<SDIFRow> resultRows(const SDIFSwim& swim, bool parentSearch, Course fileCourse)
{
    std::vector<SDIFRow> rows;
    if (parentSearch) {
        rows.push_back({Round::swimOff, swim.swimOffTime, swim.swimOffStatus, swim.finalsHeat, swim.finalsLane,
                        swim.finalsPlace, &swim.finalsSplits, swim.finalsSplitCount,
                        swim.swimOffCourse.value_or(fileCourse), true});
        return rows;
    }
    rows.push_back({Round::prelim, swim.prelimTime, swim.prelimStatus, swim.prelimHeat, swim.prelimLane,
                    swim.prelimPlace, &swim.prelimSplits, swim.prelimSplitCount, swim.prelimCourse, false});
    rows.push_back({Round::swimOff, swim.swimOffTime, swim.swimOffStatus, 0, 0, 0, nullptr, 0,
                    swim.swimOffCourse.value_or(swim.prelimCourse), true});
    rows.push_back({Round::final, swim.finalsTime, swim.finalsStatus, swim.finalsHeat, swim.finalsLane,
                    swim.finalsPlace, &swim.finalsSplits, swim.finalsSplitCount, swim.finalsCourse, true});
    return rows;
}

std::vector<double> rowSplits(const SDIFRow& row, const ImportOptions& options)
{
    if (!options.includeSplits || !row.splits)
        return {};
    const std::optional<int> count =
        row.splitCount >= 1 ? std::optional<int>(int(std::min<qint64>(row.splitCount, 1000))) : std::nullopt;
    return normalizedSplits(*row.splits, count, row.time);
}

struct SwimEvent {
    std::optional<QUuid> id;
    qint64 number = 0;
};

SwimEvent swimEvent(SDIFRun& run, const SDIFSwim& swim, bool parentSearch, const std::optional<QUuid>& athleteID,
                    const std::optional<QUuid>& teamID)
{
    if (parentSearch) {
        SwimOffRace race;
        race.meetID = run.meetID;
        race.eventNumber = swim.eventNumber;
        race.gender = swim.eventGender;
        race.isRelay = swim.isRelay;
        race.stroke = swim.stroke;
        race.distance = swim.distance;
        race.lowAge = swim.lowAge;
        race.highAge = swim.highAge;
        race.athleteID = athleteID;
        race.teamID = teamID;
        race.relayLetter = swim.isRelay ? swim.relayLetter : QString();
        if (const auto parent = findSwimOffEvent(race, run.db))
            return {parent->id, parent->number};
    }
    ImportedEvent e;
    e.kind = run.results ? EventKind::result : EventKind::entry;
    e.number = swim.eventNumber;
    e.letter = lettersOnly(swim.eventNumberText).toUpper();
    e.gender = swim.eventGender;
    e.isRelay = swim.isRelay;
    e.stroke = swim.stroke;
    e.distance = swim.distance;
    e.lowAge = swim.lowAge;
    e.highAge = swim.highAge;
    if (!swim.isRelay) {
        e.numDives = swim.stroke == Stroke::diving ? 6 : 0;
        e.diveBoard = swim.diveBoard;
    }
    return {adoptImportedEvent(run.meetID, e, run.db, run.report), swim.eventNumber};
}

// A round with a place but no time was swum and placed without its time
// being kept; it is read as the HY3 import reads such a line: a no-show
// that keeps its place, heat and lane, never dropped.
ResultStatus rowStatus(const SDIFRow& row)
{
    return row.time > 0 || row.status != ResultStatus::ok ? row.status : ResultStatus::ns;
}

SwimResult baseResult(const SDIFRun& run, const SDIFSwim& swim, const SwimEvent& event,
                      const std::optional<QUuid>& teamID, const SDIFRow& row)
{
    SwimResult r;
    r.meetID = run.meetID;
    r.eventID = event.id;
    r.eventNumber = event.number;
    r.teamID = teamID;
    r.gender = swim.eventGender;
    r.stroke = swim.stroke;
    r.distance = swim.distance;
    r.lowAge = swim.lowAge;
    r.highAge = swim.highAge;
    r.round = row.round;
    r.course = row.course;
    r.time = row.time;
    r.status = rowStatus(row);
    r.heat = row.heat;
    r.lane = row.lane;
    r.place = row.place;
    r.points = row.round == Round::final ? swim.points : 0;
    r.splits = rowSplits(row, run.options);
    r.swimDate = swim.swimDate ? swim.swimDate : std::optional<QDateTime>(run.meet.startDate);
    // The seed the swim was entered with; a swim keeps no seed course, so a
    // seed of another course than the swim's is not kept, nor a diver's
    // seed score, which is no time.
    if (swim.stroke != Stroke::diving && swim.seedTime > 0 && swim.seedCourse == row.course)
        r.seedTime = swim.seedTime;
    return r;
}

bool rowUsed(const SDIFRow& row)
{
    return row.time > 0 || row.status != ResultStatus::ok || row.place >= 1;
}

// An SDIF swim line has no time-trial round: a final read where the meet
// holds the athlete's time trial of the event and no final is that trial.
void keepTimeTrialRound(SwimResult& swim, const SwimImportIndex& index)
{
    if (swim.round != Round::final || index.swimIDsByKey.contains(swimImportKey(swim)))
        return;
    SwimResult trial = swim;
    trial.round = Round::timeTrial;
    if (index.swimIDsByKey.contains(swimImportKey(trial)))
        swim.round = Round::timeTrial;
}

// What an SDIF swim line has a place for: no disqualification codes, and
// points for the final only.
ImportedSwimFields sdifCarried(const SDIFRow& row)
{
    ImportedSwimFields carried;
    carried.dqCode = false;
    carried.points = row.round == Round::final;
    return carried;
}

// A meet line has 30 characters for the name: a longer name comes back cut.
// Such a name is the stored meet's of the same day whose name, written to
// the line, reads the same.
QString storedMeetName(const QString& fileName, const std::optional<QDateTime>& startDate, const TeamDatabase& db)
{
    constexpr int kNameWidth = 30;
    if (fileName.isEmpty() || !startDate)
        return fileName;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const Meet* cut = nullptr;
    for (const Meet& meet : db.meets) {
        if (!calendar.isDateInSameDay(meet.startDate, *startDate))
            continue;
        if (meet.name.compare(fileName, Qt::CaseInsensitive) == 0)
            return fileName;
        if (meet.name.size() > kNameWidth &&
            hy3TextField(meet.name, kNameWidth).trimmed().compare(fileName, Qt::CaseInsensitive) == 0 && !cut)
            cut = &meet;
    }
    return cut ? cut->name : fileName;
}

void importIndividual(SDIFRun& run, const SDIFSwim& swim, const std::optional<QUuid>& teamID, bool parentSearch)
{
    bool ok = false;
    const qint64 age = swim.ageOrClass.trimmed().toLongLong(&ok);
    ImportedAthlete incoming;
    incoming.lastName = swim.lastName;
    incoming.firstName = swim.firstName;
    incoming.preferredName = swim.preferredName;
    incoming.middleName = swim.middleInitial;
    incoming.gender = swim.gender;
    incoming.registrationID = swim.ussNumber;
    incoming.birthDate = swim.birthDate;
    incoming.age = ok ? age : 0;
    incoming.schoolYear = ok ? swim.classYear : swim.ageOrClass;
    incoming.teamID = teamID;
    const auto athleteID = adoptImportedAthlete(incoming, run.athletes, run.db, run.options, run.report);
    if (!athleteID)
        return;
    if (swim.distance == 0 && swim.eventNumber == 0 && swim.stroke != Stroke::diving)
        return;
    const SwimEvent event = swimEvent(run, swim, parentSearch, athleteID, teamID);

    if (!run.results) {
        if (std::any_of(run.db.entries.cbegin(), run.db.entries.cend(), [&](const MeetEntry& e) {
                return isSameIndividualEntry(e, run.meetID, athleteID, event.id);
            })) {
            run.report.duplicatesSkipped += 1;
            return;
        }
        MeetEntry entry;
        entry.meetID = run.meetID;
        entry.eventID = event.id;
        entry.athleteID = athleteID;
        entry.teamID = teamID;
        entry.relayLetter = QStringLiteral("A");
        if (swim.seedTime > 0) {
            entry.customTime = swim.seedTime;
            entry.customCourse = swim.seedCourse;
        }
        run.db.entries.append(std::move(entry));
        run.report.entriesAdded += 1;
        return;
    }

    for (const SDIFRow& row : resultRows(swim, parentSearch, run.file.course)) {
        if (!rowUsed(row))
            continue;
        SwimResult r = baseResult(run, swim, event, teamID, row);
        r.athleteID = athleteID;
        r.ageAtMeet = incoming.age;
        r.isExhibition = swim.exhibition || run.options.markImportedAsExhibition;
        if (swim.stroke == Stroke::diving) {
            r.divePointsTotal = roundedToHundredths(row.time);
            r.time = 0;
            r.distance = 0;
            r.diveBoard = swim.diveBoard;
            r.splits.clear();
        }
        keepTimeTrialRound(r, run.swims);
        if (addImportedSwim(r, run.db, run.options, run.report, run.swims, sdifCarried(row)) == SwimImportOutcome::added)
            run.report.resultsAdded += 1;
    }
}

// The lead-off swim a relay's splits reveal, made as the HY3 import makes
// it: the first leg's swimmer, a quarter of the relay's distance (the
// backstroke leg of a medley), the cumulative split at that distance. Only
// for a relay that swam (no status) with its splits kept; one already
// stored is never added twice.
void importLeadOff(SDIFRun& run, const SwimResult& relay)
{
    if (!run.options.createLeadOffResults || relay.status != ResultStatus::ok || relay.relayLegs.empty()
        || !relay.relayLegs.front())
        return;
    const std::optional<double> time = relay.leadOffTimeFromSplits();
    if (!time)
        return;
    const Athlete* leader = run.athletePositions.find(run.db, relay.relayLegs.front());
    SwimResult leadOff;
    leadOff.meetID = run.meetID;
    leadOff.eventNumber = relay.eventNumber;
    leadOff.athleteID = relay.relayLegs.front();
    leadOff.teamID = relay.teamID;
    leadOff.gender = leader ? leader->gender : relay.gender;
    leadOff.stroke = relay.stroke == Stroke::im ? Stroke::back : relay.stroke;
    leadOff.distance = relay.distance / 4;
    leadOff.lowAge = relay.lowAge;
    leadOff.highAge = relay.highAge;
    leadOff.round = relay.round;
    leadOff.course = relay.course;
    leadOff.time = *time;
    leadOff.status = ResultStatus::ok;
    leadOff.isExhibition = relay.isExhibition;
    leadOff.legType = LegType::leadOff;
    leadOff.ageAtMeet = leader ? ageAtMeet(*leader, run.meet) : 0;
    leadOff.swimDate = relay.swimDate;
    ImportOptions options = run.options;
    options.skipDuplicates = true;
    if (addImportedSwim(leadOff, run.db, options, run.report, run.swims) == SwimImportOutcome::added)
        run.report.resultsAdded += 1;
}

void importRelay(SDIFRun& run, const SDIFSwim& swim, const std::optional<QUuid>& teamID, bool parentSearch)
{
    const SwimEvent event = swimEvent(run, swim, parentSearch, std::nullopt, teamID);

    RelayLegs legIDs;
    std::vector<std::pair<qint64, std::optional<QUuid>>> finalsPairs;
    std::vector<std::pair<qint64, std::optional<QUuid>>> prelimPairs;
    for (const SDIFRelayLeg& leg : swim.relayLegs) {
        const PersonName name = splitPersonName(leg.name);
        ImportedAthlete incoming;
        incoming.lastName = name.last;
        incoming.firstName = name.first;
        incoming.middleName = name.middle;
        incoming.gender = leg.gender;
        if (!leg.sexGiven) {
            // The swimmer of that name on the relay's team, whatever sex the
            // database holds; a new one takes the relay's sex.
            incoming.genderKnown = false;
            if (swim.eventGender != Gender::mixed)
                incoming.gender = swim.eventGender;
        }
        incoming.registrationID = leg.ussNumber;
        incoming.birthDate = leg.birthDate;
        incoming.teamID = teamID;
        const auto id = adoptImportedAthlete(incoming, run.athletes, run.db, run.options, run.report);
        legIDs.push_back(id);
        if (leg.finalsLeg >= 1 && leg.finalsLeg <= 4)
            finalsPairs.emplace_back(leg.finalsLeg, id);
        if (leg.prelimLeg >= 1 && leg.prelimLeg <= 4)
            prelimPairs.emplace_back(leg.prelimLeg, id);
    }
    RelayLegs finalsLegs;
    if (!finalsPairs.empty())
        finalsLegs = relayLegsFromOrders(finalsPairs);
    else if (!prelimPairs.empty())
        finalsLegs = relayLegsFromOrders(prelimPairs);
    else
        finalsLegs.assign(legIDs.cbegin(), legIDs.cbegin() + std::min<qsizetype>(4, qsizetype(legIDs.size())));
    const RelayLegs prelimLegs = prelimPairs.empty() ? finalsLegs : relayLegsFromOrders(prelimPairs);

    if (!run.results) {
        if (std::any_of(run.db.entries.cbegin(), run.db.entries.cend(), [&](const MeetEntry& e) {
                return isSameRelayEntry(e, run.meetID, teamID, event.id, swim.relayLetter);
            })) {
            run.report.duplicatesSkipped += 1;
            return;
        }
        MeetEntry entry;
        entry.meetID = run.meetID;
        entry.eventID = event.id;
        entry.teamID = teamID;
        entry.isRelay = true;
        entry.relayLetter = swim.relayLetter;
        entry.relayLegs = finalsLegs;
        if (!prelimPairs.empty() && prelimLegs != finalsLegs)
            entry.prelimRelayLegs = prelimLegs;
        if (swim.seedTime > 0) {
            entry.customTime = swim.seedTime;
            entry.customCourse = swim.seedCourse;
        }
        run.db.entries.append(std::move(entry));
        run.report.entriesAdded += 1;
        return;
    }

    for (const SDIFRow& row : resultRows(swim, parentSearch, run.file.course)) {
        if (!rowUsed(row))
            continue;
        SwimResult r = baseResult(run, swim, event, teamID, row);
        r.isRelay = true;
        r.relayLetter = swim.relayLetter;
        r.relayLegs = row.finalsLegs ? finalsLegs : prelimLegs;
        r.isExhibition = run.options.markImportedAsExhibition;
        ImportedSwimFields carried = sdifCarried(row);
        // A relay line has no exhibition mark.
        carried.exhibition = false;
        keepTimeTrialRound(r, run.swims);
        if (addImportedSwim(r, run.db, run.options, run.report, run.swims, carried) == SwimImportOutcome::added)
            run.report.relaysAdded += 1;
        importLeadOff(run, r);
    }
}

} // namespace
} // namespace sdif_import

QString lettersOnly(const QString& text)
{
    QString letters;
    for (const QChar c : text) {
        if (c.isLetter())
            letters.append(c);
    }
    return letters;
}

ImportReport importSDIFFile(const SDIFFile& file, const QString& fileName, TeamDatabase& db,
                            const ImportOptions& options)
{
    ImportReport report;
    report.fileName = fileName;
    sdif_import::SDIFRun run(file, db, options, report);
    run.results = file.isResultsFile();
    report.kind = run.results ? QStringLiteral("Meet Results (SDIF)") : QStringLiteral("Meet Entries (SDIF)");
    if (file.teams.empty() && file.fileCode.isEmpty() && file.meetName.isEmpty()) {
        report.exceptions.append(QStringLiteral("No SDIF records found in the file."));
        return report;
    }
    run.athletes = buildAthleteMatchIndex(db);
    run.meetID = adoptImportedMeet(sdif_import::storedMeetName(file.meetName, file.startDate, db), file.startDate,
                                   file.endDate, std::nullopt, sdif_import::courseLetter(file.course), file.city, db,
                                   options, report);
    if (const Meet* meet = findMeet(db, run.meetID))
        run.meet = *meet;
    run.swims = buildSwimImportIndex(db);

    for (const SDIFTeam& fileTeam : file.teams) {
        if (!options.onlyTeamCode.isEmpty() && fileTeam.code.compare(options.onlyTeamCode, Qt::CaseInsensitive) != 0)
            continue;
        const auto teamID = adoptImportedTeam(fileTeam.code, fileTeam.name, fileTeam.shortName, fileTeam.lsc,
                                              QString(), db, options, report);
        for (const SDIFSwim& swim : fileTeam.swims) {
            const bool swimOffOnly = run.results && swim.swimOffTime > 0 && swim.prelimTime == 0 &&
                                     swim.finalsTime == 0;
            const bool parentSearch = swimOffOnly && swim.seedTime == 0;
            if (swim.isRelay)
                sdif_import::importRelay(run, swim, teamID, parentSearch);
            else
                sdif_import::importIndividual(run, swim, teamID, parentSearch);
        }
    }
    return report;
}

} // namespace qvl
