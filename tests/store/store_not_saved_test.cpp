// Every state in which edits do not reach the open file is shown as "Not
// Saved" until a save succeeds, and the edits are kept in Unsaved Work from
// its first moment, brought up to date as the coach goes on, kept at quit and
// offered at the next start.

#include "store/store_files_support.h"
#include "store/writes/unsaved_work.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "common/database_store_test_access.h"
#include "common/manual_scheduler.h"
#include "store/files/backup_file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace qvl::test {
namespace store_not_saved_test {
namespace {

class StoreNotSavedTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setScheduler(&clock);
        store.setPresenter(&presenter);
    }
    void TearDown() override
    {
        setFileSyncForTests(nullptr);
        DocumentLock::setLockingForTests(true);
        StoreFilesTest::TearDown();
    }

    void advance(int ms)
    {
        clock.advance(std::chrono::milliseconds(ms));
        settle();
    }

    ManualScheduler clock;
    ScriptedPresenter presenter;
    DatabaseStore store;
};

struct NotSavedCase {
    const char* name;
    // Makes the next autosave of `path` fail to reach it, and scripts the
    // answer that leaves the edits unsaved.
    void (*arrange)(const QString& path, ScriptedPresenter& presenter);
    const char* asked; // the question's title, or none
};

const NotSavedCase notSavedCases[] = {
    {"moved, Not Now",
     [](const QString& path, ScriptedPresenter& presenter) {
         ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
         presenter.answers = {1};
     },
     "no longer where it was"},
    {"deleted, Not Now",
     [](const QString& path, ScriptedPresenter& presenter) {
         ASSERT_TRUE(QFile::remove(path));
         presenter.answers = {1};
     },
     "no longer where it was"},
    {"changed elsewhere, Cancel",
     [](const QString& path, ScriptedPresenter& presenter) {
         TeamDatabase theirs = databaseWithContent();
         theirs.name = QStringLiteral("Theirs");
         writeFile(path, qvl::encodeDatabase(theirs));
         presenter.answers = {3};
     },
     "changed elsewhere"},
    {"a failing disk",
     [](const QString& path, ScriptedPresenter&) {
         // The disk of the team file fails (a stick going bad); the one of
         // Unsaved Work does not.
         failFileSyncsIn(QFileInfo(path).absolutePath());
     },
     nullptr},
};

TEST_F(StoreNotSavedTest, EditsThatCannotReachTheFileAreShownNotSavedAndKeptInUnsavedWork)
{
    for (const NotSavedCase& item : notSavedCases) {
        SCOPED_TRACE(item.name);
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("%1/Lions.rurozu").arg(item.name));
        // Two copies of the program may share the folder: the stamp, not the
        // lock, finds the other's write.
        DocumentLock::setLockingForTests(false);
        store.files().openDatabase(path);
        ASSERT_EQ(store.currentPath(), path);
        const QByteArray before = readFile(path);
        presenter.questions.clear();
        item.arrange(path, presenter);
        ASSERT_TRUE(addAthlete(store, QStringLiteral("First")));
        advance(StoreTimings().autosaveMs);
        if (item.asked) {
            ASSERT_EQ(presenter.questions.size(), 1u);
            EXPECT_TRUE(presenter.questions[0].title.contains(QString::fromLatin1(item.asked)));
        }
        EXPECT_TRUE(store.isNotSaved());
        EXPECT_TRUE(store.isDirty());
        // Kept at once.
        const QString copy = DatabaseStoreTestAccess::unsavedEditsCopyPath(store);
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString() << " "
                                             << (store.lastMessage() ? store.lastMessage()->detail.toStdString() : "");
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("First")));
        EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().contains(copy));

        // Later edits and the clock: still "Not Saved", the copy follows, and
        // the file is never made again or written over.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Second")));
        advance(StoreTimings().autosaveMs);
        advance(StoreTimings().saveRetryMs);
        EXPECT_TRUE(store.isNotSaved());
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Second")));
        if (item.asked && QFileInfo::exists(path))
            EXPECT_FALSE(hasAthlete(readFile(path), QStringLiteral("First")));
        if (!item.asked)
            EXPECT_EQ(readFile(path), before);

        // Quitting without saving keeps the newest edits, and the question
        // says so.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Third")));
        EXPECT_TRUE(store.quitWithoutSavingNote().contains(QStringLiteral("Unsaved Work")));
        store.unsavedWork().prepareToQuitWithoutSaving();
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Third")));
        EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles(), QStringList{copy});

        // A save that succeeds ends the state and the copy.
        setFileSyncForTests(nullptr);
        const QString elsewhere = pathIn(QStringLiteral("%1 saved.rurozu").arg(item.name));
        presenter.saveAnswers = {elsewhere};
        ASSERT_TRUE(store.saveAs());
        EXPECT_FALSE(store.isNotSaved());
        EXPECT_TRUE(store.quitWithoutSavingNote().isEmpty());
        settle();
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_TRUE(hasAthlete(readFile(elsewhere), QStringLiteral("Third")));
        store.files().createNewDatabase();
        DocumentLock::setLockingForTests(true);
    }
}

// The copy kept for a file that could not be saved is offered at the next
// start, with the edits in it.
TEST_F(StoreNotSavedTest, TheKeptEditsAreOfferedAtTheNextStart)
{
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    store.files().openDatabase(path);
    ASSERT_TRUE(QFile::remove(path));
    presenter.answers = {1}; // Not Now
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Kept")));
    advance(StoreTimings().autosaveMs);
    ASSERT_TRUE(store.isNotSaved());
    store.unsavedWork().prepareToQuitWithoutSaving();

    ScriptedPresenter nextPresenter;
    nextPresenter.answers = {0}; // Recover…
    DatabaseStore next;
    next.setPresenter(&nextPresenter);
    next.unsavedWork().offerUnsavedWorkRecovery();
    ASSERT_EQ(nextPresenter.questions.size(), 1u);
    EXPECT_EQ(nextPresenter.questions[0].title, QStringLiteral("Recover unsaved work?"));
    // Named as the file's changes, not as never-saved work.
    EXPECT_TRUE(nextPresenter.questions[0].detail.contains(QStringLiteral("could not be saved to")));
    EXPECT_TRUE(nextPresenter.questions[0].detail.contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(next.isDirty());
    EXPECT_TRUE(hasAthlete(qvl::encodeDatabase(next.db()), QStringLiteral("Kept")));
    settle();
}

// Switching to another database after giving the edits up keeps them among
// the automatic backups, not in Unsaved Work.
TEST_F(StoreNotSavedTest, EditsGivenUpForAnotherDatabaseGoToTheAutomaticBackups)
{
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    store.files().openDatabase(path);
    ASSERT_TRUE(QFile::remove(path));
    presenter.answers = {1}; // Not Now
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Given up")));
    advance(StoreTimings().autosaveMs);
    const QString copy = DatabaseStoreTestAccess::unsavedEditsCopyPath(store);
    ASSERT_TRUE(QFileInfo::exists(copy));
    presenter.answers = {1}; // Don't Save
    store.files().createNewDatabase();
    settle();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().isEmpty());
    const QStringList backups =
        QDir(defaultBackupsFolder() + QStringLiteral("/Auto")).entryList({QStringLiteral("*(unsaved*.qvlbak")});
    EXPECT_EQ(backups.size(), 1);
}

// ----- a read-only window ----------------------------------------------------------------------

// A file that opens read-only (another program's, a newer version's) still
// takes edits in the window: they are kept in Unsaved Work from the first
// one, followed by the autosave, named by the quit question, kept at quit
// and offered at the next start; Save As puts them in a file of their own.
TEST_F(StoreNotSavedTest, EditsInAReadOnlyWindowAreKeptInUnsavedWork)
{
    struct Case {
        const char* name;
        bool newer; // else held by another program
        bool saveAs; // else quit without saving and start again
    };
    const Case cases[] = {
        {"a newer version's file, quit and start", true, false},
        {"a newer version's file, Save As", true, true},
        {"another program's file, quit and start", false, false},
        {"another program's file, Save As", false, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const QString path = pathIn(QStringLiteral("%1/Lions.rurozu").arg(item.name));
        if (item.newer) {
            QJsonObject root = QJsonDocument::fromJson(qvl::encodeDatabase(databaseWithContent())).object();
            root.insert(QStringLiteral("comingSoon"), QStringLiteral("kept by a newer version"));
            writeFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
        } else {
            writeDatabase(databaseWithContent(), QStringLiteral("%1/Lions.rurozu").arg(item.name));
        }
        DatabaseStore holder;
        if (!item.newer)
            holder.files().openDatabase(path);
        const QByteArray before = readFile(path);

        DatabaseStore window;
        ScriptedPresenter windowPresenter;
        window.setScheduler(&clock);
        window.setPresenter(&windowPresenter);
        windowPresenter.answers = {0}; // OK, or Open Read-Only
        window.files().openDatabase(path);
        ASSERT_EQ(window.currentPath(), path);
        ASSERT_TRUE(window.isReadOnly());
        EXPECT_TRUE(window.quitWithoutSavingNote().isEmpty());

        // Kept from the first edit, before any autosave.
        ASSERT_TRUE(addAthlete(window, QStringLiteral("First")));
        settle();
        const QString copy = DatabaseStoreTestAccess::unsavedEditsCopyPath(window);
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("First")));
        // Followed by the autosave.
        ASSERT_TRUE(addAthlete(window, QStringLiteral("Second")));
        advance(StoreTimings().autosaveMs);
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Second")));
        EXPECT_EQ(readFile(path), before);

        ASSERT_TRUE(addAthlete(window, QStringLiteral("Third")));
        if (item.saveAs) {
            const QString elsewhere = pathIn(QStringLiteral("%1/Saved.rurozu").arg(item.name));
            windowPresenter.saveAnswers = {elsewhere};
            ASSERT_TRUE(window.saveAs());
            EXPECT_FALSE(window.isReadOnly());
            EXPECT_TRUE(window.quitWithoutSavingNote().isEmpty());
            settle();
            EXPECT_TRUE(hasAthlete(readFile(elsewhere), QStringLiteral("Third")));
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().isEmpty());
        } else {
            const QString note = window.quitWithoutSavingNote();
            EXPECT_TRUE(note.contains(QStringLiteral("read-only"))) << note.toStdString();
            EXPECT_TRUE(note.contains(QStringLiteral("Unsaved Work"))) << note.toStdString();
            window.unsavedWork().prepareToQuitWithoutSaving();
            EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Third")));
            EXPECT_EQ(readFile(path), before);

            ScriptedPresenter nextPresenter;
            nextPresenter.answers = {0}; // Recover…
            DatabaseStore next;
            next.setPresenter(&nextPresenter);
            next.unsavedWork().offerUnsavedWorkRecovery();
            ASSERT_EQ(nextPresenter.questions.size(), 1u);
            EXPECT_TRUE(nextPresenter.questions[0].detail.contains(QDir::toNativeSeparators(path)));
            EXPECT_TRUE(hasAthlete(qvl::encodeDatabase(next.db()), QStringLiteral("Third")));
            settle();
            next.files().createNewDatabase();
            settle();
        }
        EXPECT_EQ(readFile(path), before);
        window.files().createNewDatabase();
        holder.files().createNewDatabase();
        settle();
        for (const QString& left : DatabaseStoreTestAccess::unsavedWorkFiles())
            QFile::remove(left);
    }
}

} // namespace
} // namespace store_not_saved_test
} // namespace qvl::test
