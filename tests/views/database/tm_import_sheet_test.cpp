// The TEAM MANAGER preview and options sheet: which file of a backup archive
// is read, what the sheet offers and sends to the import, and how a run on a
// worker thread lands in the store (or does not) whatever happens meanwhile.
// Pictures of the sheet go to QVL_SHOTS_DIR when it names a folder.

#include "import_fixture.h"
#include "common/gui_test_support.h"

#include "platform/error.h"
#include "support/jet_file_writer.h"
#include "support/tm_fixture.h"
#include "ui/appearance.h"
#include "views/database/import_page_model.h"
#include "views/database/tm_import_sheet.h"
#include "views/database/tm_import_sheet_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

namespace qvl {
namespace {

// A database of one table, to tell it from the fixture in an archive.
QByteArray oneTableDatabase(const char* table)
{
    using W = test::JetFileWriter;
    // One text column and one row are enough: the tests tell databases apart by the table's name
    // alone.
    W w;
    const int id = w.addTable(QString::fromLatin1(table), {W::Column{QStringLiteral("A"), W::Text, {}, {}, {}, {}}});
    w.addRow(id, {W::text(QStringLiteral("x"))});
    return w.build();
}

// Tests work at two levels: some drive the options model directly through sheetOf(), others go
// through ImportPageModel, which reads the preview and creates the model itself. A run started
// with runImport() works on a copy on a worker and hands its result back through the event loop.
// Tests therefore count `finished` signals and wait for the first, and what they do between the
// start and that wait happens before the result can land.
class TmImportSheetTest : public test::ImportFixture {
protected:
    MdbPreview previewOf(const QByteArray& bytes, const QString& name = QStringLiteral("team.mdb"))
    {
        // The second argument is the folder given for a database taken out of an archive; a plain
        // .mdb is read from the path it was written to.
        std::optional<MdbPreview> preview = readTeamManagerPreview(write(name, bytes), dir.path());
        EXPECT_TRUE(preview);
        // ASSERT can't be used in a function that returns a value, so a failed preview is recorded
        // above and an empty one is returned to let the test go on.
        return preview ? *preview : MdbPreview{};
    }

    // The callback keeps the raw pointer `done`, so the caller's optional must outlive the model;
    // the tests declare it before the sheet. With null the report is dropped.
    std::unique_ptr<MdbOptionsSheetModel> sheetOf(const QByteArray& bytes, std::optional<ImportReport>* done = nullptr)
    {
        // The default name applies here, which is why reports from these sheets are expected to
        // name "team.mdb".
        return std::make_unique<MdbOptionsSheetModel>(store, previewOf(bytes), QString(),
                                                      [done](const ImportReport& report, bool) {
                                                          if (done)
                                                              *done = report;
                                                      });
    }
};

TEST_F(TmImportSheetTest, ArchivesGiveTheirFirstDatabaseMember)
{
    const QByteArray fixture = test::TmFixture{}.bytes();
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> members;
        std::optional<QString> firstTable; // none: no preview
    };
    // Members are picked by name, not by content. In backup.zip the text file is passed over,
    // "Team.MDB" matches despite its capitals and wins over the later "Old.mdb". In other.zip a
    // member inside a folder, with "_mdb" in place of ".mdb", still counts. In empty.zip
    // "team.mdbx" holds a good database but its ending doesn't match, so there is no preview.
    const Case cases[] = {
        {"backup.zip",
         {{"readme.txt", "hello"}, {"Team.MDB", fixture}, {"Old.mdb", oneTableDatabase("OLD")}},
         QStringLiteral("TEAM")},
        {"other.zip", {{"folder/backup_mdb", oneTableDatabase("INSIDE")}}, QStringLiteral("INSIDE")},
        {"empty.zip", {{"readme.txt", "hello"}, {"team.mdbx", fixture}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), test::zipOf(c.members));
        const std::optional<MdbPreview> preview = readTeamManagerPreview(path, dir.path());
        // Once this holds, a preview exists exactly when a table name is expected, so both can be
        // dereferenced after the `continue` below.
        ASSERT_EQ(preview.has_value(), c.firstTable.has_value());
        if (!preview)
            continue;
        // The first table shows which member was read: "OLD" here would mean the second database
        // of backup.zip was taken.
        EXPECT_EQ(preview->guess->tableSummaries.front().name, *c.firstTable);
        // The member is written under a new name, readable by its owner only.
        const QFileInfo written(preview->path);
        EXPECT_EQ(written.suffix(), QStringLiteral("mdb"));
        // QUuid::fromString gives a null id for text that isn't a UUID, so this checks that the
        // new name is a generated id and not the member's own name.
        EXPECT_FALSE(QUuid::fromString(written.completeBaseName()).isNull());
        EXPECT_EQ((written.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup)).toInt(), 0);
    }
    // A backup of TEAM MANAGER's own kind is a Jet file read where it is.
    const QString tm8bak = write(QStringLiteral("team.tm8bak"), fixture);
    const std::optional<MdbPreview> direct = readTeamManagerPreview(tm8bak, dir.path());
    ASSERT_TRUE(direct);
    // The same path coming back means that no copy was made.
    EXPECT_EQ(direct->path, tm8bak);
}

TEST_F(TmImportSheetTest, PageRoutesDatabasesToTheSheetOrTheAlert)
{
    ImportPageModel model(store);
    int sheets = 0;
    QObject::connect(&model, &ImportPageModel::tmSheetRequested, [&sheets] { ++sheets; });
    int changes = 0;
    QObject::connect(&model, &ImportPageModel::changed, [&changes] { ++changes; });

    // The path waits in the store until handlePendingImport() takes it up. That call returns while
    // the file is still being read, so the page is busy at once and the sheet is requested only
    // when the event loop runs.
    store.setPendingImportPath(write(QStringLiteral("club.mdb"), test::TmFixture{}.bytes()));
    model.handlePendingImport();
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(test::waitUntil([&] { return sheets == 1; }, 10000));
    EXPECT_FALSE(model.busy());
    ASSERT_TRUE(model.tmSheet());
    EXPECT_EQ(model.tmSheet()->fileName(), QStringLiteral("club.mdb"));

    // Two different failures, an archive without a database and a .mdb of a single byte, must end
    // in the same alert.
    const QString zip = write(QStringLiteral("nothing.zip"), test::zipOf({{"readme.txt", "hello"}}));
    const QString broken = write(QStringLiteral("c.mdb"), "x");
    for (const QString& path : {zip, broken}) {
        // The presenter keeps its warnings from one pass to the next. Without clearing them, the
        // wait in the second pass would end at once on the first pass's alert.
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        const int before = changes;
        model.run(ImportCardRun::teamManager, path);
        ASSERT_TRUE(test::waitUntil([&] { return !presenter.warnings.isEmpty(); }, 10000));
        // At least one change must be signalled during the run, as views learn of the page's state
        // through this signal.
        EXPECT_GT(changes, before);
        EXPECT_FALSE(model.busy());
        EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't open the database")});
        EXPECT_EQ(presenter.warningDetails,
                  QStringList{QFileInfo(path).fileName()
                              + QStringLiteral(" isn't a readable Access/Jet database. If it's from TM, use File "
                                               "\u25B8 Backup in TM and pick the .zip here, or the .mdb directly.")});
    }
    // Still the one request made for club.mdb: neither failing file opened a sheet.
    EXPECT_EQ(sheets, 1);
}

TEST_F(TmImportSheetTest, DateRangeChoicesAndWhatTheRunReceives)
{
    // The fixture's meets start on 9 March and 13 April 2024.
    auto sheet = sheetOf(test::TmFixture{}.bytes());
    // The fields start at the earliest and the latest meet, so switching the range on without
    // touching them leaves both meets in.
    EXPECT_EQ(sheet->meetsFrom, QDate(2024, 3, 9));
    EXPECT_EQ(sheet->meetsTo, QDate(2024, 4, 13));
    EXPECT_FALSE(sheet->useDateRange);
    EXPECT_EQ(sheet->meetsLine(), QStringLiteral("2 of 2 meets"));
    // The fields already hold dates, but they are sent only while the range is switched on.
    EXPECT_FALSE(sheet->runOptions().hasDateRange());

    sheet->onlyAthletesInRange = true;
    EXPECT_FALSE(sheet->runOptions().onlyAthletesInRange); // the range is off

    sheet->useDateRange = true;
    // The ends are reversed on purpose, 13 April to 9 March. The count takes the fields as they
    // stand, finds no meet and blocks the import, while runOptions() puts the two dates in order.
    sheet->meetsFrom = QDate(2024, 4, 13);
    sheet->meetsTo = QDate(2024, 3, 9);
    EXPECT_EQ(sheet->meetsInRange(), 0);
    EXPECT_FALSE(sheet->canImport());
    // Sent in order whatever the fields show.
    const TMDatabaseImporter::Options options = sheet->runOptions();
    EXPECT_EQ(options.meetsFrom->date(), QDate(2024, 3, 9));
    EXPECT_EQ(options.meetsTo->date(), QDate(2024, 4, 13));
    EXPECT_TRUE(options.onlyAthletesInRange);
    EXPECT_TRUE(options.mergeExisting);

    // Starting one day after the first meet leaves out 9 March. The meet on 13 April lies on the
    // upper end and still counts, so the range is inclusive there and the line reads 1 of 2.
    sheet->meetsFrom = QDate(2024, 3, 10);
    sheet->meetsTo = QDate(2024, 4, 13);
    EXPECT_EQ(sheet->meetsLine(), QStringLiteral("1 of 2 meets"));
    EXPECT_TRUE(sheet->canImport());

    sheet->useDateRange = false;
    // The lower end goes from 10 March back to 9 March, the first meet, and the range stays off.
    sheet->pickEveryMeet();
    EXPECT_FALSE(sheet->useDateRange);
    EXPECT_EQ(sheet->meetsFrom, QDate(2024, 3, 9));
    // Unlike the call above, this one switches the range on by itself, and it counts back from
    // today rather than from the last meet.
    sheet->pickLastMonths(24);
    EXPECT_TRUE(sheet->useDateRange);
    EXPECT_EQ(sheet->meetsTo, QDate::currentDate());
    EXPECT_EQ(sheet->meetsFrom, QDate::currentDate().addMonths(-24));

    // A file without meets: today on both ends, nothing to import in a range.
    test::TmFixture noMeets;
    noMeets.omit = {QStringLiteral("MEET")};
    auto empty = sheetOf(noMeets.bytes());
    EXPECT_EQ(empty->meetsFrom, QDate::currentDate());
    EXPECT_EQ(empty->meetsTo, QDate::currentDate());
    // Having no meets doesn't block the import by itself, as the file may hold other data; it does
    // so only once a range is on and matches nothing.
    EXPECT_TRUE(empty->canImport());
    empty->useDateRange = true;
    EXPECT_EQ(empty->meetsLine(), QStringLiteral("0 of 0 meets"));
    EXPECT_FALSE(empty->canImport());
}

TEST_F(TmImportSheetTest, RunAppliesOneUndoableEditAndReports)
{
    std::optional<ImportReport> done;
    auto sheet = sheetOf(test::TmFixture{}.bytes(), &done);
    int finished = 0;
    QObject::connect(sheet.get(), &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
    // Steps are compared with this starting count, so the test doesn't depend on what the stack
    // held before.
    const qsizetype steps = store.undoStack().size();
    sheet->runImport();
    // The model is busy as soon as the call returns, and canImport() stays false until the
    // hand-back, which keeps a second run from being offered meanwhile.
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(sheet->canImport());
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
    EXPECT_FALSE(sheet->busy());
    // An ASSERT, because last() on the next line needs a stack that isn't empty.
    ASSERT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import TM Database"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, QStringLiteral("TEAM MANAGER database"));
    EXPECT_EQ(done->fileName, QStringLiteral("team.mdb"));
    // The store held no athletes to match, so the fixture's athletes count as added and none as
    // matched.
    EXPECT_EQ(done->teamsAdded, 2);
    EXPECT_EQ(done->athletesAdded, test::TmFixture::athleteCount);
    EXPECT_EQ(done->meetsAdded, test::TmFixture::meetCount);
    EXPECT_EQ(done->athletesMatched, 0);
    EXPECT_EQ(store.db().athletes.size(), test::TmFixture::athleteCount);
    // A single undo must take the whole import out, which holds only if teams, athletes and meets
    // went in as one edit.
    store.undo();
    EXPECT_TRUE(store.db().athletes.isEmpty());
}

TEST_F(TmImportSheetTest, EditDuringTheRunIsKeptAndTheImportRunsAgainInsideOneEdit)
{
    std::optional<ImportReport> done;
    auto sheet = sheetOf(test::TmFixture{}.bytes(), &done);
    int finished = 0;
    QObject::connect(sheet.get(), &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
    // The worker's copy is taken before the rename below, so putting that copy in the store would
    // lose the new name. The model has to notice the edit and import again over the current data.
    sheet->runImport();
    // The queued hand-back can't arrive before this edit: it needs the event loop.
    EXPECT_TRUE(store.mutate(QStringLiteral("Rename"), [](TeamDatabase& db) { db.name = QStringLiteral("Edited meanwhile"); }));
    // Counted after the rename, so the one step expected on top of it is the import's alone.
    const qsizetype steps = store.undoStack().size();
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
    EXPECT_EQ(store.db().name, QStringLiteral("Edited meanwhile"));
    EXPECT_EQ(store.db().athletes.size(), test::TmFixture::athleteCount);
    ASSERT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import TM Database"));
    // The full count as added shows that the second run started from a database without the first
    // run's athletes.
    EXPECT_EQ(done->athletesAdded, test::TmFixture::athleteCount);
}

TEST_F(TmImportSheetTest, AnotherDatabaseOpenedMeanwhileGetsNothing)
{
    std::optional<ImportReport> done;
    auto sheet = sheetOf(test::TmFixture{}.bytes(), &done);
    int finished = 0;
    QObject::connect(sheet.get(), &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
    sheet->runImport();
    TeamDatabase other;
    // A new id is what makes this another database rather than an edited one. After an edit the
    // import runs again; after a change of database it must not touch the store.
    other.databaseID = QUuid::createUuid();
    load(other);
    // Counted after the load, so a step added by the late result would show.
    const qsizetype steps = store.undoStack().size();
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_TRUE(store.db().athletes.isEmpty());
    ASSERT_TRUE(done);
    // The reports are compared as a whole: the fields left unset here must have their defaults in
    // the real one too, so no counts from the discarded run may slip through.
    ImportReport expected;
    expected.kind = QStringLiteral("TEAM MANAGER database");
    expected.fileName = QStringLiteral("team.mdb");
    expected.exceptions = QStringList{QStringLiteral(
        "Another database was opened while the import ran, so nothing was imported. Import the file again.")};
    EXPECT_EQ(*done, expected);
}

// The import running out of memory on the worker, after it changed its copy
// of the database: the program goes on, the report says why, and none of the
// copy's changes reach the database.
TEST_F(TmImportSheetTest, RunOutOfMemoryOnTheWorkerIsReportedAndChangesNothing)
{
    std::optional<ImportReport> done;
    auto sheet = sheetOf(test::TmFixture{}.bytes(), &done);
    // The real import runs first and fills the copy, so a model that applied the copy in spite of
    // the exception would be caught by the checks below. The return type is written out because a
    // body without a return statement would be deduced as void.
    sheet->setImporter([](const QString& path, const TMSchemaGuess& guess, const TMDatabaseImporter::Options& options,
                          TeamDatabase& db) -> TMDatabaseImporter::Summary {
        (void)importTeamManagerFile(path, guess, options, db);
        throw std::bad_alloc();
    });
    int finished = 0;
    QObject::connect(sheet.get(), &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
    sheet->runImport();
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
    EXPECT_FALSE(sheet->busy());
    EXPECT_TRUE(store.db().athletes.isEmpty());
    EXPECT_TRUE(store.db().meets.isEmpty());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exceptions, QStringList{QStringLiteral("The import stopped: the file needs more memory than is "
                                                           "available. Nothing was imported.")});
    EXPECT_EQ(done->athletesAdded, 0);
}

// A run that stops, whether on its own or when it runs again after an edit
// made meanwhile, leaves the database and its undo steps as they were: an
// undo step of its own would undo nothing, and making one would also throw
// away what the user could redo.
TEST_F(TmImportSheetTest, RunThatStopsLeavesNoUndoStep)
{
    using Importer = MdbOptionsSheetModel::Importer;
    // The real import, except that its run number `failing` (counted from 1)
    // first changes the copy it was handed and then meets `fail`, as a run
    // that stops part-way does. Runs happen on the worker and then on the
    // main thread, one after the other.
    const auto failingRun = [](int failing, std::function<void(const QString& path)> fail) -> Importer {
        // The counter is shared so that copies of the returned function count the same runs. It is
        // atomic because the first run may happen on the worker and the second on the main thread.
        auto runs = std::make_shared<std::atomic<int>>(0);
        return [=](const QString& path, const TMSchemaGuess& guess, const TMDatabaseImporter::Options& options,
                   TeamDatabase& db) {
            // Incremented before the comparison, so the first run is number 1. With `failing` at
            // 2, run 1 returns a normal summary and run 2 changes its copy and then fails.
            if (++*runs == failing) {
                (void)importTeamManagerFile(path, guess, options, db);
                fail(path);
            }
            // Also reached after a `fail` that returns instead of throwing. In the "file gone"
            // case the file is removed there, and this second import is the one that can't open
            // it.
            return importTeamManagerFile(path, guess, options, db);
        };
    };
    const QString stoppedOn = QStringLiteral("The import stopped: %1. Nothing was imported.");
    struct Case {
        const char* name;
        std::function<void(const QString& path)> fail;
        QString note;
    };
    // The four cases differ in how the failure reaches the model. Running out of memory has
    // wording of its own, an Error shows its title and detail joined by a colon, and another
    // standard exception shows its what() text.
    const std::vector<Case> cases{
        {"file gone", [](const QString& path) { QFile::remove(path); },
         QStringLiteral("The database could not be reopened for import.")},
        {"out of memory", [](const QString&) { throw std::bad_alloc(); },
         QStringLiteral("The import stopped: the file needs more memory than is available. Nothing was imported.")},
        {"refused", [](const QString&) { throw Error(QStringLiteral("Refused"), QStringLiteral("bad table")); },
         stoppedOn.arg(QStringLiteral("Refused: bad table"))},
        {"reader fault", [](const QString&) { throw std::runtime_error("page 7 is cut short"); },
         stoppedOn.arg(QStringLiteral("page 7 is cut short"))},
    };
    // Without an edit, run 1 fails. With one, run 1 succeeds but is out of date, and run 2, made
    // over the edited data, fails.
    for (const bool editedMeanwhile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (editedMeanwhile ? ", in the run after an edit" : ""));
            TeamDatabase start;
            start.name = QStringLiteral("Club");
            load(start);
            // An edit that is undone again leaves one redo step and the name back at "Club". That
            // redo step is what a stopped run must not throw away.
            ASSERT_TRUE(
                store.mutate(QStringLiteral("Rename"), [](TeamDatabase& db) { db.name = QStringLiteral("Renamed"); }));
            store.undo();
            ASSERT_EQ(store.redoStack().size(), 1);

            std::optional<ImportReport> done;
            auto sheet = sheetOf(test::TmFixture{}.bytes(), &done);
            sheet->setImporter(failingRun(editedMeanwhile ? 2 : 1, c.fail));
            int finished = 0;
            QObject::connect(sheet.get(), &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
            qsizetype steps = store.undoStack().size();
            if (editedMeanwhile) {
                sheet->runImport();
                ASSERT_TRUE(store.mutate(QStringLiteral("Rename"),
                                         [](TeamDatabase& db) { db.name = QStringLiteral("Edited"); }));
                // Read again because the edit added a step of its own; only steps beyond it would
                // come from the import.
                steps = store.undoStack().size();
                ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
            } else {
                // This call has delivered its report by the time it returns, so there is nothing
                // to wait for.
                sheet->runImportNow();
            }
            ASSERT_TRUE(done);
            EXPECT_EQ(done->exceptions, QStringList{c.note});
            EXPECT_EQ(done->athletesAdded, 0);
            EXPECT_FALSE(sheet->busy());
            EXPECT_EQ(store.undoStack().size(), steps);
            // In the edited case the redo step is already gone because of the user's edit, not
            // because of the import; in the other it must survive.
            EXPECT_EQ(store.redoStack().size(), editedMeanwhile ? 0 : 1);
            EXPECT_TRUE(store.db().athletes.isEmpty());
            EXPECT_TRUE(store.db().meets.isEmpty());
            EXPECT_EQ(store.db().name, editedMeanwhile ? QStringLiteral("Edited") : QStringLiteral("Club"));
        }
    }
}

TEST_F(TmImportSheetTest, CancelDuringTheRunStillAppliesAndReports)
{
    ImportPageModel page(store);
    int sheets = 0;
    QObject::connect(&page, &ImportPageModel::tmSheetRequested, [&sheets] { ++sheets; });
    page.previewTeamManagerFile(write(QStringLiteral("club.mdb"), test::TmFixture{}.bytes()));
    ASSERT_TRUE(test::waitUntil([&] { return sheets == 1; }, 10000));
    // The model belongs to the page and not to the dialog. It has to outlive the sheet, because
    // the run reports through it after the sheet has gone.
    MdbOptionsSheetModel* model = page.tmSheet();
    ASSERT_TRUE(model);
    auto* dialog = new MdbOptionsSheet(*model);
    // The dialog deletes itself once closed, so the test doesn't delete it and mustn't use the
    // pointer after reject().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    int finished = 0;
    // Connected before the button is pressed, so the signal can't be missed.
    QObject::connect(model, &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
    dialog->importButton()->click();
    EXPECT_TRUE(model->busy());
    // Closing the sheet doesn't stop a run under way: the athletes, the page's report and one log
    // entry are still expected below.
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
    EXPECT_EQ(store.db().athletes.size(), test::TmFixture::athleteCount);
    ASSERT_TRUE(page.report());
    EXPECT_EQ(page.report()->kind, QStringLiteral("TEAM MANAGER database"));
    EXPECT_EQ(store.db().importLog.size(), 1);
}

// A run that stops after its sheet was closed applies nothing, so the page
// says it stopped and why, and the import log gains no entry.
TEST_F(TmImportSheetTest, RunThatStopsAfterCancelIsReportedAsStoppedAndNotLogged)
{
    struct Case {
        const char* name;
        bool failOnWorker; // else another database is opened meanwhile
        QString note;
    };
    const Case cases[] = {
        {"fails on the worker", true,
         QStringLiteral("The import stopped: the file needs more memory than is available. Nothing was imported.")},
        {"another database opened", false,
         QStringLiteral(
             "Another database was opened while the import ran, so nothing was imported. Import the file again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase start;
        // A fresh id in each pass keeps its database distinct from the ones loaded in the pass
        // before.
        start.databaseID = QUuid::createUuid();
        load(start);
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        ImportPageModel page(store);
        int sheets = 0;
        QObject::connect(&page, &ImportPageModel::tmSheetRequested, [&sheets] { ++sheets; });
        page.previewTeamManagerFile(write(QStringLiteral("club.mdb"), test::TmFixture{}.bytes()));
        ASSERT_TRUE(test::waitUntil([&] { return sheets == 1; }, 10000));
        MdbOptionsSheetModel* model = page.tmSheet();
        ASSERT_TRUE(model);
        // Only the first case replaces the importer. The second keeps the real one, whose run
        // succeeds but is turned away because the store holds another database by then.
        if (c.failOnWorker)
            model->setImporter([](const QString&, const TMSchemaGuess&, const TMDatabaseImporter::Options&,
                                  TeamDatabase&) -> TMDatabaseImporter::Summary { throw std::bad_alloc(); });
        auto* dialog = new MdbOptionsSheet(*model);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        int finished = 0;
        QObject::connect(model, &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
        dialog->importButton()->click();
        // The run has to be under way before the sheet is closed, otherwise the test would only
        // show a cancelled sheet.
        ASSERT_TRUE(model->busy());
        dialog->reject();
        // Loaded after the sheet is closed but before the event loop runs again, so the result
        // arrives to find a database with a different id.
        if (!c.failOnWorker) {
            TeamDatabase other;
            other.databaseID = QUuid::createUuid();
            load(other);
        }
        ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
        EXPECT_TRUE(store.db().athletes.isEmpty());
        // The log is part of the database. In the second case this looks at the newly opened one,
        // which mustn't gain an entry for a file it never received.
        EXPECT_TRUE(store.db().importLog.isEmpty());
        ASSERT_TRUE(page.report());
        EXPECT_EQ(page.report()->exceptions, QStringList{c.note});
        // The same note must reach the page's report and the store's last message, and the
        // presenter must show an alert with the same title.
        ASSERT_TRUE(store.lastMessage());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Import stopped"));
        EXPECT_EQ(store.lastMessage()->detail, c.note);
        EXPECT_TRUE(store.lastMessage()->isError);
        EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Import stopped")});
    }
}

TEST_F(TmImportSheetTest, SheetDisablesImportForAnEmptyRangeAndShowsTheCount)
{
    auto sheet = sheetOf(test::TmFixture{}.bytes());
    MdbOptionsSheet dialog(*sheet);
    EXPECT_TRUE(dialog.importButton()->isEnabled());
    // As the default button it answers to Enter, so the sheet can be confirmed from the keyboard.
    EXPECT_TRUE(dialog.importButton()->isDefault());
    // Here the widget drives the model: the switch must set the flag, and the label must follow.
    dialog.rangeSwitch()->setChecked(true);
    EXPECT_TRUE(sheet->useDateRange);
    EXPECT_EQ(dialog.meetsLabel()->text(), QStringLiteral("2 of 2 meets"));
    // Writing the field directly tells nobody, so the signal is sent by hand for the dialog to
    // read the model again. 1 January 2030 lies after the upper end of 13 April 2024, so no meet
    // is left and the button goes off.
    sheet->meetsFrom = QDate(2030, 1, 1);
    Q_EMIT sheet->changed();
    EXPECT_EQ(dialog.meetsLabel()->text(), QStringLiteral("0 of 2 meets"));
    EXPECT_FALSE(dialog.importButton()->isEnabled());
}

// Adds to the sheet tests what pictures need: a fixed style, and the light palette put back
// afterwards, since both apply to the whole application.
class TmImportShots : public TmImportSheetTest {
protected:
    void SetUp() override
    {
        TmImportSheetTest::SetUp();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void TearDown() override
    {
        QApplication::setPalette(lightPalette());
        TmImportSheetTest::TearDown();
    }
};

TEST_F(TmImportShots, SheetOverTheFixtureWithTheRangeOnAndBusy)
{
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        auto sheet = sheetOf(test::TmFixture{}.bytes());
        // Set before the dialog is built, so it shows these values from the start and no change
        // signal is needed. March 2024 holds the meet of the 9th but not that of 13 April, hence 1
        // of 2.
        sheet->useDateRange = true;
        sheet->meetsFrom = QDate(2024, 3, 1);
        sheet->meetsTo = QDate(2024, 3, 31);
        MdbOptionsSheet dialog(*sheet);
        dialog.show();
        test::settle(150);
        EXPECT_EQ(dialog.meetsLabel()->text(), QStringLiteral("1 of 2 meets"));
        test::checkScreenshot(dialog, QStringLiteral("tmimport/tm-sheet-range-") + QString::fromLatin1(name), &palette);

        int finished = 0;
    QObject::connect(sheet.get(), &MdbOptionsSheetModel::finished, [&finished] { ++finished; });
        // From here until the busy picture the general event loop mustn't run. The loop below
        // delivers layout requests only, several times over because one layout pass can post
        // another.
        sheet->runImport();
        // Only layout events: the queued hand-back would end the busy state.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::checkScreenshot(dialog, QStringLiteral("tmimport/tm-sheet-busy-") + QString::fromLatin1(name), &palette);
        // Waits the run out before the pass ends, since the model, the dialog and the counter
        // caught by reference are locals of this pass.
        ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }, 20000));
    }
}

} // namespace
} // namespace qvl
