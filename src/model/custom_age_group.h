#pragma once

#include "model/event_key.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <QUuid>

#include <vector>

namespace qvl {

// An age band the user defines, with the events it swims. `CustomAgeGroup{}`
// is a new band, open at both ends (0 to 109). Every key is required on
// reading; one unreadable event makes the whole band unreadable. Nothing is
// checked: lowAge may exceed highAge.
struct CustomAgeGroup {
    QUuid id = newRecordID();
    qint64 lowAge = 0;    // 0 leaves the band open below
    qint64 highAge = 109; // 109 leaves the band open above
    std::vector<EventKey> events; // in the order chosen
    qint64 order = 0;             // place in the user's list

    bool operator==(const CustomAgeGroup&) const = default;

    static CustomAgeGroup fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
