/*
 * Holds the state of one merge: the ids asked for, the record to keep, the source record of each
 * field and, at the end, the summary. The records are looked up in the store again when needed, so
 * one deleted meanwhile drops out of the comparison. prepare() comes first and sets the starting
 * picks, keepAthlete() and chooseValue() change them, and merge() hands them to the store. The
 * preview combines the records with the same choices but stores nothing.
 */
#include "views/roster/athlete_merge_pane_model.h"

#include "merge/duplicate_athlete_finder.h"
#include "merge/merge_comparison.h"
#include "merge/merged_athlete.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/pluralized_count.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"

#include <QSet>

namespace qvl {

AthleteMergePaneModel::AthleteMergePaneModel(StoreFace& store, QList<QUuid> athleteIDs)
    : m_store(store), m_athleteIDs(std::move(athleteIDs))
{
}

// Keeps the order of the ids asked for and skips those without a record. Three ids with the middle
// one deleted give two athletes, the third now at index 1.
QList<Athlete> AthleteMergePaneModel::athletes() const
{
    const DatabaseIndex& index = m_store.index();
    QList<Athlete> found;
    for (const QUuid& id : m_athleteIDs) {
        if (const Athlete* athlete = index.athlete(id))
            found.append(*athlete);
    }
    return found;
}

void AthleteMergePaneModel::prepare()
{
    // The counts come first because the suggestion of a survivor uses them. With a survivor
    // already set, a repeated call renews the counts and leaves the user's picks alone. If none
    // could be suggested, the next call tries again.
    m_activity = athleteActivityByID(m_store.db());
    if (m_survivorID)
        return;
    const QList<Athlete> found = athletes();
    m_survivorID = suggestedSurvivor(found, m_activity);
    if (m_survivorID)
        m_choices = defaultAthleteChoices(*m_survivorID, found);
}

void AthleteMergePaneModel::keepAthlete(const Athlete& athlete)
{
    m_survivorID = athlete.id;
    m_choices = defaultAthleteChoices(athlete.id, athletes());
}

// Stores the record's id, not the value, so a later change of that record's field is followed by
// both preview and merge.
void AthleteMergePaneModel::chooseValue(AthleteMergeField field, const Athlete& athlete)
{
    m_choices[field] = athlete.id;
}

// A field without an entry counts as chosen for no record, and find() keeps the question from
// adding an entry.
bool AthleteMergePaneModel::isChosen(AthleteMergeField field, const Athlete& athlete) const
{
    const auto it = m_choices.find(field);
    return it != m_choices.end() && it->second == athlete.id;
}

QString AthleteMergePaneModel::heading() const
{
    return localized(QStringLiteral("Merge ")) + pluralizedCount(athletes().size(), QStringLiteral("athlete"));
}

bool AthleteMergePaneModel::hasSomethingToMerge() const
{
    return athletes().size() >= 2;
}

// The test of m_summary makes a merge a single event: once a summary is set, a second call is
// refused.
bool AthleteMergePaneModel::canMerge() const
{
    return !m_summary && m_survivorID && hasSomethingToMerge();
}

// Gathers the distinct values in sets, so a set with more than one member means disagreement.
// Blank registration ids and missing birth dates are left out: keys of blank, A and A make one
// member and give no reason, while A and B make two. The ids are compared in normalized form.
QStringList AthleteMergePaneModel::mismatchReasons() const
{
    const QList<Athlete> found = athletes();
    QSet<QString> registrationKeys;
    QSet<int> genders;
    QSet<QDate> birthDays;
    for (const Athlete& athlete : found) {
        const QString key = normalizedRegistrationID(athlete.registrationID);
        if (!key.isEmpty())
            registrationKeys.insert(key);
        genders.insert(int(athlete.gender));
        // Two moments of one calendar day are one birth date.
        if (athlete.birthDate)
            birthDays.insert(sharedGregorianCalendar().day(*athlete.birthDate));
    }
    QStringList reasons;
    if (registrationKeys.size() > 1)
        reasons.append(QStringLiteral("different Reg IDs"));
    if (genders.size() > 1)
        reasons.append(QStringLiteral("different genders"));
    if (birthDays.size() > 1)
        reasons.append(QStringLiteral("different birth dates"));
    return reasons;
}

// With differing ids and genders the middle of the sentence reads "different Reg IDs, different
// genders". No reasons give an empty string, on which the pane leaves out the warning row.
QString AthleteMergePaneModel::mismatchWarning() const
{
    const QStringList reasons = mismatchReasons();
    if (reasons.isEmpty())
        return {};
    return QStringLiteral("These records have ") + reasons.join(QStringLiteral(", "))
        + QStringLiteral(" \u2014 check they really are the same swimmer.");
}

std::optional<QStringList> AthleteMergePaneModel::keptAthletePreview() const
{
    if (!m_survivorID)
        return std::nullopt;
    const QList<Athlete> found = athletes();
    const Athlete* survivor = nullptr;
    QList<Athlete> others;
    for (const Athlete& athlete : found) {
        // The first record with the kept id becomes the survivor, and the rest are folded into it.
        // The pointer refers into found, which must stay unchanged until the merge below has used
        // it.
        if (athlete.id == *m_survivorID && !survivor)
            survivor = &athlete;
        else
            others.append(athlete);
    }
    // The kept record may have been deleted since it was picked.
    if (!survivor)
        return std::nullopt;
    const TeamDatabase& db = m_store.db();
    const Athlete merged
        = mergedAthlete(*survivor, others, m_choices, db.preferences, QDateTime::currentDateTime());
    QString teamCode;
    if (const Team* team = m_store.index().team(merged.teamID))
        teamCode = team->code;
    const QString birth = merged.birthDate ? screenDateText(*merged.birthDate) : QString();
    QStringList parts;
    // Blank parts are dropped, so the joined text has no doubled separators. Without a birth date
    // and a team, the name, the gender word and the registration id are what can remain.
    for (const QString& part : {merged.displayName(), genderWord(merged.gender, db.preferences.genderDesignation),
                                birth, teamCode, merged.registrationID}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

QString AthleteMergePaneModel::keptAthletePreviewText() const
{
    const std::optional<QStringList> parts = keptAthletePreview();
    return parts ? parts->join(QStringLiteral(" \u00B7 ")) : QString();
}

QString AthleteMergePaneModel::cellText(const Athlete& athlete, AthleteMergeField field) const
{
    return athleteMergeFieldText(athlete, m_store.index(), m_store.db().preferences.genderDesignation, field);
}

qint64 AthleteMergePaneModel::swims(const QUuid& athleteID) const
{
    // For an id without counted activity, value() gives a default entry and adds nothing to the
    // table.
    return m_activity.value(athleteID).swims;
}

qint64 AthleteMergePaneModel::entries(const QUuid& athleteID) const
{
    return m_activity.value(athleteID).entries;
}

void AthleteMergePaneModel::merge()
{
    if (!canMerge())
        return;
    AthleteMergePlan plan;
    plan.survivorID = *m_survivorID;
    // The plan lists the records that still exist, the survivor among them, not the ids first
    // asked for.
    for (const Athlete& athlete : athletes())
        plan.athleteIDs.append(athlete.id);
    plan.choices = m_choices;
    std::optional<MergeSummary> summary = edits::mergeAthletes(m_store, plan.storePlan());
    // When the store returns no summary, one with just a title stands in. m_summary is thus set
    // either way, which moves the pane to its last page and makes canMerge() false.
    if (!summary) {
        summary = MergeSummary{};
        summary->title = QStringLiteral("Merge Athletes");
    }
    m_summary = std::move(summary);
}

} // namespace qvl
