// The Events & swims section: sessions of the chosen meet, the event picker
// and the compact event numbers it writes, and the fixed choice lists.

#include "reports_page_fixture.h"

#include "model/meet.h"
#include "views/reports/report_settings_events_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qvl {
namespace report_settings_events_model_test {
namespace {

// The defaults make a plain entry event with session 0, which the session list treats as no
// session, so a test spells out just the fields it is about.
MeetEvent event(qint64 number, qint64 session = 0, EventKind kind = EventKind::entry, const QString& letter = {})
{
    MeetEvent e;
    e.number = number;
    e.session = session;
    e.kind = kind;
    e.letter = letter;
    return e;
}

Session session(qint64 number, const QString& name)
{
    Session s;
    s.number = number;
    s.name = name;
    return s;
}

// The meet is put in the store's database first, then the model is made and pointed at it by id.
// The struct keeps its own copy of the meet so that tests can hand its events to the section's
// model. The page is declared before the model, so the model is destroyed first.
struct EventsPage {
    test::ReportsPageFixture page;
    std::unique_ptr<ReportsPageModel> model;
    Meet meet;

    explicit EventsPage(Meet m) : meet(std::move(m))
    {
        TeamDatabase db;
        db.meets = {meet};
        page.store.setDatabaseForTest(db);
        model = page.makeModel();
        model->setMeetID(meet.id);
    }

    // The reference points into this struct's own meet and is good for as long as the struct
    // lives. With a repeated number the first event is returned. A wrong number throws, which
    // GoogleTest reports as a failure of the test.
    const MeetEvent& numbered(qint64 number) const
    {
        for (const MeetEvent& e : meet.events)
            if (e.number == number)
                return e;
        throw std::runtime_error("no such event");
    }
};

QStringList labels(const std::vector<ReportChoice<qint64>>& choices)
{
    QStringList out;
    for (const auto& c : choices)
        out << c.label;
    return out;
}

// An id that isn't in the database has to behave like no meet at all: the picker stays off and the
// session list is empty.
TEST(ReportSettingsEvents, WithoutAMeetThereIsNothingToPick)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsEventsModel events(*model);
    EXPECT_FALSE(events.canPickEvents());
    EXPECT_TRUE(events.sessionChoices().empty());
    EXPECT_TRUE(events.pickerEvents().empty());
    model->setMeetID(QUuid::createUuid()); // a meet the database lacks
    EXPECT_FALSE(events.canPickEvents());
    EXPECT_TRUE(events.sessionChoices().empty());
}

TEST(ReportSettingsEvents, SessionsComeFromTheMeetsSessionsAndItsEvents)
{
    Meet plain;
    // The sessions named by the events are 2, 1, 0, -3 and 2. Zero and negative numbers are
    // dropped, the repeated 2 is merged and the rest is sorted, which leaves 1 and 2.
    plain.events = {event(1, 2), event(2, 1), event(3, 0), event(4, -3), event(5, 2)};
    EventsPage a(plain);
    ReportSettingsEventsModel events(*a.model);
    EXPECT_EQ(labels(events.sessionChoices()), (QStringList{"Session 1", "Session 2"}));

    Meet named;
    // The meet's own sessions follow the same rules. Of the two numbered 2, the first one's name
    // wins; session 1 has an empty name and falls back to its number. Session 3 comes only from
    // the event, and the two sources are merged into one sorted list.
    named.sessions = {session(2, "Finals"), session(0, "Warm-up"), session(-1, "Odd"), session(2, "Other"),
                      session(1, "")};
    named.events = {event(1, 3)};
    EventsPage b(named);
    ReportSettingsEventsModel namedEvents(*b.model);
    EXPECT_EQ(labels(namedEvents.sessionChoices()),
              (QStringList{"Session 1", "2 \u00B7 Finals", "Session 3"}));
    // The value is the session number that gets stored, not the position in the list, which is 1
    // here.
    EXPECT_EQ(namedEvents.sessionChoices()[1].value, 2);
}

TEST(ReportSettingsEvents, TicksRewriteTheEventNumbersCompactly)
{
    Meet meet;
    for (qint64 n = 1; n <= 6; ++n)
        meet.events.push_back(event(n));
    EventsPage p(meet);
    ReportSettingsEventsModel events(*p.model);
    ASSERT_TRUE(events.canPickEvents());

    // The ticks come out of order on purpose. The text is sorted and neighbours are joined, so 5,
    // 1, 3, 2 becomes "1-3, 5", and ticking 4 next closes the gap to "1-5".
    for (qint64 n : {5, 1, 3, 2})
        events.setEventTicked(p.numbered(n), true);
    EXPECT_EQ(p.model->filters().eventNumbers, QStringLiteral("1-3, 5"));
    events.setEventTicked(p.numbered(4), true);
    EXPECT_EQ(p.model->filters().eventNumbers, QStringLiteral("1-5"));
    EXPECT_EQ(events.pickerHeaderText(), QStringLiteral("1-5"));
    for (qint64 n = 1; n <= 5; ++n)
        events.setEventTicked(p.numbered(n), false);
    // Removing the last tick leaves an empty text, which means no limit by event, so the header
    // reads "All events" and not "none".
    EXPECT_EQ(p.model->filters().eventNumbers, QString());
    EXPECT_EQ(events.pickerHeaderText(), QStringLiteral("All events"));

    // Typed text is kept as typed until the next tick rewrites it.
    events.setEventNumbers(QStringLiteral("3;1 2"));
    EXPECT_EQ(p.model->filters().eventNumbers, QStringLiteral("3;1 2"));
    std::vector<bool> ticked;
    // The ticks are read from the typed text itself: "3;1 2" is out of order and mixes a semicolon
    // with a space, yet it ticks events 1, 2 and 3.
    for (const MeetEvent& e : events.pickerEvents())
        ticked.push_back(events.isEventTicked(e));
    EXPECT_EQ(ticked, (std::vector<bool>{true, true, true, false, false, false}));
    // This tick takes over the numbers that were typed and adds its own, so 3, 1, 2 and 6 are
    // written back as "1-3, 6".
    events.setEventTicked(p.numbered(6), true);
    EXPECT_EQ(p.model->filters().eventNumbers, QStringLiteral("1-3, 6"));

    events.clearEventNumbers();
    EXPECT_EQ(p.model->filters().eventNumbers, QString());
}

TEST(ReportSettingsEvents, SelectAllWritesEveryListedNumberOnce)
{
    Meet meet;
    for (qint64 n = 1; n <= 10; ++n)
        meet.events.push_back(event(n));
    // Events 12A and 12B share a number, and the text holds numbers without letters, so 12 is
    // written once. There is no event 11, so 12 stays apart from the range 1-10.
    meet.events.push_back(event(12, 0, EventKind::entry, QStringLiteral("A")));
    meet.events.push_back(event(12, 0, EventKind::entry, QStringLiteral("B")));
    meet.events.push_back(event(40, 0, EventKind::result)); // not listed beside entry events
    EventsPage p(meet);
    ReportSettingsEventsModel events(*p.model);
    events.selectAllEvents();
    EXPECT_EQ(p.model->filters().eventNumbers, QStringLiteral("1-10, 12"));
}

// Result events are offered only when the meet has no entry events. The first meet lists its two,
// sorted so that 3 comes before 7; one added entry event then hides them both.
TEST(ReportSettingsEvents, PickerListsEntryEventsElseResultEvents)
{
    Meet results;
    results.events = {event(7, 0, EventKind::result), event(3, 0, EventKind::result)};
    EventsPage a(results);
    ReportSettingsEventsModel onlyResults(*a.model);
    ASSERT_EQ(onlyResults.pickerEvents().size(), 2u);
    EXPECT_EQ(onlyResults.pickerEvents()[0].number, 3);

    Meet both = results;
    both.events.push_back(event(9));
    EventsPage b(both);
    ReportSettingsEventsModel entries(*b.model);
    ASSERT_EQ(entries.pickerEvents().size(), 1u);
    EXPECT_EQ(entries.pickerEvents()[0].number, 9);
    // The label joins number and letter, so two events that share a number can be told apart. The
    // event passed in doesn't belong to the meet, so the label needs nothing but the event itself.
    EXPECT_TRUE(entries.eventLabel(event(12, 0, EventKind::entry, QStringLiteral("B"))).startsWith("#12B  "));
}

TEST(ReportSettingsEvents, FixedChoiceLists)
{
    std::vector<qint64> places;
    // Each row pairs the stored number with its text, and 0 stands for no limit, shown as "All
    // places".
    for (const auto& [value, label] : ReportSettingsEventsModel::placesRows())
        places.push_back(value);
    EXPECT_EQ(places, (std::vector<qint64>{0, 1, 3, 6, 8, 10, 16}));
    EXPECT_EQ(ReportSettingsEventsModel::placesRows().front().second, QStringLiteral("All places"));
    EXPECT_EQ(ReportSettingsEventsModel::placesRows().back().second, QStringLiteral("Top 16 per event"));

    std::vector<qint64> distances;
    for (const auto& choice : ReportSettingsEventsModel::distanceChoices())
        distances.push_back(choice.value);
    EXPECT_EQ(distances, (std::vector<qint64>{25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650}));
    EXPECT_EQ(ReportSettingsEventsModel::strokeChoices().size(), 6u);
    // The individual medley and the medley relay share one choice, the fifth of the six.
    EXPECT_EQ(ReportSettingsEventsModel::strokeChoices()[4].label, QStringLiteral("IM / Medley Relay"));
}

} // namespace
} // namespace report_settings_events_model_test
} // namespace qvl
