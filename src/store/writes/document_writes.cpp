#include "store/writes/document_writes.h"

#include "model/localization.h"
#include "store/files/backup_file_io.h"
#include "store/document/document_coding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <new>
#include <utility>

namespace qvl {

namespace document_writes {
namespace {

QString describe(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

QString noMemoryText()
{
    return localized(QStringLiteral("There is not enough memory to save the file."));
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
void writeDocument(const QString& path, const FileBytes& bytes, const std::optional<FileStamp>& known)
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
} // namespace document_writes

DocumentWrites::DocumentWrites(Store& store, AutosaveSchedule& autosave, DocumentFile& file, UnsavedWork& unsaved,
                               DocumentFileCommands& files)
    : m_store(store), m_autosave(autosave), m_file(file), m_unsaved(unsaved), m_files(files)
{
}

void DocumentWrites::setAutosaveHeld(bool held)
{
    if (m_autosave.setHeld(held))
        autosave();
}

void DocumentWrites::autosave()
{
    if (!m_store.isDirty())
        return;
    if (m_autosave.keepForHoldsEnd())
        return;
    const QString path = m_store.currentPath();
    if (!path.isEmpty()) {
        // A file whose unreadable records could not be copied aside is
        // written over only when the user saves it; so is one that someone
        // else changed, until the user says what to do.
        if (path == m_file.autosaveHeldPath || m_file.conflict || m_files.isReadOnly()) {
            // The edits cannot go to the file until the user says where:
            // meanwhile they are kept in Unsaved Work, each autosave bringing
            // the copy up to date.
            if (m_unsaved.isNotSaved() || m_files.isReadOnly())
                m_unsaved.keepUnsavedEditsInBackground();
            return;
        }
        writeInBackground(path, false);
        return;
    }
    if (!m_store.hasContent()) {
        m_unsaved.discardRecoveryFile();
        return;
    }
    writeInBackground(m_unsaved.recoveryTarget(), true);
}

void DocumentWrites::writeInBackground(const QString& path, bool isRecovery)
{
    // Every edit made so far goes into this write; the longest wait starts
    // again with the next one.
    if (!m_autosave.beginWrite())
        return;
    const TeamDatabase snapshot = m_store.database();
    const quint64 revision = m_store.revision();
    std::weak_ptr<const bool> alive = m_alive;
    DatabaseStore::writesQueue().async([this, alive, snapshot, path, isRecovery, revision, stamps = m_file.stamp] {
        std::optional<QString> error;
        FileState found = FileState::asKnown;
        try {
            const std::optional<FileStamp> known = isRecovery ? std::nullopt : stamps->get(path);
            // Checked before the encoding, which may take a while, and again
            // just before the rename.
            found = document_writes::diskState(known);
            if (found == FileState::asKnown) {
                const FileBytes bytes = encodeDatabaseInParts(snapshot);
                if (isRecovery) {
                    writeIntoStoreFolder(path, bytes);
                } else {
                    document_writes::writeDocument(path, bytes, known);
                    stamps->setWritten(stampOfFile(path, bytes));
                }
            }
        } catch (const document_writes::DiskChangeFound& change) {
            found = change.state;
        } catch (const Error& e) {
            error = document_writes::describe(e);
        } catch (const std::bad_alloc&) {
            error = document_writes::noMemoryText();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, error, isRecovery, path, revision, found] {
                if (alive.expired())
                    return;
                backgroundWriteFinished(error, isRecovery, path, revision, found);
            },
            Qt::QueuedConnection);
    });
}

void DocumentWrites::backgroundWriteFinished(const std::optional<QString>& error, bool isRecovery, const QString& path,
                                             quint64 revision, FileState found)
{
    m_autosave.endWrite();
    if (found != FileState::asKnown) {
        // The file is no longer this store's to write: a write asked for
        // meanwhile would find the same.
        (void)m_autosave.takePending();
        if (path == m_store.currentPath()) {
            if (found == FileState::gone)
                (void)resolveFileGone(path);
            else
                (void)resolveDiskConflict(path, true);
        }
        return;
    }
    if (isRecovery) {
        m_unsaved.recoveryWriteFinished(error);
    } else if (path == m_store.currentPath() && !path.isEmpty()) {
        // A write of a file the store has since left is no one's concern.
        if (error) {
            saveFailed(*error, false);
        } else {
            saveSucceeded(path);
            if (revision == m_store.revision())
                m_store.setDirty(false);
        }
    }
    if (m_autosave.takePending())
        autosave();
}

void DocumentWrites::saveFailed(const QString& error, bool alertAlways)
{
    const QString cause = document_writes::causeOf(error);
    const bool newCause = m_unsaved.notSavedCause() != cause;
    m_unsaved.enterNotSaved(cause, error);
    // The edits stay in memory, with a copy in Unsaved Work, and the store
    // keeps trying: a disk that gets room again, a stick put back, a folder
    // made writable is written to without waiting for another edit.
    m_autosave.retryLater();
    if (alertAlways || newCause) {
        m_store.showError(QStringLiteral("Could not save"),
                          error + QLatin1Char(' ')
                              + localized(QStringLiteral("Your changes are kept, and Quorvel tries again by itself.")));
    } else {
        m_store.postMessage(QStringLiteral("Not saved"), error, true);
    }
}

void DocumentWrites::saveSucceeded(const QString& path)
{
    const bool wasNotSaved = m_unsaved.isNotSaved();
    m_unsaved.leaveNotSaved();
    if (!wasNotSaved)
        return;
    m_store.postMessage(QStringLiteral("Saved"),
                        localized(QStringLiteral("\u201c%1\u201d is saved again.")).arg(QFileInfo(path).fileName()),
                        false);
}

bool DocumentWrites::save(const QString& path, bool quietly)
{
    if (m_files.isReadOnly() && path == m_store.currentPath())
        return refuseReadOnlySave(quietly);
    // The database as it is now is what reaches the file; an edit made while
    // it is written stays, unsaved, for the next save.
    const TeamDatabase snapshot = m_store.database();
    const quint64 revision = m_store.revision();
    m_autosave.handedToWrite();
    std::optional<QString> error;
    FileState found = FileState::asKnown;
    m_store.runDocumentWork(DocumentWork::saving, QFileInfo(path).completeBaseName(),
                            [&snapshot, &error, &found, stamps = m_file.stamp, path] {
                                try {
                                    // Read when the write runs: an autosave of
                                    // this copy queued before it has written
                                    // by then.
                                    const std::optional<FileStamp> known = stamps->get(path);
                                    found = document_writes::diskState(known);
                                    if (found != FileState::asKnown)
                                        return;
                                    const FileBytes bytes = encodeDatabaseInParts(snapshot);
                                    document_writes::writeDocument(path, bytes, known);
                                    stamps->set(stampOfFile(path, bytes));
                                } catch (const document_writes::DiskChangeFound& change) {
                                    found = change.state;
                                } catch (const Error& e) {
                                    error = document_writes::describe(e);
                                } catch (const std::bad_alloc&) {
                                    error = document_writes::noMemoryText();
                                }
                            });
    if (found == FileState::gone)
        return resolveFileGone(path);
    if (found == FileState::changed)
        return resolveDiskConflict(path, quietly);
    if (error) {
        if (path == m_store.currentPath())
            saveFailed(*error, !quietly);
        else
            m_store.showError(QStringLiteral("Could not save"), *error);
        return false;
    }
    m_file.conflict = false;
    if (path == m_store.currentPath())
        saveSucceeded(path);
    if (revision == m_store.revision())
        m_store.setDirty(false);
    if (!quietly) {
        if (path == m_file.autosaveHeldPath)
            m_file.autosaveHeldPath.clear();
        m_store.postMessage(QStringLiteral("Saved"), QFileInfo(path).fileName(), false);
    }
    return true;
}

bool DocumentWrites::resolveFileGone(const QString& path)
{
    // Written again at its old place, the file would be a second copy that
    // nobody opens, and the moved one would stop getting the edits.
    m_file.conflict = true;
    const QString name = QFileInfo(path).fileName();
    const QString detail =
        localized(QStringLiteral("\u201c%1\u201d is no longer in %2: it was moved, renamed or deleted, or its disk was "
                                 "removed. Quorvel does not make it again there. Your changes are kept; choose Save "
                                 "As to put them in a file."))
            .arg(name, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    const QString title = localized(QStringLiteral("\u201c%1\u201d is no longer where it was")).arg(name);
    const std::optional<int> choice =
        m_store.ask(title, detail, {localized(QStringLiteral("Save As\u2026")), localized(QStringLiteral("Not Now"))});
    if (!choice)
        m_store.postMessage(title, detail, true);
    else if (*choice == 0 && m_files.saveAs())
        return true;
    m_unsaved.enterFileGoneNotSaved(path);
    return false;
}

bool DocumentWrites::refuseReadOnlySave(bool quietly)
{
    const QString title =
        localized(QStringLiteral("\u201c%1\u201d is open read-only")).arg(QFileInfo(m_store.currentPath()).fileName());
    const QString reason = m_file.readOnlyReason;
    const std::optional<int> choice = quietly
        ? std::nullopt
        : m_store.ask(title, reason, {localized(QStringLiteral("Save As\u2026")), localized(QStringLiteral("Cancel"))});
    if (!choice) {
        m_store.postMessage(title, reason, true);
        return false;
    }
    return *choice == 0 && m_files.saveAs();
}

bool DocumentWrites::resolveDiskConflict(const QString& path, bool quietly)
{
    m_file.conflict = true;
    const QString name = QFileInfo(path).fileName();
    const QString detail =
        localized(QStringLiteral("Another copy of Quorvel, or another program, saved \u201c%1\u201d after you opened "
                                 "it. Saving now would replace those changes."))
            .arg(name);
    const std::optional<int> choice =
        m_store.ask(localized(QStringLiteral("\u201c%1\u201d was changed elsewhere")).arg(name), detail,
                    {localized(QStringLiteral("Save a Copy")), localized(QStringLiteral("Replace Their Changes")),
                     localized(QStringLiteral("Open Theirs")), localized(QStringLiteral("Cancel"))});
    if (!choice) {
        m_store.postMessage(QStringLiteral("Not saved: the file was changed elsewhere"), detail, true);
        m_unsaved.enterConflictNotSaved(path);
        return false;
    }
    switch (*choice) {
    case 0:
        // Their changes stay in the file; these go to a copy, which becomes
        // the open database.
        if (m_files.saveAs())
            return true;
        m_unsaved.enterConflictNotSaved(path);
        return false;
    case 1:
        m_file.stamp->set(std::nullopt);
        return save(path, quietly);
    case 2:
        // Theirs replaces what is open; these changes are given up, as the
        // user chose.
        m_store.setDirty(false);
        m_files.openDatabase(path);
        return false;
    default:
        m_unsaved.enterConflictNotSaved(path);
        return false;
    }
}

} // namespace qvl
