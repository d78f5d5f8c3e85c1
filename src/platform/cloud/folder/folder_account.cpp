#include "platform/cloud/folder/folder_account.h"

#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <map>
#include <tuple>

namespace qvl {

namespace folder_account {
namespace {

using namespace folder_cloud_store;

constexpr qint64 accountFileMaxBytes = 4096;

// Account files of single computers, by name.
QStringList ownAccountFiles(const QString& root)
{
    QStringList names;
    const QStringList entries = QDir(root).entryList({QLatin1String(ownAccountPrefix) + QStringLiteral("*.json")},
                                                     QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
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

std::optional<AccountSeen> accountIn(const QString& path)
{
    const auto bytes = readBounded(path, accountFileMaxBytes);
    if (!bytes)
        return std::nullopt;
    return readAccountFile(*bytes);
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

bool hasAccountFile(const FolderCloudStore& store)
{
    return lstatOf(inRoot(store, accountFileName)).has_value() || !ownAccountFiles(store.root()).isEmpty();
}

CloudAccount readAccount(const FolderCloudStore& store)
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
    take(accountIn(inRoot(store, accountFileName)));
    for (const QString& name : ownAccountFiles(store.root()))
        take(accountIn(store.root() + QLatin1Char('/') + name));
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

void makeAccount(const FolderCloudStore& store, const QString& writer, const QDateTime& now,
                 const SharedAccess& access)
{
    QJsonObject o;
    o.insert(QStringLiteral("accountID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("userRecordName"), QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128));
    o.insert(QStringLiteral("created"), now.toUTC().toString(Qt::ISODateWithMs));
    const QByteArray bytes = QJsonDocument(o).toJson();
    // This computer's own file first: the shared one may be overwritten by
    // another computer's at any time, this one never.
    writeFile(store.root() + QLatin1Char('/') + QLatin1String(ownAccountPrefix) + writer + QStringLiteral(".json"),
              bytes, access);
    if (!lstatOf(inRoot(store, accountFileName)))
        writeFile(inRoot(store, accountFileName), bytes, access);
}

} // namespace folder_cloud_store

} // namespace qvl
