#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/task_scheduler.h"

#include <QPointer>

#include <chrono>
#include <deque>
#include <map>

namespace qvl {

// Wraps a cloud database and injects what a real network and server do to
// a client: scripted errors per call and per record, a network that is down,
// slow answers, answers lost after the work was done, account changes and
// zone deletions. For tests and for trying the sync engine by hand.
class FaultyCloudDatabase : public CloudDatabase {
    Q_OBJECT
public:
    enum class Operation { accountStatus, modifyZones, fetchDatabaseChanges, fetchZoneChanges, modifyRecords };

    FaultyCloudDatabase(CloudDatabase& inner, TaskScheduler& scheduler, QObject* parent = nullptr);

    // The next `times` calls of `operation` fail with `error` before reaching
    // the inner database.
    void failNext(Operation operation, const CloudError& error, int times = 1);
    // The next `times` saves or deletions of `id` fail with `error`; the
    // other records of the call go through.
    void failRecord(const CloudRecordID& id, const CloudError& error, int times = 1);
    // The next call of `operation` is done by the inner database, but its
    // answer never arrives (34).
    void loseNextAnswer(Operation operation);
    // While down, every call fails with 3 (network unavailable).
    void setNetworkDown(bool down) { m_networkDown = down; }
    // Every call first waits this long on the scheduler.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    // Answers this account from now on (none: the inner database's) and
    // announces the change.
    void setAccount(std::optional<CloudAccount> account);
    // Deletes the zone in the inner database and reports it with `reason` in
    // the next database changes.
    Task<void> deleteZone(CloudZoneID zone, CloudZoneDeletionReason reason);

    int calls(Operation operation) const;

    Task<CloudAccount> accountStatus() override;
    Task<CloudAccount> accountForTurningOn() override;
    std::optional<QString> waitingText() const override { return m_inner->waitingText(); }
    bool sendsWhileFetching() const override { return m_inner->sendsWhileFetching(); }
    bool keptInFolder() const override { return m_inner->keptInFolder(); }
    bool awaitsChanges() const override { return m_inner->awaitsChanges(); }
    Task<std::optional<QString>> configurationProblem() override;
    Task<void> modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes) override;
    Task<CloudDatabaseChanges> fetchDatabaseChanges(QByteArray token) override;
    Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit) override;
    // Asked of the wrapped database as it is: a fault of a fetch comes with
    // the fetch.
    Task<std::set<CloudZoneID>> zonesWithNews(std::map<CloudZoneID, QByteArray> tokens) override
    {
        return m_inner->zonesWithNews(std::move(tokens));
    }
    Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) override;
    void releaseDownloads(const QList<CloudRecord>& records) override;

private:
    // Waits, then throws what is scripted for the call.
    Task<void> enter(Operation operation);
    void leave(Operation operation);
    std::optional<CloudError> takeRecordError(const CloudRecordID& id);

    QPointer<CloudDatabase> m_inner;
    TaskScheduler& m_scheduler;
    std::map<Operation, std::deque<CloudError>> m_failures;
    std::map<Operation, int> m_lose;
    std::map<Operation, int> m_calls;
    std::map<CloudRecordID, std::deque<CloudError>> m_recordFailures;
    std::optional<CloudAccount> m_account;
    QList<CloudZoneDeletion> m_pendingDeletions;
    bool m_networkDown = false;
    std::chrono::milliseconds m_delay{0};
};

} // namespace qvl
