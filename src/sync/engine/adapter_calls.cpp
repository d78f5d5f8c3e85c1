#include "sync/engine/adapter_calls.h"

#include "model/json_coding.h"
#include "sync/state/sync_diagnostics.h"

namespace qvl {

namespace adapter_calls {
namespace {

// Names the step and the dataset only: an adapter's error may quote payload
// content, which holds athletes' names.
void report(const char* what, SyncDataset dataset)
{
    cloudSyncDiagnostic(QStringLiteral("the %1 of %2 failed in its adapter").arg(QString::fromLatin1(what), rawValue(dataset)));
}

} // namespace
} // namespace adapter_calls

Task<std::optional<LocalDiff>> localDiffOrNone(std::shared_ptr<CloudSyncAdapter> adapter, SharedLedgerEntries entries)
{
    const SyncDataset dataset = adapter->dataset();
    try {
        co_return co_await adapter->localDiff(std::move(entries));
    } catch (...) {
        adapter_calls::report("diff", dataset);
    }
    co_return std::nullopt;
}

Task<ApplyOutcome> applyOrUnapplied(std::shared_ptr<CloudSyncAdapter> adapter, std::vector<IncomingRecord> records,
                                    std::vector<QString> deletions, SyncLedger ledger, SyncApplyOptions options,
                                    std::shared_ptr<bool> threw)
{
    const SyncDataset dataset = adapter->dataset();
    // Only the keys are kept for a failure: a copy of the ledger (tens of
    // thousands of entries) would be made on the interface thread for every
    // batch, and the engine keeps its own ledger anyway.
    ApplyOutcome failed;
    for (const IncomingRecord& record : records)
        failed.unapplied.insert(record.key);
    failed.unapplied.insert(deletions.begin(), deletions.end());
    try {
        co_return co_await adapter->apply(std::move(records), std::move(deletions), std::move(ledger),
                                          std::move(options));
    } catch (...) {
        adapter_calls::report("apply", dataset);
    }
    if (threw)
        *threw = true;
    co_return failed;
}

qint64 reapplyOrZero(CloudSyncAdapter& adapter, const std::set<QString>& keys, const SyncLedger& ledger, bool overwrite)
{
    try {
        return adapter.reapplyLedger(keys, ledger, overwrite);
    } catch (...) {
        adapter_calls::report("reapply", adapter.dataset());
    }
    return 0;
}

} // namespace qvl
