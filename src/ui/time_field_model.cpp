#include "ui/time_field_model.h"

#include "model/localization.h"
#include "model/swim_time.h"
#include "ui/field_problem.h"

#include <cmath>

namespace qvl {

TimeFieldModel::TimeFieldModel(Getter seconds, Setter setSeconds)
    : m_seconds(std::move(seconds)), m_setSeconds(std::move(setSeconds))
{
}

TimeFieldModel::~TimeFieldModel()
{
    // A commit registered under this field must never outlive it.
    if (m_commits)
        m_commits->remove(m_commitID);
}

QString TimeFieldModel::displayText(double seconds)
{
    return displaySwimTime(seconds, true);
}

void TimeFieldModel::setText(const QString& text)
{
    m_text = text;
    setProblem(QString());
    if (m_textSink)
        m_textSink(text);
}

void TimeFieldModel::setProblem(const QString& problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    if (m_problemSink)
        m_problemSink(problem);
}

std::optional<double> TimeFieldModel::typedSeconds(const QString& text, std::optional<Course>* course)
{
    // Typed, not read from a file: a letter the time reader would let fall
    // away as a course flag ("2:1q", "1:02.4x") is a typo here, and a
    // typo must not replace the time.
    return parseTypedSwimTime(text, course);
}

void TimeFieldModel::appear()
{
    setText(displayText(m_seconds()));
}

void TimeFieldModel::boundValueChanged(bool focusedNow)
{
    // Never overwrite what the user is editing. A field that holds the focus
    // but nothing typed since its commit (the database replaced by another
    // one or by a backup, the value changed elsewhere) shows the new value:
    // the old text would otherwise be written over it as the field is left.
    if (focusedNow && m_typed)
        return;
    setText(displayText(m_seconds()));
}

void TimeFieldModel::focusChanged(bool focusedNow)
{
    if (focusedNow)
        return;
    commit();
    if (m_problem.isEmpty())
        return;
    // Left with a typo: the field shows the time it kept and still says why
    // the text was not taken; the window says it too, as a tip at the field
    // goes with the next click.
    const QString why = m_problem;
    setText(displayText(m_seconds()));
    setProblem(why);
    announceFieldProblem(why);
}

void TimeFieldModel::textChanged(const QString& text, bool focusedNow)
{
    m_text = text;
    if (!focusedNow)
        return;
    // Typing over the text puts it right or not: the next commit tells.
    setProblem(QString());
    if (text == displayText(m_seconds()))
        return;
    m_typed = true;
    if (m_commits)
        m_commits->set(m_commitID, [this] { commit(); });
}

void TimeFieldModel::disappear()
{
    if (m_typed) {
        commit();
        // The field goes with its editor: only the window can say it.
        announceFieldProblem(m_problem);
    } else if (m_commits)
        m_commits->remove(m_commitID);
}

void TimeFieldModel::commit()
{
    if (m_commits)
        m_commits->remove(m_commitID);
    m_typed = false;
    std::optional<Course> course;
    const std::optional<double> parsed = typedSeconds(m_text, m_courseSink ? &course : nullptr);
    if (!parsed) {
        const QString kept = displayText(m_seconds());
        setProblem(localized(QStringLiteral("Not a time: \u201c%1\u201d. The time stays %2; type it as %3."))
                       .arg(m_text.trimmed(), kept.isEmpty() ? QStringLiteral("NT") : kept, displayText(62.34)));
        return;
    }
    const double value = roundedToHundredths(*parsed);
    if (course)
        m_courseSink(value, *course);
    else if (std::fabs(value - m_seconds()) > 0.0001)
        m_setSeconds(value);
    setText(displayText(m_seconds()));
}

} // namespace qvl
