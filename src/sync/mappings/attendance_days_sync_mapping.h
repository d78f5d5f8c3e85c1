#pragma once

// Attendance sessions as the phone app's records. A session is keyed by its
// team, day and AM/PM slot rather than by a stored ID, so a session taken
// here and one taken on the phone for the same practice are one record. Two
// versions of a session changed on both sides merge athlete by athlete.

#include "model/attendance.h"
#include "sync/adapter/mac_sync_mapping.h"

#include <map>

namespace qvl {

struct AttendanceDaysSyncMapping : MacSyncMappingBase {
    // A session with its team and athlete IDs in the phone's form.
    using Item = AttendanceSessionEntry;

    // "<team UUID>-<whole seconds since 1970, rounded down>-<AM|PM>".
    static QString recordKey(const QUuid& remoteTeamID, const QDateTime& date, AttendanceSession session);
    // Record key -> position of the first stored session with that key;
    // built once per context.
    static const std::map<QString, qsizetype>& sessionIndex(SyncContext& context);
    // The session with its team and athletes mapped to remote IDs.
    static AttendanceSessionEntry remoteForm(const AttendanceSessionEntry& session, const SyncIDMap& ids);
    // The session of a payload (still in remote form), over the existing
    // session: its ID, its group code and workout when the payload has none,
    // and each athlete's mark ID and, unless given, yardage.
    static std::optional<AttendanceSessionEntry> decodeOver(const WireJSON& payload,
                                                            const std::optional<AttendanceSessionEntry>& existing);

    WireKeySchema keySchema() const;
    QStringList localKeys(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    std::optional<QString> key(const WireJSON& payload) const;
    WireJSON comparable(const WireJSON& payload) const;
    std::optional<SyncMergeResult> customMerge(const WireJSON* base, const WireJSON& local, const WireJSON& remote,
                                               bool localNewer) const;
    QString title(const WireJSON& payload, SyncContext& context) const;
};

} // namespace qvl
