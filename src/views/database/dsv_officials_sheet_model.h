#pragma once

// The officials sheet without its widgets: the officials one team provides at
// one meet, edited as the sheet's own copy and stored in the user settings
// only on Save. Main thread.

#include "formats/dsv/dsv_officials_store.h"
#include "model/meet.h"
#include "model/team.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

class UserDefaults;

class DsvOfficialsSheetModel : public QObject {
    Q_OBJECT
public:
    using OfficialInfo = DSVEntriesExport::OfficialInfo;

    DsvOfficialsSheetModel(Meet meet, Team team, UserDefaults& defaults, QObject* parent = nullptr);

    // The sessions an official can serve in: the meet's session numbers and
    // those of its entry events, above 0, ascending, once; [1] when none.
    static std::vector<qint64> sessionNumbers(const Meet& meet);
    const std::vector<qint64>& offeredSessions() const { return m_sessions; }

    // "Team name (else code) · Meet name".
    QString captionLine() const;

    // Replaces the copy with the stored list (empty when none is readable).
    void loadList();
    const std::vector<OfficialInfo>& list() const { return m_list; }

    // A new official: group WKR, no gender, every offered session.
    void addOfficial();
    // Removes every official with the id.
    void removeOfficial(const QUuid& id);
    // The official with the id; a blank one (group WKR, no sessions) when it
    // is gone.
    OfficialInfo official(const QUuid& id) const;
    // Replaces the first official with that id; nothing when it is gone.
    void setOfficial(const OfficialInfo& official);
    // Ticks or unticks a session: the number once when ticked, the list
    // sorted.
    void setSession(const QUuid& id, qint64 session, bool on);

    // Stores the copy (blank names dropped; none left removes the key).
    void save();

Q_SIGNALS:
    // Officials were added, removed or loaded (the rows change).
    void listChanged();

private:
    Meet m_meet;
    Team m_team;
    UserDefaults& m_defaults;
    std::vector<qint64> m_sessions;
    std::vector<OfficialInfo> m_list;
};

} // namespace qvl
