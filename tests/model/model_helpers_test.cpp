// Small record helpers: a relay's lead-off time from its splits, the roster
// sort, designator labels and splitting text into words.

#include "model/athlete.h"
#include "model/swim_result.h"
#include "model/text_fields.h"
#include "model/time_standard_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

// Builds rising cumulative times: with the default of 25.0, cumulative(4) is 25.01, 50.02, 75.03,
// 100.04. Every value differs, which lets a test tell from the time alone which split was picked.
std::vector<double> cumulative(int count, double first = 25.0)
{
    std::vector<double> splits;
    for (int i = 1; i <= count; ++i)
        splits.push_back(first * i + i * 0.01);
    return splits;
}

TEST(LeadOffTimeFromSplits, PicksTheSplitAtTheEndOfTheFirstLeg)
{
    struct Case {
        const char* name;
        bool isRelay;
        qint64 distance;
        std::vector<double> splits;
        // Index into splits of the end of the first leg; empty when no lead-off time may be given.
        std::optional<size_t> expectedIndex;
    };
    // The lead-off ends at a quarter of the distance. For 800 with 16 splits each split covers 50
    // and the first leg 200, so its end is the fourth split, index 3; with 8 splits each covers
    // 100 and it is index 1. For 100 with 2 splits the leg ends at 25, before the first split at
    // 50, so there is no answer. Five splits over 400 cover 80 each, and the leg's end at 100
    // falls between two of them.
    const std::vector<Case> cases{
        {"200 relay, 4 splits", true, 200, cumulative(4), 0},
        {"200 relay, 3 splits (no finish)", true, 200, cumulative(3), 0},
        {"400 relay, 8 splits", true, 400, cumulative(8), 1},
        {"800 relay, 8 splits", true, 800, cumulative(8), 1},
        {"800 relay, 16 splits", true, 800, cumulative(16), 3},
        {"200 relay, 8 splits", true, 200, cumulative(8), 1},
        {"100 relay, 4 splits", true, 100, cumulative(4), 0},
        {"150 relay, 3 splits", true, 150, cumulative(3), 0},
        {"100 relay, 2 splits", true, 100, cumulative(2), std::nullopt},
        {"400 relay, 5 splits", true, 400, cumulative(5), std::nullopt},
        {"relay under 100", true, 50, cumulative(4), std::nullopt},
        {"no splits", true, 200, {}, std::nullopt},
        {"individual swim", false, 200, cumulative(4), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult r;
        r.isRelay = c.isRelay;
        r.distance = c.distance;
        r.splits = c.splits;
        const std::optional<double> lead = r.leadOffTimeFromSplits();
        // Comparing the optional with a plain double also fails when it is empty, so presence and
        // value are checked in one step. Equality is exact because the stored split has to come
        // back unchanged.
        if (c.expectedIndex)
            EXPECT_EQ(lead, c.splits.at(*c.expectedIndex));
        else
            EXPECT_FALSE(lead);
    }
}

TEST(LeadOffTimeFromSplits, TheChosenSplitMustBeAValidTime)
{
    SwimResult r;
    r.isRelay = true;
    r.distance = 400;
    for (const double bad : {0.0, -3.0, 1'000'000.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        r.splits = cumulative(8);
        // With 400 and 8 splits, index 1 ends the first leg, so the bad time replaces just the
        // value the method picks. The valid neighbours show that it gives up instead of falling
        // back to another split.
        r.splits[1] = bad;
        EXPECT_FALSE(r.leadOffTimeFromSplits());
    }
    r.splits = cumulative(8);
    // Just inside the upper limit: 999,999.99 is accepted, while 1,000,000 above is not.
    r.splits[1] = 999'999.99;
    EXPECT_EQ(r.leadOffTimeFromSplits(), 999'999.99);
}

TEST(SortAthletesByLastFirst, ByCodePointOfTheComposedLowerCasedKey)
{
    auto athlete = [](const QString& last, const QString& first) {
        Athlete a;
        a.lastName = last;
        a.firstName = first;
        return a;
    };
    // Two spellings of one name: a single code point, and E followed by a combining acute accent.
    // Unless they are composed before comparing, the second would sort under plain e, ahead of
    // Smith.
    const QString precomposed = QStringLiteral("\u00C9clair");
    const QString decomposed = QStringLiteral("E\u0301clair");
    QList<Athlete> list{athlete(precomposed, QStringLiteral("Bo")), athlete(QStringLiteral("Zed"), QStringLiteral("Al")),
                        athlete(QStringLiteral("smith"), QStringLiteral("John")),
                        athlete(decomposed, QStringLiteral("Ann")), athlete(QStringLiteral("Smithe"), QStringLiteral("Al")),
                        athlete(QStringLiteral("SMITH"), QStringLiteral("john")),
                        athlete(precomposed, QStringLiteral("ann"))};
    // Ids are noted before sorting because the keys cannot tell these entries apart: smith/John
    // and SMITH/john share one, as do the two accented spellings with Ann. The sort has to be
    // stable, so index 2 must stay before 5, and 3 before 6.
    const QUuid firstSmith = list[2].id;
    const QUuid secondSmith = list[5].id;
    const QUuid decomposedAnn = list[3].id;
    const QUuid precomposedAnn = list[6].id;
    sortAthletesByLastFirst(list);
    QStringList order;
    // The last name is composed so that both spellings compare alike, while its case is kept so
    // that the order of the two Smiths shows.
    for (const Athlete& a : list)
        order << a.lastName.normalized(QString::NormalizationForm_C) + QLatin1Char('|') + a.firstName;
    EXPECT_EQ(order, (QStringList{"smith|John", "SMITH|john", "Smithe|Al", "Zed|Al", precomposed + "|Ann",
                                  precomposed + "|ann", precomposed + "|Bo"}))
        << "a last name that begins a longer one sorts first; an accented initial after z";
    EXPECT_EQ(list[0].id, firstSmith) << "equal keys keep their order";
    EXPECT_EQ(list[1].id, secondSmith);
    EXPECT_EQ(list[4].id, decomposedAnn) << "both spellings of \u00C9 are one key";
    EXPECT_EQ(list[5].id, precomposedAnn);
}

// The first name must not spill into the comparison of last names. Gluing the two together gives
// woodzed against woodwardal, which puts Woodward first, and joining them with a space gives "wood
// zed" against "wood smith al", which puts Wood Smith first; both are the wrong way round here.
TEST(SortAthletesByLastFirst, ANameThatBeginsALongerOneSortsFirst)
{
    // Takes UTF-8 bytes so that accents can be written as hex escapes. Such an escape runs on over
    // following hex digits, a to f included, so a new case must not put one of those letters
    // straight after it.
    auto athlete = [](const char* last, const char* first) {
        Athlete a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QString::fromUtf8(first);
        return a;
    };
    // Each pair in roster order; plain and accented names take different
    // paths to their keys.
    const std::pair<Athlete, Athlete> cases[] = {
        {athlete("Wood", ""), athlete("Woodward", "")},
        {athlete("Wood", "Ann"), athlete("Woodward", "Al")},
        {athlete("WOOD", "Zed"), athlete("woodward", "Al")},
        {athlete("Wood", "Zed"), athlete("Wood Smith", "Al")},
        {athlete("Wood", "Zed"), athlete("Wood-Smith", "Al")},
        {athlete("Smith", "Al"), athlete("Smith", "Alan")},
        {athlete("", "Zed"), athlete("Aaron", "Al")},
        {athlete("M\xC3\xBCller", "Zoe"), athlete("M\xC3\xBCllerson", "Al")},
        {athlete("Mu\xCC\x88ller", "Zoe"), athlete("M\xC3\xBCllerson", "Al")},
        {athlete("Wood", "\xC3\x89mile"), athlete("Woodward", "Al")},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE((before.lastName + QStringLiteral(", ") + before.firstName + QStringLiteral(" < ") + after.lastName
                      + QStringLiteral(", ") + after.firstName)
                         .toStdString());
        // Both directions are tested because a strict order may hold one way only; a comparison
        // that is true both ways is unfit for sorting.
        EXPECT_TRUE(rosterOrderLess(before, after));
        EXPECT_FALSE(rosterOrderLess(after, before));
        // Starting in reverse means that a sort which did nothing would fail.
        QList<Athlete> list{after, before};
        sortAthletesByLastFirst(list);
        EXPECT_EQ(list.first().id, before.id);
    }
}

TEST(DesignatorLabels, TrimmedCodesColumnNamesAndRepeats)
{
    TimeStandardSet set;
    // Labels use one-based column positions. The empty second code becomes L2, the repeated AA in
    // column 3 becomes AA3, and the L2 in column 5 loses its tab, finds its label taken by the
    // empty column and becomes L25. Spaces and tabs are trimmed but a newline is not, so the last
    // code stays distinct from B.
    for (const char* code : {"AA", "", "AA", " B ", "\tL2", "B\n"})
        set.designators.push_back(Designator{QUuid::createUuid(), QString::fromUtf8(code), {}});
    EXPECT_EQ(set.designatorLabels(), (QStringList{"AA", "L2", "AA3", "B", "L25", "B\n"}));
    EXPECT_TRUE(TimeStandardSet{}.designatorLabels().isEmpty());

    // A repeat whose numbered label is itself taken is numbered again, so no
    // two columns share a label.
    TimeStandardSet clash;
    for (const char* code : {"A", "A3", "A"})
        clash.designators.push_back(Designator{QUuid::createUuid(), QString::fromUtf8(code), {}});
    // Column 3 repeats A, and A3 belongs to column 2, so the position is appended once more,
    // giving A33.
    EXPECT_EQ(clash.designatorLabels(), (QStringList{"A", "A3", "A33"}));
}

TEST(SplitIntoWords, RunsOfLettersAndDigits)
{
    struct Case {
        QString text;
        QStringList words;
    };
    // Combining marks stay with the letter before them, so E plus U+0301 does not break the word,
    // while an underscore does. U+1D400 is a letter stored as two QChars; testing each half by
    // itself would find no letter.
    const std::vector<Case> cases{
        {QStringLiteral("F, 100 Free-Relay!"), {"F", "100", "Free", "Relay"}},
        {QString(), {}},
        {QStringLiteral(" ,;- "), {}},
        {QStringLiteral("Ren\u00E9e 50m"), {QStringLiteral("Ren\u00E9e"), "50m"}},
        {QStringLiteral("E\u0301clair"), {QStringLiteral("E\u0301clair")}},
        {QStringLiteral("a_b"), {"a", "b"}},
        {QStringLiteral("\U0001D400x y"), {QStringLiteral("\U0001D400x"), "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(splitIntoWords(c.text), c.words);
    }
}

TEST(WordsOfLettersAndDigits, LimitsAndEmptyPieces)
{
    constexpr qsizetype noLimit = std::numeric_limits<qsizetype>::max();
    struct Case {
        QString text;
        // Counts cuts, not pieces: 1 gives at most two pieces, and 0 returns the text whole.
        qsizetype maxSplits;
        // When false, each separator is a boundary of its own, so ",a," gives three pieces and an
        // empty text gives one empty piece.
        bool omittingEmpty;
        QStringList pieces;
    };
    const std::vector<Case> cases{
        {QStringLiteral("  100 fr, x "), noLimit, true, {"100", "fr", "x"}},
        {QStringLiteral("cafe\u0301 bar"), noLimit, true, {QStringLiteral("cafe\u0301"), "bar"}},
        {QStringLiteral("a b c"), 1, true, {"a", "b c"}},
        // Once the limit is reached the rest keeps its separators.
        {QStringLiteral("a  b c"), 1, true, {"a", " b c"}},
        {QStringLiteral("a,,b"), noLimit, false, {"a", "", "b"}},
        {QStringLiteral(",a,"), noLimit, false, {"", "a", ""}},
        {QString(), noLimit, false, {QString()}},
        {QString(), noLimit, true, {}},
        {QStringLiteral("a b"), 0, true, {"a b"}},
        // A mark after a separator does not start a word.
        {QStringLiteral("a \u0301b"), noLimit, true, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.maxSplits));
        EXPECT_EQ(wordsOfLettersAndDigits(c.text, c.maxSplits, c.omittingEmpty), c.pieces);
    }
}

TEST(ContainsNonAlphanumeric, LettersMarksAndDigitsOfAnyScript)
{
    // Accents and digits of other scripts count as alphanumeric, so e with a combining accent and
    // the Arabic-Indic digit U+0663 give false. An empty text has nothing to find and is false
    // too, whereas a lone tab is enough for true.
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("abc123"), false},
        {QStringLiteral("\u00E9"), false},
        {QStringLiteral("e\u0301"), false},
        {QStringLiteral("\u0663"), false},
        {QStringLiteral("\U0001D400"), false},
        {QStringLiteral("a b"), true},
        {QStringLiteral("a,b"), true},
        {QStringLiteral("a-b"), true},
        {QStringLiteral("\t"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(containsNonAlphanumeric(c.text), c.expected);
    }
}

} // namespace
} // namespace qvl
