// The backup import's closing steps: the athletes' best times, the facility
// setup and the summary in the report's kind.

#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"

namespace qvl {
namespace hrn_import_closing_test {

using namespace backup_test;

// The clock handed to the import returns the given time, so a test decides on which day the import
// happens. The two empty arguments are the options and the ID map: nothing is filtered and no ID
// is linked to another.
ImportReport runImport(const HRNBackup& backup, TeamDatabase& db, const QDateTime& now)
{
    return importHRNBackup(backup, QStringLiteral("Team.zivuravero"), db, {}, {}, [now] { return now; });
}

// Builds one team with one athlete who carries the given event-to-time texts. An empty map still
// brings the team and the athlete, which later tests use to fill a database or as a base to
// extend.
HRNBackup bestTimesBackup(std::map<QString, QString> times)
{
    HRNAthlete anna;
    anna.id = uuid(10);
    anna.firstName = QStringLiteral("Anna");
    anna.lastName = QStringLiteral("Lee");
    anna.gender = QStringLiteral("F");
    anna.bestTimes = std::move(times);
    HRNTeam lions;
    lions.id = uuid(1);
    lions.name = QStringLiteral("Lions");
    lions.abbreviation = QStringLiteral("LIO");
    lions.athletes = std::vector<HRNAthlete>{anna};
    HRNBackup backup;
    backup.teams = {lions};
    return backup;
}

TEST(HRNImportClosing, BestTimes)
{
    const QDateTime day1 = utc(2025, 3, 9, 15);
    TeamDatabase db;
    // Two of the four texts become swims. "Freestyle" names no distance and "NT" is no time, so
    // both drop out, while the 50 and the relay's 200 stay.
    const ImportReport first = runImport(bestTimesBackup({{QStringLiteral("50 Free"), QStringLiteral("28.40")},
                                                          {QStringLiteral("Freestyle"), QStringLiteral("1:00.00")},
                                                          {QStringLiteral("100 Back"), QStringLiteral("NT")},
                                                          {QStringLiteral("200 Free Relay"), QStringLiteral("2:00.00")}}),
                                         db, day1);
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets.at(0).name, QStringLiteral("Best Times (Harnel)"));
    ASSERT_EQ(db.results.size(), 2);
    EXPECT_EQ(first.resultsAdded, 2);
    EXPECT_EQ(first.meetsAdded, 1);
    // The result of the search is dereferenced without a check against the end, so ask just for a
    // distance that was stored. The swim comes back as a copy and outlives later changes to the
    // results.
    auto ofDistance = [&db](qint64 distance) {
        return *std::find_if(db.results.begin(), db.results.end(),
                             [&](const SwimResult& r) { return r.distance == distance; });
    };
    const SwimResult fifty = ofDistance(50);
    EXPECT_EQ(fifty.athleteID, db.athletes.at(0).id);
    EXPECT_EQ(fifty.teamID, db.teams.at(0).id);
    EXPECT_EQ(fifty.gender, Gender::female);
    EXPECT_EQ(fifty.distance, 50);
    EXPECT_DOUBLE_EQ(fifty.time, 28.4);
    EXPECT_EQ(fifty.course, Course::scy);
    // 109 is the open upper age: a best time belongs to no age group.
    EXPECT_EQ(fifty.highAge, 109);
    EXPECT_EQ(fifty.swimDate, day1);
    EXPECT_FALSE(fifty.eventID.has_value());
    // A relay's name reads as a free swim of its distance.
    EXPECT_FALSE(ofDistance(200).isRelay);

    // Again, on the same day: everything is found; no meet is made.
    const ImportReport again = runImport(bestTimesBackup({{QStringLiteral("50 Free"), QStringLiteral("28.404")},
                                                          {QStringLiteral("200 Free Relay"), QStringLiteral("2:00.00")}}),
                                         db, day1);
    EXPECT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.results.size(), 2);
    // 28.404 lies 0.004 s from the stored 28.40 and counts as the same swim; the relay's time
    // matches exactly. That makes two duplicates.
    EXPECT_EQ(again.duplicatesSkipped, 2);
    EXPECT_EQ(again.meetsAdded, 0);

    // A time 0.01 s away is another swim; on another day, in another meet.
    const ImportReport later =
        runImport(bestTimesBackup({{QStringLiteral("50 Free"), QStringLiteral("28.39")}}), db, utc(2025, 3, 16, 15));
    EXPECT_EQ(db.meets.size(), 2);
    // Both meets bear the same name, so the name alone must not be enough to find one; the day
    // tells them apart.
    EXPECT_EQ(db.meets.at(1).name, QStringLiteral("Best Times (Harnel)"));
    EXPECT_EQ(db.results.size(), 3);
    EXPECT_EQ(db.results.at(2).meetID, db.meets.at(1).id);
    EXPECT_EQ(later.resultsAdded, 1);

    // A stored swim of any meet and course counts.
    TeamDatabase stored;
    // An import without times puts the athlete in the database and makes no meet, so the swim
    // below can refer to a stored athlete.
    runImport(bestTimesBackup({}), stored, day1);
    SwimResult lcm;
    lcm.athleteID = stored.athletes.at(0).id;
    lcm.distance = 50;
    lcm.course = Course::lcm;
    lcm.time = 28.4;
    stored.results = {lcm};
    const ImportReport known = runImport(bestTimesBackup({{QStringLiteral("50 Free"), QStringLiteral("28.40")}}), stored, day1);
    // The backup's 28.40 finds the long course swim although that swim has no meet here. A
    // best-times meet is made when a time is really added, so the list stays empty.
    EXPECT_TRUE(stored.meets.isEmpty());
    EXPECT_EQ(known.duplicatesSkipped, 1);
}

TEST(HRNImportClosing, FacilitySetup)
{
    Facility pool;
    pool.name = QStringLiteral("North Pool");
    FacilitySetup named;
    // The name differs from the stored facility's in case and the setup carries no facility ID, so
    // the link checked below has to come from a match by name that ignores case.
    named.facilityName = QStringLiteral("north pool");
    named.totalLanes = 8;

    TeamDatabase empty;
    empty.facilities = {pool};
    HRNBackup backup;
    backup.facilitySetup = named;
    const ImportReport taken = runImport(backup, empty, utc(2025, 3, 9));
    ASSERT_TRUE(empty.facilitySetup.has_value());
    EXPECT_EQ(empty.facilitySetup->facilityID, pool.id);
    EXPECT_EQ(empty.facilitySetup->totalLanes, 8);
    EXPECT_EQ(taken.kind, QStringLiteral("Harnel backup (facility setup)"));

    // The same setup but for the facility link: no trace.
    const ImportReport same = runImport(backup, empty, utc(2025, 3, 9));
    // The stored setup now holds a facilityID that the backup's lacks. If that difference counted,
    // importing the same backup twice would report a conflict.
    EXPECT_EQ(same.kind, QStringLiteral("Harnel backup"));
    EXPECT_TRUE(same.exceptions.isEmpty());

    FacilitySetup six;
    six.totalLanes = 6;
    backup.facilitySetup = six;
    // Copied before the import, so that the comparison covers the whole setup and not just its
    // lanes.
    const FacilitySetup before = *empty.facilitySetup;
    const ImportReport kept = runImport(backup, empty, utc(2025, 3, 9));
    EXPECT_EQ(*empty.facilitySetup, before);
    EXPECT_EQ(kept.exceptions,
              (QStringList{QStringLiteral(
                  "Facility setup: kept this database's setup; the backup's (unnamed, 6 lanes) was not applied.")}));
    // A setup that was turned down shows among the exceptions and is left out of the kind.
    EXPECT_EQ(kept.kind, QStringLiteral("Harnel backup"));
}

TEST(HRNImportClosing, SummaryInTheKind)
{
    HRNBackup backup = bestTimesBackup({});
    HRNFacility facility;
    facility.id = uuid(70);
    facility.name = QStringLiteral("Dome");
    backup.facilities = {facility};
    // The map nests relay name, group and relay letter down to the time text. Two relays with one
    // letter each make the two relay best times counted below.
    backup.teams.front().relayBestTimes =
        HRNRelayTimeMap{{QStringLiteral("200 Medley Relay"), {{QStringLiteral("Girls"), {{QStringLiteral("A"), QStringLiteral("1:59.00")}}}}},
                        {QStringLiteral("200 Free Relay"), {{QStringLiteral("Girls"), {{QStringLiteral("A"), QStringLiteral("1:49.00")}}}}}};
    TeamDatabase db;
    const ImportReport report = runImport(backup, db, utc(2025, 3, 9));
    // The team and the athlete aren't listed. One facility is in the singular, two times are in
    // the plural.
    EXPECT_EQ(report.kind, QStringLiteral("Harnel backup (1 facility, 2 relay best times)"));

    PracticeGroup group;
    group.name = QStringLiteral("Seniors");
    HRNSwimRecord swim;
    // Refers to the athlete that bestTimesBackup creates; a history swim of an unknown athlete
    // would be skipped and not counted.
    swim.athleteID = uuid(10);
    swim.distance = 50;
    swim.time = 30;
    swim.swimDate = utc(2025, 3, 1);
    HRNBackup more = bestTimesBackup({});
    more.practiceGroups = {group};
    more.results = {swim};
    TeamDatabase other;
    const ImportReport second = runImport(more, other, utc(2025, 3, 9));
    EXPECT_EQ(second.kind, QStringLiteral("Harnel backup (1 swim from the swim history, 1 practice group)"));

    TeamDatabase nothing;
    // With nothing to count, the kind has no parentheses at all.
    EXPECT_EQ(runImport(HRNBackup(), nothing, utc(2025, 3, 9)).kind, QStringLiteral("Harnel backup"));
}

} // namespace hrn_import_closing_test
} // namespace qvl
