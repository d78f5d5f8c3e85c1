#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/text_fields.h"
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

namespace database_store {
namespace {

std::optional<QUuid> firstImportLogID(const TeamDatabase& db)
{
    if (db.importLog.isEmpty())
        return std::nullopt;
    return db.importLog.first().id;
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

} // namespace
} // namespace database_store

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
    : QObject(parent), m_db(newDatabase()), m_roles(std::make_unique<Roles>(*this, m_revision))
{
}

DatabaseStore::~DatabaseStore()
{
    // Writes already queued finish; their completions find the store gone.
    m_roles->file.releaseReadAhead();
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
        const std::optional<QUuid> beforeLogID = database_store::firstImportLogID(m_db);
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
    const std::optional<QUuid> beforeLogID = database_store::firstImportLogID(m_db);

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
    applyImportSnapshotRule(beforeLogID);
}

bool DatabaseStore::mutateWithoutUndo(const Change& change)
{
    if (refuseEditWhileReplacing())
        return false;
    const std::optional<QUuid> beforeLogID = database_store::firstImportLogID(m_db);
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
    applyImportSnapshotRule(beforeLogID);
    return true;
}

void DatabaseStore::applyImportSnapshotRule(const std::optional<QUuid>& before)
{
    if (before != database_store::firstImportLogID(m_db))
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
}

void DatabaseStore::setScheduler(TaskScheduler* scheduler)
{
    m_roles->autosave.setScheduler(scheduler);
}

const StoreTimings& DatabaseStore::timings() const
{
    return m_roles->autosave.timings();
}

bool DatabaseStore::isAutosaveHeld() const
{
    return m_roles->autosave.isHeld();
}

void DatabaseStore::scheduleImportSnapshot()
{
    m_roles->backups.scheduleImportSnapshot();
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
        || database_store::userCodesPresent(d);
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

QString DatabaseStore::deleteActionName(const QString& noun, qint64 count)
{
    if (count == 1)
        return QStringLiteral("Delete ") + noun;
    static const QString vowels = QStringLiteral("aeiou");
    if (noun.size() >= 2 && noun.endsWith(QLatin1Char('y')) && !vowels.contains(noun.at(noun.size() - 2)))
        return QStringLiteral("Delete ") + noun.left(noun.size() - 1) + QStringLiteral("ies");
    return QStringLiteral("Delete ") + noun + QLatin1Char('s');
}

// ----- reads -------------------------------------------------------------------------------

QList<Code> DatabaseStore::codes(CodeType type) const
{
    QList<Code> out;
    for (const Code& code : m_db.codes) {
        if (code.type == type)
            out.append(code);
    }
    // By code point: comparing UTF-16 units would put an emoji (a surrogate
    // pair) before the full-width letters that follow the surrogates.
    std::stable_sort(out.begin(), out.end(),
                     [](const Code& a, const Code& b) { return codePointLess(a.code, b.code); });
    return out;
}

QStringList DatabaseStore::codeValues(CodeType type) const
{
    QStringList out;
    for (const Code& code : codes(type))
        out.append(code.code);
    return out;
}

std::optional<FavoriteFilter> DatabaseStore::defaultFavoriteFilter() const
{
    const auto found = std::find_if(m_db.favoriteFilters.cbegin(), m_db.favoriteFilters.cend(),
                                    [](const FavoriteFilter& f) { return f.isDefault; });
    if (found == m_db.favoriteFilters.cend())
        return std::nullopt;
    return *found;
}

} // namespace qvl
