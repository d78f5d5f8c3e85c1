#pragma once

#include <QString>
#include <QStringList>

namespace qvl {

// Where the program's file dialogs start, so that each opens where the user
// works and never in the program's own folder: the folder the user set for
// that kind of file (a folder of Preferences ▸ Folders & Fees) when it
// exists, else the folder a dialog of the same kind was last answered in,
// else the user's Documents folder. A kind is a short name: a file
// extension ("pdf", "rurozu") or a name for a folder chooser. The folders
// are remembered in this computer's user defaults. Main thread only.
class FileDialogFolders {
public:
    static QString startFolder(const QString& kind, const QString& preferred = {});
    // Remembers the folder of a chosen file, or a chosen folder itself.
    static void remember(const QString& kind, const QString& chosenPath);
    // The kind of a dialog offering these extensions: the first one, in
    // lower case; "file" when there is none.
    static QString kindOf(const QStringList& extensions);
    // The kind of a save dialog suggesting this name: its extension.
    static QString kindOfName(const QString& suggestedName);
    // The suggested name inside the start folder, so no dialog resolves it
    // against the working folder.
    static QString startPath(const QString& kind, const QString& suggestedName, const QString& preferred = {});
    // The user defaults key a kind is remembered under.
    static QString key(const QString& kind);
};

} // namespace qvl
