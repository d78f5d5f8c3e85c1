/*
 * Ranks a group of divers by their totals, gives each a share of the meet points and writes both
 * back to the database. `place` does the computing and changes nothing it is given. The
 * `placeDivers` taking a database copies the wanted results out, passes them to `place` and stores
 * the answers by remembered position. The one taking a store looks up the meet and runs that work
 * inside a single `mutate` call. Both check for shared ids before anything is written, because the
 * answers find their way back by id.
 */
#include "analysis/diving/diving_placement.h"

#include "analysis/meet_scoring_engine.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace qvl {

namespace {

// Totals are finite in every stored record; a value that is not sorts last so
// the order stays well defined.
bool higherTotal(const SwimResult* a, const SwimResult* b)
{
    // A NaN compares false with every number, so it would seem equal to both 5 and 9 while those
    // differ, and the sort needs a consistent order. Two totals that are not finite answer false
    // both ways and keep their input order.
    const bool finiteA = std::isfinite(a->divePointsTotal);
    const bool finiteB = std::isfinite(b->divePointsTotal);
    if (finiteA != finiteB)
        return finiteA;
    return finiteA && a->divePointsTotal > b->divePointsTotal;
}

// A total of exactly 0 counts as no score, so such a diver stays at place 0 like a scratched or
// exhibition one.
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
    // An empty optional never equals a value, so a database without teams falls through to the
    // second table.
    if (firstTeamType == TeamType::college)
        return {9, 4, 3, 2, 1, 0};
    return {6, 4, 3, 2, 1, 0};
}

std::vector<DiverPlacement> DivingPlacement::place(const QList<SwimResult>& divers, bool isFinal, const Meet& meet,
                                                   const std::optional<TeamType>& firstTeamType)
{
    // One row per diver in input order, already at place 0 and 0 points. Divers skipped below
    // simply keep that row.
    std::vector<DiverPlacement> out;
    out.reserve(size_t(divers.size()));
    for (const SwimResult& result : divers)
        out.push_back({result.id, 0, 0});

    // Pointers are sorted instead of copies so that each diver's input position can be had by
    // subtracting the start of `divers`.
    std::vector<const SwimResult*> order;
    order.reserve(size_t(divers.size()));
    for (const SwimResult& result : divers)
        order.push_back(&result);
    std::stable_sort(order.begin(), order.end(), higherTotal);

    // Standard competition ranks: a run of totals each within 0.001 of the
    // run's first total shares that diver's place.
    qint64 placed = 0;
    // Placeable totals are above 0, so the first one is always more than 0.001 from -1 and opens a
    // run. The starting `previousPlace` of 0 is therefore never handed out.
    double previousTotal = -1.0;
    qint64 previousPlace = 0;
    std::map<qint64, qint64> sharing; // place -> how many divers hold it
    for (const SwimResult* result : order) {
        const size_t at = size_t(result - divers.constData());
        if (!isPlaceable(*result))
            continue;
        qint64 place = 0;
        // `previousTotal` stays at the first total of the run, so small gaps cannot chain. With
        // 200.0, 199.9995 and 199.9985 the second shares place 1, but the third is 0.0015 from
        // 200.0 and gets place 3.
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
            // At least 1, since every place given was counted in `sharing`, so the division is
            // sound. Two divers tied for 2nd in the 6, 4, 3 table cover places 2 and 3 and get (4
            // + 3) / 2 = 3.5 each. Places beyond the table add 0.
            const qint64 count = sharing[placement.place];
            double sum = 0;
            for (qint64 k = placement.place; k < placement.place + count; ++k)
                sum += tableValue(k);
            placement.points = sum / double(count);
        }
        return out;
    }

    // The divers passed in still carry their earlier places, so the new ones go into a copy before
    // the scoring engine sees them. `out` has the same order as `divers`, which lets one index
    // serve both.
    QList<SwimResult> withPlaces = divers;
    for (qsizetype i = 0; i < withPlaces.size(); ++i)
        withPlaces[i].place = out[size_t(i)].place;
    const QHash<QUuid, double> points = MeetScoringEngine::points(withPlaces, false, meet, *meet.scoring);
    for (DiverPlacement& placement : out)
        placement.points = points.value(placement.id, 0.0);
    return out;
}

QList<QUuid> DivingPlacement::sharedResultIDs(const TeamDatabase& database, const QList<QUuid>& ids)
{
    // Counts the results carrying an id, not how often the id was asked for. An id listed twice in
    // `ids` but held by one result is not shared.
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    QHash<QUuid, qsizetype> carriers;
    for (const SwimResult& result : database.results) {
        if (wanted.contains(result.id))
            ++carriers[result.id];
    }
    QList<QUuid> shared;
    for (const QUuid& id : ids) {
        if (carriers.value(id) > 1 && !shared.contains(id))
            shared.append(id);
    }
    return shared;
}

bool DivingPlacement::placeDivers(TeamDatabase& database, const QList<QUuid>& ids, bool isFinal, const Meet& meet)
{
    // A place is written to the result found by its id; with two results
    // under one id, one would take both places and the other none.
    if (!sharedResultIDs(database, ids).isEmpty())
        return false;
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    QList<SwimResult> group;
    QHash<QUuid, qsizetype> positionOf;
    // Results are gathered in database order whatever the order of `ids`, so equal totals reach
    // the stable sort in that order. The positions stay valid until the write below because
    // nothing is added or removed in between.
    for (qsizetype i = 0; i < database.results.size(); ++i) {
        const SwimResult& result = database.results.at(i);
        if (!wanted.contains(result.id))
            continue;
        group.append(result);
        positionOf.insert(result.id, i);
    }
    for (const DiverPlacement& placement : place(group, isFinal, meet, firstTeamType(database))) {
        const auto at = positionOf.constFind(placement.id);
        if (at == positionOf.cend())
            continue;
        SwimResult& result = database.results[*at];
        result.place = placement.place;
        result.points = placement.points;
    }
    return true;
}

bool DivingPlacement::placeDivers(StoreFace& store, const QList<QUuid>& ids, bool isFinal, const QUuid& meetID)
{
    // Checked ahead of `mutate`, so that a refusal leaves no edit behind and the message can name
    // the divers.
    const QList<QUuid> shared = sharedResultIDs(store.db(), ids);
    if (!shared.isEmpty()) {
        QStringList names;
        for (const SwimResult& result : store.db().results) {
            if (!shared.contains(result.id))
                continue;
            const QString name = result.athleteID ? store.index().athleteName(result.athleteID)
                                                  : localized(QStringLiteral("a diver without a name"));
            if (!names.contains(name))
                names.append(name);
        }
        store.showError(QStringLiteral("Divers not placed"),
                        localized(QStringLiteral("Some results share their ID with another result, so their places "
                                                 "cannot be written: "))
                            + names.join(QStringLiteral(", "))
                            + localized(QStringLiteral(". Delete the extra copies, then place the divers again.")));
        return false;
    }
    // Set only inside the edit, so it stays false when the store refuses to run it.
    bool placed = false;
    const bool made = store.mutate(actionName(), [&placed, ids, isFinal, meetID](TeamDatabase& database) {
        // When no meet has the id, the default one is used and the divers are still placed.
        Meet meet;
        for (const Meet& candidate : database.meets) {
            if (candidate.id == meetID) {
                meet = candidate;
                break;
            }
        }
        placed = placeDivers(database, ids, isFinal, meet);
    });
    return made && placed;
}

} // namespace qvl
