/*
 * Checks how comma-separated resource files become records and code and name pairs, and that the
 * lists the application uses are present and usable. The parsing tests pass a fixture folder, so
 * their results rest on small known files, while the last test calls the list functions without a
 * folder. A shared helper applies the same rules to each of those lists.
 */
#include "model/reference_lists.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace qvl {
namespace reference_lists_test {
namespace {

// Decodes as UTF-8, which a name such as Côte d'Ivoire needs to compare equal.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(ReferenceLists, RecordsAreTrimmedLinesSplitAtCommas)
{
    const QString folder = test::fixturePath(u8("reference"));
    const std::vector<QStringList> records = loadResourceCSV(u8("Mixed"), folder);
    // Trimming applies to the whole line and not to its fields, so the blank before ADIRONDACK
    // survives inside its line. Empty fields are kept too: PN has three fields, two of them empty.
    const std::vector<QStringList> expected{
        {u8("NE"), u8("NEW ENGLAND")},
        {u8("AD"), u8(" ADIRONDACK")},
        {u8("XX")},
        {u8("CA"), u8("SOUTHERN CALIFORNIA"), u8("extra")},
        {u8("PN"), u8(""), u8("")},
        {u8(""), u8("")},
    };
    EXPECT_EQ(records, expected);

    const std::vector<ReferenceEntry> pairs = codeNamePairs(u8("Mixed"), folder);
    // A pair needs at least two fields, so XX drops out, and the third field of CA is ignored.
    // Empty codes and names still make a pair.
    const std::vector<ReferenceEntry> expectedPairs{
        {u8("NE"), u8("NEW ENGLAND")}, {u8("AD"), u8(" ADIRONDACK")}, {u8("CA"), u8("SOUTHERN CALIFORNIA")},
        {u8("PN"), u8("")},            {u8(""), u8("")},
    };
    EXPECT_EQ(pairs, expectedPairs);

    EXPECT_TRUE(loadResourceCSV(u8("Missing"), folder).empty());
}

TEST(ReferenceLists, LscFallsBackToOnePair)
{
    const std::vector<ReferenceEntry> fallback{{u8("NE"), u8("NEW ENGLAND")}};
    for (const char* folder : {"reference/header_only", "reference/one_field", "reference/missing"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(lscPairs(test::fixturePath(u8(folder))), fallback);
    }
    // The loader itself returns nothing for the header-only file, so the pair seen above comes
    // from lscPairs and not from the data.
    EXPECT_TRUE(loadResourceCSV(u8("LSC"), test::fixturePath(u8("reference/header_only"))).empty());
}

void expectWellFormed(const std::vector<ReferenceEntry>& list)
{
    std::set<QString> codes;
    for (const ReferenceEntry& entry : list) {
        EXPECT_FALSE(entry.code.isEmpty());
        EXPECT_FALSE(entry.name.isEmpty());
        EXPECT_EQ(entry.name, entry.name.trimmed()) << entry.name.toStdString();
        // A set's insert reports false in second when the code is already there, which exposes
        // duplicates.
        EXPECT_TRUE(codes.insert(entry.code).second) << "duplicate " << entry.code.toStdString();
    }
}

TEST(ReferenceLists, ApplicationListsAreShipped)
{
    const auto& lsc = lscReferenceList();
    // This count is exact, so adding or removing an entry means changing it here; the state and
    // country lists only have a lower limit and may grow.
    EXPECT_EQ(lsc.size(), 59u);
    EXPECT_NE(std::find(lsc.begin(), lsc.end(), ReferenceEntry{u8("PV"), u8("POTOMAC VALLEY")}), lsc.end());
    expectWellFormed(lsc);

    const auto& states = stateReferenceList();
    EXPECT_GE(states.size(), 56u);
    // The search compares whole entries, so both the code and the exact spelling of the name must
    // match.
    for (const ReferenceEntry& expected : {ReferenceEntry{u8("AL"), u8("Alabama")}, ReferenceEntry{u8("DC"), u8("District of Columbia")},
                                           ReferenceEntry{u8("PR"), u8("Puerto Rico")},
                                           ReferenceEntry{u8("VI"), u8("U.S. Virgin Islands")}})
        EXPECT_NE(std::find(states.begin(), states.end(), expected), states.end()) << expected.name.toStdString();
    expectWellFormed(states);

    const auto& countries = countryReferenceList();
    EXPECT_GE(countries.size(), 240u);
    for (const ReferenceEntry& expected : {ReferenceEntry{u8("USA"), u8("United States")}, ReferenceEntry{u8("DEU"), u8("Germany")},
                                           ReferenceEntry{u8("CIV"), u8("Côte d'Ivoire")},
                                           ReferenceEntry{u8("VGB"), u8("British Virgin Islands")}})
        EXPECT_NE(std::find(countries.begin(), countries.end(), expected), countries.end()) << expected.name.toStdString();
    expectWellFormed(countries);
}

} // namespace
} // namespace reference_lists_test
} // namespace qvl
