// The built-in pools and main-set library, and choosing and fitting a main
// set.

#include "analysis/practice/main_set_library.h"
#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_pools.h"
#include "analysis/practice/practice_text.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace practice_library_test {
namespace {

using namespace PracticeGenerator;

// Builds the request tags by hand, so the selection cases depend on the tag rules alone and not on
// how a request's text is read.
RequestTags tags(std::initializer_list<const char*> list)
{
    RequestTags out;
    for (const char* t : list)
        out.insert(QString::fromUtf8(t));
    return out;
}

// Pool numbers as the coach's tables count them, from 1.
std::vector<qsizetype> numbered(const std::vector<qsizetype>& indices)
{
    // The library hands out indices from 0; adding 1 lets the expected lists be checked against
    // the printed tables, so index 8 shows up as 9. The order is kept because it is part of what
    // the tests compare.
    std::vector<qsizetype> out;
    for (qsizetype i : indices)
        out.push_back(i + 1);
    return out;
}

// The sizes come first because every number in the cases below is a position in these pools:
// adding, removing or moving an entry shifts the expected lists even when the selection rules stay
// the same.
TEST(PracticePoolsTest, SizesAndCandidateLists)
{
    EXPECT_EQ(WarmUpPool::warmUps().size(), 27u);
    EXPECT_EQ(WarmUpPool::warmDowns().size(), 9u);
    EXPECT_EQ(PreSetPool::blocks().size(), 51u);
    EXPECT_EQ(drillsBlocks().size(), 8u);

    enum Pool { warmUp, warmDown, preSet, drills };
    struct Case {
        Pool pool;
        RequestTags tags;
        // Yards to aim for. The drills pool takes no target, so its rows carry 0, which shows up
        // in the failure message only.
        qint64 target;
        std::vector<qsizetype> expected;
    };
    // The expected lists are in rank order, not sorted: a 1200-yard warm-up with the kick tag
    // wants 17 before 14, 21 and 6. In these rows warm-ups give four candidates, warm-downs three
    // and pre-sets five. Drills are filtered by tag alone, and a tag that matches no block, such
    // as "sprint", gives back all eight instead of an empty list.
    const Case cases[] = {
        {warmUp, {}, 1000, {9, 10, 11, 12}},
        {warmUp, {}, 600, {1, 2, 3, 5}},
        {warmUp, tags({"kick"}), 1200, {17, 14, 21, 6}},
        {warmUp, tags({"im"}), 1200, {20, 13, 4, 16}}, // "swim" holds "im"
        {warmDown, {}, 300, {6, 7, 5}},
        {warmDown, {}, 350, {6, 7, 8}},
        {warmDown, {}, 100, {1, 2, 3}},
        {warmDown, {}, 1000, {9, 8, 6}},
        {warmDown, tags({"kick"}), 300, {7, 5, 4}},
        {preSet, {}, 600, {4, 5, 6, 16, 17}},
        {preSet, tags({"drill"}), 600, {16, 17, 18, 19, 4}},
        {preSet, tags({"kick", "underwater"}), 800, {8, 9, 7, 20, 22}},
        {preSet, {}, 3000, {1, 2, 3, 4, 5}},
        {drills, {}, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {drills, tags({"fly"}), 0, {2}},
        {drills, tags({"stroke"}), 0, {2, 3, 4, 5}},
        {drills, tags({"all", "kick"}), 0, {7}},
        {drills, tags({"sprint"}), 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        std::vector<qsizetype> got;
        switch (c.pool) {
        case warmUp: got = WarmUpPool::warmUpCandidates(c.target, c.tags); break;
        case warmDown: got = WarmUpPool::warmDownCandidates(c.target, c.tags); break;
        case preSet: got = PreSetPool::candidates(c.target, c.tags); break;
        case drills: got = drillsCandidates(c.tags); break;
        }
        // Compares order as well as content, since a picker turns its random index into a position
        // in this list. The pool prints as its enum number: 0 warm-up, 1 warm-down, 2 pre-set, 3
        // drills.
        EXPECT_EQ(numbered(got), c.expected) << int(c.pool) << " " << c.target;
    }
}

// Practices are reproducible from a seed only while each picker takes a fixed number of draws. A
// second state with the same seed replays the expected draw, and the two states must agree
// afterwards.
TEST(PracticePoolsTest, PickersDrawOnceFromTheirCandidates)
{
    // Seed 0 is the generator's fixed point: it stays 0 and picks the first candidate. The last
    // seed needs more than 32 bits, so a state cut to 32 bits would show.
    for (quint64 seed : {0ull, 1ull, 77ull, 0xFFFFFFFFFFull}) {
        PracticeRandomState state{seed};
        PracticeRandomState expected{seed};
        const PoolPick pick = WarmUpPool::pickWarmUp(1000, {}, state);
        // Two lookups in a row: the draw gives a position in the candidate list, and that entry is
        // an index into the whole pool. The 4 must equal the number of candidates for 1000 yards
        // without tags, which the table in the test above fixes as 9, 10, 11 and 12.
        const qsizetype chosen = WarmUpPool::warmUpCandidates(1000, {})[size_t(expected.pick(4))];
        EXPECT_EQ(pick.yards, WarmUpPool::warmUps()[size_t(chosen)].yards);
        EXPECT_EQ(pick.lines, WarmUpPool::warmUps()[size_t(chosen)].lines);
        // Equal states mean the picker drew exactly as often as the single pick made here.
        EXPECT_EQ(state.value, expected.value);
    }
    // A single candidate still advances the state.
    PracticeRandomState state{42};
    PracticeRandomState expected{42};
    expected.advance();
    // The "fly" tag leaves one block, so there is nothing to choose; skipping the draw in that
    // case would still shift every later choice of the same practice.
    const DrillsResult r = drillsSegment(400, tags({"fly"}), state);
    EXPECT_EQ(state.value, expected.value);
    EXPECT_EQ(r.segment.label, QStringLiteral("Main Set — Drills / Skills: Butterfly Technique"));

    // The shortest warm-up is also the first entry of its pool, which the comparison of lines
    // below confirms.
    EXPECT_EQ(WarmUpPool::shortestWarmUp().yards, 600);
    EXPECT_EQ(WarmUpPool::shortestWarmUp().lines, WarmUpPool::warmUps()[0].lines);
    EXPECT_EQ(WarmUpPool::shortestWarmDown().yards, 150);
}

// A block is repeated to come near the target, between one and four times. Its yards always count
// whole rounds, so the segment can end up longer or shorter than asked.
TEST(PracticePoolsTest, DrillsRoundsAndEquipment)
{
    struct Case {
        const char* tag;
        qint64 target;
        // With a single round there is no "rounds of:" heading, so 0 here stands for one
        // unrepeated round and not for an empty segment.
        qint64 rounds; // 0: lines as written
        qint64 yards;
    };
    // Both blocks have 700 yards a round. A target of 1050 is 1.5 rounds and goes up to 2, so 1400
    // yards; 1250 is about 1.8 and also gives 2. A target of 5000 would be about 7 rounds but
    // stops at 4, so 2800, and the largest 64-bit target must reach the same cap without
    // overflowing. A negative target still gives one round.
    const Case cases[] = {
        {"free", 400, 0, 700},  {"free", 1050, 2, 1400}, {"free", -5, 0, 700},
        {"kick", 5000, 4, 2800}, {"kick", 1250, 2, 1400}, {"kick", std::numeric_limits<qint64>::max(), 4, 2800},
    };
    for (const Case& c : cases) {
        PracticeRandomState state{3};
        // The tags have to narrow the pool to one block, because the test then compares with a
        // fixed index. "all" with "kick" leaves block 7 alone, which is index 6 below.
        const RequestTags t = QString::fromUtf8(c.tag) == QStringLiteral("kick") ? tags({"all", "kick"}) : tags({c.tag});
        const DrillsResult r = drillsSegment(c.target, t, state);
        const auto& block = drillsBlocks()[QString::fromUtf8(c.tag) == QStringLiteral("kick") ? 6 : 0];
        EXPECT_EQ(r.segment.yards, c.yards) << c.target;
        EXPECT_EQ(r.segment.instructionalMinutesAfter, 2);
        if (c.rounds == 0) {
            EXPECT_EQ(r.segment.lines, block.roundLines);
        } else {
            // Stops the test here on a wrong size, since the next two checks index into the list.
            // The extra line is the heading.
            ASSERT_EQ(r.segment.lines.size(), block.roundLines.size() + 1);
            EXPECT_EQ(r.segment.lines[0], QString::number(c.rounds) + QStringLiteral(" rounds of:"));
            EXPECT_EQ(r.segment.lines[1], QStringLiteral("  ") + block.roundLines[0]);
        }
    }
    PracticeRandomState state{3};
    // The block's equipment is reported beside the segment, so a practice can list what the
    // swimmers need.
    EXPECT_EQ(drillsSegment(800, tags({"all", "pull"}), state).equipment, std::set<EquipmentItem>{EquipmentItem::pullBuoy});
    // Every block's round yards are what its lines say, so a practice's
    // total is what its text adds up to.
    for (const DrillsBlock& block : drillsBlocks())
        EXPECT_EQ(block.roundYards, countedPracticeYards(block.roundLines.join(u'\n'))) << block.label.toStdString();
    // These three checks pin down text that is easily damaged when the tables are edited: the en
    // dash, the quotation marks inside a line, and the two leading spaces of an indented line.
    EXPECT_TRUE(drillsBlocks()[5].roundLines[0].contains(QStringLiteral("(5–7 kicks min)")));
    EXPECT_EQ(PreSetPool::blocks()[20].lines[0],
              QStringLiteral("9x75 \"Idiot 75s\" w/ fins on 1:15 — no wall push, continuous"));
    EXPECT_EQ(PreSetPool::blocks()[7].lines[1], QStringLiteral("  1-4: dec by stroke count -3 each"));
}

// Checks the transcribed tables as data. The first and last names catch a list that was cut short
// or reordered, and the loop checks the rules that hold for each template.
TEST(MainSetLibraryTest, GroupsAsWritten)
{
    struct Group {
        const std::vector<MainSetTemplate>& list;
        size_t size;
        const char* first;
        const char* last;
        // The focus of the group itself. A template's base set carries exactly this one, while the
        // template may list further focuses under which it is also offered.
        PracticeFocus own;
    };
    const Group groups[] = {
        {MainSetLibrary::distance(), 11, "V4 descend", "Broken 200 ladder", PracticeFocus::distance},
        {MainSetLibrary::midDistance(), 11, "Long + Fast 200 work", "Broken 125s w/ build", PracticeFocus::midD},
        {MainSetLibrary::sprint(), 13, "Towers progression + OTB", "Bucket 25s + open 50s", PracticeFocus::sprint},
        {MainSetLibrary::stroke(), 8, "Stroke build + fast", "Long-axis 100s", PracticeFocus::stroke},
        {MainSetLibrary::im(), 4, "IM transitions", "Compact IM 200s", PracticeFocus::im},
        {MainSetLibrary::recovery(), 3, "Recovery aerobic", "Aerobic 300 sets", PracticeFocus::recovery},
    };
    // Both counters run over all six groups, so a lost interval or zone anywhere changes a total
    // even if the spot checks miss it.
    int emptyIntervals = 0;
    int withoutZones = 0;
    for (const Group& g : groups) {
        // Must stop the test on failure: front() and back() on an empty list are undefined.
        ASSERT_EQ(g.list.size(), g.size);
        EXPECT_EQ(g.list.front().name, QString::fromUtf8(g.first));
        EXPECT_EQ(g.list.back().name, QString::fromUtf8(g.last));
        for (const MainSetTemplate& t : g.list) {
            // The set as written must lie inside its own yardage range, or a template could be
            // chosen for targets that its unscaled form doesn't meet.
            const qint64 yards = t.base.totalYards();
            EXPECT_GE(yards, t.minYards) << t.name.toStdString();
            EXPECT_LE(yards, t.maxYards) << t.name.toStdString();
            EXPECT_EQ(t.base.focuses, std::set<PracticeFocus>{g.own}) << t.name.toStdString();
            EXPECT_TRUE(t.focuses.count(g.own));
            // Built-in templates have no stored record behind them.
            EXPECT_FALSE(t.recordID);
            if (!t.zones)
                ++withoutZones;
            for (const SetLine& line : t.base.lines) {
                // Adds 1 for each line without an interval, as the bool converts to 0 or 1.
                emptyIntervals += line.interval.isEmpty();
                EXPECT_TRUE(line.intoDescriptor.isEmpty());
            }
        }
    }
    EXPECT_EQ(emptyIntervals, 12);
    EXPECT_EQ(withoutZones, 1);
    // Names the one template counted above, so the missing zones can't move to another entry
    // unnoticed.
    EXPECT_FALSE(MainSetLibrary::midDistance()[6].zones);
    // Covers how a line becomes text: reps and distance, then the interval after "on", then the
    // descriptor after a dash. The 200 pull below has one rep, so "1x" is left out, and no
    // interval, so "on" is too.
    EXPECT_EQ(MainSetLibrary::sprint()[0].base.lines[0].text(),
              QStringLiteral("8x25 on :40 — widths, towers increase weight each round"));
    EXPECT_EQ(MainSetLibrary::sprint()[10].base.lines[0].text(), QStringLiteral("200 pull — w/ naked paddles, R:30 between"));
    // The expected set stands in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(MainSetLibrary::distance()[4].requiresEquipment,
              (std::set<EquipmentItem>{EquipmentItem::paddles, EquipmentItem::pullBuoy}));
    EXPECT_EQ(MainSetLibrary::sprint()[7].base.extras.size(), 4);
}

// The smallest template that can stand in a list: one default line and a wide range. Selection by
// focus is all it is used for, so its yards don't matter.
MainSetTemplate customTemplate(const char* name, std::set<PracticeFocus> focuses)
{
    MainSetTemplate t;
    t.name = QString::fromUtf8(name);
    t.focuses = std::move(focuses);
    t.base.lines = {SetLine{}};
    t.minYards = 500;
    t.maxYards = 3000;
    return t;
}

TEST(MainSetSelectionTest, CandidatesByFocus)
{
    using F = PracticeFocus;
    // A focus can draw on other groups, so a count may exceed the group's own size: midD has 11
    // templates of its own and 13 candidates. The 47 for auto_ is 3 less than the 50 built-in
    // templates, which is the size of the recovery group.
    const std::pair<F, size_t> counts[] = {{F::auto_, 47}, {F::distance, 11}, {F::midD, 13}, {F::sprint, 14},
                                           {F::stroke, 9}, {F::im, 4}, {F::drillsSkills, 11}, {F::recovery, 3}};
    const std::vector<MainSetTemplate> custom{customTemplate("Any", {F::auto_}), customTemplate("None", {}),
                                              customTemplate("Sprinty", {F::sprint})};
    for (const auto& [focus, count] : counts) {
        EXPECT_EQ(mainSetCandidates(focus, {}).size(), count) << int(focus);
        const auto withCustom = mainSetCandidates(focus, custom);
        std::vector<QString> added;
        // Custom templates follow the built-in ones, so everything from position count onwards was
        // added by the custom list.
        for (size_t i = count; i < withCustom.size(); ++i)
            added.push_back(withCustom[i].name);
        // A template marked auto_ is offered for every focus. One without any focus appears for
        // auto_ alone, and one with a named focus for that focus and for auto_.
        std::vector<QString> expected{QStringLiteral("Any")};
        if (focus == F::auto_)
            expected = {QStringLiteral("Any"), QStringLiteral("None"), QStringLiteral("Sprinty")};
        else if (focus == F::sprint)
            expected.push_back(QStringLiteral("Sprinty"));
        EXPECT_EQ(added, expected) << int(focus);
    }
    // Borrowed templates stand behind the group's own: this one belongs to the distance group and
    // is the last of the 13. The order matters because equal scores keep it.
    EXPECT_EQ(mainSetCandidates(F::midD, {})[12].name, QStringLiteral("Broken 200 ladder"));
    EXPECT_EQ(mainSetCandidates(F::sprint, {}).back().name, QStringLiteral("16x50 alt sprint"));
    EXPECT_EQ(mainSetCandidates(F::stroke, {}).back().name, QStringLiteral("IM 2-4 short/long axis"));
}

// Turns literals into the string type of the template names, in the given order.
std::vector<QString> names(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* n : list)
        out.push_back(QString::fromUtf8(n));
    return out;
}

TEST(MainSetSelectionTest, PickDrawsAmongTheBestFits)
{
    using F = PracticeFocus;
    struct Case {
        F focus;
        qint64 target;
        std::set<EquipmentItem> unavailable;
        std::optional<EnergyZone> zone;
        // The order decides which name a random index stands for, so a list with the right names
        // in the wrong order fails.
        std::vector<QString> candidates; // in draw order
    };
    // In the IM rows, taking away the fins removes "400 IM builders" and leaves the other three.
    // Asking for the meet zone as well gives the same three, so an unmatched zone doesn't empty
    // the list.
    const Case cases[] = {
        // Top five by closeness to their middles; equal scores keep list order.
        {F::distance, 2000, {}, {},
         names({"Mile pace 300s", "Broken 200 ladder", "Aerobic 300s", "Broken 500s", "4x500 test set"})},
        {F::distance, 500, {}, {}, names({"Pure aerobic mile swim"})},
        {F::distance, 1000, {}, EnergyZone::en1Secondary, names({"Pure aerobic mile swim", "Aerobic 300s"})},
        // Above every range: the largest maximum; below: the smallest minimum.
        {F::distance, 10000, {}, {}, names({"Broken 500s", "Aerobic 300s", "Long + fast 200s"})},
        {F::recovery, 100, {}, {}, names({"Mix & Match recovery", "Aerobic 300 sets"})},
        // Equipment filters; a zone nothing trains is dropped.
        {F::im, 1500, {EquipmentItem::fins}, {}, names({"IM 2-4 short/long axis", "IM transitions", "Compact IM 200s"})},
        {F::im, 1500, {EquipmentItem::fins}, EnergyZone::meet,
         names({"IM 2-4 short/long axis", "IM transitions", "Compact IM 200s"})},
        // Equal scores keep list order.
        {F::im, 1500, {}, EnergyZone::en3,
         names({"IM 2-4 short/long axis", "IM transitions", "400 IM builders", "Compact IM 200s"})},
    };
    for (const Case& c : cases) {
        // Many seeds are needed because a single draw would test one position of the candidate
        // list. Multiplying by 7919 spreads the small numbers out and keeps the state away from 0,
        // where the generator would stand still.
        for (quint64 seed = 1; seed < 40; ++seed) {
            PracticeRandomState state{seed * 7919};
            PracticeRandomState expected{seed * 7919};
            const MainSetTemplate t = pickMainSetTemplate(c.focus, c.target, state, c.unavailable, c.zone, {});
            // The bound of the replayed draw is the length of the expected list, so a missing or
            // extra candidate also shifts the results.
            EXPECT_EQ(t.name, c.candidates[size_t(expected.pick(qsizetype(c.candidates.size())))])
                << c.target << " seed " << seed;
            // One draw for each choice, also where one template is left, as for 500 yards of
            // distance.
            EXPECT_EQ(state.value, expected.value);
        }
    }
}

TEST(FitSetToYardsTest, RoundsAndScales)
{
    SetTemplate fours;
    fours.rounds = 4;
    // As written this is 4 rounds of 4x100, or 1600 yards. For 1000 no change of rounds alone
    // fits, but one round of 10x100 does exactly, so both rounds and reps may change while
    // distance and interval stay.
    fours.lines = {SetLine{4, 100, QStringLiteral("free"), QStringLiteral("1:30"), {}, {}}};
    const FittedSet fitted = fitSetToYards(fours, 1000);
    EXPECT_EQ(fitted.yards, 1000);
    EXPECT_EQ(fitted.set.rounds, 1);
    EXPECT_EQ(fitted.set.lines[0].reps, 10);
    // The stroke "free" is not printed, and with one round there is no heading.
    EXPECT_EQ(fitted.lines, QStringList{QStringLiteral("10x100 on 1:30")});

    SetTemplate single;
    // One swim of 300 is repeated by rounds and keeps its single rep: three rounds give 900,
    // nearer to 1000 than four with 1200.
    single.lines = {SetLine{1, 300, QStringLiteral("free"), {}, {}, {}}};
    const FittedSet rounds = fitSetToYards(single, 1000);
    EXPECT_EQ(rounds.set.rounds, 3);
    EXPECT_EQ(rounds.set.lines[0].reps, 1);
    EXPECT_EQ(rounds.yards, 900);

    // Absurd sizes saturate instead of overflowing; the saturated yards per
    // round then make the exact scales land far from the target.
    SetTemplate huge;
    // Reps times distance would overflow a signed 64-bit number, which is undefined behaviour in
    // C++.
    huge.lines = {SetLine{std::numeric_limits<qint64>::max(), 100, {}, {}, {}, {}}};
    const FittedSet tamed = fitSetToYards(huge, 1000);
    EXPECT_EQ(tamed.set.rounds, 3);
    EXPECT_EQ(tamed.set.lines[0].reps, 333);
    // 3 rounds of 333 reps of 100 make 99900. What matters is that the reported yards agree with
    // the fitted rounds and reps, even this far from the target.
    EXPECT_EQ(tamed.yards, 99900);
}

TEST(DisplayLinesTest, RoundsExtrasAndNotes)
{
    SetTemplate set;
    // The two lines cover both forms: a stroke other than free is printed, and a single rep of
    // free shrinks to its bare distance.
    set.lines = {SetLine{4, 100, QStringLiteral("back"), QStringLiteral("1:30"), QStringLiteral("descend"), {}},
                 SetLine{1, 200, QStringLiteral("free"), {}, {}, {}}};
    set.extras = {QStringLiteral("Rest :30")};
    set.notes = QStringLiteral("Hold pace.");
    // The order is fixed: set lines, then extras, then the notes behind a dash.
    EXPECT_EQ(displayLines(set), (QStringList{QStringLiteral("4x100 back on 1:30 — descend"), QStringLiteral("200"),
                                              QStringLiteral("Rest :30"), QStringLiteral("— Hold pace.")}));
    // Several rounds add a heading and indent the lines that repeat. The extras stay unindented,
    // since they apply once to the whole set, and without notes there is no closing line.
    set.rounds = 3;
    set.notes.reset();
    EXPECT_EQ(displayLines(set), (QStringList{QStringLiteral("3 rounds of:"), QStringLiteral("  4x100 back on 1:30 — descend"),
                                              QStringLiteral("  200"), QStringLiteral("Rest :30")}));
}

} // namespace
} // namespace practice_library_test
} // namespace qvl
