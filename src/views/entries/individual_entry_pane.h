#pragma once
// The pane of entries by event for an individual swimming event: a header
// (the event's title, the team badge, the cut line, the "Swim up", "Only
// qualified" and "Inactive" switches, "Check Cuts…" and the name search), the
// list of the team's athletes who may swim the event with their tick boxes
// and, for entered athletes, the entry editor (Exh, Alt, Bonus, Scr, custom
// time, heat, lane), and a footer with "Enter all listed" and "Remove all".
// The whole list can be worked from the keyboard as one grid (Tab across an
// athlete's boxes and round again, Up and Down to the same box of the next
// athlete, Space ticks, Esc back to the event list).
//
// Rows are computed once each time the store publishes a database; the row
// widgets are kept per athlete and updated in place, so that the keyboard
// cursor, the focus and a time being typed survive a tick elsewhere. Every
// edit goes through `IndividualEntryModel`. Main thread only.

#include "views/common/elided_label.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/individual_entry_model.h"

#include "ui/keyboard_flow.h"

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

class QCheckBox;

class QHBoxLayout;

namespace qvl {

class ElidedLabel;

class OptionalTimeField;
class SearchField;
class SeedSlotField;

// One athlete's row of the list.
class IndividualEntryRowView : public QWidget {
    Q_OBJECT
public:
    explicit IndividualEntryRowView(QWidget* parent = nullptr);

    QCheckBox* tick() const { return m_tick; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* badgeLabel() const { return m_badge; }
    QLabel* detailLabel() const { return m_detail; }
    QLabel* bonusLabel() const { return m_bonus; }
    QLabel* tagLabel() const { return m_tag; }
    QLabel* seedLabel() const { return m_seed; }
    QWidget* editor() const { return m_editor; }
    QCheckBox* flagBox(qint64 column) const;
    OptionalTimeField* timeField() const { return m_time; }
    SeedSlotField* heatField() const { return m_heat; }
    SeedSlotField* laneField() const { return m_lane; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class IndividualEntryPane;
    // A ticked row too narrow for the whole name, or the whole detail line
    // under it, beside the entry's boxes puts the boxes on a line of their
    // own below them.
    void fitEditor();

    QHBoxLayout* m_line = nullptr;
    QHBoxLayout* m_below = nullptr;
    QCheckBox* m_tick;
    ElidedLabel* m_name;
    QLabel* m_badge;
    ElidedLabel* m_detail;
    QLabel* m_bonus;
    QLabel* m_tag;
    QLabel* m_seed;
    QWidget* m_editor;
    QCheckBox* m_exh;
    QCheckBox* m_alt;
    QCheckBox* m_bonusBox;
    QCheckBox* m_scr;
    OptionalTimeField* m_time;
    SeedSlotField* m_heat;
    SeedSlotField* m_lane;
    bool m_highlighted = false;
    std::optional<QUuid> m_entryID;
};

// The host's state the pane reads and writes: the athlete filter and the two
// switches, which stay as they are while the coach steps through events.
struct IndividualPaneState {
    AthleteFilter* filter = nullptr;
    bool* swimUp = nullptr;
    bool* onlyQualified = nullptr;
};

class IndividualEntryPane : public EntryPane {
    Q_OBJECT
public:
    IndividualEntryPane(StoreFace& store, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID,
                        IndividualPaneState state, FlowEventList eventList, QWidget* parent = nullptr);

    void setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID) override;

    IndividualEntryModel& model() { return m_model; }
    // The rows as last published.
    const std::vector<IndividualEntryRow>& rows() const { return m_rows; }
    // Recomputes the rows and updates the widgets now.
    void refresh() override;

    // The row menu as it would open now (the caller owns it).
    QMenu* makeRowMenu(const QUuid& athleteID, QWidget* parent);
    const std::optional<FlowFocus>& resumeAt() const { return m_resumeAt; }

    // ----- parts, for tests -----
    IndividualEntryRowView* rowView(const QUuid& athleteID) const { return m_rowViews.value(athleteID); }
    // The row views top to bottom.
    std::vector<IndividualEntryRowView*> rowViewsInOrder() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* teamBadge() const { return m_teamBadge; }
    QLabel* cutsLabel() const { return m_cuts; }
    QCheckBox* swimUpSwitch() const { return m_swimUpBox; }
    QCheckBox* onlyQualifiedSwitch() const { return m_onlyQualifiedBox; }
    QCheckBox* inactiveSwitch() const { return m_inactiveBox; }
    QPushButton* checkCutsButton() const { return m_checkCuts; }
    SearchField* searchField() const { return m_search; }
    QPushButton* enterAllButton() const { return m_enterAll; }
    QPushButton* removeAllButton() const { return m_removeAll; }

protected:
    bool event(QEvent* event) override;

private:
    void pushState();
    void rebuildHeader();
    void rebuildList();
    void updateRowView(IndividualEntryRowView* view, const IndividualEntryRow& row, double zoom, bool comma);
    IndividualEntryRowView* makeRowView(const QUuid& athleteID);
    void installFlow();
    void highlightCurrent() override;
    const IndividualEntryRow* rowOf(const QUuid& athleteID) const;
    void tickClicked(const QUuid& athleteID, bool checked);
    void flagClicked(const QUuid& athleteID, qint64 column, bool checked);
    void leaveGrid();
    void enterGrid();
    void showRowMenu(const QUuid& athleteID, const QPoint& global);

    StoreFace& m_store;
    IndividualEntryModel m_model;
    IndividualPaneState m_state;
    FlowEventList m_eventList;
    std::vector<IndividualEntryRow> m_rows;
    FlowGrid m_grid;
    std::optional<FlowFocus> m_resumeAt;

    QLabel* m_title;
    QLabel* m_teamBadge;
    QLabel* m_cuts;
    QCheckBox* m_swimUpBox;
    QCheckBox* m_onlyQualifiedBox;
    QCheckBox* m_inactiveBox;
    QPushButton* m_checkCuts;
    SearchField* m_search;
    QPushButton* m_enterAll;
    QPushButton* m_removeAll;
    QHash<QUuid, IndividualEntryRowView*> m_rowViews;
    std::vector<QUuid> m_order;
};

} // namespace qvl
