// Small meet files whose swimmers only careful matching tells apart or
// together: namesakes of two clubs, one swimmer under two IDs, relay legs
// that give neither sex nor ID.

#include "io/hy3_import.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "model/database_index.h"
#include "store/text_decoding.h"

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_matching_files_test {
namespace {

ImportReport importHY3(const QString& fixture, TeamDatabase& db)
{
    return importHY3File(HY3File::parse(decodeTextFile(test::readFixture(fixture))), fixture, db, ImportOptions{});
}

ImportReport importSDIF(const QString& fixture, TeamDatabase& db)
{
    return importSDIFFile(SDIFFile::parse(decodeTextFile(test::readFixture(fixture))), fixture, db,
                          ImportOptions{});
}

TEST(AthleteMatchingFiles, NamesakesOfTwoClubsAreTwoSwimmers)
{
    // Two "Lee, Sam" of ANA and SPY, born 2010 and 2012, no IDs, the same
    // time in the same event: neither swim may be filed under the other.
    TeamDatabase db;
    const ImportReport report = importHY3(QStringLiteral("matching/namesakes_of_two_clubs.hy3"), db);
    ASSERT_EQ(db.athletes.size(), 2);
    ASSERT_EQ(db.results.size(), 2);
    EXPECT_EQ(report.athletesAdded, 2);
    EXPECT_EQ(report.duplicatesSkipped, 0);
    const DatabaseIndex index(db);
    for (const SwimResult& swim : db.results) {
        const Athlete* athlete = index.athlete(swim.athleteID);
        ASSERT_NE(athlete, nullptr);
        EXPECT_EQ(athlete->teamID, swim.teamID);
    }
    EXPECT_NE(db.athletes[0].birthDate, db.athletes[1].birthDate);

    // Again: each finds its own.
    const ImportReport again = importHY3(QStringLiteral("matching/namesakes_of_two_clubs.hy3"), db);
    EXPECT_EQ(again.athletesMatched, 2);
    EXPECT_EQ(again.athletesAdded + again.resultsAdded, 0);
    EXPECT_EQ(db.athletes.size(), 2);
}

TEST(AthleteMatchingFiles, OneSwimmerUnderANationalAndAMadeUpIDIsOne)
{
    TeamDatabase db;
    const ImportReport report = importHY3(QStringLiteral("matching/one_swimmer_two_ids.hy3"), db);
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(report.athletesAdded, 1);
    EXPECT_EQ(report.athletesMatched, 0) << "the swimmer the file added is not one the database held";
    // The ID of the first record is kept; both swims are hers.
    EXPECT_EQ(db.athletes.front().registrationID, QStringLiteral("A7X2Q9M4K1B8Z3"));
    ASSERT_EQ(db.results.size(), 2);
    for (const SwimResult& swim : db.results)
        EXPECT_EQ(swim.athleteID, std::optional<QUuid>(db.athletes.front().id));
}

TEST(AthleteMatchingFiles, RelayLegsWithoutSexOrIDAreTheSwimmersOfThatName)
{
    // Four girls and two boys swim individually; a girls' relay and a mixed
    // relay list them as legs with blank sex and ID columns.
    TeamDatabase db;
    const ImportReport report = importSDIF(QStringLiteral("matching/relay_legs_without_sex.sd3"), db);
    EXPECT_EQ(db.athletes.size(), 6);
    EXPECT_EQ(report.athletesAdded, 6);
    EXPECT_TRUE(report.exceptions.isEmpty()) << report.exceptions.join(QLatin1Char('\n')).toStdString();
    const DatabaseIndex index(db);
    const auto legNames = [&](const SwimResult& relay) {
        QStringList names;
        for (const auto& leg : relay.relayLegs) {
            const Athlete* athlete = index.athlete(leg);
            names << (athlete ? athlete->firstName + QLatin1Char('/') + rawValue(athlete->gender) : QStringLiteral("-"));
        }
        return names;
    };
    QList<QStringList> relays;
    for (const SwimResult& swim : db.results) {
        if (swim.isRelay)
            relays << legNames(swim);
    }
    EXPECT_EQ(relays, (QList<QStringList>{{"Ada/F", "Bea/F", "Cara/F", "Dora/F"}, {"Ada/F", "Evan/M", "Bea/F", "Finn/M"}}));
}

TEST(AthleteMatchingFiles, ARelayLegWithoutSexNobodySwamAsTakesTheRelaysSex)
{
    // Only the relays: each leg is a new swimmer, of the girls' relay's sex;
    // the mixed relay's legs that swam the girls' relay are found again.
    QString text = decodeTextFile(test::readFixture(QStringLiteral("matching/relay_legs_without_sex.sd3")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("D0")); });
    TeamDatabase db;
    (void)importSDIFFile(SDIFFile::parse(lines.join(QStringLiteral("\r\n"))), QStringLiteral("relays.sd3"), db,
                         ImportOptions{});
    QStringList athletes;
    for (const Athlete& a : db.athletes)
        athletes << a.firstName + QLatin1Char('/') + rawValue(a.gender);
    // Evan and Finn swim only the mixed relay, which says nothing of their
    // sex; Ada and Bea are not made a second time.
    ASSERT_EQ(athletes.size(), 6);
    EXPECT_EQ(athletes.mid(0, 4), QStringList({"Ada/F", "Bea/F", "Cara/F", "Dora/F"}));
    EXPECT_EQ(db.athletes[4].firstName, QStringLiteral("Evan"));
    EXPECT_EQ(db.athletes[5].firstName, QStringLiteral("Finn"));
}

} // namespace
} // namespace athlete_matching_files_test
} // namespace qvl
