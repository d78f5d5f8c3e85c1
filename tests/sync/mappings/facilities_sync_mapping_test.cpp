/*
 * Drives FacilitiesSyncMapping in both directions over small hand-built databases. Going out,
 * local facilities become keys, items and JSON, with the links in SyncIDMap turning local IDs into
 * remote ones. Coming in, applyChanges writes upserts and removals into the TeamDatabase and
 * updates those links in the same pass, so the tests check records and link tables together. Seven
 * fields of a facility do not travel, and macOnlyFieldsKept checks that decoding over a facility
 * leaves them as they were.
 */
#include "sync/mappings/facilities_sync_mapping.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace facilities_sync_mapping_test {

// L1 serves as a local ID and R1 as a remote one. R2 plays both parts: some tests give it to a
// local facility that has no link, to see what happens when both sides use one ID.
const QUuid L1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
const QUuid R1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B1"));
const QUuid R2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B2"));

// Sets the seven fields that no payload carries to real values, so that losing one of them in
// decoding shows up in macOnlyFieldsKept.
Facility pool(const QUuid& id, const QString& name)
{
    Facility f;
    f.id = id;
    f.name = name;
    f.location = QStringLiteral("North");
    f.notes = QStringLiteral("Deep end");
    f.lanes = 8;
    f.course = Course::scm;
    f.address = QStringLiteral("1 Main St");
    f.city = QStringLiteral("Springfield");
    f.state = QStringLiteral("IL");
    f.zip = QStringLiteral("62701");
    f.altitude = 600;
    return f;
}

// Passing std::nullopt for the notes leaves the member out of the object, which is not the same as
// sending an empty text.
WireJSON payload(const QUuid& id, const char* name, std::optional<const char*> notes = "n")
{
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(uuidText(id)));
    o.emplace(QStringLiteral("name"), WireJSON(QString::fromUtf8(name)));
    o.emplace(QStringLiteral("location"), WireJSON(QStringLiteral("loc")));
    if (notes)
        o.emplace(QStringLiteral("notes"), WireJSON(QString::fromUtf8(*notes)));
    return WireJSON(std::move(o));
}

// The reference is rebuilt from pool(), so this works for facilities that began as one. Name,
// location and notes are left out of the comparison because a payload may change them.
bool macOnlyFieldsKept(const Facility& f)
{
    const Facility p = pool(f.id, f.name);
    return f.lanes == p.lanes && f.course == p.course && f.address == p.address && f.city == p.city
        && f.state == p.state && f.zip == p.zip && f.altitude == p.altitude;
}

TEST(FacilitiesSyncMappingTest, KeysItemsAndPayloadsGoThroughTheLinks)
{
    const FacilitiesSyncMapping mapping;
    SyncContext empty(TeamDatabase(), {}, {}, std::nullopt);
    EXPECT_TRUE(mapping.localKeys(empty).isEmpty());
    TeamDatabase db;
    db.facilities = {pool(L1, QStringLiteral("Aquatic Center")), pool(R2, QStringLiteral("Annex"))};
    SyncIDMap ids;
    // L1 is linked and goes out under R1. The Annex has no link, so its own ID R2 serves as its
    // key.
    ids.facilities.link(R1, L1);
    SyncContext context(db, ids, {}, std::nullopt);
    EXPECT_EQ(mapping.localKeys(context), (QStringList{uuidText(R1), uuidText(R2)}));
    const auto item = mapping.item(uuidText(R1), context);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, R1);
    EXPECT_TRUE(macOnlyFieldsKept(*item));
    // A key that is no UUID and a well-formed UUID that belongs to no facility both give no item.
    EXPECT_FALSE(mapping.item(QStringLiteral("not-a-uuid"), context));
    EXPECT_FALSE(mapping.item(uuidText(QUuid::createUuid()), context));
    // The text is compared byte for byte: the ID is the remote key and not L1, the members come in
    // alphabetical order, and none of the seven local fields may appear.
    EXPECT_EQ(mapping.encode(*item, uuidText(R1), nullptr, false, context).write(),
              QByteArray(R"({"id":"00000000-0000-0000-0000-0000000000B1","location":"North","name":"Aquatic Center",)"
                         R"("notes":"Deep end"})"));

    // Decoding over an existing facility: a missing member clears its
    // field; the fields that stay here are kept.
    const auto decoded = mapping.decodeItem(payload(R1, " Renamed ", std::nullopt), uuidText(R1), item, context);
    ASSERT_TRUE(decoded);
    // The name is stored with its blanks; trimming belongs to title() alone.
    EXPECT_EQ(decoded->name, QStringLiteral(" Renamed "));
    EXPECT_EQ(decoded->notes, QString());
    EXPECT_TRUE(macOnlyFieldsKept(*decoded));
    const auto fresh = mapping.decodeItem(payload(R1, "New"), uuidText(R1), std::nullopt, context);
    ASSERT_TRUE(fresh);
    // With no facility to decode over there is nothing to keep, so the seven fields stay unset
    // instead of getting made-up values.
    EXPECT_FALSE(fresh->lanes || fresh->course || fresh->address || fresh->city || fresh->state || fresh->zip
                 || fresh->altitude);
    // The key has to be a UUID even when the payload is good, and the payload has to be an object:
    // "[1]" is valid JSON but an array.
    EXPECT_FALSE(mapping.decodeItem(payload(R1, "x"), QStringLiteral("nope"), std::nullopt, context));
    EXPECT_FALSE(mapping.decodeItem(WireJSON::read("[1]"), uuidText(R1), std::nullopt, context));

    EXPECT_EQ(mapping.title(payload(R1, "  Pool \n"), context), QStringLiteral("Pool"));
    EXPECT_EQ(mapping.title(payload(R1, "  "), context), QStringLiteral("Facility"));
    EXPECT_EQ(mapping.title(WireJSON(WireJSON::Object()), context), QStringLiteral("Facility"));
}

TEST(FacilitiesSyncMappingTest, UpsertsPairByNameOnlyWithUnpairedUnsyncedFacilities)
{
    // Every case has one local facility L1 and one upsert for R1. The flags say what may stand in
    // the way of joining the two.
    struct Case {
        const char* title;
        const char* incomingName;
        bool ownKeyKnown = false;
        bool pairedElsewhere = false;
        bool adopted = false;
    };
    const Case cases[] = {
        {"same name apart from blanks and letter case", " aquatic CENTER ", false, false, true},
        {"the local facility is a synced record itself", " aquatic CENTER ", true, false, false},
        {"the local facility is paired with another remote one", "Aquatic Center", false, true, false},
        {"an empty name never pairs", "", false, false, false},
        {"a blank name never pairs", "   ", false, false, false},
    };
    const FacilitiesSyncMapping mapping;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        Facility local = pool(L1, QStringLiteral("Aquatic Center"));
        // The local name is made blank as well. Both names are then equal once trimmed, so the
        // rule that a blank name never pairs is what keeps the two apart.
        if (c.incomingName[0] == '\0' || QString::fromUtf8(c.incomingName).trimmed().isEmpty())
            local.name = QStringLiteral("  ");
        db.facilities = {local};
        SyncIDMap ids;
        if (c.pairedElsewhere)
            ids.facilities.link(R2, L1);
        std::set<QString> known;
        // A known key that equals L1 means the facility is already a synced record under its own
        // ID, so R1 must be a different one.
        if (c.ownKeyKnown)
            known.insert(uuidText(L1));
        mapping.applyChanges({MacSyncChange::upsert(uuidText(R1), payload(R1, c.incomingName))}, db, ids, known);
        if (c.adopted) {
            ASSERT_EQ(db.facilities.size(), 1);
            EXPECT_EQ(db.facilities.at(0).id, L1);
            EXPECT_EQ(db.facilities.at(0).name, QString::fromUtf8(c.incomingName));
            EXPECT_TRUE(macOnlyFieldsKept(db.facilities.at(0)));
            EXPECT_EQ(ids.facilities.localID(R1), L1);
        } else {
            ASSERT_EQ(db.facilities.size(), 2);
            // R1 is free as a local ID, so the new facility takes it and has the same ID on both
            // sides.
            EXPECT_EQ(db.facilities.at(1).id, R1);
            EXPECT_EQ(db.facilities.at(0).id, L1);
            EXPECT_EQ(ids.facilities.localID(R1), R1);
        }
    }
}

TEST(FacilitiesSyncMappingTest, UpsertsUpdateLinkedFacilitiesAndAvoidTakenIDs)
{
    const FacilitiesSyncMapping mapping;
    TeamDatabase db;
    db.facilities = {pool(L1, QStringLiteral("Old")), pool(R2, QStringLiteral("Holds R2"))};
    SyncIDMap ids;
    ids.facilities.link(R1, L1);
    // A stale link: R2 points to a local ID that is gone, and a local
    // facility already has R2 as its ID.
    ids.facilities.toLocal[uuidText(R2)] = uuidText(QUuid::createUuid());
    // Three changes in one batch: R1 updates L1 through its link, R2 has to be added, and the last
    // is skipped for its unreadable key although its payload is fine. Two facilities therefore
    // become three.
    mapping.applyChanges({MacSyncChange::upsert(uuidText(R1), payload(R1, "New", std::nullopt)),
                          MacSyncChange::upsert(uuidText(R2), payload(R2, "Other")),
                          MacSyncChange::upsert(QStringLiteral("junk"), payload(R2, "Skipped"))},
                         db, ids, {});
    ASSERT_EQ(db.facilities.size(), 3);
    EXPECT_EQ(db.facilities.at(0).name, QStringLiteral("New"));
    EXPECT_EQ(db.facilities.at(0).notes, QString());
    EXPECT_TRUE(macOnlyFieldsKept(db.facilities.at(0)));
    const Facility& appended = db.facilities.at(2);
    // Taking R2 would give two facilities the same ID. The new one gets another ID, and the stale
    // link is replaced in both directions.
    EXPECT_NE(appended.id, R2);
    EXPECT_EQ(appended.name, QStringLiteral("Other"));
    EXPECT_EQ(ids.facilities.localID(R2), appended.id);
    EXPECT_EQ(ids.facilities.remoteID(appended.id), R2);
}

TEST(FacilitiesSyncMappingTest, RemovalClearsEveryLinkToTheFacilityAndDropsThePairing)
{
    const FacilitiesSyncMapping mapping;
    TeamDatabase db;
    db.facilities = {pool(L1, QStringLiteral("Pool")), pool(R2, QStringLiteral("Keep"))};
    Team team;
    team.facilityID = L1;
    db.teams = {team};
    Meet meet;
    meet.facilityID = L1;
    db.meets.append(meet);
    // Teams, meets and the facility setup each refer to a facility by ID. The records themselves
    // stay after the removal; just the reference is emptied.
    FacilitySetup setup;
    setup.facilityID = L1;
    db.facilitySetup = setup;
    SyncIDMap ids;
    ids.facilities.link(R1, L1);
    const QUuid gone = QUuid::createUuid();
    // A link whose local facility does not exist. Removing its key finds no record, yet the link
    // has to go too.
    ids.facilities.link(gone, QUuid::createUuid());
    mapping.applyChanges({MacSyncChange::remove(uuidText(R1)), MacSyncChange::remove(uuidText(gone)),
                          MacSyncChange::remove(QStringLiteral("junk"))},
                         db, ids, {});
    ASSERT_EQ(db.facilities.size(), 1);
    EXPECT_EQ(db.facilities.at(0).id, R2);
    EXPECT_FALSE(db.teams.at(0).facilityID);
    EXPECT_FALSE(db.meets.at(0).facilityID);
    EXPECT_FALSE(db.facilitySetup->facilityID);
    EXPECT_TRUE(ids.facilities.toLocal.empty());
    EXPECT_TRUE(ids.facilities.toRemote.empty());
}

} // namespace facilities_sync_mapping_test
} // namespace qvl
