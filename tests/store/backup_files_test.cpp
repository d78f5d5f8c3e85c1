// The backup files on their own, without a store: which automatic backups
// pruning keeps, the settings, what a backup file holds, and which backup a
// damaged database file leads to.

#include "store/store_files_support.h"
#include "store/document/document_coding.h"

#include "platform/user_defaults.h"
#include "store/backups/backup_files.h"
#include "store/backups/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qvl::test {
namespace backup_files_test {
namespace {

// Builds backup archives in memory, plants them on disk under chosen names and ages, and checks
// what the backup code makes of them. Each archive starts as a database with a known ID, is zipped
// in memory, and is written either to a path of its own or into the folder the fixture prepares.
// The search tests then write a cut-off database file and compare the backups found for it, as a
// list of names, with the list expected. The pruning test needs only file names and dates, and the
// settings test only the stored values.
QByteArray archiveOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter zip;
    for (const auto& [name, bytes] : members)
        zip.add(name, bytes);
    return zip.archiveData();
}

// Replaces only the ID; the rest is the shared sample content, so a test that expects a backup to
// be refused for its ID has nothing else to blame.
TeamDatabase databaseWithID(const QUuid& id)
{
    TeamDatabase db = databaseWithContent();
    db.databaseID = id;
    return db;
}

// The document sits at the top level of the archive under the name the reader looks for. The text
// file beside it is a member that must not count as a document.
QByteArray backupOf(const TeamDatabase& db)
{
    return archiveOf({{QStringLiteral("database.json"), qvl::encodeDatabase(db)},
                      {QStringLiteral("README.txt"), QByteArray("backup\n")}});
}

// Two databases whose IDs share the first 8 digits, which is all a backup's
// name holds of them.
const QUuid lionsID = QUuid::fromString(QStringLiteral("1A2B3C4D-0000-4000-8000-000000000001"));
// Differs from the Lions ID in the last digit alone, so only the full ID inside the backup can
// tell the two apart.
const QUuid lookalikeID = QUuid::fromString(QStringLiteral("1A2B3C4D-0000-4000-8000-000000000002"));
const QString lionsMark = QStringLiteral("Lions [1A2B3C4D]");

class BackupFilesTest : public StoreFilesTest {
protected:
    // A file at `name` in the backups folder (made as the store makes it),
    // dated `hoursAgo`.
    QString backupAt(const QString& name, const QByteArray& bytes, int hoursAgo) const
    {
        // The name may start with "Auto/", since folder() has already made that subfolder by the
        // time the file is written.
        const QString path = folder() + QLatin1Char('/') + name;
        writeFile(path, bytes);
        // Must follow the write, which would set the time to now. An hoursAgo of 3 dates the file
        // 10800 seconds back.
        setModified(path, QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo));
        return path;
    }
    static QString folder()
    {
        const QString folder = defaultBackupsFolder();
        // Also creates the backups folder itself, as mkpath makes missing parents. Every call
        // repeats this, so a test may delete the folder and simply call folder() again.
        QDir().mkpath(folder + QStringLiteral("/Auto"));
        // Sets the mode outright, so that it does not depend on the umask the tests run under.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }
    // The damaged file: a document cut short after its first keys.
    QString damagedFile(const QByteArray& start) const
    {
        // The base name matters: "Lions" is the title the search falls back on when the bytes hold
        // no ID.
        const QString path = pathIn(QStringLiteral("Lions.rurozu"));
        writeFile(path, start);
        return path;
    }
    // Keeps the order of the search result and marks unreadable files, so one list comparison
    // checks which backups were found, their order and their state. Folders are dropped: a file in
    // Auto shows by its bare name.
    static QStringList namesOf(const CheckedBackups& checked)
    {
        QStringList names;
        for (const auto& [path, check] : checked)
            names << QFileInfo(path).fileName() + (check.readable ? QString() : QStringLiteral(" (damaged)"));
        return names;
    }
};

TEST_F(BackupFilesTest, ABackupFileIsReadableDamagedOrNoBackupAtAll)
{
    const QByteArray good = backupOf(databaseWithID(lionsID));
    // Readable and damaged are not opposites: a text file, or an archive without a document, is
    // neither. A missing file counts as damaged although it is no archive.
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: no file
        bool isArchive;
        bool hasDocumentMember;
        bool readable;
        bool damaged;
    };
    // The half archive keeps its first bytes but loses the central directory, which a zip holds at
    // its end; it is therefore still an archive, but no document member is found in it.
    const Case cases[] = {
        {"a backup", good, true, true, true, false},
        {"the document in a folder of the archive",
         archiveOf({{QStringLiteral("Lions/database.json"), qvl::encodeDatabase(databaseWithID(lionsID))}}),
         true, true, true, false},
        {"cut in half", good.left(good.size() / 2), true, false, false, true},
        {"a document that is not JSON", archiveOf({{QStringLiteral("database.json"), QByteArray("{ not json")}}), true,
         true, false, true},
        {"an archive without a document", archiveOf({{QStringLiteral("README.txt"), QByteArray("hello\n")}}), true,
         false, false, false},
        {"not an archive", QByteArray("Quorvel backup of Lions\n"), false, false, false, false},
        {"no file", std::nullopt, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pathIn(QStringLiteral("%1.qvlbak").arg(QString::fromLatin1(c.name)));
        if (c.bytes)
            writeFile(path, *c.bytes);
        const BackupCheck check = checkBackup(path);
        EXPECT_EQ(check.isArchive, c.isArchive);
        EXPECT_EQ(check.hasDocumentMember, c.hasDocumentMember);
        EXPECT_EQ(check.readable, c.readable);
        EXPECT_EQ(check.damaged, c.damaged);
        // An ID is expected only from a readable backup. The member that is not JSON is found, yet
        // yields none.
        EXPECT_EQ(check.databaseID, c.readable ? std::optional<QUuid>(lionsID) : std::nullopt);
    }
}

// The newest backup of this database that can be read, with every newer one
// of it that cannot; a backup of another database is never offered, even
// one whose name holds the same 8 digits of the ID.
TEST_F(BackupFilesTest, ADamagedFileLeadsToItsOwnDatabasesNewestReadableBackup)
{
    const QByteArray lions = backupOf(databaseWithID(lionsID));
    // The newest file, with the right title and the right 8 digits, but another database inside:
    // the name alone would let it through.
    backupAt(lionsMark + QStringLiteral("-20240105-100000.qvlbak"), backupOf(databaseWithID(lookalikeID)), 1);
    backupAt(QStringLiteral("Lions [99999999]-20240105-090000.qvlbak"), backupOf(databaseWithID(QUuid::createUuid())),
             1);
    // Half an archive gives up no ID to compare, so its name has to vouch for it. It is listed as
    // damaged, and the search goes on to older files.
    backupAt(QStringLiteral("Auto/") + lionsMark + QStringLiteral(" (auto 20240104-100000).qvlbak"),
             lions.left(lions.size() / 2), 2);
    backupAt(lionsMark + QStringLiteral("-20240103-100000.qvlbak"), lions, 3);
    // Readable and of the right database, but older than the readable one above, where the list
    // ends; it must not appear.
    backupAt(lionsMark + QStringLiteral("-20240102-100000.qvlbak"), lions, 4);

    // The JSON stops inside a string, so the ID has to be recovered from an incomplete document.
    // It is in lower case here, while the backup names carry it in upper case.
    const QString path = damagedFile("{\"databaseID\":\"1a2b3c4d-0000-4000-8000-000000000001\",\"name\":\"Lio");
    EXPECT_EQ(namesOf(findBackupsOfDamagedFile(path, folder())),
              QStringList({lionsMark + QStringLiteral(" (auto 20240104-100000).qvlbak (damaged)"),
                           lionsMark + QStringLiteral("-20240103-100000.qvlbak")}));
}

// Bytes cut before the ID leave the file's name to go by: the backups of
// that title, of whatever kind, and not those of a title that merely
// begins alike.
TEST_F(BackupFilesTest, WithoutItsIDADamagedFileIsMatchedByItsTitle)
{
    const QByteArray lions = backupOf(databaseWithID(lionsID));
    struct Case {
        QString name;
        bool matches;
    };
    const Case cases[] = {
        {lionsMark + QStringLiteral("-20240105-100000.qvlbak"), true},
        {QStringLiteral("Lions-20240105-100000.qvlbak"), true},
        {QStringLiteral("Auto/Lions (auto 20240105-100000).qvlbak"), true},
        {QStringLiteral("Lions Masters-20240105-100000.qvlbak"), false},
        {QStringLiteral("LionsClub-20240105-100000.qvlbak"), false},
    };
    // Ends inside the first key, before any ID.
    const QString path = damagedFile("{\"athl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Clears the previous case's backup, which would otherwise be found again; backupAt makes
        // the folder anew through folder().
        QDir(folder()).removeRecursively();
        backupAt(c.name, lions, 1);
        EXPECT_EQ(namesOf(findBackupsOfDamagedFile(path, folder())),
                  c.matches ? QStringList{QFileInfo(c.name).fileName()} : QStringList{});
    }
}

// The folder the damaged bytes name is searched only when others cannot
// write to it: one they can may hold a "backup" planted there.
TEST_F(BackupFilesTest, AFolderOthersCanWriteToIsNotSearched)
{
    const QString named = pathIn(QStringLiteral("Team backups"));
    ASSERT_TRUE(QDir().mkpath(named));
    const QString backup = named + QLatin1Char('/') + lionsMark + QStringLiteral("-20240105-100000.qvlbak");
    writeFile(backup, backupOf(databaseWithID(lionsID)));
    // The folder's path is complete and the cut comes in the next key, so the bytes yield both the
    // ID and the folder to search.
    const QString path = damagedFile("{\"databaseID\":\"1A2B3C4D-0000-4000-8000-000000000001\",\"preferences\":{"
                                     "\"backupDirectory\":\""
                                     + named.toUtf8() + "\",\"x");
    const struct {
        const char* name;
        QFileDevice::Permissions mode;
        bool searched;
    } cases[] = {
        {"the owner's", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner, true},
        {"open to others",
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
             | QFileDevice::WriteOther | QFileDevice::ExeOther,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::setPermissions(named, c.mode));
        // The default folder holds no backup in this test, so anything found comes from the named
        // one.
        const CheckedBackups checked = findBackupsOfDamagedFile(path, folder());
        // Fatal on a mismatch, because the next check reads the first element.
        ASSERT_EQ(checked.size(), c.searched ? 1u : 0u);
        if (c.searched)
            EXPECT_EQ(checked[0].first, backup);
    }
    // The last case leaves the folder open to others; this puts the owner's mode back.
    QFile::setPermissions(named, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BackupFilesTest, AutomaticPruningKeepsEachGroupOfTheTitle)
{
    // The class name is needed: within its own initializer the local variable already hides the
    // method.
    const QString folder = BackupFilesTest::folder() + QStringLiteral("/Auto");
    // A fixed start keeps the ages, counted in days, independent of the clock.
    const QDateTime base(QDate(2024, 1, 1), QTime(10, 0), QTimeZone::utc());
    struct Item {
        QString name;
        int age;
        bool survives;
    };
    // With 3 kept, ages 1 to 3 stay and 4 and 5 go. Counted apart, the three auto and two after
    // import files would all stay, so the table proves they share one count. The unsaved files are
    // older than the two deleted ones, yet three stay, as they have a count of their own. The
    // files never touched are the oldest of all, so a name wrongly taken into a group would be the
    // first to go.
    const Item items[] = {
        // auto and after import together: keep 3
        {QStringLiteral("Lions (auto 20240105-100000).qvlbak"), 1, true},
        {QStringLiteral("Lions (after import 20240104-100000).qvlbak"), 2, true},
        {QStringLiteral("Lions (auto 20240103-100000).qvlbak"), 3, true},
        {QStringLiteral("Lions (after import 20240102-100000).qvlbak"), 4, false},
        {QStringLiteral("Lions (auto 20240101-100000).qvlbak"), 5, false},
        // never-saved work among itself: keep 3
        {QStringLiteral("Lions (unsaved 20230105-100000).qvlbak"), 10, true},
        {QStringLiteral("Lions (unsaved 20230104-100000).qvlbak"), 11, true},
        {QStringLiteral("Lions (unsaved 20230103-100000).qvlbak"), 12, true},
        {QStringLiteral("Lions (unsaved 20230102-100000).qvlbak"), 13, false},
        // never touched
        {QStringLiteral("Lions (Masters) (auto 20220101-100000).qvlbak"), 50, true},
        {QStringLiteral("Lions (auto 20220101-100000).QVLBAK"), 50, true},
        {QStringLiteral(".Lions (auto 20220101-100000).qvlbak"), 50, true},
        {QStringLiteral("Lions (manual 20220101-100000).qvlbak"), 50, true},
        {QStringLiteral("Lions (auto 2022010-100000).qvlbak"), 50, true},
        {QStringLiteral("Lions-20220101-100000.qvlbak"), 50, true},
        {QStringLiteral("Tigers (auto 20220101-100000).qvlbak"), 50, true},
    };
    for (const Item& item : items) {
        // One byte is enough: files that are no archives are pruned all the same, so pruning does
        // not depend on what they hold.
        writeFile(folder + QLatin1Char('/') + item.name, "x");
        setModified(folder + QLatin1Char('/') + item.name, base.addDays(-item.age));
    }

    pruneAutoBackups(folder, QStringLiteral("Lions"), 3);

    for (const Item& item : items)
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + item.name), item.survives) << item.name.toStdString();
}

TEST_F(BackupFilesTest, KeepSettingsBelowOneMeanTwenty)
{
    // Zero and a negative number both give the default, which is 20 for the number kept and 10 for
    // the minutes between backups.
    for (const QVariant& setting : {QVariant(0), QVariant(-3)}) {
        UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.keep"), setting);
        EXPECT_EQ(AutoBackupPreferences::keep(), 20);
        UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.intervalMin"), setting);
        EXPECT_EQ(AutoBackupPreferences::intervalMinutes(), 10);
    }
    // A value of 5 is used as it stands, so 20 is a fallback and not a lower limit.
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.keep"), 5);
    EXPECT_EQ(AutoBackupPreferences::keep(), 5);
    // A setting that is absent gives the same 20 as one that is out of range.
    UserDefaults::standard().remove(QStringLiteral("qvl.autoBackup.keep"));
    EXPECT_EQ(AutoBackupPreferences::keep(), 20);
}

} // namespace
} // namespace backup_files_test
} // namespace qvl::test
