// The text forms of practices, set lines and calendar entries.

#include "analysis/practice/practice_text.h"

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_pools.h"

#include "common/qstring_printer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace qvl {
namespace practice_text_test {
namespace {

TEST(PracticeTextYardsTest, CountsWhatACoachWrites)
{
    // Indentation decides what a round holds: in "5 rounds of:" the indented 4x50 and 100 repeat
    // and the unindented 200 does not, so 5 × (200 + 100) + 200 = 1700. Rounds nest, as in 3 × (2
    // × 100 + 100) + 50 = 950. The last rows fix the limits: a 16-digit count is not read, so only
    // 3x10 adds its 30 yards, while three readable 7-digit factors multiply past the range of
    // qint64 and must stop at its maximum instead of wrapping.
    const std::pair<const char*, qint64> cases[] = {
        // Counts and distances.
        {"8x100 free\n4 × 50 kick", 1000},
        {"9-10: @ 500 pace\n6x50 @ 1:00", 300},
        {"4 X 25", 100},
        {"3 x 4 x 50", 600},
        {"2 x\n100", 100}, // "2 x" would repeat the lines indented under it
        {"", 0},
        // Single swims written without a count.
        {"Warm up 400 free\n8x100 on 1:30\n10x50 kick on :55\nWarm down 200 easy", 1900},
        {"400 free\nKick 200", 600},
        {"500s, 400k, 300p, 200 IM drill, 100 strong", 1500},
        {"200 easy + 25 streamline kick", 225},
        {"800", 800},
        {"Set 1: 8x100 on 1:20", 800},
        {"3,200 swim", 3200},
        // Rounds multiply what they hold, on their line or indented under it.
        {"2 rounds of 3x125", 750},
        {"5 rounds of:\n  4x50 on :45\n  100 easy\n200 warm-down", 1700},
        {"3 rounds of:\n  2 rounds of:\n    2x50\n  100\n\n50", 950},
        {"3x (4x50 kick on :55, 4x25 underwater on :30, 200k on 3:30)", 1500},
        {"4x:\n  100 fast\n  50 easy", 600},
        // What describes the swims adds nothing.
        {"400 swim — every 3rd length backstroke, 6 kicks off walls", 400},
        {"200 loosen — 50 back / 50 breast / 100 free", 200},
        {"16x75 on 1:20 as 4x (75 kick / 75 skull / 75 K/Dr/S / 75 swim build)", 1200},
        {"4x50 drill/swim by 25 on :55", 200},
        {"5x200 SKIPS on 3:00 (Swim / Kick / IM / Pull / Swim)", 1000},
        {"4 swim / 3 pull / 2 kick / 1 choice (400 / 300 / 200 / 100)", 1000},
        {"16x50 kick on :55\n  1-4: dec by stroke count -3 each\n  13-16: fast last 25", 800},
        {"— Main Set (3000 yd) —\n• hold 1:10 pace\n#4 and #8 all fast", 0},
        {"Rest 1:30\nchoice on 1:00\nEN1 focus, V4 test", 0},
        // Numbers that do not read add nothing.
        {"٤x100, 2x50", 100},
        {"9999999999999999x2, 3x10", 30},
        {"9999999x9999999x9999999", std::numeric_limits<qint64>::max()},
    };
    // The literals hold characters such as × and —, so they are decoded as UTF-8. EXPECT lets the
    // rest of the table run after a failure, and the printed text tells which row it was.
    for (const auto& [text, yards] : cases)
        EXPECT_EQ(countedPracticeYards(QString::fromUtf8(text)), yards) << text;
}

// The forms coaches write when no Total line sums the practice for them.
TEST(PracticeTextYardsTest, CountsTheCommonFormsOfSetLines)
{
    // A list of parts after a set adds nothing only when it makes up one of the set's swims. 25
    // fly / 25 back / 25 breast / 25 free is the 100 of 4x100, so that line stays at 400. 25 fast
    // / 50 easy is 75, not 100, so those yards are added: 400 + 75 = 475. Widths count 15 yards
    // each, so 30 of them give 450.
    const std::pair<const char*, qint64> cases[] = {
        // Sets repeat what they hold, like rounds.
        {"3 sets of 4x100", 1200},
        {"2 sets of:\n  4x50\n  100 easy", 600},
        {"1 set of 8x25", 200},
        // One set after another on one line.
        {"4x100 then 4x50", 600},
        {"8x50 kick then 200 easy then 4x25 fast", 700},
        // A send-off, and the parts of each swim after it.
        {"10x50 on 1:00, 25 fast / 25 easy", 500},
        {"4x100 IM on 1:40, 25 fly / 25 back / 25 breast / 25 free", 400},
        {"6x50 on :50", 300},
        // Parts that do not make up one swim are swims of their own.
        {"4x100 on 1:30, 50 easy", 450},
        {"4x100, 25 fast / 50 easy", 475},
        // The distance, the stroke, then the count.
        {"50 free x 8", 400},
        {"100 IM x 4 on 1:45", 400},
        {"200 x 3", 600},
        {"25 fly × 12", 300},
        // Distances listed one after another.
        {"100 fly 100 back 100 breast 100 free", 400},
        {"200 easy 100 fast", 300},
        {"400 free on 6:00 200 kick", 600},
        // The generator's widths of a 25-yard pool, 15 yards across.
        {"30 widths on :30 — odd underwater", 450},
        // Still nothing from times, paces and counts of strokes.
        {"100 free on 1:30 at 150 heart rate", 100},
        {"3 sets", 0},
        {"Set 2 of 3", 0},
    };
    // The same function as in the table above reads these forms, so a rule loosened for one table
    // can break the other; run both after a change.
    for (const auto& [text, yards] : cases)
        EXPECT_EQ(countedPracticeYards(QString::fromUtf8(text)), yards) << text;
}

// Every ready-written block of the generator counts to the yards it is given
// for, so a practice built from them adds up to its total when its Total line
// is gone.
TEST(PracticeTextYardsTest, EveryPoolBlockCountsToItsYards)
{
    // Mismatches are gathered here and checked once at the end, so a single run names every block
    // that is off instead of stopping at the first.
    QStringList wrong;
    // The index is the block's position within its own pool and starts again at 0 for each pool,
    // so a message needs the pool's name as well to find the block.
    const auto check = [&](const char* pool, size_t index, qint64 yards, const QStringList& lines) {
        // Lines are joined with line breaks because the count depends on line structure and
        // indentation. Joining them with spaces would change what a round line holds.
        if (const qint64 counted = countedPracticeYards(lines.join(u'\n')); counted != yards)
            wrong << QString::fromUtf8(pool) + QStringLiteral(" #") + QString::number(index) + QStringLiteral(": counted ")
                         + QString::number(counted) + QStringLiteral(" of ") + QString::number(yards) + QStringLiteral("\n  ")
                         + lines.join(QStringLiteral("\n  "));
    };
    for (size_t i = 0; i < WarmUpPool::warmUps().size(); ++i)
        check("warm-up", i, WarmUpPool::warmUps()[i].yards, WarmUpPool::warmUps()[i].lines);
    for (size_t i = 0; i < WarmUpPool::warmDowns().size(); ++i)
        check("warm-down", i, WarmUpPool::warmDowns()[i].yards, WarmUpPool::warmDowns()[i].lines);
    for (size_t i = 0; i < PreSetPool::blocks().size(); ++i)
        check("pre-set", i, PreSetPool::blocks()[i].yards, PreSetPool::blocks()[i].lines);
    // A drills block is checked by its round: the lines of one round against the yards of one
    // round, not against a repeated set.
    for (size_t i = 0; i < PracticeGenerator::drillsBlocks().size(); ++i)
        check("drills", i, PracticeGenerator::drillsBlocks()[i].roundYards, PracticeGenerator::drillsBlocks()[i].roundLines);
    // Over an empty pool the loop above would run no check and still pass, so the pre-set pool
    // must have blocks.
    EXPECT_FALSE(PreSetPool::blocks().empty());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Which of the two a practice's yards come from, for the coach to see.
TEST(PracticeTextYardsTest, SaysWhereTheYardsComeFrom)
{
    // A Total line wins wherever it stands, before the sets or after them. A total of 0 counts as
    // not stated, so "Total: 0" above 4x100 reports the counted sets. Text with neither a total
    // nor any counted yards has no source.
    const std::pair<const char*, PracticeYardsSource> cases[] = {
        {"Total: 3200 yards\n8x200", PracticeYardsSource::totalLine},
        {"8x200\nTotal 1,600", PracticeYardsSource::totalLine},
        {"8x200", PracticeYardsSource::countedSets},
        {"Total: 0\n4x100", PracticeYardsSource::countedSets},
        {"easy swim", PracticeYardsSource::none},
        {"", PracticeYardsSource::none},
    };
    for (const auto& [text, source] : cases)
        EXPECT_EQ(practiceYardsSource(QString::fromUtf8(text)), source) << text;
    // These are words the coach reads, so they are compared exactly. The source none gives an
    // empty string, which leaves nothing to show beside a practice without yards.
    EXPECT_EQ(practiceYardsSourceText(PracticeYardsSource::totalLine), QStringLiteral("yardage from Total line"));
    EXPECT_EQ(practiceYardsSourceText(PracticeYardsSource::countedSets), QStringLiteral("counted from the sets"));
    EXPECT_TRUE(practiceYardsSourceText(PracticeYardsSource::none).isEmpty());
}

// Checks the stated total and the final yards side by side, which shows when the second falls back
// to counting. In the first row the sets count to 8 × 200 = 1600, yet the stated 3200 is the
// answer. The word must be exactly Total and its number must be a yardage: "Totally easy day" and
// "Total 4 rounds" state nothing, so 4x100 gives 400.
TEST(PracticeTextYardsTest, AStatedTotalIsThePracticesYards)
{
    const struct {
        const char* text;
        // A total of 0 comes back as nullopt, the same as no total at all. Returning 0 instead
        // would hide the sets below it.
        std::optional<qint64> stated;
        qint64 yards;
    } cases[] = {
        {"Total: 3200 yards\nEN-1 aerobic\n8x200 on 2:50", 3200, 3200},
        {"  total 3,200 yd\n4x100", 3200, 3200},
        {"Warm up 400\nTotal: 2600 yards", 2600, 2600},
        {"Totally easy day\n4x100", std::nullopt, 400},
        {"Total:\n4x100", std::nullopt, 400},
        {"Total: 0 yards\n4x100", std::nullopt, 400},
        {"Total 4 rounds\n4x100", std::nullopt, 400},
    };
    // The trace names the row for both checks, since the values alone would not tell which text
    // failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(statedPracticeYards(QString::fromUtf8(c.text)), c.stated);
        EXPECT_EQ(practiceTextYards(QString::fromUtf8(c.text)), c.yards);
    }
}

TEST(PracticeTextYardsTest, RandomTextNeverBreaksTheCount)
{
    // Pieces of set lines in any order: the count stays in range and a
    // second pass agrees with the first.
    const QStringList pieces = {
        QStringLiteral("1"),  QStringLiteral("25"),     QStringLiteral("400"),   QStringLiteral("x"),
        QStringLiteral("×"),  QStringLiteral(" "),      QStringLiteral("\t"),    QStringLiteral("\n"),
        QStringLiteral("  "), QStringLiteral("rounds of"), QStringLiteral(":"),  QStringLiteral(","),
        QStringLiteral("("),  QStringLiteral(")"),      QStringLiteral("/"),     QStringLiteral("—"),
        QStringLiteral("as"), QStringLiteral("Total"),  QStringLiteral("9999999999999"), QStringLiteral("\u0664"),
        QString::fromUcs4(U"\U0001D7D0"), QStringLiteral("\r"),
    };
    // The fixed seed builds the same 4000 texts on each run, so a failure can be repeated. The
    // pieces include digits outside ASCII, one of them outside the Basic Multilingual Plane and so
    // two QChars long, and a number long enough to strain the arithmetic.
    QRandomGenerator random(20260304);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 1 to 23 pieces and is never empty.
        const int length = int(random.bounded(1, 24));
        // The bound is the list's size and is itself excluded, so the index always lies within the
        // list.
        for (int k = 0; k < length; ++k)
            text += pieces.at(int(random.bounded(qint64(pieces.size()))));
        const qint64 yards = practiceTextYards(text);
        // ASSERT ends the test at the first bad text and prints it. A negative count would mean
        // that a product or a sum had wrapped around.
        ASSERT_GE(yards, 0) << text.toStdString();
        // Counting again must give the same number, so the result may depend on the text alone and
        // not on anything kept from an earlier call.
        ASSERT_EQ(practiceTextYards(text), yards);
    }
}

TEST(PracticeTextYardsTest, DisplayYardsPrefersTheTextOverTheStructuredPractice)
{
    // A fresh entry has no text that counts and no structured practice, so it shows 0.
    PracticeCalendarEntry entry;
    EXPECT_EQ(displayYards(entry), 0);
    Practice practice;
    practice.totalYards = 4200;
    entry.structuredPractice = practice;
    EXPECT_EQ(displayYards(entry), 4200);
    // The body now counts 4 × 100 = 400 and takes precedence over the structured 4200, so an
    // edited text is not overruled by the practice stored with it.
    entry.body = QStringLiteral("Main\n4\u00D7100 on 1:30");
    EXPECT_EQ(displayYards(entry), 400);
    // This body is not empty but counts to nothing, so the structured total is used again. The
    // fallback depends on the counted yards, not on whether there is text.
    entry.body = QStringLiteral("easy swim");
    EXPECT_EQ(displayYards(entry), 4200);
    // A damaged file's negative total counts nothing.
    entry.structuredPractice->totalYards = -500;
    // The body still counts to nothing, so the negative total is what gets read, and it must come
    // out as 0.
    EXPECT_EQ(displayYards(entry), 0);
}

// Every generated practice, as the calendar stores it, counts to the total
// the generator gave it: each segment's lines to the segment's yards, and
// the whole text to the practice's total, also without the "Total:" line.
TEST(PracticeTextYardsTest, GeneratedPracticesCountToTheirOwnTotals)
{
    int practices = 0;
    QStringList wrong;
    quint64 seed = 0;
    for (const auto& level : EnumTraits<TrainingLevel>::cases) {
        for (const auto& focus : EnumTraits<PracticeFocus>::cases) {
            // The automatic focus is left out, which leaves the seven named ones that the number
            // of practices at the end relies on.
            if (focus.value == PracticeFocus::auto_)
                continue;
            // Both ends are included: (12500 - 1000) / 500 + 1 = 24 targets for each level and
            // focus.
            for (qint64 target = 1000; target <= 12500; target += 500) {
                PracticeRequest r;
                r.date = QDateTime(QDate(2026, 3, 4), QTime(15, 0), Qt::LocalTime);
                r.level = level.value;
                r.focus = focus.value;
                r.targetYards = target;
                r.durationMinutes = 120;
                // The seed goes up by one for each practice and also picks the variant below. As
                // 24 targets divide evenly by 4, each level and focus gets six practices of each
                // variant, the plain one included.
                r.variationSeed = ++seed;
                // The optional segments and steered pre-sets in turn.
                switch (seed % 4) {
                case 1: r.sprintYards = 400; break;
                case 2: r.specialRequests = QStringLiteral("starts off the blocks"); break;
                case 3: r.kickYards = 600; r.pullYards = 400; break;
                default: break;
                }
                const Practice p = PracticeGenerator::generate(r);
                ++practices;
                for (const PracticeSegment& segment : p.segments) {
                    // The segment's lines are counted without its heading, so a wrong segment is
                    // named here and not only seen as a difference in the whole text.
                    const qint64 counted = countedPracticeYards(segment.lines.join(u'\n'));
                    // At most 20 messages are kept, so that one broken rule does not flood the
                    // output of about a thousand practices.
                    if (counted != segment.yards && wrong.size() < 20)
                        wrong << segment.label + QStringLiteral(": counted ") + QString::number(counted) + " of "
                                     + QString::number(segment.yards) + "\n  " + segment.lines.join("\n  ");
                }
                const QString text = practiceText(p);
                // The Total line comes first in the text, so dropping the first line leaves the
                // sets to be counted. Headings such as "— Warm-Up (600 yd) —", notes and equipment
                // are still there and must add nothing.
                const QString withoutTotal = text.section(u'\n', 1);
                EXPECT_EQ(practiceTextYards(text), p.totalYards);
                if (const qint64 counted = countedPracticeYards(withoutTotal); counted != p.totalYards && wrong.size() < 20)
                    wrong << QStringLiteral("whole text: counted ") + QString::number(counted) + " of "
                                 + QString::number(p.totalYards) + "\n" + withoutTotal;
                // With the Total line gone, the entry shows the yards counted from its body, and
                // these must match the practice stored beside it.
                PracticeCalendarEntry entry;
                entry.body = withoutTotal;
                entry.structuredPractice = p;
                EXPECT_EQ(displayYards(entry), p.totalYards);
            }
        }
    }
    // Six levels, seven focuses and 24 targets make 1008 practices. This proves that the loops ran
    // in full, and it must be changed along with the enums or the target range.
    EXPECT_EQ(practices, 6 * 7 * 24);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

TEST(NormalizeSingleSwimLineTest, OneRepetitionForSingleSwims)
{
    // A leading number of 25 or more is taken as a distance and gets a count of one: "25 fast"
    // changes and "24 kick" does not. The number is written anew, so "0400 free" loses its zero.
    // Indentation is kept, since the yard count reads it, while trailing spaces go only when the
    // line is rewritten: "   " stays as it is. Digits outside ASCII and numbers too large to read
    // leave the line alone.
    const std::pair<const char*, const char*> cases[] = {
        {"400 free", "1×400 free"},   {"  200 kick  ", "  1×200 kick"}, {"25 fast", "1×25 fast"},
        {"200", "1×200"},             {"200free", "1×200free"},         {"0400 free", "1×400 free"},
        {"\t300 back", "\t1×300 back"}, {"24 kick", "24 kick"},         {"12 x 25", "12 x 25"},
        {"4x100 on 1:30", "4x100 on 1:30"}, {"Kick 200", "Kick 200"},   {"½ lap", "½ lap"},
        {"", ""},                     {"   ", "   "},                    {"٤٠٠ free", "٤٠٠ free"},
        {"99999999999999999999 free", "99999999999999999999 free"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizeSingleSwimLine(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Builds a segment from exactly what it is given. The yards are not worked out from the lines, so
// a test may pair any lines with any number.
PracticeSegment segment(const char* label, QStringList lines, qint64 yards)
{
    PracticeSegment s;
    s.label = QString::fromUtf8(label);
    s.lines = std::move(lines);
    s.yards = yards;
    return s;
}

TEST(PracticeTextTest, HeadSegmentsNotesAndEquipment)
{
    // Without segments, notes or equipment only the two head lines remain, with no line break
    // after them.
    Practice empty;
    empty.focus = PracticeFocus::distance;
    empty.level = TrainingLevel::college;
    EXPECT_EQ(practiceText(empty), QStringLiteral("Total: 0 yards · ~0 min\nFocus: Distance · Level: College"));

    Practice p;
    p.focus = PracticeFocus::sprint;
    p.level = TrainingLevel::ageGroup11to12;
    // The head prints this field and does not add up the segments, which hold only 600 yards here.
    p.totalYards = 3200;
    p.estimatedMinutes = 71;
    // "400 swim" is printed as "1×400 swim", while "4x50 on :55" already has a count and stays as
    // written. The segment without lines still gets its heading.
    p.segments = {segment("Warm-Up — Sprint", {QStringLiteral("400 swim"), QStringLiteral("4x50 on :55")}, 600),
                  segment("Empty", {}, 0)};
    p.notes = {QStringLiteral("Intervals scaled for 11-12.")};
    // The items are given in a different order from the one they print in, so the text does not
    // depend on how they were listed.
    p.requiredEquipment = {EquipmentItem::towers, EquipmentItem::snorkel, EquipmentItem::fins};
    EXPECT_EQ(practiceText(p), QStringLiteral("Total: 3200 yards · ~71 min\n"
                                              "Focus: Sprint · Level: 11-12\n"
                                              "\n"
                                              "— Warm-Up — Sprint (600 yd) —\n"
                                              "1×400 swim\n"
                                              "4x50 on :55\n"
                                              "\n"
                                              "— Empty (0 yd) —\n"
                                              "\n"
                                              "Notes:\n"
                                              "• Intervals scaled for 11-12.\n"
                                              "\n"
                                              "Equipment: Fins, Snorkel, Towers / Power Tower"));
    EXPECT_EQ(practiceCalendarTitle(p), QStringLiteral("Sprint · 3200 yd"));
    p.notes.clear();
    p.segments.clear();
    // With segments and notes gone, two blank lines stand before the equipment, not the single one
    // seen above.
    EXPECT_TRUE(practiceText(p).endsWith(QStringLiteral("Level: 11-12\n\n\nEquipment: Fins, Snorkel, Towers / Power Tower")));
}

TEST(AppendingTextBlockTest, Separators)
{
    struct Case {
        const char* block;
        const char* body;
        const char* expected;
    };
    // The block is trimmed at both ends, and a blank block leaves the body untouched. A body that
    // ends in a line break gets one more, even if it already ends in two; any other body with
    // visible text gets two. A body of nothing but white space gets no break, but its own
    // characters are kept: "   " becomes "   Kick".
    const Case cases[] = {
        {" \n\t\u2028", "Body", "Body"},
        {"  Kick  \n", "", "Kick"},
        {"Kick", "Warm-up", "Warm-up\n\nKick"},
        {"Kick", "Warm-up\n", "Warm-up\n\nKick"},
        {"Kick", "Warm-up\n\n", "Warm-up\n\n\nKick"},
        {"Kick", "   ", "   Kick"},
        {"Kick", "\u00A0\n", "\u00A0\nKick"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appendingTextBlock(QString::fromUtf8(c.block), QString::fromUtf8(c.body)), QString::fromUtf8(c.expected))
            << c.body;
}

TEST(TrimTest, TwoWhitespaceSets)
{
    const QString text = QStringLiteral("\u2029\n\u3000\t x \u00A0\u0085");
    EXPECT_EQ(trimWhitespaceAndLineBreaks(text), QStringLiteral("x"));
    EXPECT_EQ(trimHorizontalWhitespace(QStringLiteral("\u3000\t x \u00A0")), QStringLiteral("x"));
    // The outermost characters are line breaks, which the horizontal trim does not remove, so it
    // stops there and the spaces inside them stay.
    EXPECT_EQ(trimHorizontalWhitespace(QStringLiteral("\n x \n")), QStringLiteral("\n x \n"));
}

TEST(CalendarEntryFullTextTest, TitleDateTeamBodyAndBlocks)
{
    PracticeCalendarEntry e;
    // Local midnight is stored as UTC, but the text must name the local day. East of Greenwich the
    // UTC date is still March 3, so printing it unconverted would give Monday.
    e.date = QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime).toUTC();
    e.title = QStringLiteral("Swim");
    e.teamNameSnapshot = QStringLiteral("Sharks");
    e.body = QStringLiteral("400 free\n4x50 kick");
    // Notes and session are filled in to show that neither reaches the text.
    e.notes = QStringLiteral("never printed");
    e.session = DaySession::pm;
    EXPECT_EQ(practiceCalendarEntryFullText(e), QStringLiteral("Swim\n────────\nTuesday, March 4, 2025\nTeam: Sharks\n\n"
                                                               "400 free\n4x50 kick"));

    // Each block becomes a numbered set, counted from 1, with a blank line between sets and a
    // single line break at the end.
    e.leaveTimeBlocks = {QStringLiteral("A 1:30\nB 1:35"), QStringLiteral("C 2:00")};
    EXPECT_TRUE(practiceCalendarEntryFullText(e).endsWith(
        QStringLiteral("4x50 kick\n\n── Leave Times ──\nSet 1:\nA 1:30\nB 1:35\n\nSet 2:\nC 2:00\n")));

    e.leaveTimeBlocks.clear();
    e.body.clear();
    e.title.clear();
    e.teamNameSnapshot.clear();
    // Without a title there is no underline either, and only the date line is left, with its line
    // break.
    EXPECT_EQ(practiceCalendarEntryFullText(e), QStringLiteral("Tuesday, March 4, 2025\n"));

    // The underline counts what the reader sees, between 8 and 32.
    const std::pair<QString, qsizetype> titles[] = {
        {QString(40, QLatin1Char('t')), 32},
        {QStringLiteral("👨‍👩‍👧‍👦 Family practice A"), 19},
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), 9},
    };
    // Width is counted in visible characters, not in QChars. The family emoji is several joined
    // code points but counts as 1, and the 18 other characters make 19. Nine letters with
    // combining accents count 9, not 18.
    for (const auto& [title, width] : titles) {
        e.title = title;
        // The underline is the second line of the text, directly below the title, so section 1
        // picks it out.
        EXPECT_EQ(practiceCalendarEntryFullText(e).section(QLatin1Char('\n'), 1, 1), QString(width, QChar(0x2500)));
    }
}

} // namespace
} // namespace practice_text_test
} // namespace qvl
