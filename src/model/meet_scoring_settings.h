#pragma once

#include "model/json_coding.h"
#include "model/scoring_format.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// True for the two dual-meet formats.
bool scoringFormatIsDual(ScoringFormat format);
// How many swims (relays) of one team can score in one event: 3 (2) for the
// dual-meet formats, none (no cap) for every other format. The custom
// format's caps live in the meet's settings.
std::optional<qint64> scoringFormatMaxIndividualScorers(ScoringFormat format);
std::optional<qint64> scoringFormatMaxRelayScorers(ScoringFormat format);
// The fixed points by place (element k is place k + 1, trailing zeros
// included); none for `custom`, whose tables live in the meet's settings.
std::optional<std::vector<double>> scoringFormatIndividualPoints(ScoringFormat format);
std::optional<std::vector<double>> scoringFormatRelayPoints(ScoringFormat format);

// A meet's team-scoring settings. Every key is required on reading and all
// nine are written.
struct MeetScoringSettings {
    ScoringFormat format = ScoringFormat::nfhsDual;
    std::vector<double> customIndividual = *scoringFormatIndividualPoints(ScoringFormat::usaSwimming16);
    std::vector<double> customRelay = *scoringFormatRelayPoints(ScoringFormat::usaSwimming16);
    qint64 customMaxIndividualScorers = 0; // 0 = no cap
    qint64 customMaxRelayScorers = 0;      // 0 = no cap
    bool scoreDiving = true;
    bool scoreExhibition = false;
    bool combineGenders = false;
    std::vector<QUuid> teamIDs; // empty = every team with a result scores

    bool operator==(const MeetScoringSettings&) const = default;

    // The points table that applies to the meet: the custom tables for the
    // custom format, else the format's own. Diving uses the individual table.
    std::vector<double> pointsTable(bool relay) const;
    // The per-team scorer cap that applies; 0 means no cap.
    qint64 scorerCap(bool relay) const;

    static MeetScoringSettings fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// The scoring a meet starts with when it is first scored in `format`,
// however it came to be scored (made here, turned on in the editor, read from
// a backup, a synced phone meet or an events file): the 16-place USA Swimming
// tables as its custom tables, no scorer caps, diving scored, exhibition
// swims not, genders apart, every team with a result scoring.
MeetScoringSettings defaultMeetScoring(ScoringFormat format);

// A short text of a points table: the first `limit` points joined by "-",
// whole points without decimals and others with one ("20-17-16", "10-7.5-5"),
// followed by "…" when the table is longer than the limit. A negative limit
// counts as 0; a point that is not finite or too large for an integer is
// written as 0.
QString scoringPointsText(const std::vector<double>& table, qint64 limit);

} // namespace qvl
