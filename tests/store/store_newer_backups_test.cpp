// A newer version's data is never turned into a frozen or a rewritten file
// by a restore or a Save As; a damaged file's bytes are kept aside when a
// backup is restored over it, and its backups are found in every folder the
// store writes them to.

#include "store/store_files_support.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "common/database_store_test_access.h"
#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/files/backup_file_io.h"
#include "store/backups/zip_writer.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl::test {
namespace store_newer_backups_test {
namespace {

QByteArray archiveOf(const QByteArray& document)
{
    ZipWriter zip;
    zip.add(QStringLiteral("database.json"), document);
    zip.add(QStringLiteral("README.txt"), QByteArray("backup\n"));
    return zip.archiveData();
}

QByteArray withVersion(QByteArray document, int version)
{
    return document.replace("\"schemaVersion\":4", "\"schemaVersion\":" + QByteArray::number(version));
}

QByteArray withUnknownAthleteKey(QByteArray document)
{
    return document.replace("\"firstName\":\"Ada\"", "\"firstName\":\"Ada\",\"guardianPhone\":\"555-0100\"");
}

class StoreNewerBackupsTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setScheduler(&clock);
        store.setPresenter(&presenter);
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

// The team file is open, and a backup of it that a newer version wrote is
// restored from the menu: it is restored read-only, and an hour of edits and
// an explicit save leave the team file as it was.
TEST_F(StoreNewerBackupsTest, ANewerVersionsBackupRestoresReadOnlyAndTheTeamFileStays)
{
    struct Case {
        const char* name;
        QByteArray (*make)(QByteArray document);
        const char* told;
    };
    const Case cases[] = {
        {"schema version 99", [](QByteArray d) { return withVersion(d, 99); }, "format version is 99"},
        {"an unknown key in an athlete", withUnknownAthleteKey, "athletes.guardianPhone"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        TeamDatabase db = databaseWithContent();
        db.databaseID = QUuid::createUuid();
        const QString team = writeDatabase(db, QStringLiteral("Team.rurozu"));
        store.files().openDatabase(team);
        ASSERT_EQ(store.currentPath(), team);
        ASSERT_FALSE(store.isReadOnly());
        const QByteArray teamBytes = readFile(team);

        const QString backup = pathIn(QStringLiteral("Newer.qvlbak"));
        writeFile(backup, archiveOf(item.make(qvl::encodeDatabase(db))));
        presenter.questions.clear();
        presenter.answers = {0}; // OK
        store.files().restoreBackup(backup, false);
        EXPECT_EQ(store.currentPath(), team);
        EXPECT_TRUE(store.isReadOnly());
        EXPECT_TRUE(DatabaseStoreTestAccess::readOnlyReason(store).contains(QString::fromLatin1(item.told)));
        ASSERT_EQ(presenter.questions.size(), 1u);
        EXPECT_TRUE(presenter.questions[0].detail.contains(QStringLiteral("newer version")));
        // The message says what can be done with a read-only result.
        ASSERT_TRUE(store.lastMessage());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Restored"));
        EXPECT_FALSE(store.lastMessage()->detail.contains(QStringLiteral("save to keep it")));
        EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("read-only")));
        EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("Save As")));

        ASSERT_TRUE(addAthlete(store, QStringLiteral("Edited")));
        advance(3600 * 1000);
        presenter.answers = {1}; // Cancel the offered Save As
        EXPECT_FALSE(store.save(team, false));
        settle();
        EXPECT_EQ(readFile(team), teamBytes);
        store.files().createNewDatabase();
        presenter.answers.clear();
    }
}

// Save As from a file of a newer version: the copy is written in this
// version's format, the coach is told that the newer data stays only in the
// original, and the copy opens again for writing.
TEST_F(StoreNewerBackupsTest, SaveAsFromANewerFileWritesThisVersionAndTheCopyReopensWritable)
{
    for (const int version : {5, 99}) {
        SCOPED_TRACE(version);
        const QString original = pathIn(QStringLiteral("Newer %1.rurozu").arg(version));
        const QByteArray bytes = withVersion(qvl::encodeDatabase(databaseWithContent()), version);
        writeFile(original, bytes);
        presenter.answers = {0}; // OK
        store.files().openDatabase(original);
        ASSERT_TRUE(store.isReadOnly());
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Here")));

        const QString copy = pathIn(QStringLiteral("Copy %1.rurozu").arg(version));
        presenter.saveAnswers = {copy};
        ASSERT_TRUE(store.saveAs());
        EXPECT_FALSE(store.isReadOnly());
        ASSERT_TRUE(store.lastMessage());
        EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("stays only in the original")));
        EXPECT_EQ(qvl::decodeDatabase(readFile(copy)).schemaVersion, TeamDatabase().schemaVersion);
        EXPECT_EQ(readFile(original), bytes);
        // An undo step taken back still writes this version.
        store.undo();
        advance(StoreTimings().autosaveMs);
        EXPECT_EQ(qvl::decodeDatabase(readFile(copy)).schemaVersion, TeamDatabase().schemaVersion);

        ASSERT_FALSE(store.isDirty());
        store.files().createNewDatabase(); // lets go of the copy's lock
        presenter.questions.clear();
        DatabaseStore reopened;
        reopened.setPresenter(&presenter);
        reopened.files().openDatabase(copy);
        EXPECT_EQ(reopened.currentPath(), copy);
        EXPECT_FALSE(reopened.isReadOnly()) << DatabaseStoreTestAccess::readOnlyReason(reopened).toStdString();
        EXPECT_TRUE(presenter.questions.empty());
    }
}

// ----- a damaged file ---------------------------------------------------------------------------

// A database whose preferences keep its backups in a folder of their own;
// the file is then cut short, and only that folder holds a backup.
TEST_F(StoreNewerBackupsTest, ADamagedFilesBackupInItsPreferencesFolderIsOfferedAndItsBytesAreKeptOnRestore)
{
    struct Case {
        const char* name;
        bool bytesNameTheFolder; // the cut leaves the preferences in the file
        bool writeProtected;     // the folder is read only (a write-protected stick)
    };
    const Case cases[] = {
        {"the damaged bytes name the folder", true, false},
        {"only this computer's settings name it", false, false},
        {"the damaged bytes name a write-protected folder", true, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        UserDefaults::standard().remove(QStringLiteral("qvl.backupFolders"));
        const QString own = pathIn(QStringLiteral("%1 backups").arg(QString::fromLatin1(item.name)));
        ASSERT_TRUE(QDir().mkpath(own));
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        TeamDatabase db = databaseWithContent();
        db.preferences.backupDirectory = own;
        const QString path = writeDatabase(db, QStringLiteral("%1/Lions.rurozu").arg(QString::fromLatin1(item.name)));
        store.files().openDatabase(path);
        ASSERT_TRUE(store.backUpNow());
        ASSERT_TRUE(addAthlete(store, QStringLiteral("After the backup")));
        ASSERT_TRUE(store.save(path, true));
        if (!item.bytesNameTheFolder)
            // A file written before this computer remembered the folder
            // would not help: the setting is what the search goes by.
            ASSERT_FALSE(UserDefaults::standard().stringListValue(QStringLiteral("qvl.backupFolders")).isEmpty());
        else
            UserDefaults::standard().remove(QStringLiteral("qvl.backupFolders"));
        store.files().createNewDatabase();
        ASSERT_TRUE(QDir(defaultBackupsFolder()).entryList({QStringLiteral("*.qvlbak")}, QDir::Files).isEmpty());

        const QByteArray whole = readFile(path);
        const qsizetype preferencesAt = whole.indexOf("\"preferences\"");
        ASSERT_GT(preferencesAt, 0);
        const QByteArray damaged =
            item.bytesNameTheFolder ? whole.left(whole.indexOf("\"results\"")) : whole.left(preferencesAt - 2);
        ASSERT_EQ(damaged.contains(own.toUtf8()), item.bytesNameTheFolder);
        writeFile(path, damaged);
        if (item.writeProtected)
            QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        presenter.questions.clear();
        presenter.answers = {0}; // Restore Backup
        store.files().openDatabase(path);
        ASSERT_EQ(presenter.questions.size(), 1u);
        EXPECT_TRUE(presenter.questions[0].buttons.contains(QStringLiteral("Restore Backup")));
        ASSERT_EQ(store.currentPath(), path);
        EXPECT_FALSE(hasAthlete(qvl::encodeDatabase(store.db()), QStringLiteral("After the backup")));

        // The damaged bytes are kept, unchanged, before the restored database
        // is saved over them, and the message says where.
        ASSERT_TRUE(store.lastMessage());
        const QString detail = store.lastMessage()->detail;
        const qsizetype at = detail.indexOf(QStringLiteral("kept, unchanged, in "));
        ASSERT_GE(at, 0) << detail.toStdString();
        QString kept = detail.mid(at + QStringLiteral("kept, unchanged, in ").size());
        kept.chop(1); // the full stop
        EXPECT_EQ(readFile(kept), damaged);
        advance(StoreTimings().autosaveMs);
        ASSERT_TRUE(store.save(path, true));
        EXPECT_EQ(readFile(kept), damaged);
        EXPECT_NE(readFile(path), damaged);
        store.files().createNewDatabase();
    }
}

} // namespace
} // namespace store_newer_backups_test
} // namespace qvl::test
