/*
 * Checks lookups that hand a view a usable record in every case: the stored one when the id is
 * found, otherwise a new default one. Each test fills a real store without an undo step and then
 * reads through the lookups.
 */
#include "model/team_database.h"
#include "store/database_store.h"
#include "views/common/view_lookups.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(ViewLookups, AGoneMeetOrEventGivesANewDefaultRecordEachTime)
{
    DatabaseStore store;
    Meet meet;
    meet.name = QStringLiteral("Winter Open");
    MeetEvent fifty;
    fifty.number = 3;
    fifty.distance = 50;
    meet.events = {fifty};
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets = {meet}; }));

    const QUuid missing = QUuid::createUuid();
    const Meet first = lookupMeetForView(store, missing);
    const Meet second = lookupMeetForView(store, missing);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.id, meet.id);
    EXPECT_TRUE(first.name.isEmpty());
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(first.courseMode.raw, QStringLiteral("Y"));

    // An event gone from an existing meet, and any event of a gone meet.
    for (const QUuid& meetID : {meet.id, missing}) {
        const MeetEvent event = lookupMeetEventForView(store, meetID, QUuid::createUuid());
        EXPECT_EQ(event.kind, EventKind::entry);
        EXPECT_EQ(event.number, 1);
        EXPECT_EQ(event.distance, 100);
        EXPECT_EQ(event.stroke, Stroke::free);
        EXPECT_NE(event.id, fifty.id);
    }
    EXPECT_EQ(lookupMeetForView(store, meet.id).name, QStringLiteral("Winter Open"));
    // The stored 50 differs from the default of 100, which proves that the real event came back.
    EXPECT_EQ(lookupMeetEventForView(store, meet.id, fifty.id).distance, 50);
}

TEST(ViewLookups, OfTwoEventsSharingAnIDTheFirstInTheMeetsOrderWins)
{
    DatabaseStore store;
    Meet meet;
    MeetEvent first;
    first.number = 7;
    // The copy keeps the id as well. It then gets the lower number, so a result of 7 shows that
    // position in the list decides, not the event number.
    MeetEvent twin = first;
    twin.number = 2;
    meet.events = {first, twin};
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.meets = {meet}; }));
    EXPECT_EQ(lookupMeetEventForView(store, meet.id, first.id).number, 7);
}

} // namespace
} // namespace qvl
