#pragma once

// The ten datasets kept in step with the phone app, the words and symbols by
// which the interface names them, and the record names that carry one item
// each.

#include "model/json_coding.h"

#include <QString>

#include <array>
#include <optional>

namespace qvl {

// In this order; every loop over all datasets follows it.
enum class SyncDataset {
    teams,
    meets,
    teamRecords,
    timeStandards,
    facilities,
    swimResults,
    practiceEntries,
    practiceGroups,
    attendanceSessions,
    attendanceCodes,
};

// The raw value is the case name: it names the dataset in record names and
// in the names of its state files.
template <>
struct EnumTraits<SyncDataset> {
    static constexpr const char* typeName = "SyncDataset";
    static constexpr std::array<EnumCase<SyncDataset>, 10> cases{{
        {SyncDataset::teams, "teams"},
        {SyncDataset::meets, "meets"},
        {SyncDataset::teamRecords, "teamRecords"},
        {SyncDataset::timeStandards, "timeStandards"},
        {SyncDataset::facilities, "facilities"},
        {SyncDataset::swimResults, "swimResults"},
        {SyncDataset::practiceEntries, "practiceEntries"},
        {SyncDataset::practiceGroups, "practiceGroups"},
        {SyncDataset::attendanceSessions, "attendanceSessions"},
        {SyncDataset::attendanceCodes, "attendanceCodes"},
    }};
};

// Texts about a dataset as a whole ("teams", "time standard sets").
QString pluralNoun(SyncDataset dataset);
// After a number: the singular for exactly 1, the plural for every other
// count. The attendance codes are one item in all and stay plural.
QString noun(SyncDataset dataset, qint64 count);
// The kind of one item ("Swim") and of several ("Swims").
QString singularTitle(SyncDataset dataset);
QString pluralTitle(SyncDataset dataset);
// The per-dataset rows of the sync pane: a name and a symbol name that
// symbolIconResource maps to a shipped icon.
QString displayName(SyncDataset dataset);
QString symbolName(SyncDataset dataset);

struct SyncRecordName {
    SyncDataset dataset;
    QString key;
    bool operator==(const SyncRecordName&) const = default;
};

// The dataset's raw value, "_" and the item key. The key may itself hold
// underscores; the dataset part never does.
QString syncRecordName(SyncDataset dataset, const QString& key);
// None when the name has no "_", the part before the first "_" is no raw
// value (letter case counts), or the key after it is empty.
std::optional<SyncRecordName> parseSyncRecordName(QStringView name);

} // namespace qvl
