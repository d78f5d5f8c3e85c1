// What the store does with what it finds in its folders: symbolic links are
// never written, pruned or changed through; folders and files hold a team's
// data for their owner only, whatever the umask; a file is read into memory
// of its own size.

#include "store/store_files_support.h"
#include "store/writes/unsaved_work.h"
#include "store/backups/database_store_backups.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"
#include "common/database_store_test_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
#include <cstddef>
// The sanitizer runtime's allocation hooks (gcc ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, size_t),
                                                          void (*onRelease)(const volatile void*));
#endif

namespace qvl::test {
namespace store_file_safety_test {
namespace {

// The permission bits of a directory entry, not following a link.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}

void makeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

// Sets the process's umask for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

class StoreFileSafetyTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
        StoreTimings timings;
        timings.autosaveMs = 20;
        DatabaseStoreTestAccess::setTimings(store, timings);
    }

    QString openWith(const TeamDatabase& db, const QString& name)
    {
        const QString path = writeDatabase(db, name);
        store.files().openDatabase(path);
        return path;
    }

    bool autoBackup()
    {
        DatabaseStoreTestAccess::backups(store).runAutoBackup(true);
        if (!DatabaseStoreTestAccess::isAutoBackupInFlight(store))
            return false;
        return waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(store); });
    }

    // A folder outside the store's places, where nothing may appear.
    QString outside()
    {
        const QString folder = pathIn(QStringLiteral("elsewhere"));
        QDir().mkpath(folder);
        return folder;
    }

    ScriptedPresenter presenter;
    DatabaseStore store;
};

TEST_F(StoreFileSafetyTest, BackupsNeverWriteOrChangeModesThroughLinksInTheBackupsFolder)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    const QString folder = defaultBackupsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = outside() + QStringLiteral("/victim.txt");
    writeFile(victim, "someone else's file");
    ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
    // Every name the next seconds' backups could take is a link: leading
    // nowhere (a name Qt reports as free) or to the file above.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList links;
    for (int s = 0; s < 6; ++s) {
        const QString name = folder + QLatin1Char('/') + DatabaseStoreTestAccess::backups(store).fileTitle() + QLatin1Char('-')
            + backupTimeStamp(now.addSecs(s)) + QStringLiteral(".qvlbak");
        const QString target = s % 2 == 0 ? outside() + QStringLiteral("/planted-%1").arg(s) : victim;
        makeLink(target, name);
        links << name;
    }

    const std::optional<QString> backup = store.backUpNow();
    ASSERT_TRUE(backup);
    EXPECT_FALSE(links.contains(*backup));
    EXPECT_TRUE(isPlainFile(*backup));
    for (const QString& link : std::as_const(links))
        EXPECT_TRUE(isSymbolicLink(link)) << link.toStdString();
    EXPECT_EQ(QDir(outside()).entryList(QDir::Files), QStringList{QStringLiteral("victim.txt")});
    EXPECT_EQ(readFile(victim), QByteArray("someone else's file"));
    EXPECT_EQ(modeOf(victim), mode_t(0644));

    // Pruning counts and removes regular files only.
    const QDateTime old(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < 12; ++i) {
        const QString name = folder + QLatin1Char('/') + DatabaseStoreTestAccess::backups(store).fileTitle() + QStringLiteral("-202001%1-080000.qvlbak").arg(10 + i);
        writeFile(name, "old backup");
        setModified(name, old.addDays(i));
    }
    ASSERT_TRUE(store.backUpNow());
    for (const QString& link : std::as_const(links))
        EXPECT_TRUE(isSymbolicLink(link)) << link.toStdString();
    EXPECT_EQ(readFile(victim), QByteArray("someone else's file"));
    const QStringList regular = QDir(folder).entryList({QStringLiteral("Lions *.qvlbak")}, QDir::Files | QDir::NoSymLinks);
    EXPECT_EQ(regular.size(), 10);
}

TEST_F(StoreFileSafetyTest, StoreFoldersThatAreLinksAreRefusedWithTheReason)
{
    const QString elsewhere = outside();
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const auto nothingLeaked = [&] {
        EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_EQ(modeOf(elsewhere), mode_t(0755));
    };

    // "Auto" in the backups folder.
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    ASSERT_TRUE(QDir().mkpath(defaultBackupsFolder()));
    makeLink(elsewhere, defaultBackupsFolder() + QStringLiteral("/Auto"));
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    ASSERT_TRUE(autoBackup());
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Could not write an automatic backup"));
    EXPECT_TRUE(presenter.warnings[0].detail.contains(QStringLiteral("is a symbolic link")))
        << presenter.warnings[0].detail.toStdString();
    nothingLeaked();

    // The backups folder itself.
    QFile::remove(defaultBackupsFolder() + QStringLiteral("/Auto"));
    QDir(defaultBackupsFolder()).removeRecursively();
    makeLink(elsewhere, defaultBackupsFolder());
    presenter.warnings.clear();
    EXPECT_FALSE(store.backUpNow());
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Backup failed"));
    EXPECT_TRUE(presenter.warnings[0].detail.contains(QStringLiteral("is a symbolic link")));
    EXPECT_FALSE(store.db().preferences.lastBackup);
    nothingLeaked();

    // The unsaved-work folder.
    DatabaseStore fresh;
    fresh.setPresenter(&presenter);
    QDir().mkpath(QFileInfo(unsavedWorkPath()).absolutePath());
    makeLink(elsewhere, unsavedWorkPath());
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    fresh.unsavedWork().keepUnsavedCopy();
    ASSERT_TRUE(fresh.lastMessage());
    EXPECT_EQ(fresh.lastMessage()->title, QStringLiteral("Couldn't keep a copy of the unsaved database"));
    EXPECT_TRUE(fresh.lastMessage()->detail.contains(QStringLiteral("is a symbolic link")));
    EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().isEmpty());
    nothingLeaked();
    QFile::remove(unsavedWorkPath());
}

TEST_F(StoreFileSafetyTest, OwnFoldersAreMadePrivateAndChosenOnesOpenToOthersAreRefused)
{
    // The default backups folder and "Auto", found open to everyone.
    ASSERT_TRUE(QDir().mkpath(defaultBackupsFolder() + QStringLiteral("/Auto")));
    ::chmod(QFile::encodeName(defaultBackupsFolder()).constData(), 0777);
    ::chmod(QFile::encodeName(defaultBackupsFolder() + QStringLiteral("/Auto")).constData(), 0777);
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    ASSERT_TRUE(store.backUpNow());
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    ASSERT_TRUE(autoBackup());
    EXPECT_EQ(modeOf(defaultBackupsFolder()), mode_t(0700));
    EXPECT_EQ(modeOf(defaultBackupsFolder() + QStringLiteral("/Auto")), mode_t(0700));
    EXPECT_TRUE(presenter.warnings.empty());

    // A folder the user chose, writable by the group: left as it is, not
    // used, and the warning says why.
    const QString chosen = pathIn(QStringLiteral("shared backups"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    ::chmod(QFile::encodeName(chosen).constData(), 0775);
    TeamDatabase db = databaseWithContent();
    db.preferences.backupDirectory = chosen;
    // Not over the file the autosave may still be writing.
    openWith(db, QStringLiteral("Tigers.rurozu"));
    const std::optional<QString> backup = store.backUpNow();
    ASSERT_TRUE(backup);
    EXPECT_EQ(QFileInfo(*backup).absolutePath(), defaultBackupsFolder());
    EXPECT_EQ(modeOf(chosen), mode_t(0775));
    EXPECT_TRUE(QDir(chosen).isEmpty());
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Backups folder not available"));
    EXPECT_TRUE(presenter.warnings[0].detail.contains(QStringLiteral("can be changed by other users")))
        << presenter.warnings[0].detail.toStdString();

    // The same folder closed to others is used as it is.
    ::chmod(QFile::encodeName(chosen).constData(), 0755);
    const std::optional<QString> inChosen = store.backUpNow();
    ASSERT_TRUE(inChosen);
    EXPECT_EQ(QFileInfo(*inChosen).absolutePath(), chosen);
    EXPECT_EQ(modeOf(chosen), mode_t(0755));
}

TEST_F(StoreFileSafetyTest, EveryFileAndFolderTheStoreMakesIsOwnerOnlyUnderAnyUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        SCOPED_TRACE(mask == 0 ? "umask 000" : "umask 022");
        ScopedUmask scoped(mask);
        StoreFilesTest::SetUp(); // empty store places for each umask
        const QString dataFolder = QFileInfo(unsavedWorkPath()).absolutePath();
        QDir(dataFolder).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();

        DatabaseStore fresh;
        fresh.setPresenter(&presenter);
        StoreTimings timings;
        timings.autosaveMs = 20;
        DatabaseStoreTestAccess::setTimings(fresh, timings);

        // Never-saved work: its recovery copy and the folders made for it.
        EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
        ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::recoveryPath(fresh).isEmpty() && QFile::exists(DatabaseStoreTestAccess::recoveryPath(fresh)); }));
        EXPECT_EQ(modeOf(DatabaseStoreTestAccess::recoveryPath(fresh)), mode_t(0600));
        EXPECT_EQ(modeOf(unsavedWorkPath()), mode_t(0700));
        EXPECT_EQ(modeOf(dataFolder), mode_t(0700));

        // A new document, its backups and the copy written by Back Up To….
        const QString document = pathIn(QStringLiteral("Lions %1.rurozu").arg(int(mask)));
        presenter.saveAnswers = {document};
        ASSERT_TRUE(fresh.saveAs());
        EXPECT_EQ(modeOf(document), mode_t(0600));
        const std::optional<QString> backup = fresh.backUpNow();
        ASSERT_TRUE(backup);
        EXPECT_EQ(modeOf(*backup), mode_t(0600));
        EXPECT_EQ(modeOf(defaultBackupsFolder()), mode_t(0700));
        EXPECT_EQ(modeOf(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)), mode_t(0700));
        EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
        DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
        ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); }));
        const QString autoFolder = defaultBackupsFolder() + QStringLiteral("/Auto");
        EXPECT_EQ(modeOf(autoFolder), mode_t(0700));
        const QStringList autos = QDir(autoFolder).entryList(QDir::Files);
        ASSERT_EQ(autos.size(), 1);
        EXPECT_EQ(modeOf(autoFolder + QLatin1Char('/') + autos[0]), mode_t(0600));
        const QString chosenCopy = pathIn(QStringLiteral("copy %1.qvlbak").arg(int(mask)));
        presenter.saveAnswers = {chosenCopy};
        fresh.backups().backUpToFile();
        EXPECT_EQ(modeOf(chosenCopy), mode_t(0600));

        // An existing document keeps the permissions its owner gave it,
        // through the explicit save and the autosave.
        ASSERT_TRUE(waitUntil([&] { return !fresh.isDirty(); }));
        settle();
        ASSERT_TRUE(QFile::setPermissions(document, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ReadGroup));
        ASSERT_TRUE(fresh.save(document, false));
        EXPECT_EQ(modeOf(document), mode_t(0640));
        EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited"); }));
        ASSERT_TRUE(waitUntil([&] { return !fresh.isDirty(); }));
        EXPECT_EQ(modeOf(document), mode_t(0640));

        // The copy of a file with unreadable records.
        TeamDatabase damaged = databaseWithContent();
        QJsonObject json = damaged.toJson();
        QJsonArray athletes = json.value(QStringLiteral("athletes")).toArray();
        athletes.append(QStringLiteral("not an athlete"));
        json.insert(QStringLiteral("athletes"), athletes);
        const QString damagedPath = pathIn(QStringLiteral("Damaged %1.rurozu").arg(int(mask)));
        writeFile(damagedPath, QJsonDocument(json).toJson());
        fresh.files().openDatabase(damagedPath);
        const QStringList copies = QDir(defaultBackupsFolder())
                                       .entryList({QStringLiteral("Damaged * - original with unreadable items - *")});
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(modeOf(defaultBackupsFolder() + QLatin1Char('/') + copies[0]), mode_t(0600));
        settle();
    }
}

// ----- reading files into memory -----------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> measuring{false};
std::atomic<size_t> largestAllocation{0};

void noteAllocation(const volatile void*, size_t size)
{
    if (!measuring.load(std::memory_order_relaxed))
        return;
    size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}

void noteRelease(const volatile void*) {}
#endif

QByteArray smallDocument()
{
    TeamDatabase db = databaseWithContent();
    // About 16 KB of real content.
    for (int i = 0; i < 60; ++i) {
        Athlete athlete;
        athlete.firstName = QStringLiteral("Swimmer %1").arg(i);
        athlete.lastName = QStringLiteral("Lovell");
        athlete.teamID = db.teams.first().id;
        db.athletes.append(athlete);
    }
    return qvl::encodeDatabase(db);
}

// A coach who keeps the document elsewhere and opens it through a link
// shares it on purpose; saving must not take the group's access away.
TEST_F(StoreFileSafetyTest, SavingThroughALinkKeepsTheTargetsMode)
{
    const QString target = writeDatabase(databaseWithContent(), QStringLiteral("Shared.rurozu"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup));
    const QString link = outside() + QStringLiteral("/Lions link.rurozu");
    makeLink(target, link);

    store.files().openDatabase(link);
    ASSERT_TRUE(store.save(link, false));
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_TRUE(isSymbolicLink(link));

    // The autosave too, and the edit reaches the target.
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited"); }));
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_TRUE(isSymbolicLink(link));
    EXPECT_TRUE(readFile(target).contains("Edited"));

    // A new document is still made for its owner only.
    const QString fresh = pathIn(QStringLiteral("New.rurozu"));
    ASSERT_TRUE(store.save(fresh, false));
    EXPECT_EQ(modeOf(fresh), mode_t(0600));
}

// A write the system cuts short (here a file-size limit, as a full disk
// would) fails and leaves the file it was to replace as it was. The limit is
// set in a child that runs the test program afresh: a plain fork copies the
// locks other threads of this program hold (the allocator's, under the
// sanitizer), and a child that needs one of them waits for ever.
TEST_F(StoreFileSafetyTest, AWriteCutShortKeepsTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = pathIn(QStringLiteral("cut/Kept.rurozu"));
    EXPECT_EXIT(
        {
            const int code = [&] {
                writeFile(path, QByteArray("the old content"));
                // The signal the limit raises is left as the system has it:
                // the writer itself must keep it from ending the program.
                rlimit limit {};
                limit.rlim_cur = limit.rlim_max = 4096;
                ::setrlimit(RLIMIT_FSIZE, &limit);
                bool threw = false;
                try {
                    writeFileAtomically(path, QByteArray(64 * 1024, 'x'), FileAccess::keepExisting);
                } catch (const Error& e) {
                    threw = e.detail().contains(QStringLiteral("could be written"));
                }
                if (!threw)
                    return 1; // the cut-short write was reported as done, or not told like a full disk
                if (readFile(path) != QByteArray("the old content"))
                    return 2; // the old file was changed
                if (QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files)
                    != QStringList{QStringLiteral("Kept.rurozu")})
                    return 3; // a partial file was left beside it
                return 0;
            }();
            // The child leaves by _exit, past the fixture's clean-up.
            QDir(QFileInfo(pathIn(QStringLiteral("x"))).absolutePath()).removeRecursively();
            ::_exit(code);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(StoreFileSafetyTest, AFileIsReadIntoMemoryOfItsOwnSize)
{
    const QByteArray document = smallDocument();
    ASSERT_GT(document.size(), 8 * 1024);
    const QString path = pathIn(QStringLiteral("Small.rurozu"));
    writeFile(path, document);

    const QByteArray read = readFileBounded(path, maxDatabaseFileBytes);
    EXPECT_EQ(read, document);
    // Not the limit's worth, reserved before reading.
    EXPECT_LT(read.capacity(), document.size() + 64 * 1024);

    // The limit still holds, also for a file that is exactly one byte over.
    EXPECT_THROW(readFileBounded(path, document.size() - 1), Error);
    EXPECT_EQ(readFileBounded(path, document.size()), document);
    const QString empty = pathIn(QStringLiteral("Empty.rurozu"));
    writeFile(empty, QByteArray());
    EXPECT_TRUE(readFileBounded(empty, 10).isEmpty());

    // Large files are read in pieces on several threads: every byte in its
    // place, whatever the size against the pieces (8 MiB), and the limit
    // as before.
    for (const qsizetype size : {qsizetype(16 << 20) + 1, qsizetype(24 << 20), qsizetype(25 << 20) + 4097}) {
        SCOPED_TRACE(size);
        QByteArray large(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            large[i] = char((i * 131 + i / 4096) & 0xFF);
        const QString largePath = pathIn(QStringLiteral("Large.rurozu"));
        writeFile(largePath, large);
        const QByteArray back = readFileBounded(largePath, maxDatabaseFileBytes);
        EXPECT_EQ(back.size(), size);
        EXPECT_TRUE(back == large) << "a piece out of place";
        EXPECT_LT(back.capacity(), size + 64 * 1024);
        EXPECT_THROW(readFileBounded(largePath, size - 1), Error);
        // The stamp's hash of the same bytes is the same; one byte changed
        // in the last piece changes it.
        EXPECT_EQ(contentHash(back), contentHash(large));
        QByteArray changed = large;
        changed[size - 1] = char(changed[size - 1] ^ 1);
        EXPECT_NE(contentHash(changed), contentHash(large));
    }
}

// A document is written in the parts it was encoded in, never joined first:
// the file holds the parts' bytes in order, and the stamp's hash of the parts
// is the hash of the file read back, however the parts fall against the
// hash's blocks (64 KiB) and pieces (8 MiB); otherwise this store's next save
// would take its own file for someone else's. More parts than one call of
// the system writes (1024) go out in several.
TEST_F(StoreFileSafetyTest, AFileWrittenInPartsHoldsAndHashesAsItsBytesInOneBlock)
{
    struct Layout {
        const char* name;
        qsizetype size;
        // The length of each part; the last one takes what is left.
        std::vector<qsizetype> parts;
    };
    constexpr qsizetype block = 64 * 1024;
    const std::vector<Layout> layouts = {
        {"empty", 0, {}},
        {"under one block, three parts", 100, {1, 1}},
        {"one block exactly, two parts", block, {block / 2}},
        {"a two-byte part across a block's end", 3 * block + 5, {block - 1, 2}},
        {"parts across blocks and pieces", (17 << 20) + 3, std::vector<qsizetype>(17, 999'983)},
        {"more parts than one call writes", 3000 * 7 + block, std::vector<qsizetype>(3000, 7)},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        QByteArray whole(layout.size, Qt::Uninitialized);
        for (qsizetype i = 0; i < layout.size; ++i)
            whole[i] = char((i * 131 + i / 4096) & 0xFF);
        std::vector<QByteArray> cut;
        qsizetype at = 0;
        for (const qsizetype length : layout.parts) {
            cut.push_back(whole.mid(at, length));
            at += length;
        }
        cut.push_back(whole.mid(at));
        const FileBytes parts(cut);
        ASSERT_EQ(parts.size(), layout.size);
        ASSERT_EQ(parts.joined(), whole);

        const QString path = pathIn(QStringLiteral("Parts.rurozu"));
        writeFileAtomically(path, parts, FileAccess::keepExisting);
        const QByteArray back = readFile(path);
        EXPECT_TRUE(back == whole) << "a part out of place";
        EXPECT_EQ(contentHash(parts), contentHash(whole));
        EXPECT_EQ(contentHash(parts), contentHash(back));
        const FileStamp written = stampOfFile(path, parts);
        EXPECT_FALSE(fileChangedSince(written, maxDatabaseFileBytes));

        // One byte changed in the part that crosses a block's end changes it.
        if (layout.size > block) {
            std::vector<QByteArray> changed = cut;
            QByteArray& crossing = changed[std::min<size_t>(1, changed.size() - 1)];
            crossing[crossing.size() - 1] = char(crossing[crossing.size() - 1] ^ 1);
            EXPECT_NE(contentHash(FileBytes(changed)), contentHash(whole));
            // A file of those bytes in its place is someone else's.
            writeFile(path, FileBytes(changed).joined());
            EXPECT_TRUE(fileChangedSince(written, maxDatabaseFileBytes));
        }
    }
}

TEST_F(StoreFileSafetyTest, OpeningASmallDocumentNeedsLittleMemory)
{
    const QString path = pathIn(QStringLiteral("Small.rurozu"));
    writeFile(path, smallDocument());
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves terabytes of address space, so a limit on it
    // says nothing here: the largest single allocation made while the store
    // opens the file is measured instead.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease) != 0;
    ASSERT_TRUE(installed);
    largestAllocation = 0;
    measuring = true;
    store.files().openDatabase(path);
    measuring = false;
    EXPECT_EQ(store.currentPath(), path);
    EXPECT_LT(largestAllocation.load(), size_t(4) << 20);
#else
    // A child process opens the file under a 600 MB address-space limit.
    settle();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(600) * 1000 * 1024;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        DatabaseStore inChild;
        inChild.files().openDatabase(path);
        ::_exit(inChild.currentPath() == path ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
} // namespace store_file_safety_test
} // namespace qvl::test
