#include "platform/cloud/folder/folder_cloud_database.h"

#include "platform/async/background.h"
#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace qvl {

namespace folder_cloud_database {
namespace {

// The paths to follow and the sizes now, looked at without the lock.
FolderCloudDatabase::Observed lookAt(const FolderCloudStore& store)
{
    // The sizes and the paths to follow list each zone's folder once.
    const folder_cloud_store::ListingsOfOperation listings;
    FolderCloudDatabase::Observed observed;
    observed.sizes.after = store.logSizes();
    observed.watched = store.watchedFiles();
    return observed;
}

} // namespace
} // namespace folder_cloud_database

namespace folder_cloud_database {
namespace {

// The names of the zones of this database's owner among `zones`.
std::optional<std::set<QString>> namesOf(const std::optional<std::set<CloudZoneID>>& zones)
{
    if (!zones)
        return std::nullopt;
    std::set<QString> names;
    for (const CloudZoneID& zone : *zones) {
        if (zone.ownerName == QLatin1String(cloudDefaultOwnerName))
            names.insert(zone.zoneName);
    }
    return names;
}

} // namespace
} // namespace folder_cloud_database

FolderCloudDatabase::FolderCloudDatabase(QString folder, QString environment, TaskScheduler& scheduler,
                                         QObject* parent, QString computerID,
                                         std::optional<std::set<CloudZoneID>> zonesOfInterest, QString stateFolder)
    : CloudDatabase(parent),
      m_store(std::move(folder), std::move(environment), std::move(computerID), std::move(stateFolder)),
      m_scheduler(scheduler),
      m_settle([this] {
          if (std::exchange(m_changeSeen, false))
              Q_EMIT changesAvailable();
          else
              look();
      }),
      m_writerChangeNotice([this] {
          m_writerChangeText.reset();
          Q_EMIT waitingChanged();
      })
{
    m_settle.setScheduler(&scheduler);
    m_writerChangeNotice.setScheduler(&scheduler);
    // Pool threads tell of waits for the lock; the count lives here. The
    // word goes through the application object: a pool thread cannot tell
    // whether this object still lives, and a call queued for it while it
    // is destroyed would reach freed memory.
    QPointer<FolderCloudDatabase> waiter(this);
    m_store.setLockWaitObserver([waiter](bool waiting) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [waiter, waiting] {
                if (!waiter)
                    return;
                const bool was = waiter->m_lockWaits > 0;
                waiter->m_lockWaits = std::max(0, waiter->m_lockWaits + (waiting ? 1 : -1));
                if (was != (waiter->m_lockWaits > 0))
                    Q_EMIT waiter->waitingChanged();
            },
            Qt::QueuedConnection);
    });
    connect(&m_watcher, &FolderWatcher::changed, this, &FolderCloudDatabase::folderChanged);
    m_zonesOfInterest = folder_cloud_database::namesOf(zonesOfInterest);
    m_store.setLookedAtZones(m_zonesOfInterest);
    // What is there at the start is what the first fetch reads; only what
    // changes after it is news.
    if (!m_store.folder().isEmpty())
        look(false);
}

void FolderCloudDatabase::setZonesOfInterest(std::optional<std::set<CloudZoneID>> zones)
{
    std::optional<std::set<QString>> names = folder_cloud_database::namesOf(zones);
    if (names == m_zonesOfInterest)
        return;
    // The next look, or operation of the whole folder, takes the sizes of
    // these zones' files; one that finds them other than those known before
    // tells of changes, and a fetch follows rather than a change missed.
    m_zonesOfInterest = names;
    m_store.setLookedAtZones(std::move(names));
}

FolderCloudDatabase::~FolderCloudDatabase() = default;

void FolderCloudDatabase::folderChanged()
{
    // Several writes of one save (or of a peer's batch) make one look a
    // second after the first of them; later events do not put it off, so a
    // folder that keeps changing is still looked at.
    // A look under way may have read the sizes before this change: it is
    // followed by another.
    if (m_looking)
        m_changedWhileLooking = true;
    else if (!m_settle.isActive())
        m_settle.start(std::chrono::milliseconds(1000));
}

void FolderCloudDatabase::look(bool announce)
{
    m_looking = true;
    QPointer<FolderCloudDatabase> self(this);
    const FolderCloudStore store = m_store;
    QThreadPool::globalInstance()->start([self, store, announce] {
        const Observed observed = folder_cloud_database::lookAt(store);
        // As with a lock wait: the word goes through the application object,
        // since this thread cannot tell whether the database still lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, observed, announce] {
                if (!self)
                    return;
                self->m_looking = false;
                self->follow(observed.watched);
                if (std::exchange(self->m_changedWhileLooking, false) && !self->m_settle.isActive())
                    self->m_settle.start(std::chrono::milliseconds(1000));
                if (!announce) {
                    self->m_known = observed.sizes.after;
                    return;
                }
                // Our own writes leave the sizes we know; a peer's do not.
                if (!observed.sizes.after.empty() && observed.sizes.after != self->m_known) {
                    self->m_known = observed.sizes.after;
                    Q_EMIT self->changesAvailable();
                }
            },
            Qt::QueuedConnection);
    });
}

void FolderCloudDatabase::observe(const Observed& observed, bool fetched)
{
    // A fetch of some zones looked at the environment folder and those
    // zones' files alone: only those of the sizes known are compared and
    // replaced.
    const bool someZones = !observed.zones.isEmpty();
    std::vector<QString> zoneFolders;
    for (const QString& zone : observed.zones)
        zoneFolders.push_back(m_store.zoneFolder(zone));
    const auto inZone = [](const QString& zoneFolder, const QString& path) {
        return path.startsWith(zoneFolder)
               && (path.size() == zoneFolder.size() || path.at(zoneFolder.size()) == QLatin1Char('/'));
    };
    // A fetch of the zone list looked at the database logs alone.
    const bool databaseOnly = observed.sizes.databaseOnly;
    const QString zonesFolder = m_store.root() + QStringLiteral("/zones/");
    const auto inDatabase = [&zonesFolder](const QString& path) { return !path.startsWith(zonesFolder); };
    std::map<QString, qint64> known;
    if (someZones) {
        if (const auto it = m_known.find(m_store.root()); it != m_known.end())
            known.insert(*it);
        for (const QString& zoneFolder : zoneFolders) {
            for (auto it = m_known.lower_bound(zoneFolder); it != m_known.end() && inZone(zoneFolder, it->first); ++it)
                known.insert(*it);
        }
    } else if (databaseOnly) {
        for (const auto& entry : m_known) {
            if (inDatabase(entry.first))
                known.insert(entry);
        }
    }
    const std::map<QString, qint64>& compared = someZones || databaseOnly ? known : m_known;
    // Sizes that moved between what we knew and the start of our own
    // operation are a peer's writes, and so is anything the operation
    // found changed that it did not write itself.
    if ((!observed.sizes.before.empty() && observed.sizes.before != compared) || observed.sizes.othersWrote) {
        m_changeSeen = true;
        if (!m_settle.isActive())
            m_settle.start(std::chrono::milliseconds(1000));
    }
    if (!observed.sizes.after.empty()) {
        if (databaseOnly) {
            std::erase_if(m_known, [&](const auto& entry) { return inDatabase(entry.first); });
            for (const auto& [path, size] : observed.sizes.after)
                m_known[path] = size;
        } else if (!someZones) {
            m_known = observed.sizes.after;
        } else {
            for (const QString& zoneFolder : zoneFolders) {
                for (auto it = m_known.lower_bound(zoneFolder); it != m_known.end() && inZone(zoneFolder, it->first);)
                    it = m_known.erase(it);
            }
            for (const auto& [path, size] : observed.sizes.after)
                m_known[path] = size;
        }
    }
    if (someZones)
        followZones(observed.watchedByZone);
    else if (!observed.followedAsBefore)
        follow(observed.watched);
    noteWaiting(observed.waiting, observed.neverComing, someZones);
    noteWriterChange(fetched);
    notePassedOver(fetched);
    noteSetAside(fetched);
    noteUnreadable(observed.unreadable);
}

void FolderCloudDatabase::noteUnreadable(const std::pair<QStringList, qsizetype>& unreadable)
{
    std::optional<QString> text;
    if (unreadable.second > 0 && !unreadable.first.isEmpty()) {
        const qsizetype more = unreadable.second - unreadable.first.size();
        text = (unreadable.second == 1
                    ? QStringLiteral("Set aside for now: %1 in the sync folder could not be read (a read error).")
                    : QStringLiteral("Set aside for now: %1 in the sync folder could not be read (read errors)."))
                   .arg(unreadable.first.join(QStringLiteral(", "))
                        + (more > 0 ? QStringLiteral(" and %1 more").arg(more) : QString()))
            + QStringLiteral(" The rest of the folder is read, and the log is tried again at each sync.");
    }
    if (std::exchange(m_unreadableText, text) != text)
        Q_EMIT waitingChanged();
}

void FolderCloudDatabase::noteSetAside(bool fetched)
{
    const auto met = folder_cloud_store::setAsideLogsIn(m_store.folder(), m_setAsideTold);
    if (met.count <= m_setAsideTold) {
        // Told once; a fetch that set nothing new aside lets it go.
        if (fetched && std::exchange(m_setAsideText, std::nullopt))
            Q_EMIT waitingChanged();
        return;
    }
    m_setAsideTold = met.count;
    if (met.logs.empty()) {
        m_setAsideText = QStringLiteral("A log in the sync folder was set aside; the rest of the folder is read.");
    } else if (met.logs.back().why == folder_cloud_store::LogSetAside::conflictedCopy) {
        m_setAsideText = QStringLiteral("Set aside in the sync folder: %1 is a file-sync service's conflicted copy of a "
                                        "computer's log. That computer's own log is read, and it sends again "
                                        "whatever its log lost.")
                             .arg(met.logs.back().path);
    } else {
        m_setAsideText = QStringLiteral("Set aside for now: %1 in the sync folder could not be read (a read error). "
                                        "The rest of the folder is read, and this log is tried again at each sync.")
                             .arg(met.logs.back().path);
    }
    Q_EMIT waitingChanged();
}

void FolderCloudDatabase::notePassedOver(bool fetched)
{
    const auto met = folder_cloud_store::passedOverIn(m_store.folder(), m_passedOverTold);
    if (met.count <= m_passedOverTold) {
        // Told once; a fetch that met nothing new lets it go.
        if (fetched && std::exchange(m_passedOverText, std::nullopt))
            Q_EMIT waitingChanged();
        return;
    }
    m_passedOverTold = met.count;
    m_passedOverText =
        met.paths.isEmpty()
            ? QStringLiteral("Something in the sync folder that is not a file, where a file belongs, was passed over.")
            : QStringLiteral("Passed over in the sync folder: %1 is not a plain file (a link, a folder or a device "
                             "stands where a file belongs).")
                  .arg(met.paths.constLast());
    Q_EMIT waitingChanged();
}

void FolderCloudDatabase::noteWriterChange(bool fetched)
{
    const auto change = m_store.writerChange();
    if (!change || m_writerChangeSeen == change->at) {
        // A fetch that found no one else under this computer's ID: the ID
        // it took holds, and the status says so no longer. One taken at the
        // start for a copied data folder is told for its while: no fetch
        // makes it less so.
        if (fetched && m_writerChangeText && !(change && change->copiedData)) {
            m_writerChangeText.reset();
            m_writerChangeNotice.stop();
            Q_EMIT waitingChanged();
        }
        return;
    }
    m_writerChangeSeen = change->at;
    m_writerChangeText =
        change->copiedData
            ? QStringLiteral("This computer's sync data was copied from another computer or folder, so this computer "
                             "took an ID of its own in %1 before writing there.")
                  .arg(m_store.folder())
            : QStringLiteral("Another computer syncs through %1 under this computer's ID (its data was copied from "
                             "this one), so this computer took an ID of its own and sends its changes again.")
                  .arg(m_store.folder());
    m_writerChangeNotice.start(std::chrono::minutes(10));
    Q_EMIT waitingChanged();
    // What the folder lost of this computer's changes went out again
    // under the new ID: the other computers fetch it, and so does this one.
    Q_EMIT changesAvailable();
}

void FolderCloudDatabase::follow(const QStringList& files)
{
    // The watcher compares the list with what it follows on its own
    // thread: a folder of thousands of zones follows tens of thousands of
    // paths, and this runs on the interface thread after every operation.
    m_followed = files;
    m_followedSet = QSet<QString>(files.begin(), files.end());
    m_zoneFollowed.clear();
    m_watcher.follow(files);
}

void FolderCloudDatabase::followZones(const std::map<QString, QStringList>& filesByZone)
{
    bool changed = false;
    for (const auto& [zone, files] : filesByZone) {
        if (std::all_of(files.begin(), files.end(),
                        [this](const QString& path) { return m_followedSet.contains(path); })) {
            changed = m_zoneFollowed.erase(zone) > 0 || changed;
            continue;
        }
        QStringList& was = m_zoneFollowed[zone];
        if (was == files)
            continue;
        was = files;
        changed = true;
    }
    // One list for the watcher whatever the number of zones fetched.
    if (!changed)
        return;
    QStringList all = m_followed;
    for (const auto& [name, paths] : m_zoneFollowed)
        all += paths;
    m_watcher.follow(all);
}

// The pool jobs are named std::function locals: g++ 12 warns about a lambda's
// own type kept in a coroutine frame, and mishandles temporaries with
// destructors inside a co_await expression.
// The account checks also tell whether the folder is of a layout this copy
// knows: a newer one is waited out with its reason shown, never synced.
Task<CloudAccount> FolderCloudDatabase::accountStatus()
{
    const FolderCloudStore store = m_store;
    using Result = std::pair<CloudAccount, std::optional<QString>>;
    std::function<Result()> job = [store] { return Result(store.account(), store.layoutProblem()); };
    const Result result = co_await runInBackground(std::move(job));
    noteOutcome(result.second);
    co_return result.first;
}

Task<CloudAccount> FolderCloudDatabase::accountForTurningOn()
{
    const FolderCloudStore store = m_store;
    using Result = std::pair<CloudAccount, std::optional<QString>>;
    std::function<Result()> job = [store] { return Result(store.createAccount(), store.layoutProblem()); };
    const Result result = co_await runInBackground(std::move(job));
    noteOutcome(result.second);
    co_return result.first;
}

std::optional<QString> FolderCloudDatabase::waitingText() const
{
    if (m_layoutProblem)
        return m_layoutProblem;
    if (m_lockWaits > 0)
        return folder_cloud_store::lockWaitText();
    if (m_writerChangeText)
        return m_writerChangeText;
    if (m_passedOverText)
        return m_passedOverText;
    if (m_unreadableText)
        return m_unreadableText;
    if (m_setAsideText)
        return m_setAsideText;
    if (m_neverComingText) {
        qsizetype never = 0;
        for (const auto& [zone, n] : m_neverComingByZone)
            never += n.count;
        const qsizetype others = m_waitingChanges - never;
        if (others <= 0)
            return m_neverComingText;
        return (others == 1 ? QStringLiteral("Waiting for 1 change from the other computer. ")
                            : QStringLiteral("Waiting for %1 changes from the other computer. ").arg(others))
            + *m_neverComingText;
    }
    if (m_waitingChanges > 0)
        return m_waitingChanges == 1
            ? QStringLiteral("Waiting for 1 change from the other computer")
            : QStringLiteral("Waiting for %1 changes from the other computer").arg(m_waitingChanges);
    return std::nullopt;
}

Task<std::optional<QString>> FolderCloudDatabase::configurationProblem()
{
    if (m_store.folder().isEmpty())
        co_return QStringLiteral("No folder is chosen for syncing. Choose one in the sync settings.");
    // Answered at once, so that a launch with sync on opens the synced file
    // before it would reopen the last one over it. The folder's layout is
    // read off the interface thread by the account checks (and every
    // operation refuses a newer one); once one of them has seen it, it is
    // the answer here too.
    co_return m_layoutProblem;
}

void FolderCloudDatabase::noteOutcome(const std::optional<QString>& layoutProblem)
{
    if (m_layoutProblem == layoutProblem)
        return;
    m_layoutProblem = layoutProblem;
    Q_EMIT waitingChanged();
}

Task<void> FolderCloudDatabase::modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes)
{
    const FolderCloudStore store = m_store;
    std::function<Observed()> job = [store, saves, deletes] {
        Observed observed;
        store.modifyZones(saves, deletes, &observed.sizes);
        observed.watched = store.watchedFiles();
        observed.waiting = store.waitingCounts();
        observed.neverComing = store.neverComing();
        observed.unreadable = store.unreadableLogs();
        return observed;
    };
    const Observed observed = co_await runInBackground(std::move(job));
    observe(observed);
}

Task<CloudDatabaseChanges> FolderCloudDatabase::fetchDatabaseChanges(QByteArray token)
{
    const FolderCloudStore store = m_store;
    using Result = std::pair<CloudDatabaseChanges, Observed>;
    std::function<Result()> job = [store, token] {
        const folder_cloud_store::ListingsOfOperation listings;
        const folder_cloud_store::LogsOfOperation logs;
        const folder_cloud_store::FoldersOfOperation folders;
        Result result;
        result.second.sizes.databaseOnly = true;
        result.first = store.databaseChanges(token, &result.second.sizes);
        // What to follow changes with the zones there: a list that names
        // none new and none gone leaves it as the last look and the zones'
        // fetches made it (the watcher's looks still look at it whole).
        result.second.followedAsBefore = result.first.changedZones.isEmpty() && result.first.deletions.isEmpty();
        if (!result.second.followedAsBefore)
            result.second.watched = store.watchedFiles();
        result.second.waiting = store.waitingCounts();
        result.second.neverComing = store.neverComing();
        result.second.unreadable = store.unreadableLogs();
        return result;
    };
    Result result = co_await runInBackground(std::move(job));
    observe(result.second, true);
    co_return std::move(result.first);
}

Task<std::set<CloudZoneID>> FolderCloudDatabase::zonesWithNews(std::map<CloudZoneID, QByteArray> tokens)
{
    const FolderCloudStore store = m_store;
    std::function<std::set<CloudZoneID>()> job = [store, tokens = std::move(tokens)] {
        const folder_cloud_store::ListingsOfOperation listings;
        const folder_cloud_store::LogsOfOperation logs;
        const folder_cloud_store::FoldersOfOperation folders;
        std::map<QString, QByteArray> byName;
        std::set<CloudZoneID> news;
        for (const auto& [zone, token] : tokens) {
            // Only zones of this database's owner are the store's to tell.
            if (zone.ownerName == QLatin1String(cloudDefaultOwnerName))
                byName[zone.zoneName] = token;
            else
                news.insert(zone);
        }
        for (const QString& name : store.zonesWithNews(byName))
            news.insert(CloudZoneID{name});
        return news;
    };
    co_return co_await runInBackground(std::move(job));
}

Task<CloudZoneChanges> FolderCloudDatabase::fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit)
{
    const FolderCloudStore store = m_store;
    struct Result {
        CloudZoneChanges changes;
        Observed observed;
    };
    // Only this zone's files are looked at around the fetch: a round
    // fetches every zone, and each must not cost what the whole folder
    // holds. The look at the whole folder comes with the round's fetch of
    // the zone list and with the watcher's looks. Each folder is listed
    // once for the whole fetch.
    std::function<Result()> job = [store, zone, token, limit] {
        const folder_cloud_store::ListingsOfOperation listings;
        const folder_cloud_store::LogsOfOperation logs;
        const folder_cloud_store::FoldersOfOperation folders;
        Result result;
        result.observed.sizes.zoneOnly = true;
        result.observed.zones = {zone.zoneName};
        result.changes = store.zoneChanges(zone, token, limit, &result.observed.sizes);
        result.observed.watchedByZone[zone.zoneName] = store.watchedFilesOfZone(zone.zoneName);
        result.observed.waiting[zone.zoneName] = store.waitingCountOf(zone.zoneName);
        const std::vector<QString> names{zone.zoneName};
        result.observed.neverComing = store.neverComing(&names);
        result.observed.unreadable = store.unreadableLogs();
        return result;
    };
    Result result = co_await runInBackground(std::move(job));
    observe(result.observed, true);
    co_return std::move(result.changes);
}

Task<QList<CloudZoneFetchAnswer>> FolderCloudDatabase::fetchZonesChanges(QList<CloudZoneFetch> zones, int limit)
{
    const FolderCloudStore store = m_store;
    struct Result {
        QList<CloudZoneFetchAnswer> answers;
        Observed observed;
    };
    // As a fetch of one zone: the files of the zones answered alone are
    // looked at around it, each folder listed once.
    std::function<Result()> job = [store, zones, limit] {
        const folder_cloud_store::ListingsOfOperation listings;
        const folder_cloud_store::LogsOfOperation logs;
        const folder_cloud_store::FoldersOfOperation folders;
        Result result;
        result.observed.sizes.zoneOnly = true;
        const std::vector<CloudZoneFetch> asked(zones.begin(), zones.end());
        for (FolderZoneAnswer& answer : store.zonesChanges(asked, limit, &result.observed.sizes)) {
            const QString name = answer.zone.zoneName;
            result.observed.zones.push_back(name);
            result.observed.watchedByZone[name] = store.watchedFilesOfZone(name);
            result.observed.waiting[name] = answer.waiting;
            result.answers.push_back(std::move(static_cast<CloudZoneFetchAnswer&>(answer)));
        }
        const std::vector<QString> answered(result.observed.zones.begin(), result.observed.zones.end());
        result.observed.neverComing = store.neverComing(&answered);
        result.observed.unreadable = store.unreadableLogs();
        // The sizes of zones asked but left for the next call are not
        // taken as read.
        if (result.answers.size() < zones.size()) {
            std::vector<QString> folders;
            for (const QString& name : result.observed.zones)
                folders.push_back(store.zoneFolder(name) + QLatin1Char('/'));
            const auto answered = [&](const QString& path) {
                return path == store.root() || std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
                           return path.startsWith(folder) || path == folder.chopped(1);
                       });
            };
            for (auto* sizes : {&result.observed.sizes.before, &result.observed.sizes.after})
                std::erase_if(*sizes, [&](const auto& entry) { return !answered(entry.first); });
        }
        return result;
    };
    Result result = co_await runInBackground(std::move(job));
    observe(result.observed, true);
    co_return std::move(result.answers);
}

void FolderCloudDatabase::noteWaiting(const std::map<QString, qsizetype>& counts,
                                      const std::map<QString, FolderNeverComing>& neverComing, bool someZones)
{
    // Told from the operation that finds it: a file still to come is
    // waited for, and the pane says so rather than "Up to date".
    if (!someZones) {
        m_waitingByZone.clear();
        m_neverComingByZone.clear();
    }
    for (const auto& [zone, waiting] : counts) {
        if (waiting > 0)
            m_waitingByZone[zone] = waiting;
        else
            m_waitingByZone.erase(zone);
        m_neverComingByZone.erase(zone);
    }
    for (const auto& [zone, never] : neverComing) {
        if (m_waitingByZone.count(zone))
            m_neverComingByZone[zone] = never;
    }
    qsizetype count = 0;
    for (const auto& [zone, waiting] : m_waitingByZone)
        count += waiting;
    const std::optional<QString> never = neverComingText();
    const bool changed = std::exchange(m_waitingChanges, count) != count;
    if (std::exchange(m_neverComingText, never) != never || changed)
        Q_EMIT waitingChanged();
}

std::optional<QString> FolderCloudDatabase::neverComingText() const
{
    FolderNeverComing all;
    for (const auto& [zone, never] : m_neverComingByZone) {
        all.count += never.count;
        for (const QString& record : never.records) {
            if (all.records.size() < 3)
                all.records << record;
        }
        for (const QString& writer : never.writers) {
            if (!all.writers.contains(writer) && all.writers.size() < 3)
                all.writers << writer;
        }
        all.lastWritten = std::max(all.lastWritten, never.lastWritten);
    }
    if (all.count == 0)
        return std::nullopt;
    QStringList quoted;
    for (const QString& record : all.records) {
        QString shown = record;
        for (QChar& c : shown) {
            if (!c.isPrint())
                c = QLatin1Char('?');
        }
        quoted << QLatin1Char('"') + shown + QLatin1Char('"');
    }
    QString which = quoted.join(QStringLiteral(", "));
    if (const qsizetype more = all.count - qsizetype(all.records.size()); more > 0)
        which += QStringLiteral(" and %1 more").arg(more);
    QStringList ids;
    for (const QString& writer : all.writers)
        ids << writer.left(8);
    const QString who = ids.isEmpty() ? QStringLiteral("the computer that wrote them")
                                      : (ids.size() == 1 ? QStringLiteral("the computer that wrote them (ID %1)")
                                                         : QStringLiteral("the computers that wrote them (IDs %1)"))
                                            .arg(ids.join(QStringLiteral(", ")));
    const QString since = all.lastWritten > 0
                              ? QStringLiteral(" since ")
                                    + QLocale::c().toString(QDateTime::fromSecsSinceEpoch(all.lastWritten),
                                                            QStringLiteral("yyyy-MM-dd HH:mm"))
                              : QString();
    const QString what = all.count == 1 ? QStringLiteral("1 change named in %1 will not come")
                                        : QStringLiteral("%2 changes named in %1 will not come");
    return what.arg(m_store.folder()).arg(all.count)
        + QStringLiteral(" unless %1 syncs again: their files are missing from the folder, and %2 written "
                         "nothing there%3. Missing: %4.")
              .arg(who, ids.size() > 1 ? QStringLiteral("those computers have") : QStringLiteral("that computer has"),
                   since, which);
}

Task<CloudModifyResult> FolderCloudDatabase::modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes)
{
    const FolderCloudStore store = m_store;
    const QDateTime now = m_scheduler.currentDateTime();
    using Result = std::pair<CloudModifyResult, Observed>;
    std::function<Result()> job = [store, saves, deletes, now] {
        Result result;
        result.first = store.modifyRecords(saves, deletes, now, &result.second.sizes);
        result.second.watched = store.watchedFiles();
        result.second.waiting = store.waitingCounts();
        result.second.neverComing = store.neverComing();
        result.second.unreadable = store.unreadableLogs();
        return result;
    };
    Result result = co_await runInBackground(std::move(job));
    observe(result.second);
    co_return std::move(result.first);
}

} // namespace qvl
