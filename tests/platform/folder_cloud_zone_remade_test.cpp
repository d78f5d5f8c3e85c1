// A zone another computer deletes and makes again between two fetches of
// this one (a peer that erased its data and turned sync on again while this
// computer was offline): the deletion is reported, before the new zone,
// and no record of the old zone is reported deleted one by one.

#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/qstring_printer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace folder_cloud_zone_remade_test
