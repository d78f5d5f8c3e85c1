// Generating a whole practice from a request.

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_pools.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace practice_generator_test {
namespace {

using namespace PracticeGenerator;

// Noon local time keeps the date clear of midnight when it is converted to UTC. Without a target
// the yards come from the minutes and the level. The fixed seed keeps the picks the same from run
// to run.
PracticeRequest request(qint64 minutes = 90, std::optional<qint64> target = std::nullopt)
{
    PracticeRequest r;
    r.date = QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::LocalTime).toUTC();
    r.level = TrainingLevel::college;
    r.focus = PracticeFocus::distance;
    r.durationMinutes = minutes;
    r.targetYards = target;
    r.variationSeed = 7;
    return r;
}

// One lane with this many swimmers. Zero adds no crowd seconds and leaves the send-offs rounded,
// so tests can compare lines with a plain call to adjustIntervals.
PoolSetup crowdOf(qint64 swimmers)
{
    PoolSetup pool;
    LaneAssignment lane;
    lane.swimmerCount = swimmers;
    pool.laneAssignments = {lane};
    return pool;
}

// A practice without its ids, for comparing two generations.
struct Content {
    PracticeFocus focus;
    std::vector<std::tuple<QString, QStringList, qint64, qint64>> segments;
    qint64 totalYards;
    qint64 estimatedMinutes;
    QStringList notes;
    std::set<EquipmentItem> equipment;
    bool operator==(const Content&) const = default;
};

Content contentOf(const Practice& p)
{
    Content c{p.focus, {}, p.totalYards, p.estimatedMinutes, p.notes, p.requiredEquipment};
    for (const PracticeSegment& s : p.segments)
        c.segments.emplace_back(s.label, s.lines, s.yards, s.instructionalMinutesAfter);
    return c;
}

// The multiplicative inverse of an odd number modulo 2^64 (Newton's method).
quint64 inverse(quint64 a)
{
    // An odd number is its own inverse modulo 8, so the start is right in 3 bits. Each step
    // doubles that: 6, 12, 24, 48, 96, so the loop goes past the 64 bits needed. Unsigned
    // wrap-around does the modulo. An even number has no inverse.
    quint64 x = a;
    for (int i = 0; i < 6; ++i)
        x *= 2 - a * x;
    return x;
}

TEST(PracticeSeedTest, DateDurationOffsetAndSeed)
{
    PracticeRequest r = request();
    r.variationSeed = 0;
    // Year × 1000 + day of the year + minutes × 7: 4 March 2025 is day 63, so 2025063 + 630 =
    // 2025693.
    const quint64 base = 2025u * 1000u + 63u + 90u * 7u;
    EXPECT_EQ(seedState(r).value, base);
    // Without a seed nothing but the date, the duration and the offset counts.
    PracticeRequest other = r;
    other.level = TrainingLevel::masters;
    other.focus = PracticeFocus::sprint;
    other.targetYards = 1234;
    other.specialRequests = QStringLiteral("kick");
    EXPECT_EQ(seedState(other).value, base);
    // The offset counts 31 per second. A negative value wraps in 64 unsigned bits, which comes out
    // as a plain subtraction from the base.
    other.intervalOffsetSeconds = -1;
    EXPECT_EQ(seedState(other).value, base - 31u);
    other.durationMinutes = -5; // wraps like the offset
    EXPECT_EQ(seedState(other).value, 2025063u - 35u - 31u);

    r.variationSeed = 3;
    EXPECT_EQ(seedState(r).value, base ^ (3u * 0x9E3779B97F4A7C15ull));
    // This seed times the constant equals base, so the XOR gives 0. A zero state is replaced with
    // a fixed nonzero one.
    r.variationSeed = base * inverse(0x9E3779B97F4A7C15ull);
    EXPECT_EQ(seedState(r).value, 0xDEADBEEFu);
}

TEST(GenerateTest, SameRequestSamePractice)
{
    PracticeRequest r = request();
    // The automatic focus must be settled from the request as well, or two calls could differ.
    r.focus = PracticeFocus::auto_;
    r.specialRequests = QStringLiteral("kick, starts off the blocks");
    r.sprintYards = 500;
    const Practice a = generate(r);
    const Practice b = generate(r);
    EXPECT_EQ(contentOf(a), contentOf(b));
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.focus, PracticeFocus::auto_);
    EXPECT_EQ(a.date, r.date);
    std::set<QUuid> ids;
    for (const PracticeSegment& s : a.segments)
        ids.insert(s.id);
    EXPECT_EQ(ids.size(), a.segments.size());
}

TEST(GenerateTest, TargetFromMinutesByLevel)
{
    // College swims 75 yards a minute and Masters 55: 90 × 75 = 6750 and 90 × 55 = 4950. The check
    // with 500 more yards shows that the content does depend on the target.
    for (const auto& [level, yards] : {std::pair{TrainingLevel::college, 6750}, std::pair{TrainingLevel::masters, 4950}}) {
        PracticeRequest fromMinutes = request(90);
        fromMinutes.level = level;
        PracticeRequest explicitTarget = fromMinutes;
        explicitTarget.targetYards = yards;
        EXPECT_EQ(contentOf(generate(fromMinutes)), contentOf(generate(explicitTarget)));
        explicitTarget.targetYards = yards + 500;
        EXPECT_NE(contentOf(generate(fromMinutes)), contentOf(generate(explicitTarget)));
    }
}

bool hasLabel(const Practice& p, const QString& head)
{
    return std::any_of(p.segments.begin(), p.segments.end(),
                       [&](const PracticeSegment& s) { return s.label.startsWith(head); });
}

TEST(GenerateTest, SprintBonusAndStarts)
{
    using F = PracticeFocus;
    struct Case {
        F focus;
        std::optional<qint64> sprint;
        bool bonus;
    };
    // The bonus starts at 300 sprint yards, not at 299. The sprint, drills and recovery focuses
    // refuse it even at 800, and with no sprint yards given there is none.
    const Case cases[] = {{F::distance, 299, false}, {F::distance, 300, true}, {F::midD, 800, true},
                          {F::sprint, 800, false},   {F::drillsSkills, 800, false}, {F::recovery, 800, false},
                          {F::im, std::nullopt, false}};
    for (const Case& c : cases) {
        PracticeRequest r = request(120);
        r.focus = c.focus;
        r.sprintYards = c.sprint;
        EXPECT_EQ(hasLabel(generate(r), QStringLiteral("Sprint Bonus")), c.bonus) << int(c.focus);
    }

    PracticeRequest r = request(120);
    r.sprintYards = 500;
    r.specialRequests = QStringLiteral("race starts");
    const Practice p = generate(r);
    std::vector<QString> heads;
    for (const PracticeSegment& s : p.segments)
        heads.push_back(s.label.section(QStringLiteral(" — "), 0, 0));
    // Gives the index of a head, or the number of heads when it is absent, so a missing segment
    // fails the comparisons below. Position 2 is left for the main set.
    const auto at = [&](const char* head) {
        return std::find(heads.begin(), heads.end(), QString::fromUtf8(head)) - heads.begin();
    };
    EXPECT_EQ(at("Warm-Up"), 0);
    EXPECT_EQ(at("Pre-Set"), 1);
    EXPECT_EQ(at("Sprint Bonus"), 3);
    EXPECT_EQ(at("Starts / Blocks Work"), 4);
    EXPECT_EQ(at("Warm-Down"), qsizetype(heads.size()) - 1);
}

TEST(GenerateTest, KickAndPullYardsSteerOnlyThePreSet)
{
    for (quint64 seed = 1; seed <= 12; ++seed) {
        for (const auto& [kick, tagged] : {std::pair<qint64, bool>{400, false}, std::pair<qint64, bool>{401, true}}) {
            PracticeRequest r = request(80, 6000);
            r.variationSeed = seed;
            r.kickYards = kick;
            r.poolSetup = crowdOf(0);
            // Repeats the generator's draws by hand. The picks share one state, so they must run
            // in its order: warm-up, warm-down, pre-set, though the warm-down ends the practice.
            // The first two get empty tags; the kick tag, which needs more than 400 yards, goes to
            // the pre-set alone.
            PracticeRandomState state = seedState(r);
            const SegmentBudget budget = segmentBudget(6000, PracticeFocus::distance);
            WarmUpPool::pickWarmUp(budget.warmUp, {}, state);
            WarmUpPool::pickWarmDown(budget.warmDown, {}, state);
            const RequestTags tags = tagged ? RequestTags{QStringLiteral("kick")} : RequestTags{};
            const PoolPick preSet = PreSetPool::pickPreSet(budget.preSet, tags, state);
            const Practice p = generate(r);
            EXPECT_EQ(p.segments[1].yards, preSet.yards) << seed;
            EXPECT_EQ(p.segments[1].lines, adjustIntervals(preSet.lines, TrainingLevel::college, 0, true)) << seed;
        }
    }
}

TEST(GenerateTest, FittingTheTotal)
{
    bool sawBonus = false;
    bool sawOver = false;
    bool sawUnder = false;
    // 31 targets × 6 seeds × 3 focuses make 558 practices. The flags record that both outcomes
    // came up; without them a branch that was not entered would pass unnoticed.
    for (qint64 target = 1500; target <= 9000; target += 250) {
        for (quint64 seed = 0; seed < 6; ++seed) {
            for (PracticeFocus focus : {PracticeFocus::distance, PracticeFocus::sprint, PracticeFocus::drillsSkills}) {
                PracticeRequest r = request(90, target);
                r.variationSeed = seed;
                r.focus = focus;
                const Practice p = generate(r);
                const qint64 diff = p.totalYards - target;
                const QString note = p.notes.back();
                if (note.startsWith(QStringLiteral("Short-practice floor")))
                    continue;
                // Up to 100 yards either way counts as on target and adds no note, so the interval
                // note stays last.
                if (std::abs(diff) <= 100) {
                    EXPECT_TRUE(note.startsWith(QStringLiteral("Intervals"))) << note.toStdString();
                    continue;
                }
                // QString::number writes a minus itself, so just the plus is added: 3150 yards for
                // a target of 3000 reads +150.
                const QString expected = QStringLiteral("Came in ") + (diff >= 0 ? QStringLiteral("+") : QString())
                                         + QString::number(diff) + QStringLiteral(" yards vs target ")
                                         + QString::number(target) + QStringLiteral(". Adjust main set reps if desired.");
                EXPECT_EQ(note, expected);
                // Still over after the trim: the warm-up is the shortest one.
                if (diff > 0) {
                    sawOver = true;
                    EXPECT_EQ(p.segments[0].yards, WarmUpPool::shortestWarmUp().yards);
                } else {
                    sawUnder = true;
                }
            }
        }
    }
    // The filler bonus comes at most once, right before the warm-down. A Sprint Bonus label would
    // not match this prefix.
    for (qint64 target = 1500; target <= 9000; target += 250) {
        PracticeRequest r = request(90, target);
        r.focus = PracticeFocus::im;
        const Practice p = generate(r);
        const auto bonuses = std::count_if(p.segments.begin(), p.segments.end(), [](const PracticeSegment& s) {
            return s.label.startsWith(QStringLiteral("Bonus"));
        });
        EXPECT_LE(bonuses, 1);
        if (bonuses == 1) {
            sawBonus = true;
            EXPECT_TRUE(p.segments[p.segments.size() - 2].label.startsWith(QStringLiteral("Bonus")));
            EXPECT_TRUE(p.segments.back().label.startsWith(QStringLiteral("Warm-Down")));
        }
    }
    EXPECT_TRUE(sawOver);
    EXPECT_TRUE(sawUnder);
    EXPECT_TRUE(sawBonus);
}

TEST(GenerateTest, ShortPracticeFloor)
{
    // 500 yards is too little for the normal split. The shortest warm-up and warm-down are used
    // and the main set keeps at least 300 yards, so the total may pass the target.
    PracticeRequest r = request(90, 500);
    r.poolSetup = crowdOf(0);
    const Practice p = generate(r);
    EXPECT_EQ(p.notes.back(), QStringLiteral("Short-practice floor — trimmed warm-up to fit target."));
    EXPECT_EQ(p.segments.front().lines,
              adjustIntervals(WarmUpPool::shortestWarmUp().lines, TrainingLevel::college, 0, true));
    EXPECT_EQ(p.segments.back().yards, WarmUpPool::shortestWarmDown().yards);
    EXPECT_GE(p.segments[2].yards, 300);
    EXPECT_EQ(p.segments.size(), 4u);
}

TEST(GenerateTest, NotesInOrder)
{
    // 40000 yards is more than the sets can fill, which brings out the shortfall note, last after
    // the zone and the intervals.
    PracticeRequest r = request(90, 40000);
    r.energyZone = EnergyZone::en2;
    r.intervalOffsetSeconds = 8;
    Practice p = generate(r);
    ASSERT_EQ(p.notes.size(), 3);
    EXPECT_EQ(p.notes[0], zoneDescription(EnergyZone::en2));
    EXPECT_EQ(p.notes[1], QStringLiteral("Intervals at collegiate base. User offset: +8s per interval."));
    EXPECT_TRUE(p.notes[2].startsWith(QStringLiteral("Came in -")));

    r.intervalOffsetSeconds = -8;
    // This zone yields no note, so the interval note moves up to index 0. An offset of 0, as in
    // the last check, drops the user part.
    r.energyZone = EnergyZone::meet; // no description
    r.level = TrainingLevel::ageGroup10U;
    p = generate(r);
    EXPECT_EQ(p.notes[0], QStringLiteral("Intervals scaled for 10 & Under. User offset: -8s per interval."));
    EXPECT_EQ(intervalNote(TrainingLevel::highSchool, 0), QStringLiteral("Intervals scaled for HS."));
}

TEST(GenerateTest, LaneCrowdShiftsSendOffs)
{
    // At College the factor is exactly 1, so practices that differ only in
    // lane load differ by the difference of their crowd seconds. The lane load
    // is not part of the seed: every practice here makes the same picks.
    PracticeRequest r = request(90);
    auto atCrowd = [&](qint64 crowd) {
        r.poolSetup = crowdOf(crowd);
        return generate(r);
    };
    const Practice ten = atCrowd(10);
    // Swimmers in the lane, and the seconds added compared with a lane of 10. The values fit 2
    // seconds per full pair past 10: 23 has 6 pairs, so 12; 24 has 7, so 14. 40 gives 14 as well,
    // so the growth has stopped by then.
    const std::pair<qint64, qint64> cases[] = {{11, 0}, {12, 2}, {23, 12}, {24, 14}, {40, 14}};
    for (const auto& [crowd, shift] : cases) {
        const Practice p = atCrowd(crowd);
        ASSERT_EQ(p.segments.size(), ten.segments.size());
        for (size_t i = 0; i < p.segments.size(); ++i)
            EXPECT_EQ(p.segments[i].lines, adjustIntervals(ten.segments[i].lines, r.level, shift, false)) << crowd;
    }
    // Below 5 swimmers nothing is added, and below 10 the send-offs round.
    EXPECT_EQ(contentOf(atCrowd(5)), contentOf(atCrowd(0)));
    EXPECT_NE(contentOf(atCrowd(5)), contentOf(atCrowd(8)));
    EXPECT_NE(contentOf(atCrowd(9)), contentOf(ten));
}

TEST(GenerateTest, MinutesSegmentsAndLabels)
{
    PracticeRequest r = request(90);
    r.instructionalTimeMinutes = 5;
    const Practice p = generate(r);
    const qint64 n = qint64(p.segments.size());
    // At 75 yards a minute, plus 5 minutes in the gaps between segments, which are one fewer than
    // the segments. For 1000 yards, 13.33 rounds to 13, and 4 more give 17.
    EXPECT_EQ(p.estimatedMinutes, qint64(std::round(double(p.totalYards) / 75.0)) + 5 * (n - 1));
    EXPECT_EQ(estimatedMinutes(1000, TrainingLevel::college, 4), 17);
    qint64 sum = 0;
    for (const PracticeSegment& s : p.segments) {
        sum += s.yards;
        // The segment carries 2 minutes although the request says 5 and the total above counts 5
        // per gap.
        EXPECT_EQ(s.instructionalMinutesAfter, 2);
        EXPECT_TRUE(s.label.contains(QStringLiteral(" — Distance"))) << s.label.toStdString();
    }
    EXPECT_EQ(p.totalYards, sum);
    EXPECT_TRUE(p.segments[2].label.startsWith(QStringLiteral("Main Set — Distance")));

    // The drills main set keeps its own label and the request's minutes.
    r.focus = PracticeFocus::drillsSkills;
    const Practice drills = generate(r);
    EXPECT_TRUE(drills.segments[2].label.startsWith(QStringLiteral("Main Set — Drills / Skills: ")));
    EXPECT_EQ(drills.segments[2].instructionalMinutesAfter, 5);
}

TEST(GenerateTest, AbsurdNumbersGiveAPractice)
{
    const qint64 big = std::numeric_limits<qint64>::max();
    // The same number also serves as pause and interval offset, so zero, negative and very large
    // values run through the products together. At least the four basic segments must still come
    // out.
    for (qint64 minutes : {qint64(0), qint64(-5), qint64(1'000'000'000'000'000)}) {
        PracticeRequest r = request(minutes);
        r.instructionalTimeMinutes = minutes;
        r.intervalOffsetSeconds = minutes;
        const Practice p = generate(r);
        EXPECT_GE(p.segments.size(), 4u) << minutes;
    }
    // Signed overflow is undefined in C++, so sums and products with these limits have to be
    // clamped: the estimate stays at the largest qint64 instead of wrapping.
    PracticeRequest r = request(90, big);
    r.sprintYards = big;
    r.kickYards = big;
    r.instructionalTimeMinutes = big;
    r.intervalOffsetSeconds = std::numeric_limits<qint64>::min();
    r.poolSetup = crowdOf(big);
    const Practice p = generate(r);
    EXPECT_EQ(p.estimatedMinutes, big);
    r.targetYards = std::numeric_limits<qint64>::min();
    EXPECT_EQ(generate(r).notes.back(), QStringLiteral("Short-practice floor — trimmed warm-up to fit target."));
}

TEST(GenerateTest, BonusAndStartsOptions)
{
    EXPECT_EQ(bonusSegment(150, PracticeFocus::distance).yards, 100); // tie: the smaller
    // Targets outside the range get the nearest end: -20 yields 4 × 25 = 100 yards, and 5000
    // yields 400.
    EXPECT_EQ(bonusSegment(-20, PracticeFocus::stroke).lines, QStringList{QStringLiteral("4x25 stroke @ 200 pace on :45")});
    EXPECT_EQ(bonusSegment(5000, PracticeFocus::recovery).yards, 400);
    EXPECT_EQ(bonusSegment(5000, PracticeFocus::sprint).label, QStringLiteral("Bonus"));
    for (quint64 seed : {1ull, 2ull, 3ull, 99ull}) {
        PracticeRandomState state{seed};
        // 450 lies midway between the 400 and 500 options, so a draw decides. The twin state makes
        // that draw by itself; equal values afterwards show that sprintBonusSegment drew once, as
        // an extra draw would shift later picks.
        PracticeRandomState expected{seed};
        const qsizetype index = expected.pick(2);
        const PracticeSegment s = sprintBonusSegment(450, state);
        EXPECT_EQ(s.yards, index == 0 ? 400 : 500);
        EXPECT_EQ(state.value, expected.value);
    }
    const SegmentBudget b = segmentBudget(1000, PracticeFocus::sprint);
    EXPECT_EQ(b.warmUp, 220);
    EXPECT_EQ(b.preSet, 250);
    EXPECT_EQ(b.warmDown, 110);
}

} // namespace
} // namespace practice_generator_test
} // namespace qvl
