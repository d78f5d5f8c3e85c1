#pragma once

// The choices a stopwatch swim is filed under, shared by the page's save
// form and the attach sheet: the athlete (none allowed), the stroke, the
// distance and the course. Each write of a different value tells the
// listeners through `changed`. Main thread only.

#include "model/enums.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace qvl {

class StopwatchEventChoice : public QObject {
    Q_OBJECT
public:
    const std::optional<QUuid>& athleteID() const { return m_athleteID; }
    void setAthleteID(const std::optional<QUuid>& id);
    Stroke stroke() const { return m_stroke; }
    void setStroke(Stroke stroke);
    qint64 distance() const { return m_distance; }
    void setDistance(qint64 distance);
    Course course() const { return m_course; }
    void setCourse(Course course);

Q_SIGNALS:
    // A choice changed, or whatever else the model that holds them shows.
    void changed();

protected:
    using QObject::QObject;

    // `field` takes `value` and the listeners are told; nothing when equal.
    template <typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    std::optional<QUuid> m_athleteID;
    Stroke m_stroke = Stroke::free;
    qint64 m_distance = 100;
    Course m_course = Course::scy;
};

} // namespace qvl
