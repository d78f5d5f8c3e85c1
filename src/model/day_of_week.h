#pragma once

// The weekday of a practice day and which of a day's practices a record
// describes. Both are file format: a weekday is stored as its number
// (1 = Sunday ... 7 = Saturday, the calendar's own weekday numbering), a
// session as its text.

#include "model/json_coding.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace qvl {

enum class DayOfWeek { sunday = 1, monday, tuesday, wednesday, thursday, friday, saturday };

// 1 ... 7; any other number gives none.
std::optional<DayOfWeek> dayOfWeekFromRaw(qint64 raw);
inline qint64 dayOfWeekRawValue(DayOfWeek day) { return qint64(day); }
// "Sun" ... "Sat".
QString dayOfWeekShortName(DayOfWeek day);
// Sunday first.
const std::vector<DayOfWeek>& allDaysOfWeek();
// The weekday on which the moment falls in the local calendar; none for an
// invalid moment.
std::optional<DayOfWeek> dayOfWeek(const QDateTime& moment);

// Midnight at the start of the current local day, in UTC: where a new
// practice calendar entry and a new season start.
QDateTime startOfCurrentDay();

// A number other than 1 ... 7, or a value that is not a number, fails.
template <>
struct JsonCoder<DayOfWeek> {
    static DayOfWeek read(const QJsonValue& v);
    static QJsonValue write(DayOfWeek day) { return QJsonValue(dayOfWeekRawValue(day)); }
};

enum class DaySession { single, am, pm };

template <>
struct EnumTraits<DaySession> {
    static constexpr const char* typeName = "DaySession";
    static constexpr std::array<EnumCase<DaySession>, 3> cases{{
        {DaySession::single, "single"},
        {DaySession::am, "am"},
        {DaySession::pm, "pm"},
    }};
};

} // namespace qvl
