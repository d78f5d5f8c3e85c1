/*
 * Decides what the column beside the swims list shows and moves the selection from swim to swim as
 * the editor hands the keyboard on. The selection lives in the shared KeyByEventState; whether a
 * selected swim still exists is looked up in the store each time. Moves made here set m_flowMoving
 * before they write the selection, and the next selectionChanged call uses that flag up, which
 * keeps the frozen keying order in place. A selection change without the flag freezes the current
 * list order anew.
 */
#include "views/results/editor_column_controller.h"

#include "model/team_database.h"
#include "store/store_face.h"
#include "views/results/results_event_list_model.h"

#include <algorithm>

namespace qvl {

namespace {

// Finds the first match. The index is signed, so callers can step below 0 and let their range
// check end the walk.
std::optional<qsizetype> positionOf(const std::vector<QUuid>& order, const QUuid& id)
{
    const auto found = std::find(order.begin(), order.end(), id);
    if (found == order.end())
        return std::nullopt;
    return qsizetype(found - order.begin());
}

} // namespace

EditorColumnController::EditorColumnController(StoreFace& store, KeyByEventState& state,
                                               FlowEventList eventList, std::function<std::vector<QUuid>()> listedIDs)
    : m_store(store), m_state(state), m_eventList(std::move(eventList)), m_listedIDs(std::move(listedIDs))
{
}

bool EditorColumnController::resultExists(const QUuid& id) const
{
    const auto& results = m_store.db().results;
    return std::any_of(results.cbegin(), results.cend(), [&](const SwimResult& swim) { return swim.id == id; });
}

// The selection can still name a swim that has since left the database, so a single selected ID
// counts only while the store holds it. The editor's moves all start from this answer.
std::optional<QUuid> EditorColumnController::editedSwim() const
{
    if (m_state.selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_state.selection.cbegin();
    if (!resultExists(id))
        return std::nullopt;
    return id;
}

EditorColumnContent EditorColumnController::content() const
{
    if (editedSwim())
        return EditorColumnContent::editor;
    // One selected swim that no longer exists ends up here with size 1 and shows the same prompt
    // as an empty selection.
    return m_state.selection.size() >= 2 ? EditorColumnContent::manySelected : EditorColumnContent::selectSwim;
}

QString EditorColumnController::emptyTitle() const
{
    if (content() == EditorColumnContent::manySelected)
        return QString::number(m_state.selection.size()) + QStringLiteral(" swims selected");
    return QStringLiteral("Select a swim");
}

QString EditorColumnController::emptyMessage() const
{
    if (content() == EditorColumnContent::manySelected)
        return QStringLiteral("Right-click for exhibition, status or delete on all of them; select one to key it.");
    return QStringLiteral("Add swims from entries or the roster, then key the time, splits, place and any DQ.");
}

// Example: the order was frozen as A, B, C and keying A's time re-sorts the list to B, C, A. Tab
// from A still finds A at position 0 and goes on to B, where the live list would have put A last.
std::vector<QUuid> EditorColumnController::keyingOrder() const
{
    if (m_keyOrder && m_state.selection.size() == 1 && positionOf(*m_keyOrder, *m_state.selection.cbegin()))
        return *m_keyOrder;
    return m_listedIDs();
}

// Copies the request and then clears it, so a second call gets nothing and an editor rebuilt later
// does not jump back to the entry cell.
std::optional<FlowStart> EditorColumnController::takeEditorStart()
{
    std::optional<FlowStart> start = m_editorStart;
    m_editorStart.reset();
    return start;
}

void EditorColumnController::selectByFlow(const QUuid& id, const FlowStart::Place& place)
{
    // Request and flag are both set before the selection is written, so whatever reacts to the new
    // selection finds them ready. The new token tells this request from an earlier one for the
    // same place.
    m_editorStart = FlowStart{place, QUuid::createUuid()};
    m_flowMoving = true;
    m_state.selection = {id};
}

// The hooks capture this controller by pointer, so it must outlive the editor that holds them.
ResultEditorHandOff EditorColumnController::handOff()
{
    ResultEditorHandOff hooks;
    hooks.takeStart = [this] { return takeEditorStart(); };
    hooks.onLeave = [this](bool backward) { leaveEditor(backward); };
    hooks.hasSwim = [this](int offset) { return hasSwim(offset); };
    hooks.onVertical = [this](int step, qint64 column) { moveEditorVertically(step, column); };
    hooks.onEscape = [this] { escape(); };
    return hooks;
}

void EditorColumnController::leaveEditor(bool backward)
{
    const std::optional<QUuid> edited = editedSwim();
    if (!edited)
        return;
    const std::vector<QUuid> order = keyingOrder();
    const auto position = positionOf(order, *edited);
    if (!position)
        return;
    const qsizetype step = backward ? -1 : 1;
    // Steps over swims deleted since the order was frozen. With A, B, C and B deleted, Tab from A
    // selects C at its first cell, and Shift-Tab from C selects A at its last.
    for (qsizetype i = *position + step; i >= 0 && i < qsizetype(order.size()); i += step) {
        if (resultExists(order[size_t(i)])) {
            selectByFlow(order[size_t(i)], backward ? FlowStart::Place::last() : FlowStart::Place::first());
            return;
        }
    }
    // No swim is left in that direction, so the keyboard goes back to the event list if one is
    // attached.
    if (m_eventList.focus)
        m_eventList.focus();
}

void EditorColumnController::moveEditorVertically(int step, qint64 column)
{
    // A zero step would find the edited swim itself and send it a needless new entry request.
    if (step == 0)
        return;
    const std::optional<QUuid> edited = editedSwim();
    if (!edited)
        return;
    const std::vector<QUuid> order = keyingOrder();
    const auto position = positionOf(order, *edited);
    if (!position)
        return;
    // Keeps the column while changing swims. Unlike leaveEditor, running off either end changes
    // nothing, so the keyboard stays in the grid.
    for (qsizetype i = *position + step; i >= 0 && i < qsizetype(order.size()); i += step) {
        if (resultExists(order[size_t(i)])) {
            selectByFlow(order[size_t(i)], FlowStart::Place::atColumn(column));
            return;
        }
    }
}

bool EditorColumnController::hasSwim(int offset) const
{
    const std::optional<QUuid> edited = editedSwim();
    if (!edited)
        return false;
    const std::vector<QUuid> order = keyingOrder();
    const auto position = positionOf(order, *edited);
    if (!position)
        return false;
    // In an order of three, position 0 with offset -1 gives -1 and position 2 with offset 1 gives
    // 3; both are out of range and answer false.
    const qsizetype target = *position + offset;
    return target >= 0 && target < qsizetype(order.size());
}

void EditorColumnController::escape()
{
    if (m_eventList.focus)
        m_eventList.focus();
}

bool EditorColumnController::canStartKeying() const
{
    const bool focused = (m_eventList.isFocused && m_eventList.isFocused()) || m_swimsListFocused;
    return focused && !m_listedIDs().empty();
}

void EditorColumnController::startKeying(const std::vector<QUuid>& order)
{
    m_editorStart = FlowStart{FlowStart::Place::first(), QUuid::createUuid()};
    m_keyOrder = order;
    // A selected swim that is part of the order stays selected and only gets the entry request.
    // Otherwise keying starts at the first swim, flagged as a flow move so that selectionChanged
    // keeps the order just stored.
    if (m_state.selection.size() == 1 && positionOf(order, *m_state.selection.cbegin()))
        return;
    if (!order.empty()) {
        m_flowMoving = true;
        m_state.selection = {order.front()};
    }
}

void EditorColumnController::selectionChanged()
{
    if (m_flowMoving) {
        m_flowMoving = false;
        return;
    }
    m_keyOrder = m_listedIDs();
}

void EditorColumnController::eventOrRoundChanged()
{
    QSet<QUuid> listed;
    for (const QUuid& id : m_listedIDs())
        listed.insert(id);
    // The intersection can only shrink the selection, so comparing sizes is enough to see a
    // change, and an unchanged selection is not written again.
    const QSet<QUuid> kept = m_state.selection & listed;
    if (kept.size() != m_state.selection.size())
        m_state.selection = kept;
    m_keyOrder.reset();
}

} // namespace qvl
