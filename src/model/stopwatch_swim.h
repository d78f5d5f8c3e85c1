#pragma once

#include "model/enums.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// One split of a timed swim, as the stopwatch measured it (not rounded).
// Every key is required.
struct StopwatchSplit {
    QUuid id = newRecordID();
    // 1 for the first split, then 2, 3 ...
    qint64 splitNumber = 0;
    // Seconds since the previous split (since the start for the first one).
    double splitTime = 0;
    // Seconds since the start of the swim.
    double cumulativeTime = 0;

    bool operator==(const StopwatchSplit&) const = default;

    static StopwatchSplit fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A swim the stopwatch saved. The stopwatch saves it with an empty label and
// no athlete, event or result; those are filled in when the coach assigns it.
// Required keys fail the swim when missing, null or of another type (one bad
// split fails the whole swim); optional keys read as absent when missing or
// null and are written only when set.
struct StopwatchSwim {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    qint64 raceNumber = 0;
    // Seconds; the stopwatch stores it rounded to hundredths.
    double finalTime = 0;
    std::vector<StopwatchSplit> splits;
    QString label;
    std::optional<QUuid> athleteID;
    std::optional<Stroke> stroke;
    std::optional<qint64> distance;
    std::optional<Course> course;
    // The result made from this swim, when there is one.
    std::optional<QUuid> savedResultID;

    bool operator==(const StopwatchSwim&) const = default;

    static StopwatchSwim fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
