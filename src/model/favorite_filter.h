#pragma once

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// A saved athlete filter with a name. `FavoriteFilter{}` is a new one. The
// nine fields that are not optional are required on reading; the team, course
// and dates may be missing or null.
struct FavoriteFilter {
    QUuid id = newRecordID();
    QString name;
    std::optional<QUuid> teamID; // a Team that may since be gone
    QString teamDivision;
    QString group;
    QString subgroup;
    QString wmGroup;
    QString wmSubgroup;
    QString schoolYear;
    std::optional<Course> course;
    std::optional<QDateTime> sinceDate;
    std::optional<QDateTime> untilDate;
    bool isDefault = false;

    bool operator==(const FavoriteFilter&) const = default;

    static FavoriteFilter fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
