#pragma once
// The frame of the panes that key one chosen item at a time: a list on the
// left (a meet's events, or a team's athletes) and on the right whatever
// the choice shows, with a divider between them that keeps its width. The
// frame owns the list (which the pane's constructor makes with `makeList`),
// the right side and the split; it redraws on every change of the store
// (once, after the events of the moment), follows the zoom, and swaps the
// right side's detail. What the rows hold, what the
// detail is and when it changes stay with the pane built on it.
//
// Event rows draw "#12A" in a 40-point column, the title, and a mark at the
// end: the team's count on a tinted capsule, or a check mark. Main thread
// only.

#include "ui/coalesced_call.h"
#include "ui/column_widths.h"
#include "ui/keyboard_flow.h"

#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QVBoxLayout;

namespace qvl {

class StoreFace;
class ResizableSplit;

// What an event row shows at its end.
enum class EventRowMark {
    count, // the number in the mark role, on a capsule when it is 1 or more
    check, // a green check mark when the mark role is true
};

// One event row of the list.
struct EventRow {
    QUuid id;
    QString number; // "#12A"
    QString title;  // also the row's tooltip
    QVariant mark;  // a count or a flag, as the frame's mark says
};

class KeyByEventFrame : public QWidget {
    Q_OBJECT
public:
    // The data of a row in the list.
    static constexpr int idRole = Qt::UserRole;
    static constexpr int numberRole = Qt::UserRole + 1;
    static constexpr int markRole = Qt::UserRole + 2;

    // Redraws from the open database now.
    virtual void refresh() = 0;
    // Comes on screen; the first show calls it.
    virtual void appear() {}

    // Gives the list the keyboard focus (the panes' way back to it).
    void focusList();
    // The list as the keyboard flow of a pane on the right sees it.
    FlowEventList flowEventList();
    // The titles of event rows that their rows cannot show whole.
    QStringList cutEventRows() const;

protected:
    // `store`'s changes redraw the pane. The list is 330 points wide at
    // first, 200 to 520 as dragged, its width kept under `widthKey`; the
    // right side keeps at least `rightMinimum` points.
    KeyByEventFrame(StoreFace& store, const QString& widthKey, double rightMinimum, QWidget* parent);

    QListWidget* list() const { return m_list; }
    QWidget* right() const { return m_right; }
    QWidget* detail() const { return m_detail; }

    // Draws the list's rows as event rows with `mark` at their end.
    void useEventRows(EventRowMark mark);
    // Makes the list, below `above` when there is one (a search field): the
    // pane's constructor calls it first, after making `above`, so that Tab
    // reaches what stands above the list before the list.
    QListWidget* makeList(QWidget* above = nullptr);
    // Puts `widget` on the right above the detail (a header).
    void addAboveDetail(QWidget* widget);

    // Refills the list without signals, keeping its scroll position: `fill`
    // adds the rows and selects the chosen one.
    void refillList(const std::function<void()>& fill);
    // Refills the list with event rows, selecting the row of `chosen`.
    void fillEventRows(const std::vector<EventRow>& rows, const std::optional<QUuid>& chosen);
    // The id of the list's selected row, if any.
    std::optional<QUuid> listChoice() const;

    // Drops the detail, then puts what `make` builds (with the right side as
    // its parent) in its place, filling the right side below its header.
    // The old detail goes first: a detail may keep state of this pane.
    void replaceDetail(const std::function<QWidget*(QWidget* parent)>& make);
    void dropDetail();

    // Redraws once the events of the moment are handled.
    void scheduleRefresh();

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyZoom();

    CoalescedCall m_redraw;
    QWidget* m_left;
    QListWidget* m_list = nullptr;
    QWidget* m_right;
    QVBoxLayout* m_rightLayout;
    ResizableSplit* m_split;
    QWidget* m_detail = nullptr;
};

} // namespace qvl
