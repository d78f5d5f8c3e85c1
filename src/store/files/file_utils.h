#pragma once

#include <QString>

namespace qvl {

// The store's own folders (the default backups folder, "Auto", "Unsaved
// Work", the application's data folder) hold a team's personal data: they
// are created readable by their owner only, and an existing one is made so.
// Throws Error, with the reason, when the folder is a symbolic link or not a
// folder, or when it cannot be created or made private.
void preparePrivateFolder(const QString& path);
// The same without the reason: false when the folder cannot be used.
bool makePrivateFolder(const QString& path);

// Why the store must not write its files into a folder: it is missing, a
// symbolic link, not a folder, or writable by other users (who could replace
// what is written there). Empty when the folder can be used. A folder the
// user chose is never changed, only refused.
QString folderWriteProblem(const QString& path);
// Throws Error with the problem above.
void requireUsableFolder(const QString& path);
// Why the store must not read its files (backups to offer) from a folder:
// the same, except that a folder the store cannot write to (a
// write-protected stick) is read from all the same. Empty when it can be.
QString folderReadProblem(const QString& path);

// The application's data folder: the user's data location and the
// application's name, one level (Qt's own location adds the organization's
// name, which is the application's name again).
QString applicationDataFolder();

// True when a directory entry of that name exists, whatever it is; unlike
// QFileInfo::exists, a symbolic link counts even when it leads nowhere.
bool entryExists(const QString& path);
// True for a symbolic link (followed or not).
bool isSymbolicLink(const QString& path);
// True for a regular file that is not reached through a symbolic link.
bool isPlainFile(const QString& path);

// Whether a process of this computer with this ID is running (or runs
// under another user); false for an ID no process can have.
bool isProcessRunning(qint64 pid);

} // namespace qvl
