// The shared folder as a file-sync service keeps it: each computer on its
// own copy, files arriving late, in parts, out of order or twice; a folder
// of the earlier layout moved on first use; a folder of a newer layout left
// alone.

#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/folder/folder_layout.h"

#include "common/folder_sync_service.h"
#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>

namespace folder_cloud_layout_test {

using qvl::CloudError;
using qvl::CloudRecord;
using qvl::CloudRecordID;
using qvl::CloudZoneChanges;
using qvl::CloudZoneID;
using qvl::FolderCloudStore;
using qvl::FolderLogEntry;
using qvl::test::filesUnder;
using qvl::test::putFile;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString computerA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString computerB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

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

int thrownCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CloudError& e) {
        return e.codeNumber();
    }
    return 0;
}

// The records a fetch gave, by name, with their payloads.
std::map<QString, QByteArray> payloads(const CloudZoneChanges& changes)
{
    std::map<QString, QByteArray> out;
    for (const CloudRecord& r : changes.records) {
        const auto* payload = r.field(QStringLiteral("payload"));
        out[r.recordID().recordName] = payload ? std::get<QByteArray>(*payload) : QByteArray();
    }
    return out;
}

// Writes a folder as the previous version of the program did: one account
// file, one database log and one change log per zone that every computer
// appended to, and record files named by the record alone.
class EarlierLayoutWriter {
public:
    explicit EarlierLayoutWriter(QString root) : m_root(std::move(root)) {}

    void account(const QString& userRecordName)
    {
        QJsonObject o;
        o.insert(QStringLiteral("accountID"), QStringLiteral("0D8C4B7E-0000-4000-8000-000000000001"));
        o.insert(QStringLiteral("userRecordName"), userRecordName);
        putFile(m_root, QStringLiteral("account.json"), QJsonDocument(o).toJson());
    }
    void zone(const QString& name)
    {
        FolderLogEntry entry;
        entry.op = FolderLogEntry::Op::saveZone;
        entry.name = name;
        entry.epoch = QStringLiteral("0f1e2d3c-4b5a-4978-8877-665544332211");
        append(QStringLiteral("database.log"), entry);
        QDir().mkpath(zoneFolder() + QStringLiteral("/records"));
        QDir().mkpath(zoneFolder() + QStringLiteral("/assets"));
    }
    void save(const QString& name, const QByteArray& payload, const QString& tag)
    {
        CloudRecord record = item(name, payload);
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'760'000'000'000, Qt::UTC);
        record.setSystemFields(tag, when, when);
        putFile(m_root, zonePath() + QStringLiteral("/records/") + hex(name) + QStringLiteral(".rec"),
                qvl::encodeFolderRecord(record, {}));
        FolderLogEntry entry;
        entry.op = FolderLogEntry::Op::saveRecord;
        entry.name = name;
        entry.tag = tag;
        append(zonePath() + QStringLiteral("/changes.log"), entry);
    }
    void remove(const QString& name)
    {
        QFile::remove(m_root + QLatin1Char('/') + zonePath() + QStringLiteral("/records/") + hex(name)
                      + QStringLiteral(".rec"));
        FolderLogEntry entry;
        entry.op = FolderLogEntry::Op::deleteRecord;
        entry.name = name;
        append(zonePath() + QStringLiteral("/changes.log"), entry);
    }

private:
    QString zonePath() const { return QStringLiteral("zones/") + hex(folder_cloud_layout_test::zone.zoneName); }
    QString zoneFolder() const { return m_root + QLatin1Char('/') + zonePath(); }
    void append(const QString& relative, const FolderLogEntry& entry)
    {
        QFile file(m_root + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(qvl::encodeFolderLogLine(entry) + '\n');
    }

    QString m_root;
};

class FolderLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder(const QString& name) const { return dir.filePath(name); }
    static QString rootOf(const QString& folder) { return folder + QStringLiteral("/QuorvelCloud/Production"); }

    QTemporaryDir dir;
};

TEST_F(FolderLayoutTest, AFolderOfANewerLayoutIsLeftAloneAndSaysWhy)
{
    const QString shared = folder(QStringLiteral("shared"));
    QDir().mkpath(shared);
    const FolderCloudStore store(shared, QStringLiteral("Production"), computerA);
    ASSERT_EQ(store.createAccount().status, qvl::CloudAccountStatus::available);
    store.modifyZones({zone}, {});
    store.modifyRecords({item(QStringLiteral("r"), "1")}, {}, QDateTime::currentDateTimeUtc());

    // A service still bringing the layout file: waited for, not damage.
    putFile(rootOf(shared), QStringLiteral("layout"), QByteArray());
    EXPECT_EQ(thrownCode([&] { (void)store.zoneChanges(zone, {}, 10); }), 4);

    putFile(rootOf(shared), QStringLiteral("layout"), "3\n");
    const auto before = filesUnder(rootOf(shared));
    EXPECT_EQ(store.account().status, qvl::CloudAccountStatus::couldNotDetermine);
    EXPECT_EQ(store.createAccount().status, qvl::CloudAccountStatus::couldNotDetermine);
    try {
        (void)store.zoneChanges(zone, {}, 10);
        ADD_FAILURE() << "a newer layout was read";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), qvl::CloudErrorCode::incompatibleVersion);
        EXPECT_TRUE(e.description().contains(QStringLiteral("newer version of Quorvel"))) << e.description().toStdString();
    }
    EXPECT_EQ(thrownCode([&] {
                  store.modifyRecords({item(QStringLiteral("s"), "2")}, {}, QDateTime::currentDateTimeUtc());
              }),
              18);
    EXPECT_EQ(thrownCode([&] { store.modifyZones({CloudZoneID{QStringLiteral("Other")}}, {zone}); }), 18);
    EXPECT_EQ(thrownCode([&] { (void)store.databaseChanges({}); }), 18);
    EXPECT_EQ(filesUnder(rootOf(shared)), before) << "nothing was written";

    // The backend tells it as its reason for waiting.
    qvl::test::ManualScheduler scheduler;
    qvl::FolderCloudDatabase database(shared, QStringLiteral("Production"), scheduler, nullptr, computerA);
    // The account check reads the folder (off the interface thread); the
    // setup check, answered at once, then gives the same reason.
    EXPECT_FALSE(qvl::test::runTask(scheduler, database.configurationProblem()).has_value());
    EXPECT_EQ(qvl::test::runTask(scheduler, database.accountStatus()).status,
              qvl::CloudAccountStatus::couldNotDetermine);
    const auto problem = qvl::test::runTask(scheduler, database.configurationProblem());
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(QStringLiteral("newer version of Quorvel")));
    EXPECT_EQ(database.waitingText(), problem);
}

// The layout is asked by every operation and read again only when its file
// is not as it was: a file rewritten in place to a newer layout, with its
// size and modification time as before (a service setting them back, a
// coarse clock), is still seen at the next operation.
TEST_F(FolderLayoutTest, ALayoutRewrittenInPlaceIsSeenAtTheNextOperation)
{
    const QString shared = folder(QStringLiteral("shared"));
    QDir().mkpath(shared);
    const FolderCloudStore store(shared, QStringLiteral("Production"), computerA);
    ASSERT_EQ(store.createAccount().status, qvl::CloudAccountStatus::available);
    store.modifyZones({zone}, {});
    const QByteArray layoutPath = QFile::encodeName(rootOf(shared) + QStringLiteral("/layout"));
    // Written long ago, as far as its times tell: a read of it is one the
    // store may use again while the file looks the same.
    const auto setOld = [&] {
        const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, layoutPath.constData(), times, 0), 0);
    };
    const auto rewrite = [&](const QByteArray& bytes) {
        QFile file(QString::fromUtf8(layoutPath));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    rewrite("2\n");
    setOld();
    for (int i = 0; i < 2; ++i)
        EXPECT_NO_THROW((void)store.zoneChanges(zone, {}, 10));

    struct stat before {};
    ASSERT_EQ(::stat(layoutPath.constData(), &before), 0);
    rewrite("9\n");
    setOld();
    struct stat after {};
    ASSERT_EQ(::stat(layoutPath.constData(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(thrownCode([&] { (void)store.zoneChanges(zone, {}, 10); }), int(qvl::CloudErrorCode::incompatibleVersion));

    rewrite("2\n");
    setOld();
    EXPECT_NO_THROW((void)store.zoneChanges(zone, {}, 10));
}

// A folder two computers filled with the previous version is moved on first
// use: the account stays, every record is read with its tag, and what a
// computer still on that version wrote before it saw the move is read too.
TEST_F(FolderLayoutTest, AFolderOfTheEarlierLayoutIsMovedWithNothingLost)
{
    const QString shared = folder(QStringLiteral("shared"));
    EarlierLayoutWriter earlier(rootOf(shared));
    earlier.account(QStringLiteral("_earlier"));
    earlier.zone(zone.zoneName);
    earlier.save(QStringLiteral("a_1"), "from A", QStringLiteral("tagA1"));
    earlier.save(QStringLiteral("b_1"), "from B", QStringLiteral("tagB1"));
    earlier.save(QStringLiteral("a_2"), "A first", QStringLiteral("tagA2"));
    earlier.save(QStringLiteral("b_gone"), "deleted", QStringLiteral("tagB2"));
    earlier.save(QStringLiteral("a_2"), "A again", QStringLiteral("tagA3"));
    earlier.remove(QStringLiteral("b_gone"));

    const FolderCloudStore a(shared, QStringLiteral("Production"), computerA);
    EXPECT_EQ(a.account(), (qvl::CloudAccount{qvl::CloudAccountStatus::available, QStringLiteral("_earlier")}));
    EXPECT_FALSE(QFileInfo::exists(rootOf(shared) + QStringLiteral("/account.json")))
        << "a copy that knows only the earlier layout finds no account, and waits";
    QFile layout(rootOf(shared) + QStringLiteral("/layout"));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    EXPECT_EQ(layout.readAll(), "2\n");

    const auto zones = a.databaseChanges({});
    EXPECT_EQ(zones.changedZones, QList<CloudZoneID>{zone});
    const auto first = a.zoneChanges(zone, {}, 400);
    EXPECT_EQ(payloads(first), (std::map<QString, QByteArray>{
                                   {QStringLiteral("a_1"), "from A"},
                                   {QStringLiteral("a_2"), "A again"},
                                   {QStringLiteral("b_1"), "from B"},
                               }));
    EXPECT_EQ(first.deletedIDs, (QList<CloudRecordID>{{zone, QStringLiteral("b_gone")}}));

    // An edit over a record of the earlier layout checks its tag there.
    CloudRecord stale = item(QStringLiteral("a_1"), "stale");
    stale.setSystemFields(QStringLiteral("tagOld"), {}, {});
    const auto refused = a.modifyRecords({stale}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(refused.saves[0].error);
    EXPECT_EQ(refused.saves[0].error->code(), qvl::CloudErrorCode::serverRecordChanged);
    CloudRecord edit = item(QStringLiteral("a_1"), "edited after the move");
    edit.setSystemFields(QStringLiteral("tagA1"), {}, {});
    ASSERT_FALSE(a.modifyRecords({edit}, {}, QDateTime::currentDateTimeUtc()).saves[0].error);

    // Computer B, still on the previous version, saved before the move
    // reached it; its lines come in after.
    earlier.save(QStringLiteral("b_2"), "B late", QStringLiteral("tagB3"));
    const auto after = a.zoneChanges(zone, first.token, 400);
    EXPECT_EQ(payloads(after), (std::map<QString, QByteArray>{
                                   {QStringLiteral("a_1"), "edited after the move"},
                                   {QStringLiteral("b_2"), "B late"},
                               }));

    // B updated: from scratch it reads all of it.
    const FolderCloudStore b(shared, QStringLiteral("Production"), computerB);
    EXPECT_EQ(b.account().userRecordName, QStringLiteral("_earlier"));
    EXPECT_EQ(payloads(b.zoneChanges(zone, {}, 400)), (std::map<QString, QByteArray>{
                                                          {QStringLiteral("a_1"), "edited after the move"},
                                                          {QStringLiteral("a_2"), "A again"},
                                                          {QStringLiteral("b_1"), "from B"},
                                                          {QStringLiteral("b_2"), "B late"},
                                                      }));
    EXPECT_TRUE(QFileInfo::exists(rootOf(shared) + QStringLiteral("/zones/") + hex(zone.zoneName)
                                  + QStringLiteral("/records/") + hex(QStringLiteral("a_1")) + QStringLiteral(".rec")))
        << "the earlier layout's files are left as they were";
}

// What a file-sync service can do to the files one computer wrote, on their
// way to the other's copy of the folder: each state is read or passed over,
// never an error, and once the files are there whole nothing is missing.
TEST_F(FolderLayoutTest, WhatAServiceDoesToOneFileIsReadOrPassedOver)
{
    using Files = std::map<QString, QByteArray>;
    // The steps of one case: what the other copy holds, one step at a
    // time, given what A's copy held before and after its saves.
    using Steps = std::function<std::vector<Files>(const Files& before, const Files& after)>;
    const auto isLog = [](const QString& name) { return name.endsWith(QLatin1String(".log")); };
    const auto isRecord = [](const QString& name) { return name.endsWith(QLatin1String(".rec")); };
    const auto withChanged = [](Files files, const Files& after, const std::function<bool(const QString&)>& which,
                                const std::function<void(Files&, const QString&, const QByteArray&)>& put) {
        for (const auto& [name, bytes] : after) {
            if (which(name))
                put(files, name, bytes);
        }
        return files;
    };
    const auto whole = [](Files& files, const QString& name, const QByteArray& bytes) { files[name] = bytes; };
    const auto newOnly = [](const Files& before) {
        return [before](const QString& name) { return !before.count(name); };
    };
    struct Case {
        const char* name;
        Steps steps;
    };
    const Case cases[] = {
        {"delivered whole", [&](const Files&, const Files& after) { return std::vector<Files>{after}; }},
        {"record files first, then the log",
         [&](const Files& before, const Files& after) {
             return std::vector<Files>{withChanged(before, after, isRecord, whole), after};
         }},
        {"the log first, then the record files",
         [&](const Files& before, const Files& after) {
             return std::vector<Files>{withChanged(before, after, isLog, whole), after};
         }},
        {"a record file in part, then whole",
         [&](const Files& before, const Files& after) {
             return std::vector<Files>{
                 withChanged(after, after, newOnly(before),
                             [&](Files& files, const QString& name, const QByteArray& bytes) {
                                 if (isRecord(name))
                                     files[name] = bytes.left(bytes.size() / 2);
                             }),
                 after};
         }},
        {"the log cut mid-line, then whole",
         [&](const Files& before, const Files& after) {
             return std::vector<Files>{withChanged(after, after, isLog,
                                                   [](Files& files, const QString& name, const QByteArray& bytes) {
                                                       files[name] = bytes.left(bytes.size() - 7);
                                                   }),
                                       after};
         }},
        {"an older copy of the log kept, then the newer",
         [&](const Files& before, const Files& after) {
             Files older = after;
             for (const auto& [name, bytes] : before) {
                 if (isLog(name))
                     older[name] = bytes;
             }
             return std::vector<Files>{after, older, after};
         }},
        {"both kept, the newer as a conflicted copy, then the newer",
         [&](const Files& before, const Files& after) {
             Files both = before;
             for (const auto& [name, bytes] : after) {
                 if (!before.count(name) || before.at(name) != bytes)
                     both[qvl::test::conflictedCopyName(name)] = bytes;
             }
             Files last = after;
             for (const auto& [name, bytes] : both) {
                 if (name.contains(QLatin1String("conflicted copy")))
                     last[name] = bytes;
             }
             return std::vector<Files>{both, last};
         }},
        {"under a download's temporary names first",
         [&](const Files& before, const Files& after) {
             Files temporary = before;
             for (const auto& [name, bytes] : after) {
                 if (before.count(name) && before.at(name) == bytes)
                     continue;
                 const QFileInfo info(name);
                 const QString folder = info.path() + QLatin1Char('/');
                 temporary[name + QStringLiteral(".partial")] = bytes.left(bytes.size() / 2);
                 temporary[folder + QLatin1Char('.') + info.fileName() + QStringLiteral(".~tmp")] = bytes;
                 temporary[folder + info.completeBaseName() + QStringLiteral(".sync-conflict-20261228-101010-ABCDEF.")
                           + info.suffix()] = bytes;
             }
             return std::vector<Files>{temporary, after};
         }},
        {"deleted, then restored",
         [&](const Files&, const Files& after) {
             Files gone;
             for (const auto& [name, bytes] : after) {
                 if (!isLog(name) && !isRecord(name))
                     gone[name] = bytes;
             }
             return std::vector<Files>{after, gone, after};
         }},
    };

    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = folder(QStringLiteral("a%1").arg(++round));
        const QString second = folder(QStringLiteral("b%1").arg(round));
        QDir().mkpath(first);
        QDir().mkpath(second);
        const FolderCloudStore a(first, QStringLiteral("Production"), computerA);
        ASSERT_EQ(a.createAccount().status, qvl::CloudAccountStatus::available);
        a.modifyZones({zone}, {});
        const auto one = a.modifyRecords({item(QStringLiteral("r"), "r1"), item(QStringLiteral("s"), "s1")}, {},
                                         QDateTime::currentDateTimeUtc());
        const auto shown = [](const Files& files) {
            Files out;
            for (const auto& [name, bytes] : files) {
                if (!name.startsWith(QLatin1String("locks/")))
                    out[name] = bytes;
            }
            return out;
        };
        const Files before = shown(filesUnder(rootOf(first)));
        const auto replaceWith = [&](const Files& files) {
            for (const auto& [name, bytes] : shown(filesUnder(rootOf(second)))) {
                if (!files.count(name))
                    putFile(rootOf(second), name, std::nullopt);
            }
            for (const auto& [name, bytes] : files)
                putFile(rootOf(second), name, bytes);
        };
        replaceWith(before);
        const FolderCloudStore b(second, QStringLiteral("Production"), computerB);
        CloudZoneChanges fetched = b.zoneChanges(zone, {}, 400);
        ASSERT_EQ(payloads(fetched).size(), 2u);

        CloudRecord edit = item(QStringLiteral("r"), "r2");
        edit.setSystemFields(one.saves[0].saved->changeTag(), {}, {});
        a.modifyRecords({edit, item(QStringLiteral("t"), "t1")}, {CloudRecordID{zone, QStringLiteral("s")}},
                        QDateTime::currentDateTimeUtc());
        const Files after = shown(filesUnder(rootOf(first)));

        // Follow B as its engine would: token by token, taking the latest
        // word on each record.
        std::map<QString, QByteArray> seen = payloads(fetched);
        QByteArray token = fetched.token;
        for (const Files& step : c.steps(before, after)) {
            replaceWith(step);
            EXPECT_EQ(thrownCode([&] { fetched = b.zoneChanges(zone, token, 400); }), 0);
            for (const auto& [name, payload] : payloads(fetched))
                seen[name] = payload;
            for (const CloudRecordID& id : fetched.deletedIDs)
                seen.erase(id.recordName);
            token = fetched.token;
            EXPECT_EQ(thrownCode([&] { (void)b.dump(); }), 0);
        }
        const std::map<QString, QByteArray> expected{{QStringLiteral("r"), "r2"}, {QStringLiteral("t"), "t1"}};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(payloads(b.zoneChanges(zone, {}, 400)), expected) << "read from the start";
        // And B's own saves still go through.
        EXPECT_FALSE(b.modifyRecords({item(QStringLiteral("u"), "u1")}, {}, QDateTime::currentDateTimeUtc())
                         .saves[0]
                         .error);
    }
}

} // namespace folder_cloud_layout_test

namespace folder_cloud_layout_test {

// A change's counter reads only as plain digits within the bound; a line
// with any other is no line, so that it cannot push the order past reach.
// The logs a folder lists are each writer's log and the earlier layout's
// shared one, whatever else a peer puts beside them: a folder or a link to
// one named like a log is none, a name in other case or with another ID is
// none, a file or a link to one is (reading it passes over what is not a
// plain file). A log added or taken away shows at the next listing.
TEST(FolderLogNames, OnlyWritersLogsAreListedAndOneAddedShowsAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString other = QStringLiteral("fedcba9876543210fedcba9876543210");
    const QString third = QStringLiteral("00000000000000000000000000000003");
    const auto touch = [&folder](const QString& name) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("changes-") + id + QStringLiteral(".log"));
    touch(QStringLiteral("changes.log"));
    touch(QStringLiteral(".changes-") + other + QStringLiteral(".log"));
    touch(QStringLiteral("CHANGES-") + other + QStringLiteral(".LOG"));
    touch(QStringLiteral("changes-") + id.toUpper() + QStringLiteral(".log"));
    touch(QStringLiteral("changes-") + id + QStringLiteral(".log.tmp"));
    touch(QStringLiteral("changes-12345.log"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("changes-") + third + QStringLiteral(".log")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("elsewhere")));
    ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(folder + QStringLiteral("/changes-") + other
                                                       + QStringLiteral(".log"))
                                         .constData()),
              0);
    const QString linked = QStringLiteral("changes-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.log");
    ASSERT_EQ(::symlink(QFile::encodeName(QStringLiteral("changes-") + id + QStringLiteral(".log")).constData(),
                        QFile::encodeName(folder + QLatin1Char('/') + linked).constData()),
              0);
    const QString broken = QStringLiteral("changes-bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.log");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(folder + QLatin1Char('/') + broken).constData()), 0);
    const QString fifo = QStringLiteral("changes-cccccccccccccccccccccccccccccccc.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QLatin1Char('/') + fifo).constData(), 0600), 0);

    const QStringList expected{QStringLiteral("changes-") + id + QStringLiteral(".log"), linked, broken, fifo,
                               QStringLiteral("changes.log")};
    QStringList sorted = expected;
    sorted.sort();
    const auto listed = [&folder] {
        return qvl::folder_cloud_store::logsIn(folder, qvl::folder_cloud_store::legacyChangesLog,
                                               qvl::folder_cloud_store::changesLogPrefix, std::size_t(-1));
    };
    EXPECT_EQ(listed(), sorted);
    EXPECT_EQ(qvl::folder_cloud_store::logsIn(folder, qvl::folder_cloud_store::legacyChangesLog,
                                              qvl::folder_cloud_store::changesLogPrefix, 2),
              sorted.mid(0, 2));

    // Listed again at once, the folder just changed.
    const QString added = QStringLiteral("changes-") + third.left(31) + QStringLiteral("4.log");
    touch(added);
    sorted << added;
    sorted.sort();
    EXPECT_EQ(listed(), sorted);
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + added));
    sorted.removeAll(added);
    EXPECT_EQ(listed(), sorted);
}

TEST(FolderLogLine, ACounterReadsOnlyAsPlainDigitsWithinTheBound)
{
    const struct {
        const char* counter;
        bool reads;
    } cases[] = {
        {"\"7\"", true},           {"\"0\"", true},        {"\"1125899906842624\"", true},
        {"\"1125899906842625\"", false}, {"\"-1\"", false}, {"\"07\"", false},
        {"7", false},              {"\"7x\"", false},      {"\"\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        const QByteArray line =
            QByteArray(R"({"op":"save","name":"athletes_1","tag":"t","n":)") + c.counter + '}';
        const auto entry = qvl::parseFolderLogLine(line);
        EXPECT_EQ(entry.has_value(), c.reads);
        if (entry)
            EXPECT_EQ(qvl::parseFolderLogLine(qvl::encodeFolderLogLine(*entry)), entry);
    }
    // Without one it is a line of the earlier layout.
    const auto earlier = qvl::parseFolderLogLine(R"({"op":"delete","name":"athletes_1"})");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->counter, -1);
}

} // namespace folder_cloud_layout_test

namespace folder_cloud_layout_test {

// Two copies of one folder that a service keeps in step: each computer's
// own files (and anything new) are carried to the other copy when asked.
class TwoCopies {
public:
    explicit TwoCopies(const QString& base)
        : m_a(base + QStringLiteral("/a")), m_b(base + QStringLiteral("/b")),
          a(m_a, QStringLiteral("Production"), computerA), b(m_b, QStringLiteral("Production"), computerB)
    {
        QDir().mkpath(m_a);
        QDir().mkpath(m_b);
        a.createAccount();
        a.modifyZones({zone}, {});
        carry();
    }
    void carry()
    {
        carryFrom(m_a, m_b, computerA);
        carryFrom(m_b, m_a, computerB);
    }
    static QString save(const FolderCloudStore& store, const QByteArray& payload, const QString& base)
    {
        CloudRecord record = item(QStringLiteral("x"), payload);
        record.setSystemFields(base, {}, {});
        const auto result = store.modifyRecords({record}, {}, QDateTime::currentDateTimeUtc());
        if (result.saves.size() != 1 || result.saves[0].error || !result.saves[0].saved)
            return {};
        return result.saves[0].saved->changeTag();
    }
    // What a full fetch gives for "x": its payload, the own save it names
    // as overlooked and the own save it names as made on.
    struct Fetched {
        QByteArray payload;
        QString overlooked;
        QString madeOn;
    };
    static Fetched fetched(const FolderCloudStore& store)
    {
        for (const CloudRecord& r : store.zoneChanges(zone, {}, 100).records) {
            if (r.recordID().recordName == QLatin1String("x"))
                return {std::get<QByteArray>(*r.field(QStringLiteral("payload"))),
                        r.overlookedOwnTag().value_or(QString()), r.ownTagMadeOn().value_or(QString())};
        }
        return {};
    }

private:
    static void carryFrom(const QString& from, const QString& to, const QString& writer)
    {
        const auto there = filesUnder(to);
        for (const auto& [name, bytes] : filesUnder(from)) {
            if (!there.count(name) || name.contains(writer))
                putFile(to, name, bytes);
        }
    }

    QString m_a;
    QString m_b;

public:
    FolderCloudStore a;
    FolderCloudStore b;
};

// Both copies accept a save of the same version (nothing shared can refuse
// one): the fetch that brings the winner to the computer whose save lost
// names that save, and only then, and the latest own save the winner was
// made on, which both sides then changed.
TEST_F(FolderLayoutTest, AWinnerMadeWithoutThisComputersSaveNamesIt)
{
    // What A and B should fetch for "x": the winning payload, and on each
    // side the own save named as overlooked and as made on (empty: none).
    struct Expect {
        QByteArray winner;
        QString overlookedA, madeOnA;
        QString overlookedB, madeOnB;
    };
    struct Case {
        const char* name;
        std::function<Expect(TwoCopies&)> run;
    };
    const Case cases[] = {
        {"both saved one version, the other computer's wins",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             c.carry();
             const QString mine = TwoCopies::save(c.a, "from A", x);
             TwoCopies::save(c.b, "from B", x);
             return Expect{"from B", mine, x, {}, {}};
         }},
        {"this computer's save wins",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             c.carry();
             const QString theirs = TwoCopies::save(c.b, "from B", x);
             const QString a1 = TwoCopies::save(c.a, "A once", x);
             const QString a2 = TwoCopies::save(c.a, "A twice", a1);
             TwoCopies::save(c.a, "from A", a2);
             return Expect{"from A", {}, {}, theirs, {}};
         }},
        {"the other computer saved on this one's save",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             const QString mine = TwoCopies::save(c.a, "from A", x);
             c.carry();
             TwoCopies::save(c.b, "from B", mine);
             return Expect{"from B", {}, {}, {}, {}};
         }},
        {"the other computer saved on an earlier save of this one",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             const QString a1 = TwoCopies::save(c.a, "A once", x);
             c.carry();
             const QString a2 = TwoCopies::save(c.a, "from A", a1);
             TwoCopies::save(c.b, "from B", a1);
             return Expect{"from B", a2, a1, {}, {}};
         }},
        {"the other computer saved twice on an earlier save of this one",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             const QString a1 = TwoCopies::save(c.a, "A once", x);
             c.carry();
             const QString a2 = TwoCopies::save(c.a, "from A", a1);
             const QString first = TwoCopies::save(c.b, "B first", a1);
             TwoCopies::save(c.b, "from B", first);
             return Expect{"from B", a2, a1, {}, {}};
         }},
        {"the other computer's save older than this one's latest leads back to an earlier save of this one",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             const QString a1 = TwoCopies::save(c.a, "A once", x);
             c.carry();
             const QString first = TwoCopies::save(c.b, "B first", a1);
             const QString a2 = TwoCopies::save(c.a, "A twice", a1);
             const QString a3 = TwoCopies::save(c.a, "from A", a2);
             TwoCopies::save(c.b, "from B", first);
             return Expect{"from B", a3, a1, {}, {}};
         }},
        {"the other computer saved twice after saving the same version",
         [](TwoCopies& c) {
             const QString x = TwoCopies::save(c.a, "x", {});
             c.carry();
             const QString mine = TwoCopies::save(c.a, "from A", x);
             const QString first = TwoCopies::save(c.b, "B first", x);
             TwoCopies::save(c.b, "from B", first);
             return Expect{"from B", mine, x, {}, {}};
         }},
        {"both made the record new",
         [](TwoCopies& c) {
             const QString mine = TwoCopies::save(c.a, "from A", {});
             TwoCopies::save(c.b, "from B", {});
             return Expect{"from B", mine, {}, {}, {}};
         }},
    };
    int n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TwoCopies copies(folder(QString::number(n++)));
        const Expect expect = test.run(copies);
        copies.carry();
        const auto atA = TwoCopies::fetched(copies.a);
        const auto atB = TwoCopies::fetched(copies.b);
        EXPECT_EQ(atA.payload, expect.winner);
        EXPECT_EQ(atB.payload, expect.winner);
        EXPECT_EQ(atA.overlooked, expect.overlookedA);
        EXPECT_EQ(atA.madeOn, expect.madeOnA);
        EXPECT_EQ(atB.overlooked, expect.overlookedB);
        EXPECT_EQ(atB.madeOn, expect.madeOnB);
    }
}

// A save refused for a newer version that overlooked this computer's own
// accepted one names both as a fetch would: the refused save was made on
// the overlooked one, and the newer version on the earlier own save.
TEST_F(FolderLayoutTest, ARefusedSaveNamesTheOwnSavesTheNewerVersionOverlooked)
{
    TwoCopies c(folder(QStringLiteral("refused")));
    const QString x = TwoCopies::save(c.a, "x", {});
    const QString a1 = TwoCopies::save(c.a, "A once", x);
    c.carry();
    const QString a2 = TwoCopies::save(c.a, "A twice", a1);
    TwoCopies::save(c.b, "from B", a1);
    c.carry();

    CloudRecord again = item(QStringLiteral("x"), "A again");
    again.setSystemFields(a2, {}, {});
    const auto result = c.a.modifyRecords({again}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(result.saves.size(), 1);
    ASSERT_TRUE(result.saves[0].error);
    EXPECT_EQ(result.saves[0].error->code(), qvl::CloudErrorCode::serverRecordChanged);
    const auto& server = result.saves[0].error->serverRecord();
    ASSERT_TRUE(server);
    EXPECT_EQ(std::get<QByteArray>(*server->field(QStringLiteral("payload"))), "from B");
    EXPECT_EQ(server->overlookedOwnTag().value_or(QString()), a2);
    EXPECT_EQ(server->ownTagMadeOn().value_or(QString()), a1);
}

// A save line tells the version it was made on; lines written before they
// told it still read, with nothing to tell by.
TEST(FolderLogLine, ASaveTellsTheVersionItWasMadeOn)
{
    const struct {
        QByteArray extra;
        bool reads;
        std::optional<QString> base;
    } cases[] = {
        {"", true, std::nullopt},
        {R"(,"base":"")", true, QString()},
        {R"(,"base":"3.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")", true,
         QStringLiteral("3.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")},
        {R"(,"base":3)", false, std::nullopt},
        {R"(,"base":")" + QByteArray(300, 'z') + '"', false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        const QByteArray line = R"({"op":"save","name":"athletes_1","tag":"t","n":"4")" + c.extra + '}';
        const auto entry = qvl::parseFolderLogLine(line);
        ASSERT_EQ(entry.has_value(), c.reads);
        if (!entry)
            continue;
        EXPECT_EQ(entry->base, c.base);
        EXPECT_EQ(qvl::parseFolderLogLine(qvl::encodeFolderLogLine(*entry)), entry);
    }
}

// A save line carries the digest of its record file, and of the version it
// was made on, in members an earlier build passes over: its tag and base
// read there as they always did. Lines without them still read.
TEST(FolderLogLine, ASaveCarriesItsRecordFilesDigestApartFromItsTag)
{
    const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QByteArray d = digest.toLatin1();
    const struct {
        QByteArray extra;
        bool reads;
        QString tag;
        std::optional<QString> base;
    } cases[] = {
        {"", true, QStringLiteral("t"), std::nullopt},
        {R"(,"d":")" + d + '"', true, QStringLiteral("t~") + digest, std::nullopt},
        {R"(,"d":")" + d + R"(","base":"b","bd":")" + d + '"', true, QStringLiteral("t~") + digest,
         QStringLiteral("b~") + digest},
        {R"(,"base":"b","bd":")" + d + '"', true, QStringLiteral("t"), QStringLiteral("b~") + digest},
        {R"(,"d":")" + d.toUpper() + '"', false, {}, std::nullopt},
        {R"(,"d":")" + d.left(31) + '"', false, {}, std::nullopt},
        {R"(,"d":7)", false, {}, std::nullopt},
        {R"(,"base":"","bd":")" + d + '"', false, {}, std::nullopt},
        {R"(,"base":"b","bd":"x")", false, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        const QByteArray line = R"({"op":"save","name":"athletes_1","tag":"t","n":"4")" + c.extra + '}';
        const auto entry = qvl::parseFolderLogLine(line);
        ASSERT_EQ(entry.has_value(), c.reads);
        if (!entry)
            continue;
        EXPECT_EQ(entry->tag, c.tag);
        EXPECT_EQ(entry->base, c.base);
        const QByteArray encoded = qvl::encodeFolderLogLine(*entry);
        EXPECT_TRUE(encoded.contains(R"("tag":"t")")) << encoded.toStdString();
        EXPECT_EQ(qvl::parseFolderLogLine(encoded), entry);
    }
    // A tag that already reads as one with a digest is no tag: it would be
    // taken for another version than its line's.
    EXPECT_FALSE(qvl::parseFolderLogLine(
        QByteArray(R"({"op":"save","name":"athletes_1","tag":"t~)") + d + R"(","n":"4"})"));

    using qvl::folder_cloud_store::sameVersion;
    EXPECT_TRUE(sameVersion(QStringLiteral("4.w~") + digest, QStringLiteral("4.w~") + digest));
    EXPECT_FALSE(sameVersion(QStringLiteral("4.w~") + digest, QStringLiteral("4.w~") + QString(32, u'0')));
    EXPECT_TRUE(sameVersion(QStringLiteral("4.w"), QStringLiteral("4.w~") + digest)) << "an earlier build's tag";
    EXPECT_FALSE(sameVersion(QStringLiteral("4.w"), QStringLiteral("5.w~") + digest));
}

} // namespace folder_cloud_layout_test
