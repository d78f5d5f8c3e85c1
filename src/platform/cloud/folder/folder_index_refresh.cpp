#include "platform/cloud/folder/folder_index.h"

#include "platform/cloud/folder/folder_index_bounds.h"
#include "platform/cloud/folder/folder_layout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qvl {

namespace folder_index_refresh {
namespace {

using folder_cloud_store::ChangeOrder;
using folder_cloud_store::LogFile;
using folder_cloud_store::LogRead;
using folder_cloud_store::ScanCounts;
using folder_cloud_store::ScannedLine;
using folder_cloud_store::ZoneIndex;
using folder_cloud_store::keepForOperation;

// Records folders held open between operations, for the zones used last.
constexpr std::size_t maxRecordsFoldersOpen = 8;
constexpr qint64 sampleBytes = 4096;
constexpr qint64 junkSampleBytes = 64;
// What one look at a file that has shown no line yet reads at most.
constexpr qint64 junkStepBytes = 1024 * 1024;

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
    // A read error set it aside as it was last read.
    bool setAside = false;
};

// What one digest of a log's blocks covers (see `LogRead::blocks`).
constexpr qint64 digestBlockBytes = 64 * 1024;

// Chosen afresh by each run of the program: no peer can write another
// block with the digest of one read here.
std::size_t digestSeed()
{
    static const std::size_t seed = std::size_t(QRandomGenerator::system()->generate64());
    return seed;
}

// `head`, when given, holds the log's first bytes as just read: a block
// within it is digested from there rather than read again.
std::optional<quint64> blockDigest(const LogFile& log, qint64 at, qint64 length, const QByteArray* head = nullptr)
{
    if (head && at >= 0 && length > 0 && at + length <= head->size())
        return quint64(qHashBits(head->constData() + at, std::size_t(length), digestSeed()));
    const QByteArray bytes = log.bytesAt(at, length);
    if (bytes.size() != length)
        return std::nullopt;
    return quint64(qHashBits(bytes.constData(), std::size_t(bytes.size()), digestSeed()));
}

// Whether the log still holds, block by block, what was read of it.
bool holdsWhatWasRead(const LogFile& log, const LogRead& read)
{
    const qint64 count = (read.end + digestBlockBytes - 1) / digestBlockBytes;
    if (qint64(read.blocks.size()) != count || log.size() < read.end)
        return false;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = i * digestBlockBytes;
        const auto digest = blockDigest(log, at, std::min(digestBlockBytes, read.end - at));
        if (!digest || *digest != read.blocks[std::size_t(i)])
            return false;
    }
    return true;
}

// The digests taken on to where the log is read now: the blocks that were
// whole before `keptUpTo` stay, the others are taken again. One that cannot
// be read now matches nothing, and the next look reads the log again.
void takeDigests(const LogFile& log, LogRead& read, qint64 keptUpTo, const QByteArray& head)
{
    const std::size_t keep = std::size_t(std::clamp<qint64>(keptUpTo, 0, read.end) / digestBlockBytes);
    if (read.blocks.size() > keep)
        read.blocks.resize(keep);
    for (qint64 at = qint64(read.blocks.size()) * digestBlockBytes; at < read.end; at += digestBlockBytes)
        read.blocks.push_back(blockDigest(log, at, std::min(digestBlockBytes, read.end - at), &head).value_or(0));
}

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
    return nowMs >= read.stampMs && nowMs - read.stampMs < folder_cloud_store::unsettledTrustMs;
}

// Reads `path` on from where `read` ended, handing each entry to `apply`,
// at most about `share` bytes of it (-1: to its end). Another writer's log
// that looks as it did when it was last read through is not opened: it
// holds nothing new. This computer's own logs (`own`) are read at every
// look, as few as they are: another computer writing under its ID may put
// a version of the same size in their place at any moment.
// `restartUndone`: what `restart` does is undone by reading the log again,
// so that a log found rewritten may still be set aside for a read error.
template <typename Apply, typename Restart>
LogLook readOn(const QString& path, LogRead& read, qint64 share, bool own, Apply&& apply, Restart&& restart,
               bool restartUndone = true)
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
    // Since the last opening: the same file grown (lines added at its end,
    // all a writer does), the same file as it was (nothing happened, as a
    // file system with change times tells), or anything else: a rewrite,
    // another copy put in its place.
    const qint64 endBefore = read.end;
    const bool sameFile = read.lastOpen && stamp && read.lastOpen->device == stamp->device
                          && read.lastOpen->inode == stamp->inode;
    const bool grewInPlace = sameFile && stamp->size > read.lastOpen->size;
    const bool untouched = sameFile && *read.lastOpen == *stamp && folder_cloud_store::keepsChangeTimes(stamp->device);
    const auto openedBefore = read.lastOpen;
    const bool provenBefore = read.proven;
    const qint64 junkBefore = read.junkUntil;
    read.lastOpen = stamp;
    // A peer's log that gives a read error (a failing disk, a network
    // share or a file-sync service's view of the folder failing) is set
    // aside as it was last read, and told: the other logs and zones go on,
    // and the next look reads it again. This computer's own logs are read
    // whole or not at all: its next counters stand on them.
    const auto setAside = [&]() {
        read.lastOpen = openedBefore;
        read.proven = provenBefore;
        read.junkUntil = junkBefore;
        folder_cloud_store::noteLogSetAside(path, folder_cloud_store::LogSetAside::unreadable);
        look.same = true;
        look.behind = false;
        look.setAside = true;
        return look;
    };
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
    bool same = log.size() >= read.end && log.bytesAt(0, read.head.size()) == read.head
                && log.bytesAt(read.end - read.tail.size(), read.tail.size()) == read.tail && junkSame;
    // A log that did not just grow is checked whole against what was read:
    // its middle may have been written over. This computer's own logs,
    // read at every look, only when another file stands in their place:
    // only this program (and a twin under its ID, which appends) writes
    // them. A log that grew is read on from its end, so that a log that
    // only grows costs what was added.
    if (same && read.end > 0 && (own ? !sameFile : !(grewInPlace || untouched)) && !holdsWhatWasRead(log, read))
        same = false;
    if (!own && log.readFailed())
        return setAside();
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
    ScanCounts counts;
    try {
        counts = log.scan(scanFrom, visit, until, midLine);
        if (!writer && read.proven && until < bound) {
            counts = log.scan(counts.end, visit, bound);
            until = bound;
        }
    } catch (const CloudError&) {
        if (own || !log.readFailed() || (!same && !restartUndone))
            throw;
        // What was handed over before the error is read again with the
        // rest at the next look.
        return setAside();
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
    // A short log is all in its head: its digest and its tail are taken
    // from there, not read again.
    takeDigests(log, read, same ? endBefore : 0, read.head);
    read.tail = read.end <= read.head.size() ? read.head.mid(read.end - sample, sample)
                                             : log.bytesAt(read.end - sample, sample);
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

} // namespace
} // namespace folder_index_refresh

namespace folder_cloud_store {

void refreshZones(FolderIndex& index, const QString& root)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool again = false;
        const QStringList names = logsIn(root, legacyDatabaseLog, databaseLogPrefix, std::size_t(-1));
        bool roundDone = false;
        QStringList chosen = folder_index_refresh::logsToRead(names, index.logs, index.lookCursor, &roundDone);
        index.everyLogLooked = index.everyLogLooked || roundDone;
        folder_index_refresh::RefreshShares shares(chosen, index.readCursor);
        for (const QString& name : chosen) {
            const QString writer = *writerOfLog(name, legacyDatabaseLog, databaseLogPrefix);
            LogRead& read = index.logs[name];
            const bool own = folder_index_refresh::isOwnLog(index, read, writer);
            const folder_index_refresh::LogLook look = folder_index_refresh::readOn(
                root + QLatin1Char('/') + name, read, own ? -1 : shares.next(), own,
                [&](const FolderLogEntry& entry, qint64 start) {
                    applyZoneEntry(index, entry, writer, start);
                    folder_index_refresh::noteJoin(index, entry, writer);
                },
                [&] { index.accountJoins.erase(writer); }, false);
            index.logsOpened += look.opened ? 1 : 0;
            index.progress += look.scanned + (look.opened ? 1 : 0);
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
            folder_index_refresh::forgetJunk(index.logs);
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
    auto [recordsFolder, recordsDevice] = folder_index_refresh::openRecordsFolder(folder);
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
        QStringList chosen = folder_index_refresh::logsToRead(names, zone.logs, zone.lookCursor, nullptr, &othersListed,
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
        folder_index_refresh::RefreshShares shares(chosen, zone.readCursor);
        zone.unreadableLogs.clear();
        for (const QString& name : chosen) {
            const QString writer = *writerOfLog(name, legacyChangesLog, changesLogPrefix);
            const auto known = zone.logs.find(name);
            const bool wasProven = known != zone.logs.end() && known->second.proven;
            const bool ownWritten = known != zone.logs.end() && known->second.written > 0;
            LogRead& read = zone.logs[name];
            const bool own = folder_index_refresh::isOwnLog(index, read, writer);
            const folder_index_refresh::LogLook look = folder_index_refresh::readOn(
                folder + QLatin1Char('/') + name, read, own ? -1 : shares.next(), own,
                [&](const FolderLogEntry& entry, qint64 start) {
                    applyRecordEntry(index, zone, entry, name, writer, start);
                },
                [] {});
            index.logsOpened += look.opened ? 1 : 0;
            if (look.setAside)
                zone.unreadableLogs.insert(name);
            zone.progress += look.scanned + (look.opened ? 1 : 0);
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
            folder_index_refresh::settleFormerLogs(index, zone, folder);
            folder_index_refresh::forgetJunk(zone.logs);
            break;
        }
        folder_index::giveBack(index, zone);
        for (const QString& name : zone.rewrittenLogs)
            rewritten.insert(name);
        const qint64 progress = zone.progress;
        if (writerWentBack)
            before = std::move(zone);
        zone = ZoneIndex{};
        zone.progress = progress;
    }
    zone.rewrittenLogs.insert(rewritten.begin(), rewritten.end());
    takeDeferred(zone);
    zone.recordsFolder = std::move(recordsFolder);
    zone.recordsDevice = recordsDevice;
    std::erase(index.recordsFoldersOpen, zoneName);
    if (zone.recordsFolder)
        index.recordsFoldersOpen.push_back(zoneName);
    if (index.recordsFoldersOpen.size() > folder_index_refresh::maxRecordsFoldersOpen) {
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

} // namespace folder_cloud_store

} // namespace qvl
