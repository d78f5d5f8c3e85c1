/*
 * Checks the archive that holds the whole database as CSV files, from single cells up to the
 * finished zip. The fixture tests build the package once per test, unpack it into a map from file
 * name to text and compare whole tables, so a changed column, row order or quoting shows up at
 * once. Other tests call the row and number functions directly for values the fixture does not
 * have. The last test hands the archive to Python and compares its cells with those of our own
 * parser.
 */
#include "formats/export/all_tables_csv.h"

#include "export_fixture.h"
#include "formats/csv/athletes_csv.h"
#include "model/text_fields.h"
#include "store/backups/zip_archive_reader.h"
#include "store/backups/zip_writer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

// The order counts: it is compared with the order of the members in the archive.
const QStringList tableNames{
    QStringLiteral("athletes.csv"), QStringLiteral("teams.csv"),   QStringLiteral("meets.csv"),
    QStringLiteral("events.csv"),   QStringLiteral("results.csv"), QStringLiteral("entries.csv"),
    QStringLiteral("records.csv"),  QStringLiteral("standards.csv"), QStringLiteral("codes.csv"),
    QStringLiteral("journal.csv"),  QStringLiteral("attendance.csv"),
};

// The lines joined with CR LF, the last one ended too.
QString crlf(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Unpacks the archive for lookup by name. The map sorts by name, so the archive's order is lost
// and a repeated name would keep its last text. The order is therefore tested on the entries
// themselves.
std::map<QString, QString> membersOf(const QByteArray& archive)
{
    std::map<QString, QString> texts;
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(archive))
        texts[entry.name] = QString::fromUtf8(entry.data);
    return texts;
}

TEST(AllTablesCSV, EmptyDatabaseGivesElevenHeaderOnlyFilesInOrder)
{
    TeamDatabase db;
    // The colon and the slash become hyphens and blanks become underscores in the file name, so
    // "Lake: " turns into "Lake-_". The day comes from the moment passed in.
    db.name = QStringLiteral("Lake: Masters / 2024");
    const ExportPackage package = allTablesCSVPackage(db, DatabaseIndex(db), test::exportedAt());

    EXPECT_EQ(package.fileName, QStringLiteral("Lake-_Masters_-_2024-AllData-05Mar2024.zip"));
    EXPECT_EQ(package.kind, QStringLiteral("All tables (CSV)"));

    const std::vector<ZipArchiveReader::Entry> entries = ZipArchiveReader::entries(package.data);
    QStringList names;
    for (const ZipArchiveReader::Entry& entry : entries) {
        names.append(entry.name);
        // Tested on the raw bytes, because QString::fromUtf8 skips a leading byte order mark and
        // the decoded text would not show it.
        EXPECT_FALSE(entry.data.startsWith("\xEF\xBB\xBF")) << entry.name.toStdString();
        EXPECT_TRUE(entry.data.endsWith("\r\n")) << entry.name.toStdString();
        // A single CR LF, standing at the end, means a header and no rows.
        EXPECT_EQ(entry.data.count("\r\n"), 1) << entry.name.toStdString();
    }
    EXPECT_EQ(names, tableNames);
    const std::map<QString, QString> texts = membersOf(package.data);
    // Without standard sets there are no designator columns; their number depends on the data.
    EXPECT_EQ(texts.at(QStringLiteral("standards.csv")), QStringLiteral("Set,Course,Gender,Age Group,Event\r\n"));
    EXPECT_EQ(texts.at(QStringLiteral("codes.csv")), QStringLiteral("Type,Code,Description\r\n"));
}

// Members are initialized in the order they are declared, and each needs the one before: the index
// reads f.db, and the texts need both. Moving a line up would use a member that does not exist
// yet.
class AllTablesFixture : public ::testing::Test {
protected:
    test::ExportFixture f;
    DatabaseIndex index{f.db};
    std::map<QString, QString> texts = membersOf(allTablesCSVPackage(f.db, index, test::exportedAt()).data);

    // at() throws for a name that is not in the archive, so a missing file fails the test instead
    // of comparing with an empty text.
    QString text(const char* name) const { return texts.at(QString::fromLatin1(name)); }
};

TEST_F(AllTablesFixture, AthletesAreTheAthletesCSVWithoutAByteOrderMark)
{
    // The same function that writes the athletes export must give this text, so the two cannot
    // drift apart.
    EXPECT_EQ(text("athletes.csv"), athletesCSV(f.db.athletes, index, f.db.preferences));
}

TEST_F(AllTablesFixture, TeamsMeetsAndEvents)
{
    // The name "Aqua, Inc." needs quotes for its comma. Fields the second team leaves unset are
    // empty cells, and the commas stay, so both rows have 12 cells.
    EXPECT_EQ(text("teams.csv"), crlf({
        QStringLiteral("Code,Name,Short Name,LSC,Type,Registration,Address,City,State,Zip,Phone,Email"),
        QStringLiteral("SHK,Sharks,Sharks,PV,AGE,USS,1 Pool Rd,Springfield,PA,19000,555-0100,coach@shk.org"),
        QStringLiteral("AQUA,\"Aqua, Inc.\",,,HS,OTH,,,,,,"),
    }));
    // A meet without an age-up date repeats its start.
    EXPECT_EQ(text("meets.csv"), crlf({
        QStringLiteral("Name,Start,End,Age-Up,Course,Location,City,State,Type,Sanction"),
        QStringLiteral("Spring Open: Day 1,03/08/2024,03/10/2024,03/08/2024,Y,Aquatic Center,Springfield,PA,INV,PV-24-01"),
        QStringLiteral("Summer Champs,07/12/2024,07/14/2024,06/30/2024,L,,,,,"),
    }));
    // The event cell joins number and letter, 2 and A to 2A. Ages 0 to 10 read "10 & Under" and 13
    // to 109 "13 & Over". Fees keep a decimal part even when whole, and the 75.5 seconds of the
    // first event show as 1:15.50.
    EXPECT_EQ(text("events.csv"), crlf({
        QStringLiteral("Meet,Kind,Event,Gender,Age Group,Distance,Stroke,Relay,Session,Fee,Fast Y,Fast S,Fast L"),
        QStringLiteral("Spring Open: Day 1,E,1,F,10 & Under,100,Freestyle,N,1,5.0,1:15.50,,"),
        QStringLiteral("Spring Open: Day 1,R,2A,X,11-12,200,Medley,Y,2,12.5,2:30.00,,"),
        QStringLiteral("Spring Open: Day 1,E,3,M,13 & Over,0,Diving,N,0,0.0,,,"),
    }));
}

TEST_F(AllTablesFixture, Results)
{
    // Anna's results have no team of their own and show her team, SHK. Her times of 59.994 and
    // 59.996 fall on two sides of the rounding: 59.99 and 1:00.00. In the prelims three unusable
    // splits become dashes, so the fourth keeps its position. The last two rows have an unknown
    // athlete, and the last one an unknown meet as well; they are written with blank cells, not
    // left out.
    EXPECT_EQ(text("results.csv"), crlf({
        QStringLiteral("Meet,Date,Athlete,Team,Gender,Age,Event,Round,Course,Time,Status,Place,Points,Heat,Lane,"
                       "Exhibition,Leg,Relay Letter,Splits"),
        QStringLiteral("Spring Open: Day 1,03/08/2024,\"Baker, Anna L\",SHK,F,14,100 Freestyle,Finals,Y,59.99,,1,"
                       "20.0,3,4,,,,29.50 59.99"),
        QStringLiteral("Spring Open: Day 1,,\"Baker, Anna L\",SHK,F,14,100 Freestyle,Prelims,Y,1:00.00,,0,12.5,0,0,"
                       "Y,L,,\u2014 \u2014 \u2014 30.25"),
        // A relay whose team the index lacks: a blank and its letter.
        QStringLiteral("Spring Open: Day 1,, A,,X,0,200 Medley Relay,Semis,Y,1:00:00.00,,0,0.0,0,0,,,A,"),
        QStringLiteral("Spring Open: Day 1,,SHK B,SHK,F,0,200 Freestyle Relay,Swim-Off,Y,,DQ,0,0.0,0,0,,,B,"),
        // A diving result's Time is its points.
        QStringLiteral("Spring Open: Day 1,,\"Cole, Benny\",AQUA,M,15,Diving,Time Trial,S,245.5,,2,0.0,0,0,,,,"),
        QStringLiteral("Spring Open: Day 1,,,,M,0,50 Freestyle,Finals,Y,30.00,,0,0.0,0,0,,,,"),
        QStringLiteral(",,,,M,0,50 Freestyle,Finals,Y,30.00,,0,0.0,0,0,,,,"),
    }));
}

TEST_F(AllTablesFixture, Entries)
{
    // A custom time of 0 reads NT, while one that was never set is blank. In the relay an empty
    // leg and an unknown athlete both show a dash, so the legs keep their places. The last entry
    // has an unknown event, which gives a blank cell, and an unknown athlete, which gives a dash.
    EXPECT_EQ(text("entries.csv"), crlf({
        QStringLiteral("Meet,Event,Athlete,Team,Relay,Letter,Custom Time,Exhibition,Alternate,Heat,Lane"),
        QStringLiteral("Spring Open: Day 1,1,\"Baker, Anna L\",SHK,N,,NT,,Y,2,3"),
        QStringLiteral("Spring Open: Day 1,2A,\"Baker, Anna L / \u2014 / \u2014 / Cole, Benny\",SHK,Y,A,2:30.25,Y,,0,0"),
        QStringLiteral("Spring Open: Day 1,,\u2014,,N,,,,,0,0"),
    }));
}

TEST_F(AllTablesFixture, RecordsAndStandards)
{
    // Quotes inside a cell are doubled and the cell is quoted. 28.123 is written as 28.12 and
    // 245.67 seconds as 4:05.67.
    EXPECT_EQ(text("records.csv"), crlf({
        QStringLiteral("Set,Course,Gender,Age Group,Event,Time,Holder,Date,Team,LSC,Leg"),
        QStringLiteral("Pool Records,L,F,10 & Under,50 Freestyle,28.12,Anna Baker,07/01/2023,SHK,PV,"),
        QStringLiteral("Pool Records,L,M,15 & Over,400 Medley Relay,4:05.67,\"Sharks \"\"A\"\"\",,SHK,,N"),
    }));
    // Two and four designators: the header runs to the widest set, each
    // set's rows carry its own number of cells, three lines per row.
    EXPECT_EQ(text("standards.csv"), crlf({
        QStringLiteral("Set,Course,Gender,Age Group,Event,Designator 1,Designator 2,Designator 3,Designator 4"),
        QStringLiteral("Motivational,Y,F,11-12,100 Freestyle,1:20.00,1:15.00"),
        QStringLiteral("Motivational,S,F,11-12,100 Freestyle,,"),
        QStringLiteral("Motivational,L,F,11-12,100 Freestyle,1:30.00,"),
        QStringLiteral("Champs,Y,M,Open,200 Backstroke,2:30.00,2:20.00,,2:00.00"),
        QStringLiteral("Champs,S,M,Open,200 Backstroke,,,,"),
        QStringLiteral("Champs,L,M,Open,200 Backstroke,,,,"),
    }));
}

TEST_F(AllTablesFixture, CodesJournalAndAttendance)
{
    // Blanks and a semicolon stay bare; a leading "=" is kept as data.
    EXPECT_EQ(text("codes.csv"), crlf({
        QStringLiteral("Type,Code,Description"),
        QStringLiteral("GRP,SR,Senior"),
        QStringLiteral("YR,9,\"Freshman, first year\""),
        QStringLiteral("MTY,   ,;"),
    }));
    // The line break inside the quoted text stays CR LF, so this one record covers two lines of
    // the file.
    EXPECT_EQ(text("journal.csv"), crlf({
        QStringLiteral("Date,Title,Category,Text"),
        QStringLiteral("03/01/2024,=SUM(A1),Plan,\"Line one\r\nline \"\"two\"\"\""),
    }));
    // An athlete the database lacks still gets a row, with a dash for the name.
    EXPECT_EQ(text("attendance.csv"), crlf({
        QStringLiteral("Date,Athlete,Present,Yardage,Notes"),
        QStringLiteral("03/02/2024,\"Baker, Anna L\",Y,3000,ok"),
        QStringLiteral("03/03/2024,\u2014,N,0,"),
    }));
}

TEST(AllTablesCSV, TimesRoundToHundredthsAndChangeForm)
{
    const TeamDatabase db;
    const DatabaseIndex index(db);
    // Rounding has to come before the split into hours, minutes and seconds: 3599.999 is
    // 1:00:00.00, where splitting first would give 59:60.00. Zero and negative values count as no
    // time, which the two tables write differently.
    const struct {
        double seconds;
        const char* result; // results.csv: blank when no time
        const char* entry;  // entries.csv custom time: "NT" when no time
    } cases[] = {
        {59.994, "59.99", "59.99"},
        {59.996, "1:00.00", "1:00.00"},
        {3599.994, "59:59.99", "59:59.99"},
        {3599.999, "1:00:00.00", "1:00:00.00"},
        {0, "", "NT"},
        {-3, "", "NT"},
    };
    for (const auto& c : cases) {
        SwimResult result;
        result.time = c.seconds;
        MeetEntry entry;
        entry.customTime = c.seconds;
        // Cell 9 is the Time column and cell 6 below is Custom Time, both counted from 0. A new
        // column before them would move these numbers.
        EXPECT_EQ(resultCSVRow(result, index)[9], QString::fromLatin1(c.result)) << c.seconds;
        EXPECT_EQ(entryCSVRow(entry, index)[6], QString::fromLatin1(c.entry)) << c.seconds;
    }
}

TEST(AllTablesCSV, DecimalsAreShortestRoundTripWithAFractionPart)
{
    // Whole numbers get ".0", but not when the text has an exponent, as with 1e+20.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {5, "5.0"}, {12.5, "12.5"}, {0, "0.0"}, {-2, "-2.0"}, {245.5, "245.5"}, {0.1, "0.1"},
        {1234567, "1234567.0"}, {1e20, "1e+20"}, {1.5e-7, "1.5e-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvDecimal(c.value), QString::fromLatin1(c.text)) << c.text;
    // The sum is not exactly 0.3, so a text with too few digits would read back as another value.
    EXPECT_EQ(csvDecimal(0.1 + 0.2).toDouble(), 0.1 + 0.2) << "reads back as the same value";
}

TEST(AllTablesCSV, SplitsOutsideTheValidRangeBecomeDashes)
{
    const TeamDatabase db;
    SwimResult result;
    // Zero, negative values, NaN and 1000000 are dashes, while 999999.99 is still a time: 277 h is
    // 997200 s, 46 min is 2760 s, and 39.99 s remain. Cell 18 is the Splits column, the last one.
    result.splits = {-1, 0, 15.004, 1000000, 999999.99, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(resultCSVRow(result, DatabaseIndex(db))[18],
              QStringLiteral("\u2014 \u2014 15.00 \u2014 277:46:39.99 \u2014"));
}

TEST(AllTablesCSV, AFixedMomentGivesTheSameArchiveAndABadClockThrows)
{
    const test::ExportFixture f;
    const DatabaseIndex index(f.db);
    // Equal packages from two calls show that everything dated in the archive comes from the
    // moment passed in, not from the clock.
    EXPECT_EQ(allTablesCSVPackage(f.db, index, test::exportedAt()), allTablesCSVPackage(f.db, index, test::exportedAt()));
    // The zip format cannot date a member before 1980: the caller gets an
    // error with a message to show, not a broken archive.
    try {
        // The last day before the range begins, so the limit itself is tested.
        allTablesCSVPackage(f.db, index, QDateTime(QDate(1979, 12, 31), QTime(12, 0)));
        FAIL() << "no error";
    } catch (const ZipWriteError& error) {
        EXPECT_EQ(error.kind(), ZipWriteError::Kind::dateOutOfRange);
        EXPECT_FALSE(error.title().isEmpty());
    }
}

// Python's csv module reads every file to the same cells as ours, so other
// programs see the rows we meant.
TEST(AllTablesCSV, EveryFileParsesWithPythonsCSVModule)
{
    // Python is optional on the machine; without it the test counts as skipped, not as failed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const test::ExportFixture f;
    const DatabaseIndex index(f.db);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(allTablesCSVPackage(f.db, index, test::exportedAt()).data);
    // Closing writes out what is still buffered. Python opens the file by its path and could
    // otherwise find an incomplete archive.
    file.close();

    // newline='' keeps Python from changing line breaks before the csv module sees them.
    // json.dumps escapes all but ASCII, so the dashes pass through the pipe whatever its encoding.
    // infolist() keeps the archive's order, which the comparison by position needs.
    const QString script = QStringLiteral(
        "import csv, io, json, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(json.dumps([[i.filename, list(csv.reader(io.StringIO(z.read(i).decode('utf-8'), newline='')))]"
        " for i in z.infolist()]))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(process.waitForFinished(30000));
    // The script's error output is shown when it fails, for instance when a file is not valid
    // UTF-8.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonArray files = QJsonDocument::fromJson(process.readAllStandardOutput()).array();

    // The files as pairs of name and text, before zipping. They are matched to Python's list by
    // position, so the order is checked along with the names.
    const auto expected = allTablesCSVFiles(f.db, index);
    ASSERT_EQ(size_t(files.size()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const QJsonArray parsed = files[qsizetype(i)].toArray();
        EXPECT_EQ(parsed[0].toString(), expected[i].first);
        const std::vector<QStringList> ours = parseCSVRows(expected[i].second);
        const QJsonArray rows = parsed[1].toArray();
        // An assertion, because the loop below reads Python's rows by our row count.
        ASSERT_EQ(size_t(rows.size()), ours.size()) << expected[i].first.toStdString();
        for (size_t r = 0; r < ours.size(); ++r) {
            QStringList cells;
            for (const QJsonValue& cell : rows[qsizetype(r)].toArray())
                cells.append(cell.toString());
            // Python gives line breaks inside quotes as written; ours reads
            // CR LF there as LF.
            for (QString& cell : cells)
                cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            EXPECT_EQ(cells, ours[r]) << expected[i].first.toStdString() << " row " << r;
        }
    }
}

} // namespace
} // namespace qvl
