#pragma once

// A diver's keyed dive list (one text per dive, blanks for dives not keyed
// yet) parsed, totalled, summed up in one line and checked against the rules
// of a format, the problems coming back as sentences in a fixed order. Also
// the arithmetic of the judges' awards. Everything is a pure function: each
// call parses the list again.

#include "analysis/diving/dive_list_format.h"
#include "model/dd_column.h"
#include "model/dive_score.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

class DiveListValidator {
public:
    DiveListValidator() = delete;

    // One well-formed entry of a keyed list. Blank and malformed entries
    // still count as positions but give no item.
    struct Item {
        qint64 index = 0; // 1-based position in the keyed list
        QString raw;      // the entry trimmed, case kept
        QString code;     // upper case with position letter, no "V"
        bool voluntary = false;
        bool known = false; // the code is in the dive table
        std::optional<double> dd;
        std::optional<int> group;

        bool operator==(const Item&) const = default;
    };

    static std::vector<Item> items(const QStringList& list, DDColumn column);
    // Entries that are not blank.
    static qint64 enteredCount(const QStringList& list);
    // The DDs the column has for the list, added up and rounded to tenths.
    static double totalDD(const QStringList& list, DDColumn column);
    // The same over the voluntary dives only.
    static double voluntaryDDTotal(const QStringList& list, DDColumn column);
    // The problems of the list under the format's rules; `numDives` is the
    // event's number of dives (0 or less: the format's own number). Empty when
    // the list checks out.
    static QStringList validate(const QStringList& list, qint64 numDives, DDColumn column, DiveListFormat format);
    // "6 of 6 dives · DD 11.2 · voluntary 1.8"; "1 dive" for an event
    // without a number of dives.
    static QString summary(const QStringList& list, qint64 numDives, DDColumn column, bool showVoluntary);

    // The awards that count, ascending: all of up to three, without the
    // lowest and highest of four to six, without the two lowest and two
    // highest of seven or more.
    static std::vector<double> countingAwards(const std::vector<double>& awards);
    // The awards that count added up; panels of four and six brought to the
    // scale of three awards; rounded to hundredths.
    static double awardsTotal(const std::vector<double>& awards);
    // The points of every dive of a sheet added up, rounded to hundredths.
    static double sheetPoints(const std::vector<DiveScore>& sheet);
    // One new score per entry (blank ones included), with the DD of the
    // column when the dive is in the table.
    static std::vector<DiveScore> scoreSheet(const QStringList& codes, DDColumn column);
    // "7 6.5 7".
    static QString awardsText(const std::vector<double>& awards);
};

// The rows a printed or keyed dive sheet pads to: the event's number of
// dives, 6 when the event sets none, never more than 11 (the longest list any
// format has), so that a number from a file cannot make a sheet of millions
// of rows.
qint64 diveSheetRowCount(qint64 numDives);

} // namespace qvl
