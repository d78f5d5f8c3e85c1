#pragma once

// The "Meet" and "Swimmers" sections of the report settings: which meet a
// report runs on, and which teams, gender, ages, group, athlete order and
// inactive athletes it covers. The lists offered are rebuilt from the open
// database on every call; every choice is written straight into the page's
// filter set (or its meet), so this class keeps no state of its own.

#include "reports/settings/report_filter_choices.h"
#include "reports/settings/report_set_menu_summary.h"
#include "views/reports/reports_page_model.h"

#include <QStringList>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

struct Team;

// One row of an optional team picker: none stands for the picker's none row.
struct ReportTeamRow {
    std::optional<QUuid> id;
    QString label;

    bool operator==(const ReportTeamRow&) const = default;
};

class ReportSettingsSwimmersModel {
public:
    explicit ReportSettingsSwimmersModel(ReportsPageModel& page) : m_page(page) {}

    // ----- meet ----------------------------------------------------------------

    // "Choose…" for a report that needs a meet, else "All meets".
    static QString meetPlaceholder(const ReportSpec& spec);
    // The page's meet for a report that needs one, else its optional meet.
    std::optional<QUuid> meetSelection(const ReportSpec& spec) const;
    void setMeetSelection(const ReportSpec& spec, const std::optional<QUuid>& meetID);

    // ----- teams ---------------------------------------------------------------

    enum class TeamControl { none, single, several };
    // The single picker wins when a report offers both.
    static TeamControl teamControl(ReportOptionGroups groups);
    // Ascending by code, plain character order; equal codes keep their
    // stored order.
    static QList<Team> sortedTeams(const TeamDatabase& database);
    // The code, or the name when the code is empty.
    static QString teamLabel(const Team& team);
    // The none row with the given label, then one row per sorted team.
    std::vector<ReportTeamRow> teamRows(const QString& noneLabel, bool codesOnly = false) const;
    std::vector<ReportChoice<QUuid>> teamMenuChoices() const;

    // The single picker shows the first chosen team; choosing one replaces
    // the whole list, none empties it.
    std::optional<QUuid> singleTeam() const;
    void setSingleTeam(const std::optional<QUuid>& teamID);
    // The Teams menu: the list as a set; a new set is stored ordered by the
    // ids' text so the click order does not matter.
    std::set<QUuid> teamSet() const;
    void setTeamSet(const std::set<QUuid>& teamIDs);

    // ----- gender ----------------------------------------------------------------

    // "Both", then the female and the male word of the database's gender
    // designation.
    QStringList genderSegments() const;
    // 0 both, 1 female, 2 male; -1 for a stored gender without a segment.
    int genderIndex() const;
    void setGenderIndex(int index);

    // ----- ages and group ----------------------------------------------------------

    std::vector<ReportAgePreset> agePresets() const;
    static QString agePresetTitle(const ReportAgePreset& preset);
    void applyAgePreset(qint64 low, qint64 high);
    // Every age: 0 to 109.
    void resetAges();
    // Each end as typed; a low age above the high age is kept.
    void setLowAge(qint64 age);
    void setHighAge(qint64 age);

    // "All" (the empty text), then the database's group codes by code text;
    // pairs of label and stored value.
    std::vector<std::pair<QString, QString>> groupRows() const;
    void setGroup(const QString& group);

    // ----- sort and inactive ---------------------------------------------------------

    static const std::vector<ReportAthleteSort>& sortOrders();
    void setAthleteSort(ReportAthleteSort sort);
    void setIncludeInactive(bool include);

    // The footer text of the section, "" for none.
    static QString footer(ReportOptionGroups groups);

private:
    void edit(const std::function<void(ReportFilterSet&)>& change);

    ReportsPageModel& m_page;
};

// The ids ordered by their text, without repeats.
std::vector<QUuid> reportTeamIDsInTextOrder(const std::set<QUuid>& ids);

} // namespace qvl
