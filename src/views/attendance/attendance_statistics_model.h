#pragma once

// The Statistics tab of the Attendance page without widgets: the period
// (a date range, one day or weeks; first taken from the data window, the
// team's season or its sessions, once per team), the AM/PM, gender,
// inactive and code filters, the athlete selection, and everything drawn
// from the team's summary: the four tiles, the athlete table, the selected
// athlete's detail with the practices below full credit, the CSV exports and
// the printed reports. The summary is computed afresh on every request;
// nothing here changes the database. Main thread only.

#include "analysis/attendance/attendance_csv.h"
#include "model/enums.h"
#include "ui/stat_tile.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DataWindowStore;
class StoreFace;
class HTMLReport;
class StorePresenter;

enum class AttendanceStatsMode { range, singleDay, weekly };
enum class AttendanceSlotFilter { both, am, pm };

// "Date Range", "Single Day", "Weekly"; "AM + PM", "AM", "PM".
QString attendanceStatsModeTitle(AttendanceStatsMode mode);
QString attendanceSlotFilterTitle(AttendanceSlotFilter slot);

struct AttendanceStatsTile {
    QString title;
    QString value;
    QString icon;
    StatTone tone = StatTone::brand;
};

struct AttendanceStatsColumn {
    QString title;
    int minimumWidth = 0;
    int idealWidth = 0;
};

// The colour of an attendance percentage.
enum class AttendancePercentTone { secondary, green, primary, red };

struct AttendanceCodeMenuItem {
    QString token;
    QString text; // "AE — Absent Excused" (plain; menus double "&")
    bool checked = false;
};

struct AttendanceGenderOption {
    std::optional<Gender> gender; // none: "Both"
    QString text;
};

class AttendanceStatisticsModel {
public:
    using Clock = std::function<QDateTime()>;

    AttendanceStatisticsModel(StoreFace& store, DataWindowStore& dataWindow, const QUuid& teamID,
                              Clock clock = {});

    const QUuid& teamID() const { return m_teamID; }
    // Another team: the selection empties and the period is taken afresh;
    // the mode and the filters stay.
    void setTeamID(const QUuid& teamID);
    // The pane appears: the period is taken once per team.
    void appear() { loadPeriodIfNeeded(); }
    void loadPeriodIfNeeded();

    AttendanceStatsMode mode() const { return m_mode; }
    void setMode(AttendanceStatsMode mode) { m_mode = mode; }
    const QDateTime& start() const { return m_start; }
    void setStart(const QDateTime& start) { m_start = start; }
    const QDateTime& end() const { return m_end; }
    void setEnd(const QDateTime& end) { m_end = end; }
    AttendanceSlotFilter slot() const { return m_slot; }
    void setSlot(AttendanceSlotFilter slot) { m_slot = slot; }
    const std::optional<Gender>& gender() const { return m_gender; }
    void setGender(const std::optional<Gender>& gender) { m_gender = gender; }
    bool includeInactive() const { return m_includeInactive; }
    void setIncludeInactive(bool on) { m_includeInactive = on; }
    const QSet<QString>& codeFilter() const { return m_codeFilter; }
    // Adds the token, or takes it out when it is there (case counts).
    void toggleCode(const QString& token);
    void clearCodes() { m_codeFilter.clear(); }
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection) { m_selection = selection; }

    // ----- what the statistics cover -----
    // Single Day: the start twice; otherwise the earlier and the later date.
    std::pair<QDateTime, QDateTime> period() const;
    std::optional<AttendanceSession> session() const;
    std::optional<QSet<QString>> codeFilterOrNone() const;
    // None for both genders; else the team's athletes of the gender,
    // inactive ones included.
    std::optional<QSet<QUuid>> genderAthleteIDs() const;
    AttendanceTeamSummary summary() const;

    // ----- controls -----
    QList<AttendanceGenderOption> genderOptions() const;
    QList<AttendanceCodeMenuItem> codeMenuItems() const;
    QString codeMenuLabel() const; // "All codes", "Codes: AU, P1/2, TP"

    // ----- tiles, table, detail -----
    static QList<AttendanceStatsTile> tiles(const AttendanceTeamSummary& summary);
    static QList<AttendanceStatsColumn> columns(double zoom);
    static QStringList rowTexts(const AttendanceStats& row);
    static AttendancePercentTone percentTone(const AttendanceStats& row);
    // The selected rows in table order; IDs of no row are ignored.
    std::vector<AttendanceStats> selectedRows(const AttendanceTeamSummary& summary) const;
    // "Select an athlete" or "2 athletes selected"; "" for one row.
    static QString placeholderTitle(qsizetype selectedRows);
    static QString placeholderMessage();
    // The lines of one athlete's detail.
    static QString membershipLine(const AttendanceStats& row);
    static QString countsLine(const AttendanceStats& row);
    static QString flaggedDayText(const AttendanceFlaggedDay& day); // label, " — " and the note

    // ----- exports -----
    QString exportTeamText() const;
    QString exportDateRangeText() const;
    QString csvFileName() const;
    QString gridFileName() const;
    AttendancePeriodRows weekSection(const AttendanceWeek& week) const;
    QString statisticsCSVText(const AttendanceTeamSummary& summary) const;
    QString gridCSVText() const;
    // Save panels; a toast only after the file was written.
    void exportCSV(const AttendanceTeamSummary& summary, StorePresenter& presenter) const;
    void exportGridCSV(StorePresenter& presenter) const;

    // ----- printed reports -----
    HTMLReport summaryReport() const;
    HTMLReport athleteReport(const AttendanceTeamSummary& summary) const;
    HTMLReport detailReport() const;
    std::optional<QSet<QUuid>> detailAthleteFilter() const;

private:
    StoreFace& m_store;
    DataWindowStore& m_dataWindow;
    QUuid m_teamID;
    Clock m_clock;
    AttendanceStatsMode m_mode = AttendanceStatsMode::range;
    QDateTime m_start;
    QDateTime m_end;
    AttendanceSlotFilter m_slot = AttendanceSlotFilter::both;
    std::optional<Gender> m_gender;
    bool m_includeInactive = false;
    QSet<QString> m_codeFilter;
    QSet<QUuid> m_selection;
    std::optional<QUuid> m_loadedTeam;
};

} // namespace qvl
