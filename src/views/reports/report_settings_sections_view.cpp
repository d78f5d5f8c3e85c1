/*
 * Ties each kind of settings section to the view class that shows it, by installing one maker per
 * kind for the settings panel to call when it lays out a report. It also provides the separate
 * settings file for the report logo, opened on first use.
 */
#include "views/reports/report_settings_sections_view.h"

#include "platform/user_defaults.h"
#include "views/reports/report_settings_columns_view.h"
#include "views/reports/report_settings_events_view.h"
#include "views/reports/report_settings_layout_view.h"
#include "views/reports/report_settings_options_view.h"
#include "views/reports/report_settings_panel.h"
#include "views/reports/report_settings_swimmers_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qvl {

// The makers capture nothing: page, report, option groups and zoom arrive with each call, and each
// maker passes on only those its view takes. One installation therefore serves any number of
// panels and layouts. The views are made without a parent, and the panel then puts them into the
// section's box.
void installReportSettingsSections()
{
    using K = ReportSettingsSectionKind;
    setReportSettingsSectionMaker(K::meet, [](ReportsPageModel& page, const ReportSpec& spec, ReportOptionGroups,
                                              double zoom) -> QWidget* {
        return new ReportMeetSectionView(page, spec, zoom);
    });
    setReportSettingsSectionMaker(K::swimmers, [](ReportsPageModel& page, const ReportSpec&,
                                                  ReportOptionGroups groups, double zoom) -> QWidget* {
        return new ReportSwimmersSectionView(page, groups, zoom);
    });
    setReportSettingsSectionMaker(K::events, [](ReportsPageModel& page, const ReportSpec& spec,
                                                ReportOptionGroups groups, double zoom) -> QWidget* {
        return new ReportEventsSectionView(page, spec, groups, zoom);
    });
    setReportSettingsSectionMaker(K::reportOptions, [](ReportsPageModel& page, const ReportSpec& spec,
                                                       ReportOptionGroups groups, double zoom) -> QWidget* {
        return new ReportOptionsSectionView(page, spec, groups, zoom);
    });
    setReportSettingsSectionMaker(K::columns, [](ReportsPageModel& page, const ReportSpec& spec, ReportOptionGroups,
                                                 double zoom) -> QWidget* {
        return new ReportColumnsSectionView(page, spec, zoom);
    });
    setReportSettingsSectionMaker(K::include, [](ReportsPageModel& page, const ReportSpec&,
                                                 ReportOptionGroups groups, double zoom) -> QWidget* {
        return new ReportIncludeSectionView(page, groups, zoom);
    });
    setReportSettingsSectionMaker(K::pageLayout, [](ReportsPageModel& page, const ReportSpec&, ReportOptionGroups,
                                                    double zoom) -> QWidget* {
        return new ReportLayoutSectionView(page, zoom);
    });
}

// The path is worked out once, on the first call, and kept for the rest of the run. The
// organisation and application names must be set before that, because both the folder and the file
// name derive from them: an application named "Pool" gets "Pool Report Logo.ini".
UserDefaults& reportLogoDefaults()
{
    // Beside the application's own settings file, under a name of its own.
    static UserDefaults defaults([] {
        // Opened only to learn which folder the application's settings file is in; nothing is read
        // from it or written to it.
        const QSettings native;
        QString folder = QFileInfo(native.fileName()).absolutePath();
        if (native.format() != QSettings::NativeFormat || folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // Creates the folder with any missing parents, since it may not exist before the first
        // settings are saved; an existing folder is left as it is.
        QDir().mkpath(folder);
        return QDir(folder).filePath(QCoreApplication::applicationName() + QStringLiteral(" Report Logo.ini"));
    }());
    return defaults;
}

} // namespace qvl
