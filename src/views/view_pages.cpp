#include "views/view_pages.h"

#include "app/page_router.h"
#include "platform/user_defaults.h"
#include "views/database/database_view.h"
#include "views/database/export_view.h"
#include "views/database/import_meet_events_sheet.h"
#include "views/database/import_view.h"
#include "views/diving/diving_entry_pane.h"
#include "views/diving/diving_results_pane.h"
#include "views/entries/entries_view.h"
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
#include "views/scoring/scoring_view.h"
#include "views/setup/age_groups_hub_view.h"
#include "views/setup/codes_view.h"
#include "views/setup/favorite_filters_view.h"
#include "views/setup/preferences/preferences_view.h"
#include "views/tools/conversion_view.h"

namespace qvl {

void installViewPages()
{
    // One line per page: setPageFactory(SidebarItem::<page>, <maker>).
    setPageFactory(SidebarItem::entries, [](const PageEnvironment& env) { return new EntriesView(env); });
    setPageFactory(SidebarItem::predict, [](const PageEnvironment& env) { return new PredictView(env); });
    setPageFactory(SidebarItem::relayBuilder, [](const PageEnvironment& env) { return new RelayBuilderView(env); });
    setPageFactory(SidebarItem::topTimes, [](const PageEnvironment& env) { return new TopTimesView(env); });
    setPageFactory(SidebarItem::standards, [](const PageEnvironment& env) { return new StandardsView(env.store); });
    setPageFactory(SidebarItem::records, [](const PageEnvironment& env) { return new RecordsView(env.store); });
    setPageFactory(SidebarItem::importData, [](const PageEnvironment& env) { return new ImportView(env); });
    setPageFactory(SidebarItem::athletes,
                   [](const PageEnvironment& env) { return new AthletesView(env, UserDefaults::standard()); });
    setPageFactory(SidebarItem::reports, [](const PageEnvironment& env) { return new ReportsView(env); });
    installReportSettingsSections();
    setPageFactory(SidebarItem::results, [](const PageEnvironment& env) { return new ResultsView(env); });
    setPageFactory(SidebarItem::meets, [](const PageEnvironment& env) {
        installMeetEventsImportHooks(env.store, env.navigation, &env.dataWindow);
        setEventTemplatesDataWindow(&env.dataWindow);
        return new MeetsView(env.store, env.navigation, env.dataWindow, UserDefaults::standard());
    });
    setAthleteEditorFactory(&AthleteEditor::makeForInspector);
    setPageFactory(SidebarItem::teams, [](const PageEnvironment& env) { return new TeamsView(env); });
    installMeetEventsEditorTab();
    setPageFactory(SidebarItem::database, [](const PageEnvironment& env) { return new DatabaseView(env.store); });
    setPageFactory(SidebarItem::exportData,
                   [](const PageEnvironment& env) { return new ExportView(env.store, env.navigation); });
    setPageFactory(SidebarItem::scoring, [](const PageEnvironment& env) { return new MeetScoringView(env); });
    setScoreReportHooks(scoreReportPrinter([](const HTMLReport& report, const TeamDatabase& db) {
        openReportWindow(report, db.name, db.preferences);
    }));
    setMeetEditorTabFactory(4, &makeAgeGroupsTab);
    setMeetEditorTabFactory(5, &makeScoringTab);
    setMeetEditorTabFactory(6, &makeLaneBonusTab);
    installDivingEntryPane();
    installDivingResultsPane();
    setPageFactory(SidebarItem::codes, [](const PageEnvironment& env) { return new CodesView(env.store); });
    setPageFactory(SidebarItem::conversion, [](const PageEnvironment& env) { return new ConversionView(env.store); });
    setPageFactory(SidebarItem::filters,
                   [](const PageEnvironment& env) { return new FavoriteFiltersView(env.store); });
    setPageFactory(SidebarItem::preferences,
                   [](const PageEnvironment& env) { return new PreferencesView(env.store, &env.dataWindow); });
    setPageFactory(SidebarItem::ageGroups, [](const PageEnvironment& env) { return new AgeGroupsHubView(env.store); });
}

} // namespace qvl
