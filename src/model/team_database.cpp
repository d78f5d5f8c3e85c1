/*
 * Loads the whole database from one JSON object and writes it back, and also words the summary of
 * dropped items and supplies the standard age brackets. Loading sends each root field through one
 * `RootReader`, which gathers the drop counts and remembers the keys asked for; once all fields
 * are read, the keys left over are noted as unknown content. Both findings end up in the returned
 * database, while writing puts out only the data itself.
 */
#include "model/team_database.h"

#include <QStringList>

#include <algorithm>

namespace qvl {

namespace team_database {
namespace {

// The root's fields read by their keys, each key counted as known as it is
// read, so that the keys no read asked for are known to be a newer
// version's.
struct RootReader {
    explicit RootReader(QJsonObject object) : root(std::move(object)) {}

    // Gives none when there is no value to use, which leaves the choice of a default to the
    // caller.
    template <JsonCodable T>
    std::optional<T> value(const char* key)
    {
        // The key is recorded before the read, so a known key with an unusable value is not
        // reported as unknown as well. Only a view is stored: the key's characters must outlive
        // the reader, as string literals do.
        read.push_back(QLatin1StringView(key));
        return readLenientValue<T>(root, key, dropped);
    }

    template <JsonCodable T>
    QList<T> list(const char* key)
    {
        read.push_back(QLatin1StringView(key));
        return readLossyArray<T>(root, key, dropped);
    }

    // Call this after the last `value` or `list`: a key not yet asked for would be noted as
    // unknown although the database has a field for it.
    void noteKeysNotRead(JsonUnknownContent& found) const
    {
        // Taken before the loop, so that `keep` is given the point where this call's own notes
        // begin.
        const qsizetype mark = found.mark();
        for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
            if (std::find(read.begin(), read.end(), it.key()) == read.end())
                found.noteMember(it.key(), it.value());
        }
        found.keep(mark, {});
    }

    const QJsonObject root;
    // Shared by all reads of this root, so the counts of the whole load gather in one map.
    std::map<QString, qint64> dropped;
    std::vector<QLatin1StringView> read;
};

} // namespace
} // namespace team_database

namespace {

// Keeps the list's order. An empty list gives an empty array, so its key is still written.
template <typename List>
QJsonArray writeList(const List& list)
{
    using T = typename List::value_type;
    QJsonArray array;
    for (const T& element : list)
        array.append(JsonCoder<T>::write(element));
    return array;
}

} // namespace

// Two dropped under "athletes" and one under "teams" give "2 athletes, 1 teams"; the key is used
// as it stands, with no singular form. Nothing dropped gives an empty text.
QString TeamDatabase::droppedItemsSummary() const
{
    // std::map keeps its keys in ascending order; the keys are plain ASCII
    // JSON names, so this is the order of their character codes.
    QStringList pieces;
    for (const auto& [key, count] : droppedOnDecode)
        pieces << QString::number(count) + QLatin1Char(' ') + key;
    return pieces.join(QStringLiteral(", "));
}

// A root that is not an object is refused outright, while a missing root field gets a default, an
// empty list or none. A new field must be read through `root` before `noteKeysNotRead`, and
// `toJson` must write it under the same key, or its value is lost on the next save.
TeamDatabase TeamDatabase::fromJson(const QJsonValue& rootValue)
{
    if (!rootValue.isObject())
        throw JsonReadError(QStringLiteral("the document is not a database"));
    JsonUnknownContent found;
    team_database::RootReader root(rootValue.toObject());

    TeamDatabase db;
    // A document without a version counts as version 1.
    db.schemaVersion = root.value<qint64>("schemaVersion").value_or(1);
    db.name = root.value<QString>("name").value_or(QStringLiteral("Team Database"));
    // Each default is the time the reader reaches the field.
    db.createdAt = root.value<QDateTime>("createdAt").value_or(nowWholeSeconds());
    // `value_or` evaluates its argument even when the key is present. With both keys missing, the
    // two defaults come from separate clock readings and can differ by a second.
    db.updatedAt = root.value<QDateTime>("updatedAt").value_or(nowWholeSeconds());
    db.preferences = root.value<Preferences>("preferences").value_or(Preferences{});
    db.codes = root.list<Code>("codes");
    db.favoriteFilters = root.list<FavoriteFilter>("favoriteFilters");
    db.customAgeGroups = root.list<CustomAgeGroup>("customAgeGroups");
    db.teams = root.list<Team>("teams");
    db.coaches = root.list<Coach>("coaches");
    db.athletes = root.list<Athlete>("athletes");
    db.meets = root.list<Meet>("meets");
    db.entries = root.list<MeetEntry>("entries");
    db.results = root.list<SwimResult>("results");
    db.standards = root.list<TimeStandardSet>("standards");
    db.recordSets = root.list<RecordSet>("recordSets");
    db.journal = root.list<JournalEntry>("journal");
    db.attendance = root.list<AttendanceRecord>("attendance");
    db.workouts = root.list<Workout>("workouts");
    db.importLog = root.list<ImportLogEntry>("importLog");
    db.facilities = root.list<Facility>("facilities");
    db.relayBestTimes = root.list<RelayBestTime>("relayBestTimes");
    db.attendanceSessions = root.list<AttendanceSessionEntry>("attendanceSessions");
    db.attendanceCodes = root.list<AttendanceCode>("attendanceCodes");
    db.practiceEntries = root.list<PracticeCalendarEntry>("practiceEntries");
    db.practiceGroups = root.list<PracticeGroup>("practiceGroups");
    // Left without a default, so that a database with no setup stays distinct from one with a
    // default setup.
    db.facilitySetup = root.value<FacilitySetup>("facilitySetup");
    db.seasonPlans = root.list<SeasonPlanRecord>("seasonPlans");
    db.setTemplates = root.list<SetTemplateRecord>("setTemplates");
    db.pastSwims = root.list<StopwatchSwim>("pastSwims");
    // No id is made up for a document that lacks one; the field stays empty.
    db.databaseID = root.value<QUuid>("databaseID");
    root.noteKeysNotRead(found);
    // Moved out only now, because every read above may still add to these counts.
    db.droppedOnDecode = std::move(root.dropped);
    db.unknownOnDecode = found.places();
    return db;
}

// `droppedOnDecode` and `unknownOnDecode` describe one particular load and are not written.
QJsonObject TeamDatabase::toJson() const
{
    JsonObjectWriter w("TeamDatabase");
    w.write("schemaVersion", schemaVersion);
    w.write("name", name);
    w.write("createdAt", createdAt);
    w.write("updatedAt", updatedAt);
    w.write("preferences", preferences);
    // `object` is a value of its own from here on: a later `w.write` would not reach it, so
    // further fields must be inserted into `object`.
    QJsonObject object = w.object();
    object.insert(QStringLiteral("codes"), writeList(codes));
    object.insert(QStringLiteral("favoriteFilters"), writeList(favoriteFilters));
    object.insert(QStringLiteral("customAgeGroups"), writeList(customAgeGroups));
    object.insert(QStringLiteral("teams"), writeList(teams));
    object.insert(QStringLiteral("coaches"), writeList(coaches));
    object.insert(QStringLiteral("athletes"), writeList(athletes));
    object.insert(QStringLiteral("meets"), writeList(meets));
    object.insert(QStringLiteral("entries"), writeList(entries));
    object.insert(QStringLiteral("results"), writeList(results));
    object.insert(QStringLiteral("standards"), writeList(standards));
    object.insert(QStringLiteral("recordSets"), writeList(recordSets));
    object.insert(QStringLiteral("journal"), writeList(journal));
    object.insert(QStringLiteral("attendance"), writeList(attendance));
    object.insert(QStringLiteral("workouts"), writeList(workouts));
    object.insert(QStringLiteral("importLog"), writeList(importLog));
    object.insert(QStringLiteral("facilities"), writeList(facilities));
    object.insert(QStringLiteral("relayBestTimes"), writeList(relayBestTimes));
    object.insert(QStringLiteral("attendanceSessions"), writeList(attendanceSessions));
    object.insert(QStringLiteral("attendanceCodes"), writeList(attendanceCodes));
    object.insert(QStringLiteral("practiceEntries"), writeList(practiceEntries));
    object.insert(QStringLiteral("practiceGroups"), writeList(practiceGroups));
    // An unset value leaves its key out altogether, which `fromJson` reads back as none.
    if (facilitySetup)
        object.insert(QStringLiteral("facilitySetup"), JsonCoder<FacilitySetup>::write(*facilitySetup));
    object.insert(QStringLiteral("seasonPlans"), writeList(seasonPlans));
    object.insert(QStringLiteral("setTemplates"), writeList(setTemplates));
    object.insert(QStringLiteral("pastSwims"), writeList(pastSwims));
    if (databaseID)
        object.insert(QStringLiteral("databaseID"), JsonCoder<QUuid>::write(*databaseID));
    return object;
}

// With both ends counted in, the brackets join without gap or overlap: 12 falls in the second and
// 13 in the third. They cover the ages 0 to 109, so a lookup must allow for an age outside that
// range.
const std::vector<std::pair<qint64, qint64>>& standardAgeBrackets()
{
    // Built once, on the first call, and shared by all callers, so the returned reference stays
    // valid after the call.
    static const std::vector<std::pair<qint64, qint64>> brackets{{0, 10}, {11, 12}, {13, 14}, {15, 109}};
    return brackets;
}

} // namespace qvl
