#pragma once

// The values and labels of the events table's menus: stroke (a stroke raw
// value and "I" or "R" joined by "|"), gender, rounds, dive count and board,
// and the entry/result kind picker. Labels are shown text, translated.

#include "model/meet_event.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

template <typename T>
struct Choice {
    T value;
    QString label;
};

// "A|I" for an individual free event, "A|R" for a free relay; a diving
// event always gives "F|I".
QString strokeChoice(const MeetEvent& event);
// "A|I", "B|I", "C|I", "D|I", "E|I", "A|R", "E|R", "F|I".
const QStringList& strokeChoices();
// The fixed choices, and the event's own value at the end when they lack it
// (a back relay gets a ninth, "Back Relay").
QStringList strokeChoicesFor(const MeetEvent& event);
// "Free" ... "IM", "Diving", "Free Relay" ... "Medley Relay"; a value that
// does not split into a known stroke and a second part is its own label.
QString strokeChoiceLabel(const QString& choice);
// The event with the stroke of the choice, a relay exactly for "R" on a
// swimming stroke; none for a value that names no stroke.
std::optional<MeetEvent> withStrokeChoice(MeetEvent event, const QString& choice);

// Female, male, mixed, the first two worded by the designation.
std::vector<Choice<Gender>> genderChoices(GenderDesignation designation);
// "F" "Timed F", "PF" "P/F", "PSF" "P/S/F".
const std::vector<Choice<QString>>& roundsChoices();
// 5, 6 and 11 dives.
std::vector<Choice<qint64>> diveCountChoices();
// No board ("Board —"), then 1, 3, 5, 7 (7.5 m) and 10.
std::vector<Choice<std::optional<qint64>>> boardChoices();
// "Entry Events", "Result Events".
std::vector<Choice<EventKind>> eventKindChoices();

// Where the value sits among the choices; none for a value they lack.
template <typename T>
std::optional<int> choiceIndex(const std::vector<Choice<T>>& choices, const T& value)
{
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].value == value)
            return int(i);
    }
    return std::nullopt;
}

// "12A", or the number alone without a letter.
QString eventNumberAndLetter(const MeetEvent& event);
// The first user-perceived character of the text, upper-cased; "" for "".
QString eventLetterFromText(const QString& text);

} // namespace qvl
