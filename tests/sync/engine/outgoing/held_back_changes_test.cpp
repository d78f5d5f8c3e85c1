// Changes held back for a long while, on their own: each is told of until it
// is sent or no longer pending, the first by record name leading.

#include "sync/engine/outgoing/held_back_changes.h"

#include <gtest/gtest.h>

namespace held_back_changes_test {

using namespace qvl;

TEST(HeldBackChangesTest, AChangeIsToldOfUntilSentOrNoLongerPending)
{
    HeldBackChanges held;
    EXPECT_EQ(held.firstLine(), std::nullopt);
    held.hold(QStringLiteral("Swim_b"), QStringLiteral("b waits"));
    held.hold(QStringLiteral("Meet_a"), QStringLiteral("a waits"));
    held.hold(QStringLiteral("Swim_b"), QStringLiteral("b waits again"));
    EXPECT_EQ(held.size(), 2);
    EXPECT_EQ(held.firstLine(), QStringLiteral("a waits"));

    // The meet went out another way: only what is still pending is told.
    held.keepPending({QStringLiteral("Swim_b"), QStringLiteral("Team_c")});
    EXPECT_EQ(held.size(), 1);
    EXPECT_EQ(held.firstLine(), QStringLiteral("b waits again"));

    held.release(QStringLiteral("Swim_b"));
    EXPECT_TRUE(held.empty());
    held.release(QStringLiteral("Swim_b"));
    EXPECT_TRUE(held.empty());
}

} // namespace held_back_changes_test
