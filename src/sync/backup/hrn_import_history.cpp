/*
 * Turns a backup's swim history into stored results. Records go one at a time through the same
 * path: filters drop the unwanted ones, backup IDs are translated to local ones, a meet and an
 * event are found or adopted, and the finished swim is stored as new, swapped for the stored swim
 * with its ID, or left out. The path leans on the skip lists and ID maps in the import context, so
 * these must be filled beforehand. Lookup tables and skip counts are shared across the records of
 * one run and reported at its end.
 */
#include "sync/backup/hrn_import.h"

#include "model/pluralized_count.h"
#include "analysis/athlete_ages.h"
#include "io/import_adoption.h"
#include "io/swim_import.h"
#include "model/dates.h"
#include "model/swim_time.h"

#include <cmath>

namespace qvl {

namespace hrn_import_history {
namespace {

// A linear scan that gives the first match, or -1 when the ID is absent. Callers must test for -1
// before they index.
template <typename List>
qsizetype positionOfID(const List& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return i;
    return -1;
}

// Yards leave the switch for the last line, which also answers for a value outside the enum. With
// no default label, the compiler can warn about a course added later.
QString courseModeCode(Course course)
{
    switch (course) {
    case Course::scm:
        return QStringLiteral("S");
    case Course::lcm:
        return QStringLiteral("L");
    case Course::scy:
        break;
    }
    return QStringLiteral("Y");
}

// Holds references to the caller's objects, so it must not outlive them. The caches and skip
// counts are never reset, which makes an object good for one run.
class HistoryStep {
public:
    HistoryStep(const QString& fileName, TeamDatabase& db, HRNImportContext& context, const ImportOptions& options,
                ImportReport& report)
        : m_fileName(fileName), m_db(db), m_context(context), m_options(options), m_report(report)
    {
    }

    void run(const std::vector<HRNSwimRecord>& records)
    {
        if (records.empty())
            return;
        // The index has to be built before the first record, as store hands it to addImportedSwim
        // for each new swim.
        m_index = buildSwimImportIndex(m_db);
        // Athletes are copied once, before the records. An athlete added to the database during
        // the run would not be found here.
        for (const Athlete& athlete : std::as_const(m_db.athletes)) {
            m_athleteIDs.insert(athlete.id);
            m_athletes.insert(athlete.id, athlete);
        }
        for (const HRNSwimRecord& record : records)
            importRecord(record);

        // An import limited to one team code ends without the summaries, though the skipped swims
        // were counted.
        if (!m_options.onlyTeamCode.isEmpty())
            return;
        if (m_athletesSkipped > 0)
            m_report.exceptions.append(QStringLiteral("Swim history: ")
                                       + pluralizedCount(m_athletesSkipped, QStringLiteral("swim"))
                                       + QStringLiteral(" for athletes not in the database ")
                                       + (m_athletesSkipped == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                                       + QStringLiteral(" skipped."));
        if (m_relaysSkipped > 0)
            m_report.exceptions.append(
                QStringLiteral("Swim history: ") + pluralizedCount(m_relaysSkipped, QStringLiteral("relay swim"))
                + QStringLiteral(" for teams not in the database ")
                + (m_relaysSkipped == 1 ? QStringLiteral("was") : QStringLiteral("were")) + QStringLiteral(" skipped."));
    }

private:
    // The context's meet map is asked first, and the sync mapping only when the map has no entry.
    // An empty result sends the swim to a holder meet.
    std::optional<QUuid> translatedMeet(const std::optional<QUuid>& backupID) const
    {
        if (!backupID)
            return std::nullopt;
        if (const auto it = m_context.meetMap.constFind(*backupID); it != m_context.meetMap.cend())
            return it.value();
        return syncMappedMeetID(*backupID, m_context, m_db);
    }

    // Gives one holder meet per calendar day, for swims without a meet of their own. A swim
    // without a date goes to the holder of the current day. The first swim of a day sets the
    // holder's course: if it is a yards swim, the meet gets "Y", and a long course swim of that
    // day joins the same meet while keeping its own course.
    QUuid holderMeet(const std::optional<QDateTime>& swimDate, Course course)
    {
        const QDateTime day = sharedGregorianCalendar().startOfDay(swimDate.value_or(m_context.currentTime()));
        const QString key = isoDayString(day);
        if (const auto it = m_holders.constFind(key); it != m_holders.cend())
            return it.value();
        const QUuid meetID = adoptImportedMeet(QStringLiteral("Imported Best Times"), day, day, std::nullopt,
                                               courseModeCode(course), QString(), m_db, m_options, m_report);
        const qsizetype position = positionOfID(m_db.meets, meetID);
        // A meet that already has notes keeps them, since adoption may hand back a meet that was
        // there before.
        if (position >= 0 && m_db.meets.at(position).notes.isEmpty())
            m_db.meets[position].notes = QStringLiteral("Swims from the Harnel history in ") + m_fileName
                + QStringLiteral(" that aren't in one of its meets. Each swim keeps its own date; this meet only holds them.");
        m_holders.insert(key, meetID);
        return meetID;
    }

    // Ends either in store or in an early return. Missing athletes and relay teams are counted for
    // the summary; the other early returns drop the record silently.
    void importRecord(const HRNSwimRecord& record)
    {
        if ((record.teamID && m_context.skippedTeams.contains(*record.teamID))
            || (record.athleteID && m_context.skippedAthletes.contains(*record.athleteID)))
            return;
        const Stroke stroke = record.stroke.value_or(Stroke::free);
        const bool diving = stroke == Stroke::diving;
        // A dive is stored with distance 0, so whatever distance the record gives for it is
        // ignored. Any other stroke needs a distance of at least 1.
        const qint64 distance = diving ? 0 : record.distance.value_or(0);
        if (!diving && distance < 1)
            return;
        const LegType legType = record.legType.value_or(LegType::actual);
        // A relay's lead-off leg is a swim of its own only if the options ask for lead-off
        // results.
        if (legType == LegType::leadOff && !m_options.createLeadOffResults)
            return;
        const bool isRelay = record.isRelay.value_or(false);

        std::optional<QUuid> athlete;
        if (!isRelay) {
            // A relay has no single athlete, so it skips this test and must have a team instead,
            // as checked below.
            athlete = resolveImportedAthleteID(record.athleteID, m_athleteIDs, m_context);
            if (!athlete) {
                m_athletesSkipped += 1;
                return;
            }
        }
        std::optional<QUuid> team = resolveImportedTeamID(record.teamID, m_context, m_db);
        // This iterator is used again for the age further down. It stays valid because m_athletes
        // is filled in run and not touched afterwards.
        const auto known = athlete ? m_athletes.constFind(*athlete) : m_athletes.cend();
        // An individual swim whose team can't be resolved takes the athlete's own team. A relay
        // has no such second choice and is counted as skipped.
        if (!team && known != m_athletes.cend())
            team = known->teamID;
        if (isRelay && !team) {
            m_relaysSkipped += 1;
            return;
        }

        const Course course = record.course.value_or(Course::scy);
        const std::optional<QUuid> ownMeet = translatedMeet(record.meetID);
        const QUuid meetID = ownMeet ? *ownMeet : holderMeet(record.swimDate, course);
        // The meet is kept as a position rather than a reference, because adoptImportedEvent
        // receives the whole database and may change the meet's events. The code below fetches the
        // meet anew after such a call.
        const qsizetype meetPosition = positionOfID(m_db.meets, meetID);
        if (meetPosition < 0)
            return;

        const Gender gender = record.gender.value_or(Gender::male);
        // A negative lowest age is raised to 0.
        const qint64 lowAge = std::max<qint64>(0, record.lowAge.value_or(0));
        // 99 and over is "and over", but for a relay's summed ages (120-159),
        // which stay as given.
        const qint64 givenHigh = record.highAge.value_or(109);
        // With a lowest age of 120, a highest of 159 stays 159. For a single swimmer 98 stays 98,
        // while 99 becomes 109. A highest of 110 under a lowest of 120 is not a summed range, so
        // it becomes 109 and store puts the two in order.
        const bool summed = givenHigh >= 100 && givenHigh <= 999 && givenHigh >= lowAge;
        const qint64 highAge = summed ? givenHigh : (givenHigh > 98 ? 109 : givenHigh);
        // Our own backups carry a dive's board; the phone app's none.
        const std::optional<qint64> board =
            diving && record.diveBoard && *record.diveBoard >= 1 && *record.diveBoard <= 10 ? record.diveBoard
                                                                                             : std::nullopt;

        // The event: the swim's own when its meet holds it, else one of its
        // shape in the meet.
        std::optional<QUuid> eventID;
        // An event number means something only within the swim's own meet, so a swim in a holder
        // meet starts from 0.
        qint64 number = ownMeet ? record.eventNumber.value_or(0) : 0;
        bool chosen = false;
        // The mapped event counts only if it is in the very meet the swim goes to; otherwise the
        // swim falls through to the search by shape.
        if (ownMeet && record.eventID) {
            if (const auto mapped = m_context.eventMap.constFind(*record.eventID); mapped != m_context.eventMap.cend()) {
                const Meet& meet = m_db.meets.at(meetPosition);
                const auto found = std::find_if(meet.events.begin(), meet.events.end(),
                                                [&](const MeetEvent& e) { return e.id == mapped.value(); });
                if (found != meet.events.end()) {
                    // Set as soon as the event is found, even if the adoption below yields no ID,
                    // so the swim is not given a second event by its shape.
                    chosen = true;
                    // Read before the adoption, which may change the list that found points into.
                    number = found->number;
                    if (found->kind == EventKind::result) {
                        eventID = found->id;
                    } else {
                        // The mapped event is not a result event, so a result event with the same
                        // number, letter and shape is adopted for the swim. The fields come from
                        // the stored event, not from the record.
                        ImportedEvent asResult;
                        asResult.kind = EventKind::result;
                        asResult.number = found->number;
                        asResult.numbered = true;
                        asResult.letter = found->letter;
                        asResult.gender = found->gender;
                        asResult.isRelay = found->isRelay;
                        asResult.stroke = found->stroke;
                        asResult.distance = found->distance;
                        asResult.lowAge = found->lowAge;
                        asResult.highAge = found->highAge;
                        asResult.numDives = found->numDives;
                        asResult.session = found->session;
                        asResult.rounds = found->rounds;
                        eventID = adoptImportedEvent(meetID, asResult, m_db, m_report);
                    }
                }
            }
        }
        // A relay leg kept as a swim of its own (a lead-off the file import
        // made from the relay's splits) belongs to the relay's race: it keeps
        // the relay's event number and is no event of its own, as the file
        // imports store it. Adopting an event of its shape would add a 50
        // free beside the 200 free relay under the relay's number.
        if (!chosen && legType != LegType::actual)
            chosen = true;
        if (!chosen) {
            ImportedEvent shape;
            shape.kind = EventKind::result;
            shape.number = number;
            shape.gender = gender;
            shape.isRelay = isRelay;
            shape.stroke = stroke;
            shape.distance = distance;
            shape.lowAge = lowAge;
            shape.highAge = highAge;
            // The number of dives follows the sheet: 11 scores make an 11-dive event. Without a
            // sheet, or with an empty one, 6 is assumed.
            shape.numDives = diving ? (record.diveSheet && !record.diveSheet->empty() ? qint64(record.diveSheet->size()) : 6) : 0;
            shape.session = 0;
            shape.rounds = QStringLiteral("F");
            eventID = adoptImportedEvent(meetID, shape, m_db, m_report);
            if (eventID) {
                const Meet& meet = m_db.meets.at(meetPosition);
                // The swim takes the number of the event it ended up in, which may differ from the
                // one the record gave.
                for (const MeetEvent& e : meet.events)
                    if (e.id == *eventID)
                        number = e.number;
            }
        }

        // A diving event without a board takes the board its swims give.
        if (board && eventID) {
            Meet& owner = m_db.meets[meetPosition];
            // The first swim with a board settles it. A later swim with another board keeps that
            // on its own result and leaves the event alone.
            for (MeetEvent& e : owner.events)
                if (e.id == *eventID && e.isDiving() && !e.diveBoard)
                    e.diveBoard = board;
        }

        const Meet& meet = m_db.meets.at(meetPosition);
        SwimResult swim;
        // The translated ID is what store looks up to tell a swim stored earlier from a new one.
        if (record.id)
            swim.id = m_context.syncIDs.swims.localID(*record.id);
        swim.meetID = meetID;
        swim.eventID = eventID;
        swim.eventNumber = number;
        swim.athleteID = isRelay ? std::nullopt : athlete;
        swim.teamID = team;
        swim.isRelay = isRelay;
        swim.relayLetter = record.relayLetter.value_or(QString());
        // A leg whose athlete isn't found still takes its place in the list, so the legs after it
        // don't move up.
        if (record.relayLegs)
            for (const std::optional<QUuid>& legID : *record.relayLegs)
                swim.relayLegs.push_back(resolveImportedAthleteID(legID, m_athleteIDs, m_context));
        swim.relayLegNames = record.relayLegNames.value_or(QStringList());
        swim.gender = gender;
        swim.stroke = stroke;
        swim.distance = distance;
        swim.lowAge = lowAge;
        swim.highAge = highAge;
        swim.round = record.round.value_or(Round::final);
        swim.course = course;
        swim.time = record.time.value_or(0);
        swim.status = record.status.value_or(ResultStatus::ok);
        swim.dqCode = record.dqCode.value_or(QString());
        swim.isExhibition = record.isExhibition.value_or(false) || m_options.markImportedAsExhibition;
        swim.place = record.place.value_or(0);
        swim.points = record.points.value_or(0);
        swim.heat = record.heat.value_or(0);
        swim.lane = record.lane.value_or(0);
        swim.reactionTime = record.reactionTime.value_or(0);
        swim.reactionTimes = record.reactionTimes.value_or(std::vector<double>());
        // The splits are normalized against the final time, so swim.time has to be set before
        // this.
        if (m_options.includeSplits)
            swim.splits = normalizedSplits(record.splits.value_or(std::vector<double>()), std::nullopt, swim.time);
        swim.strokeRates = record.strokeRates.value_or(std::vector<double>());
        swim.legType = legType;
        swim.isConverted = record.isConverted.value_or(false);
        swim.swimDate = record.swimDate;
        // A swim without a date takes its own meet's first day. In a holder meet it stays undated,
        // as the holder's day says nothing about when it was swum.
        if (!swim.swimDate && ownMeet)
            swim.swimDate = meet.startDate;
        swim.judgesDecision = record.judgesDecision.value_or(QString());
        swim.divePointsTotal = record.divePointsTotal.value_or(0);
        if (record.diveSheet && !record.diveSheet->empty()) {
            swim.diveSheet = *record.diveSheet;
            // Without a positive total, the total is the sum of the sheet's dives, rounded to
            // hundredths: a sum of 187.3499 is stored as 187.35. A total the backup does give is
            // kept, even if the sheet adds up to something else.
            if (!(swim.divePointsTotal > 0)) {
                double sum = 0;
                for (const DiveScore& dive : *record.diveSheet)
                    sum += dive.points();
                swim.divePointsTotal = std::round(sum * 100) / 100;
            }
        }
        swim.isBonus = record.isBonus;
        swim.placeInHeat = record.placeInHeat;
        swim.seedTime = record.seedTime;
        swim.relayLegSplits = record.relayLegSplits;
        swim.diveBoard = board;

        // The age is taken from the best source at hand: the backup's own positive age, then birth
        // date and swim date, then the athlete's age at the swim's own meet, and last the
        // athlete's stored age. A relay gets an age only from the backup.
        if (record.ageAtMeet.value_or(0) > 0) {
            swim.ageAtMeet = *record.ageAtMeet;
        } else if (!isRelay && known != m_athletes.cend()) {
            if (known->birthDate && swim.swimDate)
                swim.ageAtMeet = wholeYears(*known->birthDate, *swim.swimDate);
            else if (ownMeet)
                swim.ageAtMeet = ageAtMeet(*known, meet);
            else
                swim.ageAtMeet = known->age;
        }

        store(std::move(swim));
    }

    // Where the stored swim with this ID is, without a scan of every swim
    // per history swim. This step only appends swims and replaces one in
    // place under its own ID, so a position found once stays right; swims
    // appended since the last look are indexed first. A position that no
    // longer holds the ID falls back to the scan.
    qsizetype resultPosition(const QUuid& id)
    {
        // A list shorter than the indexed part means swims were removed, so the noted positions
        // can't be relied on and the index starts over.
        if (m_indexedResults > m_db.results.size()) {
            m_resultPositions.clear();
            m_indexedResults = 0;
        }
        // Continues where the last call stopped: with 500 swims indexed and 2 appended since, it
        // looks at those 2.
        for (; m_indexedResults < m_db.results.size(); ++m_indexedResults) {
            const QUuid& storedID = m_db.results.at(m_indexedResults).id;
            // With a repeated ID the first position is kept, which matches what positionOfID would
            // return.
            if (!m_resultPositions.contains(storedID))
                m_resultPositions.insert(storedID, m_indexedResults);
        }
        const auto found = m_resultPositions.constFind(id);
        if (found == m_resultPositions.cend())
            return -1;
        if (m_db.results.at(found.value()).id == id)
            return found.value();
        // One stale position puts the others in doubt, so the table is emptied and the next call
        // builds it again from the start.
        m_resultPositions.clear();
        m_indexedResults = 0;
        return positionOfID(m_db.results, id);
    }

    // Takes the swim by value because its ages, event and board may still change here before it is
    // compared or moved into the list.
    void store(SwimResult swim)
    {
        // An age group with its lowest age above its highest (a relay's
        // summed ages whose top the backup left open) is stored in order and
        // told, whether the swim is new or replaces the stored one.
        orderImportedAgeGroup(swim.lowAge, swim.highAge, m_report);
        const qsizetype position = resultPosition(swim.id);
        if (position < 0) {
            // The key is noted before the swim is offered, so it is there even when
            // addImportedSwim turns the swim down.
            m_context.historyIdentities.insert(importSlotKey(swim));
            ImportedSwimFields carried;
            carried.keepStored = m_context.addOnly;
            // The counts rise only for swims that were really added; another outcome is not
            // counted here.
            if (addImportedSwim(swim, m_db, m_options, m_report, m_index, carried) == SwimImportOutcome::added) {
                m_context.historyAdded += 1;
                if (swim.isRelay)
                    m_report.relaysAdded += 1;
                else
                    m_report.resultsAdded += 1;
            }
            return;
        }
        // A reference into the results list, good until the replacement below because nothing is
        // appended in between.
        const SwimResult& stored = m_db.results.at(position);
        // A swim that stays in its meet keeps the event it is stored under, as long as the meet
        // still has that event. Without this, importing again could move it to another event and
        // count it as changed.
        if (stored.meetID == swim.meetID && stored.eventID) {
            const qsizetype meetPosition = positionOfID(m_db.meets, swim.meetID);
            if (meetPosition >= 0) {
                const Meet& meet = m_db.meets.at(meetPosition);
                if (std::any_of(meet.events.begin(), meet.events.end(),
                                [&](const MeetEvent& e) { return e.id == *stored.eventID; }))
                    swim.eventID = stored.eventID;
            }
        }
        // What the backup has no place for stays as stored: a dive's board.
        if (!swim.diveBoard)
            swim.diveBoard = stored.diveBoard;
        m_context.historyIdentities.insert(importSlotKey(swim));
        // Compared only after the stored event and board were carried over, so a swim that lacks
        // just these still counts as a duplicate and not as an update.
        if (stored == swim) {
            m_report.duplicatesSkipped += 1;
        } else if (m_context.addOnly) {
            // A damaged backup replaces nothing stored.
            m_context.swimsKept += 1;
        } else {
            m_db.results[position] = std::move(swim);
            m_report.resultsUpdated += 1;
        }
    }

    const QString& m_fileName;
    TeamDatabase& m_db;
    HRNImportContext& m_context;
    const ImportOptions& m_options;
    ImportReport& m_report;
    SwimImportIndex m_index;
    QSet<QUuid> m_athleteIDs;
    QHash<QUuid, Athlete> m_athletes;
    // Day text to holder meet ID, so swims of the same day share one meet.
    QHash<QString, QUuid> m_holders;
    QHash<QUuid, qsizetype> m_resultPositions;
    // How many results, counted from the front of the list, resultPosition has already looked at.
    qsizetype m_indexedResults = 0;
    qint64 m_athletesSkipped = 0;
    qint64 m_relaysSkipped = 0;
};

} // namespace
} // namespace hrn_import_history

// The step object lives until the end of this statement, so the references it holds stay good for
// the whole run.
void importHRNSwimHistory(const std::vector<HRNSwimRecord>& records, const QString& fileName, TeamDatabase& db,
                          HRNImportContext& context, const ImportOptions& options, ImportReport& report)
{
    hrn_import_history::HistoryStep(fileName, db, context, options, report).run(records);
}

} // namespace qvl
