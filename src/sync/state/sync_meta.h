#pragma once

// The sync engine's own facts about one bound database ("meta.json").

#include "sync/state/held_deletion_reason.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace qvl {

struct SyncMeta {
    bool firstMergeDone = false;
    bool zoneReady = false;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> userRecordName;
    std::optional<QString> preSyncBackupName;
    std::optional<QDateTime> turnedOnAt;
    std::optional<QString> lastAppVersion;
    std::set<SyncDataset> suspect;
    std::map<SyncDataset, HeldDeletionReason> holdOnce;
    std::map<SyncDataset, QDateTime> datasetChangedAt;
    std::optional<QDateTime> syncedFileDate;
    std::set<SyncDataset> iCloudWins;

    // Compact JSON; dates as seconds since 2001-01-01 00:00:00 UTC with
    // fraction, datasets and reasons as their raw values, the two sets as
    // arrays sorted by raw value. Absent optional fields are left out; the
    // sets and maps are always written.
    QByteArray toJSON() const;
    // Members missing or null keep their defaults and unknown members are
    // ignored; entries naming no dataset (or, in `holdOnce`, no reason) are
    // dropped. None when a present value has the wrong type: the caller then
    // uses the default meta.
    static std::optional<SyncMeta> fromJSON(QByteArrayView json);

    bool operator==(const SyncMeta&) const = default;
};

// Dates of the state files: seconds since 2001-01-01 00:00:00 UTC.
double referenceSeconds(const QDateTime& date);
// None for a number that is not finite or names no date a QDateTime holds
// to the millisecond.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

} // namespace qvl
