// The held deletions on their own: one question at a time, asked once,
// withdrawn or answered; and the meets whose removal waits for their swims,
// found from the swims' ledger.

#include "sync/engine/kept/held_deletions.h"
#include "sync/engine/engine_parts_access.h"

#include "platform/lzfse.h"

#include <gtest/gtest.h>

namespace held_deletions_test {

using namespace qvl;

// The ids are upper-case UUID texts, and QString compares case-sensitively, so a lower-case
// spelling of meetA is a different key until the code under test brings the two together.
const QString meetA = QStringLiteral("4D2A1C3E-5B6F-4A70-8B91-A2B3C4D5E6F7");
const QString meetB = QStringLiteral("0B1C2D3E-4F50-4162-8374-95A6B7C8D9EA");
const QString meetC = QStringLiteral("1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9");
const QString meetD = QStringLiteral("9F8E7D6C-5B4A-4392-8181-706F5E4D3C2B");

// The set sorts its keys and drops duplicates; expected title lists can therefore name S1 before
// S2 whatever order the caller wrote.
std::set<QString> keys(std::initializer_list<const char*> names)
{
    std::set<QString> out;
    for (const char* name : names)
        out.insert(QString::fromLatin1(name));
    return out;
}

SyncLedgerEntry swimOf(const QString& meet)
{
    SyncLedgerEntry entry;
    // The entry carries its JSON compressed, because the ledger's payload must decompress before
    // the meet can be read from it. The id is pasted in unescaped, so it must hold no quote or
    // backslash.
    entry.compressedPayload = lzfseCompress((R"({"meetID":")" + meet + R"(","time":"1:02.34"})").toUtf8());
    return entry;
}

// The fixture is itself the watcher it hands to HeldDeletions, so a test sees each notice as a
// step of the counter.
class HeldDeletionsTest : public ::testing::Test, public HeldQuestionWatcher {
protected:
    void noteHeldQuestionChanged() override { ++changes; }

    // Titles that say which dataset they were asked for.
    static QStringList titles(const std::set<QString>& of, SyncDataset dataset)
    {
        QStringList out;
        // Titles follow the set's key order, and an empty set gives an empty list.
        for (const QString& key : of)
            out << (dataset == SyncDataset::meets ? QStringLiteral("meet ") : QStringLiteral("item ")) + key;
        return out;
    }

    // Declared before the held deletions so that the counter is initialized before anything that
    // could notify it is constructed.
    int changes = 0;
    HeldDeletions held{*this};
};

TEST_F(HeldDeletionsTest, OneQuestionAtATimeAskedOnce)
{
    ASSERT_TRUE(held.ask(keys({"S1", "S2"}), SyncDataset::swimResults, HeldDeletionReason::many, {meetA}, titles));
    ASSERT_TRUE(held.question());
    const HeldDeletion first = *held.question();
    EXPECT_EQ(first.dataset, SyncDataset::swimResults);
    EXPECT_EQ(first.titles, (QStringList{QStringLiteral("item S1"), QStringLiteral("item S2")}));
    EXPECT_EQ(first.meetKeys, std::set<QString>{meetA});
    EXPECT_EQ(first.meetTitles, QStringList{QStringLiteral("meet ") + meetA});
    EXPECT_EQ(changes, 1);

    struct Case {
        const char* name;
        std::set<QString> keys;
        SyncDataset dataset;
        HeldDeletionReason reason;
        std::set<QString> meets;
        bool asked;
    };
    // The rows run in order against one object, and each starts from the question the last
    // accepted row left. Row three drops the meets, row four changes many to restore, and row five
    // keeps restore so that S3 is its sole difference. Reordering them changes what each one
    // proves.
    const Case cases[] = {
        {"the same question", keys({"S1", "S2"}), SyncDataset::swimResults, HeldDeletionReason::many, {meetA}, false},
        {"another dataset waits", keys({"T1"}), SyncDataset::teams, HeldDeletionReason::unreadable, {}, false},
        {"other meets with the swims", keys({"S1", "S2"}), SyncDataset::swimResults, HeldDeletionReason::many, {}, true},
        {"another reason", keys({"S1", "S2"}), SyncDataset::swimResults, HeldDeletionReason::restore, {}, true},
        {"more keys", keys({"S1", "S2", "S3"}), SyncDataset::swimResults, HeldDeletionReason::restore, {}, true},
    };
    // A copy of the last accepted question: a refused row must leave the current one equal to it,
    // and an accepted row must get a different id and then becomes the new baseline.
    std::optional<HeldDeletion> before = held.question();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int changesBefore = changes;
        EXPECT_EQ(held.ask(c.keys, c.dataset, c.reason, c.meets, titles), c.asked);
        EXPECT_EQ(changes, changesBefore + (c.asked ? 1 : 0));
        ASSERT_TRUE(held.question());
        if (!c.asked) {
            EXPECT_EQ(held.question(), before);
            continue;
        }
        EXPECT_EQ(held.question()->keys, c.keys);
        EXPECT_EQ(held.question()->reason, c.reason);
        EXPECT_NE(held.question()->id, before->id);
        before = held.question();
    }
}

TEST_F(HeldDeletionsTest, WithdrawnOnlyWhenItsDatasetAndReasonMatch)
{
    struct Case {
        const char* name;
        SyncDataset dataset;
        std::optional<HeldDeletionReason> reason;
        bool withdrawn;
    };
    const Case cases[] = {
        {"another dataset", SyncDataset::meets, std::nullopt, false},
        {"its dataset, another reason", SyncDataset::teams, HeldDeletionReason::many, false},
        {"its dataset and reason", SyncDataset::teams, HeldDeletionReason::unreadable, true},
        {"its dataset, any reason", SyncDataset::teams, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left. The first two rows leave their question open, and
        // asking the same one again would be refused, failing the assertion below.
        held.withdraw();
        ASSERT_TRUE(held.ask(keys({"T1"}), SyncDataset::teams, HeldDeletionReason::unreadable, {}, titles));
        // Read after the clearing and the asking, so their own notices stay out of the count.
        const int changesBefore = changes;
        held.withdraw(c.dataset, c.reason);
        EXPECT_EQ(!held.question(), c.withdrawn);
        EXPECT_EQ(changes, changesBefore + (c.withdrawn ? 1 : 0));
    }
    // Withdrawing nothing tells nobody.
    held.withdraw();
    const int changesBefore = changes;
    held.withdraw();
    held.withdraw(SyncDataset::teams);
    EXPECT_EQ(changes, changesBefore);
}

// The meets ledger fixture: A has two swims (one naming it in lower case),
// B's only swim is being deleted, C's swim does not decompress, D has none.
SyncLedger swimsLedger()
{
    SyncLedger swims;
    swims.entries[QStringLiteral("S1")] = swimOf(meetA);
    // Must be found under the upper-case id: meetA's swims are expected to be S1 and S2 together.
    swims.entries[QStringLiteral("S2")] = swimOf(meetA.toLower());
    swims.entries[QStringLiteral("S3")] = swimOf(meetB);
    // S3 keeps its entry while it is marked as being deleted, so finding an entry is not enough to
    // make meetB wait.
    swims.deleting[QStringLiteral("S3")] = QDateTime::currentDateTimeUtc();
    SyncLedgerEntry unreadable;
    // Plain JSON where compressed bytes belong. It names meetC legibly, so what keeps C from
    // having a swim is the failed decompression and not a missing id.
    unreadable.compressedPayload = (R"({"meetID":")" + meetC + R"("})").toUtf8();
    swims.entries[QStringLiteral("S4")] = unreadable;
    // A payload that reads well but names no UUID must be passed over without disturbing the other
    // swims.
    swims.entries[QStringLiteral("S5")] = swimOf(QStringLiteral("not an id"));
    return swims;
}

TEST_F(HeldDeletionsTest, AMeetWithSwimsWaitsForThem)
{
    const SyncLedger swims = swimsLedger();
    EXPECT_EQ(HeldDeletions::swimsOfMeets(&swims, {meetA, meetB, meetC, meetD, QStringLiteral("x")}),
              (std::map<QString, std::set<QString>>{{meetA, keys({"S1", "S2"})}}));

    std::set<QString> removed{meetA, meetB, meetC, meetD, QStringLiteral("x")};
    // The set is edited in place: meets that must wait are taken out and the rest stay to be
    // removed now. Of the five here A leaves and four remain.
    EXPECT_TRUE(held.deferMeetsWithSwims(removed, &swims));
    EXPECT_EQ(removed, (std::set<QString>{meetB, meetC, meetD, QStringLiteral("x")}));
    EXPECT_EQ(EnginePartsTestAccess::waitingMeets(held), std::set<QString>{meetA});

    // The swims' diff: a meet waits on while one of its swims is held.
    EXPECT_EQ(held.waitingMeetsAmong(keys({"S2", "S3"}), &swims), std::set<QString>{meetA});
    EXPECT_TRUE(held.waitingMeetsAmong(keys({"S3", "S4"}), &swims).empty());
    // The argument names the meets still held. A is among them, so nothing is released and its
    // wait goes on.
    EXPECT_TRUE(held.settleWaitingMeets({meetA}).empty());
    EXPECT_EQ(EnginePartsTestAccess::waitingMeets(held), std::set<QString>{meetA});
    // Answering a question that holds the meet ends its wait.
    ASSERT_TRUE(held.ask(keys({"S2"}), SyncDataset::swimResults, HeldDeletionReason::many, {meetA}, titles));
    // Taking hands over the question and clears it, so a second take finds nothing.
    const std::optional<HeldDeletion> answered = held.take();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->meetKeys, std::set<QString>{meetA});
    EXPECT_FALSE(held.question());
    EXPECT_TRUE(EnginePartsTestAccess::waitingMeets(held).empty());
    EXPECT_FALSE(held.take());

    // Not held with the swims: it goes now.
    std::set<QString> again{meetA};
    EXPECT_TRUE(held.deferMeetsWithSwims(again, &swims));
    // With no meet held any more, A is returned for removal and leaves the waiting set in the same
    // call.
    EXPECT_EQ(held.settleWaitingMeets({}), std::set<QString>{meetA});
    EXPECT_TRUE(EnginePartsTestAccess::waitingMeets(held).empty());

    // Each diff of the meets makes the waiting set again; with no swims'
    // ledger yet, nothing waits.
    std::set<QString> none{meetA};
    // Puts A back among the waiting meets, so the call without a ledger has something to clear.
    EXPECT_TRUE(held.deferMeetsWithSwims(none, &swims));
    std::set<QString> noLedger{meetA, meetB};
    // A null ledger gives false and leaves the caller's set whole, yet still empties the waiting
    // set, so A does not linger from the earlier diff.
    EXPECT_FALSE(held.deferMeetsWithSwims(noLedger, nullptr));
    EXPECT_EQ(noLedger, (std::set<QString>{meetA, meetB}));
    EXPECT_TRUE(EnginePartsTestAccess::waitingMeets(held).empty());
}

} // namespace held_deletions_test
