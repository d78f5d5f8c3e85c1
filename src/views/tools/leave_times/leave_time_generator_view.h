/*
 * Couples a page of Qt widgets to a model held by value, so the model lives as long as the page
 * does. The widget pointers are not owned: Qt's parent tree holds the widgets, and the pointers
 * are null only until the constructor has run the build functions. Input goes from the widgets to
 * the model, and refresh() brings the result back.
 */
#pragma once

// The "Leave Time Generator" page: the form of the next set, the buttons,
// the status line and the leave-time lines, with the add-rest sheet. It lays
// out and binds `LeaveTimeGeneratorModel`.

#include "views/tools/leave_times/leave_time_generator_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QButtonGroup;
class QMenu;

namespace qvl {

struct PageEnvironment;

class LeaveTimeGeneratorView : public QWidget {
    Q_OBJECT
public:
    explicit LeaveTimeGeneratorView(const PageEnvironment& environment, QWidget* parent = nullptr);
    explicit LeaveTimeGeneratorView(double zoom, QWidget* parent = nullptr);
    ~LeaveTimeGeneratorView() override;

    // Not const, so that the page's owner can install the title prompt and the delete confirmation
    // in the model.
    LeaveTimeGeneratorModel& model() { return m_model; }
    QLineEdit* startField() const { return m_start; }
    QLineEdit* intervalField() const { return m_interval; }
    QLineEdit* evenIntervalField() const { return m_evenInterval; }
    QPushButton* calculateButton() const { return m_calculate; }
    QPushButton* removeLastButton() const { return m_removeLast; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* loadButton() const { return m_load; }
    QShortcut* calculateShortcut() const { return m_returnShortcut; }
    // Opens the add-rest sheet (window-modal; returns at once).
    void openRestSheet();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildResults();
    QWidget* intervalColumn(const QString& title, QLineEdit*& field, bool even, QWidget* parent);
    void refresh();
    void rebuildSavedMenu();

    LeaveTimeGeneratorModel m_model;
    double m_zoom;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_evenInterval = nullptr;
    QLabel* m_intervalTitle = nullptr;
    QWidget* m_evenColumn = nullptr;
    QCheckBox* m_oddEven = nullptr;
    QSpinBox* m_repeats = nullptr;
    QSpinBox* m_distance = nullptr;
    QLineEdit* m_label = nullptr;
    QButtonGroup* m_direction = nullptr;
    QSpinBox* m_change = nullptr;
    QCheckBox* m_roundToFive = nullptr;
    QCheckBox* m_headers = nullptr;
    QPushButton* m_calculate = nullptr;
    QPushButton* m_removeLast = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_load = nullptr;
    QMenu* m_savedMenu = nullptr;
    QLabel* m_message = nullptr;
    QToolButton* m_copy = nullptr;
    QStackedWidget* m_resultsStack = nullptr;
    // Layout of the results' line host. refresh() deletes and remakes its labels, so a pointer to
    // one must not be kept.
    QVBoxLayout* m_lines = nullptr;
    QShortcut* m_returnShortcut = nullptr;
    // True while an interval menu or the saved-practice menu is open. Code that changes this flag
    // or m_sheetOpen has to call refresh() afterwards, or the Return shortcut keeps its former
    // state.
    bool m_menuOpen = false;
    bool m_sheetOpen = false;
};

} // namespace qvl
