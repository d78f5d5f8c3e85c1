#pragma once

// Facilities as the phone app's records: one record per facility, keyed by
// its remote ID. Only the name, location and notes travel; lanes, course,
// address parts and altitude stay on this computer, and so does the
// practice pool setup.

#include "model/facility.h"
#include "sync/adapter/mac_sync_mapping.h"

namespace qvl {

struct FacilitiesSyncMapping : MacSyncMappingBase {
    // A facility whose `id` holds the remote ID.
    using Item = Facility;

    WireKeySchema keySchema() const;
    QStringList localKeys(SyncContext& context) const;
    std::optional<Facility> item(const QString& key, SyncContext& context) const;
    std::optional<Facility> decodeItem(const WireJSON& payload, const QString& key,
                                       const std::optional<Facility>& existing, SyncContext& context) const;
    WireJSON encode(const Facility& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // The trimmed name, else "Facility".
    QString title(const WireJSON& payload, SyncContext& context) const;
};

} // namespace qvl
