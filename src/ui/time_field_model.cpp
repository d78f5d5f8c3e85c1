#include "ui/time_field_model.h"

#include "model/swim_time.h"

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
    if (m_textSink)
        m_textSink(text);
}

void TimeFieldModel::appear()
{
    setText(displayText(m_seconds()));
}

void TimeFieldModel::boundValueChanged(bool focusedNow)
{
    // Never overwrite what the user is editing.
    if (focusedNow)
        return;
    setText(displayText(m_seconds()));
}

void TimeFieldModel::focusChanged(bool focusedNow)
{
    if (!focusedNow)
        commit();
}

void TimeFieldModel::textChanged(const QString& text, bool focusedNow)
{
    m_text = text;
    if (!focusedNow)
        return;
    if (text == displayText(m_seconds()))
        return;
    m_typed = true;
    if (m_commits)
        m_commits->set(m_commitID, [this] { commit(); });
}

void TimeFieldModel::disappear()
{
    if (m_typed)
        commit();
    else if (m_commits)
        m_commits->remove(m_commitID);
}

void TimeFieldModel::commit()
{
    if (m_commits)
        m_commits->remove(m_commitID);
    m_typed = false;
    const std::optional<double> parsed = parseSwimTime(m_text);
    const double value = parsed ? roundedToHundredths(*parsed) : 0;
    if (std::fabs(value - m_seconds()) > 0.0001)
        m_setSeconds(value);
    setText(displayText(m_seconds()));
}

} // namespace qvl
