#pragma once

#include "platform/cloud/cloud_record.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <optional>

namespace qvl {

// A record save or deletion waiting to be sent.
struct PendingRecordZoneChange {
    enum class Kind { save, deleteRecord };
    Kind kind = Kind::save;
    CloudRecordID id;
    friend bool operator==(const PendingRecordZoneChange&, const PendingRecordZoneChange&) = default;
};

// What a zone sync engine keeps between runs: its pending changes, where
// each fetch stopped, and the account it last saw.
struct ZoneSyncState {
    QList<PendingRecordZoneChange> pendingRecordZoneChanges;
    QList<CloudZoneID> pendingZoneSaves;
    QByteArray databaseToken;
    std::map<CloudZoneID, QByteArray> zoneTokens;
    std::optional<QString> lastAccount;

    // Versioned bytes; `decode` reads them back, and nothing else.
    QByteArray encode() const;
    static std::optional<ZoneSyncState> decode(const QByteArray& bytes);

    friend bool operator==(const ZoneSyncState&, const ZoneSyncState&) = default;
};

// Bounds on what a state serialization may hold (it comes from a file).
inline constexpr qint64 zoneSyncStateMaxBytes = 64 * 1024 * 1024;
inline constexpr int zoneSyncTokenMaxBytes = 64 * 1024;

} // namespace qvl
