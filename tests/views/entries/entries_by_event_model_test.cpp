/*
 * Checks which events are listed for entering and in what order, how many entries a team has in an
 * event, how the current event is chosen and stepped, and which pane it opens. Listing, stepping
 * and pane choice need only events built in place, while the badge counts read a DatabaseIndex
 * built after the fixture is edited. The navigation helpers find an event by its id in the listed
 * events, so that list decides what comes next.
 */
#include "entries_fixture.h"

#include "model/database_index.h"
#include "views/entries/entries_by_event_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Keeps the given order, so comparing the result checks filtering and sorting together.
QStringList numbers(const std::vector<MeetEvent>& events)
{
    QStringList list;
    for (const MeetEvent& e : events)
        list << eventNumberText(e);
    return list;
}

TEST(EntriesByEventList, EntryEventsByNumberAndLetterWithoutBlankOnes)
{
    Meet meet;
    MeetEvent b = test::makeEvent(5, Gender::female, Stroke::back, 100);
    b.letter = QStringLiteral("B");
    MeetEvent a = test::makeEvent(5, Gender::female, Stroke::back, 100);
    a.letter = QStringLiteral("A");
    // Number 0 and distance 0 alone don't make an event blank: the letter keeps this one listed,
    // and the relay flag does the same for blankButRelay.
    MeetEvent zeroX = test::makeEvent(0, Gender::female, Stroke::free, 0);
    zeroX.letter = QStringLiteral("X");
    MeetEvent blank = test::makeEvent(0, Gender::female, Stroke::free, 0);
    MeetEvent blankButRelay = blank;
    blankButRelay.id = QUuid::createUuid();
    blankButRelay.isRelay = true;
    MeetEvent result = test::makeEvent(1, Gender::male, Stroke::free, 50);
    result.kind = EventKind::result;
    MeetEvent two = test::makeEvent(2, Gender::male, Stroke::fly, 50);
    meet.events = {b, result, two, blank, a, zeroX, blankButRelay};
    // Sorted by number, then by letter, with no letter ahead of X. The plain #0 is blankButRelay;
    // blank and the result event are left out.
    EXPECT_EQ(numbers(listedEntryEvents(meet)),
              (QStringList{QStringLiteral("#0"), QStringLiteral("#0X"), QStringLiteral("#2"), QStringLiteral("#5A"),
                           QStringLiteral("#5B")}));
    EXPECT_TRUE(listedEntryEvents(Meet{}).empty());
}

TEST(EntriesByEventList, TheBadgeCountsTheTeamsEntriesScratchedOnesTooByPrimaryTeamOnly)
{
    test::EntriesFixture f = test::makeEntriesFixture();
    // Okafor (ABC) is scratched in the girls' 100 free; Alvarez and Brennan
    // swim for RAYS. An athlete of RAYS whose second team is ABC counts for
    // RAYS only.
    Athlete twoTeams = test::makeAthlete("Garcia", "Paz", Gender::female, 15, f.rays);
    twoTeams.team2ID = f.abc.id;
    f.db.athletes.append(twoTeams);
    f.db.entries << test::makeEntry(f.meet, f.girls100Free, twoTeams.id);
    const DatabaseIndex index(f.db);
    // Roe, Doe and the scratched Okafor count for ABC; Alvarez, Brennan and Garcia make the 3 for
    // RAYS.
    EXPECT_EQ(teamEntryCount(f.meet.id, f.abc.id, f.girls100Free.id, index), 3);
    EXPECT_EQ(teamEntryCount(f.meet.id, f.rays.id, f.girls100Free.id, index), 3);
    // This relay has four legs filled, but entries are counted, not swimmers.
    EXPECT_EQ(teamEntryCount(f.meet.id, f.abc.id, f.girlsFreeRelay.id, index), 1) << "a relay counts once";
    EXPECT_EQ(teamEntryCount(f.meet.id, f.rays.id, f.girls200IM.id, index), 0);
    EXPECT_EQ(teamEntryCount(QUuid::createUuid(), f.abc.id, f.girls100Free.id, index), 0);
}

TEST(EntriesByEventList, StartsOnTheRememberedEventWhileListedAndStepsWithoutWrapping)
{
    std::vector<MeetEvent> listed;
    for (int n = 1; n <= 12; ++n)
        listed.push_back(test::makeEvent(n, Gender::female, Stroke::free, 50));
    const QUuid first = listed.front().id;
    const QUuid second = listed[1].id;
    const QUuid last = listed.back().id;
    const QUuid unlisted = QUuid::createUuid();

    // A remembered id is used only while it is in the list. Otherwise the first event is taken, or
    // nothing if the list is empty.
    EXPECT_EQ(initialEventID(listed, second), second);
    EXPECT_EQ(initialEventID(listed, unlisted), first) << "a remembered event that is gone";
    EXPECT_EQ(initialEventID(listed, std::nullopt), first);
    EXPECT_EQ(initialEventID({}, second), std::nullopt);

    struct Step {
        const char* what;
        std::optional<QUuid> from;
        int delta;
        std::optional<QUuid> expected;
    };
    // An empty result means there is no move to make. Without a listed starting point, either
    // direction leads to the first event.
    const Step steps[] = {
        {"next", first, +1, second},
        {"previous", second, -1, first},
        {"previous from the first: nothing", first, -1, std::nullopt},
        {"next from the last: nothing", last, +1, std::nullopt},
        {"next from an unlisted event: the first", unlisted, +1, first},
        {"previous from no event: the first", std::nullopt, -1, first},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(steppedEventID(listed, s.from, s.delta), s.expected);
    }
    EXPECT_EQ(steppedEventID({}, first, +1), std::nullopt);

    const EventNavigation atFirst = eventNavigation(listed, first);
    // The counter starts from 1, and at each end the direction for which steppedEventID has no
    // answer is disabled.
    EXPECT_EQ(atFirst.counter, QStringLiteral("Event 1 of 12"));
    EXPECT_FALSE(atFirst.previousEnabled);
    EXPECT_TRUE(atFirst.nextEnabled);
    const EventNavigation atLast = eventNavigation(listed, last);
    EXPECT_EQ(atLast.counter, QStringLiteral("Event 12 of 12"));
    EXPECT_TRUE(atLast.previousEnabled);
    EXPECT_FALSE(atLast.nextEnabled);
    const EventNavigation nowhere = eventNavigation(listed, unlisted);
    // An event outside the list has no position and no counter text, yet next stays enabled, in
    // line with steppedEventID answering with the first event.
    EXPECT_EQ(nowhere.position, std::nullopt);
    EXPECT_TRUE(nowhere.counter.isEmpty());
    EXPECT_FALSE(nowhere.previousEnabled);
    EXPECT_TRUE(nowhere.nextEnabled) << "Next selects the first event";
}

TEST(EntriesByEventList, DivingComesBeforeRelayWhenChoosingThePane)
{
    // Both the diving stroke and the relay flag are set, so the order of the checks decides the
    // pane.
    MeetEvent divingRelay = test::makeEvent(1, Gender::mixed, Stroke::diving, 1, true);
    EXPECT_EQ(entryPaneKind(divingRelay), EntryPaneKind::diving);
    EXPECT_EQ(entryPaneKind(test::makeEvent(2, Gender::male, Stroke::im, 200, true)), EntryPaneKind::relay);
    EXPECT_EQ(entryPaneKind(test::makeEvent(3, Gender::male, Stroke::im, 200)), EntryPaneKind::individual);
    EXPECT_EQ(entryPaneKind(std::nullopt), EntryPaneKind::none);
}

} // namespace
} // namespace qvl
