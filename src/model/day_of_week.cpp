/*
 * Turns numbers, moments and JSON values into weekdays, and names and lists them. Stored numbers
 * and moments both pass through one range check, so neither can yield a weekday outside 1 to 7. A
 * number that fails it gives an empty optional, which the JSON reader turns into an exception.
 */
#include "model/day_of_week.h"

#include "model/dates.h"

namespace qvl {

std::optional<DayOfWeek> dayOfWeekFromRaw(qint64 raw)
{
    // Tested before the cast, since the enum's int cannot hold every qint64.
    if (raw < 1 || raw > 7)
        return std::nullopt;
    return DayOfWeek(raw);
}

QString dayOfWeekShortName(DayOfWeek day)
{
    switch (day) {
    case DayOfWeek::sunday: return QStringLiteral("Sun");
    case DayOfWeek::monday: return QStringLiteral("Mon");
    case DayOfWeek::tuesday: return QStringLiteral("Tue");
    case DayOfWeek::wednesday: return QStringLiteral("Wed");
    case DayOfWeek::thursday: return QStringLiteral("Thu");
    case DayOfWeek::friday: return QStringLiteral("Fri");
    case DayOfWeek::saturday: return QStringLiteral("Sat");
    }
    return {};
}

const std::vector<DayOfWeek>& allDaysOfWeek()
{
    static const std::vector<DayOfWeek> days{
        DayOfWeek::sunday, DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday,
        DayOfWeek::thursday, DayOfWeek::friday, DayOfWeek::saturday,
    };
    return days;
}

std::optional<DayOfWeek> dayOfWeek(const QDateTime& moment)
{
    const QDate day = sharedGregorianCalendar().day(moment);
    // A null QDate has weekday 0, which the formula below would turn into 1, a Sunday.
    if (!day.isValid())
        return std::nullopt;
    // QDate counts Monday = 1 ... Sunday = 7; the stored numbering starts on Sunday.
    return dayOfWeekFromRaw(day.dayOfWeek() % 7 + 1);
}

QDateTime startOfCurrentDay()
{
    // Local midnight comes first, then the conversion: at UTC+2 the result reads 22:00 of the day
    // before.
    return sharedGregorianCalendar().startOfDay(QDateTime::currentDateTime()).toUTC();
}

DayOfWeek JsonCoder<DayOfWeek>::read(const QJsonValue& v)
{
    const qint64 raw = JsonCoder<qint64>::read(v);
    const auto day = dayOfWeekFromRaw(raw);
    if (!day)
        throw JsonReadError(QStringLiteral("%1 is not a weekday").arg(raw));
    return *day;
}

} // namespace qvl
