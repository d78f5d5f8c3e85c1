#pragma once
// The mark of a keyboard flow grid's current cell. A text cell shows where
// the keys go by its own focus; a toggle or choice cell does not hold the
// focus (the key monitor acts on it), so this ring is drawn around it
// instead. One ring serves a whole grid: cells register their widget, and
// the ring follows the context's current cell from widget to widget. It
// takes no mouse input. Main thread only.

#include "ui/flow_grid.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace qvl {

class FlowContext;

class FlowCursorRing : public QWidget {
    Q_OBJECT
public:
    // The ring lives in `host` (the grid's container) and follows `context`.
    FlowCursorRing(FlowContext* context, QWidget* host);

    // The widget that shows a cell; a later call for the cell replaces it.
    void setCellWidget(const FlowFocus& cell, QWidget* widget);
    void clearCells();

    // The widget the ring surrounds now (null while hidden).
    QWidget* target() const;

    static constexpr int kGap = 2;
    static constexpr int kWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    QPointer<FlowContext> m_context;
    QHash<FlowFocus, QPointer<QWidget>> m_cells;
    QPointer<QWidget> m_target;
};

} // namespace qvl
