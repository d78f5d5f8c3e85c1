#pragma once

// The account of a shared folder's data. Each computer that finds no account
// when sync is turned on makes one in a file of its own, so that two
// computers doing so at once (each through a service that has not brought
// the other's file yet) never overwrite each other's: once both files are
// there, every computer reads the same accounts and takes the same one as
// the folder's, the others merged into it.

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder_cloud_store.h"

#include <QDateTime>
#include <QString>

namespace qvl::folder_cloud_store {

// "account-<computer>.json", one per computer that made an account.
inline constexpr const char* ownAccountPrefix = "account-";
// Account files read at most; each is a few hundred bytes.
inline constexpr qsizetype maxAccountFiles = 256;

// Whether the environment folder holds an account file of this layout.
bool hasAccountFile(const FolderCloudStore& store);

// The folder's account, under its lock: of every account there, the one made
// first (then the lowest name); the others, made at once over the same
// data, are named in `mergedAccounts`. None (couldNotDetermine) while no
// account file reads.
CloudAccount readAccount(const FolderCloudStore& store);

// Makes `writer`'s account file, made at `now`, and the shared one that
// earlier versions of this layout read when it is not there yet.
void makeAccount(const FolderCloudStore& store, const QString& writer, const QDateTime& now,
                 const SharedAccess& access);

} // namespace qvl::folder_cloud_store
