// Never-saved work: the copy kept on quitting, the offer at the next start,
// damaged copies and copies with unreadable records.

#include "store/store_files_support.h"
#include "store/document/document_files.h"
#include "store/writes/unsaved_work.h"
#include "store/document/document_coding.h"


#include "common/test_support.h"
#include "common/database_store_test_access.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>

namespace qvl::test {
namespace {

// Plays two runs of the program in one test: a short-lived store leaves copies in the unsaved work
// folder, then the test's own store finds them there and asks about them through the scripted
// presenter.
class StoreUnsavedTest : public StoreFilesTest {
protected:
    // A copy of never-saved work, as an earlier run would have left it.
    QString leaveCopy(const TeamDatabase& db, const QDateTime& modified)
    {
        // This store is gone when the function returns, so only the file on disk links it to the
        // store under test.
        DatabaseStore earlier;
        EXPECT_TRUE(earlier.mutate(QStringLiteral("Edit"), [&](TeamDatabase& d) { d = db; }));
        earlier.unsavedWork().prepareToQuitWithoutSaving();
        const QString path = DatabaseStoreTestAccess::recoveryPath(earlier);
        EXPECT_FALSE(path.isEmpty());
        // The offer goes by modification time. Copies written moments apart could tie or come in
        // the wrong order, so the time is set explicitly, after the write that would otherwise
        // replace it.
        setModified(path, modified);
        return path;
    }

    static QString unsavedFolder() { return unsavedWorkPath(); }

    // Each number in `answers` is the position of the button to press, one per question in turn: 0
    // is Recover, 1 is Not Now and 2 is Discard.
    ScriptedPresenter presenter;
};

// Begins with a full stop because it follows the time of the last change. That time is not spelled
// out in the tests, so they compare the text before it and this text after it.
const QString offerTail = QStringLiteral(
    ".\n\nRecover opens it and asks where to save it. Discard moves it to your automatic backups, so it can still "
    "be restored later.");

// Two edits, one autosaved and one not: the copy must end up with the second, under the path the
// first was given.
TEST_F(StoreUnsavedTest, QuittingWithoutSavingKeepsTheNewestState)
{
    DatabaseStore store;
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(QStringLiteral("Draft")); }));
    DatabaseStoreTestAccess::autosave(store);
    // The autosave writes in the background. Its copy has to be finished before the path is read
    // and before the next edit, or the test would not show that quitting replaces an existing
    // copy.
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    const QString copy = DatabaseStoreTestAccess::recoveryPath(store);
    // The last edit has not been autosaved yet when the user quits.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.athletes.append(Athlete{}); }));
    store.unsavedWork().prepareToQuitWithoutSaving();

    EXPECT_EQ(DatabaseStoreTestAccess::recoveryPath(store), copy);
    // The ID in the name is in upper case, while `QUuid::toString()` gives lower case, so a name
    // built from it directly would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Unsaved-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.rurozu$"))
                    .match(copy)
                    .hasMatch())
        << copy.toStdString();
    // One athlete comes from `databaseWithContent()` and one from the edit after the autosave; a
    // count of 1 would mean the older state was kept.
    EXPECT_EQ(qvl::decodeDatabase(readFile(copy)).athletes.size(), 2);
    EXPECT_TRUE(isOwnerOnly(unsavedFolder()));
    EXPECT_TRUE(isOwnerOnly(copy));
    EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles(), QStringList{copy});
}

TEST_F(StoreUnsavedTest, QuittingKeepsNothingForAFileOrForAnEmptyDatabase)
{
    DatabaseStore empty;
    // The store has been edited, but a name alone does not count as content worth keeping.
    EXPECT_TRUE(empty.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Only a name"); }));
    empty.unsavedWork().prepareToQuitWithoutSaving();
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(empty).isEmpty());

    DatabaseStore withFile;
    // This database has content and an unsaved edit, but it belongs to a file, and that alone
    // rules out a copy.
    withFile.files().openDatabase(writeDatabase(databaseWithContent(), QStringLiteral("Lions.rurozu")));
    EXPECT_TRUE(withFile.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Changed"); }));
    withFile.unsavedWork().prepareToQuitWithoutSaving();
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(withFile).isEmpty());
    EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().isEmpty());
}

TEST_F(StoreUnsavedTest, TheNextStartOffersTheCopiesNewestFirst)
{
    const QDateTime base(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc());
    const QString older = leaveCopy(databaseWithContent(QStringLiteral("Older")), base);
    TeamDatabase unnamed = databaseWithContent();
    // With the name cleared, the question and the filed backup both have to fall back to "Untitled
    // Database".
    unnamed.name.clear();
    unnamed.athletes.append(Athlete{});
    const QString newer = leaveCopy(unnamed, base.addDays(1));

    // A new store over the same folders: discard the newer, recover the older.
    DatabaseStore store;
    store.setPresenter(&presenter);
    // The newer copy is asked about first, so 2 discards the unnamed database and 0 then recovers
    // "Older". Offered in the other order, the wrong copy would be discarded.
    presenter.answers = {2, 0};
    int switched = 0;
    QObject::connect(&store, &DatabaseStore::databaseSwitched, [&] { ++switched; });
    store.unsavedWork().offerUnsavedWorkRecovery();

    ASSERT_EQ(presenter.questions.size(), 2u);
    EXPECT_EQ(presenter.questions[0].title, QStringLiteral("Recover unsaved work?"));
    EXPECT_EQ(presenter.questions[0].buttons,
              (QStringList{QStringLiteral("Recover\u2026"), QStringLiteral("Not Now"), QStringLiteral("Discard")}));
    // The counts follow from the setup: one team and one athlete from `databaseWithContent()`,
    // plus the blank athlete appended above, make "1 team" and "2 athletes".
    EXPECT_TRUE(presenter.questions[0].detail.startsWith(
        QStringLiteral("Quorvel kept a database that was never saved to a file: \u201cUntitled Database\u201d \u2014 "
                       "1 team \u00b7 2 athletes \u00b7 0 meets \u00b7 0 results, last changed ")))
        << presenter.questions[0].detail.toStdString();
    EXPECT_TRUE(presenter.questions[0].detail.endsWith(offerTail));
    EXPECT_TRUE(presenter.questions[1].detail.contains(QStringLiteral("\u201cOlder\u201d")));

    // The discarded copy became an unsaved backup.
    EXPECT_FALSE(QFileInfo::exists(newer));
    const QStringList filed = QDir(defaultBackupsFolder() + QStringLiteral("/Auto")).entryList(QDir::Files);
    ASSERT_EQ(filed.size(), 1);
    EXPECT_TRUE(filed[0].startsWith(QLatin1String("Untitled Database (unsaved ")));

    // The recovered copy is the open, unsaved database and stays its copy.
    EXPECT_EQ(store.db().name, QStringLiteral("Older"));
    EXPECT_TRUE(store.currentPath().isEmpty());
    // Recovered work is dirty because no file holds it yet, although the undo stack is empty:
    // there is no earlier state to go back to.
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_EQ(DatabaseStoreTestAccess::recoveryPath(store), older);
    // Only the recovery replaces the open database; discarding the first copy must not signal a
    // switch.
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Recovered unsaved work"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("It stays safe on this computer until you save it to a file (File \u25b8 Save)."));

    // Then the save panel; cancelling it leaves the work open and kept.
    EXPECT_TRUE(presenter.suggestedSaveNames.empty());
    // The panel does not open inside the offer call but afterwards, which is why the list was
    // still empty on the line above and has to be waited for here.
    ASSERT_TRUE(waitUntil([&] { return !presenter.suggestedSaveNames.empty(); }));
    EXPECT_EQ(presenter.suggestedSaveNames[0], QStringLiteral("Older.rurozu"));
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(QFileInfo::exists(older));

    // Edits rewrite the same copy.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Older, edited"); }));
    // The store has no path of its own, so the autosave goes to the recovered copy instead of to a
    // file or a second copy.
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    EXPECT_EQ(qvl::decodeDatabase(readFile(older)).name, QStringLiteral("Older, edited"));

    // The offer is made once.
    store.unsavedWork().offerUnsavedWorkRecovery();
    // The recovered copy is still in the folder, so the unchanged count shows that the second call
    // did not ask again, not that there was nothing to find.
    EXPECT_EQ(presenter.questions.size(), 2u);
}

TEST_F(StoreUnsavedTest, NotNowEndsTheOfferAndKeepsEveryCopy)
{
    const QDateTime base(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc());
    const QString a = leaveCopy(databaseWithContent(QStringLiteral("A")), base);
    const QString b = leaveCopy(databaseWithContent(QStringLiteral("B")), base.addSecs(60));

    DatabaseStore store;
    store.setPresenter(&presenter);
    // One answer is enough: the question about B, the newer copy, ends the offer, and A is never
    // asked about.
    presenter.answers = {1};
    store.unsavedWork().offerUnsavedWorkRecovery();
    EXPECT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    // Nothing was loaded, so the store is still the untouched one it started as.
    EXPECT_FALSE(store.isDirty());
}

TEST_F(StoreUnsavedTest, ADamagedCopyIsSetAsideNotLost)
{
    const QDateTime base(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc());
    const QString good = leaveCopy(databaseWithContent(QStringLiteral("Good")), base);
    const QString damaged = unsavedFolder() + QStringLiteral("/Unsaved-00000000-0000-0000-0000-000000000001.rurozu");
    QByteArray bytes = qvl::encodeDatabase(databaseWithContent(QStringLiteral("Damaged")));
    // Half of the encoded bytes are missing, so the copy cannot be decoded at all. This differs
    // from a copy that decodes but has some unreadable records.
    bytes.chop(bytes.size() / 2);
    writeFile(damaged, bytes);
    // Being the newest, the damaged copy is tried first, so the test also shows that it does not
    // keep the older, good one from being offered.
    setModified(damaged, base.addDays(1));

    DatabaseStore store;
    store.setPresenter(&presenter);
    presenter.answers = {1};
    store.unsavedWork().offerUnsavedWorkRecovery();

    EXPECT_FALSE(QFileInfo::exists(damaged));
    // The suffix is added to the full file name and the bytes stay as they were. Under that name
    // the file no longer counts as unsaved work, as the last check of this test shows.
    EXPECT_EQ(readFile(damaged + QStringLiteral(".unreadable")), bytes);
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(presenter.questions[0].detail.contains(QStringLiteral("\u201cGood\u201d")));
    EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles(), QStringList{good});
}

TEST_F(StoreUnsavedTest, RecoveredWorkReportsUnreadableRecordsAndKeepsTheOriginal)
{
    // No earlier store has run in this test, so the folder may not exist yet and the write below
    // needs it.
    QDir().mkpath(unsavedFolder());
    const QString copy = unsavedFolder() + QStringLiteral("/Unsaved-00000000-0000-0000-0000-000000000002.rurozu");
    const QByteArray original = readFixture(QStringLiteral("store/unreadable_athletes.rurozu"));
    writeFile(copy, original);

    DatabaseStore store;
    store.setPresenter(&presenter);
    presenter.answers = {0};
    store.unsavedWork().offerUnsavedWorkRecovery();

    EXPECT_EQ(store.db().athletes.size(), 2);
    // The dropped records are counted by the name of their list: two athletes were read and two
    // were not.
    EXPECT_EQ(store.lastOpenDroppedItems(), (std::map<QString, qint64>{{QStringLiteral("athletes"), 2}}));
    // The wildcard covers the part of the name that the test cannot know in advance. The part
    // before it is the copy's own file name without its extension.
    const QStringList kept = QDir(defaultBackupsFolder())
                                 .entryList({QStringLiteral("Unsaved-00000000-0000-0000-0000-000000000002 - original "
                                                            "with unreadable items - *.rurozu")});
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = defaultBackupsFolder() + QLatin1Char('/') + kept[0];
    EXPECT_EQ(readFile(keptPath), original);
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Some records couldn't be read"));
    EXPECT_TRUE(presenter.warnings[0].detail.startsWith(QStringLiteral("2 athletes could not be read")));
    EXPECT_TRUE(presenter.warnings[0].detail.endsWith(
        QStringLiteral("The original file was copied, unchanged, to ") + keptPath + QLatin1Char('.')));
    // With the original kept among the backups, the store may go on writing to the same copy.
    EXPECT_EQ(DatabaseStoreTestAccess::recoveryPath(store), copy);
}

TEST_F(StoreUnsavedTest, WhenTheOriginalCannotBeKeptTheRecoveredWorkGetsACopyOfItsOwn)
{
    // The copy fails in every place it is tried.
    blockEveryCopyPlace(QString());
    QDir().mkpath(unsavedFolder());
    const QString copy = unsavedFolder() + QStringLiteral("/Unsaved-00000000-0000-0000-0000-000000000003.rurozu");
    const QByteArray original = readFixture(QStringLiteral("store/unreadable_athletes.rurozu"));
    writeFile(copy, original);

    DatabaseStore store;
    store.setPresenter(&presenter);
    presenter.answers = {0};
    store.unsavedWork().offerUnsavedWorkRecovery();

    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_TRUE(presenter.warnings[0].detail.endsWith(
        QStringLiteral("The original file could not be copied, so Quorvel will not save over it automatically until "
                       "you save it yourself (File \u25b8 Save).")));
    // The old copy is now the only place that holds the unreadable records. Writing to it would
    // lose them, so the store has to move to a new path.
    EXPECT_NE(DatabaseStoreTestAccess::recoveryPath(store), copy);

    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited"); }));
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    // Both ways of writing are tried, the autosave above and the quit here, before the old copy is
    // compared byte for byte.
    store.unsavedWork().prepareToQuitWithoutSaving();
    EXPECT_EQ(readFile(copy), original);
    EXPECT_EQ(qvl::decodeDatabase(readFile(DatabaseStoreTestAccess::recoveryPath(store))).name, QStringLiteral("Edited"));
}

TEST_F(StoreUnsavedTest, AFailingCopyIsReportedOncePerRunOfFailures)
{
    QDir(unsavedFolder()).removeRecursively();
    // A plain file at the folder's path makes every attempt to create the folder fail, without
    // relying on permissions.
    writeFile(unsavedFolder(), "in the way");

    DatabaseStore store;
    QStringList problems;
    QObject::connect(&store, &DatabaseStore::lastMessageChanged, [&] {
        // The signal fires for other messages too, so only those with this title are counted.
        if (store.lastMessage()->title == QLatin1String("Couldn't keep a copy of the unsaved database"))
            problems << store.lastMessage()->detail;
    });
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    store.unsavedWork().keepUnsavedCopy();
    // The second failure in a row must stay silent, which leaves one problem in the list, not two.
    store.unsavedWork().keepUnsavedCopy();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("Save it to a file (File \u25b8 Save) to be safe. ")));
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(store).isEmpty());
    EXPECT_TRUE(store.isDirty());

    QFile::remove(unsavedFolder());
    // A copy that succeeds ends the run of failures. It adds no problem itself, but the next
    // failure is reported again, so the count goes from 1 to 2 below.
    store.unsavedWork().keepUnsavedCopy();
    EXPECT_FALSE(DatabaseStoreTestAccess::recoveryPath(store).isEmpty());
    EXPECT_EQ(problems.size(), 1);

    QDir(unsavedFolder()).removeRecursively();
    writeFile(unsavedFolder(), "in the way");
    store.unsavedWork().keepUnsavedCopy();
    EXPECT_EQ(problems.size(), 2);
    // Clears the path so that the folder can be created there again.
    QFile::remove(unsavedFolder());
}

TEST_F(StoreUnsavedTest, TheUnsavedWorkFolderSitsOneLevelBelowTheDataFolder)
{
    // Qt's application data location repeats the name (organization, then
    // application); the store's folder names it once.
    const QString name = QCoreApplication::applicationName();
    // The generic data location contains neither the organization nor the application name, so the
    // name is added here exactly once. With a name of "X" the path ends in "X/Unsaved Work", never
    // in "X/X/Unsaved Work".
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + name + QStringLiteral("/Unsaved Work");
    EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFolder(), expected);
    EXPECT_FALSE(DatabaseStoreTestAccess::unsavedWorkFolder().contains(name + QLatin1Char('/') + name));

    DatabaseStore store;
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    store.unsavedWork().prepareToQuitWithoutSaving();
    // Checks where a copy really lands, not just the folder the store reports.
    EXPECT_EQ(QFileInfo(DatabaseStoreTestAccess::recoveryPath(store)).absolutePath(), expected);
}

} // namespace
} // namespace qvl::test
