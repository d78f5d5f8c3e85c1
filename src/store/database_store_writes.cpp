// Writing the open database: the encoding and the writes queue, the
// background writes autosave asks for, File ▸ Save, and what a save that
// cannot reach its file does (not saved, the file gone, changed elsewhere,
// read-only).

#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/localization.h"
#include "store/backup_file_io.h"
#include "store/document_coding.h"
#include "store/file_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <new>
#include <optional>
#include <utility>

namespace qvl {

namespace database_store_writes {
namespace {

QString describe(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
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
} // namespace database_store_writes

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

const QString& DatabaseStore::recoveryPath() const
{
    return m_roles->saves.recoveryPath;
}

bool DatabaseStore::isNotSaved() const
{
    return m_roles->saves.failureCause.has_value();
}

const QString& DatabaseStore::notSavedReason() const
{
    return m_roles->saves.failureText;
}

const QString& DatabaseStore::unsavedEditsCopyPath() const
{
    return m_roles->saves.unsavedEditsCopy;
}

void DatabaseStore::setAutosaveHeld(bool held)
{
    if (m_roles->autosave.setHeld(held))
        autosave();
}

void DatabaseStore::autosave()
{
    if (!m_isDirty)
        return;
    if (m_roles->autosave.keepForHoldsEnd())
        return;
    if (!m_currentPath.isEmpty()) {
        // A file whose unreadable records could not be copied aside is
        // written over only when the user saves it; so is one that someone
        // else changed, until the user says what to do.
        if (m_currentPath == m_roles->file.autosaveHeldPath || m_roles->file.conflict || isReadOnly()) {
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
    if (m_roles->saves.recoveryPath.isEmpty()) {
        m_roles->saves.recoveryPath = unsavedWorkFolder() + QStringLiteral("/Unsaved-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
    }
    writeInBackground(m_roles->saves.recoveryPath, true);
}

void DatabaseStore::writeInBackground(const QString& path, bool isRecovery)
{
    // Every edit made so far goes into this write; the longest wait starts
    // again with the next one.
    if (!m_roles->autosave.beginWrite())
        return;
    const TeamDatabase snapshot = m_db;
    const quint64 revision = m_revision;
    QPointer<DatabaseStore> self(this);
    writesQueue().async([self, snapshot, path, isRecovery, revision, stamps = m_roles->file.stamp] {
        std::optional<QString> error;
        FileState found = FileState::asKnown;
        try {
            const std::optional<FileStamp> known = isRecovery ? std::nullopt : stamps->get(path);
            // Checked before the encoding, which may take a while, and again
            // just before the rename.
            found = database_store_writes::diskState(known);
            if (found == FileState::asKnown) {
                const QByteArray bytes = encodeDatabase(snapshot);
                if (isRecovery) {
                    writeIntoStoreFolder(path, bytes);
                } else {
                    database_store_writes::writeDocument(path, bytes, known);
                    stamps->setWritten(stampOfFile(path, bytes));
                }
            }
        } catch (const database_store_writes::DiskChangeFound& change) {
            found = change.state;
        } catch (const Error& e) {
            error = database_store_writes::describe(e);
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
    m_roles->autosave.endWrite();
    if (found != FileState::asKnown) {
        (void)m_roles->autosave.takePending();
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
            if (!m_roles->saves.recoveryProblemShown) {
                m_roles->saves.recoveryProblemShown = true;
                postMessage(QStringLiteral("Couldn't keep a copy of the unsaved database"),
                            localized(QStringLiteral("Save it to a file (File \u25b8 Save) to be safe.")) + QLatin1Char(' ')
                                + *error,
                            true);
            }
        } else if (path == m_currentPath) {
            saveFailed(*error, false);
        }
    } else if (isRecovery) {
        m_roles->saves.recoveryProblemShown = false;
    } else if (!m_currentPath.isEmpty() && m_currentPath == path) {
        saveSucceeded(path);
        if (revision == m_revision)
            setDirty(false);
    }
    if (m_roles->autosave.takePending())
        autosave();
}

void DatabaseStore::saveFailed(const QString& error, bool alertAlways)
{
    const QString cause = database_store_writes::causeOf(error);
    const bool newCause = m_roles->saves.failureCause != cause;
    enterNotSaved(cause, error);
    // The edits stay in memory, with a copy in Unsaved Work, and the store
    // keeps trying: a disk that gets room again, a stick put back, a folder
    // made writable is written to without waiting for another edit.
    m_roles->autosave.retryLater();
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
    const bool wasSaved = !m_roles->saves.failureCause;
    m_roles->saves.failureCause = cause;
    m_roles->saves.failureText = text;
    // At once, not only at the end of the session: a crash or a power cut
    // before then would take the edits with it.
    keepUnsavedEditsInBackground();
    if (wasSaved)
        Q_EMIT saveStateChanged();
}

void DatabaseStore::leaveNotSaved()
{
    m_roles->autosave.stopRetrying();
    if (!m_roles->saves.unsavedEditsCopy.isEmpty()) {
        // The edits are in a file now; the copy would only be offered back.
        const QString copy = std::exchange(m_roles->saves.unsavedEditsCopy, QString());
        noteUnsavedEditsOrigin(copy, {});
        writesQueue().async([copy] { QFile::remove(copy); });
    }
    if (std::exchange(m_roles->saves.failureCause, std::nullopt)) {
        m_roles->saves.failureText.clear();
        Q_EMIT saveStateChanged();
    }
}

QString DatabaseStore::unsavedEditsCopyTarget()
{
    if (m_roles->saves.unsavedEditsCopy.isEmpty()) {
        m_roles->saves.unsavedEditsCopy = unsavedWorkFolder() + QStringLiteral("/Unsaved-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
        noteUnsavedEditsOrigin(m_roles->saves.unsavedEditsCopy, m_currentPath);
    }
    return m_roles->saves.unsavedEditsCopy;
}

void DatabaseStore::keepUnsavedEditsInBackground()
{
    if (m_currentPath.isEmpty() || !m_isDirty || m_roles->saves.unsavedEditsCopyRevision == m_revision)
        return;
    m_roles->saves.unsavedEditsCopyRevision = m_revision;
    const QString target = unsavedEditsCopyTarget();
    QPointer<DatabaseStore> self(this);
    writesQueue().async([self, target, snapshot = m_db] {
        std::optional<QString> error;
        try {
            writeIntoStoreFolder(target, encodeDatabase(snapshot));
        } catch (const Error& e) {
            error = database_store_writes::describe(e);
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
                self->m_roles->saves.unsavedEditsCopyRevision = 0;
                if (!std::exchange(self->m_roles->saves.recoveryProblemShown, true))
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
    if (!m_roles->saves.recoveryPath.isEmpty()) {
        const QString path = m_roles->saves.recoveryPath;
        writesQueue().async([path] { QFile::remove(path); });
    }
    m_roles->saves.recoveryPath.clear();
}

bool DatabaseStore::save(const QString& path, bool quietly)
{
    if (isReadOnly() && path == m_currentPath)
        return refuseReadOnlySave(quietly);
    // The database as it is now is what reaches the file; an edit made while
    // it is written stays, unsaved, for the next save.
    const TeamDatabase snapshot = m_db;
    const quint64 revision = m_revision;
    m_roles->autosave.handedToWrite();
    std::optional<QString> error;
    FileState found = FileState::asKnown;
    runDocumentWork(DocumentWork::saving, QFileInfo(path).completeBaseName(),
                    [&snapshot, &error, &found, stamps = m_roles->file.stamp, path] {
                        try {
                            // Read when the write runs: an autosave of this
                            // copy queued before it has written by then.
                            const std::optional<FileStamp> known = stamps->get(path);
                            found = database_store_writes::diskState(known);
                            if (found != FileState::asKnown)
                                return;
                            const QByteArray bytes = encodeDatabase(snapshot);
                            database_store_writes::writeDocument(path, bytes, known);
                            stamps->set(stampOfFile(path, bytes));
                        } catch (const database_store_writes::DiskChangeFound& change) {
                            found = change.state;
                        } catch (const Error& e) {
                            error = database_store_writes::describe(e);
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
    m_roles->file.conflict = false;
    if (path == m_currentPath)
        saveSucceeded(path);
    if (revision == m_revision)
        setDirty(false);
    if (!quietly) {
        if (path == m_roles->file.autosaveHeldPath)
            m_roles->file.autosaveHeldPath.clear();
        postMessage(QStringLiteral("Saved"), QFileInfo(path).fileName());
    }
    return true;
}

bool DatabaseStore::resolveFileGone(const QString& path, bool quietly)
{
    // Written again at its old place, the file would be a second copy that
    // nobody opens, and the moved one would stop getting the edits.
    m_roles->file.conflict = true;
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
        postMessage(title, m_roles->file.readOnlyReason, true);
        return false;
    }
    m_alertShowing = true;
    const int choice = m_presenter->ask(
        title, m_roles->file.readOnlyReason, {localized(QStringLiteral("Save As\u2026")), localized(QStringLiteral("Cancel"))});
    m_alertShowing = false;
    return choice == 0 && saveAs();
}

void DatabaseStore::setReadOnlyReason(const QString& reason)
{
    if (m_roles->file.readOnlyReason == reason)
        return;
    m_roles->file.readOnlyReason = reason;
    Q_EMIT saveStateChanged();
}

bool DatabaseStore::resolveDiskConflict(const QString& path, bool quietly)
{
    m_roles->file.conflict = true;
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
        m_roles->file.stamp->set(std::nullopt);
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

} // namespace qvl
