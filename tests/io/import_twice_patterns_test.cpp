// Small HY3 and SDIF results files in the shapes that have doubled athletes
// or moved swims on a second import: each imported into an empty database
// and again, the first run holding each person once, the second adding and
// changing nothing.

#include "formats/sdif/sdif_file.h"
#include "io/hy3_import.h"
#include "io/sdif_import.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace qvl {
namespace import_twice_patterns_test {
namespace {

// One 160-column record: `code` in columns 1-2, then each text from its
// 1-based column.
QString record(const char* code, std::initializer_list<std::pair<int, QString>> fields)
{
    // Starting from blanks means a column no field names reads as empty, which is how a case
    // leaves out an ID, birth date or sex.
    QString line(160, u' ');
    line.replace(0, 2, QLatin1String(code));
    // Each text replaces as many characters as it has, so later columns stay put: a text for
    // column 3 goes in at index 2. An empty text changes nothing. Fields are written in list
    // order, so one that is too long for its columns is overwritten by the next, and one running
    // past column 160 lengthens the record.
    for (const auto& [column, text] : fields)
        line.replace(column - 1, text.size(), text);
    return line + QStringLiteral("\r\n");
}

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

QString teamRecord(const char* code, const char* name)
{
    // The code has columns 14-17 and the name starts at 18, so a code longer than four characters
    // would lose its end to the name.
    return record("C1", {{3, s("1")}, {12, s("CA")}, {14, s(code)}, {18, s(name)}});
}

// A results file of one meet (10 May 2019, yards).
QString resultsFile(const QString& body)
{
    // The body comes between the meet's B1 and the closing Z0 and has to bring its own C1 team
    // record, since none is written here. A body may hold several, as the case with one swimmer
    // under two teams does.
    return record("A0", {{3, s("1V3")}, {12, s("02")}, {14, s("Meet Results")}})
        + record("B1", {{3, s("1")}, {12, s("Spring Champs")}, {86, s("Avalon")}, {106, s("CA")}, {122, s("05102019")},
                        {130, s("05102019")}, {150, s("Y")}})
        + body + record("Z0", {{3, s("1")}});
}

// Holds what the D0 and F0 records say about a person, not the person: several constants below
// describe the same girl with parts missing or changed. An empty string leaves the columns blank.
struct Swimmer {
    const char* name;
    const char* id12;  // D0 / F0 registration number
    const char* birth; // MMDDYYYY or ""
    const char* sex;
};

// The ID is the beginning of the longer "010106JANEDOE" that some cases pass to d3() and leg(), so
// matching the two takes more than comparing for equality.
const Swimmer kJane{"Doe, Jane", "010106JANEDO", "01012006", "F"};

// A girls' 11-12 50 free (event 3 unless told) final of `time`; a
// `swimOff` time goes into the swim-off columns instead.
QString individual(const Swimmer& who, const char* event = "3", const char* time = "   30.00",
                   const char* stroke = "1", bool swimOff = false)
{
    // A time is padded to eight characters to fill its columns exactly: a final's takes 116-123
    // with the course letter in 124, a swim-off's takes 107-114 with the letter in 115. The last
    // text fills columns 125-138, and one case below swaps it to change the place.
    return record("D0", {{3, s("1")}, {12, s(who.name)}, {40, s(who.id12)}, {53, s("USA")}, {56, s(who.birth)},
                         {64, s("13")}, {66, s(who.sex)}, {67, s("F")}, {70, s("50")}, {72, s(stroke)}, {73, s(event)},
                         {77, s("1112")}, {81, s("05102019")}, {swimOff ? 107 : 116, s(time)},
                         {swimOff ? 115 : 124, s("Y")}, {125, s(" 0 0 2 4  0  1")}});
}

// Gives no name or event of its own, so the cases put it directly after the D0 of the swimmer it
// adds to.
QString d3(const char* id14, const char* preferred = "")
{
    return record("D3", {{3, s(id14)}, {17, s(preferred)}});
}

// The girls' 200 free relay A of ACAL, event 17, 1:40.00 in the final.
QString relay(const char* letter = "A", const char* team = "ACAL")
{
    // Names no swimmers. The legs follow as separate F0 records, and their team and letter have to
    // repeat the ones given here; the defaults of both functions agree.
    return record("E0", {{3, s("1")}, {12, s(letter)}, {13, s("CA")}, {15, s(team)}, {21, s("F")}, {22, s(" 200")},
                         {26, s("6")}, {27, s(" 17")}, {31, s("UNOV")}, {38, s("05102019")}, {73, s(" 1:40.00")},
                         {81, s("Y")}});
}

// The 12-character ID comes from `who`, while `id14` goes into separate columns near the end of
// the record. A case can therefore give either one, both or neither. Legs of relay B must pass the
// letter, as the default is A.
QString leg(const Swimmer& who, int order, const char* id14 = "", const char* preferred = "",
            const char* team = "ACAL", const char* letter = "A")
{
    // Only a single digit works: the order is written in columns 77 and 79 with a "0" in 78, so
    // the second digit of a 10 would be overwritten.
    const QString n = QString::number(order);
    return record("F0", {{3, s("1")}, {18, s(team)}, {22, s(letter)}, {23, s(who.name)}, {51, s(who.id12)},
                         {63, s("USA")}, {66, s(who.birth)}, {74, s("13")}, {76, s(who.sex)}, {77, n}, {78, s("0")},
                         {79, n}, {93, s(id14)}, {107, s(preferred)}});
}

// The two updated counters matter as much as the added ones: a second run that moves a swim to
// another athlete or event could leave every added count at zero. Athlete changes have no counter
// here, so the tests also compare the athletes themselves.
bool addsNothing(const ImportReport& r)
{
    return r.teamsAdded == 0 && r.athletesAdded == 0 && r.meetsAdded == 0 && r.eventsAdded == 0 &&
           r.entriesAdded == 0 && r.resultsAdded == 0 && r.relaysAdded == 0 && r.resultsUpdated == 0 &&
           r.entriesUpdated == 0;
}

// `athletes` counts different people, not records: Jane with two swims and a relay leg, plus Ann
// with one leg, makes 2. The first run starts from an empty database, so the same number serves as
// table size and as added count.
struct SDIFCase {
    const char* what;
    QString body;
    qint64 athletes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SDIFCase. Without it a failing case would not be listed by its description.
void PrintTo(const SDIFCase& c, std::ostream* os)
{
    *os << c.what;
}

class SDIFImportTwice : public ::testing::TestWithParam<SDIFCase> {};

TEST_P(SDIFImportTwice, AddsEachSwimmerOnceAndAgainNothing)
{
    // Parsed once and imported twice, so whatever the second run does differently comes from what
    // the database already holds.
    const SDIFFile file = SDIFFile::parse(resultsFile(GetParam().body));
    TeamDatabase db;
    const ImportReport first = importSDIFFile(file, QStringLiteral("a.sd3"), db, ImportOptions{});
    EXPECT_EQ(qint64(db.athletes.size()), GetParam().athletes);
    EXPECT_EQ(first.athletesAdded, GetParam().athletes);
    // The state after the first run, kept to compare with: equal counts alone would not show an
    // athlete or result altered in place.
    const TeamDatabase once = db;
    const ImportReport second = importSDIFFile(file, QStringLiteral("a.sd3"), db, ImportOptions{});
    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString() << "\n"
                                     << second.exceptions.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.athletes, once.athletes);
    EXPECT_EQ(db.results, once.results);
    // Matching is counted by person too: a swimmer with several records in the file must count
    // once, and nobody may go unrecognized.
    EXPECT_EQ(second.athletesMatched, GetParam().athletes);
}

// The constants from here on differ in just what the matching has to cope with. The kJane variants
// lack the ID and birth date, add a middle initial, or lack the sex, yet all mean one girl.
// kSmith1 and kSmith2 share only name and sex and must stay two people; kSmithNoID has the birth
// date of kSmith1, so it can only mean her.
const Swimmer kAnn{"Lee, Ann", "020207ANNLEE", "02022007", "F"};
const Swimmer kJaneNoData{"Doe, Jane", "", "", "F"};
const Swimmer kJaneMiddle{"Doe, Jane A", "010106JANEDO", "01012006", "F"};
const Swimmer kJaneNoSex{"Doe, Jane", "010106JANEDO", "01012006", ""};
const Swimmer kSmith1{"Smith, Kate", "030306KATESM", "03032006", "F"};
const Swimmer kSmith2{"Smith, Kate", "040407KATESM", "04042007", "F"};
const Swimmer kSmithNoID{"Smith, Kate", "", "03032006", "F"};

// Two swimmers of one name on one team, told apart by ID and birth date.
QString twoKates()
{
    // Different events and strokes keep the two swims apart, so a wrong merge of the Kates shows
    // in the athlete count.
    return individual(kSmith1) + individual(kSmith2, "5", "   35.00", "2");
}

// Each case is a file body and its number of people. Where only a name is given for one of two
// Kates, the expected 3 is both Kates plus Ann: the unclear leg must not create a third Kate. In
// the case with two places, replace(124, 14, ...) counts from 0 and so rewrites columns 125-138;
// the copied swim then differs only in ending in 2 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Files, SDIFImportTwice,
    ::testing::Values(
        SDIFCase{"D3 on the first swim only, relay leg with the 12-character ID",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) + d3("010106JANEDOE", "Janie") +
                     individual(kJane, "5", "   35.00", "2") + relay() + leg(kJane, 1, "010106JANEDOE", "Janie") +
                     leg(kAnn, 2),
                 2},
        SDIFCase{"D3 with another ID than the D0's, on the first swim only",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) + d3("1A2B3C4D5E6F7G") +
                     individual(kJane, "5", "   35.00", "2") + relay() + leg(kJane, 1) + leg(kAnn, 2),
                 2},
        SDIFCase{"D3 with another ID than the D0's, the relay leg giving it at its end",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) + d3("1A2B3C4D5E6F7G") +
                     relay() + leg(kJane, 1, "1A2B3C4D5E6F7G") + leg(kAnn, 2),
                 2},
        SDIFCase{"relay-only swimmer in two relays, sex blank in one",
                 teamRecord("ACAL", "Avalon Aquatics") + relay("A") + leg(kJane, 1) + leg(kAnn, 2) + relay("B") +
                     leg(kJaneNoSex, 1, "", "", "ACAL", "B"),
                 2},
        SDIFCase{"relay leg without ID or birth date",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) + relay() + leg(kJaneNoData, 1), 1},
        SDIFCase{"relay leg read before the swimmer's individual swims",
                 teamRecord("ACAL", "Avalon Aquatics") + relay() + leg(kJaneNoData, 1) + individual(kJane) +
                     individual(kJane, "5", "   35.00", "2"),
                 1},
        SDIFCase{"middle initial on the individual swim only",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJaneMiddle) + relay() + leg(kJane, 1), 1},
        SDIFCase{"one swimmer under two teams with one ID",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) + teamRecord("UN", "Unattached") +
                     individual(kJane, "5", "   35.00", "2"),
                 1},
        SDIFCase{"namesakes on one team, legs naming each by ID",
                 teamRecord("ACAL", "Avalon Aquatics") + twoKates() +
                     relay("A") + leg(kSmith1, 1) + relay("B") + leg(kSmith2, 1, "", "", "ACAL", "B"),
                 2},
        SDIFCase{"namesakes on one team, a leg naming one by birth date only",
                 teamRecord("ACAL", "Avalon Aquatics") + twoKates() +
                     relay("A") + leg(kSmithNoID, 1),
                 2},
        SDIFCase{"namesakes on one team, a leg giving the name only",
                 teamRecord("ACAL", "Avalon Aquatics") + twoKates() +
                     relay("A") + leg(Swimmer{"Smith, Kate", "", "", "F"}, 1) + leg(kAnn, 2),
                 3},
        SDIFCase{"mixed relay whose legs carry the relay's sex",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) + relay() +
                     leg(Swimmer{"Doe, Jane", "010106JANEDO", "01012006", "X"}, 1),
                 1},
        SDIFCase{"one swim listed twice with two places",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane) +
                     QString(individual(kJane)).replace(124, 14, s(" 0 0 2 4  0  2")) + individual(kAnn),
                 2},
        SDIFCase{"swim-off read before the race it decides",
                 teamRecord("ACAL", "Avalon Aquatics") + individual(kJane, "41", "   29.80", "1", true) +
                     individual(kJane) + individual(kAnn),
                 2}));


// The cases above run as "Files/SDIFImportTwice", so this plain suite can share the name. It
// checks where the swim-off ends up, which the parameterized test does not look at.
TEST(SDIFImportTwice, SwimOffListedBeforeItsRaceGoesToThatRace)
{
    const SDIFFile file = SDIFFile::parse(resultsFile(teamRecord("ACAL", "Avalon Aquatics") +
                                                      individual(kJane, "41", "   29.80", "1", true) +
                                                      individual(kJane) + individual(kAnn)));
    TeamDatabase db;
    importSDIFFile(file, QStringLiteral("a.sd3"), db, ImportOptions{});
    // The swim-off is listed under event 41 and the race under event 3, so finding 3 on the stored
    // result shows it was moved to the race although that came later in the file.
    const auto swimOff = std::find_if(db.results.cbegin(), db.results.cend(),
                                      [](const SwimResult& r) { return r.round == Round::swimOff; });
    ASSERT_NE(swimOff, db.results.cend());
    EXPECT_EQ(swimOff->eventNumber, 3);
    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets.front().events.size(), 1) << "no race of its own for the swim-off";
}

// Builds the parsed structure directly, so these cases exercise the import and not the HY3 text
// parser. Gender is always female; fields not set here keep their defaults.
HY3Athlete hy3Athlete(qint64 number, const char* last, const char* first, const char* id,
                      std::optional<QDateTime> birth, std::vector<HY3Entry> entries)
{
    HY3Athlete a;
    a.number = number;
    a.lastName = s(last);
    a.firstName = s(first);
    a.gender = Gender::female;
    a.registrationID = s(id);
    a.birthDate = std::move(birth);
    a.entries = std::move(entries);
    return a;
}

// `special` sets both the entry's special round and the round of its one result. Left out, the
// entry has no special round and the result is a final. Distance, gender and ages are fixed, so
// two swims are the same race when event and stroke agree.
HY3Entry hy3Swim(qint64 event, Stroke stroke, double time, std::optional<Round> special = std::nullopt,
                 qint64 place = 1)
{
    HY3Entry e;
    e.eventNumber = event;
    e.distance = 50;
    e.stroke = stroke;
    e.gender = Gender::female;
    e.lowAge = 11;
    e.highAge = 12;
    e.specialRound = special;
    HY3RoundResult r;
    r.round = special.value_or(Round::final);
    r.time = time;
    r.place = place;
    r.swimDate = test::localDay(2019, 5, 10);
    e.results = {r};
    return e;
}

HY3Team hy3Team(const char* code, std::vector<HY3Athlete> athletes)
{
    HY3Team t;
    t.code = s(code);
    // Built from the code, which therefore has to be set first: "UN" gives "UN Swim Club".
    t.name = t.code + QStringLiteral(" Swim Club");
    t.athletes = std::move(athletes);
    return t;
}

struct HY3Case {
    const char* what;
    std::vector<HY3Team> teams;
    qint64 athletes;
};

void PrintTo(const HY3Case& c, std::ostream* os)
{
    *os << c.what;
}

class HY3ImportTwice : public ::testing::TestWithParam<HY3Case> {};

// Same two runs as for SDIF, with the file put together from structures. The meet's single day is
// also the date hy3Swim() gives each result.
TEST_P(HY3ImportTwice, AddsEachSwimmerOnceAndAgainNothing)
{
    HY3File file;
    file.fileType = QStringLiteral("07");
    file.meetName = QStringLiteral("Spring Champs");
    file.startDate = test::localDay(2019, 5, 10);
    file.endDate = file.startDate;
    file.teams = GetParam().teams;
    TeamDatabase db;
    const ImportReport first = importHY3File(file, QStringLiteral("a.hy3"), db, ImportOptions{});
    EXPECT_EQ(qint64(db.athletes.size()), GetParam().athletes);
    EXPECT_EQ(first.athletesAdded, GetParam().athletes);
    const TeamDatabase once = db;
    const ImportReport second = importHY3File(file, QStringLiteral("a.hy3"), db, ImportOptions{});
    EXPECT_TRUE(addsNothing(second)) << second.summaryText().toStdString() << "\n"
                                     << second.exceptions.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.athletes, once.athletes);
    EXPECT_EQ(db.results, once.results);
}

const auto kBorn2006 = test::localDay(2006, 1, 1);
const auto kBorn2007 = test::localDay(2007, 2, 2);

// Doe, Jane, born 2006, with her 14-character ID unless told.
HY3Athlete jane(qint64 number, std::vector<HY3Entry> swims, const char* id = "010106JANEDOE")
{
    // The name and birth date are the same on every call, so cases vary only the number, the swims
    // and the ID. An empty `id` leaves name and birth date to recognize her by.
    return hy3Athlete(number, "Doe", "Jane", id, kBorn2006, std::move(swims));
}

// Time and place can be changed while event and stroke stay: free50(30, 2) is the same swim as
// free50() with another place, and free50(31) is a slower swim for a second girl in that race.
HY3Entry free50(double time = 30, qint64 place = 1)
{
    return hy3Swim(3, Stroke::free, time, std::nullopt, place);
}

// Another event and stroke than free50(), so a swimmer with both has two separate swims.
HY3Entry back50()
{
    return hy3Swim(5, Stroke::back, 35);
}

// The first four cases hold one girl written twice, so 1 is expected however little the second
// copy says: no ID or birth date, no ID, or a shorter ID. In the first case both copies also carry
// the athlete number 1, while across teams the numbers differ. The last case puts event 41 ahead
// of event 3 as in the SDIF test, with Ann as the second person.
INSTANTIATE_TEST_SUITE_P(
    Files, HY3ImportTwice,
    ::testing::Values(
        HY3Case{"one D1 twice in a team, the second without birth date",
                {hy3Team("ACAL", {jane(1, {free50()}),
                                  hy3Athlete(1, "Doe", "Jane", "", std::nullopt, {back50()})})},
                1},
        HY3Case{"a swimmer under two teams, ID on one only",
                {hy3Team("ACAL", {jane(1, {free50()})}), hy3Team("UN", {jane(2, {back50()}, "")})},
                1},
        HY3Case{"a swimmer under two teams, 12- and 14-character IDs",
                {hy3Team("ACAL", {jane(1, {free50()})}), hy3Team("UN", {jane(2, {back50()}, "010106JANEDO")})},
                1},
        HY3Case{"a swimmer under two teams with one swim placed twice",
                {hy3Team("ACAL", {jane(1, {free50()})}), hy3Team("UN", {jane(2, {free50(30, 2)}, "")})},
                1},
        HY3Case{"swim-off read before the race it decides",
                {hy3Team("ACAL", {jane(1, {hy3Swim(41, Stroke::free, 29.8, Round::swimOff), free50()}),
                                  hy3Athlete(2, "Lee", "Ann", "020207ANNLEE", kBorn2007, {free50(31)})})},
                2}));

} // namespace
} // namespace import_twice_patterns_test
} // namespace qvl
