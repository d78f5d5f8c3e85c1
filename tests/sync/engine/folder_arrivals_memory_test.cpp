// What a page of arrivals through the shared folder costs the computer that
// takes it in resident memory (the allocator's arenas and all), with the
// real adapters, store and folder backend. The bounds are asserted in an
// optimised build only (see arrivals_memory_support.h).

#include "sync/engine/two_computers_support.h"

#include "sync/engine/arrivals_memory_support.h"
#include "sync/engine/large_payloads_support.h"

#include "common/peak_memory.h"
#include "common/test_support.h"

#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/memory/freed_memory.h"
#include "sync/engine/coach_item_record.h"
#include "sync/wire/payload_packing.h"

#include <QUuid>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace folder_arrivals_memory_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using arrivals_memory_support::boundsHold;
using arrivals_memory_support::keptAsideMB;
using arrivals_memory_support::residentBoundMB;

class FolderArrivalsMemoryTest : public two_computers_support::TwoComputers {
protected:
    // `count` team records a peer wrote, each with `packed` as its payload,
    // in a file of its own when it is too large to go inline, as a peer
    // sends it.
    QList<CloudRecord> peerTeamRecords(int count, const QByteArray& packed, std::set<QString>& keys)
    {
        std::optional<QString> asset;
        if (packed.size() > coachItemInlineMaxBytes) {
            asset = pathIn(QStringLiteral("peer-payload-%1.lzfse").arg(++peerPayloads));
            writeFile(*asset, packed);
        }
        QList<CloudRecord> records;
        for (int i = 0; i < count; ++i) {
            const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
            CloudRecord record(
                CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(SyncDataset::teams, key)},
                QStringLiteral("CoachItem"));
            if (asset)
                record.setField(QStringLiteral("payloadAsset"), CloudAsset{*asset});
            else
                record.setField(QStringLiteral("payload"), packed);
            record.setField(QStringLiteral("modifiedAt"), scheduler.currentDateTime());
            record.setField(QStringLiteral("format"), qint64(1));
            record.setField(QStringLiteral("writtenBy"), QStringLiteral("9.9 (1) Mac"));
            records << record;
            keys.insert(key);
        }
        return records;
    }

    int peerPayloads = 0;
};

// A peer's pages of the payloads that take the most read while passing
// every check (two-digit numbers, texts of 40 and of 60 letters, as many as
// a payload may hold), 32 of each and 128 of the numbers: B reads each one
// and keeps it aside, none dropped, never "Up to date" while any is unread.
// Each page raises B's resident memory by at most 512 MB above what it held
// before, however many records it brings, and once it is through B holds
// little more than before the first page beside what it keeps set aside.
TEST_F(FolderArrivalsMemoryTest, PagesOfThePayloadsThatTakeTheMostReadStayWithinTheirResidentBound)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    // A is closed: what is measured is B's reading alone.
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    struct Row {
        LargePayloadKind kind;
        int records;
    };
    std::vector<Row> rows;
    for (const LargePayloadKind& kind : largePayloadKinds())
        rows.push_back({kind, 32});
    rows.push_back({largePayloadKinds().front(), 128});
    // Every page sets aside into the teams.
    constexpr long keptBoundMB = arrivals_memory_support::keptBoundMB(1);

    // What the program holds, not what the allocator kept of what closing A
    // freed: a start that counts that would hide as much staying after a
    // page.
    returnFreedMemoryNow();
    const long start = residentMegabytes();
    int round = 0;
    for (const Row& row : rows) {
        const std::string name = std::to_string(row.records) + " payloads of " + row.kind.name;
        SCOPED_TRACE(name);
        std::set<QString> keys;
        {
            const QByteArray text = largePayload(row.kind, mostLargePayloadValues(row.kind), quint32(++round));
            const QList<CloudRecord> records = peerTeamRecords(row.records, packSyncPayload(text), keys);
            // Each passes every check a payload has on its own (they share
            // one).
            QString reason;
            EXPECT_TRUE(incomingRecord(records.front(), *keys.begin(), &reason)) << reason.toStdString();
            const FolderCloudStore peer(cloudFolder, QStringLiteral("Production"),
                                        QStringLiteral("cccccccccccccccccccccccccccccccc"), pathIn(QStringLiteral("peer-state")));
            const CloudModifyResult saved = peer.modifyRecords(records, {}, QDateTime::currentDateTimeUtc());
            ASSERT_EQ(saved.saves.size(), records.size());
            for (const auto& save : saved.saves)
                ASSERT_FALSE(save.error) << save.error->description().toStdString();
        }
        const auto parkedOnB = [&] {
            size_t count = 0;
            for (const auto& [key, parked] : b->sync->keeping().ledger(SyncDataset::teams).parked)
                count += keys.count(key);
            return count;
        };

        ResidentPeak memory;
        (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
        for (int i = 0; i < 960 && parkedOnB() < keys.size(); ++i) {
            run(500ms);
            if (parkedOnB() < keys.size())
                EXPECT_FALSE(b->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
                    << "said with " << keys.size() - parkedOnB() << " unread";
        }
        memory.stop();
        EXPECT_EQ(parkedOnB(), keys.size()) << "a record dropped";
        EXPECT_TRUE(b->sync->reporting().statusText().contains(QStringLiteral("could not be read; kept aside")))
            << b->sync->reporting().statusText().toStdString();

        // Measured once the state the page changed is written: a save runs
        // on the files queue and holds a copy of what is kept while it runs.
        long after = -1;
        for (int i = 0; i < 240 && (after < 0 || after - start >= keptBoundMB); ++i) {
            run(250ms);
            syncFilesQueue().waitUntilIdle();
            after = residentMegabytes();
        }
        std::printf("[ measured ] %s through the folder: resident rise %ld MB over %ld MB; after the page %ld MB, "
                    "%+ld MB over the start, of which %ld MB kept set aside\n",
                    name.c_str(), memory.rise(), memory.baseline(), after, after - start,
                    keptAsideMB(b->sync->ledgers()));
        std::fflush(stdout);
        if (boundsHold) {
            EXPECT_LT(memory.rise(), residentBoundMB);
            EXPECT_LT(after - start, keptBoundMB);
        }
        if (HasFatalFailure())
            return;
    }
}

} // namespace folder_arrivals_memory_test
