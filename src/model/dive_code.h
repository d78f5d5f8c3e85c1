#pragma once

// The dive codes a user keys into a dive list: a dive number of 3 or 4 digits,
// a position letter (A straight, B pike, C tuck, D free) and an optional
// trailing "V" for a voluntary dive, in either case, with blanks around it.
// Trimming here removes blanks, tabs and other space separators but never
// line breaks, so a code with a line break in it is no code. None of these
// functions checks the dive table.

#include <QString>

#include <optional>

namespace qvl {

struct NormalizedDiveCode {
    QString code; // upper case, digits and position letter, no "V"
    bool voluntary = false;

    bool operator==(const NormalizedDiveCode&) const = default;
};

// The code of a keyed entry and whether it carried the voluntary "V"; none
// when the entry is not 3 or 4 numeric characters followed by A to D.
std::optional<NormalizedDiveCode> normalizedDiveCode(const QString& entry);

// The leading run of numeric characters of the trimmed, upper-cased entry:
// "5132" of "5132D", "" of "V101C".
QString diveNumber(const QString& code);
// The position letter A to D of the entry (a trailing "V" removed first), or
// "".
QString divePositionLetter(const QString& code);
// "Straight", "Pike", "Tuck" or "Free" for A, B, C or D in either case; any
// other text unchanged.
QString divePositionName(const QString& letter);
// The dive group 1 to 6 from the entry's first character; none for anything
// else (the lineups 001 and 002 have no group).
std::optional<int> diveGroupNumber(const QString& code);

// The keyed code with its position letter replaced (or removed, when the
// position is not a single letter A to D); a "V" mark stays.
QString diveCodeWithPosition(const QString& code, const QString& position);
// The keyed code with the "V" mark set or cleared; "" stays "".
QString diveCodeWithVoluntary(const QString& code, bool voluntary);

// The value of a run of ASCII digits; 0 when the text is empty or holds
// anything else (numeric characters of other scripts included), or would
// overflow.
qint64 diveNumberValue(const QString& digits);

} // namespace qvl
