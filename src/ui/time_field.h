#pragma once

// The field in which a swim time is typed: a caption (optional) and a
// right-aligned text field that shows the time as time text ("1:02.30",
// blank for no time, the decimal comma when times use it). Typing never
// reaches the model until the edit is committed (Return, losing the focus,
// the field going away with typed text, or its grid committing its pending
// edits); `secondsEdited` then carries the new time. Text that is not a time
// writes nothing: it stays in the field, which is marked and says why. In a keyboard flow grid
// the field follows the grid's text focus. Main thread only.

#include "ui/flow_context.h"
#include "ui/time_field_model.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace qvl {

class FlowFieldTracker;

class TimeField : public QWidget {
    Q_OBJECT
public:
    // `width` is the text field's width at actual size.
    TimeField(const QString& label, double width, QWidget* parent = nullptr);
    ~TimeField() override;

    double seconds() const { return m_seconds; }
    // The bound time changed elsewhere (undo, another view): shown unless
    // the field is being edited.
    void setSeconds(double seconds);

    void setFlow(const std::optional<FlowFieldFocus>& flow);
    void setZoom(double zoom);

    QLineEdit* lineEdit() const { return m_edit; }
    const TimeFieldModel& model() const { return m_model; }
    // Commits now, as Return does.
    void commit() { m_model.commit(); }
    // The field takes a course letter after the time ("1:02.34Y"): such a
    // commit gives `sink` the time and the course it names together, to be
    // written as one edit, instead of `secondsEdited`.
    void setCourseLetterSink(TimeFieldModel::TimeAndCourseSink sink);

Q_SIGNALS:
    // A commit wrote a new time (0: no time).
    void secondsEdited(double seconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool isFocusedNow() const;

    QLabel* m_label = nullptr;
    QLineEdit* m_edit;
    FlowFieldTracker* m_tracker;
    double m_width;
    double m_seconds = 0;
    TimeFieldModel m_model;
};

// A time field for a time that may be absent: no time and zero are the same
// to the user, and a blank field clears the time. 90 points wide.
class OptionalTimeField : public QWidget {
    Q_OBJECT
public:
    explicit OptionalTimeField(const QString& label, QWidget* parent = nullptr);

    std::optional<double> seconds() const;
    void setSeconds(const std::optional<double>& seconds);
    void setFlow(const std::optional<FlowFieldFocus>& flow) { m_field->setFlow(flow); }
    void setZoom(double zoom) { m_field->setZoom(zoom); }
    TimeField* field() const { return m_field; }
    // The field takes a course letter after the time ("35.11L"): such a
    // commit emits `secondsEditedInCourse` instead of `secondsEdited`.
    void takeCourseLetter();

Q_SIGNALS:
    void secondsEdited(const std::optional<double>& seconds);
    void secondsEditedInCourse(const std::optional<double>& seconds, Course course);

private:
    TimeField* m_field;
};

} // namespace qvl
