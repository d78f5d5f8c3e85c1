// A zone fetched again on the token its last fetch handed out, nothing
// changed since: answered from a look at its folder and at its logs, with
// nothing opened, listed or read, alone or within a batch. And what those
// looks cannot tell, or tell only together, still makes the whole fetch:
// another writer's first line, a log read while it held no line, a token
// that is not the last one, the zone's folder replaced by a link, a record
// waited for, this computer's own record file lost, a log rewritten in
// place with its times put back (with and without change times of the
// mount's own), a log come while the folder's times were put back (found
// once its listing is more than moments old).

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/folder_layout.h"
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
#include <filesystem>
#include <functional>
#include <string_view>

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

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The record files of `from`'s zone folder that `to`'s lacks, brought
// alone: a service may bring a log's records before the log.
void bringRecords(const QString& from, const QString& to)
{
    QDirIterator it(from + QStringLiteral("/records"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QStringLiteral("/records/") + QFileInfo(path).fileName();
        if (!QFileInfo::exists(target))
            ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

// `bytes` written over `path` in place from its start, its modification
// time put back as it was.
void writeOverInPlace(const QString& path, const QByteArray& bytes)
{
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QStringList lostIn(const CloudZoneChanges& changes)
{
    QStringList names;
    for (const CloudRecord& r : changes.lostOwnSaves)
        names << r.recordID().recordName;
    return names;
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

// The writers write in their folder; this computer reads its own copy of
// it, as a service keeps one (what they wrote is not this program's).
struct Writers {
    void make()
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(peer.createAccount().status, CloudAccountStatus::available);
        peer.modifyZones({zone}, {});
        // The writers' folder as another copy of it will hold it, the zone
        // made and nothing in it yet.
        std::filesystem::copy(shared.toStdString(), elsewhere.toStdString(), std::filesystem::copy_options::recursive);
        ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("a"))}, {}, QDateTime::currentDateTimeUtc())
                         .saves.value(0)
                         .error);
        bring(shared, copy);
    }

    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString copy = dir.filePath(QStringLiteral("copy"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const FolderCloudStore peer{shared, QStringLiteral("Production"), peerID, dir.filePath(QStringLiteral("peer"))};
    const FolderCloudStore second{shared, QStringLiteral("Production"), secondPeerID,
                                  dir.filePath(QStringLiteral("second"))};
    const FolderCloudStore ours{copy, QStringLiteral("Production"), ourID, dir.filePath(QStringLiteral("ours"))};
    const FolderCloudStore peerElsewhere{elsewhere, QStringLiteral("Production"), peerID,
                                         dir.filePath(QStringLiteral("peer-elsewhere"))};
};

class UnchangedZoneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(w.make()); }

    Writers w;
    QTemporaryDir& dir = w.dir;
    const QString& shared = w.shared;
    const QString& copy = w.copy;
    const FolderCloudStore& peer = w.peer;
    const FolderCloudStore& second = w.second;
    const FolderCloudStore& ours = w.ours;
};

// When `path` last changed (ms since the epoch, by its times).
qint64 lastChangeMs(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    const auto ms = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000; };
    return std::max(ms(st.st_mtim), ms(st.st_ctim));
}

TEST_F(UnchangedZoneTest, AZoneLeftAsItWasIsAnsweredWithNothingOpenedAloneOrInABatch)
{
    // The zone's folder as a round finds it whose writers were there a
    // while before: its last change seconds before the first fetch.
    const QString folder = ours.zoneFolder(zone.zoneName);
    const QDeadlineTimer settling(120'000);
    while (QDateTime::currentMSecsSinceEpoch() - lastChangeMs(folder) < 2500 && !settling.hasExpired())
        QThread::msleep(50);
    const qint64 firstMs = QDateTime::currentMSecsSinceEpoch();
    const CloudZoneChanges first = ours.zoneChanges(zone, {}, 400);
    ASSERT_EQ(namesIn(first), QStringList{QStringLiteral("a")});
    ASSERT_FALSE(first.moreComing);

    // The zone's folder (a listing of it opens it), its log and its records
    // folder.
    Opens opens;
    ASSERT_TRUE(opens.watch(folder));
    ASSERT_TRUE(opens.watch(folder + QStringLiteral("/changes-") + peerID + QStringLiteral(".log")));
    ASSERT_TRUE(opens.watch(folder + QStringLiteral("/records")));
    const auto fetchAgain = [&](bool inABatch) {
        if (!inABatch)
            return ours.zoneChanges(zone, first.token, 400);
        const auto answers = ours.zonesChanges({CloudZoneFetch{zone, first.token}}, 400);
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_TRUE(!answers.empty() && !answers[0].error && answers[0].changes);
        return answers.empty() || !answers[0].changes ? CloudZoneChanges{} : *answers[0].changes;
    };
    for (const char* round : {"alone", "in a batch", "once the listing the first fetch took is due"}) {
        SCOPED_TRACE(round);
        const bool due = std::string_view(round).starts_with("once");
        // A listing is taken again past ten seconds: the fetches meanwhile,
        // as the rounds then, open nothing either.
        const QDeadlineTimer listingDue(due ? std::max<qint64>(0, firstMs + 11'000 - QDateTime::currentMSecsSinceEpoch())
                                            : 0);
        do {
            const CloudZoneChanges again = fetchAgain(std::string_view(round) == "in a batch");
            // What the whole fetch answers for a zone left as it was.
            EXPECT_EQ(again.token, first.token);
            EXPECT_TRUE(again.records.isEmpty());
            EXPECT_TRUE(again.deletedIDs.isEmpty());
            EXPECT_TRUE(again.lostOwnSaves.isEmpty());
            EXPECT_FALSE(again.moreComing);
            EXPECT_EQ(opens.taken(), 0) << "a zone left as it was costs looks at its folder and log, no open or read";
            if (!listingDue.hasExpired())
                QThread::msleep(500);
        } while (!listingDue.hasExpired());
    }
}

// What a look at the files the last fetch began with does not tell: each
// case changes the zone after an unchanged fetch, then fetches on the
// token that fetch answered (or the one it hands over).
TEST(UnchangedZone, WhatTheLooksCannotTellMakesTheWholeFetch)
{
    const QString peerLog = QStringLiteral("/changes-") + peerID + QStringLiteral(".log");
    const QString secondLog = QStringLiteral("/changes-") + secondPeerID + QStringLiteral(".log");
    const auto saved = [](const FolderCloudStore& store, const QString& name) {
        const CloudModifyResult result = store.modifyRecords({item(name)}, {}, QDateTime::currentDateTimeUtc());
        EXPECT_TRUE(result.saves.size() == 1 && !result.saves[0].error && result.saves[0].saved) << name.toStdString();
    };
    const auto folderOf = [](const Writers& w) { return w.ours.zoneFolder(zone.zoneName); };
    // The zone's folder last changed seconds before the first fetch: a look
    // at it alone tells then whether its logs are the same.
    const auto settle = [&](Writers& w) {
        const QDeadlineTimer settling(120'000);
        while (QDateTime::currentMSecsSinceEpoch() - lastChangeMs(folderOf(w)) < 2500 && !settling.hasExpired())
            QThread::msleep(50);
    };
    // The peer's log as it stands elsewhere, where its first save named z
    // instead of a: a line of the same length, written over this copy's.
    const auto rewriteToZ = [&](Writers& w, const QByteArray& last) {
        const QString folder = folderOf(w);
        saved(w.peerElsewhere, QStringLiteral("z"));
        const QByteArray other = bytesOf(w.peerElsewhere.zoneFolder(zone.zoneName) + peerLog);
        EXPECT_EQ(other.size(), QFileInfo(folder + peerLog).size()) << "a version of the log of the same size";
        EXPECT_NE(other, bytesOf(folder + peerLog));
        bringRecords(w.peerElsewhere.zoneFolder(zone.zoneName), folder);
        // The record file looked at by a fetch before the log changes.
        const CloudZoneChanges between = w.ours.zoneChanges(zone, last, 400);
        EXPECT_TRUE(between.records.isEmpty());
        writeOverInPlace(folder + peerLog, other);
        return between.token;
    };
    const struct {
        const char* what;
        // Before the first fetch (may be none).
        std::function<void(Writers&)> prepare;
        // Changes the folder; answers the token to fetch on.
        std::function<QByteArray(Writers&, const QByteArray& last)> change;
        QStringList names;
        QStringList lost;
        bool fails;
    } cases[] = {
        {"another writer's first line in the zone, its log new beside the one read", {},
         [&](Writers& w, const QByteArray& last) {
             saved(w.second, QStringLiteral("b"));
             bring(w.shared, w.copy);
             return last;
         },
         {QStringLiteral("b")}, {}, false},
        {"another writer's log come, the folder's modification time put back (its change time moves)", settle,
         [&](Writers& w, const QByteArray& last) {
             const QString folder = folderOf(w);
             struct stat before {};
             EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &before), 0);
             saved(w.second, QStringLiteral("b"));
             bring(w.shared, w.copy);
             const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
             EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
             return last;
         },
         {QStringLiteral("b")}, {}, false},
        {"a log read while it held no line, its first line written in place after its record",
         [&](Writers& w) {
             QFile log(folderOf(w) + secondLog);
             ASSERT_TRUE(log.open(QIODevice::WriteOnly));
         },
         [&](Writers& w, const QByteArray& last) {
             const QString folder = folderOf(w);
             saved(w.second, QStringLiteral("b"));
             bringRecords(w.second.zoneFolder(zone.zoneName), folder);
             // The record file looked at by a fetch while no line names it.
             const CloudZoneChanges between = w.ours.zoneChanges(zone, last, 400);
             EXPECT_TRUE(between.records.isEmpty());
             QFile log(folder + secondLog);
             EXPECT_TRUE(log.open(QIODevice::Append));
             log.write(bytesOf(w.second.zoneFolder(zone.zoneName) + secondLog));
             return between.token;
         },
         {QStringLiteral("b")}, {}, false},
        {"a token other than the one the last fetch ended on", {},
         [&](Writers& w, const QByteArray& last) {
             saved(w.peer, QStringLiteral("c"));
             bring(w.shared, w.copy);
             // Fetched on by another page first: the last fetch ended past c.
             EXPECT_EQ(namesIn(w.ours.zoneChanges(zone, last, 400)), QStringList{QStringLiteral("c")});
             return last;
         },
         {QStringLiteral("c")}, {}, false},
        {"a record waited for, its file come after the fetch that waits for it", {},
         [&](Writers& w, const QByteArray& last) {
             const QString folder = folderOf(w);
             saved(w.peer, QStringLiteral("w"));
             QFile::remove(folder + peerLog);
             EXPECT_TRUE(QFile::copy(w.peer.zoneFolder(zone.zoneName) + peerLog, folder + peerLog));
             const CloudZoneChanges waits = w.ours.zoneChanges(zone, last, 400);
             EXPECT_TRUE(waits.records.isEmpty());
             EXPECT_FALSE(waits.moreComing);
             // Fetched again on that token while the file is still to come.
             EXPECT_TRUE(w.ours.zoneChanges(zone, waits.token, 400).records.isEmpty());
             bringRecords(w.peer.zoneFolder(zone.zoneName), folder);
             return waits.token;
         },
         {QStringLiteral("w")}, {}, false},
        {"this computer's own record file gone from the folder, saved by an earlier run of the program",
         [&](Writers& w) {
             // Through another path to the same folder: an index of its own,
             // as the program's earlier run had.
             const QString alias = w.dir.filePath(QStringLiteral("alias"));
             ASSERT_TRUE(QFile::link(w.copy, alias));
             const FolderCloudStore earlier(alias, QStringLiteral("Production"), ourID,
                                            w.dir.filePath(QStringLiteral("ours")));
             saved(earlier, QStringLiteral("mine"));
         },
         [&](Writers& w, const QByteArray& last) {
             EXPECT_TRUE(QFile::remove(test::newestRecordFile(folderOf(w), QStringLiteral("mine"), ourID)));
             return last;
         },
         {}, {QStringLiteral("mine")}, false},
        {"a log rewritten in place to another of the same size, its times put back", {}, rewriteToZ,
         {QStringLiteral("z")}, {}, false},
        {"the same on a mount that reports the modification time as the change time",
         [](Writers&) { folder_cloud_store::setChangeTimesMirrored(true); }, rewriteToZ, {QStringLiteral("z")}, {},
         false},
        {"the zone's folder replaced by a link to where it went", {},
         [&](Writers& w, const QByteArray& last) {
             const QString folder = folderOf(w);
             const QString moved = w.dir.filePath(QStringLiteral("moved-away"));
             EXPECT_TRUE(QDir().rename(folder, moved));
             EXPECT_TRUE(QFile::link(moved, folder));
             return last;
         },
         {}, {}, true},
    };
    // Fetched straight, as a zone the zone list names; or first asked
    // whether it has news, as the others.
    for (const auto& c : cases) {
        for (const bool askedFirst : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(askedFirst ? "asked whether it has news first" : "fetched straight");
            const auto restore = qScopeGuard([] { folder_cloud_store::setChangeTimesMirrored(false); });
            // Each case on a folder of its own.
            Writers w;
            ASSERT_NO_FATAL_FAILURE(w.make());
            if (c.prepare)
                ASSERT_NO_FATAL_FAILURE(c.prepare(w));
            const CloudZoneChanges first = w.ours.zoneChanges(zone, {}, 400);
            ASSERT_FALSE(first.moreComing);
            const CloudZoneChanges unchanged = w.ours.zoneChanges(zone, first.token, 400);
            ASSERT_EQ(unchanged.token, first.token);
            ASSERT_TRUE(unchanged.records.isEmpty());
            ASSERT_TRUE(unchanged.lostOwnSaves.isEmpty());

            const QByteArray token = c.change(w, unchanged.token);
            if (askedFirst)
                EXPECT_EQ(w.ours.zonesWithNews({{zone.zoneName, token}}), std::set<QString>{zone.zoneName});
            if (c.fails) {
                EXPECT_THROW(w.ours.zoneChanges(zone, token, 400), CloudError);
                continue;
            }
            const CloudZoneChanges after = w.ours.zoneChanges(zone, token, 400);
            EXPECT_EQ(namesIn(after), c.names);
            EXPECT_EQ(lostIn(after), c.lost);
            // Left as it is now, the zone is unchanged again on the new token.
            const CloudZoneChanges again = w.ours.zoneChanges(zone, after.token, 400);
            EXPECT_EQ(again.token, after.token);
            EXPECT_TRUE(again.records.isEmpty());
        }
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

