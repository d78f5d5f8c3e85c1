#pragma once

// Per synced dataset, this computer's memory of what the cloud holds and of
// what it still owes the cloud. All maps are keyed by item key (the part of
// the record name after the dataset's name and "_").

#include "sync/state/shared_map.h"
#include "sync/wire/incoming_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

// 1970-01-01 00:00:00 UTC: the date used where there is none (a dataset not
// touched here, an outgoing record with no pending date).
const QDateTime& syncEpoch();

// What the cloud holds for one key: the version last received and applied,
// or the version whose save the cloud last confirmed.
struct SyncLedgerEntry {
    QByteArray compressedPayload; // as the cloud holds it, LZFSE
    QByteArray payloadHash;       // SHA-256 of the uncompressed payload
    // The record's server fields in the cloud backend's archive form; the
    // next save rebuilds its record from them. Never read here.
    std::optional<QByteArray> systemFields;
    QDateTime modifiedAt = syncEpoch();
    std::optional<QDateTime> serverModifiedAt;

    // None when the record's compressed payload does not decompress; the
    // hash is taken over what it decompresses to.
    static std::optional<SyncLedgerEntry> fromIncoming(const IncomingRecord& record);

    bool operator==(const SyncLedgerEntry&) const = default;
};

// A change from the cloud kept aside: a record of a newer format, one whose
// payload could not be read, or one the adapter could not apply yet.
struct ParkedRecord {
    std::optional<QByteArray> compressedPayload;
    std::optional<QByteArray> systemFields;
    QDateTime modifiedAt = syncEpoch();
    std::optional<QDateTime> serverModifiedAt;
    qint64 format = 1;
    // True for a parked removal; absent otherwise.
    std::optional<bool> deleted;
    // The record this one waits for before it can be placed as its sender
    // placed it (a swim's meet, as a record name): it is tried again when
    // that record arrives, and is no record from a newer version.
    std::optional<QString> awaiting;
    // Why a record of a format this version reads could not be read here
    // (a payload of another shape, say): set aside, it holds back no edit
    // made here, which is saved over it. Absent for a newer format's record,
    // one that waits, and one the adapter could not apply yet.
    std::optional<QString> unreadable;

    bool operator==(const ParkedRecord&) const = default;
};

// One of this computer's confirmed saves of a key: its change tag and the
// compressed payload it sent.
struct SyncOwnSave {
    QString tag;
    QByteArray compressedPayload;

    bool operator==(const SyncOwnSave&) const = default;
};

// How many of a key's own saves `SyncLedger::ownSaves` keeps: past them, a
// sibling made on an older one meets the version the saves started from.
inline constexpr std::size_t maxOwnSavesKept = 8;

// How long and how many of this computer's confirmed deletions a dataset's
// ledger remembers (`SyncLedger::deleted`): past them, a version sent again
// by a computer that had not seen the deletion brings the item back.
inline constexpr qint64 deletionsRememberedDays = 30;
inline constexpr std::size_t maxDeletionsRemembered = 2000;

// The maps that grow with the dataset (an entry, an upload date and the
// saves of every item synced) are shared between copies of a ledger until
// one of them changes: the sync engine hands its ledger to a diff or a batch
// on a worker without copying tens of thousands of entries. The others hold
// only what is on its way, a few keys, and stay plain maps.
struct SyncLedger {
    SharedMap<QString, SyncLedgerEntry> entries;
    std::map<QString, QDateTime> pendingSince;
    std::map<QString, QByteArray> pendingCopies;
    std::map<QString, QDateTime> deleting;
    std::map<QString, ParkedRecord> parked;
    SharedMap<QString, QDateTime> uploadedAt;
    // The version (compressed payload, as `entries` held it) that this
    // computer's confirmed saves of a key were made on since it last took a
    // version from elsewhere. A backend that cannot refuse a save made on
    // an old version may accept another computer's save of the same one
    // too; this is then the version both started from.
    SharedMap<QString, QByteArray> savedOn;
    // The confirmed own saves of a key since then that later own saves
    // replaced (the latest is the entry), oldest first, at most
    // `maxOwnSavesKept`: a sibling made on one of them started from that
    // one, not from `savedOn`.
    SharedMap<QString, std::vector<SyncOwnSave>> ownSaves;
    // Keys whose deletion by this computer the cloud confirmed, with the
    // date the deletion was made (as `deleting` held it). Another computer
    // that had not seen it yet may send the item again; a version older
    // than the deletion is no edit made after it, and the deletion goes
    // again rather than the item coming back.
    std::map<QString, QDateTime> deleted;

    // Remembers a confirmed deletion made at `when` (none made at or before
    // the epoch: every version is as new), forgetting those older than
    // `deletionsRememberedDays` before `now` and then the oldest past
    // `maxDeletionsRemembered`.
    void rememberDeletion(const QString& key, const QDateTime& when, const QDateTime& now);

    // A binary property list of the six maps (empty ones too) and of
    // `savedOn`, `ownSaves` and `deleted` when they hold anything. None when it
    // cannot be encoded (a key holding a NUL character).
    //
    // Property-list dates hold whole seconds from 2001 in 32 bits here, so
    // dates before 1932-12-13 20:45:52 or after 2069-01-19 03:14:07 UTC are
    // written as the nearest of those two; a record's "distant past" thus
    // still sorts before every real edit. Dates keep their milliseconds.
    std::optional<QByteArray> toPropertyList() const;
    // A missing map reads as empty and unknown keys are ignored; a key that
    // is present but cannot be read makes the whole ledger unreadable (none).
    // Of more remembered deletions than are ever kept, the newest are read.
    static std::optional<SyncLedger> fromPropertyList(QByteArrayView bytes);
    // The same, letting go of the file's bytes once they are read into a
    // tree: a ledger keeping payloads aside is then held twice while it is
    // read, not three times.
    static std::optional<SyncLedger> fromPropertyList(QByteArray&& bytes);

    // A record of the key is parked that holds back what this computer
    // would send of it: one of a newer format, one that waits, or one not
    // applied yet. One set aside as unreadable holds back nothing.
    bool holdsBack(const QString& key) const
    {
        const auto it = parked.find(key);
        return it != parked.end() && !it->second.unreadable;
    }

    bool operator==(const SyncLedger&) const = default;
};

} // namespace qvl
