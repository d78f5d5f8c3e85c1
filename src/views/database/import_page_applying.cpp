// Applying a prepared import for the import page: over a copy of the
// database on a worker thread, then into the store, and the report after.

#include "views/database/import_page_model.h"

#include "io/import/lenex_import_run.h"

#include "io/import/meet_events_file.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/async/background.h"
#include "store/store_face.h"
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

namespace import_page_applying {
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
} // namespace import_page_applying

Task<void> ImportPageModel::applyInBackground(std::shared_ptr<const PreparedImport> prepared, quint64 runID,
                                              DatabaseKey key)
{
    using import_page_applying::BuiltImport;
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
            out->unchanged = StoreFace::sameDocument(out->database, *before);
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
        const StoreFace::EditOutcome outcome
            = result->unchanged ? StoreFace::EditOutcome::unchanged
                                : m_store.commitBuiltEdit(prepared->actionName, std::move(result->database),
                                                          std::move(result->index));
        end();
        // Refused: another database is being put in place, and the store
        // said so; there is nothing to finish.
        if (outcome == StoreFace::EditOutcome::refused)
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
                  != StoreFace::EditOutcome::refused;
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

} // namespace qvl
