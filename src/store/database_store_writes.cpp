// The store's side of writing its database: the encoding and the writes
// queue, the File menu's and the app's calls handed to the writes and the
// unsaved work, and what those roles ask of the store.

#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/json_coding.h"
#include "store/backup_file_io.h"
#include "store/backup_files.h"
#include "store/document_coding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <new>
#include <optional>
#include <utility>

namespace qvl {

// ----- writing ------------------------------------------------------------------------------------

QByteArray DatabaseStore::encodeDatabase(const TeamDatabase& database)
{
    if (std::optional<QByteArray> bytes = encodeDocumentInParallel(database))
        return std::move(*bytes);
    return encodeDocumentSequentially(database);
}

FileBytes DatabaseStore::encodeDatabaseInParts(const TeamDatabase& database)
{
    if (std::optional<FileBytes> parts = encodeDocumentInParts(database))
        return std::move(*parts);
    return FileBytes(encodeDocumentSequentially(database));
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

// ----- the writes and the unsaved work ------------------------------------------------------------

bool DatabaseStore::save(const QString& path, bool quietly)
{
    return m_roles->writes.save(path, quietly);
}

void DatabaseStore::setAutosaveHeld(bool held)
{
    m_roles->writes.setAutosaveHeld(held);
}

bool DatabaseStore::isNotSaved() const
{
    return m_roles->unsaved.isNotSaved();
}

QString DatabaseStore::quitWithoutSavingNote() const
{
    return m_roles->unsaved.quitWithoutSavingNote();
}

void DatabaseStore::discardRecoveryFile()
{
    m_roles->unsaved.discardRecoveryFile();
}

void DatabaseStore::keepUnsavedCopy()
{
    m_roles->unsaved.keepUnsavedCopy();
}

void DatabaseStore::keepUnsavedCopyBeforeQuit()
{
    m_roles->unsaved.keepUnsavedCopyBeforeQuit();
}

bool DatabaseStore::keepUnsavedCopyOfUnsavableFile()
{
    return m_roles->unsaved.keepUnsavedCopyOfUnsavableFile();
}

void DatabaseStore::offerUnsavedWorkRecovery()
{
    m_roles->unsaved.offerUnsavedWorkRecovery();
}

// ----- what the writes and the unsaved work ask of the store -----------------------------------------

const TeamDatabase& DatabaseStore::Roles::database() const
{
    return store.m_db;
}

quint64 DatabaseStore::Roles::revision() const
{
    return store.m_revision;
}

const QString& DatabaseStore::Roles::currentPath() const
{
    return store.m_currentPath;
}

bool DatabaseStore::Roles::isDirty() const
{
    return store.m_isDirty;
}

void DatabaseStore::Roles::setDirty(bool dirty)
{
    store.setDirty(dirty);
}

bool DatabaseStore::Roles::hasContent() const
{
    return store.hasContent();
}

bool DatabaseStore::Roles::isReadOnly() const
{
    return store.isReadOnly();
}

QString DatabaseStore::Roles::displayTitle() const
{
    return store.displayTitle();
}

void DatabaseStore::Roles::postMessage(const QString& title, const QString& detail, bool isError)
{
    store.postMessage(title, detail, isError);
}

void DatabaseStore::Roles::showError(const QString& title, const QString& detail)
{
    store.showError(title, detail);
}

bool DatabaseStore::Roles::canAsk() const
{
    return store.m_presenter != nullptr;
}

std::optional<int> DatabaseStore::Roles::ask(const QString& title, const QString& detail, const QStringList& buttons)
{
    // Timers keep running under a modal question: what fails meanwhile is
    // published as a message, not asked over the first.
    if (!store.m_presenter || store.m_alertShowing)
        return std::nullopt;
    store.m_alertShowing = true;
    const int choice = store.m_presenter->ask(title, detail, buttons);
    store.m_alertShowing = false;
    return choice;
}

void DatabaseStore::Roles::runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work)
{
    store.runDocumentWork(kind, subject, std::move(work));
}

bool DatabaseStore::Roles::saveAs()
{
    return store.saveAs();
}

void DatabaseStore::Roles::openDatabase(const QString& path)
{
    store.openDatabase(path);
}

void DatabaseStore::Roles::saveStateChanged()
{
    Q_EMIT store.saveStateChanged();
}

std::optional<UnreadableOriginalCopy> DatabaseStore::Roles::keepUnreadableOriginal(const QByteArray& bytes,
                                                                                   const QString& baseName)
{
    // Not beside the copy: the unsaved-work folder would offer it back as
    // work of its own.
    return files.copyUnreadableOriginal(bytes, baseName, QString());
}

void DatabaseStore::Roles::putRecoveredInPlace(TeamDatabase database, std::map<QString, qint64> dropped)
{
    files.setLastOpenDroppedItems(std::move(dropped));
    files.installDatabase(std::move(database), QString(), true);
}

void DatabaseStore::Roles::recoveredInPlace()
{
    backups.resetBaseline();
    Q_EMIT store.databaseSwitched();
}

void DatabaseStore::Roles::reportUnreadableRecords(const std::map<QString, qint64>& dropped,
                                                   const std::optional<UnreadableOriginalCopy>& copy)
{
    files.reportUnreadableRecords(dropped, copy);
}

void DatabaseStore::Roles::offerSaveAsSoon()
{
    QTimer::singleShot(0, &store, [owner = &store] { owner->saveAs(); });
}

void DatabaseStore::Roles::fileAsAutoBackup(const QString& copy, const QString& name,
                                            const std::optional<QUuid>& databaseID)
{
    qvl::fileUnsavedWorkAsAutoBackup(copy, qvl::backupFileTitle(name, databaseID), backups.autoFolder());
}

// ----- the file's -------------------------------------------------------------------------------

void DatabaseStore::setReadOnlyReason(const QString& reason)
{
    if (m_roles->file.readOnlyReason == reason)
        return;
    m_roles->file.readOnlyReason = reason;
    Q_EMIT saveStateChanged();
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

} // namespace qvl
