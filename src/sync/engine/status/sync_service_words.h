#pragma once

// The words that name the service the data syncs through, one table per
// service: the engine's notices and status lines, the sync page and the
// sidebar all take them from here, so they cannot disagree about which
// service a setting means or how it is named.
//
// A shared folder is the service for "folder" and for no setting at all
// (the default); every other setting is iCloud's.

#include <QString>

namespace qvl {

// The prefix of a safety backup's name, by the backend it was made for.
// Backups made through a shared folder before it had its own prefix carry
// the iCloud one; the sync state keeps each backup's whole file name, so
// they are found whatever their prefix.
inline constexpr char safetyBackupPrefix[] = "Before iCloud sync - ";
inline constexpr char folderSafetyBackupPrefix[] = "Before folder sync - ";

struct SyncServiceWords {
    bool throughFolder = false;
    // The "cloudSync.backend" value the words are for.
    QString backend;
    // The service's name: the sync page's title, "Folder Sync" or "iCloud
    // Sync" (not localised here).
    QString pageTitle;
    // Where the synced data is kept, as a sentence names it: "the sync
    // folder" or "iCloud"; at the start of a sentence; as an owner ("the
    // sync folder's"); in a title ("the Sync Folder"); as an owner named a
    // second time in one sentence ("the folder's").
    QString place;
    QString placeAtStart;
    QString placeOwner;
    QString placeInTitle;
    QString placeOwnerAgain;
    // The start of the safety backup's file name.
    QString safetyBackupPrefix;
};

const SyncServiceWords& folderServiceWords();
const SyncServiceWords& iCloudServiceWords();
// The words of the service a "cloudSync.backend" setting names.
const SyncServiceWords& syncServiceWords(const QString& backend);

} // namespace qvl
