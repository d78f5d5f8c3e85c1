// Peers that write files named like other writers' logs into the shared
// folder: a real writer's saves still arrive, this computer's saves still
// go out, and a computer joining later still finds both.

#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_record_file.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/faulty_cloud_database.h"
#include "platform/cloud/zone_sync_engine.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "common/thread_counters.h"
#include "platform/task_runner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace folder_cloud_hostile_writers_test {

using qvl::CloudRecord;
using qvl::CloudRecordID;
using qvl::CloudZoneID;
using qvl::FolderCloudStore;
using qvl::FolderLogEntry;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString ourID = QStringLiteral("ffffffffffffffffffffffffffffffff");
const QString peerID = QStringLiteral("eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee");

CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

// A writer ID that sorts before every real one.
QString fakeWriter(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

void append(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray line(FolderLogEntry::Op op, const QString& name, qint64 counter)
{
    FolderLogEntry entry;
    entry.op = op;
    entry.name = name;
    entry.counter = counter;
    if (op == FolderLogEntry::Op::saveRecord)
        entry.tag = QString::number(counter) + QStringLiteral(".") + fakeWriter(1);
    else
        entry.epoch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return qvl::encodeFolderLogLine(entry) + '\n';
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

qint64 bytesUnder(const QString& folder)
{
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += QFileInfo(files.next()).size();
    return total;
}

QStringList namesIn(const qvl::CloudZoneChanges& changes)
{
    QStringList names;
    for (const CloudRecord& r : changes.records)
        names << r.recordID().recordName;
    names.sort();
    return names;
}

// What a peer plants: in the environment folder ("root") and in the zone's
// folder.
struct Planting {
    const char* what;
    std::function<void(const QString& root, const QString& zoneFolder)> plant;
    // What the peer keeps writing, once each few milliseconds, for as long
    // as the computers work.
    std::function<void(const QString& root, qint64 beat)> meanwhile = {};
    // Records the planted files bring that arrive like any writer's.
    QStringList alsoArrives = {};
    // Whether we must take a new ID: another computer writes under ours.
    bool ownIDTaken = false;
};

void PrintTo(const Planting& planting, std::ostream* out)
{
    *out << planting.what;
}

class HostileWritersTest : public ::testing::TestWithParam<Planting> {};

TEST_P(HostileWritersTest, RealWritersStillArriveAndOwnSavesStillGoOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const FolderCloudStore ours(shared, QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const FolderCloudStore peer(shared, QStringLiteral("Production"), peerID);

    GetParam().plant(ours.root(), ours.zoneFolder(zone.zoneName));
    std::atomic<bool> stop = false;
    std::thread meanwhile([&] {
        for (qint64 beat = 0; GetParam().meanwhile && !stop; ++beat) {
            GetParam().meanwhile(ours.root(), beat);
            // The hostile peer's pace, not a wait for anything: it keeps
            // rewriting while every operation below runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    struct Stop {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Stop()
        {
            stop = true;
            thread.join();
        }
    } stopAtEnd{stop, meanwhile};
    const qint64 planted = bytesUnder(shared);
    const qvl::test::IoBytes before = qvl::test::processIoBytes();
    const qint64 sleepsBefore = qvl::test::threadVoluntarySwitches();

    const auto peerSave = peer.modifyRecords({item(QStringLiteral("from peer"), "p")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(peerSave.saves.size(), 1);
    EXPECT_FALSE(peerSave.saves[0].error) << peerSave.saves[0].error->description().toStdString();
    const auto ownSave = ours.modifyRecords({item(QStringLiteral("from us"), "u")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(ownSave.saves.size(), 1);
    EXPECT_FALSE(ownSave.saves[0].error) << ownSave.saves[0].error->description().toStdString();
    // And again on top of it: the counters are not used up.
    if (ownSave.saves[0].saved) {
        const auto again = ours.modifyRecords({*ownSave.saves[0].saved}, {}, QDateTime::currentDateTimeUtc());
        ASSERT_EQ(again.saves.size(), 1);
        EXPECT_FALSE(again.saves[0].error) << again.saves[0].error->description().toStdString();
    }
    QStringList expected = QStringList{QStringLiteral("from peer"), QStringLiteral("from us")} + GetParam().alsoArrives;
    expected.sort();
    if (GetParam().ownIDTaken)
        EXPECT_NE(ours.computerID(), ourID) << "a copy writes under our ID";
    else
        EXPECT_EQ(ours.computerID(), ourID) << "nobody else writes under our ID";
    EXPECT_EQ(namesIn(ours.zoneChanges(zone, {}, 400)), expected);
    const qint64 sleeps = qvl::test::threadVoluntarySwitches() - sleepsBefore;
    const qint64 read = qvl::test::processIoBytes().read - before.read;
    std::printf("[ measured ] %s: %lld bytes in the folder, %lld read by the calls, %lld sleeps\n",
                GetParam().what, qlonglong(planted), qlonglong(read), qlonglong(sleeps));
    // Every call ended without waiting on what the peer wrote, and read it
    // a few times over at most, never again and again as it changed.
    ASSERT_GE(before.read, 0) << "the kernel keeps no byte counts here";
    EXPECT_LT(read, 8 * planted + (4 << 20));
    // The calls sleep a few dozen times for the disk; waiting on a file the
    // peer keeps rewriting would take hundreds of turns each.
    EXPECT_LT(sleeps, 1000);

    // A computer that joins later, with a copy of the folder.
    const QString joined = dir.filePath(QStringLiteral("joined"));
    copyTree(shared, joined);
    const FolderCloudStore newcomer(joined, QStringLiteral("Production"), QStringLiteral("dddddddddddddddddddddddddddddddd"));
    EXPECT_TRUE(newcomer.databaseChanges({}).changedZones.contains(zone));
    EXPECT_EQ(namesIn(newcomer.zoneChanges(zone, {}, 400)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HostileWritersTest,
    ::testing::Values(
        Planting{"CounterAtTheTopOfItsRange",
                 [](const QString& root, const QString& zoneFolder) {
                     const qint64 top = qint64(1) << 50;
                     append(root + QStringLiteral("/database-") + fakeWriter(1) + QStringLiteral(".log"),
                            line(FolderLogEntry::Op::saveZone, QStringLiteral("Elsewhere"), top));
                     append(zoneFolder + QStringLiteral("/changes-") + fakeWriter(1) + QStringLiteral(".log"),
                            line(FolderLogEntry::Op::saveRecord, QStringLiteral("planted"), top));
                 }},
        Planting{"TenThousandZonesInOneLogNamedFirst",
                 [](const QString& root, const QString&) {
                     QByteArray lines;
                     for (int i = 1; i <= 10'000; ++i)
                         lines += line(FolderLogEntry::Op::saveZone, QStringLiteral("made up %1").arg(i), i);
                     append(root + QStringLiteral("/database-") + fakeWriter(1) + QStringLiteral(".log"), lines);
                 }},
        // A page of changes is shared among the writers' logs: one that
        // names thousands of records does not fill it and push a real
        // writer's save hundreds of pages back.
        Planting{"ThousandsOfRecordsInOneLogNamedFirst",
                 [](const QString&, const QString& zoneFolder) {
                     QByteArray lines;
                     for (int i = 1; i <= 5'000; ++i)
                         lines += line(FolderLogEntry::Op::saveRecord, QStringLiteral("made up %1").arg(i), i);
                     append(zoneFolder + QStringLiteral("/changes-") + fakeWriter(1) + QStringLiteral(".log"), lines);
                 }},
        Planting{"ManyEmptyLogsNamedFirst",
                 [](const QString& root, const QString& zoneFolder) {
                     for (int i = 1; i <= 300; ++i) {
                         append(root + QStringLiteral("/database-") + fakeWriter(i) + QStringLiteral(".log"), {});
                         append(zoneFolder + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log"), {});
                     }
                 }},
        // Each writer whose log holds a line that reads is read, however
        // many there are and whatever their names: none is kept out for
        // good to make room for others.
        Planting{"TwoHundredFiftySixProvenWritersOfOneLineNamedFirst",
                 [](const QString& root, const QString& zoneFolder) {
                     for (int i = 1; i <= 256; ++i) {
                         append(root + QStringLiteral("/database-") + fakeWriter(i) + QStringLiteral(".log"),
                                line(FolderLogEntry::Op::saveZone, QStringLiteral("made up %1").arg(i), 1));
                         append(zoneFolder + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log"),
                                line(FolderLogEntry::Op::deleteRecord, QStringLiteral("made up %1").arg(i), 1));
                     }
                 }},
        Planting{"ManyLogsOfJunkNamedFirst",
                 [](const QString& root, const QString& zoneFolder) {
                     for (int i = 1; i <= 300; ++i) {
                         append(root + QStringLiteral("/database-") + fakeWriter(i) + QStringLiteral(".log"),
                                "not a line\n{\"op\":\"saveZone\"}\n");
                         append(zoneFolder + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log"),
                                "\n\n{\"op\":\"save\",\"name\":\"x\"}\n");
                     }
                 }},
        Planting{"ACopyWithOurID",
                 // The program's data copied to another computer, which
                 // writes to its own copy of the folder under our ID; a
                 // service then brings what it wrote here, over our log.
                 [](const QString& root, const QString&) {
                     const QString shared = QFileInfo(QFileInfo(root).path()).path();
                     QTemporaryDir elsewhere;
                     ASSERT_TRUE(elsewhere.isValid());
                     copyTree(shared, elsewhere.path());
                     const FolderCloudStore copy(elsewhere.path(), QStringLiteral("Production"), ourID);
                     copy.modifyZones({CloudZoneID{QStringLiteral("Copied")}}, {});
                     const auto saved = copy.modifyRecords({item(QStringLiteral("from the copy"), "c")}, {},
                                                           QDateTime::currentDateTimeUtc());
                     ASSERT_FALSE(saved.saves.value(0).error);
                     QDirIterator it(elsewhere.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                     while (it.hasNext()) {
                         const QString path = it.next();
                         const QString target = shared + QLatin1Char('/') + QDir(elsewhere.path()).relativeFilePath(path);
                         QFile from(path);
                         QFile to(target);
                         ASSERT_TRUE(from.open(QIODevice::ReadOnly));
                         const QByteArray bytes = from.readAll();
                         if (to.open(QIODevice::ReadOnly) && to.readAll() == bytes)
                             continue;
                         to.close();
                         QDir().mkpath(QFileInfo(target).path());
                         ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
                         to.write(bytes);
                     }
                 },
                 {}, {QStringLiteral("from the copy")}, true},
        Planting{"LockFilesOfOurIDsRewrittenByAPeer",
                 [](const QString& root, const QString&) { QDir().mkpath(root + QStringLiteral("/locks")); },
                 [](const QString& root, qint64 beat) {
                     for (const QString& id : {ourID, peerID}) {
                         QFile f(root + QStringLiteral("/locks/held-") + id);
                         if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                             f.write("owner peer\nhost elsewhere.example\npid 1\nbeat " + QByteArray::number(beat)
                                     + '\n');
                     }
                 }}),
    [](const ::testing::TestParamInfo<Planting>& info) { return std::string(info.param.what); });

// A peer's log of more changes than one fetch reads (all of one record):
// the fetch stops at its bound and says more is coming, the real writer's
// save is on its first page all the same, and the next pages read on to
// the end.
TEST(HostileWritersBound, OneFetchReadsABoundedNumberOfChangesAndTheNextReadsOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore ours(dir.path(), QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"), peerID);
    QByteArray lines;
    for (int i = 1; i <= 105'000; ++i)
        lines += line(FolderLogEntry::Op::saveRecord, QStringLiteral("made up"), i);
    append(ours.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + fakeWriter(1) + QStringLiteral(".log"),
           lines);
    const auto peerSave = peer.modifyRecords({item(QStringLiteral("from peer"), "p")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(peerSave.saves.size(), 1);
    ASSERT_FALSE(peerSave.saves[0].error);

    qvl::CloudZoneChanges page = ours.zoneChanges(zone, {}, 400);
    EXPECT_TRUE(page.moreComing) << "one fetch does not read every line";
    EXPECT_EQ(namesIn(page), QStringList{QStringLiteral("from peer")});
    int pages = 1;
    while (page.moreComing && pages < 10) {
        const QByteArray token = page.token;
        page = ours.zoneChanges(zone, token, 400);
        ++pages;
        ASSERT_NE(page.token, token) << "each page reads on";
        EXPECT_TRUE(page.records.isEmpty());
    }
    EXPECT_FALSE(page.moreComing);
    EXPECT_LE(pages, 3);
}

// More writers' logs in a zone than a token names itself: a fetch with
// the token reads on from where each log was read (nothing is handed over
// twice), a writer's new save arrives, and a writer joining after them all
// is read too.
TEST(HostileWritersBound, MoreWritersThanATokenNamesEachReadOnFromItsPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore ours(dir.path(), QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const QString zoneFolder = ours.zoneFolder(zone.zoneName);
    for (int i = 1; i <= 400; ++i)
        append(zoneFolder + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log"),
               line(FolderLogEntry::Op::deleteRecord, QStringLiteral("made up %1").arg(i), i));
    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"), peerID);
    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("first"), "1")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);

    qvl::CloudZoneChanges page = ours.zoneChanges(zone, {}, 1000);
    EXPECT_EQ(namesIn(page), QStringList{QStringLiteral("first")});
    EXPECT_EQ(page.deletedIDs.size(), 400);
    EXPECT_FALSE(page.moreComing);
    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("second"), "2")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    const FolderCloudStore late(dir.path(), QStringLiteral("Production"), QStringLiteral("cccccccccccccccccccccccccccccccc"));
    ASSERT_FALSE(late.modifyRecords({item(QStringLiteral("late"), "3")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    page = ours.zoneChanges(zone, page.token, 1000);
    EXPECT_EQ(namesIn(page), (QStringList{QStringLiteral("late"), QStringLiteral("second")}));
    EXPECT_TRUE(page.deletedIDs.isEmpty()) << "nothing is handed over twice";
    EXPECT_FALSE(page.moreComing);
}

// Files named like writers' logs that hold no line break, each as large as
// a log may be (made sparse here: a peer's would take the disk): each is
// looked into a step at a time, not read whole at every call, so that the
// calls stay short and a real writer's save still arrives.
TEST(HostileWritersBound, LargeLogsWithoutALineCostAStepEach)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore ours(dir.path(), QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const QString zoneFolder = ours.zoneFolder(zone.zoneName);
    for (int i = 1; i <= 100; ++i) {
        for (const QString& path : {ours.root() + QStringLiteral("/database-") + fakeWriter(i) + QStringLiteral(".log"),
                                    zoneFolder + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log")}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(qvl::folderLogMaxBytes));
        }
    }
    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"), peerID);
    const qvl::test::IoBytes before = qvl::test::processIoBytes();
    ASSERT_GE(before.read, 0) << "the kernel keeps no byte counts here";
    ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("from peer"), "p")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    EXPECT_TRUE(ours.databaseChanges({}).changedZones.contains(zone));
    EXPECT_EQ(namesIn(ours.zoneChanges(zone, {}, 400)), QStringList{QStringLiteral("from peer")});
    EXPECT_EQ(namesIn(ours.zoneChanges(zone, {}, 400)), QStringList{QStringLiteral("from peer")});
    const qint64 read = qvl::test::processIoBytes().read - before.read;
    std::printf("[ measured ] 200 logs of %lld MB without a line: %lld KB read by four calls\n",
                qlonglong(qvl::folderLogMaxBytes >> 20), qlonglong(read >> 10));
    EXPECT_LT(read, qvl::folderLogMaxBytes) << "a log was read whole";
}

// Writers' logs a peer made large: sixteen that each hold a line that
// reads and then 16 MB with no line break (sparse here), beside a real
// writer whose own save comes after 24 MB of its log and two real writers
// with a save each. A computer that joins reads a bounded part of them at
// each page, going on from where the last stopped, and still gets every
// real writer's save.
TEST(HostileWritersBound, ManyLargeLogsCostABoundedStepAtEachPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("written"));
    const QString joined = dir.filePath(QStringLiteral("joined"));
    ASSERT_TRUE(QDir().mkpath(written));
    const QString historian = QStringLiteral("dddddddddddddddddddddddddddddddd");
    const QString other = QStringLiteral("cccccccccccccccccccccccccccccccc");
    {
        const FolderCloudStore ours(written, QStringLiteral("Production"), ourID);
        ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
        ours.modifyZones({zone}, {});
        // A long history: a line that reads, then lines with nothing to
        // take, 24 MB of them.
        const QByteArray blank = QByteArray(4000, ' ') + '\n';
        QByteArray history = line(FolderLogEntry::Op::deleteRecord, QStringLiteral("long gone"), 1);
        while (history.size() < 24 * 1024 * 1024)
            history += blank;
        append(ours.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + historian + QStringLiteral(".log"),
               history);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const auto& [id, name] : {std::pair{historian, QStringLiteral("after a long history")},
                                       std::pair{peerID, QStringLiteral("from peer")},
                                       std::pair{other, QStringLiteral("from the other")}}) {
            const FolderCloudStore writer(written, QStringLiteral("Production"), id);
            const auto saved = writer.modifyRecords({item(name, "x")}, {}, now);
            ASSERT_FALSE(saved.saves.value(0).error) << name.toStdString();
        }
    }
    // Moved, so that the computer joining starts with nothing read.
    ASSERT_TRUE(QDir().rename(written, joined));
    const FolderCloudStore reader(joined, QStringLiteral("Production"),
                                  QStringLiteral("99999999999999999999999999999999"));
    const QString zoneFolder = reader.zoneFolder(zone.zoneName);
    constexpr int fakes = 16;
    for (int i = 1; i <= fakes; ++i) {
        const QString path = zoneFolder + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log");
        append(path, line(FolderLogEntry::Op::deleteRecord, QStringLiteral("made up %1").arg(i), 1));
        QFile f(path);
        ASSERT_TRUE(f.resize(f.size() + 16 * 1024 * 1024));
    }

    const auto index = qvl::folder_cloud_store::indexOf(reader.root());
    const auto lookedAt = [&] {
        const std::lock_guard lock(index->mutex);
        qint64 bytes = 0;
        for (const auto& [name, read] : index->zoneIndexes[zone.zoneName].logs)
            bytes += std::max(read.end, read.junkUntil);
        return bytes;
    };
    const qint64 stepBound = qvl::folder_cloud_store::maxRefreshBytes + (fakes + 4) * (qvl::folderLogLineMaxBytes + 1);
    QStringList arrived;
    QByteArray token;
    bool ended = false;
    qint64 before = lookedAt();
    for (int page = 0; page < 200 && !ended; ++page) {
        const auto changes = reader.zoneChanges(zone, token, 400);
        const qint64 now = lookedAt();
        EXPECT_LE(now - before, stepBound) << "page " << page;
        before = now;
        arrived += namesIn(changes);
        token = changes.token;
        ended = !changes.moreComing;
    }
    EXPECT_TRUE(ended);
    for (const QString& name : {QStringLiteral("after a long history"), QStringLiteral("from peer"),
                                QStringLiteral("from the other")})
        EXPECT_TRUE(arrived.contains(name)) << name.toStdString();
}

// A peer that writes one line under this computer's ID before each of its
// edits, 300 times: each time this computer takes a new ID, and every edit
// goes out. Once the peer stops, the next fetch that finds no one else
// under its ID settles the status; the logs of the IDs it gave up are no
// writers' once what they hold is replaced (no token names them), and go
// once left alone for a while; a computer that joins then gets every
// record as it is now.
TEST(HostileWritersBound, OurIDTakenAgainAndAgainCostsNothingOnceItStops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    qvl::test::ManualScheduler scheduler;
    qvl::FolderCloudDatabase db(shared, QStringLiteral("Production"), scheduler, nullptr, ourID);
    qvl::test::runTask(scheduler, db.accountForTurningOn());
    qvl::test::runTask(scheduler, db.modifyZones({zone}, {}));
    const FolderCloudStore& ours = db.store();
    const QString zoneFolder = ours.zoneFolder(zone.zoneName);
    const auto first = qvl::test::runTask(scheduler, db.modifyRecords({item(QStringLiteral("athletes"), "first")}, {}));
    ASSERT_TRUE(first.saves.value(0).saved);
    CloudRecord latest = *first.saves[0].saved;
    const int takes = 300;
    for (int i = 0; i < takes; ++i) {
        const QString id = ours.computerID();
        append(zoneFolder + QStringLiteral("/changes-") + id + QStringLiteral(".log"),
               "{\"name\":\"peer\",\"n\":\"" + QByteArray::number(100'000 + i) + "\",\"op\":\"save\",\"tag\":\""
                   + QByteArray::number(100'000 + i) + '.' + id.toLatin1() + "\"}\n");
        latest.setField(QStringLiteral("payload"), QByteArray::number(i));
        const auto saved = qvl::test::runTask(scheduler, db.modifyRecords({latest}, {}));
        ASSERT_EQ(saved.saves.size(), 1);
        ASSERT_FALSE(saved.saves[0].error) << i << ' ' << saved.saves[0].error->description().toStdString();
        latest = *saved.saves[0].saved;
        ASSERT_NE(ours.computerID(), id) << "a line of another computer under our ID, take " << i;
    }
    ASSERT_TRUE(db.waitingText().has_value());

    // The peer stops; a fetch finds no one else under our ID, and the
    // notice of the new ID goes. (The peer's lines name a record whose file
    // never comes: that change is waited for, as any change named before
    // its file, and said so.)
    (void)qvl::test::runTask(scheduler, db.fetchDatabaseChanges({}));
    auto page = qvl::test::runTask(scheduler, db.fetchZoneChanges(zone, {}, 400));
    const QString told = db.waitingText().value_or(QString());
    EXPECT_FALSE(told.contains(QStringLiteral("under this computer's ID"))) << told.toStdString();
    EXPECT_TRUE(told.isEmpty() || told == QStringLiteral("Waiting for 1 change from the other computer"))
        << told.toStdString();
    EXPECT_LT(page.token.size(), 1024) << "the logs of IDs given up are named by no token";

    // A while later every log left is one whose lines still count.
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString& name : QDir(zoneFolder).entryList({QStringLiteral("changes-*.log")}, QDir::Files)) {
        QFile f(zoneFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    page = qvl::test::runTask(scheduler, db.fetchZoneChanges(zone, page.token, 400));
    EXPECT_LE(QDir(zoneFolder).entryList({QStringLiteral("changes-*.log")}, QDir::Files).size(), 3);

    const QString joined = dir.filePath(QStringLiteral("joined"));
    copyTree(shared, joined);
    const FolderCloudStore newcomer(joined, QStringLiteral("Production"), QStringLiteral("dddddddddddddddddddddddddddddddd"));
    ASSERT_TRUE(newcomer.databaseChanges({}).changedZones.contains(zone));
    std::map<QString, QByteArray> payloads;
    for (const CloudRecord& r : newcomer.zoneChanges(zone, {}, 400).records) {
        const auto* value = r.field(QStringLiteral("payload"));
        payloads[r.recordID().recordName] = value && std::holds_alternative<QByteArray>(*value)
                                                ? std::get<QByteArray>(*value)
                                                : QByteArray("(none)");
    }
    EXPECT_EQ(payloads[QStringLiteral("athletes")], QByteArray::number(takes - 1));
}

// A peer's log of made-up record names as long as a name may be: the index
// holds no more of them than its bound in bytes, and a real writer's record
// read after them still gets in.
TEST(HostileWritersBound, MadeUpRecordNamesFillTheIndexOnlyToItsBound)
{
    using namespace qvl::folder_cloud_store;
    FolderIndex index;
    ZoneIndex& records = index.zoneIndexes[zone.zoneName];
    const QString fake = fakeWriter(1);
    const QString log = QStringLiteral("changes-") + fake + QStringLiteral(".log");
    const QString padding(240, QLatin1Char('n'));
    const auto save = [](const QString& name, qint64 counter, const QString& writer) {
        FolderLogEntry entry;
        entry.op = FolderLogEntry::Op::saveRecord;
        entry.name = name;
        entry.counter = counter;
        entry.tag = QString::number(counter) + QLatin1Char('.') + writer;
        return entry;
    };
    const qint64 madeUp = 300'000;
    for (qint64 i = 1; i <= madeUp; ++i)
        applyRecordEntry(index, records, save(padding + QString::number(i), i, fake), log, fake, 0);
    EXPECT_LT(qint64(records.records.size()), madeUp) << "past the bound, made-up names are skipped";
    EXPECT_LE(index.recordBytes, maxIndexBytes + indexBytesPerWriter);
    EXPECT_EQ(index.recordBytes, records.bytes);

    applyRecordEntry(index, records, save(QStringLiteral("from peer"), madeUp + 1, peerID),
                     QStringLiteral("changes-") + peerID + QStringLiteral(".log"), peerID, 0);
    EXPECT_EQ(records.records.count(QStringLiteral("from peer")), 1) << "a real writer still has room";
}

// The tag's counter of a saved record ("<counter>.<writer>").
qint64 counterOf(const CloudRecord& record)
{
    return record.changeTag().section(QLatin1Char('.'), 0, 0).toLongLong();
}

// A peer that raises its counters as far as each line may go, line after
// line: none of this computer's changes is numbered on from there. An edit
// of a change numbered as an honest writer could have is made on it and
// comes after it; an edit of one numbered far past anything this computer
// wrote is numbered from that change alone, and the saves after it number
// on as before. A computer that joins later reads the edits as the latest.
TEST(HostileWritersBound, ACounterRaisedLineByLineNumbersNoneOfOurChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const FolderCloudStore ours(shared, QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const qint64 step = qint64(1) << 24;
    QByteArray zones;
    QByteArray records;
    const auto plant = [&](const QString& name, qint64 counter) {
        zones += line(FolderLogEntry::Op::saveZone, name, counter);
        records += line(FolderLogEntry::Op::saveRecord, name, counter);
        // Its record file, as the peer writes it.
        qvl::folder_cloud_store::RecordState state;
        state.order = {counter, fakeWriter(1), 0};
        CloudRecord record = item(name, "planted");
        record.setSystemFields(QString::number(counter) + QLatin1Char('.') + fakeWriter(1),
                               QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc());
        append(qvl::folder_cloud_store::recordPath(ours.zoneFolder(zone.zoneName), name, state),
               qvl::encodeFolderRecord(record, {}));
    };
    // A writer that made a few thousand changes.
    plant(QStringLiteral("honest"), 5'000);
    for (int i = 1; i <= 64; ++i)
        plant(QStringLiteral("raised %1").arg(i), i * step);
    append(ours.root() + QStringLiteral("/database-") + fakeWriter(1) + QStringLiteral(".log"), zones);
    append(ours.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + fakeWriter(1) + QStringLiteral(".log"),
           records);

    // Read first, as a running computer would have.
    const auto changes = ours.zoneChanges(zone, {}, 400);
    ASSERT_EQ(changes.records.size(), 65);
    const auto fetched = [&changes](const QString& name) {
        const auto it = std::find_if(changes.records.begin(), changes.records.end(),
                                     [&name](const CloudRecord& r) { return r.recordID().recordName == name; });
        return it == changes.records.end() ? std::optional<CloudRecord>() : std::optional(*it);
    };
    const auto saved = ours.modifyRecords({item(QStringLiteral("from us"), "u")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(saved.saves.size(), 1);
    ASSERT_FALSE(saved.saves[0].error);
    ASSERT_TRUE(saved.saves[0].saved);
    EXPECT_LT(counterOf(*saved.saves[0].saved), 100) << "numbered on from our own changes, not from the peer's";
    const CloudZoneID other{QStringLiteral("Other")};
    ours.modifyZones({other}, {});
    const auto inOther = ours.modifyRecords({CloudRecord(CloudRecordID{other, QStringLiteral("o")}, QStringLiteral("CoachItem"))},
                                            {}, QDateTime::currentDateTimeUtc());
    ASSERT_FALSE(inOther.saves.value(0).error);
    EXPECT_LT(counterOf(*inOther.saves[0].saved), 100);

    // Edits made on the peer's changes.
    CloudRecord honest = *fetched(QStringLiteral("honest"));
    honest.setField(QStringLiteral("payload"), QByteArray("edited"));
    CloudRecord raised = *fetched(QStringLiteral("raised 64"));
    raised.setField(QStringLiteral("payload"), QByteArray("edited"));
    const auto edited = ours.modifyRecords({raised, honest}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(edited.saves.size(), 2);
    ASSERT_FALSE(edited.saves[0].error) << edited.saves[0].error->description().toStdString();
    EXPECT_EQ(counterOf(*edited.saves[0].saved), 64 * step + 1) << "made on the peer's change, so after it";
    ASSERT_FALSE(edited.saves[1].error);
    EXPECT_EQ(counterOf(*edited.saves[1].saved), 5'001) << "made on the peer's change, so after it";
    const auto after = ours.modifyRecords({item(QStringLiteral("after"), "a")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_FALSE(after.saves.value(0).error);
    EXPECT_EQ(counterOf(*after.saves[0].saved), 5'002);

    const QString joined = dir.filePath(QStringLiteral("joined"));
    copyTree(shared, joined);
    const FolderCloudStore newcomer(joined, QStringLiteral("Production"), QStringLiteral("dddddddddddddddddddddddddddddddd"));
    ASSERT_TRUE(newcomer.databaseChanges({}).changedZones.contains(zone));
    std::map<QString, QString> tags;
    for (const CloudRecord& r : newcomer.zoneChanges(zone, {}, 400).records)
        tags[r.recordID().recordName] = r.changeTag();
    EXPECT_EQ(tags[QStringLiteral("honest")], edited.saves[1].saved->changeTag());
    EXPECT_EQ(tags[QStringLiteral("from us")], saved.saves[0].saved->changeTag());
    EXPECT_EQ(tags[QStringLiteral("after")], after.saves[0].saved->changeTag());
    EXPECT_EQ(tags[QStringLiteral("raised 64")], edited.saves[0].saved->changeTag());
}

// How a peer numbers a version of one of this computer's records far
// ahead: by ramping its counter 64 lines, or at the top of the counters
// (what 2^26 lines raising the counter each as far as it may go leave).
struct FarAhead {
    const char* name;
    bool atTheTop;
    QString peer;
    // Whether the coach renames the record before deleting it.
    bool renamed;
    // Whether each change can be placed after the latest version: past
    // its counter, or at the top counter too where the order of writer
    // IDs puts it after (once: a second change there has none after).
    bool renamePlaced;
    bool deletionPlaced;
};

void PrintTo(const FarAhead& row, std::ostream* out)
{
    *out << row.name;
}

class FarAheadTest : public ::testing::TestWithParam<FarAhead> {};

// The coach's rename of the record and its deletion are saved, and a
// computer that joins later (reading this computer's log before the
// peer's) gets each as the latest, never the peer's version. Where no
// change can be placed after the latest version, it waits, saying which
// record and why: never refused as too large, never dropped; every other
// record is saved as ever.
TEST_P(FarAheadTest, ARecordNumberedFarAheadIsStillEditedAndDeleted)
{
    const FarAhead& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // Sorts before the peer: a newcomer reads this computer's log first.
    const QString early = QStringLiteral("11111111111111111111111111111111");
    const auto raise = [&row](const FolderCloudStore& store) {
        if (!row.atTheTop)
            return;
        const auto index = qvl::folder_cloud_store::indexOf(store.root());
        const std::lock_guard lock(index->mutex);
        index->maxCounter = qvl::folder_cloud_store::maxChangeCounter - 1;
    };
    const FolderCloudStore ours(shared, QStringLiteral("Production"), early);
    raise(ours);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const auto made = ours.modifyRecords({item(QStringLiteral("meet"), "Spring Open")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_FALSE(made.saves.value(0).error);

    const qint64 step = qint64(1) << 24;
    QByteArray ramp;
    for (int i = row.atTheTop ? 64 : 1; i <= 64; ++i) {
        const QString name = i == 64 ? QStringLiteral("meet") : QStringLiteral("raised %1").arg(i);
        FolderLogEntry entry;
        entry.name = name;
        entry.counter = row.atTheTop ? qvl::folder_cloud_store::maxChangeCounter : i * step;
        entry.tag = QString::number(entry.counter) + QLatin1Char('.') + row.peer;
        ramp += qvl::encodeFolderLogLine(entry) + '\n';
        qvl::folder_cloud_store::RecordState state;
        state.order = {entry.counter, row.peer, 0};
        CloudRecord record = item(name, "the peer's");
        record.setSystemFields(entry.tag, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc());
        append(qvl::folder_cloud_store::recordPath(ours.zoneFolder(zone.zoneName), name, state),
               qvl::encodeFolderRecord(record, {}));
    }
    append(ours.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + row.peer + QStringLiteral(".log"), ramp);

    const auto fetched = ours.zoneChanges(zone, {}, 400);
    const auto meet = std::find_if(fetched.records.begin(), fetched.records.end(),
                                   [](const CloudRecord& r) { return r.recordID().recordName == QLatin1String("meet"); });
    ASSERT_NE(meet, fetched.records.end());
    ASSERT_EQ(qvl::folder_cloud_store::plainTagOf(meet->changeTag()),
              QString::number(row.atTheTop ? qvl::folder_cloud_store::maxChangeCounter : 64 * step) + QLatin1Char('.')
                  + row.peer)
        << "the peer's version is the latest";
    // Waits, saying which record and why; the engine keeps it pending.
    const auto waits = [](const std::optional<qvl::CloudError>& error) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), qvl::CloudErrorCode::zoneBusy) << error->description().toStdString();
        EXPECT_TRUE(error->retryAfter().has_value());
        EXPECT_TRUE(error->description().contains(QStringLiteral("\u201cmeet\u201d"))) << error->description().toStdString();
        EXPECT_TRUE(error->description().contains(QStringLiteral("numbered"))) << error->description().toStdString();
    };
    CloudRecord renamed = *meet;
    renamed.setField(QStringLiteral("payload"), QByteArray("Spring Open (renamed)"));
    if (row.renamed) {
        const auto rename = ours.modifyRecords({renamed}, {}, QDateTime::currentDateTimeUtc());
        ASSERT_EQ(rename.saves.size(), 1);
        if (row.renamePlaced)
            ASSERT_FALSE(rename.saves[0].error) << rename.saves[0].error->description().toStdString();
        else
            waits(rename.saves[0].error);
    }
    // The saves after it number on from this computer's own changes.
    const auto later = ours.modifyRecords({item(QStringLiteral("later"), "l")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_FALSE(later.saves.value(0).error);
    EXPECT_LT(counterOf(*later.saves[0].saved), 100);

    const auto joinedPayloads = [&](const char* name) {
        const QString joined = dir.filePath(QString::fromLatin1(name));
        copyTree(shared, joined);
        const FolderCloudStore newcomer(joined, QStringLiteral("Production"),
                                        QStringLiteral("dddddddddddddddddddddddddddddddd"));
        raise(newcomer);
        newcomer.databaseChanges({});
        std::map<QString, QByteArray> out;
        for (const CloudRecord& r : newcomer.zoneChanges(zone, {}, 400).records) {
            const auto* value = r.field(QStringLiteral("payload"));
            out[r.recordID().recordName] = value && std::get_if<QByteArray>(value) ? *std::get_if<QByteArray>(value)
                                                                                    : QByteArray();
        }
        return out;
    };
    EXPECT_EQ(joinedPayloads("joined-after-rename")[QStringLiteral("meet")],
              QByteArray(row.renamed && row.renamePlaced ? "Spring Open (renamed)" : "the peer's"));

    const auto deletion = ours.modifyRecords({}, {renamed.recordID()}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(deletion.deletes.size(), 1);
    if (row.deletionPlaced)
        ASSERT_FALSE(deletion.deletes[0].error) << deletion.deletes[0].error->description().toStdString();
    else
        waits(deletion.deletes[0].error);
    const auto afterDeletion = joinedPayloads("joined-after-deletion");
    EXPECT_EQ(afterDeletion.count(QStringLiteral("meet")), row.deletionPlaced ? 0u : 1u);
    EXPECT_TRUE(afterDeletion.count(QStringLiteral("later")));
}

INSTANTIATE_TEST_SUITE_P(
    HostileWritersBound, FarAheadTest,
    ::testing::Values(
        FarAhead{"RampedSixtyFourSteps", false, peerID, true, true, true},
        FarAhead{"AtTheTopByAWriterBeforeOurs", true, QStringLiteral("0123456789abcdef0123456789abcdef"), true, true, false},
        FarAhead{"AtTheTopByAWriterBeforeOursDeletedAtOnce", true, QStringLiteral("0123456789abcdef0123456789abcdef"),
                 false, false, true},
        FarAhead{"AtTheTopByAWriterAfterOurs", true, peerID, true, false, false}),
    [](const ::testing::TestParamInfo<FarAhead>& info) { return std::string(info.param.name); });

// However far a peer took the counters, only what is made on its own
// changes can run out of them (its record, and the deletion of its zone,
// which deletes that record): every other record and zone numbers on.
TEST(HostileWritersBound, ACounterAtTheTopStopsOnlyWhatIsMadeOnIt)
{
    using namespace qvl::folder_cloud_store;
    FolderIndex index;
    const QString fake = fakeWriter(1);
    const QString log = QStringLiteral("changes-") + fake + QStringLiteral(".log");
    // What 2^26 lines raising the counter each as far as it may go leave.
    index.maxCounter = qvl::folder_cloud_store::maxChangeCounter - 1;
    FolderLogEntry zoneLine;
    zoneLine.op = FolderLogEntry::Op::saveZone;
    zoneLine.name = zone.zoneName;
    zoneLine.epoch = QStringLiteral("e");
    zoneLine.counter = 3;
    applyZoneEntry(index, zoneLine, ourID, 0);
    FolderLogEntry planted;
    planted.op = FolderLogEntry::Op::saveRecord;
    planted.name = QStringLiteral("planted");
    planted.counter = qvl::folder_cloud_store::maxChangeCounter;
    planted.tag = QString::number(planted.counter) + QLatin1Char('.') + fake;
    applyRecordEntry(index, index.zoneIndexes[zone.zoneName], planted, log, fake, 0);
    ASSERT_EQ(index.zoneIndexes[zone.zoneName].records.count(QStringLiteral("planted")), 1);

    EXPECT_EQ(nextCounter(index, ourID, recordFloor(index, zone.zoneName, QStringLiteral("ours"))), 4);
    EXPECT_EQ(nextCounter(index, ourID, zoneFloor(index, QStringLiteral("Other"), false)), 5);
    EXPECT_THROW(nextCounter(index, ourID, recordFloor(index, zone.zoneName, QStringLiteral("planted"))),
                 qvl::CloudError);
    EXPECT_THROW(nextCounter(index, ourID, zoneFloor(index, zone.zoneName, true)), qvl::CloudError)
        << "deleting the zone deletes the planted record too";
    EXPECT_EQ(nextCounter(index, ourID, recordFloor(index, zone.zoneName, QStringLiteral("ours"))), 6);
}

// The index past its bound, and a real writer's log that a service keeps
// setting back to an older copy: each time the zone's view is built again
// from the logs. The records of the view left behind no longer count
// against the writer's share, so after many such rebuilds the writer's
// records, old and new, still all get in.
TEST(HostileWritersBound, AWriterWhoseLogWentBackManyTimesKeepsItsShareOfTheIndex)
{
    using namespace qvl::folder_cloud_store;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/zone");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto save = [](const QString& name, qint64 counter, const QString& writer) {
        FolderLogEntry entry;
        entry.op = FolderLogEntry::Op::saveRecord;
        entry.name = name;
        entry.counter = counter;
        entry.tag = QString::number(counter) + QLatin1Char('.') + writer;
        return entry;
    };

    // Made-up names of a fake writer in another zone take the index past
    // its bound and fill that writer's own share.
    FolderIndex index;
    ZoneIndex& filler = index.zoneIndexes[QStringLiteral("Filler")];
    const QString fake = fakeWriter(1);
    const QString fakeLog = QStringLiteral("changes-") + fake + QStringLiteral(".log");
    const QString padding(240, QLatin1Char('n'));
    for (qint64 i = 1; filler.skipped == 0 && i <= 400'000; ++i)
        applyRecordEntry(index, filler, save(padding + QString::number(i), i, fake), fakeLog, fake, 0);
    ASSERT_GT(filler.skipped, 0) << "the index is full";
    ASSERT_GT(index.recordBytes, maxIndexBytes);

    // The peer's log: 60 records, then one more each round, which the
    // service then drops again by putting the older copy back.
    const QString log = folder + QStringLiteral("/changes-") + peerID + QStringLiteral(".log");
    QByteArray older;
    for (int i = 0; i < 60; ++i)
        older += qvl::encodeFolderLogLine(save(QStringLiteral("r%1").arg(i), 400'001 + i, peerID)) + '\n';
    const auto writeLog = [&log](const QByteArray& bytes) {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    writeLog(older);
    refreshRecords(index, zone.zoneName, folder);
    const ZoneIndex& records = index.zoneIndexes[zone.zoneName];
    ASSERT_EQ(records.records.size(), 60u);

    // Each round reads the older copy's 60 records again; 50 rounds of
    // them are far more than one writer's share.
    const int rounds = 50;
    ASSERT_GT(qint64(rounds) * 60 * 192, indexBytesPerWriter);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("new %1").arg(round);
        writeLog(older + qvl::encodeFolderLogLine(save(name, 500'000 + round, peerID)) + '\n');
        refreshRecords(index, zone.zoneName, folder);
        ASSERT_EQ(records.records.count(name), 1u);
        writeLog(older);
        refreshRecords(index, zone.zoneName, folder);
        // What the older copy lost is kept; nothing of the writer is
        // refused.
        ASSERT_EQ(records.records.size(), std::size_t(61 + round));
        ASSERT_EQ(records.skipped, 0);
    }
    writeLog(older + qvl::encodeFolderLogLine(save(QStringLiteral("after"), 600'000, peerID)) + '\n');
    refreshRecords(index, zone.zoneName, folder);
    EXPECT_EQ(records.records.count(QStringLiteral("after")), 1u) << "the writer's share was given back";
    EXPECT_EQ(index.recordBytesByWriter.at(peerID), records.bytesByWriter.at(peerID))
        << "the writer's share holds what the zone holds of it now";
}

// A program killed mid-batch leaves temporaries of its record files; the
// next batch of that computer removes those old enough to be left behind,
// and never a temporary of another writer's, nor one that may still be in
// use.
TEST(LeftBehindTemporaries, OwnOldOnesAreSweptAndOthersKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCloudStore ours(dir.path(), QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    const QString records = ours.zoneFolder(zone.zoneName) + QStringLiteral("/records/");
    const QString hash = QString::fromLatin1(QCryptographicHash::hash("r", QCryptographicHash::Sha256).toHex());
    const QString ownOld = records + hash + QLatin1Char('-') + ourID + QStringLiteral("-7.rec.tmp-0123");
    const QString ownNew = records + hash + QLatin1Char('-') + ourID + QStringLiteral("-8.rec.tmp-4567");
    const QString othersOld = records + hash + QLatin1Char('-') + peerID + QStringLiteral("-7.rec.tmp-89ab");
    for (const QString& path : {ownOld, ownNew, othersOld})
        append(path, "{\"v\":1");
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString& path : {ownOld, othersOld}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    const auto saved = ours.modifyRecords({item(QStringLiteral("s"), "s")}, {}, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(saved.saves[0].error);
    EXPECT_FALSE(QFileInfo::exists(ownOld));
    EXPECT_TRUE(QFileInfo::exists(ownNew));
    EXPECT_TRUE(QFileInfo::exists(othersOld));
}

} // namespace folder_cloud_hostile_writers_test

namespace folder_cloud_hostile_writers_test {

// The bytes of a file, none when it cannot be read.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void replaceBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The records a computer has from a zone after up to `fetches` fetches from
// the start, each reading on from where the last one's refresh stopped,
// stopping once `expected` are all there.
QStringList fetchedWithin(const FolderCloudStore& store, int fetches, const QStringList& expected)
{
    QStringList names;
    for (int i = 0; i < fetches && names != expected; ++i)
        names = namesIn(store.zoneChanges(zone, {}, 400));
    return names;
}

// A writer's change log spoilt where a power cut left blocks unwritten
// (zero bytes) or where a peer wrote a line longer than any line, at its
// head or between two lines. Every line that reads after the junk is read,
// by a computer that joins afterwards and by one that had read the log
// before, each within a few fetches: the junk is looked through a bounded
// step at a time, on from where the last step stopped.
struct Spoiling {
    const char* what;
    // The log as it reads after the damage, from its two lines.
    std::function<QByteArray(const QByteArray& first, const QByteArray& second)> spoil;
};

void PrintTo(const Spoiling& spoiling, std::ostream* out)
{
    *out << spoiling.what;
}

class SpoiltLogTest : public ::testing::TestWithParam<Spoiling> {};

TEST_P(SpoiltLogTest, EveryLineAfterTheJunkIsRead)
{
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before the damage" : "joining after the damage");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString shared = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(shared));
        const FolderCloudStore ours(shared, QStringLiteral("Production"), ourID);
        ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
        ours.modifyZones({zone}, {});
        const FolderCloudStore peer(shared, QStringLiteral("Production"), peerID);
        const QString log = ours.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + peerID + QStringLiteral(".log");
        ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("first"), "1")}, {}, QDateTime::currentDateTimeUtc())
                         .saves.value(0)
                         .error);
        const QByteArray first = bytesOf(log);
        ASSERT_FALSE(peer.modifyRecords({item(QStringLiteral("second"), "2")}, {}, QDateTime::currentDateTimeUtc())
                         .saves.value(0)
                         .error);
        const QByteArray second = bytesOf(log).mid(first.size());
        ASSERT_TRUE(first.endsWith('\n') && second.endsWith('\n'));
        const QStringList both{QStringLiteral("first"), QStringLiteral("second")};
        if (readBefore)
            ASSERT_EQ(namesIn(ours.zoneChanges(zone, {}, 400)), both);

        replaceBytes(log, GetParam().spoil(first, second));
        if (readBefore) {
            EXPECT_EQ(fetchedWithin(ours, 8, both), both);
        } else {
            const QString joined = dir.filePath(QStringLiteral("joined"));
            copyTree(shared, joined);
            const FolderCloudStore newcomer(joined, QStringLiteral("Production"),
                                            QStringLiteral("dddddddddddddddddddddddddddddddd"));
            EXPECT_TRUE(newcomer.databaseChanges({}).changedZones.contains(zone));
            EXPECT_EQ(fetchedWithin(newcomer, 8, both), both);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SpoiltLogTest,
    ::testing::Values(
        Spoiling{"SeventyThousandZeroBytesAtTheHead",
                 [](const QByteArray& a, const QByteArray& b) { return QByteArray(70'000, '\0') + '\n' + a + b; }},
        Spoiling{"AFirstLineOf64KBOfZeros",
                 [](const QByteArray& a, const QByteArray& b) { return QByteArray(64 * 1024, '\0') + '\n' + a + b; }},
        Spoiling{"ZerosRightBeforeTheFirstLine",
                 [](const QByteArray& a, const QByteArray& b) { return QByteArray(70'000, '\0') + a + b; }},
        Spoiling{"ThreeMegabytesOfZerosAtTheHead",
                 [](const QByteArray& a, const QByteArray& b) { return QByteArray(3 * 1024 * 1024, '\0') + a + b; }},
        Spoiling{"ALineOfTwoMegabytesAtTheHead",
                 [](const QByteArray& a, const QByteArray& b) { return QByteArray(2 * 1024 * 1024, 'x') + '\n' + a + b; }},
        Spoiling{"ZerosBetweenTwoLines",
                 [](const QByteArray& a, const QByteArray& b) { return a + QByteArray(5000, '\0') + b; }}),
    [](const ::testing::TestParamInfo<Spoiling>& info) { return std::string(info.param.what); });

// A power cut leaves this computer's own change log as 70,000 zero bytes
// (its size written, its blocks not): its lines are lost, so it sends them
// again after the zeros, and a computer joining afterwards reads them there.
TEST(SpoiltOwnLog, ItsLinesGoOutAgainAfterTheZerosAndAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const FolderCloudStore ours(shared, QStringLiteral("Production"), ourID);
    ASSERT_EQ(ours.createAccount().status, qvl::CloudAccountStatus::available);
    ours.modifyZones({zone}, {});
    ASSERT_FALSE(ours.modifyRecords({item(QStringLiteral("a"), "1"), item(QStringLiteral("b"), "2")}, {},
                                    QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    const QString log = ours.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + ourID + QStringLiteral(".log");
    replaceBytes(log, QByteArray(70'000, '\0'));

    const QStringList both{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(fetchedWithin(ours, 8, both), both);
    EXPECT_GT(bytesOf(log).size(), 70'000) << "its lines were written again after the zeros";
    const QString joined = dir.filePath(QStringLiteral("joined"));
    copyTree(shared, joined);
    const FolderCloudStore newcomer(joined, QStringLiteral("Production"), QStringLiteral("dddddddddddddddddddddddddddddddd"));
    EXPECT_TRUE(newcomer.databaseChanges({}).changedZones.contains(zone));
    EXPECT_EQ(fetchedWithin(newcomer, 8, both), both);
}

} // namespace folder_cloud_hostile_writers_test

namespace folder_cloud_hostile_writers_test {

// A thousand made-up writers, each with a zone of its own (a database log
// naming it and a change log in its folder), beside a real computer's zone
// of three records. A computer joining makes the engine's fetch round
// through the database: the zone list, then every zone it names. The
// database logs are read a few times in the round, not again for each of
// the thousand zones (and the sizes and paths looked at around each zone's
// fetch are that zone's own), and the real computer's records all come.
TEST(HostileWritersBound, ZonesOfMadeUpWritersAreFetchedWithoutReadingEveryLogForEach)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    constexpr int fakes = 1000;
    {
        const FolderCloudStore real(shared, QStringLiteral("Production"), peerID);
        ASSERT_EQ(real.createAccount().status, qvl::CloudAccountStatus::available);
        real.modifyZones({zone}, {});
        const auto saved = real.modifyRecords({item(QStringLiteral("a"), "1"), item(QStringLiteral("b"), "2"),
                                               item(QStringLiteral("c"), "3")},
                                              {}, QDateTime::currentDateTimeUtc());
        ASSERT_FALSE(saved.saves.value(0).error);
        for (int i = 1; i <= fakes; ++i) {
            const QString name = QStringLiteral("made up %1").arg(i);
            append(real.root() + QStringLiteral("/database-") + fakeWriter(i) + QStringLiteral(".log"),
                   line(FolderLogEntry::Op::saveZone, name, 1));
            append(real.zoneFolder(name) + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log"),
                   line(FolderLogEntry::Op::deleteRecord, QStringLiteral("teams_1"), 2));
        }
    }
    const QString joined = dir.filePath(QStringLiteral("joined"));
    copyTree(shared, joined);
    qvl::test::ManualScheduler scheduler;
    qvl::FolderCloudDatabase computer(joined, QStringLiteral("Production"), scheduler, nullptr, ourID);
    const auto index = qvl::folder_cloud_store::indexOf(computer.store().root());
    const auto refreshes = [&] {
        const std::lock_guard lock(index->mutex);
        return index->zoneRefreshes;
    };

    const qint64 before = refreshes();
    std::set<CloudZoneID> zones;
    QByteArray token;
    for (int page = 0; page < 50; ++page) {
        const auto changes = qvl::test::runTask(scheduler, computer.fetchDatabaseChanges(token));
        zones.insert(changes.changedZones.begin(), changes.changedZones.end());
        token = changes.token;
        if (!changes.moreComing)
            break;
    }
    ASSERT_EQ(zones.size(), std::size_t(fakes + 1));
    QStringList arrived;
    for (const CloudZoneID& each : zones) {
        QByteArray zoneToken;
        for (int page = 0; page < 50; ++page) {
            const auto changes = qvl::test::runTask(scheduler, computer.fetchZoneChanges(each, zoneToken, 400));
            if (each == zone)
                arrived += namesIn(changes);
            zoneToken = changes.token;
            if (!changes.moreComing)
                break;
        }
    }
    EXPECT_EQ(arrived, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Each zone's fetch reading every writer's database log (and looking
    // at every zone's files) made thousands; a round makes a few, and one
    // more each time a refresh grows old while the round goes on.
    EXPECT_LT(refreshes() - before, fakes / 10);
}

// One made-up writer's zone with one record in it, written as a program of
// this layout writes them: its database log naming the zone, the record's
// file, then the line naming it.
void plantWriterWithRecord(const FolderCloudStore& real, const QString& writer, const QString& zoneName,
                           qint64 counter, const QByteArray& payload)
{
    if (counter == 2)
        append(real.root() + QStringLiteral("/database-") + writer + QStringLiteral(".log"),
               line(FolderLogEntry::Op::saveZone, zoneName, 1));
    CloudRecord record(CloudRecordID{CloudZoneID{zoneName}, QStringLiteral("teams_1")}, QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payload"), payload);
    const QString plain = QString::number(counter) + QLatin1Char('.') + writer;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    record.setSystemFields(plain, now, now);
    const QByteArray bytes = qvl::encodeFolderRecord(record, {});
    qvl::folder_cloud_store::RecordState state;
    state.order = {counter, writer, 0};
    const QString path = qvl::folder_cloud_store::recordPath(real.zoneFolder(zoneName), QStringLiteral("teams_1"), state);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    FolderLogEntry entry;
    entry.op = FolderLogEntry::Op::saveRecord;
    entry.name = QStringLiteral("teams_1");
    entry.counter = counter;
    entry.tag = qvl::folder_cloud_store::versionTag(plain, qvl::folder_cloud_store::recordFileDigest(bytes));
    append(real.zoneFolder(zoneName) + QStringLiteral("/changes-") + writer + QStringLiteral(".log"),
           qvl::encodeFolderLogLine(entry) + '\n');
}

// Counts what the engine's rounds fetch.
class CountingDelegate : public qvl::ZoneSyncDelegate {
public:
    qvl::Task<void> handleEvent(qvl::ZoneSyncEvent event, qvl::ZoneSyncEngine&) override
    {
        if (event.kind == qvl::ZoneSyncEvent::Kind::fetchedRecordZoneChanges) {
            for (const CloudRecord& record : event.modifications) {
                const qvl::CloudValue* payload = record.field(QStringLiteral("payload"));
                const auto* bytes = payload ? std::get_if<QByteArray>(payload) : nullptr;
                arrived.insert(record.recordID().zone.zoneName + QLatin1Char('/')
                               + (bytes ? QString::fromLatin1(*bytes) : QString()));
            }
        }
        if (event.kind == qvl::ZoneSyncEvent::Kind::didFetchChanges)
            ++rounds;
        co_return;
    }
    qvl::Task<std::optional<qvl::ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<qvl::PendingRecordZoneChange>,
                                                                           qvl::ZoneSyncEngine&) override
    {
        co_return std::nullopt;
    }
    int rounds = 0;
    std::set<QString> arrived;
};

// How many times the index's refreshes opened each log of other writers
// it knows, by path below the environment folder: the database logs and
// each zone's change logs. This computer's own are read at every refresh.
std::map<QString, qint64> logOpenings(const qvl::folder_cloud_store::FolderIndex& index)
{
    std::map<QString, qint64> opened;
    for (const auto& [name, read] : index.logs) {
        if (!name.contains(ourID))
            opened[name] = read.opened;
    }
    for (const auto& [zoneName, zone] : index.zoneIndexes) {
        for (const auto& [name, read] : zone.logs) {
            if (!name.contains(ourID))
                opened[zoneName + QLatin1Char('/') + name] = read.opened;
        }
    }
    return opened;
}

// The logs opened more than once between two counts, with how often.
QStringList readMoreThanOnce(const std::map<QString, qint64>& before, const std::map<QString, qint64>& after)
{
    QStringList again;
    for (const auto& [name, count] : after) {
        const auto was = before.find(name);
        const qint64 times = count - (was == before.end() ? 0 : was->second);
        if (times > 1)
            again << QStringLiteral("%1 (%2 times)").arg(name).arg(times);
    }
    return again;
}

// Hundreds of made-up writers, each with a zone of its own, beside a real
// computer's zone: a computer joining makes the engine's rounds (the zone
// list, the zones it names or that have news, and the watcher's looks
// around them). Each round opens each other writer's log once at most,
// whatever the number of zones and of calls in it, and the real
// computer's records all come.
TEST(HostileWritersBound, ARoundReadsEachWritersLogOnceAtMost)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    constexpr int fakes = 200;
    {
        const FolderCloudStore real(shared, QStringLiteral("Production"), peerID);
        ASSERT_EQ(real.createAccount().status, qvl::CloudAccountStatus::available);
        real.modifyZones({zone}, {});
        ASSERT_FALSE(real.modifyRecords({item(QStringLiteral("a"), "real"), item(QStringLiteral("b"), "real")}, {},
                                        QDateTime::currentDateTimeUtc())
                         .saves.value(0)
                         .error);
        for (int i = 1; i <= fakes; ++i) {
            const QString name = QStringLiteral("made up %1").arg(i);
            append(real.root() + QStringLiteral("/database-") + fakeWriter(i) + QStringLiteral(".log"),
                   line(FolderLogEntry::Op::saveZone, name, 1));
            append(real.zoneFolder(name) + QStringLiteral("/changes-") + fakeWriter(i) + QStringLiteral(".log"),
                   line(FolderLogEntry::Op::deleteRecord, QStringLiteral("teams_1"), 2));
        }
    }
    // Another computer's copy of the folder: an index of its own, which
    // has written none of these logs.
    const QString joined = dir.filePath(QStringLiteral("joined"));
    copyTree(shared, joined);

    qvl::test::ManualScheduler scheduler;
    qvl::FolderCloudDatabase computer(joined, QStringLiteral("Production"), scheduler, nullptr, ourID);
    CountingDelegate delegate;
    qvl::ZoneSyncEngine engine(computer, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    const auto index = qvl::folder_cloud_store::indexOf(computer.store().root());
    const auto openings = [&index] {
        const std::lock_guard lock(index->mutex);
        return logOpenings(*index);
    };

    auto before = openings();
    qvl::test::runTask(scheduler, engine.fetchChanges(), std::chrono::minutes(10));
    auto after = openings();
    EXPECT_EQ(readMoreThanOnce(before, after), QStringList()) << "the first round";
    // Each writer's database log and change log, the real one's included.
    EXPECT_GE(after.size(), std::size_t(2 * (fakes + 1)));
    EXPECT_TRUE(delegate.arrived.count(QStringLiteral("CoachData/real")));

    for (const char* round : {"a round with nothing new", "another"}) {
        before = openings();
        qvl::test::runTask(scheduler, engine.fetchChanges(), std::chrono::minutes(10));
        EXPECT_EQ(readMoreThanOnce(before, openings()), QStringList()) << round;
    }

    // A writer's new line is read, and its log once more.
    append(computer.store().root() + QStringLiteral("/database-") + fakeWriter(7) + QStringLiteral(".log"),
           line(FolderLogEntry::Op::saveZone, QStringLiteral("made up later"), 3));
    before = openings();
    qvl::test::runTask(scheduler, engine.fetchChanges(), std::chrono::minutes(10));
    after = openings();
    EXPECT_EQ(readMoreThanOnce(before, after), QStringList());
    EXPECT_EQ(after[QStringLiteral("database-") + fakeWriter(7) + QStringLiteral(".log")]
                  - before[QStringLiteral("database-") + fakeWriter(7) + QStringLiteral(".log")],
              1);
    const std::lock_guard lock(index->mutex);
    EXPECT_TRUE(qvl::folder_cloud_store::zoneExists(*index, QStringLiteral("made up later")));
}

// A thousand writers, each with a zone of its own holding a record: a
// computer joining gets every record in its first round; a round after
// that, with nothing new, fetches no zone; one writer's new version is
// fetched from that writer's zone alone. What a round costs follows what
// changed, not how many zones the folder names.
TEST(HostileWritersBound, ARoundFetchesTheZonesWhoseLogsGrewAndEveryRecordArrives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int writers = 1000;
    const FolderCloudStore real(dir.path(), QStringLiteral("Production"), peerID);
    ASSERT_EQ(real.createAccount().status, qvl::CloudAccountStatus::available);
    real.modifyZones({zone}, {});
    ASSERT_FALSE(real.modifyRecords({item(QStringLiteral("a"), "real")}, {}, QDateTime::currentDateTimeUtc())
                     .saves.value(0)
                     .error);
    for (int i = 1; i <= writers; ++i)
        plantWriterWithRecord(real, fakeWriter(i), QStringLiteral("zone %1").arg(i), 2, "first");

    qvl::test::ManualScheduler scheduler;
    qvl::FolderCloudDatabase computer(dir.path(), QStringLiteral("Production"), scheduler, nullptr, ourID);
    qvl::FaultyCloudDatabase counted(computer, scheduler);
    const auto zoneFetches = [&counted] {
        return counted.calls(qvl::FaultyCloudDatabase::Operation::fetchZoneChanges);
    };
    CountingDelegate delegate;
    qvl::ZoneSyncEngine engine(counted, std::nullopt, delegate, scheduler);
    engine.setAutomaticallySync(false);
    qvl::test::runTask(scheduler, engine.fetchChanges(), std::chrono::minutes(10));
    EXPECT_EQ(zoneFetches(), writers + 1);
    std::size_t firsts = 0;
    for (int i = 1; i <= writers; ++i)
        firsts += delegate.arrived.count(QStringLiteral("zone %1/first").arg(i));
    EXPECT_EQ(firsts, std::size_t(writers));
    EXPECT_TRUE(delegate.arrived.count(QStringLiteral("CoachData/real")));

    int before = zoneFetches();
    qvl::test::runTask(scheduler, engine.fetchChanges(), std::chrono::minutes(10));
    EXPECT_EQ(zoneFetches() - before, 0) << "a round with nothing new fetches no zone";

    plantWriterWithRecord(real, fakeWriter(7), QStringLiteral("zone 7"), 3, "second");
    before = zoneFetches();
    qvl::test::runTask(scheduler, engine.fetchChanges(), std::chrono::minutes(10));
    EXPECT_EQ(zoneFetches() - before, 1);
    EXPECT_TRUE(delegate.arrived.count(QStringLiteral("zone 7/second")));
    EXPECT_EQ(delegate.arrived.size(), std::size_t(writers + 2));
}

} // namespace folder_cloud_hostile_writers_test
