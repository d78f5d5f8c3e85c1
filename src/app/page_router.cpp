#include "app/page_router.h"

#include "app/about_view.h"
#include "app/home_view.h"
#include "app/page_placeholder.h"

namespace qvl {

QWidget* makePage(std::optional<SidebarItem> selection, const PageEnvironment& environment)
{
    // A page handed over by the executable comes first; otherwise one row
    // per page: the views the application holds itself, the placeholder for
    // the rest. No selection shows Home.
    const SidebarItem page = selection.value_or(SidebarItem::home);
    if (const PageFactory* factory = pageFactory(page))
        return (*factory)(environment);
    switch (page) {
    case SidebarItem::home:
        return new HomeView(environment.documentStore, environment.navigation, environment.dataWindow);
    case SidebarItem::preferences: // PreferencesView
        return new PagePlaceholder(page);
    case SidebarItem::codes: // CodesView
        return new PagePlaceholder(page);
    case SidebarItem::conversion: // ConversionView
        return new PagePlaceholder(page);
    case SidebarItem::filters: // FavoriteFiltersView
        return new PagePlaceholder(page);
    case SidebarItem::ageGroups: // AgeGroupsHubView
        return new PagePlaceholder(page);
    case SidebarItem::facilities: // FacilitiesView
        return new PagePlaceholder(page);
    case SidebarItem::icloudSync: // CloudSyncPane
        return new PagePlaceholder(page);
    case SidebarItem::teams: // TeamsView
        return new PagePlaceholder(page);
    case SidebarItem::athletes: // AthletesView
        return new PagePlaceholder(page);
    case SidebarItem::attendance: // AttendanceView
        return new PagePlaceholder(page);
    case SidebarItem::meets: // MeetsView, with its list shown or hidden as stored under "qvl.meets.listHidden" (default shown)
        return new PagePlaceholder(page);
    case SidebarItem::entries: // EntriesView
        return new PagePlaceholder(page);
    case SidebarItem::entriesGrid: // EntriesSpreadsheetView
        return new PagePlaceholder(page);
    case SidebarItem::results: // ResultsView
        return new PagePlaceholder(page);
    case SidebarItem::scoring: // MeetScoringView
        return new PagePlaceholder(page);
    case SidebarItem::topTimes: // TopTimesView
        return new PagePlaceholder(page);
    case SidebarItem::records: // RecordsView
        return new PagePlaceholder(page);
    case SidebarItem::standards: // StandardsView
        return new PagePlaceholder(page);
    case SidebarItem::ncaaStandards: // NCAAStandardsView
        return new PagePlaceholder(page);
    case SidebarItem::predict: // PredictView
        return new PagePlaceholder(page);
    case SidebarItem::relayBuilder: // RelayBuilderView
        return new PagePlaceholder(page);
    case SidebarItem::practice: // PracticeManagerView
        return new PagePlaceholder(page);
    case SidebarItem::seasonPlanner: // SeasonPlannerView
        return new PagePlaceholder(page);
    case SidebarItem::practiceSetup: // FacilityGroupSetupView
        return new PagePlaceholder(page);
    case SidebarItem::journal: // JournalView
        return new PagePlaceholder(page);
    case SidebarItem::workouts: // WorkoutsView
        return new PagePlaceholder(page);
    case SidebarItem::stopwatch: // StopwatchToolView
        return new PagePlaceholder(page);
    case SidebarItem::leaveTimes: // LeaveTimeGeneratorView, without an insert action
        return new PagePlaceholder(page);
    case SidebarItem::racePace: // RacePaceCalculatorView
        return new PagePlaceholder(page);
    case SidebarItem::converterTool: // CourseConverterToolView
        return new PagePlaceholder(page);
    case SidebarItem::reports: // ReportsView
        return new PagePlaceholder(page);
    case SidebarItem::importData: // ImportView
        return new PagePlaceholder(page);
    case SidebarItem::exportData: // ExportView
        return new PagePlaceholder(page);
    case SidebarItem::database: // DatabaseView
        return new PagePlaceholder(page);
    case SidebarItem::about:
        return new AboutView(environment.store, environment.navigation, environment.scale);
    }
    return new PagePlaceholder(SidebarItem::home);
}

} // namespace qvl
