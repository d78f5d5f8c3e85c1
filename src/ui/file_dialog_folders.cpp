/*
 * Finds a dialog's start folder by trying candidates in order and taking the first that exists on
 * disk. remember stores an answered folder under a key made from the kind, and startFolder reads
 * it back, so both must be given the same kind.
 */
#include "ui/file_dialog_folders.h"

#include "platform/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qvl {

namespace file_dialog_folders {
namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace
} // namespace file_dialog_folders

QString FileDialogFolders::key(const QString& kind)
{
    // "PDF" and "pdf" share the key qvl.lastFolder.pdf; an empty kind shares the one of "file",
    // the fallback of kindOf and kindOfName.
    return QStringLiteral("qvl.lastFolder.") + (kind.isEmpty() ? QStringLiteral("file") : kind.toLower());
}

QString FileDialogFolders::startFolder(const QString& kind, const QString& preferred)
{
    if (file_dialog_folders::isFolder(preferred))
        return QDir(preferred).absolutePath();
    const QString last = UserDefaults::standard().stringValue(key(kind));
    // A remembered folder may have been deleted or unmounted since, so it is checked again at each
    // use.
    if (file_dialog_folders::isFolder(last))
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (file_dialog_folders::isFolder(documents))
        return documents;
    // A system without a Documents folder still starts at home, never in
    // the folder the program was started from.
    return QDir::homePath();
}

void FileDialogFolders::remember(const QString& kind, const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QFileInfo chosen(chosenPath);
    // "/a/b.pdf" gives "/a", even when the file is not written yet; an existing folder gives
    // itself.
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    if (!file_dialog_folders::isFolder(folder))
        return;
    if (UserDefaults::standard().stringValue(key(kind)) != folder)
        UserDefaults::standard().setValue(key(kind), folder);
}

QString FileDialogFolders::kindOf(const QStringList& extensions)
{
    for (const QString& extension : extensions) {
        if (!extension.isEmpty())
            return extension.toLower();
    }
    return QStringLiteral("file");
}

QString FileDialogFolders::kindOfName(const QString& suggestedName)
{
    // Only the part after the last dot counts: "meet.tar.gz" gives "gz".
    const QString suffix = QFileInfo(suggestedName).suffix();
    return suffix.isEmpty() ? QStringLiteral("file") : suffix.toLower();
}

QString FileDialogFolders::startPath(const QString& kind, const QString& suggestedName, const QString& preferred)
{
    const QDir folder(startFolder(kind, preferred));
    // A folder in the suggested name is dropped, since QDir::filePath returns an absolute path
    // unchanged and would bypass the start folder.
    return suggestedName.isEmpty() ? folder.absolutePath() : folder.filePath(QFileInfo(suggestedName).fileName());
}

} // namespace qvl
