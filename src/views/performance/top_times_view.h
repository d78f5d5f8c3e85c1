#pragma once

// The "Top Times" page: the athlete filter and the ranking's choices above
// the table of rows; the "No times" state below the table while it is empty.
// The table is redrawn from the page model whenever anything changes.

#include "views/performance/top_times_page_model.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QScrollArea;
class QTableView;

namespace qvl {

class AthleteFilterBar;
class DataWindowShowingLine;
class EmptyState;
class OptionalDatePicker;
class TopTimesTableModel;
class UIScale;
class UserDefaults;
struct PageEnvironment;

class TopTimesView : public QWidget {
    Q_OBJECT
public:
    explicit TopTimesView(const PageEnvironment& environment, QWidget* parent = nullptr);
    TopTimesView(StoreFace& store, DataWindowStore& dataWindow, UIScale* scale, UserDefaults& defaults,
                 QWidget* parent = nullptr);

    TopTimesPageModel& model() { return m_model; }
    QComboBox* coursePicker() const { return m_course; }
    QComboBox* eventPicker() const { return m_event; }
    QCheckBox* relaysToggle() const { return m_relays; }
    QCheckBox* convertToggle() const { return m_convert; }
    QComboBox* topPicker() const { return m_top; }
    QComboBox* standardsPicker() const { return m_standards; }
    QTableView* table() const { return m_table; }
    EmptyState* emptyState() const { return m_empty; }

private:
    void refresh();
    void fillEvents();
    void fillStandards();
    void applyZoom();
    void restoreColumns();
    void storeColumns();

    TopTimesPageModel m_model;
    UIScale* m_scale;
    UserDefaults& m_defaults;
    QWidget* m_header = nullptr;
    AthleteFilterBar* m_filterBar = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_event = nullptr;
    QCheckBox* m_relays = nullptr;
    QCheckBox* m_convert = nullptr;
    QComboBox* m_top = nullptr;
    QComboBox* m_standards = nullptr;
    OptionalDatePicker* m_since = nullptr;
    DataWindowShowingLine* m_windowLine = nullptr;
    QTableView* m_table = nullptr;
    TopTimesTableModel* m_rows = nullptr;
    EmptyState* m_empty = nullptr;
    QString m_emptyMessage;
    bool m_filling = false;
};

} // namespace qvl
