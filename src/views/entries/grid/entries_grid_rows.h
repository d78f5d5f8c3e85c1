#pragma once
// The rows of the entries grid: one per athlete of the team being entered,
// one cell per individual event of the meet, with the seed time each athlete
// would be entered with, eligibility, the cut, the entry's flags, the
// athlete's entry counts and limit standing. Also how each cell, header and
// footer reads and is coloured. Pure: everything is worked out from the
// database value handed in; nothing is written.

#include "analysis/eligibility_engine.h"
#include "analysis/entry_time.h"
#include "model/athlete.h"
#include "model/meet.h"
#include "model/preferences.h"
#include "ui/athlete_filter.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct TeamDatabase;

struct EntriesGridCell {
    QString id; // athlete ID "|" event ID, upper-case UUID texts
    QUuid eventID;
    std::optional<QUuid> entryID;
    bool eligible = false;
    QString seed;
    double seedTime = 0;
    bool belowCut = false;
    bool isCustom = false;
    QString flags; // "X", "B", "A" in that order
    QString proof;

    bool entered() const { return entryID.has_value(); }
    bool operator==(const EntriesGridCell&) const = default;
};

struct EntriesGridRowData {
    Athlete athlete;
    qint64 age = 0;
    std::vector<EntriesGridCell> cells;
    EligibilityEngine::EntryCounts counts;
    QString limit; // "over", "max" or ""

    bool operator==(const EntriesGridRowData&) const = default;
};

// What the page hands the rows besides the database.
struct EntriesGridSettings {
    AthleteFilter filter;
    std::optional<QUuid> teamID;
    bool swimUp = false;
    bool onlyEligible = true;
    bool decimalComma = false;
};

// The rows for the meet and its column events, in the filter's order.
std::vector<EntriesGridRowData> gridRows(const Meet& meet, const std::vector<MeetEvent>& events,
                                         const EntriesGridSettings& settings, const TeamDatabase& database,
                                         const DatabaseIndex& index);

// "NT" without a time; else the time, the course letter, then "'" when
// converted, "%" when only the fudge factor made the cut and "*" when the
// cut is missed ("1:02.45L'*"). The Entries page writes its marks in front
// (entryTimeSeedText); the grid's narrow cells read better with the time
// first.
QString gridSeedText(const EntryTime& time, bool decimalComma);

// ----- how the grid reads -----

enum class GridColor { primary, secondary, tertiary, red, teal, amber, green, gray, clear };

struct GridTint {
    GridColor color = GridColor::clear;
    double opacity = 0;
    bool operator==(const GridTint&) const = default;
};

struct GridCellLook {
    QString text;
    bool semibold = false;
    GridColor textColor = GridColor::primary;
    double textOpacity = 1.0;
    GridTint background;
    bool operator==(const GridCellLook&) const = default;
};

// One event cell of a row whose limit standing is `rowLimit`.
GridCellLook cellLook(const EntriesGridCell& cell, const QString& rowLimit);
// The name, then "not eligible", "entered", "custom time", "below the cut",
// the proof, "exhibition", "bonus", "alternate" as they apply, joined by
// " · ".
QString cellHelp(const EntriesGridCell& cell, const Athlete& athlete);

// "#12A 100 Free" and "F 11-12".
QString eventHeaderFirstLine(const MeetEvent& event);
QString eventHeaderSecondLine(const MeetEvent& event);
// The event's title, with " — has qualifying times" when it has them.
QString eventHeaderHelp(const MeetEvent& event, const Preferences& preferences);

// The totals column: "3+1" and its look, its help, the name cell's tint.
GridCellLook countsLook(const EntriesGridRowData& row);
QString countsHelp(const QString& limit);
GridTint nameTint(const QString& limit);
// "max 4+2", "max 4", or "Ind+Rel" without an individual limit.
QString totalsLimitText(const Meet& meet);
// The individual entries of the rows (relays are not added).
qint64 totalsFooter(const std::vector<EntriesGridRowData>& rows);

// The entered cells of the column, "N" or "N / max"; red when over the
// event's per-team maximum.
struct EventFooter {
    QString text;
    bool overLimit = false;
    bool operator==(const EventFooter&) const = default;
};
EventFooter eventFooter(const std::vector<EntriesGridRowData>& rows, int column, const MeetEvent& event);

// "Athlete (12)".
QString athleteHeaderText(qint64 rows);
// The gender letter and age, "F 15"; the team code of the athlete's team.
QString genderAgeText(const EntriesGridRowData& row);

} // namespace qvl
