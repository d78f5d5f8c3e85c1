/*
 * Answers what a dataset is called and turns a dataset and item key into a record name and back.
 * The six word functions read one field of the same table row, picked by the dataset's place among
 * the enum's cases. The two record name functions use the raw values instead, so rewording the
 * table leaves stored names as they are.
 */
#include "sync/wire/sync_dataset.h"

namespace qvl {

namespace {

// Plain pointers to string literals, turned into QString as Latin-1 on each call; a character
// outside Latin-1 would come out garbled.
struct DatasetWords {
    const char* pluralNoun;
    const char* singularNoun;
    const char* singularTitle;
    const char* pluralTitle;
    const char* displayName;
    const char* symbolName;
};

// In case order.
constexpr std::array<DatasetWords, 10> kWords{{
    {"teams", "team", "Team", "Teams", "Teams & athletes", "person.3"},
    {"meets", "meet", "Meet", "Meets", "Meets & entries", "calendar"},
    {"records", "record", "Record", "Records", "Records", "trophy"},
    {"time standard sets", "time standard set", "Time Standard Set", "Time Standard Sets", "Standards",
     "flag.checkered"},
    {"facilities", "facility", "Facility", "Facilities", "Facilities", "building.2"},
    {"swims", "swim", "Swim", "Swims", "Swim history", "clock.arrow.circlepath"},
    {"practices", "practice", "Practice", "Practices", "Practices", "figure.pool.swim"},
    {"practice groups", "practice group", "Practice Group", "Practice Groups", "Practice groups",
     "person.2.circle"},
    {"attendance days", "attendance day", "Attendance Day", "Attendance Days", "Attendance", "checkmark.circle"},
    // One item holds the whole code list: one of them is that list.
    {"attendance codes", "attendance code list", "Attendance Codes", "Attendance Codes", "Attendance codes", "tag"},
}};

// The index is the case's position, so a dataset added or moved in the enum needs its row at the
// same place in kWords.
const DatasetWords& wordsOf(SyncDataset dataset)
{
    return kWords[size_t(caseIndex(dataset))];
}

} // namespace

QString pluralNoun(SyncDataset dataset)
{
    return QString::fromLatin1(wordsOf(dataset).pluralNoun);
}

QString noun(SyncDataset dataset, qint64 count)
{
    return QString::fromLatin1(count == 1 ? wordsOf(dataset).singularNoun : wordsOf(dataset).pluralNoun);
}

QString singularTitle(SyncDataset dataset)
{
    return QString::fromLatin1(wordsOf(dataset).singularTitle);
}

QString pluralTitle(SyncDataset dataset)
{
    return QString::fromLatin1(wordsOf(dataset).pluralTitle);
}

QString displayName(SyncDataset dataset)
{
    return QString::fromLatin1(wordsOf(dataset).displayName);
}

QString symbolName(SyncDataset dataset)
{
    return QString::fromLatin1(wordsOf(dataset).symbolName);
}

QString syncRecordName(SyncDataset dataset, const QString& key)
{
    return rawValue(dataset) + QLatin1Char('_') + key;
}

std::optional<SyncRecordName> parseSyncRecordName(QStringView name)
{
    // The first underscore, since a key may hold more: "teams_a_b" splits at 5 into teams and the
    // key "a_b".
    const qsizetype underscore = name.indexOf(u'_');
    if (underscore < 0)
        return std::nullopt;
    const auto dataset = enumFromRaw<SyncDataset>(name.first(underscore));
    if (!dataset)
        return std::nullopt;
    const QStringView key = name.sliced(underscore + 1);
    if (key.isEmpty())
        return std::nullopt;
    // The key is copied out because `name` is only a view of the caller's text.
    return SyncRecordName{*dataset, key.toString()};
}

} // namespace qvl
