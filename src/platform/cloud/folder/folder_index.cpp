#include "platform/cloud/folder/folder_index.h"

#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qvl {

namespace folder_index {
namespace {

using folder_cloud_store::ChangeOrder;
using folder_cloud_store::LogFile;
using folder_cloud_store::LogRead;
using folder_cloud_store::SaveLine;
using folder_cloud_store::ScanCounts;
using folder_cloud_store::ScannedLine;
using folder_cloud_store::ZoneIndex;
using folder_cloud_store::isBefore;
using folder_cloud_store::isWriterID;
using folder_cloud_store::keepForOperation;

constexpr std::size_t maxRecordsPerZone = 2'000'000;
// Records folders held open between operations, for the zones used last.
constexpr std::size_t maxRecordsFoldersOpen = 8;
constexpr qint64 sampleBytes = 4096;
constexpr qint64 junkSampleBytes = 64;
// What one look at a file that has shown no line yet reads at most.
constexpr qint64 junkStepBytes = 1024 * 1024;

// The latest saves of each record, newest last. A few are enough: a version
// is followed back only through the changes made since this computer's own
// latest save, and each writer's latest save is kept whatever its age.
constexpr std::size_t maxSavesKept = 16;
constexpr int maxAncestorSteps = 32;


// What one look at a log found: whether it is still the log read before
// (false: it no longer begins with what was read, and was read again from
// its start, or it is gone after being read), how many bytes were looked
// at, and whether the share it was given stopped it before its end.
struct LogLook {
    bool same = true;
    qint64 scanned = 0;
    bool behind = false;
    // The file was opened and read (not told unchanged by its stamp).
    bool opened = false;
};

// How long a log read moments after its last change is taken as unchanged
// on its looks alone. A rewrite that leaves its size and times as they
// were (within one tick of a coarse clock, right after the read) shows in
// no look: the log is read once more past this, and holds no stamp that
// hides anything from then on.
constexpr qint64 unsettledTrustMs = 5 * 60 * 1000;

// Whether a log that looked like `read.stamp` when it was last read
// through to its end may be taken as holding just that now that it looks
// like `now`: the same file (device, inode), size and times. A line added
// changes its size, a copy put in its place its inode, a rewrite its
// change time. Trusted for good once the read was well after the file's
// last change, and for a while when it was not: a round reads each log
// once, however long it goes on and however many zones it fetches.
//
// On a file system that keeps no change time of its own (a mount that
// reports the modification time in its place), a rewrite in place whose
// times were put back shows in no look: there a writer's log is opened at
// each look and told by its first and last bytes to be what was read (a
// few logs, each a read of a few kilobytes).
bool unchangedSinceRead(const LogRead& read, const std::optional<folder_cloud_store::FileStamp>& now, qint64 nowMs)
{
    if (!read.whole || !read.stamp || !now || !(*now == *read.stamp))
        return false;
    if (read.proven && read.stamp->size > 0 && !folder_cloud_store::keepsChangeTimes(read.stamp->device))
        return false;
    if (folder_cloud_store::readWellAfterChange(*read.stamp, read.stampMs))
        return true;
    return nowMs >= read.stampMs && nowMs - read.stampMs < unsettledTrustMs;
}

// Reads `path` on from where `read` ended, handing each entry to `apply`,
// at most about `share` bytes of it (-1: to its end). Another writer's log
// that looks as it did when it was last read through is not opened: it
// holds nothing new. This computer's own logs (`own`) are read at every
// look, as few as they are: another computer writing under its ID may put
// a version of the same size in their place at any moment.
template <typename Apply, typename Restart>
LogLook readOn(const QString& path, LogRead& read, qint64 share, bool own, Apply&& apply, Restart&& restart)
{
    LogLook look;
    // Taken before the file is opened: whatever is added after it makes
    // the next look read again.
    const qint64 stampMs = QDateTime::currentMSecsSinceEpoch();
    const auto stamp = folder_cloud_store::stampOf(path);
    if (!own && unchangedSinceRead(read, stamp, stampMs)) {
        look.same = read.end >= read.written;
        return look;
    }
    read.whole = false;
    read.stamp.reset();
    // Kept for the operation once read: what it hands over of this log is
    // read from the same file.
    const auto opened = std::make_shared<const LogFile>(path);
    const LogFile& log = *opened;
    keepForOperation(path, opened);
    look.opened = true;
    ++read.opened;
    if (!log.exists()) {
        look.same = read.end == 0 && read.written == 0;
        return look;
    }
    const bool writer = read.proven || read.written > 0;
    const bool junkSame = read.junkUntil == 0
                          || (read.junkUntil <= log.size()
                              && log.bytesAt(read.junkUntil - read.junkTail.size(), read.junkTail.size()) == read.junkTail);
    const bool same = log.size() >= read.end && log.bytesAt(0, read.head.size()) == read.head
                      && log.bytesAt(read.end - read.tail.size(), read.tail.size()) == read.tail && junkSame;
    if (!same) {
        read.proven = false;
        read.junkUntil = 0;
        restart();
    }
    const qint64 from = same ? read.end : 0;
    // Within junk looked through up to `junkUntil` before (a line too long
    // to be one, a run of zero bytes): the look goes on from there.
    const bool midLine = same && read.junkUntil > from;
    const qint64 scanFrom = midLine ? read.junkUntil : from;
    const auto visit = [&apply, &read](const ScannedLine& line) {
        if (line.entry) {
            read.proven = true;
            apply(*line.entry, line.start);
        }
        return true;
    };
    const qint64 bound = share < 0 ? log.size() : std::min(log.size(), scanFrom + share);
    // A file that has shown no line yet is looked into a step at a time: a
    // writer's log begins with a line, and a peer's file of junk (without
    // a line break, say) then costs a step per look, not its whole size.
    // The steps go on from where the last one stopped, so that a log whose
    // head a power cut or a peer spoilt is still read past it, however
    // long the spoilt part. Once a line reads, the log is read on as far
    // as its share goes.
    qint64 until = writer ? bound : std::min(bound, scanFrom + junkStepBytes);
    // A step within junk always reaches past a line's length, so that a
    // line that starts right after it is seen whole.
    if (midLine)
        until = std::max(until, std::min(log.size(), scanFrom + folderLogLineMaxBytes + 2));
    ScanCounts counts = log.scan(scanFrom, visit, until, midLine);
    if (!writer && read.proven && until < bound) {
        counts = log.scan(counts.end, visit, bound);
        until = bound;
    }
    look.scanned = until - scanFrom;
    const bool isWriter = read.proven || read.written > 0;
    // Still inside the junk it started in: no line ended, so where the
    // lines were read to stays.
    if (!midLine || counts.lines > 0)
        read.end = counts.end;
    // What is past the last line, when it is junk so far, is not looked
    // through again: the next look goes on from where this one stopped.
    read.junkUntil = counts.junkResume > read.end ? counts.junkResume : 0;
    look.behind = isWriter && until < log.size();
    const bool lostOwnLines = read.end < read.written;
    // A file of junk is told by a short sample: read again from its start
    // at worst, it costs no memory per name a peer makes up.
    const qint64 sample = std::min(read.proven ? sampleBytes : junkSampleBytes, read.end);
    read.head = log.bytesAt(0, std::min(read.proven ? sampleBytes : junkSampleBytes, std::max(read.end, read.junkUntil)));
    read.tail = log.bytesAt(read.end - sample, sample);
    const qint64 junkSample = std::min(junkSampleBytes, read.junkUntil - read.end);
    read.junkTail = read.junkUntil > 0 ? log.bytesAt(read.junkUntil - junkSample, junkSample) : QByteArray();
    look.same = same && !lostOwnLines;
    // Looked through to its end, as it was when stamped: read again, it
    // would give nothing more until it changes.
    if (stamp && stamp->size == log.size() && until >= log.size()) {
        read.stamp = stamp;
        read.stampMs = stampMs;
        read.whole = true;
    }
    return look;
}

// What one refresh of a folder's logs reads, across its writers: each log
// in turn takes its share of what is left (at least a whole line), in name
// order from the one after where the last refresh stopped a log short, so
// that neither a name nor the number or size of logs puts one ahead for
// good; a log stopped short goes on from there at the next refresh. This
// computer's own logs are read to their end: its next changes number on
// from what they hold.
class RefreshShares {
public:
    RefreshShares(QStringList& names, const QString& cursor) : m_remaining(std::max<qsizetype>(1, names.size()))
    {
        // The list holds the writers' logs before the others, each part in
        // name order: the turn goes on after the cursor's name in its part.
        const auto at = std::find_if(names.begin(), names.end(), [&cursor](const QString& name) { return name > cursor; });
        if (!cursor.isEmpty() && at != names.begin() && at != names.end())
            std::rotate(names.begin(), at, names.end());
    }
    qint64 next() const
    {
        return std::max<qint64>(folderLogLineMaxBytes + 1, std::max<qint64>(0, m_left) / m_remaining);
    }
    void took(const QString& name, const LogLook& look)
    {
        m_left -= look.scanned;
        m_remaining = std::max<qint64>(1, m_remaining - 1);
        if (look.behind) {
            m_behind = true;
            m_cut = name;
        }
    }
    bool behind() const { return m_behind; }
    // Where the next refresh starts: after the last log stopped short.
    const QString& cut() const { return m_cut; }

private:
    qint64 m_left = folder_cloud_store::maxRefreshBytes;
    qint64 m_remaining;
    bool m_behind = false;
    QString m_cut;
};

bool isOwnLog(const folder_cloud_store::FolderIndex& index, const LogRead& read, const QString& writer)
{
    return read.written > 0 || (!writer.isEmpty() && writer == index.ownWriter);
}

bool isWriterLog(const LogRead& read)
{
    return read.proven || read.written > 0;
}

// Of the logs listed in a folder (in name order), those read in this
// refresh: the shared log of the earlier layout, every writer's log (one
// proven, or this computer's own), and of the others a bounded number,
// on from `cursor` and round again, so that every name gets its turn.
// `roundDone`, when given, is set once the turns reached the last name.
QStringList logsToRead(const QStringList& names, const std::map<QString, LogRead>& logs, QString& cursor,
                       bool* roundDone = nullptr, qsizetype* othersListed = nullptr, qsizetype* othersLooked = nullptr,
                       quint64* othersDigest = nullptr)
{
    QStringList chosen;
    QStringList others;
    const auto tell = [&](qsizetype looked) {
        if (othersListed)
            *othersListed = others.size();
        if (othersLooked)
            *othersLooked = looked;
        if (othersDigest) {
            // Order-free, so that a name gone and another come shows.
            quint64 digest = quint64(names.size());
            for (const QString& name : names)
                digest += quint64(qHash(name, 0x5eed)) * 0x9e3779b97f4a7c15ull;
            *othersDigest = digest;
        }
    };
    for (const QString& name : names) {
        const auto it = logs.find(name);
        const bool legacy = name == QLatin1String(folder_cloud_store::legacyDatabaseLog)
                            || name == QLatin1String(folder_cloud_store::legacyChangesLog);
        if (legacy || (it != logs.end() && isWriterLog(it->second)))
            chosen << name;
        else
            others << name;
    }
    if (std::size_t(others.size()) <= folder_cloud_store::maxLooksPerRefresh) {
        cursor.clear();
        if (roundDone)
            *roundDone = true;
        tell(others.size());
        return chosen + others;
    }
    tell(qsizetype(folder_cloud_store::maxLooksPerRefresh));
    const qsizetype from = std::upper_bound(others.begin(), others.end(), cursor) - others.begin();
    if (roundDone && from + qsizetype(folder_cloud_store::maxLooksPerRefresh) >= others.size())
        *roundDone = true;
    for (std::size_t n = 0; n < folder_cloud_store::maxLooksPerRefresh; ++n)
        chosen << others[(from + qsizetype(n)) % others.size()];
    cursor = chosen.back();
    return chosen;
}

// Entries of logs that hold no line are kept up to a bound: past it, a
// peer's files named like logs would take memory each; one forgotten is
// looked at again in its turn.
void forgetJunk(std::map<QString, LogRead>& logs)
{
    std::size_t junk = 0;
    for (auto it = logs.begin(); it != logs.end();) {
        if (!isWriterLog(it->second) && ++junk > folder_cloud_store::maxLogCandidates)
            it = logs.erase(it);
        else
            ++it;
    }
}

// A zone's logs of IDs this computer gave up, once read to their end with
// no line of theirs a record's latest change any more: they are no
// writers' (no fetch reads them, no token names them) until a line is
// added, and they go once left alone for a while. Their record files are
// left: others may still be reading them.
void settleFormerLogs(const folder_cloud_store::FolderIndex& index, ZoneIndex& zone, const QString& folder)
{
    if (index.formerWriters.empty())
        return;
    std::set<QString> current;
    for (const auto& [name, state] : zone.records)
        current.insert(state.log);
    for (const auto& [name, note] : zone.wentBack)
        current.insert(note.was.log);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& former : index.formerWriters) {
        const QString name = folder_cloud_store::ownLog(folder_cloud_store::changesLogPrefix, former);
        const auto it = zone.logs.find(name);
        if (it == zone.logs.end() || it->second.written > 0 || current.count(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const auto st = folder_cloud_store::entryStatOf(path);
        if (!st || !S_ISREG(st->st_mode) || qint64(st->st_size) != it->second.end)
            continue;
        it->second.proven = false;
        if (now - qint64(st->st_mtime) >= folder_cloud_store::formerLogQuietSeconds
            && ::unlink(QFile::encodeName(path).constData()) == 0)
            zone.logs.erase(it);
    }
}

// What a writer's database log says of the accounts it joined.
constexpr qsizetype maxAccountsNamedPerWriter = 8;

void noteJoin(folder_cloud_store::FolderIndex& index, const FolderLogEntry& entry, const QString& writer)
{
    if (entry.op != FolderLogEntry::Op::joinAccount || writer.isEmpty() || entry.counter < 1)
        return;
    folder_cloud_store::AccountJoins& joins = index.accountJoins[writer];
    if (!joins.named.contains(entry.name) && joins.named.size() < maxAccountsNamedPerWriter)
        joins.named << entry.name;
    if (joins.latest.isEmpty() || joins.order.counter < entry.counter) {
        joins.latest = entry.name;
        joins.order = ChangeOrder{entry.counter, writer, 0};
    }
}

// How far one line's counter may run ahead of every counter read before
// it. A writer numbers a change on from its own last one and past what it
// replaces, so an honest line is ahead only by the changes this computer
// has not read yet: never millions. A line further ahead is refused, and
// nothing of it is kept.
constexpr qint64 maxCounterStep = qint64(1) << 24;

bool plausibleCounter(const folder_cloud_store::FolderIndex& index, const ChangeOrder& order)
{
    return order.writer.isEmpty() || order.counter <= index.maxCounter + maxCounterStep;
}

// Writers whose own counters are kept: more than any folder has real
// ones, so that made-up writer names cannot grow the map without bound.
constexpr std::size_t maxCountedWriters = 65'536;

void noteCounter(folder_cloud_store::FolderIndex& index, const ChangeOrder& order)
{
    if (order.writer.isEmpty())
        return;
    index.maxCounter = std::max(index.maxCounter, order.counter);
    auto it = index.counterByWriter.find(order.writer);
    if (it == index.counterByWriter.end()) {
        if (index.counterByWriter.size() >= maxCountedWriters)
            return;
        it = index.counterByWriter.emplace(order.writer, 0).first;
    }
    // A change numbered past a record a peer ran far ahead is that
    // record's alone (see `nextCounter`): the writer's own count goes on
    // from where it was.
    if (order.counter > it->second + maxCounterStep)
        return;
    it->second = std::max(it->second, order.counter);
}

// Lines of a zone kept for a later look at their counters; past this many
// the rest are skipped for good.
constexpr std::size_t maxDeferredLines = 1024;

// What a record and a save line take in the index, near enough: the
// strings (UTF-16) and the nodes that hold them.
qint64 recordCost(const QString& name, const QString& tag)
{
    return 192 + 2 * (qint64(name.size()) + qint64(tag.size()));
}
qint64 saveCost(const SaveLine& line)
{
    return 96 + 2 * (qint64(line.tag.size()) + qint64(line.base.value_or(QString()).size()));
}

void addBytes(folder_cloud_store::FolderIndex& index, ZoneIndex& zone, qint64 bytes)
{
    zone.bytes += bytes;
    index.recordBytes += bytes;
}

// A record of `writer` taken into `zone`: it counts against the writer's
// share as well as the bound.
void addRecordBytes(folder_cloud_store::FolderIndex& index, ZoneIndex& zone, const QString& writer, qint64 bytes)
{
    addBytes(index, zone, bytes);
    zone.bytesByWriter[writer] += bytes;
    index.recordBytesByWriter[writer] += bytes;
}

// Everything `zone` took from the bound and from its writers' shares given
// back, before its view is built again from the logs: a log read again from
// its start brings its records in anew, and must find its writer's share as
// it was before they were first read.
void giveBack(folder_cloud_store::FolderIndex& index, const ZoneIndex& zone)
{
    index.recordBytes -= zone.bytes;
    for (const auto& [writer, bytes] : zone.bytesByWriter) {
        const auto it = index.recordBytesByWriter.find(writer);
        if (it == index.recordBytesByWriter.end())
            continue;
        it->second -= bytes;
        if (it->second <= 0)
            index.recordBytesByWriter.erase(it);
    }
}

// Room for a new record of `writer`: within the bound, or within the
// writer's own share past it.
bool roomFor(const folder_cloud_store::FolderIndex& index, const QString& writer, qint64 cost)
{
    if (index.recordBytes + cost <= folder_cloud_store::maxIndexBytes)
        return true;
    const auto it = index.recordBytesByWriter.find(writer);
    const qint64 own = it == index.recordBytesByWriter.end() ? 0 : it->second;
    return own + cost <= folder_cloud_store::indexBytesPerWriter
           && index.recordBytes + cost
                  <= folder_cloud_store::maxIndexBytes
                         + folder_cloud_store::indexBytesPerWriter * qint64(folder_cloud_store::maxLogsPerFolder);
}

// Notes a save of this layout among the record's latest saves (its line
// may be read after newer ones of other writers).
void noteSave(folder_cloud_store::FolderIndex& index, ZoneIndex& zone, const FolderLogEntry& entry,
              const QString& writer)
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
    addBytes(index, zone, saveCost(line));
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
    addBytes(index, zone, -saveCost(*drop));
    saves.erase(drop);
}

// The zone's records folder opened for this operation's reads, with its
// device; none when it is not there (reads then go by path, and fail or
// refuse as that does).
std::pair<std::shared_ptr<folder_cloud_store::Descriptor>, dev_t> openRecordsFolder(const QString& zoneFolder)
{
    auto folder = std::make_shared<folder_cloud_store::Descriptor>(folder_cloud_store::openNoFollow(
        zoneFolder + QStringLiteral("/records"), O_RDONLY | O_DIRECTORY | O_NONBLOCK));
    struct stat st {};
    if (!folder->valid() || ::fstat(folder->get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {nullptr, 0};
    return {std::move(folder), st.st_dev};
}

// A record file read from the opened records folder `at` by its name: one
// open, never through a link, on the folder's own device, a plain file with
// one name, at most `limit` bytes.
std::optional<QByteArray> readRecordFileIn(int at, dev_t device, const QByteArray& name, qint64 limit,
                                           folder_cloud_store::ReadRefusal& why)
{
    using folder_cloud_store::ReadRefusal;
    why = ReadRefusal::none;
    const folder_cloud_store::Descriptor fd(
        ::openat(at, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        why = errno == ENOENT ? ReadRefusal::missing : errno == ELOOP ? ReadRefusal::notPlain : ReadRefusal::failed;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        why = ReadRefusal::failed;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_dev != device) {
        why = ReadRefusal::notPlain;
        return std::nullopt;
    }
    if (st.st_size > limit) {
        why = ReadRefusal::tooLarge;
        return std::nullopt;
    }
    // The size it had, and one byte more to tell that it grew past the
    // bound meanwhile.
    QByteArray bytes(qsizetype(st.st_size) + 1, '\0');
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd.get(), bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = ReadRefusal::failed;
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > st.st_size) {
        // Grown while read: whatever it holds now, within the bound.
        QByteArray more(qsizetype(folder_cloud_store::readStep), '\0');
        for (;;) {
            const ssize_t n = ::pread(fd.get(), more.data(), std::size_t(more.size()), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(more.constData(), n);
            done += n;
            if (done > limit) {
                why = ReadRefusal::tooLarge;
                return std::nullopt;
            }
        }
    }
    bytes.truncate(done);
    return bytes;
}

// The record a record file's bytes hold, when it truly is `id` as `state`
// names it.
std::optional<CloudRecord> recordOfFile(const QByteArray& bytes, const QString& zoneFolder, const CloudRecordID& id,
                                        const folder_cloud_store::RecordState& state)
{
    auto record = parseFolderRecord(bytes, zoneFolder + QStringLiteral("/assets"));
    if (!record || record->recordID() != id)
        return std::nullopt;
    if (state.order.writer.isEmpty())
        return record;
    if (record->changeTag() != folder_cloud_store::plainTagOf(state.tag))
        return std::nullopt;
    // A file of that name and tag with other bytes than its line's is
    // another version (another computer under the same ID wrote it): not
    // the one the line names, which has not arrived.
    const QString digest = folder_cloud_store::digestOfTag(state.tag);
    if (!digest.isEmpty() && folder_cloud_store::recordFileDigest(bytes) != digest)
        return std::nullopt;
    record->setSystemFields(state.tag, record->creationDate(), record->modificationDate());
    return record;
}

// The order a change tag of this layout ("<counter>.<writer>", as a
// version tag or not) stands for.
std::optional<ChangeOrder> orderOfTag(const QString& version)
{
    const QString tag = folder_cloud_store::plainTagOf(version);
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

// The index of each environment folder in use, shared by its stores.
struct Indexes {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<folder_cloud_store::FolderIndex>> byRoot;
};

Indexes& indexes()
{
    static Indexes kept;
    return kept;
}

} // namespace
} // namespace folder_index

namespace folder_cloud_store {

bool isBefore(const ChangeOrder& a, const ChangeOrder& b)
{
    return std::tie(a.counter, a.writer, a.position) < std::tie(b.counter, b.writer, b.position);
}

std::optional<ChangeOrder> orderOf(const FolderLogEntry& entry, const QString& writer, qint64 start)
{
    if (writer.isEmpty())
        return ChangeOrder{0, {}, start};
    if (entry.counter < 1)
        return std::nullopt;
    return ChangeOrder{entry.counter, writer, 0};
}

std::shared_ptr<FolderIndex> indexOf(const QString& root)
{
    folder_index::Indexes& kept = folder_index::indexes();
    const std::lock_guard lock(kept.mutex);
    auto& indexes = kept.byRoot;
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

void forgetIndexesUnder(const QString& folder)
{
    folder_index::Indexes& kept = folder_index::indexes();
    const std::lock_guard lock(kept.mutex);
    const QString clean = QDir::cleanPath(folder);
    std::erase_if(kept.byRoot, [&clean](const auto& entry) {
        const QString root = QDir::cleanPath(entry.first);
        return root == clean || root.startsWith(clean + QLatin1Char('/'));
    });
}

void applyZoneEntry(FolderIndex& index, const FolderLogEntry& entry, const QString& writer, qint64 start)
{
    if (entry.op != FolderLogEntry::Op::saveZone && entry.op != FolderLogEntry::Op::deleteZone)
        return;
    const auto order = orderOf(entry, writer, start);
    if (!order || !folder_index::plausibleCounter(index, *order)) {
        ++index.skipped;
        return;
    }
    folder_index::noteCounter(index, *order);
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
        std::size_t& brought = index.zonesByWriter[writer];
        // Past the bound, each writer still has room for a few zones of its
        // own, so that one writer's names cannot fill it for everyone.
        const bool full = index.zones.size() >= maxZones
                          && (writer.isEmpty() || brought >= maxZonesPerWriter
                              || index.zones.size() >= maxZones + maxZonesPerWriter * maxLogsPerFolder);
        if (full) {
            ++index.skipped;
            return;
        }
        ++brought;
        it = index.zones.emplace(entry.name, ZoneEntryState{}).first;
    } else if (!isBefore(it->second.order, *order)) {
        return;
    }
    it->second = ZoneEntryState{*order, deleted, entry.epoch, entry.reason};
}


std::optional<OverlookedSave> overlookedOwnSave(const ZoneIndex& zone, const QString& name,
                                                const RecordState& latest, const QString& writer)
{
    if (latest.deleted)
        return std::nullopt;
    // An own save the folder lost with its file: the version here now was
    // made without it, whoever made it.
    if (const auto lost = zone.lostOwnSaves.find(name);
        lost != zone.lostOwnSaves.end() && lost->second.nowTag == latest.tag)
        return OverlookedSave{lost->second.ownTag, lost->second.madeOn};
    if (latest.order.writer.isEmpty() || latest.order.writer == writer)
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
    for (int step = 0; step < folder_index::maxAncestorSteps; ++step) {
        // A line of before saves told their base: nothing to tell by.
        if (!base)
            return past ? std::optional(overlooked) : std::nullopt;
        if (!past && folder_cloud_store::sameVersion(*base, own->tag))
            return std::nullopt;
        if (base->isEmpty())
            return overlooked;
        const auto order = folder_index::orderOfTag(*base);
        if (!order)
            return past ? std::optional(overlooked) : std::nullopt;
        if (isBefore(*order, own->order)) {
            if (order->writer == writer)
                return OverlookedSave{own->tag, base};
            past = true;
        }
        const auto parent = std::find_if(saves.begin(), saves.end(),
                                         [&base](const SaveLine& line) {
                                             return folder_cloud_store::sameVersion(line.tag, *base);
                                         });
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
    if (!order || !folder_index::plausibleCounter(index, *order)) {
        // Far ahead of what was read so far, perhaps only because the
        // lines it follows are in a log read after this one: looked at
        // again once they are.
        if (order && start >= 0 && zone.deferred.size() < folder_index::maxDeferredLines)
            zone.deferred.push_back({entry, log, writer, start});
        ++zone.skipped;
        return;
    }
    folder_index::noteCounter(index, *order);
    auto it = zone.records.find(entry.name);
    bool fresh = false;
    if (it == zone.records.end()) {
        const qint64 cost = folder_index::recordCost(entry.name, entry.tag);
        if (zone.records.size() >= folder_index::maxRecordsPerZone || !folder_index::roomFor(index, writer, cost)) {
            ++zone.skipped;
            return;
        }
        it = zone.records.emplace(entry.name, RecordState{}).first;
        fresh = true;
        folder_index::addRecordBytes(index, zone, writer, cost);
    }
    folder_index::noteSave(index, zone, entry, writer);
    if (!fresh && !isBefore(it->second.order, *order)) {
        // This computer's own change read back: now it is in the folder.
        RecordState& known = it->second;
        if (!isBefore(*order, known.order) && start >= 0 && (known.start < 0 || known.carried)) {
            known.start = start;
            known.log = log;
            known.carried = false;
        }
        return;
    }
    it->second = RecordState{*order, entry.op == FolderLogEntry::Op::deleteRecord, entry.tag, log, start};
}

void refreshZones(FolderIndex& index, const QString& root)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool again = false;
        const QStringList names = logsIn(root, legacyDatabaseLog, databaseLogPrefix, std::size_t(-1));
        bool roundDone = false;
        QStringList chosen = folder_index::logsToRead(names, index.logs, index.lookCursor, &roundDone);
        index.everyLogLooked = index.everyLogLooked || roundDone;
        folder_index::RefreshShares shares(chosen, index.readCursor);
        for (const QString& name : chosen) {
            const QString writer = *writerOfLog(name, legacyDatabaseLog, databaseLogPrefix);
            LogRead& read = index.logs[name];
            const bool own = folder_index::isOwnLog(index, read, writer);
            const folder_index::LogLook look = folder_index::readOn(
                root + QLatin1Char('/') + name, read, own ? -1 : shares.next(), own,
                [&](const FolderLogEntry& entry, qint64 start) {
                    applyZoneEntry(index, entry, writer, start);
                    folder_index::noteJoin(index, entry, writer);
                },
                [&] { index.accountJoins.erase(writer); });
            index.logsOpened += look.opened ? 1 : 0;
            if (!own)
                shares.took(name, look);
            if (!look.same && writer.isEmpty() && attempt == 0) {
                again = true;
                break;
            }
        }
        index.behind = shares.behind();
        if (shares.behind())
            index.readCursor = shares.cut();
        if (!again) {
            folder_index::forgetJunk(index.logs);
            // What a log gone from the folder joined is no longer said.
            const std::set<QString> listed(names.begin(), names.end());
            std::erase_if(index.accountJoins, [&listed](const auto& joins) {
                return !listed.count(ownLog(databaseLogPrefix, joins.first));
            });
            index.zonesRead = true;
            ++index.zoneRefreshes;
            if (index.behind)
                index.zonesReadAt.invalidate();
            else
                index.zonesReadAt.start();
            return;
        }
        index.logs.clear();
        index.zones.clear();
        index.zoneDeletions.clear();
        index.zonesByWriter.clear();
        index.accountJoins.clear();
    }
}

void refreshZonesForZone(FolderIndex& index, const QString& root, const QString& zoneName)
{
    if (index.zonesRead && index.zonesReadAt.isValid() && index.zonesReadAt.elapsed() < zonesFreshMs
        && zoneExists(index, zoneName))
        return;
    refreshZones(index, root);
}

void refreshZonesUnlessFresh(FolderIndex& index, const QString& root)
{
    if (index.zonesRead && index.zonesReadAt.isValid() && index.zonesReadAt.elapsed() < zonesFreshMs)
        return;
    refreshZones(index, root);
}

void refreshRecords(FolderIndex& index, const QString& zoneName, const QString& folder)
{
    // The lines put aside for their counters that the lines read since make
    // plausible, taken in their order; one taken may make another plausible.
    const auto takeDeferred = [&index](ZoneIndex& zone) {
        for (bool took = true; took && !zone.deferred.empty();) {
            took = false;
            std::vector<DeferredLine> waiting = std::move(zone.deferred);
            zone.deferred.clear();
            std::sort(waiting.begin(), waiting.end(), [](const DeferredLine& a, const DeferredLine& b) {
                return a.entry.counter < b.entry.counter;
            });
            for (DeferredLine& line : waiting) {
                if (!folder_index::plausibleCounter(index, ChangeOrder{line.entry.counter, line.writer, 0})) {
                    zone.deferred.push_back(std::move(line));
                    continue;
                }
                --zone.skipped;
                applyRecordEntry(index, zone, line.entry, line.log, line.writer, line.start);
                took = true;
            }
        }
    };
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    // Opened before the logs are read: a record file a line names is read
    // in the folder as it was then, or in a newer one the next refresh opens.
    auto [recordsFolder, recordsDevice] = folder_index::openRecordsFolder(folder);
    std::optional<ZoneIndex> before;
    std::set<QString> rewritten;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool again = false;
        bool writerWentBack = false;
        const QStringList names = logsIn(folder, legacyChangesLog, changesLogPrefix, std::size_t(-1));
        const std::set<QString> listed(names.begin(), names.end());
        qsizetype othersListed = 0;
        qsizetype othersLooked = 0;
        quint64 othersDigest = 0;
        QStringList chosen = folder_index::logsToRead(names, zone.logs, zone.lookCursor, nullptr, &othersListed,
                                                      &othersLooked, &othersDigest);
        // A round of looks begins anew once the names differ from those the
        // last one began with: a log come since (a writer's first line, or
        // one more made-up name) is looked at before the zone is whole.
        if (zone.everyLogLooked && othersDigest != zone.roundListing) {
            zone.everyLogLooked = false;
            zone.looksThisRound = 0;
        }
        if (zone.looksThisRound == 0)
            zone.roundListing = othersDigest;
        zone.looksThisRound += othersLooked;
        if (zone.looksThisRound >= othersListed)
            zone.everyLogLooked = true;
        folder_index::RefreshShares shares(chosen, zone.readCursor);
        for (const QString& name : chosen) {
            const QString writer = *writerOfLog(name, legacyChangesLog, changesLogPrefix);
            const auto known = zone.logs.find(name);
            const bool wasProven = known != zone.logs.end() && known->second.proven;
            const bool ownWritten = known != zone.logs.end() && known->second.written > 0;
            LogRead& read = zone.logs[name];
            const bool own = folder_index::isOwnLog(index, read, writer);
            const folder_index::LogLook look = folder_index::readOn(
                folder + QLatin1Char('/') + name, read, own ? -1 : shares.next(), own,
                [&](const FolderLogEntry& entry, qint64 start) {
                    applyRecordEntry(index, zone, entry, name, writer, start);
                },
                [] {});
            index.logsOpened += look.opened ? 1 : 0;
            if (!own)
                shares.took(name, look);
            const bool same = look.same;
            if (!same && attempt == 0 && (writer.isEmpty() || wasProven || ownWritten)) {
                // Another writer's: this computer's own lines the folder
                // lost go out again through its own changes instead.
                if (!own)
                    rewritten.insert(name);
                again = true;
                writerWentBack = !writer.isEmpty();
                break;
            }
        }
        zone.behind = shares.behind();
        if (shares.behind())
            zone.readCursor = shares.cut();
        // A writer's log read before and gone now went back to nothing
        // (told only from a whole listing of the folder's logs).
        if (!again && attempt == 0) {
            for (const auto& [name, read] : zone.logs) {
                if ((read.proven || read.written > 0) && !listed.count(name)
                    && name != QLatin1String(legacyChangesLog)) {
                    again = writerWentBack = true;
                    break;
                }
            }
        }
        // The shared log gone after it was read: its zone was made anew.
        if (!again && zone.logs.count(QLatin1String(legacyChangesLog))
            && !lstatOf(folder + QLatin1Char('/') + QLatin1String(legacyChangesLog)))
            again = attempt == 0;
        if (!again) {
            folder_index::settleFormerLogs(index, zone, folder);
            folder_index::forgetJunk(zone.logs);
            break;
        }
        folder_index::giveBack(index, zone);
        for (const QString& name : zone.rewrittenLogs)
            rewritten.insert(name);
        if (writerWentBack)
            before = std::move(zone);
        zone = ZoneIndex{};
    }
    zone.rewrittenLogs.insert(rewritten.begin(), rewritten.end());
    takeDeferred(zone);
    zone.recordsFolder = std::move(recordsFolder);
    zone.recordsDevice = recordsDevice;
    std::erase(index.recordsFoldersOpen, zoneName);
    if (zone.recordsFolder)
        index.recordsFoldersOpen.push_back(zoneName);
    if (index.recordsFoldersOpen.size() > folder_index::maxRecordsFoldersOpen) {
        const auto oldest = index.zoneIndexes.find(index.recordsFoldersOpen.front());
        if (oldest != index.zoneIndexes.end())
            oldest->second.recordsFolder.reset();
        index.recordsFoldersOpen.erase(index.recordsFoldersOpen.begin());
    }
    if (!before)
        return;
    // What the folder no longer holds stays as it was read, noted for its
    // writer to send again; the saves read before still tell which version
    // each was made on.
    zone.replaced = std::move(before->replaced);
    zone.wentBack = std::move(before->wentBack);
    zone.lostOwnSaves = std::move(before->lostOwnSaves);
    zone.lostNewSaves = std::move(before->lostNewSaves);
    for (auto& [name, was] : before->records) {
        const auto now = zone.records.find(name);
        // A line of this computer's own change that another version of
        // the same change replaced (another computer wrote under the same
        // ID, the service kept its log): this computer's version is lost
        // too, and goes out again like any other.
        const auto ownLog = before->logs.find(was.log);
        const bool ownReplaced = now != zone.records.end() && !isBefore(was.order, now->second.order)
                                 && now->second.tag != was.tag && ownLog != before->logs.end()
                                 && ownLog->second.written > 0;
        if (now != zone.records.end() && !isBefore(now->second.order, was.order) && !ownReplaced)
            continue;
        WentBack& note = zone.wentBack[name];
        note.now = now == zone.records.end() ? std::nullopt : std::optional(now->second);
        note.was = was;
        was.carried = true;
        if (now == zone.records.end())
            folder_index::addRecordBytes(index, zone, was.order.writer, folder_index::recordCost(name, was.tag));
        zone.records[name] = was;
    }
    for (const auto& [name, lines] : before->saves) {
        std::vector<SaveLine>& into = zone.saves[name];
        for (const SaveLine& line : lines) {
            if (std::none_of(into.begin(), into.end(), [&line](const SaveLine& x) { return x.tag == line.tag; })) {
                into.push_back(line);
                folder_index::addBytes(index, zone, folder_index::saveCost(line));
            }
        }
        std::sort(into.begin(), into.end(), [](const SaveLine& a, const SaveLine& b) { return isBefore(a.order, b.order); });
    }
}

void noteSaveLine(FolderIndex& index, ZoneIndex& zone, const FolderLogEntry& entry, const QString& writer)
{
    folder_index::noteSave(index, zone, entry, writer);
}

void forgetRecord(FolderIndex& index, ZoneIndex& zone, const QString& name)
{
    const auto it = zone.records.find(name);
    if (it == zone.records.end())
        return;
    const QString& writer = it->second.order.writer;
    const qint64 cost = folder_index::recordCost(name, it->second.tag);
    folder_index::addBytes(index, zone, -cost);
    for (auto* byWriter : {&zone.bytesByWriter, &index.recordBytesByWriter}) {
        const auto share = byWriter->find(writer);
        if (share != byWriter->end() && (share->second -= cost) <= 0)
            byWriter->erase(share);
    }
    zone.records.erase(it);
}

bool zoneExists(const FolderIndex& index, const QString& name)
{
    const auto it = index.zones.find(name);
    return it != index.zones.end() && !it->second.deleted;
}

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

qint64 nextCounter(FolderIndex& index, const QString& writer, qint64 after)
{
    auto own = index.counterByWriter.find(writer);
    // This computer's own counter is kept whatever the bound on writers.
    if (own == index.counterByWriter.end())
        own = index.counterByWriter.emplace(writer, 0).first;
    const qint64 last = std::max(after, own->second);
    if (last >= maxChangeCounter)
        throw failure(CloudErrorCode::limitExceeded, QStringLiteral("The sync folder's change counter is used up."));
    // A change made on one that no honest writer could have numbered so far
    // ahead of this one's own (a peer ran its counter up): this change is
    // numbered from that one's, so that it stands after it, one step on and
    // so plausible to every computer that took the one it follows. The own
    // count is not carried up there: this computer's other changes go on
    // numbering from it, and no peer's counter uses them up.
    if (after > own->second + folder_index::maxCounterStep) {
        index.maxCounter = std::max(index.maxCounter, after + 1);
        ++index.numbered;
        return after + 1;
    }
    own->second = last + 1;
    index.maxCounter = std::max(index.maxCounter, own->second);
    ++index.numbered;
    return own->second;
}

void noteOwnCounters(FolderIndex& index, const QString& writer, std::vector<qint64> written)
{
    std::sort(written.begin(), written.end());
    qint64& own = index.counterByWriter[writer];
    for (const qint64 counter : written) {
        if (counter > own + folder_index::maxCounterStep)
            break;
        own = std::max(own, counter);
    }
    index.maxCounter = std::max(index.maxCounter, own);
}

qint64 zoneFloor(const FolderIndex& index, const QString& zoneName, bool withRecords)
{
    qint64 floor = 0;
    if (const auto it = index.zones.find(zoneName); it != index.zones.end())
        floor = std::max(floor, it->second.order.counter);
    if (const auto it = index.zoneDeletions.find(zoneName); it != index.zoneDeletions.end())
        floor = std::max(floor, it->second.counter);
    if (withRecords) {
        if (const auto zone = index.zoneIndexes.find(zoneName); zone != index.zoneIndexes.end()) {
            for (const auto& [name, state] : zone->second.records)
                floor = std::max(floor, state.order.counter);
        }
    }
    return floor;
}

qint64 recordFloor(const FolderIndex& index, const QString& zoneName, const QString& name)
{
    qint64 floor = zoneFloor(index, zoneName, false);
    if (const auto zone = index.zoneIndexes.find(zoneName); zone != index.zoneIndexes.end()) {
        if (const auto it = zone->second.records.find(name); it != zone->second.records.end())
            floor = std::max(floor, it->second.order.counter);
    }
    return floor;
}

QStringList followedLogs(const QString& folder, const char* legacyName, const char* prefix,
                         const std::map<QString, LogRead>* logs)
{
    QStringList writers;
    QStringList unread;
    for (const QString& name : logsIn(folder, legacyName, prefix, std::size_t(-1))) {
        const auto it = logs ? logs->find(name) : std::map<QString, LogRead>::const_iterator();
        if (logs && it != logs->end()) {
            if (it->second.written > 0)
                writers.prepend(name);
            else if (it->second.proven)
                writers << name;
        } else if (std::size_t(unread.size()) <= maxLogsPerFolder) {
            unread << name;
        }
    }
    // Every writer's log, then as many not read yet as the bound leaves.
    const qsizetype room = std::max<qsizetype>(0, qsizetype(maxLogsPerFolder) + 1 - writers.size());
    return writers.mid(0, qsizetype(maxLogCandidates)) + unread.mid(0, room);
}

QString recordPath(const QString& zoneFolder, const QString& name, const RecordState& state)
{
    QString file = sha256Hex(name);
    if (!state.order.writer.isEmpty())
        file += QLatin1Char('-') + state.order.writer + QLatin1Char('-') + QString::number(state.order.counter);
    return zoneFolder + QStringLiteral("/records/") + file + QStringLiteral(".rec");
}

std::optional<CloudRecord> readRecord(const QString& zoneFolder, const CloudRecordID& id, const RecordState& state)
{
    const QString path = recordPath(zoneFolder, id.recordName, state);
    // What is not a plain file there (a link, a folder, a FIFO, a second
    // name of another file) is no record file: passed over like one that
    // has not arrived, it stops no other record.
    auto bytes = readBounded(path, folderRecordMaxBytes);
    if (!bytes)
        return std::nullopt;
    return folder_index::recordOfFile(*bytes, zoneFolder, id, state);
}

std::optional<CloudRecord> readRecord(const ZoneIndex& zone, const QString& zoneFolder, const CloudRecordID& id,
                                      const RecordState& state)
{
    if (!zone.recordsFolder)
        return readRecord(zoneFolder, id, state);
    const QString path = recordPath(zoneFolder, id.recordName, state);
    ReadRefusal why {};
    const auto bytes = folder_index::readRecordFileIn(zone.recordsFolder->get(), zone.recordsDevice,
                                                      QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)),
                                                      folderRecordMaxBytes, why);
    // Not a plain file of one name there: passed over like a file that
    // has not arrived, as by its path above.
    if (!bytes)
        return std::nullopt;
    return folder_index::recordOfFile(*bytes, zoneFolder, id, state);
}

} // namespace folder_cloud_store

} // namespace qvl
