/*
 * Turns the page's choices into files: an action builds a package from the database and choices of
 * the moment and hands it to saveExport. The choices change only through updateChoices, which
 * emits changed when something really differs. Most exports are built at once on the calling
 * thread. The phone backup is built on a worker from its own copy of the database and comes back
 * to the main thread through finishBackup, while m_writingBackup bars a second run.
 */
#include "views/database/export_page_model.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <new>

#include "ui/page_navigation.h"
#include "formats/dsv/dsv_officials_store.h"
#include "io/dsv_entries_package.h"
#include "platform/user_defaults.h"
#include "model/localization.h"
#include "platform/error.h"
#include "store/store_face.h"
#include "sync/backup/hrn_backup_writer.h"
#include "ui/data_window.h"
#include "views/database/zephane_export.h"

namespace qvl {

ExportPageModel::ExportPageModel(StoreFace& store, PageNavigation& navigation, QObject* parent)
    : QObject(parent), m_store(store), m_navigation(navigation)
{
}

void ExportPageModel::updateChoices(const std::function<void(ExportChoices&)>& change)
{
    // The change is tried on a copy and compared, so picking the same row again, or showing a page
    // whose choices are all filled, emits nothing and causes no rebuild.
    ExportChoices next = m_choices;
    change(next);
    if (next == m_choices)
        return;
    m_choices = next;
    Q_EMIT changed();
}

void ExportPageModel::appeared()
{
    const TeamDatabase& db = m_store.db();
    updateChoices([&](ExportChoices& c) {
        // Only an unset id is filled; whether a set id still exists is not asked here. Each choice
        // is handled on its own, so a team added later is picked up the next time the page
        // appears.
        if (!c.meetID) {
            if (m_navigation.meetID()) {
                c.meetID = m_navigation.meetID();
            } else if (!db.meets.isEmpty()) {
                c.meetID = meetPointersNewestFirst(db.meets).front()->id;
            }
        }
        if (!c.teamID && !db.teams.isEmpty())
            c.teamID = db.teams.front().id;
        if (!c.standardID && !db.standards.isEmpty())
            c.standardID = db.standards.front().id;
        if (!c.recordSetID && !db.recordSets.isEmpty())
            c.recordSetID = db.recordSets.front().id;
    });
}

// ----- picker rows ---------------------------------------------------------------------------------

QList<MeetPickerRow> ExportPageModel::meetRows() const
{
    // The first row carries no id, so picking it clears the choice.
    QList<MeetPickerRow> rows{{QStringLiteral("Choose\u2026"), std::nullopt}};
    for (const Meet* meet : meetPointersNewestFirst(m_store.db().meets))
        rows.append(meetPickerRow(*meet));
    return rows;
}

QList<TeamPickerRow> ExportPageModel::teamRows() const
{
    QList<TeamPickerRow> rows{{QStringLiteral("Choose\u2026"), std::nullopt}};
    for (const Team& team : m_store.db().teams)
        rows.append(teamCodeNamePickerRow(team));
    return rows;
}

QList<SetPickerRow> ExportPageModel::standardRows() const
{
    QList<SetPickerRow> rows{{QStringLiteral("Choose\u2026"), std::nullopt}};
    for (const TimeStandardSet& set : m_store.db().standards)
        rows.append({set.name, set.id});
    return rows;
}

QList<SetPickerRow> ExportPageModel::recordRows() const
{
    QList<SetPickerRow> rows{{QStringLiteral("Choose\u2026"), std::nullopt}};
    for (const RecordSet& set : m_store.db().recordSets)
        rows.append({set.name + QStringLiteral(" (") + courseLetter(set.course) + QStringLiteral(")"), set.id});
    return rows;
}

QString ExportPageModel::entriesSubtitle() const
{
    return QStringLiteral("TEAM-Entries-Meet-Date.zip with .hy3")
        + (m_choices.includeCL2 ? QStringLiteral(" + .cl2") : QString());
}

qint64 ExportPageModel::dsvOfficialsCount() const
{
    // The stored list belongs to a meet and team together, so with either one unset there is
    // nothing to look up.
    if (!m_choices.meetID || !m_choices.teamID)
        return 0;
    // Read from the settings on each call and not kept, so a title made after the sheet saved
    // shows the new number.
    return qint64(
        DSVEntriesExport::loadOfficials(*m_choices.meetID, *m_choices.teamID, UserDefaults::standard()).size());
}

QString ExportPageModel::officialsButtonTitle() const
{
    const qint64 count = dsvOfficialsCount();
    // No stored officials leaves the number out; two give "Officials: 2…".
    if (count == 0)
        return localized(QStringLiteral("Officials\u2026"));
    return localized(QStringLiteral("Officials: %1\u2026")).arg(count);
}

// ----- enabling ------------------------------------------------------------------------------------

bool ExportPageModel::meetChosen() const
{
    // Looks the id up instead of asking whether one is set: a choice whose meet was deleted counts
    // as no meet.
    return m_store.index().meet(m_choices.meetID) != nullptr;
}

bool ExportPageModel::teamChosen() const
{
    return m_store.index().team(m_choices.teamID) != nullptr;
}

bool ExportPageModel::canExportEntries() const
{
    return meetChosen() && teamChosen();
}

bool ExportPageModel::canExportResultsZip() const
{
    // "All teams" stands in for a team, but a meet is needed either way.
    return meetChosen() && (teamChosen() || m_choices.allTeams);
}

bool ExportPageModel::canExportResultsSD3() const
{
    return meetChosen();
}

bool ExportPageModel::canExportTeamFiles() const
{
    return teamChosen();
}

bool ExportPageModel::canExportStandards() const
{
    // A chosen set that was deleted keeps the button enabled; it then does
    // nothing.
    return m_choices.standardID.has_value();
}

bool ExportPageModel::canExportRecords() const
{
    return m_choices.recordSetID.has_value();
}

bool ExportPageModel::canExportBackup() const
{
    if (m_writingBackup || m_store.db().teams.isEmpty())
        return false;
    // No team means a backup of all teams. A chosen team that was deleted disables the backup, so
    // it is not widened to every team unasked.
    return !m_choices.teamID || m_store.index().team(*m_choices.teamID) != nullptr;
}

// ----- actions -------------------------------------------------------------------------------------

ExportActions ExportPageModel::actions()
{
    // Made anew for each action, so the clock is read at the moment of the export.
    return ExportActions(m_store.db(), m_store.index(), m_choices, m_clock());
}

void ExportPageModel::save(const std::function<std::optional<ExportPackage>(const ExportActions&)>& build)
{
    std::optional<ExportPackage> package;
    try {
        package = build(actions());
    } catch (const Error& error) {
        // The package is still empty here, so a failed build shows its error and saves nothing.
        m_store.showError(error.title(), error.detail());
        return;
    }
    // A builder that returns no package ends quietly, without a message.
    if (package)
        saveExport(m_store, *package, package->notes);
}


bool ExportPageModel::hasEntriesOrSays()
{
    const ExportActions a = actions();
    const Meet* meet = m_store.index().meet(m_choices.meetID);
    const Team* team = meet ? m_store.index().team(m_choices.teamID) : nullptr;
    // A missing meet or team also answers true: the notice below names both, so it can be put
    // together only when both were found.
    if (!meet || !team || a.hasEntriesToExport())
        return true;
    // A file without a swimmer in it is no export: nothing is written.
    m_store.postNotice(QStringLiteral("No entries to export"),
                       team->code + QStringLiteral(" has no entries in ") + meet->name
                           + (m_choices.includeRelays ? QString() : QStringLiteral(" (relays left out)"))
                           + QStringLiteral(". No file was written."));
    return false;
}

void ExportPageModel::exportEntriesZip()
{
    if (!hasEntriesOrSays())
        return;
    save([](const ExportActions& a) { return a.entriesZip(); });
}

void ExportPageModel::exportEntriesHY3Only()
{
    if (!hasEntriesOrSays())
        return;
    save([](const ExportActions& a) { return a.entriesHY3Only(); });
}

void ExportPageModel::exportDSVEntries(int version)
{
    const Meet* meet = m_store.index().meet(m_choices.meetID);
    const Team* team = meet ? m_store.index().team(m_choices.teamID) : nullptr;
    if (!meet || !team)
        return;
    // Takes the officials as last stored, not those of a sheet still being edited.
    const std::vector<DSVEntriesExport::OfficialInfo> officials =
        DSVEntriesExport::loadOfficials(meet->id, team->id, UserDefaults::standard());
    const std::optional<DSVEntriesPackage> built = actions().dsvEntries(version, officials);
    // Does not go through save, because the warnings come from the built output and not from the
    // package's own notes.
    if (built)
        saveExport(m_store, built->package, dsvEntriesWarnings(built->output), true);
}

void ExportPageModel::showOfficials()
{
    // Tested again here, since a signal without a meet and team would ask for a sheet with nothing
    // to show.
    if (canExportEntries())
        Q_EMIT officialsRequested();
}

void ExportPageModel::exportResultsZip()
{
    if (!canExportResultsZip())
        return;
    save([](const ExportActions& a) { return a.resultsZip(); });
}

void ExportPageModel::exportResultsSD3()
{
    save([](const ExportActions& a) { return a.resultsSD3(); });
}

void ExportPageModel::exportMeetEvents()
{
    save([](const ExportActions& a) { return a.meetEvents(); });
}

void ExportPageModel::exportBestTimes()
{
    save([](const ExportActions& a) { return a.bestTimes(); });
}

void ExportPageModel::exportRosterZip()
{
    save([](const ExportActions& a) { return a.rosterZip(); });
}

void ExportPageModel::exportAthletesCSV()
{
    // The explicit optional gives the lambda the return type that save expects.
    save([](const ExportActions& a) { return std::optional<ExportPackage>(a.athletesCSV()); });
}

void ExportPageModel::exportStandards()
{
    save([](const ExportActions& a) { return a.standards(); });
}

void ExportPageModel::exportRecords()
{
    save([](const ExportActions& a) { return a.records(); });
}

void ExportPageModel::exportZKMeet()
{
    const TeamDatabase& db = m_store.db();
    const DatabaseIndex& index = m_store.index();
    const ExportChoices choices = m_choices;
    // The builder ignores the ExportActions it is given but still gets save's error handling.
    // Capturing by reference works because save runs it before returning.
    save([&](const ExportActions&) { return zephaneMeetPackage(db, index, choices); });
}

void ExportPageModel::exportHRNBackup()
{
    if (!canExportBackup())
        return;
    // The worker gets values only: database, team and time are all taken here on the main thread,
    // so later edits or another choice do not reach a backup under way.
    const TeamDatabase db = m_store.db();
    const std::optional<QUuid> teamID = m_choices.teamID;
    const QDateTime now = m_clock();
    // Set before the work starts, so canExportBackup is already false when changed makes the page
    // redraw its button.
    m_writingBackup = true;
    Q_EMIT changed();

    // The page may be destroyed while the worker runs. The worker only carries this pointer along;
    // it is tested on the main thread.
    QPointer<ExportPageModel> self(this);
    QThreadPool* pool = m_pool ? m_pool : QThreadPool::globalInstance();
    pool->start([self, db, teamID, now] {
        std::optional<ExportPackage> package;
        QStringList leftOut;
        std::optional<Error> failure;
        try {
            // Indexes the worker's own copy; the store's index belongs to the live database on the
            // main thread.
            const DatabaseIndex index(db);
            HRNInterop::HRNBackupPackage written = HRNInterop::backupPackage(db, index, teamID, now);
            package = std::move(written.package);
            leftOut = std::move(written.leftOut);
        } catch (const Error& error) {
            failure = error;
        } catch (const std::bad_alloc&) {
            // A worker's exception would otherwise end the program.
            failure = Error(localized(QStringLiteral("Export failed")),
                            localized(QStringLiteral("There is not enough memory to write the backup.")));
        }
        // Posted to the application object, which does not depend on the page still being there.
        // The queued call runs on the main thread, so the page cannot be destroyed between the
        // test of self and the use of it. If the page is gone, the finished backup is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, package, leftOut, failure] {
                if (self)
                    self->finishBackup(package, leftOut, failure);
            },
            Qt::QueuedConnection);
    });
}

void ExportPageModel::finishBackup(const std::optional<ExportPackage>& package, const QStringList& leftOut,
                                   const std::optional<Error>& failure)
{
    // Cleared before the outcome is looked at, so the button comes back after a failure as well as
    // after a success.
    m_writingBackup = false;
    Q_EMIT changed();
    if (failure) {
        m_store.showError(failure->title(), failure->detail());
        return;
    }
    if (package)
        saveExport(m_store, *package, leftOut);
}

void ExportPageModel::exportAllTables()
{
    save([](const ExportActions& a) { return std::optional<ExportPackage>(a.allTables()); });
}

} // namespace qvl
