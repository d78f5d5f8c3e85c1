/*
 * Decides which option controls a report gets, builds the rows those controls offer and writes the
 * chosen values into the page model's filter set. Fixed rows come from static methods, while rows
 * for standards, cuts, record sets and opponents are read from the page model on each call. Where
 * a filter may be left unset, its rows carry an optional value. A cut is stored as a position
 * within the chosen standard, so followStandard() has to run after a standard changes to drop a
 * position that belonged to the old one.
 */
#include "views/reports/report_settings_options_model.h"

#include "model/localization.h"
#include "model/record_set.h"
#include "model/team.h"
#include "model/team_database.h"
#include "model/time_standard_set.h"
#include "reports/columns/report_column_catalog.h"
#include "views/reports/report_settings_swimmers_model.h"

#include <algorithm>

namespace qvl {

// Compares with the standard seen at the last call and remembers the new one, so each change is
// reported once. If A was seen, B gives true and a second call with B gives false. Going from a
// standard to none counts as a change too.
bool ReportCutWatch::standardChanged(const std::optional<QUuid>& standardID)
{
    if (standardID == m_seen)
        return false;
    m_seen = standardID;
    return true;
}

// Hands a copy of the filters to the change and stores the result with one setFilters call, so
// fields the change does not touch keep their values.
void ReportSettingsOptionsModel::edit(const std::function<void(ReportFilterSet&)>& change)
{
    ReportFilterSet f = m_page.filters();
    change(f);
    m_page.setFilters(f);
}

bool ReportSettingsOptionsModel::splitsChoiceHere(const ReportSpec& spec, ReportOptionGroups groups)
{
    if (!groups.contains(ReportOptionGroups::splits))
        return false;
    const QList<ReportColumn> columns = reportColumns(spec.id);
    // A report that has a column with the key "Splits" gets no separate splits control, even when
    // its option groups contain splits.
    return std::none_of(columns.begin(), columns.end(),
                        [](const ReportColumn& c) { return c.key == QLatin1String("Splits"); });
}

std::vector<ReportOptionControl> ReportSettingsOptionsModel::controls(const ReportSpec& spec, ReportOptionGroups groups)
{
    using C = ReportOptionControl;
    std::vector<C> shown;
    // The order of this table is the order of the returned controls. Each entry pairs a condition
    // with its control, so a new control needs one line at the place where it should appear.
    const std::pair<bool, C> table[] = {
        {spec.needsCourse, C::course},
        {spec.needsTopN, C::topN},
        {spec.needsEvent, C::event},
        {spec.needsPointsTable, C::pointsTable},
        {spec.needsStandard, C::standards},
        {spec.needsDesignator, C::cut},
        {spec.needsRecordSet, C::recordSet},
        {spec.needsOpponents, C::opponent},
        {spec.needsScoring, C::scoring},
        {spec.needsDistance, C::distance},
        {groups.contains(ReportOptionGroups::showConverted), C::convertCourses},
        {splitsChoiceHere(spec, groups), C::splits},
        {groups.contains(ReportOptionGroups::dateRange), C::dates},
    };
    for (const auto& [on, control] : table)
        if (on)
            shown.push_back(control);
    return shown;
}

std::vector<ReportPickerRow<Course>> ReportSettingsOptionsModel::courseRows()
{
    // Fixed abbreviations, the same in every language.
    return {{QStringLiteral("SCY"), Course::scy}, {QStringLiteral("SCM"), Course::scm},
            {QStringLiteral("LCM"), Course::lcm}};
}

std::vector<ReportPickerRow<qint64>> ReportSettingsOptionsModel::topRows()
{
    std::vector<ReportPickerRow<qint64>> rows;
    for (qint64 n : {3, 5, 8, 10, 16, 25, 50, 100})
        rows.push_back({QString::number(n), n});
    // The value 0 stands for no limit in this list, so code that reads topN must not take it as
    // zero rows.
    rows.push_back({localized(QStringLiteral("All")), 0});
    return rows;
}

// Picks the event list by course: yards for SCY, metres for both SCM and LCM. The long freestyle
// events differ, with 500, 1000 and 1650 against 400, 800 and 1500, and the 100 IM is in the yards
// list only.
std::vector<ReportPickerRow<EventKey>> ReportSettingsOptionsModel::eventRows(Course course)
{
    struct Item {
        qint64 distance;
        Stroke stroke;
        bool relay;
    };
    static const std::vector<Item> yards{
        {50, Stroke::free, false},   {100, Stroke::free, false},  {200, Stroke::free, false},
        {500, Stroke::free, false},  {1000, Stroke::free, false}, {1650, Stroke::free, false},
        {50, Stroke::back, false},   {100, Stroke::back, false},  {200, Stroke::back, false},
        {50, Stroke::breast, false}, {100, Stroke::breast, false}, {200, Stroke::breast, false},
        {50, Stroke::fly, false},    {100, Stroke::fly, false},   {200, Stroke::fly, false},
        {100, Stroke::im, false},    {200, Stroke::im, false},    {400, Stroke::im, false},
        {200, Stroke::free, true},   {400, Stroke::free, true},   {800, Stroke::free, true},
        {200, Stroke::im, true},     {400, Stroke::im, true}};
    static const std::vector<Item> metres{
        {50, Stroke::free, false},   {100, Stroke::free, false},  {200, Stroke::free, false},
        {400, Stroke::free, false},  {800, Stroke::free, false},  {1500, Stroke::free, false},
        {50, Stroke::back, false},   {100, Stroke::back, false},  {200, Stroke::back, false},
        {50, Stroke::breast, false}, {100, Stroke::breast, false}, {200, Stroke::breast, false},
        {50, Stroke::fly, false},    {100, Stroke::fly, false},   {200, Stroke::fly, false},
        {200, Stroke::im, false},    {400, Stroke::im, false},    {200, Stroke::free, true},
        {400, Stroke::free, true},   {800, Stroke::free, true},   {200, Stroke::im, true},
        {400, Stroke::im, true}};
    std::vector<ReportPickerRow<EventKey>> rows;
    for (const Item& item : course == Course::scy ? yards : metres) {
        // EventKey takes the stroke first and the distance second, unlike Item, so the fields are
        // passed by name here.
        const EventKey key{item.stroke, item.distance, item.relay};
        rows.push_back({localizeSwimTerms(key.displayName()), key});
    }
    return rows;
}

std::vector<ReportPickerRow<PowerPointsTable>> ReportSettingsOptionsModel::pointsTableRows()
{
    return {{localized(QStringLiteral("Ambrel Points")), PowerPointsTable::ambrel},
            {localized(QStringLiteral("FINA / World Aquatics Points")), PowerPointsTable::fina},
            {localized(QStringLiteral("NISCA Power Points")), PowerPointsTable::nisca}};
}

std::vector<ReportPickerRow<std::optional<ScoringFormat>>> ReportSettingsOptionsModel::scoringRows()
{
    // An empty optional leaves the scoring to the points stored with the meet; the rows after it
    // come from the enum's own case list, so a case added there appears here without a change.
    std::vector<ReportPickerRow<std::optional<ScoringFormat>>> rows{
        {localized(QStringLiteral("Meet's own / stored points")), std::nullopt}};
    for (const auto& c : EnumTraits<ScoringFormat>::cases)
        rows.push_back({localized(QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))), c.value});
    return rows;
}

QString ReportSettingsOptionsModel::distanceRowLabel(qint64 distance, const QString& unitSuffix)
{
    // The number is part of the text that is looked up, so "500 yards" needs a translation of its
    // own, not just the unit.
    return localized(QString::number(distance) + unitSuffix);
}

std::vector<ReportPickerRow<qint64>> ReportSettingsOptionsModel::distanceRows()
{
    std::vector<ReportPickerRow<qint64>> rows;
    // The value holds only the number, not the unit. This works because the yard and metre
    // distances have no number in common, so each value matches one row.
    for (qint64 d : {500, 1000, 1650})
        rows.push_back({distanceRowLabel(d, QStringLiteral(" yards")), d});
    for (qint64 d : {400, 800, 1500})
        rows.push_back({distanceRowLabel(d, QStringLiteral(" meters")), d});
    return rows;
}

std::vector<ReportPickerRow<std::optional<QUuid>>> ReportSettingsOptionsModel::standardRows() const
{
    std::vector<ReportPickerRow<std::optional<QUuid>>> rows{{localized(QStringLiteral("None")), std::nullopt}};
    // Set names are the user's data and are shown as stored, without translation.
    for (const TimeStandardSet& set : m_page.database().standards)
        rows.push_back({set.name, set.id});
    return rows;
}

// Offers the cuts of the chosen standard. With no standard, or with an id that is not in the
// database, only the "Any" row is returned.
std::vector<ReportPickerRow<std::optional<qint64>>> ReportSettingsOptionsModel::cutRows() const
{
    std::vector<ReportPickerRow<std::optional<qint64>>> rows{
        {localized(QStringLiteral("Any (best achieved)")), std::nullopt}};
    const std::optional<QUuid>& id = m_page.filters().standardID;
    if (!id)
        return rows;
    const QList<TimeStandardSet>& sets = m_page.database().standards;
    const auto set = std::find_if(sets.begin(), sets.end(), [&](const TimeStandardSet& s) { return s.id == *id; });
    if (set == sets.end())
        return rows;
    // The row value is the position within the set, counted from 0, so the third designator gets
    // 2. Reordering a set's designators therefore changes which cut a stored index means.
    qint64 position = 0;
    for (const Designator& designator : set->designators)
        rows.push_back({designator.code.isEmpty() ? designator.description : designator.code, position++});
    return rows;
}

std::vector<ReportPickerRow<std::optional<QUuid>>> ReportSettingsOptionsModel::recordSetRows() const
{
    std::vector<ReportPickerRow<std::optional<QUuid>>> rows{{localized(QStringLiteral("Choose\u2026")), std::nullopt}};
    // The course follows the name in parentheses, which tells apart sets that have the same name
    // but different courses.
    for (const RecordSet& set : m_page.database().recordSets)
        rows.push_back({set.name + QStringLiteral(" (") + rawValue(set.course) + QLatin1Char(')'), set.id});
    return rows;
}

std::vector<ReportPickerRow<std::optional<QUuid>>> ReportSettingsOptionsModel::opponentRows() const
{
    std::vector<ReportPickerRow<std::optional<QUuid>>> rows;
    // The swimmers model is made just for this call and supplies the team list, so labels and
    // order come from there. The entry for no opponent is passed in and not added here.
    const ReportSettingsSwimmersModel teams(m_page);
    for (const ReportTeamRow& row : teams.teamRows(reportNoOpponentEntry(), true))
        rows.push_back({row.label, row.id});
    return rows;
}

void ReportSettingsOptionsModel::setCourse(Course course)
{
    // The stored event stays, also when the new course's list lacks it.
    edit([&](ReportFilterSet& f) { f.course = course; });
}

void ReportSettingsOptionsModel::setTopN(qint64 topN)
{
    edit([&](ReportFilterSet& f) { f.topN = topN; });
}

void ReportSettingsOptionsModel::setEventKey(const EventKey& key)
{
    edit([&](ReportFilterSet& f) { f.eventKey = key; });
}

void ReportSettingsOptionsModel::setPointsTable(PowerPointsTable table)
{
    edit([&](ReportFilterSet& f) { f.pointsTable = table; });
}

// Leaves designatorIndex alone; an index chosen for the former standard stays until
// followStandard() clears it.
void ReportSettingsOptionsModel::setStandardID(const std::optional<QUuid>& id)
{
    edit([&](ReportFilterSet& f) { f.standardID = id; });
}

// Takes a position from cutRows(), or an empty optional for the best cut achieved. The index is
// stored without a check against the current standard.
void ReportSettingsOptionsModel::setDesignatorIndex(const std::optional<qint64>& index)
{
    edit([&](ReportFilterSet& f) { f.designatorIndex = index; });
}

void ReportSettingsOptionsModel::setRecordSetID(const std::optional<QUuid>& id)
{
    edit([&](ReportFilterSet& f) { f.recordSetID = id; });
}

void ReportSettingsOptionsModel::setOpponentID(const std::optional<QUuid>& id)
{
    edit([&](ReportFilterSet& f) { f.opponentID = id; });
}

void ReportSettingsOptionsModel::setScoringFormat(const std::optional<ScoringFormat>& format)
{
    edit([&](ReportFilterSet& f) { f.scoringFormat = format; });
}

// Stores the bare number from distanceRows(), for example 500 for "500 yards".
void ReportSettingsOptionsModel::setSplitDistance(qint64 distance)
{
    edit([&](ReportFilterSet& f) { f.splitDistance = distance; });
}

void ReportSettingsOptionsModel::setShowConverted(bool on)
{
    edit([&](ReportFilterSet& f) { f.showConverted = on; });
}

// Clears the cut when the standard has changed since the watch last looked. With cut 2 of standard
// A chosen, a switch to B resets it to "Any", as position 2 in B would be a different cut.
void ReportSettingsOptionsModel::followStandard(ReportCutWatch& watch)
{
    // The watch is asked first so that it records the new standard even when no cut is set. As it
    // is updated before the edit, a repeated call caused by that edit finds no change and stops.
    if (watch.standardChanged(m_page.filters().standardID) && m_page.filters().designatorIndex)
        setDesignatorIndex(std::nullopt);
}

} // namespace qvl
