#pragma once

// The state and logic of the Reports page: the report list and its search,
// the chosen report, the one filter set shared by every report, the meet and
// dates of a run, the settings sections a report shows, the filter summary,
// Clear Filters, Run Report, the presets and the remembered settings. The
// page widget only lays this out and binds it.
//
// The page never edits the database. What it keeps between visits (the
// remember switch, the last filter set, the presets, the logo) lives in the
// user defaults of this computer. A model lives as long as one visit of the
// page; it does not follow database or data window changes while shown.
// Main thread only.

#include "reports/catalog/report_catalog.h"
#include "reports/catalog/report_run.h"
#include "reports/settings/report_presets.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class DataWindowStore;
class StoreFace;
class PageNavigation;
class UserDefaults;
struct Preferences;

// The page's modal questions (Qt alerts in the application, scripted
// answers in tests).
struct ReportsPagePrompts {
    // Typed text on OK, none on Cancel.
    std::function<std::optional<QString>(const QString& message, const QString& informativeText,
                                         const QString& initialText)>
        textPrompt;
    // True when the confirm button was chosen.
    std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>
        confirm;
};

// Shows a finished report (a report window in the application).
using ReportWindowOpener =
    std::function<void(const HTMLReport& report, const QString& databaseName, const Preferences& preferences)>;

struct ReportListGroup {
    QString title;
    std::vector<ReportSpec> reports; // catalog order
};

enum class ReportSettingsSectionKind { meet, swimmers, events, reportOptions, columns, include, pageLayout };

// One section of the settings panel: its title ("" for the Include section),
// the hint at the right of its header and its footer ("" for none).
struct ReportSettingsSection {
    ReportSettingsSectionKind kind;
    QString title;
    QString hint;
    QString footer;

    bool operator==(const ReportSettingsSection&) const = default;
};

// One item of the Presets menu.
struct ReportPresetMenuItem {
    enum class Kind { note, preset, separator, save, deleteMenu, remember, reset };
    Kind kind;
    QString title;           // shown as it stands (a preset's name is not translated)
    QUuid presetID;          // preset items
    bool checked = false;    // the remember switch
    std::vector<ReportPresetMenuItem> submenu; // the Delete Preset items
};

class ReportsPageModel : public QObject {
    Q_OBJECT
public:
    ReportsPageModel(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                     UserDefaults& defaults, ReportsPagePrompts prompts, ReportWindowOpener openWindow,
                     std::function<QDateTime()> clock, QObject* parent = nullptr);

    // ----- the list ----------------------------------------------------------

    const QString& search() const { return m_search; }
    void setSearch(const QString& text);
    // The reports whose name or description holds the search text (lower
    // case, not trimmed), grouped: Roster, Setup, Meets, Performance,
    // Entries, Results, Team, then other groups as they first occur; empty
    // groups are left out.
    std::vector<ReportListGroup> groupedReports() const;

    const std::optional<QString>& selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QString>& id);
    // The catalog row of the chosen id; none when nothing or an unknown id is
    // chosen (the page then shows its placeholder).
    std::optional<ReportSpec> selectedSpec() const;

    static ReportOptionGroups optionGroups(const ReportSpec& spec) { return reportsPageOptionGroups(spec); }

    // What the settings sections read: the open database, the data window
    // and the page's clock.
    const TeamDatabase& database() const;
    StoreFace& store() const { return m_store; }
    DataWindowStore& dataWindow() const { return m_dataWindow; }
    QDateTime now() const { return m_clock(); }

    // ----- appearance --------------------------------------------------------

    // Loading the remembered settings (once per model), seeding the meet
    // (while none is chosen) and the dates (once), and dropping ids of
    // standard sets, record sets and teams that no longer exist.
    void prepareOnAppear();

    // ----- the settings --------------------------------------------------------

    const ReportFilterSet& filters() const { return m_filters; }
    // Replaces the filter set in one change; an equal value changes nothing.
    // Remembered at once while remembering is on.
    void setFilters(const ReportFilterSet& filters);

    const std::optional<QUuid>& meetID() const { return m_meetID; }
    void setMeetID(const std::optional<QUuid>& id);
    const std::optional<QUuid>& anyMeetID() const { return m_anyMeetID; }
    void setAnyMeetID(const std::optional<QUuid>& id);
    const std::optional<QDateTime>& since() const { return m_since; }
    void setSince(const std::optional<QDateTime>& since);
    const std::optional<QDateTime>& until() const { return m_until; }
    void setUntil(const std::optional<QDateTime>& until);
    const QString& logoDataURI() const { return m_logoURI; }
    // Stores the logo at once ("" removes it).
    void setLogoDataURI(const QString& dataURI);
    // Where the logo is kept (the page's user defaults unless set). The logo
    // is large, so the application keeps it apart from the settings that are
    // written on every change. Set before the page first appears.
    void setLogoDefaults(UserDefaults& defaults) { m_logoDefaults = &defaults; }

    bool showInclude() const { return m_showInclude; }
    void setShowInclude(bool shown);
    bool showHeaderFooter() const { return m_showHeaderFooter; }
    void setShowHeaderFooter(bool shown);
    bool showEventPicker() const { return m_showEventPicker; }
    void setShowEventPicker(bool shown);

    // ----- the detail ----------------------------------------------------------

    // The sections the report shows, in panel order.
    std::vector<ReportSettingsSection> sections(const ReportSpec& spec, ReportOptionGroups groups) const;
    bool showsReportOptions(const ReportSpec& spec, ReportOptionGroups groups) const;
    // "No filters — everything is included." or "Filters: " and the team
    // codes, gender, group, ages and the other filters' labels.
    QString filterSummary(ReportOptionGroups groups) const;
    bool canRun(const ReportSpec& spec) const;
    // Back to all teams, ages, events and swims; report options, page
    // layout and column choices stay. One change of the filter set.
    void clearFilters();
    // Builds the report and opens it; nothing for a report that cannot run.
    // A report that fails to build is reported through the store's error
    // alert.
    void runReport(const ReportSpec& spec);

    // ----- presets and remembered settings -----------------------------------

    const QList<ReportFilterPreset>& presets() const { return m_presets; }
    std::vector<ReportPresetMenuItem> presetsMenu() const;
    void applyPreset(const QUuid& id);
    void saveCurrentSettingsAsPreset();
    void confirmDeletePreset(const QUuid& id);
    bool isRememberingLastSettings() const { return m_remember; }
    void setRememberLastSettings(bool remember);
    void resetEverythingToDefaults();

Q_SIGNALS:
    // The filter set changed (once per change).
    void filtersChanged();
    // Anything else the page shows changed: search, selection, meet, dates,
    // presets, remember switch, expansions.
    void stateChanged();

private:
    void seedMeet();
    void repairIDs();
    std::optional<QDateTime> dataWindowStart() const;

    StoreFace& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    UserDefaults& m_defaults;
    UserDefaults* m_logoDefaults = nullptr;
    ReportsPagePrompts m_prompts;
    ReportWindowOpener m_openWindow;
    std::function<QDateTime()> m_clock;
    std::vector<ReportSpec> m_catalog;

    std::optional<QString> m_selectedID;
    bool m_datesSeeded = false;
    QString m_search;
    ReportFilterSet m_filters;
    std::optional<QUuid> m_meetID;
    std::optional<QUuid> m_anyMeetID;
    std::optional<QDateTime> m_since;
    std::optional<QDateTime> m_until;
    bool m_didLoad = false;
    bool m_remember = true;
    QList<ReportFilterPreset> m_presets;
    QString m_logoURI;
    bool m_showEventPicker = false;
    bool m_showInclude = false;
    bool m_showHeaderFooter = false;
};

} // namespace qvl
