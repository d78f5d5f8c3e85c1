/*
 * The setters go through `assign`, so writing the value already held signals nothing and a
 * listener may write it back without looping.
 */
#include "views/tools/stopwatch/stopwatch_event_choice.h"

namespace qvl {

void StopwatchEventChoice::setAthleteID(const std::optional<QUuid>& id)
{
    assign(m_athleteID, id);
}

void StopwatchEventChoice::setStroke(Stroke stroke)
{
    assign(m_stroke, stroke);
}

void StopwatchEventChoice::setDistance(qint64 distance)
{
    assign(m_distance, distance);
}

void StopwatchEventChoice::setCourse(Course course)
{
    assign(m_course, course);
}

} // namespace qvl
