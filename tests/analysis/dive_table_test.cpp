// The compiled-in dive table: its rows, lookups by keyed code and the
// picker's lists.

#include "analysis/diving/dive_info.h"
#include "model/dive_code.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace qvl;

namespace {

// Keeps the order of the rows, so comparing two code lists checks the sorting as well as the
// contents.
QStringList codesOf(const std::vector<DiveInfo>& rows)
{
    QStringList codes;
    for (const DiveInfo& row : rows)
        codes << row.number;
    return codes;
}

// Puts the columns in the fixed order 1 m, 3 m, 5 m, 7 m, 10 m, high school. The expected vectors
// below rely on that order.
std::vector<std::optional<double>> ddsOf(const DiveInfo& row)
{
    return {row.dd1M, row.dd3M, row.dd5M, row.dd7M, row.dd10M, row.ddHS};
}

TEST(DiveTable, HoldsUniqueCodesInTextOrderWithPlausibleDDs)
{
    // A failed size check ends the test at once, since the sums and neighbours that follow make
    // sense only for the full table.
    const auto& all = DiveInfo::all();
    ASSERT_EQ(all.size(), 184u);
    QSet<QString> codes;
    int withDD = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const DiveInfo& row = all[i];
        codes.insert(row.number);
        if (i > 0) {
            // The strict comparison demands text order and rules out equal neighbours at the same
            // time. In this order a digit comes before a letter, so 6122D stands ahead of 612A.
            EXPECT_LT(all[i - 1].number, row.number) << row.number.toStdString();
        }
        // Each stored number must itself pass as a dive code, or no keyed entry could ever lead to
        // its row.
        EXPECT_TRUE(normalizedDiveCode(row.number)) << row.number.toStdString();
        if (row.hasAnyDD())
            ++withDD;
        for (const auto& dd : ddsOf(row)) {
            if (!dd)
                continue;
            // The small margin is for decimal values such as 1.2 that a double holds only
            // approximately.
            EXPECT_GE(*dd, 1.2 - 1e-9) << row.number.toStdString();
            EXPECT_LE(*dd, 3.6 + 1e-9) << row.number.toStdString();
            // A DD has one decimal. Ten times the value must therefore be close to a whole number:
            // 2.35 would give 23.5 and fail.
            EXPECT_NEAR(*dd * 10, std::round(*dd * 10), 1e-9) << row.number.toStdString();
        }
        // For an unknown key, value() returns a default row, which differs from the real one, so a
        // gap in the index shows up here as a mismatch.
        EXPECT_EQ(DiveInfo::byCode().value(row.number), row);
    }
    EXPECT_EQ(codes.size(), 184);
    // The 184 rows less these 168 leave 16 without a DD. They are exactly the four numbers in four
    // positions looked up below.
    EXPECT_EQ(withDD, 168);
    EXPECT_LT(codesOf(all).indexOf(QStringLiteral("6122D")), codesOf(all).indexOf(QStringLiteral("612A")));

    for (const char* number : {"001", "002", "100", "200"}) {
        for (const char* letter : {"A", "B", "C", "D"}) {
            const auto row = DiveInfo::lookup(QString::fromLatin1(number) + QString::fromLatin1(letter));
            ASSERT_TRUE(row) << number << letter;
            EXPECT_FALSE(row->hasAnyDD()) << number << letter;
        }
    }
}

TEST(DiveTable, HighSchoolOnlyRowsAndNamedExceptions)
{
    QStringList highSchoolOnly;
    // Listing the rows whose one DD is the high-school one guards against a value put in the wrong
    // column: it would add a code to this list or take one away.
    for (const DiveInfo& row : DiveInfo::all())
        if (row.ddHS && !row.dd1M && !row.dd3M && !row.dd5M && !row.dd7M && !row.dd10M)
            highSchoolOnly << row.number;
    EXPECT_EQ(highSchoolOnly, (QStringList{"5152B", "5152C", "5251B", "5251C", "5351B", "5351C"}));

    // The wording differs from row to row ("Som.", "Somersault", "SS", and "pike" or "Pike"), and
    // it is compared exactly. Making the names uniform would break this check, and names also
    // appear in the validator's sentences.
    const std::pair<const char*, const char*> names[] = {
        {"101A", "Forward Dive, Straight"},
        {"100B", "Front Jump, pike"},
        {"001D", "Front Lineup (entry), free"},
        {"115C", "Forward Flying 2-1/2 Somersault, Tuck"},
        {"115B", "Forward Flying 2-1/2 Som., Pike"},
        {"612A", "Armstand Forward Som., Straight"},
        {"612B", "Armstand Forward Somersault, Pike"},
        {"612C", "Armstand Forward Somersault, Tuck"},
        {"5152B", "Forward 2-1/2 SS 1 Twist Pike"},
        {"5152C", "Forward 2-1/2 SS 1 Twist Tuck"},
        {"5152D", "Forward 2-1/2 Som., 1 Twist, Free"},
        {"5251B", "Back 2-1/2 SS 1/2 Twist Pike"},
        {"5251C", "Back 2-1/2 SS 1/2 Twist Tuck"},
        {"5351B", "Reverse 2-1/2 SS 1/2 Twist Pike"},
        {"5351C", "Reverse 2-1/2 SS 1/2 Twist Tuck"},
    };
    for (const auto& [code, name] : names) {
        const auto row = DiveInfo::lookup(QString::fromLatin1(code));
        // Ends the test before the empty result is read through row-> in the next line.
        ASSERT_TRUE(row) << code;
        EXPECT_EQ(row->name, QString::fromLatin1(name)) << code;
    }

    const DiveInfo row107B = *DiveInfo::lookup(QStringLiteral("107B"));
    EXPECT_EQ(row107B.ddHS, 3.3);
    EXPECT_FALSE(row107B.dd1M);
    // The accessor must pick the same values as the fields. This row tells the columns apart well:
    // high school has 3.3, 3 m has 3.1 and 1 m has nothing.
    EXPECT_EQ(row107B.dd(DDColumn::highSchool), 3.3);
    EXPECT_EQ(row107B.dd(DDColumn::threeMeter), 3.1);
    const DiveInfo row104A = *DiveInfo::lookup(QStringLiteral("104A"));
    // A DD in the 10 m column alone is what lets the validator refuse this dive from one board and
    // accept it from another.
    EXPECT_EQ(ddsOf(row104A), (std::vector<std::optional<double>>{std::nullopt, std::nullopt, std::nullopt,
                                                                  std::nullopt, 2.5, std::nullopt}));
    const DiveInfo row5132D = *DiveInfo::lookup(QStringLiteral("5132D"));
    EXPECT_EQ(ddsOf(row5132D), (std::vector<std::optional<double>>{2.2, 2.1, 2.2, 2.1, 2.1, 2.2}));
}

TEST(DiveCodes, LookupTrimsUpperCasesAndDropsOneV)
{
    // Spaces, tabs and the no-break space around a code are removed. An unknown code falls back to
    // a default row, so the comparison fails with a message instead of reading an empty optional.
    for (const char* found : {"101c", " 101C ", "101cv", "\t101C\u00a0"})
        EXPECT_EQ(DiveInfo::lookup(QString::fromUtf8(found)).value_or(DiveInfo{}).number, QStringLiteral("101C"))
            << found;
    // Only a single V directly after the position letter is dropped, so a space before it or a
    // second V means no match. A trailing newline isn't trimmed either, so replacing the trimming
    // with QString::trimmed() would change this result.
    for (const char* missing : {"101C V", "", "101CVV", "101C\n", "V"})
        EXPECT_FALSE(DiveInfo::lookup(QString::fromUtf8(missing))) << missing;
}

TEST(DiveTable, GroupNames)
{
    EXPECT_EQ(diveGroupName(4), QStringLiteral("Inward"));
    EXPECT_EQ(diveGroupName(6), QStringLiteral("Armstand"));
    // A number without a known group still gets a printable name.
    EXPECT_EQ(diveGroupName(9), QStringLiteral("Group 9"));
}

TEST(DiveTable, PickerListsByGroupColumnAndSearch)
{
    // A group that has no DD in the chosen column gives an empty list, just like the group number
    // 7.
    EXPECT_TRUE(DiveInfo::dives(6, DDColumn::oneMeter, QString()).empty());
    EXPECT_TRUE(DiveInfo::dives(7, DDColumn::tenMeter, QString()).empty());
    // The search text is trimmed and compared without regard to case, here against the names.
    EXPECT_EQ(codesOf(DiveInfo::dives(1, DDColumn::tenMeter, QStringLiteral(" FLYING "))),
              (QStringList{"112B", "112C", "113B", "113C", "114C", "115B", "115C"}));
    EXPECT_TRUE(codesOf(DiveInfo::dives(1, DDColumn::tenMeter, QString())).contains(QStringLiteral("104A")));
    EXPECT_FALSE(codesOf(DiveInfo::dives(1, DDColumn::threeMeter, QString())).contains(QStringLiteral("104A")));
    // The same search field also finds dives by their code.
    EXPECT_EQ(codesOf(DiveInfo::dives(1, DDColumn::oneMeter, QStringLiteral("101"))),
              (QStringList{"101A", "101B", "101C"}));

    const QStringList armstands = codesOf(DiveInfo::dives(6, DDColumn::tenMeter, QString()));
    // The picker puts 612 before 6122 and 624 before 6241, by the dive number rather than by the
    // text. The table itself is stored the other way round, so the lists have to be sorted by
    // tableOrder.
    EXPECT_LT(armstands.indexOf(QStringLiteral("612A")), armstands.indexOf(QStringLiteral("6122D")));
    EXPECT_LT(armstands.indexOf(QStringLiteral("624C")), armstands.indexOf(QStringLiteral("6241D")));
    EXPECT_TRUE(DiveInfo::tableOrder(*DiveInfo::lookup(QStringLiteral("612A")),
                                     *DiveInfo::lookup(QStringLiteral("6122D"))));
    // A row must not come before itself. Standard sorting needs this strict order, and a
    // comparison with "less or equal" would break it.
    EXPECT_FALSE(DiveInfo::tableOrder(*DiveInfo::lookup(QStringLiteral("612A")),
                                      *DiveInfo::lookup(QStringLiteral("612A"))));
}

} // namespace
