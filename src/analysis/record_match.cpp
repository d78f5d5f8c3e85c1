#include "analysis/record_match.h"

#include "model/team_database.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace qvl {

namespace {

constexpr double tieTolerance = 0.005;

double markOf(const SwimResult& result)
{
    return result.isDiving() ? result.divePointsTotal : result.time;
}

bool counts(const SwimResult& r, Course course, const std::optional<QUuid>& meetID,
            const std::optional<QDateTime>& since, const DatabaseIndex& index)
{
    if (r.status != ResultStatus::ok || r.legType == LegType::nonLeadOff)
        return false;
    if (r.isDiving()) {
        if (!(r.divePointsTotal > 0))
            return false;
    } else if (!(r.time > 0) || r.course != course) {
        return false;
    }
    if (meetID && r.meetID != *meetID)
        return false;
    if (since) {
        const Meet* meet = index.meet(r.meetID);
        if (!meet || meet->startDate < *since)
            return false;
    }
    return true;
}

qint64 ageOf(const SwimResult& r, const DatabaseIndex& index)
{
    if (r.ageAtMeet >= 1)
        return r.ageAtMeet;
    const Athlete* athlete = index.athlete(r.athleteID);
    if (!athlete)
        return 0;
    // A meet missing from the index is taken as a new meet, which starts now.
    const Meet* meet = index.meet(r.meetID);
    if (!meet)
        return athlete->ageOn(Meet().startDate);
    return athlete->ageOn(meet->ageUpDate.value_or(meet->startDate));
}

std::optional<qint64> boardOf(const SwimResult& r, const DatabaseIndex& index)
{
    if (r.diveBoard)
        return r.diveBoard;
    const Meet* meet = index.meet(r.meetID);
    if (!meet)
        return std::nullopt;
    if (r.eventID) {
        for (const MeetEvent& e : meet->events)
            if (e.id == *r.eventID)
                return e.diveBoard;
    }
    if (r.eventNumber > 0) {
        for (const MeetEvent& e : meet->events)
            if (e.isDiving() && e.number == r.eventNumber && e.gender == r.gender)
                return e.diveBoard;
    }
    return std::nullopt;
}

bool rowFits(const RecordRow& row, const SwimResult& r, qint64 age, const std::optional<qint64>& board)
{
    if (r.isDiving()) {
        if (const auto rowBoard = row.diveBoard()) {
            if (!board || *board != *rowBoard)
                return false;
        }
    } else if (row.distance != r.distance) {
        return false;
    }
    if (r.isRelay) {
        // A relay counts for every row whose ages hold its own, as a swim
        // counts for every row its swimmer's age fits: an 8 & under relay
        // also holds the open record. A high age of 99 and over is open, and
        // so is none at all (0), as school files write open relays.
        const qint64 relayHigh = r.highAge <= 0 || r.highAge >= 99 ? 109 : r.highAge;
        const qint64 rowHigh = row.highAge >= 99 ? 109 : row.highAge;
        return std::max<qint64>(row.lowAge, 0) <= std::max<qint64>(r.lowAge, 0) && relayHigh <= rowHigh;
    }
    if (row.lowAge > 0 && age < row.lowAge)
        return false;
    if (row.highAge < 99 && age > row.highAge)
        return false;
    return true;
}

qint64 sortKey(const RecordRow& row)
{
    return 10000 * qint64(row.stroke) + row.distance + (row.isRelay ? 110000 : 10000);
}

QString holderName(const SwimResult& r, const DatabaseIndex& index)
{
    if (r.isRelay)
        return index.teamCode(r.teamID) + QStringLiteral(" '") + r.relayLetter + QLatin1Char('\'');
    return index.athleteName(r.athleteID);
}

} // namespace

namespace {

// Calls `visit(row, result, isTie)` for every match in database order; false
// when `progress` stopped the search.
template <typename Visit>
bool forEachMatch(const RecordSet& recordSet, const std::optional<QUuid>& meetID, const TeamDatabase& database,
                  const DatabaseIndex& index, const std::optional<QDateTime>& since,
                  const RecordMatchProgress& progress, Visit&& visit)
{
    // Rows by gender, stroke and relay flag, each list in set order, so a
    // result is tried only against rows it could fit.
    std::map<std::tuple<int, int, bool>, std::vector<const RecordRow*>> rowsByKind;
    for (const RecordRow& row : recordSet.rows)
        rowsByKind[{int(row.gender), int(row.stroke), row.isRelay}].push_back(&row);

    // Often enough for a smooth bar and a prompt stop, rarely enough to cost
    // nothing.
    constexpr qint64 progressEvery = 4096;
    const qint64 total = database.results.size();
    qint64 done = 0;
    for (const SwimResult& r : database.results) {
        if (progress && done % progressEvery == 0 && !progress(done, total))
            return false;
        ++done;
        if (!counts(r, recordSet.course, meetID, since, index))
            continue;
        Gender gender = r.gender;
        if (!r.isRelay) {
            if (const Athlete* athlete = index.athlete(r.athleteID))
                gender = athlete->gender;
        }
        const auto kind = rowsByKind.find({int(gender), int(r.stroke), r.isRelay});
        if (kind == rowsByKind.end())
            continue;
        const qint64 age = r.isRelay ? 0 : ageOf(r, index);
        const std::optional<qint64> board = r.isDiving() ? boardOf(r, index) : std::nullopt;
        const double value = markOf(r);
        for (const RecordRow* row : kind->second) {
            if (!rowFits(*row, r, age, board))
                continue;
            const bool equalsOrBetters = r.isDiving() ? value >= row->time : value <= row->time;
            if (row->time != 0 && !equalsOrBetters)
                continue;
            visit(*row, r, row->time > 0 && std::abs(value - row->time) < tieTolerance);
        }
    }
    if (progress)
        return progress(total, total);
    return true;
}

// The row and the swim are copied in as they are made: a match made empty
// and then assigned would first make a new random ID for each of them, and
// at hundreds of thousands of matches those IDs cost more than the copies.
RecordMatch fullMatch(const QUuid& id, const RecordRow& row, const SwimResult& r, bool isTie, const QString& holder,
                      const DatabaseIndex& index)
{
    return RecordMatch{.id = id,
                       .record = row,
                       .result = r,
                       .athleteName = holder,
                       .teamCode = index.teamCode(r.teamID),
                       .isTie = isTie};
}

RecordMatch fullMatch(const RecordRow& row, const SwimResult& r, bool isTie, const DatabaseIndex& index)
{
    return fullMatch(QUuid::createUuid(), row, r, isTie, holderName(r, index), index);
}

} // namespace

namespace record_match {
namespace {

// A match by reference into the set and the database, in the order the
// matches are given: what is sorted, instead of the matches themselves, each
// of which holds copies of a row and a result.
struct MatchRef {
    qint64 order = 0;
    const RecordRow* row = nullptr;
    const SwimResult* result = nullptr;
    bool isTie = false;
};

// Every match, sorted stably by its row's kind (see `sortKey`); none when
// `progress` stopped the search.
std::optional<std::vector<MatchRef>> sortedMatches(const RecordSet& recordSet, const std::optional<QUuid>& meetID,
                                                   const TeamDatabase& database, const DatabaseIndex& index,
                                                   const std::optional<QDateTime>& since,
                                                   const RecordMatchProgress& progress)
{
    std::vector<MatchRef> found;
    const bool finished = forEachMatch(recordSet, meetID, database, index, since, progress,
                                       [&](const RecordRow& row, const SwimResult& r, bool isTie) {
                                           found.push_back({sortKey(row), &row, &r, isTie});
                                       });
    if (!finished)
        return std::nullopt;
    std::stable_sort(found.begin(), found.end(),
                     [](const MatchRef& a, const MatchRef& b) { return a.order < b.order; });
    return found;
}

} // namespace
} // namespace record_match

std::vector<RecordMatch> recordMatches(const RecordSet& recordSet, const std::optional<QUuid>& meetID,
                                       const TeamDatabase& database, const DatabaseIndex& index,
                                       const std::optional<QDateTime>& since)
{
    const std::vector<record_match::MatchRef> found =
        *record_match::sortedMatches(recordSet, meetID, database, index, since, {});
    // One random ID for the search, and each match's ID that one with its
    // position mixed into its last seven bytes (the variant byte before them
    // is kept): distinct within the list, without asking the system for
    // randomness once per match.
    const QUuid first = QUuid::createUuid();
    // An athlete's name is made once, not once for each of the athlete's
    // matches.
    QHash<QUuid, QString> names;
    std::vector<RecordMatch> matches;
    matches.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        QUuid id = first;
        for (int b = 0; b < 7; ++b)
            id.data4[7 - b] ^= uchar(quint64(i) >> (8 * b));
        const record_match::MatchRef& m = found[i];
        const SwimResult& r = *m.result;
        if (r.isRelay || !r.athleteID) {
            matches.push_back(fullMatch(id, *m.row, r, m.isTie, holderName(r, index), index));
            continue;
        }
        auto name = names.constFind(*r.athleteID);
        if (name == names.cend())
            name = names.insert(*r.athleteID, holderName(r, index));
        matches.push_back(fullMatch(id, *m.row, r, m.isTie, *name, index));
    }
    return matches;
}

std::optional<std::vector<RecordMatchKey>> recordMatchKeys(const RecordSet& recordSet,
                                                           const std::optional<QUuid>& meetID,
                                                           const TeamDatabase& database, const DatabaseIndex& index,
                                                           const std::optional<QDateTime>& since,
                                                           const RecordMatchProgress& progress)
{
    const std::optional<std::vector<record_match::MatchRef>> found =
        record_match::sortedMatches(recordSet, meetID, database, index, since, progress);
    if (!found)
        return std::nullopt;
    std::vector<RecordMatchKey> keys;
    keys.reserve(found->size());
    for (const record_match::MatchRef& m : *found)
        keys.push_back({m.row->id, m.result->id, markOf(*m.result), m.result->isDiving(), m.isTie});
    return keys;
}

QHash<QUuid, const SwimResult*> resultsByID(const TeamDatabase& database, const QSet<QUuid>& ids)
{
    QHash<QUuid, const SwimResult*> byID;
    if (ids.isEmpty())
        return byID;
    for (const SwimResult& r : database.results) {
        // The first of equal IDs, as a lookup by ID elsewhere finds it.
        if (ids.contains(r.id) && !byID.contains(r.id))
            byID.insert(r.id, &r);
    }
    return byID;
}

std::optional<RecordMatch> recordMatchOf(const RecordMatchKey& key, const RecordSet& recordSet,
                                         const QHash<QUuid, const SwimResult*>& results,
                                         const DatabaseIndex& index)
{
    const SwimResult* result = results.value(key.resultID);
    if (!result)
        return std::nullopt;
    const auto row = std::find_if(recordSet.rows.begin(), recordSet.rows.end(),
                                  [&](const RecordRow& r) { return r.id == key.recordID; });
    if (row == recordSet.rows.end())
        return std::nullopt;
    return fullMatch(*row, *result, key.isTie, index);
}

std::vector<RecordMatchKey> bestRecordMatchKeys(const std::vector<RecordMatchKey>& keys)
{
    QHash<QUuid, qsizetype> bestOf;
    std::vector<RecordMatchKey> best;
    for (const RecordMatchKey& key : keys) {
        const auto it = bestOf.constFind(key.recordID);
        if (it == bestOf.constEnd()) {
            bestOf.insert(key.recordID, qsizetype(best.size()));
            best.push_back(key);
            continue;
        }
        RecordMatchKey& held = best[size_t(*it)];
        if (key.isDive ? key.mark > held.mark : key.mark < held.mark)
            held = key;
    }
    return best;
}

int applyRecordMatches(RecordSet& recordSet, const std::vector<RecordMatchKey>& keys, const TeamDatabase& database,
                       const DatabaseIndex& index)
{
    // The best of each row first, so that only those swims are looked up;
    // a row whose best swim is gone is decided again among its swims that
    // are left.
    std::vector<RecordMatchKey> best = bestRecordMatchKeys(keys);
    QSet<QUuid> ids;
    for (const RecordMatchKey& key : best)
        ids.insert(key.resultID);
    QHash<QUuid, const SwimResult*> results = resultsByID(database, ids);
    QSet<QUuid> undecided;
    for (const RecordMatchKey& key : best)
        if (!results.contains(key.resultID))
            undecided.insert(key.recordID);
    if (!undecided.isEmpty()) {
        QSet<QUuid> more;
        for (const RecordMatchKey& key : keys)
            if (undecided.contains(key.recordID))
                more.insert(key.resultID);
        const QHash<QUuid, const SwimResult*> found = resultsByID(database, more);
        std::vector<RecordMatchKey> left;
        for (const RecordMatchKey& key : keys)
            if (!undecided.contains(key.recordID) || found.contains(key.resultID))
                left.push_back(key);
        best = bestRecordMatchKeys(left);
        results.insert(found);
    }
    std::vector<RecordMatch> matches;
    matches.reserve(best.size());
    for (const RecordMatchKey& key : best) {
        if (std::optional<RecordMatch> m = recordMatchOf(key, recordSet, results, index))
            matches.push_back(std::move(*m));
    }
    return applyRecordMatches(recordSet, matches, index);
}

int applyRecordMatches(RecordSet& recordSet, const std::vector<RecordMatch>& matches, const DatabaseIndex& index)
{
    // Groups in order of first appearance, matches in given order.
    QHash<QUuid, qsizetype> groupOf;
    std::vector<std::vector<const RecordMatch*>> groups;
    for (const RecordMatch& m : matches) {
        const auto it = groupOf.constFind(m.record.id);
        if (it == groupOf.constEnd()) {
            groupOf.insert(m.record.id, qsizetype(groups.size()));
            groups.push_back({&m});
        } else {
            groups[size_t(*it)].push_back(&m);
        }
    }

    int rewritten = 0;
    for (const auto& group : groups) {
        const auto rowIt = std::find_if(recordSet.rows.begin(), recordSet.rows.end(),
                                        [&](const RecordRow& row) { return row.id == group.front()->record.id; });
        if (rowIt == recordSet.rows.end())
            continue;
        RecordRow& row = *rowIt;
        const bool diving = row.stroke == Stroke::diving;
        const auto better = [diving](double a, double b) { return diving ? a > b : a < b; };

        const RecordMatch* best = group.front();
        for (const RecordMatch* m : group)
            if (better(markOf(m->result), markOf(best->result)))
                best = m;
        const double bestValue = markOf(best->result);

        if (best->isTie && row.time > 0 && !better(bestValue, row.time)) {
            row.isTie = true;
            continue;
        }

        const SwimResult& r = best->result;
        const Meet* meet = index.meet(r.meetID);
        row.time = bestValue;
        row.holder = best->athleteName;
        row.team = best->teamCode;
        row.date = meet ? std::optional<QDateTime>(meet->startDate) : std::nullopt;
        row.meetName = meet ? meet->name : QString();
        row.legType = r.legType;
        if (r.isRelay) {
            QStringList names;
            for (const std::optional<QUuid>& leg : r.relayLegs)
                names.append(index.athleteName(leg));
            row.relayNames = names.join(QStringLiteral(", "));
        }
        row.isTie = false;
        ++rewritten;
    }
    return rewritten;
}

} // namespace qvl
