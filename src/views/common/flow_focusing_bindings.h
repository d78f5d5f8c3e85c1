#pragma once
// The bindings that put a toggle or a choice control of a keyboard flow grid
// between the control and its value. Reading gives the value and moves
// nothing. Writing first makes the control's cell the grid's current cell
// (`FlowContext::move`: a pending text edit of another row is committed
// before anything else, and no text field keeps the focus), then writes the
// value: always both steps, in that order, even for an unchanged value or a
// cell that is already current. So a mouse click on a tick box stores a time
// still being typed in another row first, and the next key goes on from the
// clicked cell.
//
// Widgets show the value under a QSignalBlocker and write only from user
// signals (clicked, activated), so a redraw never writes. Main thread only.

#include "model/enums.h"
#include "ui/flow_context.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

// A two-way binding of a value: how to read it and how to write it.
template <typename T>
struct FlowBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    T value() const { return get(); }
    void write(const T& value) const { set(value); }
};

// The focusing form of `wrapped` for the cell `cell` of kind `kind` in the
// grid of `context`. A context that is gone writes the value alone.
template <typename T>
FlowBinding<T> flowFocusingBindingOf(FlowContext* context, FlowBinding<T> wrapped, const FlowFocus& cell,
                                     FlowCellKind kind)
{
    QPointer<FlowContext> guarded(context);
    FlowBinding<T> focusing;
    focusing.get = wrapped.get;
    focusing.set = [guarded, wrapped, cell, kind](const T& value) {
        if (guarded)
            guarded->move(cell, kind);
        wrapped.set(value);
    };
    return focusing;
}

// A tick box or flag toggle.
inline FlowBinding<bool> flowFocusingBinding(FlowContext* context, FlowBinding<bool> wrapped, const FlowFocus& cell,
                                             FlowCellKind kind = FlowCellKind::toggle)
{
    return flowFocusingBindingOf(context, std::move(wrapped), cell, kind);
}

// A choice among texts.
inline FlowBinding<QString> flowFocusingStringBinding(FlowContext* context, FlowBinding<QString> wrapped,
                                                      const FlowFocus& cell, FlowCellKind kind = FlowCellKind::choice)
{
    return flowFocusingBindingOf(context, std::move(wrapped), cell, kind);
}

// A result's status.
inline FlowBinding<ResultStatus> flowFocusingStatusBinding(FlowContext* context, FlowBinding<ResultStatus> wrapped,
                                                           const FlowFocus& cell,
                                                           FlowCellKind kind = FlowCellKind::choice)
{
    return flowFocusingBindingOf(context, std::move(wrapped), cell, kind);
}

// An optional athlete (a relay leg, a swimmer picker); always a choice cell.
inline FlowBinding<std::optional<QUuid>> flowFocusingChoiceBinding(FlowContext* context,
                                                                   FlowBinding<std::optional<QUuid>> wrapped,
                                                                   const FlowFocus& cell)
{
    return flowFocusingBindingOf(context, std::move(wrapped), cell, FlowCellKind::choice);
}

} // namespace qvl
