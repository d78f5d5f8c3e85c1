#pragma once

// The change logs of the shared folder: the codec of their lines, a scan of
// complete lines in bounded memory, reading a log up to the size it had when
// opened, and appending to one.

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder/confined_files.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <iterator>
#include <memory>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl {

inline constexpr int folderLogLineMaxBytes = 4096;
inline constexpr qint64 folderLogMaxBytes = 256 * 1024 * 1024;

// One line of a change log: a zone's "changes-<computer>.log" or the
// folder's "database-<computer>.log" (or the earlier layout's shared
// "changes.log" and "database.log").
struct FolderLogEntry {
    // `joinAccount`: in a writer's database log, the account of the
    // folder's data that the writer syncs in (the folder's account is
    // settled by these lines, never by a file alone).
    enum class Op { saveRecord, deleteRecord, saveZone, deleteZone, joinAccount };
    Op op = Op::saveRecord;
    QString name;  // record name, zone name, or account name
    // Change tag of a saved record, as a version tag (see `versionTag`):
    // in the line, the tag itself and the digest of the record file apart.
    QString tag;
    QString epoch; // zone epoch of a zone line
    CloudZoneDeletionReason reason = CloudZoneDeletionReason::deleted;
    // The change's place in the order of every writer's changes (in the
    // logs each computer writes alone); -1 in the earlier layout's shared
    // logs, whose order is their lines'.
    qint64 counter = -1;
    // The change tag of the version a save was made on (empty for a record
    // made new), as a version tag; none in lines written before saves told
    // it.
    std::optional<QString> base;
    friend bool operator==(const FolderLogEntry&, const FolderLogEntry&) = default;
};

QByteArray encodeFolderLogLine(const FolderLogEntry& entry); // without the newline
std::optional<FolderLogEntry> parseFolderLogLine(QByteArrayView line);

// The complete lines of a log (each a parsed entry or none when unreadable),
// and where the torn last line, if any, begins.
struct FolderLog {
    QList<std::optional<FolderLogEntry>> lines;
    qsizetype completeBytes = 0;
};
FolderLog parseFolderLog(const QByteArray& bytes);

// A log as the store reads it from disk, in one pass with bounded memory:
// the entries of the lines that read, how many complete lines there are and
// how many of them were blank, unreadable or too long, and where the last
// complete line ends.
struct FolderLogScan {
    QList<FolderLogEntry> entries;
    qint64 lines = 0;
    qint64 skipped = 0;
    qint64 completeBytes = 0;
};
FolderLogScan scanFolderLog(QByteArrayView bytes);

} // namespace qvl

namespace qvl::folder_cloud_store {

// A line of the logs this program writes: a zone's or a record's change.
FolderLogEntry logEntry(FolderLogEntry::Op op, const QString& name, const QString& tag, const QString& epoch,
                        qint64 counter);

// How far a change counter may go.
inline constexpr qint64 maxChangeCounter = qint64(1) << 50;

// Two computers writing under one ID (the program's data copied) give two
// versions the same tag: a tag names a writer's change, not what it holds.
// A line of a save therefore carries a digest of its record file too, and
// the store hands the engine both as one version tag, "<tag>~<digest>", so
// that a save made over one version is never taken as made over the other.
// A line of an earlier build has no digest: its version tag is its tag.
inline constexpr qsizetype recordDigestChars = 32;
QString recordFileDigest(QByteArrayView bytes);
QString versionTag(const QString& tag, const QString& digest);
// The tag and the digest of a version tag (an empty digest when it has
// none).
QString plainTagOf(const QString& version);
QString digestOfTag(const QString& version);
// Whether two version tags name one version: the same tag and, where both
// tell one, the same digest (a tag from an earlier build, which tells none,
// is taken by its tag alone).
bool sameVersion(const QString& a, const QString& b);

bool isPlainUuid(const QString& text);
// Text a peer wrote that is short enough to keep: not empty, valid, at most
// 255 bytes of UTF-8.
bool shortText(const QString& s);

// Appends lines to a log under the folder's lock. A torn last line that a
// crash left is cut off; a longer unterminated tail (a peer's, which no
// reader takes as a line) is ended with a newline instead, so that the
// lines after it still read.
class LogAppender {
public:
    LogAppender(const QString& path, const SharedAccess& access) : m_path(path)
    {
        // Only this computer writes under its own log's name: a link, a
        // FIFO, a socket, a device or a second name of another file there
        // is a peer's, and holds nothing of this computer's. Its name is
        // removed (what it points at, or names, is never touched) and the
        // log is made anew; the lines the folder lost with it go out again
        // as any lost line does. A folder there is left alone, and the
        // write waits.
        const auto foreign = [&path] {
            throw failure(CloudErrorCode::networkFailure,
                          QStringLiteral("Could not write %1: something other than a log is there.").arg(path));
        };
        if (const auto there = entryStatOf(path); there && !isOwnPlainFile(*there) && !removeForeignEntry(path))
            foreign();
        // Appended to, never written at a place of its own: another computer
        // writing under the same ID in the same folder (a copy of this
        // program's data) then adds its lines beside these rather than over
        // them, and the check of own logs finds them.
        m_fd = openNoFollow(path, O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY, access.fileMode);
        struct stat st {};
        if (m_fd < 0) {
            if (errno == ELOOP)
                throw linkFailure(path);
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not open %1.").arg(path));
        }
        if (::fstat(m_fd, &st) != 0 || !isOwnPlainFile(st)) {
            // Swapped in between the look and the open.
            ::close(m_fd);
            m_fd = -1;
            foreign();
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

    void add(const QByteArray& line)
    {
        m_pending += line + '\n';
        m_added += line + '\n';
    }
    // Where the log ends after what was written: where this write ended,
    // after any line another writer added meanwhile.
    qint64 size() const { return m_size; }
    // The lines added since the last take, each with its newline (without
    // a repair of a torn tail the log needed).
    QByteArray takeAdded() { return std::exchange(m_added, {}); }

    // Writes what was added in one piece.
    void write()
    {
        if (m_pending.isEmpty())
            return;
        if (!writeFully(m_fd, m_pending.constData(), m_pending.size()))
            fail(QStringLiteral("Could not write %1."));
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        m_size = end >= 0 ? qint64(end) : m_size + m_pending.size();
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
    QByteArray m_added;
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
    // When the bytes past `end` are junk so far (a line too long already,
    // or a run with a zero byte in it): where a scan started inside that
    // line goes on exactly as this one would have. -1 when what is past
    // `end` may still be a line's beginning, or nothing is.
    qint64 junkResume = -1;
};

// Splits the bytes `read` gives, from `from` up to `size`, into complete
// lines and hands each to `visit` until it returns false (that line is then
// left for the next reader). Memory stays one read step and one line
// whatever the log holds: a line past the bound is skipped, not gathered.
// A zero byte is never part of a line (a line is JSON text): a run of them,
// as a power cut leaves where a file's blocks were never written, ends
// what came before it, and a line written right after it still reads.
// `midLine`: `from` is inside a line already too long (a scan that stopped
// there goes on), so what ends that line is no line of its own.
template <typename Read, typename Visit>
ScanCounts scanLines(qint64 from, qint64 size, Read&& read, Visit&& visit, bool midLine = false)
{
    ScanCounts counts;
    counts.end = from;
    if (from >= size)
        return counts;
    QByteArray buffer(std::min<qint64>(readStep, size - from), '\0');
    QByteArray line;
    bool overlong = midLine;
    // The last zero byte of the line being gathered, -1 when none.
    qint64 lastZero = -1;
    qint64 lineStart = from;
    qint64 offset = from;
    while (offset < size) {
        const qint64 n = read(buffer.data(), std::min<qint64>(buffer.size(), size - offset), offset);
        const char* data = buffer.constData();
        qint64 at = 0;
        while (at < n) {
            const char* found = static_cast<const char*>(std::memchr(data + at, '\n', std::size_t(n - at)));
            const qint64 stop = found ? found - data : n;
            const auto zero = std::find(std::make_reverse_iterator(data + stop), std::make_reverse_iterator(data + at), '\0');
            if (zero.base() != data + at) {
                at = zero.base() - data;
                lastZero = offset + at - 1;
                line.clear();
                overlong = false;
            }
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
            lastZero = -1;
            lineStart = lineEnd;
            at = stop + 1;
        }
        offset += n;
    }
    if (lineStart < size && overlong)
        counts.junkResume = size;
    else if (lineStart < size && lastZero >= 0)
        counts.junkResume = lastZero;
    return counts;
}

// A log opened for reading: never through a link, and only up to the size
// it had when it was opened, so that a log that grows meanwhile cannot keep
// a reader going. What is not a plain file of one name under a log's name
// (a link, a folder, a FIFO, a socket, a device, a second name of another
// file), or a log past the bound, is no log: it reads as one not there, and
// `refused` tells it apart, so that it stops no reader of the other logs.
class LogFile {
public:
    explicit LogFile(const QString& path) : m_path(path)
    {
        ReadRefusal why = ReadRefusal::none;
        m_fd = openPlainFile(path, &why);
        if (m_fd < 0) {
            if (why == ReadRefusal::notPlain)
                m_refused = true;
            else if (why == ReadRefusal::failed)
                throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(path));
            return;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            ::close(m_fd);
            m_fd = -1;
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(path));
        }
        if (st.st_size > folderLogMaxBytes) {
            ::close(m_fd);
            m_fd = -1;
            m_refused = true;
            return;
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
    // Something is there under the log's name that is not read as a log.
    bool refused() const { return m_refused; }
    qint64 size() const { return m_size; }

    QByteArray bytesAt(qint64 offset, qint64 length) const
    {
        if (m_fd < 0 || offset < 0 || length <= 0 || offset + length > m_size)
            return {};
        QByteArray bytes(length, '\0');
        if (readFailsForTests(m_path) || !readFully(m_fd, bytes.data(), length, offset)) {
            m_readFailed = true;
            return {};
        }
        return bytes;
    }
    // A read of the file failed (a read error, not an end reached): what
    // was read of it is not what it holds.
    bool readFailed() const { return m_readFailed; }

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
    ScanCounts scan(qint64 from, Visit&& visit, qint64 until = -1, bool midLine = false) const
    {
        if (m_fd < 0)
            return ScanCounts{0, 0, from};
        const qint64 size = until >= 0 ? std::min(until, m_size) : m_size;
        return scanLines(from, size, [this](char* data, qint64 want, qint64 offset) -> qint64 {
            for (;;) {
                const ssize_t n = readFailsForTests(m_path) ? (errno = EIO, -1)
                                                            : ::pread(m_fd, data, std::size_t(want), offset);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    m_readFailed = true;
                    throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not read %1.").arg(m_path));
                }
                return n;
            }
        }, visit, midLine);
    }

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_refused = false;
    mutable bool m_readFailed = false;
};

// While one lives on a thread, the logs the index's refreshes open are kept
// open for the operation it spans (a bound of them), and the lines the
// operation then hands over are read from the file the refresh just read
// instead of by a second open: a fetch that reads a zone's logs from their
// start opens each once. The first made on a thread spans the operation;
// ones made inside it change nothing.
class LogsOfOperation {
public:
    LogsOfOperation();
    ~LogsOfOperation();
    LogsOfOperation(const LogsOfOperation&) = delete;
    LogsOfOperation& operator=(const LogsOfOperation&) = delete;

private:
    bool m_spans = false;
};

// Keeps `log`, opened from `path`, for the operation running on this
// thread, if one runs and has room for it.
void keepForOperation(const QString& path, std::shared_ptr<const LogFile> log);

// The log kept for `path` by this thread's operation, given up by it;
// none when no operation runs or none was kept.
std::shared_ptr<const LogFile> takeKeptLog(const QString& path);

} // namespace qvl::folder_cloud_store
