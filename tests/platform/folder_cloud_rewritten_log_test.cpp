// A peer's change log rewritten in place (a service bringing another
// version of it over the one read) with its size kept and its modification
// time put back, at its end or in its middle: the next look at the zone
// finds news and the fetch reads what the log holds now, on a folder whose
// file system keeps change times and on one that reports the modification
// time in their place.

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_index.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace folder_cloud_rewritten_log_test {

using namespace qvl;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString ourID = QStringLiteral("cccccccccccccccccccccccccccccccc");
// The peer's log is named after this ID, and the tests build that name by hand as
// changes-<peerID>.log, so each store that writes as the peer must be constructed with it.
const QString peerID = QStringLiteral("dddddddddddddddddddddddddddddddd");

// The payload is the caller's so that two records can be made to give log lines of equal length:
// "a" and "b" with the payload "same" differ in one letter of the name.
CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

// Meant for a destination that does not hold the files yet: QFile::copy refuses to overwrite, and
// its result is dropped here. Empty folders and links are not carried over, and the path below
// `from` is kept below `to`.
void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        // QFile::copy creates no folders, so the parent has to be there first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

// Sorted, so a comparison does not depend on the order in which records are handed out. Duplicates
// stay in the list: a record delivered twice fails a comparison with a list of one name. Deletions
// are not looked at.
QStringList namesIn(const CloudZoneChanges& changes)
{
    QStringList names;
    for (const CloudRecord& r : changes.records)
        names << r.recordID().recordName;
    names.sort();
    return names;
}

// One kind of file system to run the rewrite tests on. `what` also becomes the end of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct Mount {
    const char* what;
    bool changeTimesMirrored;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Mount;
// without it a failing row is printed as raw bytes.
void PrintTo(const Mount& mount, std::ostream* out)
{
    *out << mount.what;
}

class RewrittenLogTest : public ::testing::TestWithParam<Mount> {};

// The peer's folder is forked once the zone exists, and each fork then saves one record, "a" in
// one and "b" in the other. Our copy is read with the log naming "a", then gets the bytes of the
// log naming "b" written over it, so size and modification time give nothing away.
TEST_P(RewrittenLogTest, ALogRewrittenInPlaceWithItsTimesPutBackIsReadAtTheNextFetch)
{
    folder_cloud_store::setChangeTimesMirrored(GetParam().changeTimesMirrored);
    // The setting belongs to no store object and would outlive this test. The guard puts it back
    // even when an ASSERT returns early.
    const auto restore = qScopeGuard([] { folder_cloud_store::setChangeTimesMirrored(false); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const FolderCloudStore peer(shared, QStringLiteral("Production"), peerID, dir.filePath(QStringLiteral("peer")));
    ASSERT_EQ(peer.createAccount().status, CloudAccountStatus::available);
    peer.modifyZones({zone}, {});
    // The same peer's folder as another copy of it will hold it: the save
    // there names another record, a line of the same length.
    copyTree(shared, elsewhere);
    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("a"), "same")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    // It has the same ID as `peer`, so its log has the same name and can stand in for the peer's,
    // but it writes in the other fork and is given a folder of its own as the last argument.
    const FolderCloudStore peerElsewhere(elsewhere, QStringLiteral("Production"), peerID,
                                         dir.filePath(QStringLiteral("peer-elsewhere")));
    ASSERT_FALSE(peerElsewhere.modifyRecords({item(QStringLiteral("b"), "same")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    // This computer's own copy of the folder, as a service keeps one: what
    // the peer's program did here is not this program's.
    const QString ownCopy = dir.filePath(QStringLiteral("own-copy"));
    copyTree(shared, ownCopy);
    const FolderCloudStore ours(ownCopy, QStringLiteral("Production"), ourID, dir.filePath(QStringLiteral("ours")));
    const QString logName = QStringLiteral("/changes-") + peerID + QStringLiteral(".log");
    const QString log = ours.zoneFolder(zone.zoneName) + logName;
    QFile other(peerElsewhere.zoneFolder(zone.zoneName) + logName);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QByteArray rewritten = other.readAll();
    // With another size the rewrite would show in the size alone, and the test would no longer
    // prove anything about a log whose size is kept.
    ASSERT_EQ(rewritten.size(), QFileInfo(log).size()) << "a version of the log of the same size";

    // An empty token fetches from the start. That nothing more is coming matters below: the token
    // then stands after everything the log held.
    CloudZoneChanges first = ours.zoneChanges(zone, {}, 100);
    ASSERT_EQ(namesIn(first), QStringList{QStringLiteral("a")});
    ASSERT_FALSE(first.moreComing);
    // The other version's record file comes first, and is looked at: the
    // folder then holds it, and nothing names it yet.
    QDirIterator records(peerElsewhere.zoneFolder(zone.zoneName) + QStringLiteral("/records"), QDir::Files);
    while (records.hasNext()) {
        const QString path = records.next();
        const QString target = ours.zoneFolder(zone.zoneName) + QStringLiteral("/records/") + QFileInfo(path).fileName();
        // Files both forks share stay untouched; only what the other fork added is brought in.
        if (!QFileInfo::exists(target))
            ASSERT_TRUE(QFile::copy(path, target));
    }
    const CloudZoneChanges between = ours.zoneChanges(zone, first.token, 100);
    ASSERT_EQ(namesIn(between), QStringList());
    // Shows that the copied record files are already accounted for in this token, so the news
    // expected further down can come only from the rewritten log.
    EXPECT_TRUE(ours.zonesWithNews({{zone.zoneName, between.token}}).empty()) << "nothing changed since";

    // The log written over in place, its modification time put back.
    struct stat before {};
    // Taken before the file is opened for writing, since the write moves the modification time
    // that has to be put back.
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &before), 0);
    {
        // ReadWrite opens the file without truncating it and starts at offset 0, so the same file
        // is overwritten and never shrinks; WriteOnly alone would empty it first. The block closes
        // the file, and so flushes it, before the times are set: a later flush would move the
        // modification time again.
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(rewritten), rewritten.size());
    }
    // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
    // time, with its nanoseconds. The change time cannot be set this way: the call itself moves
    // it, which is the trace that remains where change times are kept.
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(log).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ(ours.zonesWithNews({{zone.zoneName, between.token}}), std::set<QString>{zone.zoneName});
    // Fetches on the token from before the rewrite. Exactly "b" is expected: "a" was handed out
    // already and must not come again.
    const CloudZoneChanges next = ours.zoneChanges(zone, between.token, 100);
    EXPECT_EQ(namesIn(next), QStringList{QStringLiteral("b")});
}

// The same with the rewrite in the log's middle: many lines before it and
// after it, the log's first and last bytes as they were read.
TEST_P(RewrittenLogTest, ALogRewrittenInItsMiddleWithItsSizeAndTimesKeptIsReadAtTheNextFetch)
{
    folder_cloud_store::setChangeTimesMirrored(GetParam().changeTimesMirrored);
    const auto restore = qScopeGuard([] { folder_cloud_store::setChangeTimesMirrored(false); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const FolderCloudStore peer(shared, QStringLiteral("Production"), peerID, dir.filePath(QStringLiteral("peer")));
    ASSERT_EQ(peer.createAccount().status, CloudAccountStatus::available);
    peer.modifyZones({zone}, {});
    // Numbers run from 1000 to 1199, so the names within a batch are equally long, and the prefix
    // keeps the two batches apart. The batches are there for their bulk, which the size checks
    // below measure.
    const auto many = [](const QString& prefix) {
        QList<CloudRecord> records;
        for (int i = 0; i < 200; ++i)
            records << item(prefix + QString::number(1000 + i), QByteArray(40, 'x'));
        return records;
    };
    ASSERT_EQ(peer.modifyRecords(many(QStringLiteral("before")), {}, QDateTime::currentDateTimeUtc()).saves.size(), 200);
    copyTree(shared, elsewhere);
    const QString logName = QStringLiteral("/changes-") + peerID + QStringLiteral(".log");
    // The log's size at the fork is the offset at which both forks append their next line, so the
    // lines for "a" and "b" start at the same byte.
    const qint64 middle = QFileInfo(peer.zoneFolder(zone.zoneName) + logName).size();
    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("a"), "same")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    const FolderCloudStore peerElsewhere(elsewhere, QStringLiteral("Production"), peerID,
                                         dir.filePath(QStringLiteral("peer-elsewhere")));
    ASSERT_FALSE(peerElsewhere.modifyRecords({item(QStringLiteral("b"), "same")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    ASSERT_EQ(peer.modifyRecords(many(QStringLiteral("after")), {}, QDateTime::currentDateTimeUtc()).saves.size(), 200);

    // The peer's log with the other version's line where its own stands.
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray peerLog = bytesOf(peer.zoneFolder(zone.zoneName) + logName);
    const QByteArray otherLog = bytesOf(peerElsewhere.zoneFolder(zone.zoneName) + logName);
    // Other lines follow this one in the peer's log, so it is cut just after its line break: with
    // `middle` at 100 and the break at 149, 149 + 1 - 100 gives 50 bytes. The other fork's log
    // ends with its line, so there the rest of the file is taken.
    const QByteArray lineA = peerLog.mid(middle, peerLog.indexOf('\n', middle) + 1 - middle);
    const QByteArray lineB = otherLog.mid(middle);
    // Equal lengths keep all later lines at their offsets; a difference of one byte would shift
    // the whole second batch.
    ASSERT_EQ(lineA.size(), lineB.size());
    ASSERT_NE(lineA, lineB);
    QByteArray rewritten = peerLog;
    rewritten.replace(middle, lineB.size(), lineB);
    // Keeps the changed line well away from both ends of the log, which is what sets this test
    // apart from the one above.
    ASSERT_GT(middle, 16 * 1024);
    ASSERT_GT(peerLog.size() - middle, 16 * 1024);

    const QString ownCopy = dir.filePath(QStringLiteral("own-copy"));
    copyTree(shared, ownCopy);
    const FolderCloudStore ours(ownCopy, QStringLiteral("Production"), ourID, dir.filePath(QStringLiteral("ours")));
    const QString log = ours.zoneFolder(zone.zoneName) + logName;
    QDirIterator records(peerElsewhere.zoneFolder(zone.zoneName) + QStringLiteral("/records"), QDir::Files);
    // Unlike in the test above, the record file for "b" is in place before the first fetch.
    while (records.hasNext()) {
        const QString path = records.next();
        const QString target = ours.zoneFolder(zone.zoneName) + QStringLiteral("/records/") + QFileInfo(path).fileName();
        if (!QFileInfo::exists(target))
            ASSERT_TRUE(QFile::copy(path, target));
    }
    QByteArray token;
    QStringList fetched;
    // Follows the pages until nothing more is coming, so the token ends past the whole log. The
    // bound keeps a fetch that never finishes from hanging the test.
    for (int page = 0; page < 20; ++page) {
        const CloudZoneChanges changes = ours.zoneChanges(zone, token, 1000);
        fetched += namesIn(changes);
        token = changes.token;
        if (!changes.moreComing)
            break;
    }
    ASSERT_TRUE(fetched.contains(QStringLiteral("a")));
    // The file for "b" already lies in the records folder, but no log names it, so it must not be
    // handed out yet.
    ASSERT_FALSE(fetched.contains(QStringLiteral("b")));
    EXPECT_TRUE(ours.zonesWithNews({{zone.zoneName, token}}).empty()) << "nothing changed since";

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &before), 0);
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Only the bytes of the one line are written; everything before and after it stays as it
        // was read.
        ASSERT_TRUE(file.seek(middle));
        ASSERT_EQ(file.write(lineB), lineB.size());
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(log).constData(), times, 0), 0);
    ASSERT_EQ(bytesOf(log), rewritten);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ(ours.zonesWithNews({{zone.zoneName, token}}), std::set<QString>{zone.zoneName});
    QStringList next;
    for (int page = 0; page < 20; ++page) {
        const CloudZoneChanges changes = ours.zoneChanges(zone, token, 1000);
        next += namesIn(changes);
        token = changes.token;
        if (!changes.moreComing)
            break;
    }
    // Asks only that "b" is among the names, not that it is alone: records handed out before may
    // come again after a rewrite in the middle.
    EXPECT_TRUE(next.contains(QStringLiteral("b"))) << next.join(QLatin1Char(' ')).toStdString();
}

// A peer's log of a line and then megabytes that end no line (a power
// cut's zeros, a sparse placeholder, junk): no page of the fetch is the one
// before it again, the fetch ends with the other writer's records and the
// line, and a line the peer adds after the damage is read.
struct DamagedTail {
    const char* what;
    // True grows the file with zero bytes; false appends printable junk.
    bool zeros;
    // Junk is written in whole chunks of 1 MiB, so a row with junk needs a multiple of that to get
    // exactly this size.
    qint64 bytes;
    // The log was read through to its line before the damage came.
    bool readBefore = false;
};

void PrintTo(const DamagedTail& row, std::ostream* out)
{
    *out << row.what;
}

class DamagedTailTest : public ::testing::TestWithParam<DamagedTail> {};

// Both stores work in one shared folder here. The peer saves "a", its log is damaged, we save
// "ours" and fetch to the end; then the peer saves "b" behind the damage and the fetch goes on
// from the token reached.
TEST_P(DamagedTailTest, EveryPageIsAnotherAndTheFetchEndsWithEveryLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const FolderCloudStore peer(shared, QStringLiteral("Production"), peerID, dir.filePath(QStringLiteral("peer")));
    ASSERT_EQ(peer.createAccount().status, CloudAccountStatus::available);
    peer.modifyZones({zone}, {});
    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("a"), "one")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    const QString log = peer.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + peerID + QStringLiteral(".log");
    // The peer is another program: this one's view of the folder holds
    // nothing of its writes.
    folder_cloud_store::forgetIndexesUnder(shared);
    const FolderCloudStore ours(shared, QStringLiteral("Production"), ourID, dir.filePath(QStringLiteral("ours")));
    QByteArray token;
    // Otherwise the token stays empty and the fetch meets the line and the damage together. Here
    // it starts past the line, with the damage as the only new bytes in the peer's log.
    if (GetParam().readBefore) {
        const CloudZoneChanges read = ours.zoneChanges(zone, {}, 400);
        ASSERT_EQ(namesIn(read), QStringList{QStringLiteral("a")});
        ASSERT_FALSE(read.moreComing);
        token = read.token;
    }
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 damage = GetParam().bytes;
        if (GetParam().zeros) {
            // Growing a file by resizing fills it with zeros without writing them, which keeps
            // even the rows of 200 MiB cheap.
            ASSERT_TRUE(file.resize(file.size() + damage));
        } else {
            // A file opened this way starts at offset 0, where the junk would overwrite the peer's
            // line.
            ASSERT_TRUE(file.seek(file.size()));
            QByteArray chunk(1024 * 1024, '#');
            for (qsizetype i = 0; i < chunk.size(); ++i)
                chunk[i] = char('!' + (i * 7919) % 90);
            for (qint64 written = 0; written < damage; written += chunk.size())
                ASSERT_EQ(file.write(chunk), chunk.size());
        }
    }
    ASSERT_FALSE(ours.modifyRecords({item(QStringLiteral("ours"), "x")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);

    // Moves the caller's token along, so a second call goes on where the first ended.
    const auto fetchAll = [&](QByteArray& token) {
        // Holds the starting token too, so a first page that gets nowhere counts as a repeat.
        std::set<QByteArray> tokens{token};
        QStringList names;
        for (int page = 0; page < 100; ++page) {
            const CloudZoneChanges changes = ours.zoneChanges(zone, token, 400);
            names += namesIn(changes);
            token = changes.token;
            // Checked before the token is recorded: the last page may well answer the token it was
            // given.
            if (!changes.moreComing)
                return names;
            EXPECT_TRUE(tokens.insert(token).second) << "page " << page << " is the one before it again";
            // One repeated page is enough to know; going on would only ask for it again up to the
            // bound.
            if (::testing::Test::HasFailure())
                return names;
        }
        ADD_FAILURE() << "the fetch never ends";
        return names;
    };
    const QStringList first = fetchAll(token);
    // The line for "a" is due only if the token did not already stand past it.
    EXPECT_EQ(first.contains(QStringLiteral("a")), !GetParam().readBefore) << first.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("ours")));

    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("b"), "two")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    // The save of "b" was made by this process as well, so its view of the folder is dropped once
    // more and the fetch has to find the line in the log.
    folder_cloud_store::forgetIndexesUnder(shared);
    const QStringList next = fetchAll(token);
    // Just "b": the new line must not be lost in the damage before it, and neither "a" nor "ours"
    // may come a second time.
    EXPECT_EQ(next, QStringList{QStringLiteral("b")});
}

// The first three rows fetch from an empty token; the last two set `readBefore` and start past the
// first line.
INSTANTIATE_TEST_SUITE_P(Tails, DamagedTailTest,
                         ::testing::Values(DamagedTail{"Zeros", true, 64 * 1024 * 1024},
                                           DamagedTail{"JunkWithoutALineBreak", false, 64 * 1024 * 1024},
                                           DamagedTail{"ZerosPastWhatTwoLooksRead", true, 200 * 1024 * 1024},
                                           DamagedTail{"ZerosAfterTheLogWasRead", true, 200 * 1024 * 1024, true},
                                           DamagedTail{"JunkAfterTheLogWasRead", false, 64 * 1024 * 1024, true}),
                         [](const ::testing::TestParamInfo<DamagedTail>& info) { return std::string(info.param.what); });

// Runs both rewrite tests on each mount, four tests in all.
INSTANTIATE_TEST_SUITE_P(Mounts, RewrittenLogTest,
                         ::testing::Values(Mount{"ChangeTimesKept", false}, Mount{"ChangeTimesMirrored", true}),
                         [](const ::testing::TestParamInfo<Mount>& info) { return std::string(info.param.what); });

} // namespace folder_cloud_rewritten_log_test
