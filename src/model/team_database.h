#pragma once

// The whole database document: a few scalar fields, the database's
// preferences and one list per kind of record.
//
// Reading is built so that one bad record never stops a database from
// opening: only a root that is not a JSON object fails. A missing or null root
// field takes its default; a root field of the wrong form takes its default
// and is counted; a list element that cannot be read is left out and counted
// under its list's key (`droppedOnDecode`). Records themselves are read
// strictly by their own readers.
//
// Root lists are shared between the open database and its undo snapshots
// until one side changes them. The four large ones (athletes, meets, entries,
// results) also share each record on its own: an edit that writes one result
// copies that result and the list's pointers, not every result.

#include "model/athlete.h"
#include "model/attendance.h"
#include "model/attendance_record.h"
#include "model/code.h"
#include "model/coach.h"
#include "model/custom_age_group.h"
#include "model/facility.h"
#include "model/facility_setup.h"
#include "model/favorite_filter.h"
#include "model/import_log_entry.h"
#include "model/journal_entry.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/practice_calendar_entry.h"
#include "model/practice_group.h"
#include "model/preferences.h"
#include "model/record_set.h"
#include "model/relay_best_time.h"
#include "model/season_plan_record.h"
#include "model/set_template_record.h"
#include "model/shared_list.h"
#include "model/stopwatch_swim.h"
#include "model/swim_result.h"
#include "model/team.h"
#include "model/time_standard_set.h"
#include "model/workout.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

struct TeamDatabase {
    qint64 schemaVersion = 4;
    QString name = QStringLiteral("New Team Database");
    QDateTime createdAt = nowWholeSeconds();
    QDateTime updatedAt = createdAt;
    Preferences preferences;
    QList<Code> codes;
    QList<FavoriteFilter> favoriteFilters;
    QList<CustomAgeGroup> customAgeGroups;
    QList<Team> teams;
    QList<Coach> coaches;
    SharedList<Athlete> athletes;
    SharedList<Meet> meets;
    SharedList<MeetEntry> entries;
    SharedList<SwimResult> results;
    QList<TimeStandardSet> standards;
    QList<RecordSet> recordSets;
    QList<JournalEntry> journal;
    QList<AttendanceRecord> attendance;
    QList<Workout> workouts;
    QList<ImportLogEntry> importLog;
    QList<Facility> facilities;
    QList<RelayBestTime> relayBestTimes;
    SharedList<AttendanceSessionEntry> attendanceSessions;
    QList<AttendanceCode> attendanceCodes;
    QList<PracticeCalendarEntry> practiceEntries;
    QList<PracticeGroup> practiceGroups;
    std::optional<FacilitySetup> facilitySetup;
    QList<SeasonPlanRecord> seasonPlans;
    QList<SetTemplateRecord> setTemplates;
    QList<StopwatchSwim> pastSwims;
    std::optional<QUuid> databaseID;

    // In memory only: for each JSON key under which something was dropped or
    // defaulted while reading, how many times. Never written.
    std::map<QString, qint64> droppedOnDecode;
    // In memory only: the places of the document read that hold what this
    // version cannot keep (JsonUnknownContent): a member no reader knows or
    // an enumeration text that is none of its raw values, as paths of keys
    // ("athletes.registration.newKey", "meets.events.kind"), sorted. A
    // document with any was written by a newer version: writing these
    // records back would lose them. Never written.
    QStringList unknownOnDecode;

    // "2 athletes, 1 meets": the drop counts by key, keys in ascending order.
    QString droppedItemsSummary() const;

    // Reads a parsed document. Throws JsonReadError only when the root is not
    // a JSON object; every other problem is absorbed and counted, and what
    // this version cannot keep is named in `unknownOnDecode`.
    static TeamDatabase fromJson(const QJsonValue& root);
    // Throws JsonWriteError (naming the record kind and field) when a record
    // holds a value the format cannot hold, such as a number that is not finite.
    QJsonObject toJson() const;
};

// The four standard age brackets as (lowest age, highest age).
const std::vector<std::pair<qint64, qint64>>& standardAgeBrackets();

// Reads one single-value root field: missing or null gives none without a
// count; a value that cannot be read gives none and counts 1 under the key.
template <JsonCodable T>
std::optional<T> readLenientValue(const QJsonObject& root, const char* key, std::map<QString, qint64>& dropped)
{
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const JsonUnknownContent::Kept kept(JsonUnknownContent::current(), key);
    try {
        return JsonCoder<T>::read(v);
    } catch (const JsonReadError&) {
        dropped[QString::fromLatin1(key)] += 1;
        return std::nullopt;
    }
}

// Reads one root list element by element: unreadable elements are left out
// and counted under the key; a value that is not an array (null aside) gives
// an empty list and counts 1.
template <JsonCodable T>
QList<T> readLossyArray(const QJsonObject& root, const char* key, std::map<QString, qint64>& dropped)
{
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray()) {
        dropped[QString::fromLatin1(key)] += 1;
        return {};
    }
    const QJsonArray array = v.toArray();
    QList<T> kept;
    kept.reserve(array.size());
    JsonUnknownContent* const found = JsonUnknownContent::current();
    for (const QJsonValue& element : array) {
        const JsonUnknownContent::Kept unknown(found, key);
        try {
            kept.append(JsonCoder<T>::read(element));
        } catch (const JsonReadError&) {
            // Left out; counted below.
        }
    }
    const qint64 lost = array.size() - kept.size();
    if (lost > 0)
        dropped[QString::fromLatin1(key)] += lost;
    return kept;
}

} // namespace qvl
