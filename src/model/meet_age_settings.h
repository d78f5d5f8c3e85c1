#pragma once

#include "model/enums.h"
#include "model/json_coding.h"

#include <QDateTime>

#include <optional>

namespace qvl {

// How the date on which athletes' ages count for a meet is found.
enum class AgeUpRule { meetStart, meetEnd, december31, ymcaDecember1, june1, mastersByCourse, specificDate };

template <>
struct EnumTraits<AgeUpRule> {
    static constexpr const char* typeName = "AgeUpRule";
    static constexpr std::array<EnumCase<AgeUpRule>, 7> cases{{
        {AgeUpRule::meetStart, "meetStart"},
        {AgeUpRule::meetEnd, "meetEnd"},
        {AgeUpRule::december31, "december31"},
        {AgeUpRule::ymcaDecember1, "ymcaDecember1"},
        {AgeUpRule::june1, "june1"},
        {AgeUpRule::mastersByCourse, "mastersByCourse"},
        {AgeUpRule::specificDate, "specificDate"},
    }};
};

// The rule's name in pickers, lists and reports ("First day of the meet").
QString ageUpRuleLabel(AgeUpRule rule);

// The age-up date a rule gives for a meet, in the Gregorian calendar of the
// machine's current time zone: the meet's own dates are passed through with
// their time of day, other dates are noon local time of their day (returned
// in UTC). Years and months are those of the start date. None when a date the
// rule needs is missing, and always for `specificDate`, which callers handle
// with the meet's own age-up date.
std::optional<QDateTime> ageUpRuleAgeUpDate(AgeUpRule rule, const std::optional<QDateTime>& startDate,
                                             const std::optional<QDateTime>& endDate, Course course);

// A meet's age-group settings. Reading forgives every field: a key that is
// missing, null or unreadable takes its default; only a value that is not an
// object fails.
struct MeetAgeSettings {
    QString systemID = QStringLiteral("usa-swimming");
    AgeUpRule ageUpRule = AgeUpRule::specificDate;
    bool filterEntries = true;
    bool swimUpIndividual = false;
    bool swimUpRelays = true;

    bool operator==(const MeetAgeSettings&) const = default;

    static MeetAgeSettings fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
