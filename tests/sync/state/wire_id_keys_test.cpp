// A ledger's keys read as IDs, with what was read of its parts kept from one
// call to the next: the answer is always that of the ledger handed over.

#include "sync/state/wire_id_keys.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUuid>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace qvl {
namespace wire_id_keys_test {

using Entries = SharedMap<QString, SyncLedgerEntry>;

// Every key read afresh, one at a time.
std::vector<WireOrderID> readAfresh(const Entries& entries)
{
    std::vector<WireOrderID> ids;
    for (const auto& [key, entry] : entries) {
        if (const auto id = wireOrderIDIn(key))
            ids.push_back(*id);
    }
    return ids;
}

QString randomKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::map<QString, SyncLedgerEntry> randomKeys(int count)
{
    std::map<QString, SyncLedgerEntry> keys;
    for (int i = 0; i < count; ++i)
        keys[randomKey()] = SyncLedgerEntry{};
    return keys;
}

TEST(WireIDKeysTest, OnlyKeysWrittenAsTheWireWritesAnIDAreRead)
{
    const QString id = QStringLiteral("12345678-9ABC-DEF0-1234-56789ABCDEF0");
    const Entries entries(std::map<QString, SyncLedgerEntry>{
        {id, {}},
        {QStringLiteral("12345678-9abc-def0-1234-56789abcdef0"), {}},
        {QStringLiteral("{22345678-9ABC-DEF0-1234-56789ABCDEF0}"), {}},
        {QStringLiteral("32345678-9ABC-DEF0-1234-56789ABCDEF0-"), {}},
        {QStringLiteral("42345678-9ABC-DEF0-1234056789ABCDEF0"), {}},
        {QStringLiteral("52345678-9ABC-DEF0-1234-56789ABCDEG0"), {}},
        {QStringLiteral("not an ID"), {}},
        {QString(), {}},
    });
    const std::vector<WireOrderID> ids = wireIDKeysOf(entries);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids.front().uuid(), QUuid::fromString(id));
    EXPECT_TRUE(wireIDKeysOf(Entries()).empty());
}

// Each step hands over another ledger: a copy of the one before, changed
// (keys added at either end and between, keys removed, values changed), an
// earlier one put back, and ledgers made and let go one after another, whose
// parts are made where freed ones were.
TEST(WireIDKeysTest, FollowsEveryLedgerHandedOver)
{
    std::map<QString, SyncLedgerEntry> keys = randomKeys(20000);
    keys[QStringLiteral("not an ID")] = SyncLedgerEntry{};
    keys[randomKey().toLower()] = SyncLedgerEntry{};
    const Entries loaded(keys);
    EXPECT_EQ(wireIDKeysOf(loaded), readAfresh(loaded));

    Entries added = loaded;
    for (int i = 0; i < 300; ++i)
        added[randomKey()] = SyncLedgerEntry{};
    added[QStringLiteral("00000000-0000-0000-0000-000000000000")] = SyncLedgerEntry{};
    added[QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF")] = SyncLedgerEntry{};
    EXPECT_EQ(wireIDKeysOf(added), readAfresh(added));

    Entries removed = added;
    std::vector<QString> every;
    for (const auto& [key, entry] : added)
        every.push_back(key);
    for (size_t i = 0; i < every.size(); i += 61)
        removed.erase(every[i]);
    removed.erase(every.back());
    EXPECT_EQ(wireIDKeysOf(removed), readAfresh(removed));

    // A value changed in place leaves the keys as they were.
    Entries changed = removed;
    changed[every[1]].payloadHash = QByteArrayLiteral("changed");
    EXPECT_EQ(wireIDKeysOf(changed), readAfresh(changed));

    EXPECT_EQ(wireIDKeysOf(loaded), readAfresh(loaded)) << "the ledger as loaded, put back";
    EXPECT_EQ(wireIDKeysOf(added), readAfresh(added));

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const Entries made(randomKeys(400));
        ASSERT_EQ(wireIDKeysOf(made), readAfresh(made));
    }
}

// A reader on a worker reads its own copy while the copy it came from is
// changed and let go on this thread, parts and all.
TEST(WireIDKeysTest, ACopyIsReadWhileTheLedgerItCameFromChanges)
{
    Entries ledger(randomKeys(8000));
    std::vector<Entries> copies;
    for (int i = 0; i < 20; ++i) {
        copies.push_back(ledger);
        for (int k = 0; k < 50; ++k)
            ledger[randomKey()] = SyncLedgerEntry{};
    }
    std::vector<std::vector<WireOrderID>> expected;
    for (const Entries& copy : copies)
        expected.push_back(readAfresh(copy));
    std::atomic<bool> allSame = true;
    std::thread reader([&] {
        for (size_t i = 0; i < copies.size(); ++i)
            allSame = allSame && wireIDKeysOf(copies[i]) == expected[i];
    });
    for (int round = 0; round < 20; ++round) {
        Entries changed = ledger;
        for (int k = 0; k < 50; ++k) {
            const QString first = changed.begin()->first;
            changed.erase(first);
        }
        (void)wireIDKeysOf(changed);
        ledger = changed;
    }
    reader.join();
    EXPECT_TRUE(allSame);
}

} // namespace wire_id_keys_test
} // namespace qvl
