#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <QString>
#include <QUuid>

namespace qvl {

// One entry of one code table (groups, subgroups, school years ...). Other
// records hold its `code` text. A code can be made with all four fields at
// once: `Code{id, type, code, description}`. Every key is required on reading.
struct Code {
    QUuid id = newRecordID();
    CodeType type = CodeType::group;
    QString code;        // the abbreviation other records store
    QString description; // its meaning in words

    bool operator==(const Code&) const = default;

    static Code fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
