#include "model/team_database.h"

#include <QStringList>

namespace qvl {

namespace {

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

QString TeamDatabase::droppedItemsSummary() const
{
    // std::map keeps its keys in ascending order; the keys are plain ASCII
    // JSON names, so this is the order of their character codes.
    QStringList pieces;
    for (const auto& [key, count] : droppedOnDecode)
        pieces << QString::number(count) + QLatin1Char(' ') + key;
    return pieces.join(QStringLiteral(", "));
}

TeamDatabase TeamDatabase::fromJson(const QJsonValue& rootValue)
{
    if (!rootValue.isObject())
        throw JsonReadError(QStringLiteral("the document is not a database"));
    const QJsonObject root = rootValue.toObject();
    std::map<QString, qint64> dropped;

    TeamDatabase db;
    db.schemaVersion = readLenientValue<qint64>(root, "schemaVersion", dropped).value_or(1);
    db.name = readLenientValue<QString>(root, "name", dropped).value_or(QStringLiteral("Team Database"));
    // Each default is the time the reader reaches the field.
    db.createdAt = readLenientValue<QDateTime>(root, "createdAt", dropped).value_or(nowWholeSeconds());
    db.updatedAt = readLenientValue<QDateTime>(root, "updatedAt", dropped).value_or(nowWholeSeconds());
    db.preferences = readLenientValue<Preferences>(root, "preferences", dropped).value_or(Preferences{});
    db.codes = readLossyArray<Code>(root, "codes", dropped);
    db.favoriteFilters = readLossyArray<FavoriteFilter>(root, "favoriteFilters", dropped);
    db.customAgeGroups = readLossyArray<CustomAgeGroup>(root, "customAgeGroups", dropped);
    db.teams = readLossyArray<Team>(root, "teams", dropped);
    db.coaches = readLossyArray<Coach>(root, "coaches", dropped);
    db.athletes = readLossyArray<Athlete>(root, "athletes", dropped);
    db.meets = readLossyArray<Meet>(root, "meets", dropped);
    db.entries = readLossyArray<MeetEntry>(root, "entries", dropped);
    db.results = readLossyArray<SwimResult>(root, "results", dropped);
    db.standards = readLossyArray<TimeStandardSet>(root, "standards", dropped);
    db.recordSets = readLossyArray<RecordSet>(root, "recordSets", dropped);
    db.journal = readLossyArray<JournalEntry>(root, "journal", dropped);
    db.attendance = readLossyArray<AttendanceRecord>(root, "attendance", dropped);
    db.workouts = readLossyArray<Workout>(root, "workouts", dropped);
    db.importLog = readLossyArray<ImportLogEntry>(root, "importLog", dropped);
    db.facilities = readLossyArray<Facility>(root, "facilities", dropped);
    db.relayBestTimes = readLossyArray<RelayBestTime>(root, "relayBestTimes", dropped);
    db.attendanceSessions = readLossyArray<AttendanceSessionEntry>(root, "attendanceSessions", dropped);
    db.attendanceCodes = readLossyArray<AttendanceCode>(root, "attendanceCodes", dropped);
    db.practiceEntries = readLossyArray<PracticeCalendarEntry>(root, "practiceEntries", dropped);
    db.practiceGroups = readLossyArray<PracticeGroup>(root, "practiceGroups", dropped);
    db.facilitySetup = readLenientValue<FacilitySetup>(root, "facilitySetup", dropped);
    db.seasonPlans = readLossyArray<SeasonPlanRecord>(root, "seasonPlans", dropped);
    db.setTemplates = readLossyArray<SetTemplateRecord>(root, "setTemplates", dropped);
    db.pastSwims = readLossyArray<StopwatchSwim>(root, "pastSwims", dropped);
    db.databaseID = readLenientValue<QUuid>(root, "databaseID", dropped);
    db.droppedOnDecode = std::move(dropped);
    return db;
}

QJsonObject TeamDatabase::toJson() const
{
    JsonObjectWriter w("TeamDatabase");
    w.write("schemaVersion", schemaVersion);
    w.write("name", name);
    w.write("createdAt", createdAt);
    w.write("updatedAt", updatedAt);
    w.write("preferences", preferences);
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
    if (facilitySetup)
        object.insert(QStringLiteral("facilitySetup"), JsonCoder<FacilitySetup>::write(*facilitySetup));
    object.insert(QStringLiteral("seasonPlans"), writeList(seasonPlans));
    object.insert(QStringLiteral("setTemplates"), writeList(setTemplates));
    object.insert(QStringLiteral("pastSwims"), writeList(pastSwims));
    if (databaseID)
        object.insert(QStringLiteral("databaseID"), JsonCoder<QUuid>::write(*databaseID));
    return object;
}

const std::vector<std::pair<qint64, qint64>>& standardAgeBrackets()
{
    static const std::vector<std::pair<qint64, qint64>> brackets{{0, 10}, {11, 12}, {13, 14}, {15, 109}};
    return brackets;
}

} // namespace qvl
