#pragma once

// The "Report options" section of the report settings: the pool course, how
// many top times, the one event, the points table, the standard set and its
// cut, the record set, the opponent, the scoring format, the race distance
// and the course conversion switch, each shown only when the report uses it.
// The splits choice and the dates of the same section are in
// report_settings_dates_model.h. Every choice is written straight into the
// page's filter set; a stored value the offered rows lack stays stored and
// selects no row.

#include "model/event_key.h"
#include "model/scoring_format.h"
#include "views/reports/reports_page_model.h"

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// The controls of the section, in their order.
enum class ReportOptionControl {
    course,
    topN,
    event,
    pointsTable,
    standards,
    cut,
    recordSet,
    opponent,
    scoring,
    distance,
    convertCourses,
    splits,
    dates,
};

// A picker row: its text and the value it stores.
template <class Value>
struct ReportPickerRow {
    QString label;
    Value value;

    bool operator==(const ReportPickerRow&) const = default;
};

// Remembers the standard set the Cut picker last saw while it was shown, so
// a change of set (and only a change) falls back to any cut.
class ReportCutWatch {
public:
    explicit ReportCutWatch(std::optional<QUuid> standardID) : m_seen(std::move(standardID)) {}
    // True when the set differs from the one last seen; remembers it.
    bool standardChanged(const std::optional<QUuid>& standardID);

private:
    std::optional<QUuid> m_seen;
};

class ReportSettingsOptionsModel {
public:
    explicit ReportSettingsOptionsModel(ReportsPageModel& page) : m_page(page) {}

    // The controls the report shows, in order.
    static std::vector<ReportOptionControl> controls(const ReportSpec& spec, ReportOptionGroups groups);
    // The report can show splits and has no "Splits" column: its splits
    // choice sits here rather than with the columns.
    static bool splitsChoiceHere(const ReportSpec& spec, ReportOptionGroups groups);

    static std::vector<ReportPickerRow<Course>> courseRows();
    static std::vector<ReportPickerRow<qint64>> topRows();
    // The yards list (23 events) for yards, else the metres list (22).
    static std::vector<ReportPickerRow<EventKey>> eventRows(Course course);
    static std::vector<ReportPickerRow<PowerPointsTable>> pointsTableRows();
    static std::vector<ReportPickerRow<std::optional<ScoringFormat>>> scoringRows();
    static std::vector<ReportPickerRow<qint64>> distanceRows();
    // The number followed by the suffix ("1650 yards").
    static QString distanceRowLabel(qint64 distance, const QString& unitSuffix);

    // "None", then the database's standard sets in stored order.
    std::vector<ReportPickerRow<std::optional<QUuid>>> standardRows() const;
    // "Any (best achieved)", then the chosen set's cuts by position (code,
    // or the description when the code is empty).
    std::vector<ReportPickerRow<std::optional<qint64>>> cutRows() const;
    // "Choose…", then "name (Y)" per record set in stored order.
    std::vector<ReportPickerRow<std::optional<QUuid>>> recordSetRows() const;
    // "—", then the teams by code, each shown by its code alone.
    std::vector<ReportPickerRow<std::optional<QUuid>>> opponentRows() const;

    void setCourse(Course course);
    void setTopN(qint64 topN);
    void setEventKey(const EventKey& key);
    void setPointsTable(PowerPointsTable table);
    void setStandardID(const std::optional<QUuid>& id);
    void setDesignatorIndex(const std::optional<qint64>& index);
    void setRecordSetID(const std::optional<QUuid>& id);
    void setOpponentID(const std::optional<QUuid>& id);
    void setScoringFormat(const std::optional<ScoringFormat>& format);
    void setSplitDistance(qint64 distance);
    void setShowConverted(bool on);

    // Called by a shown Cut picker on every change of the filter set: a
    // changed standard set resets the cut to any.
    void followStandard(ReportCutWatch& watch);

private:
    void edit(const std::function<void(ReportFilterSet&)>& change);

    ReportsPageModel& m_page;
};

} // namespace qvl
