/*
 * Turns a practice request into a full practice. One random state, seeded from the request, is
 * handed by reference through the steps, so the order of the draws is part of the result: moving a
 * draw changes the practice a given request yields. generate settles the focus and the target,
 * draws warm-up, warm-down and pre-set, adds extras, and fits a main set to the yards left over.
 * It then corrects a large miss, rewrites the intervals, writes the notes and extends the labels
 * last, because earlier steps find segments by their plain labels.
 */
#include "analysis/practice/practice_generator.h"

#include "analysis/practice/main_set_library.h"
#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/saturating_arithmetic.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qvl {

namespace practice_generator {
namespace {

// The difference saturates instead of overflowing. The lowest value has no positive counterpart,
// so it becomes the highest one before std::abs could meet it.
qint64 yardsApart(qint64 a, qint64 b)
{
    const qint64 d = saturatingSubtract(a, b);
    return d == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(d);
}

// A plain, case-sensitive substring search: callers lower-case the text first, and a keyword also
// matches inside a longer word. The spaces in a keyword such as " im " keep it from doing so.
bool containsAny(const QString& text, std::initializer_list<const char*> keywords)
{
    return std::any_of(keywords.begin(), keywords.end(),
                       [&](const char* k) { return text.contains(QString::fromUtf8(k)); });
}

PracticeSegment makeSegment(const QString& label, const QStringList& lines, qint64 yards)
{
    PracticeSegment s;
    s.label = label;
    s.lines = lines;
    s.yards = yards;
    // A starting value; generate replaces it with the request's instructional time before the
    // minutes are estimated.
    s.instructionalMinutesAfter = 2;
    return s;
}

// The yards are written by hand and nothing derives them from the lines, so both must change
// together: 3x (25 + 50) and 3x (50 + 100) make 225 + 450 = 675.
struct Option {
    qint64 yards;
    QStringList lines;
};

// sprintBonusSegment draws between the two nearest entries, so the list needs at least two.
const std::vector<Option>& sprintBonusOptions()
{
    static const std::vector<Option> options{
        {400, {QStringLiteral("8x25 FAST on :40 — max effort"), QStringLiteral("8x25 easy between efforts")}},
        {500, {QStringLiteral("4x (4x25 on :30 — breakout focus + 25 easy)")}},
        {600, {QStringLiteral("4x (3x25 + 75 easy on 1:30)"), QStringLiteral("— 25s all-out sprint, 75s recovery")}},
        {800, {QStringLiteral("2x (4x25 fast on :45 + 100 easy)"), QStringLiteral("2x (2x50 @ 100 pace on 1:00 + 100 easy)")}},
    };
    return options;
}

// One entry is drawn by its position, so reordering the list changes which one a given request
// gets.
const std::vector<Option>& startsOptions()
{
    static const std::vector<Option> options{
        {200, {QStringLiteral("Off the blocks — 4x25 on 1:30"), QStringLiteral("  Focus: reaction, streamline, first breakout cycle"),
               QStringLiteral("2x50 from the blocks on 2:00 — race pace finish")}},
        {200, {QStringLiteral("OTB starts — 4x25 on 1:00, fast to 15m"), QStringLiteral("  Rehearse dive entry angle + streamline"),
               QStringLiteral("+ 4x25 build from the blocks on :45")}},
        {675, {QStringLiteral("Race starts — 3x (25 OTB + 50 easy)"), QStringLiteral("Then: 3x (50 OTB fast + 100 easy)")}},
    };
    return options;
}

// Every list must hold an entry, because bonusSegment takes the front of the sorted order
// unchecked. Lists run from few to many yards, which lets the smaller option win a tie.
const std::vector<Option>& bonusOptions(PracticeFocus focus)
{
    static const std::vector<Option> distance{
        {100, {QStringLiteral("100 long aerobic on 1:30")}},
        {200, {QStringLiteral("4x50 on :50 dec 1-4")}},
        {400, {QStringLiteral("400 long free on 5:30")}},
        {600, {QStringLiteral("6x100 on 1:25 — dec 1-3, 4-6")}},
    };
    static const std::vector<Option> sprint{
        {100, {QStringLiteral("4x25 GO on :40 — max effort")}},
        {200, {QStringLiteral("8x25 FAST on :40 — max effort")}},
        {400, {QStringLiteral("4x (3x25 sprint on :40 + 25 easy)")}},
        {600, {QStringLiteral("4x (4x25 on :40 — sprint + 50 easy)")}},
    };
    static const std::vector<Option> stroke{
        {100, {QStringLiteral("4x25 stroke @ 200 pace on :45")}},
        {200, {QStringLiteral("4x50 stroke on :55 — build each 25")}},
        {400, {QStringLiteral("4x100 stroke on 1:45 — dec 1-4")}},
    };
    static const std::vector<Option> im{
        {100, {QStringLiteral("4x25 IMO on :30")}},
        {200, {QStringLiteral("200 IM on 3:30 — focus transitions")}},
        {400, {QStringLiteral("4x100 IMO on 1:45")}},
    };
    static const std::vector<Option> drills{
        {100, {QStringLiteral("4x25 drill / swim by 25 — choice stroke on :40")}},
        {200, {QStringLiteral("4x50 drill on :60 — single-arm + catch-up")}},
        {400, {QStringLiteral("4x100 drill / swim by 25 on 1:50")}},
    };
    static const std::vector<Option> recovery{
        {100, {QStringLiteral("100 easy")}},
        {200, {QStringLiteral("200 choice — long strokes")}},
        {400, {QStringLiteral("4x100 easy on 1:45")}},
    };
    switch (focus) {
    case PracticeFocus::sprint: return sprint;
    case PracticeFocus::stroke: return stroke;
    case PracticeFocus::im: return im;
    case PracticeFocus::drillsSkills: return drills;
    case PracticeFocus::recovery: return recovery;
    // generate never passes auto_, since resolveFocus has replaced it by then; a direct caller
    // gets the distance list.
    case PracticeFocus::auto_:
    case PracticeFocus::distance:
    case PracticeFocus::midD: return distance;
    }
    return distance;
}

// Option indices sorted by nearness to `yards`, equal ones in list order.
std::vector<size_t> nearestOptions(const std::vector<Option>& options, qint64 yards)
{
    std::vector<size_t> order(options.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort is needed for ties. For 450 yards the sprint bonus options of 400 and 500 are
    // both 50 away and stay in list order, so the same request keeps giving the same choice.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return yardsApart(options[a].yards, yards) < yardsApart(options[b].yards, yards);
    });
    return order;
}

qint64 sumOfYards(const std::vector<PracticeSegment>& segments)
{
    qint64 sum = 0;
    for (const PracticeSegment& s : segments)
        sum = saturatingAdd(sum, s.yards);
    return sum;
}

// Carries the equipment beside the segment, because it ends up on the practice as a whole.
struct MainSet {
    PracticeSegment segment;
    std::set<EquipmentItem> equipment;
};

} // namespace
} // namespace practice_generator


// From two rounds up a heading comes first and the lines are indented beneath it; a single round
// is listed bare. Extras and the note follow once, outside the rounds. setKind later searches this
// text, so a word in a note can decide the kind shown in the label.
QStringList displayLines(const SetTemplate& set)
{
    QStringList out;
    if (set.rounds >= 2) {
        out << QString::number(set.rounds) + QStringLiteral(" rounds of:");
        for (const SetLine& line : set.lines)
            out << QStringLiteral("  ") + line.text();
    } else {
        for (const SetLine& line : set.lines)
            out << line.text();
    }
    out << set.extras;
    if (set.notes)
        out << QStringLiteral("— ") + *set.notes;
    return out;
}

namespace PracticeGenerator {

// Just the calendar day, duration, interval offset and variation seed enter; focus, level and
// target yards do not. For 1 February 2025, 90 minutes and no offset the base is 2025000 + 32 +
// 630 = 2025662, and a variation seed of 0 leaves it unchanged.
PracticeRandomState seedState(const PracticeRequest& request)
{
    const QDate day = sharedGregorianCalendar().day(request.date);
    // An invalid date counts as day 1 of year 0, so it still gives a repeatable state.
    const qint64 year = day.isValid() ? day.year() : 0;
    const qint64 dayOfYear = day.isValid() ? day.dayOfYear() : 1;
    // Unsigned arithmetic wraps; a negative duration or offset enters as its
    // two's-complement bit pattern.
    const quint64 base = quint64(year) * 1000u + quint64(dayOfYear) + quint64(request.durationMinutes) * 7u
                         + quint64(request.intervalOffsetSeconds) * 31u;
    const quint64 mix = request.variationSeed * 0x9E3779B97F4A7C15ull;
    // Equal values would cancel to 0 under the exclusive or; the constant keeps the state from
    // ever being 0.
    return {base == mix ? 0xDEADBEEFull : base ^ mix};
}

// The tests run in order of priority and the first match wins: "easy sprint" gives recovery. A
// draw happens just when the focus is auto_ and no keyword matches; otherwise the state stays
// untouched for the steps that follow.
PracticeFocus resolveFocus(const PracticeRequest& request, PracticeRandomState& state)
{
    if (request.focus != PracticeFocus::auto_)
        return request.focus;
    const QString text = request.specialRequests.toLower();
    if (practice_generator::containsAny(text, {"recover", "easy"}))
        return PracticeFocus::recovery;
    if (practice_generator::containsAny(text, {"drill", "technique", "skill"}))
        return PracticeFocus::drillsSkills;
    if (practice_generator::containsAny(text, {"sprint", "50 pace", "100 pace"}))
        return PracticeFocus::sprint;
    if (practice_generator::containsAny(text, {"distance", "mile", "500 free"}))
        return PracticeFocus::distance;
    if (practice_generator::containsAny(text, {" im ", "400 im", "medley"}))
        return PracticeFocus::im;
    if (practice_generator::containsAny(text, {"butterfly", "backstroke", "breaststroke", "stroke work"}))
        return PracticeFocus::stroke;
    // Recovery and drills are left out, so they come from an explicit focus or a keyword, never by
    // chance. The number passed to pick must equal the length of this list.
    static constexpr PracticeFocus random[] = {PracticeFocus::distance, PracticeFocus::midD, PracticeFocus::sprint,
                                               PracticeFocus::stroke, PracticeFocus::im};
    return random[state.pick(5)];
}

// Unlike resolveFocus, the tests do not exclude each other and their tags add up: "butterfly kick"
// yields stroke, fly and kick. Tags form a set, so adding one twice has no effect.
RequestTagsResult requestTags(const QString& specialRequests)
{
    const QString text = specialRequests.toLower();
    RequestTagsResult out;
    auto add = [&](std::initializer_list<const char*> tags) {
        for (const char* t : tags)
            out.tags.insert(QString::fromUtf8(t));
    };
    if (practice_generator::containsAny(text, {"drill", "technique", "form"}))
        add({"drill"});
    if (practice_generator::containsAny(text, {"fly", "butterfly"}))
        add({"stroke", "fly"});
    if (practice_generator::containsAny(text, {"back"}) && !text.contains(QStringLiteral("off the block")))
        add({"stroke", "back"});
    if (practice_generator::containsAny(text, {"breast"}))
        add({"stroke", "breast"});
    if (practice_generator::containsAny(text, {"free", "freestyle"}))
        add({"free"});
    if (practice_generator::containsAny(text, {" im ", "medley"}) || text == QStringLiteral("im"))
        add({"im", "stroke"});
    if (practice_generator::containsAny(text, {"kick"}))
        add({"kick"});
    if (practice_generator::containsAny(text, {"pull"}))
        add({"pull"});
    if (practice_generator::containsAny(text, {"breath", "hypox"}))
        add({"breath"});
    if (practice_generator::containsAny(text, {"under", "uw"}))
        add({"underwater"});
    if (practice_generator::containsAny(text, {"fin"}))
        add({"fins"});
    if (practice_generator::containsAny(text, {"paddle"}))
        add({"paddles"});
    if (practice_generator::containsAny(
            text, {"sprint", "speed", "fast", "race pace", "pace work", "200 pace", "100 pace", "50 pace"}))
        add({"sprint", "pace"});
    if (practice_generator::containsAny(text, {"threshold", "en2", "en-2", "t-pace", "t pace"}))
        add({"threshold"});
    if (practice_generator::containsAny(text, {"aerobic", "en1", "en-1"}))
        add({"aerobic"});
    if (practice_generator::containsAny(text, {"width"}))
        add({"short", "sprint"});
    if (practice_generator::containsAny(text, {"block", " start", "starts", "otb", "off the block", "dive"})) {
        add({"blocks", "sprint"});
        // The tags steer the pre-set and the drills; this flag is what makes generate add a starts
        // segment.
        out.startsRequested = true;
    }
    return out;
}

std::optional<QString> focusLabel(PracticeFocus focus)
{
    switch (focus) {
    // No label, so labelMainSetSegment leaves the focus part out.
    case PracticeFocus::auto_: return std::nullopt;
    case PracticeFocus::distance: return QStringLiteral("Distance");
    case PracticeFocus::midD: return QStringLiteral("Mid-Distance");
    case PracticeFocus::sprint: return QStringLiteral("Sprint");
    case PracticeFocus::stroke: return QStringLiteral("Stroke");
    case PracticeFocus::im: return QStringLiteral("IM");
    case PracticeFocus::drillsSkills: return QStringLiteral("Drills / Skills");
    case PracticeFocus::recovery: return QStringLiteral("Recovery");
    }
    return std::nullopt;
}

// The first match wins, so "4x50 kick drill" is a Drill and not a Kick. Kickoff, pullout and
// pulldown contain the shorter keywords and are ruled out for that reason.
std::optional<QString> setKind(const QStringList& lines)
{
    const QString text = lines.join(QLatin1Char(' ')).toLower();
    if (practice_generator::containsAny(text, {"drill", "scull", "technique"}))
        return QStringLiteral("Drill");
    if (text.contains(QStringLiteral("kick")) && !text.contains(QStringLiteral("kickoff")))
        return QStringLiteral("Kick");
    if (text.contains(QStringLiteral("pull")) && !practice_generator::containsAny(text, {"pullout", "pulldown"}))
        return QStringLiteral("Pull");
    return std::nullopt;
}

// Puts focus and kind between the heading and the name: "Main Set: Ladder" with sprint focus and
// kick lines becomes "Main Set — Sprint Kick: Ladder". A label without a colon gets them at its
// end, as in "Warm-Up — Sprint".
PracticeSegment labelMainSetSegment(const PracticeSegment& segment, PracticeFocus focus)
{
    QString head = segment.label;
    std::optional<QString> name;
    const qsizetype colon = segment.label.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        head = trimHorizontalWhitespace(segment.label.left(colon));
        const QString rest = trimHorizontalWhitespace(segment.label.mid(colon + 1));
        if (!rest.isEmpty())
            name = rest;
    }
    // A heading with a dash has been extended already, so labelling a segment twice does not pile
    // up parts. A dash in the name after the colon does not count.
    if (head.contains(QStringLiteral("—")))
        return segment;
    QStringList parts;
    if (const auto label = focusLabel(focus))
        parts << *label;
    if (const auto kind = setKind(segment.lines))
        parts << *kind;
    QString label = head;
    if (!parts.isEmpty())
        label += QStringLiteral(" — ") + parts.join(QLatin1Char(' '));
    if (name)
        label += QStringLiteral(": ") + *name;
    PracticeSegment out;
    out.label = label;
    out.lines = segment.lines;
    out.yards = segment.yards;
    out.instructionalMinutesAfter = 2;
    return out;
}

// Looks from the back for the last warm-down, ignoring case and accepting a longer label, so it
// also works on a finished practice whose labels were extended. Without a warm-down the segment
// goes to the end.
Practice insertSegmentBeforeWarmDown(Practice practice, const PracticeSegment& segment)
{
    auto& segments = practice.segments;
    auto at = segments.end();
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->label.toLower().contains(QStringLiteral("warm-down"))) {
            // The base of a reverse iterator points one past its element, so one step back gives
            // the warm-down itself and the insertion lands in front of it.
            at = std::prev(it.base());
            break;
        }
    }
    segments.insert(at, segment);
    practice.recomputeTotalYards();
    return practice;
}

// The order of the result matters: pickMainSetTemplate keeps it among equal scores and then cuts
// the list. The group of the focus comes first, then matching sets borrowed from a neighbouring
// group, then the custom ones.
std::vector<MainSetTemplate> mainSetCandidates(PracticeFocus focus, const std::vector<MainSetTemplate>& custom)
{
    std::vector<MainSetTemplate> out;
    auto all = [&](const std::vector<MainSetTemplate>& group) { out.insert(out.end(), group.begin(), group.end()); };
    auto with = [&](const std::vector<MainSetTemplate>& group, PracticeFocus f) {
        for (const MainSetTemplate& t : group) {
            if (t.focuses.count(f))
                out.push_back(t);
        }
    };
    switch (focus) {
    case PracticeFocus::auto_:
        all(MainSetLibrary::distance());
        all(MainSetLibrary::midDistance());
        all(MainSetLibrary::sprint());
        all(MainSetLibrary::stroke());
        all(MainSetLibrary::im());
        break;
    case PracticeFocus::distance:
        all(MainSetLibrary::distance());
        with(MainSetLibrary::midDistance(), PracticeFocus::distance);
        break;
    case PracticeFocus::midD:
        all(MainSetLibrary::midDistance());
        with(MainSetLibrary::distance(), PracticeFocus::midD);
        break;
    case PracticeFocus::sprint:
        all(MainSetLibrary::sprint());
        with(MainSetLibrary::midDistance(), PracticeFocus::sprint);
        break;
    case PracticeFocus::stroke:
        all(MainSetLibrary::stroke());
        with(MainSetLibrary::im(), PracticeFocus::stroke);
        break;
    case PracticeFocus::im:
        all(MainSetLibrary::im());
        break;
    // generate builds this focus through drillsSegment instead, so this list serves direct
    // callers.
    case PracticeFocus::drillsSkills:
        all(MainSetLibrary::recovery());
        all(MainSetLibrary::stroke());
        break;
    case PracticeFocus::recovery:
        all(MainSetLibrary::recovery());
        break;
    }
    for (const MainSetTemplate& t : custom) {
        // A custom template marked auto_ fits every focus.
        if (focus == PracticeFocus::auto_ || t.focuses.count(focus) || t.focuses.count(PracticeFocus::auto_))
            out.push_back(t);
    }
    return out;
}

// Narrows the candidates by equipment and zone, ranks those whose yard range holds the target, and
// draws among the best. Both filters are preferences: one that would leave nothing is dropped, so
// the result can still need unavailable equipment. The mid-distance group must not be empty, as it
// is the last resort.
MainSetTemplate pickMainSetTemplate(PracticeFocus focus, qint64 targetYards, PracticeRandomState& state,
                                    const std::set<EquipmentItem>& unavailable, std::optional<EnergyZone> zone,
                                    const std::vector<MainSetTemplate>& custom)
{
    std::vector<MainSetTemplate> candidates = mainSetCandidates(focus, custom);
    if (candidates.empty())
        candidates = mainSetCandidates(PracticeFocus::midD, {});

    if (!unavailable.empty()) {
        std::vector<MainSetTemplate> usable;
        for (const MainSetTemplate& t : candidates) {
            // One unavailable item is enough to block a template.
            const bool blocked = std::any_of(t.requiresEquipment.begin(), t.requiresEquipment.end(),
                                             [&](EquipmentItem item) { return unavailable.count(item) > 0; });
            if (!blocked)
                usable.push_back(t);
        }
        if (!usable.empty())
            candidates = std::move(usable);
    }
    if (zone) {
        std::vector<MainSetTemplate> inZone;
        for (const MainSetTemplate& t : candidates) {
            // A template without zones fits any zone.
            if (!t.zones || t.zones->count(*zone))
                inZone.push_back(t);
        }
        if (!inZone.empty())
            candidates = std::move(inZone);
    }

    // The pointers refer into candidates, which must not change from here on.
    std::vector<std::pair<double, const MainSetTemplate*>> inRange;
    for (const MainSetTemplate& t : candidates) {
        if (t.minYards <= targetYards && targetYards <= t.maxYards) {
            const double half = (double(t.maxYards) - double(t.minYards)) * 0.5;
            const double mid = (double(t.minYards) + double(t.maxYards)) * 0.5;
            // The score is 1.01 in the middle of the range and 0.01 at its ends. For 1000 to 2000
            // yards and a target of 1750 it is 1 - 250 / 500 + 0.01 = 0.51. A range of a single
            // value has no half-width to divide by and gets 0.01.
            const double score =
                half > 0 ? 1.0 - std::min(std::abs(double(targetYards) - mid) / half, 1.0) + 0.01 : 0.01;
            inRange.push_back({score, &t});
        }
    }
    if (!inRange.empty()) {
        std::stable_sort(inRange.begin(), inRange.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // The score decides who enters the draw; within it the remaining templates, at most five,
        // are treated alike.
        if (inRange.size() >= 6)
            inRange.resize(5);
        return *inRange[size_t(state.pick(qsizetype(inRange.size())))].second;
    }

    // No range holds the target. Above every maximum, the templates with the largest maximum are
    // kept; otherwise those with the smallest minimum, even when the target lies in a gap between
    // ranges. Either way at least one template remains for the draw.
    qint64 largestMax = std::numeric_limits<qint64>::min();
    qint64 smallestMin = std::numeric_limits<qint64>::max();
    for (const MainSetTemplate& t : candidates) {
        largestMax = std::max(largestMax, t.maxYards);
        smallestMin = std::min(smallestMin, t.minYards);
    }
    std::vector<const MainSetTemplate*> kept;
    for (const MainSetTemplate& t : candidates) {
        if (largestMax < targetYards ? t.maxYards == largestMax : t.minYards == smallestMin)
            kept.push_back(&t);
    }
    return *kept[size_t(state.pick(qsizetype(kept.size())))];
}

// The rounds are an absolute number, while the scale multiplies the repetitions of the set passed
// in. A line with a single repetition is left alone, and no line drops below one: 4 repetitions at
// 0.33 give 1.32 and so 1.
SetTemplate scaledSet(const SetTemplate& set, qint64 rounds, double repScale)
{
    SetTemplate out = set;
    out.rounds = std::max<qint64>(rounds, 1);
    for (SetLine& line : out.lines) {
        if (line.reps >= 2)
            line.reps = std::max<qint64>(saturatingFromDouble(std::round(repScale * double(line.reps))), 1);
    }
    return out;
}

// Tries the set as it is, then ten round counts with thirteen scales each, then a computed scale
// for each round count, and keeps the nearest total. The result may still miss the target, because
// repetitions are whole numbers.
FittedSet fitSetToYards(const SetTemplate& set, qint64 targetYards)
{
    SetTemplate best = set;
    qint64 bestDiff = practice_generator::yardsApart(set.totalYards(), targetYards);
    auto tryCandidate = [&](SetTemplate candidate) {
        const qint64 diff = practice_generator::yardsApart(candidate.totalYards(), targetYards);
        // Only a strictly closer candidate wins, so ties go to the unchanged set and then to fewer
        // rounds. One round of 4x100 aimed at 1200 becomes 12x100 in one round, not three rounds
        // of 4x100.
        if (diff < bestDiff) {
            best = std::move(candidate);
            bestDiff = diff;
        }
    };
    static constexpr double scales[] = {0.25, 0.33, 0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};
    for (qint64 rounds = 1; rounds <= 10; ++rounds) {
        for (double scale : scales)
            tryCandidate(scaledSet(set, rounds, scale));
    }
    const qint64 perRound = set.yardsPerRound();
    // Guards the division below; a set without yards per round has no computable scale.
    if (perRound >= 1) {
        for (qint64 rounds = 1; rounds <= 10; ++rounds) {
            // The scale that would hit the target if repetitions could be fractions: 1500 yards in
            // 2 rounds of 500 gives 1.5. A target of 0 or less gives no positive scale and is
            // skipped.
            const double scale = double(targetYards) / double(rounds) / double(perRound);
            if (scale > 0 && scale < 10)
                tryCandidate(scaledSet(set, rounds, scale));
        }
    }
    FittedSet out;
    // Lines and yards must be read before the set is moved out below.
    out.lines = displayLines(best);
    out.yards = best.totalYards();
    out.set = std::move(best);
    return out;
}


// Splits the target into shares that guide the pool picks; generate later subtracts the yards
// really picked. Sprint sets aside 0.22 + 0.25 + 0.11 = 0.58, which leaves about 0.42 for the main
// set and extras.
SegmentBudget segmentBudget(qint64 targetYards, PracticeFocus focus)
{
    double w = 0.15, p = 0.15, d = 0.08;
    switch (focus) {
    case PracticeFocus::auto_:
    case PracticeFocus::distance: w = 0.15; p = 0.15; d = 0.08; break;
    case PracticeFocus::midD:
    case PracticeFocus::stroke:
    case PracticeFocus::im: w = 0.18; p = 0.22; d = 0.08; break;
    case PracticeFocus::sprint: w = 0.22; p = 0.25; d = 0.11; break;
    case PracticeFocus::drillsSkills: w = 0.25; p = 0.10; d = 0.10; break;
    case PracticeFocus::recovery: w = 0.25; p = 0.25; d = 0.10; break;
    }
    const double target = double(targetYards);
    return {saturatingFromDouble(w * target), saturatingFromDouble(p * target), saturatingFromDouble(d * target)};
}

PracticeSegment sprintBonusSegment(qint64 yards, PracticeRandomState& state)
{
    const auto& options = practice_generator::sprintBonusOptions();
    const auto order = practice_generator::nearestOptions(options, yards);
    // Draws between the two nearest options, so a wish for 450 yards gives 400 or 500. The segment
    // carries the yards of the option, not those asked for.
    const practice_generator::Option& o = options[order[size_t(state.pick(2))]];
    return practice_generator::makeSegment(QStringLiteral("Sprint Bonus"), o.lines, o.yards);
}

PracticeSegment startsSegment(PracticeRandomState& state)
{
    const auto& options = practice_generator::startsOptions();
    const practice_generator::Option& o = options[size_t(state.pick(qsizetype(options.size())))];
    return practice_generator::makeSegment(QStringLiteral("Starts / Blocks Work"), o.lines, o.yards);
}

// Takes the nearest option without a draw, leaving the random state alone. For a deficit of 300
// with distance focus, 200 and 400 are equally near and the earlier 200 wins.
PracticeSegment bonusSegment(qint64 deficit, PracticeFocus focus)
{
    const auto& options = practice_generator::bonusOptions(focus);
    const practice_generator::Option& o =
        options[practice_generator::nearestOptions(options, std::max<qint64>(deficit, 50)).front()];
    return practice_generator::makeSegment(QStringLiteral("Bonus"), o.lines, o.yards);
}

qint64 estimatedMinutes(qint64 totalYards, TrainingLevel level, qint64 instructionalMinutes)
{
    // The swimming time is rounded to whole minutes before the instruction is added.
    const qint64 swimming = saturatingFromDouble(std::round(double(totalYards) / yardsPerMinute(level)));
    return saturatingAdd(swimming, instructionalMinutes);
}


Practice generate(const PracticeRequest& request)
{
    PracticeRandomState state = seedState(request);
    const PracticeFocus focus = resolveFocus(request, state);
    // An explicit yard target takes precedence over the one worked out from duration and level.
    const qint64 target = request.targetYards
                              ? *request.targetYards
                              : saturatingFromDouble(double(request.durationMinutes) * yardsPerMinute(request.level));
    const SegmentBudget budget = segmentBudget(target, focus);
    const RequestTagsResult read = requestTags(request.specialRequests);

    const PoolPick warmUp = WarmUpPool::pickWarmUp(budget.warmUp, {}, state);
    // The warm-down is drawn before the pre-set although it is swum last; swapping the two would
    // change the practices of existing requests.
    const PoolPick warmDown = WarmUpPool::pickWarmDown(budget.warmDown, {}, state);
    RequestTags preSetTags = read.tags;
    // Asking for more than 400 kick or pull yards steers the pre-set alone: the tag goes into a
    // copy, so the drills keep seeing just the tags read from the text.
    if (request.kickYards && *request.kickYards >= 401)
        preSetTags.insert(QStringLiteral("kick"));
    if (request.pullYards && *request.pullYards >= 401)
        preSetTags.insert(QStringLiteral("pull"));
    const PoolPick preSet = PreSetPool::pickPreSet(budget.preSet, preSetTags, state);

    // Counts the yards really picked rather than the budget. A target of 3000 with 500, 600 and
    // 200 picked leaves 1700. The result can be negative, which leads to the short path below.
    const qint64 remaining =
        saturatingSubtract(target, saturatingAdd(saturatingAdd(warmUp.yards, preSet.yards), warmDown.yards));

    std::vector<PracticeSegment> extras;
    // Left out for sprint, drills and recovery, whatever the request asks for.
    if (request.sprintYards && *request.sprintYards >= 300 && focus != PracticeFocus::sprint
        && focus != PracticeFocus::drillsSkills && focus != PracticeFocus::recovery)
        extras.push_back(sprintBonusSegment(*request.sprintYards, state));
    if (read.startsRequested)
        extras.push_back(startsSegment(state));
    const qint64 extrasYards = practice_generator::sumOfYards(extras);

    // Runs once, on one of the two paths below, after the extras have made their draws. Drills
    // bring their own segment and equipment; any other focus picks a template and fits it to the
    // target.
    auto buildMainSet = [&](qint64 mainTarget, const RequestTags& drillTags) -> practice_generator::MainSet {
        if (focus == PracticeFocus::drillsSkills) {
            DrillsResult drills = PracticeGenerator::drillsSegment(mainTarget, drillTags, state);
            return {std::move(drills.segment), std::move(drills.equipment)};
        }
        const MainSetTemplate chosen = pickMainSetTemplate(focus, mainTarget, state, request.unavailableEquipment,
                                                           request.energyZone, request.customTemplates);
        const FittedSet fitted = fitSetToYards(chosen.base, mainTarget);
        return {practice_generator::makeSegment(QStringLiteral("Main Set: ") + chosen.name, fitted.lines, fitted.yards),
                chosen.requiresEquipment};
    };

    const qint64 mainTarget = saturatingSubtract(remaining, extrasYards);
    // With 1000 yards remaining, a starts segment of 675 leaves 325 and the normal path; with 800
    // remaining it leaves 125 and the short one.
    const bool floorPath = mainTarget < 300;
    std::vector<PracticeSegment> segments;
    std::set<EquipmentItem> equipment;
    if (!floorPath) {
        practice_generator::MainSet main = buildMainSet(
            focus == PracticeFocus::drillsSkills ? std::max<qint64>(mainTarget, 400) : mainTarget, read.tags);
        equipment = std::move(main.equipment);
        segments.push_back(practice_generator::makeSegment(QStringLiteral("Warm-Up"), warmUp.lines, warmUp.yards));
        segments.push_back(practice_generator::makeSegment(QStringLiteral("Pre-Set"), preSet.lines, preSet.yards));
        segments.push_back(std::move(main.segment));
        segments.insert(segments.end(), extras.begin(), extras.end());
        segments.push_back(
            practice_generator::makeSegment(QStringLiteral("Warm-Down"), warmDown.lines, warmDown.yards));

        // A miss of up to 100 yards either way is accepted. Beyond that one correction is made,
        // with no second check after it.
        const qint64 diff = saturatingSubtract(practice_generator::sumOfYards(segments), target);
        if (diff > 100) {
            const auto found = std::find_if(segments.begin(), segments.end(),
                                            [](const PracticeSegment& s) { return s.label == QStringLiteral("Warm-Up"); });
            const auto& shortest = WarmUpPool::shortestWarmUp();
            // Replaced only when that saves yards.
            if (found != segments.end() && shortest.yards < found->yards)
                *found = practice_generator::makeSegment(QStringLiteral("Warm-Up"), shortest.lines, shortest.yards);
        } else if (diff < -100) {
            // With a target of 3000 and 2750 planned, the deficit is 250; distance focus then adds
            // its 200 option and ends at 2950.
            PracticeSegment bonus =
                bonusSegment(saturatingSubtract(target, practice_generator::sumOfYards(segments)), focus);
            auto at = segments.end();
            for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
                // An exact match, which works because the labels have not been extended yet.
                if (it->label == QStringLiteral("Warm-Down")) {
                    at = std::prev(it.base());
                    break;
                }
            }
            segments.insert(at, std::move(bonus));
        }
    } else {
        // Too little room for a main set: the shortest warm-up and warm-down
        // make space (the draws of the discarded picks stay drawn).
        const auto& shortUp = WarmUpPool::shortestWarmUp();
        const auto& shortDown = WarmUpPool::shortestWarmDown();
        qint64 floorTarget = saturatingSubtract(target, shortUp.yards);
        floorTarget = saturatingSubtract(floorTarget, preSet.yards);
        floorTarget = saturatingSubtract(floorTarget, shortDown.yards);
        // The main set gets at least 300 yards even when nothing is left, so a very small target
        // is exceeded here.
        floorTarget = std::max<qint64>(saturatingSubtract(floorTarget, extrasYards), 300);
        practice_generator::MainSet main = buildMainSet(floorTarget, {});
        equipment = std::move(main.equipment);
        segments.push_back(practice_generator::makeSegment(QStringLiteral("Warm-Up"), shortUp.lines, shortUp.yards));
        segments.push_back(practice_generator::makeSegment(QStringLiteral("Pre-Set"), preSet.lines, preSet.yards));
        segments.push_back(std::move(main.segment));
        segments.insert(segments.end(), extras.begin(), extras.end());
        segments.push_back(
            practice_generator::makeSegment(QStringLiteral("Warm-Down"), shortDown.lines, shortDown.yards));
    }

    const qint64 crowd = request.poolSetup.maxSwimmersPerLane();
    const qint64 shift = saturatingAdd(request.intervalOffsetSeconds, crowdSeconds(crowd));
    // Rebuilds every segment, bonus and extras included, with its intervals adjusted for level,
    // offset and lane crowding, and puts the request's instructional time in place of the default.
    for (PracticeSegment& s : segments) {
        PracticeSegment rebuilt;
        rebuilt.label = s.label;
        rebuilt.yards = s.yards;
        rebuilt.lines = adjustIntervals(s.lines, request.level, shift, crowd < 10);
        rebuilt.instructionalMinutesAfter = request.instructionalTimeMinutes;
        s = std::move(rebuilt);
    }

    Practice practice;
    practice.date = request.date;
    practice.level = request.level;
    practice.focus = focus;
    practice.segments = segments;
    // Totals come after the bonus or warm-up swap, so they match the final segments; the notes
    // below compare them with the target.
    practice.recomputeTotalYards();
    // Instruction follows every segment but the last.
    practice.recomputeEstimatedMinutes(request.level);

    if (request.energyZone) {
        const QString description = zoneDescription(*request.energyZone);
        if (!description.isEmpty())
            practice.notes << description;
    }
    practice.notes << intervalNote(request.level, request.intervalOffsetSeconds);
    // Keeps its sign for the note, while the test below uses the plain distance. A negative number
    // prints its own minus, so just the plus is added: 3150 against 3000 reads +150.
    const qint64 miss = saturatingSubtract(practice.totalYards, target);
    if (practice_generator::yardsApart(practice.totalYards, target) >= 101) {
        if (floorPath)
            practice.notes << QStringLiteral("Short-practice floor — trimmed warm-up to fit target.");
        else
            practice.notes << QStringLiteral("Came in ") + (miss >= 0 ? QStringLiteral("+") : QString())
                                  + QString::number(miss) + QStringLiteral(" yards vs target ")
                                  + QString::number(target) + QStringLiteral(". Adjust main set reps if desired.");
    }

    // Has to come last, since the steps above look for the exact labels Warm-Up and Warm-Down.
    // Every segment is labelled, not just the main set.
    for (PracticeSegment& s : practice.segments)
        s = labelMainSetSegment(s, focus);
    practice.requiredEquipment = std::move(equipment);
    return practice;
}

} // namespace PracticeGenerator

} // namespace qvl
