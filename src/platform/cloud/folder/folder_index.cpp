#include "platform/cloud/folder/folder_index.h"

#include "platform/cloud/folder/folder_index_bounds.h"
#include "platform/cloud/folder/folder_layout.h"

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
using folder_cloud_store::SaveLine;
using folder_cloud_store::ZoneIndex;
using folder_cloud_store::isBefore;
using folder_cloud_store::isWriterID;

constexpr std::size_t maxRecordsPerZone = 2'000'000;

// The latest saves of each record, newest last. A few are enough: a version
// is followed back only through the changes made since this computer's own
// latest save, and each writer's latest save is kept whatever its age.
constexpr std::size_t maxSavesKept = 16;
constexpr int maxAncestorSteps = 32;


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

} // namespace folder_cloud_store

} // namespace qvl
