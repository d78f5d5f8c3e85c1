#pragma once

// The values the sync engine publishes and passes between its steps: the
// status with its pause reasons, the sources of problems, held deletions,
// what was handed to the cloud, batches that arrived and are not applied
// yet, and the one error of the safety backup.

#include "platform/error.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/state/conflict_copy_store.h"
#include "sync/state/held_deletion_reason.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

// The zone all records live in.
inline constexpr char syncZoneName[] = "CoachData";

// Why sync is on but does not run for the open database.
enum class SyncPauseReason {
    notSaved,            // the open database was never saved to a file
    otherDatabase,       // another database than the bound one is open
    copyOfSyncedDatabase // a file carrying the bound database's ID, not the bound file
};

// Where a problem text comes from; one text per source is kept.
enum class SyncProblemSource { account, fetch, send, other };

// What sync is doing, for the pane, the toolbar and the home line. Only the
// member of the kind's payload is meaningful; two values are equal when the
// kind and that payload are, and the text: on a working status it is what
// the status line shows instead of the kind's own words (what the backend
// waits for, a change held back, records awaited or set aside), so a new
// text is a new status to publish.
struct SyncStatus {
    enum class Kind {
        sending,   // `count`: pending record changes
        pending,   // `count`: pending record changes, at least 1
        paused,    // `pauseReason`
        notSetUp,  // `text`: why this copy cannot use the cloud
        problem,   // `text`: the most important problem
        off,
        turningOn,
        starting,
        receiving,
        upToDate,
        offline,
        noAccount,
        signInToResume, // the sign-in expired; everything is kept until a new one
    };

    Kind kind = Kind::off;
    qint64 count = 0;
    SyncPauseReason pauseReason = SyncPauseReason::notSaved;
    QString text;

    static SyncStatus of(Kind kind) { return SyncStatus{kind, 0, SyncPauseReason::notSaved, {}}; }
    static SyncStatus withCount(Kind kind, qint64 count) { return SyncStatus{kind, count, SyncPauseReason::notSaved, {}}; }
    static SyncStatus paused(SyncPauseReason reason) { return SyncStatus{Kind::paused, 0, reason, {}}; }
    static SyncStatus withText(Kind kind, QString text) { return SyncStatus{kind, 0, SyncPauseReason::notSaved, std::move(text)}; }

    friend bool operator==(const SyncStatus& a, const SyncStatus& b)
    {
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Kind::sending:
        case Kind::pending:
            return a.count == b.count && a.text == b.text;
        case Kind::paused:
            return a.pauseReason == b.pauseReason;
        default:
            return a.text == b.text;
        }
    }
};

// Deletions of one dataset held for the user's decision.
struct HeldDeletion {
    QUuid id;
    SyncDataset dataset = SyncDataset::teams;
    std::set<QString> keys;
    // Readable names of the held items, in code-point order.
    QStringList titles;
    HeldDeletionReason reason = HeldDeletionReason::many;
    // Meets removed here whose swims are among the held ones (a hold of
    // swims only): their removal waits for the same answer, and putting the
    // swims back puts the meets back first. Readable names in code-point
    // order.
    std::set<QString> meetKeys;
    QStringList meetTitles;

    bool operator==(const HeldDeletion&) const = default;
};

// What was packed into a record handed to the cloud and not yet confirmed.
struct SentPayload {
    QByteArray payload; // uncompressed
    QDateTime modifiedAt;
    // The outgoing asset file when the payload travelled as one.
    std::optional<QString> assetPath;

    bool operator==(const SentPayload&) const = default;
};

// Records of one dataset that arrived and wait to be applied.
struct ArrivingBatch {
    std::vector<IncomingRecord> records;
    std::vector<QString> deletions;
    std::map<QString, ParkedRecord> parked;

    // The newest word about a key wins, whatever its kind: every key the new
    // records, deletions or parked records name leaves the batch first, then
    // the new ones are added in their order. Answers by how many payload
    // bytes (`payloadBytes`, of records and parked records alike) the batch
    // grew; negative when it shrank.
    qint64 merge(const std::vector<IncomingRecord>& newRecords, const std::vector<QString>& newDeletions,
                 const std::map<QString, ParkedRecord>& newParked);

    // What a record holds of its payload: the JSON text, its packed form
    // and its read tree, which takes many times the text.
    static qint64 payloadBytes(const IncomingRecord& record)
    {
        return qint64(record.payload.size()) + qint64(record.compressedPayload.size()) + record.parsedBytes;
    }
    // What a parked record holds: its packed payload, kept as it came.
    static qint64 payloadBytes(const ParkedRecord& record)
    {
        return record.compressedPayload ? qint64(record.compressedPayload->size()) : 0;
    }

    bool operator==(const ArrivingBatch&) const = default;
};

// The safety backup made before this computer first joins could not be
// written.
class SafetyBackupError : public Error {
public:
    SafetyBackupError();
    // "The backup file couldn't be written to the backups folder (see
    // Database ▸ Backups)."
    static QString descriptionText();
};

// The published values' containers, as the engine's face and the views
// that read it name them.
using SyncDatasetCounts = std::map<SyncDataset, qint64>;
using SyncDatasetDates = std::map<SyncDataset, QDateTime>;
using SyncDatasetList = QList<SyncDataset>;
using SyncNoticeList = QList<SyncNotice>;
using ConflictCopyList = QList<ConflictCopy>;
using OptionalSyncNotice = std::optional<SyncNotice>;
using OptionalHeldDeletion = std::optional<HeldDeletion>;
using OptionalDate = std::optional<QDateTime>;
using OptionalText = std::optional<QString>;

} // namespace qvl
