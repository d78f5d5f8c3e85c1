#pragma once

// The splits choice and the report's own dates. The splits choice turns a
// report's splits on or off and picks how they print: a report with a
// "Splits" column keeps its on/off state in that column's choice, every
// other report shares the filter set's splits switch; the style is kept per
// report. The dates are the page's, not the filter set's: they start from the
// data window once and then belong to the page, with quick ranges to reset
// them.

#include "reports/settings/report_filter_choices.h"
#include "views/reports/reports_page_model.h"

#include <optional>
#include <vector>

namespace qvl {

class DataWindowStore;

enum class ReportQuickRange { dataWindow, past30Days, pastYear, allTime };

class ReportSettingsDatesModel {
public:
    explicit ReportSettingsDatesModel(ReportsPageModel& page) : m_page(page) {}

    // ----- splits ----------------------------------------------------------------

    static bool hasSplitsColumn(const QString& reportID);
    ReportSplitsChoice splitsChoice(const QString& reportID) const;
    // Off leaves the stored style, so turning splits on again brings it back.
    void setSplitsChoice(const QString& reportID, ReportSplitsChoice choice);

    // ----- dates --------------------------------------------------------------------

    // Checking a date field starts it at the current moment when it has no
    // date; unchecking clears it.
    void setSinceChecked(bool on);
    void setUntilChecked(bool on);
    // The picked day, at the time of day the date had.
    void setSinceDay(const QDate& day);
    void setUntilDay(const QDate& day);

    // "Use the data window" only when the data window is not all time.
    std::vector<ReportQuickRange> quickRanges() const;
    static QString quickRangeTitle(ReportQuickRange range);
    void applyQuickRange(ReportQuickRange range);

    // "Dates start as the data window (Showing: …); change them for this
    // report." for a report with dates while the window is not all time;
    // else "".
    static QString footer(ReportOptionGroups groups, const DataWindowStore& window);

private:
    std::optional<QDateTime> checkedDate(const std::optional<QDateTime>& current, bool on) const;
    static QDateTime onDay(const std::optional<QDateTime>& current, const QDate& day);

    ReportsPageModel& m_page;
};

} // namespace qvl
