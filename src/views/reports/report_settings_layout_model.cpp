/*
 * Turns each layout choice into a change of the page options inside the page model's filter set,
 * and supplies the lists and texts the section shows. No layout state is kept here, so the current
 * values have to be read from the page model. The logo takes two paths: its image is stored in the
 * page model directly, while the switch that shows it is a page option like the others.
 */
#include "views/reports/report_settings_layout_model.h"

#include "model/localization.h"
#include "reports/settings/report_presets.h"

namespace qvl {

// Changes a copy of the whole filter set and stores it with one setFilters call, so the filters
// outside the page part go back as they were.
void ReportSettingsLayoutModel::editPage(const std::function<void(ReportPageOptions&)>& change)
{
    ReportFilterSet f = m_page.filters();
    change(f.page);
    m_page.setFilters(f);
}

QString ReportSettingsLayoutModel::columnsText(qint64 columns)
{
    if (columns == 1)
        return localized(QStringLiteral("1 column"));
    // The number is put in after translation, so one translated text serves every count but 1, for
    // example 3 gives "3 columns".
    return localized(QStringLiteral("%1 columns")).arg(columns);
}

QString ReportSettingsLayoutModel::summary(const ReportPageOptions& page)
{
    return localized(displayName(page.orientation)) + QStringLiteral(" \u00B7 ") + localized(displayName(page.textSize))
        + QStringLiteral(" \u00B7 ") + columnsText(page.columns);
}

const std::vector<ReportOrientation>& ReportSettingsLayoutModel::orientations()
{
    // The position in this list is the index the orientation picker reports, so the order here is
    // also the order of its segments.
    static const std::vector<ReportOrientation> all{ReportOrientation::automatic, ReportOrientation::portrait,
                                                    ReportOrientation::landscape};
    return all;
}

const std::vector<ReportTextSize>& ReportSettingsLayoutModel::textSizes()
{
    static const std::vector<ReportTextSize> all{ReportTextSize::small, ReportTextSize::normal, ReportTextSize::large,
                                                 ReportTextSize::extraLarge};
    return all;
}

void ReportSettingsLayoutModel::setOrientation(ReportOrientation orientation)
{
    editPage([&](ReportPageOptions& p) { p.orientation = orientation; });
}

void ReportSettingsLayoutModel::setTextSize(ReportTextSize size)
{
    editPage([&](ReportPageOptions& p) { p.textSize = size; });
}

void ReportSettingsLayoutModel::setColumns(qint64 columns)
{
    editPage([&](ReportPageOptions& p) { p.columns = columns; });
}

const std::vector<ReportLayoutSwitch>& ReportSettingsLayoutModel::headerFooterSwitches()
{
    // The view makes one check box per entry and later matches them by index, so this order is
    // also the order on screen.
    static const std::vector<ReportLayoutSwitch> all{
        {QStringLiteral("Coloured header"), {}, &ReportPageOptions::showHeaderBand},
        {QStringLiteral("Team name"), QStringLiteral("Report Header 1 and 2 from Preferences"),
         &ReportPageOptions::showTeamLine},
        {QStringLiteral("Meet & filter line"), {}, &ReportPageOptions::showSubtitle},
        {QStringLiteral("Print date"), {}, &ReportPageOptions::showPrintDate},
        {QStringLiteral("Footer"), {}, &ReportPageOptions::showFooter},
        {QStringLiteral("Shaded rows"), {}, &ReportPageOptions::shadedRows},
    };
    return all;
}

void ReportSettingsLayoutModel::setSwitch(bool ReportPageOptions::*field, bool on)
{
    editPage([&](ReportPageOptions& p) { p.*field = on; });
}

bool ReportSettingsLayoutModel::isStandardHeaderFooter(const ReportPageOptions& page)
{
    // Shaded rows count too, and the logo must be off: a default page with just the logo turned on
    // reads "Changed".
    return page.showHeaderBand && page.showTeamLine && page.showSubtitle && page.showPrintDate && page.showFooter
        && page.shadedRows && !page.showLogo;
}

QString ReportSettingsLayoutModel::headerFooterHint(const ReportPageOptions& page)
{
    return localized(isStandardHeaderFooter(page) ? QStringLiteral("Standard") : QStringLiteral("Changed"));
}

QString ReportSettingsLayoutModel::chooseLogoTitle() const
{
    return localized(hasLogo() ? QStringLiteral("Change Logo\u2026") : QStringLiteral("Choose Logo\u2026"));
}

void ReportSettingsLayoutModel::setShowLogo(bool on)
{
    editPage([&](ReportPageOptions& p) { p.showLogo = on; });
}

bool ReportSettingsLayoutModel::useLogoFile(const QString& path)
{
    const std::optional<QString> uri = reportLogoDataURI(path);
    if (!uri)
        return false;
    // The image is stored before it is switched on, so whatever reacts to the filter change
    // already finds the new logo.
    m_page.setLogoDataURI(*uri);
    setShowLogo(true);
    return true;
}

void ReportSettingsLayoutModel::removeLogo()
{
    // An empty string is what hasLogo() takes as no logo.
    m_page.setLogoDataURI(QString());
    setShowLogo(false);
}

void ReportSettingsLayoutModel::restoreStandardLayout()
{
    editPage([](ReportPageOptions& p) { p = ReportPageOptions{}; });
}

} // namespace qvl
