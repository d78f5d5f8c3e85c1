// Copies of a shared map share one map until one of them changes it.

#include "sync/state/shared_map.h"
#include "sync/state/sync_ledger.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QString>

namespace qvl {
namespace shared_map_test {

using Map = SharedMap<QString, int>;

Map abc()
{
    return Map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}};
}

TEST(SharedMapTest, ACopyIsSharedUntilOneOfThemChanges)
{
    // Each change made to the copy: the copy holds it, the original keeps
    // what it had; reads and removals of what is not there leave them shared.
    struct Case {
        const char* name;
        std::function<void(Map&)> change;
        std::map<QString, int> after;
        bool stillShared;
    };
    const std::vector<Case> cases = {
        {"reads only",
         [](Map& m) {
             (void)m.find(QStringLiteral("a"));
             (void)m.at(QStringLiteral("b"));
             (void)m.contains(QStringLiteral("z"));
             for (const auto& entry : m)
                 (void)entry;
         },
         abc().map(), true},
        {"a key not there removed", [](Map& m) { EXPECT_EQ(m.erase(QStringLiteral("z")), 0u); }, abc().map(), true},
        {"a value set", [](Map& m) { m[QStringLiteral("a")] = 9; },
         {{QStringLiteral("a"), 9}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}}, false},
        {"a key added", [](Map& m) { m.insert_or_assign(QStringLiteral("d"), 4); },
         {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}, {QStringLiteral("d"), 4}},
         false},
        {"a key removed", [](Map& m) { EXPECT_EQ(m.erase(QStringLiteral("b")), 1u); },
         {{QStringLiteral("a"), 1}, {QStringLiteral("c"), 3}}, false},
        {"emptied", [](Map& m) { m.clear(); }, {}, false},
        {"changed through the map itself", [](Map& m) { m.edit().erase(QStringLiteral("c")); },
         {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Map original = abc();
        const std::shared_ptr<const std::map<QString, int>> handedOut = original.shared();
        Map copy = original;
        EXPECT_TRUE(copy.isSameAs(original));
        c.change(copy);
        EXPECT_EQ(copy.map(), c.after);
        EXPECT_EQ(copy.isSameAs(original), c.stillShared);
        EXPECT_EQ(original.map(), abc().map());
        EXPECT_EQ(*handedOut, abc().map());
        EXPECT_EQ(copy == original, c.after == abc().map());
    }
}

TEST(SharedMapTest, AMapNoOneSharesIsChangedInPlace)
{
    Map m = abc();
    const std::map<QString, int>* before = &m.map();
    m[QStringLiteral("a")] = 5;
    m.erase(QStringLiteral("b"));
    EXPECT_EQ(&m.map(), before);

    // Once handed out it is copied at the next change, and only then.
    const auto handedOut = m.shared();
    (void)m.erase(QStringLiteral("zz"));
    EXPECT_EQ(&m.map(), before);
    m[QStringLiteral("c")] = 7;
    EXPECT_NE(&m.map(), before);
    EXPECT_EQ(handedOut->at(QStringLiteral("c")), 3);

    Map none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.shared());
    none[QStringLiteral("x")] = 1;
    EXPECT_EQ(none.size(), 1u);
}

// A copy of a ledger shares its large maps; a change to one copy's entries
// or upload dates is that copy's alone.
TEST(SharedMapTest, CopiesOfALedgerShareTheirEntries)
{
    SyncLedger ledger;
    ledger.entries[QStringLiteral("k")].payloadHash = "h";
    ledger.uploadedAt[QStringLiteral("k")] = syncEpoch().addDays(2);
    ledger.pendingSince[QStringLiteral("p")] = syncEpoch();
    SyncLedger copy = ledger;
    EXPECT_TRUE(copy.entries.isSameAs(ledger.entries));
    EXPECT_TRUE(copy.uploadedAt.isSameAs(ledger.uploadedAt));
    EXPECT_EQ(copy, ledger);

    copy.entries[QStringLiteral("n")].payloadHash = "n";
    copy.uploadedAt.erase(QStringLiteral("k"));
    EXPECT_EQ(ledger.entries.size(), 1u);
    EXPECT_TRUE(ledger.uploadedAt.contains(QStringLiteral("k")));
    EXPECT_NE(copy, ledger);

    // Written and read back as before.
    const auto bytes = copy.toPropertyList();
    ASSERT_TRUE(bytes);
    const auto read = SyncLedger::fromPropertyList(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, copy);
}

} // namespace shared_map_test
} // namespace qvl
