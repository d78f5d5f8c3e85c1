#include "platform/cloud/folder/folder_account.h"

#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <map>
#include <mutex>
#include <tuple>

namespace qvl {

namespace folder_account {
namespace {

using namespace folder_cloud_store;

constexpr qint64 accountFileMaxBytes = 4096;
// Accounts told as merged at most: the writers' logs may name many.
constexpr qsizetype maxMergedAccounts = 256;

// Account files of single computers, by name.
QStringList ownAccountFiles(const QString& root)
{
    QStringList names;
    const QStringList entries = listFolder(root, {QLatin1String(ownAccountPrefix) + QStringLiteral("*.json")},
                                           QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const QLatin1String prefix(ownAccountPrefix);
    for (const QString& name : entries) {
        const QString id = name.mid(prefix.size(), name.size() - prefix.size() - 5);
        if (isWriterID(id))
            names << name;
        if (names.size() >= maxAccountFiles)
            break;
    }
    return names;
}

using AccountSeen = AccountFile;

// Account files as last read, by path: each call of every operation
// reads the account, and a file is read again only once it is not as it
// was when read (see `stillAsRead`). A bound of them is kept.
struct AccountRead {
    FileStamp stamp;
    qint64 takenMs = 0;
    std::optional<AccountSeen> seen;
};
constexpr std::size_t maxAccountReadsKept = 4096;

std::optional<AccountSeen> accountIn(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, AccountRead> kept;
    const auto stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    {
        const std::lock_guard lock(mutex);
        const auto it = kept.find(path);
        if (it != kept.end() && stillAsRead(it->second.stamp, it->second.takenMs, stamp))
            return it->second.seen;
    }
    const qint64 takenMs = QDateTime::currentMSecsSinceEpoch();
    const auto bytes = readBounded(path, accountFileMaxBytes);
    const std::optional<AccountSeen> seen = bytes ? readAccountFile(*bytes) : std::nullopt;
    const std::lock_guard lock(mutex);
    if (kept.size() >= maxAccountReadsKept && !kept.count(path))
        kept.clear();
    kept[path] = AccountRead{*stamp, takenMs, seen};
    return seen;
}

// Earlier made first (no time counts as earliest), then the lower name:
// every computer that reads the same files orders them alike.
bool madeBefore(const AccountSeen& a, const AccountSeen& b)
{
    const auto key = [](const AccountSeen& s) {
        return std::make_tuple(s.created.isValid() ? 1 : 0,
                               s.created.isValid() ? s.created.toMSecsSinceEpoch() : qint64(0), s.name);
    };
    return key(a) < key(b);
}

CloudAccount accountOfFiles(const FolderPlace& place)
{
    // By name, each at the earliest time any file gives it.
    std::map<QString, AccountSeen> accounts;
    const auto take = [&accounts](const std::optional<AccountSeen>& seen) {
        if (!seen)
            return;
        const auto it = accounts.find(seen->name);
        if (it == accounts.end())
            accounts.emplace(seen->name, *seen);
        else if (madeBefore(*seen, it->second))
            it->second = *seen;
    };
    take(accountIn(place.inRoot(accountFileName)));
    for (const QString& name : ownAccountFiles(place.root))
        take(accountIn(place.root + QLatin1Char('/') + name));
    if (accounts.empty())
        return {};
    const AccountSeen* first = nullptr;
    for (const auto& [name, seen] : accounts) {
        if (!first || madeBefore(seen, *first))
            first = &seen;
    }
    CloudAccount account{CloudAccountStatus::available, first->name, {}};
    for (const auto& [name, seen] : accounts) {
        if (name != first->name)
            account.mergedAccounts << name;
    }
    return account;
}

// The account the writers' logs settle on, if any names one: the one the
// most writers joined last (a writer that merged into another joins that
// one), then the one whose joining line comes first. Neither a file's time
// nor its name counts.
std::optional<CloudAccount> joinedAccount(const FolderIndex& index)
{
    struct Tally {
        std::size_t writers = 0;
        ChangeOrder first;
    };
    std::map<QString, Tally> tallies;
    for (const auto& [writer, joins] : index.accountJoins) {
        if (joins.latest.isEmpty())
            continue;
        Tally& tally = tallies[joins.latest];
        if (tally.writers++ == 0 || isBefore(joins.order, tally.first))
            tally.first = joins.order;
    }
    if (tallies.empty())
        return std::nullopt;
    const auto best = std::min_element(tallies.begin(), tallies.end(), [](const auto& a, const auto& b) {
        if (a.second.writers != b.second.writers)
            return a.second.writers > b.second.writers;
        return isBefore(a.second.first, b.second.first);
    });
    CloudAccount account{CloudAccountStatus::available, best->first, {}};
    for (const auto& [writer, joins] : index.accountJoins) {
        for (const QString& name : joins.named) {
            if (account.mergedAccounts.size() >= maxMergedAccounts)
                return account;
            if (name != account.userRecordName && !account.mergedAccounts.contains(name))
                account.mergedAccounts << name;
        }
    }
    return account;
}

// This computer's own joining line, as a read of its log would note it.
void noteOwnJoin(FolderIndex& index, const FolderLogEntry& entry, const QString& writer)
{
    AccountJoins& joins = index.accountJoins[writer];
    if (!joins.named.contains(entry.name))
        joins.named << entry.name;
    joins.latest = entry.name;
    joins.order = ChangeOrder{entry.counter, writer, 0};
}

} // namespace
} // namespace folder_account

namespace folder_cloud_store {

std::optional<AccountFile> readAccountFile(const QByteArray& bytes)
{
    if (bytes.size() > folder_account::accountFileMaxBytes)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    AccountFile seen;
    seen.name = o.value(QStringLiteral("userRecordName")).toString();
    if (!shortText(seen.name))
        return std::nullopt;
    seen.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
    return seen;
}

using folder_account::accountIn;
using folder_account::AccountSeen;
using folder_account::madeBefore;
using folder_account::ownAccountFiles;

bool hasAccountFile(const FolderPlace& place)
{
    const auto shared = entryStatOf(place.inRoot(accountFileName));
    return (shared && S_ISREG(shared->st_mode)) || !ownAccountFiles(place.root).isEmpty();
}

namespace {

CloudAccount accountNow(const FolderPlace& place, FolderIndex& index)
{
    if (!index.zonesRead)
        refreshZones(index, place.root);
    if (const auto joined = folder_account::joinedAccount(index)) {
        // Every account a file names is merged too: a computer that took
        // one of them before its writers' lines arrived keeps its data.
        const CloudAccount fromFiles = folder_account::accountOfFiles(place);
        CloudAccount account = *joined;
        for (const QString& name : QStringList{fromFiles.userRecordName} + fromFiles.mergedAccounts) {
            if (!name.isEmpty() && name != account.userRecordName && !account.mergedAccounts.contains(name))
                account.mergedAccounts << name;
        }
        return account;
    }
    return folder_account::accountOfFiles(place);
}

} // namespace

CloudAccount readAccount(const FolderPlace& place, FolderIndex& index)
{
    CloudAccount account = accountNow(place, index);
    index.accountName = account.userRecordName;
    index.accountReadAt.start();
    return account;
}

QString accountNameForZone(const FolderPlace& place, FolderIndex& index)
{
    if (index.zonesRead && index.zonesReadAt.isValid() && index.zonesReadAt.elapsed() < zonesFreshMs
        && index.accountReadAt.isValid() && index.accountReadAt.elapsed() < zonesFreshMs)
        return index.accountName;
    return readAccount(place, index).userRecordName;
}

void joinAccount(const FolderPlace& place, FolderIndex& index, const QString& writer,
                 const SharedAccess& access)
{
    const CloudAccount account = readAccount(place, index);
    if (account.status != CloudAccountStatus::available || account.userRecordName.isEmpty())
        return;
    const auto joined = index.accountJoins.find(writer);
    if (joined != index.accountJoins.end() && joined->second.latest == account.userRecordName)
        return;
    FolderLogEntry entry;
    entry.op = FolderLogEntry::Op::joinAccount;
    entry.name = account.userRecordName;
    const QString logName = ownLog(databaseLogPrefix, writer);
    try {
        entry.counter = nextCounter(index, writer, 0);
        LogAppender log(place.root + QLatin1Char('/') + logName, access);
        log.add(encodeFolderLogLine(entry));
        log.write();
        index.logs[logName].written = log.size();
    } catch (const CloudError&) {
        // Said at a later call: nothing waits for it.
        return;
    }
    folder_account::noteOwnJoin(index, entry, writer);
}

void makeAccount(const FolderPlace& place, const QString& writer, const QDateTime& now,
                 const SharedAccess& access)
{
    QJsonObject o;
    o.insert(QStringLiteral("accountID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("userRecordName"), QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128));
    o.insert(QStringLiteral("created"), now.toUTC().toString(Qt::ISODateWithMs));
    const QByteArray bytes = QJsonDocument(o).toJson();
    // This computer's own file first: the shared one may be overwritten by
    // another computer's at any time, this one never.
    writeFile(place.root + QLatin1Char('/') + QLatin1String(ownAccountPrefix) + writer + QStringLiteral(".json"),
              bytes, access);
    if (!entryStatOf(place.inRoot(accountFileName)))
        writeFile(place.inRoot(accountFileName), bytes, access);
}

} // namespace folder_cloud_store

} // namespace qvl
