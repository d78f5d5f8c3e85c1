#pragma once

// The Sessions tab: one two-line row per session in number order, then
// "Add session". Adding and removing are undoable edits; the fields write at
// once without an undo step. Rows are rebuilt only when the sessions or
// their order change, so that a field being typed in keeps its focus.

#include "views/meets/sessions_model.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class MeetEditorModel;
class OptionalDatePicker;
class StepperControl;

class SessionsTab : public QWidget {
    Q_OBJECT
public:
    SessionsTab(MeetEditorModel& editor, double zoom, QWidget* parent = nullptr);

    void refresh();

    struct Row {
        QUuid id;
        QWidget* box = nullptr;
        StepperControl* number = nullptr;
        QLineEdit* name = nullptr;
        StepperControl* day = nullptr;
        OptionalDatePicker* date = nullptr;
        QToolButton* remove = nullptr;
        QLineEdit* warmup = nullptr;
        QLineEdit* start = nullptr;
        StepperControl* individual = nullptr;
        StepperControl* relay = nullptr;
        StepperControl* combined = nullptr;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }

private:
    Row makeRow(const QUuid& id);
    void showRow(const Row& row, const Session& session);

    SessionsModel m_model;
    double m_zoom;
    QVBoxLayout* m_list;
    QPushButton* m_add;
    std::vector<Row> m_rows;
};

} // namespace qvl
