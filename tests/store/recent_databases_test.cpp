// The recent databases of this computer and which of them is reopened at
// launch.

#include "store/document/recent_databases.h"

#include "platform/user_defaults.h"
#include "store/store_files_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace qvl::test {
namespace recent_databases_test {
namespace {

using RecentDatabasesTest = StoreFilesTest;

const QString recentKey = QStringLiteral("qvl.recentDatabases");

TEST_F(RecentDatabasesTest, TheTenNewestAreKeptWithoutDuplicates)
{
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << writeDatabase(databaseWithContent(), QStringLiteral("Club %1.rurozu").arg(i));
    for (const QString& path : paths)
        RecentDatabases::record(path);
    QStringList expected = paths.mid(1);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(RecentDatabases::existing(), expected);

    RecentDatabases::record(paths[5]);
    RecentDatabases::record(paths[5]);
    QStringList stored = UserDefaults::standard().stringListValue(recentKey);
    EXPECT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.count(QUrl::fromLocalFile(paths[5]).toString(QUrl::FullyEncoded)), 1);
    // Absolute file URLs, spaces percent-encoded.
    EXPECT_EQ(stored.first(), QUrl::fromLocalFile(paths[5]).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(stored.first().startsWith(QLatin1String("file:///")));
    EXPECT_TRUE(stored.first().endsWith(QLatin1String("/Club%205.rurozu")));

    // A missing file is hidden but stays stored, and shows again when back.
    const QByteArray bytes = readFile(paths[5]);
    QFile::remove(paths[5]);
    EXPECT_FALSE(RecentDatabases::existing().contains(paths[5]));
    EXPECT_EQ(UserDefaults::standard().stringListValue(recentKey).size(), 10);
    writeFile(paths[5], bytes);
    EXPECT_EQ(RecentDatabases::existing().first(), paths[5]);

    // Anything that is no list of file URLs reads as nothing.
    UserDefaults::standard().setValue(recentKey, 42);
    EXPECT_TRUE(RecentDatabases::existing().isEmpty());
    UserDefaults::standard().setValue(recentKey,
                                      QStringList{QStringLiteral("not a url"), QStringLiteral("https://x.org/a.rurozu")});
    EXPECT_TRUE(RecentDatabases::existing().isEmpty());
}

// At launch a database is reopened by itself only where the user would
// expect it: never a backup (restoring is asked for), a file in the trash or
// a file that is imported rather than opened.
TEST_F(RecentDatabasesTest, OnlyADatabaseOutOfTheTrashReopensAtLaunch)
{
    const QString homeTrash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    struct Case {
        QString path;
        bool reopens;
    };
    const Case cases[] = {
        {QStringLiteral("/teams/Lions.rurozu"), true},
        {QStringLiteral("/teams/Lions.RUROZU"), true},
        {QStringLiteral("/teams/Lions-20240101-101010.qvlbak"), false},
        {QStringLiteral("/teams/Lions.QVLBAK"), false},
        {QStringLiteral("/teams/meet.hy3"), false},
        {QStringLiteral("/teams/Roster.CSV"), false},
        {QStringLiteral("/teams/archive.zip"), false},
        {homeTrash + QStringLiteral("/Lions.rurozu"), false},
        {QStringLiteral("/media/stick/.Trash/files/Lions.rurozu"), false},
        {QStringLiteral("/media/stick/.Trash-1000/files/Lions.rurozu"), false},
        {QStringLiteral("/media/stick/./.Trash-1000/../teams/Lions.rurozu"), true},
        // Folders named like a trash are not one.
        {QStringLiteral("/teams/Trash/Lions.rurozu"), true},
        {QStringLiteral("/teams/.Trashy/Lions.rurozu"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(RecentDatabases::reopensAtLaunch(c.path), c.reopens);
    }

    // The newest one that reopens, passing over newer ones that do not and
    // files that are gone.
    EXPECT_EQ(RecentDatabases::toReopen(), std::nullopt);
    const QString older = writeDatabase(databaseWithContent(), QStringLiteral("Older.rurozu"));
    const QString wanted = writeDatabase(databaseWithContent(), QStringLiteral("Wanted.rurozu"));
    const QString gone = writeDatabase(databaseWithContent(), QStringLiteral("Gone.rurozu"));
    const QString backup = pathIn(QStringLiteral("Wanted-20240101-101010.qvlbak"));
    writeFile(backup, "zip");
    for (const QString& path : {older, wanted, gone, backup})
        RecentDatabases::record(path);
    QFile::remove(gone);
    EXPECT_EQ(RecentDatabases::toReopen(), wanted);
}

} // namespace
} // namespace recent_databases_test
} // namespace qvl::test
