/*
 * Works out what the by-name view shows, reading the store afresh at each call so that no result
 * goes stale after an edit. The meet, team, selection and search text are the only state, and
 * changing one of them notifies nobody: the caller has to redraw.
 */
#include "views/entries/entries_by_name_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/eligibility_engine.h"
#include "model/database_index.h"
#include "model/json_coding.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "views/common/view_lookups.h"

namespace qvl {

EntriesByNameModel::EntriesByNameModel(StoreFace& store, const QUuid& meetID, const QUuid& teamID)
    : m_store(store), m_meetID(meetID), m_teamID(teamID)
{
}

QList<Athlete> EntriesByNameModel::athletes() const
{
    // Works on a copy: the team and the kept athletes are filled in per call, and the stored
    // filter holds just the search text between calls.
    AthleteFilter filter = m_filter;
    filter.teamID = m_teamID;
    // Whoever the meet names (entered, or in a relay leg) or is selected
    // stays listed when inactive; every other test still applies.
    QSet<QUuid> keeping;
    const DatabaseIndex& index = m_store.index();
    for (const MeetEntry& entry : index.entriesByMeet.value(m_meetID)) {
        for (const auto& leg : entry.relayLegs) {
            if (leg)
                keeping.insert(*leg);
        }
        if (entry.athleteID)
            keeping.insert(*entry.athleteID);
    }
    if (m_selected)
        keeping.insert(*m_selected);
    filter.keeping = keeping;
    return filter.apply(m_store.db().athletes, index);
}

QString EntriesByNameModel::detailLine(const Athlete& athlete) const
{
    const qint64 age = ageAtMeet(athlete, lookupMeetForView(m_store, m_meetID));
    // An age below 1 is left out, which leaves the gender alone on the line.
    return rawValue(athlete.gender) + (age >= 1 ? QStringLiteral(" \u00B7 age ") + QString::number(age) : QString());
}

QString EntriesByNameModel::badge(const Athlete& athlete) const
{
    const auto counts = EligibilityEngine::entryCounts(athlete.id, m_meetID, std::nullopt, m_store.index());
    // The sum is tested, so two relays and no individual entry still show "0+2", while 0 and 0
    // give no badge.
    if (counts.individual + counts.relay < 1)
        return {};
    return QString::number(counts.individual) + QLatin1Char('+') + QString::number(counts.relay);
}

QString EntriesByNameModel::teamCode() const
{
    return m_store.index().teamCode(m_teamID);
}

std::optional<Athlete> EntriesByNameModel::selectedAthlete() const
{
    if (!m_selected)
        return std::nullopt;
    // Returns a copy, so the caller holds no pointer into the index.
    if (const Athlete* athlete = m_store.index().athlete(*m_selected))
        return *athlete;
    return std::nullopt;
}

} // namespace qvl
