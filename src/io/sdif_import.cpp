#include "io/sdif_import.h"

#include "analysis/athlete_ages.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/sdif/sdif_fields.h"
#include "model/dates.h"
#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/relay_lead_off.h"
#include "io/swim_import.h"
#include "io/swim_placement.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QSet>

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
    // Its time field was out of range: the swim is not imported, and the
    // report says so.
    bool refused = false;
    // Relays: its splits hold the first leg's own split, so that a lead-off
    // made from them is that leg's swim.
    bool leadOffSplit = false;
};

bool timeRefused(const SDIFSwim& swim, const char* field)
{
    return std::any_of(swim.refusedTimes.cbegin(), swim.refusedTimes.cend(),
                       [&](const SDIFRefusedTime& t) { return t.field == QLatin1String(field); });
}

QString courseLetter(Course course)
{
    return rawValue(course);
}

// Whether the line holds a swim-off and nothing else: its swim-off column
// filled, its prelim and finals columns blank. Such a line is the swim-off
// alone, filed under the event it decides, and its heat, lane, place and
// splits are the swim-off's.
bool swimOffOnly(const SDIFSwim& swim)
{
    const auto filled = [&swim](double time, ResultStatus status, const char* field) {
        return time > 0 || status != ResultStatus::ok || timeRefused(swim, field);
    };
    return filled(swim.swimOffTime, swim.swimOffStatus, "swim-off")
        && !filled(swim.prelimTime, swim.prelimStatus, "prelim") && !filled(swim.finalsTime, swim.finalsStatus, "finals");
}

// The rows of a results swim: prelim, swim-off and final, or only the
// swim-off row when the line holds the swim-off alone. Such a line writes
// the swim-off's heat, lane and place where a final's go (a prelim's when
// those are blank), and its splits as a final's.
std::vector<SDIFRow> resultRows(const SDIFSwim& swim, bool swimOffLine, Course fileCourse)
{
    std::vector<SDIFRow> rows;
    if (swimOffLine) {
        const bool finalsColumns = swim.finalsHeat > 0 || swim.finalsLane > 0 || swim.finalsPlace > 0
            || !(swim.prelimHeat > 0 || swim.prelimLane > 0 || swim.prelimPlace > 0);
        const bool finalsSplits = !swim.finalsSplits.empty() || swim.prelimSplits.empty();
        SDIFRow row{Round::swimOff,
                    swim.swimOffTime,
                    swim.swimOffStatus,
                    finalsColumns ? swim.finalsHeat : swim.prelimHeat,
                    finalsColumns ? swim.finalsLane : swim.prelimLane,
                    finalsColumns ? swim.finalsPlace : swim.prelimPlace,
                    finalsSplits ? &swim.finalsSplits : &swim.prelimSplits,
                    finalsSplits ? swim.finalsSplitCount : swim.prelimSplitCount,
                    swim.swimOffCourse.value_or(fileCourse),
                    true};
        row.refused = timeRefused(swim, "swim-off");
        row.leadOffSplit = finalsSplits ? swim.finalsLeadOffSplit : swim.prelimLeadOffSplit;
        rows.push_back(row);
        return rows;
    }
    rows.push_back({Round::prelim, swim.prelimTime, swim.prelimStatus, swim.prelimHeat, swim.prelimLane,
                    swim.prelimPlace, &swim.prelimSplits, swim.prelimSplitCount, swim.prelimCourse, false});
    rows.back().refused = timeRefused(swim, "prelim");
    rows.back().leadOffSplit = swim.prelimLeadOffSplit;
    rows.push_back({Round::swimOff, swim.swimOffTime, swim.swimOffStatus, 0, 0, 0, nullptr, 0,
                    swim.swimOffCourse.value_or(swim.prelimCourse), true});
    rows.back().refused = timeRefused(swim, "swim-off");
    rows.push_back({Round::final, swim.finalsTime, swim.finalsStatus, swim.finalsHeat, swim.finalsLane,
                    swim.finalsPlace, &swim.finalsSplits, swim.finalsSplitCount, swim.finalsCourse, true});
    rows.back().refused = timeRefused(swim, "finals");
    rows.back().leadOffSplit = swim.finalsLeadOffSplit;
    return rows;
}

// One report line per refused time field of the swim: what it held, and
// what became of the swim.
void noteRefusedTimes(ImportReport& report, const SDIFSwim& swim)
{
    if (swim.refusedTimes.empty())
        return;
    const QString who = swim.isRelay
        ? QStringLiteral("Relay %1 %2").arg(swim.teamCode, swim.relayLetter)
        : trimmedSpacesAndTabs(swim.name);
    const QString event = QStringLiteral("event %1").arg(trimmedSpacesAndTabs(swim.eventNumberText));
    for (const SDIFRefusedTime& t : swim.refusedTimes) {
        QString what;
        if (t.field == QLatin1String("seed"))
            what = QStringLiteral("its seed was not read");
        else if (t.field == QLatin1String("leg"))
            what = QStringLiteral("that leg time was not read");
        else if (t.field == QLatin1String("split"))
            what = QStringLiteral("that split was left out");
        else
            what = QStringLiteral("that %1 swim was not imported").arg(t.field);
        report.exceptions.append(QStringLiteral("%1, %2: the %3 time \"%4\" is no time an SDIF file can hold; %5.")
                                     .arg(who, event, t.field, t.text, what));
    }
}

std::vector<double> rowSplits(const SDIFRow& row, const ImportOptions& options)
{
    if (!options.includeSplits || !row.splits)
        return {};
    const std::optional<int> count =
        row.splitCount >= 1 ? std::optional<int>(int(std::min<qint64>(row.splitCount, 1000))) : std::nullopt;
    return importedSplits(*row.splits, count, row.time);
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
    // A swim line whose event number reads 0 gives the event its number.
    const QString numberText = trimmedSpacesAndTabs(swim.eventNumberText);
    e.numbered = !numberText.isEmpty() && numberText.front().isDigit();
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

// An SDIF swim line has no time-trial round: a final (or a prelim, for a
// trial swum in a prelims session) read where the meet holds the athlete's
// time trial of the event and time and no swim of the line's round is that
// swim (a swimmer's trial and final of one race are two lines).
void keepTimeTrialRound(SwimResult& swim, SwimImportIndex& index, const TeamDatabase& db)
{
    if (finalIsStoredTrial(swim, index, db))
        swim.round = Round::timeTrial;
}

// Whether the line's one date is the day of the row's swim: a line that
// holds a prelim and its final has a single date for both (the prelims'
// day, in the files that write one), and a line without a date takes the
// meet's start.
bool lineDatePrecise(const SDIFSwim& swim, const std::vector<SDIFRow>& rows)
{
    if (!swim.swimDate)
        return false;
    return std::count_if(rows.cbegin(), rows.cend(), [](const SDIFRow& row) { return !row.refused && rowUsed(row); })
        <= 1;
}

// What an SDIF swim line has a place for: no disqualification codes, points
// for the final only, and a day of each round only when it holds one round.
ImportedSwimFields sdifCarried(const SDIFRow& row, bool preciseDate)
{
    ImportedSwimFields carried;
    carried.dqCode = false;
    carried.points = row.round == Round::final;
    carried.preciseDate = preciseDate;
    // Beside the meet's HY3, which holds more of each swim, the line's
    // status, place, points, mark and day never replace the stored ones.
    carried.storedStands = true;
    return carried;
}

// A meet line has 30 characters for the name: a longer name comes back cut,
// one in another script in Latin letters.
QString storedMeetName(const QString& fileName, const std::optional<QDateTime>& startDate, const TeamDatabase& db)
{
    return storedNameOfWrittenMeet(fileName, startDate, 30, db);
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

    const std::vector<SDIFRow> rows = resultRows(swim, parentSearch, run.file.course);
    const bool preciseDate = lineDatePrecise(swim, rows);
    for (const SDIFRow& row : rows) {
        if (row.refused || !rowUsed(row))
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
        keepTimeTrialRound(r, run.swims, run.db);
        if (addImportedSwim(r, run.db, run.options, run.report, run.swims, sdifCarried(row, preciseDate))
            == SwimImportOutcome::added)
            run.report.resultsAdded += 1;
    }
}

// A relay leg that gives neither a registration number nor a birth date,
// where the relay's team holds two or more swimmers of that name: none of
// them is the leg's more than another, and a new swimmer would be made
// again on every import.
bool choosesNoNamesake(const ImportedAthlete& leg, const ImportOptions& options, const AthleteMatchIndex& index)
{
    if (!trimmedSpacesAndTabs(leg.registrationID).isEmpty() || leg.birthDate ||
        matchImportedAthlete(leg, options, index))
        return false;
    QSet<QUuid> namesakes;
    for (const Gender gender : {Gender::male, Gender::female, Gender::mixed}) {
        if (leg.genderKnown && gender != leg.gender)
            continue;
        for (const QUuid& id : index.byName.value(athleteNameKey(leg.lastName, leg.firstName, gender))) {
            const auto stub = index.stubs.constFind(id);
            if (stub != index.stubs.constEnd() &&
                (!leg.teamID || stub->teams.empty() ||
                 std::find(stub->teams.cbegin(), stub->teams.cend(), *leg.teamID) != stub->teams.cend()))
                namesakes.insert(id);
        }
    }
    return namesakes.size() >= 2;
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
        // Some programs write a mixed relay's sex on its legs: "X" says
        // nothing of the swimmer, so it is read as a blank.
        if (!leg.sexGiven || leg.gender == Gender::mixed) {
            // The swimmer of that name on the relay's team, whatever sex the
            // database holds; a new one takes the relay's sex.
            incoming.genderKnown = false;
            incoming.gender = swim.eventGender != Gender::mixed ? swim.eventGender : Gender::male;
        }
        incoming.registrationID = leg.ussNumber;
        incoming.birthDate = leg.birthDate;
        incoming.teamID = teamID;
        std::optional<QUuid> id;
        if (choosesNoNamesake(incoming, run.options, run.athletes)) {
            run.report.exceptions.append(QStringLiteral("Relay ") + swim.relayLetter + QStringLiteral(", event ") +
                                         QString::number(swim.eventNumber) + QStringLiteral(": ") +
                                         trimmedSpacesAndTabs(leg.name) +
                                         QStringLiteral(" may be any of several swimmers of that name; the leg "
                                                        "is left unnamed"));
        } else {
            id = adoptImportedAthlete(incoming, run.athletes, run.db, run.options, run.report);
        }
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

    const std::vector<SDIFRow> rows = resultRows(swim, parentSearch, run.file.course);
    const bool preciseDate = lineDatePrecise(swim, rows);
    for (const SDIFRow& row : rows) {
        if (row.refused || !rowUsed(row))
            continue;
        SwimResult r = baseResult(run, swim, event, teamID, row);
        r.isRelay = true;
        r.relayLetter = swim.relayLetter;
        r.relayLegs = row.finalsLegs ? finalsLegs : prelimLegs;
        r.isExhibition = swim.exhibition || run.options.markImportedAsExhibition;
        const ImportedSwimFields carried = sdifCarried(row, preciseDate);
        keepTimeTrialRound(r, run.swims, run.db);
        if (addImportedSwim(r, run.db, run.options, run.report, run.swims, carried) == SwimImportOutcome::added)
            run.report.relaysAdded += 1;
        // Only from the first leg's own split: a series placed in the first
        // leg for want of another may be any leg's.
        if (row.leadOffSplit)
            importRelayLeadOff(r, r.eventNumber, run.meet, run.db, run.options, run.report, run.swims,
                               run.athletePositions, carried);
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
    QStringList teamCodes;
    for (const SDIFTeam& team : file.teams)
        teamCodes.append(team.code);
    run.meetID = adoptImportedMeet(sdif_import::storedMeetName(file.meetName, file.startDate, db), file.startDate,
                                   file.endDate, std::nullopt, sdif_import::courseLetter(file.course), file.city, db,
                                   options, report, std::nullopt, teamCodes);
    if (const Meet* meet = findMeet(db, run.meetID))
        run.meet = *meet;
    run.swims = buildSwimImportIndex(db);

    // A swim-off filed on its own line goes to the race it decides, looked
    // for among the races the file holds: it waits until every other swim
    // is in, so that the race is found the first time as it is the second,
    // wherever the file lists it.
    std::vector<std::pair<const SDIFSwim*, std::optional<QUuid>>> swimOffs;
    for (const SDIFTeam& fileTeam : file.teams) {
        if (!options.onlyTeamCode.isEmpty() && fileTeam.code.compare(options.onlyTeamCode, Qt::CaseInsensitive) != 0)
            continue;
        const auto teamID = adoptImportedTeam(fileTeam.code, fileTeam.name, fileTeam.shortName, fileTeam.lsc,
                                              QString(), db, options, report);
        for (const SDIFSwim& swim : fileTeam.swims) {
            sdif_import::noteRefusedTimes(report, swim);
            // Whatever seed it carries: a seed does not make the line a
            // final's.
            if (run.results && sdif_import::swimOffOnly(swim))
                swimOffs.emplace_back(&swim, teamID);
            else if (swim.isRelay)
                sdif_import::importRelay(run, swim, teamID, false);
            else
                sdif_import::importIndividual(run, swim, teamID, false);
        }
    }
    for (const auto& [swim, teamID] : swimOffs) {
        if (swim->isRelay)
            sdif_import::importRelay(run, *swim, teamID, true);
        else
            sdif_import::importIndividual(run, *swim, teamID, true);
    }
    if (report.storedValuesKept > 0)
        report.exceptions.append(
            QStringLiteral("%1 the stored time but another status, place, points, exhibition mark or day: the stored "
                           "values stand, as an SDIF line holds less of a swim than the meet's HY3 file.")
                .arg(report.storedValuesKept == 1 ? QStringLiteral("1 swim of the file has")
                                                  : QStringLiteral("%L1 swims of the file have").arg(report.storedValuesKept)));
    return report;
}

} // namespace qvl
