/*
 * Keeps a grid's current cell and its text focus in step. Changes go through setCurrent and
 * assignField, each of which stores its new value before it emits; move, release and start are
 * built on them. After a move to a text cell, a chain of timers repeats the focus request while
 * that cell stays current and its field lacks the focus.
 */
#include "ui/flow_context.h"

#include <QTimer>

namespace qvl {

FlowContext::FlowContext(QObject* parent) : QObject(parent) {}

void FlowContext::setField(const std::optional<FlowFocus>& cell)
{
    assignField(cell, false);
}

void FlowContext::assignField(const std::optional<FlowFocus>& cell, bool announceAgain)
{
    const std::optional<FlowFocus> old = m_field;
    m_field = cell;
    if (cell) {
        // A re-focus finds the cell already stored in m_field, so without announceAgain its
        // request would never be emitted.
        if (old != cell || announceAgain)
            Q_EMIT focusRequested(*cell);
    } else if (old) {
        Q_EMIT focusReleased();
    }
    if (old == cell)
        return;

    // The current cell follows the focused field; focus leaving the current
    // text cell ends it, unless the current cell has already moved on or is
    // a toggle or choice (which took the focus away itself).
    if (cell) {
        if (m_at != cell || m_atKind != FlowCellKind::text)
            setCurrent(cell, FlowCellKind::text);
        return;
    }
    if (!old || m_at != old || m_atKind != FlowCellKind::text)
        return;
    setCurrent(std::nullopt, std::nullopt);
}

void FlowContext::setCurrent(const std::optional<FlowFocus>& cell, const std::optional<FlowCellKind>& kind)
{
    if (m_at == cell && m_atKind == kind)
        return;
    m_at = cell;
    m_atKind = kind;
    Q_EMIT currentChanged();
}

// Without a query the stored field is all there is to go by, so a cell just moved to counts as
// focused and no retry follows.
bool FlowContext::fieldHolds(const FlowFocus& cell) const
{
    if (m_focusedField)
        return m_focusedField() == cell;
    return m_field == cell;
}

void FlowContext::move(const FlowFocus& cell, const std::optional<FlowCellKind>& kind)
{
    // The commits run while m_at still names the row being left.
    if (m_at && m_at->row != cell.row)
        m_commits.commitAll();
    // This goes before assignField, which then finds the current cell already moved on; in the
    // other order, leaving a text cell for a toggle would first announce an empty current cell.
    setCurrent(cell, kind);
    if (kind == FlowCellKind::text) {
        assignField(cell, true);
        // A field that appears only after the move (scrolled into view, built
        // on demand) still gets the focus.
        QTimer::singleShot(m_refocusDelayMs, this, [this, cell] {
            // With 3 retries and a 30 ms delay, the requests repeat at about 30, 60, 90 and 120 ms
            // after the move.
            if (m_at == cell && !fieldHolds(cell))
                refocus(cell, 3);
        });
    } else if (m_field) {
        assignField(std::nullopt, false);
    }
}

void FlowContext::refocus(const FlowFocus& cell, int retries)
{
    assignField(cell, true);
    if (retries >= 1)
        scheduleRefocus(cell, retries);
}

void FlowContext::scheduleRefocus(const FlowFocus& cell, int retries)
{
    QTimer::singleShot(m_refocusDelayMs, this, [this, cell, retries] {
        if (m_at == cell && !fieldHolds(cell))
            refocus(cell, retries - 1);
    });
}

void FlowContext::release()
{
    // Editing ends before the commits run, so a commit registered by ending it is still run.
    if (m_endEditing)
        m_endEditing();
    m_commits.commitAll();
    setCurrent(std::nullopt, std::nullopt);
    if (m_field)
        assignField(std::nullopt, false);
}

void FlowContext::dropSelection()
{
    if (!m_at || m_atKind == FlowCellKind::text)
        return;
    setCurrent(std::nullopt, std::nullopt);
}

void FlowContext::start(const FlowStart::Place& place, const FlowGrid& grid)
{
    std::optional<FlowFocus> target;
    switch (place.kind) {
    case FlowStart::Place::Kind::column:
        // An empty grid has no front row to read; target then stays empty and nothing moves.
        if (!grid.rows.empty())
            target = grid.nearestCell(grid.rows.front().id, place.column);
        break;
    case FlowStart::Place::Kind::first:
        target = grid.firstCell();
        break;
    case FlowStart::Place::Kind::last:
        target = grid.lastCell();
        break;
    }
    if (!target)
        return;
    move(*target, grid.cellKind(*target));
}

} // namespace qvl
