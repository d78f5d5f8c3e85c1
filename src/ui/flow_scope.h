#pragma once

// The container of one keyboard flow grid: owns the grid's state
// (FlowContext) and its pending commits, and lets the fields inside find
// them. A page puts its grid's widgets inside one FlowScope and builds its
// rows, cells and KeyboardFlow from `context()`.

#include "ui/flow_context.h"

#include <QWidget>

namespace qvl {

class FlowScope : public QWidget {
    Q_OBJECT
public:
    explicit FlowScope(QWidget* parent = nullptr);
    ~FlowScope() override;

    FlowContext* context() const { return m_context; }

    // The pending commits of the grid that holds `widget`, if any.
    static FlowCommits* commitsFor(const QWidget* widget);

private:
    FlowContext* m_context;
};

} // namespace qvl
