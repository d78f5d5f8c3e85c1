#pragma once

// The key monitor of one keyboard flow grid: a widget of no size that a page
// places beside its grid. While it exists it looks at every key press and
// left mouse press of the application before the focused widget does (an
// application event filter), and takes the keys its grid uses (see
// KeyboardFlowCoordinator). It also keeps plain-key shortcuts from stealing
// those keys. Events for other windows pass untouched. Main thread only.

#include "ui/keyboard_flow_coordinator.h"

#include <QWidget>

namespace qvl {

class KeyboardFlowMonitor : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardFlowMonitor(QWidget* parent = nullptr);
    ~KeyboardFlowMonitor() override;

    // The page's latest flow (call whenever the grid changes).
    void setFlow(const KeyboardFlow& flow) { m_coordinator.setFlow(flow); }
    KeyboardFlowCoordinator& coordinator() { return m_coordinator; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFlowCoordinator m_coordinator;
    // A mouse press travels up the parent chain as copies; it counts once.
    ulong m_lastPressTime = 0;
    QPointF m_lastPressPosition;
    bool m_hasLastPress = false;
};

} // namespace qvl
