// The rules of what goes out, each on its own: what a refusal asks, what a
// confirmed save or deletion changes in the ledger, and how a diff sorts its
// deletions, decides whether they wait for the coach and drops what no
// longer goes.

#include "sync/engine/outgoing/outgoing_rules.h"

#include "common/qstring_printer.h"
#include "platform/cloud/cloud_record.h"
#include "sync/adapter/adapter_support.h"
#include "sync/wire/payload_packing.h"

#include <gtest/gtest.h>

namespace outgoing_rules_test {

using namespace qvl;
using namespace qvl::outgoing_rules;

// A fixed start in UTC, so results depend on neither the clock nor the time zone of the machine:
// at(2) is 9:02.
QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(60 * minutes);
}

// Builds an entry as a confirmed save leaves it. The record name inside is the same for every key;
// the tests read only the tag and the payload back from it.
SyncLedgerEntry entryOf(const QByteArray& payload, const QString& tag)
{
    SyncLedgerEntry entry;
    entry.compressedPayload = packSyncPayload(payload);
    // The hash is taken over the plain payload and not over the packed bytes.
    entry.payloadHash = sha256Of(payload);
    CloudRecord record(CloudRecordID{CloudZoneID{QStringLiteral("Z")}, QStringLiteral("teams_k")},
                       QStringLiteral("CoachItem"));
    // The tag travels inside the encoded system fields, and from there it reaches the list of own
    // saves checked below.
    record.setSystemFields(tag, at(0), at(0));
    entry.systemFields = record.encodeSystemFields();
    return entry;
}

TEST(OutgoingRulesTest, ARefusalIsSortedByWhatItAsks)
{
    struct Case {
        CloudErrorCode code;
        const char* description;
        SaveRefusal save;
        DeleteRefusal deletion;
    };
    // A save and a deletion can read the same error differently. An unknown item or a missing zone
    // leaves a deletion with nothing to do but a save with work ahead. For invalidArguments the
    // code is not enough: the description decides, and only for a save, so the same code with
    // another text is just reported.
    const Case cases[] = {
        {CloudErrorCode::networkUnavailable, "", SaveRefusal::offline, DeleteRefusal::offline},
        {CloudErrorCode::networkFailure, "", SaveRefusal::offline, DeleteRefusal::offline},
        {CloudErrorCode::serviceUnavailable, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::requestRateLimited, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::notAuthenticated, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::operationCancelled, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::zoneBusy, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::serverResponseLost, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::accountTemporarilyUnavailable, "", SaveRefusal::leftToEngine, DeleteRefusal::leftToEngine},
        {CloudErrorCode::unknownItem, "", SaveRefusal::serverCopyGone, DeleteRefusal::alreadyGone},
        {CloudErrorCode::serverRecordChanged, "", SaveRefusal::conflict, DeleteRefusal::reported},
        {CloudErrorCode::batchRequestFailed, "", SaveRefusal::tryAgain, DeleteRefusal::tryAgain},
        {CloudErrorCode::zoneNotFound, "", SaveRefusal::zoneGone, DeleteRefusal::alreadyGone},
        {CloudErrorCode::invalidArguments, "Cannot create new type CoachItem in production schema",
         SaveRefusal::serverSetup, DeleteRefusal::reported},
        {CloudErrorCode::invalidArguments, "a field is too large", SaveRefusal::reported, DeleteRefusal::reported},
        {CloudErrorCode::quotaExceeded, "", SaveRefusal::reported, DeleteRefusal::reported},
        {CloudErrorCode::permissionFailure, "", SaveRefusal::reported, DeleteRefusal::reported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " " << c.description);
        const CloudError error(c.code, QString::fromUtf8(c.description));
        EXPECT_EQ(saveRefusalOf(error), c.save);
        EXPECT_EQ(deleteRefusalOf(error), c.deletion);
    }
}

TEST(OutgoingRulesTest, OnlyALongWaitOfABusyZoneHoldsAChangeBack)
{
    struct Case {
        CloudErrorCode code;
        std::optional<double> retryAfter;
        bool heldBack;
        bool serverWait;
    };
    // The limit of 60 seconds is included: 60 holds the change back, 59.5 does not, and neither
    // does a busy zone that names no time. A server wait is recognised by its code alone, with or
    // without a time, and is not held back however long it lasts.
    const Case cases[] = {
        {CloudErrorCode::zoneBusy, 60, true, false},
        {CloudErrorCode::zoneBusy, 59.5, false, false},
        {CloudErrorCode::zoneBusy, std::nullopt, false, false},
        {CloudErrorCode::serviceUnavailable, 600, false, true},
        {CloudErrorCode::requestRateLimited, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        CloudError error(c.code, QString());
        error.setRetryAfter(c.retryAfter);
        EXPECT_EQ(isHeldBack(error), c.heldBack);
        EXPECT_EQ(isServerWait(error), c.serverWait);
    }
}

// One key goes through a first save and then through more saves than the list of own saves can
// hold, so both the base that stays and the list that moves on are seen.
TEST(OutgoingRulesTest, AConfirmedSaveKeepsWhatItReplacedAndEndsWhatWasPending)
{
    const QString key = QStringLiteral("k");
    SyncLedger ledger;
    // The version the first save replaces. It has to move to savedOn before the new entry takes
    // its place, or the base would be lost.
    ledger.entries[key] = entryOf(R"({"v":0})", QStringLiteral("tag-0"));
    ledger.pendingSince[key] = at(1);
    ledger.pendingCopies[key] = packSyncPayload(R"({"v":1})");
    ledger.deleting[key] = at(1);
    ParkedRecord setAside;
    setAside.unreadable = QStringLiteral("of another shape");
    ledger.parked[key] = setAside;

    // The first save here: what it replaced is what the own saves start from.
    confirmSave(ledger, key, entryOf(R"({"v":1})", QStringLiteral("tag-1")), at(2), false);
    EXPECT_EQ(unpackSyncPayload(ledger.savedOn.at(key)), QByteArray(R"({"v":0})"));
    // The replaced version tag-0 was not saved from here, so it becomes the base and does not
    // count as an own save.
    EXPECT_FALSE(ledger.ownSaves.contains(key));
    EXPECT_EQ(unpackSyncPayload(ledger.entries.at(key).compressedPayload), QByteArray(R"({"v":1})"));
    EXPECT_FALSE(ledger.parked.contains(key)) << "a version set aside is saved over";
    EXPECT_FALSE(ledger.deleting.contains(key));
    EXPECT_EQ(ledger.uploadedAt.at(key), at(2));
    // The last argument was false, meaning no newer edit waits, so the pending time and the
    // pending copy both end with this save.
    EXPECT_FALSE(ledger.pendingSince.contains(key));
    EXPECT_FALSE(ledger.pendingCopies.contains(key));

    // Later saves keep the own saves they replace, the oldest going past
    // the bound; one with a newer edit waiting stays pending.
    for (int v = 2; v <= int(maxOwnSavesKept) + 3; ++v) {
        ledger.pendingSince[key] = at(v);
        const QByteArray payload = QStringLiteral(R"({"v":%1})").arg(v).toUtf8();
        confirmSave(ledger, key, entryOf(payload, QStringLiteral("tag-%1").arg(v)), at(v), true);
    }
    const std::vector<SyncOwnSave>& own = ledger.ownSaves.at(key);
    ASSERT_EQ(own.size(), maxOwnSavesKept);
    EXPECT_EQ(own.back().tag, QStringLiteral("tag-%1").arg(int(maxOwnSavesKept) + 2));
    EXPECT_EQ(own.front().tag, QStringLiteral("tag-%1").arg(3));
    EXPECT_EQ(unpackSyncPayload(ledger.savedOn.at(key)), QByteArray(R"({"v":0})")) << "the first base stays";
    // With true as the last argument a newer edit is still waiting, so its pending time must
    // outlast the confirmation.
    EXPECT_TRUE(ledger.pendingSince.contains(key));
}

TEST(OutgoingRulesTest, AConfirmedDeletionIsRememberedAndKeepsOnlyANewerFormatsRecord)
{
    // Both runs start from the same ledger and differ only in why the record was set aside: it
    // could not be read, or it has format 2.
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "set aside as unreadable" : "of a newer format");
        const QString key = QStringLiteral("k");
        SyncLedger ledger;
        ledger.entries[key] = entryOf(R"({"v":0})", QStringLiteral("t"));
        ledger.deleting[key] = at(3);
        ledger.uploadedAt[key] = at(1);
        ledger.savedOn[key] = packSyncPayload(R"({"v":0})");
        ParkedRecord parked;
        if (unreadable)
            parked.unreadable = QStringLiteral("of another shape");
        else
            parked.format = 2;
        ledger.parked[key] = parked;

        // Copied before the confirmation changes the ledger, so both functions start from the same
        // state and can be compared.
        SyncLedger gone = ledger;
        confirmDeletion(ledger, key, at(5));
        EXPECT_FALSE(ledger.entries.contains(key));
        EXPECT_FALSE(ledger.deleting.contains(key));
        EXPECT_FALSE(ledger.uploadedAt.contains(key));
        EXPECT_FALSE(ledger.savedOn.contains(key));
        EXPECT_TRUE(ledger.deleted.contains(key));
        // An unreadable record goes with the deletion, while one of a newer format stays parked.
        EXPECT_EQ(ledger.parked.contains(key), !unreadable);

        // Found gone already: the same, but whatever is parked stays.
        forgetDeletedKey(gone, key, at(5));
        EXPECT_TRUE(gone.deleted.contains(key));
        EXPECT_TRUE(gone.parked.contains(key));
    }
}

TEST(OutgoingRulesTest, ManyOrDoubtfulDeletionsWaitForTheCoach)
{
    struct Case {
        const char* what;
        qint64 count;
        qint64 localCount;
        qint64 remaining;
        std::optional<HeldDeletionReason> markedOnce;
        bool suspect;
        std::optional<HeldDeletionReason> reason;
    };
    // With no deletions there is no reason, whatever the marks say. Otherwise the mark set once
    // wins over the suspect dataset and over any count. Two deletions wait only if nothing is left
    // here: two against three go although they are more than half. From three on the half counts:
    // 2 * 3 = 6 is more than 5 and waits, but not more than 6. From 25 on they always wait.
    const Case cases[] = {
        {"none", 0, 0, 0, HeldDeletionReason::restore, true, std::nullopt},
        {"one of the last", 1, 0, 0, std::nullopt, false, std::nullopt},
        {"two with nothing left", 2, 0, 10, std::nullopt, false, HeldDeletionReason::many},
        {"two of several", 2, 5, 3, std::nullopt, false, std::nullopt},
        {"three leaving fewer than twice as many", 3, 5, 5, std::nullopt, false, HeldDeletionReason::many},
        {"three leaving twice as many", 3, 6, 6, std::nullopt, false, std::nullopt},
        {"24 of many", 24, 500, 500, std::nullopt, false, std::nullopt},
        {"25 of many", 25, 500, 500, std::nullopt, false, HeldDeletionReason::many},
        {"one of a dataset that did not read", 1, 5, 5, std::nullopt, true, HeldDeletionReason::unreadable},
        {"the mark comes first", 25, 500, 500, HeldDeletionReason::restore, true, HeldDeletionReason::restore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncMeta meta;
        if (c.markedOnce)
            meta.holdOnce[SyncDataset::facilities] = *c.markedOnce;
        if (c.suspect)
            meta.suspect.insert(SyncDataset::facilities);
        // Another dataset's marks say nothing of this one.
        meta.holdOnce[SyncDataset::teams] = HeldDeletionReason::unreadable;
        EXPECT_EQ(deletionHoldReason(meta, SyncDataset::facilities, c.count, c.localCount, c.remaining), c.reason);
    }
}

// Each key is named for the case it plays. The first half only sorts the deletions; the second
// lets the two cancelling functions change the ledger and collect what the engine should drop.
TEST(OutgoingRulesTest, DeletionsFoundAreNewOrUnderWayAndStaleOnesAreCancelled)
{
    SyncLedger ledger;
    for (const char* key : {"fresh", "queued", "kept", "pendingBack"})
        ledger.entries[QString::fromLatin1(key)] = entryOf(R"({})", QStringLiteral("t"));
    ledger.deleting[QStringLiteral("queued")] = at(0);
    ledger.deleting[QStringLiteral("back")] = at(0);    // the item is back
    ledger.deleting[QStringLiteral("unknown")] = at(0); // no entry of it
    ledger.pendingSince[QStringLiteral("pendingBack")] = at(0);
    ledger.pendingCopies[QStringLiteral("pendingBack")] = "copy";
    ledger.pendingSince[QStringLiteral("unencodable")] = at(0);
    ledger.pendingSince[QStringLiteral("changed")] = at(0);
    LocalDiff diff;
    // Of these four only fresh and queued have an entry in the ledger. The other two are not known
    // deletions, and unknown is cancelled below although it was under way.
    diff.deleted = {QStringLiteral("fresh"), QStringLiteral("queued"), QStringLiteral("unknown"),
                    QStringLiteral("neverKnown")};
    diff.unencodable = {QStringLiteral("unencodable")};
    diff.changed[QStringLiteral("changed")] = "{}";

    const DeletionsFound found = deletionsFound(ledger, diff, false);
    EXPECT_EQ(found.known, (std::set<QString>{QStringLiteral("fresh"), QStringLiteral("queued")}));
    EXPECT_EQ(found.fresh, std::set<QString>{QStringLiteral("fresh")});
    EXPECT_EQ(found.queued, std::set<QString>{QStringLiteral("queued")});
    // While joining, a missing item is no sign that it was deleted here, so no new deletion may
    // come of it.
    const DeletionsFound joining = deletionsFound(ledger, diff, true);
    EXPECT_TRUE(joining.fresh.empty());
    EXPECT_EQ(joining.queued, found.queued) << "what is under way stays so";

    QList<PendingRecordZoneChange> cancellations;
    // Both calls append to the same list, so their order is the order of the expected
    // cancellations: saves first, then deletions.
    cancelStalePendingSaves(ledger, diff, SyncDataset::teams, cancellations);
    // Takes all known deletions and not just the new ones; with only the new ones, queued would be
    // cancelled as well.
    cancelStaleDeletions(ledger, found.known, SyncDataset::teams, cancellations);
    std::set<QString> pending;
    for (const auto& [key, since] : ledger.pendingSince)
        pending.insert(key);
    // The edit of changed is in the diff, and unencodable still exists here but cannot be written
    // at the moment, so both keep waiting. In pendingBack there is nothing left to send, and its
    // stored copy goes with it.
    EXPECT_EQ(pending, (std::set<QString>{QStringLiteral("changed"), QStringLiteral("unencodable")}));
    EXPECT_FALSE(ledger.pendingCopies.contains(QStringLiteral("pendingBack")));
    std::set<QString> deleting;
    for (const auto& [key, since] : ledger.deleting)
        deleting.insert(key);
    EXPECT_EQ(deleting, std::set<QString>{QStringLiteral("queued")});
    const auto id = [](const char* key) {
        return CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)},
                             syncRecordName(SyncDataset::teams, QString::fromLatin1(key))};
    };
    using Kind = PendingRecordZoneChange::Kind;
    EXPECT_EQ(cancellations, (QList<PendingRecordZoneChange>{{Kind::save, id("pendingBack")},
                                                             {Kind::deleteRecord, id("back")},
                                                             {Kind::deleteRecord, id("unknown")}}));
    // Four entries less queued make three. The deletion of fresh has been found but not yet
    // entered in the ledger, so that entry still counts as staying.
    EXPECT_EQ(entriesStaying(ledger), 3) << "every entry but the one being deleted";
}

} // namespace outgoing_rules_test
