/*
 * Runs an adapter's `apply` against a real store, ledger and shadow store and checks what each of
 * them holds afterwards. A test sets up one `SyncSide`, takes its datasets off the unverified
 * list, fills a ledger with what the cloud is known to hold and passes records and deletions to
 * `runApply`, which drives the task to its end. The first tests settle single items: which version
 * wins, what is sent again and which copies are kept. Later ones cover refused, failed and
 * interrupted writes, using mappings that throw or that act on the interface thread while a worker
 * writes, and batches of 300 records.
 */
#include "adapter_test_support.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/files/backup_file_io.h"

#include "sync/adapter/adapter_support.h"

#include "common/qstring_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace qvl {
namespace apply_test {

using namespace qvl::test;

// The four times are in the order T0, T1, RECENT, NOW: 5, 7, 8 and 15 January. Most expectations
// below rest on this order, so moving one of them can turn a verdict round.
const QDateTime T0 = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
const QDateTime T1 = T0.addDays(2);
const QDateTime NOW = T0.addDays(10);
// 604,800 seconds are seven days, which puts this at T0 plus three days, a day after T1.
const QDateTime RECENT = NOW.addSecs(-604'800);

// A missing facility gives a text rather than an empty result, so an expected absence can stand in
// a case table like any other name.
QString facilityName(const TeamDatabase& db, const QUuid& id)
{
    for (const Facility& f : db.facilities) {
        if (f.id == id)
            return f.name;
    }
    return QStringLiteral("<none>");
}

// What one run of `apply` left behind: its outcome, the ledger last offered to the engine, how
// often one was offered, and the store's revision on both sides of the run.
struct Batch {
    ApplyOutcome outcome;
    SyncLedger committed;
    int commits = 0;
    quint64 revisionBefore = 0;
    quint64 revisionAfter = 0;
};

// Sets `recentSince` and `commitLedger` itself, so values a test gives for those two are replaced;
// the other options go through as they are. With `commitAnswer` false it plays an engine that no
// longer takes the ledger.
Batch runApply(ManualScheduler& scheduler, SyncSide& side, CloudSyncAdapter& adapter, std::vector<IncomingRecord> records,
               std::vector<QString> deletions, const SyncLedger& ledger, SyncApplyOptions options = {},
               bool commitAnswer = true)
{
    Batch batch;
    options.recentSince = RECENT;
    // Refers to the local `batch`, which holds because the task is run to its end before this
    // function returns.
    options.commitLedger = [&batch, commitAnswer](const SyncLedger& l) {
        ++batch.commits;
        // A later call replaces the ledger of an earlier one. After a failed write this is
        // therefore the ledger that was handed back, not the one first offered.
        batch.committed = l;
        return commitAnswer;
    };
    // Read right around the task, so a difference between the two revisions means that the batch
    // changed the database.
    batch.revisionBefore = side.store.revision();
    batch.outcome = runTask(scheduler, adapter.apply(std::move(records), std::move(deletions), ledger, options));
    batch.revisionAfter = side.store.revision();
    return batch;
}

class ApplyTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
};

TEST_F(ApplyTest, EachRecordGetsItsVerdict)
{
    // One row is one record for F1 meeting one local state. The optional dates are put in the
    // ledger only when given, and the members after "Expected" are compared with the outcome.
    struct Case {
        const char* title;
        std::optional<QString> localName; // none: no local facility
        std::optional<QDateTime> pendingSince;
        std::optional<QDateTime> uploadedAt;
        std::optional<QDateTime> deleting;
        QDateTime localEditTime = T0;
        bool firstMerge = false;
        bool keep = true;
        QDateTime modifiedAt = T1;
        QString incomingName = QStringLiteral("Phone");
        // Expected
        QString nameAfter;
        // "same" means both sides already agree, "local" that the version here stays and is sent
        // again, "remote" that the record is written, and "discard" that a deletion made here
        // holds against it.
        const char* verdict; // "same", "local", "remote", "discard"
        bool overwritten = false;
        bool replacedOwn = false;
        qint64 added = 0;
        qint64 replaced = 0;
        std::optional<QDateTime> pendingAfter;
        bool deletingAfter = false;
    };
    // The cloud's last known version is named "Pool", so a local "Pool" is unedited and a local
    // "Mac" is an edit. With a record of T1, an edit pending since T1 plus one second wins, while
    // one pending since T1 exactly loses and is kept as an overwritten copy.
    const QString pool = QStringLiteral("Pool");
    const QString mac = QStringLiteral("Mac");
    const QString phone = QStringLiteral("Phone");
    // Columns: local name, pending since, uploaded at, deleting since, local
    // edit time, first merge, keep, record time, incoming name; then the name
    // after, the verdict, overwritten, replaced own, added, replaced, pending
    // since after, deleting after.
    const std::vector<Case> cases = {
        {"the same content", pool, T1, {}, {}, T0, false, true, T1, pool, pool, "same", false, false, 0, 0, {}, false},
        {"an unedited item is replaced", pool, {}, {}, {}, T0, false, true, T1, phone, phone, "remote", false, false, 0,
         1, {}, false},
        {"an edit pending since later wins", mac, T1.addSecs(1), {}, {}, T0, false, true, T1, phone, mac, "local", false,
         false, 0, 0, T1.addSecs(1), false},
        {"an edit made later wins and becomes pending", mac, {}, {}, {}, T1.addSecs(1), false, true, T1, phone, mac,
         "local", false, false, 0, 0, T1.addSecs(1), false},
        {"equal times go to the cloud", mac, T1, {}, {}, T0, false, true, T1, phone, phone, "remote", true, false, 0, 1,
         {}, false},
        {"an earlier edit loses", mac, T1.addSecs(-1), {}, {}, T0, false, true, T1, phone, phone, "remote", true, false, 0,
         1, {}, false},
        {"the first merge: the cloud wins, the edit is kept aside", mac, T1.addDays(1), {}, {}, T0, true, true, T1, phone,
         phone, "remote", true, false, 0, 1, {}, false},
        {"the first merge without keeping replaced edits", mac, T1.addDays(1), {}, {}, T0, true, false, T1, phone, phone,
         "remote", false, false, 0, 1, {}, false},
        // Replacing what this computer sent and left alone since loses
        // nothing of its own, however lately it was sent: no copy.
        {"an unedited item sent lately is replaced with no copy", pool, {}, NOW, {}, T0, false, true, T1, phone, phone,
         "remote", false, false, 0, 1, {}, false},
        {"an unedited item sent seven days ago the same", pool, {}, RECENT, {}, T0, false, true, T1, phone, phone,
         "remote", false, false, 0, 1, {}, false},
        {"a first merge keeps no own versions", pool, {}, NOW, {}, T0, true, true, T1, phone, phone, "remote", false, false,
         0, 1, {}, false},
        {"a local deletion after the record holds", std::nullopt, {}, {}, T1.addSecs(1), T0, false, true, T1, phone,
         QStringLiteral("<none>"), "discard", false, false, 0, 0, {}, true},
        {"a local deletion not after the record gives way", std::nullopt, {}, {}, T1, T0, false, true, T1, phone, phone,
         "remote", false, false, 1, 0, {}, false},
        {"a new record is added", std::nullopt, {}, {}, {}, T0, false, true, T1, phone, phone, "remote", false, false, 1, 0,
         {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QList<Facility> facilities;
        if (c.localName)
            facilities.append(facility(F1, *c.localName));
        // A side of its own for each case, so no shadow or database change carries over to the
        // next.
        SyncSide side(databaseWithFacilities(facilities));
        side.verifyAll();
        auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
        const QString key = uuidText(F1);
        SyncLedger ledger;
        // This is what the local item is compared with to tell whether it was edited here.
        ledger.entries[key] = ledgerEntry(facilityPayload(F1, pool), T0);
        if (c.pendingSince)
            ledger.pendingSince[key] = *c.pendingSince;
        if (c.uploadedAt)
            ledger.uploadedAt[key] = *c.uploadedAt;
        if (c.deleting)
            ledger.deleting[key] = *c.deleting;
        // Present in every case, so the check further down shows which verdicts drop a pending
        // copy: "same" and "remote" do, "local" and "discard" keep it.
        ledger.pendingCopies[key] = "copy";
        SyncApplyOptions options;
        options.firstMerge = c.firstMerge;
        options.keepReplacedEdits = [&c] { return c.keep; };
        // Counts only for an edit that has no pending date yet. In the case "an edit made later"
        // it is T1 plus one second, and that becomes the pending date.
        options.localEditTime = [&c] { return c.localEditTime; };
        // Carries a "color" member that the local payload does not have, so the shadow check below
        // also shows that the payload is kept whole.
        const QByteArray incoming = facilityPayload(F1, c.incomingName, QString(), QStringLiteral("teal"));
        const Batch batch =
            runApply(scheduler, side, *adapter, {incomingRecord(key, incoming, c.modifiedAt)}, {}, ledger, options);
        const ApplyOutcome& out = batch.outcome;
        const std::string verdict = c.verdict;

        EXPECT_EQ(facilityName(side.store.db(), F1), c.nameAfter);
        EXPECT_TRUE(out.unapplied.empty());
        // Holds for every verdict: even a record that loses is what the cloud now has, and the
        // next comparison must start from it.
        EXPECT_EQ(out.ledger.entries.at(key), ledgerEntry(incoming, c.modifiedAt)) << "the cloud's version is recorded";
        // The shadow follows the cloud's version too, also where the local item stayed or is
        // deleted.
        EXPECT_EQ(side.shadows->shadowData(key, SyncDataset::facilities), std::optional(incoming));
        EXPECT_EQ(out.cancelPending.contains(key), verdict == "same" || verdict == "remote");
        EXPECT_EQ(out.resend.contains(key), verdict == "local");
        EXPECT_EQ(out.discardedRemote.contains(key), verdict == "local" || verdict == "discard");
        if (out.discardedRemote.contains(key)) {
            // The losing version from elsewhere is handed out byte for byte, so a copy can be made
            // of it.
            EXPECT_EQ(out.discardedRemote.at(key), incoming);
        }
        EXPECT_EQ(out.overwritten.contains(key), c.overwritten);
        if (c.overwritten) {
            // The copy is the local item as this computer would write it, hence without the
            // "color" of the incoming payload.
            EXPECT_EQ(out.overwritten.at(key), facilityPayload(F1, mac));
        }
        EXPECT_EQ(out.replacedOwn.contains(key), c.replacedOwn);
        EXPECT_EQ(out.added, c.added);
        EXPECT_EQ(out.replaced, c.replaced);
        EXPECT_EQ(out.removed, 0);
        const auto pending = out.ledger.pendingSince.find(key);
        EXPECT_EQ(pending == out.ledger.pendingSince.end() ? std::nullopt : std::optional(pending->second), c.pendingAfter);
        EXPECT_EQ(out.ledger.pendingCopies.contains(key), verdict == "local" || verdict == "discard");
        EXPECT_EQ(out.ledger.deleting.contains(key), c.deletingAfter);
        // Each case with an upload date ends in "remote", so in each of them the date must be
        // gone: the content it spoke of has been replaced.
        EXPECT_EQ(out.ledger.uploadedAt.contains(key), c.uploadedAt.has_value() && verdict != "remote");
        EXPECT_EQ(batch.committed, out.ledger);
        // Only a written record may change the revision. A verdict that just updates the ledger
        // and the shadow must not count as a change to the database.
        EXPECT_EQ(batch.revisionAfter != batch.revisionBefore, verdict == "remote");
    }
}

// An item deleted here, whose deletion the cloud confirmed (the ledger has
// forgotten it but for the deletion's date) or has yet to, sent again by a
// computer that had not seen the deletion: only a version edited after the
// deletion brings it back; an older one is taken as the cloud's and the
// deletion goes (on), keeping a copy only of a version that carries an edit.
TEST_F(ApplyTest, AVersionOlderThanAConfirmedDeletionDoesNotBringTheItemBack)
{
    // The deletion is dated T1 in each case. A record one second older leaves the item deleted but
    // is kept as a copy, one of exactly T1 brings the item back, and one dated `syncEpoch()`
    // carries no edit and leaves no copy.
    struct Case {
        const char* title;
        QDateTime modifiedAt;
        bool confirmed;
        bool comesBack;
        bool copyKept;
    };
    const std::vector<Case> cases = {
        {"a version sent again with no edit time", syncEpoch(), true, false, false},
        {"an edit made before the deletion", T1.addSecs(-1), true, false, true},
        {"an edit made as the deletion was", T1, true, true, false},
        {"an edit made after the deletion", T1.addSecs(1), true, true, false},
        {"unconfirmed: a version sent again with no edit time", syncEpoch(), false, false, false},
        {"unconfirmed: an edit made before the deletion", T1.addSecs(-1), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // F2 is a bystander: the store and the ledger hold something besides the key that is
        // tested.
        SyncSide side(databaseWithFacilities({facility(F2, QStringLiteral("Other"))}));
        side.verifyAll();
        auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
        const QString key = uuidText(F1);
        SyncLedger ledger;
        ledger.entries[uuidText(F2)] = ledgerEntry(facilityPayload(F2, QStringLiteral("Other")), T0);
        // A confirmed deletion has its date in `deleted` and one still under way has it in
        // `deleting`. A key is put in one of the two, never in both.
        if (c.confirmed)
            ledger.deleted[key] = T1;
        else
            ledger.deleting[key] = T1;
        SyncApplyOptions options;
        options.localEditTime = [] { return T0; };
        const QByteArray incoming = facilityPayload(F1, QStringLiteral("Phone"));
        const Batch batch =
            runApply(scheduler, side, *adapter, {incomingRecord(key, incoming, c.modifiedAt)}, {}, ledger, options);
        const ApplyOutcome& out = batch.outcome;

        EXPECT_EQ(facilityName(side.store.db(), F1), c.comesBack ? QStringLiteral("Phone") : QStringLiteral("<none>"));
        EXPECT_EQ(out.added, c.comesBack ? 1 : 0);
        EXPECT_EQ(out.ledger.entries.at(key), ledgerEntry(incoming, c.modifiedAt)) << "the cloud's version is recorded";
        // Once more being deleted, or no longer deleted at all.
        EXPECT_EQ(out.ledger.deleting.contains(key), !c.comesBack);
        if (!c.comesBack) {
            // This also covers a confirmed deletion, whose date moves from `deleted` to
            // `deleting`. A fresh date would make the deletion beat versions edited after it.
            EXPECT_EQ(out.ledger.deleting.at(key), T1) << "the deletion keeps its date";
        }
        // Gone either way: the item has come back, or its deletion is under way again and is
        // listed in `deleting`.
        EXPECT_FALSE(out.ledger.deleted.contains(key));
        EXPECT_EQ(out.discardedRemote.contains(key), c.copyKept);
        EXPECT_FALSE(out.resend.contains(key));
        EXPECT_TRUE(out.unapplied.empty());
        EXPECT_EQ(batch.committed, out.ledger);
    }
}

// A swim that differs from the cloud's version only in what it shows of its
// meet (its event slot, read another way here) holds no
// edit made here, however late this computer's last edit: a newer version
// from elsewhere replaces it and a deletion from elsewhere removes it, with
// no copy kept and nothing sent again.
TEST_F(ApplyTest, ASwimChangedOnlyInWhatItShowsOfItsMeetIsNoLocalEdit)
{
    // Built once and copied into each case's side, so the swim keeps its id and `key` fits all of
    // them.
    TeamDatabase db;
    Meet meet;
    meet.name = QStringLiteral("Spring Open");
    db.meets.append(meet);
    SwimResult swim;
    swim.meetID = meet.id;
    swim.distance = 100;
    swim.time = 61.5;
    db.results.append(swim);
    const QString key = uuidText(swim.id);
    const QString otherSlot = uuidText(QUuid::createUuid());

    struct Case {
        const char* title;
        // Changes the payload as read from the adapter, so the cloud's version differs from the
        // local one in this member and nothing else.
        std::function<void(WireJSON::Object&)> cloudHolds; // where the cloud's version differs
        bool deletedElsewhere; // else edited there
        bool editedHere;
    };
    const std::vector<Case> cases = {
        {"another event slot here, a newer version from elsewhere",
         [&](WireJSON::Object& o) { o[QStringLiteral("eventID")] = WireJSON(otherSlot); }, false, false},
        {"another event slot here, deleted elsewhere",
         [&](WireJSON::Object& o) { o[QStringLiteral("eventID")] = WireJSON(otherSlot); }, true, false},
        {"the time edited here, deleted elsewhere", [](WireJSON::Object& o) { o[QStringLiteral("time")] = WireJSON(70.0); },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SyncSide side(db);
        side.verifyAll();
        auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        // Taken from the adapter and not written by hand: any other difference in the payload
        // would itself look like an edit made here.
        const std::optional<QByteArray> mine = runTask(scheduler, adapter->currentPayload(key));
        ASSERT_TRUE(mine);
        WireJSON cloud = WireJSON::read(*mine);
        ASSERT_TRUE(cloud.ifObject());
        c.cloudHolds(*cloud.ifObject());
        SyncLedger ledger;
        // Recorded before "place" is changed below, so the ledger has the older cloud version and
        // the incoming record is newer than it.
        ledger.entries[key] = ledgerEntry(cloud.write(), T0);
        SyncApplyOptions options;
        // A day after the record. If the other event slot counted as an edit, this time would make
        // the local version win, and the checks below would fail.
        options.localEditTime = [] { return T1.addDays(1); };
        std::vector<IncomingRecord> records;
        std::vector<QString> deletions;
        if (c.deletedElsewhere) {
            deletions.push_back(key);
        } else {
            (*cloud.ifObject())[QStringLiteral("place")] = WireJSON(qint64(2));
            records.push_back(incomingRecord(key, cloud.write(), T1));
        }
        const ApplyOutcome out = runApply(scheduler, side, *adapter, records, deletions, ledger, options).outcome;

        EXPECT_TRUE(out.overwritten.empty());
        EXPECT_TRUE(out.discardedRemote.empty());
        // Only the third case is a real edit: the time is 61.5 here and 70 in the cloud, so the
        // swim survives its deletion elsewhere and goes up again.
        EXPECT_EQ(out.resend.contains(key), c.editedHere);
        const auto& results = side.store.db().results;
        if (c.deletedElsewhere) {
            EXPECT_EQ(results.size(), c.editedHere ? 1 : 0);
        } else {
            ASSERT_EQ(results.size(), 1);
            // The ledger's version had no such place, so 2 can only have come from the incoming
            // record.
            EXPECT_EQ(results.first().place, 2) << "the newer version is taken";
        }
    }
}

// Three deletions arrive together. F1 was edited here and stays, F2 is unedited and is removed,
// and F3 is known to the ledger and the shadows but has no facility here.
TEST_F(ApplyTest, DeletionsRemoveUneditedItemsAndLeaveEditedOnesToBeSentAgain)
{
    const QString pool = QStringLiteral("Pool");
    SyncSide side(databaseWithFacilities({facility(F1, QStringLiteral("Edited")), facility(F2, pool)}));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    SyncLedger ledger;
    for (const QUuid& id : {F1, F2})
        ledger.entries[uuidText(id)] = ledgerEntry(facilityPayload(id, pool), T0);
    // Later than RECENT, so F2 counts as sent lately, which is what puts it in `replacedOwn`
    // below.
    ledger.uploadedAt[uuidText(F2)] = NOW;
    ledger.entries[uuidText(F3)] = ledgerEntry(facilityPayload(F3, pool), T0);
    // A pending date left for an item that is not here. The deletion has to clear it, or something
    // would stay marked for sending with nothing to send.
    ledger.pendingSince[uuidText(F3)] = T0;
    side.shadows->setShadow(facilityPayload(F3, pool), uuidText(F3), SyncDataset::facilities);
    SyncApplyOptions options;
    options.localEditTime = [] { return T1; };
    const Batch batch =
        runApply(scheduler, side, *adapter, {}, {uuidText(F1), uuidText(F2), uuidText(F3)}, ledger, options);
    const ApplyOutcome& out = batch.outcome;

    ASSERT_EQ(side.store.db().facilities.size(), 1);
    EXPECT_EQ(side.store.db().facilities.at(0).id, F1);
    // Counts F2 alone: F1 stays, and for F3 there was nothing to take out.
    EXPECT_EQ(out.removed, 1);
    EXPECT_EQ(out.resend, std::set<QString>{uuidText(F1)});
    // F1 had no pending date, so it gets the time of the last local edit.
    EXPECT_EQ(out.ledger.pendingSince, (std::map<QString, QDateTime>{{uuidText(F1), T1}}));
    EXPECT_EQ(out.cancelPending, (std::set<QString>{uuidText(F2), uuidText(F3)}));
    // F1's entry goes as well although the facility stays, because the cloud no longer holds the
    // version it described.
    EXPECT_TRUE(out.ledger.entries.empty());
    EXPECT_TRUE(out.ledger.uploadedAt.empty());
    // A deletion keeps a copy of what was sent lately, whereas replacing such an item with a newer
    // version keeps none, as the verdict cases above show.
    EXPECT_EQ(out.replacedOwn, (std::map<QString, QByteArray>{{uuidText(F2), facilityPayload(F2, pool)}}));
    EXPECT_TRUE(side.shadows->shadowKeys(SyncDataset::facilities).empty());
}

TEST_F(ApplyTest, CustomMergesAreWrittenAndSentAgainUnlessTheyEqualTheCloud)
{
    const QUuid team = QUuid::createUuid();
    const QUuid a1 = QUuid::createUuid();
    const QUuid a2 = QUuid::createUuid();
    // The session's id is fixed but each mark gets a new one, so base, local and remote marks of
    // one athlete have different ids. The expected codes come out only when marks are matched by
    // athlete.
    const auto sessionWith = [&](std::vector<std::pair<QUuid, const char*>> marks) {
        AttendanceSessionEntry s;
        s.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000051"));
        s.teamID = team;
        s.date = T0;
        s.createdAt = T0;
        s.updatedAt = T0;
        for (const auto& [athlete, code] : marks) {
            AttendanceMark m;
            m.id = QUuid::createUuid();
            m.athleteID = athlete;
            m.codeToken = QString::fromUtf8(code);
            s.records.push_back(m);
        }
        return s;
    };
    struct Case {
        const char* title;
        AttendanceSessionEntry base, local, remote;
        bool equalsRemote;
        std::vector<const char*> codesAfter;
    };
    // In the second case this side changed a1 from P to AE and the other changed a2 from P to MED.
    // The merge takes both changes and equals neither side, so it has to go up again. In the first
    // the merge equals the incoming version and nothing is left to send.
    const std::vector<Case> cases = {
        {"the merge is the cloud's version", sessionWith({{a1, "P"}}), sessionWith({{a1, "AE"}}),
         sessionWith({{a1, "AE"}, {a2, "MED"}}), true, {"AE", "MED"}},
        {"the merge holds both sides' changes", sessionWith({{a1, "P"}, {a2, "P"}}), sessionWith({{a1, "AE"}, {a2, "P"}}),
         sessionWith({{a1, "P"}, {a2, "MED"}}), false, {"AE", "MED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        db.attendanceSessions = {c.local};
        SyncSide side(db);
        side.verifyAll();
        auto adapter = side.adapter(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
        // The key is made of team, day and session, so the session's own id plays no part in
        // finding the record.
        const QString key = AttendanceDaysSyncMapping::recordKey(team, T0, AttendanceSession::am);
        SyncLedger ledger;
        ledger.entries[key] = ledgerEntry(WireJSON::fromRecord(c.base)->write(), T0);
        // Later than the record's T1. For a facility this would make the local version win and
        // discard the record, while here the two are merged.
        ledger.pendingSince[key] = T1.addSecs(60);
        const Batch batch =
            runApply(scheduler, side, *adapter, {incomingRecord(key, WireJSON::fromRecord(c.remote)->write(), T1)}, {},
                     ledger);
        const ApplyOutcome& out = batch.outcome;
        ASSERT_EQ(side.store.db().attendanceSessions.size(), 1);
        std::vector<QString> codes;
        for (const AttendanceMark& m : side.store.db().attendanceSessions.at(0).records)
            codes.push_back(m.codeToken);
        EXPECT_EQ(codes, std::vector<QString>(c.codesAfter.begin(), c.codesAfter.end()));
        // A merge counts as neither added nor replaced, even when it changed the local item.
        EXPECT_EQ(out.added + out.replaced, 0);
        EXPECT_EQ(out.cancelPending.contains(key), c.equalsRemote);
        EXPECT_EQ(out.resend.contains(key), !c.equalsRemote);
        if (c.equalsRemote) {
            EXPECT_FALSE(out.ledger.pendingSince.contains(key));
        } else {
            // The pending date stays that of the first unsent edit; the merge does not move it.
            EXPECT_EQ(out.ledger.pendingSince.at(key), T1.addSecs(60));
        }
        EXPECT_TRUE(out.discardedRemote.empty());
        EXPECT_TRUE(out.overwritten.empty());
    }
}

TEST_F(ApplyTest, AnEmptyBatchOnlyCommitsTheLedger)
{
    SyncSide side(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    SyncLedger ledger;
    ledger.entries[uuidText(F1)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Pool")), T0);
    // Names a facility that is neither in the store nor in the batch. A batch without records must
    // not tidy it away.
    ledger.pendingSince[uuidText(F2)] = T0;
    const Batch batch = runApply(scheduler, side, *adapter, {}, {}, ledger);
    // Everything but the ledger is left at its default, so the comparison covers each member of
    // the outcome at once.
    ApplyOutcome expected;
    expected.ledger = ledger;
    EXPECT_EQ(batch.outcome, expected);
    EXPECT_EQ(batch.commits, 1);
    EXPECT_EQ(batch.committed, ledger);
    EXPECT_EQ(batch.revisionAfter, batch.revisionBefore);
}

// Four records for three keys: F1 twice, F2 with text that is not JSON, and F3 with a payload
// whose id is F1. The last is refused because key and payload disagree; taking it would write F1
// under another name.
TEST_F(ApplyTest, TheLastRecordOfAKeyWinsAndUnreadableOnesAreUnapplied)
{
    SyncSide side(databaseWithFacilities({}));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    const QByteArray first = facilityPayload(F1, QStringLiteral("First"));
    const QByteArray second = facilityPayload(F1, QStringLiteral("Second"));
    const Batch batch = runApply(scheduler, side, *adapter,
                                 {incomingRecord(uuidText(F1), first, T0), incomingRecord(uuidText(F2), "not json", T0),
                                  incomingRecord(uuidText(F3), facilityPayload(F1, QStringLiteral("Other key")), T0),
                                  incomingRecord(uuidText(F1), second, T1)},
                                 {}, SyncLedger());
    EXPECT_EQ(batch.outcome.unapplied, (std::set<QString>{uuidText(F2), uuidText(F3)}));
    // F1 counts once although two records came for it.
    EXPECT_EQ(batch.outcome.added, 1);
    ASSERT_EQ(side.store.db().facilities.size(), 1);
    EXPECT_EQ(side.store.db().facilities.at(0).name, QStringLiteral("Second"));
    // Only F1 is recorded. An entry for an unapplied key would claim a version that this computer
    // never took in.
    EXPECT_EQ(batch.outcome.ledger.entries.size(), 1u);
    EXPECT_FALSE(side.shadows->shadowData(uuidText(F2), SyncDataset::facilities));
}

TEST_F(ApplyTest, NothingIsWrittenWhenTheEngineNoLongerTakesTheLedger)
{
    SyncSide side(databaseWithFacilities({}));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    const Batch batch = runApply(scheduler, side, *adapter,
                                 {incomingRecord(uuidText(F1), facilityPayload(F1, QStringLiteral("New")), T0)}, {},
                                 SyncLedger(), {}, false);
    // The ledger is offered before anything is written, and the refusal ends the batch there.
    EXPECT_EQ(batch.commits, 1);
    // The outcome still tells what the batch would have done, so its counts are no proof that
    // anything was written.
    EXPECT_EQ(batch.outcome.added, 1);
    EXPECT_EQ(batch.revisionAfter, batch.revisionBefore);
    EXPECT_TRUE(side.store.db().facilities.isEmpty());
    EXPECT_TRUE(side.shadows->shadowKeys(SyncDataset::facilities).empty());
}

TEST_F(ApplyTest, AnotherDatabaseOpenLeavesEveryKeyUnapplied)
{
    SyncSide side(databaseWithFacilities({}));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    // The adapter was bound to the side's database ID when it was made. Putting in a database with
    // another ID afterwards is what opening a different one looks like to it.
    TeamDatabase other;
    other.databaseID = QUuid::createUuid();
    side.store.put(other);
    const Batch batch = runApply(scheduler, side, *adapter,
                                 {incomingRecord(uuidText(F1), facilityPayload(F1, QStringLiteral("New")), T0)},
                                 {uuidText(F2)}, SyncLedger());
    // Both the record's key and the deletion's are handed back, so neither is taken as done.
    EXPECT_EQ(batch.outcome.unapplied, (std::set<QString>{uuidText(F1), uuidText(F2)}));
    // The ledger belongs to the other database, so it is not even offered.
    EXPECT_EQ(batch.commits, 0);
    EXPECT_EQ(batch.revisionAfter, batch.revisionBefore);
}

// A mapping whose writing fails.
struct ThrowingFacilitiesMapping : FacilitiesSyncMapping {
    // Empties the facilities before it throws, so a half-done write would show if the adapter let
    // this database become the store's.
    void applyChanges(const std::vector<MacSyncChange>&, TeamDatabase& db, SyncIDMap&, const std::set<QString>&) const
    {
        db.facilities.clear();
        throw Error(QStringLiteral("Broken"), QStringLiteral("The mapping failed."));
    }
};

// Writing fails in two places, in the mapping and while saving to disk. Both must leave the same
// state: the old database, shadow and file, with every key unapplied.
TEST_F(ApplyTest, AFailedWriteLeavesDatabaseShadowsAndLedgerAsTheyWere)
{
    struct Case {
        const char* title;
        bool throwing;
    };
    for (const Case c : {Case{"the save fails", false}, Case{"the mapping throws", true}}) {
        SCOPED_TRACE(c.title);
        SyncSide side(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
        side.verifyAll();
        // A database with a file, in a folder of its own.
        const QString folder = side.folder.filePath(QStringLiteral("db"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Club.rurozu");
        // The store needs a file behind it for the save to fail; without a path the first case
        // would have nothing to write to.
        qvl::writeFileAtomically(path, qvl::encodeDatabase(side.store.db()));
        side.store.files().openDatabase(path);
        ASSERT_EQ(side.store.currentPath(), path);
        // Read before the folder is moved, for the comparison of the bytes at the end.
        const QByteArray fileBefore = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const QString moved = side.folder.filePath(QStringLiteral("moved"));
        if (!c.throwing) {
            // A regular file stands where the folder was, so saving fails
            // whoever runs the test.
            ASSERT_TRUE(QDir().rename(folder, moved));
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const TeamDatabase before = side.store.db();
        // The old shadow is in place beforehand, so the check below can tell an unchanged shadow
        // from one taken over from the failed batch.
        side.shadows->setShadow(facilityPayload(F1, QStringLiteral("Pool")), uuidText(F1), SyncDataset::facilities);
        SyncLedger ledger;
        ledger.entries[uuidText(F1)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Pool")), T0);

        Batch batch;
        const QByteArray incoming = facilityPayload(F1, QStringLiteral("Renamed"));
        if (c.throwing) {
            // The mapping's type is part of the adapter's type, so each branch has to make its own
            // adapter and run the batch itself.
            auto adapter = side.adapter(SyncDataset::facilities, ThrowingFacilitiesMapping());
            batch = runApply(scheduler, side, *adapter, {incomingRecord(uuidText(F1), incoming, T1)},
                             {uuidText(F2)}, ledger);
        } else {
            auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
            batch = runApply(scheduler, side, *adapter, {incomingRecord(uuidText(F1), incoming, T1)},
                             {uuidText(F2)}, ledger);
        }
        EXPECT_EQ(batch.outcome.unapplied, (std::set<QString>{uuidText(F1), uuidText(F2)}));
        EXPECT_EQ(batch.outcome.ledger, ledger);
        EXPECT_EQ(batch.committed, ledger) << "the engine gets the incoming ledger back";
        // The first commit offers the batch's new ledger. The second, after the failure, gives the
        // old one back, so the engine does not go on believing that the records were taken.
        EXPECT_EQ(batch.commits, 2);
        // Unlike a refused ledger, a failed write also takes the counts back to zero.
        EXPECT_EQ(batch.outcome.added + batch.outcome.replaced + batch.outcome.removed, 0);
        EXPECT_EQ(side.store.db().facilities, before.facilities);
        EXPECT_EQ(side.shadows->shadowData(uuidText(F1), SyncDataset::facilities),
                  std::optional(facilityPayload(F1, QStringLiteral("Pool"))));
        // The store is marked as applying a sync change while it writes, and the mark has to come
        // off on the way out of a failure too.
        EXPECT_FALSE(side.store.isApplyingSyncChange());
        if (!c.throwing) {
            // The blocking file has to go before the folder can have its name back, and the folder
            // must be back before the file inside it can be opened by its old path.
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir().rename(moved, folder));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), fileBefore);
    }
}

// Lets the test act on the interface thread while the batch is being written
// on the worker, and has the worker wait for that inside the batch.
struct InterfaceProbe {
    // Must be set before the batch runs, because the probe calls it without checking.
    std::function<void()> onInterfaceThread;
    QSemaphore handled;
    // Set by the first write. A batch that is weighed again passes through the mapping more than
    // once, and only the first pass may act.
    std::atomic<bool> fired{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> onWorker{false};
};

// Behaves as the plain facilities mapping, except that its first write stops halfway until the
// interface thread has run the probe's function.
struct ProbingFacilitiesMapping : FacilitiesSyncMapping {
    // Shared, because the adapter takes a mapping of its own: the test and the adapter's mapping
    // must see the same flags and semaphore.
    std::shared_ptr<InterfaceProbe> probe;

    void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                      const std::set<QString>& known) const
    {
        // The exchange sets the flag and returns the old value in one step, so only one caller
        // gets past it. Without a probe the mapping just writes.
        if (probe && !probe->fired.exchange(true)) {
            probe->onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            // Queued, so the function runs when the interface thread next handles events and not
            // inside this call. The lambda holds its own share of the probe, which keeps it alive
            // if the wait below ends before the event is handled.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [p = probe] {
                    p->onInterfaceThread();
                    p->handled.release();
                },
                Qt::QueuedConnection);
            // Bounded, so that a batch written on the interface thread fails
            // the test rather than hanging it.
            probe->answered = probe->handled.tryAcquire(1, 10'000);
        }
        // Comes after the wait, so whatever the probe does on the interface thread happens before
        // this write is finished.
        FacilitiesSyncMapping::applyChanges(changes, db, ids, known);
    }
};

// Sorted, so comparisons do not depend on the order in which a batch adds its items.
QStringList facilityNames(const TeamDatabase& db)
{
    QStringList names;
    for (const Facility& f : db.facilities)
        names << f.name;
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ApplyTest, ABatchIsWrittenOffTheInterfaceThreadAndPutInPlaceInOneStep)
{
    SyncSide side(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
    side.verifyAll();
    side.shadows->setShadow(facilityPayload(F1, QStringLiteral("Pool")), uuidText(F1), SyncDataset::facilities);
    SyncLedger ledger;
    ledger.entries[uuidText(F1)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Pool")), T0);

    const QStringList before{QStringLiteral("Pool")};
    const QStringList after{QStringLiteral("Lake"), QStringLiteral("Renamed"), QStringLiteral("River")};
    // Collects the names from two sources, each change signal of the store and the probe in the
    // middle of the write, in the order in which they happen.
    std::vector<QStringList> seen;
    QObject::connect(&side.store, &DatabaseStore::databaseChanged,
                     [&] { seen.push_back(facilityNames(side.store.db())); });
    auto probe = std::make_shared<InterfaceProbe>();
    probe->onInterfaceThread = [&] { seen.push_back(facilityNames(side.store.db())); };
    ProbingFacilitiesMapping mapping;
    mapping.probe = probe;
    auto adapter = side.adapter(SyncDataset::facilities, mapping);

    const Batch batch =
        runApply(scheduler, side, *adapter,
                 {incomingRecord(uuidText(F1), facilityPayload(F1, QStringLiteral("Renamed")), T1),
                  incomingRecord(uuidText(F2), facilityPayload(F2, QStringLiteral("Lake")), T1),
                  incomingRecord(uuidText(F3), facilityPayload(F3, QStringLiteral("River")), T1)},
                 {}, ledger);

    EXPECT_TRUE(probe->onWorker);
    EXPECT_TRUE(probe->answered) << "the interface thread served an event while the batch was being written";
    EXPECT_EQ(batch.outcome.added, 2);
    EXPECT_EQ(batch.outcome.replaced, 1);
    EXPECT_EQ(batch.commits, 1);
    EXPECT_EQ(facilityNames(side.store.db()), after);
    ASSERT_FALSE(seen.empty());
    // The first look is the probe's, taken while the worker held back its write, so an early
    // change to the store would show here.
    EXPECT_EQ(seen.front(), before) << "while the batch was written the database was the old one";
    // A state in between, such as "Renamed" without "Lake", would mean that the batch went into
    // the store piece by piece.
    for (const QStringList& names : seen)
        EXPECT_TRUE(names == before || names == after) << names.join(QLatin1Char(',')).toStdString();
}

TEST_F(ApplyTest, AnEditMadeWhileABatchIsWrittenIsKept)
{
    struct Case {
        const char* title;
        bool editNewer; // the edit here is later than the incoming version
    };
    for (const Case c : {Case{"the edit is newer: it stays and goes up", true},
                         Case{"the incoming version is newer: the edit is kept as a copy", false}}) {
        SCOPED_TRACE(c.title);
        SyncSide side(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
        side.verifyAll();
        side.shadows->setShadow(facilityPayload(F1, QStringLiteral("Pool")), uuidText(F1), SyncDataset::facilities);
        SyncLedger ledger;
        ledger.entries[uuidText(F1)] = ledgerEntry(facilityPayload(F1, QStringLiteral("Pool")), T0);

        bool edited = false;
        auto probe = std::make_shared<InterfaceProbe>();
        // Runs while the first weighing is held up on the worker, so that weighing rests on a
        // database that is out of date by the time it finishes. It renames the item the batch also
        // changes and adds one the batch knows nothing of.
        probe->onInterfaceThread = [&] {
            edited = side.store.mutate(QStringLiteral("Edit Facility"), [](TeamDatabase& db) {
                for (Facility& f : db.facilities) {
                    if (f.id == F1)
                        f.name = QStringLiteral("Edited here");
                }
                db.facilities.append(facility(F3, QStringLiteral("Mine")));
            });
        };
        ProbingFacilitiesMapping mapping;
        mapping.probe = probe;
        auto adapter = side.adapter(SyncDataset::facilities, mapping);
        SyncApplyOptions options;
        // T0 until the edit has happened. After it the time is NOW, later than the record's T1, or
        // still T0, earlier than it, and this alone decides between the two cases.
        options.localEditTime = [&] { return edited && c.editNewer ? NOW : T0; };

        const Batch batch =
            runApply(scheduler, side, *adapter,
                     {incomingRecord(uuidText(F1), facilityPayload(F1, QStringLiteral("Renamed")), T1),
                      incomingRecord(uuidText(F2), facilityPayload(F2, QStringLiteral("Lake")), T1)},
                     {}, ledger, options);

        ASSERT_TRUE(edited);
        EXPECT_TRUE(probe->answered);
        // The weighing that the edit overtook is dropped before its ledger is offered, so the
        // engine sees one ledger and not two.
        EXPECT_EQ(batch.commits, 1) << "only the batch weighed on the newer database is taken";
        // Only "Lake" counts; "Mine" was added by the edit and not by the batch.
        EXPECT_EQ(batch.outcome.added, 1);
        const QStringList names = facilityNames(side.store.db());
        EXPECT_TRUE(names.contains(QStringLiteral("Mine"))) << "the edit's new facility stays";
        EXPECT_TRUE(names.contains(QStringLiteral("Lake")));
        if (c.editNewer) {
            EXPECT_TRUE(names.contains(QStringLiteral("Edited here")));
            EXPECT_TRUE(batch.outcome.resend.contains(uuidText(F1)));
            // The incoming name loses to the edit, but its payload is handed out so that a copy
            // can be kept.
            EXPECT_TRUE(batch.outcome.discardedRemote.contains(uuidText(F1)));
        } else {
            EXPECT_TRUE(names.contains(QStringLiteral("Renamed")));
            ASSERT_TRUE(batch.outcome.overwritten.contains(uuidText(F1)));
            // The copy has to hold the name given during the write and not the "Pool" from before
            // it, which shows that the second weighing read the newer database.
            EXPECT_TRUE(batch.outcome.overwritten.at(uuidText(F1)).contains("Edited here"));
        }
    }
}

// An edit lands here while every one of the first six weighings runs: the
// batch is weighed again each time, always on a worker (after a few tries
// with a pause first), and written once the edits stop.
TEST_F(ApplyTest, ABatchThatKeepsLosingToEditsIsStillNeverWeighedOnTheInterfaceThread)
{
    // Shared by the worker and the interface thread: the counters are atomic, and the semaphore
    // lets the worker wait for its edit to be made.
    struct EditingProbe {
        DatabaseStore* store = nullptr;
        std::atomic<int> weighings{0};
        std::atomic<int> onInterfaceThread{0};
        // Sets how often the batch is overtaken. The count falls by one with each weighing on a
        // worker, and one more weighing then goes through.
        std::atomic<int> editsLeft{6};
        QSemaphore edited;
    };
    struct EditingMapping : FacilitiesSyncMapping {
        std::shared_ptr<EditingProbe> probe;
        void applyChanges(const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& ids,
                          const std::set<QString>& known) const
        {
            ++probe->weighings;
            // Only counted and not waited for: the edit could not run while its own thread was
            // blocked here, and the wait would last its full ten seconds.
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ++probe->onInterfaceThread;
            } else if (probe->editsLeft.fetch_sub(1) > 0) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [p = probe] {
                        (void)p->store->mutate(QStringLiteral("Edit Facility"), [](TeamDatabase& edited) {
                            // Each edit adds a facility with a new id, so the ones that survive
                            // can be counted at the end.
                            edited.facilities.append(facility(QUuid::createUuid(), QStringLiteral("Mine")));
                        });
                        p->edited.release();
                    },
                    Qt::QueuedConnection);
                // The edit must have landed before this weighing finishes, otherwise the weighing
                // could still be on time and be written.
                EXPECT_TRUE(probe->edited.tryAcquire(1, 10'000));
            }
            FacilitiesSyncMapping::applyChanges(changes, db, ids, known);
        }
    };
    SyncSide side(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
    side.verifyAll();
    auto probe = std::make_shared<EditingProbe>();
    probe->store = &side.store;
    EditingMapping mapping;
    mapping.probe = probe;
    auto adapter = side.adapter(SyncDataset::facilities, mapping);
    SyncApplyOptions options;
    options.recentSince = RECENT;
    int commits = 0;
    options.commitLedger = [&commits](const SyncLedger&) {
        ++commits;
        return true;
    };

    // `runApply` is not used here because the pauses between tries need the scheduler's clock to
    // be moved by hand while the task is under way.
    auto outcome = std::make_shared<qvl::test::TaskOutcome<ApplyOutcome>>();
    std::vector<IncomingRecord> records{incomingRecord(uuidText(F2), facilityPayload(F2, QStringLiteral("Lake")), T1)};
    (void)spawn(nullptr, qvl::test::captureOutcome(adapter->apply(std::move(records), {}, SyncLedger(), options), outcome),
                scheduler);
    // Each step lets the work under way settle and then moves the clock by 250 ms, which ends a
    // pause between tries. The 40 steps allow at most ten seconds of scheduler time, so a batch
    // that is never written fails the test instead of looping on.
    for (int step = 0; step < 40 && !outcome->done; ++step) {
        qvl::test::settle(scheduler, 20);
        scheduler.advance(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(outcome->done && outcome->value) << probe->weighings << " weighings";
    EXPECT_EQ(probe->onInterfaceThread, 0);
    // Six weighings are overtaken. `fetch_sub` returns 6, 5, 4, 3, 2 and 1 for them and 0 for the
    // seventh, which makes no edit and is the one that is written.
    EXPECT_EQ(probe->weighings, 7);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(outcome->value->added, 1);
    const QStringList names = facilityNames(side.store.db());
    EXPECT_TRUE(names.contains(QStringLiteral("Lake")));
    EXPECT_EQ(names.count(QStringLiteral("Mine")), 6) << "every edit made meanwhile stays";
}

// A batch large enough that its shadows are prepared in parts, mixing
// records known here, new ones read here or already read, and unreadable
// ones: each record is weighed, written and shadowed by its own payload.
TEST_F(ApplyTest, ALargeMixedBatchWeighsAndShadowsEachRecordByItsOwnPayload)
{
    constexpr int count = 300;
    // Gives each index an id of its own that can be worked out again later, so the checks need no
    // list of ids.
    const auto idOf = [](int i) { return QUuid(uint(0x5000 + i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
    const auto nameOf = [](const char* prefix, int i) { return QString::fromLatin1(prefix) + QString::number(i); };
    QList<Facility> local;
    SyncLedger ledger;
    std::vector<IncomingRecord> records;
    std::set<QString> unreadable;
    int known = 0;
    for (int i = 0; i < count; ++i) {
        const QUuid id = idOf(i);
        const QString key = uuidText(id);
        // Every fourth record replaces a local facility, which makes 75 of the 300.
        const bool isKnown = i % 4 == 0;
        if (isKnown) {
            local.append(facility(id, nameOf("Old ", i)));
            ledger.entries[key] = ledgerEntry(facilityPayload(id, nameOf("Old ", i)), T0);
            ++known;
        }
        // Meets i = 7, 57, 107, 157, 207 and 257, six records. All are odd, so none of them is
        // known here or comes already read.
        if (!isKnown && i % 50 == 7) {
            unreadable.insert(key);
            // JSON that breaks off after the first colon, so it cannot be read.
            records.push_back(incomingRecord(key, QByteArray("{\"id\": "), T1));
            continue;
        }
        IncomingRecord record = incomingRecord(key, facilityPayload(id, nameOf("New ", i)), T1);
        // Gives 75 of the new records a payload that is already read. The others have to be read
        // from their bytes, and both kinds must come out alike.
        if (i % 4 == 2)
            record.parsed = std::make_shared<const WireJSON>(*WireJSON::tryRead(record.payload));
        records.push_back(std::move(record));
    }
    SyncSide side(databaseWithFacilities(local));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    // The records are moved into the batch below, so the checks work on this copy.
    const std::vector<IncomingRecord> sent = records;
    const Batch batch = runApply(scheduler, side, *adapter, std::move(records), {}, ledger);
    const ApplyOutcome& out = batch.outcome;

    EXPECT_EQ(out.unapplied, unreadable);
    EXPECT_EQ(out.replaced, known);
    // 300 - 75 - 6 = 219 new facilities.
    EXPECT_EQ(out.added, count - known - int(unreadable.size()));
    for (int i = 0; i < count; ++i) {
        const QString key = uuidText(idOf(i));
        SCOPED_TRACE(key.toStdString());
        const IncomingRecord& record = sent[size_t(i)];
        const std::optional<QByteArray> shadow = side.shadows->shadowData(key, SyncDataset::facilities);
        if (unreadable.contains(key)) {
            EXPECT_EQ(facilityName(side.store.db(), idOf(i)), QStringLiteral("<none>"));
            EXPECT_FALSE(shadow.has_value());
            continue;
        }
        EXPECT_EQ(facilityName(side.store.db(), idOf(i)), nameOf("New ", i));
        // Names and ids differ from record to record, so a shadow put under a neighbour's key
        // would be caught here.
        EXPECT_EQ(shadow, std::optional(record.payload));
        EXPECT_EQ(out.ledger.entries.at(key), ledgerEntry(record.payload, T1));
    }
}

// A batch large enough that what each record leaves in the ledger and the
// shadows is made in parts, whose records meet deletions made here (pending
// and confirmed) and carry packed forms that do not unpack: each record is
// recorded and shadowed by its own payload, whichever way it is settled.
TEST_F(ApplyTest, ALargeBatchMeetingDeletionsRecordsEachRecordByItsOwnPayload)
{
    constexpr int count = 300;
    const auto idOf = [](int i) { return QUuid(uint(0x7000 + i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
    enum class Kind { deleting, deleted, fresh, unpacked };
    // The kinds take turns, 75 of each, so records lying side by side are settled in different
    // ways.
    const auto kindOf = [](int i) { return Kind(i % 4); };
    SyncLedger ledger;
    std::vector<IncomingRecord> records;
    for (int i = 0; i < count; ++i) {
        const QString key = uuidText(idOf(i));
        // The times run from T0 to T0 plus 299 seconds. All lie before the deletions' T1, so every
        // deletion holds, and each differs from the others, so a time taken from another record
        // would show.
        IncomingRecord record =
            incomingRecord(key, facilityPayload(idOf(i), QStringLiteral("Pool ") + QString::number(i)), T0.addSecs(i));
        if (kindOf(i) == Kind::deleting)
            ledger.deleting[key] = T1;
        if (kindOf(i) == Kind::deleted)
            ledger.deleted[key] = T1;
        // Only the packed form is spoiled. The payload itself stays readable, so the facility is
        // still written and shadowed.
        if (kindOf(i) == Kind::unpacked)
            record.compressedPayload = QByteArray("not packed ") + QByteArray::number(i);
        records.push_back(std::move(record));
    }
    SyncSide side(databaseWithFacilities({}));
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    const std::vector<IncomingRecord> sent = records;
    const Batch batch = runApply(scheduler, side, *adapter, std::move(records), {}, ledger);
    const ApplyOutcome& out = batch.outcome;

    EXPECT_TRUE(out.unapplied.empty());
    // The fresh records and those whose packed form does not unpack, 150 in all, are written; the
    // other half meet deletions.
    EXPECT_EQ(out.added, count / 2);
    for (int i = 0; i < count; ++i) {
        const IncomingRecord& record = sent[size_t(i)];
        const QString& key = record.key;
        SCOPED_TRACE(key.toStdString());
        const bool written = kindOf(i) == Kind::fresh || kindOf(i) == Kind::unpacked;
        EXPECT_EQ(facilityName(side.store.db(), idOf(i)),
                  written ? QStringLiteral("Pool ") + QString::number(i) : QStringLiteral("<none>"));
        // Checked for all four kinds: the shadow holds the payload even where a deletion kept the
        // item out of the database.
        EXPECT_EQ(side.shadows->shadowData(key, SyncDataset::facilities), std::optional(record.payload));
        if (kindOf(i) == Kind::unpacked) {
            EXPECT_FALSE(out.ledger.entries.contains(key)) << "what does not unpack is not recorded";
        } else {
            ASSERT_TRUE(out.ledger.entries.contains(key));
            EXPECT_EQ(out.ledger.entries.at(key), ledgerEntry(record.payload, record.modifiedAt));
        }
        // Both kinds of deletion end up here: the pending ones stay and the confirmed ones move
        // back from `deleted`.
        EXPECT_EQ(out.ledger.deleting.contains(key), !written);
        EXPECT_FALSE(out.ledger.deleted.contains(key));
        // Each of these versions carries an edit time, so a copy is kept of every one that a
        // deletion turned away.
        EXPECT_EQ(out.discardedRemote.contains(key), !written);
    }
}

} // namespace apply_test
} // namespace qvl
