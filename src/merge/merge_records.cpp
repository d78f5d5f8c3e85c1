/*
 * Supplies what athlete and team merges have in common: the field lists, their titles, the copying
 * of one chosen field, the plan helpers and the text rules. The field lists come from the
 * EnumTraits tables, and a merge walks them in that order, copying each chosen field with the copy
 * functions. A plan reaches the store as a function that carries its own copy of the plan and
 * calls apply when it is run. The blank tests and mergedNotes then settle what happens to text the
 * user did not choose.
 */
#include "merge/merge_records.h"

#include "model/json_coding.h"
#include "model/text_fields.h"
#include "store/edits/store_edits.h"
#include "store/store_face.h"

#include <QSet>

#include <algorithm>

namespace qvl {

MergeClock systemMergeClock()
{
    // The time is read at each call of the clock, not when the clock is made, so a clock kept for
    // later still gives the current moment.
    return [] { return nowWholeSeconds(); };
}

const std::array<AthleteMergeField, 10>& allAthleteMergeFields()
{
    // Built once, on the first call, and shared by reference afterwards. The length 10 is written
    // here as well as in the traits table: if only the table grew, the added field would be left
    // out of every loop over this list.
    static const std::array<AthleteMergeField, 10> fields = [] {
        std::array<AthleteMergeField, 10> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = EnumTraits<AthleteMergeField>::cases[i].value;
        return out;
    }();
    return fields;
}

const std::array<TeamMergeField, 10>& allTeamMergeFields()
{
    static const std::array<TeamMergeField, 10> fields = [] {
        std::array<TeamMergeField, 10> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = EnumTraits<TeamMergeField>::cases[i].value;
        return out;
    }();
    return fields;
}

// The switch has no default label, so a compiler that checks enum switches can point out a new
// field without a title. The empty text after it is reached only by a value that is none of the
// cases.
QString mergeFieldTitle(AthleteMergeField field)
{
    switch (field) {
    case AthleteMergeField::lastName:
        return QStringLiteral("Last name");
    case AthleteMergeField::firstName:
        return QStringLiteral("First name");
    case AthleteMergeField::middleName:
        return QStringLiteral("Middle name");
    case AthleteMergeField::preferredName:
        return QStringLiteral("Preferred name");
    case AthleteMergeField::gender:
        return QStringLiteral("Gender");
    case AthleteMergeField::birthDate:
        return QStringLiteral("Birth date");
    case AthleteMergeField::team:
        return QStringLiteral("Team");
    case AthleteMergeField::registrationID:
        return QStringLiteral("Reg ID");
    case AthleteMergeField::schoolYear:
        return QStringLiteral("Class year");
    case AthleteMergeField::group:
        return QStringLiteral("Group");
    }
    return {};
}

QString mergeFieldTitle(TeamMergeField field)
{
    switch (field) {
    case TeamMergeField::code:
        return QStringLiteral("Code");
    case TeamMergeField::name:
        return QStringLiteral("Name");
    case TeamMergeField::shortName:
        return QStringLiteral("Short name");
    case TeamMergeField::lsc:
        return QStringLiteral("LSC");
    case TeamMergeField::teamType:
        return QStringLiteral("Type");
    case TeamMergeField::registration:
        return QStringLiteral("Registration");
    case TeamMergeField::division:
        return QStringLiteral("Division");
    case TeamMergeField::address:
        return QStringLiteral("Address");
    case TeamMergeField::contact:
        return QStringLiteral("Phone / email");
    case TeamMergeField::season:
        return QStringLiteral("Season");
    }
    return {};
}

// The source's blanks overwrite the target's value too, so a user can deliberately choose an empty
// field. The target's ID is left alone, because no case covers it.
void copyAthleteMergeField(AthleteMergeField field, const Athlete& source, Athlete& target)
{
    switch (field) {
    case AthleteMergeField::lastName:
        target.lastName = source.lastName;
        break;
    case AthleteMergeField::firstName:
        target.firstName = source.firstName;
        break;
    case AthleteMergeField::middleName:
        target.middleName = source.middleName;
        break;
    case AthleteMergeField::preferredName:
        target.preferredName = source.preferredName;
        break;
    case AthleteMergeField::gender:
        target.gender = source.gender;
        break;
    case AthleteMergeField::birthDate:
        target.birthDate = source.birthDate;
        break;
    case AthleteMergeField::team:
        // The second and third team slots stay as they are; mergedAthlete fills those separately.
        target.teamID = source.teamID;
        break;
    case AthleteMergeField::registrationID:
        target.registrationID = source.registrationID;
        break;
    case AthleteMergeField::schoolYear:
        // The three year fields move as one set, so that one athlete's class is not paired with
        // another's graduation year. If the copied hsGradYear is 0 or yearOfGraduation is missing,
        // mergedAthlete may still fill it from the other athletes.
        target.schoolYear = source.schoolYear;
        target.hsGradYear = source.hsGradYear;
        target.yearOfGraduation = source.yearOfGraduation;
        break;
    case AthleteMergeField::group:
        target.groupCode = source.groupCode;
        target.subgroupCode = source.subgroupCode;
        break;
    }
}

void copyTeamMergeField(TeamMergeField field, const Team& source, Team& target)
{
    switch (field) {
    case TeamMergeField::code:
        target.code = source.code;
        break;
    case TeamMergeField::name:
        target.name = source.name;
        break;
    case TeamMergeField::shortName:
        target.shortName = source.shortName;
        break;
    case TeamMergeField::lsc:
        target.lsc = source.lsc;
        break;
    case TeamMergeField::teamType:
        target.teamType = source.teamType;
        break;
    case TeamMergeField::registration:
        target.registration = source.registration;
        break;
    case TeamMergeField::division:
        target.divisionCode = source.divisionCode;
        break;
    case TeamMergeField::address:
        // The whole address comes from one team, so a street never ends up with another team's
        // city through this choice.
        target.mailTo = source.mailTo;
        target.address = source.address;
        target.city = source.city;
        target.state = source.state;
        target.zip = source.zip;
        target.country = source.country;
        break;
    case TeamMergeField::contact:
        target.dayPhone = source.dayPhone;
        target.evePhone = source.evePhone;
        target.fax = source.fax;
        target.email = source.email;
        break;
    case TeamMergeField::season:
        target.seasonStart = source.seasonStart;
        target.seasonEnd = source.seasonEnd;
        break;
    }
}

namespace {

// Keeps the given order. When the survivor is not in the list, the result equals the input.
QList<QUuid> withoutSurvivor(const QList<QUuid>& ids, const QUuid& survivorID)
{
    QList<QUuid> out;
    for (const QUuid& id : ids) {
        if (id != survivorID)
            out.append(id);
    }
    return out;
}

template <typename Choices>
size_t hashChoices(const Choices& choices, size_t seed)
{
    // std::map iterates in field order, so equal choices hash alike whatever order they were
    // inserted in. Each step feeds the previous hash back in as the seed.
    for (const auto& [field, id] : choices)
        seed = qHashMulti(seed, int(field), id);
    return seed;
}

} // namespace

QList<QUuid> AthleteMergePlan::mergedIDs() const
{
    return withoutSurvivor(athleteIDs, survivorID);
}

StoreMergePlan AthleteMergePlan::storePlan(MergeClock clock) const
{
    // The function returned below may run after this plan is gone, so it captures a copy rather
    // than `this`.
    const AthleteMergePlan plan = *this;
    // The ID list still includes the survivor. Building the plan changes no database; that happens
    // when the function is called, and its result is the summary from apply.
    return StoreMergePlan{survivorID, athleteIDs,
                          [plan, clock = std::move(clock)](TeamDatabase& db) { return plan.apply(db, clock); }};
}

QList<QUuid> TeamMergePlan::mergedIDs() const
{
    return withoutSurvivor(teamIDs, survivorID);
}

StoreMergePlan TeamMergePlan::storePlan(MergeClock clock) const
{
    // Copied for the same lifetime reason as in the athlete plan.
    const TeamMergePlan plan = *this;
    return StoreMergePlan{survivorID, teamIDs,
                          [plan, clock = std::move(clock)](TeamDatabase& db) { return plan.apply(db, clock); }};
}

QString DuplicateAthleteGroup::id() const
{
    QStringList texts;
    texts.reserve(athleteIDs.size());
    for (const QUuid& member : athleteIDs)
        texts.append(uuidText(member));
    // Sorting makes the ID independent of member order: groups listed as B, A and as A, B both
    // give "A|B". A repeated member is not removed and would change the ID.
    std::sort(texts.begin(), texts.end());
    return texts.join(QLatin1Char('|'));
}

size_t qHash(const AthleteActivity& activity, size_t seed)
{
    return qHashMulti(seed, activity.swims, activity.entries);
}

size_t qHash(const AthleteMergePlan& plan, size_t seed)
{
    // The order of the athletes counts, as it does in the plan's operator==: the same athletes
    // listed differently make a different plan.
    return hashChoices(plan.choices, qHashMulti(seed, plan.survivorID, plan.athleteIDs));
}

size_t qHash(const TeamMergePlan& plan, size_t seed)
{
    return hashChoices(plan.choices, qHashMulti(seed, plan.survivorID, plan.teamIDs));
}

size_t qHash(const DuplicateAthleteGroup& group, size_t seed)
{
    // Unlike id(), this depends on member order and on the reasons, which keeps it consistent with
    // the defaulted operator==.
    return qHashMulti(seed, group.athleteIDs, group.reasons);
}

bool isBlankText(const QString& text)
{
    // QString::trimmed drops every Unicode white space and line separator.
    return text.trimmed().isEmpty();
}

// A text holding just a line break is not blank here, although isBlankText calls it blank, so the
// two tests cannot be swapped freely.
bool isBlankOfSpacesAndTabs(const QString& text)
{
    return trimmedSpacesAndTabs(text).isEmpty();
}

QString mergedNotes(const QStringList& notes)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& note : notes) {
        // Trimming comes before the lookup, so notes that differ only in outer white space count
        // as repeats: "Fast ", "", "Fast" and "Tall" give "Fast" and "Tall" on two lines. Whole
        // notes are compared, with case, so a note that is merely contained in a longer one is
        // kept.
        const QString text = note.trimmed();
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        kept.append(text);
    }
    return kept.join(QLatin1Char('\n'));
}

// The set only answers whether an ID was met before; the list carries the order. A, B, A gives A,
// B.
QList<QUuid> uniquedIDs(const QList<QUuid>& ids)
{
    QList<QUuid> out;
    QSet<QUuid> seen;
    for (const QUuid& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}

std::vector<QUuid> uniquedIDs(const std::vector<QUuid>& ids)
{
    std::vector<QUuid> out;
    QSet<QUuid> seen;
    for (const QUuid& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out.push_back(id);
        }
    }
    return out;
}

} // namespace qvl
