// What writing and reading back the saved state cost in resident memory once
// done: a ledger that keeps payloads set aside is encoded whole on the files
// queue when a page has set them aside, and read whole at the next launch,
// and neither may leave what it took resident after it.

#include "sync/engine/arrivals_memory_support.h"

#include "common/peak_memory.h"

#include "platform/memory/freed_memory.h"
#include "platform/serial_queue.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_state_files.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace state_files_memory_test {

using namespace qvl;
using namespace qvl::test;

// Payloads just under the size from which the allocator maps a block on its
// own, as the largest payloads of texts pack: their copies made while the
// ledger is encoded or read come from the queue thread's arena.
constexpr int keptPayloads = 64;
constexpr qsizetype keptPayloadBytes = 900 * 1024;
constexpr long keptMB = long((keptPayloads * keptPayloadBytes) >> 20);
// What may stay above what the ledger itself holds.
constexpr long marginMB = 16;

SyncLedger ledgerKeepingAside()
{
    SyncLedger ledger;
    for (int i = 0; i < keptPayloads; ++i) {
        QByteArray payload(keptPayloadBytes, Qt::Uninitialized);
        QRandomGenerator(quint32(i + 1))
            .fillRange(reinterpret_cast<quint32*>(payload.data()), keptPayloadBytes / qsizetype(sizeof(quint32)));
        ParkedRecord parked;
        parked.compressedPayload = payload;
        parked.unreadable = QStringLiteral("its payload could not be read");
        ledger.parked[QStringLiteral("key-%1").arg(i)] = parked;
    }
    return ledger;
}

class StateFilesMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        files.setCurrentFolder(root.path() + QStringLiteral("/db"));
        returnFreedMemoryPromptly();
    }

    // This process's resident memory once what the allocator keeps free
    // is handed back.
    static long heldMB()
    {
        returnFreedMemoryNow();
        return residentMegabytes();
    }

    QTemporaryDir root;
    SerialQueue queue{QStringLiteral("state-files-memory")};
    SyncStateFiles files{queue, root.path()};
};

// Each save copies what the ledger keeps aside two and three times over
// while it runs; once written, the program holds what it held before.
TEST_F(StateFilesMemoryTest, WritingALedgerThatKeepsPayloadsAsideLeavesNothingResident)
{
    const SyncLedger ledger = ledgerKeepingAside();
    const long start = heldMB();
    for (int round = 1; round <= 3; ++round) {
        ResidentPeak memory;
        files.saveLedger(ledger, SyncDataset::teams);
        queue.waitUntilIdle();
        memory.stop();
        const long after = residentMegabytes();
        std::printf("[ measured ] save %d of a ledger keeping %ld MB aside: resident rise %ld MB, after it %+ld MB\n",
                    round, keptMB, memory.rise(), after - start);
        std::fflush(stdout);
        if (arrivals_memory_support::boundsHold)
            EXPECT_LT(after - start, marginMB) << "save " << round;
    }
}

// Read back, the ledger holds its payloads once; the file and the tree read
// from it are not left resident beside it.
TEST_F(StateFilesMemoryTest, ReadingBackALedgerThatKeepsPayloadsAsideHoldsWhatItKeeps)
{
    {
        const SyncLedger ledger = ledgerKeepingAside();
        files.saveLedger(ledger, SyncDataset::teams);
        queue.waitUntilIdle();
    }
    const long start = heldMB();
    std::optional<LoadedSyncState> loaded;
    ResidentPeak memory;
    files.load(files.currentFolder(), [&loaded](LoadedSyncState state) { loaded = std::move(state); });
    queue.waitUntilIdle();
    memory.stop();
    const long after = residentMegabytes();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->ledgers.count(SyncDataset::teams), 1U);
    EXPECT_EQ(loaded->ledgers.at(SyncDataset::teams).parked.size(), size_t(keptPayloads));
    std::printf("[ measured ] reading back a ledger keeping %ld MB aside: resident rise %ld MB, after it %+ld MB\n",
                keptMB, memory.rise(), after - start);
    std::fflush(stdout);
    if (arrivals_memory_support::boundsHold) {
        EXPECT_LT(after - start, keptMB + marginMB);
        // The file and the tree, not a third copy beside them.
        EXPECT_LT(memory.rise(), 2 * keptMB + marginMB);
    }
}

} // namespace state_files_memory_test
