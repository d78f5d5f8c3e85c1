// Record files a log names that have not arrived (a service that brings the
// log first, or withholds a file for a while): the fetch moves on past
// them, looks for them again each time, and says after a while what waits.

#include "platform/cloud/folder_cloud_database.h"

#include "common/folder_layout.h"
#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace folder_cloud_missing_files_test {

using namespace qvl;
using qvl::test::ManualScheduler;
using qvl::test::runTask;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString writerID = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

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

    QTemporaryDir dir;
    FolderCloudStore store{dir.path(), QStringLiteral("Production"), writerID};
};

// One file missing with 450 names after it: every page moves on (a token
// that came back would stop the engine), the others all arrive, and the
// missing one arrives with the fetch after its file does.
TEST_F(MissingFilesTest, TheFetchMovesPastAMissingFileAndFetchesItWhenItComes)
{
    QList<CloudRecord> saves{item(QStringLiteral("late"), "late")};
    for (int i = 0; i < 450; ++i)
        saves << item(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), "n");
    store.modifyRecords(saves, {}, QDateTime::currentDateTimeUtc());
    const QString lateFile = recordFile(QStringLiteral("late"));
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

// The status line tells of changes whose files have been missing for a
// minute, and stops once they are there.
TEST_F(MissingFilesTest, ChangesWaitedForAMinuteAreShownAsWaiting)
{
    ManualScheduler scheduler;
    FolderCloudDatabase db(dir.path(), QStringLiteral("Production"), scheduler, nullptr, writerID);
    store.modifyRecords({item(QStringLiteral("late"), "l"), item(QStringLiteral("later"), "l")}, {},
                        QDateTime::currentDateTimeUtc());
    const QString lateFile = recordFile(QStringLiteral("late"));
    const QString laterFile = recordFile(QStringLiteral("later"));
    const QByteArray lateBytes = takeAway(lateFile);
    const QByteArray laterBytes = takeAway(laterFile);

    const CloudZoneChanges first = runTask(scheduler, db.fetchZoneChanges(zone, {}, 400));
    EXPECT_FALSE(db.waitingText()) << "a moment late is no news";
    scheduler.advance(std::chrono::seconds(61));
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
    EXPECT_EQ(refused.saves[0].error->code(), CloudErrorCode::networkFailure);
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

} // namespace folder_cloud_missing_files_test
