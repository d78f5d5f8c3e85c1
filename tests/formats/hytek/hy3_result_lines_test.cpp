/*
 * Builds HY3 result lines column by column and checks what the reader takes from them. The first
 * tests call the single-line functions directly, for time codes, round results, digit fields,
 * reaction times and split groups. The last two send whole texts through HY3File::parse to see how
 * E2, F2, G1 and H1 lines attach to the entry or relay before them, so the order of the lines
 * matters there. The A1 line put in front decides whether a line without a time is read as a
 * result or as seeding.
 */
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_result_lines.h"
#include "model/dates.h"

#include "formats/hytek/hy3_test_lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvl {
namespace {

using test::Hy3Line;
using test::hy3Text;

// Columns count from 1: put writes from its column rightward, while right ends its text on its
// column. The 07 here and the 02 below, both at 3-4, tell the parser a results file from an
// entries file.
const QString kResultsA1 = Hy3Line(QStringLiteral("A1")).put(3, QStringLiteral("07"));
const QString kEntriesA1 = Hy3Line(QStringLiteral("A1")).put(3, QStringLiteral("02"));
const QString kC1 = Hy3Line(QStringLiteral("C1")).put(3, QStringLiteral("ABC"));
const QString kD1 = Hy3Line(QStringLiteral("D1")).put(3, QStringLiteral("F")).right(8, QStringLiteral("1")).put(9, QStringLiteral("Lee"));
// Stands in for D1 and E1 in the relay test: a relay belongs to the C1 team, not to an athlete.
const QString kF1 = Hy3Line(QStringLiteral("F1")).put(8, QStringLiteral("A")).put(13, QStringLiteral("FFF")).right(21, QStringLiteral("200"));

Hy3Line entryLine()
{
    // The value returned is still a Hy3Line, so a test can write more columns on it, such as the
    // swim-off mark at 96.
    return Hy3Line(QStringLiteral("E1")).put(15, QStringLiteral("F")).right(21, QStringLiteral("100")).put(22, QStringLiteral("A"));
}

// An E2 or F2 line as written: round, time, course, the 0 of 18-20, heat,
// lane, place in heat and place.
Hy3Line resultLine(const QString& code, const QString& time, int heat, int place, const QString& timeCode = QString())
{
    // Numbers are right-aligned: time "65.40", heat 3 and place 5 put 65.40 at 7-11, the heat at
    // 23 and the place at 33. The lane is fixed at 4 and the place in heat at 0. A time code may
    // fill 13-15, which leaves 16 free for the exhibition mark.
    return Hy3Line(code)
        .put(3, QStringLiteral("F"))
        .right(11, time)
        .put(12, QStringLiteral("Y"))
        .put(13, timeCode)
        .right(20, QStringLiteral("0"))
        .right(23, QString::number(heat))
        .right(26, QStringLiteral("4"))
        .right(29, QStringLiteral("0"))
        .right(33, QString::number(place));
}

std::vector<HY3RoundResult> entryResults(const QStringList& lines, const QString& a1 = kResultsA1)
{
    const HY3File file = HY3File::parse(hy3Text(QStringList{a1, kC1, kD1} + lines));
    // Checked before indexing, so a text that parses to nothing gives an empty list and fails the
    // caller's size assertion instead of crashing. An entry without results gives the same empty
    // list.
    if (file.teams.empty() || file.teams[0].athletes.empty() || file.teams[0].athletes[0].entries.empty())
        return {};
    return file.teams[0].athletes[0].entries.back().results;
}

TEST(Hy3ResultLines, TimeCodes)
{
    // Whole words have to be matched before first letters: DQ and DFS both begin with D but give Q
    // and X, while D alone stays D. Case is ignored, letters after a known code do not change it
    // (F7B is X like F), and unknown text gives an empty code.
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"DQ", "Q"}, {"dq", "Q"}, {"DNF", "D"}, {"NS", "R"}, {"SCR", "S"}, {"DFS", "X"}, {"X", "X"}, {"Q2A", "Q"},
        {"R", "R"}, {"S", "S"}, {"F", "X"}, {"F7B", "X"}, {"F7P", "X"}, {"F12", "X"}, {"D", "D"}, {"", ""}, {"Z", ""}, {"7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hy3TimeCode(QString::fromLatin1(c.text)), QLatin1String(c.code));
    }
}

TEST(Hy3ResultLines, ResultOrNone)
{
    struct Case {
        const char* name;
        QString line;
        bool present;
        const char* timeCode;
        const char* dqCode;
    };
    // A time, a place or a time code is enough for a result; the first row has none of them. A
    // positive time outranks a scratch code, which is then dropped. Of a three-character code the
    // first letter gives the time code and the other two the DQ code, so F7B splits into X and 7B,
    // while the single character left in D1 is not kept. The last row ends at column 11, before
    // the course.
    const Case cases[] = {
        {"no time, no code, heat 0, place 0", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0), false, "", ""},
        {"place only", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 3), true, "", ""},
        {"DQ", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0, QStringLiteral("DQ")), true, "Q", "Q"},
        {"scratch with a time is no scratch", resultLine(QStringLiteral("E2"), QStringLiteral("61.00"), 1, 1, QStringLiteral("S")), true, "", ""},
        {"SCR without a time", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0, QStringLiteral("SCR")), true, "S", ""},
        {"false start with its code", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0, QStringLiteral("F7B")), true, "X", "7B"},
        {"disqualified with a code", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0, QStringLiteral("Q2A")), true, "Q", "2A"},
        {"did not finish, one-letter code", resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0, QStringLiteral("D1")), true, "D", ""},
        {"11 characters", QStringLiteral("E2F   61.00"), false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is false for E2 lines and true for F2 relay lines; it changes where the swim
        // date and the reactions are read.
        const auto r = hy3RoundResult(c.line, false);
        EXPECT_EQ(r.has_value(), c.present);
        if (r) {
            EXPECT_EQ(r->timeCode, QLatin1String(c.timeCode));
            // A table code is expected as it stands only when it has two characters. The
            // one-letter "Q" of the DQ row therefore means that an empty dqCode is expected.
            EXPECT_EQ(r->dqCode, QLatin1String(c.dqCode).size() == 2 ? QLatin1String(c.dqCode) : QLatin1String(""));
        }
    }
}

TEST(Hy3ResultLines, PlacingLayouts)
{
    const auto written = hy3RoundResult(resultLine(QStringLiteral("E2"), QStringLiteral("65.40"), 3, 5), false);
    ASSERT_TRUE(written);
    EXPECT_DOUBLE_EQ(written->time, 65.40);
    EXPECT_EQ(written->course, Course::scy);
    // The 5 comes from the place ending at column 33, not from the place in heat ending at 29,
    // which is 0 here.
    EXPECT_EQ(std::tuple(written->heat, written->lane, written->place), std::tuple(3, 4, 5));
    EXPECT_EQ(written->points, 0);

    // Columns 14-24 blank and column 20 blank: heat 25-27, lane 28-30,
    // place 31-34, points 35-40.
    const QString shifted = Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("P")).right(11, QStringLiteral("30.10")).put(12, QStringLiteral("L")).right(27, QStringLiteral("2")).right(30, QStringLiteral("6")).right(34, QStringLiteral("7")).right(40, QStringLiteral("12.5"));
    const auto other = hy3RoundResult(shifted, false);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->round, Round::prelim);
    EXPECT_EQ(other->course, Course::lcm);
    // In the first layout the heat at 21-23 would be blank and read as 0, so 2, 6 and 7 show that
    // the second layout was used.
    EXPECT_EQ(std::tuple(other->heat, other->lane, other->place), std::tuple(2, 6, 7));
    EXPECT_DOUBLE_EQ(other->points, 12.5);

    // A letter in a field fails both layouts: heat, lane and place stay 0.
    const auto neither = hy3RoundResult(resultLine(QStringLiteral("E2"), QStringLiteral("65.40"), 3, 5).put(22, QStringLiteral("x")), false);
    // The time at 7-11 is untouched by the x, so the line still counts as a result although its
    // placing is unreadable.
    ASSERT_TRUE(neither);
    EXPECT_EQ(std::tuple(neither->heat, neither->lane, neither->place), std::tuple(0, 0, 0));
}

TEST(Hy3ResultLines, DigitField)
{
    // Blank means 0, but a sign, a letter or a number too large for qint64 gives no value at all.
    // The last row is the largest qint64 and must still be read.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {{"   ", 0}, {" 12", 12}, {"+1", std::nullopt}, {"-1", std::nullopt}, {"1a", std::nullopt},
                 {"99999999999999999999", std::nullopt}, {"9223372036854775807", 9223372036854775807}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The start is an offset from 0, so 2 skips the "E2". The width of 100 runs past the end
        // of the line, which must simply end the field there.
        EXPECT_EQ(hy3DigitField(QStringLiteral("E2") + QString::fromLatin1(c.text), 2, 100), c.value);
    }
}

TEST(Hy3ResultLines, Reactions)
{
    // Values are rounded to hundredths, so 0.455 becomes 0.46, and 0 stands for no usable reading.
    // 2.00 is accepted and 2.01 is not; below zero a value counts only where negatives are
    // allowed, and -1.01 is already too low. Spellings a general number parser may accept, such as
    // 1e-1, inf and nan, also have to give 0.
    const struct {
        const char* text;
        bool allowNegative;
        double value;
    } cases[] = {
        {"NRT", false, 0}, {"nrt", true, 0}, {"", false, 0}, {"2.01", false, 0}, {"2.00", false, 2.0},
        {"0.456", false, 0.46}, {"0.455", false, 0.46}, {"-0.05", true, -0.05}, {"-0.05", false, 0},
        {"-1.01", true, 0}, {"0", true, 0}, {"abc", false, 0}, {"1e-1", false, 0}, {"inf", false, 0}, {"nan", true, 0},
    };
    for (const auto& c : cases) {
        // The flag is part of the trace because -0.05 appears twice, once for each setting.
        SCOPED_TRACE(std::string(c.text) + (c.allowNegative ? " exchange" : " start"));
        EXPECT_DOUBLE_EQ(hy3ReactionValue(QString::fromLatin1(c.text), c.allowNegative), c.value);
    }
}

TEST(Hy3ResultLines, SwimDatesAndRelayReactions)
{
    // Swim dates are compared as noon in the shared calendar, so an expected date built at another
    // hour would not match.
    const auto noon = [](int y, int m, int d) { return sharedGregorianCalendar().date(y, m, d, 12); };
    // Relay date at 103-110: the exchanges at 88-102 are read.
    const auto late = hy3RoundResult(resultLine(QStringLiteral("F2"), QStringLiteral("101.00"), 1, 1).right(87, QStringLiteral("0.61")).right(92, QStringLiteral("0.20")).right(97, QStringLiteral("-0.05")).right(102, QStringLiteral("0.31")).put(103, QStringLiteral("03052024")), true);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->swimDate, noon(2024, 3, 5));
    // The list begins with the start reaction ending at 87, followed by the exchanges ending at
    // 92, 97 and 102. The date 03052024 is month, day, year: 5 March 2024.
    EXPECT_EQ(late->reactions, (std::vector<double>{0.61, 0.2, -0.05, 0.31}));
    EXPECT_DOUBLE_EQ(late->reaction, 0.61);

    // A date at 88-95 stands where the exchanges would: they are 0.
    const auto early = hy3RoundResult(resultLine(QStringLiteral("F2"), QStringLiteral("101.00"), 1, 1).right(87, QStringLiteral("0.61")).put(88, QStringLiteral("03052024")), true);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->swimDate, noon(2024, 3, 5));
    EXPECT_EQ(early->reactions, (std::vector<double>{0.61, 0, 0, 0}));

    // With no reaction and no date the list is empty, not four zeros as in the case above, and the
    // date stays unset.
    const auto none = hy3RoundResult(resultLine(QStringLiteral("F2"), QStringLiteral("101.00"), 1, 1), true);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->reactions.empty());
    EXPECT_FALSE(none->swimDate);

    // Individual swims read the date at 88-95 and keep no reaction list.
    const auto single = hy3RoundResult(resultLine(QStringLiteral("E2"), QStringLiteral("60.00"), 1, 1).right(87, QStringLiteral("0.70")).put(88, QStringLiteral("03052024")), false);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->swimDate, noon(2024, 3, 5));
    EXPECT_TRUE(single->reactions.empty());
    EXPECT_DOUBLE_EQ(single->reaction, 0.7);
}

TEST(Hy3ResultLines, SplitGroups)
{
    using Pairs = std::vector<std::pair<qint64, double>>;
    // A group is one letter, two columns for the number and eight for the time: "F 2   30.25" is
    // exactly 11. In the second row the first 11 columns are "F 2 30.25 F", whose time part is no
    // number, so the tokens are scanned instead. A time of a million seconds keeps its pair with
    // 0, while the scan drops a negative time together with its number.
    const struct {
        const char* name;
        QString line;
        Pairs pairs;
    } cases[] = {
        {"11-column groups", Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 2   30.25F 4   62.10")), Pairs{{2, 30.25}, {4, 62.1}}},
        {"single blanks: the token scan", Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 2 30.25 F 4 62.10")), Pairs{{2, 30.25}, {4, 62.1}}},
        {"a million seconds or more is unknown", Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 21000000.")), Pairs{{2, 0}}},
        {"negative times are dropped by the scan", QStringLiteral("G1 2 -30.25 4 62.10"), Pairs{{4, 62.1}}},
        {"blank", Hy3Line(QStringLiteral("G1")), Pairs{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hy3SplitGroups(c.line), c.pairs);
    }
}

TEST(Hy3ResultLines, ReaderAttachesOutcomeLines)
{
    const QString g1a = Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 2   30.25F 4   62.10"));
    const QString g1b = Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 6   95.00"));
    const QString h1 = Hy3Line(QStringLiteral("H1")).put(3, QStringLiteral("2B")).put(5, QStringLiteral("Early take-off"));

    // G1 lines add up; H1 makes a result without a time code a DQ.
    auto results = entryResults({entryLine(), resultLine(QStringLiteral("E2"), QStringLiteral("128.00"), 1, 2), g1a, g1b, h1});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].splits, (std::vector<double>{30.25, 62.1, 95.0}));
    // Groups are counted, not lines: two from g1a and one from g1b.
    EXPECT_EQ(results[0].g1Groups.size(), 3u);
    EXPECT_EQ(results[0].dqCode, QLatin1String("2B"));
    EXPECT_EQ(results[0].timeCode, QLatin1String("Q"));

    // H1 keeps a time code that is already set; a blank H1 changes nothing.
    results = entryResults({entryLine(), resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0, QStringLiteral("F")), h1, Hy3Line(QStringLiteral("H1"))});
    // The blank H1 comes second, so the 2B checked below also shows that it does not clear a code
    // already set.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].timeCode, QLatin1String("X"));
    EXPECT_EQ(results[0].dqCode, QLatin1String("2B"));

    // Splits before any result go nowhere.
    results = entryResults({entryLine(), g1a});
    EXPECT_TRUE(results.empty());

    // "S" at 96 makes every round a swim-off.
    results = entryResults({entryLine().put(96, QStringLiteral("S")), resultLine(QStringLiteral("E2"), QStringLiteral("60.00"), 1, 1).put(3, QStringLiteral("P")), resultLine(QStringLiteral("E2"), QStringLiteral("59.00"), 1, 1)});
    // The two lines carry P and F at column 3, so without the mark on the E1 they would be two
    // different rounds.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].round, Round::swimOff);
    EXPECT_EQ(results[1].round, Round::swimOff);

    // Relay splits attach to the relay's last result.
    const HY3File relayFile = HY3File::parse(hy3Text({kResultsA1, kC1, kF1, resultLine(QStringLiteral("F2"), QStringLiteral("101.00"), 1, 1), g1a}));
    ASSERT_EQ(relayFile.teams.at(0).relays.size(), 1u);
    EXPECT_EQ(relayFile.teams[0].relays[0].results.at(0).splits, (std::vector<double>{30.25, 62.1}));
}

TEST(Hy3ResultLines, ExhibitionAndSeedingLines)
{
    // "X" at 16 marks the entry even when the line gives no result.
    const HY3File marked = HY3File::parse(hy3Text({kResultsA1, kC1, kD1, entryLine(), resultLine(QStringLiteral("E2"), QStringLiteral("0.00"), 0, 0).put(16, QStringLiteral("X"))}));
    const HY3Entry& entry = marked.teams.at(0).athletes.at(0).entries.at(0);
    EXPECT_TRUE(entry.isExhibition);
    // With time, code, heat and place all empty or 0, the line gives no result, so the mark has to
    // be taken from it separately.
    EXPECT_TRUE(entry.results.empty());

    // In an entries file a line without a time is seeding: heat and lane
    // only, read by either layout.
    struct Case {
        const char* name;
        QString line;
        qint64 heat;
        qint64 lane;
    };
    // The order of the layouts matters. "12" at 21-22 would also read in the shifted columns, but
    // as heat 2, so layout A has to be tried first. In the second row layout A would find a blank
    // heat and take the 3 as the lane, so that row has to go to the shifted layout. The letters of
    // the last row cover the fields of both.
    const Case cases[] = {
        {"as written", Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("P")).right(23, QStringLiteral("3")).right(26, QStringLiteral("5")), 3, 5},
        {"one column right", Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("P")).right(24, QStringLiteral("3")).right(27, QStringLiteral("5")), 3, 5},
        {"wide values in layout A", Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("P")).put(21, QStringLiteral("12")).right(26, QStringLiteral("10")), 12, 10},
        {"unreadable", Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("P")).put(21, QStringLiteral("abcdefg")), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HY3File file = HY3File::parse(hy3Text({kEntriesA1, kC1, kD1, entryLine(), c.line}));
        const HY3Entry& e = file.teams.at(0).athletes.at(0).entries.at(0);
        EXPECT_EQ(e.heat, c.heat);
        EXPECT_EQ(e.lane, c.lane);
        EXPECT_TRUE(e.results.empty());
    }

    // Without an A1, only a positive time makes a result line.
    const HY3File bare = HY3File::parse(hy3Text({kC1, kD1, entryLine(), resultLine(QStringLiteral("E2"), QStringLiteral("61.00"), 2, 1)}));
    EXPECT_EQ(bare.teams.at(0).athletes.at(0).entries.at(0).results.size(), 1u);
}

} // namespace
} // namespace qvl
