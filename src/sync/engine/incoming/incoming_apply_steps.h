#pragma once

// The rules one dataset's arriving batch is settled by, each on its own:
// what is plainly no change settled in the ledger, an own save that an
// accepted sibling replaced given its common version, what the apply's
// outcome keeps and names once the batch is in, and how the record-zone
// engine's pending changes are corrected. IncomingChanges::applyArrivingHere runs
// them in order around its waits.

#include "platform/cloud/zone_sync_engine.h"
#include "sync/engine/engine_links.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_results.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl::incoming_apply {

// How much of their payloads the records parked for one dataset keep. Past
// either bound a record is kept without its payload (its server fields,
// format and reason stay): a peer sending thousands of records this version
// cannot take holds no gigabytes here, and the cloud's copy of each stays
// as it is. Records that wait for another one are placed at the end of the
// fetch and are not counted.
inline constexpr qint64 parkedPayloadBytesPerDataset = 64LL * 1024 * 1024;
inline constexpr qsizetype parkedPayloadsPerDataset = 2000;

// An arriving record kept as it came, to be placed again later: its
// payload and server fields untouched, so that placing it then is placing
// what arrived.
ParkedRecord parkedFrom(const IncomingRecord& record);

// This computer's own confirmed save that an arriving version replaced: the
// save, the version it was made on (when the ledger still holds it), and
// the arriving version.
struct LostSave {
    QByteArray own;
    std::optional<QByteArray> base;
    QByteArray winner;
};

// The parked records of the batch kept in the ledger (within the parked
// payloads' bounds), the parked records of every arriving key and removal
// dropped, and each arriving record with the payload the ledger already
// holds settled there (only the server's word about it taken, when newer or
// the ledger has none). The records left to apply are returned, in order.
std::vector<IncomingRecord> settleWhatIsNoChange(SyncLedger& ledger, std::vector<IncomingRecord> records,
                                                 const std::vector<QString>& deletions,
                                                 const std::map<QString, ParkedRecord>& parked);

// The arriving versions whose writer names this computer's latest confirmed
// save of the item as the version it replaced: that computer settled a
// conflict with it in its own favour. Only while the ledger's version of
// the item is still that save of this computer's.
std::map<QString, LostSave> ownSavesReplaced(const std::vector<IncomingRecord>& records, const SyncLedger& ledger);

// This computer's own saves that arriving versions were made without
// although both were accepted. Where the version both were made on is
// known, the ledger's entry is set back to it (and the item counts as
// pending since its edit), so that the apply reads this computer's version
// as its edit of it; the rest are returned, key -> the payload this
// computer sent, to be kept after the apply.
std::map<QString, QByteArray> startOverlookedFromCommonVersion(SyncLedger& ledger,
                                                               const std::vector<IncomingRecord>& records);

// Items deleted here whose deletion the cloud confirmed, among the records.
std::set<QString> confirmedDeletedAmong(const std::vector<IncomingRecord>& records, const SyncLedger& ledger);

// What the apply kept is settled with what was known before it:
// - the overlooked own saves left over are kept as the versions the
//   arriving ones replaced, unless the apply kept a version of its own or
//   this computer's goes up again;
// - a lost save stays a replaced edit only while it was neither kept,
//   resent nor left unapplied, and then is no copy kept just in case;
// - a meet or team kept whole needs no copy of its own, and one that stays
//   here (resent or unapplied) is not kept.
void settleWhatTheApplyKept(ApplyOutcome& outcome, const std::map<QString, QByteArray>& overlookedOwn,
                            std::map<QString, LostSave>& lostHere, std::vector<MeetAboutToGo>& meetsLeaving,
                            std::vector<TeamAboutToGo>& teamsLeaving);

// The record-zone engine's pending changes the outcome corrects: each
// pending change it cancels, a save instead of a deletion for each resend,
// and a deletion again for each confirmed deletion the apply marked as
// being deleted again (unless unapplied or resent).
struct PendingCorrections {
    QList<PendingRecordZoneChange> removals;
    QList<PendingRecordZoneChange> additions;
};
PendingCorrections pendingCorrections(SyncDataset dataset, const ApplyOutcome& outcome,
                                      const std::set<QString>& confirmedDeleted, const SyncLedger& after);

// The change tag of an arriving version, from its system fields.
std::optional<QString> changeTagOf(const IncomingRecord& record);

} // namespace qvl::incoming_apply
