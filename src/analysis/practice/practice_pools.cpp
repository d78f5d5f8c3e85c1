/*
 * Holds fixed pools of warm-up, warm-down, pre-set and drill blocks and picks one to suit a
 * yardage target and the request's tags. For each pool a candidate function returns indices into
 * it: a short list with the best first, or for drills the blocks that share the highest tag count.
 * The matching pick function, or drillsSegment, passes the list's length to the random state and
 * takes the entry at the position it returns. The pools are constant statics, so indices and
 * references stay valid between calls. Apart from the random state the caller passes in, nothing
 * here changes from one call to the next.
 */
#include "analysis/practice/practice_pools.h"

#include "analysis/practice/practice_text.h"
#include "model/saturating_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvl {

namespace practice_pools {
namespace {

// |a − b|, stopping at the end of the 64-bit range.
qint64 yardsApart(qint64 a, qint64 b)
{
    const qint64 d = saturatingSubtract(a, b);
    // The lowest 64-bit value has no positive counterpart, so std::abs of it would be undefined;
    // the highest value stands in for it. For 600 and 1000 the result is 400 whichever comes
    // first.
    return d == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(d);
}

// Compares whole tags, case included. A block tagged fins, kick and short scores 2 for a request
// holding kick and short.
qsizetype tagMatches(const std::set<QString>& blockTags, const RequestTags& tags)
{
    return std::count_if(blockTags.begin(), blockTags.end(), [&](const QString& t) { return tags.count(t) > 0; });
}

// How many request tags occur in the block's lines (plain substring search in
// lower-cased text, so "im" is found in "swim").
qsizetype keywordCount(const QStringList& lines, const RequestTags& tags)
{
    // The joining space keeps the last word of one line from fusing with the first word of the
    // next, which could produce a match that neither line holds.
    const QString text = lines.join(QLatin1Char(' ')).toLower();
    // Counts tags, not occurrences: kick adds 1 however often the lines mention it. Tag and text
    // are both lower-cased, so im also finds "IM".
    return std::count_if(tags.begin(), tags.end(), [&](const QString& t) { return text.contains(t.toLower()); });
}

// Pool positions from 0 to count − 1, ascending. The callers sort these numbers and leave the pool
// itself alone; since those sorts are stable, blocks of equal rank stay in pool order.
std::vector<qsizetype> indices(size_t count)
{
    std::vector<qsizetype> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = qsizetype(i);
    return out;
}

// keep must not exceed whenAtLeast, or resize would lengthen the list with zeros, which are valid
// indices of the pool's first block. The callers pass whenAtLeast as keep + 1, which amounts to
// "at most keep": with 5 and 4, a list of four stays whole and a longer one is cut to four.
void keepFirst(std::vector<qsizetype>& list, size_t whenAtLeast, size_t keep)
{
    if (list.size() >= whenAtLeast)
        list.resize(keep);
}

} // namespace
} // namespace practice_pools

namespace WarmUpPool {

// A block's yards are stored, not worked out from its lines, so the two have to be edited
// together: the 1300 block stands for 400 + 4x100 + 4x50 + 12x25. The order of the blocks matters
// as well, because it settles ties in warmUpCandidates and shortestWarmUp. The pool must not be
// empty, as pickWarmUp and shortestWarmUp index into it without checking.
const std::vector<WarmUpBlock>& warmUps()
{
    // Built on the first call and kept until the program ends, so a reference to a block may be
    // held.
    static const std::vector<WarmUpBlock> pool{
        {600, QStringList{QStringLiteral("400 swim — every 3rd length backstroke streamline, 6 kicks off walls"), QStringLiteral("4x50 drill/swim by 25 on :55")}, std::set<QString>{QStringLiteral("short")}},
        {600, QStringList{QStringLiteral("400 swim on 6:00"), QStringLiteral("4x50 choice on 1:00")}, std::set<QString>{QStringLiteral("short")}},
        {600, QStringList{QStringLiteral("500 w/ fins — every 4th length non-free"), QStringLiteral("4x25 kick underwater on :40")}, std::set<QString>{QStringLiteral("fins"), QStringLiteral("kick"), QStringLiteral("short")}},
        {800, QStringList{QStringLiteral("400 swim on 6:00"), QStringLiteral("4x100 IM drill on 1:30")}, std::set<QString>{QStringLiteral("im"), QStringLiteral("short")}},
        {700, QStringList{QStringLiteral("500 loosen"), QStringLiteral("4x50 Dr/Sw on :55")}, std::set<QString>{QStringLiteral("short")}},
        {700, QStringList{QStringLiteral("400 long — tight streamlines"), QStringLiteral("300 kick (stroke into each wall)")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("short")}},
        {700, QStringList{QStringLiteral("500 w/ fins"), QStringLiteral("200 kick w/ snorkel")}, std::set<QString>{QStringLiteral("fins"), QStringLiteral("kick"), QStringLiteral("short")}},
        {900, QStringList{QStringLiteral("500 w/ fins every 4th length non-free"), QStringLiteral("4x100 on 1:30 choice build")}, std::set<QString>{QStringLiteral("fins"), QStringLiteral("mid")}},
        {1000, QStringList{QStringLiteral("400 on 6:00"), QStringLiteral("4x100 on 1:30 (choice, build)"), QStringLiteral("4x50 on :50 breathing 3/2")}, std::set<QString>{QStringLiteral("mid")}},
        {1000, QStringList{QStringLiteral("4 swim / 3 pull / 2 kick / 1 choice (400 / 300 / 200 / 100)")}, std::set<QString>{QStringLiteral("classic"), QStringLiteral("mid")}},
        {1000, QStringList{QStringLiteral("5x200 SKIPS on 3:00 (Swim / Kick / IM / Pull / Swim)")}, std::set<QString>{QStringLiteral("classic"), QStringLiteral("mid")}},
        {1000, QStringList{QStringLiteral("600 swim — 100 swim / 100 drill alternating"), QStringLiteral("4x100 choice on 1:30")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("mid")}},
        {900, QStringList{QStringLiteral("300 swim"), QStringLiteral("3x200 IM k-s on 3:00")}, std::set<QString>{QStringLiteral("im"), QStringLiteral("kick"), QStringLiteral("mid")}},
        {1050, QStringList{QStringLiteral("600 swim — kick every 4th length"), QStringLiteral("6x75 odd K-D-S / even free on 1:15")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("mid")}},
        {1200, QStringList{QStringLiteral("600 Free/Back/Kick by 25"), QStringLiteral("8x75 w/ sticks K-D-S on 1:20")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("mid")}},
        {1200, QStringList{QStringLiteral("600 swim — kick every 4th length"), QStringLiteral("24x25 on :30 — odd underwater / even build")}, std::set<QString>{QStringLiteral("mid"), QStringLiteral("underwater")}},
        {1300, QStringList{QStringLiteral("400 on 6:00"), QStringLiteral("4x100 choice on 1:30"), QStringLiteral("4x50 kick on :50"), QStringLiteral("12x25 drill on :30 (3 of each stroke)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick"), QStringLiteral("mid")}},
        {1700, QStringList{QStringLiteral("500 loosen"), QStringLiteral("16x75 on 1:20 as 4x (75 kick / 75 skull up/in/out / 75 K/Dr/S / 75 swim build)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("long"), QStringLiteral("skull")}},
        {1600, QStringList{QStringLiteral("400 on 6:00"), QStringLiteral("4x100 pull on 1:35"), QStringLiteral("400 pull on 5:20"), QStringLiteral("8x50 on :50 breathing 3/2")}, std::set<QString>{QStringLiteral("long"), QStringLiteral("pull")}},
        {1200, QStringList{QStringLiteral("300 on 4:30"), QStringLiteral("200 kick"), QStringLiteral("100 IM"), QStringLiteral("12x50 on :55 drill / swim by 25 IMO")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("im"), QStringLiteral("long")}},
        {1500, QStringList{QStringLiteral("600 loosen — shallow end turns"), QStringLiteral("12x75 w/ snorkel on 1:15 — half pool kick / half pool swim")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("long")}},
        {1500, QStringList{QStringLiteral("500s, 400k, 300p, 200 IM drill, 100 strong")}, std::set<QString>{QStringLiteral("classic"), QStringLiteral("long")}},
        {1600, QStringList{QStringLiteral("400 on 6:00"), QStringLiteral("4x100 choice on 1:35"), QStringLiteral("400 pull"), QStringLiteral("8x50 on :50 breathing 3/2")}, std::set<QString>{QStringLiteral("long"), QStringLiteral("pull")}},
        {2450, QStringList{QStringLiteral("800"), QStringLiteral("6x150 pull w/ snorkel on 2:10"), QStringLiteral("10x75 odd IMO / even free on 1:15")}, std::set<QString>{QStringLiteral("long"), QStringLiteral("pull")}},
        {1600, QStringList{QStringLiteral("600 swim"), QStringLiteral("24x25 on :30 as 4x (25K / 2x25 drill / 3x25 build)"), QStringLiteral("4x100 on 1:30")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick"), QStringLiteral("long")}},
        {1650, QStringList{QStringLiteral("800 w/ snorkel — stroke every 4th length"), QStringLiteral("6x75 K/D/S on 1:20"), QStringLiteral("4x100 on 1:25 (odd build, even long)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("long")}},
        {2100, QStringList{QStringLiteral("600 loosen"), QStringLiteral("10x150 as 50k / 50d / 50s on 2:15")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick"), QStringLiteral("long")}},
    };
    return pool;
}

// These blocks carry no tags, so warmDownCandidates goes by the wording of the lines. Rewording a
// line can therefore change which requests it suits: without the word "kick", the 225 block would
// lose its point for a kick request.
const std::vector<WarmDownBlock>& warmDowns()
{
    static const std::vector<WarmDownBlock> pool{
        {150, QStringList{QStringLiteral("150 easy — loosen shoulders, long strokes")}},
        {175, QStringList{QStringLiteral("175 easy — stretch, mix strokes")}},
        {200, QStringList{QStringLiteral("200 loosen — 50 back / 50 breast / 100 free")}},
        {225, QStringList{QStringLiteral("200 easy + 25 streamline kick")}},
        {250, QStringList{QStringLiteral("200 easy"), QStringLiteral("50 streamline kick on back")}},
        {300, QStringList{QStringLiteral("300 warm-down — alternate easy / drill by 50")}},
        {300, QStringList{QStringLiteral("200 easy choice"), QStringLiteral("100 streamline kick")}},
        {400, QStringList{QStringLiteral("400 warm-down — every 4th length backstroke, long strokes"), QStringLiteral("Loosen until heart rate returns to rest")}},
        {500, QStringList{QStringLiteral("400 easy mix"), QStringLiteral("100 streamline kick on back")}},
    };
    return pool;
}

// Ranks by three keys in strict order: shared tags, then request tags found in the wording, then
// nearness to the target. Yardage decides just between blocks that are level on both tag keys. For
// the tag pull and a target of 600 the list is the 1600, 1600 and 2450 blocks tagged pull, then a
// 1000 block that merely mentions pull; the blocks of exactly 600 drop out.
std::vector<qsizetype> warmUpCandidates(qint64 target, const RequestTags& tags)
{
    const auto& pool = warmUps();
    struct Key {
        qsizetype matches = 0;
        qsizetype keywords = 0;
        qint64 distance = 0;
    };
    // Worked out once per block before sorting, because the comparison runs many times and
    // keywordCount joins and lower-cases the lines on each call. The keys stay in pool order, so a
    // pool index also finds its key.
    std::vector<Key> keys;
    keys.reserve(pool.size());
    // Without tags both counts are 0 throughout and distance alone decides. A target of 1000 then
    // yields exactly the four 1000 blocks.
    for (const WarmUpBlock& b : pool)
        keys.push_back({tags.empty() ? 0 : practice_pools::tagMatches(b.tags, tags),
                        tags.empty() ? 0 : practice_pools::keywordCount(b.lines, tags),
                        practice_pools::yardsApart(b.yards, target)});
    auto order = practice_pools::indices(pool.size());
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        if (x.matches != y.matches)
            return x.matches > y.matches;
        if (x.keywords != y.keywords)
            return x.keywords > y.keywords;
        // A strict less-than: two blocks level on all three keys compare as neither before the
        // other, which std::stable_sort requires and which leaves them in pool order.
        return x.distance < y.distance;
    });
    // Leaves four blocks for the random pick, so one request can still lead to different warm-ups.
    practice_pools::keepFirst(order, 5, 4);
    return order;
}

// Ranks by keywords first and distance second. For the tag kick and a target of 200 the list is
// 225, 250 and the second 300 block; the 200 block fits exactly but is passed over because its
// line doesn't mention kick. Without tags, a target of 300 gives both 300 blocks and then 250.
std::vector<qsizetype> warmDownCandidates(qint64 target, const RequestTags& tags)
{
    const auto& pool = warmDowns();
    std::vector<std::pair<qsizetype, qint64>> keys;
    keys.reserve(pool.size());
    for (const WarmDownBlock& b : pool)
        keys.push_back({tags.empty() ? 0 : practice_pools::keywordCount(b.lines, tags),
                        practice_pools::yardsApart(b.yards, target)});
    auto order = practice_pools::indices(pool.size());
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const auto& x = keys[size_t(a)];
        const auto& y = keys[size_t(b)];
        // More keywords come first, while the smaller distance comes first below, so the two
        // comparisons point in opposite directions.
        if (x.first != y.first)
            return x.first > y.first;
        return x.second < y.second;
    });
    practice_pools::keepFirst(order, 4, 3);
    return order;
}

// The yards returned are the block's own, not target, and can lie far from it when tags decided
// the ranking. Totals have to be built from the returned number.
PoolPick pickWarmUp(qint64 target, const RequestTags& tags, PracticeRandomState& state)
{
    const auto candidates = warmUpCandidates(target, tags);
    // Two lookups: the picked number is a position in candidates, and the value found there is a
    // position in the pool. The picked number is used unchecked, so it has to lie between 0 and
    // the list's length less one, here 0 to 3.
    const WarmUpBlock& b = warmUps()[size_t(candidates[size_t(state.pick(qsizetype(candidates.size())))])];
    return {b.yards, b.lines};
}

// Works as pickWarmUp does, with three candidates instead of four.
PoolPick pickWarmDown(qint64 target, const RequestTags& tags, PracticeRandomState& state)
{
    const auto candidates = warmDownCandidates(target, tags);
    const WarmDownBlock& b = warmDowns()[size_t(candidates[size_t(state.pick(qsizetype(candidates.size())))])];
    return {b.yards, b.lines};
}

// Ignores target and tags, and returns a reference into the pool, not a copy.
const WarmUpBlock& shortestWarmUp()
{
    const auto& pool = warmUps();
    size_t best = 0;
    for (size_t i = 1; i < pool.size(); ++i) {
        // The strict comparison keeps the earliest of equally short blocks: three warm-ups have
        // 600 yards, and the first of them is returned.
        if (pool[i].yards < pool[best].yards)
            best = i;
    }
    return pool[best];
}

// With the present pool this is the 150 block. The whole pool is still searched, so blocks may be
// added in any order of length.
const WarmDownBlock& shortestWarmDown()
{
    const auto& pool = warmDowns();
    size_t best = 0;
    for (size_t i = 1; i < pool.size(); ++i) {
        if (pool[i].yards < pool[best].yards)
            best = i;
    }
    return pool[best];
}

} // namespace WarmUpPool

namespace PreSetPool {

// Indented lines detail the line above them and add no yards: "16x50 kick" is already the full
// 800, and the four lines below it divide up those sixteen repeats. The order of the blocks
// decides between equal scores in candidates.
const std::vector<PreSetBlock>& blocks()
{
    static const std::vector<PreSetBlock> pool{
        {400, QStringList{QStringLiteral("8x50 kick on 1:00 — alternate 25 fast / 25 easy"), QStringLiteral("#4 and #8 all fast")}, std::set<QString>{QStringLiteral("kick")}},
        {500, QStringList{QStringLiteral("10x50 kick on :50 — dec 1-3, hold pace 4-8")}, std::set<QString>{QStringLiteral("kick")}},
        {500, QStringList{QStringLiteral("5x100 kick on 1:40 — float, fast last 25")}, std::set<QString>{QStringLiteral("kick")}},
        {600, QStringList{QStringLiteral("12x50 kick on 1:00 — odd w/ board, even no board (work underwaters)")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("underwater")}},
        {600, QStringList{QStringLiteral("8x75 kick on 1:20 — streamline, 6-8 fly kicks off each wall")}, std::set<QString>{QStringLiteral("kick")}},
        {600, QStringList{QStringLiteral("12x50 kick 15m underwater on 1:00")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("underwater")}},
        {750, QStringList{QStringLiteral("15x50 kick — 5 on 1:00, 4 on :55, 3 on :50, 2 on :45, 1 on :40")}, std::set<QString>{QStringLiteral("descending"), QStringLiteral("kick")}},
        {800, QStringList{QStringLiteral("16x50 kick on :55"), QStringLiteral("  1-4: dec by stroke count -3 each"), QStringLiteral("  5-8: 15m underwater, breakout, build"), QStringLiteral("  9-12: strong flutter on back"), QStringLiteral("  13-16: fast last 25")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("stroke-count"), QStringLiteral("underwater")}},
        {800, QStringList{QStringLiteral("8x100 kick on 1:45 — odd w/ board fast last 25, even no board max distance underwater last 25")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("underwater")}},
        {900, QStringList{QStringLiteral("6x150 w/ fins on 2:00 — swim / kick / swim by 50")}, std::set<QString>{QStringLiteral("fins"), QStringLiteral("kick")}},
        {1000, QStringList{QStringLiteral("8x125 kick on 1:50 — middle 25 on each @ FAST")}, std::set<QString>{QStringLiteral("kick")}},
        {1500, QStringList{QStringLiteral("3x (4x50 kick on :55, 4x25 underwater on :30, 200k on 3:30)")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("underwater")}},
        {300, QStringList{QStringLiteral("12x25 drill on :30 — 3 of each stroke (rotate)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("stroke")}},
        {400, QStringList{QStringLiteral("16x25 on :30 — 4 drills x 4 cycles"), QStringLiteral("Rotate: catch-up / R-arm / L-arm / swim")}, std::set<QString>{QStringLiteral("drill")}},
        {400, QStringList{QStringLiteral("16x25 on :30 — underwater / kick / build / easy (rotate)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("underwater")}},
        {600, QStringList{QStringLiteral("24x25 on :30 as 4x (25 kick / 2x25 drill / 3x25 build)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick")}},
        {600, QStringList{QStringLiteral("12x50 on :55 — drill down / swim back"), QStringLiteral("Rotate: catch-up, R-arm, L-arm, 3-3-3, fists")}, std::set<QString>{QStringLiteral("drill")}},
        {600, QStringList{QStringLiteral("12x50 on :55 — odd drill/swim, even swim/drill")}, std::set<QString>{QStringLiteral("drill")}},
        {600, QStringList{QStringLiteral("8x75 w/ snorkel on 1:15 — half-pool kick / half-pool swim")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick")}},
        {750, QStringList{QStringLiteral("10x75 on 1:20 — K/D/S by 25 (rotate strokes each round)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick"), QStringLiteral("stroke")}},
        {675, QStringList{QStringLiteral("9x75 \"Idiot 75s\" w/ fins on 1:15 — no wall push, continuous")}, std::set<QString>{QStringLiteral("fins"), QStringLiteral("kick"), QStringLiteral("signature")}},
        {800, QStringList{QStringLiteral("16x50 on 1:00 — odd drill/swim, even build through turn")}, std::set<QString>{QStringLiteral("build"), QStringLiteral("drill")}},
        {900, QStringList{QStringLiteral("12x75 on 1:20 — odd K/D/S, even free build")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick")}},
        {900, QStringList{QStringLiteral("12x75 on 1:15 — 25 R-arm lead / 25 L-arm lead / 25 swim w/ snorkel")}, std::set<QString>{QStringLiteral("drill")}},
        {900, QStringList{QStringLiteral("12x75 w/ snorkel on 1:20 — sticks, focus on high elbows")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("pull")}},
        {1200, QStringList{QStringLiteral("16x75 on 1:15 — odd free, even kick")}, std::set<QString>{QStringLiteral("kick")}},
        {1000, QStringList{QStringLiteral("8x125 w/ sticks & snorkel on 2:00 (stretch, long strokes)")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("pull")}},
        {400, QStringList{QStringLiteral("8x50 pull on :50 — breathing 3/2 by 25")}, std::set<QString>{QStringLiteral("breath"), QStringLiteral("pull")}},
        {400, QStringList{QStringLiteral("4x100 pull on 1:30 — breathing 3/5/7/9 by 25")}, std::set<QString>{QStringLiteral("breath"), QStringLiteral("pull")}},
        {500, QStringList{QStringLiteral("300 pull on 4:30"), QStringLiteral("4x50 pull on :50 — descending 1-4")}, std::set<QString>{QStringLiteral("pull")}},
        {600, QStringList{QStringLiteral("6x100 pull on 1:25 — breathing 3-5-7-9 by 25")}, std::set<QString>{QStringLiteral("breath"), QStringLiteral("pull")}},
        {700, QStringList{QStringLiteral("300 pull on 4:30"), QStringLiteral("8x50 pull on :50 — high elbows, long stroke")}, std::set<QString>{QStringLiteral("pull")}},
        {800, QStringList{QStringLiteral("4x200 pull as free/stroke by 50 on 2:45")}, std::set<QString>{QStringLiteral("pull"), QStringLiteral("stroke")}},
        {900, QStringList{QStringLiteral("6x150 pull w/ snorkel on 2:10")}, std::set<QString>{QStringLiteral("pull")}},
        {1600, QStringList{QStringLiteral("8x200 w/ fins on 3:00 — #2, 4, 6, 8 Arizona drill")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("fins"), QStringLiteral("pull")}},
        {400, QStringList{QStringLiteral("200 IM drill on 3:00"), QStringLiteral("8x25 drill / MDPS on :30")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("im")}},
        {400, QStringList{QStringLiteral("4x100 IMO on 1:45")}, std::set<QString>{QStringLiteral("im")}},
        {500, QStringList{QStringLiteral("5x100 IM on 1:30")}, std::set<QString>{QStringLiteral("im")}},
        {600, QStringList{QStringLiteral("3x200 IM w/ fins on 3:00 (half pool kick / half pool swim)")}, std::set<QString>{QStringLiteral("fins"), QStringLiteral("im")}},
        {800, QStringList{QStringLiteral("4x200 IM dec 1-4 on 2:40")}, std::set<QString>{QStringLiteral("im")}},
        {800, QStringList{QStringLiteral("8x100 on 1:30 — free/stroke by 25, descend 1-4 and 5-8")}, std::set<QString>{QStringLiteral("stroke")}},
        {400, QStringList{QStringLiteral("8x50 on 1:00 — stroke/free by 25")}, std::set<QString>{QStringLiteral("stroke")}},
        {500, QStringList{QStringLiteral("10x50 on :50"), QStringLiteral("  1-4: stroke count -1, -2, -3"), QStringLiteral("  5-8: SC-3 with overkick"), QStringLiteral("  9-10: @ 500 pace")}, std::set<QString>{QStringLiteral("build"), QStringLiteral("stroke-count")}},
        {450, QStringList{QStringLiteral("9x50 on :50 — close descend 1-3, 4-6, 7-9")}, std::set<QString>{QStringLiteral("build")}},
        {600, QStringList{QStringLiteral("6x100 on 1:25 dec 1-3 / 4-6")}, std::set<QString>{QStringLiteral("build")}},
        {450, QStringList{QStringLiteral("6x75 on 1:10 — odd (25 + 50 sprint), even (50 + 25 sprint)")}, std::set<QString>{QStringLiteral("build"), QStringLiteral("sprint")}},
        {1000, QStringList{QStringLiteral("20x50 on :50 — stroke count descending, pace work")}, std::set<QString>{QStringLiteral("build"), QStringLiteral("stroke-count")}},
        {700, QStringList{QStringLiteral("4x175 on 2:45 as R-arm / 50 swim / 25 kick / 50 non-free")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("kick")}},
        {450, QStringList{QStringLiteral("3x150 w/ fins on 2:15 — 50 kick / 50 drill / 50 swim")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("fins")}},
        {450, QStringList{QStringLiteral("30 widths on :30 — odd underwater, even breaststroke every lane")}, std::set<QString>{QStringLiteral("drill"), QStringLiteral("underwater")}},
        {500, QStringList{QStringLiteral("20x25 on :30 w/ snorkel — skull / kick / fast underwater / build")}, std::set<QString>{QStringLiteral("kick"), QStringLiteral("skull"), QStringLiteral("underwater")}},
    };
    return pool;
}

// Blends nearness and tags into one score from 0 to 1, unlike the warm-up ranking, where a tag
// outweighs any distance. For the tag pull and a target of 500, a 500 pull block scores 0.75 +
// 0.125 = 0.875, an untagged 500 block 0.75 and a 400 pull block 0.5625 + 0.125 = 0.6875. The
// exact length without the tag thus beats the tag at 100 yards' distance.
std::vector<qsizetype> candidates(qint64 target, const RequestTags& tags)
{
    const auto& pool = blocks();
    std::vector<double> scores;
    scores.reserve(pool.size());
    for (const PreSetBlock& b : pool) {
        const double distance = double(practice_pools::yardsApart(b.yards, target));
        // Falls evenly from 1 at the target to 0 at 400 yards away and stays 0 beyond that. If the
        // target is that far from every block and no tag matches, all scores are 0 and the first
        // five blocks of the pool are returned.
        const double closeness = std::max(400.0 - distance, 0.0) / 400.0;
        // One shared tag gives 0.5 and two give 1; further matches add nothing, so a block with
        // many tags gains no extra lead.
        const double tagPart = std::min(0.5 * double(practice_pools::tagMatches(b.tags, tags)), 1.0);
        // With these weights one shared tag adds 0.125, as much as being about 67 yards nearer to
        // the target; two add 0.25, or about 133 yards.
        scores.push_back(closeness * 0.75 + tagPart * 0.25);
    }
    auto order = practice_pools::indices(pool.size());
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return scores[size_t(a)] > scores[size_t(b)]; });
    // Five blocks go on to the random pick, even if some of them score 0.
    practice_pools::keepFirst(order, 6, 5);
    return order;
}

// Takes target as a wish: the block is handed out whole, and its own yards are returned with it.
PoolPick pickPreSet(qint64 target, const RequestTags& tags, PracticeRandomState& state)
{
    const auto list = candidates(target, tags);
    const PreSetBlock& b = blocks()[size_t(list[size_t(state.pick(qsizetype(list.size())))])];
    return {b.yards, b.lines};
}

} // namespace PreSetPool

namespace PracticeGenerator {

// One entry describes a single round, and its yards cover all of its lines: the freestyle block's
// 700 is 3 × 200 + 100. drillsSegment divides by this number, so it must not be 0. The last field
// names the equipment needed and is empty except for the pull block.
const std::vector<DrillsBlock>& drillsBlocks()
{
    static const std::vector<DrillsBlock> pool{
        {QStringLiteral("Freestyle Technique"), std::set<QString>{QStringLiteral("all"), QStringLiteral("free")}, QStringList{QStringLiteral("4x50 catch-up free on 1:00"), QStringLiteral("4x50 fingertip drag on 1:00"), QStringLiteral("4x50 single-arm right / left by 25 on 1:05"), QStringLiteral("100 swim — string the drills together")}, 700, {}},
        {QStringLiteral("Butterfly Technique"), std::set<QString>{QStringLiteral("fly"), QStringLiteral("stroke")}, QStringList{QStringLiteral("4x25 fly drill (1-arm fly) on :40"), QStringLiteral("4x25 fly drill (3-3-3 left/right/full) on :40"), QStringLiteral("4x50 fly: 25 drill / 25 swim on 1:10"), QStringLiteral("4x25 build fly @ stroke pace on :45")}, 500, {}},
        {QStringLiteral("Backstroke Technique"), std::set<QString>{QStringLiteral("back"), QStringLiteral("stroke")}, QStringList{QStringLiteral("4x50 6-kick switch on 1:05"), QStringLiteral("4x50 double-arm back on 1:05"), QStringLiteral("4x50 back: 25 drill / 25 swim on 1:00"), QStringLiteral("200 back — long, smooth, pinkies first")}, 800, {}},
        {QStringLiteral("Breaststroke Technique"), std::set<QString>{QStringLiteral("breast"), QStringLiteral("stroke")}, QStringList{QStringLiteral("4x25 2-kicks-1-pull breast on :45"), QStringLiteral("4x25 breast pulldown — fingertip skim on :45"), QStringLiteral("4x50 breast: 25 drill / 25 swim on 1:10"), QStringLiteral("100 swim breast — count strokes per length")}, 500, {}},
        {QStringLiteral("IM Transitions"), std::set<QString>{QStringLiteral("all"), QStringLiteral("im"), QStringLiteral("stroke")}, QStringList{QStringLiteral("4x100 IM on 1:50 — focus the change-overs"), QStringLiteral("4x50 IM order by 25 on 1:00"), QStringLiteral("100 IM — race rhythm"), QStringLiteral("100 easy")}, 800, {}},
        {QStringLiteral("Streamlines & Walls"), std::set<QString>{QStringLiteral("all")}, QStringList{QStringLiteral("8x25 underwater dolphin off the wall on :45 (5–7 kicks min)"), QStringLiteral("4x50 swim — 5 dolphin kicks off every wall on 1:00"), QStringLiteral("4x25 turns: backstroke flip on :45"), QStringLiteral("100 swim — perfect streamlines")}, 600, {}},
        {QStringLiteral("Kick Skills"), std::set<QString>{QStringLiteral("all"), QStringLiteral("kick")}, QStringList{QStringLiteral("4x50 kick — streamline on back on 1:10"), QStringLiteral("4x50 kick — vertical 15s + 35 swim on 1:15"), QStringLiteral("4x50 kick fast (choice) on 1:10"), QStringLiteral("100 easy")}, 700, {}},
        {QStringLiteral("Pull Technique"), std::set<QString>{QStringLiteral("all"), QStringLiteral("pull")}, QStringList{QStringLiteral("4x100 pull — focus on early vertical forearm on 1:35"), QStringLiteral("4x50 sculling drills (front, mid, back) on 1:10"), QStringLiteral("200 pull — long, even strokes")}, 800, {EquipmentItem::pullBuoy}},
    };
    return pool;
}

// Returns the blocks that share the highest tag count, in pool order and without shortening the
// list. The tag stroke alone gives the butterfly, backstroke, breaststroke and IM blocks; stroke
// together with im leaves the IM block, which matches both.
std::vector<qsizetype> drillsCandidates(const RequestTags& tags)
{
    const auto& pool = drillsBlocks();
    qsizetype best = 0;
    for (const DrillsBlock& b : pool)
        best = std::max(best, practice_pools::tagMatches(b.tags, tags));
    // No match, or no tags at all, opens the whole pool. The list is therefore not empty for any
    // request, which the pick in drillsSegment depends on.
    if (best == 0)
        return practice_pools::indices(pool.size());
    std::vector<qsizetype> out;
    for (size_t i = 0; i < pool.size(); ++i) {
        // A second pass is needed because the highest count is known after the first one ends.
        if (practice_pools::tagMatches(pool[i].tags, tags) == best)
            out.push_back(qsizetype(i));
    }
    return out;
}

// Fits a block to target by repeating it, between one and four rounds. The tags choose the block
// before the yardage is looked at, so target affects the number of rounds and not the choice of
// block.
DrillsResult drillsSegment(qint64 target, const RequestTags& tags, PracticeRandomState& state)
{
    const auto list = drillsCandidates(tags);
    const DrillsBlock& b = drillsBlocks()[size_t(list[size_t(state.pick(qsizetype(list.size())))])];
    // Halves round away from zero; the quotient may be huge or negative.
    const double r = std::round(double(target) / double(b.roundYards));
    // The limits are applied while the value is still a double, since converting one outside the
    // 64-bit range would be undefined. A target of 1800 with a 700 block gives 2.57, so 3 rounds;
    // 10000 with a 500 block gives 20, cut to 4; zero or a negative target gives 1.
    const qint64 rounds = r < 1 ? 1 : (r > 4 ? 4 : qint64(r));

    PracticeSegment segment;
    segment.label = QStringLiteral("Main Set — Drills / Skills: ") + b.label;
    // From two rounds on, a heading states the count and the block's lines are indented beneath
    // it. A single round is listed plainly, without heading or indent. r of 2 or more means the
    // same as rounds of 2 or more, because the limits leave that boundary alone.
    if (r >= 2) {
        segment.lines.append(QString::number(rounds) + QStringLiteral(" rounds of:"));
        for (const QString& line : b.roundLines)
            segment.lines.append(QStringLiteral("  ") + line);
    } else {
        segment.lines = b.roundLines;
    }
    // The yards really swum, which may lie on either side of target: 3 rounds of 700 make 2100 for
    // a target of 1800, and 4 rounds of 500 make 2000 for a target of 10000.
    segment.yards = saturatingMultiply(b.roundYards, rounds);
    // The same value whatever the number of rounds.
    segment.instructionalMinutesAfter = 2;
    // The equipment travels beside the segment, as the segment's own lines and label don't list
    // it.
    return {segment, b.equipment};
}

} // namespace PracticeGenerator

} // namespace qvl
