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
        UserDefaults defaults(path);
        QStringList seen;
        QObject::connect(&defaults, &UserDefaults::changed, [&](const QString& key) { seen << key; });
        defaults.setValue(QStringLiteral("qvl.autoBackup.enabled"), false);
        defaults.setValue(QStringLiteral("qvl.autoBackup.keep"), 20);
        defaults.setValue(QStringLiteral("qvl.recentDatabases"), QStringList{QStringLiteral("/a b/c.rurozu")});
        defaults.remove(QStringLiteral("missing"));
        EXPECT_EQ(seen, (QStringList{QStringLiteral("qvl.autoBackup.enabled"), QStringLiteral("qvl.autoBackup.keep"),
                                     QStringLiteral("qvl.recentDatabases"), QStringLiteral("missing")}));
    }
    UserDefaults reopened(path);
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
    defaults.setValue(QStringLiteral("columns.width.athletes.table"), 520.0);
    defaults.remove(QStringLiteral("columns.lockedPages"));
    EXPECT_EQ(defaults.allKeys(), QStringList{QStringLiteral("columns.width.athletes.table")});
}

} // namespace
} // namespace qvl
