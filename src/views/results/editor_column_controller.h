#pragma once
// The editor column beside an event's swims and the keyboard hand-off around
// it: which swim the column edits (exactly one selected), what it says
// otherwise, how Tab starts keying from the event list or the swims list,
// and how the editor passes the keyboard on to the next or previous swim and
// back to the event list.
//
// Keying follows the order frozen when it began, so a time that re-sorts the
// list does not change where Tab goes next; a selection made by hand renews
// the order. Each move sets a one-shot entry request (`FlowStart`, with a
// new token) before it selects the next swim; the editor shown next enters
// its grid there and clears it.

#include "ui/flow_grid.h"
#include "ui/keyboard_flow.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
struct KeyByEventState;

// What the column shows.
enum class EditorColumnContent { editor, selectSwim, manySelected };

// What the editor of one swim gets from the column: where to enter its grid
// (taken once), and the calls through which it hands the keyboard on.
struct ResultEditorHandOff {
    std::function<std::optional<FlowStart>()> takeStart;
    // Tab past the last cell (false), Shift-Tab before the first (true).
    std::function<void(bool)> onLeave;
    std::function<bool(int)> hasSwim;
    // Up (-1) or Down (+1) out of the grid from a column.
    std::function<void(int, qint64)> onVertical;
    std::function<void()> onEscape;
};

class EditorColumnController {
public:
    // `listedIDs` gives the pane's swims in list order.
    EditorColumnController(StoreFace& store, KeyByEventState& state, FlowEventList eventList,
                           std::function<std::vector<QUuid>()> listedIDs);

    void setEventList(FlowEventList eventList) { m_eventList = std::move(eventList); }
    void setSwimsListFocused(bool focused) { m_swimsListFocused = focused; }
    bool swimsListFocused() const { return m_swimsListFocused; }

    EditorColumnContent content() const;
    // The edited swim: the one selected swim while the database holds it.
    std::optional<QUuid> editedSwim() const;
    // "3 swims selected" and the batch message; "Select a swim" and its hint.
    QString emptyTitle() const;
    QString emptyMessage() const;

    // The frozen order while it holds the selected swim, else the list order.
    std::vector<QUuid> keyingOrder() const;
    const std::optional<std::vector<QUuid>>& keyOrder() const { return m_keyOrder; }

    // The pending entry request of the next editor; the editor takes it.
    const std::optional<FlowStart>& editorStart() const { return m_editorStart; }
    std::optional<FlowStart> takeEditorStart();

    // The calls handed to the editor shown for the edited swim.
    ResultEditorHandOff handOff();

    // The editor's calls.
    void leaveEditor(bool backward);
    void moveEditorVertically(int step, qint64 column);
    bool hasSwim(int offset) const;
    void escape();

    // Tab with no grid cell current.
    bool canStartKeying() const;
    void startKeying(const std::vector<QUuid>& order);

    // The swims list's selection changed (by the flow or by hand).
    void selectionChanged();
    // The pane's event or round changed: prunes the selection to the listed
    // swims and forgets the frozen order.
    void eventOrRoundChanged();

private:
    bool resultExists(const QUuid& id) const;
    void selectByFlow(const QUuid& id, const FlowStart::Place& place);

    StoreFace& m_store;
    KeyByEventState& m_state;
    FlowEventList m_eventList;
    std::function<std::vector<QUuid>()> m_listedIDs;
    std::optional<FlowStart> m_editorStart;
    std::optional<std::vector<QUuid>> m_keyOrder;
    bool m_flowMoving = false;
    bool m_swimsListFocused = false;
};

} // namespace qvl
