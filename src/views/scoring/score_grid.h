#pragma once

// The running score grid: a read-only table over `ScoreGridModel` with
// column widths times the zoom (the event and winner columns take the room
// the grid has beyond them, up to their longest text), both scroll bars
// always shown, and
// every second row banded with the accent colour at 6 % opacity.

#include "views/scoring/score_grid_model.h"

#include <QTableView>

namespace qvl {

class ScoreGrid : public QTableView {
    Q_OBJECT
public:
    explicit ScoreGrid(double zoom, QWidget* parent = nullptr);

    ScoreGridModel& gridModel() { return m_model; }
    void setLines(std::vector<EventScoreLine> lines, std::vector<QUuid> teamIDs, const TeamDatabase& database,
                  const DatabaseIndex& index);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidths();
    void applyBand();

    ScoreGridModel m_model;
    double m_zoom;
};

} // namespace qvl
