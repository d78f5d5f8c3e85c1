#pragma once

#include "model/json_coding.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// One athlete's attendance on one day, in the older per-day form. There is no
// empty row: a row is made from all seven values. Every key is required on
// reading except `workoutID`.
struct AttendanceRecord {
    AttendanceRecord(QUuid id, QDateTime date, QUuid athleteID, bool present, qint64 yardage,
                     std::optional<QUuid> workoutID, QString notes)
        : id(id), date(std::move(date)), athleteID(athleteID), present(present), yardage(yardage),
          workoutID(workoutID), notes(std::move(notes))
    {
    }

    QUuid id;
    QDateTime date;
    QUuid athleteID;
    bool present;
    qint64 yardage;                 // distance swum that day
    std::optional<QUuid> workoutID; // the Workout swum, if any
    QString notes;

    bool operator==(const AttendanceRecord&) const = default;

    static AttendanceRecord fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
