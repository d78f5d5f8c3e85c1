// The rules one arriving batch is settled by, each on its own: what is no
// change settled in the ledger, an overlooked own save set back to its
// common version, what the apply kept settled with what was known before
// it, and the corrections of the engine's pending changes.

#include "sync/engine/incoming/incoming_apply_steps.h"

#include "common/qstring_printer.h"
#include "platform/cloud/cloud_record.h"
#include "sync/adapter/adapter_support.h"
#include "sync/wire/payload_packing.h"

#include <gtest/gtest.h>

namespace incoming_apply_steps_test {

using namespace qvl;
using namespace qvl::incoming_apply;

// Times are minutes after 09:00 on one fixed day, so at(30) is 09:30 and a larger number is later.
// UTC keeps them free of the machine's time zone.
QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(60 * minutes);
}

QByteArray fieldsWithTag(const QString& tag)
{
    // The zone, record name and dates are the same whatever key a test uses, so two encodings
    // differ by their tag alone.
    CloudRecord record(CloudRecordID{CloudZoneID{QStringLiteral("Z")}, QStringLiteral("teams_k")},
                       QStringLiteral("CoachItem"));
    record.setSystemFields(tag, at(0), at(0));
    return record.encodeSystemFields();
}

// The hash is taken of the plain payload, not the packed one, and both must come from the same
// bytes. The modified date is fixed at at(1), which the pending-time check further down relies on.
SyncLedgerEntry entryOf(const QByteArray& payload, std::optional<QDateTime> serverModifiedAt = std::nullopt)
{
    SyncLedgerEntry entry;
    entry.compressedPayload = packSyncPayload(payload);
    entry.payloadHash = sha256Of(payload);
    entry.serverModifiedAt = serverModifiedAt;
    entry.modifiedAt = at(1);
    return entry;
}

// The tag is made from the key and the modified date is at(30), both unlike those of entryOf, so a
// check can tell whose values the ledger ended up with.
IncomingRecord arriving(const QString& key, const QByteArray& payload, std::optional<QDateTime> serverModifiedAt)
{
    IncomingRecord record;
    record.key = key;
    record.payload = payload;
    record.compressedPayload = packSyncPayload(payload);
    record.systemFields = fieldsWithTag(QStringLiteral("new-") + key);
    record.serverModifiedAt = serverModifiedAt;
    record.modifiedAt = at(30);
    return record;
}

TEST(IncomingApplyStepsTest, APayloadTheLedgerHoldsSettlesOnlyTheServersNewerWord)
{
    struct Case {
        const char* what;
        std::optional<QDateTime> known;   // the ledger's server date
        QByteArray arrivingPayload;
        std::optional<QDateTime> arriving; // the arriving server date
        bool applied;
        bool fieldsTaken;
    };
    const QByteArray same = R"({"name":"A"})";
    // With 09:05 known, an arrival of 09:06 or 09:05 is taken and one of 09:04 is not. A missing
    // arriving date never wins, and a missing known date loses to the one that arrives. Another
    // payload is passed on to the apply whatever its date.
    const Case cases[] = {
        {"the same payload, the server's word newer", at(5), same, at(6), false, true},
        {"the same payload, the server's word as new", at(5), same, at(5), false, true},
        {"the same payload, the server's word older", at(5), same, at(4), false, false},
        {"the same payload, no date arriving", at(5), same, std::nullopt, false, false},
        {"the same payload, none known", std::nullopt, same, at(4), false, true},
        {"another payload", at(5), R"({"name":"B"})", at(4), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncLedger ledger;
        ledger.entries[QStringLiteral("k")] = entryOf(same, c.known);
        // A copy, since the call may change the entry in place.
        const SyncLedgerEntry before = ledger.entries.at(QStringLiteral("k"));
        // Held under a name because the expected system fields are read from it after the call.
        std::vector<IncomingRecord> records{arriving(QStringLiteral("k"), c.arrivingPayload, c.arriving)};
        const std::vector<IncomingRecord> toApply = settleWhatIsNoChange(ledger, records, {}, {});
        EXPECT_EQ(toApply.size(), c.applied ? 1u : 0u);
        const SyncLedgerEntry& after = ledger.entries.at(QStringLiteral("k"));
        if (c.fieldsTaken) {
            EXPECT_EQ(after.systemFields, records[0].systemFields);
            EXPECT_EQ(after.serverModifiedAt, c.arriving);
            EXPECT_EQ(after.modifiedAt, at(30));
        } else {
            // Covers the older date, the missing date and the other payload: in the last case the
            // entry has to wait for the apply, so its fields must not run ahead of its payload.
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(after.compressedPayload, before.compressedPayload) << "the payload itself is never replaced here";
    }
}

// Each key stands for one rule: "arrives" has a new record in the batch, "goes" is deleted by it,
// "stays" isn't mentioned, and "new" is parked by the batch itself.
TEST(IncomingApplyStepsTest, ABatchKeepsItsParkedRecordsAndDropsThoseOfWhatArrivesOrGoes)
{
    SyncLedger ledger;
    ParkedRecord old;
    old.compressedPayload = packSyncPayload(R"({"n":1})");
    ledger.parked[QStringLiteral("arrives")] = old;
    ledger.parked[QStringLiteral("goes")] = old;
    ledger.parked[QStringLiteral("stays")] = old;
    std::map<QString, ParkedRecord> parked;
    parked[QStringLiteral("new")] = old;

    const std::vector<IncomingRecord> toApply = settleWhatIsNoChange(
        ledger, {arriving(QStringLiteral("arrives"), R"({"n":2})", at(1))}, {QStringLiteral("goes")}, parked);
    // Stops the test here if the count is wrong, since the next line indexes the first element.
    ASSERT_EQ(toApply.size(), 1u);
    EXPECT_EQ(toApply[0].key, QStringLiteral("arrives"));
    std::set<QString> keys;
    for (const auto& [key, record] : ledger.parked)
        keys.insert(key);
    EXPECT_EQ(keys, (std::set<QString>{QStringLiteral("new"), QStringLiteral("stays")}));
}

TEST(IncomingApplyStepsTest, AnOverlookedOwnSaveStartsFromTheVersionBothWereMadeOn)
{
    const QByteArray sent = R"({"name":"sent here"})";
    const QByteArray firstOwn = R"({"name":"first own save"})";
    const QByteArray savedOn = R"({"name":"what the saves started from"})";
    struct Case {
        const char* what;
        bool ownSaveKnown; // the ledger still holds the own save the sibling was made on
        bool savedOnKnown;
        bool pendingAlready;
        std::optional<QByteArray> base; // the entry's payload after; none: left for after the apply
    };
    // In the first row both versions are known and the own save wins, being the one the sibling
    // was made on. The next two fall back to the saved-on version. With neither, nothing is set
    // back.
    const Case cases[] = {
        {"the own save it was made on", true, true, false, firstOwn},
        {"what the own saves started from", false, true, false, savedOn},
        {"a pending edit keeps its time", false, true, true, savedOn},
        {"no common version known", false, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QStringLiteral("k");
        SyncLedger ledger;
        SyncLedgerEntry entry = entryOf(sent);
        // Must equal the tag the sibling overlooked, set below; the next test shows what happens
        // when the ledger has moved past it.
        entry.systemFields = fieldsWithTag(QStringLiteral("mine-2"));
        ledger.entries[key] = entry;
        // The tag "mine-1" is what the sibling names in ownTagMadeOn, which is how its payload is
        // found as the common version.
        if (c.ownSaveKnown)
            ledger.ownSaves[key] = {{QStringLiteral("mine-1"), packSyncPayload(firstOwn)}};
        if (c.savedOnKnown)
            ledger.savedOn[key] = packSyncPayload(savedOn);
        if (c.pendingAlready)
            ledger.pendingSince[key] = at(20);
        IncomingRecord sibling = arriving(key, R"({"name":"sibling"})", at(9));
        sibling.overlookedOwnTag = QStringLiteral("mine-2");
        sibling.ownTagMadeOn = QStringLiteral("mine-1");

        const std::map<QString, QByteArray> left = startOverlookedFromCommonVersion(ledger, {sibling});
        const SyncLedgerEntry& after = ledger.entries.at(key);
        if (c.base) {
            EXPECT_TRUE(left.empty());
            EXPECT_EQ(unpackSyncPayload(after.compressedPayload), *c.base);
            EXPECT_EQ(after.payloadHash, sha256Of(*c.base));
            // Set back, the entry counts as a pending edit. An earlier pending time, at(20), is
            // kept; otherwise the entry's own modified date, at(1), is used.
            EXPECT_EQ(ledger.pendingSince.at(key), c.pendingAlready ? at(20) : at(1));
        } else {
            // With no base the sent payload comes back unpacked under its key, the form in which
            // settleWhatTheApplyKept is given such saves, and the ledger stays untouched.
            EXPECT_EQ(left, (std::map<QString, QByteArray>{{key, sent}}));
            EXPECT_EQ(after, entry);
            EXPECT_FALSE(ledger.pendingSince.contains(key));
        }
    }
}

TEST(IncomingApplyStepsTest, AnArrivalWithoutAnOverlookedSaveOfOursLeavesTheLedgerAlone)
{
    SyncLedger ledger;
    SyncLedgerEntry entry = entryOf(R"({"name":"here"})");
    entry.systemFields = fieldsWithTag(QStringLiteral("mine-3"));
    ledger.entries[QStringLiteral("k")] = entry;
    // A saved-on version is at hand here, so the ledger isn't left alone for want of one.
    ledger.savedOn[QStringLiteral("k")] = packSyncPayload(R"({"name":"base"})");
    IncomingRecord other = arriving(QStringLiteral("k"), R"({"name":"there"})", at(2));
    // Made without an older save of ours: a later one has been taken here.
    other.overlookedOwnTag = QStringLiteral("mine-2");
    const SyncLedger before = ledger;
    EXPECT_TRUE(startOverlookedFromCommonVersion(ledger, {other}).empty());
    EXPECT_EQ(ledger, before);
}

TEST(IncomingApplyStepsTest, WhatTheApplyKeptIsSettledWithWhatWasKnownBefore)
{
    // For each key: where the outcome left it, and whether it was an
    // overlooked own save, a lost save, a meet about to go.
    enum class Left { applied, unapplied, resent, keptOverwritten };
    struct Case {
        const char* what;
        Left left;
        bool overlookedKeptAsOverwritten;
        bool lostStays;
        bool meetKept;
    };
    // Where the arrival was applied, what was sent or lost here has to be kept. Left unapplied or
    // sent again, this computer's version still stands and nothing needs keeping. Where the apply
    // kept a version itself, that one serves for the two saves, but the meet and team are still
    // kept.
    const Case cases[] = {
        {"applied", Left::applied, true, true, true},
        {"left unapplied", Left::unapplied, false, false, false},
        {"this computer's goes up again", Left::resent, false, false, false},
        {"the apply kept a version of its own", Left::keptOverwritten, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString own = QStringLiteral("own");
        const QString lost = QStringLiteral("lost");
        const QString meet = QStringLiteral("meet");
        ApplyOutcome outcome;
        // The three keys get the same outcome; what sets them apart is which of the inputs below
        // names them.
        for (const QString& key : {own, lost, meet}) {
            outcome.replacedOwn[key] = "earlier";
            if (c.left == Left::unapplied)
                outcome.unapplied.insert(key);
            else if (c.left == Left::resent)
                outcome.resend.insert(key);
            else if (c.left == Left::keptOverwritten)
                outcome.overwritten[key] = "kept by the apply";
        }
        std::map<QString, LostSave> lostHere{{lost, LostSave{"mine", std::nullopt, "theirs"}}};
        std::vector<MeetAboutToGo> meets{MeetAboutToGo{meet, "meet", {}, {}}};
        // The team shares the meet's key, so both lists are settled by the same outcome.
        std::vector<TeamAboutToGo> teams{TeamAboutToGo{meet, "team"}};

        settleWhatTheApplyKept(outcome, {{own, "sent"}}, lostHere, meets, teams);
        // The comparison matters in the last row, where the key is present but must still hold
        // "kept by the apply". The contains check comes first because at() throws on a missing
        // key.
        EXPECT_EQ(outcome.overwritten.contains(own) && outcome.overwritten.at(own) == "sent",
                  c.overlookedKeptAsOverwritten);
        EXPECT_EQ(lostHere.contains(lost), c.lostStays);
        EXPECT_EQ(meets.size(), c.meetKept ? 1u : 0u);
        EXPECT_EQ(teams.size(), c.meetKept ? 1u : 0u);
        // A copy kept just in case only where nothing else keeps the version.
        const bool applied = c.left == Left::applied;
        // In the applied row "sent" is in `overwritten` and the lost save stays in `lostHere`, so
        // the just-in-case copy would be a second one. In the last row it remains beside the
        // version the apply kept.
        EXPECT_EQ(outcome.replacedOwn.contains(own), !applied);
        EXPECT_EQ(outcome.replacedOwn.contains(lost), !applied);
        // Follows the meet's own rule, so it is dropped in the last row too, where the other two
        // keys keep theirs.
        EXPECT_EQ(outcome.replacedOwn.contains(meet), !c.meetKept);
    }
}

TEST(IncomingApplyStepsTest, TheOutcomeCorrectsTheEnginesPendingChanges)
{
    using Kind = PendingRecordZoneChange::Kind;
    const auto change = [](Kind kind, const char* key) {
        return PendingRecordZoneChange{
            kind, CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)},
                                syncRecordName(SyncDataset::teams, QString::fromLatin1(key))}};
    };
    // "deletedResent" and "deletedUnapplied" are also confirmed deletions below, to show that a
    // resend or an unapplied change outweighs deleting again.
    ApplyOutcome outcome;
    outcome.cancelPending = {QStringLiteral("cancelled")};
    outcome.resend = {QStringLiteral("resent"), QStringLiteral("deletedResent")};
    outcome.unapplied = {QStringLiteral("deletedUnapplied")};
    SyncLedger after;
    for (const char* key : {"deletedAgain", "deletedResent", "deletedUnapplied"})
        after.deleting[QString::fromLatin1(key)] = at(0);
    // "noLongerDeleting" is confirmed but missing from the ledger's deletions, so it must bring no
    // correction.
    const std::set<QString> confirmed{QStringLiteral("deletedAgain"), QStringLiteral("deletedResent"),
                                      QStringLiteral("deletedUnapplied"), QStringLiteral("noLongerDeleting")};

    const PendingCorrections corrections = pendingCorrections(SyncDataset::teams, outcome, confirmed, after);
    // A cancelled key loses both its pending save and its pending deletion; a resent one loses
    // just the deletion, which would undo the save. List equality minds the order: cancelled keys
    // first, then the resent ones sorted by key.
    EXPECT_EQ(corrections.removals, (QList<PendingRecordZoneChange>{
                                        change(Kind::save, "cancelled"),
                                        change(Kind::deleteRecord, "cancelled"),
                                        change(Kind::deleteRecord, "deletedResent"),
                                        change(Kind::deleteRecord, "resent"),
                                    }));
    // Saves come before deletions. Of the four confirmed keys only "deletedAgain" is deleted
    // again: it is still in the ledger's deletions and neither resent nor unapplied.
    EXPECT_EQ(corrections.additions, (QList<PendingRecordZoneChange>{
                                         change(Kind::save, "deletedResent"),
                                         change(Kind::save, "resent"),
                                         change(Kind::deleteRecord, "deletedAgain"),
                                     }));
}

} // namespace incoming_apply_steps_test
