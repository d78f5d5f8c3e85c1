#pragma once

// The pieces of the HY3 reader that read a swim's outcome: E2 and F2 result
// lines, G1 split groups, time codes and reaction times. `from` and `to` are
// 0-based character positions as columnText takes them.

#include "formats/hytek/hy3_file.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// One round's result from an E2 (individual) or F2 (relay) result line; none
// for a line of fewer than 12 characters and for a line with no time, no time
// code, no place and no heat.
std::optional<HY3RoundResult> hy3RoundResult(const QString& line, bool relay);

// The trimmed field: "" gives 0, ASCII digits only give their value, anything
// else (a sign, a letter, a value beyond 64 bits) gives none.
std::optional<qint64> hy3DigitField(const QString& line, int from, int to);

// "" or one of "Q", "D", "R", "S", "X" from the time-code texts other
// programs write ("DQ", "DNF", "NS", "SCR", "DFS", "F7B", ...).
QString hy3TimeCode(const QString& text);

// A reaction time in seconds, 0 for none: "NRT", unreadable values, 0 and
// values above 2.0 give 0; so do values not above 0 unless `allowNegative`
// (exchanges), which still refuses values below -1.0. Rounded to hundredths.
double hy3ReactionValue(const QString& text, bool allowNegative);

// The (length count, cumulative time) pairs of one G1 line: 11-column groups
// when the line is laid out that way, else a looser scan of its numbers.
std::vector<std::pair<qint64, double>> hy3SplitGroups(const QString& line);

} // namespace qvl
