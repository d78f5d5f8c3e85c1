/*
 * Holds the choices made on the reports page and turns them into a searchable grouped list, the
 * settings sections of a report, a filter summary and the run that opens a report window. Nothing
 * is loaded at construction: prepareOnAppear reads the stored settings, seeds the meet and dates
 * and drops ids the open database no longer has, so it comes before the page is used. After that
 * first load, filter changes go through setFilters, which stores them while remembering is on and
 * emits filtersChanged; the other choices emit stateChanged. Running hands the filters and the
 * separate choices (meets, dates, logo) to runCatalogReport, and errors end up as messages in the
 * store.
 */
#include "views/reports/reports_page_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "platform/error.h"
#include "platform/user_defaults.h"
#include "reports/columns/report_column_catalog.h"
#include "reports/settings/report_filter_choices.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"
#include "ui/page_navigation.h"
#include "views/reports/report_settings_dates_model.h"
#include "views/reports/report_settings_layout_model.h"
#include "views/reports/report_settings_swimmers_model.h"

#include <algorithm>

namespace qvl {

namespace {

using G = ReportOptionGroups;

// Raw bit masks over ReportOptionGroups, which sections() tests to decide whether a section has
// anything to show. They share no bit: 0x3F covers bits 0 to 5, 0x31FC0 covers bits 6 to 12 and 16
// to 17, and 0xE000 covers bits 13 to 15. They must follow the bit values of ReportOptionGroups: a
// group whose bit is in none of them opens none of these three sections.
constexpr std::int64_t swimmersMask = 0x3F;
constexpr std::int64_t eventsMask = 0x31FC0;
constexpr std::int64_t includeMask = 0xE000;

// Only `text` is lowered here, so `q` must already be lower case or capitals in it would never
// match.
bool holds(const QString& text, const QString& q)
{
    return text.toLower().contains(q);
}

} // namespace

// The logo defaults start out as the address of the same `defaults` object, which therefore has to
// outlive the model.
ReportsPageModel::ReportsPageModel(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                                   UserDefaults& defaults, ReportsPagePrompts prompts, ReportWindowOpener openWindow,
                                   std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow), m_defaults(defaults),
      m_logoDefaults(&defaults),
      m_prompts(std::move(prompts)), m_openWindow(std::move(openWindow)), m_clock(std::move(clock)),
      m_catalog(ReportCatalog::all())
{
    // seedMeet calls the clock unconditionally, and calling an empty std::function throws, so a
    // missing clock becomes the system time.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

// ----- the list --------------------------------------------------------------

void ReportsPageModel::setSearch(const QString& text)
{
    // An unchanged value emits nothing, here and in the setters below, so a view that writes its
    // value back while handling stateChanged does not start a loop.
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT stateChanged();
}

// Filters the catalog by the search text, then sorts the hits into groups. Both the catalog's own
// wording and its localized wording are searched, so a report is found by either name.
std::vector<ReportListGroup> ReportsPageModel::groupedReports() const
{
    const QString q = m_search.toLower();
    // These point into m_catalog, which stays untouched until the specs are copied into the groups
    // below.
    std::vector<const ReportSpec*> kept;
    for (const ReportSpec& spec : m_catalog) {
        if (q.isEmpty() || holds(spec.name, q) || holds(spec.description, q) || holds(localized(spec.name), q)
            || holds(localized(spec.description), q))
            kept.push_back(&spec);
    }

    // The usual groups come first in this fixed order. A group title not named here is added after
    // them in catalog order, so its reports still show.
    QStringList order{QStringLiteral("Roster"), QStringLiteral("Setup"), QStringLiteral("Meets"),
                      QStringLiteral("Performance"), QStringLiteral("Entries"), QStringLiteral("Results"),
                      QStringLiteral("Team")};
    for (const ReportSpec* spec : kept)
        if (!order.contains(spec->group))
            order << spec->group;

    std::vector<ReportListGroup> groups;
    for (const QString& title : order) {
        ReportListGroup group{title, {}};
        for (const ReportSpec* spec : kept)
            if (spec->group == title)
                group.reports.push_back(*spec);
        // A group left without hits is dropped, so a search does not leave bare headings.
        if (!group.reports.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

// The id is not checked against the catalog; selectedSpec gives none for an id it cannot find.
void ReportsPageModel::setSelectedID(const std::optional<QString>& id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    Q_EMIT stateChanged();
}

std::optional<ReportSpec> ReportsPageModel::selectedSpec() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (const ReportSpec& spec : m_catalog)
        if (spec.id == *m_selectedID)
            return spec;
    return std::nullopt;
}

const TeamDatabase& ReportsPageModel::database() const
{
    return m_store.db();
}

// ----- appearance ----------------------------------------------------------------

std::optional<QDateTime> ReportsPageModel::dataWindowStart() const
{
    if (const std::optional<DateInterval> interval = m_dataWindow.currentInterval())
        return interval->start;
    return std::nullopt;
}

// Can be called on each appearance. Stored settings and dates are set up once, the meet is seeded
// whenever none is chosen, and the ids are checked each time because the database may have changed
// in between.
void ReportsPageModel::prepareOnAppear()
{
    if (!m_didLoad) {
        m_didLoad = true;
        m_remember = readRememberLastFilters(m_defaults);
        m_presets = loadReportPresets(m_defaults);
        m_logoURI = loadReportLogoDataURI(*m_logoDefaults);
        // The loaded value is the page's starting point, not a change, so it
        // is not stored again.
        if (std::optional<ReportFilterSet> last = m_remember ? loadLastReportFilters(m_defaults) : std::nullopt)
            m_filters = *last;
        else
            m_filters.pointsTable = m_store.db().preferences.powerPointsTable;
    }
    if (!m_meetID)
        seedMeet();
    // The flag is set even when dates are already there, so dates the user clears later stay
    // cleared. Seeding needs both ends empty: with only a since date chosen, until stays open.
    if (!m_datesSeeded) {
        m_datesSeeded = true;
        if (!m_since && !m_until) {
            m_since = dataWindowStart();
            m_until = m_dataWindow.windowEndDate();
        }
    }
    // Has to follow the loading above, since remembered filters can name standards, record sets or
    // teams that are gone.
    repairIDs();
    Q_EMIT stateChanged();
}

// Picks the meet to start with: the navigation's own, else the latest one already started, else
// the nearest one to come. With meets on 1, 8 and 12 March and a clock at 10 March, the one on 8
// March is taken, and the one on 12 March only if the other two were missing. Without any meets
// the choice stays empty.
void ReportsPageModel::seedMeet()
{
    // The navigation's meet is taken as it stands, even outside the window.
    if (const std::optional<QUuid> chosen = m_navigation.meetID()) {
        m_meetID = chosen;
        return;
    }
    const QDateTime now = m_clock();
    const SharedList<Meet>& meets = m_store.db().meets;
    const std::optional<DateInterval> interval = m_dataWindow.currentInterval();
    // With no meet in the window, every meet is a candidate.
    const bool windowed = meetsInDataWindowCount(meets, interval, now) > 0;
    const Meet* latestPast = nullptr;
    const Meet* next = nullptr;
    for (const Meet& meet : meets) {
        if (windowed && !meetInDataWindow(meet, interval, now))
            continue;
        // A meet starting exactly now counts as started. The strict comparisons keep the earlier
        // one in the list when two start at the same time.
        if (meet.startDate <= now) {
            if (!latestPast || meet.startDate > latestPast->startDate)
                latestPast = &meet;
        } else if (!next || meet.startDate < next->startDate) {
            next = &meet;
        }
    }
    if (latestPast)
        m_meetID = latestPast->id;
    else if (next)
        m_meetID = next->id;
}

// Replaces ids that no longer lead to a record. It works on a copy and hands that to setFilters
// once, so several repairs give one signal and one write, and no repair gives neither.
void ReportsPageModel::repairIDs()
{
    const TeamDatabase& db = m_store.db();
    ReportFilterSet repaired = m_filters;
    const auto hasStandard = [&](const QUuid& id) {
        return std::any_of(db.standards.begin(), db.standards.end(), [&](const auto& s) { return s.id == id; });
    };
    const auto hasRecordSet = [&](const QUuid& id) {
        return std::any_of(db.recordSets.begin(), db.recordSets.end(), [&](const auto& s) { return s.id == id; });
    };
    const auto hasTeam = [&](const QUuid& id) {
        return std::any_of(db.teams.begin(), db.teams.end(), [&](const Team& t) { return t.id == id; });
    };
    // An unset standard is filled in as well, not just a stale one, so none remains only when the
    // database has no standards. Record sets follow the same rule.
    if (!repaired.standardID || !hasStandard(*repaired.standardID))
        repaired.standardID = db.standards.isEmpty() ? std::nullopt : std::optional<QUuid>(db.standards.first().id);
    if (!repaired.recordSetID || !hasRecordSet(*repaired.recordSetID))
        repaired.recordSetID =
            db.recordSets.isEmpty() ? std::nullopt : std::optional<QUuid>(db.recordSets.first().id);
    // Unlike the standard, a missing opponent is not replaced by the first team but cleared.
    if (repaired.opponentID && !hasTeam(*repaired.opponentID))
        repaired.opponentID = std::nullopt;
    std::vector<QUuid> teams;
    std::copy_if(repaired.teamIDs.begin(), repaired.teamIDs.end(), std::back_inserter(teams), hasTeam);
    if (teams.size() != repaired.teamIDs.size())
        repaired.teamIDs = teams;
    setFilters(repaired);
}

// ----- the settings ----------------------------------------------------------------

void ReportsPageModel::setFilters(const ReportFilterSet& filters)
{
    // Equal filters end here, neither stored nor signalled; repairIDs relies on this when it found
    // nothing to repair.
    if (filters == m_filters)
        return;
    m_filters = filters;
    // Stored before the signal, so a listener that reads the remembered filters sees the new ones.
    if (m_remember)
        saveLastReportFilters(m_filters, m_defaults);
    Q_EMIT filtersChanged();
}

void ReportsPageModel::setMeetID(const std::optional<QUuid>& id)
{
    if (id == m_meetID)
        return;
    m_meetID = id;
    Q_EMIT stateChanged();
}

// Kept apart from m_meetID: this one does not count in canRun, and resetEverythingToDefaults
// clears it while leaving m_meetID alone.
void ReportsPageModel::setAnyMeetID(const std::optional<QUuid>& id)
{
    if (id == m_anyMeetID)
        return;
    m_anyMeetID = id;
    Q_EMIT stateChanged();
}

void ReportsPageModel::setSince(const std::optional<QDateTime>& since)
{
    if (since == m_since)
        return;
    m_since = since;
    Q_EMIT stateChanged();
}

void ReportsPageModel::setUntil(const std::optional<QDateTime>& until)
{
    if (until == m_until)
        return;
    m_until = until;
    Q_EMIT stateChanged();
}

void ReportsPageModel::setLogoDataURI(const QString& dataURI)
{
    if (dataURI == m_logoURI)
        return;
    m_logoURI = dataURI;
    // The logo is stored at once, whether or not the last settings are remembered, because it is
    // not part of the filter set.
    saveReportLogoDataURI(dataURI, *m_logoDefaults);
    Q_EMIT stateChanged();
}

void ReportsPageModel::setShowInclude(bool shown)
{
    if (shown == m_showInclude)
        return;
    m_showInclude = shown;
    Q_EMIT stateChanged();
}

void ReportsPageModel::setShowHeaderFooter(bool shown)
{
    if (shown == m_showHeaderFooter)
        return;
    m_showHeaderFooter = shown;
    Q_EMIT stateChanged();
}

void ReportsPageModel::setShowEventPicker(bool shown)
{
    if (shown == m_showEventPicker)
        return;
    m_showEventPicker = shown;
    Q_EMIT stateChanged();
}

// ----- the detail ------------------------------------------------------------------

bool ReportsPageModel::showsReportOptions(const ReportSpec& spec, ReportOptionGroups groups) const
{
    // Any one of these needs is enough to show the section; the option groups matter only for a
    // report with none of them.
    if (spec.needsCourse || spec.needsStandard || spec.needsRecordSet || spec.needsEvent || spec.needsTopN
        || spec.needsPointsTable || spec.needsOpponents || spec.needsScoring || spec.needsDesignator
        || spec.needsDistance)
        return true;
    if (groups.contains(G::showConverted) || groups.contains(G::dateRange))
        return true;
    if (groups.contains(G::splits)) {
        // With a "Splits" column the splits choice sits with the columns.
        const QList<ReportColumn> columns = reportColumns(spec.id);
        // This is also true for a report without columns, so its splits choice still has a place
        // to appear.
        return std::none_of(columns.begin(), columns.end(),
                            [](const ReportColumn& c) { return c.key == QLatin1String("Splits"); });
    }
    return false;
}

// Builds the sections in the order they are listed. A section appears only when the report or its
// option groups call for it, except the page layout, which is always there and always last.
std::vector<ReportSettingsSection> ReportsPageModel::sections(const ReportSpec& spec, ReportOptionGroups groups) const
{
    using K = ReportSettingsSectionKind;
    std::vector<ReportSettingsSection> out;
    if (spec.needsMeet || groups.contains(G::meet))
        out.push_back({K::meet, QStringLiteral("Meet"), {}, {}});
    if (groups.containsAny(ReportOptionGroups(swimmersMask)))
        out.push_back({K::swimmers, QStringLiteral("Swimmers"), {}, ReportSettingsSwimmersModel::footer(groups)});
    if (groups.containsAny(ReportOptionGroups(eventsMask)))
        out.push_back({K::events, QStringLiteral("Events & swims"), {},
                       QStringLiteral("Empty means all. Rows are filtered before the report is built.")});
    if (showsReportOptions(spec, groups))
        out.push_back({K::reportOptions, QStringLiteral("Report options"), {},
                       ReportSettingsDatesModel::footer(groups, m_dataWindow)});
    if (!reportColumns(spec.id).isEmpty()) {
        // Stays empty when the filters hold no entry for this report, so reportColumnState can
        // tell that apart from a stored map.
        std::optional<std::map<QString, bool>> stored;
        if (const auto found = m_filters.columns.find(spec.id); found != m_filters.columns.end())
            stored = found->second;
        const ReportColumnState state = reportColumnState(spec.id, stored, m_filters.includeSplits);
        out.push_back({K::columns, QStringLiteral("Columns"), columnSummaryText(spec.id, state),
                       QStringLiteral("Hidden columns are left out of the page, the PDF and Save CSV.")});
    }
    if (groups.containsAny(ReportOptionGroups(includeMask)))
        out.push_back({K::include, QString(), {}, {}});
    out.push_back({K::pageLayout, QStringLiteral("Page layout"), ReportSettingsLayoutModel::summary(m_filters.page),
                   QStringLiteral("Reports open in a window with Print, Save PDF, Save HTML, Save CSV and Copy.")});
    return out;
}

QString ReportsPageModel::filterSummary(ReportOptionGroups groups) const
{
    // The filters are read through makeContext over an empty database, so
    // the summary names exactly what a run would apply, without filtering
    // the open database's records.
    ReportContext base;
    base.db = TeamDatabase{};
    base.index = DatabaseIndex(TeamDatabase{});
    base.perTeam = 3;
    base.byEvent = true;
    const ReportContext context = m_filters.makeContext(groups, base);
    const TeamDatabase& db = m_store.db();

    QStringList phrases;
    if (groups.contains(G::teams) || groups.contains(G::singleTeam)) {
        QStringList codes;
        // The codes come from the open database, as the context above is built over an empty one.
        // Ids without a team are passed over.
        for (const QUuid& id : m_filters.teamIDs) {
            const auto team = std::find_if(db.teams.begin(), db.teams.end(), [&](const Team& t) { return t.id == id; });
            if (team != db.teams.end())
                codes << team->code;
        }
        if (!codes.isEmpty()) {
            // Sorted by code, so the text does not depend on the order in which the teams were
            // picked.
            std::stable_sort(codes.begin(), codes.end());
            phrases << codes.join(QStringLiteral(" + "));
        }
    }
    if (context.gender)
        phrases << genderWord(*context.gender, db.preferences.genderDesignation);
    if (!context.group.isEmpty())
        phrases << QStringLiteral("Group ") + context.group;
    // The range 0 to 109 stands for no age limit and gets no phrase; moving either end is enough
    // for one, such as 11 to 109.
    if (context.lowAge > 0 || context.highAge < 109)
        phrases << ageRangeLabel(context.lowAge, context.highAge);
    const QString groupLabel = QStringLiteral("Group ") + context.group;
    // Any label containing " + " is taken for team codes, so another kind of filter label must not
    // contain it or it would be missing from the summary.
    for (const QString& label : context.extraFilterLabels) {
        // The team phrase above replaces makeContext's joined team codes, and
        // the group is named once.
        if (label.contains(QStringLiteral(" + ")))
            continue;
        if (!context.group.isEmpty() && label == groupLabel)
            continue;
        phrases << label;
    }
    if (phrases.isEmpty())
        return QStringLiteral("No filters \u2014 everything is included.");
    return QStringLiteral("Filters: ") + phrases.join(QStringLiteral(" \u00B7 "));
}

bool ReportsPageModel::canRun(const ReportSpec& spec) const
{
    return reportCanRun(spec, m_filters, m_meetID);
}

// Clears the filters that narrow the rows but keeps the report options, page layout and columns.
// The meet and the dates are not touched.
void ReportsPageModel::clearFilters()
{
    const ReportFilterSet& f = m_filters;
    // Starts from the defaults and copies back what is kept, so a field added to ReportFilterSet
    // is cleared too unless it gets a line here.
    ReportFilterSet cleared;
    cleared.course = f.course;
    cleared.standardID = f.standardID;
    cleared.recordSetID = f.recordSetID;
    cleared.designatorIndex = f.designatorIndex;
    cleared.eventKey = f.eventKey;
    cleared.topN = f.topN;
    cleared.pointsTable = f.pointsTable;
    cleared.opponentID = f.opponentID;
    cleared.scoringFormat = f.scoringFormat;
    cleared.splitDistance = f.splitDistance;
    cleared.page = f.page;
    cleared.columns = f.columns;
    cleared.splitStyles = f.splitStyles;
    cleared.includeSplits = f.includeSplits;
    setFilters(cleared);
}

// Checks canRun itself, so a call for a report that still lacks a choice does nothing.
void ReportsPageModel::runReport(const ReportSpec& spec)
{
    if (!canRun(spec))
        return;
    ReportRunChoices choices;
    choices.meetID = m_meetID;
    choices.anyMeetID = m_anyMeetID;
    choices.since = m_since;
    choices.until = m_until;
    choices.logoDataURI = m_logoURI;
    const TeamDatabase& db = m_store.db();
    // Opening the window is inside the try as well, so a failure there is also shown as a message.
    try {
        const HTMLReport report = runCatalogReport(spec, m_filters, db, choices);
        // The report is built even without an opener; only the window is left out.
        if (m_openWindow)
            m_openWindow(report, db.name, db.preferences);
    } catch (const Error& error) {
        // This clause must stay ahead of the general one so that an Error keeps its own title and
        // detail.
        m_store.showError(error.title(), error.detail());
    } catch (const std::exception& error) {
        m_store.showError(QStringLiteral("The report could not be made."), QString::fromUtf8(error.what()));
    }
}

// ----- presets and remembered settings -------------------------------------------

std::vector<ReportPresetMenuItem> ReportsPageModel::presetsMenu() const
{
    using K = ReportPresetMenuItem::Kind;
    // The order of the items is the order of the menu. Preset rows carry the preset's id, which is
    // what applyPreset and confirmDeletePreset look up.
    std::vector<ReportPresetMenuItem> items;
    if (m_presets.isEmpty())
        items.push_back({K::note, localized(QStringLiteral("No saved presets")), {}, false, {}});
    for (const ReportFilterPreset& preset : m_presets)
        items.push_back({K::preset, preset.name, preset.id, false, {}});
    items.push_back({K::separator, {}, {}, false, {}});
    items.push_back({K::save, localized(QStringLiteral("Save Current Settings as Preset\u2026")), {}, false, {}});
    // Without presets the delete submenu would be empty, so it is left out.
    if (!m_presets.isEmpty()) {
        ReportPresetMenuItem remove{K::deleteMenu, localized(QStringLiteral("Delete Preset")), {}, false, {}};
        for (const ReportFilterPreset& preset : m_presets)
            remove.submenu.push_back({K::preset, preset.name, preset.id, false, {}});
        items.push_back(std::move(remove));
    }
    items.push_back({K::separator, {}, {}, false, {}});
    items.push_back({K::remember, localized(QStringLiteral("Remember Last Settings")), {}, m_remember, {}});
    items.push_back({K::reset, localized(QStringLiteral("Reset Everything to Defaults")), {}, false, {}});
    return items;
}

// Replaces the whole filter set, page layout and columns included; meet, dates and logo stay. An
// id that is not found changes nothing.
void ReportsPageModel::applyPreset(const QUuid& id)
{
    const auto preset = std::find_if(m_presets.begin(), m_presets.end(),
                                     [&](const ReportFilterPreset& p) { return p.id == id; });
    if (preset != m_presets.end())
        setFilters(preset->filters);
}

// Stores the current filters under a typed name, replacing a preset of that name. Without a text
// prompt, on cancel or with a name of blanks only, nothing is saved.
void ReportsPageModel::saveCurrentSettingsAsPreset()
{
    if (!m_prompts.textPrompt)
        return;
    const std::optional<ReportSpec> spec = selectedSpec();
    const std::optional<QString> typed = m_prompts.textPrompt(
        localized(QStringLiteral("Save Preset")),
        localized(QStringLiteral("A name for these report settings (filters, options and page layout):")),
        spec ? spec->name : QString());
    if (!typed)
        return;
    const QString name = typed->trimmed();
    if (name.isEmpty())
        return;
    // Case is ignored: typing "sprints" when "Sprints" exists updates that preset and keeps its
    // spelling, rather than adding a second one.
    const auto same = std::find_if(m_presets.begin(), m_presets.end(), [&](const ReportFilterPreset& p) {
        return p.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (same != m_presets.end()) {
        same->filters = m_filters; // name, id and place stay
    } else {
        ReportFilterPreset preset;
        preset.name = name;
        preset.filters = m_filters;
        m_presets.append(preset);
        // Needed only here, as updating an existing preset changes no name and so no place in the
        // order.
        sortReportPresets(m_presets);
    }
    saveReportPresets(m_presets, m_defaults);
    m_store.postMessage(QStringLiteral("Preset saved"),
                        QStringLiteral("\u201C") + name + QStringLiteral("\u201D is in the Presets menu."));
    Q_EMIT stateChanged();
}

// Deletes only after the confirmation; with no confirm prompt set, nothing is deleted.
void ReportsPageModel::confirmDeletePreset(const QUuid& id)
{
    const auto preset = std::find_if(m_presets.begin(), m_presets.end(),
                                     [&](const ReportFilterPreset& p) { return p.id == id; });
    if (preset == m_presets.end() || !m_prompts.confirm)
        return;
    const bool confirmed = m_prompts.confirm(
        localized(QStringLiteral("Delete preset \u201C")) + preset->name + QStringLiteral("\u201D?"),
        localized(QStringLiteral("The saved report settings are removed from this computer.")),
        localized(QStringLiteral("Delete")));
    if (!confirmed)
        return;
    // Removal goes by id, so nothing depends on the iterator from before the dialog.
    m_presets.removeIf([&](const ReportFilterPreset& p) { return p.id == id; });
    saveReportPresets(m_presets, m_defaults);
    Q_EMIT stateChanged();
}

// There is no check for an unchanged value, so each call writes. The current filters are passed
// along because setFilters stores only when they change.
void ReportsPageModel::setRememberLastSettings(bool remember)
{
    m_remember = remember;
    setRememberLastFilters(remember, m_filters, m_defaults);
    Q_EMIT stateChanged();
}

// Returns filters and dates to what a first visit without remembered settings gives. The chosen
// meet, the logo, the presets and the remember switch stay as they are.
void ReportsPageModel::resetEverythingToDefaults()
{
    const TeamDatabase& db = m_store.db();
    ReportFilterSet defaults;
    defaults.pointsTable = db.preferences.powerPointsTable;
    // The first standard and record set are filled in, as repairIDs would do, so reports that need
    // one can find it straight away.
    defaults.standardID = db.standards.isEmpty() ? std::nullopt : std::optional<QUuid>(db.standards.first().id);
    defaults.recordSetID = db.recordSets.isEmpty() ? std::nullopt : std::optional<QUuid>(db.recordSets.first().id);
    m_since = dataWindowStart();
    m_until = m_dataWindow.windowEndDate();
    m_anyMeetID = std::nullopt;
    // Comes after the dates are set, so a listener of filtersChanged already sees the new ones.
    // The signal below is still needed, since the filters may be unchanged while the dates are
    // not.
    setFilters(defaults);
    Q_EMIT stateChanged();
}

} // namespace qvl
