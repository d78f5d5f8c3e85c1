// An operation tells its own writes from a peer's by what it writes (it
// only appends to its own logs), not by whether sizes moved while it ran:
// a peer's append carried in during the operation is news at once.

#include "platform/cloud/folder/folder_cloud_store.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace folder_cloud_own_writes_test {

using namespace qvl;

const QString own = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString zoneLog = QStringLiteral("/f/zones/z/changes-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.log");
const QString databaseLog = QStringLiteral("/f/database-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.log");
const QString peerLog = QStringLiteral("/f/zones/z/changes-bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.log");
const QString waitedFile = QStringLiteral("/f/zones/z/records/x-bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb-7.rec");

struct OwnWritesRow {
    const char* what;
    std::map<QString, qint64> before;
    std::map<QString, qint64> after;
    bool othersWrote;
};

TEST(OwnWritesTest, OnlyTheOperationsOwnAppendsAreItsOwn)
{
    const std::vector<OwnWritesRow> rows{
        {"nothing moved", {{zoneLog, 10}, {peerLog, 20}}, {{zoneLog, 10}, {peerLog, 20}}, false},
        {"own logs grew", {{zoneLog, 10}, {databaseLog, 5}, {peerLog, 20}},
         {{zoneLog, 90}, {databaseLog, 40}, {peerLog, 20}}, false},
        {"own log made", {{peerLog, 20}}, {{zoneLog, 50}, {peerLog, 20}}, false},
        {"a peer's log grew meanwhile", {{zoneLog, 10}, {peerLog, 20}}, {{zoneLog, 90}, {peerLog, 60}}, true},
        {"a peer's log came meanwhile", {{zoneLog, 10}}, {{zoneLog, 90}, {peerLog, 60}}, true},
        {"own log shrank (a service set it back)", {{zoneLog, 90}}, {{zoneLog, 10}}, true},
        {"own log went", {{zoneLog, 90}}, {{zoneLog, -1}}, true},
        {"a waited-for file arrived", {{zoneLog, 10}, {waitedFile, -1}}, {{zoneLog, 10}, {waitedFile, 300}}, true},
        {"a file first waited for now", {{zoneLog, 10}}, {{zoneLog, 10}, {waitedFile, 150}}, false},
    };
    for (const OwnWritesRow& row : rows) {
        FolderLogSizes sizes;
        sizes.before = row.before;
        sizes.after = row.after;
        EXPECT_EQ(othersWroteBetween(sizes, own), row.othersWrote) << row.what;
    }
}

} // namespace folder_cloud_own_writes_test
