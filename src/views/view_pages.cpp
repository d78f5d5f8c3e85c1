/*
 * Connects the sidebar's pages, and the hooks some of them need, to the classes that implement
 * them. installViewPages() stores makers and builds no page itself; a page comes into being when
 * its maker is called with a PageEnvironment. Reports from several pages meet in one place, since
 * their callbacks all end in openReportWindow(). Code that uses a page factory or a hook depends
 * on this function having run first.
 */
#include "views/view_pages.h"

#include "ui/page_environment.h"
#include "platform/user_defaults.h"
#include "ui/user_guide_viewer.h"
#include "views/attendance/attendance_hub_view.h"
#include "views/attendance/attendance_report_opener.h"
#include "views/database/database_view.h"
#include "views/database/export_view.h"
#include "views/database/import_meet_events_sheet.h"
#include "views/database/import_view.h"
#include "views/diving/diving_entry_pane.h"
#include "views/diving/diving_results_pane.h"
#include "views/entries/entries_view.h"
#include "views/entries/export/entries_report_opener.h"
#include "views/entries/grid/entries_grid_page.h"
#include "views/meets/age_groups_tab.h"
#include "views/meets/event_templates_menu.h"
#include "views/meets/lane_bonus_tab.h"
#include "views/meets/meet_events_editor.h"
#include "views/meets/meets_view.h"
#include "views/meets/scoring_tab.h"
#include "views/performance/performance_pages.h"
#include "views/performance/predict_view.h"
#include "views/performance/relay_builder_view.h"
#include "views/performance/top_times_view.h"
#include "views/reports/report_settings_sections_view.h"
#include "views/reports/reports_page_view.h"
#include "views/results/results_view.h"
#include "views/roster/athlete_editor_view.h"
#include "views/roster/athletes_view.h"
#include "views/roster/teams_view.h"
#include "views/reports/report_window.h"
#include "views/reports/user_guide_window.h"
#include "views/scoring/scoring_view.h"
#include "views/tools/converter/course_converter_view.h"
#include "views/tools/leave_times/leave_time_generator_view.h"
#include "views/tools/ncaa/ncaa_standards_view.h"
#include "views/tools/race_pace/race_pace_view.h"
#include "views/tools/stopwatch/stopwatch_view.h"
#include "views/training/facilities/facilities_view.h"
#include "views/training/journal/journal_view.h"
#include "views/training/pool/facility_group_setup_view.h"
#include "views/training/photo_import_sheet.h"
#include "views/training/practice/practice_clear_range_sheet.h"
#include "views/training/practice/practice_entry_editor_sheet.h"
#include "views/training/practice/practice_generate_sheet.h"
#include "views/training/practice/practice_manager_view.h"
#include "views/training/practice/practice_multi_day_sheet.h"
#include "views/training/season/season_planner_view.h"
#include "views/training/templates/set_templates_sheet.h"
#include "views/training/workouts/workouts_view.h"
#include "views/setup/age_groups_hub_view.h"
#include "views/sync/cloud_sync_views_install.h"
#include "views/setup/codes_view.h"
#include "views/setup/favorite_filters_view.h"
#include "views/setup/preferences/preferences_view.h"
#include "views/tools/conversion_view.h"

namespace qvl {

// The makers capture nothing and take all they need from the environment passed at the call, so
// they can be stored for as long as needed. Each returns a plain pointer to a new page with no
// parent given here, which leaves ownership to the caller. A SidebarItem appears once in this
// list.
void installViewPages()
{
    // One line per page: setPageFactory(SidebarItem::<page>, <maker>).
    setPageFactory(SidebarItem::entries, [](const PageEnvironment& env) { return new EntriesView(env); });
    setPageFactory(SidebarItem::entriesGrid, [](const PageEnvironment& env) { return new EntriesGridPage(env); });
    // The guide window is passed in as a callback, so the code that asks for the guide does not
    // have to include the window's header.
    setUserGuideViewer([](const QString& guidePath) { return showUserGuideWindow(guidePath); });
    // The opener takes name and preferences from the database that comes with the report, not from
    // one remembered at install time. The window thus matches the data the report was made from.
    setEntriesReportOpener([](const HTMLReport& report, const TeamDatabase& db) {
        openReportWindow(report, db.name, db.preferences);
    });
    setPageFactory(SidebarItem::predict, [](const PageEnvironment& env) { return new PredictView(env); });
    setPageFactory(SidebarItem::relayBuilder, [](const PageEnvironment& env) { return new RelayBuilderView(env); });
    setPageFactory(SidebarItem::topTimes, [](const PageEnvironment& env) { return new TopTimesView(env); });
    // Pages that need no more than the store get env.store instead of the whole environment, here
    // and further down.
    setPageFactory(SidebarItem::standards, [](const PageEnvironment& env) { return new StandardsView(env.store); });
    setPageFactory(SidebarItem::records, [](const PageEnvironment& env) { return new RecordsView(env.store); });
    setPageFactory(SidebarItem::importData, [](const PageEnvironment& env) { return new ImportView(env); });
    // UserDefaults::standard() is called when the page is made, not when this function runs.
    setPageFactory(SidebarItem::athletes,
                   [](const PageEnvironment& env) { return new AthletesView(env, UserDefaults::standard()); });
    setPageFactory(SidebarItem::reports, [](const PageEnvironment& env) { return new ReportsView(env); });
    installReportSettingsSections();
    setPageFactory(SidebarItem::results, [](const PageEnvironment& env) { return new ResultsView(env); });
    // The import hooks and the templates' data window need objects from the environment, which is
    // not available at install time. They are therefore set inside the maker, before the page is
    // constructed, and set again whenever the page is made anew.
    setPageFactory(SidebarItem::meets, [](const PageEnvironment& env) {
        // The data window is handed over by address, so the object behind it must stay alive for
        // as long as the hooks use it.
        installMeetEventsImportHooks(env.store, env.navigation, &env.dataWindow);
        setEventTemplatesDataWindow(&env.dataWindow);
        return new MeetsView(env.store, env.navigation, env.dataWindow, UserDefaults::standard());
    });
    // The athlete editor is not a sidebar page, so it has its own factory. The function itself is
    // passed; no editor is made here.
    setAthleteEditorFactory(&AthleteEditor::makeForInspector);
    setPageFactory(SidebarItem::teams, [](const PageEnvironment& env) { return new TeamsView(env); });
    installMeetEventsEditorTab();
    // This page and the preferences page are built on env.documentStore, not on the env.store that
    // other makers pass.
    setPageFactory(SidebarItem::database, [](const PageEnvironment& env) { return new DatabaseView(env.documentStore); });
    setPageFactory(SidebarItem::exportData,
                   [](const PageEnvironment& env) { return new ExportView(env.store, env.navigation); });
    setPageFactory(SidebarItem::scoring, [](const PageEnvironment& env) { return new MeetScoringView(env); });
    // scoreReportPrinter() wraps the window-opening callback, and its result is what gets
    // installed as the hooks. The callback is the same as for the entries reports.
    setScoreReportHooks(scoreReportPrinter([](const HTMLReport& report, const TeamDatabase& db) {
        openReportWindow(report, db.name, db.preferences);
    }));
    // The number ties a maker to its tab in the meet editor, so number and maker must be changed
    // together. The makers are passed by address and run later.
    setMeetEditorTabFactory(4, &makeAgeGroupsTab);
    setMeetEditorTabFactory(5, &makeScoringTab);
    setMeetEditorTabFactory(6, &makeLaneBonusTab);
    // The diving panes register themselves through their own functions, as they are not sidebar
    // pages and have no SidebarItem.
    installDivingEntryPane();
    installDivingResultsPane();
    setPageFactory(SidebarItem::stopwatch, [](const PageEnvironment& env) { return new StopwatchView(env); });
    setPageFactory(SidebarItem::leaveTimes,
                   [](const PageEnvironment& env) { return new LeaveTimeGeneratorView(env); });
    setPageFactory(SidebarItem::racePace,
                   [](const PageEnvironment& env) { return new RacePaceCalculatorView(env); });
    setPageFactory(SidebarItem::ncaaStandards, [](const PageEnvironment& env) { return new NCAAStandardsView(env); });
    setPageFactory(SidebarItem::converterTool,
                   [](const PageEnvironment& env) { return new CourseConverterToolView(env); });
    // These six sheets are not sidebar pages either. Each has a static install() that does its own
    // registering, so the details stay with the sheet and this list needs just the call.
    PracticeEntryEditorSheet::install();
    PhotoImportSheet::install();
    PracticeGenerateSheet::install();
    PracticeClearRangeSheet::install();
    PracticeMultiDaySheet::install();
    SetTemplatesSheet::install();
    setPageFactory(SidebarItem::practice, [](const PageEnvironment& env) {
        // The page gets its report callback as a constructor argument, where entries and
        // attendance use a global opener. The inner lambda captures nothing, not even `env`, so
        // the page may keep it after the maker has returned.
        return new PracticeManagerView(env, [](const HTMLReport& report, const TeamDatabase& db) {
            openReportWindow(report, db.name, db.preferences);
        });
    });
    setPageFactory(SidebarItem::practiceSetup, [](const PageEnvironment& env) {
        // The setup page takes the store and a report callback instead of the whole environment.
        return new FacilityGroupSetupView(env.store, [](const HTMLReport& report, const TeamDatabase& db) {
            openReportWindow(report, db.name, db.preferences);
        });
    });
    setPageFactory(SidebarItem::facilities, [](const PageEnvironment& env) { return new FacilitiesView(env.store); });
    setPageFactory(SidebarItem::seasonPlanner, [](const PageEnvironment& env) {
        // Takes the full environment and its own report callback, in the same way as the practice
        // page.
        return new SeasonPlannerView(env, [](const HTMLReport& report, const TeamDatabase& db) {
            openReportWindow(report, db.name, db.preferences);
        });
    });
    setPageFactory(SidebarItem::journal, [](const PageEnvironment& env) { return new JournalView(env); });
    // WorkoutsView accepts the environment but passes on its store alone to its other constructor.
    setPageFactory(SidebarItem::workouts, [](const PageEnvironment& env) { return new WorkoutsView(env); });
    setPageFactory(SidebarItem::attendance, [](const PageEnvironment& env) { return new AttendanceHubView(env); });
    // Attendance reports go through a global opener, so AttendanceHubView needs no callback
    // argument.
    setAttendanceReportOpener([](const HTMLReport& report, const TeamDatabase& db) {
        openReportWindow(report, db.name, db.preferences);
    });
    setPageFactory(SidebarItem::codes, [](const PageEnvironment& env) { return new CodesView(env.store); });
    setPageFactory(SidebarItem::conversion, [](const PageEnvironment& env) { return new ConversionView(env.store); });
    setPageFactory(SidebarItem::filters,
                   [](const PageEnvironment& env) { return new FavoriteFiltersView(env.store); });
    // The data window goes in by address here too and has to outlive the page's use of it.
    setPageFactory(SidebarItem::preferences,
                   [](const PageEnvironment& env) { return new PreferencesView(env.documentStore, &env.dataWindow); });
    setPageFactory(SidebarItem::ageGroups, [](const PageEnvironment& env) { return new AgeGroupsHubView(env.store); });
    installCloudSyncViews();
}

} // namespace qvl
