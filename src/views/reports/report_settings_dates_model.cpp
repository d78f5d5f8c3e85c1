/*
 * Reads a report's splits choice and date range from the page model and writes changes back to it;
 * the page reference is the one thing held here. A splits change copies the page's filter set,
 * alters the copy and hands it back whole, while date changes go straight to the page's since and
 * until. Edits of a single date pass through checkedDate or onDay, which work out the new value
 * from the one the page holds at that moment. A quick range replaces both ends together.
 */
#include "views/reports/report_settings_dates_model.h"

#include "model/localization.h"
#include "reports/columns/report_column_catalog.h"
#include "ui/data_window_store.h"

#include <algorithm>

namespace qvl {

bool ReportSettingsDatesModel::hasSplitsColumn(const QString& reportID)
{
    const QList<ReportColumn> columns = reportColumns(reportID);
    return std::any_of(columns.begin(), columns.end(),
                       [](const ReportColumn& c) { return c.key == QLatin1String("Splits"); });
}

ReportSplitsChoice ReportSettingsDatesModel::splitsChoice(const QString& reportID) const
{
    const ReportFilterSet& f = m_page.filters();
    if (!hasSplitsColumn(reportID))
        return reportSplitsChoice(f, reportID);
    // An empty optional tells reportColumnState that nothing is stored for this report, which
    // differs from a stored map that is empty. The lookup uses find so that reading adds no entry.
    std::optional<std::map<QString, bool>> stored;
    if (const auto found = f.columns.find(reportID); found != f.columns.end())
        stored = found->second;
    const ReportColumnState state = reportColumnState(reportID, stored, f.includeSplits);
    const auto splits = state.find(QStringLiteral("Splits"));
    // A state without the key counts as off, just like a stored false.
    if (splits == state.end() || !splits->second)
        return ReportSplitsChoice::off;
    // The style alone, read as if the shared switch were on.
    ReportFilterSet on = f;
    // Changes the local copy, not the page. Otherwise a column that is on beside a shared switch
    // that is off could read back as off.
    on.includeSplits = true;
    return reportSplitsChoice(on, reportID);
}

void ReportSettingsDatesModel::setSplitsChoice(const QString& reportID, ReportSplitsChoice choice)
{
    ReportFilterSet f = m_page.filters();
    if (!hasSplitsColumn(reportID)) {
        applyReportSplitsChoice(f, reportID, choice);
    } else {
        // The report's own column carries the switch; the shared one stays.
        const bool sharedSwitch = f.includeSplits;
        // Creates the report's map and this entry when they are absent. The flag is written for
        // off too, so turning splits off is itself a stored choice.
        f.columns[reportID][QStringLiteral("Splits")] = choice != ReportSplitsChoice::off;
        if (choice != ReportSplitsChoice::off)
            applyReportSplitsChoice(f, reportID, choice);
        // Must come after applyReportSplitsChoice, which gets the whole copy and may touch the
        // switch. With includeSplits false and a style picked here, the column becomes true and
        // includeSplits ends up false as before.
        f.includeSplits = sharedSwitch;
    }
    m_page.setFilters(f);
}

std::optional<QDateTime> ReportSettingsDatesModel::checkedDate(const std::optional<QDateTime>& current, bool on) const
{
    if (!on)
        return std::nullopt;
    // Checking a field that already has a date keeps that date.
    return current ? *current : m_page.now();
}

QDateTime ReportSettingsDatesModel::onDay(const std::optional<QDateTime>& current, const QDate& day)
{
    // Moving 3 May 14:30 to 5 May gives 5 May 14:30; without a date so far the result is 5 May
    // 00:00.
    const QTime time = current ? current->time() : QTime(0, 0);
    return QDateTime(day, time);
}

void ReportSettingsDatesModel::setSinceChecked(bool on)
{
    m_page.setSince(checkedDate(m_page.since(), on));
}

void ReportSettingsDatesModel::setUntilChecked(bool on)
{
    m_page.setUntil(checkedDate(m_page.until(), on));
}

void ReportSettingsDatesModel::setSinceDay(const QDate& day)
{
    m_page.setSince(onDay(m_page.since(), day));
}

void ReportSettingsDatesModel::setUntilDay(const QDate& day)
{
    m_page.setUntil(onDay(m_page.until(), day));
}

std::vector<ReportQuickRange> ReportSettingsDatesModel::quickRanges() const
{
    std::vector<ReportQuickRange> ranges;
    if (m_page.dataWindow().window().kind != DataWindowKind::all)
        ranges.push_back(ReportQuickRange::dataWindow);
    // These three do not depend on the window, so the list has three or four entries and is never
    // empty.
    ranges.insert(ranges.end(), {ReportQuickRange::past30Days, ReportQuickRange::pastYear, ReportQuickRange::allTime});
    return ranges;
}

QString ReportSettingsDatesModel::quickRangeTitle(ReportQuickRange range)
{
    switch (range) {
    case ReportQuickRange::dataWindow:
        return localized(QStringLiteral("Use the data window"));
    case ReportQuickRange::past30Days:
        return localized(QStringLiteral("Past 30 days"));
    case ReportQuickRange::pastYear:
        return localized(QStringLiteral("Past year"));
    case ReportQuickRange::allTime:
        return localized(QStringLiteral("All time"));
    }
    // Reached only by a value outside the enumerators. As the switch has no default label,
    // compilers can warn when a new range lacks a title.
    return {};
}

void ReportSettingsDatesModel::applyQuickRange(ReportQuickRange range)
{
    switch (range) {
    case ReportQuickRange::dataWindow: {
        const DataWindowStore& window = m_page.dataWindow();
        const std::optional<DateInterval> interval = window.currentInterval();
        // Without an interval the start is cleared rather than left at its old value.
        m_page.setSince(interval ? std::optional<QDateTime>(interval->start) : std::nullopt);
        m_page.setUntil(window.windowEndDate());
        return;
    }
    case ReportQuickRange::past30Days:
        m_page.setSince(reportDateShortcutStart(m_page.now(), ReportDateShortcutUnit::day, -30));
        // Clears the end, so that an until date set earlier can't cut the new range short.
        m_page.setUntil(std::nullopt);
        return;
    case ReportQuickRange::pastYear:
        m_page.setSince(reportDateShortcutStart(m_page.now(), ReportDateShortcutUnit::year, -1));
        m_page.setUntil(std::nullopt);
        return;
    case ReportQuickRange::allTime:
        m_page.setSince(std::nullopt);
        m_page.setUntil(std::nullopt);
        return;
    }
}

QString ReportSettingsDatesModel::footer(ReportOptionGroups groups, const DataWindowStore& window)
{
    if (!groups.contains(ReportOptionGroups::dateRange) || window.window().kind == DataWindowKind::all)
        return {};
    // The label is filled in after the text is looked up, so a translation has to keep the %1
    // mark.
    return localized(QStringLiteral("Dates start as the data window (Showing: %1); change them for this report."))
        .arg(window.currentLabel());
}

} // namespace qvl
