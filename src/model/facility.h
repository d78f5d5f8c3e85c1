#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>

namespace qvl {

// A pool or venue that meets can be linked to. "id", "name", "location" and
// "notes" are required on reading; the rest read as none when missing or null
// and are written only when set.
struct Facility {
    QUuid id = newRecordID();
    QString name;
    // A short place description.
    QString location;
    QString notes;
    std::optional<qint64> lanes;
    std::optional<Course> course;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> zip;
    std::optional<qint64> altitude;

    bool operator==(const Facility&) const = default;

    static Facility fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
