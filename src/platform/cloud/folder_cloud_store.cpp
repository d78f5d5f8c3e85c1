#include "platform/cloud/folder_cloud_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace qvl {

namespace folder_cloud_store {
namespace {

constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner;
constexpr int maxFields = 1000;
constexpr int maxTextBytes = 255;
constexpr qint64 minDateMs = -62135596800000LL;  // year 1
constexpr qint64 maxDateMs = 253402300799999LL;  // year 9999

CloudError failure(CloudErrorCode code, const QString& text)
{
    return CloudError(code, text);
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool isPlainUuid(const QString& text)
{
    if (text.size() != 36)
        return false;
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

bool shortText(const QString& s)
{
    return !s.isEmpty() && s.isValidUtf16() && s.toUtf8().size() <= maxTextBytes;
}

// Reads at most `limit` bytes; none when the file is missing, not a plain
// file, unreadable or larger.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // QIODevice::read(n) allocates n bytes before it reads, and a log's
    // bound is 256 MB while the log is a few kilobytes: ask for the size the
    // file had, then go on in small steps in case it grew meanwhile.
    QByteArray bytes;
    qint64 step = std::min(info.size(), limit) + 1;
    while (bytes.size() <= limit) {
        const QByteArray chunk = file.read(std::min<qint64>(step, limit + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        step = 64 * 1024;
    }
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool makeFolder(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    QDir parent = QFileInfo(path).dir();
    if (!parent.exists() && !makeFolder(parent.path()))
        return false;
    // Another thread or program may make it in the meantime (two first
    // account checks at once): a folder that is there is what was asked for.
    return QDir().mkdir(path, ownerFolder) || QFileInfo(path).isDir();
}

// Writes a whole file by renaming a finished temporary over it, so that a
// reader never sees half of one. No sync to disk per file: a save of
// thousands of records would wait on the disk for each.
void writeFile(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::Id128);
    QFile file(temporary);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.setPermissions(ownerFile)
              && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    ok = ok && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        QFile::remove(temporary);
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(path));
    }
}

// Appends lines to a log, first cutting off a torn last line that a crash
// left. One is opened per operation, under the folder's lock.
class LogAppender {
public:
    explicit LogAppender(const QString& path) : m_file(path)
    {
        const bool existed = m_file.exists();
        if (!m_file.open(QIODevice::ReadWrite))
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not open %1.").arg(path));
        if (!existed)
            QFile::setPermissions(path, ownerFile);
        const qint64 size = m_file.size();
        if (size > 0) {
            // Only the tail matters: a torn line is shorter than a line may be.
            const qint64 from = std::max<qint64>(0, size - folderLogLineMaxBytes - 1);
            m_file.seek(from);
            const QByteArray tail = m_file.read(size - from);
            const qsizetype lastBreak = tail.lastIndexOf('\n');
            const qint64 keep = lastBreak >= 0 ? from + lastBreak + 1 : from;
            if (keep != size && !m_file.resize(keep))
                throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not repair %1.").arg(path));
        }
        m_file.seek(m_file.size());
    }

    void append(const QByteArray& line)
    {
        const QByteArray whole = line + '\n';
        if (m_file.write(whole) != whole.size() || !m_file.flush())
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(m_file.fileName()));
    }

private:
    QFile m_file;
};

void appendLine(const QString& path, const QByteArray& line)
{
    LogAppender(path).append(line);
}

// The logs last read, parsed: logs only grow at their end, and a fetch of
// the next page of a large zone would otherwise parse every line before it
// again. A cached log counts only while the file still begins with the
// bytes it was parsed from; else the file is parsed whole.
struct ParsedLog {
    QByteArray completeBytes;
    FolderLog log;
};

std::mutex& parsedLogsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, ParsedLog>& parsedLogs()
{
    static std::map<QString, ParsedLog> logs;
    return logs;
}

FolderLog readLog(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    auto bytes = readBounded(path, folderLogMaxBytes);
    if (!bytes)
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(path));
    const std::lock_guard lock(parsedLogsMutex());
    auto& logs = parsedLogs();
    FolderLog log;
    const auto cached = logs.find(path);
    if (cached != logs.end() && bytes->startsWith(cached->second.completeBytes)) {
        log = cached->second.log;
        const qsizetype from = cached->second.completeBytes.size();
        FolderLog rest = parseFolderLog(bytes->sliced(from));
        log.lines.append(rest.lines);
        log.completeBytes = from + rest.completeBytes;
    } else {
        log = parseFolderLog(*bytes);
    }
    // A few logs are kept: those of the zones and databases in use.
    if (cached == logs.end() && logs.size() >= 16)
        logs.clear();
    logs[path] = ParsedLog{bytes->first(log.completeBytes), log};
    return log;
}

// One lock per environment folder: a mutex for the threads of this process
// (a lock file does not tell them apart) and the lock file for others.
std::mutex& processLock(const QString& root)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::mutex>> locks;
    std::lock_guard lock(guard);
    auto& m = locks[root];
    if (!m)
        m = std::make_unique<std::mutex>();
    return *m;
}

class FolderLock {
public:
    explicit FolderLock(const QString& root)
        : m_threads(processLock(root)), m_file(root + QStringLiteral("/.lock"))
    {
        m_file.setStaleLockTime(30'000);
        // Short, even retries: QLockFile's own waiting doubles its pauses and
        // loses every turn to a peer that locks again at once.
        QElapsedTimer waited;
        waited.start();
        while (!m_file.tryLock(0)) {
            if (m_file.error() != QLockFile::LockFailedError || waited.elapsed() > 10'000)
                throw failure(CloudErrorCode::zoneBusy, QStringLiteral("The sync folder is busy."));
            QThread::msleep(5);
        }
    }

private:
    std::unique_lock<std::mutex> m_threads;
    QLockFile m_file;
};

struct ZoneState {
    QString epoch;
};

// The zones that exist now, from the database log.
std::map<QString, ZoneState> currentZones(const FolderLog& log)
{
    std::map<QString, ZoneState> zones;
    for (const auto& line : log.lines) {
        if (!line)
            continue;
        if (line->op == FolderLogEntry::Op::saveZone)
            zones[line->name] = {line->epoch};
        else if (line->op == FolderLogEntry::Op::deleteZone)
            zones.erase(line->name);
    }
    return zones;
}

std::optional<std::pair<QString, qsizetype>> parseZoneToken(const QByteArray& token)
{
    const qsizetype colon = token.indexOf(':');
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const qlonglong position = token.mid(colon + 1).toLongLong(&ok);
    if (!ok || position < 0)
        return std::nullopt;
    return std::pair(QString::fromLatin1(token.left(colon)), qsizetype(position));
}

QString recordPath(const QString& zoneFolder, const QString& name)
{
    return zoneFolder + QStringLiteral("/records/") + sha256Hex(name) + QStringLiteral(".rec");
}

// The stored record of `id`, when its file reads and truly is that record.
std::optional<CloudRecord> readRecord(const QString& zoneFolder, const CloudRecordID& id)
{
    auto bytes = readBounded(recordPath(zoneFolder, id.recordName), folderRecordMaxBytes);
    if (!bytes)
        return std::nullopt;
    auto record = parseFolderRecord(*bytes, zoneFolder + QStringLiteral("/assets"));
    if (!record || record->recordID() != id)
        return std::nullopt;
    return record;
}

QStringList assetFilesOf(const CloudRecord& record)
{
    QStringList files;
    for (const auto& f : record.fields()) {
        if (const auto* a = std::get_if<CloudAsset>(&f.value))
            files << a->filePath;
    }
    return files;
}

FolderLogEntry logEntry(FolderLogEntry::Op op, const QString& name, const QString& tag, const QString& epoch)
{
    FolderLogEntry entry;
    entry.op = op;
    entry.name = name;
    entry.tag = tag;
    entry.epoch = epoch;
    return entry;
}

QString newTag()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace
} // namespace folder_cloud_store

// ---- log lines -------------------------------------------------------------

QByteArray encodeFolderLogLine(const FolderLogEntry& entry)
{
    QJsonObject o;
    switch (entry.op) {
    case FolderLogEntry::Op::saveRecord:
        o.insert(QStringLiteral("op"), QStringLiteral("save"));
        o.insert(QStringLiteral("tag"), entry.tag);
        break;
    case FolderLogEntry::Op::deleteRecord:
        o.insert(QStringLiteral("op"), QStringLiteral("delete"));
        break;
    case FolderLogEntry::Op::saveZone:
        o.insert(QStringLiteral("op"), QStringLiteral("saveZone"));
        o.insert(QStringLiteral("epoch"), entry.epoch);
        break;
    case FolderLogEntry::Op::deleteZone: {
        o.insert(QStringLiteral("op"), QStringLiteral("deleteZone"));
        o.insert(QStringLiteral("epoch"), entry.epoch);
        static const char* const reasons[] = {"deleted", "purged", "encryptedDataReset"};
        o.insert(QStringLiteral("reason"), QString::fromLatin1(reasons[int(entry.reason)]));
        break;
    }
    }
    o.insert(QStringLiteral("name"), entry.name);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<FolderLogEntry> parseFolderLogLine(QByteArrayView line)
{
    if (line.size() > folderLogLineMaxBytes || line.contains('\n'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    FolderLogEntry entry;
    const QString op = o.value(QStringLiteral("op")).toString();
    entry.name = o.value(QStringLiteral("name")).toString();
    if (op == QLatin1String("save") || op == QLatin1String("delete")) {
        if (!isValidCloudRecordName(entry.name))
            return std::nullopt;
        if (op == QLatin1String("save")) {
            entry.op = FolderLogEntry::Op::saveRecord;
            entry.tag = o.value(QStringLiteral("tag")).toString();
            if (!folder_cloud_store::shortText(entry.tag))
                return std::nullopt;
        } else {
            entry.op = FolderLogEntry::Op::deleteRecord;
        }
        return entry;
    }
    if (op == QLatin1String("saveZone") || op == QLatin1String("deleteZone")) {
        entry.epoch = o.value(QStringLiteral("epoch")).toString();
        if (!folder_cloud_store::shortText(entry.name) || !folder_cloud_store::isPlainUuid(entry.epoch))
            return std::nullopt;
        if (op == QLatin1String("saveZone")) {
            entry.op = FolderLogEntry::Op::saveZone;
        } else {
            entry.op = FolderLogEntry::Op::deleteZone;
            const QString reason = o.value(QStringLiteral("reason")).toString();
            if (reason == QLatin1String("purged"))
                entry.reason = CloudZoneDeletionReason::purged;
            else if (reason == QLatin1String("encryptedDataReset"))
                entry.reason = CloudZoneDeletionReason::encryptedDataReset;
            else
                entry.reason = CloudZoneDeletionReason::deleted;
        }
        return entry;
    }
    return std::nullopt;
}

FolderLog parseFolderLog(const QByteArray& bytes)
{
    FolderLog log;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break; // a torn last line (or none) is not part of the log
        log.lines.push_back(parseFolderLogLine(QByteArrayView(bytes).sliced(start, end - start)));
        start = end + 1;
    }
    log.completeBytes = start;
    return log;
}

// ---- record files ----------------------------------------------------------

QByteArray encodeFolderRecord(const CloudRecord& record, const QList<QString>& assetNames)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), 1);
    o.insert(QStringLiteral("zone"), record.recordID().zone.zoneName);
    o.insert(QStringLiteral("owner"), record.recordID().zone.ownerName);
    o.insert(QStringLiteral("name"), record.recordID().recordName);
    o.insert(QStringLiteral("type"), record.recordType());
    o.insert(QStringLiteral("tag"), record.changeTag());
    o.insert(QStringLiteral("created"), QString::number(record.creationDate().toMSecsSinceEpoch()));
    o.insert(QStringLiteral("modified"), QString::number(record.modificationDate().toMSecsSinceEpoch()));
    QJsonArray fields;
    qsizetype asset = 0;
    for (const auto& f : record.fields()) {
        QJsonObject field;
        field.insert(QStringLiteral("n"), f.name);
        field.insert(QStringLiteral("k"), cloudValueKind(f.value));
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, QByteArray>)
                    field.insert(QStringLiteral("v"), QString::fromLatin1(v.toBase64()));
                else if constexpr (std::is_same_v<V, CloudAsset>)
                    field.insert(QStringLiteral("v"), assetNames.value(asset++));
                else if constexpr (std::is_same_v<V, QDateTime>)
                    field.insert(QStringLiteral("v"), QString::number(v.toMSecsSinceEpoch()));
                else if constexpr (std::is_same_v<V, qint64>)
                    field.insert(QStringLiteral("v"), QString::number(v));
                else if constexpr (std::is_same_v<V, double>)
                    field.insert(QStringLiteral("v"), v);
                else
                    field.insert(QStringLiteral("v"), v);
            },
            f.value);
        fields.append(field);
    }
    o.insert(QStringLiteral("fields"), fields);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

namespace folder_cloud_store {
namespace {

std::optional<qint64> parseInt(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

std::optional<QDateTime> parseDate(const QJsonValue& v)
{
    const auto ms = parseInt(v);
    if (!ms || *ms < minDateMs || *ms > maxDateMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

} // namespace
} // namespace folder_cloud_store

std::optional<CloudRecord> parseFolderRecord(const QByteArray& bytes, const QString& assetsFolder)
{
    if (bytes.size() > folderRecordMaxBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("v")).toInt() != 1)
        return std::nullopt;
    const CloudRecordID id{{o.value(QStringLiteral("zone")).toString(), o.value(QStringLiteral("owner")).toString()},
                           o.value(QStringLiteral("name")).toString()};
    const QString type = o.value(QStringLiteral("type")).toString();
    const QString tag = o.value(QStringLiteral("tag")).toString();
    const auto created = folder_cloud_store::parseDate(o.value(QStringLiteral("created")));
    const auto modified = folder_cloud_store::parseDate(o.value(QStringLiteral("modified")));
    if (!folder_cloud_store::shortText(id.zone.zoneName) || !folder_cloud_store::shortText(id.zone.ownerName) ||
        !isValidCloudRecordName(id.recordName) || !folder_cloud_store::shortText(type) ||
        !folder_cloud_store::shortText(tag) || !created || !modified)
        return std::nullopt;
    const QJsonValue fieldsValue = o.value(QStringLiteral("fields"));
    if (!fieldsValue.isArray() || fieldsValue.toArray().size() > folder_cloud_store::maxFields)
        return std::nullopt;

    CloudRecord record(id, type);
    record.setSystemFields(tag, *created, *modified);
    for (const QJsonValue& fv : fieldsValue.toArray()) {
        const QJsonObject f = fv.toObject();
        const QString name = f.value(QStringLiteral("n")).toString();
        const QString kind = f.value(QStringLiteral("k")).toString();
        const QJsonValue v = f.value(QStringLiteral("v"));
        if (!folder_cloud_store::shortText(name) || record.field(name))
            return std::nullopt;
        if (kind == QLatin1String("bytes")) {
            if (!v.isString())
                return std::nullopt;
            auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            record.setField(name, *decoded);
        } else if (kind == QLatin1String("asset")) {
            // Only a plain UUID names an asset: never a path of the peer's
            // choosing. Anything else, or a file that is not there as a
            // plain file of bounded size, is an absent field.
            const QString file = v.toString();
            if (!folder_cloud_store::isPlainUuid(file))
                continue;
            const QFileInfo info(assetsFolder + QLatin1Char('/') + file);
            if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() > folderAssetMaxBytes)
                continue;
            record.setField(name, CloudAsset{info.absoluteFilePath()});
        } else if (kind == QLatin1String("date")) {
            const auto d = folder_cloud_store::parseDate(v);
            if (!d)
                return std::nullopt;
            record.setField(name, *d);
        } else if (kind == QLatin1String("int64")) {
            const auto n = folder_cloud_store::parseInt(v);
            if (!n)
                return std::nullopt;
            record.setField(name, *n);
        } else if (kind == QLatin1String("double")) {
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return std::nullopt;
            record.setField(name, v.toDouble());
        } else if (kind == QLatin1String("string")) {
            if (!v.isString())
                return std::nullopt;
            record.setField(name, v.toString());
        } else {
            return std::nullopt;
        }
    }
    return record;
}

// ---- the store ---------------------------------------------------------------

FolderCloudStore::FolderCloudStore(QString folder, QString environment) : m_folder(std::move(folder))
{
    if (environment != QLatin1String("Development"))
        environment = QStringLiteral("Production");
    if (!m_folder.isEmpty())
        m_root = QDir(m_folder).absolutePath() + QStringLiteral("/QuorvelCloud/") + environment;
}

QString FolderCloudStore::zoneFolder(const QString& zoneName) const
{
    return m_root + QStringLiteral("/zones/") + folder_cloud_store::sha256Hex(zoneName);
}

namespace folder_cloud_store {
namespace {

// A peer could swap a folder of ours for a link to anywhere else on this
// computer; nothing is read or written through one.
void requireRealFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isSymLink())
            throw failure(CloudErrorCode::internalError,
                          QStringLiteral("The sync folder holds a link where a folder belongs: %1").arg(folder));
    }
}

void requireZoneFolders(const QString& zoneFolder)
{
    requireRealFolders({zoneFolder, zoneFolder + QStringLiteral("/records"), zoneFolder + QStringLiteral("/assets")});
}

// Checks the chosen folder is there, makes the environment folder and takes
// its lock.
std::unique_ptr<FolderLock> lockStore(const FolderCloudStore& store)
{
    if (store.folder().isEmpty())
        throw failure(CloudErrorCode::badContainer, QStringLiteral("No folder is chosen for syncing."));
    const QFileInfo chosen(store.folder());
    if (!chosen.isDir() || !chosen.isReadable() || !chosen.isWritable())
        throw failure(CloudErrorCode::networkFailure,
                      QStringLiteral("The sync folder %1 cannot be reached.").arg(store.folder()));
    if (!makeFolder(store.root()))
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not make %1.").arg(store.root()));
    requireRealFolders({QFileInfo(store.root()).path(), store.root(), store.root() + QStringLiteral("/zones")});
    return std::make_unique<FolderLock>(store.root());
}

} // namespace
} // namespace folder_cloud_store

CloudAccount FolderCloudStore::account() const
{
    try {
        auto lock = folder_cloud_store::lockStore(*this);
        const QString path = m_root + QStringLiteral("/account.json");
        if (!QFileInfo::exists(path)) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            QJsonObject o;
            o.insert(QStringLiteral("accountID"), id);
            o.insert(QStringLiteral("userRecordName"),
                     QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128));
            folder_cloud_store::writeFile(path, QJsonDocument(o).toJson());
        }
        const auto bytes = folder_cloud_store::readBounded(path, 4096);
        if (!bytes)
            return {};
        const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
        const QString name = o.value(QStringLiteral("userRecordName")).toString();
        if (!folder_cloud_store::shortText(name))
            return {};
        return {CloudAccountStatus::available, name};
    } catch (const CloudError&) {
        return {};
    }
}

void FolderCloudStore::modifyZones(const QList<CloudZoneID>& saves, const QList<CloudZoneID>& deletes) const
{
    for (const auto& zone : saves + deletes) {
        if (!folder_cloud_store::shortText(zone.zoneName) || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
            throw folder_cloud_store::failure(CloudErrorCode::invalidArguments, QStringLiteral("Invalid zone."));
    }
    auto lock = folder_cloud_store::lockStore(*this);
    const QString logPath = m_root + QStringLiteral("/database.log");
    auto zones = folder_cloud_store::currentZones(folder_cloud_store::readLog(logPath));
    for (const auto& zone : saves) {
        if (zones.count(zone.zoneName))
            continue;
        const QString folder = zoneFolder(zone.zoneName);
        // Leftovers of an earlier zone of that name are not part of the new one.
        QDir(folder).removeRecursively();
        if (!folder_cloud_store::makeFolder(folder + QStringLiteral("/records")) ||
            !folder_cloud_store::makeFolder(folder + QStringLiteral("/assets")))
            throw folder_cloud_store::failure(CloudErrorCode::networkFailure,
                                              QStringLiteral("Could not make %1.").arg(folder));
        const FolderLogEntry entry = folder_cloud_store::logEntry(FolderLogEntry::Op::saveZone, zone.zoneName, {},
                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
        folder_cloud_store::appendLine(logPath, encodeFolderLogLine(entry));
        zones[zone.zoneName] = {entry.epoch};
    }
    for (const auto& zone : deletes) {
        auto it = zones.find(zone.zoneName);
        if (it == zones.end())
            continue;
        const FolderLogEntry entry =
            folder_cloud_store::logEntry(FolderLogEntry::Op::deleteZone, zone.zoneName, {}, it->second.epoch);
        folder_cloud_store::appendLine(logPath, encodeFolderLogLine(entry));
        QDir(zoneFolder(zone.zoneName)).removeRecursively();
        zones.erase(it);
    }
}

CloudDatabaseChanges FolderCloudStore::databaseChanges(const QByteArray& token) const
{
    auto lock = folder_cloud_store::lockStore(*this);
    const FolderLog log = folder_cloud_store::readLog(m_root + QStringLiteral("/database.log"));
    bool ok = false;
    qsizetype from = token.isEmpty() ? 0 : qsizetype(token.toLongLong(&ok));
    if (!token.isEmpty() && (!ok || from < 0 || from > log.lines.size()))
        from = 0;
    CloudDatabaseChanges changes;
    for (qsizetype i = from; i < log.lines.size(); ++i) {
        const auto& line = log.lines[i];
        if (!line)
            continue;
        const CloudZoneID zone{line->name};
        changes.changedZones.removeAll(zone);
        changes.deletions.removeIf([&zone](const CloudZoneDeletion& d) { return d.zone == zone; });
        if (line->op == FolderLogEntry::Op::saveZone)
            changes.changedZones.push_back(zone);
        else if (line->op == FolderLogEntry::Op::deleteZone)
            changes.deletions.push_back({zone, line->reason});
    }
    changes.token = QByteArray::number(log.lines.size());
    return changes;
}

CloudZoneChanges FolderCloudStore::zoneChanges(const CloudZoneID& zone, const QByteArray& token, int limit) const
{
    auto lock = folder_cloud_store::lockStore(*this);
    const auto zones =
        folder_cloud_store::currentZones(folder_cloud_store::readLog(m_root + QStringLiteral("/database.log")));
    const auto it = zones.find(zone.zoneName);
    if (it == zones.end() || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
        throw folder_cloud_store::failure(CloudErrorCode::zoneNotFound,
                                          QStringLiteral("The zone %1 does not exist.").arg(zone.zoneName));
    const QString folder = zoneFolder(zone.zoneName);
    folder_cloud_store::requireZoneFolders(folder);
    const FolderLog log = folder_cloud_store::readLog(folder + QStringLiteral("/changes.log"));

    // A token of another epoch (the zone was made again) starts over.
    qsizetype from = 0;
    if (const auto parsed = folder_cloud_store::parseZoneToken(token); parsed && parsed->first == it->second.epoch)
        from = std::min(parsed->second, log.lines.size());
    limit = std::clamp(limit, 1, 10'000);

    QStringList names;
    std::set<QString> seen;
    qsizetype position = from;
    for (; position < log.lines.size(); ++position) {
        const auto& line = log.lines[position];
        if (!line || seen.count(line->name))
            continue;
        if (qsizetype(names.size()) >= limit)
            break;
        seen.insert(line->name);
        names << line->name;
    }
    CloudZoneChanges changes;
    for (const QString& name : names) {
        const CloudRecordID id{zone, name};
        const QString path = folder_cloud_store::recordPath(folder, name);
        if (!QFileInfo::exists(path)) {
            changes.deletedIDs.push_back(id);
        } else if (auto record = folder_cloud_store::readRecord(folder, id)) {
            changes.records.push_back(std::move(*record));
        }
        // A record file that does not read is left out: it cannot be applied
        // and is no deletion either.
    }
    changes.token = it->second.epoch.toLatin1() + ':' + QByteArray::number(position);
    changes.moreComing = position < log.lines.size();
    return changes;
}

CloudModifyResult FolderCloudStore::modifyRecords(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes,
                                                  const QDateTime& now) const
{
    auto lock = folder_cloud_store::lockStore(*this);
    const auto zones =
        folder_cloud_store::currentZones(folder_cloud_store::readLog(m_root + QStringLiteral("/database.log")));
    auto zoneExists = [&zones](const CloudZoneID& zone) {
        return zone.ownerName == QLatin1String(cloudDefaultOwnerName) && zones.count(zone.zoneName) > 0;
    };
    auto recordError = [](CloudErrorCode code, const QString& text) {
        return std::optional(folder_cloud_store::failure(code, text));
    };

    CloudModifyResult result;
    std::map<QString, std::unique_ptr<folder_cloud_store::LogAppender>> logs;
    auto logOf = [&logs](const QString& folder) -> folder_cloud_store::LogAppender& {
        auto& log = logs[folder];
        if (!log)
            log = std::make_unique<folder_cloud_store::LogAppender>(folder + QStringLiteral("/changes.log"));
        return *log;
    };
    for (const CloudRecord& save : saves) {
        CloudRecordSaveResult out{save.recordID(), {}, {}};
        const CloudRecordID& id = save.recordID();
        if (!isValidCloudRecordName(id.recordName) || !folder_cloud_store::shortText(save.recordType())) {
            out.error = recordError(CloudErrorCode::invalidArguments,
                                    QStringLiteral("The record name or type is not valid."));
        } else if (!zoneExists(id.zone)) {
            out.error = recordError(CloudErrorCode::zoneNotFound, QStringLiteral("The zone does not exist."));
        } else {
            const QString folder = zoneFolder(id.zone.zoneName);
            folder_cloud_store::requireZoneFolders(folder);
            const auto current = folder_cloud_store::readRecord(folder, id);
            if (current && current->changeTag() != save.changeTag()) {
                out.error = recordError(CloudErrorCode::serverRecordChanged,
                                        QStringLiteral("The record changed on the server."));
                out.error->setServerRecord(*current);
            } else if (!current && !save.changeTag().isEmpty()) {
                out.error = recordError(CloudErrorCode::unknownItem,
                                        QStringLiteral("The record was deleted on the server."));
            } else {
                // Copy the assets in first; a record file never names an asset
                // that is not there.
                QStringList copied;
                std::optional<CloudError> assetError;
                for (const auto& f : save.fields()) {
                    const auto* asset = std::get_if<CloudAsset>(&f.value);
                    if (!asset)
                        continue;
                    const QFileInfo source(asset->filePath);
                    if (!source.isFile() || source.size() > folderAssetMaxBytes) {
                        assetError = folder_cloud_store::failure(source.isFile() ? CloudErrorCode::limitExceeded
                                                             : CloudErrorCode::invalidArguments,
                                             QStringLiteral("An asset file cannot be stored."));
                        break;
                    }
                    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    const QString target = folder + QStringLiteral("/assets/") + name;
                    if (!QFile::copy(source.absoluteFilePath(), target)) {
                        assetError = folder_cloud_store::failure(CloudErrorCode::networkFailure,
                                                                 QStringLiteral("Could not copy an asset."));
                        break;
                    }
                    QFile::setPermissions(target, folder_cloud_store::ownerFile);
                    copied << name;
                }
                CloudRecord stored = save;
                stored.setSystemFields(folder_cloud_store::newTag(), current ? current->creationDate() : now, now);
                const QByteArray bytes = encodeFolderRecord(stored, copied);
                if (!assetError && bytes.size() > folderRecordMaxBytes)
                    assetError = folder_cloud_store::failure(CloudErrorCode::limitExceeded,
                                                             QStringLiteral("The record is too large."));
                if (assetError) {
                    for (const QString& name : copied)
                        QFile::remove(folder + QStringLiteral("/assets/") + name);
                    out.error = assetError;
                } else {
                    folder_cloud_store::writeFile(folder_cloud_store::recordPath(folder, id.recordName), bytes);
                    logOf(folder).append(encodeFolderLogLine(folder_cloud_store::logEntry(
                        FolderLogEntry::Op::saveRecord, id.recordName, stored.changeTag(), {})));
                    if (current) {
                        for (const QString& file : folder_cloud_store::assetFilesOf(*current))
                            QFile::remove(file);
                    }
                    // What a fetch would give: assets inside the folder.
                    qsizetype next = 0;
                    for (const auto& f : save.fields()) {
                        if (std::holds_alternative<CloudAsset>(f.value))
                            stored.setField(f.name, CloudAsset{folder + QStringLiteral("/assets/") + copied.value(next++)});
                    }
                    out.saved = std::move(stored);
                }
            }
        }
        result.saves.push_back(std::move(out));
    }
    for (const CloudRecordID& id : deletes) {
        CloudRecordDeleteResult out{id, {}};
        if (!isValidCloudRecordName(id.recordName)) {
            out.error = recordError(CloudErrorCode::invalidArguments, QStringLiteral("The record name is not valid."));
        } else if (!zoneExists(id.zone)) {
            out.error = recordError(CloudErrorCode::zoneNotFound, QStringLiteral("The zone does not exist."));
        } else {
            const QString folder = zoneFolder(id.zone.zoneName);
            folder_cloud_store::requireZoneFolders(folder);
            const QString path = folder_cloud_store::recordPath(folder, id.recordName);
            if (!QFileInfo::exists(path)) {
                out.error = recordError(CloudErrorCode::unknownItem, QStringLiteral("The record does not exist."));
            } else {
                const auto current = folder_cloud_store::readRecord(folder, id);
                if (!QFile::remove(path)) {
                    out.error = recordError(CloudErrorCode::networkFailure, QStringLiteral("Could not remove the record."));
                } else {
                    logOf(folder).append(encodeFolderLogLine(
                        folder_cloud_store::logEntry(FolderLogEntry::Op::deleteRecord, id.recordName, {}, {})));
                    if (current) {
                        for (const QString& file : folder_cloud_store::assetFilesOf(*current))
                            QFile::remove(file);
                    }
                }
            }
        }
        result.deletes.push_back(std::move(out));
    }
    return result;
}

namespace folder_cloud_store {
namespace {

QString describeValue(const CloudValue& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QByteArray>)
                return QStringLiteral("%1 bytes").arg(v.size());
            else if constexpr (std::is_same_v<V, CloudAsset>)
                return QStringLiteral("%1 bytes").arg(QFileInfo(v.filePath).size());
            else if constexpr (std::is_same_v<V, QDateTime>)
                return v.toString(Qt::ISODateWithMs);
            else if constexpr (std::is_same_v<V, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', 17);
            else
                return QStringLiteral("%1 chars").arg(v.size());
        },
        value);
}

QString describeLine(const std::optional<FolderLogEntry>& line)
{
    if (!line)
        return QStringLiteral("(unreadable line)");
    switch (line->op) {
    case FolderLogEntry::Op::saveRecord:
        return QStringLiteral("save %1 tag %2").arg(line->name, line->tag);
    case FolderLogEntry::Op::deleteRecord:
        return QStringLiteral("delete %1").arg(line->name);
    case FolderLogEntry::Op::saveZone:
        return QStringLiteral("saveZone %1 epoch %2").arg(line->name, line->epoch);
    case FolderLogEntry::Op::deleteZone:
        return QStringLiteral("deleteZone %1 epoch %2").arg(line->name, line->epoch);
    }
    return {};
}

void appendTail(QString& out, const FolderLog& log, int tailLines, const QString& indent)
{
    const qsizetype from = std::max<qsizetype>(0, log.lines.size() - std::max(tailLines, 0));
    out += indent + QStringLiteral("log: %1 lines, last %2:\n").arg(log.lines.size()).arg(log.lines.size() - from);
    for (qsizetype i = from; i < log.lines.size(); ++i)
        out += indent + QStringLiteral("  %1 ").arg(i + 1) + describeLine(log.lines[i]) + QLatin1Char('\n');
}

} // namespace
} // namespace folder_cloud_store

QString FolderCloudStore::dump(int tailLines) const
{
    auto lock = folder_cloud_store::lockStore(*this);
    QString out = QStringLiteral("folder %1\n").arg(m_root);
    const auto account = folder_cloud_store::readBounded(m_root + QStringLiteral("/account.json"), 4096);
    out += QStringLiteral("account %1\n")
               .arg(account ? QJsonDocument::fromJson(*account).object().value(QStringLiteral("userRecordName")).toString()
                            : QStringLiteral("(none)"));
    const FolderLog databaseLog = folder_cloud_store::readLog(m_root + QStringLiteral("/database.log"));
    for (const auto& [name, state] : folder_cloud_store::currentZones(databaseLog)) {
        const QString folder = zoneFolder(name);
        out += QStringLiteral("zone %1 epoch %2\n").arg(name, state.epoch);
        QStringList lines;
        const QStringList files = QDir(folder + QStringLiteral("/records")).entryList({QStringLiteral("*.rec")}, QDir::Files);
        for (const QString& file : files) {
            const auto bytes =
                folder_cloud_store::readBounded(folder + QStringLiteral("/records/") + file, folderRecordMaxBytes);
            const auto record = bytes ? parseFolderRecord(*bytes, folder + QStringLiteral("/assets")) : std::nullopt;
            if (!record) {
                lines << QStringLiteral("  unreadable record file %1").arg(file);
                continue;
            }
            QStringList fields;
            for (const auto& f : record->fields())
                fields << QStringLiteral("%1 %2 %3")
                              .arg(f.name, cloudValueKind(f.value), folder_cloud_store::describeValue(f.value));
            lines << QStringLiteral("  record %1 type %2 tag %3: %4")
                         .arg(record->recordID().recordName, record->recordType(), record->changeTag(),
                              fields.join(QStringLiteral(", ")));
        }
        std::sort(lines.begin(), lines.end());
        out += QStringLiteral("  %1 record files\n").arg(files.size());
        for (const QString& line : lines)
            out += line + QLatin1Char('\n');
        folder_cloud_store::appendTail(out, folder_cloud_store::readLog(folder + QStringLiteral("/changes.log")),
                                       tailLines, QStringLiteral("  "));
    }
    out += QStringLiteral("database ");
    folder_cloud_store::appendTail(out, databaseLog, tailLines, {});
    return out;
}

QStringList FolderCloudStore::watchedFiles() const
{
    // The folders too: a log that is not there yet shows up as a change of
    // its folder.
    QStringList files;
    if (m_root.isEmpty() || !QFileInfo(m_root).isDir())
        return files;
    files << m_root;
    const QString logPath = m_root + QStringLiteral("/database.log");
    if (!QFileInfo::exists(logPath))
        return files;
    files << logPath;
    try {
        auto lock = folder_cloud_store::lockStore(*this);
        for (const auto& [name, state] : folder_cloud_store::currentZones(folder_cloud_store::readLog(logPath))) {
            const QString folder = zoneFolder(name);
            if (QFileInfo(folder).isDir())
                files << folder;
            if (QFileInfo::exists(folder + QStringLiteral("/changes.log")))
                files << folder + QStringLiteral("/changes.log");
        }
    } catch (const CloudError&) {
    }
    return files;
}

} // namespace qvl
