// A zone another computer deletes and makes again between two fetches of
// this one (a peer that erased its data and turned sync on again while this
// computer was offline): the deletion is reported, before the new zone,
// and no record of the old zone is reported deleted one by one.

#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace folder_cloud_zone_remade_test {

using namespace qvl;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString idOfC = QStringLiteral("cccccccccccccccccccccccccccccccc");
const QString idOfD = QStringLiteral("dddddddddddddddddddddddddddddddd");

CloudRecord item(const QString& name)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), name.toUtf8());
    return r;
}

class ZoneRemadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(c.createAccount().status, CloudAccountStatus::available);
        c.modifyZones({zone}, {});
        c.modifyRecords({item(QStringLiteral("old1")), item(QStringLiteral("old2"))}, {}, QDateTime::currentDateTimeUtc());
        const CloudDatabaseChanges first = d.databaseChanges({});
        ASSERT_EQ(first.changedZones.size(), 1);
        databaseToken = first.token;
        const CloudZoneChanges records = d.zoneChanges(zone, {}, 100);
        ASSERT_EQ(records.records.size(), 2);
        zoneToken = records.token;
    }

    QTemporaryDir dir;
    FolderCloudStore c{dir.path(), QStringLiteral("Production"), idOfC};
    FolderCloudStore d{dir.path(), QStringLiteral("Production"), idOfD};
    QByteArray databaseToken;
    QByteArray zoneToken;
};

TEST_F(ZoneRemadeTest, TheDeletionComesFirstAndNoOldRecordIsReportedDeleted)
{
    c.modifyZones({}, {zone});
    c.modifyZones({zone}, {});
    c.modifyRecords({item(QStringLiteral("new"))}, {}, QDateTime::currentDateTimeUtc());

    const CloudDatabaseChanges changes = d.databaseChanges(databaseToken);
    ASSERT_EQ(changes.deletions.size(), 1) << "the deletion is news";
    EXPECT_EQ(changes.deletions.first().zone, zone);
    EXPECT_EQ(changes.deletions.first().reason, CloudZoneDeletionReason::deleted);
    ASSERT_EQ(changes.changedZones.size(), 1) << "and so is the zone made again";
    EXPECT_EQ(changes.changedZones.first(), zone);

    // Read with the old zone's token or from the start, the new zone holds
    // only its own record and deletes nothing.
    for (const QByteArray& token : {zoneToken, QByteArray()}) {
        const CloudZoneChanges records = d.zoneChanges(zone, token, 100);
        EXPECT_TRUE(records.deletedIDs.isEmpty()) << records.deletedIDs.size() << " reported deleted";
        ASSERT_EQ(records.records.size(), 1);
        EXPECT_EQ(records.records.first().recordID().recordName, QStringLiteral("new"));
    }
    // Once read, it is no news again.
    const CloudDatabaseChanges again = d.databaseChanges(changes.token);
    EXPECT_TRUE(again.deletions.isEmpty());
    EXPECT_TRUE(again.changedZones.isEmpty());
}

// The computer that deleted and remade the zone itself is told of neither:
// it knows.
TEST_F(ZoneRemadeTest, TheComputerThatDidItIsNotToldOfItsOwnDeletion)
{
    const CloudDatabaseChanges before = c.databaseChanges({});
    d.modifyZones({}, {zone});
    d.modifyZones({zone}, {});
    const CloudDatabaseChanges changes = d.databaseChanges(databaseToken);
    EXPECT_TRUE(changes.deletions.isEmpty());
    const CloudDatabaseChanges onC = c.databaseChanges(before.token);
    ASSERT_EQ(onC.deletions.size(), 1) << "C was not told";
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

// What a fetch round does with one zone: pages from `token` until no more
// is coming, each page's token another (else the round stops, as the sync
// engine does, and "false" is the answer); the records and deletions
// brought, by name.
struct Round {
    bool ended = false;
    std::set<QString> brought;
    QByteArray token;
};

Round fetchRound(const FolderCloudStore& store, QByteArray token, int limit)
{
    Round round;
    std::set<QByteArray> seen{token};
    for (int page = 0; page < 100; ++page) {
        const CloudZoneChanges changes = store.zoneChanges(zone, token, limit);
        for (const CloudRecord& r : changes.records)
            round.brought.insert(r.recordID().recordName);
        for (const CloudRecordID& id : changes.deletedIDs)
            round.brought.insert(id.recordName);
        token = changes.token;
        round.token = token;
        if (!changes.moreComing) {
            round.ended = true;
            return round;
        }
        if (!seen.insert(token).second)
            return round;
    }
    return round;
}

// A zone's folder moved aside by a service and an older copy of it put
// back while D runs, its logs shorter than where D's token stands and
// holding more records than one page: D's next round reads the folder it
// now finds from its start, page after page, each page another, and ends,
// however many pages that takes; the round after it is no news. Before,
// every page of such a round began the rewritten logs again from their
// starts, so that a second page repeated the first and the round stopped
// ("the same changes again and again"), at every try until a restart.
TEST(ZoneFolderPutBackTest, AnOlderCopyPutBackWithMoreThanAPageIsReadThroughInOneRound)
{
    // C writes in its copy of the folder; a service carries it to D's.
    QTemporaryDir dirOfC;
    QTemporaryDir dirOfD;
    ASSERT_TRUE(dirOfC.isValid() && dirOfD.isValid());
    const FolderCloudStore c{dirOfC.path(), QStringLiteral("Production"), idOfC};
    const FolderCloudStore d{dirOfD.path(), QStringLiteral("Production"), idOfD};
    const auto carry = [&] {
        QDirIterator it(dirOfC.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = dirOfD.path() + QLatin1Char('/') + QDir(dirOfC.path()).relativeFilePath(path);
            QDir().mkpath(QFileInfo(target).path());
            QFile::remove(target);
            QFile::copy(path, target);
        }
    };
    ASSERT_EQ(c.createAccount().status, CloudAccountStatus::available);
    c.modifyZones({zone}, {});
    constexpr int limit = 100;
    QList<CloudRecord> first;
    for (int i = 0; i < 3 * limit + 50; ++i)
        first << item(QStringLiteral("first-%1").arg(i));
    c.modifyRecords(first, {}, QDateTime::currentDateTimeUtc());
    carry();
    (void)d.databaseChanges({});
    const Round start = fetchRound(d, {}, limit);
    ASSERT_TRUE(start.ended);
    ASSERT_EQ(start.brought.size(), std::size_t(first.size()));

    // The service's copy of the zone's folder as it stands now, then more
    // changes that D reads.
    const QString folder = d.zoneFolder(zone.zoneName);
    const QString aside = dirOfD.path() + QStringLiteral("/aside");
    copyTree(folder, aside);
    QList<CloudRecord> later;
    for (int i = 0; i < limit; ++i)
        later << item(QStringLiteral("later-%1").arg(i));
    c.modifyRecords(later, {}, QDateTime::currentDateTimeUtc());
    carry();
    const Round read = fetchRound(d, start.token, limit);
    ASSERT_TRUE(read.ended);
    ASSERT_EQ(read.brought.size(), std::size_t(later.size()));

    // The older copy put back in the folder's place.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(" (1)")));
    ASSERT_TRUE(QDir().rename(aside, folder));
    const Round back = fetchRound(d, read.token, limit);
    EXPECT_TRUE(back.ended) << "a page repeated after " << back.brought.size() << " records";
    std::size_t firstBrought = 0;
    for (const CloudRecord& r : first)
        firstBrought += back.brought.count(r.recordID().recordName);
    EXPECT_EQ(firstBrought, std::size_t(first.size()));
    const Round after = fetchRound(d, back.token, limit);
    EXPECT_TRUE(after.ended);
}

} // namespace folder_cloud_zone_remade_test
