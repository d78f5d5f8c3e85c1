/*
 * Runs whole imports from a file on disk to the records in a TeamDatabase. A prepare function
 * reads and parses the file and throws an Error if there is nothing usable; otherwise it returns a
 * PreparedImport, whose apply makes the changes and returns the ImportReport. The tests write
 * archives or fixture bytes to a temporary folder, go through these two steps in that order, and
 * compare report and database. Others cover the pieces around the runs: the combined report, the
 * import log and the bounds on the size of a meet file.
 */
#include "io/import/import_runs.h"

#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hytek_records.h"
#include "formats/sdif/sdif_file.h"
#include "io/hy3_import.h"
#include "store/document/text_decoding.h"
#include "model/import_log.h"
#include "store/backups/zip_writer.h"
#include "common/peak_memory.h"
#include "common/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace import_runs_test {
namespace {

// This fixture serves as the baseline in many tests. It has to keep its "Results From MM to TM"
// title, which bestTimesHY3 looks for, and its meet name, which is compared literally.
const char* const kHY3 = "hytek/mm4_ymca_col92_division_citizenship.hy3";
const char* const kCL2 = "sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2";

// The members keep the order given here, which matters to the tests where an earlier member must
// not win or where the order of the filed meets is checked.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    return writer.archiveData(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
}

// The HY3 fixture with its title ("Results From MM to TM", 21 characters)
// replaced by a best-times title of the same width.
QByteArray bestTimesHY3()
{
    QByteArray bytes = test::readFixture(QString::fromLatin1(kHY3));
    const qsizetype at = bytes.indexOf("Results From MM to TM");
    // The 15 characters of the new title are padded with six spaces to 21, so whatever follows in
    // the record stays in its columns. The capitals in BEST show that the title is matched without
    // regard to case.
    bytes.replace(at, 21, "Swim BEST Times      ");
    return bytes;
}

// The framework builds a new object for each test, so every test starts with an empty database,
// default settings and a folder of its own, which is deleted with its contents afterwards.
class ImportRunsTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without a
    // folder to write to.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writing a name a second time replaces the earlier content. The QFile closes as it goes out
    // of scope, so the bytes are on disk before the caller gets to use the path. The check is an
    // EXPECT because an ASSERT can't be used in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Applies to the fixture's own database. Tests that need a second, untouched database call
    // apply on one they declare themselves.
    ImportReport run(const PreparedImport& prepared)
    {
        return prepared.apply(db);
    }

    QTemporaryDir dir;
    TeamDatabase db;
    ImportRunSettings settings;
};

TEST_F(ImportRunsTest, MeetFileTakesTheHY3MemberBeforeAnEarlierCL2)
{
    // The CL2 member comes first, so taking the first readable member would give the wrong meet.
    // Both the action and the report are named after the archive, not after the member that was
    // chosen.
    const QString path = write(QStringLiteral("pack.zip"), zipOf({
                                                              {QStringLiteral("first.cl2"), test::readFixture(QString::fromLatin1(kCL2))},
                                                              {QStringLiteral("second.hy3"), test::readFixture(QString::fromLatin1(kHY3))},
                                                          }));
    const PreparedImport prepared = prepareMeetFileImport(path, settings);
    EXPECT_EQ(prepared.actionName, QStringLiteral("Import pack.zip"));
    const ImportReport report = run(prepared);
    EXPECT_EQ(report.kind, QStringLiteral("Meet Results (HY3)"));
    EXPECT_EQ(report.fileName, QStringLiteral("pack.zip"));
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets[0].name, QStringLiteral("2013 YMCA Nationals Short Course"));
}

// The refusal of files cut off inside a record lets every real HY3 file
// through whole: the run files what reading the file straight gives.
TEST_F(ImportRunsTest, EveryRealHY3FileImportsWhole)
{
    // Counts the files really tried. Without the check at the end, a wrong folder or pattern would
    // let the test pass with an empty loop.
    int seen = 0;
    QDirIterator files(test::fixturePath(QString()), {QStringLiteral("*.hy3"), QStringLiteral("*.HY3")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The zip reader's sample member is plain text named .hy3.
        if (path.contains(QLatin1String("/zip/")))
            continue;
        SCOPED_TRACE(path.toStdString());
        ++seen;
        // A new database for each file, so that nothing is matched against what an earlier file
        // brought in. Its name hides the fixture's run method inside this loop, which is why apply
        // is called directly.
        TeamDatabase run;
        ImportReport report;
        try {
            report = prepareMeetFileImport(path, settings).apply(run);
        } catch (const Error& error) {
            // Records the failure and goes on, so one refused file doesn't keep the rest from
            // being tried.
            ADD_FAILURE() << error.title().toStdString() << ": " << error.detail().toStdString();
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const HY3File parsed = HY3File::parse(decodeTextFile(file.readAll()));
        // A file with such a title is filed as best times, so its counts can't be compared with
        // those of a straight meet import. It is enough here that some results came in.
        if (parsed.title.toLower().contains(QLatin1String("best"))) {
            EXPECT_GT(report.resultsAdded, 0);
            continue;
        }
        // The reference: the same text parsed and imported without the prepare step, with the same
        // options. The comparison is by the number of records of each type, not by their content.
        TeamDatabase straight;
        (void)importHY3File(parsed, QFileInfo(path).fileName(), straight, settings.options);
        EXPECT_EQ(run.meets.size(), straight.meets.size());
        EXPECT_EQ(run.athletes.size(), straight.athletes.size());
        EXPECT_EQ(run.results.size(), straight.results.size());
        EXPECT_EQ(run.entries.size(), straight.entries.size());
        EXPECT_EQ(run.teams.size(), straight.teams.size());
    }
    // A floor rather than an exact number, so further fixtures can be added without touching this
    // test.
    EXPECT_GE(seen, 11);
}

// A results file whose first swim carries 50,000 G1 lines of eleven split
// times each (reading the splits anew at every line once took minutes, which
// the suite's time limit catches): read and filed in bounded memory, with the
// swim keeping the first split times and the report saying how many were
// left out; every other swim of the file comes in as without them.
TEST_F(ImportRunsTest, FiftyThousandSplitLinesUnderOneSwimImportInBoundedMemory)
{
    constexpr int kLines = 50'000;
    constexpr int kPerLine = 11;
    const QByteArray real = test::readFixture(QString::fromLatin1(kHY3));
    // The match starts at the line break before the record, so the search for the end of that line
    // starts one character later. Splitting just after the record's own line break puts the
    // crafted lines directly beneath the first swim.
    const qsizetype firstResult = real.indexOf("\nE2");
    ASSERT_GT(firstResult, 0);
    const qsizetype afterIt = real.indexOf('\n', firstResult + 1) + 1;
    QByteArray crafted = real.left(afterIt);
    // Each crafted line takes 131 bytes, 128 of padded body, two digits and the line break, so the
    // lines add about 6.5 million bytes. Reserving them at once avoids repeated copying while the
    // text grows.
    crafted.reserve(real.size() + qsizetype(kLines) * 131);
    for (int line = 0; line < kLines; ++line) {
        QByteArray body = "G1";
        for (int k = 1; k <= kPerLine; ++k) {
            // Numbers the splits through all lines, from 1 to 550,000. The two-character field
            // holds n modulo 100, so 100 is written as " 0", while the time keeps rising: 1 gives
            // "    0.10" and 550,000 gives "55000.00", which just fills the eight columns.
            const int n = line * kPerLine + k;
            body += 'P' + QByteArray::number(n % 100).rightJustified(2, ' ')
                    + QByteArray::number(double(n) / 10, 'f', 2).rightJustified(8, ' ');
        }
        // Eleven groups of 11 characters after "G1" make 123, so five spaces fill the body up to
        // 128.
        crafted += body.leftJustified(128, ' ') + "00\n";
    }
    crafted += real.mid(afterIt);
    const QString path = write(QStringLiteral("many-splits.hy3"), crafted);
    const QString plainPath = write(QStringLiteral("plain.hy3"), real);

    TeamDatabase crowded;
    const ImportReport report = prepareMeetFileImport(path, settings).apply(crowded);
    // Imports the file a second time inside the measurement, into a database that is dropped when
    // the lambda ends. The report checked below comes from the first import.
    const long rise = test::peakRiseMegabytes([&] {
        TeamDatabase scratch;
        (void)prepareMeetFileImport(path, settings).apply(scratch);
    });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 200);

    // Kept and dropped together must make up the 550,000 crafted split times, so the expected
    // number follows the limit if that is changed.
    const qint64 dropped = qint64(kLines) * kPerLine - kHY3MaxSplitGroups;
    // Looks for the sentence in any of the lines, since the file may give rise to other exceptions
    // before or after it. If it is missing, the whole list is printed.
    EXPECT_TRUE(std::any_of(report.exceptions.cbegin(), report.exceptions.cend(), [&](const QString& line) {
        return line.contains(QStringLiteral("%1 split times beyond the first %2 were left out")
                                 .arg(dropped)
                                 .arg(kHY3MaxSplitGroups));
    })) << report.exceptions.join(QLatin1Char('\n')).toStdString();
    // The same file without the crafted lines shows what should come in. Equal counts mean that
    // the flood under one swim neither swallowed nor added any others.
    TeamDatabase plain;
    (void)prepareMeetFileImport(plainPath, settings).apply(plain);
    EXPECT_EQ(crowded.results.size(), plain.results.size());
    EXPECT_EQ(crowded.athletes.size(), plain.athletes.size());
    size_t longest = 0;
    for (const SwimResult& swim : crowded.results)
        longest = std::max(longest, swim.splits.size());
    // Equality checks both sides: the limit is not exceeded, and the splits up to it are kept
    // rather than all thrown away.
    EXPECT_EQ(longest, size_t(kHY3MaxSplitGroups));
}

TEST_F(ImportRunsTest, MeetFileReadsATextOnlyArchiveAsSDIF)
{
    // The text holds SDIF records but is named .txt, so with no HY3 member present the run has to
    // fall back to reading it as SDIF.
    const QString path = write(QStringLiteral("times.zip"),
                               zipOf({{QStringLiteral("results.txt"), test::readFixture(QString::fromLatin1(kCL2))}}));
    const ImportReport report = run(prepareMeetFileImport(path, settings));
    EXPECT_TRUE(report.kind.endsWith(QStringLiteral("(SDIF)"))) << report.kind.toStdString();
    // The sum is tested because it doesn't matter here whether the file's swims are filed as
    // results or as entries.
    EXPECT_GT(report.resultsAdded + report.entriesAdded, 0);
}

// An archive holding two meets' files, a picture and a member that decodes
// to nothing: one meet is imported, and the report names every other member
// and why it was not read (the second meet was left out unsaid).
TEST_F(ImportRunsTest, MeetFileArchiveNamesEveryMemberItDoesNotImport)
{
    // The three members left out stand for two cases. "second.cl2" could be read but loses to the
    // HY3 file, so its line says "not imported"; the picture and the blank text give no text to
    // begin with, so theirs say "not read".
    const QString path = write(
        QStringLiteral("two.zip"),
        zipOf({{QStringLiteral("first.hy3"), test::readFixture(QString::fromLatin1(kHY3))},
               {QStringLiteral("second.cl2"), test::readFixture(QString::fromLatin1(kCL2))},
               {QStringLiteral("pool.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4)},
               {QStringLiteral("blank.txt"), QByteArray()}}));
    const ImportReport report = run(prepareMeetFileImport(path, settings));
    EXPECT_TRUE(report.kind.endsWith(QStringLiteral("(HY3)"))) << report.kind.toStdString();
    EXPECT_GT(report.resultsAdded, 0);
    const QString all = report.exceptions.join(QLatin1Char('\n'));
    for (const char* name : {"second.cl2 in two.zip was not imported", "pool.jpg in two.zip was not read",
                             "blank.txt in two.zip was not read"}) {
        EXPECT_TRUE(all.contains(QString::fromLatin1(name))) << name << "\n" << all.toStdString();
    }
    // The member that was imported must not turn up among those left out.
    EXPECT_FALSE(all.contains(QStringLiteral("first.hy3 in"))) << all.toStdString();
}

TEST_F(ImportRunsTest, HY3TitledBestTimesIsFiledAsBestTimesUnderTheFileStep)
{
    // The settings are handed over when the import is prepared, so they have to be changed before
    // that call.
    settings.btGroupByDate = false; // one holder meet, named after the file
    const PreparedImport prepared = prepareMeetFileImport(write(QStringLiteral("bt.hy3"), bestTimesHY3()), settings);
    EXPECT_EQ(prepared.actionName, QStringLiteral("Import bt.hy3"));
    const ImportReport report = run(prepared);
    // The title inside the file decides how its swims are filed, even though the import was
    // started as a meet file. The action name, checked above, keeps the meet-file form.
    EXPECT_EQ(report.kind, QStringLiteral("Best Times (HY3)"));
    ASSERT_FALSE(db.meets.isEmpty());
    EXPECT_EQ(db.meets[0].name, QStringLiteral("Imported Best Times (bt.hy3)"));
}

TEST_F(ImportRunsTest, BestTimesArchiveWithTwoHY3MembersGivesOneCombinedReport)
{
    settings.btGroupByDate = false;
    settings.btOnlyFaster = false; // the second member files its times again
    const QByteArray hy3 = test::readFixture(QString::fromLatin1(kHY3));
    // Importing one member by itself gives the figures that the archive, which holds the same
    // bytes twice, must double.
    TeamDatabase alone;
    const ImportReport single
        = prepareBestTimesImport(write(QStringLiteral("a.hy3"), hy3), settings).apply(alone);
    ASSERT_GT(single.resultsAdded, 0);

    const QString path = write(QStringLiteral("two.zip"), zipOf({
                                                             {QStringLiteral("a.hy3"), hy3},
                                                             {QStringLiteral("notes.cl2"), test::readFixture(QString::fromLatin1(kCL2))},
                                                             {QStringLiteral("b/B.HY3"), hy3},
                                                         }));
    const PreparedImport prepared = prepareBestTimesImport(path, settings);
    EXPECT_EQ(prepared.actionName, QStringLiteral("Import Best Times"));
    const ImportReport report = run(prepared);
    EXPECT_EQ(report.kind, QStringLiteral("Best Times (HY3)"));
    EXPECT_EQ(report.fileName, QStringLiteral("two.zip"));
    // The second copy adds as many results as the first, so the new swims must not be dropped as
    // duplicates of those just filed.
    EXPECT_EQ(report.resultsAdded, 2 * single.resultsAdded);
    EXPECT_EQ(report.meetsAdded, 2 * single.meetsAdded);
    EXPECT_EQ(report.exceptions.size(), 2 * single.exceptions.size());
    // Each member is filed under its own name; the CL2 member is ignored.
    QStringList names;
    for (const Meet& m : db.meets)
        names.append(m.name);
    // The holder meets stand in the order of the members, and the second keeps its folder in the
    // name, which would tell apart two members called alike in different folders.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Imported Best Times (a.hy3)"),
                                  QStringLiteral("Imported Best Times (b/B.HY3)")}));
}

TEST_F(ImportRunsTest, BestTimesWithoutHY3FilesEveryTextAsSDIF)
{
    settings.btGroupByDate = false;
    const QByteArray cl2 = test::readFixture(QString::fromLatin1(kCL2));
    // The same SDIF text under two extensions, with no HY3 member that would take precedence. The
    // report carries the archive's name, as it does for HY3.
    const QString path = write(QStringLiteral("sdif.zip"),
                               zipOf({{QStringLiteral("a.cl2"), cl2}, {QStringLiteral("b.txt"), cl2}}));
    const ImportReport report = run(prepareBestTimesImport(path, settings));
    EXPECT_EQ(report.kind, QStringLiteral("Best Times (SDIF)"));
    EXPECT_EQ(report.fileName, QStringLiteral("sdif.zip"));
}

TEST(CombinedBestTimesReport, SumsTheAddedCountsAndJoinsExceptions)
{
    ImportReport a;
    a.kind = QStringLiteral("Best Times (HY3)");
    a.fileName = QStringLiteral("a.hy3");
    a.teamsAdded = 1;
    a.athletesAdded = 2;
    a.athletesMatched = 3;
    a.meetsAdded = 1;
    a.eventsAdded = 4;
    a.resultsAdded = 5;
    a.relaysAdded = 1;
    a.duplicatesSkipped = 2;
    a.notFasterSkipped = 3;
    a.entriesAdded = 7; // not summed: stays the first report's
    a.exceptions = {QStringLiteral("first")};
    // Starting as a copy of the first report, each summed count must come out doubled, for
    // instance 5 + 5 = 10 results. The fields changed next are those where the two reports must be
    // told apart.
    ImportReport b = a;
    b.kind = QStringLiteral("other");
    // Makes a wrong sum visible: adding would give 107, taking the last report's count would give
    // 100, and the expected value is 7.
    b.entriesAdded = 100;
    b.exceptions = {QStringLiteral("second"), QStringLiteral("third")};
    const ImportReport c = combinedBestTimesReport({a, b}, QStringLiteral("z.zip"));
    // The kind comes from the first report, but the file name is the one passed in, so the result
    // speaks for the whole archive rather than for a member.
    EXPECT_EQ(c.kind, a.kind);
    EXPECT_EQ(c.fileName, QStringLiteral("z.zip"));
    EXPECT_EQ(c.teamsAdded, 2);
    EXPECT_EQ(c.athletesAdded, 4);
    EXPECT_EQ(c.athletesMatched, 6);
    EXPECT_EQ(c.meetsAdded, 2);
    EXPECT_EQ(c.eventsAdded, 8);
    EXPECT_EQ(c.resultsAdded, 10);
    EXPECT_EQ(c.relaysAdded, 2);
    EXPECT_EQ(c.duplicatesSkipped, 4);
    EXPECT_EQ(c.notFasterSkipped, 6);
    EXPECT_EQ(c.entriesAdded, 7);
    EXPECT_EQ(c.exceptions, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST_F(ImportRunsTest, UnmatchedRosterColumnsAreReportedOnlyForAPlainCSV)
{
    // Three headings are known to the roster reader; "Shoe" and "Hat" are not, and they must be
    // listed in the order of the file.
    const QByteArray csv = "Last Name,First Name,Gender,Shoe,Hat\r\nDoe,Jane,F,9,red\r\n";
    const ImportReport plain = run(prepareRosterImport(write(QStringLiteral("r.csv"), csv), settings));
    EXPECT_EQ(plain.athletesAdded, 1);
    // The message comes last among the exceptions. With an empty list the index is -1, for which
    // value() returns an empty string, so the test fails cleanly instead of reading out of bounds.
    EXPECT_EQ(plain.exceptions.value(plain.exceptions.size() - 1), QStringLiteral("Unmatched columns: Shoe, Hat"));

    // A second database is needed because the fixture's already holds Jane Doe, who would then not
    // be counted as a new athlete.
    TeamDatabase other;
    const PreparedImport zipped
        = prepareRosterImport(write(QStringLiteral("r.zip"), zipOf({{QStringLiteral("r.csv"), csv}})), settings);
    EXPECT_EQ(zipped.actionName, QStringLiteral("Import Roster"));
    const ImportReport inside = zipped.apply(other);
    EXPECT_EQ(inside.athletesAdded, 1);
    // The athlete comes in just as from the plain file, but the message about columns is left out
    // for a member of an archive.
    for (const QString& line : inside.exceptions)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Unmatched columns"))) << line.toStdString();
}

TEST_F(ImportRunsTest, RosterTakesAnHY3AthletesFile)
{
    // The roster import isn't limited to CSV: the kind in the report shows that an HY3 file is
    // recognised and read as such.
    const QByteArray hy3 = test::readFixture(QStringLiteral("hytek/Sample Roster.HY3"));
    const ImportReport report = run(prepareRosterImport(write(QStringLiteral("Sample Roster.HY3"), hy3), settings));
    EXPECT_EQ(report.kind, QStringLiteral("Athletes/Teams (HY3)"));
    EXPECT_GT(report.athletesAdded, 0);
}

TEST_F(ImportRunsTest, StandardsArchiveKeepsTheReportOfTheMemberThatParses)
{
    const QByteArray std = test::readFixture(QStringLiteral("hytek/standards.std"));
    // The first member has the right extension but doesn't parse, and must not end the search. The
    // last holds a valid text under .txt, so taking it as well would give two standard sets
    // instead of one.
    const QString path = write(QStringLiteral("cuts.zip"), zipOf({
                                                               {QStringLiteral("broken.std"), QByteArray("STD but short")},
                                                               {QStringLiteral("Good Cuts.STD"), std},
                                                               {QStringLiteral("readme.txt"), std},
                                                           }));
    const PreparedImport prepared = prepareStandardsImport(path);
    EXPECT_EQ(prepared.actionName, QStringLiteral("Import Standards"));
    const ImportReport report = run(prepared);
    // Unlike a meet import, which reports the archive's name, this report names the member that
    // was used.
    EXPECT_EQ(report.fileName, QStringLiteral("Good Cuts.STD"));
    EXPECT_EQ(report.standardsAdded, 1);
    // The member that failed to parse is passed over without a line in the report, since another
    // one succeeded.
    EXPECT_TRUE(report.exceptions.isEmpty());
    EXPECT_EQ(db.standards.size(), 1);
}

TEST_F(ImportRunsTest, HytekFilesThatDoNotParseAreRefusedBeforeTheEdit)
{
    struct Case {
        const char* name;
        // A plain function pointer will do, as both of these prepare functions take just the path
        // and no settings.
        PreparedImport (*prepare)(const QString&);
        const char* title;
        const char* detail;
    };
    const Case cases[] = {
        {"bad.std", &prepareStandardsImport, "Not a Hy-Tek STD file",
         "bad.std didn't parse as a Hy-Tek STD file; nothing was imported."},
        {"bad.rec", &prepareRecordsImport, "Not a Hy-Tek REC file",
         "bad.rec didn't parse as a Hy-Tek REC file; nothing was imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The refusal has to come from this call. No PreparedImport is returned then, so there
            // is nothing to apply and the database isn't touched.
            c.prepare(write(QString::fromLatin1(c.name), "not a hytek file"));
            // Reached only if the call above returned normally; without it, a file wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const Error& refusal) {
            EXPECT_EQ(refusal.title(), QString::fromLatin1(c.title));
            EXPECT_EQ(refusal.detail(), QString::fromLatin1(c.detail));
        }
    }
}

TEST_F(ImportRunsTest, RecordsReplaceTheSetOfTheSameNameAndCourseOnly)
{
    const QByteArray rec = test::readFixture(QStringLiteral("hytek/records.rec"));
    // The file is parsed here as well, so the name, course and number of rows expected below
    // follow the fixture instead of being written out.
    const std::optional<RecordSet> parsed = parseHytekRecords(rec, QStringLiteral("records.rec"));
    ASSERT_TRUE(parsed);
    ASSERT_FALSE(parsed->rows.empty());

    RecordSet sameName;
    // Gives the same name in other letters: capitals normally, but lower case if the file's name
    // is already all capitals. The match must therefore disregard case.
    sameName.name = parsed->name.toUpper() == parsed->name ? parsed->name.toLower() : parsed->name.toUpper();
    sameName.course = parsed->course;
    // The copy takes over the id too, so it gets a new one to keep the two sets distinct. The
    // course is then chosen to differ from the file's, whichever that is.
    RecordSet otherCourse = sameName;
    otherCourse.id = QUuid::createUuid();
    otherCourse.course = parsed->course == Course::lcm ? Course::scy : Course::lcm;
    // The set of the other course goes first, so matching by name alone would hit it and fail the
    // comparisons below.
    db.recordSets = {otherCourse, sameName};

    const ImportReport report = run(prepareRecordsImport(write(QStringLiteral("records.rec"), rec)));
    EXPECT_EQ(report.kind, QStringLiteral("Records (REC)"));
    EXPECT_EQ(report.recordsAdded, qint64(parsed->rows.size()));
    ASSERT_EQ(db.recordSets.size(), 2);
    // The whole set is compared, so any change to the one of the other course would show, not just
    // its removal.
    EXPECT_EQ(db.recordSets[0], otherCourse);
    // The new set takes the place of the old one in the list and brings the name as the file
    // spells it.
    EXPECT_EQ(db.recordSets[1].name, parsed->name);
    EXPECT_NE(db.recordSets[1].id, sameName.id); // the file's set comes whole, with its own id
    EXPECT_EQ(db.recordSets[1].rows.size(), parsed->rows.size());

    // With only a set of another course, the file's set is added.
    db.recordSets = {otherCourse};
    // Nothing matches in both name and course this time, so the set is appended and the list grows
    // from one to two.
    run(prepareRecordsImport(write(QStringLiteral("records.rec"), rec)));
    EXPECT_EQ(db.recordSets.size(), 2);
}

TEST_F(ImportRunsTest, RefusalsCarryTheirExactTexts)
{
    // A valid archive whose single member none of these runs takes. This tests the refusal for
    // missing content, not one for a broken archive.
    const QByteArray lenexZip = zipOf({{QStringLiteral("meet.lef"), QByteArray("<LENEX version=\"3.0\"/>")}});
    struct Case {
        const char* label;
        // Holds the call back until the loop runs it inside the try block. Each lambda writes its
        // file and prepares it at once, so several cases can share the name "x.zip" without
        // getting in each other's way.
        std::function<PreparedImport()> prepare;
        QString title;
        QString detail;
    };
    const std::vector<Case> cases = {
        {"results: lenex zip", [&] { return prepareMeetFileImport(write(QStringLiteral("x.zip"), lenexZip), settings); },
         QStringLiteral("Nothing readable"), QStringLiteral("No .hy3/.cl2/.sd3 content found in x.zip.")},
        {"results: empty file", [&] { return prepareMeetFileImport(write(QStringLiteral("e.hy3"), {}), settings); },
         QStringLiteral("Nothing readable"), QStringLiteral("No .hy3/.cl2/.sd3 content found in e.hy3.")},
        {"best times: missing", [&] { return prepareBestTimesImport(dir.filePath(QStringLiteral("gone.hy3")), settings); },
         QStringLiteral("Nothing readable"), QStringLiteral("No .hy3/.cl2/.sd3 content found in gone.hy3.")},
        {"events: lenex zip", [&] { return prepareEventsFileImport(write(QStringLiteral("x.zip"), lenexZip), settings); },
         QStringLiteral("Nothing readable"), QStringLiteral("No .ev3/.hyv content found.")},
        {"events: blank", [&] { return prepareEventsFileImport(write(QStringLiteral("b.ev3"), " \r\n\t"), settings); },
         QStringLiteral("Couldn't read the events file"), QStringLiteral("b.ev3 didn't parse as .ev3/.hyv.")},
        {"roster: empty csv", [&] { return prepareRosterImport(write(QStringLiteral("r.csv"), {}), settings); },
         QStringLiteral("Couldn't read the file"), QStringLiteral("r.csv")},
        {"roster: lenex zip", [&] { return prepareRosterImport(write(QStringLiteral("x.zip"), lenexZip), settings); },
         QStringLiteral("Nothing readable"), QStringLiteral("No roster content found.")},
        {"standards: zip without std", [&] { return prepareStandardsImport(write(QStringLiteral("x.zip"), lenexZip)); },
         QStringLiteral("Nothing readable"), QStringLiteral("No .STD content found.")},
        {"records: missing", [&] { return prepareRecordsImport(dir.filePath(QStringLiteral("gone.rec"))); },
         QStringLiteral("Nothing readable"), QStringLiteral("No .REC content found.")},
    };
    // An empty file and a missing one get the same sentence, since neither yields a text. A blank
    // .ev3 is different: it has content, so its refusal is about parsing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.prepare();
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.title(), c.title);
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
    // These two functions return the Error instead of throwing it, so their texts can be checked
    // without a try block.
    const Error later = notSupportedYetError(QStringLiteral("a.zkx"), QStringLiteral("Zephane"));
    EXPECT_EQ(later.detail(), QStringLiteral("a.zkx is a Zephane file; importing these isn't supported yet."));
    EXPECT_EQ(cannotImportFileError(QStringLiteral("notes.pdf")).detail(),
              QStringLiteral("notes.pdf isn't a file Quorvel can import. Pick the matching card on this page instead."));
}

TEST(ImportLog, KeepsTheNewestTwoHundredNewestFirst)
{
    TeamDatabase db;
    // One more than the log keeps. Entry 201 ends up first, entry 1 is dropped, and entry 2
    // becomes the last; the number serves as both file name and result count, so each entry can be
    // recognised.
    for (int i = 1; i <= 201; ++i) {
        ImportReport report;
        report.kind = QStringLiteral("K");
        report.fileName = QString::number(i);
        report.resultsAdded = i;
        report.exceptions = {QStringLiteral("e")};
        addImportLogEntry(db, importLogEntry(report));
    }
    ASSERT_EQ(db.importLog.size(), 200);
    EXPECT_EQ(db.importLog.first().fileName, QStringLiteral("201"));
    EXPECT_EQ(db.importLog.last().fileName, QStringLiteral("2"));
    // The log entry stores the finished summary line, with its count and exception part, next to
    // the list of exceptions itself.
    EXPECT_EQ(db.importLog.first().summary, QStringLiteral("201 results \u00b7 1 exception"));
    EXPECT_EQ(db.importLog.first().exceptions, QStringList{QStringLiteral("e")});
}

// A meet file of more swimmer records or swims than one import takes is
// refused, naming the file, what it holds and the bound; the counts are
// those of the reader's own tally of a real file.
TEST(MeetFileBounds, MoreSwimmersOrSwimsThanAnImportTakesAreRefused)
{
    const QString hy3Text = decodeTextFile(test::readFixture(QString::fromLatin1(kHY3)));
    // Parsing is done for the tally alone, which the parser fills through the pointer; the parsed
    // file is discarded.
    HytekTally hy3;
    (void)HY3File::parse(hy3Text, &hy3);
    const QString cl2Text = decodeTextFile(test::readFixture(QString::fromLatin1(kCL2)));
    HytekTally cl2;
    (void)SDIFFile::parse(cl2Text, &cl2);
    // With more than one of each, the bounds lowered by one below are still at least 1, so the
    // refusals are tested with a real limit and not with zero.
    ASSERT_GT(hy3.used[QStringLiteral("D1")], 1);
    ASSERT_GT(cl2.used[QStringLiteral("D0")], 1);
    const qint64 hy3Swimmers = hy3.used[QStringLiteral("D1")];
    // The two formats count differently. In HY3 the swimmers have their own D1 records, and swims
    // are E1 plus F1. In SDIF a D0 record counts both as a swimmer record and as a swim, joined by
    // F0 on the one side and E0 on the other.
    const qint64 hy3Swims = hy3.used[QStringLiteral("E1")] + hy3.used[QStringLiteral("F1")];
    const qint64 cl2Swimmers = cl2.used[QStringLiteral("D0")] + cl2.used[QStringLiteral("F0")];
    const qint64 cl2Swims = cl2.used[QStringLiteral("D0")] + cl2.used[QStringLiteral("E0")];
    struct Row {
        const char* what;
        // Refers to one of the two tallies above instead of copying it; both outlive the table.
        const HytekTally& tally;
        bool isHY3;
        qint64 mostSwimmers;
        qint64 mostSwims;
        QString refusal; // empty: taken
    };
    // A count equal to its bound is taken, and a bound one lower is refused. Where one SDIF bound
    // is lowered, the other is raised by 1000, so the message can only be about the one under
    // test. The last row uses the bounds of the program itself.
    const Row rows[] = {
        {"HY3 within both", hy3, true, hy3Swimmers, hy3Swims, {}},
        {"HY3, one swimmer too many", hy3, true, hy3Swimmers - 1, hy3Swims,
         QStringLiteral("f.hy3 holds %1 swimmer records; one import takes at most %2. Nothing was imported.")
             .arg(hy3Swimmers)
             .arg(hy3Swimmers - 1)},
        {"HY3, one swim too many", hy3, true, hy3Swimmers, hy3Swims - 1,
         QStringLiteral("f.hy3 holds %1 swims; one import takes at most %2. Nothing was imported.")
             .arg(hy3Swims)
             .arg(hy3Swims - 1)},
        {"SDIF within both", cl2, false, cl2Swimmers, cl2Swims, {}},
        {"SDIF, one swimmer too many", cl2, false, cl2Swimmers - 1, cl2Swims + 1000,
         QStringLiteral("f.hy3 holds %1 swimmer records; one import takes at most %2. Nothing was imported.")
             .arg(cl2Swimmers)
             .arg(cl2Swimmers - 1)},
        {"SDIF, one swim too many", cl2, false, cl2Swimmers + 1000, cl2Swims - 1,
         QStringLiteral("f.hy3 holds %1 swims; one import takes at most %2. Nothing was imported.")
             .arg(cl2Swims)
             .arg(cl2Swims - 1)},
        {"the real bounds take a real file", hy3, true, maxMeetFileSwimmers, maxMeetFileSwims, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString title;
        QString detail;
        try {
            // Returns normally if the file is within both bounds, leaving title and detail empty,
            // which is what a row without a refusal expects. One comparison thus serves both
            // outcomes.
            refuseMeetFileTooLarge(row.tally, row.isHY3, QStringLiteral("f.hy3"), row.mostSwimmers, row.mostSwims);
        } catch (const Error& e) {
            title = e.title();
            detail = e.detail();
        }
        // The name in the message is the one passed in, which is why the SDIF rows also expect
        // "f.hy3".
        EXPECT_EQ(detail, row.refusal);
        EXPECT_EQ(title, row.refusal.isEmpty() ? QString() : QStringLiteral("The file is too large to import."));
    }
}

} // namespace
} // namespace import_runs_test
} // namespace qvl
