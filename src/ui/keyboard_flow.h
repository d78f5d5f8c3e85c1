#pragma once

#include "ui/flow_grid.h"

#include <functional>
#include <optional>

namespace qvl {

// What a page hands the key monitor for one grid: the grid as it now stands
// and the callbacks through which the monitor moves and edits it. Pages
// replace the whole value whenever their grid changes.
struct KeyboardFlow {
    FlowGrid grid;
    // The current cell (pages return their context's `at`).
    std::function<std::optional<FlowFocus>()> current;
    // Make a cell current (pages call FlowContext::move with the grid's kind).
    std::function<void(const FlowFocus&)> go;
    // Apply an action to a toggle or choice cell (pages publish a FlowCommand).
    std::function<void(const FlowFocus&, const FlowAction&)> act;
    // Asked first on Tab (false) or Shift-Tab (true) while a cell is
    // current; true means the page handled the key.
    std::function<bool(const FlowFocus&, bool)> tab;
    // Tab went past the last cell (false) or Shift-Tab before the first (true).
    std::function<void(bool)> leave;
    // Down below the last row (+1) or Up above the first (-1), with the column
    // the user is moving in.
    std::function<void(int, qint64)> leaveVertically;
    // Escape while a cell is current.
    std::function<void()> escape;
    // Whether Tab with no cell current may enter this grid.
    std::function<bool()> canEnter;
    // Enter the grid (pages make its first cell current).
    std::function<void()> enter;
    // A left mouse-down happened in the grid's window (pages drop a current
    // toggle or choice).
    std::function<void()> release;
};

// Handed by a page to a pane that shows a grid beside a list of events:
// whether the list holds the keyboard focus, and how to give it back.
struct FlowEventList {
    std::function<bool()> isFocused;
    std::function<void()> focus;
};

} // namespace qvl
