#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_watcher.h"
#include "platform/task_scheduler.h"

#include <QSet>

#include <map>

namespace qvl {

// The cloud database kept in a folder that several computers share (a network
// share or a synced folder): the default backend, and the one tests use. Its
// file work runs on pool threads under the folder's lock; everything that
// someone else can write there is read as untrusted. The interface thread
// never reads the folder nor waits for its lock: the watcher's events only
// start a look at the logs' sizes on a pool thread, and a change is one whose
// sizes differ from those this database last wrote or read.
class FolderCloudDatabase : public CloudDatabase {
    Q_OBJECT
public:
    // `folder` empty: no folder chosen (a configuration problem).
    // `computerID` names this computer's files in the folder; empty: the
    // ID this computer keeps for itself.
    // `zonesOfInterest`: as `setZonesOfInterest`, from the first look on.
    // `stateFolder`: where this computer keeps its ID and what it wrote
    // (empty: the program's data folder), as `FolderCloudStore` takes it.
    FolderCloudDatabase(QString folder, QString environment, TaskScheduler& scheduler, QObject* parent = nullptr,
                        QString computerID = {}, std::optional<std::set<CloudZoneID>> zonesOfInterest = std::nullopt,
                        QString stateFolder = {});
    ~FolderCloudDatabase() override;

    const FolderCloudStore& store() const { return m_store; }

    Task<CloudAccount> accountStatus() override;
    Task<CloudAccount> accountForTurningOn() override;
    Task<std::optional<QString>> configurationProblem() override;
    Task<void> modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes) override;
    Task<CloudDatabaseChanges> fetchDatabaseChanges(QByteArray token) override;
    Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit) override;
    Task<QList<CloudZoneFetchAnswer>> fetchZonesChanges(QList<CloudZoneFetch> zones, int limit) override;
    Task<std::set<CloudZoneID>> zonesWithNews(std::map<CloudZoneID, QByteArray> tokens) override;
    // The looks for changes take the files of these zones alone (and the
    // zone list): what a peer writes in other zones is no news here.
    void setZonesOfInterest(std::optional<std::set<CloudZoneID>> zones) override;
    Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) override;
    // "Waiting for another copy of Quorvel on this computer…" while a call
    // waits for the lock (only this computer's programs take it);
    // why nothing syncs while the folder is of a newer layout; for a while
    // after this computer found another writing under its ID (a copy of
    // its data) and took a new one, that it did, until a fetch finds no
    // one else under its ID; once, what was passed over in the folder
    // because it is not a plain file where one belongs; "Waiting for N changes
    // from the other computer" from the operation that finds the files of
    // changes the logs name missing (a fetch, or a save over a version not
    // here yet) until they are there.
    std::optional<QString> waitingText() const override;
    bool awaitsChanges() const override { return m_waitingChanges > 0; }
    bool keptInFolder() const override { return true; }

    // What one operation saw, for the watcher: the logs' sizes under its
    // lock and the paths to follow.
    struct Observed {
        FolderLogSizes sizes;
        QStringList watched;
        // Changes whose files have not arrived, by zone.
        std::map<QString, qsizetype> waiting;
        // Of those, the ones that will not come unless their writers sync
        // again.
        std::map<QString, FolderNeverComing> neverComing;
        // The peers' logs set aside for a read error now (the first few),
        // and how many; none unless looked at.
        std::pair<QStringList, qsizetype> unreadable;
        // The zones a fetch of some zones looked at (their sizes and paths
        // alone, the paths by zone); empty when the operation looked at the
        // whole folder.
        QStringList zones;
        std::map<QString, QStringList> watchedByZone;
        // The paths followed stay as they are (`watched` was not looked at).
        bool followedAsBefore = false;
    };

private:
    // `fetched`: the operation was a fetch.
    void observe(const Observed& observed, bool fetched = false);
    // Notes a failure of an operation that tells of a newer layout (or its
    // end with one that succeeded).
    void noteOutcome(const std::optional<QString>& layoutProblem);
    void folderChanged();
    // Looks at the folder on a pool thread; `announce`: tell of sizes that
    // moved, else only take them as the ones known.
    void look(bool announce = true);
    // What the whole folder's last look said to follow.
    void follow(const QStringList& files);
    // What a fetch of some zones found to follow there, by zone: handed to
    // the watcher only when it holds a path not followed yet.
    void followZones(const std::map<QString, QStringList>& filesByZone);
    // Tells of a new ID the store took since it was last looked at; after
    // a fetch that took none, tells of it no longer.
    void noteWriterChange(bool fetched);
    // Tells once of what an operation passed over because it is not a
    // plain file where one belongs; after a fetch that met nothing new,
    // tells of it no longer.
    void notePassedOver(bool fetched);
    // The same for a peer's log set aside (a read error, a service's
    // conflicted copy of a log).
    void noteSetAside(bool fetched);
    // Tells the peers' logs that stay set aside for a read error, for as
    // long as they do.
    void noteUnreadable(const std::pair<QStringList, qsizetype>& unreadable);
    // Notes how many changes wait for their files.
    // `someZones`: the counts are of the zones a fetch read alone; the
    // other zones wait as they did.
    void noteWaiting(const std::map<QString, qsizetype>& counts,
                     const std::map<QString, FolderNeverComing>& neverComing, bool someZones = false);
    // Which changes will not come unless their writers sync again, and why.
    std::optional<QString> neverComingText() const;

    FolderCloudStore m_store;
    // The zone names the looks take; none: every zone.
    std::optional<std::set<QString>> m_zonesOfInterest;
    TaskScheduler& m_scheduler;
    FolderWatcher m_watcher;
    OneShotTimer m_settle;
    // The logs' sizes as this database last wrote or read them.
    std::map<QString, qint64> m_known;
    // The paths the last look at the whole folder followed, and those fetches
    // of single zones added since.
    QStringList m_followed;
    QSet<QString> m_followedSet;
    std::map<QString, QStringList> m_zoneFollowed;
    bool m_changeSeen = false;
    bool m_looking = false;
    // The folder changed while a look was under way: look again after it.
    bool m_changedWhileLooking = false;
    int m_lockWaits = 0;
    // Changes whose files have not arrived.
    qsizetype m_waitingChanges = 0;
    std::map<QString, qsizetype> m_waitingByZone;
    std::map<QString, FolderNeverComing> m_neverComingByZone;
    std::optional<QString> m_neverComingText;
    std::optional<QString> m_layoutProblem;
    // The new ID this computer took last, told for a while.
    std::optional<QDateTime> m_writerChangeSeen;
    std::optional<QString> m_writerChangeText;
    OneShotTimer m_writerChangeNotice;
    // How many passed-over entries were told, and the text telling of them.
    qsizetype m_passedOverTold = 0;
    std::optional<QString> m_passedOverText;
    qsizetype m_setAsideTold = 0;
    std::optional<QString> m_setAsideText;
    std::optional<QString> m_unreadableText;
};

} // namespace qvl
