#include "views/database/import_page_model.h"

#include "io/import/lenex_import_run.h"

#include "io/import/meet_events_file.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/async/background.h"
#include "store/database_store.h"
#include "store/import_recording.h"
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

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromLatin1(item));
    return out;
}

} // namespace

namespace import_page_model {
namespace {

const QString otherDatabaseOpened = QStringLiteral(
    "Another database was opened while the import ran, so nothing was imported. Import the file again.");

ImportReport importBackupWithDefaults(const HRNBackup& backup, const QString& fileName, TeamDatabase& db,
                                      const ImportOptions& options, const SyncIDMap& syncIDs,
                                      const HRNImportProgress& progress)
{
    return importHRNBackup(backup, fileName, db, options, syncIDs, {}, progress);
}

} // namespace
} // namespace import_page_model

ImportPageModel::ImportPageModel(DatabaseStore& store, QObject* parent) : QObject(parent), m_store(store) {}

ImportPageModel::~ImportPageModel() = default;

const std::vector<ImportCard>& ImportPageModel::cards()
{
    using R = ImportCardRun;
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
    o.onlyTeamCode = trimmedAsciiSpacesAndTabs(m_options.onlyTeamCode);
    o.targetMeetID = m_options.targetMeetID;
    o.markImportedAsExhibition = false;
    o.skipDuplicates = m_options.skipDuplicates;
    o.birthYearOnly = false;
    return o;
}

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

std::vector<std::pair<QString, std::optional<QUuid>>> ImportPageModel::targetMeetChoices() const
{
    std::vector<std::pair<QString, std::optional<QUuid>>> choices;
    choices.emplace_back(localized(QStringLiteral("Meet named in the file (create if needed)")), std::nullopt);
    for (const Meet* meet : meetPointersNewestFirst(m_store.db().meets))
        choices.emplace_back(meet->name, meet->id);
    return choices;
}

void ImportPageModel::pick(const ImportCard& card)
{
    StorePresenter* presenter = m_store.presenter();
    if (!presenter)
        return;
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
    if (!kind) {
        const Error refusal = cannotImportFileError(QFileInfo(path).fileName());
        m_store.showError(refusal.title(), refusal.detail());
        return;
    }
    const QString later = laterImportKindName(*kind, extension);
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

void ImportPageModel::run(ImportCardRun run, const QString& path, const QString& /*laterKind*/)
{
    // One backup import at a time: its result replaces the database value.
    if (m_backupRun != 0)
        return;
    switch (run) {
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

ImportPageModel::DatabaseKey ImportPageModel::databaseKey() const
{
    return DatabaseKey{m_store.currentPath(), m_store.db().databaseID};
}

void ImportPageModel::startReading(ImportCardRun run, const QString& path)
{
    ImportJob job;
    job.run = run;
    job.path = path;
    job.settings = runSettings();
    job.targetMeetID = m_options.targetMeetID;
    job.database = m_store.db();
    const quint64 id = ++m_lastRunID;
    m_readingRuns.insert(id);
    updateBusy();
    spawn(this, readAndFinish(std::move(job), id, databaseKey()), *m_scheduler);
}

Task<void> ImportPageModel::readAndFinish(ImportJob job, quint64 runID, DatabaseKey key)
{
    const QString fileName = QFileInfo(job.path).fileName();
    std::optional<ImportReading> reading;
    std::optional<Error> refusal;
    bool outOfMemory = false;
    // A named std::function: g++ 12 mishandles lambdas and temporaries with
    // destructors inside a co_await expression.
    std::function<ImportReading()> work = [reader = m_reader, job = std::make_shared<const ImportJob>(std::move(job))] {
        return reader(*job);
    };
    try {
        reading = co_await runInBackground(std::move(work));
    } catch (const Error& e) {
        refusal = e;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception&) {
        // A reader fault other than a refusal: the file is not taken, and
        // the user is told so rather than left with a page that stays busy.
        refusal = Error(QStringLiteral("Couldn't import the file"),
                        localized(QStringLiteral("%1 couldn't be read. Nothing was changed.")).arg(fileName));
    }
    // Cancelled while it was read: nothing of it is kept or shown.
    if (m_readingRuns.count(runID) == 0)
        co_return;
    if (!refusal && !outOfMemory && reading && reading->backup) {
        // The run stays busy through its import.
        startBackupImport(std::move(reading->backup), fileName, runID, key);
        co_return;
    }
    if (!refusal && !outOfMemory && reading && reading->prepared && databaseKey() == key) {
        // The run stays busy through its import.
        spawn(this,
              applyInBackground(std::make_shared<const PreparedImport>(std::move(*reading->prepared)), runID, key),
              *m_scheduler);
        co_return;
    }
    m_readingRuns.erase(runID);
    updateBusy();
    if (refusal) {
        m_store.showError(refusal->title(), refusal->detail());
        co_return;
    }
    if (outOfMemory || !reading) {
        showOutOfMemory(fileName);
        co_return;
    }
    if (reading->prepared) {
        // Here only when another database was opened meanwhile: a file read
        // for this one went to its import above.
        m_store.showError(QStringLiteral("Couldn't import the file"),
                          localized(QStringLiteral("Another database was opened while %1 was read, so nothing "
                                                   "was imported. Import the file again."))
                              .arg(fileName));
    } else if (reading->eventsRequest) {
        // The sheet makes its own import: no edit here.
        m_eventsRequest = std::move(reading->eventsRequest);
        Q_EMIT eventsRequestChanged();
    } else if (reading->zkxPending) {
        m_zkxPending = std::move(reading->zkxPending);
        Q_EMIT zkxPendingChanged();
    }
}

void ImportPageModel::startBackupImport(std::shared_ptr<const HRNBackup> backup, const QString& fileName,
                                        quint64 runID, DatabaseKey key)
{
    const auto stop = [&] {
        m_readingRuns.erase(runID);
        updateBusy();
    };
    if (databaseKey() != key) {
        stop();
        importStopped(ImportReport{.kind = QStringLiteral("Harnel backup"),
                                   .fileName = fileName,
                                   .exceptions = {import_page_model::otherDatabaseOpened}});
        return;
    }
    if (!backup->damage.isEmpty()) {
        QStringList lines = backup->damage.mid(0, 10);
        if (backup->damage.size() > 10)
            lines.append(QStringLiteral("\u2026"));
        const QString detail = lines.join(QLatin1Char('\n'))
                               + localized(QStringLiteral("\n\nWhat can be read is added; nothing in this database is "
                                                          "replaced or removed by a damaged backup."));
        StorePresenter* presenter = m_store.presenter();
        // Cancel is the default and the cancel button: Return, Escape and
        // closing the alert import nothing.
        const int choice
            = presenter ? presenter->askWithRoles(
                  localized(QStringLiteral("This backup is damaged")), detail,
                  {AlertButton{localized(QStringLiteral("Import What Can Be Read"))},
                   AlertButton{localized(QStringLiteral("Cancel")), AlertButtonRole::cancel, true}})
                        : 1;
        if (choice != 0 || m_readingRuns.count(runID) == 0) {
            stop();
            return;
        }
    }
    m_backupRun = runID;
    setProgressLine(localized(QStringLiteral("Importing %1: %2")).arg(fileName, localized(QStringLiteral("Reading the backup"))));
    spawn(this, importBackup(std::move(backup), fileName, runID, key), *m_scheduler);
}

Task<void> ImportPageModel::importBackup(std::shared_ptr<const HRNBackup> backup, QString fileName, quint64 runID,
                                         DatabaseKey key)
{
    const ImportOptions options = importOptions();
    const SyncIDMap syncIDs = m_backupSyncIDs
                                  ? *m_backupSyncIDs
                                  : loadImportIDMap(m_store.db().databaseID, SyncStateFiles()).map.value_or(SyncIDMap{});
    const BackupImporter importer
        = m_backupImporter ? m_backupImporter : BackupImporter(import_page_model::importBackupWithDefaults);
    const QString actionName = QStringLiteral("Import ") + fileName;
    // Reported to this thread at most ten times a second.
    QPointer<ImportPageModel> self(this);
    const auto timer = std::make_shared<QElapsedTimer>();
    const HRNImportProgress progress = [self, runID, fileName, timer](const QString& stage, qint64 done,
                                                                       qint64 total) {
        if (timer->isValid() && timer->elapsed() < 100)
            return;
        timer->start();
        const QString line = localized(QStringLiteral("Importing %1: %2 (%3 of %4)"))
                                 .arg(fileName, stage, QString::number(done), QString::number(total));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, runID, line] {
                if (self && self->m_backupRun == runID)
                    self->setProgressLine(line);
            },
            Qt::QueuedConnection);
    };
    const auto end = [this, runID] {
        m_readingRuns.erase(runID);
        m_backupRun = 0;
        setProgressLine(QString());
        updateBusy();
    };

    // The database edited while the worker ran: the import runs again over
    // what it holds now, so that edit is kept; after the third such collision
    // it runs inside the edit on this thread.
    std::optional<ImportReport> report;
    for (int attempt = 0; attempt < 3 && !report; ++attempt) {
        const quint64 startRevision = m_store.revision();
        const QDateTime startUpdatedAt = m_store.db().updatedAt;
        auto copy = std::make_shared<TeamDatabase>(m_store.db());
        std::optional<ImportReport> result;
        std::optional<QString> failure;
        std::function<ImportReport()> work = [importer, backup, fileName, copy, options, syncIDs, progress] {
            return importer(*backup, fileName, *copy, options, syncIDs, progress);
        };
        try {
            result = co_await runInBackground(std::move(work));
        } catch (const Error& error) {
            failure = error.detail();
        } catch (const std::bad_alloc&) {
            failure = localized(QStringLiteral("There is not enough memory."));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Cancelled meanwhile: nothing of it is applied or shown.
        if (m_backupRun != runID || m_readingRuns.count(runID) == 0)
            co_return;
        if (databaseKey() != key) {
            end();
            importStopped(ImportReport{
                .kind = QStringLiteral("Harnel backup"), .fileName = fileName, .exceptions = {import_page_model::otherDatabaseOpened}});
            handlePendingImport();
            co_return;
        }
        if (failure) {
            end();
            m_store.showError(localized(QStringLiteral("Couldn't import the backup")),
                              localized(QStringLiteral("%1 couldn't be imported: %2 Nothing was changed."))
                                  .arg(fileName, *failure));
            handlePendingImport();
            co_return;
        }
        if (m_store.revision() == startRevision && m_store.db().updatedAt == startUpdatedAt) {
            if (!m_store.mutate(actionName, [&](TeamDatabase& db) { db = std::move(*copy); })) {
                end();
                importStopped(ImportReport{.kind = QStringLiteral("Harnel backup"),
                                           .fileName = fileName,
                                           .exceptions = {import_page_model::otherDatabaseOpened}});
                handlePendingImport();
                co_return;
            }
            report = std::move(result);
        }
    }
    end();
    if (!report) {
        try {
            const bool applied = m_store.mutate(actionName, [&](TeamDatabase& db) {
                report = importer(*backup, fileName, db, options, syncIDs, {});
            });
            if (!applied)
                report.reset();
        } catch (const Error& error) {
            m_store.showError(localized(QStringLiteral("Couldn't import the backup")),
                              localized(QStringLiteral("%1 couldn't be imported: %2 Nothing was changed."))
                                  .arg(fileName, error.detail()));
            report.reset();
        } catch (const std::bad_alloc&) {
            showOutOfMemory(fileName);
            report.reset();
        }
    }
    if (report)
        finishImport(*report);
    handlePendingImport();
}

void ImportPageModel::setProgressLine(const QString& line)
{
    if (m_progressLine == line)
        return;
    m_progressLine = line;
    Q_EMIT changed();
}

void ImportPageModel::cancelReading()
{
    m_readingRuns.clear();
    m_backupRun = 0;
    setProgressLine(QString());
    m_previewRun = 0;
    updateBusy();
}

ImportReading readImportJob(const ImportJob& job)
{
    const QString fileName = QFileInfo(job.path).fileName();
    const auto eventsRequest = [&] {
        return MeetEventsImportRequest{job.path, job.targetMeetID,
                                       QVariant::fromValue(readMeetEventsFile(job.path))};
    };
    ImportReading reading;
    switch (job.run) {
    case ImportCardRun::meetFile:
        reading.prepared = prepareMeetFileImport(job.path, job.settings);
        break;
    case ImportCardRun::bestTimes:
        reading.prepared = prepareBestTimesImport(job.path, job.settings);
        break;
    case ImportCardRun::eventsFile:
        reading.prepared = prepareEventsFileImport(job.path, job.settings);
        break;
    case ImportCardRun::roster:
        reading.prepared = prepareRosterImport(job.path, job.settings);
        break;
    case ImportCardRun::standards:
        reading.prepared = prepareStandardsImport(job.path);
        break;
    case ImportCardRun::records:
        reading.prepared = prepareRecordsImport(job.path);
        break;
    case ImportCardRun::meetEvents:
        reading.eventsRequest = eventsRequest();
        break;
    case ImportCardRun::lenexOrDSV: {
        const std::optional<QByteArray> bytes = readWholeImportFile(job.path);
        if (bytes)
            refuseArchiveSharingBytes(*bytes, fileName);
        // A meet program goes to the meet events sheet, which makes its own
        // import.
        if (bytes && lenexFileGoesToMeetEvents(*bytes))
            reading.eventsRequest = eventsRequest();
        else
            reading.prepared = prepareLenexImport(fileName, bytes, job.settings, job.database);
        break;
    }
    case ImportCardRun::zephane:
        reading.zkxPending = ZephanePending{readZephaneMeetFile(job.path), fileName};
        break;
    case ImportCardRun::harnel: {
        std::optional<HRNBackup> backup = HRNBackup::read(job.path);
        if (!backup)
            throw Error(QStringLiteral("Couldn't read the backup"),
                        localized(QStringLiteral("%1 didn't decode as a Harnel backup.")).arg(fileName));
        reading.backup = std::make_shared<const HRNBackup>(std::move(*backup));
        break;
    }
    case ImportCardRun::teamManager:
        // Never read here: the page previews it itself.
        throw Error(QStringLiteral("Couldn't import the file"), fileName);
    }
    return reading;
}

void ImportPageModel::importZephaneChoice(ZephaneImportPart part)
{
    if (!m_zkxPending)
        return;
    // The import runs on a worker: it holds the document itself.
    const auto pending = std::make_shared<const ZephanePending>(std::move(*m_zkxPending));
    m_zkxPending.reset();
    Q_EMIT zkxPendingChanged();
    const ImportOptions options = importOptions();
    runPrepared([&] {
        PreparedImport prepared;
        prepared.actionName = QStringLiteral("Import ") + pending->fileName;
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

void ImportPageModel::showOutOfMemory(const QString& path)
{
    m_store.showError(QStringLiteral("Couldn't import the file"),
                      localized(QStringLiteral("There is not enough memory to import %1. Nothing was changed."))
                          .arg(QFileInfo(path).fileName()));
}

void ImportPageModel::runPrepared(const std::function<PreparedImport()>& prepare)
{
    PreparedImport prepared;
    try {
        prepared = prepare();
    } catch (const Error& refusal) {
        m_store.showError(refusal.title(), refusal.detail());
        return;
    } catch (const std::bad_alloc&) {
        m_store.showError(QStringLiteral("Couldn't import the file"),
                          localized(QStringLiteral("There is not enough memory to import this file. Nothing was "
                                                   "changed.")));
        return;
    }
    startApplying(std::move(prepared));
}

void ImportPageModel::startApplying(PreparedImport prepared)
{
    const quint64 id = ++m_lastRunID;
    m_readingRuns.insert(id);
    updateBusy();
    spawn(this, applyInBackground(std::make_shared<const PreparedImport>(std::move(prepared)), id, databaseKey()),
          *m_scheduler);
}

namespace import_page_model {
namespace {

// What a worker made of a prepared import over a copy of the database.
struct BuiltImport {
    TeamDatabase database;
    ImportReport report;
    bool unchanged = false;
    bool decimalCommaSwitched = false;
    // The index of `database`; none when it is unchanged.
    std::unique_ptr<DatabaseIndex> index;
};

} // namespace
} // namespace import_page_model

Task<void> ImportPageModel::applyInBackground(std::shared_ptr<const PreparedImport> prepared, quint64 runID,
                                              DatabaseKey key)
{
    using import_page_model::BuiltImport;
    const auto end = [this, runID] {
        m_readingRuns.erase(runID);
        updateBusy();
    };
    // The import runs on a worker over a copy of the database, which it
    // also compares with the database and indexes there: on this thread
    // only the finished result is put in place. The database edited while
    // the worker ran: the import runs again over what it holds now, so that
    // edit is kept; after the third such collision it runs inside the edit
    // on this thread.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const quint64 startRevision = m_store.revision();
        const QDateTime startUpdatedAt = m_store.db().updatedAt;
        auto before = std::make_shared<const TeamDatabase>(m_store.db());
        std::shared_ptr<const DatabaseIndex> previousIndex(m_store.currentIndexCopy());
        std::optional<Error> refusal;
        bool outOfMemory = false;
        // A named std::function: see readAndFinish.
        std::function<std::shared_ptr<BuiltImport>()> work = [prepared, before, previousIndex] {
            auto out = std::make_shared<BuiltImport>();
            out->database = *before;
            const DecimalCommaSwitch commaSwitch;
            out->report = prepared->apply(out->database);
            out->decimalCommaSwitched = commaSwitch.happened();
            out->unchanged = DatabaseStore::sameDocument(out->database, *before);
            if (!out->unchanged)
                out->index = previousIndex ? std::make_unique<DatabaseIndex>(out->database, *previousIndex)
                                           : std::make_unique<DatabaseIndex>(out->database);
            return out;
        };
        std::shared_ptr<BuiltImport> result;
        try {
            result = co_await runInBackground(std::move(work));
        } catch (const Error& e) {
            refusal = e;
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::exception&) {
            refusal = Error(QStringLiteral("Couldn't import the file"),
                            localized(QStringLiteral("The import failed. Nothing was changed.")));
        }
        // Cancelled meanwhile: nothing of it is applied or shown.
        if (m_readingRuns.count(runID) == 0)
            co_return;
        if (databaseKey() != key) {
            end();
            m_store.showError(QStringLiteral("Couldn't import the file"),
                              localized(QStringLiteral("Another database was opened while the file was imported, so "
                                                       "nothing was imported. Import the file again.")));
            co_return;
        }
        if (refusal) {
            end();
            m_store.showError(refusal->title(), refusal->detail());
            co_return;
        }
        if (outOfMemory || !result) {
            end();
            m_store.showError(QStringLiteral("Couldn't import the file"),
                              localized(QStringLiteral("There is not enough memory to import this file. Nothing was "
                                                       "changed.")));
            co_return;
        }
        if (m_store.revision() != startRevision || m_store.db().updatedAt != startUpdatedAt)
            continue;
        // A file whose every swim is already stored leaves no undo step.
        const DatabaseStore::EditOutcome outcome
            = result->unchanged ? DatabaseStore::EditOutcome::unchanged
                                : m_store.commitBuiltEdit(prepared->actionName, std::move(result->database),
                                                          std::move(result->index));
        end();
        // Refused: another database is being put in place, and the store
        // said so; there is nothing to finish.
        if (outcome == DatabaseStore::EditOutcome::refused)
            co_return;
        m_tellDecimalComma = result->decimalCommaSwitched;
        finishImport(result->report);
        co_return;
    }
    end();
    applyPrepared(*prepared);
}

void ImportPageModel::applyPrepared(const PreparedImport& prepared)
{
    // Applying a file may run out of memory or refuse it part way; the edit
    // works on a copy, so the database is left as it was and the reason is
    // shown.
    std::optional<ImportReport> report;
    bool applied = false;
    const DecimalCommaSwitch commaSwitch;
    try {
        // A file whose every swim is already stored leaves no undo step.
        applied = m_store.mutateIfChanged(prepared.actionName, [&](TeamDatabase& db) { report = prepared.apply(db); })
                  != DatabaseStore::EditOutcome::refused;
    } catch (const Error& refusal) {
        m_store.showError(refusal.title(), refusal.detail());
        return;
    } catch (const std::bad_alloc&) {
        m_store.showError(QStringLiteral("Couldn't import the file"),
                          localized(QStringLiteral("There is not enough memory to import this file. Nothing was "
                                                   "changed.")));
        return;
    }
    // Not applied: the store refused the edit (another database is being
    // put in place) and said so; there is nothing to finish.
    if (applied && report) {
        m_tellDecimalComma = commaSwitch.happened();
        finishImport(*report);
    }
}

void ImportPageModel::finishImport(const ImportReport& report)
{
    m_report = report;
    // Refused only while another database is being put in place, when the
    // import's own edit was refused too: the store's message stays up.
    // The first DSV file under "Automatic" switches every time shown to
    // decimal commas: the coach is told so, with the import, once.
    const bool tellDecimalComma = std::exchange(m_tellDecimalComma, false);
    if (recordImport(m_store, importLogEntry(report)))
        m_store.postMessage(QStringLiteral("Import complete"),
                            tellDecimalComma ? DecimalCommaSwitch::withNotice(localized(report.summaryText()))
                                             : report.summaryText());
    m_busy = !m_readingRuns.empty() || m_previewRun != 0;
    Q_EMIT changed();
}

void ImportPageModel::importStopped(const ImportReport& report)
{
    m_report = report;
    m_busy = !m_readingRuns.empty() || m_previewRun != 0;
    Q_EMIT changed();
    m_store.showError(QStringLiteral("Import stopped"), report.exceptions.isEmpty()
                                                            ? QStringLiteral("Nothing was imported.")
                                                            : report.exceptions.join(QLatin1Char('\n')));
}

void ImportPageModel::meetEventsImportFinished(const ImportReport& report)
{
    m_report = report;
    m_busy = !m_readingRuns.empty() || m_previewRun != 0;
    Q_EMIT changed();
}

void ImportPageModel::clearEventsRequest()
{
    if (!m_eventsRequest)
        return;
    m_eventsRequest.reset();
    Q_EMIT eventsRequestChanged();
}

void ImportPageModel::previewTeamManagerFile(const QString& path)
{
    const quint64 id = ++m_lastRunID;
    m_previewRun = id;
    updateBusy();
    if (m_tmSheet && !m_tmSheet->busy())
        delete m_tmSheet.data();
    // A new directory for each preview; a run still reading the last one keeps
    // its open file.
    m_tmExtractDir = std::make_unique<QTemporaryDir>();
    const QString extractDir = m_tmExtractDir->isValid() ? m_tmExtractDir->path() : QString();
    QPointer<ImportPageModel> self(this);
    QThreadPool::globalInstance()->start([self, id, path, extractDir] {
        // Nothing may leave a pool thread: an exception there ends the
        // program. A file the reader cannot hold in memory, or that makes it
        // fail otherwise, shows as one that cannot be opened.
        std::optional<MdbPreview> preview;
        try {
            if (!(extractDir.isEmpty() && QFileInfo(path).suffix().toLower() == u"zip"))
                preview = readTeamManagerPreview(path, extractDir);
        } catch (const std::exception&) {
            preview.reset();
        }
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
    Q_EMIT tmSheetRequested();
}

void ImportPageModel::updateBusy()
{
    const bool busy = !m_readingRuns.empty() || m_previewRun != 0;
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

std::optional<MeetEventsImportRequest> makeMeetEventsRequest(const QString& path,
                                                             const std::optional<QUuid>& targetMeetID,
                                                             DatabaseStore& store)
{
    try {
        MeetEventsFile file = readMeetEventsFile(path);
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

void handlePickedMeetEventsFiles(const QStringList& paths, const std::optional<QUuid>& targetMeetID,
                                 DatabaseStore& store, const std::function<void(MeetEventsImportRequest)>& then)
{
    if (paths.isEmpty())
        return;
    if (std::optional<MeetEventsImportRequest> request = makeMeetEventsRequest(paths.first(), targetMeetID, store))
        then(std::move(*request));
}

} // namespace qvl
