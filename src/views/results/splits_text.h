#pragma once
// The text forms of a swim's splits as the result editor shows and reads
// them: a list of cumulative split times written as a row ("  :30.00,
// 1:04.10"), the example text of an empty row, cutting typed text into time
// tokens, reading those tokens back, laps turned into cumulative splits,
// and the stroke-rate field's text. Pure functions of their arguments; the
// decimal mark is passed in, never looked up here.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

// One item per value: "-" for an unknown split, ":" and the time under a
// minute (":30.00"), else the time ("1:04.10", "1:02:05.50"). Joined with
// ", ", or with the decimal comma ("," for ".") joined with "; ".
QString splitsEntryText(const std::vector<double>& splits, bool comma);

// The example text of an empty row for an event of `distance`: laps of
// 12.50 and 14.00 for 25s and 50s, else 30.00 then 34.10 and 32.30 in turn
// per 50, at most eight; running sums when `cumulative`.
QString splitsPlaceholder(qint64 distance, bool cumulative, bool comma);

// The time tokens of a row. With a decimal point, spaces and commas
// separate. With a decimal comma, spaces, ";", tabs and newlines separate,
// and a comma followed by one or two digits is kept as a decimal mark
// ("29,45,31,02" gives "29,45" and "31,02").
QStringList splitsEntryTokens(const QString& text, bool comma);

// The split times a row's text gives: "-" or "—" keeps an unknown split in
// its place; unreadable tokens and tokens of no time ("NT", "DQ", 0) are
// dropped; colons around a token are ignored. Trailing unknowns removed.
// Tokens are read as typed times: a letter after one ("1:02.4x") makes it
// unreadable, and the unreadable ones are listed in `unreadable`.
std::vector<double> parseSplitsEntry(const QString& text, bool comma, QStringList* unreadable = nullptr);

// Cumulative splits from laps: each a running sum rounded to hundredths,
// known only while every lap before it is known. Trailing unknowns removed.
std::vector<double> cumulativeFromLaps(const std::vector<double>& laps);

// "%g" of each rate, "." as the decimal mark, joined with single spaces.
QString strokeRatesText(const std::vector<double>& rates);

// The rates typed in the field: pieces between spaces, each read whole as a
// decimal number with "."; pieces that do not read, or read as something
// other than a finite number ("nan", "inf", "1e400"), are dropped.
std::vector<double> parseStrokeRates(const QString& text);

// Text in a decimal-comma row that looks like commas meant as separators
// ("29,31,30").
bool hasCommaSeparatorSuspect(const QString& text);

// "Last cumulative split 1:04.11 ≠ final time 1:04.10" when the swim has
// splits, a time above 0 and a last split more than 0.005 s away from it;
// none otherwise. Decimal comma when `comma`.
std::optional<QString> splitsMismatchNotice(const std::vector<double>& splits, double time, bool comma);

} // namespace qvl
