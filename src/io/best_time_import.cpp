/*
 * Turns parsed best-time rows into stored results, and relay rows into relay bests. Lookup tables
 * are built from the database first, then each row resolves its team, athlete, holding meet and
 * event in that order, because each step needs the ids of the earlier ones. Rows can drop out on
 * the way: filtered by team, without a usable time, not on the roster, not faster, or already
 * stored. The tables of bests and duplicate keys grow with each stored result, so later rows are
 * compared with earlier rows of the same file too. Relay rows leave the path right after the team
 * step.
 */
#include "io/best_time_import.h"

#include "model/pluralized_count.h"
#include "io/athlete_matching.h"
#include "io/import_adoption.h"
#include "io/import_lookup.h"
#include "io/swim_import.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

// The number a result is ranked by. Diving is better when higher and swimming when lower, so a
// caller comparing two values has to turn the comparison round for diving.
double valueOf(const SwimResult& r)
{
    return r.stroke == Stroke::diving ? r.divePointsTotal : r.time;
}

// A team created for a row without a code is found again by later rows of
// the same name, so one file does not make a team per row.
std::optional<QUuid> rowTeam(const BestTimeRow& row, TeamDatabase& db, const ImportOptions& options,
                             ImportReport& report)
{
    return adoptImportedTeam(row.teamCode, row.teamName, row.teamShort, row.lsc, QString(), db, options, report);
}

// Finds the meet by name, ignoring case, and start day, so a second import for that day reuses it.
// A new meet takes its course mode from the row that first needs it; the results carry their own
// course.
QUuid holderMeet(const QString& name, const QDateTime& day, Course course, const QString& fileName,
                 TeamDatabase& db, ImportReport& report)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    auto found = std::find_if(db.meets.begin(), db.meets.end(), [&](const Meet& m) {
        return m.name.compare(name, Qt::CaseInsensitive) == 0 && calendar.isDateInSameDay(m.startDate, day);
    });
    if (found == db.meets.end()) {
        Meet meet;
        meet.name = name;
        meet.startDate = day;
        meet.endDate = day;
        meet.ageUpDate = std::nullopt;
        meet.courseMode = MeetCourseMode{rawValue(course)};
        meet.location.clear();
        meet.lanes = db.preferences.defaultLanes;
        db.meets.append(meet);
        report.meetsAdded += 1;
        // The append can move the list's storage, which makes the earlier iterator invalid, so it
        // is taken again at the new last element.
        found = db.meets.end() - 1;
    }
    // Notes already there are kept; only empty ones are filled, on a new meet or a found one.
    if (found->notes.isEmpty())
        found->notes = QStringLiteral("Best times imported from ") + fileName +
                       QStringLiteral(". Each swim keeps its own date; this meet only holds them.");
    return found->id;
}

// Stores a relay time only when it beats the stored times for the same team, stroke, distance,
// gender, letter and course. An improvement overwrites the entry in place, and both cases raise
// the count.
void fileRelay(const BestTimeRow& row, const std::optional<QUuid>& teamID, const QString& fileName,
               TeamDatabase& db, qint64& relayCount)
{
    const double value = roundedToHundredths(row.time);
    if (!(value > 0))
        return;
    const auto sameRelay = [&](const RelayBestTime& b) {
        return b.teamID == teamID && b.stroke == row.stroke && b.distance == row.distance &&
               b.gender == row.eventGender && b.letter == row.relayLetter && b.course == row.course;
    };
    // Entries without a positive time are passed over, so an empty entry does not block a real
    // time.
    std::optional<double> lowest;
    for (const RelayBestTime& b : db.relayBestTimes) {
        if (sameRelay(b) && b.time > 0 && (!lowest || b.time < *lowest))
            lowest = b.time;
    }
    // Equal times stop here, the margin absorbing floating-point noise: with 105.32 stored,
    // another 105.32 returns, while 105.31 goes on to replace it.
    if (lowest && *lowest <= value + 0.0001)
        return;
    const QString meetName = QStringLiteral("Imported from ") + fileName;
    const QString legNames = row.relayLegNames.join(QStringLiteral(", "));
    const auto stored = std::find_if(db.relayBestTimes.begin(), db.relayBestTimes.end(), sameRelay);
    if (stored != db.relayBestTimes.end()) {
        stored->time = value;
        if (row.date)
            stored->date = row.date;
        stored->meetName = meetName;
        stored->legNames = legNames;
        // The ids belong to the swimmers of the replaced time, and the file gives leg names only.
        stored->legIDs.clear();
    } else {
        RelayBestTime b;
        b.teamID = teamID;
        b.stroke = row.stroke;
        b.distance = row.distance;
        b.gender = row.eventGender;
        b.letter = row.relayLetter;
        b.time = value;
        b.course = row.course;
        b.date = row.date;
        b.meetName = meetName;
        b.legNames = legNames;
        db.relayBestTimes.append(b);
    }
    relayCount += 1;
}

} // namespace

// Athlete, stroke, distance and course joined by "|", with the board added for diving alone. A
// missing board is written as 0, so it shares its key with board 0.
QString bestTimeKey(const QUuid& athleteID, Stroke stroke, qint64 distance, Course course,
                    const std::optional<qint64>& diveBoard)
{
    QString key = uuidText(athleteID) + QLatin1Char('|') + rawValue(stroke) + QLatin1Char('|') +
                  QString::number(distance) + QLatin1Char('|') + rawValue(course);
    if (stroke == Stroke::diving)
        key += QLatin1Char('|') + QString::number(diveBoard.value_or(0));
    return key;
}

// Gives the id back only while the database holds that meet; otherwise the import falls back to
// holder meets instead of filing results under an id with no meet.
std::optional<QUuid> existingMeetID(const std::optional<QUuid>& meetID, const TeamDatabase& db)
{
    if (meetID && findMeet(db, *meetID))
        return meetID;
    return std::nullopt;
}

ImportReport fileImportedBestTimes(const std::vector<BestTimeRow>& rows, const QString& kind,
                                   const QString& fileName, const std::optional<QDateTime>& fileDate,
                                   TeamDatabase& db, const ImportOptions& options, bool onlyFaster,
                                   bool groupByDate, bool includeRelays)
{
    ImportReport report;
    report.kind = kind;
    report.fileName = fileName;
    AthleteMatchIndex athletes = buildAthleteMatchIndex(db);
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // The day for rows without a date: the file's date, or today when it has none.
    const QDateTime fallbackDay = calendar.startOfDay(fileDate.value_or(QDateTime::currentDateTime()));

    QHash<QString, double> bests;
    for (const SwimResult& r : db.results) {
        // Only an athlete's own valid swims set a best; relay legs count here only when not marked
        // as non-lead-off and not flagged as relay results.
        if (r.isRelay || r.legType == LegType::nonLeadOff || !r.athleteID || r.status != ResultStatus::ok)
            continue;
        const double value = valueOf(r);
        if (!(value > 0))
            continue;
        const QString key = bestTimeKey(*r.athleteID, r.stroke, r.distance, r.course, r.diveBoard);
        const auto it = bests.find(key);
        // Keeps the highest score for diving and the lowest time for the rest.
        if (it == bests.end())
            bests.insert(key, value);
        else if (r.stroke == Stroke::diving ? value > it.value() : value < it.value())
            it.value() = value;
    }
    QSet<QString> duplicateKeys;
    for (const SwimResult& r : db.results)
        duplicateKeys.insert(importDuplicateKey(r));
    const std::optional<QUuid> targetMeet = existingMeetID(options.targetMeetID, db);
    QHash<QString, QUuid> holderByDay;
    qint64 seedDated = 0;
    qint64 relayCount = 0;
    AthletePositions athletePositions;

    if (rows.empty()) {
        report.exceptions.append(QStringLiteral("No times found in the file."));
        return report;
    }

    for (const BestTimeRow& row : rows) {
        // Tested before anything is adopted, so rows of other teams add no team or athlete.
        if (!options.onlyTeamCode.isEmpty() && row.teamCode.compare(options.onlyTeamCode, Qt::CaseInsensitive) != 0)
            continue;
        // Written as a negation so that NaN is rejected along with zero and negative times. Diving
        // rows may lack a distance.
        if (!(row.time > 0) || (row.stroke != Stroke::diving && row.distance < 1))
            continue;
        const std::optional<QUuid> teamID = rowTeam(row, db, options, report);
        if (row.isRelay) {
            if (includeRelays)
                fileRelay(row, teamID, fileName, db, relayCount);
            continue;
        }

        ImportedAthlete incoming;
        incoming.lastName = row.lastName;
        incoming.firstName = row.firstName;
        incoming.middleName = row.middleInitial;
        incoming.preferredName = row.preferredName;
        incoming.gender = row.gender;
        incoming.registrationID = row.registrationID;
        incoming.birthDate = row.birthDate;
        incoming.age = row.age;
        incoming.schoolYear = row.schoolYear;
        incoming.teamID = teamID;
        const auto athleteID = adoptImportedAthlete(incoming, athletes, db, options, report);
        if (!athleteID)
            continue;

        const QString key = bestTimeKey(*athleteID, row.stroke, row.distance, row.course, row.diveBoard);
        // Decided before the meet and event steps, so a row skipped here creates neither. The
        // 0.004 margin makes equal hundredths count as not faster: against a best of 31.25 the
        // limit is 31.246, so 31.25 is skipped and 31.24 is kept. For diving, the score must
        // exceed the best by more than the margin.
        if (onlyFaster) {
            const auto best = bests.constFind(key);
            if (best != bests.constEnd()) {
                const bool notFaster = row.stroke == Stroke::diving ? row.time <= best.value() + 0.004
                                                                    : row.time >= best.value() - 0.004;
                if (notFaster) {
                    report.notFasterSkipped += 1;
                    continue;
                }
            }
        }
        const QDateTime swimDate = row.date.value_or(fallbackDay);

        QUuid meetID;
        // A chosen meet takes all rows, whatever their dates.
        if (targetMeet) {
            meetID = *targetMeet;
        } else {
            // Without grouping, all rows share the fallback day and so one holder meet, though
            // each result keeps its own swim date.
            const QDateTime meetDay = groupByDate ? calendar.startOfDay(swimDate) : fallbackDay;
            const QString dayText = isoDayString(meetDay);
            const auto cached = holderByDay.constFind(dayText);
            if (cached != holderByDay.constEnd()) {
                meetID = cached.value();
            } else {
                const QString name = groupByDate ? QStringLiteral("Imported Best Times")
                                                 : QStringLiteral("Imported Best Times (") + fileName +
                                                       QLatin1Char(')');
                meetID = holderMeet(name, meetDay, row.course, fileName, db, report);
                holderByDay.insert(dayText, meetID);
            }
        }

        ImportedEvent e;
        e.kind = EventKind::result;
        e.number = 0;
        e.gender = row.eventGender;
        e.stroke = row.stroke;
        e.distance = row.distance;
        e.lowAge = row.lowAge;
        e.highAge = row.highAge;
        e.numDives = row.stroke == Stroke::diving ? 6 : 0;
        e.diveBoard = row.diveBoard;
        const std::optional<QUuid> eventID = adoptImportedEvent(meetID, e, db, report);

        SwimResult r;
        r.meetID = meetID;
        r.eventID = eventID;
        // Read back from the stored event, since the number passed in above is only 0.
        if (const MeetEvent* event = findMeetEvent(db, meetID, eventID))
            r.eventNumber = event->number;
        r.athleteID = athleteID;
        r.teamID = teamID;
        r.gender = row.gender;
        r.stroke = row.stroke;
        r.distance = row.distance;
        r.lowAge = row.lowAge;
        r.highAge = row.highAge;
        r.course = row.course;
        r.round = Round::final;
        r.status = ResultStatus::ok;
        r.swimDate = swimDate;
        // For diving rows the time field carries the points, which go to the points total while
        // the time stays 0.
        if (row.stroke == Stroke::diving) {
            r.divePointsTotal = roundedToHundredths(row.time);
            r.time = 0;
            r.diveBoard = row.diveBoard;
        } else {
            r.time = roundedToHundredths(row.time);
        }
        if (options.includeSplits)
            r.splits = row.splits;
        // The age on the day of the swim: born 15 June 2010 and swimming on 14 June 2024 gives 13.
        // Without a birth date, the row's age is used when 1 or more, else the athlete's stored
        // age.
        if (const Athlete* stored = athletePositions.find(db, athleteID)) {
            if (stored->birthDate)
                r.ageAtMeet = wholeYears(*stored->birthDate, swimDate);
            else
                r.ageAtMeet = row.age >= 1 ? row.age : stored->age;
        }

        // Taken once the result is filled in, and before it is moved into the list below, after
        // which its fields must not be read.
        const QString duplicateKey = importDuplicateKey(r);
        if (options.skipDuplicates && duplicateKeys.contains(duplicateKey)) {
            report.duplicatesSkipped += 1;
            continue;
        }
        // Lets a repeat of this row later in the same file be caught as well.
        duplicateKeys.insert(duplicateKey);
        db.results.append(std::move(r));
        report.resultsAdded += 1;
        if (row.fromSeed)
            seedDated += 1;
        // With onlyFaster set, a row reaching this point beat the old best, so it can replace it
        // without another comparison; otherwise the table is not read.
        bests.insert(key, row.time);
    }

    // Includes stored relay bests that were improved, not just new entries.
    report.relaysAdded = relayCount;
    // One summary line for the whole file, counting only seed times that were actually stored.
    if (seedDated > 0)
        report.exceptions.append(pluralizedCount(seedDated, QStringLiteral("time")) +
                                 (seedDated == 1 ? QStringLiteral(" came from a seed time with no swim date; it's dated ")
                                                 : QStringLiteral(" came from seed times with no swim date; they're dated ")) +
                                 sharedSlashDateFormatter().string(fallbackDay) + QLatin1Char('.'));
    return report;
}

} // namespace qvl
