/*
 * Holds one team's officials at one meet as a list in memory: loadList fills it from the user
 * settings, the edit methods change it, and only save writes it back. listChanged goes out for
 * loading, adding and removing; setOfficial and setSession change a row without it, so a listener
 * that rebuilds its rows is not set off by them.
 */
#include "views/database/dsv_officials_sheet_model.h"

#include "platform/user_defaults.h"

#include <algorithm>

namespace qvl {

// m_sessions is worked out from m_meet, not from the parameter, which has been moved from by then;
// m_meet must stay declared before it.
DsvOfficialsSheetModel::DsvOfficialsSheetModel(Meet meet, Team team, UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_meet(std::move(meet)), m_team(std::move(team)), m_defaults(defaults),
      m_sessions(sessionNumbers(m_meet))
{
}

std::vector<qint64> DsvOfficialsSheetModel::sessionNumbers(const Meet& meet)
{
    std::vector<qint64> numbers;
    for (const Session& s : meet.sessions)
        numbers.push_back(s.number);
    for (const MeetEvent& e : meet.entryEvents())
        numbers.push_back(e.session);
    // Sessions 2 and 1 with entry events in 3, 1 and 0 give [1, 2, 3]. unique drops only equal
    // neighbours, so the sort has to come first.
    std::erase_if(numbers, [](qint64 n) { return n <= 0; });
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (numbers.empty())
        numbers.push_back(1);
    return numbers;
}

QString DsvOfficialsSheetModel::captionLine() const
{
    return (m_team.name.isEmpty() ? m_team.code : m_team.name) + QStringLiteral(" \u00b7 ") + m_meet.name;
}

void DsvOfficialsSheetModel::loadList()
{
    m_list = DSVEntriesExport::loadOfficials(m_meet.id, m_team.id, m_defaults);
    Q_EMIT listChanged();
}

void DsvOfficialsSheetModel::addOfficial()
{
    OfficialInfo official;
    official.sessions = m_sessions;
    m_list.push_back(official);
    Q_EMIT listChanged();
}

void DsvOfficialsSheetModel::removeOfficial(const QUuid& id)
{
    const auto removed = std::erase_if(m_list, [&](const OfficialInfo& o) { return o.id == id; });
    if (removed > 0)
        Q_EMIT listChanged();
}

DsvOfficialsSheetModel::OfficialInfo DsvOfficialsSheetModel::official(const QUuid& id) const
{
    const auto it = std::find_if(m_list.begin(), m_list.end(), [&](const OfficialInfo& o) { return o.id == id; });
    if (it != m_list.end())
        return *it;
    OfficialInfo blank;
    blank.id = id;
    return blank;
}

void DsvOfficialsSheetModel::setOfficial(const OfficialInfo& official)
{
    const auto it =
        std::find_if(m_list.begin(), m_list.end(), [&](const OfficialInfo& o) { return o.id == official.id; });
    if (it != m_list.end())
        *it = official;
}

void DsvOfficialsSheetModel::setSession(const QUuid& id, qint64 session, bool on)
{
    // An id that is gone gives a blank official here, which setOfficial then drops.
    OfficialInfo o = official(id);
    // Erased even when ticking, so a second tick adds no duplicate.
    std::erase(o.sessions, session);
    if (on)
        o.sessions.push_back(session);
    std::sort(o.sessions.begin(), o.sessions.end());
    setOfficial(o);
}

void DsvOfficialsSheetModel::save()
{
    DSVEntriesExport::saveOfficials(m_list, m_meet.id, m_team.id, m_defaults);
}

} // namespace qvl
