#pragma once

// The "Columns" section and the "Include" switches of the report settings.
// Each entry of a report's column list (table columns, details, sections,
// options) is on by its default, a column keyed "Splits" by the splits
// switch, until the user chooses; a choice is kept per report, also when it
// equals the default, until "Default Columns" forgets the report's choices
// and split style. The Include switches are shared by every report that
// shows them; a switch outside the report's groups neither shows nor counts.

#include "reports/columns/report_column_catalog.h"
#include "views/reports/reports_page_model.h"

#include <functional>
#include <vector>

namespace qvl {

// One Include switch: its title (an interface key) and its field.
struct ReportIncludeSwitch {
    QString title;
    bool ReportFilterSet::*field;
};

class ReportSettingsColumnsModel {
public:
    explicit ReportSettingsColumnsModel(ReportsPageModel& page) : m_page(page) {}

    // The report's list split for the section: table columns (without
    // "Splits"), details and sections (without "Splits"), options.
    static QList<ReportColumn> tableColumns(const QString& reportID);
    static QList<ReportColumn> extraColumns(const QString& reportID);
    static QList<ReportColumn> optionColumns(const QString& reportID);

    bool isColumnOn(const QString& reportID, const ReportColumn& column) const;
    void setColumn(const ReportColumn& column, bool on, const QString& reportID);
    // Enabled while the report has stored choices or a split style.
    bool canRestoreDefaultColumns(const QString& reportID) const;
    void restoreDefaultColumns(const QString& reportID);
    // Every entry of kind column on; details, sections and options keep
    // their state.
    void turnOnAllColumns(const QString& reportID);

    // The switches of the report's groups, in order.
    static std::vector<ReportIncludeSwitch> includeSwitches(ReportOptionGroups groups);
    void setInclude(bool ReportFilterSet::*field, bool on);
    // The titles of the report's switches that are off ("DQ" as it stands,
    // the others localized).
    std::vector<QString> leftOutItems(ReportOptionGroups groups) const;
    // "Everything included" or "Left out: " and the list.
    static QString includeSummary(const std::vector<QString>& leftOut);

private:
    ReportsPageModel& m_page;
};

} // namespace qvl
