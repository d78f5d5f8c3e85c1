#pragma once

// The whole list of attendance codes as one record of the phone app under
// the key "all": a change to any code replaces the list. A list holding
// nothing but the factory codes is pristine: it never wins over a list the
// user made.

#include "model/attendance.h"
#include "sync/adapter/mac_sync_mapping.h"

namespace qvl {

struct AttendanceCodesSyncMapping : MacSyncMappingBase {
    using Item = QList<AttendanceCode>;

    static const QString allKey;

    // The readable codes of a payload's "codes" array, in order; none when
    // there is no such array (or no object with members).
    static std::optional<QList<AttendanceCode>> readCodes(const WireJSON& payload, qsizetype* elementCount = nullptr);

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
    bool isPristine(const WireJSON& payload) const;
    QString title(const WireJSON& payload, SyncContext& context) const;
};

} // namespace qvl
