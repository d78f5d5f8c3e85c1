/*
 * Decides how the program treats a database file that another program or a newer version may also
 * use, and keeps a file read ahead until its open. The sentence and button functions hold no
 * state: a caller shows the list from `heldFileButtons` and passes the pressed index to
 * `heldFileAnswer` with the same `noteOnly`, as an index has meaning only for that list. A
 * read-ahead is either taken by the caller or released to the writes queue, and the destructor
 * releases one still held.
 */
#include "store/document/document_file.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"

#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace qvl {

namespace document_file {
namespace {

// The share is moved into the queued closure, so the calling thread keeps none; `mutable` lets the
// closure clear it there.
void releaseOnWritesQueue(std::shared_ptr<FileReadAhead> ahead)
{
    // The last share may hold a whole database, whose freeing would hold
    // up the main thread.
    if (ahead)
        DatabaseStore::writesQueue().async([ahead = std::move(ahead)]() mutable { ahead = nullptr; });
}

} // namespace
} // namespace document_file

DocumentFile::~DocumentFile()
{
    releaseReadAhead();
}

bool DocumentFile::isLockedHere(const QString& path) const
{
    // Both paths are standardized first, so two spellings of one file match; without a lock the
    // answer is false.
    return lock && standardizedFilePath(lock->documentPath()) == standardizedFilePath(path);
}

void DocumentFile::releaseReadAhead()
{
    // The member is emptied before queueing, so a second call, or one after `takeReadAhead`,
    // queues nothing.
    document_file::releaseOnWritesQueue(std::exchange(readAhead, nullptr));
}

std::shared_ptr<FileReadAhead> DocumentFile::takeReadAhead()
{
    return std::exchange(readAhead, nullptr);
}


QString heldFileReadOnlyReason(const QString& fileName, const QString& holder)
{
    // Both values go in through one `arg` call, so a file name containing "%2" is not itself
    // filled in.
    return localized(QStringLiteral("\u201c%1\u201d is open in Quorvel by %2. So that neither of you loses changes, "
                                    "only one program can save it at a time: here it is open read-only, and nothing "
                                    "will be saved over it. Save As keeps your changes in a new file."))
        .arg(fileName, holder);
}

QStringList heldFileButtons(bool noteOnly)
{
    QStringList buttons{localized(QStringLiteral("Open Read-Only"))};
    if (noteOnly)
        buttons << localized(QStringLiteral("Open Anyway"));
    buttons << localized(QStringLiteral("Cancel"));
    return buttons;
}

HeldFileAnswer heldFileAnswer(int choice, bool noteOnly)
{
    // Cancel is the last button: index 2 of three with `noteOnly`, else 1 of two. So choice 1
    // takes over in the first case and cancels in the second.
    const int cancel = noteOnly ? 2 : 1;
    if (choice == cancel)
        return HeldFileAnswer::cancel;
    if (noteOnly && choice == 1)
        return HeldFileAnswer::takeOver;
    // Any other answer (the question closed some other way) opens the file
    // read-only: nothing is written over another program's file.
    return HeldFileAnswer::openReadOnly;
}

QString noLockNote(const QString& path)
{
    return localized(QStringLiteral("This folder takes no file locks: another computer that opens \u201c%1\u201d from "
                                    "it while it is open here is not detected."))
        .arg(QFileInfo(path).fileName());
}

QString restoredBackupTarget(const QString& overDamaged, bool detached, const std::optional<QUuid>& backupID,
                             const std::optional<QUuid>& openID, const QString& openPath)
{
    if (!overDamaged.isEmpty())
        return overDamaged;
    // Two absent IDs compare equal.
    return !detached && backupID == openID ? openPath : QString();
}

QString newerVersionReason(const QString& fileName, qint64 writtenVersion, const QStringList& unknownNames)
{
    const qint64 currentVersion = TeamDatabase().schemaVersion;
    // Either sign is enough: an equal version with one unknown name still gives a sentence. Of
    // seven names, the first five are shown.
    if (writtenVersion <= currentVersion && unknownNames.isEmpty())
        return {};
    // Saved here, the file would lose what the newer version keeps in it,
    // with no copy anywhere.
    return (writtenVersion > currentVersion
                ? localized(QStringLiteral("\u201c%1\u201d was written by a newer version of Quorvel (its format "
                                           "version is %2; this version writes version %3)."))
                      .arg(fileName)
                      .arg(writtenVersion)
                      .arg(currentVersion)
                : localized(QStringLiteral("\u201c%1\u201d was written by a newer version of Quorvel: it holds data "
                                           "this version does not know (%2)."))
                      .arg(fileName, unknownNames.mid(0, 5).join(QStringLiteral(", "))))
        + QLatin1Char(' ')
        + localized(QStringLiteral("So that none of it is lost, it is open read-only: nothing will be saved over "
                                   "it. To keep changes you make here, save them to a new file with Save As."));
}

} // namespace qvl
