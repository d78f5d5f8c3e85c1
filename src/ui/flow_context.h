#pragma once

// The state of one keyboard flow grid and the moves on it.
//
// A grid has one current cell (`at`, with its kind `atKind`) and a text focus
// (`field`: the cell whose text field holds, or is to take, the keyboard
// focus). Pages move the current cell; text fields follow `field` through
// `focusRequested` and report clicks into them with `setField`. Whenever
// `field` changes the grid applies one rule: a field that takes the focus
// becomes the current cell, and focus leaving the current text cell for
// nowhere in the grid ends the current cell.
//
// This class holds no widgets. The container that shows the grid (FlowScope)
// gives it two hooks: how to end the editing of the focused field, and which
// grid cell's field really holds the keyboard focus. Main thread only.

#include "ui/flow_commits.h"
#include "ui/flow_grid.h"

#include <QObject>

#include <functional>
#include <optional>

namespace qvl {

class FlowContext : public QObject {
    Q_OBJECT
public:
    explicit FlowContext(QObject* parent = nullptr);

    const std::optional<FlowFocus>& field() const { return m_field; }
    const std::optional<FlowFocus>& at() const { return m_at; }
    const std::optional<FlowCellKind>& atKind() const { return m_atKind; }
    FlowCommits& commits() { return m_commits; }

    // A text field of the grid took the focus (`cell`) or the focus left the
    // grid's fields (none).
    void setField(const std::optional<FlowFocus>& cell);

    bool isAt(const FlowFocus& cell) const { return m_at == cell; }

    // Makes a cell current. A change of row first runs every pending commit.
    // A text cell gets the text focus (re-asserted up to four times, 30 ms
    // apart, until its field holds it); any other kind takes the focus from
    // the grid's text field, so that keys reach the key monitor.
    void move(const FlowFocus& cell, const std::optional<FlowCellKind>& kind);
    // Gives the text focus to a cell now and, while the cell stays current
    // and its field does not hold the focus, again every 30 ms, `retries`
    // more times.
    void refocus(const FlowFocus& cell, int retries);
    // Leaves the grid: ends editing in the focused field, runs the pending
    // commits and makes no cell current.
    void release();
    // Forgets a current toggle or choice cell; a text cell stays. Commits
    // nothing.
    void dropSelection();
    // Enters the grid at a place: a column of the first row, the first cell
    // or the last cell. Nothing happens when there is no such cell.
    void start(const FlowStart::Place& place, const FlowGrid& grid);

    // Hooks of the container.
    void setEndEditingHook(std::function<void()> hook) { m_endEditing = std::move(hook); }
    void setFocusedFieldQuery(std::function<std::optional<FlowFocus>()> query) { m_focusedField = std::move(query); }
    // The pause between focus re-assertions (30 ms).
    void setRefocusDelay(int ms) { m_refocusDelayMs = ms; }

Q_SIGNALS:
    // `field` was set to a cell (also again to the same cell, by a re-focus):
    // that cell's text field takes the keyboard focus.
    void focusRequested(const qvl::FlowFocus& cell);
    // `field` became none: the grid's focused text field gives the focus up.
    void focusReleased();
    // `at` or `atKind` changed.
    void currentChanged();

private:
    void setCurrent(const std::optional<FlowFocus>& cell, const std::optional<FlowCellKind>& kind);
    void assignField(const std::optional<FlowFocus>& cell, bool announceAgain);
    bool fieldHolds(const FlowFocus& cell) const;
    void scheduleRefocus(const FlowFocus& cell, int retries);

    std::optional<FlowFocus> m_field;
    std::optional<FlowFocus> m_at;
    std::optional<FlowCellKind> m_atKind;
    FlowCommits m_commits;
    std::function<void()> m_endEditing;
    std::function<std::optional<FlowFocus>()> m_focusedField;
    int m_refocusDelayMs = 30;
};

// What a text field in a grid cell is given: its grid and its own cell. The
// field takes the focus when the grid asks for its cell and reports a click
// into it with `FlowContext::setField`.
struct FlowFieldFocus {
    FlowContext* binding = nullptr;
    FlowFocus key;

    // True exactly when the grid's `field` holds this cell.
    bool isFocused() const { return binding && binding->field() == key; }
};

} // namespace qvl
