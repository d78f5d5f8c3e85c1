#include "analysis/diving/diving_placement.h"

#include "analysis/meet_scoring_engine.h"
#include "model/team_database.h"
#include "store/database_store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace qvl {

namespace {

// Totals are finite in every stored record; a value that is not sorts last so
// the order stays well defined.
bool higherTotal(const SwimResult* a, const SwimResult* b)
{
    const bool finiteA = std::isfinite(a->divePointsTotal);
    const bool finiteB = std::isfinite(b->divePointsTotal);
    if (finiteA != finiteB)
        return finiteA;
    return finiteA && a->divePointsTotal > b->divePointsTotal;
}

bool isPlaceable(const SwimResult& result)
{
    return result.status == ResultStatus::ok && std::isfinite(result.divePointsTotal) && result.divePointsTotal > 0
        && !result.isExhibition;
}

std::optional<TeamType> firstTeamType(const TeamDatabase& database)
{
    if (database.teams.isEmpty())
        return std::nullopt;
    return database.teams.first().teamType;
}

} // namespace

QString DivingPlacement::actionName()
{
    return QStringLiteral("Place Divers");
}

std::vector<double> DivingPlacement::pointsTableWithoutSettings(const std::optional<TeamType>& firstTeamType)
{
    if (firstTeamType == TeamType::college)
        return {9, 4, 3, 2, 1, 0};
    return {6, 4, 3, 2, 1, 0};
}

std::vector<DiverPlacement> DivingPlacement::place(const QList<SwimResult>& divers, bool isFinal, const Meet& meet,
                                                   const std::optional<TeamType>& firstTeamType)
{
    std::vector<DiverPlacement> out;
    out.reserve(size_t(divers.size()));
    for (const SwimResult& result : divers)
        out.push_back({result.id, 0, 0});

    std::vector<const SwimResult*> order;
    order.reserve(size_t(divers.size()));
    for (const SwimResult& result : divers)
        order.push_back(&result);
    std::stable_sort(order.begin(), order.end(), higherTotal);

    // Standard competition ranks: a run of totals each within 0.001 of the
    // run's first total shares that diver's place.
    qint64 placed = 0;
    double previousTotal = -1.0;
    qint64 previousPlace = 0;
    std::map<qint64, qint64> sharing; // place -> how many divers hold it
    for (const SwimResult* result : order) {
        const size_t at = size_t(result - divers.constData());
        if (!isPlaceable(*result))
            continue;
        qint64 place = 0;
        if (std::abs(result->divePointsTotal - previousTotal) <= 0.001) {
            place = previousPlace;
        } else {
            place = placed + 1;
            previousTotal = result->divePointsTotal;
        }
        out[at].place = place;
        ++placed;
        previousPlace = place;
        ++sharing[place];
    }

    if (!isFinal)
        return out;

    if (!meet.scoring) {
        const std::vector<double> table = pointsTableWithoutSettings(firstTeamType);
        const auto tableValue = [&table](qint64 k) {
            return k >= 1 && k <= qint64(table.size()) ? table[size_t(k - 1)] : 0.0;
        };
        for (DiverPlacement& placement : out) {
            if (placement.place < 1)
                continue;
            const qint64 count = sharing[placement.place];
            double sum = 0;
            for (qint64 k = placement.place; k < placement.place + count; ++k)
                sum += tableValue(k);
            placement.points = sum / double(count);
        }
        return out;
    }

    QList<SwimResult> withPlaces = divers;
    for (qsizetype i = 0; i < withPlaces.size(); ++i)
        withPlaces[i].place = out[size_t(i)].place;
    const QHash<QUuid, double> points = MeetScoringEngine::points(withPlaces, false, meet, *meet.scoring);
    for (DiverPlacement& placement : out)
        placement.points = points.value(placement.id, 0.0);
    return out;
}

void DivingPlacement::placeDivers(TeamDatabase& database, const QList<QUuid>& ids, bool isFinal, const Meet& meet)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    QList<SwimResult> group;
    QHash<QUuid, qsizetype> firstPosition;
    for (qsizetype i = 0; i < database.results.size(); ++i) {
        const SwimResult& result = database.results.at(i);
        if (!wanted.contains(result.id))
            continue;
        group.append(result);
        if (!firstPosition.contains(result.id))
            firstPosition.insert(result.id, i);
    }
    for (const DiverPlacement& placement : place(group, isFinal, meet, firstTeamType(database))) {
        SwimResult& result = database.results[firstPosition.value(placement.id)];
        result.place = placement.place;
        result.points = placement.points;
    }
}

void DivingPlacement::placeDivers(DatabaseStore& store, const QList<QUuid>& ids, bool isFinal, const QUuid& meetID)
{
    store.mutate(actionName(), [ids, isFinal, meetID](TeamDatabase& database) {
        Meet meet;
        for (const Meet& candidate : database.meets) {
            if (candidate.id == meetID) {
                meet = candidate;
                break;
            }
        }
        placeDivers(database, ids, isFinal, meet);
    });
}

} // namespace qvl
