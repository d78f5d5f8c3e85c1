#include "platform/cloud/folder_cloud_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace qvl {

namespace folder_cloud_store {
namespace {

constexpr int maxFields = 1000;
constexpr int maxTextBytes = 255;
constexpr qint64 minDateMs = -62135596800000LL;  // year 1
constexpr qint64 maxDateMs = 253402300799999LL;  // year 9999
// A peer may name any number of zones; past this many, new names are
// skipped like unreadable lines rather than held in memory.
constexpr std::size_t maxZones = 10'000;
constexpr qint64 readStep = 64 * 1024;

CloudError failure(CloudErrorCode code, const QString& text)
{
    return CloudError(code, text);
}

CloudError linkFailure(const QString& path)
{
    return failure(CloudErrorCode::internalError,
                   QStringLiteral("The sync folder holds a link where a folder or file belongs: %1").arg(path));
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

std::optional<struct stat> lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// A file of ours is a plain file with one name: a link, or a second name
// of a file elsewhere (a hard link), could make us read or write that file.
bool isOwnPlainFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

int openNoFollow(const QString& path, int flags, mode_t mode = 0)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool readFully(int fd, char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, std::size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeFully(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// What files and folders in the shared folder are made with: the access of
// the folder the user chose, so that everyone it is shared with can read
// and write them, and never less than the owner's own.
struct SharedAccess {
    mode_t folderMode = 0700;
    mode_t fileMode = 0600;
    std::optional<gid_t> group;
};

SharedAccess sharedAccess(const QString& chosenFolder)
{
    SharedAccess access;
    struct stat st {};
    if (::stat(QFile::encodeName(chosenFolder).constData(), &st) != 0)
        return access;
    access.folderMode = (st.st_mode & 07770) | 0700;
    access.fileMode = (st.st_mode & 0660) | 0600;
    if (st.st_gid != ::getegid())
        access.group = st.st_gid;
    return access;
}

void applyAccess(int fd, mode_t mode, const SharedAccess& access)
{
    // Past the umask: the folder's own access decides. A group the user is
    // not in cannot be given, and the file stays the user's then.
    if (access.group)
        (void)::fchown(fd, uid_t(-1), *access.group);
    (void)::fchmod(fd, mode);
}

// Refuses `path` when any part of it below `base` is a link. Parts that do
// not exist yet end the check.
void requireNoLinksBelow(const QString& base, const QString& path)
{
    if (!path.startsWith(base + QLatin1Char('/')))
        throw failure(CloudErrorCode::internalError, QStringLiteral("%1 is outside the sync folder.").arg(path));
    QString current = base;
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            throw failure(CloudErrorCode::internalError, QStringLiteral("%1 is outside the sync folder.").arg(path));
        current += QLatin1Char('/') + part;
        const auto st = lstatOf(current);
        if (!st)
            return;
        if (S_ISLNK(st->st_mode))
            throw linkFailure(current);
    }
}

// Makes `path` and the folders above it up to `base`, each checked to be a
// real folder; never through a link.
void makeConfinedFolder(const QString& base, const QString& path, const SharedAccess& access)
{
    requireNoLinksBelow(base, path);
    QString current = base;
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), access.folderMode) == 0) {
            Descriptor fd(openNoFollow(current, O_RDONLY | O_DIRECTORY));
            if (fd.valid())
                applyAccess(fd.get(), access.folderMode, access);
            continue;
        }
        // Another thread or program may make it in the meantime (two first
        // account checks at once): a folder that is there is what was asked.
        const auto st = lstatOf(current);
        if (st && S_ISLNK(st->st_mode))
            throw linkFailure(current);
        if (!st || !S_ISDIR(st->st_mode))
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not make %1.").arg(current));
    }
}

// Removes a file or a folder with all it holds. A link is removed itself;
// what it points at is never looked into.
bool removeTree(const QString& path)
{
    const auto st = lstatOf(path);
    if (!st)
        return true;
    const QByteArray native = QFile::encodeName(path);
    if (!S_ISDIR(st->st_mode))
        return ::unlink(native.constData()) == 0;
    const QStringList children =
        QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    bool ok = true;
    for (const QString& child : children)
        ok = removeTree(path + QLatin1Char('/') + child) && ok;
    return ::rmdir(native.constData()) == 0 && ok;
}

// Reads at most `limit` bytes; none when the file is missing, not a plain
// file of ours, unreadable or larger.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit)
{
    Descriptor fd(openNoFollow(path, O_RDONLY | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !isOwnPlainFile(st) || st.st_size > limit)
        return std::nullopt;
    // The size it had, then on in small steps in case it grew meanwhile.
    QByteArray bytes;
    qint64 step = std::min<qint64>(st.st_size, limit) + 1;
    for (;;) {
        const qint64 want = std::min<qint64>(step, limit + 1 - bytes.size());
        if (want <= 0)
            break;
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const ssize_t n = ::read(fd.get(), bytes.data() + at, std::size_t(want));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0)
            return std::nullopt;
        bytes.resize(at + n);
        if (n == 0)
            break;
        step = readStep;
    }
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

// Files are written to a temporary beside their place and renamed over it,
// so that a reader never sees half of one. The temporaries of one batch are
// flushed to disk together, once, before any of them is renamed into place:
// after a power cut a file is then either the old one or the whole new one.
class StagedFiles {
public:
    explicit StagedFiles(SharedAccess access) : m_access(std::move(access)) {}
    ~StagedFiles()
    {
        for (const auto& [temporary, path] : m_staged)
            ::unlink(QFile::encodeName(temporary).constData());
    }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    void stage(const QString& path, const QByteArray& bytes)
    {
        const QString temporary = path + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::Id128);
        Descriptor fd(openNoFollow(temporary, O_WRONLY | O_CREAT | O_EXCL, m_access.fileMode));
        bool ok = fd.valid();
        if (ok) {
            applyAccess(fd.get(), m_access.fileMode, m_access);
            ok = writeFully(fd.get(), bytes.constData(), bytes.size());
        }
        if (!ok) {
            ::unlink(QFile::encodeName(temporary).constData());
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(path));
        }
        if (!m_flushFolder)
            m_flushFolder = std::make_unique<Descriptor>(openNoFollow(QFileInfo(path).path(), O_RDONLY | O_DIRECTORY));
        m_staged.emplace_back(temporary, path);
    }

    // The one flush of the batch (unless asked not to), then the renames.
    void publish(bool flush = true)
    {
        if (m_staged.empty())
            return;
        if (flush && m_flushFolder && m_flushFolder->valid())
            ::syncfs(m_flushFolder->get());
        std::optional<QString> failed;
        for (const auto& [temporary, path] : m_staged) {
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
                ::unlink(QFile::encodeName(temporary).constData());
                failed = path;
            }
        }
        m_staged.clear();
        if (failed)
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(*failed));
    }

private:
    SharedAccess m_access;
    std::unique_ptr<Descriptor> m_flushFolder;
    std::vector<std::pair<QString, QString>> m_staged;
};

void writeFile(const QString& path, const QByteArray& bytes, const SharedAccess& access, bool flush = true)
{
    StagedFiles files(access);
    files.stage(path, bytes);
    files.publish(flush);
}

// Appends lines to a log under the folder's lock. A torn last line that a
// crash left is cut off; a longer unterminated tail (a peer's, which no
// reader takes as a line) is ended with a newline instead, so that the
// lines after it still read.
class LogAppender {
public:
    LogAppender(const QString& path, const SharedAccess& access) : m_path(path)
    {
        m_fd = openNoFollow(path, O_RDWR | O_CREAT, access.fileMode);
        struct stat st {};
        if (m_fd < 0) {
            if (errno == ELOOP)
                throw linkFailure(path);
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not open %1.").arg(path));
        }
        if (::fstat(m_fd, &st) != 0 || !isOwnPlainFile(st)) {
            ::close(m_fd);
            throw linkFailure(path);
        }
        if (st.st_size == 0)
            applyAccess(m_fd, access.fileMode, access);
        m_size = st.st_size;
        if (m_size > 0) {
            char last = 0;
            if (!readFully(m_fd, &last, 1, m_size - 1))
                fail(QStringLiteral("Could not read %1."));
            if (last != '\n') {
                const qint64 from = std::max<qint64>(0, m_size - folderLogLineMaxBytes - 1);
                QByteArray tail(m_size - from, '\0');
                if (!readFully(m_fd, tail.data(), tail.size(), from))
                    fail(QStringLiteral("Could not read %1."));
                const qsizetype lastBreak = tail.lastIndexOf('\n');
                if (lastBreak >= 0 || from == 0) {
                    const qint64 keep = lastBreak >= 0 ? from + lastBreak + 1 : 0;
                    if (::ftruncate(m_fd, keep) != 0)
                        fail(QStringLiteral("Could not repair %1."));
                    m_size = keep;
                } else {
                    m_pending = "\n";
                }
            }
        }
    }
    ~LogAppender()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LogAppender(const LogAppender&) = delete;
    LogAppender& operator=(const LogAppender&) = delete;

    void add(const QByteArray& line) { m_pending += line + '\n'; }

    // Writes what was added in one piece.
    void write()
    {
        if (m_pending.isEmpty())
            return;
        if (::lseek(m_fd, m_size, SEEK_SET) < 0 || !writeFully(m_fd, m_pending.constData(), m_pending.size()))
            fail(QStringLiteral("Could not write %1."));
        m_size += m_pending.size();
        m_pending.clear();
    }

private:
    [[noreturn]] void fail(const QString& text) const
    {
        throw failure(CloudErrorCode::networkFailure, text.arg(m_path));
    }

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_pending;
};

// One complete line of a log as a scan hands it over: its entry (none for a
// blank or unreadable line) and where it ends.
struct ScannedLine {
    const FolderLogEntry* entry = nullptr;
    qint64 start = 0;
    qint64 end = 0;
};

struct ScanCounts {
    qint64 lines = 0;
    qint64 skipped = 0; // blank, unreadable or too long
    qint64 end = 0;     // just after the last complete line read
};

// Splits the bytes `read` gives, from `from` up to `size`, into complete
// lines and hands each to `visit` until it returns false (that line is then
// left for the next reader). Memory stays one read step and one line
// whatever the log holds: a line past the bound is skipped, not gathered.
template <typename Read, typename Visit>
ScanCounts scanLines(qint64 from, qint64 size, Read&& read, Visit&& visit)
{
    ScanCounts counts;
    counts.end = from;
    if (from >= size)
        return counts;
    QByteArray buffer(std::min<qint64>(readStep, size - from), '\0');
    QByteArray line;
    bool overlong = false;
    qint64 lineStart = from;
    qint64 offset = from;
    while (offset < size) {
        const qint64 n = read(buffer.data(), std::min<qint64>(buffer.size(), size - offset), offset);
        const char* data = buffer.constData();
        qint64 at = 0;
        while (at < n) {
            const char* found = static_cast<const char*>(std::memchr(data + at, '\n', std::size_t(n - at)));
            const qint64 stop = found ? found - data : n;
            if (!overlong) {
                if (line.size() + (stop - at) > folderLogLineMaxBytes) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(data + at, stop - at);
                }
            }
            if (!found)
                break;
            const qint64 lineEnd = offset + stop + 1;
            std::optional<FolderLogEntry> entry;
            // A blank line (a peer's run of newlines) costs no parse.
            if (!overlong
                && std::any_of(line.cbegin(), line.cend(), [](char ch) { return ch != ' ' && ch != '\t' && ch != '\r'; }))
                entry = parseFolderLogLine(line);
            if (!visit(ScannedLine{entry ? &*entry : nullptr, lineStart, lineEnd}))
                return counts;
            counts.end = lineEnd;
            ++counts.lines;
            if (!entry)
                ++counts.skipped;
            line.clear();
            overlong = false;
            lineStart = lineEnd;
            at = stop + 1;
        }
        offset += n;
    }
    return counts;
}

// A log opened for reading: never through a link, and only up to the size
// it had when it was opened, so that a log that grows meanwhile cannot keep
// a reader going.
class LogFile {
public:
    explicit LogFile(const QString& path) : m_path(path)
    {
        m_fd = openNoFollow(path, O_RDONLY | O_NONBLOCK);
        if (m_fd < 0) {
            if (errno == ENOENT)
                return;
            if (errno == ELOOP)
                throw linkFailure(path);
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(path));
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !isOwnPlainFile(st)) {
            ::close(m_fd);
            m_fd = -1;
            throw linkFailure(path);
        }
        if (st.st_size > folderLogMaxBytes) {
            ::close(m_fd);
            m_fd = -1;
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(path));
        }
        m_size = st.st_size;
    }
    ~LogFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool exists() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }

    QByteArray bytesAt(qint64 offset, qint64 length) const
    {
        if (m_fd < 0 || offset < 0 || length <= 0 || offset + length > m_size)
            return {};
        QByteArray bytes(length, '\0');
        if (!readFully(m_fd, bytes.data(), length, offset))
            return {};
        return bytes;
    }

    // True when `offset` is where a line begins.
    bool isLineStart(qint64 offset) const
    {
        if (offset == 0)
            return true;
        if (offset < 0 || offset > m_size)
            return false;
        return bytesAt(offset - 1, 1) == "\n";
    }

    // Hands each complete line from `from` on (up to `until`, when given)
    // to `visit` until it returns false; memory stays one read step and one
    // line whatever the log holds.
    template <typename Visit>
    ScanCounts scan(qint64 from, Visit&& visit, qint64 until = -1) const
    {
        if (m_fd < 0)
            return ScanCounts{0, 0, from};
        const qint64 size = until >= 0 ? std::min(until, m_size) : m_size;
        return scanLines(from, size, [this](char* data, qint64 want, qint64 offset) -> qint64 {
            for (;;) {
                const ssize_t n = ::pread(m_fd, data, std::size_t(want), offset);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(m_path));
                return n;
            }
        }, visit);
    }

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
};

// The layout this program writes, and the names in it. Each computer writes
// only files of its own: its logs carry its ID, its record files its ID and
// the change's counter. What a file-sync service adds beside them (conflicted
// copies, partial downloads under other names) matches none of these names.
constexpr int folderLayoutVersion = 2;
const char* const layoutFileName = "layout";
const char* const accountFileName = "account-v2.json";
// The earlier layout's: one account file and one log per kind, shared by
// every writer. Still read; never written.
const char* const legacyAccountFileName = "account.json";
const char* const legacyDatabaseLog = "database.log";
const char* const legacyChangesLog = "changes.log";
const char* const databaseLogPrefix = "database-";
const char* const changesLogPrefix = "changes-";

// Bounds on what peers can make us hold: logs read per folder, records
// remembered per zone, and how far a counter may go.
constexpr std::size_t maxLogsPerFolder = 256;
constexpr std::size_t maxRecordsPerZone = 2'000'000;
constexpr std::size_t maxHeldFiles = 1000;
constexpr qint64 maxChangeCounter = qint64(1) << 50;
constexpr qint64 sampleBytes = 4096;

bool isWriterID(QStringView text)
{
    if (text.size() != 32)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// The writer of a log by its file name: empty for the earlier layout's
// shared log, none for a name that is no log of ours.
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

// The logs in `folder`: the shared log of the earlier layout when it is
// there, and each writer's own, at most `maxLogsPerFolder` of them. Other
// files are passed over.
QStringList logsIn(const QString& folder, const char* legacyName, const char* prefix)
{
    QStringList names;
    const QStringList entries = QDir(folder).entryList(
        {QLatin1String(prefix) + QStringLiteral("*.log"), QLatin1String(legacyName)},
        QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : entries) {
        if (writerOfLog(name, legacyName, prefix) && std::size_t(names.size()) < maxLogsPerFolder)
            names << name;
    }
    return names;
}

// The order of two changes: the change counter, then the writer; lines of
// the earlier layout's shared log all come before the others, in the order
// of the log.
struct ChangeOrder {
    qint64 counter = -1;
    QString writer;
    qint64 position = 0;
};

bool isBefore(const ChangeOrder& a, const ChangeOrder& b)
{
    return std::tie(a.counter, a.writer, a.position) < std::tie(b.counter, b.writer, b.position);
}

// The order of a log line, or none for a line that does not belong in that
// log (a line of this layout without its counter).
std::optional<ChangeOrder> orderOf(const FolderLogEntry& entry, const QString& writer, qint64 start)
{
    if (writer.isEmpty())
        return ChangeOrder{0, {}, start};
    if (entry.counter < 1)
        return std::nullopt;
    return ChangeOrder{entry.counter, writer, 0};
}

// How much of a log was read, and how to tell it is still the log read:
// logs only grow at their end, so one that still begins and ends (at the
// point read) with the same bytes is read on from there. A service may put
// a new file in its place; only its bytes count.
struct LogRead {
    qint64 end = 0;
    QByteArray head;
    QByteArray tail;
};

struct RecordState {
    ChangeOrder order;
    bool deleted = false;
    QString tag;
    QString log;      // the log file it came from
    qint64 start = 0; // where its line begins there
};

struct ZoneEntryState {
    ChangeOrder order;
    bool deleted = false;
    QString epoch;
    CloudZoneDeletionReason reason = CloudZoneDeletionReason::deleted;
};

// A save of a record as its log line tells it, for telling whether one
// version was made on another.
struct SaveLine {
    ChangeOrder order;
    QString tag;
    std::optional<QString> base;
};

// The latest saves of each record, newest last. A few are enough: a version
// is followed back only through the changes made since this computer's own
// latest save, and each writer's latest save is kept whatever its age.
constexpr std::size_t maxSavesKept = 16;
constexpr int maxAncestorSteps = 32;

struct ZoneIndex {
    std::map<QString, LogRead> logs;
    std::map<QString, RecordState> records;
    std::map<QString, std::vector<SaveLine>> saves;
    qint64 skipped = 0;
};

// What the logs of one environment folder say, merged: each zone's and
// each record's latest change by the changes' own order. Kept between calls
// and read on from where each log was read.
struct FolderIndex {
    std::mutex mutex;
    std::map<QString, LogRead> logs;
    std::map<QString, ZoneEntryState> zones;
    // The latest deletion of each zone by a writer of this layout: records
    // older than it are gone with it.
    std::map<QString, ChangeOrder> zoneDeletions;
    std::map<QString, ZoneIndex> zoneIndexes;
    // Record files a log names that are not there (whole) yet.
    std::set<QString> held;
    qint64 maxCounter = 0;
    qint64 skipped = 0;
};

std::shared_ptr<FolderIndex> indexOf(const QString& root)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<FolderIndex>> indexes;
    const std::lock_guard lock(mutex);
    auto& index = indexes[root];
    if (!index) {
        // A few are kept: those of the folders in use.
        if (indexes.size() > 16) {
            for (auto it = indexes.begin(); it != indexes.end();) {
                if (it->first != root && it->second.use_count() == 1)
                    it = indexes.erase(it);
                else
                    ++it;
            }
        }
        index = std::make_shared<FolderIndex>();
    }
    return index;
}

// Reads `path` on from where `read` ended, handing each entry to `apply`;
// false when the log no longer begins with what was read (it was then
// read from its start) or is gone after being read.
template <typename Apply>
bool readOn(const QString& path, LogRead& read, Apply&& apply)
{
    const LogFile log(path);
    if (!log.exists())
        return read.end == 0;
    const bool same = log.size() >= read.end && log.bytesAt(0, read.head.size()) == read.head
                      && log.bytesAt(read.end - read.tail.size(), read.tail.size()) == read.tail;
    const ScanCounts counts = log.scan(same ? read.end : 0, [&apply](const ScannedLine& line) {
        if (line.entry)
            apply(*line.entry, line.start);
        return true;
    });
    read.end = counts.end;
    const qint64 sample = std::min(sampleBytes, read.end);
    read.head = log.bytesAt(0, sample);
    read.tail = log.bytesAt(read.end - sample, sample);
    return same;
}

void applyZoneEntry(FolderIndex& index, const FolderLogEntry& entry, const QString& writer, qint64 start)
{
    if (entry.op != FolderLogEntry::Op::saveZone && entry.op != FolderLogEntry::Op::deleteZone)
        return;
    const auto order = orderOf(entry, writer, start);
    if (!order) {
        ++index.skipped;
        return;
    }
    index.maxCounter = std::max(index.maxCounter, order->counter);
    const bool deleted = entry.op == FolderLogEntry::Op::deleteZone;
    if (deleted && !writer.isEmpty()) {
        const auto it = index.zoneDeletions.find(entry.name);
        if (it == index.zoneDeletions.end())
            index.zoneDeletions.emplace(entry.name, *order);
        else if (isBefore(it->second, *order))
            it->second = *order;
    }
    auto it = index.zones.find(entry.name);
    if (it == index.zones.end()) {
        if (index.zones.size() >= maxZones) {
            ++index.skipped;
            return;
        }
        it = index.zones.emplace(entry.name, ZoneEntryState{}).first;
    } else if (!isBefore(it->second.order, *order)) {
        return;
    }
    it->second = ZoneEntryState{*order, deleted, entry.epoch, entry.reason};
}

// Notes a save of this layout among the record's latest saves (its line
// may be read after newer ones of other writers).
void noteSave(ZoneIndex& zone, const FolderLogEntry& entry, const QString& writer)
{
    if (entry.op != FolderLogEntry::Op::saveRecord || writer.isEmpty() || entry.counter < 1
        || !zone.records.count(entry.name))
        return;
    std::vector<SaveLine>& saves = zone.saves[entry.name];
    const SaveLine line{ChangeOrder{entry.counter, writer, 0}, entry.tag, entry.base};
    for (const SaveLine& known : saves) {
        if (known.tag == line.tag)
            return;
    }
    const auto at = std::upper_bound(saves.begin(), saves.end(), line,
                                     [](const SaveLine& a, const SaveLine& b) { return isBefore(a.order, b.order); });
    saves.insert(at, line);
    if (saves.size() <= maxSavesKept)
        return;
    // The oldest save that is not its writer's latest goes; with none such,
    // the oldest of all.
    auto drop = saves.begin();
    for (auto it = saves.begin(); it != saves.end(); ++it) {
        const bool newerOfWriter = std::any_of(std::next(it), saves.end(), [&it](const SaveLine& later) {
            return later.order.writer == it->order.writer;
        });
        if (newerOfWriter) {
            drop = it;
            break;
        }
    }
    saves.erase(drop);
}

// The order a change tag of this layout ("<counter>.<writer>") stands for.
std::optional<ChangeOrder> orderOfTag(const QString& tag)
{
    const qsizetype dot = tag.indexOf(QLatin1Char('.'));
    if (dot < 1)
        return std::nullopt;
    bool ok = false;
    const qint64 counter = tag.left(dot).toLongLong(&ok);
    const QString writer = tag.mid(dot + 1);
    if (!ok || counter < 1 || !isWriterID(writer))
        return std::nullopt;
    return ChangeOrder{counter, writer, 0};
}

// `writer`'s own latest save of a record that the record's latest change,
// another writer's, was made without: two saves made on one version, both
// accepted because no shared check is possible through a service that
// copies files late.
struct OverlookedSave {
    QString tag;
    // The latest own save the latest change was made on, when its versions
    // lead back to one: what both saves then started from.
    std::optional<QString> madeOn;
};

// Followed back through the versions each save was made on; a version not
// known any more counts as not made on the own save, so that the own one
// is kept rather than lost.
std::optional<OverlookedSave> overlookedOwnSave(const ZoneIndex& zone, const QString& name,
                                                const RecordState& latest, const QString& writer)
{
    if (latest.deleted || latest.order.writer.isEmpty() || latest.order.writer == writer)
        return std::nullopt;
    const auto it = zone.saves.find(name);
    if (it == zone.saves.end())
        return std::nullopt;
    const std::vector<SaveLine>& saves = it->second;
    const SaveLine* own = nullptr;
    const SaveLine* newest = nullptr;
    for (const SaveLine& line : saves) {
        if (line.order.writer == writer)
            own = &line;
        if (line.tag == latest.tag)
            newest = &line;
    }
    if (!own || !newest || !isBefore(own->order, latest.order))
        return std::nullopt;
    const OverlookedSave overlooked{own->tag, std::nullopt};
    // Back from the latest change until a version older than the own save:
    // the latest change was then made without it. On from there through
    // others' saves to the own save it was made on, if any.
    bool past = false;
    std::optional<QString> base = newest->base;
    for (int step = 0; step < maxAncestorSteps; ++step) {
        // A line of before saves told their base: nothing to tell by.
        if (!base)
            return past ? std::optional(overlooked) : std::nullopt;
        if (!past && *base == own->tag)
            return std::nullopt;
        if (base->isEmpty())
            return overlooked;
        const auto order = orderOfTag(*base);
        if (!order)
            return past ? std::optional(overlooked) : std::nullopt;
        if (isBefore(*order, own->order)) {
            if (order->writer == writer)
                return OverlookedSave{own->tag, base};
            past = true;
        }
        const auto parent = std::find_if(saves.begin(), saves.end(),
                                         [&base](const SaveLine& line) { return line.tag == *base; });
        if (parent == saves.end())
            return overlooked;
        base = parent->base;
    }
    return overlooked;
}

void applyRecordEntry(FolderIndex& index, ZoneIndex& zone, const FolderLogEntry& entry, const QString& log,
                      const QString& writer, qint64 start)
{
    if (entry.op != FolderLogEntry::Op::saveRecord && entry.op != FolderLogEntry::Op::deleteRecord)
        return;
    const auto order = orderOf(entry, writer, start);
    if (!order) {
        ++zone.skipped;
        return;
    }
    index.maxCounter = std::max(index.maxCounter, order->counter);
    auto it = zone.records.find(entry.name);
    bool fresh = false;
    if (it == zone.records.end()) {
        if (zone.records.size() >= maxRecordsPerZone) {
            ++zone.skipped;
            return;
        }
        it = zone.records.emplace(entry.name, RecordState{}).first;
        fresh = true;
    }
    noteSave(zone, entry, writer);
    if (!fresh && !isBefore(it->second.order, *order))
        return;
    it->second = RecordState{*order, entry.op == FolderLogEntry::Op::deleteRecord, entry.tag, log, start};
}


// Reads the database logs on. The shared log of the earlier layout, when
// it no longer begins as read, is read again from scratch with the others.
void refreshZones(FolderIndex& index, const QString& root)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool again = false;
        for (const QString& name : logsIn(root, legacyDatabaseLog, databaseLogPrefix)) {
            const QString writer = *writerOfLog(name, legacyDatabaseLog, databaseLogPrefix);
            const bool same = readOn(root + QLatin1Char('/') + name, index.logs[name],
                                     [&](const FolderLogEntry& entry, qint64 start) {
                                         applyZoneEntry(index, entry, writer, start);
                                     });
            if (!same && writer.isEmpty() && attempt == 0) {
                again = true;
                break;
            }
        }
        if (!again)
            return;
        index.logs.clear();
        index.zones.clear();
        index.zoneDeletions.clear();
    }
}

void refreshRecords(FolderIndex& index, const QString& zoneName, const QString& folder)
{
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool again = false;
        for (const QString& name : logsIn(folder, legacyChangesLog, changesLogPrefix)) {
            const QString writer = *writerOfLog(name, legacyChangesLog, changesLogPrefix);
            const bool same = readOn(folder + QLatin1Char('/') + name, zone.logs[name],
                                     [&](const FolderLogEntry& entry, qint64 start) {
                                         applyRecordEntry(index, zone, entry, name, writer, start);
                                     });
            if (!same && writer.isEmpty() && attempt == 0) {
                again = true;
                break;
            }
        }
        // The shared log gone after it was read: its zone was made anew.
        if (!again && zone.logs.count(QLatin1String(legacyChangesLog))
            && !lstatOf(folder + QLatin1Char('/') + QLatin1String(legacyChangesLog)))
            again = attempt == 0;
        if (!again)
            return;
        zone = ZoneIndex{};
    }
}

bool zoneExists(const FolderIndex& index, const QString& name)
{
    const auto it = index.zones.find(name);
    return it != index.zones.end() && !it->second.deleted;
}

// A record's latest change, when it is newer than the latest deletion of
// its zone.
const RecordState* visibleRecord(const FolderIndex& index, const QString& zoneName, const QString& name)
{
    const auto zone = index.zoneIndexes.find(zoneName);
    if (zone == index.zoneIndexes.end())
        return nullptr;
    const auto it = zone->second.records.find(name);
    if (it == zone->second.records.end())
        return nullptr;
    const auto deletion = index.zoneDeletions.find(zoneName);
    if (deletion != index.zoneDeletions.end() && !isBefore(deletion->second, it->second.order))
        return nullptr;
    return &it->second;
}

// Per-log positions: "2|<epoch>|<log>=<end>;…". Anything else, or a token
// naming more logs than are read, starts from the beginning.
struct LogPositions {
    QString epoch;
    std::map<QString, qint64> ends;
};

QByteArray encodePositions(const LogPositions& positions)
{
    QByteArray token = QByteArray::number(folderLayoutVersion) + '|' + positions.epoch.toLatin1() + '|';
    bool first = true;
    for (const auto& [name, end] : positions.ends) {
        if (!std::exchange(first, false))
            token += ';';
        token += name.toLatin1() + '=' + QByteArray::number(end);
    }
    return token;
}

std::optional<LogPositions> parsePositions(const QByteArray& token, const char* legacyName, const char* prefix)
{
    const QList<QByteArray> parts = token.split('|');
    if (parts.size() != 3 || parts[0] != QByteArray::number(folderLayoutVersion))
        return std::nullopt;
    LogPositions positions;
    positions.epoch = QString::fromLatin1(parts[1]);
    if (parts[2].isEmpty())
        return positions;
    const QList<QByteArray> items = parts[2].split(';');
    if (std::size_t(items.size()) > maxLogsPerFolder + 1)
        return std::nullopt;
    for (const QByteArray& item : items) {
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        const QString name = QString::fromLatin1(item.left(eq));
        bool ok = false;
        const qlonglong end = item.mid(eq + 1).toLongLong(&ok);
        if (!ok || end < 0 || !writerOfLog(name, legacyName, prefix))
            return std::nullopt;
        positions.ends[name] = end;
    }
    return positions;
}

// One lock per environment folder: a mutex for the threads of this process
// and a lock file for other programs and computers.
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

// How long a lock may go without its holder's sign of life before it counts
// as abandoned, how often a holder gives one, and how long a call waits.
constexpr qint64 lockStaleMs = 30'000;
constexpr auto lockBeat = std::chrono::seconds(5);
constexpr qint64 lockWaitMs = 10'000;
// A wait longer than this is shown.
constexpr qint64 lockNoticeMs = 300;

// What this process last saw in another holder's lock file, and since when
// on this computer's own clock: the holder's clock is never compared with
// ours, only whether its stamp moves.
struct LockSighting {
    QByteArray content;
    QElapsedTimer since;
};

std::mutex& sightingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, LockSighting>& sightings()
{
    static std::map<QString, LockSighting> map;
    return map;
}

// The lock lives in a folder of its own that nobody watches, so that taking
// it is no change of the shared folder. Its file names the holder and a
// stamp the holder renews while it works, however long the batch. There is
// one per computer ID: it keeps apart the programs that write the same
// logs, and another computer's, should a file-sync service bring it here,
// holds nothing up.
class FolderLock {
public:
    FolderLock(const QString& root, const QString& computerID, const SharedAccess& access,
               const FolderCloudStore::LockWaitObserver& observer)
        : m_threads(processLock(root)), m_folder(root + QStringLiteral("/locks")),
          m_path(m_folder + QStringLiteral("/held-") + computerID), m_access(access)
    {
        m_owner = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
        QElapsedTimer waited;
        waited.start();
        bool told = false;
        const auto endWait = [&] {
            if (told && observer)
                observer(false);
        };
        while (!tryTake()) {
            if (!told && observer && waited.elapsed() > lockNoticeMs) {
                told = true;
                observer(true);
            }
            if (waited.elapsed() > lockWaitMs) {
                endWait();
                throw failure(CloudErrorCode::zoneBusy, QStringLiteral("Waiting for the other computer\u2026"));
            }
            QThread::msleep(10);
        }
        endWait();
        m_beat = std::thread([this] { beat(); });
    }
    ~FolderLock()
    {
        {
            const std::lock_guard lock(m_beatMutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_beat.join();
        // Only our own lock goes: one taken over as abandoned is another's.
        if (readLock().startsWith(ownerPrefix()))
            ::unlink(QFile::encodeName(m_path).constData());
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    QByteArray ownerPrefix() const { return "owner " + m_owner + '\n'; }

    QByteArray stamp() const
    {
        return ownerPrefix() + "host " + QSysInfo::machineHostName().toUtf8() + "\npid "
               + QByteArray::number(qint64(::getpid())) + "\nbeat " + QByteArray::number(m_beats) + '\n';
    }

    QByteArray readLock() const { return readBounded(m_path, 4096).value_or(QByteArray()); }

    bool tryTake()
    {
        {
            Descriptor fd(openNoFollow(m_path, O_WRONLY | O_CREAT | O_EXCL, m_access.fileMode));
            if (fd.valid()) {
                applyAccess(fd.get(), m_access.fileMode, m_access);
                const QByteArray content = stamp();
                if (writeFully(fd.get(), content.constData(), content.size()))
                    return true;
                ::unlink(QFile::encodeName(m_path).constData());
                throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(m_path));
            }
            if (errno != EEXIST)
                throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not make %1.").arg(m_path));
        }
        if (const auto st = lstatOf(m_path); st && !S_ISREG(st->st_mode))
            throw linkFailure(m_path);
        const QByteArray content = readLock();
        if (!isAbandoned(content))
            return false;
        // Set aside under a name of our own and checked: had the holder
        // renewed it meanwhile, it is put back.
        const QString aside = m_folder + QStringLiteral("/abandoned-") + QString::fromLatin1(m_owner);
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0)
            return false;
        if (readBounded(aside, 4096).value_or(QByteArray()) != content)
            (void)::link(QFile::encodeName(aside).constData(), QFile::encodeName(m_path).constData());
        ::unlink(QFile::encodeName(aside).constData());
        return false;
    }

    bool isAbandoned(const QByteArray& content)
    {
        // A holder on this computer that no longer runs is gone at once.
        const QList<QByteArray> lines = content.split('\n');
        QByteArray host;
        qint64 pid = 0;
        for (const QByteArray& line : lines) {
            if (line.startsWith("host "))
                host = line.mid(5);
            else if (line.startsWith("pid "))
                pid = line.mid(4).toLongLong();
        }
        if (pid > 0 && host == QSysInfo::machineHostName().toUtf8() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        const std::lock_guard lock(sightingsMutex());
        LockSighting& seen = sightings()[m_path];
        if (!seen.since.isValid() || seen.content != content) {
            seen.content = content;
            seen.since.start();
            return false;
        }
        return seen.since.elapsed() >= lockStaleMs;
    }

    void beat()
    {
        std::unique_lock lock(m_beatMutex);
        while (!m_wake.wait_for(lock, lockBeat, [this] { return m_stop; })) {
            ++m_beats;
            try {
                // No flush: a stamp lost to a power cut is the holder lost too.
                writeFile(m_path, stamp(), m_access, false);
            } catch (const CloudError&) {
                // The next beat tries again; a waiter sees an old stamp at worst.
            }
        }
    }

    std::unique_lock<std::mutex> m_threads;
    QString m_folder;
    QString m_path;
    SharedAccess m_access;
    QByteArray m_owner;
    qint64 m_beats = 0;
    std::mutex m_beatMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_beat;
};

QString recordPath(const QString& zoneFolder, const QString& name, const RecordState& state)
{
    QString file = sha256Hex(name);
    if (!state.order.writer.isEmpty())
        file += QLatin1Char('-') + state.order.writer + QLatin1Char('-') + QString::number(state.order.counter);
    return zoneFolder + QStringLiteral("/records/") + file + QStringLiteral(".rec");
}

// The stored record of `id` as `state` names it, when its file is there
// whole and truly is that record (for a writer of this layout, with the
// tag its log gave). A record file that is a link, or a second name of
// another file, is refused with the folder's error.
std::optional<CloudRecord> readRecord(const QString& zoneFolder, const CloudRecordID& id, const RecordState& state)
{
    const QString path = recordPath(zoneFolder, id.recordName, state);
    const auto st = lstatOf(path);
    if (!st)
        return std::nullopt;
    if (!isOwnPlainFile(*st))
        throw linkFailure(path);
    auto bytes = readBounded(path, folderRecordMaxBytes);
    if (!bytes)
        return std::nullopt;
    auto record = parseFolderRecord(*bytes, zoneFolder + QStringLiteral("/assets"));
    if (!record || record->recordID() != id)
        return std::nullopt;
    if (!state.order.writer.isEmpty() && record->changeTag() != state.tag)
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

FolderLogEntry logEntry(FolderLogEntry::Op op, const QString& name, const QString& tag, const QString& epoch,
                        qint64 counter)
{
    FolderLogEntry entry;
    entry.op = op;
    entry.name = name;
    entry.tag = tag;
    entry.epoch = epoch;
    entry.counter = counter;
    return entry;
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
        if (entry.base)
            o.insert(QStringLiteral("base"), *entry.base);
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
    if (entry.counter >= 0)
        o.insert(QStringLiteral("n"), QString::number(entry.counter));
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
    // The change's counter, in the logs of the current layout: a line with
    // one that does not read is no line.
    if (o.contains(QStringLiteral("n"))) {
        const QJsonValue n = o.value(QStringLiteral("n"));
        bool ok = false;
        const qlonglong counter = n.isString() ? n.toString().toLongLong(&ok) : 0;
        if (!ok || counter < 0 || counter > folder_cloud_store::maxChangeCounter
            || QString::number(counter) != n.toString())
            return std::nullopt;
        entry.counter = counter;
    }
    if (op == QLatin1String("save") || op == QLatin1String("delete")) {
        if (!isValidCloudRecordName(entry.name))
            return std::nullopt;
        if (op == QLatin1String("save")) {
            entry.op = FolderLogEntry::Op::saveRecord;
            entry.tag = o.value(QStringLiteral("tag")).toString();
            if (!folder_cloud_store::shortText(entry.tag))
                return std::nullopt;
            if (o.contains(QStringLiteral("base"))) {
                const QJsonValue base = o.value(QStringLiteral("base"));
                if (!base.isString()
                    || (!base.toString().isEmpty() && !folder_cloud_store::shortText(base.toString())))
                    return std::nullopt;
                entry.base = base.toString();
            }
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

FolderLogScan scanFolderLog(QByteArrayView bytes)
{
    FolderLogScan scan;
    const folder_cloud_store::ScanCounts counts = folder_cloud_store::scanLines(
        0, bytes.size(),
        [bytes](char* data, qint64 want, qint64 offset) -> qint64 {
            std::memcpy(data, bytes.data() + offset, std::size_t(want));
            return want;
        },
        [&scan](const folder_cloud_store::ScannedLine& line) {
            if (line.entry)
                scan.entries.push_back(*line.entry);
            return true;
        });
    scan.lines = counts.lines;
    scan.skipped = counts.skipped;
    scan.completeBytes = counts.end;
    return scan;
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
            const QString path = assetsFolder + QLatin1Char('/') + file;
            const auto st = folder_cloud_store::lstatOf(path);
            if (!st || !folder_cloud_store::isOwnPlainFile(*st) || st->st_size > folderAssetMaxBytes)
                continue;
            record.setField(name, CloudAsset{QFileInfo(path).absoluteFilePath()});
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

namespace folder_cloud_store {
namespace {

// This computer's ID in shared folders: made once and kept with the
// program's own data on this computer.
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

} // namespace
} // namespace folder_cloud_store

FolderCloudStore::FolderCloudStore(QString folder, QString environment, QString computerID)
    : m_folder(std::move(folder)), m_computerID(std::move(computerID))
{
    if (environment != QLatin1String("Development"))
        environment = QStringLiteral("Production");
    if (!m_folder.isEmpty()) {
        m_folder = QDir(m_folder).absolutePath();
        m_root = m_folder + QStringLiteral("/QuorvelCloud/") + environment;
    }
    if (!folder_cloud_store::isWriterID(m_computerID))
        m_computerID.clear();
}

QString FolderCloudStore::computerID() const
{
    return m_computerID.isEmpty() ? folder_cloud_store::thisComputerID() : m_computerID;
}

QString FolderCloudStore::zoneFolder(const QString& zoneName) const
{
    return m_root + QStringLiteral("/zones/") + folder_cloud_store::sha256Hex(zoneName);
}

namespace folder_cloud_store {
namespace {

CloudError waitingForFolder(const FolderCloudStore& store)
{
    return failure(CloudErrorCode::networkFailure,
                   QStringLiteral("Waiting for the folder %1: it is empty, missing or cannot be reached.")
                       .arg(store.folder()));
}

void requireZoneFolders(const FolderCloudStore& store, const QString& zoneFolder)
{
    requireNoLinksBelow(store.folder(), zoneFolder + QStringLiteral("/records"));
    requireNoLinksBelow(store.folder(), zoneFolder + QStringLiteral("/assets"));
}

QString inRoot(const FolderCloudStore& store, const char* name)
{
    return store.root() + QLatin1Char('/') + QLatin1String(name);
}

// The layout version the folder says it has: none while it says nothing
// (a folder of the earlier layout, or one not there), 0 while the file does
// not read as a number yet (a service still bringing it).
std::optional<int> layoutOf(const FolderCloudStore& store)
{
    const QString path = inRoot(store, layoutFileName);
    if (!lstatOf(path))
        return std::nullopt;
    const auto bytes = readBounded(path, 256);
    if (!bytes)
        return 0;
    bool ok = false;
    const int version = bytes->trimmed().split('\n').value(0).trimmed().toInt(&ok);
    return ok && version > 0 ? version : 0;
}

CloudError newerLayout(const FolderCloudStore& store, int version)
{
    return failure(CloudErrorCode::incompatibleVersion,
                   QStringLiteral("The sync folder %1 was set up by a newer version of Quorvel (folder layout %2). "
                                  "Nothing is synced through it until Quorvel is updated on this computer.")
                       .arg(store.folder())
                       .arg(version));
}

// The folder's lock, held for one operation, and the access its files get.
struct Session {
    SharedAccess access;
    std::unique_ptr<FolderLock> lock;
};

// Moves a folder of the earlier layout to this one: the account goes to
// its new file (the same bytes, so that two computers moving their copies
// at once write the same) and the layout is written; the earlier account
// file goes last, so that a copy of the program that knows only that
// layout finds no account and waits instead of writing into this one. The
// earlier layout's logs and records stay, and are read along.
void moveFromLegacyLayout(const FolderCloudStore& store, const SharedAccess& access)
{
    const QString legacy = inRoot(store, legacyAccountFileName);
    const auto account = readBounded(legacy, 4096);
    if (!account)
        throw waitingForFolder(store);
    if (!lstatOf(inRoot(store, accountFileName)))
        writeFile(inRoot(store, accountFileName), *account, access);
    writeFile(inRoot(store, layoutFileName), QByteArray::number(folderLayoutVersion) + '\n', access);
    ::unlink(QFile::encodeName(legacy).constData());
}

// Checks the chosen folder is there and holds this backend's data (or, for
// `makeAccount`, makes the environment folder), and takes its lock. A
// folder without an account is one not there yet (a share not mounted, a
// sync service still downloading): nothing is made in it. A folder of a
// newer layout is left alone.
Session lockStore(const FolderCloudStore& store, bool makeAccount = false)
{
    if (store.folder().isEmpty())
        throw failure(CloudErrorCode::badContainer, QStringLiteral("No folder is chosen for syncing."));
    const QFileInfo chosen(store.folder());
    if (!chosen.isDir() || !chosen.isReadable() || !chosen.isWritable())
        throw waitingForFolder(store);
    requireNoLinksBelow(store.folder(), store.root() + QStringLiteral("/zones"));
    const auto layout = layoutOf(store);
    if (layout && *layout > folderLayoutVersion)
        throw newerLayout(store, *layout);
    if (layout && *layout == 0 && !makeAccount)
        throw waitingForFolder(store);
    const bool hasAccount = QFileInfo::exists(inRoot(store, accountFileName))
                            || (!layout && QFileInfo::exists(inRoot(store, legacyAccountFileName)));
    Session session;
    session.access = sharedAccess(store.folder());
    if (makeAccount)
        makeConfinedFolder(store.folder(), store.root(), session.access);
    else if (!QFileInfo(store.root()).isDir() || !hasAccount)
        throw waitingForFolder(store);
    makeConfinedFolder(store.folder(), store.root() + QStringLiteral("/locks"), session.access);
    session.lock =
        std::make_unique<FolderLock>(store.root(), store.computerID(), session.access, store.lockWaitObserver());
    if (!layoutOf(store) && lstatOf(inRoot(store, legacyAccountFileName)))
        moveFromLegacyLayout(store, session.access);
    return session;
}

qint64 sizeOf(const QString& path)
{
    const auto st = lstatOf(path);
    return st ? qint64(st->st_size) : -1;
}

// The sizes of the logs now (each writer's database log and zone change
// logs) and of the record files still waited for. A watcher compares them
// to tell a peer's writes from ours.
std::map<QString, qint64> logSizesOf(const FolderCloudStore& store)
{
    std::map<QString, qint64> sizes;
    const QString root = store.root();
    sizes[root] = QFileInfo(root).isDir() ? 0 : -1;
    if (sizes[root] < 0)
        return sizes;
    const auto index = indexOf(root);
    const std::lock_guard lock(index->mutex);
    refreshZones(*index, root);
    for (const QString& name : logsIn(root, legacyDatabaseLog, databaseLogPrefix))
        sizes[root + QLatin1Char('/') + name] = sizeOf(root + QLatin1Char('/') + name);
    for (const auto& [name, state] : index->zones) {
        if (state.deleted)
            continue;
        const QString folder = store.zoneFolder(name);
        for (const QString& log : logsIn(folder, legacyChangesLog, changesLogPrefix))
            sizes[folder + QLatin1Char('/') + log] = sizeOf(folder + QLatin1Char('/') + log);
    }
    for (const QString& file : index->held)
        sizes[file] = sizeOf(file);
    return sizes;
}

// Takes the sizes before and after one operation, both under its lock.
class SizesTaken {
public:
    SizesTaken(const FolderCloudStore& store, FolderLogSizes* sizes) : m_store(store), m_sizes(sizes)
    {
        if (m_sizes)
            m_sizes->before = logSizesOf(m_store);
    }
    ~SizesTaken()
    {
        if (m_sizes) {
            try {
                m_sizes->after = logSizesOf(m_store);
            } catch (const CloudError&) {
                m_sizes->after.clear();
            }
        }
    }
    SizesTaken(const SizesTaken&) = delete;
    SizesTaken& operator=(const SizesTaken&) = delete;

private:
    const FolderCloudStore& m_store;
    FolderLogSizes* m_sizes;
};

// The next counter of this writer's changes: past every change read.
qint64 nextCounter(FolderIndex& index)
{
    if (index.maxCounter >= maxChangeCounter)
        throw failure(CloudErrorCode::limitExceeded, QStringLiteral("The sync folder's change counter is used up."));
    return ++index.maxCounter;
}

QString ownLog(const char* prefix, const QString& writer)
{
    return QLatin1String(prefix) + writer + QStringLiteral(".log");
}

// Reads each log from the token's position for it up to where the index
// read it, handing the lines to `visit` until it returns false; the new
// positions are those reached (a log not reached keeps its position).
template <typename Visit>
std::map<QString, qint64> readSince(const QString& folder, const std::map<QString, LogRead>& logs,
                                    const std::map<QString, qint64>& from, Visit&& visit)
{
    std::map<QString, qint64> ends;
    bool stopped = false;
    for (const auto& [name, read] : logs) {
        const LogFile log(folder + QLatin1Char('/') + name);
        qint64 start = 0;
        if (const auto it = from.find(name); it != from.end() && it->second <= read.end && log.isLineStart(it->second))
            start = it->second;
        if (stopped || !log.exists()) {
            ends[name] = start;
            continue;
        }
        bool more = true;
        const ScanCounts counts = log.scan(
            start,
            [&](const ScannedLine& line) {
                if (line.entry && !visit(name, *line.entry))
                    return more = false;
                return true;
            },
            read.end);
        ends[name] = counts.end;
        stopped = !more;
    }
    return ends;
}

} // namespace
} // namespace folder_cloud_store

CloudAccount FolderCloudStore::account() const
{
    try {
        auto session = folder_cloud_store::lockStore(*this);
        const auto bytes = folder_cloud_store::readBounded(
            folder_cloud_store::inRoot(*this, folder_cloud_store::accountFileName), 4096);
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

CloudAccount FolderCloudStore::createAccount() const
{
    try {
        auto session = folder_cloud_store::lockStore(*this, true);
        const QString path = folder_cloud_store::inRoot(*this, folder_cloud_store::accountFileName);
        if (!folder_cloud_store::lstatOf(path)) {
            QJsonObject o;
            o.insert(QStringLiteral("accountID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            o.insert(QStringLiteral("userRecordName"), QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128));
            folder_cloud_store::writeFile(path, QJsonDocument(o).toJson(), session.access);
        }
        if (!folder_cloud_store::layoutOf(*this))
            folder_cloud_store::writeFile(folder_cloud_store::inRoot(*this, folder_cloud_store::layoutFileName),
                                          QByteArray::number(folder_cloud_store::folderLayoutVersion) + '\n',
                                          session.access);
    } catch (const CloudError&) {
        return {};
    }
    return account();
}

std::optional<QString> FolderCloudStore::layoutProblem() const
{
    if (m_root.isEmpty())
        return std::nullopt;
    try {
        folder_cloud_store::requireNoLinksBelow(m_folder, m_root + QStringLiteral("/zones"));
        const auto layout = folder_cloud_store::layoutOf(*this);
        if (layout && *layout > folder_cloud_store::folderLayoutVersion)
            return folder_cloud_store::newerLayout(*this, *layout).description();
    } catch (const CloudError&) {
    }
    return std::nullopt;
}

void FolderCloudStore::modifyZones(const QList<CloudZoneID>& saves, const QList<CloudZoneID>& deletes,
                                   FolderLogSizes* sizes) const
{
    for (const auto& zone : saves + deletes) {
        if (!folder_cloud_store::shortText(zone.zoneName) || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
            throw folder_cloud_store::failure(CloudErrorCode::invalidArguments, QStringLiteral("Invalid zone."));
    }
    auto session = folder_cloud_store::lockStore(*this);
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_root);
    const std::lock_guard lock(index->mutex);
    folder_cloud_store::refreshZones(*index, m_root);
    const QString writer = computerID();
    const QString logPath = m_root + QLatin1Char('/') + folder_cloud_store::ownLog(folder_cloud_store::databaseLogPrefix, writer);
    folder_cloud_store::LogAppender log(logPath, session.access);
    for (const auto& zone : saves) {
        if (folder_cloud_store::zoneExists(*index, zone.zoneName))
            continue;
        // What an earlier zone of that name left is older than its deletion
        // and is not part of the new one; others' files are never removed.
        const QString folder = zoneFolder(zone.zoneName);
        folder_cloud_store::requireZoneFolders(*this, folder);
        folder_cloud_store::makeConfinedFolder(m_folder, folder + QStringLiteral("/records"), session.access);
        folder_cloud_store::makeConfinedFolder(m_folder, folder + QStringLiteral("/assets"), session.access);
        const FolderLogEntry entry =
            folder_cloud_store::logEntry(FolderLogEntry::Op::saveZone, zone.zoneName, {},
                                         QUuid::createUuid().toString(QUuid::WithoutBraces),
                                         folder_cloud_store::nextCounter(*index));
        log.add(encodeFolderLogLine(entry));
        folder_cloud_store::applyZoneEntry(*index, entry, writer, 0);
    }
    for (const auto& zone : deletes) {
        if (!folder_cloud_store::zoneExists(*index, zone.zoneName))
            continue;
        const QString folder = zoneFolder(zone.zoneName);
        folder_cloud_store::requireZoneFolders(*this, folder);
        folder_cloud_store::refreshRecords(*index, zone.zoneName, folder);
        FolderLogEntry entry = folder_cloud_store::logEntry(FolderLogEntry::Op::deleteZone, zone.zoneName, {},
                                                            index->zones.at(zone.zoneName).epoch,
                                                            folder_cloud_store::nextCounter(*index));
        log.add(encodeFolderLogLine(entry));
        log.write();
        folder_cloud_store::applyZoneEntry(*index, entry, writer, 0);
        // This computer's own record files of the zone go with it.
        const QString own = folder_cloud_store::ownLog(folder_cloud_store::changesLogPrefix, writer);
        for (const auto& [name, state] : index->zoneIndexes[zone.zoneName].records) {
            if (state.log != own || state.deleted)
                continue;
            const QString path = folder_cloud_store::recordPath(folder, name, state);
            if (const auto record = folder_cloud_store::readRecord(folder, {zone, name}, state)) {
                for (const QString& file : folder_cloud_store::assetFilesOf(*record))
                    ::unlink(QFile::encodeName(file).constData());
            }
            ::unlink(QFile::encodeName(path).constData());
        }
    }
    log.write();
}

CloudDatabaseChanges FolderCloudStore::databaseChanges(const QByteArray& token, FolderLogSizes* sizes) const
{
    auto session = folder_cloud_store::lockStore(*this);
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_root);
    const std::lock_guard lock(index->mutex);
    folder_cloud_store::refreshZones(*index, m_root);
    const auto parsed = folder_cloud_store::parsePositions(token, folder_cloud_store::legacyDatabaseLog,
                                                           folder_cloud_store::databaseLogPrefix);
    const bool fromStart = !parsed;
    // Each zone a line since the token names, as the logs stand now, in
    // the order of their latest changes. From the beginning, a zone deleted
    // before is no news: only the zones there now are reported, so that a
    // reset acted on once is not met again after joining anew.
    std::set<QString> named;
    folder_cloud_store::LogPositions positions;
    positions.ends = folder_cloud_store::readSince(
        m_root, index->logs, parsed ? parsed->ends : std::map<QString, qint64>{},
        [&](const QString&, const FolderLogEntry& entry) {
            if (entry.op == FolderLogEntry::Op::saveZone || entry.op == FolderLogEntry::Op::deleteZone) {
                if (named.size() < folder_cloud_store::maxZones)
                    named.insert(entry.name);
            }
            return true;
        });
    std::vector<std::pair<folder_cloud_store::ChangeOrder, QString>> ordered;
    for (const QString& name : named) {
        const auto it = index->zones.find(name);
        if (it != index->zones.end())
            ordered.emplace_back(it->second.order, name);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return folder_cloud_store::isBefore(a.first, b.first); });
    CloudDatabaseChanges changes;
    for (const auto& [order, name] : ordered) {
        const auto& state = index->zones.at(name);
        if (!state.deleted)
            changes.changedZones.push_back(CloudZoneID{name});
        else if (!fromStart)
            changes.deletions.push_back({CloudZoneID{name}, state.reason});
    }
    changes.token = folder_cloud_store::encodePositions(positions);
    return changes;
}

CloudZoneChanges FolderCloudStore::zoneChanges(const CloudZoneID& zone, const QByteArray& token, int limit,
                                               FolderLogSizes* sizes) const
{
    auto session = folder_cloud_store::lockStore(*this);
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_root);
    const std::lock_guard lock(index->mutex);
    folder_cloud_store::refreshZones(*index, m_root);
    if (!folder_cloud_store::zoneExists(*index, zone.zoneName) || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
        throw folder_cloud_store::failure(CloudErrorCode::zoneNotFound,
                                          QStringLiteral("The zone %1 does not exist.").arg(zone.zoneName));
    const QString epoch = index->zones.at(zone.zoneName).epoch;
    const QString folder = zoneFolder(zone.zoneName);
    folder_cloud_store::requireZoneFolders(*this, folder);
    folder_cloud_store::refreshRecords(*index, zone.zoneName, folder);
    const folder_cloud_store::ZoneIndex& records = index->zoneIndexes[zone.zoneName];

    // A token of another epoch (the zone was made again), or one that does
    // not point at the start of a line, starts over.
    auto parsed = folder_cloud_store::parsePositions(token, folder_cloud_store::legacyChangesLog,
                                                     folder_cloud_store::changesLogPrefix);
    if (parsed && parsed->epoch != epoch)
        parsed.reset();
    limit = std::clamp(limit, 1, 10'000);

    std::set<QString> seen;
    bool full = false;
    folder_cloud_store::LogPositions positions;
    positions.epoch = epoch;
    positions.ends = folder_cloud_store::readSince(
        folder, records.logs, parsed ? parsed->ends : std::map<QString, qint64>{},
        [&](const QString&, const FolderLogEntry& entry) {
            if ((entry.op != FolderLogEntry::Op::saveRecord && entry.op != FolderLogEntry::Op::deleteRecord)
                || seen.count(entry.name))
                return true;
            if (qsizetype(seen.size()) >= limit) {
                full = true;
                return false;
            }
            seen.insert(entry.name);
            return true;
        });
    std::vector<std::pair<folder_cloud_store::ChangeOrder, QString>> ordered;
    for (const QString& name : seen) {
        const auto it = records.records.find(name);
        if (it != records.records.end())
            ordered.emplace_back(it->second.order, name);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return folder_cloud_store::isBefore(a.first, b.first); });
    CloudZoneChanges changes;
    for (const auto& [order, name] : ordered) {
        const CloudRecordID id{zone, name};
        const folder_cloud_store::RecordState* state = folder_cloud_store::visibleRecord(*index, zone.zoneName, name);
        if (!state || state->deleted) {
            changes.deletedIDs.push_back(id);
            continue;
        }
        const QString path = folder_cloud_store::recordPath(folder, name, *state);
        if (auto record = folder_cloud_store::readRecord(folder, id, *state)) {
            index->held.erase(path);
            if (const auto overlooked = folder_cloud_store::overlookedOwnSave(records, name, *state, computerID())) {
                record->setOverlookedOwnTag(overlooked->tag);
                record->setOwnTagMadeOn(overlooked->madeOn);
            }
            changes.records.push_back(std::move(*record));
            continue;
        }
        // Not there whole yet (a service brings a log before the files it
        // names): its line is read again next time, and its file is
        // watched for.
        if (index->held.size() < folder_cloud_store::maxHeldFiles)
            index->held.insert(path);
        const auto end = positions.ends.find(state->log);
        if (end != positions.ends.end() && state->start >= 0)
            end->second = std::min(end->second, state->start);
    }
    changes.token = folder_cloud_store::encodePositions(positions);
    changes.moreComing = full;
    return changes;
}

CloudModifyResult FolderCloudStore::modifyRecords(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes,
                                                  const QDateTime& now, FolderLogSizes* sizes) const
{
    auto session = folder_cloud_store::lockStore(*this);
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_root);
    const std::lock_guard lock(index->mutex);
    folder_cloud_store::refreshZones(*index, m_root);
    const QString writer = computerID();
    const QString ownLog = folder_cloud_store::ownLog(folder_cloud_store::changesLogPrefix, writer);
    std::set<QString> refreshed;
    auto zoneReady = [&](const CloudZoneID& zone) {
        if (zone.ownerName != QLatin1String(cloudDefaultOwnerName)
            || !folder_cloud_store::zoneExists(*index, zone.zoneName))
            return false;
        if (refreshed.insert(zone.zoneName).second) {
            const QString folder = zoneFolder(zone.zoneName);
            folder_cloud_store::requireZoneFolders(*this, folder);
            // A zone another computer made may have reached this copy of
            // the folder only through its logs so far.
            folder_cloud_store::makeConfinedFolder(m_folder, folder + QStringLiteral("/records"), session.access);
            folder_cloud_store::makeConfinedFolder(m_folder, folder + QStringLiteral("/assets"), session.access);
            folder_cloud_store::refreshRecords(*index, zone.zoneName, folder);
        }
        return true;
    };
    auto recordError = [](CloudErrorCode code, const QString& text) {
        return std::optional(folder_cloud_store::failure(code, text));
    };
    const auto notThereYet = [&recordError] {
        return recordError(CloudErrorCode::networkFailure,
                           QStringLiteral("The record's newest version has not reached this folder yet."));
    };

    CloudModifyResult result;
    std::map<QString, std::unique_ptr<folder_cloud_store::LogAppender>> logs;
    auto logOf = [&logs, &session, &ownLog](const QString& folder) -> folder_cloud_store::LogAppender& {
        auto& log = logs[folder];
        if (!log)
            log = std::make_unique<folder_cloud_store::LogAppender>(folder + QLatin1Char('/') + ownLog,
                                                                    session.access);
        return *log;
    };
    // A change applied to the index as its line is written, so that later
    // changes of the batch see it.
    struct Written {
        QString zone;
        FolderLogEntry entry;
    };
    std::vector<Written> written;
    auto applyWritten = [&] {
        for (const Written& w : written)
            folder_cloud_store::applyRecordEntry(*index, index->zoneIndexes[w.zone], w.entry, ownLog, writer, -1);
        written.clear();
    };
    // Files of this computer's own that a change of the batch replaces go
    // once the batch is written.
    QStringList replacedFiles;
    auto replaceOwn = [&](const QString& folder, const CloudRecordID& id, const folder_cloud_store::RecordState* state,
                          const std::optional<CloudRecord>& current) {
        if (!state || state->deleted || state->log != ownLog)
            return;
        replacedFiles << folder_cloud_store::recordPath(folder, id.recordName, *state);
        if (current)
            replacedFiles << folder_cloud_store::assetFilesOf(*current);
    };

    // The saves of the batch are written first and published together with
    // one flush; what they replace goes only after that.
    folder_cloud_store::StagedFiles staged(session.access);
    std::map<std::pair<QString, QString>, CloudRecord> savedInBatch;
    QStringList copiedAssets;
    for (const CloudRecord& save : saves) {
        CloudRecordSaveResult out{save.recordID(), {}, {}};
        const CloudRecordID& id = save.recordID();
        if (!isValidCloudRecordName(id.recordName) || !folder_cloud_store::shortText(save.recordType())) {
            out.error = recordError(CloudErrorCode::invalidArguments,
                                    QStringLiteral("The record name or type is not valid."));
            result.saves.push_back(std::move(out));
            continue;
        }
        if (!zoneReady(id.zone)) {
            out.error = recordError(CloudErrorCode::zoneNotFound, QStringLiteral("The zone does not exist."));
            result.saves.push_back(std::move(out));
            continue;
        }
        const QString folder = zoneFolder(id.zone.zoneName);
        const auto inBatch = savedInBatch.find({id.zone.zoneName, id.recordName});
        const folder_cloud_store::RecordState* state =
            folder_cloud_store::visibleRecord(*index, id.zone.zoneName, id.recordName);
        std::optional<CloudRecord> current;
        bool unreadable = false;
        if (inBatch != savedInBatch.end()) {
            current = inBatch->second;
        } else if (state && !state->deleted) {
            current = folder_cloud_store::readRecord(folder, id, *state);
            unreadable = !current;
        }
        if (unreadable) {
            out.error = notThereYet();
        } else if (current && current->changeTag() != save.changeTag()) {
            out.error = recordError(CloudErrorCode::serverRecordChanged, QStringLiteral("The record changed on the server."));
            // A newer version that overlooked this computer's accepted
            // save says so here as in a fetch: the refused save was made on
            // the overlooked one, not on what both started from.
            if (inBatch == savedInBatch.end()) {
                if (const auto overlooked = folder_cloud_store::overlookedOwnSave(
                        index->zoneIndexes[id.zone.zoneName], id.recordName, *state, writer)) {
                    current->setOverlookedOwnTag(overlooked->tag);
                    current->setOwnTagMadeOn(overlooked->madeOn);
                }
            }
            out.error->setServerRecord(*current);
        } else if (!current && !save.changeTag().isEmpty()) {
            out.error = recordError(CloudErrorCode::unknownItem, QStringLiteral("The record was deleted on the server."));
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
                    assetError = folder_cloud_store::failure(
                        source.isFile() ? CloudErrorCode::limitExceeded : CloudErrorCode::invalidArguments,
                        QStringLiteral("An asset file cannot be stored."));
                    break;
                }
                const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QString target = folder + QStringLiteral("/assets/") + name;
                QFile sourceFile(source.absoluteFilePath());
                const QByteArray bytes =
                    sourceFile.open(QIODevice::ReadOnly) ? sourceFile.read(folderAssetMaxBytes + 1) : QByteArray();
                try {
                    if (sourceFile.error() != QFileDevice::NoError || bytes.size() > folderAssetMaxBytes)
                        throw folder_cloud_store::failure(CloudErrorCode::networkFailure, {});
                    staged.stage(target, bytes);
                } catch (const CloudError&) {
                    assetError = folder_cloud_store::failure(CloudErrorCode::networkFailure,
                                                             QStringLiteral("Could not copy an asset."));
                    break;
                }
                copied << name;
            }
            const qint64 counter = folder_cloud_store::nextCounter(*index);
            const QString tag = QString::number(counter) + QLatin1Char('.') + writer;
            CloudRecord stored = save;
            stored.setSystemFields(tag, current ? current->creationDate() : now, now);
            const QByteArray bytes = encodeFolderRecord(stored, copied);
            if (!assetError && bytes.size() > folderRecordMaxBytes)
                assetError = folder_cloud_store::failure(CloudErrorCode::limitExceeded,
                                                         QStringLiteral("The record is too large."));
            if (assetError) {
                // Staged copies of a refused save are published too and
                // removed after: simpler than unstaging, and nothing names
                // them.
                for (const QString& name : copied)
                    copiedAssets << folder + QStringLiteral("/assets/") + name;
                out.error = assetError;
            } else {
                folder_cloud_store::RecordState mine;
                mine.order = {counter, writer, 0};
                mine.tag = tag;
                mine.log = ownLog;
                staged.stage(folder_cloud_store::recordPath(folder, id.recordName, mine), bytes);
                FolderLogEntry entry =
                    folder_cloud_store::logEntry(FolderLogEntry::Op::saveRecord, id.recordName, tag, {}, counter);
                entry.base = save.changeTag();
                logOf(folder).add(encodeFolderLogLine(entry));
                written.push_back({id.zone.zoneName, entry});
                if (inBatch == savedInBatch.end())
                    replaceOwn(folder, id, state, current);
                // What a fetch would give: assets inside the folder.
                qsizetype next = 0;
                for (const auto& f : save.fields()) {
                    if (std::holds_alternative<CloudAsset>(f.value))
                        stored.setField(f.name, CloudAsset{folder + QStringLiteral("/assets/") + copied.value(next++)});
                }
                savedInBatch[{id.zone.zoneName, id.recordName}] = stored;
                out.saved = std::move(stored);
            }
        }
        result.saves.push_back(std::move(out));
    }
    staged.publish();
    for (auto& [folder, log] : logs)
        log->write();
    applyWritten();

    for (const CloudRecordID& id : deletes) {
        CloudRecordDeleteResult out{id, {}};
        if (!isValidCloudRecordName(id.recordName)) {
            out.error = recordError(CloudErrorCode::invalidArguments, QStringLiteral("The record name is not valid."));
        } else if (!zoneReady(id.zone)) {
            out.error = recordError(CloudErrorCode::zoneNotFound, QStringLiteral("The zone does not exist."));
        } else {
            const QString folder = zoneFolder(id.zone.zoneName);
            const folder_cloud_store::RecordState* state =
                folder_cloud_store::visibleRecord(*index, id.zone.zoneName, id.recordName);
            if (!state || state->deleted) {
                out.error = recordError(CloudErrorCode::unknownItem, QStringLiteral("The record does not exist."));
            } else {
                const auto current = folder_cloud_store::readRecord(folder, id, *state);
                replaceOwn(folder, id, state, current);
                const FolderLogEntry entry = folder_cloud_store::logEntry(
                    FolderLogEntry::Op::deleteRecord, id.recordName, {}, {}, folder_cloud_store::nextCounter(*index));
                logOf(folder).add(encodeFolderLogLine(entry));
                written.push_back({id.zone.zoneName, entry});
            }
        }
        result.deletes.push_back(std::move(out));
    }
    for (auto& [folder, log] : logs)
        log->write();
    applyWritten();
    for (const QString& file : replacedFiles + copiedAssets)
        ::unlink(QFile::encodeName(file).constData());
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

QString describeLine(const FolderLogEntry* line)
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

// The last `tailLines` lines of a log, keeping no more of it than those.
void appendTail(QString& out, const QString& path, int tailLines, const QString& indent, const QString& label)
{
    const LogFile log(path);
    const qsizetype keep = std::max(tailLines, 0);
    std::deque<std::pair<qint64, QString>> tail;
    qint64 number = 0;
    const ScanCounts counts = log.scan(0, [&](const ScannedLine& line) {
        ++number;
        if (keep == 0)
            return true;
        if (qsizetype(tail.size()) == keep)
            tail.pop_front();
        tail.emplace_back(number, describeLine(line.entry));
        return true;
    });
    out += indent + label + QStringLiteral(": %1 lines, last %2:\n").arg(counts.lines).arg(tail.size());
    for (const auto& [n, text] : tail)
        out += indent + QStringLiteral("  %1 ").arg(n) + text + QLatin1Char('\n');
    if (counts.skipped > 0)
        out += indent + QStringLiteral("  %1 blank or unreadable lines skipped\n").arg(counts.skipped);
}

} // namespace
} // namespace folder_cloud_store

QString FolderCloudStore::dump(int tailLines) const
{
    // A folder no computer has synced through yet holds nothing to show;
    // the dump says so instead of failing like a sync would.
    if (QFileInfo(m_folder).isDir() && !QFileInfo::exists(folder_cloud_store::inRoot(*this, folder_cloud_store::accountFileName))
        && !QFileInfo::exists(folder_cloud_store::inRoot(*this, folder_cloud_store::legacyAccountFileName)))
        return QStringLiteral("folder %1\naccount (none)\n").arg(m_root);
    auto session = folder_cloud_store::lockStore(*this);
    QString out = QStringLiteral("folder %1\n").arg(m_root);
    const auto account = folder_cloud_store::readBounded(folder_cloud_store::inRoot(*this, folder_cloud_store::accountFileName), 4096);
    out += QStringLiteral("account %1\n")
               .arg(account ? QJsonDocument::fromJson(*account).object().value(QStringLiteral("userRecordName")).toString()
                            : QStringLiteral("(none)"));
    out += QStringLiteral("layout %1\n").arg(folder_cloud_store::layoutOf(*this).value_or(1));
    const auto index = folder_cloud_store::indexOf(m_root);
    const std::lock_guard lock(index->mutex);
    folder_cloud_store::refreshZones(*index, m_root);
    for (const auto& [name, state] : index->zones) {
        if (state.deleted)
            continue;
        const QString folder = zoneFolder(name);
        out += QStringLiteral("zone %1 epoch %2\n").arg(name, state.epoch);
        try {
            folder_cloud_store::requireZoneFolders(*this, folder);
            folder_cloud_store::refreshRecords(*index, name, folder);
        } catch (const CloudError& e) {
            out += QStringLiteral("  ") + e.description() + QLatin1Char('\n');
            continue;
        }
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
            const auto* current = folder_cloud_store::visibleRecord(*index, name, record->recordID().recordName);
            const bool replaced = !current || current->deleted
                                  || folder_cloud_store::recordPath(folder, record->recordID().recordName, *current)
                                         != folder + QStringLiteral("/records/") + file;
            lines << QStringLiteral("  record %1 type %2 tag %3%4: %5")
                         .arg(record->recordID().recordName, record->recordType(), record->changeTag(),
                              replaced ? QStringLiteral(" (replaced)") : QString(), fields.join(QStringLiteral(", ")));
        }
        std::sort(lines.begin(), lines.end());
        out += QStringLiteral("  %1 record files\n").arg(files.size());
        for (const QString& line : lines)
            out += line + QLatin1Char('\n');
        for (const QString& log : folder_cloud_store::logsIn(folder, folder_cloud_store::legacyChangesLog,
                                                             folder_cloud_store::changesLogPrefix))
            folder_cloud_store::appendTail(out, folder + QLatin1Char('/') + log, tailLines, QStringLiteral("  "), log);
    }
    for (const QString& log : folder_cloud_store::logsIn(m_root, folder_cloud_store::legacyDatabaseLog,
                                                         folder_cloud_store::databaseLogPrefix))
        folder_cloud_store::appendTail(out, m_root + QLatin1Char('/') + log, tailLines, {},
                                       QStringLiteral("database ") + log);
    return out;
}

QStringList FolderCloudStore::watchedFiles() const
{
    // The folders too: a log that is not there yet shows up as a change of
    // its folder, and a record file a log named shows up in its own. Read
    // without the lock: a line being written is not yet a line, and the
    // next change brings it.
    QStringList files;
    if (m_root.isEmpty())
        return files;
    if (!QFileInfo(m_root).isDir()) {
        // Not there yet: its making shows up in the chosen folder.
        if (QFileInfo(m_folder).isDir())
            files << m_folder;
        return files;
    }
    files << m_root;
    try {
        folder_cloud_store::requireNoLinksBelow(m_folder, m_root + QStringLiteral("/zones"));
        const auto index = folder_cloud_store::indexOf(m_root);
        const std::lock_guard lock(index->mutex);
        folder_cloud_store::refreshZones(*index, m_root);
        for (const QString& log : folder_cloud_store::logsIn(m_root, folder_cloud_store::legacyDatabaseLog,
                                                             folder_cloud_store::databaseLogPrefix))
            files << m_root + QLatin1Char('/') + log;
        for (const auto& [name, state] : index->zones) {
            if (state.deleted)
                continue;
            const QString folder = zoneFolder(name);
            folder_cloud_store::requireZoneFolders(*this, folder);
            if (!QFileInfo(folder).isDir())
                continue;
            files << folder;
            for (const QString& log : folder_cloud_store::logsIn(folder, folder_cloud_store::legacyChangesLog,
                                                                 folder_cloud_store::changesLogPrefix))
                files << folder + QLatin1Char('/') + log;
        }
        for (const QString& held : index->held) {
            const QString records = QFileInfo(held).path();
            if (!files.contains(records) && QFileInfo(records).isDir())
                files << records;
        }
    } catch (const CloudError&) {
    }
    return files;
}

std::map<QString, qint64> FolderCloudStore::logSizes() const
{
    try {
        if (m_root.isEmpty())
            return {};
        folder_cloud_store::requireNoLinksBelow(m_folder, m_root + QStringLiteral("/zones"));
        return folder_cloud_store::logSizesOf(*this);
    } catch (const CloudError&) {
        return {};
    }
}

} // namespace qvl
