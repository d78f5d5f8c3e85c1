/*
 * Converts the scoring rules to a JSON object and back, with one key per member under that
 * member's own name. Both directions use the same thirteen keys, and the values pass through
 * unchanged, so a limit of 0 is written and read as 0.
 */
#include "model/zp_scoring.h"

namespace qvl {

ZPScoring ZPScoring::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPScoring");
    // The default values are replaced one by one. A read that fails leaves by exception, so the
    // caller never gets rules that are half defaults and half read.
    ZPScoring s;
    s.indivPlaces = r.required<std::vector<qint64>>("indivPlaces");
    s.relayPlaces = r.required<std::vector<qint64>>("relayPlaces");
    s.divingPlaces = r.required<std::vector<qint64>>("divingPlaces");
    s.maxIndivPerAthlete = r.required<qint64>("maxIndivPerAthlete");
    s.maxRelayPerAthlete = r.required<qint64>("maxRelayPerAthlete");
    s.maxCombinedPerAthlete = r.required<qint64>("maxCombinedPerAthlete");
    s.penaltyNS = r.required<qint64>("penaltyNS");
    s.penaltyDQ = r.required<qint64>("penaltyDQ");
    s.combineGenders = r.required<bool>("combineGenders");
    s.scoreDiving = r.required<bool>("scoreDiving");
    s.scoreExhibition = r.required<bool>("scoreExhibition");
    s.maxIndivScorersPerTeam = r.required<qint64>("maxIndivScorersPerTeam");
    s.maxRelayScorersPerTeam = r.required<qint64>("maxRelayScorersPerTeam");
    return s;
}

QJsonValue ZPScoring::toJson() const
{
    JsonObjectWriter w("ZPScoring");
    // These key texts must match the ones in fromJson: since each key is required there, renaming
    // one here alone makes reading fail.
    w.write("indivPlaces", indivPlaces);
    w.write("relayPlaces", relayPlaces);
    w.write("divingPlaces", divingPlaces);
    w.write("maxIndivPerAthlete", maxIndivPerAthlete);
    w.write("maxRelayPerAthlete", maxRelayPerAthlete);
    w.write("maxCombinedPerAthlete", maxCombinedPerAthlete);
    w.write("penaltyNS", penaltyNS);
    w.write("penaltyDQ", penaltyDQ);
    w.write("combineGenders", combineGenders);
    w.write("scoreDiving", scoreDiving);
    w.write("scoreExhibition", scoreExhibition);
    w.write("maxIndivScorersPerTeam", maxIndivScorersPerTeam);
    w.write("maxRelayScorersPerTeam", maxRelayScorersPerTeam);
    return w;
}

} // namespace qvl
