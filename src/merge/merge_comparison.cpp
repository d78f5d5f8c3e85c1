/*
 * Supplies what a merge needs before it is applied: how active each athlete is, which one to keep,
 * which record supplies each field, and the text shown for a field. A suggested plan first looks
 * up the athletes, then ranks them to pick the survivor, and finally fills the field choices,
 * which depend on that survivor. Athletes and teams share one rule for default choices and differ
 * only in their field lists and blank tests.
 */
#include "merge/merge_comparison.h"

#include "model/dates.h"
#include "model/meet_event.h"
#include "model/team_type_names.h"

#include <QStringList>

#include <array>

namespace qvl {

namespace {

// The member pointer selects which counter grows, so swims and entries share this code. It adds
// one for the record's own athlete and one for each filled relay leg, creating the map entry on
// first use.
void countLegs(AthleteActivityMap& map, const std::optional<QUuid>& athleteID, const RelayLegs& legs,
               qint64 AthleteActivity::*counter)
{
    if (athleteID.has_value())
        (map[*athleteID].*counter) += 1;
    for (const std::optional<QUuid>& leg : legs) {
        if (leg.has_value())
            (map[*leg].*counter) += 1;
    }
}

// Arrays compare element by element, so a later value matters only when the earlier ones tie.
// Three swims and two entries with nothing else set give {5, 0, 0, 0}, which beats {4, 1, 1, 1}.
std::array<qint64, 4> rankOf(const Athlete& athlete, const AthleteActivityMap& activity)
{
    const auto found = activity.constFind(athlete.id);
    const qint64 total = found == activity.cend() ? 0 : found->swims + found->entries;
    return {total, athlete.birthDate.has_value() ? 1 : 0, athlete.teamID.has_value() ? 1 : 0,
            athlete.registrationID.isEmpty() ? 0 : 1};
}

// The kept record supplies a field unless its value is blank; then the first other record with a
// value does, in list order. If all are blank the choice stays with the kept record, so each
// listed field always has an entry.
template <typename Field, typename Record, typename IsBlank>
std::map<Field, QUuid> defaultChoices(const std::array<Field, 10>& fields, const QUuid& survivorID,
                                      const QList<Record>& records, IsBlank isBlank)
{
    std::map<Field, QUuid> choices;
    const Record* kept = nullptr;
    for (const Record& r : records) {
        if (r.id == survivorID) {
            kept = &r;
            break;
        }
    }
    for (const Field field : fields) {
        QUuid chosen = survivorID;
        // Also true when the survivor is not among the records, in which case the others are
        // searched for every field.
        if (!kept || isBlank(*kept, field)) {
            for (const Record& r : records) {
                if (r.id != survivorID && !isBlank(r, field)) {
                    chosen = r.id;
                    break;
                }
            }
        }
        choices[field] = chosen;
    }
    return choices;
}

// Skips empty parts so that no stray separator appears: an empty group code with subgroup "B"
// gives "B" and not "/B".
QString joinNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

QString slashDate(const std::optional<QDateTime>& date)
{
    return date.has_value() ? sharedSlashDateFormatter().string(*date) : QString();
}

} // namespace

AthleteActivityMap athleteActivityByID(const TeamDatabase& database)
{
    AthleteActivityMap map;
    for (const SwimResult& r : database.results)
        countLegs(map, r.athleteID, r.relayLegs, &AthleteActivity::swims);
    for (const MeetEntry& e : database.entries)
        countLegs(map, e.athleteID, e.relayLegs, &AthleteActivity::entries);
    return map;
}

std::optional<QUuid> suggestedSurvivor(const QList<Athlete>& athletes, const AthleteActivityMap& activity)
{
    if (athletes.isEmpty())
        return std::nullopt;
    qsizetype best = 0;
    std::array<qint64, 4> bestRank = rankOf(athletes.first(), activity);
    for (qsizetype i = 1; i < athletes.size(); ++i) {
        const auto rank = rankOf(athletes.at(i), activity);
        // Strictly greater, so on a full tie the athlete listed first is kept.
        if (rank > bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return athletes.at(best).id;
}

std::optional<AthleteMergePlan> AthleteMergePlan::suggested(const QList<QUuid>& athleteIDs,
                                                            const TeamDatabase& database,
                                                            const AthleteActivityMap& activity)
{
    QList<Athlete> found;
    for (const QUuid& id : athleteIDs) {
        const auto at = std::find_if(database.athletes.cbegin(), database.athletes.cend(),
                                     [&](const Athlete& a) { return a.id == id; });
        // IDs that are no longer in the database are skipped, so the plan can list fewer athletes
        // than were asked for.
        if (at != database.athletes.cend())
            found.append(*at);
    }
    // A merge needs two athletes. This check also guarantees that suggestedSurvivor gets a
    // non-empty list and returns a value to dereference below.
    if (found.size() < 2)
        return std::nullopt;
    AthleteMergePlan plan;
    plan.survivorID = *suggestedSurvivor(found, activity);
    for (const Athlete& a : std::as_const(found))
        plan.athleteIDs.append(a.id);
    plan.choices = defaultAthleteChoices(plan.survivorID, found);
    return plan;
}

AthleteMergeChoices defaultAthleteChoices(const QUuid& survivorID, const QList<Athlete>& athletes)
{
    return defaultChoices(allAthleteMergeFields(), survivorID, athletes, athleteMergeValueIsBlank);
}

bool athleteMergeValueIsBlank(const Athlete& athlete, AthleteMergeField field)
{
    switch (field) {
    case AthleteMergeField::lastName:
        return isBlankOfSpacesAndTabs(athlete.lastName);
    case AthleteMergeField::firstName:
        return isBlankOfSpacesAndTabs(athlete.firstName);
    case AthleteMergeField::middleName:
        return isBlankOfSpacesAndTabs(athlete.middleName);
    case AthleteMergeField::preferredName:
        return isBlankOfSpacesAndTabs(athlete.preferredName);
    case AthleteMergeField::registrationID:
        return isBlankOfSpacesAndTabs(athlete.registrationID);
    // Gender always counts as set, so by default the kept athlete's own gender stays.
    case AthleteMergeField::gender:
        return false;
    case AthleteMergeField::birthDate:
        return !athlete.birthDate.has_value();
    case AthleteMergeField::team:
        return !athlete.teamID.has_value();
    case AthleteMergeField::schoolYear:
        return athlete.schoolYear.isEmpty();
    // The two codes form one choice and are blank only together; a subgroup alone is enough to
    // keep the field.
    case AthleteMergeField::group:
        return athlete.groupCode.isEmpty() && athlete.subgroupCode.isEmpty();
    }
    // Reached only for a value outside the enum; calling it blank leaves the default choice with
    // the survivor.
    return true;
}

QString athleteMergeFieldText(const Athlete& athlete, const DatabaseIndex& index, GenderDesignation designation,
                              AthleteMergeField field)
{
    switch (field) {
    case AthleteMergeField::lastName:
        return athlete.lastName;
    case AthleteMergeField::firstName:
        return athlete.firstName;
    case AthleteMergeField::middleName:
        return athlete.middleName;
    case AthleteMergeField::preferredName:
        return athlete.preferredName;
    case AthleteMergeField::registrationID:
        return athlete.registrationID;
    case AthleteMergeField::schoolYear:
        return athlete.schoolYear;
    case AthleteMergeField::gender:
        return genderWord(athlete.gender, designation);
    case AthleteMergeField::birthDate:
        return slashDate(athlete.birthDate);
    case AthleteMergeField::team: {
        // A null result, when the index finds no team, gives empty text.
        const Team* team = index.team(athlete.teamID);
        return team ? team->code : QString();
    }
    case AthleteMergeField::group:
        return joinNonEmpty({athlete.groupCode, athlete.subgroupCode}, QStringLiteral("/"));
    }
    return {};
}

TeamMergeChoices defaultTeamChoices(const QUuid& survivorID, const QList<Team>& teams)
{
    // Team blanks are judged by the displayed text, so a joined field such as the address is blank
    // only when all its parts are. Type and registration always count as set and stay with the
    // kept team.
    return defaultChoices(allTeamMergeFields(), survivorID, teams, [](const Team& team, TeamMergeField field) {
        if (field == TeamMergeField::teamType || field == TeamMergeField::registration)
            return false;
        return isBlankOfSpacesAndTabs(teamMergeFieldText(team, field));
    });
}

QString teamMergeFieldText(const Team& team, TeamMergeField field)
{
    switch (field) {
    case TeamMergeField::code:
        return team.code;
    case TeamMergeField::name:
        return team.name;
    case TeamMergeField::shortName:
        return team.shortName;
    case TeamMergeField::lsc:
        return team.lsc;
    case TeamMergeField::division:
        return team.divisionCode;
    case TeamMergeField::teamType:
        return teamTypeDisplayName(team.teamType);
    case TeamMergeField::registration:
        return registrationTypeDisplayName(team.registration);
    case TeamMergeField::address:
        return joinNonEmpty({team.address, team.city, team.state, team.zip}, QStringLiteral(", "));
    case TeamMergeField::contact:
        return joinNonEmpty({team.dayPhone, team.email}, QStringLiteral(" \u00B7 "));
    case TeamMergeField::season:
        // Without this check a team with no season dates would yield a lone dash and not count as
        // blank in defaultTeamChoices. With one date set, the dash stays and the other side is
        // empty.
        if (!team.seasonStart.has_value() && !team.seasonEnd.has_value())
            return {};
        return slashDate(team.seasonStart) + QStringLiteral(" \u2013 ") + slashDate(team.seasonEnd);
    }
    return {};
}

} // namespace qvl
