#pragma once

#include "platform/async/task.h"
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/cloud_record.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

namespace qvl {

enum class CloudAccountStatus : int {
    couldNotDetermine = 0,
    available = 1,
    restricted = 2,
    noAccount = 3,
    temporarilyUnavailable = 4,
};

struct CloudAccount {
    CloudAccountStatus status = CloudAccountStatus::couldNotDetermine;
    // The user record name while the status is available.
    QString userRecordName;
    // Accounts made at the same time over the same data and merged into
    // this one (two computers turning sync on over one empty folder): the
    // same data under the name every computer agreed on, no other account.
    QStringList mergedAccounts = {};
    friend bool operator==(const CloudAccount&, const CloudAccount&) = default;
};

enum class CloudZoneDeletionReason { deleted, purged, encryptedDataReset };

struct CloudZoneDeletion {
    CloudZoneID zone;
    CloudZoneDeletionReason reason = CloudZoneDeletionReason::deleted;
    friend bool operator==(const CloudZoneDeletion&, const CloudZoneDeletion&) = default;
};

struct CloudDatabaseChanges {
    QList<CloudZoneID> changedZones;
    QList<CloudZoneDeletion> deletions;
    QByteArray token;
    bool moreComing = false;
};

struct CloudZoneChanges {
    QList<CloudRecord> records;
    QList<CloudRecordID> deletedIDs;
    QByteArray token;
    bool moreComing = false;
    // This computer's own saves the database lost with no version of their
    // record left (a shared folder set back past a new record, its file with
    // it): each record's ID and the change tag of the save lost, no fields.
    // Only the sync engine still holds them; it sends them again on the
    // lost save's tag, which the database takes as a new version of the
    // record (made on that save). Told at every fetch until a newer change of
    // the record is in.
    QList<CloudRecord> lostOwnSaves;
    // What the page cost to fetch (its answer, and every file downloaded
    // with it, used or not), when the backend counts it; -1: not counted.
    qint64 receivedBytes = -1;
};

// One zone of a fetch of several: the zone and the token its last fetch
// ended on.
struct CloudZoneFetch {
    CloudZoneID zone;
    QByteArray token;
};

// One zone's answer in a fetch of several: its first page, as a fetch of
// that zone alone would give it, or the error that refused it.
struct CloudZoneFetchAnswer {
    CloudZoneID zone;
    std::optional<CloudZoneChanges> changes;
    std::optional<CloudError> error;
};

// The outcome for one record of `modifyRecords`: the saved record (with the
// server's system fields) or the error that refused it.
struct CloudRecordSaveResult {
    CloudRecordID id;
    std::optional<CloudRecord> saved;
    std::optional<CloudError> error;
};

struct CloudRecordDeleteResult {
    CloudRecordID id;
    std::optional<CloudError> error;
};

struct CloudModifyResult {
    QList<CloudRecordSaveResult> saves;
    QList<CloudRecordDeleteResult> deletes;
};

// The user's private cloud database. Every operation is a task; a failure
// of the whole operation throws `CloudError`, while `modifyRecords` answers
// for each record on its own.
class CloudDatabase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Task<CloudAccount> accountStatus() = 0;
    // The account as sync is turned on: a backend that keeps its data in a
    // folder makes the folder's account then, and only then.
    virtual Task<CloudAccount> accountForTurningOn() { return accountStatus(); }
    // What the database is waiting for just now (another computer holding
    // a shared folder's lock, say), or none; `waitingChanged` tells.
    virtual std::optional<QString> waitingText() const { return std::nullopt; }
    // True while the database knows of changes it could not fetch yet (the
    // files of changes a shared folder's log names, not arrived): what was
    // fetched may name records still to come. Told at once, unlike the text.
    virtual bool awaitsChanges() const { return false; }
    // A reason the database cannot be used at all in this setup (no folder
    // chosen, for example), or none.
    virtual Task<std::optional<QString>> configurationProblem() = 0;
    virtual Task<void> modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes) = 0;
    // Zones changed or deleted since `token` (empty: from the beginning).
    virtual Task<CloudDatabaseChanges> fetchDatabaseChanges(QByteArray token) = 0;
    // Records changed or deleted in `zone` since `token`, at most about
    // `limit` of them; `moreComing` asks for another call with the new token.
    virtual Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit) = 0;
    // The first page of each of several zones, in the order asked, at most
    // about `limit` records in all: the zones past it are left out of the
    // answer and asked for again, but the first is always answered. A
    // zone's page that says "more coming" goes on with `fetchZoneChanges`.
    // A failure of the whole call throws, as the first zone's fetch would.
    // A database that keeps its data in a folder answers many zones under
    // one look at the folder; one that cannot answers the first alone.
    virtual Task<QList<CloudZoneFetchAnswer>> fetchZonesChanges(QList<CloudZoneFetch> zones, int limit);
    // Of the zones a fetch round knows, each with the token its last fetch
    // ended on, those whose fetch may bring something now: a round fetches
    // only these (and the zones the database changes name), so that a
    // round over thousands of zones costs what changed. A database that
    // cannot tell names them all.
    virtual Task<std::set<CloudZoneID>> zonesWithNews(std::map<CloudZoneID, QByteArray> tokens)
    {
        std::set<CloudZoneID> all;
        for (const auto& [zone, token] : tokens)
            all.insert(zone);
        co_return all;
    }
    // The zones the program keeps its data in: a database that looks at its
    // files for changes may look at these alone, besides the zone list.
    // None: every zone (the default).
    virtual void setZonesOfInterest(std::optional<std::set<CloudZoneID>> zones) { Q_UNUSED(zones); }
    // Saves (only where the record's change tag is still the server's) and
    // deletions, one result per record in the order given.
    virtual Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) = 0;
    // The records, fetched from this database, have been applied or refused:
    // files this database downloaded for them may go. Files it does not own
    // are never touched.
    virtual void releaseDownloads(const QList<CloudRecord>& records) { Q_UNUSED(records); }
    // Whether the changes are kept in a shared folder rather than on a
    // server: what sync tells of a fetch that failed names that place.
    virtual bool keptInFolder() const { return false; }
    // Whether `modifyRecords` may run while a fetch waits for its answer: a
    // network service takes each on a request of its own, so a send need
    // not wait for a page that trickles in.
    virtual bool sendsWhileFetching() const { return false; }

Q_SIGNALS:
    // Something changed on the server since the last fetch.
    void changesAvailable();
    void accountChanged();
    void waitingChanged();
};

// The cloud environment sync uses: the setting "cloudSync.environment" when
// it is exactly "Development" or "Production", else "Production".
QString cloudKitEnvironment();
class UserDefaults;
QString cloudKitEnvironment(const UserDefaults& defaults);

} // namespace qvl
