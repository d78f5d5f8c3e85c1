/*
 * Finds relay lineups by the lowest total of leg times. relayCandidates looks up one best time per
 * athlete and needed stroke; bestRelayLineup then sends a medley to a search over assignments and
 * any other stroke to a pick of the four fastest. buildRelayLineups repeats that on a shrinking
 * pool, so each lineup is the best of what the earlier ones left, not part of a joint optimum. The
 * helpers work with pointers into the candidate list, which must stay unchanged until the lineup,
 * which holds IDs, is made.
 */
#include "analysis/relay_candidates.h"

#include "analysis/best_time.h"
#include "analysis/relay_seed.h"
#include "model/team_database.h"

#include <algorithm>
#include <array>

namespace qvl {

namespace {

// Caps the four nested medley loops at 7 x 7 x 7 x 7 = 2401 combinations, or 14 to the fourth =
// 38416 for a mixed relay. The other three legs can take at most three swimmers from a list, so
// four per stroke (four men and four others when mixed) are enough to reach the lowest total; a
// cap below that could miss it.
constexpr qsizetype kSwimmersPerStroke = 7;
// Speed ranks by leg: the second fastest leads off and the fastest swims last.
const std::vector<qint64> kDefaultLegOrder{2, 4, 3, 1};

bool isMedley(const MeetEvent& event)
{
    return event.stroke == Stroke::im;
}

// The leg-best rules of the meet, with later relay legs only when asked for.
BestTimeOptions candidateOptions(const Meet& meet, const TeamDatabase& database, bool useNonLeadOff)
{
    BestTimeOptions options = relayLegBestOptions(meet, database);
    options.includeNonLeadOff = useNonLeadOff;
    return options;
}

// The pointer leads into the list handed to byTime, so that list must outlive it and not be
// changed.
struct Timed {
    const RelayCandidate* candidate;
    double time;
};

// The candidates with a time in the stroke, fastest first, ties in the order
// given.
std::vector<Timed> byTime(const QList<RelayCandidate>& candidates, Stroke stroke,
                          const std::optional<Gender>& onlyGender = std::nullopt)
{
    std::vector<Timed> list;
    for (const RelayCandidate& c : candidates) {
        if (onlyGender && c.gender != *onlyGender)
            continue;
        // A candidate without a time in this stroke drops out here, so the result may be shorter
        // than the input, even empty.
        const auto it = c.times.find(stroke);
        if (it != c.times.end())
            list.push_back({&c, it->second});
    }
    std::stable_sort(list.begin(), list.end(), [](const Timed& a, const Timed& b) { return a.time < b.time; });
    return list;
}

// The swimmers tried for one medley stroke. A mixed medley needs exactly two
// men, so cutting the list before looking at genders could leave out every
// woman; it keeps the fastest few of the men and of the others instead.
std::vector<Timed> medleyStrokeList(const QList<RelayCandidate>& candidates, Stroke stroke, bool mixed)
{
    std::vector<Timed> sorted = byTime(candidates, stroke);
    if (!mixed) {
        if (qsizetype(sorted.size()) > kSwimmersPerStroke)
            sorted.resize(size_t(kSwimmersPerStroke));
        return sorted;
    }
    std::vector<Timed> kept;
    qsizetype men = 0;
    qsizetype others = 0;
    // Goes through the list fastest first, so both tallies fill with the fastest of their group
    // and the kept list is still in time order. A woman ranked 20th behind 19 men is kept as the
    // first of the others.
    for (const Timed& t : sorted) {
        qsizetype& tally = t.candidate->gender == Gender::male ? men : others;
        if (tally < kSwimmersPerStroke) {
            ++tally;
            kept.push_back(t);
        }
    }
    return kept;
}

LegType legTypeOf(const RelayCandidate& candidate, Stroke stroke)
{
    const auto it = candidate.legTypes.find(stroke);
    return it == candidate.legTypes.end() ? LegType::actual : it->second;
}

RelayLineupLeg legOf(const Timed& t, Stroke stroke)
{
    return {t.candidate->athleteID, stroke, t.time, legTypeOf(*t.candidate, stroke)};
}

std::optional<RelayLineup> bestMedleyLineup(const QList<RelayCandidate>& candidates, bool mixed)
{
    const std::vector<Timed> back = medleyStrokeList(candidates, Stroke::back, mixed);
    const std::vector<Timed> breast = medleyStrokeList(candidates, Stroke::breast, mixed);
    const std::vector<Timed> fly = medleyStrokeList(candidates, Stroke::fly, mixed);
    const std::vector<Timed> free = medleyStrokeList(candidates, Stroke::free, mixed);
    auto isMan = [](const Timed& t) { return t.candidate->gender == Gender::male ? 1 : 0; };

    // Points into the four lists above, which live until the return; the slots are in back,
    // breast, fly, free order.
    std::optional<std::array<const Timed*, 4>> best;
    double bestTotal = 0;
    for (const Timed& b : back) {
        for (const Timed& r : breast) {
            if (r.candidate->athleteID == b.candidate->athleteID)
                continue;
            for (const Timed& f : fly) {
                if (f.candidate->athleteID == b.candidate->athleteID
                    || f.candidate->athleteID == r.candidate->athleteID)
                    continue;
                for (const Timed& x : free) {
                    if (x.candidate->athleteID == b.candidate->athleteID
                        || x.candidate->athleteID == r.candidate->athleteID
                        || x.candidate->athleteID == f.candidate->athleteID)
                        continue;
                    // Anyone not male counts on the other side, so two men and two others pass,
                    // while three and one do not.
                    if (mixed && isMan(b) + isMan(r) + isMan(f) + isMan(x) != 2)
                        continue;
                    const double total = b.time + r.time + f.time + x.time;
                    // Only a strictly lower total replaces the pick: of equal
                    // totals the first met in this nested order stays.
                    if (!best || total < bestTotal) {
                        best = std::array<const Timed*, 4>{&b, &r, &f, &x};
                        bestTotal = total;
                    }
                }
            }
        }
    }
    if (!best)
        return std::nullopt;
    RelayLineup lineup;
    const std::vector<Stroke>& strokes = medleyRelayOrder();
    // Slot i is paired with stroke i of the medley order, so the array filled above must keep that
    // same order.
    for (size_t i = 0; i < strokes.size(); ++i)
        lineup.legs.push_back(legOf(*(*best)[i], strokes[i]));
    lineup.total = bestTotal;
    return lineup;
}

// Picks the four swimmers first and places them second, so the leg order changes who swims when
// but not who swims. With times of 24.0, 24.5, 25.0 and 25.5 and the order 2, 4, 3, 1 the legs are
// 24.5, 25.5, 25.0 and 24.0, total 99.0.
std::optional<RelayLineup> bestFreeLineup(const QList<RelayCandidate>& candidates,
                                          const std::vector<qint64>& legOrder, bool mixed)
{
    std::vector<Timed> four;
    if (mixed) {
        const std::vector<Timed> men = byTime(candidates, Stroke::free, Gender::male);
        const std::vector<Timed> women = byTime(candidates, Stroke::free, Gender::female);
        // The minimum keeps the end of the range inside a list with fewer than two swimmers; three
        // men and one woman then give 2 + 1 = 3, which the size test below turns down.
        four.insert(four.end(), men.begin(), men.begin() + std::min<size_t>(2, men.size()));
        four.insert(four.end(), women.begin(), women.begin() + std::min<size_t>(2, women.size()));
    } else {
        four = byTime(candidates, Stroke::free);
        if (four.size() > 4)
            four.resize(4);
    }
    if (four.size() != 4)
        return std::nullopt;
    // Ranks count over all four, and a mixed list arrives as men then women, so it has to be
    // merged by time here; on equal times the man ranks first.
    std::stable_sort(four.begin(), four.end(), [](const Timed& a, const Timed& b) { return a.time < b.time; });

    const std::vector<qint64>& order = legOrder.size() == 4 ? legOrder : kDefaultLegOrder;
    RelayLineup lineup;
    for (const qint64 rank : order) {
        // Clamped so that no entry of the order indexes outside the four: 0 becomes rank 1 and 9
        // becomes rank 4.
        const Timed& swimmer = four[size_t(std::clamp<qint64>(rank, 1, 4) - 1)];
        const bool alreadySwims = std::any_of(lineup.legs.begin(), lineup.legs.end(), [&](const RelayLineupLeg& leg) {
            return leg.athleteID == swimmer.candidate->athleteID;
        });
        // A rank named twice adds no second leg: 1, 1, 2, 3 ends with three legs and so with no
        // lineup.
        if (!alreadySwims)
            lineup.legs.push_back(legOf(swimmer, Stroke::free));
    }
    if (lineup.legs.size() != 4)
        return std::nullopt;
    for (const RelayLineupLeg& leg : lineup.legs)
        lineup.total += leg.time;
    return lineup;
}

} // namespace

qint64 relayLegDistance(qint64 relayDistance)
{
    return relayDistance >= 100 ? relayDistance / 4 : 25;
}

Stroke relayLegStroke(Stroke relayStroke, qsizetype legIndex)
{
    const std::vector<Stroke>& medley = medleyRelayOrder();
    if (relayStroke == Stroke::im && legIndex >= 0 && legIndex < qsizetype(medley.size()))
        return medley[size_t(legIndex)];
    return Stroke::free;
}

QList<RelayCandidate> relayCandidates(const MeetEvent& event, const QList<Athlete>& athletes, const Meet& meet,
                                      const TeamDatabase& database, const DatabaseIndex& index, bool useNonLeadOff)
{
    const qint64 legDistance = relayLegDistance(event.distance);
    const std::vector<Stroke> strokes = isMedley(event) ? medleyRelayOrder() : std::vector<Stroke>{Stroke::free};
    const BestTimeOptions options = candidateOptions(meet, database, useNonLeadOff);

    QList<RelayCandidate> candidates;
    candidates.reserve(athletes.size());
    for (const Athlete& athlete : athletes) {
        RelayCandidate candidate;
        candidate.athleteID = athlete.id;
        candidate.name = athlete.displayName();
        candidate.gender = athlete.gender;
        for (const Stroke stroke : strokes) {
            const std::optional<BestTime> best = bestTime(athlete.id, stroke, legDistance, false,
                                                          meet.courseMode.raw, athlete.gender, database, index,
                                                          options);
            if (best) {
                candidate.times[stroke] = best->time;
                candidate.legTypes[stroke] = best->legType;
            }
        }
        candidates.append(std::move(candidate));
    }
    return candidates;
}

QString relayLetterAt(qsizetype position)
{
    static const QString kLetters = QStringLiteral("ABCDEFGH");
    return QString(position >= 0 && position < kLetters.size() ? kLetters.at(position) : kLetters.back());
}

std::optional<RelayLineup> bestRelayLineup(const QList<RelayCandidate>& candidates, const MeetEvent& event,
                                           const std::vector<qint64>& legOrder, bool mixed)
{
    return isMedley(event) ? bestMedleyLineup(candidates, mixed) : bestFreeLineup(candidates, legOrder, mixed);
}

std::vector<RelayLineup> buildRelayLineups(const QList<RelayCandidate>& candidates, qsizetype count,
                                           const MeetEvent& event, const std::vector<qint64>& legOrder, bool mixed)
{
    std::vector<RelayLineup> lineups;
    QList<RelayCandidate> pool = candidates;
    while (qsizetype(lineups.size()) < count) {
        std::optional<RelayLineup> lineup = bestRelayLineup(pool, event, legOrder, mixed);
        if (!lineup)
            break;
        lineup->letter = relayLetterAt(qsizetype(lineups.size()));
        // Each round takes its four swimmers out, so ten candidates give at most two lineups,
        // whatever the count.
        pool.removeIf([&](const RelayCandidate& c) {
            return std::any_of(lineup->legs.begin(), lineup->legs.end(),
                               [&](const RelayLineupLeg& leg) { return leg.athleteID == c.athleteID; });
        });
        lineups.push_back(std::move(*lineup));
    }
    return lineups;
}

} // namespace qvl
