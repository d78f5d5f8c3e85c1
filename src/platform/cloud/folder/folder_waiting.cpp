#include "platform/cloud/folder/folder_waiting.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace qvl::folder_cloud_store {

namespace folder_waiting {
namespace {

// How much of a log one read of its digest takes at a time.
constexpr qint64 digestStepBytes = 1024 * 1024;

std::size_t digestSeed()
{
    static const std::size_t seed = std::size_t(QRandomGenerator::system()->generate64());
    return seed;
}

FileLook lookOf(const std::optional<struct stat>& st)
{
    FileLook look;
    if (st) {
        look.exists = true;
        look.size = qint64(st->st_size);
        look.modified = qint64(st->st_mtim.tv_sec) * 1'000'000'000 + qint64(st->st_mtim.tv_nsec);
        look.changed = qint64(st->st_ctim.tv_sec) * 1'000'000'000 + qint64(st->st_ctim.tv_nsec);
        look.inode = quint64(st->st_ino);
    }
    return look;
}

} // namespace
} // namespace folder_waiting

FileLook lookAt(const QString& path)
{
    return folder_waiting::lookOf(lstatOf(path));
}

FileLook lookAtLog(const QString& path)
{
    // One look tells both how the log stands and whether its mount keeps
    // change times: a zone left as it was costs a stat of its log.
    const auto st = lstatOf(path);
    FileLook look = folder_waiting::lookOf(st);
    if (!look.exists || look.size <= 0 || keepsChangeTimes(st->st_dev))
        return look;
    try {
        const LogFile log(path);
        // The whole log: a rewrite in place may change any part of it.
        if (log.exists()) {
            std::size_t digest = 0;
            for (qint64 at = 0; at < log.size(); at += folder_waiting::digestStepBytes) {
                const qint64 step = std::min(folder_waiting::digestStepBytes, log.size() - at);
                const QByteArray bytes = log.bytesAt(at, step);
                if (bytes.size() != step)
                    return look;
                digest = qHashBits(bytes.constData(), std::size_t(bytes.size()), digest ^ folder_waiting::digestSeed());
            }
            look.contentDigest = QByteArray::number(quint64(digest), 16);
        }
    } catch (const CloudError&) {
        // Not readable now: its stamp alone tells the next look.
    }
    return look;
}


FolderWaiting& waitingOf(const QString& root)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<FolderWaiting>> all;
    const std::lock_guard lock(mutex);
    auto& waiting = all[root];
    if (!waiting) {
        // A few are kept, as of the folder indexes: those of the folders in
        // use. One dropped costs the tokens that named it a second read of
        // their logs from where their waited-for records stand.
        if (all.size() > 16) {
            for (auto it = all.begin(); it != all.end();)
                it = it->first == root ? std::next(it) : all.erase(it);
        }
        waiting = std::make_unique<FolderWaiting>();
    }
    return *waiting;
}

ZoneWaiting& zoneWaitingOf(FolderWaiting& waiting, const QString& zone, const QString& epoch)
{
    ZoneWaiting& w = waiting.zones[zone];
    if (w.epoch != epoch) {
        // The zone was made again: what its old self waited for went with it.
        const qint64 seq = w.seq;
        w = ZoneWaiting{};
        w.epoch = epoch;
        w.seq = w.forgottenUpTo = seq;
    }
    return w;
}

void noteArrival(ZoneWaiting& w, const QString& name, const QString& log, qint64 start)
{
    if (const auto it = w.arrivalOf.find(name); it != w.arrivalOf.end())
        w.arrivals.erase(it->second);
    const qint64 seq = ++w.seq;
    w.arrivals[seq] = Arrival{name, log, start};
    w.arrivalOf[name] = seq;
    while (w.arrivals.size() > maxArrivalsKept) {
        const auto first = w.arrivals.begin();
        w.forgottenUpTo = first->first;
        w.arrivalOf.erase(first->second.name);
        w.arrivals.erase(first);
    }
}

namespace folder_waiting {
namespace {

std::atomic<qint64> neverComingAfterForTests{-1};

} // namespace
} // namespace folder_waiting

qint64 neverComingAfterSeconds()
{
    const qint64 forTests = folder_waiting::neverComingAfterForTests.load();
    return forTests >= 0 ? forTests : formerLogQuietSeconds;
}

void setNeverComingAfterForTests(qint64 seconds)
{
    folder_waiting::neverComingAfterForTests.store(seconds);
}

const MissingRecord& noteMissing(ZoneWaiting& w, const QString& name, const RecordState& state, const QString& path)
{
    const auto was = w.missing.find(name);
    const bool sameVersion = was != w.missing.end() && was->second.tag == state.tag;
    MissingRecord& missing = w.missing[name];
    if (!sameVersion)
        missing.since = QDateTime::currentSecsSinceEpoch();
    missing.tag = state.tag;
    missing.log = state.log;
    missing.start = state.start;
    missing.path = path;
    missing.file = QFileInfo(path).fileName();
    missing.look = lookAt(path);
    return missing;
}

void lookAtMissing(ZoneWaiting& w, const FolderIndex& index, const CloudZoneID& zone, const QString& folder)
{
    if (w.missing.empty())
        return;
    std::optional<QSet<QString>> inFolder;
    std::size_t partLooks = 0;
    if (w.missing.size() > maxMissingLookedAt) {
        const QString records = folder + QStringLiteral("/records");
        const FileLook now = lookAt(records);
        inFolder.emplace();
        if (!(now == w.records)) {
            w.records = now;
            for (const QString& name : QDir(records).entryList({QStringLiteral("*.rec")},
                                                               QDir::Files | QDir::System | QDir::Hidden))
                inFolder->insert(name);
        }
    }
    for (auto it = w.missing.begin(); it != w.missing.end();) {
        MissingRecord& missing = it->second;
        if (inFolder && !inFolder->contains(missing.file)
            && !(missing.look.exists && partLooks++ < maxMissingLookedAt)) {
            ++it;
            continue;
        }
        const RecordState* state = visibleRecord(index, zone.zoneName, it->first);
        bool news = !state || state->deleted || state->tag != missing.tag || state->log != missing.log;
        if (!news) {
            // A view built again from the logs may place the line elsewhere.
            missing.start = state->start;
            const FileLook now = lookAt(missing.path);
            if (now != missing.look) {
                missing.look = now;
                try {
                    news = now.exists && readRecord(folder, CloudRecordID{zone, it->first}, *state).has_value();
                } catch (const CloudError&) {
                    // Not a file that can be read: still waited for; the
                    // fetch that reads it says why.
                }
            }
        }
        if (!news) {
            ++it;
            continue;
        }
        noteArrival(w, it->first, state ? state->log : missing.log, state ? state->start : missing.start);
        it = w.missing.erase(it);
    }
}

} // namespace qvl::folder_cloud_store
