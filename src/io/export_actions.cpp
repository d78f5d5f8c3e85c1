/*
 * Builds the export packages the user can choose from, each from the same database, index, choices
 * and moment, and then saves a package and reports how that went. Most builders first resolve the
 * chosen meet or team and give none when it isn't found, so a caller must check before saving.
 * Content comes from the format writers; the code here picks the athletes, entries or sets, names
 * the files and gathers the notes. saveExport hands a package to the save panel, whose answer
 * arrives in reportExportResult.
 */
#include "io/export_actions.h"

#include "analysis/eligibility_engine.h"
#include "formats/export/all_tables_csv.h"
#include "formats/export/export_packages.h"
#include "formats/export/export_save.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/hytek/hy3_roster_writers.h"
#include "formats/hytek/hytek_records.h"
#include "formats/hytek/hytek_standards.h"
#include "formats/sdif/sdif_entries_writer.h"

#include <algorithm>
#include "model/swim_time.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "store/backups/zip_writer.h"

#include <QFileInfo>
#include <QPointer>

namespace qvl {

namespace {

// A set's first 8 characters made fit for a file name, in capitals.
QString eightCharacterName(const QString& name)
{
    return fileNamePart(name, 8).toUpper();
}

} // namespace

// These letters end up in the file names of best times and records. A value outside the enum falls
// back to Y.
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

// The moment is taken once, so the name, the contents and the archive of one export carry the same
// time.
ExportActions::ExportActions(const TeamDatabase& database, const DatabaseIndex& index, const ExportChoices& choices,
                             QDateTime now)
    : m_db(database), m_index(index), m_choices(choices), m_now(std::move(now))
{
}

// Null when no meet is chosen or the chosen one is no longer in the index; the builders below rely
// on this.
const Meet* ExportActions::meet() const
{
    return m_index.meet(m_choices.meetID);
}

const Team* ExportActions::team() const
{
    return m_index.team(m_choices.teamID);
}

// Shared by all files in the entries archive, so the .hy3, the .cl2 and the .zip differ only in
// their extension.
QString ExportActions::entriesBaseName(const Meet& meet, const Team& team) const
{
    return fileNamePart(team.code) + QStringLiteral("-Entries-") + fileNamePart(meet.name, 30) + QStringLiteral("-")
        + exportDateStamp(m_now);
}

QStringList ExportActions::entriesAgeNotes(const Meet& meet, const Team& team) const
{
    // Held while the pointers into it are.
    const SharedList<MeetEntry> entries = m_index.entriesByMeet.value(meet.id);
    std::vector<const MeetEntry*> written;
    for (const MeetEntry& entry : entries) {
        // The same condition as in hasEntriesToExport: an event is set, relays count only when
        // they are included, and the entry is unscratched for this team. Changing one without the
        // other would let the notes and the check disagree.
        if (entry.eventID && (!entry.isRelay || m_choices.includeRelays) && isUnscratched(entry, team, m_index))
            written.push_back(&entry);
    }
    QStringList notes;
    // Each miss gives one sentence, so an entry outside its band is still exported and only
    // pointed out.
    for (const AgeBandMiss& miss : EligibilityEngine::ageBandMisses(meet, written, m_index))
        notes << QStringLiteral("Entered outside the event's age band: ")
                + EligibilityEngine::ageBandMissText(miss, m_db.preferences.genderDesignation) + QLatin1Char('.');
    return notes;
}

std::optional<ExportPackage> ExportActions::entriesZip() const
{
    const Meet* m = meet();
    // The team is looked up only once the meet is known; both are needed for the name and the
    // contents.
    const Team* t = m ? team() : nullptr;
    if (!m || !t)
        return std::nullopt;
    const QString base = entriesBaseName(*m, *t);
    ZipWriter zip;
    zip.add(base + QStringLiteral(".hy3"),
            hytekFileBytes(writeHY3MeetEntries(*m, *t, m_db, m_index, m_choices.includeRelays,
                                               m_choices.includeEntryTimes, m_now)));
    QStringList notes = entriesAgeNotes(*m, *t);
    // The second file is optional. Its left-out notes are added only with it, since they say what
    // that format could not take.
    if (m_choices.includeCL2) {
        zip.add(base + QStringLiteral(".cl2"),
                hytekFileBytes(writeSDIFEntries(*m, *t, m_db, m_index, m_choices.includeRelays,
                                                m_choices.includeEntryTimes, m_now)));
        notes << sdifEntriesLeftOut(*m, *t, m_index, m_choices.includeRelays);
    }
    return ExportPackage{base + QStringLiteral(".zip"), zip.archiveData(m_now), QStringLiteral("Meet Entries"),
                         notes};
}

// A quick check that writes nothing and stops at the first entry that counts. With relays switched
// off, a team entered only in relays has nothing to export.
bool ExportActions::hasEntriesToExport() const
{
    const Meet* m = meet();
    const Team* t = m ? team() : nullptr;
    if (!m || !t)
        return false;
    const auto entries = m_index.entriesByMeet.value(m->id);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const MeetEntry& entry) {
        return entry.eventID && (!entry.isRelay || m_choices.includeRelays) && isUnscratched(entry, *t, m_index);
    });
}

std::optional<ExportPackage> ExportActions::entriesHY3Only() const
{
    const Meet* m = meet();
    const Team* t = m ? team() : nullptr;
    if (!m || !t)
        return std::nullopt;
    std::optional<ExportPackage> package
        = hy3EntriesPackage(*m, *t, m_db, m_index, m_choices.includeRelays, m_choices.includeEntryTimes, m_now);
    // The age notes are added to those the package already has; the builder may also give none,
    // which is passed on.
    if (package)
        package->notes << entriesAgeNotes(*m, *t);
    return package;
}

// None means every team. That is the result when all teams are asked for, and also when no team is
// chosen, so an unset choice widens the export instead of emptying it.
std::optional<std::vector<QUuid>> ExportActions::resultsTeamIDs() const
{
    if (m_choices.allTeams || !m_choices.teamID)
        return std::nullopt;
    return std::vector<QUuid>{*m_choices.teamID};
}

std::optional<ExportPackage> ExportActions::resultsZip() const
{
    const Meet* m = meet();
    if (!m)
        return std::nullopt;
    return hy3ResultsPackage(*m, resultsTeamIDs(), m_db, m_index, m_choices.includeSplits, 1, m_now);
}

std::optional<ExportPackage> ExportActions::resultsSD3() const
{
    const Meet* m = meet();
    if (!m)
        return std::nullopt;
    return sd3ResultsPackage(*m, resultsTeamIDs(), m_db, m_index, m_choices.includeSplits, m_now);
}

std::optional<ExportPackage> ExportActions::meetEvents() const
{
    const Meet* m = meet();
    if (!m)
        return std::nullopt;
    return ev3EventsPackage(*m, m_choices.eventsKind);
}

// Keeps the active athletes for whom isOnTeam says yes, sorted by last and first name. Inactive
// ones are left out here whatever includeInactive says. Without a team the list is empty.
QList<Athlete> ExportActions::bestTimesAthletes() const
{
    QList<Athlete> kept;
    const Team* t = team();
    if (!t)
        return kept;
    for (const Athlete& athlete : m_db.athletes) {
        if (!athlete.isInactive && isOnTeam(athlete, t->id))
            kept.append(athlete);
    }
    sortAthletesByLastFirst(kept);
    return kept;
}

std::optional<ExportPackage> ExportActions::bestTimes() const
{
    const Team* t = team();
    if (!t)
        return std::nullopt;
    const QString text = writeHY3BestTimes(*t, bestTimesAthletes(), m_choices.btCourse, m_db, m_index,
                                           m_choices.btSince, m_now);
    // Without a chosen course the name says ALL, so a team with the code SVM gives
    // SVM-BestTimes-ALL- and the date stamp, and with lcm SVM-BestTimes-L-.
    const QString base = fileNamePart(t->code) + QStringLiteral("-BestTimes-")
        + (m_choices.btCourse ? courseLetter(*m_choices.btCourse) : QStringLiteral("ALL")) + QStringLiteral("-")
        + exportDateStamp(m_now);
    ZipWriter zip;
    zip.add(base + QStringLiteral(".hy3"), hytekFileBytes(text));
    return ExportPackage{base + QStringLiteral(".zip"), zip.archiveData(m_now), QStringLiteral("Best Times")};
}

std::optional<ExportPackage> ExportActions::rosterZip() const
{
    const Team* t = team();
    if (!t)
        return std::nullopt;
    // The builder takes a list of teams; here it gets just the chosen one.
    return hy3AthletesPackage({*t}, m_db, m_choices.includeInactive, m_now);
}

// Unlike the roster export this one works without a team and then covers all of them.
SharedList<Athlete> ExportActions::athletesCSVAthletes() const
{
    const SharedList<Athlete>& all = m_db.athletes;
    SharedList<Athlete> kept;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Athlete& athlete = all.at(i);
        if (athlete.isInactive && !m_choices.includeInactive)
            continue;
        // Only the athlete's own teamID is compared, whereas bestTimesAthletes asks isOnTeam.
        if (m_choices.teamID && athlete.teamID != m_choices.teamID)
            continue;
        // Takes the element over by its position in the source list, which is why the loop runs by
        // index.
        kept.appendShared(all, i);
    }
    return kept;
}

ExportPackage ExportActions::athletesCSV() const
{
    return athletesCSVPackage(athletesCSVAthletes(), m_index, m_db.preferences, m_now);
}

// None when no set is chosen or the chosen ID is no longer in the database.
std::optional<ExportPackage> ExportActions::standards() const
{
    if (!m_choices.standardID)
        return std::nullopt;
    for (const TimeStandardSet& set : m_db.standards) {
        if (set.id == *m_choices.standardID)
            return ExportPackage{eightCharacterName(set.name) + QStringLiteral(".STD"),
                                 writeHytekStandards(set, m_now), QStringLiteral("Time Standards (STD)")};
    }
    return std::nullopt;
}

std::optional<ExportPackage> ExportActions::records() const
{
    if (!m_choices.recordSetID)
        return std::nullopt;
    // The course letter is part of the name because two sets may share their first eight
    // characters and differ only in course.
    for (const RecordSet& set : m_db.recordSets) {
        if (set.id == *m_choices.recordSetID)
            return ExportPackage{eightCharacterName(set.name) + QStringLiteral("-") + courseLetter(set.course)
                                     + QStringLiteral(".REC"),
                                 writeHytekRecords(set, m_now), QStringLiteral("Records (REC)")};
    }
    return std::nullopt;
}

std::optional<DSVEntriesPackage>
ExportActions::dsvEntries(int version, const std::vector<DSVEntriesExport::OfficialInfo>& officials) const
{
    const Meet* m = meet();
    const Team* t = m ? team() : nullptr;
    if (!m || !t)
        return std::nullopt;
    // The day comes from the export's own moment, not from the default of the current date, so it
    // agrees with the other exports of this object.
    return dsvEntriesPackage(*m, *t, m_db, m_index, m_choices.includeRelays, m_choices.includeEntryTimes, version,
                             officials, m_now.date());
}

ExportPackage ExportActions::allTables() const
{
    return allTablesCSVPackage(m_db, m_index, m_now);
}

// ----- the save step ------------------------------------------------------------------------------

void saveExport(StoreFace& store, const ExportPackage& package, const QStringList& warnings, bool dsvFilesWritten)
{
    // Without a presenter there is no panel to show, so nothing is saved or reported.
    StorePresenter* presenter = store.presenter();
    if (!presenter)
        return;
    // The panel's answer may come after the store is gone. The guarded pointer is then null and
    // the report is skipped, where a plain reference would dangle. The warnings are captured by
    // value for the same reason.
    QPointer<StoreFace> target(&store);
    saveWithPanel(package, *presenter, exportStartFolder(store.db().preferences),
                  [target, warnings, dsvFilesWritten](const std::optional<QString>& path) {
                      if (target)
                          reportExportResult(*target, path, dsvFilesWritten, warnings);
                  });
}

void reportExportResult(StoreFace& store, const std::optional<QString>& savedPath, bool dsvFilesWritten,
                        const QStringList& warnings)
{
    // No path means no file was saved, so the use of DSV files isn't noted and no message appears.
    if (!savedPath)
        return;
    // Must be created before noteDSVFilesUsed, because it can only tell that the display switched
    // if it was there beforehand.
    const DecimalCommaSwitch commaSwitch;
    if (dsvFilesWritten)
        noteDSVFilesUsed();
    // The first DSV file under "Automatic" switches every time shown to
    // decimal commas: the coach is told so, with the export, once.
    const QString fileName = QFileInfo(*savedPath).fileName();
    const QString shownName = commaSwitch.happened() ? fileName + QStringLiteral("\n") + DecimalCommaSwitch::notice()
                                                     : fileName;
    if (warnings.isEmpty()) {
        // Without warnings a brief message is enough; with them the error display is used,
        // although the file was saved.
        store.postMessage(QStringLiteral("Exported"), shownName);
        return;
    }
    // The file name comes first, then each warning as its own paragraph.
    QStringList pieces{shownName};
    pieces += warnings;
    store.showError(QStringLiteral("Exported \u2014 please check"), pieces.join(QStringLiteral("\n\n")));
}

} // namespace qvl
