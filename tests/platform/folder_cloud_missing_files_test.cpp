// Record files a log names that have not arrived (a service that brings the
// log first, or withholds a file for a while): the fetch moves on past
// them, looks for them again each time, and says after a while what waits.

#include "platform/cloud/folder/folder_cloud_database.h"

#include "common/folder_layout.h"
#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace folder_cloud_missing_files_test {

using namespace qvl;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString writerID = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
// The other computer, whose files come late: this computer's own files are
// never late, and one gone is a save the folder lost.
const QString peerID = QStringLiteral("cccccccccccccccccccccccccccccccc");

CloudRecord item(const QString& name, const QByteArray& payload)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), payload);
    return r;
}

QByteArray takeAway(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_TRUE(QFile::remove(path));
    return bytes;
}

void putBack(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class MissingFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(store.createAccount().status, CloudAccountStatus::available);
        store.modifyZones({zone}, {});
    }
    QString recordFile(const QString& name) const
    {
        return qvl::test::newestRecordFile(store.zoneFolder(zone.zoneName), name, writerID);
    }
    QString peerFile(const QString& name) const
    {
        return qvl::test::newestRecordFile(store.zoneFolder(zone.zoneName), name, peerID);
    }

    QTemporaryDir dir;
    FolderCloudStore store{dir.path(), QStringLiteral("Production"), writerID};
    // With a data folder of its own, as on its own computer.
    QTemporaryDir peerData;
    FolderCloudStore peer{dir.path(), QStringLiteral("Production"), peerID, peerData.path()};
};

// One file missing with 450 names after it: every page moves on (a token
// that came back would stop the engine), the others all arrive, and the
// missing one arrives with the fetch after its file does.
TEST_F(MissingFilesTest, TheFetchMovesPastAMissingFileAndFetchesItWhenItComes)
{
    QList<CloudRecord> saves{item(QStringLiteral("late"), "late")};
    for (int i = 0; i < 450; ++i)
        saves << item(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), "n");
    peer.modifyRecords(saves, {}, QDateTime::currentDateTimeUtc());
    const QString lateFile = peerFile(QStringLiteral("late"));
    const QByteArray lateBytes = takeAway(lateFile);

    std::set<QString> names;
    std::set<QByteArray> tokens;
    QByteArray token;
    qsizetype waiting = 0;
    for (int page = 0; page < 10; ++page) {
        const CloudZoneChanges changes = store.zoneChanges(zone, token, 400, nullptr, &waiting);
        for (const CloudRecord& r : changes.records)
            names.insert(r.recordID().recordName);
        EXPECT_TRUE(changes.deletedIDs.isEmpty());
        token = changes.token;
        if (!changes.moreComing)
            break;
        EXPECT_TRUE(tokens.insert(token).second) << "page " << page << " gave a token again";
    }
    EXPECT_EQ(names.size(), 450u);
    EXPECT_FALSE(names.count(QStringLiteral("late")));
    EXPECT_EQ(waiting, 1);

    // Still missing: looked for again, still waited for.
    CloudZoneChanges again = store.zoneChanges(zone, token, 400, nullptr, &waiting);
    EXPECT_TRUE(again.records.isEmpty());
    EXPECT_EQ(waiting, 1);

    putBack(lateFile, lateBytes);
    const CloudZoneChanges arrived = store.zoneChanges(zone, again.token, 400, nullptr, &waiting);
    ASSERT_EQ(arrived.records.size(), 1);
    EXPECT_EQ(arrived.records[0].recordID().recordName, QStringLiteral("late"));
    EXPECT_EQ(waiting, 0);
    EXPECT_TRUE(store.zoneChanges(zone, arrived.token, 400).records.isEmpty());
}

// The status line tells of changes whose files have not arrived from the
// fetch that finds them, and stops once they are there.
TEST_F(MissingFilesTest, ChangesWaitedForAreShownFromTheFetchThatFindsThem)
{
    ManualScheduler scheduler;
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler, nullptr, writerID);
    peer.modifyRecords({item(QStringLiteral("late"), "l"), item(QStringLiteral("later"), "l")}, {},
                       QDateTime::currentDateTimeUtc());
    const QString lateFile = peerFile(QStringLiteral("late"));
    const QString laterFile = peerFile(QStringLiteral("later"));
    const QByteArray lateBytes = takeAway(lateFile);
    const QByteArray laterBytes = takeAway(laterFile);

    const CloudZoneChanges first = runTask(scheduler, db.fetchZoneChanges(zone, {}, 400));
    EXPECT_EQ(db.waitingText(), QStringLiteral("Waiting for 2 changes from the other computer"));

    putBack(lateFile, lateBytes);
    const CloudZoneChanges second = runTask(scheduler, db.fetchZoneChanges(zone, first.token, 400));
    EXPECT_EQ(second.records.size(), 1);
    EXPECT_EQ(db.waitingText(), QStringLiteral("Waiting for 1 change from the other computer"));
    putBack(laterFile, laterBytes);
    const CloudZoneChanges third = runTask(scheduler, db.fetchZoneChanges(zone, second.token, 400));
    EXPECT_EQ(third.records.size(), 1);
    EXPECT_FALSE(db.waitingText());
}

// A save over a version whose file never arrives waits for it a while,
// then is made over what is here: the missing version's writer is told its
// save was overlooked (and keeps it), instead of this edit being retried
// for ever.
TEST_F(MissingFilesTest, ASaveOverAMissingVersionWaitsAWhileThenOverlooksIt)
{
    const FolderCloudStore other(dir.path(), QStringLiteral("Production"), QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const auto first = store.modifyRecords({item(QStringLiteral("r"), "one")}, {}, start);
    ASSERT_TRUE(first.saves[0].saved);
    const CloudRecord seenByOther = *first.saves[0].saved;
    const auto second = store.modifyRecords({seenByOther}, {}, start);
    ASSERT_TRUE(second.saves[0].saved);
    const QString secondTag = second.saves[0].saved->changeTag();
    const QString missing = recordFile(QStringLiteral("r"));
    const QByteArray missingBytes = takeAway(missing);

    CloudRecord edit = seenByOther;
    edit.setField(QStringLiteral("payload"), QByteArray("other"));
    const auto refused = other.modifyRecords({edit}, {}, start.addSecs(1));
    ASSERT_TRUE(refused.saves[0].error);
    // Not the folder out of reach: tried again in a while.
    EXPECT_EQ(refused.saves[0].error->code(), CloudErrorCode::zoneBusy);
    EXPECT_TRUE(refused.saves[0].error->retryAfter());
    EXPECT_TRUE(other.modifyRecords({edit}, {}, start.addSecs(60)).saves[0].error) << "still waited for";
    const auto made = other.modifyRecords({edit}, {}, start.addSecs(200));
    ASSERT_FALSE(made.saves[0].error) << made.saves[0].error->description().toStdString();
    EXPECT_EQ(made.saves[0].saved->creationDate(), seenByOther.creationDate());

    putBack(missing, missingBytes);
    const CloudZoneChanges fetched = store.zoneChanges(zone, {}, 400);
    ASSERT_EQ(fetched.records.size(), 1);
    ASSERT_TRUE(fetched.records[0].field(QStringLiteral("payload")));
    EXPECT_EQ(*fetched.records[0].field(QStringLiteral("payload")), CloudValue(QByteArray("other")));
    EXPECT_EQ(fetched.records[0].overlookedOwnTag(), std::optional<QString>(secondTag));
}

// The record file `writer` wrote for each of `names`, the folder listed
// once (a listing per name would make thousands of records quadratic).
std::map<QString, QString> recordFilesOf(const FolderCloudStore& store, const QString& writer, const QStringList& names)
{
    const QString records = store.zoneFolder(zone.zoneName) + QStringLiteral("/records/");
    std::map<QString, QString> byPrefix;
    for (const QString& file : QDir(records).entryList({QStringLiteral("*.rec")}, QDir::Files))
        byPrefix[file.left(64 + 1 + writer.size() + 1)] = records + file;
    std::map<QString, QString> out;
    for (const QString& name : names) {
        const QString prefix =
            QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex())
            + QLatin1Char('-') + writer + QLatin1Char('-');
        out[name] = byPrefix[prefix];
    }
    return out;
}

// What a fetch from `token` brings, page after page, until no more comes:
// each record's name with how many times it came, and the last token.
struct Fetched {
    std::map<QString, int> names;
    QByteArray token;
    qsizetype waiting = 0;
};

Fetched fetchAll(const FolderCloudStore& store, QByteArray token)
{
    Fetched out;
    std::set<QByteArray> tokens;
    for (int page = 0; page < 100; ++page) {
        const CloudZoneChanges changes = store.zoneChanges(zone, token, 400, nullptr, &out.waiting);
        for (const CloudRecord& r : changes.records)
            ++out.names[r.recordID().recordName];
        token = changes.token;
        EXPECT_LT(token.size(), 2048) << "the token grows with what is waited for";
        if (!changes.moreComing)
            break;
        EXPECT_TRUE(tokens.insert(token).second) << "page " << page << " gave a token again";
    }
    out.token = token;
    return out;
}

// A log naming a thousand records whose files are not there yet (far more
// names than a token could hold): the pages move on, a computer joining
// gets every record whose file is there, and each missing one comes, once,
// with the fetch after its file does, in whatever order the files come.
// A token from an earlier run of the program still gets the rest.
TEST_F(MissingFilesTest, AThousandMissingFilesAreWaitedForAndComeInAnyOrder)
{
    const QString otherID = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    const FolderCloudStore other(dir.path(), QStringLiteral("Production"), otherID);
    const auto nameOf = [](int i) {
        return QStringLiteral("CoachItem-athletes-%1-a-long-record-name").arg(i, 4, 10, QLatin1Char('0'));
    };
    QList<CloudRecord> saves;
    for (int i = 0; i < 1050; ++i)
        saves << item(nameOf(i), "x");
    const auto made = other.modifyRecords(saves, {}, QDateTime::currentDateTimeUtc());
    for (const auto& save : made.saves)
        ASSERT_FALSE(save.error);
    struct Away {
        QString name;
        QString path;
        QByteArray bytes;
    };
    QStringList awayNames;
    for (int i = 0; i < 1000; ++i)
        awayNames << nameOf(i);
    const auto files = recordFilesOf(store, otherID, awayNames);
    std::vector<Away> away;
    for (const QString& name : awayNames)
        away.push_back({name, files.at(name), takeAway(files.at(name))});
    std::mt19937 random(145);
    std::shuffle(away.begin(), away.end(), random);

    const Fetched first = fetchAll(store, {});
    EXPECT_EQ(first.names.size(), 50u);
    EXPECT_EQ(first.waiting, 1000);
    std::map<QString, int> got = first.names;
    QByteArray token = first.token;
    QByteArray joinerToken;
    std::map<QString, int> joinerGot;
    QByteArray earlierRunToken;
    for (int batch = 0; batch < 4; ++batch) {
        SCOPED_TRACE(batch);
        std::set<QString> arriving;
        for (int i = batch * 250; i < (batch + 1) * 250; ++i) {
            putBack(away[i].path, away[i].bytes);
            arriving.insert(away[i].name);
        }
        const Fetched next = fetchAll(store, token);
        std::set<QString> came;
        for (const auto& [name, times] : next.names) {
            came.insert(name);
            got[name] += times;
        }
        EXPECT_EQ(came, arriving);
        EXPECT_EQ(next.waiting, 750 - 250 * batch);
        token = next.token;
        if (batch == 1) {
            // A new computer joins with every record whose file is there.
            const Fetched joined = fetchAll(store, {});
            EXPECT_EQ(joined.names.size(), 550u);
            joinerGot = joined.names;
            joinerToken = joined.token;
            // The same token as the program started again holds it: the
            // waiting list it names is not one of this run's.
            QList<QByteArray> parts = token.split('|');
            ASSERT_EQ(parts.size(), 5) << token.toStdString();
            parts[3] = "0123456789abcdef." + parts[3].split('.').value(1);
            earlierRunToken = parts.join('|');
        } else if (batch > 1) {
            const Fetched joined = fetchAll(store, joinerToken);
            for (const auto& [name, times] : joined.names)
                joinerGot[name] += times;
            joinerToken = joined.token;
        }
    }
    EXPECT_EQ(got.size(), 1050u);
    for (const auto& [name, times] : got)
        EXPECT_EQ(times, 1) << name.toStdString();
    EXPECT_EQ(joinerGot.size(), 1050u);
    EXPECT_TRUE(fetchAll(store, token).names.empty());
    EXPECT_TRUE(fetchAll(store, joinerToken).names.empty());

    // The files that came after that token was taken all come to it.
    const Fetched restarted = fetchAll(store, earlierRunToken);
    for (int i = 500; i < 1000; ++i)
        EXPECT_TRUE(restarted.names.count(away[i].name)) << away[i].name.toStdString();
}

// Far more records waited for than are looked up by name on each fetch: a
// file that comes among them, or one written whole in place after being
// seen in part, still comes with the next fetch.
TEST_F(MissingFilesTest, AFileAmongThousandsStillToComeComesWithTheNextFetch)
{
    const QString otherID = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    const FolderCloudStore other(dir.path(), QStringLiteral("Production"), otherID);
    const auto nameOf = [](int i) { return QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0')); };
    QList<CloudRecord> saves;
    for (int i = 0; i < 4500; ++i)
        saves << item(nameOf(i), QByteArray(64, 'x'));
    other.modifyRecords(saves, {}, QDateTime::currentDateTimeUtc());
    QStringList names;
    for (int i = 0; i < 4500; ++i)
        names << nameOf(i);
    const auto files = recordFilesOf(store, otherID, names);
    std::map<int, std::pair<QString, QByteArray>> away;
    for (int i = 0; i < 4500; ++i)
        away[i] = {files.at(nameOf(i)), takeAway(files.at(nameOf(i)))};
    // One seen in part first, at the far end of the names.
    putBack(away[4400].first, away[4400].second.left(20));
    const Fetched first = fetchAll(store, {});
    EXPECT_TRUE(first.names.empty());
    EXPECT_EQ(first.waiting, 4500);

    for (const int i : {17, 2222, 4499})
        putBack(away[i].first, away[i].second);
    const Fetched second = fetchAll(store, first.token);
    EXPECT_EQ(second.names, (std::map<QString, int>{{nameOf(17), 1}, {nameOf(2222), 1}, {nameOf(4499), 1}}));
    putBack(away[4400].first, away[4400].second);
    const Fetched third = fetchAll(store, second.token);
    EXPECT_EQ(third.names, (std::map<QString, int>{{nameOf(4400), 1}}));
    EXPECT_EQ(third.waiting, 4496);
}

// A token of an earlier version named the records it waited for: they are
// still looked for.
TEST_F(MissingFilesTest, ATokenOfAnEarlierVersionStillGetsTheRecordsItNamed)
{
    store.modifyRecords({item(QStringLiteral("late"), "l"), item(QStringLiteral("other"), "o")}, {},
                        QDateTime::currentDateTimeUtc());
    const Fetched all = fetchAll(store, {});
    ASSERT_EQ(all.names.size(), 2u);
    ASSERT_EQ(all.token.count('|'), 2) << all.token.toStdString();
    const QByteArray earlier =
        all.token + '|' + QByteArray("late").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const Fetched again = fetchAll(store, earlier);
    EXPECT_EQ(again.names, (std::map<QString, int>{{QStringLiteral("late"), 1}}));
}

// A record file seen half-written is fetched again as soon as it is whole
// (the watcher's change), not at the next timer; the pane meanwhile tells
// that a change is on its way.
TEST_F(MissingFilesTest, AFileSeenInPartIsFetchedOnceItIsWhole)
{
    ManualScheduler scheduler;
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler, nullptr, writerID);
    int signals = 0;
    QObject::connect(&db, &CloudDatabase::changesAvailable, [&signals] { ++signals; });
    const FolderCloudStore other(dir.path(), QStringLiteral("Production"), QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    other.modifyRecords({item(QStringLiteral("meet"), QByteArray(20'000, 'm'))}, {}, QDateTime::currentDateTimeUtc());
    const QString file = qvl::test::newestRecordFile(store.zoneFolder(zone.zoneName), QStringLiteral("meet"),
                                                     QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    const QByteArray whole = takeAway(file);
    putBack(file, whole.left(whole.size() / 2));

    const CloudZoneChanges first = runTask(scheduler, db.fetchZoneChanges(zone, {}, 400));
    EXPECT_TRUE(first.records.isEmpty());
    EXPECT_EQ(db.waitingText(), QStringLiteral("Waiting for 1 change from the other computer"));
    // The watcher follows what the fetch found; what it says on taking up
    // the new paths is no news.
    for (int i = 0; i < 8; ++i) {
        qvl::test::settle(scheduler, 100);
        scheduler.advance(std::chrono::milliseconds(500));
    }
    qvl::test::settle(scheduler);
    signals = 0;

    // The service writes the rest in place.
    putBack(file, whole);
    const auto before = scheduler.elapsed();
    EXPECT_TRUE(qvl::test::pumpUntil(scheduler, [&] {
        scheduler.advance(std::chrono::milliseconds(100));
        QCoreApplication::processEvents();
        return signals > 0 || scheduler.elapsed() - before > std::chrono::minutes(4);
    }));
    EXPECT_GT(signals, 0);
    EXPECT_LT(scheduler.elapsed() - before, std::chrono::seconds(30));
    const CloudZoneChanges second = runTask(scheduler, db.fetchZoneChanges(zone, first.token, 400));
    ASSERT_EQ(second.records.size(), 1);
    EXPECT_FALSE(db.waitingText());
}

// A save over a version whose file has not arrived says it waits for the
// other computer, not that the folder cannot be reached.
TEST_F(MissingFilesTest, ASaveWaitingForAVersionSaysItWaitsForTheOtherComputer)
{
    ManualScheduler scheduler;
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler, nullptr,
                           QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    const auto first = store.modifyRecords({item(QStringLiteral("r"), "one")}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(first.saves[0].saved);
    const CloudRecord seen = *first.saves[0].saved;
    ASSERT_TRUE(store.modifyRecords({seen}, {}, QDateTime::currentDateTimeUtc()).saves[0].saved);
    const QString missing = recordFile(QStringLiteral("r"));
    const QByteArray bytes = takeAway(missing);

    CloudRecord edit = seen;
    edit.setField(QStringLiteral("payload"), QByteArray("other"));
    const CloudModifyResult refused = runTask(scheduler, db.modifyRecords({edit}, {}));
    ASSERT_TRUE(refused.saves[0].error);
    EXPECT_EQ(refused.saves[0].error->code(), CloudErrorCode::zoneBusy);
    EXPECT_EQ(db.waitingText(), QStringLiteral("Waiting for 1 change from the other computer"));

    putBack(missing, bytes);
    const CloudZoneChanges fetched = runTask(scheduler, db.fetchZoneChanges(zone, {}, 400));
    EXPECT_EQ(fetched.records.size(), 1);
    EXPECT_FALSE(db.waitingText());
}

// This computer's own saves whose files went with the records folder (a
// service lost it, or set it back) while their lines stayed: the next fetch
// asks for each again as lost, and none is waited for as a change from the
// other computer. Sent again (as the engine does, or edited on the lost
// version), each is there for a computer joining.
TEST_F(MissingFilesTest, OwnSavesLostWithTheRecordsFolderAreAskedForAgainNotWaitedFor)
{
    ManualScheduler scheduler;
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler, nullptr, writerID);
    QList<CloudRecord> saves;
    for (int i = 0; i < 9; ++i)
        saves << item(QStringLiteral("own%1").arg(i), "mine");
    const CloudModifyResult saved = runTask(scheduler, db.modifyRecords(saves, {}));
    std::map<QString, QString> tags;
    for (const auto& out : saved.saves) {
        ASSERT_TRUE(out.saved);
        tags[out.id.recordName] = out.saved->changeTag();
    }
    const CloudZoneChanges first = runTask(scheduler, db.fetchZoneChanges(zone, {}, 400));
    ASSERT_EQ(first.records.size(), 9);

    ASSERT_TRUE(QDir(store.zoneFolder(zone.zoneName) + QStringLiteral("/records")).removeRecursively());
    const CloudZoneChanges next = runTask(scheduler, db.fetchZoneChanges(zone, first.token, 400));
    EXPECT_TRUE(next.records.isEmpty());
    std::map<QString, QString> asked;
    for (const CloudRecord& lost : next.lostOwnSaves)
        asked[lost.recordID().recordName] = lost.changeTag();
    EXPECT_EQ(asked, tags);
    EXPECT_FALSE(db.waitingText());

    // The engine's own copies go again: one as a new record, one edited
    // on the lost version.
    QList<CloudRecord> again;
    for (int i = 1; i < 9; ++i)
        again << item(QStringLiteral("own%1").arg(i), "mine");
    CloudRecord edited = *saved.saves[0].saved;
    edited.setField(QStringLiteral("payload"), QByteArray("edited"));
    again.prepend(edited);
    const CloudModifyResult resent = runTask(scheduler, db.modifyRecords(again, {}));
    for (const auto& out : resent.saves)
        EXPECT_FALSE(out.error) << out.id.recordName.toStdString() << ": "
                                << out.error->description().toStdString();
    EXPECT_FALSE(db.waitingText());
    const CloudZoneChanges after = runTask(scheduler, db.fetchZoneChanges(zone, next.token, 400));
    EXPECT_TRUE(after.lostOwnSaves.isEmpty());
    EXPECT_FALSE(db.waitingText());

    const Fetched joined = fetchAll(peer, {});
    EXPECT_EQ(joined.names.size(), 9u);
    EXPECT_EQ(joined.waiting, 0);
}

// A computer that first fetched the zone while it held only the other
// computer's records (nothing of its own to look for then), and saved there
// only later: its save's file gone, alone or with the records folder, is
// found at the next fetch and asked for again, never waited for.
TEST_F(MissingFilesTest, AnOwnSaveMadeAfterAFetchOfOnlyAPeersRecordsIsFoundLostWhenItsFileGoes)
{
    const struct {
        const char* name;
        bool wholeFolder;
    } cases[] = {{"its file", false}, {"the records folder", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QTemporaryDir ownData;
        const FolderCloudStore mine(folder.path(), QStringLiteral("Production"), writerID, ownData.path());
        const FolderCloudStore other(folder.path(), QStringLiteral("Production"), peerID, peerData.path());
        ASSERT_EQ(mine.createAccount().status, CloudAccountStatus::available);
        mine.modifyZones({zone}, {});
        other.modifyRecords({item(QStringLiteral("theirs"), "theirs")}, {}, QDateTime::currentDateTimeUtc());

        const CloudZoneChanges first = mine.zoneChanges(zone, {}, 400);
        ASSERT_EQ(first.records.size(), 1);
        ASSERT_TRUE(first.lostOwnSaves.isEmpty());
        const CloudModifyResult saved =
            mine.modifyRecords({item(QStringLiteral("mine"), "mine")}, {}, QDateTime::currentDateTimeUtc());
        ASSERT_EQ(saved.saves.size(), 1);
        ASSERT_TRUE(saved.saves[0].saved);
        const CloudZoneChanges next = mine.zoneChanges(zone, first.token, 400);
        ASSERT_TRUE(next.lostOwnSaves.isEmpty());

        const QString zoneFolder = mine.zoneFolder(zone.zoneName);
        if (c.wholeFolder)
            ASSERT_TRUE(QDir(zoneFolder + QStringLiteral("/records")).removeRecursively());
        else
            takeAway(qvl::test::newestRecordFile(zoneFolder, QStringLiteral("mine"), writerID));
        qsizetype waiting = -1;
        const CloudZoneChanges after = mine.zoneChanges(zone, next.token, 400, nullptr, &waiting);
        ASSERT_EQ(after.lostOwnSaves.size(), 1);
        EXPECT_EQ(after.lostOwnSaves[0].recordID().recordName, QStringLiteral("mine"));
        EXPECT_EQ(after.lostOwnSaves[0].changeTag(), saved.saves[0].saved->changeTag());
        EXPECT_EQ(waiting, 0);
    }
}

} // namespace folder_cloud_missing_files_test
