#pragma once

// The controls of the "Columns" section (the splits picker, the column
// checkboxes, "Also print", the option toggles, "Default Columns" and "All
// Columns") and of the "Include" group.

#include "views/reports/report_settings_columns_model.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QPushButton;
class QToolButton;

namespace qvl {

class ReportOptionRowLabel;
class ReportSplitsPicker;

class ReportColumnsSectionView : public QWidget {
    Q_OBJECT
public:
    ReportColumnsSectionView(ReportsPageModel& page, const ReportSpec& spec, double zoom, QWidget* parent = nullptr);

    ReportSplitsPicker* splitsPicker() const { return m_splits; }
    // Every checkbox or toggle with the entry it shows, in section order.
    const std::vector<std::pair<ReportColumn, QCheckBox*>>& boxes() const { return m_boxes; }
    QCheckBox* box(const QString& key) const;
    QPushButton* defaultColumnsButton() const { return m_defaults; }
    QPushButton* allColumnsButton() const { return m_all; }

private:
    void refresh();
    QCheckBox* addBox(const ReportColumn& column, QWidget* parent);

    ReportsPageModel& m_page;
    QString m_reportID;
    ReportSettingsColumnsModel m_model;
    ReportSplitsPicker* m_splits = nullptr;
    std::vector<std::pair<ReportColumn, QCheckBox*>> m_boxes;
    QPushButton* m_defaults = nullptr;
    QPushButton* m_all = nullptr;
};

class ReportIncludeSectionView : public QWidget {
    Q_OBJECT
public:
    ReportIncludeSectionView(ReportsPageModel& page, ReportOptionGroups groups, double zoom, QWidget* parent = nullptr);

    QToolButton* disclosure() const { return m_disclosure; }
    ReportOptionRowLabel* label() const { return m_label; }
    const std::vector<QCheckBox*>& switches() const { return m_switches; }
    QWidget* content() const { return m_content; }

private:
    void refresh();

    ReportsPageModel& m_page;
    ReportOptionGroups m_groups;
    ReportSettingsColumnsModel m_model;
    QToolButton* m_disclosure;
    ReportOptionRowLabel* m_label;
    QWidget* m_content;
    std::vector<ReportIncludeSwitch> m_items;
    std::vector<QCheckBox*> m_switches;
};

} // namespace qvl
