#pragma once

// The settings panel of the Reports page: one group per section the chosen
// report shows, each with its header row (title, hint), its controls and its
// footer. The controls of each section come from the maker installed for
// its kind; a section without a maker shows its header and footer only.

#include "views/reports/reports_page_model.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace qvl {

// Makes the controls of one section for the chosen report; the panel takes
// ownership. The controls read and write the page model.
using ReportSettingsSectionMaker =
    std::function<QWidget*(ReportsPageModel& model, const ReportSpec& spec, ReportOptionGroups groups, double zoom)>;

// Installs (or, with an empty maker, removes) the maker of a section kind.
// Main thread only; done at start-up.
void setReportSettingsSectionMaker(ReportSettingsSectionKind kind, ReportSettingsSectionMaker maker);

class ReportSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportSettingsPanel(ReportsPageModel& model, QWidget* parent = nullptr);

    // Lays out the sections of the report anew.
    void showReport(const ReportSpec& spec, double zoom);
    // Updates the section hints from the model.
    void refreshHints();

    const std::vector<ReportSettingsSection>& sections() const { return m_sections; }

private:
    void clear();

    ReportsPageModel& m_model;
    QVBoxLayout* m_layout = nullptr;
    std::optional<ReportSpec> m_spec;
    std::vector<ReportSettingsSection> m_sections;
    std::vector<class QLabel*> m_hints;
    std::vector<class QLabel*> m_footers;
};

} // namespace qvl
