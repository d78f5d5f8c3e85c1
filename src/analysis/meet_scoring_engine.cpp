/*
 * Groups a meet's results by event and round, derives places from marks and points from places,
 * and adds the points up per team. Each result is first matched to a meet event; slots and points
 * are then worked out for one group at a time. Only assignPlaces and rescoreMeet write to the
 * database, and both compute all new values before storing the ones that differ. Points rest on
 * the stored places, so after a change of times assignPlaces has to run before rescoreMeet. Team
 * scores and event lines add up stored points and do not recompute them.
 */
#include "analysis/meet_scoring_engine.h"

#include "model/database_index.h"
#include "model/json_coding.h"
#include "model/swim_event.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace qvl {

namespace meet_scoring_engine {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Used inside sort comparisons, where a NaN would break the consistent ordering that
// std::stable_sort requires.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Finds a result's meet event: by its event ID among all the meet's events,
// then by its number among the result events and then the entry events. The
// sorted lists are made once per finder, not once per result.
class EventFinder {
public:
    explicit EventFinder(const Meet& meet) : m_meet(meet) {}

    // The pointer leads either into the meet or into the finder's own lists, so it must not be
    // used after either of them is gone. Null means no event matched.
    const MeetEvent* find(const SwimResult& result)
    {
        // An ID that matches no event of the meet does not end the search; the number is tried
        // next.
        if (result.eventID) {
            for (const MeetEvent& e : m_meet.events) {
                if (e.id == *result.eventID)
                    return &e;
            }
        }
        if (result.eventNumber >= 1) {
            // Made on first need, so results that are all found by ID never cost the sorting.
            if (!m_sorted) {
                m_resultEvents = m_meet.resultEvents();
                m_entryEvents = m_meet.entryEvents();
                m_sorted = true;
            }
            for (const std::vector<MeetEvent>* list : {&m_resultEvents, &m_entryEvents}) {
                for (const MeetEvent& e : *list) {
                    if (e.number == result.eventNumber)
                        return &e;
                }
            }
        }
        return nullptr;
    }

private:
    const Meet& m_meet;
    bool m_sorted = false;
    std::vector<MeetEvent> m_resultEvents;
    std::vector<MeetEvent> m_entryEvents;
};

// Stands in for an event ID when the meet has no matching event. Event 12 over 100, individual,
// ages 11 to 12, gives a key that starts with "n12|" and ends with "|100|I|11-12"; results that
// differ in any of these parts fall into different groups.
QString keyFromResult(const SwimResult& r)
{
    return QStringLiteral("n%1|%2|%3|%4|%5|%6-%7")
        .arg(r.eventNumber)
        .arg(rawValue(r.gender), rawValue(r.stroke))
        .arg(r.distance)
        .arg(r.isRelay ? QStringLiteral("R") : QStringLiteral("I"))
        .arg(r.lowAge)
        .arg(r.highAge);
}

// A group as positions into the list it was made from, so that callers
// writing back into the database never confuse two results with one ID.
struct IndexedGroup {
    QString key;
    // Held by value, because the event found may live in the finder's lists, which end with
    // groupPositions.
    MeetEvent event;
    Round round = Round::final;
    std::vector<qsizetype> members;
};

// The helpers over a result list take the database's own list as well as a
// plain one: a shared list passed where a QList is wanted would be copied
// whole, record by record, on every call.
template <typename ResultList>
std::vector<IndexedGroup> groupPositions(const ResultList& results, const Meet& meet,
                                         const std::vector<qsizetype>& positions)
{
    EventFinder finder(meet);
    std::vector<IndexedGroup> groups;
    // Maps to an index and not to a pointer, since growing the vector may move the groups.
    QHash<QString, size_t> byKey;
    for (const qsizetype pos : positions) {
        const SwimResult& r = results.at(pos);
        const MeetEvent* found = finder.find(r);
        // The key comes from the event found, so a result linked by ID and one linked only by
        // number still meet in one group.
        const QString eventKey = found ? uuidText(found->id) : keyFromResult(r);
        const QString key = eventKey + QLatin1Char('|') + rawValue(r.round);
        const auto it = byKey.constFind(key);
        if (it != byKey.cend()) {
            groups[*it].members.push_back(pos);
            continue;
        }
        // Must run before the push_back: the current size is the index the new group is about to
        // get.
        byKey.insert(key, groups.size());
        groups.push_back({key, found ? *found : eventOfSwim(r), r.round, {pos}});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const IndexedGroup& a, const IndexedGroup& b) {
        if (a.event.number != b.event.number)
            return a.event.number < b.event.number;
        const int letters = QString::compare(a.event.letter, b.event.letter);
        if (letters != 0)
            return letters < 0;
        // Rounds of one event are ordered by their raw text, not by when they are swum.
        return QString::compare(rawValue(a.round), rawValue(b.round)) < 0;
    });
    return groups;
}

template <typename ResultList>
std::vector<qsizetype> allPositions(const ResultList& results)
{
    std::vector<qsizetype> positions(size_t(results.size()));
    for (qsizetype i = 0; i < results.size(); ++i)
        positions[size_t(i)] = i;
    return positions;
}

// Place, then swims before dives at one place, then the faster swim or the
// higher dive score. Marks that are not numbers sort last.
bool scoringOrder(const SwimResult& a, const SwimResult& b)
{
    if (a.place != b.place)
        return a.place < b.place;
    const bool aDive = a.isDiving();
    const bool bDive = b.isDiving();
    if (aDive != bDive)
        return !aDive;
    if (aDive)
        return finiteOr(a.divePointsTotal, -infinity) > finiteOr(b.divePointsTotal, -infinity);
    return finiteOr(a.time, infinity) < finiteOr(b.time, infinity);
}

// Judges a result on its own. The limit per team is not checked here, because it depends on who
// came before; slotsOf adds it.
bool mayScore(const SwimResult& r, const Meet& meet, const MeetScoringSettings& settings)
{
    if (r.round != Round::final || r.status != ResultStatus::ok)
        return false;
    if (r.isExhibition && !settings.scoreExhibition)
        return false;
    if (r.isDiving() && !settings.scoreDiving)
        return false;
    // A bonus swim is held back only when the meet has a bonus rule that is switched on and denies
    // points; otherwise it scores like any other.
    if (r.isBonus.value_or(false) && meet.bonusRule && meet.bonusRule->isOn && !meet.bonusRule->bonusCanScore)
        return false;
    // An empty list lets every team score, and results without a team too; a filled list shuts out
    // both other teams and results without one.
    if (!settings.teamIDs.empty()) {
        if (!r.teamID)
            return false;
        if (std::find(settings.teamIDs.cbegin(), settings.teamIDs.cend(), *r.teamID) == settings.teamIDs.cend())
            return false;
    }
    return true;
}

// The slot of each result (0 for those that do not score), by position in
// `group`.
std::vector<qint64> slotsOf(const std::vector<const SwimResult*>& group, qint64 cap, const Meet& meet,
                            const MeetScoringSettings& settings)
{
    std::vector<qint64> slots(group.size(), 0);
    std::vector<size_t> order;
    for (size_t i = 0; i < group.size(); ++i) {
        // Place 0 means not placed, so such a result neither scores nor moves anyone up.
        if (group[i]->place >= 1)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return scoringOrder(*group[a], *group[b]); });

    // Counts the placed results so far that do not score; those behind them move up by that many
    // slots.
    qint64 passedOver = 0;
    QHash<QUuid, qint64> perTeam;
    size_t runStart = 0;
    while (runStart < order.size()) {
        const qint64 place = group[order[runStart]]->place;
        size_t runEnd = runStart;
        while (runEnd < order.size() && group[order[runEnd]]->place == place)
            ++runEnd;
        // With places 1, 2, 3 and the second not scoring, place 3 takes slot 2. The lower bound of
        // 1 matters when stored places repeat: three results at place 1, two of them not scoring,
        // would otherwise put place 2 at slot 0.
        const qint64 slot = std::max<qint64>(1, place - passedOver);
        qint64 notScoring = 0;
        for (size_t k = runStart; k < runEnd; ++k) {
            const SwimResult& r = *group[order[k]];
            bool scores = mayScore(r, meet, settings);
            // The sort above decides who uses up a team's allowance: at one shared place the
            // faster swim comes first. A cap of 0 or less means no limit, and results without a
            // team are never capped.
            if (scores && cap > 0 && r.teamID && perTeam.value(*r.teamID) >= cap)
                scores = false;
            if (!scores) {
                ++notScoring;
                continue;
            }
            slots[order[k]] = slot;
            if (r.teamID)
                ++perTeam[*r.teamID];
        }
        // Added only after the whole run, so that results at the same place all get the same slot.
        passedOver += notScoring;
        runStart = runEnd;
    }
    return slots;
}

std::vector<double> pointsOf(const std::vector<const SwimResult*>& group, bool isRelay, const Meet& meet,
                             const MeetScoringSettings& settings)
{
    const std::vector<qint64> slots = slotsOf(group, settings.scorerCap(isRelay), meet, settings);
    const std::vector<double> table = settings.pointsTable(isRelay);
    // Scorers of one place share one slot and split the slots they cover.
    std::map<qint64, std::pair<qint64, qint64>> byPlace; // place -> (slot, scorers)
    for (size_t i = 0; i < group.size(); ++i) {
        if (slots[i] < 1)
            continue;
        auto& entry = byPlace[group[i]->place];
        entry.first = slots[i];
        ++entry.second;
    }
    std::map<qint64, double> valueOfPlace;
    // With a table of 9, 4, 3, 2, two scorers at slot 2 get (4 + 3) / 2 = 3.5 each. Slots past the
    // end add nothing but still count in the division: three at slot 3 get (3 + 2 + 0) / 3,
    // rounded to 1.67. The count is at least 1, because an entry is made only for a scorer.
    for (const auto& [place, slotAndCount] : byPlace) {
        const auto [slot, count] = slotAndCount;
        double sum = 0;
        for (qint64 k = 0; k < count; ++k) {
            const qint64 index = slot - 1 + k;
            if (index >= 0 && index < qint64(table.size()))
                sum += table[size_t(index)];
        }
        valueOfPlace[place] = roundedToHundredths(sum / double(count));
    }
    std::vector<double> points(group.size(), 0);
    for (size_t i = 0; i < group.size(); ++i) {
        if (slots[i] >= 1)
            points[i] = valueOfPlace[group[i]->place];
    }
    return points;
}

// The pointers lead into the caller's list and hold only while that list lives unchanged.
std::vector<const SwimResult*> pointersTo(const QList<SwimResult>& results)
{
    std::vector<const SwimResult*> out;
    out.reserve(size_t(results.size()));
    for (const SwimResult& r : results)
        out.push_back(&r);
    return out;
}

template <typename ResultList>
std::vector<const SwimResult*> membersOf(const ResultList& results, const IndexedGroup& group)
{
    std::vector<const SwimResult*> out;
    out.reserve(group.members.size());
    for (const qsizetype pos : group.members)
        out.push_back(&results.at(pos));
    return out;
}

const Meet* findMeet(const TeamDatabase& database, const QUuid& meetID)
{
    for (const Meet& m : database.meets) {
        if (m.id == meetID)
            return &m;
    }
    return nullptr;
}

QString fixedTwoDecimals(double value)
{
    std::array<char, 512> buffer{};
    // std::to_chars ignores the locale, so the separator is always a point. The buffer is ample:
    // the largest double has 309 digits before the point.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), qsizetype(result.ptr - buffer.data()));
}

} // namespace
} // namespace meet_scoring_engine

// ----- groups and points ------------------------------------------------------------------------

QString MeetScoringEngine::groupEventKey(const SwimResult& result, const Meet& meet)
{
    // Gives the part of a group's key that stands before the round. The finder is built anew on
    // each call, so grouping many results is cheaper through groups.
    meet_scoring_engine::EventFinder finder(meet);
    const MeetEvent* found = finder.find(result);
    return found ? uuidText(found->id) : meet_scoring_engine::keyFromResult(result);
}

MeetEvent MeetScoringEngine::event(const SwimResult& result, const Meet& meet)
{
    meet_scoring_engine::EventFinder finder(meet);
    const MeetEvent* found = finder.find(result);
    // Copied out before the finder, which may own the event found, goes out of scope.
    return found ? *found : eventOfSwim(result);
}

// Each group gets its own copies of the results, in the order they had in the list, so it does not
// depend on that list afterwards.
std::vector<MeetScoringEngine::Group> MeetScoringEngine::groups(const QList<SwimResult>& results, const Meet& meet)
{
    std::vector<Group> out;
    for (const meet_scoring_engine::IndexedGroup& g :
         meet_scoring_engine::groupPositions(results, meet, meet_scoring_engine::allPositions(results))) {
        Group group{g.key, g.event, g.round, {}};
        group.results.reserve(qsizetype(g.members.size()));
        for (const qsizetype pos : g.members)
            group.results.append(results.at(pos));
        out.push_back(std::move(group));
    }
    return out;
}

// Expects the results of a single group, since places of different events would be read as one
// ranking. Results that do not score are absent from the answer rather than listed with 0.
QHash<QUuid, qint64> MeetScoringEngine::scoringSlots(const QList<SwimResult>& results, qint64 maxPerTeam,
                                                     const Meet& meet, const MeetScoringSettings& settings)
{
    const std::vector<const SwimResult*> group = meet_scoring_engine::pointersTo(results);
    const std::vector<qint64> slots = meet_scoring_engine::slotsOf(group, maxPerTeam, meet, settings);
    QHash<QUuid, qint64> out;
    for (size_t i = 0; i < group.size(); ++i) {
        if (slots[i] >= 1)
            out.insert(group[i]->id, slots[i]);
    }
    return out;
}

// Like scoringSlots this takes one group, but non-scorers are present with 0. The relay flag
// selects both the points table and the limit per team.
QHash<QUuid, double> MeetScoringEngine::points(const QList<SwimResult>& results, bool isRelay, const Meet& meet,
                                               const MeetScoringSettings& settings)
{
    const std::vector<const SwimResult*> group = meet_scoring_engine::pointersTo(results);
    const std::vector<double> values = meet_scoring_engine::pointsOf(group, isRelay, meet, settings);
    QHash<QUuid, double> out;
    for (size_t i = 0; i < group.size(); ++i) {
        // A later result with the same ID must not wipe the points of an
        // earlier scorer.
        auto it = out.find(group[i]->id);
        if (it == out.end())
            out.insert(group[i]->id, values[i]);
        else if (*it == 0)
            *it = values[i];
    }
    return out;
}

qint64 MeetScoringEngine::rescoreMeet(const QUuid& meetID, TeamDatabase& database)
{
    const Meet* found = meet_scoring_engine::findMeet(database, meetID);
    if (!found)
        return 0;
    const Meet meet = *found;
    const auto& results = std::as_const(database.results);
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results.at(i).meetID == meet.id)
            positions.push_back(i);
    }

    // Gathered first and written at the end, so no pointer from membersOf is in use while the list
    // it points into changes.
    std::vector<std::pair<qsizetype, double>> newPoints;
    newPoints.reserve(positions.size());
    // Without a scoring set-up, points left on the meet's results are reset to 0.
    if (!meet.scoring) {
        for (const qsizetype pos : positions)
            newPoints.emplace_back(pos, 0.0);
    } else {
        for (const meet_scoring_engine::IndexedGroup& g :
             meet_scoring_engine::groupPositions(results, meet, positions)) {
            // The relay flag of either the event or the group's first result is enough, and it
            // holds for the whole group.
            const bool isRelay = g.event.isRelay || results.at(g.members.front()).isRelay;
            // Other rounds than the final keep these zeros, which clears points they may have
            // held.
            std::vector<double> values(g.members.size(), 0);
            if (g.round == Round::final)
                values = meet_scoring_engine::pointsOf(meet_scoring_engine::membersOf(results, g), isRelay, meet,
                                                       *meet.scoring);
            for (size_t i = 0; i < g.members.size(); ++i)
                newPoints.emplace_back(g.members[i], values[i]);
        }
    }
    for (const auto& [pos, value] : newPoints) {
        // Only a changed value is written, so an unchanged list stays shared
        // with the undo history.
        if (database.results.at(pos).points != value)
            database.results[pos].points = value;
    }
    // The number of results looked at, not the number changed; assignPlaces, in contrast, returns
    // its changes.
    return qint64(newPoints.size());
}

// ----- places from times ------------------------------------------------------------------------

bool MeetScoringEngine::result(const SwimResult& result, const QUuid& belongsTo, const MeetEvent* event)
{
    if (result.eventID == belongsTo)
        return true;
    // A result that carries a different event's ID is not matched by number, even when the numbers
    // agree. This is stricter than EventFinder, which goes on to the number when an ID is unknown.
    if (!event || result.eventID)
        return false;
    return result.eventNumber == event->number;
}

qint64 MeetScoringEngine::assignPlaces(const QUuid& meetID, const std::optional<QUuid>& eventID,
                                       TeamDatabase& database)
{
    const Meet* found = meet_scoring_engine::findMeet(database, meetID);
    if (!found)
        return 0;
    const Meet meet = *found;
    // Without a scoring set-up exhibition swims get no place.
    const bool placeExhibition = meet.scoring && meet.scoring->scoreExhibition;

    // Stays null when the ID is not among the meet's events; then only results that carry exactly
    // this ID are taken. Otherwise it points into the local copy of the meet, which lives to the
    // end of the function.
    const MeetEvent* event = nullptr;
    if (eventID) {
        for (const MeetEvent& e : meet.events) {
            if (e.id == *eventID) {
                event = &e;
                break;
            }
        }
    }
    const auto& results = std::as_const(database.results);
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const SwimResult& r = results.at(i);
        if (r.meetID != meet.id)
            continue;
        if (eventID && !result(r, *eventID, event))
            continue;
        positions.push_back(i);
    }

    std::vector<std::pair<qsizetype, qint64>> newPlaces;
    for (const meet_scoring_engine::IndexedGroup& g : meet_scoring_engine::groupPositions(results, meet, positions)) {
        const bool diving = g.event.isDiving() || results.at(g.members.front()).isDiving();
        auto markOf = [&](const SwimResult& r) { return diving ? r.divePointsTotal : r.time; };
        std::vector<qsizetype> candidates;
        for (const qsizetype pos : g.members) {
            const SwimResult& r = results.at(pos);
            const double mark = markOf(r);
            // The negated comparison drops NaN along with 0 and negative marks, and the last test
            // drops infinity, so the sort below sees only ordinary numbers.
            if (r.status != ResultStatus::ok || !(mark > 0) || !std::isfinite(mark))
                continue;
            if (r.isExhibition && !placeExhibition)
                continue;
            candidates.push_back(pos);
        }
        std::stable_sort(candidates.begin(), candidates.end(), [&](qsizetype a, qsizetype b) {
            return diving ? markOf(results.at(a)) > markOf(results.at(b)) : markOf(results.at(a)) < markOf(results.at(b));
        });
        QHash<qsizetype, qint64> placeAt;
        qint64 previousPlace = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            qint64 place = qint64(i) + 1;
            // Marks less than half a hundredth from the one before count as equal, which absorbs
            // floating-point noise. A tie uses up the places it covers: 60.10, 60.10 and 60.25 get
            // 1, 1 and 3.
            if (i > 0 && std::abs(markOf(results.at(candidates[i])) - markOf(results.at(candidates[i - 1]))) < 0.005)
                place = previousPlace;
            placeAt.insert(candidates[i], place);
            previousPlace = place;
        }
        // Runs over all members, so a result that is no longer a candidate, such as one with a
        // changed status, loses its old place and gets 0.
        for (const qsizetype pos : g.members)
            newPlaces.emplace_back(pos, placeAt.value(pos, 0));
    }

    qint64 changed = 0;
    for (const auto& [pos, place] : newPlaces) {
        if (database.results.at(pos).place != place) {
            database.results[pos].place = place;
            ++changed;
        }
    }
    return changed;
}

// ----- team scores and running score ------------------------------------------------------------

QUuid TeamScore::id() const
{
    // Created once per program run, so repeated calls agree; all scores without a team share this
    // one ID.
    static const QUuid placeholder = QUuid::createUuid();
    return teamID.value_or(placeholder);
}

std::vector<QUuid> MeetScoringEngine::scoringTeamIDs(const QUuid& meetID, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    if (!meet)
        return {};
    // A configured list is returned in its own order and without removing repeats, which
    // teamScores therefore skips itself.
    if (meet->scoring && !meet->scoring->teamIDs.empty())
        return meet->scoring->teamIDs;
    std::vector<QUuid> ids;
    QSet<QUuid> seen;
    for (const SwimResult& r : index.resultsByMeet.value(meetID)) {
        if (r.teamID && !seen.contains(*r.teamID)) {
            seen.insert(*r.teamID);
            ids.push_back(*r.teamID);
        }
    }
    // The IDs were collected in order of first appearance, and teams with equal codes keep that
    // order.
    std::stable_sort(ids.begin(), ids.end(), [&](const QUuid& a, const QUuid& b) {
        return QString::compare(index.teamCode(a), index.teamCode(b)) < 0;
    });
    return ids;
}

QList<SwimResult> MeetScoringEngine::scoredResults(const QUuid& meetID, const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    const bool scored = meet && meet->scoring;
    QList<SwimResult> out;
    for (const SwimResult& r : index.resultsByMeet.value(meetID)) {
        // With a scoring set-up only finals count, in line with rescoreMeet, which gives other
        // rounds 0. Without one, points stored on other rounds are included as well.
        if (r.round == Round::final || (!scored && r.points != 0))
            out.append(r);
    }
    return out;
}

std::vector<TeamScore> MeetScoringEngine::teamScores(const QUuid& meetID, const TeamDatabase& /*database*/,
                                                     const DatabaseIndex& index)
{
    std::vector<TeamScore> scores;
    QHash<QUuid, size_t> slotOf;
    for (const QUuid& id : scoringTeamIDs(meetID, index)) {
        if (slotOf.contains(id))
            continue;
        TeamScore score;
        score.teamID = id;
        if (const Team* team = index.team(id)) {
            score.code = team->code;
            score.name = team->name.isEmpty() ? team->code : team->name;
        } else {
            // A team that cannot be looked up still gets a line, so its points stay visible.
            score.code = QStringLiteral("?");
            score.name = QStringLiteral("Unknown team");
        }
        slotOf.insert(id, scores.size());
        scores.push_back(score);
    }
    for (const SwimResult& r : scoredResults(meetID, index)) {
        // Points of teams outside the scoring list are left out of the totals.
        if (!r.teamID || !slotOf.contains(*r.teamID))
            continue;
        TeamScore& score = scores[slotOf.value(*r.teamID)];
        score.points += r.points;
        Gender gender = r.gender;
        // An individual swim is credited by the athlete's own gender, which splits the points of a
        // mixed event; a relay keeps the gender on its result. Points with neither gender count
        // only in the total, so men's and women's points can add up to less than it.
        if (!r.isRelay) {
            if (const Athlete* athlete = index.athlete(r.athleteID))
                gender = athlete->gender;
        }
        if (gender == Gender::male)
            score.menPoints += r.points;
        else if (gender == Gender::female)
            score.womenPoints += r.points;
        // Two teams that share first place are both credited with a first.
        if (r.place == 1 && r.status == ResultStatus::ok && !r.isExhibition)
            ++score.firsts;
    }
    std::stable_sort(scores.begin(), scores.end(), [](const TeamScore& a, const TeamScore& b) {
        // A total that is not finite sorts last instead of upsetting the comparison; equal totals
        // go by team code.
        const double pa = meet_scoring_engine::finiteOr(a.points, -meet_scoring_engine::infinity);
        const double pb = meet_scoring_engine::finiteOr(b.points, -meet_scoring_engine::infinity);
        if (pa != pb)
            return pa > pb;
        return QString::compare(a.code, b.code) < 0;
    });
    return scores;
}

std::vector<EventScoreLine> MeetScoringEngine::eventScoreLines(const QUuid& meetID, const TeamDatabase& /*database*/,
                                                               const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    if (!meet)
        return {};
    const std::vector<QUuid> teams = scoringTeamIDs(meetID, index);
    // Carried from one event to the next. The groups arrive sorted by event number, so the totals
    // grow in that order.
    std::map<QUuid, double> running;
    for (const QUuid& id : teams)
        running[id] = 0;

    std::vector<EventScoreLine> lines;
    for (const Group& group : groups(scoredResults(meetID, index), *meet)) {
        std::map<QUuid, double> points;
        for (const QUuid& id : teams)
            points[id] = 0;
        for (const SwimResult& r : group.results) {
            if (r.teamID) {
                const auto it = points.find(*r.teamID);
                if (it != points.end())
                    it->second += r.points;
            }
        }
        // Each team is tested on its own, since a sum could cancel out: +2 and -2 still count as
        // points.
        const bool anyPoints = std::any_of(points.cbegin(), points.cend(), [](const auto& p) { return p.second != 0; });
        // Skipped before the running totals are touched, so a preliminary round without points
        // leaves no trace.
        if (group.round != Round::final && !anyPoints)
            continue;
        for (const auto& [id, value] : points)
            running[id] += value;

        const bool diving = group.event.isDiving();
        const SwimResult* winner = nullptr;
        for (const SwimResult& r : group.results) {
            if (r.place == 1 && r.status == ResultStatus::ok) {
                winner = &r;
                break;
            }
        }
        // With no valid first place on record, the best mark among valid, non-exhibition results
        // stands in. The strict comparisons below keep the earlier result on a tie.
        if (!winner) {
            for (const SwimResult& r : group.results) {
                const double mark = diving ? r.divePointsTotal : r.time;
                if (r.status != ResultStatus::ok || r.isExhibition || !(mark > 0) || !std::isfinite(mark))
                    continue;
                if (!winner || (diving ? mark > winner->divePointsTotal : mark < winner->time))
                    winner = &r;
            }
        }

        EventScoreLine line;
        line.id = group.key;
        line.event = group.event;
        line.round = group.round;
        if (winner) {
            if (winner->isRelay) {
                // Team code ABC with relay letter A reads ABC 'A'.
                line.winner = index.teamCode(winner->teamID) + QStringLiteral(" '") + winner->relayLetter
                    + QLatin1Char('\'');
            } else {
                line.winner = index.athleteName(winner->athleteID);
                const QString code = index.teamCode(winner->teamID);
                if (!code.isEmpty())
                    line.winner += QStringLiteral(" (") + code + QLatin1Char(')');
            }
            line.winnerMark =
                diving ? meet_scoring_engine::fixedTwoDecimals(winner->divePointsTotal) : displaySwimTime(winner->time);
        } else {
            line.winner = QStringLiteral("\u2014");
        }
        line.points = std::move(points);
        // Copied, not moved: the line keeps the standings as they are after this event while the
        // totals go on growing.
        line.running = running;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool MeetScoringEngine::hasPoints(const QUuid& meetID, const DatabaseIndex& index)
{
    // Kept in a variable so that both iterators below come from the same list; all rounds are
    // looked at, not only finals.
    const auto results = index.resultsByMeet.value(meetID);
    return std::any_of(results.cbegin(), results.cend(), [](const SwimResult& r) { return r.points != 0; });
}

} // namespace qvl
