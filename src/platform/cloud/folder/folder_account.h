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
#include <QByteArray>
#include <QString>

#include <optional>

namespace qvl::folder_cloud_store {

// "account-<computer>.json", one per computer that made an account.
inline constexpr const char* ownAccountPrefix = "account-";
// Account files read at most; each is a few hundred bytes.
inline constexpr qsizetype maxAccountFiles = 256;

// What one account file says, read from its bytes (any computer writes
// them): the account's name and when it was made; none (an invalid time)
// for an account of an earlier version, which wrote no time. None at all
// when the file does not name an account in a short plain text.
struct AccountFile {
    QString name;
    QDateTime created;
};
std::optional<AccountFile> readAccountFile(const QByteArray& bytes);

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
