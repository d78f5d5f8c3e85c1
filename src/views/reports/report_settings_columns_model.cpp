/*
 * Reads and edits the column choices and Include switches kept in the page's filter set; the model
 * itself stores nothing but the page reference. The static methods sort a report's column list by
 * kind, and the others answer from the current filters. Each edit copies the whole filter set,
 * changes the copy and hands it back through setFilters(), so the page sees one complete change at
 * a time.
 */
#include "views/reports/report_settings_columns_model.h"

#include "model/localization.h"

namespace qvl {

namespace {

// Compared with the column key, not with its label. Table and extra columns with this key are left
// out, since the section has a separate splits picker.
const QString splitsKey = QStringLiteral("Splits");

} // namespace

QList<ReportColumn> ReportSettingsColumnsModel::tableColumns(const QString& reportID)
{
    QList<ReportColumn> kept;
    for (const ReportColumn& column : reportColumns(reportID))
        if (column.kind == ReportColumnKind::column && column.key != splitsKey)
            kept << column;
    return kept;
}

// Details and sections share one list, in the order the catalog gives them.
QList<ReportColumn> ReportSettingsColumnsModel::extraColumns(const QString& reportID)
{
    QList<ReportColumn> kept;
    for (const ReportColumn& column : reportColumns(reportID))
        if ((column.kind == ReportColumnKind::detail || column.kind == ReportColumnKind::section)
            && column.key != splitsKey)
            kept << column;
    return kept;
}

QList<ReportColumn> ReportSettingsColumnsModel::optionColumns(const QString& reportID)
{
    QList<ReportColumn> kept;
    for (const ReportColumn& column : reportColumns(reportID))
        if (column.kind == ReportColumnKind::option)
            kept << column;
    return kept;
}

bool ReportSettingsColumnsModel::isColumnOn(const QString& reportID, const ReportColumn& column) const
{
    // `stored` stays empty when the report has no entry in the map, which keeps "no choices yet"
    // apart from a map of choices.
    const ReportFilterSet& f = m_page.filters();
    std::optional<std::map<QString, bool>> stored;
    if (const auto found = f.columns.find(reportID); found != f.columns.end())
        stored = found->second;
    const ReportColumnState state = reportColumnState(reportID, stored, f.includeSplits);
    const auto value = state.find(column.key);
    // The column's own default is used only when the computed state doesn't mention its key.
    return value != state.end() ? value->second : column.defaultOn;
}

void ReportSettingsColumnsModel::setColumn(const ReportColumn& column, bool on, const QString& reportID)
{
    ReportFilterSet f = m_page.filters();
    // Creates the report's map at its first choice. Switching a default-on column off and on again
    // leaves a stored true, so the report still counts as having choices.
    f.columns[reportID][column.key] = on;
    m_page.setFilters(f);
}

bool ReportSettingsColumnsModel::canRestoreDefaultColumns(const QString& reportID) const
{
    const ReportFilterSet& f = m_page.filters();
    // Tests for stored entries, not for a difference from the defaults: choices that all equal the
    // defaults still enable the button.
    return f.columns.count(reportID) > 0 || f.splitStyles.count(reportID) > 0;
}

void ReportSettingsColumnsModel::restoreDefaultColumns(const QString& reportID)
{
    ReportFilterSet f = m_page.filters();
    // Erasing the entries, rather than writing the defaults into them, returns the report to
    // following its defaults. Erasing a missing key does nothing.
    f.columns.erase(reportID);
    f.splitStyles.erase(reportID);
    m_page.setFilters(f);
}

void ReportSettingsColumnsModel::turnOnAllColumns(const QString& reportID)
{
    ReportFilterSet f = m_page.filters();
    // A reference into the copy `f`, so the loop edits the set that is handed back below. The
    // report gets an entry here even if no column matches.
    std::map<QString, bool>& choices = f.columns[reportID];
    for (const ReportColumn& column : reportColumns(reportID))
        if (column.kind == ReportColumnKind::column)
            choices[column.key] = true;
    m_page.setFilters(f);
}

// The order is fixed here, whatever the groups hold: exhibition together with entryFlags gives
// Exhibition, Alternates, Scratched entries, Bonus. Each switch carries a pointer to a bool member
// of the filter set, so one setter and one reader serve them all.
std::vector<ReportIncludeSwitch> ReportSettingsColumnsModel::includeSwitches(ReportOptionGroups groups)
{
    std::vector<ReportIncludeSwitch> switches;
    if (groups.contains(ReportOptionGroups::exhibition))
        switches.push_back({QStringLiteral("Exhibition"), &ReportFilterSet::includeExhibition});
    if (groups.contains(ReportOptionGroups::resultStatuses)) {
        switches.push_back({QStringLiteral("DQ"), &ReportFilterSet::includeDQ});
        switches.push_back({QStringLiteral("No-shows & scratches"), &ReportFilterSet::includeNoShows});
        switches.push_back({QStringLiteral("DNF / DFS"), &ReportFilterSet::includeDNF});
    }
    if (groups.contains(ReportOptionGroups::entryFlags)) {
        switches.push_back({QStringLiteral("Alternates"), &ReportFilterSet::includeAlternates});
        switches.push_back({QStringLiteral("Scratched entries"), &ReportFilterSet::includeScratched});
        switches.push_back({QStringLiteral("Bonus"), &ReportFilterSet::includeBonus});
    }
    return switches;
}

void ReportSettingsColumnsModel::setInclude(bool ReportFilterSet::*field, bool on)
{
    ReportFilterSet f = m_page.filters();
    f.*field = on;
    m_page.setFilters(f);
}

std::vector<QString> ReportSettingsColumnsModel::leftOutItems(ReportOptionGroups groups) const
{
    std::vector<QString> items;
    for (const ReportIncludeSwitch& item : includeSwitches(groups)) {
        // item.field binds before .*, so this reads the member of the filter set that the switch
        // points to.
        if (m_page.filters().*item.field)
            continue;
        // "DQ" is the same abbreviation in every language.
        items.push_back(item.title == QLatin1String("DQ") ? item.title : localized(item.title));
    }
    return items;
}

QString ReportSettingsColumnsModel::includeSummary(const std::vector<QString>& leftOut)
{
    if (leftOut.empty())
        return localized(QStringLiteral("Everything included"));
    QStringList parts(leftOut.begin(), leftOut.end());
    // With DQ and Bonus left out this gives the localized "Left out:", a space, and the two titles
    // joined by a comma.
    return localized(QStringLiteral("Left out:")) + QLatin1Char(' ') + parts.join(QStringLiteral(", "));
}

} // namespace qvl
