/*
 * Checks the importer's plain value types without a database: the option defaults and the date
 * filter built from them, the keys used in hash sets, and the swimmer limit of a relay.
 */
#include "formats/teammanager/tm_database_importer.h"

#include <QSet>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using TM = TMDatabaseImporter;

TEST(TMOptions, DefaultsAndDateRange)
{
    TM::Options o;
    EXPECT_TRUE(o.importAthletes && o.importMeets && o.importResults && o.importEntries && o.importRecords &&
                o.importStandards && o.importCodes && o.mergeExisting);
    EXPECT_FALSE(o.onlyAthletesInRange);
    EXPECT_TRUE(o.onlyTeamCode.isEmpty());
    EXPECT_FALSE(o.hasDateRange());
    // One bound is enough to count as a range; the start is still unset here.
    o.meetsTo = QDateTime(QDate(2024, 5, 5), QTime(15, 0), Qt::LocalTime);
    EXPECT_TRUE(o.hasDateRange());
    EXPECT_EQ(TM::Summary{}.teams, 0);
    EXPECT_TRUE(TM::Summary{}.notes.isEmpty());
}

TEST(TMOptions, SameDayRangeCoversTheWholeDay)
{
    TM::Options o;
    o.meetsFrom = QDateTime(QDate(2024, 5, 5), QTime(15, 0), Qt::LocalTime);
    o.meetsTo = o.meetsFrom;
    // Both bounds are 15:00 on the same day, yet the filter widens them to the day's start and
    // end. Taken literally, they would admit a single instant.
    const auto test = TM::meetDateFilter(o);
    EXPECT_TRUE(test(QDate(2024, 5, 5).startOfDay()));
    EXPECT_TRUE(test(QDateTime(QDate(2024, 5, 5), QTime(23, 59, 59), Qt::LocalTime)));
    EXPECT_FALSE(test(QDate(2024, 5, 6).startOfDay()));
    EXPECT_FALSE(test(QDate(2024, 5, 5).startOfDay().addSecs(-1)));
}

TEST(TMKeys, EqualityAndHashing)
{
    const QUuid meet = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    const QUuid team = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
    const TM::RelKey a{meet, std::nullopt, std::nullopt, QStringLiteral("A")};
    const TM::RelKey lower{meet, std::nullopt, std::nullopt, QStringLiteral("a")};
    const TM::RelKey withTeam{meet, std::nullopt, team, QStringLiteral("A")};
    // The letter is compared with its case, unlike the names in meet keys.
    EXPECT_NE(a, lower);
    EXPECT_EQ(a, (TM::RelKey{meet, std::nullopt, std::nullopt, QStringLiteral("A")}));
    EXPECT_NE(a, withTeam);
    // The second a equals the first, so four entries leave three keys.
    const QSet<TM::RelKey> keys{a, lower, withTeam, a};
    EXPECT_EQ(keys.size(), 3);
    // An absent event differs from an event whose id is null.
    const TM::IndKey none{meet, std::nullopt, team};
    const TM::IndKey nullEvent{meet, QUuid(), team};
    EXPECT_NE(none, nullEvent);
    EXPECT_EQ((QSet<TM::IndKey>{none, nullEvent, none}).size(), 2);
}

TEST(TMKeys, RelayTakesAtMostSixSwimmers)
{
    TM::TMRelay relay;
    // Eight legs go past the limit, so the last two must be cut. With three legs the list comes
    // back as it is, without padding.
    for (int i = 0; i < 8; ++i)
        relay.legs.append(QUuid::createUuid());
    EXPECT_EQ(relay.swimmers(), relay.legs.mid(0, 6));
    relay.legs.resize(3);
    EXPECT_EQ(relay.swimmers(), relay.legs);
}

} // namespace
} // namespace qvl
