/*
 * Checks how an athlete read from an import file is paired with one the database holds, and what
 * is written when the pairing succeeds or fails. buildAthleteMatchIndex condenses the database's
 * athletes into lookup tables, and matchImportedAthlete answers from that index with an id or
 * nothing. adoptImportedAthlete does the same search, then fills gaps in the athlete found or
 * appends a new one, changing the database, the index and the ImportReport it is handed. An index
 * is a picture of the list at the time it was built, so the order of editing athletes and building
 * it matters throughout. Most outcomes are laid out in tables whose rows differ by the one fact
 * that decides them.
 */
#include "io/athlete_matching.h"

#include "io_fixture.h"
#include "model/dates.h"

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_matching_test {
namespace {

using test::athlete;
using test::localDay;

// Thirteen athletes, each placed to decide one matcher step.
class AthleteMatcher : public ::testing::Test {
protected:
    // The position of each athlete in the list is its name in the tests: expected numbers and
    // idOf() count in this order. A new athlete belongs at the end, or the expected positions
    // after it shift. One that shares a last name or registration key with another can also turn a
    // single hit into an ambiguous one.
    void SetUp() override
    {
        // The athlete is copied into the list at the call, so its fields have to be set before
        // add(); a later change to the local variable would not reach the database.
        auto add = [&](Athlete a) { db.athletes.append(a); };
        Athlete baker = athlete(QStringLiteral("Baker"), QStringLiteral("Tom"), Gender::male);
        baker.registrationID = QStringLiteral("AB123");
        add(baker);                                                          // 0
        // Cole carries no team, birth date or ID, so nothing about him can contradict a file
        // athlete of the same name. That is what lets the row with an unrelated team and a 1999
        // birth date still find him.
        add(athlete(QStringLiteral("Cole"), QStringLiteral("Tom"), Gender::male)); // 1
        Athlete eva = athlete(QStringLiteral("Diaz"), QStringLiteral("Eva"), Gender::female);
        eva.registrationID = QStringLiteral("XY9");
        add(eva); // 2
        Athlete elena = athlete(QStringLiteral("Diaz"), QStringLiteral("Elena"), Gender::female);
        elena.registrationID = QStringLiteral("X Y9");
        add(elena); // 3: the same registration key, entered later
        Athlete robert = athlete(QStringLiteral("Evans"), QStringLiteral("Robert"), Gender::male);
        robert.preferredName = QStringLiteral("Bob");
        add(robert); // 4
        // The two Sam Foxes share teamA but differ in their second team and birth date. teamC
        // singles out this one, while teamA alone leaves both and needs the date to decide.
        Athlete fox1 = athlete(QStringLiteral("Fox"), QStringLiteral("Sam"), Gender::female);
        fox1.teamID = teamA;
        fox1.team2ID = teamC;
        fox1.birthDate = localDay(2010, 3, 5);
        add(fox1); // 5
        Athlete fox2 = athlete(QStringLiteral("Fox"), QStringLiteral("Sam"), Gender::female);
        fox2.teamID = teamA;
        // The second team is left out on purpose of the index test: the stub's team list has to
        // close the gap and read teamA, teamB.
        fox2.team3ID = teamB;
        fox2.birthDate = localDay(2011, 6, 1);
        add(fox2); // 6
        // No row gives her full first name, so she is reached by the scan over last names. "Kat"
        // is the start of "Katherine" and matches; "Kate" is not, since the fourth letter is h,
        // and finds nobody.
        add(athlete(QStringLiteral("Smith"), QStringLiteral("Katherine"), Gender::female)); // 7
        // The Greens have neither team nor ID, so the birth date alone separates them: 2009 here,
        // 2012 for the next one.
        Athlete green1 = athlete(QStringLiteral("Green"), QStringLiteral("Lily"), Gender::female);
        green1.birthDate = localDay(2009, 1, 1);
        add(green1); // 8
        Athlete green2 = athlete(QStringLiteral("Green"), QStringLiteral("Lily"), Gender::female);
        green2.birthDate = localDay(2012, 8, 9);
        add(green2); // 9
        // Being the only Sam Lee does not make him the answer by itself. Another team without a
        // birth date, or another birth date on his own team, rejects him; the equal birth day
        // finds him even under another team.
        Athlete lee = athlete(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::male);
        lee.teamID = teamA;
        lee.birthDate = localDay(2010, 4, 1);
        add(lee); // 10: the only Sam Lee
        Athlete ward = athlete(QStringLiteral("Ward"), QStringLiteral("Sheilah"), Gender::female);
        ward.registrationID = QStringLiteral("USA5512345");
        ward.teamID = teamB;
        ward.birthDate = localDay(2000, 10, 30);
        add(ward); // 11: entered under a national ID
        Athlete quinn = athlete(QStringLiteral("Quinn"), QStringLiteral("Jordan"), Gender::female);
        quinn.teamID = teamC;
        add(quinn); // 12
    }

    // The index is built anew for each call, so a test may append to db after SetUp() and have the
    // addition seen. The search changes nothing in db, which lets one test run many cases in any
    // order.
    std::optional<QUuid> match(const ImportedAthlete& file, const ImportOptions& options = {}) const
    {
        return matchImportedAthlete(file, options, buildAthleteMatchIndex(db));
    }

    // The position must exist in the list; callers have to sort out -1, the mark for no match,
    // before they come here.
    QUuid idOf(int i) const { return db.athletes.at(i).id; }

    // The teams exist as bare ids, with no team records added to db: the matcher's team rule
    // compares ids and needs no more. The values are random and differ from test to test, so
    // expectations have to go through these members.
    QUuid teamA = QUuid::createUuid();
    QUuid teamB = QUuid::createUuid();
    QUuid teamC = QUuid::createUuid();
    TeamDatabase db;
};

// Team, birth date, age, preferred name, school year and genderKnown stay as ImportedAthlete
// initialises them. A row therefore states exactly the extra facts its step depends on.
ImportedAthlete fileAthlete(const QString& last, const QString& first, Gender gender,
                            const QString& registrationID = QString())
{
    ImportedAthlete a;
    a.lastName = last;
    a.firstName = first;
    a.gender = gender;
    a.registrationID = registrationID;
    return a;
}

// The rows follow the order of the search: registration ID, then name key, narrowed by team and
// birth date, then the scan by last name. A row meant for a late step has to miss the earlier
// ones, or it passes without testing its own.
TEST_F(AthleteMatcher, FindsTheAthleteEachStepDecides)
{
    struct Case {
        const char* what;
        ImportedAthlete file;
        int expected; // -1: no match
        // Changes two rules at once. Birth dates are compared by year, so 5 May 2012 finds the
        // Green born 9 August 2012 where exact dates find nobody. A registration hit must also
        // agree in first initial: with AB123, "t" is still Tom Baker but "Carl" is refused, though
        // he is accepted while this is off.
        bool birthYearOnly = false;
    };
    // Takes its athlete by value, so the shared samples below stay unchanged from row to row.
    // Leaving out the date clears the birth date and does not keep one the sample had.
    auto withTeam = [](ImportedAthlete a, QUuid team, std::optional<QDateTime> birth = std::nullopt) {
        a.teamID = team;
        a.birthDate = birth;
        return a;
    };
    // Sets no team, so the rows using it are decided by the birth date alone.
    auto born = [](ImportedAthlete a, QDateTime birth) {
        a.birthDate = birth;
        return a;
    };
    // With teamC she is number 5; with teamA and 1 June 2011 she is number 6; with teamA and 2
    // June 2011 she is nobody. Without team and date both namesakes remain, and two candidates
    // count as no match.
    const ImportedAthlete sam = fileAthlete(QStringLiteral("Fox"), QStringLiteral("Sam"), Gender::female);
    const ImportedAthlete lily = fileAthlete(QStringLiteral("GREEN"), QStringLiteral("lily"), Gender::female);
    const ImportedAthlete leeSam = fileAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::male);
    // The ID a meet manager makes up from the birth date and the names.
    const ImportedAthlete ward = fileAthlete(QStringLiteral("Ward"), QStringLiteral("Sheilah"), Gender::female,
                                             QStringLiteral("103000SHEDWARD"));
    // The made-up ID starts with this date as month, day and two-digit year: 103000 for 30 October
    // 2000. It may stand beside the stored USA5512345 as a second ID of one swimmer, provided
    // name, birth date and team agree too. The row with 103100 carries the next day and is
    // refused, as is a second ID of the national kind.
    const QDateTime wardBorn = localDay(2000, 10, 30);
    // The stored Quinn is female, so finding her with this male value shows that the gender is not
    // compared once genderKnown is false. The team then has to agree: teamC finds her, teamA does
    // not.
    ImportedAthlete sexless = fileAthlete(QStringLiteral("Quinn"), QStringLiteral("Jordan"), Gender::male);
    sexless.genderKnown = false;
    // In the first rows "ab 12 3" becomes the key AB123|M, which is Baker's, and "Thomas" matters
    // to nobody because his last name agrees. For a female the key ends in |F and misses. With the
    // last name Cole the hit is dropped, and the search goes on by name to number 1. XY9 belongs
    // to both Diaz sisters, so it decides nothing until the given name does: Eva is number 2,
    // while Emma is neither.
    const std::vector<Case> cases{
        {"registration in other case and blanks, same last name in other case",
         fileAthlete(QStringLiteral("BAKER"), QStringLiteral("Thomas"), Gender::male, QStringLiteral("ab 12 3")), 0},
        {"registration of another gender",
         fileAthlete(QStringLiteral("BAKER"), QStringLiteral("Thomas"), Gender::female, QStringLiteral("ab 12 3")), -1},
        {"registration hit with another last name falls to the names",
         fileAthlete(QStringLiteral("Cole"), QStringLiteral("Tom"), Gender::male, QStringLiteral("AB123")), 1},
        // Two sisters under one ID: it tells neither, nor a third name.
        {"an ID two athletes of other given names hold: no match by it",
         fileAthlete(QStringLiteral("diaz"), QStringLiteral("Emma"), Gender::female, QStringLiteral("XY9")), -1},
        {"an ID two athletes hold: the one of the file's name",
         fileAthlete(QStringLiteral("diaz"), QStringLiteral("Eva"), Gender::female, QStringLiteral("XY9")), 2},
        {"preferred name key", fileAthlete(QStringLiteral("Evans"), QStringLiteral("Bob"), Gender::male), 4},
        {"first name key", fileAthlete(QStringLiteral(" evans "), QStringLiteral("ROBERT"), Gender::male), 4},
        {"two namesakes, no team, no date", sam, -1},
        {"a team only one of them is on", withTeam(sam, teamC), 5},
        {"both on the team, the second's birth date", withTeam(sam, teamA, localDay(2011, 6, 1)), 6},
        {"both on the team, no birth date equal", withTeam(sam, teamA, localDay(2011, 6, 2)), -1},
        {"a team neither namesake is on: other people, but for the one born that day",
         withTeam(sam, QUuid::createUuid(), localDay(2010, 3, 5)), 5},
        {"a team neither namesake is on, born on another day: other people",
         withTeam(sam, QUuid::createUuid(), localDay(2010, 3, 6)), -1},
        {"a lone namesake of another club, born that day: one swimmer under two teams",
         withTeam(leeSam, teamB, localDay(2010, 4, 1)), 10},
        {"a lone namesake of another club and birth year is another person",
         withTeam(leeSam, teamB, localDay(2012, 2, 2)), -1},
        {"a lone namesake of another club is another person", withTeam(leeSam, teamB), -1},
        {"a lone namesake born on another day is another person", withTeam(leeSam, teamA, localDay(2012, 2, 2)), -1},
        {"a lone namesake on the file's team, born that day", withTeam(leeSam, teamA, localDay(2010, 4, 1)), 10},
        {"a lone namesake without team or birth date is taken",
         withTeam(fileAthlete(QStringLiteral("Cole"), QStringLiteral("Tom"), Gender::male), teamB,
                  localDay(1999, 1, 1)),
         1},
        {"one swimmer under two IDs: the same name, birth date and team", withTeam(ward, teamB, wardBorn), 11},
        {"two IDs, another birth date: two people", withTeam(ward, teamB, localDay(2000, 10, 31)), -1},
        {"two IDs, another team: two people", withTeam(ward, teamA, wardBorn), -1},
        {"two IDs, no birth date in the file: two people", withTeam(ward, teamB), -1},
        {"two national IDs, the same name, birth date and team: two people",
         withTeam(fileAthlete(QStringLiteral("Ward"), QStringLiteral("Sheilah"), Gender::female,
                              QStringLiteral("USA5599999")),
                  teamB, wardBorn),
         -1},
        {"an ID made up for another birth date: two people",
         withTeam(fileAthlete(QStringLiteral("Ward"), QStringLiteral("Sheilah"), Gender::female,
                              QStringLiteral("103100SHEDWARD")),
                  teamB, wardBorn),
         -1},
        {"a relay leg without sex or ID: the swimmer of that name on its team", withTeam(sexless, teamC), 12},
        {"a relay leg without sex: a namesake of another team is another person", withTeam(sexless, teamA), -1},
        {"fallback scan by last name and a short form of the name",
         fileAthlete(QStringLiteral("SMITH"), QStringLiteral("Kat"), Gender::female), 7},
        {"fallback scan by last name and initial",
         fileAthlete(QStringLiteral("SMITH"), QStringLiteral("K."), Gender::female), 7},
        {"fallback scan: two full names, neither the other's short form",
         fileAthlete(QStringLiteral("SMITH"), QStringLiteral("Kate"), Gender::female), -1},
        {"fallback scan needs a first initial", fileAthlete(QStringLiteral("Smith"), QString(), Gender::female), -1},
        {"namesakes born on other days, exact dates", born(lily, localDay(2012, 5, 5)), -1},
        {"birth-year filter leaves one", born(lily, localDay(2012, 5, 5)), 9, true},
        {"birth-year filter leaves none", born(lily, localDay(2015, 5, 5)), -1, true},
        {"first initial agrees with the registration hit",
         fileAthlete(QStringLiteral("Baker"), QStringLiteral("t"), Gender::male, QStringLiteral("AB123")), 0, true},
        {"first initial differs from the registration hit",
         fileAthlete(QStringLiteral("Baker"), QStringLiteral("Carl"), Gender::male, QStringLiteral("AB123")), -1, true},
        {"without the year rule the initial is not tested",
         fileAthlete(QStringLiteral("Baker"), QStringLiteral("Carl"), Gender::male, QStringLiteral("AB123")), 0},
    };
    for (const Case& c : cases) {
        ImportOptions options;
        // Everything else keeps its default, and the rows with AB123 count on registration
        // matching being on by default.
        options.birthYearOnly = c.birthYearOnly;
        const auto found = match(c.file, options);
        // The negative case is split off first because idOf(-1) would read outside the list. The
        // checks do not stop the loop, so one run shows each failing row by its text.
        if (c.expected < 0)
            EXPECT_FALSE(found.has_value()) << c.what;
        else
            EXPECT_EQ(found, std::optional<QUuid>(idOf(c.expected))) << c.what;
    }
}

// With the step on, AB123 and the last name would be enough to find Baker, as the "Carl" row of
// the table shows. An empty answer therefore proves that the ID was not looked up.
TEST_F(AthleteMatcher, RegistrationStepIsSkippedWhenSwitchedOff)
{
    ImportOptions options;
    options.matchOnRegistrationID = false;
    // Only the registration ID could find Baker under this first name, and
    // the scan has no Baker with the initial x.
    EXPECT_FALSE(match(fileAthlete(QStringLiteral("Baker"), QStringLiteral("Xavier"), Gender::male,
                                   QStringLiteral("AB123")),
                       options)
                     .has_value());
}

TEST_F(AthleteMatcher, ASecondSmithMakesTheScanAmbiguous)
{
    // "K" begins both Katherine and Karen, so the scan has two candidates and gives neither.
    // Against Katherine alone an initial is enough, as the "K." row of the table shows.
    db.athletes.append(athlete(QStringLiteral("Smith"), QStringLiteral("Karen"), Gender::female));
    EXPECT_FALSE(match(fileAthlete(QStringLiteral("SMITH"), QStringLiteral("K"), Gender::female)).has_value());
}

// One stored athlete and one file athlete of the same last name and gender
// per case: whether the file athlete is taken for the stored one.
TEST(AthleteMatchNames, ShortFormsInitialsAndRegistrationIDs)
{
    // The defaults stand for a side without ID or birth date, so a row names just what it sets
    // apart.
    struct Side {
        const char* first;
        const char* id = "";
        std::optional<QDateTime> birth = std::nullopt;
    };
    struct Case {
        const char* what;
        Side stored;
        Side file;
        bool same;
    };
    // The made-up IDs of the twins begin with this date, 040208, and the team, last name and
    // initial are equal too. What is left to separate them is that neither of "Ansley" and
    // "Ashleigh" begins the other.
    const QDateTime twinsBorn = localDay(2008, 4, 2);
    // Two different IDs outweigh an equal name, a short form or an initial, while an ID on one
    // side alone contradicts nothing. Two IDs also agree when one is the start of the other in any
    // case: the 12 characters of ebd4475efcb3 open the 14 of EBD4475EFCB31B.
    const std::vector<Case> cases{
        {"short form of the stored name", {"Samuel"}, {"Sam"}, true},
        {"stored short form of the file's name", {"Sam"}, {"Samuel"}, true},
        {"initial with a full stop", {"Sara"}, {"S."}, true},
        {"initial alone", {"Sara"}, {"S"}, true},
        {"stored initial", {"S."}, {"Sara"}, true},
        {"two full names sharing an initial", {"Sam"}, {"Sara"}, false},
        {"an initial of another letter", {"Sara"}, {"T."}, false},
        {"same name, different IDs", {"Sam", "ABC123"}, {"Sam", "XYZ789"}, false},
        {"same name, only the stored ID", {"Sam", "ABC123"}, {"Sam"}, true},
        {"same name, only the file's ID", {"Sam"}, {"Sam", "XYZ789"}, true},
        {"same name, the short and the long form of one ID", {"Sam", "EBD4475EFCB31B"}, {"Sam", "ebd4475efcb3"}, true},
        {"short form, different IDs", {"Samuel", "ABC123"}, {"Sam", "XYZ789"}, false},
        {"initial, different IDs", {"Sara", "ABC123"}, {"S.", "XYZ789"}, false},
        {"twins: one birth date, other names and IDs",
         {"Ansley", "040208ANSLCOLE", twinsBorn}, {"Ashleigh", "040208ASHLCOLE", twinsBorn}, false},
        {"twins without IDs", {"Ansley", "", twinsBorn}, {"Ashleigh", "", twinsBorn}, false},
    };
    // Both sides of each row are on this team, so a refusal cannot come from the team rule.
    const QUuid team = QUuid::createUuid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database per row leaves a single candidate; a refusal then means the two sides
        // disagree, not that the choice was ambiguous.
        TeamDatabase db;
        Athlete stored = athlete(QStringLiteral("Lee"), QString::fromLatin1(c.stored.first), Gender::female);
        stored.registrationID = QString::fromLatin1(c.stored.id);
        stored.birthDate = c.stored.birth;
        stored.teamID = team;
        db.athletes.append(stored);
        ImportedAthlete file = fileAthlete(QStringLiteral("Lee"), QString::fromLatin1(c.file.first), Gender::female,
                                           QString::fromLatin1(c.file.id));
        file.birthDate = c.file.birth;
        file.teamID = team;
        const auto found = matchImportedAthlete(file, {}, buildAthleteMatchIndex(db));
        if (c.same)
            EXPECT_EQ(found, std::optional<QUuid>(stored.id));
        else
            EXPECT_FALSE(found.has_value());
    }
}

// Our own HY3 or SD3 file names a swimmer as it wrote the name: in Latin
// letters for a name in another script, cut to its field when longer. The ID
// and the birth day find the swimmer it came from; a likeness of names alone
// finds no one.
TEST(AthleteMatchNames, NamesOurWritersTransliteratedOrCutFindTheirAthlete)
{
    // All three stored athletes share this birth day, so it cannot pick one by itself: name,
    // gender and ID have to do the rest.
    const QDateTime born = localDay(2008, 3, 14);
    TeamDatabase db;
    Athlete sergey = athlete(QStringLiteral("Щукин"), QStringLiteral("Сергей"), Gender::male);
    sergey.registrationID = QStringLiteral("100101");
    sergey.birthDate = born;
    db.athletes.append(sergey);
    // Has no registration ID, so she is found by the birth day together with the written name.
    // "Voskresenskaya-Preob" is the first 20 characters of her last name in Latin letters.
    Athlete alexandra =
        athlete(QStringLiteral("Воскресенская-Преображенская"), QStringLiteral("Александра"), Gender::female);
    alexandra.birthDate = born;
    db.athletes.append(alexandra);
    Athlete anna = athlete(QStringLiteral("Montgomery-Whitfield"), QStringLiteral("Annabella"), Gender::female);
    anna.registrationID = QStringLiteral("100103");
    anna.birthDate = born;
    db.athletes.append(anna);

    struct Case {
        const char* what;
        const char* last;
        const char* first;
        const char* id;
        std::optional<QDateTime> birth;
        Gender gender;
        std::optional<QUuid> expected;
    };
    // A name that agrees only after transliteration or cutting needs the birth day: Shchukin with
    // the right ID but no date finds nobody. An ID may be absent, but it may not contradict.
    // 100103 belongs to the Montgomery-Whitfield record, so it blocks Sergey although his name and
    // birth day fit.
    const std::vector<Case> cases{
        {"transliterated, with ID and birth day", "Shchukin", "Sergey", "100101", born, Gender::male, sergey.id},
        {"transliterated, upper case", "SHCHUKIN", "SERGEY", "100101", born, Gender::male, sergey.id},
        {"transliterated, birth day only", "Shchukin", "Sergey", "", born, Gender::male, sergey.id},
        {"transliterated, no birth day", "Shchukin", "Sergey", "100101", std::nullopt, Gender::male, std::nullopt},
        {"transliterated, another birth day", "Shchukin", "Sergey", "100101", localDay(2008, 3, 15), Gender::male,
         std::nullopt},
        {"transliterated, another given name", "Shchukin", "Ivan", "", born, Gender::male, std::nullopt},
        {"transliterated and cut to 20", "Voskresenskaya-Preob", "Aleksandra", "", born, Gender::female,
         alexandra.id},
        {"a cut Latin last name with its ID", "Montgomery-Whitf", "Annabella", "100103", born, Gender::female,
         anna.id},
        {"a cut given name", "Montgomery-Whitfield", "Annabel", "", born, Gender::female, anna.id},
        {"another person's ID", "Shchukin", "Sergey", "100103", born, Gender::male, std::nullopt},
    };
    // One index serves all rows because matching alone leaves the database as it is. The expected
    // ids come from the local athletes, whose copies in the list carry the same id.
    const AthleteMatchIndex index = buildAthleteMatchIndex(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportedAthlete file = fileAthlete(QString::fromUtf8(c.last), QString::fromUtf8(c.first), c.gender,
                                           QString::fromLatin1(c.id));
        file.birthDate = c.birth;
        EXPECT_EQ(matchImportedAthlete(file, {}, index), c.expected);
    }

    // The written name comes first and the stored one second. Outer blanks, case and lost accents
    // are forgiven, but an empty written name agrees with nothing. "Shchukina" fails because it is
    // longer than the stored name in Latin letters, and a cut can only shorten.
    EXPECT_TRUE(writtenNameAgrees(QStringLiteral("Shchukin"), QStringLiteral("Щукин")));
    EXPECT_TRUE(writtenNameAgrees(QStringLiteral(" šimunovic "), QStringLiteral("Šimunović")));
    EXPECT_FALSE(writtenNameAgrees(QString(), QStringLiteral("Щукин")));
    EXPECT_FALSE(writtenNameAgrees(QStringLiteral("Shchukina"), QStringLiteral("Щукин")));
}

// A name whose letters a writer could not encode (U+FFFD in their place, or
// its bytes EF BF BD read in the Windows code page) is the swimmer of the
// same sex, birth day and ID whose name agrees but for those letters, held
// or given; the stored name's lost letters are filled from the file's whole
// name, and told.
TEST(AthleteMatchNames, ADamagedNameWithTheSameIDAndBirthDayIsTheSwimmer)
{
    const QDateTime born = localDay(2000, 10, 30);
    const QString mark(QChar(0xFFFD));
    // The stored first name, ID, birth day and gender are the same for each row and are set in the
    // loop. The fields here are the stored last name and what the file says.
    struct Case {
        const char* what;
        QString storedLast;
        QString fileLast;
        QString fileFirst;
        const char* fileID;
        QDateTime fileBorn;
        bool matched;
    };
    // One mark can stand for the single letter ä, and so can two in a row, since a writer may
    // leave one per byte. The three characters ï, ¿ and ½ are the bytes EF BF BD in the code page
    // and count as damage too. In "Wiesard" the four letters "iesa" would have to fit one mark,
    // which is refused. Beyond the name, the ID must be present and agree, if only as the start of
    // the stored one, and the birth day must be equal.
    const std::vector<Case> cases{
        {"the database's name damaged", QStringLiteral("W") + mark + QStringLiteral("rd"), QStringLiteral("W\u00e4rd"),
         QStringLiteral("Sheilah"), "A9300EB19E64F", born, true},
        {"the file's name damaged", QStringLiteral("W\u00e4rd"), QStringLiteral("W") + mark + QStringLiteral("rd"),
         QStringLiteral("Sheilah"), "A9300EB19E64F", born, true},
        {"damaged bytes read in the code page", QStringLiteral("W\u00e4rd"), QStringLiteral("W\u00ef\u00bf\u00bdrd"),
         QStringLiteral("Sheilah"), "A9300EB19E64F", born, true},
        {"the file's ID the start of the stored one", QStringLiteral("W") + mark + QStringLiteral("rd"),
         QStringLiteral("W\u00e4rd"), QStringLiteral("Sheilah"), "A9300EB19E64", born, true},
        {"two marks for one letter", QStringLiteral("W") + mark + mark + QStringLiteral("rd"),
         QStringLiteral("W\u00e4rd"), QStringLiteral("Sheilah"), "A9300EB19E64F", born, true},
        {"a damaged first name", QStringLiteral("W\u00e4rd"), QStringLiteral("W\u00e4rd"),
         QStringLiteral("Sh") + mark + QStringLiteral("ilah"), "A9300EB19E64F", born, true},
        {"another birth day", QStringLiteral("W") + mark + QStringLiteral("rd"), QStringLiteral("W\u00e4rd"),
         QStringLiteral("Sheilah"), "A9300EB19E64F", localDay(2000, 10, 31), false},
        {"another ID", QStringLiteral("W") + mark + QStringLiteral("rd"), QStringLiteral("W\u00e4rd"),
         QStringLiteral("Sheilah"), "B9300EB19E64F", born, false},
        {"no ID", QStringLiteral("W") + mark + QStringLiteral("rd"), QStringLiteral("W\u00e4rd"),
         QStringLiteral("Sheilah"), "", born, false},
        {"more letters than the marks can stand for", QStringLiteral("W") + mark + QStringLiteral("rd"),
         QStringLiteral("Wiesard"), QStringLiteral("Sheilah"), "A9300EB19E64F", born, false},
        {"another given name", QStringLiteral("W") + mark + QStringLiteral("rd"), QStringLiteral("W\u00e4rd"),
         QStringLiteral("Susan"), "A9300EB19E64F", born, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        Athlete stored = athlete(c.storedLast, QStringLiteral("Sheilah"), Gender::female);
        stored.registrationID = QStringLiteral("A9300EB19E64F");
        stored.birthDate = born;
        db.athletes.append(stored);
        // Not const, because adopting an athlete who matches nobody enters the new one in the
        // index.
        AthleteMatchIndex index = buildAthleteMatchIndex(db);
        ImportedAthlete file = fileAthlete(c.fileLast, c.fileFirst, Gender::female, QString::fromLatin1(c.fileID));
        file.birthDate = c.fileBorn;
        ImportReport report;
        const std::optional<QUuid> found = adoptImportedAthlete(file, index, db, {}, report);
        // An unmatched athlete is added under the default options and comes back with an id of its
        // own. The test therefore compares with the stored id, as an empty answer is not to be
        // expected here.
        EXPECT_EQ(found == std::optional<QUuid>(stored.id), c.matched);
        // Without a match the first record still holds the name it was stored with, damaged or
        // not, so the checks below do not apply.
        if (!c.matched)
            continue;
        const Athlete& a = db.athletes.front();
        const bool storedDamaged = c.storedLast.contains(mark);
        // Only the database's damaged letters are filled; a whole name stays.
        EXPECT_EQ(a.lastName, QStringLiteral("W\u00e4rd"));
        EXPECT_EQ(a.firstName, QStringLiteral("Sheilah"));
        // Mending is reported for the stored name alone. A damaged name in the file changes
        // nothing in the database, so that row expects no message.
        EXPECT_EQ(report.exceptions.filter(QStringLiteral("Damaged name mended")).size(), storedDamaged ? 1 : 0)
            << report.exceptions.join(u'\n').toStdString();
    }
}

TEST(AthleteMatchNames, NamesakesWithTheirOwnIDsAreNeverNarrowedToOne)
{
    // Two stored namesakes with IDs of their own and a file namesake whose
    // team and birth date would pick the first: its own ID says otherwise.
    TeamDatabase db;
    const QUuid team = QUuid::createUuid();
    for (const char* id : {"AAA111", "BBB222"}) {
        // Both namesakes get the same team and birth day, so among name, team and date nothing
        // tells them apart; their IDs are the one difference.
        Athlete a = athlete(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::male);
        a.registrationID = QString::fromLatin1(id);
        a.teamID = team;
        a.birthDate = localDay(2010, 1, 1);
        db.athletes.append(a);
    }
    ImportedAthlete file = fileAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::male,
                                       QStringLiteral("CCC333"));
    file.teamID = team;
    file.birthDate = localDay(2010, 1, 1);
    EXPECT_FALSE(matchImportedAthlete(file, {}, buildAthleteMatchIndex(db)).has_value());
    // Its ID agreeing with the second's, it is the second, found by name.
    ImportOptions byNameOnly;
    // This turns off the lookup by ID, not the comparison of IDs between namesakes. The name finds
    // both; AAA111 contradicts BBB222 and drops out, and the second remains.
    byNameOnly.matchOnRegistrationID = false;
    file.registrationID = QStringLiteral("BBB222");
    EXPECT_EQ(matchImportedAthlete(file, byNameOnly, buildAthleteMatchIndex(db)),
              std::optional<QUuid>(db.athletes.at(1).id));
}

TEST_F(AthleteMatcher, IndexKeepsTheLaterRegistrationAndListsARepeatedKeyTwice)
{
    Athlete same = athlete(QStringLiteral("Hart"), QStringLiteral("Ava"), Gender::female);
    // Lower-cased, the preferred and the first name give one key, hart|ava|F, so her id is entered
    // under it twice. The search has to count distinct athletes, or she would look ambiguous
    // against herself.
    same.preferredName = QStringLiteral("AVA");
    db.athletes.append(same);
    // Built after the append, so the list holds her. Eva and Elena Diaz both yield XY9|F, and the
    // later entry, number 3, replaces the earlier in byRegistration.
    const AthleteMatchIndex index = buildAthleteMatchIndex(db);
    EXPECT_EQ(index.byRegistration.value(QStringLiteral("XY9|F")), idOf(3));
    EXPECT_EQ(index.byName.value(QStringLiteral("hart|ava|F")), (std::vector<QUuid>{same.id, same.id}));
    EXPECT_EQ(index.stubs.value(idOf(6)).teams, (std::vector<QUuid>{teamA, teamB}));
    // The repeat does not make two candidates of one athlete.
    EXPECT_EQ(matchImportedAthlete(fileAthlete(QStringLiteral("Hart"), QStringLiteral("Ava"), Gender::female), {},
                                   index),
              std::optional<QUuid>(same.id));
}

TEST(AthleteMatchPredicates, NameKeysTrimSpacesAndTabsAndLowerCase)
{
    EXPECT_EQ(athleteNameKey(QStringLiteral(" \tSMITH "), QStringLiteral("Kate\t"), Gender::female),
              QStringLiteral("smith|kate|F"));
    // Blanks are trimmed at the ends but not folded inside, so a double blank makes another key
    // and the lookup by name will not join the two spellings.
    EXPECT_NE(athleteNameKey(QStringLiteral("de  la"), QStringLiteral("a"), Gender::male),
              athleteNameKey(QStringLiteral("de la"), QStringLiteral("a"), Gender::male));
    // The line break stays because the trimming covers spaces and tabs alone. Gender::mixed is
    // written as X in the key.
    EXPECT_EQ(athleteNameKey(QStringLiteral("Ng\n"), QStringLiteral("A"), Gender::mixed), QStringLiteral("ng\n|a|X"));
    // Only U+0020 leaves a registration ID.
    EXPECT_EQ(athleteRegistrationKey(QStringLiteral(" ab 1\t2 "), Gender::male), QStringLiteral("AB1\t2|M"));
    // A blank ID gives an empty key and not "|M", a key that all males without an ID would
    // otherwise share.
    EXPECT_EQ(athleteRegistrationKey(QStringLiteral("   "), Gender::male), QString());
}

TEST(AthleteMatchPredicates, InitialsTeamsAndBirthDates)
{
    // The leading blank in the last name is deliberate: the stub keeps the name as stored, and the
    // fallback has to trim and lower-case it before comparing with "smith".
    AthleteStub stub;
    stub.last = QStringLiteral(" Smith");
    stub.first = QStringLiteral("Kate");
    stub.gender = Gender::female;
    AthleteStub nameless = stub;
    nameless.first.clear();

    EXPECT_TRUE(firstInitialMatches(stub, QStringLiteral(" k")));
    EXPECT_FALSE(firstInitialMatches(stub, QStringLiteral("Cate")));
    // A missing first name on either side cannot contradict, so this test passes it. The fallback
    // scan is stricter: the nameless stub is refused below, as a last name alone would pick up any
    // relative.
    EXPECT_TRUE(firstInitialMatches(stub, QStringLiteral(" ")));
    EXPECT_TRUE(firstInitialMatches(nameless, QStringLiteral("Cate")));
    EXPECT_FALSE(athleteStubFallbackMatch(nameless, Gender::female, QStringLiteral("smith"), QStringLiteral("c"),
                                          std::nullopt, std::nullopt, false));

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    // Keeps gender, last name and initial fixed on values that agree with the stub, so each result
    // below is decided by team, birth date or the year rule.
    const auto pass = [&](const AthleteStub& s, std::optional<QUuid> team, std::optional<QDateTime> birth, bool year) {
        return athleteStubFallbackMatch(s, Gender::female, QStringLiteral("smith"), QStringLiteral("k"), team, birth,
                                        year);
    };
    EXPECT_TRUE(pass(stub, c, std::nullopt, false)); // no teams: passes
    AthleteStub onTeams = stub;
    onTeams.teams = {a, b};
    EXPECT_TRUE(pass(onTeams, b, std::nullopt, false));
    EXPECT_FALSE(pass(onTeams, c, std::nullopt, false));
    EXPECT_FALSE(athleteStubFallbackMatch(stub, Gender::male, QStringLiteral("smith"), QStringLiteral("k"),
                                          std::nullopt, std::nullopt, false));

    AthleteStub born = stub;
    // 5 March and 20 November 2010 differ as dates but share the year, which separates the two
    // settings of the year rule.
    born.birthDate = localDay(2010, 3, 5);
    EXPECT_FALSE(pass(born, std::nullopt, localDay(2010, 11, 20), false));
    EXPECT_TRUE(pass(born, std::nullopt, localDay(2010, 11, 20), true));
    EXPECT_TRUE(pass(stub, std::nullopt, localDay(2010, 11, 20), false)); // no stored date passes

    // A missing date is no match here, even by year, whereas the fallback above lets a stub
    // without a date pass. Whoever calls this has to decide first what a missing date means. Two
    // times on one day are equal, since the calendar day is compared.
    EXPECT_FALSE(birthDatesMatch(std::nullopt, localDay(2010, 3, 5), true));
    EXPECT_TRUE(birthDatesMatch(localDay(2010, 3, 5, 1), localDay(2010, 3, 5, 23), false));
    EXPECT_FALSE(birthDatesMatch(localDay(2010, 3, 5), localDay(2010, 3, 6), false));
}

TEST(AthleteAdoption, NewAthleteOfRowOneIsMatchedOnRowTwo)
{
    TeamDatabase db;
    // Without ageing up to today the database's age-up date counts (with it,
    // today does: see the imported ages test).
    db.preferences.autoAgeUpToToday = false;
    // Fixes the day on which ages are reckoned, so the expected age does not drift with the clock:
    // born 1 June 2012, she is 12 on 31 December 2024.
    db.preferences.systemAgeUpDate = localDay(2024, 12, 31);
    AthleteMatchIndex index = buildAthleteMatchIndex(db);
    ImportReport report;
    // The ID is stored as written, "R 1", while its key drops the blank. Matching and storing use
    // different forms of the same text.
    ImportedAthlete jo = fileAthlete(QStringLiteral("Hill"), QStringLiteral("Jo"), Gender::female, QStringLiteral("R 1"));
    jo.preferredName = QStringLiteral("Jo");
    jo.birthDate = localDay(2012, 6, 1);
    jo.schoolYear = QStringLiteral("fr");

    const auto first = adoptImportedAthlete(jo, index, db, {}, report);
    // Uses the same index without rebuilding it. The first call must have entered the new athlete
    // there, or each further row of one swimmer would add her again.
    const auto second = adoptImportedAthlete(jo, index, db, {}, report);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first, second);
    EXPECT_EQ(report.athletesAdded, 1);
    // Found again, she is not "matched": the database did not hold her.
    EXPECT_EQ(report.athletesMatched, 0);
    ASSERT_EQ(db.athletes.size(), 1);
    const Athlete& made = db.athletes.front();
    EXPECT_EQ(made.preferredName, QString()); // equal to the first name
    EXPECT_EQ(made.registrationID, QStringLiteral("R 1"));
    EXPECT_EQ(made.age, 12);
    EXPECT_EQ(made.schoolYear, QStringLiteral("FR"));
}

TEST(AthleteAdoption, NewAthleteFieldsFromTheFileAndTheOptions)
{
    TeamDatabase db;
    const QUuid assigned = QUuid::createUuid();
    const QUuid preset = QUuid::createUuid();
    // An empty index fits an empty database, so it need not be built.
    AthleteMatchIndex index;
    ImportReport report;
    ImportOptions options;
    options.assignTeamID = assigned;
    ImportedAthlete kim = fileAthlete(QStringLiteral("Park"), QStringLiteral("Kim"), Gender::female);
    kim.preferredName = QStringLiteral("KIM");
    // The preset id is free and becomes the new athlete's. The file names no team, so the assigned
    // one is used.
    const auto id = adoptImportedAthlete(kim, index, db, options, report, preset);
    EXPECT_EQ(id, std::optional<QUuid>(preset));
    EXPECT_EQ(db.athletes.front().preferredName, QStringLiteral("KIM")); // differs in case: kept
    EXPECT_EQ(db.athletes.front().teamID, std::optional<QUuid>(assigned));
    // Without a birth date or an age in the file there is nothing to reckon from, and the age
    // stays 0.
    EXPECT_EQ(db.athletes.front().age, 0);

    // A preset id already taken leaves the new athlete its own.
    ImportedAthlete lee = fileAthlete(QStringLiteral("Lee"), QStringLiteral("Al"), Gender::male);
    // No birth date is given, so the age from the file is taken as it is.
    lee.age = 9;
    const auto other = adoptImportedAthlete(lee, index, db, options, report, preset);
    ASSERT_TRUE(other.has_value());
    // Kim already holds the preset id. Results refer to athletes by id, so handing it out twice
    // would make the two indistinguishable.
    EXPECT_NE(*other, preset);
    EXPECT_EQ(db.athletes.back().age, 9);
}

TEST(AthleteAdoption, MatchFillsOnlyGapsAndLeavesTheIndexAlone)
{
    TeamDatabase db;
    Athlete stored = athlete(QStringLiteral("Ruiz"), QStringLiteral("Ana"), Gender::female);
    stored.schoolYear = QStringLiteral("SO");
    db.athletes.append(stored);
    AthleteMatchIndex index = buildAthleteMatchIndex(db);
    const QUuid team = QUuid::createUuid();
    // She is found by name: the stored athlete has no ID, so the file's "ab 7" contradicts nothing
    // and is then filled in as written.
    ImportedAthlete file = fileAthlete(QStringLiteral("Ruiz"), QStringLiteral("Ana"), Gender::female,
                                       QStringLiteral("ab 7"));
    file.birthDate = localDay(2011, 2, 3);
    file.preferredName = QStringLiteral("Annie");
    file.schoolYear = QStringLiteral("jr");
    file.teamID = team;
    ImportReport report;
    EXPECT_EQ(adoptImportedAthlete(file, index, db, {}, report), std::optional<QUuid>(stored.id));
    const Athlete& a = db.athletes.front();
    EXPECT_EQ(a.registrationID, QStringLiteral("ab 7"));
    EXPECT_EQ(a.birthDate, file.birthDate);
    EXPECT_EQ(a.preferredName, QStringLiteral("Annie"));
    // The stored school year wins over the file's "jr"; a value already present is not replaced.
    EXPECT_EQ(a.schoolYear, QStringLiteral("SO"));
    EXPECT_EQ(a.teamID, std::optional<QUuid>(team));
    // The filled registration ID is not entered: another name finds nobody.
    EXPECT_FALSE(index.byRegistration.contains(QStringLiteral("AB7|F")));
}

// The gaps of a matched athlete are filled where the athlete stands now,
// after the list changed between two swims of the file (an athlete before
// it removed, another appended): never in another athlete's record.
TEST(AthleteAdoption, AMatchedAthleteIsFilledWhereItStandsAfterTheListChanged)
{
    TeamDatabase db;
    const Athlete first = athlete(QStringLiteral("Abel"), QStringLiteral("Cy"), Gender::male);
    const Athlete ana = athlete(QStringLiteral("Ruiz"), QStringLiteral("Ana"), Gender::female);
    db.athletes.append(first);
    db.athletes.append(ana);
    AthleteMatchIndex index = buildAthleteMatchIndex(db);
    ImportReport report;
    ImportedAthlete file = fileAthlete(QStringLiteral("Ruiz"), QStringLiteral("Ana"), Gender::female);
    // This first pass finds her at position 1 and has nothing to fill, so her ID and school year
    // are still empty for the second.
    ASSERT_EQ(adoptImportedAthlete(file, index, db, {}, report), std::optional<QUuid>(ana.id));

    // Moves Ana from position 1 to 0, and the append puts Zane at 1. The index is deliberately not
    // rebuilt: writing by a remembered position would put RZ-41 into Zane's record, so the athlete
    // has to be located by id at the time of writing.
    db.athletes.removeAt(0);
    db.athletes.append(athlete(QStringLiteral("Zane"), QStringLiteral("Lu"), Gender::female));
    file.registrationID = QStringLiteral("RZ-41");
    file.schoolYear = QStringLiteral("SO");
    ASSERT_EQ(adoptImportedAthlete(file, index, db, {}, report), std::optional<QUuid>(ana.id));
    EXPECT_EQ(db.athletes.at(0).id, ana.id);
    EXPECT_EQ(db.athletes.at(0).registrationID, QStringLiteral("RZ-41"));
    EXPECT_EQ(db.athletes.at(0).schoolYear, QStringLiteral("SO"));
    EXPECT_TRUE(db.athletes.at(1).registrationID.isEmpty());
    EXPECT_TRUE(db.athletes.at(1).schoolYear.isEmpty());
}

TEST(AthleteAdoption, UnmatchedAthleteWithoutAddingIsReported)
{
    TeamDatabase db;
    AthleteMatchIndex index;
    ImportOptions options;
    options.addNewAthletes = false;
    ImportReport report;
    EXPECT_FALSE(adoptImportedAthlete(fileAthlete(QStringLiteral("Lee"), QStringLiteral("Anna"), Gender::female), index,
                                      db, options, report)
                     .has_value());
    // The default options allow adding, yet an athlete without a last name is not added either.
    // The same message reports it, with nothing before the comma.
    EXPECT_FALSE(adoptImportedAthlete(fileAthlete(QString(), QStringLiteral("Nobody"), Gender::male), index, db, {},
                                      report)
                     .has_value());
    // The messages stand in the order of the calls, so a swap of the two calls above would fail
    // here.
    EXPECT_EQ(report.exceptions,
              QStringList({QStringLiteral("Athlete not on roster: Lee, Anna (F)"),
                           QStringLiteral("Athlete not on roster: , Nobody (M)")}));
    EXPECT_TRUE(db.athletes.isEmpty());
}

} // namespace
} // namespace athlete_matching_test
} // namespace qvl
