#pragma once

// The rules of what goes out, each on its own: what a refused save or
// deletion means, what a confirmed save or deletion changes in its
// dataset's ledger, and how one dataset's diff sorts its deletions, decides
// whether they wait for the coach and drops what no longer goes. The
// outgoing side's steps (outgoing_diff.cpp, outgoing_results.cpp) run them.

#include "platform/cloud/cloud_error.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_meta.h"
#include "sync/state/sync_results.h"
#include "sync/wire/sync_dataset.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <set>

namespace qvl::outgoing_rules {

// ----- a send's results -------------------------------------------------------------

// What a refusal of a save asks of this computer.
enum class SaveRefusal {
    offline,        // the network is down or failed
    leftToEngine,   // the record-zone engine tries again by itself
    serverCopyGone, // the server no longer has the record: sent again as new
    conflict,       // the server holds a newer version
    tryAgain,       // its batch failed: sent again
    zoneGone,       // the zone is gone: sent again once it is made
    serverSetup,    // the server is not set up for this app's records
    reported,       // anything else: reported as a send failure
};
SaveRefusal saveRefusalOf(const CloudError& error);

// What a refusal of a deletion asks of this computer.
enum class DeleteRefusal {
    offline,
    leftToEngine,
    alreadyGone, // the record or its zone is gone: the deletion is done
    tryAgain,
    reported,
};
DeleteRefusal deleteRefusalOf(const CloudError& error);

// The server is busy or takes too many requests: a wait it names is about
// the server, not about the change.
bool isServerWait(const CloudError& error);
// A refusal the backend asks to try again only after a long while is a
// change held back, told by name; shorter ones (a save waiting for a file
// still on its way) are told as waiting by the backend itself.
bool isHeldBack(const CloudError& error);

// A save of `key` the server confirmed, with `entry` as it now holds it,
// into the ledger: the version it replaces kept as what the own saves
// started from (the first time) or as an own save (later, within the
// bound), a version set aside as unreadable dropped, the key neither being
// deleted nor deleted, its upload time `now`; no longer pending unless
// `newerWaits`.
void confirmSave(SyncLedger& ledger, const QString& key, SyncLedgerEntry entry, const QDateTime& now,
                 bool newerWaits);

// A deletion of `key` by this computer that the cloud confirmed (or found
// done already): every trace of the key forgotten but the deletion itself,
// and a parked record of it only when it was set aside as unreadable.
void confirmDeletion(SyncLedger& ledger, const QString& key, const QDateTime& now);
// The same, keeping a parked record whatever it is.
void forgetDeletedKey(SyncLedger& ledger, const QString& key, const QDateTime& now);

// ----- one dataset's diff -----------------------------------------------------------

// The deletions a diff finds: the keys the ledger knows that the database
// no longer has, split into those found now (none while `noneNew`: the
// join never deletes, nor does a diff of the one attendance-codes record)
// and those already being deleted.
struct DeletionsFound {
    std::set<QString> known;
    std::set<QString> fresh;
    std::set<QString> queued;
};
DeletionsFound deletionsFound(const SyncLedger& ledger, const LocalDiff& diff, bool noneNew);

// Why `count` new deletions of the dataset wait for the coach, if they do:
// the reason the dataset was marked with, else a dataset whose data did
// not read, else too many at once: more than one with nothing left in the
// database, three or more leaving fewer than twice their number of
// `remaining` entries, or more than 24.
std::optional<HeldDeletionReason> deletionHoldReason(const SyncMeta& meta, SyncDataset dataset, qint64 count,
                                                     qint64 localCount, qint64 remaining);

// The ledger's entries not being deleted.
qint64 entriesStaying(const SyncLedger& ledger);

// Pending saves of items back to what the cloud holds (not changed, not
// unencodable, not deleted) are dropped, and cancelled in the engine; those
// of `resending` stay: the cloud lost the version the ledger holds, and the
// save is its copy going up again, unchanged here.
void cancelStalePendingSaves(SyncLedger& ledger, const LocalDiff& diff, SyncDataset dataset,
                             QList<PendingRecordZoneChange>& cancellations,
                             const std::set<QString>& resending = {});
// Deletions under way of items that are back, or that the cloud no longer
// has, are dropped, and cancelled in the engine.
void cancelStaleDeletions(SyncLedger& ledger, const std::set<QString>& known, SyncDataset dataset,
                          QList<PendingRecordZoneChange>& cancellations);

} // namespace qvl::outgoing_rules
