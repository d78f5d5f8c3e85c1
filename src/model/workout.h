#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

// One line of a workout: reps × distance at an interval. `WorkoutSet{}` is a
// new line, 1 × 100 "Free". Every key is required on reading.
struct WorkoutSet {
    QUuid id = newRecordID();
    qint64 reps = 1;
    qint64 distance = 100; // of one repeat
    QString stroke = QStringLiteral("Free"); // free text, not a Stroke
    QString interval;      // free text such as a send-off time
    QString description;
    QString energyLevel;
    QString workType;

    bool operator==(const WorkoutSet&) const = default;

    static WorkoutSet fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// A recorded practice. `Workout{}` is a new one dated now (whole seconds),
// short-course yards, without sets. Every key is required on reading, and one
// unreadable set fails the whole workout.
struct Workout {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    QString title;
    Course course = Course::scy;
    QString group; // free text
    QString subgroup;
    QString coach;
    QString notes;
    std::vector<WorkoutSet> sets;

    bool operator==(const Workout&) const = default;

    // The sum of reps × distance over the sets, 0 without sets. Values come
    // from users and files, so a product or sum beyond the 64-bit range
    // sticks at the largest (or smallest) integer instead of wrapping.
    qint64 totalDistance() const;

    static Workout fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
