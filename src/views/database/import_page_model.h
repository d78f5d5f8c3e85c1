#pragma once

// The Import page without its widgets: the options every import uses, the
// cards and the run each starts, the routing of a file handed to the program
// by its extension, the report of the last import and the meet-events
// request that opens the meet events sheet.
//
// A run reads and parses its file on a worker thread while the page shows
// that it is busy; back on the main thread it refuses the file through the
// store's error alert, or has a worker apply it to a copy of the database
// (compared with the database and indexed there too) and puts the result in
// place as one named edit, then finishes: the report is shown, logged
// outside undo and announced. The store is changed only on the main thread,
// and only when the reading succeeded and was not cancelled.

#include "io/import/import_file_reading.h"
#include "io/import/import_runs.h"
#include "io/import_report.h"
#include "io/import/zephane_import.h"
#include "platform/async/task.h"
#include "views/database/tm_import_sheet_model.h"
#include "views/meets/meet_events_import.h"
#include "sync/backup/hrn_import.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QTemporaryDir;

namespace qvl {

class StoreFace;

// The run a card starts.
enum class ImportCardRun {
    meetFile,    // results and entries (HY3, SDIF)
    bestTimes,
    eventsFile,  // EV3 / HYV into the meet named in the file or the target
    meetEvents,  // opens the meet events sheet
    roster,
    teamManager,
    standards,
    records,
    lenexOrDSV,  // LENEX results, and DSV lists through their LENEX form
    zephane,     // read, then the user chooses the part to import
    harnel,      // a phone backup: read, then imported on a worker
};

struct ImportCard {
    int column = 0; // 0, 1 or 2
    QString title;
    QString detail;
    QString symbol;
    QStringList extensions; // offered by the open panel
    ImportCardRun run = ImportCardRun::meetFile;
    // For the kinds not imported yet: the format the refusal names.
    QString laterKind;
};

// A meet document that was read and waits for the user's choice.
struct ZephanePending {
    ZKMeet meet;
    QString fileName;
};

// What a run hands to its worker: plain values only.
struct ImportJob {
    ImportCardRun run = ImportCardRun::meetFile;
    QString path;
    ImportRunSettings settings;
    std::optional<QUuid> targetMeetID; // of a meet-events request
    // The open database when the run started; a DSV list's clubs are matched
    // with its teams.
    TeamDatabase database;
};

// What the worker read: one of an import to apply, a meet-events request or a
// meet document waiting for the user's choice.
struct ImportReading {
    std::optional<PreparedImport> prepared;
    std::optional<MeetEventsImportRequest> eventsRequest;
    std::optional<ZephanePending> zkxPending;
    // A phone backup, imported by a second worker run.
    std::shared_ptr<const HRNBackup> backup;
};

// Imports a read phone backup into a database value; runs on a worker.
using BackupImporter = std::function<ImportReport(const HRNBackup& backup, const QString& fileName, TeamDatabase& db,
                                                  const ImportOptions& options, const SyncIDMap& syncIDs,
                                                  const HRNImportProgress& progress)>;

// Reads and parses a job's file; throws `Error` to refuse it. Runs on a worker
// thread, so it may touch no QObject and no store.
using ImportReader = std::function<ImportReading(const ImportJob&)>;
ImportReading readImportJob(const ImportJob& job);

// The page's options, fresh each time the page opens. All switches start on.
struct ImportPageOptions {
    bool addNewAthletes = true;
    bool addNewTeams = true;
    bool matchOnReg = true;
    bool includeSplits = true;
    bool createLeadOff = true;
    bool skipDuplicates = true;
    QString onlyTeamCode;
    std::optional<QUuid> targetMeetID; // none: the meet named in the file
    bool btOnlyFaster = true;
    bool btGroupByDate = true;
    bool btUseSeeds = true;
    bool btRelays = true;
};

class ImportPageModel : public QObject {
    Q_OBJECT
public:
    explicit ImportPageModel(StoreFace& store, QObject* parent = nullptr);
    ~ImportPageModel() override;

    // Where the runs' steps resume on the main thread (tests pass their own)
    // and what reads a job's file on the worker (tests inject failures).
    void setScheduler(TaskScheduler& scheduler) { m_scheduler = &scheduler; }
    void setReader(ImportReader reader) { m_reader = std::move(reader); }
    void setBackupImporter(BackupImporter importer) { m_backupImporter = std::move(importer); }
    // The sync identifier map a backup import consults; read from the sync
    // state folder unless a test sets it.
    void setBackupSyncIDs(std::optional<SyncIDMap> ids) { m_backupSyncIDs = std::move(ids); }

    // The thirteen cards in column order.
    static const std::vector<ImportCard>& cards();

    ImportPageOptions& options() { return m_options; }
    const ImportPageOptions& options() const { return m_options; }
    // The options of one import; the team code loses its surrounding spaces
    // and tabs.
    ImportOptions importOptions() const;
    ImportRunSettings runSettings() const;

    // "Meet named in the file (create if needed)" (none), then every meet,
    // newest start first.
    std::vector<std::pair<QString, std::optional<QUuid>>> targetMeetChoices() const;

    // A run is reading its file, or a TEAM MANAGER file is being previewed.
    bool busy() const { return m_busy; }
    // Drops every file still being read, and a TEAM MANAGER preview: nothing
    // of them is stored or shown. An import already applied stays.
    void cancelReading();
    const std::optional<ImportReport>& report() const { return m_report; }
    // What a running backup import is doing: "Importing <file>: <stage>
    // (<done> of <total>)"; empty otherwise.
    const QString& progressLine() const { return m_progressLine; }
    const std::optional<MeetEventsImportRequest>& eventsRequest() const { return m_eventsRequest; }
    // While set, the page asks which part of the document to import.
    const std::optional<ZephanePending>& zkxPending() const { return m_zkxPending; }

    // Reads a meet document on a worker and keeps it for the choice (no
    // edit); refuses it through the store's error alert.
    void openZephaneMeet(const QString& path);
    // Imports the chosen part of the waiting document as one edit.
    void importZephaneChoice(ZephaneImportPart part);
    // Drops the waiting document; imports nothing.
    void cancelZephaneChoice();

    // The card's open panel (one file); its completion runs the card's run
    // with the first file. A cancelled panel changes nothing.
    void pick(const ImportCard& card);
    void runCard(const ImportCard& card, const QString& path);
    // Takes the store's pending import, clears it first, and routes it by
    // its extension; nothing when none is pending.
    void handlePendingImport();
    void run(ImportCardRun run, const QString& path, const QString& laterKind = {});

    // The finishing step of every import made on the page.
    void finishImport(const ImportReport& report);
    // The end of a TEAM MANAGER run that stopped before it changed anything
    // (it failed, or another database was opened meanwhile): the report is
    // shown and the message says it stopped and why; nothing is logged.
    void importStopped(const ImportReport& report);
    // The meet events sheet's completion: shown, neither logged nor announced
    // here (the sheet did both).
    void meetEventsImportFinished(const ImportReport& report);
    void clearEventsRequest();

    // Reads a TEAM MANAGER file on a worker thread; back on this thread it
    // opens the options sheet (`tmSheet`) or shows why the file can't be read.
    void previewTeamManagerFile(const QString& path);
    // The options sheet of the last preview; it lives on while its import
    // runs, also after its window closed.
    MdbOptionsSheetModel* tmSheet() const { return m_tmSheet; }

Q_SIGNALS:
    void changed();
    // A meet-events request was made; the page shows the sheet for it.
    void eventsRequestChanged();
    // A preview is ready: the page shows the options sheet for `tmSheet`.
    void tmSheetRequested();
    // A meet document was read (the page asks what to import) or dropped.
    void zkxPendingChanged();

private:
    // The store's file and database when a run started: an import read for
    // one database is not applied to another.
    struct DatabaseKey {
        QString path;
        std::optional<QUuid> databaseID;
        bool operator==(const DatabaseKey&) const = default;
    };
    DatabaseKey databaseKey() const;

    void showTeamManagerPreview(const QString& chosenPath, std::optional<MdbPreview> preview);

    // Starts reading the file of `run` on a worker.
    void startReading(ImportCardRun run, const QString& path);
    Task<void> readAndFinish(ImportJob job, quint64 runID, DatabaseKey key);
    // Prepares on this thread (nothing is read), then applies.
    void runPrepared(const std::function<PreparedImport()>& prepare);
    // The one named edit of a prepared import, made on a worker over a copy
    // of the database and put in place on this thread, then the finishing
    // step; the page is busy meanwhile.
    void startApplying(PreparedImport prepared);
    Task<void> applyInBackground(std::shared_ptr<const PreparedImport> prepared, quint64 runID, DatabaseKey key);
    // The same made here, inside the edit: after the database was edited
    // under three runs on the worker.
    void applyPrepared(const PreparedImport& prepared);
    // "Couldn't import the file": the file needs more memory than there is.
    void showOutOfMemory(const QString& path);
    void updateBusy();

    // The second half of a backup run: asked about damage, imported on a
    // worker over a copy of the database and applied as one edit.
    void startBackupImport(std::shared_ptr<const HRNBackup> backup, const QString& fileName, quint64 runID,
                           DatabaseKey key);
    Task<void> importBackup(std::shared_ptr<const HRNBackup> backup, QString fileName, quint64 runID,
                            DatabaseKey key);
    void setProgressLine(const QString& line);

    StoreFace& m_store;
    TaskScheduler* m_scheduler = &TaskScheduler::mainThread();
    ImportReader m_reader = readImportJob;
    BackupImporter m_backupImporter;
    std::optional<SyncIDMap> m_backupSyncIDs;
    // The backup run being imported, 0 for none; a file handed over
    // meanwhile waits as the pending import until it ends.
    quint64 m_backupRun = 0;
    QString m_progressLine;
    ImportPageOptions m_options;
    bool m_busy = false;
    // The import just applied switched the times shown to decimal commas.
    bool m_tellDecimalComma = false;
    // Runs whose files are being read; a run missing here when its reading
    // ends was cancelled.
    std::set<quint64> m_readingRuns;
    quint64 m_lastRunID = 0;
    // The TEAM MANAGER preview being read, 0 for none.
    quint64 m_previewRun = 0;
    std::optional<ImportReport> m_report;
    std::optional<MeetEventsImportRequest> m_eventsRequest;
    std::optional<ZephanePending> m_zkxPending;
    // Where archive members are written out, owner only; replaced at the
    // next preview and removed with the page.
    std::unique_ptr<QTemporaryDir> m_tmExtractDir;
    QPointer<MdbOptionsSheetModel> m_tmSheet;
};

// Reads a meet-events file into a request for `targetMeetID` (whether that
// meet still exists is the sheet's to decide); refuses it through the
// store's error alert and gives none.
std::optional<MeetEventsImportRequest> makeMeetEventsRequest(const QString& path,
                                                             const std::optional<QUuid>& targetMeetID,
                                                             StoreFace& store);
// The completion of a meet-events open panel: a request from the first path
// handed to `then`; nothing without a path or a request.
void handlePickedMeetEventsFiles(const QStringList& paths, const std::optional<QUuid>& targetMeetID,
                                 StoreFace& store, const std::function<void(MeetEventsImportRequest)>& then);

} // namespace qvl
