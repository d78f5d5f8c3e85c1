#pragma once

// One athlete's best times as a grid: the "Standards tags" picker, the data
// window line with "Show all" (unless the window is all time), then a row per
// event with a best and a cell per pool course. The grid is rebuilt when the
// database, the data window or the page's own choices change. Read-only.
// Main thread only.

#include "views/roster/athlete_best_times_model.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QScrollArea;

namespace qvl {

class DataWindowShowingLine;

class AthleteBestTimesView : public QWidget {
    Q_OBJECT
public:
    AthleteBestTimesView(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID, double zoom,
                         QWidget* parent = nullptr);

    AthleteBestTimesModel& model() { return m_model; }
    void refresh();

    // ----- parts, for tests -----
    QComboBox* standardsPicker() const { return m_standards; }
    DataWindowShowingLine* windowLine() const { return m_line; }
    QCheckBox* showAllBox() const { return m_showAll; }
    QWidget* grid() const { return m_grid; }

private:
    AthleteBestTimesModel m_model;
    StoreFace& m_store;
    double m_zoom;
    QComboBox* m_standards;
    QWidget* m_body;
    DataWindowShowingLine* m_line;
    QCheckBox* m_showAll;
    QScrollArea* m_gridArea;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    // What the picker and the grid show, and the palette the grid was drawn
    // in: a change of the database that leaves them as they are (a key typed
    // into the athlete's notes) leaves their widgets as they are.
    std::vector<AthleteStandardChoice> m_shownChoices;
    std::optional<std::vector<AthleteBestRow>> m_shownRows;
    qint64 m_shownPalette = 0;
};

} // namespace qvl
