/*
 * Joins a line edit, a focus tracker and a TimeFieldModel: typing, Return and focus changes go
 * into the model, and its text, problems and committed times come back through callbacks set in
 * the constructor. The bound time is m_seconds, which the model reads and writes through its
 * getter and setter. OptionalTimeField wraps such a field and turns zero or less into no time.
 */
#include "ui/time_field.h"

#include "model/localization.h"
#include "ui/field_problem.h"
#include "ui/flow_field_tracker.h"
#include "ui/flow_scope.h"
#include "ui/kit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qvl {

TimeField::TimeField(const QString& label, double width, QWidget* parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_tracker(new FlowFieldTracker(m_edit)),
      m_width(width),
      m_model([this] { return m_seconds; },
              [this](double value) {
                  // Stored before the signal, so a slot that passes the same value back to
                  // setSeconds returns early there.
                  m_seconds = value;
                  Q_EMIT secondsEdited(value);
              })
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!label.isEmpty()) {
        m_label = new QLabel(localized(label), this);
        layout->addWidget(m_label);
    }
    m_edit->setPlaceholderText(localized(QStringLiteral("NT")));
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_edit);
    setZoom(1.0);

    m_model.setTextSink([this](const QString& text) {
        // Setting even the same text would move the cursor to the end and clear the selection and
        // undo history.
        if (m_edit->text() != text)
            m_edit->setText(text);
    });
    // Text that is not a time stays in the field, marked, and the field says
    // why at once (the time it holds is unchanged).
    m_model.setProblemSink([this](const QString& problem) { showFieldProblem(m_edit, problem); });
    // textEdited is not emitted for setText, so text the model sets itself does not come back as
    // typing.
    connect(m_edit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.textChanged(text, isFocusedNow()); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { m_model.submit(); });
    connect(m_tracker, &FlowFieldTracker::focusedNowChanged, this,
            [this](bool focused) { m_model.focusChanged(focused); });
    // Comes after the sinks are set, or the first text would not reach the line edit.
    m_model.appear();
}

TimeField::~TimeField()
{
    // The text field outlives this body; its last focus change must not
    // reach the model any more.
    m_tracker->disconnect(this);
    // Members are still alive here, so the commit below can still store the time and emit
    // secondsEdited.
    m_edit->disconnect(this);
    // Typed text is committed as the field goes away.
    m_model.disappear();
}

void TimeField::setCourseLetterSink(TimeFieldModel::TimeAndCourseSink sink)
{
    m_model.setCourseLetterSink([this, sink = std::move(sink)](double seconds, Course course) {
        // A commit with a course letter bypasses the model's setter, so the time is stored here;
        // the model reads it back right after to show it.
        m_seconds = seconds;
        if (sink)
            sink(seconds, course);
    });
}

void TimeField::showEvent(QShowEvent* event)
{
    // The grid the field sits in is known once the field is placed.
    m_model.setCommits(FlowScope::commitsFor(this));
    QWidget::showEvent(event);
}

void TimeField::setSeconds(double seconds)
{
    if (seconds == m_seconds)
        return;
    // The new time is held even while the user is typing; only its display waits. The next commit
    // is compared with this value.
    m_seconds = seconds;
    m_model.boundValueChanged(isFocusedNow());
}

void TimeField::setFlow(const std::optional<FlowFieldFocus>& flow)
{
    m_tracker->setFlow(flow);
}

void TimeField::setZoom(double zoom)
{
    m_edit->setFixedWidth(kit::zoomedPixels(m_width, zoom));
}

bool TimeField::isFocusedNow() const
{
    return m_tracker->isFocusedNow();
}

OptionalTimeField::OptionalTimeField(const QString& label, QWidget* parent)
    : QWidget(parent), m_field(new TimeField(label, 90, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    connect(m_field, &TimeField::secondsEdited, this, [this](double value) {
        // A blank field commits 0, which goes out as no time; 62.34 goes out unchanged.
        Q_EMIT secondsEdited(value > 0 ? std::optional<double>(value) : std::nullopt);
    });
}

void OptionalTimeField::takeCourseLetter()
{
    m_field->setCourseLetterSink([this](double value, Course course) {
        Q_EMIT secondsEditedInCourse(value > 0 ? std::optional<double>(value) : std::nullopt, course);
    });
}

std::optional<double> OptionalTimeField::seconds() const
{
    const double value = m_field->seconds();
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

void OptionalTimeField::setSeconds(const std::optional<double>& seconds)
{
    // No time is held as 0, which seconds() turns back into no time.
    m_field->setSeconds(seconds.value_or(0));
}

} // namespace qvl
