/*
 * Works out the date on which athletes' ages count for a meet from a rule, the meet's dates and
 * its course, and stores the age-group settings that name such a rule. Rules either pass a meet
 * date through or build a fixed calendar day from the start date's local year. A missing date is
 * carried along as an empty optional, so callers must check the result.
 */
#include "model/meet_age_settings.h"

#include <QDate>
#include <QTime>

namespace qvl {

namespace {

// Noon keeps the calendar day steady under conversion: at UTC+2, local midnight would become 22:00
// UTC on the day before, while noon becomes 10:00 UTC on the same day.
QDateTime localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime).toUTC();
}

// A meet without an end date counts as ending on its start date; with neither date the result is
// empty.
std::optional<QDateTime> endOrStart(const std::optional<QDateTime>& startDate, const std::optional<QDateTime>& endDate)
{
    return endDate ? endDate : startDate;
}

std::optional<QDateTime> december31(const std::optional<QDateTime>& startDate)
{
    if (!startDate)
        return std::nullopt;
    // The year is taken after conversion to local time. At UTC+2, a start at midnight on 1 January
    // 2025 is 22:00 UTC on 31 December 2024 and would otherwise give the wrong year.
    return localNoon(startDate->toLocalTime().date().year(), 12, 31);
}

} // namespace

QString ageUpRuleLabel(AgeUpRule rule)
{
    switch (rule) {
    case AgeUpRule::meetStart: return QStringLiteral("First day of the meet");
    case AgeUpRule::meetEnd: return QStringLiteral("Last day of the meet");
    case AgeUpRule::december31: return QStringLiteral("December 31 of the meet's year");
    case AgeUpRule::ymcaDecember1: return QStringLiteral("December 1 of the season (YMCA)");
    case AgeUpRule::june1: return QStringLiteral("June 1 (summer league)");
    case AgeUpRule::mastersByCourse: return QStringLiteral("Masters: SCY last day, SCM/LCM Dec 31");
    case AgeUpRule::specificDate: return QStringLiteral("Specific date");
    }
    // Reached only by a value outside the listed rules, which gets an empty label.
    return {};
}

std::optional<QDateTime> ageUpRuleAgeUpDate(AgeUpRule rule, const std::optional<QDateTime>& startDate,
                                             const std::optional<QDateTime>& endDate, Course course)
{
    switch (rule) {
    case AgeUpRule::meetStart:
        return startDate;
    case AgeUpRule::meetEnd:
        return endOrStart(startDate, endDate);
    case AgeUpRule::december31:
        return december31(startDate);
    case AgeUpRule::ymcaDecember1: {
        if (!startDate)
            return std::nullopt;
        // The YMCA season starts in the autumn: a meet from January to July
        // belongs to the season that began the year before.
        const QDate start = startDate->toLocalTime().date();
        // A start on 15 March 2025 gives 1 December 2024; a start on 1 August 2025 gives 1
        // December 2025.
        const int year = start.month() >= 8 ? start.year() : start.year() - 1;
        return localNoon(year, 12, 1);
    }
    case AgeUpRule::june1:
        if (!startDate)
            return std::nullopt;
        return localNoon(startDate->toLocalTime().date().year(), 6, 1);
    case AgeUpRule::mastersByCourse:
        if (course == Course::scy)
            return endOrStart(startDate, endDate);
        return december31(startDate);
    case AgeUpRule::specificDate:
        break;
    }
    return std::nullopt;
}

MeetAgeSettings MeetAgeSettings::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "MeetAgeSettings");
    // The fallbacks come from a default-constructed record, so the defaults are written only once,
    // in the struct.
    const MeetAgeSettings defaults;
    MeetAgeSettings s;
    s.systemID = r.lenient<QString>("systemID", defaults.systemID);
    // An unreadable rule becomes specificDate, for which ageUpRuleAgeUpDate gives no date.
    s.ageUpRule = r.lenient<AgeUpRule>("ageUpRule", defaults.ageUpRule);
    s.filterEntries = r.lenient<bool>("filterEntries", defaults.filterEntries);
    s.swimUpIndividual = r.lenient<bool>("swimUpIndividual", defaults.swimUpIndividual);
    s.swimUpRelays = r.lenient<bool>("swimUpRelays", defaults.swimUpRelays);
    return s;
}

QJsonValue MeetAgeSettings::toJson() const
{
    JsonObjectWriter w("MeetAgeSettings");
    w.write("systemID", systemID);
    w.write("ageUpRule", ageUpRule);
    w.write("filterEntries", filterEntries);
    w.write("swimUpIndividual", swimUpIndividual);
    w.write("swimUpRelays", swimUpRelays);
    return w;
}

} // namespace qvl
