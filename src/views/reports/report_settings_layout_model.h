#pragma once

// The "Page layout" section of the report settings: orientation, text size,
// newspaper columns, the header and footer switches, the report logo and
// "Standard Layout". The layout is part of the filter set; the logo is the
// page's, one for every report and preset.

#include "views/reports/reports_page_model.h"

#include <vector>

namespace qvl {

// One header or footer switch: title, help text ("" for none) and field.
struct ReportLayoutSwitch {
    QString title;
    QString help;
    bool ReportPageOptions::*field;
};

class ReportSettingsLayoutModel {
public:
    explicit ReportSettingsLayoutModel(ReportsPageModel& page) : m_page(page) {}

    // "Automatic · Normal · 1 column".
    static QString summary(const ReportPageOptions& page);
    // "1 column", "2 columns".
    static QString columnsText(qint64 columns);

    static const std::vector<ReportOrientation>& orientations();
    static const std::vector<ReportTextSize>& textSizes();
    void setOrientation(ReportOrientation orientation);
    void setTextSize(ReportTextSize size);
    void setColumns(qint64 columns);

    static const std::vector<ReportLayoutSwitch>& headerFooterSwitches();
    void setSwitch(bool ReportPageOptions::*field, bool on);
    // Every header and footer part on and the logo off.
    static bool isStandardHeaderFooter(const ReportPageOptions& page);
    // "Standard" or "Changed".
    static QString headerFooterHint(const ReportPageOptions& page);

    // ----- logo ---------------------------------------------------------------------

    bool hasLogo() const { return !m_page.logoDataURI().isEmpty(); }
    // "Choose Logo…" without a logo, else "Change Logo…".
    QString chooseLogoTitle() const;
    void setShowLogo(bool on);
    // The chosen file read into the logo. False (and nothing changed) when it
    // cannot be used; the caller shows the "Logo not used" error.
    bool useLogoFile(const QString& path);
    void removeLogo();

    // ----- standard layout ------------------------------------------------------------

    bool canRestoreStandardLayout() const { return !(m_page.filters().page == ReportPageOptions{}); }
    // The layout back to its defaults; a stored logo stays (not shown).
    void restoreStandardLayout();

private:
    void editPage(const std::function<void(ReportPageOptions&)>& change);

    ReportsPageModel& m_page;
};

} // namespace qvl
