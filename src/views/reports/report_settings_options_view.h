#pragma once

// The controls of the "Report options" section (with the splits choice and
// the report's dates), and the splits picker the "Columns" section shares.

#include "views/reports/report_settings_dates_model.h"
#include "views/reports/report_settings_options_model.h"

#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qvl {

class ReportPickerCombo;
class ReportSegmentedPicker;

// The "Splits" picker of one report.
class ReportSplitsPicker : public QWidget {
    Q_OBJECT
public:
    ReportSplitsPicker(ReportsPageModel& page, const QString& reportID, QWidget* parent = nullptr);
    ReportSegmentedPicker* segments() const { return m_segments; }

private:
    void refresh();

    ReportsPageModel& m_page;
    QString m_reportID;
    ReportSettingsDatesModel m_model;
    ReportSegmentedPicker* m_segments;
};

// One of the report's dates: a checkbox, and a date-only field while the
// date is set, "Any date" otherwise.
class ReportDateField : public QWidget {
    Q_OBJECT
public:
    enum class Which { since, until };
    ReportDateField(ReportsPageModel& page, Which which, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_check; }
    QDateEdit* dateEdit() const { return m_edit; }
    QLabel* anyDateLabel() const { return m_any; }

private:
    void refresh();
    std::optional<QDateTime> date() const;

    ReportsPageModel& m_page;
    Which m_which;
    ReportSettingsDatesModel m_model;
    QCheckBox* m_check;
    QDateEdit* m_edit;
    QLabel* m_any;
};

class ReportOptionsSectionView : public QWidget {
    Q_OBJECT
public:
    ReportOptionsSectionView(ReportsPageModel& page, const ReportSpec& spec, ReportOptionGroups groups, double zoom,
                             QWidget* parent = nullptr);

    // The picker of a control, when shown and a picker.
    ReportPickerCombo* picker(ReportOptionControl control) const;
    QCheckBox* convertBox() const { return m_convert; }
    ReportSplitsPicker* splitsPicker() const { return m_splits; }
    ReportDateField* sinceField() const { return m_since; }
    ReportDateField* untilField() const { return m_until; }
    QWidget* quickRangesRow() const { return m_quickRow; }
    std::vector<QPushButton*> quickRangeButtons() const;

private:
    void refresh();
    void rebuildQuickRanges();

    ReportsPageModel& m_page;
    ReportSpec m_spec;
    ReportSettingsOptionsModel m_model;
    ReportSettingsDatesModel m_dates;
    double m_zoom;
    std::map<ReportOptionControl, ReportPickerCombo*> m_pickers;
    std::optional<ReportCutWatch> m_cutWatch;
    QCheckBox* m_convert = nullptr;
    ReportSplitsPicker* m_splits = nullptr;
    ReportDateField* m_since = nullptr;
    ReportDateField* m_until = nullptr;
    QWidget* m_quickRow = nullptr;
    QHBoxLayout* m_quickLayout = nullptr;
    std::vector<ReportQuickRange> m_quickShown;
};

} // namespace qvl
