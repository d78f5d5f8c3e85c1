#pragma once

// Time standards as the phone app's standard sets. This computer keeps the
// three courses of a set together; the phone keeps one set per course. So a
// local set goes out as one record per course group (named after the set and
// the course when there is more than one), and each incoming record replaces
// the cut times of its own courses in the set it is linked to. Slower times
// stay on this computer.

#include "formats/sibling/hrn_records.h"
#include "model/time_standard_set.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_clock.h"

#include <QList>

#include <map>
#include <utility>
#include <vector>

namespace qvl {

struct StandardSyncItem {
    TimeStandardSet set;
    QList<Course> courses;
    // Row ID text + "|" + course letter -> the phone's entry ID.
    std::map<QString, QUuid> entryIDs;
    QString name;

    bool operator==(const StandardSyncItem&) const = default;
};

struct StandardsSyncMapping : MacSyncMappingBase {
    using Item = StandardSyncItem;

    // Where a record key lives: the set's position, the record's courses and
    // how many records the set is split into.
    struct Place {
        qsizetype set = 0;
        QList<Course> courses;
        qsizetype count = 0;
    };

    // The creation time of a set made from an incoming record.
    SyncClock clock = systemSyncClock();

    // "SCY", "SCM", "LCM".
    static QString courseText(Course course);
    // The courses in which some row has a cut time in a designator column.
    static QList<Course> coursesWithTimes(const TimeStandardSet& set);
    static QString derivedSetKey(const TimeStandardSet& set, Course course);
    static QString derivedEntryID(const StandardRow& row, Course course);
    // The records of a set: its links in key order, then a derived key for
    // each course with times that no link carries.
    static std::vector<std::pair<QString, QList<Course>>> remoteKeys(const TimeStandardSet& set, const SyncIDMap& ids);
    // Every record key of the database, made once per context.
    static const std::map<QString, Place>& places(SyncContext& context);
    // A cut time as the phone writes it; "" when there is none to write.
    static QString timeText(double seconds, bool diving);
    // The name without " SCY", " SCM" or " LCM" when exactly that one course
    // is given.
    static QString strippingCourseSuffix(const QString& name, const QList<Course>& courses);
    // An incoming record's fields as the phone's own reader of the record
    // takes them; none when the payload is no object.
    static std::optional<HRNStandardSet> readRecord(const WireJSON& payload);
    // Drops the rows with no time, faster or slower, in any course.
    static void removeRowsWithoutTimes(TimeStandardSet& set);

    WireKeySchema keySchema() const;
    QStringList localKeys(SyncContext& context) const;
    std::optional<Item> item(const QString& key, SyncContext& context) const;
    std::optional<Item> decodeItem(const WireJSON& payload, const QString& key, const std::optional<Item>& existing,
                                   SyncContext& context) const;
    WireJSON encode(const Item& item, const QString& key, const WireJSON* base, bool fromRemote,
                    SyncContext& context) const;
    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const;
    // The trimmed name, else "Time standards".
    QString title(const WireJSON& payload, SyncContext& context) const;

    // A local set that an incoming record of that name may join, when none
    // of the record's courses is linked or known for it.
    static std::optional<qsizetype> adoptableSetIndex(const WireJSON& payload, const TeamDatabase& db,
                                                      const SyncIDMap& ids, const std::set<QString>& known);
    // Takes `existing` whole: its set (thousands of rows, say) becomes the
    // decoded one rather than being copied.
    std::optional<Item> decodeOver(const WireJSON& payload, const QString& key, std::optional<Item> existing) const;

private:
    void applyUpsert(const QString& key, const WireJSON& payload, TeamDatabase& db, SyncIDMap& ids,
                     const std::set<QString>& known) const;
    void applyRemoval(const QString& key, TeamDatabase& db, SyncIDMap& ids) const;
};

} // namespace qvl
