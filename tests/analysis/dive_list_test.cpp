// Dive-list formats, the list check with its sentences, totals, the summary
// line and the arithmetic of judges' awards.

#include "analysis/diving/dive_list_validator.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

using namespace qvl;

namespace {

// Builds both keyed entries and expected sentences. The text is decoded as UTF-8 because the
// sentences contain curly quotes and dashes; a Latin-1 conversion would turn those into several
// wrong characters and no comparison would match.
QStringList list(std::initializer_list<const char*> entries)
{
    QStringList out;
    for (const char* entry : entries)
        out << QString::fromUtf8(entry);
    return out;
}

// Moves the DD column to the end so it can default to the 1 m board, while the validator itself
// takes the column before the format. A test names a column only where the DD or the choice of
// board matters to its result.
QStringList validate(const QStringList& entries, qint64 numDives, DiveListFormat format,
                     DDColumn column = DDColumn::oneMeter)
{
    return DiveListValidator::validate(entries, numDives, column, format);
}

// A complete high-school championship list that checks out: five voluntaries,
// one per group, DD 8.5, placed two, two and one across the three stretches.
QStringList goodNfhs11()
{
    // The tests change single entries by zero-based index, so index 8 is dive 9. The voluntaries
    // stand at dives 1, 2, 6, 7 and 9, and the optionals cover exactly four groups (Forward, Back,
    // Reverse, Inward), the least this format accepts. Changing an entry here therefore shifts
    // several expected sentences below.
    return list({"101AV", "201AV", "102B", "202B", "302B", "301AV", "401AV", "402B", "5111AV", "103B", "203B"});
}

TEST(DiveListFormats, RulesSuggestionsAndRanges)
{
    const DiveListRules nfhs11 = diveListRules(DiveListFormat::nfhs11);
    EXPECT_EQ(nfhs11.name, QStringLiteral("NFHS 11-dive championship"));
    EXPECT_EQ(nfhs11.voluntaryDDCap, 9.0);
    // A round rule reads first dive, last dive, voluntaries wanted. The stretches 1–5, 6–8 and
    // 9–11 cover the eleven dives without a gap, and 2 + 2 + 1 gives the five voluntaries of the
    // format.
    EXPECT_EQ(nfhs11.roundRules, (std::vector<DiveRoundRule>{{1, 5, 2}, {6, 8, 2}, {9, 11, 1}}));
    EXPECT_EQ(nfhs11.minGroupsInOptionals, 4);
    EXPECT_EQ(diveListRules(DiveListFormat::nfhs6).minGroupsOverall, 4);
    EXPECT_EQ(diveListRules(DiveListFormat::fina5).maxPerGroup, 1);
    const DiveListRules open = diveListRules(DiveListFormat::open);
    // Zero means the format fixes no length of its own. The length that a list is checked against
    // is the separate numDives argument, so an open list can still be told it has too many dives.
    EXPECT_EQ(open.numDives, 0);
    EXPECT_TRUE(open.allowSameNumberDifferentPosition);
    EXPECT_EQ(open.name, QStringLiteral("No format rules"));

    // Every format has its own title and explanation.
    QSet<QString> names;
    // The set drops equal names, so a size of 7 shows both that seven formats exist and that no
    // two share a title. A new format changes this number and also needs a row in the rules table
    // below.
    for (DiveListFormat format : allCases<DiveListFormat>()) {
        names.insert(diveListRules(format).name);
        EXPECT_FALSE(diveListRules(format).note.isEmpty());
    }
    EXPECT_EQ(names.size(), 7);
    // Raw names are matched with their case, so a stored value must keep the lower-case spelling.
    EXPECT_EQ(enumFromRaw<DiveListFormat>(u"ncaa11"), DiveListFormat::ncaa11);
    EXPECT_FALSE(enumFromRaw<DiveListFormat>(u"NCAA11"));

    struct Case {
        qint64 numDives;
        TeamType type;
        DiveListFormat expected;
    };
    // Five dives give fina5 for both team types tried, while six and eleven depend on the type.
    // With eleven, college gets ncaa11 and the age group shares nfhs11 with high school. Lengths
    // such as 0, 1, 8 or the largest 32-bit value have no format and fall back to open.
    const Case cases[] = {
        {5, TeamType::college, DiveListFormat::fina5},     {5, TeamType::highSchool, DiveListFormat::fina5},
        {6, TeamType::college, DiveListFormat::ncaa6},     {6, TeamType::highSchool, DiveListFormat::nfhs6},
        {6, TeamType::masters, DiveListFormat::fina6},     {11, TeamType::college, DiveListFormat::ncaa11},
        {11, TeamType::highSchool, DiveListFormat::nfhs11}, {11, TeamType::ageGroup, DiveListFormat::nfhs11},
        {0, TeamType::college, DiveListFormat::open},      {1, TeamType::highSchool, DiveListFormat::open},
        {8, TeamType::recreation, DiveListFormat::open},   {2147483647, TeamType::college, DiveListFormat::open},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestedDiveListFormat(c.numDives, c.type), c.expected) << c.numDives << " " << int(c.type);

    // A range whose ends are equal is worded as a single dive, with no dash.
    EXPECT_EQ(diveRangeText(9, 11), QStringLiteral("Dives 9\u201311"));
    EXPECT_EQ(diveRangeText(4, 4), QStringLiteral("Dive 4"));
}

TEST(DiveListFormats, RulesTable)
{
    // The fields are in the order of the columns in the rows below, which are filled by position.
    // Two neighbouring integers swapped by mistake would still compile, so a new field needs its
    // value at the same place in each row.
    struct Row {
        DiveListFormat format;
        int numDives;
        bool usesVoluntaries;
        int voluntaryCount;
        bool onePerGroup;
        // An empty cap means that there is no limit, which differs from a cap of 0.0.
        std::optional<double> cap;
        int minGroupsInOptionals, minGroupsOverall, minPerGroup, maxPerGroup;
        size_t roundRules;
        bool sameNumberAllowed;
    };
    const Row rows[] = {
        {DiveListFormat::nfhs11, 11, true, 5, true, 9.0, 4, 0, 0, 0, 3, false},
        {DiveListFormat::nfhs6, 6, true, 1, false, std::nullopt, 0, 4, 0, 0, 0, false},
        {DiveListFormat::ncaa6, 6, false, 0, false, std::nullopt, 0, 0, 1, 0, 0, false},
        {DiveListFormat::ncaa11, 11, false, 0, false, std::nullopt, 0, 0, 1, 0, 0, false},
        {DiveListFormat::fina6, 6, false, 0, false, std::nullopt, 0, 0, 1, 0, 0, false},
        {DiveListFormat::fina5, 5, false, 0, false, std::nullopt, 0, 0, 1, 1, 0, false},
        {DiveListFormat::open, 0, false, 0, false, std::nullopt, 0, 0, 0, 0, 0, true},
    };
    for (const Row& row : rows) {
        // Names the format in a failure message, since the comparisons below look the same for
        // each row.
        SCOPED_TRACE(rawValue(row.format).toStdString());
        const DiveListRules rules = diveListRules(row.format);
        EXPECT_EQ(rules.numDives, row.numDives);
        EXPECT_EQ(rules.usesVoluntaries, row.usesVoluntaries);
        EXPECT_EQ(rules.voluntaryCount, row.voluntaryCount);
        EXPECT_EQ(rules.voluntaryOnePerGroup, row.onePerGroup);
        EXPECT_EQ(rules.voluntaryDDCap, row.cap);
        EXPECT_EQ(rules.minGroupsInOptionals, row.minGroupsInOptionals);
        EXPECT_EQ(rules.minGroupsOverall, row.minGroupsOverall);
        EXPECT_EQ(rules.minPerGroup, row.minPerGroup);
        EXPECT_EQ(rules.maxPerGroup, row.maxPerGroup);
        EXPECT_EQ(rules.roundRules.size(), row.roundRules);
        EXPECT_EQ(rules.allowSameNumberDifferentPosition, row.sameNumberAllowed);
    }
}

TEST(DiveListValidation, CountsAndEntryProblems)
{
    // An empty list gets its count and nothing else, whatever the format. Without that restraint a
    // list just begun would be flooded with sentences about missing groups and voluntaries.
    for (DiveListFormat format : allCases<DiveListFormat>())
        EXPECT_EQ(validate({}, 6, format), list({"0 of 6 dives listed."})) << rawValue(format).toStdString();

    // With numDives 0 there is no count sentence. The malformed second entry still takes up its
    // place, so the repeated 101A is reported as dive 3 and not as dive 2.
    EXPECT_EQ(validate(list({"101A", "12A", "101A"}), 0, DiveListFormat::open),
              list({"Dive 2: \u201c12A\u201d isn't a dive code (number + position letter, e.g. 401B).",
                    "Dive 3 repeats 101A (already dive 1)."}));
    // Pins only the first sentence, so the count has to come ahead of remarks on single dives.
    // value(0) yields an empty string when there are no sentences, so the check then fails instead
    // of reading past the end.
    EXPECT_EQ(validate(list({"101A", "201A", "301A", "401A", "5111A", "612A", "102A"}), 6, DiveListFormat::open)
                  .value(0),
              QStringLiteral("7 dives listed; the event takes 6."));

    EXPECT_EQ(validate(list({"12A"}), 0, DiveListFormat::open),
              list({"Dive 1: \u201c12A\u201d isn't a dive code (number + position letter, e.g. 401B)."}));
    // The code is well formed, so it gets the sentence about the table and not the one about
    // malformed codes. It is shown trimmed and in upper case, unlike the malformed 12A, which is
    // quoted.
    EXPECT_EQ(validate(list({" 199a "}), 0, DiveListFormat::open),
              list({"Dive 1: 199A isn't in the dive table \u2014 the DD must be keyed by hand."}));
    // 100A has no DD in any column, so the sentence says it isn't a competitive dive. That is a
    // different case from a dive that lacks a DD only for the chosen board.
    EXPECT_EQ(validate(list({"100A"}), 0, DiveListFormat::open, DDColumn::tenMeter),
              list({"Dive 1: 100A (Front Jump, straight) carries no DD \u2014 it isn't a competitive dive."}));
    // 104A has its one DD, 2.5, from the 10 m platform. The same entry therefore draws a sentence
    // in the 3 m column and none in the 10 m column.
    EXPECT_EQ(validate(list({"104A"}), 0, DiveListFormat::open, DDColumn::threeMeter),
              list({"Dive 1: 104A has no DD from the 3 Meter board."}));
    EXPECT_TRUE(validate(list({"104A"}), 0, DiveListFormat::open, DDColumn::tenMeter).isEmpty());
}

TEST(DiveListValidation, Repeats)
{
    // The repeat is reported although the list is still short. Checks on single entries and pairs
    // run at any length; those that judge the list as a whole wait until it is complete.
    EXPECT_EQ(validate(list({"401B", "401C"}), 6, DiveListFormat::ncaa6),
              list({"2 of 6 dives listed.",
                    "Dive 2: 401C repeats dive number 401 from dive 1 in another position \u2014 that counts as the "
                    "same dive."}));
    // The open format allows one number in several positions, so the count is all that is left to
    // say.
    EXPECT_EQ(validate(list({"401B", "401C"}), 6, DiveListFormat::open), list({"2 of 6 dives listed."}));
    // An exact repeat is refused even by the open format, because its allowance covers other
    // positions only. The lower-case b shows that codes are compared after normalizing.
    for (DiveListFormat format : allCases<DiveListFormat>())
        EXPECT_EQ(validate(list({"401B", "401b"}), 6, format),
                  list({"2 of 6 dives listed.", "Dive 2 repeats 401B (already dive 1)."}))
            << rawValue(format).toStdString();
    // A blank keeps its position; a third entry points to the first again.
    EXPECT_EQ(validate(list({"101A", " ", "101A", "101av"}), 0, DiveListFormat::open),
              list({"Dive 3 repeats 101A (already dive 1).", "Dive 4 repeats 101A (already dive 1)."}));
    // The earliest matching dive decides which sentence is given.
    EXPECT_EQ(validate(list({"101B", "101A", "101A"}), 0, DiveListFormat::fina6),
              list({"3 of 6 dives listed.",
                    "Dive 2: 101A repeats dive number 101 from dive 1 in another position \u2014 that counts as the "
                    "same dive.",
                    "Dive 3: 101A repeats dive number 101 from dive 1 in another position \u2014 that counts as the "
                    "same dive."}));
}

TEST(DiveListValidation, GroupRules)
{
    // Five entries reach the full length, so the group rules apply. The two Forward dives exceed
    // the limit of 1 and leave Inward empty; missing groups are told before crowded ones. No
    // sentence asks for an Armstand dive here.
    EXPECT_EQ(validate(list({"101A", "102A", "201A", "301A", "5132D"}), 5, DiveListFormat::fina5),
              list({"No dive from the Inward group; FINA / USA Diving 5 dives (women's springboard) lists need every "
                    "group.",
                    "2 dives from the Forward group (at most 1 allowed)."}));
    // A well-formed dive missing from the table still counts for its group.
    EXPECT_EQ(validate(list({"199A", "201A", "301A", "401A", "5132D"}), 5, DiveListFormat::fina5),
              list({"Dive 1: 199A isn't in the dive table \u2014 the DD must be keyed by hand."}));
    // The list is full but covers just Armstand and Forward. Each missing group gets a sentence of
    // its own, in the order of the group numbers 2 to 5.
    EXPECT_EQ(validate(list({"600A", "611A", "612A", "614B", "616B", "101A"}), 6, DiveListFormat::ncaa6,
                       DDColumn::tenMeter),
              list({"No dive from the Back group; NCAA 6-dive dual meet lists need every group.",
                    "No dive from the Reverse group; NCAA 6-dive dual meet lists need every group.",
                    "No dive from the Inward group; NCAA 6-dive dual meet lists need every group.",
                    "No dive from the Twisting group; NCAA 6-dive dual meet lists need every group."}));
    // 101AV supplies the one voluntary needed, which leaves the group rule as the sole complaint.
    // Six dives in three groups fall one group short of four.
    EXPECT_EQ(validate(list({"101AV", "102A", "201A", "202A", "301A", "103B"}), 6, DiveListFormat::nfhs6),
              list({"The list covers only 3 groups (Forward, Back, Reverse); NFHS 6-dive dual meet lists need at "
                    "least 4."}));
    // Here the four groups are reached and the voluntary is missing, so the two rules are seen to
    // work independently.
    EXPECT_EQ(validate(list({"101A", "102A", "201A", "202A", "301A", "401A"}), 6, DiveListFormat::nfhs6),
              list({"0 voluntary dives marked; NFHS 6-dive dual meet lists need 1."}));
    // An incomplete list is told its count and nothing about groups.
    EXPECT_EQ(validate(list({"101A", "102A"}), 6, DiveListFormat::ncaa6), list({"2 of 6 dives listed."}));
}

TEST(DiveListValidation, ChampionshipVoluntaries)
{
    // The high-school column matters because the voluntary cap is compared with the DDs taken from
    // it.
    const auto nfhs11 = [](const QStringList& entries) {
        return validate(entries, 11, DiveListFormat::nfhs11, DDColumn::highSchool);
    };
    EXPECT_EQ(nfhs11(goodNfhs11()), QStringList());

    // Index 9 is dive 10. Marking 103B as voluntary breaks four rules at once: six voluntaries,
    // two from Forward, 8.5 + 1.7 = 10.2 against the cap of 9.0, and two in dives 9–11. The
    // sentences come in that order: count, groups, cap, stretches.
    QStringList six = goodNfhs11();
    six[9] = QStringLiteral("103BV");
    EXPECT_EQ(nfhs11(six),
              list({"6 voluntary dives marked; NFHS 11-dive championship lists take 5.",
                    "2 voluntary dives from the Forward group \u2014 voluntaries are one per group.",
                    "Voluntary dives total DD 10.2 \u2014 NFHS 11-dive championship caps the voluntaries at 9.0.",
                    "Dives 9\u201311 should include 1 voluntary dive (found 2)."}));

    // Dropping the V from dive 9 takes away the only Twisting voluntary and the only one in dives
    // 9–11. The DD sum falls to 6.7, so the cap stays silent. The dive itself remains in the list
    // as an optional.
    QStringList four = goodNfhs11();
    four[8] = QStringLiteral("5111A");
    EXPECT_EQ(nfhs11(four), list({"4 voluntary dives marked; NFHS 11-dive championship lists need 5.",
                                  "Voluntary dives must include one from each group; missing: Twisting.",
                                  "Dives 9\u201311 should include 1 voluntary dive (found 0)."}));
    // Still being keyed: nothing about voluntaries yet.
    EXPECT_EQ(nfhs11(four.mid(0, 9)), list({"9 of 11 dives listed."}));

    // A total equal to the cap is allowed. The sum is built from tenths that binary floating point
    // can't hold exactly, so the comparison must not take a tiny excess from rounding for a
    // breach.
    QStringList atCap = goodNfhs11();
    atCap[8] = QStringLiteral("5124DV"); // 1.4 + 1.7 + 1.8 + 1.8 + 2.3 = 9.0
    EXPECT_EQ(nfhs11(atCap), QStringList());
    QStringList overCap = goodNfhs11();
    overCap[8] = QStringLiteral("5323DV"); // 9.1
    EXPECT_EQ(nfhs11(overCap),
              list({"Voluntary dives total DD 9.1 \u2014 NFHS 11-dive championship caps the voluntaries at 9.0."}));

    // Replacing 302B and 402B leaves optionals from Forward and Back only. The voluntaries still
    // cover five groups, which shows that they don't count towards this rule.
    QStringList narrowOptionals = goodNfhs11();
    narrowOptionals[4] = QStringLiteral("104B");
    narrowOptionals[7] = QStringLiteral("204B");
    EXPECT_EQ(nfhs11(narrowOptionals),
              list({"Optional dives cover only 2 groups (Forward, Back); at least 4 are needed."}));
}

TEST(DiveListTotals, TotalsAndSummary)
{
    // Only the entry with a V adds to the voluntary total: 301AV gives 1.8 and the other five give
    // 9.4, together 11.2.
    const QStringList dual = list({"301AV", "101A", "201A", "401A", "5111A", "5126D"});
    EXPECT_DOUBLE_EQ(DiveListValidator::totalDD(dual, DDColumn::oneMeter), 11.2);
    EXPECT_DOUBLE_EQ(DiveListValidator::voluntaryDDTotal(dual, DDColumn::oneMeter), 1.8);
    EXPECT_EQ(DiveListValidator::summary(dual, 6, DDColumn::oneMeter, true),
              QStringLiteral("6 of 6 dives \u00b7 DD 11.2 \u00b7 voluntary 1.8"));
    // The last argument decides whether the voluntary part is shown; the total DD includes
    // voluntaries either way.
    EXPECT_EQ(DiveListValidator::summary(dual, 6, DDColumn::oneMeter, false),
              QStringLiteral("6 of 6 dives \u00b7 DD 11.2"));
    // 5126D has no 3 m DD: it adds nothing there.
    EXPECT_DOUBLE_EQ(DiveListValidator::totalDD(dual, DDColumn::threeMeter), 9.2);

    // With numDives 0 the text has no "of N" part. 100A has no DD, so the DD part is left out
    // rather than shown as 0.0, and so is the voluntary part although it was asked for.
    EXPECT_EQ(DiveListValidator::summary(list({"100A"}), 0, DDColumn::oneMeter, true), QStringLiteral("1 dive"));
    EXPECT_EQ(DiveListValidator::summary({}, 0, DDColumn::oneMeter, true), QStringLiteral("0 dives"));
    // Blank entries aren't counted. No entry is marked voluntary, so that part is dropped even
    // with the flag set.
    EXPECT_EQ(DiveListValidator::summary(list({"101A", "", "  "}), 6, DDColumn::oneMeter, true),
              QStringLiteral("1 of 6 dives \u00b7 DD 1.4"));
    // Anything that isn't blank counts as entered, even text that is no dive code, so this count
    // can be higher than the number of items.
    EXPECT_EQ(DiveListValidator::enteredCount(list({"101A", "", "\t", "xyz"})), 2);

    // Items skip blank and malformed entries but keep the one-based position in the full list.
    // 199A is therefore dive 4 although it is the second item, and sentences can point at the
    // right line.
    const auto items = DiveListValidator::items(list({" 101cv", "", "12A", "199A"}), DDColumn::oneMeter);
    ASSERT_EQ(items.size(), 2u);
    // The keyed text is trimmed but keeps its case, while the code beside it is in upper case and
    // without the V. The second item shows that a code missing from the table still has its group,
    // with an empty DD instead of 0.
    EXPECT_EQ(items[0], (DiveListValidator::Item{1, QStringLiteral("101cv"), QStringLiteral("101C"), true, true,
                                                 1.2, 1}));
    EXPECT_EQ(items[1], (DiveListValidator::Item{4, QStringLiteral("199A"), QStringLiteral("199A"), false, false,
                                                 std::nullopt, 1}));
}

TEST(DiveListTotals, JudgesAwards)
{
    // The awards may come in any order; those that count are returned sorted ascending. Four to
    // six awards lose the highest and the lowest, seven and eight lose two at each end, and up to
    // three all count.
    struct Case {
        std::vector<double> awards;
        std::vector<double> counting;
        double total;
    };
    // Totals are brought to the scale of three awards where two or four remain. From 8, 5, 7, 6
    // the 6 and 7 stay, and 13 × 3/2 = 19.5; with six awards, 26 × 3/4 = 19.5 as well.
    const Case cases[] = {
        {{}, {}, 0},
        {{7}, {7}, 7},
        {{5, 6, 7}, {5, 6, 7}, 18},
        {{8, 5, 7, 6}, {6, 7}, 19.5},
        {{6, 7, 7, 8}, {7, 7}, 21},
        {{5, 6, 7, 8, 9}, {6, 7, 8}, 21},
        {{8, 5, 7, 6, 7, 6}, {6, 6, 7, 7}, 19.5},
        {{7, 1, 6, 2, 5, 3, 4}, {3, 4, 5}, 12},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {3, 4, 5, 6}, 18}, // eight awards are not rescaled
        {{6.5, 6.5, 7, 7}, {6.5, 7}, 20.25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiveListValidator::countingAwards(c.awards), c.counting) << c.awards.size();
        EXPECT_DOUBLE_EQ(DiveListValidator::awardsTotal(c.awards), c.total) << c.awards.size();
    }
    // The text keeps the order of the judges and writes whole numbers without a decimal, unlike
    // the sorted counting awards.
    EXPECT_EQ(DiveListValidator::awardsText({7, 6.5, 7}), QStringLiteral("7 6.5 7"));
    EXPECT_EQ(DiveListValidator::awardsText({}), QString());
    EXPECT_EQ(DiveListValidator::awardsText({10, 0, 0.5}), QStringLiteral("10 0 0.5"));

    DiveScore first;
    first.dd = 2.0;
    first.awards = {7, 7, 7};
    DiveScore second;
    second.dd = 1.5;
    second.awards = {6.5, 6, 6};
    // The copy keeps the DD and awards of the first dive, worth 42 points. Only the flag brings it
    // to zero: 21 × 2.0 + 18.5 × 1.5 = 69.75, where ignoring the flag would give 111.75.
    DiveScore failed = first;
    failed.isFailed = true;
    EXPECT_DOUBLE_EQ(DiveListValidator::sheetPoints({first, second, failed}), 69.75);
    EXPECT_DOUBLE_EQ(DiveListValidator::sheetPoints({}), 0);
}

TEST(DiveListTotals, ScoreSheetFromCodes)
{
    // Unlike items, the sheet makes a row for each entry, blank or malformed ones included, so a
    // row's index still matches the place in the list.
    const auto sheet = DiveListValidator::scoreSheet(list({"101cv", "", " 999a ", "100A", "12A", "104A"}),
                                                     DDColumn::oneMeter);
    ASSERT_EQ(sheet.size(), 6u);
    // Sheet codes are trimmed and in upper case but keep the V, which an item's code loses.
    const QStringList codes{"101CV", "", "999A", "100A", "12A", "104A"};
    for (size_t i = 0; i < sheet.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet[i].code, codes[qsizetype(i)]);
        EXPECT_EQ(sheet[i].isVoluntary, i == 0);
        // A score row holds a plain number, so a missing DD becomes 0. That covers the blank
        // entry, the code outside the table, 100A without any DD and 104A without one from 1 m.
        EXPECT_EQ(sheet[i].dd, i == 0 ? 1.2 : 0.0);
        EXPECT_TRUE(sheet[i].awards.empty());
        EXPECT_FALSE(sheet[i].isFailed);
    }
    // Rows need different ids because their codes can't tell them apart: a sheet may hold several
    // blank rows.
    EXPECT_NE(sheet[0].id, sheet[1].id);
    EXPECT_EQ(DiveListValidator::scoreSheet(list({"104A"}), DDColumn::tenMeter).front().dd, 2.5);
}

TEST(DiveListTotals, SheetRowsAreBounded)
{
    // Zero and negative lengths give six rows, and anything above eleven gives eleven. The largest
    // 64-bit value checks that the limit is applied before the number is narrowed; cutting it to
    // 32 bits first would give -1 and so six rows.
    const std::pair<qint64, qint64> cases[] = {{-5, 6}, {0, 6}, {1, 1}, {6, 6}, {11, 11}, {12, 11},
                                               {2147483647, 11}, {std::numeric_limits<qint64>::max(), 11}};
    for (const auto& [numDives, rows] : cases)
        EXPECT_EQ(diveSheetRowCount(numDives), rows) << numDives;
}

} // namespace
