#pragma once

// The "Stopwatch" page: the clock, the control row, the splits card and the
// save card on the left, the past swims on the right, and the attach sheet.
// It lays out and binds `StopwatchPageModel`; the watch is the shared one.

#include "views/tools/stopwatch/stopwatch_page_model.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class AthletePicker;
class FormCard;
class StopwatchClockPanel;
class UIScale;
struct PageEnvironment;

class StopwatchView : public QWidget {
    Q_OBJECT
public:
    explicit StopwatchView(const PageEnvironment& environment, QWidget* parent = nullptr);
    StopwatchView(StoreFace& store, StopwatchModel& watch, double zoom, QWidget* parent = nullptr);
    ~StopwatchView() override;

    StopwatchPageModel& model() { return m_model; }
    StopwatchClockPanel* clockPanel() const { return m_clock; }
    QPushButton* startStopButton() const { return m_startStop; }
    QPushButton* splitButton() const { return m_split; }
    QPushButton* resetButton() const { return m_reset; }
    QLineEdit* labelField() const { return m_label; }
    QListWidget* pastSwimsList() const { return m_list; }
    QPushButton* saveButton() const { return m_save; }
    QCheckBox* keepSwimsBox() const { return m_keep; }

    // Opens the attach sheet for a swim (window-modal; returns at once).
    void openAttachSheet(const QUuid& swimID);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildControlsPane();
    QWidget* buildPastSwimsPane();
    void refreshWatch();
    void refreshForm();
    void refreshPastSwims();
    void refreshSelection();
    void refreshDetail();
    void showSelectionFromList();
    QSet<QUuid> listSelection() const;

    StopwatchPageModel m_model;
    double m_zoom;
    StopwatchClockPanel* m_clock = nullptr;
    QPushButton* m_startStop = nullptr;
    QPushButton* m_split = nullptr;
    QPushButton* m_reset = nullptr;
    FormCard* m_splitsCard = nullptr;
    QTableWidget* m_splitsTable = nullptr;
    QWidget* m_timeAtStopRow = nullptr;
    QLabel* m_timeAtStop = nullptr;
    QLineEdit* m_label = nullptr;
    QComboBox* m_stroke = nullptr;
    QComboBox* m_distance = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_team = nullptr;
    QLabel* m_athleteText = nullptr;
    QPushButton* m_clearAthlete = nullptr;
    AthletePicker* m_athletePicker = nullptr;
    QCheckBox* m_keep = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_attach = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_delete = nullptr;
    QStackedWidget* m_pastStack = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_detailBox = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    bool m_fillingList = false;
};

} // namespace qvl
