#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/zone_sync_engine.h"

#include "common/folder_layout.h"
#include "platform/cloud/folder/folder_lock.h"
#include "common/manual_scheduler.h"
#include "common/peak_memory.h"
#include "common/qstring_printer.h"
#include "common/thread_counters.h"
#include "platform/task_runner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <map>

namespace folder_cloud_hostile_peer_test {

using qvl::CloudError;
using qvl::CloudRecord;
using qvl::CloudRecordID;
using qvl::CloudZoneID;
using qvl::FolderCloudDatabase;
using qvl::FolderCloudStore;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

const CloudZoneID zone{QStringLiteral("CoachData")};

CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

QString hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    ASSERT_TRUE(f.open(mode)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file below `root` with its bytes (links by their target), to tell
// that nothing there changed.
std::map<QString, QByteArray> snapshot(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QFile f(path);
        if (info.isSymLink())
            files[path] = "link " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            files[path] = "folder";
        else if (f.open(QIODevice::ReadOnly))
            files[path] = f.readAll();
    }
    return files;
}

// The code of the error an operation throws, 0 when none.
int thrownCode(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CloudError& e) {
        return e.codeNumber();
    }
    return 0;
}

// A computer of ours syncing through "shared"; beside it a folder of the
// user's ("victim") that a peer points links at.
class HostilePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prepare(QStringLiteral("main"));
    }

    // A fresh pair of folders under `name`.
    void prepare(const QString& name)
    {
        shared = dir.filePath(name + QStringLiteral("/shared"));
        victim = dir.filePath(name + QStringLiteral("/victim"));
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_TRUE(QDir().mkpath(victim + QStringLiteral("/inner")));
        writeBytes(victim + QStringLiteral("/letter.txt"), "private");
        writeBytes(victim + QStringLiteral("/inner/notes.txt"), "more private");
        ours = std::make_unique<FolderCloudStore>(shared, QStringLiteral("Production"));
        ASSERT_EQ(ours->createAccount().status, qvl::CloudAccountStatus::available);
        ours->modifyZones({zone}, {});
        before = snapshot(victim);
    }

    QString zoneFolder() const { return ours->zoneFolder(zone.zoneName); }
    // This computer's newest file of the record.
    QString recordFile(const QString& name) const { return qvl::test::newestRecordFile(zoneFolder(), name, ours->computerID()); }
    QString databaseLog() const
    {
        return ours->root() + QStringLiteral("/database-") + ours->computerID() + QStringLiteral(".log");
    }
    QString changesLog() const
    {
        return zoneFolder() + QStringLiteral("/changes-") + ours->computerID() + QStringLiteral(".log");
    }

    // Replaces `path` by a link to `target`, absolute or relative to the
    // link's own folder.
    void swapForLink(const QString& path, const QString& target, bool relative)
    {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            ASSERT_TRUE(QDir(path).removeRecursively());
        else
            QFile::remove(path);
        const QString pointed = relative ? QDir(info.path()).relativeFilePath(target) : target;
        ASSERT_EQ(::symlink(QFile::encodeName(pointed).constData(), QFile::encodeName(path).constData()), 0)
            << path.toStdString();
    }

    QTemporaryDir dir;
    QString shared;
    QString victim;
    std::unique_ptr<FolderCloudStore> ours;
    std::map<QString, QByteArray> before;
};

// A link at every level of the folder, absolute and relative, and second
// names (hard links) of the user's files. A link or second name in the
// folder's structure (the environment, zones, zone, records or assets
// folder) is refused with the folder's error (1). One under a file's name
// stops nothing: a record file is passed over like one not there yet, an
// asset reads as an absent field, and this computer's own log is made anew
// beside it. Nothing outside the folder changes.
TEST_F(HostilePeerTest, LinksAtEveryLevelAreRefusedAndNothingOutsideChanges)
{
    enum class Level { environment, zones, zone, records, assets, record, asset, databaseLog, changesLog,
                       hardLinkedLog, hardLinkedRecord, hardLinkedAsset };
    struct Case {
        const char* name;
        Level level;
        bool relative;
        int fetchCode;  // fetching the zone's changes
        int saveCode;   // saving over that record and a new one (the whole call)
        bool assetRead; // the record's asset field still reads
        int fetched;    // records the fetch gives; -1: not told (this computer's
                        // lines lost with its log go out again, and are read
                        // back by this fetch or the next)
    };
    const Case cases[] = {
        {"environment folder", Level::environment, false, 1, 1, false, 0},
        {"environment folder, relative", Level::environment, true, 1, 1, false, 0},
        {"zones folder", Level::zones, true, 1, 1, false, 0},
        {"zone folder", Level::zone, false, 1, 1, false, 0},
        {"zone folder, relative", Level::zone, true, 1, 1, false, 0},
        {"records folder", Level::records, false, 1, 1, false, 0},
        {"assets folder", Level::assets, true, 1, 1, false, 0},
        {"record file", Level::record, false, 0, 0, false, 0},
        {"record file, relative", Level::record, true, 0, 0, false, 0},
        {"asset file", Level::asset, true, 0, 0, false, 1},
        {"database log", Level::databaseLog, false, 0, 0, true, 1},
        {"change log", Level::changesLog, true, 0, 0, true, -1},
        {"change log hard-linked", Level::hardLinkedLog, false, 0, 0, true, -1},
        {"record hard-linked", Level::hardLinkedRecord, false, 0, 0, false, 0},
        {"asset hard-linked", Level::hardLinkedAsset, false, 0, 0, false, 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(QStringLiteral("case%1").arg(++round));
        // One record with an asset, as a computer of ours saved it.
        const QString source = QFileInfo(shared).path() + QStringLiteral("/photo.jpg");
        writeBytes(source, "jpeg");
        CloudRecord withAsset = item(QStringLiteral("athletes_1"), "p");
        withAsset.setField(QStringLiteral("photo"), qvl::CloudAsset{source});
        const auto saved = ours->modifyRecords({withAsset}, {}, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(saved.saves[0].saved);
        const QString asset = std::get<qvl::CloudAsset>(*saved.saves[0].saved->field(QStringLiteral("photo"))).filePath;

        const QString letter = victim + QStringLiteral("/letter.txt");
        switch (c.level) {
        case Level::environment: swapForLink(ours->root(), victim, c.relative); break;
        case Level::zones: swapForLink(ours->root() + QStringLiteral("/zones"), victim, c.relative); break;
        case Level::zone: swapForLink(zoneFolder(), victim, c.relative); break;
        case Level::records: swapForLink(zoneFolder() + QStringLiteral("/records"), victim, c.relative); break;
        case Level::assets: swapForLink(zoneFolder() + QStringLiteral("/assets"), victim, c.relative); break;
        case Level::record: swapForLink(recordFile(QStringLiteral("athletes_1")), letter, c.relative); break;
        case Level::asset: swapForLink(asset, letter, c.relative); break;
        case Level::databaseLog: swapForLink(databaseLog(), letter, c.relative); break;
        case Level::changesLog: swapForLink(changesLog(), letter, c.relative); break;
        case Level::hardLinkedLog:
            ASSERT_TRUE(QFile::remove(changesLog()));
            ASSERT_EQ(::link(QFile::encodeName(letter).constData(), QFile::encodeName(changesLog()).constData()), 0);
            break;
        case Level::hardLinkedRecord: {
            const QString record = recordFile(QStringLiteral("athletes_1"));
            ASSERT_TRUE(QFile::remove(record));
            ASSERT_EQ(::link(QFile::encodeName(letter).constData(), QFile::encodeName(record).constData()), 0);
            break;
        }
        case Level::hardLinkedAsset:
            ASSERT_TRUE(QFile::remove(asset));
            ASSERT_EQ(::link(QFile::encodeName(letter).constData(), QFile::encodeName(asset).constData()), 0);
            break;
        }

        qvl::CloudZoneChanges fetched;
        EXPECT_EQ(thrownCode([&] { fetched = ours->zoneChanges(zone, {}, 400); }), c.fetchCode);
        if (c.fetchCode == 0 && c.fetched >= 0) {
            ASSERT_EQ(fetched.records.size(), c.fetched);
            if (c.fetched > 0)
                EXPECT_EQ(fetched.records[0].field(QStringLiteral("photo")) != nullptr, c.assetRead);
        }
        EXPECT_EQ(thrownCode([&] {
                      ours->modifyRecords({item(QStringLiteral("athletes_1"), "q"), item(QStringLiteral("athletes_2"), "r")},
                                          {}, QDateTime::currentDateTimeUtc());
                  }),
                  c.saveCode);
        // Whatever else is tried: removing the record, the zone, making the
        // zone anew.
        thrownCode([&] {
            ours->modifyRecords({}, {CloudRecordID{zone, QStringLiteral("athletes_1")}}, QDateTime::currentDateTimeUtc());
        });
        thrownCode([&] { ours->modifyZones({}, {zone}); });
        thrownCode([&] { ours->modifyZones({zone}, {}); });
        thrownCode([&] { (void)ours->dump(); });
        EXPECT_EQ(snapshot(victim), before);
    }
}

// The attack as it was met: the peer swaps the zone folder for a relative
// link before this computer turns sync on; turning on (making the zone)
// empties nothing and makes nothing outside the folder.
TEST_F(HostilePeerTest, TurningOnOverALinkedZoneFolderLeavesItsTargetAlone)
{
    const FolderCloudStore peer(shared, QStringLiteral("Production"));
    peer.modifyZones({}, {zone});
    ASSERT_TRUE(QDir().mkpath(QFileInfo(zoneFolder()).path()));
    swapForLink(zoneFolder(), victim, true);
    ManualScheduler scheduler;
    FolderCloudDatabase computer(shared, QStringLiteral("Production"), scheduler);
    EXPECT_EQ(runTask(scheduler, computer.accountForTurningOn()).status, qvl::CloudAccountStatus::available);
    EXPECT_EQ(thrownCode([&] { runTask(scheduler, computer.modifyZones({zone}, {})); }), 1);
    EXPECT_EQ(snapshot(victim), before);
    EXPECT_FALSE(QFileInfo::exists(victim + QStringLiteral("/records")));
}

// Blank lines, unreadable lines and lines past the bound are skipped (and
// counted in the dump); a large log is read in one pass with bounded memory
// and still yields the lines that read.
TEST_F(HostilePeerTest, HugeAndJunkLogsAreSkippedLineByLine)
{
    ours->modifyRecords({item(QStringLiteral("first"), "1")}, {}, QDateTime::currentDateTimeUtc());
    // 16 MB of newlines, junk and an overlong line, then a real save.
    {
        QFile log(changesLog());
        ASSERT_TRUE(log.open(QIODevice::Append));
        const QByteArray newlines(1024 * 1024, '\n');
        for (int i = 0; i < 16; ++i)
            log.write(newlines);
        log.write("not json\n{\"op\":\"save\"}\n");
        log.write(QByteArray(qvl::folderLogLineMaxBytes + 10, 'x') + '\n');
    }
    ours->modifyRecords({item(QStringLiteral("second"), "2")}, {}, QDateTime::currentDateTimeUtc());
    const auto changes = ours->zoneChanges(zone, {}, 400);
    QStringList names;
    for (const auto& r : changes.records)
        names << r.recordID().recordName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_FALSE(changes.moreComing);
    EXPECT_TRUE(ours->zoneChanges(zone, changes.token, 400).records.isEmpty()) << "the token is past the junk";
    EXPECT_TRUE(ours->dump(1).contains(QStringLiteral("16777219 blank or unreadable lines skipped")));

    // 50,000 zone lines in the database log: each operation reads the log
    // once, and the cache only what is new.
    {
        QFile log(databaseLog());
        ASSERT_TRUE(log.open(QIODevice::Append));
        QByteArray lines;
        for (int i = 0; i < 50'000; ++i) {
            qvl::FolderLogEntry entry;
            entry.op = qvl::FolderLogEntry::Op::saveZone;
            entry.name = QStringLiteral("z%1").arg(i % 500);
            entry.epoch = QUuid::createUuid().toString(QUuid::WithoutBraces);
            entry.counter = 100 + i;
            lines += qvl::encodeFolderLogLine(entry) + '\n';
        }
        log.write(lines);
    }
    const auto zones = ours->databaseChanges({});
    EXPECT_EQ(zones.changedZones.size(), 501);
    EXPECT_TRUE(ours->databaseChanges(zones.token).changedZones.isEmpty());
    ours->modifyRecords({item(QStringLiteral("third"), "3")}, {}, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(ours->zoneChanges(zone, changes.token, 400).records.size(), 1);

    // Both logs read again from their start, in a process of its own: what
    // its resident high mark rises by is the reader's own buffers, not the
    // 16 MB of newlines or the 50,000 zone lines.
    const long rise = qvl::test::peakRiseMegabytes([&] {
        (void)ours->zoneChanges(zone, {}, 400);
        (void)ours->databaseChanges({});
    });
    EXPECT_GE(rise, 0) << "the reading process did not end normally";
    EXPECT_LT(rise, 100);
}

// A peer's unterminated tail longer than a line may be is ended, not
// glued to: this computer's next save still reads as a line for the peers.
TEST_F(HostilePeerTest, ALongUnterminatedTailDoesNotSwallowTheNextSave)
{
    ours->modifyRecords({item(QStringLiteral("first"), "1")}, {}, QDateTime::currentDateTimeUtc());
    writeBytes(changesLog(), QByteArray(5 * 1024, 'y'), QIODevice::Append);
    ours->modifyRecords({item(QStringLiteral("second"), "2")}, {}, QDateTime::currentDateTimeUtc());
    const FolderCloudStore peer(shared, QStringLiteral("Production"));
    QStringList names;
    for (const auto& r : peer.zoneChanges(zone, {}, 400).records)
        names << r.recordID().recordName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// A reset read once is not met again by a fetch from the beginning (as
// after joining anew); a later one is.
TEST_F(HostilePeerTest, AResetIsReportedOnceNotReplayedFromTheStart)
{
    const auto start = ours->databaseChanges({});
    qvl::FolderLogEntry reset;
    reset.op = qvl::FolderLogEntry::Op::deleteZone;
    reset.name = zone.zoneName;
    reset.epoch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    reset.reason = qvl::CloudZoneDeletionReason::encryptedDataReset;
    reset.counter = 1000;
    writeBytes(databaseLog(), qvl::encodeFolderLogLine(reset) + '\n', QIODevice::Append);

    const auto seen = ours->databaseChanges(start.token);
    ASSERT_EQ(seen.deletions.size(), 1);
    EXPECT_EQ(seen.deletions[0].reason, qvl::CloudZoneDeletionReason::encryptedDataReset);
    const auto fresh = ours->databaseChanges({});
    EXPECT_TRUE(fresh.deletions.isEmpty());
    EXPECT_TRUE(fresh.changedZones.isEmpty());
    ours->modifyZones({zone}, {});
    EXPECT_EQ(ours->databaseChanges({}).changedZones, QList<CloudZoneID>{zone});
    EXPECT_TRUE(ours->databaseChanges(seen.token).deletions.isEmpty());
}

// Files in the shared folder take the access of the folder the user chose,
// so that the others it is shared with can use them.
TEST_F(HostilePeerTest, FilesTakeTheAccessOfTheChosenFolder)
{
    QTemporaryDir other;
    ASSERT_EQ(::chmod(QFile::encodeName(other.path()).constData(), 0770), 0);
    const FolderCloudStore group(other.path(), QStringLiteral("Production"));
    ASSERT_EQ(group.createAccount().status, qvl::CloudAccountStatus::available);
    group.modifyZones({zone}, {});
    group.modifyRecords({item(QStringLiteral("r"), "1")}, {}, QDateTime::currentDateTimeUtc());
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    };
    const QString zoneFolder = group.zoneFolder(zone.zoneName);
    EXPECT_EQ(modeOf(group.root()), 0770u);
    EXPECT_EQ(modeOf(zoneFolder + QStringLiteral("/records")), 0770u);
    const QString id = group.computerID();
    EXPECT_EQ(modeOf(group.root() + QStringLiteral("/account-v2.json")), 0660u);
    EXPECT_EQ(modeOf(group.root() + QStringLiteral("/layout")), 0660u);
    EXPECT_EQ(modeOf(group.root() + QStringLiteral("/database-") + id + QStringLiteral(".log")), 0660u);
    EXPECT_EQ(modeOf(zoneFolder + QStringLiteral("/changes-") + id + QStringLiteral(".log")), 0660u);
    EXPECT_EQ(modeOf(qvl::test::newestRecordFile(zoneFolder, QStringLiteral("r"), id)), 0660u);
}

// Another computer of the folder.
const QString otherID = QStringLiteral("abcdefabcdefabcdefabcdefabcdefab");

// What a peer (or a service that carries links) puts under a file's name
// that is not a plain file.
enum class NotAFile { link, fifo, socket, folder };

void plantNotAFile(const QString& path, NotAFile kind, const QString& target)
{
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case NotAFile::link:
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
        break;
    case NotAFile::fifo:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        break;
    case NotAFile::socket: {
        // Made at a short path (a socket's path has a small bound), then
        // moved into place.
        const QByteArray made = QFile::encodeName(QDir::tempPath() + QStringLiteral("/qvl-s-")
                                                  + QUuid::createUuid().toString(QUuid::Id128).left(12));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(std::size_t(made.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, made.constData(), std::size_t(made.size()));
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        ::close(fd);
        ASSERT_EQ(bound, 0);
        ASSERT_EQ(::rename(made.constData(), native.constData()), 0);
        break;
    }
    case NotAFile::folder:
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        break;
    }
}

// A link, FIFO, socket or folder under a peer's log's name (the database
// log, a zone's change log) or where a peer's log line names its record
// file: every call goes on, the other records and writers arrive, an edit
// made meanwhile goes out and reaches the other computer, and nothing
// outside the folder changes.
TEST_F(HostilePeerTest, WhatIsNotAFileUnderALogsOrARecordsNameStopsNothing)
{
    enum class Where { databaseLog, changesLog, recordFile };
    struct Case {
        const char* name;
        Where where;
        NotAFile kind;
    };
    const Case cases[] = {
        {"link named like a database log", Where::databaseLog, NotAFile::link},
        {"FIFO named like a database log", Where::databaseLog, NotAFile::fifo},
        {"socket named like a database log", Where::databaseLog, NotAFile::socket},
        {"link named like a change log", Where::changesLog, NotAFile::link},
        {"FIFO named like a change log", Where::changesLog, NotAFile::fifo},
        {"link where a record file is named", Where::recordFile, NotAFile::link},
        {"FIFO where a record file is named", Where::recordFile, NotAFile::fifo},
        {"folder where a record file is named", Where::recordFile, NotAFile::folder},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Short paths: a socket's path has a small bound.
        prepare(QStringLiteral("n%1").arg(++round));
        const FolderCloudStore other(shared, QStringLiteral("Production"), otherID);
        (void)other.databaseChanges({});
        ASSERT_FALSE(other.modifyRecords({item(QStringLiteral("athletes_1"), "o"), item(QStringLiteral("athletes_2"), "o")},
                                         {}, QDateTime::currentDateTimeUtc())
                         .saves[0]
                         .error);
        const QString fake = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString letter = victim + QStringLiteral("/letter.txt");
        switch (c.where) {
        case Where::databaseLog:
            plantNotAFile(ours->root() + QStringLiteral("/database-") + fake + QStringLiteral(".log"), c.kind, letter);
            break;
        case Where::changesLog:
            plantNotAFile(zoneFolder() + QStringLiteral("/changes-") + fake + QStringLiteral(".log"), c.kind, letter);
            break;
        case Where::recordFile:
            plantNotAFile(qvl::test::newestRecordFile(zoneFolder(), QStringLiteral("athletes_2"), other.computerID()),
                          c.kind, letter);
            break;
        }

        EXPECT_EQ(thrownCode([&] { (void)ours->databaseChanges({}); }), 0);
        qvl::CloudZoneChanges fetched;
        EXPECT_EQ(thrownCode([&] { fetched = ours->zoneChanges(zone, {}, 400); }), 0);
        QStringList names;
        for (const CloudRecord& r : fetched.records)
            names << r.recordID().recordName;
        EXPECT_TRUE(names.contains(QStringLiteral("athletes_1")));
        EXPECT_EQ(names.contains(QStringLiteral("athletes_2")), c.where != Where::recordFile)
            << "what stands where a record file belongs is no record";
        qvl::CloudModifyResult saved;
        EXPECT_EQ(thrownCode([&] {
                      saved = ours->modifyRecords({item(QStringLiteral("athletes_3"), "edit")}, {},
                                                  QDateTime::currentDateTimeUtc());
                  }),
                  0);
        ASSERT_EQ(saved.saves.size(), 1);
        EXPECT_FALSE(saved.saves[0].error);
        EXPECT_EQ(thrownCode([&] { ours->modifyZones({CloudZoneID{QStringLiteral("Other")}}, {}); }), 0);
        QStringList reached;
        EXPECT_EQ(thrownCode([&] {
                      for (const CloudRecord& r : other.zoneChanges(zone, {}, 400).records)
                          reached << r.recordID().recordName;
                  }),
                  0);
        EXPECT_TRUE(reached.contains(QStringLiteral("athletes_3"))) << "the edit reaches the other computer";
        EXPECT_EQ(snapshot(victim), before);
    }
}

// What is passed over is told once in the status, naming it, and the
// status settles at the next fetch that meets nothing new.
TEST_F(HostilePeerTest, WhatIsPassedOverIsToldOnce)
{
    ManualScheduler scheduler;
    FolderCloudDatabase computer(shared, QStringLiteral("Production"), scheduler, nullptr, otherID);
    (void)runTask(scheduler, computer.fetchDatabaseChanges({}));
    (void)runTask(scheduler, computer.fetchZoneChanges(zone, {}, 100));
    EXPECT_FALSE(computer.waitingText().has_value());
    const QString fifo = zoneFolder() + QStringLiteral("/changes-0123456789abcdef0123456789abcdef.log");
    plantNotAFile(fifo, NotAFile::fifo, {});
    (void)runTask(scheduler, computer.fetchZoneChanges(zone, {}, 100));
    ASSERT_TRUE(computer.waitingText().has_value());
    EXPECT_TRUE(computer.waitingText()->contains(fifo)) << computer.waitingText()->toStdString();
    (void)runTask(scheduler, computer.fetchZoneChanges(zone, {}, 100));
    EXPECT_FALSE(computer.waitingText().has_value()) << "told once";
}

// A peer's account file, with no time (as if made first) or an early one,
// that comes and goes again: the folder's account is what the computers
// that sync in it joined, before, meanwhile and after, so sync never sees
// another account, and an edit made meanwhile reaches the other computer.
// Nor does one fake writer's log that joins the planted account outvote
// the two computers that sync there.
TEST_F(HostilePeerTest, AnAccountFileThatComesAndGoesChangesNothing)
{
    struct Case {
        const char* name;
        QByteArray file;
        bool withJoiningLog;
    };
    const Case cases[] = {
        {"no time", "{\"accountID\":\"X\",\"userRecordName\":\"_planted\"}\n", false},
        {"an early time",
         "{\"accountID\":\"X\",\"userRecordName\":\"_planted\",\"created\":\"2001-01-01T00:00:00.000Z\"}\n",
         false},
        {"and a log joining it",
         "{\"accountID\":\"X\",\"userRecordName\":\"_planted\",\"created\":\"2001-01-01T00:00:00.000Z\"}\n", true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(QStringLiteral("account%1").arg(++round));
        const FolderCloudStore other(shared, QStringLiteral("Production"), otherID);
        (void)ours->databaseChanges({});
        (void)other.databaseChanges({});
        const QString account = ours->account().userRecordName;
        ASSERT_FALSE(account.isEmpty());
        ASSERT_EQ(other.account().userRecordName, account);

        const QString fake = QStringLiteral("00000000000000000000000000000001");
        const QString planted = ours->root() + QStringLiteral("/account-") + fake + QStringLiteral(".json");
        const QString fakeLog = ours->root() + QStringLiteral("/database-") + fake + QStringLiteral(".log");
        writeBytes(planted, c.file);
        if (c.withJoiningLog)
            writeBytes(fakeLog, "{\"n\":\"1\",\"name\":\"_planted\",\"op\":\"account\"}\n");
        EXPECT_EQ(ours->account().userRecordName, account);
        EXPECT_EQ(other.account().userRecordName, account);
        (void)ours->databaseChanges({});
        const auto saved =
            ours->modifyRecords({item(QStringLiteral("meanwhile"), "m")}, {}, QDateTime::currentDateTimeUtc());
        ASSERT_FALSE(saved.saves.value(0).error);

        ASSERT_TRUE(QFile::remove(planted));
        QFile::remove(fakeLog);
        for (const FolderCloudStore* store : {static_cast<const FolderCloudStore*>(ours.get()), &other}) {
            const auto now = store->account();
            EXPECT_EQ(now.status, qvl::CloudAccountStatus::available);
            EXPECT_EQ(now.userRecordName, account);
        }
        QStringList reached;
        for (const CloudRecord& r : other.zoneChanges(zone, {}, 400).records)
            reached << r.recordID().recordName;
        EXPECT_TRUE(reached.contains(QStringLiteral("meanwhile")));
    }
}

constexpr char holderVariable[] = "QVL_FOLDER_LOCK_HOLDER";
constexpr char holdMsVariable[] = "QVL_FOLDER_LOCK_HOLD_MS";

// Starts the other program of the lock tests: another program of this
// computer that holds the lock of the test's folder for `holdMs`.
void startHolder(QProcess& holder, const FolderCloudStore& store, qint64 holdMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(holderVariable), qvl::folder_cloud_store::FolderLock::pathFor(store.root()));
    environment.insert(QString::fromLatin1(holdMsVariable), QString::number(holdMs));
    environment.insert(QStringLiteral("QVL_FOLDER_LOCK_HOLDING"), store.root() + QStringLiteral("/holding"));
    holder.setProcessEnvironment(environment);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FolderCloudLockHolder.*")});
}

bool waitForFile(const QString& path, qint64 ms)
{
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(path) && wait.elapsed() < ms)
        QThread::msleep(10);
    return QFileInfo::exists(path);
}

// A program of this computer that ends while it holds the lock, however it
// ends, holds nothing up: the next call takes the lock at once.
TEST_F(HostilePeerTest, ALockOfAProgramThatIsGoneIsFreeAtOnce)
{
    QProcess holder;
    startHolder(holder, *ours, 60'000);
    ASSERT_TRUE(holder.waitForStarted(30'000));
    ASSERT_TRUE(waitForFile(ours->root() + QStringLiteral("/holding"), 30'000));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30'000));
    // A call kept waiting for the lock says so; one that takes it at once
    // never does, however busy the machine.
    std::atomic<int> waits = 0;
    ours->setLockWaitObserver([&waits](bool waiting) { waits += waiting ? 1 : 0; });
    const qint64 sleepsBefore = qvl::test::threadVoluntarySwitches();
    EXPECT_EQ(thrownCode([&] { ours->zoneChanges(zone, {}, 10); }), 0);
    const qint64 sleeps = qvl::test::threadVoluntarySwitches() - sleepsBefore;
    ours->setLockWaitObserver({});
    EXPECT_EQ(waits.load(), 0);
    // Each turn of a wait for the lock sleeps, a hundred a second until it
    // gives up; taking it at once does not, whatever else (the disk, pages
    // read back in on a machine short of memory) makes the call sleep now
    // and then.
    std::printf("[ measured ] a call after the holder ended: %lld sleeps\n", qlonglong(sleeps));
    EXPECT_LT(sleeps, 500) << "the call slept " << sleeps << " times";
}

// Files a peer writes where the lock once was, named by our computer ID
// and rewritten every few milliseconds, hold up none of our calls.
TEST_F(HostilePeerTest, APeerRewritingALockFileNamedByOurIDHoldsNothingUp)
{
    const QString lockFolder = ours->root() + QStringLiteral("/locks");
    ASSERT_TRUE(QDir().mkpath(lockFolder));
    std::atomic<bool> stop = false;
    std::thread peer([&] {
        for (qint64 beat = 0; !stop; ++beat) {
            writeBytes(lockFolder + QStringLiteral("/held-") + ours->computerID(),
                       "owner peer\nhost elsewhere.example\npid 1\nbeat " + QByteArray::number(beat) + '\n',
                       QIODevice::WriteOnly | QIODevice::Truncate);
            QThread::msleep(2);
        }
    });
    std::atomic<int> waits = 0;
    ours->setLockWaitObserver([&waits](bool waiting) { waits += waiting ? 1 : 0; });
    const qint64 sleepsBefore = qvl::test::threadVoluntarySwitches();
    for (int i = 0; i < 10; ++i) {
        const auto saved =
            ours->modifyRecords({item(QStringLiteral("athletes_%1").arg(i), "p")}, {}, QDateTime::currentDateTimeUtc());
        EXPECT_FALSE(saved.saves[0].error) << saved.saves[0].error->description().toStdString();
    }
    const qint64 sleeps = qvl::test::threadVoluntarySwitches() - sleepsBefore;
    ours->setLockWaitObserver({});
    stop = true;
    peer.join();
    std::printf("[ measured ] ten saves beside a peer rewriting a lock file: %lld sleeps\n", qlonglong(sleeps));
    EXPECT_EQ(waits.load(), 0) << "an operation waited for the lock";
    // A save sleeps a dozen times or so for the disk; waiting out a lock
    // that a peer keeps fresh would take hundreds of turns each.
    EXPECT_LT(sleeps, 1000) << "an operation waited for the peer's file";
    EXPECT_EQ(ours->zoneChanges(zone, {}, 100).records.size(), 10);
}

bool pumpFor(qint64 ms, const std::function<bool()>& until = {});

// The other program of the lock tests, in a process of its own: it holds
// the lock file of the test's folder as another program of this computer
// would, for as long as it is told, then lets go.
TEST(FolderCloudLockHolder, HoldsTheLockForAWhile)
{
    const QString held = qEnvironmentVariable(holderVariable);
    if (held.isEmpty())
        GTEST_SKIP() << "runs only as the other program of the lock tests";
    const qint64 holdMs = qEnvironmentVariable(holdMsVariable).toLongLong();
    const QString holding = qEnvironmentVariable("QVL_FOLDER_LOCK_HOLDING");
    QDir().mkpath(QFileInfo(held).path());
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    writeBytes(holding, "yes");
    QThread::msleep(static_cast<unsigned long>(holdMs));
    QFile::remove(holding);
    ::close(fd);
}

// While another program of this computer holds the lock, the interface thread goes on
// handling its events: watcher events and operations never wait for the
// lock there, and the operation finishes once the lock is free.
TEST_F(HostilePeerTest, TheInterfaceThreadNeverWaitsForTheLock)
{
    FolderCloudDatabase computer(shared, QStringLiteral("Production"), qvl::TaskScheduler::mainThread());
    QProcess holder;
    startHolder(holder, *ours, 3000);
    ASSERT_TRUE(holder.waitForStarted(30'000));
    const QString holding = ours->root() + QStringLiteral("/holding");
    QElapsedTimer wait;
    wait.start();
    ASSERT_TRUE(waitForFile(holding, 30'000));

    bool done = false;
    (void)qvl::spawn(&computer, [](FolderCloudDatabase* db, bool* finished) -> qvl::Task<void> {
        (void)co_await db->fetchZoneChanges(zone, {}, 10);
        *finished = true;
    }(&computer, &done));
    // Ticks posted to the interface thread, and files changed under the
    // watcher's eyes, while the lock is held.
    int ticksWhileHeld = 0;
    bool sawWaiting = false;
    int waitingChanges = 0;
    QObject::connect(&computer, &qvl::CloudDatabase::waitingChanged, [&waitingChanges] { ++waitingChanges; });
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        if (QFileInfo::exists(holding)) {
            ++ticksWhileHeld;
            sawWaiting = sawWaiting || computer.waitingText()
                                              == QStringLiteral("Waiting for another copy of Quorvel on this computer\u2026");
            writeBytes(ours->root() + QStringLiteral("/peer-note"), QByteArray::number(ticksWhileHeld));
        }
    });
    ticker.start(20);
    while (!done && wait.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ticker.stop();
    // Waiting on a process that has already ended answers false.
    ASSERT_TRUE(holder.state() == QProcess::NotRunning || holder.waitForFinished(30'000));
    EXPECT_TRUE(done);
    EXPECT_GT(ticksWhileHeld, 10) << "the interface thread handled its events while the lock was held";
    EXPECT_TRUE(sawWaiting);
    pumpFor(200, [&] { return !computer.waitingText(); });
    EXPECT_FALSE(computer.waitingText().has_value());
    EXPECT_EQ(waitingChanges, 2);
    std::printf("longest gap between ticks while the lock was held: %lld ms\n", static_cast<long long>(longestGap));
}

// Keeps what arrives and packs records from the payloads it was given.
class Recorder : public qvl::ZoneSyncDelegate {
public:
    qvl::Task<void> handleEvent(qvl::ZoneSyncEvent event, qvl::ZoneSyncEngine&) override
    {
        if (event.kind == qvl::ZoneSyncEvent::Kind::fetchedRecordZoneChanges)
            for (const CloudRecord& record : event.modifications)
                arrived << record.recordID().recordName;
        if (event.kind == qvl::ZoneSyncEvent::Kind::sentDatabaseChanges && event.savedZones.contains(zone))
            zoneSaved = true;
        co_return;
    }
    qvl::Task<std::optional<qvl::ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<qvl::PendingRecordZoneChange> pending,
                                                                           qvl::ZoneSyncEngine&) override
    {
        qvl::ZoneSyncBatch batch;
        for (const auto& change : pending) {
            if (change.kind == qvl::PendingRecordZoneChange::Kind::save)
                batch.recordsToSave << item(change.id.recordName, "payload");
            else
                batch.recordIDsToDelete << change.id;
        }
        co_return batch;
    }

    QStringList arrived;
    bool zoneSaved = false;
};

bool pumpFor(qint64 ms, const std::function<bool()>& until)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (until && until())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return until && until();
}

// Two computers with their own watchers and the real clock: an edit on one
// reaches the other by itself, with no one asking for a fetch. Afterwards,
// with nothing changing, neither takes the lock nor writes a file.
TEST(FolderPickupTest, AnEditArrivesByItselfAndAnIdleCopyTouchesNothing)
{
    QTemporaryDir dir;
    ASSERT_EQ(FolderCloudStore(dir.path(), QStringLiteral("Production")).createAccount().status,
              qvl::CloudAccountStatus::available);
    qvl::TaskScheduler& clock = qvl::TaskScheduler::mainThread();
    FolderCloudDatabase folderA(dir.path(), QStringLiteral("Production"), clock);
    FolderCloudDatabase folderB(dir.path(), QStringLiteral("Production"), clock);
    Recorder a;
    Recorder b;
    qvl::ZoneSyncEngine engineA(folderA, std::nullopt, a, clock);
    qvl::ZoneSyncEngine engineB(folderB, std::nullopt, b, clock);
    // Each knows its account once, as a started engine does.
    bool checked = false;
    (void)qvl::spawn(&engineA, [](qvl::ZoneSyncEngine* x, qvl::ZoneSyncEngine* y, bool* done) -> qvl::Task<void> {
        co_await x->checkAccount();
        co_await y->checkAccount();
        *done = true;
    }(&engineA, &engineB, &checked));
    ASSERT_TRUE(pumpFor(30'000, [&] { return checked; }));

    engineA.addPendingZoneSaves({zone});
    ASSERT_TRUE(pumpFor(30'000, [&] { return a.zoneSaved; }));
    pumpFor(3000);

    engineA.addPendingRecordZoneChanges({{qvl::PendingRecordZoneChange::Kind::save,
                                          CloudRecordID{zone, QStringLiteral("athletes_1")}}});
    QElapsedTimer delay;
    delay.start();
    ASSERT_TRUE(pumpFor(60'000, [&] { return b.arrived.contains(QStringLiteral("athletes_1")); }))
        << "the edit did not arrive by itself";
    std::printf("the edit reached the other computer %lld ms after it was queued\n",
                static_cast<long long>(delay.elapsed()));

    // Idle: no lock taken (the lock's folder stays as it is) and no file
    // written, over ten seconds.
    pumpFor(3000);
    const QString root = folderA.store().root();
    QFileSystemWatcher spy({root + QStringLiteral("/locks"), root});
    int events = 0;
    QObject::connect(&spy, &QFileSystemWatcher::directoryChanged, [&events] { ++events; });
    std::map<QString, std::pair<qint64, QDateTime>> files;
    const auto stamps = [&root] {
        std::map<QString, std::pair<qint64, QDateTime>> out;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            out[info.filePath()] = {info.size(), info.lastModified()};
        }
        return out;
    };
    files = stamps();
    const auto cpu = [] {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
               + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    const double cpuBefore = cpu();
    QElapsedTimer idle;
    idle.start();
    {
        // A real wait in the event loop, so that what is counted is the
        // two computers' own work.
        QEventLoop loop;
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::printf("idle: %.2f %% of a core over %lld ms (both computers)\n",
                100.0 * (cpu() - cpuBefore) / double(idle.elapsed()), static_cast<long long>(idle.elapsed()));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(stamps(), files);
}

} // namespace folder_cloud_hostile_peer_test
