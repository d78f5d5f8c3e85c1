// A writer's change log that a file-sync service sets back (it kept an
// older copy, or the file went and came back): the lines it lost are read
// as lost, not as news; the writer sends its own lost changes again, each
// at its own place in the order; no record file its own log may still name
// is removed before the change that replaced it is read back.

#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_identity.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_log.h"

#include "common/folder_layout.h"
#include "common/folder_sync_service.h"
#include "common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace folder_cloud_log_went_back_test {

using namespace qvl;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString idOfC = QStringLiteral("cccccccccccccccccccccccccccccccc");
const QString idOfD = QStringLiteral("dddddddddddddddddddddddddddddddd");

CloudRecord item(const QString& name, const QByteArray& payload, const QString& tag = {})
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    if (!tag.isEmpty())
        r.setSystemFields(tag, {}, {});
    return r;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray payloadOf(const CloudRecord& record)
{
    const auto* value = record.field(QStringLiteral("payload"));
    const auto* bytes = value ? std::get_if<QByteArray>(value) : nullptr;
    return bytes ? *bytes : QByteArray();
}

// C, whose copy of the folder the service sets back by hand, and D, which
// reads a copy of C's (each copy has an index of its own in this program).
class LogWentBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(c.createAccount().status, CloudAccountStatus::available);
        c.modifyZones({zone}, {});
    }
    QString logOfC() const { return c.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + idOfC + QStringLiteral(".log"); }
    QStringList recordFilesOfC() const
    {
        return QDir(c.zoneFolder(zone.zoneName) + QStringLiteral("/records"))
            .entryList({QStringLiteral("*-") + idOfC + QStringLiteral("-*.rec")}, QDir::Files);
    }
    // One fetch from the start, by name.
    static std::map<QString, CloudRecord> fetchAll(const FolderCloudStore& store, QStringList* deleted = nullptr)
    {
        const CloudZoneChanges changes = store.zoneChanges(zone, {}, 10'000);
        std::map<QString, CloudRecord> out;
        for (const CloudRecord& record : changes.records)
            out.emplace(record.recordID().recordName, record);
        if (deleted) {
            for (const CloudRecordID& id : changes.deletedIDs)
                *deleted << id.recordName;
        }
        return out;
    }
    CloudRecord saved(const CloudModifyResult& result)
    {
        EXPECT_EQ(result.saves.size(), 1);
        EXPECT_FALSE(result.saves.value(0).error) << result.saves.value(0).error->description().toStdString();
        return result.saves.value(0).saved.value_or(item({}, {}));
    }

    // D's copy made the same as C's.
    void mirror()
    {
        const auto there = qvl::test::filesUnder(peerDir.path());
        const auto here = qvl::test::filesUnder(dir.path());
        for (const auto& [name, bytes] : there) {
            if (!here.count(name))
                qvl::test::putFile(peerDir.path(), name, std::nullopt);
        }
        for (const auto& [name, bytes] : here) {
            const auto it = there.find(name);
            if (it == there.end() || it->second != bytes)
                qvl::test::putFile(peerDir.path(), name, bytes);
        }
    }
    // What a computer that has never read the folder reads in C's copy now.
    std::map<QString, CloudRecord> readAfresh()
    {
        auto copy = std::make_unique<QTemporaryDir>();
        for (const auto& [name, bytes] : qvl::test::filesUnder(dir.path()))
            qvl::test::putFile(copy->path(), name, bytes);
        const FolderCloudStore fresh{copy->path(), QStringLiteral("Production"), idOfD};
        auto out = fetchAll(fresh);
        copies.push_back(std::move(copy));
        return out;
    }

    QTemporaryDir dir;
    QTemporaryDir peerDir;
    std::vector<std::unique_ptr<QTemporaryDir>> copies;
    FolderCloudStore c{dir.path(), QStringLiteral("Production"), idOfC};
    FolderCloudStore d{peerDir.path(), QStringLiteral("Production"), idOfD};
};

// C saves "x" twice; the service sets C's log back to the first save. C's
// next fetch sends the second save again, as the version it was, with its
// edit time: it arrives on a computer that
// reads the folder afresh, and C never goes back to the first version.
TEST_F(LogWentBackTest, ASaveTheLogLostIsSentAgainAsTheVersionItWas)
{
    const QDateTime firstTime = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QDateTime secondTime = firstTime.addSecs(60);
    const CloudRecord first = saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, firstTime));
    (void)fetchAll(c);
    const QByteArray logAfterFirst = bytesOf(logOfC());
    const CloudRecord second =
        saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, secondTime));
    (void)fetchAll(c); // read back: the first version's file may go now
    overwrite(logOfC(), logAfterFirst);

    const auto onC = fetchAll(c);
    ASSERT_EQ(onC.count(QStringLiteral("x")), 1);
    const CloudRecord& resent = onC.at(QStringLiteral("x"));
    EXPECT_EQ(payloadOf(resent), "two") << "C never goes back to its first save";
    EXPECT_EQ(resent.changeTag(), second.changeTag()) << "sent again as the version it was";
    EXPECT_EQ(resent.modificationDate(), secondTime) << "with the edit's own time";
    EXPECT_NE(bytesOf(logOfC()), logAfterFirst) << "the folder holds the save again";

    // A computer that reads the folder now meets the resent version,
    // whose file is there.
    const auto onFresh = readAfresh();
    ASSERT_EQ(onFresh.count(QStringLiteral("x")), 1);
    EXPECT_EQ(payloadOf(onFresh.at(QStringLiteral("x"))), "two");
    EXPECT_EQ(onFresh.at(QStringLiteral("x")).changeTag(), resent.changeTag());

    // A save over the resent version is plain news again.
    const CloudRecord third =
        saved(c.modifyRecords({item(QStringLiteral("x"), "three", resent.changeTag())}, {}, secondTime.addSecs(60)));
    EXPECT_EQ(payloadOf(third), "three");
}

// A service restores the whole folder as it was before C's second save of
// "x": the line and the record file of that save are gone, and only C's
// sync engine still holds that version. C's next fetch (with the token it
// had) hands over the version the folder holds, marked as made without
// C's lost save and on C's own first one, so that the engine sends its
// version again on top; that save is taken, and reaches a computer that
// reads the folder afresh.
TEST_F(LogWentBackTest, ASaveLostWithItsFileIsHandedBackForTheEngineToSendAgain)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const CloudRecord first = saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    (void)fetchAll(c);
    const auto before = qvl::test::filesUnder(dir.path());
    const CloudRecord second =
        saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, now.addSecs(60)));
    const QByteArray token = c.zoneChanges(zone, {}, 10'000).token;
    for (const auto& [name, bytes] : qvl::test::filesUnder(dir.path())) {
        if (!before.count(name))
            qvl::test::putFile(dir.path(), name, std::nullopt);
    }
    for (const auto& [name, bytes] : before)
        qvl::test::putFile(dir.path(), name, bytes);

    for (const QByteArray& from : {token, QByteArray()}) {
        const CloudZoneChanges changes = c.zoneChanges(zone, from, 10'000);
        const auto x = std::find_if(changes.records.begin(), changes.records.end(),
                                    [](const CloudRecord& r) { return r.recordID().recordName == QStringLiteral("x"); });
        ASSERT_NE(x, changes.records.end()) << "fetched " << (from.isEmpty() ? "from the start" : "with the token");
        EXPECT_EQ(payloadOf(*x), "one");
        EXPECT_EQ(x->changeTag(), first.changeTag());
        EXPECT_EQ(x->overlookedOwnTag(), std::optional(second.changeTag()));
        EXPECT_EQ(x->ownTagMadeOn(), std::optional(first.changeTag()));
    }

    // The engine's version sent again over what the folder holds.
    const CloudRecord resent =
        saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, now.addSecs(120)));
    const auto onC = fetchAll(c);
    ASSERT_EQ(onC.count(QStringLiteral("x")), 1);
    EXPECT_EQ(onC.at(QStringLiteral("x")).changeTag(), resent.changeTag());
    EXPECT_FALSE(onC.at(QStringLiteral("x")).overlookedOwnTag()) << "settled once the save on top is read";
    const auto onFresh = readAfresh();
    ASSERT_EQ(onFresh.count(QStringLiteral("x")), 1);
    EXPECT_EQ(payloadOf(onFresh.at(QStringLiteral("x"))), "two");
}

// D saved over C's save of "x" before the service set C's log back to
// before it; C, which has not read D's save yet, sends its lost saves
// again. They keep their place in the order: D's edit, made on C's, still
// wins everywhere, and C's later saves are there too.
TEST_F(LogWentBackTest, ASaveSentAgainDoesNotUndoAPeersEditMadeOnIt)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    (void)saved(c.modifyRecords({item(QStringLiteral("keep"), "k")}, {}, now));
    const QByteArray beforeX = bytesOf(logOfC());
    const CloudRecord onC = saved(c.modifyRecords({item(QStringLiteral("x"), "by C")}, {}, now));
    mirror();
    const auto onD = fetchAll(d);
    ASSERT_EQ(onD.count(QStringLiteral("x")), 1);
    (void)saved(d.modifyRecords({item(QStringLiteral("x"), "by D", onC.changeTag())}, {}, now.addSecs(60)));
    // C's counter runs on past D's with saves of its own.
    for (const char* name : {"y", "z", "w"})
        (void)saved(c.modifyRecords({item(QString::fromLatin1(name), name)}, {}, now));
    overwrite(logOfC(), beforeX);
    (void)fetchAll(c); // C sends its lost saves again

    // D's log and files reach C's copy.
    for (const auto& [name, bytes] : qvl::test::filesUnder(peerDir.path())) {
        if (name.contains(idOfD))
            qvl::test::putFile(dir.path(), name, bytes);
    }
    const auto onCNow = fetchAll(c);
    ASSERT_EQ(onCNow.count(QStringLiteral("x")), 1);
    EXPECT_EQ(payloadOf(onCNow.at(QStringLiteral("x"))), "by D") << "C's resent save does not undo D's edit";
    const auto onFresh = readAfresh();
    ASSERT_EQ(onFresh.count(QStringLiteral("x")), 1);
    EXPECT_EQ(payloadOf(onFresh.at(QStringLiteral("x"))), "by D");
    for (const char* name : {"keep", "y", "z", "w"})
        EXPECT_EQ(onFresh.count(QString::fromLatin1(name)), 1) << name;
}

// The log set back while C's program was not running: C, started again
// (an index of its own), finds its save's file newer than anything the log
// holds of the record and sends it again; a file its later save replaced
// goes once that save is read back.
TEST_F(LogWentBackTest, ASaveLostWhileTheProgramWasClosedIsSentAgainAtItsStart)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const CloudRecord first = saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    (void)saved(c.modifyRecords({item(QStringLiteral("other"), "o")}, {}, now));
    const QByteArray afterFirst = bytesOf(logOfC());
    (void)saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, now.addSecs(60)));
    overwrite(logOfC(), afterFirst);

    // C's program again, on a copy of its folder as it stands now.
    QTemporaryDir restarted;
    for (const auto& [name, bytes] : qvl::test::filesUnder(dir.path()))
        qvl::test::putFile(restarted.path(), name, bytes);
    const FolderCloudStore again{restarted.path(), QStringLiteral("Production"), idOfC};
    const auto onC = fetchAll(again);
    ASSERT_EQ(onC.count(QStringLiteral("x")), 1);
    EXPECT_EQ(payloadOf(onC.at(QStringLiteral("x"))), "two");
    EXPECT_EQ(onC.at(QStringLiteral("x")).modificationDate(), now.addSecs(60));
    EXPECT_EQ(payloadOf(onC.at(QStringLiteral("other"))), "o");
    (void)fetchAll(again);
    const QStringList left = QDir(again.zoneFolder(zone.zoneName) + QStringLiteral("/records"))
                                 .entryList({QStringLiteral("*-") + idOfC + QStringLiteral("-*.rec")}, QDir::Files);
    EXPECT_EQ(left.size(), 2) << "one file per record: " << left.join(QStringLiteral(", ")).toStdString();

    // The file that goes is the replaced one, never the resent version's
    // own: the resend may take the very counter the lost save had (the log
    // that went back holds nothing past it), and so the very file name.
    QTemporaryDir later;
    for (const auto& [name, bytes] : qvl::test::filesUnder(restarted.path()))
        qvl::test::putFile(later.path(), name, bytes);
    const FolderCloudStore fresh{later.path(), QStringLiteral("Production"), idOfD};
    qsizetype waiting = 0;
    const CloudZoneChanges onFresh = fresh.zoneChanges(zone, {}, 10'000, nullptr, &waiting);
    EXPECT_EQ(waiting, 0) << "every record's file is there";
    const auto x = std::find_if(onFresh.records.begin(), onFresh.records.end(),
                                [](const CloudRecord& r) { return r.recordID().recordName == QStringLiteral("x"); });
    ASSERT_NE(x, onFresh.records.end());
    EXPECT_EQ(payloadOf(*x), "two");
    const CloudRecord third = saved(
        again.modifyRecords({item(QStringLiteral("x"), "three", onC.at(QStringLiteral("x")).changeTag())}, {},
                            now.addSecs(120)));
    EXPECT_EQ(payloadOf(third), "three") << "a save over the resent version goes through";
}

// The whole folder set back while C's program was not running, past three
// changes of C's whose lines and record files both go: a new version of
// "x", the first save of "y", the deletion of "z". C's program again (the
// same data folder, nothing read of the folder yet) finds them from what it
// kept of its own lines: "x" comes as the folder's version made without
// C's save, "y" is asked of the engine again, the deletion is written again
// by itself. A log set back with nothing lost (only files late) asks
// nothing.
TEST_F(LogWentBackTest, ChangesLostWithTheirFilesWhileTheProgramWasClosedAreFoundAtItsStart)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const CloudRecord first = saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    (void)saved(c.modifyRecords({item(QStringLiteral("z"), "zz")}, {}, now));
    (void)fetchAll(c);
    const auto before = qvl::test::filesUnder(dir.path());
    const CloudRecord second =
        saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, now.addSecs(60)));
    const CloudRecord newOne = saved(c.modifyRecords({item(QStringLiteral("y"), "new")}, {}, now.addSecs(60)));
    const CloudModifyResult deleted = c.modifyRecords({}, {CloudRecordID{zone, QStringLiteral("z")}}, now.addSecs(60));
    ASSERT_EQ(deleted.deletes.size(), 1);
    ASSERT_FALSE(deleted.deletes.at(0).error);
    (void)fetchAll(c);

    // C quits; the service sets the folder back; C starts again.
    folder_cloud_store::forgetIndexesUnder(dir.path());
    for (const auto& [name, bytes] : qvl::test::filesUnder(dir.path())) {
        if (!before.count(name))
            qvl::test::putFile(dir.path(), name, std::nullopt);
    }
    for (const auto& [name, bytes] : before)
        qvl::test::putFile(dir.path(), name, bytes);
    const FolderCloudStore again{dir.path(), QStringLiteral("Production"), idOfC};

    const CloudZoneChanges changes = again.zoneChanges(zone, {}, 10'000);
    std::map<QString, CloudRecord> fetched;
    for (const CloudRecord& record : changes.records)
        fetched.emplace(record.recordID().recordName, record);
    ASSERT_EQ(fetched.count(QStringLiteral("x")), 1);
    const CloudRecord& x = fetched.at(QStringLiteral("x"));
    EXPECT_EQ(payloadOf(x), "one");
    EXPECT_EQ(x.overlookedOwnTag(), std::optional(second.changeTag())) << "made without C's lost save";
    EXPECT_EQ(x.ownTagMadeOn(), std::optional(first.changeTag()));
    ASSERT_EQ(changes.lostOwnSaves.size(), 1);
    EXPECT_EQ(changes.lostOwnSaves.at(0).recordID().recordName, QStringLiteral("y"));
    EXPECT_EQ(changes.lostOwnSaves.at(0).changeTag(), newOne.changeTag());
    EXPECT_FALSE(fetched.count(QStringLiteral("z")));
    EXPECT_TRUE(changes.deletedIDs.contains(CloudRecordID{zone, QStringLiteral("z")}));
    // The deletion is in the folder again for every computer.
    EXPECT_FALSE(readAfresh().count(QStringLiteral("z")));

    // Its own files gone, the log whole (late or lost, C cannot tell): its
    // saves are asked of the engine again, never waited for as another
    // computer's changes.
    (void)saved(again.modifyRecords({item(QStringLiteral("w"), "w")}, {}, now.addSecs(120)));
    (void)fetchAll(again);
    folder_cloud_store::forgetIndexesUnder(dir.path());
    for (const QString& file : recordFilesOfC())
        ASSERT_TRUE(QFile::remove(c.zoneFolder(zone.zoneName) + QStringLiteral("/records/") + file));
    const FolderCloudStore late{dir.path(), QStringLiteral("Production"), idOfC};
    qsizetype waitedFor = -1;
    const CloudZoneChanges waiting = late.zoneChanges(zone, {}, 10'000, nullptr, &waitedFor);
    std::set<QString> asked;
    for (const CloudRecord& record : waiting.lostOwnSaves)
        asked.insert(record.recordID().recordName);
    // "y" is in no log now (asked for above, not saved again here).
    EXPECT_EQ(asked, (std::set<QString>{QStringLiteral("w"), QStringLiteral("x")}));
    EXPECT_EQ(waitedFor, 0);
    for (const CloudRecord& record : waiting.records) {
        EXPECT_FALSE(record.overlookedOwnTag()) << record.recordID().recordName.toStdString();
        EXPECT_FALSE(asked.count(record.recordID().recordName)) << record.recordID().recordName.toStdString();
    }
}

// A save of C's lost with every version of its record, as it is after a
// start: the folder set back past a new record, or to the record's
// deletion. The engine is asked for it and sends it again on the lost
// save's own tag (it holds that save as the folder's version until it is
// in, so that a version made without it meets it as a conflict): the save
// goes through as the record's new version, is asked for no more, and is
// there for a computer that never read the folder.
TEST_F(LogWentBackTest, ASaveLostWithEveryVersionOfItsRecordGoesAgainOnItsOwnTag)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    for (const bool deletedBefore : {false, true}) {
        SCOPED_TRACE(deletedBefore ? "deleted before" : "a new record");
        const QString name = deletedBefore ? QStringLiteral("deleted") : QStringLiteral("new");
        if (deletedBefore) {
            (void)saved(c.modifyRecords({item(name, "old")}, {}, now));
            const CloudModifyResult deleted = c.modifyRecords({}, {CloudRecordID{zone, name}}, now);
            ASSERT_EQ(deleted.deletes.size(), 1);
            ASSERT_FALSE(deleted.deletes.at(0).error);
        }
        (void)fetchAll(c);
        const auto before = qvl::test::filesUnder(dir.path());
        const CloudRecord lost = saved(c.modifyRecords({item(name, "mine")}, {}, now.addSecs(60)));
        (void)fetchAll(c);

        // C quits; the service sets the folder back; C starts again.
        folder_cloud_store::forgetIndexesUnder(dir.path());
        for (const auto& [file, bytes] : qvl::test::filesUnder(dir.path())) {
            if (!before.count(file))
                qvl::test::putFile(dir.path(), file, std::nullopt);
        }
        for (const auto& [file, bytes] : before)
            qvl::test::putFile(dir.path(), file, bytes);
        const FolderCloudStore again{dir.path(), QStringLiteral("Production"), idOfC};
        const CloudZoneChanges asked = again.zoneChanges(zone, {}, 10'000);
        ASSERT_EQ(asked.lostOwnSaves.size(), 1);
        EXPECT_EQ(asked.lostOwnSaves.at(0).recordID().recordName, name);
        EXPECT_EQ(asked.lostOwnSaves.at(0).changeTag(), lost.changeTag());

        const CloudRecord resent =
            saved(again.modifyRecords({item(name, "mine", lost.changeTag())}, {}, now.addSecs(120)));
        EXPECT_EQ(payloadOf(resent), "mine");
        EXPECT_TRUE(again.zoneChanges(zone, {}, 10'000).lostOwnSaves.isEmpty());
        const auto fresh = readAfresh();
        ASSERT_EQ(fresh.count(name), 1);
        EXPECT_EQ(payloadOf(fresh.at(name)), "mine");
    }
}

// What a computer keeps of its own lines is bounded: past the bound it is
// cut to the latest line of each record, which is all a later start needs.
TEST(KeptOwnLinesTest, PastTheirBoundOnlyEachRecordsLatestLineIsKept)
{
    QTemporaryDir root;
    QTemporaryDir state;
    ASSERT_TRUE(root.isValid() && state.isValid());
    const auto identity =
        folder_cloud_store::WriterIdentity::of(root.path() + QStringLiteral("/Production"), idOfC, state.path());
    const QString account = QStringLiteral("_account");
    const auto lineOf = [](const QString& name, qint64 counter) {
        FolderLogEntry entry;
        entry.name = name;
        entry.counter = counter;
        entry.tag = QString::number(counter) + QLatin1Char('.') + idOfC;
        entry.base = QString();
        return encodeFolderLogLine(entry) + '\n';
    };
    const QStringList names{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")};
    QByteArray chunk;
    qint64 counter = 0;
    qint64 written = 0;
    while (written <= 17 * 1024 * 1024) {
        chunk += lineOf(names.at(int(counter % names.size())), counter + 1);
        ++counter;
        if (chunk.size() >= 1024 * 1024 || written + chunk.size() > 17 * 1024 * 1024) {
            identity->keepOwnLines(account, idOfC, zone.zoneName, chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    const QByteArray kept = identity->ownLinesKept(account, idOfC, zone.zoneName);
    EXPECT_LT(kept.size(), 2 * 1024 * 1024) << "cut once past its bound";
    std::map<QString, qint64> latest;
    for (const QByteArray& line : kept.split('\n')) {
        if (const auto entry = parseFolderLogLine(line))
            latest[entry->name] = std::max(latest[entry->name], entry->counter);
    }
    ASSERT_EQ(latest.size(), 3);
    for (qint64 back = 0; back < 3; ++back)
        EXPECT_EQ(latest.at(names.at(int((counter - 1 - back) % 3))), counter - back);
    // Another zone's and another ID's lines are apart.
    EXPECT_TRUE(identity->ownLinesKept(account, idOfD, zone.zoneName).isEmpty());
    EXPECT_TRUE(identity->ownLinesKept(account, idOfC, QStringLiteral("Other")).isEmpty());
}

// C's database log set back to nothing: the zone C made goes out again
// (with its epoch), so that a computer joining later finds it and its
// records.
TEST_F(LogWentBackTest, AZoneTheDatabaseLogLostIsMadeAgain)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    (void)saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    const CloudDatabaseChanges before = c.databaseChanges({});
    ASSERT_EQ(before.changedZones.size(), 1);
    const QString databaseLog = c.root() + QStringLiteral("/database-") + idOfC + QStringLiteral(".log");
    overwrite(databaseLog, {});

    (void)c.databaseChanges(before.token);
    EXPECT_FALSE(bytesOf(databaseLog).isEmpty()) << "the zone's line is written again";
    auto copy = std::make_unique<QTemporaryDir>();
    for (const auto& [name, bytes] : qvl::test::filesUnder(dir.path()))
        qvl::test::putFile(copy->path(), name, bytes);
    const FolderCloudStore joining{copy->path(), QStringLiteral("Production"), idOfD};
    EXPECT_TRUE(joining.databaseChanges({}).changedZones.contains(zone));
    EXPECT_EQ(fetchAll(joining).count(QStringLiteral("x")), 1);
    // Its epoch is kept: C's zone token still reads on.
    const CloudZoneChanges onC = c.zoneChanges(zone, {}, 100);
    (void)saved(c.modifyRecords({item(QStringLiteral("y"), "y")}, {}, now));
    const CloudZoneChanges next = c.zoneChanges(zone, onC.token, 100);
    ASSERT_EQ(next.records.size(), 1);
    EXPECT_EQ(next.records.first().recordID().recordName, QStringLiteral("y"));
}

// The service keeps a copy of C's log from before a deletion: C deletes the
// record again, and nothing brings it back.
TEST_F(LogWentBackTest, ADeletionTheLogLostIsMadeAgain)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    (void)saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    (void)saved(c.modifyRecords({item(QStringLiteral("keep"), "k")}, {}, now));
    (void)fetchAll(c);
    const QByteArray before = bytesOf(logOfC());
    const CloudModifyResult gone = c.modifyRecords({}, {CloudRecordID{zone, QStringLiteral("x")}}, now);
    ASSERT_EQ(gone.deletes.size(), 1);
    ASSERT_FALSE(gone.deletes.first().error);
    (void)fetchAll(c);
    overwrite(logOfC(), before);

    QStringList deleted;
    const auto onC = fetchAll(c, &deleted);
    EXPECT_EQ(onC.count(QStringLiteral("x")), 0) << "the deleted record does not come back on C";
    EXPECT_TRUE(deleted.contains(QStringLiteral("x")));
    const auto onFresh = readAfresh();
    EXPECT_EQ(onFresh.count(QStringLiteral("x")), 0);
    EXPECT_EQ(onFresh.count(QStringLiteral("keep")), 1);
}

// Each way a log goes back, read by another computer that had read it
// whole: no record turns back to an older version or is taken as deleted
// on its account, and the later lines, once back, read on.
struct WentBackRow {
    const char* name;
    // The log as the service leaves it, from the bytes after the first
    // save and after all of them.
    std::function<QByteArray(const QByteArray& first, const QByteArray& all)> setBack;
};

class LogWentBackOnAPeerTest : public LogWentBackTest, public ::testing::WithParamInterface<WentBackRow> {};

TEST_P(LogWentBackOnAPeerTest, NoRecordTurnsBackOrGoes)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const FolderCloudStore& peer = d;
    const CloudRecord first = saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    const QByteArray afterFirst = bytesOf(logOfC());
    (void)saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, now));
    (void)saved(c.modifyRecords({item(QStringLiteral("y"), "y")}, {}, now));
    const QByteArray all = bytesOf(logOfC());
    mirror();
    const CloudZoneChanges whole = peer.zoneChanges(zone, {}, 100);
    ASSERT_EQ(whole.records.size(), 2);

    // Only D's copy is set back: C, which would send its saves again, does
    // not see it.
    const QString peerLog = d.zoneFolder(zone.zoneName) + QStringLiteral("/changes-") + idOfC + QStringLiteral(".log");
    const QByteArray setBack = GetParam().setBack(afterFirst, all);
    if (setBack.isEmpty())
        ASSERT_TRUE(QFile::remove(peerLog));
    else
        overwrite(peerLog, setBack);
    const CloudZoneChanges after = peer.zoneChanges(zone, whole.token, 100);
    EXPECT_TRUE(after.deletedIDs.isEmpty()) << "nothing is taken as deleted";
    for (const CloudRecord& record : after.records) {
        if (record.recordID().recordName == QLatin1String("x")) {
            EXPECT_EQ(payloadOf(record), "two") << "x does not turn back";
        }
    }
    const auto fromStart = fetchAll(peer);
    ASSERT_EQ(fromStart.count(QStringLiteral("x")), 1);
    EXPECT_EQ(payloadOf(fromStart.at(QStringLiteral("x"))), "two");
    EXPECT_EQ(fromStart.count(QStringLiteral("y")), 1);

    // The whole log back: everything reads as before, with a save on top.
    (void)saved(c.modifyRecords({item(QStringLiteral("z"), "z")}, {}, now));
    mirror();
    const auto later = fetchAll(peer);
    EXPECT_EQ(later.size(), 3);
    EXPECT_EQ(payloadOf(later.at(QStringLiteral("x"))), "two");
}

INSTANTIATE_TEST_SUITE_P(
    Service, LogWentBackOnAPeerTest,
    ::testing::Values(WentBackRow{"OlderCopyKept", [](const QByteArray& first, const QByteArray&) { return first; }},
                      WentBackRow{"HalfDelivered",
                                  [](const QByteArray&, const QByteArray& all) { return all.left(all.size() / 2); }},
                      WentBackRow{"OtherBytes",
                                  [](const QByteArray&, const QByteArray& all) {
                                      QByteArray other = all;
                                      other[0] = other[0] == 'x' ? 'y' : 'x';
                                      return other;
                                  }},
                      WentBackRow{"Gone", [](const QByteArray&, const QByteArray&) { return QByteArray(); }}),
    [](const ::testing::TestParamInfo<WentBackRow>& info) { return std::string(info.param.name); });

// A save replaces C's own earlier version: that file stays until the save
// is read back from the folder, so that a log set back in between never
// names a file that exists nowhere; once read back, it goes.
TEST_F(LogWentBackTest, AReplacedOwnFileGoesOnlyOnceTheLaterSaveIsReadBack)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const CloudRecord first = saved(c.modifyRecords({item(QStringLiteral("x"), "one")}, {}, now));
    (void)fetchAll(c);
    ASSERT_EQ(recordFilesOfC().size(), 1);
    const QByteArray afterFirst = bytesOf(logOfC());
    (void)saved(c.modifyRecords({item(QStringLiteral("x"), "two", first.changeTag())}, {}, now));
    EXPECT_EQ(recordFilesOfC().size(), 2) << "the first version's file is kept until the save is read back";

    // Set back before C read its save back: the log names the first file,
    // which is there, and the second save goes out again.
    overwrite(logOfC(), afterFirst);
    const auto beforeResend = readAfresh();
    ASSERT_EQ(beforeResend.count(QStringLiteral("x")), 1) << "the file the log names is there";
    EXPECT_EQ(payloadOf(beforeResend.at(QStringLiteral("x"))), "one");
    const auto onC = fetchAll(c);
    EXPECT_EQ(payloadOf(onC.at(QStringLiteral("x"))), "two");

    // Read back now: only the newest version's file is left.
    (void)fetchAll(c);
    (void)fetchAll(c);
    EXPECT_EQ(recordFilesOfC().size(), 1) << recordFilesOfC().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(payloadOf(readAfresh().at(QStringLiteral("x"))), "two");
}

} // namespace folder_cloud_log_went_back_test
