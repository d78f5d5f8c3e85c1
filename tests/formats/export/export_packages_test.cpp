/*
 * Builds export packages from one fixture database and checks the file name, the kind and the
 * bytes of each. The tests hand the same database, index and fixed clock to the package functions,
 * so names and contents come out the same on each run. Contents are mostly compared with what the
 * matching writer gives for the same arguments, which pins the filtering, encoding and zipping
 * around the writers rather than the record formats. Zipped packages are opened again with
 * ZipArchiveReader and, where it is installed, with the unzip program.
 */
#include "formats/export/export_packages.h"

#include "export_fixture.h"
#include "formats/csv/athletes_csv.h"
#include "formats/hytek/ev3_writer.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/hytek/hy3_roster_writers.h"
#include "formats/sdif/sdif_results_writer.h"
#include "store/backups/zip_archive_reader.h"
#include "store/backups/zip_writer.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QSet>

namespace qvl {
namespace {

TEST(ExportNames, FileNamePartsAreSanitizedWithUnderscores)
{
    const struct {
        const char* text;
        // -1 takes the whole text. A cut counts what a reader sees as one character: e with a
        // combining accent is one, so 30 characters reach the blank after the sixth accented word,
        // and that blank is then trimmed. Counting UTF-16 units would stop after the fifth word.
        int cut;
        const char* part;
    } cases[] = {
        {"Spring Open: Day 1", -1, "Spring_Open-_Day_1"},
        {" AB C ", -1, "AB_C"},
        {"???", -1, "---"},
        {"a/b\\c*d<e>f|g\"h", -1, "a-b-c-d-e-f-g-h"},
        {"Line\nbreak\tand tab", -1, "Linebreakand_tab"},
        {"", -1, "Untitled"},
        {"   ", -1, "Untitled"},
        {"..hidden set", -1, "--hidden_set"},
        // The cut counts characters and comes first: the 31st never shows.
        {"Winter Invitational Champs 202/4", 30, "Winter_Invitational_Champs_202"},
        {"Ze\u0301ro Ze\u0301ro Ze\u0301ro Ze\u0301ro Ze\u0301ro Ze\u0301ro Ze\u0301ro:", 30, "Ze\u0301ro_Ze\u0301ro_Ze\u0301ro_Ze\u0301ro_Ze\u0301ro_Ze\u0301ro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNamePart(QString::fromUtf8(c.text), c.cut), QString::fromUtf8(c.part)) << c.text;
}

TEST(ExportNames, DateStampIsEnglishWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the current default. That default belongs to the
    // whole process, so it is put back below before other tests can run under German.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German abbreviates March and December differently (Dez for Dec), so a stamp made with the
    // default locale would fail here. The day keeps its leading zero.
    EXPECT_EQ(exportDateStamp(test::localNoon(2024, 3, 5)), QStringLiteral("05Mar2024"));
    EXPECT_EQ(exportDateStamp(test::localNoon(1999, 12, 31)), QStringLiteral("31Dec1999"));
    QLocale::setDefault(before);
    // Local time decides the day: 02:00 UTC on 6 March is still 5 March in
    // New York.
    EXPECT_EQ(exportDateStamp(QDateTime(QDate(2024, 3, 6), QTime(2, 0), Qt::UTC)), QStringLiteral("05Mar2024"));
}

// GoogleTest builds a new fixture object for each test, so a change made in one test can't reach
// the next.
class ExportPackages : public ::testing::Test {
protected:
    test::ExportFixture f;
    // Takes f.db, so it must stay declared after f: members are initialised in the order of their
    // declaration.
    DatabaseIndex index{f.db};
    // The names below show this clock as 05Mar2024, three days before the meet starts on
    // 08Mar2024, so a name with the wrong one of the two dates is noticed.
    QDateTime now = test::exportedAt();

    // Unpacks a zipped package in memory; each entry carries the member's name and its data. Of
    // use only for the packages that are zips.
    std::vector<ZipArchiveReader::Entry> members(const ExportPackage& package) const
    {
        return ZipArchiveReader::entries(package.data);
    }
};

TEST_F(ExportPackages, NamesKindsAndDates)
{
    // An entries file is stamped with the day of the export, 05Mar2024, because it is made from
    // the clock passed in.
    const ExportPackage entries = hy3EntriesPackage(f.spring, f.shk, f.db, index, true, true, now);
    EXPECT_EQ(entries.fileName, QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.hy3"));
    EXPECT_EQ(entries.kind, QStringLiteral("Meet Entries (HY3)"));

    // Results carry the meet's start date even though the export clock is passed as well.
    const ExportPackage sd3 = sd3ResultsPackage(f.spring, std::nullopt, f.db, index, true, now);
    EXPECT_EQ(sd3.fileName, QStringLiteral("Spring_Open-_Day_1-08Mar2024-Results.sd3"));
    EXPECT_EQ(sd3.kind, QStringLiteral("Meet Results (SD3)"));

    // The event file carries the meet's start, not the day of the export.
    const ExportPackage ev3 = ev3EventsPackage(f.spring, EventKind::entry);
    EXPECT_EQ(ev3.fileName, QStringLiteral("Meet Events-Spring_Open-_Day_1-08Mar2024.ev3"));
    EXPECT_EQ(ev3.kind, QStringLiteral("Meet Events (EV3)"));

    // With several teams the first one names the file: SHK here, with f.aqua second.
    const ExportPackage athletes = hy3AthletesPackage({f.shk, f.aqua}, f.db, false, now);
    EXPECT_EQ(athletes.fileName, QStringLiteral("SHK-Athletes-05Mar2024.zip"));
    EXPECT_EQ(athletes.kind, QStringLiteral("Athletes/Teams"));
    // An empty list has no team to name the file, so TEAM takes that place and a package is still
    // made.
    EXPECT_EQ(hy3AthletesPackage({}, f.db, false, now).fileName, QStringLiteral("TEAM-Athletes-05Mar2024.zip"));

    const ExportPackage csv = athletesCSVPackage(f.db.athletes, index, f.db.preferences, now);
    EXPECT_EQ(csv.fileName, QStringLiteral("Athletes-05Mar2024.csv"));
    EXPECT_EQ(csv.kind, QStringLiteral("Athletes (CSV)"));

    // The 40-character cut of the event file name.
    Meet longName = f.spring;
    // The slash is the 41st character. It is cut away before characters are replaced, so no dash
    // appears at the end of the event file's name part.
    longName.name = QStringLiteral("Northeast Regional Age Group Championshi/ps");
    EXPECT_EQ(ev3EventsPackage(longName, EventKind::entry).fileName,
              QStringLiteral("Meet Events-Northeast_Regional_Age_Group_Championshi-08Mar2024.ev3"));
    // Results names are cut at 30 instead: "Northeast Regional Age Group " fills 29 characters,
    // which leaves one letter of the last word.
    EXPECT_EQ(sd3ResultsPackage(longName, std::nullopt, f.db, index, true, now).fileName,
              QStringLiteral("Northeast_Regional_Age_Group_C-08Mar2024-Results.sd3"));
}

TEST_F(ExportPackages, ResultsStemsCarryTeamAndSequence)
{
    const std::vector<QUuid> sharks{f.shk.id};
    const struct {
        // No list, an empty list and a list that opens with an unknown id are all labelled ALL,
        // the last even though f.shk follows. The label says nothing of the content: an empty list
        // still exports no results.
        std::optional<std::vector<QUuid>> teams;
        // Padded to at least three digits and never shortened: 1 gives 001, 12 gives 012 and 1234
        // stays whole.
        int sequence;
        const char* name;
    } cases[] = {
        {sharks, 1, "SHK-Results-Spring_Open-_Day_1-08Mar2024-001.zip"},
        {sharks, 12, "SHK-Results-Spring_Open-_Day_1-08Mar2024-012.zip"},
        {sharks, 1234, "SHK-Results-Spring_Open-_Day_1-08Mar2024-1234.zip"},
        {std::nullopt, 1, "ALL-Results-Spring_Open-_Day_1-08Mar2024-001.zip"},
        {std::vector<QUuid>{}, 1, "ALL-Results-Spring_Open-_Day_1-08Mar2024-001.zip"},
        {std::vector<QUuid>{f.unknownTeam, f.shk.id}, 1, "ALL-Results-Spring_Open-_Day_1-08Mar2024-001.zip"},
    };
    for (const auto& c : cases) {
        const ExportPackage package = hy3ResultsPackage(f.spring, c.teams, f.db, index, true, c.sequence, now);
        EXPECT_EQ(package.fileName, QString::fromLatin1(c.name));
        EXPECT_EQ(package.kind, QStringLiteral("Meet Results"));
    }
}

// Two meets of one database give packages, and members, of two names: a
// coach who saves both into one folder keeps both, and one unzipped over
// the other's never replaces it.
TEST_F(ExportPackages, TwoMeetsGiveTwoNamesInsideAndOut)
{
    // The copies are not added to f.db; the package functions work from the meet passed to them.
    Meet other = f.spring;
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("Summer Classic");
    other.startDate = other.startDate.addDays(90);
    // Keeps the name, so only the date can tell it from the first meet: 08Mar2024 against
    // 15Mar2024.
    Meet sameNameLater = f.spring;
    sameNameLater.id = QUuid::createUuid();
    sameNameLater.startDate = sameNameLater.startDate.addDays(7);
    // A set drops duplicates, so a size of 3 after three inserts means that no two names were
    // equal.
    QSet<QString> packages;
    QSet<QString> memberNames;
    QSet<QString> sd3Names;
    for (const Meet* meet : {&f.spring, &other, &sameNameLater}) {
        // The sequence is 1 for each meet, so it can't be what makes the names differ.
        const ExportPackage package = hy3ResultsPackage(*meet, std::nullopt, f.db, index, true, 1, now);
        packages.insert(package.fileName);
        const auto inside = members(package);
        ASSERT_EQ(inside.size(), 1u);
        memberNames.insert(inside[0].name);
        // Chops ".hy3" from the member and ".zip" from the package, which leaves the two stems to
        // compare.
        EXPECT_EQ(inside[0].name.chopped(4), package.fileName.chopped(4));
        sd3Names.insert(sd3ResultsPackage(*meet, std::nullopt, f.db, index, true, now).fileName);
    }
    EXPECT_EQ(packages.size(), 3);
    EXPECT_EQ(memberNames.size(), 3);
    EXPECT_EQ(sd3Names.size(), 3);
}

TEST_F(ExportPackages, ResultsOfListedTeamsFollowTheAthletesTeam)
{
    // Reduces results to their ids, in order, so the comparisons below check the order as well as
    // the choice.
    auto ids = [](const QList<SwimResult>& results) {
        QList<QUuid> out;
        for (const SwimResult& r : results)
            out.append(r.id);
        return out;
    };
    // Anna's swims name no team: hers counts. The stray swim's athlete is
    // unknown, so it has no team and goes only when no list is given.
    EXPECT_EQ(ids(meetResultsForTeams(f.spring, std::vector<QUuid>{f.shk.id}, f.db, index)),
              (QList<QUuid>{f.annaFinal.id, f.annaPrelim.id, f.sharksRelay.id}));
    // The order is that of the meet, not of the list: f.unknownTeam stands second, yet its relay
    // comes before Ben's dive. An id that the database doesn't know still matches a relay that
    // names it.
    EXPECT_EQ(ids(meetResultsForTeams(f.spring, std::vector<QUuid>{f.aqua.id, f.unknownTeam}, f.db, index)),
              (QList<QUuid>{f.lostRelay.id, f.benDive.id}));
    EXPECT_EQ(ids(meetResultsForTeams(f.spring, std::nullopt, f.db, index)),
              (QList<QUuid>{f.annaFinal.id, f.annaPrelim.id, f.lostRelay.id, f.sharksRelay.id, f.benDive.id,
                            f.strayIndividual.id}));
    // An empty list selects nothing, unlike std::nullopt, which selects everything.
    EXPECT_TRUE(meetResultsForTeams(f.spring, std::vector<QUuid>{}, f.db, index).isEmpty());
}

TEST_F(ExportPackages, ZipsHoldOneHY3MemberOfTheSameStem)
{
    const std::vector<QUuid> sharks{f.shk.id};
    const ExportPackage results = hy3ResultsPackage(f.spring, sharks, f.db, index, true, 1, now);
    const auto resultMembers = members(results);
    // Stops the test here if the count is wrong, since the lines below index the first member.
    ASSERT_EQ(resultMembers.size(), 1u);
    EXPECT_EQ(resultMembers[0].name, QStringLiteral("SHK-Results-Spring_Open-_Day_1-08Mar2024-001.hy3"));
    // Feeding the writer from meetResultsForTeams shows that the package applies the same team
    // filter before it writes.
    EXPECT_EQ(resultMembers[0].data,
              writeHY3MeetResults(&f.spring, meetResultsForTeams(f.spring, sharks, f.db, index),
                                  QStringLiteral("Meet Results"), f.db, index, true, now)
                  .toUtf8());
    EXPECT_FALSE(resultMembers[0].data.startsWith("\xEF\xBB\xBF"));

    // No list: every result of the meet; an empty list: none of them.
    const auto all = members(hy3ResultsPackage(f.spring, std::nullopt, f.db, index, false, 1, now));
    const auto none = members(hy3ResultsPackage(f.spring, std::vector<QUuid>{}, f.db, index, false, 1, now));
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(all[0].data, writeHY3MeetResults(&f.spring, meetResultsForTeams(f.spring, std::nullopt, f.db, index),
                                               QStringLiteral("Meet Results"), f.db, index, false, now)
                               .toUtf8());
    // With no results to write, the zip still holds one member with the writer's output for an
    // empty list.
    EXPECT_EQ(none[0].data,
              writeHY3MeetResults(&f.spring, {}, QStringLiteral("Meet Results"), f.db, index, false, now).toUtf8());
    // Makes sure the two comparisons above tell something apart: if the fixture's meet had no
    // results, both would pass with equal bytes.
    EXPECT_NE(all[0].data, none[0].data);

    const auto roster = members(hy3AthletesPackage({f.shk}, f.db, true, now));
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster[0].name, QStringLiteral("SHK-Athletes-05Mar2024.hy3"));
    EXPECT_EQ(roster[0].data, writeHY3Roster({f.shk}, f.db, true, now).toUtf8());
}

TEST_F(ExportPackages, TextFilesAreBareUTF8AndOnlyTheAthletesCSVHasAMark)
{
    // The name has a curly apostrophe, which Latin-1 lacks, and accented capitals and small
    // letters, so a package in another encoding than UTF-8 would differ from the expected bytes.
    Meet accented = f.spring;
    accented.name = QStringLiteral("Championnat d\u2019\u00C9t\u00E9");
    const ExportPackage entries = hy3EntriesPackage(f.spring, f.shk, f.db, index, true, false, now);
    EXPECT_EQ(entries.data, writeHY3MeetEntries(f.spring, f.shk, f.db, index, true, false, now).toUtf8());
    const ExportPackage sd3 = sd3ResultsPackage(f.spring, std::vector<QUuid>{f.aqua.id}, f.db, index, false, now);
    // Of the meet's results only Ben's dive belongs to f.aqua, so the list given to the writer is
    // that single result.
    EXPECT_EQ(sd3.data, writeSDIFResults(f.spring, {f.benDive}, f.db, index, false, now).toUtf8());

    // Only the chosen kind of event goes to the event file.
    std::vector<MeetEvent> entryEvents{f.free100, f.diving};
    // The order within each list matters too, since the written bytes are compared.
    std::vector<MeetEvent> resultEvents{f.medleyRelay};
    EXPECT_EQ(ev3EventsPackage(accented, EventKind::entry).data, writeEV3MeetEvents(accented, entryEvents).toUtf8());
    EXPECT_EQ(ev3EventsPackage(accented, EventKind::result).data, writeEV3MeetEvents(accented, resultEvents).toUtf8());

    for (const ExportPackage& bare : {entries, sd3, ev3EventsPackage(accented, EventKind::entry)})
        EXPECT_FALSE(bare.data.startsWith("\xEF\xBB\xBF")) << bare.fileName.toStdString();

    const ExportPackage csv = athletesCSVPackage(f.db.athletes, index, f.db.preferences, now);
    // The mark EF BB BF, by which spreadsheet programs recognise UTF-8, is added by the package
    // and not by athletesCSV, so the expected bytes put it in front.
    EXPECT_EQ(csv.data, QByteArray("\xEF\xBB\xBF") + athletesCSV(f.db.athletes, index, f.db.preferences).toUtf8());
}

TEST_F(ExportPackages, ZipsPassUnzipsTest)
{
    // A second, independent reader: a mistake that ZipWriter and ZipArchiveReader had in common
    // would pass the other tests.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ExportPackage& package : {hy3ResultsPackage(f.spring, std::nullopt, f.db, index, true, 1, now),
                                         hy3AthletesPackage({f.shk, f.aqua}, f.db, true, now)}) {
        const QString path = dir.filePath(package.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package.data);
        // Flushes the data to disk before another process reads the file.
        file.close();
        QProcess process;
        // The -t option checks each member against its stored checksum without extracting it.
        process.start(unzip, {QStringLiteral("-t"), path});
        // False if the program didn't start as well as after 30 seconds without an end.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << package.fileName.toStdString() << "\n"
                                         << process.readAllStandardOutput().toStdString();
    }
}

TEST_F(ExportPackages, AClockTheZipCannotDateIsAnErrorToShow)
{
    // A zip entry stores its year in seven bits counted from 1980, so 1980 + 127 = 2107 is the
    // last one that fits. Noon on 2 January stays in 2108 even when converted to another time
    // zone.
    const QDateTime tooLate(QDate(2108, 1, 2), QTime(12, 0));
    EXPECT_THROW(hy3ResultsPackage(f.spring, std::nullopt, f.db, index, true, 1, tooLate), ZipWriteError);
    EXPECT_THROW(hy3AthletesPackage({f.shk}, f.db, true, tooLate), ZipWriteError);
    // Files that are not zipped do not depend on it.
    EXPECT_NO_THROW(hy3EntriesPackage(f.spring, f.shk, f.db, index, true, true, tooLate));
}

} // namespace
} // namespace qvl
