#pragma once

// The Workouts page: every workout, newest first, with a bar to add,
// duplicate and delete, beside the editor of the one selected or a
// placeholder. The editor shows the header fields and the total, the sets
// grid, the notes and the button that applies the total to the day's
// attendance. Everything shown comes from workouts_page_model.h and
// workout_editor_model.h; the widgets lay it out and bind it. Main thread
// only.

#include "ui/list_page_frame.h"
#include "views/training/workouts/workout_editor_model.h"
#include "views/training/workouts/workouts_page_model.h"

#include <QPointer>

#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qvl {

class SelectAllIntField;
struct PageEnvironment;

class WorkoutEditor : public ListPageEditor {
    Q_OBJECT
public:
    WorkoutEditor(StoreFace& store, const QUuid& workoutID, double zoom, QWidget* parent = nullptr);
    // Shows the stored workout; a field keeps its text while it equals it.
    void refresh() override;

    WorkoutEditorModel& model() { return m_model; }
    QLineEdit* titleField() const { return m_title; }
    QDateEdit* datePicker() const { return m_date; }
    QComboBox* coursePicker() const { return m_course; }
    QComboBox* groupPicker() const { return m_group; }
    QLineEdit* coachField() const { return m_coach; }
    QLabel* totalLabel() const { return m_total; }
    QPushButton* addSetButton() const { return m_addSet; }
    QPlainTextEdit* notesEditor() const { return m_notes; }
    QPushButton* applyButton() const { return m_apply; }

    // One grid row's controls, bound to its set's ID.
    struct SetRow {
        QUuid id;
        SelectAllIntField* reps;
        SelectAllIntField* distance;
        QComboBox* stroke;
        QComboBox* workType;
        QLineEdit* interval;
        QLineEdit* description;
        QToolButton* remove;
    };
    const std::vector<SetRow>& setRows() const { return m_rows; }

private:
    void rebuildRows(const std::vector<WorkoutSet>& sets);
    void showSet(const SetRow& row, const WorkoutSet& set);
    void refreshGroups();

    WorkoutEditorModel m_model;
    double m_zoom;
    QLineEdit* m_title;
    QDateEdit* m_date;
    QComboBox* m_course;
    QComboBox* m_group;
    QList<std::pair<QString, QString>> m_groupChoices;
    QLineEdit* m_coach;
    QLabel* m_total;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    std::vector<SetRow> m_rows;
    std::vector<QWidget*> m_rowWidgets;
    QPushButton* m_addSet;
    QPlainTextEdit* m_notes;
    QPushButton* m_apply;
};

class WorkoutsView : public ListPageFrame {
    Q_OBJECT
public:
    explicit WorkoutsView(const PageEnvironment& environment);
    explicit WorkoutsView(StoreFace& store, QWidget* parent = nullptr);

    WorkoutsPageModel& model() { return m_model; }
    WorkoutEditor* editor() const { return static_cast<WorkoutEditor*>(shownEditor()); }

private:
    WorkoutsPageModel m_model;
};

} // namespace qvl
