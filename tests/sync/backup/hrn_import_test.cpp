// The backup import's first steps: the small services, teams with coaches and
// athletes, facilities, relay best times, practice logs, records, standard
// sets and the meet-settings routines.

#include "sync/backup/hrn_import.h"
#include "sync/backup/hrn_import_services.h"

#include "backup_test_support.h"

#include "common/test_support.h"

namespace qvl {
namespace hrn_import_test {

using namespace backup_test;

// A fixed clock. runImport and importSet both hand it to the importer, so a date the importer
// fills in by itself, such as that of an undated practice log or a new standard set, can be
// compared exactly.
const QDateTime NOW = utc(2025, 3, 9, 14);

// Changes db in place and returns only the report, so a test that calls it twice on one database
// is checking what a repeated import does. The file name is the same for each call, and the
// options and the ID map are at their defaults unless a test passes its own.
ImportReport runImport(const HRNBackup& backup, TeamDatabase& db, const ImportOptions& options = {},
                       const SyncIDMap& map = {})
{
    return importHRNBackup(backup, QStringLiteral("Team.zivuravero"), db, options, map, [] { return NOW; });
}

// The number becomes the team's ID through uuid(n), so a test can name the same team again in
// stored rows, links and assignments. With no abbreviation, the importer has to derive the team
// code from the name.
HRNTeam hrnTeam(int n, const std::optional<QString>& name, const std::optional<QString>& abbreviation = std::nullopt)
{
    HRNTeam t;
    t.id = uuid(n);
    t.name = name;
    t.abbreviation = abbreviation;
    return t;
}

// Sets just the ID, the names and the gender. Graduation year, class year, manual age and the
// inactive flag stay untouched, so each test sets only those whose import it examines.
HRNAthlete hrnAthlete(int n, const QString& first, const QString& last)
{
    HRNAthlete a;
    a.id = uuid(n);
    a.firstName = first;
    a.lastName = last;
    a.gender = QStringLiteral("F");
    return a;
}

// Leaves the assigned team, the ages and the set label unset. An unset course also reaches the
// importer as unset, which makes it use its own default course.
HRNRecord hrnRecord(const QString& event, const QString& time, const std::optional<QString>& course = std::nullopt)
{
    HRNRecord r;
    r.eventName = event;
    r.time = time;
    r.course = course;
    r.gender = QStringLiteral("F");
    return r;
}

// --- Services ---

TEST(HRNImportServices, RelayLegsAndEntrySummaries)
{
    // The parameters are optionals so that an unset field and an empty string stay two separate
    // inputs; the legs below use both.
    auto leg = [](std::optional<QString> split, std::optional<QString> name) {
        HRNRelayLeg l;
        l.split = std::move(split);
        l.manualAthleteName = std::move(name);
        return l;
    };
    const std::vector<HRNRelayLeg> legs{leg(QStringLiteral("28.50"), QStringLiteral("Ann Lee")),
                                        leg(std::nullopt, std::nullopt), leg(QString(), QString()),
                                        leg(QStringLiteral("NT"), QStringLiteral("Bo"))};
    // The result keeps one number per leg, in leg order. "28.50" gives 28.5, while the unset
    // split, the empty one and "NT" each give 0 instead of being dropped, which would move later
    // splits to the wrong swimmer.
    EXPECT_EQ(relayLegSplitSeconds(legs), (std::vector<double>{28.5, 0, 0, 0}));
    // Names keep their positions too: an unset name becomes an empty string, so "Bo" stays at
    // index 3.
    EXPECT_EQ(relayLegManualNames(legs),
              (QStringList{QStringLiteral("Ann Lee"), QString(), QString(), QStringLiteral("Bo")}));

    HRNEntry none;
    HRNEntry codeOnly;
    codeOnly.timeCode = QStringLiteral("Q");
    HRNEntry emptyTimes;
    emptyTimes.finalTime = QString();
    emptyTimes.prelimTime = QString();
    // A time that is set but empty does not count as a result. A time code counts even without any
    // time, and one such entry is enough, wherever it stands in the list.
    const struct {
        const char* what;
        std::vector<HRNEntry> entries;
        bool has;
    } results[] = {
        {"no entries", {}, false},
        {"nothing set", {none}, false},
        {"empty times", {emptyTimes}, false},
        {"only a time code", {none, codeOnly}, true},
    };
    for (const auto& c : results) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entriesHaveResults(c.entries), c.has);
    }

    HRNEntry emptyDives;
    emptyDives.diveList = QStringList();
    HRNEntry twoDives;
    twoDives.diveList = QStringList{QStringLiteral("101A"), QStringLiteral("201B")};
    // An unset dive list is skipped, but a list that is set and empty counts as 0. Three entries
    // therefore give only two lengths, 0 and 2.
    EXPECT_EQ(diveListLengths({emptyDives, none, twoDives}), (std::vector<qint64>{0, 2}));

    HRNStandardSet named;
    named.name = QStringLiteral("Cuts");
    HRNStandardSet blank;
    blank.name = QString();
    HRNStandardSet unnamed;
    // The same distinction for names: a set without a name is left out, one with an empty name
    // stays in as an empty string, and the order of the rest is kept.
    EXPECT_EQ(standardSetNames({named, unnamed, blank}), (QStringList{QStringLiteral("Cuts"), QString()}));
}

TEST(HRNImportServices, IDMapReading)
{
    Rig rig;
    const QUuid id = uuid(999);
    // Without an ID there is nothing to look up, and the call must not create the root folder as a
    // side effect. This has to run before the mkpath below, which makes that folder.
    EXPECT_FALSE(loadImportIDMap(std::nullopt, rig.files).map);
    EXPECT_FALSE(QDir(rig.files.rootFolder()).exists()); // nothing looked for or made

    QDir().mkpath(rig.files.folder(id)); // a state folder without "adapters"
    EXPECT_FALSE(loadImportIDMap(id, rig.files).map);

    rig.storeMap(id, "{not json");
    // A map file that is there but does not parse gives no map and sets the unreadable flag, so
    // the caller can report the damage instead of failing.
    const ImportIDMapReading invalid = loadImportIDMap(id, rig.files);
    EXPECT_FALSE(invalid.map);
    EXPECT_TRUE(invalid.unreadable);
}

// --- Teams and athletes ---

TEST(HRNImportTeams, TeamCodes)
{
    // A trimmed abbreviation wins; a blank one falls back to the name, and a missing or empty name
    // gives TEAM. The name is cut to five characters before it is upper-cased: "straße" is cut to
    // "straß" and becomes the six letters STRASS, whereas the other order would give STRAS.
    const struct {
        std::optional<QString> name;
        std::optional<QString> abbreviation;
        QString code;
    } cases[] = {
        {QStringLiteral("Riverside Aquatics"), std::nullopt, QStringLiteral("RIVER")},
        {QStringLiteral("Riverside Aquatics"), QStringLiteral(" \tRSA "), QStringLiteral("RSA")},
        {QStringLiteral("Riverside Aquatics"), QStringLiteral("  "), QStringLiteral("RIVER")},
        {std::nullopt, std::nullopt, QStringLiteral("TEAM")},
        {QString(), std::nullopt, QStringLiteral("TEAM")},
        {QStringLiteral("Ab"), std::nullopt, QStringLiteral("AB")},
        // Five code points, the pair never split; the full upper-case mapping.
        {QStringLiteral("\U0001D4D0bcdefg"), std::nullopt, QStringLiteral("\U0001D4D0BCDE")},
        {QStringLiteral("stra\u00dfe"), std::nullopt, QStringLiteral("STRASS")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(hrnTeamCode(hrnTeam(1, c.name, c.abbreviation)), c.code);
    }
}

TEST(HRNImportTeams, NewTeamCoachAndFilledFields)
{
    HRNTeam river = hrnTeam(1, QStringLiteral("Riverside Aquatics"));
    // The first word becomes the first name and all the rest the last name, joined by single
    // spaces, so the double space disappears: "Anna" and "Marie Smith". splitHRNAthleteName works
    // the other way round and takes the last word alone as the last name.
    river.coachName = QStringLiteral("Anna Marie  Smith");
    river.lsc = QStringLiteral(" pv ");
    // Differs from the full name on purpose: the stored team must be called "Riverside Aquatics",
    // not "Riverside".
    river.shortName = QStringLiteral("Riverside");
    river.practiceNotes = QStringLiteral("Lanes 1-4");
    river.seasonStartDate = utc(2024, 9, 1);
    HRNBackup backup;
    backup.teams = {river};

    TeamDatabase db;
    const ImportReport report = runImport(backup, db);
    ASSERT_EQ(db.teams.size(), 1);
    // This reference is read only before the second import. After that the test goes through
    // db.teams.at(0) again, because an import may change the list and a QList can move its
    // elements.
    const Team& team = db.teams.at(0);
    EXPECT_EQ(team.id, uuid(1));
    EXPECT_EQ(team.code, QStringLiteral("RIVER"));
    EXPECT_EQ(team.name, QStringLiteral("Riverside Aquatics"));
    // Nothing in this test sets a team type, so college is what a new team ends up with.
    EXPECT_EQ(team.teamType, TeamType::college);
    EXPECT_EQ(team.lsc, QStringLiteral("PV"));
    EXPECT_EQ(team.practiceNotes, QStringLiteral("Lanes 1-4"));
    EXPECT_EQ(team.seasonStart, utc(2024, 9, 1));
    EXPECT_EQ(report.teamsAdded, 1);
    ASSERT_EQ(db.coaches.size(), 1);
    EXPECT_EQ(db.coaches.at(0).firstName, QStringLiteral("Anna"));
    EXPECT_EQ(db.coaches.at(0).lastName, QStringLiteral("Marie Smith"));
    EXPECT_TRUE(db.coaches.at(0).isHead);
    EXPECT_TRUE(db.coaches.at(0).exportWithEntries);

    // A team that has a coach gets none; stored fields stay.
    backup.teams[0].coachName = QStringLiteral("Other Coach");
    // The second import finds the team under the same ID. The coach and the notes both differ from
    // what is stored, so one extra coach or the text "Changed" would show that stored data had
    // been overwritten.
    backup.teams[0].practiceNotes = QStringLiteral("Changed");
    runImport(backup, db);
    EXPECT_EQ(db.coaches.size(), 1);
    EXPECT_EQ(db.teams.at(0).practiceNotes, QStringLiteral("Lanes 1-4"));
}

TEST(HRNImportTeams, TeamFilterAndTeamsNotAdded)
{
    HRNTeam river = hrnTeam(1, QStringLiteral("Riverside Aquatics"));
    river.athletes = std::vector<HRNAthlete>{hrnAthlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"))};
    HRNTeam lions = hrnTeam(2, QStringLiteral("Lions"), QStringLiteral("LIO"));
    lions.athletes = std::vector<HRNAthlete>{hrnAthlete(11, QStringLiteral("Bo"), QStringLiteral("Ray"))};
    HRNBackup backup;
    backup.teams = {river, lions};
    // The record and the standard set below are assigned to the Lions by ID. When the filter
    // leaves that team out they must go with it, and not turn up as records or standards without a
    // team.
    HRNRecord lionRecord = hrnRecord(QStringLiteral("50 Free"), QStringLiteral("25.00"));
    lionRecord.assignedTeamID = uuid(2);
    backup.records = {lionRecord};
    HRNStandardSet lionSet;
    lionSet.name = QStringLiteral("Lion Cuts");
    lionSet.assignedTeamID = uuid(2);
    HRNStandardEntry e;
    e.eventName = QStringLiteral("50 Free");
    e.standardTime = QStringLiteral("30.00");
    lionSet.entries = std::vector<HRNStandardEntry>{e};
    backup.standards = {lionSet};

    TeamDatabase db;
    ImportOptions filtered;
    // Written in lower case although the code is RIVER, so the comparison has to ignore case. The
    // team has no abbreviation, so the filter is also compared with the code derived from the
    // name.
    filtered.onlyTeamCode = QStringLiteral("river");
    const ImportReport report = runImport(backup, db, filtered);
    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.at(0).code, QStringLiteral("RIVER"));
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.athletes.at(0).firstName, QStringLiteral("Ann"));
    EXPECT_TRUE(db.recordSets.isEmpty());
    EXPECT_TRUE(db.standards.isEmpty());
    // A team left out by the filter is the user's choice and is not reported, unlike the refused
    // team further down.
    EXPECT_TRUE(report.exceptions.isEmpty());

    TeamDatabase closed;
    ImportOptions noTeams;
    // The database is empty, so the team cannot match a stored one and may not be added either.
    // Its athlete must then stay out too, or she would belong to a team that does not exist, and
    // the report names the team with its derived code.
    noTeams.addNewTeams = false;
    HRNBackup one;
    one.teams = {river};
    const ImportReport refused = runImport(one, closed, noTeams);
    EXPECT_EQ(refused.exceptions, QStringList{QStringLiteral("Team not in database: Riverside Aquatics (RIVER)")});
    EXPECT_TRUE(closed.athletes.isEmpty());
    EXPECT_TRUE(closed.teams.isEmpty());
}

TEST(HRNImportTeams, AthleteFields)
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("RIV"))};
    // This athlete has a birth date, so the backup's manual age of 12 must not be taken. The next
    // one has none and does take the 9.
    Athlete stored = athlete(20, QStringLiteral("Cy"), QStringLiteral("Old"), uuid(1));
    stored.hsGradYear = 2025;
    stored.yearOfGraduation = 2025;
    stored.isInactive = true;
    stored.birthDate = utc(2010, 1, 1);
    Athlete noBirth = athlete(21, QStringLiteral("Di"), QStringLiteral("Old"), uuid(1));
    db.athletes = {stored, noBirth};

    HRNTeam riv = hrnTeam(1, QStringLiteral("Riverside"), QStringLiteral("RIV"));
    // Both names differ from the stored athlete's, so only the ID can bring about the match.
    HRNAthlete again = hrnAthlete(20, QStringLiteral("Renamed"), QStringLiteral("Whoever"));
    again.yearOfGraduation = 2027;
    again.isInactive = false;
    again.manualAge = 12;
    HRNAthlete young = hrnAthlete(21, QStringLiteral("Di"), QStringLiteral("Old"));
    young.manualAge = 9;
    young.isInactive = true;
    HRNAthlete freshman = hrnAthlete(30, QStringLiteral("Ed"), QStringLiteral("New"));
    freshman.classYear = QStringLiteral(" FR ");
    freshman.isInactive = false;
    // A negative age is not a usable value; the new athlete must end up with no manual age at all.
    freshman.manualAge = -2;
    HRNAthlete junior = hrnAthlete(31, QStringLiteral("Flo"), QStringLiteral("New"));
    junior.classYear = QStringLiteral(" JR ");
    junior.isInactive = true;
    riv.athletes = std::vector<HRNAthlete>{again, young, freshman, junior};
    HRNBackup backup;
    backup.teams = {riv};

    const ImportReport report = runImport(backup, db);
    EXPECT_EQ(report.athletesMatched, 2);
    EXPECT_EQ(report.athletesAdded, 2);
    ASSERT_EQ(db.athletes.size(), 4);
    // Matched by ID whatever its name; graduation year always taken into
    // hsGradYear, never over a stored one; inactive stays inactive.
    EXPECT_EQ(db.athletes.at(0).firstName, QStringLiteral("Cy"));
    // The backup's 2027 replaces the 2025 in hsGradYear, while yearOfGraduation keeps its stored
    // 2025.
    EXPECT_EQ(db.athletes.at(0).hsGradYear, 2027);
    EXPECT_EQ(db.athletes.at(0).yearOfGraduation, 2025);
    EXPECT_TRUE(db.athletes.at(0).isInactive);
    EXPECT_FALSE(db.athletes.at(0).manualAge); // has a birth date
    EXPECT_EQ(db.athletes.at(1).manualAge, 9);
    // For a stored athlete the flag moves in one direction only. The backup can make this one
    // inactive, but it could not make the first one active again.
    EXPECT_TRUE(db.athletes.at(1).isInactive);
    // " FR " is stored as an empty school year, while " JR " below is stored as it came, spaces
    // included.
    EXPECT_EQ(db.athletes.at(2).schoolYear, QString());
    EXPECT_FALSE(db.athletes.at(2).isInactive);
    EXPECT_FALSE(db.athletes.at(2).manualAge);
    EXPECT_EQ(db.athletes.at(3).schoolYear, QStringLiteral(" JR "));
    EXPECT_TRUE(db.athletes.at(3).isInactive); // a new athlete takes the backup's word
    // A new athlete keeps the ID from the backup as long as it is free, which is what lets a later
    // import of the same backup match by ID.
    EXPECT_EQ(db.athletes.at(2).id, uuid(30));
}

TEST(HRNImportTeams, RecordsWithoutTeam)
{
    // The record names no team. If the backup holds exactly one team, the record can only be that
    // team's and gets its name and code.
    HRNRecord loose = hrnRecord(QStringLiteral("50 Free"), QStringLiteral("25.00"));
    HRNBackup one;
    one.teams = {hrnTeam(1, QStringLiteral("Riverside"), QStringLiteral("RIV"))};
    one.records = {loose};
    TeamDatabase db;
    runImport(one, db);
    ASSERT_EQ(db.recordSets.size(), 1);
    EXPECT_EQ(db.recordSets.at(0).name, QStringLiteral("Riverside Records"));
    EXPECT_EQ(db.recordSets.at(0).rows.at(0).team, QStringLiteral("RIV"));

    HRNBackup two = one;
    // With a second team the owner is no longer clear, so the record goes into a general "Team
    // Records" set and its row has an empty team code.
    two.teams.push_back(hrnTeam(2, QStringLiteral("Lions"), QStringLiteral("LIO")));
    TeamDatabase db2;
    runImport(two, db2);
    ASSERT_EQ(db2.recordSets.size(), 1);
    EXPECT_EQ(db2.recordSets.at(0).name, QStringLiteral("Team Records"));
    EXPECT_EQ(db2.recordSets.at(0).rows.at(0).team, QString());
}

TEST(HRNImportTeams, SameBackupTwiceAddsNothing)
{
    HRNTeam river = hrnTeam(1, QStringLiteral("Riverside Aquatics"));
    river.coachName = QStringLiteral("Anna Smith");
    river.athletes = std::vector<HRNAthlete>{hrnAthlete(10, QStringLiteral("Ann"), QStringLiteral("Lee")),
                                             hrnAthlete(11, QStringLiteral("Bea"), QStringLiteral("Ko"))};
    HRNPracticeLog log;
    log.id = uuid(70);
    log.title = QStringLiteral("Monday");
    river.practiceLogs = std::vector<HRNPracticeLog>{log};
    // The nesting runs from event to gender to relay letter to time, so this is one girls' A relay
    // with 1:45.00.
    river.relayBestTimes = HRNRelayTimeMap{{QStringLiteral("200 Free Relay"), {{QStringLiteral("F"), {{QStringLiteral("A"), QStringLiteral("1:45.00")}}}}}};
    river.teamRecords = std::vector<HRNRecord>{hrnRecord(QStringLiteral("100 Back"), QStringLiteral("1:01.00"))};
    HRNBackup backup;
    backup.teams = {river};
    HRNFacility pool;
    pool.id = uuid(80);
    pool.name = QStringLiteral("Pool A");
    backup.facilities = {pool};

    TeamDatabase db;
    runImport(backup, db);
    // A full copy taken between the two imports. Comparing whole lists against it also catches a
    // changed field, which comparing sizes would miss; the athletes alone are compared by number.
    const TeamDatabase first = db;
    const ImportReport second = runImport(backup, db);
    EXPECT_EQ(second.teamsAdded, 0);
    EXPECT_EQ(second.athletesAdded, 0);
    EXPECT_EQ(second.athletesMatched, 2);
    EXPECT_EQ(second.recordsAdded, 0);
    EXPECT_EQ(db.teams, first.teams);
    EXPECT_EQ(db.coaches, first.coaches);
    EXPECT_EQ(db.athletes.size(), first.athletes.size());
    EXPECT_EQ(db.facilities, first.facilities);
    EXPECT_EQ(db.journal, first.journal);
    EXPECT_EQ(db.relayBestTimes, first.relayBestTimes);
    EXPECT_EQ(db.recordSets, first.recordSets);
}

TEST(HRNImportTeams, ProgressBetweenStepsAndEvery500Athletes)
{
    HRNTeam big = hrnTeam(1, QStringLiteral("Riverside"));
    std::vector<HRNAthlete> athletes;
    // 1001 is two full blocks of 500 and one more, so the calls must come at 0, 500, 1000 and then
    // at the end. Every athlete has an ID and a last name of their own, so no two of them can be
    // taken for the same person and the final count stays 1001.
    for (int i = 0; i < 1001; ++i)
        athletes.push_back(hrnAthlete(1000 + i, QStringLiteral("Ann"), QStringLiteral("Swimmer%1x").arg(i)));
    big.athletes = athletes;
    HRNBackup backup;
    backup.teams = {big};
    backup.records = {hrnRecord(QStringLiteral("50 Free"), QStringLiteral("25.00"))};
    QStringList calls;
    TeamDatabase db;
    // Calls the importer directly because runImport has no parameter for the progress callback.
    importHRNBackup(backup, QStringLiteral("b.zivuravero"), db, ImportOptions{}, SyncIDMap(), [] { return NOW; },
                    [&calls](const QString& stage, qint64 done, qint64 total) {
                        calls.append(QStringLiteral("%1 %2/%3").arg(stage).arg(done).arg(total));
                    });
    // The whole sequence is compared, so order, repeats and empty steps all matter. A step without
    // work still reports 0/0, and the records step reports its end, 1/1, twice. Adding, removing
    // or moving a progress call in the importer means changing this list.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Teams and athletes 0/1001"), QStringLiteral("Teams and athletes 500/1001"),
                                  QStringLiteral("Teams and athletes 1000/1001"), QStringLiteral("Teams and athletes 1001/1001"),
                                  QStringLiteral("Records and standards 0/1"), QStringLiteral("Records and standards 1/1"),
                                  QStringLiteral("Records and standards 1/1"), QStringLiteral("Meets and entries 0/0"),
                                  QStringLiteral("Swim history 0/0"), QStringLiteral("Swim history 0/0"),
                                  QStringLiteral("Swims of the meets 0/0"), QStringLiteral("Swims of the meets 0/0"),
                                  QStringLiteral("Best times 0/0"), QStringLiteral("Best times 0/0"),
                                  QStringLiteral("Attendance and practices 0/0"),
                                  QStringLiteral("Attendance and practices 0/0")}));
    EXPECT_EQ(db.athletes.size(), 1001);
}

TEST(HRNImportTeams, SyncMapLinksAreFollowedOnlyToStoredRecords)
{
    TeamDatabase db;
    db.teams = {team(5, QStringLiteral("RIV"))};
    db.athletes = {athlete(50, QStringLiteral("Ann"), QStringLiteral("Lee"), uuid(5))};
    SyncIDMap map;
    // The first argument is the backup's ID and the second the stored one, so looking up uuid(1)
    // must give uuid(5).
    map.teams.link(uuid(1), uuid(5));
    map.athletes.link(uuid(10), uuid(50));
    map.athletes.link(uuid(11), uuid(51)); // the linked athlete is gone

    // Built by hand instead of by an import, so the maps that an import fills, such as athleteMap,
    // start out empty and only the sync links can answer.
    HRNImportContext context;
    context.syncIDs = map;
    EXPECT_EQ(resolveImportedTeamID(uuid(1), context, db), uuid(5));
    // This ID is neither linked nor stored, so there is no answer. Giving the unknown ID back
    // would leave a reference to a team that does not exist.
    EXPECT_EQ(resolveImportedTeamID(uuid(2), context, db), std::nullopt);
    EXPECT_EQ(resolveImportedTeamID(std::nullopt, context, db), std::nullopt);
    EXPECT_EQ(syncMappedAthleteID(uuid(10), context, db), uuid(50));
    EXPECT_EQ(syncMappedAthleteID(uuid(11), context, db), std::nullopt);
    EXPECT_EQ(syncMappedAthleteID(uuid(50), context, db), uuid(50)); // a bare ID is trusted
    // An entry made during the import itself is used first and without a check: uuid(60) comes
    // back although the set of stored IDs passed in is empty.
    context.athleteMap.insert(uuid(12), uuid(60));
    EXPECT_EQ(resolveImportedAthleteID(uuid(12), {}, context), uuid(60));
    // A sync link, in contrast, is followed only if its target is in the set of stored IDs. The
    // link from uuid(10) leads to uuid(50), so it works with that ID in the set and gives nothing
    // with an empty set, as the next line shows.
    EXPECT_EQ(resolveImportedAthleteID(uuid(10), {uuid(50)}, context), uuid(50));
    EXPECT_EQ(resolveImportedAthleteID(uuid(10), {}, context), std::nullopt);
}

// --- Facilities, relay best times and practice logs ---

TEST(HRNImportTeamExtras, Facilities)
{
    TeamDatabase db;
    // The stored name is in lower case, while the backup has " Pool A " with spaces around it. The
    // two must be seen as one facility, so names are compared trimmed and without regard to case.
    Facility stored;
    stored.id = uuid(90);
    stored.name = QStringLiteral("pool a");
    db.facilities = {stored};
    auto facility = [](int n, const QString& name) {
        HRNFacility f;
        f.id = uuid(n);
        f.name = name;
        f.location = QStringLiteral("Town");
        return f;
    };
    HRNImportContext context;
    // Of the five facilities two are added. "Pool A" meets the stored one, the second "Dome" meets
    // the first, which was added just before it, and the blank name is skipped. "Lake" is new but
    // its ID is taken, so it gets another one.
    importHRNFacilities({facility(1, QStringLiteral(" Pool A ")), facility(2, QStringLiteral("Dome")),
                         facility(3, QStringLiteral("Dome")), facility(90, QStringLiteral("Lake")),
                         facility(4, QStringLiteral(" \n"))},
                        db, context);
    ASSERT_EQ(db.facilities.size(), 3);
    EXPECT_EQ(context.facilitiesAdded, 2);
    // The map leads from the backup's ID to the stored one even when nothing was added. Records
    // that refer to a facility by its backup ID find the stored facility through it.
    EXPECT_EQ(context.facilityMap.value(uuid(1)), uuid(90));
    EXPECT_EQ(db.facilities.at(1).id, uuid(2));
    EXPECT_EQ(db.facilities.at(1).location, QStringLiteral("Town"));
    EXPECT_EQ(context.facilityMap.value(uuid(3)), uuid(2));
    EXPECT_NE(db.facilities.at(2).id, uuid(90)); // that ID is another facility's
    EXPECT_EQ(db.facilities.at(2).name, QStringLiteral("Lake"));
    EXPECT_EQ(context.facilityMap.value(uuid(90)), db.facilities.at(2).id);
    // A skipped facility gets no entry, so a reference to it resolves to nothing and not to a
    // wrong facility.
    EXPECT_FALSE(context.facilityMap.contains(uuid(4)));
}

TEST(HRNImportTeamExtras, RelayBestTimes)
{
    const QUuid teamID = uuid(1);
    TeamDatabase db;
    HRNImportContext context;
    // Only the medley relay is stored. "1 meter div" and "24 Free" have readable times and are
    // refused for their event names; the last relay has a blank letter and "NT" where a time
    // should be.
    importHRNRelayBests({{QStringLiteral("200 Medley Relay"), {{QStringLiteral("Girls"), {{QStringLiteral(" b "), QStringLiteral("1:45.30")}}}}},
                         {QStringLiteral("1 meter div"), {{QStringLiteral("Girls"), {{QStringLiteral("A"), QStringLiteral("1:45.30")}}}}},
                         {QStringLiteral("24 Free"), {{QStringLiteral("Girls"), {{QStringLiteral("A"), QStringLiteral("20.00")}}}}},
                         {QStringLiteral("400 Free Relay"), {{QStringLiteral("Boys"), {{QStringLiteral(" "), QStringLiteral("NT")}}}}}},
                        teamID, db, context);
    ASSERT_EQ(db.relayBestTimes.size(), 1);
    const RelayBestTime& best = db.relayBestTimes.at(0);
    // A medley is stored under the individual medley's stroke. The gender comes from the word
    // "Girls", and the letter " b " is trimmed and upper-cased.
    EXPECT_EQ(best.stroke, Stroke::im);
    EXPECT_EQ(best.distance, 200);
    EXPECT_EQ(best.gender, Gender::female);
    EXPECT_EQ(best.letter, QStringLiteral("B"));
    // 1:45.30 is 60 + 45.30 = 105.3 seconds. The course is SCY although nothing in the input names
    // one.
    EXPECT_DOUBLE_EQ(best.time, 105.3);
    EXPECT_EQ(best.course, Course::scy);
    EXPECT_EQ(context.relayBestsAdded, 1);

    // A time counts as better from a full hundredth on: 59.99 replaces 60.00, but 59.996 is only
    // 0.004 s faster and does not. A stored 0 stands for no time yet, so even 1:00.50, which is
    // 60.5, replaces it; taken as a real time, 0 could never be beaten.
    const struct {
        double stored;
        QString incoming;
        double after;
    } cases[] = {
        {60.00, QStringLiteral("59.99"), 59.99}, {60.00, QStringLiteral("59.996"), 60.00},
        {60.00, QStringLiteral("60.00"), 60.00}, {60.00, QStringLiteral("1:00.50"), 60.00},
        {0, QStringLiteral("1:00.50"), 60.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.incoming.toStdString());
        TeamDatabase one;
        RelayBestTime stored;
        stored.teamID = teamID;
        stored.distance = 200;
        stored.gender = Gender::male;
        // Lower case here and upper case in the import. If letters were compared exactly, a second
        // row would appear and the size check below would fail.
        stored.letter = QStringLiteral("a");
        stored.time = c.stored;
        one.relayBestTimes = {stored};
        HRNImportContext counted;
        importHRNRelayBests({{QStringLiteral("200 Free Relay"), {{QStringLiteral("Boys"), {{QStringLiteral("A"), c.incoming}}}}}},
                            teamID, one, counted);
        ASSERT_EQ(one.relayBestTimes.size(), 1);
        EXPECT_DOUBLE_EQ(one.relayBestTimes.at(0).time, c.after);
        // Only a changed time is counted. The exact comparison of doubles works because an
        // unchanged case has the same literal value in both columns.
        EXPECT_EQ(counted.relayBestsAdded, c.after != c.stored ? 1 : 0);
    }
}

TEST(HRNImportTeamExtras, PracticeLogs)
{
    auto log = [](std::optional<QUuid> id, std::optional<QString> title, std::optional<QString> text,
                  std::optional<QByteArray> rtf) {
        HRNPracticeLog l;
        l.id = id;
        l.title = std::move(title);
        l.plainTextFallback = std::move(text);
        l.rtfData = std::move(rtf);
        l.date = utc(2025, 3, 3, 16);
        return l;
    };
    TeamDatabase db;
    // This entry has no link to a backup ID. The third log below has no ID either, but the same
    // team, title, text and day, and so counts as already there, although 9:00 and 16:00 differ.
    JournalEntry sameDay;
    sameDay.category = QStringLiteral("Practice Log (RIV)");
    sameDay.title = QStringLiteral("Tuesday");
    sameDay.text = QStringLiteral("Kick");
    sameDay.date = utc(2025, 3, 3, 9);
    db.journal = {sameDay};
    HRNImportContext context;
    context.now = [] { return NOW; };
    // The helper always sets a date, so it has to be removed again to reach the case where the
    // importer uses its clock.
    HRNPracticeLog undated = log(std::nullopt, QStringLiteral("Undated"), std::nullopt, std::nullopt);
    undated.date.reset();
    // Three of the five are added, which makes four entries with the stored one. The second has an
    // ID and a date but no title, text or RTF, so there is nothing to keep; the third is the
    // duplicate of the stored Tuesday.
    importHRNPracticeLogs({log(uuid(1), QStringLiteral("Monday"), std::nullopt, QByteArray("{\\rtf1 Swim 400\\par}")),
                           log(uuid(2), std::nullopt, QString(), QByteArray()),
                           log(std::nullopt, QStringLiteral("Tuesday"), QStringLiteral("Kick"), std::nullopt),
                           log(uuid(3), QString(), QStringLiteral("Pull"), QByteArray("{\\rtf1 ignored}")),
                           undated},
                          QStringLiteral("RIV"), db, context);
    ASSERT_EQ(db.journal.size(), 4);
    EXPECT_EQ(context.logsAdded, 3);
    EXPECT_EQ(db.journal.at(1).id, uuid(1));
    // There was no plain text, so it is taken from the RTF: the control words vanish and \par
    // becomes a line break.
    EXPECT_EQ(db.journal.at(1).text, QStringLiteral("Swim 400\n"));
    EXPECT_EQ(db.journal.at(1).category, QStringLiteral("Practice Log (RIV)"));
    // Plain text that is set wins over the RTF, whose content must not show up here. The empty
    // title does not keep the log out.
    EXPECT_EQ(db.journal.at(2).text, QStringLiteral("Pull"));
    EXPECT_EQ(db.journal.at(3).date, NOW);
    // A practice log belongs to the whole team, which shows only in the category.
    EXPECT_FALSE(db.journal.at(1).athleteID);
}

// --- Standard sets ---

HRNStandardEntry standardEntry(const QString& event, const QString& time, const std::optional<QString>& course = std::nullopt,
                               std::optional<qint64> minAge = std::nullopt, std::optional<qint64> maxAge = std::nullopt)
{
    // Course and ages pass through unset when the caller leaves them out, so the importer's own
    // defaults are what gets tested.
    HRNStandardEntry e;
    e.eventName = event;
    e.standardTime = time;
    e.course = course;
    e.minAge = minAge;
    e.maxAge = maxAge;
    e.gender = QStringLiteral("F");
    return e;
}

HRNStandardSet standardSet(const std::optional<QString>& name, std::vector<HRNStandardEntry> entries)
{
    HRNStandardSet s;
    s.name = name;
    s.entries = std::move(entries);
    return s;
}

// Imports one set without the rest of the backup. known holds the names of the backup's sets,
// which decide whether a course ending is cut from the name. Each call has a fresh context, so
// nothing but db and report carries over from one call to the next.
void importSet(const HRNStandardSet& set, TeamDatabase& db, ImportReport& report, const std::set<QString>& known = {})
{
    HRNImportContext context;
    context.now = [] { return NOW; };
    importHRNStandardSet(set, known, db, report, context);
}

TEST(HRNImportStandards, ReplaceKeepsIdentityAndRebuildsRows)
{
    TeamDatabase db;
    TimeStandardSet stored;
    stored.id = uuid(50);
    stored.name = QStringLiteral("Winter Cuts");
    stored.year = QStringLiteral("2024");
    stored.notes = QStringLiteral("from the league");
    stored.description = QStringLiteral("kept");
    stored.createdAt = utc(2024, 1, 1);
    // The stored set has two columns and a 400 row whose only time is in the second. None of this
    // may survive, because the backup's name equals the name of the whole set and not that of one
    // column.
    stored.designators = {Designator{uuid(51), QStringLiteral("A"), QString()},
                          Designator{uuid(52), QStringLiteral("B"), QString()}};
    StandardRow old;
    old.distance = 400;
    old.setFaster(300, Course::scy, 1);
    stored.rows = {old};
    db.standards = {stored};

    ImportReport report;
    importSet(standardSet(QStringLiteral("Winter Cuts"), {standardEntry(QStringLiteral("50 Free"), QStringLiteral("30.00"))}),
              db, report);
    ASSERT_EQ(db.standards.size(), 1);
    const TimeStandardSet& set = db.standards.at(0);
    // The set stays the same one for anything that refers to its ID, and the details typed in by
    // the user stay with it. Only the columns and rows are rebuilt, here with a single "CUT"
    // column because the backup's set has no levels.
    EXPECT_EQ(set.id, uuid(50));
    EXPECT_EQ(set.year, QStringLiteral("2024"));
    EXPECT_EQ(set.notes, QStringLiteral("from the league"));
    EXPECT_EQ(set.description, QStringLiteral("kept"));
    EXPECT_EQ(set.createdAt, utc(2024, 1, 1));
    ASSERT_EQ(set.designators.size(), 1u);
    EXPECT_EQ(set.designators[0].code, QStringLiteral("CUT"));
    ASSERT_EQ(set.rows.size(), 1u);
    EXPECT_EQ(set.rows[0].distance, 50);
    // A replaced set counts as added as well.
    EXPECT_EQ(report.standardsAdded, 1);
}

TEST(HRNImportStandards, FillAColumnClearsAndDropsEmptyRows)
{
    TeamDatabase db;
    TimeStandardSet stored;
    stored.name = QStringLiteral("Winter Cuts");
    stored.designators = {Designator{uuid(51), QStringLiteral("A"), QString()},
                          Designator{uuid(52), QStringLiteral("B"), QString()}};
    // "Winter Cuts B" is read as column B of the stored set "Winter Cuts", and that column is
    // cleared before the new times go in. This row has a B time only, so it is empty afterwards
    // and must be dropped.
    StandardRow onlyB;
    onlyB.distance = 400;
    onlyB.setFaster(300, Course::lcm, 1);
    StandardRow both;
    // This row also has an A time, so it stays: its 70 is kept and the 75 in column B becomes 0.
    both.gender = Gender::female;
    both.distance = 100;
    both.setFaster(70, Course::scy, 0);
    both.setFaster(75, Course::scy, 1);
    StandardRow shortRow; // fewer course lists than three, read leniently
    shortRow.distance = 200;
    // One course list instead of three, with a B time only. Clearing the column must go by the
    // lists that are there, since indexing up to LCM would read past the end; the row is then
    // empty and is dropped.
    shortRow.faster = {{0, 140}};
    shortRow.slower = {};
    stored.rows = {onlyB, both, shortRow};
    db.standards = {stored};

    ImportReport report;
    importSet(standardSet(QStringLiteral("Winter Cuts B"),
                          {standardEntry(QStringLiteral("50 Free"), QStringLiteral("29.00"), QStringLiteral("LCM"))}),
              db, report);
    ASSERT_EQ(db.standards.size(), 1);
    const TimeStandardSet& set = db.standards.at(0);
    ASSERT_EQ(set.rows.size(), 2u);
    EXPECT_EQ(set.rows[0].distance, 100);
    EXPECT_EQ(set.rows[0].faster[0], (CutTimes{70, 0}));
    EXPECT_EQ(set.rows[1].distance, 50);
    // The outer index is the course, with 0 for SCY and 2 for LCM, and the inner one the column.
    // The new 29.00 thus stands in column B of the LCM list, with 0 in column A for no time.
    EXPECT_EQ(set.rows[1].faster[2], (CutTimes{0, 29}));
    EXPECT_EQ(report.standardsAdded, 1);
}

TEST(HRNImportStandards, RowsAgesAndNames)
{
    // An upper age of 99 or more means no limit and is stored as 109, while 98 is kept as a real
    // limit. A negative lower age becomes 0, and missing ages give the full range of 0 to 109.
    const struct {
        const char* what;
        std::optional<qint64> minAge;
        std::optional<qint64> maxAge;
        qint64 low;
        qint64 high;
    } ages[] = {
        {"99", 10, 99, 10, 109}, {"120", 10, 120, 10, 109}, {"missing", std::nullopt, std::nullopt, 0, 109},
        {"negative low", -3, 12, 0, 12}, {"98 kept", 0, 98, 0, 98},
    };
    for (const auto& c : ages) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        ImportReport report;
        importSet(standardSet(QStringLiteral("Cuts"), {standardEntry(QStringLiteral("100 Back"), QStringLiteral("1:05.00"),
                                                                      std::nullopt, c.minAge, c.maxAge)}),
                  db, report);
        ASSERT_EQ(db.standards.size(), 1);
        EXPECT_EQ(db.standards.at(0).rows.at(0).lowAge, c.low);
        EXPECT_EQ(db.standards.at(0).rows.at(0).highAge, c.high);
    }

    // Two courses of one event fill one row; no name is "Standards"; the
    // backup's ID is taken by a new set.
    TeamDatabase db;
    ImportReport report;
    HRNStandardSet unnamed = standardSet(std::nullopt, {standardEntry(QStringLiteral("100 Back"), QStringLiteral("1:05.00")),
                                                        standardEntry(QStringLiteral("100 Back"), QStringLiteral("1:12.00"), QStringLiteral("LCM"))});
    unnamed.id = uuid(77);
    importSet(unnamed, db, report);
    ASSERT_EQ(db.standards.size(), 1);
    EXPECT_EQ(db.standards.at(0).name, QStringLiteral("Standards"));
    EXPECT_EQ(db.standards.at(0).id, uuid(77));
    EXPECT_EQ(db.standards.at(0).createdAt, NOW);
    ASSERT_EQ(db.standards.at(0).rows.size(), 1u);
    // 1:05.00 is 65 seconds in the SCY list and 1:12.00 is 72 in the LCM list; the list between
    // them stays empty.
    EXPECT_EQ(db.standards.at(0).rows[0].faster, (std::vector<CutTimes>{{65}, {}, {72}}));

    // Entries that all fail change nothing and count nothing.
    const TeamDatabase before = db;
    // The name matches the stored set, so a readable entry would replace its rows. Here the first
    // has no distance, the second has "NT" and the third an empty time. The importer must know
    // that at least one entry is usable before it clears anything, or this call would leave an
    // empty set behind.
    importSet(standardSet(QStringLiteral("Standards"), {standardEntry(QStringLiteral("Free"), QStringLiteral("30.00")),
                                                        standardEntry(QStringLiteral("50 Free"), QStringLiteral("NT")),
                                                        standardEntry(QStringLiteral("50 Free"), QString())}),
              db, report);
    EXPECT_EQ(db.standards, before.standards);
    EXPECT_EQ(report.standardsAdded, 1);
}

TEST(HRNImportStandards, Levels)
{
    HRNStandardSet set = standardSet(QStringLiteral(" Age Group Cuts SCY "), {});
    HRNStandardLevel a;
    a.code = QStringLiteral("A");
    a.name = QStringLiteral("A time");
    HRNStandardLevel b;
    b.code = QStringLiteral("b");
    // A level without a code is numbered by its place, so the third becomes L3. The next level's "
    // l3 " is the same code once trimmed and compared without case, so it is left out and three
    // columns remain.
    HRNStandardLevel unnamed;
    HRNStandardLevel again;
    again.code = QStringLiteral(" l3 ");
    set.levels = std::vector<HRNStandardLevel>{a, b, unnamed, again};
    HRNStandardEntry both = standardEntry(QStringLiteral("50 Free"), QString());
    // The times are keyed by level code. " B " has to find the level "b", so keys are compared
    // trimmed and without case as well; the row then gets 28 and 30 in its first two columns.
    both.levelTimes = std::map<QString, QString>{{QStringLiteral("A"), QStringLiteral("28.00")}, {QStringLiteral(" B "), QStringLiteral("30.00")}};
    // This entry has no times per level, only one standard time. 1:10.00 is 70 seconds and goes
    // into the last of the three columns.
    HRNStandardEntry lastOnly = standardEntry(QStringLiteral("100 Free"), QStringLiteral("1:10.00"));
    set.entries = std::vector<HRNStandardEntry>{both, lastOnly};

    // With a sibling set of another course in the backup, the stem names it.
    TeamDatabase db;
    ImportReport report;
    importSet(set, db, report, {QStringLiteral("Age Group Cuts LCM")});
    ASSERT_EQ(db.standards.size(), 1);
    const TimeStandardSet& made = db.standards.at(0);
    EXPECT_EQ(made.name, QStringLiteral("Age Group Cuts"));
    ASSERT_EQ(made.designators.size(), 3u);
    EXPECT_EQ(made.designators[0].description, QStringLiteral("A time"));
    EXPECT_EQ(made.designators[1].code, QStringLiteral("b"));
    EXPECT_EQ(made.designators[2].code, QStringLiteral("L3"));
    ASSERT_EQ(made.rows.size(), 2u);
    EXPECT_EQ(made.rows[0].faster[0], (CutTimes{28, 30}));
    EXPECT_EQ(made.rows[1].faster[0], (CutTimes{0, 0, 70})); // the last level
    EXPECT_EQ(report.standardsAdded, 1);

    // Without a sibling or a stored stem set, the trimmed name stands.
    TeamDatabase alone;
    // "Other" does not share the stem, so cutting off the course would gain nothing here and the
    // name is only trimmed.
    importSet(set, alone, report, {QStringLiteral("Other")});
    ASSERT_EQ(alone.standards.size(), 1);
    EXPECT_EQ(alone.standards.at(0).name, QStringLiteral("Age Group Cuts SCY"));
}

// --- Records ---

TEST(HRNImportRecords, SetsRowsAndDuplicates)
{
    // Being const, this context shows that importing a record only reads it; the results go into
    // db and the report.
    const HRNImportContext context;
    TeamDatabase db;
    ImportReport report;
    // With the flag set to true the course becomes part of the set name, so the SCY and the LCM
    // record of one event end up in two sets. The calls further down pass false and get the plain
    // "Riverside Records".
    importHRNRecord(hrnRecord(QStringLiteral("50 Free"), QStringLiteral("25.00"), QStringLiteral("SCY")), QStringLiteral("RIV"),
                    QStringLiteral("Riverside"), true, db, context, report);
    importHRNRecord(hrnRecord(QStringLiteral("50 Free"), QStringLiteral("28.00"), QStringLiteral("LCM")), QStringLiteral("RIV"),
                    QStringLiteral("Riverside"), true, db, context, report);
    ASSERT_EQ(db.recordSets.size(), 2);
    EXPECT_EQ(db.recordSets.at(0).name, QStringLiteral("Riverside Records SCY"));
    EXPECT_EQ(db.recordSets.at(1).name, QStringLiteral("Riverside Records LCM"));
    EXPECT_EQ(db.recordSets.at(1).course, Course::lcm);
    EXPECT_EQ(db.recordSets.at(0).description, QStringLiteral("Team Records"));

    HRNRecord relay = hrnRecord(QStringLiteral("200 Free"), QStringLiteral("1:40.00"));
    // The event name does not say relay, so the row's relay flag can only come from this type. The
    // ages follow the same limits as for standards, 99 to 109 and -1 to 0, and the blank label
    // falls back to the default set name.
    relay.recordType = QStringLiteral("Relay Record");
    relay.maxAge = 99;
    relay.minAge = -1;
    relay.setLabel = QStringLiteral(" \t");
    relay.setDate = QStringLiteral("2024-02-10");
    relay.relayNames = QStringLiteral("A, B, C, D");
    TeamDatabase single;
    importHRNRecord(relay, QStringLiteral("RIV"), QStringLiteral("Riverside"), false, single, context, report);
    ASSERT_EQ(single.recordSets.size(), 1);
    EXPECT_EQ(single.recordSets.at(0).name, QStringLiteral("Riverside Records"));
    const RecordRow& row = single.recordSets.at(0).rows.at(0);
    EXPECT_TRUE(row.isRelay);
    EXPECT_EQ(row.lowAge, 0);
    EXPECT_EQ(row.highAge, 109);
    EXPECT_EQ(row.relayNames, QStringLiteral("A, B, C, D"));
    EXPECT_TRUE(row.date.has_value());

    // Same time again: nothing; 0.01 s faster: a second row; unreadable: nothing.
    const qint64 before = report.recordsAdded;
    importHRNRecord(relay, QStringLiteral("RIV"), QStringLiteral("Riverside"), false, single, context, report);
    HRNRecord faster = relay;
    faster.time = QStringLiteral("1:39.99");
    importHRNRecord(faster, QStringLiteral("RIV"), QStringLiteral("Riverside"), false, single, context, report);
    for (const QString& time : {QStringLiteral("NT"), QString()}) {
        HRNRecord none = relay;
        none.time = time;
        importHRNRecord(none, QStringLiteral("RIV"), QStringLiteral("Riverside"), false, single, context, report);
    }
    // A readable time is not enough: without a distance the event cannot be stored.
    importHRNRecord(hrnRecord(QStringLiteral("Free"), QStringLiteral("20.00")), QStringLiteral("RIV"),
                    QStringLiteral("Riverside"), false, single, context, report);
    EXPECT_EQ(report.recordsAdded, before + 1);
    // The slower record stays beside the faster one. The import adds rows and does not replace
    // any.
    EXPECT_EQ(single.recordSets.at(0).rows.size(), 2u);

    // A base set of another course: a second set under the course name,
    // found again by that name; a facility named in the description.
    Facility pool;
    pool.name = QStringLiteral("Dome");
    single.facilities = {pool};
    // A second context, not const, because the facility map has to be filled. It leads from the
    // backup's uuid(80) to the ID of the stored pool.
    HRNImportContext mapped;
    mapped.facilityMap.insert(uuid(80), pool.id);
    HRNRecord lcm = hrnRecord(QStringLiteral("100 Back"), QStringLiteral("1:05.00"), QStringLiteral("LCM"));
    lcm.assignedFacilityID = uuid(80);
    // Gives the first part of the description, "Pool Records", and the mapped facility gives the
    // part after the dash.
    lcm.category = QStringLiteral("pool");
    importHRNRecord(lcm, QStringLiteral("RIV"), QStringLiteral("Riverside"), false, single, mapped, report);
    lcm.eventName = QStringLiteral("200 Back");
    importHRNRecord(lcm, QStringLiteral("RIV"), QStringLiteral("Riverside"), false, single, mapped, report);
    ASSERT_EQ(single.recordSets.size(), 2);
    EXPECT_EQ(single.recordSets.at(1).name, QStringLiteral("Riverside Records LCM"));
    EXPECT_EQ(single.recordSets.at(1).description, QStringLiteral("Pool Records \u2014 Dome"));
    EXPECT_EQ(single.recordSets.at(1).rows.size(), 2u);
}

// --- Meet settings and entry routines ---

TEST(HRNImportMeetSettings, AgeRanges)
{
    // Text that cannot be read gives the full range of 0 to 109 and no error. A hyphen, both
    // longer dashes and the minus sign all separate two ages, but two separators in one text are
    // not a range. Bounds above 109 pass in 120-159 and 360-999, but not in 20-130 or as a single
    // 130.
    const struct {
        std::optional<QString> text;
        std::pair<qint64, qint64> range;
    } cases[] = {
        {std::nullopt, {0, 109}},
        {QStringLiteral("10 & Under"), {0, 10}},
        {QStringLiteral("13-14"), {13, 14}},
        {QStringLiteral("13\u201314"), {13, 14}},
        {QStringLiteral("13\u201414"), {13, 14}},
        {QStringLiteral("13\u221214"), {13, 14}},
        {QStringLiteral("15 & Over"), {15, 109}},
        {QStringLiteral("Open"), {0, 109}},
        {QStringLiteral("11"), {11, 11}},
        {QStringLiteral("9-10-11"), {0, 109}},
        {QStringLiteral("Ages 1314"), {0, 109}},
        {QStringLiteral("\u0661\u0662"), {0, 109}}, // digits other than ASCII are not read
        // A relay's summed ages, as our backups write them.
        {QStringLiteral("120-159"), {120, 159}},
        {QStringLiteral("360-999"), {360, 999}},
        {QStringLiteral("130"), {0, 109}},
        {QStringLiteral("20-130"), {0, 109}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(hrnAgeRange(c.text), c.range);
    }
}

TEST(HRNImportMeetSettings, NamesAndTimeCodes)
{
    using Names = std::pair<QString, QString>;
    // The pair is first name, then last name, so the parts around the comma change places.
    EXPECT_EQ(splitHRNAthleteName(QStringLiteral(" Smith, Anna Marie ")), (Names{QStringLiteral("Anna Marie"), QStringLiteral("Smith")}));
    // Without a comma the last word is the last name and the words before it are joined by single
    // spaces. A single word counts as the last name, as "Cher" shows.
    EXPECT_EQ(splitHRNAthleteName(QStringLiteral("Anna  Marie Smith\n")), (Names{QStringLiteral("Anna Marie"), QStringLiteral("Smith")}));
    EXPECT_EQ(splitHRNAthleteName(QStringLiteral("Cher")), (Names{QString(), QStringLiteral("Cher")}));
    EXPECT_EQ(splitHRNAthleteName(QString()), (Names{QString(), QString()}));

    // Codes are trimmed and read without regard to case, and a code decides the status whatever
    // the flag says. The flag matters only when there is no code: true then gives ok and false
    // gives ns.
    EXPECT_EQ(hrnResultStatus(QStringLiteral(" q "), true), ResultStatus::dq);
    EXPECT_EQ(hrnResultStatus(QStringLiteral("R"), true), ResultStatus::ns);
    EXPECT_EQ(hrnResultStatus(QStringLiteral("s"), true), ResultStatus::scratch);
    EXPECT_EQ(hrnResultStatus(QStringLiteral("D"), true), ResultStatus::dnf);
    EXPECT_EQ(hrnResultStatus(QStringLiteral("X"), false), ResultStatus::dfs);
    EXPECT_EQ(hrnResultStatus(QString(), true), ResultStatus::ok);
    EXPECT_EQ(hrnResultStatus(QString(), false), ResultStatus::ns);
}

TEST(HRNImportMeetSettings, ResultIdentityKeys)
{
    const QUuid meet = uuid(100);
    HRNSwimRecord swim;
    swim.meetID = meet;
    swim.athleteID = uuid(10);
    swim.stroke = Stroke::free;
    swim.distance = 100;
    // A relay's lead-off swim, with a meet, a team and even an entry ID. It may enter neither key
    // set, since one swimmer's leg does not show that the relay itself has a result.
    HRNSwimRecord leadOff;
    leadOff.meetID = meet;
    leadOff.teamID = uuid(1);
    leadOff.isRelay = true;
    leadOff.relayLetter = QStringLiteral("a");
    leadOff.stroke = Stroke::free;
    leadOff.distance = 200;
    leadOff.legType = LegType::leadOff;
    leadOff.meetEntryID = uuid(300);
    // Has an entry ID but no meet and no athlete, so only the entry key can be formed. The other
    // way round, the first swim has no entry ID and gives only a swim key.
    HRNSwimRecord byEntry;
    byEntry.meetEntryID = uuid(301);
    byEntry.round = Round::prelim;
    const HRNResultKeys keys = hrnResultIdentityKeys({swim, leadOff, byEntry});
    // IDs are written without braces, and the round ends the key. The swim sets no round and still
    // gets F, which is what the lookup with Round::final below matches.
    EXPECT_EQ(keys.swimKeys, (std::set<QString>{QStringLiteral("00000000-0000-0000-0000-000000000100|A|00000000-0000-0000-0000-000000000010|A|100|false|F")}));
    EXPECT_EQ(keys.entryKeys, (std::set<QString>{QStringLiteral("00000000-0000-0000-0000-000000000301|P")}));

    HRNEntry athleteEntry;
    athleteEntry.athleteID = uuid(10);
    // This entry is found by meet, athlete and event. The two checks after it change one thing
    // each, the round and the meet, and must fail; without a meet no such key can be built.
    EXPECT_TRUE(hrnEntryHasBackupResult(keys.entryKeys, keys.swimKeys, meet, athleteEntry, Stroke::free, 100, false, Round::final));
    EXPECT_FALSE(hrnEntryHasBackupResult(keys.entryKeys, keys.swimKeys, meet, athleteEntry, Stroke::free, 100, false, Round::prelim));
    EXPECT_FALSE(hrnEntryHasBackupResult(keys.entryKeys, keys.swimKeys, std::nullopt, athleteEntry, Stroke::free, 100, false, Round::final));
    HRNEntry relayEntry;
    relayEntry.id = uuid(300);
    relayEntry.teamID = uuid(1);
    relayEntry.relayDesignation = QStringLiteral("A");
    // The lead-off swim above carries this very entry ID, so this check fails if lead-off swims
    // ever get into the keys.
    EXPECT_FALSE(hrnEntryHasBackupResult(keys.entryKeys, keys.swimKeys, meet, relayEntry, Stroke::free, 200, true, Round::final));
    HRNEntry noAthlete;
    noAthlete.id = uuid(301);
    // Found by entry ID and round alone, although the entry has no athlete to build a swim key
    // from.
    EXPECT_TRUE(hrnEntryHasBackupResult(keys.entryKeys, keys.swimKeys, meet, noAthlete, Stroke::free, 50, false, Round::prelim));
    EXPECT_FALSE(hrnEntryHasBackupResult({}, {}, meet, noAthlete, Stroke::free, 50, false, Round::prelim));
}

TEST(HRNImportMeetSettings, OptionsFillOnlyWhatTheMeetLacks)
{
    TeamDatabase db;
    Facility dome;
    // Differs from the meet's location in case and surrounding spaces. The backup meet names no
    // facility, so the link has to come from the meet's own location text.
    dome.name = QStringLiteral("aquatic center");
    db.facilities = {dome};
    Meet meet;
    meet.location = QStringLiteral(" Aquatic Center ");
    // Already set, so it must stay 2 even though the backup's lane settings are taken.
    meet.evenOrOdd = 2;
    db.meets = {meet};
    HRNMeet backup;
    LaneConfig lanes;
    lanes.mode = LaneAssignmentMode::odds;
    backup.laneConfig = lanes;
    backup.scoringFormat = ScoringFormat::custom;
    backup.maxEventsPerAthlete = 8;
    // A limit of 0 is a value of its own and is taken over as such, not treated as missing.
    backup.maxIndividualPerAthlete = 0;
    backup.notes = QStringLiteral("Bring caps");
    backup.entryDeadline = QStringLiteral("2025-02-20");

    HRNImportContext context;
    applyHRNMeetSettings(backup, meet.id, db, context);
    const Meet& filled = db.meets.at(0);
    EXPECT_EQ(filled.laneConfig, lanes);
    EXPECT_EQ(filled.evenOrOdd, 2);
    ASSERT_TRUE(filled.scoring.has_value());
    EXPECT_EQ(filled.scoring->format, ScoringFormat::custom);
    // The backup gives only the scoring format. The points are not set anywhere in this test, so
    // they come along with the custom format.
    EXPECT_EQ(filled.scoring->customRelay.front(), 40);
    EXPECT_EQ(filled.eligibility.maxCombinedEntries, 8);
    EXPECT_EQ(filled.eligibility.maxIndividualEntries, 0);
    // The limits in the order in which they came: 8 for all events, 0 for individual ones, and 0
    // for the one the backup leaves unset.
    EXPECT_EQ(filled.importedEntryLimits, (std::vector<qint64>{8, 0, 0}));
    EXPECT_EQ(filled.remarks, QStringLiteral("Bring caps"));
    EXPECT_TRUE(filled.entryDeadline.has_value());
    EXPECT_EQ(filled.facilityID, dome.id);
    EXPECT_EQ(context.meetSettingsApplied, 1);

    // Everything set: unchanged and not counted, however the backup differs.
    const Meet before = filled;
    backup.laneConfig->mode = LaneAssignmentMode::evens;
    backup.scoringFormat = ScoringFormat::nfhsDual;
    backup.maxEventsPerAthlete = 3;
    applyHRNMeetSettings(backup, meet.id, db, context);
    EXPECT_EQ(db.meets.at(0), before);
    EXPECT_EQ(context.meetSettingsApplied, 1);

    // Remarks, deadline and facility alone fill but do not count.
    TeamDatabase quiet;
    quiet.facilities = {dome};
    Meet bare;
    quiet.meets = {bare};
    HRNMeet news;
    news.notes = QStringLiteral("Note");
    // This meet has no location, so here the facility is found by the name in the backup.
    news.facility = QStringLiteral("Aquatic Center");
    HRNImportContext counted;
    applyHRNMeetSettings(news, bare.id, quiet, counted);
    EXPECT_EQ(quiet.meets.at(0).remarks, QStringLiteral("Note"));
    EXPECT_EQ(quiet.meets.at(0).facilityID, dome.id);
    EXPECT_EQ(counted.meetSettingsApplied, 0);

    // A bonus rule alone is taken, through the standard-set reference, and
    // counts.
    BonusEntryRule rule;
    rule.isOn = true;
    HRNMeet bonus;
    bonus.bonusRule = rule;
    // Uses the same meet and the same context as the call before. The count stood at 0 after the
    // remarks and the facility, so the step to 1 comes from the bonus rule alone.
    applyHRNMeetSettings(bonus, bare.id, quiet, counted);
    ASSERT_TRUE(quiet.meets.at(0).bonusRule.has_value());
    EXPECT_TRUE(quiet.meets.at(0).bonusRule->isOn);
    EXPECT_EQ(counted.meetSettingsApplied, 1);
}

} // namespace hrn_import_test
} // namespace qvl
