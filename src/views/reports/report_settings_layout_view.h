#pragma once

// The controls of the "Page layout" section: orientation, text size,
// columns, the "Header & footer" group with the logo row, and "Standard
// Layout". Choosing a logo goes through the store's presenter without
// blocking the window.

#include "views/reports/report_settings_layout_model.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QPushButton;
class QToolButton;

namespace qvl {

class ReportOptionRowLabel;
class ReportPickerCombo;
class ReportSegmentedPicker;

class ReportLayoutSectionView : public QWidget {
    Q_OBJECT
public:
    ReportLayoutSectionView(ReportsPageModel& page, double zoom, QWidget* parent = nullptr);

    ReportSegmentedPicker* orientationPicker() const { return m_orientation; }
    ReportPickerCombo* textSizePicker() const { return m_textSize; }
    ReportSegmentedPicker* columnsPicker() const { return m_columns; }
    QToolButton* headerFooterDisclosure() const { return m_disclosure; }
    ReportOptionRowLabel* headerFooterLabel() const { return m_label; }
    const std::vector<QCheckBox*>& headerFooterSwitches() const { return m_switches; }
    QCheckBox* logoBox() const { return m_logo; }
    QPushButton* chooseLogoButton() const { return m_choose; }
    QPushButton* removeLogoButton() const { return m_remove; }
    QPushButton* standardLayoutButton() const { return m_standard; }

    // The open panel's result: uses the file or shows "Logo not used".
    void logoChosen(const QStringList& paths);

private:
    void refresh();
    void chooseLogo();

    ReportsPageModel& m_page;
    ReportSettingsLayoutModel m_model;
    ReportSegmentedPicker* m_orientation;
    ReportPickerCombo* m_textSize;
    ReportSegmentedPicker* m_columns;
    QToolButton* m_disclosure;
    ReportOptionRowLabel* m_label;
    QWidget* m_content;
    std::vector<QCheckBox*> m_switches;
    QCheckBox* m_logo;
    QPushButton* m_choose;
    QPushButton* m_remove;
    QPushButton* m_standard;
};

} // namespace qvl
