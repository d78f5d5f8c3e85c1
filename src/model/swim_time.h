#pragma once

// Swim times and splits. A time is a number of seconds; 0 (or anything not
// greater than 0, or not finite) means no time. A split list holds cumulative
// seconds from the start at the successive split distances, 0 for an unknown
// split.

#include "model/enums.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// Finite, greater than 0 and less than 1,000,000 seconds. The split routines
// treat every other value as unknown.
bool isValidSwimTime(double seconds);

// Seconds rounded to hundredths, halves away from zero.
double roundedToHundredths(double seconds);

// "59.99", "1:02.30", "1:00:00.00": decided on the hundredths rounded halves
// away from zero, so 59.996 gives "1:00.00". Always with "."; no time gives
// "NT", or "" when `blankWhenNone`. A time too large to count in hundredths
// is treated as no time.
QString formatSwimTime(double seconds, bool blankWhenNone = false);

// The form shown to the user: `formatSwimTime` with "," for "." when
// `usesDecimalComma()`.
QString displaySwimTime(double seconds, bool blankWhenNone = false);

// Reads the time texts users type and files carry: "1:02.34", "1:02:03.45",
// "59,99", packed digits ("5923" is 59.23), with course letters and flags
// after the time ("1:02.34Y") and an "X", "*" or "%" mark before it. "", "NT",
// "NS", "DQ", "SCR" and "DNF" (any case) give 0, as does a text that is
// nothing but letters and marks. Only plain decimal numerals count: "nan",
// "inf" and hexadecimal forms are unreadable, and so is any value that is
// neither 0 nor a valid time (negative, not finite, 1,000,000 s or more), so
// a value read can always be stored. None when unreadable.
std::optional<double> parseSwimTime(const QString& text);

// Reads a time a coach typed into a field, where a typo must be told rather
// than read as a time: `parseSwimTime` lets trailing letters fall away as a
// file's course flags ("2:1q" would be 2:01.00). Here the text is digits
// with ":" and one decimal point or comma ("1:02.34", "59,99", "5923"), or
// "", "NT", "NS", "DQ", "SCR", "DNF" (any case) for no time (0). Where the
// field takes a course letter (`course` given), one Y, S or L (any case) may
// follow a complete time, as files write it ("1:02.34Y": hundredths or
// tenths written), and is handed back in `course`; otherwise, and for any
// other letter or mark, the text is unreadable. None when unreadable.
std::optional<double> parseTypedSwimTime(const QString& text, std::optional<Course>* course = nullptr);

// Whether shown times use a decimal comma. Decided once from the user
// defaults ("timeDecimalSeparator", "dsvFilesUsed") and the localization the
// interface is shown in (`sharedLocalizer()`), then cached until the user
// defaults change. Any thread.
bool usesDecimalComma();

// The decision itself: "comma" gives true, "point" false; any other setting
// gives true when the localization identifier (lower-cased) begins with "de"
// or when DSV files were used.
bool decimalCommaRule(const QString& setting, const std::optional<QString>& localization, bool dsvFilesUsed);

// Records that DSV files were used (which makes "auto" choose the comma) and
// drops the cached decision. Any thread.
void noteDSVFilesUsed();

// Watches, over some work (an import, an export), whether the times shown
// switch to decimal commas: the first DSV file used under "Automatic" does
// that, and the coach is told so once, with where to change it.
class DecimalCommaSwitch {
public:
    DecimalCommaSwitch() : m_before(usesDecimalComma()) {}
    // True when times showed points before the work and show commas now.
    bool happened() const { return !m_before && usesDecimalComma(); }
    // "Times now show decimal commas because DSV files were used —
    // Preferences ▸ Time format", translated.
    static QString notice();
    // `detail` with the notice after it as a sentence of its own: a message
    // shows its lines run together, so a detail that does not end a
    // sentence gets its full stop first.
    static QString withNotice(const QString& detail);

private:
    bool m_before;
};

// Cleans the splits (invalid entries become 0) and fits the final time in.
// With a `count` of at least the list's length, the list is padded with 0 to
// `count` entries and a valid final time becomes the last one. Otherwise a
// valid final time either replaces the last split (when it is close enough to
// be the finish) or is appended as one more split; an empty list stays empty.
std::vector<double> normalizedSplits(const std::vector<double>& splits, std::optional<int> count, double finalTime);

// Whether the swim has splits beyond its finish: with a valid final time, a
// valid split other than the last after normalizing; otherwise any valid one.
bool hasRecordedSplits(const std::vector<double>& splits, double finalTime);

// `count` lap times between `count` points: when the list's length is a
// multiple of `count`, every (length / count)-th split is a point; a valid
// final time is the last point. A lap is unknown unless both its points are
// known and increasing.
std::vector<std::optional<double>> lapTimes(const std::vector<double>& splits, int count, double finalTime);

// A split list from (index, time) pairs: indexes outside 0 to 999 are ignored,
// invalid times leave 0, a later pair overwrites an earlier one.
std::vector<double> denseSplitArray(const std::vector<std::pair<int, double>>& pairs);

// The greatest common divisor, never negative; gcd(a, 0) is |a| and gcd(0, 0)
// is 0. A result beyond the 64-bit range (only |INT64_MIN|) stops at its end.
qint64 gcd(qint64 a, qint64 b);

// A split list from (distance, cumulative time) pairs. When every distance is
// positive, a pair lands at index distance / g - 1, g being the greatest
// common divisor of all distances, as denseSplitArray places it (indexes of
// 1000 or more are dropped, gaps hold 0, a later pair wins). Otherwise the
// times are taken in their order. Invalid times become 0 either way.
std::vector<double> splitsFromDistanceTimes(const std::vector<std::pair<qint64, double>>& pairs);

// Invalid entries become 0 and unknown entries at the end are removed.
std::vector<double> trimmedSplits(const std::vector<double>& splits);

// One lap time per split, rounded to hundredths (halves away from zero); 0
// where a lap cannot be known.
std::vector<double> roundedSplits(const std::vector<double>& splits);

} // namespace qvl
