#pragma once

// The Statistics tab of the Attendance page: the controls bar (mode, dates,
// sessions, gender, codes, inactive), the four summary tiles, the athlete
// table beside the selected athlete's detail, and the export row with its
// CSV exports and printed reports. The logic lives in
// `AttendanceStatisticsModel`; this widget lays it out and binds it, and
// redraws whenever the database, the data window or a control changes.

#include "views/attendance/attendance_statistics_model.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class CoalescedCall;
class StatTile;

class AttendanceStatisticsPane : public QWidget {
    Q_OBJECT
public:
    AttendanceStatisticsPane(StoreFace& store, DataWindowStore& dataWindow, const QUuid& teamID,
                             QWidget* parent = nullptr, AttendanceStatisticsModel::Clock clock = {});
    ~AttendanceStatisticsPane() override;

    AttendanceStatisticsModel& model() { return m_model; }
    void setTeamID(const QUuid& teamID);

    // ----- parts, for tests -----
    QToolButton* modeSegment(AttendanceStatsMode mode) const;
    QDateEdit* startPicker() const { return m_startPicker; }
    QDateEdit* endPicker() const { return m_endPicker; }
    QComboBox* slotPicker() const { return m_slotPicker; }
    QComboBox* genderPicker() const { return m_genderPicker; }
    QToolButton* codesButton() const { return m_codes; }
    QCheckBox* inactiveToggle() const { return m_inactive; }
    QList<StatTile*> tiles() const { return m_tiles; }
    QTableView* table() const { return m_table; }
    QWidget* detail() const { return m_detail; }
    QLabel* captionLabel() const { return m_caption; }
    QPushButton* exportButton(const QString& objectName) const;
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void refreshControls();
    void refreshTable(const AttendanceTeamSummary& summary);
    void refreshDetail(const AttendanceTeamSummary& summary);
    void fillCodesMenu();
    void syncSelectionFromTable();

    StoreFace& m_store;
    AttendanceStatisticsModel m_model;
    CoalescedCall* m_refresh = nullptr;
    double m_zoom = 1.0;
    bool m_syncing = false;

    QList<QToolButton*> m_modes;
    QLabel* m_startLabel = nullptr;
    QDateEdit* m_startPicker = nullptr;
    QLabel* m_endLabel = nullptr;
    QDateEdit* m_endPicker = nullptr;
    QComboBox* m_slotPicker = nullptr;
    QComboBox* m_genderPicker = nullptr;
    QToolButton* m_codes = nullptr;
    QCheckBox* m_inactive = nullptr;
    QList<StatTile*> m_tiles;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_rows = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    QWidget* m_detail = nullptr;
    QLabel* m_caption = nullptr;
};

} // namespace qvl
