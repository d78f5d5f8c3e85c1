#pragma once

// The small choices of the report filter panel and the orders it keeps:
// the splits choice, the age-range quick choices, the date shortcuts, the
// order of saved presets and of chosen teams, and the session numbers it
// offers.

#include "reports/settings/report_presets.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

namespace qvl {

struct CustomAgeGroup;
struct TeamDatabase;

enum class ReportSplitsChoice { off, cumulative, subtractive, both };

// off, cumulative, subtractive, both.
const std::vector<ReportSplitsChoice>& allReportSplitsChoices();
QString rawValue(ReportSplitsChoice choice);
// Exactly the four raw values, letter case included; none otherwise.
std::optional<ReportSplitsChoice> reportSplitsChoice(const QString& raw);
// "Off", "Cumulative", "Subtractive", "Both".
QString displayName(ReportSplitsChoice choice);

// The splits choice a report shows, and the filter set after choosing one:
// off turns splits off; any other choice turns them on and records the
// report's split style of the same name.
ReportSplitsChoice reportSplitsChoice(const ReportFilterSet& filters, const QString& reportID);
void applyReportSplitsChoice(ReportFilterSet& filters, const QString& reportID, ReportSplitsChoice choice);

struct ReportAgePreset {
    qint64 low = 0;
    qint64 high = 109;

    bool operator==(const ReportAgePreset&) const = default;

    // "9-10".
    QString id() const;
};

// Ascending low age; equal low ages keep their stored order.
QList<CustomAgeGroup> sortedCustomAgeGroups(QList<CustomAgeGroup> groups);

// The bands of the database's age-group system in order (open ends as 0 and
// 109), then its custom age groups in the order above; a range already
// listed, or one open at both ends (0 or less up to 99 or more), is left out.
std::vector<ReportAgePreset> reportAgePresets(const TeamDatabase& database);

// Ascending by name without regard to letter case, by the user's locale;
// names that compare equal keep their order.
void sortReportPresets(QList<ReportFilterPreset>& presets);

// The chosen teams after one team is turned on or off in the Teams menu:
// ascending by the ids' upper-case text, so one set of teams is always one
// array.
std::vector<QUuid> reportTeamIDsToggled(const std::vector<QUuid>& teamIDs, const QUuid& teamID, bool on);

// The session numbers the Sessions menu offers: those of 1 or more, in
// their order.
std::vector<qint64> reportSessionChoices(const std::vector<qint64>& sessions);

enum class ReportDateShortcutUnit { day, year };

// The start of the shortcut's span: the start of `now`'s day moved by
// `amount` units (past 30 days: day, -30; past year: year, -1), the calendar
// clamping a day the target month lacks (29 February to 28 February). The
// end of the span is cleared by the caller.
QDateTime reportDateShortcutStart(const QDateTime& now, ReportDateShortcutUnit unit, qint64 amount);

// The first entry of the "Team" and "Opponent" pickers, standing for none.
QString reportAllTeamsEntry();    // "All teams"
QString reportNoOpponentEntry();  // "—"

} // namespace qvl
