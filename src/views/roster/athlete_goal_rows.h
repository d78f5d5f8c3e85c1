#pragma once

// The goal-times section of the athlete editor: one row per goal in stored
// order (course, stroke, distance, goal time, the current best in that event
// and course, a remove button) and "Add goal". Each change of a row is
// written at once through the editor's model; adding and removing are
// undoable edits. Rows are rebuilt only when the goals themselves come or
// go, so a field being typed in survives the refresh after its own write.
// Main thread only.

#include <QUuid>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class AthleteEditorModel;
class SelectAllIntField;
class TimeField;

class AthleteGoalsSection : public QWidget {
    Q_OBJECT
public:
    AthleteGoalsSection(AthleteEditorModel& model, double zoom, QWidget* parent = nullptr);

    void refresh();

    struct Row {
        QUuid goalID;
        QWidget* widget = nullptr;
        QComboBox* course = nullptr;
        QComboBox* stroke = nullptr;
        SelectAllIntField* distance = nullptr;
        TimeField* time = nullptr;
        QLabel* best = nullptr;
        QToolButton* remove = nullptr;
    };
    // ----- parts, for tests -----
    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }

private:
    void rebuild(const std::vector<QUuid>& ids);

    AthleteEditorModel& m_model;
    double m_zoom;
    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    QPushButton* m_add;
};

} // namespace qvl
