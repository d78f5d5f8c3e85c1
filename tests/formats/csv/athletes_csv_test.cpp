/*
 * Checks how athletes are written as CSV: the header columns, the cells of one row, and the
 * finished text. Roster fills a small database with one club and three athletes, and the tests
 * that use it build a DatabaseIndex from that database to turn a team id into a code and a name.
 * The first two tests pin the exact cells by position. The document test then parses the text
 * again and holds it against athletesCSVColumns and athletesCSVRow, so it relies on those pinned
 * results.
 */
#include "formats/csv/athletes_csv.h"

#include "model/team_database.h"
#include "model/text_fields.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Noon is far from midnight and from the usual hours of a daylight saving change, so the local
// time exists and keeps the given date.
QDateTime localNoon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

// The constructor fills the members first and copies them into db last. A later change to anna,
// ben or cleo would not reach db.athletes, so a test that needs other values has to change both.
struct Roster {
    TeamDatabase db;
    Team club;
    Athlete anna;   // everything filled
    Athlete ben;    // bare: no team, no birth date
    Athlete cleo;   // names a team the database lacks

    Roster()
    {
        club.code = QStringLiteral("SHK");
        club.name = QStringLiteral("Sharks, Inc.");
        db.teams = {club};

        anna.registrationID = QStringLiteral("050310ANNMBAKE");
        anna.lastName = QStringLiteral("Baker");
        anna.firstName = QStringLiteral("Anna");
        anna.middleName = QStringLiteral("Marie");
        anna.preferredName = QStringLiteral("Annie");
        anna.gender = Gender::female;
        anna.birthDate = localNoon(2010, 3, 5);
        anna.age = 14;
        anna.teamID = club.id;
        anna.groupCode = QStringLiteral("SR");
        anna.subgroupCode = QStringLiteral("A");
        anna.schoolYear = QStringLiteral("9");
        anna.primary.mailTo = QStringLiteral("Pat Baker");
        anna.primary.address = QStringLiteral("1 Pool Rd");
        anna.primary.address2 = QStringLiteral("Apt 2");
        anna.primary.city = QStringLiteral("Springfield");
        anna.primary.state = QStringLiteral("PA");
        anna.primary.zip = QStringLiteral("19000");
        anna.primary.dayPhone = QStringLiteral("555-0100");
        anna.primary.cell = QStringLiteral("555-0101");
        anna.primary.email = QStringLiteral("pat@example.org");
        // A city that differs from the primary one. The expected row holds Springfield and no
        // Elsewhere, which shows that the secondary contact stays out of the row.
        anna.secondary.edit().city = QStringLiteral("Elsewhere");
        anna.athleteEmail = QStringLiteral("anna@example.org");
        anna.athleteCell = QStringLiteral("555-0102");
        anna.isInactive = true;
        // Holds a comma, double quotes and a line break together, so this one cell needs both
        // quoting and doubled quotes in the document test.
        anna.notes = QStringLiteral("Asthma, \"inhaler\"\nin bag");
        // The empty values between the filled ones must keep their places: c8 is the eighth value
        // and has to land in column 26 + 7 = 33.
        anna.customValues = {QStringLiteral("c1"), QString(), QStringLiteral("c3"), QString(),
                             QString(),          QString(), QString(),           QStringLiteral("c8")};

        ben.lastName = QStringLiteral("Cole");
        ben.firstName = QStringLiteral("Ben");
        ben.age = 9;

        cleo.lastName = QStringLiteral("Diaz");
        cleo.firstName = QStringLiteral("Cleo");
        cleo.gender = Gender::mixed;
        // A new random id matches no team in db, so the lookup fails although the athlete does
        // name a team.
        cleo.teamID = QUuid::createUuid();

        db.athletes = {anna, ben, cleo};
    }
};

TEST(AthletesCSV, HeaderHasTheFixedColumnsThenCustomLabels)
{
    Preferences preferences;
    preferences.customFieldNames = {QStringLiteral("Shirt"), QStringLiteral("Parent"), QString(),
                                    QStringLiteral("  "),    QString(),               QString(),
                                    QString(),              QStringLiteral("Lane, pref")};
    const QStringList columns = athletesCSVColumns(preferences);
    // 26 fixed columns, 0 to 25 with Notes as the last, plus 8 custom ones make 34.
    ASSERT_EQ(columns.size(), 34);
    EXPECT_EQ(columns.first(), QStringLiteral("Swimming ID"));
    EXPECT_EQ(columns[25], QStringLiteral("Notes"));
    // An empty name falls back to its position counted from one, so index 2 gives Custom3. A name
    // of two spaces is not empty and is kept as it is.
    EXPECT_EQ(columns.mid(26), (QStringList{QStringLiteral("Shirt"), QStringLiteral("Parent"),
                                             QStringLiteral("Custom3"), QStringLiteral("  "),
                                             QStringLiteral("Custom5"), QStringLiteral("Custom6"),
                                             QStringLiteral("Custom7"), QStringLiteral("Lane, pref")}));

    // Preferences holding fewer names label the missing ones by position.
    preferences.customFieldNames = {QStringLiteral("Shirt")};
    EXPECT_EQ(athletesCSVColumns(preferences)[33], QStringLiteral("Custom8"));
}

TEST(AthletesCSV, RowCarriesThePrimaryContactAndFirstTeam)
{
    const Roster r;
    const DatabaseIndex index(r.db);
    const QStringList expected{
        QStringLiteral("050310ANNMBAKE"), QStringLiteral("Baker"), QStringLiteral("Anna"), QStringLiteral("Marie"),
        QStringLiteral("Annie"), QStringLiteral("F"), QStringLiteral("03/05/2010"), QStringLiteral("14"),
        QStringLiteral("SHK"), QStringLiteral("Sharks, Inc."), QStringLiteral("SR"), QStringLiteral("A"),
        QStringLiteral("9"), QStringLiteral("Pat Baker"), QStringLiteral("1 Pool Rd"), QStringLiteral("Apt 2"),
        QStringLiteral("Springfield"), QStringLiteral("PA"), QStringLiteral("19000"), QStringLiteral("555-0100"),
        QStringLiteral("555-0101"), QStringLiteral("pat@example.org"), QStringLiteral("anna@example.org"),
        QStringLiteral("555-0102"), QStringLiteral("Y"), QStringLiteral("Asthma, \"inhaler\"\nin bag"),
        QStringLiteral("c1"), QString(), QStringLiteral("c3"), QString(), QString(), QString(), QString(),
        QStringLiteral("c8")};
    EXPECT_EQ(athletesCSVRow(r.anna, index), expected);

    const QStringList ben = athletesCSVRow(r.ben, index);
    // No gender is set for ben, so this pins how the default of a new Athlete is written.
    EXPECT_EQ(ben[5], QStringLiteral("M"));
    EXPECT_EQ(ben[6], QString()) << "no birth date";
    EXPECT_EQ(ben[8], QString());
    EXPECT_EQ(ben[9], QString());
    EXPECT_EQ(ben[24], QStringLiteral("N"));

    const QStringList cleo = athletesCSVRow(r.cleo, index);
    EXPECT_EQ(cleo[5], QStringLiteral("X"));
    EXPECT_EQ(cleo[8], QString()) << "a team the index lacks";
    EXPECT_EQ(cleo[9], QString());
}

TEST(AthletesCSV, DocumentQuotesWhatNeedsItAndReadsBackCellForCell)
{
    const Roster r;
    const DatabaseIndex index(r.db);
    const QString text = athletesCSV(r.db.athletes, index, r.db.preferences);

    EXPECT_TRUE(text.contains(QStringLiteral(",\"Sharks, Inc.\",")));
    // The quotes are doubled and the break inside the cell stays a bare LF, while the lines
    // themselves end in CR LF.
    EXPECT_TRUE(text.contains(QStringLiteral(",\"Asthma, \"\"inhaler\"\"\nin bag\",")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));

    const std::vector<QStringList> rows = parseCSVRows(text);
    // One header and three athletes. The line break in the notes of anna must not count as the end
    // of a row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], athletesCSVColumns(r.db.preferences));
    EXPECT_EQ(rows[1], athletesCSVRow(r.anna, index));
    EXPECT_EQ(rows[2], athletesCSVRow(r.ben, index));
    EXPECT_EQ(rows[3], athletesCSVRow(r.cleo, index));
}

TEST(AthletesCSV, NoAthletesGiveTheHeaderLineAlone)
{
    const TeamDatabase db;
    const QString text = athletesCSV({}, DatabaseIndex(db), db.preferences);
    // The header ends in a line break of its own even when no athlete follows.
    EXPECT_EQ(text, csvLine(athletesCSVColumns(db.preferences)) + QStringLiteral("\r\n"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Swimming ID,Athlete Last Name,")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(",Notes,Custom1,Custom2,Custom3,Custom4,Custom5,Custom6,Custom7,Custom8\r\n")));
}

TEST(AthletesCSV, CustomValuesOfOtherLengthsAreWrittenAsTheyAre)
{
    const TeamDatabase db;
    const DatabaseIndex index(db);
    Athlete few;
    few.customValues = {QStringLiteral("a"), QStringLiteral("b")};
    Athlete many;
    many.customValues = QStringList(10, QStringLiteral("v"));
    // 26 fixed cells plus 2 custom values give 28, and plus 10 give 36. The row is neither padded
    // nor cut to the 34 columns of the header, so code that pairs cells with columns by index must
    // check the length.
    EXPECT_EQ(athletesCSVRow(few, index).size(), 28);
    EXPECT_EQ(athletesCSVRow(many, index).size(), 36);
}

} // namespace
} // namespace qvl
