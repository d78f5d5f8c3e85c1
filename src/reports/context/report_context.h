#pragma once

// The options one report run is built with, and the catalog entry of a
// report. Only the fields the Reports page fills are here; the report
// builders add their lookups on top.

#include "model/database_index.h"
#include "model/enums.h"
#include "model/event_key.h"
#include "model/scoring_format.h"
#include "model/split_texts.h"
#include "model/team_database.h"
#include "reports/settings/report_filter_set.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

struct ReportContext {
    TeamDatabase db;     // a copy of the open database, or a filtered copy of it
    DatabaseIndex index; // over `db`
    std::optional<QUuid> teamID; // none: every team
    std::optional<QUuid> meetID;
    std::vector<QUuid> meetIDs;
    std::optional<Course> course;
    std::optional<QDateTime> since; // inclusive
    std::optional<QDateTime> until; // inclusive
    std::optional<Gender> gender;
    qint64 lowAge = 0;    // 0 or less: no lower limit
    qint64 highAge = 109; // 99 or more: no upper limit
    QString group;
    QString subgroup;
    QString schoolYear;
    std::optional<QUuid> standardSetID;
    std::optional<QUuid> recordSetID;
    qint64 topN = 10;
    std::optional<EventKey> eventKey;
    bool includeRelays = true;
    bool includeSplits = false;
    ReportSplitStyle splitStyle = ReportSplitStyle::cumulative;
    bool includeInactive = false;
    bool includeExhibition = true;
    bool showConverted = true;
    PowerPointsTable pointsTable = PowerPointsTable::ambrel;
    qint64 perTeam = 0;
    std::vector<QUuid> opponentTeamIDs;
    bool byEvent = false;
    bool landscape = false;
    std::optional<ScoringFormat> scoringFormat;
    std::optional<qint64> designatorIndex;
    qint64 splitDistance = 500;
    ReportAthleteSort athleteSort = ReportAthleteSort::lastName;
    ReportRelayMode relayFilter = ReportRelayMode::both;
    std::set<Stroke> strokeFilter;     // empty: every stroke
    std::set<qint64> distanceFilter;   // empty: every distance
    QStringList extraFilterLabels;     // shown after the context's own filter phrases
    std::map<QString, bool> columnState; // catalogued column key to shown
};

// One report of the catalog, as far as the filter panel needs it.
struct ReportSpec {
    QString id;
    QString title;
    bool needsMeet = false;
    bool needsDates = false;

    bool operator==(const ReportSpec&) const = default;
};

} // namespace qvl
