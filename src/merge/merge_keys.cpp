/*
 * Builds the texts by which merges decide that two records are the same, joining enum raw values,
 * numbers and UUID texts with a bar. Marks pass through hundredthsText and relay letters through
 * normalizedRelayLetter first, so differences too small or too informal to matter do not split a
 * pair. Nothing here keeps state, and a key means something only next to another key of the same
 * kind.
 */
#include "merge/merge_keys.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/text_fields.h"

#include <cmath>

namespace qvl {

namespace {

const QLatin1Char kSep('|');

} // namespace

QString hundredthsText(double value)
{
    // Rounding here hides floating-point noise: 61.23 and 61.2300001 both give "6123".
    const double scaled = std::round(value * 100.0);
    // Beyond 2^62 an integer cannot hold every value; such marks (and NaN)
    // only ever equal themselves by text.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 4.0e18)
        return QStringLiteral("~") + QString::number(value, 'g', 17);
    // The range test above keeps this cast inside qint64, where an oversized double would be
    // undefined behaviour.
    return QString::number(qint64(scaled));
}

QString duplicateSwimKey(const SwimResult& swim)
{
    const double mark = swim.stroke == Stroke::diving ? swim.divePointsTotal : swim.time;
    // The athlete is not part of the key, so compare it only among the swims of one athlete.
    return uuidText(swim.meetID) + kSep + rawValue(swim.stroke) + kSep + QString::number(swim.distance) + kSep
        + rawValue(swim.round) + kSep + rawValue(swim.course) + kSep + rawValue(swim.legType) + kSep
        + rawValue(swim.status) + kSep + hundredthsText(mark);
}

QString duplicateEntryKey(const MeetEntry& entry)
{
    return uuidText(entry.meetID) + kSep
        + (entry.eventID.has_value() ? uuidText(*entry.eventID) : QStringLiteral("relay-only"));
}

QString relaySlotKey(const SwimResult& swim)
{
    QString key = uuidText(swim.meetID) + kSep;
    if (swim.eventID.has_value()) {
        key += uuidText(*swim.eventID);
    } else {
        // Without an event ID the event is described by its own data, so a swim with an ID and one
        // without never share a slot.
        key += QString::number(swim.eventNumber) + kSep + rawValue(swim.gender) + kSep + rawValue(swim.stroke) + kSep
            + QString::number(swim.distance) + kSep + QString::number(swim.lowAge) + kSep
            + QString::number(swim.highAge);
    }
    return key + kSep + rawValue(swim.round);
}

QString resultSignature(const SwimResult& swim)
{
    const double mark = swim.stroke == Stroke::diving ? swim.divePointsTotal : swim.time;
    return rawValue(swim.status) + kSep + hundredthsText(mark);
}

QString relayBestTimeMergeKey(const RelayBestTime& row)
{
    return rawValue(row.stroke) + kSep + QString::number(row.distance) + kSep + rawValue(row.gender) + kSep
        + normalizedRelayLetter(row.letter) + kSep + rawValue(row.course);
}

QString attendanceSessionMergeKey(const AttendanceSessionEntry& session)
{
    // Every session value other than pm counts as AM, and a missing group code equals an empty
    // one.
    return isoDayString(session.date) + kSep
        + (session.session == AttendanceSession::pm ? QStringLiteral("PM") : QStringLiteral("AM")) + kSep
        + session.groupCode.value_or(QString());
}

QString normalizedRelayLetter(const QString& letter)
{
    const QString trimmed = trimmedSpacesAndTabs(letter).toUpper();
    return trimmed.isEmpty() ? QStringLiteral("A") : trimmed;
}

std::optional<QString> nextFreeRelayLetter(const QSet<QString>& used)
{
    // The test is exact, so `used` must hold normalized letters: {"A", "C"} gives "B", but {"a"}
    // still gives "A".
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QString letter(QLatin1Char{c});
        if (!used.contains(letter))
            return letter;
    }
    return std::nullopt;
}

QString normalizedHolderName(const QString& holder)
{
    const QStringList words = holder.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return trimmedSpacesAndTabs(words.join(QLatin1Char(' ')));
}

QSet<QString> recordHolderNameKeys(const Athlete& athlete)
{
    QSet<QString> keys;
    for (const QString* given : {&athlete.firstName, &athlete.preferredName}) {
        // A blank given name would leave a key of the last name alone, which would match other
        // holders.
        if (given->trimmed().isEmpty())
            continue;
        keys.insert(normalizedHolderName(*given + QLatin1Char(' ') + athlete.lastName));
        keys.insert(normalizedHolderName(athlete.lastName + QStringLiteral(", ") + *given));
    }
    return keys;
}

} // namespace qvl
