#pragma once
// Entries by name: the athletes of the team being entered on the left, each
// with the badge of its counted entries at the meet, a search field and the
// team pill above them; on the right the selected athlete's entry sheet, or
// "Pick an athlete". Makes no edits of its own. The selection and the search
// text live as long as the view; a new meet or team keeps them. Main thread
// only.

#include "views/entries/entries_by_name_model.h"

#include <QWidget>

class QLabel;
class QListWidget;

namespace qvl {

class AthleteEntrySheet;
class DatabaseStore;
class ResizableSplit;
class SearchField;

// The data of an athlete's row in the list.
inline constexpr int kByNameAthleteIDRole = Qt::UserRole;

class EntriesByName : public QWidget {
    Q_OBJECT
public:
    EntriesByName(DatabaseStore& store, const QUuid& meetID, const QUuid& teamID, QWidget* parent = nullptr);

    EntriesByNameModel& model() { return m_model; }
    void setMeetID(const QUuid& meetID);
    void setTeamID(const QUuid& teamID);
    void selectAthlete(const std::optional<QUuid>& athleteID);
    void refresh();

    // ----- parts, for tests -----
    QListWidget* athleteList() const { return m_list; }
    SearchField* searchField() const { return m_search; }
    QLabel* teamPill() const { return m_pill; }
    // The sheet on the right; null while "Pick an athlete" shows.
    AthleteEntrySheet* sheet() const;
    QWidget* rightPane() const { return m_rightPane; }
    // The badge text of a listed athlete's row ("" without a badge).
    QString badgeText(const QUuid& athleteID) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void scheduleRefresh();
    void rebuildList();
    void rebuildRight();
    void listSelectionChanged();

    DatabaseStore& m_store;
    EntriesByNameModel m_model;
    bool m_refreshPending = false;
    ResizableSplit* m_split;
    SearchField* m_search;
    QLabel* m_pill;
    QListWidget* m_list;
    QWidget* m_right;
    QWidget* m_rightPane = nullptr;
};

} // namespace qvl
