// Reading a picked file on a worker thread, and importing a backup file,
// for the import page.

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

namespace import_page_reading {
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
} // namespace import_page_reading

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
                                   .exceptions = {import_page_reading::otherDatabaseOpened}});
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
        = m_backupImporter ? m_backupImporter : BackupImporter(import_page_reading::importBackupWithDefaults);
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
                .kind = QStringLiteral("Harnel backup"), .fileName = fileName, .exceptions = {import_page_reading::otherDatabaseOpened}});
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
                                           .exceptions = {import_page_reading::otherDatabaseOpened}});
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

} // namespace qvl
