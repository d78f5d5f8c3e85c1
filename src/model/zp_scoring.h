#pragma once

#include "model/json_coding.h"

#include <vector>

namespace qvl {

// The sibling meet program's scoring rules for a meet. Carried, never applied
// here: a limit of 0 means whatever that program makes of it. Every member is
// required on reading.
struct ZPScoring {
    // Points by place, first place first.
    std::vector<qint64> indivPlaces{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
    std::vector<qint64> relayPlaces{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2};
    std::vector<qint64> divingPlaces{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
    qint64 maxIndivPerAthlete = 3;
    qint64 maxRelayPerAthlete = 3;
    qint64 maxCombinedPerAthlete = 0;
    qint64 penaltyNS = 0;
    qint64 penaltyDQ = 0;
    bool combineGenders = false;
    bool scoreDiving = true;
    bool scoreExhibition = false;
    qint64 maxIndivScorersPerTeam = 0;
    qint64 maxRelayScorersPerTeam = 0;

    bool operator==(const ZPScoring&) const = default;

    static ZPScoring fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
