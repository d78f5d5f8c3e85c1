#pragma once

// The text forms shared by every practice screen and report: the yards
// written in free practice text, single swims written as one repetition, a
// generated practice as plain text and as a calendar title, appending a block
// to an entry's body, and the plain text of a calendar entry.

#include "model/practice.h"
#include "model/practice_calendar_entry.h"

#include <QString>

namespace qvl {

// Removes, at both ends, the Unicode space separators and the tab (no line
// breaks).
QString trimHorizontalWhitespace(const QString& text);
// Removes, at both ends, horizontal white space, the characters U+000A to
// U+000D, U+0085 and the line and paragraph separators.
QString trimWhitespaceAndLineBreaks(const QString& text);

// The sum of count × distance over every "<count> x <distance>" in the text
// ("x", "X" or "×", white space and line breaks allowed around the sign);
// 0 when there is none. Counts written in other than ASCII digits, or too
// long to read, add nothing; the sum stops at the ends of the 64-bit range.
qint64 practiceTextYards(const QString& text);

// The yards every practice view shows and adds up for an entry: its text's
// total when that is at least 1, else its structured practice's total, else
// 0.
qint64 displayYards(const PracticeCalendarEntry& entry);

// "400 free" becomes "1×400 free": a line that starts with one swim of 25
// yards or more, written without a count, gets the count 1. Other lines come
// back unchanged.
QString normalizeSingleSwimLine(const QString& line);

// The practice as plain text, lines joined by "\n": totals, focus and level,
// each segment under a header, the notes and the equipment.
QString practiceText(const Practice& practice);

// "Sprint · 3200 yd".
QString practiceCalendarTitle(const Practice& practice);

// The body with the trimmed block appended after a separating empty line
// (none for an empty body); a block of white space leaves the body as is.
QString appendingTextBlock(const QString& block, const QString& body);

// The entry as plain text for the clipboard: the title underlined, the full
// date, the team, the body and the leave-time blocks.
QString practiceCalendarEntryFullText(const PracticeCalendarEntry& entry);

} // namespace qvl
