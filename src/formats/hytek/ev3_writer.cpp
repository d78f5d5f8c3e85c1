/*
 * Writes a meet and the given events as EV3 text: one meet line, then one line per event, sorted
 * by number and letter. Free text goes through fieldText, so that no stray separator or line end
 * can shift the fields. The positions mirror the full layout that EV3Meet::parse reads, but count
 * from 0 here and from 1 there: fields[21] is the reader's field 22.
 */
#include "formats/hytek/ev3_writer.h"

#include "model/dates.h"
#include "model/text_fields.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace qvl {

namespace ev3_writer {
namespace {

// A text of one field: the separator and the line ends become blanks, the
// rest stays as it is.
QString fieldText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c == u';' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return out;
}

// "%.2f" in the C locale, whatever the user's locale; a value that is not
// finite is no value and leaves the field empty (to_chars would write "nan"
// or "inf", which no reader takes for a number).
QString decimalText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Roomy enough for any finite double: the largest has 309 digits before the point, which makes
    // 313 characters with sign, point and two decimals.
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return QStringLiteral("0.00");
    return QString::fromLatin1(buffer.data(), qsizetype(result.ptr - buffer.data()));
}

QString qualifyingText(double value)
{
    // Tested first because NaN fails every comparison and would otherwise come out as "0". Zero
    // and negative values do become "0", which means no time, while 65.4 becomes "65.40".
    if (!std::isfinite(value))
        return {};
    return value > 0 ? decimalText(value) : QStringLiteral("0");
}

QString distanceCode(std::optional<qint64> board)
{
    // A missing board counts as 1, and any height not listed is written as the one-metre code too.
    switch (board.value_or(1)) {
    case 3: return QStringLiteral("9993");
    case 5: return QStringLiteral("9995");
    case 7: return QStringLiteral("9997");
    case 10: return QStringLiteral("9910");
    default: return QStringLiteral("9991");
    }
}

QString strokeLetter(Stroke stroke)
{
    // No default case, so a compiler can warn when a stroke is added; the return after the switch
    // covers values outside the enumeration.
    switch (stroke) {
    case Stroke::free: return QStringLiteral("A");
    case Stroke::back: return QStringLiteral("B");
    case Stroke::breast: return QStringLiteral("C");
    case Stroke::fly: return QStringLiteral("D");
    case Stroke::im: return QStringLiteral("E");
    case Stroke::diving: return QStringLiteral("F");
    }
    return QStringLiteral("A");
}

QString genderLetter(Gender gender)
{
    switch (gender) {
    case Gender::male: return QStringLiteral("M");
    // Women are written as "W", not "F".
    case Gender::female: return QStringLiteral("W");
    case Gender::mixed: return QStringLiteral("X");
    }
    return QStringLiteral("M");
}

} // namespace
} // namespace ev3_writer

QString writeEV3MeetEvents(const Meet& meet, const std::vector<MeetEvent>& events)
{
    const QString lineEnd = QStringLiteral("\r\n");

    // Starts as 27 empty strings, so positions not set below still get their separators and the
    // later fields keep their places.
    QStringList meetFields(27);
    meetFields[0] = ev3_writer::fieldText(asciiFieldText(meet.name));
    meetFields[1] = ev3_writer::fieldText(asciiFieldText(meet.location));
    meetFields[2] = dateMMDDYYYY(meet.startDate);
    meetFields[3] = dateMMDDYYYY(meet.endDate);
    // Without an age-up date, ages count from the meet's first day.
    meetFields[4] = dateMMDDYYYY(meet.ageUpDate ? meet.ageUpDate : std::optional<QDateTime>(meet.startDate));
    meetFields[5] = ev3_writer::fieldText(meet.courseMode.raw);
    meetFields[18] = QString::number(meet.eligibility.maxCombinedEntries);
    meetFields[19] = QString::number(meet.eligibility.maxIndividualEntries);
    meetFields[20] = QString::number(meet.eligibility.maxRelayEntries);
    QString text = meetFields.join(u';') + lineEnd;

    // Sorts a copy, as the caller's list is const. An event without a letter comes before its
    // lettered ones (12, 12A, 12B), and equal ones keep their given order.
    std::vector<MeetEvent> sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(), [](const MeetEvent& a, const MeetEvent& b) {
        if (a.number != b.number)
            return a.number < b.number;
        return a.letter < b.letter;
    });

    for (const MeetEvent& event : sorted) {
        const bool diving = event.stroke == Stroke::diving;
        QStringList fields(26);
        fields[0] = QString::number(event.number);
        fields[1] = QString::number(event.number) + ev3_writer::fieldText(event.letter);
        // Just the first letter of the rounds counts: "PF" is written as "P", which the reader
        // turns back into "PF"; anything else becomes a final.
        fields[2] = event.rounds.startsWith(u'P') ? QStringLiteral("P") : QStringLiteral("F");
        fields[3] = QStringLiteral("1");
        fields[4] = event.isRelay ? QStringLiteral("R") : QStringLiteral("I");
        fields[5] = ev3_writer::genderLetter(event.gender);
        fields[6] = QString::number(event.lowAge);
        fields[7] = QString::number(event.highAge);
        // Diving puts the board's code where the length would stand and tells 11 dives from other
        // counts by the letter "G".
        if (diving) {
            fields[8] = ev3_writer::distanceCode(event.diveBoard);
            fields[9] = event.numDives == 11 ? QStringLiteral("G") : QStringLiteral("F");
            // Never below 1, because fullLayoutEvent takes a written 0 as 6 dives.
            fields[10] = QString::number(std::max<qint64>(event.numDives, 1));
        } else {
            fields[8] = QString::number(event.distance);
            fields[9] = ev3_writer::strokeLetter(event.stroke);
            fields[10] = QStringLiteral("0");
        }
        fields[11] = ev3_writer::decimalText(event.fee);
        fields[13] = ev3_writer::fieldText(event.division);
        fields[14] = ev3_writer::qualifyingText(event.qualifying.fasterY);
        fields[15] = ev3_writer::qualifyingText(event.qualifying.fasterS);
        fields[16] = ev3_writer::qualifyingText(event.qualifying.fasterL);
        // Always filled, even with 0, so the reader finds the session number here and does not
        // look one field further.
        fields[21] = QString::number(event.session);
        fields[22] = QString::number(event.number);
        const auto session = std::find_if(meet.sessions.cbegin(), meet.sessions.cend(),
                                          [&](const Session& s) { return s.number == event.session; });
        // When the meet has no session of that number, day and start time stay empty and only the
        // number is written.
        if (session != meet.sessions.cend()) {
            fields[23] = QString::number(session->day);
            fields[24] = ev3_writer::fieldText(session->startTime);
        }
        text += fields.join(u';') + lineEnd;
    }
    return text;
}

} // namespace qvl
