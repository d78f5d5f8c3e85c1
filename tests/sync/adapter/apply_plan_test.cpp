/*
 * Checks two pieces that applying a batch rests on, without a store or an adapter. `LedgerEdits`
 * gathers changes over a ledger it leaves alone and `applyTo` then writes them into another; the
 * tests look at reads through the edits, at the untouched base and at the result in each of the
 * six maps. `keepLastRecordOfEachKey` cuts a batch down to one record for each key.
 */
#include "sync/adapter/mac_apply_plan.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace apply_plan_test {

const QDateTime T0 = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Sets only the hash and leaves the rest of the entry at its defaults. The hash is a plain word,
// which is enough because the tests only compare it.
SyncLedgerEntry entryOf(const char* hash)
{
    SyncLedgerEntry entry;
    entry.payloadHash = QByteArray(hash);
    return entry;
}

// A ledger holding "kept", "gone" and "changed" in each map a batch edits.
SyncLedger baseLedger()
{
    SyncLedger ledger;
    for (const char* key : {"kept", "gone", "changed"}) {
        const QString k = QString::fromLatin1(key);
        ledger.entries[k] = entryOf("base");
        ledger.pendingSince[k] = T0;
        ledger.pendingCopies[k] = "base";
        ledger.deleting[k] = T0;
        ledger.uploadedAt[k] = T0;
        ledger.deleted[k] = T0;
    }
    return ledger;
}

// Each of the six maps takes the same treatment: "gone" is erased, "changed" is overwritten and
// "kept" is left alone. "fresh" is new and goes into two of them only.
TEST(LedgerEditsTest, EditsReadOverTheBaseAndLandInEveryMapTheyName)
{
    const SyncLedger base = baseLedger();
    LedgerEdits edits(base);
    const QString kept = QStringLiteral("kept");
    const QString gone = QStringLiteral("gone");
    const QString changed = QStringLiteral("changed");
    const QString fresh = QStringLiteral("fresh");
    const QDateTime later = T0.addDays(1);

    edits.entries.erase(gone);
    edits.pendingSince.erase(gone);
    edits.pendingCopies.erase(gone);
    edits.deleting.erase(gone);
    edits.uploadedAt.erase(gone);
    edits.deleted.erase(gone);
    edits.entries[changed] = entryOf("new");
    edits.pendingSince[changed] = later;
    edits.pendingCopies[changed] = "new";
    edits.deleting[changed] = later;
    edits.uploadedAt[changed] = later;
    edits.deleted[changed] = later;
    edits.pendingSince[fresh] = later;
    // Erased, then written again: the write stands.
    edits.deleted.erase(fresh);
    edits.deleted[fresh] = later;

    // Read through the edits: what they say, else the base.
    EXPECT_TRUE(edits.pendingSince.contains(kept));
    EXPECT_FALSE(edits.pendingSince.contains(gone));
    EXPECT_TRUE(edits.pendingSince.contains(fresh));
    // "fresh" was written to `pendingSince` and `deleted`, and writing a key in one map must not
    // make it appear in another.
    EXPECT_FALSE(edits.entries.contains(fresh));
    // The base is not touched before the edits are applied.
    EXPECT_TRUE(base.pendingSince.contains(gone));
    EXPECT_FALSE(base.pendingSince.contains(fresh));

    SyncLedger ledger = base;
    edits.applyTo(ledger);
    const auto keys = [](const auto& map) {
        std::set<QString> out;
        for (const auto& [key, value] : map)
            out.insert(key);
        return out;
    };
    // "gone" is missing from both sets. The maps expected to hold three keys are the two that
    // "fresh" was written to.
    const std::set<QString> two{kept, changed};
    const std::set<QString> three{kept, changed, fresh};
    EXPECT_EQ(keys(ledger.entries), two);
    EXPECT_EQ(keys(ledger.pendingSince), three);
    EXPECT_EQ(keys(ledger.pendingCopies), two);
    EXPECT_EQ(keys(ledger.deleting), two);
    EXPECT_EQ(keys(ledger.uploadedAt), two);
    EXPECT_EQ(keys(ledger.deleted), three);

    EXPECT_EQ(ledger.entries.at(changed).payloadHash, QByteArray("new"));
    EXPECT_EQ(ledger.entries.at(kept).payloadHash, QByteArray("base"));
    EXPECT_EQ(ledger.pendingSince.at(changed), later);
    EXPECT_EQ(ledger.pendingCopies.at(changed), QByteArray("new"));
    EXPECT_EQ(ledger.deleting.at(changed), later);
    EXPECT_EQ(ledger.uploadedAt.at(changed), later);
    EXPECT_EQ(ledger.deleted.at(changed), later);
    EXPECT_EQ(ledger.deleted.at(fresh), later);
    // A key without edits keeps the base's value, here the old date and not `later`.
    EXPECT_EQ(ledger.deleted.at(kept), T0);
}

// Indexing a key starts from an empty value even when the base holds one. Code that wants to
// change a single member of an entry has to copy the base's entry in first, or the other members
// are lost when the edits are applied.
TEST(LedgerEditsTest, AssigningAKeyDoesNotCarryWhatTheBaseHeld)
{
    const SyncLedger base = baseLedger();
    LedgerEdits edits(base);
    const QString kept = QStringLiteral("kept");
    SyncLedgerEntry& entry = edits.entries[kept];
    EXPECT_TRUE(entry.payloadHash.isEmpty());
    entry.payloadHash = "set";
    SyncLedger ledger = base;
    edits.applyTo(ledger);
    EXPECT_EQ(ledger.entries.at(kept).payloadHash, QByteArray("set"));
}

TEST(ApplyInputsTest, TheLastRecordOfAKeyWinsAtThePlaceOfItsFirst)
{
    const auto record = [](const char* key, const char* payload) {
        IncomingRecord r;
        r.key = QString::fromLatin1(key);
        r.payload = QByteArray(payload);
        return r;
    };
    // Traced: b1, a2, b3, c4, a5 becomes b3, a5, c4. The payload is that of the key's last record,
    // while the order is that in which the keys first came.
    std::vector<IncomingRecord> records{record("b", "1"), record("a", "2"), record("b", "3"), record("c", "4"),
                                        record("a", "5")};
    keepLastRecordOfEachKey(records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].key, QStringLiteral("b"));
    EXPECT_EQ(records[0].payload, QByteArray("3"));
    EXPECT_EQ(records[1].key, QStringLiteral("a"));
    EXPECT_EQ(records[1].payload, QByteArray("5"));
    EXPECT_EQ(records[2].key, QStringLiteral("c"));
    EXPECT_EQ(records[2].payload, QByteArray("4"));
}

} // namespace apply_plan_test
} // namespace qvl
