/*
 * Brings a parsed phone backup into a TeamDatabase value in one ordered pass and returns a report
 * of what was added, matched or left alone. importHRNBackup builds the report and the shared
 * context, runs one Driver over them, then turns the context's counters into the report's title
 * and messages. The driver takes teams and athletes first, because they fill the ID maps and the
 * skip sets that later steps look up. Records and best times are only parked during that walk and
 * are written once everything they are compared with is known. Swims follow a strict order:
 * history, then meet swims, then best times, so that each later source can be checked for
 * duplicates against the earlier ones.
 */
#include "sync/backup/hrn_import.h"

#include "model/pluralized_count.h"
#include "formats/sibling/hrn_interop.h"
#include "io/import_adoption.h"
#include "io/swim_import.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/backup/hrn_import_services.h"

#include <QStringList>

#include <cmath>
#include <tuple>
#include <utility>

namespace qvl {

namespace hrn_import {
namespace {

// Progress is reported every this many records within a step.
constexpr qint64 progressEvery = 500;

// Line breaks do not count as blanks here: a name with a newline in it stays one word. No-break
// spaces do count, since they belong to the Unicode space separators.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The runs of a text between blanks; no empty runs.
QStringList blankSeparatedWords(const QString& text)
{
    QStringList words;
    QString current;
    for (const QChar c : text) {
        if (isBlank(c)) {
            // The check drops the empty runs that leading or doubled blanks would give. The
            // exchange hands over the finished word and leaves current empty for the next one.
            if (!current.isEmpty())
                words.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    // A text that does not end in a blank still has its last word in hand here.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// The first `count` code points of a text; a surrogate pair is never split.
QString firstCodePoints(const QString& text, qsizetype count)
{
    qsizetype end = 0;
    // Counts characters in taken and UTF-16 units in end. With count 5 and a text that opens with
    // one surrogate pair, the loop ends at 6 units. A lone surrogate counts as one character, and
    // a text shorter than count comes back whole.
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        if (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate())
            end += 2;
        else
            end += 1;
    }
    return text.left(end);
}

// Compares the upper-cased forms, so "abc" equals "ABC", and letters that expand in upper case
// match their expansion. Blanks are not trimmed: the caller has to do that.
bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

// Linear search for any list whose items have an id. Gives the first match or -1, so callers must
// test the sign before they index with it. The position holds only until items are removed or
// moved.
template <typename List>
qsizetype positionOfID(const List& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return i;
    return -1;
}

// One record waiting for the records step, with its team's code and name.
struct PendingRecord {
    // A copy of the backup's record, kept with the code and name it is to be filed under, so that
    // importRecords need not look up the team again.
    HRNRecord record;
    QString teamCode;
    QString teamName;
};

class Driver {
public:
    // Only stores references: each argument has to outlive the driver. importHRNBackup meets this
    // by running the driver before its own locals go.
    Driver(const HRNBackup& backup, const QString& fileName, TeamDatabase& db, const ImportOptions& options, ImportReport& report,
           HRNImportContext& context, const HRNImportProgress& progress)
        : m_backup(backup), m_fileName(fileName), m_db(db), m_options(options), m_report(report), m_context(context),
          m_progress(progress)
    {
    }

    // Meant to run once per driver, since the totals, positions and pending lists start empty and
    // are only added to. The order of the steps matters: each one reads maps or database rows that
    // the steps before it have filled.
    void run()
    {
        // The match index and the position table have to describe the stored athletes before the
        // first team is imported, because importAthlete looks swimmers up in both.
        m_index = buildAthleteMatchIndex(m_db);
        for (qsizetype i = 0; i < m_db.athletes.size(); ++i)
            m_athletePositions.insert(m_db.athletes.at(i).id, i);

        // Teams that the filter will skip are counted too. importTeam counts their athletes as
        // done, so the progress still reaches its total.
        for (const HRNTeam& team : m_backup.teams)
            m_athletesTotal += team.athletes ? qint64(team.athletes->size()) : 0;
        report(teamsStage(), 0, m_athletesTotal);
        // Facilities go in early. The facility setup at the end searches the database's facilities
        // by name and can then find one that came with this backup.
        importHRNFacilities(m_backup.facilities, m_db, m_context);

        // Names are gathered from the general sets and from every team's sets before any set is
        // imported. importTeam imports its sets at once, so the first team's sets must already see
        // the names used by the last team.
        for (const QString& name : standardSetNames(m_backup.standards))
            m_knownStandardNames.insert(name);
        for (const HRNTeam& team : m_backup.teams)
            if (team.timeStandards)
                for (const QString& name : standardSetNames(*team.timeStandards))
                    m_knownStandardNames.insert(name);

        for (const HRNTeam& team : m_backup.teams)
            importTeam(team);
        report(teamsStage(), m_athletesTotal, m_athletesTotal);

        const QString recordsStage = QStringLiteral("Records and standards");
        const qint64 recordsTotal = qint64(m_backup.records.size() + m_backup.standards.size());
        report(recordsStage, 0, recordsTotal);
        // Needs all teams done: it adds the general records to those the teams have parked, and it
        // relies on the final size of teamMap.
        importRecords();
        report(recordsStage, qint64(m_backup.records.size()), recordsTotal);
        qint64 setsDone = 0;
        for (const HRNStandardSet& set : m_backup.standards) {
            // Counted before the skip, so that a set left out by the team filter still moves the
            // progress on.
            ++setsDone;
            // Sets held inside a team need no such test, because importTeam returns before it
            // reaches them when the team is filtered out.
            if (set.assignedTeamID && m_context.skippedTeams.contains(*set.assignedTeamID))
                continue;
            importHRNStandardSet(set, m_knownStandardNames, m_db, m_report, m_context);
            if (setsDone % progressEvery == 0)
                report(recordsStage, qint64(m_backup.records.size()) + setsDone, recordsTotal);
        }
        report(recordsStage, recordsTotal, recordsTotal);

        const QString meetsStage = QStringLiteral("Meets and entries");
        report(meetsStage, 0, qint64(m_backup.meets.size()));
        // The meets step hands its swims back instead of storing them. They wait in pending until
        // the history is in, which lets addPendingSwims recognise those the history has already
        // brought.
        std::vector<SwimResult> pending = importHRNMeets(
            m_backup, m_db, m_options, m_report, m_context, m_index,
            [&](qint64 done, qint64 total) { report(meetsStage, done, total); });

        const QString historyStage = QStringLiteral("Swim history");
        const qint64 historyTotal = qint64(m_backup.results.size());
        report(historyStage, 0, historyTotal);
        importHRNSwimHistory(m_backup.results, m_fileName, m_db, m_context, m_options, m_report);
        report(historyStage, historyTotal, historyTotal);

        addPendingSwims(pending);
        // Last of the swim steps, because it compares each best time with the stored results,
        // which now include the history and the meet swims.
        addBestTimes();

        const QString attendanceStage = QStringLiteral("Attendance and practices");
        const qint64 attendanceTotal = qint64(m_backup.attendanceSessions.size());
        report(attendanceStage, 0, attendanceTotal);
        importHRNAttendance(m_backup.attendanceSessions, m_backup.attendanceCodes, m_db, m_context, m_report);
        importHRNPracticeEntries(m_backup.practiceEntries, m_db, m_context, m_report);
        importHRNPracticeGroups(m_backup.practiceGroups, m_db, m_context);
        report(attendanceStage, attendanceTotal, attendanceTotal);

        if (m_backup.facilitySetup)
            importFacilitySetup(*m_backup.facilitySetup);
    }

private:
    static QString teamsStage() { return QStringLiteral("Teams and athletes"); }

    // Counts one athlete of the backup as handled.
    void athleteDone(qint64 count = 1)
    {
        // Steps one at a time so that a multiple of 500 inside a larger count is not jumped over.
        // From 450 done, a skipped team of 100 athletes still reports at 500.
        for (qint64 i = 0; i < count; ++i)
            if (++m_athletesDone % progressEvery == 0)
                report(teamsStage(), m_athletesDone, m_athletesTotal);
    }

    void report(const QString& stage, qint64 done, qint64 total)
    {
        // An empty std::function means that the caller wants no progress. Calling it would throw,
        // so it is tested first.
        if (m_progress)
            m_progress(stage, done, total);
    }

    // Finds or adds the local team, fills its gaps, then imports what hangs on it. The local
    // team's ID must be settled first, because athletes, relay bests and the coach are all stored
    // under it.
    void importTeam(const HRNTeam& team)
    {
        const QString code = hrnTeamCode(team);
        // An empty filter lets every team through. Otherwise the codes are compared without regard
        // to case, so a filter of "abc" keeps team "ABC".
        if (!m_options.onlyTeamCode.isEmpty() && !sameIgnoringCase(code, m_options.onlyTeamCode)) {
            // The IDs are remembered because general records and standard sets point to their team
            // by backup ID and must be left out along with it.
            if (team.id)
                m_context.skippedTeams.insert(*team.id);
            if (team.athletes)
                for (const HRNAthlete& athlete : *team.athletes)
                    if (athlete.id)
                        m_context.skippedAthletes.insert(*athlete.id);
            athleteDone(team.athletes ? qint64(team.athletes->size()) : 0);
            return;
        }

        const QString lsc = trimmedSpacesAndTabs(team.lsc.value_or(QString())).toUpper();
        // An ID already known from this import or from the sync map wins. Only without one is the
        // team matched or added by its code and name.
        std::optional<QUuid> localTeam = resolveImportedTeamID(team.id, m_context, m_db);
        if (!localTeam) {
            localTeam = adoptImportedTeam(code, team.name.value_or(QString()).isEmpty() ? code : *team.name,
                                          team.shortName.value_or(QString()), lsc, QStringLiteral("COL"), m_db,
                                          m_options, m_report, team.id);
        }
        // No local team was found or added, so there is nothing to attach the athletes to. The
        // team is named in the report and its athletes count as handled.
        if (!localTeam) {
            const QString name = team.name.value_or(QString()).isEmpty() ? code : *team.name;
            m_report.exceptions.append(QStringLiteral("Team not in database: ") + name + QStringLiteral(" (") + code
                                       + QStringLiteral(")"));
            athleteDone(team.athletes ? qint64(team.athletes->size()) : 0);
            return;
        }
        if (team.id)
            m_context.teamMap.insert(*team.id, *localTeam);

        const QString coachName = team.coachName.value_or(QString());
        if (!coachName.isEmpty()) {
            // A coach is added only to a team that has none, so stored coaches are left alone and
            // a repeated import adds no second one.
            const bool hasCoach = std::any_of(m_db.coaches.begin(), m_db.coaches.end(),
                                              [&](const Coach& c) { return c.teamID == *localTeam; });
            const QStringList words = blankSeparatedWords(coachName);
            // A name of blanks alone has no words to name a coach by.
            if (!hasCoach && !words.isEmpty()) {
                Coach coach;
                coach.teamID = *localTeam;
                // The first word is the first name and the rest is the last name: "Ann Lee Park"
                // gives "Ann" and "Lee Park". A single word leaves the last name empty.
                coach.firstName = words.front();
                coach.lastName = words.mid(1).join(QLatin1Char(' '));
                coach.isHead = true;
                coach.exportWithEntries = true;
                m_db.coaches.append(coach);
            }
        }

        QString teamCode = code;
        const qsizetype teamPosition = positionOfID(m_db.teams, *localTeam);
        if (teamPosition >= 0) {
            Team& stored = m_db.teams[teamPosition];
            // Here and in the fields below, the backup only fills what is empty. A value already
            // stored stays, even when the backup has a different one.
            if (stored.practiceNotes.value_or(QString()).isEmpty() && !team.practiceNotes.value_or(QString()).isEmpty())
                stored.practiceNotes = *team.practiceNotes;
            if (!stored.seasonStart && team.seasonStartDate)
                stored.seasonStart = *team.seasonStartDate;
            if (!stored.seasonEnd && team.seasonEndDate)
                stored.seasonEnd = *team.seasonEndDate;
            if (stored.shortName.isEmpty() && !team.shortName.value_or(QString()).isEmpty())
                stored.shortName = *team.shortName;
            if (stored.lsc.isEmpty() && !lsc.isEmpty())
                stored.lsc = lsc;
            // From here on the database's own code is used. A team matched by ID may have another
            // code in the backup, and its practice logs and records have to go under the stored
            // one.
            teamCode = stored.code;
        }

        if (team.athletes) {
            for (const HRNAthlete& athlete : *team.athletes) {
                importAthlete(athlete, *localTeam);
                athleteDone();
            }
        }

        importHRNRelayBests(team.relayBestTimes.value_or(HRNRelayTimeMap()), *localTeam, m_db, m_context);
        importHRNPracticeLogs(team.practiceLogs.value_or(std::vector<HRNPracticeLog>()), teamCode, m_db, m_context);

        if (team.teamRecords) {
            const QString teamName = team.name.value_or(QString()).isEmpty() ? code : *team.name;
            // Parked, not imported: whether a record set spans several courses is known only when
            // the records of all teams have been collected.
            for (const HRNRecord& record : *team.teamRecords)
                m_pendingRecords.push_back({record, teamCode, teamName});
        }
        if (team.timeStandards)
            for (const HRNStandardSet& set : *team.timeStandards)
                importHRNStandardSet(set, m_knownStandardNames, m_db, m_report, m_context);
    }

    // Settles which database athlete a backup athlete is, in two ways: by the sync map, or by
    // adoptImportedAthlete using name, birth date and the other details. Both ways then meet in
    // the shared part below, which fills further fields and parks the best times.
    void importAthlete(const HRNAthlete& backupAthlete, const QUuid& localTeam)
    {
        const Gender gender = HRNInterop::gender(backupAthlete.gender);
        const std::optional<QDateTime> birthDate = backupAthlete.usableBirthDate(m_context.currentTime());
        // The manual age is used only when there is no usable birth date. With one, age is passed
        // on as 0.
        const qint64 age = birthDate ? 0 : backupAthlete.manualAge.value_or(0);
        const QString classYear = backupAthlete.classYear.value_or(QString());
        // A class year of "FR", with or without blanks around it, is treated as none. Other values
        // go on exactly as typed, since the trimmed text serves only for the comparison.
        const QString schoolYear =
            trimmedSpacesAndTabs(classYear) == QLatin1String("FR") ? QString() : classYear;
        // Marks the border between athletes that were there before this call and one added by it.
        // Positions below it are old. An athlete added earlier in the same import counts as old
        // too.
        const qsizetype countBefore = m_db.athletes.size();

        std::optional<QUuid> found;
        if (backupAthlete.id)
            found = syncMappedAthleteID(*backupAthlete.id, m_context, m_db);
        if (found) {
            m_report.athletesMatched += 1;
            // The lookup cannot miss: the ID was just found in the database, and the table gets
            // each athlete that this method adds.
            Athlete& stored = m_db.athletes[m_athletePositions.value(*found)];
            if (stored.registrationID.isEmpty() && !backupAthlete.ussid.value_or(QString()).isEmpty())
                stored.registrationID = *backupAthlete.ussid;
            if (!stored.birthDate && birthDate)
                stored.birthDate = birthDate;
            if (stored.schoolYear.isEmpty() && !schoolYear.isEmpty())
                stored.schoolYear = schoolYear;
            if (!stored.teamID)
                stored.teamID = localTeam;
        } else {
            ImportedAthlete imported;
            imported.lastName = backupAthlete.lastName.value_or(QString());
            imported.firstName = backupAthlete.firstName.value_or(QString());
            imported.middleName = backupAthlete.middleName.value_or(QString());
            imported.gender = gender;
            imported.registrationID = backupAthlete.ussid.value_or(QString());
            imported.birthDate = birthDate;
            imported.age = age;
            imported.schoolYear = schoolYear;
            imported.teamID = localTeam;
            found = adoptImportedAthlete(imported, m_index, m_db, m_options, m_report, backupAthlete.id);
            // New athletes are appended, so the rows from countBefore onwards are the ones without
            // a position yet. When an existing athlete was matched the loop does nothing.
            for (qsizetype i = countBefore; i < m_db.athletes.size(); ++i)
                m_athletePositions.insert(m_db.athletes.at(i).id, i);
            // Neither matched nor added: the athlete gets no entry in athleteMap, and her best
            // times are not parked.
            if (!found)
                return;
        }
        if (backupAthlete.id)
            m_context.athleteMap.insert(*backupAthlete.id, *found);

        // The default of -1 tells an unknown ID from position 0, which is a real row.
        const qsizetype position = m_athletePositions.value(*found, -1);
        if (position < 0)
            return;
        Athlete& stored = m_db.athletes[position];
        const bool wasThere = position < countBefore;
        bool kept = false;
        if (backupAthlete.yearOfGraduation) {
            // A damaged backup may not replace a stored athlete's year. With 2026 stored and 2027
            // in the backup, 2026 stays and the athlete counts as kept. From an undamaged backup,
            // or for an athlete just added, 2027 is written.
            if (m_context.addOnly && wasThere) {
                kept = kept || stored.hsGradYear != *backupAthlete.yearOfGraduation;
            } else {
                stored.hsGradYear = *backupAthlete.yearOfGraduation;
            }
            // Unlike hsGradYear, this one is filled only when unset, whether the backup is damaged
            // or not.
            if (!stored.yearOfGraduation)
                stored.yearOfGraduation = *backupAthlete.yearOfGraduation;
        }
        if (stored.federationID.value_or(QString()).isEmpty() && !backupAthlete.federationID.value_or(QString()).isEmpty())
            stored.federationID = *backupAthlete.federationID;
        if (stored.nameKana.value_or(QString()).isEmpty() && !backupAthlete.nameKana.value_or(QString()).isEmpty())
            stored.nameKana = *backupAthlete.nameKana;
        // Our backup gives a swimmer without a birth date the age stored
        // with her as the phone's manual age: that age read back is no
        // manual age of hers.
        if (!stored.birthDate && !stored.manualAge && backupAthlete.manualAge.value_or(0) > 0
            && !(wasThere && stored.age == *backupAthlete.manualAge))
            stored.manualAge = *backupAthlete.manualAge;
        // A new athlete takes the flag as it is. A stored one can only go from active to inactive:
        // a backup that says active does not bring back someone the database has as inactive.
        if (backupAthlete.isInactive) {
            if (!wasThere)
                stored.isInactive = *backupAthlete.isInactive;
            else if (*backupAthlete.isInactive && !stored.isInactive) {
                if (m_context.addOnly)
                    kept = true;
                else
                    stored.isInactive = true;
            }
        }
        // One flag for both fields, so an athlete whose year and status were both left alone is
        // counted once.
        if (kept)
            m_context.athletesKept += 1;

        // Parked with the local IDs, because best times can be checked for duplicates only after
        // all other swims are stored.
        if (backupAthlete.bestTimes && !backupAthlete.bestTimes->empty())
            m_pendingBestTimes.push_back({*found, localTeam, gender, *backupAthlete.bestTimes});
    }

    // The swims of the backup's meets, after the swim history: a swim the
    // history already brought in is a duplicate.
    void addPendingSwims(const std::vector<SwimResult>& pending)
    {
        const QString stage = QStringLiteral("Swims of the meets");
        const qint64 total = qint64(pending.size());
        report(stage, 0, total);
        // Built here and not earlier, so that it also covers the swims the history step has just
        // added.
        SwimImportIndex index = buildSwimImportIndex(m_db);
        ImportedSwimFields carried;
        // Carries the add-only rule into addImportedSwim, so that swims from a damaged backup do
        // not replace stored ones.
        carried.keepStored = m_context.addOnly;
        qint64 done = 0;
        for (const SwimResult& swim : pending) {
            // The slot key is looked up first among those the history step recorded. A match is
            // counted as a duplicate and never reaches addImportedSwim.
            if (m_context.historyIdentities.contains(importSlotKey(swim))) {
                m_report.duplicatesSkipped += 1;
            } else if (addImportedSwim(swim, m_db, m_options, m_report, index, carried) == SwimImportOutcome::added) {
                if (swim.isRelay)
                    m_report.relaysAdded += 1;
                else
                    m_report.resultsAdded += 1;
            }
            if (++done % progressEvery == 0)
                report(stage, done, total);
        }
        report(stage, total, total);
    }

    // The best times the phone keeps on its athletes, as swims of one
    // "Best Times (Harnel)" meet of the import's day; a time that a stored
    // swim of the athlete already has is a duplicate.
    void addBestTimes()
    {
        const QString stage = QStringLiteral("Best times");
        const qint64 total = qint64(m_pendingBestTimes.size());
        report(stage, 0, total);

        using Slot = std::tuple<QUuid, Stroke, qint64>;
        // Groups the times of individual swims by athlete, stroke and distance, so that each best
        // time is compared with one short list instead of with all results. Relay swims are left
        // out, as their time is not one athlete's.
        std::map<Slot, std::vector<double>> storedTimes;
        for (const SwimResult& swim : std::as_const(m_db.results))
            if (swim.athleteID && !swim.isRelay)
                storedTimes[Slot{*swim.athleteID, swim.stroke, swim.distance}].push_back(swim.time);

        // Stays empty until the first time that is really new. A backup whose best times are all
        // known therefore creates no empty meet.
        std::optional<QUuid> meetID;
        qint64 done = 0;
        for (const PendingBestTimes& item : m_pendingBestTimes) {
            for (const auto& [eventName, text] : item.bestTimes) {
                const std::optional<HRNInterop::EventShape> shape = HRNInterop::parseEventName(eventName);
                // An event name that cannot be parsed is passed over without a message. The same
                // goes below for a time that is unreadable, zero or negative.
                if (!shape)
                    continue;
                const std::optional<double> time = parseSwimTime(text);
                if (!time || !(*time > 0))
                    continue;
                // A reference into the map, so that the push_back further down extends the stored
                // list. An athlete without swims in this event gets an empty list here.
                std::vector<double>& times = storedTimes[Slot{item.athleteID, shape->stroke, shape->distance}];
                // Times are doubles, so equality is tested within half a hundredth. A stored
                // 25.312 makes 25.31 a duplicate, while a stored 25.32 does not.
                if (std::any_of(times.begin(), times.end(), [&](double t) { return std::abs(t - *time) < 0.005; })) {
                    m_report.duplicatesSkipped += 1;
                    continue;
                }
                const QDateTime now = m_context.currentTime();
                if (!meetID)
                    meetID = adoptImportedMeet(QStringLiteral("Best Times (Harnel)"), now, now, std::nullopt,
                                               QStringLiteral("Y"), QString(), m_db, m_options, m_report);
                SwimResult swim;
                swim.meetID = *meetID;
                swim.athleteID = item.athleteID;
                swim.teamID = item.teamID;
                swim.gender = item.gender;
                swim.stroke = shape->stroke;
                swim.distance = shape->distance;
                swim.lowAge = 0;
                swim.highAge = 109;
                swim.round = Round::final;
                swim.course = Course::scy;
                swim.time = *time;
                swim.swimDate = now;
                m_db.results.append(swim);
                // Makes the time known at once: the same time for the same event, met again later
                // in this loop, is then a duplicate.
                times.push_back(*time);
                m_report.resultsAdded += 1;
            }
            // Counts athletes with parked best times, not single times, to agree with total.
            if (++done % progressEvery == 0)
                report(stage, done, total);
        }
        report(stage, total, total);
    }

    // The database has at most one setup. The backup's is taken over only when there is none; a
    // differing one is reported and left unapplied.
    void importFacilitySetup(const FacilitySetup& backupSetup)
    {
        if (!m_db.facilitySetup) {
            FacilitySetup setup = backupSetup;
            // A setup that only names its facility is tied to the first stored facility of that
            // name, ignoring case. Without a match it keeps just the name.
            if (!setup.facilityID && !setup.facilityName.isEmpty()) {
                for (const Facility& facility : std::as_const(m_db.facilities))
                    if (facility.name.compare(setup.facilityName, Qt::CaseInsensitive) == 0) {
                        setup.facilityID = facility.id;
                        break;
                    }
            }
            m_db.facilitySetup = setup;
            m_context.facilitySetupImported = true;
            return;
        }
        FacilitySetup stored = *m_db.facilitySetup;
        FacilitySetup incoming = backupSetup;
        // The facility ID is cleared in both copies before they are compared, so that setups which
        // differ only in that ID count as equal and raise no message.
        stored.facilityID = std::nullopt;
        incoming.facilityID = std::nullopt;
        if (stored == incoming)
            return;
        m_report.exceptions.append(
            QStringLiteral("Facility setup: kept this database's setup; the backup's (%1, %2 lanes) was not applied.")
                .arg(backupSetup.facilityName.isEmpty() ? QStringLiteral("unnamed") : backupSetup.facilityName)
                .arg(backupSetup.totalLanes));
    }

    // Works in two passes. The first gives every general record a team and adds it to those parked
    // by the teams; the second imports the whole list with what is then known about each set.
    void importRecords()
    {
        for (const HRNRecord& record : m_backup.records) {
            if (record.assignedTeamID && m_context.skippedTeams.contains(*record.assignedTeamID))
                continue;
            std::optional<QUuid> team = resolveImportedTeamID(record.assignedTeamID, m_context, m_db);
            // A record whose team cannot be resolved goes to the only imported team when there is
            // exactly one. With two or more the choice would be arbitrary, so it stays without a
            // team.
            if (!team && m_context.teamMap.size() == 1)
                team = m_context.teamMap.cbegin().value();
            const qsizetype position = team ? positionOfID(m_db.teams, *team) : -1;
            if (position >= 0) {
                const Team& stored = m_db.teams.at(position);
                m_pendingRecords.push_back({record, stored.code, stored.name.isEmpty() ? stored.code : stored.name});
            } else {
                // Without a team the code is empty and the name is the plain word "Team", which
                // then also serves to build the set name when the record has no label.
                m_pendingRecords.push_back({record, QString(), QStringLiteral("Team")});
            }
        }
        // Collects the courses found under each set name over all records first. If one set holds
        // a short course and a long course record, both are imported with spans true, including
        // the one that comes first.
        std::map<QString, std::set<Course>> coursesBySet;
        for (const PendingRecord& pending : m_pendingRecords)
            coursesBySet[hrnRecordSetName(pending.record, pending.teamName)].insert(
                HRNInterop::course(pending.record.course));
        for (const PendingRecord& pending : m_pendingRecords) {
            const bool spans = coursesBySet[hrnRecordSetName(pending.record, pending.teamName)].size() > 1;
            importHRNRecord(pending.record, pending.teamCode, pending.teamName, spans, m_db, m_context, m_report);
        }
    }

public:
    // One athlete's best times, for the closing steps.
    struct PendingBestTimes {
        QUuid athleteID;
        QUuid teamID;
        Gender gender = Gender::male;
        // Event name to time, both still as text. addBestTimes parses them and drops the pairs it
        // cannot read.
        std::map<QString, QString> bestTimes;
    };

private:
    const HRNBackup& m_backup;
    const QString& m_fileName;
    TeamDatabase& m_db;
    const ImportOptions& m_options;
    ImportReport& m_report;
    HRNImportContext& m_context;
    const HRNImportProgress& m_progress;
    // Starts as an index of the stored athletes and is then handed on to adoptImportedAthlete and
    // to the meets step.
    AthleteMatchIndex m_index;
    // Athlete ID to row in m_db.athletes. Rows must only be appended while teams are imported:
    // removing or sorting them would make these positions point to the wrong swimmer.
    QHash<QUuid, qsizetype> m_athletePositions;
    // Includes the names from teams that the filter leaves out, as it is filled before the filter
    // is applied.
    std::set<QString> m_knownStandardNames;
    std::vector<PendingRecord> m_pendingRecords;
    std::vector<PendingBestTimes> m_pendingBestTimes;
    qint64 m_athletesTotal = 0;
    qint64 m_athletesDone = 0;
};

// The caller gives both word forms. A count of 3 with "stored swims" reads "Damaged backup: 3
// stored swims kept as they were."
QString countedKept(qint64 count, const QString& one, const QString& many)
{
    return count == 1 ? QStringLiteral("Damaged backup: 1 %1 kept as it was.").arg(one)
                      : QStringLiteral("Damaged backup: %1 %2 kept as they were.").arg(count).arg(many);
}

} // namespace
} // namespace hrn_import

QString hrnTeamCode(const HRNTeam& team)
{
    const QString abbreviation = trimmedSpacesAndTabs(team.abbreviation.value_or(QString()));
    // The abbreviation keeps its case, and only a code made from the name is upper-cased: "Harbor
    // Seals" without an abbreviation gives "HARBO". The team filter compares without case, so
    // either form can match.
    if (!abbreviation.isEmpty())
        return abbreviation;
    const QString name = team.name.value_or(QString()).isEmpty() ? QStringLiteral("TEAM") : *team.name;
    return hrn_import::firstCodePoints(name, 5).toUpper();
}

std::optional<QUuid> resolveImportedTeamID(const std::optional<QUuid>& backupID, const HRNImportContext& context,
                                           const TeamDatabase& db)
{
    if (!backupID)
        return std::nullopt;
    // A team settled earlier in this import takes precedence over the sync map and is returned
    // without another search of the database.
    if (const auto it = context.teamMap.constFind(*backupID); it != context.teamMap.cend())
        return it.value();
    const QUuid local = context.syncIDs.teams.localID(*backupID);
    if (hrn_import::positionOfID(db.teams, local) >= 0)
        return local;
    return std::nullopt;
}

// Looks only at the sync map, not at context.athleteMap. The search in the database drops a
// mapping whose athlete is no longer there.
std::optional<QUuid> syncMappedAthleteID(const QUuid& backupID, const HRNImportContext& context,
                                         const TeamDatabase& db)
{
    const QUuid local = context.syncIDs.athletes.localID(backupID);
    if (hrn_import::positionOfID(db.athletes, local) >= 0)
        return local;
    return std::nullopt;
}

// Like the athlete version, it leaves the import's own meetMap to the caller.
std::optional<QUuid> syncMappedMeetID(const QUuid& backupID, const HRNImportContext& context, const TeamDatabase& db)
{
    const QUuid local = context.syncIDs.meets.localID(backupID);
    if (hrn_import::positionOfID(db.meets, local) >= 0)
        return local;
    return std::nullopt;
}

// Takes the athlete IDs as a set, so a caller with many swims to resolve avoids a linear search
// for each. The set must be current: an athlete missing from it is found only through athleteMap.
std::optional<QUuid> resolveImportedAthleteID(const std::optional<QUuid>& backupID, const QSet<QUuid>& athleteIDs,
                                              const HRNImportContext& context)
{
    if (!backupID)
        return std::nullopt;
    if (const auto it = context.athleteMap.constFind(*backupID); it != context.athleteMap.cend())
        return it.value();
    const QUuid local = context.syncIDs.athletes.localID(*backupID);
    if (athleteIDs.contains(local))
        return local;
    return std::nullopt;
}

ImportReport importHRNBackup(const HRNBackup& backup, const QString& fileName, TeamDatabase& db,
                             const ImportOptions& options, const SyncIDMap& syncIDs,
                             const std::function<QDateTime()>& now, const HRNImportProgress& progress)
{
    ImportReport report;
    report.kind = QStringLiteral("Harnel backup");
    report.fileName = fileName;
    // What the reader found damaged comes first in the list of exceptions, ahead of anything the
    // import itself adds.
    for (const QString& line : backup.damage)
        report.exceptions.append(QStringLiteral("Damaged backup: ") + line);

    HRNImportContext context;
    context.syncIDs = syncIDs;
    // A single damage line is enough to switch the whole import to add-only. It has to be set
    // before the driver runs, since the steps read it as they go.
    context.addOnly = !backup.damage.isEmpty();
    context.now = now;

    hrn_import::Driver driver(backup, fileName, db, options, report, context, progress);
    driver.run();

    QStringList notes;
    // A count of zero adds no note, so the title names only what really came in.
    auto note = [&notes](qint64 count, const char* one, const char* many) {
        if (count > 0)
            notes.append(pluralizedCount(count, QString::fromUtf8(one), QString::fromUtf8(many)));
    };
    note(context.historyAdded, "swim from the swim history", "swims from the swim history");
    note(context.facilitiesAdded, "facility", "facilities");
    if (context.meetSettingsApplied > 0)
        notes.append(QStringLiteral("settings for ") + pluralizedCount(context.meetSettingsApplied, QStringLiteral("meet")));
    note(context.relayBestsAdded, "relay best time", "relay best times");
    note(context.sessionsAdded, "attendance session", "attendance sessions");
    note(context.practicesAdded, "practice", "practices");
    note(context.groupsAdded, "practice group", "practice groups");
    note(context.logsAdded, "practice log", "practice logs");
    if (context.facilitySetupImported)
        notes.append(QStringLiteral("facility setup"));
    // The notes go in brackets after the kind. When the facility setup is the only thing to
    // mention, it reads "Harnel backup (facility setup)"; without notes the plain kind stays.
    if (!notes.isEmpty())
        report.kind += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + QStringLiteral(")");

    // The backup carries only the name of a swimmer whose club it does not
    // hold: what it could not carry is said, not made up.
    if (context.nameOnlyAthletesAdded > 0)
        report.exceptions.append(
            QStringLiteral("%1 swimmers of clubs that are not in the backup were added by name only, without a team "
                           "or birth date.")
                .arg(context.nameOnlyAthletesAdded));
    if (context.standardSetsKept > 0)
        report.exceptions.append(
            hrn_import::countedKept(context.standardSetsKept, QStringLiteral("standard set"), QStringLiteral("standard sets")));
    if (context.swimsKept > 0)
        report.exceptions.append(
            hrn_import::countedKept(context.swimsKept, QStringLiteral("stored swim"), QStringLiteral("stored swims")));
    if (context.athletesKept > 0)
        report.exceptions.append(
            hrn_import::countedKept(context.athletesKept, QStringLiteral("athlete"), QStringLiteral("athletes")));
    return report;
}

} // namespace qvl
