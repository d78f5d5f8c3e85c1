/*
 * Checks that the result values of a sync start out empty and that their equality notices a change
 * to one field alone. For the first two types a table of small functions drives the check: each
 * function alters one field of a fresh value, which must then differ from an untouched one. The
 * merge result is compared with literals that differ from it in one place.
 */
#include "sync/state/sync_results.h"

#include <gtest/gtest.h>

#include <functional>

namespace qvl {

TEST(SyncResults, StartEmptyAndCompareEveryField)
{
    const LocalDiff emptyDiff;
    EXPECT_TRUE(emptyDiff.changed.empty() && emptyDiff.deleted.empty() && emptyDiff.unencodable.empty());
    EXPECT_EQ(emptyDiff.localCount, 0);
    // One entry per field, so a comparison that skips a field fails at that entry; a field added
    // to the type is tested only once it has an entry here.
    const std::function<void(LocalDiff&)> diffChanges[] = {
        [](LocalDiff& d) { d.changed[QStringLiteral("k")] = "{}"; },
        [](LocalDiff& d) { d.deleted.insert(QStringLiteral("k")); },
        [](LocalDiff& d) { d.unencodable.insert(QStringLiteral("k")); },
        [](LocalDiff& d) { d.localCount = 1; },
    };
    for (size_t i = 0; i < std::size(diffChanges); ++i) {
        LocalDiff d;
        diffChanges[i](d);
        // The printed index names the field: 3 means localCount.
        EXPECT_NE(d, emptyDiff) << i;
        // A changed value must still equal its own copy, which an equality that is false for any
        // non-empty value would fail.
        EXPECT_EQ(d, LocalDiff(d)) << i;
    }

    const ApplyOutcome emptyOutcome;
    EXPECT_EQ(emptyOutcome.ledger, SyncLedger{});
    EXPECT_EQ(emptyOutcome.added + emptyOutcome.replaced + emptyOutcome.removed, 0);
    // In the first entry the added key alone makes the ledger differ from an empty one, whatever
    // time is stored under it.
    const std::function<void(ApplyOutcome&)> outcomeChanges[] = {
        [](ApplyOutcome& o) { o.ledger.deleting[QStringLiteral("k")] = syncEpoch(); },
        [](ApplyOutcome& o) { o.resend.insert(QStringLiteral("k")); },
        [](ApplyOutcome& o) { o.cancelPending.insert(QStringLiteral("k")); },
        [](ApplyOutcome& o) { o.unapplied.insert(QStringLiteral("k")); },
        [](ApplyOutcome& o) { o.overwritten[QStringLiteral("k")] = "{}"; },
        [](ApplyOutcome& o) { o.discardedRemote[QStringLiteral("k")] = "{}"; },
        [](ApplyOutcome& o) { o.replacedOwn[QStringLiteral("k")] = "{}"; },
        [](ApplyOutcome& o) { o.copyBases[QStringLiteral("k")] = "{}"; },
        [](ApplyOutcome& o) { o.added = 1; },
        [](ApplyOutcome& o) { o.replaced = 1; },
        [](ApplyOutcome& o) { o.removed = 1; },
    };
    for (size_t i = 0; i < std::size(outcomeChanges); ++i) {
        ApplyOutcome o;
        outcomeChanges[i](o);
        EXPECT_NE(o, emptyOutcome) << i;
    }

    const SyncMergeResult merge{WireJSON(WireJSON::Object{{QStringLiteral("a"), WireJSON(1)}}), true, false, std::nullopt};
    // The JSON is built afresh, so equality has to come from its content. The outer parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(merge, (SyncMergeResult{WireJSON(WireJSON::Object{{QStringLiteral("a"), WireJSON(1)}}), true, false, std::nullopt}));
    EXPECT_NE(merge, (SyncMergeResult{WireJSON(WireJSON::Object{{QStringLiteral("a"), WireJSON(2)}}), true, false, std::nullopt}));
    EXPECT_NE(merge, (SyncMergeResult{merge.merged, false, false, std::nullopt}));
    EXPECT_NE(merge, (SyncMergeResult{merge.merged, true, true, std::nullopt}));
    // An optional holding a value differs from an empty one, even when that value equals the
    // merged JSON.
    EXPECT_NE(merge, (SyncMergeResult{merge.merged, true, false, merge.merged}));
}

} // namespace qvl
