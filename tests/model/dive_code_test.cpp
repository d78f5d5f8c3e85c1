// The dive codes a user keys (normalising, reading and rewriting them) and the
// choice of a database's and an event's DD column.

#include "model/dd_column.h"
#include "model/dive_code.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

// Dive code text rules and the order in which a DD column is chosen are pinned down here. The dive
// code tests pass raw keyed text to free functions and compare the string, number or empty
// optional that comes back, with no state kept between calls. The column tests build a
// TeamDatabase in memory and ask it for a default column or for the column of a board. A readable
// stored preference is taken first, then the first team's type, then the default team type, while
// a board of 3 or 7 overrides all three.
TEST(DiveCodes, Normalization)
{
    struct Case {
        const char* entry;
        std::optional<NormalizedDiveCode> expected;
    };
    // An accepted code is three or four digits, a position letter from A to D and at most one V,
    // in either case: " 5132d " gives 5132D and false. 999A passes, so only the shape is judged
    // here. An outer space, tab or no-break space is trimmed, but a trailing newline is not and
    // makes the entry fail.
    const Case cases[] = {
        {"401bv", NormalizedDiveCode{"401B", true}},
        {" 5132d ", NormalizedDiveCode{"5132D", false}},
        {"999A", NormalizedDiveCode{"999A", false}},
        {"\u00a0101cV\t", NormalizedDiveCode{"101C", true}},
        {"12A", std::nullopt},
        {"12345A", std::nullopt},
        {"401E", std::nullopt},
        {"401", std::nullopt},
        {"V", std::nullopt},
        {"", std::nullopt},
        {"401B\n", std::nullopt},
        {"40 1B", std::nullopt},
        {"401BVV", std::nullopt},
    };
    // The no-break space takes two bytes in UTF-8, so reading the entry as Latin-1 would put an
    // extra character before 101.
    for (const Case& c : cases)
        EXPECT_EQ(normalizedDiveCode(QString::fromUtf8(c.entry)), c.expected) << c.entry;
}


TEST(DiveCodes, NumberPositionAndGroup)
{
    // The number is the run of digits at the start once blanks are trimmed, so a code that begins
    // with a letter has none and gives empty text.
    EXPECT_EQ(diveNumber(QStringLiteral("5132D")), QStringLiteral("5132"));
    EXPECT_EQ(diveNumber(QStringLiteral(" 101cv")), QStringLiteral("101"));
    EXPECT_EQ(diveNumber(QStringLiteral("V101C")), QString());
    EXPECT_EQ(divePositionLetter(QStringLiteral("401bv")), QStringLiteral("B"));
    EXPECT_EQ(divePositionLetter(QStringLiteral("401")), QString());
    // Position names are found in either case, and an unknown letter comes back as it was given
    // rather than as empty text.
    EXPECT_EQ(divePositionName(QStringLiteral("b")), QStringLiteral("Pike"));
    EXPECT_EQ(divePositionName(QStringLiteral("D")), QStringLiteral("Free"));
    EXPECT_EQ(divePositionName(QStringLiteral("Z")), QStringLiteral("Z"));

    // The group is the first digit after any blank, so 5132D gives 5. A leading 0 or 7, a letter
    // or a minus sign gives an empty optional, not a group of 0.
    EXPECT_EQ(diveGroupNumber(QStringLiteral("5132D")), 5);
    EXPECT_EQ(diveGroupNumber(QStringLiteral(" 612A")), 6);
    for (const char* none : {"001A", "7", "712A", "", "A101", "-101A"})
        EXPECT_FALSE(diveGroupNumber(QString::fromLatin1(none))) << none;
}


TEST(DiveCodes, RewritingPositionAndVoluntaryMark)
{
    // A new position replaces the old one while the voluntary mark stays, and the result is upper
    // case: 5132dv with c becomes 5132CV.
    EXPECT_EQ(diveCodeWithPosition(QStringLiteral("5132dv"), QStringLiteral("c")), QStringLiteral("5132CV"));
    EXPECT_EQ(diveCodeWithPosition(QStringLiteral("101"), QStringLiteral("A")), QStringLiteral("101A"));
    // A position that is empty or longer than one letter removes the old letter and leaves the
    // bare number.
    EXPECT_EQ(diveCodeWithPosition(QStringLiteral("101C"), QString()), QStringLiteral("101"));
    EXPECT_EQ(diveCodeWithPosition(QStringLiteral("101C"), QStringLiteral("BB")), QStringLiteral("101"));
    EXPECT_EQ(diveCodeWithVoluntary(QStringLiteral("101c"), true), QStringLiteral("101CV"));
    EXPECT_EQ(diveCodeWithVoluntary(QStringLiteral("101CV"), false), QStringLiteral("101C"));
    // Setting the mark twice must not add a second V, since 101CVV would no longer normalise.
    EXPECT_EQ(diveCodeWithVoluntary(QStringLiteral("101CV"), true), QStringLiteral("101CV"));
    // With no dive to mark the result stays empty, so a lone V is never produced, even when the
    // input was one.
    EXPECT_EQ(diveCodeWithVoluntary(QString(), true), QString());
    EXPECT_EQ(diveCodeWithVoluntary(QStringLiteral("V"), true), QString());
}


TEST(DDColumns, TitlesRawValuesAndTheDefault)
{
    EXPECT_EQ(enumFromRaw<DDColumn>(u"threeMeter"), DDColumn::threeMeter);
    EXPECT_FALSE(enumFromRaw<DDColumn>(u"ThreeMeter"));
    EXPECT_EQ(rawValue(DDColumn::highSchool), QStringLiteral("highSchool"));
    EXPECT_EQ(ddColumnTitle(DDColumn::sevenMeter), QStringLiteral("7.5 Meter Platform"));
    EXPECT_EQ(ddColumnTitle(DDColumn::highSchool), QStringLiteral("High School (1M)"));

    struct Case {
        const char* name;
        std::optional<QString> preference;
        std::optional<TeamType> firstTeam;
        TeamType defaultType;
        DDColumn expected;
    };
    // A preference that matches no raw value, such as twoMeter, counts as absent and the choice
    // moves on to the team.
    const Case cases[] = {
        {"preference beats a college team", QStringLiteral("threeMeter"), TeamType::college, TeamType::ageGroup,
         DDColumn::threeMeter},
        {"preference beats a high-school team", QStringLiteral("tenMeter"), TeamType::highSchool,
         TeamType::highSchool, DDColumn::tenMeter},
        {"unknown preference, high-school team", QStringLiteral("twoMeter"), TeamType::highSchool,
         TeamType::college, DDColumn::highSchool},
        {"no preference, college team", std::nullopt, TeamType::college, TeamType::highSchool, DDColumn::oneMeter},
        {"no team, default high school", std::nullopt, std::nullopt, TeamType::highSchool, DDColumn::highSchool},
        {"no team, other default type", std::nullopt, std::nullopt, TeamType::masters, DDColumn::oneMeter},
    };
    for (const Case& c : cases) {
        TeamDatabase db;
        db.preferences.divingDDColumn = c.preference;
        db.preferences.defaultTeamType = c.defaultType;
        if (c.firstTeam) {
            Team team;
            team.teamType = *c.firstTeam;
            db.teams.append(team);
            // The second team is always a high-school one, so the college case would give
            // highSchool instead of oneMeter if a team other than the first were consulted.
            Team second;
            second.teamType = TeamType::highSchool;
            db.teams.append(second);
        }
        EXPECT_EQ(defaultDDColumn(db), c.expected) << c.name;
    }

    TeamDatabase db;
    // With highSchool preferred, a fallback to the default can be told from a fixed answer of
    // oneMeter: boards 1, 4 and none all follow the preference.
    db.preferences.divingDDColumn = QStringLiteral("highSchool");
    EXPECT_EQ(ddColumnForBoard(3, db), DDColumn::threeMeter);
    EXPECT_EQ(ddColumnForBoard(7, db), DDColumn::sevenMeter);
    EXPECT_EQ(ddColumnForBoard(1, db), DDColumn::highSchool);
    EXPECT_EQ(ddColumnForBoard(4, db), DDColumn::highSchool);
    EXPECT_EQ(ddColumnForBoard(std::nullopt, db), DDColumn::highSchool);
}

} // namespace
