// A phone backup imported through the Import page: written by the backup
// writer from a small database, read and imported on a worker, applied as one
// undo step, with the damaged-backup question and the runs that must apply
// nothing.

#include "database_fixture.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "import_fixture.h"

#include "model/database_index.h"
#include "views/database/import_view.h"
#include "sync/backup/hrn_backup_writer.h"

#include <QLabel>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

namespace qvl {
namespace import_page_backup_test {
namespace {

// Covers all teams of the database and gives the archive as bytes, so a test can write it as it is
// or damage it first.
QByteArray backupOf(const TeamDatabase& db)
{
    std::vector<QUuid> teams;
    for (const Team& team : db.teams)
        teams.push_back(team.id);
    const DatabaseIndex index(db);
    return HRNInterop::exportBackup(db, index, teams).archive;
}

// The CRC-32 of one member broken in its local and central headers.
QByteArray brokenCRC(QByteArray archive, const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    qsizetype at = 0;
    // In a ZIP local header the CRC-32 starts 14 bytes after the start of the signature and the
    // member name 30 bytes after it. One CRC byte is changed by XOR with a nonzero mask, which
    // can't leave it as it was.
    while ((at = archive.indexOf(QByteArray("PK\x03\x04", 4), at)) >= 0) {
        if (archive.mid(at + 30, wanted.size()) == wanted)
            archive[at + 14] = char(archive[at + 14] ^ 0x5A);
        at += 4;
    }
    at = 0;
    // The central directory repeats the CRC, here 16 bytes in with the name at 46. The same change
    // keeps both headers in agreement, so it is the member's data that no longer fits them.
    while ((at = archive.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0) {
        if (archive.mid(at + 46, wanted.size()) == wanted)
            archive[at + 16] = char(archive[at + 16] ^ 0x5A);
        at += 4;
    }
    return archive;
}

// Holds sizes only: equal counts show no net change, not that the rows are the same. Tests that
// need more compare the encoded database or look rows up by id.
struct Counts {
    qsizetype teams, athletes, meets, results, standards;
    bool operator==(const Counts&) const = default;
};
Counts countsOf(const TeamDatabase& db)
{
    return {db.teams.size(), db.athletes.size(), db.meets.size(), db.results.size(), db.standards.size()};
}

class ImportPageBackupTest : public test::ImportFixture {
protected:
    void SetUp() override
    {
        test::ImportFixture::SetUp();
        source = test::realisticDatabase();
        model = std::make_unique<ImportPageModel>(store);
        model->setBackupSyncIDs(SyncIDMap{});
    }

    // An importer that waits on the worker until the test lets it go, so the
    // test can change the store while the import runs.
    void holdImporter() { holdImporter(*model); }
    void holdImporter(ImportPageModel& page)
    {
        // Runs on the worker and reaches the fixture's counter and semaphores through this, so a
        // run has to end before the fixture is destroyed.
        page.setBackupImporter([this](const HRNBackup& backup, const QString& name, TeamDatabase& db,
                                        const ImportOptions& options, const SyncIDMap& ids,
                                        const HRNImportProgress& progress) {
            // fetchAndAddOrdered() returns the count before the addition, so only the first call
            // reports in and waits. Later calls, for a rerun or a second file, go straight
            // through; they would otherwise wait for a permit that is released once.
            if (calls.fetchAndAddOrdered(1) == 0) {
                entered.release();
                go.acquire();
            }
            return importHRNBackup(backup, name, db, options, ids, {}, progress);
        });
    }
    void waitForWorker()
    {
        // Polling keeps the event loop turning, which a plain acquire() on this thread would
        // block. Once a permit is seen, acquire() takes it at once.
        ASSERT_TRUE(test::waitUntil([&] { return entered.available() > 0; }, 20000));
        entered.acquire();
    }

    TeamDatabase source;
    std::unique_ptr<ImportPageModel> model;
    QAtomicInt calls = 0;
    // Carries the worker's signal to the test, while go carries the test's permission back to the
    // worker.
    QSemaphore entered;
    QSemaphore go;
};

TEST_F(ImportPageBackupTest, BackupIsImportedAsOneUndoStepThatUndoRemoves)
{
    const QString path = write(QStringLiteral("Team.zivuravero"), backupOf(source));
    const Counts before = countsOf(store.db());
    const qsizetype steps = store.undoStack().size();
    // This run goes in through the store's pending path, the way a file is handed over to the
    // page, and not through run().
    store.setPendingImportPath(path);
    model->handlePendingImport();
    EXPECT_TRUE(model->busy());
    ASSERT_TRUE(test::runsFinished(*model));
    EXPECT_TRUE(presenter.warnings.isEmpty()) << presenter.warningDetails.join(u'|').toStdString();
    ASSERT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import Team.zivuravero"));
    EXPECT_EQ(store.db().teams.size(), source.teams.size());
    EXPECT_EQ(store.db().athletes.size(), source.athletes.size());
    EXPECT_GE(store.db().meets.size(), source.meets.size());
    ASSERT_TRUE(model->report());
    EXPECT_TRUE(model->report()->kind.startsWith(QStringLiteral("Harnel backup")));
    EXPECT_EQ(model->report()->fileName, QStringLiteral("Team.zivuravero"));
    EXPECT_EQ(store.db().importLog.size(), 1);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Import complete"));
    EXPECT_TRUE(model->progressLine().isEmpty());

    store.undo();
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(countsOf(store.db()), before);
}

// Undo gives back the document as it was before the import, byte for byte but
// for its modification time: into the new database a store starts with, and
// into one that already holds part of what the backup holds.
TEST_F(ImportPageBackupTest, UndoGivesBackTheDocumentByteForByte)
{
    TeamDatabase part = source;
    // Keeps the first half of the athletes, rounded down: 5 would leave 2. With results and
    // entries gone too, the import has to match stored rows and add missing ones in the same run.
    part.athletes.erase(part.athletes.begin() + part.athletes.size() / 2, part.athletes.end());
    part.results.clear();
    part.entries.clear();
    const struct {
        const char* start;
        std::optional<TeamDatabase> open;
    } cases[] = {{"new database", std::nullopt}, {"part of the backup stored", part}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // load() makes no undo step, and the steps are counted after it, so the import accounts
        // for the one step expected below. In the second case it also replaces what the first case
        // left behind.
        if (c.open)
            load(*c.open);
        const TeamDatabase opened = store.db();
        const QByteArray before = qvl::encodeDatabase(opened);
        const qsizetype steps = store.undoStack().size();
        const qsizetype results = store.db().results.size();
        model->run(ImportCardRun::harnel, write(QStringLiteral("Team.zivuravero"), backupOf(source)));
        ASSERT_TRUE(test::runsFinished(*model));
        ASSERT_EQ(store.undoStack().size(), steps + 1);
        // Guards against an import that did nothing, for which the comparison after undo would
        // hold trivially.
        ASSERT_GT(store.db().results.size(), results);
        EXPECT_NE(qvl::encodeDatabase(store.db()), before);
        store.undo();
        // Undo is an edit of its own and stamps the database's modification
        // time, as every edit does; the import's log entry is kept without
        // undo; everything else is as it was.
        TeamDatabase undone = store.db();
        EXPECT_GE(undone.updatedAt, opened.updatedAt);
        undone.updatedAt = opened.updatedAt;
        ASSERT_EQ(undone.importLog.size(), opened.importLog.size() + 1);
        // Each expected difference is evened out only after it was checked, so a lost or extra log
        // entry can't hide behind the assignment.
        undone.importLog = opened.importLog;
        EXPECT_EQ(qvl::encodeDatabase(undone), before);
    }
}

TEST_F(ImportPageBackupTest, BackupOfTheOpenDatabaseAddsNothing)
{
    // With the same data already open, the backup's rows have stored counterparts, and equal sizes
    // show they were matched instead of added again.
    load(source);
    const QString path = write(QStringLiteral("Team.zivuravero"), backupOf(source));
    model->run(ImportCardRun::harnel, path);
    ASSERT_TRUE(test::runsFinished(*model));
    EXPECT_EQ(store.db().results.size(), source.results.size());
    EXPECT_EQ(store.db().athletes.size(), source.athletes.size());
    EXPECT_EQ(store.db().meets.size(), source.meets.size());
}

TEST_F(ImportPageBackupTest, FilesThatAreNotBackupsAreRefused)
{
    // The bytes are neither an archive nor JSON, in spite of the name, so the run ends at decoding
    // with a warning and no undo step.
    const QString path = write(QStringLiteral("notes.json"), "just some notes");
    model->run(ImportCardRun::harnel, path);
    ASSERT_TRUE(test::runsFinished(*model));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't read the backup")});
    EXPECT_EQ(presenter.warningDetails, QStringList{QStringLiteral("notes.json didn't decode as a Harnel backup.")});
    EXPECT_TRUE(store.undoStack().isEmpty());
}

TEST_F(ImportPageBackupTest, DamagedBackupIsAskedAboutThenAddsOnly)
{
    // The database is stored first so that the damaged backup's rows meet the ones already there,
    // which a careless import could overwrite or remove.
    load(source);
    const Counts stored = countsOf(store.db());
    // One member fails its checksum while the others stay readable, which calls for a question and
    // not a refusal.
    const QString path = write(QStringLiteral("Team.zivuravero"),
                               brokenCRC(backupOf(source), QStringLiteral("Tidewell/results.json")));
    const qsizetype steps = store.undoStack().size();

    // Return (unscripted, the default button) cancels: no step. Cancel is
    // also what Escape and closing the alert press.
    model->run(ImportCardRun::harnel, path);
    ASSERT_TRUE(test::runsFinished(*model));
    EXPECT_EQ(presenter.questions, QStringList{QStringLiteral("This backup is damaged")});
    ASSERT_EQ(presenter.roleQuestions.size(), 1);
    const QList<AlertButton>& buttons = presenter.roleQuestions.first();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0].text, QStringLiteral("Import What Can Be Read"));
    EXPECT_FALSE(buttons[0].isDefault);
    EXPECT_EQ(buttons[0].role, AlertButtonRole::normal);
    EXPECT_EQ(buttons[1].text, QStringLiteral("Cancel"));
    EXPECT_TRUE(buttons[1].isDefault);
    EXPECT_EQ(buttons[1].role, AlertButtonRole::cancel);
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_FALSE(model->report());

    // The answer is an index into the buttons checked above. The cancelled run applied nothing, so
    // the file is run again from the start.
    presenter.answer = 0; // "Import What Can Be Read"
    model->run(ImportCardRun::harnel, path);
    ASSERT_TRUE(test::runsFinished(*model));
    ASSERT_EQ(store.undoStack().size(), steps + 1);
    ASSERT_TRUE(model->report());
    ASSERT_FALSE(model->report()->exceptions.isEmpty());
    EXPECT_TRUE(model->report()->exceptions.first().contains(QStringLiteral("results.json")))
        << model->report()->exceptions.first().toStdString();
    // Nothing stored was replaced or removed.
    EXPECT_GE(countsOf(store.db()).results, stored.results);
    EXPECT_EQ(countsOf(store.db()).athletes, stored.athletes);
    // Counts wouldn't show a swim replaced by another, so each one is looked up by id and its time
    // and athlete compared.
    for (const SwimResult& swim : source.results) {
        const auto kept = std::find_if(store.db().results.begin(), store.db().results.end(),
                                       [&](const SwimResult& r) { return r.id == swim.id; });
        ASSERT_NE(kept, store.db().results.end());
        EXPECT_EQ(kept->time, swim.time);
        EXPECT_EQ(kept->athleteID, swim.athleteID);
    }
}

TEST_F(ImportPageBackupTest, AnotherDatabaseOpenedMeanwhileGetsNothing)
{
    const QString path = write(QStringLiteral("Team.zivuravero"), backupOf(source));
    holdImporter();
    model->run(ImportCardRun::harnel, path);
    waitForWorker();
    EXPECT_TRUE(model->busy());
    // A file handed over meanwhile waits for the run.
    const QString later = write(QStringLiteral("Later.zivuravero"), backupOf(source));
    // The page is busy, so handlePendingImport() leaves the path in the store, where it is picked
    // up when the run ends.
    store.setPendingImportPath(later);
    model->handlePendingImport();
    EXPECT_EQ(store.pendingImportPath(), later);

    TeamDatabase other = DatabaseStore::newDatabase();
    // The new id makes this another database, while the edit in the next test keeps the id. Here
    // the run is stopped; there it is repeated over the changed data.
    other.databaseID = QUuid::createUuid();
    load(other);
    const Counts opened = countsOf(store.db());
    go.release();
    // Waits for the warning and not for the page to be idle, because the waiting file starts a run
    // of its own once this one has stopped.
    ASSERT_TRUE(test::waitUntil([&] { return !presenter.warnings.isEmpty(); }, 20000));
    EXPECT_EQ(presenter.warnings.first(), QStringLiteral("Import stopped"));
    EXPECT_EQ(presenter.warningDetails.first(),
              QStringLiteral("Another database was opened while the import ran, so nothing was imported. Import the "
                             "file again."));
    // The waiting file is routed once the run ended, and imported into the
    // database now open.
    EXPECT_TRUE(store.pendingImportPath().isEmpty());
    ASSERT_TRUE(test::runsFinished(*model));
    ASSERT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import Later.zivuravero"));
    EXPECT_NE(countsOf(store.db()), opened);
}

TEST_F(ImportPageBackupTest, EditMadeMeanwhileIsKeptInOneStep)
{
    const QString path = write(QStringLiteral("Team.zivuravero"), backupOf(source));
    holdImporter();
    model->run(ImportCardRun::harnel, path);
    waitForWorker();
    Team extra;
    extra.id = QUuid::createUuid();
    extra.code = QStringLiteral("ZZQ");
    extra.name = QStringLiteral("Added meanwhile");
    // The held import works on a copy taken before this edit, so applying that copy as it is would
    // lose the team.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add Team"), [&](TeamDatabase& db) { db.teams.push_back(extra); }));
    go.release();
    ASSERT_TRUE(test::runsFinished(*model));
    EXPECT_EQ(calls.loadRelaxed(), 2); // ran again over the edited database
    // One step is the edit and one the import; the first attempt's result is dropped without
    // leaving a step.
    ASSERT_EQ(store.undoStack().size(), 2);
    EXPECT_EQ(store.undoStack().last().actionName, QStringLiteral("Import Team.zivuravero"));
    EXPECT_TRUE(std::any_of(store.db().teams.begin(), store.db().teams.end(),
                            [&](const Team& t) { return t.id == extra.id; }));
    EXPECT_EQ(store.db().athletes.size(), source.athletes.size());
}

// An exception on the worker, thrown part way through the import (after it
// changed its copy) or before: the error names the file and the reason, and
// the open database is byte-identical, with no step and no log entry.
TEST_F(ImportPageBackupTest, WorkerFailureChangesNothing)
{
    TeamDatabase part = source;
    part.athletes.erase(part.athletes.begin() + part.athletes.size() / 2, part.athletes.end());
    part.results.clear();
    part.entries.clear();
    load(part);
    // Taken once for all cases: a failed run may change neither data, log nor modification time,
    // so each case starts from the same bytes.
    const QByteArray before = qvl::encodeDatabase(store.db());
    const QString path = write(QStringLiteral("Team.zivuravero"), backupOf(source));
    // The reason comes from what() for a standard exception and from the second text for an Error,
    // and is a fixed sentence when memory runs out.
    const struct {
        const char* thrown;
        QString stage; // thrown when the import reports this stage
        std::function<void()> raise;
        QString detail;
    } cases[] = {
        {"a standard exception after the swims", QStringLiteral("Best times"),
         [] { throw std::runtime_error("the disk went away."); },
         QStringLiteral("Team.zivuravero couldn't be imported: the disk went away. Nothing was changed.")},
        {"an Error among the meets", QStringLiteral("Meets and entries"),
         [] { throw Error(QStringLiteral("Read failed"), QStringLiteral("A meet was cut short.")); },
         QStringLiteral("Team.zivuravero couldn't be imported: A meet was cut short. Nothing was changed.")},
        {"memory running out at the start", QStringLiteral("Teams and athletes"), [] { throw std::bad_alloc(); },
         QStringLiteral("Team.zivuravero couldn't be imported: There is not enough memory. Nothing was changed.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thrown);
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        // The importer stays set on the model after this pass of the loop, so it shares ownership
        // of the flag. c is held by reference, which works because the array outlives the runs.
        auto reached = std::make_shared<QAtomicInt>(0);
        model->setBackupImporter([&c, reached](const HRNBackup& backup, const QString& name, TeamDatabase& db,
                                               const ImportOptions& options, const SyncIDMap& ids,
                                               const HRNImportProgress& progress) {
            return importHRNBackup(backup, name, db, options, ids, {},
                                   [&c, reached, progress](const QString& stage, qint64 done, qint64 total) {
                                       // The page's own progress is told first. The exception then
                                       // starts inside the callback and travels up through
                                       // importHRNBackup(), as a failure at that stage of the work
                                       // would.
                                       progress(stage, done, total);
                                       if (stage == c.stage) {
                                           reached->storeRelaxed(1);
                                           c.raise();
                                       }
                                   });
        });
        model->run(ImportCardRun::harnel, path);
        ASSERT_TRUE(test::runsFinished(*model));
        // Shows that the stage was really reported. Under a different stage name nothing would be
        // thrown and the import would go through.
        EXPECT_EQ(reached->loadRelaxed(), 1);
        EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't import the backup")});
        EXPECT_EQ(presenter.warningDetails, QStringList{c.detail});
        EXPECT_TRUE(store.undoStack().isEmpty());
        EXPECT_EQ(qvl::encodeDatabase(store.db()), before);
        EXPECT_FALSE(model->busy());
    }
}

// On the page: the cards are disabled while the backup is imported and the
// line names the file and what is being done.
TEST_F(ImportPageBackupTest, PageDisablesTheCardsWhileTheBackupIsImported)
{
    // The view has a model of its own, so the sync ids and the held importer are set on that one
    // and not on the fixture's.
    ImportView view(store, navigation, *dataWindow);
    view.resize(1100, 700);
    view.show();
    test::settle(100);
    view.model().setBackupSyncIDs(SyncIDMap{});
    holdImporter(view.model());
    auto* line = view.findChild<QLabel*>(QStringLiteral("importingLine"));
    ASSERT_TRUE(line);
    // An empty list would let both loops over the cards pass without checking a card.
    ASSERT_FALSE(view.cardButtons().isEmpty());
    view.model().run(ImportCardRun::harnel, write(QStringLiteral("Team.zivuravero"), backupOf(source)));
    waitForWorker();
    // Lets progress queued from the worker reach the label. The importer is held before it reports
    // a stage of its own, so the line still speaks of reading the backup.
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), QStringLiteral("Importing Team.zivuravero: Reading the backup"));
    for (auto* card : view.cardButtons())
        EXPECT_FALSE(card->isEnabled());
    test::saveScreenshot(view, QStringLiteral("importpage/backup-running"));
    go.release();
    ASSERT_TRUE(test::runsFinished(view.model()));
    for (auto* card : view.cardButtons())
        EXPECT_TRUE(card->isEnabled());
    EXPECT_EQ(store.undoStack().size(), 1);
    test::settle(100);
    test::saveScreenshot(view, QStringLiteral("importpage/backup-report"));
}

} // namespace
} // namespace import_page_backup_test
} // namespace qvl
