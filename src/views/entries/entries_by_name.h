#pragma once
// Entries by name: the athletes of the team being entered on the left, each
// with the badge of its counted entries at the meet, a search field and the
// team pill above them; on the right the selected athlete's entry sheet, or
// "Pick an athlete". Makes no edits of its own. The selection and the search
// text live as long as the view; a new meet or team keeps them. Main thread
// only.

#include "ui/key_by_event_frame.h"
#include "views/entries/entries_by_name_model.h"

class QLabel;
class QListWidget;

namespace qvl {

class AthleteEntrySheet;
class StoreFace;
class SearchField;

// The data of an athlete's row in the list.
inline constexpr int kByNameAthleteIDRole = KeyByEventFrame::idRole;

class EntriesByName : public KeyByEventFrame {
    Q_OBJECT
public:
    EntriesByName(StoreFace& store, const QUuid& meetID, const QUuid& teamID, QWidget* parent = nullptr);

    EntriesByNameModel& model() { return m_model; }
    void setMeetID(const QUuid& meetID);
    void setTeamID(const QUuid& teamID);
    void selectAthlete(const std::optional<QUuid>& athleteID);
    void refresh() override;

    // ----- parts, for tests -----
    QListWidget* athleteList() const { return list(); }
    SearchField* searchField() const { return m_search; }
    QLabel* teamPill() const { return m_pill; }
    // The sheet on the right; null while "Pick an athlete" shows.
    AthleteEntrySheet* sheet() const;
    QWidget* rightPane() const { return detail(); }
    // The badge text of a listed athlete's row ("" without a badge).
    QString badgeText(const QUuid& athleteID) const;

private:
    void rebuildList();
    void rebuildRight();
    void listSelectionChanged();

    StoreFace& m_store;
    EntriesByNameModel m_model;
    SearchField* m_search;
    QLabel* m_pill;
};

} // namespace qvl
