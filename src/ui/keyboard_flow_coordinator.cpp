/*
 * Turns key and mouse events into moves and edits of one grid through the callbacks of the current
 * KeyboardFlow. handle() first rules out events of other windows and keys with command modifiers,
 * then sends Tab, arrows and typed characters to the private methods, returning whether the event
 * was taken. Tab and vertical moves share m_goal and m_lastMoved, which let a column survive rows
 * that lack it; type-ahead keeps its own text and time. Installed coordinators also share a stack,
 * which Tab consults before entering a grid.
 */
#include "ui/keyboard_flow_coordinator.h"

#include "model/text_fields.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace qvl {

namespace {

// Holds plain pointers without owning them, so a coordinator has to leave the stack before it
// dies.
QList<KeyboardFlowCoordinator*>& monitorStack()
{
    static QList<KeyboardFlowCoordinator*> stack;
    return stack;
}

// Measured from the previous key, not the first: keys at 0, 900 and 1800 ms build one text, while
// a gap of exactly 1000 starts a new one.
constexpr qint64 typeAheadPauseMs = 1000;

} // namespace

KeyboardFlowCoordinator::KeyboardFlowCoordinator(ViewWindow viewWindow)
    : m_viewWindow(std::move(viewWindow)), m_clockMs([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

KeyboardFlowCoordinator::~KeyboardFlowCoordinator()
{
    // Without this the stack would keep a dangling pointer that another grid's tabIntoGrid would
    // follow.
    uninstall();
}

void KeyboardFlowCoordinator::install()
{
    if (m_installed)
        return;
    monitorStack().append(this);
    m_installed = true;
}

void KeyboardFlowCoordinator::uninstall()
{
    m_installed = false;
    monitorStack().removeAll(this);
}

bool KeyboardFlowCoordinator::handle(const FlowKeyEvent& event, bool dryRun)
{
    if (!m_flow)
        return false;
    // Two levels of absence: an empty optional means the view is gone, and a null pointer inside
    // it means the view is in no window. Both let the event pass.
    const std::optional<const void*> viewWindow = m_viewWindow ? m_viewWindow() : std::nullopt;
    if (!viewWindow)
        return false;
    // Keys typed into a sheet or another window never reach a grid behind it.
    if (!*viewWindow || !event.window || event.window != *viewWindow)
        return false;
    // A click is reported to the page but still returned as not taken, so it reaches the widget
    // under the mouse.
    if (event.type == FlowKeyEvent::Type::leftMouseDown) {
        if (!dryRun && m_flow->release)
            m_flow->release();
        return false;
    }
    if (event.type != FlowKeyEvent::Type::keyDown)
        return false;
    if (event.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;

    const KeyboardFlow& flow = *m_flow;
    const std::optional<FlowFocus> cur = flow.current ? flow.current() : std::nullopt;
    const std::optional<FlowCellKind> kind = cur ? flow.grid.cellKind(*cur) : std::nullopt;
    const bool shift = event.modifiers & Qt::ShiftModifier;

    // Reads *cur without a check: it is called only where `kind` has a value, which requires a
    // current cell. The key counts as taken even when the page set no `act`.
    auto act = [&](const FlowAction& action) {
        if (!dryRun && flow.act)
            flow.act(*cur, action);
        return true;
    };

    switch (event.key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool backwards = event.key == Qt::Key_Backtab || shift;
        if (!cur)
            return tabIntoGrid(event, backwards, dryRun);
        if (!dryRun)
            tabMove(*cur, backwards);
        return true;
    }
    // On other kinds of cell the space goes on to the focused control, and so do the deleting and
    // sideways keys below unless the cell is a choice.
    case Qt::Key_Space:
        if (kind == FlowCellKind::toggle)
            return act(FlowAction::makeToggle());
        if (kind == FlowCellKind::choice)
            return act(FlowAction::makeStep(1));
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (kind == FlowCellKind::choice)
            return act(FlowAction::makeClear());
        return false;
    case Qt::Key_Escape:
        if (cur && flow.escape) {
            if (!dryRun)
                flow.escape();
            return true;
        }
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (kind == FlowCellKind::choice)
            return act(FlowAction::makeStep(event.key == Qt::Key_Left ? -1 : 1));
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // With Shift held, the arrow is left to the focused control.
        if (!cur || shift)
            return false;
        if (!dryRun)
            verticalMove(*cur, event.key == Qt::Key_Down ? 1 : -1);
        return true;
    default:
        if (kind == FlowCellKind::choice)
            return typeAhead(event, *cur, dryRun);
        return false;
    }
}

bool KeyboardFlowCoordinator::tabIntoGrid(const FlowKeyEvent& event, bool backwards, bool dryRun)
{
    // Runs before canEnter is asked, so an active grid in the same window wins over one that could
    // be entered. The `current` and canEnter callbacks are asked in a dry run too, so they should
    // only answer and change nothing.
    for (KeyboardFlowCoordinator* other : std::as_const(monitorStack())) {
        if (other == this || !other->m_viewWindow)
            continue;
        const std::optional<const void*> window = other->m_viewWindow();
        if (!window || !*window || *window != event.window)
            continue;
        // Another grid of this window is active and handles the Tab itself.
        if (other->m_flow && other->m_flow->current && other->m_flow->current())
            return false;
    }
    // Shift-Tab does not enter a grid from outside.
    if (backwards)
        return false;
    if (!m_flow->canEnter || !m_flow->canEnter())
        return false;
    if (!dryRun && m_flow->enter)
        m_flow->enter();
    return true;
}

void KeyboardFlowCoordinator::tabMove(const FlowFocus& cur, bool backwards)
{
    // Copies: the hooks below may replace the flow.
    const KeyboardFlow flow = *m_flow;
    // The page's hook goes first, and true from it ends the move. Otherwise the search below uses
    // the grid as it stood before the hook ran.
    if (flow.tab && flow.tab(cur, backwards))
        return;

    const std::vector<FlowRow>& rows = flow.grid.rows;
    const auto rowIt = std::find_if(rows.begin(), rows.end(), [&](const FlowRow& r) { return r.id == cur.row; });
    std::optional<FlowFocus> target;
    // The current row is no longer in the grid, so the move restarts from the first cell, or from
    // the last when going backwards.
    if (rowIt == rows.end()) {
        target = backwards ? flow.grid.lastCell() : flow.grid.firstCell();
    } else if (!backwards) {
        // Compares columns instead of looking for the current cell, so it works even if that cell
        // is gone. It relies on ascending columns: with 1, 3 and 5, both 3 and 4 lead to 5.
        for (const FlowCell& cell : rowIt->cells) {
            if (cell.column > cur.column) {
                target = FlowFocus{rowIt->id, cell.column};
                break;
            }
        }
        // A wrapping grid stays in its row: after column 5 of 1, 3 and 5 comes 1 again. Otherwise
        // rows without cells are skipped, and `leave` is called when none is left.
        if (!target && flow.grid.wrapsInRow) {
            if (!rowIt->cells.empty())
                target = FlowFocus{rowIt->id, rowIt->cells.front().column};
        } else if (!target) {
            for (auto it = rowIt + 1; it != rows.end(); ++it) {
                if (!it->cells.empty()) {
                    target = FlowFocus{it->id, it->cells.front().column};
                    break;
                }
            }
        }
    } else {
        for (auto it = rowIt->cells.rbegin(); it != rowIt->cells.rend(); ++it) {
            if (it->column < cur.column) {
                target = FlowFocus{rowIt->id, it->column};
                break;
            }
        }
        if (!target && flow.grid.wrapsInRow) {
            if (!rowIt->cells.empty())
                target = FlowFocus{rowIt->id, rowIt->cells.back().column};
        } else if (!target) {
            // A reverse iterator made from rowIt points at the row before it, so the search from
            // row 2 begins at row 1.
            for (auto it = std::make_reverse_iterator(rowIt); it != rows.rend(); ++it) {
                if (!it->cells.empty()) {
                    target = FlowFocus{it->id, it->cells.back().column};
                    break;
                }
            }
        }
    }

    if (target) {
        if (flow.go)
            flow.go(*target);
        // Recorded so that verticalMove can tell whether the user is still where this move ended;
        // the goal becomes the new column.
        m_lastMoved = target;
        m_goal = target->column;
    } else if (flow.leave) {
        flow.leave(backwards);
    }
}

void KeyboardFlowCoordinator::verticalMove(const FlowFocus& cur, int direction)
{
    const KeyboardFlow flow = *m_flow;
    // The remembered column survives rows that lack it, as long as the
    // current cell is still the one this monitor moved to.
    const qint64 column = (m_goal && m_lastMoved == cur) ? *m_goal : cur.column;
    const std::vector<FlowRow>& rows = flow.grid.rows;
    const auto rowIt = std::find_if(rows.begin(), rows.end(), [&](const FlowRow& r) { return r.id == cur.row; });
    if (rowIt != rows.end()) {
        const qsizetype count = static_cast<qsizetype>(rows.size());
        // Rows where nearestCell finds nothing are passed over. Running off either end, or a
        // current row missing from the grid, leads to leaveVertically.
        for (qsizetype j = (rowIt - rows.begin()) + direction; j >= 0 && j < count; j += direction) {
            if (const std::optional<FlowFocus> target = flow.grid.nearestCell(rows[size_t(j)].id, column)) {
                if (flow.go)
                    flow.go(*target);
                m_lastMoved = target;
                m_goal = column;
                return;
            }
        }
    }
    if (flow.leaveVertically)
        flow.leaveVertically(direction, column);
}

bool KeyboardFlowCoordinator::typeAhead(const FlowKeyEvent& event, const FlowFocus& cur, bool dryRun)
{
    if (event.text.isEmpty())
        return false;
    if (containsNonAlphanumeric(event.text))
        return false;
    // The checks above decide whether the key is taken, so a dry run gives the same answer while
    // the buffer and its time stay untouched.
    if (dryRun)
        return true;
    const qint64 now = m_clockMs();
    if (m_typedAtMs && now - *m_typedAtMs < typeAheadPauseMs)
        m_typed += event.text;
    else
        m_typed = event.text;
    m_typedAtMs = now;
    // Hands over the whole text so far, not the last key: "b" and then a quick "a" arrive as "b"
    // and "ba".
    if (m_flow->act)
        m_flow->act(cur, FlowAction::makeType(m_typed));
    return true;
}

std::optional<qsizetype> flowChoiceIndex(const QString& typed, const QStringList& options)
{
    const QString query = trimmedSpacesAndTabs(typed.toLower());
    if (query.isEmpty() || options.isEmpty())
        return std::nullopt;
    // Two full passes, so a title's beginning beats a word inside an earlier option: for "fr" with
    // "200 Free" and "Free Relay" the result is 1, though option 0 also has a matching word.
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options.at(i).toLower().startsWith(query))
            return i;
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QStringList words = wordsOfLettersAndDigits(options.at(i).toLower());
        if (std::any_of(words.begin(), words.end(), [&](const QString& w) { return w.startsWith(query); }))
            return i;
    }
    return std::nullopt;
}

} // namespace qvl
