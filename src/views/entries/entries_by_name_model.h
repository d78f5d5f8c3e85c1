#pragma once
// The rules of entries by name apart from its widgets: the athletes of the
// team being entered (an inactive one only while the meet names them in an
// entry or relay leg, or while selected), each with its detail line and the
// badge of its counted entries, the team pill's code, and the athlete whose
// sheet the right-hand side shows. Reads the store at each call; makes no
// edits. Main thread only.

#include "model/athlete.h"
#include "ui/athlete_filter.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class StoreFace;

class EntriesByNameModel {
public:
    EntriesByNameModel(StoreFace& store, const QUuid& meetID, const QUuid& teamID);

    void setMeetID(const QUuid& id) { m_meetID = id; }
    void setTeamID(const QUuid& id) { m_teamID = id; }
    const QUuid& meetID() const { return m_meetID; }
    const QUuid& teamID() const { return m_teamID; }
    // Only the search text is edited here.
    void setSearch(const QString& text) { m_filter.search = text; }
    const QString& search() const { return m_filter.search; }
    void setSelectedID(const std::optional<QUuid>& id) { m_selected = id; }
    const std::optional<QUuid>& selectedID() const { return m_selected; }

    QList<Athlete> athletes() const;
    // "F · age 12".
    QString detailLine(const Athlete& athlete) const;
    // "3+1", "0+2"; empty without a counted entry.
    QString badge(const Athlete& athlete) const;
    QString teamCode() const;
    // The selected athlete while the database holds it.
    std::optional<Athlete> selectedAthlete() const;

private:
    StoreFace& m_store;
    QUuid m_meetID;
    QUuid m_teamID;
    std::optional<QUuid> m_selected;
    AthleteFilter m_filter;
};

} // namespace qvl
