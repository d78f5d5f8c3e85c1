#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>
#include <vector>

namespace qvl {

// A team's best time in one relay with its leg swimmers. Every key but
// "teamID" and "date" is required on reading.
struct RelayBestTime {
    QUuid id = newRecordID();
    std::optional<QUuid> teamID;
    Stroke stroke = Stroke::free;
    // The total relay distance.
    qint64 distance = 200;
    Gender gender = Gender::female;
    QString letter = QStringLiteral("A");
    // Seconds; 0 means no time.
    double time = 0;
    Course course = Course::scy;
    std::optional<QDateTime> date;
    // Where it was swum.
    QString meetName;
    // The leg swimmers' names as one text.
    QString legNames;
    // The leg swimmers' athlete ids in leg order; none for a leg without a
    // linked athlete, written as null so the legs keep their places.
    std::vector<std::optional<QUuid>> legIDs;

    bool operator==(const RelayBestTime&) const = default;

    static RelayBestTime fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
