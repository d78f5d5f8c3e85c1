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
#include <QSysInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
// Beside the ID: for which computer and which data folder it was kept (a
// digest of both), so that a copy of the data folder, on another computer
// or in another folder of this one, is told apart at its start.
constexpr const char* placeFileName = "sync-folder-computer-place";
// The own lines kept of one zone: past this they are cut to the latest line
// of each record, and a file larger than a log may be is not read.
constexpr qint64 ownLinesCutBytes = 16 * 1024 * 1024;
// How often every own log is looked at, whatever zones the operations use.
constexpr qint64 everyLogCheckMs = 60'000;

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

std::mutex& machineGuard()
{
    static std::mutex guard;
    return guard;
}

std::optional<QByteArray>& machineOverride()
{
    static std::optional<QByteArray> given;
    return given;
}

// This computer as the system names it (its machine ID; empty where the
// system keeps none, and then the data folder alone tells).
QByteArray machineIdentity()
{
    {
        const std::lock_guard lock(machineGuard());
        if (machineOverride())
            return *machineOverride();
    }
    return QSysInfo::machineUniqueId();
}

// Where the ID in `folder` is kept: this computer and the folder's own
// path, links resolved, so that the same folder reached another way is the
// same place.
QByteArray placeOf(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
    return QCryptographicHash::hash("computer\n" + machineIdentity() + "\nfolder\n" + path.toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}

std::optional<QByteArray> readPlace(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return in.read(128).trimmed();
}

// A whole computer cloned (its disk copied) holds the same machine ID, the
// same data folder at the same path and the same kept writes: nothing kept
// tells the two apart, only what each running program holds. Each run of
// the program takes a random name of its own, keeps a file of that name in
// `sync-folder-runs/` beside the ID, locked for as long as it runs, and
// writes the name into the folder beside its logs. A name there that this
// computer never kept is another computer's under the same ID; one kept
// here and held locked is another program of this computer's, which counts
// as this computer; one kept here and no longer held is an earlier run's
// (the clone's copy of it too), and this run's takes its place.
constexpr const char* runsFolderName = "sync-folder-runs";
constexpr const char* runFilePrefix = "running-";
// The runs kept here: past this many the oldest that no program holds go.
// A service may put back an older name of this computer's, one of these.
constexpr int runsKept = 64;
constexpr qint64 runFileMaxBytes = 128;

const QString& thisRun()
{
    static const QString name = newID();
    return name;
}

// The run files this program holds, by data folder: open for its length,
// so that the lock goes only when the program ends, however it ends.
std::mutex& runsGuard()
{
    static std::mutex guard;
    return guard;
}

std::map<QString, int>& runsHeld()
{
    static std::map<QString, int> held;
    return held;
}

// Locks `path` without waiting; false when another holder has it.
bool lockedAlone(int fd, int how)
{
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Whether this run is kept (and held) in `folder`'s runs.
bool holdThisRun(const QString& folder)
{
    const std::lock_guard lock(runsGuard());
    if (const auto held = runsHeld().find(folder); held != runsHeld().end())
        return held->second >= 0;
    const QString runs = folder + QLatin1Char('/') + QLatin1String(runsFolderName);
    QDir().mkpath(runs);
    // The oldest runs that no program holds any more go, past a few.
    const QFileInfoList earlier = QDir(runs).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = runsKept; i < earlier.size(); ++i) {
        const QByteArray path = QFile::encodeName(earlier[i].filePath());
        const Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.valid() && lockedAlone(fd.get(), LOCK_EX))
            ::unlink(path.constData());
    }
    const QByteArray path = QFile::encodeName(runs + QLatin1Char('/') + thisRun());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && !lockedAlone(fd, LOCK_EX)) {
        ::close(fd);
        runsHeld()[folder] = -1;
        return false;
    }
    runsHeld()[folder] = fd;
    return fd >= 0;
}

enum class RunHere {
    // Never a run of this computer.
    no,
    // A program of this computer that runs now.
    running,
    // An earlier run of this computer, or one that cannot be told.
    ended,
};

RunHere runHere(const QString& folder, const QString& run)
{
    const QByteArray path =
        QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(runsFolderName) + QLatin1Char('/') + run);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? RunHere::no : RunHere::ended;
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return RunHere::ended;
    // Closing lets the look's own lock go.
    return lockedAlone(fd.get(), LOCK_SH) ? RunHere::ended : RunHere::running;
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
    std::optional<IdentityChange> change;
    if (!given) {
        idFile = folder + QLatin1Char('/') + QLatin1String(idFileName);
        const QString placeFile = folder + QLatin1Char('/') + QLatin1String(placeFileName);
        const auto kept = readID(idFile);
        id = kept.value_or(newID());
        if (!kept)
            writeSmallFile(idFile, id.toLatin1() + '\n');
        const QByteArray here = placeOf(folder);
        const auto keptFor = readPlace(placeFile);
        // An ID kept for another computer or another data folder is that
        // one's: this data folder is a copy, and two computers writing
        // under one ID take the same counters, so the same names, for
        // different changes. A new ID is taken before anything is written,
        // and the coach is told. The one kept by an earlier version of the
        // program (no place beside it) is taken as this computer's; a copy
        // made of it is caught by what it writes (`checkOwnLogs`).
        if (kept && keptFor && *keptFor != here) {
            id = newID();
            writeSmallFile(idFile, id.toLatin1() + '\n');
            change = IdentityChange{*kept, id, QDateTime::currentDateTimeUtc(), true};
        }
        if (!keptFor || *keptFor != here)
            writeSmallFile(placeFile, here + '\n');
    }
    identity.reset(
        new WriterIdentity(cleanRoot, id, idFile, folder, folder + QStringLiteral("/sync-folder-writes"), marksKey));
    if (change) {
        // What the folder lost of the changes made under the copied ID,
        // before the copy, is this computer's to send again too.
        identity->m_former.insert(change->previous);
        identity->m_change = change;
    }
    return identity;
}

void WriterIdentity::useMachineIdentity(std::optional<QByteArray> identity)
{
    const std::lock_guard lock(folder_identity::machineGuard());
    folder_identity::machineOverride() = std::move(identity);
}

WriterIdentity::WriterIdentity(QString root, QString id, QString idFile, QString dataFolder, QString marksFolder,
                               QString marksKey)
    : m_root(std::move(root)), m_id(std::move(id)), m_idFile(std::move(idFile)), m_dataFolder(std::move(dataFolder)),
      m_marksFolder(std::move(marksFolder)), m_marksKey(std::move(marksKey))
{
}

bool WriterIdentity::anotherRunUnderID()
{
    using namespace folder_identity;
    // A run this computer could not keep is named nowhere: another program
    // of this computer would take its name for another computer's.
    if (!holdThisRun(m_dataFolder))
        return false;
    const QString path = m_root + QLatin1Char('/') + QLatin1String(runFilePrefix) + m_id;
    const auto stamp = stampOf(path);
    // As this run wrote it, or last found it: nobody wrote it since.
    if (m_runLooked && m_runLooked->first == path && stamp && m_runLooked->second == *stamp)
        return false;
    const auto bytes = stamp ? readBounded(path, runFileMaxBytes) : std::nullopt;
    const QString run = bytes ? QString::fromLatin1(bytes->trimmed()) : QString();
    const std::optional<RunHere> here =
        isWriterID(run) && run != thisRun() ? std::optional(runHere(m_dataFolder, run)) : std::nullopt;
    if (here == RunHere::no)
        return true;
    if (run == thisRun() || here == RunHere::running) {
        m_runLooked.emplace(path, *stamp);
        return false;
    }
    // None yet, an earlier run's, or not a run's name at all: this run's
    // goes in its place.
    try {
        writeFile(path, thisRun().toLatin1() + '\n',
                  sharedAccess(QDir::cleanPath(m_root + QStringLiteral("/../.."))), false);
    } catch (const CloudError&) {
        // Not written (the folder refuses it): the lines this computer
        // wrote still tell another writer apart.
    }
    if (const auto written = stampOf(path))
        m_runLooked.emplace(path, *written);
    else
        m_runLooked.reset();
    return false;
}

QString WriterIdentity::marksFile(const QString& account) const
{
    return m_marksFolder + QLatin1Char('/') + sha256Hex(m_marksKey + QLatin1Char('|') + account) + QStringLiteral(".json");
}

QString WriterIdentity::ownLinesFile(const QString& account, const QString& writer, const QString& zone) const
{
    return m_marksFolder + QLatin1Char('/')
           + sha256Hex(m_marksKey + QLatin1Char('|') + account + QLatin1Char('|') + writer + QLatin1Char('|') + zone)
           + QStringLiteral(".lines");
}

void WriterIdentity::keepOwnLines(const QString& account, const QString& writer, const QString& zone,
                                  const QByteArray& lines)
{
    if (account.isEmpty() || lines.isEmpty())
        return;
    const std::lock_guard lock(m_linesMutex);
    const QString path = ownLinesFile(account, writer, zone);
    QDir().mkpath(m_marksFolder);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    out.write(lines);
    // Cut again only once it doubled since the last cut: a zone of many
    // records, whose latest lines alone pass the bound, is not rewritten
    // whole at each save.
    const qint64 lastCut = m_linesCut.count(path) ? m_linesCut.at(path) : 0;
    if (out.size() <= std::max(folder_identity::ownLinesCutBytes, 2 * lastCut))
        return;
    out.close();
    // The latest line of each record is all a later look needs: what the
    // folder holds of a record at least as new as that is not lost.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = in.read(folderLogMaxBytes);
    in.close();
    std::map<QString, std::pair<qint64, QByteArray>> latest;
    for (const QByteArray& line : all.split('\n')) {
        const auto entry = parseFolderLogLine(line);
        if (!entry || entry->counter < 0
            || (entry->op != FolderLogEntry::Op::saveRecord && entry->op != FolderLogEntry::Op::deleteRecord))
            continue;
        auto& kept = latest[entry->name];
        if (kept.second.isEmpty() || kept.first <= entry->counter)
            kept = {entry->counter, line};
    }
    QByteArray cut;
    for (const auto& [name, kept] : latest)
        cut += kept.second + '\n';
    folder_identity::writeSmallFile(path, cut);
    m_linesCut[path] = cut.size();
}

QByteArray WriterIdentity::ownLinesKept(const QString& account, const QString& writer, const QString& zone) const
{
    if (account.isEmpty())
        return {};
    const std::lock_guard lock(m_linesMutex);
    QFile in(ownLinesFile(account, writer, zone));
    if (!in.open(QIODevice::ReadOnly) || in.size() > folderLogMaxBytes)
        return {};
    return in.read(folderLogMaxBytes);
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

std::optional<WriterIdentity::Stamp> WriterIdentity::stampOf(const QString& path)
{
    return stampAt(AT_FDCWD, QFile::encodeName(path));
}

std::optional<WriterIdentity::Stamp> WriterIdentity::stampAt(int folder, const QByteArray& relative)
{
    struct stat st {};
    if (::fstatat(folder, relative.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Stamp{st.st_ino, st.st_size, qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

void WriterIdentity::loadMarks(const QString& account)
{
    // Looked at each time: the other programs of this computer write the
    // same logs under the same ID, and note their writes here too.
    if (!m_idFile.isEmpty()) {
        if (const auto kept = folder_identity::readID(m_idFile); kept && *kept != m_id) {
            // Another program of this computer took a new ID meanwhile.
            const std::lock_guard names(m_namesMutex);
            m_former.insert(m_id);
            m_id = *kept;
            m_marksLoaded = false;
        }
    }
    const QString file = marksFile(account);
    const auto stamp = stampOf(file);
    if (m_marksLoaded && account == m_marksAccount && stamp == m_marksStamp)
        return;
    m_marksLoaded = true;
    m_marksAccount = account;
    m_marksStamp = stamp;
    m_checked.clear();
    m_marks.clear();
    m_markParts.clear();
    QFile in(file);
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

void WriterIdentity::saveMarks(const QString& account)
{
    // {"id":…,"logs":{<log>:[[end,digest,counter],…],…}}, each log's part
    // written out once per change of its marks: a save in one zone of a
    // folder of thousands costs that zone's part, not a rebuild of all.
    const auto member = [](const QString& key, const QJsonValue& value) {
        const QByteArray object = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
        return object.mid(1, object.size() - 2);
    };
    QByteArray bytes = '{' + member(QStringLiteral("id"), m_id) + ",\"logs\":{";
    bool first = true;
    for (const auto& [relative, marks] : m_marks) {
        QByteArray& part = m_markParts[relative];
        if (part.isEmpty()) {
            QJsonArray list;
            for (const Mark& mark : marks)
                list.append(QJsonArray{double(mark.end), QString::fromLatin1(mark.digest), double(mark.counter)});
            part = member(relative, list);
        }
        if (!std::exchange(first, false))
            bytes += ',';
        bytes += part;
    }
    bytes += "}}";
    const QString file = marksFile(account);
    folder_identity::writeSmallFile(file, bytes);
    // What was written is what is held: no need to read it back.
    m_marksLoaded = true;
    m_marksAccount = account;
    m_marksStamp = stampOf(file);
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
    const auto foreign = [&last, &marks](QByteArrayView line) {
        const auto entry = parseFolderLogLine(line);
        if (!entry || entry->counter < 0)
            return false;
        const QByteArray digest = folder_identity::digestOf(line);
        // The last line of one of this computer's own writes: a change
        // numbered past a record a peer ran far ahead may stand above the
        // counters of the writes after it.
        if (std::any_of(marks.begin(), marks.end(), [&](const Mark& mark) { return mark.digest == digest; }))
            return false;
        return entry->counter > last.counter || (entry->counter == last.counter && digest != last.digest);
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
    m_markParts.clear();
    m_checked.clear();
    if (!m_idFile.isEmpty())
        folder_identity::writeSmallFile(m_idFile, m_id.toLatin1() + '\n');
    saveMarks(account);
    const std::lock_guard names(m_namesMutex);
    m_change = IdentityChange{previous, m_id, QDateTime::currentDateTimeUtc()};
}

bool WriterIdentity::checkOwnLogs(const QString& account, const std::set<QString>* zones)
{
    if (account.isEmpty())
        return false;
    const std::lock_guard lock(m_mutex);
    loadMarks(account);
    // Another computer's program runs under this ID now (a clone of this
    // computer's disk): found before anything is read or written.
    if (anotherRunUnderID()) {
        takeNewID(account);
        anotherRunUnderID();
        return true;
    }
    // Only told apart by what it stands for, not read: the root is opened
    // once and each log looked at from there, one call each.
    const Descriptor root(::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The logs an operation uses, and all of them now and then: another
    // computer's lines in a zone this one does not use now change nothing
    // it reads or writes until it does.
    const bool everyLog = !zones || !m_sinceFullCheck.isValid()
                          || m_sinceFullCheck.elapsed() >= folder_identity::everyLogCheckMs;
    if (everyLog)
        m_sinceFullCheck.start();
    std::vector<std::pair<const QString*, const std::vector<Mark>*>> looked;
    if (everyLog) {
        for (const auto& [relative, marks] : m_marks)
            looked.emplace_back(&relative, &marks);
    } else {
        const QString databaseLog = ownLog(databaseLogPrefix, m_id);
        const QString changesLog = ownLog(changesLogPrefix, m_id);
        const auto add = [&](const QString& relative) {
            if (const auto it = m_marks.find(relative); it != m_marks.end())
                looked.emplace_back(&it->first, &it->second);
        };
        add(databaseLog);
        for (const QString& zone : *zones)
            add(QStringLiteral("zones/") + sha256Hex(zone) + QLatin1Char('/') + changesLog);
    }
    for (const auto& [relativeOf, marksOf] : looked) {
        const QString& relative = *relativeOf;
        const std::vector<Mark>& marks = *marksOf;
        // A log that did not change since it was last looked at holds what
        // it held then.
        const auto stamp = root.valid() ? stampAt(root.get(), QFile::encodeName(relative))
                                        : stampOf(m_root + QLatin1Char('/') + relative);
        if (!stamp) {
            m_checked.erase(relative);
            continue;
        }
        if (const auto seen = m_checked.find(relative); seen != m_checked.end() && seen->second == *stamp)
            continue;
        if (othersWroteIn(relative, marks)) {
            takeNewID(account);
            return true;
        }
        m_checked[relative] = *stamp;
    }
    return false;
}

void WriterIdentity::noteOwnWrites(FolderIndex& index, const QString& account, bool wrote)
{
    // Only the zones whose own log this operation wrote: a save costs what
    // it changed, not every zone this computer ever wrote in.
    const std::set<QString> writtenZones = std::exchange(index.ownLogsWritten, {});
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
        m_markParts.erase(relative);
        marks.push_back({written, folder_identity::digestOf(*line), entry->counter});
        if (marks.size() > folder_identity::marksPerLog)
            marks.erase(marks.begin());
        changed = true;
    };
    const QString databaseLog = ownLog(databaseLogPrefix, m_id);
    if (const auto it = index.logs.find(databaseLog); it != index.logs.end() && it->second.written > 0)
        note(databaseLog, it->second.written);
    const QString changesLog = ownLog(changesLogPrefix, m_id);
    for (const QString& zoneName : writtenZones) {
        const auto zone = index.zoneIndexes.find(zoneName);
        if (zone == index.zoneIndexes.end())
            continue;
        const auto it = zone->second.logs.find(changesLog);
        if (it != zone->second.logs.end() && it->second.written > 0)
            note(QStringLiteral("zones/") + sha256Hex(zoneName) + QLatin1Char('/') + changesLog, it->second.written);
    }
    if (changed)
        saveMarks(account);
}

std::optional<qint64> WriterIdentity::lastWriteEnd(const QString& relative) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_marks.find(relative);
    if (it == m_marks.end() || it->second.empty())
        return std::nullopt;
    return it->second.back().end;
}

std::vector<qint64> WriterIdentity::ownCountersMarked() const
{
    const std::lock_guard lock(m_mutex);
    const QString ownSuffix = QLatin1Char('-') + m_id + QStringLiteral(".log");
    std::vector<qint64> counters;
    for (const auto& [relative, marks] : m_marks) {
        if (!relative.endsWith(ownSuffix))
            continue;
        for (const Mark& mark : marks)
            counters.push_back(mark.counter);
    }
    return counters;
}

OwnWritesNoted::OwnWritesNoted(WriterIdentity* identity, FolderIndex& index, QString account,
                               const std::set<QString>* zones)
    : m_identity(identity), m_index(index), m_account(std::move(account))
{
    if (!m_identity)
        return;
    m_numberedAtStart = index.numbered;
    if (m_identity->checkOwnLogs(m_account, zones)) {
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
    index.ownWriteEnd = [identity](const QString& relative) { return identity->lastWriteEnd(relative); };
    const QString writer = m_identity->current();
    index.keepOwnLines = [identity, account = m_account, writer](const QString& zone, const QByteArray& lines) {
        identity->keepOwnLines(account, writer, zone, lines);
    };
    index.ownLinesKept = [identity, account = m_account, writer](const QString& zone) {
        return identity->ownLinesKept(account, writer, zone);
    };
    index.formerWriters = m_former;
    index.ownWriter = m_identity->current();
    // What the folder holds of this computer's lines may be less than it
    // wrote (its zone's folder made anew, or an older one put back): the
    // next counter goes on past the highest it kept a mark of, so that no
    // change of its own takes a counter, and so a tag and a file name, a
    // peer already read for another version.
    noteOwnCounters(index, writer, m_identity->ownCountersMarked());
}

} // namespace folder_cloud_store

} // namespace qvl
