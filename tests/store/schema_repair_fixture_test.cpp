// The two older documents of tests/fixtures/store, repaired by the passes in
// the order the load-time upgrade runs them.

#include "store/repairs/schema_repair.h"

#include "common/test_support.h"
#include "store/repair_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using namespace test::repair;

TeamDatabase readDocument(const QString& name)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(test::readFixture(QStringLiteral("store/") + name), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    TeamDatabase db = TeamDatabase::fromJson(document.object());
    EXPECT_TRUE(db.droppedOnDecode.empty()) << db.droppedItemsSummary().toStdString();
    return db;
}

template <typename List>
const auto& byID(const List& list, int n)
{
    const auto it = std::find_if(list.begin(), list.end(), [n](const auto& t) { return t.id == fixedID(n); });
    if (it == list.end())
        throw std::runtime_error("no record " + std::to_string(n));
    return *it;
}

std::vector<QUuid> eventIDs(const Meet& meet)
{
    std::vector<QUuid> ids;
    for (const MeetEvent& e : meet.events)
        ids.push_back(e.id);
    return ids;
}

TEST(SchemaRepairFixtures, SchemaTwoDocumentTakesEveryPass)
{
    TeamDatabase db = readDocument(QStringLiteral("schema-2-relays.rurozu"));
    ASSERT_EQ(db.schemaVersion, 2);
    const TeamDatabase before = db;

    EXPECT_EQ(SchemaRepair::removeBlankEvents(db), 1);
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(db), 3);
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(db, std::nullopt, true), 1);
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(db), 2);

    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(eventIDs(db.meets[0]), (std::vector<QUuid>{fixedID(201), fixedID(202), fixedID(203)}));

    const QUuid a1 = fixedID(1), a2 = fixedID(2), a3 = fixedID(3), a4 = fixedID(4), a5 = fixedID(5);
    // The free relay's lineup is completed: Ann by her place in it, Bo by
    // the time of the second leg.
    const SwimResult& freeRelay = byID(db.results, 401);
    EXPECT_EQ(freeRelay.relayLegs, legs({a1, a2, a3, a4}));
    EXPECT_EQ(freeRelay.relayLegSplits, (std::vector<double>{25.00, 26.50, 0, 0}));
    EXPECT_EQ(byID(db.results, 411).legType, LegType::leadOff);
    EXPECT_EQ(byID(db.results, 412).legType, LegType::nonLeadOff);
    for (int id : {411, 412, 413})
        EXPECT_FALSE(byID(db.results, id).eventID.has_value()) << id;

    // The medley legs swim their leg's stroke over a quarter of the relay.
    EXPECT_EQ(byID(db.results, 403).relayLegSplits, (std::vector<double>{0, 0, 30.10, 0}));
    EXPECT_EQ(byID(db.results, 413).stroke, Stroke::fly);
    EXPECT_EQ(byID(db.results, 413).distance, 50);
    EXPECT_EQ(byID(db.results, 414).stroke, Stroke::back);
    EXPECT_EQ(byID(db.results, 414).legType, LegType::leadOff);

    // The free relay entry takes the final's completed lineup and the
    // prelim's lineup; the medley entry names a guest in its second leg and
    // keeps its own.
    const MeetEntry& freeEntry = byID(db.entries, 501);
    EXPECT_EQ(freeEntry.relayLegs, legs({a1, a2, a3, a4}));
    EXPECT_EQ(freeEntry.relayLegSplits, (std::vector<double>{25.00, 26.50, 0, 0}));
    EXPECT_EQ(freeEntry.prelimRelayLegs, legs({a5, a2, a3, a4}));
    EXPECT_EQ(byID(db.entries, 502), byID(before.entries, 502));

    EXPECT_EQ(byID(db.results, 402), byID(before.results, 402));
    EXPECT_EQ(byID(db.results, 421), byID(before.results, 421));
    EXPECT_EQ(byID(db.entries, 503), byID(before.entries, 503));
}

TEST(SchemaRepairFixtures, TheStoresNamesRunTheSamePasses)
{
    const TeamDatabase original = readDocument(QStringLiteral("schema-2-relays.rurozu"));
    TeamDatabase byStoreNames = original;
    EXPECT_EQ(removeBlankUnusedEvents(byStoreNames), 1);
    EXPECT_EQ(convertRelayEventSwimsToLegs(byStoreNames), 3);
    EXPECT_EQ(repairRelayLegs(byStoreNames, std::nullopt, true), 1);
    EXPECT_EQ(fixMedleyLegStrokes(byStoreNames), 2);

    TeamDatabase byPasses = original;
    SchemaRepair::removeBlankEvents(byPasses);
    SchemaRepair::convertRelayEventSwimsToLegs(byPasses);
    SchemaRepair::fillRelayEntryLineups(byPasses, std::nullopt, true);
    SchemaRepair::repairMedleyLegSwims(byPasses);
    EXPECT_EQ(byStoreNames.meets, byPasses.meets);
    EXPECT_EQ(byStoreNames.results, byPasses.results);
    EXPECT_EQ(byStoreNames.entries, byPasses.entries);

    // The entry-lineup pass limited to a meet the document does not hold.
    TeamDatabase limited = original;
    EXPECT_EQ(repairRelayLegs(limited, QSet<QUuid>{fixedID(999)}, false), 0);
}

TEST(SchemaRepairFixtures, SchemaThreeDocumentTakesTheMedleyPassAlone)
{
    TeamDatabase db = readDocument(QStringLiteral("schema-3-medley.rurozu"));
    ASSERT_EQ(db.schemaVersion, 3);

    // The document also holds what the passes for older schemas would change,
    // so that running them by mistake shows.
    TeamDatabase olderPasses = db;
    EXPECT_EQ(SchemaRepair::convertRelayEventSwimsToLegs(olderPasses), 1);
    EXPECT_EQ(SchemaRepair::fillRelayEntryLineups(olderPasses, std::nullopt, true), 1);

    const TeamDatabase before = db;
    EXPECT_EQ(SchemaRepair::removeBlankEvents(db), 1);
    EXPECT_EQ(SchemaRepair::repairMedleyLegSwims(db), 3);

    EXPECT_EQ(eventIDs(db.meets[0]), (std::vector<QUuid>{fixedID(201), fixedID(202)}));
    struct Expected {
        int id;
        Stroke stroke;
        qint64 distance;
        LegType legType;
    };
    const Expected legsAfter[] = {
        {411, Stroke::fly, 50, LegType::nonLeadOff},
        {412, Stroke::back, 50, LegType::leadOff},
        {413, Stroke::back, 50, LegType::leadOff}, // in no lineup
    };
    for (const Expected& e : legsAfter) {
        SCOPED_TRACE(e.id);
        const SwimResult& r = byID(db.results, e.id);
        EXPECT_EQ(r.stroke, e.stroke);
        EXPECT_EQ(r.distance, e.distance);
        EXPECT_EQ(r.legType, e.legType);
    }
    EXPECT_EQ(byID(db.results, 414), byID(before.results, 414));
    EXPECT_EQ(db.entries, before.entries);
}

} // namespace
} // namespace qvl
