#pragma once

// Team records as the phone app's records: one record per record row,
// whatever set holds it. On the way out a row carries its set's label,
// course, category and pool; on the way in the label and course choose the
// set that receives the row, and a set is made when none matches.

#include "model/record_set.h"
#include "sync/adapter/mac_sync_mapping.h"

namespace qvl {

struct RecordSyncItem {
    // Its `id` is the record's remote ID.
    RecordRow row;
    QString label;
    Course course = Course::scy;
    QString category = QStringLiteral("team");
    std::optional<QString> facilityName;

    bool operator==(const RecordSyncItem&) const = default;
};

struct RecordsSyncMapping : MacSyncMappingBase {
    using Item = RecordSyncItem;

    // "SCY", "SCM", "LCM".
    static QString courseCodeText(Course course);
    // The first set named exactly `label` in that course, else the first
    // named `label`, a space and the course code in that course.
    static std::optional<qsizetype> recordSetIndex(const QString& label, Course course, const TeamDatabase& db);

    WireKeySchema keySchema() const;
    QStringList localKeys(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // "<event> (<gender>) record", else "Record".
    QString title(const WireJSON& payload, SyncContext& context) const;

private:
    void applyUpsert(const MacSyncChange& change, TeamDatabase& db, SyncIDMap& ids,
                     const std::set<QString>& known) const;
};

} // namespace qvl
