#include "store/document_file.h"

#include "model/localization.h"
#include "store/database_store.h"
#include "store/document_reading.h"

#include <QStringList>

#include <utility>

namespace qvl {

namespace document_file {
namespace {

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
    return lock && standardizedFilePath(lock->documentPath()) == standardizedFilePath(path);
}

void DocumentFile::releaseReadAhead()
{
    document_file::releaseOnWritesQueue(std::exchange(readAhead, nullptr));
}

std::shared_ptr<FileReadAhead> DocumentFile::takeReadAhead()
{
    return std::exchange(readAhead, nullptr);
}


QString heldFileReadOnlyReason(const QString& fileName, const QString& holder)
{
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
    const int cancel = noteOnly ? 2 : 1;
    if (choice == cancel)
        return HeldFileAnswer::cancel;
    if (noteOnly && choice == 1)
        return HeldFileAnswer::takeOver;
    // Any other answer (the question closed some other way) opens the file
    // read-only: nothing is written over another program's file.
    return HeldFileAnswer::openReadOnly;
}

} // namespace qvl
