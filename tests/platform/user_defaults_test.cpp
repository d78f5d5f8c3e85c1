/*
 * Checks a settings store kept in an ini file: typed values come back from the file, writes and
 * removals are announced, and keys follow the settings file's rules. Each test works in its own
 * temporary directory, writes through one UserDefaults and reads from it or from a second one on
 * the same path. The second one is made only once the first has been destroyed or flushed, as
 * writes reach the file later than they show in the object.
 */
#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(UserDefaults, TypedValuesSurviveAReopenAndEveryWriteIsAnnounced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    {
        // The inner scope ends this object before the path is opened again, so its writes have to
        // be in the file by then.
        UserDefaults defaults(path);
        QStringList seen;
        QObject::connect(&defaults, &UserDefaults::changed, [&](const QString& key) { seen << key; });
        defaults.setValue(QStringLiteral("qvl.autoBackup.enabled"), false);
        defaults.setValue(QStringLiteral("qvl.autoBackup.keep"), 20);
        defaults.setValue(QStringLiteral("qvl.recentDatabases"), QStringList{QStringLiteral("/a b/c.rurozu")});
        // No such key is stored, yet the removal is announced like a write, as the fourth entry
        // below.
        defaults.remove(QStringLiteral("missing"));
        EXPECT_EQ(seen, (QStringList{QStringLiteral("qvl.autoBackup.enabled"), QStringLiteral("qvl.autoBackup.keep"),
                                     QStringLiteral("qvl.recentDatabases"), QStringLiteral("missing")}));
    }
    UserDefaults reopened(path);
    // The fallback is the opposite of the stored value, so a value lost on the way would show.
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("qvl.autoBackup.enabled"), true));
    EXPECT_EQ(reopened.integerValue(QStringLiteral("qvl.autoBackup.keep"), 0), 20);
    EXPECT_EQ(reopened.stringListValue(QStringLiteral("qvl.recentDatabases")), QStringList{QStringLiteral("/a b/c.rurozu")});
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("absent"), true));
    EXPECT_EQ(reopened.stringValue(QStringLiteral("absent"), QStringLiteral("auto")), QStringLiteral("auto"));
}

TEST(UserDefaults, ListsEveryStoredKeyOnce)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    defaults.setValue(QStringLiteral("columns.width.athletes.table"), 500.0);
    defaults.setValue(QStringLiteral("columns.lockedPages"), QStringList{QStringLiteral("athletes")});
    // The second write replaces the first and the other key is removed, so one of the two keys is
    // left.
    defaults.setValue(QStringLiteral("columns.width.athletes.table"), 520.0);
    defaults.remove(QStringLiteral("columns.lockedPages"));
    EXPECT_EQ(defaults.allKeys(), QStringList{QStringLiteral("columns.width.athletes.table")});
}

// Reads answer from what was written at once; the file is written behind,
// and another instance made after a flush reads every write, in order, with
// the settings file's own rules for keys (slashes, a key's subkeys).
TEST(UserDefaults, AnotherInstanceAfterAFlushReadsWhatTheFirstOneShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    UserDefaults defaults(path);
    for (int i = 1; i <= 200; ++i)
        defaults.setValue(QStringLiteral("count"), i);
    defaults.setValue(QStringLiteral("columns/athletes"), 1);
    // A subkey two levels down: the removal of "columns" below takes it along with
    // "columns/athletes". "columnsLocked" merely begins with the same letters and stays.
    defaults.setValue(QStringLiteral("columns/meets/width"), 2);
    defaults.setValue(QStringLiteral("columnsLocked"), true);
    // Outer slashes are dropped and doubled ones count as one, so this is stored as "window/size".
    defaults.setValue(QStringLiteral("/window//size/"), QStringLiteral("800x600"));
    defaults.remove(QStringLiteral("columns"));

    const QStringList expected{QStringLiteral("columnsLocked"), QStringLiteral("count"), QStringLiteral("window/size")};
    EXPECT_EQ(defaults.allKeys(), expected);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("count")), 200);
    EXPECT_FALSE(defaults.contains(QStringLiteral("columns/meets/width")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("window/size")), QStringLiteral("800x600"));
    // Lookups tidy the key in the same way as writes do.
    EXPECT_TRUE(defaults.contains(QStringLiteral("/window/size")));

    defaults.flush();
    const UserDefaults other(path);
    EXPECT_EQ(other.allKeys(), expected);
    EXPECT_EQ(other.integerValue(QStringLiteral("count")), 200);
    EXPECT_TRUE(other.boolValue(QStringLiteral("columnsLocked")));
    EXPECT_EQ(other.stringValue(QStringLiteral("window/size")), QStringLiteral("800x600"));

    // Removing no key removes every key, in the file too.
    defaults.remove(QString());
    EXPECT_TRUE(defaults.allKeys().isEmpty());
    defaults.flush();
    EXPECT_TRUE(UserDefaults(path).allKeys().isEmpty());
}

} // namespace
} // namespace qvl
