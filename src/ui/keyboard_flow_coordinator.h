#pragma once

// The key rules of a keyboard flow grid, apart from any widget: given one
// key-down or mouse-down, decide whether the grid takes it (and act) or lets
// it go on to the focused control unchanged.
//
// Keys are Qt keys: Shift-Tab arrives as Key_Backtab; the Delete key is
// Key_Backspace and Forward Delete is Key_Delete. Control, Alt and Meta
// (the Command key's stand-in is Control) always let a key pass, so menu
// shortcuts keep working. Return is never taken: it reaches the focused field.
//
// Every coordinator that is installed sits on one process-wide stack, in the
// order of installation; Tab with no current cell defers to any other grid of
// the same window that has one. Main thread only.

#include "ui/keyboard_flow.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>

namespace qvl {

// One event as the coordinator sees it. `window` identifies the window the
// event was sent to (null when none).
struct FlowKeyEvent {
    enum class Type { leftMouseDown, keyDown, other };

    Type type = Type::other;
    int key = 0; // a Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text; // the characters the key produces
    const void* window = nullptr;
};

class KeyboardFlowCoordinator {
public:
    // `viewWindow` tells where the monitor's own view is: none when the view
    // is gone, a null pointer while it is in no window, else its window.
    using ViewWindow = std::function<std::optional<const void*>()>;

    explicit KeyboardFlowCoordinator(ViewWindow viewWindow);
    ~KeyboardFlowCoordinator();
    KeyboardFlowCoordinator(const KeyboardFlowCoordinator&) = delete;
    KeyboardFlowCoordinator& operator=(const KeyboardFlowCoordinator&) = delete;

    // The page's latest flow; the remembered column, last move and typed text
    // stay.
    void setFlow(std::optional<KeyboardFlow> flow) { m_flow = std::move(flow); }
    const std::optional<KeyboardFlow>& flow() const { return m_flow; }

    // Puts the coordinator on the monitor stack (once).
    void install();
    // Takes it off the stack.
    void uninstall();
    bool isInstalled() const { return m_installed; }

    // True when the grid takes the event. With `dryRun` nothing is called
    // and nothing remembered: the answer only says whether the event would
    // be taken (used to keep plain-key shortcuts off the grid's keys).
    bool handle(const FlowKeyEvent& event, bool dryRun = false);

    // The clock of the type-ahead buffer, in milliseconds.
    void setClock(std::function<qint64()> clockMs) { m_clockMs = std::move(clockMs); }

    const std::optional<qint64>& goal() const { return m_goal; }
    const QString& typed() const { return m_typed; }

private:
    bool tabIntoGrid(const FlowKeyEvent& event, bool backwards, bool dryRun);
    void tabMove(const FlowFocus& cur, bool backwards);
    void verticalMove(const FlowFocus& cur, int direction);
    bool typeAhead(const FlowKeyEvent& event, const FlowFocus& cur, bool dryRun);

    ViewWindow m_viewWindow;
    std::optional<KeyboardFlow> m_flow;
    bool m_installed = false;
    std::optional<qint64> m_goal;
    std::optional<FlowFocus> m_lastMoved;
    QString m_typed;
    std::optional<qint64> m_typedAtMs; // none: the distant past
    std::function<qint64()> m_clockMs;
};

// The type-ahead match of a choice: the first option whose lower-cased title
// starts with the trimmed, lower-cased typed text; else the first option with
// a word (a run of letters and digits) that starts with it; none for a blank
// text, no options or no match.
std::optional<qsizetype> flowChoiceIndex(const QString& typed, const QStringList& options);

// The option `by` places away from `current`, held at the first and the last
// option (no wrap-around). When `current` is not among the options, a
// positive step counts from just before the first option and a step of 0 or
// less from just after the last, so +1 gives the first and 0 the last. None
// for no options. Arrow keys on choice cells and the lists that step through
// their items use it.
template <typename List, typename T = typename List::value_type>
std::optional<T> flowChoiceStep(const List& options, const std::optional<std::type_identity_t<T>>& current,
                                qint64 by)
{
    const qint64 count = qint64(options.size());
    if (count == 0)
        return std::nullopt;
    qint64 start = by > 0 ? -1 : count;
    if (current) {
        for (qint64 i = 0; i < count; ++i) {
            if (options[i] == *current) {
                start = i;
                break;
            }
        }
    }
    // Steps come from keys and counts, never near the limits of qint64;
    // the clamp below keeps any sum inside the list.
    const qint64 target = std::clamp(start + std::clamp(by, -count - 1, count + 1), qint64(0), count - 1);
    return options[target];
}

} // namespace qvl
