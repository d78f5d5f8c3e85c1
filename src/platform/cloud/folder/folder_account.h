#pragma once

// The account of a shared folder's data. Each computer that finds no account
// when sync is turned on makes one in a file of its own, so that two
// computers doing so at once (each through a service that has not brought
// the other's file yet) never overwrite each other's: once both files are
// there, every computer reads the same accounts and takes the same one as
// the folder's, the others merged into it.

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_place.h"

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

struct FolderIndex;

// Whether the environment folder holds an account file of this layout (a
// plain file: a link or anything else under its name is none).
bool hasAccountFile(const FolderPlace& place);

// The folder's account, under its lock and with `index` held (its database
// logs are read first when they were never read). It is what the computers
// that sync in the folder wrote in their logs when they joined it: the
// account the most of them joined last, then the one joined first (by the
// joining lines' order). A file alone never makes an account the folder's,
// and one that goes again takes nothing with it. Only while no log names
// an account yet (a folder being set up) the account files decide: of every
// account there, the one made first (then the lowest name). Every other
// account the logs or files name (made at once over the same data, or
// joined before) is in `mergedAccounts`. None (couldNotDetermine) while
// neither logs nor files name one.
CloudAccount readAccount(const FolderPlace& place, FolderIndex& index);
// The name of that account for a fetch of one zone: the one the last read
// found when it and the database logs were read moments ago (a round's
// fetch of the zone list), so that a round over thousands of zones lists
// the account files once, not once a zone.
QString accountNameForZone(const FolderPlace& place, FolderIndex& index);

// Under the folder's lock, with `index` held and its database logs read:
// when this computer's database log does not say it joined the folder's
// account yet, says so (a line of its own log). A computer that cannot
// write its log now joins at a later call.
void joinAccount(const FolderPlace& place, FolderIndex& index, const QString& writer,
                 const SharedAccess& access);

// Makes `writer`'s account file, made at `now`, and the shared one that
// earlier versions of this layout read when it is not there yet.
void makeAccount(const FolderPlace& place, const QString& writer, const QDateTime& now,
                 const SharedAccess& access);

} // namespace qvl::folder_cloud_store
