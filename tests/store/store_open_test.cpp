// Opening database files: routing, the unsaved-changes prompt, unreadable
// records and the copy of the original, age-up and the load-time upgrade.

#include "store/store_files_support.h"
#include "store/document/recent_databases.h"
#include "store/document/document_files.h"

#include "store/repairs/load_time_checks.h"
#include "store/files/backup_file_io.h"
#include "store/document/document_coding.h"
#include "bench/synthetic_database.h"

#include "common/test_support.h"
#include "model/dates.h"
#include "model/athlete.h"
#include "model/preferences.h"
#include "model/database_index.h"
#include "platform/first_frame_hold.h"
#include "platform/user_defaults.h"
#include "common/database_store_test_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace qvl::test {
namespace {

// The fixture with two unreadable athletes yields this text. Three tests compare the whole alert
// with it plus one of three endings: where the original was copied to, that it could not be
// copied, or that a copy is already kept. A change of wording in the store therefore fails all
// three.
const QString unreadableDetail = QStringLiteral(
    "2 athletes could not be read (possibly written by a newer version) and were left out; everything else "
    "opened normally. Saving will remove them from this file.");

// The store under test runs with a scripted presenter and no manual scheduler, so tests that need
// the autosave wait for it in real time through waitUntil.
class StoreOpenTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
        // Twenty milliseconds keeps those waits short. The other timings stay as StoreTimings sets
        // them by default.
        StoreTimings timings;
        timings.autosaveMs = 20;
        DatabaseStoreTestAccess::setTimings(store, timings);
    }

    // Collects the title of every message published, in order.
    void recordMessages()
    {
        // The title is taken as the signal fires, so a message replaced a moment later is still in
        // the list. Call this before the open under test, as earlier messages are not collected.
        QObject::connect(&store, &DatabaseStore::lastMessageChanged, [this] { titles << store.lastMessage()->title; });
    }

    // The store holds a pointer to the presenter. Members are destroyed in reverse order, so the
    // presenter has to stay declared above the store to outlive it.
    ScriptedPresenter presenter;
    DatabaseStore store;
    QStringList titles;
};

TEST_F(StoreOpenTest, CurrentDocumentOpensCleanWithItsFileAndMessage)
{
    const QString path = copyFixture(QStringLiteral("current.rurozu"), QStringLiteral("Club.rurozu"));
    // An accepted edit comes before the open, so that an empty undo stack and a clean state
    // afterwards are the open's doing. The call below is openDatabase(), not open(), which is the
    // one that asks about unsaved changes.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    int switched = 0;
    // Counted rather than flagged, so that a signal sent twice for one open is noticed.
    QObject::connect(&store, &DatabaseStore::databaseSwitched, [&] { ++switched; });

    store.files().openDatabase(path);

    EXPECT_EQ(store.currentPath(), path);
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.redoStack().isEmpty());
    EXPECT_TRUE(store.lastOpenDroppedItems().empty());
    EXPECT_EQ(store.db().athletes.size(), 2);
    EXPECT_EQ(store.db().schemaVersion, 4);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Opened Club.rurozu"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("1 team \u00b7 2 athletes \u00b7 1 meet \u00b7 1 result"));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(presenter.warnings.empty());
    EXPECT_EQ(qvl::RecentDatabases::existing(), QStringList{path});
    // Nothing is written back to a file that needed nothing.
    settle();
    // Compared with the fixture byte for byte, so even an equivalent re-encoding of the same data
    // would fail here.
    EXPECT_EQ(readFile(path), readFixture(QStringLiteral("store/current.rurozu")));
}

TEST_F(StoreOpenTest, UnreadableAthletesAreReportedAfterTheOpenAndTheOriginalIsCopied)
{
    // Connected before the open because two messages are published during it, and afterwards
    // lastMessage() holds just the second.
    recordMessages();
    const QString path = copyFixture(QStringLiteral("unreadable_athletes.rurozu"), QStringLiteral("Club.rurozu"));

    store.files().openDatabase(path);

    EXPECT_EQ(store.currentPath(), path);
    EXPECT_EQ(store.db().athletes.size(), 2);
    // Counts are keyed by the name of the list. Decoding leaves them in droppedOnDecode; the open
    // hands them to the store and empties that field, so the open database carries none of them
    // along.
    EXPECT_EQ(store.lastOpenDroppedItems(), (std::map<QString, qint64>{{QStringLiteral("athletes"), 2}}));
    EXPECT_TRUE(store.db().droppedOnDecode.empty());
    // The warning follows the "Opened" message.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Opened Club.rurozu"), QStringLiteral("Some records couldn't be read")}));

    // The asterisk stands for the stamp in the name, which the expression below holds to eight
    // digits, a hyphen and six digits.
    const QStringList copies = QDir(defaultBackupsFolder())
                                   .entryList({QStringLiteral("Club - original with unreadable items - *.rurozu")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Club - original with unreadable items - [0-9]{8}-[0-9]{6}\\.rurozu$"))
                    .match(copies.first())
                    .hasMatch());
    const QString copyPath = defaultBackupsFolder() + QLatin1Char('/') + copies.first();
    // The copy has to be the bytes of the file, with the unreadable records still in them. A
    // re-encoding of the decoded database would have lost exactly what the copy is kept for.
    EXPECT_EQ(readFile(copyPath), readFixture(QStringLiteral("store/unreadable_athletes.rurozu")));
    EXPECT_TRUE(isOwnerOnly(copyPath));

    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Some records couldn't be read"));
    EXPECT_EQ(presenter.warnings[0].detail, unreadableDetail + QStringLiteral("\n\nThe original file was copied, unchanged, to ")
                                                + copyPath + QLatin1Char('.'));
    EXPECT_TRUE(store.lastMessage()->isError);
    // An empty held path means the autosave is free to write. The next test covers the other
    // outcome, where no copy could be made.
    EXPECT_TRUE(DatabaseStoreTestAccess::autosaveHeldPath(store).isEmpty());

    // With the original kept, the autosave writes the file as usual.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited"); }));
    // No save is called here, so the store can become clean only through the autosave.
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));
    EXPECT_EQ(qvl::decodeDatabase(readFile(path)).name, QStringLiteral("Edited"));
}

TEST_F(StoreOpenTest, WithoutACopyOfTheOriginalTheFileIsNotAutosavedUntilSavedExplicitly)
{
    // The copy fails in every place it is tried.
    const QString path = copyFixture(QStringLiteral("unreadable_athletes.rurozu"), QStringLiteral("Club.rurozu"));
    // Blocked after the fixture is in place and before the open, since the open is when the copy
    // is tried.
    blockEveryCopyPlace(QFileInfo(path).absolutePath());
    const QByteArray original = readFile(path);
    // Guards the later comparison: two failed reads would both give empty bytes and compare equal.
    ASSERT_FALSE(original.isEmpty());

    store.files().openDatabase(path);

    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].detail,
              unreadableDetail
                  + QStringLiteral("\n\nThe original file could not be copied, so Quorvel will not save over it "
                                   "automatically until you save it yourself (File \u25b8 Save)."));
    // The hold names the file it applies to, so it is compared with the path and not just tested
    // for being set.
    EXPECT_EQ(DatabaseStoreTestAccess::autosaveHeldPath(store), path);

    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited"); }));
    // Past the autosave's delay, twice over.
    QElapsedTimer waited;
    waited.start();
    // The condition is the clock alone: 200 ms against the fixture's 20 ms delay, so an autosave
    // that had been scheduled would have run by now. The result of waitUntil is of no interest.
    waitUntil([&] { return waited.elapsed() > 200; });
    // Called directly as well, because the hold has to stop the autosave itself and not merely its
    // scheduling.
    DatabaseStoreTestAccess::autosave(store);
    settle();
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(readFile(path), original);

    // The user's own save writes the file, and autosave resumes.
    ASSERT_TRUE(store.save(path, false));
    EXPECT_EQ(qvl::decodeDatabase(readFile(path)).name, QStringLiteral("Edited"));
    // An explicit save to the same path lifts the hold. From here on the missing copy no longer
    // matters, as the user has chosen to write over the original.
    EXPECT_TRUE(DatabaseStoreTestAccess::autosaveHeldPath(store).isEmpty());
    // No save is called for this edit, so its name can reach the file only if the autosave is
    // running again.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Again"); }));
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));
    EXPECT_EQ(qvl::decodeDatabase(readFile(path)).name, QStringLiteral("Again"));
}

TEST_F(StoreOpenTest, FilesThatAreNoDatabaseLeaveTheOpenDatabaseAlone)
{
    const QString openPath = copyFixture(QStringLiteral("current.rurozu"), QStringLiteral("Club.rurozu"));
    store.files().openDatabase(openPath);
    // This edit marks the open database. Its name and its single undo step have to survive every
    // failed open below.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Mine"); }));
    settle();

    struct Case {
        const char* name;
        QByteArray bytes;
        QString technicalDetails; // the parser's words, apart from the plain detail
    };
    // Two kinds of failure share one plain detail and differ in the technical one. Text that is
    // not JSON gets the parser's reason and position: the second case is 14 bytes long and ends
    // inside its array, hence byte 14, and an empty file stops at byte 0. Valid JSON that holds no
    // database (an array, an empty object, an object with foreign keys) gets a sentence without a
    // position.
    const Case cases[] = {
        {"not json", "this is not JSON", QStringLiteral("The file is not valid JSON (illegal value at byte 1).")},
        {"cut short", R"({"athletes": [)", QStringLiteral("The file is not valid JSON (unterminated array at byte 14).")},
        {"array root", "[1, 2, 3]", QStringLiteral("The file does not hold a database.")},
        {"object without database keys", R"({"foo": 1, "bar": [true]})",
         QStringLiteral("The file does not hold a database.")},
        {"empty object", "{}", QStringLiteral("The file does not hold a database.")},
        {"empty file", "", QStringLiteral("The file is not valid JSON (illegal value at byte 0).")},
    };
    // The successful open above has published a message, so there is one to read the id from.
    // Comparing ids also catches a new message that happens to have the same text.
    const std::optional<StoreMessage> toastBefore = store.lastMessage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.warnings.clear();
        // Every case writes over the same path, so the file left after the loop holds the last
        // case's bytes. The headless store at the end of the test relies on that.
        const QString path = pathIn(QStringLiteral("Riverside.rurozu"));
        writeFile(path, c.bytes);
        store.files().openDatabase(path);
        ASSERT_EQ(presenter.warnings.size(), 1u);
        EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Could not open \u201cRiverside.rurozu\u201d"));
        EXPECT_EQ(presenter.warnings[0].detail, QStringLiteral("The file is damaged or is not a Quorvel database."));
        EXPECT_EQ(presenter.warnings[0].technicalDetails, c.technicalDetails)
            << presenter.warnings[0].technicalDetails.toStdString();
        // Said once, by the alert: no toast repeats it.
        EXPECT_EQ(store.lastMessage()->id, toastBefore->id);
        EXPECT_EQ(store.currentPath(), openPath);
        EXPECT_EQ(store.db().name, QStringLiteral("Mine"));
        EXPECT_EQ(store.undoStack().size(), 1);
    }

    presenter.warnings.clear();
    const QString missing = pathIn(QStringLiteral("missing.rurozu"));
    // A file that cannot be read at all is reported with the system's own reason, not with the
    // sentence about damage, so the check looks for that phrase inside the detail.
    store.files().openDatabase(missing);
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Could not open \u201cmissing.rurozu\u201d"));
    EXPECT_TRUE(presenter.warnings[0].detail.contains(QStringLiteral("No such file or directory")))
        << presenter.warnings[0].detail.toStdString();
    EXPECT_EQ(store.currentPath(), openPath);

    // Headless, the message is all there is.
    DatabaseStore headless;
    // Riverside.rurozu is still the empty file of the last case, hence byte 0 in the message. With
    // no presenter there is no alert to show the parser's words apart, so they follow the plain
    // detail after a blank line.
    headless.files().openDatabase(pathIn(QStringLiteral("Riverside.rurozu")));
    ASSERT_TRUE(headless.lastMessage());
    EXPECT_EQ(headless.lastMessage()->title, QStringLiteral("Could not open \u201cRiverside.rurozu\u201d"));
    EXPECT_TRUE(headless.lastMessage()->isError);
    EXPECT_EQ(headless.lastMessage()->detail,
              QStringLiteral("The file is damaged or is not a Quorvel database.\n\nThe file is not valid JSON "
                             "(illegal value at byte 0)."));
}

// Start-up reads the database handed to the program while the window is
// made; the open that follows shows the file as it is by then, and tells
// what keeps it from opening as any open does.
TEST_F(StoreOpenTest, AnOpenAfterAReadAheadShowsTheFileAsItIsThen)
{
    TeamDatabase first = DatabaseStore::newDatabase();
    first.name = QStringLiteral("First");
    TeamDatabase second = DatabaseStore::newDatabase();
    second.name = QStringLiteral("Second version");
    const QString path = pathIn(QStringLiteral("Ahead.rurozu"));
    // A case is played in three steps: the file is written and read ahead, then `meanwhile`
    // changes it, then it is opened. The outcome must depend on the file at the third step,
    // whatever was read at the first.
    struct Case {
        const char* name;
        QByteArray initial; // the file read ahead; empty: `first`
        std::function<void()> meanwhile;
        std::optional<QString> opened; // the database's name; none: told it could not open
        QString detail;                // what the alert says then
    };
    const QString damaged = QStringLiteral("The file is damaged or is not a Quorvel database.");
    // The cases go both ways: a good file that is changed, damaged or deleted after the read, and
    // a damaged one that is mended. The last shows that a failure kept from the read ahead must
    // not be reported for a file that is good by the time it is opened.
    const Case cases[] = {
        {"unchanged", {}, [] {}, QStringLiteral("First"), {}},
        {"written again", {}, [&] { writeDatabase(second, QStringLiteral("Ahead.rurozu")); },
         QStringLiteral("Second version"), {}},
        {"written over in place", {}, [&] {
             // Truncating through QFile keeps the same file on disk and changes its content, so a
             // check of the file's identity alone would not notice this write.
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(qvl::encodeDatabase(second));
         }, QStringLiteral("Second version"), {}},
        {"damaged meanwhile", {}, [&] { writeFile(path, "{ not json"); }, std::nullopt, damaged},
        {"damaged before", "{ not json", [] {}, std::nullopt, damaged},
        {"mended meanwhile", "{ not json", [&] { writeDatabase(second, QStringLiteral("Ahead.rurozu")); },
         QStringLiteral("Second version"), {}},
        {"deleted", {}, [&] { QFile::remove(path); }, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty bytes select `first`, so this table cannot describe a file that is really empty.
        // The file is written again for every case, as the one before may have damaged or deleted
        // it.
        if (c.initial.isEmpty())
            writeDatabase(first, QStringLiteral("Ahead.rurozu"));
        else
            writeFile(path, c.initial);
        // A presenter and a store of its own for each case, so that no warning, open file or
        // read-ahead content carries over to the next.
        ScriptedPresenter told;
        DatabaseStore opening;
        opening.setPresenter(&told);
        // The reading is done on the static writes queue, not necessarily before this call
        // returns. Without the wait that follows, the change could come first, and "damaged
        // meanwhile" would be no different from "damaged before".
        opening.files().readAhead(path);
        // The read has run before anything happens to the file.
        DatabaseStore::writesQueue().waitUntilIdle();
        c.meanwhile();
        opening.files().openDatabase(path);
        if (c.opened) {
            EXPECT_TRUE(told.warnings.empty());
            EXPECT_EQ(opening.currentPath(), path);
            EXPECT_EQ(opening.db().name, *c.opened);
            // Reading ahead must not cost the open its hold on the file: the store has to get it
            // for writing, as in an ordinary open.
            EXPECT_FALSE(opening.isReadOnly());
            continue;
        }
        ASSERT_EQ(told.warnings.size(), 1u);
        EXPECT_EQ(told.warnings[0].title, QStringLiteral("Could not open \u201cAhead.rurozu\u201d"));
        // The deleted file gives no detail in its case, so for it just the title and the missing
        // path are checked.
        if (!c.detail.isEmpty())
            EXPECT_EQ(told.warnings[0].detail, c.detail);
        // These stores had nothing open before, so after a failure there must still be no current
        // path.
        EXPECT_TRUE(opening.currentPath().isEmpty());
    }
}

// Replaces the record lists of `into` and leaves its other fields as they are. Two databases
// copied over the same base therefore encode to the same bytes when these lists are equal. A list
// not named here takes no part in the comparison, so a new kind of record has to be added.
void copyRecordLists(TeamDatabase& into, const TeamDatabase& from)
{
    into.athletes = from.athletes;
    into.meets = from.meets;
    into.entries = from.entries;
    into.results = from.results;
    into.attendanceSessions = from.attendanceSessions;
    into.practiceEntries = from.practiceEntries;
}

// While a starting window is made, the reading ahead keeps to idle cores and
// spreads over the others once the window's first frame lets them go: a
// large file read, decoded and indexed so, with the hold on throughout,
// ending part-way or off, opens as it does without, and a file of many
// pieces reads back byte for byte.
TEST_F(StoreOpenTest, AFileReadAheadBesideAStartingWindowOpensAsWithoutIt)
{
    const QString path = writeDatabase(bench::syntheticDatabase(bench::sizesForMegabytes(2)), QStringLiteral("Large.rurozu"));
    // The records the reading spreads over the cores, as one document (the
    // rest of an opened database holds the moment of its open).
    const TeamDatabase root;
    // Each call starts from a copy of the one `root`, so a field that differs from one constructed
    // database to the next cannot make two encodings differ.
    const auto records = [&root](const TeamDatabase& db) {
        TeamDatabase lists = root;
        copyRecordLists(lists, db);
        return qvl::encodeDatabase(lists);
    };
    QByteArray expected;
    qsizetype resultsByMeet = 0;
    {
        // The reference is opened with neither a read ahead nor a hold. It lives in a block of its
        // own so that it is gone before the loop opens the same path, where a store still holding
        // the file could make the next one read-only.
        DatabaseStore reference;
        reference.files().openDatabase(path);
        ASSERT_EQ(reference.currentPath(), path);
        expected = records(reference.db());
        resultsByMeet = qsizetype(reference.index().resultsByMeet.size());
    }
    // 1 << 20 is 1,048,576 bytes. The check makes sure that the comparisons below are between real
    // lists and not two nearly empty documents.
    ASSERT_GT(expected.size(), 1 << 20);

    // 17 MiB and 5 bytes, 17,825,797 in all: an odd size, so the file does not divide evenly into
    // pieces of any even size and the last one falls short.
    QByteArray pieces((17 << 20) + 5, Qt::Uninitialized);
    // Fills every byte, which the uninitialized array needs. i * 131 alone repeats every 256
    // bytes; adding i / 4096 makes neighbouring 4096-byte blocks differ. Byte 0 is 0, for example,
    // and byte 4096 is 1, so a block put in its neighbour's place shows.
    for (qsizetype i = 0; i < pieces.size(); ++i)
        pieces[i] = char((i * 131 + i / 4096) & 0xFF);
    const QString piecesPath = pathIn(QStringLiteral("Pieces.bin"));
    writeFile(piecesPath, pieces);

    struct Hold {
        const char* name;
        std::optional<std::chrono::milliseconds> longest; // none: no hold
    };
    const Hold holds[] = {
        {"held throughout", std::chrono::minutes(10)},
        {"ending part-way", std::chrono::milliseconds(3)},
        {"not held", std::nullopt},
    };
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.name);
        if (hold.longest)
            first_frame_hold::begin(*hold.longest);
        // Read while the hold is on. The comparison is wrapped in EXPECT_TRUE because EXPECT_EQ
        // would print both arrays, some 17 MB each, on a mismatch.
        EXPECT_TRUE(readFileBounded(piecesPath, maxDatabaseFileBytes) == pieces);
        DatabaseStore opening;
        opening.files().readAhead(path);
        DatabaseStore::writesQueue().waitUntilIdle();
        opening.files().openDatabase(path);
        // Ended before the ASSERT below, which leaves the test when it fails: the hold belongs to
        // no store, so one left on would reach whatever runs next. The round without a hold passes
        // through here too.
        first_frame_hold::end();
        ASSERT_EQ(opening.currentPath(), path);
        EXPECT_FALSE(opening.isReadOnly());
        EXPECT_TRUE(records(opening.db()) == expected);
        // The index is built apart from the lists, so equal records do not prove it complete. Its
        // number of meets with results is compared as well.
        EXPECT_EQ(qsizetype(opening.index().resultsByMeet.size()), resultsByMeet);
    }
}

// The file read ahead is not the one opened: the other opens, and a later
// open of the first reads it as it is then.
TEST_F(StoreOpenTest, AReadAheadOfAnotherFileChangesNothingOpened)
{
    TeamDatabase ahead = DatabaseStore::newDatabase();
    ahead.name = QStringLiteral("Ahead");
    TeamDatabase other = DatabaseStore::newDatabase();
    other.name = QStringLiteral("Other");
    const QString aheadPath = writeDatabase(ahead, QStringLiteral("Ahead.rurozu"));
    const QString otherPath = writeDatabase(other, QStringLiteral("Other.rurozu"));

    // There is no wait on the queue here, unlike in the tests above, so the other file may be
    // opened while this read is still queued or running.
    store.files().readAhead(aheadPath);
    store.files().openDatabase(otherPath);
    EXPECT_EQ(store.currentPath(), otherPath);
    EXPECT_EQ(store.db().name, QStringLiteral("Other"));

    // Changed after the read ahead was asked for. If the content read then were still used for
    // this path, the open would show "Ahead" instead of "Ahead, later".
    ahead.name = QStringLiteral("Ahead, later");
    writeDatabase(ahead, QStringLiteral("Ahead.rurozu"));
    store.files().openDatabase(aheadPath);
    EXPECT_EQ(store.currentPath(), aheadPath);
    EXPECT_EQ(store.db().name, QStringLiteral("Ahead, later"));
    EXPECT_TRUE(presenter.warnings.empty());
}

TEST_F(StoreOpenTest, ImportableFilesGoToTheImportPageWithoutAPrompt)
{
    // With an unsaved edit in place, opening another database through open() would ask first. That
    // makes the absence of a question below meaningful.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Unsaved"); }));
    // The test writes no content for these names: the extension alone decides, in capitals as well
    // as small letters. Each path replaces the one before as the pending import.
    for (const char* name : {"results.HY3", "meet.dsv8z", "roster.csv", "archive.ZIP"}) {
        SCOPED_TRACE(name);
        const QString path = pathIn(QString::fromLatin1(name));
        store.open(path);
        EXPECT_EQ(store.pendingImportPath(), path);
        EXPECT_TRUE(presenter.questions.empty());
        EXPECT_EQ(store.db().name, QStringLiteral("Unsaved"));
        EXPECT_TRUE(store.isDirty());
    }
}

TEST_F(StoreOpenTest, ThePromptProtectsUnsavedChanges)
{
    const QString path = copyFixture(QStringLiteral("current.rurozu"), QStringLiteral("Club.rurozu"));

    // Nothing unsaved: no prompt.
    store.open(path);
    EXPECT_TRUE(presenter.questions.empty());
    EXPECT_EQ(store.currentPath(), path);

    // Never saved and dirty: "Save" shows the save panel; cancelling it
    // cancels the open.
    store.files().createNewDatabase();
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Unsaved"); }));
    // Answers are positions in the question's buttons: 0 is Save, 1 is Don't Save and 2 is Cancel.
    // No saveAnswers are scripted, so the save panel comes back without a file.
    presenter.answers = {0};
    store.open(path);
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_EQ(presenter.questions[0].title, QStringLiteral("Save changes to this database?"));
    EXPECT_EQ(presenter.questions[0].detail,
              QStringLiteral("Your changes will be lost if you don't save them before opening another database."));
    EXPECT_EQ(presenter.questions[0].buttons,
              (QStringList{QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}));
    // One suggested name means the save panel was shown once. Since it gave no file, the open must
    // not go on, or the unsaved work would be lost after the user had asked to save it.
    EXPECT_EQ(presenter.suggestedSaveNames.size(), 1u);
    EXPECT_TRUE(store.currentPath().isEmpty());
    EXPECT_EQ(store.db().name, QStringLiteral("Unsaved"));

    // "Cancel" keeps everything.
    presenter.answers = {2};
    store.open(path);
    EXPECT_TRUE(store.currentPath().isEmpty());

    // "Don't Save" goes on.
    presenter.answers = {1};
    store.open(path);
    EXPECT_EQ(store.currentPath(), path);
    EXPECT_EQ(store.db().name, QStringLiteral("Club"));

    // "Save" with a file saves to it, then opens.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Saved first"); }));
    const QString other = copyFixture(QStringLiteral("current.rurozu"), QStringLiteral("Other.rurozu"));
    // The database has a file by now. No panel answer is scripted here either, and a cancelled
    // panel would cancel the open, so reaching Other.rurozu shows that Save wrote straight to the
    // known path.
    presenter.answers = {0};
    store.open(other);
    EXPECT_EQ(store.currentPath(), other);
    EXPECT_EQ(qvl::decodeDatabase(readFile(path)).name, QStringLiteral("Saved first"));
}

TEST_F(StoreOpenTest, AgesAreBroughtUpToTodayOnOpening)
{
    TeamDatabase db = databaseWithContent(QStringLiteral("Ages"));
    // Twelve years and three days ago makes the athlete 12 today. The three days keep the birthday
    // clear of today, so a time zone or a run around midnight cannot turn the expected age into
    // 11.
    db.athletes[0].birthDate = QDateTime::currentDateTimeUtc().addYears(-12).addDays(-3);
    db.athletes[0].age = 12;
    const QString current = writeDatabase(db, QStringLiteral("current-ages.rurozu"));
    // The same database is changed step by step to give three files: age 12 and right, age 9 and
    // stale, and age 9 with the preference off.
    db.athletes[0].age = 9;
    const QString stale = writeDatabase(db, QStringLiteral("stale-ages.rurozu"));
    db.preferences.autoAgeUpToToday = false;
    const QString off = writeDatabase(db, QStringLiteral("no-age-up.rurozu"));

    store.files().openDatabase(current);
    EXPECT_FALSE(store.isDirty());

    store.files().openDatabase(off);
    EXPECT_FALSE(store.isDirty());
    // The age was left at 9 on purpose. Staying at 9 shows the preference being obeyed, which a
    // file with the right age could not show.
    EXPECT_EQ(store.db().athletes[0].age, 9);

    // Taken before the open, to prove afterwards that bringing the age up to date has not touched
    // the file.
    const QByteArray staleBytes = readFile(stale);
    store.files().openDatabase(stale);
    EXPECT_EQ(store.db().athletes[0].age, 12);
    EXPECT_TRUE(store.undoStack().isEmpty());
    // Brought up to date in memory; written with the first edit, not before.
    EXPECT_FALSE(store.isDirty());
    EXPECT_FALSE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
    EXPECT_EQ(readFile(stale), staleBytes);
    ASSERT_TRUE(addAthlete(store, QStringLiteral("First")));
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));
    // An edit to something else is enough: the autosave writes the whole database in memory, and
    // the corrected age goes with it.
    EXPECT_EQ(qvl::decodeDatabase(readFile(stale)).athletes[0].age, 12);
}

TEST_F(StoreOpenTest, ClassYearsAdvanceOncePerSeasonOnOpeningAndTheIndexHasTheNewCodes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    TeamDatabase db = databaseWithContent(QStringLiteral("Classes"));
    db.databaseID = QUuid::createUuid();
    // An athlete who graduates in the current season's year is a senior, so the stored JR is one
    // class behind and has to become SR.
    db.athletes[0].yearOfGraduation = schoolSeasonYear(now);
    db.athletes[0].schoolYear = QStringLiteral("JR");
    const QUuid athleteID = db.athletes[0].id;
    // The key is worked out from the database, so it is taken after databaseID is set. Both files
    // written below come from this database and share the same stored check.
    const QString key = lastClassAdvanceCheckKey(db);
    // A year ago: a 1 July lies between that check and now.
    UserDefaults::standard().setValue(key, now.addYears(-1));
    const QString path = writeDatabase(db, QStringLiteral("classes.rurozu"));

    store.files().openDatabase(path);
    EXPECT_EQ(store.db().athletes[0].schoolYear, QStringLiteral("SR"));
    // Unlike the correction of ages, advancing a class counts as a change to be saved, so the
    // autosave writes it without waiting for an edit. It still leaves no undo step.
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.undoStack().isEmpty());
    // The index the pages read is of the advanced athletes, not of the
    // records as decoded.
    EXPECT_EQ(store.index().athletes.value(athleteID).schoolYear, QStringLiteral("SR"));
    // The stored check has moved from a year ago to this open. `now` was taken before it, and the
    // second of slack lets a time stored with less precision pass.
    EXPECT_GE(UserDefaults::standard().value(key).toDateTime(), now.addSecs(-1));
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));

    // Checked this season already: the same database with a stale code
    // opens as it is.
    const QString again = writeDatabase(db, QStringLiteral("classes-again.rurozu"));
    // `db` still says JR, because the advance changed the store's own copy. Nothing in this file
    // tells it from the first one: what prevents a second advance is the check time in the user
    // defaults.
    store.files().openDatabase(again);
    EXPECT_EQ(store.db().athletes[0].schoolYear, QStringLiteral("JR"));
    EXPECT_EQ(store.index().athletes.value(athleteID).schoolYear, QStringLiteral("JR"));
    EXPECT_FALSE(store.isDirty());
}

TEST_F(StoreOpenTest, OlderAttendanceRowsAreMovedIntoSessionsOnOpening)
{
    TeamDatabase db = databaseWithContent();
    // One row in the older flat list, which the open has to turn into one session with one record.
    db.attendance.append(AttendanceRecord(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), db.athletes[0].id,
                                          true, 2000, std::nullopt, QString()));
    store.files().openDatabase(writeDatabase(db, QStringLiteral("attendance.rurozu")));
    EXPECT_FALSE(store.isDirty()); // moved in memory, saved with the first edit
    // The rows are moved and not copied. If they stayed here as well, the same attendance would be
    // held twice.
    EXPECT_TRUE(store.db().attendance.isEmpty());
    ASSERT_EQ(store.db().attendanceSessions.size(), 1);
    EXPECT_EQ(store.db().attendanceSessions[0].records.size(), 1u);
}

TEST_F(StoreOpenTest, ABackupFileOpensAsNeverSavedWork)
{
    const QString source = copyFixture(QStringLiteral("current.rurozu"), QStringLiteral("Club.rurozu"));
    store.files().openDatabase(source);
    const std::optional<QString> backup = store.backUpNow();
    ASSERT_TRUE(backup);
    // The backup's stamp is a change of its own; the autosave writes it.
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));

    // The store is clean at this point, so open() has no changes to ask about. It recognises the
    // backup and restores it instead of making it the current file.
    store.open(*backup);
    // With no path and marked as changed, the restored work has no file that an autosave could
    // write to, so neither the backup nor Club.rurozu is written over by it.
    EXPECT_TRUE(store.currentPath().isEmpty());
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.db().name, QStringLiteral("Club"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Restored"));
    // Restoring is not opening a file: the recent list keeps only the source.
    EXPECT_EQ(qvl::RecentDatabases::existing(), QStringList{source});
}

// ----- names given twice in one object ------------------------------------------------------------

QByteArray compact(const QJsonValue& value)
{
    // QJsonDocument takes an object or an array at its root. A value that is neither goes the
    // second way and comes out as an empty array, so pass one of the two.
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

QByteArray athleteJson(const QString& firstName, const QByteArray& extraMembers = {})
{
    Athlete athlete;
    athlete.firstName = firstName;
    athlete.lastName = QStringLiteral("Lovell");
    // The extra members are put in as text because a QJsonObject cannot hold a name twice. They go
    // in right after the opening brace, ahead of the athlete's own: with "firstName":"Eve" the
    // record reads {"firstName":"Eve", and later gives "firstName" again as Ada.
    QByteArray text = compact(athlete.toJson());
    if (!extraMembers.isEmpty())
        text.insert(1, extraMembers + ',');
    return text;
}

TEST(DuplicateMemberNames, ANameGivenTwiceIsUnreadableContent)
{
    const QByteArray ada = athleteJson(QStringLiteral("Ada"));
    const QByteArray bea = athleteJson(QStringLiteral("Bea"));
    const QByteArray cy = athleteJson(QStringLiteral("Cy"));
    struct Case {
        const char* name;
        QByteArray document;
        QStringList athletes;                 // first names read, in order
        std::map<QString, qint64> unreadable; // counted as left out
    };
    const Case cases[] = {
        {"no name repeated; names shared between objects", "{\"athletes\":[" + ada + "," + bea + "]}",
         {QStringLiteral("Ada"), QStringLiteral("Bea")}, {}},
        {"the root list twice", "{\"athletes\":[" + ada + "," + bea + "],\"name\":\"Club\",\"athletes\":[" + cy + "]}",
         {QStringLiteral("Cy")}, {{QStringLiteral("athletes"), 2}}},
        {"the root list twice, once spelled with an escape",
         "{\"athletes\":[" + ada + "],\"ath\\u006cetes\":[" + cy + "]}", {QStringLiteral("Cy")},
         {{QStringLiteral("athletes"), 1}}},
        {"the root list twice, the first empty", "{\"athletes\":[],\"athletes\":[" + cy + "]}",
         {QStringLiteral("Cy")}, {{QStringLiteral("athletes"), 1}}},
        {"a field twice in a record", "{\"athletes\":[" + athleteJson(QStringLiteral("Ada"), "\"firstName\":\"Eve\"")
                                          + "," + bea + "]}",
         {QStringLiteral("Bea")}, {{QStringLiteral("athletes"), 1}}},
        {"a name twice deep inside a record",
         "{\"athletes\":[" + ada + "," + athleteJson(QStringLiteral("Bea"), "\"notes\":{\"x\":[{\"a\":1,\"b\":2,\"a\":3}]}")
             + "," + cy + "]}",
         {QStringLiteral("Ada"), QStringLiteral("Cy")}, {{QStringLiteral("athletes"), 1}}},
        {"a name twice in the preferences",
         "{\"athletes\":[" + ada + "],\"preferences\":{\"backupReminderDays\":3,\"backupReminderDays\":9}}",
         {QStringLiteral("Ada")}, {{QStringLiteral("preferences"), 1}}},
        {"a name twice in a root member the database does not read",
         "{\"athletes\":[" + ada + "],\"laterVersion\":{\"a\":1,\"a\":2},\"laterVersion\":1}", {QStringLiteral("Ada")}, {}},
        {"a name with an escape the parser reads as the letter itself",
         "{\"n\\ame\":\"Club\",\"athletes\":[" + ada + "," + bea + "],\"athletes\":[" + cy + "]}",
         {QStringLiteral("Cy")}, {{QStringLiteral("athletes"), 2}}},
        {"a text holding quotes and braces is no name", "{\"name\":\"{\\\"a\\\":1,\\\"a\\\":2}\",\"athletes\":[" + ada + "]}",
         {QStringLiteral("Ada")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt's parser accepts a repeated name without an error. This shows that each document is
        // valid JSON to it, so the repetition has to be found by decodeDatabase itself.
        ASSERT_FALSE(QJsonDocument::fromJson(c.document).isNull()) << c.document.toStdString();
        const TeamDatabase db = qvl::decodeDatabase(c.document);
        QStringList names;
        for (const Athlete& a : db.athletes)
            names << a.firstName;
        EXPECT_EQ(names, c.athletes);
        EXPECT_EQ(db.droppedOnDecode, c.unreadable);
    }
    // Preferences with a repeated name are read as none were given.
    const TeamDatabase db = qvl::decodeDatabase(
        "{\"athletes\":[],\"preferences\":{\"backupReminderDays\":3,\"backupReminderDays\":9}}");
    // The document gives 3 and then 9, and neither may be used. The expected value comes from a
    // default Preferences, so the test keeps working if that default changes.
    EXPECT_EQ(db.preferences.backupReminderDays, Preferences{}.backupReminderDays);
}

TEST_F(StoreOpenTest, ADocumentWithTheRootListTwiceKeepsTheOriginalAsideAndSaysSo)
{
    // Joined by hand, since building it through QJsonObject would leave one "athletes" list.
    const QByteArray document = "{\"name\":\"Club\",\"athletes\":[" + athleteJson(QStringLiteral("Ada")) + ","
        + athleteJson(QStringLiteral("Bea")) + "],\"athletes\":[" + athleteJson(QStringLiteral("Cy")) + "]}";
    const QString path = pathIn(QStringLiteral("Club.rurozu"));
    writeFile(path, document);

    store.files().openDatabase(path);

    EXPECT_EQ(store.currentPath(), path);
    // Only Cy, from the second list, is read. The 2 counted below are Ada and Bea from the first.
    EXPECT_EQ(store.db().athletes.size(), 1);
    EXPECT_EQ(store.lastOpenDroppedItems(), (std::map<QString, qint64>{{QStringLiteral("athletes"), 2}}));
    const QStringList copies = QDir(defaultBackupsFolder())
                                   .entryList({QStringLiteral("Club - original with unreadable items - *.rurozu")});
    ASSERT_EQ(copies.size(), 1);
    const QString copyPath = defaultBackupsFolder() + QLatin1Char('/') + copies.first();
    // The copy still has both lists, so Ada and Bea can be recovered from it after a save has
    // written the open file without them.
    EXPECT_EQ(readFile(copyPath), document);
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Some records couldn't be read"));
    EXPECT_TRUE(presenter.warnings[0].detail.startsWith(QStringLiteral("2 athletes could not be read")));
    EXPECT_TRUE(presenter.warnings[0].detail.endsWith(copyPath + QLatin1Char('.')));
}

TEST_F(StoreOpenTest, AnOriginalWithUnreadableItemsIsCopiedOnceHoweverOftenItIsOpened)
{
    const QString path = copyFixture(QStringLiteral("unreadable_athletes.rurozu"), QStringLiteral("Club.rurozu"));
    // The folder is listed anew at each call. The leading asterisk also matches a copy named after
    // Renamed.rurozu, which a pattern starting with "Club" would miss.
    const auto copies = [] {
        return QDir(defaultBackupsFolder())
            .entryList({QStringLiteral("* - original with unreadable items - *.rurozu")}, QDir::Files);
    };

    store.files().openDatabase(path);
    ASSERT_EQ(copies().size(), 1);
    const QString copyPath = defaultBackupsFolder() + QLatin1Char('/') + copies().first();
    // The first launch has ended: its hold on the file goes with it.
    store.files().createNewDatabase();

    // The next launches open the same bytes again, under another name too.
    for (const QString& name : {QStringLiteral("Club.rurozu"), QStringLiteral("Renamed.rurozu")}) {
        SCOPED_TRACE(name.toStdString());
        presenter.warnings.clear();
        // A new store stands for a new launch. It has no memory of the first open, so the copy has
        // to be found from what outlives a store.
        DatabaseStore relaunched;
        relaunched.setPresenter(&presenter);
        // The fixture is written out again for each launch, under another name the second time.
        // Equal bytes are what makes the earlier copy count.
        const QString again = copyFixture(QStringLiteral("unreadable_athletes.rurozu"), name);
        relaunched.files().openDatabase(again);
        EXPECT_EQ(copies().size(), 1);
        ASSERT_EQ(presenter.warnings.size(), 1u);
        EXPECT_EQ(presenter.warnings[0].detail,
                  unreadableDetail + QStringLiteral("\n\nAn unchanged copy of the original file is already kept at ")
                      + copyPath + QLatin1Char('.'));
        // A copy kept by an earlier launch protects the original as well as a new one does, so the
        // autosave is not held.
        EXPECT_TRUE(DatabaseStoreTestAccess::autosaveHeldPath(relaunched).isEmpty());
    }

    // Other bytes get a copy of their own.
    QByteArray changed = readFixture(QStringLiteral("store/unreadable_athletes.rurozu"));
    // A line break at the end leaves the JSON and its records as they were, but the bytes differ.
    // The earlier copy is then no unchanged copy of this file, and a second one is due.
    changed.append('\n');
    const QString other = pathIn(QStringLiteral("Club.rurozu"));
    writeFile(other, changed);
    store.files().openDatabase(other);
    EXPECT_EQ(copies().size(), 2);
}

} // namespace
} // namespace qvl::test

namespace qvl::test {
namespace {

// A document large enough that its memory is given back chunk by chunk as
// it is read, with a damaged record in its last chunk: where the bytes are
// needed after the records (to copy the original aside, or to read the
// document on one thread for the parser's message), they are the file's,
// whole.
class LargeDocumentOpenTest : public StoreOpenTest {
protected:
    void SetUp() override
    {
        StoreOpenTest::SetUp();
        TeamDatabase db = bench::syntheticDatabase(bench::sizesForMegabytes(2));
        // Ages brought up to the day would differ from the one-thread read.
        db.preferences.autoAgeUpToToday = false;
        original = qvl::encodeDatabase(db);
        // The position of the opening quote of the last "time" key. The tests replace the 7 bytes
        // of "time": from there, so both kinds of damage fall in the same place.
        lastTime = original.lastIndexOf("\"time\":");
        // The key must lie in the last eighth of the document, beyond byte 1,750,000 of 2,000,000
        // for example. Damage further forward could be met before most of the memory has been
        // given back.
        ASSERT_GT(lastTime, original.size() - original.size() / 8);
    }

    // Encoded but not written to disk: each test damages a copy of its own and writes that.
    QByteArray original;
    qsizetype lastTime = -1;
};

TEST_F(LargeDocumentOpenTest, AnUnreadableRecordNearTheEndKeepsTheWholeOriginalAside)
{
    QByteArray damaged = original;
    // Renaming the key leaves the JSON valid but the record without its time, so one record cannot
    // be read while the document still opens.
    damaged.replace(lastTime, 7, "\"notTheTime\":");
    // The one-thread read is the yardstick: the open has to leave out the same records and keep
    // the same content.
    const TeamDatabase expected = decodeDocumentSequentially(damaged);
    // Makes sure the damage took effect. Without a dropped record no copy would be due, and the
    // comparison of counts would pass on two empty maps.
    ASSERT_FALSE(expected.droppedOnDecode.empty());
    const QString path = pathIn(QStringLiteral("Large.rurozu"));
    writeFile(path, damaged);

    store.files().openDatabase(path);

    ASSERT_EQ(store.currentPath(), path);
    EXPECT_EQ(store.lastOpenDroppedItems(), expected.droppedOnDecode);
    EXPECT_EQ(store.db().results.size(), expected.results.size());
    EXPECT_EQ(qvl::encodeDatabase(store.db()), encodeDocumentSequentially(expected));
    const QStringList copies = QDir(defaultBackupsFolder())
                                   .entryList({QStringLiteral("Large - original with unreadable items - *.rurozu")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(readFile(defaultBackupsFolder() + QLatin1Char('/') + copies.first()) == damaged)
        << "the copy is not the original, byte for byte";
}

TEST_F(LargeDocumentOpenTest, InvalidJsonNearTheEndGetsTheParsersMessage)
{
    QByteArray damaged = original;
    // The closing brace stands where the value should be, so the document itself is invalid and
    // nothing of it may be opened.
    damaged.replace(lastTime, 7, "\"time\":}");
    QString message;
    try {
        decodeDocumentSequentially(damaged);
        // Reached only if the damaged text could be read after all. Without it `message` would
        // stay empty and the failure would show up further down, away from its cause.
        FAIL() << "the damaged document was read";
    } catch (const JsonReadError& e) {
        message = e.detail();
    }
    ASSERT_TRUE(message.contains(QStringLiteral(" at byte "))) << message.toStdString();
    const QString path = pathIn(QStringLiteral("Large.rurozu"));
    writeFile(path, damaged);

    store.files().openDatabase(path);

    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].detail, QStringLiteral("The file is damaged or is not a Quorvel database."));
    // The message carries a byte position, so this also holds the open to counting from the start
    // of the document and not from the start of a chunk.
    EXPECT_EQ(presenter.warnings[0].technicalDetails, message);
    EXPECT_TRUE(store.currentPath().isEmpty());
}

// ----- what an earlier version's interrupted saves left beside the file ------------------------

// Its copies of this database, older than the file (whole or cut short), go
// to the backups folder, unchanged, and the message says where; anything
// else of a like name stays beside the file.
TEST_F(StoreOpenTest, AnEarlierVersionsInterruptedSavesAreMovedToTheBackupsFolder)
{
    TeamDatabase db = databaseWithContent();
    // The two databases get ids of their own, so that a leftover can be told to belong to one or
    // the other although both lie beside Team.rurozu.
    db.databaseID = QUuid::createUuid();
    const QString path = writeDatabase(db, QStringLiteral("Team.rurozu"));
    const QByteArray document = readFile(path);
    TeamDatabase other = databaseWithContent(QStringLiteral("Other"));
    other.databaseID = QUuid::createUuid();
    // The database file has just been written, so an hour ago is clearly older than it, and the
    // hour ahead used below is clearly newer.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);

    struct Case {
        const char* name;
        QByteArray bytes;
        QDateTime modified;
        bool moved;
    };
    // Both names that are moved end in six letters of mixed case. "backup" has six letters too,
    // but all small, and "aBcDeF1" has seven characters. Each file that stays differs from a
    // movable one in a single respect, so the loss of any one check shows up as a file wrongly
    // moved. The half document must be recognised as well, though it no longer parses.
    const Case cases[] = {
        {"Team.rurozu.aBcDeF", document, hourAgo, true},
        {"Team.rurozu.QwErTy", document.left(document.size() / 2), hourAgo, true},
        // Another database's, one newer than the file, a user's copy named
        // by a word, a name of another pattern.
        {"Team.rurozu.XyZabc", qvl::encodeDatabase(other), hourAgo, false},
        {"Team.rurozu.NeWerA", document, QDateTime::currentDateTime().addSecs(3600), false},
        {"Team.rurozu.backup", document, hourAgo, false},
        {"Team.rurozu.aBcDeF1", document, hourAgo, false},
    };
    for (const Case& item : cases) {
        const QString at = pathIn(QString::fromLatin1(item.name));
        writeFile(at, item.bytes);
        // Set after the write, which would otherwise leave the present time on the file.
        setModified(at, item.modified);
    }

    store.files().openDatabase(path);
    ASSERT_EQ(store.currentPath(), path);
    const QStringList kept = QDir(defaultBackupsFolder())
                                 .entryList({QStringLiteral("Team - left by an interrupted save - *.rurozu")}, QDir::Files);
    QList<QByteArray> keptBytes;
    for (const QString& name : kept)
        keptBytes << readFile(defaultBackupsFolder() + QLatin1Char('/') + name);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(QFileInfo::exists(pathIn(QString::fromLatin1(item.name))), !item.moved);
    }
    // Unchanged, each once.
    EXPECT_EQ(kept.size(), 2);
    // Matched by content, since the test does not know which of the new names belongs to which
    // leftover.
    EXPECT_EQ(keptBytes.count(cases[0].bytes), 1);
    EXPECT_EQ(keptBytes.count(cases[1].bytes), 1);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("interrupted saves of an earlier version")))
        << store.lastMessage()->detail.toStdString();
    // Clearing up beside the database must leave the database file itself as it was.
    EXPECT_EQ(readFile(path), document);
}

} // namespace
} // namespace qvl::test
