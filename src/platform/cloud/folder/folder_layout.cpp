#include "platform/cloud/folder/folder_layout.h"

#include "platform/cloud/folder/folder_account.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace qvl {

namespace folder_layout {
namespace {

using folder_cloud_store::SharedAccess;

// Moves a folder of the earlier layout to this one: the account goes to
// its new file (the same bytes, so that two computers moving their copies
// at once write the same) and the layout is written; the earlier account
// file goes last, so that a copy of the program that knows only that
// layout finds no account and waits instead of writing into this one. The
// earlier layout's logs and records stay, and are read along.
void moveFromLegacyLayout(const folder_cloud_store::FolderPlace& place, const SharedAccess& access)
{
    namespace f = folder_cloud_store;
    const QString legacy = place.inRoot(f::legacyAccountFileName);
    const auto account = f::readBounded(legacy, 4096);
    if (!account)
        throw f::waitingForFolder(place);
    if (!f::lstatOf(place.inRoot(f::accountFileName)))
        f::writeFile(place.inRoot(f::accountFileName), *account, access);
    f::writeFile(place.inRoot(f::layoutFileName), QByteArray::number(f::folderLayoutVersion) + '\n', access);
    ::unlink(QFile::encodeName(legacy).constData());
}

// Positions past what a token names of its own: a folder may hold more
// writers' logs than a token has room for (tokens are kept whole in the
// sync state, which bounds them). The logs read least far are kept here, in
// this program, under a digest of what they hold that the token names; a
// token naming positions no longer kept (the program started again, or
// they were let go) starts from the beginning, like any token that does
// not read.
constexpr qsizetype maxSpilledBytes = 32 * 1024 * 1024;

struct Spilled {
    std::mutex mutex;
    std::map<QString, std::map<QString, qint64>> byDigest;
    std::vector<QString> order; // oldest first
    qsizetype bytes = 0;
};

Spilled& spilled()
{
    static Spilled store;
    return store;
}

qsizetype spilledCost(const std::map<QString, qint64>& ends)
{
    qsizetype cost = 64;
    for (const auto& [name, end] : ends)
        cost += 96 + 2 * name.size();
    return cost;
}

QString spill(const std::map<QString, qint64>& ends)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [name, end] : ends)
        hash.addData(name.toLatin1() + '=' + QByteArray::number(end) + ';');
    const QString digest = QString::fromLatin1(hash.result().toHex().left(32));
    Spilled& store = spilled();
    const std::lock_guard lock(store.mutex);
    // Kept again: the newest, last to be let go.
    if (const auto was = std::find(store.order.begin(), store.order.end(), digest); was != store.order.end()) {
        store.order.erase(was);
        store.order.push_back(digest);
    } else if (store.byDigest.emplace(digest, ends).second) {
        store.order.push_back(digest);
        store.bytes += spilledCost(ends);
        while (store.bytes > maxSpilledBytes && store.order.size() > 1) {
            const auto it = store.byDigest.find(store.order.front());
            store.bytes -= spilledCost(it->second);
            store.byDigest.erase(it);
            store.order.erase(store.order.begin());
        }
    }
    return digest;
}

std::optional<std::map<QString, qint64>> unspill(const QString& digest)
{
    Spilled& store = spilled();
    const std::lock_guard lock(store.mutex);
    const auto it = store.byDigest.find(digest);
    if (it == store.byDigest.end())
        return std::nullopt;
    return it->second;
}

// The item that names spilled positions: "*=<digest>".
constexpr char spilledItem = '*';
// The item of a token that counts the logs looked at so far.
constexpr char lookedItem = '+';

// How long after its last change a thing must have been read for its
// stamp to tell a later change (two seconds: the coarsest file times kept),
// and how long what was read of it is used at most.
constexpr qint64 settledMs = 2000;
constexpr qint64 reusedForMs = 10'000;

// Folder listings as last taken, by folder and patterns. A listing of many
// names is not kept (a peer's folder of made-up names costs no memory
// here), nor more than a bound of folders.
constexpr qsizetype maxNamesKept = 8192;
constexpr std::size_t maxListingsKept = 20'000;

struct Listing {
    folder_cloud_store::FileStamp stamp;
    qint64 takenMs = 0;
    QStringList names;
};

struct Listings {
    std::mutex mutex;
    std::map<QString, Listing> byKey;
};

Listings& listings()
{
    static Listings kept;
    return kept;
}

} // namespace
} // namespace folder_layout

namespace folder_cloud_store {

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool isWriterID(QStringView text)
{
    if (text.size() != 32)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

std::optional<QString> writerOfLog(const QString& fileName, const char* legacyName, const char* prefix)
{
    if (fileName == QLatin1String(legacyName))
        return QString();
    const QLatin1String start(prefix);
    if (!fileName.startsWith(start) || !fileName.endsWith(QLatin1String(".log")))
        return std::nullopt;
    const QString id = fileName.mid(start.size(), fileName.size() - start.size() - 4);
    if (!isWriterID(id))
        return std::nullopt;
    return id;
}

std::optional<FileStamp> stampOf(const QString& path)
{
    const auto st = lstatOf(path);
    if (!st)
        return std::nullopt;
    return FileStamp{st->st_dev, st->st_ino, qint64(st->st_size),
                     qint64(st->st_mtim.tv_sec) * 1'000'000'000 + st->st_mtim.tv_nsec,
                     qint64(st->st_ctim.tv_sec) * 1'000'000'000 + st->st_ctim.tv_nsec};
}

bool readWellAfterChange(const FileStamp& stamp, qint64 takenMs)
{
    const qint64 lastChangeMs = std::max(stamp.modifiedNs, stamp.changedNs) / 1'000'000;
    return takenMs - lastChangeMs >= folder_layout::settledMs;
}

bool stillAsRead(const FileStamp& stamp, qint64 takenMs, const std::optional<FileStamp>& now)
{
    if (!now || !(*now == stamp))
        return false;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    return readWellAfterChange(stamp, takenMs) && nowMs >= takenMs && nowMs - takenMs < folder_layout::reusedForMs;
}

namespace {

// The listings of the operation running on this thread, by key (see
// `ListingsOfOperation`); none outside one.
thread_local std::map<QString, folder_layout::Listing>* listingsOfOperation = nullptr;

} // namespace

ListingsOfOperation::ListingsOfOperation()
{
    if (listingsOfOperation)
        return;
    listingsOfOperation = new std::map<QString, folder_layout::Listing>();
    m_spans = true;
}

ListingsOfOperation::~ListingsOfOperation()
{
    if (!m_spans)
        return;
    delete listingsOfOperation;
    listingsOfOperation = nullptr;
}

namespace {

// `list`'s names of `folder`, kept under `key` and given again while the
// folder looks as it did (see `stillAsRead`), or within one operation
// while its stamp is the same (see `ListingsOfOperation`). `stampTaken`:
// the folder's stamp the names stand for.
QStringList listedOnce(const QString& key, const QString& folder, const std::function<QStringList()>& list,
                       std::optional<FileStamp>* stampTaken = nullptr)
{
    const auto stamp = stampOf(folder);
    if (stampTaken)
        *stampTaken = stamp;
    if (stamp && listingsOfOperation) {
        const auto it = listingsOfOperation->find(key);
        if (it != listingsOfOperation->end() && it->second.stamp == *stamp)
            return it->second.names;
    }
    folder_layout::Listings& kept = folder_layout::listings();
    if (stamp) {
        const std::lock_guard lock(kept.mutex);
        const auto it = kept.byKey.find(key);
        if (it != kept.byKey.end() && stillAsRead(it->second.stamp, it->second.takenMs, stamp))
            return it->second.names;
    }
    // The time first: a change while the folder is listed is then after it.
    const qint64 takenMs = QDateTime::currentMSecsSinceEpoch();
    QStringList names = list();
    if (!stamp || names.size() > folder_layout::maxNamesKept)
        return names;
    if (listingsOfOperation) {
        if (listingsOfOperation->size() >= folder_layout::maxListingsKept && !listingsOfOperation->count(key))
            listingsOfOperation->clear();
        (*listingsOfOperation)[key] = folder_layout::Listing{*stamp, takenMs, names};
    }
    const std::lock_guard lock(kept.mutex);
    if (kept.byKey.size() >= folder_layout::maxListingsKept && !kept.byKey.count(key))
        kept.byKey.clear();
    kept.byKey[key] = folder_layout::Listing{*stamp, takenMs, names};
    return names;
}

// The names in `folder` that `keep` takes of its entries that are not
// folders (nor links to one), in name order: what `QDir::entryList` gives
// with `QDir::Files | QDir::System | QDir::Hidden`, without the patterns it
// compiles at every call, which cost a round over thousands of zone
// folders more than the listings themselves.
QStringList entriesNotFolders(const QString& folder, const std::function<bool(const QString&)>& keep)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        const QString name = QFile::decodeName(raw);
        if (!keep(name))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(dir), raw, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isFolder)
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QStringList listFolder(const QString& folder, const QStringList& patterns, QDir::Filters filters)
{
    const QString key = folder + QLatin1Char('\n') + patterns.join(QLatin1Char('\n')) + QLatin1Char('\n')
                        + QString::number(int(filters));
    return listedOnce(key, folder, [&] { return QDir(folder).entryList(patterns, filters, QDir::Name); });
}

std::optional<QString> writerOfConflictedCopy(const QString& fileName, const char* prefix)
{
    const QLatin1String start(prefix);
    if (!fileName.startsWith(start) || !fileName.endsWith(QLatin1String(".log"))
        || fileName.size() <= start.size() + 32 + 4 || !fileName.contains(QLatin1String("conflict"), Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView id = QStringView(fileName).mid(start.size(), 32);
    if (!isWriterID(id))
        return std::nullopt;
    return id.toString();
}

QStringList logsIn(const QString& folder, const char* legacyName, const char* prefix, std::size_t limit,
                   std::optional<FileStamp>* stamp)
{
    const QString key = folder + QStringLiteral("\nlogs\n") + QLatin1String(prefix) + QLatin1Char('\n')
                        + QLatin1String(legacyName);
    QStringList names = listedOnce(key, folder, [&] {
        return entriesNotFolders(folder, [&](const QString& name) {
            if (writerOfLog(name, legacyName, prefix))
                return true;
            // A service's conflicted copy of a writer's log is nobody's log:
            // the writer's own log is read, and the writer sends again what
            // its log lost. Told, never passed over without a word.
            if (writerOfConflictedCopy(name, prefix))
                noteLogSetAside(folder + QLatin1Char('/') + name, LogSetAside::conflictedCopy);
            return false;
        });
    }, stamp);
    if (std::size_t(names.size()) > limit)
        names.resize(qsizetype(limit));
    return names;
}

QString ownLog(const char* prefix, const QString& writer)
{
    return QLatin1String(prefix) + writer + QStringLiteral(".log");
}

QByteArray encodePositions(const LogPositions& positions)
{
    const auto logPositions = [](const std::map<QString, qint64>& at) {
        // Past the room of a token, the logs read least far are kept aside.
        std::map<QString, qint64> named = at;
        std::map<QString, qint64> aside;
        if (named.size() > maxLogsPerFolder) {
            std::vector<std::pair<qint64, QString>> byEnd;
            for (const auto& [name, end] : named)
                byEnd.emplace_back(end, name);
            std::sort(byEnd.begin(), byEnd.end());
            for (std::size_t i = 0; i + maxLogsPerFolder < byEnd.size(); ++i) {
                aside.emplace(byEnd[i].second, byEnd[i].first);
                named.erase(byEnd[i].second);
            }
        }
        QByteArray out;
        for (const auto& [name, position] : named) {
            if (!out.isEmpty())
                out += ';';
            out += name.toLatin1() + '=' + QByteArray::number(position);
        }
        if (!aside.empty()) {
            if (!out.isEmpty())
                out += ';';
            out += folder_layout::spilledItem + QByteArray("=") + folder_layout::spill(aside).toLatin1();
        }
        return out;
    };
    QByteArray ends = logPositions(positions.ends);
    if (positions.looked) {
        if (!ends.isEmpty())
            ends += ';';
        ends += folder_layout::lookedItem + QByteArray("=") + QByteArray::number(*positions.looked);
    }
    QByteArray token = QByteArray::number(folderLayoutVersion) + '|' + positions.epoch.toLatin1() + '|' + ends;
    if (positions.waiting) {
        token += '|' + positions.waiting->run.toLatin1() + '.' + QByteArray::number(positions.waiting->seen) + '|'
            + logPositions(positions.waiting->starts);
    } else if (!positions.waitingNames.empty()) {
        token += '|';
        bool first = true;
        for (const QString& name : positions.waitingNames) {
            if (!std::exchange(first, false))
                token += ',';
            token += name.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        }
    }
    return token;
}

std::optional<LogPositions> parsePositions(const QByteArray& token, const char* legacyName, const char* prefix)
{
    std::optional<qint64> looked;
    const auto logPositions = [&](const QByteArray& text) -> std::optional<std::map<QString, qint64>> {
        std::map<QString, qint64> at;
        if (text.isEmpty())
            return at;
        const QList<QByteArray> items = text.split(';');
        if (std::size_t(items.size()) > maxLogsPerFolder + 1)
            return std::nullopt;
        for (const QByteArray& item : items) {
            const qsizetype eq = item.indexOf('=');
            if (eq <= 0)
                return std::nullopt;
            if (item.left(eq) == QByteArray(1, folder_layout::lookedItem)) {
                bool ok = false;
                const qlonglong count = item.mid(eq + 1).toLongLong(&ok);
                if (!ok || count < 0)
                    return std::nullopt;
                looked = count;
                continue;
            }
            if (item.left(eq) == QByteArray(1, folder_layout::spilledItem)) {
                const auto aside = folder_layout::unspill(QString::fromLatin1(item.mid(eq + 1)));
                if (!aside)
                    return std::nullopt;
                for (const auto& [name, end] : *aside)
                    at.emplace(name, end);
                continue;
            }
            const QString name = QString::fromLatin1(item.left(eq));
            bool ok = false;
            const qlonglong position = item.mid(eq + 1).toLongLong(&ok);
            if (!ok || position < 0 || !writerOfLog(name, legacyName, prefix))
                return std::nullopt;
            at[name] = position;
        }
        return at;
    };
    const QList<QByteArray> parts = token.split('|');
    if (parts.size() < 3 || parts.size() > 5 || parts[0] != QByteArray::number(folderLayoutVersion))
        return std::nullopt;
    LogPositions positions;
    positions.epoch = QString::fromLatin1(parts[1]);
    if (parts.size() == 5) {
        const QList<QByteArray> seen = parts[3].split('.');
        bool ok = false;
        const qlonglong number = seen.value(1).toLongLong(&ok);
        if (seen.size() != 2 || seen[0].isEmpty() || seen[0].size() > 64 || !ok || number < 0)
            return std::nullopt;
        const auto starts = logPositions(parts[4]);
        if (!starts)
            return std::nullopt;
        positions.waiting = LogPositions::Waiting{QString::fromLatin1(seen[0]), number, *starts};
    } else if (parts.size() == 4) {
        if (parts[3].isEmpty() || parts[3].size() > maxWaitingTokenBytes + 512)
            return std::nullopt;
        for (const QByteArray& item : parts[3].split(',')) {
            auto decoded = QByteArray::fromBase64Encoding(item, QByteArray::Base64UrlEncoding
                                                                    | QByteArray::AbortOnBase64DecodingErrors);
            const QString name = decoded ? QString::fromUtf8(*decoded) : QString();
            if (!decoded || !isValidCloudRecordName(name) || name.toUtf8() != *decoded)
                return std::nullopt;
            positions.waitingNames.push_back(name);
        }
    }
    const auto ends = logPositions(parts[2]);
    if (!ends)
        return std::nullopt;
    positions.ends = *ends;
    positions.looked = looked;
    return positions;
}

QString thisComputerID()
{
    static const QString id = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        const QString path = folder + QStringLiteral("/sync-folder-computer-id");
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString kept = QString::fromLatin1(file.read(64)).trimmed();
            if (isWriterID(kept))
                return kept;
        }
        const QString made = QUuid::createUuid().toString(QUuid::Id128);
        QDir().mkpath(folder);
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(made.toLatin1() + '\n');
            out.commit();
        }
        return made;
    }();
    return id;
}

QString FolderPlace::inRoot(const char* name) const
{
    return root + QLatin1Char('/') + QLatin1String(name);
}

QString FolderPlace::zoneFolder(const QString& zoneName) const
{
    return root + QStringLiteral("/zones/") + sha256Hex(zoneName);
}

CloudError waitingForFolder(const FolderPlace& place)
{
    return failure(CloudErrorCode::networkFailure,
                   QStringLiteral("Waiting for the folder %1: it is empty, missing or cannot be reached.")
                       .arg(place.folder));
}

void requireZoneFolders(const FolderPlace& place, const QString& zoneFolder, bool zonesChecked)
{
    // The parts down to the zones folder looked at once by the caller: a
    // round over thousands of zones looks at each zone's own parts alone.
    const QString base = zonesChecked ? place.root + QStringLiteral("/zones") : place.folder;
    // The zone's folder is looked at once, on the way to its records.
    requireNoLinksBelow(base, zoneFolder + QStringLiteral("/records"));
    requireNoLinksBelow(zoneFolder, zoneFolder + QStringLiteral("/assets"));
}

namespace {

// The layout files as last read, by path: every operation asks for the
// layout, and a file is read again only once it is not as it was when read
// (see `stillAsRead`). A bound of them is kept.
constexpr std::size_t maxLayoutsKept = 64;

struct LayoutRead {
    FileStamp stamp;
    qint64 takenMs = 0;
    int version = 0;
};

struct LayoutsRead {
    std::mutex mutex;
    std::map<QString, LayoutRead> byPath;
};

LayoutsRead& layoutsRead()
{
    static LayoutsRead kept;
    return kept;
}

} // namespace

std::optional<int> layoutOf(const FolderPlace& place)
{
    const QString path = place.inRoot(layoutFileName);
    const auto stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    LayoutsRead& kept = layoutsRead();
    {
        const std::lock_guard lock(kept.mutex);
        const auto it = kept.byPath.find(path);
        if (it != kept.byPath.end() && stillAsRead(it->second.stamp, it->second.takenMs, stamp))
            return it->second.version;
    }
    const qint64 takenMs = QDateTime::currentMSecsSinceEpoch();
    const auto bytes = readBounded(path, 256);
    if (!bytes)
        return 0;
    bool ok = false;
    int version = bytes->trimmed().split('\n').value(0).trimmed().toInt(&ok);
    if (!ok || version <= 0)
        version = 0;
    const std::lock_guard lock(kept.mutex);
    if (kept.byPath.size() >= maxLayoutsKept && !kept.byPath.count(path))
        kept.byPath.clear();
    kept.byPath[path] = LayoutRead{*stamp, takenMs, version};
    return version;
}

CloudError newerLayout(const FolderPlace& place, int version)
{
    return failure(CloudErrorCode::incompatibleVersion,
                   QStringLiteral("The sync folder %1 was set up by a newer version of Quorvel (folder layout %2). "
                                  "Nothing is synced through it until Quorvel is updated on this computer.")
                       .arg(place.folder)
                       .arg(version));
}

Session lockStore(const FolderPlace& place, const LockWaitObserver& lockWait, bool makeAccount)
{
    if (place.folder.isEmpty())
        throw failure(CloudErrorCode::badContainer, QStringLiteral("No folder is chosen for syncing."));
    confineBelow(place.folder);
    const QFileInfo chosen(place.folder);
    if (!chosen.isDir() || !chosen.isReadable() || !chosen.isWritable())
        throw waitingForFolder(place);
    requireNoLinksBelow(place.folder, place.root + QStringLiteral("/zones"));
    const auto layout = layoutOf(place);
    if (layout && *layout > folderLayoutVersion)
        throw newerLayout(place, *layout);
    if (layout && *layout == 0 && !makeAccount)
        throw waitingForFolder(place);
    const bool hasAccount =
        hasAccountFile(place) || (!layout && QFileInfo::exists(place.inRoot(legacyAccountFileName)));
    Session session;
    session.access = sharedAccess(place.folder);
    if (makeAccount)
        makeConfinedFolder(place.folder, place.root, session.access);
    else if (!QFileInfo(place.root).isDir() || !hasAccount)
        throw waitingForFolder(place);
    session.lock = std::make_unique<FolderLock>(place.root, lockWait);
    // A layout file seen above stays (no writer removes one); one missing
    // then may have been made by the program that held the lock.
    if (!layout && !lstatOf(place.inRoot(layoutFileName)) && lstatOf(place.inRoot(legacyAccountFileName)))
        folder_layout::moveFromLegacyLayout(place, session.access);
    return session;
}

} // namespace folder_cloud_store

} // namespace qvl
