#pragma once

// Placing the divers of one event and round by their sheet totals and giving
// them their meet points: ties (totals within 0.001 of the first of a run)
// share a place, divers without a score, not "ok" or exhibition get place 0
// and push nobody down, and only a final pays points, from the meet's
// scoring settings when it has them, else from a dual-meet table chosen by
// the database's first team.

#include "model/enums.h"
#include "model/meet.h"
#include "model/swim_result.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
struct TeamDatabase;

struct DiverPlacement {
    QUuid id;
    qint64 place = 0; // 0: not placed
    double points = 0;

    bool operator==(const DiverPlacement&) const = default;
};

class DivingPlacement {
public:
    DivingPlacement() = delete;

    // The points for 1st, 2nd, ... of a meet without scoring settings:
    // 9, 4, 3, 2, 1, 0 when the first team is a college team, else 6, 4, 3,
    // 2, 1, 0 (no team included).
    static std::vector<double> pointsTableWithoutSettings(const std::optional<TeamType>& firstTeamType);

    // Places and points of the divers, one per result in the order given
    // (database order). Ties without settings share the average of the
    // places they cover, not rounded; with settings the meet scoring core
    // decides who scores and what.
    static std::vector<DiverPlacement> place(const QList<SwimResult>& divers, bool isFinal, const Meet& meet,
                                             const std::optional<TeamType>& firstTeamType);

    // The ids among `ids` that more than one result of the database carries,
    // each once, in the order of `ids`. Such results cannot be told apart
    // when their places are written back.
    static QList<QUuid> sharedResultIDs(const TeamDatabase& database, const QList<QUuid>& ids);

    // Writes `place` and `points` of the results with those ids in the
    // database being edited. When two results share one of the ids nothing
    // is written and the answer is false.
    [[nodiscard]] static bool placeDivers(TeamDatabase& database, const QList<QUuid>& ids, bool isFinal,
                                          const Meet& meet);

    // The same as one undoable edit, "Place Divers"; the meet is looked up in
    // the database (an empty meet when it is gone). Ids that no longer exist
    // change nothing, but the edit is still made. Results sharing an id are
    // refused before the edit with the error "Divers not placed" naming the
    // divers. False when refused so, or when the store refused the edit.
    [[nodiscard]] static bool placeDivers(StoreFace& store, const QList<QUuid>& ids, bool isFinal,
                                          const QUuid& meetID);

    static QString actionName();
};

} // namespace qvl
