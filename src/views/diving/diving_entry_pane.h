#pragma once
// The entries-by-event pane of a diving event: a header (the event, its
// number of dives and board, the team badge, "Dive-certified only" and a name
// search), the team's divers with their tick boxes on the left and, on the
// right, the dive sheet of the selected diver's entry (or a placeholder that
// enters the diver). The diver list is a one-column keyboard grid: Space ticks
// a diver in or out, Tab on an entered diver goes into the sheet, Tab past the
// sheet's end on to the next diver, Escape back to the event list.
//
// Row widgets are kept per athlete and updated in place; the sheet editor is
// rebuilt only when another entry is shown. Every edit goes through
// `DivingEntryPaneModel` or the editor's model. Main thread only.

#include "views/diving/diving_entry_pane_model.h"
#include "views/entries/entries_by_event.h"

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

class QCheckBox;

namespace qvl {

class DiveSheetEditor;
class SearchField;

// One diver's line of the list.
class DivingEntryRowView : public QWidget {
    Q_OBJECT
public:
    explicit DivingEntryRowView(QWidget* parent = nullptr);

    QCheckBox* tick() const { return m_tick; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* detailLabel() const { return m_detail; }
    QLabel* summaryLabel() const { return m_summary; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on, bool selected);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class DivingEntryPane;
    QCheckBox* m_tick;
    QLabel* m_name;
    QLabel* m_seal;
    QLabel* m_detail;
    QLabel* m_summary;
    bool m_highlighted = false;
};

class DivingEntryPane : public EntryPane {
    Q_OBJECT
public:
    DivingEntryPane(StoreFace& store, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID,
                    FlowEventList eventList, QWidget* parent = nullptr);

    void setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID) override;
    DivingEntryPaneModel& model() { return m_model; }
    const std::vector<DivingEntryRow>& rows() const { return m_rows; }
    const std::optional<QUuid>& selectedAthlete() const { return m_athleteID; }
    void selectAthlete(const std::optional<QUuid>& athleteID);
    // Ticks a listed diver in or out, as the tick box does.
    void setEntered(const QUuid& athleteID, bool entered);
    void refresh() override;
    // The row menu as it would open now (the caller owns it).
    QMenu* makeRowMenu(const QUuid& athleteID, QWidget* parent);

    // ----- parts, for tests -----
    DivingEntryRowView* rowView(const QUuid& athleteID) const { return m_rowViews.value(athleteID); }
    QLabel* titleLabel() const { return m_title; }
    QLabel* boardLabel() const { return m_board; }
    QLabel* teamBadge() const { return m_badge; }
    QCheckBox* certifiedSwitch() const { return m_certified; }
    SearchField* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    DiveSheetEditor* editor() const;
    QWidget* detail() const { return m_detail; }
    QPushButton* enterButton() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuildHeader();
    void rebuildList();
    void rebuildDetail();
    void installFlow();
    void highlightCurrent() override;
    void leaveSheet(bool backwards);
    void focusEventList();
    const DivingEntryRow* rowOf(const QUuid& athleteID) const;
    void showRowMenu(const QUuid& athleteID, const QPoint& global);

    StoreFace& m_store;
    DivingEntryPaneModel m_model;
    FlowEventList m_eventList;
    std::vector<DivingEntryRow> m_rows;
    FlowGrid m_grid;
    std::optional<QUuid> m_athleteID;

    QLabel* m_title;
    QLabel* m_board;
    QLabel* m_badge;
    QCheckBox* m_certified;
    SearchField* m_search;
    QLabel* m_count;
    QWidget* m_detailHost;
    QWidget* m_detail = nullptr;
    QPointer<DiveSheetEditor> m_editor;
    QPointer<QPushButton> m_enterButton;
    std::optional<QUuid> m_detailKey; // the entry or athlete the detail shows
    int m_detailKind = -1;
    QHash<QUuid, DivingEntryRowView*> m_rowViews;
};

// Makes the Entries page show this pane for diving events.
void installDivingEntryPane();

} // namespace qvl
