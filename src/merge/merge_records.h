#pragma once

// The small values every roster merge passes around: the fields whose value
// the user picks from one of the records, the plan of one athlete or team
// merge, an athlete's activity counts and a group of likely duplicates; and
// the two text rules athlete and team merges share (filling blank fields,
// joining notes). None of them is stored in the database document.

#include "model/athlete.h"
#include "model/json_coding.h"
#include "model/team.h"
#include "store/edits/merge_summary.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

namespace qvl {

struct StoreMergePlan;
struct TeamDatabase;

// The moment a merge stamps on what it changes (`lastUpdated`, `updatedAt`);
// tests give a fixed one.
using MergeClock = std::function<QDateTime()>;
MergeClock systemMergeClock();

// The ten athlete fields whose value a merge takes from a chosen record, in
// the order a merge applies them. The raw value (and id) is the case name.
enum class AthleteMergeField {
    lastName,
    firstName,
    middleName,
    preferredName,
    gender,
    birthDate,
    team,           // teamID only
    registrationID,
    schoolYear,     // schoolYear, hsGradYear and yearOfGraduation together
    group,          // groupCode and subgroupCode together
};

template <>
struct EnumTraits<AthleteMergeField> {
    static constexpr const char* typeName = "AthleteMergeField";
    static constexpr std::array<EnumCase<AthleteMergeField>, 10> cases{{
        {AthleteMergeField::lastName, "lastName"},
        {AthleteMergeField::firstName, "firstName"},
        {AthleteMergeField::middleName, "middleName"},
        {AthleteMergeField::preferredName, "preferredName"},
        {AthleteMergeField::gender, "gender"},
        {AthleteMergeField::birthDate, "birthDate"},
        {AthleteMergeField::team, "team"},
        {AthleteMergeField::registrationID, "registrationID"},
        {AthleteMergeField::schoolYear, "schoolYear"},
        {AthleteMergeField::group, "group"},
    }};
};

// The team fields a team merge takes from a chosen team; which `Team` fields
// each covers is `copyTeamMergeField`'s business.
enum class TeamMergeField { code, name, shortName, lsc, teamType, registration, division, address, contact, season };

template <>
struct EnumTraits<TeamMergeField> {
    static constexpr const char* typeName = "TeamMergeField";
    static constexpr std::array<EnumCase<TeamMergeField>, 10> cases{{
        {TeamMergeField::code, "code"},
        {TeamMergeField::name, "name"},
        {TeamMergeField::shortName, "shortName"},
        {TeamMergeField::lsc, "lsc"},
        {TeamMergeField::teamType, "teamType"},
        {TeamMergeField::registration, "registration"},
        {TeamMergeField::division, "division"},
        {TeamMergeField::address, "address"},
        {TeamMergeField::contact, "contact"},
        {TeamMergeField::season, "season"},
    }};
};

// Every case in declaration order.
const std::array<AthleteMergeField, 10>& allAthleteMergeFields();
const std::array<TeamMergeField, 10>& allTeamMergeFields();

// Display titles: "Last name", "Reg ID", "Phone / email", ...
QString mergeFieldTitle(AthleteMergeField field);
QString mergeFieldTitle(TeamMergeField field);

// Assigns to `target` the source's value of every athlete field the case
// covers, blank or missing values included, and nothing else.
void copyAthleteMergeField(AthleteMergeField field, const Athlete& source, Athlete& target);

// Assigns to `target` the source's values of the team fields the case
// covers (address: mailTo, address, city, state, zip and country; contact:
// day and evening phone, fax and email; season: start and end).
void copyTeamMergeField(TeamMergeField field, const Team& source, Team& target);

// For a field, the record whose value the kept record takes. A field without
// an entry, or whose entry is the survivor, keeps the survivor's value.
using AthleteMergeChoices = std::map<AthleteMergeField, QUuid>;
using TeamMergeChoices = std::map<TeamMergeField, QUuid>;

// How many swims and entries an athlete is in (relay legs included).
struct AthleteActivity {
    qint64 swims = 0;
    qint64 entries = 0;
    bool operator==(const AthleteActivity&) const = default;
};
using AthleteActivityMap = QHash<QUuid, AthleteActivity>;

// One athlete merge as the user set it up. `athleteIDs` lists every athlete
// of the merge in the order the user sees them, survivor included.
struct AthleteMergePlan {
    QUuid survivorID;
    QList<QUuid> athleteIDs;
    AthleteMergeChoices choices;

    bool operator==(const AthleteMergePlan&) const = default;

    // `athleteIDs` without every entry equal to the survivor; repeats of the
    // others stay.
    QList<QUuid> mergedIDs() const;

    // Folds the merged-away athletes into the survivor in `database`
    // (changed in place). Cannot fail: with nothing to merge it changes
    // nothing and returns the summary with an empty headline.
    MergeSummary apply(TeamDatabase& database, const MergeClock& clock = systemMergeClock()) const;

    // The plan as the store's merge commands take it.
    StoreMergePlan storePlan(MergeClock clock = systemMergeClock()) const;

    // The plan a group of likely duplicates suggests: the athletes still in
    // the database (in the given order), the suggested survivor and its
    // default choices; none with fewer than two athletes.
    static std::optional<AthleteMergePlan> suggested(const QList<QUuid>& athleteIDs, const TeamDatabase& database,
                                                     const AthleteActivityMap& activity);
};

// One merge of teams, survivor included in `teamIDs`.
struct TeamMergePlan {
    QUuid survivorID;
    QList<QUuid> teamIDs;
    TeamMergeChoices choices;

    bool operator==(const TeamMergePlan&) const = default;

    QList<QUuid> mergedIDs() const;

    // Folds the merged-away teams into the survivor in `database` (changed
    // in place). Cannot fail; with nothing to merge it changes nothing.
    MergeSummary apply(TeamDatabase& database, const MergeClock& clock = systemMergeClock()) const;

    StoreMergePlan storePlan(MergeClock clock = systemMergeClock()) const;

    // The kept team after the field choices and the filling of its blanks
    // from the merged-away teams (in plan order).
    static Team mergedTeam(const Team& survivor, const QList<Team>& others, const TeamMergeChoices& choices);
};

// Athletes that look like one person, and why.
struct DuplicateAthleteGroup {
    QList<QUuid> athleteIDs;
    QStringList reasons;

    bool operator==(const DuplicateAthleteGroup&) const = default;

    // The members' upper-case UUID texts, sorted, joined with "|": the same
    // for the same athletes in any order.
    QString id() const;
};

size_t qHash(const AthleteActivity& activity, size_t seed = 0);
size_t qHash(const AthleteMergePlan& plan, size_t seed = 0);
size_t qHash(const TeamMergePlan& plan, size_t seed = 0);
size_t qHash(const DuplicateAthleteGroup& group, size_t seed = 0);

// Blank for the field filling and note joining of merges: nothing left after
// trimming every kind of white space and line break from both ends.
bool isBlankText(const QString& text);

// Blank for the team merge's own tests (coach names, session titles, team
// codes) and the comparison cells: nothing left after trimming spaces and
// tabs; a line break counts as content.
bool isBlankOfSpacesAndTabs(const QString& text);

// For each field in order: a blank target field takes the source's value, as
// the source holds it, when that is not blank.
template <typename Record>
void fillBlankStrings(Record& target, const Record& source, std::initializer_list<QString Record::*> fields)
{
    for (QString Record::*field : fields) {
        if (!isBlankText(target.*field))
            continue;
        if (isBlankText(source.*field))
            continue;
        target.*field = source.*field;
    }
}

// The same for one optional text: a missing value counts as blank, and a
// missing source value is never copied.
template <typename Record>
void fillBlankOptionalString(Record& target, const Record& source, std::optional<QString> Record::*field)
{
    const std::optional<QString>& mine = target.*field;
    if (mine.has_value() && !isBlankText(*mine))
        return;
    const std::optional<QString>& theirs = source.*field;
    if (!theirs.has_value() || isBlankText(*theirs))
        return;
    target.*field = theirs;
}

// The texts trimmed, blank ones and exact repeats of an earlier one left out,
// joined with "\n".
QString mergedNotes(const QStringList& notes);

// The IDs in order, each at its first occurrence only.
QList<QUuid> uniquedIDs(const QList<QUuid>& ids);
std::vector<QUuid> uniquedIDs(const std::vector<QUuid>& ids);

} // namespace qvl
