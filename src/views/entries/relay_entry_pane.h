#pragma once
// The pane of entries by event for a relay event: a header (the event's
// title, the team chip, "Use relay splits", "Add Relay", "Find Best Relay"
// and the "Relay Tools" menu), then the team's relays as cards, or an empty
// state that says how lineups are built. The cards' athlete choices form one
// keyboard grid: Tab from the event list lands on the first card's leg 1,
// arrows move through the choices and Esc gives the focus back.
//
// A new event or team starts the pane afresh ("Use relay splits" on again,
// no pending command). Cards are kept per relay and updated in place on
// each publish. Every edit goes through `RelayEntryModel` and the cards'
// models. Main thread only.

#include "views/entries/entries_by_event.h"
#include "views/entries/relay_entry_model.h"

#include "ui/keyboard_flow.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

class QCheckBox;
class QStackedWidget;

namespace qvl {

class CopyRelaysSheet;
class DataWindowStore;
class EmptyState;
class RelayCardView;

class RelayEntryPane : public EntryPane {
    Q_OBJECT
public:
    RelayEntryPane(StoreFace& store, const QUuid& meetID, const QUuid& teamID, const QUuid& eventID,
                   FlowEventList eventList, DataWindowStore* dataWindow, QWidget* parent = nullptr);
    ~RelayEntryPane() override;

    void setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID) override;

    RelayEntryModel& model() { return m_model; }
    const std::vector<MeetEntry>& relays() const { return m_relays; }
    void refresh() override;
    // The data window the copy sheet's meet picker lists by.
    void setDataWindow(DataWindowStore* dataWindow) { m_dataWindow = dataWindow; }

    // The tools, as their buttons and menu items run them.
    void addRelay();
    void findBestRelay();
    void copySummary();
    CopyRelaysSheet* openCopySheet();

    // ----- parts, for tests -----
    RelayCardView* cardView(const QUuid& entryID) const { return m_cards.value(entryID); }
    std::vector<RelayCardView*> cardsInOrder() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* teamChip() const { return m_teamChip; }
    QCheckBox* splitsSwitch() const { return m_splits; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* findBestButton() const { return m_findBest; }
    QToolButton* toolsButton() const { return m_tools; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    EmptyState* emptyState() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }
    CopyRelaysSheet* copySheet() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuildHeader();
    void rebuildList();
    void installFlow();
    void highlightCurrent() override;
    void apply(const FlowCommand& command);
    void leaveGrid();
    void buildToolsMenu();
    RelayCardView* makeCard(const QUuid& entryID);

    StoreFace& m_store;
    RelayEntryModel m_model;
    FlowEventList m_eventList;
    DataWindowStore* m_dataWindow;
    std::unique_ptr<DataWindowStore> m_ownDataWindow;
    std::vector<MeetEntry> m_relays;
    FlowGrid m_grid;
    std::optional<QUuid> m_scrolledTo;

    QLabel* m_title;
    QLabel* m_teamChip;
    QCheckBox* m_splits;
    QPushButton* m_add;
    QPushButton* m_findBest;
    QToolButton* m_tools;
    QMenu* m_toolsMenu;
    QStackedWidget* m_stack;
    EmptyState* m_empty;
    QHash<QUuid, RelayCardView*> m_cards;
    std::vector<QUuid> m_order;
    QPointer<CopyRelaysSheet> m_copySheet;
};

} // namespace qvl
