/*
 * Turns a chosen card, a file handed to the app or a Zephane document waiting for a choice into an
 * import run. The static table ties each card to a run kind, and both a picked card and a pending
 * path end in `run`, which sends a TEAM MANAGER file to a preview on a pool thread and the other
 * kinds to `startReading`. Run ids come from one counter, and the busy flag is derived from the
 * set of reading runs and the current preview id. Model state is touched on the model's own
 * thread, while workers get copies and post their result back.
 */
#include "views/database/import_page_model.h"

#include "io/import/lenex_import_run.h"

#include "io/import/meet_events_file.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/async/background.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "store/edits/import_recording.h"
#include "sync/backup/hrn_backup_writer.h"
#include "sync/state/sync_state_files.h"
#include "ui/data_window.h"
#include "views/database/import_meet_events_sheet_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QPointer>

#include <new>
#include <utility>

namespace qvl {

namespace {

// The items are read as Latin-1, which is enough for plain extensions. They are written in lower
// case and without the dot, the form `pick` hands to the open panel.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromLatin1(item));
    return out;
}

} // namespace

ImportPageModel::ImportPageModel(StoreFace& store, QObject* parent) : QObject(parent), m_store(store) {}

// Defined here, where `QTemporaryDir` is a complete type, as the owning pointer `m_tmExtractDir`
// has to be able to delete it. Its directory on disk goes with it.
ImportPageModel::~ImportPageModel() = default;

// The table is built on the first call and lives until the program ends, so the reference and
// pointers to its rows stay valid.
const std::vector<ImportCard>& ImportPageModel::cards()
{
    using R = ImportCardRun;
    // Cards may share a run: the results and entries cards both use `meetFile`, and the Lenex and
    // DSV cards both use `lenexOrDSV`. Such cards differ in their texts and in the extensions
    // offered, not in the branch `run` takes.
    static const std::vector<ImportCard> table{
        {0, QStringLiteral("Hy-Tek meet results"),
         QStringLiteral("Results .zip / .hy3 / .cl2 / .sd3 from MEET MANAGER \u2014 creates the meet, athletes, results, "
                        "splits and relays."),
         QStringLiteral("stopwatch"), list({"zip", "hy3", "cl2", "sd3"}), R::meetFile, {}},
        {0, QStringLiteral("Best times (.hy3 / .cl2 / .sd3)"),
         QStringLiteral("A TEAM MANAGER \"Best Times\" export, a SWIMS / club SDIF times file, or an entries file whose "
                        "seed times are best times. Each swim keeps its own date."),
         QStringLiteral("chart.line.uptrend.xyaxis"), list({"zip", "hy3", "cl2", "sd3", "txt"}), R::bestTimes, {}},
        {0, QStringLiteral("Hy-Tek meet entries"),
         QStringLiteral("Entries .zip / .hy3 / .cl2 \u2014 loads declared entries with seed times."),
         QStringLiteral("list.bullet.clipboard"), list({"zip", "hy3", "cl2"}), R::meetFile, {}},
        {0, QStringLiteral("Meet events (.ev3 / .hyv)"),
         QStringLiteral("The host's events file \u2014 builds the meet's entry events, cuts, sessions and limits."),
         QStringLiteral("calendar.badge.plus"), list({"ev3", "hyv", "zip"}), R::eventsFile, {}},
        {0, QStringLiteral("Meet events (Zephane / Lenex)"),
         QStringLiteral("A \"Meet Events\" export from Zephane (.lxf / .lef) \u2014 sessions, swim events and relays "
                        "with their rounds, and diving. Create a new meet or add to an existing one."),
         QStringLiteral("calendar.badge.plus"), list({"lxf", "lef", "xml", "dsv8", "dsv7", "dsv6", "dsv", "dsv8z"}),
         R::meetEvents, {}},
        {0, QStringLiteral("Athlete roster (.hy3 / CSV)"),
         QStringLiteral("Athletes/teams HY3 or a spreadsheet export (TM, TeamUnify, Google Sheets\u2026). Flexible "
                        "column matching."),
         QStringLiteral("person.crop.rectangle.stack"), list({"hy3", "csv", "zip"}), R::roster, {}},
        {1, QStringLiteral("TEAM MANAGER database (.mdb)"),
         QStringLiteral("Your entire TM 7/8 database: teams, athletes (contacts & medical), meets, results with splits, "
                        "relays, entries, records, standards, codes, journal and goals."),
         QStringLiteral("externaldrive"), list({"mdb", "tm8bak", "zip"}), R::teamManager, QStringLiteral("TEAM MANAGER")},
        {1, QStringLiteral("Time standards (.STD)"),
         QStringLiteral("Hy-Tek standards files (USA-S motivational, LSC champs, NISCA\u2026)."),
         QStringLiteral("flag.checkered"), list({"std", "st2", "zip"}), R::standards, {}},
        {1, QStringLiteral("Records (.REC)"), QStringLiteral("Hy-Tek record files (team, pool, league records)."),
         QStringLiteral("trophy"), list({"rec", "zip"}), R::records, {}},
        {1, QStringLiteral("Lenex (.lxf / .lef)"),
         QStringLiteral("LENEX, the European results format written by the Splash meet software and read by online "
                        "rankings sites."),
         QStringLiteral("globe"), list({"lxf", "lef", "xml"}), R::lenexOrDSV, QStringLiteral("LENEX")},
        {1, QStringLiteral("DSV-Standard (.DSV8 / .DSV7)"),
         QStringLiteral("German meets (DSV): a Wettkampfdefinitionsliste builds the meet's events; a Wettkampf- or "
                        "Vereinsergebnisliste imports the results and best times. Zipped .DSV8z files too."),
         QStringLiteral("doc.text"), list({"dsv8", "dsv7", "dsv6", "dsv", "dsv8z"}), R::lenexOrDSV, QStringLiteral("DSV")},
        {2, QStringLiteral("Zephane (.zkx)"),
         QStringLiteral("A meet from the Zephane macOS app \u2014 events, rosters, entries and results."),
         QStringLiteral("doc.badge.gearshape"), list({"zkx", "bak", "json", "zip"}), R::zephane, QStringLiteral("Zephane")},
        {2, QStringLiteral("Harnel backup (.zivuravero)"),
         QStringLiteral("The iOS app's backup: teams and athletes, every swim in the swim history, meets with entries "
                        "and results, records, standards with all cut levels, attendance and practices."),
         QStringLiteral("iphone"), list({"zivuravero", "zip", "json"}), R::harnel, QStringLiteral("Harnel")},
    };
    return table;
}

// Returns a snapshot of the page's choices. A run that has taken it is not affected when the coach
// changes a switch afterwards. The options set to a constant here have no value taken from the
// page.
ImportOptions ImportPageModel::importOptions() const
{
    ImportOptions o;
    o.addNewAthletes = m_options.addNewAthletes;
    o.addNewTeams = m_options.addNewTeams;
    o.matchOnRegistrationID = m_options.matchOnReg;
    o.replaceExistingEntries = false;
    o.includeSplits = m_options.includeSplits;
    o.createLeadOffResults = m_options.createLeadOff;
    o.assignTeamID = std::nullopt;
    // Blanks typed around the code are dropped, so " ABC " gives "ABC" and a field of blanks
    // counts as an empty one.
    o.onlyTeamCode = trimmedAsciiSpacesAndTabs(m_options.onlyTeamCode);
    o.targetMeetID = m_options.targetMeetID;
    o.markImportedAsExhibition = false;
    o.skipDuplicates = m_options.skipDuplicates;
    o.birthYearOnly = false;
    return o;
}

// Adds the best times switches to the general options. They are filled in whatever the kind of
// run, so the caller need not know which run will look at them.
ImportRunSettings ImportPageModel::runSettings() const
{
    ImportRunSettings s;
    s.options = importOptions();
    s.btOnlyFaster = m_options.btOnlyFaster;
    s.btGroupByDate = m_options.btGroupByDate;
    s.btUseSeeds = m_options.btUseSeeds;
    s.btRelays = m_options.btRelays;
    return s;
}

// The first row carries no id and is there even when the database has no meets. Choosing it leaves
// `targetMeetID` empty, which `importOptions` passes on as no fixed target.
std::vector<std::pair<QString, std::optional<QUuid>>> ImportPageModel::targetMeetChoices() const
{
    std::vector<std::pair<QString, std::optional<QUuid>>> choices;
    choices.emplace_back(localized(QStringLiteral("Meet named in the file (create if needed)")), std::nullopt);
    for (const Meet* meet : meetPointersNewestFirst(m_store.db().meets))
        choices.emplace_back(meet->name, meet->id);
    return choices;
}

// Returns before the file is chosen when the panel answers later. Without a presenter there is
// nothing to show the panel on and nothing happens; a cancelled panel gives an empty list and
// starts no run.
void ImportPageModel::pick(const ImportCard& card)
{
    StorePresenter* presenter = m_store.presenter();
    if (!presenter)
        return;
    // The page may be closed while the panel is open, so the callback holds a guarded pointer that
    // turns null with the model. It also holds its own copy of the card instead of the caller's
    // reference.
    QPointer<ImportPageModel> self(this);
    // The database's import folder, when one is set, is where the panel
    // starts; else the folder the last file of this kind came from.
    presenter->presentOpenPanelIn(m_store.db().preferences.importDirectory, card.extensions, false,
                                  [self, card](const QStringList& paths) {
        if (self && !paths.isEmpty())
            self->runCard(card, paths.first());
    });
}

void ImportPageModel::runCard(const ImportCard& card, const QString& path)
{
    run(card.run, path, card.laterKind);
}

// Takes the path waiting in the store and routes it by its extension alone. While a backup run is
// going the path stays in the store, so this has to be called again once that run has ended.
void ImportPageModel::handlePendingImport()
{
    const QString path = m_store.pendingImportPath();
    if (path.isEmpty())
        return;
    // A backup import replaces the database value when it ends; a file
    // handed over meanwhile is routed afterwards.
    if (m_backupRun != 0)
        return;
    // Cleared before anything else: the change it announces finds nothing.
    m_store.setPendingImportPath(QString());
    const QString extension = lowerFileExtension(path);
    const std::optional<ImportFileKind> kind = importFileKind(extension);
    // The pending path is already cleared at this point, so an unknown extension is reported once
    // and not again at the next call.
    if (!kind) {
        const Error refusal = cannotImportFileError(QFileInfo(path).fileName());
        m_store.showError(refusal.title(), refusal.detail());
        return;
    }
    const QString later = laterImportKindName(*kind, extension);
    // No kind leads to `bestTimes` or `meetEvents` here. The switch has no default branch, so a
    // compiler can warn when a new kind is added without a route.
    switch (*kind) {
    case ImportFileKind::meetFile:
        return run(ImportCardRun::meetFile, path);
    case ImportFileKind::eventsFile:
        return run(ImportCardRun::eventsFile, path);
    case ImportFileKind::standards:
        return run(ImportCardRun::standards, path);
    case ImportFileKind::records:
        return run(ImportCardRun::records, path);
    case ImportFileKind::roster:
        return run(ImportCardRun::roster, path);
    case ImportFileKind::zephaneMeet:
        return run(ImportCardRun::zephane, path, later);
    case ImportFileKind::harnelBackup:
        return run(ImportCardRun::harnel, path, later);
    case ImportFileKind::lenexOrDSV:
        return run(ImportCardRun::lenexOrDSV, path, later);
    case ImportFileKind::teamManager:
        return run(ImportCardRun::teamManager, path, later);
    }
}

// A call during a backup run is dropped without a message. That is why `handlePendingImport` tests
// the same flag before it clears the pending path: otherwise the file would be lost.
void ImportPageModel::run(ImportCardRun run, const QString& path, const QString& /*laterKind*/)
{
    // One backup import at a time: its result replaces the database value.
    if (m_backupRun != 0)
        return;
    switch (run) {
    // This kind is previewed first and imports nothing yet. The import belongs to the options
    // sheet that `showTeamManagerPreview` creates.
    case ImportCardRun::teamManager:
        return previewTeamManagerFile(path);
    case ImportCardRun::harnel:
    case ImportCardRun::meetFile:
    case ImportCardRun::bestTimes:
    case ImportCardRun::eventsFile:
    case ImportCardRun::meetEvents:
    case ImportCardRun::roster:
    case ImportCardRun::standards:
    case ImportCardRun::records:
    case ImportCardRun::lenexOrDSV:
    case ImportCardRun::zephane:
        return startReading(run, path);
    }
}

void ImportPageModel::openZephaneMeet(const QString& path)
{
    startReading(ImportCardRun::zephane, path);
}

// Identifies the open database by path and id together. A copy of a database file has the same id
// under another path, and another database put at the same path has another id; either one changes
// the key. `applyInBackground` compares the key from the start of the run with the current one
// before it stores a result.
ImportPageModel::DatabaseKey ImportPageModel::databaseKey() const
{
    return DatabaseKey{m_store.currentPath(), m_store.db().databaseID};
}

// Consumes the waiting document, so a second call, such as from a double click, finds none and
// does nothing.
void ImportPageModel::importZephaneChoice(ZephaneImportPart part)
{
    if (!m_zkxPending)
        return;
    // The import runs on a worker: it holds the document itself.
    const auto pending = std::make_shared<const ZephanePending>(std::move(*m_zkxPending));
    // Moving the value out leaves the optional itself filled, so it has to be reset. This comes
    // before the signal, so that a listener already sees that no choice is waiting.
    m_zkxPending.reset();
    Q_EMIT zkxPendingChanged();
    // Read here and not inside `apply`, which runs on a worker and must not touch the model.
    const ImportOptions options = importOptions();
    // `runPrepared` calls this function before it returns, so capturing by reference is fine. The
    // inner `apply` outlives this call and therefore captures by value.
    runPrepared([&] {
        PreparedImport prepared;
        prepared.actionName = QStringLiteral("Import ") + pending->fileName;
        // May run more than once: up to three times on a worker when the database is edited
        // meanwhile, then once more inside the edit. The document is shared as const, so each
        // attempt starts from the same content.
        prepared.apply = [pending, part, options](TeamDatabase& db) {
            return importZephaneMeet(pending->meet, pending->fileName, part, db, options);
        };
        return prepared;
    });
}

void ImportPageModel::cancelZephaneChoice()
{
    if (!m_zkxPending)
        return;
    m_zkxPending.reset();
    Q_EMIT zkxPendingChanged();
}

// The sentence is localized with its %1 still in place and the file name is put in afterwards, so
// the lookup uses a fixed text whatever the file is called.
void ImportPageModel::showOutOfMemory(const QString& path)
{
    m_store.showError(QStringLiteral("Couldn't import the file"),
                      localized(QStringLiteral("There is not enough memory to import %1. Nothing was changed."))
                          .arg(QFileInfo(path).fileName()));
}

// Only shows the report. The events sheet has already written the log entry and posted the toast,
// so going through `finishImport` would record the import twice.
void ImportPageModel::meetEventsImportFinished(const ImportReport& report)
{
    m_report = report;
    // Set directly and not through `updateBusy`, which stays silent when the flag does not change.
    // The new report has to be announced either way, and this way one signal covers both.
    m_busy = !m_readingRuns.empty() || m_previewRun != 0;
    Q_EMIT changed();
}

// The request is reset before the signal, so a listener that calls this again returns at once
// instead of looping.
void ImportPageModel::clearEventsRequest()
{
    if (!m_eventsRequest)
        return;
    m_eventsRequest.reset();
    Q_EMIT eventsRequestChanged();
}

// Reads the file on a pool thread and comes back through `showTeamManagerPreview`. The newest
// preview wins: if run 4 is still reading when run 5 starts, `m_previewRun` is 5 and the result of
// run 4 is dropped.
void ImportPageModel::previewTeamManagerFile(const QString& path)
{
    const quint64 id = ++m_lastRunID;
    m_previewRun = id;
    updateBusy();
    // A sheet left from an earlier preview is deleted only when idle. A busy one still has work
    // going on and must stay alive.
    if (m_tmSheet && !m_tmSheet->busy())
        delete m_tmSheet.data();
    // A new directory for each preview; a run still reading the last one keeps
    // its open file.
    m_tmExtractDir = std::make_unique<QTemporaryDir>();
    // An empty string stands for a directory that could not be created. The worker gets the path
    // as a copy, because the member may be replaced by the next preview while it runs.
    const QString extractDir = m_tmExtractDir->isValid() ? m_tmExtractDir->path() : QString();
    QPointer<ImportPageModel> self(this);
    QThreadPool::globalInstance()->start([self, id, path, extractDir] {
        // Nothing may leave a pool thread: an exception there ends the
        // program. A file the reader cannot hold in memory, or that makes it
        // fail otherwise, shows as one that cannot be opened.
        std::optional<MdbPreview> preview;
        try {
            // Only a zip needs the directory. With an empty `extractDir`, "Team.ZIP" is skipped
            // and ends as a file that cannot be opened, while "team.mdb" is still read.
            if (!(extractDir.isEmpty() && QFileInfo(path).suffix().toLower() == u"zip"))
                preview = readTeamManagerPreview(path, extractDir);
        } catch (const std::exception&) {
            preview.reset();
        }
        // Posted to the application object because the model may be gone by now. The guarded
        // pointer is tested and used only in the posted call, on the application's thread, where
        // the model cannot be deleted between the test and the use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, path, preview = std::move(preview)]() mutable {
                // Dropped when the page went away or the preview was
                // cancelled (or replaced) meanwhile.
                if (self && self->m_previewRun == id)
                    self->showTeamManagerPreview(path, std::move(preview));
            },
            Qt::QueuedConnection);
    });
}

// Ends the preview before looking at the result, so the busy state clears on failure and for a
// foreign database too, not only when the sheet opens.
void ImportPageModel::showTeamManagerPreview(const QString& chosenPath, std::optional<MdbPreview> preview)
{
    m_previewRun = 0;
    updateBusy();
    if (!preview) {
        m_store.showError(QStringLiteral("Couldn't open the database"), teamManagerOpenFailureDetail(chosenPath));
        return;
    }
    // An Access database of another program opens as well as a TEAM MANAGER
    // one; without a single table of TEAM MANAGER's there is nothing to import
    // from it, and offering to would end in a report of nothing.
    if (!preview->guess || preview->guess->tables.isEmpty()) {
        m_store.showError(QStringLiteral("Not a TEAM MANAGER database"), teamManagerForeignDatabaseDetail(chosenPath));
        return;
    }
    QPointer<ImportPageModel> self(this);
    // The model is the sheet's parent and so deletes it at the latest with itself. The sheet
    // reports back once its run ends: a stopped run only shows its report and an error, while a
    // completed one is also written to the import log.
    m_tmSheet = new MdbOptionsSheetModel(m_store, std::move(*preview), importOptions().onlyTeamCode,
                                         [self](const ImportReport& report, bool stopped) {
                                             if (!self)
                                                 return;
                                             if (stopped)
                                                 self->importStopped(report);
                                             else
                                                 self->finishImport(report);
                                         },
                                         this);
    // Sent last, so that a listener finds the new sheet in `m_tmSheet`.
    Q_EMIT tmSheetRequested();
}

// Derives the flag instead of counting starts and ends. With runs 7 and 8 reading, the end of 7
// leaves the set filled, so the page stays busy and no signal is sent; the end of 8 clears it.
// Call it after each change to the set or to `m_previewRun`.
void ImportPageModel::updateBusy()
{
    const bool busy = !m_readingRuns.empty() || m_previewRun != 0;
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

// Reads the file on the calling thread, before any sheet opens. An empty result means the error
// has already been shown, so callers only have to stop.
std::optional<MeetEventsImportRequest> makeMeetEventsRequest(const QString& path,
                                                             const std::optional<QUuid>& targetMeetID,
                                                             StoreFace& store)
{
    try {
        MeetEventsFile file = readMeetEventsFile(path);
        // The parsed file travels inside a `QVariant`, which works because its type is declared to
        // the meta-type system in the sheet model's header. The sheet can then use it without
        // reading the path again.
        return MeetEventsImportRequest{path, targetMeetID, QVariant::fromValue(std::move(file))};
    } catch (const Error& refusal) {
        store.showError(refusal.title(), refusal.detail());
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        store.showError(QStringLiteral("Couldn't read the file"),
                        localized(QStringLiteral("There is not enough memory to read %1. Nothing was changed."))
                            .arg(QFileInfo(path).fileName()));
        return std::nullopt;
    }
}

// Uses the first path and ignores further ones. `then` is called at most once, before this
// returns, and not at all after a cancelled panel or a file that could not be read.
void handlePickedMeetEventsFiles(const QStringList& paths, const std::optional<QUuid>& targetMeetID,
                                 StoreFace& store, const std::function<void(MeetEventsImportRequest)>& then)
{
    if (paths.isEmpty())
        return;
    if (std::optional<MeetEventsImportRequest> request = makeMeetEventsRequest(paths.first(), targetMeetID, store))
        then(std::move(*request));
}

} // namespace qvl
