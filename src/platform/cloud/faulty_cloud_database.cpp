/*
 * Wraps another cloud database and injects failures on request, while the real work stays with the
 * wrapped one. A typical call passes through enter(), which counts it, waits and may throw before
 * anything happens, then through the inner database, then through leave(), which may throw once
 * the work is done. Failures are scripted beforehand in queues, by operation or by record, and are
 * used up as calls meet them. Signals of the inner database are passed on as the wrapper's own.
 */
#include "platform/cloud/faulty_cloud_database.h"

namespace qvl {

FaultyCloudDatabase::FaultyCloudDatabase(CloudDatabase& inner, TaskScheduler& scheduler, QObject* parent)
    : CloudDatabase(parent), m_inner(&inner), m_scheduler(scheduler)
{
    connect(&inner, &CloudDatabase::changesAvailable, this, &CloudDatabase::changesAvailable);
    connect(&inner, &CloudDatabase::waitingChanged, this, &CloudDatabase::waitingChanged);
    connect(&inner, &CloudDatabase::accountChanged, this, &CloudDatabase::accountChanged);
}

// Errors queue up behind those already scripted for the operation: with times 2, the next two
// calls that reach the queue fail and the third goes through. Zero or less adds nothing.
void FaultyCloudDatabase::failNext(Operation operation, const CloudError& error, int times)
{
    for (int i = 0; i < times; ++i)
        m_failures[operation].push_back(error);
}

void FaultyCloudDatabase::failRecord(const CloudRecordID& id, const CloudError& error, int times)
{
    for (int i = 0; i < times; ++i)
        m_recordFailures[id].push_back(error);
}

void FaultyCloudDatabase::loseNextAnswer(Operation operation)
{
    ++m_lose[operation];
}

// An empty value hands account questions back to the inner database. The signal goes out even if
// the account is the same as before.
void FaultyCloudDatabase::setAccount(std::optional<CloudAccount> account)
{
    m_account = std::move(account);
    Q_EMIT accountChanged();
}

int FaultyCloudDatabase::calls(Operation operation) const
{
    const auto it = m_calls.find(operation);
    return it == m_calls.end() ? 0 : it->second;
}

// Goes to the inner database directly, so it is neither counted nor met by scripted failures. The
// reason is kept here until the next fetch of database changes reports it.
Task<void> FaultyCloudDatabase::deleteZone(CloudZoneID zone, CloudZoneDeletionReason reason)
{
    const QList<CloudZoneID> none;
    const QList<CloudZoneID> deletes{zone};
    co_await m_inner->modifyZones(none, deletes);
    m_pendingDeletions.push_back({zone, reason});
}

Task<void> FaultyCloudDatabase::enter(Operation operation)
{
    // Counted before anything can throw, so calls() includes the failed attempts.
    ++m_calls[operation];
    if (m_delay.count() > 0)
        co_await sleep(m_delay);
    // Checked after the pause, since the inner database may go away while the call sleeps.
    if (!m_inner)
        throw CloudError(CloudErrorCode::internalError, QStringLiteral("The database is gone."));
    // Comes before the queue, so scripted errors are not used up while the network is down.
    if (m_networkDown)
        throw CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("The network is down."));
    auto& failures = m_failures[operation];
    if (!failures.empty()) {
        CloudError error = failures.front();
        failures.pop_front();
        throw error;
    }
}

// Runs after the inner call has returned: a change has then taken effect although the caller sees
// an error, which is what a retry must cope with.
void FaultyCloudDatabase::leave(Operation operation)
{
    if (auto& lose = m_lose[operation]; lose > 0) {
        --lose;
        throw CloudError(CloudErrorCode::serverResponseLost, QStringLiteral("The server's answer was lost."));
    }
}

std::optional<CloudError> FaultyCloudDatabase::takeRecordError(const CloudRecordID& id)
{
    auto it = m_recordFailures.find(id);
    // A used-up queue stays in the map, so an empty one counts as no error.
    if (it == m_recordFailures.end() || it->second.empty())
        return std::nullopt;
    CloudError error = it->second.front();
    it->second.pop_front();
    return error;
}

Task<CloudAccount> FaultyCloudDatabase::accountStatus()
{
    co_await enter(Operation::accountStatus);
    // A set account still meets the delay and failures of enter(), but returns before leave(), so
    // a scripted lost answer stays for a later call.
    if (m_account)
        co_return *m_account;
    auto account = co_await m_inner->accountStatus();
    leave(Operation::accountStatus);
    co_return account;
}

Task<CloudAccount> FaultyCloudDatabase::accountForTurningOn()
{
    // Shares its count, failures and lost answers with accountStatus().
    co_await enter(Operation::accountStatus);
    if (m_account)
        co_return *m_account;
    auto account = co_await m_inner->accountForTurningOn();
    leave(Operation::accountStatus);
    co_return account;
}

Task<std::optional<QString>> FaultyCloudDatabase::configurationProblem()
{
    co_return co_await m_inner->configurationProblem();
}

Task<void> FaultyCloudDatabase::modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes)
{
    co_await enter(Operation::modifyZones);
    co_await m_inner->modifyZones(saves, deletes);
    leave(Operation::modifyZones);
}

Task<CloudDatabaseChanges> FaultyCloudDatabase::fetchDatabaseChanges(QByteArray token)
{
    co_await enter(Operation::fetchDatabaseChanges);
    auto changes = co_await m_inner->fetchDatabaseChanges(token);
    // Must come before the pending deletions are taken: if the answer is lost here, they remain
    // for the next fetch.
    leave(Operation::fetchDatabaseChanges);
    for (const auto& injected : std::exchange(m_pendingDeletions, {})) {
        // Replaces the inner database's own entry for the zone, so that it is reported once, with
        // the scripted reason.
        changes.deletions.removeIf([&injected](const CloudZoneDeletion& d) { return d.zone == injected.zone; });
        changes.deletions.push_back(injected);
    }
    co_return changes;
}

Task<CloudZoneChanges> FaultyCloudDatabase::fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit)
{
    co_await enter(Operation::fetchZoneChanges);
    auto changes = co_await m_inner->fetchZoneChanges(zone, token, limit);
    leave(Operation::fetchZoneChanges);
    co_return changes;
}

Task<CloudModifyResult> FaultyCloudDatabase::modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes)
{
    co_await enter(Operation::modifyRecords);
    // Records with a scripted error stay here; the rest go through, and the
    // answer keeps the order of the call.
    QList<CloudRecord> passSaves;
    QList<CloudRecordID> passDeletes;
    QList<std::optional<CloudError>> saveErrors;
    QList<std::optional<CloudError>> deleteErrors;
    for (const auto& record : saves) {
        // Takes one error per occurrence, and it stays used up even if the call as a whole fails
        // later.
        saveErrors << takeRecordError(record.recordID());
        if (!saveErrors.back())
            passSaves << record;
    }
    for (const auto& id : deletes) {
        deleteErrors << takeRecordError(id);
        if (!deleteErrors.back())
            passDeletes << id;
    }
    CloudModifyResult inner;
    if (!passSaves.isEmpty() || !passDeletes.isEmpty())
        inner = co_await m_inner->modifyRecords(passSaves, passDeletes);
    leave(Operation::modifyRecords);
    CloudModifyResult result;
    // Walks the inner answer, which lacks the held-back records. For saves A, B, C with B scripted
    // to fail, the inner answer holds A and C: A takes index 0, B its own error without moving
    // next, and C index 1.
    qsizetype next = 0;
    for (qsizetype i = 0; i < saves.size(); ++i) {
        if (saveErrors[i])
            result.saves.push_back({saves[i].recordID(), std::nullopt, saveErrors[i]});
        else
            result.saves.push_back(inner.saves.value(next++));
    }
    next = 0;
    for (qsizetype i = 0; i < deletes.size(); ++i) {
        if (deleteErrors[i])
            result.deletes.push_back({deletes[i], deleteErrors[i]});
        else
            result.deletes.push_back(inner.deletes.value(next++));
    }
    co_return result;
}

void FaultyCloudDatabase::releaseDownloads(const QList<CloudRecord>& records)
{
    if (m_inner)
        m_inner->releaseDownloads(records);
}

} // namespace qvl
