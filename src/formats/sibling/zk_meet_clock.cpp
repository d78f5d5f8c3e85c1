// The clock texts of a meet's sessions ("9:30 am", "17:30") set on a day, as
// the meet document's session times are written.

#include "formats/sibling/zk_meet.h"

#include "model/text_fields.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace qvl {

namespace zk_meet_clock {
namespace {

struct ParsedClock {
    int hour = 0;
    int minute = 0;
};

std::optional<ParsedClock> parseClock(const QString& text)
{
    static const QRegularExpression twelveWithMinutes(QStringLiteral("^(\\d{1,2}):(\\d{2}) ?(AM|PM)$"));
    static const QRegularExpression twentyFour(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    static const QRegularExpression twelveHourOnly(QStringLiteral("^(\\d{1,2}) ?(AM|PM)$"));
    auto twelve = [](int hour, const QString& marker) -> std::optional<int> {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        return (hour % 12) + (marker == QLatin1String("PM") ? 12 : 0);
    };
    QRegularExpressionMatch m = twelveWithMinutes.match(text);
    if (m.hasMatch()) {
        const int minute = m.captured(2).toInt();
        const std::optional<int> hour = twelve(m.captured(1).toInt(), m.captured(3));
        if (hour && minute < 60)
            return ParsedClock{*hour, minute};
    }
    m = twentyFour.match(text);
    if (m.hasMatch()) {
        const int hour = m.captured(1).toInt();
        const int minute = m.captured(2).toInt();
        if (hour < 24 && minute < 60)
            return ParsedClock{hour, minute};
    }
    m = twelveHourOnly.match(text);
    if (m.hasMatch())
        if (const std::optional<int> hour = twelve(m.captured(1).toInt(), m.captured(2)))
            return ParsedClock{*hour, 0};
    return std::nullopt;
}

} // namespace
} // namespace zk_meet_clock

std::optional<QDateTime> ZKMeet::timeOfDay(const QString& text, const QDateTime& day)
{
    const QString t = trimmedAsciiSpacesAndTabs(text).toUpper();
    if (t.isEmpty() || !day.isValid())
        return std::nullopt;
    const std::optional<zk_meet_clock::ParsedClock> clock = zk_meet_clock::parseClock(t);
    if (!clock)
        return std::nullopt;
    const QDate date = day.toLocalTime().date();
    if (!date.isValid())
        return std::nullopt;
    // The wall time as if it were UTC, then every offset the zone uses
    // around that day: an offset that maps back to the same wall time is a
    // real instant. Qt 6.4 does not resolve gaps and overlaps itself.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime wall(date, QTime(clock->hour, clock->minute), QTimeZone::utc());
    const qint64 wallMSecs = wall.toMSecsSinceEpoch();
    std::optional<qint64> earliest;
    for (qint64 probe : {wallMSecs - 86400000LL, wallMSecs + 86400000LL}) {
        const int offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(probe, QTimeZone::utc()));
        const qint64 instant = wallMSecs - qint64(offset) * 1000;
        const int actual = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc()));
        if (actual == offset && (!earliest || instant < *earliest))
            earliest = instant;
    }
    if (!earliest) {
        // In a spring-forward gap: the first moment after it, the transition.
        const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wallMSecs - 86400000LL, QTimeZone::utc()));
        const QDateTime guess = QDateTime::fromMSecsSinceEpoch(wallMSecs - qint64(before) * 1000, QTimeZone::utc());
        const QTimeZone::OffsetData transition = zone.previousTransition(guess.addMSecs(1));
        if (!transition.atUtc.isValid())
            return std::nullopt;
        earliest = transition.atUtc.toMSecsSinceEpoch();
    }
    return QDateTime::fromMSecsSinceEpoch(*earliest).toLocalTime();
}

} // namespace qvl
