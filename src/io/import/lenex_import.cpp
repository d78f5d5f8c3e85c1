#include "io/import/lenex_import.h"

#include "analysis/athlete_ages.h"
#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/swim_import.h"
#include "io/swim_placement.h"
#include "model/swim_time.h"

#include <algorithm>
#include <deque>
#include <iterator>

namespace qvl {

namespace lenex_import {
namespace {

// The clubs of a LENEX or DSV file are swimming clubs, never school teams:
// a new one is typed as an age-group club, whatever type the database gives
// teams by default.
QString clubTeamType()
{
    return rawValue(TeamType::ageGroup);
}

// More slots than any real race has; a file asking for more falls back to
// its listed splits rather than making a huge list.
constexpr qint64 kMaxSplitSlots = 1000;

QString courseLetter(Course course)
{
    switch (course) {
    case Course::scy:
        return QStringLiteral("Y");
    case Course::scm:
        return QStringLiteral("S");
    case Course::lcm:
        return QStringLiteral("L");
    }
    return QStringLiteral("Y");
}

std::optional<QUuid> swimEvent(const LenexResult& r, const QUuid& meetID, const std::optional<QUuid>& teamID,
                               TeamDatabase& db, ImportReport& report, qint64& eventNumber)
{
    eventNumber = r.eventNumber;
    if (r.round == Round::swimOff) {
        // A swim-off carries its own number; it is filed under the event it
        // decides when exactly that race is in the meet.
        SwimOffRace race;
        race.meetID = meetID;
        race.eventNumber = r.eventNumber;
        race.gender = r.eventGender;
        race.isRelay = r.isRelay;
        race.stroke = r.stroke;
        race.distance = r.distance;
        race.lowAge = r.lowAge;
        race.highAge = r.highAge;
        race.teamID = r.isRelay ? teamID : std::nullopt;
        if (const std::optional<MeetEvent> parent = findSwimOffEvent(race, db)) {
            eventNumber = parent->number;
            return parent->id;
        }
    }
    ImportedEvent e;
    e.kind = EventKind::result;
    e.number = r.eventNumber;
    e.gender = r.eventGender;
    e.isRelay = r.isRelay;
    e.stroke = r.stroke;
    e.distance = r.distance;
    e.lowAge = r.lowAge;
    e.highAge = r.highAge;
    e.rounds = QStringLiteral("F");
    return adoptImportedEvent(meetID, e, db, report);
}

} // namespace
} // namespace lenex_import

QStringList lenexLegNames(const std::vector<LenexLeg>& legs)
{
    QStringList names;
    for (const LenexLeg& leg : legs)
        names.append(leg.firstName + u' ' + leg.lastName);
    return names;
}

std::vector<double> lenexResultSplits(const LenexResult& result)
{
    std::vector<std::pair<qint64, double>> placed;
    bool untrusted = false;
    const size_t count = std::min(result.splits.size(), result.splitDistances.size());
    for (size_t i = 0; i < count; ++i) {
        const qint64 d = result.splitDistances[i];
        const double t = result.splits[i];
        if (d > 0 && d < result.distance)
            placed.emplace_back(d, t);
        if ((d < 1 || d > result.distance) && t > 0)
            untrusted = true;
    }
    const auto listed = [&] { return normalizedSplits(result.splits, std::nullopt, result.time); };
    if (untrusted || result.distance < 1 || placed.empty())
        return listed();
    qint64 g = result.distance;
    for (const auto& pair : placed)
        g = gcd(g, pair.first);
    const qint64 slots = result.distance / g;
    if (slots > lenex_import::kMaxSplitSlots)
        return listed();
    std::vector<std::pair<int, double>> indexed;
    indexed.reserve(placed.size());
    for (const auto& pair : placed)
        indexed.emplace_back(int(pair.first / g - 1), pair.second);
    return normalizedSplits(denseSplitArray(indexed), int(slots), result.time);
}

namespace lenex_import {
namespace {

// The import of `meet`; its swims are `meet.results`, or when `owned` is
// given, those of `owned`, each released as soon as it is placed.
ImportReport importMeet(const LenexMeet& meet, std::deque<LenexResult>* owned, const QString& fileName,
                        TeamDatabase& db, const ImportOptions& options)
{
    ImportReport report;
    report.kind = QStringLiteral("Meet Results (Lenex)");
    report.fileName = fileName;
    // A swim is kept once; what its other rankings said is said here rather
    // than dropped unseen.
    if (meet.otherRankingListings > 0)
        report.exceptions.append(
            QStringLiteral("%1 further listings of swims under other age groups or classes were read as those "
                           "swims; each swim keeps the ages and place of its widest ranking (a masters relay those of its "
                           "class of summed ages), the other places are not kept")
                .arg(meet.otherRankingListings));

    AthleteMatchIndex athletes = buildAthleteMatchIndex(db);
    const QUuid meetID = adoptImportedMeet(meet.name, meet.startDate, meet.endDate, std::nullopt,
                                           lenex_import::courseLetter(meet.course), meet.city, db, options, report,
                                           options.targetMeetID);
    SwimImportIndex swims = buildSwimImportIndex(db);
    AthletePositions athletePositions;
    std::optional<QDateTime> meetStart;
    if (const Meet* m = findMeet(db, meetID))
        meetStart = m->startDate;

    // A result of no time (00:00:00.00, or none) and no status is no swim:
    // a round listed before it was swum, or a swimmer who did not start
    // without the file saying so. Kept, it would be a swim of zero time.
    qint64 withoutTimeOrStatus = 0;
    const auto importSwim = [&](const LenexResult& r) {
        if (!options.onlyTeamCode.isEmpty() && r.teamCode.compare(options.onlyTeamCode, Qt::CaseInsensitive) != 0)
            return;
        if (!(r.time > 0) && r.status == ResultStatus::ok) {
            ++withoutTimeOrStatus;
            return;
        }
        const std::optional<QUuid> teamID =
            adoptImportedTeam(r.teamCode, r.teamName, QString(), QString(), lenex_import::clubTeamType(), db, options,
                              report);
        qint64 eventNumber = 0;
        const std::optional<QUuid> eventID = lenex_import::swimEvent(r, meetID, teamID, db, report, eventNumber);

        SwimResult swim;
        swim.meetID = meetID;
        swim.eventID = eventID;
        swim.eventNumber = eventNumber;
        swim.teamID = teamID;
        swim.gender = r.eventGender;
        swim.stroke = r.stroke;
        swim.distance = r.distance;
        swim.lowAge = r.lowAge;
        swim.highAge = r.highAge;
        swim.round = r.round;
        swim.course = meet.course;
        swim.time = r.time;
        swim.status = r.status;
        swim.place = r.place;
        swim.heat = r.heat;
        swim.lane = r.lane;
        swim.points = r.round == Round::swimOff ? 0 : r.points;
        if (options.includeSplits)
            swim.splits = lenexResultSplits(r);
        swim.swimDate = r.swimDate ? r.swimDate : meetStart;
        swim.isExhibition = r.isExhibition || options.markImportedAsExhibition;

        if (r.isRelay) {
            swim.isRelay = true;
            swim.relayLetter = lenexRelayLetter(r.relayName, r.relayNumber);
            for (const LenexLeg& leg : r.relayLegs) {
                ImportedAthlete incoming;
                incoming.lastName = leg.lastName;
                incoming.firstName = leg.firstName;
                incoming.gender = leg.gender;
                incoming.registrationID = leg.license;
                incoming.birthDate = leg.birthDate;
                incoming.teamID = teamID;
                swim.relayLegs.push_back(adoptImportedAthlete(incoming, athletes, db, options, report));
            }
            swim.relayLegNames = lenexLegNames(r.relayLegs);
        } else {
            ImportedAthlete incoming;
            incoming.lastName = r.lastName;
            incoming.firstName = r.firstName;
            incoming.gender = r.gender;
            incoming.registrationID = r.license;
            incoming.birthDate = r.birthDate;
            incoming.teamID = teamID;
            const std::optional<QUuid> athleteID = adoptImportedAthlete(incoming, athletes, db, options, report);
            if (!athleteID)
                return;
            swim.athleteID = athleteID;
            const Meet* m = findMeet(db, meetID);
            if (const Athlete* athlete = athletePositions.find(db, athleteID); m && athlete)
                swim.ageAtMeet = ageAtMeet(*athlete, *m);
        }

        if (addImportedSwim(swim, db, options, report, swims) == SwimImportOutcome::added) {
            if (r.isRelay)
                report.relaysAdded += 1;
            else
                report.resultsAdded += 1;
        }
    };
    if (owned) {
        while (!owned->empty()) {
            importSwim(owned->front());
            owned->pop_front();
        }
    } else {
        for (const LenexResult& r : meet.results)
            importSwim(r);
    }

    if (withoutTimeOrStatus > 0)
        report.exceptions.append(QStringLiteral("%1 results of time 00:00:00.00 without a status left out: the file "
                                                "gives no swim for them")
                                     .arg(withoutTimeOrStatus));

    // A club's athlete who swims nothing at this meet is its athlete all
    // the same, with the birth date and licence the file gives.
    for (const LenexAthlete& a : meet.athletesWithoutSwims) {
        // Without new athletes such an athlete brings nothing: no line in
        // the report for someone who did not swim.
        if (!options.addNewAthletes)
            break;
        if (!options.onlyTeamCode.isEmpty() && a.teamCode.compare(options.onlyTeamCode, Qt::CaseInsensitive) != 0)
            continue;
        ImportedAthlete incoming;
        incoming.lastName = a.lastName;
        incoming.firstName = a.firstName;
        incoming.gender = a.gender;
        incoming.registrationID = a.license;
        incoming.birthDate = a.birthDate;
        incoming.teamID = adoptImportedTeam(a.teamCode, a.teamName, QString(), QString(), lenex_import::clubTeamType(),
                                            db, options, report);
        (void)adoptImportedAthlete(incoming, athletes, db, options, report);
    }
    return report;
}

} // namespace
} // namespace lenex_import

ImportReport importLenexResults(const LenexMeet& meet, const QString& fileName, TeamDatabase& db,
                                const ImportOptions& options)
{
    return lenex_import::importMeet(meet, nullptr, fileName, db, options);
}

ImportReport importLenexResults(LenexMeet&& meet, const QString& fileName, TeamDatabase& db,
                                const ImportOptions& options)
{
    // The swims move into a queue that gives its memory back block by block
    // as they are placed; the file's own list is freed at once.
    std::deque<LenexResult> owned(std::make_move_iterator(meet.results.begin()),
                                  std::make_move_iterator(meet.results.end()));
    std::vector<LenexResult>().swap(meet.results);
    ImportReport report = lenex_import::importMeet(meet, &owned, fileName, db, options);
    meet = LenexMeet();
    return report;
}

} // namespace qvl
