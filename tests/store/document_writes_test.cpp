// What the writes and the unsaved work decide, over a stand-in for the store:
// what an autosave writes and where, what a write that finished, failed or
// found the file changed or gone leads to, what a read-only file's save
// does, which file each kept copy belongs to, and when the copies are
// offered.

#include "store/writes/document_writes.h"
#include "store/document/document_coding.h"
#include "store/store_files_support.h"

#include "common/manual_scheduler.h"
#include "store/files/backup_file_io.h"
#include "store/document/document_file.h"
#include "store/writes/save_state.h"
#include "store/writes/unsaved_work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <deque>
#include <memory>

namespace qvl::test {
namespace document_writes_test {
namespace {

// The store as the two roles see it, with the document file's commands and
// the automatic backups they call: its database and file, what it was told
// to say, and the answers a user gives.
struct StandInStore final : DocumentWrites::Store,
                             UnsavedWork::Store,
                             DocumentFileCommands,
                             UnsavedWork::AutoBackups,
                             AutosaveSchedule::Target {
    TeamDatabase db = databaseWithContent();
    quint64 rev = 1;
    QString path;
    bool dirty = true;
    bool content = true;
    bool readOnly = false;
    bool presenter = true;
    // The answers to the questions, in order; an empty queue, or none, is
    // no one to ask (an alert already up).
    std::deque<std::optional<int>> answers;
    bool saveAsSucceeds = false;

    struct Said {
        QString title;
        QString detail;
        bool alert = false;
    };
    QList<Said> said;
    QStringList questions;
    int saveAsCalls = 0;
    QStringList opened;
    int saveStateChanges = 0;
    int recovered = 0;
    QStringList filedAsBackups;
    DocumentWrites* writes = nullptr;

    void edit(const QString& name)
    {
        db.name = name;
        ++rev;
        dirty = true;
    }

    void autosaveDue() override
    {
        if (writes)
            writes->autosave();
    }
    const TeamDatabase& database() const override { return db; }
    quint64 revision() const override { return rev; }
    const QString& currentPath() const override { return path; }
    bool isDirty() const override { return dirty; }
    void setDirty(bool d) override { dirty = d; }
    bool hasContent() const override { return content; }
    bool isReadOnly() const override { return readOnly; }
    QString displayTitle() const override { return QStringLiteral("Lions"); }
    void postMessage(const QString& title, const QString& detail, bool) override { said.append({title, detail}); }
    void showError(const QString& title, const QString& detail) override { said.append({title, detail, true}); }
    bool canAsk() const override { return presenter; }
    std::optional<int> ask(const QString& title, const QString&, const QStringList&) override
    {
        if (!presenter || answers.empty())
            return std::nullopt;
        const std::optional<int> answer = answers.front();
        answers.pop_front();
        if (answer)
            questions << title;
        return answer;
    }
    void runDocumentWork(DocumentWork, const QString&, std::function<void()> work) override
    {
        DatabaseStore::writesQueue().sync(std::move(work));
    }
    bool saveAs() override
    {
        ++saveAsCalls;
        return saveAsSucceeds;
    }
    void openDatabase(const QString& p) override { opened << p; }
    void saveStateChanged() override { ++saveStateChanges; }
    std::optional<UnreadableOriginalCopy> keepUnreadableOriginal(const QByteArray&, const QString&) override
    {
        return std::nullopt;
    }
    void putRecoveredInPlace(TeamDatabase database, std::map<QString, qint64>) override
    {
        db = std::move(database);
        dirty = true;
    }
    void resetAutoBackupBaseline() override { ++recovered; }
    void databaseSwitched() override {}
    void reportUnreadableRecords(const std::map<QString, qint64>&, const std::optional<UnreadableOriginalCopy>&) override
    {
    }
    void offerSaveAsSoon() override {}
    void fileAsAutoBackup(const QString& copy, const QString&, const std::optional<QUuid>&) override
    {
        filedAsBackups << copy;
    }

    bool alerted() const
    {
        return std::any_of(said.cbegin(), said.cend(), [](const Said& s) { return s.alert; });
    }
};

// The two roles joined as the store joins them, on a clock of the test's.
struct WritingRoles {
    StandInStore store;
    ManualScheduler clock;
    AutosaveSchedule schedule{store};
    DocumentFile file;
    SaveState saves;
    UnsavedWork unsaved{store, saves, schedule, store, store};
    DocumentWrites writes{store, schedule, file, unsaved, store};

    WritingRoles()
    {
        store.writes = &writes;
        schedule.setScheduler(&clock);
    }
    ~WritingRoles() { settle(); }

    // The write the autosave started, finished and taken in.
    void autosaveAndWait()
    {
        writes.autosave();
        ASSERT_TRUE(waitUntil([this] { return !schedule.isWriteInFlight(); }));
    }
    // Opens `file` as the store knows it: read as it now is.
    void open(const QString& path)
    {
        store.path = path;
        file.stamp->set(stampOfFile(path, readFile(path)));
    }
};

QString nameIn(const QString& path)
{
    return qvl::decodeDatabase(readFile(path)).name;
}

class DocumentWritesTest : public StoreFilesTest {
protected:
    void TearDown() override
    {
        setFileSyncForTests(nullptr);
        StoreFilesTest::TearDown();
    }
};

// ----- what an autosave writes ----------------------------------------------------------------------

TEST_F(DocumentWritesTest, AutosaveWritesTheFileOrTheRecoveryCopyOnlyWhereItMay)
{
    enum class Outcome { nothing, fileWritten, recoveryWritten, recoveryDiscarded };
    struct Case {
        const char* name;
        bool withFile;
        bool dirty;
        bool content;
        bool conflict;
        bool heldPath;
        bool readOnly;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a dirty file", true, true, true, false, false, false, Outcome::fileWritten},
        {"nothing changed", true, false, true, false, false, false, Outcome::nothing},
        {"changed elsewhere", true, true, true, true, false, false, Outcome::nothing},
        {"held until the user saves", true, true, true, false, true, false, Outcome::nothing},
        {"read-only", true, true, true, false, false, true, Outcome::nothing},
        {"never saved, with content", false, true, true, false, false, false, Outcome::recoveryWritten},
        {"never saved, emptied", false, true, false, false, false, false, Outcome::recoveryDiscarded},
        {"never saved, unchanged", false, false, true, false, false, false, Outcome::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritingRoles roles;
        const QString path = writeDatabase(databaseWithContent(QStringLiteral("Before")),
                                           QStringLiteral("%1.rurozu").arg(QString::fromLatin1(c.name)));
        if (c.withFile)
            roles.open(path);
        // A recovery copy from earlier edits, for the never-saved cases.
        QString earlierCopy;
        if (!c.withFile) {
            earlierCopy = roles.unsaved.recoveryTarget();
            writeFile(earlierCopy, qvl::encodeDatabase(databaseWithContent(QStringLiteral("Earlier"))));
        }
        roles.store.edit(QStringLiteral("After"));
        roles.store.dirty = c.dirty;
        roles.store.content = c.content;
        roles.store.readOnly = c.readOnly;
        roles.file.conflict = c.conflict;
        if (c.heldPath)
            roles.file.autosaveHeldPath = path;

        roles.autosaveAndWait();
        settle();

        const bool fileWritten = nameIn(path) == QLatin1String("After");
        EXPECT_EQ(fileWritten, c.outcome == Outcome::fileWritten);
        // Only a write of the file itself makes the database clean.
        EXPECT_EQ(roles.store.dirty, c.dirty && c.outcome != Outcome::fileWritten);
        if (c.withFile) {
            EXPECT_TRUE(roles.unsaved.recoveryPath().isEmpty());
            continue;
        }
        switch (c.outcome) {
        case Outcome::recoveryWritten:
            EXPECT_EQ(roles.unsaved.recoveryPath(), earlierCopy);
            EXPECT_EQ(nameIn(earlierCopy), QLatin1String("After"));
            break;
        case Outcome::recoveryDiscarded:
            EXPECT_TRUE(roles.unsaved.recoveryPath().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(earlierCopy));
            break;
        default:
            EXPECT_EQ(nameIn(earlierCopy), QLatin1String("Earlier"));
        }
        EXPECT_TRUE(roles.store.said.isEmpty());
    }
}

// A write asked for while one runs follows it with the newest edits; an
// edit made while a write runs keeps the database dirty.
TEST_F(DocumentWritesTest, AWriteAskedForMeanwhileFollowsAndAnEditMeanwhileStaysDirty)
{
    WritingRoles roles;
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    roles.open(path);

    roles.store.edit(QStringLiteral("First"));
    roles.writes.autosave();
    ASSERT_TRUE(roles.schedule.isWriteInFlight());
    roles.store.edit(QStringLiteral("Second"));
    roles.writes.autosave(); // pending: the first has not been taken in
    ASSERT_TRUE(waitUntil([&] { return !roles.schedule.isWriteInFlight(); }));
    EXPECT_EQ(nameIn(path), QLatin1String("Second"));
    EXPECT_FALSE(roles.store.dirty);

    roles.store.edit(QStringLiteral("Third"));
    roles.writes.autosave();
    roles.store.edit(QStringLiteral("Fourth"));
    ASSERT_TRUE(waitUntil([&] { return !roles.schedule.isWriteInFlight(); }));
    EXPECT_EQ(nameIn(path), QLatin1String("Third"));
    EXPECT_TRUE(roles.store.dirty);
}

TEST_F(DocumentWritesTest, AHeldAutosaveRunsWhenTheHoldEndsAndOnlyIfItCameDue)
{
    WritingRoles roles;
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    roles.open(path);

    roles.writes.setAutosaveHeld(true);
    roles.writes.setAutosaveHeld(false);
    EXPECT_FALSE(roles.schedule.isWriteInFlight());

    roles.store.edit(QStringLiteral("Answered"));
    roles.writes.setAutosaveHeld(true);
    roles.writes.autosave();
    settle();
    EXPECT_EQ(nameIn(path), QLatin1String("Lions"));
    roles.writes.setAutosaveHeld(false);
    ASSERT_TRUE(waitUntil([&] { return !roles.schedule.isWriteInFlight(); }));
    EXPECT_EQ(nameIn(path), QLatin1String("Answered"));
}

// ----- a failed save ---------------------------------------------------------------------------------

// The same failure is alerted once; a save the user asked for is always
// answered with an alert; each try that fails schedules the next, and the
// first that succeeds says so, ends "Not saved" and drops the kept copy.
TEST_F(DocumentWritesTest, AFailureIsAlertedOncePerCauseUnlessTheUserSavedAndEndsWithTheFirstSuccess)
{
    WritingRoles roles;
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    roles.open(path);
    // The disk of the team's file fails (a stick going bad); the one of
    // Unsaved Work does not.
    failFileSyncsIn(QFileInfo(path).canonicalPath());

    struct Step {
        const char* name;
        enum { autosave, userSave, quietSave } how;
        bool alerted;
    };
    const Step steps[] = {
        {"the first autosave", Step::autosave, true},
        {"the same failure again", Step::autosave, false},
        {"File > Save", Step::userSave, true},
        {"a quiet save (sync's)", Step::quietSave, false},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        roles.store.said.clear();
        roles.store.edit(QStringLiteral("Edit %1").arg(++n));
        if (step.how == Step::autosave)
            roles.autosaveAndWait();
        else
            EXPECT_FALSE(roles.writes.save(path, step.how == Step::quietSave));
        EXPECT_TRUE(roles.unsaved.isNotSaved());
        EXPECT_TRUE(roles.store.dirty);
        EXPECT_TRUE(roles.schedule.isRetryScheduled());
        EXPECT_EQ(roles.store.alerted(), step.alerted);
        ASSERT_FALSE(roles.store.said.isEmpty());
    }
    EXPECT_EQ(roles.store.saveStateChanges, 1);
    settle();
    const QString copy = roles.unsaved.unsavedEditsCopy();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(nameIn(copy), QLatin1String("Edit 4"));
    EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(copy), path);
    EXPECT_EQ(nameIn(path), QLatin1String("Lions"));

    // The disk recovers: the retry writes without another edit.
    setFileSyncForTests(nullptr);
    roles.store.said.clear();
    roles.clock.advance(std::chrono::milliseconds(roles.schedule.timings().saveRetryMs));
    ASSERT_TRUE(waitUntil([&] { return !roles.schedule.isWriteInFlight(); }));
    EXPECT_EQ(nameIn(path), QLatin1String("Edit 4"));
    EXPECT_FALSE(roles.unsaved.isNotSaved());
    EXPECT_FALSE(roles.store.dirty);
    EXPECT_FALSE(roles.schedule.isRetryScheduled());
    EXPECT_EQ(roles.store.saveStateChanges, 2);
    ASSERT_EQ(roles.store.said.size(), qsizetype(1));
    EXPECT_TRUE(roles.store.said[0].detail.contains(QStringLiteral("saved again")));
    settle();
    EXPECT_TRUE(roles.unsaved.unsavedEditsCopy().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(copy).isEmpty());
}

// ----- the file changed elsewhere or gone ------------------------------------------------------------

// Every answer to a file another program wrote: nothing of theirs is
// written over unless the user says so, and edits not saved are kept.
TEST_F(DocumentWritesTest, EachAnswerToAFileChangedElsewhere)
{
    enum Answer { saveACopy, replace, openTheirs, cancel };
    struct Case {
        const char* name;
        std::optional<int> answer;
        bool saveAsSucceeds;
        bool saved;
        bool theirsKept;
        bool notSaved;
    };
    const Case cases[] = {
        {"Save a Copy", saveACopy, true, true, true, false},
        {"Save a Copy, then cancelled", saveACopy, false, false, true, true},
        {"Replace Their Changes", replace, false, true, false, false},
        {"Open Theirs", openTheirs, false, false, true, false},
        {"Cancel", cancel, false, false, true, true},
        {"no one to ask", std::nullopt, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritingRoles roles;
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("%1.rurozu").arg(c.name));
        roles.open(path);
        writeFile(path, qvl::encodeDatabase(databaseWithContent(QStringLiteral("Theirs"))));
        roles.store.edit(QStringLiteral("Ours"));
        roles.store.answers = {c.answer};
        roles.store.saveAsSucceeds = c.saveAsSucceeds;

        EXPECT_EQ(roles.writes.save(path, false), c.saved);
        EXPECT_EQ(roles.store.questions.size(), qsizetype(c.answer ? 1 : 0));
        EXPECT_EQ(nameIn(path), QLatin1String(c.theirsKept ? "Theirs" : "Ours"));
        EXPECT_EQ(roles.unsaved.isNotSaved(), c.notSaved);
        EXPECT_EQ(roles.store.saveAsCalls, c.answer == saveACopy ? 1 : 0);
        EXPECT_EQ(roles.store.opened, c.answer == openTheirs ? QStringList{path} : QStringList{});
        // Written over, the file holds these edits; opened, theirs replace
        // them as the user chose.
        if (c.answer == replace || c.answer == openTheirs) {
            EXPECT_FALSE(roles.store.dirty);
        }
        if (c.answer == replace) {
            EXPECT_FALSE(roles.file.conflict);
        }
        if (c.notSaved) {
            // Until the user has answered, autosave leaves the file alone,
            // and the edits are kept meanwhile.
            EXPECT_TRUE(roles.file.conflict);
            settle();
            EXPECT_EQ(nameIn(roles.unsaved.unsavedEditsCopy()), QLatin1String("Ours"));
        }
    }
}

// A file moved away between two autosaves is never made again at its old
// place; Save As is offered, and without one the edits are kept.
TEST_F(DocumentWritesTest, AFileGoneIsNotMadeAgainAndItsEditsAreKept)
{
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "Save As offered, not taken" : "no one to ask");
        WritingRoles roles;
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Gone %1.rurozu").arg(asked));
        roles.open(path);
        ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
        if (asked)
            roles.store.answers = {1};
        roles.store.edit(QStringLiteral("Ours"));

        roles.autosaveAndWait();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(roles.unsaved.isNotSaved());
        EXPECT_TRUE(roles.unsaved.notSavedReason().contains(QStringLiteral("no longer where it was")));
        EXPECT_EQ(roles.store.questions.size(), qsizetype(asked ? 1 : 0));
        EXPECT_EQ(roles.store.said.isEmpty(), asked);
        // The next autosave keeps the copy up to date and still writes no file.
        roles.store.edit(QStringLiteral("Ours again"));
        roles.autosaveAndWait();
        settle();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(nameIn(roles.unsaved.unsavedEditsCopy()), QLatin1String("Ours again"));
        EXPECT_EQ(roles.store.saveStateChanges, 1);
    }
}

TEST_F(DocumentWritesTest, AReadOnlyFileIsNeverWrittenAndSaveAsIsOfferedWhenAsked)
{
    struct Case {
        const char* name;
        bool quietly;
        std::optional<int> answer;
        bool saveAsSucceeds;
        bool saved;
    };
    const Case cases[] = {
        {"quietly: told, not asked", true, 0, true, false},
        {"Save As", false, 0, true, true},
        {"Save As cancelled", false, 0, false, false},
        {"Cancel", false, 1, true, false},
        {"no one to ask", false, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritingRoles roles;
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Newer.rurozu"));
        roles.open(path);
        roles.store.readOnly = true;
        roles.file.readOnlyReason = QStringLiteral("A newer version wrote it.");
        roles.store.answers = {c.answer};
        roles.store.saveAsSucceeds = c.saveAsSucceeds;
        roles.store.edit(QStringLiteral("Ours"));

        EXPECT_EQ(roles.writes.save(path, c.quietly), c.saved);
        EXPECT_EQ(nameIn(path), QLatin1String("Lions"));
        const bool asked = !c.quietly && c.answer;
        EXPECT_EQ(roles.store.questions.size(), qsizetype(asked ? 1 : 0));
        EXPECT_EQ(roles.store.saveAsCalls, asked && *c.answer == 0 ? 1 : 0);
        if (!asked) {
            ASSERT_EQ(roles.store.said.size(), qsizetype(1));
            EXPECT_EQ(roles.store.said[0].detail, roles.file.readOnlyReason);
        }
        // Not a failure of the disk: nothing to retry.
        EXPECT_FALSE(roles.unsaved.isNotSaved());
    }
}

// ----- another database in place of this one ---------------------------------------------------------

// The edits a file did not take outlive the switch to another database:
// put in place over them, the copy stays in Unsaved Work as that file's,
// for the next start; given up first, it is no longer that file's and is
// handed to the caller to file away, once.
TEST_F(DocumentWritesTest, AnotherDatabaseEndsNotSavedAndLeavesOrGivesUpTheCopy)
{
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up, then replaced" : "replaced");
        WritingRoles roles;
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Replaced %1.rurozu").arg(givenUp));
        roles.open(path);
        ASSERT_TRUE(QFile::remove(path));
        roles.store.edit(QStringLiteral("Ours"));
        roles.autosaveAndWait();
        settle();
        ASSERT_TRUE(roles.unsaved.isNotSaved());
        const QString copy = roles.unsaved.unsavedEditsCopy();
        ASSERT_EQ(nameIn(copy), QLatin1String("Ours"));

        if (givenUp) {
            EXPECT_EQ(roles.unsaved.giveUpUnsavedEditsCopy(), copy);
            EXPECT_TRUE(roles.unsaved.giveUpUnsavedEditsCopy().isEmpty());
            EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(copy).isEmpty());
        }
        roles.unsaved.databaseReplaced();
        settle();

        EXPECT_FALSE(roles.unsaved.isNotSaved());
        EXPECT_TRUE(roles.unsaved.notSavedReason().isEmpty());
        EXPECT_EQ(roles.store.saveStateChanges, 2);
        EXPECT_TRUE(roles.unsaved.unsavedEditsCopy().isEmpty());
        // Removing the copy is left to whoever files it away.
        EXPECT_EQ(nameIn(copy), QLatin1String("Ours"));
        EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(copy), givenUp ? QString() : path);
        QFile::remove(copy);
    }
}

// ----- the copies and the next start ----------------------------------------------------------------

TEST_F(DocumentWritesTest, EachCopyNamesItsFileAndOnlyTheNewestTwentyAreRemembered)
{
    const auto copy = [](int i) { return QStringLiteral("/any/Unsaved-%1.rurozu").arg(i); };
    const auto file = [](int i) { return QStringLiteral("/teams/Team %1.rurozu").arg(i); };
    for (int i = 0; i < 21; ++i)
        UnsavedWork::noteUnsavedEditsOrigin(copy(i), file(i));
    // By the copy's name, wherever its folder is.
    EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(QStringLiteral("/elsewhere/Unsaved-20.rurozu")), file(20));
    EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(copy(1)), file(1));
    EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(copy(0)).isEmpty()) << "the oldest is let go";
    // Noted again, a copy is the newest, and one name is never two entries.
    UnsavedWork::noteUnsavedEditsOrigin(copy(1), file(99));
    UnsavedWork::noteUnsavedEditsOrigin(copy(21), file(21));
    EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(copy(1)), file(99));
    EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(copy(2)).isEmpty());
    // A name that is the start of another's is not that other.
    EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(QStringLiteral("/any/Unsaved-1")).isEmpty());
    // Forgotten, a copy is never-saved work.
    UnsavedWork::noteUnsavedEditsOrigin(copy(1), {});
    EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(copy(1)).isEmpty());
    EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(copy(21)), file(21));
}

// The copies are offered once per run of the program, and only to someone
// who can answer; no answer leaves every copy for later.
TEST_F(DocumentWritesTest, TheCopiesAreOfferedOnceAndOnlyToSomeoneWhoCanAnswer)
{
    const QString copy = UnsavedWork::unsavedWorkFolder() + QStringLiteral("/Unsaved-KEPT.rurozu");
    writeFile(copy, qvl::encodeDatabase(databaseWithContent(QStringLiteral("Kept"))));
    UnsavedWork::noteUnsavedEditsOrigin(copy, QStringLiteral("/teams/Lions.rurozu"));

    WritingRoles headless;
    headless.store.presenter = false;
    headless.store.dirty = false;
    headless.unsaved.offerUnsavedWorkRecovery();
    EXPECT_TRUE(headless.store.questions.isEmpty());

    WritingRoles busy;
    busy.store.dirty = false;
    busy.store.answers = {std::nullopt};
    busy.unsaved.offerUnsavedWorkRecovery();
    EXPECT_EQ(busy.store.recovered, 0);
    EXPECT_TRUE(busy.store.filedAsBackups.isEmpty());
    EXPECT_EQ(UnsavedWork::unsavedEditsOrigin(copy), QStringLiteral("/teams/Lions.rurozu"));
    EXPECT_EQ(UnsavedWork::unsavedWorkFiles(), QStringList{copy});

    WritingRoles asked;
    asked.store.dirty = false;
    asked.store.answers = {0, 0};
    asked.unsaved.offerUnsavedWorkRecovery();
    asked.unsaved.offerUnsavedWorkRecovery();
    EXPECT_EQ(asked.store.questions.size(), qsizetype(1));
    EXPECT_EQ(asked.store.recovered, 1);
    EXPECT_EQ(asked.store.db.name, QLatin1String("Kept"));
    // Recovered, the copy is the database's recovery copy, and its file is
    // forgotten: it is never-saved work now.
    EXPECT_EQ(asked.unsaved.recoveryPath(), copy);
    EXPECT_TRUE(UnsavedWork::unsavedEditsOrigin(copy).isEmpty());
}

} // namespace
} // namespace document_writes_test
} // namespace qvl::test
