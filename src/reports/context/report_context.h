#pragma once

// The options one report run is built with, and the lookups and filters
// every report builder shares: the chosen meet and team, an athlete's report
// age, the filter line under a report's title, the filtered and ordered
// athlete list, a meet's entries for the chosen team, relay swimmer names and
// the events of event-based reports. Their exact rules show in every report,
// so builders use these rather than their own variants. All operations are
// read-only and never fail.

#include "analysis/best_time.h"
#include "model/database_index.h"
#include "model/enums.h"
#include "model/event_key.h"
#include "model/report_cell.h"
#include "model/scoring_format.h"
#include "model/split_texts.h"
#include "model/team_database.h"
#include "reports/settings/report_filter_set.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

struct ReportContext {
    TeamDatabase db;     // a copy of the open database, or a filtered copy of it
    DatabaseIndex index; // over `db`
    // The whole database and its index when `db` was narrowed by the
    // report's filters (none otherwise): for the reports whose rules must be
    // judged on the whole meet while the filters only choose what is listed.
    std::shared_ptr<const TeamDatabase> unfilteredDB;
    std::shared_ptr<const DatabaseIndex> unfilteredIndex;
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

    // The chosen meet (team), looked up in `index`; null when none is chosen
    // or it is not found. Points into `index`.
    const Meet* meet() const;
    const Team* team() const;
    const Athlete* athlete(const std::optional<QUuid>& id) const;

    // The age a report shows: with a chosen meet, whole years from the birth
    // date to the meet's age-up date (its start date when it has none), else
    // the manual age, else the stored age; without a meet always the stored
    // age, whatever the birth date holds.
    qint64 age(const Athlete& athlete) const;

    // The filter line under a report's title: team name, gender word, "Group
    // X", age range, course words, "since M/d/yyyy", "until M/d/yyyy" and
    // `extraFilterLabels`, each only when set, joined by " · ". Subgroup,
    // school year, inactive and order show nothing. The age phrase is left
    // out only for `lowAge` <= 0 together with `highAge` >= 109.
    QString filterDescription() const;

    // The database's athletes on the chosen team (inactive ones only with
    // `includeInactive`) that match gender, group, subgroup and school year
    // exactly and whose stored age (not the report age) lies in the age
    // window (below 1: no lower bound; above 98: no upper bound), in
    // `athleteSort` order.
    QList<Athlete> athletes() const;
    // The same with any stored age, for the lists that place each swim by
    // the age it was swum at (`swimAgeOptions`).
    QList<Athlete> athletesOfAnyAge() const;
    // `topTimesOptions` taking only swims swum at an age in the age window
    // (`BestTimeOptions::agesAtSwim`).
    BestTimeOptions swimAgeOptions() const;
    // Whether the age window is set (a low age above 0 or a high age below
    // 109).
    bool hasAgeWindow() const { return lowAge > 0 || highAge < 109; }

    // Whether the athlete matches every athlete filter of the context, the
    // team on any of the athlete's three teams and the age by `age(of:)` (the
    // report age): the filter the meet and entry reports apply to athletes
    // they reach through swims and entries.
    bool athletePassesFilters(const Athlete& athlete) const;

    // The meet's entries in stored order; with a chosen team only those of the
    // team, or else of an athlete whose first team (`teamID` only) is it. The
    // list shares the index's records; it is const so that a loop over it
    // reads them rather than copying each one for writing.
    const SharedList<MeetEntry> meetEntries(const QUuid& meetID) const;
    // The meet's results in stored order, the index's own list (empty for a
    // meet without results).
    const SharedList<SwimResult>& meetResults(const QUuid& meetID) const;

    // The swimmers of a relay result, comma-separated, at least four slots:
    // the athlete's display name, else the typed leg name, else "Leg n — not
    // named"; on a medley relay with stroke marks ("Medley strokes" not off)
    // the first four followed by " (BK)", " (BR)", " (FLY)", " (FR)".
    QString resultRelayLegNames(const SwimResult& result) const;

    // The first four legs of a relay entry, comma-separated: the athlete's
    // display name, "—" for an empty slot or an unknown athlete; on a medley
    // relay event a named leg is followed by its stroke mark unless "Medley
    // strokes" is off.
    QString entryRelayLegNames(const RelayLegs& legs, const MeetEvent& event) const;

    // The events event-based reports list for the chosen course (yards
    // without one): the course's standard events plus every other
    // non-diving event swum in that course, narrowed by the stroke,
    // distance and relay filters, individual events before relays, then by
    // stroke and distance.
    std::vector<EventKey> resultEventKeys() const;

    // Whether the state of a catalogued switch is on; a key the state does
    // not hold is on.
    bool columnOn(const QString& key) const;

    // The best-time search the top-times reports share, so the same swim
    // gives the same cells in every one of them. The options: the context's
    // dates and exhibition switch, lead-off legs by the database's
    // preference, never later legs, no meet, type or round limit.
    BestTimeOptions topTimesOptions() const;
    // The athlete's best individual time in the event: with `showConverted`
    // the fastest of every course converted into the report course (yards
    // without one); otherwise the fastest swim in the report course alone.
    std::optional<BestTime> topTime(const Athlete& athlete, Stroke stroke, qint64 distance,
                                    const BestTimeOptions& options) const;
    // The code of the chosen standard set's designator the time achieves in
    // the report course, judged on the given (stored) age; "" without a set,
    // a set no longer in the database, or nothing achieved.
    QString topTimeStandardCode(double time, Gender gender, Stroke stroke, qint64 distance, qint64 age) const;
    // The best swim's own splits (also for a converted time), in the split
    // style; empty with splits off or when the swim has none.
    ReportCell topTimeSplitsCell(const BestTime& best) const;

private:
    QList<Athlete> listedAthletes(bool byStoredAge) const;
};

// A top-times time cell: the time (decimal comma where used), the course
// letter of its display course and "'" when converted; "NT" without a time.
QString topTimeText(const BestTime& best);
// The meet's start date as "M/d/yyyy", "" when the meet is gone.
QString topTimeDateText(const BestTime& best);

// "Yards", "SC Meters" or "LC Meters".
QString reportCourseWord(Course course);

// "#", the number, the letter, a space and the event's title under the
// database's gender and open designations.
QString reportEventLabel(const MeetEvent& event, const TeamDatabase& database);

} // namespace qvl
