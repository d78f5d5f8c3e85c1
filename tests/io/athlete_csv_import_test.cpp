/*
 * Checks what importing a roster CSV does to a team database and what its report says. The first
 * tests build rows by hand and pin the merge rules: which values a later row replaces, which
 * blanks leave stored data alone, and when a team or athlete is created. The others run roster
 * files from the fixtures through decoding, row parsing and import. One imports the same file
 * twice, and the last turns the parsed rows and the import's outcome into text lines and compares
 * them with stored files, so the order and wording of those lines are part of the expected result.
 */
#include "io/athlete_csv_import.h"

#include "common/test_support.h"
#include "io_fixture.h"
#include "model/json_coding.h"
#include "store/document/text_decoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qvl {
namespace athlete_csv_import_test {
namespace {

// Sets only the name and gender. The other fields keep their defaults, so each test shows exactly
// the values it depends on.
CSVAthleteRow row(const QString& last, const QString& first, Gender gender = Gender::female)
{
    CSVAthleteRow r;
    r.lastName = last;
    r.firstName = first;
    r.gender = gender;
    return r;
}

// The reference points into db.athletes, so it is valid only until that list changes. The name
// must be in the database.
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
    // No rows still give a report, with the kind and file name filled in and everything else at
    // its default.
    EXPECT_EQ(importAthleteCSV({}, QStringLiteral("r.csv"), db, ImportOptions{}), nothing);

    CSVAthleteRow first = row(QStringLiteral("Lee"), QStringLiteral("Ann"));
    first.group = QStringLiteral("Gold");
    first.editDetails().notes = QStringLiteral("first note");
    first.editDetails().schoolYear = QStringLiteral("jr");
    // A copy of the first row, so both name the same person. Its blank group must not erase Gold,
    // while its new note must replace the old one.
    CSVAthleteRow second = first;
    second.group = QString();
    second.editDetails().notes = QStringLiteral("second note");
    // A row without a last name creates no athlete. It ends up as an exception whose text starts
    // with the missing name, hence the bare comma.
    CSVAthleteRow nameless = row(QString(), QStringLiteral("Ann"));
    const ImportReport report =
        importAthleteCSV({first, second, nameless}, QStringLiteral("r.csv"), db, ImportOptions{});
    EXPECT_EQ(report.athletesAdded, 1);
    EXPECT_EQ(report.athletesMatched, 0) << "the row's athlete was added by the file, not found in the database";
    EXPECT_EQ(report.exceptions, QStringList{QStringLiteral("Athlete not on roster: , Ann (F)")});
    ASSERT_EQ(db.athletes.size(), 1);
    EXPECT_EQ(db.athletes.front().notes, QStringLiteral("second note"));
    EXPECT_EQ(db.athletes.front().groupCode, QStringLiteral("Gold"));
    // For an athlete the file adds, the school year is put in capitals: jr becomes JR. For a
    // matched athlete it is stored as the row has it, as the next test shows.
    EXPECT_EQ(db.athletes.front().schoolYear, QStringLiteral("JR"));
}

// Lee's row carries an address and so replaces the stored contact, while Ray's has only a state
// and zip and must leave his alone. The custom values, by contrast, are merged one by one.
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
    lee.editDetails().contact.address = QStringLiteral("2 New Rd");
    // The flag in a row is optional. An explicit false reactivates the athlete, which is different
    // from a row that says nothing about it.
    lee.inactive = false;
    lee.editDetails().custom[2] = QStringLiteral("new3");
    lee.editDetails().schoolYear = QStringLiteral("so");
    CSVAthleteRow ray = row(QStringLiteral("Ray"), QStringLiteral("Bo"), Gender::male);
    ray.editDetails().contact.state = QStringLiteral("PA");
    ray.editDetails().contact.zip = QStringLiteral("19001");
    importAthleteCSV({lee, ray}, QStringLiteral("r.csv"), db, ImportOptions{});

    const Athlete& a = athleteNamed(db, QStringLiteral("Lee"));
    EXPECT_EQ(a.primary.address, QStringLiteral("2 New Rd"));
    EXPECT_TRUE(a.primary.evePhone.isEmpty()); // replaced whole
    EXPECT_FALSE(a.isInactive);
    // Only the third value was set in the row. The blank first one leaves keep1 in place, and the
    // list has eight places.
    EXPECT_EQ(a.customValues, (QStringList{"keep1", "", "new3", "", "", "", "", ""}));
    EXPECT_EQ(a.schoolYear, QStringLiteral("so")); // as written
    // A state-only contact is no contact.
    EXPECT_EQ(athleteNamed(db, QStringLiteral("Ray")).primary.address, QStringLiteral("9 Elm St"));
}

// Both rows name a team but give no code. The first creates the team and the second has to find it
// again, or there would be two teams with the same name.
TEST(RosterCSVImport, TeamNameWithoutCodeMakesOneTeam)
{
    TeamDatabase db;
    CSVAthleteRow a = row(QStringLiteral("Lee"), QStringLiteral("Ann"));
    a.editDetails().teamName = QStringLiteral("Souderton Dolphins");
    CSVAthleteRow b = row(QStringLiteral("Ray"), QStringLiteral("Bo"), Gender::male);
    b.editDetails().teamName = QStringLiteral("Souderton Dolphins");
    const ImportReport report = importAthleteCSV({a, b}, QStringLiteral("r.csv"), db, ImportOptions{});
    EXPECT_EQ(report.teamsAdded, 1);
    ASSERT_EQ(db.teams.size(), 1);
    // The code is made from the name: the first five letters of Souderton in capitals.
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
    // Only the sum is fixed for the first import, so the split between added and matched athletes
    // is left open.
    EXPECT_EQ(first.athletesAdded + first.athletesMatched, 127);
    EXPECT_TRUE(first.exceptions.isEmpty());
    // Taken before the second import, which must match all 127 and leave the number of athletes as
    // it was.
    const qint64 people = db.athletes.size();
    const ImportReport second = importAthleteCSV(read.rows, QStringLiteral("roster.csv"), db, ImportOptions{});
    EXPECT_EQ(second.athletesAdded, 0);
    EXPECT_EQ(second.athletesMatched, 127);
    EXPECT_EQ(db.athletes.size(), people);
}

// How a date is held: the moment, its zone offset, whether it is local
// time and in daylight saving time.
QString momentText(const std::optional<QDateTime>& moment)
{
    if (!moment)
        return QStringLiteral("none");
    // The ISO text of a local time carries no offset, so two different moments could print alike.
    // Offset, time kind and daylight flag are therefore written out separately.
    return QStringLiteral("%1 offset %2 time %3 dst %4")
        .arg(moment->toString(Qt::ISODateWithMs))
        .arg(moment->offsetFromUtc())
        .arg(moment->timeSpec() == Qt::LocalTime ? QStringLiteral("local") : QString::number(int(moment->timeSpec())))
        .arg(moment->isDaylightTime() ? 1 : 0);
}

// A "name: value" line for a text that is not null (line breaks written
// as \n); a null text has none, so a field that comes out set where it was
// not shows as a line too.
void addText(QStringList& lines, const QString& name, const QString& text)
{
    // The test is for null, not for empty: an empty text that was set gives a line with empty
    // quotes. The text is copied first because replace changes the string it is called on.
    if (!text.isNull())
        lines.append(name + QStringLiteral(": \"") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                     + QLatin1Char('"'));
}

void addContactLines(QStringList& lines, const QString& prefix, const ContactInfo& c)
{
    // The table holds pointers to the fields, so nothing is copied, and its order is the order of
    // the lines in the stored files. Moving an entry changes the expected text.
    const std::pair<const char*, const QString*> fields[] = {
        {"mailTo", &c.mailTo}, {"address", &c.address}, {"address2", &c.address2}, {"city", &c.city},
        {"state", &c.state},   {"zip", &c.zip},         {"country", &c.country},   {"dayPhone", &c.dayPhone},
        {"evePhone", &c.evePhone}, {"cell", &c.cell},   {"fax", &c.fax},           {"email", &c.email},
        {"email2", &c.email2},
    };
    for (const auto& [name, value] : fields)
        addText(lines, prefix + QString::fromLatin1(name), *value);
    // Written only when the flag is off, so a contact with the flag on and no texts adds no lines
    // at all.
    if (!c.includeEmailInExport)
        lines.append(prefix + QStringLiteral("includeEmailInExport: 0"));
}

// Every field of a row: the texts that are set, the other fields always.
QStringList rowLines(const CSVAthleteRow& row)
{
    const CSVAthleteRowDetails& more = row.details();
    // The flag has three outcomes here, none, 0 and 1, so a row that leaves it out can be told
    // from one that says no. The custom count is listed because null custom values get no line of
    // their own below.
    QStringList lines{
        QStringLiteral("gender: ") + rawValue(row.gender),
        QStringLiteral("birthDate: ") + momentText(row.birthDate),
        QStringLiteral("age: ") + QString::number(row.age),
        QStringLiteral("inactive: ") + (row.inactive ? QString::number(*row.inactive) : QStringLiteral("none")),
        QStringLiteral("custom count: ") + QString::number(more.custom.size()),
    };
    const std::pair<const char*, const QString*> texts[] = {
        {"lastName", &row.lastName},       {"firstName", &row.firstName},
        {"middleName", &row.middleName},   {"preferredName", &more.preferredName},
        {"teamCode", &row.teamCode},       {"teamName", &more.teamName},
        {"registrationID", &row.registrationID}, {"group", &row.group},
        {"subgroup", &more.subgroup},       {"schoolYear", &more.schoolYear},
        {"athleteEmail", &more.athleteEmail}, {"athleteCell", &more.athleteCell},
        {"notes", &more.notes},
    };
    for (const auto& [name, value] : texts)
        addText(lines, QString::fromLatin1(name), *value);
    addContactLines(lines, QStringLiteral("contact."), more.contact);
    // Numbered from one, so index 0 appears as custom1.
    for (qsizetype i = 0; i < more.custom.size(); ++i)
        addText(lines, QStringLiteral("custom%1").arg(i + 1), more.custom.at(i));
    return lines;
}

// What importing the file into an empty database leaves: the report, the
// teams, and each athlete's fields (teams by code, no record ids; no age,
// which the import works out from the birth date and today).
QStringList importLines(const std::vector<CSVAthleteRow>& rows)
{
    // A fresh database for each call, so the lines depend on the given rows and not on an earlier
    // import.
    TeamDatabase db;
    const ImportReport report = importAthleteCSV(rows, QStringLiteral("roster.csv"), db, ImportOptions{});
    QStringList lines{QStringLiteral("summary: ") + report.summaryText()};
    for (const QString& exception : report.exceptions)
        lines.append(QStringLiteral("exception: ") + exception);
    for (const Team& team : db.teams)
        lines.append(QStringLiteral("team: ") + team.code + QStringLiteral(" / ") + team.name);
    for (const Athlete& a : db.athletes) {
        // Finds the athlete's team by id to print its code. An athlete without a team matches
        // nothing and is printed with none.
        const auto team = std::find_if(db.teams.cbegin(), db.teams.cend(),
                                       [&](const Team& t) { return a.teamID == t.id; });
        lines.append(QStringLiteral("athlete: ") + a.lastName + QStringLiteral(", ") + a.firstName);
        // The custom values are joined with bars, blanks included, so each keeps its position: a
        // value in third place follows two bars.
        lines.append(QStringLiteral("  gender: ") + rawValue(a.gender) + QStringLiteral(" birthDate: ")
                     + momentText(a.birthDate) + QStringLiteral(" team: ")
                     + (team != db.teams.cend() ? team->code : QStringLiteral("none"))
                     + QStringLiteral(" inactive: ") + QString::number(a.isInactive)
                     + QStringLiteral(" custom: ") + a.customValues.join(QLatin1Char('|')));
        const std::pair<const char*, const QString*> texts[] = {
            {"middleName", &a.middleName},       {"preferredName", &a.preferredName},
            {"registrationID", &a.registrationID}, {"group", &a.groupCode},
            {"subgroup", &a.subgroupCode},       {"schoolYear", &a.schoolYear},
            {"athleteEmail", &a.athleteEmail},   {"athleteCell", &a.athleteCell},
            {"notes", &a.notes},
        };
        for (const auto& [name, value] : texts)
            addText(lines, QStringLiteral("  ") + QString::fromLatin1(name), *value);
        addContactLines(lines, QStringLiteral("  primary."), a.primary);
    }
    return lines;
}

// The real roster files, each read and imported as the reader and import
// did when the expected texts were written (QVL_UPDATE_GOLDENS=1 writes
// them again): the rows' fields one by one, then the import's outcome.
TEST(RosterCSVImport, RealRosterFilesReadAndImportFieldByFieldAsBefore)
{
    for (const char* name : {"formats/csv/roster.csv", "formats/csv/roster_contacts.csv", "entries/builtin.general.csv"}) {
        SCOPED_TRACE(name);
        const QString fixture = QString::fromLatin1(name);
        const QString text = decodeTextFile(test::readFixture(fixture));
        const CSVAthleteRows read = CSVAthleteRow::rowsFromCSV(text);
        // The totals come first, so a lost row or an unrecognised header shows up at the top of
        // the comparison.
        QStringList lines{QStringLiteral("rows: ") + QString::number(read.rows.size()),
                          QStringLiteral("skippedLines: ") + QString::number(read.skippedLines),
                          QStringLiteral("unmatchedHeaders: ") + read.unmatchedHeaders.join(QLatin1Char('|'))};
        for (size_t r = 0; r < read.rows.size(); ++r) {
            lines.append(QStringLiteral("row %1").arg(r));
            lines.append(rowLines(read.rows[r]));
        }
        lines.append(importLines(read.rows));

        // The complete base name drops only the last suffix, so builtin.general.csv gives
        // builtin.general.read.txt. The fixture's folder is not part of the name, so two fixtures
        // with the same file name would share one expected file.
        const QString goldenPath = test::fixturePath(QStringLiteral("formats/csv/golden/")
                                                     + QFileInfo(fixture).completeBaseName()
                                                     + QStringLiteral(".read.txt"));
        // In this mode the file is written and the loop moves on without comparing, so such a run
        // does not check the contents.
        if (qEnvironmentVariableIntValue("QVL_UPDATE_GOLDENS") == 1) {
            QDir().mkpath(QFileInfo(goldenPath).absolutePath());
            QFile out(goldenPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Ends with a line break, which the comparison below allows for.
            out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            continue;
        }
        QFile in(goldenPath);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << goldenPath.toStdString();
        const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        // Splitting at line breaks leaves an empty last piece after the final one: two lines
        // stored as a, break, b, break split into three pieces. That accounts for the extra one,
        // and the check also keeps the loop's index within both lists.
        ASSERT_EQ(lines.size() + 1, expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }
}

} // namespace
} // namespace athlete_csv_import_test
} // namespace qvl
