#include "store/database_store.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "platform/async/serve_events_until_done.h"
#include "platform/async/task.h"
#include "store/backup_file_io.h"
#include "store/document_coding.h"
#include "store/file_utils.h"
#include "store/load_time_checks.h"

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

namespace {

std::optional<QUuid> firstImportLogID(const TeamDatabase& db)
{
    if (db.importLog.isEmpty())
        return std::nullopt;
    return db.importLog.first().id;
}

QString describe(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

// A code the user added or changed, as opposed to the starter codes every
// new database holds.
bool userCodesPresent(const TeamDatabase& db)
{
    const TeamDatabase starter = DatabaseStore::newDatabase();
    for (const Code& code : db.codes) {
        const bool isStarter = std::any_of(starter.codes.cbegin(), starter.codes.cend(), [&](const Code& s) {
            return s.type == code.type && s.code == code.code && s.description == code.description;
        });
        if (!isStarter)
            return true;
    }
    return false;
}

// What a write of the open file found in its place instead of the bytes it
// last read or wrote there.
struct DiskChangeFound {
    FileState state;
};

// The state of the file against what this store knows of it; as known when
// it knows nothing (a new file).
FileState diskState(const std::optional<FileStamp>& known)
{
    return known ? fileStateSince(*known, maxDatabaseFileBytes) : FileState::asKnown;
}

// Writes the document over its file. Where the store knows the file, the
// check that it is still that file and the replace are one step: another
// program's save in the time the document took to encode and write would
// otherwise be replaced without a word, or both would be told "saved".
void writeDocument(const QString& path, const QByteArray& bytes, const std::optional<FileStamp>& known)
{
    if (!known) {
        writeFileAtomically(path, bytes, FileAccess::keepExisting);
        return;
    }
    if (const FileState state = replaceFileIfAsKnown(path, bytes, FileAccess::keepExisting, *known);
        state != FileState::asKnown)
        throw DiskChangeFound{state};
}

// A failure's words without the figures that change from one try to the
// next (bytes written, sizes), so that the same failure is one cause.
QString causeOf(const QString& error)
{
    QString cause;
    for (const QChar c : error) {
        if (!c.isDigit())
            cause += c;
    }
    return cause;
}

} // namespace

namespace database_store {
namespace {

// Whether an edit left the document as it was, record by record. The record
// lists a copy of the database shares with it compare by their shared
// chunks, so an import that touched a few lists costs those lists, not an
// encoding of every record. Counts of what a read dropped are no part of the
// document.
bool sameDocument(const TeamDatabase& a, const TeamDatabase& b)
{
    return a.schemaVersion == b.schemaVersion && a.name == b.name && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt && a.preferences == b.preferences && a.codes == b.codes
        && a.favoriteFilters == b.favoriteFilters && a.customAgeGroups == b.customAgeGroups && a.teams == b.teams
        && a.coaches == b.coaches && a.athletes == b.athletes && a.meets == b.meets && a.entries == b.entries
        && a.results == b.results && a.standards == b.standards && a.recordSets == b.recordSets
        && a.journal == b.journal && a.attendance == b.attendance && a.workouts == b.workouts
        && a.importLog == b.importLog && a.facilities == b.facilities && a.relayBestTimes == b.relayBestTimes
        && a.attendanceSessions == b.attendanceSessions && a.attendanceCodes == b.attendanceCodes
        && a.practiceEntries == b.practiceEntries && a.practiceGroups == b.practiceGroups
        && a.facilitySetup == b.facilitySetup && a.seasonPlans == b.seasonPlans && a.setTemplates == b.setTemplates
        && a.pastSwims == b.pastSwims && a.databaseID == b.databaseID;
}

} // namespace
} // namespace database_store

QList<QUuid> StoreMergePlan::duplicates() const
{
    QList<QUuid> out;
    for (const QUuid& id : memberIDs) {
        if (id != survivorID)
            out.append(id);
    }
    return out;
}

DatabaseStore::DatabaseStore(QObject* parent)
    : QObject(parent), m_db(newDatabase())
{
    m_lastAutoBackupRevision = m_revision;
    m_lastAutoBackupAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

    m_importSnapshotTimer.setSingleShot(true);
    connect(&m_importSnapshotTimer, &QTimer::timeout, this, [this] { runAutoBackup(true); });
    connect(&m_safetyTimer, &QTimer::timeout, this, [this] { runAutoBackup(false); });
}

DatabaseStore::~DatabaseStore()
{
    // Writes already queued finish; their completions find the store gone.
    releaseOnWritesQueue(std::move(m_readAhead));
    writesQueue().waitUntilIdle();
}

TeamDatabase DatabaseStore::newDatabase()
{
    TeamDatabase db;
    struct Starter {
        CodeType type;
        const char* code;
        const char* description;
    };
    static const Starter starters[] = {
        {CodeType::schoolYear, "FR", "Freshman"},   {CodeType::schoolYear, "SO", "Sophomore"},
        {CodeType::schoolYear, "JR", "Junior"},     {CodeType::schoolYear, "SR", "Senior"},
        {CodeType::meetType, "HS", "High School"},  {CodeType::meetType, "USS", "USA Swimming"},
        {CodeType::meetType, "COL", "College"},     {CodeType::meetType, "SL", "Summer League"},
        {CodeType::meetDivision, "V", "Varsity"},   {CodeType::meetDivision, "JV", "Junior Varsity"},
    };
    for (const Starter& s : starters) {
        Code code;
        code.type = s.type;
        code.code = QString::fromLatin1(s.code);
        code.description = QString::fromLatin1(s.description);
        db.codes.append(code);
    }
    return db;
}

void DatabaseStore::setPendingImportPath(const QString& path)
{
    if (m_pendingImportPath == path)
        return;
    m_pendingImportPath = path;
    Q_EMIT pendingImportPathChanged();
}

// ----- whole-document work -------------------------------------------------------------

DocumentWork DatabaseStore::documentWork() const
{
    return m_documentWork.isEmpty() ? DocumentWork::none : m_documentWork.last().first;
}

QString DatabaseStore::documentWorkSubject() const
{
    return m_documentWork.isEmpty() ? QString() : m_documentWork.last().second;
}

QString DatabaseStore::documentWorkDescription() const
{
    QString pattern;
    switch (documentWork()) {
    case DocumentWork::none:
        return QString();
    case DocumentWork::opening:
        pattern = QStringLiteral("Opening \u201c%1\u201d\u2026");
        break;
    case DocumentWork::saving:
        pattern = QStringLiteral("Saving \u201c%1\u201d\u2026");
        break;
    case DocumentWork::backingUp:
        pattern = QStringLiteral("Backing Up \u201c%1\u201d\u2026");
        break;
    case DocumentWork::restoring:
        pattern = QStringLiteral("Restoring \u201c%1\u201d\u2026");
        break;
    case DocumentWork::reading:
        pattern = QStringLiteral("Reading \u201c%1\u201d\u2026");
        break;
    }
    return localized(pattern).arg(documentWorkSubject());
}

void DatabaseStore::runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->thread() != QThread::currentThread()) {
        writesQueue().sync(work);
        return;
    }

    // The loop below serves the main thread's events while the work runs;
    // a coroutine step due meanwhile waits for it to end, so one step never
    // runs inside another.
    const ResumeHold hold;
    m_documentWork.append({kind, subject});
    if (m_documentWork.size() == 1)
        Q_EMIT documentWorkChanged();

    // The work reports its own failures; anything else it throws is thrown
    // again on the main thread, as if the work had run there. User input
    // waits (it is delivered after the work, in its order): nothing the
    // user does can change or replace the database half-way.
    const std::exception_ptr thrown = serveEventsUntilDone(
        [](std::function<void()> job) { writesQueue().async(std::move(job)); }, std::move(work));

    m_documentWork.removeLast();
    if (m_documentWork.isEmpty()) {
        Q_EMIT documentWorkChanged();
        runCommandsDeferredByDocumentWork();
    }
    if (thrown)
        std::rethrow_exception(thrown);
}

void DatabaseStore::runCommandsDeferredByDocumentWork()
{
    if (!m_afterDocumentWork.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            // Each command may start work of its own, which the next then
            // waits for in turn.
            while (!m_afterDocumentWork.isEmpty() && !isDocumentWorkInFlight())
                m_afterDocumentWork.takeFirst()();
        });
    }
}

bool DatabaseStore::deferUntilDocumentWorkDone(std::function<void()> command)
{
    if (!isDocumentWorkInFlight())
        return false;
    m_afterDocumentWork.append(std::move(command));
    return true;
}

bool DatabaseStore::refuseEditWhileReplacing()
{
    if (!isBeingReplaced())
        return false;
    postMessage(QStringLiteral("Change not made"),
                QStringLiteral("Another database is being opened. Make the change again once it is open."), true);
    return true;
}

void DatabaseStore::discardInBackground(TeamDatabase database, QList<UndoEntry> undo, QList<UndoEntry> redo)
{
    writesQueue().async([database = std::move(database), undo = std::move(undo), redo = std::move(redo)]() mutable {
        database = TeamDatabase();
        undo.clear();
        redo.clear();
    });
}

// A dropped undo or redo step releases whatever only it still held (the
// records and chunks its edit replaced), which at tens of thousands of
// records takes milliseconds. The steps are released on the writes queue,
// and only once the edit's own turn of the event loop is over, so that the
// freeing neither holds up the edit nor competes with it (and with the index
// update and page refresh that follow it) for the allocator and memory.
void DatabaseStore::discardSteps(QList<UndoEntry> steps)
{
    if (steps.isEmpty())
        return;
    const bool scheduled = !m_stepsToDiscard.isEmpty();
    m_stepsToDiscard.append(std::move(steps));
    if (!scheduled) {
        QTimer::singleShot(0, this, [this] {
            discardInBackground(TeamDatabase(), std::exchange(m_stepsToDiscard, {}), {});
        });
    }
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
    if (!typingRun.isEmpty() && typingRun == m_typingRun && !m_undoStack.isEmpty() && m_redoStack.isEmpty()
        && m_undoStack.last().actionName == actionName) {
        const std::optional<QUuid> beforeLogID = firstImportLogID(m_db);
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
            applyImportSnapshotRule(beforeLogID);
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
    if (database_store::sameDocument(working, m_db))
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

bool DatabaseStore::sameDocument(const TeamDatabase& a, const TeamDatabase& b)
{
    return database_store::sameDocument(a, b);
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
    const std::optional<QUuid> beforeLogID = firstImportLogID(m_db);

    // A keystroke that goes on with the run of typing the newest step holds
    // changes the database only: that step still holds the database as it
    // was before the run began.
    const bool continuesRun = !typingRun.isEmpty() && typingRun == m_typingRun && !m_undoStack.isEmpty()
        && m_redoStack.isEmpty() && m_undoStack.last().actionName == actionName;
    if (!continuesRun) {
        TeamDatabase before = m_db;
        m_undoStack.append(UndoEntry{actionName, std::move(before)});
        // The depth is taken from the database as it was before the edit.
        const int depth = undoDepth();
        QList<UndoEntry> dropped;
        if (m_undoStack.size() > depth) {
            const qsizetype excess = m_undoStack.size() - depth;
            dropped = m_undoStack.first(excess);
            m_undoStack.remove(0, excess);
        }
        discardSteps(std::move(dropped));
        discardSteps(std::exchange(m_redoStack, {}));
    }
    m_typingRun = typingRun;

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
    applyImportSnapshotRule(beforeLogID);
}

bool DatabaseStore::mutateWithoutUndo(const Change& change)
{
    if (refuseEditWhileReplacing())
        return false;
    const std::optional<QUuid> beforeLogID = firstImportLogID(m_db);
    TeamDatabase working = m_db;
    change(working);
    working.updatedAt = nowWholeSeconds();
    carryIntoHistory(m_db, working);
    m_db = std::move(working);
    ++m_revision;
    Q_EMIT databaseChanged();
    setDirty(true);
    scheduleAutosave();
    if (!m_isApplyingSyncChange)
        Q_EMIT localChange();
    applyImportSnapshotRule(beforeLogID);
    return true;
}

void DatabaseStore::carryIntoHistory(const TeamDatabase& before, const TeamDatabase& after)
{
    // Every step of the history was taken from a database without this
    // change; stepping to one of them would silently throw it away. What a
    // change without undo is for (the name, the settings, the import log) is
    // made in every step as it is now; the steps' records are never touched.
    const bool name = before.name != after.name;
    const bool log = before.importLog != after.importLog;
    bool wholePreferences = false;
    QJsonObject setPreferences;
    QStringList clearedPreferences;
    if (!(before.preferences == after.preferences)) {
        // Only the settings that changed: a step's own setting (an undoable
        // "Set Default NCAA Division") stays the step's.
        try {
            const QJsonObject was = before.preferences.toJson().toObject();
            const QJsonObject is = after.preferences.toJson().toObject();
            for (auto it = is.constBegin(); it != is.constEnd(); ++it) {
                if (was.value(it.key()) != it.value())
                    setPreferences.insert(it.key(), it.value());
            }
            for (auto it = was.constBegin(); it != was.constEnd(); ++it) {
                if (!is.contains(it.key()))
                    clearedPreferences.append(it.key());
            }
            wholePreferences = !(Preferences::fromJson(is) == after.preferences);
        } catch (const Error&) {
            wholePreferences = true;
        }
    }
    if (!name && !log && !wholePreferences && setPreferences.isEmpty() && clearedPreferences.isEmpty())
        return;
    const auto carry = [&](TeamDatabase& step) {
        if (name)
            step.name = after.name;
        if (log)
            step.importLog = after.importLog;
        if (wholePreferences) {
            step.preferences = after.preferences;
        } else if (!setPreferences.isEmpty() || !clearedPreferences.isEmpty()) {
            try {
                QJsonObject settings = step.preferences.toJson().toObject();
                for (auto it = setPreferences.constBegin(); it != setPreferences.constEnd(); ++it)
                    settings.insert(it.key(), it.value());
                for (const QString& key : std::as_const(clearedPreferences))
                    settings.remove(key);
                step.preferences = Preferences::fromJson(settings);
            } catch (const Error&) {
                step.preferences = after.preferences;
            }
        }
    };
    for (UndoEntry& entry : m_undoStack)
        carry(entry.database);
    for (UndoEntry& entry : m_redoStack)
        carry(entry.database);
}

void DatabaseStore::applyImportSnapshotRule(const std::optional<QUuid>& before)
{
    if (before != firstImportLogID(m_db))
        scheduleImportSnapshot();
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
    QList<UndoEntry>& from = forward ? m_redoStack : m_undoStack;
    QList<UndoEntry>& to = forward ? m_undoStack : m_redoStack;
    if (from.isEmpty()) {
        if (m_presenter)
            m_presenter->beep();
        return;
    }
    UndoEntry entry = from.takeLast();
    to.append(UndoEntry{entry.actionName, m_db});
    m_typingRun.clear();
    // The database ID is the open database's identity, not part of an edit:
    // it may have been given after the snapshot was taken (sync binds to
    // it), and stepping back must not make the database a stranger.
    const std::optional<QUuid> databaseID = m_db.databaseID;
    m_db = std::move(entry.database);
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
    if (m_undoStack.isEmpty())
        return std::nullopt;
    return m_undoStack.last().actionName;
}

std::optional<QString> DatabaseStore::redoActionName() const
{
    if (m_redoStack.isEmpty())
        return std::nullopt;
    return m_redoStack.last().actionName;
}

int DatabaseStore::undoDepth() const
{
    return m_db.entries.size() + m_db.results.size() > 40000 ? 20 : 60;
}

void DatabaseStore::scheduleAutosave()
{
    // Each edit restarts the quiet wait, so that a run of typing is written
    // once; but a coach keying results steadily never pauses that long, and
    // the edits would reach the file only at the first pause. The wait is
    // therefore cut so that it never ends later than the longest wait after
    // the first edit not yet written.
    const TaskScheduler& clock = m_scheduler ? *m_scheduler : TaskScheduler::mainThread();
    const std::chrono::milliseconds now = clock.elapsed();
    if (!m_firstUnsavedEditAt)
        m_firstUnsavedEditAt = now;
    // Never shorter than the quiet wait itself: a quiet wait set longer
    // keeps its length.
    const std::chrono::milliseconds longest(std::max(m_timings.autosaveLongestWaitMs, m_timings.autosaveMs));
    const std::chrono::milliseconds left = longest - (now - *m_firstUnsavedEditAt);
    m_autosaveTimer.start(std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(m_timings.autosaveMs)));
}

void DatabaseStore::scheduleImportSnapshot()
{
    m_importSnapshotTimer.start(m_timings.importSnapshotMs);
}

// ----- state changes ----------------------------------------------------------------------

void DatabaseStore::setDatabase(TeamDatabase database)
{
    m_typingRun.clear();
    m_backupIDUnsaved = false;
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
        m_firstUnsavedEditAt.reset();
    Q_EMIT dirtyChanged(dirty);
}

void DatabaseStore::setUndoStacks(QList<UndoEntry> undo, QList<UndoEntry> redo)
{
    m_typingRun.clear();
    m_undoStack = std::move(undo);
    m_redoStack = std::move(redo);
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

// ----- status --------------------------------------------------------------------------------

QString DatabaseStore::displayTitle() const
{
    if (!m_currentPath.isEmpty())
        return QFileInfo(m_currentPath).completeBaseName();
    if (!m_db.name.isEmpty())
        return m_db.name;
    return QStringLiteral("Untitled Database");
}

bool DatabaseStore::isBackupOverdue() const
{
    const qint64 days = m_db.preferences.backupReminderDays;
    if (days < 1)
        return false;
    // A database never backed up counts from when it was made: one made
    // minutes ago is not overdue, however much it holds.
    if (!m_db.preferences.lastBackup && m_db.athletes.isEmpty())
        return false;
    const QDateTime since = m_db.preferences.lastBackup.value_or(m_db.createdAt);
    if (!since.isValid())
        return true;
    const qint64 elapsedMs = since.msecsTo(QDateTime::currentDateTimeUtc());
    // Compare in milliseconds so that "exactly 7 days" is not yet overdue.
    return elapsedMs > days * 86400 * 1000;
}

QString DatabaseStore::backupReminderText() const
{
    const std::optional<QDateTime>& last = m_db.preferences.lastBackup;
    const QDateTime since = last.value_or(m_db.createdAt);
    const qint64 days = since.isValid() ? std::max<qint64>(0, since.secsTo(QDateTime::currentDateTimeUtc()) / 86400) : 0;
    const QString ago = pluralizedCount(days, QStringLiteral("day")) + QStringLiteral(" ago");
    const QString tail = QStringLiteral(" \u2014 File \u25b8 Back Up Now takes a second.");
    if (!last)
        return (since.isValid() ? QStringLiteral("This database hasn't been backed up since it was made, ") + ago
                                : QStringLiteral("This database hasn't been backed up yet"))
            + tail;
    return QStringLiteral("The last backup was ") + ago + tail;
}

QString DatabaseStore::summaryLine() const
{
    const QString dot = QStringLiteral(" \u00b7 ");
    return pluralizedCount(m_db.teams.size(), QStringLiteral("team")) + dot
        + pluralizedCount(m_db.athletes.size(), QStringLiteral("athlete")) + dot
        + pluralizedCount(m_db.meets.size(), QStringLiteral("meet")) + dot
        + pluralizedCount(m_db.results.size(), QStringLiteral("result"));
}

bool DatabaseStore::hasContent() const
{
    const TeamDatabase& d = m_db;
    // Every list a user fills counts, so that such work gets a recovery copy
    // and automatic backups; the starter codes alone do not.
    return !d.teams.isEmpty() || !d.athletes.isEmpty() || !d.meets.isEmpty() || !d.results.isEmpty()
        || !d.entries.isEmpty() || !d.standards.isEmpty() || !d.recordSets.isEmpty() || !d.coaches.isEmpty()
        || !d.practiceEntries.isEmpty() || !d.seasonPlans.isEmpty() || !d.workouts.isEmpty()
        || !d.journal.isEmpty() || !d.attendanceSessions.isEmpty() || !d.pastSwims.isEmpty()
        || !d.facilities.isEmpty() || !d.setTemplates.isEmpty() || !d.practiceGroups.isEmpty()
        || !d.customAgeGroups.isEmpty() || !d.favoriteFilters.isEmpty() || !d.relayBestTimes.isEmpty()
        || userCodesPresent(d);
}

const QSet<QString>& DatabaseStore::importFileExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("zkx"),  QStringLiteral("bak"),  QStringLiteral("zivuravero"), QStringLiteral("hy3"),
        QStringLiteral("cl2"),  QStringLiteral("sd3"),  QStringLiteral("ev3"),        QStringLiteral("hyv"),
        QStringLiteral("std"),  QStringLiteral("st2"),  QStringLiteral("rec"),        QStringLiteral("lxf"),
        QStringLiteral("lef"),  QStringLiteral("mdb"),  QStringLiteral("tm8bak"),     QStringLiteral("zip"),
        QStringLiteral("csv"),  QStringLiteral("dsv8"), QStringLiteral("dsv7"),       QStringLiteral("dsv6"),
        QStringLiteral("dsv"),  QStringLiteral("dsv8z"),
    };
    return extensions;
}

// ----- writing ------------------------------------------------------------------------------------

QByteArray DatabaseStore::encodeDatabase(const TeamDatabase& database)
{
    if (std::optional<QByteArray> bytes = encodeDocumentInParallel(database))
        return std::move(*bytes);
    return encodeDocumentSequentially(database);
}

TeamDatabase DatabaseStore::decodeDatabase(const QByteArray& bytes)
{
    if (std::optional<TeamDatabase> db = decodeDocumentInParallel(bytes))
        return std::move(*db);
    return decodeDocumentSequentially(bytes);
}

void DatabaseStore::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    qvl::writeFileAtomically(path, bytes, FileAccess::keepExisting);
}

SerialQueue& DatabaseStore::writesQueue()
{
    static SerialQueue queue(QStringLiteral("app.quorvel.writes"));
    return queue;
}

QString DatabaseStore::unsavedWorkFolder()
{
    const QString folder = applicationDataFolder() + QStringLiteral("/Unsaved Work");
    makePrivateFolder(folder);
    return folder;
}

void DatabaseStore::setAutosaveHeld(bool held)
{
    if (m_autosaveHeld == held)
        return;
    m_autosaveHeld = held;
    if (!held && std::exchange(m_autosaveCameDue, false))
        autosave();
}

void DatabaseStore::autosave()
{
    if (!m_isDirty)
        return;
    if (m_autosaveHeld) {
        m_autosaveCameDue = true;
        return;
    }
    if (!m_currentPath.isEmpty()) {
        // A file whose unreadable records could not be copied aside is
        // written over only when the user saves it; so is one that someone
        // else changed, until the user says what to do.
        if (m_currentPath == m_autosaveHeldPath || m_diskConflict || isReadOnly()) {
            // The edits cannot go to the file until the user says where:
            // meanwhile they are kept in Unsaved Work, each autosave bringing
            // the copy up to date.
            if (isNotSaved())
                keepUnsavedEditsInBackground();
            return;
        }
        writeInBackground(m_currentPath, false);
        return;
    }
    if (!hasContent()) {
        discardRecoveryFile();
        return;
    }
    if (m_recoveryPath.isEmpty()) {
        m_recoveryPath = unsavedWorkFolder() + QStringLiteral("/Unsaved-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
    }
    writeInBackground(m_recoveryPath, true);
}

void DatabaseStore::writeInBackground(const QString& path, bool isRecovery)
{
    if (m_backgroundWriteInFlight) {
        m_backgroundWritePending = true;
        return;
    }
    m_backgroundWriteInFlight = true;
    // Every edit made so far goes into this write; the longest wait starts
    // again with the next one.
    m_firstUnsavedEditAt.reset();
    const TeamDatabase snapshot = m_db;
    const quint64 revision = m_revision;
    QPointer<DatabaseStore> self(this);
    writesQueue().async([self, snapshot, path, isRecovery, revision, stamps = m_diskStamp] {
        std::optional<QString> error;
        FileState found = FileState::asKnown;
        try {
            const std::optional<FileStamp> known = isRecovery ? std::nullopt : stamps->get(path);
            // Checked before the encoding, which may take a while, and again
            // just before the rename.
            found = diskState(known);
            if (found == FileState::asKnown) {
                const QByteArray bytes = encodeDatabase(snapshot);
                if (isRecovery) {
                    writeIntoStoreFolder(path, bytes);
                } else {
                    writeDocument(path, bytes, known);
                    stamps->setWritten(stampOfFile(path, bytes));
                }
            }
        } catch (const DiskChangeFound& change) {
            found = change.state;
        } catch (const Error& e) {
            error = describe(e);
        } catch (const std::bad_alloc&) {
            error = localized(QStringLiteral("There is not enough memory to save the file."));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, error, isRecovery, path, revision, found] {
                if (!self)
                    return;
                self->backgroundWriteFinished(error, isRecovery, path, revision, found);
            },
            Qt::QueuedConnection);
    });
}

void DatabaseStore::backgroundWriteFinished(const std::optional<QString>& error, bool isRecovery,
                                            const QString& path, quint64 revision, FileState found)
{
    m_backgroundWriteInFlight = false;
    if (found != FileState::asKnown) {
        m_backgroundWritePending = false;
        if (path == m_currentPath) {
            if (found == FileState::gone)
                (void)resolveFileGone(path, true);
            else
                (void)resolveDiskConflict(path, true);
        }
        return;
    }
    if (error) {
        if (isRecovery) {
            if (!m_recoveryProblemShown) {
                m_recoveryProblemShown = true;
                postMessage(QStringLiteral("Couldn't keep a copy of the unsaved database"),
                            localized(QStringLiteral("Save it to a file (File \u25b8 Save) to be safe.")) + QLatin1Char(' ')
                                + *error,
                            true);
            }
        } else if (path == m_currentPath) {
            saveFailed(*error, false);
        }
    } else if (isRecovery) {
        m_recoveryProblemShown = false;
    } else if (!m_currentPath.isEmpty() && m_currentPath == path) {
        saveSucceeded(path);
        if (revision == m_revision)
            setDirty(false);
    }
    if (m_backgroundWritePending) {
        m_backgroundWritePending = false;
        autosave();
    }
}

void DatabaseStore::saveFailed(const QString& error, bool alertAlways)
{
    const QString cause = causeOf(error);
    const bool newCause = m_saveFailureCause != cause;
    enterNotSaved(cause, error);
    // The edits stay in memory, with a copy in Unsaved Work, and the store
    // keeps trying: a disk that gets room again, a stick put back, a folder
    // made writable is written to without waiting for another edit.
    m_saveRetryTimer.start(m_timings.saveRetryMs);
    if (alertAlways || newCause) {
        showError(QStringLiteral("Could not save"),
                  error + QLatin1Char(' ')
                      + localized(QStringLiteral("Your changes are kept, and Quorvel tries again by itself.")));
    } else {
        postMessage(QStringLiteral("Not saved"), error, true);
    }
}

void DatabaseStore::enterNotSaved(const QString& cause, const QString& text)
{
    const bool wasSaved = !m_saveFailureCause;
    m_saveFailureCause = cause;
    m_saveFailureText = text;
    // At once, not only at the end of the session: a crash or a power cut
    // before then would take the edits with it.
    keepUnsavedEditsInBackground();
    if (wasSaved)
        Q_EMIT saveStateChanged();
}

void DatabaseStore::leaveNotSaved()
{
    m_saveRetryTimer.stop();
    if (!m_unsavedEditsCopy.isEmpty()) {
        // The edits are in a file now; the copy would only be offered back.
        const QString copy = std::exchange(m_unsavedEditsCopy, QString());
        noteUnsavedEditsOrigin(copy, {});
        writesQueue().async([copy] { QFile::remove(copy); });
    }
    if (std::exchange(m_saveFailureCause, std::nullopt)) {
        m_saveFailureText.clear();
        Q_EMIT saveStateChanged();
    }
}

QString DatabaseStore::unsavedEditsCopyTarget()
{
    if (m_unsavedEditsCopy.isEmpty()) {
        m_unsavedEditsCopy = unsavedWorkFolder() + QStringLiteral("/Unsaved-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
        noteUnsavedEditsOrigin(m_unsavedEditsCopy, m_currentPath);
    }
    return m_unsavedEditsCopy;
}

void DatabaseStore::keepUnsavedEditsInBackground()
{
    if (m_currentPath.isEmpty() || !m_isDirty || m_unsavedEditsCopyRevision == m_revision)
        return;
    m_unsavedEditsCopyRevision = m_revision;
    const QString target = unsavedEditsCopyTarget();
    QPointer<DatabaseStore> self(this);
    writesQueue().async([self, target, snapshot = m_db] {
        std::optional<QString> error;
        try {
            writeIntoStoreFolder(target, encodeDatabase(snapshot));
        } catch (const Error& e) {
            error = describe(e);
        } catch (const std::bad_alloc&) {
            error = localized(QStringLiteral("There is not enough memory to save the file."));
        }
        if (!error)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, error] {
                if (!self)
                    return;
                // Written again at the next autosave.
                self->m_unsavedEditsCopyRevision = 0;
                if (!std::exchange(self->m_recoveryProblemShown, true))
                    self->postMessage(QStringLiteral("Couldn't keep a copy of the unsaved changes"), *error, true);
            },
            Qt::QueuedConnection);
    });
}

QString DatabaseStore::quitWithoutSavingNote() const
{
    if (m_currentPath.isEmpty() || !m_isDirty || !isNotSaved())
        return {};
    return localized(QStringLiteral("The changes could not be saved to \u201c%1\u201d. If you quit without saving, "
                                    "they're kept on this computer, in Unsaved Work, and offered back the next time "
                                    "you open Quorvel; the file stays as it is."))
        .arg(QFileInfo(m_currentPath).fileName());
}

void DatabaseStore::saveSucceeded(const QString& path)
{
    const bool wasNotSaved = isNotSaved();
    leaveNotSaved();
    if (!wasNotSaved)
        return;
    postMessage(QStringLiteral("Saved"),
                localized(QStringLiteral("\u201c%1\u201d is saved again.")).arg(QFileInfo(path).fileName()));
}

void DatabaseStore::discardRecoveryFile()
{
    if (!m_recoveryPath.isEmpty()) {
        const QString path = m_recoveryPath;
        writesQueue().async([path] { QFile::remove(path); });
    }
    m_recoveryPath.clear();
}

bool DatabaseStore::save(const QString& path, bool quietly)
{
    if (isReadOnly() && path == m_currentPath)
        return refuseReadOnlySave(quietly);
    // The database as it is now is what reaches the file; an edit made while
    // it is written stays, unsaved, for the next save.
    const TeamDatabase snapshot = m_db;
    const quint64 revision = m_revision;
    m_firstUnsavedEditAt.reset();
    std::optional<QString> error;
    FileState found = FileState::asKnown;
    runDocumentWork(DocumentWork::saving, QFileInfo(path).completeBaseName(),
                    [&snapshot, &error, &found, stamps = m_diskStamp, path] {
                        try {
                            // Read when the write runs: an autosave of this
                            // copy queued before it has written by then.
                            const std::optional<FileStamp> known = stamps->get(path);
                            found = diskState(known);
                            if (found != FileState::asKnown)
                                return;
                            const QByteArray bytes = encodeDatabase(snapshot);
                            writeDocument(path, bytes, known);
                            stamps->set(stampOfFile(path, bytes));
                        } catch (const DiskChangeFound& change) {
                            found = change.state;
                        } catch (const Error& e) {
                            error = describe(e);
                        } catch (const std::bad_alloc&) {
                            error = localized(QStringLiteral("There is not enough memory to save the file."));
                        }
                    });
    if (found == FileState::gone)
        return resolveFileGone(path, quietly);
    if (found == FileState::changed)
        return resolveDiskConflict(path, quietly);
    if (error) {
        if (path == m_currentPath)
            saveFailed(*error, !quietly);
        else
            showError(QStringLiteral("Could not save"), *error);
        return false;
    }
    m_diskConflict = false;
    if (path == m_currentPath)
        saveSucceeded(path);
    if (revision == m_revision)
        setDirty(false);
    if (!quietly) {
        if (path == m_autosaveHeldPath)
            m_autosaveHeldPath.clear();
        postMessage(QStringLiteral("Saved"), QFileInfo(path).fileName());
    }
    return true;
}

bool DatabaseStore::resolveFileGone(const QString& path, bool quietly)
{
    // Written again at its old place, the file would be a second copy that
    // nobody opens, and the moved one would stop getting the edits.
    m_diskConflict = true;
    const QString name = QFileInfo(path).fileName();
    const QString detail =
        localized(QStringLiteral("\u201c%1\u201d is no longer in %2: it was moved, renamed or deleted, or its disk was "
                                 "removed. Quorvel does not make it again there. Your changes are kept; choose Save "
                                 "As to put them in a file."))
            .arg(name, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    const QString title = localized(QStringLiteral("\u201c%1\u201d is no longer where it was")).arg(name);
    if (!m_presenter || m_alertShowing) {
        postMessage(title, detail, true);
        enterFileGoneNotSaved(path);
        return false;
    }
    m_alertShowing = true;
    const int choice = m_presenter->ask(
        title, detail, {localized(QStringLiteral("Save As\u2026")), localized(QStringLiteral("Not Now"))});
    m_alertShowing = false;
    Q_UNUSED(quietly);
    if (choice == 0 && saveAs())
        return true;
    enterFileGoneNotSaved(path);
    return false;
}

void DatabaseStore::enterFileGoneNotSaved(const QString& path)
{
    if (path != m_currentPath)
        return;
    enterNotSaved(QStringLiteral("gone"),
                  localized(QStringLiteral("\u201c%1\u201d is no longer where it was. Your changes are kept in "
                                           "Unsaved Work on this computer until you save them with Save As."))
                      .arg(QFileInfo(path).fileName()));
}

void DatabaseStore::enterConflictNotSaved(const QString& path)
{
    if (path != m_currentPath)
        return;
    enterNotSaved(QStringLiteral("conflict"),
                  localized(QStringLiteral("\u201c%1\u201d was changed elsewhere and your changes are not in it. They "
                                           "are kept in Unsaved Work on this computer until you save them."))
                      .arg(QFileInfo(path).fileName()));
}

bool DatabaseStore::refuseReadOnlySave(bool quietly)
{
    const QString title =
        localized(QStringLiteral("\u201c%1\u201d is open read-only")).arg(QFileInfo(m_currentPath).fileName());
    if (quietly || !m_presenter || m_alertShowing) {
        postMessage(title, m_readOnlyReason, true);
        return false;
    }
    m_alertShowing = true;
    const int choice = m_presenter->ask(
        title, m_readOnlyReason, {localized(QStringLiteral("Save As\u2026")), localized(QStringLiteral("Cancel"))});
    m_alertShowing = false;
    return choice == 0 && saveAs();
}

void DatabaseStore::setReadOnlyReason(const QString& reason)
{
    if (m_readOnlyReason == reason)
        return;
    m_readOnlyReason = reason;
    Q_EMIT saveStateChanged();
}

bool DatabaseStore::resolveDiskConflict(const QString& path, bool quietly)
{
    m_diskConflict = true;
    const QString name = QFileInfo(path).fileName();
    const QString detail =
        localized(QStringLiteral("Another copy of Quorvel, or another program, saved \u201c%1\u201d after you opened "
                                 "it. Saving now would replace those changes."))
            .arg(name);
    if (!m_presenter || m_alertShowing) {
        postMessage(QStringLiteral("Not saved: the file was changed elsewhere"), detail, true);
        enterConflictNotSaved(path);
        return false;
    }
    m_alertShowing = true;
    const int choice = m_presenter->ask(
        localized(QStringLiteral("\u201c%1\u201d was changed elsewhere")).arg(name), detail,
        {localized(QStringLiteral("Save a Copy")), localized(QStringLiteral("Replace Their Changes")),
         localized(QStringLiteral("Open Theirs")), localized(QStringLiteral("Cancel"))});
    m_alertShowing = false;
    switch (choice) {
    case 0:
        // Their changes stay in the file; these go to a copy, which becomes
        // the open database.
        if (saveAs())
            return true;
        enterConflictNotSaved(path);
        return false;
    case 1:
        m_diskStamp->set(std::nullopt);
        return save(path, quietly);
    case 2:
        // Theirs replaces what is open; these changes are given up, as the
        // user chose.
        setDirty(false);
        openDatabase(path);
        return false;
    default:
        enterConflictNotSaved(path);
        return false;
    }
}

std::optional<QUuid> DatabaseStore::databaseID(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readFileBounded(path, maxDatabaseFileBytes);
    } catch (const Error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue v = doc.object().value(QStringLiteral("databaseID"));
    if (!v.isString())
        return std::nullopt;
    return parseUuidText(v.toString());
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

std::optional<MergeSummary> DatabaseStore::runMerge(const QString& actionName, const StoreMergePlan& plan,
                                                    const QList<QUuid>& existingIDs)
{
    if (plan.duplicates().isEmpty() || !existingIDs.contains(plan.survivorID) || !plan.apply)
        return std::nullopt;
    MergeSummary summary;
    if (!mutate(actionName, [&](TeamDatabase& db) { summary = plan.apply(db); }))
        return std::nullopt;
    return summary;
}

std::optional<MergeSummary> DatabaseStore::mergeAthletes(const StoreMergePlan& plan)
{
    QList<QUuid> ids;
    for (const Athlete& a : m_db.athletes)
        ids.append(a.id);
    return runMerge(QStringLiteral("Merge Athletes"), plan, ids);
}

std::optional<MergeSummary> DatabaseStore::mergeTeams(const StoreMergePlan& plan)
{
    QList<QUuid> ids;
    for (const Team& t : m_db.teams)
        ids.append(t.id);
    return runMerge(QStringLiteral("Merge Teams"), plan, ids);
}

std::optional<MergeSummary> DatabaseStore::mergeDuplicateAthletes(const QList<StoreMergePlan>& plans)
{
    QList<StoreMergePlan> kept;
    for (const StoreMergePlan& plan : plans) {
        if (!plan.duplicates().isEmpty() && plan.apply)
            kept.append(plan);
    }
    if (kept.isEmpty())
        return std::nullopt;
    MergeSummary summary;
    summary.title = QStringLiteral("Merge Duplicate Athletes");
    const bool merged = mutate(QStringLiteral("Merge Duplicate Athletes"), [&](TeamDatabase& db) {
        qint64 groups = 0;
        for (const StoreMergePlan& plan : kept) {
            const bool present = std::any_of(db.athletes.cbegin(), db.athletes.cend(),
                                             [&](const Athlete& a) { return a.id == plan.survivorID; });
            if (!present)
                continue;
            const MergeSummary one = plan.apply(db);
            if (!one.headline.isEmpty())
                ++groups;
            summary.addCounts(one);
        }
        summary.headline = QStringLiteral("Merged ") + pluralizedCount(groups, QStringLiteral("group"))
            + QStringLiteral(" of duplicate athletes.");
    });
    if (!merged)
        return std::nullopt;
    return summary;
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

QString DatabaseStore::deleteActionName(const QString& noun, qint64 count)
{
    if (count == 1)
        return QStringLiteral("Delete ") + noun;
    static const QString vowels = QStringLiteral("aeiou");
    if (noun.size() >= 2 && noun.endsWith(QLatin1Char('y')) && !vowels.contains(noun.at(noun.size() - 2)))
        return QStringLiteral("Delete ") + noun.left(noun.size() - 1) + QStringLiteral("ies");
    return QStringLiteral("Delete ") + noun + QLatin1Char('s');
}

} // namespace qvl
