#include "io/relay_lead_off.h"

#include "analysis/athlete_ages.h"

namespace qvl {

std::optional<SwimResult> leadOffFromRelaySplits(const SwimResult& relay, qint64 eventNumber, const Athlete* leader,
                                                 const Meet& meet)
{
    if (relay.status != ResultStatus::ok || relay.relayLegs.empty() || !relay.relayLegs.front())
        return std::nullopt;
    const std::optional<double> time = relay.leadOffTimeFromSplits();
    if (!time)
        return std::nullopt;
    // Cumulative splits only grow, and the first leg ends before the relay
    // does: a series that does neither was put together from other legs'
    // records, and its split at the leg's distance is not the first
    // swimmer's.
    double before = 0;
    for (const double split : relay.splits) {
        if (!(split > 0))
            continue;
        if (split <= before)
            return std::nullopt;
        before = split;
    }
    if (relay.time > 0 && !(*time < relay.time))
        return std::nullopt;
    SwimResult leadOff;
    leadOff.meetID = relay.meetID;
    leadOff.eventNumber = eventNumber;
    leadOff.athleteID = relay.relayLegs.front();
    leadOff.teamID = relay.teamID;
    leadOff.gender = leader ? leader->gender : relay.gender;
    leadOff.stroke = relay.stroke == Stroke::im ? Stroke::back : relay.stroke;
    leadOff.distance = relay.distance / 4;
    leadOff.lowAge = relay.lowAge;
    leadOff.highAge = relay.highAge;
    leadOff.round = relay.round;
    leadOff.course = relay.course;
    leadOff.time = *time;
    leadOff.status = ResultStatus::ok;
    leadOff.isExhibition = relay.isExhibition;
    // The relay's start reaction is its first swimmer's.
    leadOff.reactionTime = relay.reactionTime;
    leadOff.legType = LegType::leadOff;
    leadOff.ageAtMeet = leader ? ageAtMeet(*leader, meet) : 0;
    leadOff.swimDate = relay.swimDate;
    return leadOff;
}

void importRelayLeadOff(const SwimResult& relay, qint64 eventNumber, const Meet& meet, TeamDatabase& db,
                        const ImportOptions& options, ImportReport& report, SwimImportIndex& swims,
                        AthletePositions& athletes, const ImportedSwimFields& carried)
{
    if (!options.createLeadOffResults || relay.relayLegs.empty())
        return;
    const std::optional<SwimResult> leadOff =
        leadOffFromRelaySplits(relay, eventNumber, athletes.find(db, relay.relayLegs.front()), meet);
    if (!leadOff)
        return;
    ImportOptions once = options;
    once.skipDuplicates = true;
    // The lead-off has no points of its own to carry, nor a disqualification.
    ImportedSwimFields leg = carried;
    leg.points = false;
    leg.dqCode = false;
    if (addImportedSwim(*leadOff, db, once, report, swims, leg) == SwimImportOutcome::added)
        report.resultsAdded += 1;
}

} // namespace qvl
