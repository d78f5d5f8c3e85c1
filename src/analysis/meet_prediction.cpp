/*
 * Simulates a meet event by event from best times. For each event predictMeet gathers the swims of
 * all given teams through one of two helpers, sorts them together and hands out places and points
 * in a single pass. A team's number of individual swimmers is cut down before the merge, but the
 * scorer limit can only be applied after it, because it depends on the overall order. The team's
 * ID travels beside each swim until then, since the predicted swim itself carries only the code.
 */
#include "analysis/meet_prediction.h"

#include "analysis/best_time.h"
#include "analysis/eligibility_engine.h"
#include "analysis/entry_time.h"
#include "analysis/relay_candidates.h"
#include "model/database_index.h"
#include "model/meet.h"
#include "model/team_database.h"

#include <QHash>

#include <algorithm>

namespace qvl {

namespace {

// A swim with the team it swims for, which the scorer limit is counted by.
struct TeamSwim {
    PredictedSwim swim;
    QUuid teamID;
};

void appendIndividualSwims(std::vector<TeamSwim>& swims, const MeetEvent& event, const Meet& meet,
                           const QList<Athlete>& athletes, const QUuid& teamID, const QString& teamCode,
                           qint64 swimmersPerTeam, const BestTimeOptions& options, const TeamDatabase& database,
                           const DatabaseIndex& index)
{
    std::vector<TeamSwim> team;
    for (const Athlete& a : athletes) {
        const std::optional<BestTime> best = bestTime(a.id, event.stroke, event.distance, false, meet.courseMode.raw,
                                                      a.gender, database, index, options);
        // An athlete without a time is left out; entered with 0, the athlete would sort ahead of
        // everyone.
        if (!best)
            continue;
        PredictedSwim s;
        s.name = a.displayName();
        s.teamCode = teamCode;
        s.time = best->time;
        team.push_back({std::move(s), teamID});
    }
    std::stable_sort(team.begin(), team.end(),
                     [](const TeamSwim& x, const TeamSwim& y) { return x.swim.time < y.swim.time; });
    // The clamp to 0 comes before the cast, because a negative number would turn into a huge
    // unsigned one and let the whole team in. With 3 swimmers, an allowance of 4 gives 3 and one
    // of -1 gives 0.
    const size_t count = std::min(team.size(), size_t(std::max<qint64>(swimmersPerTeam, 0)));
    swims.insert(swims.end(), team.begin(), team.begin() + qsizetype(count));
}

void appendRelays(std::vector<TeamSwim>& swims, const MeetEvent& event, const Meet& meet,
                  const QList<Athlete>& athletes, const QUuid& teamID, const QString& teamCode,
                  qint64 relaysPerTeam, const TeamDatabase& database, const DatabaseIndex& index)
{
    if (relaysPerTeam <= 0)
        return;
    const QList<RelayCandidate> candidates = relayCandidates(event, athletes, meet, database, index, true);
    const std::vector<RelayLineup> lineups = buildRelayLineups(candidates, relaysPerTeam, event,
                                                               database.preferences.bestRelayOrder,
                                                               event.gender == Gender::mixed);
    for (const RelayLineup& lineup : lineups) {
        PredictedSwim s;
        s.name = teamCode + QStringLiteral(" '") + lineup.letter + QLatin1Char('\'');
        s.teamCode = teamCode;
        s.time = lineup.total;
        swims.push_back({std::move(s), teamID});
    }
}

} // namespace

std::vector<PredictedEvent> predictMeet(const Meet& meet, const QList<QUuid>& teamIDs, qint64 swimmersPerTeam,
                                        const std::vector<double>& individualPoints,
                                        const std::vector<double>& relayPoints, qint64 maxIndividualScorers,
                                        qint64 relaysPerTeam, const TeamDatabase& database,
                                        const DatabaseIndex& index)
{
    const BestTimeOptions options = entrySearchOptions(meet, database);
    std::vector<PredictedEvent> predicted;
    for (const MeetEvent& event : meet.entryEvents()) {
        // Dives are ranked by points, so an order by time could not place them.
        if (event.isDiving())
            continue;
        std::vector<TeamSwim> swims;
        for (const QUuid& teamID : teamIDs) {
            const QString teamCode = index.teamCode(teamID);
            const QList<Athlete> athletes =
                EligibilityEngine::eligibleAthletes(event, meet, teamID, database, false, false, {});
            if (event.isRelay)
                appendRelays(swims, event, meet, athletes, teamID, teamCode, relaysPerTeam, database, index);
            else
                appendIndividualSwims(swims, event, meet, athletes, teamID, teamCode, swimmersPerTeam, options,
                                      database, index);
        }
        // The swims were appended team by team, so only a stable sort lets the order of the teams
        // settle equal times.
        std::stable_sort(swims.begin(), swims.end(),
                         [](const TeamSwim& x, const TeamSwim& y) { return x.swim.time < y.swim.time; });

        const qint64 limit = event.isRelay ? relaysPerTeam : maxIndividualScorers;
        const std::vector<double>& table = event.isRelay ? relayPoints : individualPoints;
        QHash<QUuid, qint64> placedPerTeam;
        qint64 place = 0;
        PredictedEvent out;
        out.event = event;
        out.swims.reserve(swims.size());
        for (TeamSwim& ts : swims) {
            // A team seen for the first time starts at 0. The reference stays valid because
            // nothing is inserted into the hash before it is used.
            qint64& placed = placedPerTeam[ts.teamID];
            // Leaving before the place is counted closes the gap: with a limit of 2, team A at 50,
            // 51 and 52 and team B at 53, A gets places 1, 2 and 0 and B gets 3.
            if (limit >= 1 && placed >= limit) {
                out.swims.push_back(std::move(ts.swim));
                continue;
            }
            // Equal times do not share a place: two swims of 51.00 behind one winner become 2 and
            // 3.
            ++place;
            ++placed;
            ts.swim.place = place;
            // Place 1 reads the first value: a table of 6, 4, 3 gives place 3 three points and
            // place 4 none.
            ts.swim.points = place <= qint64(table.size()) ? table[size_t(place - 1)] : 0;
            out.swims.push_back(std::move(ts.swim));
        }
        predicted.push_back(std::move(out));
    }
    return predicted;
}

} // namespace qvl
