/*
 * Turns a goal time into split times, and a held split back into a final time, with one model:
 * segments get relative weights, the weights are scaled to add up to the goal plus the dive
 * allowance, and the allowance then comes off the first segment. makeRacePacePlan joins the splits
 * with the average paces, and text() writes the plan out. Rounding is left to the plan and the
 * averages, so the raw split times still add up to the goal.
 */
#include "analysis/tools/race_pace.h"

#include "analysis/relay_seed.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <cmath>

namespace qvl {

namespace {

// A race is cut into whole segments; a rest shorter than a segment is left
// out (1650 in segments of 100 is 16 segments).
qint64 segmentCount(qint64 distance, qint64 splitLength)
{
    return splitLength >= 1 ? distance / splitLength : 0;
}

} // namespace

QString racePaceStrategyTitle(RacePaceStrategy strategy)
{
    switch (strategy) {
    case RacePaceStrategy::even: return QStringLiteral("Even");
    case RacePaceStrategy::negative: return QStringLiteral("Negative split");
    case RacePaceStrategy::positive: return QStringLiteral("Positive split");
    }
    return {};
}

std::vector<double> racePaceSplitTimes(qint64 distance, qint64 splitLength, RacePaceStrategy strategy, double goal,
                                       double percent)
{
    // The negated test turns a NaN goal away too.
    if (!(goal > 0) || splitLength < 1)
        return {};
    const qint64 n = segmentCount(distance, splitLength);
    if (n < 1)
        return {};
    if (n == 1)
        return {goal};

    const double p = (percent < 0 ? 0 : percent) / 100;
    double f = 1;
    if (strategy == RacePaceStrategy::negative)
        f = 1 - p;
    else if (strategy == RacePaceStrategy::positive)
        f = 1 + p;
    // The first half has weight 1 and the second half f; with an odd count the middle segment
    // takes their mean. Five segments at 2 percent negative: h is 2, and the weights are 1, 1,
    // 0.99, 0.98, 0.98.
    const double m = (f + 1) * 0.5;
    const qint64 h = n / 2;

    std::vector<double> weights;
    weights.reserve(size_t(n));
    double sum = 0;
    for (qint64 i = 0; i < n; ++i) {
        const double w = i < h ? 1 : (i < n - h ? m : f);
        weights.push_back(w);
        sum += w;
    }
    // A large percent can cancel the weights out: 200 percent negative over two segments gives 1
    // and -1, a sum of 0 to divide by.
    if (!(sum > 0))
        return {};
    // A 200 in 50s with an even goal of 120: unit is 122.5 / 4 = 30.625, the first split drops to
    // 28.125, and 28.125 + 3 * 30.625 is 120 again.
    const double unit = (goal + racePaceDiveAllowance) / sum;
    for (double& w : weights)
        w *= unit;
    weights.front() -= racePaceDiveAllowance;
    return weights;
}

double racePaceFinalTime(qint64 distance, qint64 splitLength, double split)
{
    if (!(split > 0) || splitLength < 1)
        return 0;
    const qint64 n = segmentCount(distance, splitLength);
    if (n < 1)
        return 0;
    // A lone segment already includes the dive, so no allowance comes off; racePaceSplitTimes
    // likewise returns the goal as its only split.
    if (n == 1)
        return split;
    return split * double(n) - racePaceDiveAllowance;
}

RacePaceAverages racePaceAverages(qint64 distance, Course course, double goal)
{
    RacePaceAverages out;
    if (!(goal > 0) || distance < 1)
        return out;
    const double poolLength = course == Course::lcm ? 50 : 25;
    const double lengths = double(distance) / poolLength;
    out.perLength = lengths > 0 ? roundedToHundredths(goal / lengths) : 0;
    const double unit = goal / double(distance);
    out.per50 = roundedToHundredths(unit * 50);
    out.per100 = roundedToHundredths(unit * 100);
    // Under 100 there is no second whole 50 to compare with. The branch also keeps the integer
    // division distance / 50 from giving 0 as a divisor.
    if (distance < 100)
        out.per50AfterDive = roundedToHundredths(goal);
    else
        out.per50AfterDive = roundedToHundredths((goal + racePaceDiveAllowance) / double(distance / 50));
    return out;
}

RacePacePlan makeRacePacePlan(double goal, qint64 distance, qint64 splitLength, Course course,
                              RacePaceStrategy strategy, double percent)
{
    RacePacePlan plan;
    plan.goal = goal;
    plan.distance = distance;
    plan.splitLength = splitLength;
    plan.course = course;
    plan.strategy = strategy;
    plan.percent = percent;

    const std::vector<double> times = racePaceSplitTimes(distance, splitLength, strategy, goal, percent);
    plan.splits.reserve(times.size());
    double running = 0;
    qint64 number = 0;
    for (const double t : times) {
        ++number;
        running += t;
        // Rounding the running sum, instead of adding rounded splits, keeps rounding errors from
        // piling up down the list.
        plan.splits.push_back({number, number * splitLength, roundedToHundredths(t), roundedToHundredths(running)});
    }
    const RacePaceAverages averages = racePaceAverages(distance, course, goal);
    plan.perLength = averages.perLength;
    plan.per50 = averages.per50;
    plan.per100 = averages.per100;
    return plan;
}

QString RacePacePlan::text() const
{
    const bool comma = usesDecimalComma();
    const auto time = [comma](double seconds) {
        QString t = formatSwimTime(seconds, false);
        if (comma)
            t.replace(QLatin1Char('.'), QLatin1Char(','));
        return t;
    };
    QString out = QString::number(distance) + QLatin1Char(' ') + relayCourseText(course) + QStringLiteral(" \u2014 goal ") +
                  time(goal) + QStringLiteral(" (") + racePaceStrategyTitle(strategy);
    // An even plan ignores the percent, so the head line leaves it out.
    if (strategy != RacePaceStrategy::even)
        out += QLatin1Char(' ') + fixedNumberText(percent, 1) + QLatin1Char('%');
    out += QStringLiteral(")\n");
    for (const RacePaceSplit& s : splits)
        out += QStringLiteral("Split ") + QString::number(s.number) + QStringLiteral(" (") +
               QString::number(s.distanceAt) + QStringLiteral("): ") + time(s.split) + QStringLiteral("   ") +
               time(s.cumulative) + QLatin1Char('\n');
    out += QStringLiteral("Per length: ") + time(perLength) + QStringLiteral("  Per 50: ") + time(per50) +
           QStringLiteral("  Per 100: ") + time(per100) + QLatin1Char('\n');
    return out;
}

} // namespace qvl
