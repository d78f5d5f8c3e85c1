#include "platform/cloud/folder/folder_identity.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace qvl {

namespace folder_identity {
namespace {

using namespace folder_cloud_store;

// Writes remembered per own log: enough to tell a log a service set back
// by a few writes from one that holds another computer's lines.
constexpr std::size_t marksPerLog = 16;
// The file of remembered writes is this computer's own; one that grew past
// this is not read (and nothing is concluded from it).
constexpr qint64 marksFileMaxBytes = 4 * 1024 * 1024;
constexpr const char* idFileName = "sync-folder-computer-id";

QByteArray digestOf(QByteArrayView line)
{
    return QCryptographicHash::hash(line, QCryptographicHash::Sha256).toHex().left(32);
}

// Reads `size` bytes at `offset` of what `fd` opened; fewer at its end.
QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray bytes(size, '\0');
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, std::size_t(size - done), off_t(offset + done));
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// The line (without its newline) that ends at `end` of the log `fd`
// opened, when a line ends there.
std::optional<QByteArray> lineEndingAt(int fd, qint64 end)
{
    if (end <= 0)
        return std::nullopt;
    const qint64 from = std::max<qint64>(0, end - folderLogLineMaxBytes - 1);
    const QByteArray bytes = readAt(fd, from, end - from);
    if (bytes.size() != end - from || !bytes.endsWith('\n'))
        return std::nullopt;
    const qsizetype previous = bytes.lastIndexOf('\n', bytes.size() - 2);
    if (previous < 0 && from > 0)
        return std::nullopt;
    return bytes.mid(previous + 1, bytes.size() - previous - 2);
}

std::optional<QByteArray> lineEndingAt(const QString& path, qint64 end)
{
    // A FIFO under the log's name is never opened: it would wait for a
    // writer.
    const Descriptor fd(openPlainFile(path, nullptr));
    if (fd.get() < 0)
        return std::nullopt;
    return lineEndingAt(fd.get(), end);
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

std::optional<QString> readID(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString kept = QString::fromLatin1(in.read(64)).trimmed();
    return isWriterID(kept) ? std::optional(kept) : std::nullopt;
}

void writeSmallFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes);
        out.commit();
    }
}

QString newID()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace
} // namespace folder_identity

namespace folder_cloud_store {

std::shared_ptr<WriterIdentity> WriterIdentity::of(const QString& root, const QString& givenID,
                                                   const QString& stateFolder)
{
    using namespace folder_identity;
    static std::mutex guard;
    static std::map<QString, std::shared_ptr<WriterIdentity>> identities;
    const QString cleanRoot = QDir::cleanPath(root);
    const bool given = isWriterID(givenID);
    // The ID and what it wrote travel with the folder they are kept in; an
    // ID given for one store only is remembered per folder it writes to.
    const QString folder = !stateFolder.isEmpty() ? QDir(stateFolder).absolutePath() : dataFolder();
    const QString key = (given && stateFolder.isEmpty() ? givenID : folder) + QLatin1Char('|') + cleanRoot;
    const std::lock_guard lock(guard);
    auto& identity = identities[key];
    if (identity)
        return identity;
    // A copy of the data folder on another computer reaches the same
    // folder's data under another path: its writes are known by the
    // folder's environment and account, not by the path.
    const QString marksKey = (given && stateFolder.isEmpty() ? givenID + QLatin1Char('|') + cleanRoot : QString())
                             + QLatin1Char('|') + QFileInfo(cleanRoot).fileName();
    QString idFile;
    QString id = givenID;
    if (!given) {
        idFile = folder + QLatin1Char('/') + QLatin1String(idFileName);
        const auto kept = readID(idFile);
        id = kept.value_or(newID());
        if (!kept)
            writeSmallFile(idFile, id.toLatin1() + '\n');
    }
    identity.reset(new WriterIdentity(cleanRoot, id, idFile, folder + QStringLiteral("/sync-folder-writes"), marksKey));
    return identity;
}

WriterIdentity::WriterIdentity(QString root, QString id, QString idFile, QString marksFolder, QString marksKey)
    : m_root(std::move(root)), m_id(std::move(id)), m_idFile(std::move(idFile)), m_marksFolder(std::move(marksFolder)),
      m_marksKey(std::move(marksKey))
{
}

QString WriterIdentity::marksFile(const QString& account) const
{
    return m_marksFolder + QLatin1Char('/') + sha256Hex(m_marksKey + QLatin1Char('|') + account) + QStringLiteral(".json");
}

QString WriterIdentity::current() const
{
    const std::lock_guard lock(m_namesMutex);
    return m_id;
}

std::set<QString> WriterIdentity::former() const
{
    const std::lock_guard lock(m_namesMutex);
    return m_former;
}

std::optional<IdentityChange> WriterIdentity::lastChange() const
{
    const std::lock_guard lock(m_namesMutex);
    return m_change;
}

void WriterIdentity::loadMarks(const QString& account)
{
    // Read again each time: the other programs of this computer write the
    // same logs under the same ID, and note their writes here too.
    if (!m_idFile.isEmpty()) {
        if (const auto kept = folder_identity::readID(m_idFile); kept && *kept != m_id) {
            // Another program of this computer took a new ID meanwhile.
            const std::lock_guard names(m_namesMutex);
            m_former.insert(m_id);
            m_id = *kept;
        }
    }
    m_marks.clear();
    QFile in(marksFile(account));
    if (!in.open(QIODevice::ReadOnly) || in.size() > folder_identity::marksFileMaxBytes)
        return;
    const QJsonObject o = QJsonDocument::fromJson(in.read(folder_identity::marksFileMaxBytes)).object();
    if (o.value(QStringLiteral("id")).toString() != m_id)
        return;
    const QJsonObject logs = o.value(QStringLiteral("logs")).toObject();
    for (auto it = logs.begin(); it != logs.end(); ++it) {
        std::vector<Mark> marks;
        for (const QJsonValue& v : it.value().toArray()) {
            const QJsonArray pair = v.toArray();
            const qint64 end = qint64(pair.at(0).toDouble(-1));
            const QByteArray digest = pair.at(1).toString().toLatin1();
            const qint64 counter = qint64(pair.at(2).toDouble(-1));
            if (end <= 0 || digest.size() != 32 || counter < 0 || (!marks.empty() && marks.back().end >= end))
                continue;
            marks.push_back({end, digest, counter});
        }
        if (!marks.empty() && marks.size() <= folder_identity::marksPerLog)
            m_marks.emplace(it.key(), std::move(marks));
    }
}

void WriterIdentity::saveMarks(const QString& account) const
{
    QJsonObject logs;
    for (const auto& [relative, marks] : m_marks) {
        QJsonArray list;
        for (const Mark& mark : marks)
            list.append(QJsonArray{double(mark.end), QString::fromLatin1(mark.digest), double(mark.counter)});
        logs.insert(relative, list);
    }
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id);
    o.insert(QStringLiteral("logs"), logs);
    folder_identity::writeSmallFile(marksFile(account), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool WriterIdentity::othersWroteIn(const QString& relative, const std::vector<Mark>& marks) const
{
    const QString path = m_root + QLatin1Char('/') + relative;
    const Descriptor fd(openPlainFile(path, nullptr));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || marks.empty())
        return false; // gone: the folder lost it, which is no other writer
    const qint64 size = st.st_size;
    const Mark& last = marks.back();
    // Every line of this ID up to this computer's last write is one it
    // wrote then or before: a log a service set back, or deleted and put
    // back over a newer one, holds only such lines. A line of a later
    // change, or another line of that last change, is another computer's.
    const auto foreign = [&last](QByteArrayView line) {
        const auto entry = parseFolderLogLine(line);
        if (!entry || entry->counter < 0)
            return false;
        return entry->counter > last.counter
               || (entry->counter == last.counter && folder_identity::digestOf(line) != last.digest);
    };
    if (size >= last.end) {
        if (const auto line = folder_identity::lineEndingAt(fd.get(), last.end); line && foreign(*line))
            return true;
    }
    // The log's last whole line, wherever it ends.
    const qint64 from = std::max<qint64>(0, size - 2 * (folderLogLineMaxBytes + 1));
    const QByteArray tail = folder_identity::readAt(fd.get(), from, size - from);
    const qsizetype lineEnd = tail.lastIndexOf('\n');
    if (lineEnd < 0)
        return false;
    const qsizetype previous = lineEnd > 0 ? tail.lastIndexOf('\n', lineEnd - 1) : -1;
    if (previous < 0 && from > 0)
        return false;
    return foreign(QByteArrayView(tail).sliced(previous + 1, lineEnd - previous - 1));
}

void WriterIdentity::takeNewID(const QString& account)
{
    const QString previous = m_id;
    {
        const std::lock_guard names(m_namesMutex);
        m_former.insert(previous);
        m_id = folder_identity::newID();
    }
    m_marks.clear();
    if (!m_idFile.isEmpty())
        folder_identity::writeSmallFile(m_idFile, m_id.toLatin1() + '\n');
    saveMarks(account);
    const std::lock_guard names(m_namesMutex);
    m_change = IdentityChange{previous, m_id, QDateTime::currentDateTimeUtc()};
}

bool WriterIdentity::checkOwnLogs(const QString& account)
{
    if (account.isEmpty())
        return false;
    const std::lock_guard lock(m_mutex);
    loadMarks(account);
    for (const auto& [relative, marks] : m_marks) {
        if (othersWroteIn(relative, marks)) {
            takeNewID(account);
            return true;
        }
    }
    return false;
}

void WriterIdentity::noteOwnWrites(const FolderIndex& index, const QString& account, bool wrote)
{
    if (account.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    bool changed = false;
    const auto note = [&](const QString& relative, qint64 written) {
        std::vector<Mark>& marks = m_marks[relative];
        // A log set back and written again may end where it ended before,
        // with another line.
        if (!marks.empty() && marks.back().end == written && !wrote)
            return;
        const auto line = folder_identity::lineEndingAt(m_root + QLatin1Char('/') + relative, written);
        const auto entry = line ? parseFolderLogLine(*line) : std::nullopt;
        if (!entry || entry->counter < 0)
            return;
        if (!marks.empty() && marks.back().end == written && marks.back().counter == entry->counter
            && marks.back().digest == folder_identity::digestOf(*line))
            return;
        std::erase_if(marks, [written](const Mark& m) { return m.end >= written; });
        marks.push_back({written, folder_identity::digestOf(*line), entry->counter});
        if (marks.size() > folder_identity::marksPerLog)
            marks.erase(marks.begin());
        changed = true;
    };
    const QString databaseLog = ownLog(databaseLogPrefix, m_id);
    if (const auto it = index.logs.find(databaseLog); it != index.logs.end() && it->second.written > 0)
        note(databaseLog, it->second.written);
    const QString changesLog = ownLog(changesLogPrefix, m_id);
    for (const auto& [zoneName, zone] : index.zoneIndexes) {
        const auto it = zone.logs.find(changesLog);
        if (it != zone.logs.end() && it->second.written > 0)
            note(QStringLiteral("zones/") + sha256Hex(zoneName) + QLatin1Char('/') + changesLog, it->second.written);
    }
    if (changed)
        saveMarks(account);
}

OwnWritesNoted::OwnWritesNoted(WriterIdentity* identity, FolderIndex& index, QString account)
    : m_identity(identity), m_index(index), m_account(std::move(account))
{
    if (!m_identity)
        return;
    m_numberedAtStart = index.numbered;
    if (m_identity->checkOwnLogs(m_account)) {
        // Whatever of the index came from the logs of the ID left behind
        // is read again from their start: what the other computer's
        // version of them no longer holds of this computer's changes is
        // then lost, and goes out again under the new ID.
        const QString previous = ownLog(changesLogPrefix, m_identity->lastChange()->previous);
        for (auto& [zoneName, zone] : index.zoneIndexes) {
            const auto it = zone.logs.find(previous);
            if (it != zone.logs.end())
                it->second.written = std::numeric_limits<qint64>::max();
        }
    }
    m_former = m_identity->former();
    index.formerWriters = m_former;
}

} // namespace folder_cloud_store

} // namespace qvl
