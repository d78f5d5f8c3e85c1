#pragma once

// What the Reports page remembers about how reports are made: which teams,
// athletes, events and swims a report covers, the athlete order, the report
// options, the page layout, and the user's column choices and split styles
// per report. Stored as the last-used filters and inside every preset.

#include "model/athlete.h"
#include "model/enums.h"
#include "model/event_key.h"
#include "model/json_coding.h"
#include "model/scoring_format.h"
#include "model/split_texts.h"
#include "reports/settings/report_option_groups.h"
#include "reports/settings/report_page_options.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct ReportContext;

enum class ReportRelayMode { both, individual, relay };
enum class ReportHeatParity { all, odd, even };
enum class ReportAthleteSort { lastName, firstName, ageYoungest, ageOldest, team, group, gender };

template <>
struct EnumTraits<ReportRelayMode> {
    static constexpr const char* typeName = "ReportRelayMode";
    static constexpr std::array<EnumCase<ReportRelayMode>, 3> cases{{
        {ReportRelayMode::both, "both"},
        {ReportRelayMode::individual, "individual"},
        {ReportRelayMode::relay, "relay"},
    }};
};

template <>
struct EnumTraits<ReportHeatParity> {
    static constexpr const char* typeName = "ReportHeatParity";
    static constexpr std::array<EnumCase<ReportHeatParity>, 3> cases{{
        {ReportHeatParity::all, "all"},
        {ReportHeatParity::odd, "odd"},
        {ReportHeatParity::even, "even"},
    }};
};

template <>
struct EnumTraits<ReportAthleteSort> {
    static constexpr const char* typeName = "ReportAthleteSort";
    static constexpr std::array<EnumCase<ReportAthleteSort>, 7> cases{{
        {ReportAthleteSort::lastName, "lastName"},
        {ReportAthleteSort::firstName, "firstName"},
        {ReportAthleteSort::ageYoungest, "ageYoungest"},
        {ReportAthleteSort::ageOldest, "ageOldest"},
        {ReportAthleteSort::team, "team"},
        {ReportAthleteSort::group, "group"},
        {ReportAthleteSort::gender, "gender"},
    }};
};

// "Individual & relays", "Odd heats", "Age (youngest first)", ...
QString displayName(ReportRelayMode mode);
QString displayName(ReportHeatParity parity);
QString displayName(ReportAthleteSort sort);

struct ReportFilterSet {
    std::vector<QUuid> teamIDs; // empty: every team
    std::optional<Gender> gender; // none: both
    QString group;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    bool includeInactive = false;
    ReportAthleteSort athleteSort = ReportAthleteSort::lastName;
    QString eventNumbers; // number-range text; "" is every event
    std::set<qint64> sessions;
    std::set<Round> rounds;
    std::set<Stroke> strokes;
    std::set<qint64> distances;
    ReportRelayMode relayMode = ReportRelayMode::both;
    std::set<Course> resultCourses;
    bool includeExhibition = true;
    bool includeDQ = true;
    bool includeNoShows = true;
    bool includeDNF = true;
    bool includeAlternates = true;
    bool includeScratched = true;
    bool includeBonus = true;
    bool includeSplits = false;
    bool showConverted = true;
    ReportHeatParity heatParity = ReportHeatParity::all;
    qint64 placesPerEvent = 0; // 0: every place
    Course course = Course::scy;
    std::optional<QUuid> standardID;
    std::optional<QUuid> recordSetID;
    std::optional<qint64> designatorIndex;
    EventKey eventKey{Stroke::free, 100, false};
    qint64 topN = 10;
    PowerPointsTable pointsTable = PowerPointsTable::ambrel;
    std::optional<QUuid> opponentID;
    std::optional<ScoringFormat> scoringFormat;
    qint64 splitDistance = 500;
    ReportPageOptions page;
    // Per report id: column key to shown (true) or hidden (false).
    std::map<QString, std::map<QString, bool>> columns;
    std::map<QString, ReportSplitStyle> splitStyles;

    bool operator==(const ReportFilterSet&) const = default;

    QJsonValue toJson() const;
    // Lenient, key by key: a missing, null or unreadable key keeps its
    // default (a set or list with one bad element is lost whole; a split
    // style naming no style drops only that entry). Throws JsonReadError only
    // when `value` is not an object.
    static ReportFilterSet fromJson(const QJsonValue& value);

    // The stored style, else `both` for "zp.resultsScored" and `cumulative`
    // for every other report.
    ReportSplitStyle splitStyle(const QString& reportID) const;

    // The context a report's builder receives: `base` with the filters of
    // the offered groups (fixed defaults for the others), the labels of the
    // filters the context's own description does not show, and, when a
    // record filter applies, a filtered copy of the database with its own
    // index. The open database is never changed. Defined with the context.
    ReportContext makeContext(ReportOptionGroups groups, const ReportContext& base) const;
};

// The base order: lower-cased last name, "|", lower-cased first name,
// compared by `plainOrderKey` (code points, no locale).
bool athleteLastFirstAscending(const Athlete& a, const Athlete& b);

// The athletes in report order: the base order, then (for every order but
// last name) a stable sort by the order's own key (texts by `plainOrderKey`).
QList<Athlete> sortReportAthletes(QList<Athlete> athletes, ReportAthleteSort sort, const DatabaseIndex& index);

// "1-12, 15, 20-24" to the set of those numbers. Pieces that cannot be read,
// ranges more than 2000 wide and numbers beyond the 64-bit range are skipped.
std::set<qint64> parseNumberRanges(const QString& text);
// The set back to text, runs of consecutive numbers as "first-last".
QString formatNumberRanges(const std::set<qint64>& numbers);

} // namespace qvl
