// Manual and automatic backups: folders, names, content, pruning, failures.

#include "store/store_files_support.h"
#include "bench/synthetic_database.h"
#include "store/document/document_reading.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/backups/database_store_backups.h"

#include "platform/user_defaults.h"
#include "store/files/backup_file_io.h"
#include "store/backups/zip_writer.h"
#include "common/database_store_test_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

namespace qvl::test {
namespace {

class StoreBackupsTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
    }

    QString openWith(const TeamDatabase& db, const QString& name)
    {
        const QString path = writeDatabase(db, name);
        store.files().openDatabase(path);
        return path;
    }

    // Runs one automatic backup to its end; false when none started.
    bool autoBackup(bool force)
    {
        DatabaseStoreTestAccess::backups(store).runAutoBackup(force);
        if (!DatabaseStoreTestAccess::isAutoBackupInFlight(store))
            return false;
        return waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(store); });
    }

    static QString autoFolder() { return defaultBackupsFolder() + QStringLiteral("/Auto"); }
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    ScriptedPresenter presenter;
    DatabaseStore store;
};

// The title, then the start of the database ID, then the stamp.
const QRegularExpression manualName(QStringLiteral("^Lions \\[[0-9A-F]{8}\\]-[0-9]{8}-[0-9]{6}\\.qvlbak$"));

TEST_F(StoreBackupsTest, BackUpNowWritesAPrivateArchiveIntoTheDefaultFolder)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    ASSERT_FALSE(QFileInfo::exists(defaultBackupsFolder()));

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const std::optional<QString> path = store.backUpNow();
    ASSERT_TRUE(path);

    EXPECT_EQ(QFileInfo(*path).absolutePath(), defaultBackupsFolder());
    EXPECT_TRUE(manualName.match(QFileInfo(*path).fileName()).hasMatch()) << path->toStdString();
    EXPECT_TRUE(isOwnerOnly(defaultBackupsFolder()));
    EXPECT_TRUE(isOwnerOnly(*path));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Backup saved"));
    EXPECT_EQ(store.lastMessage()->detail, QFileInfo(*path).fileName());
    ASSERT_TRUE(store.db().preferences.lastBackup);
    EXPECT_GE(*store.db().preferences.lastBackup, before);
    // The stamp is a change without an undo step, written by the autosave.
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
    EXPECT_TRUE(store.undoStack().isEmpty());

    const QByteArray archive = readFile(*path);
    const QStringList readme = QString::fromUtf8(member(archive, QStringLiteral("README.txt"))).split(QLatin1Char('\n'));
    ASSERT_EQ(readme.size(), 5); // four lines, each ended by a line feed
    EXPECT_EQ(readme[0], QStringLiteral("Quorvel backup of Lions"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Created [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \\+0000$"))
                    .match(readme[1])
                    .hasMatch())
        << readme[1].toStdString();
    EXPECT_EQ(readme[2], QStringLiteral("1 team \u00b7 1 athlete \u00b7 0 meets \u00b7 0 results"));
    EXPECT_EQ(readme[3], QStringLiteral("Restore with File > Restore from Backup\u2026"));
    EXPECT_EQ(readme[4], QString());
    // The file name's local time and the README's UTC time are one moment.
    const QDateTime named = QDateTime::fromString(QFileInfo(*path).completeBaseName().mid(17),
                                                  QStringLiteral("yyyyMMdd-HHmmss"));
    const QDateTime created = QDateTime::fromString(readme[1].mid(8, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(named.toUTC(), QDateTime(created.date(), created.time(), QTimeZone::utc()));
}

TEST_F(StoreBackupsTest, BackupsWithinOneSecondGetNamesOfTheirOwn)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const std::optional<QString> path = store.backUpNow();
        ASSERT_TRUE(path);
        names << QFileInfo(*path).fileName();
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
    for (const QString& name : names)
        EXPECT_TRUE(manualName.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(filesIn(defaultBackupsFolder()).size(), 3);
}

TEST_F(StoreBackupsTest, PruningKeepsTheTenNewestBackupsOfThisDatabaseOnly)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    const QString folder = defaultBackupsFolder();
    QDir().mkpath(folder + QStringLiteral("/Auto"));
    const QDateTime base(QDate(2024, 1, 1), QTime(10, 0), QTimeZone::utc());

    struct Item {
        QString name;
        int ageHours; // older the larger; -1: no date set (now)
        bool survives;
    };
    std::vector<Item> items;
    // Twelve backups of Lions: the two oldest go.
    const QString own = DatabaseStoreTestAccess::backups(store).fileTitle();
    ASSERT_TRUE(own.startsWith(QStringLiteral("Lions [")));
    for (int i = 0; i < 12; ++i)
        items.push_back({own + QStringLiteral("-202401%1-100000.qvlbak").arg(10 + i), 100 - i, i >= 2});
    // Not Lions's backups, however old: another database titled Lions, and
    // backups named by the title alone (as they were before the ID was part
    // of the name), which may be any Lions database's.
    const Item others[] = {
        {QStringLiteral("Lions [00000000]-20230101-100000.qvlbak"), 900, true},
        {QStringLiteral("Lions-20230102-100000.qvlbak"), 900, true},
        {own + QStringLiteral(" copy-20230101-100000.qvlbak"), 900, true},
        {QStringLiteral("Lions-Masters-20230101-100000.qvlbak"), 900, true},
        {QStringLiteral("Lions Masters-20230101-100000.qvlbak"), 900, true},
        {own + QStringLiteral("-20230101-100000.QVLBAK"), 900, true},
        {own + QStringLiteral("-20230101-100000.qvlbak.part"), 900, true},
        {own + QStringLiteral("-2023010-100000.qvlbak"), 900, true},
        {own + QStringLiteral("-20230101-100000 copy.qvlbak"), 900, true},
        {own + QStringLiteral(" (auto 20230101-100000).qvlbak"), 900, true},
        {QStringLiteral("Tigers-20230101-100000.qvlbak"), 900, true},
        {QStringLiteral("Auto/") + own + QStringLiteral("-20230101-100000.qvlbak"), 900, true},
    };
    items.insert(items.end(), std::begin(others), std::end(others));
    for (const Item& item : items) {
        const QString path = folder + QLatin1Char('/') + item.name;
        writeFile(path, "x");
        setModified(path, base.addSecs(-3600 * item.ageHours));
    }

    DatabaseStoreTestAccess::backups(store).pruneBackups(folder);

    for (const Item& item : items)
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + item.name), item.survives) << item.name.toStdString();
}

// A "Team.rurozu" at home and one on a stick, each open in turn: each one's
// backups are named by its own database ID, so neither prunes the other's.
// A backup named by the title alone (written before) is left in the folder
// and restores as before.
TEST_F(StoreBackupsTest, TwoDatabasesOfOneTitleKeepTheirBackupsApart)
{
    QDir().mkpath(pathIn(QStringLiteral("home")));
    QDir().mkpath(pathIn(QStringLiteral("stick")));
    const QString home = writeDatabase(databaseWithContent(QStringLiteral("Team")), QStringLiteral("home/Team.rurozu"));
    const QString stick = writeDatabase(databaseWithContent(QStringLiteral("Team")), QStringLiteral("stick/Team.rurozu"));
    const QString legacy = defaultBackupsFolder() + QStringLiteral("/Team-20230101-100000.qvlbak");

    store.files().openDatabase(stick);
    QStringList stickBackups;
    for (int i = 0; i < 3; ++i) {
        const std::optional<QString> path = store.backUpNow();
        ASSERT_TRUE(path);
        stickBackups << *path;
    }
    const QString stickTitle = DatabaseStoreTestAccess::backups(store).fileTitle();
    const QUuid stickID = *store.db().databaseID;
    // The ID the names are made of is saved with the database.
    ASSERT_TRUE(store.save(stick, true));
    EXPECT_EQ(qvl::readDatabaseID(stick), stickID);
    {
        ZipWriter zip;
        zip.add(QStringLiteral("database.json"), qvl::encodeDatabase(databaseWithContent(QStringLiteral("Old"))));
        writeFile(legacy, zip.archiveData());
    }

    store.files().openDatabase(home);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(store.backUpNow());
    const QString homeTitle = DatabaseStoreTestAccess::backups(store).fileTitle();
    EXPECT_NE(homeTitle, stickTitle);
    EXPECT_TRUE(homeTitle.startsWith(QStringLiteral("Team [")));
    for (const QString& path : std::as_const(stickBackups))
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(legacy));
    qsizetype homeCount = 0;
    for (const QString& name : filesIn(defaultBackupsFolder()))
        homeCount += name.startsWith(homeTitle + QLatin1Char('-')) ? 1 : 0;
    EXPECT_EQ(homeCount, 10);

    // The stick's database, opened again, finds its own backups by its ID.
    store.files().openDatabase(stick);
    EXPECT_EQ(DatabaseStoreTestAccess::backups(store).fileTitle(), stickTitle);

    // Titles that differ only by "/" and ":" are apart too.
    EXPECT_NE(backupFileTitle(QStringLiteral("A/B"), QUuid::createUuid()),
              backupFileTitle(QStringLiteral("A:B"), QUuid::createUuid()));
    EXPECT_EQ(backupFileTitle(QStringLiteral("A/B"), std::nullopt), QStringLiteral("A-B"));

    // The backup written before restores as it did.
    store.files().restoreBackup(legacy, true);
    EXPECT_EQ(store.db().name, QStringLiteral("Old"));
}

TEST_F(StoreBackupsTest, TheBackupsFolderOfThePreferencesIsUsedOnlyWhenUsable)
{
    const QString own = pathIn(QStringLiteral("my backups"));
    QDir().mkpath(own);
    struct Case {
        const char* name;
        QString setting;
        bool usesSetting;
    };
    const Case cases[] = {
        {"an existing writable folder", own, true},
        {"a missing folder", pathIn(QStringLiteral("missing")), false},
        {"a relative path", QStringLiteral("my backups"), false},
        {"a file", writeDatabase(databaseWithContent(), QStringLiteral("file.rurozu")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.warnings.clear();
        TeamDatabase db = databaseWithContent();
        db.preferences.backupDirectory = c.setting;
        openWith(db, QStringLiteral("Lions.rurozu"));

        const std::optional<QString> first = store.backUpNow();
        const std::optional<QString> second = store.backUpNow();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(QFileInfo(*first).absolutePath(), c.usesSetting ? own : defaultBackupsFolder());
        EXPECT_TRUE(store.db().preferences.lastBackup);
        // A warning, once, when the setting is not used.
        ASSERT_EQ(presenter.warnings.size(), c.usesSetting ? 0u : 1u);
        if (!c.usesSetting) {
            EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Backups folder not available"));
            EXPECT_TRUE(presenter.warnings[0].detail.contains(c.setting));
        }
    }
}

TEST_F(StoreBackupsTest, AFailedBackupReportsAndStampsNothing)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    writeFile(defaultBackupsFolder(), "in the way");
    EXPECT_FALSE(store.backUpNow());
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Backup failed"));
    EXPECT_FALSE(store.db().preferences.lastBackup);

    // Back Up To… to an impossible place fails the same way.
    presenter.saveAnswers = {pathIn(QStringLiteral("no folder/x.qvlbak"))};
    store.backups().backUpToFile();
    ASSERT_EQ(presenter.warnings.size(), 2u);
    EXPECT_EQ(presenter.warnings[1].title, QStringLiteral("Backup failed"));
    EXPECT_FALSE(store.isDirty());
}

TEST_F(StoreBackupsTest, BackUpToHoldsTheDocumentAloneAndRestores)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Unsaved state"); }));
    const QString chosen = pathIn(QStringLiteral("Chosen.qvlbak"));
    presenter.saveAnswers = {chosen};
    store.backups().backUpToFile();
    ASSERT_EQ(presenter.suggestedSaveNames.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Lions \\[[0-9A-F]{8}\\]-[0-9]{8}-[0-9]{6}\\.qvlbak$"))
                    .match(presenter.suggestedSaveNames[0])
                    .hasMatch());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Backup saved"));
    const QByteArray archive = readFile(chosen);
    EXPECT_EQ(memberNames(archive), QStringList{QStringLiteral("database.json")});
    EXPECT_FALSE(store.db().preferences.lastBackup);

    store.files().restoreBackup(chosen, true);
    EXPECT_EQ(store.db().name, QStringLiteral("Unsaved state"));
}

// Every backup zips the document in the parts it was encoded in: a database
// whose document spans several compression blocks and many parts, zipped
// by each kind of backup, holds the document the save writes, byte for
// byte, and restores to the same records.
TEST_F(StoreBackupsTest, EveryKindOfBackupHoldsTheSavedDocumentByteForByte)
{
    // With an ID of its own, naming a backup changes nothing in the database.
    TeamDatabase large = bench::syntheticDatabase({.athletes = 80, .meets = 12, .results = 900, .seed = 3});
    large.databaseID = QUuid::createUuid();
    openWith(large, QStringLiteral("Lions.rurozu"));
    const QByteArray document = encodeDatabase(store.db());
    ASSERT_GT(document.size(), 3 * ZipWriter::deflateBlockBytes);
    ASSERT_GT(encodeDatabaseInParts(store.db()).parts().size(), 10u);

    struct Kind {
        const char* what;
        std::function<bool()> prepare; // what comes before the database is looked at
        std::function<std::optional<QString>()> write;
    };
    const auto nothing = [] { return true; };
    const Kind kinds[] = {
        {"Back Up Now", nothing, [&] { return store.backUpNow(); }},
        {"Back Up to File", nothing,
         [&]() -> std::optional<QString> {
             const QString chosen = pathIn(QStringLiteral("Chosen.qvlbak"));
             presenter.saveAnswers = {chosen};
             store.backups().backUpToFile();
             return QFileInfo::exists(chosen) ? std::optional(chosen) : std::nullopt;
         }},
        {"automatic", [&] { return store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}); },
         [&]() -> std::optional<QString> {
             if (!autoBackup(true))
                 return std::nullopt;
             const QStringList names = QDir(autoFolder()).entryList({QStringLiteral("Lions *")});
             return names.size() == 1 ? std::optional(autoFolder() + QLatin1Char('/') + names[0]) : std::nullopt;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_TRUE(kind.prepare());
        const QByteArray expected = encodeDatabase(store.db());
        const std::optional<QString> path = kind.write();
        ASSERT_TRUE(path);
        const QByteArray held = member(readFile(*path), QStringLiteral("database.json"));
        EXPECT_TRUE(held == expected) << held.size() << " bytes held, " << expected.size() << " saved";
        EXPECT_EQ(decodeDatabase(held).results.size(), store.db().results.size());
    }
}

// A database without an ID is given one to name its backups by; a backup
// written under it makes the database changed, so that the ID reaches the
// file and the next session finds those backups. A backup that failed
// leaves the database as it was.
TEST_F(StoreBackupsTest, TheIDABackupIsNamedByReachesTheFile)
{
    struct Case {
        const char* name;
        bool automatic;
        std::function<std::optional<QString>()> backUp; // the backup written
    };
    const QString chosen = pathIn(QStringLiteral("Chosen.qvlbak"));
    const Case cases[] = {
        {"Back Up Now", false, [this] { return store.backUpNow(); }},
        {"Back Up To", false,
         [&] {
             presenter.saveAnswers = {chosen};
             store.backups().backUpToFile();
             return QFileInfo::exists(chosen) ? std::optional<QString>(chosen) : std::nullopt;
         }},
        {"automatic", true,
         [this] {
             const QStringList names = autoBackup(true) ? filesIn(autoFolder()) : QStringList();
             return names.size() == 1 ? std::optional<QString>(autoFolder() + QLatin1Char('/') + names[0])
                                      : std::nullopt;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromLatin1(c.name);
        ASSERT_TRUE(QDir().mkpath(pathIn(folder)));
        const QString path = openWith(databaseWithContent(), folder + QStringLiteral("/Lions.rurozu"));
        ASSERT_FALSE(qvl::readDatabaseID(path));
        // The automatic backup is due only for a database changed since it
        // was put in place.
        ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
        ASSERT_TRUE(store.save(path, true));
        ASSERT_FALSE(store.isDirty());

        const std::optional<QString> backup = c.backUp();
        ASSERT_TRUE(backup);
        ASSERT_TRUE(store.db().databaseID);
        const QUuid id = *store.db().databaseID;
        if (*backup != chosen)
            EXPECT_TRUE(QFileInfo(*backup).fileName().startsWith(backupFileTitle(QStringLiteral("Lions"), id)));
        EXPECT_TRUE(store.isDirty());
        EXPECT_TRUE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
        // The ID is in the automatic backup already: keeping it is nothing
        // the next one has to hold.
        if (c.automatic)
            EXPECT_FALSE(autoBackup(true));

        ASSERT_TRUE(store.save(path, true));
        EXPECT_EQ(qvl::readDatabaseID(path), id);
        EXPECT_EQ(DatabaseStoreTestAccess::backups(store).fileTitle(), backupFileTitle(QStringLiteral("Lions"), id));
        EXPECT_FALSE(store.isDirty());
    }
}

// ----- automatic backups -------------------------------------------------------------------------

TEST_F(StoreBackupsTest, AutomaticBackupNamesAndContent)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(QStringLiteral("Sea: Lions/East")); }));
    DatabaseStoreTestAccess::backups(store).resetAutoBackupBaseline();
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    EXPECT_FALSE(autoBackup(false)); // within the interval
    EXPECT_TRUE(autoBackup(true));   // forced: "after import"
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.athletes.append(Athlete{}); }));
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    presenter.answers = {1};
    store.files().createNewDatabase(); // files the never-saved work: "unsaved"

    const QStringList names = filesIn(autoFolder());
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char('|')).toStdString();
    const QString stamp = QStringLiteral("[0-9]{8}-[0-9]{6}");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Sea- Lions-East \\[[0-9A-F]{8}\\] \\(after import %1\\)\\.qvlbak$").arg(stamp))
                    .match(names[0])
                    .hasMatch())
        << names[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Sea- Lions-East \\[[0-9A-F]{8}\\] \\(unsaved %1\\)\\.qvlbak$").arg(stamp))
                    .match(names[1])
                    .hasMatch())
        << names[1].toStdString();

    const QByteArray archive = readFile(autoFolder() + QLatin1Char('/') + names[0]);
    EXPECT_EQ(memberNames(archive), (QStringList{QStringLiteral("database.json"), QStringLiteral("README.txt")}));
    EXPECT_EQ(qvl::decodeDatabase(member(archive, QStringLiteral("database.json"))).athletes.size(), 1);
    const QStringList readme = QString::fromUtf8(member(archive, QStringLiteral("README.txt"))).split(QLatin1Char('\n'));
    ASSERT_EQ(readme.size(), 6); // five lines, each ended by a line feed
    EXPECT_EQ(readme[0], QStringLiteral("Quorvel automatic backup of Sea: Lions/East"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Created [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \\+0000$"))
                    .match(readme[1])
                    .hasMatch());
    EXPECT_EQ(readme[2], QStringLiteral("1 team \u00b7 1 athlete \u00b7 0 meets \u00b7 0 results"));
    EXPECT_EQ(readme[3], QStringLiteral("This database had not been saved to a file yet."));
    EXPECT_EQ(readme[4], QStringLiteral("Restore with File > Restore From Backup\u2026"));
    EXPECT_EQ(readme[5], QString());
    EXPECT_TRUE(isOwnerOnly(autoFolder()));
    EXPECT_TRUE(isOwnerOnly(autoFolder() + QLatin1Char('/') + names[0]));

    // A saved database's backup names its file.
    const QString lions = openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    EXPECT_TRUE(autoBackup(true));
    const QStringList lionsBackups = QDir(autoFolder()).entryList({QStringLiteral("Lions *")});
    ASSERT_EQ(lionsBackups.size(), 1);
    const QStringList lionsReadme =
        QString::fromUtf8(member(readFile(autoFolder() + QLatin1Char('/') + lionsBackups[0]), QStringLiteral("README.txt")))
            .split(QLatin1Char('\n'));
    ASSERT_EQ(lionsReadme.size(), 6);
    EXPECT_EQ(lionsReadme[3], QStringLiteral("Database file: ") + lions);
}

TEST_F(StoreBackupsTest, TimerDrivenBackupsRespectTheirConditions)
{
    // A store whose last automatic backup lies far back (a new store's does).
    DatabaseStore fresh;
    fresh.setPresenter(&presenter);
    auto run = [&](bool force) {
        DatabaseStoreTestAccess::backups(fresh).runAutoBackup(force);
        if (!DatabaseStoreTestAccess::isAutoBackupInFlight(fresh))
            return false;
        return waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); });
    };

    // No content: never.
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    EXPECT_FALSE(run(false));
    EXPECT_FALSE(run(true));

    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.enabled"), false);
    EXPECT_FALSE(run(false));
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.enabled"), QStringLiteral("yes please"));
    EXPECT_TRUE(run(false));
    const QStringList first = filesIn(autoFolder());
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lions \\[[0-9A-F]{8}\\] \\(auto [0-9]{8}-[0-9]{6}\\)\\.qvlbak$"))
                    .match(first[0])
                    .hasMatch());

    // Unchanged since: nothing, forced or not.
    EXPECT_FALSE(run(true));
    // Changed, but the interval (10 minutes, also for a setting below 1) has
    // not passed: only a forced backup runs.
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.intervalMin"), 0);
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    EXPECT_FALSE(run(false));
    // A forced backup while another is being written is dropped; the change
    // it would have covered is covered by the next one.
    DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
    ASSERT_TRUE(DatabaseStoreTestAccess::isAutoBackupInFlight(fresh));
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Lions"); }));
    DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); }));
    EXPECT_EQ(filesIn(autoFolder()).size(), 2);
    EXPECT_TRUE(run(true));
    EXPECT_EQ(filesIn(autoFolder()).size(), 3);
    // Automatic backups leave the database alone.
    EXPECT_FALSE(fresh.db().preferences.lastBackup);
}

TEST_F(StoreBackupsTest, FailedAutomaticBackupsAlertOncePerCause)
{
    DatabaseStore fresh;
    fresh.setPresenter(&presenter);
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    // The Auto folder cannot be made: a file is in its place.
    QDir().mkpath(defaultBackupsFolder());
    writeFile(autoFolder(), "in the way");

    QStringList toasts;
    QObject::connect(&fresh, &DatabaseStore::lastMessageChanged, [&] {
        if (fresh.lastMessage()->title == QLatin1String("Automatic backup failed"))
            toasts << fresh.lastMessage()->detail;
    });
    auto failOnce = [&] {
        EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
        DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
        ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); }));
    };
    failOnce();
    failOnce();
    failOnce();
    EXPECT_EQ(toasts.size(), 3);
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("Could not write an automatic backup"));
    EXPECT_TRUE(presenter.warnings[0].detail.endsWith(
        QStringLiteral("\n\nQuorvel keeps trying every minute. Check the backups folder in Preferences \u25b8 Folders & "
                       "Fees, or save the database now to be safe.")));

    // A success ends the run of failures; the same failure alerts again.
    QFile::remove(autoFolder());
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); }));
    EXPECT_EQ(filesIn(autoFolder()).size(), 1);
    QDir(autoFolder()).removeRecursively();
    writeFile(autoFolder(), "in the way");
    failOnce();
    EXPECT_EQ(presenter.warnings.size(), 2u);
}

TEST_F(StoreBackupsTest, AlertsDoNotStackWhileOneIsShown)
{
    DatabaseStore fresh;
    fresh.setPresenter(&presenter);
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    QDir().mkpath(defaultBackupsFolder());
    writeFile(autoFolder(), "in the way");

    // While the first alert is up, the timers go on failing with other causes.
    int nested = 0;
    presenter.whileWarningShown = [&] {
        if (nested++ > 0)
            return;
        fresh.showError(QStringLiteral("Could not save"), QStringLiteral("disk full"));
        EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
        DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
        waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); });
    };
    DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); }));
    EXPECT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(nested, 1);
    // The later failures were still published.
    EXPECT_EQ(fresh.lastMessage()->title, QStringLiteral("Automatic backup failed"));
}

TEST_F(StoreBackupsTest, ACauseFirstSeenUnderAnotherAlertIsAlertedLater)
{
    DatabaseStore fresh;
    fresh.setPresenter(&presenter);
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    QDir().mkpath(defaultBackupsFolder());
    writeFile(autoFolder(), "in the way");
    auto fail = [&] {
        EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
        DatabaseStoreTestAccess::backups(fresh).runAutoBackup(true);
        ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isAutoBackupInFlight(fresh); }));
    };

    // The backup fails while another alert is up: no second alert then...
    presenter.whileWarningShown = [&] {
        presenter.whileWarningShown = nullptr;
        fail();
    };
    fresh.showError(QStringLiteral("Could not save"), QStringLiteral("disk full"));
    ASSERT_EQ(presenter.warnings.size(), 1u);
    // ...but at its next failure.
    fail();
    ASSERT_EQ(presenter.warnings.size(), 2u);
    EXPECT_EQ(presenter.warnings[1].title, QStringLiteral("Could not write an automatic backup"));
}

TEST_F(StoreBackupsTest, TheSafetyTimerRunsTheBackup)
{
    DatabaseStore fresh;
    StoreTimings timings;
    timings.safetyMs = 30;
    DatabaseStoreTestAccess::setTimings(fresh, timings);
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    fresh.backups().startSafetyTimer();
    fresh.backups().startSafetyTimer();
    ASSERT_TRUE(waitUntil([&] { return filesIn(autoFolder()).size() == 1; }));
    EXPECT_TRUE(filesIn(autoFolder())[0].contains(QLatin1String("(auto ")));
}

TEST_F(StoreBackupsTest, TheBackupStampReachesTheFileAndSurvivesARelaunch)
{
    TeamDatabase db = databaseWithContent();
    db.preferences.backupReminderDays = 7;
    db.createdAt = QDateTime::currentDateTimeUtc().addDays(-30);
    const QString path = openWith(db, QStringLiteral("Lions.rurozu"));
    StoreTimings timings;
    timings.autosaveMs = 20;
    DatabaseStoreTestAccess::setTimings(store, timings);
    ASSERT_TRUE(store.isBackupOverdue());

    ASSERT_TRUE(store.backUpNow());
    const QDateTime stamp = *store.db().preferences.lastBackup;
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));

    // The next launch reads the stamp from the file: no backup is due.
    DatabaseStore relaunched;
    relaunched.files().openDatabase(path);
    ASSERT_EQ(relaunched.currentPath(), path);
    EXPECT_EQ(relaunched.db().preferences.lastBackup, stamp);
    EXPECT_FALSE(relaunched.isBackupOverdue());
}

TEST_F(StoreBackupsTest, ControlCharactersInTheTitleNeverReachAFileName)
{
    struct Case {
        const char* name;
        QString title;
        QString safe;
    };
    const Case cases[] = {
        {"tab", QStringLiteral("Li\tons"), QStringLiteral("Li-ons")},
        {"line feed and carriage return", QStringLiteral("Li\nons\r"), QStringLiteral("Li-ons-")},
        {"escape and delete", QStringLiteral("Li\x1bons\x7f"), QStringLiteral("Li-ons-")},
        {"C1 control", QStringLiteral("Li\u0085ons"), QStringLiteral("Li-ons")},
        {"slash and colon", QStringLiteral("A/B:C"), QStringLiteral("A-B-C")},
        {"plain", QStringLiteral("Lions \u00e9t\u00e9"), QStringLiteral("Lions \u00e9t\u00e9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safeFileTitle(c.title), c.safe);
    }

    // A never-saved database named with control characters backs up under
    // the safe title, and the pruning finds its backups again.
    DatabaseStore fresh;
    fresh.setPresenter(&presenter);
    EXPECT_TRUE(fresh.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) {
        d = databaseWithContent();
        d.name = QStringLiteral("Li\nons\t2024");
    }));
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const std::optional<QString> path = fresh.backUpNow();
        ASSERT_TRUE(path);
        names << QFileInfo(*path).fileName();
    }
    for (const QString& name : std::as_const(names)) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Li-ons-2024 \\[[0-9A-F]{8}\\]-[0-9]{8}-[0-9]{6}\\.qvlbak$")).match(name).hasMatch())
            << name.toStdString();
    }
    EXPECT_EQ(filesIn(defaultBackupsFolder()).size(), 10);
}

TEST_F(StoreBackupsTest, TitlesAreCutAtAWholeCharacterToFitAFileName)
{
    // Each case puts a character of one to four bytes across the limit.
    struct Case {
        const char* name;
        QString text;
        qsizetype maxBytes;
        QString cut;
    };
    const QString e = QStringLiteral("\u00e9");           // 2 bytes
    const QString euro = QStringLiteral("\u20ac");        // 3 bytes
    const QString face = QStringLiteral("\U0001F600");    // 4 bytes, a surrogate pair
    const Case cases[] = {
        {"fits", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"ascii over", QStringLiteral("abcd"), 3, QStringLiteral("abc")},
        {"two-byte character across", QStringLiteral("ab") + e, 3, QStringLiteral("ab")},
        {"two-byte character fits", QStringLiteral("a") + e, 3, QStringLiteral("a") + e},
        {"three-byte character across", QStringLiteral("a") + euro, 3, QStringLiteral("a")},
        {"pair across by one byte", QStringLiteral("ab") + face, 5, QStringLiteral("ab")},
        {"pair fits", QStringLiteral("a") + face, 5, QStringLiteral("a") + face},
        {"lone surrogate counts three bytes", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), 4,
         QStringLiteral("a") + QChar(0xD800)},
        {"nothing fits", face, 3, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cut = cutToUtf8Bytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.cut);
        EXPECT_LE(cut.toUtf8().size(), c.maxBytes);
    }
    // A long title of four-byte characters is never cut half-way through
    // one; the hash mark follows whole characters.
    QString faces;
    for (int i = 0; i < 80; ++i)
        faces += face;
    const QString title = safeFileTitle(faces);
    EXPECT_LE(title.toUtf8().size(), maxFileTitleBytes);
    const QRegularExpressionMatch mark = QRegularExpression(QStringLiteral("~[0-9a-f]{8}$")).match(title);
    ASSERT_TRUE(mark.hasMatch()) << title.toStdString();
    const QString kept = title.left(mark.capturedStart());
    EXPECT_TRUE(faces.startsWith(kept));
    EXPECT_FALSE(kept.back().isHighSurrogate());
    EXPECT_EQ(kept.toUtf8().size() % 4, 0);
}

TEST_F(StoreBackupsTest, LongTitlesAlikeInTheirFirstBytesKeepTheirBackupsApart)
{
    // Two databases whose titles differ only after the part a file name
    // has room for, and a third whose title just fits.
    const QString common(300, QLatin1Char('L'));
    const QString first = common + QStringLiteral(" Masters");
    const QString second = common + QStringLiteral(" Juniors");
    const QString fits(maxFileTitleBytes, QLatin1Char('L'));
    const QString firstTitle = safeFileTitle(first);
    const QString secondTitle = safeFileTitle(second);
    EXPECT_NE(firstTitle, secondTitle);
    EXPECT_LE(firstTitle.toUtf8().size(), maxFileTitleBytes);
    EXPECT_EQ(safeFileTitle(first), firstTitle);  // the same title names the same backups
    EXPECT_EQ(safeFileTitle(fits), fits);         // a title that fits keeps its name

    // Three backups of the second database lie in the folder; twelve of the
    // first are made: its ten newest stay, and the second's three.
    DatabaseStore other;
    other.setPresenter(&presenter);
    ASSERT_TRUE(other.mutate(QStringLiteral("Edit"), [&](TeamDatabase& d) {
        d = databaseWithContent();
        d.name = second;
    }));
    QStringList secondBackups;
    for (int i = 0; i < 3; ++i) {
        const std::optional<QString> path = other.backUpNow();
        ASSERT_TRUE(path);
        secondBackups << *path;
    }
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& d) {
        d = databaseWithContent();
        d.name = first;
    }));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(store.backUpNow());
    for (const QString& path : std::as_const(secondBackups))
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    qsizetype firstCount = 0;
    for (const QString& name : filesIn(defaultBackupsFolder()))
        firstCount += name.startsWith(firstTitle + QStringLiteral(" [")) ? 1 : 0;
    EXPECT_EQ(firstCount, 10);
    EXPECT_EQ(filesIn(defaultBackupsFolder()).size(), 13);

    // The automatic backups of the two keep apart as well.
    const QString folder = autoFolder();
    QDir().mkpath(folder);
    const QStringList secondAuto = {secondTitle + QStringLiteral(" (auto 20240101-100000).qvlbak"),
                                    secondTitle + QStringLiteral(" (auto 20240102-100000).qvlbak")};
    for (const QString& name : secondAuto)
        writeFile(folder + QLatin1Char('/') + name, "x");
    pruneAutoBackups(folder, firstTitle, 1);
    for (const QString& name : secondAuto)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
}

TEST_F(StoreBackupsTest, ADatabaseWithA300ByteNameBacksUpUnderNamesThatFit)
{
    // 100 characters of two bytes and 100 of one: 300 bytes of UTF-8.
    QString name;
    for (int i = 0; i < 100; ++i)
        name += QStringLiteral("\u00e9a");
    ASSERT_EQ(name.toUtf8().size(), 300);
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& d) {
        d = databaseWithContent();
        d.name = name;
    }));

    // Back Up Now, twice (the second is pruned against the first's name).
    const std::optional<QString> manual = store.backUpNow();
    ASSERT_TRUE(manual) << (store.lastMessage() ? store.lastMessage()->detail.toStdString() : std::string());
    ASSERT_TRUE(store.backUpNow());
    const QStringList manualNames = filesIn(defaultBackupsFolder());
    ASSERT_EQ(manualNames.size(), 2);

    // Automatic backups: timer-driven, after an import, and never-saved
    // work filed away when another database replaces it.
    DatabaseStoreTestAccess::backups(store).resetAutoBackupBaseline();
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    ASSERT_TRUE(autoBackup(true));
    EXPECT_FALSE(store.lastMessage() && store.lastMessage()->isError);
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    presenter.answers = {1};
    store.files().createNewDatabase();
    const QStringList autoNames = filesIn(autoFolder());
    ASSERT_EQ(autoNames.size(), 2) << autoNames.join(QLatin1Char('|')).toStdString();

    const QString title = safeFileTitle(name);
    for (const QString& file : manualNames + autoNames) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_LE(file.toUtf8().size(), maxFileNameBytes);
        EXPECT_TRUE(file.startsWith(title));
    }
    EXPECT_EQ(title.toUtf8().size(), maxFileTitleBytes);
}

} // namespace
} // namespace qvl::test
