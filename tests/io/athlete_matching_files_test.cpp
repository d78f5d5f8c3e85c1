// Small meet files whose swimmers only careful matching tells apart or
// together: namesakes of two clubs, one swimmer under two IDs, relay legs
// that give neither sex nor ID, sisters and twins under one rank in the ID
// field, relay legs listed under another code or team block of the school.

#include "formats/lenex/lenex_meet.h"
#include "io/hy3_import.h"
#include "io/import/lenex_import.h"
#include "io/sdif_import.h"

#include "common/test_support.h"
#include "model/database_index.h"
#include "model/text_fields.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_matching_files_test {
namespace {

ImportReport importHY3(const QString& fixture, TeamDatabase& db)
{
    return importHY3File(HY3File::parse(decodeTextFile(test::readFixture(fixture))), fixture, db, ImportOptions{});
}

ImportReport importLenex(const QString& fixture, TeamDatabase& db)
{
    const std::optional<LenexMeet> meet = LenexMeet::read(test::readFixture(fixture));
    if (!meet) {
        ADD_FAILURE() << "the LENEX fixture does not read";
        return {};
    }
    return importLenexResults(*meet, fixture, db, ImportOptions{});
}

// Each swim as "Last First/birth year: event time", sorted.
QStringList swimsByAthlete(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    QStringList out;
    for (const SwimResult& swim : db.results) {
        const Athlete* a = index.athlete(swim.athleteID);
        if (!swim.isRelay && a)
            out << a->lastName + QLatin1Char(' ') + a->firstName + QLatin1Char('/')
                    + QString::number(a->birthDate ? a->birthDate->date().year() : 0) + QStringLiteral(": ")
                    + QString::number(swim.eventNumber) + QLatin1Char(' ') + QString::number(swim.time, 'f', 2);
    }
    out.sort();
    return out;
}

bool addsNothing(const ImportReport& r)
{
    return r.teamsAdded + r.athletesAdded + r.meetsAdded + r.eventsAdded + r.resultsAdded + r.relaysAdded
               + r.resultsUpdated
           == 0;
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

TEST(AthleteMatchingFiles, SistersAndTwinsUnderOneRankStayApart)
{
    // Two sisters share the rank "II" in the license field, twins born one
    // day the rank "Iюн"; a fifth swimmer has a real ID. A rank is no ID: it
    // is kept on the athlete as written, never matched on.
    TeamDatabase db;
    const ImportReport first = importLenex(QStringLiteral("matching/sisters_sharing_a_rank.lef"), db);
    EXPECT_EQ(first.athletesAdded, 5);
    ASSERT_EQ(db.athletes.size(), 5);
    EXPECT_EQ(swimsByAthlete(db),
              (QStringList{"Orlova Vera/2010: 2 71.00", "Petrova Anna/2010: 1 31.20", "Petrova Anna/2010: 2 69.40",
                           "Petrova Maria/2012: 1 33.80", "Smirnova Irina/2011: 1 34.00",
                           "Smirnova Irina/2011: 2 68.90", "Smirnova Olga/2011: 1 32.10"}));
    QStringList ids;
    for (const Athlete& a : db.athletes)
        ids << a.registrationID;
    EXPECT_EQ(ids, (QStringList{"II", "II", "Iюн", "Iюн", "1123581"}));

    const ImportReport again = importLenex(QStringLiteral("matching/sisters_sharing_a_rank.lef"), db);
    EXPECT_TRUE(addsNothing(again)) << again.summaryText().toStdString();
    EXPECT_EQ(again.athletesMatched, 5);
    EXPECT_EQ(db.athletes.size(), 5);
    EXPECT_EQ(db.results.size(), 7);
}

TEST(AthleteMatchingFiles, OneSwimmerUnderTwoNationalIDsIsOneTwinsAndRivalsAreNot)
{
    // Moss, Hanna twice (two 14-character IDs, one team and birth day, other
    // races); twins Ivy and Ada Lane of one birth day; two Max Reeds of one
    // birth day who swim one race: two people.
    TeamDatabase db;
    const ImportReport first = importHY3(QStringLiteral("matching/one_swimmer_two_national_ids.hy3"), db);
    EXPECT_EQ(first.athletesAdded, 5);
    ASSERT_EQ(db.athletes.size(), 5);
    EXPECT_EQ(swimsByAthlete(db),
              (QStringList{"Lane Ada/2011: 1 29.00", "Lane Ivy/2011: 1 28.40", "Moss Hanna/2010: 1 27.10",
                           "Moss Hanna/2010: 3 59.80", "Reed Max/2012: 2 31.20", "Reed Max/2012: 2 33.90"}));
    const Athlete& moss = db.athletes.front();
    EXPECT_EQ(moss.registrationID, QStringLiteral("A1B2C3D4E5F6G7"));
    EXPECT_EQ(moss.notes, QStringLiteral("Also listed under registration ID Q9W8E7R6T5Y4U3."));

    const Athlete before = moss;
    const ImportReport again = importHY3(QStringLiteral("matching/one_swimmer_two_national_ids.hy3"), db);
    EXPECT_TRUE(addsNothing(again)) << again.summaryText().toStdString();
    EXPECT_EQ(again.athletesMatched, 5);
    EXPECT_EQ(db.athletes.front(), before);
}

// Two dual meets' files give one swimmer IDs one character apart
// (A9300EB19E64F, then A9300EB190E64F), with her name, birth day and team:
// she is one athlete, her second ID kept in her notes and the pair named in
// the import's report. An ID that differs otherwise, or one character apart
// on another birth day, is another swimmer.
TEST(AthleteMatchingFiles, IDsOneCharacterApartOfOneSwimmerAreOne)
{
    const auto second = [](const char* id, std::optional<QDateTime> birth) {
        HY3File file = HY3File::parse(decodeTextFile(
            test::readFixture(QStringLiteral("matching/one_swimmer_ids_one_character_apart-2.hy3"))));
        HY3Athlete& ward = file.teams.at(0).athletes.at(0);
        if (id)
            ward.registrationID = QString::fromLatin1(id);
        if (birth)
            ward.birthDate = birth;
        return file;
    };
    const struct {
        const char* what;
        HY3File file;
        qsizetype athletes;
    } cases[] = {
        {"one character more", second(nullptr, std::nullopt), 1},
        {"one character fewer", second("A9300EB9E64F", std::nullopt), 1},
        {"one character changed", second("A9300EB19E65F", std::nullopt), 2},
        {"one character more, born on another day", second(nullptr, QDateTime(QDate(2000, 10, 31), QTime(12, 0))), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        importHY3(QStringLiteral("matching/one_swimmer_ids_one_character_apart-1.hy3"), db);
        ASSERT_EQ(db.athletes.size(), 1);
        const ImportReport report = importHY3File(c.file, QStringLiteral("second.hy3"), db, ImportOptions{});
        ASSERT_EQ(db.athletes.size(), c.athletes) << report.summaryText().toStdString();
        ASSERT_EQ(db.meets.size(), 2);
        ASSERT_EQ(db.results.size(), 2);
        const bool one = c.athletes == 1;
        EXPECT_EQ(db.results.at(0).athleteID == db.results.at(1).athleteID, one);
        const Athlete& ward = db.athletes.front();
        EXPECT_EQ(ward.registrationID, QStringLiteral("A9300EB19E64F"));
        const QString fileID = trimmedSpacesAndTabs(c.file.teams.at(0).athletes.at(0).registrationID);
        EXPECT_EQ(ward.notes, one ? QStringLiteral("Also listed under registration ID %1.").arg(fileID) : QString());
        const QString pair = QStringLiteral("One swimmer under two IDs: Ward, Sheilah is A9300EB19E64F here and %1 in "
                                            "the file (same name, birth date and team); kept as one athlete")
                                 .arg(fileID);
        EXPECT_EQ(report.exceptions.contains(pair), one) << report.exceptions.join(u'\n').toStdString();
        if (!one)
            continue;
        // Once told, the pair is not told again, and nothing changes.
        const Athlete before = ward;
        const ImportReport again = importHY3File(c.file, QStringLiteral("second.hy3"), db, ImportOptions{});
        EXPECT_TRUE(addsNothing(again)) << again.summaryText().toStdString();
        EXPECT_FALSE(again.exceptions.contains(pair));
        EXPECT_EQ(db.athletes.front(), before);
    }
}

// The relays' legs by slot, as first names ("-" for an empty slot).
QList<QStringList> relayLegs(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    QList<QStringList> out;
    for (const SwimResult& swim : db.results) {
        if (!swim.isRelay)
            continue;
        QStringList names{index.teamCode(swim.teamID)};
        for (const auto& leg : swim.relayLegs) {
            const Athlete* a = index.athlete(leg);
            names << (a ? a->firstName : QStringLiteral("-"));
        }
        out << names;
    }
    return out;
}

TEST(AthleteMatchingFiles, RelayLegsOfAnotherTeamBlockOfTheSchoolAreKept)
{
    // Pine Valley's boys (PVB) and girls (PVG) are two team blocks; the
    // girls' block's mixed relay names two boys of the other block. Ridge's
    // relay names a number of Pine Valley's: another school, no leg.
    TeamDatabase db;
    const ImportReport first = importHY3(QStringLiteral("matching/relay_legs_of_another_block.hy3"), db);
    EXPECT_EQ(first.athletesAdded, 9);
    EXPECT_EQ(relayLegs(db), (QList<QStringList>{{"PVB", "Abe", "Ben", "Cal", "Dan"},
                                                 {"PVG", "Abe", "Eva", "Ben", "Fay"},
                                                 {"RHS", "Ivy", "-"}}));
    const ImportReport again = importHY3(QStringLiteral("matching/relay_legs_of_another_block.hy3"), db);
    EXPECT_TRUE(addsNothing(again)) << again.summaryText().toStdString();
    EXPECT_EQ(again.duplicatesSkipped, qint64(db.results.size()));
}

TEST(AthleteMatchingFiles, ANameOnlyLegUnderAnotherCodeOfTheSchoolIsTheSwimmerThere)
{
    // Springfield High School swims under SPR and, for its relay, SPRB;
    // three legs name its swimmers by name only, the fourth a girl nobody
    // swam as. Ridge High School's relay names an "Ames, Ada" too: another
    // school, another swimmer.
    TeamDatabase db;
    const ImportReport first = importSDIF(QStringLiteral("matching/relay_legs_under_another_code.sd3"), db);
    QStringList athletes;
    const DatabaseIndex index(db);
    for (const Athlete& a : db.athletes)
        athletes << a.lastName + QLatin1Char(' ') + index.teamCode(a.teamID);
    EXPECT_EQ(athletes, (QStringList{"Ames SPR", "Byrd SPR", "Cole SPR", "Dunn SPR", "Eads SPRB", "Ames RIDG",
                                     "Ivey RIDG", "Jost RIDG", "Kirk RIDG"}));
    EXPECT_EQ(first.athletesAdded, 9);
    EXPECT_EQ(relayLegs(db), (QList<QStringList>{{"SPRB", "Ada", "Bea", "Cara", "Eve"},
                                                 {"RIDG", "Ada", "Ina", "Joy", "Kay"}}));
    const ImportReport again = importSDIF(QStringLiteral("matching/relay_legs_under_another_code.sd3"), db);
    EXPECT_TRUE(addsNothing(again)) << again.summaryText().toStdString();
    EXPECT_EQ(db.athletes.size(), 9);
}

// A published entries file whose writer put the three bytes EF BF BD in
// place of a letter of the swimmer's last name, padding the field by bytes,
// beside the meet's other file that spells it whole: with the same ID and
// birth day she is one swimmer, in either order and whichever file is the
// damaged one, and her first name and the fields after the name read as
// written.
TEST(AthleteMatchingFiles, ANameAWriterDamagedIsTheSwimmerOfItsIDAndBirthDay)
{
    struct Case {
        const char* first;
        const char* second;
    };
    const std::vector<Case> cases{
        {"matching/damaged-name-entries.hy3", "matching/whole-name-entries.cl2"},
        {"matching/whole-name-entries.cl2", "matching/damaged-name-entries.hy3"},
        {"matching/damaged-name-entries.cl2", "matching/whole-name-entries.hy3"},
        {"matching/whole-name-entries.hy3", "matching/damaged-name-entries.cl2"},
    };
    const auto import = [](const QString& fixture, TeamDatabase& db) {
        return fixture.endsWith(QLatin1String(".hy3")) ? importHY3(fixture, db) : importSDIF(fixture, db);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        TeamDatabase db;
        import(QString::fromLatin1(c.first), db);
        const ImportReport second = import(QString::fromLatin1(c.second), db);
        EXPECT_EQ(second.athletesAdded, 0) << second.summaryText().toStdString();
        ASSERT_EQ(db.athletes.size(), 1);
        const Athlete& athlete = db.athletes.front();
        EXPECT_EQ(athlete.firstName, QStringLiteral("Paulina"));
        EXPECT_TRUE(athlete.lastName.startsWith(QStringLiteral("Faulkn"))) << athlete.lastName.toStdString();
        EXPECT_TRUE(athlete.lastName.endsWith(u'r')) << athlete.lastName.toStdString();
        ASSERT_TRUE(athlete.birthDate.has_value());
        EXPECT_EQ(athlete.birthDate->date(), QDate(2001, 5, 22));
    }
}

} // namespace
} // namespace athlete_matching_files_test
} // namespace qvl
