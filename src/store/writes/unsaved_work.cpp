/*
 * Keeps copies of edits that have not reached a file of the user's, and offers them back at a
 * later start. Two kinds share the Unsaved Work folder: the recovery copy of a database with no
 * file yet, and the copy of edits that an open file did not or may not take. Their paths and the
 * failure state live in the shared SaveState. Saves enter and leave the "Not saved" state, which
 * starts or drops the second kind of copy. Background copies and removals go through the writes
 * queue, while the quit path waits for its write to end. A note in the user defaults ties a copy
 * to the file it came from, and the recovery question words itself by that note.
 */
#include "store/writes/unsaved_work.h"

#include "model/localization.h"
#include "model/pluralized_count.h"
#include "platform/user_defaults.h"
#include "store/files/backup_file_io.h"
#include "store/backups/backup_files.h"
#include "store/document/document_coding.h"
#include "store/files/file_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <new>
#include <utility>

namespace qvl {

namespace unsaved_work {
namespace {

// Each entry is a copy's file name, a tab, then the path of the file its edits belong to, with the
// newest entry first.
const QString unsavedOriginsKey = QStringLiteral("qvl.unsavedWorkOrigins");
// When a 21st entry is put in front, the one at the end is dropped. Its copy stays in the folder,
// but is then offered with the wording for a database never saved to a file.
constexpr qsizetype unsavedOriginsKept = 20;

// The detail is the more specific text; the title stands in when there is none, so the message
// shown does not end up without its reason.
QString errorText(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

// std::bad_alloc brings no sentence fit for the user, so the handlers below use this one.
QString noMemoryText()
{
    return localized(QStringLiteral("There is not enough memory to save the file."));
}

// A copy of its own in Unsaved Work: a name no other copy has.
QString newCopyPath()
{
    // The extension matters: unsavedWorkFiles lists only names that end in it. The fresh UUID lets
    // a new copy sit beside those left by earlier sessions without replacing one.
    return UnsavedWork::unsavedWorkFolder() + QStringLiteral("/Unsaved-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".rurozu");
}

// Stands for "date not known": the recovery question leaves the date blank when a copy's
// modification date equals this value.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// The counts let the user recognise a copy in the recovery question, where the name alone may be
// just "Untitled Database".
QString summaryOf(const TeamDatabase& d)
{
    const QString dot = QStringLiteral(" \u00b7 ");
    return pluralizedCount(d.teams.size(), QStringLiteral("team")) + dot
        + pluralizedCount(d.athletes.size(), QStringLiteral("athlete")) + dot
        + pluralizedCount(d.meets.size(), QStringLiteral("meet")) + dot
        + pluralizedCount(d.results.size(), QStringLiteral("result"));
}

// Posted as an error message, not asked as a question. Callers keep it to once per run of failures
// through recoveryProblemShown, since autosave may fail again and again.
void tellRecoveryProblem(UnsavedWork::Store& store, const QString& error)
{
    store.postMessage(QStringLiteral("Couldn't keep a copy of the unsaved database"),
                      localized(QStringLiteral("Save it to a file (File \u25b8 Save) to be safe.")) + QLatin1Char(' ')
                          + error,
                      true);
}

} // namespace
} // namespace unsaved_work

UnsavedWork::UnsavedWork(Store& store, SaveState& saves, AutosaveSchedule& autosave, DocumentFileCommands& files,
                         AutoBackups& backups)
    : m_store(store), m_files(files), m_backups(backups), m_saves(saves), m_autosave(autosave)
{
}

// ----- the "Not saved" state ----------------------------------------------------------------------

void UnsavedWork::enterNotSaved(const QString& cause, const QString& text)
{
    // Read before the cause is overwritten: the store is told only on the step from saved to not
    // saved, not for each retry that fails.
    const bool wasSaved = !m_saves.failureCause;
    m_saves.failureCause = cause;
    m_saves.failureText = text;
    // At once, not only at the end of the session: a crash or a power cut
    // before then would take the edits with it.
    keepUnsavedEditsInBackground();
    if (wasSaved)
        m_store.saveStateChanged();
}

void UnsavedWork::enterFileGoneNotSaved(const QString& path)
{
    // The answer may arrive after another database was opened; a failure of a file that is no
    // longer open must not mark the present one as not saved.
    if (path != m_store.currentPath())
        return;
    // The cause is a fixed word, not the sentence, so it can be compared with the cause of a later
    // failure to tell whether that one is new.
    enterNotSaved(QStringLiteral("gone"),
                  localized(QStringLiteral("\u201c%1\u201d is no longer where it was. Your changes are kept in "
                                           "Unsaved Work on this computer until you save them with Save As."))
                      .arg(QFileInfo(path).fileName()));
}

void UnsavedWork::enterConflictNotSaved(const QString& path)
{
    if (path != m_store.currentPath())
        return;
    enterNotSaved(QStringLiteral("conflict"),
                  localized(QStringLiteral("\u201c%1\u201d was changed elsewhere and your changes are not in it. They "
                                           "are kept in Unsaved Work on this computer until you save them."))
                      .arg(QFileInfo(path).fileName()));
}

void UnsavedWork::leaveNotSaved()
{
    // Done even when no failure is recorded, because the edits have been written and a retry still
    // waiting would have nothing to do.
    m_autosave.stopRetrying();
    if (!m_saves.unsavedEditsCopy.isEmpty()) {
        // The edits are in a file now; the copy would only be offered back.
        const QString copy = std::exchange(m_saves.unsavedEditsCopy, QString());
        // The note goes together with the copy; left behind, it would take up one of the limited
        // entries.
        noteUnsavedEditsOrigin(copy, {});
        // Removed on the writes queue so that it comes after a write of the same copy queued
        // earlier. Removed directly, the file could be made again by that write.
        DatabaseStore::writesQueue().async([copy] { QFile::remove(copy); });
    }
    if (std::exchange(m_saves.failureCause, std::nullopt)) {
        m_saves.failureText.clear();
        m_store.saveStateChanged();
    }
}

bool UnsavedWork::keepsEditsInUnsavedWork() const
{
    // Needs all three: a file is open, there are unsaved edits, and the file cannot take them. A
    // database without a file is left to the recovery copy instead.
    return !m_store.currentPath().isEmpty() && m_store.isDirty() && (isNotSaved() || m_files.isReadOnly());
}

QString UnsavedWork::quitWithoutSavingNote() const
{
    if (!keepsEditsInUnsavedWork())
        return {};
    // A failed save takes precedence: the read-only wording is used only when no failure is
    // recorded.
    if (!isNotSaved())
        return localized(QStringLiteral("\u201c%1\u201d is open read-only, so the changes made in this window are not "
                                        "in it. If you quit without saving, they're kept on this computer, in Unsaved "
                                        "Work, and offered back the next time you open Quorvel; the file stays as it "
                                        "is."))
            .arg(QFileInfo(m_store.currentPath()).fileName());
    return localized(QStringLiteral("The changes could not be saved to \u201c%1\u201d. If you quit without saving, "
                                    "they're kept on this computer, in Unsaved Work, and offered back the next time "
                                    "you open Quorvel; the file stays as it is."))
        .arg(QFileInfo(m_store.currentPath()).fileName());
}

// ----- the copy of the edits a file did not take --------------------------------------------------

QString UnsavedWork::unsavedEditsCopyTarget()
{
    // The name is chosen once and kept, so later writes bring the same file up to date. The origin
    // is noted at that moment, before the first write, so a copy found after a crash can still be
    // traced to its file.
    if (m_saves.unsavedEditsCopy.isEmpty()) {
        m_saves.unsavedEditsCopy = unsaved_work::newCopyPath();
        noteUnsavedEditsOrigin(m_saves.unsavedEditsCopy, m_store.currentPath());
    }
    return m_saves.unsavedEditsCopy;
}

void UnsavedWork::keepUnsavedEditsInBackground()
{
    // A copy that already holds this revision is not written again, so repeated autosaves and
    // retries without a new edit cost nothing.
    if (m_store.currentPath().isEmpty() || !m_store.isDirty() || m_saves.unsavedEditsCopyRevision == m_store.revision())
        return;
    // Set when the write is queued, not when it ends: a second call at the same revision, made
    // while the first write waits, queues no other. A failure sets it back to 0 below.
    m_saves.unsavedEditsCopyRevision = m_store.revision();
    const QString target = unsavedEditsCopyTarget();
    std::weak_ptr<const bool> alive = m_alive;
    // The closure owns its snapshot, so edits made on the main thread meanwhile do not reach the
    // encoder. On the queue `this` is only passed along; it is used again on the main thread,
    // after the check of `alive`.
    DatabaseStore::writesQueue().async([this, alive, target, snapshot = m_store.database()] {
        std::optional<QString> error;
        try {
            writeIntoStoreFolder(target, encodeDatabaseInParts(snapshot));
        } catch (const Error& e) {
            error = unsaved_work::errorText(e);
        } catch (const std::bad_alloc&) {
            error = unsaved_work::noMemoryText();
        }
        // Success needs no word back, as the revision was recorded when the write was queued.
        if (!error)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, error] {
                // The object may have been destroyed while the result waited in the event loop;
                // this check must come before the first use of a member.
                if (alive.expired())
                    return;
                // Written again at the next autosave.
                m_saves.unsavedEditsCopyRevision = 0;
                if (!std::exchange(m_saves.recoveryProblemShown, true))
                    m_store.postMessage(QStringLiteral("Couldn't keep a copy of the unsaved changes"), *error, true);
            },
            Qt::QueuedConnection);
    });
}

void UnsavedWork::editMade()
{
    // Covers only the first edit of a read-only file, which gets its copy without waiting for the
    // autosave. Once the copy has a name, later edits reach it through the autosaves.
    if (m_files.isReadOnly() && m_saves.unsavedEditsCopy.isEmpty())
        keepUnsavedEditsInBackground();
}

bool UnsavedWork::keepUnsavedCopyOfUnsavableFile()
{
    // Both timers stop before the dirty check, so no autosave or retry comes due from them
    // afterwards, even when there is nothing to copy. True means that no edits are left without a
    // copy; false means the write failed.
    m_autosave.stop();
    m_autosave.stopRetrying();
    if (!m_store.isDirty())
        return true;
    // Offered back at the next start as never-saved work is, and saved from
    // there to a file of the user's choice. The copy kept since the first
    // failure is brought up to date rather than joined by a second one.
    const QString target = unsavedEditsCopyTarget();
    bool written = false;
    const TeamDatabase snapshot = m_store.database();
    // Capturing locals by reference works because runDocumentWork returns only once the work has
    // run. A closure queued with async must own its data instead.
    m_store.runDocumentWork(DocumentWork::saving, m_store.displayTitle(), [&written, &snapshot, target] {
        try {
            writeIntoStoreFolder(target, encodeDatabaseInParts(snapshot));
            // Reached only when neither the encoding nor the write threw; the handlers are empty
            // because the result is told by this flag alone.
            written = true;
        } catch (const Error&) {
        } catch (const std::bad_alloc&) {
        }
    });
    // Recorded only on success, so after a failure a later call does not take the copy for up to
    // date.
    if (written)
        m_saves.unsavedEditsCopyRevision = m_store.revision();
    return written;
}

// ----- never-saved work ---------------------------------------------------------------------------

const QString& UnsavedWork::recoveryTarget()
{
    // Gives the same path until the recovery file is discarded or another copy is recovered, so
    // each autosave replaces the last copy.
    if (m_saves.recoveryPath.isEmpty())
        m_saves.recoveryPath = unsaved_work::newCopyPath();
    return m_saves.recoveryPath;
}

void UnsavedWork::recoveryWriteFinished(const std::optional<QString>& error)
{
    // A success rearms the message. With failures at autosaves 1 and 2, a success at 3 and a
    // failure at 4, the user is told at 1 and at 4.
    if (!error) {
        m_saves.recoveryProblemShown = false;
        return;
    }
    if (!std::exchange(m_saves.recoveryProblemShown, true))
        unsaved_work::tellRecoveryProblem(m_store, *error);
}

void UnsavedWork::discardRecoveryFile()
{
    if (!m_saves.recoveryPath.isEmpty()) {
        const QString path = m_saves.recoveryPath;
        // Queued behind a recovery write still waiting, which would otherwise bring the file back
        // after its removal.
        DatabaseStore::writesQueue().async([path] { QFile::remove(path); });
    }
    // Cleared at once although the removal is still to run: work begun after this gets a new name,
    // which the queued removal cannot hit.
    m_saves.recoveryPath.clear();
}

void UnsavedWork::keepUnsavedCopy()
{
    // A database with a file has its edits kept by keepUnsavedEditsInBackground or
    // keepUnsavedCopyOfUnsavableFile, not as a recovery copy.
    if (!m_store.currentPath().isEmpty())
        return;
    if (!m_store.hasContent()) {
        discardRecoveryFile();
        return;
    }
    // Named only once written: a copy that failed leaves no path behind.
    const QString target = m_saves.recoveryPath.isEmpty() ? unsaved_work::newCopyPath() : m_saves.recoveryPath;
    std::optional<QString> error;
    const TeamDatabase snapshot = m_store.database();
    // Waits for the write, unlike the autosave's recovery write, since the program may be about to
    // end.
    m_store.runDocumentWork(DocumentWork::saving, m_store.displayTitle(), [&error, &snapshot, target] {
        try {
            writeIntoStoreFolder(target, encodeDatabaseInParts(snapshot));
        } catch (const Error& e) {
            error = unsaved_work::errorText(e);
        } catch (const std::bad_alloc&) {
            error = unsaved_work::noMemoryText();
        }
    });
    if (!error)
        m_saves.recoveryPath = target;
    recoveryWriteFinished(error);
}

void UnsavedWork::prepareToQuitWithoutSaving()
{
    // Stopped first, so that no autosave comes due from the quiet wait while the copy is being
    // written.
    m_autosave.stop();
    if (m_store.currentPath().isEmpty() && m_store.isDirty())
        keepUnsavedCopy();
    else if (keepsEditsInUnsavedWork())
        // Edits the file could not take (or, read-only, takes none of) are
        // not given up by quitting: what the quit question said is kept.
        (void)keepUnsavedCopyOfUnsavableFile();
}

// ----- another database in place of this one ------------------------------------------------------

QString UnsavedWork::giveUpUnsavedEditsCopy()
{
    // Takes the copy away from the store's state and hands its path to the caller. The file itself
    // is not touched here, so what becomes of it is up to the caller; an empty result means there
    // was no copy.
    const QString copy = std::exchange(m_saves.unsavedEditsCopy, QString());
    if (copy.isEmpty())
        return copy;
    m_saves.unsavedEditsCopyRevision = 0;
    noteUnsavedEditsOrigin(copy, {});
    return copy;
}

void UnsavedWork::databaseReplaced()
{
    // A retry still waiting belongs to the database that was just replaced and would otherwise act
    // on the new one.
    m_autosave.stopRetrying();
    // Only the path is forgotten; the file and its origin note are left as they are. The new
    // database gets a copy name of its own if it ever needs one.
    m_saves.unsavedEditsCopy.clear();
    m_saves.unsavedEditsCopyRevision = 0;
    if (std::exchange(m_saves.failureCause, std::nullopt)) {
        m_saves.failureText.clear();
        m_store.saveStateChanged();
    }
}

// ----- the copies and the next start --------------------------------------------------------------

QString UnsavedWork::unsavedWorkFolder()
{
    const QString folder = applicationDataFolder() + QStringLiteral("/Unsaved Work");
    // Runs on each request for the folder, so a folder deleted during the session is made again
    // before the next copy gets its path.
    makePrivateFolder(folder);
    return folder;
}

QStringList UnsavedWork::unsavedWorkFiles()
{
    QStringList paths;
    const QString folder = unsavedWorkFolder();
    // A folder that is a link (or open to others) is not the store's own.
    if (!folderWriteProblem(folder).isEmpty())
        return paths;
    // Comes after the folder check, so that nothing is deleted in a folder the store does not
    // accept as its own.
    removeLeftoverTemporaries(folder, QString());
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& item : items) {
        // The suffix is the part after the last dot, so "Unsaved-X.rurozu.unreadable" has the
        // suffix "unreadable" and is left out.
        if (item.suffix() == QLatin1String("rurozu") && isPlainFile(item.absoluteFilePath()))
            paths << item.absoluteFilePath();
    }
    // Decides the order of the questions at the next start: the latest work is offered first.
    sortNewestModifiedFirst(paths);
    return paths;
}

void UnsavedWork::noteUnsavedEditsOrigin(const QString& copy, const QString& file)
{
    // Only the file name is compared, not the folder. The tab closes the name, so a name that
    // merely begins with another one does not match.
    const QString name = QFileInfo(copy).fileName() + QLatin1Char('\t');
    QStringList origins = UserDefaults::standard().stringListValue(unsaved_work::unsavedOriginsKey);
    const qsizetype before = origins.size();
    // Removing old entries before adding one keeps at most one entry per copy. With an empty
    // `file`, this removal is the whole job.
    origins.erase(std::remove_if(origins.begin(), origins.end(), [&](const QString& o) { return o.startsWith(name); }),
                  origins.end());
    if (!file.isEmpty())
        origins.prepend(name + file);
    if (origins.size() > unsaved_work::unsavedOriginsKept)
        origins.resize(unsaved_work::unsavedOriginsKept);
    // Clearing a note that was not there changes nothing, so the defaults are not written.
    if (!file.isEmpty() || origins.size() != before)
        UserDefaults::standard().setValue(unsaved_work::unsavedOriginsKey, origins);
}

QString UnsavedWork::unsavedEditsOrigin(const QString& copy)
{
    const QString name = QFileInfo(copy).fileName() + QLatin1Char('\t');
    for (const QString& origin : UserDefaults::standard().stringListValue(unsaved_work::unsavedOriginsKey)) {
        // Everything after the first tab is the path, so a path that itself holds a tab comes back
        // whole.
        if (origin.startsWith(name))
            return origin.mid(name.size());
    }
    return {};
}

void UnsavedWork::offerUnsavedWorkRecovery()
{
    if (m_recoveryOffered)
        return;
    // Set before the check for headless use, so a second call does nothing even when the first
    // could not ask.
    m_recoveryOffered = true;
    // Headless, the question is not asked: the copies stay for a later run.
    if (!m_store.canAsk())
        return;

    for (const QString& path : unsavedWorkFiles()) {
        // Checked again for each copy, because events can run while a question is up. Recovering
        // now would replace a database opened or edited meanwhile.
        if (!m_store.currentPath().isEmpty() || m_store.isDirty())
            return;
        QByteArray bytes;
        TeamDatabase decoded;
        enum class Outcome { read, damaged, noMemory } outcome = Outcome::read;
        m_store.runDocumentWork(DocumentWork::opening, QFileInfo(path).completeBaseName(),
                                [&bytes, &decoded, &outcome, path] {
                                    try {
                                        // The raw bytes are kept beside the decoded database: if
                                        // records had to be left out, they are what gets put aside
                                        // as the original.
                                        bytes = readFileBounded(path, maxDatabaseFileBytes);
                                        decoded = decodeDatabase(bytes);
                                    } catch (const Error&) {
                                        outcome = Outcome::damaged;
                                    } catch (const std::bad_alloc&) {
                                        outcome = Outcome::noMemory;
                                    }
                                });
        if (outcome == Outcome::damaged) {
            // Never offered again, and never lost: set aside under a name the
            // listing skips.
            QFile::rename(path, path + QStringLiteral(".unreadable"));
            continue;
        }
        if (outcome == Outcome::noMemory)
            continue; // not damaged: offered again at the next start
        std::map<QString, qint64> dropped;
        // Taken out before `decoded` is moved from below; the list is still needed afterwards for
        // the report.
        std::swap(dropped, decoded.droppedOnDecode);

        const QString name = decoded.name.isEmpty() ? localized(QStringLiteral("Untitled Database")) : decoded.name;
        const QDateTime modified = fileModificationDate(path);
        const QString date = modified == unsaved_work::distantPast()
            ? QString()
            : QLocale().toString(modified.toLocalTime().date(), QLocale::ShortFormat);
        // Read before the note is erased further down, as the wording depends on it.
        const QString origin = unsavedEditsOrigin(path);
        // The values go to arg() in one call, which fills all the places in one pass. Chained
        // calls would also replace a "%2" that happens to stand in a database's name.
        const QString text = origin.isEmpty()
            ? localized(QStringLiteral("Quorvel kept a database that was never saved to a file: \u201c%1\u201d \u2014 %2, "
                                       "last changed %3.\n\nRecover opens it and asks where to save it. Discard moves "
                                       "it to your automatic backups, so it can still be restored later."))
                  .arg(name, unsaved_work::summaryOf(decoded), date)
            : localized(QStringLiteral("Quorvel kept changes that could not be saved to \u201c%4\u201d: \u201c%1\u201d "
                                       "\u2014 %2, last changed %3.\n\nRecover opens them and asks where to save them. "
                                       "Discard moves them to your automatic backups, so they can still be restored "
                                       "later."))
                  .arg(name, unsaved_work::summaryOf(decoded), date, QDir::toNativeSeparators(origin));
        // No answer (an alert up meanwhile) is "Not Now": the copies stay.
        const int choice = m_store
                               .ask(localized(QStringLiteral("Recover unsaved work?")), text,
                                    {localized(QStringLiteral("Recover\u2026")), localized(QStringLiteral("Not Now")),
                                     localized(QStringLiteral("Discard"))})
                               .value_or(1);
        // Recovered or discarded, the copy no longer counts as edits waiting for that file. "Not
        // Now" keeps the note, so the next start can name the file again.
        if (choice != 1)
            noteUnsavedEditsOrigin(path, {});

        if (choice == 0) {
            // Records left out while reading are reported as on opening, and
            // the copy's bytes are kept aside before autosave rewrites it.
            // When they cannot be kept aside, the copy is left alone (and
            // offered again at the next start) and this work gets a copy
            // file of its own.
            std::optional<UnreadableOriginalCopy> originalCopy;
            // Must come before the recovery path is set: from then on an autosave may write over
            // the copy, and the records that could not be read would be gone.
            if (!dropped.empty())
                originalCopy = m_files.keepUnreadableOriginal(bytes, QFileInfo(path).completeBaseName());
            const bool keepsTheCopy = dropped.empty() || originalCopy;
            m_files.putRecoveredInPlace(std::move(decoded), dropped);
            // Taking over the path makes the offered copy this database's recovery copy, so
            // autosaves update it and no second file appears beside it.
            m_saves.recoveryPath = keepsTheCopy ? path : unsaved_work::newCopyPath();
            m_backups.resetAutoBackupBaseline();
            m_store.databaseSwitched();
            m_store.postMessage(
                QStringLiteral("Recovered unsaved work"),
                QStringLiteral("It stays safe on this computer until you save it to a file (File \u25b8 Save)."),
                false);
            if (!dropped.empty())
                m_files.reportUnreadableRecords(dropped, originalCopy);
            m_files.offerSaveAsSoon();
            // Only one database can be open, so the other copies are not asked about now; they
            // stay in the folder for a later start.
            return;
        }
        if (choice == 2) {
            // The database's name and ID go along with the path, as the backup is filed from a
            // copy whose own file name is only a UUID. The loop then goes on to the next copy.
            m_backups.fileAsAutoBackup(path, name, decoded.databaseID);
            continue;
        }
        // Ends the whole round, not just this question: older copies are not asked about either,
        // and stay where they are.
        return; // "Not Now"
    }
}

} // namespace qvl
