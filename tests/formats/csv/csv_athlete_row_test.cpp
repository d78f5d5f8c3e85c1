#include "formats/csv/csv_athlete_row.h"

#include "common/test_support.h"
#include "store/text_decoding.h"

#include <QDate>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(RosterCSVReader, HeadersMapThroughTheirAliases)
{
    const auto read = CSVAthleteRow::rowsFromCSV(
        QStringLiteral("\xFEFF" "Last Name,First Name,DOB,Sex,Email,E-mail,Team_Name,Mystery\n"
                       "Lee,Ann,2012-03-04,F,a@x.org,b@x.org,Sharks,?\n"));
    ASSERT_EQ(read.rows.size(), 1u);
    const CSVAthleteRow& row = read.rows.front();
    EXPECT_EQ(row.lastName, QStringLiteral("Lee"));
    EXPECT_EQ(row.firstName, QStringLiteral("Ann"));
    EXPECT_EQ(row.gender, Gender::female);
    ASSERT_TRUE(row.birthDate.has_value());
    EXPECT_EQ(row.birthDate->date(), QDate(2012, 3, 4));
    EXPECT_EQ(row.contact.email, QStringLiteral("a@x.org"));
    EXPECT_EQ(row.teamName, QStringLiteral("Sharks"));
    // The second column of one meaning is reported, like an unknown one.
    EXPECT_EQ(read.unmatchedHeaders, (QStringList{QStringLiteral("E-mail"), QStringLiteral("Mystery")}));

    for (const char* header : {"Surname", "LAST_NAME", "lastname"}) {
        const auto other = CSVAthleteRow::rowsFromCSV(QString::fromLatin1(header) + QStringLiteral("\nLee\n"));
        ASSERT_EQ(other.rows.size(), 1u) << header;
        EXPECT_EQ(other.rows.front().lastName, QStringLiteral("Lee"));
    }
}

TEST(RosterCSVReader, WholeNameColumnAndFilesWithoutNames)
{
    const auto read = CSVAthleteRow::rowsFromCSV(
        QStringLiteral("Name,Team\n\"Lee, Ann M\",SHRK\n ,SHRK\n,,\n\n   \nBo Ray,SHRK\n"));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].lastName, QStringLiteral("Lee"));
    EXPECT_EQ(read.rows[0].firstName, QStringLiteral("Ann"));
    EXPECT_EQ(read.rows[0].middleName, QStringLiteral("M"));
    EXPECT_EQ(read.rows[0].teamCode, QStringLiteral("SHRK"));
    EXPECT_EQ(read.rows[1].lastName, QStringLiteral("Ray"));
    EXPECT_EQ(read.unmatchedHeaders, QStringList{QStringLiteral("Name")});

    const auto nameless = CSVAthleteRow::rowsFromCSV(QStringLiteral("Foo,Bar\nLee,Ann\n"));
    EXPECT_TRUE(nameless.rows.empty());
    EXPECT_EQ(nameless.unmatchedHeaders, (QStringList{QStringLiteral("Foo"), QStringLiteral("Bar")}));
    EXPECT_TRUE(CSVAthleteRow::rowsFromCSV(QStringLiteral("Last,First\n")).rows.empty());
    EXPECT_TRUE(CSVAthleteRow::rowsFromCSV(QString()).rows.empty());
}

TEST(RosterCSVReader, CellsQuotingAndShortLines)
{
    const auto read = CSVAthleteRow::rowsFromCSV(
        QStringLiteral("First,Last,Notes,Age\n"
                       "  Ann  ,  Lee ,\"says \"\"hi\"\", often\",12\n"
                       "Bo,Ray,\"two\nlines\",12.0\n"
                       "Cy\n"
                       "Di,Dunn,,word\n"));
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].firstName, QStringLiteral("Ann"));
    EXPECT_EQ(read.rows[0].lastName, QStringLiteral("Lee"));
    EXPECT_EQ(read.rows[0].notes, QStringLiteral("says \"hi\", often"));
    EXPECT_EQ(read.rows[0].age, 12);
    EXPECT_EQ(read.rows[1].notes, QStringLiteral("two\nlines"));
    EXPECT_EQ(read.rows[1].age, 0);
    EXPECT_EQ(read.rows[2].age, 0);
}

TEST(RosterCSVReader, InactiveWordsDependOnTheColumn)
{
    struct Case {
        const char* header;
        const char* value;
        std::optional<bool> inactive;
    };
    const std::vector<Case> cases{
        {"Active", "No", true},       {"Active", "Yes", false},    {"Status", "Yes", std::nullopt},
        {"Status", "Inactive", true}, {"Status", "a", false},      {"Inactive", "X", true},
        {"Inactive", "-1", true},     {"Inactive", "0", false},    {"Inactive", "maybe", std::nullopt},
        {"Inactive", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSVAthleteRow::parseInactive(QString::fromLatin1(c.value), QString::fromLatin1(c.header)),
                  c.inactive)
            << c.header << " " << c.value;
    }
    const auto read = CSVAthleteRow::rowsFromCSV(QStringLiteral("Last,Active\nLee,No\n"));
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows.front().inactive, std::optional<bool>(true));
}

TEST(RosterCSVReader, OversizedInputIsBoundedAndCounted)
{
    const QString longCell(kRosterCSVMaxCellChars + 1, QLatin1Char('x'));
    const auto read = CSVAthleteRow::rowsFromCSV(QStringLiteral("Last,Notes\nLee,") + longCell +
                                                 QStringLiteral("\nRay,ok\n"));
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows.front().lastName, QStringLiteral("Ray"));
    EXPECT_EQ(read.skippedLines, 1);

    const auto huge = CSVAthleteRow::rowsFromCSV(QString(kRosterCSVMaxChars + 1, QLatin1Char('a')));
    EXPECT_TRUE(huge.textTooLong);
    EXPECT_TRUE(huge.rows.empty());
}

TEST(RosterCSVReader, RealMembershipExportReadsEveryAthlete)
{
    const QString text = decodeTextFile(test::readFixture(QStringLiteral("formats/csv/roster.csv")));
    const auto read = CSVAthleteRow::rowsFromCSV(text);
    EXPECT_EQ(read.rows.size(), 127u);
    EXPECT_TRUE(read.unmatchedHeaders.isEmpty()) << read.unmatchedHeaders.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(read.skippedLines, 0);
    for (const CSVAthleteRow& row : read.rows) {
        EXPECT_FALSE(row.firstName.isEmpty()) << row.lastName.toStdString();
        EXPECT_TRUE(row.birthDate.has_value()) << row.lastName.toStdString();
    }
    EXPECT_EQ(read.rows.front().lastName, QStringLiteral("Greenfield"));
    EXPECT_EQ(read.rows.front().registrationID, QStringLiteral("082618FIN*GREE"));
    EXPECT_EQ(read.rows.front().birthDate->date(), QDate(2018, 8, 26));
}

} // namespace
} // namespace qvl
