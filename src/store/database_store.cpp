#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/text_fields.h"
#include "platform/async/serve_events_until_done.h"
#include "platform/async/task.h"
#include "store/files/backup_file_io.h"
#include "store/document/document_coding.h"
#include "store/files/file_utils.h"
#include "store/repairs/load_time_checks.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

namespace qvl {

DatabaseStore::DatabaseStore(QObject* parent)
    : StoreFace(newDatabase(), parent), m_roles(std::make_unique<Roles>(*this, m_revision))
{
}

DatabaseStore::~DatabaseStore()
{
    // Writes already queued finish; their completions find the store gone.
    m_roles->file.releaseReadAhead();
    writesQueue().waitUntilIdle();
}

// ----- edits -------------------------------------------------------------------------

bool DatabaseStore::mutate(const QString& actionName, const Change& change, const QString& typingRun)
{
    if (refuseEditWhileReplacing())
        return false;
    // A keystroke that goes on with the run of typing the newest step holds
    // is made in the database itself: that step keeps the database as it was
    // before the run began, and no one needs the state between two keys of
    // it. A copy would make the edit's first write copy every record it
    // shares with that state (a standard set's thousands of rows) again on
    // every key. What still shares a list with the database (the index, a
    // write in the background) keeps its own, since a shared list is copied
    // before it is written.
    if (m_roles->history.continuesRun(actionName, typingRun)) {
        const std::optional<QUuid> beforeLogID = Backups::firstImportLogID(m_db);
        // Whatever the change made before it failed is kept as an edit, so
        // that what the database holds and its revision never part.
        const auto commit = [&] {
            m_db.updatedAt = nowWholeSeconds();
            ++m_revision;
            Q_EMIT databaseChanged();
            setDirty(true);
            scheduleAutosave();
            if (!m_isApplyingSyncChange)
                Q_EMIT localChange();
            m_roles->backups.scheduleImportSnapshotIfImported(beforeLogID);
        };
        try {
            change(m_db);
        } catch (...) {
            commit();
            throw;
        }
        commit();
        return true;
    }
    TeamDatabase working = m_db;
    change(working);
    commitEdit(actionName, std::move(working), typingRun);
    return true;
}

DatabaseStore::EditOutcome DatabaseStore::mutateIfChanged(const QString& actionName, const Change& change)
{
    if (refuseEditWhileReplacing())
        return EditOutcome::refused;
    TeamDatabase working = m_db;
    change(working);
    if (sameDocument(working, m_db))
        return EditOutcome::unchanged;
    commitEdit(actionName, std::move(working));
    return EditOutcome::applied;
}

DatabaseStore::EditOutcome DatabaseStore::commitBuiltEdit(const QString& actionName, TeamDatabase changed,
                                                          std::unique_ptr<DatabaseIndex> index)
{
    if (refuseEditWhileReplacing())
        return EditOutcome::refused;
    commitEdit(actionName, std::move(changed), {}, std::move(index));
    return EditOutcome::applied;
}

const AthleteReferenceKeys* DatabaseStore::athleteReferenceKeys()
{
    if (!m_indexCache)
        return nullptr;
    index();
    return &m_indexCache->athleteReferenceKeys(m_db);
}

std::unique_ptr<DatabaseIndex> DatabaseStore::currentIndexCopy() const
{
    if (!m_indexCache || m_indexRevision != m_revision)
        return nullptr;
    return std::make_unique<DatabaseIndex>(*m_indexCache);
}

void DatabaseStore::commitEdit(const QString& actionName, TeamDatabase working, const QString& typingRun,
                               std::unique_ptr<DatabaseIndex> builtIndex)
{
    working.updatedAt = nowWholeSeconds();
    const std::optional<QUuid> beforeLogID = Backups::firstImportLogID(m_db);

    // A keystroke that goes on with the run of typing the newest step holds
    // changes the database only: that step still holds the database as it
    // was before the run began.
    const bool continuesRun = m_roles->history.continuesRun(actionName, typingRun);
    discardSteps(m_roles->history.record(actionName, m_db, typingRun));

    m_db = std::move(working);
    ++m_revision;
    if (builtIndex) {
        // In place before anyone is told of the change; the tables the old
        // index no longer shares with it go on the writes queue.
        std::shared_ptr<DatabaseIndex> oldIndex(std::exchange(m_indexCache, std::move(builtIndex)));
        m_indexRevision = m_revision;
        if (oldIndex)
            writesQueue().async([oldIndex]() mutable { oldIndex.reset(); });
    }
    Q_EMIT databaseChanged();
    if (!continuesRun)
        Q_EMIT undoStacksChanged();
    setDirty(true);
    scheduleAutosave();
    if (!m_isApplyingSyncChange)
        Q_EMIT localChange();
    m_roles->backups.scheduleImportSnapshotIfImported(beforeLogID);
}

bool DatabaseStore::mutateWithoutUndo(const Change& change)
{
    if (refuseEditWhileReplacing())
        return false;
    const std::optional<QUuid> beforeLogID = Backups::firstImportLogID(m_db);
    TeamDatabase working = m_db;
    change(working);
    working.updatedAt = nowWholeSeconds();
    m_roles->history.carry(m_db, working);
    m_db = std::move(working);
    ++m_revision;
    Q_EMIT databaseChanged();
    setDirty(true);
    scheduleAutosave();
    if (!m_isApplyingSyncChange)
        Q_EMIT localChange();
    m_roles->backups.scheduleImportSnapshotIfImported(beforeLogID);
    return true;
}

void DatabaseStore::undo()
{
    stepThroughHistory(false);
}

void DatabaseStore::redo()
{
    stepThroughHistory(true);
}

// Undo and redo are the same exchange: the newest snapshot of one stack
// replaces the database, and the database goes onto the other stack under
// the same name (without trimming).
void DatabaseStore::stepThroughHistory(bool forward)
{
    if (refuseEditWhileReplacing())
        return;
    // The typing not yet stored becomes the newest step before the step is
    // taken, so that the step undone is the one the Undo item names.
    StorePresenter* presenter = m_presenter;
    if (presenter)
        presenter->beginHistoryStep();
    const auto done = qScopeGuard([presenter] {
        if (presenter)
            presenter->endHistoryStep();
    });
    std::optional<UndoEntry> entry = m_roles->history.step(forward, m_db);
    if (!entry) {
        if (m_presenter)
            m_presenter->beep();
        return;
    }
    // The database ID is the open database's identity, not part of an edit:
    // it may have been given after the snapshot was taken (sync binds to
    // it), and stepping back must not make the database a stranger.
    const std::optional<QUuid> databaseID = m_db.databaseID;
    m_db = std::move(entry->database);
    m_db.databaseID = databaseID;
    m_db.updatedAt = nowWholeSeconds();
    ++m_revision;
    Q_EMIT databaseChanged();
    Q_EMIT undoStacksChanged();
    setDirty(true);
    scheduleAutosave();
    if (!m_isApplyingSyncChange)
        Q_EMIT localChange();
}

std::optional<QString> DatabaseStore::undoActionName() const
{
    return m_roles->history.undoActionName();
}

std::optional<QString> DatabaseStore::redoActionName() const
{
    return m_roles->history.redoActionName();
}

int DatabaseStore::undoDepth() const
{
    return EditHistory::depthFor(m_db);
}

const QList<UndoEntry>& DatabaseStore::undoStack() const
{
    return m_roles->history.undoStack();
}

const QList<UndoEntry>& DatabaseStore::redoStack() const
{
    return m_roles->history.redoStack();
}

void DatabaseStore::endTypingRun()
{
    m_roles->history.endTypingRun();
}

void DatabaseStore::scheduleAutosave()
{
    m_roles->autosave.editMade();
    m_roles->unsaved.editMade();
}

void DatabaseStore::setScheduler(TaskScheduler* scheduler)
{
    m_roles->autosave.setScheduler(scheduler);
}

bool DatabaseStore::isAutosaveHeld() const
{
    return m_roles->autosave.isHeld();
}

// ----- state changes ----------------------------------------------------------------------

void DatabaseStore::setDatabase(TeamDatabase database)
{
    m_roles->history.endTypingRun();
    m_roles->backups.databaseReplaced();
    m_db = std::move(database);
    ++m_revision;
    Q_EMIT databaseChanged();
}

void DatabaseStore::setCurrentPath(const QString& path)
{
    if (m_currentPath == path)
        return;
    m_currentPath = path;
    Q_EMIT currentPathChanged();
}

void DatabaseStore::setDirty(bool dirty)
{
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    if (!dirty)
        m_roles->autosave.handedToWrite();
    Q_EMIT dirtyChanged(dirty);
}

void DatabaseStore::setUndoStacks(QList<UndoEntry> undo, QList<UndoEntry> redo)
{
    m_roles->history.replace(std::move(undo), std::move(redo));
    Q_EMIT undoStacksChanged();
}

// ----- messages ------------------------------------------------------------------------------

void DatabaseStore::postMessage(const QString& title, const QString& detail, bool isError)
{
    StoreMessage message;
    message.title = localized(title);
    message.detail = localized(detail);
    message.isError = isError;
    m_lastMessage = message;
    Q_EMIT lastMessageChanged();
}

void DatabaseStore::postNotice(const QString& title, const QString& detail)
{
    StoreMessage message;
    message.title = localized(title);
    message.detail = localized(detail);
    message.isNotice = true;
    m_lastMessage = message;
    Q_EMIT lastMessageChanged();
}

void DatabaseStore::showError(const QString& title, const QString& detail)
{
    postMessage(title, detail, true);
    // Timers keep running under a modal alert: an autosave or backup that
    // fails meanwhile publishes its message but does not stack a second
    // alert over the first.
    if (!m_presenter || m_alertShowing)
        return;
    m_alertShowing = true;
    m_presenter->showWarning(m_lastMessage->title, m_lastMessage->detail);
    m_alertShowing = false;
}

// ----- commands -----------------------------------------------------------------------------------

const DatabaseIndex& DatabaseStore::index()
{
    if (!m_indexCache) {
        m_indexCache = std::make_unique<DatabaseIndex>(m_db);
        m_indexRevision = m_revision;
    } else if (m_indexRevision != m_revision) {
        // Updated in place for what the edits since wrote; a table is
        // rebuilt only when its list changed in many records. An update cut
        // short (out of memory) leaves no half-updated index behind.
        try {
            m_indexCache->update(m_db);
        } catch (...) {
            m_indexCache.reset();
            throw;
        }
        m_indexRevision = m_revision;
    }
    return *m_indexCache;
}

bool DatabaseStore::applySyncChange(const Change& change)
{
    if (isBeingReplaced())
        return false;
    TeamDatabase working = m_db;
    change(working);
    return applySyncDatabase(std::move(working));
}

bool DatabaseStore::applySyncDatabase(TeamDatabase changed)
{
    // The change would be lost with the database being put in its place;
    // sync applies it again later. Nothing is posted: the user made no edit.
    if (isBeingReplaced())
        return false;
    struct ApplyingFlag {
        bool& flag;
        explicit ApplyingFlag(bool& f) : flag(f) { flag = true; }
        ~ApplyingFlag() { flag = false; }
    } applying(m_isApplyingSyncChange);
    changed.updatedAt = nowWholeSeconds();
    setDatabase(std::move(changed));
    setUndoStacks({}, {});
    setDirty(true);
    bool saved = true;
    if (!m_currentPath.isEmpty())
        saved = save(m_currentPath, true);
    return saved;
}

bool DatabaseStore::isBeingReplaced() const
{
    return std::any_of(m_documentWork.cbegin(), m_documentWork.cend(), [](const auto& work) {
        return work.first == DocumentWork::opening || work.first == DocumentWork::restoring;
    });
}

QUuid DatabaseStore::ensureDatabaseID()
{
    if (!m_db.databaseID) {
        m_db.databaseID = QUuid::createUuid();
        carryClassAdvanceCheck(std::nullopt, *m_db.databaseID);
    }
    return *m_db.databaseID;
}

} // namespace qvl
