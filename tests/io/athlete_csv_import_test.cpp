#include "io/athlete_csv_import.h"

#include "common/test_support.h"
#include "io_fixture.h"
#include "store/text_decoding.h"

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_csv_import_test {
namespace {

CSVAthleteRow row(const QString& last, const QString& first, Gender gender = Gender::female)
{
    CSVAthleteRow r;
    r.lastName = last;
    r.firstName = first;
    r.gender = gender;
    return r;
}

const Athlete& athleteNamed(const TeamDatabase& db, const QString& last)
{
    const auto it = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                 [&](const Athlete& a) { return a.lastName == last; });
    EXPECT_NE(it, db.athletes.cend());
    return *it;
}

TEST(RosterCSVImport, NewAthletesAndTheirLaterRows)
{
    TeamDatabase db;
    ImportReport nothing;
    nothing.kind = QStringLiteral("Athlete Roster (CSV)");
    nothing.fileName = QStringLiteral("r.csv");
    EXPECT_EQ(importAthleteCSV({}, QStringLiteral("r.csv"), db, ImportOptions{}), nothing);

    CSVAthleteRow first = row(QStringLiteral("Lee"), QStringLiteral("Ann"));
    first.group = QStringLiteral("Gold");
    first.notes = QStringLiteral("first note");
    first.schoolYear = QStringLiteral("jr");
    CSVAthleteRow second = first;
    second.group = QString();
    second.notes = QStringLiteral("second note");
    CSVAthleteRow nameless = row(QString(), QStringLiteral("Ann"));
    const ImportReport report =
        importAthleteCSV({first, second, nameless}, QStringLiteral("r.csv"), db, ImportOptions{});
    EXPECT_EQ(report.athletesAdded, 1);
    EXPECT_EQ(report.athletesMatched, 1);
    EXPECT_EQ(report.exceptions, QStringList{QStringLiteral("Athlete not on roster: , Ann (F)")});
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.athletes.front().notes, QStringLiteral("second note"));
    EXPECT_EQ(db.athletes.front().groupCode, QStringLiteral("Gold"));
    EXPECT_EQ(db.athletes.front().schoolYear, QStringLiteral("JR"));
}

TEST(RosterCSVImport, DetailsOfAMatchedAthlete)
{
    TeamDatabase db;
    Athlete stored = test::athlete(QStringLiteral("Lee"), QStringLiteral("Ann"), Gender::female);
    stored.primary.address = QStringLiteral("1 Old Rd");
    stored.primary.evePhone = QStringLiteral("555-0100");
    stored.isInactive = true;
    stored.customValues[0] = QStringLiteral("keep1");
    stored.customValues[2] = QStringLiteral("old3");
    Athlete other = test::athlete(QStringLiteral("Ray"), QStringLiteral("Bo"), Gender::male);
    other.primary.address = QStringLiteral("9 Elm St");
    db.athletes = {stored, other};

    CSVAthleteRow lee = row(QStringLiteral("Lee"), QStringLiteral("Ann"));
    lee.contact.address = QStringLiteral("2 New Rd");
    lee.inactive = false;
    lee.custom[2] = QStringLiteral("new3");
    lee.schoolYear = QStringLiteral("so");
    CSVAthleteRow ray = row(QStringLiteral("Ray"), QStringLiteral("Bo"), Gender::male);
    ray.contact.state = QStringLiteral("PA");
    ray.contact.zip = QStringLiteral("19001");
    importAthleteCSV({lee, ray}, QStringLiteral("r.csv"), db, ImportOptions{});

    const Athlete& a = athleteNamed(db, QStringLiteral("Lee"));
    EXPECT_EQ(a.primary.address, QStringLiteral("2 New Rd"));
    EXPECT_TRUE(a.primary.evePhone.isEmpty()); // replaced whole
    EXPECT_FALSE(a.isInactive);
    EXPECT_EQ(a.customValues, (QStringList{"keep1", "", "new3", "", "", "", "", ""}));
    EXPECT_EQ(a.schoolYear, QStringLiteral("so")); // as written
    // A state-only contact is no contact.
    EXPECT_EQ(athleteNamed(db, QStringLiteral("Ray")).primary.address, QStringLiteral("9 Elm St"));
}

TEST(RosterCSVImport, TeamNameWithoutCodeMakesOneTeam)
{
    TeamDatabase db;
    CSVAthleteRow a = row(QStringLiteral("Lee"), QStringLiteral("Ann"));
    a.teamName = QStringLiteral("Souderton Dolphins");
    CSVAthleteRow b = row(QStringLiteral("Ray"), QStringLiteral("Bo"), Gender::male);
    b.teamName = QStringLiteral("Souderton Dolphins");
    const ImportReport report = importAthleteCSV({a, b}, QStringLiteral("r.csv"), db, ImportOptions{});
    EXPECT_EQ(report.teamsAdded, 1);
    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.front().code, QStringLiteral("SOUDE"));
    for (const Athlete& x : db.athletes)
        EXPECT_EQ(x.teamID, std::optional<QUuid>(db.teams.front().id));
}

TEST(RosterCSVImport, RealRosterMatchesTheSameTeamsResults)
{
    const QString text = decodeTextFile(test::readFixture(QStringLiteral("formats/csv/roster.csv")));
    const auto read = CSVAthleteRow::rowsFromCSV(text);
    TeamDatabase db;
    const ImportReport first = importAthleteCSV(read.rows, QStringLiteral("roster.csv"), db, ImportOptions{});
    EXPECT_EQ(first.athletesAdded + first.athletesMatched, 127);
    EXPECT_TRUE(first.exceptions.isEmpty());
    const qint64 people = db.athletes.size();
    const ImportReport second = importAthleteCSV(read.rows, QStringLiteral("roster.csv"), db, ImportOptions{});
    EXPECT_EQ(second.athletesAdded, 0);
    EXPECT_EQ(second.athletesMatched, 127);
    EXPECT_EQ(db.athletes.size(), people);
}

} // namespace
} // namespace athlete_csv_import_test
} // namespace qvl
