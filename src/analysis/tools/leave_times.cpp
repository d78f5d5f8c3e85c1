/*
 * Turns a practice, given as a list of sets, into numbered pace-clock lines, and handles the typed
 * times and saved practices that go with it. walkSets carries the clock and the line number from
 * one set to the next; both the printed lines and the end clock come out of that one walk, so they
 * agree. Clock times are reduced into the hour at every step, while typed minutes and hours go
 * through saturating arithmetic. The normalize functions rewrite typed text and the parse
 * functions turn it into seconds. Saved practices form one JSON object in the user defaults, and
 * storing decodes the old value before writing over it.
 */
#include "analysis/tools/leave_times.h"

#include "model/saturating_arithmetic.h"
#include "model/text_fields.h"
#include "platform/user_defaults.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <limits>

namespace qvl {

namespace leave_times {
namespace {

constexpr qint64 kHour = 3600;

// Into 0-3599 whatever the sign.
qint64 clockOf(qint64 seconds)
{
    // In C++ the remainder keeps the sign of the dividend, so a negative time needs the second
    // step: -10 gives r = -10 and then 3590, ten seconds before the hour.
    const qint64 r = seconds % kHour;
    return r < 0 ? r + kHour : r;
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A whole number with an optional sign. Anything else, and a number too long
// for 64 bits, reads as 0: typed times never fail.
qint64 wholeNumberOrZero(QStringView text)
{
    QByteArray latin = text.toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars reads a minus sign but not a plus, so a plus is stepped over by hand. The look at
    // the next character keeps "+-5" from reading as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return 0;
    }
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // A ptr short of the end means something followed the digits, so "12a" reads as 0 and not as
    // 12.
    if (ec != std::errc() || ptr != end || begin == end)
        return 0;
    return value;
}

// The ASCII digits of the text, in order, at most `limit` of them. Other
// characters that count as numeric elsewhere ("²", full-width digits) are
// dropped, since the parsers could not read them.
QString asciiDigits(const QString& text, qsizetype limit)
{
    QString digits;
    for (const QChar c : text) {
        if (digits.size() >= limit)
            break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// Minutes and seconds as a count of seconds; saturates rather than overflow
// for a negative piece.
qint64 minutesAndSeconds(qint64 minutes, qint64 seconds)
{
    return saturatingAdd(saturatingMultiply(minutes, 60), seconds);
}

qint64 repCount(qint64 reps)
{
    return std::clamp<qint64>(reps, 1, leaveTimeMaxReps);
}

QString numberedLine(qint64 number, const QString& text)
{
    return QString::number(number) + QStringLiteral(".) ") + text;
}

// Loading uses the practices and ignores the flag; storing looks at the flag alone, to decide if
// the old bytes must be kept.
struct DecodedPractices {
    SavedLeaveTimePractices practices;
    // Every member was a list of texts (or there was no stored value).
    bool whole = true;
};

DecodedPractices decodePractices(const QByteArray& bytes)
{
    DecodedPractices out;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        out.whole = false;
        return out;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The try sits inside the loop, so a member of the wrong shape drops out by itself and the
        // members after it are still read.
        try {
            out.practices.emplace(it.key(), readJson<QStringList>(it.value()));
        } catch (const JsonReadError&) {
            out.whole = false;
        }
    }
    return out;
}

} // namespace
} // namespace leave_times

LeaveTimeSet LeaveTimeSet::fromJson(const QJsonValue& v)
{
    // The key names here must stay the same as those in toJson, since what one writes the other
    // reads back.
    JsonObjectReader r(v, "LeaveTimeSet");
    LeaveTimeSet s;
    s.id = r.required<QUuid>("id");
    s.kind = r.required<LeaveTimeSetKind>("kind");
    s.reps = r.required<qint64>("reps");
    s.distance = r.required<qint64>("distance");
    s.intervalSeconds = r.required<qint64>("intervalSeconds");
    s.evenIntervalSeconds = r.optional<qint64>("evenIntervalSeconds");
    s.changeSeconds = r.required<qint64>("changeSeconds");
    s.isAscending = r.required<bool>("isAscending");
    s.restSeconds = r.required<qint64>("restSeconds");
    s.startOffsetSeconds = r.optional<qint64>("startOffsetSeconds");
    s.label = r.required<QString>("label");
    return s;
}

QJsonValue LeaveTimeSet::toJson() const
{
    JsonObjectWriter w("LeaveTimeSet");
    w.write("id", id);
    w.write("kind", kind);
    w.write("reps", reps);
    w.write("distance", distance);
    w.write("intervalSeconds", intervalSeconds);
    w.writeOptional("evenIntervalSeconds", evenIntervalSeconds);
    w.write("changeSeconds", changeSeconds);
    w.write("isAscending", isAscending);
    w.write("restSeconds", restSeconds);
    w.writeOptional("startOffsetSeconds", startOffsetSeconds);
    w.write("label", label);
    return w;
}

size_t qHash(const LeaveTimeSet& s, size_t seed) noexcept
{
    // The presence flag is hashed beside value_or(0) so that an even interval of 0 and no even
    // interval feed the hash differently, just as operator== tells them apart. The start offset
    // below is treated the same way.
    seed = qHashMulti(seed, s.id, rawValue(s.kind), s.reps, s.distance, s.intervalSeconds,
                      s.evenIntervalSeconds.has_value(), s.evenIntervalSeconds.value_or(0), s.changeSeconds,
                      s.isAscending, s.restSeconds);
    return qHashMulti(seed, s.startOffsetSeconds.has_value(), s.startOffsetSeconds.value_or(0), s.label);
}

QString leaveTimeIntervalText(qint64 seconds)
{
    const qint64 v = std::max<qint64>(seconds, 0);
    // The leading unit is not padded but the ones after it are: 3725 gives 1 hour, 125 / 60 = 2
    // minutes and 5 seconds, so "1:02:05".
    if (v >= leave_times::kHour)
        return QString::number(v / leave_times::kHour) + QLatin1Char(':') +
               leave_times::twoDigits((v % leave_times::kHour) / 60) + QLatin1Char(':') +
               leave_times::twoDigits(v % 60);
    if (v >= 60)
        return QString::number(v / 60) + QLatin1Char(':') + leave_times::twoDigits(v % 60);
    return QLatin1Char(':') + leave_times::twoDigits(v);
}

QString paceClockText(qint64 seconds, bool roundToFive)
{
    // Reducing before rounding keeps the + 2 from overflowing. Rounding can reach the full hour
    // (3598 + 2 = 3600), so the result is reduced a second time; without that it would print as
    // "60:00".
    qint64 r = leave_times::clockOf(seconds);
    // Whole seconds never fall on a half of 5: 1 and 2 past a multiple round
    // down, 3 and 4 round up.
    if (roundToFive)
        r = leave_times::clockOf((r + 2) / 5 * 5);
    return leave_times::twoDigits(r / 60) + QLatin1Char(':') + leave_times::twoDigits(r % 60);
}

QString leaveTimeSetHeader(const LeaveTimeSet& set)
{
    QStringList parts;
    // A label of only spaces and tabs is left out along with its separator; any other label is
    // printed as typed, not trimmed.
    if (!trimmedAsciiSpacesAndTabsView(set.label).isEmpty())
        parts << set.label;

    const qint64 n = std::max<qint64>(set.reps, 1);
    QString count = QString::number(n) + QStringLiteral(" x");
    if (set.distance >= 1)
        count += QLatin1Char(' ') + QString::number(set.distance);
    count += QStringLiteral(" @ ") + leaveTimeIntervalText(set.intervalSeconds);
    if (set.evenIntervalSeconds)
        count += QStringLiteral(" / ") + leaveTimeIntervalText(*set.evenIntervalSeconds);
    if (set.changeSeconds >= 1)
        count += (set.isAscending ? QStringLiteral(" (+") : QStringLiteral(" (-")) + QString::number(set.changeSeconds) +
                 QStringLiteral("s per rep)");
    parts << count;
    return QStringLiteral("\u2014 ") + parts.join(QStringLiteral(" \u00B7 ")) + QStringLiteral(" \u2014");
}

LeaveTimeSwimLines leaveTimeSwimLines(const LeaveTimeSet& set, qint64 start, bool roundToFive)
{
    // Example: 3 repeats on 90 seconds from 0 give "1.) 00:00", "2.) 01:30" and "3.) 03:00", with
    // endClock 270 and nextNumber 4.
    LeaveTimeSwimLines out;
    const qint64 n = leave_times::repCount(set.reps);
    // The clock is kept within the hour as it goes: the texts and the end
    // depend only on the time within the hour, and nothing can overflow.
    qint64 clock = leave_times::clockOf(start);
    out.lines << leave_times::numberedLine(1, paceClockText(clock, roundToFive));
    qint64 next = 2;
    qint64 interval = 0;
    for (qint64 i = 1; i <= n; ++i) {
        // With odd and even intervals the base is picked afresh for each repeat, so the change
        // applies once and does not build up: 60 / 70 with +5 runs 60, 75, 65, 75. Without them
        // the interval carries over from the repeat before, so it grows: 60, 65, 70, 75.
        if (set.evenIntervalSeconds)
            interval = i % 2 == 1 ? set.intervalSeconds : *set.evenIntervalSeconds;
        else if (i == 1)
            interval = set.intervalSeconds;
        if (i >= 2)
            interval = set.isAscending ? saturatingAdd(interval, set.changeSeconds)
                                       : saturatingSubtract(interval, set.changeSeconds);
        // The interval may have saturated at the 64-bit limit, so it is reduced before the
        // addition; the sum of two values below 3600 cannot overflow.
        clock = leave_times::clockOf(clock + leave_times::clockOf(interval));
        // The last interval still moves the clock, since the next set starts from there, but it
        // gets no line of its own. A single repeat is the exception: it prints a second line with
        // the time its interval ends.
        if (i == n && set.reps > 1)
            break;
        out.lines << leave_times::numberedLine(next, paceClockText(clock, roundToFive));
        ++next;
        if (i == n)
            break;
    }
    out.endClock = clock;
    out.nextNumber = next;
    return out;
}

namespace leave_times {
namespace {

// The walk over the sets; lines only when `lines` is given.
qint64 walkSets(const std::vector<LeaveTimeSet>& sets, bool roundToFive, bool showHeaders, QStringList* lines)
{
    qint64 clock = 0;
    qint64 number = 1;
    for (const LeaveTimeSet& set : sets) {
        // A set with its own start ignores where the one before ended, and the sets after it
        // follow on from the new place.
        const qint64 start = set.startOffsetSeconds ? clockOf(*set.startOffsetSeconds) : clock;
        if (set.kind == LeaveTimeSetKind::rest) {
            const qint64 end = clockOf(start + clockOf(set.restSeconds));
            if (lines)
                *lines << numberedLine(number, QStringLiteral("Rest from ") + paceClockText(start, roundToFive) +
                                                   QStringLiteral(" to ") + paceClockText(end, roundToFive));
            ++number;
            clock = end;
        } else {
            if (lines && showHeaders)
                *lines << leaveTimeSetHeader(set);
            // Rounding touches the texts alone. The clock carried on is the exact one, so rounding
            // errors do not add up over the sets.
            LeaveTimeSwimLines swim = leaveTimeSwimLines(set, start, roundToFive);
            if (lines)
                *lines << swim.lines;
            clock = swim.endClock;
            // This replaces the number rather than adding to it, because every swim set numbers
            // its lines from 1. A rest after a set of 3 repeats is therefore number 4, and a swim
            // set after that rest starts at 1 again.
            number = swim.nextNumber;
        }
    }
    return clock;
}

} // namespace
} // namespace leave_times

QStringList leaveTimeLines(const std::vector<LeaveTimeSet>& sets, bool roundToFive, bool showHeaders)
{
    QStringList lines;
    leave_times::walkSets(sets, roundToFive, showHeaders, &lines);
    return lines;
}

qint64 leaveTimeEndClock(const std::vector<LeaveTimeSet>& sets)
{
    // The end does not depend on rounding or headers, so both flags can be false.
    return leave_times::walkSets(sets, false, false, nullptr);
}

QString normalizePaceClockDigits(const QString& text)
{
    // Old colons are dropped and set anew from the digits, so text that was already rewritten can
    // be passed in again: "5:00" with a 1 typed after it becomes "50:01".
    const QString d = leave_times::asciiDigits(text, 4);
    switch (d.size()) {
    case 3: return d.left(1) + QLatin1Char(':') + d.mid(1);
    case 4: return d.left(2) + QLatin1Char(':') + d.mid(2);
    default: return d;
    }
}

qint64 parsePaceClockText(const QString& text)
{
    // Empty pieces are skipped, so ":45" counts as one piece and reads as 45 seconds.
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() == 1)
        return std::min<qint64>(leave_times::wholeNumberOrZero(pieces[0]), 59);
    if (pieces.size() == 2)
        return leave_times::minutesAndSeconds(std::min<qint64>(leave_times::wholeNumberOrZero(pieces[0]), 59),
                                 std::min<qint64>(leave_times::wholeNumberOrZero(pieces[1]), 59));
    return 0;
}

QString normalizeIntervalDigits(const QString& text)
{
    const QString d = leave_times::asciiDigits(text, 6);
    // The digits fill from the seconds upward, so the last two are the seconds once there are
    // three or more: "13000" splits into 1, 30 and 00. One or two digits get a leading colon,
    // which parseIntervalText takes as the mark of plain seconds.
    switch (d.size()) {
    case 0: return {};
    case 1:
    case 2: return QLatin1Char(':') + d;
    case 3: return d.left(1) + QLatin1Char(':') + d.mid(1);
    case 4: return d.left(2) + QLatin1Char(':') + d.mid(2);
    case 5: return d.left(1) + QLatin1Char(':') + d.mid(1, 2) + QLatin1Char(':') + d.mid(3);
    default: return d.left(2) + QLatin1Char(':') + d.mid(2, 2) + QLatin1Char(':') + d.mid(4);
    }
}

qint64 parseIntervalText(const QString& text)
{
    const QString t = text.trimmed();
    // After a leading colon the rest must be one whole number. ":1:30" is therefore 0, not a
    // minute and a half.
    if (t.startsWith(QLatin1Char(':')))
        return std::min<qint64>(leave_times::wholeNumberOrZero(QStringView(t).mid(1)), 59);
    const QStringList pieces = t.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The cap applies to each piece by itself and nothing carries over: "1:75" is 60 + 59 = 119
    // seconds, and a bare "90" is 59.
    const auto capped = [&pieces](qsizetype i) {
        return std::min<qint64>(leave_times::wholeNumberOrZero(pieces[i]), 59);
    };
    switch (pieces.size()) {
    case 1: return capped(0);
    case 2: return leave_times::minutesAndSeconds(capped(0), capped(1));
    case 3:
        // The hours have no upper cap, so a long typed number could overflow when multiplied by
        // 3600; the saturating calls stop it at the limit.
        return saturatingAdd(saturatingMultiply(leave_times::wholeNumberOrZero(pieces[0]), leave_times::kHour),
                             leave_times::minutesAndSeconds(capped(1), capped(2)));
    default: return 0;
    }
}

SavedLeaveTimePractices loadSavedLeaveTimePractices()
{
    const UserDefaults& defaults = UserDefaults::standard();
    const QString key = QLatin1String(savedLeaveTimePracticesKey);
    if (!defaults.contains(key))
        return {};
    return leave_times::decodePractices(defaults.dataValue(key)).practices;
}

void storeSavedLeaveTimePractices(const SavedLeaveTimePractices& practices)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QLatin1String(savedLeaveTimePracticesKey);
    if (defaults.contains(key)) {
        // The old bytes must be read and set aside before the setValue at the end, which replaces
        // them. The copy is of the raw bytes, so it also holds the members that decoding passed
        // over.
        const QByteArray previous = defaults.dataValue(key);
        if (!leave_times::decodePractices(previous).whole)
            defaults.setValue(QLatin1String(unreadableLeaveTimePracticesKey), previous);
    }
    // An empty map is stored as an empty object, which reads back as whole, so the next store sets
    // nothing aside.
    QJsonObject object;
    for (const auto& [title, lines] : practices)
        object.insert(title, QJsonArray::fromStringList(lines));
    defaults.setValue(key, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace qvl
