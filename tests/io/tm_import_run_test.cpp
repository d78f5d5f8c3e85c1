/*
 * Feeds small hand-written TEAM MANAGER tables to TMImport and checks the database it fills
 * together with the counts and notes in its Summary. A test adds string rows to a TmTables, may
 * seed its db beforehand, calls import and then reads db back. Tables and db both outlive the
 * call, so several tests import twice to pin down how rows are matched to what is already stored.
 * Numbers in the rows link tables to each other, while database records refer to one another by
 * ids of their own, so expectations find records by their position in row order.
 */
#include "io/tm_import_support.h"

#include "model/dates.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace {

using test::TmTables;
using Options = TMImport::Options;

// Column order for the RESULT rows in this file; a row literal must give its 14 values in exactly
// this order. SCORE is in hundredths ("6532" is 65.32 seconds) and POINTS in tenths ("95" is 9.5).
// When I_R is "R", ATHLETE holds a RELAY number instead of an athlete number.
const QStringList resultColumns{"RESULT", "MEET",  "ATHLETE", "MTEVENT", "DISTANCE", "STROKE", "SCORE", "NT",
                                "F_P",    "TEAM",  "I_R",     "POINTS",  "COURSE",   "PLACE"};

// Two teams, three athletes, one meet on 3/9/2024 with a few events.
TmTables smallClub()
{
    // Tests depend on the order here: TEAM must be added first and ATHLETE second, and
    // athletes[0], [1] and [2] are read as Lia, Tom and Noor. Noor is the one Shark, and Tom the
    // one male, which lets tests tell where a team or gender came from.
    TmTables t;
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOLP", "Dolphins Swim Club"}, {"2", "SHRK", "Sharks"}});
    t.add("ATHLETE", {"Athlete", "Team1", "Last", "First", "Sex", "Birth", "ID_NO"},
          {{"1", "1", "Ander", "Lia", "F", "3/10/2010", "031010LIA*ANDE"},
           {"2", "1", "Brook", "Tom", "M", "4/11/2011", "041111TOM*BROO"},
           {"3", "2", "Casey", "Noor", "F", "5/12/2012", ""}});
    t.add("MEET", {"Meet", "MName", "Start", "End", "Course"}, {{"1", "Spring Open", "3/9/2024", "3/10/2024", "Y"}});
    // Lo_Hi packs two ages into four digits: "1012" is 10 to 12, and "1399" is 13 with an open
    // top. Event 1 is an individual race, event 2 a relay, and event 3 diving, where distance 9991
    // with stroke 6 means the 1 m board.
    t.add("MTEVENT", {"MtEvent", "Meet", "MtEv", "Distance", "Stroke", "Sex", "Lo_Hi", "I_R"},
          {{"1", "1", "1", "100", "1", "F", "1012", "I"},
           {"2", "1", "2", "200", "1", "F", "1012", "R"},
           {"3", "1", "3", "9991", "6", "F", "1399", "I"}});
    return t;
}

// Returns the first match in stored order, or nullptr when nothing matches, so callers assert on
// it before use. The pointer leads into db.results and must not be used after another import,
// which may grow that list and move its elements.
const SwimResult* findSwim(const TeamDatabase& db, const std::function<bool(const SwimResult&)>& test)
{
    // The const iterators matter with Qt containers: a non-const begin on a shared list would
    // detach it and copy the data.
    const auto it = std::find_if(db.results.cbegin(), db.results.cend(), test);
    return it == db.results.cend() ? nullptr : &*it;
}

// --- Driver ------------------------------------------------------------------

TEST(TmImportDriver, DateRangeSelectsMeetsAndAthletesInRange)
{
    TmTables t;
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOLP", "Dolphins"}});
    t.add("ATHLETE", {"Athlete", "Team1", "Last", "First", "Sex"},
          {{"1", "1", "Swum", "A", "F"}, {"2", "1", "Legeight", "B", "F"}, {"3", "1", "Relayonly", "C", "F"},
           {"4", "1", "Outside", "D", "F"}});
    // One meet falls in March and one in June, so a March range splits them. Neither lies near a
    // bound, so the test does not depend on how the edges are treated.
    t.add("MEET", {"Meet", "MName", "Start"}, {{"1", "Inside", "3/9/2024"}, {"2", "Outside", "6/1/2024"}});
    // Athlete 3 appears only as the ATHLETE text of a relay's own result row,
    // which names the relay, not a swimmer.
    t.add("RESULT", {"RESULT", "MEET", "ATHLETE", "I_R"},
          {{"1", "1", "1", "I"}, {"2", "1", "3", "R"}, {"3", "2", "4", "I"}});
    // The relay columns are built in a loop because ATH(1) to ATH(8) must all exist.
    QStringList relayColumns{"RELAY", "MEET"};
    QStringList relayRow{"7", "1"};
    for (int leg = 1; leg <= 8; ++leg) {
        relayColumns.append(QStringLiteral("ATH(%1)").arg(leg));
        // Athlete 2 stands in the eighth leg alone, with "0" for an empty leg elsewhere. The
        // athlete is kept only if the scan for swimmers in range reads all eight legs, not just
        // the first four.
        relayRow.append(leg == 8 ? QStringLiteral("2") : QStringLiteral("0"));
    }
    t.add("RELAY", relayColumns, {relayRow});

    Options options;
    options.meetsFrom = QDateTime(QDate(2024, 3, 1), QTime(12, 0));
    options.meetsTo = QDateTime(QDate(2024, 3, 31), QTime(12, 0));
    // Without this switch the range would limit the meets but not the athletes, and the name check
    // below would have nothing to prove.
    options.onlyAthletesInRange = true;
    const TMImport::Summary summary = t.import(options);
    ASSERT_FALSE(summary.notes.isEmpty());
    // The range note is expected first, ahead of notes from later steps. The assertion above
    // guards front(), which must not be called on an empty list.
    EXPECT_EQ(summary.notes.front(), QStringLiteral("Date range: 1 of 2 meets are inside it."));
    QStringList names;
    for (const Athlete& a : t.db.athletes)
        names.append(a.lastName);
    // Swum is kept through an individual result and Legeight through a relay leg. Relayonly goes
    // because the "3" in the relay row is a relay number, and Outside because that swim belongs to
    // the June meet.
    EXPECT_EQ(names, (QStringList{"Swum", "Legeight"}));
    ASSERT_EQ(t.db.meets.size(), 1);
    EXPECT_EQ(t.db.meets.front().name, QStringLiteral("Inside"));
}

TEST(TmImportDriver, EachSwitchOffSkipsItsSteps)
{
    // The four flags after the field say whether that part of the database should hold anything
    // once the named switch is off.
    struct Case {
        const char* name;
        // A pointer to member lets one loop clear a different option in each pass.
        bool Options::*field;
        bool athletes, meets, results, codes;
    };
    // Results depend on two other steps. With athletes off, the one result has no swimmer to
    // belong to, and with meets off it has no meet, so both cases expect no results although
    // importResults is still on.
    const Case cases[] = {
        {"athletes", &Options::importAthletes, false, true, false, true},
        {"meets", &Options::importMeets, true, false, false, true},
        {"results", &Options::importResults, true, true, false, true},
        {"codes", &Options::importCodes, true, true, true, false},
    };
    for (const Case& c : cases) {
        // Fixture and options are rebuilt for each case, so records from one pass cannot satisfy
        // the checks of the next.
        TmTables t = smallClub();
        t.add("RESULT", resultColumns, {{"1", "1", "1", "1", "100", "1", "6532", "", "F", "1", "I", "", "", "1"}});
        t.add("CODE", {"TYPE", "ABBR", "DESC"}, {{"0", "A", "Group A"}});
        t.add("FAVORITES", {"FavName"}, {{"Seniors"}});
        Options options;
        options.*c.field = false;
        const TMImport::Summary summary = t.import(options);
        // Teams have no switch among these cases: both arrive whichever of the four is off.
        EXPECT_EQ(summary.teams, 2) << c.name;
        EXPECT_EQ(!t.db.athletes.isEmpty(), c.athletes) << c.name;
        EXPECT_EQ(!t.db.meets.isEmpty(), c.meets) << c.name;
        EXPECT_EQ(!t.db.results.isEmpty(), c.results) << c.name;
        EXPECT_EQ(!t.db.codes.isEmpty(), c.codes) << c.name;
        // Favorite filters follow the codes switch, hence the shared expectation.
        EXPECT_EQ(!t.db.favoriteFilters.isEmpty(), c.codes) << c.name;
    }
}

// --- Codes, teams and coaches --------------------------------------------------

TEST(TmImportTeams, CodesTeamsAndCoaches)
{
    TmTables t;
    // TYPE "4" fills two lists, team and meet divisions, so "N" counts twice. "2.9" is cut to 2
    // and read as a school year. A blank TYPE is still accepted, while type 7 and the row with no
    // abbreviation add nothing. That gives 2 + 1 + 1 + 1 = 5.
    t.add("CODE", {"TYPE", "ABBR", "DESC"},
          {{"4", "N", "North"}, {"", "A", "Group A"}, {"7", "X", "skipped"}, {"2.9", "FR", "Freshman"},
           {"0", "a", "group a"}, {"1", "", "no abbreviation"}});
    // Row 1 lacks a code, so one is made from the first five letters of the name: "Seahawks" gives
    // "SEAHA". Row 2 lacks a name and takes its code as the name. Registration "uss" is recognised
    // in lower case, while "USA" becomes other.
    t.add("TEAM", {"Team", "TCode", "TName", "TType", "Reg", "TCity"},
          {{"1", "", "Seahawks Aquatic Club", "HIGH SCHOOL", "uss", "Salem"},
           {"2", "SEA", "", "SUMMER", "USA", ""},
           {"3", "AGE", "Age Groupers", "AGE GROUP", "", ""}});
    // Just one coach comes out of four rows: the second repeats the first, the third has no name
    // at all, and the fourth belongs to team 9, which TEAM does not list.
    t.add("COACHES", {"Team", "cLastName", "cFirstName", "CName", "CTitle", "Head", "Cert1", "Cert2", "Cert2Expire"},
          {{"1", "", "", "Mary Ann Smith", "Assistant HEAD Coach", "0", "", "CPR", "6/30/2025"},
           {"1", "", "", "Mary Ann Smith", "", "", "", "", ""},
           {"2", "", "", "", "", "", "", "", ""},
           {"9", "Nobody", "", "", "", "", "", "", ""}});
    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.codes, 5); // N twice, A, FR, a
    const auto hasCode = [&](CodeType type, const char* code) {
        // The code is compared with case, so finding "a" shows that it was stored as written and
        // not folded into "A".
        return std::any_of(t.db.codes.cbegin(), t.db.codes.cend(),
                           [&](const Code& c) { return c.type == type && c.code == QLatin1String(code); });
    };
    EXPECT_TRUE(hasCode(CodeType::teamDivision, "N"));
    EXPECT_TRUE(hasCode(CodeType::meetDivision, "N"));
    EXPECT_TRUE(hasCode(CodeType::schoolYear, "FR"));
    EXPECT_TRUE(hasCode(CodeType::group, "a"));

    ASSERT_EQ(t.db.teams.size(), 3);
    EXPECT_EQ(t.db.teams[0].code, QStringLiteral("SEAHA"));
    EXPECT_EQ(t.db.teams[0].name, QStringLiteral("Seahawks Aquatic Club"));
    EXPECT_EQ(t.db.teams[0].teamType, TeamType::highSchool);
    EXPECT_EQ(t.db.teams[0].registration, RegistrationType::uss);
    EXPECT_EQ(t.db.teams[1].code, QStringLiteral("SEA"));
    EXPECT_EQ(t.db.teams[1].name, QStringLiteral("SEA"));
    EXPECT_EQ(t.db.teams[1].teamType, TeamType::recreation);
    EXPECT_EQ(t.db.teams[1].registration, RegistrationType::other);
    EXPECT_EQ(t.db.teams[2].teamType, TeamType::highSchool); // "AGE GROUP" is not recognised

    ASSERT_EQ(t.db.coaches.size(), 1);
    const Coach& coach = t.db.coaches.front();
    // CName is split at its last space, so the middle name stays with the first name.
    EXPECT_EQ(coach.firstName, QStringLiteral("Mary Ann"));
    EXPECT_EQ(coach.lastName, QStringLiteral("Smith"));
    // Head is "0" in the row, so the flag comes from the word HEAD inside the title.
    EXPECT_TRUE(coach.isHead);
    // The blank Cert1 leaves no empty entry behind, which is why the second certification is at
    // index 0.
    ASSERT_EQ(coach.certifications.size(), 1u);
    EXPECT_EQ(coach.certifications[0].name, QStringLiteral("CPR"));
    EXPECT_TRUE(coach.certifications[0].expires.has_value());

    // Importing again adds no code, team or coach.
    const TMImport::Summary again = t.import();
    EXPECT_EQ(again.codes, 0);
    EXPECT_EQ(again.teams, 0);
    EXPECT_EQ(t.db.teams.size(), 3);
    EXPECT_EQ(t.db.coaches.size(), 1);
}

TEST(TmImportTeams, CodelessRowNeverMatchesAnExistingCodelessTeam)
{
    TmTables t;
    // This team and the row below both have an empty code. If blank codes were compared as equal,
    // the import would overwrite a team that somebody entered by hand.
    Team codeless;
    codeless.name = QStringLiteral("Hand-made team");
    t.db.teams.append(codeless);
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "", "Seahawks Aquatic Club"}});
    // The first call adds a team under the derived code SEAHA. The second must find that team by
    // deriving the same code again, so the total stays at two.
    t.import();
    t.import();
    ASSERT_EQ(t.db.teams.size(), 2);
    EXPECT_EQ(t.db.teams[0], codeless);
    EXPECT_EQ(t.db.teams[1].code, QStringLiteral("SEAHA"));
}

TEST(TmImportTeams, OnlyTeamCodeNarrowsTeamsAthletesAndCoaches)
{
    TmTables t;
    // The filter is "sea" in lower case and the code is upper case, so matching ignores case. Row
    // 3 has no code, but its name would yield SEA; the count of 1 shows that it adds no team.
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "SEA", "Seals"}, {"2", "DOL", "Dolphins"}, {"3", "", "Sea"}});
    t.add("COACHES", {"Team", "cLastName"}, {{"1", "Kept"}, {"2", "Left"}});
    // Team1 decides. The second athlete has the wanted team as Team2 and is still left out.
    t.add("ATHLETE", {"Athlete", "Team1", "Team2", "Last"}, {{"1", "1", "", "Kept"}, {"2", "2", "1", "Left"}});
    Options options;
    options.onlyTeamCode = QStringLiteral("sea");
    const TMImport::Summary summary = t.import(options);
    EXPECT_EQ(summary.teams, 1);
    ASSERT_EQ(t.db.teams.size(), 1);
    EXPECT_EQ(t.db.teams[0].code, QStringLiteral("SEA"));
    ASSERT_EQ(t.db.coaches.size(), 1);
    EXPECT_EQ(t.db.coaches[0].lastName, QStringLiteral("Kept"));
    ASSERT_EQ(t.db.athletes.size(), 1);
    EXPECT_EQ(t.db.athletes[0].lastName, QStringLiteral("Kept"));
}

// --- Athletes ------------------------------------------------------------------

TEST(TmImportAthletes, MergesByRegistrationAndFillsDetails)
{
    TmTables t;
    // Doe is stored in advance with the registration ID that the first row carries. The first
    // names differ, Jane against Janie, so the ID makes the match.
    Athlete jane;
    jane.lastName = QStringLiteral("Doe");
    jane.firstName = QStringLiteral("Jane");
    jane.gender = Gender::female;
    jane.registrationID = QStringLiteral("REG1");
    // The row's Birth is blank, and the merged athlete ends up without a birth date: the file's
    // value replaces the stored one even when it is empty.
    jane.birthDate = QDateTime(QDate(2009, 1, 1), QTime(12, 0));
    t.db.athletes.append(jane);
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOL", "Dolphins"}});
    // Team2 is "99", which no TEAM row has, so the link stays unset instead of pointing at
    // nothing. The third row has no last name and is dropped, which keeps the total at two
    // athletes.
    t.add("ATHLETE", {"Athlete", "Team1", "Team2", "Last", "First", "Sex", "ID_NO", "Birth", "Citizen", "ForeignCitizenOf"},
          {{"1", "1", "99", "Doe", "Janie", "F", "REG1", "", "", "CAN"},
           {"2", "1", "", "Smith", "Ann", "F", "", "5/5/2012", "", ""},
           {"3", "1", "", "", "NoLast", "F", "", "", "", ""}});
    // With MailTo blank, the mailing name is put together from the parents' names: two first names
    // are joined by "&", one stands alone. With Dis blank, the disability code is built from the
    // flags; "1" and "yes" both count as set, and "0" does not.
    t.add("ATHINFO", {"Athlete", "MailTo", "PrimaryFirst1", "PrimaryFirst2", "PrimaryLast", "BLIND", "DEAF", "Dis",
                      "CusPrompt1", "CusValue1", "MedCondition"},
          {{"1", "", "John", "Mary", "Smith", "1", "yes", "", "Swim Club", "Yes", "asthma"},
           {"2", "", "John", "", "Smith", "0", "0", "0", "Club Swim", "", ""}});
    // Rank and class size combine to "12 of 250", but a size of 0 leaves just "12". A test named
    // ACT goes to act, while an unnamed score of 1200 goes to sat. Scores and heights of "0" mean
    // nothing was entered.
    t.add("ATHRECR", {"Athlete", "HS_Rank", "HS_Num", "T1Name", "T1Score", "T2Name", "T2Score", "Height"},
          {{"1", "12", "250", "ACT Composite", "30", "", "", "0"}, {"2", "12", "0", "", "1200", "", "0", "5'4"}});

    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.athletes, 1); // only Smith is new
    ASSERT_EQ(t.db.athletes.size(), 2);
    const Athlete& doe = t.db.athletes[0];
    // The merge must keep the id, because other records refer to the athlete by it.
    EXPECT_EQ(doe.id, jane.id);
    EXPECT_EQ(doe.firstName, QStringLiteral("Janie"));
    EXPECT_FALSE(doe.birthDate.has_value());
    EXPECT_FALSE(doe.team2ID.has_value());
    EXPECT_EQ(doe.registration.citizenship, QStringLiteral("CAN"));
    EXPECT_EQ(doe.primary.mailTo, QStringLiteral("John & Mary Smith"));
    EXPECT_EQ(doe.disabilityCode, QStringLiteral("BLIND/DEAF"));
    EXPECT_EQ(doe.medical.condition, QStringLiteral("asthma"));
    EXPECT_EQ(doe.recruiting->classRank, QStringLiteral("12 of 250"));
    EXPECT_EQ(doe.recruiting->act, QStringLiteral("30"));
    // QString treats null and empty strings as equal, so this holds whether the field was never
    // set or was set to nothing.
    EXPECT_EQ(doe.recruiting->sat, QString());
    EXPECT_EQ(doe.recruiting->height, QString());
    EXPECT_EQ(doe.customValues.front(), QStringLiteral("Yes"));

    const Athlete& smith = t.db.athletes[1];
    EXPECT_EQ(smith.primary.mailTo, QStringLiteral("John Smith"));
    EXPECT_EQ(smith.disabilityCode, QString());
    EXPECT_EQ(smith.recruiting->classRank, QStringLiteral("12"));
    EXPECT_EQ(smith.recruiting->sat, QStringLiteral("1200"));
    EXPECT_EQ(smith.recruiting->act, QString());
    // Age depends on the day the test runs, so it is compared with a fresh calculation and not
    // with a fixed number.
    EXPECT_EQ(smith.age, wholeYears(*smith.birthDate, QDateTime::currentDateTime()));
    // The prompts are one set of names for the whole database, although each ATHINFO row brings
    // its own. The first prompt seen, "Swim Club", stays when the next row says "Club Swim".
    EXPECT_EQ(t.db.preferences.customFieldNames.front(), QStringLiteral("Swim Club"));

    // A second import matches both and adds nobody.
    EXPECT_EQ(t.import().athletes, 0);
    EXPECT_EQ(t.db.athletes.size(), 2);
}

TEST(TmImportAthletes, MergeOffAddsEveryRow)
{
    TmTables t;
    // The two rows agree in name and sex, so with merging on they would be candidates for a match.
    // With it off, they are not matched to each other or to stored athletes, and each import adds
    // two: 2 + 2 = 4.
    t.add("ATHLETE", {"Athlete", "Last", "First", "Sex"}, {{"1", "Doe", "Jane", "F"}, {"2", "Doe", "Jane", "F"}});
    Options options;
    options.mergeExisting = false;
    EXPECT_EQ(t.import(options).athletes, 2);
    EXPECT_EQ(t.import(options).athletes, 2);
    EXPECT_EQ(t.db.athletes.size(), 4);
}

TEST(TmImportAthletes, NamesakesAndInitialsWithTheirOwnIDsStayApart)
{
    // No birth dates. Sam and Sara Lee, and two Ann Coles, each with an ID of
    // their own; Bo Park once with and once without an ID.
    TmTables t;
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOL", "Dolphins"}});
    // Two different IDs outweigh an equal name or initial, so the Lees and the Coles stay four
    // people. Bo Park's second row has no ID to contradict the first and merges by name, giving
    // five athletes from six rows.
    t.add("ATHLETE", {"Athlete", "Team1", "Last", "First", "Sex", "ID_NO"},
          {{"1", "1", "Lee", "Sam", "F", "LEE001"},
           {"2", "1", "Lee", "Sara", "F", "LEE002"},
           {"3", "1", "Cole", "Ann", "F", "COLE01"},
           {"4", "1", "Cole", "Ann", "F", "COLE02"},
           {"5", "1", "Park", "Bo", "M", "PARK01"},
           {"6", "1", "Park", "Bo", "M", ""}});
    EXPECT_EQ(t.import().athletes, 5);
    QStringList names;
    for (const Athlete& a : t.db.athletes)
        names.append(a.firstName + QLatin1Char(' ') + a.lastName);
    EXPECT_EQ(names, (QStringList{"Sam Lee", "Sara Lee", "Ann Cole", "Ann Cole", "Bo Park"}));
}

TEST(TmImportAthletes, FiveThousandAthletesWithSharedNamesAreFiveThousand)
{
    // 30 last names and 30 first names, many sharing an initial (Sam, Sara,
    // Samuel, Sage, ...), every athlete with an ID of its own and no birth
    // date: 900 names for 5,000 people.
    const QStringList lasts{"Lee",  "Cole", "Park", "Diaz", "Moss", "Hill", "Nash", "Reid", "Shaw", "Ford",
                            "Gray", "Hart", "King", "Lane", "Mack", "Neal", "Owen", "Page", "Ross", "Sims",
                            "Tate", "Vaughn", "Wade", "York", "Bell", "Cruz", "Dunn", "Eads", "Fox", "Gill"};
    const QStringList firsts{"Sam",  "Sara",  "Samuel", "Sage",  "Ann",   "Anna",  "Ansley", "Ashleigh", "Bo",   "Ben",
                             "Beth", "Cara",  "Cat",    "Dee",   "Dina",  "Eva",   "Emma",   "Finn",     "Gia",  "Hal",
                             "Ivy",  "Jo",    "Jon",    "Kate",  "Katherine", "Lia", "Max",  "Nia",      "Owen", "Pia"};
    QList<QStringList> rows;
    for (int i = 0; i < 5000; ++i) {
        const QString first = firsts.at(i % firsts.size());
        // The last name moves on after each run of 30 first names, so a full name comes back every
        // 900 rows. Row 900 is Sam Lee again, and since 900 is even the sex repeats too. The ID
        // alone tells those rows apart.
        const QString last = lasts.at((i / firsts.size()) % lasts.size());
        // The ID number is padded to six digits with zeros, so i = 0 gives "ID000001" and i = 4999
        // gives "ID005000".
        rows.append({QString::number(i + 1), "1", last, first, i % 2 ? "M" : "F",
                     QStringLiteral("ID%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
    }
    TmTables t;
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOL", "Dolphins"}});
    t.add("ATHLETE", {"Athlete", "Team1", "Last", "First", "Sex", "ID_NO"}, rows);
    EXPECT_EQ(t.import().athletes, 5000);
    EXPECT_EQ(t.db.athletes.size(), 5000);
    // Again: every one of them is found by its ID, nobody is added.
    EXPECT_EQ(t.import().athletes, 0);
    EXPECT_EQ(t.db.athletes.size(), 5000);
}

// --- Meets, sessions and events ------------------------------------------------------

TEST(TmImportMeets, MeetsSessionsAndEvents)
{
    TmTables t;
    // Row 1 exercises the fallbacks: a blank End becomes the start date, and 0 lanes become 6. The
    // course is stored as upper-case text, "scm" as "S" and "lo" as "LO". Row 3 has no name and
    // row 4 no readable start, so neither becomes a meet.
    t.add("MEET", {"Meet", "MName", "Start", "End", "Course", "Lanes", "BanNoTimes"},
          {{"1", "Short", "3/10/2024", "", "scm", "0", "1"},
           {"2", "Long", "4/10/2024", "4/11/2024", "lo", "8", ""},
           {"3", "", "4/10/2024", "", "Y", "", ""},
           {"4", "No start", "<null>", "", "Y", "", ""}});
    // DAY counts from 1 at the meet's start, so day 3 of a meet starting 3/10 is 3/12, and day 0
    // is raised to 1. AMPM "-1" means PM and blank means AM. The repeated session 3 and the
    // session numbered 0 are dropped.
    t.add("SESSIONS", {"MEETID", "SESSION", "DAY", "STARTTIME", "AMPM"},
          {{"1", "3", "3", "9:00", "-1"}, {"1", "1", "0", "8:00", ""}, {"1", "3", "1", "", ""}, {"1", "0", "1", "", ""}});
    // Rows 1 and 3 are the blank "Event 0" placeholders. Row 2 is 3 m diving: marked "R", it still
    // must not become a relay, and GenderMix overrides its Sex. In row 4 "9-10" is not in the
    // packed form, so the ages fall back to 0 to 109.
    t.add("MTEVENT", {"MtEvent", "Meet", "MtEv", "Distance", "Stroke", "Sex", "GenderMix", "Lo_Hi", "I_R"},
          {{"1", "1", "0", "0", "0", "", "", "", ""},
           {"2", "1", "1", "9993", "6", "F", "1", "1399", "R"},
           {"3", "2", "0", "0", "0", "", "", "", ""},
           {"4", "2", "1", "200", "5", "X", "", "9-10", "I"}});
    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.meets, 2);
    ASSERT_EQ(t.db.meets.size(), 2);
    const Meet& shortMeet = t.db.meets[0];
    EXPECT_EQ(shortMeet.courseMode.raw, QStringLiteral("S"));
    EXPECT_EQ(shortMeet.endDate, shortMeet.startDate);
    EXPECT_EQ(shortMeet.lanes, 6);
    EXPECT_FALSE(shortMeet.eligibility.allowNoTimes);
    EXPECT_EQ(t.db.meets[1].courseMode.raw, QStringLiteral("LO"));
    EXPECT_EQ(t.db.meets[1].lanes, 8);
    EXPECT_TRUE(t.db.meets[1].eligibility.allowNoTimes);

    ASSERT_EQ(shortMeet.sessions.size(), 2u);
    // Sessions keep the order of the file, not of their numbers, so session 3 comes before session
    // 1.
    EXPECT_EQ(shortMeet.sessions[0].name, QStringLiteral("Session 3"));
    EXPECT_EQ(sharedGregorianCalendar().day(*shortMeet.sessions[0].date), QDate(2024, 3, 12));
    EXPECT_EQ(shortMeet.sessions[0].startTime, QStringLiteral("9:00 PM"));
    EXPECT_EQ(shortMeet.sessions[1].day, 1);
    EXPECT_EQ(shortMeet.sessions[1].startTime, QStringLiteral("8:00 AM"));

    ASSERT_EQ(shortMeet.events.size(), 1u);
    const MeetEvent& dive = shortMeet.events[0];
    EXPECT_EQ(dive.stroke, Stroke::diving);
    EXPECT_EQ(dive.diveBoard, 3);
    EXPECT_EQ(dive.numDives, 6);
    // The 9993 in the file names the board, not a length, so it moves to diveBoard and distance is
    // cleared.
    EXPECT_EQ(dive.distance, 0);
    EXPECT_FALSE(dive.isRelay);
    EXPECT_EQ(dive.gender, Gender::mixed);
    // The "99" in "1399" stands for an open upper age, stored as 109.
    EXPECT_EQ(dive.highAge, 109);
    const MeetEvent& im = t.db.meets[1].events.at(0);
    EXPECT_EQ(im.gender, Gender::mixed);
    EXPECT_EQ(im.lowAge, 0);
    EXPECT_EQ(im.highAge, 109);
    // The diving event is counted here as well as in divingEvents. The two placeholders are in
    // neither.
    EXPECT_EQ(summary.events, 2);
    EXPECT_EQ(summary.divingEvents, 1);
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "2 blank \"Event 0\" placeholders (TEAM MANAGER keeps one per meet; nothing is entered in them) left out.")));

    // Again: matched meets and events, nothing counted; sessions not doubled.
    const TMImport::Summary again = t.import();
    EXPECT_EQ(again.meets, 0);
    EXPECT_EQ(again.events, 0);
    EXPECT_EQ(t.db.meets.size(), 2);
    EXPECT_EQ(t.db.meets[0].sessions.size(), 2u);
    EXPECT_EQ(t.db.meets[0].events.size(), 1u);
}

TEST(TmImportMeets, OnePlaceholderAndDivingEventConvertedOnSecondPass)
{
    TmTables t;
    Meet meet;
    // The stored name differs in case and the start is at 8:00, yet the meet is matched, so the
    // name is compared without case and the date does not need the same clock time.
    meet.name = QStringLiteral("spring open");
    meet.startDate = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    // Stands for an event stored with the raw diving distance, before being recognised as diving.
    // The import should turn it into a diving event in place and not add a second event 5.
    MeetEvent old;
    old.kind = EventKind::result;
    old.number = 5;
    old.distance = 9991;
    old.gender = Gender::female;
    meet.events.push_back(old);
    t.db.meets.append(meet);
    t.add("MEET", {"Meet", "MName", "Start"}, {{"1", "Spring Open", "3/5/2024"}});
    // The board may also be written as a plain "1" with stroke 6, which has the same meaning as
    // 9991. The stored event has the one form and the row the other, and they still match.
    t.add("MTEVENT", {"MtEvent", "Meet", "MtEv", "Distance", "Stroke", "Sex", "I_R"},
          {{"1", "1", "0", "0", "0", "", ""}, {"2", "1", "5", "1", "6", "F", "I"}});
    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.meets, 0);
    EXPECT_EQ(summary.events, 0);
    // Counts the conversion of a stored event, even though no event was added.
    EXPECT_EQ(summary.divingEvents, 1);
    ASSERT_EQ(t.db.meets.size(), 1);
    ASSERT_EQ(t.db.meets[0].events.size(), 1u);
    // Keeping the id preserves whatever already refers to this event.
    EXPECT_EQ(t.db.meets[0].events[0].id, old.id);
    EXPECT_EQ(t.db.meets[0].events[0].stroke, Stroke::diving);
    EXPECT_EQ(t.db.meets[0].events[0].distance, 0);
    EXPECT_EQ(t.db.meets[0].events[0].diveBoard, 1);
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "1 blank \"Event 0\" placeholder (TEAM MANAGER keeps one per meet; nothing is entered in them) left out.")));
}

// --- Results ---------------------------------------------------------------------

TEST(TmImportResults, TimesStatusesPointsAndDiving)
{
    // SCORE and NT go in as the file's text; time is the expected value in seconds.
    struct Case {
        const char* score;
        const char* nt;
        double time;
        ResultStatus status;
    };
    // A code in NT overrides the score: the time becomes 0 and the status follows the code, with 1
    // and 4 both meaning scratch. With NT blank, a score that gives no usable time is a no-show.
    // "nan", "inf" and "1e300" all parse as floating-point numbers, so a successful parse is not
    // enough to accept a time.
    const Case cases[] = {
        {"6532", "", 65.32, ResultStatus::ok},   {"0", "", 0, ResultStatus::ns},
        {"6532", "5", 0, ResultStatus::dq},      {"6532", "1", 0, ResultStatus::scratch},
        {"6532", "4", 0, ResultStatus::scratch}, {"6532", "2", 0, ResultStatus::ns},
        {"6532", "3", 0, ResultStatus::dnf},     {"nan", "", 0, ResultStatus::ns},
        {"inf", "", 0, ResultStatus::ns},        {"1e300", "", 0, ResultStatus::ns},
    };
    for (const Case& c : cases) {
        TmTables t = smallClub();
        t.add("RESULT", resultColumns,
              {{"1", "1", "1", "1", "100", "1", c.score, c.nt, "F", "1", "I", "95", "", "1"}});
        const TMImport::Summary summary = t.import();
        ASSERT_EQ(t.db.results.size(), 1) << c.score << " " << c.nt;
        const SwimResult& swim = t.db.results.front();
        EXPECT_DOUBLE_EQ(swim.time, c.time) << c.score << " " << c.nt;
        EXPECT_EQ(swim.status, c.status) << c.score << " " << c.nt;
        EXPECT_DOUBLE_EQ(swim.points, 9.5);
        EXPECT_EQ(summary.results, 1);
    }

    TmTables t = smallClub();
    // Diving scores are points in hundredths and both signs are read, so "-24550" and "24550" each
    // give 245.5. Row 2 has no TEAM, and row 3 names event 99, which does not exist, so its
    // missing details must come from the row itself and from the athlete.
    t.add("RESULT", resultColumns,
          {{"1", "1", "1", "3", "9991", "6", "-24550", "", "F", "1", "I", "", "", "1"},
           // The row's own event is not diving, but the event it names is.
           {"2", "1", "3", "3", "100", "1", "24550", "", "F", "", "I", "", "", "2"},
           {"3", "1", "2", "99", "50", "2", "3000", "", "P", "1", "I", "", "S", "3"}});
    const TMImport::Summary summary = t.import();
    ASSERT_EQ(t.db.results.size(), 3);
    const SwimResult& first = t.db.results[0];
    EXPECT_EQ(first.stroke, Stroke::diving);
    EXPECT_DOUBLE_EQ(first.divePointsTotal, 245.5);
    EXPECT_EQ(first.diveBoard, 1);
    EXPECT_EQ(first.distance, 0);
    const SwimResult& second = t.db.results[1];
    EXPECT_DOUBLE_EQ(second.divePointsTotal, 245.5);
    // A diving score must not also appear as a swimming time.
    EXPECT_DOUBLE_EQ(second.time, 0);
    EXPECT_EQ(second.diveBoard, 1);
    EXPECT_EQ(second.teamID, t.db.teams[1].id); // from the athlete
    const SwimResult& third = t.db.results[2];
    EXPECT_EQ(third.round, Round::prelim);
    EXPECT_EQ(third.course, Course::scm);
    EXPECT_EQ(third.highAge, 109); // no event: ages 0-0 open at the top
    EXPECT_FALSE(third.eventID.has_value());
    // RESULT has no sex column, and this row has no event to supply one, so the gender is Tom's.
    EXPECT_EQ(third.gender, Gender::male);
    EXPECT_EQ(summary.diving, 2);
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "2 diving results (1 m / 3 m boards; scores read as points, Hy-Tek stores them as negative hundredths)"
        " \u00B7 1 diving events")));

    // Importing the file again adds nothing.
    const TMImport::Summary again = t.import();
    EXPECT_EQ(again.results, 0);
    EXPECT_EQ(t.db.results.size(), 3);
    // This note is expected last, after the notes of the individual steps.
    EXPECT_EQ(again.notes.last(), QStringLiteral("Everything in this file already existed in the database (matched "
                                                 "by registration ID / name and meet name + date)."));
}

TEST(TmImportResults, RelayRowsAndMissingRelays)
{
    TmTables t = smallClub();
    // In relay 5, the "0" and the unknown athlete 77 leave empty legs, but the others keep their
    // positions: athlete 3 stays fourth. The letter " b " is trimmed and put in upper case, and a
    // blank letter becomes "A". The unreadable reaction time "x" becomes 0.
    t.add("RELAY", {"RELAY", "MEET", "TEAM", "LETTER", "SEX", "DISTANCE", "STROKE", "LO_HI", "ATH(1)", "ATH(2)",
                    "ATH(3)", "ATH(4)", "REACTION1", "REACTION2"},
          {{"5", "1", "1", " b ", "F", "200", "1", "1012", "1", "0", "77", "3", "0.65", "x"},
           {"6", "1", "1", "", "F", "200", "1", "1012", "", "", "", "", "", ""}});
    // The third column is the relay number here: 5, 6 and 12. RELAY has no 12, so the last two
    // rows are not stored, and each leaves its own note.
    t.add("RESULT", resultColumns,
          {{"10", "1", "5", "2", "200", "1", "14010", "", "F", "1", "R", "", "", "1"},
           {"11", "1", "6", "2", "200", "1", "14500", "", "F", "1", "R", "", "", "2"},
           {"12", "1", "12", "2", "200", "1", "14500", "", "F", "1", "R", "", "", "3"},
           {"13", "1", "12", "2", "200", "1", "14500", "", "F", "1", "R", "", "", "3"}});
    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.relays, 2);
    ASSERT_EQ(t.db.results.size(), 2);
    const SwimResult& b = t.db.results[0];
    EXPECT_TRUE(b.isRelay);
    EXPECT_EQ(b.relayLetter, QStringLiteral("B"));
    ASSERT_EQ(b.relayLegs.size(), 4u);
    EXPECT_EQ(b.relayLegs[0], t.db.athletes[0].id);
    EXPECT_FALSE(b.relayLegs[1].has_value());
    EXPECT_FALSE(b.relayLegs[2].has_value());
    EXPECT_EQ(b.relayLegs[3], t.db.athletes[2].id);
    EXPECT_EQ(b.reactionTimes, (std::vector<double>{0.65, 0, 0, 0}));
    EXPECT_EQ(b.eventNumber, 2);
    EXPECT_EQ(t.db.results[1].relayLetter, QStringLiteral("A"));
    const QString missing = QStringLiteral("Relay #12 referenced by a result was not found in RELAY.");
    EXPECT_EQ(summary.notes.count(missing), 2);
    // Counts just relay 6, which has no swimmer at all. Relay 5 has some of its legs named and is
    // left out of the count.
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "1 relay swim has no swimmer names in the TEAM MANAGER file: its legs show as \"not named\" and can be "
        "filled in on the Results page.")));
}

// --- Relay legs -----------------------------------------------------------------

TEST(TmImportKeys, RelayLegTimesFromCumulativeSplits)
{
    using S = TMImport::SplitRow;
    // Each row starts with the number of lengths swum and the cumulative time. A 200 relay in a
    // 25-yard pool has eight lengths, so legs end at 2, 4, 6 and 8.
    const QList<S> full{{2, 25.10, 0}, {4, 52.40, 0}, {6, 79.00, 0}, {8, 105.75, 0}};
    // The differences between neighbouring splits: 52.40 - 25.10 = 27.30, 79.00 - 52.40 = 26.60
    // and 105.75 - 79.00 = 26.75. The first leg is the first split itself.
    const std::vector<double> legs{25.10, 27.30, 26.60, 26.75};
    const auto near = [](const std::optional<std::vector<double>>& got, const std::vector<double>& want) {
        if (!got || got->size() != want.size())
            return false;
        for (size_t i = 0; i < want.size(); ++i) {
            // The leg times come from subtraction in binary floating point, so an exact comparison
            // could fail on rounding alone.
            if (std::abs((*got)[i] - want[i]) > 1e-9)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(near(TMImport::relayLegTimes(full, 200, Course::scy, 105.75), legs));
    // With the last split missing, the relay's final time of 105.75 closes the fourth leg.
    EXPECT_TRUE(near(TMImport::relayLegTimes(full.mid(0, 3), 200, Course::scy, 105.75), legs));
    // With the split at 6 missing, legs three and four cannot be told apart, so no list is
    // returned at all, not a partial one.
    EXPECT_FALSE(TMImport::relayLegTimes(QList<S>{full[0], full[1], full[3]}, 200, Course::scy, 105.75));
    EXPECT_FALSE(TMImport::relayLegTimes(full, 100, Course::lcm, 105.75));
    EXPECT_FALSE(TMImport::relayLegTimes(full, 150, Course::scy, 105.75));
    EXPECT_FALSE(TMImport::relayLegTimes(full, 0, Course::scy, 105.75));
}

TEST(TmImportKeys, TableNamesAndTeamCodes)
{
    // The name comes back as the file spells it, found without regard to case. The next check
    // shows that a mere prefix does not match.
    EXPECT_EQ(TMImport::matchTableName({"Std_Ag", "OTHER"}, "STD_AG"), QStringLiteral("Std_Ag"));
    EXPECT_FALSE(TMImport::matchTableName({"Std_Ag"}, "STD"));
    Team a, b;
    a.code = QStringLiteral("sea");
    b.code = QStringLiteral("SEA");
    // Keys are in upper case, and when two teams share a code the first in the list keeps it.
    EXPECT_EQ(TMImport::teamCodeIndex({a, b}).value(QStringLiteral("SEA")), a.id);
}

// A 200 free relay (event 2) with four splits, its lead-off row and later-leg
// rows; `rows` are appended to the relay's own result row.
TmTables relayWithLegs(const QList<QStringList>& legRows, const char* stroke = "1")
{
    // The number 500 is shared by the RELAY row, its RESULT row and the SplitID, which ties the
    // three tables together. Passing stroke "5" makes the same relay a medley.
    TmTables t = smallClub();
    t.add("ATHLETE", {"Athlete", "Team1", "Last", "First", "Sex"},
          {{"1", "1", "Ander", "Lia", "F"}, {"2", "1", "Brook", "Tia", "F"}, {"3", "1", "Casey", "Noor", "F"},
           {"4", "1", "Dunne", "Ela", "F"}, {"5", "1", "Ezra", "Sol", "F"}});
    // At this point the list holds two ATHLETE tables. Index 1 is the old one because smallClub
    // adds it second; reordering smallClub would remove the wrong table.
    t.tables.removeAt(1); // the club's own ATHLETE table
    // Legs 2 and 4 are left blank on purpose, so that the leg rows have gaps to fill. Legs 1 and 3
    // are named athletes 1 and 3.
    t.add("RELAY", {"RELAY", "MEET", "TEAM", "LETTER", "SEX", "DISTANCE", "STROKE", "ATH(1)", "ATH(2)", "ATH(3)",
                    "ATH(4)"},
          {{"500", "1", "1", "A", "F", "200", stroke, "1", "", "3", ""}});
    QList<QStringList> rows{{"500", "1", "500", "2", "200", stroke, "10575", "", "F", "1", "R", "", "", "1"}};
    rows.append(legRows);
    t.add("RESULT", resultColumns, rows);
    // Cumulative times in hundredths, giving legs of 25.10, 27.30, 26.60 and 26.75. The leg rows
    // in the tests are matched against these.
    t.add("SPLITS", {"SplitID", "SplitIndex", "Split"},
          {{"500", "2", "2510"}, {"500", "4", "5240"}, {"500", "6", "7900"}, {"500", "8", "10575"}});
    return t;
}

TEST(TmImportLegs, LeadOffByNumberAndTimeMatch)
{
    TmTables t = relayWithLegs({
        // Lead-off: RESULT 501 belongs to relay 500 whatever its first leg says.
        {"501", "1", "2", "2", "200", "1", "2510", "", "F", "1", "L", "", "", ""},
        // Later leg whose swimmer is on no relay: found by its time, 27.30.
        {"502", "1", "4", "2", "200", "1", "2730", "", "F", "1", "N", "", "", ""},
        // 27.31 is a hundredth off every unnamed leg: no relay, filed alone.
        {"503", "1", "5", "2", "200", "1", "2731", "", "F", "1", "N", "", "", ""},
    });
    const TMImport::Summary summary = t.import();
    const SwimResult* relay = findSwim(t.db, [](const SwimResult& s) { return s.isRelay; });
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(relay->relayLegs.size(), 4u);
    EXPECT_EQ(relay->relayLegs[0], t.db.athletes[0].id); // the name already there stays
    EXPECT_EQ(relay->relayLegs[1], t.db.athletes[3].id);
    EXPECT_FALSE(relay->relayLegs[3].has_value());
    // A split is filled in when a leg row was tied to that leg. Legs 3 and 4 had no such row and
    // stay 0, although SPLITS would give times for them.
    EXPECT_EQ(relay->relayLegSplits, (std::vector<double>{25.10, 27.30, 0, 0}));

    const SwimResult* leadOff = findSwim(t.db, [](const SwimResult& s) { return s.legType == LegType::leadOff; });
    ASSERT_NE(leadOff, nullptr);
    // The lead-off swim is filed under athlete 2, whom its row names, although the relay lists
    // athlete 1 as its first leg.
    EXPECT_EQ(leadOff->athleteID, t.db.athletes[1].id);
    EXPECT_DOUBLE_EQ(leadOff->time, 25.10);
    EXPECT_EQ(leadOff->eventNumber, 2);
    // The swim knows the number of the relay event but is not linked to it as an entry in that
    // event would be.
    EXPECT_FALSE(leadOff->eventID.has_value());
    const SwimResult* unmatched = findSwim(t.db, [&](const SwimResult& s) { return s.athleteID == t.db.athletes[4].id; });
    ASSERT_NE(unmatched, nullptr);
    EXPECT_EQ(unmatched->legType, LegType::nonLeadOff);
    EXPECT_EQ(unmatched->eventNumber, 2);

    // Both later-leg rows count as relay splits, including the 27.31 that found no relay. The one
    // name taken from a leg row is athlete 4 in the second leg.
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "Relay legs: 1 lead-off swim (official) and 2 relay splits (unofficial) filed under the swimmers; 1 leg "
        "name TEAM MANAGER left off the relay taken from its leg rows.")));

    // A second import files no leg swims and names no legs.
    const qsizetype before = t.db.results.size();
    const TMImport::Summary again = t.import();
    EXPECT_EQ(t.db.results.size(), before);
    EXPECT_FALSE(std::any_of(again.notes.cbegin(), again.notes.cend(),
                             [](const QString& note) { return note.startsWith(QStringLiteral("Relay legs")); }));
}

TEST(TmImportLegs, MedleyLegsTakeTheirStroke)
{
    // The medley order is back, breast, fly, free, so a swimmer's stroke follows from the position
    // on the relay. A freestyle leg can be filed without a known position, but a medley leg
    // cannot.
    TmTables t = relayWithLegs(
        {
            // Casey swims the third leg of the medley relay: butterfly over 50.
            {"502", "1", "3", "2", "200", "5", "2660", "", "F", "1", "N", "", "", ""},
            // Ezra is on no relay and the time fits no leg: not filed.
            {"503", "1", "5", "2", "200", "5", "3000", "", "F", "1", "N", "", "", ""},
            {"504", "1", "4", "2", "200", "5", "3100", "", "F", "1", "N", "", "", ""},
        },
        "5");
    const TMImport::Summary summary = t.import();
    const SwimResult* fly = findSwim(t.db, [&](const SwimResult& s) { return s.athleteID == t.db.athletes[2].id; });
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->stroke, Stroke::fly);
    // One leg is a quarter of the relay's 200.
    EXPECT_EQ(fly->distance, 50);
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "2 medley relay splits not filed under the swimmer: the leg (and so the stroke) isn't named on the relay.")));
}

// --- Entries --------------------------------------------------------------------

TEST(TmImportEntries, IndividualRelayAndLegRows)
{
    TmTables t = smallClub();
    // All eight places are filled, but the entry below is expected to take six legs.
    t.add("RELAY", {"RELAY", "MEET", "TEAM", "LETTER", "ATH(1)", "ATH(2)", "ATH(3)", "ATH(4)", "ATH(5)", "ATH(6)",
                    "ATH(7)", "ATH(8)"},
          {{"5", "1", "1", "B", "1", "2", "3", "1", "2", "3", "1", "2"}});
    const QStringList columns{"Meet", "I_R", "MtEvent", "Athlete", "Team", "Ex", "Score", "Misc", "Course", "Entry"};
    // Misc has two meanings. On an individual row "C" marks Score as a custom time; on a relay row
    // it gives the letter, unless the Athlete number is found in RELAY, whose own letter then
    // wins. On "E" rows Ex holds a leg position, and on "I" rows it marks an exhibition swim with
    // any of "x" or "1".
    t.add("ENTRY", columns,
          {
              {"1", "I", "1", "1", "", "x", "6532", "C", "L", ""},  // custom time, team from the athlete
              {"1", "I", "1", "1", "1", "", "6000", "C", "Y", ""},  // the same athlete again: skipped
              {"1", "I", "99", "2", "1", "1", "6532", "", "Y", ""}, // no event, no custom time
              {"1", "I", "99", "2", "1", "", "", "", "", ""},      // duplicate of the row above
              {"1", "I", "1", "3", "1", "", "0", "C", "Y", ""},     // Score 0: no custom time
              {"1", "R", "2", "5", "1", "1", "", "C", "", "E1"},    // relay B, six legs, time from splits
              {"1", "R", "2", "77", "", "", "11600", " c ", "", "E2"},
              {"1", "R", "2", "78", "", "", "", "", "", "E3"},      // letter A, four unnamed legs
              {"1", "R", "2", "79", "", "", "", "", "", ""},        // same meet, event, team and letter
              {"1", "E", "2", "2", "", "2", "", "", "", ""},
              {"1", "E", "2", "2", "", "3", "", "", "", ""},
              {"1", "E", "2", "1", "", "A", "", "", "", ""},
              {"1", "E", "2", "3", "", "6", "", "", "", ""},
              {"1", "E", "2", "3", "", "9", "", "", "", ""},
              {"2", "I", "1", "1", "", "", "", "", "", ""},         // unknown meet
          });
    // E1 is out of order and has a fifth split. Its first four add up to 28.55 + 29.40 + 30.10 +
    // 27.95 = 116.00, and the 99.00 is not added. E2 has just three splits, so that entry takes
    // its time from Score.
    t.add("ESPLITS", {"SplitID", "SplitIndex", "Split"},
          {{"E1", "3", "3010"}, {"E1", "1", "2855"}, {"E1", "2", "2940"}, {"E1", "4", "2795"}, {"E1", "5", "9900"},
           {"E2", "1", "100"}, {"E2", "2", "100"}, {"E2", "3", "100"}});
    const TMImport::Summary summary = t.import();
    // Three individual and three relay entries remain from fifteen rows: repeats, leg rows and the
    // row for the unknown meet add none.
    EXPECT_EQ(summary.entries, 6);
    ASSERT_EQ(t.db.entries.size(), 6);
    const MeetEntry& first = t.db.entries[0];
    EXPECT_EQ(first.teamID, t.db.teams[0].id);
    EXPECT_TRUE(first.isExhibition);
    EXPECT_EQ(first.customTime, 65.32);
    EXPECT_EQ(first.customCourse, Course::lcm);
    EXPECT_FALSE(t.db.entries[1].eventID.has_value());
    EXPECT_TRUE(t.db.entries[1].isExhibition);
    EXPECT_FALSE(t.db.entries[1].customTime.has_value());
    EXPECT_FALSE(t.db.entries[2].customTime.has_value());

    const MeetEntry& b = t.db.entries[3];
    EXPECT_TRUE(b.isRelay);
    EXPECT_EQ(b.relayLetter, QStringLiteral("B"));
    // The relay row has Ex "1", but that does not mark a relay entry as an exhibition.
    EXPECT_FALSE(b.isExhibition);
    EXPECT_EQ(b.relayLegs.size(), 6u);
    ASSERT_TRUE(b.customTime.has_value());
    // The sum of four floating-point splits may miss 116 by a rounding error, so it is compared
    // with a tolerance.
    EXPECT_NEAR(*b.customTime, 116.00, 1e-9);
    const MeetEntry& c = t.db.entries[4];
    EXPECT_EQ(c.relayLetter, QStringLiteral("C"));
    EXPECT_EQ(c.customTime, 116.0);
    EXPECT_FALSE(c.teamID.has_value());
    const MeetEntry& a = t.db.entries[5];
    EXPECT_EQ(a.relayLetter, QStringLiteral("A"));
    // Leg rows name a relay entry by meet, event, team and letter: Misc is
    // empty and Team unknown here, so they find no entry of letter "A".
    EXPECT_EQ(a.relayLegs, RelayLegs(4));

    EXPECT_EQ(t.import().entries, 0);
}

TEST(TmImportEntries, LegRowsFillTheRelayEntry)
{
    TmTables t = smallClub();
    // Here the leg rows give team and letter, so they find the entry, and "a" matches "A". Ex "2"
    // and "6" are positions counted from 1, and "A" is an alternate, who goes behind the four
    // swimming legs. The "-1" does not lengthen the list.
    t.add("ENTRY", {"Meet", "I_R", "MtEvent", "Athlete", "Team", "Ex", "Misc"},
          {{"1", "R", "2", "77", "1", "", "A"},
           {"1", "E", "2", "2", "1", "2", "a"},
           {"1", "E", "2", "2", "1", "3", "A"},
           {"1", "E", "2", "1", "1", "A", "A"},
           {"1", "E", "2", "3", "1", "6", "A"},
           {"1", "E", "2", "3", "1", "-1", "A"}});
    // PREENTERED and the session columns are read separately: Tom is not pre-entered but still has
    // session 2 recorded. "-1", "1" and "yes" mean set; "0" and blank do not.
    t.add("PREENTER", {"THEMEET", "THEATHLETE", "PREENTERED", "SESSION1", "SESSION2", "SESSION5"},
          {{"1", "1", "-1", "0", "1", "yes"}, {"1", "2", "", "", "1", ""}});
    t.import();
    ASSERT_EQ(t.db.entries.size(), 1);
    const RelayLegs& legs = t.db.entries[0].relayLegs;
    ASSERT_EQ(legs.size(), 6u);
    EXPECT_FALSE(legs[0].has_value());
    EXPECT_EQ(legs[1], t.db.athletes[1].id);
    EXPECT_EQ(legs[4], t.db.athletes[0].id); // the alternate, appended
    EXPECT_EQ(legs[5], t.db.athletes[2].id);
    const Meet& meet = t.db.meets[0];
    EXPECT_EQ(meet.preEnteredAthleteIDs, std::vector<QUuid>{t.db.athletes[0].id});
    // The session map is keyed by text, the id without braces in upper case, so a lookup must
    // build exactly that form.
    const QString lia = t.db.athletes[0].id.toString(QUuid::WithoutBraces).toUpper();
    const QString tom = t.db.athletes[1].id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(meet.preEnteredSessions.at(lia), (std::vector<qint64>{2, 5}));
    EXPECT_EQ(meet.preEnteredSessions.at(tom), (std::vector<qint64>{2}));
}

TEST(TmImportEntries, RelayEntriesTakeTheLegsThatSwam)
{
    TmTables t = smallClub();
    t.add("RELAY", {"RELAY", "MEET", "TEAM", "LETTER", "ATH(1)", "ATH(2)", "ATH(3)", "ATH(4)"},
          {{"5", "1", "1", "A", "1", "2", "3", "1"}});
    t.add("RESULT", resultColumns, {{"10", "1", "5", "2", "200", "1", "14010", "", "F", "1", "R", "", "", "1"}});
    // The entry's number 77 is not in RELAY, so it has no legs of its own. They come from the
    // relay that swam in the same meet and event for the same team and letter.
    t.add("ENTRY", {"Meet", "I_R", "MtEvent", "Athlete", "Team", "Misc"}, {{"1", "R", "2", "77", "1", "A"}});
    const TMImport::Summary summary = t.import();
    ASSERT_EQ(t.db.entries.size(), 1);
    EXPECT_EQ(t.db.entries[0].relayLegs[0], t.db.athletes[0].id);
    EXPECT_TRUE(summary.notes.contains(QStringLiteral(
        "1 relay entry takes the legs that swam from the meet's results (prelims and finals kept apart).")));
}

// --- Standards and records --------------------------------------------------------

TEST(TmImportStandards, BlocksDesignatorsAndMerging)
{
    TmTables t;
    // A stored set with the same name in different case. The import replaces it instead of merging
    // rows into it: one set remains, and its id is new.
    TimeStandardSet old;
    old.name = QStringLiteral("Junior Olympics");
    t.db.standards.append(old);
    // StdFile names the table that holds the cuts, matched without case. STD_NONE has no table and
    // STD_EMPTY has no cuts, so neither becomes a set. The blank D1 is skipped, which leaves JO as
    // the sole designator.
    t.add("STDNAME", {"StdFile", "Descript", "Year", "D1", "D2", "D2Des"},
          {{"std_jo", "JUNIOR OLYMPICS", "2024", "", "JO", "Junior"}, {"STD_NONE", "", "", "", "", ""},
           {"STD_EMPTY", "", "", "", "", ""}});
    // The number in F(n) or S(n) gives course and designator in blocks of twelve: 0 to 11 is long
    // course, 12 to 23 short-course metres, and 24 onwards yards. S(24) is therefore the first
    // yards cut, and F(13) is position 1 of the metres block. F columns fill faster, S columns
    // slower.
    t.add("STD_JO", {"Lo_Age", "Hi_Age", "Sex", "Distance", "Stroke", "I_R", "F(0)", "F(13)", "S(24)", "F(1)"},
          {{"11", "99", "F", "100", "1", "", "6512", "", "", "7000"},
           {"11", "0", "M", "9991", "6", "", "", "-31550", "", ""},
           {"9", "98", "F", "50", "2", "", "", "", "3300", ""},
           {"9", "10", "F", "50", "3", "", "-3155", "", "", ""}});
    t.add("STD_EMPTY", {"Lo_Age", "F(0)"}, {{"9", ""}});
    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.standards, 1);
    ASSERT_EQ(t.db.standards.size(), 1);
    const TimeStandardSet& set = t.db.standards[0];
    EXPECT_NE(set.id, old.id);
    EXPECT_EQ(set.name, QStringLiteral("JUNIOR OLYMPICS"));
    EXPECT_EQ(set.description, QStringLiteral("std_jo"));
    ASSERT_EQ(set.designators.size(), 1u);
    EXPECT_EQ(set.designators[0].code, QStringLiteral("JO"));
    ASSERT_EQ(set.rows.size(), 2u); // the last row's only cut is unreadable
    const StandardRow& free = set.rows[0];
    EXPECT_EQ(free.highAge, 109);
    EXPECT_EQ(free.faster[size_t(Course::lcm)], CutTimes{65.12});
    EXPECT_TRUE(free.faster[size_t(Course::scm)].empty()); // F(1) is a second designator, not read
    // Diving points in the short-course metres block, position 1 (F(13)) is
    // out of range with one designator; the row has no other cut.
    const StandardRow& back = set.rows[1];
    // Just 99 and 0 mean an open top; 98 is kept as a real age.
    EXPECT_EQ(back.highAge, 98);
    EXPECT_EQ(back.slower[size_t(Course::scy)], CutTimes{33.0});
}

TEST(TmImportStandards, DivingCutsAndNoDesignators)
{
    TmTables t;
    t.add("STDNAME", {"StdFile"}, {{"STD_D"}});
    // A set without designators still has position 0 of each block read. Diving cuts are points,
    // with either sign: "-31550" and "31550" both give 315.5.
    t.add("STD_D", {"Sex", "Distance", "Stroke", "F(12)", "S(0)"}, {{"F", "9993", "6", "-31550", "31550"}});
    t.import();
    ASSERT_EQ(t.db.standards.size(), 1);
    const StandardRow& row = t.db.standards[0].rows.at(0);
    EXPECT_EQ(row.stroke, Stroke::diving);
    EXPECT_EQ(row.faster[size_t(Course::scm)], CutTimes{315.5});
    EXPECT_EQ(row.slower[size_t(Course::lcm)], CutTimes{315.5});
}

TEST(TmImportRecords, FirstRowPerEventWinsAndSetsMergeByNameAndCourse)
{
    TmTables t;
    // The seeded set shares its name with both RECNAME rows but its course with the first alone.
    // That one merges into it, and the long-course set is added separately.
    RecordSet pool;
    pool.name = QStringLiteral("Pool Records");
    pool.course = Course::scy;
    t.db.recordSets.append(pool);
    t.add("RECNAME", {"Record", "RecFile", "Descript", "Course", "Flag"},
          {{"1", "pool", "POOL RECORDS", "Y", ""}, {"2", "pool lc", "Pool Records", "L", ""}});
    // Rows 1 and 2 describe one event, since upper ages 0 and 99 both mean open; the first stays
    // although 59.00 is faster than 60.12. Row 5 belongs to set 3, which RECNAME does not list.
    // The remaining three rows are counted.
    t.add("RECORDS", {"Record", "Lo_Age", "Hi_Age", "Sex", "Distance", "Stroke", "I_R", "RecTime", "RecText", "RecDate"},
          {{"1", "0", "0", "F", "100", "1", "", "6012", "Lia Ander", "7/1/2023"},
           {"1", "0", "99", "F", "100", "1", "", "5900", "Faster", ""},
           {"1", "0", "0", "F", "200", "1", "R", "", "", ""},
           {"2", "0", "0", "F", "9993", "6", "", "-31550", "Diver", ""},
           {"3", "0", "0", "F", "100", "1", "", "6000", "Unknown set", ""}});
    const TMImport::Summary summary = t.import();
    EXPECT_EQ(summary.records, 3);
    ASSERT_EQ(t.db.recordSets.size(), 2);
    const RecordSet& scy = t.db.recordSets[0];
    EXPECT_EQ(scy.id, pool.id);
    // The blank Flag leaves the merged set with "*", while the newly added set below has an empty
    // one.
    EXPECT_EQ(scy.flag, QStringLiteral("*"));
    ASSERT_EQ(scy.rows.size(), 2u);
    EXPECT_EQ(scy.rows[0].holder, QStringLiteral("Lia Ander"));
    EXPECT_DOUBLE_EQ(scy.rows[0].time, 60.12);
    EXPECT_TRUE(scy.rows[1].isRelay);
    EXPECT_DOUBLE_EQ(scy.rows[1].time, 0); // every listed column is taken, even an empty time
    const RecordSet& lcm = t.db.recordSets[1];
    EXPECT_EQ(lcm.flag, QString());
    ASSERT_EQ(lcm.rows.size(), 1u);
    // A diving record keeps the board height in distance, unlike a meet event, where distance is
    // cleared and diveBoard holds it.
    EXPECT_EQ(lcm.rows[0].distance, 3);
    EXPECT_DOUBLE_EQ(lcm.rows[0].time, 315.5);
}

// --- Training ---------------------------------------------------------------------

TEST(TmImportTraining, JournalWorkoutsAndAttendance)
{
    TmTables t;
    t.add("ATHLETE", {"Athlete", "Last", "First", "Sex"}, {{"1", "Ander", "Lia", "F"}});
    // An entry is identified by date and subject together, so "again" is a repeat and its text is
    // discarded, while the same subject on the next day is kept.
    t.add("JOURNAL", {"JDate", "Subject", "Comment"},
          {{"3/1/2009", "Start", "first"}, {"3/1/2009", "Start", "again"}, {"3/2/2009", "Start", "next day"},
           {"5/1/2009", "Outside", ""}});
    // Workouts 7 and 8 share date and number and count as one, with the first kept. Workout 9 has
    // no rows in WORKOUT and is still stored, with no sets.
    t.add("WKPARAM", {"wk_ptr", "wk_date", "wk_num", "course_yls", "group_abbr"},
          {{"7", "3/3/2009", "12", "L", " A "}, {"8", "3/3/2009", "12", "Y", ""}, {"9", "3/4/2009", "13", "Y", ""}});
    // Intervals are in seconds: 90 becomes "1:30", 3600 becomes "60:00" because minutes are not
    // carried into hours, and 0 leaves the text empty. Zero repetitions become 1.
    t.add("WORKOUT", {"wk_ptr", "set_reps", "set_dist", "set_interval", "set_desc"},
          {{"7", "10", "100", "90", "Free"}, {"7", "0", "50", "0", "Kick"}, {"7", "1", "400", "3600", ""}});
    // One record is kept per athlete and day, and the first wins, so the later "P" does not undo
    // the "a". A blank status counts as present here, and "N" as absent. The last three rows fall
    // away for an unknown athlete, a missing date and a date outside the range.
    t.add("ATTENDANCE", {"Athlete", "attend_date", "attn_stat", "actual_dist", "morn_aft"},
          {{"1", "3/2/2009", "a", "0", "AM"}, {"1", "3/2/2009", "P", "3000", ""}, {"1", "3/3/2009", "", "4000", ""},
           {"1", "3/4/2009", "N", "", ""}, {"2", "3/3/2009", "P", "", ""}, {"1", "", "P", "", ""},
           {"1", "5/2/2009", "P", "", ""}});
    Options options;
    // The range is named for meets but limits the journal and attendance too.
    options.meetsFrom = QDateTime(QDate(2009, 3, 1), QTime(12, 0));
    options.meetsTo = QDateTime(QDate(2009, 3, 31), QTime(12, 0));
    t.import(options);

    ASSERT_EQ(t.db.journal.size(), 2);
    EXPECT_EQ(t.db.journal[0].text, QStringLiteral("first"));
    ASSERT_EQ(t.db.workouts.size(), 2);
    const Workout& w = t.db.workouts[0];
    EXPECT_EQ(w.title, QStringLiteral("Workout 12 \u2014 3/3/2009"));
    EXPECT_EQ(w.course, Course::lcm);
    EXPECT_EQ(w.group, QStringLiteral("A"));
    ASSERT_EQ(w.sets.size(), 3u);
    EXPECT_EQ(w.sets[0].interval, QStringLiteral("1:30"));
    EXPECT_EQ(w.sets[1].reps, 1);
    EXPECT_EQ(w.sets[1].interval, QString());
    EXPECT_EQ(w.sets[2].interval, QStringLiteral("60:00"));
    EXPECT_TRUE(t.db.workouts[1].sets.empty());

    ASSERT_EQ(t.db.attendance.size(), 3);
    EXPECT_FALSE(t.db.attendance[0].present);
    EXPECT_EQ(t.db.attendance[0].notes, QStringLiteral("AM"));
    EXPECT_TRUE(t.db.attendance[1].present);
    EXPECT_FALSE(t.db.attendance[2].present);

    // Repeating the import checks that journal, workouts and attendance recognise their own
    // records.
    t.import(options);
    EXPECT_EQ(t.db.journal.size(), 2);
    EXPECT_EQ(t.db.workouts.size(), 2);
    EXPECT_EQ(t.db.attendance.size(), 3);

    Options noAthletes;
    noAthletes.importAthletes = false;
    TmTables fresh;
    // Just the tables are copied, so this import starts from a database without athletes.
    fresh.tables = t.tables;
    fresh.import(noAthletes);
    // Attendance has to be tied to an athlete, and with that step switched off there is nobody to
    // tie it to.
    EXPECT_TRUE(fresh.db.attendance.isEmpty());
    EXPECT_EQ(fresh.db.journal.size(), 3); // no range: the May entry too
}

// --- The close ---------------------------------------------------------------------

TEST(TmImportClose, FavouritesAgeGroupsOptionsAndName)
{
    TmTables t;
    // Name and LSC are emptied so that the import may fill them, while the state is set
    // beforehand. This shows that the file supplies missing settings and does not replace existing
    // ones.
    t.db.name.clear();
    t.db.preferences.defaultState = QStringLiteral("TX");
    t.db.preferences.defaultLSC.clear();
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOL", "Dolphins"}});
    // Names are compared with case, so "Seniors" and "seniors" are two filters; the exact repeat
    // and the blank name are dropped. The team code "dol" is looked up without case.
    t.add("FAVORITES", {"FavName", "FavTeam", "FavCourse", "FavGroup"},
          {{"Seniors", "dol", "L", " A "}, {"seniors", "", "", ""}, {"Seniors", "", "", ""}, {"", "", "", ""}});
    // "1011" and "0912" unpack to 10-11 and 9-12. "12-14" and the blank both fall back to 0-109,
    // which is stored once.
    t.add("CUSTOMAGEGROUP", {"Lo_Hi"}, {{"1011"}, {"12-14"}, {""}, {"0912"}});
    t.add("OPTIONS", {"State", "LSC", "LSCFee", "LSCSeasonalFee"}, {{"CA", "NE", "45.5", "0"}});
    t.import();
    ASSERT_EQ(t.db.favoriteFilters.size(), 2);
    EXPECT_EQ(t.db.favoriteFilters[0].teamID, t.db.teams[0].id);
    EXPECT_EQ(t.db.favoriteFilters[0].course, Course::lcm);
    EXPECT_EQ(t.db.favoriteFilters[0].group, QStringLiteral("A"));
    EXPECT_FALSE(t.db.favoriteFilters[1].course.has_value());
    ASSERT_EQ(t.db.customAgeGroups.size(), 3); // 10-11, 0-109 once, 9-12
    EXPECT_EQ(t.db.customAgeGroups[0].lowAge, 10);
    EXPECT_EQ(t.db.customAgeGroups[2].highAge, 12);
    EXPECT_EQ(t.db.preferences.defaultState, QStringLiteral("TX"));
    EXPECT_EQ(t.db.preferences.defaultLSC, QStringLiteral("NE"));
    EXPECT_DOUBLE_EQ(t.db.preferences.lscRegistrationFee, 45.5);
    EXPECT_DOUBLE_EQ(t.db.preferences.lscSeasonalFee, 0);
    // The empty database name is filled from the team's name.
    EXPECT_EQ(t.db.name, QStringLiteral("Dolphins"));
}

TEST(TmImportClose, NoteOnlyWhenNothingNewAndMerging)
{
    const QString note = QStringLiteral("Everything in this file already existed in the database (matched by "
                                        "registration ID / name and meet name + date).");
    TmTables t;
    t.add("TEAM", {"Team", "TCode", "TName"}, {{"1", "DOL", "Dolphins"}});
    // The new team is real, yet the note still appears and is the sole one: it depends on other
    // kinds of record being added.
    EXPECT_EQ(t.import().notes, QStringList{note}); // teams do not count
    Options off;
    off.mergeExisting = false;
    // With merging off nothing is matched, so a note saying that everything was matched would be
    // untrue even when nothing was added.
    EXPECT_FALSE(t.import(off).notes.contains(note));
}

} // namespace
} // namespace qvl
