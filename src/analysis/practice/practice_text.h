#pragma once

// The text forms shared by every practice screen and report: the yards
// written in free practice text, single swims written as one repetition, a
// generated practice as plain text and as a calendar title, appending a block
// to an entry's body, and the plain text of a calendar entry.

#include "model/practice.h"
#include "model/practice_calendar_entry.h"

#include <QString>

#include <optional>

namespace qvl {

// Removes, at both ends, the Unicode space separators and the tab (no line
// breaks).
QString trimHorizontalWhitespace(const QString& text);
// Removes, at both ends, horizontal white space, the characters U+000A to
// U+000D, U+0085 and the line and paragraph separators.
QString trimWhitespaceAndLineBreaks(const QString& text);

// The yards a practice text states for itself: the number after "Total" on
// the first line that starts so ("Total: 3200 yards · ~90 min", "Total
// 3,200"), when it is 25 or more; none when no line does.
std::optional<qint64> statedPracticeYards(const QString& text);

// The yards a coach writes, line by line. On each line (after any "Set 1:"
// label) every item between ",", "+", "/" and ";" adds its count × distance
// ("8x100", "4 × 50", "3 x 4 x 50"), or its first number as one swim when
// that is 25 or more and no time ("Warm up 400 free", "500s, 400k").
// What follows a dash, "as", "by" or a bracket describes the swims before
// it and adds nothing, unless the line's head counts nothing and its
// bracket holds the distances ("4 swim / 3 pull (400 / 300)"). Rounds
// multiply what they hold: the rest of their own line ("2 rounds of 3x125",
// "3x (4x50, 200k)") or, after "N rounds of:" alone, the lines indented
// under it up to the next line that is not or a blank line. Headings and
// notes that start with a dash or a bullet, and the stated total, count
// nothing. Only ASCII digits are read; a number too long to read adds
// nothing; the sum stops at the ends of the 64-bit range.
qint64 countedPracticeYards(const QString& text);

// The yards of a practice text: the total it states when that is at least
// 1, else the count of what it writes.
qint64 practiceTextYards(const QString& text);

// Where a practice text's yards come from, for the coach to see which.
enum class PracticeYardsSource {
    none,        // neither states nor writes any yards
    totalLine,   // the total it states on a "Total" line
    countedSets, // the count of what it writes
};
PracticeYardsSource practiceYardsSource(const QString& text);
// "yardage from Total line", "counted from the sets"; "" for none.
QString practiceYardsSourceText(PracticeYardsSource source);

// The yards every practice view shows and adds up for an entry: its text's
// yards when that is at least 1, else its structured practice's total (none
// below 0), else 0.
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
