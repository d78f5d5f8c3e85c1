#pragma once

// Points from places: a meet's results gathered into one group per event and
// round, the scorers of each group picked under the meet's scoring settings
// and paid from the format's point table, ties sharing the points of the
// slots they cover. Also places made from times (or dive scores), and the
// team totals and event-by-event running score read back from the points.

#include "model/meet.h"
#include "model/swim_result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct TeamDatabase;

// One team's total in a meet.
struct TeamScore {
    std::optional<QUuid> teamID;
    // "?" when the team is not in the database.
    QString code;
    // The name, the code when the name is empty, "Unknown team" when the team
    // is not in the database.
    QString name;
    double points = 0;
    double womenPoints = 0;
    double menPoints = 0;
    qint64 firsts = 0;

    bool operator==(const TeamScore&) const = default;

    // The team's ID; a score without a team shares one placeholder made on
    // first use and kept for the rest of the run.
    QUuid id() const;
};

// One line of the running score: one event and round.
struct EventScoreLine {
    // The group key of the event and round.
    QString id;
    MeetEvent event;
    Round round = Round::final;
    // "—" when nobody won.
    QString winner;
    // The winner's time or dive score; "" when nobody won.
    QString winnerMark;
    // Points each scoring team took in this event and round.
    std::map<QUuid, double> points;
    // Each scoring team's total up to and including this line.
    std::map<QUuid, double> running;

    bool operator==(const EventScoreLine&) const = default;
};

class MeetScoringEngine {
public:
    MeetScoringEngine() = delete;

    // One event and round of a meet's results.
    struct Group {
        QString key;
        // The event and round of the result that opened the group.
        MeetEvent event;
        Round round = Round::final;
        // In input order.
        QList<SwimResult> results;

        bool operator==(const Group&) const = default;
    };

    // The text naming the result's event: the meet event's ID (by the
    // result's event ID, else by its number among the result and then the
    // entry events), or, when none matches, one built from the result alone
    // ("n3|F|A|100|I|0-109").
    static QString groupEventKey(const SwimResult& result, const Meet& meet);
    // The meet event the result belongs to, found as for the key; failing
    // that, a result event made up from the result (not added to the meet).
    static MeetEvent event(const SwimResult& result, const Meet& meet);
    // One group per event and round, in the order of first appearance within
    // equal keys; sorted by event number, letter and round code (so a final
    // comes before its swim-off and prelim).
    static std::vector<Group> groups(const QList<SwimResult>& results, const Meet& meet);

    // The scoring slot of every result of one group that scores; a cap of 0
    // or less means no cap per team.
    static QHash<QUuid, qint64> scoringSlots(const QList<SwimResult>& results, qint64 maxPerTeam, const Meet& meet,
                                             const MeetScoringSettings& settings);
    // Points for every result passed in, 0 for those that score nothing.
    static QHash<QUuid, double> points(const QList<SwimResult>& results, bool isRelay, const Meet& meet,
                                       const MeetScoringSettings& settings);
    // Writes the points of every result of the meet (0 for all of them when
    // the meet has no scoring settings, and for rounds other than finals).
    // Returns how many results were written: all of the meet's, changed or
    // not; 0 for an unknown meet.
    static qint64 rescoreMeet(const QUuid& meetID, TeamDatabase& database);

    // Places from times (dive scores for diving) for the whole meet or one of
    // its events; marks within 0.005 of the one before share its place.
    // Returns how many places changed.
    static qint64 assignPlaces(const QUuid& meetID, const std::optional<QUuid>& eventID, TeamDatabase& database);
    // Whether the result belongs to the event with that ID: by its event ID,
    // or, when it has none, by the event's number.
    static bool result(const SwimResult& result, const QUuid& belongsTo, const MeetEvent* event);

    // The teams the meet is scored for, in display order.
    static std::vector<QUuid> scoringTeamIDs(const QUuid& meetID, const DatabaseIndex& index);
    // The meet's results that count towards team scores.
    static QList<SwimResult> scoredResults(const QUuid& meetID, const DatabaseIndex& index);
    // Best first.
    static std::vector<TeamScore> teamScores(const QUuid& meetID, const TeamDatabase& database,
                                             const DatabaseIndex& index);
    // In event order.
    static std::vector<EventScoreLine> eventScoreLines(const QUuid& meetID, const TeamDatabase& database,
                                                       const DatabaseIndex& index);
    // Any result of the meet has points other than 0.
    static bool hasPoints(const QUuid& meetID, const DatabaseIndex& index);
};

} // namespace qvl
