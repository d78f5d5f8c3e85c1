#pragma once
// The picker of the team being entered at a meet, shared by the entry pages.
// Entries are made one team at a time; the team chosen for a meet is
// remembered per meet on this computer (see per_meet_memory.h), so coming
// back to a meet brings its team back.
//
// The picker holds the host's team (the host reads `teamID()` and hears
// `teamIDChanged`). Every change of that team after the picker came on
// screen, whoever makes it (the user, the host, or the picker following a
// new meet), is remembered for the meet, and a chosen team also becomes the
// navigation state's team; "Choose a team…" forgets the meet's team and
// leaves the navigation state's as it was. Setting the team it already holds
// changes and writes nothing. Main thread only.

#include <QUuid>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace qvl {

class DatabaseIndex;
class StoreFace;
class PageNavigation;
class UserDefaults;
struct TeamDatabase;

// The team to preselect for a meet: the remembered team while the database
// still has it; else the only team of a database with exactly one; else the
// one team all the meet's entries count for (by `entryTeamID`), even when
// that team is gone from the database; else none.
std::optional<QUuid> defaultTeamID(const QUuid& meetID, const TeamDatabase& database, const DatabaseIndex& index,
                                   UserDefaults& defaults);

// Whether the database's teams hold one with the ID (a scan of the list).
bool databaseHasTeam(const TeamDatabase& database, const std::optional<QUuid>& teamID);

class EntriesTeamPicker : public QWidget {
    Q_OBJECT
public:
    // `defaults` is where the memories live (the standard user defaults
    // when null).
    EntriesTeamPicker(StoreFace& store, PageNavigation& navigation, QWidget* parent = nullptr,
                      UserDefaults* defaults = nullptr);

    const std::optional<QUuid>& meetID() const { return m_meetID; }
    // A new meet; once the picker is on screen the team follows it.
    void setMeetID(const std::optional<QUuid>& meetID);

    const std::optional<QUuid>& teamID() const { return m_teamID; }
    // A write of the bound team (also the user's choice in the list).
    void setTeamID(const std::optional<QUuid>& teamID);

    // The picker came on screen: the team follows the meet. Runs once; the
    // first show calls it.
    void appear();
    bool hasAppeared() const { return m_appeared; }

    // Takes the meet's default team; keeps the current one when there is no
    // default and the database still has it; else none.
    void syncTeamWithMeet();

    QComboBox* comboBox() const { return m_combo; }
    // Rebuilds the list of teams from the open database.
    void refresh();

Q_SIGNALS:
    void teamIDChanged(const std::optional<QUuid>& teamID);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void teamChanged(const std::optional<QUuid>& teamID);

    StoreFace& m_store;
    PageNavigation& m_navigation;
    UserDefaults& m_defaults;
    QLabel* m_label;
    QComboBox* m_combo;
    std::optional<QUuid> m_meetID;
    std::optional<QUuid> m_teamID;
    bool m_appeared = false;
};

} // namespace qvl
