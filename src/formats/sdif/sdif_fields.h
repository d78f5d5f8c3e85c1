#pragma once

// The coded fields of SDIF records turned into values, and the name splitter
// the SDIF and roster readers share. Pure functions; text that is not
// recognised gives the stated default.

#include "formats/hytek/internal/fixed_line.h"
#include "model/enums.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

struct PersonName {
    QString last;
    QString first;
    QString middle;

    bool operator==(const PersonName&) const = default;
};

// "Last, First M" or "First Last". With a comma, a final one-character word
// of the rest is the middle initial; without one, the last word is the last
// name and no initial is taken.
PersonName splitPersonName(const QString& name);

// "1" or "S" short-course metres, "3" or "L" long-course metres, anything
// else (lower-case letters included) short-course yards.
Course parseSDIFCourse(QStringView code);

// "2" back, "3" breast, "4" fly, "5" medley, "6" free relay, "7" medley
// relay; anything else free, not a relay.
std::pair<Stroke, bool> parseSDIFStroke(QStringView code);

// (low, high) of an event age code: "UN" low 0, "OV" high 109, a number
// itself; blank or "UNOV" is (0, 109). A masters relay's class of summed
// ages, which two digits a side cannot hold, is its lowest sum and a plus
// ("120+"): the class that sum begins (`summedAgesClassTop`).
std::pair<qint64, qint64> parseSDIFAgeRange(const QString& code);

// The top of the masters relay class of summed ages beginning at `low`:
// 100-119, then classes of 40 years (120-159, ..., 320-359); from 360 on
// the class has no top and 999 stands for it.
qint64 summedAgesClassTop(qint64 low);

// A time field: "NT" and blank are no time; "NS", "DQ", "SCR", "DNF" and
// "DFS" give their status; anything else is read as a swim time (0 when it
// is none or out of range, see `readSDIFTime`).
std::pair<double, ResultStatus> parseSDIFTime(const QString& text);

// A time field read strictly: as `parseSDIFTime`, except that a text no
// SDIF time can be ("99:99.99", whose seconds pass 59; a negative time) or
// that reads as nothing ("1:2x.00") is `outOfRange`, with no time, so that a
// reader can say so rather than read another time or drop it unsaid.
struct SDIFTimeReading {
    double seconds = 0;
    ResultStatus status = ResultStatus::ok;
    bool outOfRange = false;
};
SDIFTimeReading readSDIFTime(const QString& text);

// An ok status with a time above 0 becomes disqualified when the course
// character after the time is "X" or "x".
ResultStatus sdifStatus(ResultStatus status, QStringView courseCode, double time);

// The 4-character points field at 0-based `start` of the line; a field that
// ends with "." takes hundredths from columns 151-152 when both are digits.
double parseSDIFPoints(const QString& line, int start);
// The same over a line already cut into characters.
double parseSDIFPoints(const hytek::FixedLine& line, int start);

// Interval times to cumulative ones from `running` (none: nothing can be
// placed). A time that is not above 0 ends the running total for the rest of
// the list; its element and all later ones are 0.
std::vector<double> cumulativeSplits(const std::vector<double>& intervals, std::optional<double>& running);

} // namespace qvl
