#include "adapter_test_support.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "sync/adapter/adapter_support.h"
#include "sync/wire/payload_packing.h"

#include "common/qstring_printer.h"
#include "store/edits/store_edits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace qvl {
namespace local_diff_test {

using namespace qvl::test;

const QDateTime T0 = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

class LocalDiffTest : public ::testing::Test {
protected:
    LocalDiffTest()
    {
        CountingFacilitiesMapping::decodes = 0;
        CountingFacilitiesMapping::ghostKey.clear();
        side.verifyAll();
    }
    ~LocalDiffTest() override { CountingFacilitiesMapping::ghostKey.clear(); }

    std::optional<LocalDiff> diff(CloudSyncAdapter& adapter, const SyncLedgerEntries& ledger)
    {
        return runTask(scheduler, adapter.localDiff(ledger));
    }
    // Waits for the record of what payloads were made from that the last
    // diff asked for to be kept (and its save queued).
    template <typename M>
    void settleRecord(MacMappedSyncAdapter<M>& adapter)
    {
        EXPECT_TRUE(pumpUntil(scheduler, [&adapter] { return !adapter.sourceRecordBeingMade(); }));
    }
    std::optional<QByteArray> payload(CloudSyncAdapter& adapter, const QString& key)
    {
        return runTask(scheduler, adapter.currentPayload(key));
    }
    std::optional<QByteArray> shadow(const QString& key, SyncDataset dataset = SyncDataset::facilities)
    {
        return side.shadows->shadowData(key, dataset);
    }
    // Another database takes the bound one's place in the store.
    void openAnother()
    {
        bound = side.store.db();
        TeamDatabase other;
        other.databaseID = QUuid::createUuid();
        side.store.put(other);
    }
    void reopen() { side.store.put(bound); }

    ManualScheduler scheduler;
    SyncSide side{databaseWithFacilities({facility(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep")),
                                          facility(F2, QStringLiteral("Annex"))})};
    TeamDatabase bound;
};

TEST_F(LocalDiffTest, TheCurrentPayloadKeepsWhatTheShadowHoldsBeyondTheMapping)
{
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    EXPECT_EQ(payload(*adapter, uuidText(F2)), facilityPayload(F2, QStringLiteral("Annex")));
    side.shadows->setShadow(facilityPayload(F1, QStringLiteral("Old name"), QStringLiteral("Deep"), QStringLiteral("blue")),
                            uuidText(F1), SyncDataset::facilities);
    EXPECT_EQ(payload(*adapter, uuidText(F1)),
              facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"), QStringLiteral("blue")));
    EXPECT_FALSE(payload(*adapter, uuidText(F3)));

    openAnother();
    EXPECT_FALSE(payload(*adapter, uuidText(F2)));
    EXPECT_FALSE(diff(*adapter, {}));
    reopen();
    EXPECT_EQ(payload(*adapter, uuidText(F2)), facilityPayload(F2, QStringLiteral("Annex")));
}

// Payload requests share what they build while nothing changes; each change
// of the database or of the identifier map shows in the next answer.
TEST_F(LocalDiffTest, TheCurrentPayloadFollowsEveryChangeOfTheDatabaseAndTheIdentifierMap)
{
    auto facilities = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    EXPECT_EQ(payload(*facilities, uuidText(F2)), facilityPayload(F2, QStringLiteral("Annex")));
    TeamDatabase db = side.store.db();
    db.facilities[1].name = QStringLiteral("North annex");
    db.facilities.append(facility(F3, QStringLiteral("Dive well")));
    side.store.put(db);
    EXPECT_EQ(payload(*facilities, uuidText(F2)), facilityPayload(F2, QStringLiteral("North annex")));
    EXPECT_EQ(payload(*facilities, uuidText(F3)), facilityPayload(F3, QStringLiteral("Dive well")));

    // A swim names its athlete by the ID the cloud knows.
    const QUuid athlete = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
    const QUuid remoteAthlete = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A2"));
    const QUuid swimID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B1"));
    Athlete a;
    a.id = athlete;
    a.firstName = QStringLiteral("Ada");
    Meet meet;
    meet.name = QStringLiteral("Winter Open");
    SwimResult swim;
    swim.id = swimID;
    swim.meetID = meet.id;
    swim.athleteID = athlete;
    swim.time = 61.5;
    db.athletes.append(a);
    db.meets.append(meet);
    db.results.append(swim);
    side.store.put(db);
    auto swims = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
    const auto athleteOf = [&] {
        const auto bytes = payload(*swims, uuidText(swimID));
        return bytes ? WireJSON::read(*bytes).uuidForKey(u"athleteID") : std::nullopt;
    };
    EXPECT_EQ(athleteOf(), std::optional(athlete));
    SyncIDMap ids = side.shadows->ids();
    ids.athletes.link(remoteAthlete, athlete);
    side.shadows->updateIDs(ids);
    EXPECT_EQ(athleteOf(), std::optional(remoteAthlete));
}

TEST_F(LocalDiffTest, NewKeysAreChangedOnTheirShadowAndLedgerOnlyKeysDeleted)
{
    CountingFacilitiesMapping::ghostKey = uuidText(F3);
    side.store.put([&] {
        TeamDatabase db = side.store.db();
        db.facilities.append(facility(F1, QStringLiteral("Twice")));
        return db;
    }());
    auto adapter = side.adapter(SyncDataset::facilities, CountingFacilitiesMapping());
    side.shadows->setShadow(facilityPayload(F1, QStringLiteral("Old"), QString(), QStringLiteral("blue")),
                            uuidText(F1), SyncDataset::facilities);
    const QUuid gone = QUuid::createUuid();
    const SyncLedgerEntries ledger = {
        {uuidText(gone), ledgerEntry(facilityPayload(gone, QStringLiteral("Gone")), T0)},
        {uuidText(F3), ledgerEntry(facilityPayload(F3, QStringLiteral("Ghost")), T0)},
    };
    const auto result = diff(*adapter, ledger);
    ASSERT_TRUE(result);
    // The first facility of a repeated key answers; the shadow is the base.
    EXPECT_EQ(result->changed,
              (std::map<QString, QByteArray>{
                  {uuidText(F1), facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"),
                                                 QStringLiteral("blue"))},
                  {uuidText(F2), facilityPayload(F2, QStringLiteral("Annex"))}}));
    EXPECT_EQ(result->deleted, std::set<QString>{uuidText(gone)});
    EXPECT_TRUE(result->unencodable.empty());
    EXPECT_EQ(result->localCount, 3);
}

TEST_F(LocalDiffTest, WhatTheMacCannotModelOrDoesNotCompareIsNoChange)
{
    struct Case {
        const char* title;
        SyncDataset dataset;
        std::function<std::shared_ptr<CloudSyncAdapter>()> adapter;
        std::function<void(TeamDatabase&)> fill;
        std::function<std::pair<QString, QByteArray>(const TeamDatabase&)> ledger;
    };
    const QUuid team = QUuid::createUuid();
    const auto attendanceSession = [team] {
        AttendanceSessionEntry s;
        s.teamID = team;
        s.date = T0;
        for (int i = 0; i < 3; ++i) {
            AttendanceMark m;
            m.athleteID = QUuid::createUuid();
            m.codeToken = QStringLiteral("P");
            s.records.push_back(m);
        }
        return s;
    }();
    const std::vector<Case> cases = {
        {"members the Mac does not model", SyncDataset::facilities,
         [this] { return side.adapter(SyncDataset::facilities, FacilitiesSyncMapping()); },
         [](TeamDatabase& db) { db.facilities = {facility(F1, QStringLiteral("Pool"))}; },
         [](const TeamDatabase&) {
             return std::pair(uuidText(F1), facilityPayload(F1, QStringLiteral("Pool"), QString(), QStringLiteral("x")));
         }},
        {"the order of an identified list", SyncDataset::attendanceCodes,
         [this] { return side.adapter(SyncDataset::attendanceCodes, AttendanceCodesSyncMapping()); },
         [](TeamDatabase& db) {
             const auto& list = AttendanceCode::factoryDefaults();
             db.attendanceCodes = QList<AttendanceCode>(list.begin(), list.end());
         },
         [](const TeamDatabase& db) {
             QList<AttendanceCode> reversed(db.attendanceCodes.rbegin(), db.attendanceCodes.rend());
             SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
             return std::pair(QStringLiteral("all"), AttendanceCodesSyncMapping()
                                                         .encode(reversed, QString(), nullptr, false, context)
                                                         .write());
         }},
        {"what the comparison form removes", SyncDataset::attendanceSessions,
         [this] { return side.adapter(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping()); },
         [attendanceSession](TeamDatabase& db) { db.attendanceSessions = {attendanceSession}; },
         [attendanceSession](const TeamDatabase&) {
             AttendanceSessionEntry other = attendanceSession;
             other.id = QUuid::createUuid();
             other.updatedAt = T0.addDays(3);
             std::reverse(other.records.begin(), other.records.end());
             for (AttendanceMark& m : other.records)
                 m.id = QUuid::createUuid();
             return std::pair(AttendanceDaysSyncMapping::recordKey(other.teamID, other.date, other.session),
                              WireJSON::fromRecord(other)->write());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db = side.store.db();
        c.fill(db);
        side.store.put(db);
        auto adapter = c.adapter();
        const auto [key, bytes] = c.ledger(db);
        const auto result = diff(*adapter, {{key, ledgerEntry(bytes, T0)}});
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->changed.empty());
        EXPECT_TRUE(result->deleted.empty());
        EXPECT_TRUE(result->unencodable.empty());
        EXPECT_EQ(result->localCount, 1);
        // The shadow follows the cloud's bytes.
        EXPECT_EQ(shadow(key, c.dataset), bytes);
    }
}

TEST_F(LocalDiffTest, ASecondDiffReusesItsComparisonsUntilTheLedgerChanges)
{
    auto adapter = side.adapter(SyncDataset::facilities, CountingFacilitiesMapping());
    // A member the Mac does not write: the cloud's versions have to be read
    // back to be compared.
    SyncLedgerEntries ledger = {
        {uuidText(F1), ledgerEntry(facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"),
                                                   QStringLiteral("blue")),
                                   T0)},
        {uuidText(F2), ledgerEntry(facilityPayload(F2, QStringLiteral("Annex"), QString(), QStringLiteral("blue")), T0)},
    };
    auto result = diff(*adapter, ledger);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->changed.empty());
    EXPECT_EQ(CountingFacilitiesMapping::decodes, 2);
    EXPECT_EQ(adapter->diffCache().size(), 2u);

    CountingFacilitiesMapping::decodes = 0;
    result = diff(*adapter, ledger);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->changed.empty());
    EXPECT_EQ(CountingFacilitiesMapping::decodes, 0);

    // A new version in the cloud of the same content: compared in full again.
    ledger[uuidText(F2)] = ledgerEntry(facilityPayload(F2, QStringLiteral("Annex"), QString(), QStringLiteral("red")), T0);
    result = diff(*adapter, ledger);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->changed.empty());
    EXPECT_EQ(CountingFacilitiesMapping::decodes, 1);
    EXPECT_EQ(adapter->diffCache().at(uuidText(F2)).ledgerHash, ledger[uuidText(F2)].payloadHash);

    // A local edit is sent, merged over the cloud's version.
    TeamDatabase db = side.store.db();
    db.facilities[1].name = QStringLiteral("Annex 2");
    side.store.put(db);
    result = diff(*adapter, ledger);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->changed, (std::map<QString, QByteArray>{{uuidText(F2), facilityPayload(F2, QStringLiteral("Annex 2"), QString(), QStringLiteral("red"))}}));
}

TEST_F(LocalDiffTest, TheCloudHoldingTheMacsOwnBytesIsTheSameWithoutReadingThemBack)
{
    auto adapter = side.adapter(SyncDataset::facilities, CountingFacilitiesMapping());
    const QByteArray own = facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"));
    auto result = diff(*adapter, {{uuidText(F1), ledgerEntry(own, T0)}});
    ASSERT_TRUE(result);
    EXPECT_EQ(CountingFacilitiesMapping::decodes, 0);
    // F2 was never synced.
    EXPECT_EQ(result->changed.size(), 1u);
    EXPECT_TRUE(result->changed.contains(uuidText(F2)));
    EXPECT_TRUE(result->deleted.empty());
    // The shadow takes the cloud's bytes with a hash and a packed form that
    // belong to them, as one stored from the bytes would.
    EXPECT_EQ(shadow(uuidText(F1)), own);
    const auto shadows = side.shadows->snapshot(SyncDataset::facilities);
    ASSERT_TRUE(shadows->contains(uuidText(F1)));
    EXPECT_EQ(shadows->at(uuidText(F1)).hash, sha256Of(own));
    EXPECT_EQ(unpackSyncPayload(shadows->at(uuidText(F1)).packed), std::optional<QByteArray>(own));

    // An edit after it is still found.
    TeamDatabase db = side.store.db();
    db.facilities[0].notes = QStringLiteral("Shallow");
    side.store.put(db);
    result = diff(*adapter, {{uuidText(F1), ledgerEntry(own, T0)}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->changed.at(uuidText(F1)),
              facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Shallow")));
}

// The diff tells an entry holding the local bytes by its hash; an entry
// whose hash was made elsewhere, or whose bytes differ, is still told by
// its bytes.
TEST_F(LocalDiffTest, AnEntryIsTheSameByItsHashOrItsBytesAndChangedOtherwise)
{
    const QByteArray own = facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"));
    const QByteArray other = facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Shallow"));
    SyncLedgerEntry hashedElsewhere = ledgerEntry(own, T0);
    hashedElsewhere.payloadHash = QByteArray(32, '\x5a');
    struct Case {
        const char* title;
        SyncLedgerEntry entry;
        bool changed;
    };
    const Case cases[] = {
        {"the hash of the local bytes", ledgerEntry(own, T0), false},
        {"the local bytes under a hash made elsewhere", hashedElsewhere, false},
        {"other bytes", ledgerEntry(other, T0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SyncSide fresh{databaseWithFacilities({facility(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"))})};
        fresh.verifyAll();
        auto adapter = fresh.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
        const auto result = runTask(scheduler, adapter->localDiff(SyncLedgerEntries{{uuidText(F1), c.entry}}));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->changed.contains(uuidText(F1)), c.changed);
        EXPECT_TRUE(result->deleted.empty());
        // The shadow follows the entry as the cloud holds it.
        const auto shadows = fresh.shadows->snapshot(SyncDataset::facilities);
        ASSERT_TRUE(shadows->contains(uuidText(F1)));
        EXPECT_EQ(shadows->at(uuidText(F1)).hash, c.entry.payloadHash);
        EXPECT_EQ(unpackSyncPayload(shadows->at(uuidText(F1)).packed), unpackSyncPayload(c.entry.compressedPayload));
    }
}

TEST(Sha256Test, IsTheStandardDigestOfEveryLengthOnEveryThread)
{
    std::vector<QByteArray> inputs;
    for (const qsizetype size : {0, 1, 55, 56, 63, 64, 65, 884, 100000}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + 7);
        inputs.push_back(bytes);
    }
    EXPECT_EQ(sha256Of("abc").toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    std::atomic<int> wrong{0};
    runPartsOnThreads(4, [&](size_t) {
        for (int round = 0; round < 50; ++round) {
            for (const QByteArray& bytes : inputs) {
                if (sha256Of(bytes) != QCryptographicHash::hash(bytes, QCryptographicHash::Sha256))
                    ++wrong;
            }
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(LocalDiffTest, StaleShadowsFollowTheLedgerAndOrphansAreDropped)
{
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    const QUuid orphan = QUuid::createUuid();
    const QUuid remoteOnly = QUuid::createUuid();
    side.shadows->setShadow(facilityPayload(F1, QStringLiteral("Stale")), uuidText(F1), SyncDataset::facilities);
    side.shadows->setShadow(facilityPayload(orphan, QStringLiteral("Orphan")), uuidText(orphan), SyncDataset::facilities);
    side.shadows->setShadow(facilityPayload(remoteOnly, QStringLiteral("R")), uuidText(remoteOnly), SyncDataset::facilities);
    const QByteArray cloud = facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"));
    const auto result = diff(*adapter, {{uuidText(F1), ledgerEntry(cloud, T0)},
                                        {uuidText(remoteOnly), ledgerEntry(facilityPayload(remoteOnly, QStringLiteral("R")), T0)}});
    ASSERT_TRUE(result);
    EXPECT_EQ(shadow(uuidText(F1)), cloud);
    EXPECT_FALSE(shadow(uuidText(orphan)));
    EXPECT_TRUE(shadow(uuidText(remoteOnly)));
    EXPECT_EQ(result->deleted, std::set<QString>{uuidText(remoteOnly)});
    EXPECT_FALSE(side.shadows->isDirty(SyncDataset::facilities)) << "saved at once";
}

TEST_F(LocalDiffTest, AllItemsMatchingTheirEntriesGiveAnEmptyDiff)
{
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    const auto result = diff(*adapter, {
        {uuidText(F1), ledgerEntry(facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep")), T0)},
        {uuidText(F2), ledgerEntry(facilityPayload(F2, QStringLiteral("Annex")), T0)},
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (LocalDiff{{}, {}, {}, 2}));
}

// Opens a database file holding one record of `dropKey` that cannot be read.
void openWithDroppedRecord(SyncSide& side, const QString& dropKey)
{
    QJsonObject root = QJsonDocument::fromJson(qvl::encodeDatabase(side.store.db())).object();
    root.insert(dropKey, QJsonArray{QJsonObject{{QStringLiteral("bogus"), 1}}});
    const QString path = side.folder.filePath(QStringLiteral("Dropped.rurozu"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.close();
    side.store.files().openDatabase(path);
    ASSERT_EQ(side.store.currentPath(), path);
    ASSERT_EQ(side.store.lastOpenDroppedItems().at(dropKey), 1);
}

TEST_F(LocalDiffTest, DroppedRecordsMarkTheDatasetSuspectAndStopDiffsThatCarryThem)
{
    struct Case {
        const char* dropKey;
        bool diffed;
    };
    for (const Case c : {Case{"athletes", false}, Case{"teams", true}}) {
        SCOPED_TRACE(c.dropKey);
        SyncSide dropped(databaseWithFacilities({facility(F1, QStringLiteral("Pool"))}));
        dropped.verifyAll();
        openWithDroppedRecord(dropped, QString::fromUtf8(c.dropKey));
        // The adapter serves the teams dataset; the mapping does not matter.
        auto adapter = dropped.adapter(SyncDataset::teams, FacilitiesSyncMapping());
        const auto result = diff(*adapter, {});
        EXPECT_EQ(result.has_value(), c.diffed);
        EXPECT_EQ(dropped.sink.suspects, std::vector<SyncDataset>{SyncDataset::teams});
    }
}

TEST_F(LocalDiffTest, AnUnverifiedIDMapIsCheckedAgainstTheLedgerFirst)
{
    const QString facilities = QStringLiteral("facilities");
    const QByteArray matching = facilityPayload(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"));
    struct Case {
        const char* title;
        SyncLedgerEntries ledger;
        bool verified;
    };
    const std::vector<Case> cases = {
        {"an empty ledger", {}, true},
        {"a ledger the local data matches", {{uuidText(F1), ledgerEntry(matching, T0)}}, true},
        {"a ledger that differs", {{uuidText(F1), ledgerEntry(facilityPayload(F1, QStringLiteral("Other")), T0)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SyncSide fresh(databaseWithFacilities({facility(F1, QStringLiteral("Aquatic Center"), QStringLiteral("Deep"))}));
        ASSERT_TRUE(fresh.shadows->ids().unverified.contains(facilities));
        auto adapter = fresh.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
        EXPECT_EQ(runTask(scheduler, adapter->verifyIDMap(c.ledger)), c.verified);
        EXPECT_EQ(fresh.shadows->ids().unverified.contains(facilities), !c.verified);
        EXPECT_EQ(fresh.sink.unreadable, c.verified ? std::vector<SyncDataset>() : std::vector{SyncDataset::facilities});
        // The check keeps nothing of its comparison.
        EXPECT_TRUE(fresh.shadows->shadowKeys(SyncDataset::facilities).empty());
        EXPECT_TRUE(adapter->diffCache().empty());
        EXPECT_EQ(diff(*adapter, c.ledger).has_value(), c.verified);
    }
}

TEST_F(LocalDiffTest, ADatabaseSwitchDuringTheComparisonDropsItsOutcome)
{
    auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    const QByteArray cloud = facilityPayload(F1, QStringLiteral("Cloud"));
    auto running = startUntilResumptionWaits(scheduler, adapter->localDiff({{uuidText(F1), ledgerEntry(cloud, T0)}}));
    ASSERT_FALSE(running->done);
    openAnother();
    EXPECT_FALSE(finish(scheduler, running));
    EXPECT_TRUE(side.shadows->shadowKeys(SyncDataset::facilities).empty());
    EXPECT_TRUE(adapter->diffCache().empty());
}

TEST_F(LocalDiffTest, APayloadThatCannotBeWrittenIsUnencodable)
{
    TeamDatabase db = side.store.db();
    AttendanceCode code;
    code.code = QStringLiteral("X");
    db.attendanceCodes = {code};
    side.store.put(db);
    // A payload holding a number JSON cannot carry.
    struct NanCodes : AttendanceCodesSyncMapping {
        WireJSON encode(const Item&, const QString&, const WireJSON*, bool, SyncContext&) const
        {
            WireJSON::Object o;
            o.emplace(QStringLiteral("codes"), WireJSON(WireJSON::Array{WireJSON(std::nan(""))}));
            return WireJSON(std::move(o));
        }
    };
    auto adapter = side.adapter(SyncDataset::attendanceCodes, NanCodes());
    const auto result = diff(*adapter, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->unencodable, std::set<QString>{QStringLiteral("all")});
    EXPECT_TRUE(result->changed.empty());
    EXPECT_TRUE(result->deleted.empty());
}

// A swim's payload shows its meet's event slot and its entry. A diff tells
// a swim that changed only there, which nobody edited, from one whose own
// members changed.
TEST_F(LocalDiffTest, ASwimChangedOnlyInWhatItShowsOfItsMeetIsToldApart)
{
    TeamDatabase db;
    db.databaseID = side.store.db().databaseID;
    Athlete ada;
    ada.firstName = QStringLiteral("Ada");
    Meet meet;
    meet.name = QStringLiteral("Winter Open");
    db.athletes.append(ada);
    db.meets.append(meet);
    const QString otherSlot = uuidText(QUuid::createUuid());
    struct Case {
        const char* title;
        std::function<void(WireJSON::Object&)> cloud; // how the cloud's version differs
        bool borrowedOnly;
    };
    const std::vector<Case> cases = {
        {"another event slot", [&](WireJSON::Object& o) { o[QStringLiteral("eventID")] = WireJSON(otherSlot); },
         true},
        {"another time", [](WireJSON::Object& o) { o[QStringLiteral("time")] = WireJSON(1.5); }, false},
        {"another time and another event slot",
         [&](WireJSON::Object& o) {
             o[QStringLiteral("time")] = WireJSON(1.5);
             o[QStringLiteral("eventID")] = WireJSON(otherSlot);
         },
         false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SwimResult swim;
        swim.meetID = meet.id;
        swim.athleteID = ada.id;
        swim.distance = 100;
        swim.time = 60.0 + double(i);
        db.results.append(swim);
    }
    side.store.put(db);
    SyncLedgerEntries ledger;
    std::vector<QString> keys;
    {
        SyncContext context(side.store.db(), side.shadows->ids(), {}, std::nullopt);
        const SwimsSyncMapping mapping;
        for (size_t i = 0; i < cases.size(); ++i) {
            const QString key = uuidText(side.store.db().results.at(qsizetype(i)).id);
            WireJSON cloud = mapping.encode(*mapping.item(key, context), key, nullptr, false, context);
            ASSERT_TRUE(cloud.ifObject());
            cases[i].cloud(*cloud.ifObject());
            ledger[key] = ledgerEntry(cloud.write(), T0);
            keys.push_back(key);
        }
    }
    auto swims = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
    const auto found = diff(*swims, ledger);
    ASSERT_TRUE(found);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_TRUE(found->changed.contains(keys[i]));
        EXPECT_EQ(found->borrowedOnly.contains(keys[i]), cases[i].borrowedOnly);
    }
}

// The swims mapping counting the items it makes (on any thread).
struct CountingSwimsMapping : SwimsSyncMapping {
    static inline std::atomic<int> items{0};

    std::optional<Item> item(const QString& key, SyncContext& context) const
    {
        ++items;
        return SwimsSyncMapping::item(key, context);
    }
    std::optional<Item> listedItem(qsizetype position, const QString& key, SyncContext& context) const
    {
        ++items;
        return SwimsSyncMapping::listedItem(position, key, context);
    }
};

// A diff after an edit looks again only at the swims the edit wrote, and
// answers exactly as a diff of every swim by a new adapter does.
TEST_F(LocalDiffTest, AfterAnEditOnlyTheChangedSwimsAreLookedAtAgain)
{
    // Over two chunks of the list and a tail.
    constexpr int count = 600;
    TeamDatabase db;
    db.databaseID = side.store.db().databaseID;
    Athlete ada;
    ada.id = QUuid::createUuid();
    ada.firstName = QStringLiteral("Ada");
    Meet meet;
    meet.name = QStringLiteral("Winter Open");
    db.athletes.append(ada);
    db.meets.append(meet);
    for (int i = 0; i < count; ++i) {
        SwimResult swim;
        swim.id = QUuid::createUuid();
        swim.meetID = meet.id;
        swim.athleteID = ada.id;
        swim.distance = 100;
        swim.time = 60.0 + i;
        db.results.append(swim);
    }
    side.store.put(db);
    SyncLedgerEntries ledger;
    {
        SyncContext context(side.store.db(), side.shadows->ids(), {}, std::nullopt);
        const SwimsSyncMapping mapping;
        for (const QString& key : mapping.localKeys(context)) {
            const QByteArray bytes = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
            ledger[key] = ledgerEntry(bytes, T0);
        }
    }
    auto swims = side.adapter(SyncDataset::swimResults, CountingSwimsMapping());
    const auto first = diff(*swims, ledger);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->changed.empty());
    EXPECT_EQ(first->localCount, count);

    const auto keyAt = [&](int i) { return uuidText(side.store.db().results.at(i).id); };
    struct Step {
        const char* title;
        std::function<void()> edit;
        bool fewItems; // looked at again one by one, not as a whole
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, true},
        {"one swim's time in the first chunk",
         [&] {
             ASSERT_TRUE(edits::updateResults(side.store, {side.store.db().results.at(10).id}, QStringLiteral("Edit"),
                                                  [](SwimResult& r) { r.time = 12.34; }));
         },
         true},
        {"a swim in the tail", [&] {
             ASSERT_TRUE(edits::updateResults(side.store, {side.store.db().results.at(count - 1).id}, QStringLiteral("Edit"),
                                                  [](SwimResult& r) { r.time = 99.5; }));
         },
         true},
        {"a swim removed from the middle",
         [&] {
             ASSERT_TRUE(side.store.mutate(QStringLiteral("Delete"), [](TeamDatabase& d) { d.results.removeAt(300); }));
         },
         true},
        {"a swim added",
         [&] {
             ASSERT_TRUE(side.store.mutate(QStringLiteral("Add"), [&](TeamDatabase& d) {
                 SwimResult swim = d.results.at(0);
                 swim.id = QUuid::createUuid();
                 swim.time = 70.25;
                 d.results.append(swim);
             }));
         },
         true},
        {"a ledger entry gone and one of another payload",
         [&] {
             ledger.erase(keyAt(20));
             ledger[keyAt(21)] = ledgerEntry("{\"id\":\"" + keyAt(21).toUtf8() + "\"}", T0);
         },
         true},
        {"the athlete renamed: every swim may read it",
         [&] {
             ASSERT_TRUE(
                 side.store.mutate(QStringLiteral("Rename"), [](TeamDatabase& d) { d.athletes[0].firstName = "Eve"; }));
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        step.edit();
        // (A record made after a diff reads items too.)
        settleRecord(*swims);
        CountingSwimsMapping::items = 0;
        const auto again = diff(*swims, ledger);
        const int looked = CountingSwimsMapping::items;
        auto fresh = side.adapter(SyncDataset::swimResults, CountingSwimsMapping());
        const auto whole = diff(*fresh, ledger);
        settleRecord(*fresh);
        ASSERT_TRUE(again);
        ASSERT_TRUE(whole);
        EXPECT_EQ(*again, *whole);
        if (step.fewItems)
            EXPECT_LE(looked, 10);
        else
            EXPECT_GE(looked, count - 1);
    }
    const auto last = diff(*swims, ledger);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->changed.contains(keyAt(10)));
    EXPECT_TRUE(last->changed.contains(keyAt(21)));
    EXPECT_TRUE(last->changed.contains(keyAt(20)));
}

// The swims mapping without its member-by-member writer: every payload of a
// diff is made as a tree, one key at a time.
struct TreeOnlySwimsMapping : SwimsSyncMapping {
    void comparisonBytes() const = delete;
};

// The swims mapping counting the payloads it writes as bytes (on any
// thread): a diff that takes a swim from the record of what its payload was
// made from writes none for it.
struct ByteCountingSwimsMapping : SwimsSyncMapping {
    static inline std::atomic<int> written{0};

    std::optional<QByteArray> comparisonBytes(const Item& item, const QString& key, SyncContext& context) const
    {
        ++written;
        return SwimsSyncMapping::comparisonBytes(item, key, context);
    }
};

// The swims mapping that finds every item by its key alone, never by the
// place its key is listed at.
struct KeyedItemsSwimsMapping : SwimsSyncMapping {
    void listedItem() const = delete;
};

// A database of swims large enough that a diff makes their items and bytes
// on several threads: synced meets with an entry event and a result event
// (some swims held by an entry, some not), holder meets, swims of no meet,
// dive sheets, and a time that cannot be written.
TeamDatabase manySwims(const std::optional<QUuid>& databaseID, int swimCount = 9000)
{
    constexpr int meetCount = 24;
    TeamDatabase db;
    db.databaseID = databaseID;
    Team team;
    team.name = QStringLiteral("Sharks");
    db.teams = {team};
    std::vector<QUuid> athletes;
    for (int a = 0; a < 40; ++a) {
        Athlete athlete;
        athlete.firstName = QStringLiteral("Swimmer %1").arg(a);
        athlete.teamID = team.id;
        athletes.push_back(athlete.id);
        db.athletes.append(athlete);
    }
    for (int m = 0; m < meetCount; ++m) {
        Meet meet;
        meet.name = m < 2 ? QStringLiteral("Imported Best Times") : QStringLiteral("Meet %1").arg(m);
        MeetEvent entryEvent;
        entryEvent.kind = EventKind::entry;
        entryEvent.number = 1;
        entryEvent.stroke = Stroke::free;
        entryEvent.distance = 100;
        entryEvent.gender = Gender::female;
        MeetEvent resultEvent = entryEvent;
        resultEvent.id = QUuid::createUuid();
        resultEvent.kind = EventKind::result;
        resultEvent.number = 2;
        resultEvent.stroke = Stroke::back;
        meet.events = {entryEvent, resultEvent};
        db.meets.append(meet);
        for (int a = 0; a < 10; ++a) {
            MeetEntry entry;
            entry.meetID = meet.id;
            entry.eventID = entryEvent.id;
            entry.athleteID = athletes[size_t(a)];
            db.entries.append(entry);
        }
    }
    for (int i = 0; i < swimCount; ++i) {
        const Meet& meet = std::as_const(db.meets).at(i % meetCount);
        SwimResult swim;
        if (i % 50 != 7)
            swim.meetID = meet.id;
        if (i % 3 != 2)
            swim.eventID = meet.events[size_t(i % 2)].id;
        swim.athleteID = athletes[size_t(i % 40)];
        swim.teamID = team.id;
        swim.stroke = i % 2 ? Stroke::back : Stroke::free;
        swim.distance = 100;
        swim.gender = Gender::female;
        swim.time = 50.0 + i * 0.01;
        swim.splits = {25.5, 51.25 + i % 7};
        swim.swimDate = T0.addDays(-(i % 400));
        swim.relayLegNames = {QStringLiteral("\u00c5sa \"%1\"").arg(i % 5)};
        if (i % 997 == 5) {
            DiveScore dive;
            dive.code = QStringLiteral("101A");
            dive.awards = {6.5, 7};
            swim.diveSheet = std::vector<DiveScore>{dive};
        }
        if (i == std::min(4321, swimCount / 2))
            swim.time = std::numeric_limits<double>::quiet_NaN();
        db.results.append(swim);
    }
    return db;
}

// Each swim's payload as the mapping writes it from this database alone.
std::map<QString, QByteArray> swimPayloadsOf(const TeamDatabase& db)
{
    const SwimsSyncMapping mapping;
    std::map<QString, QByteArray> payloads;
    SyncContext context(db, {}, {}, std::nullopt);
    for (const QString& key : mapping.localKeys(context))
        payloads[key] = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
    return payloads;
}

// A ledger holding every swim's payload as this database writes it alone,
// but for swims whose payload cannot be written.
SyncLedgerEntries ledgerOfEverySwim(const TeamDatabase& db)
{
    const SwimsSyncMapping mapping;
    SyncLedgerEntries ledger;
    SyncContext context(db, {}, {}, std::nullopt);
    for (const QString& key : mapping.localKeys(context)) {
        const WireJSON tree = mapping.encode(*mapping.item(key, context), key, nullptr, false, context);
        if (!holdsNonFiniteNumber(tree))
            ledger[key] = ledgerEntry(tree.write(), T0);
    }
    return ledger;
}

// The lookup of a diff of every key finds each key's entry and shadow, and
// nothing for keys neither map has, whether its tables are split over
// threads (maps of tens of thousands of keys) or not: keys written as IDs,
// in either case, and keys of any other form, each range of keys included.
TEST(MacDiffLookupTest, FindsEveryKeysEntryAndShadowAndNothingElse)
{
    for (const int count : {300, 40000}) {
        SCOPED_TRACE(count);
        std::vector<QString> keys = {QString(),         QStringLiteral("#1"),   QStringLiteral("2"),
                                     QStringLiteral("9z"), QStringLiteral("Zulu"), QStringLiteral("a-lower"),
                                     QStringLiteral("\u00e9t\u00e9"), QStringLiteral("~")};
        for (int i = 0; i < count; ++i) {
            const QUuid id = QUuid::createUuid();
            keys.push_back(i % 2 == 0 ? wireUuidText(id) : uuidText(id));
        }
        SyncLedgerEntries ledger;
        SyncShadowStore::ShadowMap shadows;
        for (size_t i = 0; i < keys.size(); ++i) {
            // A third in the ledger alone, a third with a shadow alone, a
            // third in both.
            const QByteArray bytes = QByteArray::number(qulonglong(i));
            if (i % 3 != 1)
                ledger[keys[i]] = ledgerEntry(bytes, QDateTime(QDate(2025, 1, 6), QTime(6, 0), Qt::UTC));
            if (i % 3 != 0)
                shadows[keys[i]] = SyncShadowStore::Shadow{bytes, {}, {}};
        }
        for (const bool byHash : {false, true}) {
            const MacDiffLookup lookup(ledger, shadows, byHash);
            for (size_t i = 0; i < keys.size(); ++i) {
                const SyncLedgerEntry* entry = lookup.entry(keys[i]);
                const SyncShadowStore::Shadow* shadow = lookup.shadow(keys[i]);
                ASSERT_EQ(entry != nullptr, i % 3 != 1) << keys[i].toStdString();
                ASSERT_EQ(shadow != nullptr, i % 3 != 0) << keys[i].toStdString();
                if (entry)
                    EXPECT_EQ(entry, &ledger.at(keys[i]));
                if (shadow)
                    EXPECT_EQ(shadow, &shadows.at(keys[i]));
            }
            for (const QString& absent : {QStringLiteral("0-absent"), QStringLiteral("F-absent"), QStringLiteral("zz")}) {
                EXPECT_FALSE(lookup.entry(absent));
                EXPECT_FALSE(lookup.shadow(absent));
            }
        }
    }
}

// A diff of many swims, their items and bytes made on several threads,
// answers and stores the very shadows a diff of trees made one key at a time
// does: with nothing synced, with every swim in the ledger (some of another
// payload, a holder meet's swims encoded on the phone meet the cloud names,
// keys the database no longer has), and with shadows but no ledger.
TEST_F(LocalDiffTest, ADiffOfManySwimsMadeOnSeveralThreadsIsTheOneOfTreesMadeInTurn)
{
    const TeamDatabase db = manySwims(side.store.db().databaseID);
    std::vector<QString> keys;
    std::map<QString, QByteArray> payloads;
    {
        SyncContext context(db, {}, {}, std::nullopt);
        const SwimsSyncMapping mapping;
        for (const QString& key : mapping.localKeys(context)) {
            keys.push_back(key);
            const WireJSON tree = mapping.encode(*mapping.item(key, context), key, nullptr, false, context);
            if (!holdsNonFiniteNumber(tree))
                payloads[key] = tree.write();
        }
    }
    ASSERT_GT(keys.size(), 8192u);
    const QUuid phoneMeet = QUuid::createUuid();
    SyncLedgerEntries everySwim;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto payload = payloads.find(keys[i]);
        if (payload == payloads.end())
            continue;
        QByteArray bytes = payload->second;
        if (i % 101 == 3) {
            WireJSON changed = WireJSON::read(bytes);
            changed.ifObject()->insert_or_assign(QStringLiteral("time"), WireJSON(1.5));
            bytes = changed.write();
        } else if (i % 24 < 2 && i % 3 == 0) {
            // Kept here in a holder meet, filed by the phone under its own.
            WireJSON filed = WireJSON::read(bytes);
            filed.ifObject()->insert_or_assign(QStringLiteral("meetID"), WireJSON(uuidText(phoneMeet)));
            bytes = filed.write();
        }
        everySwim[keys[i]] = ledgerEntry(bytes, T0);
    }
    everySwim[uuidText(QUuid::createUuid())] = ledgerEntry(QByteArrayLiteral("{\"id\":\"gone\"}"), T0);

    struct Case {
        const char* title;
        SyncLedgerEntries ledger;
        bool shadows;
    };
    const Case cases[] = {
        {"never synced", {}, false},
        {"every swim in the ledger", everySwim, false},
        {"shadows without a ledger", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto sideWith = [&] {
            auto made = std::make_unique<SyncSide>(db);
            made->verifyAll();
            if (c.shadows) {
                // Shadows holding a member the mapping does not write, which
                // the payloads sent keep.
                for (size_t i = 0; i < keys.size(); i += 5) {
                    const auto payload = payloads.find(keys[i]);
                    if (payload == payloads.end())
                        continue;
                    WireJSON kept = WireJSON::read(payload->second);
                    kept.ifObject()->insert_or_assign(QStringLiteral("phoneNote"), WireJSON(QStringLiteral("kept")));
                    made->shadows->setShadow(kept.write(), keys[i], SyncDataset::swimResults);
                }
            }
            return made;
        };
        auto threads = sideWith();
        auto inTurn = sideWith();
        auto parts = threads->adapter(SyncDataset::swimResults, SwimsSyncMapping());
        auto trees = inTurn->adapter(SyncDataset::swimResults, TreeOnlySwimsMapping());
        // Some 8,200 swims compared on two loaded cores under the
        // sanitizers: far past the ordinary bound, which fits a few records.
        const auto bound = boundFor(keys.size(), std::chrono::milliseconds(10));
        const auto byParts = runTask(scheduler, parts->localDiff(c.ledger), bound);
        const auto byTrees = runTask(scheduler, trees->localDiff(c.ledger), bound);
        ASSERT_TRUE(byParts);
        ASSERT_TRUE(byTrees);
        EXPECT_EQ(*byParts, *byTrees);
        EXPECT_EQ(byParts->localCount, qint64(keys.size()));
        EXPECT_FALSE(byParts->changed.empty());
        const auto stored = threads->shadows->snapshot(SyncDataset::swimResults);
        const auto expected = inTurn->shadows->snapshot(SyncDataset::swimResults);
        ASSERT_EQ(stored->size(), expected->size());
        for (const auto& [key, shadow] : *expected) {
            ASSERT_TRUE(stored->contains(key)) << key.toStdString();
            EXPECT_EQ(stored->at(key).payload(), shadow.payload()) << key.toStdString();
            EXPECT_EQ(stored->at(key).hash, shadow.hash) << key.toStdString();
            // Every key the ledger holds has the cloud's bytes as its shadow,
            // however it is kept.
            if (const auto entry = c.ledger.find(key); entry != c.ledger.end())
                EXPECT_EQ(stored->at(key).payload(), ledgerPayloadBytes(entry->second)) << key.toStdString();
        }
    }
}

// Whether two outcomes of a diff are the same in every part the adapter
// keeps: the diff, the shadows to store and drop, the cache and the memo.
template <typename MemoA, typename MemoB>
void expectSameOutcome(const MacDiffOutcome& a, const MemoA& memoA, const MacDiffOutcome& b, const MemoB& memoB)
{
    EXPECT_EQ(a.diff, b.diff);
    EXPECT_EQ(a.shadowDrops, b.shadowDrops);
    ASSERT_EQ(a.shadowUpdates.size(), b.shadowUpdates.size());
    for (auto x = a.shadowUpdates.begin(), y = b.shadowUpdates.begin(); x != a.shadowUpdates.end(); ++x, ++y) {
        ASSERT_EQ(x->first, y->first);
        EXPECT_EQ(x->second.bytes, y->second.bytes) << x->first.toStdString();
        EXPECT_EQ(x->second.payload(), y->second.payload()) << x->first.toStdString();
        EXPECT_EQ(x->second.hash, y->second.hash) << x->first.toStdString();
        EXPECT_EQ(x->second.packed, y->second.packed) << x->first.toStdString();
    }
    EXPECT_TRUE(a.cache == b.cache);
    EXPECT_EQ(a.cache.size(), b.cache.size());
    ASSERT_EQ(memoA.views.size(), memoB.views.size());
    memoA.views.forEach([&](const QString& key, const auto& view) {
        const auto* other = memoB.views.find(key);
        ASSERT_TRUE(other) << key.toStdString();
        // Both keep the database's own swim, not a copy of it.
        EXPECT_TRUE(view.item.sameNode(other->item)) << key.toStdString();
        EXPECT_EQ(view.baseStamp, other->baseStamp) << key.toStdString();
        EXPECT_EQ(view.viewHash, other->viewHash) << key.toStdString();
    });
}

// A swim listed again under the ID of an earlier one is compared at the
// first place only, wherever the later places are: next to it, far after
// it, two more times, at the end of the list; among a few hundred swims
// compared in turn or on threads, or among thousands (whose diff makes the
// set of keys seen while it compares). A ledger holding the first place's
// payloads finds no change; one holding the last place's finds the first's.
TEST_F(LocalDiffTest, ASwimListedAgainIsComparedAtItsFirstPlaceOnly)
{
    struct Case {
        const char* title;
        int swims;
        // Copies of the swim at `first`, each put at the place given (in
        // the list as it is then), with another time.
        std::vector<std::pair<int, int>> copies;
        qsizetype keysPerThread;
    };
    const Case cases[] = {
        {"next to it", 300, {{10, 11}}, std::numeric_limits<qsizetype>::max()},
        {"far after it, on threads", 300, {{3, 250}}, 40},
        {"two more times", 300, {{20, 21}, {20, 150}}, 40},
        {"at the end", 300, {{0, 300}, {299, 301}}, std::numeric_limits<qsizetype>::max()},
        {"among thousands", 4500, {{7, 2000}, {4499, 4501}}, macDiffKeysPerThread},
    };
    const SwimsSyncMapping mapping;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const TeamDatabase once = manySwims(side.store.db().databaseID, c.swims);
        TeamDatabase listedAgain = once;
        // The database with each repeated swim as its last copy is.
        TeamDatabase asLast = once;
        std::set<QString> repeatedKeys;
        double shift = 1;
        for (const auto& [first, at] : c.copies) {
            SwimResult copy = std::as_const(once.results).at(first);
            copy.time += shift++;
            listedAgain.results.insert(at, copy);
            asLast.results.replace(first, copy);
            repeatedKeys.insert(uuidText(copy.id));
        }
        const std::map<QString, QByteArray> firstPayloads = swimPayloadsOf(once);
        const std::map<QString, QByteArray> lastPayloads = swimPayloadsOf(asLast);
        for (const bool ledgerHoldsFirst : {true, false}) {
            SCOPED_TRACE(ledgerHoldsFirst ? "the ledger holds the first places" : "the ledger holds the last places");
            SyncLedgerEntries ledger;
            for (const auto& [key, bytes] : ledgerHoldsFirst ? firstPayloads : lastPayloads)
                ledger[key] = ledgerEntry(bytes, T0);
            SyncContext context(listedAgain, {}, {}, std::nullopt);
            const SyncShadowStore::ShadowMap noShadows;
            const MacDiffOutcome out = computeMacDiffWith(mapping, context, ledger, noShadows, MacDiffCache(),
                                                          static_cast<MacEncodeMemo<SwimsSyncMapping>*>(nullptr),
                                                          nullptr, c.keysPerThread);
            EXPECT_EQ(out.diff.localCount, qint64(c.swims));
            EXPECT_TRUE(out.diff.deleted.empty());
            EXPECT_EQ(out.diff.unencodable.size(), 1u) << "the swim of no finite time";
            std::set<QString> changedKeys;
            for (const auto& [key, bytes] : out.diff.changed) {
                changedKeys.insert(key);
                EXPECT_EQ(bytes, firstPayloads.at(key)) << key.toStdString();
            }
            EXPECT_EQ(changedKeys, ledgerHoldsFirst ? std::set<QString>() : repeatedKeys);
        }
    }
}

// A diff whose keys are compared on several threads finds what one thread
// comparing them in turn finds, in the diff, the shadows, the cache and the
// memo, over two diffs in a row (the second reading the first's cache and
// memo, with the ledger moved on): a small database with a swim listed
// twice under one ID, swims edited since the ledger's version, swims the
// phone files under its own meet, ledger entries that do not unpack, keys
// the database no longer has, dive sheets, a time that cannot be written,
// and shadows that hold more than the mapping writes or name no swim. The
// swims are known to the cloud by other IDs, one of them the very ID of an
// earlier swim, whose key then names the later one. The diff in turn finds
// each item by its key alone.
TEST_F(LocalDiffTest, ADiffComparedOnSeveralThreadsIsTheOneComparedInTurn)
{
    TeamDatabase db = manySwims(side.store.db().databaseID, 700);
    {
        // A second swim under the ID of one already listed, with another time.
        SwimResult twin = std::as_const(db.results).at(41);
        twin.time += 3;
        db.results.append(twin);
    }
    SyncIDMap ids;
    for (qsizetype i = 0; i < db.results.size(); i += 7)
        ids.swims.link(QUuid::createUuid(), std::as_const(db.results).at(i).id);
    // The swim at 100 is listed under its own ID, which the cloud knows as
    // the swim at 200's: the key at 100 is the later swim's, and the later
    // one's key is listed again.
    ids.swims.link(std::as_const(db.results).at(100).id, std::as_const(db.results).at(200).id);
    const SwimsSyncMapping mapping;
    const KeyedItemsSwimsMapping byKeys;
    std::vector<QString> keys;
    std::map<QString, QByteArray> payloads;
    {
        SyncContext context(db, ids, {}, std::nullopt);
        for (const QString& key : mapping.localKeys(context)) {
            keys.push_back(key);
            const WireJSON tree = mapping.encode(*mapping.item(key, context), key, nullptr, false, context);
            if (!holdsNonFiniteNumber(tree))
                payloads[key] = tree.write();
        }
    }
    const QUuid phoneMeet = QUuid::createUuid();
    const QString gone = uuidText(QUuid::createUuid());
    SyncLedgerEntries ledger;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto payload = payloads.find(keys[i]);
        if (payload == payloads.end() || i % 9 == 4)
            continue;
        WireJSON version = WireJSON::read(payload->second);
        if (i % 11 == 3)
            version.ifObject()->insert_or_assign(QStringLiteral("time"), WireJSON(1.5));
        else if (i % 24 < 2 && i % 3 == 0)
            version.ifObject()->insert_or_assign(QStringLiteral("meetID"), WireJSON(uuidText(phoneMeet)));
        ledger[keys[i]] = ledgerEntry(version.write(), T0);
        if (i % 53 == 9)
            ledger[keys[i]].compressedPayload = QByteArrayLiteral("not a packed payload");
    }
    ledger[gone] = ledgerEntry(QByteArrayLiteral("{\"id\":\"gone\"}"), T0);
    // The ledger of the second diff: one entry gone, one edited, one added.
    SyncLedgerEntries movedOn = ledger;
    movedOn.erase(keys[30]);
    movedOn[keys[31]] = ledgerEntry(QByteArrayLiteral("{\"time\":2}"), T0);
    movedOn[keys[4]] = ledgerEntry(payloads.at(keys[4]), T0);

    std::map<QString, QByteArray> shadowBytes;
    std::map<QString, QByteArray> shadowHashes;
    for (size_t i = 0; i < keys.size(); i += 5) {
        const auto payload = payloads.find(keys[i]);
        if (payload == payloads.end())
            continue;
        WireJSON kept = WireJSON::read(payload->second);
        kept.ifObject()->insert_or_assign(QStringLiteral("phoneNote"), WireJSON(QStringLiteral("kept")));
        shadowBytes[keys[i]] = kept.write();
    }
    shadowBytes[uuidText(QUuid::createUuid())] = QByteArrayLiteral("{\"id\":\"orphan\"}");
    for (const auto& [key, bytes] : shadowBytes)
        shadowHashes[key] = SyncShadowStore::prepareShadow(bytes).hash;
    const SyncShadowStore::ShadowMap shadows = shadowTableOf(shadowBytes, shadowHashes);
    const SyncShadowStore::ShadowMap noShadows;

    struct Case {
        const char* title;
        const SyncLedgerEntries* first;
        const SyncLedgerEntries* second;
        const SyncShadowStore::ShadowMap* shadows;
    };
    const SyncLedgerEntries none;
    const Case cases[] = {
        {"never synced", &none, &none, &noShadows},
        {"a ledger without shadows", &ledger, &movedOn, &noShadows},
        {"a ledger and shadows", &ledger, &movedOn, &shadows},
        {"shadows without a ledger", &none, &ledger, &shadows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        struct Run {
            MacDiffCache cache;
            MacEncodeMemo<SwimsSyncMapping> memo;
        };
        struct KeyedRun {
            MacDiffCache cache;
            MacEncodeMemo<KeyedItemsSwimsMapping> memo;
        };
        // Keys a thread: on three threads, and on as many as are had (up
        // to sixteen), so that the threads' findings merge in odd and even
        // numbers.
        for (const qsizetype keysPerThread : {qsizetype(keys.size() / 3), qsizetype(40)}) {
            SCOPED_TRACE(keysPerThread);
            KeyedRun inTurn;
            Run onThreads;
            for (const SyncLedgerEntries* step : {c.first, c.second}) {
                SyncContext one(db, ids, {}, std::nullopt);
                SyncContext many(db, ids, {}, std::nullopt);
                MacDiffOutcome a = computeMacDiffWith(byKeys, one, *step, *c.shadows, inTurn.cache, &inTurn.memo,
                                                      nullptr, std::numeric_limits<qsizetype>::max());
                MacDiffOutcome b = computeMacDiffWith(mapping, many, *step, *c.shadows, onThreads.cache,
                                                      &onThreads.memo, nullptr, keysPerThread);
                expectSameOutcome(a, inTurn.memo, b, onThreads.memo);
                // The twin and the later swim's key are listed once, and the
                // ledger's key no swim has is deleted whatever the count of
                // keys with entries.
                EXPECT_EQ(b.diff.localCount, qint64(keys.size() - 2));
                EXPECT_EQ(b.diff.deleted.contains(gone), step->contains(gone));
                EXPECT_FALSE(b.diff.unencodable.empty());
                inTurn.cache = std::move(a.cache);
                onThreads.cache = std::move(b.cache);
            }
        }
    }
}

// A diff that looks again only at the keys changed since its basis finds
// what a diff of every key finds, in the diff, the shadows, the cache and
// the memo: after one swim's time is edited, one swim removed and one added,
// with the basis carrying swims the ledger holds otherwise and a ledger key
// no swim has.
TEST_F(LocalDiffTest, ADiffOfTheKeysChangedSinceItsBasisIsTheDiffOfEveryKey)
{
    TeamDatabase before = manySwims(side.store.db().databaseID, 300);
    const SwimsSyncMapping mapping;
    const std::map<QString, QByteArray> was = swimPayloadsOf(before);
    SyncLedgerEntries ledger;
    std::map<QString, QByteArray> shadowBytes;
    std::map<QString, QByteArray> shadowHashes;
    int i = 0;
    for (const auto& [key, bytes] : was) {
        WireJSON version = WireJSON::read(bytes);
        if (i++ % 11 == 3)
            version.ifObject()->insert_or_assign(QStringLiteral("time"), WireJSON(1.5));
        ledger[key] = ledgerEntry(version.write(), T0);
    }
    ledger[uuidText(QUuid::createUuid())] = ledgerEntry(QByteArrayLiteral("{\"id\":\"gone\"}"), T0);
    // Shadows that follow the ledger, so that neither diff has shadows to
    // store for keys it does not look at.
    for (const auto& [key, entry] : ledger) {
        shadowBytes[key] = *ledgerPayloadBytes(entry);
        shadowHashes[key] = entry.payloadHash;
    }
    const SyncShadowStore::ShadowMap shadows = shadowTableOf(shadowBytes, shadowHashes);

    MacDiffBasis basis;
    MacEncodeMemo<SwimsSyncMapping> memo;
    MacDiffCache cache;
    {
        SyncContext context(before, {}, {}, std::nullopt);
        cache = computeMacDiffWith(mapping, context, ledger, shadows, cache, &memo, &basis).cache;
    }

    TeamDatabase after = before;
    after.results[10].time += 1;
    after.results.removeAt(20);
    SwimResult added = std::as_const(after.results).at(30);
    added.id = QUuid::createUuid();
    added.time += 7;
    after.results.append(added);
    const std::map<QString, QByteArray> now = swimPayloadsOf(after);
    std::set<QString> redo;
    for (const auto& [key, bytes] : was) {
        const auto it = now.find(key);
        if (it == now.end() || it->second != bytes)
            redo.insert(key);
    }
    for (const auto& [key, bytes] : now) {
        if (!was.contains(key))
            redo.insert(key);
    }
    ASSERT_EQ(redo.size(), 3u);
    basis.redo = redo;

    MacEncodeMemo<SwimsSyncMapping> fewMemo = memo;
    MacEncodeMemo<SwimsSyncMapping> everyMemo = memo;
    SyncContext fewContext(after, {}, {}, std::nullopt);
    SyncContext everyContext(after, {}, {}, std::nullopt);
    const MacDiffOutcome few = computeMacDiffWith(mapping, fewContext, ledger, shadows, cache, &fewMemo, &basis);
    const MacDiffOutcome every = computeMacDiffWith(mapping, everyContext, ledger, shadows, cache, &everyMemo);
    expectSameOutcome(few, fewMemo, every, everyMemo);
    EXPECT_EQ(few.diff.localCount, qint64(now.size()));
    EXPECT_EQ(few.diff.deleted.size(), 2u);
    EXPECT_FALSE(few.diff.changed.empty());
}

// Every member a swim's payload carries, changed since the ledger's version,
// is found by the next diff, which reads the first diff's cache and memo:
// neither the hash of the bytes, nor the memo of items, nor the cache of
// answers hides it. For a swim of a synced meet (compared by the bytes
// written without a tree) and one of a holder meet (compared through the
// tree on the ledger's version), compared in turn and on several threads.
TEST_F(LocalDiffTest, EveryMemberOfASwimChangedSinceTheLedgerIsFoundByTheNextDiff)
{
    const TeamDatabase db = manySwims(side.store.db().databaseID, 600);
    const SwimsSyncMapping mapping;
    const SyncLedgerEntries ledger = ledgerOfEverySwim(db);
    const QUuid otherAthlete = std::as_const(db.athletes).at(39).id;
    DiveScore dive;
    dive.code = QStringLiteral("201B");
    dive.awards = {5.5};
    const std::pair<const char*, std::function<void(SwimResult&)>> changes[] = {
        {"time", [](SwimResult& s) { s.time += 0.01; }},
        {"place", [](SwimResult& s) { s.place = 3; }},
        {"points", [](SwimResult& s) { s.points = 11; }},
        {"heat", [](SwimResult& s) { s.heat = 2; }},
        {"lane", [](SwimResult& s) { s.lane = 5; }},
        {"reaction time", [](SwimResult& s) { s.reactionTime = 0.71; }},
        {"reaction times", [](SwimResult& s) { s.reactionTimes = {0.7}; }},
        {"a split", [](SwimResult& s) { s.splits.back() += 0.01; }},
        {"splits dropped", [](SwimResult& s) { s.splits.clear(); }},
        {"stroke rates", [](SwimResult& s) { s.strokeRates = {48}; }},
        {"DQ code", [](SwimResult& s) { s.dqCode = QStringLiteral("\u00c9 4"); }},
        {"judges' decision", [](SwimResult& s) { s.judgesDecision = QStringLiteral("upheld"); }},
        {"status", [](SwimResult& s) { s.status = ResultStatus::dq; }},
        {"round", [](SwimResult& s) { s.round = Round::prelim; }},
        {"course", [](SwimResult& s) { s.course = Course::lcm; }},
        {"gender", [](SwimResult& s) { s.gender = Gender::male; }},
        {"distance", [](SwimResult& s) { s.distance = 200; }},
        {"ages", [](SwimResult& s) { s.lowAge = 11; }},
        {"high age", [](SwimResult& s) { s.highAge = 12; }},
        {"age at the meet", [](SwimResult& s) { s.ageAtMeet = 12; }},
        {"event number", [](SwimResult& s) { s.eventNumber = 9; }},
        {"exhibition", [](SwimResult& s) { s.isExhibition = true; }},
        {"converted", [](SwimResult& s) { s.isConverted = true; }},
        {"relay letter", [](SwimResult& s) { s.relayLetter = QStringLiteral("B"); }},
        {"relay leg names", [](SwimResult& s) { s.relayLegNames = {QStringLiteral("\u00c5sa \"9\"")}; }},
        {"relay legs", [otherAthlete](SwimResult& s) { s.relayLegs = {otherAthlete, std::nullopt}; }},
        {"relay leg splits", [](SwimResult& s) { s.relayLegSplits = std::vector<double>{30.5}; }},
        {"swim date", [](SwimResult& s) { s.swimDate = s.swimDate->addSecs(1); }},
        {"no swim date", [](SwimResult& s) { s.swimDate.reset(); }},
        {"dive points", [](SwimResult& s) { s.divePointsTotal = 201.5; }},
        {"dive board", [](SwimResult& s) { s.diveBoard = 3; }},
        {"a dive sheet", [dive](SwimResult& s) { s.diveSheet = std::vector<DiveScore>{dive}; }},
        {"bonus", [](SwimResult& s) { s.isBonus = false; }},
        {"place in heat", [](SwimResult& s) { s.placeInHeat = 1; }},
        {"seed time", [](SwimResult& s) { s.seedTime = 61.2; }},
        {"athlete", [otherAthlete](SwimResult& s) { s.athleteID = otherAthlete; }},
        {"no team", [](SwimResult& s) { s.teamID.reset(); }},
    };
    // At 124 a swim of "Meet 4"'s entry event; at 120 one of "Imported Best
    // Times", a holder meet.
    for (const qsizetype at : {qsizetype(124), qsizetype(120)}) {
        for (const qsizetype keysPerThread : {std::numeric_limits<qsizetype>::max(), qsizetype(40)}) {
            SCOPED_TRACE(testing::Message() << "swim " << at << ", keys a thread " << keysPerThread);
            MacDiffCache cache;
            MacEncodeMemo<SwimsSyncMapping> memo;
            {
                SyncContext context(db, {}, {}, std::nullopt);
                const MacDiffOutcome first = computeMacDiffWith(mapping, context, ledger, SyncShadowStore::ShadowMap(),
                                                                MacDiffCache(), &memo, nullptr, keysPerThread);
                ASSERT_TRUE(first.diff.changed.empty());
                ASSERT_FALSE(memo.views.empty());
                cache = first.cache;
            }
            const QString key = uuidText(std::as_const(db.results).at(at).id);
            ASSERT_TRUE(ledger.contains(key));
            for (const auto& [member, change] : changes) {
                TeamDatabase edited = db;
                SwimResult swim = std::as_const(edited.results).at(at);
                change(swim);
                edited.results.replace(at, swim);
                MacEncodeMemo<SwimsSyncMapping> memoCopy = memo;
                SyncContext context(edited, {}, {}, std::nullopt);
                const MacDiffOutcome next = computeMacDiffWith(mapping, context, ledger, SyncShadowStore::ShadowMap(),
                                                               cache, &memoCopy, nullptr, keysPerThread);
                std::set<QString> found;
                for (const auto& [changedKey, bytes] : next.diff.changed)
                    found.insert(changedKey);
                EXPECT_EQ(found, std::set<QString>{key}) << member;
                EXPECT_TRUE(next.diff.unencodable.empty() || !next.diff.unencodable.contains(key)) << member;
            }
        }
    }
}

// The memo of a diff keeps the very swims of the database it compared,
// shared, not copies of their items: on one thread and on several. A swim
// written back as it was (the same values in a node of its own) is encoded
// again rather than taken from the memo, which then keeps the new node and
// lets the old one go; every other swim still answers from the memo, which
// still holds the first database's nodes for them.
TEST_F(LocalDiffTest, TheMemoKeepsTheDatabasesOwnSwims)
{
    const TeamDatabase db = manySwims(side.store.db().databaseID, 600);
    const SwimsSyncMapping mapping;
    const SyncLedgerEntries ledger = ledgerOfEverySwim(db);
    // Without an identifier map a swim's key is its own ID.
    const auto positionOf = [](const TeamDatabase& in, const QString& key) -> qsizetype {
        for (qsizetype i = 0; i < in.results.size(); ++i) {
            if (uuidText(in.results.at(i).id) == key)
                return i;
        }
        return -1;
    };
    constexpr qsizetype rewritten = 124;
    for (const qsizetype keysPerThread : {std::numeric_limits<qsizetype>::max(), qsizetype(40)}) {
        SCOPED_TRACE(keysPerThread);
        MacEncodeMemo<SwimsSyncMapping> memo;
        MacDiffCache cache;
        {
            SyncContext context(db, {}, {}, std::nullopt);
            cache = computeMacDiffWith(mapping, context, ledger, SyncShadowStore::ShadowMap(), MacDiffCache(), &memo,
                                       nullptr, keysPerThread)
                        .cache;
        }
        ASSERT_GT(memo.views.size(), size_t(db.results.size()) / 2);
        memo.views.forEach([&](const QString& key, const auto& view) {
            const qsizetype at = positionOf(db, key);
            ASSERT_GE(at, 0) << key.toStdString();
            EXPECT_TRUE(view.item.sameNode(db.results.held(at))) << key.toStdString();
        });

        TeamDatabase again = db;
        const SwimResult same = std::as_const(again.results).at(rewritten);
        again.results.replace(rewritten, same);
        const QString key = uuidText(same.id);
        ASSERT_TRUE(memo.views.contains(key));
        SyncContext context(again, {}, {}, std::nullopt);
        const MacDiffOutcome next = computeMacDiffWith(mapping, context, ledger, SyncShadowStore::ShadowMap(), cache,
                                                       &memo, nullptr, keysPerThread);
        EXPECT_TRUE(next.diff.changed.empty());
        ASSERT_TRUE(memo.views.contains(key));
        EXPECT_TRUE(memo.views.at(key).item.sameNode(again.results.held(rewritten)));
        EXPECT_FALSE(memo.views.at(key).item.sameNode(db.results.held(rewritten)));
        memo.views.forEach([&](const QString& kept, const auto& view) {
            if (kept != key)
                EXPECT_TRUE(view.item.sameNode(db.results.held(positionOf(db, kept)))) << kept.toStdString();
        });
    }
}

// Whatever a diff takes from what it learned before (the memo of items and
// hashes, the cache of answers, the keys changed since its basis, the
// entry's hash standing for its bytes), its outgoing changes are those of a
// diff that makes every swim's payload again as a tree, with nothing kept:
// after edits of each kind, on the adapter's worker and on several threads.
TEST_F(LocalDiffTest, WhatADiffTakesFromBeforeGivesTheChangesOfEverySwimMadeAgain)
{
    const TeamDatabase base = manySwims(side.store.db().databaseID, 600);
    const SyncLedgerEntries baseLedger = ledgerOfEverySwim(base);
    const auto keyAt = [](const TeamDatabase& db, qsizetype at) { return uuidText(std::as_const(db.results).at(at).id); };
    const auto editSwim = [](TeamDatabase& db, qsizetype at, const std::function<void(SwimResult&)>& change) {
        SwimResult swim = std::as_const(db.results).at(at);
        change(swim);
        db.results.replace(at, swim);
    };
    // The ledger's version of a key, its tree edited, as another computer
    // would have saved it.
    const auto fromElsewhere = [](SyncLedgerEntries& ledger, const QString& key,
                                  const std::function<QByteArray(const QByteArray&)>& rewrite) {
        ledger[key] = ledgerEntry(rewrite(*ledgerPayloadBytes(ledger.at(key))), T0.addDays(1));
    };
    struct Case {
        const char* what;
        // Edits the database, the ledger and the identifier map; gives the
        // keys the diff must send, or none where it only must send
        // something.
        std::function<std::optional<std::set<QString>>(TeamDatabase&, SyncLedgerEntries&, SyncIDMap&)> edit;
    };
    // At 100-110 swims of synced meets; at 120 one of a holder meet
    // ("Imported Best Times"), compared through the tree on the ledger's
    // version; at 5 one with a dive sheet, which only the tree writes.
    const Case cases[] = {
        {"a field of a swim",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             editSwim(db, 100, [](SwimResult& s) { s.time += 0.01; });
             return std::set<QString>{keyAt(db, 100)};
         }},
        {"a field of a swim of a holder meet",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             editSwim(db, 120, [](SwimResult& s) { s.place = 4; });
             return std::set<QString>{keyAt(db, 120)};
         }},
        {"a swim's dive sheet",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             editSwim(db, 5, [](SwimResult& s) { s.diveSheet->front().awards = {7.5, 7}; });
             return std::set<QString>{keyAt(db, 5)};
         }},
        {"a swim added",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             SwimResult added = std::as_const(db.results).at(101);
             added.id = QUuid::createUuid();
             added.time += 3;
             db.results.append(added);
             return std::set<QString>{uuidText(added.id)};
         }},
        {"a swim removed",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             db.results.removeAt(102);
             return std::set<QString>{};
         }},
        {"a swim moved to another meet",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             const Meet other = std::as_const(db.meets).at(9);
             editSwim(db, 103, [&other](SwimResult& s) {
                 s.meetID = other.id;
                 s.eventID = other.events[0].id;
             });
             return std::set<QString>{keyAt(db, 103)};
         }},
        {"a swim's athlete changed",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             const QUuid other = std::as_const(db.athletes).at(33).id;
             EXPECT_NE(std::as_const(db.results).at(104).athleteID, std::optional<QUuid>(other));
             editSwim(db, 104, [&other](SwimResult& s) { s.athleteID = other; });
             return std::set<QString>{keyAt(db, 104)};
         }},
        {"the meet of many swims renamed (no longer a holder by its name)",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             Meet meet = std::as_const(db.meets).at(0);
             meet.name = QStringLiteral("Winter Open");
             db.meets.replace(0, meet);
             return std::nullopt;
         }},
        {"the ledger's version from another computer",
         [&](TeamDatabase& db, SyncLedgerEntries& ledger, SyncIDMap&) -> std::optional<std::set<QString>> {
             fromElsewhere(ledger, keyAt(db, 105), [](const QByteArray& bytes) {
                 WireJSON version = WireJSON::read(bytes);
                 version.ifObject()->insert_or_assign(QStringLiteral("lane"), WireJSON(8));
                 return version.write();
             });
             return std::set<QString>{keyAt(db, 105)};
         }},
        {"the ledger's version from another computer, the same once normalised",
         [&](TeamDatabase& db, SyncLedgerEntries& ledger, SyncIDMap&) -> std::optional<std::set<QString>> {
             for (const qsizetype at : {qsizetype(106), qsizetype(120)}) {
                 fromElsewhere(ledger, keyAt(db, at), [](QByteArray bytes) {
                     return " " + bytes.replace(",\"", ",\n  \"").replace("\":", "\" : ") + "\n";
                 });
             }
             return std::set<QString>{};
         }},
        {"a swim written back as it was",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             editSwim(db, 107, [](SwimResult&) {});
             return std::set<QString>{};
         }},
        {"a field changed and the ledger's version from another computer",
         [&](TeamDatabase& db, SyncLedgerEntries& ledger, SyncIDMap&) -> std::optional<std::set<QString>> {
             editSwim(db, 108, [](SwimResult& s) { s.heat = 3; });
             fromElsewhere(ledger, keyAt(db, 109), [](const QByteArray& bytes) {
                 WireJSON version = WireJSON::read(bytes);
                 version.ifObject()->insert_or_assign(QStringLiteral("heat"), WireJSON(2));
                 return version.write();
             });
             return std::set<QString>{keyAt(db, 108), keyAt(db, 109)};
         }},
        // What a swim's payload reads of other records: its meet, its event,
        // its athlete's ID on the phone.
        // (A swim's meet name is its meet's: its swims' versions read back
        // with the new name, and none is sent.)
        {"a synced meet renamed",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             Meet meet = std::as_const(db.meets).at(5);
             meet.name = QStringLiteral("Meet 5, Day 2");
             db.meets.replace(5, meet);
             return std::set<QString>{};
         }},
        {"a meet's result event made the same race as its entry event",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap&) -> std::optional<std::set<QString>> {
             Meet meet = std::as_const(db.meets).at(3);
             meet.events[1].stroke = meet.events[0].stroke;
             db.meets.replace(3, meet);
             return std::nullopt;
         }},
        {"an athlete linked to the phone's athlete of another ID",
         [&](TeamDatabase& db, SyncLedgerEntries&, SyncIDMap& ids) -> std::optional<std::set<QString>> {
             ids.athletes.link(QUuid::createUuid(), std::as_const(db.athletes).at(5).id);
             return std::nullopt;
         }},
    };

    const TreeOnlySwimsMapping everySwimAgain;
    const SwimsSyncMapping mapping;
    const auto expectSameChanges = [](const LocalDiff& shortcut, const LocalDiff& full) {
        EXPECT_EQ(shortcut.changed, full.changed);
        EXPECT_EQ(shortcut.deleted, full.deleted);
        EXPECT_EQ(shortcut.unencodable, full.unencodable);
        EXPECT_EQ(shortcut.borrowedOnly, full.borrowedOnly);
        EXPECT_EQ(shortcut.localCount, full.localCount);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db = base;
        SyncLedgerEntries ledger = baseLedger;
        side.store.put(db);
        // The adapter's way: a diff, then another that takes what the first
        // learned, then one after the edit.
        auto adapter = side.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        for (int pass = 0; pass < 2; ++pass) {
            const auto settled = diff(*adapter, ledger);
            ASSERT_TRUE(settled);
            ASSERT_TRUE(settled->changed.empty());
        }
        // On several threads, from a first diff's memo and cache.
        MacEncodeMemo<SwimsSyncMapping> memo;
        MacDiffCache cache;
        {
            SyncContext context(db, {}, {}, std::nullopt);
            cache = computeMacDiffWith(mapping, context, ledger, SyncShadowStore::ShadowMap(), MacDiffCache(), &memo,
                                       nullptr, 40)
                        .cache;
        }

        SyncIDMap ids = side.shadows->ids();
        const SyncIDMap idsBefore = ids;
        const std::optional<std::set<QString>> expected = c.edit(db, ledger, ids);
        side.shadows->updateIDs(ids);
        side.store.put(db);
        const auto shadows = side.shadows->snapshot(SyncDataset::swimResults);
        const auto later = diff(*adapter, ledger);
        ASSERT_TRUE(later);
        SyncContext fullContext(db, ids, {}, std::nullopt);
        const MacDiffOutcome full = computeMacDiffWith(everySwimAgain, fullContext, ledger, *shadows, MacDiffCache(),
                                                       static_cast<MacEncodeMemo<TreeOnlySwimsMapping>*>(nullptr));
        std::set<QString> sent;
        for (const auto& [key, bytes] : full.diff.changed)
            sent.insert(key);
        if (expected)
            EXPECT_EQ(sent, *expected);
        else
            EXPECT_FALSE(sent.empty());
        {
            SCOPED_TRACE("on the adapter's worker");
            expectSameChanges(*later, full.diff);
        }
        SyncContext threadsContext(db, ids, {}, std::nullopt);
        const MacDiffOutcome onThreads = computeMacDiffWith(mapping, threadsContext, ledger, SyncShadowStore::ShadowMap(),
                                                            cache, &memo, nullptr, 40);
        SyncContext fullUnshadowedContext(db, ids, {}, std::nullopt);
        const MacDiffOutcome fullUnshadowed =
            computeMacDiffWith(everySwimAgain, fullUnshadowedContext, ledger, SyncShadowStore::ShadowMap(),
                               MacDiffCache(), static_cast<MacEncodeMemo<TreeOnlySwimsMapping>*>(nullptr));
        {
            SCOPED_TRACE("on several threads");
            expectSameChanges(onThreads.diff, fullUnshadowed.diff);
        }
        side.shadows->updateIDs(idsBefore);

        // After a start: an earlier run synced and kept what each payload was
        // made from; the edit was made while the program was closed (the
        // file changed by another program, an import), and the first diff
        // of the next run, from the record it reads back, finds it.
        SCOPED_TRACE("after a start");
        SyncSide earlier(base);
        earlier.verifyAll();
        {
            auto first = earlier.adapter(SyncDataset::swimResults, ByteCountingSwimsMapping());
            for (int pass = 0; pass < 2; ++pass) {
                const auto settled = diff(*first, baseLedger);
                ASSERT_TRUE(settled);
                ASSERT_TRUE(settled->changed.empty());
            }
            settleRecord(*first);
        }
        earlier.queue.waitUntilIdle();
        const QString stateFolder = earlier.folder.filePath(uuidText(earlier.boundID));
        ASSERT_TRUE(QFile::exists(stateFolder + QStringLiteral("/adapters/")
                                  + SyncSourceRecord::fileName(rawValue(SyncDataset::swimResults))));
        earlier.shadows = std::make_shared<SyncShadowStore>(stateFolder, earlier.queue);
        TeamDatabase closed = base;
        SyncLedgerEntries closedLedger = baseLedger;
        SyncIDMap closedIDs = earlier.shadows->ids();
        (void)c.edit(closed, closedLedger, closedIDs);
        earlier.shadows->updateIDs(closedIDs);
        earlier.store.put(closed);
        const auto restartShadows = earlier.shadows->snapshot(SyncDataset::swimResults);
        ByteCountingSwimsMapping::written = 0;
        auto next = earlier.adapter(SyncDataset::swimResults, ByteCountingSwimsMapping());
        const auto afterStart = diff(*next, closedLedger);
        ASSERT_TRUE(afterStart);
        SyncContext restartContext(closed, closedIDs, {}, std::nullopt);
        const MacDiffOutcome fullAfterStart =
            computeMacDiffWith(everySwimAgain, restartContext, closedLedger, *restartShadows, MacDiffCache(),
                               static_cast<MacEncodeMemo<TreeOnlySwimsMapping>*>(nullptr));
        expectSameChanges(*afterStart, fullAfterStart.diff);
        // The record answered for the swims the edit left alone: a meet's
        // or an athlete's edit writes the payloads of its swims again, a
        // swim's edit that swim's alone.
        EXPECT_LT(ByteCountingSwimsMapping::written.load(), int(closed.results.size()) / 4);
    }
}

// A record of what the payloads were made from that does not read as
// written (missing, empty, cut short or longer, of another encoding, a count
// its bytes cannot hold, keys out of order, not a record at all) is not
// taken: the first diff after a start writes every swim's payload, as with
// none. One whose entry's digest changed costs that swim its shortcut
// alone. Either way the swim edited while the program was closed is found,
// and nothing else.
TEST_F(LocalDiffTest, ARecordNotAsWrittenIsNotTaken)
{
    const TeamDatabase base = manySwims(side.store.db().databaseID, 300);
    const SyncLedgerEntries ledger = ledgerOfEverySwim(base);
    SyncSide earlier(base);
    earlier.verifyAll();
    {
        auto first = earlier.adapter(SyncDataset::swimResults, ByteCountingSwimsMapping());
        const auto settled = diff(*first, ledger);
        ASSERT_TRUE(settled);
        ASSERT_TRUE(settled->changed.empty());
        settleRecord(*first);
    }
    earlier.queue.waitUntilIdle();
    const QString stateFolder = earlier.folder.filePath(uuidText(earlier.boundID));
    const QString path =
        stateFolder + QStringLiteral("/adapters/") + SyncSourceRecord::fileName(rawValue(SyncDataset::swimResults));
    QByteArray written;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        written = file.readAll();
    }
    const auto record = SyncSourceRecord::decode(written);
    ASSERT_TRUE(record);
    ASSERT_GT(record->entries.size(), size_t(base.results.size()) / 2);
    // Where entries start, and how long each is (keys of one length).
    const qsizetype head = 8 + 32 + 4;
    const qsizetype entryBytes = 2 + record->entries.front().key.toUtf8().size() + 64;

    TeamDatabase closed = base;
    {
        SwimResult swim = std::as_const(closed.results).at(100);
        swim.time += 0.01;
        closed.results.replace(100, swim);
    }
    const QString edited = uuidText(std::as_const(closed.results).at(100).id);

    // The payloads the first diff after a start writes, over the record
    // file given (none: removed).
    const auto firstDiffWith = [&](const std::optional<QByteArray>& file) -> int {
        earlier.queue.waitUntilIdle();
        QFile::remove(path);
        if (file) {
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*file);
        }
        earlier.shadows = std::make_shared<SyncShadowStore>(stateFolder, earlier.queue);
        earlier.store.put(closed);
        const auto shadows = earlier.shadows->snapshot(SyncDataset::swimResults);
        ByteCountingSwimsMapping::written = 0;
        auto adapter = earlier.adapter(SyncDataset::swimResults, ByteCountingSwimsMapping());
        const auto found = diff(*adapter, ledger);
        const int count = ByteCountingSwimsMapping::written;
        EXPECT_TRUE(found);
        if (!found)
            return count;
        std::set<QString> sent;
        for (const auto& [key, bytes] : found->changed)
            sent.insert(key);
        EXPECT_EQ(sent, std::set<QString>{edited});
        const TreeOnlySwimsMapping everySwimAgain;
        SyncContext context(closed, earlier.shadows->ids(), {}, std::nullopt);
        const MacDiffOutcome full = computeMacDiffWith(everySwimAgain, context, ledger, *shadows, MacDiffCache(),
                                                       static_cast<MacEncodeMemo<TreeOnlySwimsMapping>*>(nullptr));
        EXPECT_EQ(found->changed, full.diff.changed);
        EXPECT_EQ(found->unencodable, full.diff.unencodable);
        return count;
    };
    const int withNone = firstDiffWith(std::nullopt);
    const int asWritten = firstDiffWith(written);
    EXPECT_LT(asWritten, withNone / 4);

    const auto changedAt = [&written](qsizetype at) {
        QByteArray bytes = written;
        bytes[at] = char(bytes[at] ^ 0x40);
        return bytes;
    };
    QByteArray countPastBytes = written;
    countPastBytes[head - 4] = char(0xFF);
    countPastBytes[head - 3] = char(0xFF);
    QByteArray outOfOrder = written;
    outOfOrder.replace(head, entryBytes, written.mid(head + entryBytes, entryBytes));
    outOfOrder.replace(head + entryBytes, entryBytes, written.mid(head, entryBytes));
    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"empty", QByteArray()},
        {"cut short", written.chopped(1)},
        {"a byte more", written + '\0'},
        {"a count its bytes cannot hold", countPastBytes},
        {"keys out of order", outOfOrder},
        {"not a record", QByteArrayLiteral("{\"sources\": []}")},
        // (Read, but not taken.)
        {"of another encoding", changedAt(8)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto read = SyncSourceRecord::decode(c.bytes);
        EXPECT_TRUE(!read || read->version != SwimsSyncMapping::sourceDigestVersion());
        EXPECT_EQ(firstDiffWith(c.bytes), withNone);
    }
    {
        SCOPED_TRACE("an entry's digest changed");
        const int count = firstDiffWith(changedAt(head + entryBytes - 40));
        EXPECT_GT(count, asWritten);
        EXPECT_LT(count, withNone / 4);
    }
}

// The record of what payloads were made from is made after a diff, from
// what that diff read, and kept later, on the interface thread. Whatever
// comes in between (the coach edits a swim, or edits one back, a sync
// brings one in, the program quits before the record is kept), the first
// diff of the next run gives exactly the changes a full encode gives; a
// record not kept leaves the one saved before as it was. A run whose first
// diff the record answered throughout makes none.
TEST_F(LocalDiffTest, WhatHappensBeforeTheRecordIsKeptIsFoundAfterAStart)
{
    const TeamDatabase base = manySwims(side.store.db().databaseID, 300);
    const SyncLedgerEntries baseLedger = ledgerOfEverySwim(base);
    const auto keyAt = [&base](qsizetype at) { return uuidText(std::as_const(base.results).at(at).id); };
    const auto edit = [](SyncSide& on, qsizetype at, const std::function<void(SwimResult&)>& change) {
        TeamDatabase db = on.store.db();
        SwimResult swim = std::as_const(db.results).at(at);
        change(swim);
        db.results.replace(at, swim);
        on.store.put(db);
    };
    // At 100-104 swims of synced meets.
    struct Case {
        const char* what;
        // Done after this run's diff, before its record is kept; may update
        // the ledger.
        std::function<void(SyncSide&, CloudSyncAdapter&, SyncLedgerEntries&)> between;
        bool quits;
        std::set<QString> sent;
    };
    // Steps in between run on a scheduler of their own: the record is kept
    // on the diff's, which does not turn meanwhile.
    ManualScheduler elsewhere;
    const Case cases[] = {
        {"nothing", [](SyncSide&, CloudSyncAdapter&, SyncLedgerEntries&) {}, false, {keyAt(101)}},
        {"a swim edited",
         [&](SyncSide& on, CloudSyncAdapter&, SyncLedgerEntries&) { edit(on, 100, [](SwimResult& s) { s.lane = 7; }); },
         false,
         {keyAt(100), keyAt(101)}},
        {"the swim edited since the last run edited back",
         [&](SyncSide& on, CloudSyncAdapter&, SyncLedgerEntries&) {
             edit(on, 101, [&base](SwimResult& s) { s = std::as_const(base.results).at(101); });
         },
         false,
         {}},
        {"a sync brings a swim in, and a swim is edited",
         [&](SyncSide& on, CloudSyncAdapter& adapter, SyncLedgerEntries& ledger) {
             const SwimsSyncMapping mapping;
             SyncContext context(on.store.db(), on.shadows->ids(), {}, std::nullopt);
             auto item = mapping.item(keyAt(103), context);
             ASSERT_TRUE(item);
             item->swim.time += 1;
             const QByteArray payload = mapping.encode(*item, keyAt(103), nullptr, false, context).write();
             SyncLedger before;
             before.entries = ledger;
             SyncApplyOptions options;
             std::optional<SyncLedger> committed;
             options.commitLedger = [&committed](SyncLedger&& l) {
                 committed = std::move(l);
                 return true;
             };
             const ApplyOutcome outcome = runTask(
                 elsewhere,
                 adapter.apply({incomingRecord(keyAt(103), payload, T0.addDays(3))}, {}, before, options));
             EXPECT_EQ(outcome.added + outcome.replaced, 1);
             ASSERT_TRUE(committed);
             ledger = committed->entries;
             EXPECT_EQ(ledger.at(keyAt(103)).payloadHash, sha256Of(payload));
             edit(on, 104, [](SwimResult& s) { s.heat = 9; });
         },
         false,
         {keyAt(101), keyAt(104)}},
        {"a swim edited, then the program quits",
         [&](SyncSide& on, CloudSyncAdapter&, SyncLedgerEntries&) { edit(on, 100, [](SwimResult& s) { s.lane = 7; }); },
         true,
         {keyAt(100), keyAt(101)}},
    };
    const TreeOnlySwimsMapping everySwimAgain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyncSide earlier(base);
        earlier.verifyAll();
        const QString stateFolder = earlier.folder.filePath(uuidText(earlier.boundID));
        const QString path =
            stateFolder + QStringLiteral("/adapters/") + SyncSourceRecord::fileName(rawValue(SyncDataset::swimResults));
        const auto recordFile = [&path]() -> QByteArray {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto start = [&] {
            earlier.queue.waitUntilIdle();
            earlier.shadows = std::make_shared<SyncShadowStore>(stateFolder, earlier.queue);
        };
        // An earlier run synced every swim and kept its record.
        {
            auto first = earlier.adapter(SyncDataset::swimResults, SwimsSyncMapping());
            const auto settled = diff(*first, baseLedger);
            ASSERT_TRUE(settled);
            ASSERT_TRUE(settled->changed.empty());
            settleRecord(*first);
        }
        earlier.queue.waitUntilIdle();
        const QByteArray saved = recordFile();
        ASSERT_FALSE(saved.isEmpty());

        // This run: a swim edited while the program was closed, so its
        // first diff asks for a record.
        edit(earlier, 101, [](SwimResult& s) { s.time += 0.01; });
        start();
        SyncLedgerEntries ledger = baseLedger;
        auto run = earlier.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const auto found = diff(*run, ledger);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->changed.size(), 1u);
        EXPECT_TRUE(run->sourceRecordBeingMade());
        c.between(earlier, *run, ledger);
        if (c.quits)
            run.reset();
        else
            settleRecord(*run);
        earlier.queue.waitUntilIdle();
        if (c.quits)
            EXPECT_EQ(recordFile(), saved);
        else
            EXPECT_NE(recordFile(), saved);
        run.reset();

        // The next run's first diff.
        start();
        const auto shadows = earlier.shadows->snapshot(SyncDataset::swimResults);
        auto next = earlier.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        const auto afterStart = diff(*next, ledger);
        ASSERT_TRUE(afterStart);
        SyncContext context(earlier.store.db(), earlier.shadows->ids(), {}, std::nullopt);
        const MacDiffOutcome full = computeMacDiffWith(everySwimAgain, context, ledger, *shadows, MacDiffCache(),
                                                       static_cast<MacEncodeMemo<TreeOnlySwimsMapping>*>(nullptr));
        std::set<QString> sent;
        for (const auto& [key, bytes] : full.diff.changed)
            sent.insert(key);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(afterStart->changed, full.diff.changed);
        EXPECT_EQ(afterStart->deleted, full.diff.deleted);
        EXPECT_EQ(afterStart->unencodable, full.diff.unencodable);
        settleRecord(*next);
    }

    // A run whose first diff the record answers throughout asks for none,
    // and the record stays as saved.
    SyncSide earlier(base);
    earlier.verifyAll();
    {
        auto first = earlier.adapter(SyncDataset::swimResults, SwimsSyncMapping());
        ASSERT_TRUE(diff(*first, baseLedger));
        settleRecord(*first);
    }
    earlier.queue.waitUntilIdle();
    const QString stateFolder = earlier.folder.filePath(uuidText(earlier.boundID));
    earlier.shadows = std::make_shared<SyncShadowStore>(stateFolder, earlier.queue);
    ByteCountingSwimsMapping::written = 0;
    auto next = earlier.adapter(SyncDataset::swimResults, ByteCountingSwimsMapping());
    const auto again = diff(*next, baseLedger);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->changed.empty());
    EXPECT_FALSE(next->sourceRecordBeingMade());
    EXPECT_LT(ByteCountingSwimsMapping::written.load(), int(base.results.size()) / 4);
}

// The record is looked up by its index of hashes: every key it holds finds
// its own entry, any other key none, and an index left behind by entries
// changed since never finds another key's entry.
TEST_F(LocalDiffTest, ARecordFindsItsOwnKeysAndNoOther)
{
    SyncSourceRecord record;
    record.version = SwimsSyncMapping::sourceDigestVersion();
    std::vector<QString> absent;
    for (int i = 0; i < 3000; ++i) {
        const QString key = uuidText(QUuid::createUuid());
        if (i % 3 == 0) {
            absent.push_back(key);
            continue;
        }
        SyncSourceRecord::Entry entry{key, {}, {}};
        entry.source[0] = char(i);
        entry.payloadHash[1] = char(i >> 8);
        record.entries.push_back(entry);
    }
    std::sort(record.entries.begin(), record.entries.end(),
              [](const SyncSourceRecord::Entry& a, const SyncSourceRecord::Entry& b) { return a.key < b.key; });
    const auto read = SyncSourceRecord::decode(record.encode());
    ASSERT_TRUE(read);
    for (const auto& entry : read->entries)
        EXPECT_EQ(read->find(entry.key), &entry);
    for (const QString& key : absent)
        EXPECT_EQ(read->find(key), nullptr);

    SyncSourceRecord changed = *read;
    changed.entries.erase(changed.entries.begin(), changed.entries.begin() + qsizetype(changed.entries.size() / 2));
    for (const auto& entry : read->entries) {
        const SyncSourceRecord::Entry* found = changed.find(entry.key);
        EXPECT_TRUE(!found || found->key == entry.key);
    }
}

} // namespace local_diff_test
} // namespace qvl
