// A peer's change log that cannot be read (a read error on a failing disk,
// a network share or a file-sync service's view of the folder), and a
// service's conflicted copy of a log beside it: each is set aside and the
// status says which and why; the fetch goes on with every other log and
// ends, and a log that reads again is read on from where it stood.

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/folder_sync_service.h"
#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace folder_cloud_unreadable_log_test {

using namespace qvl;

const CloudZoneID zone{QStringLiteral("CoachData")};
const QString idOfC = QStringLiteral("cccccccccccccccccccccccccccccccc");
const QString idOfD = QStringLiteral("dddddddddddddddddddddddddddddddd");
const QString idOfE = QStringLiteral("eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee");

CloudRecord item(const QString& name)
{
    CloudRecord r(CloudRecordID{zone, name}, QStringLiteral("CoachItem"));
    r.setField(QStringLiteral("payload"), name.toUtf8());
    return r;
}

std::set<QString> namesIn(const CloudZoneChanges& changes)
{
    std::set<QString> names;
    for (const CloudRecord& r : changes.records)
        names.insert(r.recordID().recordName);
    return names;
}

enum class Damage { readError, conflictedCopy };

struct DamageRow {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageRow& row, std::ostream* out)
{
    *out << row.name;
}

class SetAsideLogTest : public ::testing::TestWithParam<DamageRow> {};

TEST_P(SetAsideLogTest, TheLogIsSetAsideAndToldAndTheFetchGoesOnAndEnds)
{
    // C and E write in one copy of the folder; a service carries it to D's.
    QTemporaryDir theirs;
    QTemporaryDir ours;
    ASSERT_TRUE(theirs.isValid() && ours.isValid());
    const FolderCloudStore c{theirs.path(), QStringLiteral("Production"), idOfC};
    const FolderCloudStore e{theirs.path(), QStringLiteral("Production"), idOfE};
    const auto carry = [&] {
        for (const auto& [relative, bytes] : test::filesUnder(theirs.path()))
            test::putFile(ours.path(), relative, bytes);
    };
    ASSERT_EQ(c.createAccount().status, CloudAccountStatus::available);
    c.modifyZones({zone}, {});
    c.modifyRecords({item(QStringLiteral("c1"))}, {}, QDateTime::currentDateTimeUtc());
    e.modifyRecords({item(QStringLiteral("e1"))}, {}, QDateTime::currentDateTimeUtc());
    carry();

    test::ManualScheduler scheduler;
    FolderCloudDatabase d(ours.path(), QStringLiteral("Production"), scheduler, nullptr, idOfD);
    (void)test::runTask(scheduler, d.fetchDatabaseChanges({}));
    const CloudZoneChanges first = test::runTask(scheduler, d.fetchZoneChanges(zone, {}, 100));
    EXPECT_EQ(namesIn(first), (std::set<QString>{QStringLiteral("c1"), QStringLiteral("e1")}));
    ASSERT_FALSE(first.moreComing);

    c.modifyRecords({item(QStringLiteral("c2"))}, {}, QDateTime::currentDateTimeUtc());
    e.modifyRecords({item(QStringLiteral("e2"))}, {}, QDateTime::currentDateTimeUtc());
    carry();
    const QString zoneFolder = d.store().zoneFolder(zone.zoneName);
    const QString logOfE = zoneFolder + QStringLiteral("/changes-") + idOfE + QStringLiteral(".log");
    const auto noFailures = qScopeGuard([] { folder_cloud_store::setReadFailureForTests(nullptr); });
    QString setAside;
    if (GetParam().damage == Damage::readError) {
        setAside = logOfE;
        folder_cloud_store::setReadFailureForTests([logOfE](const QString& path) { return path == logOfE; });
    } else {
        // The copy the service kept of E's log when both sides changed it:
        // E's lines and one no computer wrote.
        setAside = zoneFolder + QStringLiteral("/changes-") + idOfE
                   + QStringLiteral(" (E's conflicted copy 2027-01-02).log");
        QFile log(logOfE);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        test::putFile(ours.path(), QDir(ours.path()).relativeFilePath(setAside),
                      log.readAll() + "{\"name\":\"never\",\"n\":\"900\",\"op\":\"save\",\"tag\":\"900." + idOfE.toLatin1()
                          + "\"}\n");
    }

    CloudZoneChanges next;
    ASSERT_NO_THROW(next = test::runTask(scheduler, d.fetchZoneChanges(zone, first.token, 100)));
    EXPECT_TRUE(namesIn(next).count(QStringLiteral("c2")));
    EXPECT_FALSE(namesIn(next).count(QStringLiteral("never")));
    EXPECT_FALSE(next.moreComing) << "a log set aside is no more to come";
    const std::optional<QString> told = d.waitingText();
    ASSERT_TRUE(told.has_value());
    EXPECT_TRUE(told->contains(setAside)) << told->toStdString();
    EXPECT_TRUE(told->contains(GetParam().damage == Damage::readError ? QStringLiteral("could not be read")
                                                                        : QStringLiteral("conflicted copy")))
        << told->toStdString();

    if (GetParam().damage == Damage::readError) {
        // Told for as long as it stays unreadable, not once.
        (void)test::runTask(scheduler, d.fetchZoneChanges(zone, next.token, 100));
        ASSERT_TRUE(d.waitingText().has_value());
        EXPECT_TRUE(d.waitingText()->contains(setAside)) << d.waitingText()->toStdString();
    }

    // Readable again (or the copy left as it is): the next round finds the
    // zone news and brings E's change, and the status tells it no more.
    folder_cloud_store::setReadFailureForTests(nullptr);
    QByteArray token = next.token;
    std::set<QString> brought = namesIn(next);
    if (!brought.count(QStringLiteral("e2"))) {
        const auto news = test::runTask(scheduler, d.zonesWithNews({{zone, token}}));
        EXPECT_TRUE(news.count(zone)) << "a zone with a log set aside is fetched again";
        const CloudZoneChanges again = test::runTask(scheduler, d.fetchZoneChanges(zone, token, 100));
        brought.merge(namesIn(again));
        token = again.token;
    }
    EXPECT_TRUE(brought.count(QStringLiteral("e2")));
    const CloudZoneChanges last = test::runTask(scheduler, d.fetchZoneChanges(zone, token, 100));
    EXPECT_FALSE(last.moreComing);
    EXPECT_FALSE(d.waitingText().has_value()) << d.waitingText()->toStdString();
}

INSTANTIATE_TEST_SUITE_P(Damages, SetAsideLogTest,
                         testing::Values(DamageRow{"AReadError", Damage::readError},
                                         DamageRow{"AConflictedCopy", Damage::conflictedCopy}),
                         [](const testing::TestParamInfo<DamageRow>& info) { return std::string(info.param.name); });

} // namespace folder_cloud_unreadable_log_test
