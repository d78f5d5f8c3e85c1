/*
 * Runs the whole program up to its quit and checks what was asked, what reached the disk and
 * whether the program ended. A test scripts the presenter's answers, starts a quit by request,
 * window close or session end, and reads the questions, the count of terminations and the database
 * file. Autosave and the sync fallback follow the fixture's scheduler, so their timing is exact,
 * while background writes run in real time and are waited for. Sync and updater are stood in for
 * by hooks. The last test starts this same binary as a child process and sends it real signals.
 */
#include "app_fixture.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "app/termination_signals.h"
#include "store/files/backup_file_io.h"
#include "common/database_store_test_access.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace qvl {
namespace {

using namespace std::chrono_literals;

// Answers are given by button position: 0 is this one, 1 is Quit Without Saving and 2 is Cancel.
const QString kSaveAndQuit = QStringLiteral("Save & Quit");
const QString kQuestion = QStringLiteral("Save changes before quitting?");
const QString kEditedText = QStringLiteral("The database has unsaved edits.");
// Takes the place of both the edited text and the sync texts: a never-saved database gets this one
// even with sync on.
const QString kNeverSavedText = QStringLiteral(
    "This database has never been saved to a file. If you quit without saving, it's kept on this computer and "
    "offered back the next time you open Quorvel.");
const QString kSyncText = QStringLiteral(
    "The database has unsaved edits. iCloud sync is on: edits already sent to iCloud stay there, so save them here "
    "too to keep this computer's file the same as your other devices.");
// Through the shared folder the question names the folder and the other
// computers, never iCloud.
const QString kFolderSyncText = QStringLiteral(
    "The database has unsaved edits. Sync is on: edits already written to the sync folder stay there, so save them "
    "here too to keep this computer's file the same as your other computers.");
// Begins with a space because it is appended directly to whichever of the other texts applies.
const QString kUpdateSentence =
    QStringLiteral(" Quorvel will then quit, install the update and open again. Cancel keeps working without installing.");

// Adds to the application fixture the two starting points of a quit, a database with a file and
// work that has no file yet, and a way to read back what a file holds. Tests that launch several
// times reset the app between passes, while the presenter and the counters live on in the fixture
// and have to be cleared by hand.
class QuitTest : public test::AppFixture {
protected:
    // Every launch starts on a new, empty database: the databases an earlier
    // case opened or saved are taken off the recent list.
    QuorvelApp& launch(SyncEngineHooks sync = {}, UpdaterHooks updater = {})
    {
        setRecentDatabases({});
        return AppFixture::launch(std::move(sync), std::move(updater));
    }

    // A database with a file, then one unsaved edit when asked for.
    QString openSavedDatabase(QuorvelApp& a, bool edit)
    {
        // Written again on each call, so a case starts with Team in its file. The edit below
        // renames it to Renamed, which makes the name on disk tell whether the edit was saved.
        const QString path = writeDatabase(QStringLiteral("Team.rurozu"), database(QStringLiteral("Team"), 1));
        a.store().files().openDatabase(path);
        if (edit) {
            EXPECT_TRUE(a.store().mutate(QStringLiteral("Edit Team"),
                                         [](TeamDatabase& db) { db.name = QStringLiteral("Renamed"); }));
        }
        return path;
    }

    // A never-saved database with content and an unsaved edit.
    static void makeNeverSavedWork(QuorvelApp& a)
    {
        // No file is opened first, so the store has work but no path to save it to.
        EXPECT_TRUE(a.store().mutate(QStringLiteral("Add Athlete"), [](TeamDatabase& db) {
            Athlete athlete;
            athlete.lastName = QStringLiteral("Quill");
            db.athletes.append(athlete);
        }));
    }

    static QString nameInFile(const QString& path)
    {
        // Reads the file itself instead of asking the store, whose name in memory changes with the
        // edit whether or not it was saved.
        QFile file(path);
        // EXPECT and not ASSERT, because GoogleTest's fatal checks need a function that returns
        // void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return qvl::decodeDatabase(file.readAll()).name;
    }
};

TEST_F(QuitTest, AnsweredQuestionsDoWhatTheyName)
{
    // An answer of -1 means that no question may appear. After Quit Without Saving the store stays
    // dirty, as the edit is neither written nor undone.
    const struct {
        const char* name;
        bool edit;
        int answer;
        bool quits;
        const char* nameOnDisk;
        bool stillDirty;
    } cases[] = {
        {"clean: no question", false, -1, true, "Team", false},
        {"Save & Quit", true, 0, true, "Renamed", false},
        {"Quit Without Saving", true, 1, true, "Team", true},
        {"Cancel", true, 2, false, "Team", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuorvelApp& a = launch();
        const QString path = openSavedDatabase(a, c.edit);
        // Cleared after the launch and the opening of the file, so that what is counted below
        // comes from the quit alone.
        presenter.questions.clear();
        presenter.details.clear();
        terminations = 0;
        if (c.answer >= 0)
            presenter.answers = {c.answer};

        a.requestQuit();

        if (c.answer < 0) {
            EXPECT_TRUE(presenter.questions.isEmpty());
        } else {
            EXPECT_EQ(presenter.questions, QStringList{kQuestion});
            EXPECT_EQ(presenter.details, QStringList{kEditedText});
            EXPECT_EQ(presenter.buttonSets.last(),
                      (QStringList{kSaveAndQuit, QStringLiteral("Quit Without Saving"), QStringLiteral("Cancel")}));
        }
        // The fixture counts terminations and the process goes on, which is why the state after a
        // quit can be examined and the window is still visible.
        EXPECT_EQ(terminations, c.quits ? 1 : 0);
        EXPECT_EQ(a.isQuitting(), c.quits);
        EXPECT_EQ(nameInFile(path), QString::fromUtf8(c.nameOnDisk));
        EXPECT_EQ(a.store().isDirty(), c.stillDirty);
        EXPECT_TRUE(a.mainWindow()->isVisible());
        // No unsaved-work copy for a database that has a file.
        EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().isEmpty());
        app.reset();
    }
}

TEST_F(QuitTest, TheOutcomeDependsOnTheAnswerAndTheClockNotOnWhenTheAutosaveFires)
{
    // An edit, then a quit 0, 1 or 5 seconds later (the autosave comes due
    // after 3). The user takes 10 seconds to answer.
    const struct {
        // The columns show that 0 s and 1 s give the same results: the edit is still unsaved, so
        // the answer decides. At 5 s the autosave has already written it, so the answer is not
        // used.
        int quitAfterMs;
        int answer;
        bool asks;
        bool quits;
        const char* nameOnDisk; // once everything has settled
    } cases[] = {
        {0, 0, true, true, "Renamed"},    {0, 1, true, true, "Team"},    {0, 2, true, false, "Renamed"},
        {1000, 0, true, true, "Renamed"}, {1000, 1, true, true, "Team"}, {1000, 2, true, false, "Renamed"},
        // The autosave wrote the edit: nothing is unsaved, nothing asked.
        {5000, 0, false, true, "Renamed"}, {5000, 1, false, true, "Renamed"}, {5000, 2, false, true, "Renamed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quitAfterMs << " ms, answer " << c.answer);
        QuorvelApp& a = launch();
        const QString path = openSavedDatabase(a, true);
        // The clock only makes the autosave due; the write itself runs in the background in real
        // time, so it has to be waited for before the file or the store is checked.
        const auto settle = [&] {
            EXPECT_TRUE(test::waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(a.store()); }));
        };
        scheduler.advance(std::chrono::milliseconds(c.quitAfterMs));
        settle();
        presenter.questions.clear();
        presenter.answers = {c.answer};
        terminations = 0;
        bool wroteWhileAsking = false;
        // Runs while the question is open. With a quit after 1 s the clock goes from 1 s to 11 s
        // here, far past the autosave's 3 s, and still nothing may be written before the user has
        // answered.
        presenter.whileAsking = [&] {
            scheduler.advance(10s);
            QApplication::processEvents();
            // Checks both for a write under way and for one already finished, since either would
            // mean the edit was saved before the answer.
            wroteWhileAsking = DatabaseStoreTestAccess::isBackgroundWriteInFlight(a.store()) || nameInFile(path) != QLatin1String("Team");
        };

        a.requestQuit();

        EXPECT_EQ(presenter.questions.size(), c.asks ? 1 : 0);
        EXPECT_FALSE(wroteWhileAsking);
        EXPECT_EQ(terminations, c.quits ? 1 : 0);
        // Later ticks of the clock change nothing more once quitting.
        scheduler.advance(10s);
        settle();
        // After Cancel the postponed autosave runs in these last 10 seconds and writes Renamed.
        // After Quit Without Saving it must not, so the file keeps Team.
        EXPECT_EQ(nameInFile(path), QString::fromUtf8(c.nameOnDisk));
        // Only a question answered with Quit Without Saving leaves the edit unsaved; in the other
        // cases either the save or the autosave has written it.
        EXPECT_EQ(a.store().isDirty(), c.asks && c.answer == 1);
        // The callback refers to locals of this pass, so it is removed before they go.
        presenter.whileAsking = nullptr;
        app.reset();
    }
}

TEST_F(QuitTest, NeverSavedWorkIsSavedThroughThePanelOrKeptForTheNextLaunch)
{
    // Save & Quit with the panel cancelled: the program keeps running with
    // its edits.
    {
        QuorvelApp& a = launch();
        makeNeverSavedWork(a);
        presenter.answers = {0};
        a.requestQuit();
        EXPECT_EQ(presenter.details.last(), kNeverSavedText);
        // No save answer is set, so the panel opens once and counts as cancelled. That stops the
        // quit as Cancel would, and the edits stay unsaved.
        EXPECT_EQ(presenter.savePanels.size(), 1);
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(a.store().isDirty());
        app.reset();
    }
    // Save & Quit with a file chosen: saved there, then the program ends.
    {
        QuorvelApp& a = launch();
        makeNeverSavedWork(a);
        const QString chosen = dir.filePath(QStringLiteral("Chosen.rurozu"));
        presenter.saveAnswer = chosen;
        presenter.answers = {0};
        a.requestQuit();
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(QFileInfo::exists(chosen));
        // The save goes through the store's normal path, so the chosen file also becomes the
        // current one.
        EXPECT_EQ(a.store().currentPath(), chosen);
        // Reset so that a later save panel in this test counts as cancelled again.
        presenter.saveAnswer.reset();
        app.reset();
    }
    // Quit Without Saving: a copy waits in the unsaved-work folder and the
    // next launch offers it back.
    terminations = 0;
    {
        QuorvelApp& a = launch();
        makeNeverSavedWork(a);
        presenter.answers = {1};
        a.requestQuit();
        EXPECT_EQ(terminations, 1);
        // The copy is made by the quit itself, so it is there before the app is taken down.
        EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles().size(), 1);
        app.reset();
    }
    presenter.questions.clear();
    presenter.answers = {1}; // Not Now
    // The recent list is emptied by launch(), so the offer comes from the kept copy and not from
    // reopening a database.
    launch();
    EXPECT_EQ(presenter.questions, QStringList{QStringLiteral("Recover unsaved work?")});
}

// A file whose edits could not reach it (here: deleted while open, and
// "Not Now"): the question says what Quit Without Saving keeps, and it is
// kept and offered at the next launch.
TEST_F(QuitTest, QuittingWithoutSavingAFileThatCannotBeSavedKeepsItsEdits)
{
    {
        QuorvelApp& a = launch();
        const QString path = openSavedDatabase(a, true);
        // Removed behind the store's back: the store still has the path open and learns of the
        // loss when it tries to save.
        ASSERT_TRUE(QFile::remove(path));
        presenter.answers = {1}; // Not Now
        // This failed save brings up a question of its own, answered above, and leaves the store
        // marked as not saved. The quit's question comes later and gets a separate answer.
        EXPECT_FALSE(a.store().save(path, false));
        ASSERT_TRUE(a.store().isNotSaved());
        EXPECT_TRUE(a.mainWindow()->windowTitle().contains(QStringLiteral("Not Saved")));
        presenter.answers = {1}; // Quit Without Saving
        a.requestQuit();
        EXPECT_TRUE(presenter.details.last().startsWith(kEditedText));
        EXPECT_TRUE(presenter.details.last().contains(QStringLiteral("kept on this computer, in Unsaved Work")));
        EXPECT_EQ(terminations, 1);
        // Unlike an ordinary Quit Without Saving on a database with a file, which leaves no copy,
        // this one keeps the edit, because the user had no way to get it into the file.
        ASSERT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles().size(), 1);
        EXPECT_EQ(nameInFile(DatabaseStoreTestAccess::unsavedWorkFiles().first()), QStringLiteral("Renamed"));
        app.reset();
    }
    presenter.questions.clear();
    presenter.answers = {1}; // Not Now
    launch();
    EXPECT_EQ(presenter.questions, QStringList{QStringLiteral("Recover unsaved work?")});
}

TEST_F(QuitTest, ClosingTheWindowAsksTheSameQuestionAndCancelKeepsItOpen)
{
    QuorvelApp& a = launch();
    openSavedDatabase(a, true);
    MainWindow* window = a.mainWindow();

    presenter.answers = {2};
    // The close is refused at first whatever the answer will be, and the question may come after
    // close() has returned, hence the wait.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(test::waitUntil([&] { return presenter.questions.size() == 1; }));
    EXPECT_EQ(presenter.questions.first(), kQuestion);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(terminations, 0);

    presenter.answers = {1};
    // The result of close() is not checked: the answer decides, and the end shows in the count of
    // terminations.
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return terminations == 1; }));
    // The list was not cleared, so two means one question for each attempt to close.
    EXPECT_EQ(presenter.questions.size(), 2);
}

TEST_F(QuitTest, TheQuestionNamesSyncAndAWaitingUpdate)
{
    // Two rows show what takes precedence: a chosen folder changes nothing while sync is off, and
    // a never-saved database keeps its own text with sync on. A waiting update adds its sentence
    // in each case.
    const struct {
        const char* name;
        bool sync;
        bool folder;
        bool update;
        bool neverSaved;
        QString detail;
    } cases[] = {
        {"sync on", true, false, false, false, kSyncText},
        {"sync on, update waiting", true, false, true, false, kSyncText + kUpdateSentence},
        {"folder sync on", true, true, false, false, kFolderSyncText},
        {"folder sync on, update waiting", true, true, true, false, kFolderSyncText + kUpdateSentence},
        {"update waiting", false, false, true, false, kEditedText + kUpdateSentence},
        {"folder, sync off", false, true, false, false, kEditedText},
        {"never saved, sync on, update waiting", true, false, true, true, kNeverSavedText + kUpdateSentence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncEngineHooks sync;
        // The flags are captured by value, so the hooks do not depend on the table row they came
        // from.
        sync.isActiveForOpenDatabase = [on = c.sync] { return on; };
        sync.syncsThroughFolder = [folder = c.folder] { return folder; };
        UpdaterHooks updater;
        updater.hasPendingInstall = [waits = c.update] { return waits; };
        QuorvelApp& a = launch(sync, updater);
        if (c.neverSaved)
            makeNeverSavedWork(a);
        else
            openSavedDatabase(a, true);
        // Cancel is enough here, since the text is settled before the answer.
        presenter.answers = {2};
        a.requestQuit();
        EXPECT_EQ(presenter.details.last(), c.detail);
        app.reset();
    }
}

TEST_F(QuitTest, UnsentSyncChangesHoldTheQuitUntilTheDrainOrTheFallbackAndEndItOnce)
{
    // The drain finishes first.
    {
        std::function<void()> finishDrain;
        int stateSaves = 0;
        bool quittingWithoutSaving = false;
        SyncEngineHooks sync;
        sync.hasUnsentChanges = [] { return true; };
        sync.saveStateNow = [&] { ++stateSaves; };
        sync.setQuittingWithoutSaving = [&](bool on) { quittingWithoutSaving = on; };
        // Stands in for the engine: it keeps the callback and returns at once, so the test decides
        // when the drain ends. 4000 ms is the time the engine is given, apart from the program's
        // own fallback of 7 seconds.
        sync.drainPendingSends = [&](std::chrono::milliseconds timeout, std::function<void()> finished) {
            EXPECT_EQ(timeout, 4000ms);
            finishDrain = std::move(finished);
        };
        QuorvelApp& a = launch(sync);
        openSavedDatabase(a, true);
        presenter.answers = {1};
        a.requestQuit();
        // The engine is told that the edits were left out of the file before the drain has
        // finished.
        EXPECT_TRUE(quittingWithoutSaving);
        EXPECT_EQ(terminations, 0);
        // The answer is in, but the quit stays open until the drain or the fallback settles it.
        EXPECT_FALSE(a.delegate().quitReplied());
        // A second request while waiting asks nothing.
        a.requestQuit();
        EXPECT_EQ(presenter.questions.size(), 1);

        scheduler.advance(1000ms);
        // Calling an empty std::function throws, so a drain that was never asked for is reported
        // here first.
        ASSERT_TRUE(finishDrain);
        finishDrain();
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(stateSaves, 1) << "the engine's state is saved before the end";
        // Takes the clock to 8 seconds after the request, past the fallback, which must not end
        // the program or save the state a second time.
        scheduler.advance(7000ms);
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(stateSaves, 1);
        // The hooks refer to locals of this block, so the app goes before they do.
        app.reset();
    }
    // The drain never finishes: the quit goes on after 7 seconds.
    terminations = 0;
    {
        std::function<void()> finishDrain;
        SyncEngineHooks sync;
        sync.hasUnsentChanges = [] { return true; };
        sync.drainPendingSends = [&](std::chrono::milliseconds, std::function<void()> finished) {
            finishDrain = std::move(finished);
        };
        QuorvelApp& a = launch(sync);
        presenter.questions.clear();
        a.requestQuit(); // nothing unsaved: no question
        EXPECT_TRUE(presenter.questions.isEmpty());
        scheduler.advance(6999ms);
        EXPECT_EQ(terminations, 0);
        scheduler.advance(1ms);
        EXPECT_EQ(terminations, 1);
        EXPECT_TRUE(a.delegate().quitReplied());
        // The drain reports back after the fallback has already ended the quit; the late call must
        // change nothing.
        finishDrain();
        EXPECT_EQ(terminations, 1);
        app.reset();
    }
}

TEST_F(QuitTest, IdleSyncSavesItsStateAndQuitsAtOnce)
{
    int stateSaves = 0;
    SyncEngineHooks sync;
    // With nothing unsent there is no drain to wait for, so the program ends within requestQuit()
    // and the clock is not moved.
    sync.hasUnsentChanges = [] { return false; };
    sync.saveStateNow = [&] { ++stateSaves; };
    QuorvelApp& a = launch(sync);
    a.requestQuit();
    EXPECT_TRUE(presenter.questions.isEmpty());
    EXPECT_EQ(stateSaves, 1);
    EXPECT_EQ(terminations, 1);
}

TEST_F(QuitTest, BeforeStartUpTheProgramQuitsWithoutAQuestion)
{
    // Made but not launched: the store is edited, and still no question appears because start-up
    // has not happened.
    QuorvelApp& a = makeApp();
    EXPECT_TRUE(a.store().mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) { db.name = QStringLiteral("x"); }));
    a.requestQuit();
    EXPECT_TRUE(presenter.questions.isEmpty());
    EXPECT_EQ(terminations, 1);
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

// What the updater relies on: the quit request says whether the quit was
// refused, and the will-terminate hook runs once, before the end, only when
// the quit happens.
class UpdaterQuitTest : public QuitTest {};

// The reply is what a caller can act on at once, while the hook marks a quit that really happens.
// A cancelled quit gives `cancel` and leaves the hook alone.
TEST_F(UpdaterQuitTest, TheReplyTellsACancelledQuitAndTerminationRunsTheHookOnce)
{
    const struct {
        const char* name;
        int answer;  // -1: no question
        TerminateReply reply;
        int hooks;
    } cases[] = {
        {"clean", -1, TerminateReply::terminateNow, 1},
        {"Quit Without Saving", 1, TerminateReply::terminateNow, 1},
        {"Cancel", 2, TerminateReply::cancel, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList order;
        UpdaterHooks updater;
        // The hook adds to a list of its own, so its calls are counted apart from the fixture's
        // log.
        updater.willTerminate = [&] { order.append(QStringLiteral("willTerminate")); };
        QuorvelApp& a = launch({}, updater);
        if (c.answer >= 0) {
            openSavedDatabase(a, true);
            presenter.answers = {c.answer};
        }
        log.clear();
        EXPECT_EQ(a.requestQuit(), c.reply);
        EXPECT_EQ(order.size(), c.hooks);
        if (c.hooks) {
            // Before the process's end.
            EXPECT_EQ(log.filter(QStringLiteral("terminate")).size(), 1);
        }
        // Asked again while the quit is under way: agreed, nothing twice.
        if (c.hooks) {
            // The fixture does not end the process, so a second request can be made. Its reply
            // differs from the first, terminateLater in place of terminateNow, and neither the
            // question nor the hook is repeated.
            EXPECT_EQ(a.requestQuit(), TerminateReply::terminateLater);
            EXPECT_EQ(order.size(), 1);
        }
        app.reset();
    }
}

// The end of a desktop session asks nothing: the database is saved to its
// file, a never-saved one kept on this computer, and the sync engine drains
// as it does for any quit.
TEST_F(QuitTest, ASessionEndSavesWithoutAskingAndLetsSyncDrain)
{
    const struct {
        const char* name;
        bool withFile;
        bool unsent;
        // Has a default, so the rows that do not test a failing disk can leave it out.
        bool fileFails = false;
    } cases[] = {
        {"edited database with a file", true, false},
        {"edited database with a file, sync has unsent changes", true, true},
        {"never-saved work", false, false},
        // The disk does not confirm the save: the edits are kept on this
        // computer as never-saved work is.
        {"edited database whose file cannot be saved", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminations = 0;
        std::function<void()> finishDrain;
        bool quittingWithoutSaving = false;
        SyncEngineHooks sync;
        sync.hasUnsentChanges = [&] { return c.unsent; };
        sync.setQuittingWithoutSaving = [&](bool on) { quittingWithoutSaving = on; };
        sync.drainPendingSends = [&](std::chrono::milliseconds timeout, std::function<void()> finished) {
            EXPECT_EQ(timeout, 4000ms);
            finishDrain = std::move(finished);
        };
        QuorvelApp& a = launch(sync);
        QString path;
        if (c.withFile)
            path = openSavedDatabase(a, true);
        else
            makeNeverSavedWork(a);
        // Copies kept by an earlier case may still be in the folder, so the checks below compare
        // with this count and not with a fixed number.
        const qsizetype keptBefore = DatabaseStoreTestAccess::unsavedWorkFiles().size();
        // A launch that finds a kept copy asks whether to recover it; that question does not
        // belong to the session end.
        presenter.questions.clear();

        // The first sync is the file's; the copy's, after it, succeed.
        static std::atomic<bool> failNextSync{false};
        // Static, so the lambda below can use it without a capture. It is set again on each pass.
        failNextSync = c.fileFails;
        if (c.fileFails)
            setFileSyncForTests([](int descriptor) {
                // exchange() hands out true once, so exactly one sync fails with an I/O error, and
                // the ones after it go to the real fsync.
                if (failNextSync.exchange(false)) {
                    errno = EIO;
                    return -1;
                }
                return ::fsync(descriptor);
            });
        a.requestSessionEndQuit();
        // The real sync is put back as soon as the request returns, before a failed check can
        // leave the test early.
        setFileSyncForTests(nullptr);
        EXPECT_TRUE(presenter.questions.isEmpty());
        if (c.unsent) {
            EXPECT_EQ(terminations, 0) << "the drain comes first";
            ASSERT_TRUE(finishDrain);
            finishDrain();
        }
        EXPECT_EQ(terminations, 1);
        if (c.fileFails) {
            // A save whose sync failed must not have replaced the file, which still holds the old
            // name.
            EXPECT_NE(nameInFile(path), QStringLiteral("Renamed"));
            ASSERT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles().size(), keptBefore + 1);
            // Only this case's copy can carry this name: the never-saved case adds an athlete and
            // does not rename the team.
            EXPECT_EQ(nameInFile(DatabaseStoreTestAccess::unsavedWorkFiles().first()), QStringLiteral("Renamed"));
            // The edits did not reach the file, so for the engine this counts as quitting without
            // saving, although the user was not asked. After a successful save, below, it does
            // not.
            EXPECT_TRUE(quittingWithoutSaving);
        } else if (c.withFile) {
            EXPECT_EQ(nameInFile(path), QStringLiteral("Renamed"));
            EXPECT_FALSE(a.store().isDirty());
            EXPECT_FALSE(quittingWithoutSaving);
        } else {
            EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles().size(), keptBefore + 1);
            EXPECT_TRUE(quittingWithoutSaving);
        }
        // A second signal while the quit is under way changes nothing.
        a.requestSessionEndQuit();
        EXPECT_EQ(terminations, 1);
        app.reset();
    }
}

// Carries the folder shared by parent and child, and its presence is what tells the child test to
// run.
constexpr char sessionEndChildVariable[] = "QVL_SESSION_END_CHILD";

// The program side of the SIGTERM test: a real signal handler, an edited
// database and a sync engine with unsent changes whose drain takes a while.
TEST_F(QuitTest, SessionEndChild)
{
    // In an ordinary run of the suite the variable is not set and the test is skipped; otherwise
    // it would wait for a signal that nobody sends.
    const QString folder = qEnvironmentVariable(sessionEndChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child process of the SIGTERM test";
    SyncEngineHooks sync;
    sync.hasUnsentChanges = [] { return true; };
    sync.drainPendingSends = [folder](std::chrono::milliseconds, std::function<void()> finished) {
        // The file is proof for the parent, which cannot look into this process, that the drain
        // was started.
        QFile mark(folder + QStringLiteral("/drain"));
        if (mark.open(QIODevice::WriteOnly))
            mark.write("started\n");
        // A real timer, not the fixture's scheduler: the drain ends 200 ms later, and only if the
        // event loop keeps running after the signal.
        QTimer::singleShot(200, [finished] { finished(); });
    };
    QuorvelApp& a = launch(sync);
    // Put in the parent's folder and not in the fixture's own, so the parent can read the result
    // once this process has ended.
    const QString path = folder + QStringLiteral("/Team.rurozu");
    qvl::writeFileAtomically(path, qvl::encodeDatabase(database(QStringLiteral("Team"), 1)));
    a.store().files().openDatabase(path);
    ASSERT_TRUE(a.store().mutate(QStringLiteral("Edit Team"),
                                 [](TeamDatabase& db) { db.name = QStringLiteral("Renamed"); }));
    TerminationSignals sessionEnd;
    ASSERT_TRUE(sessionEnd.isWatching());
    QObject::connect(&sessionEnd, &TerminationSignals::received, &a, [&a] { a.requestSessionEndQuit(); });
    // Printed after the handler is connected and the edit is made, since the parent sends its
    // signal as soon as it sees this line. The flush is needed because output to a pipe is
    // buffered.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // The wait runs the event loop, which has to deliver the signal and the drain's timer. The
    // limit of 60 seconds keeps a lost signal from hanging the child.
    ASSERT_TRUE(waitUntil([&] { return terminations > 0; }, 60'000));
    EXPECT_TRUE(presenter.questions.isEmpty());
    app.reset();
}

TEST(SessionEnd, SigtermDuringASyncRunsTheDrainAndSavesBeforeTheEnd)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        // A new folder for each signal, so the mark and the database of the first run cannot pass
        // for results of the second.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess child;
        // Starts from the parent's environment, so the child gets the same settings for display
        // and libraries, plus the one variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(sessionEndChildVariable), folder.path());
        child.setProcessEnvironment(environment);
        // Error output goes straight to the parent's, while standard output stays a pipe that is
        // read below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs this same test binary with a filter that selects the one child test.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitTest.SessionEndChild")});
        ASSERT_TRUE(child.waitForStarted(30'000));
        QByteArray output;
        // Output can arrive in pieces, so it is collected until the line is complete. The loop
        // also ends when the child exits or sends nothing for 120 seconds, and the check after it
        // then fails with what was read.
        while (!output.contains("ready\n") && child.waitForReadyRead(120'000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), signalNumber), 0);
        ASSERT_TRUE(child.waitForFinished(120'000));
        output += child.readAllStandardOutput();
        // A process killed by the signal's default action is reported by Qt as a crash, so a
        // normal exit shows that the handler took the signal.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the signal did not end the process by itself";
        // The exit code carries the child's own checks: GoogleTest gives 0 only when none failed,
        // including the one that no question was asked.
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("drain"))));
        QFile file(folder.filePath(QStringLiteral("Team.rurozu")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Read after the child has gone, so the edit really is in the file and not just in the
        // child's memory.
        EXPECT_EQ(qvl::decodeDatabase(file.readAll()).name, QStringLiteral("Renamed"));
    }
}

} // namespace
} // namespace qvl
