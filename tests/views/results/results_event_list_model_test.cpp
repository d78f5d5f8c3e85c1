/*
 * Checks which events the results list shows, which swims count for an event, and how the chosen
 * event is picked, remembered and replaced. The first tests call free functions on meets held in
 * memory. The others run list models on a loaded store, with a settings file in a temporary
 * directory carrying the choice from one model to the next. An entry event and its result event
 * are different objects with different IDs, so much here is about treating such a pair as one
 * event.
 */
#include "results_fixture.h"

#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "views/common/per_meet_memory.h"
#include "views/entries/entries_by_event_model.h"
#include "views/results/event_results_model.h"
#include "views/results/results_event_list_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// "#2 result", "#12A entry".
QStringList described(const std::vector<MeetEvent>& events)
{
    QStringList list;
    for (const MeetEvent& e : events)
        list << eventNumberText(e) + (e.kind == EventKind::result ? QStringLiteral(" result") : QStringLiteral(" entry"));
    return list;
}

TEST(ResultsEventList, ListsEachEventOnceWithResultTwinsInPlaceOfTheirEntryEvents)
{
    Meet meet;
    // Entry #5 differs from result #5 only in distance: still its twin.
    MeetEvent entry5 = test::resultsEvent(5, Gender::female, Stroke::back, 100);
    MeetEvent result5 = test::resultsEvent(5, Gender::female, Stroke::back, 200, false, EventKind::result);
    // Girls' and boys' #12 are different events; the boys' has a result
    // event with the same number and letter as the girls' entry event.
    MeetEvent girls12 = test::resultsEvent(12, Gender::female, Stroke::fly, 50);
    MeetEvent boys12 = test::resultsEvent(12, Gender::male, Stroke::fly, 50, false, EventKind::result);
    // Neither number nor letter: this one is left out of the list. Its copy below has the same
    // zero number and distance but is listed, so the letter is what makes the difference.
    MeetEvent blank = test::resultsEvent(0, Gender::female, Stroke::free, 0);
    MeetEvent lettered = blank;
    // The copy needs an ID of its own, or the two events could not be told apart.
    lettered.id = QUuid::createUuid();
    lettered.letter = QStringLiteral("X");
    MeetEvent relay3 = test::resultsEvent(3, Gender::female, Stroke::free, 200, true);
    MeetEvent individual3 = test::resultsEvent(3, Gender::female, Stroke::free, 200, false, EventKind::result);
    // Shuffled, so the list has to sort by number. Eight events give six rows: entry #5 gives way
    // to its result event and the blank one is dropped. At #3 and #12 the result event comes first
    // although the entry event stands earlier here.
    meet.events = {girls12, entry5, blank, boys12, relay3, result5, lettered, individual3};

    EXPECT_EQ(described(listedResultsEvents(meet)),
              (QStringList{QStringLiteral("#0X entry"), QStringLiteral("#3 result"), QStringLiteral("#3 entry"),
                           QStringLiteral("#5 result"), QStringLiteral("#12 result"), QStringLiteral("#12 entry")}));
    EXPECT_EQ(resultEventMatching(meet, entry5).id, result5.id);
    // Without a twin the function hands back the event it was given.
    EXPECT_EQ(resultEventMatching(meet, girls12).id, girls12.id);
    EXPECT_EQ(resultEventMatching(meet, relay3).id, relay3.id) << "a relay is never an individual event's twin";
}

TEST(ResultsEventList, WhichSwimsMarkAnEvent)
{
    test::ResultsFixture f = test::makeResultsFixture();
    const Meet& meet = f.meet;
    // Agrees with the boys' 100 free in gender, stroke and distance; the number 9 and the ID tell
    // them apart.
    const MeetEvent other = test::resultsEvent(9, Gender::male, Stroke::free, 100);
    Meet withOther = meet;
    withOther.events.push_back(other);

    struct Case {
        const char* what;
        SwimResult swim;
        MeetEvent event;
        bool belongs;
    };
    SwimResult noID = test::resultsSwim(meet, f.boys100Free, f.boys[0].id, 50);
    noID.eventID.reset();
    // With no ID and number 0, the swim is matched by its description alone. A number that is set
    // must agree: 7 does not belong to event 2.
    noID.eventNumber = 0;
    SwimResult otherNumber = noID;
    otherNumber.eventNumber = 7;
    SwimResult unknownID = noID;
    // An ID the meet lacks is treated like none, so number 2 and the matching description decide.
    unknownID.eventID = QUuid::createUuid();
    unknownID.eventNumber = 2;
    SwimResult relay = noID;
    relay.isRelay = true;
    // Carries the result event's ID but is tested against the entry event, so a plain comparison
    // of IDs would reject it.
    const SwimResult onTwin = test::resultsSwim(meet, f.boys100Result, f.boys[0].id, 50);
    const SwimResult onOther = test::resultsSwim(meet, other, f.boys[0].id, 50);
    const std::vector<Case> cases = {
        {"no event ID, number 0", noID, f.boys100Free, true},
        {"no event ID, another number", otherNumber, f.boys100Free, false},
        {"an ID the meet does not know, same number", unknownID, f.boys100Free, true},
        {"a relay swim on an individual event", relay, f.boys100Free, false},
        {"an individual swim on a relay event", noID, f.girlsFreeRelay, false},
        {"an ID naming the result twin", onTwin, f.boys100Free, true},
        {"an ID naming another event of the same stroke and distance", onOther, f.boys100Free, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(swimBelongsToEvent(c.swim, c.event, withOther), c.belongs) << c.what;
}

class ResultsEventChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // settings file.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        f = test::makeResultsFixture();
        test::loadInto(store, f.db);
    }

    // Reads the settings directly, past the model, to show that the choice was written there and
    // not just held in memory.
    std::optional<QUuid> remembered() const
    {
        return rememberedEventID(QStringLiteral("results"), f.meet.id, *defaults);
    }

    // Declared before defaults and so destroyed after it: the directory outlives the object that
    // uses a file in it.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ResultsFixture f;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
};

TEST_F(ResultsEventChoice, FirstVisitTakesTheFirstEventAndLaterVisitsTheRememberedOne)
{
    {
        // The scope ends this model before the next one is built, so the second can learn the
        // choice only from the settings.
        ResultsEventListModel list(store, f.meet.id, *defaults);
        list.chooseInitialEvent();
        EXPECT_EQ(list.eventID(), f.girls100Free.id);
        EXPECT_EQ(remembered(), f.girls100Free.id);
        list.setEventID(f.girlsFreeRelay.id);
    }
    {
        ResultsEventListModel list(store, f.meet.id, *defaults);
        list.chooseInitialEvent();
        EXPECT_EQ(list.eventID(), f.girlsFreeRelay.id);
        // Deselecting forgets the meet's event.
        list.setEventID(std::nullopt);
        EXPECT_FALSE(remembered());
    }
    // The remembered entry event whose twin now exists is not listed: the
    // first event is chosen instead.
    rememberEventID(f.boys100Free.id, QStringLiteral("results"), f.meet.id, *defaults);
    ResultsEventListModel list(store, f.meet.id, *defaults);
    list.chooseInitialEvent();
    EXPECT_EQ(list.eventID(), f.girls100Free.id);
}

TEST_F(ResultsEventChoice, ChecksMarkEventsWithSwimsAndDivingGetsItsOwnPane)
{
    ResultsEventListModel list(store, f.meet.id, *defaults);
    // The fixture's one swim hangs on this result event. The girls' event has entries, but entries
    // are not swims and set no check.
    EXPECT_TRUE(list.eventHasSwims(f.boys100Result));
    EXPECT_FALSE(list.eventHasSwims(f.girls100Free));
    EXPECT_EQ(list.detailKind(), ResultsDetailKind::none);
    // The pane kind follows the chosen event's stroke, not its swims: neither this event nor the
    // girls' 100 free has one.
    list.setEventID(f.diving.id);
    EXPECT_EQ(list.detailKind(), ResultsDetailKind::diving);
    list.setEventID(f.girls100Free.id);
    EXPECT_EQ(list.detailKind(), ResultsDetailKind::swims);
    EXPECT_TRUE(list.noEventMessage().isEmpty());

    // A meet ID the store does not know acts like a meet without events: nothing is chosen and the
    // hint is shown.
    ResultsEventListModel empty(store, QUuid::createUuid(), *defaults);
    empty.chooseInitialEvent();
    EXPECT_FALSE(empty.eventID());
    EXPECT_EQ(empty.noEventMessage(),
              QStringLiteral("This meet has no events. Add result events on the meet's Events tab or import a "
                             "results file."));
}

TEST_F(ResultsEventChoice, TheFirstSwimOfAnEntryEventMovesTheChoiceToItsNewResultEventOnTheSameRow)
{
    ResultsEventListModel list(store, f.meet.id, *defaults);
    list.chooseInitialEvent();
    ASSERT_EQ(list.eventID(), f.girls100Free.id);
    const auto rowOf = [&](const QUuid& id) {
        // Asks for the list anew on every call, so the same helper gives rows before and after the
        // swim is added. An ID that is not listed gives -1.
        const auto events = list.events();
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].id == id)
                return qsizetype(i);
        }
        return qsizetype(-1);
    };
    // Taken before the swim is added, to compare with the row of the new result event.
    const qsizetype row = rowOf(f.girls100Free.id);

    // Works on the list's own state object. The dereference relies on the chosen event checked
    // above.
    EventResultsModel pane(store, f.meet.id, *list.selectedEvent(), list.state());
    pane.addSwim(f.girls[0].id);
    // Called by hand here, after the swim has given the event a result twin. The list then moves
    // its choice from the entry event to that twin.
    list.databaseChanged();

    // Fatal on failure, since the checks below make sense only once the choice has moved.
    ASSERT_NE(list.eventID(), f.girls100Free.id);
    const std::optional<MeetEvent> chosen = list.selectedEvent();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->kind, EventKind::result);
    EXPECT_TRUE(isSameEvent(*chosen, f.girls100Free));
    EXPECT_EQ(rowOf(*list.eventID()), row);
    // The entry event has left the list, so its twin took over the row instead of being added
    // beside it.
    EXPECT_EQ(rowOf(f.girls100Free.id), -1);
    EXPECT_TRUE(list.eventHasSwims(*chosen));
    EXPECT_EQ(remembered(), list.eventID());
}

TEST_F(ResultsEventChoice, AnotherMeetKeepsTheStateAndMakesNoNewChoice)
{
    ResultsEventListModel list(store, f.meet.id, *defaults);
    list.chooseInitialEvent();
    list.state().round = Round::prelim;
    list.state().selection = {f.db.results[0].id};
    list.setMeetID(QUuid::createUuid());
    // The ID is kept as it is, while selectedEvent() looks it up in the current meet and finds
    // nothing. Code that needs the event must therefore test selectedEvent(), not eventID().
    EXPECT_EQ(list.eventID(), f.girls100Free.id);
    EXPECT_FALSE(list.selectedEvent()) << "the old meet's event is none of the new meet's";
    EXPECT_EQ(list.state().round, Round::prelim);
    EXPECT_EQ(list.state().selection.size(), 1);
}

} // namespace
} // namespace qvl
