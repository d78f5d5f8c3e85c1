// A zone fetched again on the token its last fetch handed out, nothing
// changed since: answered from the looks at its files, with nothing opened
// or read, alone or within a batch. And what those looks alone cannot tell
// still makes the whole fetch: another writer's first line, a token that
// is not the last one, the zone's folder replaced by a link, a log come
// while the folder's times were put back (found once its listing is more
// than moments old).

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/qstring_printer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace folder_cloud_unchanged_zone_test {

using namespace qvl;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString ourID = QStringLiteral("eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee");
const QString peerID = QStringLiteral("ffffffffffffffffffffffffffffffff");
const QString secondPeerID = QStringLiteral("abababababababababababababababab");

CloudRecord item(const QString& name)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), QByteArray("payload"));
    return r;
}

QStringList namesIn(const CloudZoneChanges& changes)
{
    QStringList names;
    for (const CloudRecord& r : changes.records)
        names << r.recordID().recordName;
    names.sort();
    return names;
}

// What a service brings of the writers' folder to this computer's copy of
// it: each file new there or of another size, put in place whole.
void bring(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (QFileInfo(target).exists() && QFileInfo(target).size() == QFileInfo(path).size())
            continue;
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

// Every file and folder below `path`, and `path` itself, with both times
// set an hour back: on a mount that reports the modification time as the
// change time, the folder then looks as if nothing had happened for long.
void setTimesBack(const QString& path)
{
    const qint64 past = QDateTime::currentSecsSinceEpoch() - 3600;
    const timespec times[2] = {{time_t(past), 0}, {time_t(past), 0}};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(it.next()).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Opens and reads of the files watched (and of those in the folders
// watched), as the kernel reports them: a look at a file's times is none.
class Opens {
public:
    Opens() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Opens() { ::close(m_fd); }
    Opens(const Opens&) = delete;
    Opens& operator=(const Opens&) = delete;
    bool watch(const QString& folder)
    {
        return m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    // The events since the last call.
    int taken()
    {
        int events = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return events;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++events;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

class UnchangedZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(peer.createAccount().status, CloudAccountStatus::available);
        peer.modifyZones({zone}, {});
        ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("a"))}, {}, QDateTime::currentDateTimeUtc())
                         .saves.value(0)
                         .error);
        bring(shared, copy);
    }

    // The writers write in their folder; this computer reads its own copy
    // of it, as a service keeps one (what they wrote is not this program's).
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString copy = dir.filePath(QStringLiteral("copy"));
    const FolderCloudStore peer{shared, QStringLiteral("Production"), peerID, dir.filePath(QStringLiteral("peer"))};
    const FolderCloudStore second{shared, QStringLiteral("Production"), secondPeerID,
                                  dir.filePath(QStringLiteral("second"))};
    const FolderCloudStore ours{copy, QStringLiteral("Production"), ourID, dir.filePath(QStringLiteral("ours"))};
};

TEST_F(UnchangedZoneTest, AZoneLeftAsItWasIsAnsweredWithNothingOpenedAloneOrInABatch)
{
    const CloudZoneChanges first = ours.zoneChanges(zone, {}, 400);
    ASSERT_EQ(namesIn(first), QStringList{QStringLiteral("a")});
    ASSERT_FALSE(first.moreComing);

    // The log and the records folder: the zone's folder itself is listed
    // again while its last change is moments old, as it is here.
    const QString folder = ours.zoneFolder(zone.zoneName);
    Opens opens;
    ASSERT_TRUE(opens.watch(folder + QStringLiteral("/changes-") + peerID + QStringLiteral(".log")));
    ASSERT_TRUE(opens.watch(folder + QStringLiteral("/records")));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "alone" : "in a batch");
        CloudZoneChanges again;
        if (round == 0) {
            again = ours.zoneChanges(zone, first.token, 400);
        } else {
            const auto answers = ours.zonesChanges({CloudZoneFetch{zone, first.token}}, 400);
            ASSERT_EQ(answers.size(), 1u);
            ASSERT_FALSE(answers[0].error);
            ASSERT_TRUE(answers[0].changes);
            again = *answers[0].changes;
        }
        // What the whole fetch answers for a zone left as it was.
        EXPECT_EQ(again.token, first.token);
        EXPECT_TRUE(again.records.isEmpty());
        EXPECT_TRUE(again.deletedIDs.isEmpty());
        EXPECT_TRUE(again.lostOwnSaves.isEmpty());
        EXPECT_FALSE(again.moreComing);
        EXPECT_EQ(opens.taken(), 0) << "a zone left as it was costs looks at its files, no open or read";
    }
}

// What a look at the files the last fetch began with does not tell: each
// case changes the zone after an unchanged fetch, then fetches on the
// token that fetch answered.
TEST_F(UnchangedZoneTest, WhatTheLooksCannotTellMakesTheWholeFetch)
{
    const QString folder = ours.zoneFolder(zone.zoneName);
    const QString moved = dir.filePath(QStringLiteral("moved-away"));
    const struct {
        const char* what;
        // Changes the folder; answers the token to fetch on.
        std::function<QByteArray(const QByteArray& last)> change;
        QStringList names;
        bool fails;
    } cases[] = {
        {"another writer's first line in the zone, its log new beside the one read",
         [&](const QByteArray& last) {
             EXPECT_FALSE(second.modifyRecords({item(QStringLiteral("b"))}, {}, QDateTime::currentDateTimeUtc())
                              .saves.value(0)
                              .error);
             bring(shared, copy);
             return last;
         },
         {QStringLiteral("b")}, false},
        {"a token other than the one the last fetch ended on",
         [&](const QByteArray& last) {
             EXPECT_FALSE(peer.modifyRecords({item(QStringLiteral("c"))}, {}, QDateTime::currentDateTimeUtc())
                              .saves.value(0)
                              .error);
             bring(shared, copy);
             // Fetched on by another page first: the last fetch ended past c.
             EXPECT_EQ(namesIn(ours.zoneChanges(zone, last, 400)), QStringList{QStringLiteral("c")});
             return last;
         },
         {QStringLiteral("c")}, false},
        {"the zone's folder replaced by a link to where it went",
         [&](const QByteArray& last) {
             EXPECT_TRUE(QDir().rename(folder, moved));
             EXPECT_TRUE(QFile::link(moved, folder));
             return last;
         },
         {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CloudZoneChanges first = ours.zoneChanges(zone, {}, 400);
        ASSERT_FALSE(first.moreComing);
        const CloudZoneChanges unchanged = ours.zoneChanges(zone, first.token, 400);
        ASSERT_EQ(unchanged.token, first.token);
        ASSERT_TRUE(unchanged.records.isEmpty());

        const QByteArray token = c.change(unchanged.token);
        if (c.fails) {
            EXPECT_THROW(ours.zoneChanges(zone, token, 400), CloudError);
            continue;
        }
        const CloudZoneChanges after = ours.zoneChanges(zone, token, 400);
        EXPECT_EQ(namesIn(after), c.names);
        EXPECT_NE(after.token, token);
        // Left as it is now, the zone is unchanged again on the new token.
        EXPECT_EQ(ours.zoneChanges(zone, after.token, 400).token, after.token);
    }
}

// On a mount that reports the modification time as the change time, a
// log that comes while its folder's times are put back shows in no look
// at the folder: the zone's logs are listed again once the listing is more
// than moments old, and the log is read then, on the token of an unchanged
// fetch as on any other.
TEST_F(UnchangedZoneTest, ALogComeWhileTheFolderLooksAsItDidIsFoundOnceItsListingIsDue)
{
    folder_cloud_store::setChangeTimesMirrored(true);
    const auto restore = qScopeGuard([] { folder_cloud_store::setChangeTimesMirrored(false); });
    const QString folder = ours.zoneFolder(zone.zoneName);
    setTimesBack(folder);
    const CloudZoneChanges first = ours.zoneChanges(zone, {}, 400);
    ASSERT_EQ(namesIn(first), QStringList{QStringLiteral("a")});
    ASSERT_EQ(ours.zoneChanges(zone, first.token, 400).token, first.token);

    ASSERT_FALSE(second.modifyRecords({item(QStringLiteral("b"))}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    bring(shared, copy);
    setTimesBack(folder);

    QStringList found;
    const QDeadlineTimer deadline(120'000);
    while (found.isEmpty() && !deadline.hasExpired()) {
        found = namesIn(ours.zoneChanges(zone, first.token, 400));
        if (found.isEmpty())
            QThread::msleep(200);
    }
    EXPECT_EQ(found, QStringList{QStringLiteral("b")});
}

} // namespace folder_cloud_unchanged_zone_test
