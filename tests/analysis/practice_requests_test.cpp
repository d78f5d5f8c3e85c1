// Reading a practice request's special requests, labelling segments, and
// scaling send-offs and rests to a training level.

#include "analysis/practice/practice_generator.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace practice_requests_test {
namespace {

using namespace PracticeGenerator;

// Uses the same set type as the tag result, so the comparison ignores the order in which the rules
// fire.
std::set<QString> tagSet(std::initializer_list<const char*> tags)
{
    std::set<QString> out;
    for (const char* t : tags)
        out.insert(QString::fromUtf8(t));
    return out;
}

TEST(PracticeRandomStateTest, XorshiftStepAndZeroState)
{
    PracticeRandomState one{1};
    // The value can be followed by hand with shifts of 13 left, 7 right and 17 left, each combined
    // by xor: 1 becomes 0x2001, then 0x2041, then 0x40822041. Changing a shift would change every
    // practice made from a stored seed.
    EXPECT_EQ(one.advance(), 0x40822041u);
    PracticeRandomState zero{0};
    // Shifts and xors can't leave zero, so this state picks index 0 each time and doesn't move. It
    // must still give a valid index.
    EXPECT_EQ(zero.pick(7), 0);
    EXPECT_EQ(zero.value, 0u);
    // One pick is one step, also with one candidate.
    PracticeRandomState a{12345};
    PracticeRandomState b{12345};
    a.pick(1);
    b.advance();
    EXPECT_EQ(a.value, b.value);
}

TEST(ResolveFocusTest, KeywordRowsInOrderElseOneRandomDraw)
{
    struct Case {
        const char* text;
        std::optional<PracticeFocus> expected; // none: drawn at random
    };
    // Matching ignores case and takes the first row that fits: "easy drill day" has words from two
    // rows and becomes recovery. "an im set" has spaces on both sides of "im" and matches, while
    // "im" alone falls through to the random draw.
    const Case cases[] = {
        {"easy drill day", PracticeFocus::recovery}, // row 1 before row 2
        {"Technique work", PracticeFocus::drillsSkills},
        {"100 pace", PracticeFocus::sprint},
        {"the MILE", PracticeFocus::distance},
        {"an im set", PracticeFocus::im},
        {"Medley", PracticeFocus::im},
        {"backstroke", PracticeFocus::stroke},
        {"fly", std::nullopt},       // "fly" is a tag, not a focus keyword
        {"im", std::nullopt},        // " im " needs a space on each side
        {"", std::nullopt},
    };
    // The order is part of the rule, since the drawn number is a position in this list. Recovery,
    // drills and auto_ are absent, so they are not results of the random draw.
    const PracticeFocus randomList[] = {PracticeFocus::distance, PracticeFocus::midD, PracticeFocus::sprint,
                                        PracticeFocus::stroke, PracticeFocus::im};
    for (const Case& c : cases) {
        PracticeRequest request;
        request.specialRequests = QString::fromUtf8(c.text);
        PracticeRandomState state{987654321};
        const PracticeFocus focus = resolveFocus(request, state);
        if (c.expected) {
            EXPECT_EQ(focus, *c.expected) << c.text;
            // A keyword match must not use up a draw, or the same seed would give different sets
            // later in the practice.
            EXPECT_EQ(state.value, 987654321u) << c.text;
        } else {
            PracticeRandomState expected{987654321};
            const qsizetype index = expected.pick(5);
            EXPECT_EQ(focus, randomList[index]) << c.text;
            // The random case costs exactly one draw.
            EXPECT_EQ(state.value, expected.value) << c.text;
        }
    }
    PracticeRequest fixed;
    fixed.focus = PracticeFocus::stroke;
    // "easy" alone would mean recovery; a focus chosen in the request comes before its text, and
    // again nothing is drawn.
    fixed.specialRequests = QStringLiteral("easy");
    PracticeRandomState state{5};
    EXPECT_EQ(resolveFocus(fixed, state), PracticeFocus::stroke);
    EXPECT_EQ(state.value, 5u);
}

TEST(RequestTagsTest, RowsFireIndependently)
{
    struct Case {
        const char* text;
        std::set<QString> tags;
        bool starts;
    };
    // Unlike the focus rows, several rules can apply to one text: "fly" gives both the stroke and
    // its general tag. "back off the blocks" is about starts, so "back" doesn't count as a stroke
    // there, while in "back half" it does.
    const Case cases[] = {
        {"", {}, false},
        {"fly", tagSet({"stroke", "fly"}), false},
        {"IM", tagSet({"im", "stroke"}), false},
        {"back off the blocks", tagSet({"blocks", "sprint"}), true},
        {"back half", tagSet({"stroke", "back"}), false},
        {"widths", tagSet({"short", "sprint"}), false},
        {"kick and pull", tagSet({"kick", "pull"}), false},
        {"Drill, fins, EN-2 threshold", tagSet({"drill", "fins", "threshold"}), false},
        {"hypoxic underwater", tagSet({"breath", "underwater"}), false},
    };
    for (const Case& c : cases) {
        const RequestTagsResult r = requestTags(QString::fromUtf8(c.text));
        EXPECT_EQ(r.tags, c.tags) << c.text;
        // Kept apart from the tags because asking for starts is reported as a flag of its own.
        EXPECT_EQ(r.startsRequested, c.starts) << c.text;
    }
}

TEST(SetKindTest, KickoffAndPulloutAreNotKinds)
{
    struct Case {
        QStringList lines;
        std::optional<QString> kind;
    };
    // The kinds have a priority: with drill and kick lines together the set is a drill set, and
    // scull counts as drill. "kickoff", "pullout" and "pulldown" contain the keywords but don't
    // count, though a true "pull 200" in a later line still does.
    const Case cases[] = {
        {{QStringLiteral("4x50 drill"), QStringLiteral("4x50 kick")}, QStringLiteral("Drill")},
        {{QStringLiteral("200 Kick")}, QStringLiteral("Kick")},
        {{QStringLiteral("kickoff"), QStringLiteral("pullout")}, std::nullopt},
        {{QStringLiteral("kickoff"), QStringLiteral("pulldown breast")}, std::nullopt},
        {{QStringLiteral("kickoff"), QStringLiteral("pull 200")}, QStringLiteral("Pull")},
        {{QStringLiteral("scull")}, QStringLiteral("Drill")},
        {{QStringLiteral("400 swim")}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setKind(c.lines), c.kind) << c.lines.join(QLatin1Char('|')).toStdString();
}

TEST(LabelMainSetSegmentTest, HeadSuffixAndName)
{
    struct Case {
        const char* label;
        QStringList lines;
        PracticeFocus focus;
        const char* expected;
    };
    // The suffix is the focus plus the kind found in the lines, as in "Stroke Kick". The name
    // after the colon is trimmed, and an empty one drops the colon too. With auto_ there is
    // nothing to add, so the label stays bare.
    const Case cases[] = {
        {"Warm-Up", {QStringLiteral("400 swim")}, PracticeFocus::distance, "Warm-Up — Distance"},
        {"Warm-Up", {QStringLiteral("300 kick")}, PracticeFocus::stroke, "Warm-Up — Stroke Kick"},
        {"Main Set: V4 descend", {}, PracticeFocus::distance, "Main Set — Distance: V4 descend"},
        {"Main Set:", {}, PracticeFocus::sprint, "Main Set — Sprint"},
        {"Main Set :  name  ", {}, PracticeFocus::im, "Main Set — IM: name"},
        {"Warm-Down", {}, PracticeFocus::auto_, "Warm-Down"},
    };
    for (const Case& c : cases) {
        PracticeSegment s;
        s.label = QString::fromUtf8(c.label);
        s.lines = c.lines;
        s.yards = 300;
        // An arbitrary value that differs from 2, so the check below shows that labelling sets the
        // minutes and doesn't merely keep them.
        s.instructionalMinutesAfter = 9;
        const PracticeSegment out = labelMainSetSegment(s, c.focus);
        EXPECT_EQ(out.label, QString::fromUtf8(c.expected)) << c.label;
        // The result is a new segment with its own identity; yards and lines are carried over.
        EXPECT_NE(out.id, s.id);
        EXPECT_EQ(out.instructionalMinutesAfter, 2);
        EXPECT_EQ(out.yards, 300);
        EXPECT_EQ(out.lines, c.lines);
        // A label with a suffix is final: labelling it again changes nothing.
        if (out.label.contains(QStringLiteral("—"))) {
            EXPECT_EQ(labelMainSetSegment(out, c.focus), out);
        }
    }
    PracticeSegment drills;
    drills.label = QStringLiteral("Main Set — Drills / Skills: Kick Skills");
    // The 7 minutes must survive: a segment whose label already has its suffix is returned as it
    // is, even when another focus is passed.
    drills.instructionalMinutesAfter = 7;
    EXPECT_EQ(labelMainSetSegment(drills, PracticeFocus::distance), drills);
}

TEST(InsertSegmentBeforeWarmDownTest, LastWarmDownElseEnd)
{
    auto segment = [](const char* label, qint64 yards) {
        PracticeSegment s;
        s.label = QString::fromUtf8(label);
        s.yards = yards;
        return s;
    };
    Practice p;
    // Two warm-downs, one with a suffix and one in capitals, check that the label is searched
    // without regard to case and that the last match wins.
    p.segments = {segment("Warm-Up", 100), segment("Warm-Down — Distance", 200), segment("Main", 300),
                  segment("Second WARM-DOWN", 400)};
    const Practice out = insertSegmentBeforeWarmDown(p, segment("Bonus", 50));
    ASSERT_EQ(out.segments.size(), 5u);
    // The new segment takes index 3 and pushes the second warm-down to 4.
    EXPECT_EQ(out.segments[3].label, QStringLiteral("Bonus"));
    // 100 + 200 + 300 + 400 + 50. The practice's own total was not set beforehand, so this must be
    // summed from the segments.
    EXPECT_EQ(out.totalYards, 1050);

    Practice none;
    none.segments = {segment("Warm-Up", 100)};
    none.estimatedMinutes = 33;
    const Practice appended = insertSegmentBeforeWarmDown(none, segment("Bonus", 50));
    EXPECT_EQ(appended.segments.back().label, QStringLiteral("Bonus"));
    EXPECT_EQ(appended.totalYards, 150);
    // Inserting recomputes the yards but leaves the estimated minutes to the caller.
    EXPECT_EQ(appended.estimatedMinutes, 33);
}

TEST(AdjustIntervalsTest, SendOffsAndRestsByLevel)
{
    using L = TrainingLevel;
    struct Case {
        L level;
        // Seconds added to send-offs on top of the level's change; it may be negative.
        qint64 offset;
        const char* line;
        const char* plain;
        const char* rounded;
    };
    // The youngest level's send-offs fit a factor of 1.35: 90 s becomes 121.5, so 2:02, and 2:00
    // to the nearest five. For ages 13 to 14 the factor 1.15 gives just under 57.5 for 50 s in
    // binary floating point, hence 57. Rests get added seconds instead, 10, 5 or 3 by age group,
    // and are not rounded: :15 becomes :18. Taking 20 s from :15 stops at :05.
    const Case cases[] = {
        {L::ageGroup10U, 0, "8x100 free on 1:30", "8x100 free on 2:02", "8x100 free on 2:00"},
        {L::ageGroup11to12, 0, "@ :45", "@ :56", "@ :55"},
        {L::ageGroup10U, 0, "on :55", "on 1:14", "on 1:15"},
        {L::ageGroup13to14, 0, "on :30", "on :35", "on :35"},
        {L::ageGroup13to14, 0, "on :50", "on :57", "on :55"},
        {L::ageGroup13to14, 0, "on 1:30", "on 1:43", "on 1:45"},
        {L::ageGroup10U, 0, "on 1:30/1:25/1:20", "on 2:02/1:55/1:48", "on 2:00/1:55/1:50"},
        {L::college, 8, "on 1:00", "on 1:08", "on 1:10"},
        {L::college, -20, "on :15", "on :05", "on :05"},
        {L::college, 0, "on :07", "on :07", "on :07"},
        {L::college, 0, "on 0:47", "on 0:47", "on 0:45"},
        {L::college, 0, "on  1:30", "on 1:30", "on 1:30"},
        {L::ageGroup10U, 0, "on 1:30 - 1:20", "on 2:02 - 1:20", "on 2:00 - 1:20"},
        {L::ageGroup10U, 0, "On 1:30, on1:30, @:45", "On 1:30, on1:30, @:45", "On 1:30, on1:30, @:45"},
        {L::ageGroup10U, 0, "R.I. :15", "R.I. :25", "R.I. :25"},
        {L::ageGroup11to12, 0, "R.I. :15", "R.I. :20", "R.I. :20"},
        {L::ageGroup13to14, 0, "R.I.  :15", "R.I.  :18", "R.I.  :18"},
        {L::highSchool, 0, "R.I. :15", "R.I. :15", "R.I. :15"},
        {L::masters, 0, "R.I. :15", "R.I. :15", "R.I. :15"},
        {L::ageGroup10U, 0, "R.I. :55", "R.I. 1:05", "R.I. 1:05"},
        {L::ageGroup11to12, 0, "R:1:00", "R:1:05", "R:1:05"},
        {L::ageGroup10U, 0, "R.I.:15 and R:10", "R.I.:15 and R:10", "R.I.:15 and R:10"},
        {L::ageGroup10U, 0, "4x50 on :50 R.I. :10", "4x50 on 1:08 R.I. :20", "4x50 on 1:10 R.I. :20"},
        // Numbers in other scripts match the pattern but are not read.
        {L::ageGroup10U, 0, "on ١:٣٠", "on ١:٣٠", "on ١:٣٠"},
    };
    // Each line goes through both modes, since rounding must change the send-offs and leave the
    // rests alone.
    for (const Case& c : cases) {
        const QStringList in{QString::fromUtf8(c.line)};
        EXPECT_EQ(adjustIntervals(in, c.level, c.offset, false), QStringList{QString::fromUtf8(c.plain)}) << c.line;
        EXPECT_EQ(adjustIntervals(in, c.level, c.offset, true), QStringList{QString::fromUtf8(c.rounded)}) << c.line;
    }
    EXPECT_TRUE(adjustIntervals({}, L::college, 0, true).isEmpty());
    // A huge offset stops at the end of the range rather than overflowing.
    const QStringList huge = adjustIntervals({QStringLiteral("on 1:00")}, L::college,
                                             std::numeric_limits<qint64>::max(), true);
    // Only the beginning is checked, as the exact time at the end of the range doesn't matter
    // here.
    EXPECT_TRUE(huge.front().startsWith(QStringLiteral("on ")));
}

TEST(IntervalTokenTest, ParseAndFormat)
{
    // Seconds above 59 are accepted as written. A missing part after the colon, or a second colon,
    // gives no value instead of a guess.
    EXPECT_EQ(parseIntervalSeconds(QStringLiteral(":75")), 75);
    EXPECT_EQ(parseIntervalSeconds(QStringLiteral("1:30")), 90);
    EXPECT_EQ(parseIntervalSeconds(QStringLiteral("1:")), std::nullopt);
    EXPECT_EQ(parseIntervalSeconds(QStringLiteral("1:2:3")), std::nullopt);
    EXPECT_EQ(parseIntervalSeconds(QStringLiteral(":")), std::nullopt);
    // The flag drops a zero minute: 5 s gives ":05" with it, while 45 s gives "0:45" without it.
    // This lets an adjusted time keep the form it was written in, as "on 0:47" does above.
    EXPECT_EQ(formatIntervalSeconds(5, true), QStringLiteral(":05"));
    EXPECT_EQ(formatIntervalSeconds(65, true), QStringLiteral("1:05"));
    EXPECT_EQ(formatIntervalSeconds(45, false), QStringLiteral("0:45"));
}

TEST(CrowdSecondsTest, EvenCountsAboveFourUpToTwenty)
{
    // An odd count is taken down to the even number below, then 4 is subtracted: 7 becomes 6 and
    // gives 2, 23 becomes 22 and gives 18. From 24 on the result stays at 20, and counts up to 5
    // give 0, not a negative time.
    const std::pair<qint64, qint64> cases[] = {{0, 0}, {4, 0}, {5, 0}, {6, 2}, {7, 2}, {10, 6}, {11, 6},
                                               {23, 18}, {24, 20}, {40, 20}, {std::numeric_limits<qint64>::max(), 20}};
    for (const auto& [crowd, seconds] : cases)
        EXPECT_EQ(crowdSeconds(crowd), seconds) << crowd;
}

} // namespace
} // namespace practice_requests_test
} // namespace qvl
