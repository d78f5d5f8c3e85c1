/*
 * Exercises the code that turns a team database and a set of choices into export files, and the
 * step that saves such a file to disk. Most tests share a fixture holding an editable database and
 * choices: they change one or the other, ask for a fresh exporter, and compare the file name,
 * bytes, notes or athletes it gives. One test runs a full round trip instead, importing an entries
 * file, exporting it and importing the result into an empty database. The save tests use a
 * scripted presenter in place of real panels, and read back what the store and presenter recorded.
 * Tests that run outside programs skip themselves when those are not installed.
 */
#include "io/export_actions.h"

#include "app/scripted_presenter.h"
#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "formats/sdif/sdif_file.h"
#include "io/hy3_import.h"
#include "io/sdif_import.h"
#include "store/document/text_decoding.h"
#include "formats/export/export_fixture.h"
#include "store/database_store.h"
#include "store/backups/zip_archive_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace qvl {
namespace {

using test::exportedAt;

// Keeps the order in which the archive lists its members, so comparing with a QStringList checks
// the order as well as the names.
QStringList memberNames(const QByteArray& archive)
{
    QStringList names;
    for (const ZipArchiveReader::Entry& entry : ZipArchiveReader::entries(archive))
        names << entry.name;
    return names;
}

// Gives "Last First" with the case untouched, so that "Smith Anna" and "smith anna" stay apart in
// the expected lists.
QStringList athleteNames(const QList<Athlete>& athletes)
{
    QStringList names;
    for (const Athlete& athlete : athletes)
        names << athlete.lastName + QLatin1Char(' ') + athlete.firstName;
    return names;
}

class ExportActionsTest : public ::testing::Test {
protected:
    test::ExportFixture f;
    ExportChoices choices;

    // Indexes f.db as it stands at the call, so edits to the database or the choices show up only
    // through a new call. Each call also destroys the index made by the one before: use the
    // returned object at once rather than keeping it across calls.
    ExportActions actions()
    {
        m_index = std::make_unique<DatabaseIndex>(f.db);
        return ExportActions(f.db, *m_index, choices, exportedAt());
    }

    void chooseSpringAndSharks()
    {
        choices.meetID = f.spring.id;
        choices.teamID = f.shk.id;
    }

private:
    std::unique_ptr<DatabaseIndex> m_index;
};

TEST_F(ExportActionsTest, EntriesZipHoldsHY3ThenCL2OnTheZipsBaseName)
{
    chooseSpringAndSharks();
    const std::optional<ExportPackage> zip = actions().entriesZip();
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->fileName, QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.zip"));
    EXPECT_EQ(zip->kind, QStringLiteral("Meet Entries"));
    EXPECT_EQ(memberNames(zip->data), (QStringList{QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.hy3"),
                                                   QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.cl2")}));

    // The package in zip was built before this change and keeps both members; it is read again
    // further down.
    choices.includeCL2 = false;
    EXPECT_EQ(memberNames(actions().entriesZip()->data),
              QStringList{QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.hy3")});

    // "HY3 only" is the same text, unzipped, whatever the .cl2 switch says.
    choices.includeCL2 = true;
    const std::optional<ExportPackage> hy3 = actions().entriesHY3Only();
    ASSERT_TRUE(hy3);
    EXPECT_EQ(hy3->fileName, QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.hy3"));
    EXPECT_EQ(ZipArchiveReader::entries(zip->data).front().data, hy3->data);
    // Zip archives start with the letters PK, so this tells the bare text from an archive.
    EXPECT_FALSE(hy3->data.startsWith("PK"));
}

TEST_F(ExportActionsTest, EntriesFilesNoteEverySwimmerOutsideTheEventsBand)
{
    // Anna is 14 on the meet's first day, Ben 15: she is in the 10 & Under
    // 100 free and both swim the 11-12 relay.
    chooseSpringAndSharks();
    const std::optional<ExportPackage> zip = actions().entriesZip();
    ASSERT_TRUE(zip);
    // The zip's notes also say what its CL2 leaves out.
    const auto bands = [](const ExportPackage& package) {
        // Matches by substring and keeps the order of the notes, which the indexed checks below
        // rely on.
        return package.notes.filter(QStringLiteral("Entered outside the event's age band"));
    };
    const QStringList notes = bands(*zip);
    // There is one note for each swimmer in each event: Anna in the 100 free, then Anna and Ben in
    // the relay, which makes three. The size is asserted because the next lines index the list.
    ASSERT_EQ(notes.size(), 3) << zip->notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral("(14) in #1 ")));
    EXPECT_TRUE(notes[0].endsWith(QStringLiteral("too old for 10 & Under.")));
    EXPECT_TRUE(notes[1].endsWith(QStringLiteral("too old for 11-12.")));
    EXPECT_TRUE(notes[2].contains(QStringLiteral("(15) in #2A ")));
    const std::optional<ExportPackage> hy3 = actions().entriesHY3Only();
    ASSERT_TRUE(hy3);
    // Compared unfiltered: the HY3 package has the age band notes and no others, as it has no CL2
    // whose omissions need telling.
    EXPECT_EQ(hy3->notes, notes);

    // Relays left out of the file are left out of its notes.
    choices.includeRelays = false;
    EXPECT_EQ(bands(*actions().entriesZip()), QStringList{notes[0]});

    // In the band, nothing to tell.
    for (MeetEvent& event : f.db.meets[0].events) {
        // A band of 0 to 109 takes in both 14 and 15, so neither swimmer is too old for either
        // event.
        event.lowAge = 0;
        event.highAge = 109;
    }
    choices.includeRelays = true;
    EXPECT_TRUE(bands(*actions().entriesZip()).isEmpty());
}

// A team's real entries file (diving entries, heats and lanes from its
// seeding lines) exported as the entries zip: its CL2 holds every entry, the
// diving ones on their boards; what it leaves out (the heats and lanes) is
// what its notes say, counted, and the CL2 imported into an empty database
// shows every entry and no heat or lane.
TEST(ExportEntriesCL2, WhatTheCL2LeavesOutIsTold)
{
    const QString fixture = QStringLiteral("hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3");
    TeamDatabase db;
    importHY3File(HY3File::parse(decodeTextFile(test::readFixture(fixture))), fixture, db, ImportOptions{});
    ASSERT_EQ(db.meets.size(), 1);
    ASSERT_FALSE(db.teams.isEmpty());
    const Meet& meet = db.meets.front();
    // An entry whose event is not found counts as not diving. The lookup goes by event ID in db's
    // meet, so it also works for the entries of a copy of db, as used at the end of this test.
    const auto isDiving = [&](const MeetEntry& entry) {
        const auto event = std::find_if(meet.events.cbegin(), meet.events.cend(),
                                        [&](const MeetEvent& e) { return entry.eventID == e.id; });
        return event != meet.events.cend() && event->stroke == Stroke::diving;
    };
    qsizetype diving = 0;
    qsizetype seeded = 0;
    for (const MeetEntry& entry : db.entries) {
        // A diving entry is never counted as seeded, even with a heat or lane. A heat or a lane
        // alone is enough for the others, and an entry with both counts once.
        if (isDiving(entry))
            ++diving;
        else if (entry.heat > 0 || entry.lane > 0)
            ++seeded;
    }
    // Without at least one entry of each sort, the checks below would have nothing to prove.
    ASSERT_GT(diving, 0);
    ASSERT_GT(seeded, 0);

    const DatabaseIndex index(db);
    ExportChoices choices;
    choices.meetID = meet.id;
    choices.teamID = db.teams.front().id;
    const std::optional<ExportPackage> zip = ExportActions(db, index, choices, test::exportedAt()).entriesZip();
    ASSERT_TRUE(zip);
    for (const QString& note : zip->notes)
        EXPECT_FALSE(note.contains(QLatin1String("diving"))) << note.toStdString();
    // QStringList::contains needs a whole note to match, unlike filter, so the count in the text
    // has to be exactly seeded.
    EXPECT_TRUE(zip->notes.contains(QStringLiteral("The heat and lane of %1 entries are in the HY3 file only: the CL2 "
                                                   "entries file gives no seeding.")
                                        .arg(seeded)))
        << zip->notes.join(u'\n').toStdString();

    // What the CL2 gives an empty database.
    const std::vector<ZipArchiveReader::Entry> members = ZipArchiveReader::entries(zip->data);
    // The CL2 is read as members[1], after the HY3, so both must be there.
    ASSERT_EQ(members.size(), 2u);
    TeamDatabase fromCL2;
    importSDIFFile(SDIFFile::parse(decodeTextFile(members[1].data)), members[1].name, fromCL2, ImportOptions{});
    EXPECT_EQ(fromCL2.entries.size(), db.entries.size());
    for (const MeetEntry& entry : fromCL2.entries)
        EXPECT_EQ(entry.heat + entry.lane, 0);
    // Each diving entry on its event's board.
    const auto boards = [](const TeamDatabase& database) {
        // Events are matched by number because the two databases come from separate imports. A
        // multiset keeps repeats: two entries in the same event on the same board give two equal
        // pairs. A missing board becomes 0, so it differs from a board of 1 instead of being
        // passed over.
        std::multiset<std::pair<qint64, qint64>> out;
        for (const MeetEntry& entry : database.entries)
            for (const Meet& m : database.meets)
                for (const MeetEvent& e : m.events)
                    if (entry.eventID == e.id && e.isDiving())
                        out.emplace(e.number, e.diveBoard.value_or(0));
        return out;
    };
    EXPECT_EQ(boards(fromCL2), boards(db));
    // Two empty sets would also be equal; the size ties the result to the diving entries counted
    // at the start.
    EXPECT_EQ(boards(fromCL2).size(), size_t(diving));

    // Nothing to tell for entries without either.
    TeamDatabase plain = db;
    // The entries that stay are moved to the front by remove_if, and erase then drops the leftover
    // tail.
    plain.entries.erase(std::remove_if(plain.entries.begin(), plain.entries.end(), isDiving), plain.entries.end());
    for (MeetEntry& entry : plain.entries) {
        entry.heat = 0;
        entry.lane = 0;
    }
    // The copy needs its own index, since the first was built from db with its diving entries and
    // heats. The choices still fit, because copying kept the meet and team IDs.
    const DatabaseIndex plainIndex(plain);
    EXPECT_TRUE(
        ExportActions(plain, plainIndex, choices, test::exportedAt()).entriesZip()->notes.filter(u"CL2").isEmpty());
}

TEST_F(ExportActionsTest, UnzipListsTheEntriesMembersInOrder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    chooseSpringAndSharks();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(actions().entriesZip()->data);
    // Closing flushes buffered bytes, so the unzip process finds the whole archive on disk.
    file.close();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), path});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    const qsizetype hy3 = listing.indexOf(QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.hy3"));
    const qsizetype cl2 = listing.indexOf(QStringLiteral("SHK-Entries-Spring_Open-_Day_1-05Mar2024.cl2"));
    EXPECT_EQ(unzip.exitCode(), 0) << listing.toStdString();
    // indexOf gives -1 for a missing name. Without this check, a listing with only the .cl2 would
    // still pass the order comparison below.
    ASSERT_GE(hy3, 0) << listing.toStdString();
    EXPECT_GT(cl2, hy3) << listing.toStdString();
}

TEST_F(ExportActionsTest, FileNamesFollowTheirRecords)
{
    Team slashed = f.shk;
    slashed.code = QStringLiteral("A/B C");
    // The 31st character is a space: the cut leaves it at the end, and the
    // cleaning trims it.
    Meet longMeet = f.spring;
    longMeet.name = QStringLiteral("Regional Age Group Invitationa l Day 2");
    ASSERT_EQ(longMeet.name.size(), 38);
    // Both replacements are copies that keep their IDs, so the choices taken from f.shk and
    // f.spring find the edited records.
    f.db.teams[0] = slashed;
    f.db.meets[0] = longMeet;
    chooseSpringAndSharks();
    EXPECT_EQ(actions().entriesHY3Only()->fileName,
              QStringLiteral("A-B_C-Entries-Regional_Age_Group_Invitationa-05Mar2024.hy3"));

    // The team is still chosen here, yet the name starts with ALL: allTeams wins over teamID.
    choices.allTeams = true;
    const std::optional<ExportPackage> results = actions().resultsZip();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->fileName, QStringLiteral("ALL-Results-Regional_Age_Group_Invitationa-08Mar2024-001.zip"));
    choices.allTeams = false;
    EXPECT_EQ(actions().resultsZip()->fileName,
              QStringLiteral("A-B_C-Results-Regional_Age_Group_Invitationa-08Mar2024-001.zip"));

    EXPECT_EQ(actions().bestTimes()->fileName, QStringLiteral("A-B_C-BestTimes-ALL-05Mar2024.zip"));
    choices.btCourse = Course::scm;
    EXPECT_EQ(actions().bestTimes()->fileName, QStringLiteral("A-B_C-BestTimes-S-05Mar2024.zip"));
}

TEST_F(ExportActionsTest, StandardsAndRecordsNamesAreEightCapitals)
{
    // Names are upper-cased, spaces become underscores, and the base is cut to eight characters:
    // "Winter Cuts 2024" gives WINTER_C. The cut counts characters, not UTF-16 units: the swimmer
    // emoji plus _SWIM_T is eight characters but nine units. Empty and blank names fall back to
    // UNTITLED, and a slash or a leading dot becomes a hyphen.
    const struct {
        const char* name;
        const char* file;
    } standards[] = {
        {"Winter Cuts 2024", "WINTER_C.STD"},
        {"", "UNTITLED.STD"},
        {"   ", "UNTITLED.STD"},
        {"A/B", "A-B.STD"},
        {".profile", "-PROFILE.STD"},
        {"\xF0\x9F\x8F\x8A Swim Team", "\xF0\x9F\x8F\x8A_SWIM_T.STD"}, // one character, two UTF-16 units
    };
    for (const auto& c : standards) {
        f.db.standards[0].name = QString::fromUtf8(c.name);
        choices.standardID = f.db.standards[0].id;
        const std::optional<ExportPackage> package = actions().standards();
        ASSERT_TRUE(package) << c.name;
        EXPECT_EQ(package->fileName, QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(package->kind, QStringLiteral("Time Standards (STD)"));
    }

    choices.recordSetID = f.db.recordSets[0].id;
    // The course letter comes after the cut: POOL_REC already fills all eight characters, and -L
    // or -Y is added to it.
    EXPECT_EQ(actions().records()->fileName, QStringLiteral("POOL_REC-L.REC"));
    f.db.recordSets[0].course = Course::scy;
    EXPECT_EQ(actions().records()->fileName, QStringLiteral("POOL_REC-Y.REC"));

    // A chosen set that was deleted exports nothing.
    f.db.standards.removeFirst();
    f.db.recordSets.clear();
    EXPECT_FALSE(actions().standards());
    EXPECT_FALSE(actions().records());
}

TEST_F(ExportActionsTest, MissingMeetOrTeamBuildsNothing)
{
    // A random ID matches no record. The team is valid in this half, so the refusals come from the
    // meet; the next half swaps the two.
    choices.meetID = QUuid::createUuid();
    choices.teamID = f.shk.id;
    EXPECT_FALSE(actions().entriesZip());
    EXPECT_FALSE(actions().resultsSD3());
    EXPECT_FALSE(actions().meetEvents());
    choices.meetID = f.spring.id;
    choices.teamID = QUuid::createUuid();
    EXPECT_FALSE(actions().entriesHY3Only());
    EXPECT_FALSE(actions().bestTimes());
    EXPECT_FALSE(actions().rosterZip());
    // SDIF results need only the meet: every team's swims when none is chosen.
    choices.teamID.reset();
    EXPECT_EQ(actions().resultsTeamIDs(), std::nullopt);
    EXPECT_TRUE(actions().resultsSD3());
}

TEST_F(ExportActionsTest, WhichAthletesEachExportTakes)
{
    // Each copy of Anna differs in what one rule looks at: letter case, a longer surname, being
    // inactive, or belonging to the chosen team only as a second team.
    Athlete smithAnna = test::ExportFixture().anna;
    smithAnna.lastName = QStringLiteral("Smith");
    smithAnna.firstName = QStringLiteral("Anna");
    smithAnna.teamID = f.shk.id;
    Athlete lowerSmith = smithAnna;
    lowerSmith.id = QUuid::createUuid();
    lowerSmith.lastName = QStringLiteral("smith");
    lowerSmith.firstName = QStringLiteral("anna");
    Athlete smithe = smithAnna;
    smithe.id = QUuid::createUuid();
    smithe.lastName = QStringLiteral("Smithe");
    smithe.firstName = QStringLiteral("Bob");
    Athlete inactive = smithAnna;
    inactive.id = QUuid::createUuid();
    inactive.lastName = QStringLiteral("Gone");
    inactive.isInactive = true;
    Athlete secondTeam = smithAnna;
    secondTeam.id = QUuid::createUuid();
    secondTeam.lastName = QStringLiteral("Visitor");
    secondTeam.teamID = f.aqua.id;
    secondTeam.team2ID = f.shk.id;
    f.db.athletes = {smithAnna, lowerSmith, smithe, inactive, secondTeam};
    choices.teamID = f.shk.id;

    // Sorting by raw character codes would put "Smithe" before "smith", as capitals come first;
    // the expected order ignores case. Visitor counts here through team2ID, while the CSV list
    // below takes only first teams.
    EXPECT_EQ(athleteNames(actions().bestTimesAthletes()),
              (QStringList{QStringLiteral("Smith Anna"), QStringLiteral("smith anna"), QStringLiteral("Smithe Bob"),
                           QStringLiteral("Visitor Anna")}));
    EXPECT_EQ(athleteNames(actions().athletesCSVAthletes().toList()),
              (QStringList{QStringLiteral("Smith Anna"), QStringLiteral("smith anna"), QStringLiteral("Smithe Bob")}));
    EXPECT_FALSE(actions().rosterZip()->data.isEmpty());
    // Builds the zip anew at each call, so the same lambda sees includeInactive change between its
    // two uses.
    const auto rosterText = [&] {
        return ZipArchiveReader::entries(actions().rosterZip()->data).front().data;
    };
    EXPECT_FALSE(rosterText().contains("Gone"));

    // The switch affects the CSV and the roster, but best times leave inactive athletes out either
    // way.
    choices.includeInactive = true;
    EXPECT_FALSE(athleteNames(actions().bestTimesAthletes()).contains(QStringLiteral("Gone Anna")));
    EXPECT_TRUE(athleteNames(actions().athletesCSVAthletes().toList()).contains(QStringLiteral("Gone Anna")));
    EXPECT_TRUE(rosterText().contains("Gone"));

    // No team: every athlete, in database order.
    choices.teamID.reset();
    // All five are counted because includeInactive is still on from above.
    EXPECT_EQ(actions().athletesCSVAthletes().size(), 5);
    // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding.
    EXPECT_TRUE(actions().athletesCSV().data.startsWith("\xEF\xBB\xBF"));
}

TEST_F(ExportActionsTest, AllTablesZipPassesUnzipAndItsCSVFilesRead)
{
    const QString unzipTool = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (unzipTool.isEmpty() || python.isEmpty())
        GTEST_SKIP() << "unzip or python3 is not installed";
    const ExportPackage package = actions().allTables();
    EXPECT_EQ(package.fileName, QStringLiteral("Sharks-_2024_Season-AllData-05Mar2024.zip"));
    QTemporaryDir dir;
    const QString path = dir.filePath(package.fileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(package.data);
    file.close();

    QProcess unzip;
    // With -t, unzip reads every member and compares its checksum without writing files; a
    // mismatch gives a non-zero exit code.
    unzip.start(unzipTool, {QStringLiteral("-t"), path});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();

    // Each member must decode as UTF-8 and have at least one row, and no row may be wider than the
    // first. Shorter rows pass. A failed assert names the member and makes python exit with an
    // error.
    const QString script = QStringLiteral(
        "import csv, io, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for n in z.namelist():\n"
        "    rows = list(csv.reader(io.StringIO(z.read(n).decode('utf-8'))))\n"
        "    assert rows and all(len(r) <= len(rows[0]) for r in rows), n\n"
        "    print(n, len(rows))\n");
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(reader.waitForFinished());
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The script prints one line for each member, so this counts the tables in the archive.
    EXPECT_EQ(output.count(QStringLiteral(".csv")), 11) << output.toStdString();
}

// The presenter is declared before the store, so it is destroyed after it and the pointer handed
// over in SetUp stays valid for the store's whole life.
class SaveExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScriptedPresenter presenter;
    DatabaseStore store;
    ExportPackage package{QStringLiteral("f.DSV8"), QByteArray("(Vereinsmeldeliste)"), QStringLiteral("DSV")};

    void SetUp() override { store.setPresenter(&presenter); }
};

TEST_F(SaveExportTest, CancelShowsNothing)
{
    // An empty answer stands for a cancelled panel. The panel has still been opened with the
    // suggested name, but the warning passed in must not appear, since no file was written.
    presenter.saveAnswer = std::nullopt;
    saveExport(store, package, {QStringLiteral("w1")});
    EXPECT_EQ(presenter.savePanels, QStringList{QStringLiteral("f.DSV8")});
    EXPECT_FALSE(store.lastMessage());
    EXPECT_TRUE(presenter.warnings.isEmpty());
}

TEST_F(SaveExportTest, SavedFileIsNamedInTheToastOrTheWarning)
{
    presenter.saveAnswer = dir.filePath(QStringLiteral("f.DSV8"));
    saveExport(store, package);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Exported"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("f.DSV8"));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_TRUE(presenter.warnings.isEmpty());

    // With warnings, the file name moves into a warning box: the name first, then each warning
    // after a blank line.
    saveExport(store, package, {QStringLiteral("w1"), QStringLiteral("w2")});
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Exported \u2014 please check")});
    EXPECT_EQ(presenter.warningDetails, QStringList{QStringLiteral("f.DSV8\n\nw1\n\nw2")});
    // This is read after two saves to the same path, so it also shows that the second replaced the
    // first instead of adding to it.
    QFile written(dir.filePath(QStringLiteral("f.DSV8")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), package.data);
}

TEST_F(SaveExportTest, PanelStartsInAnExistingExportFolder)
{
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.exportDirectory = dir.path(); }));
    // Cancelling is enough here, as the presenter records the start folder whatever the answer.
    presenter.saveAnswer = std::nullopt;
    saveExport(store, package);
    EXPECT_EQ(presenter.saveStartFolders, QStringList{dir.path()});
}

} // namespace
} // namespace qvl
