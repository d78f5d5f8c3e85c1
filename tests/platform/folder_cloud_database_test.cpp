/*
 * Exercises a cloud database kept in an ordinary folder by letting two clients work on the same
 * temporary directory and comparing what each one sees. A change usually goes in through one
 * client or a bare FolderCloudStore, lands in record files and a changes log on disk, and is read
 * back through the other client with a token that marks how far it has read. Several tests edit,
 * remove, swap or rename those files in between, to fix what a reader makes of them. Time comes
 * from a ManualScheduler, so dates and delays are exact, while file watching and pool work still
 * run in real time and have to be pumped. The fixture turns the account on and makes the zone
 * first; the setup tests at the end start without either and look at that step itself.
 */
#include "platform/cloud/folder/folder_cloud_database.h"

#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_log.h"

#include "common/folder_layout.h"
#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace folder_cloud_database_test {

using namespace qvl;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

// The one zone used throughout. Its name is also what zoneFolder() looks the folder up by and what
// the dump test expects to read.
const CloudZoneID zone{QStringLiteral("CoachData")};

CloudRecordID rid(const QString& name)
{
    return {zone, name};
}

// The record is built without a change tag, so saving it asks for a new record: over an existing
// one of that name it is refused with 14.
CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(rid(name), QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

// Turns "no error" into 0, so one comparison covers both success and a given failure, and a failed
// check prints the code.
int codeOf(const std::optional<CloudError>& e)
{
    return e ? e->codeNumber() : 0;
}

// Two computers, A and B, sharing one folder.
class FolderCloudTest : public ::testing::Test {
protected:
    // Only A turns the account on and makes the zone. B does neither, so whatever B can read it
    // has found in the folder. The order matters: the account comes first, then the zone in it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        a = std::make_unique<FolderCloudDatabase>(dir.path(), QStringLiteral("Development"), scheduler);
        b = std::make_unique<FolderCloudDatabase>(dir.path(), QStringLiteral("Development"), scheduler);
        runTask(scheduler, a->accountForTurningOn());
        runTask(scheduler, a->modifyZones({zone}, {}));
    }

    // Runs the whole call to its end before returning. Failures of single records come back in the
    // result, in the order of the lists passed in, while a failure of the whole call is thrown as
    // a CloudError.
    CloudModifyResult save(FolderCloudDatabase& db, QList<CloudRecord> saves, QList<CloudRecordID> deletes = {})
    {
        return runTask(scheduler, db.modifyRecords(std::move(saves), std::move(deletes)));
    }
    // An empty token reads from the beginning of the zone. The result holds at most limit changes,
    // with moreComing set when others are left.
    CloudZoneChanges fetch(FolderCloudDatabase& db, const QByteArray& token = {}, int limit = 400)
    {
        return runTask(scheduler, db.fetchZoneChanges(zone, token, limit));
    }
    // Asks A's store for the path, so this and the two helpers below can be used only while a
    // exists.
    QString zoneFolder() const { return a->store().zoneFolder(zone.zoneName); }
    // The newest file of the record; A and B are one computer here.
    QString recordFile(const QString& name) const
    {
        return qvl::test::newestRecordFile(zoneFolder(), name, a->store().computerID());
    }
    // Each computer appends to a log named after its own ID. A and B share one ID here, so the
    // saves of both end up in this file.
    QString changesLog() const
    {
        return zoneFolder() + QStringLiteral("/changes-") + a->store().computerID() + QStringLiteral(".log");
    }

    // Members are destroyed from the last to the first: both databases go before the scheduler
    // they were given, and the directory is removed after everything that works in it.
    QTemporaryDir dir;
    ManualScheduler scheduler;
    std::unique_ptr<FolderCloudDatabase> a;
    std::unique_ptr<FolderCloudDatabase> b;
};

TEST_F(FolderCloudTest, SaveWithFieldsAndAssetReachesTheOtherClient)
{
    const QString assetSource = dir.filePath(QStringLiteral("payload.bin"));
    // A megabyte in which every byte value occurs: 7 is odd, so i * 7 cut to a byte runs through
    // all 256 values before it repeats. Zero bytes and line ends inside the asset must therefore
    // survive.
    QByteArray big(1024 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    {
        QFile f(assetSource);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big);
    }
    // The length is given because the payload begins with a zero byte; without it the literal
    // would be read as an empty string. The five bytes are 0, 1, 'z', 'i' and 'p'.
    CloudRecord record = item(QStringLiteral("athletes_1"), QByteArray("\x00\x01zip", 5));
    record.setField(QStringLiteral("payloadAsset"), CloudAsset{assetSource});
    // The odd 123 milliseconds show that the time is kept finer than whole seconds.
    record.setField(QStringLiteral("modifiedAt"), QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::UTC));
    // This is -(2^53 + 1), which a double cannot hold: passed through one it would come back as
    // -9007199254740992 and the comparison below would fail.
    record.setField(QStringLiteral("format"), qint64(-9'007'199'254'740'993));
    // 0.1 has no exact binary form and is compared with plain equality, so the stored form has to
    // give back the very same double.
    record.setField(QStringLiteral("ratio"), 0.1);
    record.setField(QStringLiteral("writtenBy"), QStringLiteral("Quorvel ✓"));

    const auto result = save(*a, {record});
    ASSERT_EQ(result.saves.size(), 1);
    ASSERT_EQ(codeOf(result.saves[0].error), 0);
    EXPECT_FALSE(result.saves[0].saved->changeTag().isEmpty());
    // The date is taken from the manual clock, which stands still between the save and this line,
    // so it can be compared exactly.
    EXPECT_EQ(result.saves[0].saved->modificationDate(), scheduler.currentDateTime());

    const auto changes = fetch(*b);
    ASSERT_EQ(changes.records.size(), 1);
    const CloudRecord& got = changes.records[0];
    EXPECT_EQ(got.recordID(), record.recordID());
    EXPECT_EQ(got.changeTag(), result.saves[0].saved->changeTag());
    // With equal counts and every saved name found below, the fetched record can have neither lost
    // a field nor gained one.
    ASSERT_EQ(got.fields().size(), record.fields().size());
    for (const auto& f : record.fields()) {
        const CloudValue* v = got.field(f.name);
        ASSERT_NE(v, nullptr) << f.name.toStdString();
        // An asset cannot be compared by value: the saved one names the source file, the fetched
        // one the copy in the zone's assets folder. Its path and content are checked after the
        // loop.
        if (std::holds_alternative<CloudAsset>(f.value))
            continue;
        EXPECT_EQ(*v, f.value) << f.name.toStdString();
    }
    const auto& asset = std::get<CloudAsset>(*got.field(QStringLiteral("payloadAsset")));
    EXPECT_TRUE(asset.filePath.startsWith(zoneFolder() + QStringLiteral("/assets/"))) << asset.filePath.toStdString();
    QFile stored(asset.filePath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), big);

    // Only the owner may look inside.
    EXPECT_EQ(QFileInfo(a->store().root()).permissions() & 0x0077, 0);
    // For a file the running user owns, Qt reports the same access twice, as owner and as user, so
    // read and write for the owner alone shows as these four flags.
    EXPECT_EQ(QFile::permissions(recordFile(QStringLiteral("athletes_1"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(FolderCloudTest, StaleTagIsRefusedWithTheServersRecord)
{
    const auto first = save(*a, {item(QStringLiteral("k"), "v1")}).saves[0].saved;
    ASSERT_TRUE(first);
    // B takes its copy while "v1" is current. Its tag goes stale with A's next save, which is what
    // the refusal further down depends on.
    const auto fetched = fetch(*b).records;
    ASSERT_EQ(fetched.size(), 1);
    // A copy of the saved record keeps its change tag, which makes the next save an update of that
    // version instead of a new record.
    CloudRecord aNext = *first;
    aNext.setField(QStringLiteral("payload"), QByteArray("v2"));
    const auto second = save(*a, {aNext}).saves[0];
    ASSERT_EQ(codeOf(second.error), 0);

    CloudRecord bEdit = fetched[0];
    bEdit.setField(QStringLiteral("payload"), QByteArray("from B"));
    const auto refused = save(*b, {bEdit}).saves[0];
    ASSERT_EQ(codeOf(refused.error), 14);
    // The refusal brings the current record along, so B can merge without another fetch: it holds
    // "v2" and the tag of A's second save, not B's own edit.
    ASSERT_TRUE(refused.error->serverRecord());
    EXPECT_EQ(refused.error->serverRecord()->changeTag(), second.saved->changeTag());
    EXPECT_EQ(*refused.error->serverRecord()->field(QStringLiteral("payload")), CloudValue(QByteArray("v2")));

    // A new record (no tag) over an existing one is a conflict too, and a
    // tagged save of a record that is gone answers 11.
    EXPECT_EQ(codeOf(save(*b, {item(QStringLiteral("k"), "new")}).saves[0].error), 14);
    ASSERT_EQ(codeOf(save(*a, {}, {rid(QStringLiteral("k"))}).deletes[0].error), 0);
    EXPECT_EQ(codeOf(save(*b, {bEdit}).saves[0].error), 11);
}

TEST_F(FolderCloudTest, TokensResumeAfterTheLastChangeAndCarryDeletions)
{
    save(*a, {item(QStringLiteral("one"), "1"), item(QStringLiteral("two"), "2")});
    const auto first = fetch(*b);
    EXPECT_EQ(first.records.size(), 2);
    EXPECT_FALSE(first.moreComing);

    EXPECT_TRUE(fetch(*b, first.token).records.isEmpty()) << "nothing new";

    // One call both saves and deletes. The fetch from the first token must then give just "three"
    // and the deletion of "one"; "two" has not changed since and stays out.
    const auto deleted = save(*a, {item(QStringLiteral("three"), "3")}, {rid(QStringLiteral("one"))});
    EXPECT_EQ(codeOf(deleted.deletes[0].error), 0);
    const auto second = fetch(*b, first.token);
    ASSERT_EQ(second.records.size(), 1);
    EXPECT_EQ(second.records[0].recordID().recordName, QStringLiteral("three"));
    EXPECT_EQ(second.deletedIDs, QList<CloudRecordID>{rid(QStringLiteral("one"))});

    // Deleting again what is already deleted and deleting what never existed give the same answer,
    // 11, one for each ID.
    const auto missing = save(*b, {}, {rid(QStringLiteral("one")), rid(QStringLiteral("never"))});
    EXPECT_EQ(codeOf(missing.deletes[0].error), 11);
    EXPECT_EQ(codeOf(missing.deletes[1].error), 11);

    // A token that is no token starts from the beginning.
    EXPECT_EQ(fetch(*b, "garbage").records.size(), 2);
}

TEST_F(FolderCloudTest, AThousandRecordsComeInPagesOf400)
{
    QList<CloudRecord> records;
    // The number is padded to four digits, so the names run from r0000 to r0999 and are all
    // different.
    for (int i = 0; i < 1000; ++i)
        records << item(QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0')), QByteArray::number(i));
    const auto saved = save(*a, records);
    ASSERT_EQ(saved.saves.size(), 1000);

    QByteArray token;
    QList<int> pages;
    QList<bool> more;
    QSet<QString> names;
    // Three rounds are enough for 1000 records. The limit of five ends the loop if a token should
    // not move forward, and the list of pages then shows what happened.
    for (int round = 0; round < 5; ++round) {
        const auto page = fetch(*b, token, 400);
        pages << int(page.records.size());
        more << page.moreComing;
        for (const auto& r : page.records)
            names.insert(r.recordID().recordName);
        token = page.token;
        if (!page.moreComing)
            break;
    }
    EXPECT_EQ(pages, (QList<int>{400, 400, 200}));
    EXPECT_EQ(more, (QList<bool>{true, true, false}));
    // The pages add up to 1000, so 1000 different names mean that no record came twice and none
    // was left out at a page's edge.
    EXPECT_EQ(names.size(), 1000);
}

TEST_F(FolderCloudTest, ZoneRemovedByOneClientIsDeletedForTheOther)
{
    // The token is taken while the zone exists. Asking with it later gives only what happened
    // since, which is how B learns that the zone is gone.
    const auto before = runTask(scheduler, b->fetchDatabaseChanges({}));
    EXPECT_EQ(before.changedZones, QList<CloudZoneID>{zone});
    save(*a, {item(QStringLiteral("x"), "1")});
    runTask(scheduler, a->modifyZones({}, {zone}));

    const auto after = runTask(scheduler, b->fetchDatabaseChanges(before.token));
    ASSERT_EQ(after.deletions.size(), 1);
    EXPECT_EQ(after.deletions[0].zone, zone);
    EXPECT_EQ(after.deletions[0].reason, CloudZoneDeletionReason::deleted);
    try {
        // For a missing zone a fetch throws, since it has no partial result to give. A save
        // reports the same code 26 in the result of each record instead, as the check after this
        // block shows.
        fetch(*b);
        ADD_FAILURE() << "no error";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.codeNumber(), 26);
    }
    EXPECT_EQ(codeOf(save(*b, {item(QStringLiteral("y"), "1")}).saves[0].error), 26);

    // Made again, the zone starts empty and old tokens start over.
    runTask(scheduler, b->modifyZones({zone}, {}));
    // "x" was saved in the zone before its removal and must not come back with the new zone of the
    // same name.
    EXPECT_TRUE(fetch(*a).records.isEmpty());
}

// A deletion leaves a mark under the name its change's file would have:
// no reader takes it for a record or waits for it, and it goes as a file of
// this computer's own does, once a later change of its record is read back,
// or with its zone.
TEST_F(FolderCloudTest, ADeletionsMarkIsNoRecordAndGoesOnceReplaced)
{
    const QString records = zoneFolder() + QStringLiteral("/records");
    // Finds the files by how they are named: the hex SHA-256 of the record's name, a dash, then a
    // part that differs from change to change. That last part lets the test tell a mark from the
    // save before it.
    const auto filesOf = [&records](const char* name) {
        const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex();
        return QDir(records).entryList({QString::fromLatin1(hash) + QStringLiteral("-*")}, QDir::Files);
    };
    // Reads the folder as a third computer that has just joined, with an ID and a data folder of
    // its own. The indexes held in this process are dropped first, so the answer comes from the
    // files and not from what earlier calls remembered.
    const auto joined = [&] {
        folder_cloud_store::forgetIndexesUnder(dir.path());
        const FolderCloudStore joining(dir.path(), QStringLiteral("Development"),
                                       QStringLiteral("dddddddddddddddddddddddddddddddd"),
                                       dir.filePath(QStringLiteral("joining-data")));
        QStringList names;
        for (const CloudRecord& r : joining.zoneChanges(zone, {}, 100).records)
            names << r.recordID().recordName + QLatin1Char('=')
                         + QString::fromLatin1(std::get<QByteArray>(*r.field(QStringLiteral("payload"))));
        // Sorted so that the expected lists do not depend on the order of the changes.
        names.sort();
        // A newcomer must not be left waiting for the file of a deleted record; a mark counts as
        // the deletion's file having arrived.
        EXPECT_TRUE(joining.waitingCounts().empty());
        return names;
    };
    ASSERT_FALSE(save(*a, {item(QStringLiteral("kept"), "1"), item(QStringLiteral("gone"), "2")}).saves[0].error);
    const QStringList saved = filesOf("gone");
    ASSERT_EQ(saved.size(), 1);
    ASSERT_FALSE(save(*a, {}, {rid(QStringLiteral("gone"))}).deletes[0].error);
    // The old file is not removed by the deletion itself but once the change is read back, so the
    // fetch is needed before files are counted. The same holds for the later fetches in this test.
    fetch(*a);
    // The save's file went once the deletion was read back; the mark stays.
    const QStringList marked = filesOf("gone");
    ASSERT_EQ(marked.size(), 1);
    EXPECT_NE(marked, saved);
    EXPECT_EQ(joined(), QStringList{QStringLiteral("kept=1")});
    EXPECT_TRUE(a->store().dump().contains(QStringLiteral("deletion of gone"))) << a->store().dump().toStdString();

    ASSERT_FALSE(save(*a, {item(QStringLiteral("gone"), "3")}).saves[0].error);
    fetch(*a);
    const QStringList madeAgain = filesOf("gone");
    ASSERT_EQ(madeAgain.size(), 1) << madeAgain.join(u',').toStdString();
    // The new save has a file of its own and the mark is gone, so one file is left again, under a
    // third name.
    EXPECT_NE(madeAgain, marked);
    EXPECT_EQ(joined(), (QStringList{QStringLiteral("gone=3"), QStringLiteral("kept=1")}));

    // Leaves a mark for "kept" beside the live file of "gone", so that removing the zone has both
    // kinds of file to clear.
    ASSERT_FALSE(save(*a, {}, {rid(QStringLiteral("kept"))}).deletes[0].error);
    fetch(*a);
    ASSERT_EQ(filesOf("kept").size(), 1);
    runTask(scheduler, a->modifyZones({}, {zone}));
    EXPECT_EQ(QDir(records).entryList(QDir::Files), QStringList());
}

TEST_F(FolderCloudTest, RecordNamesAreDataNeverPaths)
{
    struct Case {
        QString name;
        int code;
    };
    // The slashes and dots are ordinary characters of a name. The length limit lies between 255,
    // which is accepted, and 256, which is refused with 12; a zero character is refused with 12 at
    // any length.
    const Case cases[] = {
        {QStringLiteral("a/b"), 0},
        {QStringLiteral(".."), 0},
        {QStringLiteral("../../escape"), 0},
        {QString(255, QLatin1Char('n')), 0},
        {QString(256, QLatin1Char('n')), 12},
        {QStringLiteral("nul") + QChar(0), 12},
    };
    for (const auto& c : cases) {
        const auto r = save(*a, {item(c.name, "p")});
        EXPECT_EQ(codeOf(r.saves[0].error), c.code) << c.name.size();
    }
    const auto fetched = fetch(*b);
    QStringList names;
    for (const auto& r : fetched.records)
        names << r.recordID().recordName;
    // Four of the six cases are accepted, so four records and four files are expected.
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.contains(QStringLiteral("../../escape")));
    // Nothing was written beside the zone's own folders.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape"))));
    // Counts files directly in the folder: "a/b" has to be one file here and not a file "b" in a
    // subfolder "a".
    EXPECT_EQ(QDir(zoneFolder() + QStringLiteral("/records")).entryList(QDir::Files).size(), 4);
}

TEST_F(FolderCloudTest, AssetReferencesOutsideTheAssetsFolderReadAsAbsent)
{
    const auto saved = save(*a, {item(QStringLiteral("k"), "p")}).saves[0].saved;
    ASSERT_TRUE(saved);
    QFile secret(dir.filePath(QStringLiteral("secret")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private");
    secret.close();
    // The link has a plain UUID for a name and lies in the assets folder itself. Unlike "../x" and
    // "/etc/passwd", nothing in the reference's text shows that it leads outside.
    const QString link = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QFile::link(secret.fileName(), zoneFolder() + QStringLiteral("/assets/") + link));

    // A peer rewrites the record file by hand, and the digest its line
    // gives of it.
    QFile file(recordFile(QStringLiteral("k")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // The bytes as they were are kept, because their digest is what has to be found in the log and
    // replaced.
    const QByteArray written = bytes;
    file.close();
    // Puts four asset fields in front of the existing one: a path going up, an absolute path, the
    // link and a UUID with no file behind it. The last comma joins them to the "payload" entry
    // that follows.
    bytes.replace("\"fields\":[", "\"fields\":[{\"n\":\"up\",\"k\":\"asset\",\"v\":\"../x\"},"
                                  "{\"n\":\"root\",\"k\":\"asset\",\"v\":\"/etc/passwd\"},"
                                  "{\"n\":\"link\",\"k\":\"asset\",\"v\":\"" + link.toLatin1() + "\"},"
                                  "{\"n\":\"gone\",\"k\":\"asset\",\"v\":\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "\"},");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QFile log(changesLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QByteArray lines = log.readAll();
    log.close();
    // The log line must give the digest of the edited bytes, so that the file still matches its
    // change and the fetch gets as far as the asset references.
    lines.replace(folder_cloud_store::recordFileDigest(written).toLatin1(),
                  folder_cloud_store::recordFileDigest(bytes).toLatin1());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    log.write(lines);
    log.close();

    const auto records = fetch(*b).records;
    ASSERT_EQ(records.size(), 1);
    // Of the five fields now in the file, only "payload" is left. A bad reference costs its own
    // field, not the record.
    EXPECT_EQ(records[0].fields().size(), 1);
    EXPECT_NE(records[0].field(QStringLiteral("payload")), nullptr);
}

TEST_F(FolderCloudTest, FolderSwappedForALinkIsNeverWrittenThrough)
{
    // The first save makes sure the records folder exists and has been used before it is swapped.
    save(*a, {item(QStringLiteral("one"), "1")});
    QTemporaryDir elsewhere;
    const QString records = zoneFolder() + QStringLiteral("/records");
    // The real folder goes and a link of the same name leads to an empty directory elsewhere, so
    // anything written by that path would show up there.
    ASSERT_TRUE(QDir(records).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), records));

    // Gives the code of a CloudError that the operation throws, or 0 if it throws none. Errors
    // inside a returned result are not seen, so the 1 expected below means that the whole call
    // failed.
    const auto refused = [this](auto operation) {
        try {
            operation();
        } catch (const CloudError& e) {
            return e.codeNumber();
        }
        return 0;
    };
    EXPECT_EQ(refused([this] { save(*a, {item(QStringLiteral("two"), "2")}); }), 1);
    EXPECT_EQ(refused([this] { fetch(*b); }), 1);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(FolderCloudTest, DumpListsZonesRecordsAndTheLogTail)
{
    CloudRecord record = item(QStringLiteral("athletes_1"), "abc");
    record.setField(QStringLiteral("format"), qint64(1));
    const auto saved = save(*a, {record, item(QStringLiteral("gone"), "x")}, {});
    save(*a, {}, {rid(QStringLiteral("gone"))});
    // A file that is not whole JSON and not named like a record's. The dump has to name it and
    // still list the rest.
    QFile junk(zoneFolder() + QStringLiteral("/records/junk.rec"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("{");
    junk.close();

    const QString dump = a->store().dump(2);
    // The tag its file holds: the version's digest is its line's.
    const QString tag = folder_cloud_store::plainTagOf(saved.saves[0].saved->changeTag());
    EXPECT_TRUE(dump.contains(QStringLiteral("zone CoachData epoch "))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("record athletes_1 type CoachItem tag %1: payload bytes 3 bytes, "
                                             "format int64 1\n").arg(tag)))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("unreadable record file junk.rec")));
    const QString id = a->store().computerID();
    EXPECT_TRUE(dump.contains(QStringLiteral("  changes-%1.log: 3 lines, last 2:\n    2 save gone tag ").arg(id)))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("    3 delete gone\n")));
    // The computer's joining the folder's account, then its zone.
    EXPECT_TRUE(dump.contains(QStringLiteral("database database-%1.log: 2 lines, last 2:\n  1 account _").arg(id)))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  2 saveZone CoachData")));
}

TEST_F(FolderCloudTest, TornLastLogLineIsIgnoredAndWrittenOver)
{
    save(*a, {item(QStringLiteral("one"), "1")});
    const QString log = changesLog();
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The line breaks off inside a string and has no line end, as when a writer stops halfway.
        f.write("{\"op\":\"save\",\"name\":\"half");
    }
    EXPECT_EQ(fetch(*b).records.size(), 1);
    // This save must not be joined to the broken piece. The log then parses into two whole lines,
    // "one" and "two", with nothing left of "half".
    save(*a, {item(QStringLiteral("two"), "2")});
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const FolderLog parsed = parseFolderLog(f.readAll());
    ASSERT_EQ(parsed.lines.size(), 2);
    for (const auto& line : parsed.lines)
        EXPECT_TRUE(line.has_value());
    EXPECT_EQ(fetch(*b).records.size(), 2);
}

// Logs are parsed once and then only where they grew; a log that no longer
// begins as it did is read whole again. The order is the changes' own,
// whatever the order of the lines.
TEST_F(FolderCloudTest, ALogThatGrowsOrIsWrittenAnewReadsAsItStands)
{
    save(*a, {item(QStringLiteral("one"), "1"), item(QStringLiteral("two"), "2")});
    // Reading here and again after "three" gives the log a parsed state, which the rewrite below
    // then contradicts.
    EXPECT_EQ(fetch(*b).records.size(), 2);
    save(*a, {item(QStringLiteral("three"), "3")});
    EXPECT_EQ(fetch(*b).records.size(), 3);

    const QString log = changesLog();
    QByteArrayList lines;
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The log ends with a line end, so the split gives one empty element after the three
        // lines; only the first three are used.
        lines = f.readAll().split('\n');
    }
    ASSERT_GE(lines.size(), 3);
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Longer than before, so only its first bytes tell it apart.
        f.write(lines[2] + '\n' + lines[0] + '\n' + lines[1] + '\n' + lines[0] + '\n');
    }
    // The file now holds the lines of "three", "one", "two" and "one" again. The fetch still gives
    // each record once, in the order in which the changes were made.
    const CloudZoneChanges changes = fetch(*b);
    QStringList names;
    for (const CloudRecord& record : changes.records)
        names << record.recordID().recordName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_F(FolderCloudTest, ForeignRecordFileUnderAnotherNameIsNotThatRecord)
{
    save(*a, {item(QStringLiteral("one"), "1"), item(QStringLiteral("two"), "2")});
    ASSERT_TRUE(QFile::remove(recordFile(QStringLiteral("two"))));
    // The copy is a whole, readable record, but its content is that of "one". It must neither
    // stand in for "two" nor bring "one" a second time.
    ASSERT_TRUE(QFile::copy(recordFile(QStringLiteral("one")), recordFile(QStringLiteral("two"))));
    const auto records = fetch(*b).records;
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].recordID().recordName, QStringLiteral("one"));
}

TEST_F(FolderCloudTest, ChangesAvailableOnceASecondAfterThePeerWrites)
{
    // Counts how often B announces changes. Two writes close together are meant to give a single
    // announcement.
    int signals = 0;
    QObject::connect(b.get(), &CloudDatabase::changesAvailable, [&signals] { ++signals; });
    runTask(scheduler, b->fetchZoneChanges(zone, {}, 10)); // B now follows the zone
    // The peer writes without a watcher of its own, so that only B's
    // debounce is pending.
    a.reset();
    const FolderCloudStore peer(dir.path(), QStringLiteral("Development"));
    peer.modifyRecords({item(QStringLiteral("one"), "1")}, {}, scheduler.currentDateTime());
    peer.modifyRecords({item(QStringLiteral("two"), "2")}, {}, scheduler.currentDateTime());
    // The watcher works in real time, so events are pumped until its news has set the timer on the
    // manual scheduler.
    ASSERT_TRUE(qvl::test::pumpUntil(scheduler, [this] { return scheduler.pendingCount() > 0; }))
        << "the watcher saw no change";
    // The manual clock stands still during these 200 real milliseconds, so news of the second
    // write can arrive and fall into the same delay as the first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents();
    // The delay is exactly one second: nothing at 999 ms, and one signal for both writes at 1000
    // ms.
    scheduler.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(signals, 0);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(signals, 1);
}

// A service moves the zone's folder away and, a while later, puts it back:
// B, which looked at the folder while it was away, is told of it coming
// back and of what a peer writes in it then.
TEST_F(FolderCloudTest, AZonesFolderPutBackAfterALookWithoutItIsFollowedAgain)
{
    int signals = 0;
    QObject::connect(b.get(), &CloudDatabase::changesAvailable, [&signals] { ++signals; });
    save(*a, {item(QStringLiteral("before"), "1")});
    runTask(scheduler, b->fetchZoneChanges(zone, {}, 10)); // B now follows the zone
    // Taken now because zoneFolder() asks A's store, and A is released on the next line.
    const QString folder = zoneFolder();
    a.reset();
    // True once B has announced something beyond the count passed in. It waits for a pending timer
    // or the signal itself, then moves the clock on in steps of a second, pumping after each,
    // since a look started by a timer finishes in real time. It gives up after 100 steps.
    const auto toldAgain = [&](int before) {
        if (!qvl::test::pumpUntil(scheduler, [&] { return scheduler.pendingCount() > 0 || signals > before; }))
            return false;
        for (int i = 0; i < 100 && signals <= before; ++i) {
            scheduler.advance(std::chrono::milliseconds(1000));
            qvl::test::pumpUntil(scheduler, [&] { return signals > before; });
        }
        return signals > before;
    };
    // Every look the last change asked for done.
    const auto settled = [&] {
        // Each round lets pool work finish, delivers what it posted and then fires timers that may
        // start more work. The wait after the loop takes in what the last step of the clock
        // started.
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            scheduler.advance(std::chrono::milliseconds(1000));
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    };

    // The fetch found A's save come since B's first look and tells of it a
    // second later, without a look of its own: that word is had before the
    // folder goes, so that the one waited for next is the look that found
    // it away, and not an earlier one that would leave a late look after
    // the folder is back with nothing new to tell.
    settled();
    // A rename within the same parent leaves the files untouched, so the folder comes back with
    // the content it had.
    const QString aside = folder + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(folder, aside));
    ASSERT_TRUE(toldAgain(signals)) << "the folder moved away was not told";
    // Every look at the missing folder has to be over before it is put back; a late one would find
    // it there again and the return would go unnoticed.
    settled();
    ASSERT_TRUE(QDir().rename(aside, folder));
    ASSERT_TRUE(toldAgain(signals)) << "the folder put back was not told";

    // Shows that B watches the returned folder itself, and has not just noticed its return once.
    const FolderCloudStore peer(dir.path(), QStringLiteral("Development"));
    peer.modifyRecords({item(QStringLiteral("after"), "2")}, {}, scheduler.currentDateTime());
    ASSERT_TRUE(toldAgain(signals)) << "a peer's save in the folder put back was not told";
    QStringList names;
    for (const CloudRecord& r : fetch(*b).records)
        names << r.recordID().recordName;
    EXPECT_TRUE(names.contains(QStringLiteral("after"))) << names.join(u',').toStdString();
}

// Serves both as the switch and as the argument: unset, the child test skips itself; set, it holds
// the folder to write to.
constexpr char lockChildVariable[] = "QVL_FOLDER_LOCK_CHILD";
// Used by the child's loop and by the parent's sums, so the two cannot drift apart.
constexpr int childRecords = 40;

// The other process of the lock test: the test program started again with
// the folder in the environment.
TEST(FolderCloudLockChild, WritesItsRecordsOneCallEach)
{
    const QString folder = qEnvironmentVariable(lockChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the lock test";
    const FolderCloudStore store(folder, QStringLiteral("Development"));
    for (int i = 0; i < childRecords; ++i) {
        // One call for each record makes the child take its turn at the folder 40 times, which
        // gives the two processes many chances to meet.
        const auto result = store.modifyRecords({item(QStringLiteral("child_%1").arg(i), "c")}, {},
                                                QDateTime::currentDateTimeUtc());
        ASSERT_EQ(codeOf(result.saves[0].error), 0);
    }
}

TEST_F(FolderCloudTest, TwoProcessesWritingAtOnceNeverInterleaveLines)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(lockChildVariable), dir.path());
    child.setProcessEnvironment(environment);
    // The child's error output goes straight to this program's, while its standard output is kept
    // for the message if it fails.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The same program is started again, with a filter that lets only the child test run;
    // otherwise the child would run the whole suite, this test included.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FolderCloudLockChild.*")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    const FolderCloudStore store(dir.path(), QStringLiteral("Development"));
    int written = 0;
    // Keep writing while the child runs, so that the two overlap.
    while (written < 20 || !child.waitForFinished(0)) {
        store.modifyRecords({item(QStringLiteral("parent_%1").arg(written), "p")}, {}, QDateTime::currentDateTimeUtc());
        ++written;
        ASSERT_LT(written, 100'000);
    }
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // Each program's log (the child has a home, and so a computer ID, of
    // its own) holds its lines whole.
    qsizetype lines = 0;
    const QStringList logs = QDir(zoneFolder()).entryList({QStringLiteral("changes-*.log")}, QDir::Files);
    EXPECT_EQ(logs.size(), 2);
    for (const QString& name : logs) {
        QFile log(zoneFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        const FolderLog parsed = parseFolderLog(bytes);
        // Every byte belongs to a complete line, so no log ends in a torn one.
        EXPECT_EQ(parsed.completeBytes, bytes.size());
        for (const auto& line : parsed.lines)
            ASSERT_TRUE(line.has_value());
        lines += parsed.lines.size();
    }
    // Each call wrote one line, so with 25 parent calls, for example, the two logs hold 25 + 40 =
    // 65 lines together.
    EXPECT_EQ(lines, written + childRecords);
    // The larger limit lets far more than the usual 400 records come in one page, so they can be
    // counted without following tokens.
    const auto fetched = fetch(*b, {}, 10'000).records.size();
    EXPECT_EQ(fetched, written + childRecords);
}

// Makes no folder, account or zone, so each test decides how much of the setup exists before the
// first call.
class FolderCloudSetupTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
};

TEST_F(FolderCloudSetupTest, NoFolderIsAConfigurationProblem)
{
    // An empty path means that no folder was chosen. This is reported as a problem with the
    // configuration, unlike a chosen folder that is missing, as in the next test.
    FolderCloudDatabase none({}, QStringLiteral("Production"), scheduler);
    const auto problem = runTask(scheduler, none.configurationProblem());
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->isEmpty());
}

TEST_F(FolderCloudSetupTest, MissingFolderCannotDetermineTheAccountAndFailsWith4)
{
    QTemporaryDir dir;
    // A path inside the temporary directory that is never created, like a drive that is not
    // connected.
    FolderCloudDatabase unplugged(dir.filePath(QStringLiteral("unplugged")), QStringLiteral("Production"), scheduler);
    // The folder was chosen, so nothing is wrong with the configuration. Its absence shows only as
    // an account that cannot be determined and as error 4 on a fetch.
    EXPECT_FALSE(runTask(scheduler, unplugged.configurationProblem()).has_value());
    EXPECT_EQ(runTask(scheduler, unplugged.accountStatus()).status, CloudAccountStatus::couldNotDetermine);
    try {
        runTask(scheduler, unplugged.fetchDatabaseChanges({}));
        ADD_FAILURE() << "no error";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.codeNumber(), 4);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("unplugged")))) << "the chosen folder is never made";
}

TEST_F(FolderCloudSetupTest, AccountIsMadeOnceAndSharedPerEnvironment)
{
    QTemporaryDir dir;
    FolderCloudDatabase a(dir.path(), QStringLiteral("Production"), scheduler);
    FolderCloudDatabase b(dir.path(), QStringLiteral("Production"), scheduler);
    FolderCloudDatabase dev(dir.path(), QStringLiteral("Development"), scheduler);
    FolderCloudDatabase odd(dir.path(), QStringLiteral("../../x"), scheduler);
    // This has to come before the first accountForTurningOn(), while the folder is still empty. It
    // shows that asking for the status makes no account.
    EXPECT_EQ(runTask(scheduler, a.accountStatus()).status, CloudAccountStatus::couldNotDetermine)
        << "an empty folder is waited for, never given an account of its own by a check";
    const auto accountA = runTask(scheduler, a.accountForTurningOn());
    EXPECT_EQ(accountA.status, CloudAccountStatus::available);
    EXPECT_FALSE(accountA.userRecordName.isEmpty());
    // B never turned the account on and still sees it, since it is read from the folder. Turning
    // it on from B as well gives back the same account and not a second one.
    EXPECT_EQ(runTask(scheduler, b.accountStatus()), accountA);
    EXPECT_EQ(runTask(scheduler, b.accountForTurningOn()), accountA);
    // Each environment has an account of its own, so the same folder gives Development another
    // user record name.
    EXPECT_NE(runTask(scheduler, dev.accountForTurningOn()).userRecordName, accountA.userRecordName);
    EXPECT_EQ(odd.store().root(), a.store().root()) << "an unknown environment is Production";
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("QuorvelCloud/Production/account-v2.json"))).isFile());
}

// Two first account checks at once (the start-up's and the page's) both make
// the backend's folders; the one that finds them made by the other is fine.
TEST_F(FolderCloudSetupTest, FirstAccountChecksAtOnceAllSucceedAndAgree)
{
    // Each round uses a new directory, so the folders and the account are really made for the
    // first time 20 times over.
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        // All eight places exist before a thread starts and the vector does not grow, so the
        // references stay valid. Each thread writes only its own place, so no lock is needed.
        std::vector<std::optional<CloudAccount>> accounts(8);
        std::vector<std::thread> threads;
        for (auto& account : accounts)
            threads.emplace_back([&dir, &account] {
                // Every thread has its own store object on the same path, as separate clients
                // would.
                const FolderCloudStore store(dir.path(), QStringLiteral("Production"));
                account = store.createAccount();
            });
        // The results may be read only after all threads have been joined.
        for (auto& thread : threads)
            thread.join();
        for (const auto& account : accounts) {
            ASSERT_TRUE(account.has_value());
            ASSERT_EQ(account->status, CloudAccountStatus::available) << "round " << round;
            // All eight have to name the same user: a thread that loses the race must take over
            // the winner's account and not keep one it made itself.
            EXPECT_EQ(account->userRecordName, accounts.front()->userRecordName);
        }
    }
}

} // namespace folder_cloud_database_test
