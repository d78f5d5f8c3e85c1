/*
 * Tests the lower-cased label against the known kinds in a fixed order and lets the first match
 * choose the picker. The pickers draw on the caller's random state, so successive calls go on from
 * one another. All matched kinds then share one ending: a fresh id, adjusted send-offs, the
 * minutes after the set and, except for drills, a rebuilt label. An unknown label returns before
 * any picker or the observer is called.
 */
#include "views/training/practice/practice_set_generation.h"

#include "analysis/practice/practice_generator.h"

#include <algorithm>

namespace qvl {

namespace practice_set_generation {
namespace {

// Case-sensitive, as is containsAny(), so the text must already be lower-cased.
bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* p) { return text.startsWith(QLatin1String(p)); });
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return text.contains(QLatin1String(w)); });
}

} // namespace
} // namespace practice_set_generation

std::optional<PracticeSegment> generatePracticeSet(const QString& kind, qint64 yards,
                                                   const PracticeSetGeneration& how, PracticeRandomState& state)
{
    using practice_set_generation::containsAny;
    using practice_set_generation::startsWithAny;
    const RequestTags& tags = how.tags;
    const QString text = kind.toLower();
    const auto observe = [&how](const char* call, qint64 target) {
        if (how.observer)
            how.observer(QString::fromLatin1(call), target);
    };

    PracticeSegment segment;
    // Cleared for drills, which keep the label that drillsSegment() gave them.
    bool relabel = true;
    if (startsWithAny(text, {"warm-down", "warm down", "cool-down", "cool down", "warmdown"})) {
        // The minimum only raises the request: 50 yards asks for 100, while 800 stays 800. The
        // segment then takes the pick's own yards, not the target, so that they belong to its
        // lines.
        const qint64 target = std::max<qint64>(yards, 100);
        observe("pickWarmDown", target);
        const PoolPick pick = WarmUpPool::pickWarmDown(target, tags, state);
        segment.label = QStringLiteral("Warm-Down");
        segment.lines = pick.lines;
        segment.yards = pick.yards;
    } else if (startsWithAny(text, {"warm-up", "warm up", "warmup"})) {
        const qint64 target = std::max<qint64>(yards, 300);
        observe("pickWarmUp", target);
        const PoolPick pick = WarmUpPool::pickWarmUp(target, tags, state);
        segment.label = QStringLiteral("Warm-Up");
        segment.lines = pick.lines;
        segment.yards = pick.yards;
    } else if (startsWithAny(text, {"pre-set", "preset", "pre set"})) {
        const qint64 target = std::max<qint64>(yards, 200);
        observe("pickPreSet", target);
        const PoolPick pick = PreSetPool::pickPreSet(target, tags, state);
        segment.label = QStringLiteral("Pre-Set");
        segment.lines = pick.lines;
        segment.yards = pick.yards;
    } else if (text.contains(QLatin1String("main set")) || text.startsWith(QLatin1String("main"))) {
        // The drills test applies within a main set label: "Main Set: Technique" goes to
        // drillsSegment() even when the practice focus is something else.
        if (how.practiceFocus == PracticeFocus::drillsSkills || containsAny(text, {"drill", "skill", "technique"})) {
            const qint64 target = std::max<qint64>(yards, 400);
            observe("drillsSegment", target);
            segment = PracticeGenerator::drillsSegment(target, tags, state).segment;
            relabel = false;
        } else {
            const qint64 target = std::max<qint64>(yards, 500);
            observe("pickMainSetTemplate", target);
            const PracticeFocus pickFocus =
                how.mainSetFocus == PracticeFocus::auto_ ? PracticeFocus::midD : how.mainSetFocus;
            const MainSetTemplate chosen = PracticeGenerator::pickMainSetTemplate(pickFocus, target, state, how.unavailable,
                                                                                  how.zone, how.customTemplates);
            // The same target serves for choosing the template and for fitting it; lines and yards
            // are both taken from the fitted result, not from the template's base.
            const PracticeGenerator::FittedSet fitted = PracticeGenerator::fitSetToYards(chosen.base, target);
            segment.label = QStringLiteral("Main Set: ") + chosen.name;
            segment.lines = fitted.lines;
            segment.yards = fitted.yards;
        }
    } else {
        return std::nullopt;
    }
    // Given on each call, also over an id that drillsSegment() may have set, so a regenerated set
    // does not share the id of the one it replaces.
    segment.id = QUuid::createUuid();
    segment.lines = PracticeGenerator::adjustIntervals(segment.lines, how.level, 0, how.roundToFive);
    segment.instructionalMinutesAfter = 2;
    // Comes after the send-offs are adjusted, so the labelling sees the final lines.
    if (relabel)
        segment = PracticeGenerator::labelMainSetSegment(segment, how.labelFocus);
    return segment;
}

} // namespace qvl
