#pragma once

// Practices on the practice calendar and practice groups as the phone app's
// records. Both travel in their own JSON form under their own IDs; only the
// team and athlete references are translated, the two set-valued members are
// put in a fixed order, and members the phone may leave out or send in a form
// this version cannot read do not wipe what this computer holds.

#include "model/practice_calendar_entry.h"
#include "model/practice_group.h"
#include "sync/adapter/mac_sync_mapping.h"

namespace qvl {

struct PracticeEntriesSyncMapping : MacSyncMappingBase {
    // An entry whose team ID is the phone's.
    using Item = PracticeCalendarEntry;

    WireKeySchema keySchema() const;
    QStringList localKeys(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // Without the top-level "updatedAt": a save that changed nothing else is
    // no change.
    WireJSON comparable(const WireJSON& payload) const;
    // "Title (date)", else "Practice, date".
    QString title(const WireJSON& payload, SyncContext& context) const;

    static std::optional<Item> decodeOver(const WireJSON& payload, const QString& key, const std::optional<Item>& existing);
};

struct PracticeGroupsSyncMapping : MacSyncMappingBase {
    // A group whose team and athlete IDs are the phone's.
    using Item = PracticeGroup;

    static PracticeGroup remoteGroup(const PracticeGroup& group, const SyncIDMap& ids);

    WireKeySchema keySchema() const;
    QStringList localKeys(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // The trimmed name, else "Practice group".
    QString title(const WireJSON& payload, SyncContext& context) const;

    static std::optional<Item> decodeOver(const WireJSON& payload, const QString& key, const std::optional<Item>& existing);
};

} // namespace qvl
